// Primitive buttons: the state machine from injected input, clicks and double clicks to
// the owner window or a sink, the looks of each kind, connection state and tips.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <plat/userheadless.h>

#include <memory>
#include <vector>

#include "DrawFunc.h"
#include "DuiMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "PrimitiveButton.h"
#include "TipsWnd.h"
#include "host_fixture.h"

using ZYNS::CButtonBase;

namespace {

// MFC expects one application object per program. As a global it is constructed before the tests
// start to run.
struct TestApp : CWinApp {
} test_app;

using host_test::ClickHost;

struct Sink : ZYNS::IButtonEvent {
  // Clicks and double clicks share one list, so a test can check their order as well as their
  // number.
  std::vector<std::pair<CButtonBase*, int>> got;  // 1 click, 2 double click
  void DoButtonClicked(CButtonBase* b) override { got.push_back({b, 1}); }
  void DoButtonDClicked(CButtonBase* b) override { got.push_back({b, 2}); }
};

struct Buttons : ::testing::Test {
  // Runs once for the whole suite, so the theme, the message numbers and the shared tips window
  // outlast the single tests. State left in the tips window can therefore show up in a later test.
  static void SetUpTestSuite() {
    host_test::LoadShippedTheme();
    ZYNS::RegisterGlobalMessages();
    ZYNS::dui_mgr.Init();
  }
  // Parks the cursor outside the windows and drains the queue, so a new button starts out without
  // hover.
  void SetUp() override {
    plat::headless::leave_screen();
    plat::headless::pump();
  }
  POINT At(ClickHost& h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h.hwnd, &p);
    return p;
  }
  // Pumps before returning, so the button's state can be checked straight after the call.
  void Move(ClickHost& h, int x, int y) {
    POINT p = At(h, x, y);
    plat::headless::move(p.x, p.y);
    plat::headless::pump();
  }
  // Takes a single half of a click; press and release are separate so that tests can move the
  // cursor in between.
  void Button(ClickHost& h, int x, int y, bool down) {
    POINT p = At(h, x, y);
    plat::headless::button(p.x, p.y, 0, down);
    plat::headless::pump();
  }
};

TEST_F(Buttons, PressLeaveReenterReleaseGivesNoClick) {
  // Declared before the buttons and so destroyed after them; the buttons hold a pointer to it as
  // their parent.
  ClickHost host;
  ZYNS::CTextButton a, b;
  a.SetId(11);
  b.SetId(12);
  a.SetRect(CRect(10, 10, 100, 40));
  b.SetRect(CRect(200, 10, 290, 40));
  a.SetParent(&host);
  b.SetParent(&host);
  Move(host, 20, 20);
  EXPECT_EQ(a.GetButtonStat(), CButtonBase::em_hover);
  Button(host, 20, 20, true);
  EXPECT_EQ(a.GetButtonStat(), CButtonBase::em_down);
  Move(host, 150, 20);  // leaves
  // Leaving drops the pressed state for good. Coming back gives hover, not down, which is why the
  // release that follows reports nothing.
  EXPECT_EQ(a.GetButtonStat(), CButtonBase::em_normal);
  Move(host, 20, 20);   // re-enters
  Button(host, 20, 20, false);
  EXPECT_TRUE(host.clicks.empty());
  EXPECT_EQ(a.GetButtonStat(), CButtonBase::em_hover);
  // press on one, release on another: neither clicks (presses apart: no double click)
  Move(host, 50, 30);
  Button(host, 50, 30, true);
  Move(host, 210, 20);
  Button(host, 210, 20, false);
  EXPECT_TRUE(host.clicks.empty());
  EXPECT_EQ(a.GetButtonStat(), CButtonBase::em_normal);
  // The release landed on b, but b was not pressed. It shows hover because the cursor is over it,
  // and no click comes of it.
  EXPECT_EQ(b.GetButtonStat(), CButtonBase::em_hover);
  // a plain click
  Move(host, 80, 15);
  Button(host, 80, 15, true);
  Button(host, 80, 15, false);
  EXPECT_EQ(host.clicks, (std::vector<WPARAM>{11}));
}

TEST_F(Buttons, DoubleClicksWithoutAndWithASink) {
  // The negative id shows that the id is cut to 16 bits: -1 arrives as 0xFFFF and cannot spill
  // into the high word.
  for (int id : {7, -1}) {
    ClickHost host;
    ZYNS::CTextButton a;
    a.SetId(id);
    a.SetRect(CRect(10, 10, 100, 40));
    a.SetParent(&host);
    Move(host, 20, 20);
    POINT p = At(host, 20, 20);
    plat::headless::double_click(p.x, p.y);
    plat::headless::pump();
    WPARAM low = (WPARAM)(id & 0xFFFF);
    // A double click reports a plain click first and then the same id with 5 in the high word: for
    // id 7 that is 7, then 0x50007.
    EXPECT_EQ(host.clicks, (std::vector<WPARAM>{low, low | 0x50000})) << id;
  }
  ClickHost host;
  ZYNS::CTextButton a;
  Sink sink;
  a.SetButtonEvent(&sink);
  a.SetRect(CRect(10, 10, 100, 40));
  a.SetParent(&host);
  Move(host, 20, 20);
  POINT p = At(host, 20, 20);
  plat::headless::double_click(p.x, p.y);
  plat::headless::pump();
  // A sink replaces the message to the owner, for clicks and double clicks alike.
  EXPECT_TRUE(host.clicks.empty());
  ASSERT_EQ(sink.got.size(), 2u);
  EXPECT_EQ(sink.got[0], std::make_pair(static_cast<CButtonBase*>(&a), 1));
  EXPECT_EQ(sink.got[1], std::make_pair(static_cast<CButtonBase*>(&a), 2));
}

TEST_F(Buttons, CheckAndConnectionStates) {
  ClickHost host;
  ZYNS::CCheckButton check;
  check.SetRect(CRect(10, 10, 100, 40));
  check.SetParent(&host);
  // From the third state a click goes to unchecked, and the next one to checked.
  check.SetCheck(ZYNS::CCheckButton::em_third);
  Move(host, 20, 20);
  Button(host, 20, 20, true);
  Button(host, 20, 20, false);
  EXPECT_EQ(check.GetCheck(), ZYNS::CCheckButton::em_uncheck);
  // The second click is made at another spot, since two quick ones in the same place would count
  // as a double click.
  Move(host, 70, 30);
  Button(host, 70, 30, true);
  Button(host, 70, 30, false);
  EXPECT_EQ(check.GetCheck(), ZYNS::CCheckButton::em_check);
  check.SetImage(ZYNS::gdi_mgr.GetImageProperty(17));
  CSize s;
  EXPECT_EQ(check.DoRecalcSize(s), TRUE);
  EXPECT_GT(s.cx, 0);
  ZYNS::CCheckButton bare;
  CSize zero(5, 5);
  bare.RecalcSize(zero);
  // Without an image the check button sets the size to zero, unlike the image button further down,
  // which reports failure and leaves the caller's size alone.
  EXPECT_EQ(zero, CSize(0, 0));

  ZYNS::CCommStatu comm;
  EXPECT_EQ(comm.GetCommState(), 2);
  EXPECT_TRUE(comm.IsStyle(ZYNS::em_button_tips_style));
  // A state of 3 is not kept as given; it reads back as 1.
  comm.SetCommState(3, "broken");
  EXPECT_EQ(comm.GetCommState(), 1);
  CSize cs;
  EXPECT_FALSE(comm.ReSize(cs));  // no icon
  comm.SetIcon(ZYNS::gdi_mgr.GetImageProperty(43));
  EXPECT_TRUE(comm.ReSize(cs));
  ZYNS::CImageButton img;
  CSize is(9, 9);
  EXPECT_FALSE(img.RecalcSize(is));
  EXPECT_EQ(is, CSize(9, 9));  // untouched
}

// Pixels of a button drawn on a fresh surface.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas() {
    dc = CreateCompatibleDC(nullptr);
    // The bitmap is made to match the screen DC. A new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with that would lose the colours.
    HDC screen = GetDC(nullptr);
    bmp = CreateCompatibleBitmap(screen, 100, 60);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    RECT all{0, 0, 100, 60};
    // An unusual fill colour, so that a pixel that differs from it must have been drawn by the
    // button.
    ZYNS::DrawFillRect(dc, &all, RGB(1, 2, 3));
  }
  // The bitmap is deselected before it is deleted, because GDI does not delete a bitmap that is
  // still selected into a DC.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
};

// Forces the mark on, which leaves the disabled flag as the one thing that decides whether it is
// drawn.
struct Corner : ZYNS::CCornerButton {
  BOOL IsShowCorner() override { return TRUE; }
};

TEST_F(Buttons, CornerMarkNeverWhileDisabled) {
  struct Case {
    BOOL disabled;
    bool mark;
  } cases[] = {{FALSE, true}, {TRUE, false}};
  for (const Case& c : cases) {
    Canvas canvas;
    Corner b;
    b.SetRect(CRect(10, 10, 60, 50));
    b.SetDisable(c.disabled);
    b.Draw(CDC::FromHandle(canvas.dc));
    // The sample point lies 4 pixels in from the right edge at 60 and 3 below the top edge at 10,
    // inside the corner mark.
    EXPECT_EQ(canvas.At(56, 13) == RGB(255, 0, 0), c.mark) << c.disabled;
  }
}

TEST_F(Buttons, ImageButtonStatesAndAPressedTwoCellStrip) {
  ClickHost host;
  ZYNS::CImageButton b;
  b.SetIcon(ZYNS::gdi_mgr.GetImageProperty(0));  // four states
  CSize s;
  ASSERT_TRUE(b.RecalcSize(s));
  // The rectangle takes its size from the image, so the picture is drawn at its own size.
  b.SetRect(CRect(CPoint(10, 10), s));
  b.SetParent(&host);
  InvalidateRect(host.hwnd, nullptr, FALSE);
  // UpdateWindow paints synchronously; without it the shot could show the state before the change.
  UpdateWindow(host.hwnd);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "button_image_normal"));
  Move(host, 12, 12);
  UpdateWindow(host.hwnd);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "button_image_hover"));
  Button(host, 12, 12, true);
  UpdateWindow(host.hwnd);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "button_image_down"));
  Button(host, 12, 12, false);
  // a two-cell strip draws cell 0 while pressed (no cell 2)
  Canvas a, c;
  ZYNS::CImageButton two;
  two.SetIcon(ZYNS::gdi_mgr.GetImageProperty(18));  // two states
  // This button has no parent. Draw works on the DC it is given, so a looks test needs no window.
  two.SetRect(CRect(0, 0, 40, 20));
  two.Draw(CDC::FromHandle(a.dc));
  two.SetState(ZYNS::em_state_down);
  two.Draw(CDC::FromHandle(c.dc));
  bool same = true;
  // Compares the full rectangle pixel by pixel, the first canvas drawn in the normal state and the
  // second one pressed.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) same &= a.At(x, y) == c.At(x, y);
  EXPECT_TRUE(same);
}

TEST_F(Buttons, MenuButtonWithoutArrowColourStillShiftsItsCaption) {
  ZYNS::CMenuButton m;
  m.SetRect(CRect(0, 0, 100, 30));
  m.SetWindowTextA("选择", 42);
  EXPECT_EQ(m.GetValue(), 42u);
  const ZYNS::CColorProperty* white = ZYNS::gdi_mgr.GetColorProperty(121);
  // The same colour goes to all four states, so the button's state has no influence on the scan
  // below.
  m.SetTextColor(white, white, white, white);
  m.SetTextFormat(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  Canvas canvas;
  m.Draw(CDC::FromHandle(canvas.dc));
  int first = -1;
  // Scans column by column from the left, so the first hit is the leftmost drawn pixel. If nothing
  // was drawn the result stays -1, and the check below fails as it should.
  for (int x = 0; x < 100 && first < 0; ++x)
    for (int y = 0; y < 30; ++y)
      if (canvas.At(x, y) != RGB(1, 2, 3)) {
        first = x;
        break;
      }
  EXPECT_GE(first, 16 + 5);  // after the arrow area and the margin
}

TEST_F(Buttons, RestShowsTipsAndAnEmptyTextShowsNone) {
  ClickHost host;
  ZYNS::CTextButton b;
  b.SetRect(CRect(10, 10, 100, 40));
  b.SetParent(&host);
  b.SetTipsStyle(1);
  ZYNS::CTipsWndBase* shared = ZYNS::dui_mgr.GetTipsWnd();
  // The tips window is shared by the suite and may still be open from an earlier test.
  shared->ShowTips(FALSE, CRect());
  b.SetTipsText("");
  Move(host, 20, 20);
  EXPECT_TRUE(host_test::PumpUntil([&] { return b.GetButtonStat() == CButtonBase::em_hover; }));
  // Called directly so that the test need not wait out a delay to show that nothing happens.
  b.ShowTips(ZYNS::em_show_tips);  // as the delay would
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()));
  // The cursor has to leave first: the move back in then counts as a new entry and starts the
  // delay again, this time with a text.
  Move(host, 200, 150);
  b.SetTipsText("tips of the button");
  Move(host, 20, 20);
  ASSERT_TRUE(host_test::PumpUntil([&] { return ::IsWindowVisible(shared->GetSafeHwnd()) != FALSE; }));
  RECT wr;
  GetWindowRect(shared->GetSafeHwnd(), &wr);
  POINT cursor = At(host, 20, 20);  // anchored at the cursor, offset (0, 24)
  EXPECT_EQ(wr.top, cursor.y + 24);
  EXPECT_EQ(wr.left, cursor.x);
  Move(host, 200, 150);
  EXPECT_FALSE(::IsWindowVisible(shared->GetSafeHwnd()));
}

// A derived button with a tips window of its own.
struct OwnTips : ZYNS::CTextButton {
  ZYNS::CTitleTipsWnd wnd;
  // Creates the window on first use and returns the same one afterwards, since the button may ask
  // for it several times.
  ZYNS::CTipsWndBase* GetTipInfoWnd() override {
    if (!wnd.GetSafeHwnd()) wnd.Create();
    return &wnd;
  }
  // The pending delay is stopped here, while wnd still exists and the override is still in force.
  // By the time the base destructor runs, the member is destroyed and the virtual call would no
  // longer reach this class.
  ~OwnTips() override {
    DelayTips(FALSE);
    wnd.Destroy();
  }
};

TEST_F(Buttons, AnOverriddenTipsWindowIsShown) {
  ClickHost host;
  OwnTips b;
  b.SetRect(CRect(10, 10, 100, 40));
  b.SetParent(&host);
  b.SetTipsText("own");
  b.ShowTips(ZYNS::em_show_tips);
  EXPECT_TRUE(::IsWindowVisible(b.wnd.GetSafeHwnd()));
  // The button's own window takes the place of the shared one, so the two must not be open
  // together.
  EXPECT_FALSE(::IsWindowVisible(ZYNS::dui_mgr.GetTipsWnd()->GetSafeHwnd()));
}

}  // namespace

namespace {

TEST_F(Buttons, AHostWithEveryKindHoveredAndPressed) {
  ClickHost host;
  const ZYNS::CColorProperty* text = ZYNS::gdi_mgr.GetColorProperty(121);
  const ZYNS::CColorProperty* back = ZYNS::gdi_mgr.GetColorProperty(131);
  const ZYNS::CColorProperty* hot = ZYNS::gdi_mgr.GetColorProperty(132);
  ZYNS::CTextButton tb;
  tb.SetText("文字按钮");
  ZYNS::CMenuButton mb;
  mb.SetWindowTextA("菜单", 1);
  mb.m_pArrowLineColor = hot;
  ZYNS::CIconButton ib;
  ib.SetText("图标");
  ib.SetIcon(ZYNS::gdi_mgr.GetImageProperty(54));
  // The list is typed by the common base class, since pointers to three different button types
  // would not deduce to one.
  for (ZYNS::CTextButton* b : std::initializer_list<ZYNS::CTextButton*>{&tb, &mb, &ib}) {
    b->SetFont(ZYNS::gdi_mgr.GetFontProperty(0));
    b->SetTextColor(text, text, text, text);
    b->SetBackColor(back, hot, hot, back);
    b->SetFrameColor(hot, text, text, hot);
  }
  ZYNS::CCheckButton cb;
  cb.SetFont(ZYNS::gdi_mgr.GetFontProperty(0));
  cb.SetTextColor(text, text, text, text);
  cb.SetText("选项");
  cb.SetImage(ZYNS::gdi_mgr.GetImageProperty(17));
  cb.SetCheck(ZYNS::CCheckButton::em_check);
  ZYNS::CCommStatu comm;
  comm.SetIcon(ZYNS::gdi_mgr.GetImageProperty(43));
  comm.SetCommState(3, "broken");
  ZYNS::CPrimitive* all[] = {&tb, &mb, &ib, &cb, &comm};
  for (int i = 0; i < 5; ++i) {
    // The buttons are 70 wide with 5 between them: the first spans x 10 to 80, the last 310 to
    // 380.
    all[i]->SetRect(CRect(10 + i * 75, 20, 80 + i * 75, 50));
    all[i]->SetParent(&host);
  }
  InvalidateRect(host.hwnd, nullptr, FALSE);
  UpdateWindow(host.hwnd);
  std::vector<uint32_t> before, after;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(host.hwnd, &before, &w, &h));
  EXPECT_TRUE(host_test::Shot(host.hwnd, "buttons_normal"));
  Move(host, 30, 30);  // hover the text button
  UpdateWindow(host.hwnd);
  ASSERT_TRUE(plat::headless::window_pixels(host.hwnd, &after, &w, &h));
  // The pixels are stored row by row, so this reads column 15, row 25. That is near the text
  // button's left edge, where hovering swaps the back colour for the hot one.
  EXPECT_NE(before[(size_t)25 * w + 15], after[(size_t)25 * w + 15]);  // its background changed
  EXPECT_TRUE(host_test::Shot(host.hwnd, "buttons_hover"));
  Button(host, 30, 30, true);
  UpdateWindow(host.hwnd);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "buttons_pressed"));
  // Released before the buttons go out of scope, so no press is left hanging for the next test.
  Button(host, 30, 30, false);
  EXPECT_EQ(comm.GetCommState(), 1);
}

}  // namespace

namespace {

TEST_F(Buttons, ConnectionStateTipsAnchorAtTheButtonAbove) {
  ClickHost host;
  ZYNS::CCommStatu comm;
  comm.SetIcon(ZYNS::gdi_mgr.GetImageProperty(43));
  comm.SetRect(CRect(100, 100, 140, 130));
  comm.SetParent(&host);
  comm.SetTipsGdi(ZYNS::gdi_mgr.GetImageProperty(54));
  comm.SetTitle("行情连接");
  comm.SetCommState(1, "connected");
  // Shown without hovering, so the position depends on the button's rectangle and not on the
  // cursor.
  comm.ShowTips(ZYNS::em_show_tips);
  ZYNS::CTipsWndBase* own = comm.GetTipInfoWnd();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, ZYNS::dui_mgr.GetTipsWnd());
  ASSERT_TRUE(::IsWindowVisible(own->GetSafeHwnd()));
  RECT wr;
  GetWindowRect(own->GetSafeHwnd(), &wr);
  CRect anchor;
  comm.GetRectEx(anchor);
  EXPECT_EQ(wr.left, anchor.left - 10);  // style 2 (above), offset (-10, 10)
  // Above the button the vertical offset counts upwards: the window's bottom edge ends 10 pixels
  // over the button's top edge.
  EXPECT_EQ(wr.bottom, anchor.top - 10);
  comm.SetCommState(2, "connecting");  // an open tip takes the new text at once
  CString text;
  own->GetWindowText(text);
  EXPECT_STREQ((const char*)text, "connecting");
}

}  // namespace
