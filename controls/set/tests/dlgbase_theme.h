// A themed test setting: a copy of the shipped setting folder loaded into the managers, and
// the start-up messages registered.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "GDIMgr.h"
#include "GlobalMsg.h"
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
  static COLORREF Theme(int id) {
    const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
    return c ? c->GetColor() : CLR_INVALID;
  }
  // The COLORREF of a pixel of the host (with its children), in host client coordinates.
  COLORREF Pixel(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!plat::headless::window_pixels(host, &px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
    uint32_t v = px[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  HWND host = nullptr;
};

}  // namespace dlgbase_test
