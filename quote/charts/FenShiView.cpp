// The time-share view's construction and its data: today's minutes, past days, open
// interest, live pushes and the multi-day bookkeeping.
#include "FenShiView.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "BasicPrimitive.h"
#include "CrossCursor.h"
#include "DataBox.h"
#include "FenShiCanvas.h"
#include "GDIMgr.h"
#include "LayoutCfgInfo.h"
#include "MarketData.h"
#include "RspHandleData.h"
#include "ShowView.h"
#include "ViewSetting.h"
#include "ZYQuote.h"

namespace {
const st_fenshi_view_setting* Setting() {
  static const st_fenshi_view_setting fallback;  // read-only defaults when the file has none
  const st_fenshi_view_setting* s = GetViewSettingMgr()->GetFenShiViewSetting();
  return s ? s : &fallback;
}

// Record fields of a realtime push.
constexpr int RT_INDEX = 8, RT_REFERENCE = 24, RT_OPEN = 32, RT_HIGH = 36, RT_LOW = 40, RT_LAST = 44,
              RT_VOLUME = 48, RT_HOLDING = 52, RT_REFERENCE_B = 56, RT_AVERAGE = 104;
// The shorter size ends right after RT_HOLDING (52 + 4 = 56). RT_REFERENCE_B and RT_AVERAGE lie
// beyond it and may be read only from a record of the full size.
constexpr int RT_PRICED_SIZE = 56, RT_FULL_SIZE = 196;
}  // namespace

// ---- construction ----------------------------------------------------------------------------
CFenShiView::CFenShiView(HWND owner, st_fenshi_mode* mode, st_show_view_info* info)
    : m_kind(st_code_info::Read(info->GetCode())), m_pMode(mode), m_pInfo(info), m_pSetting(Setting()) {
  SetOwnerWnd(owner);
  SetTabTop();
  m_code = st_code_info::Read(info->GetCode());
  if (st_market_info* market = Market())
    if (st_stock_info* s = market->FindStock(m_code.GetCode())) m_cZeroValid = s->price_region;
  m_pPricePane = new CFenShiCanvas(this);
  // The volume pane exists only for kinds that show volume or open interest, so its pointer can
  // stay null and has to be tested before use.
  if (ShowsVolume() || ShowsHolding()) m_pVolumePane = new CZongChiCanvas(this);
  m_pTimeAxis = new CTimeAxesCanvas(this);
  m_pCursor = new CCrossCursorCanvas(this);
  m_pButtonBar = new ZYNS::CAutoShowView;
  m_pButtonBar->SetParent(this);
  m_pBoxWnd = new CBoxInfoWnd;
  m_pBoxWnd->SetNotifyWnd(owner);
  m_pBoxWnd->Create(owner, nullptr);
  // Init sets up the panes, so it has to follow their creation.
  Init();
  BuildTitle();
  BuildDataBox();
}

CFenShiView::~CFenShiView() {
  if (m_pMoreButton) m_pMoreButton->Delete();
  if (m_pFewerButton) m_pFewerButton->Delete();
  delete m_pButtonBar;
  delete m_pPricePane;
  delete m_pVolumePane;
  delete m_pTimeAxis;
  delete m_pCursor;
  if (m_pBoxWnd) {
    m_pBoxWnd->ShowBox(FALSE, 0, 0);
    if (::IsWindow(m_pBoxWnd->GetWnd())) ::DestroyWindow(m_pBoxWnd->GetWnd());
    delete m_pBoxWnd;
  }
  if (m_pLayout) m_pLayout->Reset();
}

st_market_info* CFenShiView::Market() const { return m_pInfo->GetMarketInfo(); }

// Old trading times, when SetDayMinutes found some for the shown date, take precedence over those
// of the live market.
const st_market_info* CFenShiView::Times() const {
  if (m_pOldTimes) return m_pOldTimes.get();
  return Market();
}

const st_code_info* CFenShiView::GetCode() {
  m_code = st_code_info::Read(m_pInfo->GetCode());
  return m_code.IsEmpty() ? nullptr : &m_code;
}

CString CFenShiView::Price(int value) const {
  return FormatPrice(value, Market(), m_code.GetCode().c_str());
}

void CFenShiView::Init() {
  const st_fenshi_view_setting* s = m_pSetting;
  for (CNormCanvas* pane : {(CNormCanvas*)m_pPricePane, (CNormCanvas*)m_pVolumePane}) {
    if (!pane) continue;
    pane->SetMargin(s->vas_margin);
    pane->SetAxisMargin(s->vas_client_margin);
    pane->SetTickSpace(s->row_height);
  }
  m_pPricePane->Setup();
  if (m_pVolumePane) m_pVolumePane->Setup();
  // Without a market the capacity stays 0, and the data handlers then ignore whatever arrives.
  if (!Market()) return;
  m_nTradeDate = (int)Market()->GetTradeDate();
  SetDayMinutes();
  // A day has one point more than it has minutes, because both ends count: 240 minutes give 241
  // points. The multi-day code uses the same day length.
  SetCapacity(m_nDayMinutes + 1);
  BuildTimeMarks();
}

// The trading minutes of the day shown: in mode 1 those of the old trading times of the
// shown date when they apply (the view's capacity and marks follow that day).
void CFenShiView::SetDayMinutes() {
  st_market_info* market = Market();
  m_pOldTimes.reset();
  if (m_pMode->mode == 1) {
    auto copy = std::make_unique<st_market_info>();
    // The old times are worked out on a copy, so the live market block keeps its current ones. The
    // copy is kept only when UseOldTradeTime reports success.
    memcpy(copy->GetBlock(), market->GetBlock(), MARKET_BLOCK_SIZE);
    if (UseOldTradeTime(market->GetMarketType(), (UINT)m_pMode->date, copy->GetBlock())) m_pOldTimes = std::move(copy);
  }
  m_nDayMinutes = Times()->GetTotalTime();
}

void CFenShiView::SetCapacity(int n) {
  // A count of -1 means that no data has arrived yet, and OnPushData ignores pushes while it
  // lasts. A count of 0 is different: the data came but held no points.
  m_nCount = -1;
  m_nCapacity = n > 0 ? n : 0;
  m_prices.SetSize(m_nCapacity);
  m_averages.SetSize(m_nCapacity);
  m_holdings.SetSize(m_nCapacity);
  m_volumes.SetSize(m_nCapacity);
  m_xs.assign(m_nCapacity, 0);
}

void CFenShiView::BuildTimeMarks() {
  if (m_kind.IsCategory(1) || m_kind.IsCategory(3)) m_nMarkStep = 30;
  else if (m_kind.IsCategory(2)) m_nMarkStep = 120;
  const st_market_info* times = Times();
  // A day of 240 minutes with a step of 30 gives t = 8 and therefore 9 marks, one at each end
  // included. A day shorter than one step gets no marks.
  int t = times ? m_nDayMinutes / m_nMarkStep : 0;
  if (t <= 0) {
    m_timeMarks.Clear();
    m_timeMarkTexts.Clear();
    return;
  }
  std::vector<st_axis_point> points(t + 1);
  times->GetAxisTimes(points.data(), t + 1, m_nMarkStep);
  m_timeMarks.SetSize(t + 1);
  m_timeMarkTexts.SetSize(t + 1);
  for (int j = 0; j <= t; ++j) {
    m_timeMarks.ValueAt(j).time = (UINT)points[j].nTime;
    m_timeMarks.ValueAt(j).kind = st_axis_time::em_hour_minute;
  }
}

// NaN becomes 0 and anything outside the int range is clamped first, because converting such a
// double to int is undefined behaviour.
int CFenShiView::ToInt(double v) {
  if (!(v == v)) return 0;
  return (int)std::clamp(v, (double)INT_MIN, (double)INT_MAX);
}

// ---- ranges ------------------------------------------------------------------------------------
void CFenShiView::UpdateRange(int price) {
  if (price == 0) return;
  m_nRangeHigh = std::max(m_nRangeHigh, price);
  if (IsZeroPriceValid())
    m_nRangeLow = std::min(m_nRangeLow, price);
  else if (m_nRangeLow == 0 || price < m_nRangeLow)
    m_nRangeLow = price;
}

// Zero stands for "not set" in both limits, so the first positive value becomes maximum and
// minimum at once.
void CFenShiView::UpdateHoldingRange(int v) {
  if (v <= 0) return;
  if (m_nHoldMax == 0 || m_nHoldMax < v) m_nHoldMax = v;
  if (m_nHoldMin == 0 || m_nHoldMin > v) m_nHoldMin = v;
}

// Rebuilds the price range after a day was dropped, because a range that has only been widened
// cannot shrink by itself. It reads m_days and m_volumes, so the dropped day must already be gone
// from both.
void CFenShiView::RecalcRange(bool today_only) {
  if (today_only || m_days.IsEmpty()) {
    m_nRangeHigh = m_nHighMark = m_nTodayHigh;
    m_nRangeLow = m_nLowMark = m_nTodayLow;
  } else {
    for (int d = 0; d < m_days.GetCount(); ++d) {
      // The day record starts at message offset 16, so its offsets 12 and 16 are the high and low
      // that OnHistoryData reads at 28 and 32.
      int high = QGetI32(m_days.ValueAt(d).data + 12), low = QGetI32(m_days.ValueAt(d).data + 16);
      m_nRangeHigh = d == 0 ? high : std::max(m_nRangeHigh, high);
      m_nRangeLow = d == 0 ? low : std::min(m_nRangeLow, low);
    }
    bool counts = IsZeroPriceValid();
    // A high or low of 0 means today has no price yet and is left out, unless zero is a valid
    // price. Otherwise it would pull the low down to 0.
    if (m_nTodayHigh != 0 || counts) m_nRangeHigh = std::max(m_nRangeHigh, m_nTodayHigh);
    if (m_nTodayLow != 0 || counts) m_nRangeLow = std::min(m_nRangeLow, m_nTodayLow);
    m_nHighMark = m_nRangeHigh;
    m_nLowMark = m_nRangeLow;
  }
  m_nMaxVolume = 0;
  for (int i = 0; i < m_volumes.GetCount(); ++i) UpdateMaxVolume(m_volumes.ValueAt(i));
}

// ---- today's minutes (0x0301) ------------------------------------------------------------------
void CFenShiView::OnTodayData(const BYTE* m) {
  if (!m || m_nCapacity <= 0) return;
  // The running totals restart here, and OnPushData carries them on from where this message ends.
  m_dLastVolume = 0;
  m_dPriceVolume = 0;
  m_nMaxVolume = 0;
  int n = QGetI16(m + QH_COUNT);
  // Past days shown: today's points go to today's slot; the lines still start at point 0.
  m_nFirst = 0;
  // With two past days of 240 minutes, today starts at 241 * 2 = 482.
  int start = TodayStart();
  n = std::clamp(n, 0, m_nCapacity - start);
  m_nCount = start + n;
  bool paired = (m_kind.IsCategory(1) || m_kind.IsCategory(2));
  if (paired && m_kind.IsChildType(3)) {
    m_nRefB = QGetI32(m + 68);
    m_nRefA = QGetI32(m + 120);
    // The reference falls back from offset 68 to 120 and then to 44, taking the first that is not
    // zero.
    if (m_nRefB == 0) m_nRefB = m_nRefA;
    if (m_nRefB == 0) m_nRefB = QGetI32(m + 44);
    m_nRangeHigh = QGetI32(m + 48);
    m_nRangeLow = QGetI32(m + 52);
    m_nRefPrice = m_nRefB;
  } else if (paired || m_kind.IsCategory(3)) {
    m_nRefA = QGetI32(m_pInfo->stock + 40);
    if (m_nRefA == 0) m_nRefA = QGetI32(m + 44);
    m_nRangeHigh = QGetI32(m + 48);
    m_nRangeLow = QGetI32(m + 52);
    m_nRefPrice = m_nRefA;
  }
  bool own_volumes = m_kind.IsCategory(3);
  for (int k = 0; k < n; ++k) {
    int j = start + k;
    const BYTE* point = m + 208 + 8 * k;
    int received = QGetI32(point);
    int previous = k == 0 ? (IsZeroPriceValid() ? m_nRefA : 0) : m_prices.ValueAt(j - 1);
    // A point without a price repeats the one before it, so 100, 0, 102 becomes 100, 100, 102.
    // Where zero prices are valid, negative ones are kept and the first point falls back to
    // m_nRefA; otherwise any value of 0 or less is a gap.
    int price = IsZeroPriceValid() ? (received != 0 ? received : previous) : (received > 0 ? received : previous);
    m_prices.ValueAt(j) = price;
    UpdateRange(price);
    int volume;
    if (own_volumes) {
      volume = std::max(QGetI32(point + 4), 0);
      m_dLastVolume += volume;
    } else {
      // These volumes are running totals, so each minute is the difference from the last total.
      // Totals of 100, 150, 140, 180 give 100, 50, 0, 30: the drop counts as 0 and leaves 150 as
      // the base for the next point.
      double cumulative = QGetU32(point + 4);
      volume = ToInt(cumulative - m_dLastVolume);
      if (volume < 0) volume = 0;
      else m_dLastVolume = cumulative;
    }
    m_volumes.ValueAt(j) = volume;
    UpdateMaxVolume(volume);
    m_dPriceVolume += (double)price * volume;
    // The average is weighted by volume and rounded by adding 0.5: 100 at 10 and 200 at 11 give
    // 3200 / 300 = 10.67, stored as 11. Before any volume it is the price itself, which also
    // avoids a division by zero.
    m_averages.ValueAt(j) = m_dLastVolume <= 0 ? price : ToInt(m_dPriceVolume / m_dLastVolume + 0.5);
  }
  // Today's extremes are also kept apart from the range, so that RecalcRange can return to them
  // when past days are removed.
  m_nHighMark = m_nTodayHigh = m_nRangeHigh;
  m_nLowMark = m_nTodayLow = m_nRangeLow;
  LayoutPricePane();
  LayoutVolumePane();
  UpdateMarks();
}

// ---- one past day (0x0304) ---------------------------------------------------------------------
void CFenShiView::OnHistoryData(const BYTE* m) {
  if (!m || m_nCapacity <= 0) return;
  int date = QGetI32(m + 16);
  int n = QGetI16(m + 188);
  int day_high = QGetI32(m + 28), day_low = QGetI32(m + 32);
  if (m_pMode->mode == 0) {
    // Cleared before any check, so a refused answer does not block the next request for a day.
    m_cHistoryPending = 0;
    // Only a complete day is accepted, 241 points for 240 minutes, because every day occupies a
    // slot of that fixed length and today's start is computed from it.
    if (date == -1 || n != m_nDayMinutes + 1) {
      ShowMessage("无更多的历史分时数据");
      return;
    }
    if (n == 0) return;
    // The slots must be added first: they shift the existing points back and create the empty
    // front record that is filled below.
    AddDaySlots();
    AddDayMark();
    UpdateDaysCaption();
    memcpy(m_days.ValueAt(0).data, m + 16, FENSHI_DAY_SIZE);
    m_days.SecondAt(0) = date;
    m_nFirst = 0;
    // The new day's date goes to the mark that waits for it, and the marks stay in date order.
    for (int i = m_timeMarks.GetCount() - 1; i >= 0; --i)
      if (m_timeMarks.ValueAt(i).time == 0) {
        m_timeMarks.ValueAt(i).time = (UINT)date;
        break;
      }
    // Only the dates are sorted. The kinds stay where they are, so the last mark remains the
    // em_none one.
    std::vector<UINT> values;
    for (int i = 0; i < m_timeMarks.GetCount(); ++i) values.push_back(m_timeMarks.ValueAt(i).time);
    std::sort(values.begin(), values.end());
    for (int i = 0; i < m_timeMarks.GetCount(); ++i) m_timeMarks.ValueAt(i).time = values[i];
  } else {
    m_nTradeDate = date;
    n = std::clamp(n, 0, m_nCapacity);
    m_nFirst = 0;
    m_nCount = n;
    m_nRefA = m_nRefPrice = QGetI32(m + 20);
    m_nRangeHigh = day_high;
    m_nRangeLow = day_low;
  }
  // The totals are local because m_dLastVolume and m_dPriceVolume belong to today and must stay
  // intact for the next push.
  double sum = 0, previous_volume = 0;
  for (int k = 0; k < n; ++k) {
    int j = m_nFirst + k;
    const BYTE* point = m + 192 + 20 * k;
    int received = QGetI32(point);
    UpdateRange(received);
    int price = received == 0 && j > 0 ? m_prices.ValueAt(j - 1) : received;
    m_prices.ValueAt(j) = price;
    double cumulative = QGetU32(point + 4);
    int volume = ToInt(k == 0 ? cumulative : cumulative - previous_volume);
    if (volume < 0) volume = 0;
    // A total of 0 is taken as a gap and does not become the new base: 500, 0, 520 give volumes of
    // 500, 0 and 20.
    if (cumulative != 0) previous_volume = cumulative;
    // The last point's volume is not stored as a bar value, but it still counts in the average
    // below.
    if (k < n - 1) {
      m_volumes.ValueAt(j) = volume;
      UpdateMaxVolume(volume);
    }
    sum += (double)price * volume;
    m_averages.ValueAt(j) = previous_volume <= 0 ? price : ToInt(sum / previous_volume + 0.5);
  }
  if (m_pMode->mode == 1) {
    m_nLowMark = day_low;
    m_nHighMark = day_high;
  } else {
    // An added day can only widen the marks and the range; a day inside the present limits changes
    // neither.
    if (day_low < m_nLowMark) m_nLowMark = m_nRangeLow = day_low;
    if (day_high > m_nHighMark) m_nHighMark = m_nRangeHigh = day_high;
  }
  LayoutPricePane();
  LayoutVolumePane();
  LayoutTimeAxis();
  UpdateMarks();
  PlaceCursor();
}

// ---- today's open interest (0x060B) ------------------------------------------------------------
void CFenShiView::OnHoldingData(const BYTE* m) {
  if (!m || m_nCapacity <= 0) return;
  // Today is the last slot: a capacity of 723 with 240 minutes gives 723 - 240 - 1 = 482, the same
  // index as TodayStart.
  int s = IsMultiDay() ? m_nCapacity - m_nDayMinutes - 1 : 0;
  int n = QGetI16(m + QH_COUNT);
  bool leading = true;  // zeros before the first value leave their points to it
  for (int k = 0; k < n && s + k < m_nCapacity; ++k) {
    int j = s + k, v = QGetI32(m + 20 + 4 * k);
    if (v != 0) {
      if (v > m_nHoldMax) m_nHoldMax = v;
      if (m_nHoldMin == 0 || m_nHoldMin > v) m_nHoldMin = v;
      // The first value is also written back over the zeros in front of it, and later zeros repeat
      // the value before them. So 0, 0, 500, 0, 520 becomes 500, 500, 500, 500, 520, while a
      // message of zeros alone writes nothing.
      for (int i = leading ? s : j; i <= j; ++i) m_holdings.ValueAt(i) = v;
      leading = false;
    } else if (!leading) {
      m_holdings.ValueAt(j) = m_holdings.ValueAt(j - 1);
    }
  }
  LayoutVolumePane();
}

// ---- live pushes -------------------------------------------------------------------------------
int CFenShiView::OnPushData(const BYTE* r) {
  int len = DataParsing::GetRealTimeDataLen(r);
  if (len < RT_PRICED_SIZE || m_nCount == -1 || m_nCapacity <= 0) return 0;  // no prices, or no data yet
  if (!IsSameCode(st_code_info::Read(r), m_code)) return 0;
  int a = TodayStart();
  // The record's minute counts from the start of today, so minute 15 behind two past days of 240
  // minutes is point 482 + 15 = 497.
  int e = a + QGetU16(r + RT_INDEX);
  if (e >= m_nCapacity) return 0;  // a minute beyond the day
  bool full = len >= RT_FULL_SIZE && m_kind.IsCategory(1) && m_kind.IsChildType(3);
  bool zero_valid = IsZeroPriceValid();
  if (full) {
    int ref_b = QGetI32(r + RT_REFERENCE_B);
    if ((ref_b != 0 || zero_valid) && ref_b != m_nRefB) m_nRefB = m_nRefPrice = ref_b;
    int holding = QGetI32(r + RT_HOLDING);
    // The test e > a keeps today's first minute from taking over the open interest of the past day
    // in front of it.
    if (holding == 0 && e > a) holding = m_holdings.ValueAt(e - 1);
    m_holdings.ValueAt(e) = holding;
    if (holding > 0) UpdateHoldingRange(holding);
    int average = QGetI32(r + RT_AVERAGE);
    if (average > 0 || zero_valid) m_averages.ValueAt(e) = average;
    else if (e > 0) m_averages.ValueAt(e) = m_averages.ValueAt(e - 1);
  } else if (m_kind.IsCategory(2) || m_kind.IsCategory(3)) {
    int ref = QGetI32(r + RT_REFERENCE);
    if (ref != m_nRefPrice) m_nRefPrice = ref;
  }
  // Must be worked out before m_nCount changes: a cursor locked on the last point moves along with
  // new points, one placed elsewhere stays.
  bool at_end = m_pCursor->GetState() == em_cursor_locked && m_nCursor == m_nCount - 1;
  int last = QGetI32(r + RT_LAST);
  double cumulative = QGetU32(r + RT_VOLUME);
  auto average_from_sums = [&](int i) {
    // Full records bring their own average, which was stored above and must not be overwritten.
    if (full) return;
    m_averages.ValueAt(i) = m_dLastVolume <= 0 ? m_prices.ValueAt(i) : ToInt(m_dPriceVolume / m_dLastVolume + 0.5);
  };
  bool added = e >= m_nCount;
  if (!added) {
    if (last > 0 || zero_valid) {
      m_prices.ValueAt(e) = last;
      // Only the growth of the total belongs to this push: a minute holding 40 becomes 55 when the
      // total goes from 1000 to 1015.
      double d = cumulative - m_dLastVolume;
      m_dPriceVolume += (double)last * d;
      m_dLastVolume = cumulative;
      m_volumes.ValueAt(e) = m_kind.IsCategory(3) ? 1 : ToInt(m_volumes.ValueAt(e) + d);
      UpdateRange(last);
      UpdateMaxVolume(m_volumes.ValueAt(e));
      average_from_sums(e);
    }
  } else {
    // The last filled point, but never one before today. When today has no point yet this is
    // today's first slot itself.
    int s = std::max(m_nCount - 1, a);
    int fill = last;
    if (zero_valid) UpdateRange(last);
    else if (last == 0) fill = s >= 0 ? m_prices.ValueAt(s) : 0;
    else UpdateRange(last);
    int v = ToInt(cumulative - m_dLastVolume);
    // Skipped minutes are filled on the way: with 10 points and a push for index 12, points 10 and
    // 11 get the fill price and no volume, and 12 takes the whole growth. The min still lets the
    // push write today's first slot when e equals s.
    for (int i = std::min(s + 1, e); i <= e; ++i) {
      m_prices.ValueAt(i) = fill;
      if (i < e) {
        m_volumes.ValueAt(i) = 0;
        if (i > 0) {
          m_holdings.ValueAt(i) = m_holdings.ValueAt(i - 1);
          m_averages.ValueAt(i) = m_averages.ValueAt(i - 1);
        }
      } else {
        m_volumes.ValueAt(i) = v;
        m_dPriceVolume += (double)v * last;
        m_dLastVolume = cumulative;
      }
      UpdateMaxVolume(m_volumes.ValueAt(i));
    }
    average_from_sums(e);
    m_nCount = e + 1;
    // If the first push arrives after the opening minute, the loop has not written point 0, so it
    // takes the opening price.
    if (s == 0 && m_prices.ValueAt(0) == 0) m_prices.ValueAt(0) = QGetI32(r + RT_OPEN);
  }
  int high = QGetI32(r + RT_HIGH), low = QGetI32(r + RT_LOW);
  if (IsMultiDay()) {
    // With past days shown the range covers all of them, so today's high and low must not replace
    // it as they do for a single day.
    if (m_nRangeHigh > m_nHighMark) m_nHighMark = m_nRangeHigh;
    if (m_nRangeLow < m_nLowMark) m_nLowMark = m_nRangeLow;
  } else {
    m_nRangeHigh = m_nHighMark = high;
    m_nRangeLow = m_nLowMark = low;
  }
  m_nTodayHigh = high;
  m_nTodayLow = low;
  LayoutPricePane();
  LayoutVolumePane();
  UpdateMarks();
  UpdateDataBox();
  if (at_end) {
    if (added) m_nCursor = e;
    PlaceCursor();
    UpdateCursorTags();
  }
  Refresh();
  return 1;
}

// ---- multi-day ---------------------------------------------------------------------------------
void CFenShiView::ChangeDays(int direction) {
  if (m_pMode->mode != 0) return;
  if (direction == 1) {
    if (m_cHistoryPending) return;
    if (m_nPastDays + 1 > FENSHI_MAX_PAST_DAYS) {
      ShowMessage("最多显示近30日分时");
      return;
    }
    // Blocks further requests until the answer arrives. Each request is computed from the number
    // of days shown, so a second one sent early would ask for the same day again.
    m_cHistoryPending = 1;
    ::PostMessageA(GetOwnerWnd(), req_data, 1, 0);
    return;
  }
  if (!IsMultiDay()) return;
  RemoveDaySlots();
  if (m_nPastDays == 1) {
    m_nPastDays = 0;
    // The last past day is gone, so the date marks give way to the clock marks of a single day.
    BuildTimeMarks();
    RecalcRange(true);
  } else {
    RemoveDayMark();
    RecalcRange(false);
  }
  UpdateDaysCaption();
  LayoutPricePane();
  LayoutVolumePane();
  LayoutTimeAxis();
  UpdateMarks();
  PlaceCursor();
  UpdateDataBox();
  UpdateCursorTags();
  Refresh();
}

// Makes room for one day in front of the others. The count, capacity and cursor move by the same
// amount, so a cursor on point 100 sits on the same data at 341 with 241 points a day. AddDayMark
// must follow, since it raises m_nPastDays, which TodayStart multiplies by.
void CFenShiView::AddDaySlots() {
  int d = m_nDayMinutes + 1;
  for (CPairArray<int, int>* series : {&m_prices, &m_averages, &m_holdings, &m_volumes}) series->GrowFront(d);
  m_nCapacity += d;
  m_nCount = std::max(m_nCount, 0) + d;
  m_days.GrowFront(1);
  if (m_nCursor >= 0) m_nCursor += d;
  m_xs.assign(m_nCapacity, 0);
}

// Drops the oldest day, the one at the front. m_nPastDays is left to the caller, and a cursor that
// stood on the dropped day ends up at point 0.
void CFenShiView::RemoveDaySlots() {
  int d = m_nDayMinutes + 1;
  for (CPairArray<int, int>* series : {&m_prices, &m_averages, &m_holdings, &m_volumes}) series->RemoveFront(d);
  m_xs.erase(m_xs.begin(), m_xs.begin() + std::min<size_t>(d, m_xs.size()));
  m_nCapacity -= d;
  m_nCount = std::max(m_nCount - d, 0);
  if (m_nCursor >= 0) m_nCursor = std::max(m_nCursor - d, 0);
  m_nFirst = std::max(m_nFirst - d, 0);
  m_days.RemoveFront(1);
}

void CFenShiView::AddDayMark() {
  ++m_nPastDays;
  if (m_nPastDays > 1) {
    m_timeMarks.GrowFront(1);
    // The date of this mark is filled in by OnHistoryData, which looks for a mark whose time is 0.
    m_timeMarks.ValueAt(0).kind = st_axis_time::em_month_day;
    m_timeMarkTexts.GrowFront(1);
    return;
  }
  // The first past day replaces the clock marks with three date marks: one waiting for its date
  // and two carrying the trade date. Each further day adds one, so two past days have four.
  m_timeMarks.SetSize(3);
  m_timeMarkTexts.SetSize(3);
  const int kinds[] = {st_axis_time::em_month_day, st_axis_time::em_month_day, st_axis_time::em_none};
  for (int i = 0; i < 3; ++i) {
    m_timeMarks.ValueAt(i).time = i == 0 ? 0 : (UINT)m_nTradeDate;
    m_timeMarks.ValueAt(i).kind = kinds[i];
  }
}

// Used while at least one past day remains; ChangeDays handles the removal of the last one itself.
void CFenShiView::RemoveDayMark() {
  --m_nPastDays;
  m_timeMarks.RemoveFront(1);
  m_timeMarkTexts.RemoveFront(1, false);
}

int CFenShiView::DayDate(int day) const {
  // The index after the last stored day is today: with two past days, 0 and 1 come from the
  // records and 2 gives the trade date.
  return day < m_days.GetCount() ? m_days.SecondAt(day) : m_nTradeDate;
}

CString CFenShiView::GetDaysCaption() const {
  CString s;
  if (IsMultiDay())
    s.Format("近%d日分时", m_nPastDays + 1);
  else
    s = "当日分时";
  return s;
}

// The box is modal: the call returns only once it is closed, and other messages are dispatched
// meanwhile, so state has to be consistent before it is shown.
void CFenShiView::ShowMessage(const char* text) { ::MessageBoxA(GetOwnerWnd(), text, "提示", MB_OK); }
