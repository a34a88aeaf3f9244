#include <gtest/gtest.h>

#include <thread>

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
