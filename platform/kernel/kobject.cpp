#include "plat/kobject.h"

#include "iocp.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace plat {

struct Waiter {
  std::condition_variable cv;
};

std::mutex& wait_mutex() {
  static std::mutex* m = new std::mutex;  // never destroyed: used during exit
  return *m;
}

void Waitable::wake_waiters_locked() {
  for (Waiter* w : waiters_) w->cv.notify_one();
}

size_t waiting_threads(HANDLE h) {
  auto w = kernel_handle_as<Waitable>(h);
  if (!w) {
    auto q = completion_queue_of(h);  // a completion port
    if (!q) return 0;
    std::lock_guard<std::mutex> lk(q->m);
    return (size_t)q->waiters;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  return w->waiters_.size();
}

namespace {
// A thread's waits: those it is blocked in now and the blocking waits it has begun. Kept
// with the thread (guarded by wait_mutex() while the thread is in the table).
struct BlockedWaits {
  int now = 0;
  unsigned entered = 0;
};
thread_local constinit BlockedWaits t_blocked;
// The threads blocked now, by the id their waits name, with their record; an entry goes when
// its wait ends, so the table holds no thread that has ended (guarded by wait_mutex()).
std::unordered_map<DWORD, BlockedWaits*>& blocked_threads() {
  static auto* m = new std::unordered_map<DWORD, BlockedWaits*>;
  return *m;
}

struct Registration {
  const std::shared_ptr<Waitable>* objs;
  DWORD n;
  Waiter* w;
  DWORD tid;
  bool on = false;
  void add() {
    for (DWORD i = 0; i < n; ++i) objs[i]->waiters_.push_back(w);
    if (t_blocked.now++ == 0) blocked_threads()[tid] = &t_blocked;
    ++t_blocked.entered;
    on = true;
  }
  ~Registration() {
    if (!on) return;
    for (DWORD i = 0; i < n; ++i) {
      auto& v = objs[i]->waiters_;
      auto it = std::find(v.begin(), v.end(), w);
      if (it != v.end()) v.erase(it);
    }
    if (--t_blocked.now == 0) blocked_threads().erase(tid);
  }
};
}  // namespace

bool thread_blocked(DWORD tid, unsigned* entered) {
  std::lock_guard<std::mutex> lk(wait_mutex());
  auto it = blocked_threads().find(tid);
  const bool blocked = it != blocked_threads().end();
  if (entered) *entered = blocked ? it->second->entered : 0;
  return blocked;
}

size_t blocked_thread_entries() {
  std::lock_guard<std::mutex> lk(wait_mutex());
  return blocked_threads().size();
}

DWORD wait_objects(const std::shared_ptr<Waitable>* objs, DWORD n, bool wait_all, DWORD timeout_ms, DWORD tid) {
  if (n == 0 || n > MAXIMUM_WAIT_OBJECTS) return WAIT_FAILED;
  for (DWORD i = 0; i < n; ++i)
    if (!objs[i]) return WAIT_FAILED;
  using clock = std::chrono::steady_clock;
  const bool forever = timeout_ms == INFINITE;
  const auto deadline = clock::now() + std::chrono::milliseconds(forever ? 0 : timeout_ms);

  std::unique_lock<std::mutex> lk(wait_mutex());
  Waiter w;
  Registration reg{objs, n, &w, tid};
  for (;;) {
    if (wait_all) {
      bool all = true;
      for (DWORD i = 0; i < n && all; ++i) all = objs[i]->signaled_locked(tid);
      if (all) {
        bool abandoned = false;
        for (DWORD i = 0; i < n; ++i) abandoned |= objs[i]->acquire_locked(tid);
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < n; ++i) {
        if (objs[i]->signaled_locked(tid)) {
          bool abandoned = objs[i]->acquire_locked(tid);
          return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        }
      }
    }
    if (!forever && clock::now() >= deadline) return WAIT_TIMEOUT;
    if (!reg.on) reg.add();
    if (forever)
      w.cv.wait(lk);
    else
      w.cv.wait_until(lk, deadline);
  }
}

HandleTable<KObject>& kernel_handles() {
  static auto* t = new HandleTable<KObject>;
  return *t;
}

HANDLE kernel_handle_add(std::shared_ptr<KObject> obj) {
  uint32_t v = kernel_handles().add(std::move(obj));
  return v ? handle_from_value(v) : nullptr;
}

std::shared_ptr<KObject> kernel_handle_get(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  uintptr_t raw = (uintptr_t)h;
  if (raw > 0xFFFFFFFFu) return nullptr;
  return kernel_handles().get((uint32_t)raw);
}

}  // namespace plat
