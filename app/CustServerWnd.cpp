#include "CustServerWnd.h"

#include "AppCfg.h"
#include "GlobalMsg.h"
#include "URLCode.h"
#include "protocol/TradeModule.h"

BEGIN_MESSAGE_MAP(CCustServerWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_REGISTERED_MESSAGE(msgAfterCreated, OnAfterCreated)
END_MESSAGE_MAP()

std::string CCustServerWnd::MakeUrl() {
  char login[60] = {};
  if (!::GetLoginId(login)) login[0] = 0;
  login[sizeof login - 1] = 0;
  COtherCfg* item = app_cfg_mgr ? app_cfg_mgr->GetOtherCfg(1) : nullptr;
  std::string url = item ? item->GetAttrib("url", "") : std::string();
  if (url.empty()) url = kBuiltInUrl;
  if (url.empty() || !login[0]) return url;  // no address: the browser's own page says so
  std::string id((size_t)get_url_encode_length(login) + 1, '\0');
  if (url_encode(login, id.data(), (unsigned)id.size()) != 0) return url;
  id.pop_back();  // the terminating zero
  return url + "?m=" + id;
}

int CCustServerWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  m_web.SetDefUrl(MakeUrl().c_str());
  m_web.Init();
  m_web.Attach(m_hWnd);
  CenterWindow();
  return 0;
}

void CCustServerWnd::ResizeWeb() {
  if (!m_web.GetWebHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_web.SetSize(client);
}

LRESULT CCustServerWnd::OnAfterCreated(WPARAM, LPARAM) {
  ResizeWeb();
  return 0;
}

void CCustServerWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  ResizeWeb();
}

void CCustServerWnd::OnClose() {
  CClientWnd::OnClose();
  ::PostMessage(GetMainWindow(), WM_USER + 2, m_nPane, 0);
}

void CCustServerWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  m_web.Detach();
}
