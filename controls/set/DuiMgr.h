// The library object that owns the shared tips window, starts GDI+ and registers the
// button-click message.
#pragma once
#include <windows.h>

#include "ZYControlsDef.h"

namespace ZYNS {

class CTipsWndBase;

class ZYCONTROLS_API CDuiMgr {
 public:
  CDuiMgr() = default;
  ~CDuiMgr();

  // Registers `button_click`, starts GDI+ unless started, creates the shared tips
  // window unless it exists. Returns 0.
  int Init();
  // Destroys the shared tips window and shuts a started GDI+ down.
  void Release();
  CTipsWndBase* GetTipsWnd() const { return m_pTipsWnd; }

 private:
  CDuiMgr(const CDuiMgr&) = delete;
  CDuiMgr& operator=(const CDuiMgr&) = delete;

  CTipsWndBase* m_pTipsWnd = nullptr;
  ULONG_PTR m_uGdiplusToken = 0;
};

ZYCONTROLS_API extern CDuiMgr dui_mgr;

}  // namespace ZYNS
