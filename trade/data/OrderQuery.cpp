/*
 * Turns the paged order and match flows of the account into push texts for the UI thread. Page
 * fetches and walks the pages; the two row handlers compare each row with the last one kept in
 * their map, so only news is handed over. The order poll also drives the rest: a new order or a
 * fallen remaining amount queues the match query, and the change between some and no open orders
 * starts or stops the timer. Each map has its own mutex, and m_stateMutex guards the cursors and
 * flags.
 */
#include "OrderQuery.h"

#include <windows.h>

#include <cstdlib>
#include <functional>

#include "CacheReq.h"
#include "DataLocks.h"
#include "InstMgr.h"
#include "OrderTrans.h"
#include "ResultTable.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "TradeLog.h"


namespace {
// The names must stay in the order of the O_ columns, since rows are read by position. There are
// 11 names for 12 columns: the local number is not asked for.
const char kOrderFields[] =
    "order_no∧e_exch_time∧exch_code∧prod_code∧entr_amount∧entr_price∧remain_amount∧bs∧offset_flag∧entr_stat∧"
    "c_exch_time∧";
const char kMatchFields[] = "exch_time∧match_no∧order_no∧prod_code∧exch_code∧match_price∧match_amount∧bs∧offset_flag∧";

using Guard = CRecursiveGuard;

// Status "3" is in both sets: with an amount remaining it keeps the polling alive, while its row
// is announced as a cancel.
bool IsOpenStatus(const std::string& s) { return s == "1" || s == "o" || s == "p" || s == "3"; }
bool IsCancelStatus(const std::string& s) { return s == "3" || s == "d" || s == "s"; }
int ToInt(const std::string& s) { return static_cast<int>(strtol(s.c_str(), nullptr, 10)); }

// A value with "#", a double quote or a backslash would change the keys of the push text.
bool Carriable(const COrderQuery::Row& row) {
  for (const std::string& v : row)
    if (v.find_first_of("#\"\\") != std::string::npos) return false;
  return true;
}

// The instrument type of a row that can become a push text (spot or deferred, every value
// carriable); -1 with the log line otherwise. what is "报单" or "成交".
int PushType(const COrderQuery::Row& row, const std::string& code, const char* what, const std::string& no) {
  const int type = gInstMgr.GetInstType(InsInfo(code, 1));
  if (type != MARKET_SPOT && type != MARKET_DEFER) {
    SXL_LOG("user", 1, "暂不支持[%d]%s类型的广播创建", type, what);
    return -1;
  }
  if (!Carriable(row)) {
    SXL_LOG("user", 1, "%s[%s]含有不能放入广播的字符，不创建广播", what, no.c_str());
    return -1;
  }
  return type;
}

std::string LocalNo(const std::string& own, const std::string& orderNo) {
  // The substitute depends only on user and order number, so an order row and its match rows get
  // the same one: user "U1" and order "77" give "U17790".
  return own.empty() ? gTradeContext.GetUserId() + orderNo + "90" : own;
}

// The row's cells, padded to n.
COrderQuery::Row Cells(const CResultNode& node, size_t n) {
  COrderQuery::Row row;
  for (int i = 0; i < node.GetItemCount() && row.size() < n; ++i) row.push_back(node.GetCell(i));
  // Missing cells become empty strings, so the handlers can index every column without checking
  // the size.
  row.resize(n);
  return row;
}

// The string is allocated with new and not deleted here; freeing it is up to the receiver.
void HandOver(const std::string& text) { global_func::SendMainThreadMsg(0, new std::string(text)); }
}  // namespace

COrderQuery::COrderQuery() : m_timer(this, &COrderQuery::TimeProc) {
  InitRecursiveMutex(m_orderMutex);
  InitRecursiveMutex(m_matchMutex);
}

COrderQuery::~COrderQuery() {
  // Stopped first, because a tick would queue a poll that needs the mutexes destroyed below.
  m_timer.Stop();
  pthread_mutex_destroy(&m_orderMutex);
  pthread_mutex_destroy(&m_matchMutex);
}

int COrderQuery::MakeOrderBroadcastMsg(const Row& r, std::string& out) {
  const int type = PushType(r, r[O_PROD_CODE], "报单", r[O_ORDER_NO]);
  if (type < 0) return -1;
  // Instrument type and cancel status together pick one of four push names; a deferred row with
  // status "d" becomes onRecvRtnDeferOrderCancel.
  const bool cancel = IsCancelStatus(r[O_STAT]);
  const char* name = type == MARKET_SPOT ? (cancel ? "onRecvRtnSpotOrderCancel" : "onRecvRtnSpotOrder")
                                         : (cancel ? "onRecvRtnDeferOrderCancel" : "onRecvRtnDeferOrder");
  out = std::string("00000000#ApiName=") + name + "#RspCode=RSP000000#amount=" + r[O_AMOUNT] +
        "#applyDate=" + gTradeContext.GetExchDate() + "#applyTime=" + r[O_EXCH_TIME] + "#buyOrSell=" + r[O_BS] +
        "#cancelTime=" + r[O_CANCEL_TIME] + "#instID=" + r[O_PROD_CODE] +
        "#localOrderNo=" + LocalNo(r[O_LOCAL_NO], r[O_ORDER_NO]) + "#offSetFlag=" + r[O_OFFSET] +
        "#orderNo=" + r[O_ORDER_NO] + "#price=" + r[O_PRICE] + "#remainAmount=" + r[O_REMAIN] +
        "#status=" + r[O_STAT];
  return 0;
}

int COrderQuery::MakeMatchBroadcastMsg(const Row& r, std::string& out) {
  const int type = PushType(r, r[M_PROD_CODE], "成交", r[M_MATCH_NO]);
  if (type < 0) return -1;
  out = std::string("00000000#ApiName=") + (type == MARKET_SPOT ? "onRecvRtnSpotMatch" : "onRecvRtnDeferMatch") +
        "#buyOrSell=" + r[M_BS] + "#offsetFlag=" + r[M_OFFSET] + "#instID=" + r[M_PROD_CODE] +
        "#price=" + r[M_PRICE] + "#amount=" + r[M_AMOUNT] + "#matchTime=" + r[M_EXCH_TIME] +
        "#matchNo=" + r[M_MATCH_NO] + "#orderNo=" + r[M_ORDER_NO] +
        "#localOrderNo=" + LocalNo(r[M_LOCAL_NO], r[M_ORDER_NO]);
  return 0;
}

bool COrderQuery::Page(const char* queryId, const char* fields, Cursor& cursor,
                       const std::function<void(const Row&)>& handle, size_t columns) {
  // The number of the last page received. Starting from 0, page 1 is requested; a reply "1 of 3"
  // sets it to 1 and page 2 follows. If the reply to that is page 1 again, 1 <= 1 ends the loop.
  int asked = 0;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    cursor = Cursor();
  }
  for (;;) {
    Req600200 req;
    req.oper_flag = 2;
    req.login_teller_id = req.acct_no = gTradeContext.GetUserId();
    req.login_branch_id = gTradeContext.GetBranchId();
    req.paginal_num = gSettingMgr.GetQueryOrderMatchCount();
    req.curr_page = asked + 1;
    req.query_id = queryId;
    req.view_fields = CResultNode(fields, 0);
    Rsp600200 rsp;
    // Rows of earlier pages have been handled by now and stay so; false only tells the caller that
    // the picture is incomplete.
    if (gTradeHandler.PageQuery(req, rsp, "分页查询", 3) != 0) return false;
    for (int i = 0; i < rsp.rows.GetChildCount(); ++i) handle(Cells(rsp.rows.GetChild(i), columns));
    {
      std::lock_guard<std::mutex> lock(m_stateMutex);
      cursor.page = rsp.curr_page;
      cursor.count = rsp.page_count;
    }
    // A page that does not advance or holds no rows ends the paging as the last page does.
    if (rsp.curr_page >= rsp.page_count || rsp.curr_page <= asked || rsp.rows.GetChildCount() == 0) return true;
    asked = rsp.curr_page;
  }
}

void COrderQuery::SendQueryOrder() {
  bool open = false, queryMatch = false;
  const bool whole = Page("AcctEntrFlow", kOrderFields, m_order, [&](const Row& r) {
    if (r[O_ORDER_NO].empty()) return;
    // Tested before the unchanged-row return below, so that an open order without news still keeps
    // the polling going.
    if (ToInt(r[O_REMAIN]) > 0 && IsOpenStatus(r[O_STAT])) open = true;
    {
      Guard g(m_orderMutex);
      auto it = m_orders.find(r[O_ORDER_NO]);
      if (it == m_orders.end()) {
        queryMatch = true;
      } else {
        if (it->second[O_STAT] == r[O_STAT] && it->second[O_REMAIN] == r[O_REMAIN]) return;
        // A fallen amount, say from 10 to 6, may mean a fill, so the match flow is read as well. A
        // change of status alone is pushed without that.
        if (ToInt(r[O_REMAIN]) < ToInt(it->second[O_REMAIN])) queryMatch = true;
      }
      // Stored before the text is made, so a row that cannot be made into a push is not tried
      // again at every poll.
      m_orders[r[O_ORDER_NO]] = r;
    }
    std::string text;
    if (MakeOrderBroadcastMsg(r, text) == 0) HandOver(text);
  }, O_COUNT);
  bool changed;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // A poll that did not see every page cannot tell that no order is open any more.
    if (!whole) open = open || m_bHasOpen;
    changed = open != m_bHasOpen;
  }
  // The timer is touched only when the open state flips; restarting it at each poll would begin
  // its period anew each time.
  if (changed && open) {
    if (gTradeContext.IsSpdCust()) {  // the others get their orders pushed: read once, not polled
      SXL_LOG("user", 3, "启动定时查询报单流水");
      StartTimer();
    }
  } else if (changed) {
    SXL_LOG("user", 3, "停止定时查询报单流水");
    StopTimer();
  }
  if (queryMatch) QueueMatchFlow();
  std::lock_guard<std::mutex> lock(m_stateMutex);
  m_bHasOpen = open;
  m_bQueryMatch = queryMatch;
}

void COrderQuery::QueryMatchFlow() {
  Page("AcctMatchFlow", kMatchFields, m_match, [&](const Row& r) {
    if (r[M_MATCH_NO].empty()) return;
    {
      Guard g(m_matchMutex);
      // A match number already in the map is skipped, so each is handed over once until Clear.
      if (!m_matches.emplace(r[M_MATCH_NO], r).second) return;
    }
    std::string text;
    if (MakeMatchBroadcastMsg(r, text) == 0) HandOver(text);
  }, M_COUNT);
}

void COrderQuery::QueueOrderFlow() {
  gWorkCache.AddWork(CCacheReqOrderFlow::WORK_ID, new CCacheReqOrderFlow, gSettingMgr.GetQueryOrderMatchDelay());
}

void COrderQuery::QueueMatchFlow() {
  gWorkCache.AddWork(CCacheReqMatchFlow::WORK_ID, new CCacheReqMatchFlow, gSettingMgr.GetQueryOrderMatchDelay());
}

void COrderQuery::StartTimer() {
  // Stopping first leaves one timer running when this is called twice. The setting is in seconds,
  // so 5 becomes 5000 ms.
  m_timer.Stop();
  m_timer.Start(static_cast<UINT>(gSettingMgr.GetOrderFlowTimer()) * 1000, TIME_PERIODIC);
}

void COrderQuery::StopTimer() { m_timer.Stop(); }

void COrderQuery::TimeProc(UINT) {
  SXL_LOG("user", 3, "定时查询报单流水");
  // Only queues the poll, so the timer callback does not wait for the paged requests.
  QueueOrderFlow();
}

void COrderQuery::Clear() {
  // The timer goes first, so that no tick asks for a new poll while the state is emptied. With the
  // rows forgotten, the next poll treats each one as new.
  StopTimer();
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_order = m_match = Cursor();
    m_bQueryMatch = m_bHasOpen = false;
  }
  {
    Guard g(m_orderMutex);
    m_orders.clear();
  }
  Guard g(m_matchMutex);
  m_matches.clear();
}
