// Result tips list, the exported count, the alarm store and the shared records.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "InsInfo.h"
#include "TipsHandler.h"
#include "TradeType.h"
#include "scribex.h"

namespace {

// nId keeps its starting value of -1 here, since the list hands out the real id in Add.
ResultTip Tip(const char* msg) {
  ResultTip t;
  t.strMsg = msg;
  t.strTitle = "挂单成交";
  t.nType = 8;
  return t;
}

TEST(TipsHandler, IdsReadFlagsAndFilters) {
  CTipsHandler h;
  EXPECT_EQ(Tip("x").nId, -1);
  EXPECT_EQ(h.Add(Tip("a")), 0);
  EXPECT_EQ(h.Add(Tip("b")), 1);
  EXPECT_EQ(h.Add(Tip("c")), 2);
  h.SetRead(1);
  EXPECT_EQ(h.GetCount(), 3);
  EXPECT_EQ(h.GetCountByRead(0), 2);
  EXPECT_EQ(h.GetCountByRead(1), 1);

  // The five entries already in out must disappear: GetTips replaces the content and doesn't
  // append.
  std::vector<ResultTip> out(5);
  // The filter isn't the flag of GetCountByRead: here 0 gives all tips, 1 the read ones and
  // another value such as 7 the unread ones, while GetCountByRead(0) counts the unread.
  h.GetTips(out, 0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].strMsg, "c");
  h.GetTips(out, 1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nId, 1);
  h.GetTips(out, 7);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].nId, 0);
  EXPECT_EQ(out[1].nId, 2);

  ResultTip got;
  EXPECT_TRUE(h.GetTip(2, got));
  EXPECT_EQ(got.strMsg, "c");
  EXPECT_EQ(got.strTitle, "挂单成交");
  // Ids run from 0 to 2 here, so 3 is the first unused one and -1 is the id of a tip never added.
  EXPECT_FALSE(h.GetTip(3, got));
  EXPECT_FALSE(h.GetTip(-1, got));

  h.Clear();
  EXPECT_EQ(h.GetCount(), 0);
  // Clear also restarts the numbering, so an id kept from before may then name a different tip.
  EXPECT_EQ(h.Add(Tip("d")), 0);
}

TEST(TipsHandler, ConcurrentAddsGetDistinctIds) {
  CTipsHandler h;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) h.Add(Tip("t"));
    });
  // The threads add to h by reference, so all must have ended before it is read.
  for (auto& t : threads) t.join();
  std::vector<ResultTip> all;
  h.GetTips(all, 0);
  std::set<int> ids;
  for (const ResultTip& t : all) ids.insert(t.nId);
  // Four threads with 250 tips each make 1000. A repeated id would shrink the set, and a skipped
  // one would push the highest above 999.
  EXPECT_EQ(ids.size(), 1000u);
  EXPECT_EQ(*ids.rbegin(), 999);
}

TEST(TipsHandler, GetTipsCountOfTheGlobalList) {
  // The list is global, so it is emptied both before and after, to keep tips from passing between
  // tests.
  gTipsHandler.Clear();
  for (const char* m : {"a", "b", "c"}) gTipsHandler.Add(Tip(m));
  gTipsHandler.SetRead(1);
  int total = -1, unread = -1;
  // The result is the unread count, the same number as written to the second pointer. Either
  // pointer may be null.
  EXPECT_EQ(GetTipsCount(&total, &unread), 2);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(unread, 2);
  EXPECT_EQ(GetTipsCount(nullptr, nullptr), 2);
  gTipsHandler.Clear();
}

// The shared library exports GetTipsCount under its plain name and hides the rest.
TEST(TipsHandler, ExportedFromTheLibrary) {
  void* lib = dlopen((std::string(ZY_DIST_DIR) + "/libZYTrade.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // The type must match the exported function exactly, because dlsym returns a bare address and
  // checks nothing.
  typedef int (*Fn)(int*, int*);
  Fn fn = reinterpret_cast<Fn>(dlsym(lib, "GetTipsCount"));
  ASSERT_NE(fn, nullptr);
  int total = -1, unread = -1;
  EXPECT_EQ(fn(&total, &unread), 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(unread, 0);
  // Hidden symbols are looked up by their literal names. If a signature changes, its mangled name
  // here must change too, or the lookup would give null for any library.
  EXPECT_EQ(dlsym(lib, "gTipsHandler"), nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN11CTipsHandler3AddE9ResultTip"), nullptr);
  EXPECT_EQ(dlsym(lib, "_ZN12CResultTable5ParseERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), nullptr);
  dlclose(lib);
}

TEST(AlarmMgr, ClearLogsCleanUp) {
  sxl::Capture cap;
  gAlarmMgr.Clear();
  // This must be an ASSERT, since lines()[0] below needs at least one line.
  ASSERT_EQ(cap.count("清理完毕", "sys"), 1);
  EXPECT_EQ(cap.count("CAlarmMgr::Clear"), 1);
  EXPECT_EQ(cap.lines()[0].level, 4);
}

TEST(Records, InsInfo) {
  InsInfo empty;
  EXPECT_EQ(empty.strCode, "");
  EXPECT_EQ(empty.nExchType, 1);
  EXPECT_TRUE(empty.IsEmpty());
  InsInfo au("Au(T+D)");
  EXPECT_EQ(au.nExchType, 1);
  EXPECT_FALSE(au.IsEmpty());
  // Exchange type 0 makes a record empty even when it has a code.
  EXPECT_TRUE(InsInfo("Au(T+D)", 0).IsEmpty());
  InsInfo b;
  b.Assign("Au(T+D)", 1);
  EXPECT_EQ(b, au);
  EXPECT_NE(InsInfo("Au(T+D)", 2), au);
  EXPECT_LT(InsInfo("Ag", 9), InsInfo("Au", 0));  // code first
  EXPECT_LT(InsInfo("Au", 0), InsInfo("Au", 1));
  // A record must not be less than itself, which ordered containers and sorting rely on.
  EXPECT_FALSE(InsInfo("Au", 1) < InsInfo("Au", 1));
  EXPECT_LT(InsInfo("A"), InsInfo("\xB0\xA1"));  // byte order, not signed char
}

TEST(Records, TradeTypeRules) {
  const struct {
    int dir, kind, market;
    bool valid, dda, ma, longSide;
  } cases[] = {
      {1, 1, 0, true, false, false, false},  {2, 2, 2, true, false, false, false},
      {1, 2, 2, true, false, false, true},   {0, 0, 6, false, false, false, false},
      {1, 0, 6, true, false, false, false},  {1, 3, 1, true, false, false, true},
      {2, 3, 1, true, false, false, false},  {2, 4, 1, true, false, false, true},
      {1, 4, 1, true, false, false, false},  {2, 7, 1, true, false, false, true},
      {2, 8, 1, true, true, false, true},    {1, 9, 1, true, false, true, false},
  };
  for (const auto& c : cases) {
    TradeType t(c.dir, c.kind);
    SCOPED_TRACE(std::to_string(c.dir) + "/" + std::to_string(c.kind));
    EXPECT_EQ(t.GetMarketType(), c.market);
    EXPECT_EQ(t.IsValid(), c.valid);
    EXPECT_EQ(t.IsDDA(), c.dda);
    EXPECT_EQ(t.IsMA(), c.ma);
    EXPECT_EQ(t.IsDDAorMA(), c.dda || c.ma);
    EXPECT_EQ(t.IsLongSide(), c.longSide);
  }
  OrderCommon o;
  EXPECT_TRUE(o.insInfo.strCode.empty());
  EXPECT_EQ(o.tradeType.nDirection, 0);
  EXPECT_EQ(o.tradeType.nKind, 0);
  EXPECT_EQ(o.dPrice, 0.0);
  EXPECT_EQ(o.nAmount, 0);
  EXPECT_EQ(o.dPrice2, 0.0);
  EXPECT_TRUE(o.strPreOrderId.empty() && o.strText2.empty() && o.strOrderType.empty());
}

}  // namespace
