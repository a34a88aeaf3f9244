// The trading dialogs' test setting: the shipped theme loaded, the module's messages
// registered, a framework window standing for the main window (set as the login window),
// and a modal runner.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <functional>
#include <string>
#include <vector>

#include "DuiMgr.h"
#include "GlobalMsg.h"
#include "TradeContext.h"
#include "dlgbase_kinds.h"
#include "dlgbase_theme.h"
#include "dlgbase_wait.h"
#include "msgrec.h"

namespace dlgbase_trade {

// A main window that records the registered messages it receives.
class MainWnd : public CWnd {
 public:
  struct Got {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  std::vector<Got> got;
  // Runs inside the handler of a recorded message (for checks at that moment).
  std::function<void(const Got&)> onMessage;
  int Count(UINT msg) const {
    int n = 0;
    for (const Got& g : got) n += g.msg == msg;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg >= 0xC000) {
      got.push_back({msg, wp, lp});
      if (onMessage) onMessage(got.back());
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class TradeDialogs : public dlgbase_test::Themed {
 protected:
  void SetUp() override {
    dlgbase_test::Themed::SetUp();
    global_func::RegisterGlobalMsg();
    ZYNS::dui_mgr.Init();
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 600, 40, 300, 200, nullptr, nullptr));
    hLoginWnd = main.m_hWnd;
  }
  void TearDown() override {
    hLoginWnd = nullptr;
    main.DestroyWindow();
    plat::headless::pump();
    ZYNS::ui_setting_mgr.SetStyleTheme(0);
    dlgbase_test::Themed::TearDown();
  }
  static constexpr INT_PTR kStillOpen = dlgbase_test::kStillOpen;
  static INT_PTR RunModal(CDialog& dlg, std::function<void(HWND)> act) {
    return dlgbase_test::RunModal(dlg, std::move(act));
  }
  // The window's pixel at a point of its client area.
  static COLORREF ClientPixel(HWND wnd, int x, int y) {
    CRect wr;
    ::GetWindowRect(wnd, &wr);
    POINT p{x, y};
    ::ClientToScreen(wnd, &p);
    return WindowPixel(wnd, p.x - wr.left, p.y - wr.top);
  }
  static std::string Text(HWND wnd) {
    char t[512] = {};
    ::GetWindowTextA(wnd, t, sizeof t);
    return t;
  }
  MainWnd main;
};

}  // namespace dlgbase_trade
