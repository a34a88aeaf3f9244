#include "WorkThread.h"

#include "LockSection.h"

namespace ZYNS {

CWorkThread::CWorkThread() { CAutoLock::Init(&m_lock); }

CWorkThread::~CWorkThread() {
  // The worker must be gone before the lock it uses is deleted.
  m_thread.Stop(0);
  CAutoLock::Delete(&m_lock);
}

int CWorkThread::Strat() {
  if (m_thread.GetThreadld() != 0) return 0;
  m_thread.Set(&CWorkThread::WorkFunc, this, -1);
  m_thread.Start();
  // Items queued while idle are handled at once.
  m_thread.WorkNow();
  return 1;
}

void CWorkThread::Add(WORKTH_DATA data) {
  {
    CAutoLock lock(&m_lock);
    m_queue.push_back(data);
  }
  m_thread.WorkNow();
}

int CWorkThread::Pop(WORKTH_DATA& data) {
  CAutoLock lock(&m_lock);
  if (m_queue.empty()) return 0;
  data = m_queue.front();
  m_queue.pop_front();
  return 1;
}

int CWorkThread::Stop(DWORD ms) {
  if (m_thread.GetThreadld() == 0) return 0;
  m_thread.Stop(ms);
  return 1;
}

unsigned int CWorkThread::WorkFunc(void* param) { return static_cast<CWorkThread*>(param)->_WorkFunc(); }

unsigned int CWorkThread::_WorkFunc() {
  WORKTH_DATA data = 0;
  while (!m_thread.IsPlanStop() && Pop(data)) DoWork(data);
  return 0;
}

}  // namespace ZYNS
