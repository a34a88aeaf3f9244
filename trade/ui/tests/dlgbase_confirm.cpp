// The wrapping text window, the confirmation box and the tips pager.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <string>

#include "AutoWrapTipsWnd.h"
#include "ConfirmDlg.h"
#include "DialogTemplates.h"
#include "TipsHandler.h"
#include "dlgbase_fixture.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Drives the wrapping text window, the confirmation box and the tips pager as live windows and
// checks what they report and draw. TipsText keeps one text window in a popup parent: Make sets
// the text and lays it out, then a test reads geometry, scroll state or pixels back. The dialog
// tests open a box through RunModal, copy what they need inside the callback while the window
// exists, and compare afterwards. TipsPager adds a global list of three tips, emptied before and
// after each test.
class TipsText : public dlgbase_trade::TradeDialogs {
 protected:
  // A text window over (0, 0, width, 300) of a framework parent.
  void Make(const std::string& text, int width = 400) {
    if (!::IsWindow(parent.m_hWnd)) {
      ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 40, 40, 600, 400, nullptr, nullptr));
    }
    // The text is set before either branch, so a new window is created with it and an existing one
    // is laid out again for it.
    wnd.SetText(text);
    if (::IsWindow(wnd.m_hWnd)) {
      CRect r(0, 0, width, 300);
      wnd.Layout(&r);
    } else {
      ASSERT_TRUE(wnd.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, width, 300), &parent,
                             IDC_TIPS_TEXT));
    }
    // Painting has to be finished before a test reads pixels, hence the forced update and the
    // pump.
    wnd.UpdateWindow();
    hl::pump();
  }
  void TearDown() override {
    if (::IsWindow(wnd.m_hWnd)) wnd.DestroyWindow();
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    TradeDialogs::TearDown();
  }
  static int LineHeight() {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, gdi_mgr.GetFontProperty(0)->GetFont());
    SIZE sz{};
    ::GetTextExtentPoint32A(dc, "国", 2, &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return sz.cy;
  }
  // Pixels of the text colour in a rectangle of the text window's client area.
  int TextPixels(const CRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = ClientPixel(wnd.m_hWnd, x, y);
        // Counts whatever differs from Theme(0), the background here, so blended glyph edges count
        // too. CLR_INVALID marks a point that could not be read and is left out.
        n += c != Theme(0) && c != CLR_INVALID;
      }
    return n;
  }
  CWnd parent;
  CAutoWrapTipsWnd wnd;
};

TEST_F(TipsText, SplitsLabelsAtTheFirstColonOfEitherKind) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> lines;  // label (or "-" unlabelled), value
  } cases[] = {
      {"合约：Au(T+D)\r\n价格:420.5", {{"合约", "Au(T+D)"}, {"价格", "420.5"}}},
      {"没有冒号\r\n后面：才有", {{"-", "没有冒号"}, {"后面", "才有"}}},
      {"：开头", {{"", "开头"}}},
      {"时间：10:30:00", {{"时间", "10:30:00"}}},
      {"a:b：c", {{"a", "b：c"}}},
      {"", {{"-", ""}}},
      {"一\r\n\r\n二", {{"-", "一"}, {"-", ""}, {"-", "二"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto lines = CAutoWrapTipsWnd::SplitLines(c.text);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // "-" keeps a line without a colon apart from one whose label is empty: "：开头" is labelled
      // with "", while "没有冒号" has no label. Empty text still yields one unlabelled, empty line.
      EXPECT_EQ(lines[i].labelled ? lines[i].label : "-", c.lines[i].first);
      EXPECT_EQ(lines[i].value, c.lines[i].second);
    }
  }
}

TEST_F(TipsText, FortyShortLinesScroll) {
  Make("一行：短");
  EXPECT_FALSE(wnd.IsScrolling());
  const CRect plain = wnd.GetTextArea();
  EXPECT_EQ(plain.Width(), 400 - 25);
  EXPECT_EQ(wnd.GetNeedRect().Width(), plain.Width() + 40);
  EXPECT_EQ(plain.Height(), std::max(20, LineHeight()));
  std::string text;
  // The separator goes in front of each line but the first, so there are exactly 40 lines; a
  // trailing one would add an empty 41st.
  for (int i = 0; i < 40; ++i) text += (i ? "\r\n" : "") + std::string("第") + std::to_string(i) + "行";
  Make(text);
  EXPECT_TRUE(wnd.IsScrolling());
  EXPECT_EQ(wnd.GetTextArea().Height(), 250);
  EXPECT_EQ(wnd.GetTextArea().Width(), plain.Width() - 15);
  // The scroll bar takes 15 pixels from the text but the surround grows by 30: 375 + 40 = 415
  // without scrolling, 360 + 70 = 430 with it.
  EXPECT_EQ(wnd.GetNeedRect().Width(), wnd.GetTextArea().Width() + 70);
  EXPECT_EQ(wnd.GetTotalHeight(), 40 * LineHeight());
  CRect wr;
  wnd.GetWindowRect(&wr);
  parent.ScreenToClient(&wr);
  // The window itself keeps the full 375 pixels, and the 15 for the scroll bar come out of the
  // text area inside it.
  EXPECT_EQ(wr, CRect(10, 10, 10 + 375, 10 + 250));
  // scroll codes, clamped to the range, and the wheel
  const int max = wnd.GetTotalHeight() - 250;
  // The steps run in order and each starts from the offset the last one left: a line adds 20, a
  // page 100, so 0 goes to 20 and then to 120.
  struct Step {
    UINT code;
    int pos;  // for the thumb codes
    int expect;
  } steps[] = {{SB_LINEDOWN, 0, 20},      {SB_PAGEDOWN, 0, 120},  {SB_BOTTOM, 0, max}, {SB_LINEDOWN, 0, max},
               {SB_PAGEUP, 0, max - 100}, {SB_THUMBTRACK, 50, 50}, {SB_THUMBPOSITION, 30000, max},
               {SB_TOP, 0, 0},            {SB_LINEUP, 0, 0},       {SB_PAGEUP, 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.code);
    wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, s.pos), 0);
    EXPECT_EQ(wnd.GetScrollOffset(), s.expect);
    EXPECT_EQ(wnd.GetScrollPos(SB_VERT), s.expect);
  }
  CRect sr;
  wnd.GetWindowRect(&sr);
  // One notch towards the user is -120; the casts keep its sign in the high word. Wheel
  // coordinates are screen coordinates, so the point comes from the window rectangle.
  wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), MAKELPARAM(sr.left + 5, sr.top + 5));
  EXPECT_EQ(wnd.GetScrollOffset(), 20);
  wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(sr.left + 5, sr.top + 5));
  EXPECT_EQ(wnd.GetScrollOffset(), 0);
}

TEST_F(TipsText, ValuesShareOneColumnAndWrapUnderThemselves) {
  // full-width and plain colons: the values start in the same column
  Make("合约：Au\r\n品种代码:Ag");
  EXPECT_EQ(wnd.GetLabelWidth(), 80);  // both labels are narrower than the least column
  const int h = LineHeight();
  const int valueLeft = 80 + 14;
  // Scans column by column from the left over one line's height and returns the first x that holds
  // ink, or -1 if there is none.
  auto firstInk = [&](int top) {
    for (int x = 0; x < wnd.GetTextArea().right; ++x)
      for (int y = top; y < top + h; ++y)
        if (ClientPixel(wnd.m_hWnd, x, y) != Theme(0)) return x;
    return -1;
  };
  auto inkFrom = [&](int top, int from) {
    for (int x = from; x < wnd.GetTextArea().right; ++x)
      for (int y = top; y < top + h; ++y)
        if (ClientPixel(wnd.m_hWnd, x, y) != Theme(0)) return x;
    return -1;
  };
  // The value column starts at 80 + 14 = 94; scanning from 104 keeps the label's ink out of the
  // result.
  const int v1 = inkFrom(0, valueLeft + 10), v2 = inkFrom(h, valueLeft + 10);
  // Two scans that found nothing would both give -1 and compare equal, so ink must be proved
  // first.
  ASSERT_GT(v1, 0);
  EXPECT_EQ(v1, v2);
  EXPECT_LT(firstInk(0), 80);  // the label stands in its column
  // a long value wraps under itself; the label column below the label stays empty
  std::string value;
  for (int i = 0; i < 60; ++i) value += "金";
  Make("说明：" + value, 300);
  EXPECT_GE(wnd.GetTotalHeight(), 3 * h);
  // This is the strip below the label on the second line. It has to be blank while the strip
  // beside it, from 94 on, holds the continued value.
  EXPECT_EQ(TextPixels(CRect(0, h, 80, 2 * h)), 0);
  EXPECT_GT(TextPixels(CRect(valueLeft, h, wnd.GetTextArea().right, 2 * h)), 0);
  // a colon first in the text adds nothing to the label column
  Make("：值");
  EXPECT_EQ(wnd.GetLabelWidth(), 80);
  // a colon only in a later line leaves the first unlabelled: it starts at the left edge
  Make("第一行没有\r\n第二：有");
  EXPECT_LT(firstInk(0), 5);
  hl::capture_window(parent.m_hWnd, shots_dir() + "/trade_tips_text.png");
  // no text at all: the least height
  Make("");
  EXPECT_EQ(wnd.GetTextArea().Height(), 20);
}

// ---- confirmation and tips dialogs ---------------------------------------------------------

using Dialogs = dlgbase_trade::TradeDialogs;

// Gives a control's place in the dialog's client coordinates, comparable with the client
// rectangle. Passing 2 points makes the call map both corners of the rectangle.
CRect ChildRect(HWND dlg, int id) {
  CRect r;
  ::GetWindowRect(::GetDlgItem(dlg, id), &r);
  ::MapWindowPoints(nullptr, dlg, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

void ClickItem(HWND dlg, int id) {
  CRect r;
  ::GetWindowRect(::GetDlgItem(dlg, id), &r);
  hl::click(r.left + 5, (r.top + r.bottom) / 2);
}

const char kSixLines[] = "合约：Au(T+D)\r\n买卖：买入\r\n开平：开仓\r\n价格：420.50\r\n数量：10手\r\n提示：确认下单吗？";

TEST_F(Dialogs, ConfirmSizesToTheTextAndRightAlignsTheButtons) {
  CConfirmDlg dlg(nullptr, 1);
  dlg.SetInfo("下单确认", kSixLines);
  CRect window, client, need, cancel, ok, check;
  bool textShown = false;
  std::string caption;
  // The callback presses nothing, so the result expected is the runner's own kStillOpen and not a
  // button's id.
  EXPECT_EQ(RunModal(dlg,
                     [&](HWND h) {
                       dlg.GetWindowRect(&window);
                       dlg.CWnd::GetClientRect(&client);
                       need = dlg.GetTextWnd().GetNeedRect();
                       textShown = ::IsWindowVisible(::GetDlgItem(h, IDC_TIPS_TEXT));
                       cancel = ChildRect(h, IDCANCEL), ok = ChildRect(h, IDOK);
                       check = ChildRect(h, trade_ui::IDC_REMIND);
                       caption = Text(h);
                       hl::capture_window(h, shots_dir() + "/trade_confirm.png");
                     }),
            kStillOpen);
  EXPECT_TRUE(textShown);
  EXPECT_EQ(caption, "下单确认");
  EXPECT_EQ(window.Height(), need.Height() + 100);
  EXPECT_GT(need.Height(), 5 * 12);
  // The row is checked from the right edge inwards. In a client area 400 wide, Cancel ends at 390;
  // if it is 80 wide it starts at 310, and OK ends at 300.
  EXPECT_EQ(cancel.right, client.right - 10);
  EXPECT_EQ(ok.right, cancel.left - 10);
  EXPECT_EQ(check.right, ok.left - 10);
  for (const CRect& r : {cancel, ok, check}) EXPECT_EQ(r.bottom, client.bottom - 10);
}

// The flag turns false just for a ticked box confirmed with OK. Cancel discards the tick, and mode
// 0 hides the box and leaves the flag true.
TEST_F(Dialogs, ConfirmReportsTheRemindFlag) {
  struct Case {
    const char* name;
    int mode;
    bool tick;
    int press;
    INT_PTR result;
    bool remind;
    bool boxShown;
  } cases[] = {
      {"ticked, OK", 1, true, IDOK, IDOK, false, true},
      {"ticked, Cancel", 1, true, IDCANCEL, IDCANCEL, true, true},
      {"not ticked, OK", 1, false, IDOK, IDOK, true, true},
      {"mode 0, OK", 0, false, IDOK, IDOK, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CConfirmDlg dlg(nullptr, c.mode);
    dlg.SetInfo("确认", "继续吗？");
    bool boxShown = true;
    int stage = 0;
    INT_PTR r = RunModal(dlg, [&](HWND h) {
      // Visibility is read before the clicks because the button press ends the dialog, and the
      // tick has to come before that press.
      boxShown = ::IsWindowVisible(::GetDlgItem(h, trade_ui::IDC_REMIND));
      if (c.tick) ClickItem(h, trade_ui::IDC_REMIND);
      ClickItem(h, c.press);
      ++stage;
    });
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(dlg.IsRemindNextTime(), c.remind);
    EXPECT_EQ(boxShown, c.boxShown);
  }
}

TEST_F(Dialogs, ConfirmWithoutCaptionOrTextKeepsTheTemplate) {
  // One empty part is enough to hold back both: a text without a caption makes no text window, and
  // a caption without a text is not applied.
  for (auto info : {std::pair<const char*, const char*>{"", "文字"}, {"标题", ""}}) {
    SCOPED_TRACE(info.first);
    CConfirmDlg dlg(nullptr, 1);
    dlg.SetInfo(info.first, info.second);
    CRect before, after;
    bool text = true;
    std::string caption;
    RunModal(dlg, [&](HWND h) {
      dlg.GetWindowRect(&before);
      text = ::GetDlgItem(h, IDC_TIPS_TEXT) != nullptr;
      caption = Text(h);
      // SetInfo on the open dialog applies at once
      dlg.SetInfo("后来", "后来的文字");
      dlg.GetWindowRect(&after);
    });
    EXPECT_FALSE(text);
    EXPECT_EQ(caption, "Dialog");
    EXPECT_EQ(after.Height(), dlg.GetTextWnd().GetNeedRect().Height() + 100);
  }
}

class TipsPager : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    // The captions contain the size of the list, so tips left in the global handler would change
    // every "/3".
    gTipsHandler.Clear();
    for (int i = 0; i < 3; ++i) {
      ResultTip t;
      t.strTitle = "提示" + std::to_string(i + 1);
      t.strMsg = "内容：第" + std::to_string(i + 1) + "条";
      gTipsHandler.Add(t);
    }
  }
  void TearDown() override {
    gTipsHandler.Clear();
    Dialogs::TearDown();
  }
};

TEST_F(TipsPager, PagesWithinTheList) {
  CTipsDlg dlg(nullptr);
  dlg.ShowTip(0);
  std::vector<std::string> captions;
  std::vector<std::string> texts;
  CRect client, ok, prev, next, window;
  RunModal(dlg, [&](HWND h) {
    auto note = [&] {
      captions.push_back(Text(h));
      texts.push_back(dlg.GetTextWnd().GetText());
    };
    note();
    dlg.CWnd::GetClientRect(&client);
    dlg.GetWindowRect(&window);
    ok = ChildRect(h, IDOK), prev = ChildRect(h, trade_ui::IDC_PREV_TIP), next = ChildRect(h, trade_ui::IDC_NEXT_TIP);
    hl::capture_window(h, shots_dir() + "/trade_tips_dialog.png");
    // From tip 1, Previous stays at 1, Next goes to 2 and 3, a third Next stays at 3, and Previous
    // returns to 2. With the opening note that makes six captions.
    for (UINT id : {trade_ui::IDC_PREV_TIP, trade_ui::IDC_NEXT_TIP, trade_ui::IDC_NEXT_TIP, trade_ui::IDC_NEXT_TIP,
                    trade_ui::IDC_PREV_TIP}) {
      dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(h, id));
      note();
    }
  });
  EXPECT_EQ(captions, (std::vector<std::string>{"(1/3)提示1", "(1/3)提示1", "(2/3)提示2", "(3/3)提示3", "(3/3)提示3",
                                                "(2/3)提示2"}));
  EXPECT_EQ(texts[3], "内容：第3条");
  // The height was taken on tip 1 but the text is measured after paging ends on tip 2; they agree
  // because each tip is one short line.
  EXPECT_EQ(window.Height(), dlg.GetTextWnd().GetNeedRect().Height() + 100);
  EXPECT_EQ(ok.right, client.right - 10);
  EXPECT_EQ(ok.bottom, client.bottom - 10);
  EXPECT_EQ(prev.left, 10);
  EXPECT_EQ(next.left, 20 + prev.Width());
  EXPECT_EQ(next.bottom, client.bottom - 10);
}

TEST_F(TipsPager, UnknownTipShowsTheCountWithEmptyTitleAndText) {
  CTipsDlg dlg(nullptr);
  std::string caption;
  bool hasText = true;
  RunModal(dlg, [&](HWND h) {
    // The index counts from 0 and is not clamped to the list, so 7 is shown as 8 of 3.
    dlg.ShowTip(7);
    caption = Text(h);
    hasText = !dlg.GetTextWnd().GetText().empty();
  });
  EXPECT_EQ(caption, "(8/3)");
  EXPECT_FALSE(hasText);
  // a tips dialog opened without a tip keeps its template and makes no text window
  CTipsDlg bare(nullptr);
  bool text = true;
  std::string title;
  // The callback posts the OK command instead of sending it, so the box handles it after the
  // callback has returned and ends with IDOK.
  EXPECT_EQ(RunModal(bare,
                     [&](HWND h) {
                       text = ::GetDlgItem(h, IDC_TIPS_TEXT) != nullptr;
                       title = Text(h);
                       ::PostMessageA(h, WM_COMMAND, IDOK, 0);
                     }),
            IDOK);
  EXPECT_FALSE(text);
  EXPECT_EQ(title, "提示信息");
}

}  // namespace
