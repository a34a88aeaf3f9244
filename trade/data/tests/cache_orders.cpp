// The order and match store: merge, status precedence, cancels, matches once, filters, and the
// broadcasts a subscribed window gets (sent after the lock, so it may read the store).
#include <windows.h>

#include <string>
#include <vector>

#include "GlobalMsg.h"
#include "OrderHandler.h"
#include "ZYControlsApp.h"
#include "gtest/gtest.h"
#include "handler_fixture.h"
#include "scribex.h"

namespace {

// A window subscribed to the three store messages; it reads the order list while handling.
class StoreWatcher {
 public:
  // One broadcast as the window saw it. The key is copied out while the message is handled, so no
  // pointer from WPARAM is kept.
  struct Seen {
    UINT msg;
    std::string key;       // local order number, or the match key
    size_t ordersInStore;  // read during the send
  };
  // The handler is a static function without an object, so its results go to the static list
  // behind Got. The constructor empties that list; a second watcher alive at the same time would
  // share it.
  StoreWatcher()
      : m_wnd({&global_msg::rec_entry_flow, &global_msg::rec_order_cancel, &global_msg::rec_match_flow}, &StoreWatcher::On) {
    Got().clear();
  }
  static std::vector<Seen>& Got() {
    static std::vector<Seen> g;
    return g;
  }

 private:
  static void On(UINT m, WPARAM wp, LPARAM) {
    // Reading the list inside the handler gives the store's size at the moment of the send: an
    // order must already be in the store when its message goes out.
    std::vector<OrderInfo> all;
    gOrderHandler.GetOrderList(all, 0);
    std::string key;
    // WPARAM points to a different type for each message, so the cast has to follow the message; a
    // new subscription needs its own branch.
    if (m == global_msg::rec_entry_flow) key = reinterpret_cast<const OrderInfo*>(wp)->strLocalOrderNo;
    if (m == global_msg::rec_order_cancel) key = reinterpret_cast<const CancelInfo*>(wp)->strLocalOrderNo;
    if (m == global_msg::rec_match_flow) key = reinterpret_cast<const MatchInfo*>(wp)->strMatchKey;
    Got().push_back({m, key, all.size()});
  }
  zytrade::SubscribedWnd m_wnd;
};

// The order number is empty by default; the merge test relies on this to show that a later report
// without a number does not erase N1.
OrderInfo Order(const std::string& local, const std::string& status, int remain = 0, const std::string& no = "") {
  OrderInfo o;
  o.insInfo = InsInfo("Au(T+D)", 1);
  o.strLocalOrderNo = local;
  o.strStatus = status;
  o.nRemainAmount = remain;
  o.strOrderNo = no;
  return o;
}

class Store : public ::testing::Test {
 protected:
  // The store is one global object, so it is emptied on both sides of a test; the counts below
  // assume an empty start.
  void SetUp() override { gOrderHandler.Clear(); }
  void TearDown() override { gOrderHandler.Clear(); }
};

TEST_F(Store, MergeByLocalNumber) {
  OrderInfo a = Order("L1", "1", 5);
  a.strApplyTime = "09:00:00";
  a.strMsg = "首次";
  gOrderHandler.AddOrder(a);
  // The second report moves the status from 1 to p, lowers the remainder from 5 to 3 together with
  // its time, and brings the order number the first one lacked.
  OrderInfo b = Order("L1", "p", 3, "N1");
  b.strApplyTime = "09:01:00";
  b.strMsg = "ok";  // 2 bytes: kept out
  gOrderHandler.AddOrder(b);
  OrderInfo c = Order("L1", "p", 4);  // a larger remainder keeps the old one and its time
  c.strApplyTime = "09:02:00";
  gOrderHandler.AddOrder(c);
  OrderInfo got;
  got.strLocalOrderNo = "L1";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(got));
  EXPECT_EQ(got.strStatus, "p");
  EXPECT_EQ(got.strOrderNo, "N1");
  EXPECT_EQ(got.nRemainAmount, 3);
  EXPECT_EQ(got.strApplyTime, "09:01:00");
  EXPECT_EQ(got.strMsg, "首次");
  OrderInfo byNo;
  // The entry was first stored without an order number, so this lookup works only if the merge
  // made N1 findable.
  byNo.strOrderNo = "N1";
  EXPECT_TRUE(gOrderHandler.FindOrderByOrderNo(byNo));
  EXPECT_EQ(byNo.strLocalOrderNo, "L1");
  // byNo still holds the fields of the hit above, so on a miss only the return value tells.
  byNo.strOrderNo = "N9";
  EXPECT_FALSE(gOrderHandler.FindOrderByOrderNo(byNo));
  std::vector<OrderInfo> all;
  gOrderHandler.GetOrderList(all, 0);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(Store, StatusPrecedence) {
  // Each row is the stored status, the incoming one and whether an update is needed. The stored c,
  // 2, d and s refuse what is tried on them. 1 may move on to o, but p does not go back to 1. An
  // equal status is an update for p, not for o or 1.
  struct Case {
    const char *stored, *status;
    bool answer;
  } cases[] = {{"c", "p", false}, {"2", "o", false}, {"d", "1", false}, {"s", "c", false},
               {"p", "1", false}, {"o", "o", false}, {"p", "p", true},  {"o", "c", true},
               {"1", "1", false}, {"1", "o", true},  {"3", "1", true},  {"", "o", true}};
  for (const Case& c : cases) {
    gOrderHandler.Clear();
    gOrderHandler.AddOrder(Order("L", c.stored));
    EXPECT_EQ(gOrderHandler.NeedUpdateOrder("L", c.status), c.answer) << c.stored << " -> " << c.status;
  }
  // An order the store does not know counts as needing the update.
  EXPECT_TRUE(gOrderHandler.NeedUpdateOrder("absent", "1"));
}

TEST_F(Store, BroadcastsReadTheStoreDuringTheSend) {
  // Has to exist before the first AddOrder, or that broadcast would be missed.
  StoreWatcher w;
  gOrderHandler.AddOrder(Order("L1", "o"));
  gOrderHandler.AddOrder(Order("L2", "o"));
  CancelInfo cancel;
  cancel.strLocalOrderNo = "L1";
  cancel.strMsg = "撤单成功";
  gOrderHandler.CancelOrder(cancel);
  CancelInfo unknown;
  unknown.strLocalOrderNo = "L9";
  gOrderHandler.CancelOrder(unknown);  // nothing, no broadcast
  MatchInfo m;
  m.strMatchNo = "M1";
  m.strOrderNo = "N2";
  m.MakeKey();
  EXPECT_EQ(m.strMatchKey, "M1N2");
  gOrderHandler.AddMatch(m);
  gOrderHandler.AddMatch(m);  // the same key again
  const auto& got = StoreWatcher::Got();
  // Six calls give four messages: two orders, one cancel and one match. The unknown cancel and the
  // repeated match send nothing.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].msg, global_msg::rec_entry_flow);
  EXPECT_EQ(got[0].ordersInStore, 1u);
  EXPECT_EQ(got[1].ordersInStore, 2u);
  EXPECT_EQ(got[2].msg, global_msg::rec_order_cancel);
  EXPECT_EQ(got[2].key, "L1");
  EXPECT_EQ(got[3].msg, global_msg::rec_match_flow);
  EXPECT_EQ(got[3].key, "M1N2");
  EXPECT_TRUE(gOrderHandler.IsMatchExist("M1", "N2"));
  // The key holds both numbers, so M1 under another order is a different match.
  EXPECT_FALSE(gOrderHandler.IsMatchExist("M1", "N3"));
  OrderInfo l1;
  l1.strLocalOrderNo = "L1";
  ASSERT_TRUE(gOrderHandler.FindOrderByLocalNo(l1));
  // CancelInfo was given no status here; CancelOrder sets d on the stored order itself.
  EXPECT_EQ(l1.strStatus, "d");
  EXPECT_EQ(l1.strMsg, "撤单成功");
}

TEST_F(Store, FiltersMatchesAndClear) {
  // One order for each status, with local numbers such as Lo and Lp, so the counts below are
  // numbers of statuses.
  for (const char* s : {"o", "p", "c", "d", "2", "3", "s", "1"}) gOrderHandler.AddOrder(Order(std::string("L") + s, s));
  struct Case {
    int filter;
    // Filter 0 gives all 8. Filters 1 to 3 add up to 7, so at least one status shows only under 0,
    // and the unknown filter 4 gives nothing rather than everything.
    size_t count;
  } cases[] = {{0, 8}, {1, 2}, {2, 4}, {3, 1}, {4, 0}};
  for (const Case& c : cases) {
    std::vector<OrderInfo> out;
    gOrderHandler.GetOrderList(out, c.filter);
    EXPECT_EQ(out.size(), c.count) << c.filter;
  }
  for (const char* no : {"M1", "M2"}) {
    MatchInfo m;
    m.strMatchNo = no;
    m.strOrderNo = "N1";
    m.MakeKey();
    gOrderHandler.AddMatch(m);
  }
  MatchInfo other;
  other.strMatchNo = "M1";
  other.strOrderNo = "N2";
  other.MakeKey();
  gOrderHandler.AddMatch(other);
  std::vector<MatchInfo> ofN1;
  gOrderHandler.GetMatchesOfOrder(ofN1, "N1");
  EXPECT_EQ(ofN1.size(), 2u);
  // an order's matches among the first ones stored
  EXPECT_EQ(gOrderHandler.GetMatchCount(), 3u);
  // The count limits how many stored matches are looked at, not how many are returned. The store
  // holds M1 of N1, M2 of N1, then M1 of N2: for N2 a count of 2 stops before its match, while 3
  // reaches it.
  struct Upto {
    const char* orderNo;
    size_t count;
    std::vector<std::string> matchNos;
  } upto[] = {{"N1", 1, {"M1"}}, {"N1", 3, {"M1", "M2"}}, {"N2", 2, {}}, {"N2", 3, {"M1"}}, {"N1", 0, {}}, {"N9", 3, {}}};
  for (const Upto& u : upto) {
    std::vector<MatchInfo> out;
    gOrderHandler.GetMatchesOfOrder(out, u.orderNo, u.count);
    std::vector<std::string> nos;
    for (const MatchInfo& m : out) nos.push_back(m.strMatchNo);
    EXPECT_EQ(nos, u.matchNos) << u.orderNo << " " << u.count;
  }
  std::vector<MatchInfo> all(5);
  gOrderHandler.GetMatchList(all);
  EXPECT_EQ(all.size(), 3u);  // replaced
  // A flag of 0 must leave the store as it is.
  gOrderHandler.ClearIfFlag(0);
  EXPECT_TRUE(gOrderHandler.IsOrderExist("Lo"));
  // Has to be in place before Clear, whose log line is checked below.
  sxl::Capture cap;
  // Called through the class name without an object, yet it empties the same store that
  // gOrderHandler reads.
  CAllMarketOrderHander::Clear();
  EXPECT_FALSE(gOrderHandler.IsOrderExist("Lo"));
  gOrderHandler.GetMatchList(all);
  EXPECT_TRUE(all.empty());
  ASSERT_FALSE(cap.lines().empty());
  // The line number in the text changes with the source, so only the parts around it are compared.
  EXPECT_NE(cap.lines().back().text.find("清理完毕,line:"), std::string::npos);
  EXPECT_NE(cap.lines().back().text.find(",func:CAllMarketOrderHander::Clear"), std::string::npos);
}

}  // namespace
