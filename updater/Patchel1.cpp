/*
 * Runs the updater's start sequence, in which each step can end the program: check the command
 * line, refuse a second instance, undo an interrupted replacement, read the configuration, and
 * download the files the dialog needs. The modal dialog then does the rest, so InitInstance
 * returns FALSE on every path and no main message loop follows. ExitInstance uses the update
 * result to decide whether the temporary folder may go.
 */
#include "Patchel1.h"

#include <plat/afxcmn_richedit.h>
#include <plat/afxdisp_ole.h>
#include <plat/commctrl.h>
#include <strings.h>

#include "MainDlg.h"
#include "Replace.h"
#include "Resource.h"
#include "UpdEnv.h"
#include "UpdUtil.h"

namespace {
// The last blank-separated word of the command line (all of it without a blank).
std::string LastWord(const char* cmdLine) {
  // "/s update" yields "update", which InitInstance accepts since it ignores case. A trailing
  // blank yields an empty word, which it does not.
  std::string s = cmdLine ? cmdLine : "";
  size_t blank = s.find_last_of(' ');
  return blank == std::string::npos ? s : s.substr(blank + 1);
}

bool FetchImportant(const std::string& url, const std::string& local) {
  CLogs& log = g_updEnv.m_log;
  log.Write(upd::LOG_NORMAL, "下载文件 %s 到 %s", url.c_str(), local.c_str());
  // An empty local path counts as a failure without a transfer being tried.
  if (!local.empty() && CInetSession::Download(url, local, g_updEnv.m_pProxy.get())) return true;
  log.Write(upd::LOG_FAIL, "下载文件 %s 到 %s 失败[%ld]", url.c_str(), local.c_str(), 0L);
  return false;
}
}  // namespace

BOOL CPatchel1App::InitInstance() {
  INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  AfxInitRichEdit2();
  AfxEnableControlContainer();
  CWinApp::InitInstance();

  if (strcasecmp(LastWord(m_lpCmdLine).c_str(), "UPDATE") != 0) return FALSE;
  if (g_updEnv.AnotherInstance()) return FALSE;
  g_updEnv.Setup();
  CLogs& log = g_updEnv.m_log;
  log.Write(upd::LOG_NORMAL, "Patchel1.exe 启动!");
  // an earlier replacement that did not finish is undone before anything else
  const std::string& inst = g_updEnv.m_strInstallDir;
  const std::string& temp = g_updEnv.m_strTempDir;
  // Only a negative result stops the start; 0 (nothing to do) and 1 (files restored) go on.
  if (CReplaceTransaction::Recover(inst, temp + "Backup\\", &log) < 0) {
    log.Write(upd::LOG_ABNORMAL, "恢复上次未完成的替换失败，Patchel1.exe 退出!");
    return FALSE;
  }

  g_updConfig.Read(inst, temp, g_updEnv.m_settings.m_strDefaultAddress);
  if (const PROXY_INFO* p = g_updEnv.m_pProxy.get())
    log.Write(upd::LOG_NORMAL, "代理信息: [%d][%s:%d][%s][%s]", p->type, p->ip, p->port, p->usr, "");
  // Stops before the first download.
  if (!g_updEnv.m_bKeyValid) {
    log.Write(upd::LOG_ABNORMAL, "UpdatePublicKey 不是公钥，Patchel1.exe 退出!");
    return FALSE;
  }

  const std::string& base = g_updConfig.GetBaseAddress();
  bool ok = true;
  const std::string& notes = g_updConfig.GetHistoryFile();
  // The notes are optional, but once named they must arrive: a failure here skips the remaining
  // downloads and ends the program.
  if (!notes.empty()) ok = FetchImportant(base + notes, upd::JoinConfined(temp, notes));
  if (ok) ok = FetchImportant(base + "UpdateFiles.xml", temp + "UpdateFiles.xml");
  if (ok && g_updEnv.m_auth.IsEnabled()) {
    std::string sig = std::string("UpdateFiles.xml") + upd::kSignatureSuffix;
    ok = FetchImportant(base + sig, temp + sig);
  }
  if (!ok) {
    log.Write(upd::LOG_ABNORMAL, "下载重要文件失败，Patchel1.exe 退出!");
    return FALSE;
  }

  upd::RegisterTemplates();
  CMainDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  // The dialog is a local object, so the pointer must not outlive it.
  m_pMainWnd = nullptr;
  return FALSE;
}

int CPatchel1App::ExitInstance() {
  CLogs& log = g_updEnv.m_log;
  // After any other result the folder stays, because it holds Backup with the journal that Recover
  // needs at the next start.
  if (g_updConfig.GetUpdateResult() == 1 && !g_updEnv.m_strTempDir.empty()) {
    if (!upd::RemoveFolderTree(g_updEnv.m_strTempDir.c_str()))
      log.Write(upd::LOG_ABNORMAL, "清理临时目录 %s 失败", g_updEnv.m_strTempDir.c_str());
  }
  log.Write(upd::LOG_NORMAL, "Patchel1.exe 退出!");
  return CWinApp::ExitInstance();
}
