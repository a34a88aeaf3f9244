// Today's orders and matches in arrival order, each list under its own mutex; the additions are
// broadcast (sent) after the mutex is released, with wParam the caller's record.
#pragma once
#include <pthread.h>

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "TradeType.h"

struct OrderInfo : OrderCommon {
  std::string strLocalOrderNo;
  std::string strOrderNo;
  int nRemainAmount = 0;
  std::string strStatus;
  std::string strApplyTime;
  std::string strMsg;
};

struct MatchInfo : OrderCommon {
  std::string strLocalOrderNo;
  std::string strOrderNo;
  std::string strMatchNo;
  std::string strMatchKey;  // match number followed directly by the order number
  std::string strMatchTime;
  void MakeKey() { strMatchKey = strMatchNo + strOrderNo; }
};

// A parsed cancel push.
struct CancelInfo {
  std::string strInstId;
  std::string strOrderNo;
  std::string strLocalOrderNo;
  std::string strMsg;
  std::string strStatus;
};

class COrderHandler {
 public:
  COrderHandler();
  ~COrderHandler();
  COrderHandler(const COrderHandler&) = delete;
  COrderHandler& operator=(const COrderHandler&) = delete;

  // Merges by local order number; then rec_entry_flow.
  virtual void AddOrder(const OrderInfo& order);
  // Status "d" and the cancel's message for the stored order; rec_order_cancel when found.
  virtual void CancelOrder(const CancelInfo& cancel);
  // Appends unless the match key is stored; rec_match_flow when appended.
  virtual void AddMatch(const MatchInfo& match);
  virtual void Clear();
  void ClearIfFlag(int flag);

  // The local number the order is stored under: localNo when stored so, else that of the stored
  // order with this (non-empty) order number, else localNo. A flow query names an order by a
  // made-up local number; the push by the client's own.
  std::string StoredLocalNo(const std::string& localNo, const std::string& orderNo) const;
  bool FindOrderByLocalNo(OrderInfo& order) const;
  bool FindOrderByOrderNo(OrderInfo& order) const;
  bool IsOrderExist(const std::string& localNo) const;
  // The exit check: a deferred opening order neither matched ("c") nor cancelled ("d") whose
  // instrument has a stop-profit/stop-loss setting.
  bool HasOpenOrderForStopPL() const;
  // Whether a pushed status may replace the stored one.
  bool NeedUpdateOrder(const std::string& localNo, const std::string& status) const;
  // No lock: the UI thread is the only writer and caller.
  bool IsMatchExist(const std::string& matchNo, const std::string& orderNo) const;
  void GetOrderList(std::vector<OrderInfo>& out, int filter) const;
  void GetMatchList(std::vector<MatchInfo>& out) const;
  void GetMatchesOfOrder(std::vector<MatchInfo>& out, const std::string& orderNo) const;
  // The matches stored so far; matches are only appended (until Clear), so a count names the
  // matches stored at one moment.
  size_t GetMatchCount() const;
  // Those of the order's matches that are among the first `count` stored.
  void GetMatchesOfOrder(std::vector<MatchInfo>& out, const std::string& orderNo, size_t count) const;

 private:
  std::vector<OrderInfo> m_orders;
  std::vector<MatchInfo> m_matches;
  std::unordered_set<std::string> m_matchKeys;                           // strMatchKey of m_matches
  std::unordered_map<std::string, std::vector<size_t>> m_matchesByOrder;  // order number -> indexes
  mutable pthread_mutex_t m_orderMutex;
  mutable pthread_mutex_t m_matchMutex;
};

extern COrderHandler gOrderHandler;

class CAllMarketOrderHander {
 public:
  // Empties the store and logs the clean-up line.
  static void Clear();
};

// The fills already announced today (config.ini switch LocalMatchHis; inert while it is 0),
// kept as MatchNo of section LocalMatchHis in user_config.ini: the exchange date, then the keys.
class CHisMatchNo {
 public:
  static CHisMatchNo& GetInstance();
  // False (and the key kept and saved) for a new fill; true with a log line for a known one.
  bool IsHisMatchFlow(const MatchInfo& match);
  void ClearHistory();
  // The saved keys of today's exchange date; an older date clears them.
  void LoadFromUserCfg();
  size_t GetCount() const;

 private:
  CHisMatchNo() = default;
  void Save();  // under m_mutex

  mutable std::mutex m_mutex;
  std::map<std::string, int> m_keys;
};
