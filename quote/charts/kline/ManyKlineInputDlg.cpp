/*
 * Asks for a custom period in a modal dialog and returns it through two out parameters. The combo
 * entries carry "0" and "1" as data, which become the kind and choose the unit text. OnOK closes
 * the dialog only with a kind selected and a count above 0, so the caller reads the members only
 * after IDOK.
 */
#include "ManyKlineInputDlg.h"

#include <GDIMgr.h>
#include <Guards.h>
#include <plat/afxdlg.h>

#include <cstdlib>

#include "TechParamDlg.h"

BEGIN_MESSAGE_MAP(CManyKlineInputDlg, ZYNS::CNormDialog)
ON_CBN_SELCHANGE(IDC_KIND, OnKindChange)
END_MESSAGE_MAP()

CManyKlineInputDlg::CManyKlineInputDlg(CWnd* parent)
    : ZYNS::CNormDialog(IDD, parent, em_option_esc | em_option_enter) {
  // Must have run before DoModal, which looks up template 102; repeated calls register nothing
  // more.
  CTechParamSettingDlg::RegisterTemplates();
}

void CManyKlineInputDlg::DoDataExchange(CDataExchange* pDX) {
  ZYNS::CNormDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_COUNT, m_nCount);
  DDX_Text(pDX, IDC_UNIT, m_strUnit);
}

BOOL CManyKlineInputDlg::OnInitDialog() {
  ZYNS::CNormDialog::OnInitDialog();
  m_kind.SubclassDlgItem(IDC_KIND, this);
  m_count.SubclassDlgItem(IDC_COUNT, this);
  m_kind.InsertString(0, "分钟线", "0");
  m_kind.InsertString(1, "日线", "1");
  m_kind.SetColorStyle();
  m_count.SetColorStyle();
  // No entry is selected yet, so this blanks the unit text that the template sets.
  m_strUnit.Empty();
  UpdateData(FALSE);
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void CManyKlineInputDlg::DoUpdateGDI() {
  if (const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0)) SetChildFont(f->GetFont(), m_hWnd);
  ZYNS::CNormDialog::DoUpdateGDI();
}

void CManyKlineInputDlg::OnKindChange() {
  if (m_kind.GetCurSel() < 0) return;
  m_nKind = atoi(m_kind.GetCurSelData());
  m_strUnit = m_nKind == 0 ? "分" : m_nKind == 1 ? "日" : "";
  UpdateData(FALSE);
}

void CManyKlineInputDlg::OnOK() {
  // False when the count does not parse as a number; the dialog then stays open.
  if (!UpdateData(TRUE)) return;
  if (m_kind.GetCurSel() < 0) {
    ::MessageBoxA(m_hWnd, "请选择K线类型", "提示", MB_OK);
    m_kind.SetFocus();
    return;
  }
  m_nKind = atoi(m_kind.GetCurSelData());
  if (m_nCount > 0) {
    ZYNS::CNormDialog::OnOK();
    return;
  }
  ::MessageBoxA(m_hWnd, "K线周期必须大于0", "提示", MB_OK);
  m_count.SetFocus();
}

int OpenManyKlineParam(int* kind, int* count) {
  // Declared before the dialog, so it also outlives it.
  ZYNS::CModuleState state(CTechParamSettingDlg::Module());
  CManyKlineInputDlg dlg(nullptr);
  if (dlg.DoModal() != IDOK) return 0;
  if (kind) *kind = dlg.m_nKind;
  if (count) *count = dlg.m_nCount;
  return 1;
}
