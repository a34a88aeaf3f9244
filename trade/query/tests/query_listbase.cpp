// The list base: column formats from the query definition or the dictionary, the column file's
// ids, and the request for the column settings.
#include <gtest/gtest.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include "ListBase.h"
#include "TradeContext.h"
#include "query_fixture.h"

namespace {

using zyquery::MainWnd;
using zyquery::QueryDef;

// Tests how the list base finds a column's format: the column ids come from the list's column
// file, the format text from the query definition with the list's name, and the dictionary steps
// in where there is no such text. The files and the list name have to be in place before
// LoadColumnFormats, and formats are looked up or applied to cells after it. The base is used
// through a bare subclass with an empty layout.
class List : public CListBase {
 public:
  void LayoutControls(int, int) override {}
};

class ListBaseTest : public zyquery::QueryFolder {};

// A text is a format name with optional parts after colons. Blanks around the name are dropped and
// empty parts skipped, so FmtCode::::x gives x. Of two usable parts the first counts, as in
// first:second, while a;b is passed over for the order_type behind it.
TEST_F(ListBaseTest, ColumnFormatGrammar) {
  struct Case {
    const char* column;
    const char* text;
    int id;
    const char* codeType;
  } cases[] = {
      {"c1", "FmtCode:exch_code", 1, "exch_code"},
      {"c2", " FmtMoney ", 11, ""},
      {"c3", "fmtdate", 4, ""},
      {"c4", "FmtCode:a;b: order_type ", 1, "order_type"},
      {"c5", "FmtCode:first:second", 1, "first"},
      {"c6", "FmtCode", 1, ""},
      {"c7", "Whatever", 17, ""},
      {"c8", "FmtCode::::x", 1, "x"},
      {"exch_code", "FmtDate", 4, ""},  // the definition wins over the dictionary
  };
  QueryDef def;
  std::string ids;
  // The lists are filled in step, because an id and its format belong together by position.
  for (const Case& c : cases) {
    def.ids.push_back(c.column);
    def.titles.push_back(c.column);
    def.aligns.push_back("0");
    def.formats.push_back(c.text);
    ids += std::string(c.column) + "∧";
  }
  def.ids.push_back("o_date");  // no format text: the dictionary
  def.titles.push_back("日期");
  def.aligns.push_back("0");
  def.formats.push_back("");
  WriteDefs({def});
  WriteColumnFile("TestQuery", "AllColumnIDs=" + ids + "o_date∧\r\n");
  List list;
  list.SetListName("TestQuery");
  ASSERT_EQ(list.LoadColumnFormats(), 0);
  // One more than the table has rows, for the o_date column added after the loop.
  ASSERT_EQ(list.GetColumnFormats().size(), std::size(cases) + 1);
  for (const Case& c : cases) {
    const FieldFormat f = list.GetColumnFormat(c.column);
    EXPECT_EQ(f.nFormatType, c.id) << c.text;
    EXPECT_EQ(f.GetDefaultText(), c.codeType) << c.text;
    EXPECT_EQ(f.entries.count("d"), c.codeType[0] ? 1u : 0u) << c.text;  // no fall-back to the column id
  }
  EXPECT_EQ(list.GetColumnFormat("o_date").nFormatType, 4);
  // cells by those formats; a column not in the map keeps its value
  std::string date = "20261217", money = "1234567.8", code = "0", plain = "20261217";
  // FormatCell rewrites its first argument in place. The same eight digits get dashes under o_date
  // and stay as they are under a column that was never loaded.
  list.FormatCell(date, "o_date", "");
  list.FormatCell(money, "c2", "");
  list.FormatCell(code, "c6", "");  // FmtCode without a code type: unchanged
  list.FormatCell(plain, "missing", "");
  EXPECT_EQ(date, "2026-12-17");
  EXPECT_EQ(money, "1,234,567.80");
  EXPECT_EQ(code, "0");
  EXPECT_EQ(plain, "20261217");
  const FieldFormat unknown = list.GetColumnFormat("missing");
  EXPECT_EQ(unknown.nFormatType, 0);
  EXPECT_TRUE(unknown.entries.empty());
}

// Without a definition the list's name serves as the query in the dictionary, so o_date is 5 in
// ConditionOrderTradeHis and 4 in NoDef. On this path a column with id 1 does get its own name as
// the code type, as exch_code shows.
TEST_F(ListBaseTest, WithoutADefinitionTheDictionaryAndItsCodeType) {
  WriteDefs({});
  struct Case {
    const char* list;
    const char* column;
    int id;
    const char* codeType;
  } cases[] = {
      {"NoDef", "exch_code", 1, "exch_code"},
      {"NoDef", "o_date", 4, ""},
      {"ConditionOrderTradeHis", "o_date", 5, ""},
      {"FpCustBreach", "volume", 17, ""},
      {"NoDef", "volume", 2, ""},
      {"NoDef", "inst_id", 0, ""},
  };
  for (const Case& c : cases) {
    // The file is written anew for each row, so NoDef holds just the one column under test each
    // time.
    WriteColumnFile(c.list, std::string("AllColumnIDs=") + c.column + "∧\r\n");
    List list;
    list.SetListName(c.list);
    ASSERT_EQ(list.LoadColumnFormats(), 0) << c.list;
    const FieldFormat f = list.GetColumnFormat(c.column);
    EXPECT_EQ(f.nFormatType, c.id) << c.list << " " << c.column;
    EXPECT_EQ(f.GetDefaultText(), c.codeType) << c.list << " " << c.column;
  }
}

// One list object is loaded repeatedly while its file changes: each load reads the file again and
// replaces the map instead of adding to it.
TEST_F(ListBaseTest, ColumnIdsOfTheFile) {
  WriteDefs({});
  List list;
  list.SetListName("Ids");
  WriteColumnFile("Ids", "AllColumnIDs=a∧∧b∧\r\n");
  ASSERT_EQ(list.LoadColumnFormats(), 0);
  // The empty id between the two separators is dropped, which leaves a and b.
  ASSERT_EQ(list.GetColumnFormats().size(), 2u);
  EXPECT_EQ(list.GetColumnFormats().begin()->first, "a");
  EXPECT_EQ(list.GetColumnFormats().rbegin()->first, "b");
  // a last id without its separator, and a repeated id
  WriteColumnFile("Ids", "AllColumnIDs=exch_code∧x∧exch_code\r\n");
  ASSERT_EQ(list.LoadColumnFormats(), 0);
  // exch_code stands twice in the file but counts once, and a and b from the load before are gone.
  EXPECT_EQ(list.GetColumnFormats().size(), 2u);
  EXPECT_EQ(list.GetColumnFormat("exch_code").nFormatType, 1);
  // no AllColumnIDs: -1 and the map emptied; so for a missing file
  WriteColumnFile("Ids", "AllColumnNames=甲∧乙∧\r\n");
  EXPECT_EQ(list.LoadColumnFormats(), -1);
  EXPECT_TRUE(list.GetColumnFormats().empty());
  WriteColumnFile("Ids", "AllColumnIDs=∧∧\r\n");
  // Separators alone hold no id, which fails in the same way as a missing key.
  EXPECT_EQ(list.LoadColumnFormats(), -1);
  list.SetListName("NoFile");
  EXPECT_EQ(list.LoadColumnFormats(), -1);
  EXPECT_TRUE(list.GetColumnFormats().empty());
}

TEST_F(ListBaseTest, IniValueOfSectionInfoAtMost1999Characters) {
  List list;
  list.SetListName("Long");
  WriteColumnFile("Long", "AllColumnIDs=" + std::string(2500, 'x') + "\r\nother=1\r\n");
  // A long value is cut and not refused: of 2500 characters the first 1999 come back.
  EXPECT_EQ(list.GetListIniValue("AllColumnIDs"), std::string(1999, 'x'));
  EXPECT_EQ(list.GetListIniValue("allcolumnids").size(), 1999u);  // keys without case
  EXPECT_EQ(list.GetListIniValue("missing"), "");
}

TEST_F(ListBaseTest, ColumnSettingAsksTheMainWindowWithTheListsPage) {
  MainWnd main;
  ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
  // The list reaches the main window through the shared context, so the handle is set before the
  // call and taken out again below, before the window is destroyed.
  gTradeContext.SetTradeMainWnd(main.m_hWnd);
  List list;
  list.ShowColumnSetting();
  list.SetColumnSettingId(1402);
  list.ShowColumnSetting();
  EXPECT_EQ(main.settings, (std::vector<WPARAM>{0, 1402}));  // sent, so done on return
  gTradeContext.SetTradeMainWnd(nullptr);
  main.DestroyWindow();
  plat::headless::pump();
}

TEST_F(ListBaseTest, SlotDefaults) {
  List list;
  list.SetListName("TestQuery");
  EXPECT_EQ(list.GetListName(), "TestQuery");
  // No query name was set, so it follows the list name.
  EXPECT_EQ(list.GetQueryName(), "TestQuery");
  EXPECT_TRUE(list.HasPaging());
  EXPECT_EQ(list.GetColumnSettingId(), 0);
}

}  // namespace
