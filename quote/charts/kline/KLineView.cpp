/*
 * Drives a K-line chart: a main pane, a stack of technical panes, a time axis, a cross cursor and
 * a data box window, all fed from one list of bars held oldest first. Bars arrive as older blocks
 * through UpdateData, which puts them in front, and as live records through OnPushData, which
 * change or append the last bar. Both then calculate the technicals, turn prices into pixel rows,
 * pass the ranges to the panes and redo the marks, in that order, because later steps read what
 * earlier ones stored. Scrolling and resizing move the first visible index and run the same layout
 * through Recalc, without recalculating the technicals. When the view nears its oldest bar it
 * posts a request to the owner window and holds a pending flag until the reply comes in.
 */
#include "KLineView.h"

#include <GDIMgr.h>
#include <scribex.h>

#include <cmath>
#include <cstdio>

#include "MarketData.h"
#include "QuoteText.h"
#include "ViewSetting.h"
#include "ZYQuote.h"

// The text is the message's identity: Windows gives the same number to whoever registers the same
// string, so changing a string here cuts off senders that still use the old one.
UINT CKLineView::sm_uMsgTechParamSetting = RegisterWindowMessageA("CKLineView::sm_uMsgTechParamSetting");
UINT CKLineView::sm_uMsgTechVasDel = RegisterWindowMessageA("CKLineView::sm_uMsgTechVasDel");
UINT CKLineView::sm_uMsgTechUpdate = RegisterWindowMessageA("CKLineView::sm_uMsgTechUpdate");

namespace {

CString Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 255 characters is cut off by vsnprintf, which still ends the buffer with a zero. The
// format attribute on the declaration lets the compiler check arguments against the format.
CString Fmt(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return CString(buf);
}

// Rounded down (the first push of a new trading day, slot -1, opens a bar at once).
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Weekday text of a civil date ("日" for Sunday to "六").
CString WeekDay(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // The month indexes the table below, so one outside 1 to 12 has to leave first. The day is not
  // checked.
  if (m < 1 || m > 12) return CString();
  // January and February count as part of the year before, which puts the leap day at the end of
  // the counted year.
  if (m < 3) y -= 1;
  // For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday
  // with Sunday as 0; the text lookup counts from 1 and gets 6.
  int w = (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
  return GetWeekDayText((w + 7) % 7 + 1);
}

// The values index kRowLabels, so the two must keep the same order and length. UpdateDataBox finds
// a row again by comparing its label text, which also means the labels must stay distinct.
enum { ROW_DATE, ROW_OPEN, ROW_HIGH, ROW_LOW, ROW_CLOSE, ROW_VOLUME, ROW_HOLD, ROW_CHANGE, ROW_RANGE, ROW_VALUE };
const char* const kRowLabels[] = {"日期", "开盘", "最高", "最低", "收盘", "成交量", "总持", "涨跌幅", "振幅", "数值"};

}  // namespace

// ---- chart-framework members that need the K-line view ----

void CNormCanvas::CalcAxisLabels() {
  auto* view = dynamic_cast<CKLineView*>(GetDrawView());
  if (!view) return;
  // Called for its side effect: it settles the first visible index if that is still -1.
  view->GetFirstVisible();
  CRect d;
  GetDrawRect(d);
  int H = 0, n = 0;
  CalcTickPositions(H, n);
  if (m_nTickCount <= 0) return;
  double p = H > 0 ? std::fabs(m_dMax - m_dMin) / H : 0.0;
  for (int i = 0; i < m_nTickCount; ++i) {
    // Ticks are pixel rows counted downwards, so the row is turned round before scaling. With H
    // 200 and a range of 1000 to 1400, p is 2, and a tick 50 pixels below the top stands for (200
    // - 50) * 2 + 1000 = 1300.
    double v = (H - (m_tickPos[i] - d.top)) * p + m_dMin;
    m_tickValue[i] = ClampToInt(v);
    m_leftLabels[i] = FormatValue(v);
  }
  UpdateAxes();
}

void CKLine::UpdateRect() {
  auto* pane = dynamic_cast<CCanvas*>(GetParentPrimitive());
  // The bar width belongs to the view and is reached through the parent pane; without such a
  // parent the previous width stays.
  if (auto* view = pane ? dynamic_cast<CKLineView*>(pane->GetDrawView()) : nullptr) m_nBarWidth = view->GetBarWidth();
}

// ---- main pane ----

CKLineCanvas::CKLineCanvas(ZYNS::CPrimitive* parent) : CTechCanvas(parent) {
  m_kline.SetColors(ZYNS::gdi_mgr.GetLineProperty(7), ZYNS::gdi_mgr.GetLineProperty(6));
}

// SetTech registers the addresses of member objects as overlays, so they are taken out while those
// objects still exist.
CKLineCanvas::~CKLineCanvas() { RemoveOverlays(); }

void CKLineCanvas::ClearTitle() {
  CTechCanvas::ClearTitle();
  auto* view = dynamic_cast<CKLineView*>(GetDrawView());
  const st_code_info* code = view ? view->GetCode() : nullptr;
  if (m_pTitle && code) {
    st_market_info* market = GetMarketData()->GetMarket(code->wMarket);
    std::string name = market ? GetStockRecordName(market->GetStock(code->GetCode())) : "";
    // Without a market record the title falls back to the bare code and has no name.
    std::string show = market ? GetMarketData()->GetStockShowName(market, *code) : code->GetCode();
    m_pTitle->AddText((name + show).c_str(), ZYNS::gdi_mgr.GetColorProperty(1));
  }
  UpdateTitle();
  BuildTitle();
  if (m_pTitle) {
    CSize size;
    m_pTitle->CalcSize(size);
  }
}

void CKLineCanvas::AddTitleButtons() {
  ClearTitleItems();
  AddTitleButton(0, 68, "指标参数设置");
}

// Keeps the two pointers instead of copying the arrays. They point into the view's bar store, so
// this has to be called again whenever that store grows or the first visible bar changes;
// LayoutKLine does so.
void CKLineCanvas::SetKLineData(const st_kline_row* rows, const int* x, int count) {
  m_candles.rows = rows;
  m_candles.x = x;
  m_candles.count = count > 0 ? (UINT)count : 0;
  m_kline.SetData(&m_candles);
}

// The point, open and close are pixel positions taken from the laid-out row, not prices; the price
// is already in the text.
void CKLineCanvas::SetHighMark(const char* text, CPoint point, const CRect& bound, int open, int close) {
  m_high.SetText(text);
  m_high.PlaceAtRange(point, bound, open, close);
}

void CKLineCanvas::SetLowMark(const char* text, CPoint point, const CRect& bound, int open, int close) {
  m_low.SetText(text);
  m_low.PlaceAtRange(point, bound, open, close);
}

void CKLineCanvas::SetTech(const char* code) {
  RemoveOverlays();  // before the new drawers join the children, so that they stay
  SetTitle(nullptr);
  SetLeftAxis(nullptr);
  SetGrid(nullptr);
  AttachTech(code);
  ClearTitle();  // builds the whole title
  AddTitleButtons();
  // The candles go in first and the two marks after them, following the children's drawing order
  // in which later ones lie on top.
  AddOverlay(&m_kline);
  AddOverlay(&m_low);
  AddOverlay(&m_high);
}

// ---- view: construction ----

CKLineView::CKLineView(HWND owner, const st_kline_period* period, st_show_view_info* info)
    : m_pPeriod(period), m_pInfo(info),
      m_code(info ? st_code_info::Read(info->GetCode()) : st_code_info()), m_kind(m_code) {
  // The period and info pointers are kept as given and may be null, so the methods test them. The
  // code is read out of info at construction.
  SetOwnerWnd(owner);
  SetTabTop();
  m_pMainPane = new CKLineCanvas(this);
  m_pTimeAxes = new CTimeAxesCanvas(this);
  m_pCursor = new CCrossCursorCanvas(this);
  // Without an owner there is no box window, and the box methods have to cope with a null pointer.
  if (owner) {
    m_pBoxWnd = new CBoxInfoWnd;
    m_pBoxWnd->SetNotifyWnd(owner);
    m_pBoxWnd->Create(owner, nullptr);
  }
  m_pSetting = GetViewSettingMgr()->GetKLineViewSetting();
  if (!m_pSetting) {  // the record's defaults, without margins
    m_pOwnSetting = st_kline_view_setting::New();
    m_pOwnSetting->view_margin = m_pOwnSetting->vas_margin = m_pOwnSetting->vas_client_margin = CQuoteMargin(0, 0, 0, 0);
    // Two pointers keep ownership clear: m_pSetting is the one that is read, while m_pOwnSetting
    // is set just when this view made the record and must free it. The column width below works
    // the same way.
    m_pSetting = m_pOwnSetting;
  }
  m_pColWidth = GetViewSettingMgr()->GetColWidth();
  if (!m_pColWidth) m_pColWidth = m_pOwnColWidth = st_kline_col_width::New();
  m_pCursor->SetMargin(m_pSetting->view_margin);
  UpdateTitle();
  // Needs the settings and the cursor in place: adding a pane reads its margins from the settings
  // and moves the cursor behind the new pane.
  InitPanes();
  BuildDataBox();
}

CKLineView::~CKLineView() {
  delete m_pMainPane;
  if (m_pBoxWnd) {
    // The window is destroyed before its object is deleted, so that no window is left behind with
    // a deleted object.
    if (m_pBoxWnd->GetWnd()) m_pBoxWnd->Destroy();
    delete m_pBoxWnd;
  }
  delete m_pTimeAxes;
  delete m_pCursor;
  for (CTechCanvas* p : m_panes) delete p;
  if (m_pOwnSetting) m_pOwnSetting->Delete();
  if (m_pOwnColWidth) m_pOwnColWidth->Delete();
}

void CKLineView::UpdateTitle() {
  if (!m_pPeriod || !m_pMainPane) return;
  CString title = ::FormatKLineTitle(m_pPeriod->type, m_pPeriod->unit, m_pPeriod->count);
  // A period that gives no title text leaves the earlier caption in place.
  if (title.IsEmpty()) return;
  m_pMainPane->SetCaption(title + "图");
}

void CKLineView::ApplyPaneSettings(CTechCanvas* pane, int labelGap) {
  pane->SetMargin(m_pSetting->vas_margin);
  pane->SetAxisMargin(m_pSetting->vas_client_margin);
  pane->SetTickSpace(labelGap);
}

void CKLineView::InitPanes() {
  if (m_pMainPane) {
    ApplyPaneSettings(m_pMainPane, m_pSetting->main_row_height);
    m_pMainPane->SetTech(m_pSetting->main_tech.c_str());
  }
  int n = m_pSetting->GetTechCount();
  // These codes come from the settings themselves, so they are not added a second time.
  for (int i = 0; i < n; ++i) AddTechPane(m_pSetting->GetTechAt(i)->code.c_str(), false);
  if (n == 0) {
    // With no stored technicals two default panes are made and also written to the settings, which
    // keeps the settings list and m_panes equal in length and order. A contract without volume
    // gets RSI in place of VOL.
    AddTechPane(HasVolume() ? "VOL" : "RSI", true);
    AddTechPane("MACD", true);
  }
  UpdateTexts();
}

// The new pane goes to the end of m_panes, matching the place AddTech gives its code. SetTech and
// DeleteTechPane use one index for both lists and depend on this match.
CTechCanvas* CKLineView::AddTechPane(const char* code, bool remember) {
  if (remember) m_pSetting->AddTech(code);
  auto* pane = new CTechCanvas(this);
  ApplyPaneSettings(pane, m_pSetting->depdeputy_row_height);
  pane->SetTech(code);
  m_panes.push_back(pane);
  SplitChild(m_pCursor);  // the cursor stays the last child, drawn on top
  m_pCursor->SetParent(this);
  return pane;
}

CTechCanvas* CKLineView::GetTechPane(int index) const {
  return index >= 0 && index < (int)m_panes.size() ? m_panes[index] : nullptr;
}

void CKLineView::SetTech(const char* code, int index) {
  CTechTarget* tech = code ? GetViewSettingMgr()->FindTech(code) : nullptr;
  if (!tech) return;
  // The technical itself decides where it goes: pos_type 0 replaces the main pane's, any other
  // value goes to a lower pane whatever index was passed.
  if (tech->pos_type != 0) {
    if (m_panes.empty()) return;
    // An index out of range means the last pane: with three panes, index 7 becomes 2.
    if (index < 0 || index >= (int)m_panes.size()) index = (int)m_panes.size() - 1;
    m_panes[index]->SetTech(code);
    CalcTechs(index);
    m_pSetting->SetTechCode(index, code);
  } else if (m_pMainPane) {
    m_pMainPane->SetTech(code);
    CalcTechs(-1);
    m_pSetting->SetMainTech(code);
  }
  LayoutPanes();
  // Drops the kept price range, so that Recalc takes a fresh one for the new technical even where
  // the difference would fall within the tolerance in LayoutKLine.
  m_nKeptLow = m_nKeptHigh = -1;
  Recalc();
  Refresh();
}

void CKLineView::DeleteTechPane(int index) {
  // The last remaining lower pane cannot be deleted.
  if (index < 0 || index >= (int)m_panes.size() || m_panes.size() < 2) return;
  // The setting and the pane are removed at the same index, so that the two lists go on matching.
  m_pSetting->RemoveTech(index);
  CTechCanvas* pane = m_panes[index];
  m_panes.erase(m_panes.begin() + index);
  delete pane;
  if (index == m_nActivePane) {
    m_nActivePane = 0;
    NotifyActivePane();
  }
  m_nContextPane = -2;
  // Lays the remaining panes out again, sharing out the height that the deleted one took.
  UpdateRect();
  Refresh();
}

// ---- periods and geometry ----

bool CKLineView::IsMinutePeriod() const {
  return m_pPeriod && (m_pPeriod->type < 6 || (m_pPeriod->type == 9 && m_pPeriod->unit == 0));
}

int CKLineView::PeriodMinutes() const {
  int p = m_pPeriod ? GetPeriodMinutes(m_pPeriod->type, 0, m_pPeriod->count) : 1;
  // Callers divide by this value, so an unknown period counts as one minute instead of giving
  // zero.
  return p > 0 ? p : 1;
}

int CKLineView::AxisKind() const {
  if (IsMinutePeriod()) return st_axis_time::em_hour_minute;
  return m_pPeriod && m_pPeriod->type == 6 ? st_axis_time::em_year_month : st_axis_time::em_year;
}

st_market_info* CKLineView::GetMarket() const {
  // The market that info already carries wins over a lookup by code. The result can be null, which
  // callers have to allow for.
  if (m_pInfo && m_pInfo->GetMarketInfo()) return m_pInfo->GetMarketInfo();
  return m_pInfo ? GetMarketData()->GetMarket(m_code.wMarket) : nullptr;
}

int CKLineView::GetBarWidth() const { return m_pColWidth->width; }
// The gap lies on both sides of a bar: width 5 and gap 1 make a step of 7.
int CKLineView::GetBarStep() const { return m_pColWidth->width + 2 * m_pColWidth->cap; }

int CKLineView::GetVisibleCount() const {
  if (!m_pMainPane) return 0;
  CRect d;
  m_pMainPane->GetDrawRect(d);
  int step = GetBarStep();
  // Counts whole bars: 705 pixels at a step of 7 give 100, and the 5 pixels left over stay empty.
  int v = step > 0 ? d.Width() / step : 0;
  return v > 0 ? v : 0;
}

int CKLineView::GetFirstVisible() {
  // Returns without storing, so that the index remains undecided until bars arrive.
  if (m_nBarCount == 0) return 0;
  if (m_nFirstVisible >= 0) return m_nFirstVisible;
  // An undecided index is settled on the newest bars and stored: 300 bars with 100 visible start
  // at 200.
  m_nFirstVisible = std::max(0, m_nBarCount - GetVisibleCount());
  return m_nFirstVisible;
}

void CKLineView::PostRequest() {
  // The flag is set before the message goes out and is cleared by UpdateData. Callers test it, so
  // that one older block is asked for at a time. The message is posted, so the request starts
  // after the current handler has returned.
  m_nRequestPending = 1;
  if (HWND owner = GetOwnerWnd()) ::PostMessageA(owner, ::req_data, 0, 0);
}

void CKLineView::UpdateRect() {
  LayoutPanes();
  int V = GetVisibleCount();
  // The first usable size just records the count and shows the newest bars; there is no earlier
  // width to compare with. With no bars yet the index stays -1.
  if (V > 0 && m_nLastVisibleCount == -1) {
    m_nLastVisibleCount = V;
    m_nFirstVisible = std::max(-1, m_nBarCount - V);
  }
  if (V > 0 && V != m_nLastVisibleCount) {
    // With 300 bars, first index 200 and the count falling from 100 to 80, f is 220, and 220 + 80
    // still ends at bar 300.
    int f = m_nFirstVisible - (V - m_nLastVisibleCount);
    if (f + V <= m_nBarCount) m_nFirstVisible = f;  // the right edge stays
    m_nLastVisibleCount = V;
    // Five bars from the oldest one is the same limit Scroll uses for fetching an older block.
    if (!m_nNoMoreData && m_nFirstVisible <= 5) {
      if (m_nRequestPending) return;
      PostRequest();
    }
  }
  HideCursor();
  ShowDataBox(false);
  Recalc();
}

void CKLineView::LayoutPanes() {
  const CRect& R = m_rect;
  const CQuoteMargin& vm = m_pSetting->view_margin;
  const CQuoteMargin& cm = m_pSetting->vas_client_margin;
  int n = (int)m_panes.size();
  // The gaps above the lower panes and the time axis strip at the bottom come off first. Height
  // 500 without view margins, two panes, gap 10 and a strip of 20 leave 460.
  int free = R.Height() - (vm.top + vm.bottom) - n * m_pSetting->tech_vas_cap - cm.bottom;
  if (free < 0) free = 0;
  int unit = 0, main = free;
  if (n > 0) {
    // The main pane weighs main_height shares against one for each lower pane. With main_height 3
    // and two panes, 460 / 5 gives 92 to a lower pane and 460 - 184 = 276 to the main one, which
    // also takes what the division leaves over.
    int share = n + m_pSetting->main_height;
    unit = share > 0 ? free / share : 0;
    main = free - n * unit;
  }
  CRect inner(R.left + vm.left, R.top + vm.top, R.right - vm.right, R.bottom - vm.bottom);
  CRect mainRect = inner;
  mainRect.bottom = mainRect.top + main;
  // An empty main rectangle ends the layout here, and the panes keep their earlier places.
  if (!m_pMainPane || mainRect.IsRectEmpty()) return;
  m_pMainPane->SetRect(mainRect);
  int top = mainRect.bottom;
  for (CTechCanvas* pane : m_panes) {
    top += m_pSetting->tech_vas_cap;
    pane->SetRect(CRect(mainRect.left, top, mainRect.right, top + unit));
    top += unit;
  }
  if (m_pTimeAxes) m_pTimeAxes->SetRect(CRect(inner.left, inner.bottom - cm.bottom, inner.right, inner.bottom));
}

void CKLineView::LayoutKLine() {
  if (!m_pMainPane) return;
  int low = 0, high = 0;
  bool found = false;
  // The pane's own range, when it has one, is the starting point and the visible bars widen it, so
  // both fit on one scale.
  if (m_nBarCount >= 1 && m_pMainPane->CalcRange()) {
    m_pMainPane->GetValueRange(low, high);
    found = true;
  }
  CRect D;
  m_pMainPane->GetDrawRect(D);
  int h = D.Height();
  if (h >= 0) {
    int V = GetVisibleCount(), f = GetFirstVisible(), kind = AxisKind();
    for (int i = f; i < m_nBarCount && i < f + V; ++i) {
      const st_kline_data& r = m_records.ValueAt(i);
      if (!found) {
        low = r.low;
        high = r.high;
        found = true;
      }
      low = std::min(low, r.low);
      high = std::max(high, r.high);
      m_times.ValueAt(i) = st_axis_time{r.time, kind};
    }
    // in double: a range near the limits of int stays inside them
    double lo = low, hi = high;
    // A flat range would leave nothing to scale by. A single price of 1000 becomes 900 to 1100,
    // and 0 becomes -1 to 1.
    if (hi == lo) {
      double u = std::floor(std::max(std::fabs(lo), 10.0) * 0.1);
      lo -= u;
      hi += u;
    }
    // Adds the value of 24 pixels at both ends, at least 1: with a height of 240 and a range of
    // 1000 that is 100 above and 100 below.
    double pad = h > 0 ? 24 * (hi - lo) / h : 1;
    if (pad < 1) pad = 1;
    low = ClampToInt(lo - pad);
    high = ClampToInt(hi + pad);
    // The scale is held while both ends stay within 3 percent of the kept range, so small price
    // moves do not shift the whole chart. With 1000 to 2000 kept the tolerance is 30: a new high
    // of 2025 keeps the scale, 2040 replaces it. A kept value of -1 forces a new one.
    if (m_nKeptLow == -1 || m_nKeptHigh == -1) {
      m_nKeptLow = m_nShownLow = low;
      m_nKeptHigh = m_nShownHigh = high;
    } else {
      double tol = ((double)m_nKeptHigh - m_nKeptLow) * 0.03;
      if (std::fabs((double)high - m_nKeptHigh) > tol || std::fabs((double)low - m_nKeptLow) > tol) {
        m_nKeptLow = m_nShownLow = low;
        m_nKeptHigh = m_nShownHigh = high;
      } else {
        low = m_nShownLow;
        high = m_nShownHigh;
      }
    }
    m_pMainPane->SetValueRange(low, high);
    m_nHighestIndex = m_nLowestIndex = -1;
    // At least 1, because it is the divisor of the price-to-row formula. With top 10, height 200
    // and a range of 1000 to 1400, price 1300 gives 10 + 200 - 300 * 200 / 400 = 60.
    double s = std::max(1.0, std::fabs((double)high - low));
    int step = GetBarStep();
    // an open or close far outside its bar's low and high still lands inside the pane
    auto y = [&](int v) { return PaneRow(D.top + (h - ((double)v - low) * h / s), D.top, D.bottom); };
    // A second pass is needed, since no row can be placed before the range over the visible bars
    // is final.
    for (int i = f; i < m_nBarCount && i < f + V; ++i) {
      const st_kline_data& r = m_records.ValueAt(i);
      m_records.SecondAt(i) = st_kline_row{y(r.high), y(r.low), y(r.open), y(r.close)};
      // The x is the middle of the bar's slot: with a step of 7 the first bar is at 3 and the next
      // at 10 from the left edge.
      m_times.SecondAt(i) = D.left + step / 2 + (i - f) * step;
      // The strict comparison leaves the mark on the earliest of several equal highs; the lows
      // below work alike.
      if (m_nHighestIndex < 0 || r.high > m_records.ValueAt(m_nHighestIndex).high) m_nHighestIndex = i;
      if (m_nLowestIndex < 0 || r.low < m_records.ValueAt(m_nLowestIndex).low) m_nLowestIndex = i;
    }
    int count = std::max(0, std::min(V, m_nBarCount - f));
    // With no visible bar the arrays have no element at f to point to, so null is passed.
    m_pMainPane->SetKLineData(count ? &m_records.SecondAt(f) : nullptr, count ? &m_times.SecondAt(f) : nullptr, count);
  }
  m_pMainPane->CalcAxisLabels();
}

void CKLineView::ApplyRanges() {
  if (m_pMainPane) {
    // Uses the range that LayoutKLine settled, so it must run after it; the lower panes work out
    // their own.
    m_pMainPane->SetValueRange(m_nShownLow, m_nShownHigh);
    m_pMainPane->CalcPoints();
  }
  for (CTechCanvas* pane : m_panes) {
    pane->CalcRange();
    pane->CalcPoints();
    pane->CalcAxisLabels();
  }
}

void CKLineView::CalcTechs(int pane) {
  const st_kline_data* r = m_records.GetValues();
  // -1 means the main pane, -2 the main pane and the lower ones, and an index from 0 that one
  // lower pane. For -1 the lookup further down finds no pane, so nothing else is calculated.
  if (pane == -1 || pane == -2) {
    if (m_pMainPane) m_pMainPane->CalcTech(r, m_nBarCount);
  }
  if (pane == -2) {
    for (CTechCanvas* p : m_panes) p->CalcTech(r, m_nBarCount);
  } else if (CTechCanvas* p = GetTechPane(pane)) {
    p->CalcTech(r, m_nBarCount);
  }
}

void CKLineView::BuildTimeMarks() {
  // The first visible index must be settled before this runs; LayoutKLine does that through
  // GetFirstVisible.
  if (m_nFirstVisible == -1 || !m_pTimeAxes) return;
  int f = m_nFirstVisible, e = std::min(m_nBarCount, f + GetVisibleCount());
  m_labels.SetSize(e - f);
  if (e <= f) {
    m_pTimeAxes->SetData(nullptr, nullptr, 0);
    return;
  }
  bool minute = IsMinutePeriod(), any = false;
  CString last;
  for (int i = f; i < e; ++i) {
    const st_kline_data& r = m_records.ValueAt(i);
    CString text;
    if (minute) {
      // The last four digits of a minute time are hour and minute: 935 is shown as 09:35.
      UINT hhmm = r.time % 10000;
      text = Fmt("%02u:%02u", hhmm / 100, hhmm % 100);
      m_labels.ValueAt(i - f) = text;
      any = true;
    } else {
      text = st_axis_time{r.time, AxisKind()}.ToString();
      // A label goes on the bar where the text changes: years 2021, 2021, 2022 label the third
      // bar. The first visible bar has no visible neighbour to compare with and gets none.
      if (i > f && text != last) {
        m_labels.ValueAt(i - f) = text;
        any = true;
      }
    }
    last = text;
  }
  // When the text is the same throughout, the last bar carries it, so that the axis is not left
  // blank.
  if (!any && !last.IsEmpty()) m_labels.ValueAt(e - f - 1) = last;
  m_pTimeAxes->SetData(m_labels.GetValues(), &m_times.SecondAt(f), (UINT)(e - f));
}

void CKLineView::UpdateMarks() {
  if (!m_pMainPane) return;
  // Without a visible bar the marks are set to empty text, which clears the ones from the previous
  // layout.
  if (m_nHighestIndex == -1 || m_nLowestIndex == -1) {
    m_pMainPane->SetHighMark("", CPoint(0, 0), CRect(0, 0, 0, 0), 0, 0);
    m_pMainPane->SetLowMark("", CPoint(0, 0), CRect(0, 0, 0, 0), 0, 0);
    return;
  }
  st_market_info* market = GetMarket();
  if (!m_pInfo || !market) return;
  CRect D;
  m_pMainPane->GetDrawRect(D);
  std::string code = m_code.GetCode();
  const st_kline_data& hi = m_records.ValueAt(m_nHighestIndex);
  const st_kline_row& hr = m_records.SecondAt(m_nHighestIndex);
  m_pMainPane->SetHighMark(FormatPrice(hi.high, market, code.c_str()), CPoint(m_times.SecondAt(m_nHighestIndex), hr.high),
                           D, hr.open, hr.close);
  const st_kline_data& lo = m_records.ValueAt(m_nLowestIndex);
  const st_kline_row& lr = m_records.SecondAt(m_nLowestIndex);
  m_pMainPane->SetLowMark(FormatPrice(lo.low, market, code.c_str()), CPoint(m_times.SecondAt(m_nLowestIndex), lr.low), D,
                          lr.open, lr.close);
}

// The geometry path after scrolling or resizing. It leaves the technicals alone, so after a change
// to the bars CalcTechs has to run first. The cursor comes last because it snaps to positions
// computed above.
void CKLineView::Recalc() {
  LayoutKLine();
  ApplyRanges();
  BuildTimeMarks();
  UpdateMarks();
  UpdateTechTitles();
  PlaceCursor();
}

void CKLineView::Scroll(int n) {
  if (m_nBarCount == 0) return;
  int f = GetFirstVisible(), V = GetVisibleCount();
  if (n < 0) {
    if (m_nNoMoreData) {
      if (f == 0) return;
      m_nFirstVisible = std::max(0, f + n);
    } else if (f + n <= 5) {
      // Near the oldest loaded bar a left scroll does not move; it asks for an older block, unless
      // one is already on its way.
      if (!m_nRequestPending) PostRequest();
      return;
    } else {
      m_nFirstVisible = std::max(0, f + n);
    }
  } else if (n > 0) {
    if (f >= m_nBarCount - 1) return;
    // With 300 bars and 100 visible, moving by 20 from 150 gives 170, while from 190 it would pass
    // the end and stops at 201.
    m_nFirstVisible = f + V + n < m_nBarCount ? f + n : std::max(0, m_nBarCount - V + 1);  // one empty slot stays
  }
  Recalc();
  UpdateTexts();
}

void CKLineView::UpdateTechTitles() {
  if (m_pMainPane) m_pMainPane->UpdateTitleValues();
  for (CTechCanvas* p : m_panes) p->UpdateTitleValues();
}

// ---- bars: replies and pushes ----

void CKLineView::UpdateData(const BYTE* body, int len) {
  if (!body || len < QH_SIZE) return;
  int n = QGetI32(body + QH_COUNT);
  n = std::min(n, (len - QH_SIZE) / (int)st_kline_data::SIZE);  // never past the body
  m_bKeepPosition = n <= 0;
  auto rec = [&](int i) { return st_kline_data::Read(body + QH_SIZE + i * st_kline_data::SIZE); };
  if (m_nBarCount > 0) {
    UINT oldest = m_records.ValueAt(0).time;
    // An older block can end with the bar already held as the oldest. Trailing records with that
    // same time are dropped, so the bar does not appear twice.
    for (int i = 0; i < m_nBarCount && i < n; ++i) {
      if (rec(n - 1).time != oldest) break;
      --n;
    }
  } else if (IsMinutePeriod() && n > 0) {
    UINT t = rec(n - 1).time, hhmm = t % 10000;
    // Turns the clock digits into minutes of the day: 0935 is 9 * 60 + 35 = 575.
    int m = (int)(hhmm / 100 * 60 + hhmm % 100);
    st_market_info* market = GetMarket();
    int x = market ? market->GetIndexByTime((UINT)m) : -1;
    if (market && x == (short)market->GetTotalTime() + 1) {
      // -1 makes the next push of a minute period open a new bar.
      m_nCurrentSlot = -1;
    } else if (x == -1) {
      SXL_LOG("sys", 1, "K线数据返回,时间点(%u)不在范围内", t);
      m_nCurrentSlot = -1;
    } else {
      int P = PeriodMinutes();
      // Stores the start of the period that holds the newest bar, in trading minutes: for
      // five-minute bars index 7 gives 5 * (6 / 5) = 5. OnPushData compares its own index with
      // this.
      m_nCurrentSlot = P * ((x - 1) / P);
    }
  }
  if (n <= 0) {
    // A reply that adds nothing still ends the request, otherwise no later one could be posted.
    m_nRequestPending = 0;
    return;
  }
  // The text lists the whole block, so it is built just when the log level asks for it.
  if (sxl_enabled("quote", 4)) {
    std::string line = "K线数据返回,";
    for (int i = 0; i < n; ++i) {
      st_kline_data r = rec(i);
      line += Fmt("日期:%u 开盘:%d 收盘:%d 最高:%d 最低:%d 成交量:%u,", r.time, r.open, r.close, r.high, r.low,
                  r.volume).GetString();
    }
    SXL_LOG("quote", 4, "%s", line.c_str());
  }
  // Both lists grow by the same amount because they share one index.
  m_records.GrowFront(n);
  m_times.GrowFront(n);
  m_nBarCount += n;
  // The bars moved up by n, so the indices move too and the same bars stay in view and under the
  // cursor. The undecided value -1 is left as it is.
  if (m_nFirstVisible != -1) m_nFirstVisible += n;
  if (m_nCursorIndex != -1) m_nCursorIndex += n;
  for (int i = 0; i < n; ++i) m_records.ValueAt(i) = rec(i);
  bool replay = m_nRequestPending == 1 && m_nReplayLeftMove == 1;
  CalcTechs();
  // Also renews the pointers the candles hold into the store that has just grown.
  LayoutKLine();
  ApplyRanges();
  BuildTimeMarks();
  UpdateMarks();
  if (replay) MoveCursorByKey(true);  // the left move that waited for these bars
  m_nRequestPending = 0;
}

int CKLineView::OnPushData(const BYTE* record, int len) {
  // a category-0 record (32 bytes) has no prices or volume
  if (!record || len < 56 || m_nBarCount == 0 || m_nFirstVisible == -1 || !m_pInfo) return 0;
  if (!IsSameCode(st_code_info::Read(record), m_code)) return 0;
  // The record's position in the trading day, counted in minutes; 0 is treated as the start of a
  // new day.
  int k = QGetU16(record + 8);
  int dayHigh = QGetI32(record + 36), dayLow = QGetI32(record + 40), last = QGetI32(record + 44);
  UINT totalVolume = QGetU32(record + 48);
  int hold = QGetI32(record + 52);
  int value140 = len >= 144 ? QGetI32(record + 140) : 0;
  bool minute = IsMinutePeriod();
  // These values stay as they are for daily and longer periods, so there a push updates the last
  // bar and does not append one.
  int P = 1, a = 0, c = 0;
  if (minute) {
    P = PeriodMinutes();
    if (k == 0 && m_nCurrentSlot > 0) m_nCurrentSlot = -1;
    // With five-minute bars and slot 5, a is 1: index 10 gives c = 9 / 5 = 1 and stays in the bar,
    // index 11 gives 2 and opens the next. From slot -1, a is -1, so any index opens a bar.
    a = FloorDiv(m_nCurrentSlot, P);
    c = std::max(0, (k - 1) / P);
  }
  bool added = c > a;
  if (added) {
    m_records.GrowBack(1);
    m_times.GrowBack(1);
    // True when the window is full and ends at the last bar; it then moves on with the new bar,
    // and a cursor on the bar leaving at the left passes to the next one. Tested before the count
    // goes up, since it compares the old end.
    if (m_nBarCount - m_nFirstVisible == GetVisibleCount()) {
      if (m_nCursorIndex == m_nFirstVisible) ++m_nCursorIndex;
      ++m_nFirstVisible;
    }
    ++m_nBarCount;
    // Moves the slot to the new bar's period: from 5 with a 1 and c 2 it becomes (1 + 2 - 1) * 5 =
    // 10, and from -1 with c 0 it becomes 0.
    m_nCurrentSlot = (FloorDiv(m_nCurrentSlot, P) + c - a) * P;
  }
  st_kline_data& r = m_records.ValueAt(m_nBarCount - 1);
  if (!minute) {
    r.high = std::max(r.high, dayHigh);
    // A day low of 0 means there is none yet and must not pull the bar down to zero.
    if (dayLow > 0 && dayLow < r.low) r.low = dayLow;
  }
  // A record for an earlier period than the last bar's changes neither prices nor volume.
  if (c >= a) {
    if (added) {
      int price = last;
      // Without a last price the new bar starts flat at the previous bar's close, so that it does
      // not drop to zero.
      if (price == 0 && m_nBarCount >= 2) price = m_records.ValueAt(m_nBarCount - 2).close;
      r.open = r.close = r.high = r.low = price;
      r.hold = 0;
      r.volume = 0;
      r.reserved = 0;
      int e = P > 1 ? P * (k / P + 1) : (k == 0 ? 1 : k);
      st_market_info* market = GetMarket();
      int T = market ? market->GetTimeByIndex(e) : -1;
      UINT date = market ? market->GetTradeDate() : 0;  // YYYYMMDD
      // as the replies give minute times: years counted from 1990
      UINT day = (date / 10000 >= 1990 ? date / 10000 - 1990 : 0) * 10000 + date % 10000;
      // Packs day and clock into one number: trade date 20210115 gives day 310115, minute 575
      // gives 935, and together they make 3101150935.
      r.time = day * 10000 + (T >= 0 ? (UINT)(T / 60 * 100 + T % 60) : 0);
      m_times.ValueAt(m_nBarCount - 1) = st_axis_time{r.time, AxisKind()};
    } else if (last > 0) {
      r.close = last;
      r.high = std::max(r.high, last);
      r.low = std::min(r.low, last);
    }
    if (m_kind.IsChildType(3)) {
      // The record carries a running total, so the bar receives the difference to the previous
      // push: 1000 followed by 1040 adds 40. The first push merely sets the starting point.
      if (m_dPrevTotalVolume != 0) r.volume += (UINT)(long long)(totalVolume - m_dPrevTotalVolume);
      m_dPrevTotalVolume = totalVolume;
      r.hold = hold;
      r.reserved = 10 * value140;
    }
  }
  CalcTechs();
  LayoutKLine();
  ApplyRanges();
  if (added) BuildTimeMarks();
  UpdateMarks();
  UpdateTexts();
  return 1;
}

// ---- cursor and data box ----

void CKLineView::HideCursor() {
  if (m_pCursor) m_pCursor->SetState(CCrossCursorCanvas::em_hide);
}

void CKLineView::LockCursor() {
  if (m_pCursor) m_pCursor->SetState(CCrossCursorCanvas::em_cross);
}

void CKLineView::FollowCursor() {
  // A locked cross stays locked; following the mouse does not turn it back into labels alone.
  if (m_pCursor && m_pCursor->GetState() != CCrossCursorCanvas::em_cross) m_pCursor->SetState(CCrossCursorCanvas::em_labels);
}

void CKLineView::SetCursorPoint(CPoint point) {
  if (m_pCursor) m_pCursor->SetPos(point);
}

void CKLineView::SnapCursor() {
  if (!m_records.IsIndex(m_nCursorIndex)) return;
  // Takes the middle of the bar and the row of its close, so the layout has to be up to date for
  // that bar.
  SetCursorPoint(CPoint(m_times.SecondAt(m_nCursorIndex), m_records.SecondAt(m_nCursorIndex).close));
}

void CKLineView::PlaceCursor() {
  if (!m_pCursor || m_rect.IsRectEmpty()) return;
  const CQuoteMargin& v = m_pSetting->view_margin;
  const CQuoteMargin& a = m_pSetting->vas_margin;
  const CQuoteMargin& c = m_pSetting->vas_client_margin;
  // the value axis's room is kept on its own side only: with the axis at the left the
  // horizontal line reaches the panes' right edge
  bool right_axis = m_pSetting->value_axes_type != 0;
  m_pCursor->SetRect(m_rect);
  m_pCursor->SetMargin(CRect(v.left + a.left + (right_axis ? 0 : c.left), v.top + a.top + c.top,
                             v.right + a.right + (right_axis ? c.right : 0), v.bottom + a.bottom + c.bottom));
  if (m_pCursor->IsShow()) SnapCursor();
}

void CKLineView::BuildDataBox() {
  // Cleared first, so that without a box the lookups find empty slots.
  for (auto& t : m_dataTexts) t = nullptr;
  for (auto& l : m_dataLabels) l = nullptr;
  CDataBox* box = m_pBoxWnd ? m_pBoxWnd->GetDataBox() : nullptr;
  if (!box) return;
  int slot = 0;
  for (int row = ROW_DATE; row <= ROW_VALUE; ++row) {
    // Skipped rows leave no hole: slots are filled one after another, so a slot number need not
    // equal its row number, and the label is stored to tell them apart.
    if ((row == ROW_VOLUME || row == ROW_HOLD) && !HasVolume()) continue;
    box->AddLabel(kRowLabels[row]);
    m_dataLabels[slot] = kRowLabels[row];
    m_dataTexts[slot++] = box->AddPriceText();
  }
  CSize size;
  box->CalcSize(size);
  m_pBoxWnd->SetSize(size);
}

// The pointer leads into the box's own text, so it follows later updates and ends with the box.
// Null when the label has no row.
const CString* CKLineView::GetDataBoxText(const char* label) const {
  for (int i = 0; i < 10; ++i)
    if (m_dataLabels[i] && strcmp(m_dataLabels[i], label) == 0 && m_dataTexts[i]) return &m_dataTexts[i]->GetText();
  return nullptr;
}

int CKLineView::GetDataBoxDirection(const char* label) const {
  for (int i = 0; i < 10; ++i)
    if (m_dataLabels[i] && strcmp(m_dataLabels[i], label) == 0 && m_dataTexts[i]) {
      auto* p = dynamic_cast<CPriceText*>(m_dataTexts[i]);
      return p ? p->GetDirection() : 0;
    }
  return 0;
}

bool CKLineView::ValueAt(int y, CString& text) {
  // The main pane is asked first, then the lower ones from the top; the first that has a value for
  // the row answers.
  if (m_pMainPane && m_pMainPane->GetValueText(y, text)) return true;
  for (CTechCanvas* p : m_panes)
    if (p->GetValueText(y, text)) return true;
  return false;
}

void CKLineView::UpdateDataBox() {
  if (!IsDataBoxVisible() || !m_records.IsIndex(m_nCursorIndex) || !m_pInfo) return;
  st_market_info* market = GetMarket();
  std::string code = m_code.GetCode();
  const st_kline_data& r = m_records.ValueAt(m_nCursorIndex);
  // The oldest bar has no predecessor, so its change and range are shown as "_".
  const st_kline_data* prev = m_nCursorIndex > 0 ? &m_records.ValueAt(m_nCursorIndex - 1) : nullptr;
  for (int i = 0; i < 10; ++i) {
    auto* t = dynamic_cast<CPriceText*>(m_dataTexts[i]);
    if (!t) continue;
    const char* label = m_dataLabels[i];
    int row = 0;
    while (row < ROW_VALUE && strcmp(kRowLabels[row], label) != 0) ++row;
    CString s;
    int dir = 0;
    switch (row) {
      case ROW_DATE:
        // Minute times are taken apart by digits, without the year: 3101150935 reads 01/15 09:35.
        if (IsMinutePeriod())
          s = Fmt("%02u/%02u %02u:%02u", r.time / 1000000 % 100, r.time / 10000 % 100, r.time / 100 % 100, r.time % 100);
        else
          s = Fmt("%u", r.time);
        break;
      case ROW_OPEN: s = FormatPrice(r.open, market, code.c_str()); break;
      case ROW_HIGH: s = FormatPrice(r.high, market, code.c_str()); break;
      case ROW_LOW: s = FormatPrice(r.low, market, code.c_str()); break;
      case ROW_CLOSE: s = FormatPrice(r.close, market, code.c_str()); break;
      case ROW_VOLUME: s = Fmt("%u", r.volume); break;
      case ROW_HOLD:
        s = Fmt("%d", r.hold);
        if (s == "0" || s.IsEmpty()) s = "_";
        break;
      case ROW_CHANGE:
        if (!prev || prev->close == 0) {
          s = "_";
        } else {
          // The text has no sign; the direction below carries it. A close of 1950 after 2000 gives
          // 2.50% with direction -1.
          s = Fmt("%.2f%%", 100.0 * std::fabs((double)r.close - prev->close) / prev->close);
          dir = r.close > prev->close ? 1 : r.close < prev->close ? -1 : 0;
        }
        break;
      case ROW_RANGE:
        // High minus low against the previous close: 2040 and 1980 after 2000 give 3.00%.
        s = !prev || prev->close == 0 ? CString("_")
                                      : Fmt("%.2f%%", 100.0 * std::fabs((double)r.high - r.low) / prev->close);
        break;
      default:
        // This row follows the cursor's height, not the bar, and stays empty where no pane has a
        // value.
        if (m_pCursor) ValueAt(m_pCursor->GetPos().y, s);
        break;
    }
    t->SetText(s);
    t->SetDirection(dir);
  }
  // The box is a window of its own, so it has to be invalidated separately from the view.
  if (m_pBoxWnd->GetWnd()) ::InvalidateRect(m_pBoxWnd->GetWnd(), nullptr, FALSE);
}

void CKLineView::UpdateCursorTags() {
  if (!m_pCursor || !m_pCursor->IsShow() || !m_records.IsIndex(m_nCursorIndex)) return;
  const st_kline_data& r = m_records.ValueAt(m_nCursorIndex);
  CString time;
  if (IsMinutePeriod()) {
    if (r.time >= 20000000) {
      // The digits above the month count years from 1990: 3101150935 gives 31, thus 2021.
      int y = (int)(r.time / 100000000) + 1990, mo = r.time / 1000000 % 100, d = r.time / 10000 % 100;
      time = Fmt("%04d/%02d/%2d, %02u:%02u, %s", y, mo, d, r.time / 100 % 100, r.time % 100, WeekDay(y, mo, d).GetString());
    }
  } else {
    int y = (int)(r.time / 10000), mo = r.time / 100 % 100, d = r.time % 100;
    time = Fmt("%04d/%02d/%02d, %s", y, mo, d, WeekDay(y, mo, d).GetString());
  }
  m_pCursor->SetText(3, time);
  CString value;
  // On the close's own row the exact close is shown; a value worked back from the pixel row could
  // be off by rounding.
  if (m_pCursor->GetPos().y == m_records.SecondAt(m_nCursorIndex).close)
    value = FormatPrice(r.close, GetMarket(), m_code.GetCode().c_str());
  else
    ValueAt(m_pCursor->GetPos().y, value);
  m_pCursor->SetText(1, value);
}

void CKLineView::ShowDataBox(bool show) {
  if (!m_pBoxWnd) return;
  if (!show) {
    if (m_pBoxWnd->IsVisible()) m_pBoxWnd->ShowBox(FALSE, 0, 0);
    return;
  }
  // A box already on screen is left where it is.
  if (m_pBoxWnd->IsVisible()) return;
  POINT p{0, 0};
  if (HWND owner = GetOwnerWnd()) ::ClientToScreen(owner, &p);
  m_pBoxWnd->ShowBox(TRUE, p.x, p.y);
}

// Brings the texts in line with the current cursor and bars; positions are not recalculated, so
// the layout must come first.
void CKLineView::UpdateTexts() {
  UpdateDataBox();
  UpdateCursorTags();
  UpdateTechTitles();
  Refresh();
}
