/*
 * Draws the scales and the background grid of a chart from label and position arrays that must
 * stay alive until the drawing is done. CAxes::Draw prepares the device context and hands over to
 * a vertical or horizontal routine by kind; both ask the virtual GetTextColor for each label,
 * which is where CPriceAxes puts in its colours. Pens, fonts and colours are looked up in gdi_mgr
 * at drawing time through the quote_gdi helpers, so nothing from the theme is kept between paints.
 */
#include "Axes.h"

#include "DrawFunc.h"
#include "GDIMgr.h"

using ZYNS::gdi_mgr;

namespace quote_gdi {
COLORREF Color(int index, COLORREF fallback) {
  const ZYNS::CColorProperty* p = gdi_mgr.GetColorProperty(index);
  return p ? p->GetColor() : fallback;
}
COLORREF LineColor(int index, COLORREF fallback) {
  const ZYNS::CLineProperty* p = gdi_mgr.GetLineProperty(index);
  return p ? p->GetColor() : fallback;
}
HPEN Pen(int index) {
  const ZYNS::CLineProperty* p = gdi_mgr.GetLineProperty(index);
  return p ? p->GetPen() : nullptr;
}
HFONT Font(int index) {
  const ZYNS::CFontProperty* p = gdi_mgr.GetFontProperty(index);
  return p ? p->GetFont() : nullptr;
}
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}
}  // namespace quote_gdi

COLORREF CAxes::GetTextColor(int) const { return quote_gdi::Color(m_nColor); }

void CAxes::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc || m_uCount == 0 || !m_pLabels || !m_pPositions) return;
  HFONT font = quote_gdi::Font(m_nFont);
  int old_mode = ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = font ? ::SelectObject(dc, font) : nullptr;
  if (m_nKind == em_left || m_nKind == em_right)
    DrawVertical(dc, font);
  else
    DrawHorizontal(dc);
  if (old_font) ::SelectObject(dc, old_font);
  ::SetBkMode(dc, old_mode);
}

void CAxes::DrawVertical(HDC dc, HFONT font) {
  int h = ZYNS::GetFontHeight(font);
  if (h <= 0) return;
  UINT format = DT_SINGLELINE | DT_NOCLIP | (m_nKind == em_left ? DT_RIGHT : DT_LEFT);
  for (UINT i = 0; i < m_uCount; ++i) {
    CRect rc(m_rect.left, m_pPositions[i], m_rect.right, m_pPositions[i] + h);
    if (m_nKind == em_left)
      rc.right -= 2;
    else
      rc.left += 2;
    // The first label hangs below its position, the last stands above it and the others are
    // centred, which keeps the end labels inside the axis. With h 12 and position 100 the tops are
    // 100, 88 and 94.
    if (i > 0 && i == m_uCount - 1)
      rc.OffsetRect(0, -h);
    else if (i > 0)
      rc.OffsetRect(0, -(h / 2));
    ::SetTextColor(dc, GetTextColor((int)i));
    ::DrawTextA(dc, m_pLabels[i], -1, &rc, format);
  }
}

void CAxes::DrawHorizontal(HDC dc) {
  int last_right = 0;
  for (UINT i = 0; i < m_uCount; ++i) {
    const CString& label = m_pLabels[i];
    if (label.IsEmpty()) continue;
    SIZE size{};
    if (!ZYNS::GetTextSize(label, dc, size)) continue;
    int w = size.cx;
    CRect rc = m_rect;
    rc.left = m_pPositions[i] - w / 2;
    rc.right = rc.left + w;
    // Positions are taken to ascend, so once a label passes the right edge the rest are given up.
    if (rc.right > m_rect.right) break;
    // With a gap of 20 and the last label ending at 100, a label starting at 119 is skipped and
    // one at 120 is drawn.
    if (rc.left - m_nLabelGap < last_right) continue;
    last_right = rc.right;
    if (m_nKind == em_time)
      rc.top += 4;
    else
      rc.bottom -= 4;
    ::SetTextColor(dc, GetTextColor((int)i));
    ::DrawTextA(dc, label, -1, &rc, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
  }
}

COLORREF CPriceAxes::GetTextColor(int index) const {
  // Index 0 is the top label. Of five labels, 0 and 1 rise, 2 is plain, and 3 and 4 fall.
  int middle = (int)(m_uCount / 2);
  if (index < middle) return quote_gdi::LineColor(m_nRiseLine, RGB(255, 0, 0));
  if (index > middle) return quote_gdi::LineColor(m_nFallLine, RGB(0, 255, 0));
  return CAxes::GetTextColor(index);
}

void CGrid::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc || (!m_pX && !m_pY)) return;
  const CRect& r = m_rect;
  HPEN normal = quote_gdi::Pen(m_nPen);
  HGDIOBJ old_pen = ::SelectObject(dc, normal ? (HGDIOBJ)normal : ::GetStockObject(WHITE_PEN));
  if (m_pY) {
    // The first and last positions are left to the frame: five positions give lines at 1, 2 and 3.
    for (int i = 1; i <= m_nYCount - 2; ++i) {
      HPEN pen = (m_nMiddle && i == m_nYCount / 2) ? quote_gdi::Pen(m_nMiddlePen) : normal;
      if (pen) ::SelectObject(dc, pen);
      quote_gdi::Line(dc, r.left - 1, m_pY[i], r.right + 1, m_pY[i]);
    }
    // Vertical lines span the horizontal ones: none without y positions.
    if (m_pX && m_nYCount > 0) {
      for (int j = 1; j <= m_nXCount - 2; ++j) {
        // Odd columns use the alternate pen, so the vertical lines change style in turn.
        HPEN pen = (j & 1) ? quote_gdi::Pen(m_nAltPen) : normal;
        if (pen) ::SelectObject(dc, pen);
        quote_gdi::Line(dc, m_pX[j], m_pY[0] - 1, m_pX[j], m_pY[m_nYCount - 1] + 1);
      }
    }
  }
  ::SelectObject(dc, old_pen);
  CRect frame = r;
  frame.InflateRect(1, 1);
  if (normal) ZYNS::DrawFrame(dc, &frame, normal);
}
