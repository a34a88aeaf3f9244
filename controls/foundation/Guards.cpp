/*
 * Pairs each acquiring constructor with a destructor that undoes it, so early returns and
 * exceptions still restore the former state.
 */
#include "Guards.h"

#include <afxwin.h>

namespace ZYNS {

CDcRestores::CDcRestores(HDC hdc) : m_nSaved(hdc ? ::SaveDC(hdc) : 0), m_hDC(hdc) {}

CDcRestores::~CDcRestores() {
  // Restoring by saved level also discards any later SaveDC levels left open.
  if (m_hDC) ::RestoreDC(m_hDC, m_nSaved);
}

CGdiHandle::~CGdiHandle() {
  if (m_hObject) ::DeleteObject(m_hObject);
}

CModuleState::CModuleState(HINSTANCE module) : m_hPrevious(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }

CModuleState::~CModuleState() { AfxSetResourceHandle(m_hPrevious); }

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}

}  // namespace ZYNS
