#include "NormDialog.h"

#include "BaseComboBox.h"
#include "BaseDateTimeCtrl.h"
#include "BaseEdit.h"
#include "ClientBroadcastMgr.h"
#include "CustomButton.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "GroupBox.h"
#include "MDC.h"
#include "ZYControlsApp.h"

namespace ZYNS {

IMPLEMENT_DYNAMIC(CNormDialog, CScrollDlg)

BEGIN_MESSAGE_MAP(CNormDialog, CScrollDlg)
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_WM_HELPINFO()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
END_MESSAGE_MAP()

CNormDialog::CNormDialog(UINT nIDTemplate, CWnd* pParent, DWORD options)
    : CScrollDlg(nIDTemplate, pParent), m_dwControlOption(options) {}

CNormDialog::~CNormDialog() { m_brBkgnd.DeleteObject(); }

BOOL CNormDialog::OnInitDialog() {
  CScrollDlg::OnInitDialog();
  if (HICON icon = gdi_mgr.GetMainIcon()) {
    SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
    SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
  }
  InitFontHandle(m_hWnd);
  if (!(m_dwControlOption & em_option_esc)) EnableCloseBtn(0);
  clibc_mgr.Subscribe(::update_style, m_hWnd);
  DoUpdateGDI();
  return TRUE;
}

void CNormDialog::DoUpdateGDI() {
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(0)) SetBkgndColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(1)) SetTextColor(c->GetColor());
  SetSBGdi();
  if (!::IsWindow(m_hWnd)) return;
  Invalidate(TRUE);
  if (GetStyle() & WS_CLIPCHILDREN) UpdateChildCtrl();
}

LRESULT CNormDialog::OnUpdateStyle(WPARAM, LPARAM) {
  DoUpdateGDI();
  return 0;
}

void CNormDialog::UpdateChildCtrl() {
  ::EnumChildWindows(m_hWnd, &CNormDialog::_EnumUpdateChildCtrlFunc, reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CALLBACK CNormDialog::_EnumUpdateChildCtrlFunc(HWND child, LPARAM param) {
  if (::GetParent(child) != reinterpret_cast<HWND>(param)) return TRUE;
  CCtrlProperty::E_CTRL_PROPERTY_TYPE kind = CCtrlProperty::GetType(child);
  if (kind != CCtrlProperty::E_CTRL_DIALOG && kind != CCtrlProperty::E_CTRL_AFXWND)
    ::InvalidateRect(child, nullptr, FALSE);
  return TRUE;
}

void CNormDialog::SetBkgndColor(COLORREF color) {
  m_brBkgnd.DeleteObject();
  m_crBkgnd = color;
  m_brBkgnd.CreateSolidBrush(color);
}

void CNormDialog::EnableCloseBtn(int enable) {
  HMENU menu = ::IsWindow(m_hWnd) ? ::GetSystemMenu(m_hWnd, FALSE) : nullptr;
  if (menu) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_DISABLED));
}

BOOL CNormDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
    if (pMsg->wParam == VK_ESCAPE && !(m_dwControlOption & em_option_esc)) return TRUE;
    if (pMsg->wParam == VK_RETURN && !(m_dwControlOption & em_option_enter)) return TRUE;
  }
  return CScrollDlg::PreTranslateMessage(pMsg);
}

void CNormDialog::OnClose() {
  if (m_dwControlOption & em_option_notify) NotifyCloseWnd();
  CScrollDlg::OnClose();
}

void CNormDialog::OnOK() {
  if (m_dwControlOption & em_option_notify) NotifyCloseWnd();
  CScrollDlg::OnOK();
}

void CNormDialog::OnCancel() {
  if (m_dwControlOption & em_option_notify) NotifyCloseWnd();
  CScrollDlg::OnCancel();
}

HBRUSH CNormDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH framework = CScrollDlg::OnCtlColor(pDC, pWnd, nCtlColor);
  if (!m_brBkgnd.GetSafeHandle()) return framework;  // no theme colours yet
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetBkColor(m_crBkgnd);
  pDC->SetTextColor(m_crText);
  return m_brBkgnd;
}

void CNormDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  {
    CMDC mem(m_hWnd, 0, 0);
    CDC* mdc = CDC::FromHandle(mem.GetDC());
    DoPaintBkgnd(mdc);
    DoPaint(mdc);
    mem.BitBlt(dc, m_hWnd);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CNormDialog::DoPaintBkgnd(CDC* pDC) {
  if (!pDC) return;
  CRect rc;
  GetClientRect(&rc);
  DrawFillRect(pDC->GetSafeHdc(), &rc, m_crBkgnd);
}

void CNormDialog::UpdateSize() {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  CWnd::GetClientRect(&rc);
  PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
}

void CNormDialog::OnDestroy() {
  HWND self = m_hWnd;
  CScrollDlg::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
  UnSubClassChildCtrl();
}

void CNormDialog::IsSetChildFont(HWND child, HFONT& font, int&) {
  int id = -1;
  switch (CCtrlProperty::GetType(child)) {
    case CCtrlProperty::E_CTRL_GROUPBOX: id = 24; break;
    case CCtrlProperty::E_CTRL_STATIC: id = 25; break;
    case CCtrlProperty::E_CTRL_EDIT: id = 26; break;
    case CCtrlProperty::E_CTRL_BUTTON: id = 27; break;
    case CCtrlProperty::E_CTRL_COMBOBOX: id = 28; break;
    case CCtrlProperty::E_CTRL_LISTCTRL: id = 29; break;
    case CCtrlProperty::E_CTRL_DATETIME: id = 31; break;
    default: return;
  }
  const CFontProperty* f = gdi_mgr.GetFontProperty(id);
  if (f && f->GetFont()) font = f->GetFont();
}

CWnd* CNormDialog::NewSubChild(CCtrlProperty::E_CTRL_PROPERTY_TYPE kind) {
  switch (kind) {
    case CCtrlProperty::E_CTRL_GROUPBOX: return new CGroupBox;
    case CCtrlProperty::E_CTRL_EDIT: return new CBaseEdit;
    case CCtrlProperty::E_CTRL_BUTTON: return new CTextBtn;
    case CCtrlProperty::E_CTRL_COMBOBOX: return new CBaseComboBox;
    case CCtrlProperty::E_CTRL_DATETIME: return new CBaseDateTimeCtrl;
    default: return nullptr;
  }
}

int CNormDialog::AttachSubChild(CWnd* object, HWND child) {
  if (!object) return 0;
  if (!object->SubclassWindow(child)) {
    delete object;
    return 0;
  }
  AddSubChild(object);
  return 1;
}

void CNormDialog::DoEnumSubClassChildCtrl(HWND child) {
  if (CWnd::FromHandlePermanent(child)) return;
  AttachSubChild(NewSubChild(CCtrlProperty::GetType(child)), child);
}

}  // namespace ZYNS
