// Configuration records, the id-keyed container and the XML load/save templates.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <scribex.h>
#include <stdexcept>

#include "XmlCfgBase.h"
#include "http_cfg_util.h"

using namespace ZYNS;
using cfgtest::read_file;
using cfgtest::TempDir;
using cfgtest::write_file;

namespace {

// Tests the XML configuration templates with Rec, a record that claims the id and name attributes
// and leaves the others to its base class. LoadCfg turns top-level elements into records keyed by
// id in a CMapArray, SaveCfg writes them out in container order and SetCfg adds or updates a
// single one. The container holds plain pointers, so ClearCfg must run to delete the records,
// which Fixture does after each test. This counter is shared by the whole program, so a test that
// counts deletions has to reset it first.
int g_deletes = 0;

struct Rec : CCfgDataBase {
  int id = -1;
  std::string name;
  int updates = 0;
  int clears = 0;

  Rec() = default;
  Rec(const Rec&) = default;
  static Rec* New() { return new Rec; }
  int get_id() const { return id; }
  // Frees the object itself, so it may only run on records made with new, such as those from New,
  // and never on the stack records in the tests.
  void Delete() override {
    ++g_deletes;
    delete this;
  }
  void Clear() override { ++clears; }
  void Update() override { ++updates; }
  // The base assignment carries the unclaimed attributes along. The two counters are left out on
  // purpose of the tests: a stored record keeps its own call counts when values are assigned to
  // it.
  Rec& operator=(const Rec& o) {
    CCfgDataBase::operator=(o);
    id = o.id;
    name = o.name;
    return *this;
  }

 private:
  // Returning true claims the attribute; with false the base class keeps it as text and writes it
  // out again on saving.
  bool ParsingAttrib(const pugi::xml_attribute& a) override {
    if (std::strcmp(a.name(), "id") == 0) {
      id = a.as_int(-1);
      return true;
    }
    if (std::strcmp(a.name(), "name") == 0) {
      name = a.value();
      return true;
    }
    return false;
  }
  void AddAttrib(pugi::xml_node& n) override {
    n.append_attribute("id").set_value(id);
    // An empty name is not written, so a record loaded without one does not gain the attribute
    // when saved.
    if (!name.empty()) n.append_attribute("name").set_value(name.c_str());
  }
};

typedef CMapArray<int, Rec*, int, Rec> RecMap;

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n";

struct Fixture : ::testing::Test {
  TempDir dir;
  RecMap map;
  std::string path(const char* name) { return dir.file(name); }
  int load(const std::string& p) { return LoadCfg<Rec>(CString(p.c_str()), map); }
  int save(const std::string& p) { return SaveCfg<Rec>(CString(p.c_str()), map); }
  void TearDown() override { ClearCfg<Rec>(map); }
};

}  // namespace

typedef Fixture XmlCfg;

// A file's bytes load as they stand whatever encoding its declaration names: GBK text in an
// attribute comes back byte for byte (no conversion from Latin-1 or anything else).
TEST_F(XmlCfg, BytesLoadUnchangedWhateverTheDeclaredEncoding) {
  const std::string gbk = "\xD6\xD0\xCE\xC4\x86\x40";  // 中文 and a character outside GB2312
  for (const char* decl : {"<?xml version=\"1.0\" encoding=\"GBK\"?>\n", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
                           ""}) {
    SCOPED_TRACE(decl);
    std::string p = path("enc.xml");
    write_file(p, std::string(decl) + "<item id=\"1\" name=\"" + gbk + "\"/>");
    ASSERT_EQ(load(p), 0);
    ASSERT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetAt(0)->name, gbk);
    // Without this the next round would refresh the record for id 1 in place instead of loading
    // into an empty container.
    ClearCfg<Rec>(map);
  }
}

TEST_F(XmlCfg, DuplicateIdKeepsFirstObjectTakesLaterValuesAndLogsOnce) {
  write_file(path("a.xml"), "<item id=\"1\" name=\"one\"/><item id=\"2\" name=\"two\"/><item id=\"1\" name=\"uno\"/>");
  sxl::Capture cap;
  ASSERT_EQ(0, load(path("a.xml")));
  ASSERT_EQ(2, map.GetCount());
  Rec* first = map.GetAt(0);
  EXPECT_EQ(1, first->id);
  EXPECT_EQ("uno", first->name);
  EXPECT_EQ(2, map.GetAt(1)->id);
  EXPECT_EQ(1, cap.count("发现重复ID[id,1]", "sys"));
  EXPECT_EQ(1, static_cast<int>(cap.lines().size()));

  // reload into the filled container: same objects, values refreshed in place, no log line
  write_file(path("a.xml"), "<item id=\"1\" name=\"eins\"/><item id=\"2\" name=\"zwei\"/><item id=\"3\"/>");
  cap.clear();
  ASSERT_EQ(0, load(path("a.xml")));
  EXPECT_EQ(3, map.GetCount());
  // The object's address survives a reload, so pointers held elsewhere stay usable and see the new
  // values.
  EXPECT_EQ(first, map.Find(1));
  EXPECT_EQ("eins", first->name);
  EXPECT_EQ(3, map.GetAt(2)->id);
  EXPECT_EQ(0, static_cast<int>(cap.lines().size()));
  // The duplicate element and the reload each refill this record, and Clear is expected before a
  // refill so that old values do not linger.
  EXPECT_GE(first->clears, 2);
}

TEST_F(XmlCfg, UnclaimedAttributesRoundTripByteIdentical) {
  // The sample is spelled the way the writer spells it, with a space before "/>" and a bare '>'
  // inside the value. Otherwise a byte comparison would fail on layout alone.
  const std::string text = kDecl +
                           "<color id=\"1\" name=\"红色\" rgb=\"FF0000\" note=\"a &amp; b &lt;c>\" />\n"
                           "<font id=\"2\" face=\"宋体\" size=\"12\" />\n";
  write_file(path("in.xml"), text);
  ASSERT_EQ(0, load(path("in.xml")));
  EXPECT_EQ("FF0000", map.Find(1)->GetAttrib("rgb", ""));
  EXPECT_EQ("a & b <c>", map.Find(1)->GetAttrib("note", ""));
  EXPECT_EQ("font", map.Find(2)->GetNodeName());
  ASSERT_EQ(0, save(path("out.xml")));
  EXPECT_EQ(text, read_file(path("out.xml")));
}

TEST_F(XmlCfg, ClaimedAttributesAreWrittenFirstAndFirstOfRepeatedNameWins) {
  write_file(path("in.xml"), "<e rgb=\"1\" id=\"5\" rgb=\"2\" x=\"3\"/>");
  ASSERT_EQ(0, load(path("in.xml")));
  EXPECT_EQ("1", map.Find(5)->GetAttrib("rgb", ""));
  // Attribute names respect case, so "RGB" does not find "rgb" and the default comes back.
  EXPECT_EQ("dflt", map.Find(5)->GetAttrib("RGB", "dflt"));
  ASSERT_EQ(0, save(path("out.xml")));
  // The id moves to the front because claimed attributes are written before the kept ones; the
  // second rgb is gone, and x keeps its place after the first.
  EXPECT_EQ(kDecl + "<e id=\"5\" rgb=\"1\" x=\"3\" />\n", read_file(path("out.xml")));
}

TEST_F(XmlCfg, TopLevelWalkPassesCommentsAndStrayText) {
  // the parser keeps no top-level comment or text node, so neither ends the walk
  write_file(path("c.xml"), "<a id=\"1\"/>\n<!-- note -->\n<b id=\"2\"/> stray <c id=\"3\"/>");
  ASSERT_EQ(0, load(path("c.xml")));
  ASSERT_EQ(3, map.GetCount());
  EXPECT_EQ(2, map.GetAt(1)->id);
  EXPECT_EQ("c", map.GetAt(2)->GetNodeName());
}

TEST_F(XmlCfg, SetCfgAddsOnceThenAssignsInPlace) {
  Rec r;
  r.id = 4;
  r.name = "a";
  // The container gets its own object, so r can live on the stack and be reused; the returned
  // pointer is the stored record.
  Rec* stored = SetCfg<Rec>(r, map);
  EXPECT_NE(&r, stored);
  EXPECT_EQ(stored, map.Find(4));
  EXPECT_EQ(1, stored->updates);
  r.name = "b";
  EXPECT_EQ(stored, SetCfg<Rec>(r, map));
  EXPECT_EQ("b", stored->name);
  EXPECT_EQ(1, map.GetCount());
}

TEST_F(XmlCfg, EmptyContainerSavesOnlyTheDeclaration) {
  ASSERT_EQ(0, save(path("e.xml")));
  EXPECT_EQ(kDecl, read_file(path("e.xml")));
}

TEST_F(XmlCfg, UnreadableFilesFailWithOneLineAndLeaveContainer) {
  write_file(path("ok.xml"), "<a id=\"1\"/>");
  // One good record goes in first, so that the count can show whether a failed load disturbed the
  // container.
  ASSERT_EQ(0, load(path("ok.xml")));
  write_file(path("empty.xml"), "");
  // The file is rejected as a whole: id 2 stands before the mismatched tag and still must not
  // reach the container.
  write_file(path("bad.xml"), "<a id=\"2\"><b></a>");
  for (const char* name : {"missing.xml", "empty.xml", "bad.xml"}) {
    sxl::Capture cap;
    EXPECT_EQ(-1, load(path(name))) << name;
    EXPECT_EQ(1, cap.count("加载配置文件失败[code,", "sys")) << name;
    EXPECT_EQ(1, map.GetCount()) << name;
  }
}

TEST_F(XmlCfg, FailedSaveLeavesNoTemporaryAndLogs) {
  // A folder that is not empty cannot be replaced by a file, which makes the final step of saving
  // fail without relying on permissions.
  std::filesystem::create_directory(path("target.xml"));  // a folder stands where the file would go
  write_file(path("target.xml") + "/keep", "x");
  Rec r;
  r.id = 1;
  SetCfg<Rec>(r, map);
  sxl::Capture cap;
  EXPECT_EQ(-1, save(path("target.xml")));
  EXPECT_EQ(1, cap.count("加载配置文件失败[写入打开失败]", "sys"));
  EXPECT_EQ("x", read_file(path("target.xml") + "/keep"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // The target folder is the only entry allowed; a leftover temporary file would make it 2.
  EXPECT_EQ(1, entries);
  EXPECT_EQ(-1, save(dir.path() + "/no/such/folder/x.xml"));
}

TEST(CMapArray, KeysUniqueOrderKeptValuesNotOwned) {
  int a = 1, b = 2, c = 3;
  CMapArray<int, int*, int, int> m;
  EXPECT_TRUE(m.Add(20, &a));
  EXPECT_TRUE(m.Add(10, &b));
  // A key already present is refused and its first value stays; replacing it takes RemoveKey and
  // Add.
  EXPECT_FALSE(m.Add(20, &c));
  EXPECT_EQ(&a, m.Find(20));
  EXPECT_EQ(nullptr, m.Find(30));
  EXPECT_EQ(1, m.FindIndex(10));
  EXPECT_EQ(-1, m.FindIndex(30));
  EXPECT_EQ(&b, m.GetAt(1));
  // An index out of range throws, unlike Find, which answers an unknown key with a null pointer.
  EXPECT_THROW(m.GetAt(2), std::out_of_range);
  EXPECT_THROW(m.GetAt(-1), std::out_of_range);
  // The copy has its own list of keys but shares the pointers, so clearing the source neither
  // empties the copy nor touches the integers.
  CMapArray<int, int*, int, int> copy(m);
  m.Clear();
  EXPECT_EQ(0, m.GetCount());
  ASSERT_EQ(2, copy.GetCount());
  EXPECT_EQ(&a, copy.GetAt(0));
  EXPECT_EQ(1, a);
}

TEST(CMapArray, RemoveKeyKeepsTheOrderAndTheIndex) {
  int a = 1, b = 2, c = 3;
  CMapArray<int, int*, int, int> m;
  m.Add(30, &a);
  m.Add(10, &b);
  m.Add(20, &c);
  EXPECT_FALSE(m.RemoveKey(40));
  EXPECT_TRUE(m.RemoveKey(30));
  EXPECT_FALSE(m.RemoveKey(30));
  ASSERT_EQ(2, m.GetCount());
  EXPECT_EQ(&b, m.GetAt(0));
  // Removing 30 from position 0 moves key 20 from 2 to 1. The key lookup has to be renumbered
  // along with the list, or Find would reach the wrong entry.
  EXPECT_EQ(1, m.FindIndex(20));
  EXPECT_EQ(&c, m.Find(20));
  EXPECT_TRUE(m.Add(30, &a));  // appended again at the end
  EXPECT_EQ(2, m.FindIndex(30));
}

TEST(CXmlCfgBase, SetAttribReplacesInPlaceAndCopiesAreIndependent) {
  Rec r;
  r.SetAttrib("a", "1");
  r.SetAttrib("b", "2");
  r.SetAttrib("a", "3");
  Rec copy(r);
  r.SetAttrib("b", "9");
  pugi::xml_document doc;
  pugi::xml_node n = doc.append_child("x");
  copy.StructToXml(n);
  // The id claimed by Rec is written first, so the second attribute is "a": setting it again
  // changed its value but not its place before "b".
  EXPECT_STREQ("a", n.first_attribute().next_attribute().name());
  EXPECT_STREQ("3", n.attribute("a").value());
  EXPECT_STREQ("2", n.attribute("b").value());
  EXPECT_EQ("9", r.GetAttrib("b", ""));
}

TEST(ClearCfg, ClearsThenDeletesEveryRecord) {
  RecMap m;
  Rec r;
  for (int id : {1, 2, 3}) {
    r.id = id;
    SetCfg<Rec>(r, m);
  }
  // Clearing in earlier tests also counts, so the counter starts again right before the call being
  // measured.
  g_deletes = 0;
  ClearCfg<Rec>(m);
  EXPECT_EQ(3, g_deletes);
  EXPECT_EQ(0, m.GetCount());
}
