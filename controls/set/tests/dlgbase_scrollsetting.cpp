// Standard-bar helpers and the window-to-bars table.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "ScrollBarSetting.h"
#include "dlgbase_commands.h"

using namespace ZYNS;

namespace {

// Tests the helpers behind the bars: the table that maps a window to its former procedure and its
// owners, and the functions that apply commands, ranges and wheel turns to standard bars. Most
// checks set a bar to a known state, make one call, and compare both the return value and the
// position read back. Window bars and scroll bar controls go through separate overloads, so the
// tables run over both. Each case resets its bar first, because the calls change the position.
TEST(WndProcDataMgr, AddDelGet) {
  CWndProcDataMgr mgr;
  // These values name no real window; the table has to treat them as plain keys.
  HWND w1 = reinterpret_cast<HWND>(0x10), w2 = reinterpret_cast<HWND>(0x20);
  auto proc = reinterpret_cast<WNDPROC>(&DefWindowProcA);
  CWndProcDataMgr::DATA d;
  EXPECT_EQ(mgr.Get(w1, d), 0);
  EXPECT_FALSE(mgr.IsValid(w1));
  mgr.Del(w1, 1);  // no map yet
  mgr.Add(w1, 1, proc);
  mgr.Add(w1, 2, nullptr);  // the procedure of the first Add stays
  mgr.Add(w1, 1, nullptr);
  mgr.Add(w2, 3, nullptr);
  ASSERT_EQ(mgr.Get(w1, d), 3);
  EXPECT_EQ(d.pfnProc, proc);
  // Owners are kept in order of adding and duplicates count, so each Add needs its own Del.
  EXPECT_EQ(d.vOwner, (std::vector<DWORD_PTR>{1, 2, 1}));
  mgr.Del(w1, 1);
  ASSERT_EQ(mgr.Get(w1, d), 2);
  // One Del removes only the first match, so 1, 2, 1 becomes 2, 1.
  EXPECT_EQ(d.vOwner, (std::vector<DWORD_PTR>{2, 1}));
  // An unknown owner and a null window are both ignored.
  mgr.Del(w1, 7);
  mgr.Del(nullptr, 2);
  EXPECT_EQ(mgr.Get(w1, d), 2);
  mgr.Del(w1, 2);
  mgr.Del(w1, 1);
  // An entry disappears with its last owner, while those of other windows stay.
  EXPECT_FALSE(mgr.IsValid(w1));
  EXPECT_TRUE(mgr.IsValid(w2));
  mgr.Del(w2, 3);
  EXPECT_FALSE(mgr.IsValid(w2));
  // Owner values are pointer-sized.
  const DWORD_PTR wide = static_cast<DWORD_PTR>(0x123456789ABCull);
  mgr.Add(w1, wide, proc);
  ASSERT_EQ(mgr.Get(w1, d), 1);
  EXPECT_EQ(d.vOwner[0], wide);
}

// With 0 .. 99 and a page of 10 the last reachable position is 90, as in the drawn bar's command
// test.
void SetBar(HWND w, int bar, int pos) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 10, pos, 0};
  SetScrollInfo(w, bar, &si, FALSE);
}

int GetPos(HWND w, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS};
  GetScrollInfo(w, bar, &si);
  return si.nPos;
}

// Runs each command on a window's vertical bar, its horizontal bar and a control; all three must
// agree in result and position.
TEST(ScrollBarSetting, CommandTableOnWindowAndControl) {
  HWND w = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 200, 200, nullptr, nullptr,
                           nullptr, nullptr);
  HWND ctl = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | SBS_VERT, 0, 0, 17, 100, w, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w && ctl);
  for (const CommandCase& c : kCommands) {
    SetBar(w, SB_VERT, c.pos);
    EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(w, WM_VSCROLL, c.wp, 0), c.result) << c.name;
    EXPECT_EQ(GetPos(w, SB_VERT), c.expectPos) << c.name;
    SetBar(w, SB_HORZ, c.pos);
    EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(w, WM_HSCROLL, c.wp, 0), c.result) << c.name;
    EXPECT_EQ(GetPos(w, SB_HORZ), c.expectPos) << c.name;
    SetBar(ctl, SB_CTL, c.pos);
    // For a control the handle arrives in lParam, as in the message a parent window gets from it.
    EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(WM_VSCROLL, c.wp, (LPARAM)ctl, 1), c.result) << c.name;
    EXPECT_EQ(GetPos(ctl, SB_CTL), c.expectPos) << c.name;
  }
  EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(w, WM_COMMAND, SB_LINEDOWN, 0), 0);
  // A scroll message without a control handle has no bar to act on.
  EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(WM_VSCROLL, SB_LINEDOWN, 0, 1), 0);
  // A value that is not a window (a drawn bar's address) reads nothing and reports 0.
  int notAWindow = 0;
  EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(WM_VSCROLL, SB_LINEDOWN, (LPARAM)&notAWindow, 1), 0);
  EXPECT_EQ(CScrollBarSetting::GetPosPixel((HWND)&notAWindow, 5), 0);
  SetBar(w, SB_VERT, 7);
  // The position is multiplied by the unit: 7 * 3 = 21 pixels.
  EXPECT_EQ(CScrollBarSetting::GetPosPixel(w, SB_VERT, 3), 21);
  SetBar(ctl, SB_CTL, 4);
  EXPECT_EQ(CScrollBarSetting::GetPosPixel(ctl, 5), 20);
  EXPECT_EQ(CScrollBarSetting::GetPosPixel(nullptr, 5), 0);
  DestroyWindow(w);
  // The handle is stale by now, and the call has to report 0.
  EXPECT_EQ(CScrollBarSetting::ScrollBarMessageDispose(w, WM_VSCROLL, SB_LINEDOWN, 0), 0);
}

// With unit 7, the 701 hidden pixels of 1001 in 300 make 101 steps, rounded up, and the page is
// 300 / 7 = 42, rounded down. The maximum is then 101 + 41 = 142, which puts the last position at
// 101.
TEST(ScrollBarSetting, RangesFromExtents) {
  struct {
    const char* name;
    int client, document, pixelPos, unit;
    int min, max, page, pos;
  } cases[] = {
      {"1000 in 300", 300, 1000, 0, 1, 0, 999, 300, 0},
      {"smaller document", 300, 200, 0, 1, 0, 0, 0, 0},
      {"unit 7 rounds up", 300, 1001, 15, 7, 0, 101 + 41, 42, 3},
      {"negative pixel position keeps the position", 300, 1000, -1, 1, 0, 999, 300, 0},
  };
  HWND w = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VSCROLL, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND ctl = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | SBS_VERT, 0, 0, 17, 100, w, nullptr, nullptr, nullptr);
  for (const auto& c : cases) {
    for (HWND target : {w, ctl}) {
      // Clears what the previous case left, which matters most for the negative pixel position,
      // where the old position is kept.
      SCROLLINFO reset{sizeof reset, SIF_ALL, 0, 0, 0, 0, 0};
      SetScrollInfo(target, target == w ? SB_VERT : SB_CTL, &reset, FALSE);
      int r = target == w ? CScrollBarSetting::InitScrollBarInfo(w, SB_VERT, c.client, c.document, c.pixelPos, c.unit, 0)
                          : CScrollBarSetting::InitScrollBarInfo(ctl, c.client, c.document, c.pixelPos, c.unit, 0);
      SCROLLINFO si{sizeof si, SIF_ALL};
      GetScrollInfo(target, target == w ? SB_VERT : SB_CTL, &si);
      EXPECT_EQ(si.nMin, c.min) << c.name;
      EXPECT_EQ(si.nMax, c.max) << c.name;
      EXPECT_EQ((int)si.nPage, c.page) << c.name;
      EXPECT_EQ(si.nPos, c.pos) << c.name;
      // The call returns the position it ended with.
      EXPECT_EQ(r, c.pos) << c.name;
    }
  }
  // Pixels are rounded up to whole units, so 15 needs a third unit of 7 while 14 fills exactly
  // two.
  EXPECT_EQ(CScrollBarSetting::GetPixelPos(15, 7), 3);
  EXPECT_EQ(CScrollBarSetting::GetPixelPos(14, 7), 2);
  EXPECT_EQ(CScrollBarSetting::GetPixelPos(0, 7), 0);
  DestroyWindow(w);
  // The two overloads fail differently: -1 for a window's bar, 0 for a control.
  EXPECT_EQ(CScrollBarSetting::InitScrollBarInfo(w, SB_VERT, 300, 1000, 0, 1, 0), -1);
  EXPECT_EQ(CScrollBarSetting::InitScrollBarInfo(nullptr, 300, 1000, 0, 1, 0), 0);
}

std::vector<WPARAM> g_vscroll;
// Records the commands without moving the bar, so each step below sets its own start position.
LRESULT CALLBACK WheelProbe(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL) g_vscroll.push_back(w);
  return DefWindowProcA(h, m, w, l);
}

// A wheel turn becomes a thumb track to an absolute position, 3 units per notch, and nothing is
// sent when the position would not change.
TEST(ScrollBarSetting, Wheel) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WheelProbe;
  wc.lpszClassName = "ZyWheelProbe";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "ZyWheelProbe", "", WS_POPUP | WS_VSCROLL, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                           nullptr);
  // Turning towards the user is a negative delta, stored as a 16-bit value in the high word.
  const WPARAM away = MAKEWPARAM(0, WHEEL_DELTA), towards = MAKEWPARAM(0, (WORD)-WHEEL_DELTA);
  SetBar(w, SB_VERT, 0);
  EXPECT_EQ(CScrollBarSetting::MouseWheelMessageDispose(w, WM_MOUSEWHEEL, away, 0, SB_VERT), 0);
  EXPECT_TRUE(g_vscroll.empty());
  EXPECT_EQ(CScrollBarSetting::MouseWheelMessageDispose(w, WM_MOUSEWHEEL, towards, 0, SB_VERT), 1);
  ASSERT_EQ(g_vscroll.size(), 1u);
  EXPECT_EQ(g_vscroll[0], (WPARAM)MAKEWPARAM(SB_THUMBTRACK, 3));
  SetBar(w, SB_VERT, 89);
  EXPECT_EQ(CScrollBarSetting::MouseWheelMessageDispose(w, WM_MOUSEWHEEL, towards, 0, SB_VERT), 1);
  // 89 + 3 would be 92, but the last position is 90, so the step is cut short.
  EXPECT_EQ(g_vscroll.back(), (WPARAM)MAKEWPARAM(SB_THUMBTRACK, 90));
  SetBar(w, SB_VERT, 90);
  // Already at the end, so the result is 0 and no message goes out.
  EXPECT_EQ(CScrollBarSetting::MouseWheelMessageDispose(w, WM_MOUSEWHEEL, towards, 0, SB_VERT), 0);
  EXPECT_EQ(CScrollBarSetting::MouseWheelMessageDispose(w, WM_MOUSEMOVE, towards, 0, SB_VERT), 0);
  // Only the low 32 bits count.
  EXPECT_EQ(CScrollBarSetting::WheelStep((WPARAM)0xFFFFFFFF00000000ull | away), -3);
  EXPECT_EQ(CScrollBarSetting::WheelStep(towards), 3);
  DestroyWindow(w);
}

}  // namespace
