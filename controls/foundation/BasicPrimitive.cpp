#include "BasicPrimitive.h"

#include <afxwin.h>

#include "DrawFunc.h"
#include "GdiProperty.h"
#include "GlobalMsg.h"
#include "Guards.h"
#include "StateImage.h"

namespace ZYNS {

// ---- CAlphaPrimitive, CAutoShowView ------------------------------------------------------
CAlphaPrimitive::~CAlphaPrimitive() {}

void CAutoShowView::ShowChild(BOOL show) {
  for (CListNode* n = get_first_child(); n; n = n->GetNext())
    if (auto* alpha = dynamic_cast<CAlphaPrimitive*>(n)) alpha->SetAlpha(show ? 255 : 20);
}

int CAutoShowView::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  if (message == WM_MOUSEHOVER) {
    m_bChildHover = 0;
    ShowChild(TRUE);
    Refresh(nullptr);
  } else if (message == WM_MOUSELEAVE) {
    if (!m_bChildHover) {
      ShowChild(FALSE);
      Refresh(nullptr);
    }
  } else if (CPrimitive* parent = GetParentPrimitive()) {
    parent->DoMouseMessage(message, point, result);
  }
  return 0;
}

void CAutoShowView::DoChildMouseMessageNotify(CPrimitive*, UINT message, CPoint) {
  if (message != WM_MOUSEHOVER) return;
  ShowChild(TRUE);
  Refresh(nullptr);
  m_bChildHover = 1;
}

// ---- CText ------------------------------------------------------------------------------------
CText::CText() {}
CText::~CText() {}

DWORD CText::GetTextColor() { return m_pColor ? m_pColor->GetColor() : 0; }

DWORD CText::GetTextFormat() const {
  DWORD f = DT_LEFT | DT_TOP;
  if (m_dwTextStyle & em_text_center) f |= DT_CENTER;
  else if (m_dwTextStyle & em_text_right) f |= DT_RIGHT;
  if (m_dwTextStyle & em_text_vcenter) f |= DT_VCENTER | DT_SINGLELINE;
  if (m_dwTextStyle & em_text_wrap) f |= DT_WORDBREAK;
  return f;
}

void CText::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!m_pFont || !dc) return;
  CDcRestores restore(dc);
  ::SelectObject(dc, m_pFont->GetFont());
  ::SetTextColor(dc, GetTextColor());
  ::SetBkMode(dc, TRANSPARENT);
  CRect rc = GetRect();
  m_margin.Deflate(rc);
  ::DrawTextA(dc, m_strText, m_strText.GetLength(), &rc, GetTextFormat());
}

int CText::RecalcSize(CSize& size) {
  if (!m_pFont) return 0;
  int limit = (m_dwTextStyle & em_text_wrap) ? size.cx - m_margin.GetH() : 0;
  HDC screen = ::GetDC(nullptr);
  SIZE measured{0, 0};
  const char* text = m_strText.IsEmpty() ? " " : (const char*)m_strText;
  int ok = GetTextSizeEx(text, m_pFont->GetFont(), screen, measured, limit > 0 ? limit : 0);
  ::ReleaseDC(nullptr, screen);
  if (!ok) return 0;
  size.cx = measured.cx + m_margin.GetH();
  size.cy = measured.cy + m_margin.GetV();
  return 1;
}

// ---- CTimeText ------------------------------------------------------------------------------
CTimeText::CTimeText() : m_timer(this, &CTimeText::TimeProc) {}

CTimeText::~CTimeText() { m_timer.Stop(); }

void CTimeText::InitSysTime() {
  m_time.InitTime();
  m_dwLastTick = ::GetTickCount();
  RefreshTime();
  m_timer.Stop();
  m_timer.Start(1000, TIME_PERIODIC);
}

void CTimeText::TimeProc(UINT timer_id) {
  HWND hwnd = GetOwnerWnd();
  if (::IsWindow(hwnd) && ::timer) ::PostMessageA(hwnd, ::timer, timer_id, (LPARAM)static_cast<CPrimitive*>(this));
}

void CTimeText::DoTimer(UINT timer_id) {
  if (timer_id && timer_id == m_timer.GetId()) RefreshTime();
}

void CTimeText::RefreshTime() {
  DWORD now = ::GetTickCount();
  m_time.AddMSecond((int64_t)(now - m_dwLastTick));
  m_dwLastTick = now;
  char buf[10] = {0};
  m_time.GetFormatTime(buf);
  SetText(buf);
  Refresh(nullptr);
}

// ---- CPicture, CAstLine -------------------------------------------------------------------------
void CPicture::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  const CBitImage* image = m_pImage ? m_pImage->GetImage() : nullptr;
  CRect src;
  if (!dc || !image || !image->GetRect(0, src)) return;
  LeaveDrawState(pDC);
  const CRect& rc = GetRect();
  AlphaBlendEx(dc, rc.left, rc.top, rc.Width(), rc.Height(), *image, src.left, src.top, src.Width(), src.Height(), 255);
}

void CPicture::LeaveDrawState(CDC* pDC) const {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  const CBitImage* image = m_pImage ? m_pImage->GetImage() : nullptr;
  CRect src;
  if (dc && image && image->GetRect(0, src)) SetImageDrawSmooth(dc);
}

int CPicture::RecalcSize(CSize& size) {
  const CBitImage* image = m_pImage ? m_pImage->GetImage() : nullptr;
  CRect src;
  if (!image || !image->GetRect(0, src)) return 0;
  size = CSize(src.Width(), src.Height());
  return 1;
}

void CAstLine::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc || !m_pColor) return;
  CRect rc = GetRect();
  DrawFillRect(dc, &rc, m_pColor->GetColor());
}

}  // namespace ZYNS
