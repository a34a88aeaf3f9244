// The K-line view fed through its own operations: merging reply blocks, live pushes, the
// value scale and the pane layout, the indicator panes, the cursor tags and the data box.
#include <QuoteText.h>
#include <scribex.h>

#include <cmath>
#include <functional>
#include <limits>

#include "kline_fixture.h"

using namespace kline_test;

namespace {

// Drives the K-line view the way the program does, with reply blocks and live pushes, and compares
// its records, window, scale, panes and texts with values worked out by hand. Make builds a view
// for a market, a contract and a period (0 is one minute, 1 five minutes, 6 a day), Feed hands it
// a block of bars and PushRecord a live record. The view settings live in a shared manager that a
// view reads when it is made, so tests that change them do so before Make. Minute times end in
// month, day, hour and minute, so 3612171400 is 14:00 on 17 December 2026; day bars carry a plain
// yyyymmdd.
std::vector<st_kline_data> MinuteBars(int n, UINT first = 3612171400, int price = 30000) {
  std::vector<st_kline_data> v;
  for (int i = 0; i < n; ++i) {
    UINT t = first + (UINT)i;  // one minute apart within the hour
    // The close cycles through price to price + 40. With the high 5 above the close and the low 5
    // below the open, each bar stays consistent.
    int c = price + (i % 5) * 10;
    v.push_back(Bar(t, price, c + 5, price - 5, c));
  }
  return v;
}

class KLineView : public KLineFixture {};

}  // namespace

TEST_F(KLineView, MergeDropsTheRepeatedOldestBarAndPrependsOlderBlocks) {
  Make(kGold, "AU9999", 6);
  auto bars = DayBars(30);
  // The newest 20 bars, 10 to 29, come first, as the first reply would bring them.
  Feed(std::vector<st_kline_data>(bars.begin() + 10, bars.end()));
  ASSERT_EQ(view->GetBarCount(), 20);
  // an older block whose newest record repeats the oldest bar held
  Feed(std::vector<st_kline_data>(bars.begin(), bars.begin() + 11));
  // 20 held plus 11 received, less the one bar that both blocks contain.
  ASSERT_EQ(view->GetBarCount(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(view->GetRecords()[i].time, bars[i].time) << i;
  // Index 10 is the seam between the two blocks.
  EXPECT_EQ(view->GetRecords()[10].close, bars[10].close);
}

TEST_F(KLineView, EmptyBlockClearsThePendingRequestAndCountIsBoundedByTheBody) {
  Make(kGold, "AU9999", 6);
  view->SetRect(CRect(0, 0, 400, 300));  // fewer visible bars: asks for older ones
  EXPECT_EQ(view->IsRequestPending(), 1);
  // The second argument is the record count announced in the block, which can differ from the
  // number of bars really sent.
  Feed({}, 0);
  EXPECT_EQ(view->IsRequestPending(), 0);
  EXPECT_EQ(view->GetBarCount(), 0);
  auto bars = DayBars(3);
  Feed(bars, 1000);  // a count beyond the body reads only the records there
  EXPECT_EQ(view->GetBarCount(), 3);
  view->SetNoMoreData();
  EXPECT_EQ(view->IsNoMoreData(), 1);
  EXPECT_EQ(view->GetBeginPosition(), 0);
  view->SetBeginPosition(41);
  // The setter takes the last position received and keeps the next one, so 41 becomes 42.
  EXPECT_EQ(view->GetBeginPosition(), 42);
  // A request asks for 30 bars more than fit on the screen.
  EXPECT_EQ(view->GetRequestCount(), view->GetVisibleCount() + 30);
}

TEST_F(KLineView, FirstMinuteBlockOutsideTheSessionsIsStoredAndLogged) {
  Make(kGold, "AU9999", 0);
  // The capture has to exist before the feed, because the message is logged while the block is
  // merged.
  sxl::Capture log;
  Feed(MinuteBars(5, 3612171200));  // 12:00 to 12:04: between the sessions
  EXPECT_EQ(view->GetBarCount(), 5);
  EXPECT_EQ(view->GetCurrentSlot(), -1);
  // The time in the message is that of the newest bar, 12:04, and it is logged once for the block,
  // not once per bar.
  EXPECT_EQ(log.count("K线数据返回,时间点(3612171204)不在范围内", "sys"), 1);
  // the first push of the slot -1 opens a bar (a rounded down)
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 1, 0, 0, 30100)), 1);
  EXPECT_EQ(view->GetBarCount(), 6);
}

TEST_F(KLineView, PushInTheNextMinuteOpensABarAndShiftsTheWindow) {
  Make(kGold, "AU9999", 0);
  std::vector<st_kline_data> bars;  // one a minute up to 14:29
  const int n = 200;
  for (int i = 0; i < n; ++i) {
    // Counts minutes since midnight so that the last bar falls on 14:29. With n = 200 the first is
    // 869 - 199 = 670, which is 11:10 and is written as 1110 below.
    int m = 14 * 60 + 29 - (n - 1) + i;
    bars.push_back(Bar(3612170000 + (UINT)(m / 60 * 100 + m % 60), 30000, 30010, 29990, 30005));
  }
  Feed(bars);
  ASSERT_EQ(view->GetRecords()[n - 1].time, 3612171429u);
  // Slots count from 0 over the trading minutes: 120 in the morning and 89 in the afternoon make
  // minute 209, so slot 208.
  EXPECT_EQ(view->GetCurrentSlot(), 208);  // 14:29 is minute 209 of the day's sessions
  int V = view->GetVisibleCount();
  ASSERT_GT(V, 10);
  ASSERT_LT(V, n);
  int first = view->GetFirstVisible();
  EXPECT_EQ(first, n - V);
  // The cursor is put on the first visible bar so that its move along with the window can be seen
  // below.
  view->SetCursorIndex(first);

  // k = 210: the next minute, 14:30
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 210, 30500, 29000, 30020)), 1);
  ASSERT_EQ(view->GetBarCount(), n + 1);
  const st_kline_data& r = view->GetRecords()[n];
  EXPECT_EQ(r.time, 3612171430u);  // as a reply's bar of that minute
  // The new bar starts flat at the last price. The day's high 30500 and low 29000 in the same push
  // belong to the whole day and must not leak into a one-minute bar.
  EXPECT_EQ(r.open, 30020);
  EXPECT_EQ(r.high, 30020);
  EXPECT_EQ(r.low, 30020);
  EXPECT_EQ(r.close, 30020);
  EXPECT_EQ(r.volume, 0u);
  EXPECT_EQ(view->GetFirstVisible(), first + 1);  // the right edge showed the newest bar
  // The index moves with the window, so the cursor keeps its column on the screen and now points
  // at another bar.
  EXPECT_EQ(view->GetCursorIndex(), first + 1);

  // the same minute again updates the bar
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 210, 0, 0, 30050)), 1);
  EXPECT_EQ(view->GetBarCount(), n + 1);
  EXPECT_EQ(view->GetRecords()[n].close, 30050);
  // Within the minute the last price alone stretches the bar: 30050 lifts the high, while the low
  // stays at 30020.
  EXPECT_EQ(view->GetRecords()[n].high, 30050);
  EXPECT_EQ(view->GetRecords()[n].low, 30020);

  // the next minute with last price 0 takes the previous close
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 211, 0, 0, 0)), 1);
  ASSERT_EQ(view->GetBarCount(), n + 2);
  // A last price of 0 means no price. Taken as it is, it would drag the bar and the scale down to
  // zero.
  EXPECT_EQ(view->GetRecords()[n + 1].open, 30050);
  EXPECT_EQ(view->GetRecords()[n + 1].time, 3612171431u);

  // its time tag
  view->SetCursorIndex(n);
  // The order matters: the index is chosen and locked first, then the cursor is snapped to that
  // bar, and the tags are filled from it last.
  view->LockCursor();
  view->SnapCursor();
  view->UpdateTexts();
  EXPECT_STREQ(view->GetCursor()->GetText(3), "2026/12/17, 14:30, 四");
  ::InvalidateRect(host->hwnd, nullptr, FALSE);
  ::UpdateWindow(host->hwnd);
  EXPECT_TRUE(host_test::Shot(host->hwnd, "kline_view_minute"));
}

TEST_F(KLineView, PushesThatDoNotApply) {
  Make(kGold, "AU9999", 0);
  // before any bars
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 210, 0, 0, 30000)), 0);
  // These bars run from 14:20 to 14:29, so the pushes for minute 240 below would open a new bar if
  // they were accepted.
  Feed(MinuteBars(10, 3612171420));
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AG9999"), 144, 240, 0, 0, 30000)), 0);  // another contract
  // a 32-byte record has no prices: the bars stay as they are
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 32, 240, 0, 0, 0)), 0);
  EXPECT_EQ(view->GetBarCount(), 10);
  for (int i = 0; i < view->GetBarCount(); ++i) {
    EXPECT_TRUE(std::isfinite((double)view->GetRecords()[i].close));
  }
}

TEST_F(KLineView, DayChartFollowsTheDayHighAndLowAndNeverGainsABar) {
  Make(kGold, "AU9999", 6);
  auto bars = DayBars(40);
  Feed(bars);
  // A copy of the bar as it was fed, so that the expected values do not move with the view's own
  // record.
  const st_kline_data last = bars.back();
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 230, last.high + 100, last.low - 50, last.close + 30)), 1);
  // This high lies below the one already reached, so only the close changes. The minute going back
  // to 0 does not start a new bar in a day chart either.
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 0, last.high + 50, 0, last.close + 10)), 1);
  ASSERT_EQ(view->GetBarCount(), 40);
  const st_kline_data& r = view->GetRecords()[39];
  EXPECT_EQ(r.high, last.high + 100);
  EXPECT_EQ(r.low, last.low - 50);  // a day low of 0 changes nothing
  EXPECT_EQ(r.close, last.close + 10);
  EXPECT_EQ(r.time, last.time);
}

TEST_F(KLineView, OneCommonPriceSpansTenPercentAndThePad) {
  Make(kGold, "AU9999", 6);
  std::vector<st_kline_data> bars;
  for (int i = 0; i < 30; ++i) bars.push_back(Bar(20261101 + (UINT)i, 30000, 30000, 30000, 30000));
  Feed(bars);
  CRect D;
  view->GetMainPane()->GetDrawRect(D);
  // Ten percent of 30000 on each side makes 6000. The pad is the value of 24 pixels at that span,
  // at least 1: a pane 400 high would give 360, hence 26640 to 33360.
  double span = 6000, pad = std::max(1.0, 24 * span / D.Height());
  int low, high;
  view->GetShownRange(low, high);
  EXPECT_EQ(low, (int)(27000 - pad));
  EXPECT_EQ(high, (int)(33000 + pad));

  // a price below 10 in size: 10 % of 10
  Make(kForex, "XAU", 6);
  for (auto& b : bars) b.open = b.high = b.low = b.close = 5;
  Feed(bars);
  view->GetMainPane()->GetDrawRect(D);
  // The span is 1 on each side of 5, so 2. For a pane 48 pixels high or more the pad falls to its
  // least value of 1, and the range becomes 3 to 7.
  pad = std::max(1.0, 24 * 2.0 / D.Height());
  view->GetShownRange(low, high);
  EXPECT_EQ(low, (int)(4 - pad));
  EXPECT_EQ(high, (int)(6 + pad));
}

TEST_F(KLineView, ScrollWithinThreePercentKeepsTheScale) {
  Make(kGold, "AU9999", 6);
  std::vector<st_kline_data> bars;
  for (int i = 0; i < 200; ++i) bars.push_back(Bar(20260101 + (UINT)i, 30000, 30050, 29950, 30000 + (i % 3) * 10));
  // The visible count follows from the size and the bar step alone, so it is known before any bar
  // is fed and the bars just left of the window can be prepared.
  int V = view->GetVisibleCount();
  ASSERT_GT(V, 20);
  int first = 200 - V;
  // All other bars span 29950 to 30050, so this one sticks out by 2 in 100, while the next sticks
  // out by 350.
  bars[first - 1].high = 30052;  // comes into view after one bar: within 3 %
  bars[first - 2].high = 30400;  // after two bars: beyond
  Feed(bars);
  int low0, high0;
  view->GetShownRange(low0, high0);
  view->Scroll(-1);
  EXPECT_EQ(view->GetFirstVisible(), first - 1);
  int low1, high1;
  view->GetShownRange(low1, high1);
  // Both ends must be exactly equal: the old scale is kept as it is, not computed again to
  // something close.
  EXPECT_EQ(low1, low0);
  EXPECT_EQ(high1, high0);
  view->Scroll(-1);
  int low2, high2;
  view->GetShownRange(low2, high2);
  // Strictly greater, since the new range has a pad above the highest bar.
  EXPECT_GT(high2, 30400);
}

TEST_F(KLineView, ResizingKeepsTheRightEdge) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(200));
  // Scrolling back first moves the right edge away from the newest bar. Otherwise a view that
  // simply jumped to the end of the data would pass as well.
  view->Scroll(-20);
  int f = view->GetFirstVisible(), V = view->GetVisibleCount();
  view->SetRect(CRect(0, 0, 600, 600));
  int V2 = view->GetVisibleCount();
  ASSERT_LT(V2, V);
  // First plus count is the position just after the last visible bar, so equal sums mean the same
  // right edge. The left edge gives way when the width changes.
  EXPECT_EQ(view->GetFirstVisible() + V2, f + V);
  view->SetRect(CRect(0, 0, 800, 600));
  EXPECT_EQ(view->GetFirstVisible() + view->GetVisibleCount(), f + V);
}

TEST_F(KLineView, EmptyPaneListGivesDefaultPanesStoredInTheSettings) {
  struct Case {
    WORD market;
    const char* code;
    const char* first;
  } cases[] = {{kGold, "AU9999", "VOL"}, {kForex, "XAU", "RSI"}};
  for (const Case& c : cases) {
    // The list is emptied before Make because the view takes its panes from it while being built.
    // In the second round this also removes the defaults stored by the first.
    st_kline_view_setting* s = GetViewSettingMgr()->GetKLineViewSetting();
    ASSERT_NE(s, nullptr);
    while (s->GetTechCount()) s->RemoveTech(0);
    Make(c.market, c.code, 6);
    ASSERT_EQ(view->GetTechPaneCount(), 2);
    EXPECT_STREQ(view->GetTechPane(0)->GetTechCode(), c.first);
    EXPECT_STREQ(view->GetTechPane(1)->GetTechCode(), "MACD");
    // The defaults are written back to the settings, so the next view finds them there. Only the
    // first pane depends on the market.
    ASSERT_EQ(s->GetTechCount(), 2);
    EXPECT_EQ(s->GetTechAt(0)->code, c.first);
    EXPECT_EQ(s->GetTechAt(1)->code, "MACD");
    EXPECT_STREQ(view->GetMainPane()->GetTechCode(), "MA");
  }
}

TEST_F(KLineView, PanesAreAddedSetAndDeletedButNeverTheLast) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(60));
  ASSERT_EQ(view->GetTechPaneCount(), 2);
  view->SetTech("KDJ", 5);  // beyond the last: the last pane
  EXPECT_STREQ(view->GetTechPane(1)->GetTechCode(), "KDJ");
  EXPECT_EQ(GetViewSettingMgr()->GetKLineViewSetting()->GetTechAt(1)->code, "KDJ");
  // The kind of indicator decides the place, not the index: BOLL goes to the main pane, and pane 0
  // still shows VOL afterwards.
  view->SetTech("BOLL", 0);  // drawn over the candles
  EXPECT_STREQ(view->GetMainPane()->GetTechCode(), "BOLL");
  EXPECT_EQ(GetViewSettingMgr()->GetKLineViewSetting()->main_tech, "BOLL");
  view->SetTech("NOPE", 0);  // unknown: nothing
  EXPECT_STREQ(view->GetTechPane(0)->GetTechCode(), "VOL");
  CTechCanvas* added = view->AddTechPane("CCI", true);
  EXPECT_EQ(view->GetTechPaneCount(), 3);
  EXPECT_EQ(view->GetTechPane(2), added);
  // The panes are VOL, KDJ and CCI. Each deletion at 0 moves the rest up, so two of them leave
  // CCI.
  view->DeleteTechPane(0);
  view->DeleteTechPane(0);
  EXPECT_EQ(view->GetTechPaneCount(), 1);
  view->DeleteTechPane(0);  // the last pane stays
  EXPECT_EQ(view->GetTechPaneCount(), 1);
  EXPECT_STREQ(view->GetTechPane(0)->GetTechCode(), "CCI");
  // The stored list follows the panes through adding and deleting, so it also ends with one entry.
  EXPECT_EQ(GetViewSettingMgr()->GetKLineViewSetting()->GetTechCount(), 1);
  // the cursor stays the last child
  EXPECT_EQ(view->GetEndChild(), view->GetCursor());
}

TEST_F(KLineView, TitleValuesFollowTheCursorBar) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(60));
  CTechCanvas* macd = view->GetTechPane(1);
  ASSERT_STREQ(macd->GetTechCode(), "MACD");
  CTitle* title = macd->GetTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(title->GetTextAt(0)->GetText(), "MACD(26,12,9)");
  EXPECT_STREQ(title->GetTextAt(1)->GetText(), "DIF:");
  ASSERT_EQ(macd->GetValueTexts().size(), 3u);
  view->SetCursorIndex(-1);  // hidden cursor: every value text empty
  view->UpdateTexts();
  for (ZYNS::CText* t : macd->GetValueTexts()) EXPECT_STREQ(t->GetText(), "");
  // Only the values depend on the cursor; the indicator's name and parameters stay.
  EXPECT_STREQ(title->GetTextAt(0)->GetText(), "MACD(26,12,9)");
  view->SetCursorIndex(50);
  view->UpdateTexts();
  const CTechLineSet::Entry& dif = macd->GetLineSet()->GetAt(0);
  char want[64];
  // Values are indexed by record over the whole history, not by position in the window. The
  // division by 100 is the gold market's price unit.
  snprintf(want, sizeof want, "%.3f", dif.values.values[50].value / 100);  // price kind: by the unit
  EXPECT_STREQ(macd->GetValueTexts()[0]->GetText(), want);
  CTechCanvas* vol = view->GetTechPane(0);
  snprintf(want, sizeof want, "%.3f", (double)view->GetRecords()[50].volume);  // kind 1: as computed
  EXPECT_STREQ(vol->GetValueTexts()[0]->GetText(), want);
  // the main pane: contract, caption, indicator, then a name and a value per line
  CKLineCanvas* main = view->GetMainPane();
  ASSERT_EQ(main->GetValueTexts().size(), 4u);
  // Three fixed texts and then a name and a value for each of the four averages, 11 in all.
  ASSERT_EQ(main->GetTitle()->GetTextCount(), 3 + 2 * 4);
  EXPECT_STREQ(main->GetTitle()->GetTextAt(1)->GetText(), "日线图");
  EXPECT_STREQ(main->GetTitle()->GetTextAt(2)->GetText(), "MA(5,10,20,60)");
  snprintf(want, sizeof want, "%.3f", main->GetLineSet()->GetAt(0).values.values[50].value / 100);
  EXPECT_STREQ(main->GetValueTexts()[0]->GetText(), want);
}

TEST_F(KLineView, VolumeRangeStartsAtZero) {
  Make(kGold, "AU9999", 6);
  auto bars = DayBars(60);
  // Runs from 1000 at the first bar to exactly 5000 at the last, since 59 * 4000 / 59 is 4000.
  for (int i = 0; i < 60; ++i) bars[i].volume = 1000 + (UINT)(i * 4000 / 59);
  Feed(bars);
  CTechCanvas* vol = view->GetTechPane(0);
  ASSERT_STREQ(vol->GetTechCode(), "VOL");
  // The smallest volume is 1000, but bars are drawn from the bottom, so a range starting there
  // would show the smallest one with no height.
  EXPECT_EQ(vol->GetMinimum(), 0);
  // The top is the largest volume itself, with no pad as on the price pane.
  EXPECT_EQ(vol->GetMaximum(), 5000);
}

TEST_F(KLineView, DataBoxRowsAndTexts) {
  Make(kForex, "XAU", 6);
  // A forex contract has no volume and no holdings, so those rows do not exist; the call returns
  // null, not an empty text.
  EXPECT_EQ(view->GetDataBoxText("成交量"), nullptr);
  EXPECT_EQ(view->GetDataBoxText("总持"), nullptr);
  ASSERT_NE(view->GetDataBoxText("振幅"), nullptr);

  Make(kGold, "AU9999", 6);
  auto bars = DayBars(40);
  Feed(bars);
  view->ShowDataBox(true);
  ASSERT_TRUE(view->IsDataBoxVisible());
  view->SetCursorIndex(0);
  view->LockCursor();
  view->UpdateTexts();
  // The first bar has no previous close to compare with, so both percentages show an underscore.
  EXPECT_STREQ(*view->GetDataBoxText("涨跌幅"), "_");
  EXPECT_STREQ(*view->GetDataBoxText("振幅"), "_");
  EXPECT_STREQ(*view->GetDataBoxText("日期"), "20260901");
  EXPECT_STREQ(view->GetCursor()->GetText(3), "2026/09/01, 二");

  view->SetCursorIndex(1);
  view->UpdateTexts();
  const st_kline_data &b = bars[1], &p = bars[0];
  char want[32];
  // The text carries the size of the change without a sign; whether it rose or fell is told by the
  // direction, 1 or -1.
  snprintf(want, sizeof want, "%.2f%%", 100.0 * std::fabs((double)b.close - p.close) / p.close);
  EXPECT_STREQ(*view->GetDataBoxText("涨跌幅"), want);
  EXPECT_EQ(view->GetDataBoxDirection("涨跌幅"), b.close > p.close ? 1 : -1);
  // The swing from low to high is measured against the previous close, not the bar's own open.
  snprintf(want, sizeof want, "%.2f%%", 100.0 * (b.high - b.low) / p.close);
  EXPECT_STREQ(*view->GetDataBoxText("振幅"), want);
  EXPECT_STREQ(*view->GetDataBoxText("开盘"), FormatPrice(b.open, GetMarketData()->GetMarket(kGold), "AU9999"));
  snprintf(want, sizeof want, "%u", b.volume);
  EXPECT_STREQ(*view->GetDataBoxText("成交量"), want);
  snprintf(want, sizeof want, "%d", b.hold);
  EXPECT_STREQ(*view->GetDataBoxText("总持"), want);
  // the value tag on the close ordinate is the close
  view->SnapCursor();
  view->UpdateTexts();
  EXPECT_STREQ(view->GetCursor()->GetText(1), FormatPrice(b.close, GetMarketData()->GetMarket(kGold), "AU9999"));
  view->ShowDataBox(false);
  EXPECT_FALSE(view->IsDataBoxVisible());
}

TEST_F(KLineView, CursorPlacementByTheValueAxisSide) {
  st_kline_view_setting* s = GetViewSettingMgr()->GetKLineViewSetting();
  ASSERT_NE(s, nullptr);
  for (int type : {0, 1}) {
    // Set before Make so that the new view lays itself out with this axis side. 0 puts the axis on
    // the left, 1 on the right.
    s->value_axes_type = type;
    Make(kGold, "AU9999", 6);
    CRect r;
    view->GetCursor()->GetCursorRect(r);
    const CQuoteMargin &v = s->view_margin, &a = s->vas_margin, &c = s->vas_client_margin;
    // the axis's room on its own side only
    EXPECT_EQ(r, CRect(v.left + a.left + (type ? 0 : c.left), v.top + a.top + c.top,
                       800 - (v.right + a.right + (type ? c.right : 0)), 600 - (v.bottom + a.bottom + c.bottom)));
    if (type == 0) {  // no right axis: the horizontal line reaches the panes' right edge
      CRect area;
      view->GetMainPane()->GetAreaRect(area);
      EXPECT_EQ(r.right, area.right);
    }
  }
  // The settings outlive this view, so the axis side is put back for whatever reads them next.
  s->value_axes_type = 0;
}

TEST_F(KLineView, TitleButtonsPostTheRegisteredMessagesWithThePane) {
  // Windows returns the same id for the same string, so registering the name again proves which
  // name the view used. Zero would mean that the registration failed.
  EXPECT_EQ(CKLineView::sm_uMsgTechParamSetting, RegisterWindowMessageA("CKLineView::sm_uMsgTechParamSetting"));
  EXPECT_EQ(CKLineView::sm_uMsgTechVasDel, RegisterWindowMessageA("CKLineView::sm_uMsgTechVasDel"));
  EXPECT_EQ(CKLineView::sm_uMsgTechUpdate, RegisterWindowMessageA("CKLineView::sm_uMsgTechUpdate"));
  EXPECT_NE(CKLineView::sm_uMsgTechParamSetting, 0u);
  Make(kGold, "AU9999", 6);
  CTechCanvas* pane = view->GetTechPane(1);
  ZYNS::CButtonBase buttons[3];
  buttons[0].SetId(0);
  buttons[1].SetId(1);
  // An id that belongs to no title action; its click must post nothing.
  buttons[2].SetId(7);
  for (auto& b : buttons) pane->DoButtonClicked(&b);
  MSG m;
  // Equal lower and upper bounds take just this message from the queue and leave any others
  // waiting.
  ASSERT_TRUE(PeekMessageA(&m, host->hwnd, CKLineView::sm_uMsgTechParamSetting, CKLineView::sm_uMsgTechParamSetting,
                           PM_REMOVE));
  EXPECT_EQ(m.wParam, (WPARAM)pane);
  EXPECT_EQ(m.lParam, 0);
  ASSERT_TRUE(PeekMessageA(&m, host->hwnd, CKLineView::sm_uMsgTechVasDel, CKLineView::sm_uMsgTechVasDel, PM_REMOVE));
  EXPECT_EQ(m.wParam, (WPARAM)pane);
  // Registered messages have ids from 0xC000 up. An ordinary window message may still be queued
  // and does not count against the third button.
  EXPECT_FALSE(PeekMessageA(&m, host->hwnd, 0, 0, PM_REMOVE | PM_NOYIELD) && m.message >= 0xC000);
}

TEST_F(KLineView, MissingDefinitionsGiveEmptyPanes) {
  // Emptied before Make, since the panes look up their definitions while the view is built.
  GetViewSettingMgr()->Release();  // no tech.xml read: no definitions
  ASSERT_EQ(GetViewSettingMgr()->FindTech("MA"), nullptr);
  Make(kGold, "AU9999", 6);
  Feed(DayBars(30));
  EXPECT_EQ(view->GetMainPane()->GetLineSet(), nullptr);
  ASSERT_GE(view->GetTechPaneCount(), 1);
  EXPECT_EQ(view->GetTechPane(0)->GetLineSet(), nullptr);
  // With no lines there is nothing to take a range from, and the call says so instead of giving a
  // made-up one.
  EXPECT_FALSE(view->GetTechPane(0)->CalcRange());
  EXPECT_EQ(view->GetBarCount(), 30);
}

TEST_F(KLineView, WithoutItsSettingsRecordsTheViewUsesTheRecordDefaults) {
  GetViewSettingMgr()->Release();
  GetViewSettingMgr()->LoadTech();  // definitions only: no K-line record, no column widths
  ASSERT_EQ(GetViewSettingMgr()->GetKLineViewSetting(), nullptr);
  Make(kGold, "AU9999", 6);
  EXPECT_EQ(view->GetBarWidth(), 5);
  EXPECT_EQ(view->GetBarStep(), 7);
  EXPECT_EQ(view->GetTechPaneCount(), 2);  // the default panes
  CRect r;
  view->GetCursor()->GetCursorRect(r);
  EXPECT_EQ(r, CRect(0, 0, 800, 600));  // no margins
  Feed(DayBars(50));
  EXPECT_EQ(view->GetBarCount(), 50);
  // At 7 pixels a bar, 800 pixels hold about 114 bars, so all 50 fit and the window starts at 0.
  EXPECT_GT(view->GetVisibleCount(), 50);
  EXPECT_EQ(view->GetFirstVisible(), 0);
}

TEST_F(KLineView, NewTradingDayOpensABarWithTheFirstPush) {
  Make(kGold, "AU9999", 1);  // five minutes
  std::vector<st_kline_data> bars;
  for (int i = 0; i < 20; ++i) {
    // Starts at 780 minutes, 13:00, and ends with i = 19 at 875 minutes, 14:35.
    int m = 14 * 60 + 5 * i - 60;
    bars.push_back(Bar(3612160000 + (UINT)(m / 60 * 100 + m % 60), 30000, 30010, 29990, 30000 + i));
  }
  Feed(bars);  // newest 14:35 of the day before: slot 5 * ((215 - 1) / 5) = 210
  ASSERT_EQ(view->GetCurrentSlot(), 210);
  // point 0 of a new day: slot -1, a = -1 rounded down, so point 1 opens a bar at once
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 0, 0, 0, 30100)), 1);
  EXPECT_EQ(view->GetBarCount(), 21);
  // A period's slot is 5 * ((k - 1) / 5) in whole numbers. Point 1 gives 0, lower than the 210
  // held before, and so marks the new day.
  EXPECT_EQ(view->GetCurrentSlot(), 0);
  EXPECT_EQ(view->GetRecords()[20].close, 30100);
  EXPECT_EQ(view->GetRecords()[20].time, 3612170935u);  // e = 5: the fifth minute, 09:35
  // Minute 3 gives 5 * (2 / 5) = 0, the slot already open, so only the close moves.
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 3, 0, 0, 30120)), 1);  // same period
  EXPECT_EQ(view->GetBarCount(), 21);
  EXPECT_EQ(view->GetRecords()[20].close, 30120);
  // Minute 6 is the first of the next period: 5 * (5 / 5) = 5. Minute 5 would still belong to the
  // bar before.
  EXPECT_EQ(PushRecord(Push(Code(kGold, "AU9999"), 144, 6, 0, 0, 30130)), 1);  // the next one
  EXPECT_EQ(view->GetBarCount(), 22);
  EXPECT_EQ(view->GetCurrentSlot(), 5);
}

TEST(KLineFormat, TechValueTexts) {
  CDouble empty, v(12345.678);
  // A value that was never set gives an empty text, not 0.000.
  EXPECT_STREQ(FormatTechValue(empty, 2, nullptr), "");
  EXPECT_STREQ(FormatTechValue(v, 2, nullptr), "12345.678");
  EXPECT_STREQ(FormatTechValue(v, 1, nullptr), "12345.678");
  EXPECT_STREQ(FormatTechValue(v, 0, nullptr), "");  // a price without its market
  st_market_info m;
  // The market's price unit is a 16-bit number at offset 58 of its block. With 100 the value
  // becomes 123.45678 and is shown as 123.457.
  QPutU16(m.GetBlock() + 58, 100);
  EXPECT_STREQ(FormatTechValue(v, 0, &m), "123.457");
  // A unit of 0 leaves the value undivided, which avoids a division by zero.
  QPutU16(m.GetBlock() + 58, 0);
  EXPECT_STREQ(FormatTechValue(v, 0, &m), "12345.678");
}

TEST_F(KLineView, TimeMarksByPeriod) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(120));
  int n = view->GetTimeLabelCount();
  // There is one entry for each visible bar; bars without a mark hold an empty text, so entry i
  // belongs to record f + i.
  ASSERT_EQ(n, std::min(120, view->GetVisibleCount()));
  EXPECT_STREQ(view->GetTimeLabels()[0], "");  // the first visible bar gets none
  int f = view->GetFirstVisible(), labelled = 0;
  for (int i = 1; i < n; ++i) {
    CString text = view->GetTimeLabels()[i];
    if (text.IsEmpty()) continue;
    ++labelled;
    // Dividing yyyymmdd by 100 leaves year and month: 20261001 gives 202610, which differs from
    // the 202609 of the day before.
    UINT t = view->GetRecords()[f + i].time, p = view->GetRecords()[f + i - 1].time;
    EXPECT_NE(t / 100, p / 100) << i;  // a label where the month changes
    char want[16];
    snprintf(want, sizeof want, "%04u/%02u", t / 10000, t / 100 % 100);
    EXPECT_STREQ(text, want);
  }
  EXPECT_GT(labelled, 2);

  Make(kGold, "AU9999", 0);
  Feed(MinuteBars(10, 3612171400));
  ASSERT_EQ(view->GetTimeLabelCount(), 10);
  // Unlike in the day chart, the first visible bar of a minute chart can carry a label.
  EXPECT_STREQ(view->GetTimeLabels()[0], "14:00");
  EXPECT_STREQ(view->GetTimeLabels()[9], "14:09");
}

TEST_F(KLineView, HighAndLowMarks) {
  Make(kGold, "AU9999", 6);
  auto bars = DayBars(40);
  bars[10].high = 40000;
  bars[20].low = 20000;
  bars[30].low = 20000;  // the first of equal lows
  Feed(bars);
  EXPECT_EQ(view->GetHighestIndex(), 10);
  EXPECT_EQ(view->GetLowestIndex(), 20);
  // The mark is the price divided by the market's unit with two decimals: 40000 / 100 gives
  // 400.00.
  EXPECT_STREQ(view->GetMainPane()->GetHighMark().GetText(), "400.00");
  EXPECT_STREQ(view->GetMainPane()->GetLowMark().GetText(), "200.00");
}

TEST_F(KLineView, TimeTagWeekdays) {
  Make(kGold, "AU9999", 6);
  std::vector<st_kline_data> bars;
  // One whole week from Sunday to Saturday, then a leap day and a date in a century year that is a
  // leap year. The dates are not ascending; the bars of a single block stay in the order given.
  const UINT days[] = {20261213, 20261214, 20261215, 20261216, 20261217, 20261218, 20261219, 20240229, 20000301};
  for (UINT d : days) bars.push_back(Bar(d, 30000, 30010, 29990, 30005));
  Feed(bars);
  const char* want[] = {"2026/12/13, 日", "2026/12/14, 一", "2026/12/15, 二", "2026/12/16, 三", "2026/12/17, 四",
                        "2026/12/18, 五", "2026/12/19, 六", "2024/02/29, 四", "2000/03/01, 三"};
  view->LockCursor();
  for (int i = 0; i < (int)bars.size(); ++i) {
    view->SetCursorIndex(i);
    // Texts are not refreshed by moving the cursor, so each new index needs its own update before
    // the tag is read.
    view->UpdateTexts();
    EXPECT_STREQ(view->GetCursor()->GetText(3), want[i]) << i;
  }
}

// Values from the server near and beyond the limits of int: every row the view computes lies
// inside its pane, the zero line too, and the axis ticks stay in order.
TEST_F(KLineView, ExtremeValuesKeepEveryRowInsideItsPane) {
  struct Case {
    const char* name;
    std::function<void(std::vector<st_kline_data>&)> edit;
  };
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  std::vector<Case> cases = {
      {"volume above 2^31", [](auto& v) { for (auto& b : v) b.volume = 3000000000u + b.volume; }},
      {"all near +2e9", [](auto& v) {
         // The largest sum, 2000000003 + 59, still fits an int, so the input itself does not
         // overflow. Ten percent more would be about 2.2e9 and would not fit, which is what the
         // view has to cope with.
         for (size_t i = 0; i < v.size(); ++i) v[i] = Bar(v[i].time, 2000000000 + (int)i, 2000000003 + (int)i,
                                                         1999999998 + (int)i, 2000000001 + (int)i);
       }},
      {"all near -2e9, falling", [](auto& v) {
         // The mirror image at the low end: -2000000003 - 59 is still above the smallest int.
         for (size_t i = 0; i < v.size(); ++i) v[i] = Bar(v[i].time, -2000000000 - (int)i, -1999999997 - (int)i,
                                                         -2000000003 - (int)i, -2000000001 - (int)i);
       }},
      {"flat near INT_MAX", [&](auto& v) { for (auto& b : v) b = Bar(b.time, kMax - 2, kMax - 2, kMax - 2, kMax - 2); }},
      {"flat near INT_MIN", [&](auto& v) { for (auto& b : v) b = Bar(b.time, kMin + 2, kMin + 2, kMin + 2, kMin + 2); }},
      {"low near INT_MIN", [&](auto& v) { v[v.size() - 3].low = kMin + 1; }},
      {"high near INT_MAX", [&](auto& v) { v[v.size() - 3].high = kMax - 1; }},
      {"open and close outside the bar", [&](auto& v) {
         v[v.size() - 2].open = kMax;
         v[v.size() - 5].close = kMin;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new view, so no bars or scale are carried over from the case before.
    Make(kGold, "AU9999", 6);
    auto bars = DayBars(60);
    c.edit(bars);
    Feed(bars);
    int low = 0, high = 0;
    view->GetShownRange(low, high);
    // Strictly less: turning a value into a row divides by this range, so it must not collapse to
    // zero or wrap round to negative.
    EXPECT_LT(low, high);
    std::vector<CTechCanvas*> panes{view->GetMainPane()};
    for (int i = 0; i < view->GetTechPaneCount(); ++i) panes.push_back(view->GetTechPane(i));
    CRect D;
    view->GetMainPane()->GetDrawRect(D);
    // The window can be wider than the bars left from its first one, so the smaller number bounds
    // the loop.
    int f = view->GetFirstVisible(), n = std::min(view->GetVisibleCount(), view->GetBarCount() - f);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
      // Rows are numbered from the first visible bar, not by record.
      st_kline_row r = view->GetMainPane()->GetCandles().rows[i];
      for (int row : {r.high, r.low, r.open, r.close}) {
        ASSERT_GE(row, D.top) << "bar " << i;
        ASSERT_LE(row, D.bottom) << "bar " << i;
      }
    }
    for (CTechCanvas* p : panes) {
      CRect d;
      p->GetDrawRect(d);
      // A pane without a definition has no line set, so the pointer is tested before the count.
      for (int k = 0; p->GetLineSet() && k < p->GetLineSet()->GetCount(); ++k) {
        const CTechLineData& data = p->GetLineSet()->GetAt(k).drawer->GetLineData();
        // A line with no points has no meaningful base row to check.
        if (data.count == 0) continue;
        EXPECT_GE(data.base, d.top) << p->GetTechCode();
        EXPECT_LE(data.base, d.bottom) << p->GetTechCode();
        for (int i = 0; i < data.count; ++i) {
          ASSERT_GE(data.GetY(i), d.top) << p->GetTechCode() << " line " << k << " point " << i;
          ASSERT_LE(data.GetY(i), d.bottom) << p->GetTechCode() << " line " << k << " point " << i;
        }
      }
      // Ticks run from the top of the axis down. Equal neighbours are allowed, since a narrow
      // range rounded to whole numbers can repeat a value, but an overflow would make one jump
      // upwards.
      const int* ticks = p->GetTickValues();
      for (int i = 1; i < p->GetTickCount(); ++i)
        EXPECT_GE(ticks[i - 1], ticks[i]) << p->GetTechCode() << " tick " << i;
    }
  }
}
