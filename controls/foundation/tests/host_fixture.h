// A window that mixes in the element handle, wired through the three host calls, and the
// shipped theme loaded into gdi_mgr for element drawing.
#pragma once
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <plat/userheadless.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GDIMgr.h"
#include "NameMgr.h"
#include "PrimitiveHandle.h"
#include "UISettingMgr.h"

namespace host_test {

struct Host : ZYNS::CPrimitiveHandle {
  HWND hwnd = nullptr;
  HWND GetWnd() override { return hwnd; }

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Host*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self) {
      LRESULT r = 0;
      if (!self->HandMouseMessage(m, w, l, &r) && self->HandOtherMessage(m, w, l, &r)) return r;
      if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        {
          ZYNS::CPrimitiveDC mdc(h);
          self->DrawView(mdc.GetDcPtr());
          mdc.BitBlt(dc, h);
        }
        EndPaint(h, &ps);
        return 0;
      }
    }
    return DefWindowProcA(h, m, w, l);
  }
  explicit Host(int x = 100, int y = 100, int w = 300, int h = 200) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "host_test_window";
      RegisterClassA(&wc);
      registered = true;
    }
    hwnd = CreateWindowExA(0, "host_test_window", "host", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr,
                           nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    SetOwnerWnd(hwnd);
  }
  ~Host() override {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
};

// gdi_mgr over the program folder's copy of the shipped settings, once per process.
inline void LoadShippedTheme() {
  static bool loaded = false;
  if (loaded) return;
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  ASSERT_EQ(ZYNS::name_mgr.Init(), 1);  // the theme folders are named there
  ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1) << "error " << ZYNS::gdi_mgr.GetLastError()->type;
  loaded = true;
}

// Handles messages until the condition holds (bounded).
inline bool PumpUntil(const std::function<bool()>& cond, int seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::headless::pump();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);  // until a message arrives
  }
  return true;
}

// Captures the window to build/tests/shots/<name>.png for people to look at.
inline bool Shot(HWND hwnd, const std::string& name) {
  std::string dir = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(dir.c_str(), 0755);
  return plat::headless::capture_window(hwnd, dir + "/" + name + ".png");
}

// Steps run from a UI-thread timer, which the modal loops dispatch: each step runs once its
// condition holds, then the next one waits.
struct Script {
  struct Step {
    std::function<bool()> when;
    std::function<void()> act;
  };
  static Script*& Current() {
    static Script* s = nullptr;
    return s;
  }
  std::vector<Step> steps;
  size_t next = 0;
  UINT_PTR id = 0;
  explicit Script(std::vector<Step> s) : steps(std::move(s)) {
    Current() = this;
    id = SetTimer(nullptr, 0, 20, &Tick);
  }
  ~Script() {
    KillTimer(nullptr, id);
    Current() = nullptr;
  }
  bool Done() const { return next >= steps.size(); }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Script* s = Current();
    if (s && !s->Done() && s->steps[s->next].when()) s->steps[s->next++].act();
  }
};

}  // namespace host_test
