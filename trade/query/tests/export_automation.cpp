// Spreadsheet automation: cell and column names, and the grid, range and font calls as the
// stand-in writes them.
#include <gtest/gtest.h>

#include "ExcelAutomation.h"
#include "export_fixture.h"
#include "trade_fixture.h"

namespace {

using zyexport::Field;
using zyexport::ReadBack;

// The two classes count differently: GetCellName takes columns from 0, so 701 is ZZ, while
// CExcelHelper counts from 1, so 702 is ZZ. Two letters reach that far because 26 + 26 * 26 = 702.
TEST(ExcelNames, CellAndColumnNames) {
  struct Cell {
    int row, column;
    const char* name;
  } cells[] = {{1, 0, "A1"}, {5, 25, "Z5"}, {5, 26, "AA5"}, {5, 27, "AB5"}, {7, 701, "ZZ7"}, {12, 51, "AZ12"}};
  for (const Cell& c : cells) EXPECT_EQ(CExcelAutomation::GetCellName(c.row, c.column), c.name) << c.name;

  const CExcelHelper helper;
  struct Column {
    int number;
    const char* letters;
  } columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
  for (const Column& c : columns) {
    EXPECT_EQ(helper.ColumnName(c.number), c.letters) << c.number;
    EXPECT_EQ(helper.ColumnNumber(c.letters), c.number) << c.letters;
  }
  struct Prev {
    const char* letters;
    // AA to Z loses a letter, BA to AZ borrows from the first one, and A has no column before it.
    const char* prev;
  } prevs[] = {{"B", "A"}, {"AA", "Z"}, {"BA", "AZ"}, {"AB", "AA"}, {"A", ""}, {"ZZ", "ZY"}};
  for (const Prev& p : prevs) EXPECT_EQ(helper.PrevColumn(p.letters), p.prev) << p.letters;
  EXPECT_EQ(helper.CellName("AB", 12), "AB12");
  EXPECT_EQ(helper.LetterNumber('C'), 3);
}

TEST(ExcelNames, ColumnNumberOfOtherLengthsShowsItsBoxAndGivesMinusOne) {
  const CExcelHelper helper;
  for (const char* letters : {"ABC", ""}) {
    std::string text;
    // The message box blocks ColumnNumber until it is answered, so its text is read first and
    // Return pressed afterwards; by the time -1 comes back the box is gone.
    zytrade::BoxAnswerer answer([&](HWND box) {
      text = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      plat::headless::press(VK_RETURN);
      return true;
    });
    EXPECT_EQ(helper.ColumnNumber(letters), -1) << letters;
    EXPECT_EQ(text, "暂时不支持，如果需要，则改进算法！") << letters;
  }
}

class Automation : public ::testing::Test {
 protected:
  void SetUp() override { zyexport::ClearDocs(); }
  // Starts, adds a workbook on sheet 1 named "表", runs the body, finishes; the one book read back.
  template <class F>
  std::map<std::string, std::string> Book(F body) {
    {
      CExcelAutomation excel;
      EXPECT_TRUE(excel.Start(false));
      EXPECT_TRUE(excel.AddWorkbook());
      excel.SelectSheet(1);
      excel.NameSheet("表");
      body(excel);
      EXPECT_TRUE(zyexport::Books().empty());  // nothing written while the application is held
      excel.Finish();
      excel.Finish();  // empty now: nothing more happens
    }
    const auto books = zyexport::Books();
    EXPECT_EQ(books.size(), 1u);
    return books.empty() ? std::map<std::string, std::string>() : ReadBack(books[0]);
  }
  static std::string Borders(const std::map<std::string, std::string>& m, const char* cell) {
    auto it = m.find(U8("cell 表 ") + cell);
    // A cell absent from the read-back gives "?", which keeps it apart from a cell that is there
    // with borders of None.
    return it == m.end() ? "?" : Field(it->second, 6);
  }
};

TEST_F(Automation, GridOfOneRowHasNoInsideHorizontalLine) {
  const auto m = Book([](CExcelAutomation& x) {
    for (int c = 1; c <= 3; ++c) x.WriteCell(1, c, "v");
    // Gives A3 an entry in the read-back, so that its missing borders can be checked; a cell
    // neither written nor drawn is not listed at all, as B1 in the next test.
    x.WriteCell(3, 1, "below");
    // The size is given as rows, then columns. One row has no line between rows, so the grid must
    // cope without an inside horizontal border.
    x.DrawGrid("A1", 1, 3);
  });
  // left, top, right, bottom: the edges, and the inside vertical lines between the cells
  EXPECT_EQ(Borders(m, "A1"), "thin,thin,thin,thin");
  EXPECT_EQ(Borders(m, "B1"), "thin,thin,thin,thin");
  EXPECT_EQ(Borders(m, "C1"), "thin,thin,thin,thin");
  EXPECT_EQ(Borders(m, "A3"), "None,None,None,None");
}

TEST_F(Automation, GridOfOneColumnAndOfOneCell) {
  const auto m = Book([](CExcelAutomation& x) {
    for (int r = 1; r <= 3; ++r) x.WriteCell(r, 1, "v");
    x.DrawGrid("A1", 3, 1);
    x.WriteCell(1, 3, "one");
    x.DrawGrid("C1", 1, 1);
  });
  EXPECT_EQ(Borders(m, "A1"), "thin,thin,thin,thin");  // inside horizontal between the rows
  EXPECT_EQ(Borders(m, "A2"), "thin,thin,thin,thin");
  EXPECT_EQ(Borders(m, "C1"), "thin,thin,thin,thin");
  EXPECT_EQ(m.count(U8("cell 表 B1")), 0u);  // no inside vertical line reached column B
}

TEST_F(Automation, RangeOfARectangleTakesItsTopLeftCellAndTheSize) {
  const auto m = Book([](CExcelAutomation& x) {
    x.WriteCell(2, 2, "甲");
    x.WriteCell(2, 3, "乙");
    x.WriteCell(4, 4, "丙");
    // Only B2 is taken from the address, and the size of 1 row by 2 columns makes the block B2:C2.
    // That is why C2 is formatted below while D4 keeps the defaults, although it lies in the named
    // rectangle.
    x.SelectRange("B2:D4", 1, 2);
    // The colours are read back as red, green, blue in hex: 255, 0, 0 gives FF0000, and 192 is C0.
    x.SetFont("宋体", 14, true, RGB(255, 0, 0), RGB(192, 192, 192), false, false);
    x.SetNumberFormat("B2:D4", 1, 2, "@");
    // The first size is the row height, the 30 found for row 2 below.
    x.SetCellSize("B2", 1, 1, 30, 20);
  });
  const std::string b2 = m.at(U8("cell 表 B2")), c2 = m.at(U8("cell 表 C2")), d4 = m.at(U8("cell 表 D4"));
  EXPECT_EQ(Field(b2, 0), U8("'甲'"));
  EXPECT_EQ(Field(b2, 1), "bold");
  EXPECT_EQ(Field(b2, 2), "FF0000");
  EXPECT_EQ(Field(b2, 3), "C0C0C0");
  EXPECT_EQ(Field(b2, 4), "@");
  EXPECT_EQ(Field(b2, 5), "center");
  EXPECT_EQ(Field(b2, 8), U8("宋体"));
  EXPECT_EQ(Field(b2, 9), "14.0");
  EXPECT_EQ(Field(c2, 1), "bold");
  EXPECT_EQ(Field(c2, 4), "@");
  EXPECT_EQ(Field(d4, 1), "-");  // outside the 1 x 2 block
  EXPECT_EQ(Field(d4, 4), "General");
  EXPECT_EQ(m.at(U8("height 表 2")), "30");
}

TEST(AutomationStart, WithoutTheApplicationItsMessageAndFalse) {
  zyexport::ClearDocs();
  CLSID clsid;
  // Looked up while the name is still registered, because the same id is needed to put the
  // registration back.
  ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
  ASSERT_TRUE(plat::com_remove_progid("Excel.Application"));
  std::string text;
  {
    zytrade::BoxAnswerer answer([&](HWND box) {
      text = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      plat::headless::press(VK_RETURN);
      return true;
    });
    CExcelAutomation excel;
    EXPECT_FALSE(excel.Start(false));
  }
  // The registration belongs to the whole process, so it is restored before the checks; otherwise
  // later tests would find no application either.
  plat::com_register_progid("Excel.Application", clsid, "XlsAuto.dll");
  EXPECT_EQ(text, "创建Excel服务失败!");
  EXPECT_TRUE(zyexport::Books().empty());
}

}  // namespace
