#include "ReportDlg.h"

#include <plat/paths.h>
#include <plat/winuser_dlg.h>

#include "GDIMgr.h"
#include "LanguageMgr.h"
#include "LoginTrans.h"
#include "PrintFrame.h"
#include "TradeContext.h"
#include "TradeHandler.h"

UINT CReportDlg::sm_uMsgPrintViewClose = ::RegisterWindowMessageA("CReportDlg::sm_uMsgPrintViewClose");

namespace {
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

HFONT DefaultFont() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
  return f ? f->GetFont() : nullptr;
}
}  // namespace

void CReportDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                               DS_SETFONT,
                           0, 0, 0, 357, 156, "Dialog", 8, "MS Shell Dlg");
    t.add("Static", "静态", IDC_TOP, WS_CHILD | WS_VISIBLE, 35, 15, 92, 8);
    t.add("Button", "确认日结单", IDC_CONFIRM, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 214, 138, 64, 14);
    t.add("Button", "关闭", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 282, 138, 64, 14);
    t.add("Button", "输出到excel", IDC_EXPORT, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 11, 137, 83, 14);
    t.add("Button", "打印预览", IDC_PREVIEW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 99, 137, 64, 14);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CReportDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
ON_MESSAGE(WM_REPORT_HEIGHT, OnReportHeight)
ON_REGISTERED_MESSAGE(CReportDlg::sm_uMsgPrintViewClose, OnPrintViewClose)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CReportDlg::CReportDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, 3) { RegisterTemplate(); }

CReportDlg::~CReportDlg() { DestroyView(); }

std::string CReportDlg::MakeReportTitle(bool daily, const std::string& date) {
  std::string t;
  if (daily) {
    t = date.size() == 8 ? date.substr(0, 4) + "年" + date.substr(4, 2) + "月" + date.substr(6) + "日" : date;
    return t + "客户日结单";
  }
  if (date.size() > 5) {
    std::string month = date.substr(4);
    if (month.size() == 1) month = "0" + month;
    t = date.substr(0, 4) + "年" + month + "月";
  } else {
    t = date;
  }
  return t + "客户月结单";
}

bool CReportDlg::ConfirmAllowed(bool daily, bool queryOk, const std::string& lastConfirmed, const std::string& date,
                                const std::string& exchDate, const std::string& sysStat) {
  if (!daily || !queryOk) return false;
  if (!(lastConfirmed < date)) return false;
  return sysStat == "7" ? exchDate >= date : exchDate > date;
}

BOOL CReportDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_stcTop.SubclassDlgItem(IDC_TOP, this);
  m_btnExport.SubclassDlgItem(IDC_EXPORT, this);
  m_btnPreview.SubclassDlgItem(IDC_PREVIEW, this);
  m_btnConfirm.SubclassDlgItem(IDC_CONFIRM, this);
  m_btnClose.SubclassDlgItem(IDCANCEL, this);
  SetChildFont(DefaultFont(), m_hWnd);
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

void CReportDlg::DestroyView() {
  if (!m_pReportView) return;
  if (::IsWindow(m_pReportView->m_hWnd)) m_pReportView->DestroyWindow();
  m_pReportView.reset();
}

void CReportDlg::ShowReport(bool daily, const Rsp600701& rsp, const std::string& date) {
  m_bDaily = daily;
  SetWindowText(daily ? "日结单查询" : "月结单查询");
  m_strDate = date;
  m_rspData = rsp;
  DestroyView();
  m_pReportView = std::make_unique<CReportView>();
  CReportMgr& mgr = m_pReportView->GetReportMgr();
  mgr.SetReportType(daily ? CReportBase::TYPE_DAILY : CReportBase::TYPE_MONTHLY);
  mgr.SetPrintMode(0);
  const std::string title = MakeReportTitle(daily, date);
  if (m_pReportView->Create(CReportView::IDD, this, m_rspData, title.c_str())) {
    m_pReportView->SetDlgCtrlID(CReportView::IDD);
    m_pReportView->ShowWindow(SW_SHOW);
  }
  m_btnConfirm.ShowWindow(QueryConfirmState() ? SW_SHOW : SW_HIDE);
  SetWindowPos(nullptr, 0, 0, 980, 650, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  CenterWindow();
}

bool CReportDlg::QueryConfirmState() {
  if (!m_bDaily) return false;
  Req220100 req;
  req.oper_flag = 1;
  req.acct_no = gTradeContext.GetUserId();
  req.affirm_date = m_strDate;
  Rsp220100 rsp;
  const bool ok = gTradeHandler.AffirmStatement(req, rsp, 2) == 0;
  return ConfirmAllowed(m_bDaily, ok, rsp.affirm_date, m_strDate, gTradeContext.GetExchDate(),
                        gTradeContext.GetSysStat());
}

bool CReportDlg::IsConfirmShown() const {
  return ::IsWindow(m_btnConfirm.m_hWnd) && (::GetWindowLongA(m_btnConfirm.m_hWnd, GWL_STYLE) & WS_VISIBLE);
}

BOOL CReportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_CONFIRM: OnConfirm(); return TRUE;
      case IDC_EXPORT: OnExport(); return TRUE;
      case IDC_PREVIEW: OnPreview(); return TRUE;
      default: break;
    }
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CReportDlg::OnConfirm() {
  Req220100 req;
  req.oper_flag = 2;
  req.acct_no = gTradeContext.GetUserId();
  req.affirm_date = m_strDate;
  Rsp220100 rsp;
  if (gTradeHandler.AffirmStatement(req, rsp, 2) != 0) return;
  m_btnConfirm.ShowWindow(SW_HIDE);
  gTradeContext.MessageBox(gLanguageMgr.GetTips("RJDAffirmSus", "日结单确认成功！").c_str(), m_hWnd);
  OnCancel();
}

void CReportDlg::OnExport() {
  if (!m_pReportView) return;
  std::string error;
  if (!m_pReportView->GetReportMgr().ExportExcel(error) && !error.empty())
    ::MessageBoxA(m_pReportView->m_hWnd, error.c_str(), "信息提示", MB_OK);
}

void CReportDlg::OnPreview() {
  auto* frame = new CPrintFrame(this);
  if (CPrintView* view = frame->GetPrintView()) {
    CReportMgr& mgr = view->GetReportMgr();
    mgr.SetReportType(m_bDaily ? CReportBase::TYPE_DAILY : CReportBase::TYPE_MONTHLY);
    mgr.SetTitle(MakeReportTitle(m_bDaily, m_strDate).c_str());
    mgr.SetPrintMode(1);
    mgr.SetReportData(m_rspData);
  }
  frame->SetNotifyWnd(this);
  frame->StartPreview();
}

LRESULT CReportDlg::OnPrintViewClose(WPARAM, LPARAM) {
  if (m_pReportView) {
    CReportMgr& mgr = m_pReportView->GetReportMgr();
    mgr.SetPageCount(1);
    mgr.SetScaleX(1.0);
    mgr.SetScaleY(1.0);
    mgr.SetPrintMode(0);
  }
  return 0;
}

LRESULT CReportDlg::OnReportHeight(WPARAM wParam, LPARAM) {
  const int h = static_cast<int>(wParam);
  if (m_pReportView && h != 0 && h + 100 < 650) {
    CRect wr;
    GetWindowRect(&wr);
    SetWindowPos(nullptr, 0, 0, wr.Width(), h + 100, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow();
  }
  return 0;
}

void CReportDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  if (::IsWindow(m_stcTop.m_hWnd)) m_stcTop.MoveWindow(0, 0, cx, 0);
  if (m_pReportView && ::IsWindow(m_pReportView->m_hWnd)) m_pReportView->MoveWindow(0, 0, cx, cy - 32);
  if (!::IsWindow(m_btnClose.m_hWnd)) return;
  CRect close, confirm, exp, prev;
  m_btnClose.GetWindowRect(&close);
  m_btnConfirm.GetWindowRect(&confirm);
  m_btnExport.GetWindowRect(&exp);
  m_btnPreview.GetWindowRect(&prev);
  const int x = cx - close.Width() - 25, y = cy - 5 - close.Height();
  m_btnClose.MoveWindow(x, y, close.Width(), close.Height());
  m_btnConfirm.MoveWindow(x - close.Width() - 10, y, confirm.Width(), confirm.Height());
  m_btnExport.MoveWindow(25, y, exp.Width(), exp.Height());
  m_btnPreview.MoveWindow(25 + exp.Width() + 10, y, prev.Width(), prev.Height());
}

void CReportDlg::OnCancel() {
  if (::IsWindow(m_hNotifyWnd)) {
    ::PostMessageA(m_hNotifyWnd, WM_USER + 2, 1, 0);
    return;
  }
  DestroyWindow();
}

void CReportDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  DestroyView();
}
