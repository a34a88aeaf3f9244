/*
 * Runs queued items one after another on a worker thread that lives only while there is work.
 * PushBack starts the worker when no thread id is set, and _workThread takes items from the front
 * until none is left; both decide this under m_lock. Init has to set the callback before items can
 * run.
 */
#include "TaskQueue.h"

namespace TOOL {

namespace {
struct Lock {
  explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
  ~Lock() { LeaveCriticalSection(&cs_); }
  CRITICAL_SECTION& cs_;
};
}  // namespace

CTaskQueue::CTaskQueue() : m_pUser(nullptr), m_pCallback(nullptr) { InitializeCriticalSection(&m_lock); }

CTaskQueue::~CTaskQueue() {
  DeleteAll();
  DeleteCriticalSection(&m_lock);
}

void CTaskQueue::Init(void* user, TASK_CALLBACK callback) {
  m_thread.Set(&CTaskQueue::WorkThread, this, 0);
  Lock lk(m_lock);
  m_pUser = user;
  m_pCallback = callback;
}

bool CTaskQueue::PushBack(void* item) {
  Lock lk(m_lock);
  m_items.push_back(item);
  if (m_pCallback && m_thread.GetThreadld() == 0) StartLocked();
  return true;
}

void CTaskQueue::StartLocked() { m_thread.Start(); }  // Start clears the stop mark before resuming

void CTaskQueue::StopThread() {
  if (m_thread.GetThreadld() != 0) m_thread.Stop((int)INFINITE);
}

void CTaskQueue::DeleteAll() {
  // Stopping comes before locking: the worker needs m_lock to fetch its next item, so waiting for
  // it with the lock held could hang.
  StopThread();
  Lock lk(m_lock);
  while (!m_items.empty()) {
    void* item = m_items.front();
    m_items.pop_front();
    if (m_pCallback) m_pCallback(m_pUser, item, TASK_EVENT_DELETE);
  }
}

void* CTaskQueue::PopFront() {
  Lock lk(m_lock);
  if (m_items.empty()) return nullptr;
  void* item = m_items.front();
  m_items.pop_front();
  return item;
}

bool CTaskQueue::StartThread() {
  Lock lk(m_lock);
  if (!m_pCallback || m_thread.GetThreadld() != 0) return false;
  StartLocked();
  return true;
}

unsigned int CTaskQueue::WorkThread(void* param) {
  static_cast<CTaskQueue*>(param)->_workThread();
  return 0;
}

void CTaskQueue::_workThread() {
  while (!m_thread.IsPlanStop()) {
    void* item;
    {
      Lock lk(m_lock);
      if (m_items.empty()) {
        // under the lock: a push from now on sees no worker and starts a new one
        m_thread.ClearThreadId();
        return;
      }
      item = m_items.front();
      m_items.pop_front();
    }
    // The callback runs outside the lock, so other threads can go on pushing while an item is
    // being worked on.
    TASK_CALLBACK cb = m_pCallback;
    cb(m_pUser, item, TASK_EVENT_RUN);
    cb(m_pUser, item, TASK_EVENT_DELETE);
  }
}

}  // namespace TOOL
