// Test support of the bars' tests: the main dialog over a private copy of the shipped settings
// (theme, names, menus), and a way to act inside a popup menu's modal loop, which drops timers
// and posted messages but answers sends.
#pragma once
#include <gtest/gtest.h>
#include <plat/userheadless.h>

#include <atomic>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "BarWnd.h"
#include "DuiMgr.h"
#include "GDIMgr.h"
#include "KWTRDlg.h"
#include "MenuDataMgr.h"
#include "MenuEx.h"
#include "MenuMgr.h"
#include "TradeImports.h"
#include "protocol/GlobalMsg.h"
#include "shipped_folder.h"
#include "start_fixture.h"

namespace bars_test {

namespace fs = std::filesystem;
namespace hl = plat::headless;

// A window of the UI thread that runs the action it is sent (from another thread too).
class ActionWnd {
 public:
  ActionWnd() {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &ActionWnd::Proc;
      wc.lpszClassName = "bars_test_action";
      return ::RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    m_hWnd = ::CreateWindowExA(0, "bars_test_action", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~ActionWnd() { ::DestroyWindow(m_hWnd); }
  // Runs f on the window's thread (a send: served inside modal loops).
  void Run(const std::function<void()>& f) { ::SendMessageA(m_hWnd, WM_USER, 0, reinterpret_cast<LPARAM>(&f)); }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER) {
      (*reinterpret_cast<const std::function<void()>*>(l))();
      return 1;
    }
    return ::DefWindowProcA(h, m, w, l);
  }
  HWND m_hWnd = nullptr;
};

// Runs `inside` on the UI thread once a popup menu's loop runs, then closes the menu; the loop
// itself is started by `open` on the UI thread (it returns when the menu has closed). False
// when no loop came up within a minute.
inline bool WithMenuOpen(const std::function<void()>& open, const std::function<void()>& inside) {
  ActionWnd action;
  std::atomic<bool> seen{false};
  std::thread worker([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ZYNS::CMenuEx::IsTracking() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ZYNS::CMenuEx::IsTracking()) return;
    seen = true;
    action.Run([&] {
      inside();
      ZYNS::CMenuEx::CloseMenu();
    });
  });
  open();
  worker.join();
  return seen;
}

// Watches the messages of a window (the main dialog) before its own procedure gets them.
class WindowTap {
 public:
  using Watch = std::function<void(UINT, WPARAM, LPARAM)>;
  WindowTap(HWND wnd, Watch watch) : m_hWnd(wnd), m_watch(std::move(watch)) {
    Current() = this;
    m_old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~WindowTap() {
    if (::IsWindow(m_hWnd)) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_old));
    Current() = nullptr;
  }
  WindowTap(const WindowTap&) = delete;
  WindowTap& operator=(const WindowTap&) = delete;

 private:
  static WindowTap*& Current() {
    static WindowTap* t = nullptr;
    return t;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    WindowTap* self = Current();
    if (self->m_watch) self->m_watch(m, w, l);
    return ::CallWindowProcA(self->m_old, h, m, w, l);
  }
  HWND m_hWnd;
  Watch m_watch;
  WNDPROC m_old = nullptr;
};

// The main dialog over the shipped settings, its menus built; Open reads the settings of `dir`,
// which a test may edit first.
class MainBars : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = app_test::ShippedFolder("app_bars");
    ZYNS::RegisterGlobalMessages();
    ZYNS::dui_mgr.Init();  // button_click
    global_func::RegisterGlobalMsg();
  }
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    delete dlg;
    dlg = nullptr;
    ZYNS::menu_mgr.Release();
    ZYNS::menu_data_mgr.Clear();
    ZYNS::gdi_mgr.Clear();
    zytest::remove_temp_dir(dir);
  }
  // Theme and menus read from dir.
  void LoadSettings() {
    ZYNS::gdi_mgr.Clear();
    ZYNS::menu_mgr.Release();
    ZYNS::menu_data_mgr.Clear();
    ASSERT_NO_FATAL_FAILURE(app_test::LoadShippedTheme(dir));
    ASSERT_EQ(ZYNS::menu_data_mgr.Init(), 1);
    ASSERT_EQ(ZYNS::menu_mgr.Init(), 1);
  }
  // Replaces what matches `pattern` in a settings file (bytes, so GBK files keep their text).
  void Edit(const std::string& file, const std::string& pattern, const std::string& with) {
    const fs::path p = dir / "Setting" / file;
    app_test::WriteFile(p, std::regex_replace(app_test::Slurp(p), std::regex(pattern), with));
  }
  CKWTRDlg* Open() {
    LoadSettings();
    dlg = new CKWTRDlg(nullptr);
    EXPECT_TRUE(dlg->Create(CKWTRDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
    return dlg;
  }
  CTitleBarWnd* Title() const { return dlg->GetTitleBar(); }
  CStatsBarWnd* Stats() const { return dlg->GetStatsBar(); }
  // A client point of a bar in screen coordinates.
  static CPoint ToScreen(HWND wnd, CPoint p) {
    ::ClientToScreen(wnd, &p);
    return p;
  }
  fs::path dir;
  CKWTRDlg* dlg = nullptr;
};

}  // namespace bars_test
