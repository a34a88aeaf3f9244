// The customer-service window: a separate window with the embedded browser on the address of
// Other.xml item 1 ("url"), with "?m=" and the login id when there is one. UI thread only.
#pragma once
#include <string>

#include "ClientWnd.h"
#include "WebClient.h"

class CCustServerWnd : public CClientWnd {
 public:
  // Used when Other.xml has no "url": empty, so the browser shows its own page saying that no
  // address is configured.
  static constexpr const char* kBuiltInUrl = "";

  CCustServerWnd() = default;

  // The address the window opens: the configured or built-in one, the login id appended.
  static std::string MakeUrl();
  CWebClient& GetWebClient() { return m_web; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg LRESULT OnAfterCreated(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ResizeWeb();

  CWebClient m_web;
};
