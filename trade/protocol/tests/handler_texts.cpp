// Order texts, code mappings and formatting helpers, in tables.
#include <cmath>
#include <string>

#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "GlobalFunc.h"
#include "InstMgr.h"
#include "GDIMgr.h"
#include "OtherCfgMgr.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "TradeHandler.h"
#include "trade_fixture.h"

namespace {

using namespace global_func;

// The rows put kind first, but TradeType takes direction first, hence TradeType(c.dir, c.kind)
// below. Kind picks the market: 1 gives "00", 2 gives "01" and 3 to 9 give "02". Kinds 2 and 3 set
// the offset flag to "0", kinds 4 to 7 set it and cov_type to "1", and kinds 8 and 9 fill only the
// delivery flag. Direction and kind work separately: {0, 1} still yields "b" with the rest empty,
// and {3, 0} still yields "02" and "0" with no side.
TEST(OrderTexts, SetOrderTradeTypeByKindAndDirection) {
  struct Case {
    int kind, dir;
    const char *market, *bs, *offset, *cov, *deli;
  } cases[] = {
      {1, 1, "00", "b", "", "", ""},   {1, 2, "00", "s", "", "", ""},   {2, 1, "01", "b", "0", "", ""},
      {2, 2, "01", "s", "0", "", ""},  {3, 1, "02", "b", "0", "", ""},  {4, 2, "02", "s", "1", "1", ""},
      {5, 2, "02", "s", "1", "1", ""}, {6, 1, "02", "b", "1", "1", ""}, {7, 2, "02", "s", "1", "1", ""},
      {8, 1, "02", "b", "", "", "1"},  {9, 2, "02", "s", "", "", "2"},  {0, 1, "", "b", "", "", ""},
      {3, 0, "02", "", "0", "", ""},
  };
  for (const Case& c : cases) {
    // A new request for each row keeps fields set by an earlier row from showing up where the
    // table expects an empty text.
    Req400101 req;
    CTradeHandler::SetOrderTradeType(req, TradeType(c.dir, c.kind));
    EXPECT_EQ(req.b_market_id, c.market) << c.kind << "/" << c.dir;
    EXPECT_EQ(req.bs, c.bs) << c.kind << "/" << c.dir;
    EXPECT_EQ(req.offset_flag, c.offset) << c.kind << "/" << c.dir;
    EXPECT_EQ(req.cov_type, c.cov) << c.kind << "/" << c.dir;
    EXPECT_EQ(req.deli_flag, c.deli) << c.kind << "/" << c.dir;
  }
}

// Exchange code by kind, direction and exchange. Kind 3 runs 4041, 4042 for directions 1, 2, but
// kind 4 runs the other way: direction 2 gives 4043 and direction 1 gives 4044. The row {4, 0, 1}
// shows that a missing direction falls to 4043 as well. The rows with kinds 5, 6, 7 and 0, and the
// one with exchange 2, have no code and give an empty text.
TEST(OrderTexts, ExchCodes) {
  struct Case {
    int kind, dir, exch;
    const char* code;
  } cases[] = {{1, 1, 1, "4011"}, {1, 2, 1, "4012"}, {2, 1, 1, "4021"}, {2, 2, 1, "4022"}, {3, 1, 1, "4041"},
               {3, 2, 1, "4042"}, {4, 2, 1, "4043"}, {4, 1, 1, "4044"}, {8, 1, 1, "4045"}, {8, 2, 1, "4046"},
               {9, 1, 1, "4047"}, {9, 2, 1, "4048"}, {5, 1, 1, ""},     {6, 2, 1, ""},     {7, 1, 1, ""},
               {1, 1, 2, ""},     {4, 0, 1, "4043"}, {0, 1, 1, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(GetExchCode(TradeType(c.dir, c.kind), c.exch), c.code) << c.kind << "/" << c.dir << "/" << c.exch;
}

TEST(OrderTexts, CodeMappings) {
  // The market number is not the numeric value of its code: 1 maps to "02" and 2 to "01". Swapping
  // the two would send deferred orders under the wrong market.
  EXPECT_EQ(GetMarketIdCode(0), "00");
  EXPECT_EQ(GetMarketIdCode(1), "02");
  EXPECT_EQ(GetMarketIdCode(2), "01");
  EXPECT_EQ(GetMarketIdCode(4), "99");
  EXPECT_EQ(GetMarketIdCode(6), "");
  // This index is another numbering than the market code, and it does not follow the order of its
  // argument: 1 gives 0, 7 gives 1 and 0 gives 6.
  EXPECT_EQ(GetMarketIndex(1), 0);
  EXPECT_EQ(GetMarketIndex(2), 2);
  EXPECT_EQ(GetMarketIndex(0), 6);
  EXPECT_EQ(GetMarketIndex(7), 1);
  // The side is matched by case, so "B" counts as no side. That 0 then passes through
  // GetOppositeBS unchanged instead of turning into a real side.
  EXPECT_EQ(ParseBS("b"), 1);
  EXPECT_EQ(ParseBS("B"), 0);
  EXPECT_EQ(GetOppositeBS(1), 2);
  EXPECT_EQ(GetOppositeBS(0), 0);
  // For kinds 3 to 7 the two functions must stay inverse to each other, so a change to one table
  // needs the same change in the other. An unknown code parses to 0.
  for (int kind : {3, 4, 5, 6, 7}) EXPECT_EQ(ParseDeferKindCode(GetDeferKindCode(kind)), kind);
  EXPECT_EQ(GetDeferKindCode(7), "2");
  EXPECT_EQ(ParseDeferKindCode("9"), 0);
  EXPECT_EQ(ParseDeliKind("1"), 9);
  EXPECT_EQ(ParseDeliKind(""), 0);
  EXPECT_EQ(GetVarietyTypeCode(2), "3");
  EXPECT_EQ(GetPriceKindCode(1), "2");
  EXPECT_EQ(GetPriceKindCode(4), "");
}

TEST(OrderTexts, Predicates) {
  // The same state can pass or fail depending on the first argument: "7" is accepted for 3 and 8
  // but refused for 1.
  EXPECT_TRUE(IsInstStateAllowed(3, "7"));
  EXPECT_FALSE(IsInstStateAllowed(1, "7"));
  EXPECT_FALSE(IsInstStateAllowed(8, "5"));
  EXPECT_TRUE(IsInstStateAllowed(8, "7"));
  EXPECT_TRUE(IsInstStateAllowed(9, "9"));
  EXPECT_FALSE(IsInstStateAllowed(5, "5"));
  EXPECT_TRUE(IsMarketPriceType("4"));
  EXPECT_FALSE(IsMarketPriceType("2"));
  EXPECT_TRUE(IsDeferMarketKind(9));
  EXPECT_FALSE(IsDeferMarketKind(2));
  EXPECT_TRUE(IsOrderStatusInFilter("p", 1));
  EXPECT_TRUE(IsOrderStatusInFilter("d", 2));
  EXPECT_FALSE(IsOrderStatusInFilter("c", 2));
  EXPECT_FALSE(IsOrderStatusInFilter("c", 4));
  // The two flags give four separate modes. A false first flag adds 2 and a false second flag adds
  // 1, so (false, true) is 2 and (false, false) is 3.
  EXPECT_EQ(GetTipsShowMode(true, true), 0);
  EXPECT_EQ(GetTipsShowMode(true, false), 1);
  EXPECT_EQ(GetTipsShowMode(false, true), 2);
  EXPECT_EQ(GetTipsShowMode(false, false), 3);
  // Prices this close count as equal: a gap of 0.0005 gives 3, while a gap of 0.01 gives 4 when
  // the second price is higher and 5 when the first is.
  EXPECT_EQ(ComparePriceType(1.0, 1.0005), 3);
  EXPECT_EQ(ComparePriceType(1.0, 1.01), 4);
  EXPECT_EQ(ComparePriceType(1.01, 1.0), 5);
  // The gap of 1 is larger than the 0.5 passed as third argument, so the sign of the difference
  // decides the result.
  EXPECT_EQ(CompareDouble(2.0, 1.0, 0.5), 1);
  EXPECT_EQ(CompareDouble(1.0, 2.0, 0.5), -1);
}

class OrderTextsLanguage : public zytrade::TradeFolder {
 protected:
  // The base folder is set up first, then the texts are loaded, so that each test body finds
  // gLanguageMgr filled.
  void SetUp() override {
    TradeFolder::SetUp();
    gLanguageMgr.LoadTexts();
  }
};

TEST_F(OrderTextsLanguage, DisplayTexts) {
  // An empty or unknown type is shown as a normal order, as "x9z" below proves; "A81" and "21"
  // lead to the forced and the failed text.
  EXPECT_EQ(GetOrderTypeText("1"), "正常报单");
  EXPECT_EQ(GetOrderTypeText(""), "正常报单");
  EXPECT_EQ(GetOrderTypeText("A81"), "强平报单");
  EXPECT_EQ(GetOrderTypeText("21"), "失败报单");
  EXPECT_EQ(GetOrderTypeText("x9z"), "正常报单");
  EXPECT_EQ(GetTriggerPriceTypeText(2), "买一价");
  // A number without a text gives an empty string, not a fallback text; the same holds for the
  // compare type 6 and the pre-order kind 5 below.
  EXPECT_EQ(GetTriggerPriceTypeText(4), "");
  EXPECT_EQ(GetLongShortText(false), "空仓");
  EXPECT_EQ(GetCompareTypeText(1), ">=");
  EXPECT_EQ(GetCompareTypeText(6), "");
  EXPECT_EQ(GetPreOrderKindText(2, true), "止盈单（服务器）");
  EXPECT_EQ(GetPreOrderKindText(4, false), "自动预埋单（本地）");
  EXPECT_EQ(GetPreOrderKindText(5, false), "");
}

// The second argument is the market number, and only a prefix of that market is removed. Market 1
// knows a short and a long prefix, both tried here. A prefix of another market, or an unknown
// market such as 5, leaves the text whole, and a text that is nothing but the prefix becomes
// empty.
TEST(OrderTexts, StripTradeTypePrefix) {
  EXPECT_EQ(StripTradeTypePrefix("延期中立仓申报", 1), "中立仓申报");
  EXPECT_EQ(StripTradeTypePrefix("现货延期交收开多仓", 1), "开多仓");
  EXPECT_EQ(StripTradeTypePrefix("现货实盘买", 0), "买");
  EXPECT_EQ(StripTradeTypePrefix("现货即期卖", 2), "卖");
  EXPECT_EQ(StripTradeTypePrefix("现货即期卖", 0), "现货即期卖");
  EXPECT_EQ(StripTradeTypePrefix("现货实盘", 0), "");
  EXPECT_EQ(StripTradeTypePrefix("现货实盘买", 5), "现货实盘买");
}

TEST(OrderTexts, Numbers) {
  EXPECT_EQ(FormatDouble(0.0000004, 2), "0.00");
  // A negative value that rounds to zero loses its sign, so "-0.00" is not shown.
  EXPECT_EQ(FormatDouble(-0.0000004, 2), "0.00");
  EXPECT_EQ(FormatDouble(1.005, 1), "1.0");
  EXPECT_EQ(FormatDouble(3.0, 0), "3");
  double v = 0;
  EXPECT_TRUE(ParseScientific("1.5E2", v));
  EXPECT_DOUBLE_EQ(v, 150.0);
  EXPECT_TRUE(ParseScientific("15E2", v));
  EXPECT_DOUBLE_EQ(v, 1500.0);
  EXPECT_TRUE(ParseScientific("2.5E-1", v));
  EXPECT_DOUBLE_EQ(v, 0.25);
  // A marker value: the three failed parses below must leave the output argument untouched, so it
  // still has to be 7 afterwards.
  v = 7;
  // The exponent must be a whole number behind a capital E. A fraction, a small "e" or a missing
  // exponent makes the parse fail.
  EXPECT_FALSE(ParseScientific("1E2.5", v));
  EXPECT_FALSE(ParseScientific("1.5e2", v));
  EXPECT_FALSE(ParseScientific("150", v));
  EXPECT_EQ(v, 7);
  std::string t = "1.5E2";
  // The text is rewritten in place with six decimals, but only if it has an exponent; "12.5" below
  // stays as it is.
  NormalizeScientific(t);
  EXPECT_EQ(t, "150.000000");
  t = "12.5";
  NormalizeScientific(t);
  EXPECT_EQ(t, "12.5");
  FieldFormat f;
  EXPECT_EQ(f.nFormatType, 0);
  EXPECT_EQ(f.GetDefaultText(), "");
  f.SetDefaultText("b_market_id");
  EXPECT_EQ(f.GetDefaultText(), "b_market_id");
}

// ---------------------------------------------------------------- formatting

TEST(Formatting, NumberTexts) {
  // Trailing zeros are dropped down to minDec and missing decimals are padded up to it, so
  // "-1234.5000" with 2/4 gives "-1,234.50". Digits beyond maxDec are cut, not rounded:
  // "1234.5678" with 2/2 ends in .56. A maxDec of 0 sets no limit, which is why "5.1234" with 3/0
  // keeps all four decimals. An empty text has no integer digit to show and gives ".00".
  struct Case {
    const char* text;
    bool grouping;
    int minDec, maxDec;
    const char* out;
  } cases[] = {
      {"-1234.5000", true, 2, 4, "-1,234.50"}, {"-1234.5000", true, 0, 1, "-1,234.5"},
      {"1234.5678", true, 2, 2, "1,234.56"},   {"9876543", true, 0, 0, "9,876,543"},
      {"9876543", false, 2, 2, "9876543.00"},  {"123", true, 2, 2, "123.00"},
      {"1234.", true, 0, 0, "1,234"},          {"0.1200", true, 0, 0, "0.12"},
      {"5.1234", true, 3, 0, "5.1234"},        {"", true, 2, 2, ".00"},
      {"-", true, 0, 0, "-"},                  {"123456.789", true, 0, 2, "123,456.78"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumberText(c.text, c.grouping, c.minDec, c.maxDec), c.out) << c.text << " " << c.minDec << "/" << c.maxDec;
  // Unlike FormatNumberText, which gives ".00" for an empty text, this one supplies the leading
  // zero.
  EXPECT_EQ(FormatNumberStr("", 2), "0.00");
  EXPECT_EQ(FormatNumberStr("1.5E3", 4), "1,500.00");
  EXPECT_EQ(FormatNumberStr("1234567.891", 2), "1,234,567.89");
  EXPECT_EQ(FormatMoney(1234.5, 2), "1,234.50");
  EXPECT_EQ(FormatNumber(-0.0000001, 2), "0.00");
  EXPECT_EQ(FormatNumber(1234.567, 2), "1,234.57");  // printed with 2 decimals first
  EXPECT_EQ(FormatPercent("0.1234", 2), "12.34%");
  EXPECT_EQ(FormatPrice3(2.0), "2.000");
  // The integer counts thousandths: 1234567 becomes 1234.567, and 1000 becomes "1" because
  // trailing zeros and the point are dropped.
  EXPECT_EQ(FormatThousandths(1234567), "1234.567");
  EXPECT_EQ(FormatThousandths(1000), "1");
  EXPECT_EQ(FormatAmountCell("1.5E3"), "1,500.00");
  EXPECT_EQ(FormatAmountCell("1234"), "1,234.00");
  EXPECT_EQ(FormatAmountCell2("1234.5"), "1,234.50");
  // Decimals are counted after rounding to six places, without trailing zeros. So 0.000012 has 6,
  // while 0.0000004 becomes 0.000000 and 0.9999996 becomes 1.000000, and both have none.
  EXPECT_EQ(CountDecimals(0.01), 2);
  EXPECT_EQ(CountDecimals(5.0), 0);
  EXPECT_EQ(CountDecimals(0.05), 2);
  EXPECT_EQ(CountDecimals(1.5), 1);
  EXPECT_EQ(CountDecimals(0.0000004), 0);
  EXPECT_EQ(CountDecimals(0.000012), 6);
  EXPECT_EQ(CountDecimals(-2.125), 3);
  EXPECT_EQ(CountDecimals(0.9999996), 0);
  // The sum is cut towards zero, not rounded: 4.3 gives 4 and -1.7 gives -1.
  EXPECT_EQ(SumToInt(1.7, 2.6), 4);
  EXPECT_EQ(SumToInt(-1.7, 0), -1);
  EXPECT_EQ(TextToInt("12abc"), 12);
  EXPECT_EQ(TextToInt("4294967297"), 1);  // cut to 32 bits
  EXPECT_EQ(RemoveComma("1,234,5"), "12345");
  // The point counts as a character, so "1.23" makes 4.
  EXPECT_EQ(CountWithoutTrailingZeros("1.2300"), 4);
}

TEST(Formatting, MoneyToChinese) {
  // The amount is worked out in fen. A whole yuan amount ends in 整, and a missing jiao before fen
  // is bridged by 零, as in 10.05. Fifteen digits of fen still convert, sixteen give an empty text,
  // and so does a negative amount.
  struct Case {
    double yuan;
    const char* out;
  } cases[] = {
      {1, "壹元整"},
      {0.5, "伍角"},
      {10.05, "壹拾元零伍分"},
      {100000, "壹拾万元整"},
      {1000000000, "壹拾亿元整"},
      {-1, ""},
      {12345678901234.56, ""},  // 16 digits of fen
      {1234567890123.45, "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"},
      {123456789012.34, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
      {0, ""},  // no digit gets a unit
      {100000001, "壹亿零壹元整"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoneyToChinese(c.yuan), c.out) << c.yuan;
  // NaN compares false with everything, so a plain range check alone would not catch it.
  EXPECT_EQ(MoneyToChinese(NAN), "");
}

TEST(Formatting, DatesAndTimes) {
  // Only a text of eight characters is split into year, month and day; other lengths come back
  // unchanged.
  EXPECT_EQ(FormatDateText("20261217"), "2026-12-17");
  EXPECT_EQ(FormatDateText("2026121"), "2026121");
  EXPECT_EQ(FormatDateText(""), "");
  // A text with a colon passes through. Digits are filled with zeros on the left to six and then
  // split, so "130" becomes 000130 and reads 00:01:30. Of longer texts the last six digits count:
  // "99123456" gives 12:34:56.
  struct Case {
    const char *text, *out;
  } cases[] = {{"12:00", "12:00"}, {"130", "00:01:30"}, {"93005", "09:30:05"}, {"5", "00:00:05"},
               {"", "00:00:00"},   {"1530", "00:15:30"}, {"123456", "12:34:56"}, {"99123456", "12:34:56"}};
  for (const Case& c : cases) EXPECT_EQ(FormatTimeText(c.text), c.out) << c.text;
  SYSTEMTIME st = {};
  st.wHour = 9;
  st.wMinute = 5;
  EXPECT_EQ(FormatHourMinute(st), "09:05");
  // The clock's value changes, so only the length is checked: six digits without separators here,
  // eight characters with them below.
  EXPECT_EQ(GetLocalTimeText(false).size(), 6u);
  EXPECT_EQ(GetCurTimeText().size(), 8u);
}

TEST(Formatting, TextsAndChecks) {
  // Columns count from 0 and there is no zero letter, so the width grows after Z: 25 is "Z", 26 is
  // "AA", and 702 (26 + 676) is the first with three letters. A negative number gives an empty
  // text.
  struct Case {
    int n;
    const char* letters;
  } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(ColumnLetters(c.n), c.letters) << c.n;
  // An empty text passes as all digits, so a caller that needs at least one digit has to check for
  // that itself.
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_TRUE(IsTenDigitNumber("0100000001"));
  EXPECT_FALSE(IsTenDigitNumber(""));
  EXPECT_TRUE(IsMobileNumber("13800000000"));
  EXPECT_FALSE(IsMobileNumber("1380000000a"));
  EXPECT_EQ(GetFirstChar(""), 0);
  EXPECT_EQ(GetFirstChar("xy"), 'x');
  EXPECT_EQ(CutAfterLastDot("a.b.c"), "a.b");
  EXPECT_EQ(CutAfterLastDot("abc"), "abc");
}

TEST(Formatting, UrlDecodeToAnsi) {
  // An upper-case %0A becomes a carriage return and line feed, whereas %0a gives the bare line
  // feed. Broken escapes such as "50%", "x%4" and "%zz1" stay as written. The three UTF-8 bytes E4
  // B8 AD join into the one character 中.
  struct Case {
    const char *text, *out;
  } cases[] = {
      {"a+b%0Ac", "a b\r\nc"}, {"50%", "50%"},   {"x%4", "x%4"},   {"%41%42", "AB"},
      {"%zz1", "%zz1"},        {"%0a", "\n"},    {"%E4%B8%AD", "中"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlDecodeToAnsi(c.text), c.out) << c.text;
}

class FormattingShipped : public zytrade::TradeFolder {};

TEST_F(FormattingShipped, BankNamesAndColours) {
  gOtherCfgMgr.Load();
  const CBankInfoCfg* bank = gOtherCfgMgr.FindBank("1");
  ASSERT_NE(bank, nullptr);
  // The bank is stored under "1" but found by "0001", so leading zeros do not matter. A code
  // without a bank is shown as it is.
  EXPECT_EQ(GetBankName("0001"), bank->get_name());
  EXPECT_EQ(GetBankName("9999"), "9999");
  // The manager is global and outlives the test, so its entries are dropped here.
  gOtherCfgMgr.Clear();
  ASSERT_EQ(ZYNS::gdi_mgr.Load(), 1);
  // The properties are dereferenced below, so a missing one must end the test here.
  ASSERT_TRUE(ZYNS::gdi_mgr.GetColorProperty(30) && ZYNS::gdi_mgr.GetColorProperty(31) &&
              ZYNS::gdi_mgr.GetColorProperty(29));
  EXPECT_EQ(GetUpDownColor(5), ZYNS::gdi_mgr.GetColorProperty(30)->GetColor());
  EXPECT_EQ(GetUpDownColor(4), ZYNS::gdi_mgr.GetColorProperty(31)->GetColor());
  EXPECT_EQ(GetUpDownColor(3), ZYNS::gdi_mgr.GetColorProperty(29)->GetColor());
}

}  // namespace

namespace {

class ListColumns : public zytrade::TradeFolder {};

TEST_F(ListColumns, PositionsOfTheUserKey) {
  // The indexes count from 0 into the ∧-separated lists, and the order of UserColumnIndexs is the
  // order of the result. The third ID is empty, but it still holds its place, so index 3 means
  // "d".
  WriteFile("Setting/cols.ini", "[info]\r\nAllColumnIDs=a∧b∧∧d∧\r\nAllColumnNames=甲∧乙∧丙∧丁\r\n"
                                "UserColumnIndexs=3∧0∧9∧-1∧x∧1∧\r\nEmpty=\r\n");
  const std::string ini = plat::to_windows_path((dir / "Setting/cols.ini").string());
  std::vector<std::string> out;
  global_func::GetListColumns(ini, "UserColumnIndexs", false, out);
  // 9 and -1 lie outside; "x" reads as 0
  EXPECT_EQ(out, (std::vector<std::string>{"d", "a", "a", "b"}));
  out.clear();
  // With true the same indexes pick from AllColumnNames instead of AllColumnIDs.
  global_func::GetListColumns(ini, "UserColumnIndexs", true, out);
  EXPECT_EQ(out, (std::vector<std::string>{"丁", "甲", "甲", "乙"}));
  out.clear();
  global_func::GetListColumns(ini, "Empty", true, out);
  EXPECT_TRUE(out.empty());
  WriteFile("Setting/cols.ini", "[info]\r\nAllColumnIDs=a∧∧c\r\nUserColumnIndexs=2∧1\r\n");
  global_func::GetListColumns(ini, "UserColumnIndexs", false, out);
  EXPECT_EQ(out, (std::vector<std::string>{"c", ""}));  // an empty name keeps its place
}

TEST(ListHelpers, RemoveDuplicateInstKeepsTheFirst) {
  // Entries are equal only if both name and number match, so ("a", 2) survives next to ("a", 1).
  // The order of the first appearances is kept.
  std::vector<InsInfo> v = {InsInfo("a", 1), InsInfo("b", 1), InsInfo("a", 2), InsInfo("a", 1), InsInfo("b", 1)};
  global_func::RemoveDuplicateInst(v);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], InsInfo("a", 1));
  EXPECT_EQ(v[1], InsInfo("b", 1));
  EXPECT_EQ(v[2], InsInfo("a", 2));
  // The code "99" parses to 6, though GetMarketIdCode gives "99" for 4, so not every market number
  // survives the way to text and back; 2 does.
  EXPECT_EQ(global_func::ParseMarketId("99"), 6);
  EXPECT_EQ(global_func::ParseMarketId(global_func::GetMarketIdCode(2)), 2);
}

TEST(OrderTextsByInstrument, PricesByTickAndTradeTypeTexts) {
  // Both managers are global. Entries from another test would change the decimals and texts
  // expected here, so they are emptied at the start and again at the end.
  gInstMgr.Clear();
  gCodeTableMgr.Clear();
  ProdCodeInfo au;
  au.insInfo = InsInfo("Au(T+D)", 1);
  au.dTick = 0.05;
  au.nMarket = 1;
  gInstMgr.AddInst(au);
  ProdCodeInfo ag;
  ag.insInfo = InsInfo("Ag(T+D)", 1);
  ag.dTick = 1;
  ag.nMarket = 1;
  ag.dMeasureUnit = 1000;
  gInstMgr.AddInst(ag);
  // The tick sets the decimals: 0.05 gives two, and the 1 of Ag(T+D) gives none, so 4321.4 is
  // shown as "4,321".
  EXPECT_EQ(FormatPriceByInst(1234.567, InsInfo("Au(T+D)", 1)), "1,234.57");
  EXPECT_EQ(FormatPriceByInst(4321.4, InsInfo("Ag(T+D)", 1)), "4,321");
  EXPECT_EQ(FormatPriceByInst(1234.5, InsInfo("Unknown", 1)), "1,234.50");  // tick 0.01
  EXPECT_EQ(FormatPriceNoComma(1234567.5, InsInfo("Unknown", 1)), "1234567.50");
  EXPECT_EQ(FormatPriceCell("1.5E3", InsInfo("Ag(T+D)", 1)), "1,500");
  // Lots are the amount divided by the measure unit, 5000 / 1000 = 5. A unit of 0 or an unknown
  // instrument gives 0 lots.
  EXPECT_EQ(GetLots(5000, InsInfo("Ag(T+D)", 1)), 5);
  EXPECT_EQ(GetLots(5000, InsInfo("Au(T+D)", 1)), 0);  // measure 0
  EXPECT_EQ(GetLots(5000, InsInfo("Unknown", 1)), 0);

  gCodeTableMgr.Add("exch_code", CCodeTableMgr::Entry("4041", "现货延期交收开多仓"));
  gCodeTableMgr.Add("exch_code", CCodeTableMgr::Entry("4011", "现货实盘买入"));
  gCodeTableMgr.Add("b_market_id", CCodeTableMgr::Entry("02", "延期"));
  // Direction 1 and kind 3 lead to code 4041, whose table text then loses the prefix of its
  // market; the confirm text below keeps the full table text.
  EXPECT_EQ(GetTradeTypeText(TradeType(1, 3)), "开多仓");
  EXPECT_EQ(GetTradeTypeText(TradeType(1, 1)), "买入");
  EXPECT_EQ(GetTradeTypeText(TradeType(2, 1)), "4012");  // not in the table: the code itself
  EXPECT_EQ(GetMarketIdText(1), "延期");
  EXPECT_EQ(GetVarietyTypeText(1), "1");

  OrderCommon o;
  o.insInfo = InsInfo("Au(T+D)", 1);
  o.tradeType = TradeType(1, 3);
  o.dPrice = 300.05;
  o.nAmount = 3;
  EXPECT_EQ(FormatOrderPrice(o), "300.05");
  EXPECT_EQ(FormatOrderConfirmShort(o), "下单: Au(T+D) 现货延期交收开多仓 3手 价格: 300.05");
  o.tradeType = TradeType(1, 8);
  // Kind 8 has no price to show: the cell gets "--", and the short confirm text leaves out the
  // price part altogether.
  EXPECT_EQ(FormatOrderPrice(o), "--");
  EXPECT_EQ(FormatOrderConfirmShort(o), "下单: Au(T+D) 4045 3手");
  o.tradeType = TradeType(1, 3);
  o.strOrderType = "5";
  EXPECT_EQ(FormatOrderPrice(o), "--");

  // default order prices: bid1 or ask1 by side, last, then lastSettle / lastClose by kind
  ProdCodeInfo spot;
  spot.insInfo = InsInfo("Au99.99", 1);
  spot.nMarket = 0;
  gInstMgr.AddInst(spot);
  QtCommon q;
  q.insInfo = InsInfo("Au(T+D)", 1);
  q.bid[0] = 10;
  q.ask[0] = 11;
  q.last = 12;
  q.lastSettle = 13;
  q.lastClose = 14;
  double price = -1;
  // Direction 2, a sale, starts from the best bid, and direction 1, a purchase, from the best ask.
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 2), 0);
  EXPECT_EQ(price, 10);
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 1), 0);
  EXPECT_EQ(price, 11);
  q.ask[0] = 0.0000005;  // counts as zero
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 1), 0);
  EXPECT_EQ(price, 12);
  q.last = 0;
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 1), 0);
  EXPECT_EQ(price, 13);  // deferred: last settlement
  q.insInfo = InsInfo("Au99.99", 1);
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 1), 0);
  EXPECT_EQ(price, 14);  // spot: last close
  q.lastClose = 0;
  // With ask, last and last close all zero, a spot instrument has no price left to offer, and -1
  // tells the caller so.
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 1), -1);
  q.insInfo = InsInfo("Unknown", 1);
  EXPECT_EQ(GetDefaultOrderPrice(price, q, 1), 0);  // another kind stops after last
  EXPECT_EQ(price, 0);
  EXPECT_EQ(q.GetValue(23), 0);
  q.ask[9] = 7;
  q.bid[5] = 6;
  // The index runs over the quotation's fields: 14 reads bid[5] and 23 reads ask[9]. Indexes
  // outside, such as 24 and -1, give 0.
  EXPECT_EQ(q.GetValue(23), 7);
  EXPECT_EQ(q.GetValue(14), 6);
  EXPECT_EQ(q.GetValue(24), 0);
  EXPECT_EQ(q.GetValue(-1), 0);
  gInstMgr.Clear();
  gCodeTableMgr.Clear();
}

TEST_F(OrderTextsLanguage, OrderDetailAndConfirm) {
  OrderCommon o;
  // "Xx" is not registered, so the price gets two decimals. The type shows as 4012 only while the
  // code table has no entry for it, so leftovers in the global managers would change both texts.
  o.insInfo = InsInfo("Xx", 1);
  o.tradeType = TradeType(2, 1);
  o.dPrice = 12.5;
  o.nAmount = 4;
  EXPECT_EQ(FormatOrderDetail(o), "合约代码：Xx \r\n交易方式：4012 \r\n价格：12.50 \r\n手数：4 \r\n");
  EXPECT_EQ(FormatOrderConfirm(o), "Xx以价格12.50 4012 4手");
}

}  // namespace
