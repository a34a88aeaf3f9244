// The push dispatch: every push packet's text is decoded on the UI thread and handed, by its
// ApiName, to one handler of a fixed table. The handlers feed the order store, the quotation
// cache and the account refresh, update the session, show tips and broadcast to the windows.
#pragma once
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "BroadcastPacket.h"

struct OrderInfo;
struct MatchInfo;
struct CancelInfo;
struct TradeType;

struct RiskNotice {
  std::string acct_no, risk_idx1, risk_idx2, call_margin, exch_date, notify_title, notify_content;
};

struct SysStatInfo {
  std::string sys_date, exch_date, m_sys_stat, b_sys_stat;
};

struct SysInitInfo {
  std::string old_exch_date, new_exch_date;
};

struct ForceLogoutInfo {
  std::string session_id, hint_msg;
};

class CBroadcastHandler {
 public:
  typedef void (CBroadcastHandler::*Handler)(CBroadcastPacket& packet);
  struct ApiNameEntry {
    std::string name;
    Handler handler;
    int category;
  };
  enum { CATEGORY_UNKNOWN = 8 };

  // The only entry for received text (UI thread). Packets for another account are dropped.
  void OnRevPacket(const std::string& text);

  void onRecvSpotQuotation(CBroadcastPacket& p);
  void onRecvForwardQuotation(CBroadcastPacket& p);
  void onRecvDeferQuotation(CBroadcastPacket& p);
  void onRecvDeferDeliveryQuotation(CBroadcastPacket& p);
  void onRecvSpotOrder(CBroadcastPacket& p);
  void onRecvDeferOrder(CBroadcastPacket& p);
  void onRecvDeferDeliveryAppOrder(CBroadcastPacket& p);
  void onRecvMiddleAppOrder(CBroadcastPacket& p);
  void onRecvForwardOrder(CBroadcastPacket& p);
  void onRecvRtnSpotOrderCancel(CBroadcastPacket& p);
  void onRecvRtnDeferOrderCancel(CBroadcastPacket& p);
  void onRecvRtnForwardOrderCancel(CBroadcastPacket& p);
  void onRecvRtnDeferDeliveryAppOrderCancel(CBroadcastPacket& p);
  void onRecvRtnMiddleAppOrderCancel(CBroadcastPacket& p);
  void onRecvRtnSpotMatch(CBroadcastPacket& p);
  void onRecvRtnForwardMatch(CBroadcastPacket& p);
  void onRecvRtnDeferMatch(CBroadcastPacket& p);
  void onRecvRtnDeferDeliveryAppMatch(CBroadcastPacket& p);
  void onRecvRtnSpotInstStateUpdate(CBroadcastPacket& p);
  void onRecvRtnForwardInstStateUpdate(CBroadcastPacket& p);
  void onRecvRtnDeferInstStateUpdate(CBroadcastPacket& p);
  void onSysInit(CBroadcastPacket& p);
  void onForceLogout(CBroadcastPacket& p);
  void onRiskNotify(CBroadcastPacket& p);
  void onSysStatChange(CBroadcastPacket& p);
  void onCustRiskDegreeChange(CBroadcastPacket& p);
  void onConState(CBroadcastPacket& p);

  static void ReadOrderFields(const CBroadcastPacket& p, OrderInfo& order);
  static void ReadCancelFields(const CBroadcastPacket& p, CancelInfo& cancel);
  static void ReadMatchFields(const CBroadcastPacket& p, MatchInfo& match);

  // The local order numbers today's order list has shown, under their own mutex.
  void AddPendingOrder(const std::string& localNo);
  bool FindPendingOrder(const std::string& localNo, bool remove);
  void ClearPendingOrders();

  void ShowOrderErrorTip(const OrderInfo& order);
  void ShowPendingMatchTip(const MatchInfo& match);

  static const std::vector<ApiNameEntry>& GetTable();
  // The packet's text with the value of session_id masked (same length).
  static std::string MaskSessionId(const std::string& text);

 private:
  void HandleOrder(CBroadcastPacket& p, const TradeType& type);
  void HandleCancel(CBroadcastPacket& p, int kind, bool deferred);
  void HandleMatch(CBroadcastPacket& p, const TradeType& type, bool spot, bool deferred);
  void HandleInstState(CBroadcastPacket& p);
  // True when acct_no or AcctNos is present and names another account than the session's.
  static bool IsForeignAccount(const CBroadcastPacket& p);

  std::unordered_set<std::string> m_pendingOrders;
  std::mutex m_pendingMutex;
};

extern CBroadcastHandler gBroadcastHandler;
