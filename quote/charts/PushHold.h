// What one chart page holds in the 0x0A01 route: the (contract, window) pairs it subscribed,
// one count each, so that releasing them leaves the other pages' counts alone. UI thread.
#pragma once
#include <utility>
#include <vector>

#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "ReqHandleData.h"

class CPushHold {
 public:
  // One more count of the contract for the window; nothing for an empty code.
  void Hold(const st_code_info& code, HWND wnd) {
    if (code.IsEmpty()) return;
    GetPushWndRoute(QT_PUSH)->Subscribe(code, wnd);
    m_held.emplace_back(code, wnd);
  }
  bool IsEmpty() const { return m_held.empty(); }
  // Gives back every count held.
  void Drop() {
    CPushWndRoute* route = GetPushWndRoute(QT_PUSH);
    for (const auto& [code, wnd] : m_held) route->Unsubscribe(code.GetCode(), wnd);
    m_held.clear();
  }
  // The same; when there was one, sends (as sender's) the subscription of what the route
  // still holds, count 0 when nothing.
  void Release(HWND sender) {
    if (m_held.empty()) return;
    Drop();
    CReqHandleData req(sender);
    req.S_0xA01();
    SendQuoteReq(&req, 1, (UINT)-1);
  }

 private:
  std::vector<std::pair<st_code_info, HWND>> m_held;
};
