// The theme's list look, the column editor opened by header clicks with SetListcfg on, and the
// developer test dialog.
#include <plat/userheadless.h>

#include "BroadcastTestDlg.h"
#include "GlobalMsg.h"
#include "TestDlg.h"
#include "ZYControlsApp.h"
#include "TestListColSetDlg.h"
#include "lists_fixture.h"
#include "scribex.h"

namespace lists_test {
namespace {

// CLR_INVALID is not a colour RGB can produce, so an id missing from the theme stands out from a
// real colour.
COLORREF Theme(int id) {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : CLR_INVALID;
}

// The expected colours are looked up at the time of the call, so the same check serves whichever
// theme is loaded. The header must follow the list's text, background and grid colours.
void ExpectThemeLook(ZYNS::CMulLanListCtl& l, const char* name) {
  EXPECT_EQ(l.GetOddRowColor(), Theme(23)) << name;
  EXPECT_EQ(l.GetEvenRowColor(), Theme(24)) << name;
  EXPECT_EQ(l.GetSelectColor(), Theme(22)) << name;
  EXPECT_EQ(l.GetGridLineColor(), Theme(21)) << name;
  EXPECT_EQ(l.GetTextColor(), Theme(17)) << name;
  EXPECT_EQ(l.GetBkColor(), Theme(18)) << name;
  EXPECT_EQ(l.GetListHeader().m_crText, Theme(17)) << name;
  EXPECT_EQ(l.GetListHeader().m_crBack, Theme(18)) << name;
  EXPECT_EQ(l.GetListHeader().m_crBorder, Theme(21)) << name;
  EXPECT_EQ(l.GetTextFormat(), 38) << name;
}

TEST_F(ListTest, ListStyleTable) {
  // This control has no window. Styling it must change nothing, so it keeps white odd rows and
  // height 16, and a null list is accepted too.
  ZYNS::CMulLanListCtl unattached;
  global_func::SetListCtrlStyle(&unattached, 30);
  global_func::SetListCtrlStyle(nullptr, 30);
  EXPECT_EQ(unattached.GetOddRowColor(), 0xFFFFFFu);
  EXPECT_EQ(unattached.GetRowHeight(), 16);

  WriteList(ColumnFile());
  ASSERT_TRUE(list->InitColumns(ListFile()));
  Fill({{"a"}, {"b"}});
  // Two heights in turn show that rows already in the list are resized, not just rows added later.
  for (int height : {24, 30}) {
    // Plants a colour on row 0 so that the FindItemColor check can show that restyling drops item
    // colours.
    list->SetItemColor(0, -1, 0xFF, 0);
    global_func::SetListCtrlStyle(list, height);
    ZYNS::CListControl::GridColor gc;
    EXPECT_FALSE(list->FindItemColor(0, 0, gc));
    EXPECT_EQ(list->GetRowHeight(), height);
    CRect r;
    list->GetItemRect(1, &r, LVIR_BOUNDS);
    EXPECT_EQ(r.Height(), height);
    ExpectThemeLook(*list, "dark");
  }
  const COLORREF dark = Theme(23);
  ZYNS::ui_setting_mgr.SetStyleTheme(1);
  ASSERT_EQ(ZYNS::gdi_mgr.LoadGdi(), 1);
  // If both themes had the same colour here, the light check below could pass with colours left
  // over from the dark one.
  ASSERT_NE(Theme(23), dark);
  global_func::SetListCtrlStyle(list, 24);
  ExpectThemeLook(*list, "light");
  Shot("lists_style_light");
  // The settings and colours are global, so the first theme is put back for the tests that follow.
  ZYNS::ui_setting_mgr.SetStyleTheme(0);
  ASSERT_EQ(ZYNS::gdi_mgr.LoadGdi(), 1);
}

// ---- the column editor -------------------------------------------------------------------------

class EditorTest : public ListTest {
 protected:
  // Starts over with a new control and the given SetListcfg value. The rows go in as 2, 1, 3,
  // which is neither ascending nor descending, so a sort is always visible in column 0.
  void Reopen(const char* setListcfg) {
    Close();
    owned = std::make_unique<ZYNS::CMulLanListCtl>();
    Open(std::string("SetListcfg=") + setListcfg + "\r\n");
    WriteList(ColumnFile());
    ASSERT_TRUE(list->InitColumns(ListFile()));
    Fill({{"2", "b"}, {"1", "a"}, {"3", "c"}});
  }
  // Clicks a header item; the editor's window is handed to answer (from a timer that runs in
  // the editor's modal loop), which must end it.
  void ClickHeaderAnswering(int column, std::function<void(HWND)> answer) {
    // A timer callback is a plain function pointer and its lambda cannot capture, so the answer is
    // passed through statics. pending points at this call's parameter and is cleared before
    // returning.
    static std::function<void(HWND)>* pending = nullptr;
    static bool seen = false;
    pending = &answer;
    seen = false;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND editor = zytest::own_window(nullptr, "列表列配置", true);
      // The timer repeats every 20 ms. It does nothing until the editor is visible, and nothing
      // again once the answer has been started.
      if (!editor || seen || !pending) return;
      // Set before the answer runs, so a tick that arrives while it is still working cannot start
      // it twice.
      seen = true;
      (*pending)(editor);
    });
    CRect r;
    list->GetHeaderCtrl()->GetItemRect(column, &r);
    list->GetHeaderCtrl()->ClientToScreen(&r);
    clickSide = !clickSide;
    // Successive clicks land at different places, 8 from the left or 30 from the right, so two
    // close together do not count as a double click. Both points stay clear of the edges, where a
    // header resizes columns.
    plat::headless::click(clickSide ? r.left + 8 : r.right - 30, r.CenterPoint().y);
    // Waits for both the answer and the editor's closing, since the column is changed or sorted
    // only after the modal loop ends.
    EXPECT_TRUE(WaitFor([&] { return seen && !zytest::own_window(nullptr, "列表列配置", true); }));
    ::KillTimer(nullptr, timer);
    pending = nullptr;
    plat::headless::pump();
  }
  // The caller owns the text buffer, which must hold at least 256 bytes.
  LVCOLUMNA Column0(char* text) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = text;
    col.cchTextMax = 256;
    list->GetColumn(0, &col);
    return col;
  }
};

TEST_F(EditorTest, SetListcfgOffSorts) {
  Reopen("0");
  ClickHeader(0);
  // The first click on a header sorts descending: 2, 1, 3 becomes 3, 2, 1.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_EQ(zytest::own_window(nullptr, "列表列配置"), nullptr);
}

TEST_F(EditorTest, OkWritesCaptionAndAlignmentWithoutSorting) {
  Reopen("1");
  ClickHeaderAnswering(0, [](HWND editor) {
    HWND edit = ::GetDlgItem(editor, CTestListColSetDlg::IDC_CAPTION), combo = ::GetDlgItem(editor, CTestListColSetDlg::IDC_ALIGN);
    char caption[64] = {};
    ::GetWindowTextA(edit, caption, sizeof caption);
    // The editor must open with the column's present caption and alignment, here left, which is
    // entry 0 of 3.
    EXPECT_STREQ(caption, "代码");
    EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
    ::SetWindowTextA(edit, "合约");
    ::SendMessageA(combo, CB_SETCURSEL, 2, 0);
    ::SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(editor, IDOK));
  });
  char text[256] = {};
  const LVCOLUMNA col = Column0(text);
  EXPECT_STREQ(text, "合约");
  // The combo's index is the alignment itself: the answer chose entry 2, and LVCFMT_CENTER is 2.
  EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1", "3"}));  // not sorted
  // an emptied caption is written empty
  ClickHeaderAnswering(0, [](HWND editor) {
    ::SetWindowTextA(::GetDlgItem(editor, CTestListColSetDlg::IDC_CAPTION), "");
    ::SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(editor, IDOK));
  });
  Column0(text);
  EXPECT_STREQ(text, "");
}

TEST_F(EditorTest, CancelSorts) {
  Reopen("1");
  ClickHeaderAnswering(0, [](HWND editor) {
    ::SetWindowTextA(::GetDlgItem(editor, CTestListColSetDlg::IDC_CAPTION), "不要");
    ::SendMessageA(editor, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(editor, IDCANCEL));
  });
  char text[256] = {};
  Column0(text);
  EXPECT_STREQ(text, "代码");
  // Cancelling drops the typed caption and lets the click do its usual sort, with the same result
  // as when SetListcfg is off.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "2", "1"}));
}

// ---- the developer test dialog -------------------------------------------------------------------

class StateWatcher : public CWnd {
 public:
  std::vector<WPARAM> states;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Records the state and still passes the message on, so the window otherwise behaves as usual.
    if (message == global_msg::sys_stat_change) states.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(ListTest, TestDialogButtons) {
  CTestDlg test(nullptr);
  ASSERT_TRUE(test.Create(CTestDlg::IDD, nullptr));
  test.ShowWindow(SW_SHOW);
  plat::headless::pump();
  EXPECT_TRUE(test.GetExStyle() & WS_EX_APPWINDOW);
  EXPECT_EQ(zytest::own_window(nullptr, "测试"), test.m_hWnd);
  auto click = [&](int id) {
    // Sends what a button sends its parent when clicked: the id in the low word, BN_CLICKED in the
    // high word and the button's handle in LPARAM. No mouse position is involved.
    test.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(test.m_hWnd, id));
    plat::headless::pump();
  };

  StateWatcher watcher;
  ASSERT_TRUE(watcher.CreateEx(0, "Static", "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  ZYNS::clibc_mgr.Subscribe(global_msg::sys_stat_change, watcher.m_hWnd);
  click(CTestDlg::IDC_DISCONNECTED);
  click(CTestDlg::IDC_CONNECTED);
  // The order matters: the disconnect button broadcasts 0 and the connect button then broadcasts
  // 2, once each.
  EXPECT_EQ(watcher.states, (std::vector<WPARAM>{0, 2}));
  // Unsubscribed while the handle is still valid, so no broadcast goes to a destroyed window.
  ZYNS::clibc_mgr.Unsubscribe(global_msg::sys_stat_change, watcher.m_hWnd);
  watcher.DestroyWindow();

  {
    sxl::Capture log;
    // Read before the click, because the counter is static and need not start at 0. If it is 5,
    // the ten lines carry 5 to 14.
    const int first = CTestDlg::LogCounter();
    click(CTestDlg::IDC_PRICE_ALERT_ON);
    const std::vector<sxl::Line> lines = log.lines();
    std::vector<std::string> sys;
    for (const sxl::Line& l : lines)
      if (l.channel == "sys" && l.level == 4) sys.push_back(l.text);
    // An ASSERT, because the loop below indexes ten entries.
    ASSERT_EQ(sys.size(), 10u);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(sys[(size_t)i], "测试日志" + std::to_string(first + i) + ",line:73,func:CTestDlg::OnBnClickedButton1");
  }

  EXPECT_EQ(CBroadcastTestDlg::Get(), nullptr);
  click(CTestDlg::IDC_BROADCAST);
  CBroadcastTestDlg* tool = CBroadcastTestDlg::Get();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsWindowVisible());
  tool->ShowWindow(SW_HIDE);
  click(CTestDlg::IDC_BROADCAST);
  // The second click shows the hidden window again instead of creating another one.
  EXPECT_EQ(CBroadcastTestDlg::Get(), tool);
  EXPECT_TRUE(tool->IsWindowVisible());
  for (int id : {1022, 1054, 1111, 1126, 1170, 1173}) click(id);  // nothing happens
  EXPECT_TRUE(::IsWindow(test.m_hWnd));
  plat::headless::capture_window(test.m_hWnd, std::string(ZY_TEST_BIN_DIR) + "/shots/lists_test_dialog.png");
  // The tool is held statically and would outlast this test, so it is released here; the null
  // check before the first broadcast click depends on that if the test is repeated.
  CBroadcastTestDlg::Release();
  test.DestroyWindow();
  plat::headless::pump();
}

}  // namespace
}  // namespace lists_test
