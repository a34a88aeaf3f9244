// The module's job queue and the request job a dialog queues: the body runs one trading request
// on an executer thread, then the finished job is sent (message 2048, the job in wParam) to the
// dialog's window while that window exists, and deleted through the dialog. A job queued for
// an owner window is guarded: the owner's destruction (CancelJobs) drops it or waits for it, so
// that no job reaches a freed owner.
#pragma once
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "MThreadedJobQ.h"

// The module's job queue, a CMThreadedJobQ made at the first Start (module initialisation):
// its constructor starts a thread, which a library must not do while it is being loaded.
class CTradeJobQueue {
 public:
  CTradeJobQueue() = default;
  ~CTradeJobQueue();
  CTradeJobQueue(const CTradeJobQueue&) = delete;
  CTradeJobQueue& operator=(const CTradeJobQueue&) = delete;
  void Start();
  void Stop();
  // Queues the job (the queue is made and started when it does not exist yet). A CParamJob
  // that names its owner window is queued guarded for that window.
  void addJob(CJob* job);
  // Queues the job guarded for the owner window (null: unguarded).
  void addJob(CJob* job, HWND owner);
  // UI thread, while the owner is being destroyed: its guarded jobs that have not started are
  // dropped (freed without touching the owner); a running one is waited for, serving sent
  // messages, and then delivers nothing and is freed without touching the owner.
  void CancelJobs(HWND owner);
  // Guarded jobs of the owner not yet deleted.
  int GuardedJobs(HWND owner);
  CMThreadedJobQ* GetQueue();

  struct Guard;

 private:
  friend class CGuardedJob;
  void Forget(HWND owner, const std::shared_ptr<Guard>& guard);

  std::mutex m_mutex;
  CMThreadedJobQ* m_pQueue = nullptr;
  std::mutex m_guardMutex;  // guards m_guards and every Guard's state
  std::multimap<HWND, std::shared_ptr<Guard>> m_guards;
};

extern CTradeJobQueue gThreadedJobQ;

class CParamJob : public CJob {
 public:
  CParamJob() = default;
  virtual int GetParam() = 0;
  // The window the job reports to; null: the job is not guarded.
  virtual HWND GetOwnerWnd() const { return nullptr; }
  // Set when the owner went while the job was queued or running: deliver nothing.
  bool IsOrphaned() const { return m_bOrphaned.load(); }
  void SetOrphaned() { m_bOrphaned = true; }

 private:
  std::atomic<bool> m_bOrphaned{false};
};

// Dlg provides bool OnJobRun(CParamJob*) (the body, on the executer thread), void
// OnJobDelete(CParamJob*) (deletes the job) and a handler of message 2048 on its window.
template <class Dlg, class Req, class Rsp>
class CTradeJob : public CParamJob {
 public:
  enum { MSG_JOB_DONE = WM_USER + 1024 };
  CTradeJob(Dlg* dialog, HWND wnd, int param) : m_hWnd(wnd), m_nParam(param), m_pDlg(dialog) { setAutoDelete(1); }
  ~CTradeJob() override = default;

  void Delete() override { m_pDlg->OnJobDelete(this); }
  void execute() override {
    m_bResult = m_pDlg->OnJobRun(this);
    if (!IsOrphaned() && IsWindow(m_hWnd)) SendMessageA(m_hWnd, m_nMsgId, reinterpret_cast<WPARAM>(this), 0);
  }
  int GetParam() override { return m_nParam; }
  HWND GetOwnerWnd() const override { return m_hWnd; }
  bool GetResult() const { return m_bResult; }

  UINT m_nMsgId = MSG_JOB_DONE;
  Req m_req;
  Rsp m_rsp;
  HWND m_hWnd;
  int m_nParam;
  Dlg* m_pDlg;
  bool m_bResult = false;
};
