// CFile, CStdioFile, CMemFile, CFileFind and CArchive on real files.
#include <gtest/gtest.h>
#include <afx.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test gets its own directory, whose files have two spellings: host() for the standard
// streams and win() for the classes under test. put() and get() bypass CFile, so a test sets up
// and checks the raw bytes on disk.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/afxfile_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so tmpl has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    host_ = tmpl;
  }
  void TearDown() override { fs::remove_all(host_); }
  std::string host(const char* name) const { return host_ + "/" + name; }
  // Turns the host path into a drive path, so /tmp/afxfile_ab/t.ini becomes
  // Z:\tmp\afxfile_ab\t.ini. The tests rely on Z: leading to the host root.
  std::string win(const char* name) const {
    std::string s = "Z:" + host(name);
    for (auto& c : s)
      if (c == '/') c = '\\';
    return s;
  }
  // The stream is a temporary, so it is flushed and closed by the end of the statement, before a
  // test opens the same file through CFile.
  void put(const char* name, const std::string& bytes) { std::ofstream(host(name), std::ios::binary) << bytes; }
  // Reads in binary mode so that \r\n shows up as two characters. A file that cannot be opened
  // gives an empty string.
  std::string get(const char* name) {
    std::ifstream f(host(name), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::string host_;
};

// The rows run in order and build on each other: new.txt has to fail as missing before the next
// row creates it.
TEST_F(FileTest, OpenModesAndTheirFailures) {
  put("old.txt", "0123456789");
  struct Case {
    const char* name;
    UINT flags;
    bool opens;
    int cause;
    const char* after;  // file content after open + close; null: unchanged
  } cases[] = {
      {"old.txt", CFile::modeRead, true, 0, "0123456789"},
      {"old.txt", CFile::modeWrite | CFile::modeCreate, true, 0, ""},
      {"new.txt", CFile::modeReadWrite, false, CFileException::fileNotFound, nullptr},
      {"new.txt", CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate, true, 0, ""},
      {"nodir\\x.txt", CFile::modeWrite | CFile::modeCreate, false, CFileException::badPath, nullptr},
  };
  for (auto& c : cases) {
    // The modeCreate row empties old.txt, so its content is put back before each row that uses it.
    if (!strcmp(c.name, "old.txt")) put("old.txt", "0123456789");
    CFile f;
    CFileException e;
    BOOL ok = f.Open(win(c.name).c_str(), c.flags, &e);
    EXPECT_EQ(ok != FALSE, c.opens) << c.name << " " << c.flags;
    if (!c.opens) {
      EXPECT_EQ(e.m_cause, c.cause) << c.name;
      EXPECT_NE(e.m_lOsError, 0) << c.name;
      // Nothing is open after a refused Open, so the name, Close and content checks are skipped.
      continue;
    }
    EXPECT_EQ(std::string(f.GetFileName()), std::string(strrchr(c.name, '\\') ? strrchr(c.name, '\\') + 1 : c.name));
    f.Close();
    if (c.after) { EXPECT_EQ(get(c.name), c.after) << c.name; }
  }
}

TEST_F(FileTest, ReadWriteSeekLengthAndWrongModes) {
  CFile f(win("data.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite);
  f.Write("hello world", 11);
  EXPECT_EQ(f.GetLength(), 11u);
  EXPECT_EQ(f.Seek(6, CFile::begin), 6u);
  char buf[16] = {};
  // Only 11 - 6 = 5 bytes remain, so the read comes back short. The zeroed buffer supplies the
  // terminator for the comparison below.
  EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(f.Read(buf, sizeof buf), 0u);  // the end
  f.SetLength(5);
  EXPECT_EQ(f.GetLength(), 5u);
  // Counted from the shortened end: 5 - 2 = 3.
  EXPECT_EQ(f.Seek(-2, CFile::end), 3u);
  f.Flush();
  EXPECT_NE(std::string(f.GetFilePath()).find("data.bin"), std::string::npos);
  f.Close();
  EXPECT_EQ(get("data.bin"), "hello");

  // r stays open up to r.Close() below, because its hold on the file is what makes the open of c
  // fail.
  CFile r(win("data.bin").c_str(), CFile::modeRead);
  try {
    r.Write("x", 1);
    ADD_FAILURE() << "a write to a file opened for reading";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    // MFC exceptions are thrown as pointers, and the handler that ends one has to release it with
    // Delete().
    e->Delete();
  }
  try {
    r.Seek(-10, CFile::begin);
    ADD_FAILURE() << "a seek before the start";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    e->Delete();
  }
  try {
    // A constructor has no result to return, so a failed open throws here, where Open() returns
    // FALSE and fills in the exception passed to it.
    CFile missing(win("missing.bin").c_str(), CFile::modeRead);
    ADD_FAILURE() << "opened a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    char msg[256];
    EXPECT_TRUE(e->GetErrorMessage(msg, sizeof msg));
    EXPECT_NE(std::string(msg).find("missing.bin"), std::string::npos) << msg;
    e->Delete();
  }
  // compatibility mode is exclusive, as an explicit exclusive open: a second opener is refused
  CFile c;
  CFileException ce;
  EXPECT_FALSE(c.Open(win("data.bin").c_str(), CFile::modeRead | CFile::shareDenyNone, &ce));
  EXPECT_EQ(ce.m_cause, CFileException::sharingViolation);
  r.Close();
  // This open succeeds only because r has been closed; otherwise the constructor would throw.
  CFile a(win("data.bin").c_str(), CFile::modeRead | CFile::shareExclusive);
  CFile b;
  CFileException e;
  EXPECT_FALSE(b.Open(win("data.bin").c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
  EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
}

TEST_F(FileTest, StdioTextLines) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},         // no final line end
      {"a\n\r\nb\n", {"a", "", "b"}},  // bare newlines and an empty line
      {"", {}},
      {"名称=黄金\r\n", {"名称=黄金"}},   // GBK
  };
  for (auto& c : cases) {
    put("t.ini", c.bytes);
    CStdioFile f;
    ASSERT_TRUE(f.Open(win("t.ini").c_str(), CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeText));
    // ReadString drops the line end and reports FALSE only when nothing was left to read. An
    // unfinished last line therefore counts, while an empty file yields no lines at all.
    std::vector<std::string> got;
    CString line;
    while (f.ReadString(line)) got.push_back((LPCTSTR)line);
    EXPECT_EQ(got, c.lines) << c.bytes;
  }
  {
    // The inner block destroys w, which closes the file before get() reads it back.
    CStdioFile w(win("w.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    w.WriteString("一\n二\n");
    w.WriteString("three");
  }
  EXPECT_EQ(get("w.txt"), "一\r\n二\r\nthree");
  {
    // typeBinary turns the newline translation off, so \n stays a single byte.
    CStdioFile w(win("b.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    w.WriteString("x\ny\n");
  }
  EXPECT_EQ(get("b.txt"), "x\ny\n");
  // fgets form keeps the newline; reading then writing continues at the right place
  put("m.txt", "one\r\ntwo\r\n");
  // No type flag is given, and the file still behaves as text: \r\n is read as \n and written back
  // from it.
  CStdioFile f(win("m.txt").c_str(), CFile::modeReadWrite);
  char buf[32];
  ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "one\n");
  // The position counts bytes in the file, the five of "one\r\n", not the four characters handed
  // to the caller.
  EXPECT_EQ(f.GetPosition(), 5u);
  // Expands to five bytes and exactly covers "two\r\n". A write that started at a read-ahead
  // position would land elsewhere.
  f.WriteString("TWO\n");
  f.Close();
  EXPECT_EQ(get("m.txt"), "one\r\nTWO\r\n");
  // a read-only file cannot be opened for reading and writing
  put("ro.txt", "x");
  fs::permissions(host("ro.txt"), fs::perms::owner_read);
  // Root is not bound by the permission bits, so the refusal can only be tested as another user.
  if (getuid() != 0) {
    CStdioFile ro;
    CFileException e;
    EXPECT_FALSE(ro.Open(win("ro.txt").c_str(), CFile::modeReadWrite | CFile::typeText, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
  }
}

TEST_F(FileTest, FindFilesAndDots) {
  fs::create_directories(host("d/sub"));
  put("d/a.txt", "12345");
  put("d/b.log", "");
  CFileFind find;
  ASSERT_TRUE(find.FindFile((win("d") + "\\*.*").c_str()));
  std::map<std::string, std::string> seen;
  BOOL more = TRUE;
  while (more) {
    // FindNextFile loads an entry and returns FALSE when that entry is the last one. The body must
    // therefore handle the entry before the loop tests the result, or the last file would be lost.
    more = find.FindNextFile();
    // IsDots is asked first because "." is a directory too and would otherwise be recorded as
    // "dir".
    std::string kind = find.IsDots() ? "dots" : find.IsDirectory() ? "dir" : std::to_string(find.GetLength());
    seen[(LPCTSTR)find.GetFileName()] = kind;
    if (!find.IsDots()) {
      EXPECT_EQ(std::string(find.GetFilePath()), win("d") + "\\" + (LPCTSTR)find.GetFileName());
      CTime t;
      EXPECT_TRUE(find.GetLastWriteTime(t));
      EXPECT_GT(t.GetTime(), 0);
    }
  }
  EXPECT_EQ(seen["a.txt"], "5");
  EXPECT_EQ(seen["b.log"], "0");
  EXPECT_EQ(seen["sub"], "dir");
  EXPECT_EQ(seen["."], "dots");
  CFileFind none;
  EXPECT_FALSE(none.FindFile((win("d") + "\\*.xyz").c_str()));
  EXPECT_FALSE(none.FindNextFile());
}

TEST(MemFileArchive, RoundTripAndTruncation) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    ar << (BYTE)7 << (WORD)0x1234 << (LONG)-5 << (DWORD)0xDEADBEEF << 2.5 << CString("黄金") << CString(std::string(300, 'x').c_str());
    // Close pushes the archive's buffered bytes into mem, whose length is checked next.
    ar.Close();
  }
  // The numbers take 1 + 2 + 4 + 4 + 8 bytes. The first string is one length byte plus four GBK
  // bytes. The second is too long for a one-byte length and takes a three-byte prefix before its
  // 300 characters.
  EXPECT_EQ(mem.GetLength(), 1u + 2 + 4 + 4 + 8 + 5 + 303);
  mem.SeekToBegin();
  BYTE b;
  WORD w;
  LONG l;
  DWORD d;
  double x;
  CString s1, s2;
  CArchive ar(&mem, CArchive::load);
  // The stream holds bare values without type marks, so they must be read in the order and with
  // the types used for writing.
  ar >> b >> w >> l >> d >> x >> s1 >> s2;
  EXPECT_EQ(b, 7);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(l, -5);
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_EQ(x, 2.5);
  EXPECT_STREQ(s1, "黄金");
  EXPECT_EQ(s2.GetLength(), 300);
  try {
    ar >> b;
    ADD_FAILURE() << "read past the end";
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
    e->Delete();
  }
  BYTE fixed[4];
  // This file works on the caller's four-byte array: "abcd" fills it, and one more byte has to
  // throw because the array cannot be enlarged.
  CMemFile small(fixed, sizeof fixed);
  small.SetLength(0);
  small.Write("abcd", 4);
  try {
    small.Write("e", 1);
    ADD_FAILURE() << "a fixed buffer grew";
  } catch (CMemoryException* e) {
    e->Delete();
  }
}

}  // namespace
