// Layer-internal: handle tables with generation counts and the waitable-object core
// shared by every kernel object (events, mutexes, semaphores, threads, processes,
// timers, pipes, message queues).
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "wintypes.h"
#include "winerror.h"

namespace plat {

// A table of objects addressed by 32-bit values: index in bits 2..19 (plus one),
// generation in bits 20..30; a freed slot goes to the back of a FIFO so that a
// value is not handed out again soon, and its generation changes when it is.
template <class T>
class HandleTable {
 public:
  static constexpr uint32_t kMaxSlots = (1u << 18) - 1;

  uint32_t add(std::shared_ptr<T> obj) {
    std::lock_guard<std::mutex> lk(m_);
    uint32_t idx;
    if (free_.size() > 64 || (slots_.size() >= kMaxSlots && !free_.empty())) {
      idx = free_.front();
      free_.pop_front();
    } else if (slots_.size() < kMaxSlots) {
      idx = (uint32_t)slots_.size();
      slots_.emplace_back();
    } else {
      return 0;
    }
    Slot& s = slots_[idx];
    s.obj = std::move(obj);
    return encode(idx, s.gen);
  }

  std::shared_ptr<T> get(uint32_t value) const {
    std::lock_guard<std::mutex> lk(m_);
    const Slot* s = find(value);
    return s ? s->obj : nullptr;
  }

  // Lookups for walks over many entries: while the lock is held, peek answers without
  // taking a reference (the table keeps the object alive). Nothing that uses the table
  // may be called meanwhile.
  std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(m_); }
  T* peek(const std::unique_lock<std::mutex>&, uint32_t value) const {
    const Slot* s = find(value);
    return s ? s->obj.get() : nullptr;
  }

  // Removes the entry and returns its object (null when the value is stale).
  std::shared_ptr<T> remove(uint32_t value) {
    std::lock_guard<std::mutex> lk(m_);
    Slot* s = const_cast<Slot*>(find(value));
    if (!s) return nullptr;
    std::shared_ptr<T> obj = std::move(s->obj);
    s->obj.reset();
    s->gen = (s->gen + 1) & 0x7FF;
    free_.push_back(((value >> 2) & 0x3FFFF) - 1);
    return obj;
  }

  // Calls f(value, shared_ptr<T>) for each live entry, on a snapshot.
  template <class F>
  void for_each(F&& f) const {
    std::vector<std::pair<uint32_t, std::shared_ptr<T>>> snap;
    {
      std::lock_guard<std::mutex> lk(m_);
      for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].obj) snap.emplace_back(encode(i, slots_[i].gen), slots_[i].obj);
    }
    for (auto& e : snap) f(e.first, e.second);
  }

 private:
  struct Slot {
    std::shared_ptr<T> obj;
    uint32_t gen = 1;
  };
  static uint32_t encode(uint32_t idx, uint32_t gen) { return (gen << 20) | ((idx + 1) << 2); }
  const Slot* find(uint32_t value) const {
    if (value & 3) return nullptr;
    uint32_t idx1 = (value >> 2) & 0x3FFFF;
    if (idx1 == 0 || idx1 > slots_.size()) return nullptr;
    const Slot& s = slots_[idx1 - 1];
    if (!s.obj || s.gen != ((value >> 20) & 0x7FF)) return nullptr;
    return &s;
  }
  mutable std::mutex m_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
};

inline uint32_t handle_value(const void* h) { return (uint32_t)(uintptr_t)h; }
inline HANDLE handle_from_value(uint32_t v) { return (HANDLE)(uintptr_t)v; }

enum KObjectKind {
  KOBJ_EVENT = 1, KOBJ_MUTEX, KOBJ_SEMAPHORE, KOBJ_THREAD, KOBJ_PROCESS, KOBJ_FILE,
  KOBJ_FIND, KOBJ_TIMER, KOBJ_PIPE, KOBJ_IOCP, KOBJ_QUEUE, KOBJ_MAPPING, KOBJ_SNAPSHOT,
  KOBJ_SOCKETLIKE, KOBJ_REGKEY, KOBJ_OTHER
};

struct KObject {
  virtual ~KObject() = default;
  virtual int kind() const = 0;
};

struct Waiter;

// A waitable object. Its signal state is read and changed only under wait_mutex();
// after a change that may satisfy a wait, the changer calls wake_waiters_locked().
class Waitable : public KObject {
 public:
  // Is the object signalled for thread tid? (wait_mutex() held)
  virtual bool signaled_locked(DWORD tid) const = 0;
  // A wait on it was satisfied: auto-reset events reset, semaphores count down,
  // mutexes take the owner. Returns true if the mutex was abandoned. (wait_mutex() held)
  virtual bool acquire_locked(DWORD tid) { return false; }
  void wake_waiters_locked();

  std::vector<Waiter*> waiters_;  // guarded by wait_mutex()
};

std::mutex& wait_mutex();

// The wait of WaitForMultipleObjects: returns WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i,
// WAIT_TIMEOUT or WAIT_FAILED. tid is the calling thread's id.
DWORD wait_objects(const std::shared_ptr<Waitable>* objs, DWORD n, bool wait_all, DWORD timeout_ms, DWORD tid);

// What a test can observe of a wait: the threads waiting on the object now, and whether a
// suspended thread is held at its wait point (it runs no code until resumed).
size_t waiting_threads(HANDLE h);
bool thread_parked(HANDLE thread);
// Whether the thread (by id) is blocked in a wait on kernel objects now: it found nothing
// signalled and sleeps until something is. entered (optional): while it is blocked, the
// blocking waits it has begun so far, which tells a new wait from one that has not yet seen
// its wake; 0 when it is not blocked.
bool thread_blocked(DWORD tid, unsigned* entered = nullptr);
// The entries of the blocked-thread table: one per thread blocked now.
size_t blocked_thread_entries();

// The kernel-object handle table (CloseHandle, DuplicateHandle, waits).
HandleTable<KObject>& kernel_handles();
HANDLE kernel_handle_add(std::shared_ptr<KObject> obj);
std::shared_ptr<KObject> kernel_handle_get(HANDLE h);
template <class T>
std::shared_ptr<T> kernel_handle_as(HANDLE h) {
  return std::dynamic_pointer_cast<T>(kernel_handle_get(h));
}

}  // namespace plat
