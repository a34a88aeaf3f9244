// Multimedia timers: one timer thread sleeping on a condition variable until the next
// due time (steady clock, no spinning). Periodic timers keep their phase: the next due
// time is the previous one plus the period, re-based only when the thread fell behind.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Timer {
  UINT id = 0;
  UINT delay = 0;
  bool periodic = false;
  LPTIMECALLBACK cb = nullptr;
  DWORD_PTR user = 0;
  UINT flags = 0;
  Clock::time_point due;
};

struct State {
  std::mutex m;
  std::condition_variable wake;      // the timer thread
  std::condition_variable finished;  // killers waiting for a running callback
  std::map<UINT, std::shared_ptr<Timer>> timers;
  std::set<std::pair<Clock::time_point, UINT>> queue;
  UINT next_id = 1;
  UINT running = 0;
  bool started = false;
  // the due time the thread sleeps until (max: no timer); min while it is awake, as it
  // looks at the queue again before sleeping
  Clock::time_point sleeping_until = Clock::time_point::min();
  std::atomic<DWORD> thread_id{0};
};

State& st() {
  static State* s = new State;  // the thread outlives static destruction
  return *s;
}

std::atomic<plat::SendBlockedQuery> g_blocked_query{nullptr};

void fire(const Timer& t) {
  if (t.flags & TIME_CALLBACK_EVENT_PULSE)
    PulseEvent((HANDLE)(void*)t.cb);
  else if (t.flags & TIME_CALLBACK_EVENT_SET)
    SetEvent((HANDLE)(void*)t.cb);
  else
    t.cb(t.id, 0, t.user, 0, 0);
}

void run() {
  State& s = st();
  s.thread_id = GetCurrentThreadId();
  std::unique_lock<std::mutex> lk(s.m);
  for (;;) {
    if (s.queue.empty()) {
      s.sleeping_until = Clock::time_point::max();
      s.wake.wait(lk);
      s.sleeping_until = Clock::time_point::min();
      continue;
    }
    auto first = *s.queue.begin();
    auto now = Clock::now();
    if (first.first > now) {
      s.sleeping_until = first.first;
      s.wake.wait_until(lk, first.first);
      s.sleeping_until = Clock::time_point::min();
      continue;
    }
    s.queue.erase(s.queue.begin());
    auto it = s.timers.find(first.second);
    if (it == s.timers.end()) continue;
    std::shared_ptr<Timer> t = it->second;
    if (t->periodic) {
      auto period = std::chrono::milliseconds(t->delay);
      t->due += period;
      if (t->due + period < now) t->due = now + period;  // fell far behind: no burst
      s.queue.insert({t->due, t->id});
    } else {
      s.timers.erase(it);
    }
    s.running = t->id;
    lk.unlock();
    fire(*t);
    lk.lock();
    s.running = 0;
    s.finished.notify_all();
  }
}

}  // namespace

namespace plat {
void set_sendmessage_blocked_query(SendBlockedQuery q) { g_blocked_query = q; }
DWORD mmtimer_thread_id() { return st().thread_id; }
}  // namespace plat

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK cb, DWORD_PTR user, UINT flags) {
  if (delay < 1 || delay > 1000000 || !cb) return 0;
  State& s = st();
  std::lock_guard<std::mutex> lk(s.m);
  if (!s.started) {
    s.started = true;
    std::thread(run).detach();
  }
  auto t = std::make_shared<Timer>();
  while (s.next_id == 0 || s.timers.count(s.next_id)) ++s.next_id;
  t->id = s.next_id++;
  t->delay = delay;
  t->periodic = (flags & TIME_PERIODIC) != 0;
  t->cb = cb;
  t->user = user;
  t->flags = flags;
  t->due = Clock::now() + std::chrono::milliseconds(delay);
  s.timers[t->id] = t;
  s.queue.insert({t->due, t->id});
  // a timer due after the thread's wake-up is found then: no switch to the thread now
  if (t->due < s.sleeping_until) s.wake.notify_one();
  return t->id;
}

namespace {
// Waits (s.m held through lk) until no callback of the timer runs, unless that callback
// waits on the calling thread in a SendMessage. A callback killing a timer never waits.
void wait_for_callback(std::unique_lock<std::mutex>& lk, UINT id) {
  State& s = st();
  DWORD self = GetCurrentThreadId();
  if (self == s.thread_id) return;
  while (s.running == id) {
    plat::SendBlockedQuery q = g_blocked_query;
    if (q && q(s.thread_id, self)) break;
    s.finished.wait_for(lk, std::chrono::milliseconds(q ? 5 : 50));
  }
}
}  // namespace

MMRESULT timeKillEvent(UINT id) {
  State& s = st();
  std::unique_lock<std::mutex> lk(s.m);
  auto it = s.timers.find(id);
  if (it == s.timers.end()) {
    // a one-shot left the table before its callback ran: still wait for that callback
    if (id && s.running == id) wait_for_callback(lk, id);
    return MMSYSERR_INVALPARAM;
  }
  s.queue.erase({it->second->due, id});
  s.timers.erase(it);
  wait_for_callback(lk, id);
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) { return period >= 1 && period <= 1000000 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeEndPeriod(UINT period) { return period >= 1 && period <= 1000000 ? TIMERR_NOERROR : TIMERR_NOCANDO; }
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
  if (!caps || size < sizeof(TIMECAPS)) return TIMERR_STRUCT;
  caps->wPeriodMin = 1;
  caps->wPeriodMax = 1000000;
  return TIMERR_NOERROR;
}
