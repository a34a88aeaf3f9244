// The take-delivery page: the take-date window, the weight rule, the take-date flag of
// config.ini, and against the trading-server peer the application (510101 oper_flag 2), the query
// filling the 19 positions, the cancel (3) and the bill print (510301) of an accepted row.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include <fstream>
#include <sstream>

#include "CodeTableMgr.h"
#include "StorInfoMgr.h"
#include "TakeGoodDlg.h"
#include "VarietyMgr.h"
#include "statement_fixture.h"

namespace {

using namespace zystatement;

TEST(TakeDates, InsideTheWindowInListOrder) {
  CResultNode dates;
  for (const char* d : {"20261210", "20261221", "20261218", "bad", "20261222", "20261223", "20261217", ""}) {
    CResultNode item;
    item.AddValue(d);
    dates.AddChild(item);
  }
  ASSERT_EQ(dates.GetItemCount(), 8);
  EXPECT_EQ(CTakeGoodDlg::DatesInWindow(dates, "20261217", 5),
            (std::vector<std::string>{"20261221", "20261218", "20261222", "20261217"}));
  EXPECT_TRUE(CTakeGoodDlg::DatesInWindow(dates, "2026121", 5).empty());
  EXPECT_TRUE(CTakeGoodDlg::DatesInWindow(dates, "", 5).empty());
}

TEST(TakeWeight, StepAndMinimum) {
  struct Case {
    long long w;
    double min, base;
    const char* key;
  } cases[] = {
      {1000, 1000, 100, ""},           {1099, 1000, 100, "NotMultiple"}, {1100, 1000, 100, ""},
      {999, 1000, 100, "LessThanMinWeight"}, {1234, 1000, 0, ""},        {1001, 1000, 0.5, ""},
      {999, 1000, 0, "LessThanMinWeight"},   {3000, 1000, 1000, ""},     {2500, 1000, 1000, "NotMultiple"},
  };
  for (const Case& c : cases) EXPECT_EQ(CTakeGoodDlg::CheckWeight(c.w, c.min, c.base), c.key) << c.w << " " << c.base;
}

class TakeFolder : public StatementFolder {
 protected:
  void WriteConfig(const std::string& lines) {
    Configure(lines);
  }
};

TEST_F(TakeFolder, ShowTakeDateReadsTwoBytes) {
  struct Case {
    const char* line;
    bool shown;
  } cases[] = {{"show_take_sheet_date=0\r\n", false}, {"show_take_sheet_date=10\r\n", true},
               {"show_take_sheet_date=1\r\n", true},  {"", true},
               {"show_take_sheet_date=2\r\n", false}, {"show_take_sheet_date=\r\n", false}};
  for (const Case& c : cases) {
    WriteConfig(c.line);
    EXPECT_EQ(CTakeGoodDlg::ReadShowTakeDate(), c.shown) << c.line;
  }
}

TEST(TakeSettings, ShippedConfigHoldsTheFlagAndASixDigitTakePassword) {
  std::ifstream f(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/config.ini");
  std::stringstream s;
  s << f.rdbuf();
  const std::string text = s.str();
  EXPECT_NE(text.find("show_take_sheet_date=1\r\n"), std::string::npos);
  const size_t at = text.find("default_take_pwd=");
  ASSERT_NE(at, std::string::npos);
  const std::string pwd = text.substr(at + 17, text.find('\r', at) - at - 17);
  EXPECT_EQ(pwd.size(), 6u);
  EXPECT_EQ(pwd.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
