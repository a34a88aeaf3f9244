// Indicator definitions: reading tech.xml, titles, explanations, inputs, parameter checks,
// the view-setting manager's list, and the shipped file against both shipped themes.
#include <GDIMgr.h>
#include <UISettingMgr.h>
#include <ViewSetting.h>
#include <plat/paths.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>

#include "TechTarget.h"
#include "kline_tmpdir.h"

namespace fs = std::filesystem;

namespace {

// Checks how indicator definitions are read from XML, queried and written back, and how a
// parameter guards its range. Most cases put a small XML text into the test's own temporary
// folder, load it into a list and look at the targets that come out. The manager case instead goes
// through the process-wide settings objects, so it points them at the temporary folder first and
// back at the distribution folder at the end. The last case loads the shipped definitions together
// with the line styles of both themes and compares them with one table.
class TechFile : public kline_test::TempDirTest {
 protected:
  // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
  // flushed and closed when that statement ends, before the caller loads the returned path. A
  // second call with the same name overwrites the first text.
  std::string Write(const std::string& text, const char* name = "tech.xml") {
    std::ofstream(dir / name, std::ios::binary) << text;
    return plat::to_windows_path((dir / name).string());
  }
  CTechTargetList list;
};

// The text mixes upper and lower case in element and attribute names, puts params between lines
// and adds an unknown element. The explain attribute holds a backslash followed by the letter n,
// not a real line break.
const char* kMacd =
    "<tech_target id=\"3\" CODE=\"MACD\" Pos_Type=\"1\" SHOW_value_type=\"0\" param_func=\"CLOSE\" "
    "explain=\"A\\nB\" extra=\"x\" more=\"y\">"
    "<param code=\"LONG\" type=\"0\" value=\"26\" def_value=\"26\" min=\"10\" max=\"200\"/>"
    "<line name=\"DIF\" style=\"1\"/>"
    "<PARAM code=\"SHORT\" value=\"12\"/>"
    "<other/>"
    "<line name=\"DEA\" style=\"2\"/>"
    "<param code=\"M\" value=\"9\"/>"
    "<line name=\"MACD\" style=\"3\"/>"
    "</tech_target>";

}  // namespace

TEST_F(TechFile, ReadsTargetsParamsAndLinesInOrder) {
  // The text has two top-level elements and no common root, which is the form the loader expects.
  ASSERT_TRUE(list.Load(Write(std::string(kMacd) + "<tech_target code=\"MA\" pos_type=\"0\"/>")));
  ASSERT_EQ(list.GetCount(), 2);
  CTechTarget* t = list.Find("MACD");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->get_id(), 3);
  // The index goes with the code: MACD stands at position 3, counted from 0, in the table of the
  // shipped-file test below. An unknown code gives -1.
  EXPECT_EQ(t->GetTechIndex(), 3);
  EXPECT_EQ(t->pos_type, 1);
  EXPECT_EQ(t->show_value_type, 0);
  ASSERT_EQ(t->GetParamCount(), 3);
  ASSERT_EQ(t->GetLineCount(), 3);
  // Params and lines are numbered separately, each in document order. SHORT is param 1 although a
  // line stands before it, and the unknown element takes no number.
  EXPECT_EQ(t->GetParam(1)->code, "SHORT");
  EXPECT_EQ(t->GetLine(2)->get_name(), "MACD");
  EXPECT_EQ(t->GetLine(2)->style, 3);
  EXPECT_EQ(t->GetTitle(), "MACD(26,12,9)");
  // The two characters backslash and n in the attribute become a carriage return and a line feed.
  EXPECT_EQ(t->GetExplain(), "A\r\nB");
  EXPECT_EQ(t->GetAttrib("extra", ""), "x");  // unclaimed attributes kept
  EXPECT_EQ(list.Find("MA")->pos_type, 0);
  EXPECT_EQ(list.Find("MA")->GetTitle(), "MA()");
  EXPECT_EQ(list.Find("macd"), nullptr);  // the code matches exactly
  EXPECT_EQ(list.Find("KDJ"), nullptr);

  // writing keeps the unclaimed attributes in order after the claimed ones
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child(pugi::node_element);
  t->StructToXml(node);
  std::vector<std::string> names;
  for (pugi::xml_attribute a : node.attributes()) names.push_back(a.name());
  // Without this check, size() - 2 would wrap round to a huge index if fewer than two attributes
  // were written.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "extra");
  EXPECT_EQ(names.back(), "more");
  EXPECT_STREQ(node.attribute("param_func").value(), "CLOSE");
  EXPECT_STREQ(node.first_child().name(), "param");
  EXPECT_STREQ(node.last_child().name(), "line");

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.Find("MACD"), nullptr);
}

TEST_F(TechFile, ReadingStopsAtTheFirstOtherTopLevelNode) {
  // The result tells whether the file could be parsed, not whether it held targets, so a list of
  // no targets still counts as loaded.
  EXPECT_TRUE(list.Load(Write("<other/><tech_target code=\"MA\"/>")));
  EXPECT_EQ(list.GetCount(), 0);
  // The XML declaration does not end the reading, but the unknown element does, so MA is kept and
  // VOL behind it is never reached.
  EXPECT_TRUE(list.Load(Write("<?xml version=\"1.0\"?><tech_target code=\"MA\"/><x/><tech_target code=\"VOL\"/>")));
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Find("VOL"), nullptr);
}

TEST_F(TechFile, MissingOrMalformedFileGivesNoTargets) {
  EXPECT_FALSE(list.Load(plat::to_windows_path((dir / "none.xml").string())));
  // The start tag of MA is complete here, yet a parse error later in the text means that not even
  // this target is kept.
  EXPECT_FALSE(list.Load(Write("<tech_target code=\"MA\"><param")));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.Find("MA"), nullptr);
}

// An input's id is its place in the order OPEN 0, CLOSE 1, LOW 2, HIGH 3, VOL 4. An empty or
// unknown name keeps its place as -1 and prints as nothing, so "OPEN,VOL,close" gives 0, 4, -1 and
// the text "OPEN,VOL,". An empty attribute gives an empty list, not a single -1.
TEST_F(TechFile, InputListAndCodes) {
  struct Case {
    const char* func;
    std::vector<int> ids;
    const char* text;
  } cases[] = {
      {"CLOSE,LOW,HIGH", {1, 2, 3}, "CLOSE,LOW,HIGH"},
      {"CLOSE,,HIGH", {1, -1, 3}, "CLOSE,,HIGH"},
      {"OPEN,VOL,close", {0, 4, -1}, "OPEN,VOL,"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    CTechTargetList l;
    ASSERT_TRUE(l.Load(Write(std::string("<tech_target code=\"XYZ\" param_func=\"") + c.func + "\"/>")));
    const CTechTarget* t = l.GetAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetInputs(), c.ids) << c.func;
    EXPECT_EQ(t->GetInputText(), c.text) << c.func;
    EXPECT_EQ(t->GetTechIndex(), -1);  // unknown code
  }
}

TEST(TechParam, SetValueChecksTheRange) {
  struct Case {
    int type;
    double min, max, x;
    bool ok;
    const char* message;
    const char* shown;
  } cases[] = {
      {0, 1, 100, 100.9, true, "", "101"},  // trunc 100 is within; stored as given
      {0, 1, 100, 0.5, false, "参数取值范围:1~100", "7"},
      {0, 1, 100, 101, false, "参数取值范围:1~100", "7"},
      {0, 1, 100, -0.9, false, "参数取值范围:1~100", "7"},
      {1, 0.5, 5, 5.001, false, "参数取值范围:0.50~5.00", "7.00"},
      {1, 0.5, 5, 0.5, true, "", "0.50"},
      {2, 0, 10, 5, false, "参数类型未知", "7.00"},
  };
  for (const Case& c : cases) {
    CTechParamCfg p;
    p.type = (signed char)c.type;
    p.min = c.min;
    p.max = c.max;
    // A start value that no case tries to set. After a refusal the text must still read 7 or 7.00,
    // which shows that the old value was left alone.
    p.value = 7;
    std::string message;
    EXPECT_EQ(p.SetValue(c.x, message), c.ok) << c.x;
    EXPECT_EQ(message, c.message) << c.x;
    EXPECT_EQ(p.FormatValue(p.value), c.shown) << c.x;
    if (c.ok) {
      EXPECT_EQ(p.value, c.x);
    }
  }
}

TEST_F(TechFile, ViewSettingManagerLoadsTechLastAndReleaseClears) {
  fs::create_directories(dir / "Setting" / "QuoteCfg");
  std::ofstream(dir / "Setting" / "QuoteCfg" / "tech.xml", std::ios::binary) << kMacd;
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
  CViewSettingMgr* v = GetViewSettingMgr();
  // The manager is shared by the whole process and may still hold definitions from an earlier
  // test, so it is emptied before the load.
  v->Release();
  v->Load();
  ASSERT_NE(v->FindTech("MACD"), nullptr);
  EXPECT_EQ(v->FindTech("MACD")->GetTitle(), "MACD(26,12,9)");
  v->Release();
  EXPECT_EQ(v->FindTech("MACD"), nullptr);
  // Definitions can be read again on their own after a release, without a full Load.
  EXPECT_TRUE(v->LoadTech());
  EXPECT_NE(v->FindTech("MACD"), nullptr);
  v->Release();
  // With the file gone the load reports failure and the list stays empty.
  fs::remove(dir / "Setting" / "QuoteCfg" / "tech.xml");
  EXPECT_FALSE(v->LoadTech());
  EXPECT_EQ(v->FindTech("MACD"), nullptr);
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());  // for later tests
}

// The shipped definitions: the fifteen codes with the formula tables' counts, styles that
// exist in both themes, and value kinds that fit the axis formats.
TEST(TechShipped, FifteenIndicatorsFitTheFormulasAndThemes) {
  CTechTargetList list;
  ASSERT_TRUE(list.Load(plat::to_windows_path(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/QuoteCfg/tech.xml")));
  struct Want {
    const char* code;
    int params, lines, pos, kind;
  } want[] = {{"MA", 4, 4, 0, 0},   {"BOLL", 2, 3, 0, 0}, {"VOL", 2, 3, 1, 1}, {"MACD", 3, 3, 1, 0},
              {"KDJ", 3, 3, 1, 2},  {"RSI", 3, 3, 1, 2},  {"CR", 4, 4, 1, 2},  {"PSY", 1, 1, 1, 2},
              {"WR", 1, 1, 1, 2},   {"DMA", 3, 2, 1, 0},  {"TRIX", 2, 2, 1, 2}, {"BIAS", 3, 3, 1, 2},
              {"ARBR", 1, 2, 1, 2}, {"CCI", 1, 1, 1, 2},  {"DMI", 2, 4, 1, 2}};
  // Together with the lookups by distinct code below, the exact count rules out extra entries.
  ASSERT_EQ(list.GetCount(), 15);
  std::vector<ZYNS::CMapArray<int, ZYNS::CLineProperty*, int, ZYNS::CLineProperty>> themes(2);
  const char* names[] = {"dark", "light"};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(ZYNS::LoadCfg(CString(plat::to_windows_path((std::string(ZY_SOURCE_DIR) + "/bundle/Setting/GdiCfg/") +
                                                          names[i] + "/line_tech.xml").c_str()), themes[i]), 0);
  for (const Want& w : want) {
    const CTechTarget* t = list.Find(w.code);
    ASSERT_NE(t, nullptr) << w.code;
    // The loop variable is a reference into the array, so the subtraction gives the row number.
    // The rows must therefore stay in index order: MA 0, BOLL 1, VOL 2 and so on.
    EXPECT_EQ(t->GetTechIndex(), (int)(&w - want)) << w.code;
    EXPECT_EQ(t->GetParamCount(), w.params) << w.code;
    EXPECT_EQ(t->GetLineCount(), w.lines) << w.code;
    EXPECT_EQ(t->pos_type, w.pos) << w.code;
    EXPECT_EQ(t->show_value_type, w.kind) << w.code;
    EXPECT_FALSE(t->GetInputs().empty()) << w.code;
    // A negative id would mean a misspelt input name in the shipped file.
    for (int id : t->GetInputs()) EXPECT_GE(id, 0) << w.code;
    for (int k = 0; k < t->GetParamCount(); ++k) {
      const CTechParamCfg* p = t->GetParam(k);
      EXPECT_TRUE(p->min <= p->value && p->value <= p->max) << w.code << " " << p->code;
      // The shipped file must start each parameter at its default.
      EXPECT_EQ(p->value, p->def_value) << w.code;
    }
    for (int k = 0; k < t->GetLineCount(); ++k)
      for (auto& theme : themes) EXPECT_NE(theme.Find(t->GetLine(k)->style), nullptr) << w.code << " line " << k;
  }
  EXPECT_EQ(list.Find("MACD")->GetTitle(), "MACD(26,12,9)");
  EXPECT_EQ(list.Find("VOL")->GetLine(0)->get_name(), "VOL");
  EXPECT_EQ(list.Find("MACD")->GetLine(2)->get_name(), "MACD");
  for (auto& theme : themes) ZYNS::ClearCfg(theme);
}
