// Pre-orders: orders kept in the client and sent later, by the user, on a trading-state change,
// on a price condition, or as the stop pair of an opening match. One recursive mutex guards the
// list; every change notice (2052) is posted, so no window code runs under it.
#pragma once
#include <pthread.h>

#include <string>
#include <vector>

#include "QtCommon.h"
#include "TradeType.h"

struct PreOrderCondition {
  // 1 last, 2 bid1, 3 ask1; for an automatic pre-order the first byte holds the last seen
  // trading-state character instead.
  int nTriggerPriceKind = 0;
  double dTriggerPrice = 0;
  int nCompare = 0;         // 1 ">=", 2 "<=", 3 "=", 4 "<", 5 ">"
  int nOrderPriceKind = 0;  // the quotation value that prices a stop order
  unsigned char bLong = 0;  // the trailing follows rising prices
  char szRelateMatchNo[131] = {};
  int nTicks = 0;  // ticks added to a stop order's price
  double dRefPrice = 0;
  double dTrailThreshold = 0;  // 0: always
  double dTrailLevel = 0;      // 0: no trailing

  char GetLastState() const { return static_cast<char>(nTriggerPriceKind & 0xFF); }
  void SetLastState(char c) { nTriggerPriceKind = (nTriggerPriceKind & ~0xFF) | static_cast<unsigned char>(c); }
  std::string GetRelateMatchNo() const { return szRelateMatchNo; }
  // Cut to the field's 130 bytes.
  void SetRelateMatchNo(const std::string& no);
};

struct PreOrderInfo {
  enum { KIND_COND = 0, KIND_LOSS = 1, KIND_PROFIT = 2, KIND_HAND = 3, KIND_AUTO = 4, KIND_NEW = 5 };
  enum { STATE_UNSENT = 0, STATE_SENT = 1, STATE_FAILED = 2, STATE_SENDING = 3, STATE_FROZEN = 4 };
  int nId = 0;
  OrderCommon order;
  int nKind = KIND_NEW;
  int nState = STATE_UNSENT;
  std::string strTime;
  unsigned char bServer = 0;
  PreOrderCondition cond;
};

class CPreOrderMgr {
 public:
  enum { NOTICE_ADDED = 0, NOTICE_SENT = 1, NOTICE_TRIGGER = 2, NOTICE_PARTNER = 3, NOTICE_CLEARED = 4 };
  CPreOrderMgr();
  virtual ~CPreOrderMgr();
  CPreOrderMgr(const CPreOrderMgr&) = delete;
  CPreOrderMgr& operator=(const CPreOrderMgr&) = delete;

  // The next id; the add tip (when checkAskCreatePreorder is on), the immediate check of a
  // condition, 2052 (id, 0) and the add log.
  int Add(const PreOrderInfo& info);
  bool Delete(int id);
  bool GetPreOrder(int id, PreOrderInfo& out) const;
  bool SetState(int id, int state);
  // False for kinds 3 and 4; true for an unknown id.
  bool SetTriggerPrice(int id, double price);
  // The pre-orders in that state; 5 all.
  void GetList(std::vector<PreOrderInfo>& out, int filter) const;
  bool HasUnsentPreOrder() const;
  bool FreezeByMatch(const std::string& matchNo, bool freeze);
  // Stop orders only: the order price kind's cached value + ticks × tick. False without a
  // quotation or when that value is 0.
  bool UpdateOrderPrice(int id, PreOrderInfo& out);
  bool IsConditionMetNow(const PreOrderInfo& info) const;
  // A send by the user runs at once on this thread once claimed; otherwise the work thread
  // sends it. True when the id exists.
  bool SendNow(int id, bool byUser);
  // Moves an unsent (0) or failed (2) pre-order to being sent (3); only a claimed pre-order is
  // sent, so one pre-order never places two orders.
  bool Claim(int id);
  // Removes the other stop order of the same match and trade type, with 2052 (its id, 3).
  void CancelPartner(const PreOrderInfo& sent);
  void Clear();
  // Empties the saved keys and the list; 2052 (-1, 4).
  void ClearSaved();
  void Save();
  // The saved records of the session's exchange date come back (new ids, no tip); a saved list
  // of another date is emptied.
  void Restore();

  void HandleRevQuotation(const QtCommon& qt);
  void HandleRevInstStateUpdate(const std::string& instId, const std::string& state);

  static std::string GetStateText(int state);
  static std::string GetTriggerText(const PreOrderInfo& info);
  static std::string GetPriceText(const PreOrderInfo& info);
  static std::string GetTriggerSceneText(const PreOrderInfo& info, const QtCommon& qt);
  static std::string Describe(const PreOrderInfo& info);
  // Operation 1 add, 2 change, other delete.
  static void WriteLog(const PreOrderInfo& info, int operation);
  // The price condition of the block against the quotation.
  static bool IsConditionMet(const QtCommon& qt, const PreOrderCondition& cond);
  // The trailing step of a stop-loss; true when the trigger price moved.
  static bool Trail(PreOrderCondition& cond, double last);
  // The saved text of one record (without the key's other records).
  static std::string SaveRecord(const PreOrderInfo& info);

 private:
  int AddLocked(PreOrderInfo info, bool tip);
  PreOrderInfo* Find(int id);
  const PreOrderInfo* Find(int id) const;
  static void Notice(int id, int what);

  mutable pthread_mutex_t m_mutex;
  std::vector<PreOrderInfo> m_list;
  int m_nNextId = 0;
};

extern CPreOrderMgr gPreOrderMgr;
