#include <limits.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

#include "kernel1.h"
#include "plat/kobject.h"
#include "plat/kernel2.h"

namespace plat {
namespace {

#define HANDLE_CURRENT_PROCESS ((HANDLE)(LONG_PTR)-1)
#define HANDLE_CURRENT_THREAD ((HANDLE)(LONG_PTR)-2)

std::atomic<DWORD> g_next_tid{0x100};

struct ThreadObj : Waitable {
  int kind() const override { return KOBJ_THREAD; }
  bool signaled_locked(DWORD) const override { return done; }
  DWORD tid = 0;
  // all guarded by wait_mutex()
  bool done = false;
  DWORD exit_code = STILL_ACTIVE;
  int suspend = 0;
  bool parked = false;  // held at a wait point by a suspension
  bool terminate = false;
  DWORD term_code = 0;
  int priority = THREAD_PRIORITY_NORMAL;
  std::condition_variable resume_cv;
};

// The calling thread's object, made on first use; its end marks the object done.
struct Self {
  std::shared_ptr<ThreadObj> obj;
  DWORD code = 0;
  ~Self() {
    if (!obj) return;
    std::lock_guard<std::mutex> lk(wait_mutex());
    obj->done = true;
    obj->exit_code = obj->terminate ? obj->term_code : code;
    obj->wake_waiters_locked();
  }
};
thread_local Self t_self;
thread_local DWORD t_tid = 0;

DWORD self_tid() {
  if (!t_tid) t_tid = g_next_tid.fetch_add(4);
  return t_tid;
}

const std::shared_ptr<ThreadObj>& self_obj() {
  if (!t_self.obj) {
    auto o = std::make_shared<ThreadObj>();
    o->tid = self_tid();
    t_self.obj = o;
  }
  return t_self.obj;
}

std::shared_ptr<ThreadObj> thread_of(HANDLE h) {
  if (h == HANDLE_CURRENT_THREAD) return self_obj();
  return kernel_handle_as<ThreadObj>(h);
}

struct Start {
  std::shared_ptr<ThreadObj> obj;
  DWORD (*fn)(void*) = nullptr;
  unsigned (*fn_crt)(void*) = nullptr;
  void (*fn_plain)(void*) = nullptr;
  void* arg = nullptr;
  HANDLE self_close = nullptr;  // _beginthread: the thread closes its handle
};

[[noreturn]] void exit_now(DWORD code) {
  t_self.code = code;
  if (t_self.obj) {
    std::lock_guard<std::mutex> lk(wait_mutex());
    if (t_self.obj->terminate) t_self.code = t_self.obj->term_code;
  }
  pthread_exit(nullptr);
}

void* trampoline(void* p) {
  std::unique_ptr<Start> s(static_cast<Start*>(p));
  t_tid = s->obj->tid;
  t_self.obj = s->obj;
  crash_prepare_thread();  // alternate signal stack, so a stack overflow reaches the crash filter
  thread_checkpoint();  // CREATE_SUSPENDED waits here for ResumeThread
  DWORD code = 0;
  if (s->fn) code = s->fn(s->arg);
  else if (s->fn_crt) code = s->fn_crt(s->arg);
  else if (s->fn_plain) s->fn_plain(s->arg);
  t_self.code = code;
  if (s->self_close) CloseHandle(s->self_close);
  return nullptr;
}

HANDLE start_thread(std::unique_ptr<Start> s, SIZE_T stack, DWORD flags, DWORD* tid_out) {
  auto obj = std::make_shared<ThreadObj>();
  obj->tid = g_next_tid.fetch_add(4);
  if (flags & CREATE_SUSPENDED) obj->suspend = 1;
  s->obj = obj;
  HANDLE h = kernel_handle_add(obj);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool self_close = s->self_close != nullptr;
  if (self_close) s->self_close = h;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack) {
    size_t sz = std::max<size_t>(stack, PTHREAD_STACK_MIN);
    sz = (sz + 65535) & ~(size_t)65535;
    pthread_attr_setstacksize(&attr, sz);
  }
  pthread_t pt;
  Start* raw = s.release();
  int rc = pthread_create(&pt, &attr, trampoline, raw);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete raw;
    kernel_handles().remove(handle_value(h));
    SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_GEN_FAILURE);
    return nullptr;
  }
  if (tid_out) *tid_out = obj->tid;
  return h;
}

}  // namespace

void thread_checkpoint() {
  const auto& o = t_self.obj;
  if (!o) return;
  std::unique_lock<std::mutex> lk(wait_mutex());
  o->parked = true;
  while (o->suspend > 0 && !o->terminate) o->resume_cv.wait(lk);
  o->parked = false;
  if (o->terminate) {
    lk.unlock();
    exit_now(o->term_code);
  }
}

std::shared_ptr<KObject> current_thread_object() { return self_obj(); }

bool thread_parked(HANDLE thread) {
  auto t = thread_of(thread);
  if (!t) return false;
  std::lock_guard<std::mutex> lk(wait_mutex());
  return t->parked && t->suspend > 0;
}

}  // namespace plat

using namespace plat;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_unique<Start>();
  s->fn = start;
  s->arg = param;
  return start_thread(std::move(s), stack, flags, thread_id);
}

uintptr_t _beginthreadex(void*, unsigned stack, unsigned(__stdcall* start)(void*), void* arg, unsigned flags,
                         unsigned* thread_id) {
  if (!start) {
    errno = EINVAL;
    return 0;
  }
  auto s = std::make_unique<Start>();
  s->fn_crt = start;
  s->arg = arg;
  DWORD tid = 0;
  HANDLE h = start_thread(std::move(s), stack, flags, &tid);
  if (h && thread_id) *thread_id = tid;
  if (!h) errno = EAGAIN;
  return (uintptr_t)h;
}

uintptr_t _beginthread(void(__cdecl* start)(void*), unsigned stack, void* arg) {
  if (!start) {
    errno = EINVAL;
    return (uintptr_t)-1;
  }
  auto s = std::make_unique<Start>();
  s->fn_plain = start;
  s->arg = arg;
  s->self_close = (HANDLE)1;
  HANDLE h = start_thread(std::move(s), stack, 0, nullptr);
  if (!h) {
    errno = EAGAIN;
    return (uintptr_t)-1;
  }
  return (uintptr_t)h;
}

void _endthreadex(unsigned code) { exit_now(code); }
void _endthread() { exit_now(0); }
void ExitThread(DWORD code) { exit_now(code); }

DWORD ResumeThread(HANDLE thread) {
  auto t = thread_of(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return (DWORD)-1;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  int prev = t->suspend;
  if (t->suspend > 0 && --t->suspend == 0) t->resume_cv.notify_all();
  return (DWORD)prev;
}

DWORD SuspendThread(HANDLE thread) {
  auto t = thread_of(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return (DWORD)-1;
  }
  int prev;
  {
    std::lock_guard<std::mutex> lk(wait_mutex());
    if (t->suspend >= 127) {
      SetLastError(ERROR_SIGNAL_REFUSED);
      return (DWORD)-1;
    }
    prev = t->suspend++;
  }
  if (t == t_self.obj) thread_checkpoint();
  return (DWORD)prev;
}

BOOL TerminateThread(HANDLE thread, DWORD code) {
  auto t = thread_of(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lk(wait_mutex());
    if (!t->done && !t->terminate) {
      t->terminate = true;
      t->term_code = code;
      t->resume_cv.notify_all();
    }
  }
  if (t == t_self.obj) thread_checkpoint();
  return TRUE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code) {
  auto t = thread_of(thread);
  if (!t || !code) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  *code = t->done ? t->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId() { return self_tid(); }
HANDLE GetCurrentThread() { return HANDLE_CURRENT_THREAD; }
DWORD GetCurrentProcessId() { return (DWORD)getpid(); }
HANDLE GetCurrentProcess() { return HANDLE_CURRENT_PROCESS; }

DWORD GetThreadId(HANDLE thread) {
  auto t = thread_of(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return t->tid;
}

// Priorities are recorded only: Linux threads of one user cannot be raised.
BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto t = thread_of(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  t->priority = priority;
  return TRUE;
}
int GetThreadPriority(HANDLE thread) {
  auto t = thread_of(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  return t->priority;
}

void Sleep(DWORD ms) { SleepEx(ms, FALSE); }

DWORD SleepEx(DWORD ms, BOOL) {
  thread_checkpoint();
  if (ms == INFINITE) {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::hours(1));
      thread_checkpoint();
    }
  }
  if (ms == 0)
    sched_yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  thread_checkpoint();
  return 0;
}

BOOL SwitchToThread() {
  thread_checkpoint();
  sched_yield();
  return TRUE;
}

// ---- waits ----------------------------------------------------------------------------
namespace {
std::shared_ptr<Waitable> waitable_of(HANDLE h) {
  if (h == HANDLE_CURRENT_THREAD) return self_obj();
  return kernel_handle_as<Waitable>(h);
}
}  // namespace

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjectsEx(1, &h, FALSE, ms, FALSE); }
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL alertable) { return WaitForMultipleObjectsEx(1, &h, FALSE, ms, alertable); }
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms) {
  return WaitForMultipleObjectsEx(count, handles, wait_all, ms, FALSE);
}
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms, BOOL) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::shared_ptr<Waitable> objs[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = waitable_of(handles[i]);
    if (!objs[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (wait_all)
      for (DWORD j = 0; j < i; ++j)
        if (objs[j] == objs[i]) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
  }
  thread_checkpoint();
  DWORD r = wait_objects(objs, count, wait_all, ms, self_tid());
  thread_checkpoint();
  return r;
}
