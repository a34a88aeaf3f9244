// The statement written into a workbook made from the shipped report template, through the
// spreadsheet stand-in (the workbook read back with openpyxl), and the template's generator.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/oleauto.h>

#include <filesystem>

#include "test_control.h"
#include "export_fixture.h"
#include "statement_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace zystatement;
using zyexport::Field;

// Some tests export straight from a report manager through Export, others press the dialog's
// button. Both end in workbooks that are read back as a map from text keys to text records.
class StatementExport : public StatementFolder {
 protected:
  void SetUp() override {
    StatementFolder::SetUp();
    // Workbooks of an earlier test would upset the counts, since Export expects exactly one.
    zyexport::ClearDocs();
    // A failed ASSERT in SetUp skips the test body, so a missing template is reported here and not
    // as a failed export.
    ASSERT_TRUE(fs::exists(dir / "Setting" / "Report" / "report.xls"));  // the installation's copy
  }
  // dlg is null in the tests that export without a dialog. Where there is one, its window goes
  // first, then the waiting messages, then the object.
  void TearDown() override {
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    hl::pump();
    dlg.reset();
    StatementFolder::TearDown();
  }
  // The report of a fixture exported directly; the one workbook written, read back.
  std::map<std::string, std::string> Export(const char* fixture, int type, bool expect, std::string* error = nullptr) {
    // The title is chosen by type, not taken from the fixture, so it has the same date for every
    // daily fixture.
    CReportMgr mgr;
    mgr.SetReportType(type);
    mgr.SetTitle(type == CReportBase::TYPE_DAILY ? "2026年12月16日客户日结单" : "2026年11月客户月结单");
    mgr.SetReportData(reporttest::Statement(fixture));
    std::string text;
    EXPECT_EQ(mgr.ExportExcel(text), expect);
    if (error) *error = text;
    const auto books = zyexport::Books();
    // One workbook is expected even when expect is false: a statement with parts missing still
    // leaves its file.
    EXPECT_EQ(books.size(), 1u);
    // Answers an empty map when there is no workbook, so the test goes on to fail in its checks
    // instead of indexing an empty list.
    return books.empty() ? std::map<std::string, std::string>() : zyexport::ReadBack(books[0]);
  }
  // Texts come back in quotes and numbers without them. "(none)" means that the workbook has no
  // record of the cell, while "None" is a cell that is recorded but has no value.
  static std::string Value(const std::map<std::string, std::string>& m, const std::string& sheet, const char* cell) {
    auto it = m.find("cell " + sheet + " " + cell);
    return it == m.end() ? "(none)" : Field(it->second, 0);
  }
  // The whole record, for tests that look at formats through Field. A missing cell gives an empty
  // string.
  static std::string Line(const std::map<std::string, std::string>& m, const std::string& sheet, const char* cell) {
    auto it = m.find("cell " + sheet + " " + cell);
    return it == m.end() ? "" : it->second;
  }
  std::unique_ptr<CReportDlg> dlg;
};

// U8 wraps the literals compared with the read-back, while texts handed to the report, such as the
// titles in Export, are plain literals.
const std::string kDaily = U8("日结单");
const std::string kMonthly = U8("月结单");

TEST_F(StatementExport, DailyWithAllSectionsFillsTheTemplateAndAddsTheLists) {
  const auto m = Export("600701_daily_long.json", CReportBase::TYPE_DAILY, true);
  EXPECT_EQ(m.count("sheet " + kDaily), 1u);
  // The template's sheet1 is renamed to the report's name, not kept beside a new sheet.
  EXPECT_EQ(m.count("sheet sheet1"), 0u);
  EXPECT_EQ(Value(m, kDaily, "B2"), "'" + U8("2026年12月16日客户日结单") + "'");
  EXPECT_EQ(Value(m, kDaily, "E7"), "1020000088");
  EXPECT_EQ(Value(m, kDaily, "U7"), "'" + U8("张三") + "'");
  EXPECT_EQ(Value(m, kDaily, "B7"), "'" + U8("交易编码") + "'");  // the template's label stays
  EXPECT_EQ(Value(m, kDaily, "C11"), "'" + U8("上期余额") + "'");
  EXPECT_EQ(Value(m, kDaily, "Q11"), "'" + U8("本期持仓保证金") + "'");
  // The amounts are written as text with thousands separators, hence the quotes, unlike the number
  // in E7.
  EXPECT_EQ(Value(m, kDaily, "H11"), "'1,000.50'");
  EXPECT_EQ(Value(m, kDaily, "G18"), "'5,000.00'");
  EXPECT_EQ(Value(m, kDaily, "X18"), "'-1,200.50'");
  EXPECT_NE(Value(m, kDaily, "G25"), "(none)");
  // storage: spacer 26, title 27, header 28 bold on silver, six rows from 29
  EXPECT_EQ(m.at("height " + kDaily + " 26"), "10");
  // A list with its title in row t and n rows has its header in t + 1, its data from t + 2, and
  // the next title in t + n + 3 after a spacer. Six storage rows from title 27 lead to 36, and
  // four from 43 lead to 50.
  EXPECT_EQ(Value(m, kDaily, "B27"), "'" + U8("库存信息") + "'");
  EXPECT_EQ(Value(m, kDaily, "W27"), "'" + U8("单位：克") + "'");
  EXPECT_EQ(m.count("merge " + kDaily + " B27:V27"), 1u);
  EXPECT_EQ(m.count("merge " + kDaily + " W27:AX27"), 1u);
  const std::string header = Line(m, kDaily, "B28");
  EXPECT_EQ(Field(header, 1), "bold");
  EXPECT_EQ(Field(header, 3), "C0C0C0");
  EXPECT_EQ(Field(header, 5), "center");
  EXPECT_EQ(m.at("height " + kDaily + " 28"), "28.25");
  EXPECT_EQ(m.count("merge " + kDaily + " B28:C28"), 1u);
  EXPECT_EQ(m.count("merge " + kDaily + " AR28:AX28"), 1u);  // the last column ends before AY
  const std::string first = Line(m, kDaily, "B29");
  EXPECT_NE(Field(first, 0), "None");
  EXPECT_EQ(Field(first, 5), "left");
  EXPECT_EQ(Field(first, 9), "9.0");
  EXPECT_EQ(Field(Line(m, kDaily, "D29"), 5), "right");
  EXPECT_EQ(m.at("height " + kDaily + " 29"), "20.25");
  // The sixth and last storage row is filled; row 35 is the spacer before the next title.
  EXPECT_NE(Value(m, kDaily, "B34"), "None");
  // the other lists follow, each after a spacer: deferred 36, profit and loss 43 (four rows
  // 45 to 48), matches 50 (40 rows 52 to 91), fund transfers 93 (five rows 95 to 99)
  EXPECT_EQ(Value(m, kDaily, "B36"), "'" + U8("延期持仓信息") + "'");
  EXPECT_EQ(Value(m, kDaily, "B43"), "'" + U8("本期盈亏信息") + "'");
  EXPECT_NE(Value(m, kDaily, "B48"), "None");
  EXPECT_EQ(m.at("height " + kDaily + " 49"), "10");
  EXPECT_EQ(Value(m, kDaily, "B50"), "'" + U8("成交流水") + "'");
  EXPECT_EQ(Value(m, kDaily, "B93"), "'" + U8("出入金流水") + "'");
  EXPECT_NE(Value(m, kDaily, "B99"), "None");
  // No spacer or further list follows the last row.
  EXPECT_EQ(Value(m, kDaily, "B100"), "(none)");
}

TEST_F(StatementExport, MonthlyNamesItsSheetAndWritesTheMonthlyFundLabels) {
  const auto m = Export("600701_monthly.json", CReportBase::TYPE_MONTHLY, true);
  EXPECT_EQ(m.count("sheet " + kMonthly), 1u);
  // the monthly order: positions 0, 1, 2 hold labels 0, 3, 6
  EXPECT_EQ(Value(m, kMonthly, "C11"), "'" + U8("上期余额") + "'");
  EXPECT_EQ(Value(m, kMonthly, "Q11"), "'" + U8("本期余额") + "'");
  EXPECT_EQ(Value(m, kMonthly, "AH11"), "'" + U8("本期可用") + "'");
  // The lists begin in row 27 here as in the daily report, since the part above them comes from
  // the same template.
  EXPECT_EQ(Value(m, kMonthly, "B27"), "'" + U8("库存信息") + "'");
  // two profit-and-loss rows at r + 2 and r + 3, nothing after them
  EXPECT_EQ(Value(m, kMonthly, "B36"), "'" + U8("本期盈亏信息") + "'");
  EXPECT_NE(Value(m, kMonthly, "B38"), "None");
  EXPECT_NE(Value(m, kMonthly, "B39"), "None");
  EXPECT_EQ(Value(m, kMonthly, "B40"), "(none)");
  // Spacers get a height of their own, so a missing height shows that none was added after the
  // last list.
  EXPECT_EQ(m.count("height " + kMonthly + " 40"), 0u);
}

TEST_F(StatementExport, WithoutFundInformationTheRestIsBlankedAndShown) {
  // Starts non-empty, so the empty text checked below must have been assigned from the export's
  // result.
  std::string error = "x";
  const auto m = Export("600701_short.json", CReportBase::TYPE_DAILY, false, &error);
  // The export answers false but gives no error text: absent fund information is not reported as
  // an error.
  EXPECT_EQ(error, "");
  EXPECT_EQ(Value(m, kDaily, "E7"), "1020000088");
  EXPECT_EQ(Value(m, kDaily, "B7"), "'" + U8("交易编码") + "'");
  // Samples from row 10 downwards, where the fund part begins. The cells are emptied, filled white
  // and framed in white, so the template's labels and boxes disappear while the records remain.
  for (const char* cell : {"B10", "W10", "B17", "B18", "Q18", "B25"}) {
    const std::string line = Line(m, kDaily, cell);
    EXPECT_EQ(Field(line, 0), "None") << cell;
    EXPECT_EQ(Field(line, 3), "FFFFFF") << cell;
    EXPECT_EQ(Field(line, 7), "FFFFFF,FFFFFF") << cell;  // the template's frames drawn white
  }
  EXPECT_EQ(Field(Line(m, kDaily, "B8"), 7), "000000,000000");  // above row 10 the frames stay
  EXPECT_EQ(Value(m, kDaily, "B27"), "(none)");
}

TEST_F(StatementExport, WithoutCustomerInformationOnlyTheTitle) {
  std::string error = "x";
  const auto m = Export("600701_empty.json", CReportBase::TYPE_DAILY, false, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Value(m, kDaily, "B2"), "'" + U8("2026年12月16日客户日结单") + "'");
  // Without customer information the blanking starts higher: even the label in B7, which a report
  // without funds keeps, is gone.
  EXPECT_EQ(Field(Line(m, kDaily, "B7"), 0), "None");
  EXPECT_EQ(Field(Line(m, kDaily, "B6"), 0), "None");
}

TEST_F(StatementExport, WithoutTheApplicationItsTextAndNoWorkbook) {
  CLSID clsid;
  // Looked up while the class is still registered, because the id is needed to remove it.
  ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
  zytest::TableClassRemoved gone("Excel.Application", clsid, "XlsAuto.dll");
  ASSERT_TRUE(gone.removed());
  // Uses a manager of its own, because Export expects one workbook and here there must be none.
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(reporttest::Statement("600701_daily.json"));
  std::string error;
  EXPECT_FALSE(mgr.ExportExcel(error));
  EXPECT_EQ(error, "创建Excel服务失败！");
  EXPECT_TRUE(zyexport::Books().empty());
}

// "输出到excel" of the statement dialog.
TEST_F(StatementExport, DialogButtonWritesTheWorkbookWithoutAMessage) {
  StartPeer({"fixture"});
  dlg = std::make_unique<CReportDlg>(nullptr);
  ASSERT_TRUE(dlg->Create(CReportDlg::IDD, nullptr));
  dlg->ShowReport(false, reporttest::Statement("600701_monthly.json"), "202611");
  hl::pump();
  int boxes = 0;
  std::string text;
  {
    // Answers a box that appears while the button's handler runs. Without it an unexpected message
    // box would hold up SendMessage and hang the test, where now it is counted and its text
    // reported.
    zytrade::BoxAnswerer answer([&](HWND box) {
      // The callback is offered the dialog's window as well, which must be left alone.
      if (box == dlg->m_hWnd) return false;
      ++boxes;
      // 0xFFFF is the control id of the text in a standard message box.
      text = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      hl::press(VK_RETURN);
      return true;
    });
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::IDC_EXPORT, BN_CLICKED),
                     (LPARAM)::GetDlgItem(dlg->m_hWnd, CReportDlg::IDC_EXPORT));
    hl::pump();
  }
  EXPECT_EQ(boxes, 0) << text;
  const auto books = zyexport::Books();
  ASSERT_EQ(books.size(), 1u);
  const auto m = zyexport::ReadBack(books[0]);
  EXPECT_EQ(Value(m, kMonthly, "B2"), "'" + U8("2026年11月客户月结单") + "'");
}

TEST_F(StatementExport, MissingTemplateShowsTheErrorNamingTheFileAndWritesNothing) {
  // Removes the copy in the test's own folder; the template in the source tree is not touched.
  fs::remove(dir / "Setting" / "Report" / "report.xls");
  StartPeer({"fixture"});
  dlg = std::make_unique<CReportDlg>(nullptr);
  ASSERT_TRUE(dlg->Create(CReportDlg::IDD, nullptr));
  dlg->ShowReport(false, reporttest::Statement("600701_monthly.json"), "202611");
  hl::pump();
  // Declared outside the block so that they outlive the answerer, which fills them during the
  // click.
  std::string text, caption;
  {
    zytrade::BoxAnswerer answer([&](HWND box) {
      if (box == dlg->m_hWnd) return false;
      text = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      char buf[64] = {};
      ::GetWindowTextA(box, buf, sizeof buf);
      caption = buf;
      hl::press(VK_RETURN);
      return true;
    });
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CReportDlg::IDC_EXPORT, BN_CLICKED), 0);
  }
  EXPECT_EQ(caption, "信息提示");
  // Looks for the file name alone, so the wording around it and the folder may vary.
  EXPECT_NE(text.find("report.xls"), std::string::npos) << text;
  EXPECT_TRUE(zyexport::Books().empty());
}

// The generator run again gives the shipped template, cell for cell and format for format.
TEST(ShippedReportTemplate, RegeneratesToTheCommittedFile) {
  const std::string out = zyexport::Env::home() + "/report_new.xlsx";
  // Asserted, because without a successful run there is no new file to read.
  ASSERT_EQ(outside_test::run_program(std::string(ZY_TEST_BIN_DIR) + "/make_report_template", {out}), 0);
  const auto fresh = zyexport::ReadBack(out);
  // openpyxl goes by the name: the shipped file is read under an .xlsx one
  const std::string copy = zyexport::Env::home() + "/report_shipped.xlsx";
  // Overwrites a copy left by an earlier run, which would otherwise make the copying fail.
  fs::copy_file(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/Report/report.xls", copy, fs::copy_options::overwrite_existing);
  const auto shipped = zyexport::ReadBack(copy);
  EXPECT_EQ(fresh.count("sheet sheet1"), 1u);
  // Keeps the comparison below from passing on two empty or nearly empty read-backs.
  EXPECT_GT(fresh.size(), 100u);
  EXPECT_EQ(fresh, shipped);
}

}  // namespace
