// The scrolling dialog: bars in the non-client area, ranges, commands, wheel, resizing.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <chrono>
#include <vector>

#include "ScrollDlg.h"
#include "dlgbase_wait.h"
#include "dlgbase_commands.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Tests a dialog that scrolls its children with drawn bars in its non-client area. SetDocSize sets
// the extent, from which the dialog decides on the bars and their ranges; bar commands, wheel and
// drags then change the origin, and the children move with it. The origin is the negative of the
// scroll position, so scrolling down by 4 gives y -4. The fixture creates a 300 x 200 dialog
// without a frame, so window and client coordinates share one corner and each bar takes 17 pixels
// off the client area.
constexpr UINT kTemplate = 501;

// The static initialiser adds the resource once per process, however many tests ask for it.
void AddTemplate() {
  static bool done = [] {
    plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 150, 100, "滚动");
    t.add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE, 10, 10, 50, 14);
    t.add("Edit", "", 1001, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 80, 14);
    t.add("Static", "文字", 1002, WS_CHILD | WS_VISIBLE, 10, 70, 80, 10);
    plat::resource_add(GetModuleHandleA(nullptr), RT_DIALOG, MAKEINTRESOURCEA(kTemplate), t.bytes());
    return true;
  }();
  (void)done;
}

class TestDlg : public CScrollDlg {
 public:
  // Scrolling is switched in the constructor, before Create, so the dialog is created with the
  // setting in place.
  explicit TestDlg(bool scroll) : CScrollDlg(kTemplate, nullptr) { m_bEnableScroll = scroll ? 1 : 0; }
  std::vector<MSG> onPress;  // posted at a non-client press, for the drag loop to read
  CPoint Origin() const { return m_ptOrigin; }
  // Sets the offset without moving children or bars, to put the dialog into a scrolled state
  // directly.
  void SetOrigin(CPoint p) { m_ptOrigin = p; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCLBUTTONDOWN) {
      // The script has to be in the queue before the base class handles the press, because its
      // drag loop runs inside that call.
      for (const MSG& m : onPress) PostMessage(m.message, m.wParam, m.lParam);
      onPress.clear();
    }
    return CScrollDlg::WindowProc(message, wParam, lParam);
  }
};

class ScrollDialog : public dlgbase_test::Themed {
 protected:
  void SetUp() override {
    dlgbase_test::Themed::SetUp();
    AddTemplate();
    ASSERT_TRUE(dlg.Create(kTemplate, nullptr));
    dlg.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.SetSBGdi();
    SetForegroundWindow(dlg.m_hWnd);
    hl::pump();
  }
  void TearDown() override {
    // The dialog goes before the base fixture's teardown, the reverse of the order in SetUp.
    dlg.DestroyWindow();
    hl::pump();
    dlgbase_test::Themed::TearDown();
  }
  // Bar 0 is the horizontal one and bar 1 the vertical one.
  SCROLLINFO Info(UINT bar) {
    SCROLLINFO si{sizeof si, SIF_ALL};
    dlg.GetScrollBar(bar).GetScrollInfo(&si, SIF_ALL);
    return si;
  }
  // Client coordinates, so a change shows scrolling and not a move of the dialog.
  CRect ChildRect(int id) {
    CRect r;
    dlg.GetDlgItem(id)->GetWindowRect(&r);
    dlg.CWnd::ScreenToClient(&r);
    return r;
  }
  CSize Client() {
    CRect c;
    dlg.GetClientRect(&c);
    return c.Size();
  }
  void Document(CSize size) {
    dlg.SetDocSize(size, 1);
    hl::pump();
  }
  TestDlg dlg{true};
};

// One bar can force the other: a height of 250 in 200 needs the vertical bar, which leaves a width
// of 283, too little for 290, so the horizontal bar comes as well.
TEST_F(ScrollDialog, UpdateScrollBarTable) {
  struct {
    const char* name;
    CSize doc;
    int h, v;
    int hPage, hMax, vPage, vMax;
  } cases[] = {
      // The extents count at least the client size before the bars came (300 x 200).
      {"290 x 250 in 300 x 200 needs both", {290, 250}, 1, 1, 283, 299, 183, 249},
      {"smaller in both", {200, 100}, 0, 0, 0, 0, 0, 0},
      {"1000 wide in 300", {1000, 100}, 1, 0, 300, 999, 183, 199},
      {"1000 x 800", {1000, 800}, 1, 1, 283, 999, 183, 799},
  };
  for (const auto& c : cases) {
    Document(c.doc);
    int h = -1, v = -1;
    dlg.IsScrollBarShow(h, v);
    EXPECT_EQ(h, c.h) << c.name;
    EXPECT_EQ(v, c.v) << c.name;
    EXPECT_EQ(Client(), CSize(300 - 17 * c.v, 200 - 17 * c.h)) << c.name;
    SCROLLINFO hs = Info(0), vs = Info(1);
    EXPECT_EQ((int)hs.nPage, c.hPage) << c.name;
    EXPECT_EQ(hs.nMax, c.hMax) << c.name;
    EXPECT_EQ((int)vs.nPage, c.vPage) << c.name;
    EXPECT_EQ(vs.nMax, c.vMax) << c.name;
    EXPECT_EQ(hs.nMin, 0) << c.name;
    EXPECT_EQ(hs.nPos, 0) << c.name;
  }
  // A scrolled dialog keeps a range that reaches its offset.
  Document({1000, 100});
  dlg.SetOrigin(CPoint(-700, 0));
  Document({500, 100});
  // An offset of 700 plus a page of 300 needs 1000 units, so the maximum stays 999 although the
  // document is now only 500 wide.
  EXPECT_EQ(Info(0).nMax, 999);
  EXPECT_EQ(Info(0).nPos, 700);
}

TEST_F(ScrollDialog, CommandTable) {
  Document({1000, 800});
  CColorScrollBar& bar = dlg.GetScrollBar(1);
  // The commands come from a shared table that is also run on standard bars, so a drawn bar has to
  // give the same results.
  for (const CommandCase& c : kCommands) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, c.pos, 0};
    bar.SetScrollInfo(&si, 0);
    EXPECT_EQ(dlg.ScrollBarMessageDispose(WM_VSCROLL, c.wp, 0), c.result) << c.name;
    EXPECT_EQ(bar.GetScrollPos(), c.expectPos) << c.name;
  }
  // The value would be a valid scroll command, but the message is not a scroll message.
  EXPECT_EQ(dlg.ScrollBarMessageDispose(WM_COMMAND, SB_LINEDOWN, 0), 0);
}

TEST_F(ScrollDialog, ScrollingByBarsAndWheel) {
  Document({1000, 800});
  hl::pump();
  hl::capture_window(dlg.m_hWnd, shots_dir() + "/scroll_dialog.png");
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(dlg.m_hWnd, &px, &w, &h));
  // With a client area of 283 x 183, the point 290, 190 lies in the corner square between the two
  // bars.
  uint32_t corner = px[190 * w + 290] & 0xFFFFFF;
  COLORREF c27 = Theme(27);
  // A COLORREF has red in the low byte and the pixel has it in the high byte, so the channels are
  // swapped before comparing.
  EXPECT_EQ(corner, (uint32_t)((GetRValue(c27) << 16) | (GetGValue(c27) << 8) | GetBValue(c27)));
  CRect window;
  dlg.GetWindowRect(&window);
  const CRect start = ChildRect(IDOK);
  // A click on the down arrow: one unit.
  hl::click(window.left + 290, window.top + 175);
  hl::pump();
  EXPECT_EQ(dlg.Origin(), CPoint(0, -1));
  EXPECT_EQ(ChildRect(IDOK).top, start.top - 1);
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after, window);  // the border hit test neither moves nor sizes the dialog
  // The wheel: 3 units per notch.
  dlg.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-WHEEL_DELTA), MAKELPARAM(window.left + 50, window.top + 50));
  EXPECT_EQ(dlg.Origin(), CPoint(0, -4));
  EXPECT_EQ(ChildRect(IDOK).top, start.top - 4);
  // Holding the page area repeats until released.
  hl::button(window.left + 290, window.top + 150, 0, true);
  hl::pump();
  // A page is the visible height of 183, so the press itself takes the origin from -4 to -187.
  EXPECT_EQ(dlg.Origin().y, -4 - 183);
  // A second page can only come from the repeat, as the button is not pressed again.
  ASSERT_TRUE(dlgbase_test::WaitFor([&] { return dlg.Origin().y <= -4 - 2 * 183; }));
  hl::button(window.left + 290, window.top + 150, 0, false);
  hl::pump();
  const int held = dlg.Origin().y;
  hl::pump();
  EXPECT_EQ(dlg.Origin().y, held);
  // Dragging the thumb back to the top scrolls to 0.
  SCROLLINFO vs = Info(1);
  CDrawScrollBar& bar = dlg.GetScrollBar(1);
  // The arrow's 17 pixels plus the thumb's offset in the slide give its top in the dialog's
  // coordinates.
  int thumbTop = 17 + bar.ThumbPosToOffset(vs.nPos);
  // The target is 202 pixels above the grab point and thus a negative y, which MAKELPARAM keeps as
  // a 16-bit value that must be read back as signed. The offset is clamped, so the drag ends at
  // position 0.
  dlg.onPress = {MSG{nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(290, thumbTop - 200)},
                 MSG{nullptr, WM_LBUTTONUP, 0, MAKELPARAM(290, thumbTop - 200)}};
  hl::button(window.left + 290, window.top + thumbTop + 2, 0, true);
  hl::pump();
  hl::button(window.left + 290, window.top + thumbTop + 2, 0, false);
  hl::pump();
  EXPECT_EQ(dlg.Origin(), CPoint(0, 0));
  EXPECT_EQ(ChildRect(IDOK), start);
  // At the top the wheel turned away sends nothing.
  EXPECT_EQ(dlg.MouseWheelMessageDispose(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 1), 0);
  // Scrolled to the end, then enlarged: the bars go and the content returns to origin 0.
  dlg.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  dlg.SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
  // The far ends are 1000 - 283 = 717 and 800 - 183 = 617.
  EXPECT_EQ(dlg.Origin(), CPoint(-717, -617));
  dlg.SetWindowPos(nullptr, 0, 0, 1100, 900, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  int hs = -1, vsh = -1;
  dlg.IsScrollBarShow(hs, vsh);
  EXPECT_EQ(hs, 0);
  EXPECT_EQ(vsh, 0);
  EXPECT_EQ(dlg.Origin(), CPoint(0, 0));
  EXPECT_EQ(ChildRect(IDOK), start);
}

// Enlarging a scrolled dialog must not uncover space behind the document, nor pull its near edge
// inside the window.
TEST_F(ScrollDialog, CorrectScrollNeverPassesZero) {
  Document({1000, 800});
  dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
  EXPECT_EQ(dlg.Origin().x, -50);
  dlg.SetWindowPos(nullptr, 0, 0, 990, 200, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  // The client width is 990 - 17 = 973. An origin of -50 would end the document at 950 and leave a
  // gap of 23, so the origin moves to -27.
  EXPECT_EQ(dlg.Origin().x + 1000, Client().cx);  // the far edge follows the window's
  dlg.SetWindowPos(nullptr, 0, 0, 1100, 200, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  EXPECT_EQ(dlg.Origin().x, 0);  // never past 0
  dlg.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  dlg.SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
  const int end = dlg.Origin().x;
  dlg.SetWindowPos(nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  // From -717, a client width of 383 moves the origin to 383 - 1000 = -617.
  EXPECT_GT(dlg.Origin().x, end);
  EXPECT_LE(dlg.Origin().x, 0);
  EXPECT_EQ(dlg.Origin().x + 1000, Client().cx);  // the document's far edge at the window's
}

TEST(ScrollDialogOff, NoBarsWithoutScrolling) {
  AddTemplate();
  TestDlg dlg(false);
  ASSERT_TRUE(dlg.Create(kTemplate, nullptr));
  dlg.SetWindowPos(nullptr, 100, 100, 300, 200, SWP_NOZORDER);
  WNDPROC proc = (WNDPROC)GetWindowLongPtrA(dlg.m_hWnd, GWLP_WNDPROC);
  EXPECT_NE(proc, nullptr);
  int h = -1, v = -1;
  dlg.IsScrollBarShow(h, v);
  EXPECT_EQ(h + v, 0);
  // Without bars the dialog must have no entry in the table of subclassed windows.
  EXPECT_EQ(CDrawScrollBar::sm_procData.IsValid(dlg.m_hWnd), FALSE);
  dlg.DestroyWindow();
}

}  // namespace
