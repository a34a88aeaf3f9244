// The field calculators as one table over hand-made realtime records of the four layouts
// and a category-0 contract: type to value, direction and text.
#include <QuoteCalc.h>

#include <cmath>
#include <optional>

#include "list_util.h"

using namespace ltest;

namespace {

// Contract settings per market, keyed by decimal id: 24832 is 0x6100, 25344 is 0x6300 and 33024 is
// 0x8100. Child type 3 makes AUTD use the previous settlement as its reference, price_region lets
// AUPR compute with a latest price of 0, and vol_invalid hides AUNV's volume.
const char kExten[] =
    "<m id=\"24832\" decimal=\"2\"><i code=\"AUTD\" child_type=\"3\"/><i code=\"AU9999\" child_type=\"1\"/>"
    "<i code=\"AUPR\" child_type=\"1\" price_region=\"1\"/><i code=\"AUNV\" child_type=\"1\" vol_invalid=\"1\"/></m>"
    "<m id=\"25344\"><i code=\"XAU\"/></m><m id=\"33024\" decimal=\"4\"><i code=\"USDCNY\"/></m>";

// Layout A (AUTD, child type 3, reference = previous settlement 45000).
std::string LayoutA(int len = 196) {
  // Pairs are byte offset and 32-bit value. Offset 8 packs two words, the minute number 10 low and
  // the seconds 30 high, which the time row shows as 09:39:30. Offset 84 is the unit that divides
  // the count at 12: 1000 / 10 = 100. A shorter len ends the record before its later offsets.
  return record(0x6100, "AUTD", len,
                {{8, 10 | 30 << 16}, {12, 1000}, {16, 7}, {20, 8}, {28, 9}, {32, 44900}, {36, 45200}, {40, 44800},
                 {44, 45100}, {48, 600}, {52, 5000}, {56, 0}, {60, 45050}, {76, 45060}, {80, -1}, {84, 10},
                 {88, 5200}, {104, 45010}, {108, 44950}, {112, 12},
                 // bid levels: prices 45090 down by 10, volumes 1000 to 5000; asks 45110 up, 500 to 900
                 {116, 45090}, {120, 1000}, {124, 45080}, {128, 2000}, {132, 45070}, {136, 3000},
                 {140, 45060}, {144, 4000}, {148, 45050}, {152, 5000}, {156, 45110}, {160, 500},
                 {164, 45120}, {168, 600}, {172, 45130}, {176, 700}, {180, 45140}, {184, 800},
                 {188, 45150}, {192, 900}});
}

// Layout B (child type 1, reference = previous close 44000).
std::string LayoutB(WORD market, const char* code, int latest) {
  // The turnover is stored as a float, but the record takes integers, so its bits are copied over
  // unchanged. 1.5 is shown as 15000, a factor of 10000, just as layout A's 12 becomes 120000.
  float turnover = 1.5f;
  int bits;
  memcpy(&bits, &turnover, 4);
  // Depth levels are price and volume pairs, bids from offset 56 and asks from 96. The -1 at 108
  // marks the second ask volume as absent, and the unit 0 at 136 has to count as 1.
  return record(market, code, 144,
                {{8, 20}, {12, 77}, {44, latest}, {48, 300}, {52, bits}, {56, 43990}, {60, 300}, {64, 43980},
                 {68, 400}, {72, 43970}, {76, 500}, {80, 43960}, {84, 600}, {88, 43950}, {92, 700},
                 {96, 44010}, {100, 200}, {104, 44020}, {108, -1}, {136, 0}, {140, 44010}});
}

std::string LayoutC() {
  // The record ends after the bid at 48 and the ask at 52, so there are no volumes, no unit and no
  // deeper levels.
  return record(0x8100, "USDCNY", 56, {{12, 5}, {28, 3}, {32, 70900}, {36, 71200}, {40, 70800}, {44, 71100},
                                       {48, 71090}, {52, 71110}});
}

// The order matters: the values up to USDCNY index the codes table in Run, and the later ones pick
// a hand-made market. A new stored contract has to go before IDX, with a matching entry in codes.
enum Contract { AUTD, AU9999, AUPR, AUNV, XAU, USDCNY, IDX, ZERO, LATE };

// An empty value expects an invalid result, which still allows a text. ran is the expected return
// of Calc: 1 when a calculator exists for the type, 0 when none does.
struct Row {
  const char* what;
  Contract contract;
  std::string rec;
  int type;
  std::optional<double> value;  // none: invalid
  int dir = 0;
  const char* text = "";
  int ran = 1;
};

// A market of the given type that the store does not keep, with one segment.
struct HandMarket {
  st_market_info market;
  BYTE stock[STOCK_RECORD_SIZE] = {};
  // Builds the raw market block by offset: type at 20, price unit at 58, length in minutes at 60,
  // for example 810 - 570 = 240.
  HandMarket(WORD type, short open, short close) {
    BYTE* b = market.GetBlock();
    QPutU16(b + 20, type);
    QPutU16(b + 58, 100);
    QPutU16(b + 60, (WORD)(close - open));
    // The segments are all marked unused first, then the first one is overwritten with open and
    // close; the reverse order would wipe it out.
    for (int i = 0; i < TRADE_SEGMENTS; ++i) QPutU32(b + 64 + 4 * i, 0xFFFFFFFFu);
    QPutU16(b + 64, (WORD)open);
    QPutU16(b + 66, (WORD)close);
    // The code is written into the stock record so that Run can read it back. The 1000 at offset
    // 40 is the price the IDX rows compare with: 1200 is above it, hence direction 1.
    code_of(type, "X1").Write(stock);
    QPutU32(stock + 40, 1000);
  }
};

// Fixture over a filled store with three markets, plus hand-made ones for the cases the store does
// not hold.
class QuoteCalc : public QuoteStoreFolder {
 protected:
  void SetUp() override {
    QuoteStoreFolder::SetUp();
    Start(kExten, {{0x6100, {{"AUTD", "黄金延期", 44000}, {"AU9999", "黄金9999", 44000}, {"AUPR", "区间", 44000},
                             {"AUNV", "无量", 44000}}},
                   {0x6300, {{"XAU", "伦敦金", 265000}}},
                   {0x8100, {{"USDCNY", "美元人民币", 71000}}}});
    // A settlement that differs from the 44000 close shows which of the two served as the
    // reference: 45100 gives a change of 100, not 1100.
    GetMarketData()->GetMarket(0x6100)->FindStock("AUTD")->SetPreSettle(45000);
  }

  // Runs the row's calculator on a reset context of the contract with its record.
  st_quote_calc_info Run(const Row& r, int* ran) {
    static const std::pair<WORD, const char*> codes[] = {{0x6100, "AUTD"}, {0x6100, "AU9999"}, {0x6100, "AUPR"},
                                                         {0x6100, "AUNV"}, {0x6300, "XAU"}, {0x8100, "USDCNY"}};
    st_market_info* market;
    const BYTE* stock;
    st_code_info code;
    // Stored contracts come from the store by code; the rest take their market and stock bytes
    // from a HandMarket member.
    if (r.contract <= USDCNY) {
      market = GetMarketData()->GetMarket(codes[r.contract].first);
      stock = market->GetStock(codes[r.contract].second);
      code = code_of(codes[r.contract].first, codes[r.contract].second);
    } else {
      HandMarket& h = r.contract == IDX ? idx : r.contract == ZERO ? zero : late;
      market = &h.market;
      stock = h.stock;
      code = st_code_info::Read(h.stock);
    }
    // entry and kind are members, so the addresses handed to Init stay valid after Run returns.
    // The record bytes still belong to the row and must outlive the result.
    entry.pData = (BYTE*)r.rec.data();
    entry.nLen = (int)r.rec.size();
    kind = CStockKind(code);
    st_quote_calc_info c;
    // An empty record string stands for no realtime data at all, passed as a null entry.
    c.Init(r.rec.empty() ? nullptr : &entry, market, stock, &kind);
    // The field id 7 is arbitrary; the rows check that the calculators leave it alone.
    c.Reset(7);
    *ran = GetQuoteCalcTable().Calc(r.type, c);
    return c;
  }

  // late shares type 0x6100 but trades from 1200 to 1440, so its times reach the end of the day.
  HandMarket idx{0x5100, 570, 810}, zero{0x1000, 570, 810}, late{0x6100, 1200, 1440};
  st_realtime_entry entry;
  CStockKind kind{code_of(0, "")};
};

// Runs each row on a fresh context and compares value, direction and text. The direction is the
// sign against the reference price for prices and changes, but fixed for types 17 and 18, which
// stay up and down even at 0.
TEST_F(QuoteCalc, TypesOverTheFourLayouts) {
  const std::string a = LayoutA(), b = LayoutB(0x6100, "AU9999", 44000), c = LayoutC();
  const std::string b0 = LayoutB(0x6100, "AU9999", 0), pr0 = LayoutB(0x6100, "AUPR", 0);
  const std::string xau = LayoutB(0x6300, "XAU", 265100), nv = LayoutB(0x6100, "AUNV", 44000);
  // An index record with a unit of 3 at offset 136 but no stock information, so its count is
  // invalid rather than 9 / 3.
  const std::string d = record(0x5100, "X1", 144, {{44, 1200}, {136, 3}, {12, 9}});
  const std::string zero = record(0x1000, "X1", 144, {{44, 1200}, {12, 4}});
  // -1 marks a missing number in the volume, interest and depth fields, so these rows expect no
  // value instead of a negative one.
  const std::string minus = record(0x6100, "AUTD", 196, {{48, -1}, {52, -1}, {88, 10}, {116, -1}, {160, -1}});
  // Minute numbers count from 1: 1200 + 241 - 1 = 1440, which is shown as 00:00. Number 300 would
  // be minute 1499, past the day, and gives no text.
  const std::string late1440 = record(0x6100, "X1", 144, {{8, 241 | 30 << 16}});
  const std::string latePast = record(0x6100, "X1", 144, {{8, 300}});
  const std::string zeroPair = record(0x6100, "AUTD", 196, {{16, 0}, {20, 0}});
  // Worked values for layout A: amplitude is (45200 - 44800) / 45000. Bid volumes sum to 15000 and
  // asks to 3500, so the difference is 11500 and the ratio 11500 / 18500. Minute 10 counts as 11
  // elapsed minutes in the volume ratio. In layout B the bids give 2500 and the asks 200 - 1 =
  // 199, because the difference, unlike the single volume, takes -1 as it stands.
  const Row rows[] = {
      {"A latest", AUTD, a, 0, 45100, 1},
      {"A high", AUTD, a, 1, 45200, 1},
      {"A low", AUTD, a, 2, 44800, -1},
      {"A open", AUTD, a, 3, 44900, -1},
      {"A previous close at 108", AUTD, a, 4, 44950, -1},
      {"A price at 60", AUTD, a, 5, 45050, 1},
      {"A settlement 0 takes the stock record's", AUTD, a, 6, 45000, 0},
      {"A average", AUTD, a, 7, 45010, 1},
      {"A change", AUTD, a, 8, 100, 1},
      {"A amplitude", AUTD, a, 9, 400.0 / 45000, 0},
      {"A change ratio", AUTD, a, 10, (double)(float)(100.0 / 45000), 1},
      {"A total volume", AUTD, a, 11, 600},
      {"A count / unit 10", AUTD, a, 12, 100},
      {"A turnover", AUTD, a, 13, 120000},
      {"A volume ratio", AUTD, a, 14, 600.0 * 241 / (11 * 5000) * 100, 1},
      {"A price at 76", AUTD, a, 15, 45060, 1},
      {"A -1 at 80", AUTD, a, 16, std::nullopt},
      {"count at 16 up", AUTD, a, 17, 7, 1},
      {"count at 20 down", AUTD, a, 18, 8, -1},
      {"A open interest", AUTD, a, 19, 5000},
      {"interest below the 88 value gives 0", AUTD, a, 20, 0},
      {"A at 88", AUTD, a, 21, 5200},
      {"count at 28", AUTD, a, 22, 9},
      {"bid-ask difference", AUTD, a, 23, 15000 - 3500},
      {"bid-ask ratio", AUTD, a, 24, 11500.0 / 18500, 1},
      {"bid 1", AUTD, a, 25, 45090, 1},
      {"ask 1", AUTD, a, 26, 45110, 1},
      {"bid volume 1 / divisor", AUTD, a, 27, 10},
      {"ask volume 1 / divisor", AUTD, a, 28, 5},
      {"bid 2", AUTD, a, 29, 45080, 1},
      {"ask 2", AUTD, a, 30, 45120, 1},
      {"bid volume 2", AUTD, a, 31, 20},
      {"ask volume 5", AUTD, a, 44, 9},
      {"bid 5", AUTD, a, 41, 45050, 1},
      {"no field 45", AUTD, a, 45, std::nullopt},
      {"no field 64", AUTD, a, 64, std::nullopt},
      {"name", AUTD, a, 65, std::nullopt, 0, "黄金延期"},
      {"display code", AUTD, a, 66, std::nullopt, 0, "AUTD"},
      {"trading", AUTD, a, 67, std::nullopt, 0, "交易中"},
      {"date", AUTD, a, 68, std::nullopt, 0, "12/17"},
      {"time", AUTD, a, 69, std::nullopt, 0, "09:39:30"},
      {"arrow change", AUTD, a, 70, 100, 1},
      {"type -1", AUTD, a, -1, std::nullopt, 0, "", 0},
      {"type 71", AUTD, a, 71, std::nullopt, 0, "", 0},
      // layout B
      {"latest equal to the reference", AU9999, b, 0, 44000, 0},
      {"change 0 at the reference", AU9999, b, 8, 0, 0},
      {"ratio 0 at the reference", AU9999, b, 10, 0, 0},
      {"B previous close from the stock record", AU9999, b, 4, 44000, 0},
      {"B has no price at 60", AU9999, b, 5, std::nullopt},
      {"B has no settlement", AU9999, b, 6, std::nullopt},
      {"B average at 140", AU9999, b, 7, 44010, 1},
      {"B unit 0 counts as 1", AU9999, b, 12, 77},
      {"B turnover float", AU9999, b, 13, 15000},
      {"B open interest none", AU9999, b, 19, std::nullopt},
      {"B bid 1 at 56", AU9999, b, 25, 43990, -1},
      {"B ask volume 1 at 100", AU9999, b, 28, 2},
      {"B ask volume 2 -1 absent", AU9999, b, 32, std::nullopt},
      {"B ask 2", AU9999, b, 30, 44020, 1},
      {"B bid-ask difference (-1 summed as it stands)", AU9999, b, 23, 2500 - 199},
      {"latest 0 without region", AU9999, b0, 0, 0, 0},
      {"change 0 without region", AU9999, b0, 8, 0, 0},
      {"ratio 0 without region", AU9999, b0, 10, 0, 0},
      {"latest 0 with region", AUPR, pr0, 0, 0, -1},
      {"change with region", AUPR, pr0, 8, -44000, -1},
      {"ratio with region", AUPR, pr0, 10, -1, -1},
      {"volume marked invalid", AUNV, nv, 11, std::nullopt},
      {"volume marked invalid: ratio", AUNV, nv, 14, std::nullopt},
      // category 2: no volume, depth volumes 2 to 5 still shown
      {"cat 2 total volume", XAU, xau, 11, std::nullopt},
      {"cat 2 count", XAU, xau, 12, std::nullopt},
      {"cat 2 turnover", XAU, xau, 13, std::nullopt},
      {"cat 2 volume ratio", XAU, xau, 14, std::nullopt},
      {"cat 2 bid volume 1", XAU, xau, 27, std::nullopt},
      {"cat 2 ask volume 1", XAU, xau, 28, std::nullopt},
      {"cat 2 bid volume 2", XAU, xau, 31, 4},
      {"cat 2 ask volume 5", XAU, xau, 44, 0},
      {"cat 2 average", XAU, xau, 7, std::nullopt},
      {"cat 2 latest", XAU, xau, 0, 265100, 1},
      // category 3, 56 bytes
      {"cat 3 latest", USDCNY, c, 0, 71100, 1},
      {"cat 3 high", USDCNY, c, 1, 71200, 1},
      {"cat 3 low", USDCNY, c, 2, 70800, -1},
      {"cat 3 open", USDCNY, c, 3, 70900, -1},
      {"cat 3 previous close", USDCNY, c, 4, 71000, 0},
      {"cat 3 bid", USDCNY, c, 25, 71090, 1},
      {"cat 3 ask", USDCNY, c, 26, 71110, 1},
      {"cat 3 volume", USDCNY, c, 11, std::nullopt},
      {"cat 3 count", USDCNY, c, 12, std::nullopt},
      {"cat 3 turnover", USDCNY, c, 13, std::nullopt},
      {"cat 3 volume ratio", USDCNY, c, 14, std::nullopt},
      {"cat 3 interest", USDCNY, c, 19, std::nullopt},
      {"cat 3 increase", USDCNY, c, 20, std::nullopt},
      {"cat 3 at 88", USDCNY, c, 21, std::nullopt},
      {"cat 3 difference", USDCNY, c, 23, std::nullopt},
      {"cat 3 ratio", USDCNY, c, 24, std::nullopt},
      {"cat 3 bid volume 1", USDCNY, c, 27, std::nullopt},
      {"cat 3 bid 2", USDCNY, c, 29, std::nullopt},
      {"cat 3 ask volume 5", USDCNY, c, 44, std::nullopt},
      // category 4 (layout D) and category 0
      {"D latest", IDX, d, 0, 1200, 1},
      {"D bid 1", IDX, d, 25, std::nullopt},
      {"D count / unit 3 (no stock information: no volume)", IDX, d, 12, std::nullopt},
      {"cat 0 latest is 0", ZERO, zero, 0, 0, 0},
      {"cat 0 previous close 0", ZERO, zero, 4, 0, 0},
      // -1 values
      {"total volume -1", AUTD, minus, 11, std::nullopt},
      {"interest -1", AUTD, minus, 19, std::nullopt},
      {"increase with interest -1", AUTD, minus, 20, std::nullopt},
      {"bid 1 -1", AUTD, minus, 25, std::nullopt},
      {"ask volume 1 -1", AUTD, minus, 28, std::nullopt},
      {"type 17 at 0 still up", AUTD, zeroPair, 17, 0, 1},
      {"type 18 at 0 still down", AUTD, zeroPair, 18, 0, -1},
      {"time at 1440", LATE, late1440, 69, std::nullopt, 0, "00:00:30"},
      {"time past the day", LATE, latePast, 69, std::nullopt, 0, ""},
      // a record shorter than its layout
      {"short record: latest inside", AUTD, LayoutA(100), 0, 45100, 1},
      {"short record: previous close at 108 past it", AUTD, LayoutA(100), 4, std::nullopt},
      {"short record: bid 1 past it", AUTD, LayoutA(100), 25, std::nullopt},
      {"short record: difference past it", AUTD, LayoutA(100), 23, std::nullopt},
      {"no record: name still", AUTD, "", 65, std::nullopt, 0, "黄金延期"},
      {"no record: latest", AUTD, "", 0, std::nullopt},
  };
  for (const Row& r : rows) {
    // Starts at a value no row expects, so a result left unset would show up.
    int ran = -1;
    st_quote_calc_info c = Run(r, &ran);
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ran, r.ran);
    EXPECT_EQ(c.nFieldId, 7);
    // Validity is asserted before the number is read. The tolerance is relative for large values,
    // 0.00012 for 120000, and 1e-9 for anything below 1.
    if (r.value) {
      ASSERT_FALSE(c.value.IsInvalid());
      EXPECT_NEAR(c.value.GetDouble(), *r.value, 1e-9 * std::max(1.0, std::fabs(*r.value)));
    } else {
      EXPECT_TRUE(c.value.IsInvalid()) << c.value.GetDouble();
    }
    EXPECT_EQ(c.nDirection, r.dir);
    EXPECT_STREQ((const char*)c.strText, r.text);
  }
}

// Init gathers from the record, market and stock what the calculators share: unit, reference
// price, price unit, decimals and minute count.
TEST_F(QuoteCalc, InitTakesUnitReferenceAndDecimals) {
  std::string a = LayoutA(), c = LayoutC();
  st_realtime_entry ea{(BYTE*)a.data(), (int)a.size()}, ec{(BYTE*)c.data(), (int)c.size()};
  st_market_info* au = GetMarketData()->GetMarket(0x6100);
  CStockKind ka(code_of(0x6100, "AUTD")), kc(code_of(0x8100, "USDCNY"));
  st_quote_calc_info i;
  i.Init(&ea, au, au->GetStock("AUTD"), &ka);
  // Comes from offset 84 of the record.
  EXPECT_EQ(i.nUnit, 10);
  EXPECT_EQ(i.nRefPrice, 45000);  // child type 3: the previous settlement
  EXPECT_EQ(i.nPriceUnit, 100);
  EXPECT_EQ(i.nDecimal, 2);
  // The factor 241 in the table's volume ratio row is this count.
  EXPECT_EQ(i.nMinuteCount, 241);
  EXPECT_EQ(i.pStockInfo, au->FindStock("AUTD"));
  st_market_info* fx = GetMarketData()->GetMarket(0x8100);
  st_quote_calc_info j;
  j.Init(&ec, fx, fx->GetStock("USDCNY"), &kc);
  EXPECT_EQ(j.nUnit, 1);  // layout C has no unit
  EXPECT_EQ(j.nRefPrice, 71000);
  EXPECT_EQ(j.nDecimal, 4);
  // j held a record before, so this also shows that the old pointer is dropped and the unit
  // returns to 1.
  j.InitNoRecord(fx, fx->GetStock("USDCNY"), &kc);
  EXPECT_EQ(j.pRealtime, nullptr);
  EXPECT_EQ(j.nUnit, 1);
  // The copy has to stand on its own: changing its text and resetting the original must not affect
  // what it holds.
  st_quote_calc_info copy = i;
  copy.strText = "x";
  i.Reset(3);
  EXPECT_EQ(copy.nUnit, 10);
  EXPECT_STREQ((const char*)copy.strText, "x");
  EXPECT_EQ(i.nFieldId, 3);
  EXPECT_TRUE(i.value.IsInvalid());
  // Valid types run from 0 to 70; the neighbours on both sides give null instead of reading
  // outside the table.
  EXPECT_EQ(GetQuoteCalcTable().GetCalc(-1), nullptr);
  EXPECT_EQ(GetQuoteCalcTable().GetCalc(71), nullptr);
  EXPECT_NE(GetQuoteCalcTable().GetCalc(70), nullptr);
}

// Amplitude and change ratio divide by the reference price, and the bid-ask ratio by the sum of
// both depth totals. With a divisor of 0 the result must be invalid rather than infinite or not a
// number.
TEST_F(QuoteCalc, RatiosWithoutADefinedResultGiveNoValue) {
  st_market_info* au = GetMarketData()->GetMarket(0x6100);
  // This changes the contract in the store, and has to happen before Init reads the reference
  // price.
  au->FindStock("AUPR")->SetPreClose(0);  // price region on, reference price 0
  std::string pr = LayoutB(0x6100, "AUPR", 44100);
  std::string empty = record(0x6100, "AU9999", 144, {{44, 44000}});  // depth totals 0
  st_realtime_entry e1{(BYTE*)pr.data(), (int)pr.size()}, e2{(BYTE*)empty.data(), (int)empty.size()};
  CStockKind k1(code_of(0x6100, "AUPR")), k2(code_of(0x6100, "AU9999"));
  struct Case {
    st_realtime_entry* e;
    const char* code;
    CStockKind* kind;
    int type;
  } cases[] = {{&e1, "AUPR", &k1, 9}, {&e1, "AUPR", &k1, 10}, {&e2, "AU9999", &k2, 24}};
  for (const Case& c : cases) {
    st_quote_calc_info info;
    info.Init(c.e, au, au->GetStock(c.code), c.kind);
    info.Reset(1);
    // Calc returns 1 although no value results: the return tells that a calculator ran, not that
    // it succeeded.
    EXPECT_EQ(GetQuoteCalcTable().Calc(c.type, info), 1);
    EXPECT_TRUE(info.value.IsInvalid()) << c.type << " " << info.value.GetDouble();
  }
  // the difference of the same totals is 0
  st_quote_calc_info info;
  // A difference needs no division, so totals of 0 give a valid 0 where the ratio gives nothing.
  info.Init(&e2, au, au->GetStock("AU9999"), &k2);
  GetQuoteCalcTable().Calc(23, info);
  EXPECT_EQ(info.value.GetDouble(), 0.0);
}

// Depth volumes are divided by the market's price unit, normally 1000 / 100 = 10. With a unit of 0
// they must come out invalid instead of dividing by zero.
TEST_F(QuoteCalc, PriceDivisorZeroGivesNoVolume) {
  st_market_info* au = GetMarketData()->GetMarket(0x6100);
  // Offset 58 holds the price unit; it is cleared before Init so that the contexts pick up the 0.
  QPutU16(au->GetBlock() + 58, 0);
  std::string a = LayoutA();
  st_realtime_entry e{(BYTE*)a.data(), (int)a.size()};
  CStockKind k(code_of(0x6100, "AUTD"));
  // First bid and ask volumes, then the second bid and the fifth ask, so that both the top level
  // and the deeper levels are covered.
  for (int type : {27, 28, 31, 44}) {
    st_quote_calc_info c;
    c.Init(&e, au, au->GetStock("AUTD"), &k);
    c.Reset(1);
    EXPECT_EQ(GetQuoteCalcTable().Calc(type, c), 1);
    EXPECT_TRUE(c.value.IsInvalid()) << type;
  }
  st_quote_calc_info c;
  c.Init(&e, au, au->GetStock("AUTD"), &k);
  GetQuoteCalcTable().Calc(14, c);  // the volume ratio multiplies by the divisor: 0
  EXPECT_EQ(c.value.GetDouble(), 0.0);
}

}  // namespace
