// INI files, section files and the proxy settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "CfgFile.h"
#include "ConfigMgr.h"
#include "IniFile.h"
#include "Proxy.h"
#include "http_cfg_util.h"

using namespace ZYNS;
using cfgtest::read_file;
using cfgtest::TempDir;
using cfgtest::write_file;

// Writes small text files into a private folder, loads them through the configuration classes and
// compares the results exactly. The readers differ in their rules: CConfigMgr keeps trimmed key
// and value pairs of one section and respects case, CConfigMgr2 keeps whole lines, CCfgFile finds
// its section ignoring case, and CIniFile adds defaults and writing. Return codes differ as well:
// Load gives 0 for success, while the section-entry readers give 1. The proxy tests go through a
// settings file and also look at its raw text, since what is stored matters as much as what is
// read back.
TEST(CConfigMgr, ReadsTrimmedKeysOfOneSectionOnly) {
  TempDir d;
  write_file(d.file("lang.txt"),
             "key0=before\n[other]\nx=1\n[main]\n# a=hidden\n  a =  1 \nb=x=y\nnoequals\n"
             "t\t=\tTAB\t\r\n中文=值\nb=later=1\n[Main2]\nc=3\n[main]\nd=4\n");
  CConfigMgr m;
  ASSERT_EQ(0, m.Load(d.file("lang.txt"), "main"));
  std::map<std::string, std::string> expect = {{"a", "1"}, {"b", "later=1"}, {"t", "TAB"}, {"中文", "值"}};
  EXPECT_EQ(expect, m.GetMap());

  CConfigMgr other;
  EXPECT_EQ(0, other.Load(d.file("lang.txt"), "MAIN"));  // case counts
  EXPECT_EQ(0, other.Load(d.file("lang.txt"), ""));
  EXPECT_TRUE(other.GetMap().empty());
  EXPECT_EQ(-1, other.Load(d.file("missing.txt"), "main"));
}

TEST(CConfigMgr, PropertyAccessors) {
  CConfigMgr m;
  m.AddProperty("v1", "k1");  // value first, key second
  std::string out = "untouched";
  EXPECT_EQ("v1", m.GetProperty("k1"));
  EXPECT_EQ("", m.GetProperty("nope"));
  EXPECT_EQ("dflt", m.GetProperty("nope", "dflt"));
  // This form writes the default into out even though it returns false, so false does not mean
  // that out is unchanged. GetProperty2 below is the one that leaves it alone.
  EXPECT_FALSE(m.GetProperty(out, "nope", "dflt"));
  EXPECT_EQ("dflt", out);
  EXPECT_TRUE(m.GetProperty(out, "k1", "dflt"));
  EXPECT_EQ("v1", out);
  out = "untouched";
  EXPECT_FALSE(m.GetProperty2(out, "nope"));
  EXPECT_EQ("untouched", out);
  EXPECT_TRUE(m.GetProperty2(out, "k1"));
  EXPECT_EQ("v1", out);
  struct {
    const char* line;
    bool header;
  } cases[] = {{"[a]", true}, {"[]", false}, {"[a", false}, {"a]", false}, {"[ ]", true}, {"x[a]", false}};
  // A header needs '[' as its first character, a closing ']' and at least one character between
  // them; a single blank is enough.
  for (const auto& c : cases) EXPECT_EQ(c.header, m.bIsSection(c.line)) << c.line;
}

TEST(CConfigMgr2, KeepsRawLinesOfFileOrSection) {
  TempDir d;
  write_file(d.file("data.txt"), "top line\n\n# note\n[A]\na1\n  a2  \n[B]\nb1\n");
  CConfigMgr2 all;
  // An empty section name takes the whole file, headers included, with blank and '#' lines dropped
  // and the rest trimmed. The lines are then found under the same empty name.
  ASSERT_EQ(0, all.Load(d.file("data.txt").c_str(), ""));
  std::vector<std::string> lines;
  ASSERT_TRUE(all.GetSection(lines, ""));
  EXPECT_EQ((std::vector<std::string>{"top line", "[A]", "a1", "a2", "[B]", "b1"}), lines);

  CConfigMgr2 one;
  ASSERT_EQ(0, one.Load(d.file("data.txt").c_str(), "A"));
  // GetSection replaces the vector's content: the six lines from the earlier call do not remain in
  // front of these three.
  ASSERT_TRUE(one.GetSection(lines, "A"));
  EXPECT_EQ((std::vector<std::string>{"[A]", "a1", "a2"}), lines);
  EXPECT_FALSE(one.GetSection(lines, "B"));
  ASSERT_EQ(0, one.Load(d.file("data.txt").c_str(), "A"));  // appends
  ASSERT_TRUE(one.GetSection(lines, "A"));
  // 3 + 3 lines, because Load does not drop what an earlier Load stored. A clean re-read needs a
  // new object.
  EXPECT_EQ(6u, lines.size());
  EXPECT_EQ(-1, one.Load(d.file("none.txt").c_str(), "A"));
}

TEST(CCfgFile, SectionLinesMatchHeaderIgnoringCase) {
  TempDir d;
  write_file(d.file("names.cfg"),
             "[Other]\nz\n[Names]\n  first  \n#\n#comment\n::note\n:single\n\n second\r\n[Next]\nthird\n");
  std::vector<CString> out;
  ASSERT_EQ(1, CCfgFile::ReadConfigSectionEntry(d.file("names.cfg").c_str(), "names", out));
  std::vector<std::string> got;
  for (auto& s : out) got.emplace_back(s.GetString());
  EXPECT_EQ((std::vector<std::string>{"first", "#", ":single", "second"}), got);

  out.clear();
  // A section that is not there still gives 1 with nothing added, so callers must test the vector.
  // Only an unusable or empty file gives 0.
  EXPECT_EQ(1, CCfgFile::ReadConfigSectionEntry(d.file("names.cfg").c_str(), "absent", out));
  EXPECT_TRUE(out.empty());
  write_file(d.file("empty.cfg"), "");
  EXPECT_EQ(0, CCfgFile::ReadConfigSectionEntry(d.file("empty.cfg").c_str(), "names", out));
  EXPECT_EQ(0, CCfgFile::ReadConfigSectionEntry(d.file("missing.cfg").c_str(), "names", out));
  if (geteuid() != 0) {  // permissions do not bind the superuser
    // Reading fails on a read-only file, so the function needs write permission too, although it
    // only reports lines.
    chmod(d.file("names.cfg").c_str(), 0444);
    EXPECT_EQ(0, CCfgFile::ReadConfigSectionEntry(d.file("names.cfg").c_str(), "names", out));
  }
}

TEST(CIniFile, StringsDefaultsAndBufferSize) {
  TempDir d;
  write_file(d.file("a.ini"), "[s]\nempty=\nname=张三\nlong=0123456789\n");
  CIniFile ini(d.file("a.ini").c_str());
  char buf[64];
  // A key with an empty value is treated like a missing one and yields the default; a null default
  // yields an empty string.
  ini.GetIniString("s", "empty", buf, "dflt");
  EXPECT_STREQ("dflt", buf);
  ini.GetIniString("s", "absent", buf, "d2");
  EXPECT_STREQ("d2", buf);
  ini.GetIniString("s", "absent", buf, nullptr);
  EXPECT_STREQ("", buf);
  ini.GetIniString("s", "name", buf, "dflt");
  EXPECT_STREQ("张三", buf);
  char small[5];
  // Filling with 'x' makes a missing terminator visible. Five bytes hold four characters and the
  // zero, hence "0123".
  std::memset(small, 'x', sizeof(small));
  ini.GetIniString("s", "long", small, sizeof(small), nullptr);
  EXPECT_STREQ("0123", small);
  EXPECT_STREQ("dflt", ini.GetIniStringEx("s", "empty", "dflt").GetString());

  // Without a path the object does nothing at all, not even copying the default into the buffer.
  CIniFile none("");
  std::strcpy(buf, "keep");
  none.GetIniString("s", "name", buf, "dflt");
  EXPECT_STREQ("keep", buf);
}

TEST(CIniFile, WritesIntegersAndListsKeys) {
  TempDir d;
  CIniFile ini(d.file("b.ini").c_str());
  // A null value is refused, and "k" is accordingly absent from the key list checked below.
  EXPECT_EQ(0, ini.SetIniString("s", "k", nullptr));
  EXPECT_NE(0, ini.SetIniInt("s", "neg", -5));
  EXPECT_NE(0, ini.SetIniString("s", "text", "v"));
  EXPECT_NE(0, ini.SetIniString("t", "other", "w"));
  EXPECT_NE(std::string::npos, read_file(d.file("b.ini")).find("neg=-5"));
  EXPECT_EQ(-5, ini.GetIniInt("s", "neg", 0));
  EXPECT_EQ(7, ini.GetIniInt("s", "absent", 7));
  std::vector<std::string> keys = {"stale"};
  EXPECT_EQ(1, ini.GetIniSectionEntry("s", keys));
  EXPECT_EQ((std::vector<std::string>{"neg", "text"}), keys);
  // The outcomes differ in what happens to old entries: an unknown section in an existing file
  // gives 1 and an empty list, a missing file gives 0 and an empty list, and an object without a
  // path gives 0 and leaves the list as it was.
  EXPECT_EQ(1, ini.GetIniSectionEntry("nokeys", keys));
  EXPECT_TRUE(keys.empty());
  keys = {"stale"};
  CIniFile missing(d.file("missing.ini").c_str());
  EXPECT_EQ(0, missing.GetIniSectionEntry("s", keys));
  EXPECT_TRUE(keys.empty());
  keys = {"stale"};
  EXPECT_EQ(0, CIniFile("").GetIniSectionEntry("s", keys));
  EXPECT_EQ(1u, keys.size());
}

TEST(ProxyCfg, ReadRules) {
  struct Case {
    const char* file;
    bool result;
    int type;
    const char* ip;
  } cases[] = {
      {"[proxy]\nproxy=1\nproxytype=4\nip=\n", false, 4, ""},
      {"[proxy]\nproxy=yes\nproxytype=4\nip=10.0.0.5\nport=1080\n", true, 0, "10.0.0.5"},
      {"[proxy]\nproxy=1\nproxytype=2\nip=1234567890123456\n", false, 2, ""},
      {"[proxy]\nproxy=1\nproxytype=2\nip=10.0.0.5\nport=1080\nusr=\n", true, 2, "10.0.0.5"},
      {"", false, 0, ""},
  };
  for (const auto& c : cases) {
    TempDir d;
    write_file(d.file("proxy.ini"), c.file);
    ST_PROXY_INFO info;
    // Starts from a value no case expects, so the 0 expected for an empty file proves that reading
    // resets the type even when it fails.
    info.type = 9;
    EXPECT_EQ(c.result, CProxy::ReadProxyCfg(d.file("proxy.ini").c_str(), info)) << c.file;
    EXPECT_EQ(c.type, info.type) << c.file;
    EXPECT_STREQ(c.ip, info.ip) << c.file;
    if (c.result) {
      EXPECT_EQ(1080, info.port);
    }
  }
}

TEST(ProxyCfg, WriteTypeZeroTouchesOnlyTheSwitch) {
  TempDir d;
  write_file(d.file("proxy.ini"), "[proxy]\nproxy=1\nproxytype=1\nip=1.2.3.4\n");
  ST_PROXY_INFO info;
  // With type 0 only the switch is written. The old address stays in the file, and no port line is
  // added from the empty info.
  CProxy::WriteProxyCfg(d.file("proxy.ini").c_str(), info);
  std::string text = read_file(d.file("proxy.ini"));
  EXPECT_NE(std::string::npos, text.find("proxy=0"));
  EXPECT_NE(std::string::npos, text.find("ip=1.2.3.4"));
  EXPECT_EQ(std::string::npos, text.find("port"));
}

TEST(ProxyCfg, PasswordIsStoredProtectedAndRoundTrips) {
  TempDir d;
  ST_PROXY_INFO info;
  std::strcpy(info.ip, "10.1.2.3");
  info.type = 4;
  info.port = 1081;
  info.user = "user1";
  info.password = "s3cr3t-pw";
  CProxy::WriteProxyCfg(d.file("proxy.ini").c_str(), info);
  // Checks the raw file first: a round trip alone would also pass if the password were stored as
  // plain text.
  EXPECT_EQ(std::string::npos, read_file(d.file("proxy.ini")).find("s3cr3t-pw"));
  ST_PROXY_INFO back;
  ASSERT_TRUE(CProxy::ReadProxyCfg(d.file("proxy.ini").c_str(), back));
  EXPECT_EQ(4, back.type);
  EXPECT_STREQ("10.1.2.3", back.ip);
  EXPECT_EQ(1081, back.port);
  EXPECT_EQ("user1", back.user);
  EXPECT_EQ("s3cr3t-pw", back.password);
}

TEST(ProxyCfg, LegacyClearPasswordIsReprotectedOnRead) {
  TempDir d;
  write_file(d.file("proxy.ini"), "[proxy]\nproxy=1\nproxytype=1\nip=1.2.3.4\nport=8080\nusr=u\npassword=oldclear\n");
  // The first round meets the clear text and rewrites it in protected form; the second reads that
  // protected form. Both must give the same password, so the rewrite loses nothing.
  for (int round = 0; round < 2; ++round) {
    ST_PROXY_INFO info;
    ASSERT_TRUE(CProxy::ReadProxyCfg(d.file("proxy.ini").c_str(), info));
    EXPECT_EQ("oldclear", info.password) << round;
    EXPECT_EQ(std::string::npos, read_file(d.file("proxy.ini")).find("oldclear")) << round;
  }
}

TEST(ProxyCfg, PasswordProtectedElsewhereReadsAsNone) {
  TempDir d;
  // The prefix separates protected values from old clear text. One that cannot be unprotected
  // gives an empty password, not the stored characters, while the other settings still load.
  write_file(d.file("proxy.ini"), "[proxy]\nproxy=1\nproxytype=1\nip=1.2.3.4\nport=8080\nusr=u\npassword=dpapi1:AAAAAAAA\n");
  ST_PROXY_INFO info;
  ASSERT_TRUE(CProxy::ReadProxyCfg(d.file("proxy.ini").c_str(), info));
  EXPECT_EQ("", info.password);
}
