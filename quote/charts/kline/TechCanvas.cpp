/*
 * Shows one technical indicator in a pane of the K-line view. AttachTech finds the definition and
 * builds a line set with one drawer and one value series per line. Data then passes through three
 * steps that depend on each other: CalcTech fills the series, CalcRange takes their extremes over
 * the visible bars, and CalcPoints turns values into pixel rows for the drawers. The title shows
 * the values at the view's cursor bar, and its buttons post messages to the owner window.
 */
#include "TechCanvas.h"

#include <DrawFunc.h>
#include <GDIMgr.h>

#include <cmath>
#include <cstring>

#include "KLineView.h"
#include "MarketData.h"
#include "QuoteText.h"
#include "ViewSetting.h"

namespace {
COLORREF LineColor(int id, COLORREF fallback) {
  const ZYNS::CLineProperty* p = ZYNS::gdi_mgr.GetLineProperty(id);
  return p ? p->GetColor() : fallback;
}
}  // namespace

// Prices (kind 0) in the market's unit, the other kinds as they are.
CString FormatTechValue(const CDouble& value, int kind, const st_market_info* market) {
  return FormatRealValue(value.IsNull(), value.value, kind != 0, market);
}

// ---- point source and drawers ----

bool CTechLineData::IsUp(int i) const {
  // With open and close both 10.0, a previous close of 10.2 makes the bar falling and one of 9.9
  // makes it rising. Bar 0 has no predecessor and counts as rising when the two are equal.
  if (!records) return true;
  int j = first + i;
  const st_kline_data& r = records[j];
  if (r.open == r.close && j > 0) return r.close >= records[j - 1].close;
  return r.close >= r.open;
}

void CTechMACD::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc) return;
  COLORREF fall = LineColor(7, RGB(0, 255, 0)), rise = LineColor(6, RGB(255, 0, 0));
  for (int i = 0; i < m_data.GetCount(); ++i) {
    POINT from{m_data.GetX(i), m_data.GetY(i)}, to{from.x, m_data.base};
    // Rows grow downwards, so a row greater than the base is a value below zero.
    ZYNS::DrawLine(dc, &from, &to, from.y > m_data.base ? fall : rise);
  }
}

void CTechVol::UpdateRect() {
  auto* pane = dynamic_cast<CCanvas*>(GetParentPrimitive());
  // Outside a K-line view the last width stays, at first 1.
  if (auto* view = pane ? dynamic_cast<CKLineView*>(pane->GetDrawView()) : nullptr) m_nBarWidth = view->GetBarWidth();
}

void CTechVol::Draw(CDC* pDC) {
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  if (!dc) return;
  COLORREF fall = LineColor(7, RGB(0, 255, 0)), rise = LineColor(6, RGB(255, 0, 0));
  for (int i = 0; i < m_data.GetCount(); ++i) {
    // Centred on the bar's x: with width 5 and x 100 the rectangle runs from 98 to 103, the right
    // edge exclusive when filled. The foot is the drawer's own bottom, not the base row of the
    // data.
    RECT r{m_data.GetX(i) - m_nBarWidth / 2, m_data.GetY(i), 0, m_rect.bottom};
    r.right = r.left + m_nBarWidth;
    if (m_data.IsUp(i))
      ZYNS::DrawFrame(dc, &r, rise);
    else
      ZYNS::DrawFillRect(dc, &r, fall);
  }
}

// The match is exact and case-sensitive. The caller owns the drawer and ends it with Delete().
CTechLine* CreateTechDrawer(const std::string& name) {
  if (name == "VOL") return new CTechVol;
  if (name == "MACD") return new CTechMACD;
  return new CTechLine;
}

// ---- line set ----

CTechLineSet::CTechLineSet(CTechCanvas* pane, CTechTarget* tech) : m_pTech(tech) {
  for (int k = 0; k < tech->GetLineCount(); ++k) {
    // Entries are held by pointer, so the address of an entry's values stays the same while the
    // vector grows.
    auto e = std::make_unique<Entry>();
    e->cfg = tech->GetLine(k);
    e->drawer = CreateTechDrawer(e->cfg->get_name());
    e->drawer->SetParent(pane);
    e->drawer->SetLineProperty(ZYNS::gdi_mgr.GetTechLineProperty(e->cfg->style));
    m_lines.push_back(std::move(e));
  }
}

CTechLineSet::~CTechLineSet() {
  for (auto& e : m_lines) e->drawer->Delete();
}

// ---- pane ----

CTechCanvas::CTechCanvas(ZYNS::CPrimitive* parent) : CNormCanvas(parent) {}

// The drawers are children of this pane, so they are deleted here while the pane's members still
// exist.
CTechCanvas::~CTechCanvas() { m_pLineSet.reset(); }

CKLineView* CTechCanvas::GetKLineView() const { return dynamic_cast<CKLineView*>(GetDrawView()); }

int CTechCanvas::GetValueFormat() const {
  return m_pLineSet ? m_pLineSet->GetTech()->show_value_type : CNormCanvas::GetValueFormat();
}

bool CTechCanvas::AttachTech(const char* code) {
  // The old set goes before the lookup, so an unknown code leaves the pane empty instead of
  // showing the previous indicator. The definition is only borrowed from the settings manager.
  m_pLineSet.reset();
  CTechTarget* tech = code ? GetViewSettingMgr()->FindTech(code) : nullptr;
  if (!tech) return false;
  m_pLineSet = std::make_unique<CTechLineSet>(this, tech);
  return true;
}

const char* CTechCanvas::GetTechCode() const { return m_pLineSet ? m_pLineSet->GetTech()->code.c_str() : nullptr; }

void CTechCanvas::SetTech(const char* code) {
  // title, axis and grid first, so that the lines draw over the grid
  SetTitle(nullptr);
  SetLeftAxis(nullptr);
  SetGrid(nullptr);
  // The code may be the pointer from GetTechCode(): it points into the definition, which outlives
  // the line set dropped here. ClearTitle and AddTitleButtons are virtual, so the main pane puts
  // in its own title start and buttons.
  AttachTech(code);
  ClearTitle();
  AddTitleButtons();
  BuildTitle();
}

void CTechCanvas::ClearTitle() {
  // The title owns the texts, so the pointers to them must be dropped in the same step or
  // UpdateTitleValues would write to deleted objects.
  if (m_pTitle) m_pTitle->DeleteTexts();
  m_valueTexts.clear();
}

// Only appends, so ClearTitle has to come first. Each line adds a name text and an empty value
// text, and m_valueTexts[k] belongs to line k.
void CTechCanvas::BuildTitle() {
  if (!m_pLineSet || !m_pTitle) return;
  m_pTitle->AddText(m_pLineSet->GetTech()->GetTitle().c_str(), ZYNS::gdi_mgr.GetColorProperty(1));
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) {
    CTechLineSet::Entry& e = m_pLineSet->GetAt(k);
    const ZYNS::CLineProperty* style = ZYNS::gdi_mgr.GetTechLineProperty(e.cfg->style);
    m_pTitle->AddText((e.cfg->get_name() + ":").c_str(), style);
    m_valueTexts.push_back(m_pTitle->AddText("", style));
  }
}

void CTechCanvas::AddTitleButtons() {
  ClearTitleItems();
  // The ids 1 and 0 are what DoButtonClicked turns into messages.
  AddTitleButton(1, 69, "关闭指标");
  AddTitleButton(0, 68, "指标参数设置");
}

void CTechCanvas::AddTitleButton(int id, int image, const char* tips) {
  ZYNS::CImageButton* b = ZYNS::CImageButton::New();
  b->SetIcon(ZYNS::gdi_mgr.GetImageProperty(image));
  b->SetId(id);
  b->SetButtonEvent(this);
  b->SetTipsStyle(1);
  b->SetTipsText(tips);
  CSize size(0, 0);
  b->RecalcSize(size);
  b->SetRect(CRect(0, 0, size.cx, size.cy));
  AddTitleItem(b);
}

void CTechCanvas::DoButtonClicked(ZYNS::CButtonBase* button) {
  if (!button) return;
  UINT msg = button->GetId() == 0 ? CKLineView::sm_uMsgTechParamSetting
             : button->GetId() == 1 ? CKLineView::sm_uMsgTechVasDel
                                    : 0;
  // Posted, not sent, so this returns before the owner window acts on the pane in wParam. Any
  // other id leaves msg at 0 and posts nothing.
  if (msg) ::PostMessageA(GetOwnerWnd(), msg, (WPARAM)this, 0);
}

void CTechCanvas::CalcTech(const st_kline_data* records, int n) {
  if (!m_pLineSet) return;
  CKLineView* view = GetKLineView();
  std::vector<st_tech_line_values*> lines;
  // The evaluation writes straight into the entries' series, in line order.
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) lines.push_back(&m_pLineSet->GetAt(k).values);
  CalcTechLines(m_pLineSet->GetTech(), records, n > 0 ? (UINT)n : 0, view && view->HasVolume(), lines.data(),
                (int)lines.size());
}

bool CTechCanvas::CalcRange() {
  m_dMin = m_dMax = 0;
  CKLineView* view = GetKLineView();
  if (!m_pLineSet || !view) return false;
  int first = view->GetFirstVisible(), n = view->GetVisibleCount();
  if (first < 0) return false;
  bool found = false;
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) {
    const st_tech_line_values& s = m_pLineSet->GetAt(k).values;
    for (int j = first; j < first + n && j < s.count; ++j) {
      // Empty values, such as bars an average cannot cover yet, must not pull the range towards
      // zero.
      if (s.values[j].IsNull()) continue;
      double v = s.values[j].value;
      if (!found) {
        m_dMin = m_dMax = v;
        found = true;
      } else if (v < m_dMin) {
        m_dMin = v;
      } else if (v > m_dMax) {
        m_dMax = v;
      }
    }
  }
  // Bar heights become proportional to volume: with volumes from 800 to 1000, the smallest bar
  // takes 80% of the height instead of none.
  if (m_pLineSet->GetTech()->code == "VOL") m_dMin = 0;
  return found;
}

void CTechCanvas::CalcPoints() {
  if (!m_pLineSet) return;
  // Every drawer is emptied first, so each early return below leaves nothing drawn and no pointers
  // to old arrays.
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) m_pLineSet->GetAt(k).drawer->SetLineData(CTechLineData());
  CKLineView* view = GetKLineView();
  CRect d;
  GetDrawRect(d);
  // Right and bottom edges are exclusive; the last usable row is one less.
  d.right -= 1;
  d.bottom -= 1;
  int h = d.bottom - d.top;
  double range = std::fabs(m_dMax - m_dMin);
  if (h < 0 || range == 0 || !view) return;
  int first = view->GetFirstVisible(), n = view->GetVisibleCount();
  if (first < 0) return;
  double scale = h / range;
  int base = d.bottom;  // a minimum of 0 or more: the bars start from the bottom
  // With rows 10 to 110 and values from -20 to 80 the scale is 1, and zero lies on row 10 + (100 -
  // 20) = 90.
  if (m_dMin < 0) base = PaneRow(d.top + (range + m_dMin) * scale, d.top, d.bottom);  // every value negative: the top
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) {
    CTechLineSet::Entry& e = m_pLineSet->GetAt(k);
    st_tech_line_values& s = e.values;
    int g = -1;
    for (int j = first; j < s.count && j < first + n; ++j) {
      if (s.values[j].IsNull()) continue;
      // Remembers the first bar with a value, where the line starts.
      if (g < 0) g = j;
      // In the same example the value 30 lands on row 10 + (100 - 50) = 60.
      s.rows[j].value = PaneRow(d.top + (h - (s.values[j].value - m_dMin) * scale), d.top, d.bottom);
    }
    CTechLineData data;
    // With 50 visible bars from 100 and the first value at bar 104, the line gets 150 - 104 = 46
    // points, or fewer when the series ends earlier.
    int count = g < 0 ? 0 : std::min(s.count - g, first + n - g);
    data.count = count > 0 ? count : 0;
    data.first = g < 0 ? 0 : g;
    // These arrays are indexed by absolute bar number and only pointed to, so CalcPoints must run
    // again after any of them is reallocated.
    data.records = view->GetRecords();
    data.x = view->GetPositions();
    data.rows = s.rows;
    data.base = base;
    e.drawer->SetLineData(data);
  }
}

void CTechCanvas::UpdateTitleValues() {
  CKLineView* view = GetKLineView();
  // A title not built for this line set has a different number of value texts and is left alone.
  if (!m_pLineSet || !view || (int)m_valueTexts.size() != m_pLineSet->GetCount()) return;
  int c = view->GetCursorIndex();
  const st_code_info* code = view->GetCode();
  const st_market_info* market = code ? GetMarketData()->GetMarket(code->wMarket) : nullptr;
  int kind = GetValueFormat();
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) {
    const st_tech_line_values& s = m_pLineSet->GetAt(k).values;
    // A cursor off the bars, or beyond the series, blanks the value.
    m_valueTexts[k]->SetText(c < 0 || c >= s.count ? "" : FormatTechValue(s.values[c], kind, market).GetString());
  }
  if (!m_pTitle) return;
  CSize size;
  m_pTitle->CalcSize(size);
  CRect r = m_pTitle->GetRect();
  CRect d;
  GetDrawRect(d);
  // New values change the text width; the title grows or shrinks with it but stops at the pane's
  // right edge.
  r.right = std::min(r.left + size.cx, (LONG)d.right);
  m_pTitle->SetRect(r);
}

void CTechCanvas::UpdateRect() {
  CNormCanvas::UpdateRect();
  if (!m_pLineSet) return;
  CRect d;
  GetDrawRect(d);
  // The volume bars stand on the bottom of this rectangle.
  for (int k = 0; k < m_pLineSet->GetCount(); ++k) m_pLineSet->GetAt(k).drawer->SetRect(d);
}

void CTechCanvas::Draw(CDC* pDC) {
  CNormCanvas::Draw(pDC);  // the drawers are children: drawn with the pane, under its overlays
  CKLineView* view = GetKLineView();
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  // Only the active pane of the technical-analysis page gets a frame, drawn last so that it lies
  // on top.
  if (!dc || !view || !view->IsInJSFXPage() || view->GetTechPane(view->GetActivePane()) != this) return;
  const ZYNS::CLineProperty* frame = ZYNS::gdi_mgr.GetLineProperty(17);
  if (!frame || !frame->GetPen()) return;
  RECT r = m_rect;
  ZYNS::DrawFrame(dc, &r, frame->GetPen());
}
