/*
 * Edits one column record in a modal dialog built from a template in memory. Template registers
 * and loads it, the constructor hands it to the dialog, OnInitDialog fills the controls from the
 * record and OnOK writes them back. The record stays the caller's and must outlive the dialog.
 */
#include "TestListColSetDlg.h"

#include <plat/winuser_dlg.h>

namespace {
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

// Registration comes first, or the lookup would find nothing. Null comes back if finding or
// loading fails; a loaded resource needs no release.
LPCDLGTEMPLATE Template() {
  CTestListColSetDlg::RegisterTemplate();
  HRSRC res = FindResourceA(Module(), MAKEINTRESOURCEA(CTestListColSetDlg::IDD), RT_DIALOG);
  HGLOBAL mem = res ? LoadResource(Module(), res) : nullptr;
  return static_cast<LPCDLGTEMPLATE>(mem ? LockResource(mem) : nullptr);
}

// The position is the stored alignment value. The combo box has no CBS_SORT, so its indexes keep
// this order: 2 is the centred entry.
const char* const kAligns[] = {"左对齐", "右对齐", "居中"};
}  // namespace

void CTestListColSetDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 186, 86,
                           "列表列配置", 9, "宋体");
    t.add("Static", "列名称", (WORD)-1, WS_CHILD | WS_VISIBLE, 10, 12, 60, 10);
    t.add("Edit", "", IDC_CAPTION, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 76, 10, 100, 14);
    t.add("Static", "列文字显示风格", (WORD)-1, WS_CHILD | WS_VISIBLE, 10, 34, 64, 10);
    t.add("ComboBox", "", IDC_ALIGN, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 76, 32, 100,
          60);
    t.add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 62, 50, 16);
    t.add("Button", "取消", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 126, 62, 50, 16);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CTestListColSetDlg::CTestListColSetDlg(ColumnRecord* record, CWnd* parent) : CDialog(), m_pRecord(record) {
  if (LPCDLGTEMPLATE t = Template()) InitModalIndirect(t, parent);
}

BOOL CTestListColSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a record the caption stays empty and the first alignment is chosen.
  if (m_pRecord) ::SetDlgItemTextA(m_hWnd, IDC_CAPTION, m_pRecord->strCaption);
  HWND combo = ::GetDlgItem(m_hWnd, IDC_ALIGN);
  for (const char* text : kAligns) ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
  ::SendMessageA(combo, CB_SETCURSEL, m_pRecord ? (WPARAM)m_pRecord->nAlign : 0, 0);
  return TRUE;
}

// Caption and alignment reach the record only here, so cancelling leaves it untouched; nWidth is
// not changed at all. The buffer holds 255 bytes of caption plus the terminator, and longer text
// is cut.
void CTestListColSetDlg::OnOK() {
  if (m_pRecord) {
    m_pRecord->nAlign = (int)::SendMessageA(::GetDlgItem(m_hWnd, IDC_ALIGN), CB_GETCURSEL, 0, 0);
    char caption[256] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_CAPTION, caption, sizeof caption);
    m_pRecord->strCaption = caption;
  }
  CDialog::OnOK();
}
