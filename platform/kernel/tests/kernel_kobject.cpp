#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "plat/kobject.h"

namespace {

struct Flag : plat::Waitable {
  bool on = false;
  bool auto_reset = false;
  int kind() const override { return plat::KOBJ_OTHER; }
  bool signaled_locked(DWORD) const override { return on; }
  bool acquire_locked(DWORD) override {
    if (auto_reset) on = false;
    return false;
  }
  void set() {
    std::lock_guard<std::mutex> lk(plat::wait_mutex());
    on = true;
    wake_waiters_locked();
  }
};

TEST(HandleTable, StaleValueIsNotResolved) {
  plat::HandleTable<int> t;
  uint32_t a = t.add(std::make_shared<int>(1));
  ASSERT_NE(a, 0u);
  EXPECT_LT(a, 0x80000000u);
  EXPECT_EQ(a & 3u, 0u);
  ASSERT_TRUE(t.remove(a));
  EXPECT_EQ(t.get(a), nullptr);
  EXPECT_EQ(t.remove(a), nullptr);
  // the freed slot is not handed out again at once
  for (int i = 0; i < 10; ++i) EXPECT_NE(t.add(std::make_shared<int>(i)), a);
}

TEST(WaitObjects, AnyAllAndTimeout) {
  auto a = std::make_shared<Flag>(), b = std::make_shared<Flag>();
  std::shared_ptr<plat::Waitable> objs[2] = {a, b};
  EXPECT_EQ(plat::wait_objects(objs, 2, false, 0, 1), WAIT_TIMEOUT);
  b->set();
  EXPECT_EQ(plat::wait_objects(objs, 2, false, 0, 1), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(plat::wait_objects(objs, 2, true, 20, 1), WAIT_TIMEOUT);
  std::thread t([&] { a->set(); });
  EXPECT_EQ(plat::wait_objects(objs, 2, true, INFINITE, 1), WAIT_OBJECT_0);
  t.join();
}

TEST(WaitObjects, AutoResetReleasesOneWaiter) {
  auto a = std::make_shared<Flag>();
  a->auto_reset = true;
  std::shared_ptr<plat::Waitable> objs[1] = {a};
  a->set();
  EXPECT_EQ(plat::wait_objects(objs, 1, false, 0, 1), WAIT_OBJECT_0);
  EXPECT_EQ(plat::wait_objects(objs, 1, false, 0, 1), WAIT_TIMEOUT);
}

}  // namespace

// The record of a thread's waits goes with the thread: threads that each block once and end
// leave no entries behind.
TEST(WaitObjectsRepairs, BlockedThreadTableStaysFlat) {
  auto never = std::make_shared<Flag>();
  const size_t before = plat::blocked_thread_entries();
  size_t peak = 0;
  constexpr DWORD kThreads = 10000, kBatch = 100;
  for (DWORD first = 0; first < kThreads; first += kBatch) {
    std::vector<std::thread> batch;
    for (DWORD i = first; i < first + kBatch; ++i)
      batch.emplace_back([&, i] {
        std::shared_ptr<plat::Waitable> objs[1] = {never};
        EXPECT_EQ(plat::wait_objects(objs, 1, false, 1, 0x40000 + i), WAIT_TIMEOUT);
      });
    for (auto& t : batch) t.join();
    peak = std::max(peak, plat::blocked_thread_entries());
  }
  EXPECT_LE(peak, before + kBatch);
  EXPECT_EQ(plat::blocked_thread_entries(), before);
  // a blocked thread is seen, and its entry goes with its wait
  std::thread t([&] {
    std::shared_ptr<plat::Waitable> objs[1] = {never};
    plat::wait_objects(objs, 1, false, INFINITE, 0x7777);
  });
  unsigned entered = 0;
  while (!plat::thread_blocked(0x7777, &entered)) std::this_thread::yield();
  EXPECT_EQ(entered, 1u);
  never->set();
  t.join();
  EXPECT_FALSE(plat::thread_blocked(0x7777));
  EXPECT_EQ(plat::blocked_thread_entries(), before);
}
