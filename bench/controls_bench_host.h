// An element host window for the control-library benchmarks: it paints its tree through a
// CPrimitiveDC as a real host does, over the shipped theme of the program folder.
#pragma once
#include <plat/paths.h>

#include <string>

#include "GDIMgr.h"
#include "NameMgr.h"
#include "PrimitiveHandle.h"
#include "UISettingMgr.h"

namespace zybench {

struct ElementHost : ZYNS::CPrimitiveHandle {
  HWND hwnd = nullptr;
  HWND GetWnd() override { return hwnd; }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (ElementHost*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self && m == WM_PAINT) {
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
    return DefWindowProcA(h, m, w, l);
  }
  // A visible popup at (0, 0); hwnd stays null when the class cannot be made.
  ElementHost(const char* cls, int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    SetOwnerWnd(hwnd);
  }
  ~ElementHost() override {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
};

// The shipped theme of the program folder in gdi_mgr; false when it cannot be loaded.
inline bool LoadShippedTheme() {
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  return ZYNS::name_mgr.Init() && ZYNS::gdi_mgr.Init();
}

}  // namespace zybench
