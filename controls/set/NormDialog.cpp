/*
 * Gives a dialog its theme colours, key filter, buffered painting and skinned children.
 * OnInitDialog subscribes the window to update_style and loads the colours through DoUpdateGDI;
 * each later style message runs the same DoUpdateGDI, and OnDestroy ends the subscription. The
 * colours stored there feed both the dialog's own painting and the brush handed to its controls.
 * Much of the work sits in static helpers that take a window, brush or owner as arguments and so
 * do not depend on this class's members.
 */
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

// A colour the theme lacks keeps its previous value. The call is allowed before the window exists:
// the colours are stored and the repaint is skipped.
void CNormDialog::DoUpdateGDI() {
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(0)) SetBkgndColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(1)) SetTextColor(c->GetColor());
  SetSBGdi();
  if (!::IsWindow(m_hWnd)) return;
  Invalidate(TRUE);
  // With WS_CLIPCHILDREN the dialog's repaint leaves out the child areas, so the children have to
  // be invalidated separately.
  if (GetStyle() & WS_CLIPCHILDREN) UpdateChildCtrl();
}

LRESULT CNormDialog::OnUpdateStyle(WPARAM, LPARAM) {
  DoUpdateGDI();
  return 0;
}

void CNormDialog::UpdateChildCtrl() { InvalidateSkinnedChildren(m_hWnd); }

void CNormDialog::InvalidateSkinnedChildren(HWND parent) {
  ::EnumChildWindows(parent, &CNormDialog::_EnumUpdateChildCtrlFunc, reinterpret_cast<LPARAM>(parent));
}

BOOL CALLBACK CNormDialog::_EnumUpdateChildCtrlFunc(HWND child, LPARAM param) {
  // EnumChildWindows also visits deeper descendants; this test limits the work to direct children.
  // Returning TRUE keeps the enumeration going.
  if (::GetParent(child) != reinterpret_cast<HWND>(param)) return TRUE;
  CCtrlProperty::E_CTRL_PROPERTY_TYPE kind = CCtrlProperty::GetType(child);
  if (kind != CCtrlProperty::E_CTRL_DIALOG && kind != CCtrlProperty::E_CTRL_AFXWND)
    ::InvalidateRect(child, nullptr, FALSE);
  return TRUE;
}

void CNormDialog::SetBkgndColor(COLORREF color) {
  // The old brush must go first, because CreateSolidBrush attaches its handle to an object that
  // has to be empty.
  m_brBkgnd.DeleteObject();
  m_crBkgnd = color;
  m_brBkgnd.CreateSolidBrush(color);
}

void CNormDialog::EnableCloseBtn(int enable) { SetCloseCommand(m_hWnd, enable ? MF_ENABLED : MF_DISABLED); }

void CNormDialog::SetCloseCommand(HWND wnd, UINT flag) {
  HMENU menu = ::IsWindow(wnd) ? ::GetSystemMenu(wnd, FALSE) : nullptr;
  if (menu) ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | flag);
}

// With options set to em_option_enter alone, Esc is swallowed and Enter passes. Messages other
// than key down and key up are not filtered.
bool CNormDialog::IsKeyFiltered(const MSG* msg, DWORD options) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP)) return false;
  if (msg->wParam == VK_ESCAPE && !(options & em_option_esc)) return true;
  return msg->wParam == VK_RETURN && !(options & em_option_enter);
}

BOOL CNormDialog::PreTranslateMessage(MSG* pMsg) {
  // TRUE ends the handling here, so a filtered key is not dispatched to a focused child either.
  if (IsKeyFiltered(pMsg, m_dwControlOption)) return TRUE;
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
  return ColorChild(pDC, CScrollDlg::OnCtlColor(pDC, pWnd, nCtlColor), m_brBkgnd, m_crBkgnd, m_crText);
}

HBRUSH CNormDialog::ColorChild(CDC* pDC, HBRUSH framework, CBrush& brush, COLORREF bkgnd, COLORREF text) {
  if (!brush.GetSafeHandle() || !pDC) return framework;  // no theme colours yet
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetBkColor(bkgnd);
  pDC->SetTextColor(text);
  // The caller gets the owner's brush, not a copy, so it must stay alive while the control paints
  // with it.
  return brush;
}

void CNormDialog::OnPaint() {
  PaintBuffered(m_hWnd, [this](CDC* mdc) {
    // OnEraseBkgnd erases nothing, so the background has to be drawn here, before the content that
    // lies on it.
    DoPaintBkgnd(mdc);
    DoPaint(mdc);
  });
}

void CNormDialog::PaintBuffered(HWND wnd, const std::function<void(CDC*)>& paint) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
  // The inner block ends the memory DC's life before EndPaint gives back the target DC.
  HDC dc = ::BeginPaint(wnd, &ps);
  {
    CMDC mem(wnd, 0, 0);
    if (paint) paint(CDC::FromHandle(mem.GetDC()));
    mem.BitBlt(dc, wnd);
  }
  ::EndPaint(wnd, &ps);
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
  // Posted rather than sent, so the resize is handled after the current message has returned.
  PostMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.Width(), rc.Height()));
}

void CNormDialog::OnDestroy() {
  // Copied before the base handler runs, so that Unsubscribe gets the same handle that was
  // subscribed.
  HWND self = m_hWnd;
  CScrollDlg::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
  UnSubClassChildCtrl();
}

void CNormDialog::IsSetChildFont(HWND child, HFONT& font, int&) { SetKindFont(child, font); }

int CNormDialog::ChildFontId(CCtrlProperty::E_CTRL_PROPERTY_TYPE kind) {
  switch (kind) {
    case CCtrlProperty::E_CTRL_GROUPBOX: return 24;
    case CCtrlProperty::E_CTRL_STATIC: return 25;
    case CCtrlProperty::E_CTRL_EDIT: return 26;
    case CCtrlProperty::E_CTRL_BUTTON: return 27;
    case CCtrlProperty::E_CTRL_COMBOBOX: return 28;
    case CCtrlProperty::E_CTRL_LISTCTRL: return 29;
    case CCtrlProperty::E_CTRL_DATETIME: return 31;
    default: return -1;
  }
}

void CNormDialog::SetKindFont(HWND child, HFONT& font) {
  int id = ChildFontId(CCtrlProperty::GetType(child));
  const CFontProperty* f = id < 0 ? nullptr : gdi_mgr.GetFontProperty(id);
  // Without an id, a theme font or a font handle, the caller's font stays as it was.
  if (f && f->GetFont()) font = f->GetFont();
}

// Static texts and list controls have a theme font id but no skinned object, so they yield null
// here.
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

int CNormDialog::AttachSubChild(CWnd* object, HWND child) { return AttachSubChild(*this, object, child); }

// Takes over the object in every case: it is deleted when subclassing fails and belongs to owner
// afterwards. A null object gives 0, so the result of NewSubChild can be passed in unchecked.
int CNormDialog::AttachSubChild(CSubclassChild& owner, CWnd* object, HWND child) {
  if (!object) return 0;
  if (!object->SubclassWindow(child)) {
    delete object;
    return 0;
  }
  owner.AddSubChild(object);
  return 1;
}

void CNormDialog::AttachKindObject(CSubclassChild& owner, HWND child) {
  // A window that already has a permanent CWnd must not be subclassed by a second one.
  if (CWnd::FromHandlePermanent(child)) return;
  AttachSubChild(owner, NewSubChild(CCtrlProperty::GetType(child)), child);
}

void CNormDialog::DoEnumSubClassChildCtrl(HWND child) { AttachKindObject(*this, child); }

}  // namespace ZYNS
