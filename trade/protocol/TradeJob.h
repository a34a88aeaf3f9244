// The module's job queue and the request job a dialog queues: the body runs one trading request
// on an executer thread, then the finished job is sent (message 2048, the job in wParam) to the
// dialog's window while that window exists, and deleted through the dialog.
#pragma once
#include <windows.h>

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
  // Queues the job (the queue is made and started when it does not exist yet).
  void addJob(CJob* job);
  CMThreadedJobQ* GetQueue();

 private:
  std::mutex m_mutex;
  CMThreadedJobQ* m_pQueue = nullptr;
};

extern CTradeJobQueue gThreadedJobQ;

class CParamJob : public CJob {
 public:
  CParamJob() = default;
  virtual int GetParam() = 0;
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
    if (IsWindow(m_hWnd)) SendMessageA(m_hWnd, m_nMsgId, reinterpret_cast<WPARAM>(this), 0);
  }
  int GetParam() override { return m_nParam; }
  bool GetResult() const { return m_bResult; }

  UINT m_nMsgId = MSG_JOB_DONE;
  Req m_req;
  Rsp m_rsp;
  HWND m_hWnd;
  int m_nParam;
  Dlg* m_pDlg;
  bool m_bResult = false;
};
