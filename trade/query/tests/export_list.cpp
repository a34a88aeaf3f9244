// The list export: header and cell texts into the first sheet, text number format except on
// money columns, fonts, heights, alignments and the grid, read back from the written workbook.
#include <gtest/gtest.h>
#include <plat/afxcmn_listview.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include "ListBase.h"
#include "export_fixture.h"
#include "query_fixture.h"

namespace {

using zyexport::Field;

// Runs CListBase::ExportToExcel on a real list control and checks the workbook it saves. Fill
// writes the column file, loads the formats into base and puts columns and rows into the list.
// Export then runs the export and hands back the dumped book as a map, from which At picks one
// field of one cell. The list, its parent window and the exporting object are shared by the
// fixture, so Fill has to run before Export.
class ExportedList : public CListBase {
 public:
  void LayoutControls(int, int) override {}
  // The caption replaces the name given to the sheet, while Fill still writes the column file
  // under ExportList. An empty caption falls back to the name set in SetUp.
  std::string GetListName() override { return caption.empty() ? CListBase::GetListName() : caption; }
  std::string caption;
};

class ListExport : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    // Export expects exactly one workbook, so a book left by an earlier test would make the count
    // two.
    zyexport::ClearDocs();
    WriteDefs({});
    ASSERT_TRUE(host.CreateEx(0, "Static", "导出", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 300), &host, 1100));
    base.SetListName("ExportList");
  }
  void TearDown() override {
    // Destroying the parent takes the child list with it; the pump then drains what the
    // destruction left in the queue.
    host.DestroyWindow();
    plat::headless::pump();
    QueryFolder::TearDown();
  }
  // Columns by id (user order = file order), their titles, and rows of cell texts.
  void Fill(const std::vector<std::string>& ids, const std::string& aligns, const std::vector<std::vector<std::string>>& rows) {
    // These lists end each entry with the separator, the last one too: two columns give a user
    // order of "0∧1∧".
    std::string all, user, names;
    for (size_t i = 0; i < ids.size(); ++i) {
      all += ids[i] + "∧";
      names += "列" + std::to_string(i) + "∧";
      user += std::to_string(i) + "∧";
      list.InsertColumn(static_cast<int>(i), ("列" + std::to_string(i)).c_str(), LVCFMT_LEFT, 80);
    }
    // Without aligns the key is left out of the file altogether, which is not the same as giving
    // too few codes.
    WriteColumnFile("ExportList", "AllColumnIDs=" + all + "\r\nAllColumnNames=" + names +
                                      (aligns.empty() ? "" : "\r\nAllColumnAligns=" + aligns) + "\r\nUserColumnIndexs=" + user +
                                      "\r\n");
    // A failed ASSERT leaves Fill alone, not the test that called it.
    ASSERT_EQ(base.LoadColumnFormats(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
      // Column 0 is the item's own text and the others are subitems, so a row needs at least one
      // text.
      list.InsertItem(static_cast<int>(r), rows[r][0].c_str());
      for (size_t c = 1; c < rows[r].size(); ++c) list.SetItemText(static_cast<int>(r), static_cast<int>(c), rows[r][c].c_str());
    }
  }
  // When no book was written the map is empty, so At answers "?" and the checks fail without a
  // crash.
  std::map<std::string, std::string> Export() {
    base.ExportToExcel(&list);
    const auto books = zyexport::Books();
    EXPECT_EQ(books.size(), 1u);
    return books.empty() ? std::map<std::string, std::string>() : zyexport::ReadBack(books[0]);
  }
  // Both a missing cell and a field past the end of its line give "?", which tells them apart from
  // an empty text.
  static std::string At(const std::map<std::string, std::string>& m, const std::string& sheet, const char* cell, int field) {
    auto it = m.find("cell " + sheet + " " + cell);
    return it == m.end() ? "?" : Field(it->second, field);
  }

  CWnd host;
  CListCtrl list;
  ExportedList base;
};

TEST_F(ListExport, HeaderRowsFormatsAlignmentsAndGrid) {
  Fill({"cust_id", "exch_code", "order_price", "volume"}, "1∧0∧",
       {{"0100000001", "0", "1234.50", "20"}, {"0100000002", "1", "5600.00", "3"}});
  const auto m = Export();
  const std::string s = "ExportList";
  ASSERT_EQ(m.count("sheet " + s), 1u);
  // header row: texts, 宋体 14 bold, height 30
  EXPECT_EQ(At(m, s, "A1", 0), U8("'列0'"));
  // The quotes come from the dump and mark a text cell; numbers are printed bare.
  EXPECT_EQ(At(m, s, "D1", 0), U8("'列3'"));
  EXPECT_EQ(At(m, s, "A1", 1), "bold");
  EXPECT_EQ(At(m, s, "A1", 8), U8("宋体"));
  EXPECT_EQ(At(m, s, "A1", 9), "14.0");
  EXPECT_EQ(m.at("height " + s + " 1"), "30");
  // data rows: 11 and not bold, height 18; codes kept as text, money and amounts as numbers
  EXPECT_EQ(At(m, s, "A2", 0), "'0100000001'");
  EXPECT_EQ(At(m, s, "A2", 4), "@");
  EXPECT_EQ(At(m, s, "B2", 4), "@");  // format 1 (code) is text
  // Bare and without its trailing zero: "1234.50" went into the cell as a number.
  EXPECT_EQ(At(m, s, "C2", 0), "1234.5");
  EXPECT_EQ(At(m, s, "C2", 4), "General");  // FmtMoney (11)
  EXPECT_EQ(At(m, s, "D3", 0), "3");
  EXPECT_EQ(At(m, s, "D3", 4), "General");  // FmtNumZero (2)
  EXPECT_EQ(At(m, s, "A3", 1), "-");
  EXPECT_EQ(At(m, s, "A3", 9), "11.0");
  EXPECT_EQ(m.at("height " + s + " 3"), "18");
  // AllColumnAligns 1, 0: right, then left for the columns after it
  EXPECT_EQ(At(m, s, "A1", 5), "right");
  EXPECT_EQ(At(m, s, "A3", 5), "right");
  EXPECT_EQ(At(m, s, "B2", 5), "left");
  EXPECT_EQ(At(m, s, "D3", 5), "left");
  // Three corners of the 4 by 3 range and one inner cell, so a grid that stops short at an edge
  // shows up.
  for (const char* cell : {"A1", "D1", "B2", "D3"}) EXPECT_EQ(At(m, s, cell, 6), "thin,thin,thin,thin") << cell;
}

TEST_F(ListExport, WithoutItemsTheHeaderOnlyAndNoAlignsCentre) {
  // No align codes at all gives centre, unlike the test above, where columns beyond the given
  // codes are left.
  Fill({"cust_id", "order_price"}, "", {});
  const auto m = Export();
  const std::string s = "ExportList";
  EXPECT_EQ(At(m, s, "A1", 0), U8("'列0'"));
  EXPECT_EQ(At(m, s, "A1", 5), "center");
  EXPECT_EQ(At(m, s, "B1", 6), "thin,thin,thin,thin");
  EXPECT_EQ(At(m, s, "A1", 4), "@");
  EXPECT_EQ(At(m, s, "B1", 4), "General");
  EXPECT_EQ(m.count("cell " + s + " A2"), 0u);
  EXPECT_EQ(m.count("height " + s + " 2"), 0u);  // the data step skipped
}

TEST_F(ListExport, TwentyEightColumnsReachAAandAB) {
  std::vector<std::string> ids;
  std::string aligns;
  std::vector<std::string> row;
  for (int c = 0; c < 28; ++c) {
    // Index 25 is column Z, so 26 is AA and 27 is AB; the money column sits at 27, past the step
    // to two letters.
    ids.push_back(c == 27 ? "deal_bal" : "f" + std::to_string(c));
    aligns += (c == 27 ? "1∧" : "0∧");
    row.push_back(std::to_string(c));
  }
  Fill(ids, aligns, {row});
  const auto m = Export();
  const std::string s = "ExportList";
  EXPECT_EQ(At(m, s, "AA2", 4), "@");
  EXPECT_EQ(At(m, s, "AA2", 5), "left");
  EXPECT_EQ(At(m, s, "AB2", 4), "General");  // deal_bal: money by the dictionary
  EXPECT_EQ(At(m, s, "AB2", 5), "right");
  EXPECT_EQ(At(m, s, "AB2", 0), "27");
}

TEST_F(ListExport, TheSheetIsNamedByTheListName) {
  base.caption = "历史成交查询";
  Fill({"cust_id"}, "0∧", {{"a"}});
  const auto m = Export();
  EXPECT_EQ(m.count(U8("sheet 历史成交查询")), 1u);
  EXPECT_EQ(At(m, U8("历史成交查询"), "A2", 6), "thin,thin,thin,thin");
}

TEST_F(ListExport, WithoutTheApplicationOnlyItsMessage) {
  Fill({"cust_id"}, "0∧", {{"a"}});
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
  // The class id is read first because the registration is taken away here and put back at the
  // end.
  ASSERT_TRUE(plat::com_remove_progid("Excel.Application"));
  std::vector<std::string> texts;
  {
    // The export does not return until its message box is closed, so the answerer has to exist
    // before the call.
    zytrade::BoxAnswerer answer([&](HWND box) {
      texts.push_back(zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF)));
      plat::headless::press(VK_RETURN);
      return true;
    });
    base.ExportToExcel(&list);
  }
  // The registration belongs to the whole process; later exports need it back.
  plat::com_register_progid("Excel.Application", clsid, "XlsAuto.dll");
  EXPECT_EQ(texts, (std::vector<std::string>{"创建Excel服务失败!"}));
  EXPECT_TRUE(zyexport::Books().empty());
}

TEST(ListExportAlign, Codes) {
  EXPECT_EQ(CListBase::AlignToExcel(0), -4131);
  EXPECT_EQ(CListBase::AlignToExcel(1), -4152);
  EXPECT_EQ(CListBase::AlignToExcel(2), -4108);
  // The low 16 bits of -1 are 0xFFFF, neither left nor right, so it falls to centre.
  EXPECT_EQ(CListBase::AlignToExcel(-1), -4108);
  EXPECT_EQ(CListBase::AlignToExcel(0x10001), -4152);  // the low 16 bits
}

}  // namespace
