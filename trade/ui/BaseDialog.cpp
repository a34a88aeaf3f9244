#include "BaseDialog.h"

#include "ClientBroadcastMgr.h"
#include "ZYControlsApp.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "NormDialog.h"
#include "PrimitiveButton.h"
#include "PrimitiveHandle.h"
#include "TradeContext.h"
#include "TradeJob.h"

namespace ZYNS {

IMPLEMENT_DYNAMIC(CBaseDialog, CScrollDlg)

BEGIN_MESSAGE_MAP(CBaseDialog, CScrollDlg)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
END_MESSAGE_MAP()

CBaseDialog::CBaseDialog(UINT nIDTemplate, CWnd* pParentWnd, DWORD dwControlOption)
    : CScrollDlg(nIDTemplate, pParentWnd), m_dwControlOption(dwControlOption) {}

CBaseDialog::~CBaseDialog() { m_brBkgnd.DeleteObject(); }

BOOL CBaseDialog::OnInitDialog() {
  CScrollDlg::OnInitDialog();
  m_bNotified = false;
  if (HICON icon = gdi_mgr.GetMainIcon()) {
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
  }
  InitFontHandle(m_hWnd);
  if (!(m_dwControlOption & em_option_esc)) EnableCloseBtn(FALSE);
  clibc_mgr.Subscribe(::update_style, m_hWnd);
  DoUpdateGDI();
  return TRUE;
}

void CBaseDialog::DoUpdateGDI() {
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(0)) SetBkgndColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(1)) SetTextColor(c->GetColor());
  SetSBGdi();
  if (!::IsWindow(m_hWnd)) return;
  Invalidate(TRUE);
  if (GetStyle() & WS_CLIPCHILDREN) UpdateChildCtrl();
}

LRESULT CBaseDialog::OnUpdateStyle(WPARAM, LPARAM) {
  DoUpdateGDI();
  return 0;
}

void CBaseDialog::UpdateChildCtrl() { CNormDialog::InvalidateSkinnedChildren(m_hWnd); }

void CBaseDialog::SetBkgndColor(COLORREF color) {
  m_brBkgnd.DeleteObject();
  m_crBkgnd = color;
  m_brBkgnd.CreateSolidBrush(color);
}

void CBaseDialog::EnableCloseBtn(BOOL enable) { CNormDialog::SetCloseCommand(m_hWnd, enable ? MF_ENABLED : MF_GRAYED); }

void CBaseDialog::NotifyCloseWnd() {
  ::PostMessageA(gTradeContext.GetMainWnd(), global_msg::destroy_popup_dlg, reinterpret_cast<WPARAM>(this), 0);
}

BOOL CBaseDialog::PreTranslateMessage(MSG* pMsg) {
  if (CNormDialog::IsKeyFiltered(pMsg, m_dwControlOption)) return TRUE;
  return CScrollDlg::PreTranslateMessage(pMsg);
}

void CBaseDialog::NotifyClosing() {
  if (!(m_dwControlOption & em_option_notify) || m_bNotified) return;
  m_bNotified = true;
  NotifyCloseWnd();
}

void CBaseDialog::OnClose() {
  NotifyClosing();
  CScrollDlg::OnClose();
}

void CBaseDialog::OnOK() {
  NotifyClosing();
  CScrollDlg::OnOK();
}

void CBaseDialog::OnCancel() {
  NotifyClosing();
  CScrollDlg::OnCancel();
}

HBRUSH CBaseDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return CNormDialog::ColorChild(pDC, CScrollDlg::OnCtlColor(pDC, pWnd, nCtlColor), m_brBkgnd, m_crBkgnd, m_crText);
}

void CBaseDialog::OnPaint() {
  CNormDialog::PaintBuffered(m_hWnd, [this](CDC* mdc) {
    DoPaintBkgnd(mdc);
    DoPaint(mdc);
  });
}

void CBaseDialog::DoPaintBkgnd(CDC* pDC) {
  if (!pDC) return;
  CRect rc;
  GetClientRect(&rc);
  DrawFillRect(pDC->GetSafeHdc(), &rc, m_crBkgnd);
}

void CBaseDialog::UpdateSize() {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  PostMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
}

void CBaseDialog::OnDestroy() {
  HWND self = m_hWnd;
  gThreadedJobQ.CancelJobs(self);  // no job of this dialog outlives it
  CScrollDlg::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
  UnSubClassChildCtrl();
}

void CBaseDialog::IsSetChildFont(HWND child, HFONT& font, int&) { CNormDialog::SetKindFont(child, font); }

void CBaseDialog::DoEnumSubClassChildCtrl(HWND child) { CNormDialog::AttachKindObject(*this, child); }

void CBaseDialog::DragFromBackground(CPrimitiveHandle& view, LPARAM lParam) {
  CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  CPrimitive* hit = view.HitTest(pt);
  if (!hit || !dynamic_cast<CButtonBase*>(hit) || !hit->IsShow()) SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
}

}  // namespace ZYNS
