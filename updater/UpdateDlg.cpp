/*
 * Carries an upgrade from the downloaded file list to the replaced installation. OnInitDialog
 * checks and reads that list, selects the items and starts one worker thread, which prepares,
 * downloads and checks the items in turn, then closes the client and replaces the files within one
 * transaction. The worker talks to the page through sent messages, so the UI thread has to go on
 * serving them, even while StopWorker waits for the worker. m_hGate holds the worker after a
 * failed download until a retry or the close, and m_bCancel tells it to end.
 */
#include "UpdateDlg.h"

#include <plat/cc_bars.h>

#include "Replace.h"
#include "Resource.h"
#include "UpdEnv.h"
#include "UpdUtil.h"
#include "UpdFile.h"
#include "UpdateAuth.h"

namespace {

constexpr DWORD kClientEndMs = 10000;  // a terminated client still there after this: a failure

// Per thread, because a thread hook calls RelabelProc on the thread that set it, here the worker
// showing the question.
thread_local HHOOK t_relabelHook = nullptr;
bool g_relabelMust = false;

// On the question's activation: "升级" and "暂不升级", both 80 pixels wide, right edges kept.
LRESULT CALLBACK RelabelProc(int code, WPARAM wp, LPARAM lp) {
  // Kept in a local because the global is cleared below, before CallNextHookEx needs the handle.
  HHOOK hook = t_relabelHook;
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wp);
    HWND no = GetDlgItem(box, IDNO), yes = GetDlgItem(box, IDYES);
    if (no && yes) {
      // A compulsory upgrade leaves the refusal visible but greyed out.
      if (g_relabelMust) EnableWindow(no, FALSE);
      RECT rn, ry;
      GetWindowRect(no, &rn);
      GetWindowRect(yes, &ry);
      // Both places are measured from the right edge of "no": if that is 500, "no" covers 420 to
      // 500 and "yes" 330 to 410, a gap of 10. They are screen coordinates, which MoveWindow can't
      // use for child windows, hence the conversion below.
      POINT pn{rn.right - 80, rn.top}, py{rn.right - 80 - 90, ry.top};
      ScreenToClient(box, &pn);
      ScreenToClient(box, &py);
      MoveWindow(no, pn.x, pn.y, 80, rn.bottom - rn.top, TRUE);
      MoveWindow(yes, py.x, py.y, 80, ry.bottom - ry.top, TRUE);
      SetWindowTextA(yes, "升级");
      SetWindowTextA(no, "暂不升级");
    }
    // One activation is enough; the hook removes itself so that later boxes of this thread keep
    // their own labels.
    UnhookWindowsHookEx(t_relabelHook);
    t_relabelHook = nullptr;
  }
  return CallNextHookEx(hook, code, wp, lp);
}

// Called by StopWorker for the worker's top-level windows. A visible dialog gets "no" when that
// button is enabled; otherwise IDOK if it has such a button, else IDNO. The command is posted, so
// the closing thread doesn't wait for the box to handle it.
BOOL CALLBACK AnswerBox(HWND h, LPARAM) {
  char cls[32] = {0};
  GetClassNameA(h, cls, sizeof cls);
  if (strcmp(cls, "#32770") == 0 && IsWindowVisible(h)) {
    HWND no = GetDlgItem(h, IDNO);
    if (no && IsWindowEnabled(no))
      PostMessageA(h, WM_COMMAND, IDNO, 0);
    else
      PostMessageA(h, WM_COMMAND, GetDlgItem(h, IDOK) ? IDOK : IDNO, 0);
  }
  // Goes on with the enumeration, as the thread may own further windows.
  return TRUE;
}

// fmt must hold exactly one %s, which takes a.
std::string Format(const char* fmt, const std::string& a) {
  CString s;
  s.Format(fmt, a.c_str());
  return std::string(s.GetString());
}

}  // namespace

BEGIN_MESSAGE_MAP(CUpdateDlg, CDialog)
ON_WM_SIZE()
ON_MESSAGE(WM_USER + 1, OnPageLog)
ON_MESSAGE(WM_USER + 2, OnButtonState)
ON_REGISTERED_MESSAGE(CInetSession::sm_uMsg, OnDownloadReport)
ON_BN_CLICKED(IDC_BTN_SHOWNOTES, OnShowNotes)
ON_BN_CLICKED(IDC_BTN_SHOWLOG, OnShowLog)
ON_BN_CLICKED(IDC_BTN_RETRY, OnRetry)
ON_BN_CLICKED(IDC_BTN_OPEN, OnOpenClient)
END_MESSAGE_MAP()

CUpdateDlg::CUpdateDlg(CWnd* pParent) : CDialog(IDD, pParent) { m_hGate = CreateEventA(nullptr, FALSE, FALSE, nullptr); }

CUpdateDlg::~CUpdateDlg() {
  // The worker uses the gate and the download file, so it has to end before either is closed.
  StopWorker();
  if (m_hWorker) CloseHandle(m_hWorker);
  if (m_hGate) CloseHandle(m_hGate);
  if (m_pFile) std::fclose(m_pFile);
}

// ---- UI thread -------------------------------------------------------------------------

BOOL CUpdateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CLogs& log = g_updEnv.m_log;
  const std::string& inst = g_updEnv.m_strInstallDir;
  const std::string& temp = g_updEnv.m_strTempDir;
  const char* key = g_updEnv.m_settings.m_strFileListKey.c_str();
  PageLog("正在读取更新文件列表信息...");

  CUpdateFileList installed, fresh;
  std::string installedPath = inst + "UpdateFiles.xml", freshPath = temp + "UpdateFiles.xml";
  // A missing or unreadable installed list leaves no items here, and then everything in the new
  // list counts as an upgrade.
  if (upd::FileExists(installedPath.c_str())) installed.Read(installedPath.c_str(), key);
  std::string why;
  // The list has to pass this check against its signature file before its contents are parsed; on
  // failure Read is skipped and why goes to the page.
  bool ok = g_updEnv.m_auth.CheckList(freshPath, freshPath + upd::kSignatureSuffix, &log, &why);
  if (!ok) PageLog(why);
  if (ok) ok = fresh.Read(freshPath.c_str(), key);
  if (!ok) {
    log.Write(upd::LOG_ABNORMAL, "初始化获取更新文件列表失败!");
    PageLog("读取失败!");
    SetButtons(BTN_DONE);
  } else {
    m_vItems = SelectUpgradeItems(fresh, installed);
    PageLog(Format("当前客户端版本: v%s", g_updConfig.GetCurVersion()));
    PageLog(Format("客户端最新版本: v%s", g_updConfig.GetNewVersion()));
    if (m_vItems.empty()) {
      log.Write(upd::LOG_ABNORMAL, "没有文件可更新!");
      PageLog("没有文件可更新!");
      // With no file to replace there is no outer transaction, so the information files get one of
      // their own.
      ReplaceInfoFiles(nullptr, m_hWnd);
      g_updConfig.SetUpdateResult(1);
      SetButtons(BTN_DONE);
    } else {
      const int n = static_cast<int>(m_vItems.size());
      // The total bar counts files, the file bar counts percent. OnDownloadReport later reads
      // position and upper limit back from the total bar, so this range is also the source of the
      // "1/3" text.
      SendDlgItemMessageA(m_hWnd, IDC_PROGRESS_TOTAL, PBM_SETRANGE32, 0, n);
      SendDlgItemMessageA(m_hWnd, IDC_PROGRESS_TOTAL, PBM_SETPOS, 0, 0);
      SendDlgItemMessageA(m_hWnd, IDC_PROGRESS_FILE, PBM_SETRANGE32, 0, 100);
      SendDlgItemMessageA(m_hWnd, IDC_PROGRESS_FILE, PBM_SETPOS, 0, 0);
      CString count;
      count.Format("%d/%d", 0, n);
      SetDlgItemTextA(m_hWnd, IDC_STATIC_COUNT, count);
      SetDlgItemTextA(m_hWnd, IDC_STATIC_FILE, "");
      PageLog("需要升级文件如下:");
      for (const auto& item : m_vItems) PageLog(item.m_strLocalFile);
      PageLog("开始下载文件...");
      if (!m_bWorking) {
        // Set before the thread starts: the worker clears the flag when it ends, and setting it
        // afterwards could overwrite that.
        m_bWorking = true;
        m_hWorker = CreateThread(nullptr, 0, &CUpdateDlg::WorkerProc, this, 0, &m_dwWorkerId);
        if (!m_hWorker) {
          m_bWorking = false;
          log.Write(upd::LOG_FAIL, "升级线程创建失败");
        }
      }
    }
  }

  const std::string& notes = g_updConfig.GetHistoryText();
  // Without release notes there is nothing to switch to, so both switch buttons go.
  if (notes.empty()) {
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_SHOWLOG), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_SHOWNOTES), SW_HIDE);
  }
  SetDlgItemTextA(m_hWnd, IDC_RICHEDIT_NOTES, notes.c_str());
  auto item = [this](int id) { return ::GetDlgItem(m_hWnd, id); };
  m_move.Add(item(IDC_RICHEDIT_LOG), 15, nullptr);
  m_move.Add(item(IDC_RICHEDIT_NOTES), 15, nullptr);
  m_move.Add(item(IDC_STATIC_COUNT), 0, "LL|RR", m_hWnd, m_hWnd);
  m_move.Add(item(IDC_STATIC_FILE), 0, "LL|RR", m_hWnd, m_hWnd);
  m_move.Add(item(IDC_PROGRESS_FILE), 5, nullptr);
  m_move.Add(item(IDC_PROGRESS_TOTAL), 5, nullptr);
  m_move.Add(item(IDC_BTN_SHOWNOTES), 2, nullptr);
  m_move.Add(item(IDC_BTN_SHOWLOG), 2, nullptr);
  m_move.Add(item(IDC_BTN_OPEN), 8, nullptr);
  m_move.Add(item(IDC_BTN_RETRY), 8, nullptr);
  return TRUE;
}

void CUpdateDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before the dialog's controls exist; the layout is moved once the log
  // control is there.
  if (::GetDlgItem(m_hWnd, IDC_RICHEDIT_LOG)) m_move.Move(cx, cy);
}

// Appends one line to the log: the selection is set to the end of the text, replaced by the line,
// and the view scrolled down. wParam points at text of the sender, which stays valid because the
// message is sent and not posted.
LRESULT CUpdateDlg::OnPageLog(WPARAM wParam, LPARAM) {
  HWND edit = ::GetDlgItem(m_hWnd, IDC_RICHEDIT_LOG);
  if (!edit || !wParam) return 0;
  std::string line = reinterpret_cast<const char*>(wParam);
  line += "\r\n";
  int end = ::GetWindowTextLengthA(edit);
  ::SendMessageA(edit, EM_SETSEL, end, end);
  ::SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
  ::SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
  return 0;
}

LRESULT CUpdateDlg::OnButtonState(WPARAM wParam, LPARAM) {
  // Rows are the BTN_ states, columns the retry and the open button. State 1 shows retry alone; 2
  // and 3 both show open alone.
  static const int kShow[4][2] = {{SW_HIDE, SW_HIDE}, {SW_SHOW, SW_HIDE}, {SW_HIDE, SW_SHOW}, {SW_HIDE, SW_SHOW}};
  if (wParam > 3) return 0;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_RETRY), kShow[wParam][0]);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_OPEN), kShow[wParam][1]);
  return 0;
}

// wParam 2 brings a DOWNLOAD_PROGRESS; wParam 3 tells that a file has ended, with lParam 1 for
// success and 0 for failure.
LRESULT CUpdateDlg::OnDownloadReport(WPARAM wParam, LPARAM lParam) {
  if (wParam == 2 && lParam) {
    const auto* p = reinterpret_cast<const DOWNLOAD_PROGRESS*>(lParam);
    // Whole percent in 64-bit arithmetic: 512 of 2048 bytes gives 25. An unknown or zero total
    // gives 0 and avoids the division.
    int pos = p->nTotal > 0 ? static_cast<int>(p->nReceived * 100 / p->nTotal) : 0;
    // Many reports fall on the same percent; the bar is touched just when the number changes.
    if (pos != m_nFilePos) {
      m_nFilePos = pos;
      SendDlgItemMessageA(m_hWnd, IDC_PROGRESS_FILE, PBM_SETPOS, pos, 0);
    }
  } else if (wParam == 3 && lParam == 1) {
    g_updEnv.m_log.Write(upd::LOG_SUCCESS, "下载成功");
    SetDlgItemTextA(m_hWnd, IDC_STATIC_FILE, "下载成功");
    HWND total = ::GetDlgItem(m_hWnd, IDC_PROGRESS_TOTAL);
    // The bar itself is the counter of finished files: the first success of three moves it from 0
    // to 1 and the text becomes "1/3".
    int pos = static_cast<int>(::SendMessageA(total, PBM_GETPOS, 0, 0)) + 1;
    ::SendMessageA(total, PBM_SETPOS, pos, 0);
    // FALSE asks PBM_GETRANGE for the upper limit, which is the number of files.
    int high = static_cast<int>(::SendMessageA(total, PBM_GETRANGE, FALSE, 0));
    CString count;
    count.Format("%d/%d", pos, high);
    SetDlgItemTextA(m_hWnd, IDC_STATIC_COUNT, count);
  } else if (wParam == 3 && lParam == 0) {
    g_updEnv.m_log.Write(upd::LOG_FAIL, "下载失败");
    OnPageLog(reinterpret_cast<WPARAM>("下载失败, 请重试!"), 0);
    // the worker waits at its gate once this report returns
    OnButtonState(BTN_RETRY, 0);
  }
  return 0;
}

// Swaps the log for the notes, and this button for the one that leads back; OnShowLog is the exact
// reverse.
void CUpdateDlg::OnShowNotes() {
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_SHOWNOTES), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RICHEDIT_LOG), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_SHOWLOG), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RICHEDIT_NOTES), SW_SHOW);
}

void CUpdateDlg::OnShowLog() {
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_SHOWNOTES), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RICHEDIT_LOG), SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BTN_SHOWLOG), SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RICHEDIT_NOTES), SW_HIDE);
}

void CUpdateDlg::OnRetry() {
  OnButtonState(BTN_NONE, 0);
  // Releases the worker from its wait in WorkerMain, which then downloads the same file again. The
  // gate resets itself after letting one wait through.
  if (m_bWorking) SetEvent(m_hGate);
}

// The message goes to the parent window, where the number is separate from this page's own WM_USER
// + 2 for the button state.
void CUpdateDlg::OnOpenClient() { ::SendMessageA(::GetParent(m_hWnd), WM_USER + 2, 0, 0); }

void CUpdateDlg::StopWorker() {
  if (!m_hWorker) return;
  // The flag comes before the gate, so a worker woken by the gate already sees that it must end.
  m_bCancel = true;
  SetEvent(m_hGate);
  // A plain endless wait would deadlock: the worker may be inside a SendMessage to this thread.
  // Each round answers its boxes, then waits at most 100 ms or until a sent message arrives, so a
  // box opened later is met in a following round.
  while (WaitForSingleObject(m_hWorker, 0) == WAIT_TIMEOUT) {
    EnumThreadWindows(m_dwWorkerId, AnswerBox, 0);  // a question or error box of the worker
    MsgWaitForMultipleObjects(1, &m_hWorker, FALSE, 100, QS_SENDMESSAGE);
    MSG msg;
    // PM_NOREMOVE leaves posted messages in the queue; the call matters for the sent ones it
    // dispatches.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // serves the worker's sent messages
  }
  CloseHandle(m_hWorker);
  m_hWorker = nullptr;
}

// ---- worker thread ---------------------------------------------------------------------

void CUpdateDlg::PageLog(const std::string& text) { ::SendMessageA(m_hWnd, WM_USER + 1, reinterpret_cast<WPARAM>(text.c_str()), 0); }
// Usable from both threads: SendMessage runs the handler on the UI thread and returns when it is
// done.
void CUpdateDlg::SetButtons(int state) { ::SendMessageA(m_hWnd, WM_USER + 2, state, 0); }
// Because the send waits for the handler, lp may point at a local variable of the caller.
void CUpdateDlg::Report(WPARAM wp, LPARAM lp) { ::SendMessageA(m_hWnd, CInetSession::sm_uMsg, wp, lp); }
int CUpdateDlg::Box(const std::string& text, const char* caption, UINT type) {
  return ::MessageBoxA(m_hWnd, text.c_str(), caption, type);
}

// Once the page is being closed, the worker no longer changes the update result.
void CUpdateDlg::SetResult(int r) {
  if (!m_bCancel) g_updConfig.SetUpdateResult(r);
}

DWORD WINAPI CUpdateDlg::WorkerProc(LPVOID self) {
  static_cast<CUpdateDlg*>(self)->WorkerMain();
  return 0;
}

// Two stages. The loop makes sure that the download folder holds a checked copy of each item; the
// installation is touched only after it has ended normally. Each way out clears m_bWorking, which
// OnRetry relies on.
void CUpdateDlg::WorkerMain() {
  CLogs& log = g_updEnv.m_log;
  for (;;) {
    if (m_bCancel) {
      m_bWorking = false;
      return;
    }
    // 1 means no item is left, -1 a failure already shown on the page, 2 a file that is already in
    // the download folder, 0 a file to fetch.
    int r = PrepareNextFile();
    if (r == 1) break;
    if (r == -1) {
      m_bWorking = false;
      return;
    }
    if (r == 2) {
      // A file already present that passes the check is reported as a success, so the total count
      // still advances. One that fails falls through to the download.
      if (CheckFile(false)) {
        Report(3, 1);
        continue;
      }
    }
    // A failed download keeps the worker on the same item; it waits for the retry button or the
    // close, without a limit on attempts.
    while (!DownloadFile()) {
      WaitForSingleObject(m_hGate, INFINITE);
      if (m_bCancel) {
        m_bWorking = false;
        return;
      }
    }
    // A failed check of a fresh download, unlike a failed transfer, ends the whole upgrade with
    // result 0.
    if (!CheckFile(true)) {
      SetResult(0);
      PageLog("升级失败!");
      SetButtons(BTN_DONE);
      m_bWorking = false;
      return;
    }
  }
  if (m_bCancel) {
    m_bWorking = false;
    return;
  }

  PageLog("开始替换更新文件, 请稍等...");
  // Paired with the -1 at the end; a return placed between the two would leave the wait cursor on.
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  ::SetDlgItemTextA(m_hWnd, IDC_STATIC_FILE, "");
  const char* text = "升级失败!";
  // Done after all files are downloaded and checked, so the client can keep running until then.
  int r = CloseClient();
  if (r == 1) {
    CReplaceTransaction tx(g_updEnv.m_strInstallDir, g_updEnv.m_strTempDir + "Backup\\");
    if (!tx.Begin()) {
      log.Write(upd::LOG_FAIL, "创建备份目录 %sBackup\\ 失败", g_updEnv.m_strTempDir.c_str());
      Box("替换文件失败! 可能是当前系统用户没有权限", "错误", MB_ICONERROR | MB_OK);
      r = -1;
    } else {
      r = ReplaceFiles(tx);
    }
    if (r == 1) {
      // The information files go last and in the same transaction. If they fail, the program files
      // roll back too, so the installed list doesn't name versions that are not there.
      if (ReplaceInfoFiles(&tx, m_hWnd) == 1) {
        SetResult(1);
        text = "升级成功!";
      } else {
        SetResult(0);
      }
    } else {
      // Reached after a failed Begin and after ReplaceFiles, which has already rolled back, so
      // Rollback has to bear both cases.
      tx.Rollback();
      SetResult(0);
    }
  } else if (r == -2) {
    // The user declined to close the client; nothing was replaced, so there is nothing to roll
    // back.
    SetResult(-2);
    text = "用户取消升级!";
  } else {
    SetResult(0);
  }
  PageLog(text);
  SetButtons(BTN_DONE);
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  m_bWorking = false;
}

int CUpdateDlg::PrepareNextFile() {
  CLogs& log = g_updEnv.m_log;
  // The index starts at -1. With two items the calls work on 0 and 1, and the third returns 1.
  ++m_nDownIndex;
  if (m_nDownIndex >= static_cast<int>(m_vItems.size())) return 1;
  const CUpdateFileItem& item = m_vItems[m_nDownIndex];
  ::SetDlgItemTextA(m_hWnd, IDC_STATIC_FILE, item.m_strLocalFile.c_str());
  ::UpdateWindow(m_hWnd);
  PageLog(Format("下载: %s", item.m_strDistalFile));
  auto fail = [&] {
    SetResult(0);
    PageLog("升级失败!");
    SetButtons(BTN_DONE);
    return -1;
  };
  const std::string& dl = g_updEnv.m_strDownloadDir;
  if (!upd::FolderExists(dl.c_str())) {
    log.Write(upd::LOG_FAIL, "%s 目录不存在!", dl.c_str());
    return fail();
  }
  std::string url = g_updConfig.GetBaseAddress() + item.m_strDistalFile;
  for (char& c : url)
    if (c == '\\') c = '/';
  // Empty when the name would leave the download folder; such an item ends the upgrade.
  std::string local = upd::JoinConfined(dl, item.m_strLocalFile);
  if (local.empty()) {
    log.Write(upd::LOG_FAIL, "文件名 %s 不在安装目录内, 拒绝更新!", item.m_strLocalFile.c_str());
    return fail();
  }
  std::string folder = local.substr(0, local.find_last_of('\\') + 1);
  if (!upd::FolderExists(folder.c_str())) upd::CreateFolderTree(folder.c_str());
  // The folder is looked up again after the attempt, and this test decides, not the result of the
  // creation.
  if (!upd::FolderExists(folder.c_str())) {
    log.Write(upd::LOG_FAIL, "创建下载目录失败 %s", folder.c_str());
    PageLog(Format("目录创建失败，可能是系统用户权限不够，请联系管理员: %s", folder));
    return fail();
  }
  log.Write(upd::LOG_NORMAL, "开始下载文件 %s 到 %s", url.c_str(), local.c_str());
  m_strCurUrl = url;
  m_strCurLocal = local;
  m_strCurMd5 = item.m_strMd5;
  // Points into m_vItems, which must not change while the worker runs.
  m_pCurItem = &item;
  return upd::FileExists(local.c_str()) ? 2 : 0;
}

bool CUpdateDlg::DownloadFile() {
  DOWNLOAD_REQUEST req;
  req.m_strUrl = CInetSession::EncodeUrl(m_strCurUrl);
  req.m_strLocalPath = m_strCurLocal;
  req.m_pSink = this;
  req.m_pCancel = &m_bCancel;
  if (g_updEnv.m_pProxy) req.m_proxy = *g_updEnv.m_pProxy;
  // No percentage equals -1, so the first progress report of this file sets the bar even at 0.
  m_nFilePos = -1;
  ResetEvent(m_hGate);
  if (CInetSession::Perform(req)) {
    Report(3, 1);
    return true;
  }
  std::string text;
  // In this case the transfer library's own code and error text are added to the message.
  if (req.m_nResult == DL_LIB_FAILED) {
    CString s;
    s.Format("下载文件失败:%d,%d,%s", req.m_nResult, req.m_nCurlCode, req.m_strError.c_str());
    text = s.GetString();
  } else {
    CString s;
    s.Format("下载文件失败:%d", req.m_nResult);
    text = s.GetString();
  }
  g_updEnv.m_log.Write(upd::LOG_FAIL, "%s", text.c_str());
  PageLog(text);
  // While the page is closing, no failure is reported and no retry button offered.
  if (!m_bCancel) Report(3, 0);
  return false;
}

// Checks the current file first by its MD5 text, then through m_auth. finalMode changes the
// messages and buttons, not the verdict.
bool CUpdateDlg::CheckFile(bool finalMode) {
  CLogs& log = g_updEnv.m_log;
  std::string digest = GetFileDigestText(m_strCurLocal.c_str());
  std::string why;
  // An unreadable file gives an empty digest, which must fail even where the list has an empty
  // MD5.
  bool ok = !digest.empty() && digest == m_strCurMd5;
  if (ok && m_pCurItem) ok = g_updEnv.m_auth.CheckFile(m_strCurLocal, *m_pCurItem, &log, &why);
  if (ok) return true;
  if (!why.empty()) PageLog(why);
  if (finalMode) {
    log.Write(upd::LOG_FAIL, "文件 %s 校验失败[%s]", m_strCurLocal.c_str(), m_strCurMd5.c_str());
    PageLog("文件校验失败!");
    SetButtons(BTN_CHECK_FAILED);
  } else {
    log.Write(upd::LOG_FAIL, "文件 %s 校验失败[%s] 重新下载", m_strCurLocal.c_str(), m_strCurMd5.c_str());
    PageLog("文件校验失败, 重新下载...");
  }
  return false;
}

int CUpdateDlg::OnDownloadEvent(DOWNLOAD_REQUEST* req) {
  switch (req->m_nEventKind) {
    case DL_EVENT_DATA:
      // Answers 0 without writing once the close has been asked for.
      return m_bCancel ? 0 : upd::WriteDownloadData(m_pFile, req);
    case DL_EVENT_PROGRESS: {
      DOWNLOAD_PROGRESS p;
      p.nTotal = req->m_nTotal;
      p.nReceived = req->m_nReceived;
      Report(2, reinterpret_cast<LPARAM>(&p));
      return 1;
    }
    case DL_EVENT_END:
      upd::CloseDownloadFile(m_pFile, req);
      return 1;
  }
  return 1;
}

// Returns 1 when no client process is left or no program name is given, -2 when the user declines
// or the page closes, -1 when a process can't be ended.
int CUpdateDlg::CloseClient() {
  CLogs& log = g_updEnv.m_log;
  std::string app = upd::CheckedAppName(g_updConfig, &log);
  if (app.empty()) return 1;
  std::string path = g_updEnv.m_strInstallDir + app;
  bool asked = false;
  // Searches again after each ended process, so several running copies are handled: two copies
  // mean one question and two terminations.
  for (int pid = upd::FindProcessByPath(path.c_str()); pid != -1; pid = upd::FindProcessByPath(path.c_str())) {
    if (m_bCancel) return -2;
    if (!asked) {
      asked = true;
      // Set before the box opens, as RelabelProc reads it at the activation.
      g_relabelMust = g_updConfig.IsMustUpgrade();
      t_relabelHook = SetWindowsHookExA(WH_CBT, RelabelProc, nullptr, GetCurrentThreadId());
      int answer = Box("需要关闭客户端程序才能完成升级！", "提示", MB_ICONINFORMATION | MB_YESNO);
      // Still set if the box was never activated; the hook must not outlive the question.
      if (t_relabelHook) {
        UnhookWindowsHookEx(t_relabelHook);
        t_relabelHook = nullptr;
      }
      if (answer != IDYES || m_bCancel) return -2;
    }
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
    // Stays so when the process can't be opened, which then counts as a failure to close it.
    DWORD wait = WAIT_FAILED;
    if (h) {
      log.Write(upd::LOG_NORMAL, "正在终止进程[ID:%d] %s", pid, path.c_str());
      TerminateProcess(h, 0);
      // TerminateProcess only starts the end of the process; its files can be replaced after the
      // process has really gone.
      wait = WaitForSingleObject(h, kClientEndMs);
      log.Write(upd::LOG_NORMAL, "进程结束[等待返回:%d] %s", static_cast<int>(wait), path.c_str());
      CloseHandle(h);
    }
    if (wait != WAIT_OBJECT_0) {
      log.Write(upd::LOG_FAIL, "关闭客户端程序失败 %s", path.c_str());
      Box("关闭客户端程序失败! 可能是当前系统用户没有权限", "错误", MB_ICONERROR | MB_OK);
      return -1;
    }
  }
  log.Write(upd::LOG_NORMAL, "进程已经全部结束 %s", path.c_str());
  return 1;
}

int CUpdateDlg::ReplaceFiles(CReplaceTransaction& tx) {
  const std::string& dl = g_updEnv.m_strDownloadDir;
  for (m_nReplaceIndex = 0; m_nReplaceIndex < static_cast<int>(m_vItems.size()); ++m_nReplaceIndex) {
    const std::string& name = m_vItems[m_nReplaceIndex].m_strLocalFile;
    PageLog(Format("替换文件: %s", name));
    std::string folder;
    int error = 0;
    std::string source = upd::JoinConfined(dl, name);
    // A refused name takes the same path as a failed copy, with error 0 in the log.
    CReplaceTransaction::Result r = source.empty() ? CReplaceTransaction::kReplaceFailed
                                                   : tx.Replace(source, name, true, &folder, &error);
    if (r == CReplaceTransaction::kFolderFailed) {
      g_updEnv.m_log.Write(upd::LOG_FAIL, "创建目录 %s 失败", folder.c_str());
      // Rolled back before the box, so the installation isn't left half replaced while the user
      // reads it.
      tx.Rollback();
      Box(Format("创建 %s 目录失败! 可能是当前系统用户没有权限", folder), "错误", MB_ICONERROR | MB_OK);
      return -1;
    }
    if (r != CReplaceTransaction::kDone) {
      g_updEnv.m_log.Write(upd::LOG_FAIL, "替换文件 %s%s 失败[%d]", g_updEnv.m_strInstallDir.c_str(), name.c_str(), error);
      tx.Rollback();
      Box("替换文件失败! 可能是当前系统用户没有权限", "错误", MB_ICONERROR | MB_OK);
      return -1;
    }
  }
  return 1;
}

// Static, with the window passed in, so it needs no page object. A transaction passed in is
// finished here, by Commit or Rollback; the caller can't add files to it afterwards.
int CUpdateDlg::ReplaceInfoFiles(CReplaceTransaction* outer, HWND page) {
  CLogs& log = g_updEnv.m_log;
  const std::string& inst = g_updEnv.m_strInstallDir;
  const std::string& temp = g_updEnv.m_strTempDir;
  CReplaceTransaction own(inst, temp + "Backup\\");
  CReplaceTransaction* tx = outer;
  if (!tx) {
    if (!own.Begin()) {
      log.Write(upd::LOG_FAIL, "创建备份目录 %sBackup\\ 失败", temp.c_str());
      ::SendMessageA(page, WM_USER + 1, reinterpret_cast<WPARAM>("替换升级信息文件失败!"), 0);
      return -1;
    }
    tx = &own;
  }
  for (const char* name : {"Update.ini", "UpdateFiles.xml"}) {
    int error = 0;
    if (tx->Replace(temp + name, name, false, nullptr, &error) != CReplaceTransaction::kDone) {
      log.Write(upd::LOG_FAIL, "复制 %s 到 %s 失败! 错误码 %d", (temp + name).c_str(), (inst + name).c_str(), error);
      ::SendMessageA(page, WM_USER + 1, reinterpret_cast<WPARAM>("替换升级信息文件失败!"), 0);
      tx->Rollback();
      return -1;
    }
  }
  if (!tx->Commit()) {
    log.Write(upd::LOG_FAIL, "替换文件的记录 %sBackup\\ 无法完成", temp.c_str());
    tx->Rollback();
    ::SendMessageA(page, WM_USER + 1, reinterpret_cast<WPARAM>("替换升级信息文件失败!"), 0);
    return -1;
  }
  // The notes are copied after the commit, so their failure can't undo the upgrade.
  const std::string& notes = g_updConfig.GetHistoryFile();
  if (!notes.empty()) {
    std::string from = upd::JoinConfined(temp, notes), to = upd::JoinConfined(inst, notes);
    if (from.empty() || to.empty() || !CopyFileA(from.c_str(), to.c_str(), FALSE))
      log.Write(upd::LOG_FAIL, "复制 %s 到 %s 失败! 错误码 %d", (temp + notes).c_str(), (inst + notes).c_str(),
                static_cast<int>(GetLastError()));
  }
  return 1;
}
