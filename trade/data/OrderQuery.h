// Order-flow polling for bank e-account ("spd") customers, who get no order or match pushes:
// today's order and match flows are read page by page (600200) and every new or changed row is
// handed to the UI thread as a push text, which the push dispatch then treats as a real push.
// The polls run on the delayed-query thread; for an spd customer a periodic timer asks for the
// next poll while an order is still open. Every customer's flows are read once after a break of
// the push channel (CBroadcastComm::Regist).
#pragma once
#include <pthread.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Timer.h"

class CResultNode;

class COrderQuery {
 public:
  // Column order of the rows of each query.
  enum { O_ORDER_NO, O_EXCH_TIME, O_EXCH_CODE, O_PROD_CODE, O_AMOUNT, O_PRICE, O_REMAIN, O_BS, O_OFFSET, O_STAT,
         O_CANCEL_TIME, O_LOCAL_NO, O_COUNT };
  enum { M_EXCH_TIME, M_MATCH_NO, M_ORDER_NO, M_PROD_CODE, M_EXCH_CODE, M_PRICE, M_AMOUNT, M_BS, M_OFFSET, M_LOCAL_NO,
         M_COUNT };
  using Row = std::vector<std::string>;

  COrderQuery();
  virtual ~COrderQuery();
  COrderQuery(const COrderQuery&) = delete;
  COrderQuery& operator=(const COrderQuery&) = delete;

  void SendQueryOrder();
  void QueryMatchFlow();
  // Work items of slots 1 and 2 of gWorkCache, QueryOrderMatchDelay apart.
  void QueueOrderFlow();
  void QueueMatchFlow();
  // Periodic, OrderFlowTimer seconds.
  void StartTimer();
  void StopTimer();
  void TimeProc(UINT id);
  void Clear();
  bool IsTimerRunning() const { return m_timer.GetId() != 0; }

  // The push texts of a row; -1 (and a log line) for an instrument type other than spot or
  // deferred, or for a value that the push form cannot carry.
  static int MakeOrderBroadcastMsg(const Row& row, std::string& out);
  static int MakeMatchBroadcastMsg(const Row& row, std::string& out);

 private:
  struct Cursor {
    int page = 0, count = 0;
  };
  // Pages of the query until the last page, a failure or a page that does not advance; each row
  // goes to the handler. False when a page failed.
  bool Page(const char* queryId, const char* fields, Cursor& cursor, const std::function<void(const Row&)>& handle,
            size_t columns);

  std::mutex m_stateMutex;  // cursors and poll state, never held across a request or hand-over
  Cursor m_order, m_match;
  bool m_bQueryMatch = false, m_bHasOpen = false;  // as the last order-flow poll saw them
  pthread_mutex_t m_orderMutex, m_matchMutex;
  std::map<std::string, Row> m_orders, m_matches;
  ZYNS::timer<COrderQuery> m_timer;
};

extern COrderQuery gOrderQuery;
