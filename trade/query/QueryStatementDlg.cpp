#include "QueryStatementDlg.h"

#include <plat/paths.h>
#include <plat/winuser_dlg.h>

#include <cstdio>

#include "DeliveryTrans.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "ReportDlg.h"
#include "SeqNumHander.h"
#include "TradeContext.h"
#include "TradeHandler.h"

namespace {
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

HFONT DefaultFont() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
  return f ? f->GetFont() : nullptr;
}

const DWORD kPickerStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
}  // namespace

// ---- both pickers ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQueryStatementBaseDlg, ZYNS::CBaseDialog)
ON_MESSAGE(WM_USER + 2, OnReportClosed)
END_MESSAGE_MAP()

CQueryStatementBaseDlg::CQueryStatementBaseDlg(UINT nIDTemplate, CWnd* pParent) : CBaseDialog(nIDTemplate, pParent, 3) {
  CReportDlg::RegisterTemplate();
}

CQueryStatementBaseDlg::~CQueryStatementBaseDlg() { DestroyReport(); }

void CQueryStatementBaseDlg::PreviousMonth(const std::string& exchDate, int& year, int& month) {
  const CTime t = DateStringToCTime(exchDate);
  year = t.GetYear();
  month = t.GetMonth();
  if (month == 1) {
    --year;
    month = 12;
  } else {
    --month;
  }
}

std::string CQueryStatementBaseDlg::MonthText(int year, int month) {
  char text[32];
  snprintf(text, sizeof text, "%d%s%d", year, month <= 9 ? "0" : "", month);
  return text;
}

void CQueryStatementBaseDlg::DestroyReport() {
  if (!m_pReportDlg) return;
  if (::IsWindow(m_pReportDlg->m_hWnd)) m_pReportDlg->DestroyWindow();
  delete m_pReportDlg;
  m_pReportDlg = nullptr;
}

bool CQueryStatementBaseDlg::Query(bool daily, const char* reportName, const std::string& date) {
  if (m_pReportDlg && ::IsWindow(m_pReportDlg->m_hWnd)) {
    m_pReportDlg->SetFocus();
    return false;
  }
  Rsp600501 setting;
  if (gTradeHandler.QueryReportSetting(reportName, setting, 2) != 0) return false;
  Req600701 req;
  req.exch_date = date;
  req.data_sources = setting.data_sources;
  Rsp600701 rsp;
  if (gTradeHandler.QueryReportData(req, rsp, 2) != 0) return false;
  DestroyReport();
  m_pReportDlg = new CReportDlg(this);
  if (!m_pReportDlg->Create(CReportDlg::IDD, this)) {
    DestroyReport();
    return false;
  }
  m_pReportDlg->SetNotifyWnd(this);
  m_pReportDlg->ShowReport(daily, rsp, date);
  return true;
}

LRESULT CQueryStatementBaseDlg::OnReportClosed(WPARAM wParam, LPARAM) {
  if (wParam == 1) SendMessage(WM_CLOSE);
  return 0;
}

// ---- daily picker ----------------------------------------------------------------------------

void CQueryDailyStatementDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(kPickerStyle, 0, 0, 0, 372, 33, "日结单查询", 8, "MS Shell Dlg");
    t.add("Static", "查询日期：", IDC_LABEL, WS_CHILD | WS_VISIBLE, 5, 4, 57, 11);
    t.add("SysDateTimePick32", "", IDC_DATE, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 69, 4, 183, 15);
    t.add("Button", "查询", IDC_QUERY, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 292, 4, 50, 14);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CQueryDailyStatementDlg, CQueryStatementBaseDlg)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CQueryDailyStatementDlg::CQueryDailyStatementDlg(CWnd* pParent) : CQueryStatementBaseDlg(IDD, pParent) {
  RegisterTemplate();
}

BOOL CQueryDailyStatementDlg::OnInitDialog() {
  CQueryStatementBaseDlg::OnInitDialog();
  m_dtDate.SubclassDlgItem(IDC_DATE, this);
  m_btnQuery.SubclassDlgItem(IDC_QUERY, this);
  SetChildFont(DefaultFont(), m_hWnd);
  SubClassChildCtrl(m_hWnd);
  m_dtDate.SetTime(DateStringToCTime(gTradeContext.GetSysDate()));
  global_func::CenterStaticText(this, IDC_LABEL);
  DoUpdateGDI();
  return TRUE;
}

void CQueryDailyStatementDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd)) SetChildFont(DefaultFont(), m_hWnd);
  if (::IsWindow(m_dtDate.m_hWnd)) global_func::SetDateTimeCtrlColor(&m_dtDate);
  CQueryStatementBaseDlg::DoUpdateGDI();
}

std::string CQueryDailyStatementDlg::GetDateText() const {
  std::string date;
  GetDateTimeCtrlDate(date, m_dtDate);
  return date;
}

BOOL CQueryDailyStatementDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_QUERY && HIWORD(wParam) == BN_CLICKED) {
    Query(true, "RptAcctSettleCollectTrader", GetDateText());
    return TRUE;
  }
  return CQueryStatementBaseDlg::OnCommand(wParam, lParam);
}

void CQueryDailyStatementDlg::OnClose() {
  DestroyReport();
  CQueryStatementBaseDlg::OnClose();
}

// ---- monthly picker --------------------------------------------------------------------------

void CQueryMonthlyStatementDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(kPickerStyle, 0, 0, 0, 379, 32, "月结单查询", 8, "MS Shell Dlg");
    t.add("Static", "查询日期：", IDC_LABEL, WS_CHILD | WS_VISIBLE, 10, 6, 44, 11);
    t.add("Edit", "", IDC_MONTH, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 69, 6, 163, 12);
    t.add("Button", "▼", IDC_DROP, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 235, 6, 17, 12);
    t.add("Button", "查询", IDC_QUERY, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 292, 4, 50, 14);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CQueryMonthlyStatementDlg, CQueryStatementBaseDlg)
ON_MESSAGE(WM_USER + 2, OnMonthlyReportClosed)
ON_WM_PAINT()
END_MESSAGE_MAP()

CQueryMonthlyStatementDlg::CQueryMonthlyStatementDlg(CWnd* pParent)
    : CQueryStatementBaseDlg(IDD, pParent), m_dlgMonth(nullptr) {
  RegisterTemplate();
}

BOOL CQueryMonthlyStatementDlg::OnInitDialog() {
  CQueryStatementBaseDlg::OnInitDialog();
  m_edtMonth.SubclassDlgItem(IDC_MONTH, this);
  m_btnDrop.SubclassDlgItem(IDC_DROP, this);
  m_btnQuery.SubclassDlgItem(IDC_QUERY, this);
  SetChildFont(DefaultFont(), m_hWnd);
  SubClassChildCtrl(m_hWnd);
  ::SetWindowPos(m_btnDrop.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  int year = 0, month = 0;
  PreviousMonth(gTradeContext.GetExchDate(), year, month);
  m_dlgMonth.SetYearMonth(year, month);
  m_dlgMonth.SetTarget(&m_edtMonth);
  m_dlgMonth.Create(CMonCalendarDlg::IDD, this);
  DoUpdateGDI();
  return TRUE;
}

void CQueryMonthlyStatementDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd)) SetChildFont(DefaultFont(), m_hWnd);
  CQueryStatementBaseDlg::DoUpdateGDI();
}

void CQueryMonthlyStatementDlg::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  CWnd::GetClientRect(&rc);
  dc.FillSolidRect(&rc, GetBkgndColor());
}

BOOL CQueryMonthlyStatementDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_DROP:
        if (::IsWindow(m_dlgMonth.m_hWnd)) m_dlgMonth.ShowWindow(m_dlgMonth.IsWindowVisible() ? SW_HIDE : SW_SHOW);
        return TRUE;
      case IDC_QUERY: {
        int year = 0, month = 0;
        m_dlgMonth.GetYearMonth(year, month);
        Query(false, "RptAcctSettleCollectMonthTrader", MonthText(year, month));
        return TRUE;
      }
      default: break;
    }
  }
  return CQueryStatementBaseDlg::OnCommand(wParam, lParam);
}

LRESULT CQueryMonthlyStatementDlg::OnMonthlyReportClosed(WPARAM wParam, LPARAM lParam) {
  // The report window is forgotten (and freed); its window goes with this picker anyway.
  DestroyReport();
  return CQueryStatementBaseDlg::OnReportClosed(wParam, lParam);
}
