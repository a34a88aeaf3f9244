// The time-share view's data: today's minutes, past days, open interest and pushes merged
// into the series, with hand-built messages; the bad-input clamps.
#include <gtest/gtest.h>

#include <climits>

#include "FenShiCanvas.h"
#include "fenshi_fixture.h"

using namespace fenshi_test;

namespace {

// Feeds byte messages built in memory to a view and compares the stored series, ranges, marks and
// captions with values worked out by hand. Today's points, past days and open interest each enter
// through their own handler, and a push then changes or extends what is already stored. The
// multi-day tests add a round trip: ChangeDays posts a request to the owner window, and
// OnHistoryData puts the answer in front of today. Views are built per test, while the started
// module is shared by the whole program.
struct FenShiData : ::testing::Test {
  static void SetUpTestSuite() { StartModule(); }
};

TEST_F(FenShiData, ConstructionFromTheMarket) {
  ViewOn v(kGold, "AUTD");
  EXPECT_EQ(v.view->GetCapacity(), kPoints);
  // The count is -1 until the first message is taken, not 0. Later tests use the same -1 to show
  // that a message was ignored.
  EXPECT_EQ(v.view->GetCount(), -1);
  EXPECT_EQ(v.view->GetDayMinutes(), kMinutes);
  EXPECT_EQ(v.view->GetTradeDate(), kDate);
  EXPECT_EQ(v.view->GetReferencePrice(), 120);
  EXPECT_TRUE(v.view->ShowsVolume());
  EXPECT_TRUE(v.view->ShowsHolding());
  EXPECT_NE(v.view->GetVolumePane(), nullptr);
  // Marks every 30 minutes: 570 .. 690, 810 .. 900 and the closing 900.
  ASSERT_EQ(v.view->GetTimeMarks().GetCount(), kMinutes / 30 + 1);
  EXPECT_EQ(v.view->GetTimeMarks().ValueAt(0).time, 570u);
  EXPECT_EQ(v.view->GetTimeMarks().ValueAt(4).time, 690u);
  // The afternoon opens at 780, yet the mark after 690 is 810. Marks count traded minutes, so 690
  // and 780 are the same 120th minute and the next mark falls 30 minutes into the afternoon. That
  // gives five marks up to 690 and four from 810 to 900.
  EXPECT_EQ(v.view->GetTimeMarks().ValueAt(5).time, 810u);
  EXPECT_EQ(v.view->GetTimeMarks().ValueAt(0).kind, 1);

  ViewOn xau(kIntl, "XAU");  // category 2: marks every 120 minutes, no volume pane
  // 240 / 120 + 1 = 3, the extra one being the closing mark.
  EXPECT_EQ(xau.view->GetTimeMarks().GetCount(), 3);
  EXPECT_EQ(xau.view->GetVolumePane(), nullptr);
  ViewOn past(kGold, "AUTD", 1, 20190628);  // a date of the old trading times: 270 minutes
  // The market block announces 240 minutes, so 271 can only come from the date: 270 minutes plus
  // the opening point.
  EXPECT_EQ(past.view->GetCapacity(), 271);
  EXPECT_FALSE(past.view->ShowsHolding());
}

// The market 0x6200 is not in the initialisation answer, so the view has no room for a single
// point. Each handler, the day change and the drawing must still return without touching the
// series, and the count must stay at -1.
TEST_F(FenShiData, UnknownMarketGivesAnEmptyView) {
  ViewOn v(0x6200, "NONE");
  v.Layout();
  EXPECT_EQ(v.view->GetCapacity(), 0);
  st_code_info c = Code(0x6200, "NONE");
  v.view->OnTodayData(B(Msg0301(c, {{100, 1}, {101, 2}})));
  v.view->OnHistoryData(B(FullDay(c, Day{}, 100)));
  v.view->OnHoldingData(B(Msg060B(c, {5, 6})));
  EXPECT_EQ(v.view->OnPushData(B(Record(Code(kGold, "AUTD"), Push{}))), 0);
  EXPECT_EQ(v.view->GetCount(), -1);
  v.view->ChangeDays(0);
  frame_test::Canvas canvas(1000, 700);
  v.view->Draw(&canvas.dc);
}

// Both rows get the same points and differ only in the contract. A zero after a positive price
// repeats that price, so the fourth point becomes 45100. Leading zeros have nothing to repeat:
// they stay 0, or take the reference 45000 where a zero price is valid.
TEST_F(FenShiData, FirstPricesZero) {
  struct Case {
    const char* code;
    std::vector<int> prices;  // stored
  } cases[] = {
      {"AU9999", {0, 0, 45100, 45100, 45200}},  // zero prices not valid: 0 up to the first positive
      {"AUZ", {45000, 45000, 45100, 45100, 45200}},  // valid: reference A (the record's close) first
  };
  for (const Case& c : cases) {
    ViewOn v(kGold, c.code);
    v.view->OnTodayData(B(Msg0301(Code(kGold, c.code), {{0, 0}, {0, 0}, {45100, 10}, {0, 10}, {45200, 30}},
                                  Today{44000, 45200, 45100})));
    EXPECT_EQ(v.view->GetCount(), 5) << c.code;
    EXPECT_EQ(v.Prices(0, 5), c.prices) << c.code;
    // The std::string on one side makes this a comparison of text, not of pointers. The message's
    // own first figure, 44000, matches neither expected value, so the reference must have come
    // from the contract list.
    EXPECT_EQ(v.view->GetReferencePrice(), c.code == std::string("AUZ") ? 45000 : 45012) << c.code;
  }
}

// The figures in Today are a0, high, low, b0, c0 in that order. For child type 3 a zero counts as
// absent and the next figure in the chain is tried; the other two rows ignore figures that are
// present and take the previous close of the contract.
TEST_F(FenShiData, ReferencesByKind) {
  struct Case {
    WORD market;
    const char* code;
    Today t;
    int reference;
  } cases[] = {
      {kGold, "AUTD", {100, 0, 0, 200, 300}, 200},   // child type 3: B0
      {kGold, "AUTD", {100, 0, 0, 0, 300}, 300},     // then C0
      {kGold, "AUTD", {100, 0, 0, 0, 0}, 100},       // then A0
      {kGold, "AU9999", {100, 0, 0, 200, 300}, 45012},  // the stock record's close
      {kFx, "USDCNY", {100, 0, 0, 0, 0}, 71250},
  };
  for (const Case& c : cases) {
    ViewOn v(c.market, c.code);
    v.view->OnTodayData(B(Msg0301(Code(c.market, c.code), {{500, 1}}, c.t)));
    EXPECT_EQ(v.view->GetReferencePrice(), c.reference) << c.code;
  }
}

TEST_F(FenShiData, VolumesAndAverages) {
  // A falling cumulative volume stores 0 and keeps the previous base.
  ViewOn v(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(Code(kGold, "AU9999"), {{100, 10}, {110, 30}, {120, 25}, {130, 40}})));
  // The third total, 25, is below 30, so it stores 0 and the base stays at 30. The last point then
  // gets 40 - 30 = 10; a base moved down to 25 would have given 15.
  EXPECT_EQ(v.Volumes(0, 4), (std::vector<int>{10, 20, 0, 10}));
  EXPECT_EQ(v.view->GetMaxVolume(), 20);
  // average = sum(price * volume) / cumulative + 0.5: 100, (1000+2200)/30, same, (3200+1300)/40
  EXPECT_EQ(v.Averages(0, 4), (std::vector<int>{100, 107, 107, 113}));

  // Category 3: each point's own volume, a negative one stored as 0 and not counted.
  ViewOn fx(kFx, "USDCNY");
  fx.view->OnTodayData(B(Msg0301(Code(kFx, "USDCNY"), {{70000, 5}, {71000, -3}, {72000, 5}})));
  EXPECT_EQ(fx.Volumes(0, 3), (std::vector<int>{5, 0, 5}));
  // The point with volume -3 adds neither money nor volume, so the average stays at 70000. The
  // last one is (350000 + 360000) / 10 = 71000.
  EXPECT_EQ(fx.Averages(0, 3), (std::vector<int>{70000, 70000, 71000}));
}

// The messages claim 281 points and 250 holdings against a capacity of 241. Today's data, a past
// day and open interest arrive through three separate handlers, so each one needs its own check.
TEST_F(FenShiData, CountsBeyondTheCapacityStopAtIt) {
  ViewOn v(kGold, "AU9999");
  std::vector<Point> pts(kPoints + 40, Point{100, 1});
  v.view->OnTodayData(B(Msg0301(Code(kGold, "AU9999"), pts)));
  EXPECT_EQ(v.view->GetCount(), kPoints);
  ViewOn past(kGold, "AU9999", 1, kDate - 1);
  past.view->OnHistoryData(B(Msg0304(Code(kGold, "AU9999"), pts, Day{kDate - 1, 100, 100, 100})));
  EXPECT_EQ(past.view->GetCount(), kPoints);
  ViewOn hold(kGold, "AUTD");
  hold.view->OnHoldingData(B(Msg060B(Code(kGold, "AUTD"), std::vector<int>(kPoints + 9, 7))));
  // Index 240 is the last slot of the series, so this shows that it is filled right up to its end.
  EXPECT_EQ(hold.view->GetHoldings().ValueAt(kPoints - 1), 7);
}

// Prices, volumes and holdings sit at the ends of int, where a plain difference or sum would
// overflow. The push at minute 5 follows three points, so the filling of the gap runs on these
// values too. The x positions must stay inside the pane, and the box and the drawing must get
// through.
TEST_F(FenShiData, ExtremeValuesKeepTheArithmeticInRange) {
  ViewOn v(kGold, "AUTD");
  v.Layout();
  st_code_info c = Code(kGold, "AUTD");
  v.view->OnTodayData(B(Msg0301(c, {{INT_MAX, -1}, {1, 0}, {INT_MIN, 7}}, Today{INT_MIN, INT_MAX, INT_MIN, INT_MIN})));
  v.view->OnHoldingData(B(Msg060B(c, {INT_MAX, INT_MIN, 5})));
  EXPECT_EQ(v.view->OnPushData(B(Record(c, Push{.minute = 5, .high = INT_MAX, .low = INT_MIN, .last = INT_MIN,
                                                .volume = -1, .holding = INT_MIN, .average = INT_MAX}))),
            1);
  CRect draw;
  v.view->GetPricePane()->GetDrawRect(draw);
  for (int i = 0; i < v.view->GetCount(); ++i) {
    EXPECT_GE(v.view->GetXs()[i], draw.left) << i;
    EXPECT_LE(v.view->GetXs()[i], draw.right) << i;
  }
  v.view->ShowDataBox(TRUE);
  // The key press puts the cursor on a point; the change row is read after that.
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  EXPECT_FALSE(v.view->GetBoxText(CFenShiView::em_row_change)->GetText().IsEmpty());
  v.view->ShowDataBox(FALSE);
  frame_test::Canvas canvas(1000, 700);
  v.view->Draw(&canvas.dc);
}

TEST_F(FenShiData, HoldingWithLeadingZeros) {
  ViewOn v(kGold, "AUTD");
  v.Layout();
  v.view->OnHoldingData(B(Msg060B(Code(kGold, "AUTD"), {0, 0, 500, 0, 520, 0})));
  // The two leading zeros take the first positive value, 500, and later zeros repeat the one
  // before. The seventh slot lies past the six values sent and stays 0.
  EXPECT_EQ(v.Holdings(0, 7), (std::vector<int>{500, 500, 500, 500, 520, 520, 0}));
  int hi, lo;
  v.view->GetHoldingRange(hi, lo);
  EXPECT_EQ(hi, 520);
  // The low is 500 although unused slots hold 0, so the range covers only the points that were
  // filled.
  EXPECT_EQ(lo, 500);
}

// With every value at 800 the high equals the low, and scaling by that difference would divide by
// zero. The line is placed at half the pane height instead.
TEST_F(FenShiData, ConstantHoldingDrawsAFlatLine) {
  ViewOn v(kGold, "AUTD");
  v.Layout();
  st_code_info c = Code(kGold, "AUTD");
  v.view->OnTodayData(B(Msg0301(c, {{45100, 1}, {45110, 2}, {45120, 3}}, Today{0, 45120, 45100, 45105})));
  v.view->OnHoldingData(B(Msg060B(c, {800, 800, 800})));
  CRect draw;
  v.view->GetVolumePane()->GetDrawRect(draw);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.view->GetHoldings().SecondAt(i), draw.top + draw.Height() / 2) << i;
  const CPairArray<CString, CString>& texts = v.view->GetVolumeLabelTexts();
  for (int i = 0; i < texts.GetCount(); ++i) EXPECT_STREQ(texts.SecondAt(i), "800") << i;
}

TEST_F(FenShiData, PushTwoMinutesPastTheLastPoint) {
  ViewOn v(kGold, "AU9999");
  v.Layout();
  st_code_info c = Code(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(c, {{100, 10}, {110, 30}})));
  ASSERT_EQ(v.view->GetCount(), 2);
  Push p{.minute = 3, .high = 130, .low = 100, .last = 130, .volume = 70};
  // The push is for minute 3 while the last point is minute 1, so one call has to append two
  // points. The cumulative volume goes from 30 to 70, which leaves 40 for the new minutes.
  EXPECT_EQ(v.view->OnPushData(B(Record(c, p))), 1);
  EXPECT_EQ(v.view->GetCount(), 4);
  // Minute 2 takes the last price with volume 0 and the previous average; minute 3 gets all 40.
  EXPECT_EQ(v.Prices(0, 4), (std::vector<int>{100, 110, 130, 130}));
  EXPECT_EQ(v.Volumes(0, 4), (std::vector<int>{10, 20, 0, 40}));
  EXPECT_EQ(v.view->GetAverages().ValueAt(2), v.view->GetAverages().ValueAt(1));
  // The sum is 8400 over a total volume of 70, so the average is 120.
  EXPECT_EQ(v.view->GetAverages().ValueAt(3), (int)((1000.0 + 2200 + 5200) / 70 + 0.5));
  int high, low;
  v.view->GetMarks(high, low);
  EXPECT_EQ(high, 130);
  EXPECT_EQ(low, 100);

  // Child type 3: the gap minute keeps the previous open interest and average.
  ViewOn td(kGold, "AUTD");
  st_code_info t = Code(kGold, "AUTD");
  td.view->OnTodayData(B(Msg0301(t, {{200, 10}}, Today{0, 200, 200, 200})));
  td.view->OnHoldingData(B(Msg060B(t, {900})));
  Push q{.minute = 2, .last = 210, .volume = 40, .holding = 950, .ref_b = 201, .average = 205};
  EXPECT_EQ(td.view->OnPushData(B(Record(t, q))), 1);
  EXPECT_EQ(td.Holdings(0, 3), (std::vector<int>{900, 900, 950}));
  // The last average is the record's own 205. Working it out from the points would give (2000 +
  // 6300) / 40, rounded to 208, so the test can tell the two sources apart.
  EXPECT_EQ(td.Averages(0, 3), (std::vector<int>{200, 200, 205}));
  EXPECT_EQ(td.Volumes(0, 3), (std::vector<int>{10, 0, 30}));
  // The push also replaces the reference: today's message had set 200, and the record brings 201.
  EXPECT_EQ(td.view->GetReferencePrice(), 201);
}

// A last price of 0 leaves the minute's price and volume as they were; otherwise the volume would
// become 90 - 10 = 80. The high and low of the record still widen the marks, and the push still
// returns 1.
TEST_F(FenShiData, PushWithLastPriceZeroOnAnExistingMinute) {
  ViewOn v(kGold, "AU9999");
  st_code_info c = Code(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(c, {{100, 10}, {110, 30}}, Today{0, 110, 100})));
  Push p{.minute = 1, .high = 150, .low = 90, .last = 0, .volume = 90};
  EXPECT_EQ(v.view->OnPushData(B(Record(c, p))), 1);
  EXPECT_EQ(v.Prices(0, 2), (std::vector<int>{100, 110}));
  EXPECT_EQ(v.Volumes(0, 2), (std::vector<int>{10, 20}));
  int high, low;
  v.view->GetMarks(high, low);
  EXPECT_EQ(high, 150);
  EXPECT_EQ(low, 90);
}

TEST_F(FenShiData, PushesThatChangeNothing) {
  ViewOn v(kGold, "AU9999");
  st_code_info c = Code(kGold, "AU9999");
  Push p;
  p.last = 100;
  EXPECT_EQ(v.view->OnPushData(B(Record(c, p))), 0);  // before any data
  v.view->OnTodayData(B(Msg0301(c, {{100, 10}})));
  EXPECT_EQ(v.view->OnPushData(B(Record(Code(kGold, "AG9999"), p))), 0);  // another contract
  // Minutes run from 0 to 240, so 241 is the first one outside the day.
  p.minute = kPoints;  // beyond the day
  EXPECT_EQ(v.view->OnPushData(B(Record(c, p))), 0);
  EXPECT_EQ(v.view->GetCount(), 1);
  // A category-0 record (32 bytes) carries no prices.
  std::string r = Record(Code(0x1200, "OTHER"), p);
  // Record drops fields that do not fit, so the last price of 100, at offset 44, never gets into
  // these 32 bytes.
  ASSERT_EQ(r.size(), 32u);
  ViewOn other(0x1200, "OTHER");
  EXPECT_EQ(other.view->OnPushData(B(r)), 0);
  EXPECT_EQ(v.view->OnPushData(nullptr), 0);
}

TEST_F(FenShiData, PastDayInModeOne) {
  ViewOn v(kGold, "AU9999", 1, kDate - 1);
  st_code_info c = Code(kGold, "AU9999");
  v.view->OnHistoryData(B(Msg0304(c, {{100, 10}, {0, 30}, {120, 60}}, Day{kDate - 1, 105, 120, 100})));
  EXPECT_EQ(v.view->GetTradeDate(), kDate - 1);
  EXPECT_EQ(v.view->GetReferencePrice(), 105);
  // The zero price in the middle repeats the 100 before it, as in today's data.
  EXPECT_EQ(v.Prices(0, 3), (std::vector<int>{100, 100, 120}));
  // The last point's volume is not stored, but it counts in the average.
  EXPECT_EQ(v.Volumes(0, 3), (std::vector<int>{10, 20, 0}));
  // The last point counts with its volume of 30 at 120, giving 6600 / 60 = 110.
  EXPECT_EQ(v.view->GetAverages().ValueAt(2), (int)((1000.0 + 2000 + 3600) / 60 + 0.5));
  int high, low;
  v.view->GetMarks(high, low);
  EXPECT_EQ(high, 120);
  EXPECT_EQ(low, 100);
}

// A fixture of its own makes these tests a separate suite. It inherits the suite setup, which
// returns at once if the module is already running.
struct FenShiDays : FenShiData {};

TEST_F(FenShiDays, TwoPastDaysGiveThreeDatesAndAClosingMark) {
  ViewOn v(kGold, "AU9999");
  v.Layout();
  st_code_info c = Code(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(c, {{45000, 10}, {45100, 20}}, Today{0, 45100, 45000})));
  v.view->ChangeDays(1);
  EXPECT_EQ(v.TakeRequests(), 1);
  // The pending flag is what blocks a second request. It stays set until a history answer arrives,
  // so each ChangeDays(1) below is followed by its OnHistoryData.
  EXPECT_TRUE(v.view->IsHistoryPending());
  v.view->ChangeDays(1);  // pending: ignored
  EXPECT_EQ(v.TakeRequests(), 0);
  v.view->OnHistoryData(B(FullDay(c, Day{20261216, 44000, 44500, 43900}, 44200)));
  EXPECT_EQ(v.view->GetDays(), 1);
  EXPECT_EQ(v.view->GetCapacity(), 2 * kPoints);
  EXPECT_EQ(v.view->GetCount(), kPoints + 2);
  // The past day fills indexes 0 to 240, so today's two points now sit at 241 and 242.
  EXPECT_EQ(v.view->GetPrices().ValueAt(kPoints + 1), 45100);  // today moved behind the past day
  v.view->ChangeDays(1);
  EXPECT_EQ(v.TakeRequests(), 1);
  v.view->OnHistoryData(B(FullDay(c, Day{20261215, 43000, 43600, 42800}, 43300)));
  EXPECT_STREQ(v.view->GetDaysCaption(), "近3日分时");
  EXPECT_STREQ(v.view->GetPricePane()->GetTitle()->GetTextAt(1)->GetText(), "近3日分时");
  const CPairArray<CString, int>& texts = v.view->GetTimeMarkTexts();
  // Three days give three opening marks, oldest first, and a closing mark without text.
  ASSERT_EQ(texts.GetCount(), 4);
  EXPECT_STREQ(texts.ValueAt(0), "12/15");
  EXPECT_STREQ(texts.ValueAt(1), "12/16");
  EXPECT_STREQ(texts.ValueAt(2), "12/17");
  EXPECT_STREQ(texts.ValueAt(3), "");
  CRect area;
  v.view->GetPricePane()->GetAreaRect(area);
  double z = (double)area.Width() / v.view->GetCapacity();
  // The capacity is now 3 * 241 = 723, and the second day starts at point 241, a third of the way
  // across.
  EXPECT_EQ(v.view->GetTimeMarks().SecondAt(1), area.left + (int)(kPoints * z));
  int high, low;
  v.view->GetRange(high, low);
  EXPECT_EQ(high, 45100);
  // The low comes from the figures of the older day, 42800. Its points are all at 43300, so a
  // range taken from the points alone would miss it.
  EXPECT_EQ(low, 42800);

  // The data box's date row shows the day under the cursor.
  v.view->ShowDataBox(TRUE);
  v.view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, nullptr);  // the cursor starts at point 0
  EXPECT_EQ(v.view->GetCursorIndex(), 0);
  EXPECT_STREQ(v.view->GetBoxText(CFenShiView::em_row_date)->GetText(), "12/15");
  ViewOn* pv = &v;
  for (int i = 0; i < kPoints; ++i) pv->view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, nullptr);
  // 241 steps from point 0 cross the whole first day and land on the opening point of the second,
  // so both the date and the time row have to change.
  EXPECT_EQ(v.view->GetCursorIndex(), kPoints);
  EXPECT_STREQ(v.view->GetBoxText(CFenShiView::em_row_date)->GetText(), "12/16");
  EXPECT_STREQ(v.view->GetBoxText(CFenShiView::em_row_time)->GetText(), "09:30");
  v.view->ShowDataBox(FALSE);
}

TEST_F(FenShiDays, DroppingTheOnlyDayRestoresTheMinuteMarksAndTodaysRange) {
  ViewOn v(kGold, "AU9999");
  v.Layout();
  st_code_info c = Code(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(c, {{45000, 10}, {45100, 20}}, Today{0, 45100, 45000})));
  v.view->ChangeDays(1);
  v.view->OnHistoryData(B(FullDay(c, Day{20261216, 44000, 46000, 43000}, 44200)));
  int high, low;
  v.view->GetRange(high, low);
  EXPECT_EQ(high, 46000);
  v.view->ChangeDays(0);
  EXPECT_EQ(v.view->GetDays(), 0);
  EXPECT_EQ(v.view->GetCapacity(), kPoints);
  // Dropping the day moves today's points back to index 0, and the capacity shrinks from 482 to
  // 241.
  EXPECT_EQ(v.view->GetCount(), 2);
  EXPECT_EQ(v.Prices(0, 2), (std::vector<int>{45000, 45100}));
  ASSERT_EQ(v.view->GetTimeMarks().GetCount(), kMinutes / 30 + 1);
  EXPECT_STREQ(v.view->GetTimeMarkTexts().ValueAt(0), "09:30");
  EXPECT_STREQ(v.view->GetTimeMarkTexts().ValueAt(1), "10:00");
  // The dropped day's 46000 and 43000 must leave the range, so it has to be rebuilt from today's
  // figures.
  v.view->GetRange(high, low);
  EXPECT_EQ(high, 45100);
  EXPECT_EQ(low, 45000);
  EXPECT_STREQ(v.view->GetDaysCaption(), "当日分时");
  v.view->ChangeDays(0);  // nothing left to drop
  EXPECT_EQ(v.view->GetCapacity(), kPoints);
}

TEST_F(FenShiDays, NoMoreDaysAndTheLimit) {
  ViewOn v(kGold, "AU9999");
  v.Layout();
  st_code_info c = Code(kGold, "AU9999");
  v.view->OnTodayData(B(Msg0301(c, {{45000, 10}})));
  {
    // The notice is a modal box that would hold up OnHistoryData until someone closes it, so an
    // answerer must be alive first. The inner block ends this one before another is created below,
    // as only one can be registered at a time.
    BoxAnswerer boxes;
    // Two answers that bring no day: one dated -1 with no points, and a whole day cut down to its
    // first five points.
    for (const std::string& m : {Msg0304(c, {}, Day{-1}), FullDay(c, Day{20261216}, 1).substr(0, 192 + 20 * 5)}) {
      std::string reply = m;
      // The first answer is exactly the 192-byte header and stays as it is. The cut one still
      // claims 241 points, so its count is set to the five it really holds.
      if (reply.size() > 192) Put16(reply, 188, 5);  // a point count other than m + 1
      v.view->ChangeDays(1);
      EXPECT_EQ(v.TakeRequests(), 1);
      v.view->OnHistoryData(B(reply));
      EXPECT_FALSE(v.view->IsHistoryPending());
      EXPECT_EQ(v.view->GetDays(), 0);
      EXPECT_EQ(v.view->GetCapacity(), kPoints);
    }
    EXPECT_GE(boxes.texts.size(), 2u);
    EXPECT_TRUE(boxes.Saw("无更多的历史分时数据"));
  }
  // 29 past days and today make the limit of 30. The dates are plain subtraction and stop being
  // calendar days at d = 16 (20261200), yet each answer is expected to count as a day.
  for (int d = 0; d < 29; ++d) {
    v.view->ChangeDays(1);
    ASSERT_EQ(v.TakeRequests(), 1) << d;
    v.view->OnHistoryData(B(FullDay(c, Day{20261216 - d, 100, 100, 100}, 100)));
  }
  EXPECT_EQ(v.view->GetDays(), 29);
  EXPECT_STREQ(v.view->GetDaysCaption(), "近30日分时");
  BoxAnswerer boxes;
  v.view->ChangeDays(1);
  EXPECT_EQ(v.TakeRequests(), 0);
  EXPECT_TRUE(boxes.Saw("最多显示近30日分时"));
  // The refused request must not leave the flag set, as no answer would come to clear it.
  EXPECT_FALSE(v.view->IsHistoryPending());
}

}  // namespace
