// Webvane: the embedded-browser library. A view window shows one page: a local HTML file (a
// Windows path or a file:// address) or an http/https address. The view draws the text with
// its simple structure, runs no scripts, loads nothing else and follows no link by itself: a
// clicked http/https link goes to the system browser. UI thread only, unless a line says so.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#define WEBVANE_API __attribute__((visibility("default")))

// Registered message "Webvane::msgAfterCreated": sent to the parent window once the view
// window exists (wParam 0, lParam the view window).
extern WEBVANE_API const UINT msgAfterCreated;

class WEBVANE_API CWebClient {
 public:
  CWebClient();
  ~CWebClient();  // detaches
  CWebClient(const CWebClient&) = delete;
  CWebClient& operator=(const CWebClient&) = delete;

  // The address opened when the view is made (GBK). Empty: the view's own page saying that
  // no address is configured. Also before Init.
  void SetDefUrl(const char* url);
  // Prepares the client; TRUE (also when already done).
  BOOL Init();
  // Makes the view window, a child of parent at (0, 0) with no size, opens the default
  // address and sends msgAfterCreated to parent. FALSE before Init, when parent is not a
  // window or when already attached.
  BOOL Attach(HWND parent);
  // Moves the view over rect (the parent's client coordinates). Nothing without a view.
  void SetSize(const RECT& rect);
  // The view window, null before Attach and after Detach.
  HWND GetWebHwnd() const;
  // Destroys the view window. Nothing when not attached.
  void Detach();

 private:
  std::string m_strUrl;
  bool m_bInit = false;
  HWND m_hWeb = nullptr;
};

namespace webvane {
// The http/https addresses the views handed to the system browser, oldest first (any
// thread). Under the headless display they are only recorded here, nothing is started.
WEBVANE_API std::vector<std::string> handed_links();
}  // namespace webvane
