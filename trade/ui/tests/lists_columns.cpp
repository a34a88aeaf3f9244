// Column files: generated files byte for byte, the shown columns by user indexes and language,
// and the layout saved when the list's window goes.
#include "lists_fixture.h"

namespace lists_test {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Checks columns from two sides: Widths and Aligns read the live header in shown order, while
// Value reads a single key back from the column file on disk.
class ColumnTest : public ListTest {
 protected:
  std::vector<int> Widths() {
    std::vector<int> out;
    for (int i = 0; i < list->GetHeaderCtrl()->GetItemCount(); ++i) out.push_back(list->GetColumnWidth(i));
    return out;
  }
  std::vector<int> Aligns() {
    std::vector<int> out;
    for (int i = 0; i < list->GetHeaderCtrl()->GetItemCount(); ++i) {
      LVCOLUMNA col{};
      // Only the format is requested, so no text buffer is needed. The mask below drops flag bits
      // and leaves 0 for left, 1 for right or 2 for centre, the same numbers the column file uses.
      col.mask = LVCF_FMT;
      list->GetColumn(i, &col);
      out.push_back(col.fmt & LVCFMT_JUSTIFYMASK);
    }
    return out;
  }
  std::string Value(const char* key, const std::string& name = "Test") {
    return global_func::ReadColumnText(ListFile(name), key);
  }
};

TEST_F(ColumnTest, GeneratedFileByteForByte) {
  const std::string path = ListFile("Gen");
  fs::create_directories(dir / "Setting/List");
  // The last list becomes AllColumnAligns. The generator fills in the rest: English titles with an
  // "e" in front, widths 100 and 120, show flags 0 and indexes counting from 0. Each item, the
  // last included, ends with the separator.
  ASSERT_TRUE(ZYNS::CCustomListCtrl::CreateColumnConfigFile(path, {"a", "b", "c"}, {"X", "Y", "Z"}, {"0", "1", "2"}));
  EXPECT_EQ(ReadFile("Setting/List/Gen.ini"),
            "[Info]\r\n"
            "AllColumnIDs=a∧b∧c∧\r\n"
            "AllColumnNames=X∧Y∧Z∧\r\n"
            "AllColumnNamesEn=eX∧eY∧eZ∧\r\n"
            "AllColumnWidths=100∧100∧100∧\r\n"
            "AllColumnWidthsEn=120∧120∧120∧\r\n"
            "AllColumnAligns=0∧1∧2∧\r\n"
            "DefaultColumnIndexs=0∧1∧2∧\r\n"
            "ShowFlag=0∧0∧0∧\r\n"
            "UserColumnIndexs=0∧1∧2∧\r\n");
}

TEST_F(ColumnTest, GeneratedFileRefusesBadInput) {
  // The folder exists beforehand, so a missing Bad.ini can only mean that the input was refused.
  fs::create_directories(dir / "Setting/List");
  const struct {
    const char* name;
    Strings ids, titles;
  } cases[] = {
      {"no ids", {}, {"X"}},
      {"no titles", {"a"}, {}},
      {"differing counts", {"a", "b"}, {"X"}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ZYNS::CCustomListCtrl::CreateColumnConfigFile(ListFile("Bad"), c.ids, c.titles, {"0", "0"})) << c.name;
    EXPECT_FALSE(fs::exists(dir / "Setting/List/Bad.ini")) << c.name;
  }
}

TEST_F(ColumnTest, UserIndexesTable) {
  // The user indexes pick from the file's four columns and set their order. "2∧0∧" shows item 2
  // and then item 0, so widths 90 and 80. In "9∧3∧-1∧" only 3 lies within 0 to 3, which leaves one
  // column.
  const struct {
    const char* name;
    std::string user;
    Strings titles, ids;
    std::vector<int> widths, aligns;
  } cases[] = {
      {"all in order", "0∧1∧2∧3∧", {"代码", "名称", "数量", "日期"}, {"code", "name", "qty", "date"}, {80, 120, 90, 110},
       {0, 0, 1, 2}},
      {"reordered", "2∧0∧", {"数量", "代码"}, {"qty", "code"}, {90, 80}, {1, 0}},
      {"empty items skipped", "1∧∧2∧", {"名称", "数量"}, {"name", "qty"}, {120, 90}, {0, 1}},
      {"indexes outside the lists skipped", "9∧3∧-1∧", {"日期"}, {"date"}, {110}, {2}},
  };
  for (const auto& c : cases) {
    // One list serves all the cases, so the columns of the previous case are removed first.
    list->DeleteAllColumns();
    WriteList(ColumnFile(c.user));
    ASSERT_TRUE(list->InitColumns(ListFile())) << c.name;
    EXPECT_EQ(Titles(), c.titles) << c.name;
    EXPECT_EQ(Widths(), c.widths) << c.name;
    EXPECT_EQ(Aligns(), c.aligns) << c.name;
    // GetColumnID takes the shown position, not the index in the file: with "2∧0∧" position 0
    // gives "qty".
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(list->GetColumnID((int)i), c.ids[i]) << c.name;
  }
}

TEST_F(ColumnTest, NoTitlesOrNoFileGiveNoColumns) {
  // Ids and indexes are present but there is no AllColumnNames, so loading must fail without
  // leaving a partly built header.
  WriteList("[Info]\r\nAllColumnIDs=a∧b∧\r\nUserColumnIndexs=0∧1∧\r\n");
  EXPECT_FALSE(list->InitColumns(ListFile()));
  EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 0);
  EXPECT_FALSE(list->InitColumns(ListFile("Missing")));
  EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 0);
  WriteList("garbage\x01\x02[[[\r\n=∧∧\r\n");
  EXPECT_FALSE(list->InitColumns(ListFile()));
  EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 0);
}

TEST_F(ColumnTest, ChineseAndEnglishTitles) {
  WriteList(ColumnFile("0∧1∧2∧3∧"));
  ASSERT_TRUE(list->InitColumns(ListFile()));
  Fill({{"Au99.99", "黄金", "1,200", "2026-12-17"}, {"Ag(T+D)", "白银", "35", "2026-12-16"}});
  EXPECT_EQ(list->GetLanguage(), 0);
  Shot("lists_columns_chinese");
  Close();
  owned = std::make_unique<ZYNS::CMulLanListCtl>();
  // The language changes after the control is constructed but before Open and InitColumns, so the
  // control must not fix its language in the constructor.
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  Open();
  ASSERT_TRUE(list->InitColumns(ListFile()));
  EXPECT_EQ(list->GetLanguage(), 1);
  EXPECT_EQ(Titles(), (Strings{"Code", "Name", "Quantity", "Date"}));
  EXPECT_EQ(Widths(), (std::vector<int>{70, 100, 95, 105}));
  Fill({{"Au99.99", "Gold", "1,200", "2026-12-17"}, {"Ag(T+D)", "Silver", "35", "2026-12-16"}});
  Shot("lists_columns_english");
  list->DeleteAllColumns();
  // The language is still English here, but the English titles are empty and there are no English
  // widths, so the Chinese titles and widths 80 and 120 are used.
  WriteList("[Info]\r\nAllColumnIDs=code∧name∧\r\nAllColumnNames=代码∧名称∧\r\nAllColumnNamesEn=\r\n"
            "AllColumnWidths=80∧120∧\r\nAllColumnAligns=0∧0∧\r\nUserColumnIndexs=0∧1∧\r\n");
  ASSERT_TRUE(list->InitColumns(ListFile()));
  EXPECT_EQ(Titles(), (Strings{"代码", "名称"}));
  EXPECT_EQ(Widths(), (std::vector<int>{80, 120}));
}

TEST_F(ColumnTest, LayoutSavedWhenTheWindowGoesInEachLanguage) {
  for (int language : {0, 1}) {
    Close();
    owned = std::make_unique<ZYNS::CMulLanListCtl>();
    ZYNS::ui_setting_mgr.SetLanguageType(language);
    Open();
    WriteList(ColumnFile("2∧0∧"));
    ASSERT_TRUE(list->InitColumns(ListFile()));
    list->SetColumnWidth(0, 150);  // item 2
    list->SetColumnWidth(1, 61);   // item 0, fixed
    // A fixed column may show another width on screen, but the file keeps the old one: the 61 set
    // above must not be saved.
    list->GetColumnInfo(1)->bFixedWidth = true;
    Fill({{"1", "a"}});
    // Saving happens as the window goes, so the file is read only after this call.
    Close();
    const char* widths = language ? "AllColumnWidthsEn" : "AllColumnWidths";
    const char* other = language ? "AllColumnWidths" : "AllColumnWidthsEn";
    // Widths are stored by file index, not by shown position. Shown column 0 is item 2, so its 150
    // goes into the third slot; item 0 is fixed and keeps 80, or 70 in English; items 1 and 3 are
    // not shown and keep theirs.
    EXPECT_EQ(Value(widths), language ? "70∧100∧150∧105∧" : "80∧120∧150∧110∧") << language;
    EXPECT_EQ(Value(other), language ? "80∧120∧90∧110∧" : "70∧100∧95∧105∧") << language;
    EXPECT_EQ(Value(language ? "AllColumnNamesEn" : "AllColumnNames"),
              language ? "Code∧Name∧Quantity∧Date∧" : "代码∧名称∧数量∧日期∧")
        << language;
    EXPECT_EQ(Value("AllColumnAligns"), "0∧0∧1∧2∧") << language;
    EXPECT_EQ(Value("UserColumnIndexs"), "2∧0∧") << language;
  }
}

TEST_F(ColumnTest, FileThatNoLongerMatchesIsLeftUnwritten) {
  WriteList(ColumnFile("2∧0∧"));
  ASSERT_TRUE(list->InitColumns(ListFile()));
  // Gives the list a changed width to save, so an untouched file below means that the save was
  // declined.
  list->SetColumnWidth(0, 150);
  // The file now names three shown columns while the open list has two.
  const std::string changed = ColumnFile("2∧0∧1∧");
  WriteList(changed);
  Close();
  EXPECT_EQ(ReadFile("Setting/List/Test.ini"), changed);
}

}  // namespace
}  // namespace lists_test
