#include "BroadcastHandler.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "BroadcastComm.h"
#include "CacheReq.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "OrderText.h"
#include "PreOrderMgr.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "StopPLMgr.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "scribex.h"


namespace {

std::string Text(const CBroadcastPacket& p, const char* key) {
  std::string v;
  p.GetValue(key, v);
  return v;
}

int Int(const CBroadcastPacket& p, const char* key) {
  int v = 0;
  p.GetValue(key, v);
  return v;
}

double Num(const CBroadcastPacket& p, const char* key) {
  double v = 0;
  p.GetValue(key, v);
  return v;
}

void Send(UINT msg, const void* record) {
  ZYNS::clibc_mgr.Broadcast(msg, reinterpret_cast<WPARAM>(record), 0, false);
}

bool IsMaskSelected(int category) {
  switch (category) {
    case 0: return gSettingMgr.IsPrint(4);
    case 3:
    case 4:
    case 5: return gSettingMgr.IsPrint(2);
    case 1:
    case 7: return gSettingMgr.IsPrint(8);
    case CBroadcastHandler::CATEGORY_UNKNOWN: return gSettingMgr.IsPrint(32);
    default: return false;
  }
}

void LogPacket(int category, const std::string& text) {
  if (IsMaskSelected(category))
    SXL_LOG("user", 3, "广播[%d]%s", category, CBroadcastHandler::MaskSessionId(text).c_str());
}

// The alphanumeric runs of a text.
bool HoldsToken(const std::string& list, const std::string& token) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && !isalnum(static_cast<unsigned char>(list[i]))) ++i;
    size_t j = i;
    while (j < list.size() && isalnum(static_cast<unsigned char>(list[j]))) ++j;
    if (j > i && list.compare(i, j - i, token) == 0 && j - i == token.size()) return true;
    i = j;
  }
  return false;
}

}  // namespace

const std::vector<CBroadcastHandler::ApiNameEntry>& CBroadcastHandler::GetTable() {
  typedef CBroadcastHandler H;
  static const std::vector<ApiNameEntry> table = {
      {"onRecvSpotQuotation", &H::onRecvSpotQuotation, 0},
      {"onRecvForwardQuotation", &H::onRecvForwardQuotation, 0},
      {"onRecvDeferQuotation", &H::onRecvDeferQuotation, 0},
      {"onRecvDeferDeliveryQuotation", &H::onRecvDeferDeliveryQuotation, 0},
      {"ReqSpotOrder", &H::onRecvSpotOrder, 3},
      {"onRecvRtnSpotOrder", &H::onRecvSpotOrder, 3},
      {"onRecvRspSpotOrder", &H::onRecvSpotOrder, 3},
      {"ReqDeferOrder", &H::onRecvDeferOrder, 3},
      {"onRecvRtnDeferOrder", &H::onRecvDeferOrder, 3},
      {"onRecvRspDeferOrder", &H::onRecvDeferOrder, 3},
      {"ReqDeferDeliveryAppOrder", &H::onRecvDeferDeliveryAppOrder, 3},
      {"onRecvRtnDeferDeliveryAppOrder", &H::onRecvDeferDeliveryAppOrder, 3},
      {"onRecvRspDeferDeliveryAppOrder", &H::onRecvDeferDeliveryAppOrder, 3},
      {"ReqMiddleAppOrder", &H::onRecvMiddleAppOrder, 3},
      {"onRecvRtnMiddleAppOrder", &H::onRecvMiddleAppOrder, 3},
      {"onRecvRspMiddleAppOrder", &H::onRecvMiddleAppOrder, 3},
      {"ReqForwardOrder", &H::onRecvForwardOrder, 3},
      {"onRecvRspForwardOrder", &H::onRecvForwardOrder, 3},
      {"onRecvRtnForwardOrder", &H::onRecvForwardOrder, 3},
      {"onRecvRtnSpotOrderCancel", &H::onRecvRtnSpotOrderCancel, 5},
      {"onRecvRtnDeferOrderCancel", &H::onRecvRtnDeferOrderCancel, 5},
      {"onRecvRtnForwardOrderCancel", &H::onRecvRtnForwardOrderCancel, 5},
      {"onRecvRtnDeferDeliveryAppOrderCancel", &H::onRecvRtnDeferDeliveryAppOrderCancel, 5},
      {"onRecvRtnMiddleAppOrderCancel", &H::onRecvRtnMiddleAppOrderCancel, 5},
      {"onRecvRtnSpotMatch", &H::onRecvRtnSpotMatch, 4},
      {"onRecvRtnForwardMatch", &H::onRecvRtnForwardMatch, 4},
      {"onRecvRtnDeferMatch", &H::onRecvRtnDeferMatch, 4},
      {"onRecvRtnDeferDeliveryAppMatch", &H::onRecvRtnDeferDeliveryAppMatch, 4},
      {"onRecvRtnSpotInstStateUpdate", &H::onRecvRtnSpotInstStateUpdate, 1},
      {"onRecvRtnForwardInstStateUpdate", &H::onRecvRtnForwardInstStateUpdate, 1},
      {"onRecvRtnDeferInstStateUpdate", &H::onRecvRtnDeferInstStateUpdate, 1},
      {"onSysInit", &H::onSysInit, 7},
      {"onForceLogout", &H::onForceLogout, 7},
      {"onRiskNotify", &H::onRiskNotify, 7},
      {"onSysStatChange", &H::onSysStatChange, 7},
      {"onCustRiskDegreeChange", &H::onCustRiskDegreeChange, 7},
      {"ConState", &H::onConState, 7},
  };
  return table;
}

std::string CBroadcastHandler::MaskSessionId(const std::string& text) {
  static const std::string key = "session_id=";
  std::string out = text;
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at)) {
    if (at > 0 && out[at - 1] != '#') {
      at += key.size();
      continue;
    }
    size_t v = at + key.size(), end = out.find('#', v);
    if (end == std::string::npos) end = out.size();
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(v), out.begin() + static_cast<std::ptrdiff_t>(end), '*');
    at = end;
  }
  return out;
}

bool CBroadcastHandler::IsForeignAccount(const CBroadcastPacket& p) {
  const std::string user = gTradeContext.GetUserId();
  std::string acct;
  if (p.GetValue("acct_no", acct) == 0 && acct != user) return true;
  if (p.GetValue("AcctNos", acct) == 0 && (user.empty() || !HoldsToken(acct, user))) return true;
  return false;
}

void CBroadcastHandler::OnRevPacket(const std::string& text) {
  if (text.empty()) return;
  CBroadcastPacket packet;
  packet.Decode(text.c_str(), static_cast<int>(text.size()));
  const std::string name = packet.GetName();
  for (const ApiNameEntry& e : GetTable()) {
    if (e.name != name) continue;
    if (IsForeignAccount(packet)) {
      SXL_LOG("user", 2, "广播账户不符,丢弃[%d]%s", e.category, name.c_str());
      return;
    }
    LogPacket(e.category, text);
    (this->*e.handler)(packet);
    return;
  }
  LogPacket(CATEGORY_UNKNOWN, text);
}

// ---- records ----

void CBroadcastHandler::ReadOrderFields(const CBroadcastPacket& p, OrderInfo& order) {
  order.insInfo.strCode = Text(p, "instID");
  order.dPrice = Num(p, "price");
  order.nAmount = Int(p, "amount");
  order.strOrderType = Text(p, "order_type");
  order.strOrderNo = Text(p, "orderNo");
  if (p.GetValue("localOrderNo", order.strLocalOrderNo) != 0) order.strLocalOrderNo = Text(p, "localOrderID");
  order.strLocalOrderNo = gOrderHandler.StoredLocalNo(order.strLocalOrderNo, order.strOrderNo);
  order.strApplyTime = Text(p, "applyTime");
  order.nRemainAmount = Int(p, "remainAmount");
  order.strStatus = Text(p, "status");
  order.strMsg = Text(p, "RspMsg");
  std::string code = Text(p, "RspCode");
  if (code.empty()) code = "RSP000000";
  if (code != "RSP000000") order.strStatus = "2";
}

void CBroadcastHandler::ReadCancelFields(const CBroadcastPacket& p, CancelInfo& cancel) {
  cancel.strInstId = Text(p, "instID");
  cancel.strOrderNo = Text(p, "orderNo");
  cancel.strLocalOrderNo = Text(p, "localOrderNo");
  if (cancel.strLocalOrderNo.empty()) cancel.strLocalOrderNo = Text(p, "localOrderID");
  cancel.strLocalOrderNo = gOrderHandler.StoredLocalNo(cancel.strLocalOrderNo, cancel.strOrderNo);
  cancel.strMsg = Text(p, "RspMsg");
  cancel.strStatus = Text(p, "status");
}

void CBroadcastHandler::ReadMatchFields(const CBroadcastPacket& p, MatchInfo& match) {
  match.insInfo.strCode = Text(p, "instID");
  match.dPrice = Num(p, "price");
  match.nAmount = Int(p, "amount");
  if (match.nAmount == 0) match.nAmount = Int(p, "volume");
  match.strMatchTime = Text(p, "matchTime");
  match.strMatchNo = Text(p, "matchNo");
  match.strOrderNo = Text(p, "orderNo");
  match.strLocalOrderNo = gOrderHandler.StoredLocalNo(Text(p, "localOrderNo"), match.strOrderNo);
  match.MakeKey();
}

// ---- quotations and states ----

void CBroadcastHandler::onRecvSpotQuotation(CBroadcastPacket& p) { gQuotationMgr.UpdateQuotation(p); }
void CBroadcastHandler::onRecvForwardQuotation(CBroadcastPacket& p) { gQuotationMgr.UpdateQuotation(p); }
void CBroadcastHandler::onRecvDeferQuotation(CBroadcastPacket& p) { gQuotationMgr.UpdateQuotation(p); }

void CBroadcastHandler::onRecvDeferDeliveryQuotation(CBroadcastPacket& p) {
  DeferDeliveryQuote q;
  q.instID = Text(p, "instID");
  q.bidLot = Int(p, "bidLot");
  q.askLot = Int(p, "askLot");
  q.midbidLot = Int(p, "midbidLot");
  q.midaskLot = Int(p, "midaskLot");
  gQuotationMgr.UpdateDeferDeliveryQuotation(q);
}

void CBroadcastHandler::HandleInstState(CBroadcastPacket& p) {
  InstStateInfo s;
  s.instID = Text(p, "instID");
  s.tradeState = Text(p, "tradeState");
  s.SequenceNo = Text(p, "SequenceNo");
  gQuotationMgr.UpdateInstState(s);
  gPreOrderMgr.HandleRevInstStateUpdate(s.instID, s.tradeState);
}

void CBroadcastHandler::onRecvRtnSpotInstStateUpdate(CBroadcastPacket& p) { HandleInstState(p); }
void CBroadcastHandler::onRecvRtnForwardInstStateUpdate(CBroadcastPacket& p) { HandleInstState(p); }
void CBroadcastHandler::onRecvRtnDeferInstStateUpdate(CBroadcastPacket& p) { HandleInstState(p); }

// ---- orders ----

void CBroadcastHandler::HandleOrder(CBroadcastPacket& p, const TradeType& type) {
  OrderInfo order;
  order.tradeType = type;
  ReadOrderFields(p, order);
  if (!gOrderHandler.NeedUpdateOrder(order.strLocalOrderNo, order.strStatus)) return;
  gOrderHandler.AddOrder(order);
  gWorkCache.AddWork(CCacheReqOrderAfterData::WORK_ID, new CCacheReqOrderAfterData(order.tradeType),
                     gSettingMgr.GetAfterOrderRefreshInterval());
  if (order.strStatus == "2") ShowOrderErrorTip(order);
}

void CBroadcastHandler::onRecvSpotOrder(CBroadcastPacket& p) {
  HandleOrder(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")), 1));
}
void CBroadcastHandler::onRecvForwardOrder(CBroadcastPacket& p) {
  HandleOrder(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")), 2));
}
void CBroadcastHandler::onRecvDeferOrder(CBroadcastPacket& p) {
  HandleOrder(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")),
                           global_func::ParseDeferKindCode(Text(p, "offSetFlag"))));
}
void CBroadcastHandler::onRecvDeferDeliveryAppOrder(CBroadcastPacket& p) {
  HandleOrder(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")), 8));
}
void CBroadcastHandler::onRecvMiddleAppOrder(CBroadcastPacket& p) {
  HandleOrder(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")), 9));
}

// ---- cancels ----

void CBroadcastHandler::HandleCancel(CBroadcastPacket& p, int kind, bool deferred) {
  CancelInfo cancel;
  ReadCancelFields(p, cancel);
  if (!gOrderHandler.IsOrderExist(cancel.strLocalOrderNo)) {
    OrderInfo order;
    order.tradeType = TradeType(global_func::ParseBS(Text(p, "buyOrSell")),
                                deferred ? global_func::ParseDeferKindCode(Text(p, "offSetFlag")) : kind);
    ReadOrderFields(p, order);
    gOrderHandler.AddOrder(order);
    return;
  }
  if (!gOrderHandler.NeedUpdateOrder(cancel.strLocalOrderNo, cancel.strStatus)) return;
  gDelayReqHandler.ReqOrderAfterData(cancel);
  gOrderHandler.CancelOrder(cancel);
}

void CBroadcastHandler::onRecvRtnSpotOrderCancel(CBroadcastPacket& p) { HandleCancel(p, 1, false); }
void CBroadcastHandler::onRecvRtnForwardOrderCancel(CBroadcastPacket& p) { HandleCancel(p, 2, false); }
void CBroadcastHandler::onRecvRtnDeferOrderCancel(CBroadcastPacket& p) { HandleCancel(p, 0, true); }
void CBroadcastHandler::onRecvRtnDeferDeliveryAppOrderCancel(CBroadcastPacket& p) { HandleCancel(p, 8, false); }
void CBroadcastHandler::onRecvRtnMiddleAppOrderCancel(CBroadcastPacket& p) { HandleCancel(p, 9, false); }

// ---- matches ----

void CBroadcastHandler::HandleMatch(CBroadcastPacket& p, const TradeType& type, bool spot, bool deferred) {
  MatchInfo match;
  match.tradeType = type;
  ReadMatchFields(p, match);
  if (gOrderHandler.IsMatchExist(match.strMatchNo, match.strOrderNo)) return;
  gWorkCache.AddWork(CCacheReqMatchAfterData::WORK_ID, new CCacheReqMatchAfterData(match.tradeType),
                     gSettingMgr.GetAfterOrderRefreshInterval());
  gOrderHandler.AddMatch(match);
  // A deferred opening match of an order this client placed in this run gets its stop orders.
  if (deferred && match.tradeType.nKind == 3 && FindPendingOrder(match.strLocalOrderNo, false))
    gStopPLMgr.HandleOpenPosiMatch(match);
  if (gSettingMgr.IsSystemFlag("TipsAndFeedBackDealSucceed") && FindPendingOrder(match.strLocalOrderNo, false) &&
      (spot || !CHisMatchNo::GetInstance().IsHisMatchFlow(match)))
    ShowPendingMatchTip(match);
  gTradeContext.PlaySound(gSettingMgr.GetSystemText("TipsAndFeedBackDealSucceedSoundFile"));
}

void CBroadcastHandler::onRecvRtnSpotMatch(CBroadcastPacket& p) {
  HandleMatch(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")), 1), true, false);
}
void CBroadcastHandler::onRecvRtnForwardMatch(CBroadcastPacket& p) {
  HandleMatch(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")), 2), false, false);
}
void CBroadcastHandler::onRecvRtnDeferMatch(CBroadcastPacket& p) {
  HandleMatch(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")),
                           global_func::ParseDeferKindCode(Text(p, "offsetFlag"))), false, true);
}
void CBroadcastHandler::onRecvRtnDeferDeliveryAppMatch(CBroadcastPacket& p) {
  HandleMatch(p, TradeType(global_func::ParseBS(Text(p, "buyOrSell")),
                           global_func::ParseDeliKind(Text(p, "middleFlag"))), false, false);
}

// ---- system ----

void CBroadcastHandler::onSysInit(CBroadcastPacket& p) {
  SysInitInfo info;
  info.old_exch_date = Text(p, "old_exch_date");
  info.new_exch_date = Text(p, "new_exch_date");
  gTradeContext.SetExchDate(info.new_exch_date);
  gTradeContext.SetLastExchDate(info.old_exch_date);
  gOrderQuery.Clear();
  CHisMatchNo::GetInstance().ClearHistory();
  ClearPendingOrders();
  gOrderHandler.ClearIfFlag(1);
  gPreOrderMgr.ClearSaved();
  gStopPLMgr.ClearHandled();
  gDelayReqHandler.ReqDeferForward();
  ZYNS::clibc_mgr.Broadcast(global_msg::sys_init, 1, 0, true);
}

void CBroadcastHandler::onForceLogout(CBroadcastPacket& p) {
  ForceLogoutInfo info;
  info.session_id = Text(p, "session_id");
  info.hint_msg = Text(p, "hint_msg");
  SXL_LOG("user", 3, "接收强退广播：%s %s", std::string(info.session_id.size(), '*').c_str(), info.hint_msg.c_str());
  Send(global_msg::force_logout, &info);
}

void CBroadcastHandler::onRiskNotify(CBroadcastPacket& p) {
  RiskNotice n;
  n.acct_no = Text(p, "acct_no");
  n.risk_idx1 = Text(p, "risk_idx1");
  n.risk_idx2 = Text(p, "risk_idx2");
  n.call_margin = Text(p, "call_margin");
  n.exch_date = Text(p, "exch_date");
  n.notify_title = Text(p, "notify_title");
  n.notify_content = Text(p, "notify_content");
  Send(global_msg::risk_notify, &n);
}

void CBroadcastHandler::onSysStatChange(CBroadcastPacket& p) {
  SysStatInfo s;
  s.sys_date = Text(p, "sys_date");
  s.exch_date = Text(p, "exch_date");
  s.m_sys_stat = Text(p, "m_sys_stat");
  s.b_sys_stat = Text(p, "b_sys_stat");
  gTradeContext.SetSysStat(s.m_sys_stat);
  gTradeContext.SetExchDate(s.exch_date);
  if (gTradeContext.IsSpdCust()) gTradeContext.SetLastExchDate(s.sys_date);
  ZYNS::clibc_mgr.Broadcast(global_msg::sys_stat_change, 2, 0, true);
}

void CBroadcastHandler::onCustRiskDegreeChange(CBroadcastPacket& p) {
  RiskInfo r;
  r.AcctNos = Text(p, "AcctNos");
  r.risk_degree = Num(p, "risk_degree");
  r.risk_grade = Text(p, "risk_grade");
  Send(global_msg::risk_degree_change, &r);
}

void CBroadcastHandler::onConState(CBroadcastPacket& p) {
  const std::string state = Text(p, "con_state");
  if (!state.empty()) gConnectStateMgr.HandleConnectStateChange(state);
}

// ---- pending orders and tips ----

void CBroadcastHandler::AddPendingOrder(const std::string& localNo) {
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  m_pendingOrders.insert(localNo);
}

bool CBroadcastHandler::FindPendingOrder(const std::string& localNo, bool remove) {
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  auto it = m_pendingOrders.find(localNo);
  if (it == m_pendingOrders.end()) return false;
  if (remove) m_pendingOrders.erase(it);
  return true;
}

void CBroadcastHandler::ClearPendingOrders() {
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  m_pendingOrders.clear();
}

void CBroadcastHandler::ShowOrderErrorTip(const OrderInfo& order) {
  ResultTip tip;
  tip.strTitle = "报单错误提示！";
  char buf[2048];
  snprintf(buf, sizeof buf, "本地报单号：%s\r\n%s提示信息：%s\r\n", order.strLocalOrderNo.c_str(),
           global_func::FormatOrderDetail(order).c_str(), order.strMsg.c_str());
  tip.strMsg = buf;
  tip.nType = 1;
  tip.nShowMode = 1;
  gTradeContext.ShowTips(tip);
}

void CBroadcastHandler::ShowPendingMatchTip(const MatchInfo& match) {
  const std::string colon = gLanguageMgr.GetColon();
  ResultTip tip;
  tip.strTitle = "挂单成交";
  char buf[2048];
  snprintf(buf, sizeof buf, "%s%s%s\r\n %s%s%s\r\n %s%s%s\r\n%s%s%s\r\n%s%s%d\r\n", gLanguageMgr.OrderNo.c_str(),
           colon.c_str(), match.strOrderNo.c_str(), gLanguageMgr.Inst.c_str(), colon.c_str(),
           match.insInfo.strCode.c_str(), gLanguageMgr.TradeType.c_str(), colon.c_str(),
           global_func::GetTradeTypeText(match.tradeType).c_str(), gLanguageMgr.Price.c_str(), colon.c_str(),
           global_func::FormatPriceByInst(match.dPrice, match.insInfo).c_str(), gLanguageMgr.Hand.c_str(),
           colon.c_str(), match.nAmount);
  tip.strMsg = buf;
  tip.nType = 8;
  tip.nShowMode = 1;
  gTradeContext.ShowTips(tip);
}
