/*
 * Draws a cross cursor and its boxed labels from state held by one parent pane. Both drawing
 * elements find that pane by casting their parent, and draw nothing if it is of another kind or
 * its state hides them. Position, texts and state therefore have to be set on the pane before
 * either is drawn.
 */
#include "CrossCursor.h"

#include "Axes.h"
#include "DrawFunc.h"

namespace {
const CCrossCursorCanvas* ParentCursor(const ZYNS::CPrimitive* e) {
  return dynamic_cast<const CCrossCursorCanvas*>(e->GetParent());
}
}  // namespace

void CCrossLine::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  const CCrossCursorCanvas* cursor = ParentCursor(this);
  if (!dc || !cursor || !cursor->IsCrossShow()) return;
  CRect c;
  cursor->GetCursorRect(c);
  CPoint p = cursor->GetPos();
  HPEN pen = quote_gdi::Pen(m_nPen);
  HGDIOBJ old_pen = ::SelectObject(dc, pen ? (HGDIOBJ)pen : ::GetStockObject(WHITE_PEN));
  // With XOR, drawing the same lines again at the same position brings back the pixels beneath, so
  // the cursor can be removed without repainting the chart.
  int old_rop = ::SetROP2(dc, R2_XORPEN);
  quote_gdi::Line(dc, p.x, c.top, p.x, c.bottom);
  quote_gdi::Line(dc, c.left, p.y, c.right, p.y);
  ::SetROP2(dc, old_rop);
  ::SelectObject(dc, old_pen);
}

const CCrossCursorCanvas* CNonius::Cursor() const { return ParentCursor(this); }

bool CNonius::GetLabelRect(HDC dc, int i, CRect& box) const {
  const CCrossCursorCanvas* cursor = Cursor();
  if (!cursor) return false;
  const CString& text = cursor->GetText(i);
  if (text.IsEmpty()) return false;
  SIZE size{};
  if (!ZYNS::GetTextSize(text, quote_gdi::Font(m_nFont), dc, size) || size.cx <= 0) return false;
  int w = size.cx + 8, h = size.cy + 4;
  CRect c;
  cursor->GetCursorRect(c);
  CPoint p = cursor->GetPos();
  int y = p.y, x = p.x;
  // Near the lower or right edge the box is pushed back to end on it. With bottom 300, height 18
  // and y 295 it would end at 312, so y becomes 283 and the box spans 282 to 300.
  if (y - 1 + h > c.bottom) y = c.bottom - h + 1;  // the box's top is y - 1
  if (x - 1 + w > c.right) x = c.right - w + 1;    // its left is x - 1
  // Each box lies just outside the cursor area, touching the edge it belongs to.
  switch (i) {
    case 1:
      box = CRect(c.left - w, y - 1, c.left, y - 1 + h);
      break;
    case 2:
      box = CRect(c.right, y - 1, c.right + w, y - 1 + h);
      break;
    case 0:
      box = CRect(x - 1, c.top - h, x - 1 + w, c.top);
      break;
    default:
      box = CRect(x - 1, c.bottom, x - 1 + w, c.bottom + h);
      break;
  }
  return true;
}

void CNonius::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  const CCrossCursorCanvas* cursor = Cursor();
  if (!dc || !cursor || !cursor->IsShow()) return;
  HFONT font = quote_gdi::Font(m_nFont);
  HGDIOBJ old_font = font ? ::SelectObject(dc, font) : nullptr;
  int mode = ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, quote_gdi::Color(m_nTextColor));
  COLORREF fill = quote_gdi::Color(m_nFillColor, RGB(0, 0, 128));
  COLORREF frame = quote_gdi::Color(m_nFrameColor);
  // Where boxes overlap, the later one covers the earlier, so the label below the area ends up on
  // top.
  static const int order[4] = {1, 2, 0, 3};
  for (int i : order) {
    CRect box;
    if (!GetLabelRect(dc, i, box)) continue;
    ZYNS::DrawFillRect(dc, &box, fill);
    ZYNS::DrawFrame(dc, &box, frame);
    const CString& text = cursor->GetText(i);
    ::DrawTextA(dc, text, text.GetLength(), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  ::SetBkMode(dc, mode);
  if (old_font) ::SelectObject(dc, old_font);
}

CCrossCursorCanvas::CCrossCursorCanvas(ZYNS::CPrimitive* parent) {
  if (parent) SetParent(parent);
  m_line.SetParent(this);
  m_nonius.SetParent(this);
}
