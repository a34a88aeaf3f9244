// Order-flow polling against the trading-server peer: paging, the texts handed to the main
// window, the timer's start and stop, changes only, the partial fill and its match poll, bad
// pages, and Clear beside a poll.
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "BroadcastHandler.h"
#include "CacheReq.h"
#include "DelayReqHandler.h"
#include "preorder_fixture.h"
#include "scribex.h"

namespace {

using zytrade::SubscribedWnd;

// The main window: the texts of main_thread_msg type 0 go to the push dispatch, as the trade main
// window hands them on, and are kept; the records are freed. A second window counts what the
// order store announces.
class MainWnd {
 public:
  // Both windows belong to the thread that creates the object, so the tests read the texts and
  // counters on that same thread.
  MainWnd()
      : m_wnd({&global_msg::main_thread_msg},
              [this](UINT, WPARAM wp, LPARAM) {
                // The message carries a heap record that in turn points to a heap string. Whoever
                // takes the message owns both, so each is deleted here exactly once, after the
                // text has been copied and dispatched.
                auto* rec = reinterpret_cast<MainThreadMsg*>(wp);
                auto* text = static_cast<std::string*>(rec->pData);
                if (rec->nType == 0) {
                  texts.push_back(*text);
                  gBroadcastHandler.OnRevPacket(*text);
                }
                delete text;
                delete rec;
              }),
        m_store({&global_msg::rec_entry_flow, &global_msg::rec_match_flow, &global_msg::rec_order_cancel},
                [this](UINT m, WPARAM, LPARAM) { ++store[m]; }) {
    gTradeContext.SetTradeMainWnd(m_wnd.hwnd);
  }
  // The destructor body runs before the member windows are destroyed, so the context lets go of
  // the handle while it is still valid.
  ~MainWnd() { gTradeContext.SetTradeMainWnd(nullptr); }
  // Swapping empties the list, so each call returns only what came since the one before. It does
  // not pump: a poll run on this thread has delivered its texts by the time it returns, while a
  // test that polls on another thread must pump first.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(texts);
    return out;
  }
  // Pumps first so that announcements still in the queue are counted. The count runs over the
  // whole life of the window and is not reset: 60 rows followed by one change read as 61.
  int Store(UINT m) {
    SubscribedWnd::Pump();
    return store[m];
  }
  std::vector<std::string> texts;
  std::map<UINT, int> store;

 private:
  SubscribedWnd m_wnd;
  SubscribedWnd m_store;
};

// The code comes last and has a default, so a row given by four values in braces is for Au(T+D).
struct OrderRow {
  std::string no, stat;
  int amount, remain;
  std::string code = "Au(T+D)";
};

class Polling : public zytrade::PreOrderFolder {
 protected:
  void TearDown() override {
    // The thread that runs the polls stops before the queue and the managers are emptied, so that
    // no poll fills them again during the cleanup.
    gDelayReqHandler.Stop();
    gWorkCache.Clear();
    gWorkCache.Stop();
    PreOrderFolder::TearDown();
    std::filesystem::remove(m_state);
  }
  // The peer's flows: order rows and match rows (match number, order number, amount).
  void Flow(const std::vector<OrderRow>& orders, const std::vector<std::array<std::string, 3>>& matches = {},
            const std::string& extra = "") {
    // Values go into the JSON without escaping, so they must not hold quotes or backslashes. The
    // extra text lands behind the flow object inside the outer braces and therefore has to begin
    // with its own comma, as in the fail_page case.
    std::string o, m;
    for (const OrderRow& r : orders)
      o += std::string(o.empty() ? "" : ",") + "{\"order_no\":\"" + r.no +
           "\",\"e_exch_time\":\"09:30:01\",\"exch_code\":\"4043\",\"prod_code\":\"" + r.code +
           "\",\"entr_amount\":\"" + std::to_string(r.amount) + "\",\"entr_price\":\"420.50\",\"remain_amount\":\"" +
           std::to_string(r.remain) + "\",\"bs\":\"b\",\"offset_flag\":\"0\",\"entr_stat\":\"" + r.stat +
           "\",\"c_exch_time\":\"\"}";
    for (const auto& r : matches)
      m += std::string(m.empty() ? "" : ",") + "{\"exch_time\":\"09:31:00\",\"match_no\":\"" + r[0] +
           "\",\"order_no\":\"" + r[1] + "\",\"prod_code\":\"Au(T+D)\",\"exch_code\":\"4043\",\"match_price\":\"420.50\"," +
           "\"match_amount\":\"" + r[2] + "\",\"bs\":\"b\",\"offset_flag\":\"0\"}";
    // The stream is a temporary, so the file is complete and closed when the statement ends. Each
    // call replaces the whole file, which lets a test change the peer's answers between two polls.
    std::ofstream(m_state) << "{\"flow\": {\"AcctEntrFlow\": [" << o << "], \"AcctMatchFlow\": [" << m << "]}" << extra
                           << "}";
  }
  // The n requests after the first seen ones (the peer's lines arrive on their own).
  std::vector<zytrade::Record> Pages(zytest::Peer& peer, size_t& seen, size_t n) {
    // WaitRecords gives the requests from the start, so the new ones begin at index seen. The
    // index then moves to the full count, which may be more than n; callers compare the returned
    // size to catch extra requests.
    std::vector<zytrade::Record> all = WaitRecords(peer, seen + n), out(all.begin() + seen, all.end());
    seen = all.size();
    return out;
  }
  // The process id keeps test processes that run side by side from sharing a file.
  const std::string m_state = (std::filesystem::temp_directory_path() /
                               ("zy-flow-" + std::to_string(getpid()) + ".json")).string();
};

// Rows(60) gives N100 to N159, each with status c and nothing remaining, so none of them counts as
// open until a test changes one.
std::vector<OrderRow> Rows(int n) {
  std::vector<OrderRow> v;
  for (int i = 0; i < n; ++i) v.push_back({"N" + std::to_string(100 + i), "c", 1, 0});
  return v;
}

TEST_F(Polling, SpdPagesTimerChangesAndPartialFill) {
  std::vector<OrderRow> rows = Rows(60);
  // The one open order, which is what makes the poll start the timer.
  rows[0] = {"N100", "o", 10, 10};
  Flow(rows);
  zytest::Peer peer("trade_server.py", {"state:" + m_state});
  UserFolder(&peer, "QueryOrderMatchCount=20\r\n", "spd");
  MainWnd main;
  sxl::Capture cap;
  size_t seen = 0;
  gOrderQuery.SendQueryOrder();
  // 60 rows at 20 a page make three requests.
  const std::vector<zytrade::Record> pages = Pages(peer, seen, 3);
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].exch_code, "6002000");
    EXPECT_EQ(zytrade::BodyMember(pages[i], "curr_page"), std::to_string(i + 1));
    EXPECT_EQ(zytrade::BodyMember(pages[i], "query_id"), "AcctEntrFlow");
    EXPECT_EQ(zytrade::BodyMember(pages[i], "paginal_num"), "20");
  }
  EXPECT_NE(pages[0].json.find(R"("alm_view_field":["order_no","e_exch_time","exch_code","prod_code","entr_amount",)"
                               R"("entr_price","remain_amount","bs","offset_flag","entr_stat","c_exch_time"])"),
            std::string::npos);
  std::vector<std::string> texts = main.Take();
  ASSERT_EQ(texts.size(), 60u);
  // The flow row has no local order number, so one is built from the user id 0100000001, the order
  // number N100 and the ending 90. The apply date is the exchange date of the login.
  EXPECT_EQ(texts[0],
            "00000000#ApiName=onRecvRtnDeferOrder#RspCode=RSP000000#amount=10#applyDate=20261217#applyTime=09:30:01"
            "#buyOrSell=b#cancelTime=#instID=Au(T+D)#localOrderNo=0100000001N10090#offSetFlag=0#orderNo=N100"
            "#price=420.50#remainAmount=10#status=o");
  EXPECT_EQ(cap.count("启动定时查询报单流水"), 1);
  EXPECT_TRUE(gOrderQuery.IsTimerRunning());
  // Every row reached the order store as a push.
  EXPECT_EQ(main.Store(global_msg::rec_entry_flow), 60);
  std::vector<OrderInfo> stored;
  gOrderHandler.GetOrderList(stored, 0);
  EXPECT_EQ(stored.size(), 60u);

  gOrderQuery.SendQueryOrder();  // the same rows: nothing
  EXPECT_TRUE(main.Take().empty());
  // The pages are still requested in full; only the handing on of unchanged rows is left out.
  EXPECT_EQ(Pages(peer, seen, 3).size(), 3u);

  // Four of ten lots remain, which agrees with the match of 6 below. Only this row differs from
  // the last poll, so one text is expected.
  rows[0].stat = "p";
  rows[0].remain = 4;
  Flow(rows, {{"M1", "N100", "6"}, {"", "N101", "1"}});
  gOrderQuery.SendQueryOrder();
  texts = main.Take();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("#remainAmount=4#status=p"), std::string::npos);
  EXPECT_EQ(main.Store(global_msg::rec_entry_flow), 61);
  OrderInfo n100;
  n100.strLocalOrderNo = "0100000001N10090";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(n100));
  EXPECT_EQ(n100.nRemainAmount, 4);
  gOrderQuery.QueryMatchFlow();
  texts = main.Take();
  ASSERT_EQ(texts.size(), 1u);  // the row without a match number is skipped
  // The match row names only order N100, yet the text has the same built local number as the
  // order's push, which ties the match to the stored order.
  EXPECT_EQ(texts[0],
            "00000000#ApiName=onRecvRtnDeferMatch#buyOrSell=b#offsetFlag=0#instID=Au(T+D)#price=420.50#amount=6"
            "#matchTime=09:31:00#matchNo=M1#orderNo=N100#localOrderNo=0100000001N10090");
  EXPECT_EQ(main.Store(global_msg::rec_match_flow), 1);  // the row became a match
  // Three pages of the order poll and then a single match page, since two match rows fit into 20.
  const std::vector<zytrade::Record> match = Pages(peer, seen, 4);
  ASSERT_EQ(match.size(), 4u);
  EXPECT_EQ(zytrade::BodyMember(match.back(), "query_id"), "AcctMatchFlow");
  gOrderQuery.QueryMatchFlow();  // known match numbers give nothing
  EXPECT_TRUE(main.Take().empty());

  // With the last open order filled, the poll itself stops the timer.
  rows[0].stat = "c";
  rows[0].remain = 0;
  Flow(rows);
  gOrderQuery.SendQueryOrder();
  EXPECT_EQ(main.Take().size(), 1u);
  EXPECT_FALSE(gOrderQuery.IsTimerRunning());
  EXPECT_EQ(cap.count("停止定时查询报单流水"), 1);

  gOrderQuery.Clear();  // forgets the rows: every row again
  gOrderQuery.SendQueryOrder();
  EXPECT_EQ(main.Take().size(), 60u);
}

TEST_F(Polling, NoOpenOrderLeavesTheTimerStopped) {
  // The third row has the open status o but no order number. It is skipped before it can count as
  // open, so the timer stays stopped.
  Flow({{"N1", "c", 2, 0}, {"N2", "d", 2, 2}, {"", "o", 5, 5}});
  zytest::Peer peer("trade_server.py", {"state:" + m_state});
  UserFolder(&peer);  // a normal customer: 600200 in its own shape
  MainWnd main;
  gOrderQuery.SendQueryOrder();
  EXPECT_FALSE(gOrderQuery.IsTimerRunning());
  EXPECT_EQ(main.Take().size(), 2u);  // the row without an order number is skipped
  const std::vector<zytrade::Record> recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].exch_code, "600200");
}

TEST_F(Polling, TextsByInstrumentTypeAndValue) {
  UserFolder();
  ProdCodeInfo fwd;
  fwd.insInfo = InsInfo("Au(T+N1)", 1);
  // Market 2 is the type that neither builder supports; the number shows up in the log texts
  // checked below.
  fwd.nMarket = 2;
  gInstMgr.AddInst(fwd);
  // The first eleven values follow the field order the poll asks for, and the twelfth is the local
  // order number. As L7 is given here, it is used as it stands and none is built.
  COrderQuery::Row order = {"N7", "10:00:00", "4041", "Au99.99", "3", "300.00", "0", "s", "", "d", "10:05:00", "L7"};
  std::string text;
  ASSERT_EQ(COrderQuery::MakeOrderBroadcastMsg(order, text), 0);
  EXPECT_EQ(text,
            "00000000#ApiName=onRecvRtnSpotOrderCancel#RspCode=RSP000000#amount=3#applyDate=20261217"
            "#applyTime=10:00:00#buyOrSell=s#cancelTime=10:05:00#instID=Au99.99#localOrderNo=L7#offSetFlag="
            "#orderNo=N7#price=300.00#remainAmount=0#status=d");
  // The status picks the message name: d gave the cancel message above, o gives the plain order
  // message for the same row.
  order[COrderQuery::O_STAT] = "o";
  ASSERT_EQ(COrderQuery::MakeOrderBroadcastMsg(order, text), 0);
  EXPECT_EQ(text.find("00000000#ApiName=onRecvRtnSpotOrder#"), 0u);
  COrderQuery::Row match = {"10:01:00", "M7", "N7", "Au99.99", "4041", "300.00", "3", "s", "", ""};
  ASSERT_EQ(COrderQuery::MakeMatchBroadcastMsg(match, text), 0);
  EXPECT_EQ(text.find("00000000#ApiName=onRecvRtnSpotMatch#buyOrSell=s#offsetFlag=#"), 0u);

  sxl::Capture cap;
  order[COrderQuery::O_PROD_CODE] = match[COrderQuery::M_PROD_CODE] = "Au(T+N1)";
  // A refused row must leave the caller's text untouched, hence the marker value.
  text = "kept";
  EXPECT_EQ(COrderQuery::MakeOrderBroadcastMsg(order, text), -1);
  EXPECT_EQ(COrderQuery::MakeMatchBroadcastMsg(match, text), -1);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(cap.count("暂不支持[2]报单类型的广播创建"), 1);
  EXPECT_EQ(cap.count("暂不支持[2]成交类型的广播创建"), 1);
  // A value that would add keys to the push text gives none.
  order[COrderQuery::O_PROD_CODE] = "Au99.99";
  // With the first value the text would read price=1 followed by a second status key. A quote or a
  // backslash is refused as well.
  for (const char* bad : {"1#status=c", "a\"b", "x\\"}) {
    order[COrderQuery::O_PRICE] = bad;
    EXPECT_EQ(COrderQuery::MakeOrderBroadcastMsg(order, text), -1) << bad;
  }
}

TEST_F(Polling, FailedAndStuckPagesEndThePoll) {
  // 40 rows at 20 a page make two pages, of which the second fails.
  Flow(Rows(40), {}, R"(, "fail_page": 2)");
  zytest::Peer peer("trade_server.py", {"state:" + m_state});
  UserFolder(&peer, "QueryOrderMatchCount=20\r\n", "spd");
  MainWnd main;
  size_t seen = 0;
  gOrderQuery.SendQueryOrder();
  EXPECT_EQ(Pages(peer, seen, 2).size(), 2u);
  EXPECT_EQ(main.Take().size(), 20u);  // the first page's rows stay handled
  // The first page's rows are known by now, so nothing is handed on, but page 2 is asked for again
  // because its rows were never handled.
  gOrderQuery.SendQueryOrder();
  EXPECT_TRUE(main.Take().empty());
  EXPECT_EQ(Pages(peer, seen, 2).size(), 2u);

  // With an order open, a failed poll keeps the timer running.
  std::vector<OrderRow> rows = Rows(40);
  // Index 30 lies on page 2, so the open order is seen only when that page succeeds.
  rows[30] = {"N130", "o", 2, 2};
  Flow(rows);
  gOrderQuery.SendQueryOrder();
  EXPECT_EQ(Pages(peer, seen, 2).size(), 2u);
  EXPECT_TRUE(gOrderQuery.IsTimerRunning());
  EXPECT_EQ(main.Take().size(), 20u);  // page 2, seen for the first time
  Flow(rows, {}, R"(, "fail_page": 1)");
  gOrderQuery.SendQueryOrder();
  EXPECT_EQ(Pages(peer, seen, 1).size(), 1u);
  EXPECT_TRUE(gOrderQuery.IsTimerRunning());
  // Stopped here so that a poll of the timer cannot add requests to the next count.
  gOrderQuery.StopTimer();

  Flow(Rows(40), {}, R"(, "stuck": true)");  // page 1 of 3 whatever is asked
  gOrderQuery.Clear();
  gOrderQuery.SendQueryOrder();
  // The second answer still calls itself page 1, and the poll ends there instead of asking on
  // without end. The rows of the page are handed on once.
  EXPECT_EQ(Pages(peer, seen, 2).size(), 2u);
  EXPECT_EQ(main.Take().size(), 20u);
}

TEST_F(Polling, RunsOnTheDelayedQueryThreadAndTheTimerAsksAgain) {
  Flow({{"N1", "o", 2, 2}});
  zytest::Peer peer("trade_server.py", {"state:" + m_state});
  UserFolder(&peer, "OrderFlowTimer=1\r\nQueryOrderMatchCount=5\r\nQueryOrderMatchDelay=1\r\n", "spd");
  MainWnd main;
  sxl::Capture cap;
  gWorkCache.Start();
  ASSERT_TRUE(gDelayReqHandler.Start(700));
  gDelayReqHandler.ReqOrderFlow();
  // The poll runs on another thread, so this one has to pump for the text to arrive; it waits
  // about 3 seconds at most.
  for (int i = 0; i < 1500 && main.texts.empty(); ++i) {
    SubscribedWnd::Pump();
    usleep(2000);
  }
  ASSERT_EQ(main.Take().size(), 1u);
  // The timer (1 s) logs its line and asks for the next poll, which sees no change.
  auto ticks = [&] {
    int n = 0;
    for (const sxl::Line& l : cap.lines()) n += l.text == "定时查询报单流水";
    return n;
  };
  for (int i = 0; i < 2500 && ticks() == 0; ++i) usleep(2000);
  EXPECT_GE(ticks(), 1);
  EXPECT_TRUE(gOrderQuery.IsTimerRunning());
  gOrderQuery.StopTimer();
  // One row fits on one page, so each poll is one request and the second belongs to the timer.
  WaitRecords(peer, 2);  // the poll the timer asked for
  gDelayReqHandler.Stop();
  SubscribedWnd::Pump();
  EXPECT_TRUE(main.Take().empty());
}

TEST_F(Polling, AnSpdOrderQueuesAPoll) {
  Flow({{"N1", "o", 1, 1}});
  zytest::Peer peer("trade_server.py", {"state:" + m_state});
  UserFolder(&peer, "QueryOrderMatchDelay=1\r\n", "spd");
  MainWnd main;
  gWorkCache.Start();
  // Both the work queue and the delayed-query thread must be running before the order is sent,
  // since its poll passes through the two in turn.
  ASSERT_TRUE(gDelayReqHandler.Start(700));
  OrderCommon order;
  order.insInfo = InsInfo("Au(T+D)", 1);
  order.tradeType = TradeType(1, 3);
  order.dPrice = 420.5;
  order.nAmount = 1;
  Rsp400101 rsp;
  ASSERT_EQ(gTradeHandler.Order(rsp, order, 3), 0);
  // Slot 1 of the work queue, then the delayed-query thread, then the text on this thread.
  for (int i = 0; i < 5000 && main.texts.empty(); ++i) {
    SubscribedWnd::Pump();
    usleep(2000);
  }
  ASSERT_EQ(main.Take().size(), 1u);
  // The new order asks for a match-flow poll through slot 2.
  const std::vector<zytrade::Record> recs = WaitRecords(peer, 3);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].exch_code, "400101");
  EXPECT_EQ(recs[1].exch_code, "6002000");
  EXPECT_EQ(zytrade::BodyMember(recs[1], "query_id"), "AcctEntrFlow");
  EXPECT_EQ(zytrade::BodyMember(recs[2], "query_id"), "AcctMatchFlow");
  EXPECT_EQ(main.Store(global_msg::rec_entry_flow), 1);
  // The thread stops first, since a poll that finds N1 open may start the timer again.
  gDelayReqHandler.Stop();
  gOrderQuery.StopTimer();
}

TEST_F(Polling, ClearBesideAPoll) {
  // 30 rows at 7 a page take five requests per poll, which gives Clear many chances to land
  // between two pages.
  Flow(Rows(30));
  zytest::Peer peer("trade_server.py", {"state:" + m_state});
  UserFolder(&peer, "QueryOrderMatchCount=7\r\n", "spd");
  std::atomic<bool> done{false};
  std::thread poll([&] {
    for (int i = 0; i < 5; ++i) gOrderQuery.SendQueryOrder();
    // Set after the fifth poll, so the clearing loop covers the whole run of the other thread.
    done = true;
  });
  while (!done) gOrderQuery.Clear();
  poll.join();
  // Once the thread is joined, this last Clear has no poll beside it and leaves a settled state to
  // check.
  gOrderQuery.Clear();
  EXPECT_FALSE(gOrderQuery.IsTimerRunning());
}

}  // namespace
