#include "DuiMgr.h"

#include <gdiplus.h>

#include "GlobalMsg.h"
#include "TipsWnd.h"

namespace ZYNS {

// The window is left to the release: at process exit windows may be gone already.
CDuiMgr::~CDuiMgr() {}

int CDuiMgr::Init() {
  ::button_click = ::RegisterWindowMessageA("global_msg::button_click");
  if (!m_uGdiplusToken) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) m_uGdiplusToken = token;
  }
  if (!m_pTipsWnd) {
    m_pTipsWnd = new CTipsWndBase;
    m_pTipsWnd->Create();
  }
  return 0;
}

void CDuiMgr::Release() {
  if (m_pTipsWnd) {
    m_pTipsWnd->Destroy();
    delete m_pTipsWnd;
    m_pTipsWnd = nullptr;
  }
  if (m_uGdiplusToken) {
    Gdiplus::GdiplusShutdown(m_uGdiplusToken);
    m_uGdiplusToken = 0;
  }
}

}  // namespace ZYNS
