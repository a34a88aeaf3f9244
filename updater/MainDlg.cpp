/*
 * Hosts two child pages in one dialog and moves between them by window messages. A mandatory
 * upgrade starts on the download page, an optional one on the information page; WM_USER + 1
 * advances from the current page and WM_USER + 2 closes the dialog. The update result in
 * g_updConfig decides whether cancelling is allowed and, once the window is destroyed, what
 * RestartClient tells the user and passes to the program.
 */
#include "MainDlg.h"

#include "Resource.h"
#include "UpdEnv.h"
#include "UpdUtil.h"
#include "UpdateDlg.h"
#include "UpdateInfoDlg.h"

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
ON_WM_DESTROY()
ON_MESSAGE(WM_USER + 1, OnNextPage)
ON_MESSAGE(WM_USER + 2, OnFinish)
END_MESSAGE_MAP()

CMainDlg::CMainDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CMainDlg::~CMainDlg() {
  // Does nothing after OnDestroy, which nulls both pointers; it matters when the window was never
  // destroyed through that handler.
  delete m_pInfoDlg;
  delete m_pUpdateDlg;
}

// Fits the page to the client area and makes it current. It does not hide the page shown before;
// the caller does that.
void CMainDlg::PlacePage(CDialog* page) {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  ::SetWindowPos(page->m_hWnd, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER);
  page->ShowWindow(SW_SHOW);
  m_pCurPage = page;
}

BOOL CMainDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  g_updConfig.LoadHistoryText(g_updEnv.m_strTempDir, &g_updEnv.m_log);
  if (g_updConfig.IsMustUpgrade()) {
    if (!m_pUpdateDlg) {
      m_pUpdateDlg = new CUpdateDlg(this);
      m_pUpdateDlg->Create(IDD_UPDATE_DIALOG, this);
    }
    PlacePage(m_pUpdateDlg);
  } else {
    if (!m_pInfoDlg) {
      m_pInfoDlg = new CUpdateInfoDlg(this);
      m_pInfoDlg->Create(IDD_UPDATEINFO_DIALOG, this);
    }
    PlacePage(m_pInfoDlg);
  }
  upd::SwitchToWindow(m_hWnd);
  return TRUE;
}

LRESULT CMainDlg::OnNextPage(WPARAM, LPARAM) {
  // m_pCurPage tells the two steps apart: from the information page this opens the download page,
  // and from the download page it finishes the dialog.
  if (m_pCurPage && m_pCurPage == m_pInfoDlg) {
    if (!m_pUpdateDlg) {
      m_pUpdateDlg = new CUpdateDlg(this);
      m_pUpdateDlg->Create(IDD_UPDATE_DIALOG, this);
    }
    PlacePage(m_pUpdateDlg);
    if (m_pInfoDlg && ::IsWindowEnabled(m_pInfoDlg->m_hWnd)) m_pInfoDlg->ShowWindow(SW_HIDE);
  } else if (m_pCurPage && m_pCurPage == m_pUpdateDlg) {
    ::SendMessageA(m_hWnd, WM_USER + 2, 0, 0);
  }
  return 0;
}

LRESULT CMainDlg::OnFinish(WPARAM, LPARAM) {
  // Must be set before OnOK, which otherwise refuses to close during a mandatory upgrade.
  m_nCloseAllowed = 1;
  OnOK();
  return 0;
}

void CMainDlg::OnOK() {
  if (m_nCloseAllowed == 1 || !g_updConfig.IsMustUpgrade()) EndDialog(IDOK);
}

void CMainDlg::OnCancel() {
  if (!g_updConfig.IsMustUpgrade()) {
    // A finished upgrade (1) is kept; every other result becomes 0, so that RestartClient reports
    // that the client was not upgraded.
    if (g_updConfig.GetUpdateResult() != 1) g_updConfig.SetUpdateResult(0);
    EndDialog(IDCANCEL);
    return;
  }
  int r = g_updConfig.GetUpdateResult();
  // In a mandatory upgrade only results 0 and 1 let the user out; with another one, such as -1,
  // the message appears and the dialog stays.
  if (r == 0 || r == 1) {
    EndDialog(IDCANCEL);
    return;
  }
  ::MessageBoxA(m_hWnd, "客户端程序必须要升级才能正常使用!", "提示", MB_ICONERROR | MB_OK);
}

void CMainDlg::OnDestroy() {
  CDialog::OnDestroy();
  // the worker ends before its page goes
  if (m_pUpdateDlg) m_pUpdateDlg->StopWorker();
  for (CDialog* page : {static_cast<CDialog*>(m_pInfoDlg), static_cast<CDialog*>(m_pUpdateDlg)}) {
    if (page && ::IsWindow(page->m_hWnd)) page->DestroyWindow();
  }
  delete m_pInfoDlg;
  delete m_pUpdateDlg;
  m_pInfoDlg = nullptr;
  m_pUpdateDlg = nullptr;
  m_pCurPage = nullptr;
  RestartClient();
}

void CMainDlg::RestartClient() {
  CLogs& log = g_updEnv.m_log;
  const char* args = "";
  switch (g_updConfig.GetUpdateResult()) {
    case 0:
      ::MessageBoxA(m_hWnd, "客户端没有升级到最新版本，可能将会影响您的正常使用!", "提示", MB_ICONINFORMATION | MB_OK);
      args = "UUPDATE";
      break;
    case 1:
      args = "UUPDATE";
      break;
    case -1:
      ::MessageBoxA(m_hWnd, "升级失败!", "提示", MB_ICONINFORMATION | MB_OK);
      break;
    default:
      break;
  }
  std::string app = upd::CheckedAppName(g_updConfig, &log);
  // Without an accepted program name nothing is started.
  if (app.empty()) return;
  const std::string& inst = g_updEnv.m_strInstallDir;
  std::string path = inst + app;
  int pid = upd::FindProcessByPath(path.c_str());
  // A client already running from this path is brought forward instead of being started a second
  // time.
  if (pid != -1) {
    upd::BringProcessToFront(pid);
    return;
  }
  DWORD error = 0;
  pid = upd::StartProgram(path.c_str(), args, &error);
  if (pid == -1) {
    log.Write(upd::LOG_ABNORMAL, "执行客户端程序 %s%s %s 失败![%ld]", inst.c_str(), app.c_str(), args, static_cast<long>(error));
    return;
  }
  log.Write(upd::LOG_NORMAL, "执行客户端程序 %s%s %s 成功!", inst.c_str(), app.c_str(), args);
  upd::BringProcessToFront(pid);
}
