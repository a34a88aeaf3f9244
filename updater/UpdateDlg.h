// The download-and-replace page: selects the files to upgrade, downloads and checks each
// on a worker thread, closes the running main program, replaces the installed files and
// the update information as one transaction, and reports the outcome in the update result.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "ChildMove.h"
#include "InetSession.h"
#include "UpdateFileList.h"

class CReplaceTransaction;

// What the page's progress report (wParam 2) points at.
struct DOWNLOAD_PROGRESS {
  int nKind = 2;
  int nReserved = 0;
  int64_t nTotal = 0;
  int64_t nReceived = 0;
  int nStatus = 0;
  std::string strText;
};

class CUpdateDlg : public CDialog, public IDownloadEvent {
 public:
  enum { IDD = 102 };
  enum { BTN_NONE = 0, BTN_RETRY = 1, BTN_DONE = 2, BTN_CHECK_FAILED = 3 };
  explicit CUpdateDlg(CWnd* pParent = nullptr);
  ~CUpdateDlg() override;

  int OnDownloadEvent(DOWNLOAD_REQUEST* req) override;
  // The host's close: a transfer ends at once, a waiting worker is released, a box of the
  // worker is answered; returns when the worker has ended (sent messages are served
  // meanwhile). A replacement under way finishes or rolls back first.
  void StopWorker();

  // Update.ini and UpdateFiles.xml from TempUpdate\ over the installed ones, inside tx when
  // given (else in a transaction of their own), then the release notes (a failure of the
  // notes is only logged). 1 done, -1 failed (rolled back).
  static int ReplaceInfoFiles(CReplaceTransaction* tx, HWND page);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnPageLog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadReport(WPARAM wParam, LPARAM lParam);
  afx_msg void OnShowNotes();
  afx_msg void OnShowLog();
  afx_msg void OnRetry();
  afx_msg void OnOpenClient();
  DECLARE_MESSAGE_MAP()

 private:
  static DWORD WINAPI WorkerProc(LPVOID self);
  void WorkerMain();
  int PrepareNextFile();
  bool DownloadFile();
  bool CheckFile(bool finalMode);
  int ReplaceFiles(CReplaceTransaction& tx);
  int CloseClient();
  void SetResult(int r);

  void PageLog(const std::string& text);
  void SetButtons(int state);
  void Report(WPARAM wp, LPARAM lp);
  int Box(const std::string& text, const char* caption, UINT type);

  ZYNS::CChildMove m_move;
  std::vector<CUpdateFileItem> m_vItems;
  int m_nDownIndex = -1;
  int m_nReplaceIndex = -1;
  std::atomic<bool> m_bWorking{false};  // the worker-thread member: set while it runs
  std::string m_strCurUrl, m_strCurLocal, m_strCurMd5;
  const CUpdateFileItem* m_pCurItem = nullptr;
  FILE* m_pFile = nullptr;  // the event sink's file

  HANDLE m_hWorker = nullptr;  // kept until the page goes, to wait on
  DWORD m_dwWorkerId = 0;
  HANDLE m_hGate = nullptr;    // opened by "重试" (or the close)
  std::atomic<bool> m_bCancel{false};
  int m_nFilePos = -1;
};
