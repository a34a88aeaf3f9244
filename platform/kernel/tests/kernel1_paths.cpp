#include <sys/stat.h>

#include "kernel1_fixture.h"
#include "plat/textconv.h"

namespace {

using k1test::TempDir;
using PathsTest = TempDir;

TEST(PathsPlain, DriveZIsTheRoot) {
  struct Case {
    const char* win;
    const char* host;
  } cases[] = {
      {"Z:\\tmp", "/tmp"},
      {"z:/tmp/", "/tmp"},
      {"Z:\\", "/"},
      {"Z:", "/"},
      {"Z:\\tmp\\.\\nothing-here-k1\\..\\x", "/tmp/x"},
      {"Z:\\tmp\\\\y", "/tmp/y"},
      {"\\\\?\\Z:\\tmp\\z", "/tmp/z"},
      {"Z:\\tmp\\name. ", "/tmp/name"},  // trailing dots and blanks are not part of a name
  };
  for (auto& c : cases) EXPECT_EQ(plat::to_host_path(c.win), c.host) << c.win;
  EXPECT_EQ(plat::to_windows_path("/"), "Z:\\");
  EXPECT_EQ(plat::to_windows_path("/tmp/a/../b//c"), "Z:\\tmp\\b\\c");
}

TEST_F(PathsTest, ExactAndCaseInsensitiveNames) {
  mkdir(h("Data").c_str(), 0755);
  put("Data/Setting.INI", "x");
  EXPECT_EQ(plat::to_host_path(w("Data\\Setting.INI")), h("Data/Setting.INI"));
  EXPECT_EQ(plat::to_host_path(w("data\\setting.ini")), h("Data/Setting.INI"));
  EXPECT_EQ(plat::to_host_path(w("DATA/SETTING.ini")), h("Data/Setting.INI"));
  // a missing last part keeps its spelling under the resolved folder (for creation)
  EXPECT_EQ(plat::to_host_path(w("data\\New.txt")), h("Data/New.txt"));
  // an exact match wins over a case-insensitive one
  put("Data/setting.ini", "y");
  EXPECT_EQ(plat::to_host_path(w("data\\setting.ini")), h("Data/setting.ini"));
  EXPECT_EQ(plat::to_host_path(w("DATA\\Setting.INI")), h("Data/Setting.INI"));
}

TEST_F(PathsTest, GbkNamesAndTrailByteBackslash) {
  // 0x81 0x5C is one GBK character whose trail byte is '\\'; 0x81 0x7C has '|'
  const std::string bs = "\x81\x5C", bar = "\x81\x7C";
  const std::string zh = "\xD6\xD0\xCE\xC4";  // "中文" in GBK
  std::string name = bs + bar + zh + ".txt";
  std::string host_name = plat::gbk_to_utf8(name);
  ASSERT_EQ(host_name.find('?'), std::string::npos);
  put(host_name, "gbk");
  std::string host = plat::to_host_path(w(name));
  EXPECT_EQ(host, h(host_name));
  EXPECT_EQ(plat::to_windows_path(host), w(name));
  // a folder whose name ends in such a character
  mkdir(h(plat::gbk_to_utf8(bs)).c_str(), 0755);
  EXPECT_EQ(plat::to_host_path(w(bs + "\\f")), h(plat::gbk_to_utf8(bs) + "/f"));
}

TEST_F(PathsTest, ModuleNameMapping) {
  put("libFoo.so", "");
  put("Prog", "");
  EXPECT_EQ(plat::to_host_path(w("Foo.dll"), true), h("libFoo.so"));
  EXPECT_EQ(plat::to_host_path(w("foo.DLL"), true), h("libFoo.so"));
  EXPECT_EQ(plat::to_host_path(w("prog.exe"), true), h("Prog"));
  EXPECT_EQ(plat::to_host_path(w("Foo.dll")), h("Foo.dll"));  // only when asked
  EXPECT_EQ(plat::to_host_path(w("Bar.dll"), true), h("Bar.dll"));
}

TEST_F(PathsTest, OtherDrivesLiveInThePerUserFolder) {
  setenv("ZY_DRIVE_ROOT", h("drives").c_str(), 1);
  std::string host = plat::to_host_path("C:\\Data\\x.ini");
  EXPECT_EQ(host, h("drives/drive_c/Data/x.ini"));
  struct stat st;
  EXPECT_EQ(stat(h("drives/drive_c").c_str(), &st), 0);  // made on demand
  EXPECT_EQ(plat::to_windows_path(host), "C:\\Data\\x.ini");
  // drive C: has its Windows folders
  EXPECT_EQ(plat::to_host_path("C:\\WINDOWS\\System32"), h("drives/drive_c/windows/system32"));
  EXPECT_EQ(plat::to_windows_path(h("drives/drive_c")), "C:\\");
  EXPECT_EQ(plat::to_host_path("d:\\x"), h("drives/drive_d/x"));
}

TEST_F(PathsTest, RelativeNamesAndCurrentDirectory) {
  mkdir(h("Sub").c_str(), 0755);
  put("Sub/F.txt", "");
  ASSERT_TRUE(SetCurrentDirectoryA(win_.c_str()));
  EXPECT_EQ(plat::to_host_path("sub\\f.TXT"), "Sub/F.txt");
  char buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf), win_);
  EXPECT_EQ(n, win_.size());
  // too small: the size needed with the NUL
  EXPECT_EQ(GetCurrentDirectoryA(3, buf), win_.size() + 1);
  // "\\x" is rooted on the current drive (Z:)
  EXPECT_EQ(plat::to_host_path("\\tmp"), "/tmp");
  EXPECT_FALSE(SetCurrentDirectoryA(w("missing").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(PathsTest, FullPathName) {
  ASSERT_TRUE(SetCurrentDirectoryA(win_.c_str()));
  char buf[MAX_PATH];
  char* part = nullptr;
  DWORD n = GetFullPathNameA("a\\..\\b\\.\\c.txt", sizeof buf, buf, &part);
  EXPECT_EQ(std::string(buf), w("b\\c.txt"));
  EXPECT_EQ(n, strlen(buf));
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "c.txt");
  GetFullPathNameA("Z:/tmp//x/", sizeof buf, buf, &part);
  EXPECT_STREQ(buf, "Z:\\tmp\\x\\");
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(GetFullPathNameA("Z:\\tmp", 4, buf, nullptr), 7u);  // needed size with NUL
}

}  // namespace
