#include "LogSendDlg.h"

#include <plat/shellapi.h>
#include <plat/winuser_dlg.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "AppCfg.h"
#include "CheckComboBox.h"
#include "FileManage.h"
#include "KWTR.h"
#include "Oss.h"
#include "SystemInfo.h"
#include "TextHelper.h"
#include "TradeImports.h"
#include "UISettingMgr.h"
#include "ZipFolder.h"
#include "scribex.h"

namespace {

int (*g_loginId)(char*) = &::GetLoginId;
void (*g_now)(SYSTEMTIME*) = nullptr;
CLogSendDlg* g_uploading = nullptr;  // the dialog of the running upload, for its progress

void LocalNow(SYSTEMTIME& st) {
  if (g_now) g_now(&st);
  else ::GetLocalTime(&st);
}

bool LoginId(CString& out) {
  char buf[64] = {};
  if (!g_loginId || !g_loginId(buf) || !buf[0]) return false;
  out = buf;
  return true;
}

bool IsDigits(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

CString WithSlash(CString path) {
  if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += "\\";
  return path;
}

CString Size(int64_t bytes) {
  CString text;
  if (bytes < 1048576) text.Format("%.2f%s", static_cast<double>(bytes) / 1024, "KB");
  else text.Format("%.2f%s", static_cast<double>(bytes) / 1048576, "MB");
  return text;
}

// Folder entries of one folder (not "." and ".."), files or folders as asked.
std::vector<CString> Entries(const CString& folder, bool folders, const char* pattern) {
  std::vector<CString> out;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(folder + pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const bool dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dir != folders || !strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, "..")) continue;
    out.emplace_back(fd.cFileName);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  return out;
}

// The folder with everything in it.
void DeleteFolder(const CString& folder) {
  if (!ZYNS::CFileManage::IsValid(folder)) return;
  ZYNS::CFileManage files;
  files.DeleteFolder(folder, 0, nullptr);
}

bool ReadWhole(const char* path, std::string& out) {
  HANDLE f = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char chunk[65536];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ::ReadFile(f, chunk, sizeof chunk, &n, nullptr) != 0) && n > 0) out.append(chunk, n);
  ::CloseHandle(f);
  return ok;
}

int DecodeOne(const char* folder, const char* name, void*, const WIN32_FIND_DATAA*, int) {
  if (!name) return 0;
  const CString path = CString(folder) + name;
  std::string bytes;
  if (!ReadWhole(path, bytes) || bytes.empty()) return 0;
  const CString tmp = path + ".tmp";
  // Bytes the logging library does not know as its log encoding are refused and stay as they are;
  // a decoded file replaces the original in one rename.
  if (sxl_decode(bytes.data(), bytes.size(), tmp) != 1) return 0;
  if (!::MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING)) ::DeleteFileA(tmp);
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLogSendDlg, CDialog)
ON_BN_CLICKED(CLogSendDlg::IDC_SEND, OnSend)
ON_BN_CLICKED(CLogSendDlg::IDC_DEBUG, OnDebug)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

void CLogSendDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_ACCEPTFILES, 0, 0, 262,
                           206, "日志", 9, "宋体");
    t.add("SysListView32", "", IDC_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL,
          14, 18, 150, 92);
    t.add("Static", "日志时间：", 0xFFFF, WS_CHILD | WS_VISIBLE, 172, 20, 76, 10);
    t.add("ComboBox", "", IDC_DATE, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 172, 32, 76, 120);
    t.add("Static", "日志模式切换：", 0xFFFF, WS_CHILD | WS_VISIBLE, 172, 56, 76, 10);
    t.add("Button", "设置调试模式", IDC_DEBUG, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 172, 68, 76, 16);
    t.add("msctls_progress32", "", IDC_PROGRESS, WS_CHILD | WS_VISIBLE | WS_BORDER, 14, 136, 234, 12);
    t.add("Static", "", IDC_STATUS, WS_CHILD | WS_VISIBLE, 14, 154, 234, 10);
    t.add("Button", "发送", IDC_SEND, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 198, 176, 50, 16);
    // the group boxes last: below the controls they frame
    t.add("Button", "日志设置", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 5, 248, 112);
    t.add("Button", "日志发送", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 122, 248, 77);
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CLogSendDlg::CLogSendDlg(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

void CLogSendDlg::SetLoginIdSource(int (*get)(char*)) { g_loginId = get ? get : &::GetLoginId; }
void CLogSendDlg::SetClock(void (*now)(SYSTEMTIME*)) { g_now = now; }

void CLogSendDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_DATE, m_dateBox);
  DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

BOOL CLogSendDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const COtherCfg* item = app_cfg_mgr ? app_cfg_mgr->GetOtherCfg(2) : nullptr;
  m_sources = ReadSources(item ? item->GetAttrib("log_path", "").c_str() : "");
  for (st_log_source_info& s : m_sources) ScanSource(s);
  FillControls();
  return TRUE;
}

std::vector<st_log_source_info> CLogSendDlg::ReadSources(const CString& logPath) {
  std::vector<st_log_source_info> out;
  std::vector<CString> entries;
  ZYNS::GetForamtString(";", logPath, entries);
  for (const CString& e : entries) {
    std::vector<CString> parts;
    if (ZYNS::GetForamtString(",", e, parts) != 3) continue;
    st_log_source_info s;
    s.name = parts[0];
    s.channel = parts[1];
    s.folder = parts[2];
    out.push_back(s);
  }
  return out;
}

void CLogSendDlg::ScanSource(st_log_source_info& source) {
  source.found = 0;
  source.dates.clear();
  if (source.folder.Find("%0") >= 0) {
    CString id;
    if (!LoginId(id)) return;
    source.folder.Replace("%0", id);
  }
  source.folder = WithSlash(CString(ZYNS::ui_setting_mgr.GetSysPath().c_str()) + source.folder);
  if (!ZYNS::CFileManage::IsValid(source.folder)) return;
  for (const CString& name : Entries(source.folder, true, "*.*"))
    if (IsDigits(name)) source.dates.push_back(name);
  std::sort(source.dates.begin(), source.dates.end(), [](const CString& a, const CString& b) { return b < a; });
  source.found = source.dates.empty() ? 0 : 1;
}

void CLogSendDlg::FillControls() {
  m_list.SetColEditCtrlFactory(this);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
  m_list.InsertColumn(0, "日志", LVCFMT_LEFT, 190);
  for (size_t i = 0; i < m_sources.size(); ++i) {
    m_list.InsertItem(static_cast<int>(i), m_sources[i].name);
    m_list.SetCheck(static_cast<int>(i), FALSE);
  }
  std::vector<CString> dates;
  for (const st_log_source_info& s : m_sources)
    for (const CString& d : s.dates)
      if (std::find(dates.begin(), dates.end(), d) == dates.end()) dates.push_back(d);
  std::sort(dates.begin(), dates.end(), [](const CString& a, const CString& b) { return b < a; });
  for (const CString& d : dates) m_dateBox.AddString(d);
  if (!dates.empty()) m_dateBox.SetCurSel(0);
  bool all_debug = true;
  for (const st_log_source_info& s : m_sources)
    if (sxl_get_level(s.channel) < SXL_LEVEL_DEBUG) all_debug = false;
  if (CWnd* debug = GetDlgItem(IDC_DEBUG)) debug->EnableWindow(!all_debug);
  m_progress.SetRange(0, 100);
}

void CLogSendDlg::SetStatus(const char* text) { ::SetDlgItemTextA(m_hWnd, IDC_STATUS, text); }

void CLogSendDlg::SetDebugMode() {
  for (const st_log_source_info& s : m_sources) sxl_set_level(s.channel, SXL_LEVEL_DEBUG);
  if (CWnd* debug = GetDlgItem(IDC_DEBUG)) debug->EnableWindow(FALSE);
  SXL_LOG("sys", 3, "临时设置日志级别为调试模式");
}

void CLogSendDlg::SendLog() {
  CWaitCursor wait;
  m_progress.SetPos(0);
  if (m_dateBox.GetCount() <= 0) {
    ::MessageBoxA(m_hWnd, "没有日志文件发送", "提示", MB_OK);
    return;
  }
  const int sel = m_dateBox.GetCurSel();
  if (sel < 0) {
    ::MessageBoxA(m_hWnd, "需要选择发送的日志时间", "提示", MB_OK);
    m_dateBox.SetFocus();
    m_dateBox.ShowDropDown(TRUE);
    return;
  }
  bool any = false;
  for (int i = 0; i < m_list.GetItemCount(); ++i) any = any || m_list.GetCheck(i);
  if (!any) {
    ::MessageBoxA(m_hWnd, "没有选择要发送的日志", "提示", MB_OK);
    return;
  }
  CString date;
  m_dateBox.GetLBText(sel, date);

  SetStatus("初始化日志路径");
  m_strWork = CString(ZYNS::ui_setting_mgr.GetTempPathA().c_str()) + "LogSend\\";
  m_strPackage = m_strWork + "Log\\";
  DeleteFolder(m_strWork);
  ZYNS::CFileManage::CreateFolderEx(m_strWork);
  ZYNS::CFileManage::CreateFolderEx(m_strPackage);
  if (!ZYNS::CFileManage::IsValid(m_strWork) || !ZYNS::CFileManage::IsValid(m_strPackage)) {
    ::MessageBoxA(m_hWnd, "创建临时日志路径失败", "错误", MB_OK);
    return;
  }
  SYSTEMTIME now;
  LocalNow(now);
  CString clock, who;
  clock.Format("%02d%02d%02d", now.wHour, now.wMinute, now.wSecond);
  if (!LoginId(who)) who = ZYNS::GetComputerUnique();
  m_strArchive.Format("%s%s_%s.lzip", m_strWork.GetString(), clock.GetString(), who.GetString());

  SetStatus("提取打包日志");
  bool packed = CollectFiles(date);
  if (packed) {
    const std::string info = theApp.GetSystemInfoPath();
    DWORD err = 0;
    if (ZYNS::CFileManage::IsValid(info.c_str()))
      ZYNS::CFileManage::CopyFile_(info.c_str(), m_strPackage + "sysInfo.txt", &err);
    packed = Pack();
  }
  if (!packed) {
    DeleteFolder(m_strWork);
    return;
  }
  SetStatus("发送日志文件");
  if (Upload()) {
    SetStatus("发送日志成功");
    DeleteFolder(m_strWork);
    return;
  }
  if (::MessageBoxA(m_hWnd, "日志发送失败，是否选择其它方式发送？", "提醒", MB_YESNO) == IDYES &&
      ZYNS::CFileManage::IsValid(m_strArchive)) {
    ::ShellExecuteA(nullptr, "open", "explorer", "/e,/select," + m_strArchive, nullptr, SW_SHOWNORMAL);
    return;
  }
  DeleteFolder(m_strWork);
}

bool CLogSendDlg::CollectFiles(const CString& date) {
  for (int i = 0; i < m_list.GetItemCount() && i < static_cast<int>(m_sources.size()); ++i) {
    if (!m_list.GetCheck(i)) continue;
    const st_log_source_info& s = m_sources[i];
    const CString from = s.folder + date + "\\";
    const CString target = m_strPackage + s.name + "\\";
    if (!ZYNS::CFileManage::IsValid(target)) ZYNS::CFileManage::CreateFolderEx(target);
    if (!ZYNS::CFileManage::IsValid(target)) return false;
    for (const CString& name : Entries(from, false, "*.log")) {
      DWORD err = 0;
      if (!ZYNS::CFileManage::CopyFile_(from + name, target + name, &err)) {
        CString text;
        text.Format("拷贝日志文件出错:%s", (from + name).GetString());
        ::MessageBoxA(m_hWnd, text, "错误", MB_OK);
        break;
      }
    }
  }
  return true;
}

bool CLogSendDlg::Pack() {
  FILE* f = fopen(m_strArchive, "wb");
  if (!f) return false;
  const bool written = ZYNS::ZipFolder(m_strPackage, 0, ZYNS::WriteZipFileData, f);
  const bool ok = written && !ferror(f);
  return fclose(f) == 0 && ok;
}

bool CLogSendDlg::Upload() {
  std::string prefix;
  if (!GetOssUserInfo(prefix) || prefix.empty()) return false;
  ZYNS::COss oss;
  if (!oss.Init()) return false;
  SYSTEMTIME now;
  LocalNow(now);
  CString folder;
  folder.Format("%s%s%04d%02d%02d/", prefix.c_str(), "logs/", now.wYear, now.wMonth, now.wDay);
  oss.CreateDir(folder);
  const CString object = folder + m_strArchive.Mid(m_strWork.GetLength());
  g_uploading = this;
  return oss.UpLoadFile(m_strArchive, object, &CLogSendDlg::OnProgress) != 0;
}

CString CLogSendDlg::ProgressText(int64_t done, int64_t total) {
  CString text;
  text.Format("日志上传中 %s/%s", Size(done).GetString(), Size(total).GetString());
  return text;
}

int CLogSendDlg::ProgressPos(int64_t done, int64_t total) {
  return total > 0 ? static_cast<int>(done * 100 / total) : 0;  // an empty total leaves the bar at 0
}

void CLogSendDlg::OnProgress(int64_t done, int64_t total) {
  CLogSendDlg* dlg = g_uploading;
  if (!dlg || !::IsWindow(dlg->m_hWnd)) return;
  dlg->SetStatus(ProgressText(done, total));
  dlg->m_progress.SetPos(ProgressPos(done, total));
}

void CLogSendDlg::CreateEditCtrl(ZYNS::CInputListCtrl* list, int, int row, int kind, CWnd** editor, CRect rect,
                                 UINT id) {
  if (!editor) return;
  *editor = nullptr;
  if (kind != 1 || !list) return;
  auto* box = new CCheckComboBox;
  if (!box->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, rect, list, id)) {
    delete box;
    return;
  }
  if (row >= 0 && row < static_cast<int>(m_sources.size()))
    for (const CString& d : m_sources[row].dates) box->AddString(d);
  box->SelectString(-1, list->GetItemText(row, 0));
  *editor = box;
}

void CLogSendDlg::DestroyEditCtrl(ZYNS::CInputListCtrl* list, int column, int row, int kind, CWnd** editor) {
  if (!editor || !*editor) return;
  CWnd* wnd = *editor;
  if (::IsWindow(wnd->m_hWnd)) {
    if (kind == 1) {
      auto* box = static_cast<CComboBox*>(wnd);
      const int sel = box->GetCurSel();
      if (box->GetCount() > 0 && sel >= 0 && list) {
        CString text;
        box->GetLBText(sel, text);
        list->SetItemText(row, column, text);
      }
    }
    wnd->DestroyWindow();
  }
  delete wnd;
  *editor = nullptr;
}

void CLogSendDlg::OnDropFiles(HDROP drop) {
  char path[MAX_PATH + 1] = {};
  ::DragQueryFileA(drop, 0, path, sizeof path);
  ::DragFinish(drop);
  CDialog::OnDropFiles(drop);
  DecodeDropped(path);
}

void CLogSendDlg::DecodeDropped(const CString& path) {
  if (path.IsEmpty()) return;
  const int dot = path.ReverseFind('.');
  if (path.Find('.') < 0) {
    DecodeFolder(path);
    return;
  }
  const CString folder = path.Left(dot) + "\\";
  if (ZYNS::UnZipFolder(path, folder)) DecodeFolder(folder);
}

void CLogSendDlg::DecodeFolder(const CString& folder) {
  int stop = 0;
  ZYNS::CFileManage::TraverseFolder(WithSlash(folder), &DecodeOne, nullptr, stop, 1);
}

void RunLogSendDlg() {
  CLogSendDlg dlg(nullptr);
  dlg.DoModal();
}
