// The push tests' session: a test window standing in for the trade main window (as the login
// window: main_thread_msg texts go to the dispatcher, then both are freed), a window subscribed
// to the push messages that keeps what it got in arrival order, and a message pump that waits
// on a condition.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "BroadcastComm.h"
#include "BroadcastHandler.h"
#include "CacheReq.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "GlobalMsg.h"
#include "OrderHandler.h"
#include "QuotationMgr.h"
#include "TipsHandler.h"
#include "handler_fixture.h"

namespace zytrade {

// Dispatches the calling thread's messages until done() holds or ms passed; done() at the end.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 60000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// What a push window saw: the message, its wParam and a text read from the record.
struct Seen {
  UINT msg;
  WPARAM wp;
  std::string key;
};

// The stand-in trade main window: registered as the login window, it dispatches every
// main_thread_msg of type 0 and frees it; it also keeps the push messages of the windows.
class PushMainWnd {
 public:
  PushMainWnd()
      : m_main((Register(), std::initializer_list<const UINT*>{&global_msg::main_thread_msg}), &PushMainWnd::OnMain),
        m_watch({&global_msg::rec_entry_flow, &global_msg::rec_match_flow, &global_msg::rec_order_cancel,
                 &global_msg::rev_quotation, &global_msg::inst_state_change, &global_msg::sys_stat_change,
                 &global_msg::sys_init, &global_msg::risk_degree_change, &global_msg::risk_notify,
                 &global_msg::force_logout, &global_msg::update_tips},
                &PushMainWnd::OnWatch) {
    Got().clear();
    hLoginWnd = m_main.hwnd;
  }
  ~PushMainWnd() { hLoginWnd = nullptr; }
  static std::vector<Seen>& Got() {
    static std::vector<Seen> g;
    return g;
  }
  // The seen messages of one id, in arrival order.
  static std::vector<Seen> Of(UINT msg) {
    std::vector<Seen> out;
    for (const Seen& s : Got())
      if (s.msg == msg) out.push_back(s);
    return out;
  }
  static size_t Count(UINT msg) { return Of(msg).size(); }
  // The wParams of sys_stat_change in order.
  static std::vector<WPARAM> States() {
    std::vector<WPARAM> out;
    for (const Seen& s : Of(global_msg::sys_stat_change)) out.push_back(s.wp);
    return out;
  }
  HWND hwnd() const { return m_main.hwnd; }

 private:
  // The library's messages (sys_stat_change) are read when the windows subscribe.
  static void Register() { ZYNS::RegisterGlobalMessages(); }
  static void OnMain(UINT, WPARAM wp, LPARAM) {
    auto* rec = reinterpret_cast<MainThreadMsg*>(wp);
    if (!rec) return;
    if (rec->nType == 0) {
      auto* text = static_cast<std::string*>(rec->pData);
      gBroadcastHandler.OnRevPacket(*text);
      delete text;
    }
    delete rec;
  }
  static void OnWatch(UINT m, WPARAM wp, LPARAM) {
    std::string key;
    if (!wp || m == global_msg::sys_stat_change || m == global_msg::sys_init || m == global_msg::update_tips) {
      Got().push_back({m, wp, key});  // posts of the account cache carry no record
      return;
    }
    if (m == global_msg::rec_entry_flow) key = reinterpret_cast<const OrderInfo*>(wp)->strLocalOrderNo;
    if (m == global_msg::rec_order_cancel) key = reinterpret_cast<const CancelInfo*>(wp)->strLocalOrderNo;
    if (m == global_msg::rec_match_flow) key = reinterpret_cast<const MatchInfo*>(wp)->strMatchKey;
    if (m == global_msg::rev_quotation) key = reinterpret_cast<const QtCommon*>(wp)->insInfo.strCode;
    if (m == global_msg::inst_state_change) {
      auto* s = reinterpret_cast<const InstStateInfo*>(wp);
      key = s->instID + ":" + s->tradeState;
    }
    if (m == global_msg::risk_degree_change) {
      auto* r = reinterpret_cast<const RiskInfo*>(wp);
      key = r->AcctNos + ":" + r->risk_grade;
    }
    if (m == global_msg::risk_notify) {
      auto* r = reinterpret_cast<const RiskNotice*>(wp);
      key = r->acct_no + ":" + r->notify_title;
    }
    Got().push_back({m, wp, key});
  }
  SubscribedWnd m_main;
  SubscribedWnd m_watch;
};

const char kUser[] = "0100000001";

// A push body for the session's account.
inline std::string Body(std::vector<std::pair<std::string, std::string>> pairs) {
  std::string b = "#";
  for (auto& [k, v] : pairs) b += k + "=" + v + "#";
  return b;
}
// The whole packet text (head recomputed).
inline std::string Packet(const std::string& body) {
  char head[16];
  snprintf(head, sizeof head, "%08zu", body.size());
  return head + body;
}

class PushFolder : public HandlerFolder {
 protected:
  void SetUp() override {
    HandlerFolder::SetUp();
    gOrderHandler.Clear();
    gQuotationMgr.Clear();
    gBroadcastHandler.ClearPendingOrders();
  }
  void TearDown() override {
    gBroadcastHandler.ClearPendingOrders();
    gOrderHandler.Clear();
    gQuotationMgr.Clear();
    HandlerFolder::TearDown();
  }
  // config.ini with the servers, then a session of the demo user.
  void Session(const std::string& servers, const std::string& info = "") {
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=" + servers + "\r\ncheck_key=" + std::string(kDemoKey) +
                                        "\r\n" + info);
    ASSERT_TRUE(gSettingMgr.Init());
    gSettingMgr.SelRandomSvr();
    gTradeContext.Reset();
    gTradeRouteMap.Load();
    gHttpComm.Init(nullptr);
    SetArea("");
  }
};

}  // namespace zytrade
