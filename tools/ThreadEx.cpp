#include "ThreadEx.h"

namespace ZYNS {

struct CThreadEx::State {
  std::atomic<int> stop{1};
  HANDLE wake = nullptr;  // manual reset: several wakes during one run give one further run
  HANDLE gate = nullptr;  // manual reset, signalled while not paused
  std::atomic<THREAD_WORK_FUNC> func{nullptr};
  std::atomic<void*> param{nullptr};
  std::atomic<int> cycle{-1};
  std::atomic<HANDLE> thread{nullptr};
  std::atomic<DWORD> thread_id{0};

  State() {
    wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    gate = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  }
  ~State() {
    if (wake) CloseHandle(wake);
    if (gate) CloseHandle(gate);
  }
};

namespace {
// What the new thread receives: its own reference to the shared state.
struct ThreadArg {
  std::shared_ptr<CThreadEx::State> state;
  HANDLE self = nullptr;  // set before the suspended thread is resumed
  DWORD id = 0;
};
}  // namespace

CThreadEx::CThreadEx() : m_state(std::make_shared<State>()) {}

CThreadEx::~CThreadEx() { Stop(0); }

void CThreadEx::Set(THREAD_WORK_FUNC func, void* param, int cycle) {
  m_state->func = func;
  m_state->param = param;
  m_state->cycle = cycle;
}
void CThreadEx::SetWorkFunction(THREAD_WORK_FUNC func) { m_state->func = func; }
void CThreadEx::SetWorkParameter(void* param) { m_state->param = param; }
void CThreadEx::SetCycleTime(int cycle) { m_state->cycle = cycle; }

bool CThreadEx::IsPlanStop() const { return m_state->stop.load() == 1; }
DWORD CThreadEx::GetThreadld() const { return m_state->thread_id.load(); }
HANDLE CThreadEx::GetHandle() const { return m_state->thread.load(); }

void CThreadEx::Start() {
  auto* arg = new ThreadArg{m_state};
  unsigned id = 0;
  HANDLE h = (HANDLE)_beginthreadex(nullptr, 0, &CThreadEx::WorkThread, arg, CREATE_SUSPENDED, &id);
  if (!h) {
    delete arg;
    return;
  }
  arg->self = h;
  arg->id = id;
#ifdef ZY_TOOL_COPY
  // a thread that cleared its id is still ending: its handle is closed here, not by it
  if (HANDLE old = m_state->thread.exchange(h)) CloseHandle(old);
#else
  m_state->thread = h;
#endif
  m_state->thread_id = id;
  if (m_state->gate) SetEvent(m_state->gate);  // a new thread starts unpaused
  m_state->stop = 0;
  ResumeThread(h);
}

void CThreadEx::WorkNow() {
  if (!m_state->thread.load() || !m_state->wake) return;
  SetEvent(m_state->wake);
  Sleep(1);
}

void CThreadEx::Pause() {
  if (m_state->thread.load() && m_state->gate) ResetEvent(m_state->gate);
}

void CThreadEx::Resume() {
  if (m_state->thread.load() && m_state->gate) SetEvent(m_state->gate);
}

DWORD CThreadEx::Wait(DWORD ms) {
  if (ms == 0) return 0;
  HANDLE h = m_state->thread.load();
  if (!h) return WAIT_FAILED;
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(1, &h, FALSE, ms, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) return r;
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

#ifndef ZY_TOOL_COPY
void CThreadEx::Stop(DWORD ms) {
  if (m_state->stop.load() != 0) return;
  m_state->stop = 1;
  if (m_state->wake) SetEvent(m_state->wake);
  if (m_state->gate) SetEvent(m_state->gate);  // a paused worker must see the stop
  HANDLE h = m_state->thread.load();
  DWORD tid = m_state->thread_id.load();
  bool own_thread = tid != 0 && tid == GetCurrentThreadId();
  if (!own_thread) {
    Sleep(1);
    Wait(ms);
    DWORD code = 0;
    if (h && GetExitCodeThread(h, &code) && code == STILL_ACTIVE) TerminateThread(h, (DWORD)-1);
  }
  if (h) CloseHandle(h);
  m_state->thread = nullptr;
  m_state->thread_id = 0;
}
#else
void CThreadEx::Stop(int ms) {
  if (m_state->stop.load() != 0) return;
  m_state->stop = 1;
  if (m_state->wake) SetEvent(m_state->wake);
  if (m_state->gate) SetEvent(m_state->gate);
  // taken from the slot first, so the ending thread leaves it to this call to close
  HANDLE h = m_state->thread.exchange(nullptr);
  DWORD tid = m_state->thread_id.load();
  bool own_thread = tid != 0 && tid == GetCurrentThreadId();
  if (h && !own_thread && (ms > 0 || ms == (int)INFINITE)) WaitForSingleObject(h, ms > 0 ? (DWORD)ms : INFINITE);
  if (h) CloseHandle(h);
  m_state->thread_id = 0;
}

void CThreadEx::ClearThreadId() { m_state->thread_id = 0; }
#endif

unsigned __stdcall CThreadEx::WorkThread(void* arg) {
  auto* a = static_cast<ThreadArg*>(arg);
  std::shared_ptr<State> st = std::move(a->state);
  [[maybe_unused]] HANDLE self = a->self;
  [[maybe_unused]] DWORD id = a->id;
  delete a;
  WorkFunc(*st);
#ifdef ZY_TOOL_COPY
  // the object reads as not running again; a newer thread's handle and id are left alone
  st->thread_id.compare_exchange_strong(id, 0);
  if (st->thread.compare_exchange_strong(self, nullptr)) CloseHandle(self);
#endif
  st.reset();
  _endthreadex(0);
  return 0;
}

void CThreadEx::WorkFunc(State& st) {
  for (;;) {
    int cycle = st.cycle.load();
    DWORD wait = cycle > 0 ? (DWORD)cycle : (cycle == 0 ? 0 : INFINITE);
    WaitForSingleObject(st.wake, wait);
    ResetEvent(st.wake);
    if (st.stop.load() == 1) break;
    WaitForSingleObject(st.gate, INFINITE);
    if (st.stop.load() == 1) break;
    THREAD_WORK_FUNC f = st.func.load();
    if (f) f(st.param.load());
    if (wait == 0) break;
  }
}

}  // namespace ZYNS
