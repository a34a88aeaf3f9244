/*
 * Paints chart series and texts onto a device context from pixel positions that the caller works
 * out beforehand. The line, candle and volume elements only borrow their arrays, so these must
 * outlive each draw, and nothing is drawn while an array they need is null. The title owns its
 * texts and needs a fixed order: CalcSize measures them, UpdateRect places them, Draw paints them
 * through a memory context. A mark text likewise has to be placed before it is drawn, because
 * placing settles the side and the anchor that Draw reads.
 */
#include "ChartPrimitives.h"

#include <algorithm>

#include "Axes.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "MDC.h"

using ZYNS::gdi_mgr;

namespace {
COLORREF ColorOf(const ZYNS::CColorProperty* p, COLORREF fallback) { return p ? p->GetColor() : fallback; }
void DrawSegment(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
  POINT a{x1, y1}, b{x2, y2};
  ZYNS::DrawLine(dc, &a, &b, color);
}
}  // namespace

// ---- CLine -----------------------------------------------------------------------------------
void CLine::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc || !m_pData) return;
  HPEN pen = m_pLine ? m_pLine->GetPen() : nullptr;
  HGDIOBJ old = ::SelectObject(dc, pen ? (HGDIOBJ)pen : ::GetStockObject(WHITE_PEN));
  const CRect& r = m_rect;
  int n = m_pData->GetCount();
  // Runs of inside points go out as polylines of up to kRun points, each run continuing
  // from the last point of the one before (the same pixels as one LineTo a point).
  constexpr int kRun = 256;
  POINT run[kRun];
  int k = 0;
  // A run of one point draws nothing. Polyline leaves the current position alone, so MoveToEx puts
  // it where a chain of LineTo calls would have left it.
  auto flush = [&] {
    if (k >= 2) ::Polyline(dc, run, k);
    if (k > 0) ::MoveToEx(dc, run[k - 1].x, run[k - 1].y, nullptr);
  };
  for (int i = 0; i < n; ++i) {
    int x = m_pData->GetX(i), y = m_pData->GetY(i);
    bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    if (!inside) {
      // An outside point ends the run, so no segment crosses the gap. With the points in, in, out,
      // in, one segment is drawn and the last point, alone in its run, stays invisible.
      flush();
      k = 0;
      continue;
    }
    // The last point is carried over to join the runs. With 300 inside points the first run holds
    // 0 to 255 and the second starts again at 255; without the copy the segment from 255 to 256
    // would be missing.
    if (k == kRun) {
      flush();
      run[0] = run[kRun - 1];
      k = 1;
    }
    run[k++] = POINT{x, y};
  }
  flush();
  ::SelectObject(dc, old);
}

// ---- CKLine ----------------------------------------------------------------------------------
bool CKLine::IsRising(UINT i) const {
  // The rows hold y positions, which grow downwards, so the comparisons look reversed: open at 120
  // and close at 100 is a rise. A flat bar takes its direction from the previous bar's close, and
  // equal closes count as rising. A flat first bar has nothing before it and rises through the
  // last line.
  if (!m_pData || !m_pData->rows || i >= m_pData->count) return false;
  const st_kline_row& row = m_pData->rows[i];
  if (row.open == row.close && i > 0) return row.close <= m_pData->rows[i - 1].close;
  return row.open >= row.close;
}

void CKLine::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc || !m_pData || !m_pData->rows || !m_pData->x) return;
  COLORREF rise = ColorOf(m_pRise, RGB(255, 0, 0)), fall = ColorOf(m_pFall, RGB(0, 255, 0));
  for (UINT i = 0; i < m_pData->count; ++i) {
    const st_kline_row& k = m_pData->rows[i];
    int x = m_pData->x[i];
    // The body is centred on x by integer halving: width 5 at x 100 gives the edges 98 and 103.
    int x1 = x - m_nBarWidth / 2, x2 = x1 + m_nBarWidth;
    bool rising = IsRising(i);
    COLORREF color = rising ? rise : fall;
    // The body's upper and lower edges: close over open when rising, open over close when falling.
    int top = rising ? k.close : k.open, bottom = rising ? k.open : k.close;
    // A flat bar has a body without height, so it is drawn as a horizontal line across the bar's
    // width.
    if (k.open == k.close) {
      DrawSegment(dc, x1, k.close, x2, k.close, color);
    } else {
      RECT body{x1, top, x2, bottom};
      if (rising)
        ZYNS::DrawFrame(dc, &body, color);  // hollow
      else
        ZYNS::DrawFillRect(dc, &body, color);
    }
    // The wicks cover only what sticks out of the body, so a hollow candle stays empty inside. For
    // a flat bar top and bottom are both the close, and the wicks start from that line.
    if (k.high < top) DrawSegment(dc, x, k.high, x, top, color);
    if (bottom < k.low) DrawSegment(dc, x, k.low - 1, x, bottom - 1, color);
  }
}

// ---- CLiangPillar ----------------------------------------------------------------------------
COLORREF CLiangPillar::GetBarColor(int price, int previous, int& direction) const {
  // The direction is both read and written: a caller walking along the bars passes the same
  // variable each time, so a bar with an unchanged price keeps the colour of the one before. Draw
  // makes the same walk itself with StepDirection.
  direction = StepDirection(price, previous, direction);
  return direction < 0 ? quote_gdi::LineColor(m_nFallLine, RGB(0, 255, 0))
                       : quote_gdi::LineColor(m_nRiseLine, RGB(255, 0, 0));
}

namespace {
// Whether one-pixel lines of `pen` on `dc` set each pixel they cross to the pen's colour,
// whatever was there and however often: a solid pen one pixel wide, R2_COPYPEN, no scaling.
bool PlainOnePixelPen(HDC dc, HPEN pen) {
  LOGPEN lp{};
  // an extended pen answers a larger record: left to the bar-by-bar drawing
  if (!pen || ::GetObjectA(pen, 0, nullptr) != (int)sizeof(lp) || !::GetObjectA(pen, sizeof(lp), &lp)) return false;
  // A width of 0 passes too, since GDI draws such a pen one pixel wide.
  if ((lp.lopnStyle & PS_STYLE_MASK) != PS_SOLID || lp.lopnWidth.x > 1) return false;
  if (::GetROP2(dc) != R2_COPYPEN || ::GetMapMode(dc) != MM_TEXT) return false;
  // Compatible mode allows no world transform, so there is nothing more to check. In advanced mode
  // scaling, rotation and shear are ruled out, while a shift is accepted.
  if (::GetGraphicsMode(dc) == GM_COMPATIBLE) return true;
  XFORM x{};
  return ::GetWorldTransform(dc, &x) && x.eM11 == 1 && x.eM22 == 1 && x.eM12 == 0 && x.eM21 == 0;
}
}  // namespace

// One-pixel bars standing on one baseline, x never decreasing: a column's bars cover nested
// runs up from the baseline, and a pixel shows the last bar that covers it. Each column goes
// out as the runs of those last bars only (every pixel once), all runs of one colour in one
// call. Answers false, drawing nothing, where that would not give the bar-by-bar pixels.
bool CLiangPillar::DrawColumns(HDC dc, HPEN rise, HPEN fall, const int* heights, const signed char* falling) const {
  if (!PlainOnePixelPen(dc, rise) || !PlainOnePixelPen(dc, fall)) return false;
  // A negative height would reach below the baseline, and a falling x could split one column into
  // separate groups. Both break the nesting that the runs rely on.
  for (int i = 0; i < m_nCount; ++i)
    if (heights[i] < 0 || (i > 0 && m_pX[i] < m_pX[i - 1])) return false;
  int bottom = m_rect.bottom - 1;
  std::vector<POINT> runs[2];
  // Columns are taken from the right. The bars from begin up to, but not including, end share one
  // x, and begin then becomes the end of the next column.
  for (int end = m_nCount, begin; end > 0; end = begin) {
    int x = m_pX[end - 1];
    for (begin = end - 1; begin > 0 && m_pX[begin - 1] == x;) --begin;
    int covered = 0;  // height already shown by a later bar of the column
    // Going from the last bar back, each bar adds only the part above what later bars cover.
    // Heights 30, 50, 20 in drawing order give a run from 0 to 20 for the last bar and one from 20
    // to 50 for the middle bar; the first is hidden and skipped. GDI leaves out a line's end
    // pixel, so adjoining runs do not overlap.
    for (int j = end - 1; j >= begin; --j) {
      if (heights[j] <= covered) continue;
      std::vector<POINT>& v = runs[falling[j] ? 1 : 0];
      v.push_back(POINT{x, bottom - covered});
      v.push_back(POINT{x, bottom - heights[j]});
      covered = heights[j];
    }
  }
  // Each run is a polyline of two points. The table is sized for the longer list so that both
  // calls can use it.
  std::vector<DWORD> twos(std::max(runs[0].size(), runs[1].size()) / 2, 2);
  for (int k = 0; k < 2; ++k) {
    if (runs[k].empty()) continue;
    HGDIOBJ old = ::SelectObject(dc, k ? fall : rise);
    ::PolyPolyline(dc, runs[k].data(), twos.data(), (DWORD)(runs[k].size() / 2));
    ::SelectObject(dc, old);
  }
  return true;
}

void CLiangPillar::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  // A maximum of 0 (or below) has no scale: no bars.
  if (!dc || m_nCount <= 0 || !m_pX || !m_pPrices || !m_pVolumes || m_nMaxVolume <= 0) return;
  int bottom = m_rect.bottom - 1, H = m_rect.Height();
  std::vector<int> heights(m_nCount);
  std::vector<signed char> falling(m_nCount);
  // Starting from a previous price of 0 makes a first bar with a positive price a rise. Prices 10,
  // 10, 9, 9 then give rise, rise, fall, fall.
  int direction = 1, previous = 0;
  for (int i = 0; i < m_nCount; ++i) {
    // Dividing as double keeps the fraction and avoids an integer overflow in a product. Volume 50
    // of a maximum of 200 in a height of 80 gives 20 pixels; fractions of a pixel are cut off.
    heights[i] = (int)((double)m_pVolumes[i] / m_nMaxVolume * H);
    direction = StepDirection(m_pPrices[i], previous, direction);
    previous = m_pPrices[i];
    falling[i] = direction < 0;
  }
  COLORREF rise_color = quote_gdi::LineColor(m_nRiseLine, RGB(255, 0, 0));
  COLORREF fall_color = quote_gdi::LineColor(m_nFallLine, RGB(0, 255, 0));
  if (m_nBarWidth == 1) {
    HPEN rise = quote_gdi::Pen(m_nRiseLine), fall = quote_gdi::Pen(m_nFallLine);
    // Without a line style a bar is a plain line in the style's colour.
    HPEN own_rise = rise ? nullptr : ::CreatePen(PS_SOLID, 1, rise_color);
    HPEN own_fall = fall ? nullptr : ::CreatePen(PS_SOLID, 1, fall_color);
    if (own_rise) rise = own_rise;
    if (own_fall) fall = own_fall;
    // When the column method declines it has drawn nothing, so the bars can be drawn here one by
    // one in order, later ones over earlier ones.
    if (!DrawColumns(dc, rise, fall, heights.data(), falling.data())) {
      for (int i = 0; i < m_nCount; ++i) {
        HGDIOBJ old = ::SelectObject(dc, falling[i] ? fall : rise);
        quote_gdi::Line(dc, m_pX[i], bottom, m_pX[i], bottom - heights[i]);
        ::SelectObject(dc, old);
      }
    }
    // Only the pens created above are deleted, and only after the old pen is back in the context;
    // those from quote_gdi::Pen are left alone.
    if (own_rise) ::DeleteObject(own_rise);
    if (own_fall) ::DeleteObject(own_fall);
    return;
  }
  for (int i = 0; i < m_nCount; ++i) {
    int left = m_pX[i] - m_nBarWidth / 2;
    RECT bar{left, bottom - heights[i], left + m_nBarWidth, bottom};
    ZYNS::DrawFillRect(dc, &bar, falling[i] ? fall_color : rise_color);
  }
}

// ---- CMarkText -------------------------------------------------------------------------------
CMarkText::CMarkText() {
  // The text takes its colour from the same line property that Draw uses for the leader line, so
  // the two match.
  SetColor(gdi_mgr.GetLineProperty(m_nLeaderLine));
  SetFont(gdi_mgr.GetFontProperty(56));
}

BOOL CMarkText::RecalcSizeWithOffset(CSize& size) {
  if (!RecalcSize(size)) return FALSE;
  // The extra width is the room for the leader line between the anchor and the text.
  size.cx += m_nOffset;
  return TRUE;
}

void CMarkText::Place(CPoint p, const CRect& bound, BOOL below, bool limit) {
  CSize size(0, 0);
  if (!RecalcSizeWithOffset(size)) return;
  m_anchor = p;
  m_nBelow = below ? 1 : 0;
  // The text goes to the right when it fits, touching the bound included. With p.x 480, a total
  // width of 60 and a right bound of 500 it would end at 540, so it goes left and starts at 420.
  m_nRight = bound.right >= p.x + size.cx ? 1 : 0;
  int x = m_nRight ? p.x : p.x - size.cx;
  int y;
  if (below) {
    y = p.y + 3;
    m_anchor.y = p.y + 2;
    // Only the edge the text moves towards is checked. At p.y 290 with height 14 and bottom 300, y
    // would be 293 and the text would end at 307, so y becomes 286.
    if (limit) {
      if (y + size.cy > bound.bottom) y = bound.bottom - size.cy;
      if (m_anchor.y > bound.bottom) m_anchor.y = bound.bottom;
    }
  } else {
    y = p.y - size.cy - 3;
    m_anchor.y = p.y - 2;
    if (limit) {
      if (y < bound.top) y = bound.top;
      if (m_anchor.y < bound.top) m_anchor.y = bound.top;
    }
  }
  SetRect(CRect(x, y, x + size.cx, y + size.cy));
}

void CMarkText::PlaceAt(CPoint p, const CRect& bound, BOOL below) { Place(p, bound, below, true); }

void CMarkText::PlaceAtRange(CPoint p, const CRect& bound, int a, int b) {
  // The text goes below the point as soon as either value lies above it on screen. With a 120, b
  // 90 and p.y 100 the smaller value 90 decides for below. The bound then limits only the choice
  // of side, not the height.
  Place(p, bound, (a < b ? a : b) < p.y, false);
}

void CMarkText::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc || m_strText.IsEmpty() || !m_pFont) return;
  CRect r = m_rect;
  int half = r.Height() / 2;
  CPoint end;
  if (m_nRight) {
    // The offset is taken from the side facing the anchor, and the leader stops 3 pixels short of
    // it. A rectangle starting at 200 with offset 10 puts the text area at 210 and the line's end
    // at 207.
    r.left += m_nOffset;
    end = CPoint(r.left - 3, r.top + half);
  } else {
    r.right -= m_nOffset;
    end = CPoint(r.right + 3, r.top + half);
  }
  int mode = ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = ::SelectObject(dc, m_pFont->GetFont());
  ::SetTextColor(dc, GetTextColor());
  CRect text = r;
  m_margin.Deflate(text);
  ::DrawTextA(dc, m_strText, m_strText.GetLength(), &text, GetTextFormat());
  ::SelectObject(dc, old_font);
  ::SetBkMode(dc, mode);
  HPEN pen = quote_gdi::Pen(m_nLeaderLine);
  if (pen) {
    HGDIOBJ old = ::SelectObject(dc, pen);
    quote_gdi::Line(dc, m_anchor.x, m_anchor.y, end.x, end.y);
    ::SelectObject(dc, old);
  }
}

// ---- text stacks ----------------------------------------------------------------------------
namespace text_stack {
void Delete(std::vector<ZYNS::CText*>& texts) {
  for (ZYNS::CText* t : texts) delete t;
  // Emptying the list makes a second call harmless, as when Clear is followed by the destructor.
  texts.clear();
}

void Place(const std::vector<ZYNS::CText*>& texts, int x, int y, bool across) {
  for (ZYNS::CText* t : texts) {
    const CRect& r = t->GetRect();
    // The size is copied before SetRect, because r may refer to the rectangle being replaced. It
    // must have been measured earlier; this step only moves the texts.
    int w = r.Width(), h = r.Height();
    t->SetRect(CRect(x, y, x + w, y + h));
    (across ? x : y) += across ? w : h;
  }
}

// The paint function works in coordinates starting at 0, 0, not at rect's corner. The finished
// picture is copied in one step, which avoids flicker.
void DrawOffscreen(HDC dc, const CRect& rect, COLORREF background, void (*paint)(HDC, const void*), const void* ctx) {
  if (!dc || rect.IsRectEmpty()) return;
  ZYNS::CMDC mem(nullptr, rect.Width(), rect.Height());
  if (!mem.GetDC()) return;
  mem.FillSolidMemDC(background);
  paint(mem.GetDC(), ctx);
  mem.BitBlt(dc, rect);
}
}  // namespace text_stack

// ---- CTitle ----------------------------------------------------------------------------------
CTitle::~CTitle() { DeleteTexts(); }

void CTitle::DeleteTexts() { text_stack::Delete(m_texts); }

void CTitle::Clear() {
  DeleteTexts();
  ZYNS::CPrimitive::Clear();
}

// The title keeps ownership: the returned pointer may be used to adjust the text, but it dangles
// after DeleteTexts or Clear.
ZYNS::CText* CTitle::AddText(const char* text, const ZYNS::CColorProperty* color) {
  auto* t = new ZYNS::CText;
  t->SetText(text);
  t->SetMargin(ZYNS::CMargin(2, 0, 2, 0));
  t->SetStyle(4);
  t->SetFont(gdi_mgr.GetFontProperty(44));
  if (color) t->SetColor(color);
  m_texts.push_back(t);
  return t;
}

ZYNS::CText* CTitle::GetTextAt(int i) const {
  return (i >= 0 && i < (int)m_texts.size()) ? m_texts[i] : nullptr;
}

BOOL CTitle::CalcSize(CSize& size) {
  size = CSize(0, 0);
  for (ZYNS::CText* t : m_texts) {
    CSize s(0, 0);
    if (!t->RecalcSize(s)) continue;
    size.cx += s.cx;
    size.cy = s.cy;
    // The measured size is parked in a rectangle at the origin, from which UpdateRect later reads
    // it. A text that cannot be measured keeps its old rectangle.
    t->SetRect(CRect(0, 0, s.cx, s.cy));
  }
  size.cx += m_margin.GetH();
  size.cy += m_margin.GetV();
  return TRUE;
}

// Positions count from the title's own corner, not the pane's, to suit the off-screen drawing.
void CTitle::UpdateRect() { text_stack::Place(m_texts, m_margin.GetL(), m_margin.GetT(), true); }

void CTitle::Draw(CDC* pDC) {
  auto paint = [](HDC mem, const void* ctx) {
    CDC mdc;
    mdc.Attach(mem);
    for (ZYNS::CText* t : *static_cast<const std::vector<ZYNS::CText*>*>(ctx)) t->Draw(&mdc);
    // The handle belongs to the memory context, so the temporary wrapper gives it back before it
    // goes out of scope.
    mdc.Detach();
  };
  text_stack::DrawOffscreen(pDC ? pDC->GetSafeHdc() : nullptr, m_rect, quote_gdi::Color(m_nBackColor, RGB(0, 0, 0)),
                            paint, &m_texts);
}

// ---- CPriceText ------------------------------------------------------------------------------
DWORD CPriceText::GetTextColor() {
  // Any direction other than 1 and -1 falls back to the text's ordinary colour.
  if (m_nDirection == 1) return ColorOf(m_pRise, RGB(255, 0, 0));
  if (m_nDirection == -1) return ColorOf(m_pFall, RGB(0, 255, 0));
  return ZYNS::CText::GetTextColor();
}
