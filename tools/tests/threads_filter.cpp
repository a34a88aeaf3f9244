// The repeat filter.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "ZYTools.h"
#include "threads_support.h"

using namespace ZYNS;
using thrtest::sleep_ms;
using thrtest::wait_until;

namespace {

// A tag in deleted but not in ran belongs to an item that was dropped without running.
struct Log {
  thrtest::Record<std::string> ran;      // tag and the clock when it ran
  thrtest::Record<std::string> deleted;  // tags deleted
  thrtest::Record<LONG> ran_at;
};

// Must be created with new, because Delete ends its life. The log is held by reference and has to
// outlive the filter, which may still delete pending items in its destructor.
struct Item : IWorkPara {
  Log& log;
  std::string tag;
  std::function<void()> extra;
  Item(Log& l, std::string t, std::function<void()> e = nullptr) : log(l), tag(std::move(t)), extra(std::move(e)) {}
  void DoWork() override {
    log.ran.add(tag);
    log.ran_at.add(win_clock());
    // Called after the tag is recorded, so whatever it files shows up later in the log.
    if (extra) extra();
  }
  void Delete() override {
    // The tag has to be saved first, since no member may be touched after the object deletes
    // itself.
    log.deleted.add(tag);
    delete this;
  }
};

TEST(FilterRepeatWork, BurstInOneSlotRunsOnlyTheLastItemAfterTheInterval) {
  Log log;
  CFilterRepeatWork f;
  f.Start();
  LONG t0 = win_clock();
  f.AddWork(1, new Item(log, "A"), 1);
  sleep_ms(200);
  f.AddWork(1, new Item(log, "B"), 1);
  EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"A"}));  // at the moment B is filed
  sleep_ms(200);
  // Filed about 400 ms after A. Were the wait restarted by each filing, C would be due near 1400
  // ms instead of 1000.
  f.AddWork(1, new Item(log, "C"), 1);
  EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(log.ran.size(), 0u);
  ASSERT_TRUE(wait_until([&] { return log.ran.size() == 1; }));
  EXPECT_EQ(log.ran.get(), (std::vector<std::string>{"C"}));
  EXPECT_GE(log.ran_at.get()[0] - t0, 1000);  // counted from A, never earlier
  // The wait above ends as soon as DoWork records C, before its Delete. The pause leaves time for
  // that and would also expose a second run.
  sleep_ms(300);
  EXPECT_EQ(log.ran.size(), 1u);
  EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"A", "B", "C"}));
  f.Stop();
}

TEST(FilterRepeatWork, IntervalZeroKeepsTheSlotsIntervalAndSetIntervalCreatesTheSlot) {
  Log log;
  CFilterRepeatWork f;
  f.SetWorkMinInterval(4, 1);  // a slot not yet filed
  f.SetWorkMinInterval(4, 0);  // ignored
  f.Start();
  LONG t0 = win_clock();
  f.AddWork(4, new Item(log, "x"), 0);
  ASSERT_TRUE(wait_until([&] { return log.ran.size() == 1; }, 8000));  // 1 s, not the 60 s default
  EXPECT_GE(log.ran_at.get()[0] - t0, 1000);
  // A fresh slot without an interval waits the default minute.
  f.AddWork(2, new Item(log, "y"), 0);
  // Longer than the 1 second interval of slot 4 but far below a minute, so y would have run by now
  // had it picked up the short interval.
  sleep_ms(1500);
  EXPECT_EQ(log.ran.size(), 1u);
  f.Stop();
  f.Clear();
  EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"x", "y"}));
}

TEST(FilterRepeatWork, DueSlotsRunInSlotOrderAndItemsFiledWhileStoppedWait) {
  Log log;
  CFilterRepeatWork f;
  f.AddWork(3, new Item(log, "s3"), 1);
  // Filed after slot 3 on purpose: both are due once the worker starts, so s1 running first shows
  // that the slot number decides, not the filing order.
  f.AddWork(1, new Item(log, "s1"), 1);
  sleep_ms(1100);
  EXPECT_EQ(log.ran.size(), 0u);  // no worker yet
  f.Start();
  ASSERT_TRUE(wait_until([&] { return log.ran.size() == 2; }));
  EXPECT_EQ(log.ran.get(), (std::vector<std::string>{"s1", "s3"}));
  f.Stop();
}

TEST(FilterRepeatWork, ClearAndDestructionDeletePendingItemsUnrun) {
  Log log;
  {
    // The inner block destroys the filter before the final checks, while the log lives on to
    // receive the last Delete.
    CFilterRepeatWork f;
    f.Start();
    // With 30 seconds to wait, nothing comes due during the test, so each deletion seen is of an
    // unrun item.
    f.AddWork(0, new Item(log, "a"), 30);
    f.AddWork(20, new Item(log, "b"), 30);
    f.Clear();
    EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"a", "b"}));
    f.AddWork(5, new Item(log, "c"), 30);  // slots are created again
    f.Stop();
  }
  EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(log.ran.size(), 0u);
}

TEST(FilterRepeatWork, AnItemMayFileUnderItsOwnSlotWhileItRuns) {
  Log log;
  CFilterRepeatWork f;
  f.Start();
  // The inner AddWork is called from within DoWork, so the filter has to accept an item for a slot
  // whose current item has not yet returned or been deleted.
  f.AddWork(0, new Item(log, "first", [&] { f.AddWork(0, new Item(log, "second"), 1); }), 1);
  ASSERT_TRUE(wait_until([&] { return log.ran.size() == 2; }));
  EXPECT_EQ(log.ran.get(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(log.deleted.get(), (std::vector<std::string>{"first", "second"}));
  f.Stop();
}

}  // namespace
