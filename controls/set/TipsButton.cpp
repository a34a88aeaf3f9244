/*
 * Gives windowless buttons tips windows of their own, and adds a text link and a tips window that
 * hosts a child window. The tips buttons work by replacing fields in the TIPS_INFO record: the
 * base class fills it, then DoShowTips puts in the button's rectangle and its own window.
 * CTipsHandle::ShowTips then sizes, places and shows that window.
 */
#include "TipsButton.h"

#include "DrawFunc.h"
#include "GdiProperty.h"

namespace ZYNS {

// ---- CTipsButton ---------------------------------------------------------------------------------
CTipsButton::CTipsButton() = default;

CTipsButton::~CTipsButton() {
  // The delay is stopped first, so that it does not run on while the tips window is torn down.
  DelayTips(FALSE);
  if (m_pTipsWnd) {
    // Destroy comes before delete, since it clears the child items and unsubscribes while the
    // object is still whole.
    m_pTipsWnd->Destroy();
    delete m_pTipsWnd;
  }
}

CTipsWndBase* CTipsButton::GetTipInfoWnd() {
  if (!m_pTipsWnd) {
    m_pTipsWnd = new CTitleTipsWnd;
    m_pTipsWnd->Create();
  }
  return m_pTipsWnd;
}

void CTipsButton::SetTitle(const char* title) {
  // GetTipInfoWnd is virtual and creates the window if needed. If an override returns a window of
  // another kind, the cast gives null and the title is dropped.
  if (auto* w = dynamic_cast<CTitleTipsWnd*>(GetTipInfoWnd())) w->SetTitleText(title);
}

void CTipsButton::SetTipsGdi(const CImageProperty* image) {
  if (auto* w = dynamic_cast<CTitleTipsWnd*>(GetTipInfoWnd())) w->SetGdi(image);
}

void CTipsButton::DoShowTips(TIPS_INFO& info) {
  // The base class has to run first, because the lines below overwrite the placement it may have
  // set.
  CButtonBase::DoShowTips(info);
  CRect rc;
  GetRectEx(rc);
  info.anchor = rc;
  info.offset = CSize(-10, 10);
  info.style = 1;
  info.tips_wnd = GetTipInfoWnd();
}

// ---- CPicTipsButton ------------------------------------------------------------------------------
CPicTipsButton::CPicTipsButton() : m_pPicTipsWnd(new CPictureTipsWnd) { m_pPicTipsWnd->Create(); }

CPicTipsButton::~CPicTipsButton() {
  DelayTips(FALSE);
  if (m_pPicTipsWnd) {
    m_pPicTipsWnd->Destroy();
    delete m_pPicTipsWnd;
  }
}

CTipsWndBase* CPicTipsButton::GetTipInfoWnd() {
  if (!m_pPicTipsWnd) {
    m_pPicTipsWnd = new CPictureTipsWnd;
    m_pPicTipsWnd->Create();
  }
  return m_pPicTipsWnd;
}

void CPicTipsButton::SetPicture(const CImageProperty* image) {
  if (m_pPicTipsWnd) m_pPicTipsWnd->SetPicture(image);
}

void CPicTipsButton::DoShowTips(TIPS_INFO& info) {
  // Saved before the base call, which may clear it when there is no text.
  int show = info.show;
  CTipsButton::DoShowTips(info);
  info.show = show;  // the picture shows without tips text
}

// ---- CLinkButton ---------------------------------------------------------------------------------
CLinkButton::CLinkButton() {
  m_uFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  m_margin = CMargin(5, 0, 5, 0);
}

void CLinkButton::RecalcSize(CSize& size) {
  if (m_pFont && m_pFont->GetFont()) {
    SIZE text{0, 0};
    // A measured caption replaces the incoming size, otherwise the margins are added to what came
    // in. A caption of 60 x 14 gives 70 x 14.
    if (GetTextSizeEx(m_strText, m_pFont->GetFont(), nullptr, text, 0)) size = CSize(text.cx, text.cy);
  }
  size.cx += m_margin.GetH();
  size.cy += m_margin.GetV();
}

void CLinkButton::OnLButtonDown(UINT, CPoint) {
  CPrimitive::SetFocus(FALSE);
  // The click is reported before the pressed state is set and painted.
  DoLClicked();
  SetState(em_state_down);
  Repaint();
}

void CLinkButton::OnLButtonUp(UINT, CPoint) {
  SetState(em_state_normal);
  Repaint();
}

void CLinkButton::DoPaint(CDC* pDC, const CRect& rect) { DrawBtnText(pDC, rect, 0); }

// ---- CClientTipsWnd ------------------------------------------------------------------------------
void CClientTipsWnd::SetClient(HWND client) {
  m_hClient = client;
  // If either window does not exist yet, the handle is just recorded and no reparenting takes
  // place.
  if (::IsWindow(client) && ::IsWindow(m_hWnd)) ::SetParent(client, m_hWnd);
}

int CClientTipsWnd::ReContentSize(CSize& size) {
  if (!::IsWindow(m_hClient)) return CTitleTipsWnd::ReContentSize(size);
  RECT r;
  ::GetWindowRect(m_hClient, &r);
  size.cx += r.right - r.left;
  size.cy += r.bottom - r.top;
  return TRUE;
}

void CClientTipsWnd::DoUpdateRect() {
  if (!::IsWindow(m_hClient)) return;
  CRect rc;
  // The content rectangle leaves out the margins and the title band, so the size must have been
  // worked out before. CTipsWndBase::ShowTips calls this once the window is placed.
  GetContentRect(rc);
  ::SetWindowPos(m_hClient, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace ZYNS
