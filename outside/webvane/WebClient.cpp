// CWebClient: a view window attached to a parent, showing the default address.
#include "WebClient.h"

#include "webvane_impl.h"

const UINT msgAfterCreated = ::RegisterWindowMessageA("Webvane::msgAfterCreated");

CWebClient::CWebClient() = default;
CWebClient::~CWebClient() { Detach(); }

void CWebClient::SetDefUrl(const char* url) { m_strUrl = url ? url : ""; }

BOOL CWebClient::Init() {
  m_bInit = true;
  return TRUE;
}

BOOL CWebClient::Attach(HWND parent) {
  if (!m_bInit || !parent || !::IsWindow(parent)) return FALSE;
  if (m_hWeb && ::IsWindow(m_hWeb)) return FALSE;
  RECT none{0, 0, 0, 0};
  m_hWeb = webvane::create_view(parent, none, 0, WS_CHILD | WS_VISIBLE);
  if (!m_hWeb) return FALSE;
  webvane::navigate(m_hWeb, m_strUrl);
  ::SendMessageA(parent, msgAfterCreated, 0, (LPARAM)m_hWeb);
  return TRUE;
}

void CWebClient::SetSize(const RECT& rect) {
  if (!m_hWeb || !::IsWindow(m_hWeb)) return;
  ::SetWindowPos(m_hWeb, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CWebClient::GetWebHwnd() const { return m_hWeb && ::IsWindow(m_hWeb) ? m_hWeb : nullptr; }

void CWebClient::Detach() {
  if (m_hWeb && ::IsWindow(m_hWeb)) ::DestroyWindow(m_hWeb);
  m_hWeb = nullptr;
}
