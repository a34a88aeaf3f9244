// Query definitions read from a QueryFrame.ini fixture: names, input pairs, column formats, and
// every malformed definition emptying the whole set.
#include <gtest/gtest.h>

#include <filesystem>

#include "QueryModeMgr.h"
#include "SettingMgr.h"
#include "theme_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The file's form: every part followed by its separator, so trailing empty cells count.
std::string Join(const Strings& parts, const char* sep) {
  // The separator also follows the last part: {"a", ""} with "^" gives "a^^", while an empty list
  // gives an empty string.
  std::string s;
  for (const std::string& p : parts) s += p + sep;
  return s;
}

// A valid definition by default; a test spoils one member and leaves the rest. The separators
// nest: level 0 ends a definition, level 1 a part, level 2 an item of a part and level 3 a cell of
// an input.
struct Def {
  std::string name = "历史委托";
  // Inputs come in pairs of a label and its control, each with five cells. The loader keeps the
  // kind after the last ".", so "x.y.mode_ctrl_static" is read as "mode_ctrl_static".
  std::vector<Strings> inputs = {{"start", "开始日期", "x.y.mode_ctrl_static", "", ""},
                                 {"start", "", "mode_ctrl_datetime", "", ""}};
  // Ids, titles, extra and formats belong together by position: the third format, "num:2", is that
  // of "amount".
  Strings ids = {"order_no", "inst_id", "amount"};
  Strings titles = {"委托号", "合约", "数量"};
  Strings extra = {"0", "0", "1"};
  Strings formats = {"", "text", "num:2"};
  std::string item0;  // replaces the header when set
  std::string Text() const {
    Strings elements;
    for (const Strings& e : inputs) elements.push_back(Join(e, RESULT_SEP_LEVEL3));
    const std::string header = item0.empty() ? Join({name, "第二行", "a", "b", "c"}, RESULT_SEP_LEVEL2) : item0;
    return Join({header, Join(elements, RESULT_SEP_LEVEL2), Join(ids, RESULT_SEP_LEVEL2),
                 Join(titles, RESULT_SEP_LEVEL2), Join({"x", "y"}, RESULT_SEP_LEVEL2),
                 Join(extra, RESULT_SEP_LEVEL2), Join(formats, RESULT_SEP_LEVEL2)},
                RESULT_SEP_LEVEL1);
  }
};

class QueryModes : public zytheme::ThemeFolder {
 protected:
  // The settings are initialised from the config file, so it has to be written first, into the
  // folder the base class prepares.
  void SetUp() override {
    ThemeFolder::SetUp();
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\n");
    ASSERT_TRUE(gSettingMgr.Init());
  }
  void TearDown() override {
    // The manager is a single instance that outlives the test, so its definitions are dropped here
    // rather than left to the next one.
    mgr().Clear();
    ThemeFolder::TearDown();
  }
  static CQueryModeMgr& mgr() { return CQueryModeMgr::GetInstance(); }
  // Init succeeds for malformed definitions too, so the result is the number of definitions held.
  // Each call rewrites the file and replaces the set loaded before.
  size_t Load(const std::vector<Def>& defs) {
    Strings texts;
    for (const Def& d : defs) texts.push_back(d.Text());
    WriteFile("Setting/QueryFrame.ini", "# query templates\r\n[info]\r\nquery_list_table=" + Join(texts, RESULT_SEP_LEVEL0) + "\r\n");
    EXPECT_TRUE(mgr().Init());
    return mgr().size();
  }
};

TEST_F(QueryModes, TwoDefinitionsByName) {
  Def a, b;
  b.name = "历史成交";
  b.formats = {"date", "", ""};
  ASSERT_EQ(Load({a, b}), 2u);
  const QueryModeInfo* info = mgr().FindQueryMode("历史委托");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->header2, "第二行");
  ASSERT_EQ(info->items.size(), 2u);
  EXPECT_EQ(info->items[0]->text, "开始日期");
  EXPECT_EQ(info->items[0]->kind, "mode_ctrl_static");
  EXPECT_EQ(info->items[0]->field, "start");
  EXPECT_EQ(info->items[1]->kind, "mode_ctrl_datetime");  // a kind without "." kept whole
  // The format is looked up by column id, through the position that the id has in the id list.
  EXPECT_EQ(CQueryModeMgr::GetColumnFormat(info, "amount"), "num:2");
  EXPECT_EQ(CQueryModeMgr::GetColumnFormat(info, "order_no"), "");  // empty cell: no entry
  EXPECT_EQ(info->formats.count("order_no"), 0u);
  EXPECT_EQ(info->columnIds.GetItemCount(), 3);
  EXPECT_EQ(info->columnTitles.GetCell(1), "合约");
  EXPECT_EQ(info->columnExtra.GetCell(2), "1");
  const QueryModeInfo* other = mgr().FindQueryMode("历史成交");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(CQueryModeMgr::GetColumnFormat(other, "order_no"), "date");
  EXPECT_EQ(mgr().FindQueryMode("没有"), nullptr);
  // A null definition is allowed and gives an empty format, so the result of a failed search can
  // be passed on directly.
  EXPECT_EQ(CQueryModeMgr::GetColumnFormat(nullptr, "amount"), "");
}

TEST_F(QueryModes, MalformedOrRepeatedTable) {
  struct Case {
    const char* name;
    std::vector<Def> defs;
    size_t expected;
  };
  Def ok, same, odd, shortFormats, fourCells, plainHeader, badElement, second;
  // A valid definition placed before the malformed ones. A count of 0 then shows that definitions
  // already read are dropped as well.
  second.name = "其他";
  same.formats = {"", "", "changed"};
  odd.name = "奇数";
  // A third input leaves a label or control without its partner.
  odd.inputs.push_back({"end", "结束", "mode_ctrl_edit", "", ""});
  shortFormats.name = "短";
  shortFormats.formats = {"a", "b"};
  fourCells.name = "四";
  fourCells.item0 = Join({"四", "x", "y", "z"}, RESULT_SEP_LEVEL2);
  plainHeader.item0 = "plain";
  badElement.name = "坏";
  // Two inputs keep the number even, so it is the four cells of the first one that cause the
  // refusal.
  badElement.inputs = {{"a", "b", "c", "d"}, {"a", "b", "c", "d", "e"}};
  const Case cases[] = {
      {"repeated name keeps the first", {ok, same}, 1},
      {"odd inputs empty the set, earlier ones too", {second, odd}, 0},
      {"formats shorter than the ids", {second, shortFormats}, 0},
      {"a header of four cells", {second, fourCells}, 0},
      {"a plain header", {second, plainHeader}, 0},
      {"an element of four cells", {second, badElement}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.defs), c.expected) << c.name;
  // The last case left the set empty, so the repeated name is loaded again. "num:2" instead of
  // "changed" shows that the first definition won.
  Load({ok, same});
  EXPECT_EQ(CQueryModeMgr::GetColumnFormat(mgr().FindQueryMode("历史委托"), "amount"), "num:2");
}

TEST_F(QueryModes, MissingFileOrKeyOrPlainValue) {
  std::filesystem::remove(dir / "Setting" / "QueryFrame.ini");  // the shipped folder has one
  EXPECT_TRUE(mgr().Init());
  EXPECT_EQ(mgr().size(), 0u);
  WriteFile("Setting/QueryFrame.ini", "[info]\r\nother=1\r\n");
  EXPECT_TRUE(mgr().Init());
  EXPECT_EQ(mgr().size(), 0u);
  // The key exists but its value has no separators. As with a missing file or key, Init still
  // succeeds and the set is empty.
  WriteFile("Setting/QueryFrame.ini", "[info]\r\nquery_list_table=just a value\r\n");
  EXPECT_TRUE(mgr().Init());
  EXPECT_EQ(mgr().size(), 0u);
  EXPECT_FALSE(mgr().LoadFromServer());
}

}  // namespace
