/*
 * Implements Windows synchronization objects, handles and thread-local storage on pthreads and the
 * wait core. Critical sections stand alone on a recursive mutex. Events and semaphores are
 * Waitable objects reached through handles: creation and opening go through a name table under
 * g_names_mutex, while state changes happen under wait_mutex() and then wake the waiters.
 * Thread-local slots are shared by the process, but their values live in each thread and are
 * matched to the slot's current owner by a generation number.
 */
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel1.h"
#include "plat/kobject.h"

using namespace plat;

// ---- critical sections ------------------------------------------------------------------
void InitializeCriticalSection(LPCRITICAL_SECTION cs) { InitializeCriticalSectionEx(cs, 0, 0); }
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) { return InitializeCriticalSectionEx(cs, spin, 0); }
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD spin, DWORD) {
  memset(cs, 0, sizeof *cs);
  // LockCount is -1 when idle and rises by one for each entry or waiting thread, so two nested
  // entries give LockCount 1 and RecursionCount 2.
  cs->LockCount = -1;
  cs->SpinCount = spin;
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  // The same thread may enter again while it holds the section; a default mutex could deadlock
  // there.
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->Mutex_, &a);
  pthread_mutexattr_destroy(&a);
  return TRUE;
}
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  DWORD old = (DWORD)cs->SpinCount;
  cs->SpinCount = spin;
  return old;
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  // Counted before the lock is taken, so threads blocked on the mutex show up in LockCount too.
  // The owner and recursion fields below need no atomics, as they are written with the mutex held.
  __atomic_add_fetch(&cs->LockCount, 1, __ATOMIC_SEQ_CST);
  pthread_mutex_lock(&cs->Mutex_);
  cs->OwningThread = (HANDLE)(uintptr_t)GetCurrentThreadId();
  ++cs->RecursionCount;
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (pthread_mutex_trylock(&cs->Mutex_) != 0) return FALSE;
  // Counted after the lock succeeds, so a failed try leaves LockCount as it was.
  __atomic_add_fetch(&cs->LockCount, 1, __ATOMIC_SEQ_CST);
  cs->OwningThread = (HANDLE)(uintptr_t)GetCurrentThreadId();
  ++cs->RecursionCount;
  return TRUE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // Leaving a section the thread does not own is a caller fault; ignore it rather
  // than corrupt the lock.
  if (cs->RecursionCount <= 0 || cs->OwningThread != (HANDLE)(uintptr_t)GetCurrentThreadId()) return;
  // The owner is cleared while the mutex is still held; after the unlock this write could wipe out
  // the next owner's id.
  if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
  __atomic_sub_fetch(&cs->LockCount, 1, __ATOMIC_SEQ_CST);
  pthread_mutex_unlock(&cs->Mutex_);
}
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_destroy(&cs->Mutex_);
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
}

// ---- events and semaphores ------------------------------------------------------------
namespace {

struct EventObj : Waitable {
  int kind() const override { return KOBJ_EVENT; }
  bool manual = false;
  bool on = false;
  size_t pulse_left = 0;  // waiters a PulseEvent still releases
  bool signaled_locked(DWORD) const override { return on; }
  bool acquire_locked(DWORD) override {
    // During a pulse each released waiter counts down. A manual event with three waiters starts at
    // 3 and turns off at the third acquire; an auto-reset event turns off at the first. Outside a
    // pulse, an acquire resets an auto-reset event and leaves a manual one on.
    if (pulse_left > 0) {
      if (--pulse_left == 0 || !manual) {
        pulse_left = 0;
        on = false;
      }
    } else if (!manual) {
      on = false;
    }
    return false;
  }
};

// The count stays between 0 and maximum: CreateSemaphoreA and ReleaseSemaphore check the upper
// bound, and acquire_locked relies on signaled_locked having been true under the same lock.
struct SemObj : Waitable {
  int kind() const override { return KOBJ_SEMAPHORE; }
  LONG count = 0, maximum = 1;
  bool signaled_locked(DWORD) const override { return count > 0; }
  bool acquire_locked(DWORD) override {
    --count;
    return false;
  }
};

// Named objects of this process
std::mutex g_names_mutex;
// Callers hold g_names_mutex. The weak pointers keep a name from holding its object alive, and the
// map is never destroyed, so it stays usable during static destruction at exit.
std::map<std::string, std::weak_ptr<KObject>>& names() {
  static auto* m = new std::map<std::string, std::weak_ptr<KObject>>;
  return *m;
}

// The caller holds g_names_mutex. An entry whose object is gone is erased and counts as not found,
// which frees the name for reuse. A live object of another kind sets wrong_type, because events
// and semaphores share one name space.
template <class T>
HANDLE open_named(const char* name, bool* wrong_type) {
  *wrong_type = false;
  auto it = names().find(name);
  if (it == names().end()) return nullptr;
  auto obj = it->second.lock();
  if (!obj) {
    names().erase(it);
    return nullptr;
  }
  if (!std::dynamic_pointer_cast<T>(obj)) {
    *wrong_type = true;
    return nullptr;
  }
  return kernel_handle_add(obj);
}

template <class T, class Init>
HANDLE create_named(const char* name, Init init) {
  // Held from the lookup to the insertion, so two threads creating the same name end up with one
  // object.
  std::lock_guard<std::mutex> lk(g_names_mutex);
  if (name && *name) {
    bool wrong = false;
    HANDLE h = open_named<T>(name, &wrong);
    if (wrong) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (h) {
      // The caller gets a valid handle together with this error code; init is not run, so the
      // existing object keeps its state. A new object sets NO_ERROR instead, which lets callers
      // tell the two apart.
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
  }
  auto obj = std::make_shared<T>();
  // The state is set before a handle or name makes the object reachable by other threads.
  init(*obj);
  HANDLE h = kernel_handle_add(obj);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (name && *name) names()[name] = obj;
  SetLastError(NO_ERROR);
  return h;
}

template <class T>
HANDLE open_existing(const char* name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lk(g_names_mutex);
  bool wrong = false;
  HANDLE h = open_named<T>(name, &wrong);
  if (!h) SetLastError(wrong ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
  return h;
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial, LPCSTR name) {
  return create_named<EventObj>(name, [&](EventObj& e) {
    e.manual = manual_reset;
    e.on = initial;
  });
}
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial, LPCSTR name) {
  return CreateEventA(sa, manual_reset, initial, name);
}
HANDLE CreateEventExA(LPSECURITY_ATTRIBUTES sa, LPCSTR name, DWORD flags, DWORD) {
  return CreateEventA(sa, (flags & CREATE_EVENT_MANUAL_RESET) != 0, (flags & CREATE_EVENT_INITIAL_SET) != 0, name);
}
HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return open_existing<EventObj>(name); }
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name) { return OpenEventA(access, inherit, name); }

namespace {
// Runs f on the event under wait_mutex(), so that f may change the state and call
// wake_waiters_locked in one step as seen by waiting threads.
template <class F>
BOOL with_event(HANDLE h, F f) {
  auto e = kernel_handle_as<EventObj>(h);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  f(*e);
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE ev) {
  return with_event(ev, [](EventObj& e) {
    e.on = true;
    // Drops a pulse still being counted down; otherwise its last acquire would switch off the
    // event just set.
    e.pulse_left = 0;
    e.wake_waiters_locked();
  });
}
BOOL ResetEvent(HANDLE ev) {
  return with_event(ev, [](EventObj& e) {
    e.on = false;
    e.pulse_left = 0;
  });
}
// Releases the threads waiting at the moment (one for an auto-reset event) and leaves
// the event reset; with nobody waiting it only resets it.
BOOL PulseEvent(HANDLE ev) {
  return with_event(ev, [](EventObj& e) {
    if (e.waiters_.empty()) {
      e.on = false;
      return;
    }
    e.on = true;
    // The number of waiters is taken now, under the lock, so the event turns off after that many
    // acquires.
    e.pulse_left = e.manual ? e.waiters_.size() : 1;
    e.wake_waiters_locked();
  });
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCSTR name) {
  // Checked before the name lookup, so bad counts fail even when a semaphore of that name exists.
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return create_named<SemObj>(name, [&](SemObj& s) {
    s.count = initial;
    s.maximum = maximum;
  });
}
HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name) {
  return CreateSemaphoreA(sa, initial, maximum, name);
}
HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) { return open_existing<SemObj>(name); }
HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCSTR name) { return OpenSemaphoreA(access, inherit, name); }
BOOL ReleaseSemaphore(HANDLE sem, LONG count, LPLONG previous) {
  auto s = kernel_handle_as<SemObj>(sem);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  // The release is all or nothing: with maximum 5 and count 4, releasing 2 fails and changes
  // neither the count nor *previous. The sum is made in 64 bits because two large LONG values
  // would overflow.
  if ((int64_t)s->count + count > s->maximum) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previous) *previous = s->count;
  s->count += count;
  s->wake_waiters_locked();
  return TRUE;
}

// ---- handles -------------------------------------------------------------------------------
BOOL CloseHandle(HANDLE h) {
  if (h == GetCurrentProcess() || h == GetCurrentThread()) return TRUE;
  uintptr_t raw = (uintptr_t)h;
  // Table handles are 32-bit. A larger value is refused before the cast, since 0x100000005 would
  // be cut to 5 and close someone else's handle.
  if (!h || raw > 0xFFFFFFFFu || !kernel_handles().remove((uint32_t)raw)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE src_process, HANDLE src, HANDLE dst_process, LPHANDLE dst, DWORD, BOOL, DWORD options) {
  if (src_process != GetCurrentProcess() || dst_process != GetCurrentProcess()) {
    SetLastError(ERROR_ACCESS_DENIED);  // handles of other processes are out of reach
    return FALSE;
  }
  std::shared_ptr<KObject> obj;
  if (src == GetCurrentThread()) {
    // a real handle to the calling thread: the wait core's object for this thread
    obj = current_thread_object();
  } else {
    obj = kernel_handle_get(src);
  }
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // obj holds a reference, so closing the source cannot destroy the object before the new handle
  // is added. With a null dst the call ends after this step.
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(src);
  if (!dst) return TRUE;
  HANDLE h = kernel_handle_add(obj);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *dst = h;
  return TRUE;
}

BOOL SetHandleInformation(HANDLE h, DWORD, DWORD) {
  if (!kernel_handle_get(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// ---- thread-local storage ----------------------------------------------------------------
namespace {
constexpr DWORD kTlsSlots = 1088;
std::mutex g_tls_mutex;
bool g_tls_used[kTlsSlots];
// TlsAlloc raises the slot's generation, and a thread's value counts when its stored generation
// matches. A value set at generation 1 reads as null once the slot has been freed and allocated
// again as generation 2, without touching other threads' storage.
std::atomic<uint32_t> g_tls_gen[kTlsSlots];
struct TlsValues {
  void* v[kTlsSlots] = {};
  uint32_t gen[kTlsSlots] = {};
};
thread_local TlsValues t_tls;
}  // namespace

DWORD TlsAlloc() {
  std::lock_guard<std::mutex> lk(g_tls_mutex);
  for (DWORD i = 0; i < kTlsSlots; ++i)
    if (!g_tls_used[i]) {
      g_tls_used[i] = true;
      g_tls_gen[i].fetch_add(1);  // values of an earlier owner of the slot read as null
      return i;
    }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}
BOOL TlsFree(DWORD index) {
  std::lock_guard<std::mutex> lk(g_tls_mutex);
  if (index >= kTlsSlots || !g_tls_used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_tls_used[index] = false;
  return TRUE;
}
LPVOID TlsGetValue(DWORD index) {
  if (index >= kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A stored null is a valid result, so the last error is cleared to tell it from a bad index.
  SetLastError(NO_ERROR);
  if (t_tls.gen[index] != g_tls_gen[index].load()) return nullptr;
  return t_tls.v[index];
}
BOOL TlsSetValue(DWORD index, LPVOID value) {
  if (index >= kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_tls.v[index] = value;
  // Stamps the value with the current owner's generation; without it TlsGetValue would go on
  // returning null.
  t_tls.gen[index] = g_tls_gen[index].load();
  return TRUE;
}
