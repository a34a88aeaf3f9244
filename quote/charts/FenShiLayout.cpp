// The time-share view's drawing side: pane layout, scales, labels, time marks, high and
// low marks, the cross cursor and its tags, the data box, the title and the day buttons.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BasicPrimitive.h"
#include "CrossCursor.h"
#include "DataBox.h"
#include "FenShiCanvas.h"
#include "FenShiView.h"
#include "GDIMgr.h"
#include "LayoutCfgInfo.h"
#include "PaneLabels.h"
#include "MarketData.h"
#include "ShowView.h"
#include "ViewSetting.h"
#include "ZYQuote.h"

namespace {
CString Int(int v) {
  CString s;
  s.Format("%d", v);
  return s;
}
// A null pane gives an empty rectangle, so callers may ask for the volume pane of a view that has
// none.
CRect DrawRectOf(const CNormCanvas* pane) {
  CRect r(0, 0, 0, 0);
  if (pane) pane->GetDrawRect(r);
  return r;
}
}  // namespace

void CFenShiView::BindLayout() {
  if (!m_pLayout) return;
  // The theme's layout is shared by every time-share view: bind it to this one each time.
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(-1)) item->Init(this);
  // The day buttons may still be null here, as BuildDayButtons makes them only in mode 0.
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(9)) item->Init(m_pButtonBar);
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(0)) item->Init(m_pMoreButton);
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(1)) item->Init(m_pFewerButton);
}

void CFenShiView::UpdateRect() {
  if (m_rect.IsRectEmpty()) return;
  if (m_pLayout) {
    // Another view may have bound the shared layout since the last pass, so binding comes right
    // before ReLayout.
    BindLayout();
    m_pLayout->ReLayout();
  }
  const st_fenshi_view_setting* s = m_pSetting;
  CRect r = m_rect;
  ZYNS::CMargin(s->view_margin).Deflate(r);
  // The gap and the time axis come off the height before the panes share it. With 400 pixels, a
  // gap of 10, an axis of 30 and a share of 0.75, H is 360: prices take 0 to 270, volumes 280 to
  // 370 and the axis 370 to 400. Without a volume pane the gap is 0 and prices take all of H.
  int g = m_pVolumePane ? s->vas_cap : 0;
  int axis = s->vas_client_margin.bottom;
  int H = r.Height() - g - axis;
  int P = m_pVolumePane ? ToInt(H * s->fenshi_height) : H;
  m_pPricePane->SetRect(CRect(r.left, r.top, r.right, r.top + P));
  if (m_pVolumePane) m_pVolumePane->SetRect(CRect(r.left, r.top + P + g, r.right, r.top + H + g));
  m_pTimeAxis->SetRect(CRect(r.left, r.bottom - axis, r.right, r.bottom));
  // The order matters: both panes use the time mark positions as vertical grid lines, and the
  // price pane fills m_xs and the low and high indexes that the volume pane, the cursor and the
  // marks read afterwards.
  LayoutTimeAxis();
  LayoutPricePane();
  LayoutVolumePane();
  PlaceCursor();
  UpdateMarks();
}

// The larger distance from the reference price to either end of the range, so both ends fit a
// scale centred on the reference. Reference 100 with high 108 and low 97 gives 8, a scale from 92
// to 108. Subtracting as doubles avoids int overflow.
double CFenShiView::HalfRange() const {
  return std::max(std::fabs((double)m_nRefPrice - m_nRangeHigh), std::fabs((double)m_nRefPrice - m_nRangeLow));
}

// ---- the price pane: a scale symmetric about the reference price -------------------------------
void CFenShiView::LayoutPricePane() {
  if (m_nCapacity <= 0 || !GetCode() || !Market()) return;
  CRect D = DrawRectOf(m_pPricePane);
  int L = D.left, T = D.top, W = D.Width(), h = EvenHeight(D);
  double R = HalfRange(), V = m_nRefPrice + R;
  // V is the value at the top edge, s pixels per price unit and u price units per pixel. With
  // reference 100, R 8 and h 160, V is 108 and s is 10, so 103 lies 50 pixels below the top. An
  // empty range or height makes both factors 0 instead of dividing by zero.
  double s = R > 0 && h > 0 ? h / (2.0 * R) : 0, u = R > 0 && h > 0 ? 2.0 * R / h : 0;
  // Indexes left at -1 make UpdateMarks clear both marks.
  m_nLowIndex = m_nHighIndex = -1;
  bool zero_valid = IsZeroPriceValid();
  int low = 0, high = 0;
  for (int i = m_nFirst; i < m_nCount; ++i) {
    int price = m_prices.ValueAt(i);
    m_prices.SecondAt(i) = ToInt(T + (V - price) * s);
    m_averages.SecondAt(i) = ToInt(T + (V - m_averages.ValueAt(i)) * s);
    // The product is taken in 64 bits so that a long series on a wide pane cannot overflow. With W
    // 480 and capacity 240, point 60 lies 120 pixels from the left.
    m_xs[i] = L + (int)((long long)i * W / m_nCapacity);
    // Where zero is no valid price, such a point still gets its position but cannot become the low
    // or the high.
    if (!zero_valid && price == 0) continue;
    if (m_nLowIndex < 0) {
      m_nLowIndex = i;
      low = price;
      // Where zero is valid prices may also be negative, so the high must start from the first
      // price. Otherwise it starts from 0, which the first positive price exceeds. Strict
      // comparisons keep the earliest of equal extremes: 5, 7, 7, 4 gives high index 1 and low
      // index 3.
      if (zero_valid) {
        m_nHighIndex = i;
        high = price;
        continue;
      }
    } else if (price < low) {
      m_nLowIndex = i;
      low = price;
    }
    if (price > high) {
      m_nHighIndex = i;
      high = price;
    }
  }
  int shown = std::max(m_nCount - m_nFirst, 0);
  // The x and y arrays are advanced by the same m_nFirst, which keeps point and position paired.
  const int* xs = m_xs.empty() ? nullptr : m_xs.data() + m_nFirst;
  m_pPricePane->SetPriceLine(xs, m_prices.GetSeconds() + m_nFirst, shown);
  m_pPricePane->SetAverageLine(xs, m_averages.GetSeconds() + m_nFirst, ShowsVolume() ? shown : 0);

  int n = CalcSymmetricLabels(T, h, m_pSetting->row_height, m_priceLabels);
  // n is the number of steps in each half, so the labels run from 0 at the top through n at the
  // reference price to 2n at the bottom.
  int N = 2 * n;
  m_priceLabelTexts.SetSize(N + 1);
  // The string must outlive the loop because FormatPrice is given a bare pointer into it.
  std::string code_text = m_code.GetCode();
  for (int k = 0; k <= N; ++k) {
    int value = ToInt(V - (m_priceLabels.SecondAt(k) - T) * u);
    m_priceLabels.ValueAt(k) = value;
    m_priceLabelTexts.ValueAt(k) = FormatPrice(value, Market(), code_text.c_str());
    m_priceLabelTexts.SecondAt(k) = FormatChangeRatio(value, m_nRefPrice);
  }
  // The top, middle and bottom values come from the scale itself, so rounding of label heights
  // cannot shift them.
  m_priceLabels.ValueAt(0) = ToInt(m_nRefPrice + R);
  m_priceLabels.ValueAt(n) = m_nRefPrice;
  m_priceLabels.ValueAt(N) = ToInt(m_nRefPrice - R);
  m_pPricePane->SetGridLines(m_timeMarks.GetSeconds(), m_timeMarks.GetCount(), m_priceLabels.GetSeconds(), N + 1);
  m_pPricePane->SetLeftLabels(m_priceLabelTexts.GetValues(), m_priceLabels.GetSeconds(), N + 1);
  m_pPricePane->SetRightLabels(m_priceLabelTexts.GetSeconds(), m_priceLabels.GetSeconds(), N + 1);
}

// ---- the volume pane: volumes from 0, open interest over its own range ------------------------
void CFenShiView::LayoutVolumePane() {
  if (!m_pVolumePane || m_nCapacity <= 0) return;
  int f = TodayStart();
  CRect D = DrawRectOf(m_pVolumePane);
  int T = D.top, h = D.Height();
  double spread = (double)m_nHoldMax - m_nHoldMin;
  // Open interest that never changes has no scale: its line lies at mid-height.
  bool flat = spread <= 0 || h <= 0;
  // a is pixels per unit of open interest and b its inverse. A range of 2000 to 3000 over 100
  // pixels gives 0.1 and 10, so 2500 lies 50 pixels above the bottom.
  double a = flat ? 0 : (double)h / spread, b = flat ? 0 : (double)spread / h;
  if (ShowsHolding())
    for (int i = f; i < m_nCount; ++i)
      m_holdings.SecondAt(i) = flat ? T + h / 2 : ToInt(T + h - ((double)m_holdings.ValueAt(i) - m_nHoldMin) * a);
  int n = CalcLabelsFromBottom(T, h, m_pSetting->row_height, m_volumeLabels);
  m_volumeLabelTexts.SetSize(n + 1);
  for (int i = 0; i <= n; ++i) {
    int y = m_volumeLabels.SecondAt(i);
    // Converts a label height back to a volume: the top edge reads the maximum and the bottom 0.
    // With maximum 500 and height 100, a label 20 pixels down reads 400.
    int volume = h > 0 ? ToInt(m_nMaxVolume - (double)(y - T) * m_nMaxVolume / h) : m_nMaxVolume;
    int holding = flat ? m_nHoldMin : ToInt((T + h - y) * b + m_nHoldMin);
    m_volumeLabels.ValueAt(i) = volume;
    m_volumeLabelTexts.ValueAt(i) = Int(volume);
    m_volumeLabelTexts.SecondAt(i) = Int(holding);
  }
  int labels = n + 1;
  m_pVolumePane->SetGridLines(m_timeMarks.GetSeconds(), m_timeMarks.GetCount(), m_volumeLabels.GetSeconds(), labels);
  int shown = std::max(m_nCount, 0);
  const int* xs = m_xs.empty() ? nullptr : m_xs.data();
  // The bars take the arrays from index 0, while the open-interest line below starts at f.
  m_pVolumePane->SetVolumeBars(m_nMaxVolume, m_prices.GetValues(), m_volumes.GetValues(), shown, xs);
  m_pVolumePane->SetLeftLabels(m_volumeLabelTexts.GetValues(), m_volumeLabels.GetSeconds(), labels);
  // With no point at or after f the line gets a count of 0, which empties it instead of leaving
  // the previous points.
  bool line = ShowsHolding() && m_nCount > f;
  m_pVolumePane->SetHoldingLine(xs ? xs + f : nullptr, m_holdings.GetSeconds() + (line ? f : 0), line ? m_nCount - f : 0);
  m_pVolumePane->SetRightLabels(m_volumeLabelTexts.GetSeconds(), m_volumeLabels.GetSeconds(), ShowsHolding() ? labels : 0);
}

// ---- the time axis -----------------------------------------------------------------------------
void CFenShiView::LayoutTimeAxis() {
  if (m_nCapacity <= 0) return;
  CRect area;
  m_pPricePane->GetAreaRect(area);
  double z = (double)area.Width() / m_nCapacity;
  // Over several days there is one mark per day, and a day fills m_nDayMinutes + 1 slots. With 240
  // minutes, two days and a capacity of 482 over 964 pixels, a slot is 2 wide and the second mark
  // lies at 482.
  int per_mark = IsMultiDay() ? m_nDayMinutes + 1 : m_nMarkStep;
  m_timeMarkTexts.SetSize(m_timeMarks.GetCount());
  for (int j = 0; j < m_timeMarks.GetCount(); ++j) {
    m_timeMarks.SecondAt(j) = area.left + (int)((double)per_mark * j * z);
    m_timeMarkTexts.ValueAt(j) = m_timeMarks.ValueAt(j).ToString();
    m_timeMarkTexts.SecondAt(j) = m_timeMarks.SecondAt(j);
  }
  m_pTimeAxis->SetData(m_timeMarkTexts.GetValues(), m_timeMarks.GetSeconds(), (UINT)m_timeMarks.GetCount());
}

// ---- the high and low marks --------------------------------------------------------------------
void CFenShiView::UpdateMarks() {
  if (m_nCapacity <= 0) return;
  // Either index out of range clears both marks; LayoutPricePane leaves -1 when it finds no usable
  // price.
  if (m_nLowIndex < 0 || m_nHighIndex < 0 || m_nLowIndex >= m_nCapacity || m_nHighIndex >= m_nCapacity) {
    m_pPricePane->SetHighMark("", CPoint(0, 0), CRect(0, 0, 0, 0), 0, 0);
    m_pPricePane->SetLowMark("", CPoint(0, 0), CRect(0, 0, 0, 0), 0, 0);
    return;
  }
  double R = HalfRange();
  if (R <= 0) return;
  CRect D = DrawRectOf(m_pPricePane);
  int B = D.bottom, h = D.Height();
  // Measured up from the bottom edge, whose value is the reference less R. With reference 100, R 8
  // and height 160, a mark at 103 lies 110 pixels above the bottom.
  double bottom_value = m_nRefPrice - R, s = h / (2.0 * R);
  CPoint high(m_xs[m_nHighIndex], ToInt(B - (m_nHighMark - bottom_value) * s));
  CPoint low(m_xs[m_nLowIndex], ToInt(B - (m_nLowMark - bottom_value) * s));
  m_pPricePane->SetHighMark(Price(m_nHighMark), high, D, m_nHighMark, m_nRefPrice);
  m_pPricePane->SetLowMark(Price(m_nLowMark), low, D, m_nLowMark, m_nRefPrice);
}

// ---- the cross cursor --------------------------------------------------------------------------
void CFenShiView::PlaceCursor() {
  const st_fenshi_view_setting* s = m_pSetting;
  m_pCursor->SetRect(m_rect);
  // The cursor spans the whole view, so its margin on each side adds up the view, pane and client
  // margins.
  CRect margin(s->view_margin.left + s->vas_margin.left + s->vas_client_margin.left,
               s->view_margin.top + s->vas_margin.top + s->vas_client_margin.top,
               s->view_margin.right + s->vas_margin.right + s->vas_client_margin.right,
               s->view_margin.bottom + s->vas_margin.bottom + s->vas_client_margin.bottom);
  m_pCursor->SetMargin(margin);
  // A new layout moves the points, so a visible cursor is put back on its own point.
  if (m_pCursor->IsShow()) SnapCursor();
}

void CFenShiView::SnapCursor() {
  if (m_nCursor >= 0 && m_nCursor < m_nCapacity) m_pCursor->SetPos(CPoint(m_xs[m_nCursor], m_prices.SecondAt(m_nCursor)));
}

CString CFenShiView::GetCursorTimeText(int index) const {
  const st_market_info* times = Times();
  if (!times) return CString();
  // Each day restarts the minute index: with 241 slots per day, index 300 is slot 59 of the second
  // day.
  int within = IsMultiDay() ? index % (m_nDayMinutes + 1) : index;
  int t = times->GetTimeByIndex(within);
  if (t < 0) t = 0;
  CString s;
  // Minutes of the day split into hour and minute: 570 gives 09:30.
  s.Format("%02d:%02d", t / 60, t % 60);
  return s;
}

// Tag 3 takes the time, tag 1 the price or volume at the cursor, and tag 2 the change ratio or
// open interest. A point outside both panes leaves tags 1 and 2 as they were.
void CFenShiView::UpdateCursorTags() {
  if (m_nCursor < 0 || !m_pCursor->IsShow()) return;
  CPoint p = m_pCursor->GetPos();
  CString time = GetCursorTimeText(m_nCursor);
  if (IsMultiDay()) time = FormatMonthDay(DayDate(m_nCursor / (m_nDayMinutes + 1))) + " " + time;
  m_pCursor->SetText(3, time);
  CRect price = DrawRectOf(m_pPricePane), volume = DrawRectOf(m_pVolumePane);
  if (PtInRectIncl(&price, p.x, p.y)) {
    int value;
    // A cursor exactly on the point's height shows the stored price. Converting the pixel back
    // would lose precision: with R 800 and height 160 a pixel is worth 10, so 1003 could not be
    // read back.
    if (m_nCursor > 0 && m_nCursor < m_nCapacity && p.y == m_prices.SecondAt(m_nCursor)) {
      value = m_prices.ValueAt(m_nCursor);
    } else {
      int h = EvenHeight(price);
      double R = HalfRange();
      value = R > 0 && h > 0 ? ToInt(m_nRefPrice + R - (double)(p.y - price.top) * 2 * R / h) : 0;
    }
    m_pCursor->SetText(1, Price(value));
    m_pCursor->SetText(2, FormatChangeRatio(value, m_nRefPrice));
  } else if (m_pVolumePane && PtInRectIncl(&volume, p.x, p.y)) {
    int h = volume.Height();
    if (h <= 0) return;
    m_pCursor->SetText(1, Int(ToInt((double)(volume.bottom - p.y) * m_nMaxVolume / h)));
    CString holding;
    if (ShowsHolding())
      holding = Int(ToInt((double)(volume.top + h - p.y) * ((double)m_nHoldMax - m_nHoldMin) / h + m_nHoldMin));
    m_pCursor->SetText(2, holding);
  }
}

// ---- the data box ------------------------------------------------------------------------------
void CFenShiView::UpdateDataBox() {
  int i = m_nCursor;
  // A hidden box is not updated, so callers show it first.
  if (!m_pBoxWnd || !m_pBoxWnd->IsVisible() || i < 0 || i >= m_nCapacity) return;
  auto set = [&](int row, const CString& text, int direction) {
    ZYNS::CText* t = m_pBoxTexts[row];
    // Rows that BuildDataBox left out have no text to fill.
    if (!t) return;
    t->SetText(text);
    if (auto* p = dynamic_cast<CPriceText*>(t)) p->SetDirection(direction);
  };
  auto dir = [&](int v) { return v > m_nRefPrice ? 1 : -1; };
  int price = m_prices.ValueAt(i), average = m_averages.ValueAt(i);
  int date = IsMultiDay() ? DayDate(i / (m_nDayMinutes + 1)) : m_nTradeDate;
  set(em_row_date, FormatMonthDay(date), 0);
  set(em_row_time, GetCursorTimeText(i), 0);
  set(em_row_price, Price(price), dir(price));
  set(em_row_change, FormatUpDown(ToInt(std::fabs((double)price - m_nRefPrice)), Market(), m_code.GetCode().c_str(), price > m_nRefPrice),
      dir(price));
  set(em_row_average, Price(average), dir(average));
  set(em_row_volume, Int(m_volumes.ValueAt(i)), 0);
  set(em_row_holding, Int(m_holdings.ValueAt(i)), 0);
  // The box has a window of its own, which needs its own repaint request; the background is not
  // erased.
  if (::IsWindow(m_pBoxWnd->GetWnd())) ::InvalidateRect(m_pBoxWnd->GetWnd(), nullptr, FALSE);
}

// Adds the rows this view can fill and keeps each value text in m_pBoxTexts for UpdateDataBox. The
// size is taken last, once all rows are in.
void CFenShiView::BuildDataBox() {
  CDataBox* box = m_pBoxWnd->GetDataBox();
  if (!box) return;
  auto row = [&](int index, const char* label) {
    box->AddLabel(label);
    m_pBoxTexts[index] = box->AddPriceText();
  };
  row(em_row_date, "日期");
  row(em_row_time, "时间");
  row(em_row_price, "最新");
  row(em_row_change, "涨跌");
  if (ShowsVolume()) {
    row(em_row_average, "均价");
    row(em_row_volume, "成交量");
  }
  if (ShowsHolding()) row(em_row_holding, "总持");
  CSize size;
  box->CalcSize(size);
  m_pBoxWnd->SetSize(size);
}

void CFenShiView::ShowDataBox(BOOL show) {
  if (!m_pBoxWnd) return;
  bool visible = m_pBoxWnd->IsVisible();
  // Acts only on a change of visibility, so repeated calls do not put an open box back at the
  // client area's top left corner.
  if (show && !visible) {
    POINT p{0, 0};
    ::ClientToScreen(GetOwnerWnd(), &p);
    m_pBoxWnd->ShowBox(TRUE, p.x, p.y);
  } else if (!show && visible) {
    m_pBoxWnd->ShowBox(FALSE, 0, 0);
  }
}

// ---- title and day buttons ---------------------------------------------------------------------
void CFenShiView::BuildTitle() {
  CTitle* title = m_pPricePane->GetTitle();
  if (!title) return;
  const ZYNS::CColorProperty* colour = ZYNS::gdi_mgr.GetColorProperty(1);
  CString name;
  st_market_info* market = Market();
  // Without a market there is no show name to look up, and the bare code stands in.
  std::string show = market ? GetMarketData()->GetStockShowName(market, m_code) : m_code.GetCode();
  name.Format("%s%s", GetStockRecordName(m_pInfo->GetCode()).c_str(), show.c_str());
  title->AddText(name, colour);
  m_pPricePane->SetCaption(GetDaysCaption());
  // UpdateDaysCaption expects the caption at text index 1, so this step stays after the name and
  // before the legend texts.
  m_pPricePane->UpdateTitle();
  if (ShowsVolume()) {
    // The legend uses the same line styles as the curves: 1 for the average and 5 for open
    // interest.
    title->AddText("均线", ZYNS::gdi_mgr.GetLineProperty(1));
    title->AddText("成交量", colour);
  }
  if (ShowsHolding()) title->AddText("总持指标", ZYNS::gdi_mgr.GetLineProperty(5));
  CSize size;
  title->CalcSize(size);
  m_pPricePane->UpdateRect();
}

void CFenShiView::UpdateDaysCaption() {
  m_pPricePane->SetCaption(GetDaysCaption());
  CTitle* title = m_pPricePane->GetTitle();
  ZYNS::CText* caption = title ? title->GetTextAt(1) : nullptr;
  if (!caption) return;
  caption->SetText(GetDaysCaption());
  CSize size;
  // The new caption may differ in width, so the title is measured again before it is laid out.
  title->CalcSize(size);
  title->UpdateRect();
}

void CFenShiView::BuildDayButtons() {
  m_pLayout = ZYNS::gdi_mgr.GetLayoutInfo(9);
  if (!m_pLayout) return;
  if (m_pMode->mode == 0) {
    // Old buttons are deleted and their pointers cleared before new ones are made, so no stale
    // pointer reaches the layout or the click handler.
    for (ZYNS::CImageButton** b : {&m_pMoreButton, &m_pFewerButton})
      if (*b) {
        (*b)->Delete();
        *b = nullptr;
      }
    auto make = [&](int image, const char* tips) {
      ZYNS::CImageButton* b = ZYNS::CImageButton::New();
      b->SetParent(m_pButtonBar);
      b->SetButtonEvent(this);
      b->SetTipsStyle(1);
      b->SetMargin(ZYNS::CMargin(0, 0, 0, 0));
      b->SetIcon(ZYNS::gdi_mgr.GetImageProperty(image));
      b->SetTipsText(tips);
      return b;
    };
    m_pMoreButton = make(72, "多日分时+(按下方向键)");
    m_pFewerButton = make(73, "多日分时-(按上方向键)");
  }
  // Binding follows creation so that the layout items receive the new buttons.
  BindLayout();
  m_pButtonBar->Init();
}

void CFenShiView::DoButtonClicked(ZYNS::CButtonBase* button) {
  // The null test keeps a null argument from matching a button pointer that is itself null.
  if (button && button == m_pMoreButton) ChangeDays(1);
  else if (button && button == m_pFewerButton) ChangeDays(0);
}

// ---- keys and mouse ----------------------------------------------------------------------------
void CFenShiView::HideCursor() { m_pCursor->SetState(em_cursor_hide); }
void CFenShiView::LockCursor() { m_pCursor->SetState(em_cursor_locked); }
void CFenShiView::FollowCursor() {
  // A locked cursor stays locked; it must be hidden before it can follow the mouse again.
  if (m_pCursor->GetState() != em_cursor_locked) m_pCursor->SetState(em_cursor_follow);
}

int CFenShiView::DoKeyMessage(UINT message, UINT vk, UINT, LRESULT*) {
  if (message == WM_KEYUP) {
    if (vk == VK_DOWN) m_nDownLatch = 0;
    return 0;
  }
  if (message != WM_KEYDOWN) return 0;
  switch (vk) {
    case VK_ESCAPE:
      ShowDataBox(FALSE);
      HideCursor();
      Refresh();
      return 1;
    case VK_LEFT:
      MoveCursorByKey(0);
      return 1;
    case VK_RIGHT:
      MoveCursorByKey(1);
      return 1;
    case VK_UP:
      ChangeDays(0);
      return 1;
    case VK_DOWN:
      // Holding the key repeats WM_KEYDOWN; the latch allows one added day per press until
      // WM_KEYUP clears it.
      if (!m_nDownLatch) {
        m_nDownLatch = 1;
        ChangeDays(1);
      }
      return 1;
    default:
      return 0;
  }
}

void CFenShiView::MoveCursorByKey(int direction) {
  m_moveCheck.Mark();
  if (m_nCount <= 0) return;
  // Stepping continues only from a locked cursor whose index is still within the data. Otherwise
  // left starts at the last point and right at the first: with 241 points, 240 and 0. At either
  // end a further step changes nothing.
  bool locked = m_pCursor->GetState() == em_cursor_locked && m_nCursor >= 0 && m_nCursor < m_nCount;
  if (direction == 0) {
    if (locked && m_nCursor == 0) return;
    m_nCursor = locked ? m_nCursor - 1 : m_nCount - 1;
  } else {
    if (locked && m_nCursor == m_nCount - 1) return;
    m_nCursor = locked ? m_nCursor + 1 : 0;
  }
  // Box and cursor are shown and positioned before the update, because UpdateDataBox skips a
  // hidden box and UpdateCursorTags a hidden cursor.
  ShowDataBox(TRUE);
  LockCursor();
  SnapCursor();
  UpdateCursorAndBox();
  Refresh();
}

bool CFenShiView::HitPane(CPoint p) const {
  // Refusing an empty series also protects the mouse handler, which then reads m_xs at m_nCount -
  // 1.
  if (m_nCount <= 0) return false;
  CRect price = DrawRectOf(m_pPricePane), volume = DrawRectOf(m_pVolumePane);
  return PtInRectIncl(&price, p.x, p.y) || (m_pVolumePane && PtInRectIncl(&volume, p.x, p.y));
}

// Finds the first point at or right of x, or the last point when x lies beyond them. With
// positions 0, 2 and 4, x 3 gives index 2 and so does x 9. It relies on positions that do not
// decrease.
int CFenShiView::FindPoint(int x) const {
  for (int i = 0; i < m_nCount; ++i)
    if (m_xs[i] >= x) return i;
  return m_nCount - 1;
}

int CFenShiView::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  CDrawView::DoMouseMessage(message, point, result);  // the context-menu press and release
  switch (message) {
    case WM_MOUSEMOVE: {
      SetFocus();
      if (m_moveCheck.IsMoved() && HitPane(point)) {
        m_nCursor = FindPoint(point.x);
        if (point.x > m_xs[m_nCount - 1] && m_pCursor->GetState() == em_cursor_locked) return 1;
        FollowCursor();
        m_pCursor->SetPos(point);
        UpdateCursorAndBox();
      } else {
        // An open box keeps its point when the mouse leaves the panes, so the arrow keys can go on
        // from there.
        if (m_pBoxWnd && m_pBoxWnd->IsVisible()) return 0;
        m_nCursor = -1;
        HideCursor();
      }
      break;
    }
    case WM_LBUTTONDOWN:
      SetWndFocus();
      SetFocus();
      m_moveCheck.Reset();
      return 0;
    case WM_LBUTTONDBLCLK:
      m_moveCheck.Reset();
      // The double click works on the point found by an earlier move or key; without one there is
      // nothing to show.
      if (m_nCursor < 0) return 0;
      if (m_pBoxWnd && m_pBoxWnd->IsVisible()) {
        ShowDataBox(FALSE);
        HideCursor();
      } else {
        ShowDataBox(TRUE);
        LockCursor();
      }
      UpdateCursorAndBox();
      break;
    case WM_MOUSELEAVE:
      m_moveCheck.Reset();
      // As with a move outside the panes, an open box keeps the cursor and its index.
      if (m_pBoxWnd && m_pBoxWnd->IsVisible()) return 0;
      m_nCursor = -1;
      HideCursor();
      break;
    default:
      return 0;
  }
  Refresh();
  return 1;
}

void CFenShiView::DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) {
  // The day buttons keep their own clicks; everything over the panes is the view's.
  for (ZYNS::CTreeNode* n = child; n && n != this; n = n->GetParent())
    if (n == m_pButtonBar) return;
  DoMouseMessage(message, point, nullptr);
}

void CFenShiView::DoShowWindow(BOOL shown) {
  // Only hiding needs work: the data box is a separate window and has to be closed along with the
  // view.
  if (shown) return;
  ShowDataBox(FALSE);
  HideCursor();
  Refresh();
}

int CFenShiView::DoOtherMessage(UINT message, WPARAM, LPARAM, LRESULT*) {
  // An id of 0 means there is no such message; without this test WM_NULL, which is 0, would match.
  if (!hide_info_box || message != hide_info_box) return 0;
  if (m_pBoxWnd && m_pBoxWnd->IsVisible()) {
    ShowDataBox(FALSE);
    HideCursor();
    UpdateCursorAndBox();
    Refresh();
  }
  return 1;
}
