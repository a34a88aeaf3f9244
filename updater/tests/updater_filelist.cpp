#include <gtest/gtest.h>

#include "UpdateFileList.h"
#include "upd_test_util.h"

using updtest::encn;
using updtest::TempDir;

namespace {
const char* kKey = "0123456789abcdefghi";  // 19 bytes

std::string item(const std::string& local, const std::string& remote, const std::string& ver,
                 const std::string& md5 = "0123456789abcdef") {
  return "<file_item local_file=\"" + local + "\" distal_file=\"" + remote + "\" md5=\"" + md5 + "\" ver=\"" + ver +
         "\"/>";
}

CUpdateFileList list_of(const std::vector<std::tuple<std::string, std::string, std::string>>& items) {
  CUpdateFileList l;
  for (auto& [local, remote, ver] : items) {
    CUpdateFileItem it;
    it.m_strLocalFile = local;
    it.m_strDistalFile = remote;
    it.m_ver = ParseVersion(ver.c_str());
    l.m_items.push_back(it);
  }
  return l;
}
}  // namespace

TEST(UpdateVersion, ParseTable) {
  struct {
    const char* text;
    unsigned a, b, c, d;
  } cases[] = {
      {"2.1", 0, 2, 1, 0},         {"2.1.3", 2, 1, 3, 0},     {"2.1.3.4", 2, 1, 3, 4},
      {"2", 0, 0, 0, 0},           {"1.2.3.4.5", 0, 0, 0, 0}, {"1.2.", 0, 1, 2, 0},
      {"", 0, 0, 0, 0},            {"1..3", 1, 0, 3, 0},      {" 7.x8.9z", 7, 0, 9, 0},
      {"65537.1.1", 1, 1, 1, 0},   {"1.2.3.4294967295", 1, 2, 3, 2147483647u},  // atoi saturates
      {"-1.0.0", 65535, 0, 0, 0},
  };
  for (auto& c : cases) {
    UPDATE_VERSION v = ParseVersion(c.text);
    EXPECT_EQ(v.first, c.a) << c.text;
    EXPECT_EQ(v.second, c.b) << c.text;
    EXPECT_EQ(v.third, c.c) << c.text;
    EXPECT_EQ(v.fourth, c.d) << c.text;
  }
  EXPECT_EQ(ParseVersion("3.2.1.7").Text(), "3.2.1");
  EXPECT_EQ(ParseVersion(nullptr).Text(), "0.0.0");
}

TEST(UpdateVersion, CompareTable) {
  struct {
    const char *a, *b;
    int r;
  } cases[] = {
      {"1.10.0", "1.9.9", 1}, {"1.9.9", "1.10.0", -1}, {"1.2.3", "1.2.3.0", 0}, {"1.2.3.1", "1.2.3", 1},
      {"2.0.0", "1.65535.65535.9", 1}, {"0.0.1", "0.0.2", -1}, {"2.1", "0.2.1", 0},
  };
  for (auto& c : cases) EXPECT_EQ(CompareVersion(ParseVersion(c.a), ParseVersion(c.b)), c.r) << c.a << " vs " << c.b;
}

TEST(UpdateSelection, Rule) {
  auto installed = list_of({{"KWTR.exe", "bin/KWTR.exe", "1.2.0"},
                            {"Setting\\a.xml", "setting/a.xml", "1.0.0"},
                            {"Res\\b.png", "res/b.png", "2.0.0"},
                            {"old.dll", "old.dll", "1.0.0"}});
  auto fresh = list_of({{"kwtr.EXE", "BIN/KWTR.exe", "1.2.0"},        // same, case differs: not selected
                        {"Setting\\a.xml", "setting/a.xml", "1.0.1"},  // newer
                        {"Res\\b.png", "res/b_new.png", "1.0.0"},      // remote name differs: selected
                        {"new.dll", "new.dll", "0.0.1"},               // not installed
                        {"old.dll", "old.dll", "0.9.0"}});              // older than installed: kept
  auto sel = SelectUpgradeItems(fresh, installed);
  std::vector<std::string> names;
  for (auto& i : sel) names.push_back(i.m_strLocalFile);
  EXPECT_EQ(names, (std::vector<std::string>{"Setting\\a.xml", "Res\\b.png", "new.dll"}));
  EXPECT_EQ(SelectUpgradeItems(fresh, CUpdateFileList()).size(), fresh.m_items.size());
  // a GBK trail byte that is an ASCII letter compares exactly: B0 4A and B0 6A are two characters
  auto g1 = list_of({{"\xB0\x4A.txt", "a", "1.0.0"}});
  auto g2 = list_of({{"\xB0\x6A.txt", "a", "1.0.0"}});
  EXPECT_EQ(SelectUpgradeItems(g1, g2).size(), 1u);
}

TEST(UpdateFileList, ReadsTheFrame) {
  TempDir d;
  std::string xml = "<?xml version=\"1.0\" encoding=\"gbk\"?><!-- made by the build -->\n<FILE_LIST info=\"v2\">" +
                    item("KWTR.exe", "bin/KWTR.exe", "2.1.3.4") + "\n<FILE_ITEM LOCAL_FILE=\"Setting\\x.xml\" " +
                    "Distal_File=\"setting/x.xml\" md5=\"aaaaaaaaaaaaaaaa\" sha256=\"ff\" ver=\"2.1\" extra=\"1\"/>" +
                    "<other/>" + item("late.dll", "late.dll", "1.0.0") + "</FILE_LIST>";
  std::string p = d.write("UpdateFiles.xml", encn(xml, kKey));
  CUpdateFileList l;
  ASSERT_TRUE(l.Read(p.c_str(), kKey));
  EXPECT_EQ(l.m_strInfo, "v2");
  ASSERT_EQ(l.m_items.size(), 2u);  // the item after <other/> is not read
  EXPECT_EQ(l.m_items[0].m_strLocalFile, "KWTR.exe");
  EXPECT_EQ(l.m_items[0].m_strDistalFile, "bin/KWTR.exe");
  EXPECT_EQ(l.m_items[0].m_strMd5, "0123456789abcdef");
  EXPECT_EQ(CompareVersion(l.m_items[0].m_ver, ParseVersion("2.1.3.4")), 0);
  EXPECT_EQ(l.m_items[1].m_strLocalFile, "Setting\\x.xml");
  EXPECT_EQ(l.m_items[1].m_strSha256, "ff");
  EXPECT_EQ(CompareVersion(l.m_items[1].m_ver, ParseVersion("0.2.1.0")), 0);
}

TEST(UpdateFileList, Failures) {
  TempDir d;
  std::string good = "<file_list>" + item("a", "a", "1.0.0") + "</file_list>";
  struct {
    const char* what;
    std::string content;
    bool ok;
    size_t items;
  } cases[] = {
      {"empty file is a list without items", "", true, 0},
      {"plain XML is not a frame", good, false, 0},
      {"length field off by one", encn(good, kKey, (long)good.size() + 1), false, 0},
      {"other key", encn(good, "another-key-19bytes"), false, 0},
      {"bad XML", encn("<file_list><file_item", kKey), false, 0},
      {"first node another element", encn("<files>" + item("a", "a", "1") + "</files>", kKey), false, 0},
      {"declaration and comment before another element", encn("<?xml version=\"1.0\"?><!--c--><x/><file_list/>", kKey),
       false, 0},
      {"good", encn(good, kKey), true, 1},
  };
  for (auto& c : cases) {
    std::string p = d.write("list.xml", c.content);
    CUpdateFileList l;
    l.m_items.resize(3);  // reading empties the items whatever happens
    EXPECT_EQ(l.Read(p.c_str(), kKey), c.ok) << c.what;
    EXPECT_EQ(l.m_items.size(), c.items) << c.what;
  }
  CUpdateFileList l;
  EXPECT_FALSE(l.Read((d.path + "missing.xml").c_str(), kKey));
}

TEST(UpdateFileList, TraversalNamesAreRefused) {
  TempDir d;
  const char* bad[] = {"..\\KWTR.exe", "a\\..\\..\\b", "\\windows\\x.dll", "/etc/passwd", "C:\\x.dll", "a:b",
                       "a\\\\b", ".", "a\\.\\b", "...", ". .\\x", "a\\", "", "a\x01" "b", "\xB5"};
  for (const char* name : bad) {
    EXPECT_FALSE(upd::IsConfinedName(name)) << name;
    for (int remote = 0; remote < 2; ++remote) {
      std::string xml = "<file_list>" + item("ok.dll", "ok.dll", "1.0.0") +
                        (remote ? item("x.dll", name, "1.0.0") : item(name, "x.dll", "1.0.0")) + "</file_list>";
      std::string p = d.write("l.xml", encn(xml, kKey));
      CUpdateFileList l;
      EXPECT_FALSE(l.Read(p.c_str(), kKey)) << name;
      EXPECT_TRUE(l.m_items.empty());
    }
  }
  // GBK names whose trail byte is 0x5C or 0x2E stay one character
  const char* good[] = {"KWTR.exe", "Setting\\Theme\\a.xml", "res/b.png", "\x95\x5c.txt", "\xB1\xED\\\xB8\xF1.xls",
                        "a..b", ".hidden"};
  for (const char* name : good) EXPECT_TRUE(upd::IsConfinedName(name)) << name;
}

TEST(UpdateFileList, DigestText) {
  TempDir d;
  EXPECT_EQ(GetFileDigestText(d.write("abc", "abc").c_str()), "3cd24fb0d6963f7d");
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetFileDigestText((d.path + "none").c_str()), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("failed"), std::string::npos);
}
