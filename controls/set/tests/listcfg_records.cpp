/*
 * Checks that list and field records survive the trip between XML and memory, and that the shared
 * load and save templates keep a file intact. Read turns a string into a record and Write turns a
 * record back into one unformatted line, so tests can compare whole elements as text. Later tests
 * work on the record itself: column order, widths, deep copies, and New paired with Delete. The
 * file fixture gives its test a temporary folder, created before the test body and removed after
 * it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ListCfg.h"

using namespace ZYNS;

namespace {

// The returned node is a handle into doc, so the caller must keep doc alive while using it. A
// parse error is recorded as a failure but does not stop the test.
pugi::xml_node Parse(pugi::xml_document& doc, const char* xml) {
  EXPECT_TRUE(doc.load_string(xml)) << xml;
  return doc.document_element();
}

template <class T>
std::string Write(T& rec) {
  pugi::xml_document out;
  // The element is appended without a name, so the tag seen in the output has to come from
  // StructToXml.
  pugi::xml_node n = out.append_child(pugi::node_element);
  rec.StructToXml(n);
  std::ostringstream s;
  n.print(s, "", pugi::format_raw);
  return s.str();
}

template <class T>
T Read(const char* xml) {
  // This document dies when the function returns, so a record that kept node handles instead of
  // its own copies would be left dangling.
  pugi::xml_document doc;
  T rec;
  rec.XmlToStruct(Parse(doc, xml));
  return rec;
}

TEST(ListCfgRecords, FieldDefaultsAndWriteOrder) {
  // An untouched record has an empty name, and the expected text shows that the name attribute is
  // then left out instead of being written empty.
  st_list_field_cfg_info f;
  EXPECT_EQ(f.get_id(), -1);
  EXPECT_EQ(f.width, 100);
  EXPECT_FALSE(f.style.is_fixed());
  EXPECT_EQ(Write(f),
            "<field id=\"-1\" font=\"-1\" format=\"0x0\" back_color=\"-1\" text_color=\"-1\" text_color_type=\"0\" "
            "col_type=\"0\" head_font=\"-1\" head_text_color=\"-1\" head_back_color=\"-1\" line_x_color=\"-1\" "
            "line_y_color=\"-1\" head_line_x_color=\"-1\" head_line_y_color=\"-1\" width=\"100\"/>");
}

TEST(ListCfgRecords, FieldReadsEveryAttributeIgnoringCaseAndKeepsUnknownOnes) {
  auto f = Read<st_list_field_cfg_info>(
      "<field ID='3' extra='x' Name='price' width='80' font='2' FORMAT='0x25' back_color='4' text_color='5' "
      "line_x_color='6' line_y_color='7' text_color_type='1' col_type='1' head_font='8' head_text_color='9' "
      "head_back_color='10' head_line_x_color='11' head_line_y_color='12' tail='y'/>");
  EXPECT_EQ(f.get_id(), 3);
  EXPECT_EQ(f.get_name(), "price");
  EXPECT_EQ(f.width, 80);
  const st_list_head_cell_style& s = f.style;
  EXPECT_TRUE(s.is_fixed());
  // These values follow the order of want below, not the order in which attributes are read or
  // written. A new entry must go into both arrays at the same place, and the loop bound must grow
  // with them.
  int got[] = {s.font, s.format, s.back_color, s.text_color, s.line_x_color, s.line_y_color, s.text_color_type,
               s.col_type, s.head_font, s.head_text_color, s.head_back_color, s.head_line_x_color,
               s.head_line_y_color};
  int want[] = {2, 0x25, 4, 5, 6, 7, 1, 1, 8, 9, 10, 11, 12};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(got[i], want[i]) << i;
  EXPECT_EQ(f.GetAttrib("extra", ""), "x");
  // Claimed attributes in the fixed order under the element's own name, then the kept ones.
  EXPECT_EQ(Write(f),
            "<field id=\"3\" name=\"price\" font=\"2\" format=\"0x25\" back_color=\"4\" text_color=\"5\" "
            "text_color_type=\"1\" col_type=\"1\" head_font=\"8\" head_text_color=\"9\" head_back_color=\"10\" "
            "line_x_color=\"6\" line_y_color=\"7\" head_line_x_color=\"11\" head_line_y_color=\"12\" width=\"80\" "
            "extra=\"x\" tail=\"y\"/>");
}

// Text is read up to the first character that does not fit: " 12px" gives 12 and "x" gives 0. The
// format is hexadecimal with or without a prefix, so "25" is 0x25, or 37. Values too large stop at
// 2147483647, written back as 0x7FFFFFFF.
TEST(ListCfgRecords, NumbersReadLikeAtoiAndFormatAsHex) {
  struct Case {
    const char* col_type;
    const char* format;
    int want_col_type;
    int want_format;
    const char* written_format;
  } cases[] = {
      {"1", "25", 1, 0x25, "0x25"},     {"2", "0x25", 2, 0x25, "0x25"},  {" 12px", "ab", 12, 0xAB, "0xAB"},
      {"x", "zz", 0, 0, "0x0"},         {"-3", "0X1f", -3, 0x1F, "0x1F"}, {"", "", 0, 0, "0x0"},
      {"99999999999", "FFFFFFFFFF", 2147483647, 2147483647, "0x7FFFFFFF"},
  };
  for (const Case& c : cases) {
    std::string xml = std::string("<field col_type='") + c.col_type + "' format='" + c.format + "'/>";
    auto f = Read<st_list_field_cfg_info>(xml.c_str());
    EXPECT_EQ(f.style.col_type, c.want_col_type) << xml;
    EXPECT_EQ(f.style.format, c.want_format) << xml;
    // Only the exact value 1 means fixed; 2, 12 and -3 do not.
    EXPECT_EQ(f.style.is_fixed(), c.want_col_type == 1) << xml;
    pugi::xml_document out;
    pugi::xml_node n = out.append_child(pugi::node_element);
    f.StructToXml(n);
    EXPECT_STREQ(n.attribute("format").value(), c.written_format) << xml;
  }
}

// The style alone leaves id, name and width among the kept attributes, although the field record
// that contains a style claims them for itself.
TEST(ListCfgRecords, StyleClaimsOnlyItsThirteenAttributes) {
  auto s = Read<st_list_head_cell_style>("<s id='4' name='n' width='5' head_font='3'/>");
  EXPECT_EQ(s.get_id(), -1);
  EXPECT_EQ(s.get_name(), "");
  EXPECT_EQ(s.head_font, 3);
  EXPECT_EQ(s.GetAttrib("id", ""), "4");
  EXPECT_EQ(s.GetAttrib("width", ""), "5");
}

TEST(ListCfgRecords, ListFieldAndWidthLists) {
  // Empty pieces are dropped, so "1,,2," gives two ids. Widths survive only if their count equals
  // the number of ids already read: two widths for three ids are discarded, and so are three
  // widths standing before the field attribute, when there are still no ids to match.
  struct Case {
    const char* attrs;
    std::vector<int> fields;
    std::vector<int> widths;
  } cases[] = {
      {"field='1,,2,'", {1, 2}, {}},
      {"field='1,2,3' width='60,80'", {1, 2, 3}, {}},
      {"field='1,2,3' width='60,80,100'", {1, 2, 3}, {60, 80, 100}},
      {"width='60,80,100' field='1,2,3'", {1, 2, 3}, {}},
      {"field='a,2, 3' width='1,,2,3'", {0, 2, 3}, {1, 2, 3}},
      {"field='' width=''", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    std::string xml = std::string("<list id='7' ") + c.attrs + "/>";
    auto l = Read<st_list_cfg_info>(xml.c_str());
    EXPECT_EQ(l.get_id(), 7);
    EXPECT_EQ(l.field_ids, c.fields) << xml;
    EXPECT_EQ(l.widths, c.widths) << xml;
    // A record with neither ids nor widths counts as valid, because 0 equals 0.
    EXPECT_EQ(l.IsWidthVaild(), c.fields.size() == c.widths.size()) << xml;
  }
}

TEST(ListCfgRecords, ListWritesFieldThenWidthAndEmptyValues) {
  auto l = Read<st_list_cfg_info>("<list id='7' name='gold' k='v' field='1,2,3' width='60,80,100'/>");
  // The unclaimed k moves behind width although it stood before field in the source, so a save can
  // reorder attributes.
  EXPECT_EQ(Write(l), "<list id=\"7\" name=\"gold\" field=\"1,2,3\" width=\"60,80,100\" k=\"v\"/>");
  st_list_cfg_info empty;
  EXPECT_EQ(Write(empty), "<list id=\"-1\" field=\"\" width=\"\"/>");
}

TEST(ListCfgRecords, SetColOrderAndWidth) {
  // Moving takes the id out and puts it back at the target: from 0 to 2 turns 5,6,7 into 6,7,5. An
  // index of -1 or 3 leaves the order alone.
  struct Case {
    int from, to;
    std::vector<int> want;
  } cases[] = {
      {0, 2, {6, 7, 5}}, {2, 0, {7, 5, 6}}, {1, 1, {5, 6, 7}}, {0, 1, {6, 5, 7}},
      {-1, 0, {5, 6, 7}}, {0, 3, {5, 6, 7}}, {3, 0, {5, 6, 7}}, {0, -1, {5, 6, 7}},
  };
  for (const Case& c : cases) {
    auto l = Read<st_list_cfg_info>("<list field='5,6,7' width='10,20,30'/>");
    l.SetColOrder(c.from, c.to);
    EXPECT_EQ(l.field_ids, c.want) << c.from << "->" << c.to;
    // Only the ids move. The widths stay at their positions, so a caller that wants a width to
    // travel with its column must move it separately.
    EXPECT_EQ(l.widths, (std::vector<int>{10, 20, 30}));
  }
  auto l = Read<st_list_cfg_info>("<list field='5,6,7' width='10,20,30'/>");
  l.SetColWidth(1, 99);
  l.SetColWidth(3, 1);
  l.SetColWidth(-1, 1);
  EXPECT_EQ(l.widths, (std::vector<int>{10, 99, 30}));
  st_list_cfg_info none;
  none.field_ids = {1};
  // A record without widths does not grow one, even for a column that exists.
  none.SetColWidth(0, 5);
  EXPECT_TRUE(none.widths.empty());
}

TEST(ListCfgRecords, CopiesAreDeepAndNewDeleteWork) {
  auto l = Read<st_list_cfg_info>("<list id='2' k='v' field='1,2' width='3,4'/>");
  st_list_cfg_info c(l);
  l.field_ids.push_back(9);
  l.SetAttrib("k", "w");
  EXPECT_EQ(c.field_ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(c.GetAttrib("k", ""), "v");
  st_list_field_cfg_info* f = st_list_field_cfg_info::New();
  ASSERT_NE(f, nullptr);
  f->style.font = 3;
  st_list_field_cfg_info g;
  // The assignment comes before Delete, because f is gone afterwards; g keeps its own style.
  g = *f;
  EXPECT_EQ(g.style.font, 3);
  f->Delete();
  // Going through the base pointer shows that Delete, NewCopy, Clear and Update can be called
  // without knowing the record type.
  CCfgDataBase* recs[] = {st_list_cfg_info::New(), st_list_head_cell_style::New()};
  for (CCfgDataBase* r : recs) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->NewCopy(), nullptr);
    r->Clear();
    r->Update();
    r->Delete();
  }
}

class ListCfgFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/listcfgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + m_dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string PathOf(const char* name) { return m_dir + "/" + name; }
  void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load opens the file.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string m_dir;
};

TEST_F(ListCfgFiles, LoadAndSaveRoundTripThroughTheSharedTemplates) {
  // The text already has the layout SaveCfg produces, including the space before the closing
  // slash, so the saved file can be compared byte for byte. It has two top-level elements and no
  // common root.
  const std::string src =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
      "<list id=\"1\" name=\"a\" field=\"0,8,23\" width=\"60,80,100\" extra=\"x\" />\n"
      "<list id=\"2\" field=\"8\" width=\"\" />\n";
  WriteFile(PathOf("in.xml"), src);
  CMapArray<int, st_list_cfg_info*, int, st_list_cfg_info> lists;
  ASSERT_EQ(LoadCfg(CString(PathOf("in.xml").c_str()), lists), 0);
  ASSERT_EQ(lists.GetCount(), 2);
  EXPECT_EQ(lists.Find(1)->widths, (std::vector<int>{60, 80, 100}));
  EXPECT_EQ(lists.Find(2)->field_ids, (std::vector<int>{8}));
  ASSERT_EQ(SaveCfg(CString(PathOf("out.xml").c_str()), lists), 0);
  EXPECT_EQ(ReadFile(PathOf("out.xml")), src);
  ClearCfg(lists);

  st_list_field_cfg_info fresh;  // made in code, not read: still written as "field"
  CMapArray<int, st_list_field_cfg_info*, int, st_list_field_cfg_info> fields;
  SetCfg(fresh, fields);
  ASSERT_EQ(SaveCfg(CString(PathOf("f.xml").c_str()), fields), 0);
  // Emptying the map first means that the one record counted below must have come from the file.
  ClearCfg(fields);
  ASSERT_EQ(LoadCfg(CString(PathOf("f.xml").c_str()), fields), 0);
  ASSERT_EQ(fields.GetCount(), 1);
  EXPECT_EQ(fields.GetAt(0)->GetNodeName(), "field");
  EXPECT_EQ(fields.GetAt(0)->width, 100);
  ClearCfg(fields);
}

}  // namespace
