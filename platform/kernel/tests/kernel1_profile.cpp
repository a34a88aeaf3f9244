/*
 * Checks reading, listing and editing of INI files through the profile calls. Several reading
 * tests share the text in kIni, which they write to t.ini in a fresh folder. The writing tests
 * compare the exact bytes of the file after their edits, and later steps build on earlier ones, so
 * their order matters. Files are prepared and inspected through the fixture, which checks the
 * calls against the disk and not just against each other.
 */
#include <string>

#include "kernel1_fixture.h"

namespace {

using ProfileTest = k1test::TempDir;

// General and general are one name to a lookup, so the second section shows that the first wins.
// The sections 0x81 0x41 and 0x81 0x61 would merge if case were folded byte by byte, since 'A' and
// 'a' are only trail bytes there. Changing a key or section here also changes the lists and byte
// counts expected in KeyAndSectionLists.
const char kIni[] =
    "; comment line\r\n"
    "[General]\r\n"
    "Name = Alice  \r\n"
    "Quoted = \"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Empty=\r\n"
    "Num = 42\r\n"
    "Neg=-7\r\n"
    "Junk=12abc\r\n"
    "Text=abc\r\n"
    "\r\n"
    "[general]\r\n"
    "Name=Second\r\n"
    "[  Spaced Sec  ]\r\n"
    "  K  =  v  \r\n"
    "[\xD6\xD0\xCE\xC4]\r\n"      // 中文
    "\xBC\xFC=\xD6\xB5\r\n"       // 键=值
    "[\x81\x41]\r\nk=upper\r\n"   // trail byte 'A'
    "[\x81\x61]\r\nk=lower\r\n";  // trail byte 'a': another section

// The returned count leaves out the last NUL, so one more byte is taken to compare the closing
// double NUL as well. For K=v the count is 4 and the string built here has 5 bytes.
std::string list(const char* buf, DWORD n) { return std::string(buf, n + 1); }

TEST_F(ProfileTest, ReadStringsTable) {
  put("t.ini", kIni);
  std::string file = w("t.ini");
  struct Case {
    const char *section, *key, *def;
    DWORD size;
    const char* want;
  } cases[] = {
      {"General", "Name", "", 64, "Alice"},
      {"GENERAL", "name", "", 64, "Alice"},          // case-insensitive
      {"  General ", " Name ", "", 64, "Alice"},     // the caller's blanks are trimmed too
      {"General", "Quoted", "", 64, "  spaced  "},   // quotes stripped, blanks inside kept
      {"General", "Single", "", 64, "x"},
      {"General", "Mismatch", "", 64, "\"abc'"},     // unmatched quotes stay
      {"General", "Empty", "def", 64, ""},           // present but empty: not the default
      {"General", "Missing", "dflt  ", 64, "dflt"},  // trailing blanks of the default go
      {"General", "Missing", nullptr, 64, ""},
      {"NoSection", "Name", "d", 64, "d"},
      {"Spaced Sec", "k", "", 64, "v"},
      {"\xD6\xD0\xCE\xC4", "\xBC\xFC", "", 64, "\xD6\xB5"},
      {"\x81\x41", "k", "", 64, "upper"},
      {"\x81\x61", "K", "", 64, "lower"},
      {"General", "Name", "", 4, "Ali"},  // truncated to size - 1
      {"General", "Name", "", 1, ""},
  };
  for (auto& c : cases) {
    char buf[64];
    // The filler makes a missing terminator show up as stray # characters instead of passing by
    // luck on a zeroed buffer.
    memset(buf, '#', sizeof buf);
    DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buf, c.size, file.c_str());
    EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key;
    // The count excludes the NUL: Alice read into 4 bytes gives "Ali" and 3, and a size of 1 gives
    // an empty string and 0.
    EXPECT_EQ(n, strlen(c.want)) << c.section << "/" << c.key;
  }
  // the first of two equal sections is the one read
  char buf[64];
  GetPrivateProfileStringA("general", "Name", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "Alice");
}

TEST_F(ProfileTest, ReadIntegers) {
  put("t.ini", kIni);
  std::string file = w("t.ini");
  struct Case {
    const char* key;
    INT def;
    UINT want;
  } cases[] = {
      {"Num", 5, 42}, {"Neg", 5, (UINT)-7}, {"Junk", 5, 12}, {"Text", 5, 0}, {"Empty", 5, 5}, {"Missing", -3, (UINT)-3},
  };
  // Digits are read up to the first other character, so 12abc gives 12 and abc gives 0. An empty
  // value gives the default instead. Negative numbers come back as their unsigned equivalent,
  // which is why the table casts them.
  for (auto& c : cases) EXPECT_EQ(GetPrivateProfileIntA("General", c.key, c.def, file.c_str()), c.want) << c.key;
}

TEST_F(ProfileTest, KeyAndSectionLists) {
  put("t.ini", kIni);
  std::string file = w("t.ini");
  char buf[256];
  // A null key asks for the names of the keys in the section. The expected literal needs an
  // explicit length, 53, because it contains NULs that would otherwise end it after Name.
  DWORD n = GetPrivateProfileStringA("general", nullptr, "", buf, sizeof buf, file.c_str());
  EXPECT_EQ(list(buf, n), std::string("Name\0Quoted\0Single\0Mismatch\0Empty\0Num\0Neg\0Junk\0Text\0\0", 53));
  // too small: the last name is cut, two NULs end the buffer, size - 2 is returned
  memset(buf, '#', sizeof buf);
  // Of the 8 bytes, 2 are kept for the closing NULs, leaving 6 for Name, its NUL and the Q of
  // Quoted.
  n = GetPrivateProfileStringA("General", nullptr, "", buf, 8, file.c_str());
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buf, 8), std::string("Name\0Q\0\0", 8));

  n = GetPrivateProfileSectionNamesA(buf, sizeof buf, file.c_str());
  std::string names(buf, n);
  // Both spellings of the repeated section are listed, although only the first is read. The 38
  // bytes include a NUL after each name; the list's closing NUL is checked separately at buf[n].
  EXPECT_EQ(names, std::string("General\0general\0Spaced Sec\0\xD6\xD0\xCE\xC4\0\x81\x41\0\x81\x61\0", 38));
  EXPECT_EQ(buf[n], 0);
  // A null section asks for section names. General and its NUL fill 8 of the 10 bytes, and the
  // rest is the double NUL.
  n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 10, file.c_str());
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buf, 10), std::string("General\0\0\0", 10));

  // The line stored with blanks around key and value is returned trimmed, as K=v.
  n = GetPrivateProfileSectionA("spaced sec", buf, sizeof buf, file.c_str());
  EXPECT_EQ(list(buf, n), std::string("K=v\0\0", 5));
  n = GetPrivateProfileSectionA("none", buf, sizeof buf, file.c_str());
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(ProfileTest, MissingFile) {
  std::string file = w("none.ini");
  char buf[32];
  SetLastError(0);
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", buf, sizeof buf, file.c_str()), 3u);
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 9, file.c_str()), 9u);
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buf, sizeof buf, file.c_str()), 0u);
  // An empty list still gets both NULs, so a caller walking it stops at once.
  EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
  EXPECT_FALSE(exists("none.ini"));  // reading creates nothing
}

TEST_F(ProfileTest, WriteCreatesEditsAndDeletes) {
  std::string file = w("w.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", file.c_str()));
  EXPECT_EQ(get("w.ini"), "[S]\r\nk=v\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k2", "v2", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("T", "a", "1", file.c_str()));
  // Section s matched the existing S, so k2 was appended there instead of opening a new section. A
  // newly added section is set off by a blank line.
  EXPECT_EQ(get("w.ini"), "[S]\r\nk=v\r\nk2=v2\r\n\r\n[T]\r\na=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "new", file.c_str()));  // the stored name stays
  char buf[32];
  GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "new");
  // A null value deletes the key; below, a null key deletes the whole section. The blank line
  // before [T] remains after that, as it belongs to S.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k2", nullptr, file.c_str()));
  EXPECT_EQ(get("w.ini"), "[S]\r\nk=new\r\n\r\n[T]\r\na=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("t", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(get("w.ini"), "[S]\r\nk=new\r\n\r\n");
  // deleting what is not there changes nothing
  EXPECT_TRUE(WritePrivateProfileStringA("X", nullptr, nullptr, file.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("S", "none", nullptr, file.c_str()));
  EXPECT_EQ(get("w.ini"), "[S]\r\nk=new\r\n\r\n");
  // a missing folder
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", w("nodir\\x.ini").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  // no temporary files are left behind
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(w("*").c_str(), &d);
  int files = 0;
  // The pattern * also returns folder entries such as . and .., so only non-directories are
  // counted. The one expected file is w.ini.
  do files += !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  while (FindNextFileA(h, &d));
  FindClose(h);
  EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, WriteKeepsCommentsLineEndsAndGbk) {
  // Bare \n line ends are used on purpose: an added line must follow the file's own style, and z
  // must land before the blank line that closes section A.
  put("c.ini", "; keep me\n[A]\n; inner\nx=1\n\n[B]\ny=2\n");
  std::string file = w("c.ini");
  ASSERT_TRUE(WritePrivateProfileStringA("A", "z", "\xD6\xD0", file.c_str()));
  EXPECT_EQ(get("c.ini"), "; keep me\n[A]\n; inner\nx=1\nz=\xD6\xD0\n\n[B]\ny=2\n");
  char buf[8];
  GetPrivateProfileStringA("A", "Z", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "\xD6\xD0");
  // The entries form a NUL-separated list. The NUL the compiler adds after the literal supplies
  // the second one that ends it.
  ASSERT_TRUE(WritePrivateProfileSectionA("B", "p=1\0q=2\0", file.c_str()));
  EXPECT_EQ(get("c.ini"), "; keep me\n[A]\n; inner\nx=1\nz=\xD6\xD0\n\n[B]\np=1\nq=2\n");
  // Null data removes the section with its inner comment, while the comment above the first header
  // stays.
  ASSERT_TRUE(WritePrivateProfileSectionA("A", nullptr, file.c_str()));
  EXPECT_EQ(get("c.ini"), "; keep me\n[B]\np=1\nq=2\n");
}

TEST_F(ProfileTest, ReadsSeeChangesMadeBehindTheCache) {
  put("r.ini", "[S]\r\nk=one\r\n");
  std::string file = w("r.ini");
  char buf[32];
  GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "one");
  // Written past the profile calls, so a copy remembered from the first read must be noticed as
  // stale.
  put("r.ini", "[S]\r\nk=second\r\n");  // rewritten by someone else
  GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "second");
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "third", file.c_str()));
  GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "third");
  unlink(h("r.ini").c_str());
  GetPrivateProfileStringA("S", "k", "gone", buf, sizeof buf, file.c_str());
  EXPECT_STREQ(buf, "gone");
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsFolder) {
  // Points the drive folders into the temporary folder, so that a bare file name ends up where the
  // test can read it back and is removed afterwards.
  setenv("ZY_DRIVE_ROOT", h("drives").c_str(), 1);
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "k1test.ini"));
  EXPECT_EQ(get("drives/drive_c/windows/k1test.ini"), "[S]\r\nk=v\r\n");
  char buf[8];
  GetProfileStringA("S", "k", "", buf, sizeof buf);  // win.ini is another file
  EXPECT_STREQ(buf, "");
  ASSERT_TRUE(WriteProfileStringA("S", "k", "w"));
  GetProfileStringA("S", "k", "", buf, sizeof buf);
  EXPECT_STREQ(buf, "w");
}

}  // namespace
