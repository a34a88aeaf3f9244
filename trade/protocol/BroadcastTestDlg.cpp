#include "BroadcastTestDlg.h"

#include <plat/paths.h>
#include <plat/winuser_dlg.h>

#include <fstream>

#include "BroadcastHandler.h"
#include "SimulateMgr.h"
#include "TextHelper.h"
#include "TradeContext.h"

namespace {
CBroadcastTestDlg* g_dialog = nullptr;

HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
}  // namespace

namespace global_func {
void RegisterBroadcastTestTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 0,
                           427, 259, "模拟广播发送", 8, "MS Shell Dlg");
    t.add("ListBox", "", CBroadcastTestDlg::IDC_LIST,
          WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL | LBS_NOTIFY |
              LBS_NOINTEGRALHEIGHT,
          7, 7, 413, 226);
    t.add("Button", "读取内容", CBroadcastTestDlg::IDC_LOAD, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 192,
          236, 54, 16);
    t.add("Button", "发送选择", CBroadcastTestDlg::IDC_SEND_SEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
          252, 236, 46, 16);
    t.add("Button", "发送全部", CBroadcastTestDlg::IDC_SEND_ALL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
          305, 236, 46, 16);
    t.add("Static", "数据文件：", CBroadcastTestDlg::IDC_FILE_LABEL, WS_CHILD | WS_VISIBLE, 11, 244, 43, 8);
    t.add("ComboBox", "", CBroadcastTestDlg::IDC_FILE,
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 59, 240, 127, 184);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(CBroadcastTestDlg::IDD), t.bytes());
    return true;
  }();
  (void)done;
}
}  // namespace global_func

BEGIN_MESSAGE_MAP(CBroadcastTestDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CBroadcastTestDlg::CBroadcastTestDlg() : CDialog(IDD, nullptr) {}

std::string& CBroadcastTestDlg::FileName() {
  static std::string name;
  return name;
}

CBroadcastTestDlg* CBroadcastTestDlg::Get() { return g_dialog; }

CBroadcastTestDlg* CBroadcastTestDlg::Open(CWnd* parent) {
  if (!g_dialog || !::IsWindow(g_dialog->m_hWnd)) {
    delete g_dialog;
    g_dialog = nullptr;
    global_func::RegisterBroadcastTestTemplate();
    HRSRC res = FindResourceA(Module(), MAKEINTRESOURCEA(IDD), RT_DIALOG);
    HGLOBAL mem = res ? LoadResource(Module(), res) : nullptr;
    auto* tmpl = static_cast<LPCDLGTEMPLATE>(mem ? LockResource(mem) : nullptr);
    auto* dlg = new CBroadcastTestDlg;
    if (!tmpl || !dlg->CreateIndirect(tmpl, parent)) {
      delete dlg;
      return nullptr;
    }
    g_dialog = dlg;
  }
  g_dialog->ShowWindow(SW_SHOW);
  return g_dialog;
}

void CBroadcastTestDlg::Release() {
  if (!g_dialog) return;
  if (::IsWindow(g_dialog->m_hWnd)) g_dialog->DestroyWindow();
  delete g_dialog;
  g_dialog = nullptr;
}

BOOL CBroadcastTestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  m_list.SubclassDlgItem(IDC_LIST, this);
  m_combo.SubclassDlgItem(IDC_FILE, this);
  m_mover.Add(m_list.m_hWnd, 15, "");
  for (int id : {IDC_FILE_LABEL, IDC_FILE, IDC_LOAD, IDC_SEND_SEL}) m_mover.Add(::GetDlgItem(m_hWnd, id), 2, "");
  FillFileList();
  if (!FileName().empty()) m_combo.SetWindowText(FileName().c_str());
  return TRUE;
}

void CBroadcastTestDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (m_mover.GetCount()) m_mover.Move(cx, cy);
}

void CBroadcastTestDlg::OnCancel() { ShowWindow(SW_HIDE); }

BOOL CBroadcastTestDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_LOAD: LoadFile(); return TRUE;
      case IDC_SEND_SEL: OnSendSelected(); return TRUE;
      case IDC_SEND_ALL: OnSendAll(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CBroadcastTestDlg::FillFileList() {
  m_combo.ResetContent();
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((CSimulateMgr::GetBrcFolder() + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (fd.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY) m_combo.AddString(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

void CBroadcastTestDlg::AddLine(const std::string& text) {
  m_list.AddString(text.c_str());
  CClientDC dc(&m_list);
  CFont* old = dc.SelectObject(m_list.GetFont());
  const CSize size = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
  dc.SelectObject(old);
  const int width = size.cx + GetSystemMetrics(SM_CXVSCROLL) + 10;
  if (width > m_nMaxWidth) {
    m_nMaxWidth = width;
    m_list.SetHorizontalExtent(width);
  }
}

void CBroadcastTestDlg::LoadFile() {
  m_selection.clear();
  const int n = m_list.GetSelCount();
  if (n > 0) {
    m_selection.resize(static_cast<size_t>(n));
    m_list.GetSelItems(n, m_selection.data());
  }
  m_list.ResetContent();
  m_list.SetHorizontalExtent(0);
  m_nMaxWidth = 0;
  CString name;
  m_combo.GetWindowText(name);
  FileName() = name.GetString();
  const std::string path = CSimulateMgr::GetBrcFolder() + FileName();
  std::ifstream in(plat::to_host_path(path), std::ios::binary);
  if (FileName().empty() || !in) {
    CString msg;
    msg.Format("未打开文件:\n\t%s", path.c_str());
    gTradeContext.MessageBox(msg.GetString(), m_hWnd);
    return;
  }
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (!line.empty()) AddLine(line);
  }
  for (int i : m_selection) m_list.SetSel(i, TRUE);
}

std::string CBroadcastTestDlg::GetLineText(int index) {
  CString text;
  m_list.GetText(index, text);
  return text.GetString();
}

void CBroadcastTestDlg::OnSendAll() {
  for (int i = 0; i < m_list.GetCount(); ++i) gBroadcastHandler.OnRevPacket(GetLineText(i));
}

void CBroadcastTestDlg::OnSendSelected() {
  const int n = m_list.GetSelCount();
  if (n <= 0) {
    gTradeContext.MessageBox("必须至少选择一项，如果多选，按顺序发送", m_hWnd);
    return;
  }
  std::vector<int> items(static_cast<size_t>(n));
  m_list.GetSelItems(n, items.data());
  for (int i : items) gBroadcastHandler.OnRevPacket(GetLineText(i));
}
