/*
 * Paints small buttons from colours held in members instead of the system look. The colour button
 * picks its colours from check, hover and enabled state in OnPaint; OnMouseMove turns hover on and
 * starts a timer, and OnTimer turns it off once the pointer has left. The spin button lets the
 * standard control handle paint and mouse messages first, then draws its two halves over the
 * result. Its brushes belong to the object and are replaced by the colour setters.
 */
#include "GuiColorButton.h"

#include "DrawFunc.h"
#include "MDC.h"
#include "UiKit.h"

BEGIN_MESSAGE_MAP(CGuiColorButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
END_MESSAGE_MAP()

void CGuiColorButton::SetBkgndColor(COLORREF c) {
  m_clrBkgnd = c;
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
}

int CGuiColorButton::DoSetFocus(BOOL focus) {
  if (!focus || !::IsWindow(m_hWnd) || !IsWindowVisible() || !IsWindowEnabled()) return 0;
  SetFocus();
  return 1;
}

int CGuiColorButton::DoIsFocus() { return ::IsWindow(m_hWnd) && ::GetFocus() == m_hWnd ? 1 : 0; }

// The low four bits of the style hold the button type as one number, not as separate flags, so it
// is compared whole.
bool CGuiColorButton::IsRadio() const {
  UINT type = GetButtonStyle() & 0x0F;
  return type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON;
}

void CGuiColorButton::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  const bool enabled = IsWindowEnabled() != FALSE;
  const UINT state = GetState();
  // The indeterminate state of a three-state button is painted like the checked one.
  const bool checked = (state & (BST_CHECKED | BST_INDETERMINATE)) != 0;
  COLORREF back = checked ? m_clrSelBk : m_clrUnSelBk;
  COLORREF text = checked ? m_clrSelText : m_clrUnSelText;
  // Later tests override earlier ones: hover replaces the checked or unchecked colours, and
  // disabled replaces both.
  if (m_bHover) back = m_clrHighBk, text = m_clrHighText;
  if (!enabled) back = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_GRAYTEXT);
  HPEN pen = ::CreatePen(PS_SOLID, 1, enabled ? m_clrBorder : ::GetSysColor(COLOR_INACTIVEBORDER));
  HBRUSH brush = ::CreateSolidBrush(back);
  HDC hdc = dc.GetSafeHdc();
  HGDIOBJ oldPen = ::SelectObject(hdc, pen);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  ::Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
  ::SelectObject(hdc, oldBrush);
  ::SelectObject(hdc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
  if (IsRadio()) ::DrawEdge(hdc, &rc, checked ? EDGE_SUNKEN : EDGE_ETCHED, BF_RECT);
  CString caption;
  GetWindowText(caption);
  if (caption.IsEmpty()) return;
  ::SetTextColor(hdc, text);
  ::SetBkMode(hdc, TRANSPARENT);
  // The font is only borrowed from the window, so it is selected and put back but not deleted,
  // unlike the pen and brush made here.
  HGDIOBJ oldFont = ::SelectObject(hdc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
  // Moving only the left and top edges by 2 shifts centred text by 1 pixel each way, as the centre
  // moves half as far. Radio buttons show their state by the edge instead.
  if ((state & BST_PUSHED) && !IsRadio()) rc.left += 2, rc.top += 2;
  ::DrawTextA(hdc, caption, -1, &rc, m_nFormat);
  ::SelectObject(hdc, oldFont);
}

void CGuiColorButton::OnMouseMove(UINT flags, CPoint point) {
  CRect rc;
  GetClientRect(&rc);
  // Only the first move inside the button repaints and starts the timer; further moves find
  // m_bHover set and go straight to the base.
  if (rc.PtInRect(point) && !m_bHover) {
    m_bHover = true;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SetTimer(HOVER_TIMER, HOVER_ELAPSE, nullptr);
  }
  CButton::OnMouseMove(flags, point);
}

void CGuiColorButton::OnTimer(UINT_PTR id) {
  if (id == HOVER_TIMER) {
    // This is the screen position of the last message retrieved. The casts to short keep the sign,
    // since coordinates are negative on a monitor left of or above the primary one.
    DWORD pos = ::GetMessagePos();
    CPoint pt(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    // The timer keeps running while the pointer is inside, because leaving is detected only here.
    // Stopping it together with clearing m_bHover lets the next entry start it again.
    if (!rc.PtInRect(pt)) {
      m_bHover = false;
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      KillTimer(HOVER_TIMER);
    }
  }
  CButton::OnTimer(id);
}

void CGuiColorButton::OnEnable(BOOL enable) {
  CButton::OnEnable(enable);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

BEGIN_MESSAGE_MAP(CBaseSpinButtonCtrl, CSpinButtonCtrl)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CBaseSpinButtonCtrl::CBaseSpinButtonCtrl()
    : m_hArrow(::CreateSolidBrush(0xFFFFFF)), m_hBtn(::CreateSolidBrush(0xB16000)), m_clrBack(::GetSysColor(COLOR_BTNFACE)) {}

CBaseSpinButtonCtrl::~CBaseSpinButtonCtrl() {
  ::DeleteObject(m_hArrow);
  ::DeleteObject(m_hBtn);
}

void CBaseSpinButtonCtrl::SetBtnColor(COLORREF c) {
  ::DeleteObject(m_hBtn);
  // The new brush shows at the next Draw; the setter itself does not repaint.
  m_hBtn = ::CreateSolidBrush(c);
}

void CBaseSpinButtonCtrl::SetArrowColor(COLORREF c) {
  ::DeleteObject(m_hArrow);
  m_hArrow = ::CreateSolidBrush(c);
}

int CBaseSpinButtonCtrl::IsHorz() { return (GetStyle() & UDS_HORZ) ? 1 : 0; }

// Both halves round down, so an odd size leaves a one-pixel gap: a width of 17 gives 0 to 8 and 9
// to 17. That gap shows the back colour, and HitTest reports BUTTON_NONE for it.
void CBaseSpinButtonCtrl::GetButtonRect(BUTTON_INDEX index, CRect& out) {
  CRect rc;
  GetClientRect(&rc);
  out = rc;
  if (IsHorz()) {
    if (index == BUTTON_FIRST) out.right = rc.left + rc.Width() / 2;
    else out.left = rc.right - rc.Width() / 2;
  } else {
    if (index == BUTTON_FIRST) out.bottom = rc.top + rc.Height() / 2;
    else out.top = rc.bottom - rc.Height() / 2;
  }
}

CBaseSpinButtonCtrl::BUTTON_INDEX CBaseSpinButtonCtrl::HitTest(CPoint point) {
  CRect r;
  GetButtonRect(BUTTON_FIRST, r);
  if (r.PtInRect(point)) return BUTTON_FIRST;
  GetButtonRect(BUTTON_SECOND, r);
  return r.PtInRect(point) ? BUTTON_SECOND : BUTTON_NONE;
}

void CBaseSpinButtonCtrl::Draw() {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  // Both halves are composed in a memory bitmap and copied in one step, so no half-drawn state
  // appears on screen.
  ZYNS::CMDC mdc(m_hWnd, rc.Width(), rc.Height());
  mdc.FillSolidMemDC(m_clrBack);
  const bool horz = IsHorz() != 0;
  for (BUTTON_INDEX i : {BUTTON_FIRST, BUTTON_SECOND}) {
    CRect r;
    GetButtonRect(i, r);
    ::FillRect(mdc, &r, m_hBtn);
    const int offset = m_nPressed == i ? 1 : 0;
    if (horz) {
      if (i == BUTTON_FIRST) ZYNS::DrawLeftArrow(mdc, m_hArrow, r, 0.4f, offset);
      else ZYNS::DrawRightArrow(mdc, m_hArrow, r, 0.4f, offset);
    } else {
      if (i == BUTTON_FIRST) ZYNS::DrawUpArrow(mdc, m_hArrow, r, 0.4f, offset);
      else ZYNS::DrawDownArrow(mdc, m_hArrow, r, 0.4f, offset);
    }
  }
  // A window DC is taken rather than a paint DC because Draw also runs from the mouse handlers,
  // outside WM_PAINT.
  HDC dc = ::GetDC(m_hWnd);
  mdc.BitBlt(dc, rc);
  ::ReleaseDC(m_hWnd, dc);
}

void CBaseSpinButtonCtrl::OnPaint() {
  // The control's own painting must come first: it validates the update region, and Draw then
  // covers what it painted.
  Default();
  Draw();
}

void CBaseSpinButtonCtrl::OnLButtonDown(UINT flags, CPoint point) {
  CSpinButtonCtrl::OnLButtonDown(flags, point);
  // Set after the base handler, so the pressed half is drawn shifted by one pixel on top of
  // whatever the control drew for the click.
  m_nPressed = HitTest(point);
  Draw();
}

void CBaseSpinButtonCtrl::OnLButtonUp(UINT flags, CPoint point) {
  CSpinButtonCtrl::OnLButtonUp(flags, point);
  m_nPressed = BUTTON_NONE;
  Draw();
}

void CListToolbarBtn::DoUpdateGDI() {
  // Style and font are set before the base call so that the repaint it requests already uses them.
  SetSysColorStyle();
  SetFont(GetThemeFont(13));
  CCustomButtonBase::DoUpdateGDI();
}
