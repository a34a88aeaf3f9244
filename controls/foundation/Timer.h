// Element timers: a multimedia timer (1 ms resolution) bound to a member function of its
// owner. The callback runs on the system's timer thread: owners only post or send from it.
// Stop (and the destructor) waits for a running callback, except one blocked in a send to
// the stopping thread, for which that send must be its last use of the owner; so no
// callback reaches an owner after the owner's destructor has returned.
#pragma once
#include <windows.h>

#include <atomic>

namespace ZYNS {

template <class T>
class timer {
 public:
  typedef void (T::*callback_type)(UINT timer_id);

  timer(T* owner, callback_type callback) : m_pfnCallback(callback), m_pOwner(owner) {}
  virtual ~timer() { Stop(); }

  // Starts a TIME_ONESHOT (0) or TIME_PERIODIC (1) timer; 0 when already running or when
  // the system gives no timer.
  int Start(UINT delay, UINT kind) {
    if (m_uId.load()) return 0;
    m_dwThreadId = ::GetCurrentThreadId();
    m_bStarting = true;  // a first callback waits until the id is stored
    UINT id = ::timeSetEvent(delay, 1, &timer::TimerProc, (DWORD_PTR)this, kind);
    if (id) m_uId = id;
    else m_dwThreadId = 0;
    m_bStarting = false;
    return id ? 1 : 0;
  }
  // 1 when not running or cancelled; 0 when the system refused (the id is cleared anyway).
  int Stop() {
    UINT id = m_uId.exchange(0);
    if (!id) return 1;
    m_dwThreadId = 0;
    return ::timeKillEvent(id) == TIMERR_NOERROR ? 1 : 0;
  }
  UINT GetId() const { return m_uId.load(); }
  // The thread that started the timer (0 while not running).
  DWORD GetThreadId() const { return m_dwThreadId.load(); }

 private:
  timer(const timer&) = delete;
  timer& operator=(const timer&) = delete;

  static void CALLBACK TimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* self = reinterpret_cast<timer*>(user);
    if (!self) return;
    while (self->m_bStarting.load()) ::SwitchToThread();
    T* owner = self->m_pOwner;
    callback_type callback = self->m_pfnCallback;
    UINT id = self->m_uId.load();
    if (owner && callback) (owner->*callback)(id);
  }

  callback_type m_pfnCallback;
  T* m_pOwner;
  std::atomic<UINT> m_uId{0};
  std::atomic<DWORD> m_dwThreadId{0};
  std::atomic<bool> m_bStarting{false};
};

}  // namespace ZYNS
