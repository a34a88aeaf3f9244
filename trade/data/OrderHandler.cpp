/*
 * Keeps orders and matches in memory and remembers which fills were already announced. Records
 * come in through AddOrder, CancelOrder and AddMatch, are merged or deduplicated under the mutex
 * of their list and then broadcast; the query methods copy results out. Matches are held once in a
 * vector, and the key set and per-order index beside it must change together with it. The
 * announced fills form a separate set with its own mutex, written to the user configuration at
 * each new fill and read back by LoadFromUserCfg.
 */
#include "OrderHandler.h"

#include <windows.h>

#include "DataLocks.h"
#include "GlobalMsg.h"
#include "OrderText.h"
#include "ResultTable.h"
#include "SettingMgr.h"
#include "StopPLMgr.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "scribex.h"


std::string ReadUserCfgText(const char* section, const char* key) {
  // The 1 MB buffer bounds the result: the API cuts a longer value to fit. The pre-order store
  // reads its saved records through this function too, so a smaller buffer could lose records.
  std::vector<char> buf(1 << 20);
  GetPrivateProfileStringA(section, key, "", buf.data(), static_cast<DWORD>(buf.size()),
                           gSettingMgr.GetUserCfgFile().c_str());
  return buf.data();
}

void WriteUserCfgText(const char* section, const char* key, const std::string& value) {
  WritePrivateProfileStringA(section, key, value.c_str(), gSettingMgr.GetUserCfgFile().c_str());
}

namespace {
using Guard = CRecursiveGuard;

void Send(UINT msg, const void* record) {
  ZYNS::clibc_mgr.Broadcast(msg, reinterpret_cast<WPARAM>(record), 0, false);
}
}  // namespace

COrderHandler::COrderHandler() {
  InitRecursiveMutex(m_orderMutex);
  InitRecursiveMutex(m_matchMutex);
}

COrderHandler::~COrderHandler() {
  pthread_mutex_destroy(&m_orderMutex);
  pthread_mutex_destroy(&m_matchMutex);
}

void COrderHandler::AddOrder(const OrderInfo& order) {
  {
    Guard g(m_orderMutex);
    OrderInfo* stored = nullptr;
    for (OrderInfo& o : m_orders)
      if (o.strLocalOrderNo == order.strLocalOrderNo) {
        stored = &o;
        break;
      }
    if (!stored) {
      m_orders.push_back(order);
    } else {
      // The status is taken from every report, so a caller that wants to keep a final status has
      // to ask NeedUpdateOrder first.
      stored->strStatus = order.strStatus;
      if (!order.strOrderNo.empty()) stored->strOrderNo = order.strOrderNo;
      // The remaining amount may only fall, so a late report cannot raise it: with 5 stored, an
      // incoming 8 leaves amount and time alone, while 3 replaces both.
      if (stored->nRemainAmount >= order.nRemainAmount) {
        stored->nRemainAmount = order.nRemainAmount;
        stored->strApplyTime = order.strApplyTime;
      }
      // A message of three bytes or fewer leaves the stored one in place.
      if (order.strMsg.size() > 3) stored->strMsg = order.strMsg;
    }
  }
  Send(global_msg::rec_entry_flow, &order);
}

void COrderHandler::CancelOrder(const CancelInfo& cancel) {
  bool found = false;
  {
    Guard g(m_orderMutex);
    for (OrderInfo& o : m_orders)
      if (o.strLocalOrderNo == cancel.strLocalOrderNo) {
        o.strStatus.assign(1, 'd');  // cancelled
        o.strMsg = cancel.strMsg;
        found = true;
        break;
      }
  }
  if (found) Send(global_msg::rec_order_cancel, &cancel);
}

void COrderHandler::AddMatch(const MatchInfo& match) {
  bool added = false;
  {
    Guard g(m_matchMutex);
    if (m_matchKeys.insert(match.strMatchKey).second) {
      // The size before push_back is the index the match is about to get: with two matches stored,
      // the third is filed under 2. Swapping these two lines would make every index one too high.
      m_matchesByOrder[match.strOrderNo].push_back(m_matches.size());
      m_matches.push_back(match);
      added = true;
    }
  }
  if (added) Send(global_msg::rec_match_flow, &match);
}

void COrderHandler::Clear() {
  {
    // The two mutexes are taken one after the other, never nested, so a reader in between can find
    // the orders gone and the matches still there.
    Guard g(m_orderMutex);
    m_orders.clear();
  }
  Guard g(m_matchMutex);
  m_matches.clear();
  m_matchKeys.clear();
  m_matchesByOrder.clear();
}

void COrderHandler::ClearIfFlag(int flag) {
  if (flag == 1) Clear();
}

std::string COrderHandler::StoredLocalNo(const std::string& localNo, const std::string& orderNo) const {
  Guard g(m_orderMutex);
  const OrderInfo* byNo = nullptr;
  for (const OrderInfo& o : m_orders) {
    if (o.strLocalOrderNo == localNo) return localNo;
    // A hit by order number is only remembered, because a later order may still carry the local
    // number itself, and that one wins.
    if (!byNo && !orderNo.empty() && o.strOrderNo == orderNo) byNo = &o;
  }
  return byNo ? byNo->strLocalOrderNo : localNo;
}

// The argument is both key and result: its local number is searched for, and it is overwritten
// with the stored order only on a hit.
bool COrderHandler::FindOrderByLocalNo(OrderInfo& order) const {
  Guard g(m_orderMutex);
  for (const OrderInfo& o : m_orders)
    if (o.strLocalOrderNo == order.strLocalOrderNo) {
      order = o;
      return true;
    }
  return false;
}

bool COrderHandler::FindOrderByOrderNo(OrderInfo& order) const {
  Guard g(m_orderMutex);
  for (const OrderInfo& o : m_orders)
    if (o.strOrderNo == order.strOrderNo) {
      order = o;
      return true;
    }
  return false;
}

bool COrderHandler::IsOrderExist(const std::string& localNo) const {
  Guard g(m_orderMutex);
  for (const OrderInfo& o : m_orders)
    if (o.strLocalOrderNo == localNo) return true;
  return false;
}

bool COrderHandler::HasOpenOrderForStopPL() const {
  Guard g(m_orderMutex);
  for (const OrderInfo& o : m_orders) {
    if (o.tradeType.nKind != 3 || o.strStatus == "c" || o.strStatus == "d") continue;
    StopPLInstSetting s;
    // The lookup runs with m_orderMutex held, so it must not wait for a thread that needs this
    // mutex.
    if (gStopPLMgr.FindInstSetting(o.insInfo, s)) return true;
  }
  return false;
}

// Keeps late reports from setting an order back. Stored "c", "2", "d" and "s" are final; "p" and
// "o" refuse "1" and "o"; "1" refuses only itself. So a stored "o" accepts "c" but not a delayed
// "1". An order that is not stored accepts everything.
bool COrderHandler::NeedUpdateOrder(const std::string& localNo, const std::string& status) const {
  Guard g(m_orderMutex);
  for (const OrderInfo& o : m_orders) {
    if (o.strLocalOrderNo != localNo) continue;
    const std::string& s = o.strStatus;
    if (s == "c" || s == "2" || s == "d" || s == "s") return false;
    if (s == "p" || s == "o") return !(status == "1" || status == "o");
    if (s == "1") return status != "1";
    return true;
  }
  return true;
}

bool COrderHandler::IsMatchExist(const std::string& matchNo, const std::string& orderNo) const {
  // The parts must be joined just as MatchInfo::MakeKey joins them, or no key is found.
  return m_matchKeys.count(matchNo + orderNo) > 0;
}

void COrderHandler::GetOrderList(std::vector<OrderInfo>& out, int filter) const {
  Guard g(m_orderMutex);
  // Results are appended to what the caller passes in, unlike GetMatchList, which replaces it.
  out.reserve(out.size() + m_orders.size());
  for (const OrderInfo& o : m_orders)
    if (global_func::IsOrderStatusInFilter(o.strStatus, filter)) out.push_back(o);
}

void COrderHandler::GetMatchList(std::vector<MatchInfo>& out) const {
  Guard g(m_matchMutex);
  out = m_matches;
}

void COrderHandler::GetMatchesOfOrder(std::vector<MatchInfo>& out, const std::string& orderNo) const {
  Guard g(m_matchMutex);
  auto it = m_matchesByOrder.find(orderNo);
  if (it == m_matchesByOrder.end()) return;
  for (size_t i : it->second) out.push_back(m_matches[i]);
}

size_t COrderHandler::GetMatchCount() const {
  Guard g(m_matchMutex);
  return m_matches.size();
}

void COrderHandler::GetMatchesOfOrder(std::vector<MatchInfo>& out, const std::string& orderNo, size_t count) const {
  Guard g(m_matchMutex);
  auto it = m_matchesByOrder.find(orderNo);
  if (it == m_matchesByOrder.end()) return;
  for (size_t i : it->second)
    if (i < count) out.push_back(m_matches[i]);
}

void CAllMarketOrderHander::Clear() {
  gOrderHandler.Clear();
  SXL_LOG("sys", 4, "清理完毕,line:%d,func:%s", __LINE__, "CAllMarketOrderHander::Clear");
}

namespace {
const char kHisSection[] = "LocalMatchHis";
const char kHisKey[] = "MatchNo";
}  // namespace

CHisMatchNo& CHisMatchNo::GetInstance() {
  static CHisMatchNo instance;
  return instance;
}

// Test and insert happen under one lock, so two threads reporting the same fill cannot both get
// false. With the switch off every fill counts as new.
bool CHisMatchNo::IsHisMatchFlow(const MatchInfo& match) {
  if (!gSettingMgr.IsLocalMatchHis()) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_keys.count(match.strMatchKey)) {
    SXL_LOG("user", 3, "成交单[%s,%s]当天已经通知，不再重复提醒", match.strMatchNo.c_str(), match.strOrderNo.c_str());
    return true;
  }
  m_keys[match.strMatchKey] = 0;
  // Saved at once, so that a restart on the same exchange date does not announce the fill again.
  Save();
  return false;
}

void CHisMatchNo::Save() {
  // For date D and keys A and B the text is "D｜∧A｜B｜∧". LoadFromUserCfg depends on this layout:
  // first child the date, second child the keys.
  std::string text = gTradeContext.GetExchDate() + "｜∧";
  for (const auto& kv : m_keys) text += kv.first + "｜";
  text += "∧";
  WriteUserCfgText(kHisSection, kHisKey, text);
}

void CHisMatchNo::ClearHistory() {
  if (!gSettingMgr.IsLocalMatchHis()) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_keys.clear();
  WriteUserCfgText(kHisSection, kHisKey, "");
}

void CHisMatchNo::LoadFromUserCfg() {
  if (!gSettingMgr.IsLocalMatchHis()) return;
  {
    // The lock is released before the date check because ClearHistory takes the same non-recursive
    // mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keys.clear();
  }
  const std::string text = ReadUserCfgText(kHisSection, kHisKey);
  if (text.empty()) return;
  CResultNode node(text, 0);
  if (node.GetChildCount() < 2) return;
  if (node.GetChild(0).GetCell(0) != gTradeContext.GetExchDate()) {
    ClearHistory();
    return;
  }
  const CResultNode keys = node.GetChild(1);
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int i = 0; i < keys.GetItemCount(); ++i)
    if (!keys.GetCell(i).empty()) m_keys[keys.GetCell(i)] = 0;
}

size_t CHisMatchNo::GetCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_keys.size();
}
