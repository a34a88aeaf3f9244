#include "MThreadedJobQ.h"

#include <algorithm>
#include <cstdlib>

#include "LockSection.h"

using ZYNS::CAutoLock;
using ZYNS::CThreadEx;

namespace {
// Set once the process is exiting: static destruction may no longer use message queues.
std::atomic<bool> g_exiting{false};

// Waits for a thread of a queue to end, serving the caller's messages (a job may be
// sending to this thread) unless the process is exiting.
void wait_for_thread(CThreadEx* t) {
  HANDLE h = t->GetHandle();
  if (!h) return;
  if (g_exiting.load())
    WaitForSingleObject(h, INFINITE);
  else
    t->Wait(INFINITE);
}
}  // namespace

// ---- CJob -----------------------------------------------------------------------------

CJob::CJob() : m_nExecuted(0), m_nAutoDelete(1), m_nPriority(5) {}
CJob::~CJob() = default;
void CJob::Delete() { delete this; }

// ---- CJobExecuter ---------------------------------------------------------------------

CJobExecuter::CJobExecuter(CMThreadedJobQ* queue)
    : m_pQueue(queue), m_pJob(nullptr), m_nState(0), m_pThread(new CThreadEx), m_hPark(nullptr) {
  m_hPark = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_pThread->Set(&CJobExecuter::ThreadFunction, this, 0);
  m_pThread->Start();
}

CJobExecuter::~CJobExecuter() {
  bool own_thread = m_pThread->GetThreadld() != 0 && m_pThread->GetThreadld() == GetCurrentThreadId();
  if (!own_thread && m_pThread->GetThreadld() != 0) {
    // Deleted by its queue: the thread leaves its loop without touching the queue again,
    // and it is waited for, since it still uses this object until it returns.
    m_bDetached = true;
    stop();
    wait_for_thread(m_pThread);
  }
  delete m_pThread;
  if (m_hPark) CloseHandle(m_hPark);
}

void CJobExecuter::execute(CJob* job) {
  m_pJob = job;
  Sleep(0);
  SetEvent(m_hPark);
}

void CJobExecuter::stop() {
  m_nState = -1;
  SetEvent(m_hPark);
}

unsigned int CJobExecuter::ThreadFunction(void* param) {
  static_cast<CJobExecuter*>(param)->Run();
  return 0;
}

void CJobExecuter::Run() {
  m_nState = 1;
  Sleep(1);
  bool retired = false;
  while (m_nState.load() != -1) {
    if (CJob* job = m_pJob.load()) {
      job->execute();
      job->setExecuted(1);
      if (job->AutoDelete()) job->Delete();
      m_pJob = nullptr;
      if (!m_pQueue || m_bDetached) break;
      bool park = false;
      {
        CAutoLock lock(&m_pQueue->m_lock);
        if (m_pQueue->m_nExecuter > m_pQueue->m_nMaxExecuter) {
          // The maximum was lowered: leave the pool now, so that two executers finishing
          // together do not both retire on the same surplus.
          m_pQueue->m_allExecuters.remove(this);
          --m_pQueue->m_nExecuter;
          retired = true;
          m_nState = -1;
        } else {
          m_pQueue->m_freeExecuters.push_front(this);
          park = true;
        }
      }
      if (!park) break;
      m_pQueue->WakeObserver();
    }
    if (m_nState.load() == -1) break;
    // Parked until a job is handed over or the executer is told to stop; a fresh
    // executer waits here for its first job.
    WaitForSingleObject(m_hPark, INFINITE);
  }
  if (m_bDetached) return;  // the queue that deletes it waits for this return
  if (retired || !m_pQueue) {
    delete this;  // its thread object, stopped from this thread, lets the thread end normally
    return;
  }
  m_pQueue->deleteJobExecuter(this);
}

// ---- CMThreadedJobQ -------------------------------------------------------------------

CMThreadedJobQ::CMThreadedJobQ()
    : m_pObserver(new CThreadEx), m_nPaused(0), m_nStopped(0), m_nMaxExecuter(2), m_nExecuter(0),
      m_hObserverPark(nullptr) {
  CAutoLock::Init(&m_lock);
  m_hObserverPark = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  StartObserver();
}

CMThreadedJobQ::~CMThreadedJobQ() {
  // The observer uses the queue: it is ended first (it only sleeps or parks).
  m_nStopped = 1;
  WakeObserver();
  wait_for_thread(m_pObserver);
  std::list<CJobExecuter*> all;
  {
    CAutoLock lock(&m_lock);
    all.swap(m_allExecuters);
    m_freeExecuters.clear();
    m_nExecuter = 0;
  }
  for (CJobExecuter* e : all) delete e;
  delete m_pObserver;
  if (m_hObserverPark) CloseHandle(m_hObserverPark);
  CAutoLock::Delete(&m_lock);
  m_jobs.clear();
}

void CMThreadedJobQ::StartObserver() {
  m_pObserver->Set(&CMThreadedJobQ::JobObserverThreadFunction, this, 0);
  m_pObserver->Start();
}

void CMThreadedJobQ::WakeObserver() {
  if (m_hObserverPark) SetEvent(m_hObserverPark);
}

void CMThreadedJobQ::addJob(CJob* job) {
  if (!job) return;
  {
    CAutoLock lock(&m_lock);
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                           [&](CJob* queued) { return queued->getPriority() < job->getPriority(); });
    m_jobs.insert(it, job);
  }
  WakeObserver();
}

void CMThreadedJobQ::Start() {
  if (m_nStopped.load() == 0) return;
  m_nStopped = 0;
  StartObserver();
}

void CMThreadedJobQ::Stop() {
  m_nStopped = 1;
  WakeObserver();
  m_pObserver->Stop(INFINITE);
}

int CMThreadedJobQ::getMaxNoOfExecuter() {
  CAutoLock lock(&m_lock);
  return m_nMaxExecuter;
}

int CMThreadedJobQ::getNoOfExecuter() {
  CAutoLock lock(&m_lock);
  return m_nExecuter;
}

void CMThreadedJobQ::setMaxNoOfExecuter(int value) {
  {
    CAutoLock lock(&m_lock);
    if (value < 2 || value > 10) return;
    m_nMaxExecuter = value;
  }
  WakeObserver();
}

void CMThreadedJobQ::pause() { m_nPaused = 1; }

void CMThreadedJobQ::resume() {
  m_nPaused = 0;
  WakeObserver();
}

CJobExecuter* CMThreadedJobQ::getJobExecuter() {
  CAutoLock lock(&m_lock);
  if (!m_freeExecuters.empty()) {
    CJobExecuter* e = m_freeExecuters.front();
    m_freeExecuters.pop_front();
    return e;
  }
  if (m_nExecuter >= m_nMaxExecuter) return nullptr;
  auto* e = new CJobExecuter(this);
  m_allExecuters.push_front(e);
  ++m_nExecuter;
  return e;
}

void CMThreadedJobQ::addJobExecuter(CJobExecuter* executer) {
  CAutoLock lock(&m_lock);
  m_allExecuters.push_front(executer);
}

void CMThreadedJobQ::addFreeJobExecuter(CJobExecuter* executer) {
  CAutoLock lock(&m_lock);
  m_freeExecuters.push_front(executer);
}

void CMThreadedJobQ::deleteJobExecuter(CJobExecuter* executer) {
  {
    CAutoLock lock(&m_lock);
    auto it = std::find(m_allExecuters.begin(), m_allExecuters.end(), executer);
    if (it == m_allExecuters.end()) return;  // already taken over by the queue's destructor
    m_allExecuters.erase(it);
    m_freeExecuters.remove(executer);
    --m_nExecuter;
  }
  executer->stop();
  Sleep(1);
  delete executer;
}

unsigned int CMThreadedJobQ::JobObserverThreadFunction(void* param) {
  static_cast<CMThreadedJobQ*>(param)->Observe();
  return 0;
}

void CMThreadedJobQ::Observe() {
  while (m_nStopped.load() == 0) {
    Sleep(100);
    if (m_nPaused.load() == 0) {
      for (;;) {
        // The hand-over happens under the lock, so an executer never sees a job it was
        // not given and the front job cannot change between the test and the removal.
        CAutoLock lock(&m_lock);
        if (m_jobs.empty()) break;
        CJobExecuter* e = getJobExecuter();
        if (!e) break;
        e->execute(m_jobs.front());
        m_jobs.pop_front();
      }
    }
    if (m_nStopped.load() != 0) return;
    WaitForSingleObject(m_hObserverPark, INFINITE);
  }
}

CMThreadedJobQ threadedJobQ;

namespace {
// Registered after the shared queue was constructed, so it runs before its destructor.
const int g_exit_hook = std::atexit([] { g_exiting = true; });
}  // namespace
