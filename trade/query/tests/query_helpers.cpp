// The shared helpers the query dialogs read: date texts to time values, integer texts, result
// cells of rows shorter than their callers read, and the starting state of the trading records.
#include <gtest/gtest.h>
#include <plat/afxcmn_tree.h>
#include <plat/userheadless.h>

#include "CustomInfo.h"
#include "FormatHelper.h"
#include "InstMgr.h"
#include "ResultTable.h"
#include "SeqNumHander.h"
#include "StopPLMgr.h"
#include "TradeContext.h"
#include "trade_fixture.h"

namespace {

// Pins down small helpers that values pass through: date texts turned into times, integers into
// text, result nodes read and written by position, and trading records in their default and reset
// states. The result tests build nodes from separated text, level 0 after each row or value and
// level 1 after each cell of a row, and read them back by index. The login test works on the
// shared trade context, where a second answer has to replace what the first one left.
const std::string kSep0 = RESULT_SEP_LEVEL0, kSep1 = RESULT_SEP_LEVEL1;

// A table node of rows, each its cells followed by the level-1 separator.
CResultNode Rows(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    std::string r;
    // Cells and rows alike end with their separator, so a row of 5 and 6 becomes 5, level 1, 6,
    // level 1, level 0.
    for (const std::string& c : row) r += c + kSep1;
    text += r + kSep0;
  }
  return CResultNode(text, 0);
}

// The helper gives local midnight. A day of up to 31 is taken in a shorter month too and carried
// over: 20230431 is one day past April 30 and becomes May 1.
TEST(DateStringToCTime, DaysAndRollOver) {
  struct Case {
    const char* text;
    int year, month, day;
  } cases[] = {
      {"20240229", 2024, 2, 29},  // a leap day
      {"20230229", 2023, 3, 1},   // rolls over into March
      {"20230431", 2023, 5, 1},
  };
  for (const Case& c : cases) {
    const CTime t = DateStringToCTime(c.text);
    struct tm want {};
    // struct tm counts years from 1900 and months from 0, so 20240229 is 124, 1 and 29.
    want.tm_year = c.year - 1900;
    want.tm_mon = c.month - 1;
    want.tm_mday = c.day;
    // A negative value lets mktime work out daylight saving for that day itself; a fixed 0 could
    // be an hour off in some time zones.
    want.tm_isdst = -1;
    EXPECT_EQ(t.GetTime(), static_cast<__time64_t>(mktime(&want))) << c.text;
    EXPECT_EQ(t.GetYear(), c.year) << c.text;
    EXPECT_EQ(t.GetMonth(), c.month) << c.text;
    EXPECT_EQ(t.GetDay(), c.day) << c.text;
    EXPECT_EQ(t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond(), 0) << c.text;
  }
}

// 0 is the answer to unusable text: a month outside 1 to 12, a day outside 1 to 31, the year 1899,
// a length other than eight, or letters.
TEST(DateStringToCTime, OutOfRangeAndWrongLengthGiveZero) {
  for (const char* text : {"20241301", "20240001", "20240132", "20240100", "18991231", "2024-02-29", "", "202402290",
                           "abcdefgh"})
    EXPECT_EQ(DateStringToCTime(text).GetTime(), 0) << text;
}

TEST(IntToCString, Decimal) {
  EXPECT_STREQ(static_cast<LPCSTR>(IntToCString(-7)), "-7");
  EXPECT_STREQ(static_cast<LPCSTR>(IntToCString(0)), "0");
  // The smallest int has no positive counterpart, so a conversion that first turned the sign would
  // overflow here. It is written as a difference because 2147483648 doesn't fit an int.
  EXPECT_STREQ(static_cast<LPCSTR>(IntToCString(-2147483647 - 1)), "-2147483648");
}

TEST(CStringToStdString, KeepsGbkBytes) {
  // Filled beforehand, so that the check shows the text being replaced and not appended to.
  std::string out = "old";
  EXPECT_EQ(CStringToStdString(out, CString("黄金")), "黄金");
  EXPECT_EQ(out, "黄金");
}

TEST(ResultCells, ShortRowsReadEmpty) {
  const CResultNode values("a" + kSep0 + "b" + kSep0 + "c" + kSep0, 0);
  EXPECT_EQ(values.GetCell(2), "c");
  // Valid positions are 0 to 2; one past the end and a negative one both read as empty text.
  EXPECT_EQ(values.GetCell(3), "");
  EXPECT_EQ(values.GetCell(-1), "");
  // the row lengths the server decides: a 306901 row read up to position 27, a 302102 row to 13
  const CResultNode rows = Rows({{"1", "2", "3", "4"}, {"5", "6"}, {"7", "8", "9", "10"}});
  EXPECT_EQ(rows.GetSubCell(2, 3), "10");
  // Row 1 has only two cells although its neighbours have four, so the reader has to go by each
  // row's own length.
  EXPECT_EQ(rows.GetSubCell(1, 3), "");
  EXPECT_EQ(rows.GetSubCell(1, 27), "");
  EXPECT_EQ(rows.GetSubCell(1, 13), "");
  EXPECT_EQ(rows.GetSubCell(3, 0), "");
  EXPECT_EQ(rows.GetCell(0), "");  // a row is no value
}

TEST(ResultCells, SetThenGetAndOutOfRangeChangesNothing) {
  CResultNode values("a" + kSep0 + "b" + kSep0, 0);
  values.SetCell(1, "B");
  EXPECT_EQ(values.GetCell(1), "B");
  // A write outside the range must not grow the node: the count stays 2 and position 0 keeps its
  // a.
  values.SetCell(2, "X");
  values.SetCell(-1, "X");
  EXPECT_EQ(values.GetItemCount(), 2);
  EXPECT_EQ(values.GetCell(0), "a");

  CResultNode rows = Rows({{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9", "10", "11", "12"}});
  rows.SetSubCell(1, 2, "seven");
  EXPECT_EQ(rows.GetSubCell(1, 2), "seven");
  // Three different misses: cell 4 of a four-cell row, row 3 of three rows, and a plain value
  // aimed at a row.
  rows.SetSubCell(1, 4, "X");
  rows.SetSubCell(3, 0, "X");
  rows.SetCell(0, "X");  // a row, not a value
  EXPECT_EQ(rows.GetItemCount(), 3);
  EXPECT_EQ(rows.GetChild(1).GetItemCount(), 4);
  EXPECT_EQ(rows.GetSubCell(0, 0), "1");
  EXPECT_EQ(rows.GetSubCell(1, 3), "8");
}

class Session : public zytrade::TradeFolder {};

TEST_F(Session, LoginWithoutUnreadBulletinsGivesAnEmptyNode) {
  RspU80101 login;
  login.alm_noread_bulletin_list = Rows({{"B1", "公告"}});
  gTradeContext.SetLoginAnswer(login);
  EXPECT_EQ(gTradeContext.GetNoReadBulletinList().GetItemCount(), 1);
  gTradeContext.SetLoginAnswer(RspU80101());
  EXPECT_EQ(gTradeContext.GetNoReadBulletinList().GetItemCount(), 0);
  EXPECT_EQ(gTradeContext.GetTakeManList().GetItemCount(), 0);
}

TEST_F(Session, DatePickerAsEightDigits) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 60), nullptr, 0));
  CDateTimeCtrl picker;
  ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | DTS_SHORTDATEFORMAT, CRect(0, 0, 150, 24), &host, 1001));
  const CTime now = CTime::GetCurrentTime();
  // March 5 shows the zero padding, 0305, and the time of day must leave no trace in the text.
  ASSERT_TRUE(picker.SetTime(CTime(now.GetYear(), 3, 5, 10, 30, 0)));
  std::string out;
  const std::string want = std::to_string(now.GetYear()) + "0305";
  EXPECT_EQ(GetDateTimeCtrlDate(out, picker), want);
  EXPECT_EQ(out, want);
  // Destroying the host takes the child picker's window with it while both objects still exist.
  host.DestroyWindow();
  plat::headless::pump();
}

TEST(Records, StartingState) {
  FundInfo fund;
  EXPECT_EQ(fund.GetCurrBal(), 0.0);
  fund.curr_bal = 1234.5;
  EXPECT_EQ(fund.GetCurrBal(), 1234.5);

  const StopPLInstSetting stop;
  EXPECT_EQ(stop.nStopProfitAjust, 0);
  EXPECT_EQ(stop.nStopLossAjust, 0);
  EXPECT_EQ(stop.nDysAjust, 0);

  const InsInfo key("Au(T+D)", 1);
  // The key given here has to reach the position and both of its sides.
  PosiInfo posi(key);
  EXPECT_EQ(posi.insInfo, key);
  EXPECT_EQ(posi.longSide.insInfo, key);
  EXPECT_EQ(posi.shortSide.insInfo, key);
  EXPECT_TRUE(posi.longSide.bLong);
  EXPECT_FALSE(posi.shortSide.bLong);
  EXPECT_EQ(posi.unit, -1.0);
  EXPECT_EQ(posi.lastPrice, 0.0);

  // Reset leaves amounts and prices
  posi.unit = 1000;
  posi.lastPrice = 420;
  posi.longSide.amount = 3;
  posi.shortSide.posiAvgPrice = 419.5;
  // The key is changed on the position alone, which shows that Reset copies it down to both sides.
  posi.insInfo = InsInfo("Ag(T+D)", 1);
  posi.longSide.bLong = false;
  posi.Reset();
  EXPECT_EQ(posi.unit, -1.0);
  // The position's own last price does go back to 0; it is the sides' amounts and average prices
  // that stay.
  EXPECT_EQ(posi.lastPrice, 0.0);
  EXPECT_EQ(posi.longSide.insInfo.strCode, "Ag(T+D)");
  EXPECT_EQ(posi.shortSide.insInfo.strCode, "Ag(T+D)");
  EXPECT_TRUE(posi.longSide.bLong);
  EXPECT_EQ(posi.longSide.amount, 3);
  EXPECT_EQ(posi.shortSide.posiAvgPrice, 419.5);

  // A side made by itself has bLong false; the enclosing PosiInfo sets it for its long side, even
  // when built without a key.
  const PosiSide side;
  EXPECT_FALSE(side.bLong);
  EXPECT_EQ(side.insInfo, InsInfo());
  EXPECT_EQ(side.amount, 0);
  const PosiInfo empty;
  EXPECT_TRUE(empty.longSide.bLong);
  EXPECT_FALSE(empty.shortSide.bLong);

  const ProdCodeInfo prod;
  EXPECT_EQ(prod.insInfo, InsInfo());
  EXPECT_EQ(prod.nActive, 1);
}

}  // namespace
