// The quotation cache: packed and named quotations merged into one entry, the change, the limit
// check, trading states with their once-a-day sound, defer-delivery quotations, broadcasts.
#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "BroadcastPacket.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LoginTrans.h"
#include "QuotationMgr.h"
#include "StringUtil.h"
#include "TradeThread.h"
#include "ZYControlsApp.h"
#include "handler_fixture.h"
#include "packed_quote.h"

namespace {

// Feeds gQuotationMgr with broadcast packets and reads the result both from its cache and from the
// copies a subscribed window receives. A quotation comes as binary fields in base64 under
// sZipBuff, as named text values, or as both in one packet; it is merged into the entry of its
// instID and then broadcast. QuoteWatcher keeps what it gets in statics that its constructor
// resets. The last test decodes packed fields directly into a QtCommon, without the cache.
std::string Field(int id, unsigned long long v, int length = 4) { return zytrade::PackedField(id, v, length); }

CBroadcastPacket Packet(std::initializer_list<std::pair<const char*, std::string>> pairs) {
  return zytrade::MakePacket(pairs);
}

// Keeps the last rev_quotation copy, their count, and the states and defer-delivery codes sent.
class QuoteWatcher {
 public:
  QuoteWatcher()
      : m_wnd({&global_msg::rev_quotation, &global_msg::inst_state_change, &global_msg::rev_defer_delivery_quotation},
              &QuoteWatcher::On) {
    Last() = QtCommon();
    Count() = 0;
    States().clear();
  }
  static QtCommon& Last() {
    static QtCommon q;
    return q;
  }
  static int& Count() {
    static int n = 0;
    return n;
  }
  // Trading states and defer-delivery codes share one list, which keeps their order of arrival;
  // the "defer:" prefix tells them apart.
  static std::vector<std::pair<std::string, LPARAM>>& States() {
    static std::vector<std::pair<std::string, LPARAM>> s;
    return s;
  }

 private:
  static void On(UINT m, WPARAM wp, LPARAM lp) {
    if (m == global_msg::rev_quotation) {
      // Copies the whole quotation during the send, so Last still shows that moment after the
      // cached entry has changed.
      Last() = *reinterpret_cast<const QtCommon*>(wp);
      ++Count();
    } else if (m == global_msg::inst_state_change) {
      States().push_back({reinterpret_cast<const InstStateInfo*>(wp)->tradeState, lp});
    } else {
      States().push_back({"defer:" + reinterpret_cast<const DeferDeliveryQuote*>(wp)->instID, lp});
    }
  }
  zytrade::SubscribedWnd m_wnd;
};

class Quotes : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    gQuotationMgr.Clear();
  }
  void TearDown() override {
    gQuotationMgr.Clear();
    // Also runs where the thread was never started or is already stopped; it is here so that a
    // test that ends early at an ASSERT does not leave it running.
    gWorkThreadHandler.Stop();
    TradeFolder::TearDown();
  }
};

TEST_F(Quotes, PackedThenNamedFieldsMergeIntoOneEntry) {
  QuoteWatcher w;
  // Prices and lots are packed in thousandths: 400000 is 400.0 and 7000 is 7 lots. The time is a
  // plain number, 93005 for 9:30:05. Fields of 3, 4 and 6 bytes are mixed, so decoding must step
  // by each field's own length.
  const std::string packed = Field(0, 400000) + Field(5, 420500) + Field(8, 420250, 3) + Field(9, 7000) +
                             Field(33, 1) + Field(37, 93005) + Field(43, 419000) + Field(50, 12000, 6) +
                             Field(30, 440000) + Field(31, 360000) + Field(63, 5);
  std::string b64 = ZYNS::base64Encode(packed);
  // A line break in the base64 text, here after the first group of four characters, must not
  // disturb the decoding.
  b64.insert(4, "\r\n");
  gQuotationMgr.UpdateQuotation(Packet({{"instID", "Au(T+D)"}, {"sZipBuff", b64}, {"quoteDate", "20261217"}}));
  ASSERT_EQ(QuoteWatcher::Count(), 1);
  const QtCommon& q = QuoteWatcher::Last();
  EXPECT_EQ(q.insInfo, InsInfo("Au(T+D)", 1));
  EXPECT_DOUBLE_EQ(q.lastSettle, 400.0);
  EXPECT_DOUBLE_EQ(q.last, 420.5);
  EXPECT_DOUBLE_EQ(q.bid[0], 420.25);
  EXPECT_EQ(q.bidLot[0], 7);
  EXPECT_EQ(q.quoteTime, 93005);
  EXPECT_DOUBLE_EQ(q.bid[7], 419.0);  // id 43: bid8
  EXPECT_EQ(q.askLot[5], 12);         // id 50: askLot6
  EXPECT_EQ(q.quoteDate, 20261217);
  // 420.5 - 400 = 20.5, and 20.5 / 400 is 5.125 percent. The rate is a percentage, not a fraction.
  EXPECT_DOUBLE_EQ(q.upDown, 20.5);
  EXPECT_NEAR(q.upDownRate, 5.125, 1e-9);

  // Named fields change what they carry; the rest stays.
  gQuotationMgr.UpdateQuotation(Packet({{"instID", "Au(T+D)"}, {"last", "380"}, {"quoteTime", "10:01:02"},
                                        {"askLot3", "9"}, {"bid10", "1.5"}}));
  QtCommon got;
  got.insInfo = InsInfo("Au(T+D)", 1);
  ASSERT_TRUE(gQuotationMgr.GetQuotation(got));
  EXPECT_DOUBLE_EQ(got.last, 380.0);
  // 10:01:02 becomes 10 × 10000 + 1 × 100 + 2 = 100102, the same form as the packed time.
  EXPECT_EQ(got.quoteTime, 100102);
  EXPECT_EQ(got.askLot[2], 9);
  EXPECT_DOUBLE_EQ(got.bid[9], 1.5);
  EXPECT_DOUBLE_EQ(got.bid[0], 420.25);
  // The change is worked out again from the merged entry: the new last of 380 against the
  // lastSettle of 400 from the first packet.
  EXPECT_DOUBLE_EQ(got.upDown, -20.0);
  double price = 0;
  // Selector 2 reads bid1, which is still 420.25 from the packed record although last is now 380.
  EXPECT_TRUE(gQuotationMgr.GetPrice(price, 2, InsInfo("Au(T+D)", 1)));
  EXPECT_DOUBLE_EQ(price, 420.25);
  EXPECT_FALSE(gQuotationMgr.GetPrice(price, 2, InsInfo("Ag(T+D)", 1)));

  gQuotationMgr.UpdateQuotation(Packet({{"instID", "Au(T+D)"}, {"quoteTime", "10:01"}}));  // two parts: kept
  ASSERT_TRUE(gQuotationMgr.GetQuotation(got));
  EXPECT_EQ(got.quoteTime, 100102);
  gQuotationMgr.UpdateQuotation(Packet({{"last", "1"}}));  // no instID: nothing
  // The packed, the named and the two-part-time packets were each passed on; the one without an
  // instID was not.
  EXPECT_EQ(QuoteWatcher::Count(), 3);
}

TEST_F(Quotes, APackedRecordCutInAFieldKeepsWhatCameBefore) {
  QuoteWatcher w;
  // The second field is cut to its first 3 bytes. The last price before it is already taken, while
  // high keeps its 0.
  const std::string packed = Field(5, 420500) + Field(3, 430000).substr(0, 3);
  gQuotationMgr.UpdateQuotation(
      Packet({{"instID", "Ag(T+D)"}, {"sZipBuff", ZYNS::base64Encode(packed)}, {"lastSettle", "1"}}));
  ASSERT_EQ(QuoteWatcher::Count(), 1);  // still passed on
  EXPECT_DOUBLE_EQ(QuoteWatcher::Last().last, 420.5);
  EXPECT_DOUBLE_EQ(QuoteWatcher::Last().high, 0.0);
  EXPECT_DOUBLE_EQ(QuoteWatcher::Last().upDown, 0.0);  // not recomputed
  QtCommon q;
  CBroadcastPacket p = Packet({{"sZipBuff", "%%%not base64"}});
  EXPECT_GE(CQuotationMgr::DecodeZipQuotation(q, p), -1);  // any text: no crash
}

TEST_F(Quotes, ChangeAndLimits) {
  QtCommon q;
  // A last price of 0.5 counts as no price, so the change is 0 and not -99.5.
  q.last = 0.5;
  q.lastSettle = 100;
  CQuotationMgr::CalcUpDown(q);
  EXPECT_EQ(q.upDown, 0);
  q.last = 110;
  // A lastSettle of 0.5 is no usable base, so lastClose takes over: 110 - 100 = 10, which is 10
  // percent.
  q.lastSettle = 0.5;
  q.lastClose = 100;
  CQuotationMgr::CalcUpDown(q);
  EXPECT_DOUBLE_EQ(q.upDown, 10);
  EXPECT_DOUBLE_EQ(q.upDownRate, 10);

  const InsInfo au("Au(T+D)", 1);
  // The result is 0 within the limits, -1 outside them and 1 when there is nothing to judge by, so
  // 1 must not be read as a refusal.
  EXPECT_EQ(gQuotationMgr.CheckLimitPrice(400, au), 1);  // no quotation
  gQuotationMgr.UpdateQuotation(Packet({{"instID", "Au(T+D)"}, {"highLimit", "440"}, {"lowLimit", "1.0005"}}));
  EXPECT_EQ(gQuotationMgr.CheckLimitPrice(400, au), 1);  // low limit not above 1
  // Carries the low limit alone; the high limit of 440 is still there from the packet before.
  gQuotationMgr.UpdateQuotation(Packet({{"instID", "Au(T+D)"}, {"lowLimit", "360"}}));
  struct Case {
    double price;
    // The limits have a small tolerance: 0.0009 over 440 passes and 0.002 does not; 0.0005 under
    // 360 passes and 0.002 does not.
    int result;
  } cases[] = {{400, 0}, {440.0009, 0}, {440.002, -1}, {359.9995, 0}, {359.998, -1}, {360, 0}};
  for (const Case& c : cases) EXPECT_EQ(gQuotationMgr.CheckLimitPrice(c.price, au), c.result) << c.price;
  // The limits are now 360 and 360.0005. A price of 400 would lie outside them, but so narrow a
  // pair is treated as no limits.
  gQuotationMgr.UpdateQuotation(Packet({{"instID", "Au(T+D)"}, {"highLimit", "360.0005"}}));
  EXPECT_EQ(gQuotationMgr.CheckLimitPrice(400, au), 1);  // limits too close
}

TEST_F(Quotes, StatesSoundOncePerExchangeDate) {
  Configure("");
  QuoteWatcher w;
  zytrade::SoundLog& sounds = zytrade::SoundLog::Get();
  sounds.Clear();
  const std::string wav = (sounds.dir / "bell.wav").string();
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is put in the settings.
  std::ofstream(wav) << "RIFF";
  gSettingMgr.SetSystemText("TipsAndFeedBackOpenCloseRestSoundFile", plat::to_windows_path(wav));
  ASSERT_EQ(gWorkThreadHandler.Start(), 0);
  // The day that limits the sound is the exch_date of the login answer, not the computer's date;
  // the test moves on a day by changing it.
  RspU80101 login;
  login.exch_date = "20261217";
  gTradeContext.SetLoginAnswer(login);
  gQuotationMgr.UpdateInstState({"Au(T+D)", "", "1"});  // ignored
  gQuotationMgr.UpdateInstState({"Au(T+D)", "2", "2"});
  gQuotationMgr.UpdateInstState({"Ag(T+D)", "6", "3"});
  gQuotationMgr.UpdateInstState({"Ag(T+D)", "3", "4"});
  EXPECT_EQ(gQuotationMgr.GetInstState("Au(T+D)"), "2");
  EXPECT_EQ(gQuotationMgr.GetInstState("Ag(T+D)"), "3");
  EXPECT_EQ(gQuotationMgr.GetInstState("Pt9995"), "");
  // The three non-empty states are all broadcast, whether or not a sound was played for them.
  ASSERT_EQ(QuoteWatcher::States().size(), 3u);
  EXPECT_EQ(QuoteWatcher::States()[0], (std::pair<std::string, LPARAM>("2", 1)));
  // Waits for the first day's sound before the date changes, so that it cannot be taken for the
  // second day's.
  ASSERT_TRUE(sounds.WaitLines(1));
  login.exch_date = "20261218";
  gTradeContext.SetLoginAnswer(login);
  gQuotationMgr.UpdateInstState({"Au(T+D)", "B", "5"});
  ASSERT_TRUE(sounds.WaitLines(2));
  // Stopped before the count so that the thread cannot add a line while it is checked.
  gWorkThreadHandler.Stop();
  EXPECT_EQ(sounds.Lines().size(), 2u);  // the first day's second state played nothing

  DeferDeliveryQuote d;
  d.instID = "Au(T+D)";
  d.bidLot = 3;
  gQuotationMgr.UpdateDeferDeliveryQuotation(d);
  // Same instID, so this takes the place of the stored quotation instead of adding one.
  d.bidLot = 4;
  gQuotationMgr.UpdateDeferDeliveryQuotation(d);
  const auto all = gQuotationMgr.GetDeferDeliveryQuotations();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.at("Au(T+D)").bidLot, 4);
  EXPECT_EQ(QuoteWatcher::States().back().first, "defer:Au(T+D)");
  gQuotationMgr.Clear();
  EXPECT_TRUE(gQuotationMgr.GetDeferDeliveryQuotations().empty());
  EXPECT_EQ(gQuotationMgr.GetInstState("Au(T+D)"), "");
}

TEST_F(Quotes, OrderPriceOfADirection) {
  // GetPrice needs the instrument's data to choose between lastSettle and lastClose, so the table
  // is loaded first. Zz is left out of it on purpose and ends at 0.
  gInstMgr.ParseTable(zytrade::Table({"prod_code", "variety_type", "variety_id", "active_flag", "measure_unit", "market_id"},
                                     {{"Au(T+D)", "1", "Au9999", "1", "1000", "02"},
                                      {"Au99.99", "1", "Au9999", "1", "1", "00"}}));
  struct Case {
    const char* code;
    double bid1, ask1, last, lastSettle, lastClose;
    int direction;
    double expected;
  } cases[] = {
      {"Au(T+D)", 400, 401, 402, 398, 397, 2, 400},  // a sell takes bid1
      {"Au(T+D)", 400, 401, 402, 398, 397, 1, 401},  // a buy takes ask1
      {"Au(T+D)", 400, 0, 402, 398, 397, 1, 402},    // then last
      {"Au(T+D)", 0, 0, 0, 398, 397, 2, 398},        // then lastSettle for a deferred instrument
      {"Au99.99", 0, 0, 0, 398, 397, 0, 397},        // lastClose for a spot one
      {"Zz", 0, 0, 0, 398, 397, 1, 0},               // neither: 0
  };
  for (const Case& c : cases) {
    QtCommon q;
    q.insInfo = InsInfo(c.code, 1);
    q.bid[0] = c.bid1;
    q.ask[0] = c.ask1;
    q.last = c.last;
    q.lastSettle = c.lastSettle;
    q.lastClose = c.lastClose;
    EXPECT_DOUBLE_EQ(q.GetPrice(c.direction), c.expected) << c.code << " " << c.direction;
  }
  // The fixture does not clear gInstMgr, so the test does it itself.
  gInstMgr.Clear();
}

}  // namespace

// Values beyond int in a packed record: prices and amounts keep every digit, whole numbers
// (lots, time, sequence) stop at INT_MAX instead of wrapping.
TEST(QuotesRepairs, PackedValuesBeyondInt) {
  // 2^31 is the first value above INT_MAX, which is 2147483647.
  constexpr unsigned long long k2p31 = 1ull << 31;
  const struct {
    const char* name;
    int id;
    unsigned long long value;
    int length;
    // A pointer to a member lets one loop check a different field in each row.
    double QtCommon::*price;
    double want;
  } prices[] = {
      {"turnover of 2^31 thousandths", 34, k2p31, 6, &QtCommon::turnOver, 2147483.648},
      {"turnover of 2^31", 34, k2p31 * 1000, 6, &QtCommon::turnOver, 2147483648.0},
      {"largest turnover", 34, (1ull << 48) - 1, 6, &QtCommon::turnOver, 281474976710.655},
      {"4-byte price of 2^31", 5, k2p31, 4, &QtCommon::last, 2147483.648},
      {"largest 4-byte volume", 28, 0xFFFFFFFFull, 4, &QtCommon::volume, 4294967.295},
  };
  for (const auto& c : prices) {
    QtCommon q;
    CBroadcastPacket p = Packet({{"sZipBuff", ZYNS::base64Encode(Field(c.id, c.value, c.length))}});
    ASSERT_EQ(CQuotationMgr::DecodeZipQuotation(q, p), 0) << c.name;
    EXPECT_DOUBLE_EQ(q.*c.price, c.want) << c.name;
  }
  const struct {
    const char* name;
    int id;
    unsigned long long value;
    int length;
    int want;
    // A function rather than a member pointer, because a member pointer cannot name an array
    // element such as bidLot[0].
    int (*get)(const QtCommon&);
  } counts[] = {
      {"4-byte time of 2^31", 37, k2p31, 4, INT_MAX, [](const QtCommon& q) { return q.quoteTime; }},
      {"date of 2^32 - 1", 59, 0xFFFFFFFFull, 4, INT_MAX, [](const QtCommon& q) { return q.quoteDate; }},
      {"bid lot of 2^31 thousand", 9, k2p31 * 1000, 6, INT_MAX, [](const QtCommon& q) { return q.bidLot[0]; }},
      {"ask lot just in range", 19, 2147483647000ull, 6, INT_MAX, [](const QtCommon& q) { return q.askLot[0]; }},
      {"sequence of 2^31 thousand", 36, k2p31 * 1000 + 999, 6, INT_MAX, [](const QtCommon& q) { return q.sequenceNo; }},
      {"plain lot", 9, 7999, 4, 7, [](const QtCommon& q) { return q.bidLot[0]; }},
  };
  for (const auto& c : counts) {
    QtCommon q;
    CBroadcastPacket p = Packet({{"sZipBuff", ZYNS::base64Encode(Field(c.id, c.value, c.length))}});
    ASSERT_EQ(CQuotationMgr::DecodeZipQuotation(q, p), 0) << c.name;
    EXPECT_EQ(c.get(q), c.want) << c.name;
  }
}
