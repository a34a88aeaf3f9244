#include "TradeJob.h"

#include <vector>

// What a guarded job and its owner's CancelJobs share; under m_guardMutex.
struct CTradeJobQueue::Guard {
  enum State { queued, running, finished };
  State state = queued;
  bool cancelled = false;
  CParamJob* param = nullptr;  // the job while it may still be told it is orphaned
};

// The job the queue runs for a guarded one: runs it unless cancelled, frees it through its
// owner only when the owner did not go meanwhile.
class CGuardedJob : public CJob {
 public:
  CGuardedJob(CTradeJobQueue* queue, CJob* inner, HWND owner, std::shared_ptr<CTradeJobQueue::Guard> guard)
      : m_pQueue(queue), m_pInner(inner), m_hOwner(owner), m_guard(std::move(guard)) {
    setAutoDelete(1);
    setPriority(inner->getPriority());
  }
  void execute() override {
    {
      std::lock_guard<std::mutex> lock(m_pQueue->m_guardMutex);
      if (m_guard->cancelled) return;
      m_guard->state = CTradeJobQueue::Guard::running;
    }
    m_bRan = true;
    m_pInner->execute();
    m_pInner->setExecuted(1);
  }
  void Delete() override {
    bool orphan;
    {
      std::lock_guard<std::mutex> lock(m_pQueue->m_guardMutex);
      orphan = m_guard->cancelled;
      m_guard->param = nullptr;
    }
    if (m_pInner->AutoDelete()) {
      if (m_bRan && !orphan)
        m_pInner->Delete();  // the owner lives: CancelJobs waits until this job is finished
      else
        delete m_pInner;
    }
    m_pQueue->Forget(m_hOwner, m_guard);
    delete this;
  }

 private:
  CTradeJobQueue* m_pQueue;
  CJob* m_pInner;
  HWND m_hOwner;
  std::shared_ptr<CTradeJobQueue::Guard> m_guard;
  bool m_bRan = false;
};

CTradeJobQueue::~CTradeJobQueue() { delete m_pQueue; }

CMThreadedJobQ* CTradeJobQueue::GetQueue() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_pQueue) m_pQueue = new CMThreadedJobQ;
  return m_pQueue;
}

void CTradeJobQueue::Start() { GetQueue()->Start(); }

void CTradeJobQueue::Stop() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pQueue) m_pQueue->Stop();
}

void CTradeJobQueue::addJob(CJob* job) {
  auto* param = dynamic_cast<CParamJob*>(job);
  addJob(job, param ? param->GetOwnerWnd() : nullptr);
}

void CTradeJobQueue::addJob(CJob* job, HWND owner) {
  if (!job) return;
  if (!owner) {
    GetQueue()->addJob(job);
    return;
  }
  auto guard = std::make_shared<Guard>();
  guard->param = dynamic_cast<CParamJob*>(job);
  {
    std::lock_guard<std::mutex> lock(m_guardMutex);
    m_guards.emplace(owner, guard);
  }
  GetQueue()->addJob(new CGuardedJob(this, job, owner, guard));
}

void CTradeJobQueue::Forget(HWND owner, const std::shared_ptr<Guard>& guard) {
  std::lock_guard<std::mutex> lock(m_guardMutex);
  guard->state = Guard::finished;
  auto range = m_guards.equal_range(owner);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == guard) {
      m_guards.erase(it);
      break;
    }
}

int CTradeJobQueue::GuardedJobs(HWND owner) {
  std::lock_guard<std::mutex> lock(m_guardMutex);
  return static_cast<int>(m_guards.count(owner));
}

void CTradeJobQueue::CancelJobs(HWND owner) {
  if (!owner) return;
  std::vector<std::shared_ptr<Guard>> running;
  {
    std::lock_guard<std::mutex> lock(m_guardMutex);
    auto range = m_guards.equal_range(owner);
    for (auto it = range.first; it != range.second; ++it) {
      Guard& g = *it->second;
      g.cancelled = true;
      if (g.param) g.param->SetOrphaned();
      if (g.state == Guard::running) running.push_back(it->second);
    }
  }
  // A running job ends within its request's time-out; its sends are served meanwhile.
  for (;;) {
    bool busy = false;
    {
      std::lock_guard<std::mutex> lock(m_guardMutex);
      for (const auto& g : running) busy = busy || g->state != Guard::finished;
    }
    if (!busy) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}
