/*
 * Implements a family of windowless-style buttons that turn mouse messages into states, clicks and
 * tips, and paint themselves from shared colour, font and image properties. Mouse messages enter
 * through DoMouseMessage, whose handlers change the state and repaint; the Draw methods then pick
 * colours or image cells by that state. A click goes to the listener if one is set, otherwise as a
 * message posted to the owner window. Derived buttons add an arrow, icon, corner mark, check mark
 * or status image by combining the same small drawing steps.
 */
#include "PrimitiveButton.h"

#include <gdiplus.h>

#include <algorithm>

#include "DrawFunc.h"
#include "GdiProperty.h"
#include "GlobalMsg.h"
#include "Guards.h"
#include "StateImage.h"
#include "TipsWnd.h"

namespace ZYNS {

namespace {
const CBitImage* ImageOf(const CImageProperty* p) { return p ? p->GetImage() : nullptr; }
}  // namespace

// ---- CButtonBase -----------------------------------------------------------------------------
CButtonBase::CButtonBase() {}
// The tips base is default-constructed, so the copy takes the tip text but no tip state from the
// source. The listener pointer is shared, not owned.
CButtonBase::CButtonBase(const CButtonBase& other)
    : CPrimitive(other), CTipsHandle(), m_strTips(other.m_strTips), m_pEvent(other.m_pEvent) {}
CButtonBase& CButtonBase::operator=(const CButtonBase& other) {
  CPrimitive::operator=(other);
  m_strTips = other.m_strTips;
  m_pEvent = other.m_pEvent;
  return *this;
}
CButtonBase::~CButtonBase() { DelayTips(FALSE); }

CButtonBase* CButtonBase::New() { return new CButtonBase; }

// The order of the tests is the priority: disabled wins over hover, and hover over down.
CButtonBase::BUTTON_STAT CButtonBase::GetButtonStat() const {
  if (IsState(em_state_disable)) return em_disable;
  if (IsState(em_state_hover)) return em_hover;
  if (IsState(em_state_down)) return em_down;
  return em_normal;
}

// The base class sees the message first. The return value is 1 even for messages the switch
// ignores.
int CButtonBase::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  CPrimitive::DoMouseMessage(message, point, result);
  switch (message) {
    case WM_MOUSELEAVE: OnMouseLeave(); break;
    case WM_MOUSEHOVER: OnMouseHover(); break;
    case WM_LBUTTONDOWN: OnLButtonDown(0, point); break;
    case WM_LBUTTONUP: OnLButtonUp(0, point); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(0, point); break;
    default: break;
  }
  return 1;
}

void CButtonBase::OnMouseHover() {
  SetState(em_state_hover);
  Repaint();
  if (IsStyle(em_button_tips_style)) DelayTips(TRUE);
}

void CButtonBase::OnMouseLeave() {
  SetState(em_state_normal);
  Repaint();
  if (IsStyle(em_button_tips_style)) {
    ShowTips(em_hide_tips);
    DelayTips(FALSE);
  }
}

void CButtonBase::OnLButtonDown(UINT, CPoint) {
  if (IsStyle(em_button_tips_style)) {
    ShowTips(em_hide_tips);
    DelayTips(FALSE);
  }
  CPrimitive::SetFocus(FALSE);
  SetState(em_state_down);
  Repaint();
}

void CButtonBase::OnLButtonUp(UINT, CPoint) {
  // A release counts as a click only if the press left the button in the down state. The listener
  // runs synchronously here and the button is used afterwards, so it must not delete the button
  // from its callback.
  if (IsState(em_state_down)) DoLClicked();
  // Tested after the click has been delivered, so a handler that put the button back to normal
  // does not get it shown as hovered.
  if (!IsState(em_state_normal)) SetState(em_state_hover);
  Repaint();
}

// Does not enter the down state, so the release that follows a double click does not by itself
// send another click.
void CButtonBase::OnLButtonDblClk(UINT, CPoint) {
  CPrimitive::SetFocus(FALSE);
  DoLDClicked();
}

void CButtonBase::DoLClicked() { SendClickedNotify(); }
void CButtonBase::DoLDClicked() { SendDClickedNotify(); }

// The listener replaces the posted message; the two are never both used. Without a listener, a
// zero button_click means nothing is sent.
void CButtonBase::SendClickedNotify() {
  if (m_pEvent) m_pEvent->DoButtonClicked(this);
  else if (::button_click) ::PostMessageA(GetOwnerWnd(), ::button_click, (WPARAM)(GetId() & 0xFFFF), 0);
}

void CButtonBase::SendDClickedNotify() {
  // The 5 in the high word tells a double click from a click: id 0x12 is posted as 0x50012, where
  // a single click posts 0x12.
  if (m_pEvent) m_pEvent->DoButtonDClicked(this);
  else if (::button_click) ::PostMessageA(GetOwnerWnd(), ::button_click, (WPARAM)((GetId() & 0xFFFF) | 0x50000), 0);
}

void CButtonBase::DoShowTips(TIPS_INFO& info) {
  if (CTipsWndBase* own = GetTipInfoWnd()) info.tips_wnd = own;
  info.offset = CSize(0, 24);
  info.style = 1;
  info.text = m_strTips;
  // Comes last so that an empty text suppresses the tip whatever the caller asked for.
  if (m_strTips.IsEmpty()) info.show = 0;
}

// ---- CTextButton -------------------------------------------------------------------------------
HFONT CTextButton::GetFont() const { return m_pFont ? m_pFont->GetFont() : nullptr; }

// Only the pointers are stored, so the colour objects must outlive their use by the button. A null
// entry makes the matching part go undrawn in that state; the back and frame setters work alike.
void CTextButton::SetTextColor(const CColorProperty* n, const CColorProperty* h, const CColorProperty* d,
                               const CColorProperty* x) {
  m_pTextColor[0] = n, m_pTextColor[1] = h, m_pTextColor[2] = d, m_pTextColor[3] = x;
}
void CTextButton::SetBackColor(const CColorProperty* n, const CColorProperty* h, const CColorProperty* d,
                               const CColorProperty* x) {
  m_pBackColor[0] = n, m_pBackColor[1] = h, m_pBackColor[2] = d, m_pBackColor[3] = x;
}
void CTextButton::SetFrameColor(const CColorProperty* n, const CColorProperty* h, const CColorProperty* d,
                                const CColorProperty* x) {
  m_pFrameColor[0] = n, m_pFrameColor[1] = h, m_pFrameColor[2] = d, m_pFrameColor[3] = x;
}

void CTextButton::DrawBtnBack(CDC* pDC, const CRect& rect) {
  const CColorProperty* c = m_pBackColor[GetStatIndex()];
  if (!c || !pDC) return;
  CRect rc = rect;
  DrawFillRect(pDC->GetSafeHdc(), &rc, c->GetColor());
}

void CTextButton::DrawBtnFrame(CDC* pDC, const CRect& rect) {
  const CColorProperty* c = m_pFrameColor[GetStatIndex()];
  if (!c || !pDC || !c->GetBrush()) return;
  ::FrameRect(pDC->GetSafeHdc(), &rect, c->GetBrush());
}

void CTextButton::DrawBtnText(CDC* pDC, const CRect& rect, int press_shift) {
  const CColorProperty* c = m_pTextColor[GetStatIndex()];
  if (!c || !pDC) return;
  HDC dc = pDC->GetSafeHdc();
  // Must stand before the font, background mode and text colour are changed on the caller's DC.
  CDcRestores restore(dc);
  ::SelectObject(dc, m_pFont ? m_pFont->GetFont() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, c->GetColor());
  CRect rc = rect;
  m_margin.Deflate(rc);
  // Moves the text without resizing its area, which makes the button look pressed; a press_shift
  // of 0 keeps the text still.
  if (GetStatIndex() == em_down) rc.OffsetRect(press_shift, press_shift);
  ::DrawTextA(dc, m_strText, m_strText.GetLength(), &rc, m_uFormat);
}

void CTextButton::Draw(CDC* pDC) {
  DrawBtnBack(pDC, GetRect());
  DrawBtnText(pDC, GetRect(), 1);
}

// ---- CMenuButton ----------------------------------------------------------------------------------
void CMenuButton::DrawDownArrow(CDC* pDC, const CRect& rect) {
  const CColorProperty* c = m_pTextColor[GetStatIndex()];
  // The separator colour is required as well: without it neither the arrow nor the line is drawn.
  if (!c || !m_pArrowLineColor || !pDC) return;
  HDC dc = pDC->GetSafeHdc();
  ZYNS::DrawDownArrow(dc, c->GetBrush(), rect, 0.5f, 0);
  // The separator runs down the last column, inset by 2 at both ends: for a 16 by 20 area at the
  // origin it goes from (15, 2) to (15, 18).
  POINT from{rect.right - 1, rect.top + 2}, to{rect.right - 1, rect.bottom - 2};
  DrawLine(dc, &from, &to, m_pArrowLineColor->GetColor());
}

void CMenuButton::Draw(CDC* pDC) {
  const CRect& rc = GetRect();
  DrawBtnBack(pDC, rc);
  DrawBtnFrame(pDC, rc);
  // The arrow takes a strip of m_nArrowWidth at the left and the text gets the rest; with a width
  // of 16, the text area of a button at 0 to 100 is 16 to 100.
  CRect arrow = rc;
  arrow.right = arrow.left + m_nArrowWidth;
  DrawDownArrow(pDC, arrow);
  CRect text = rc;
  text.left += m_nArrowWidth;
  DrawBtnText(pDC, text, 1);
}

// ---- CIconButton ------------------------------------------------------------------------------------
void CIconButton::DrawBtnIcon(CDC* pDC, const CRect& rect) {
  const CBitImage* img = ImageOf(m_pIcon);
  CRect cell;
  if (!img || !pDC || !img->GetRect(0, cell)) return;
  CRect rc = rect;
  // One pixel, the same shift Draw passes for the text, so icon and text move together when
  // pressed.
  if (GetStatIndex() == em_down) rc.OffsetRect(1, 1);
  AlphaBlendEx(pDC->GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), *img, cell.left, cell.top, cell.Width(),
               cell.Height(), 255);
}

void CIconButton::Draw(CDC* pDC) {
  const CRect& rc = GetRect();
  DrawBtnBack(pDC, rc);
  CRect text = rc;
  const CBitImage* img = ImageOf(m_pIcon);
  CRect cell;
  if (img && img->GetRect(0, cell)) {
    // Centred vertically at the cell's own size: a 16-pixel icon in a 30-pixel button starts 7
    // below the top.
    CRect icon(CPoint(rc.left + m_margin.GetL(), rc.top + (rc.Height() - cell.Height()) / 2), cell.Size());
    DrawBtnIcon(pDC, icon);
    // DrawBtnText applies the margin again from here, so the left margin also separates the icon
    // from the text.
    text.left = icon.right;
  }
  DrawBtnText(pDC, text, 1);
  // The frame comes last so that it lies over the background, icon and text.
  DrawBtnFrame(pDC, rc);
}

// ---- CImageButton, CCornerButton ------------------------------------------------------------------------
CImageButton* CImageButton::New() { return new CImageButton; }

BOOL CImageButton::RecalcSize(CSize& size) {
  const CBitImage* img = ImageOf(m_pIcon);
  CRect cell;
  // On failure size keeps the caller's value.
  if (!img || !img->GetRect(0, cell)) return FALSE;
  size = cell.Size();
  return TRUE;
}

void CImageButton::DrawBtnImage(CDC* pDC, const CRect& rect) {
  const CBitImage* img = ImageOf(m_pIcon);
  if (!img || !pDC) return;
  int index = GetStatIndex();
  // An image with fewer cells than states falls back to its first cell: with two cells, index 3
  // draws cell 0.
  if (index >= img->GetStatCount()) index = 0;
  CRect cell;
  if (!img->GetRect(index, cell)) return;
  AlphaBlendEx(pDC->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), *img, cell.left, cell.top,
               cell.Width(), cell.Height(), GetAlpha());
}

void CCornerButton::DrawCorner(CDC* pDC, const CRect& rect, int) {
  // A square in the top right corner: with size 8 and a right edge of 100 it spans 92 to 100.
  CRect mark(rect.right - m_nCornerSize, rect.top, rect.right, rect.top + m_nCornerSize);
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  DrawEllipse(m_crCorner, mark, g);
}

void CCornerButton::DrawBtnImage(CDC* pDC, const CRect& rect) {
  CImageButton::DrawBtnImage(pDC, rect);
  if (pDC && IsShowCorner() && GetStatIndex() != em_disable) DrawCorner(pDC, rect, 0);
}

// ---- CCheckButton -------------------------------------------------------------------------------------
CCheckButton::CCheckButton() {
  m_uFormat = DT_VCENTER | DT_SINGLELINE;
  m_margin = CMargin(0, 0, 5, 0);
}

void CCheckButton::DoLClicked() {
  // Switched before the notification, so a listener asking for the check state gets the new one.
  m_eCheck = m_eCheck == em_uncheck ? em_check : em_uncheck;
  CTextButton::DoLClicked();
}

void CCheckButton::DrawBtnIcon(CDC* pDC, const CRect& rect, int element, int block) {
  auto* img = dynamic_cast<const CMoreBitImage*>(ImageOf(m_pCheckImage));
  CRect cell;
  // The element selects checked or unchecked, the block the enabled or disabled look. The cell is
  // drawn unscaled, so only the rectangle's top left corner matters.
  if (!img || !img->GetRect(element, block, cell)) return;
  AlphaBlendEx(pDC->GetSafeHdc(), rect.left, rect.top, cell.Width(), cell.Height(), *img, cell.left, cell.top,
               cell.Width(), cell.Height(), 255);
}

void CCheckButton::Draw(CDC* pDC) {
  auto* img = dynamic_cast<const CMoreBitImage*>(ImageOf(m_pCheckImage));
  CRect mark;
  // Without a check image nothing is drawn, not even the text.
  if (!img || !pDC || !img->GetRect(0, 0, mark)) return;
  const CRect& rc = GetRect();
  CRect at(CPoint(rc.left + m_margin.GetL(), rc.top + (rc.Height() - mark.Height()) / 2), mark.Size());
  int block = 0;
  // Disabled uses block 2 when the image has at least three states, otherwise block 1; the other
  // states share block 0.
  if (GetStatIndex() == em_disable) block = img->GetStatCount() >= 3 ? 2 : 1;
  DrawBtnIcon(pDC, at, (int)m_eCheck, block);
  CRect text = rc;
  text.left = at.right + m_nGap;
  DrawBtnText(pDC, text, 0);
}

// The width adds mark, gap and text while the height takes the taller one: a 13 by 13 mark, gap 4
// and 40 by 16 text give 57 by 16 before margins. Without a font only the mark and margins count;
// without an image the size is zero.
void CCheckButton::RecalcSize(CSize& size) {
  size = CSize(0, 0);
  auto* img = dynamic_cast<const CMoreBitImage*>(ImageOf(m_pCheckImage));
  CRect mark;
  if (!img || !img->GetRect(0, 0, mark)) return;
  size = mark.Size();
  SIZE text{0, 0};
  if (m_pFont && GetTextSizeEx(m_strText, m_pFont->GetFont(), nullptr, text, 0)) {
    size.cx += text.cx + m_nGap;
    size.cy = std::max<LONG>(size.cy, text.cy);
  }
  size.cx += m_margin.GetH();
  size.cy += m_margin.GetV();
}

// ---- CCommStatu ----------------------------------------------------------------------------------------
CCommStatu::CCommStatu() { SetTipsStyle(1); }

CCommStatu::~CCommStatu() {
  // Done while the tips window still exists; the base destructor runs only after it has been
  // deleted.
  DelayTips(FALSE);
  if (m_pTipsWnd) {
    m_pTipsWnd->Destroy();
    delete m_pTipsWnd;
  }
}

// Creates the window on first use and keeps it until the destructor, so the title and image can be
// set before a tip is ever shown.
CTipsWndBase* CCommStatu::GetTipInfoWnd() {
  if (!m_pTipsWnd) {
    m_pTipsWnd = new CTitleTipsWnd;
    m_pTipsWnd->Create();
  }
  return m_pTipsWnd;
}

void CCommStatu::SetCommState(int state, const char* tips) {
  // State 3 shares the look of state 1; other values select the image cell directly in Draw.
  m_nCommState = state == 3 ? 1 : state;
  SetTipsText(tips);
  // Follows SetTipsText so that a refreshed tip picks up the new text.
  ShowTips(em_refresh_tips);
  Refresh(nullptr);
}

void CCommStatu::SetTitle(const char* title) {
  if (auto* w = dynamic_cast<CTitleTipsWnd*>(GetTipInfoWnd())) w->SetTitleText(title);
}

void CCommStatu::SetTipsGdi(const CImageProperty* image) {
  if (auto* w = dynamic_cast<CTitleTipsWnd*>(GetTipInfoWnd())) w->SetGdi(image);
}

void CCommStatu::DoShowTips(TIPS_INFO& info) {
  // The base supplies the text and turns off an empty tip; the placement and style it sets are
  // then replaced, so it has to run first.
  CButtonBase::DoShowTips(info);
  CRect rc;
  GetRectEx(rc);
  info.anchor = rc;
  info.offset = CSize(-10, 10);
  info.style = 2;
  info.tips_wnd = GetTipInfoWnd();
}

BOOL CCommStatu::ReSize(CSize& size) {
  const CBitImage* img = ImageOf(m_pIcon);
  CRect cell;
  if (!img || !img->GetRect(0, cell)) return FALSE;
  size = cell.Size();
  return TRUE;
}

void CCommStatu::Draw(CDC* pDC) {
  const CBitImage* img = ImageOf(m_pIcon);
  CRect cell;
  if (!img || !pDC || !img->GetRect(m_nCommState, cell)) return;
  const CRect& rc = GetRect();
  // The cell keeps its own size and is centred: 16 pixels in a width of 24 leave 4 on either side.
  int x = rc.left + (rc.Width() - cell.Width()) / 2, y = rc.top + (rc.Height() - cell.Height()) / 2;
  AlphaBlendEx(pDC->GetSafeHdc(), x, y, cell.Width(), cell.Height(), *img, cell.left, cell.top, cell.Width(),
               cell.Height(), 255);
}

}  // namespace ZYNS
