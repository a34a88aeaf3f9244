// Per-thread message queues: send, post, get/peek, dispatch, waits, timers, hooks.
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "wm.h"

namespace plat::user {

using clock = std::chrono::steady_clock;

DWORD current_tid() { return ::GetCurrentThreadId(); }

// Milliseconds of the monotonic clock, unaffected by changes to the wall time. The cast keeps 32
// bits, so the value wraps to 0 after about 49.7 days; compare times by unsigned difference.
DWORD now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (DWORD)((uint64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// Decides whether a wait on this queue may end. A finished send ends it whatever the mask, which
// is how a sender with SMTO_BLOCK waits with mask 0. Sends and callback replies count next, and
// then the bits changed since the last look.
bool Queue::signaled_locked(DWORD) const {
  if (awaiting && awaiting->done) return true;
  if ((wake_mask & QS_SENDMESSAGE) && (!sent.empty() || !replies.empty())) return true;
  // Sends were dealt with above and kPaintByChange is a modifier, not a kind of message, so
  // neither may count as a wake bit here.
  DWORD m = wake_mask & ~(QS_SENDMESSAGE | kPaintByChange);
  if (!m) return false;
  if ((changed_bits & m) != 0) return true;
  // a read filtered to some windows only wakes for new paints (kPaintByChange)
  if ((m & QS_PAINT) && paint_pending && !(wake_mask & kPaintByChange)) return true;
  if ((m & QS_POSTMESSAGE) && quit) return true;
  return false;
}

namespace {

struct QueueRegistry {
  std::mutex m;
  // Weak references: the registry finds a queue by thread but does not keep it alive. The owner is
  // the thread's holder, or the main thread's static pointer.
  std::unordered_map<DWORD, std::weak_ptr<Queue>> by_tid;
};
QueueRegistry& registry() {
  static auto* r = new QueueRegistry;
  return *r;
}

}  // namespace

// Completes a send once; a second answer, such as the return value after ReplyMessage or a reply
// after a time-out, is ignored. A callback send is queued for its sender to run, a plain one wakes
// the waiting sender, and a notification without a sender needs nothing. Call it with wait_mutex
// held.
void finish_send_locked(const std::shared_ptr<SentMsg>& sm, LRESULT r) {
  if (sm->done) return;
  sm->done = true;
  sm->result = r;
  if (sm->sender) {
    if (sm->callback) {
      sm->sender->replies.push_back(sm);
      sm->sender->post_bits_locked(QS_SENDMESSAGE);
    } else {
      sm->sender->wake_waiters_locked();
    }
  }
}

namespace {

// Set once this thread's queue has ended; trivially destructible, so it can still be
// read by other thread_local or static destructors that run afterwards.
thread_local bool t_queue_ended = false;

// Ends a thread's queue: pending sends return 0, its windows disappear.
struct QueueHolder {
  std::shared_ptr<Queue> q;
  ~QueueHolder() {
    // Set before anything else, so that code run by drop_thread_windows gets the dead queue from
    // my_queue and does not touch the holder being destroyed.
    t_queue_ended = true;
    if (!q) return;
    // Done before wait_mutex is taken, and while the queue can still be found under its thread id.
    drop_thread_windows(q->tid);
    {
      std::lock_guard<std::mutex> lk(wait_mutex());
      // Set under the same lock that senders hold when they check it. A send is therefore either
      // in the list and answered with 0 just below, or refused; none is left waiting for a thread
      // that has gone.
      q->dead = true;
      for (auto& sm : q->sent) finish_send_locked(sm, 0);
      q->sent.clear();
      q->posted.clear();
      q->input.clear();
      q->timers.clear();
    }
    {
      std::lock_guard<std::mutex> lk(registry().m);
      auto it = registry().by_tid.find(q->tid);
      // The system may reuse a thread id, so the entry is erased only if it still names this queue
      // and not that of a newer thread.
      if (it != registry().by_tid.end() && it->second.lock() == q) registry().by_tid.erase(it);
    }
  }
};

std::shared_ptr<Queue> new_queue() {
  auto q = std::make_shared<Queue>();
  q->tid = current_tid();
  std::lock_guard<std::mutex> lk(registry().m);
  registry().by_tid[q->tid] = q;
  return q;
}

// Whether this is the process's main thread, asked once per thread (a child process
// made by fork asks again: its one thread is its main thread).
std::atomic<unsigned> g_fork_generation{0};
bool on_main_thread() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, [] { g_fork_generation++; }); });
  // ~0u differs from the starting generation 0, so the first call asks. After a fork the child
  // counts up to 1, the inherited 0 no longer matches, and the thread asks again.
  thread_local unsigned asked_in = ~0u;
  thread_local bool is_main = false;
  unsigned gen = g_fork_generation.load(std::memory_order_relaxed);
  if (asked_in != gen) {
    // On Linux the main thread's id equals the process id.
    is_main = gettid() == getpid();
    asked_in = gen;
  }
  return is_main;
}

}  // namespace

namespace {
// The calling thread's queue where it is kept for the thread (null once it ended): a look
// without a reference taken, good while the thread runs.
const std::shared_ptr<Queue>* kept_queue() {
  if (on_main_thread()) {
    // The main thread's queue is never destroyed: static destructors at exit may
    // still read or wait on it.
    static auto* main_queue = new std::shared_ptr<Queue>(new_queue());
    return main_queue;
  }
  // Must come before holder is named, since a thread_local that has been destroyed may not be used
  // again.
  if (t_queue_ended) return nullptr;
  thread_local QueueHolder holder;
  if (!holder.q) holder.q = new_queue();
  return &holder.q;
}
}  // namespace

// Returns a counted reference and never null, unlike kept_queue, so callers need no test. The dead
// queue is a new one on each call and is not registered, so nothing can reach it from outside.
std::shared_ptr<Queue> my_queue() {
  if (const std::shared_ptr<Queue>* q = kept_queue()) return *q;
  // Called by a destructor after this thread's queue ended: an empty dead queue,
  // so that waits become plain waits and posts fail.
  auto q = std::make_shared<Queue>();
  q->tid = current_tid();
  q->dead = true;
  return q;
}

// Raw input reaches windows only: threads that never made one are left asleep.
void wake_all_queues(DWORD bits) {
  // The references are gathered under the registry lock and used after it is released. The two
  // locks are thus not nested, and no queue can vanish before its bits are set.
  std::vector<std::shared_ptr<Queue>> qs;
  {
    std::lock_guard<std::mutex> lk(registry().m);
    for (auto& e : registry().by_tid)
      if (auto q = e.second.lock(); q && q->input_windows.load(std::memory_order_relaxed)) qs.push_back(q);
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  for (auto& q : qs) q->post_bits_locked(bits);
}

// Null if the thread has no queue or its queue is already gone. Only my_queue creates one, so a
// thread that has made no user call cannot be posted to.
std::shared_ptr<Queue> queue_of(DWORD tid) {
  std::lock_guard<std::mutex> lk(registry().m);
  auto it = registry().by_tid.find(tid);
  return it == registry().by_tid.end() ? nullptr : it->second.lock();
}

// ---- hooks ------------------------------------------------------------------------
namespace {
HandleTable<Hook>& hook_table() {
  static auto* t = new HandleTable<Hook>;
  return *t;
}
}  // namespace

// Hooks installed and not removed, over all threads: without any, no queue need be looked at
// (every message asks).
std::atomic<int>& hooks_installed() {
  static std::atomic<int> n{0};
  return n;
}

bool has_hooks(int type) {
  if (hooks_installed().load(std::memory_order_acquire) == 0) return false;
  const std::shared_ptr<Queue>* q = kept_queue();  // an ended queue has no hooks
  if (!q) return false;
  for (auto& h : (*q)->hooks)
    if (h->type == type && !h->removed) return true;
  return false;
}

// Calls the newest live hook of the type and no other; that hook passes the call on through
// CallNextHookEx if it wants to. Without a hook the result is 0, which callers read as no
// objection.
LRESULT call_hooks(int type, int code, WPARAM wp, LPARAM lp) {
  auto q = my_queue();
  // The loop runs over a copy because the hook procedure may install or remove hooks, which would
  // change the list underneath it.
  for (auto& h : std::vector<std::shared_ptr<Hook>>(q->hooks))
    if (h->type == type && !h->removed) return h->proc(code, wp, lp);
  return 0;
}

}  // namespace plat::user

using namespace plat::user;

HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE, DWORD tid) {
  if (!proc || type < WH_MSGFILTER || type > WH_MOUSE_LL) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Global hooks are installed on the calling thread: there is one program here.
  if (tid != 0 && tid != current_tid()) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto h = std::make_shared<Hook>();
  h->type = type;
  h->proc = proc;
  uint32_t v = hook_table().add(h);
  h->handle = (HHOOK)(uintptr_t)v;
  auto q = my_queue();
  // New hooks go to the front, so the last one installed is called first.
  q->hooks.insert(q->hooks.begin(), h);
  hooks_installed().fetch_add(1, std::memory_order_release);
  return h->handle;
}
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE mod, DWORD tid) { return SetWindowsHookExA(type, proc, mod, tid); }

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto h = hook_table().remove(plat::handle_value(hook));
  if (!h) {
    SetLastErrorUser(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  if (!h->removed) hooks_installed().fetch_sub(1, std::memory_order_release);
  // A chain already copied by call_hooks or CallNextHookEx still holds this hook; the flag makes
  // those walks skip it.
  h->removed = true;
  auto q = my_queue();
  q->hooks.erase(std::remove(q->hooks.begin(), q->hooks.end(), h), q->hooks.end());
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  auto q = my_queue();
  // Finds the current hook in a copy of the chain and goes on behind it to the next live one of
  // the same type, since one list holds all types. The chain ends with 0.
  auto chain = q->hooks;
  auto it = std::find_if(chain.begin(), chain.end(), [&](auto& h) { return h->handle == hook; });
  if (it == chain.end()) return 0;
  int type = (*it)->type;
  for (++it; it != chain.end(); ++it)
    if ((*it)->type == type && !(*it)->removed) return (*it)->proc(code, wp, lp);
  return 0;
}

// ---- sending ------------------------------------------------------------------------
namespace plat::user {
namespace {

// Serves the sends waiting in the caller's queue. Returns true if any was served.
bool serve_sent(const std::shared_ptr<Queue>& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMsg> sm;
    std::vector<std::shared_ptr<SentMsg>> replies;
    {
      std::lock_guard<std::mutex> lk(wait_mutex());
      // Callbacks wait until the thread is not inside a received message, so they do not run in
      // the middle of another sender's call.
      if (!q->replies.empty() && q->receiving.empty()) {
        replies.assign(q->replies.begin(), q->replies.end());
        q->replies.clear();
      }
      if (!q->sent.empty()) {
        sm = q->sent.front();
        q->sent.pop_front();
      }
    }
    for (auto& r : replies) r->callback(r->hwnd, r->msg, r->cb_data, r->result);
    if (!sm) return any || !replies.empty();
    any = true;
    // The stack tells InSendMessage and ReplyMessage which send is being handled. The innermost is
    // at the back, so nested sends unwind in the right order.
    q->receiving.push_back(sm);
    // The window may have been destroyed while the send was queued. It is answered with 0 then, so
    // that the sender does not wait for good.
    LRESULT r = IsWindow(sm->hwnd) ? call_proc(sm->hwnd, sm->msg, sm->wp, sm->lp) : 0;
    q->receiving.pop_back();
    std::lock_guard<std::mutex> lk(wait_mutex());
    finish_send_locked(sm, r);
  }
}

// Waits on the caller's queue with the given wake mask until signalled or the deadline.
// Returns false on time-out.
bool wait_queue(const std::shared_ptr<Queue>& q, DWORD mask, clock::time_point deadline, bool forever) {
  {
    std::lock_guard<std::mutex> lk(wait_mutex());
    q->wake_mask = mask;
  }
  std::shared_ptr<Waitable> w = q;
  DWORD ms;
  // With forever the deadline is not looked at, so callers may pass any value, even
  // time_point::max().
  if (forever) {
    ms = INFINITE;
  } else {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    // Part milliseconds are cut off, so 5.7 ms left waits for 5 and may end a little early. The
    // callers loop and check again.
    ms = left <= 0 ? 0 : (DWORD)left;
  }
  return wait_objects(&w, 1, false, ms, q->tid) == WAIT_OBJECT_0;
}

}  // namespace

// The next due time of the caller's timers (or time_point::max()).
clock::time_point next_timer_due(const std::shared_ptr<Queue>& q) {
  std::lock_guard<std::mutex> lk(wait_mutex());
  auto t = clock::time_point::max();
  for (auto& tm : q->timers) t = std::min(t, tm.due);
  // An armed mouse hover counts as a timer, so that a sleeping reader wakes in time for
  // check_hover.
  if (q->hover_armed) t = std::min(t, q->hover_start + std::chrono::milliseconds(q->hover_time));
  return t;
}

// Sends a message and waits for its result. For a window of the calling thread the procedure is
// called directly, without the queue, and limit plays no part. Otherwise the message goes to the
// owner's queue and this thread serves its own incoming sends while it waits; two threads sending
// to each other would hang without that.
LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* ok, const SendLimit* limit) {
  const UINT flags = limit ? limit->flags : 0;
  if (ok) *ok = true;
  auto w = get_window(hwnd);
  if (!w) {
    if (ipc_is_remote(hwnd)) return ipc_send(hwnd, msg, wp, lp, ok);
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    if (ok) *ok = false;
    return 0;
  }
  if (w->tid == current_tid()) return call_proc(std::move(w), hwnd, msg, wp, lp);
  auto target = w->queue;
  auto me = my_queue();
  auto sm = std::make_shared<SentMsg>();
  sm->hwnd = hwnd;
  sm->msg = msg;
  sm->wp = wp;
  sm->lp = lp;
  sm->sender_tid = me->tid;
  sm->sender = me;
  {
    std::lock_guard<std::mutex> lk(wait_mutex());
    // Checked under the lock together with the push, so the message cannot slip into a queue that
    // has just ended.
    if (target->dead) {
      if (ok) *ok = false;
      return 0;
    }
    target->sent.push_back(sm);
    target->post_bits_locked(QS_SENDMESSAGE);
  }
  std::shared_ptr<SentMsg> prev;
  DWORD prev_tid;
  {
    std::lock_guard<std::mutex> lk(wait_mutex());
    // The earlier wait is saved because this send may come from a window procedure run by
    // serve_sent while an outer send is still waiting. It is put back at the end.
    prev = me->awaiting;
    prev_tid = me->awaiting_tid;
    me->awaiting = sm;
    me->awaiting_tid = w->tid;
  }
  const bool forever = !limit;
  // The deadline is fixed before the loop, so serving other sends in between does not lengthen the
  // time allowed.
  const auto deadline = clock::now() + std::chrono::milliseconds(limit ? limit->timeout_ms : 0);
  bool timed_out = false;
  for (;;) {
    // With SMTO_BLOCK nothing is served and the wake mask is 0, so only the answer or the deadline
    // ends the wait.
    if (!(flags & SMTO_BLOCK)) serve_sent(me);
    {
      std::lock_guard<std::mutex> lk(wait_mutex());
      if (sm->done) break;
    }
    if (!wait_queue(me, (flags & SMTO_BLOCK) ? 0 : QS_SENDMESSAGE, deadline, forever)) {
      std::lock_guard<std::mutex> lk(wait_mutex());
      // The answer may arrive between the end of the wait and this lock; it then counts as in
      // time.
      if (sm->done) break;
      auto& s = target->sent;
      // Taking the message back keeps the receiver from starting it after the caller has given up.
      // If it is already running it is no longer in the list, and only its answer is dropped.
      s.erase(std::remove(s.begin(), s.end(), sm), s.end());
      sm->sender.reset();
      sm->done = true;  // a late reply is dropped
      timed_out = true;
      break;
    }
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  me->awaiting = prev;
  me->awaiting_tid = prev_tid;
  me->wake_mask = QS_ALLINPUT;
  if (timed_out) {
    if (ok) *ok = false;
    SetLastErrorUser(ERROR_TIMEOUT);
    return 0;
  }
  return sm->result;
}

// Tells whether sender is stuck in a send to receiver that has no answer yet. Only the innermost
// send is looked at, since awaiting holds the latest one.
bool thread_blocked_sending_to(DWORD sender, DWORD receiver) {
  auto q = queue_of(sender);
  if (!q) return false;
  std::lock_guard<std::mutex> lk(wait_mutex());
  return q->awaiting && !q->awaiting->done && q->awaiting_tid == receiver;
}

std::vector<HWND> top_level_list();

}  // namespace plat::user

namespace {

// Broadcasts reach this process's top-level windows only.
LRESULT broadcast(UINT msg, WPARAM wp, LPARAM lp, bool post) {
  for (HWND h : plat::user::top_level_list()) {
    // A procedure called for an earlier window may have destroyed later ones in the list.
    if (!IsWindow(h)) continue;
    if (post)
      PostMessageA(h, msg, wp, lp);
    else
      SendNotifyMessageA(h, msg, wp, lp);
  }
  return TRUE;
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) return broadcast(msg, wp, lp, false);
  return send_message(hwnd, msg, wp, lp, nullptr, nullptr);
}
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(hwnd, msg, wp, lp); }

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout, PDWORD_PTR result) {
  bool ok = true;
  if (hwnd == HWND_BROADCAST) {
    broadcast(msg, wp, lp, false);
    // A broadcast does not wait for other threads, so there is no single result to give and the
    // time-out is not used.
    if (result) *result = 0;
    return TRUE;
  }
  const SendLimit limit{flags, timeout};
  LRESULT r = send_message(hwnd, msg, wp, lp, &ok, &limit);
  if (result) *result = (DWORD_PTR)r;
  // A result of 0 from the window is valid, so success is taken from ok and not from r.
  return ok ? TRUE : 0;
}
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout, PDWORD_PTR result) {
  return SendMessageTimeoutA(hwnd, msg, wp, lp, flags, timeout, result);
}

// Delivers without waiting. A window of the calling thread is handled at once, and the callback
// has run before this returns. For another thread the callback runs later, when the sender next
// serves its queue.
static BOOL send_async(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->tid == current_tid()) {
    LRESULT r = call_proc(hwnd, msg, wp, lp);
    if (cb) cb(hwnd, msg, data, r);
    return TRUE;
  }
  auto sm = std::make_shared<SentMsg>();
  sm->hwnd = hwnd;
  sm->msg = msg;
  sm->wp = wp;
  sm->lp = lp;
  sm->sender_tid = current_tid();
  // Marks that nobody waits: InSendMessage is then FALSE and ReplyMessage refuses.
  sm->notify = true;
  sm->callback = cb;
  sm->cb_data = data;
  // The sender is recorded only when a callback is to be run; without one, finish_send_locked has
  // nobody to tell.
  if (cb) sm->sender = my_queue();
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  if (w->queue->dead) return FALSE;
  w->queue->sent.push_back(sm);
  w->queue->post_bits_locked(QS_SENDMESSAGE);
  return TRUE;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) return (BOOL)broadcast(msg, wp, lp, false);
  return send_async(hwnd, msg, wp, lp, nullptr, 0);
}
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return SendNotifyMessageA(hwnd, msg, wp, lp); }
BOOL SendMessageCallbackA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data) {
  return send_async(hwnd, msg, wp, lp, cb, data);
}
BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data) {
  return send_async(hwnd, msg, wp, lp, cb, data);
}

BOOL InSendMessage() {
  auto q = my_queue();
  // receiving is read without wait_mutex, because the functions here touch only the calling
  // thread's own stack.
  return !q->receiving.empty() && !q->receiving.back()->notify;
}

DWORD InSendMessageEx(LPVOID) {
  auto q = my_queue();
  if (q->receiving.empty()) return ISMEX_NOSEND;
  auto& sm = q->receiving.back();
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  // The callback is tested first because send_async sets notify for callback sends too.
  DWORD r = sm->callback ? ISMEX_CALLBACK : sm->notify ? ISMEX_NOTIFY : ISMEX_SEND;
  if (sm->done) r |= ISMEX_REPLIED;
  return r;
}

// Releases the sender early, while the procedure goes on running; the value the procedure returns
// later is ignored. FALSE means that nobody waits or that the sender already has its answer.
BOOL ReplyMessage(LRESULT result) {
  auto q = my_queue();
  if (q->receiving.empty()) return FALSE;
  auto sm = q->receiving.back();
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  if (sm->done || sm->notify) return FALSE;
  finish_send_locked(sm, result);
  return TRUE;
}

// ---- posting -----------------------------------------------------------------------
namespace plat::user {

static void fill_time_pos(MSG& m) {
  m.time = now_ms();
  GetCursorPos(&m.pt);
}

// Adds a message stamped with the present time and cursor position, and returns false if the queue
// has ended. With a null hwnd it is a thread message, which a read can return but DispatchMessageA
// does not deliver.
bool post_to(const std::shared_ptr<Queue>& q, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m{hwnd, msg, wp, lp, 0, {}};
  fill_time_pos(m);
  std::lock_guard<std::mutex> lk(wait_mutex());
  if (q->dead) return false;
  q->posted.push_back(m);
  q->post_bits_locked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return true;
}

// Keeps input sorted by seq. If the list holds 4 and 7 and 5 arrives, the search steps back over 7
// and inserts between them.
void post_input(const std::shared_ptr<Queue>& q, const MSG& m, uint64_t seq) {
  std::lock_guard<std::mutex> lk(wait_mutex());
  if (q->dead) return;
  InputMsg im;
  static_cast<MSG&>(im) = m;
  im.seq = seq;
  // before the keys a keyboard-only read took from behind this event
  auto at = q->input.end();
  while (at != q->input.begin() && std::prev(at)->seq > seq) --at;
  if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
    if (at != q->input.begin()) {
      InputMsg& last = *std::prev(at);
      // A move replaces the one directly before it if window and button state are the same, so a
      // slow reader finds the latest position and not a long trail. A click or key in between
      // keeps the moves apart, which preserves the order around it.
      if (last.message == m.message && last.hwnd == m.hwnd && last.wParam == m.wParam) {
        last = im;
        q->post_bits_locked(QS_MOUSEMOVE);
        return;
      }
    }
    q->input.insert(at, im);
    q->post_bits_locked(QS_MOUSEMOVE);
    return;
  }
  q->input.insert(at, im);
  bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
  q->post_bits_locked(key ? QS_KEY : QS_MOUSEBUTTON);
}

}  // namespace plat::user

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) return (BOOL)broadcast(msg, wp, lp, true);
  // Posting to null is posting to the calling thread; my_queue creates its queue if needed.
  if (!hwnd) return post_to(my_queue(), nullptr, msg, wp, lp);
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return post_to(w->queue, hwnd, msg, wp, lp) ? TRUE : FALSE;
}
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return PostMessageA(hwnd, msg, wp, lp); }

BOOL PostThreadMessageA(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) {
  // The calling thread may not have a queue yet, so its own is made through my_queue; for another
  // thread it must already exist.
  auto q = tid == current_tid() ? my_queue() : queue_of(tid);
  if (!q || !post_to(q, nullptr, msg, wp, lp)) {
    SetLastErrorUser(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}
BOOL PostThreadMessage(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) { return PostThreadMessageA(tid, msg, wp, lp); }

void PostQuitMessage(int code) {
  auto q = my_queue();
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  // Quit is a flag and not an entry in posted, so peek_internal reports WM_QUIT only after the
  // matching posted messages have been read. A second call before that replaces the code.
  q->quit = true;
  q->quit_code = code;
  q->post_bits_locked(QS_POSTMESSAGE);
}

// ---- retrieving ----------------------------------------------------------------------
namespace plat::user {
namespace {

// Two zeros mean no filter. If first is above last the range wraps: with 0x200 and 0x10, the
// messages 0x205 and 0x8 pass and 0x100 does not.
bool in_range(UINT msg, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg >= first && msg <= last;
  return msg >= first || msg <= last;  // wrapped range
}

// A null filter takes everything, -1 takes only thread messages, and a window takes its own
// messages and those of its descendants.
bool hwnd_matches(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  if (filter == (HWND)(LONG_PTR)-1) return msg_hwnd == nullptr;
  return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

// Sorts by message number, not by how the message came. A WM_TIMER put in by PostMessage thus
// counts as QS_TIMER and passes only a filter that asks for timers.
DWORD category(UINT msg) {
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return QS_KEY;
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK))
    return QS_MOUSE;
  if (msg == WM_PAINT) return QS_PAINT;
  if (msg == WM_TIMER) return QS_TIMER;
  return QS_POSTMESSAGE;
}

// Takes the first message of list matching the filter (wait_mutex held).
template <class M>
bool take(std::deque<M>& list, MSG* out, HWND hwnd, UINT first, UINT last, bool remove, DWORD cats) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!hwnd_matches(it->hwnd, hwnd) || !in_range(it->message, first, last)) continue;
    if (!(category(it->message) & cats)) continue;
    *out = *it;
    // Erasing makes the iterator invalid, so the function copies first and returns straight after.
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

}  // namespace

// Looks once for a message, without sleeping. Waiting sends are served first, and then the order
// is posted messages, quit, input, paint and timers. Paint and timer messages are made up on the
// spot when nothing else is found, so a busy queue delays them.
bool peek_internal(MSG* out, HWND hwnd, UINT first, UINT last, UINT flags) {
  auto q = my_queue();
  const bool remove = flags & PM_REMOVE;
  // The high word of flags chooses the kinds wanted: PM_QS_PAINT carries 0x20 there, which is
  // QS_PAINT. An empty high word means all kinds.
  DWORD cats = flags >> 16;
  if (!cats) cats = QS_ALLINPUT | QS_ALLPOSTMESSAGE;
  for (int round = 0;; ++round) {
    serve_sent(q);
    process_raw_input(first, last);
    check_hover(*q);
    MSG m{};
    bool found = false, is_input = false;
    {
      std::lock_guard<std::mutex> lk(wait_mutex());
      // Cleared under the same lock as the lists are searched. What arrives later sets its bit
      // again and ends the next wait, while messages the filter passes over do not wake the caller
      // over and over.
      q->changed_bits = 0;
      if (take(q->posted, &m, hwnd, first, last, remove, cats)) {
        found = true;
      } else if (q->quit && in_range(WM_QUIT, first, last) && (cats & QS_POSTMESSAGE)) {
        m = MSG{nullptr, WM_QUIT, (WPARAM)(LONG_PTR)q->quit_code, 0, now_ms(), {}};
        if (remove) q->quit = false;
        found = true;
      } else if (take(q->input, &m, hwnd, first, last, remove, cats)) {
        found = is_input = true;
      }
    }
    if (is_input) {
      // keyboard and mouse hooks see input as it is read; a non-zero result drops it
      bool key = m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST;
      LRESULT eaten = 0;
      if (key && has_hooks(WH_KEYBOARD)) {
        eaten = call_hooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m.wParam, m.lParam);
      } else if (!key && has_hooks(WH_MOUSE)) {
        // Non-client messages carry the hit-test code in wParam and have numbers below
        // WM_MOUSEFIRST; for client messages the code is HTCLIENT.
        MOUSEHOOKSTRUCT mh{m.pt, m.hwnd, (UINT)(m.message >= WM_MOUSEFIRST ? HTCLIENT : m.wParam), 0};
        eaten = call_hooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m.message, (LPARAM)&mh);
      }
      if (eaten) {
        // A look without removal left the event in the queue. It has to go now, or the next round
        // would find it again and loop for ever. The lock was released for the hook, so it is
        // searched for by its fields.
        if (!remove) {
          std::lock_guard<std::mutex> lk(wait_mutex());
          auto& in = q->input;
          for (auto it = in.begin(); it != in.end(); ++it)
            if (it->message == m.message && it->hwnd == m.hwnd && it->time == m.time && it->lParam == m.lParam) {
              in.erase(it);
              break;
            }
        }
        continue;
      }
      if (remove) on_mouse_message_retrieved(*q, m);
    }
    // Paint messages belong to a window, so a read for thread messages only (-1) skips them.
    if (!found && (cats & QS_PAINT) && in_range(WM_PAINT, first, last) && hwnd != (HWND)(LONG_PTR)-1) {
      HWND p = find_paint_window(q->tid, hwnd);
      if (p) {
        // Nothing is stored for a paint, so PM_REMOVE takes nothing away; the message comes back
        // for as long as find_paint_window names a window.
        m = MSG{p, WM_PAINT, 0, 0, now_ms(), {}};
        GetCursorPos(&m.pt);
        found = true;
      }
    }
    if (!found && (cats & QS_TIMER) && in_range(WM_TIMER, first, last)) {
      std::lock_guard<std::mutex> lk(wait_mutex());
      auto now = clock::now();
      for (auto& t : q->timers) {
        if (t.due > now || !hwnd_matches(t.hwnd, hwnd)) continue;
        m = MSG{t.hwnd, WM_TIMER, t.id, (LPARAM)t.proc, now_ms(), {}};
        // The next time counts from the reading and not from the old due time. A 10 ms timer due
        // at 100 and read at 135 is next due at 145. Without removal the timer stays due.
        if (remove) t.due = now + std::chrono::milliseconds(t.elapse);  // due several times: one WM_TIMER
        found = true;
        break;
      }
    }
    if (!found) return false;
    // Feeds GetMessagePos and GetMessageTime; a message only looked at does not change them.
    if (remove) q->last_msg = m;
    // The hook gets the local copy before it is handed out, so changes it makes reach the caller
    // but not last_msg.
    if (has_hooks(WH_GETMESSAGE)) call_hooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, (LPARAM)&m);
    *out = m;
    return true;
  }
}

}  // namespace plat::user

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  // Reads into a local so that msg may be null when the caller only wants to know whether there is
  // a message.
  MSG m;
  if (!peek_internal(&m, hwnd, first, last, flags)) return FALSE;
  if (msg) *msg = m;
  return TRUE;
}
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags) {
  return PeekMessageA(msg, hwnd, first, last, flags);
}

// Returns 0 for WM_QUIT, non-zero for other messages and -1 on an error, so a loop that tests only
// for non-zero goes on after an error.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd && hwnd != (HWND)(LONG_PTR)-1 && !IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto q = my_queue();
  for (;;) {
    if (peek_internal(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    auto due = next_timer_due(q);
    // With a window filter, a paint pending for some other window would end every wait at once
    // while the read found nothing. kPaintByChange makes only new paints count, so the thread can
    // sleep.
    DWORD mask = QS_ALLINPUT | (hwnd ? kPaintByChange : 0);
    wait_queue(q, mask, due, due == clock::time_point::max());
  }
}
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last) { return GetMessageA(msg, hwnd, first, last); }

// Returns as soon as a message of any kind can be read and leaves it in the queue; a message that
// is already there ends the call without a wait.
BOOL WaitMessage() {
  auto q = my_queue();
  for (;;) {
    MSG m;
    if (peek_internal(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    auto due = next_timer_due(q);
    wait_queue(q, QS_ALLINPUT, due, due == clock::time_point::max());
  }
}

DWORD MsgWaitForMultipleObjectsEx(DWORD n, const HANDLE* handles, DWORD timeout, DWORD mask, DWORD flags) {
  // One place in the wait is kept for the queue itself, so n must stay below MAXIMUM_WAIT_OBJECTS.
  if (n >= MAXIMUM_WAIT_OBJECTS) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<plat::Waitable>> objs;
  for (DWORD i = 0; i < n; ++i) {
    auto o = plat::kernel_handle_as<plat::Waitable>(handles[i]);
    if (!o) {
      SetLastErrorUser(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // The list holds references to the objects, so they outlive a handle that is closed during the
    // wait.
    objs.push_back(o);
  }
  auto q = my_queue();
  const bool forever = timeout == INFINITE;
  const auto deadline = clock::now() + std::chrono::milliseconds(forever ? 0 : timeout);
  const bool wait_all = flags & MWMO_WAITALL;
  for (;;) {
    // sends are served during the wait; one that the caller asks for (QS_SENDMESSAGE) ends it
    bool served = serve_sent(q);
    process_raw_input();
    if (served && (mask & QS_SENDMESSAGE) && !wait_all) return WAIT_OBJECT_0 + n;
    {
      std::lock_guard<std::mutex> lk(plat::wait_mutex());
      // Sends are added to the mask even if not asked for, because the thread must wake to serve
      // them; the loop then goes on waiting.
      q->wake_mask = mask | QS_SENDMESSAGE;
      // The sends were served just above, so their bit must not end the wait as if it were news.
      q->changed_bits &= ~QS_SENDMESSAGE;
      bool input = false;
      // Without this flag only what came since the last look counts: a message seen by PeekMessage
      // but left in the queue does not end the wait.
      if (flags & MWMO_INPUTAVAILABLE) {
        if ((mask & QS_POSTMESSAGE) && (!q->posted.empty() || q->quit)) input = true;
        if ((mask & QS_INPUT) && !q->input.empty()) input = true;
      }
      if ((mask & QS_PAINT) && q->paint_pending) input = true;
      if (!input && (q->changed_bits & mask)) input = true;
      if (input && !wait_all) return WAIT_OBJECT_0 + n;
    }
    if (mask & QS_TIMER) {
      auto due = next_timer_due(q);
      if (due <= clock::now()) return WAIT_OBJECT_0 + n;
    }
    // wait on the objects and the queue together, bounded by the next timer
    auto until = forever ? clock::time_point::max() : deadline;
    // The wait stops at the next timer even if the deadline is later. That shows up as a time-out,
    // and the next round finds the timer due and returns.
    if (mask & QS_TIMER) until = std::min(until, next_timer_due(q));
    DWORD ms = INFINITE;
    if (until != clock::time_point::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
      // One is added because part milliseconds are cut off: 5.7 ms left becomes 6, so the wait
      // does not end just before the time and spin.
      ms = left <= 0 ? 0 : (DWORD)left + 1;
    }
    DWORD r;
    if (wait_all) {
      // The queue is not part of this wait, so it is cut into slices of at most 50 ms; between
      // them the loop serves sends and raw input.
      r = n ? plat::wait_objects(objs.data(), n, true, std::min<DWORD>(ms, 50), q->tid) : WAIT_TIMEOUT;
      // Without objects there is nothing to wait for but the queue, so it is waited on alone.
      if (r == WAIT_TIMEOUT && n == 0) {
        std::vector<std::shared_ptr<plat::Waitable>> one{q};
        r = plat::wait_objects(one.data(), 1, false, ms, q->tid) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 + n : WAIT_TIMEOUT;
      }
    } else {
      auto all = objs;
      // The queue goes last, so its index is n and the objects keep the caller's numbering: with
      // two handles, WAIT_OBJECT_0 + 2 means the queue.
      all.push_back(q);
      r = plat::wait_objects(all.data(), n + 1, false, ms, q->tid);
    }
    {
      std::lock_guard<std::mutex> lk(plat::wait_mutex());
      q->wake_mask = QS_ALLINPUT;
    }
    if (r == WAIT_FAILED) return WAIT_FAILED;
    if (r != WAIT_TIMEOUT) {
      if (r == WAIT_OBJECT_0 + n) {
        // the queue: a send is served and the wait goes on; anything else returns
        bool only_sent;
        {
          std::lock_guard<std::mutex> lk(plat::wait_mutex());
          only_sent = !(q->changed_bits & mask & ~QS_SENDMESSAGE) && !((mask & QS_PAINT) && q->paint_pending);
        }
        if (only_sent) continue;  // sends are served at the top of the loop
      }
      return r;
    }
    if (!forever && clock::now() >= deadline) return WAIT_TIMEOUT;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL wait_all, DWORD timeout, DWORD mask) {
  return MsgWaitForMultipleObjectsEx(n, handles, timeout, mask, wait_all ? MWMO_WAITALL : 0);
}

// High word: the kinds in the queue now; low word: the kinds added since the last look
// (this call, GetMessage or PeekMessage). Injected input counts as added when it comes.
DWORD GetQueueStatus(UINT flags) {
  auto q = my_queue();
  DWORD cur = raw_input_status();  // input is in the queue as soon as it is injected
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  if (!q->posted.empty() || q->quit) cur |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  for (auto& m : q->input) cur |= category(m.message) == QS_KEY ? QS_KEY : (m.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
  if (q->paint_pending) cur |= QS_PAINT;
  if (!q->sent.empty()) cur |= QS_SENDMESSAGE;
  auto now = clock::now();
  for (auto& t : q->timers)
    if (t.due <= now) cur |= QS_TIMER;
  // QS_RAWINPUT only wakes readers to convert injected input: no WM_INPUT here
  const DWORD changed = q->changed_bits & flags & ~QS_RAWINPUT;
  // Only the kinds asked for are marked as seen. With QS_POSTMESSAGE (0x8) present and new, the
  // result is 0x00080008, and an immediate second call gives 0x00080000.
  q->changed_bits &= ~(flags & ~QS_RAWINPUT);
  return ((cur & flags) << 16) | changed;
}

BOOL GetInputState() {
  auto q = my_queue();
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  return !q->input.empty();
}

DWORD GetMessagePos() {
  auto q = my_queue();
  // Each coordinate is cut to 16 signed bits, so x = -5 is stored as 0xFFFB. Readers must extend
  // the sign to get positions left of or above the origin.
  return MAKELONG((SHORT)q->last_msg.pt.x, (SHORT)q->last_msg.pt.y);
}
LONG GetMessageTime() { return (LONG)my_queue()->last_msg.time; }
LPARAM GetMessageExtraInfo() { return 0; }

BOOL CallMsgFilterA(LPMSG msg, int code) {
  // Without a filter hook the message counts as not handled, so the caller goes on with its own
  // processing.
  if (!has_hooks(WH_MSGFILTER)) return FALSE;
  return call_hooks(WH_MSGFILTER, code, 0, (LPARAM)msg) ? TRUE : FALSE;
}
BOOL CallMsgFilter(LPMSG msg, int code) { return CallMsgFilterA(msg, code); }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure, and so works for thread timers without
  // a window too.
  if (msg->message == WM_TIMER && msg->lParam) {
    // the timer must still exist (KillTimer after the message was read)
    auto q = my_queue();
    bool alive = false;
    {
      std::lock_guard<std::mutex> lk(plat::wait_mutex());
      for (auto& t : q->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && (LPARAM)t.proc == msg->lParam) alive = true;
    }
    // The callback address is called only if a timer of this thread has the same window, id and
    // procedure. The lock is already released, so the callback may call SetTimer or KillTimer.
    if (!alive) return 0;
    ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, now_ms());
    return 0;
  }
  if (!msg->hwnd) return 0;  // thread messages are not dispatched
  if (!IsWindow(msg->hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return call_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }

// ---- timers -----------------------------------------------------------------------
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    auto w = get_window(hwnd);
    if (!w) {
      SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    // Only the thread that owns a window may set its timers, as WM_TIMER is made up when that
    // thread reads its queue.
    if (w->tid != current_tid()) {
      SetLastErrorUser(ERROR_ACCESS_DENIED);
      return 0;
    }
    q = w->queue;
  } else {
    q = my_queue();
  }
  // An interval of 0 is raised to USER_TIMER_MINIMUM; otherwise the timer would be due at every
  // read.
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  if (!hwnd) {
    // thread timers get fresh ids unless an existing one is named
    bool exists = false;
    for (auto& t : q->timers)
      if (!t.hwnd && t.id == id && id) exists = true;
    if (!exists) {
      static std::atomic<UINT_PTR> next{0x7FFF};
      // Counting is shared by all threads and starts at 0x8000, so two thread timers do not get
      // the same fresh id.
      id = ++next;
    }
  }
  for (auto& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      // The same window and id means the same timer: it gets the new interval and procedure and
      // starts over, and no second one is added.
      t.elapse = elapse;
      t.proc = proc;
      t.due = clock::now() + std::chrono::milliseconds(elapse);
      q->wake_waiters_locked();
      return hwnd ? (id ? id : 1) : id;
    }
  }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, clock::now() + std::chrono::milliseconds(elapse)});
  q->wake_waiters_locked();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q;
  if (hwnd) {
    auto w = get_window(hwnd);
    if (!w) {
      SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  } else {
    q = my_queue();
  }
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  auto& v = q->timers;
  // Window and id together name a timer, so window timers and thread timers with equal ids do not
  // mix.
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  v.erase(it);
  // a WM_TIMER already queued for it is not delivered (timers are synthesised on reading)
  return TRUE;
}

// ---- registered messages ------------------------------------------------------------------
UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // usable from static initialisers of any library: the table is built on first use
  std::string key(name);
  for (auto& c : key)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  auto& t = plat::user::atom_table();
  std::lock_guard<std::mutex> lk(t.m);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return it->second;
  // The id comes from the number of names: the first gets 0xC000 and the fourth 0xC003. Entries
  // must therefore not be erased, or an id would be given out twice. The range ends at 0xFFFF,
  // after 16384 names, and later ones get 0.
  UINT id = 0xC000 + (UINT)t.ids.size();
  if (id > 0xFFFF) return 0;
  t.ids[key] = id;
  // The table of names keeps the spelling of the first registration, not the folded key.
  t.names[id] = name;
  return id;
}

// Registered messages and clipboard formats share one table, as they share the atoms on
// Windows; usable from static initialisers of any library: built on first use.
plat::user::AtomTable& plat::user::atom_table() {
  // Allocated once and not deleted, so it can still be used by destructors that run at exit.
  static auto* t = new AtomTable;
  return *t;
}
UINT RegisterWindowMessage(LPCSTR name) { return RegisterWindowMessageA(name); }
