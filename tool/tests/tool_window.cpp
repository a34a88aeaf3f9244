// TOOL::CWindow under the headless display: registration, painting, the registry.
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <sys/stat.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Window.h"

using TOOL::CWindow;
namespace hl = plat::headless;

namespace {

// The colour is set in the constructor, so it is in place before Create makes a window that could
// paint.
struct Tinted : CWindow {
  explicit Tinted(COLORREF c) { m_crBkgnd = c; }
};

// Overriding the name gives this type a window class of its own, registered apart from the default
// one.
struct Named : CWindow {
  const char* GetClassNameA() override { return "TOOL::CWindowTest"; }
};

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

bool class_registered(const char* name) {
  WNDCLASSA wc{};
  return GetClassInfoA(instance(), name, &wc) != 0;
}

// The pixel at the client area's centre as 0x00RRGGBB.
uint32_t centre_pixel(HWND hwnd) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // The error value cannot be mistaken for a colour, because real pixels are masked to 24 bits.
  if (!hl::window_pixels(hwnd, &px, &w, &h) || w == 0) return 0xFFFFFFFF;
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // The captured image covers the whole window with its frame, so the client centre goes through
  // screen coordinates: a centre at screen x 260 in a window whose left edge is 100 is column 160.
  POINT c{cr.right / 2, cr.bottom / 2};
  ClientToScreen(hwnd, &c);
  int x = c.x - wr.left, y = c.y - wr.top;
  return px[(size_t)y * (size_t)w + (size_t)x] & 0x00FFFFFF;
}

// COLORREF keeps red in the lowest byte: RGB(30, 144, 255) is 0x00FF901E and becomes 0x001E90FF,
// the layout of centre_pixel.
uint32_t bgr(COLORREF c) { return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c); }

void shot(HWND hwnd, const std::string& name) {
  std::string dir = std::string(ZY_TEST_BIN_DIR) + "/shots";
  // When the folder already exists mkdir fails, and the capture simply goes into it.
  mkdir(dir.c_str(), 0755);
  hl::capture_window(hwnd, dir + "/" + name + ".png");
}

}  // namespace

TEST(ToolWindow, CreatePaintDestroy) {
  Tinted w(RGB(30, 144, 255));
  ASSERT_EQ(w.Create(nullptr, instance()), 1);
  // A copy of the handle is kept, as the object clears its own on Destroy and the old value is
  // still needed for the checks after it.
  HWND hwnd = w.GetSafeHwnd();
  ASSERT_TRUE(hwnd);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(class_registered("TOOL::CWindow"));
  EXPECT_EQ(CWindow::FromHandle(hwnd), &w);
  LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  for (LONG s : {WS_POPUP, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) EXPECT_TRUE(style & s);
  EXPECT_EQ(w.Create(nullptr, instance()), 1);  // has a window: nothing new
  EXPECT_EQ(w.GetSafeHwnd(), hwnd);

  SetWindowPos(hwnd, nullptr, 100, 100, 320, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
  w.Invalidate(TRUE);
  // Painting happens while messages are handled, so the pixels are read only after pumping.
  hl::pump();
  EXPECT_EQ(centre_pixel(hwnd), bgr(RGB(30, 144, 255)));
  shot(hwnd, "tool_window");

  w.Destroy();
  hl::pump();
  EXPECT_EQ(w.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CWindow::FromHandle(hwnd), nullptr);
  EXPECT_FALSE(class_registered("TOOL::CWindow"));
}

TEST(ToolWindow, DefaultBackgroundIsTheWindowColour) {
  CWindow w;
  ASSERT_EQ(w.Create(nullptr, instance()), 1);
  SetWindowPos(w.GetSafeHwnd(), nullptr, 50, 50, 200, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
  hl::pump();
  EXPECT_EQ(centre_pixel(w.GetSafeHwnd()), bgr(GetSysColor(COLOR_WINDOW)));
  w.Destroy();
}

TEST(ToolWindow, SecondObjectAndOwnClass) {
  CWindow a, b;
  ASSERT_EQ(a.Create(nullptr, instance()), 1);
  ASSERT_EQ(b.Create(nullptr, instance()), 1);  // its registration fails; Create goes on
  EXPECT_NE(a.GetSafeHwnd(), b.GetSafeHwnd());
  Named n;
  ASSERT_EQ(n.Create(nullptr, instance()), 1);
  EXPECT_TRUE(class_registered("TOOL::CWindowTest"));
  char cls[64] = {};
  GetClassNameA(n.GetSafeHwnd(), cls, sizeof cls);
  EXPECT_STREQ(cls, "TOOL::CWindowTest");
  n.Destroy();
  // Its class goes away with its window, while a and b still have theirs.
  EXPECT_FALSE(class_registered("TOOL::CWindowTest"));
  a.Destroy();
  b.Destroy();
  EXPECT_EQ(a.GetSafeHwnd(), nullptr);
  EXPECT_EQ(b.GetSafeHwnd(), nullptr);
}
