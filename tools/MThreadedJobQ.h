// The priority job queue: an observer thread hands queued jobs to a small pool of
// executer threads (2 by default, 2 to 10).
#pragma once
#include <windows.h>

#include <atomic>
#include <list>

#include "ThreadEx.h"
#include "ZYToolsDef.h"

class CMThreadedJobQ;

// Base of every job. Higher priorities are handed out first.
class ZYTOOLS_API CJob {
 public:
  CJob();
  virtual ~CJob();
  // Frees the job after it ran when auto delete is on.
  virtual void Delete();
  virtual void execute() = 0;

  void setPriority(int priority) { m_nPriority = priority; }
  int getPriority() const { return m_nPriority; }
  void setAutoDelete(int autoDelete) { m_nAutoDelete = autoDelete; }
  int AutoDelete() const { return m_nAutoDelete; }
  // 1 once the executer has run the body.
  int isExecuted() const { return m_nExecuted.load(); }
  void setExecuted(int executed) { m_nExecuted = executed; }

 private:
  std::atomic<int> m_nExecuted;
  int m_nAutoDelete;
  int m_nPriority;
};

// Turns an owner with JobExecute(CJob*) and JobDelete(CJob*) into a job source; the
// owner reads its code back through GetParam and decides how the job is freed.
template <class T>
class CJobEx : public CJob {
 public:
  CJobEx(T* owner, int param) : m_nParam(param), m_pOwner(owner) { setAutoDelete(1); }
  void Delete() override { m_pOwner->JobDelete(this); }
  void execute() override { m_pOwner->JobExecute(this); }
  int GetParam() const { return m_nParam; }
  T* GetOwner() const { return m_pOwner; }

 private:
  int m_nParam;
  T* m_pOwner;
};

// One executer thread of a queue.
class ZYTOOLS_API CJobExecuter {
 public:
  explicit CJobExecuter(CMThreadedJobQ* queue);
  virtual ~CJobExecuter();

  // Hands a job over and wakes the thread.
  void execute(CJob* job);
  // Makes the thread leave its loop.
  void stop();

  static unsigned int ThreadFunction(void* param);

 private:
  CJobExecuter(const CJobExecuter&) = delete;
  CJobExecuter& operator=(const CJobExecuter&) = delete;
  void Run();

  CMThreadedJobQ* m_pQueue;
  std::atomic<CJob*> m_pJob;
  std::atomic<int> m_nState;
  ZYNS::CThreadEx* m_pThread;
  HANDLE m_hPark;  // auto-reset: remembers a wake given before the thread parks
  std::atomic<bool> m_bDetached{false};  // being deleted by its queue from another thread
};

class ZYTOOLS_API CMThreadedJobQ {
 public:
  CMThreadedJobQ();
  virtual ~CMThreadedJobQ();

  // Queues a job by priority (behind jobs of equal or higher priority); never null.
  void addJob(CJob* job);
  void Start();
  // Stops dispatching and waits (dispatching messages) for the observer to end.
  void Stop();

  int getMaxNoOfExecuter();
  int getNoOfExecuter();
  // Values outside 2 to 10 are ignored.
  void setMaxNoOfExecuter(int value);

  CJobExecuter* getJobExecuter();
  void addJobExecuter(CJobExecuter* executer);
  void addFreeJobExecuter(CJobExecuter* executer);
  void deleteJobExecuter(CJobExecuter* executer);

  static unsigned int JobObserverThreadFunction(void* param);

 protected:
  void pause();
  void resume();

 private:
  friend class CJobExecuter;
  CMThreadedJobQ(const CMThreadedJobQ&) = delete;
  CMThreadedJobQ& operator=(const CMThreadedJobQ&) = delete;

  void WakeObserver();
  void Observe();
  void StartObserver();

  ZYNS::CThreadEx* m_pObserver;
  CRITICAL_SECTION m_lock;
  std::list<CJob*> m_jobs;
  std::atomic<int> m_nPaused;
  std::atomic<int> m_nStopped;
  int m_nMaxExecuter;
  int m_nExecuter;
  std::list<CJobExecuter*> m_allExecuters;   // newest first
  std::list<CJobExecuter*> m_freeExecuters;  // a stack, top at the front
  HANDLE m_hObserverPark;                    // auto-reset
};

// The shared queue of the main program and the control library.
extern ZYTOOLS_API CMThreadedJobQ threadedJobQ;
