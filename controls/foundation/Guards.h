// Scoped guards: each restores something when it goes out of scope. Stack objects, never
// copied.
#pragma once
#include <windows.h>

#include "ZYControlsDef.h"

namespace ZYNS {

// Saves the DC's state; restores it on destruction (nothing for a null DC).
class ZYCONTROLS_API CDcRestores {
 public:
  explicit CDcRestores(HDC hdc);
  ~CDcRestores();

 private:
  CDcRestores(const CDcRestores&) = delete;
  CDcRestores& operator=(const CDcRestores&) = delete;

  int m_nSaved;
  HDC m_hDC;
};

// Owns a GDI object; deletes it on destruction.
class ZYCONTROLS_API CGdiHandle {
 public:
  explicit CGdiHandle(HGDIOBJ obj) : m_hObject(obj) {}
  ~CGdiHandle();

  operator HPEN() const { return (HPEN)m_hObject; }
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
  operator HFONT() const { return (HFONT)m_hObject; }

 private:
  CGdiHandle(const CGdiHandle&) = delete;
  CGdiHandle& operator=(const CGdiHandle&) = delete;

  HGDIOBJ m_hObject;
};

// Makes the module the resource handle of the current MFC module state while it lives.
class ZYCONTROLS_API CModuleState {
 public:
  explicit CModuleState(HINSTANCE module);
  ~CModuleState();

 private:
  CModuleState(const CModuleState&) = delete;
  CModuleState& operator=(const CModuleState&) = delete;

  HINSTANCE m_hPrevious;
};

// The application's wait cursor while it lives (nothing without an application object).
class ZYCONTROLS_API CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();

 private:
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace ZYNS
