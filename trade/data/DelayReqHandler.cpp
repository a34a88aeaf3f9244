/*
 * Turns account refresh requests into queued actions and runs the matching server queries on a
 * worker thread. A request method only sets flags named after queries and passes the action to
 * AddAction, so its caller does not wait for an answer. ReqOrderAfterData goes through gWorkCache
 * instead. Once the delay has passed, DoAction receives the whole batch and translates the flags
 * back into queries.
 */
#include "DelayReqHandler.h"

#include "AccountTrans.h"
#include "CacheReq.h"
#include "OrderHandler.h"
#include "OrderQuery.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"


namespace {
const int kMinDelay = 700;

bool Flag(const ActionPara& a, const char* key) { return a.GetValue(key) == "1"; }
}  // namespace

bool CDelayReqHandler::Start(int delayMs) {
  if (delayMs < 0) return false;
  // Requests arriving during the delay share one batch, so even a delay of 0 becomes 700 ms.
  SetDelay(delayMs < kMinDelay ? kMinDelay : delayMs);
  CThreadInferface::Start();
  return true;
}

void CDelayReqHandler::Queue(int kind, std::initializer_list<const char*> flags) {
  ActionPara a;
  a.nKind = kind;
  for (const char* f : flags) a.SetValue(f, "1");
  AddAction(a);
}

void CDelayReqHandler::ReqInitial() {
  ActionPara a;
  a.nKind = KIND_ACCOUNT;
  for (const char* f : {"qry_fund", "qry_surplus", "qry_defer", "qry_forward", "qry_storage", "qry_cust_info"})
    a.SetValue(f, "1");
  // Risk is left out for an IsSpdCust customer, the same rule ReqRisk keeps.
  if (!gTradeContext.IsSpdCust()) a.SetValue("qry_risk", "1");
  AddAction(a);
}

void CDelayReqHandler::AfterTradeFlags(ActionPara& a, const TradeType& type) {
  a.nKind = KIND_ACCOUNT;
  // Kind 0 leaves the action without flags, which ReqAfterMatch takes as nothing to queue.
  if (type.nKind == 0) return;
  a.SetValue("qry_fund", "1");
  switch (type.GetMarketType()) {
    case 0: a.SetValue("qry_storage", "1"); break;
    case 2: a.SetValue("qry_forward", "1"); break;
    default:
      a.SetValue("qry_defer", "1");
      // Kinds 8 and 9 can touch storage as well as the deferred position, so both are read again.
      if (type.nKind == 8 || type.nKind == 9) a.SetValue("qry_storage", "1");
      break;
  }
}

void CDelayReqHandler::ReqAfterOrder(const TradeType& type) {
  ReqAfterMatch(type);
  ReqRisk();
}

void CDelayReqHandler::ReqAfterMatch(const TradeType& type) {
  ActionPara a;
  AfterTradeFlags(a, type);
  if (!a.values.empty()) AddAction(a);
}

void CDelayReqHandler::ReqOrderAfterData(const CancelInfo& cancel) {
  OrderInfo order;
  order.strOrderNo = cancel.strOrderNo;
  if (!gOrderHandler.FindOrderByOrderNo(order)) return;
  gWorkCache.AddWork(CCacheReqOrderAfterData::WORK_ID, new CCacheReqOrderAfterData(order.tradeType),
                     gSettingMgr.GetAfterOrderRefreshInterval());
}

void CDelayReqHandler::ReqFundSurplus() { Queue(KIND_FUND, {"qry_fund", "qry_surplus"}); }
void CDelayReqHandler::ReqStorage() { Queue(KIND_STORAGE, {"qry_storage"}); }
void CDelayReqHandler::ReqDeferForward() { Queue(KIND_DEFER_FORWARD, {"qry_defer", "qry_forward"}); }
void CDelayReqHandler::ReqRisk() {
  if (!gTradeContext.IsSpdCust()) Queue(KIND_RISK, {"qry_risk"});
}
void CDelayReqHandler::ReqOrderFlow() { Queue(KIND_ORDER_FLOW, {"qry_order_flow"}); }
void CDelayReqHandler::ReqMatchFlow() { Queue(KIND_MATCH_FLOW, {"qry_match_flow"}); }

// Returning false tells AddAction that the queued action has absorbed the new one. Account actions
// join their flags: fund and storage queued, then fund and defer added, leaves one action with all
// three. The other kinds are queued with fixed flags, so dropping the repeat loses nothing.
bool CDelayReqHandler::MergeAction(ActionPara& queued, const ActionPara& action) {
  if (action.nKind == KIND_ACCOUNT)
    for (const auto& [key, value] : action.values)
      if (value == "1") queued.SetValue(key, "1");
  return false;
}

void CDelayReqHandler::DoAction(std::deque<ActionPara>& batch) {
  for (const ActionPara& a : batch) {
    if (a.nKind != KIND_ACCOUNT && (a.nKind < KIND_FUND || a.nKind > KIND_MATCH_FLOW)) continue;
    // One fund query serves both flags, just as one position query below serves defer and forward.
    if (Flag(a, "qry_fund") || Flag(a, "qry_surplus")) {
      Req102001 req;
      Rsp102001 rsp;
      gTradeHandler.QueryFund(req, rsp, 3);
    }
    if (Flag(a, "qry_storage")) {
      Req102002 req;
      Rsp102002 rsp;
      gTradeHandler.QueryStorage(req, rsp, 3);
    }
    if (Flag(a, "qry_defer") || Flag(a, "qry_forward")) {
      Req102000 req;
      Rsp102000 rsp;
      gTradeHandler.QueryPosi(req, rsp, 3);
    }
    if (Flag(a, "qry_risk")) {
      Req309901 req;
      Rsp309901 rsp;
      gTradeHandler.QueryRisk(req, rsp, 3);
    }
    if (Flag(a, "qry_order_flow")) gOrderQuery.SendQueryOrder();
    if (Flag(a, "qry_match_flow")) gOrderQuery.QueryMatchFlow();
  }
}
