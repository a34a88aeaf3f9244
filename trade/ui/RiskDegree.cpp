/*
 * Paints two read-outs into a device context the caller passes in, using GDI for text and GDI+ for
 * round shapes. The gauge hangs everything on one x position: the level gives the pointer's x, the
 * bar is split there, and the tip box and pointer image are placed from it. The ring chart works
 * from its item list: sweeps are computed first and stored in the items, and drawing then reads
 * them without recomputing. Theme images, fonts and colours are held as plain pointers, and most
 * drawing steps skip or fall back when one is null.
 */
#include "RiskDegree.h"

#include <gdiplus.h>

#include <algorithm>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "NameMgr.h"
#include "StateImage.h"

using namespace ZYNS;

namespace {
// The image is a strip with its states side by side, so the width is divided by the state count: a
// 120 pixel strip of 4 states gives 30. A missing image or a count of 0 gives 0 x 0, which also
// keeps the division valid.
SIZE ImageSize(const CImageProperty* p) {
  const CBitImage* img = p ? p->GetImage() : nullptr;
  if (!img || img->GetStatCount() <= 0) return SIZE{0, 0};
  SIZE s = img->GetImageSize();
  s.cx /= img->GetStatCount();
  return s;
}
// A three-part image over the rectangle keeping only one end's size.
void DrawPart(const CImageProperty* p, E_AUTO_DRAW_TYPE type, HDC dc, const CRect& r) {
  if (!p || r.Width() <= 0) return;
  if (auto* more = dynamic_cast<const CMoreBitImage*>(p->GetImage()))
    DrawAutoImg(more, 0, type, dc, r);
  else
    DrawAutoImg(p->GetImage(), 0, dc, r, 255);
}
// Measures with the given font and then puts the old one back, so the caller's selection survives.
// With a null font the one already selected in dc is measured.
SIZE TextSize(HDC dc, HFONT font, const CString& s) {
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  SIZE sz{0, 0};
  ::GetTextExtentPoint32A(dc, s, s.GetLength(), &sz);
  if (old) ::SelectObject(dc, old);
  return sz;
}
}  // namespace

// ---- CRiskDegree ----------------------------------------------------------------------------

CRiskDegree::CRiskDegree() = default;

void CRiskDegree::SetRiskInfo(const RiskInfo& info) {
  m_info = info;
  Refresh();
}

// Run this before measuring or drawing: until then the images are null and count as size 0. A
// colour missing from the theme leaves the current one in place, while a missing font resets the
// handle to null.
void CRiskDegree::LoadTheme() {
  m_pRest = gdi_mgr.GetImageProperty(67);
  for (int i = 0; i < 4; ++i) m_pLevel[i] = gdi_mgr.GetImageProperty(47 + i);
  m_pPointer = gdi_mgr.GetImageProperty(51);
  m_pTip = gdi_mgr.GetImageProperty(52);
  const CFontProperty* f = gdi_mgr.GetFontProperty(40);
  m_hFont = f ? f->GetFont() : nullptr;
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(91)) m_crTip = c->GetColor();
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(92)) m_crLabel = c->GetColor();
}

int CRiskDegree::BarHeight() const { return ImageSize(m_pLevel[0]).cy; }
CSize CRiskDegree::PointerSize() const { return ImageSize(m_pPointer); }
int CRiskDegree::FontHeight() const { return m_hFont ? GetFontHeight(m_hFont) : 0; }

// The tip's height is counted for every level, so the gauge does not change height when a tip
// appears or goes. With a bar of 10, a font of 12 and no margins the height is 10 + 40 + 12 + 1 =
// 63.
CSize CRiskDegree::CalcSize(int width) const {
  return CSize(width, BarHeight() + m_szTip.cy + FontHeight() + m_nLabelGap + m_rcMargin.top + m_rcMargin.bottom);
}

CRect CRiskDegree::Inner() const {
  CRect r = GetRect();
  r.DeflateRect(m_rcMargin.left, m_rcMargin.top, m_rcMargin.right, m_rcMargin.bottom);
  return r;
}

// In a rectangle from 0 to 300 with a pointer 12 wide, levels 0 to 4 give 50, 100, 200, 294 and 6.
// The last two stay half a pointer inside the edge so that the whole image fits.
int CRiskDegree::PointerX(const CRect& r, int level) const {
  const int rw = r.Width(), h = PointerSize().cx / 2;
  switch (level) {
    case 0: return r.left + rw / 6;
    case 1: return r.left + rw / 3;
    case 2: return r.left + (rw / 3) * 2;
    case 3: return r.right - h;
    case 4: return r.left + h;
    default: return r.left;
  }
}

// Both the measuring in TipRect and the drawing take the text from here, so the two extra blanks
// at level 3 are included in the box width as well.
CString CRiskDegree::TipText() const { return m_info.nLevel == 3 ? m_info.strTip + "  " : m_info.strTip; }

CRect CRiskDegree::TipRect(HDC dc, const CRect& r, int x, int level) const {
  // The box grows with its text but never gets narrower than the tip size: a text of 60 needs 60 +
  // 9 + 7 = 76 and gets 89, one of 80 gets 96. It grows to the left, since the right edge is fixed
  // at 20 or 30 pixels past the pointer.
  const int width = std::max<int>(m_szTip.cx, TextSize(dc, m_hFont, TipText()).cx + m_rcTipMargin.left +
                                                  m_rcTipMargin.right);
  const int right = x + (level == 3 ? 20 : 30);
  return CRect(right - width, r.top, right, r.top + m_szTip.cy);
}

void CRiskDegree::Draw(CDC* pDC) {
  if (!pDC) return;
  HDC dc = pDC->GetSafeHdc();
  const CRect r = Inner();
  const int tipBottom = r.top + m_szTip.cy;
  const CRect bar(r.left, tipBottom, r.right, tipBottom + BarHeight());
  const CSize pointer = PointerSize();
  const CRect labels(r.left, bar.bottom + m_nLabelGap, r.right, bar.bottom + m_nLabelGap + FontHeight());
  const int level = m_info.nLevel, x = PointerX(r, level);
  // The level's own image fills the bar up to the pointer and the rest image takes over from
  // there. Level 3 has no rest part and level 4 has nothing but the rest part; any other level
  // draws no bar at all.
  if (level >= 0 && level <= 3) DrawPart(m_pLevel[level], E_AUTO_DRAW_FIRST, dc, CRect(bar.left, bar.top, x, bar.bottom));
  if ((level >= 0 && level <= 2) || level == 4)
    DrawPart(m_pRest, E_AUTO_DRAW_LAST, dc, CRect(x, bar.top, bar.right, bar.bottom));
  if ((level == 2 || level == 3) && !m_info.strTip.IsEmpty()) {
    const CRect tip = TipRect(dc, r, x, level);
    if (m_pTip) {
      if (auto* nine = dynamic_cast<const C9MoreBitImage*>(m_pTip->GetImage()))
        DrawAutoImg(nine, 0, dc, tip);
      else
        DrawAutoImg(m_pTip->GetImage(), 0, dc, tip, 255);
    }
    CRect text(tip.left, tip.top + m_rcTipMargin.top, tip.right, tip.top + m_rcTipMargin.top + FontHeight());
    const CString s = TipText();
    ::SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, s, &text, m_crTip, m_hFont, DT_CENTER);
  }
  // Drawn after both bar parts because it covers the seam between them at x.
  if (m_pPointer && m_pPointer->GetImage())
    DrawAutoImg(m_pPointer->GetImage(), 0, dc, CRect(CPoint(x - pointer.cx / 2, tipBottom), pointer), 255);
  DrawLabels(dc, labels);
}

void CRiskDegree::DrawLabels(HDC dc, const CRect& row) const {
  ::SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < 4; ++i) {
    const char* name = name_mgr.GetName(5, i);
    if (!name) continue;
    const int w = TextSize(dc, m_hFont, name).cx;
    // Labels are centred on the thirds of the row and then pushed inside it. In a row of 300 with
    // labels 40 wide, the first moves from -20 to 0 and the last from 280 to 260.
    int left = row.left + (row.Width() / 3) * i - w / 2;
    left = std::max<int>(left, row.left);
    if (left + w > row.right) left = row.right - w;
    CRect r(left, row.top, left + w, row.bottom);
    DrawTextA(dc, name, &r, m_crLabel, m_hFont, DT_VCENTER);
  }
}

// ---- CPieChart ------------------------------------------------------------------------------

int CPieChart::AddItem(const PieItem& item) {
  // The index stays usable as more items are added, but a pointer from GetItem does not: growing
  // the vector can move the items.
  m_items.push_back(item);
  return (int)m_items.size() - 1;
}

CPieChart::PieItem* CPieChart::GetItem(int index) {
  return index >= 0 && index < (int)m_items.size() ? &m_items[index] : nullptr;
}

// Call this after the values change, as Draw uses the stored sweeps. Values 1, 99 and 100 give
// 1.8, 178.2 and 180 degrees, cut to 1, 178 and 180; the first is raised to the minimum of 3, the
// total is 361, and the largest slice drops to 179 to close the circle.
void CPieChart::CalcAngles() {
  double sum = 0;
  for (const PieItem& it : m_items) sum += it.dValue;
  int total = 0;
  PieItem* largest = nullptr;
  for (PieItem& it : m_items) {
    it.nSweep = 0;
    if (it.dValue == 0 || sum == 0) continue;
    it.nSweep = std::max((int)(it.dValue / sum * 360), m_nMinSweep);
    total += it.nSweep;
    if (!largest || it.nSweep > largest->nSweep) largest = &it;
  }
  if (largest && total != 360) largest->nSweep += 360 - total;
}

int CPieChart::RowHeight() const { return m_pFont && m_pFont->GetFont() ? GetFontHeight(m_pFont->GetFont()) : 0; }

CRect CPieChart::PieRect() const {
  CRect r = GetRect();
  r.DeflateRect(m_rcMargin.left, m_rcMargin.top, m_rcMargin.right, m_rcMargin.bottom);
  // The diameter comes from the width alone; the rectangle's height plays no part. A width of 200
  // with a fraction of 0.5 gives a pie of 100 that starts 50 from the left.
  const int d = (int)(r.Width() * m_fPie);
  const int left = r.left + (r.Width() - d) / 2;
  return CRect(left, r.top, left + d, r.top + d);
}

std::vector<CRect> CPieChart::LegendRows() const {
  const CRect pie = PieRect();
  std::vector<CRect> rows;
  int y = pie.bottom + m_nLegendGap;
  for (size_t i = 0; i < m_items.size(); ++i) {
    // The spacing goes before each row, so the first one is below the pie by the legend gap plus
    // one spacing. With rows 12 high the tops are 20 and 42 below the pie.
    y += m_nRowSpacing;
    rows.emplace_back(pie.left, y, pie.right, y + RowHeight());
    y += RowHeight();
  }
  return rows;
}

int CPieChart::ValueLeft(const CRect& row) const {
  const int swatch = (int)(row.Height() * m_fSwatch);
  const int nameRight = row.left + swatch + m_nSwatchGap + m_nNameWidth;
  // Values start at the middle of the row unless the name column reaches further. With a row
  // height of 12 the name ends at 6 + 5 + 100 = 111, so the values start at 116 in a row 180 wide
  // and at 150 in one 300 wide.
  return std::max<int>(nameRight + m_nSwatchGap, row.CenterPoint().x);
}

void CPieChart::Draw(CDC* pDC) {
  if (!pDC) return;
  HDC dc = pDC->GetSafeHdc();
  const CRect pie = PieRect();
  {
    // The block ends the Graphics object before the legend uses GDI on the same context, as the
    // two should not be mixed while it is alive.
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const COLORREF disc = m_pDisc ? m_pDisc->GetColor() : RGB(128, 128, 128);
    // The full disc goes first, so it shows wherever no slice is drawn, for example when all
    // sweeps are 0.
    DrawPie(0, 360, disc, disc, pie, g);
    int angle = m_nStartAngle;
    for (const PieItem& it : m_items) {
      if (it.nSweep <= 0) continue;
      DrawPie(angle, it.nSweep, it.pFirst ? it.pFirst->GetColor() : disc, it.pSecond ? it.pSecond->GetColor() : disc,
              pie, g);
      angle += it.nSweep;
    }
    // The hole is painted over the slices, which turns the pie into a ring. A fraction of 0 leaves
    // it whole.
    const int d = (int)(pie.Width() * m_fHole);
    if (d > 0) {
      const CPoint c = pie.CenterPoint();
      DrawEllipse(m_pHole ? m_pHole->GetColor() : RGB(255, 255, 255),
                  CRect(c.x - d / 2, c.y - d / 2, c.x - d / 2 + d, c.y - d / 2 + d), g);
    }
  }
  const std::vector<CRect> rows = LegendRows();
  for (size_t i = 0; i < rows.size(); ++i) DrawRow(dc, m_items[i], rows[i]);
}

void CPieChart::DrawRow(HDC dc, const PieItem& item, const CRect& row) const {
  // Undoes the text mode set below, so one row's settings do not leak into the next or back to the
  // caller.
  const int saved = ::SaveDC(dc);
  const int s = (int)(row.Height() * m_fSwatch);
  {
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const int top = row.top + (row.Height() - s) / 2;
    if (s > 0 && item.pSecond) DrawEllipse(item.pSecond->GetColor(), CRect(row.left, top, row.left + s, top + s), g);
  }
  HFONT font = m_pFont ? m_pFont->GetFont() : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  CRect name(row.left + s + m_nSwatchGap, row.top, row.left + s + m_nSwatchGap + m_nNameWidth, row.bottom);
  DrawTextA(dc, item.strName, &name, m_pName ? m_pName->GetColor() : RGB(0, 0, 0), font, DT_LEFT);
  CRect value(ValueLeft(row), row.top, row.right, row.bottom);
  DrawTextA(dc, item.strValue, &value, m_pValue ? m_pValue->GetColor() : RGB(0, 0, 0), font, DT_LEFT);
  ::RestoreDC(dc, saved);
}
