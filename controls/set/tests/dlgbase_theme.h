// A themed test setting: a copy of the shipped setting folder loaded into the managers, and
// the start-up messages registered.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <vector>

#include "ClientBroadcastMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "theme_fixture.h"

namespace dlgbase_test {

class Themed : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    zytheme::ThemeFolder::SetUp();
    ZYNS::RegisterGlobalMessages();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    host = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(host, nullptr);
    SetForegroundWindow(host);
  }
  void TearDown() override {
    DestroyWindow(host);
    zytheme::ThemeFolder::TearDown();
  }
  // Switches to theme 0 (dark) or 1 (light), reloads gdi_mgr and tells the subscribers.
  static void SwitchTheme(int theme) {
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    ZYNS::clibc_mgr.Broadcast(::update_style, 0, 0, false);
    plat::headless::pump();
  }
  static COLORREF Theme(int id) {
    const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
    return c ? c->GetColor() : CLR_INVALID;
  }
  // The COLORREF of a pixel of a window (with its children), in its window coordinates.
  static COLORREF WindowPixel(HWND wnd, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!plat::headless::window_pixels(wnd, &px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
    uint32_t v = px[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // A pixel of the host, in host client coordinates.
  COLORREF Pixel(int x, int y) { return WindowPixel(host, x, y); }
  HWND host = nullptr;
};

// The themed setting with a framework popup window at (500, 50), 400 x 300, for controls
// whose parent must be a framework window (reflected notifications, owner drawing).
class ThemedFrame : public Themed {
 protected:
  void SetUp() override {
    Themed::SetUp();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 500, 50, 400, 300, nullptr, nullptr));
    SetForegroundWindow(frame.m_hWnd);
  }
  void TearDown() override {
    frame.DestroyWindow();
    plat::headless::pump();
    Themed::TearDown();
  }
  COLORREF FramePixel(int x, int y) { return WindowPixel(frame.m_hWnd, x, y); }
  CWnd frame;
};

}  // namespace dlgbase_test
