// The plain window and the drawn frame.
#include <gtest/gtest.h>

#include <plat/userheadless.h>

#include "Window.h"

namespace {

// Tests a plain window that counts its DoCreate and DoPaint calls, and a drawn frame mixed into a
// top-level window. The plain window is created, created again while it exists, destroyed and
// created once more. The framed window's procedure offers messages to HandOtherMessage first and
// passes on to DefWindowProcA what that leaves, so style, hit tests, maximised size and dragging
// are checked with both at work.
struct Counting : ZYNS::CWindow {
  int creates = 0;
  int paints = 0;
  void DoCreate() override {
    ++creates;
    CWindow::DoCreate();
  }
  LRESULT DoPaint(HDC hdc) override {
    ++paints;
    return CWindow::DoPaint(hdc);
  }
};

TEST(PlainWindow, CreatedOnceAndAgainAfterDestroy) {
  Counting w;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  ASSERT_EQ(w.Create(nullptr, inst), 1);
  HWND first = w.GetSafeHwnd();
  ASSERT_TRUE(IsWindow(first));
  char cls[64] = {};
  GetClassNameA(first, cls, sizeof cls);
  EXPECT_STREQ(cls, "ZYNS::CWindow");
  EXPECT_EQ(w.Create(nullptr, inst), 1);  // exists: nothing made
  EXPECT_EQ(w.GetSafeHwnd(), first);
  EXPECT_EQ(w.creates, 1);
  SetWindowPos(first, nullptr, 10, 10, 120, 80, SWP_NOZORDER | SWP_SHOWWINDOW);
  // UpdateWindow sends WM_PAINT straight to the window procedure, so the paint is counted without
  // a message loop.
  UpdateWindow(first);
  EXPECT_EQ(w.paints, 1);  // messages reach DoWndProc through the map
  w.Destroy();
  EXPECT_EQ(w.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(IsWindow(first));
  ASSERT_EQ(w.Create(nullptr, inst), 1);  // registered again
  EXPECT_NE(w.GetSafeHwnd(), nullptr);
  EXPECT_EQ(w.creates, 2);
  // From here neither window exists, so the check below uses an unmapped handle even if the second
  // window was given the first one's value.
  w.Destroy();
  // a message for an unmapped window gets the default procedure
  EXPECT_EQ(ZYNS::CWindow::WndProc(first, WM_USER, 0, 0), 0);
}

// A top-level window with a drawn frame, as the main dialog mixes it in.
struct Framed : ZYNS::CDrawFrame {
  HWND hwnd = nullptr;
  HWND GetWnd() override { return hwnd; }
  // The object comes from the window's user data, stored on WM_NCCREATE from the last argument of
  // CreateWindowExA; messages before that get the default procedure.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) SetWindowLongPtrA(h, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTA*)l)->lpCreateParams);
    auto* self = (Framed*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self) {
      // Stored here so that GetWnd already answers while CreateWindowExA is still running.
      self->hwnd = h;
      LRESULT r = 0;
      // Nonzero means r is the final answer; 0 lets the default procedure carry on.
      if (self->HandOtherMessage(m, w, l, &r)) return r;
    }
    return DefWindowProcA(h, m, w, l);
  }
  Framed() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "frame_test_framed";
    // When a second Framed is made in the same process this call fails, and the class registered
    // first serves both.
    RegisterClassA(&wc);
    Init(4, 30, nullptr);
    SIZE min{200, 100};
    // Calling Init again replaces the missing minimum; the test later reads 200 back as the
    // smallest width.
    Init(4, 30, &min);
    CreateWindowExA(0, "frame_test_framed", "framed", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                    nullptr, this);
  }
  // Destroying the window sends more messages through Proc, so it must happen here, while the
  // object is still a whole Framed.
  ~Framed() override { DestroyWindow(hwnd); }
};

TEST(DrawnFrame, StyleTitleBandAndMaximise) {
  Framed f;
  ASSERT_TRUE(IsWindow(f.hwnd));
  LONG style = GetWindowLongA(f.hwnd, GWL_STYLE);
  // WS_BORDER & 0 is 0, so both bits of WS_CAPTION must be gone although WS_OVERLAPPEDWINDOW asked
  // for them.
  EXPECT_EQ(style & WS_CAPTION, WS_BORDER & 0);  // no caption
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_VISIBLE);
  CRect title;
  f.GetTitleRect(title);
  CRect client;
  GetClientRect(f.hwnd, &client);
  EXPECT_EQ(title, CRect(4, 4, client.right - 4, 34));
  // hit tests: the screen point made window-relative; the band's last row and one pixel below
  RECT win;
  GetWindowRect(f.hwnd, &win);
  // The band covers rows 4 to 33: an inset of 4 and a height of 30, with the bottom edge at 34
  // left out.
  EXPECT_EQ(SendMessageA(f.hwnd, WM_NCHITTEST, 0, MAKELPARAM(win.left + 50, win.top + 33)), HTCAPTION);
  EXPECT_NE(SendMessageA(f.hwnd, WM_NCHITTEST, 0, MAKELPARAM(win.left + 50, win.top + 34)), HTCAPTION);
  EXPECT_NE(SendMessageA(f.hwnd, WM_NCHITTEST, 0, MAKELPARAM(win.left + 50, win.top + 3)), HTCAPTION);

  RECT work;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  int fx = GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXBORDER);
  int fy = GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYBORDER);
  MINMAXINFO mmi{};
  LRESULT r = 0;
  EXPECT_EQ(f.HandOtherMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi, &r), 0);
  EXPECT_EQ(mmi.ptMaxPosition.x, -fx);
  EXPECT_EQ(mmi.ptMaxPosition.y, -fy);
  EXPECT_EQ(mmi.ptMaxSize.x, work.right - work.left + 2 * fx);
  EXPECT_EQ(mmi.ptMaxSize.y, work.bottom - work.top + 2 * fy);
  EXPECT_EQ(mmi.ptMinTrackSize.x, 200);
  // The literal sizes, 1920 + 2 * 4 and 1040 + 2 * 4, hold only with these metrics.
  if (fx == 4 && fy == 4 && work.right - work.left == 1920 && work.bottom - work.top == 1040) {
    EXPECT_EQ(mmi.ptMaxSize.x, 1928);
    EXPECT_EQ(mmi.ptMaxSize.y, 1048);
  }
  ShowWindow(f.hwnd, SW_MAXIMIZE);
  RECT wr;
  GetWindowRect(f.hwnd, &wr);
  EXPECT_EQ(wr.left, work.left - fx);
  EXPECT_EQ(wr.top, work.top - fy);
  EXPECT_EQ(wr.right - wr.left, work.right - work.left + 2 * fx);
  ShowWindow(f.hwnd, SW_RESTORE);
}

TEST(DrawnFrame, ADragOnTheTitleBandMovesTheWindow) {
  Framed f;
  RECT before;
  GetWindowRect(f.hwnd, &before);
  // Row 15 lies in the title band, so the press counts as one on a caption.
  POINT p{60, 15};
  ClientToScreen(f.hwnd, &p);
  plat::headless::drag(p.x, p.y, p.x + 80, p.y + 50);
  plat::headless::pump();
  RECT after;
  GetWindowRect(f.hwnd, &after);
  EXPECT_EQ(after.left - before.left, 80);
  EXPECT_EQ(after.top - before.top, 50);
}

}  // namespace
