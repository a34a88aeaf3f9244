// Folder walks, deletion and copying, the registry helpers, the shell version and FRound.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZYTools.h"
#include "sys_support.h"

using namespace ZYNS;
using systest::TempDir;

namespace {

// One callback call as the tests see it. The end report arrives with a null name and is stored
// here as an empty string, so an empty name marks the end of a folder.
struct Report {
  std::string folder, name;
};

// TraverseFolder callback that stores what it gets and returns 0 so the walk goes on. The name and
// the find data must be null together: both are set for a file, both are null for an end report.
// The user pointer must be a vector of Report, since it is cast unchecked.
int record(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA* data, int flag) {
  auto* v = (std::vector<Report>*)user;
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(name == nullptr, data == nullptr);
  v->push_back({folder, name ? name : ""});
  return 0;
}

// Returns 1 for a real file, which ends the walk, and 0 for an end report, so a folder without
// files would not stop it.
int stop_at_first_file(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA*, int) {
  auto* v = (std::vector<Report>*)user;
  v->push_back({folder, name ? name : ""});
  return name ? 1 : 0;
}

}  // namespace

TEST(FileManage, CreateFolderExMakesMissingLevels) {
  TempDir t;
  std::string top = t.win();
  CFileManage::CreateFolderEx((top + "\\a\\b\\c").c_str());
  EXPECT_TRUE(t.exists("a/b/c"));
  // a trailing backslash makes no difference
  CFileManage::CreateFolderEx((top + "\\x\\y\\z\\").c_str());
  EXPECT_TRUE(t.exists("x/y/z"));
  // an existing folder and short paths are left alone
  CFileManage::CreateFolderEx((top + "\\a").c_str());
  // A drive root and a null path have no level to create; the calls only have to return and leave
  // the tree as it was.
  CFileManage::CreateFolderEx("Z:\\");
  CFileManage::CreateFolderEx(nullptr);
  EXPECT_TRUE(t.exists("a/b/c"));
}

TEST(FileManage, WalkWithoutRecursionReportsFilesThenEnd) {
  TempDir t;
  t.write("one.txt", "1");
  t.write("two.txt", "2");
  t.write("sub/inner.txt", "3");
  std::vector<Report> seen;
  int stop = 0;
  std::string top = t.win();
  // The last argument 0 turns recursion off, so sub/inner.txt must not show up: two files and one
  // end report make three.
  CFileManage::TraverseFolder(top.c_str(), record, &seen, stop, 0);
  ASSERT_EQ(seen.size(), 3u);
  // The two files may be listed in either order, so their names are sorted before comparing. The
  // end report is left out, as it must stay last.
  std::vector<std::string> names = {seen[0].name, seen[1].name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.txt"}));
  // File reports carry the folder with a backslash added, so folder and name can be joined
  // directly.
  EXPECT_EQ(seen[0].folder, top + "\\");
  EXPECT_EQ(seen[2].name, "");
  EXPECT_EQ(seen[2].folder, top);  // the end report carries the folder as given
  EXPECT_EQ(stop, 0);
}

TEST(FileManage, RecursiveWalkIsPostOrder) {
  TempDir t;
  t.write("sub/deep/f.txt", "x");
  std::vector<Report> seen;
  int stop = 0;
  std::string top = t.win();
  // Here the folder is given with a trailing backslash, which is why the last end report is
  // expected with one too.
  CFileManage::TraverseFolder((top + "\\").c_str(), record, &seen, stop, 1);
  // One file and three end reports. Nothing is reported on entering a folder; deep ends before
  // sub, and sub before the top folder.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].name, "f.txt");
  EXPECT_EQ(seen[0].folder, top + "\\sub\\deep\\");
  EXPECT_EQ(seen[1].folder, top + "\\sub\\deep\\");
  EXPECT_EQ(seen[1].name, "");
  EXPECT_EQ(seen[2].folder, top + "\\sub\\");
  EXPECT_EQ(seen[3].folder, top + "\\");
}

TEST(FileManage, StoppedWalkReportsNoEnd) {
  TempDir t;
  t.write("sub/a.txt", "x");
  t.write("sub/b.txt", "x");
  std::vector<Report> seen;
  int stop = 0;
  // The callback's 1 comes back through stop, which the walk takes by reference. Either file may
  // be found first, so the test asks only for a non-empty name.
  CFileManage::TraverseFolder(t.win().c_str(), stop_at_first_file, &seen, stop, 1);
  EXPECT_EQ(stop, 1);
  ASSERT_EQ(seen.size(), 1u);  // the file only: no end of sub, none of the top folder
  EXPECT_FALSE(seen[0].name.empty());
  // an already stopped walk does nothing
  CFileManage::TraverseFolder(t.win().c_str(), record, &seen, stop, 1);
  EXPECT_EQ(seen.size(), 1u);
}

TEST(FileManage, DeleteFolderModes) {
  TempDir t;
  t.write("keep/a.txt", "1");
  t.write("keep/s/b.txt", "2");
  t.write("gone/a.txt", "1");
  t.write("gone/s/t/b.txt", "2");
  CFileManage fm;
  // Mode 2 empties the folder, sub-folders included, but keeps the folder itself; mode 0 below
  // removes that as well.
  EXPECT_EQ(fm.DeleteFolder(t.win("keep").c_str(), 2, nullptr), 1);
  EXPECT_TRUE(t.exists("keep"));
  EXPECT_FALSE(t.exists("keep/a.txt"));
  EXPECT_FALSE(t.exists("keep/s"));
  EXPECT_EQ(fm.DeleteFolder(t.win("gone").c_str(), 0, nullptr), 1);
  EXPECT_FALSE(t.exists("gone"));
  EXPECT_EQ(fm.DeleteFolder(nullptr, 0, nullptr), 0);
}

namespace {
struct DeleteLog {
  int calls = 0;
  void* user = nullptr;
};
// Counts successful deletions only. It writes through the user pointer, so a count that reaches
// the test's log also shows that the right pointer was passed on.
int delete_notify(const char*, const char*, void* user, int success, DWORD) {
  auto* d = (DeleteLog*)user;
  d->calls += success ? 1 : 0;
  d->user = user;
  return 0;
}
}  // namespace

TEST(FileManage, DeleteNotifySeesEachItemWithUserPointer) {
  TempDir t;
  t.write("d/a.txt", "1");
  t.write("d/s/b.txt", "2");
  DeleteLog log;
  CFileManage fm;
  // DeleteFolder has no parameter for the user pointer, so Init has to supply it before the
  // deletion starts.
  fm.Init(&log);
  EXPECT_EQ(fm.DeleteFolder(t.win("d").c_str(), 0, delete_notify), 1);
  EXPECT_EQ(log.calls, 4);  // two files, two folders
  EXPECT_EQ(log.user, &log);
  EXPECT_FALSE(t.exists("d"));
}

// Mode 1 copies the folder itself into the target (dst1/src/...), mode 2 copies only the files
// directly inside it, and mode 0 copies its contents with the sub-folders but without the src
// level.
TEST(FileManage, CopyFolderModes) {
  TempDir t;
  t.write("src/top.txt", "T");
  t.write("src/s/deep.txt", "D");
  std::filesystem::create_directories(t.path("dst1"));
  std::filesystem::create_directories(t.path("dst2"));
  std::filesystem::create_directories(t.path("dst0"));
  CFileManage fm;
  EXPECT_EQ(fm.CopyFolder(t.win("src").c_str(), t.win("dst1").c_str(), 1, nullptr), 1);
  EXPECT_EQ(systest::read_file(t.path("dst1/src/top.txt")), "T");
  EXPECT_EQ(systest::read_file(t.path("dst1/src/s/deep.txt")), "D");
  EXPECT_EQ(fm.CopyFolder(t.win("src").c_str(), t.win("dst2").c_str(), 2, nullptr), 1);
  EXPECT_TRUE(t.exists("dst2/top.txt"));
  EXPECT_FALSE(t.exists("dst2/s"));
  // The source ends in a backslash here, which must not change the outcome.
  EXPECT_EQ(fm.CopyFolder((t.win("src") + "\\").c_str(), t.win("dst0").c_str(), 0, nullptr), 1);
  EXPECT_EQ(systest::read_file(t.path("dst0/s/deep.txt")), "D");
  EXPECT_FALSE(t.exists("dst0/src"));
  // the target must exist
  EXPECT_EQ(fm.CopyFolder(t.win("src").c_str(), t.win("nowhere").c_str(), 0, nullptr), 0);
  EXPECT_EQ(fm.CopyFolder(nullptr, t.win("dst0").c_str(), 0, nullptr), 0);
}

TEST(FileManage, DeleteFileExReportsEveryFailure) {
  TempDir t;
  DWORD err = 0;
  EXPECT_EQ(CFileManage::DeleteFileEx(t.win("missing.txt").c_str(), &err), 0);
  EXPECT_EQ(err, (DWORD)ERROR_FILE_NOT_FOUND);
  // a folder is not a file: a failure with another code, still reported as one
  std::filesystem::create_directories(t.path("dir"));
  // Cleared so that the non-zero code checked below must come from this call and not from the
  // missing file above.
  err = 0;
  EXPECT_EQ(CFileManage::DeleteFileEx(t.win("dir").c_str(), &err), 0);
  EXPECT_NE(err, 0u);
  EXPECT_TRUE(t.exists("dir"));
  t.write("f.txt", "x");
  EXPECT_EQ(CFileManage::DeleteFileEx(t.win("f.txt").c_str(), nullptr), 1);
  EXPECT_FALSE(t.exists("f.txt"));
}

TEST(FileManage, SmallOperations) {
  TempDir t;
  t.write("a.txt", "abc");
  DWORD err = 0;
  EXPECT_EQ(CFileManage::IsValid(t.win("a.txt").c_str()), 1);
  EXPECT_EQ(CFileManage::IsValid(t.win("b.txt").c_str()), 0);
  EXPECT_NE(CFileManage::CopyFile_(t.win("a.txt").c_str(), t.win("b.txt").c_str(), &err), 0);
  EXPECT_EQ(systest::read_file(t.path("b.txt")), "abc");
  EXPECT_EQ(CFileManage::CopyFile_(t.win("none.txt").c_str(), t.win("c.txt").c_str(), &err), 0);
  EXPECT_NE(err, 0u);
  EXPECT_EQ(CFileManage::CreateFolder(t.win("d").c_str(), &err), 1);
  EXPECT_EQ(CFileManage::CreateFolder(t.win("d").c_str(), &err), 1);  // already there
  // The parent folder "no" does not exist. CreateFolder makes a single level, unlike
  // CreateFolderEx.
  EXPECT_EQ(CFileManage::CreateFolder(t.win("no/such").c_str(), &err), 0);
  t.write("d/x", "1");
  // This overload with an error pointer removes only an empty folder, unlike the overload with a
  // mode, which clears the contents first.
  EXPECT_EQ(CFileManage::DeleteFolder(t.win("d").c_str(), &err), 0);  // not empty
  EXPECT_TRUE(t.exists("d"));
}

// Exact halves go up, towards positive infinity: 2.25 gives 2.3, but -2.25 gives -2.2. The large
// inputs guard against a 32-bit intermediate: 21474836.48 at two decimals scales to 2147483648,
// one more than a signed 32-bit integer holds.
TEST(FRound, Table) {
  struct Case {
    double in;
    unsigned short decimals;
    double out;
  } cases[] = {
      {2.36, 1, 2.4},   {2.34, 1, 2.3},   {2.25, 1, 2.3},   {-2.36, 1, -2.4}, {-2.34, 1, -2.3}, {-2.3, 1, -2.3},
      {-2.25, 1, -2.2}, {22000000.0, 2, 22000000.0},      {21474836.48, 2, 21474836.48},
      {123456789.126, 2, 123456789.13},   {-98765432.1, 1, -98765432.1},      {-5000000000.0, 2, -5000000000.0},
      {0.0, 3, 0.0},    {7.0, 0, 7.0},    {7.6, 0, 8.0},    {-0.4, 0, 0.0},
  };
  for (const Case& c : cases) {
    double v = c.in;
    double r = FRound(v, c.decimals);
    // Results such as 123456789.13 have no exact binary form, hence the tolerance.
    EXPECT_NEAR(r, c.out, 1e-7) << c.in << " at " << c.decimals;
    // FRound also changes its argument, so the variable and the return value must be identical.
    EXPECT_EQ(v, r);
  }
}

// The major version is in the high word and the minor in the low word, so 0x60001 is 6.1. The
// table expects -1 for 5.1 and for versions below 4, and the same value 5 for 6.2 and 10.0.
TEST(SysVersion, PackedNumberToVersion) {
  struct Case {
    DWORD packed;
    int version;
  } cases[] = {{0, -1},        {0x30000, -1},      {0x40000, 0x40000}, {0x50000, 0x50000}, {0x50001, -1},
               {0x60000, 0x60000}, {0x60001, 0x60001}, {0x60002, 5},       {0xA0000, 5}};
  for (const Case& c : cases) EXPECT_EQ((int)CSysVersion::VersionOf(c.packed), c.version) << std::hex << c.packed;
  // the layer's shell library reports the version of the Windows it stands for (6.2)
  DWORD v = 1;
  CSysVersion::GetSysVersion(v);
  EXPECT_EQ(v, 0x60002u);
  EXPECT_EQ((int)CSysVersion::GetSysVersion(), (int)CSysVersion::VersionOf(v));
}

class Registry : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, when t already exists. The last argument 1 replaces a
  // value left by an earlier test, so a test gets its own folder.
  void SetUp() override { setenv("XDG_CONFIG_HOME", t.host.c_str(), 1); }
  TempDir t;
};

TEST_F(Registry, TextAndNumberRoundTrip) {
  const char* sub = "Software\\ZYTest\\Sys";
  char text[] = "值-value";
  ASSERT_EQ(RegUtil::SetRegValue(HKEY_CURRENT_USER, sub, "Name", text), ERROR_SUCCESS);
  // The cast selects the number overload. The four bytes all differ, so a swapped byte order would
  // show when the value is read back.
  ASSERT_EQ(RegUtil::SetRegValue(HKEY_CURRENT_USER, sub, "Count", (DWORD)0x01020304), ERROR_SUCCESS);

  // REG_SZ written without a terminator
  HKEY key = nullptr;
  // Reads through the plain registry API, so the stored type is checked without relying on
  // RegUtil's own reader.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, sub, 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE raw[64];
  DWORD type = 0, size = sizeof(raw);
  ASSERT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, raw, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, (DWORD)REG_SZ);

  char buf[512] = {0};
  DWORD got = sizeof(buf);
  EXPECT_EQ(RegUtil::GetRegValue(buf, HKEY_CURRENT_USER, sub, "Name", &got, REG_SZ), ERROR_SUCCESS);
  EXPECT_STREQ(buf, text);
  DWORD n = 0;
  // The variable passes in the buffer size, so it has to be set again for the four-byte number.
  got = 4;
  EXPECT_EQ(RegUtil::GetRegValue((char*)&n, HKEY_CURRENT_USER, sub, "Count", &got, REG_DWORD), ERROR_SUCCESS);
  EXPECT_EQ(n, 0x01020304u);
  EXPECT_NE(RegUtil::GetRegValue(buf, HKEY_CURRENT_USER, "Software\\ZYTest\\None", "Name", REG_SZ), ERROR_SUCCESS);
}

TEST_F(Registry, GetkeyValueByPath) {
  const char* sub = "Software\\ZYTest\\Path";
  char text[] = "C:\\Program\\x.exe";
  ASSERT_EQ(RegUtil::SetRegValue(HKEY_CURRENT_USER, sub, "Exe", text), ERROR_SUCCESS);
  ASSERT_EQ(RegUtil::SetRegValue(HKEY_CURRENT_USER, sub, "Num", (DWORD)77), ERROR_SUCCESS);
  std::string longer(700, 'L');
  ASSERT_EQ(RegUtil::SetRegValue(HKEY_CURRENT_USER, sub, "Long", longer.data()), ERROR_SUCCESS);
  // The two written nulls plus the literal's own terminator give the double null that ends a
  // REG_MULTI_SZ list; sizeof counts 6 + 7 + 1 = 14 bytes.
  const BYTE multi[] = "first\0second\0";
  ASSERT_EQ(RegUtil::SetRegValue(HKEY_CURRENT_USER, sub, "Multi", multi, sizeof(multi), REG_MULTI_SZ), ERROR_SUCCESS);

  char out[1024];
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "Exe", out, REG_SZ, sizeof(out)), 1);
  EXPECT_STREQ(out, text);
  DWORD n = 0;
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "Num", &n, REG_DWORD, sizeof(n)), 1);
  EXPECT_EQ(n, 77u);
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "Long", out, REG_SZ, sizeof(out)), 1);
  EXPECT_EQ(std::string(out), longer);
  // Asking for REG_SZ also accepts the stored list. Compared as a C string, the result ends at the
  // first null, so only "first" is seen.
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "Multi", out, REG_SZ, sizeof(out)), 1);
  EXPECT_STREQ(out, "first");
  // the caller's buffer is never overrun
  char small[8];
  memset(small, 'Q', sizeof(small));
  // The path has 16 characters and needs 17 bytes with its terminator; the buffer has 8, so the
  // call must fail rather than cut the text.
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "Exe", small, REG_SZ, sizeof(small)), 0);
  char two[2];
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "Num", two, REG_DWORD, sizeof(two)), 0);
  // root names are exact; a path needs a backslash; a missing value fails
  EXPECT_EQ(GetkeyValue("hkey_current_user\\Software\\ZYTest\\Path", "Exe", out, REG_SZ, sizeof(out)), 0);
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER", "Exe", out, REG_SZ, sizeof(out)), 0);
  EXPECT_EQ(GetkeyValue("HKEY_CURRENT_USER\\Software\\ZYTest\\Path", "None", out, REG_SZ, sizeof(out)), 0);
}
