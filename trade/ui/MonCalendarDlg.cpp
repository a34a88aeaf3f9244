#include "MonCalendarDlg.h"

#include <plat/winuser_dlg.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "GDIMgr.h"

namespace {
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

void AddTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_BORDER | DS_SETFONT, 0, 0, 0, 218, 129, "");
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    t.add("Button", "<", CMonCalendarDlg::IDC_YEAR_BACK, button, 7, 7, 10, 20)
        .add("Button", ">", CMonCalendarDlg::IDC_YEAR_FORWARD, button, 201, 7, 10, 20)
        .add("Edit", "", CMonCalendarDlg::IDC_YEAR, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_CENTER | ES_READONLY, 77,
             12, 62, 12);
    const char* names[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                             "七月", "八月", "九月", "十月", "十一月", "十二月"};
    const short xs[4] = {7, 59, 109, 161}, ys[3] = {33, 63, 92};
    for (int i = 0; i < 12; ++i)
      t.add("Button", names[i], (WORD)CMonCalendarDlg::kMonthIds[i], button, xs[i % 4], ys[i / 4], 50, 30);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(CMonCalendarDlg::IDD), t.bytes());
    return true;
  }();
  (void)done;
}
}  // namespace

const UINT CMonCalendarDlg::kMonthIds[12] = {1116, 1120, 1123, 1126, 1128, 1130,
                                             1132, 1134, 1136, 1138, 1140, 1142};

BEGIN_MESSAGE_MAP(CMonCalendarDlg, ZYNS::CBaseDialog)
ON_WM_SHOWWINDOW()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CMonCalendarDlg::CMonCalendarDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, 3) { AddTemplate(); }

int CMonCalendarDlg::MonthOf(UINT id) {
  for (int i = 0; i < 12; ++i)
    if (kMonthIds[i] == id) return i + 1;
  return 0;
}

BOOL CMonCalendarDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_btnBack.SubclassDlgItem(IDC_YEAR_BACK, this);
  m_btnForward.SubclassDlgItem(IDC_YEAR_FORWARD, this);
  m_editYear.SubclassDlgItem(IDC_YEAR, this);
  for (int i = 0; i < 12; ++i) m_btnMonth[i].SubclassDlgItem(kMonthIds[i], this);
  if (m_nYear == -1 || m_nMonth == -1) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    m_nYear = local.tm_year + 1900;
    m_nMonth = local.tm_mon + 1;
  }
  ShowYear(m_nYear);
  if (m_pTarget && ::IsWindow(m_pTarget->GetSafeHwnd())) {
    PlaceBelowTarget();
    WriteTarget();
  }
  return TRUE;
}

void CMonCalendarDlg::DoUpdateGDI() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
  if (f && ::IsWindow(m_hWnd)) SetChildFont(f->GetFont(), m_hWnd);
  CBaseDialog::DoUpdateGDI();
}

int CMonCalendarDlg::FieldYear() const {
  char text[32] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_YEAR, text, sizeof text);
  return atoi(text);
}

void CMonCalendarDlg::ShowYear(int year) {
  char text[32];
  snprintf(text, sizeof text, "%d", year);
  ::SetDlgItemTextA(m_hWnd, IDC_YEAR, text);
}

void CMonCalendarDlg::PlaceBelowTarget() {
  if (!m_pTarget || !::IsWindow(m_pTarget->GetSafeHwnd())) return;
  CRect target, self;
  m_pTarget->GetWindowRect(&target);
  GetWindowRect(&self);
  ::SetWindowPos(m_hWnd, nullptr, target.left + (target.Width() - self.Width()) / 2, target.bottom, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMonCalendarDlg::WriteTarget() {
  if (!m_pTarget || !::IsWindow(m_pTarget->GetSafeHwnd())) return;
  char text[32];
  snprintf(text, sizeof text, "%d/%d", m_nYear, m_nMonth);
  m_pTarget->SetWindowText(text);
}

void CMonCalendarDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CBaseDialog::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  ShowYear(m_nYear);
  PlaceBelowTarget();
}

BOOL CMonCalendarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDC_YEAR_BACK || id == IDC_YEAR_FORWARD) {
    ShowYear(FieldYear() + (id == IDC_YEAR_BACK ? -1 : 1));
    return TRUE;
  }
  if (const int month = MonthOf(id)) {
    m_nYear = FieldYear();
    m_nMonth = month;
    WriteTarget();
    ShowWindow(SW_HIDE);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

// Hides when the activation goes to a window that is neither the picker, one of its
// children, nor the dialog it belongs to (or one of that dialog's windows).
void CMonCalendarDlg::OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized) {
  CBaseDialog::OnActivate(nState, pOther, bMinimized);
  if (nState != WA_INACTIVE || !IsWindowVisible()) return;
  HWND other = pOther ? pOther->GetSafeHwnd() : nullptr;
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (other && (other == m_hWnd || ::IsChild(m_hWnd, other))) return;
  if (owner && other && (other == owner || ::IsChild(owner, other) || ::GetWindow(other, GW_OWNER) == owner)) return;
  ShowWindow(SW_HIDE);
}
