/*
 * Exercises Windows file, folder, search, path, environment and error calls on a Linux host,
 * inside a temporary folder supplied by the fixture. Files are prepared and read back with put,
 * get and exists under forward-slash names, while the calls being tested take backslash paths, so
 * both views of the same file are compared. Many checks read GetLastError straight after the
 * failing call, because a later call may replace the value. Steps inside a test build on each
 * other: a file made, locked or marked read-only early on is used, released and deleted further
 * down.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include "kernel1_fixture.h"
#include "plat/textconv.h"

namespace {

using FilesTest = k1test::TempDir;

// Fixes the arguments that do not vary here: no security attributes, normal attributes, no
// template. The caller owns the handle and must close it; failure is INVALID_HANDLE_VALUE, not
// null.
HANDLE open_file(const std::string& p, DWORD access, DWORD share, DWORD disp) {
  return CreateFileA(p.c_str(), access, share, nullptr, disp, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(FilesTest, CreateDispositionsAndErrors) {
  std::string f = w("a.txt");
  HANDLE h = open_file(f, GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // A missing folder on the way gives a different error from a missing file in an existing folder.
  // CREATE_ALWAYS below does not help, since it creates the file but not its parent.
  EXPECT_EQ(open_file(w("nodir\\a.txt"), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(open_file(w("nodir\\a.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

  h = open_file(f, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  CloseHandle(h);
  // CREATE_NEW is the disposition that refuses an existing file, so the file written just above
  // makes the second attempt fail.
  EXPECT_EQ(open_file(f, GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);

  // OPEN_ALWAYS and CREATE_ALWAYS report an existing file through the last error even though they
  // succeed. The size tells them apart: 11 bytes are kept here, 0 remain after CREATE_ALWAYS.
  h = open_file(f, GENERIC_READ, 0, OPEN_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);  // success, but it was there
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  CloseHandle(h);
  h = open_file(f, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);  // truncated
  CloseHandle(h);
  // a folder is not a file
  EXPECT_EQ(open_file(win_, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // reading through a write-only handle
  h = open_file(f, GENERIC_WRITE, 0, OPEN_EXISTING);
  char buf[4];
  // The refusal depends on the access asked for when the handle was opened, not on the file, which
  // could be opened for reading earlier.
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  CloseHandle(h);
}

TEST_F(FilesTest, SharingBetweenHandlesOfTheProcess) {
  put("s.txt", "data");
  std::string f = w("s.txt");
  // Two opens fit together only if each one's access is covered by the other's share mode. The
  // test therefore works in both directions: a later open can fail because of what the first
  // refuses to share or because of what it refuses itself.
  struct Case {
    DWORD access1, share1, access2, share2;
    bool ok;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},  // first does not share writing
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, 0, false},  // second refuses the reader
      {GENERIC_WRITE, FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_WRITE, true},
      {GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {0, 0, GENERIC_READ, FILE_SHARE_READ, true},  // attribute-only opens do not conflict
  };
  for (auto& c : cases) {
    // The first open has to succeed, as nothing else holds the file; the second one is judged
    // against it. Both are closed again so that no row influences the next.
    HANDLE a = open_file(f, c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = open_file(f, c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.ok) << std::hex << c.access1 << " " << c.share1 << " " << c.access2 << " " << c.share2;
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(b);
    }
    CloseHandle(a);
  }
  // CREATE_ALWAYS must not truncate a file it may not share
  HANDLE a = open_file(f, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_EQ(open_file(f, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(get("s.txt"), "data");
  // deleting a file open without FILE_SHARE_DELETE
  EXPECT_FALSE(DeleteFileA(f.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFileExA(f.c_str(), w("t.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  CloseHandle(a);
  EXPECT_TRUE(DeleteFileA(f.c_str()));
  EXPECT_FALSE(DeleteFileA(f.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA(w("nodir\\x").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, PointerSizeAndOverlappedOffsets) {
  HANDLE h = open_file(w("p.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n;
  WriteFile(h, "hello world", 11, &n, nullptr);
  // Moving by 0 from the current position changes nothing and returns the pointer, here 11 after
  // the write.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 11u);
  OVERLAPPED ov = {};
  ov.Offset = 6;
  // Manual reset and not signalled at first, so the wait below passes only if the read has set the
  // event.
  ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  char buf[16] = {};
  // The offset in ov replaces the file pointer for this transfer: 5 bytes from offset 6 of hello
  // world are world.
  ASSERT_TRUE(ReadFile(h, buf, 5, &n, &ov));
  EXPECT_EQ(std::string(buf, n), "world");
  EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(ov.InternalHigh, 5u);
  // at the end of the file, an OVERLAPPED read fails with ERROR_HANDLE_EOF
  ov.Offset = 11;
  // Offset 11 is exactly the file size, so there is no byte left to read.
  EXPECT_FALSE(ReadFile(h, buf, 5, &n, &ov));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_HANDLE_EOF);
  // a plain read at the end succeeds with nothing
  SetFilePointer(h, 0, nullptr, FILE_END);
  EXPECT_TRUE(ReadFile(h, buf, 5, &n, nullptr));
  EXPECT_EQ(n, 0u);
  ov.Offset = 0;
  // Overwrites the first byte, so the file now reads Jello world. Later steps rely on this
  // content.
  WriteFile(h, "J", 1, &n, &ov);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 1u);  // moved past the transfer
  // seeking before the start
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NEGATIVE_SEEK);
  // 64-bit positions and SetEndOfFile
  LONG hi = 1;
  // hi goes in as the upper half and comes back as the upper half of the new position: (1 << 32) +
  // 16. A low half of 0xFFFFFFFF can be a valid position, so the last error must be NO_ERROR on
  // success, replacing the seek error from before.
  EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
  // SetEndOfFile cuts at the current pointer, so moving to 4 first is what leaves Jell.
  SetFilePointer(h, 4, nullptr, FILE_BEGIN);
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER sz;
  ASSERT_TRUE(GetFileSizeEx(h, &sz));
  EXPECT_EQ(sz.QuadPart, 4);
  EXPECT_EQ(GetFileType(h), (DWORD)FILE_TYPE_DISK);
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  CloseHandle(ov.hEvent);
  EXPECT_EQ(get("p.bin"), "Jell");
  // h is closed by now; using it must fail with an error and not reach another file.
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// Collects the names a pattern matches, sorted because the order of a folder search is not fixed.
// A search that cannot start gives an empty list, whether nothing matched or the folder is
// missing; tests that need the difference call FindFirstFileA directly.
std::vector<std::string> find_all(const std::string& pattern) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(pattern.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out.push_back(d.cFileName);
  while (FindNextFileA(h, &d));
  // Tells a search that ran to its end from one that broke off. It is read before FindClose, which
  // could change the last error.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
  FindClose(h);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(FilesTest, FindWildcards) {
  const std::string zh = "\xD6\xD0\xCE\xC4";  // GBK
  for (const char* n : {"a.txt", "B.TXT", "ab.txt", "abc.log", "noext", "x.tar.gz"}) put(n, "12345");
  // The name is stored in UTF-8 on the host, while the search is expected to return it in GBK.
  put(plat::gbk_to_utf8(zh + ".ini"), "");
  mkdir(h("Sub").c_str(), 0755);
  using V = std::vector<std::string>;
  // Matching ignores case. The pattern *. selects names without an extension, which takes in the
  // two dot entries and the folder, and noext.* also matches a name that has no dot.
  struct Case {
    const char* pattern;
    V names;
  } cases[] = {
      {"*.txt", {"B.TXT", "a.txt", "ab.txt"}},
      {"?.txt", {"B.TXT", "a.txt"}},
      {"a?.txt", {"a.txt", "ab.txt"}},  // a '?' before the dot may match nothing
      {"*.", {".", "..", "Sub", "noext"}},
      {"noext.*", {"noext"}},
      {"*.gz", {"x.tar.gz"}},
      {"*b*", {"B.TXT", "ab.txt", "abc.log", "Sub"}},
      {"ABC.LOG", {"abc.log"}},
      {"*.ini", {zh + ".ini"}},
      {"zz*", {}},
  };
  for (auto& c : cases) {
    // Sorted in the same byte order as find_all, where upper case comes before lower case, so the
    // rows may list names in any order.
    V want = c.names;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(find_all(w(c.pattern)), want) << c.pattern;
  }
  // Six text files, the .ini file, Sub and the two dot entries make 10. The pattern *.* gives the
  // same count because it also matches names without a dot.
  EXPECT_EQ(find_all(w("*")).size(), 10u);  // with "." and ".."
  EXPECT_EQ(find_all(w("*.*")).size(), 10u);

  WIN32_FIND_DATAA d;
  HANDLE hf = FindFirstFileA(w("abc.log").c_str(), &d);
  ASSERT_NE(hf, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.nFileSizeLow, 5u);
  EXPECT_TRUE(d.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_FALSE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  EXPECT_LE(CompareFileTime(&d.ftLastWriteTime, &now), 0);
  FindClose(hf);
  // Without wildcards the search looks up this one entry, so a folder describes itself and its
  // contents are not listed.
  hf = FindFirstFileA(w("Sub").c_str(), &d);
  ASSERT_NE(hf, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(hf);

  EXPECT_EQ(FindFirstFileA(w("zz*").c_str(), &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA(w("nodir\\*").c_str(), &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, FoldersMoveCopyAndAttributes) {
  std::string d = w("dir");
  EXPECT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(d.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // CreateDirectoryA makes just the last part of the path; the parent has to exist already.
  EXPECT_FALSE(CreateDirectoryA(w("no\\dir").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(PathIsDirectoryEmptyA(d.c_str()));
  put("dir/f.txt", "one");
  EXPECT_FALSE(PathIsDirectoryEmptyA(d.c_str()));
  EXPECT_FALSE(RemoveDirectoryA(d.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileA(d.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_NE(GetFileAttributesA(d.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // INVALID_FILE_ATTRIBUTES has all bits set, so failure is recognised by comparing the whole
  // value and not by testing one bit.
  EXPECT_EQ(GetFileAttributesA(w("none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  std::string f = w("dir\\f.txt"), g = w("dir\\g.txt");
  put("dir/g.txt", "two");
  // A plain move does not overwrite. With MOVEFILE_REPLACE_EXISTING the same move succeeds: g
  // takes over the text one and f is gone.
  EXPECT_FALSE(MoveFileA(f.c_str(), g.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileExA(f.c_str(), g.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(get("dir/g.txt"), "one");
  EXPECT_FALSE(exists("dir/f.txt"));

  // TRUE means fail if the target exists. The first copy works because the move above removed f;
  // the second one finds it there.
  EXPECT_TRUE(CopyFileA(g.c_str(), f.c_str(), TRUE));
  EXPECT_EQ(get("dir/f.txt"), "one");
  EXPECT_FALSE(CopyFileA(g.c_str(), f.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  // New content in g makes it visible that the copy with FALSE really replaces f.
  put("dir/g.txt", "three");
  EXPECT_TRUE(CopyFileA(g.c_str(), f.c_str(), FALSE));
  EXPECT_EQ(get("dir/f.txt"), "three");
  EXPECT_FALSE(CopyFileA(w("dir\\none").c_str(), f.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  // read-only files refuse writing, replacing and deleting
  ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(GetFileAttributesA(f.c_str()) & FILE_ATTRIBUTE_READONLY);
  // Root passes over permission bits on Linux, so the open is checked for other users only.
  // Deleting and replacing must be refused for root as well.
  if (getuid() != 0) {
    EXPECT_EQ(open_file(f, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  }
  EXPECT_FALSE(DeleteFileA(f.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileA(g.c_str(), f.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // Clears the read-only mark; without this the delete below would be refused, and the folder
  // could not be removed while f is in it.
  ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(f.c_str()));
  EXPECT_TRUE(DeleteFileA(g.c_str()));
  EXPECT_TRUE(RemoveDirectoryA(d.c_str()));
  EXPECT_FALSE(RemoveDirectoryA(d.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);

  WIN32_FILE_ATTRIBUTE_DATA ad;
  put("x", "12345678");
  ASSERT_TRUE(GetFileAttributesExA(w("x").c_str(), GetFileExInfoStandard, &ad));
  EXPECT_EQ(ad.nFileSizeLow, 8u);
}

TEST_F(FilesTest, FileTimesRoundTrip) {
  HANDLE h = open_file(w("t"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  // The fields run year, month, day of week, day, hour, minute, second, millisecond. The
  // conversion ignores the day of week, and whole seconds let the time come back unchanged.
  SYSTEMTIME st = {2020, 5, 0, 17, 8, 9, 10, 0};
  FILETIME ft, got;
  SystemTimeToFileTime(&st, &ft);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &got));
  EXPECT_EQ(CompareFileTime(&ft, &got), 0);
  CloseHandle(h);
}

TEST_F(FilesTest, SystemFoldersAndTempNames) {
  char buf[MAX_PATH];
  UINT n = GetSystemDirectoryA(buf, sizeof buf);
  EXPECT_STREQ(buf, "C:\\windows\\system32");
  EXPECT_EQ(n, strlen(buf));
  // Success returns the length without the terminator, 19 here. A buffer that is too small returns
  // the size needed with it, 20.
  EXPECT_EQ(GetSystemDirectoryA(buf, 4), n + 1);
  // The temporary folder is taken from TMPDIR, given in host form, and returned as a Windows path
  // with a backslash at the end.
  setenv("TMPDIR", host_.c_str(), 1);
  DWORD tn = GetTempPathA(sizeof buf, buf);
  EXPECT_EQ(std::string(buf), win_ + "\\");
  EXPECT_EQ(tn, win_.size() + 1);
  char name[MAX_PATH];
  // Only three characters of the prefix are used, so zyx_ becomes zyx. Passing 0 lets the call
  // choose a number and create the file.
  UINT u = GetTempFileNameA(win_.c_str(), "zyx_", 0, name);
  ASSERT_NE(u, 0u);
  EXPECT_EQ(std::string(name).rfind(w("zyx"), 0), 0u);
  EXPECT_NE(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // made, empty
  char name2[MAX_PATH];
  // The first file still exists, so its number is taken and the second call has to choose another.
  UINT u2 = GetTempFileNameA(win_.c_str(), "zyx", 0, name2);
  EXPECT_NE(u2, u);
  // A number other than 0 is used as given and appears in hexadecimal in the name.
  EXPECT_EQ(GetTempFileNameA(win_.c_str(), "q", 0x1234, name), 0x1234u);
  EXPECT_EQ(std::string(name), w("q1234.TMP"));
  ULARGE_INTEGER avail, total;
  EXPECT_TRUE(GetDiskFreeSpaceExA(win_.c_str(), &avail, &total, nullptr));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_EQ(GetDriveTypeA("Z:\\"), (UINT)DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeA("Q:\\"), (UINT)DRIVE_NO_ROOT_DIR);
}

TEST_F(FilesTest, EnvironmentVariables) {
  char buf[64];
  EXPECT_TRUE(SetEnvironmentVariableA("K1_TEST_VAR", "v\xD6\xD0"));
  // Success counts the bytes without the terminator: v plus a two-byte character is 3. With the
  // buffer of 2 further down, the result is the size needed, 3 + 1 = 4.
  EXPECT_EQ(GetEnvironmentVariableA("k1_test_var", buf, sizeof buf), 3u);  // names ignore case
  EXPECT_STREQ(buf, "v\xD6\xD0");
  EXPECT_STREQ(getenv("K1_TEST_VAR"), (const char*)u8"v中");  // UTF-8 in the Linux environment
  EXPECT_EQ(GetEnvironmentVariableA("K1_TEST_VAR", buf, 2), 4u);
  char out[128];
  // An unknown name stays in the text together with its percent signs. The returned count includes
  // the terminator, unlike the one for a successful GetEnvironmentVariableA.
  DWORD n = ExpandEnvironmentStringsA("a%K1_TEST_VAR%b%NOPE_K1%c", out, sizeof out);
  EXPECT_STREQ(out, "av\xD6\xD0" "b%NOPE_K1%c");
  EXPECT_EQ(n, strlen(out) + 1);
  EXPECT_EQ(ExpandEnvironmentStringsA("%K1_TEST_VAR%", out, 2), 4u);
  // A null value removes the variable, so the next lookup fails with its own error code.
  EXPECT_TRUE(SetEnvironmentVariableA("K1_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("K1_TEST_VAR", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
  EXPECT_GT(GetEnvironmentVariableA("SystemRoot", buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "C:\\windows");
}

TEST(ShellPaths, StringFunctions) {
  // For one path, the file name, the extension and what is left once the name is cut off. A root
  // is never cut below C:\, and a trailing backslash stays part of the name that PathFindFileNameA
  // returns.
  struct Case {
    const char* in;
    const char* file_name;
    const char* ext;
    const char* remove_spec;
  } cases[] = {
      {"C:\\a\\b.txt", "b.txt", ".txt", "C:\\a"},
      {"C:\\a\\b", "b", "", "C:\\a"},
      {"C:\\b.txt", "b.txt", ".txt", "C:\\"},
      {"C:\\", "C:\\", "", "C:\\"},
      {"a.b\\c", "c", "", "a.b"},
      {"x.tar.gz", "x.tar.gz", ".gz", ""},
      {"C:\\dir\\", "dir\\", "", "C:\\dir"},
      // GBK character with trail byte '\\' inside a name
      {"C:\\\x81\x5C\\\x81\x5C.txt", "\x81\x5C.txt", ".txt", "C:\\\x81\x5C"},
  };
  for (auto& c : cases) {
    EXPECT_STREQ(PathFindFileNameA(c.in), c.file_name) << c.in;
    EXPECT_STREQ(PathFindExtensionA(c.in), c.ext) << c.in;
    char buf[MAX_PATH];
    // PathRemoveFileSpecA edits the string in place, so it works on a copy of the literal.
    strcpy(buf, c.in);
    PathRemoveFileSpecA(buf);
    EXPECT_STREQ(buf, c.remove_spec) << c.in;
  }
  char p[MAX_PATH] = "C:\\a";
  EXPECT_TRUE(PathAppendA(p, "b\\c.txt"));
  EXPECT_STREQ(p, "C:\\a\\b\\c.txt");
  strcpy(p, "C:\\a\\");
  // The backslash at the end of p and the one leading d are merged into a single separator.
  PathAppendA(p, "\\d");
  EXPECT_STREQ(p, "C:\\a\\d");
  // Combining also resolves the dots: from C:\x\y, ..\z leads to C:\x\z. A second path with its
  // own drive replaces the first entirely.
  EXPECT_STREQ(PathCombineA(p, "C:\\x\\y", "..\\z"), "C:\\x\\z");
  EXPECT_STREQ(PathCombineA(p, "C:\\x", "D:\\abs"), "D:\\abs");
  strcpy(p, "C:\\\x81\x5C");  // ends in a trail byte '\\' that is not a separator
  // The result points at the terminator, which reads as an empty string whether or not a backslash
  // was added.
  EXPECT_STREQ(PathAddBackslashA(p), "");
  EXPECT_STREQ(p, "C:\\\x81\x5C\\");
  EXPECT_STREQ(PathAddBackslashA(p), "");
  EXPECT_STREQ(p, "C:\\\x81\x5C\\");  // no second one
  strcpy(p, "C:\\a\\b.txt");
  PathRenameExtensionA(p, ".ini");
  EXPECT_STREQ(p, "C:\\a\\b.ini");
  PathRemoveExtensionA(p);
  EXPECT_STREQ(p, "C:\\a\\b");
  PathStripPathA(p);
  EXPECT_STREQ(p, "b");
  EXPECT_TRUE(PathIsRelativeA("a\\b"));
  EXPECT_FALSE(PathIsRelativeA("C:\\a"));
  // No drive is named, but the leading backslash starts at a root, so the path is not relative.
  EXPECT_FALSE(PathIsRelativeA("\\a"));
  EXPECT_TRUE(PathIsRootA("C:\\"));
  EXPECT_FALSE(PathIsRootA("C:\\a"));
}

TEST_F(FilesTest, ShellFoldersAndCreateDirectoryEx) {
  // The profile folder follows HOME and the application data folder follows XDG_CONFIG_HOME. cfg
  // does not exist yet, so the first query fails and the one with CSIDL_FLAG_CREATE makes it.
  setenv("HOME", host_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", h("cfg").c_str(), 1);
  char p[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, p), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, p), S_OK);
  EXPECT_EQ(std::string(p), w("cfg"));
  EXPECT_TRUE(exists("cfg"));
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, p, CSIDL_PROFILE, FALSE));
  EXPECT_EQ(std::string(p), win_);

  // Makes the missing parents too, unlike CreateDirectoryA. A file in the way gives a different
  // code from an existing folder, and a relative path is rejected.
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, w("m\\n\\o").c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(exists("m/n/o"));
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, w("m\\n").c_str(), nullptr), ERROR_ALREADY_EXISTS);
  put("m/file", "");
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, w("m\\file").c_str(), nullptr), ERROR_FILE_EXISTS);
  EXPECT_EQ(SHCreateDirectoryExA(nullptr, "rel\\x", nullptr), ERROR_BAD_PATHNAME);
}

TEST_F(FilesTest, CrtFunctionsTakeWindowsPaths) {
  mkdir(h("Cfg").c_str(), 0755);
  std::string f = w("cfg\\NEW.txt");  // folder matched case-insensitively
  // The existing folder Cfg must be found through cfg, while the new file keeps the case it is
  // given. Text mode stores a bare line feed here, hence the size of 5 bytes further down.
  FILE* fp = fopen(f.c_str(), "wt");
  ASSERT_NE(fp, nullptr);
  fputs("line\n", fp);
  fclose(fp);
  EXPECT_EQ(get("Cfg/NEW.txt"), "line\n");
  EXPECT_EQ(_access(w("CFG\\new.TXT").c_str(), 0), 0);
  EXPECT_EQ(_access(w("cfg\\none").c_str(), 0), -1);
  EXPECT_EQ(errno, ENOENT);
  struct _stat64 st;
  ASSERT_EQ(_stat64(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
  EXPECT_TRUE(st.st_mode & _S_IFREG);
  EXPECT_GT(st.st_mtime, 0);
  EXPECT_EQ(_mkdir(w("cfg\\sub").c_str()), 0);
  EXPECT_EQ(_mkdir(w("cfg\\sub").c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(_rmdir(w("cfg\\sub").c_str()), 0);
  EXPECT_EQ(plat_rename(f.c_str(), w("cfg\\r.txt").c_str()), 0);
  EXPECT_EQ(_unlink(w("cfg\\r.txt").c_str()), 0);
  EXPECT_EQ(_unlink(w("cfg\\r.txt").c_str()), -1);

  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  // Just the last dot of the last part starts the extension; the dot in the folder b.c does not
  // count. _makepath below adds the colon, the backslash and the dot that its arguments lack.
  _splitpath("C:\\a\\b.c\\name.tar.gz", drive, dir, fname, ext);
  EXPECT_STREQ(drive, "C:");
  EXPECT_STREQ(dir, "\\a\\b.c\\");
  EXPECT_STREQ(fname, "name.tar");
  EXPECT_STREQ(ext, ".gz");
  char path[_MAX_PATH];
  _makepath(path, "D", "\\x", "y", "txt");
  EXPECT_STREQ(path, "D:\\x\\y.txt");

  put("Cfg/one.ini", "");
  struct _finddata_t fd;
  intptr_t fh = _findfirst(w("cfg\\*.ini").c_str(), &fd);
  ASSERT_NE(fh, -1);
  EXPECT_STREQ(fd.name, "one.ini");
  // one.ini is the only match, so the second step already reports the end.
  EXPECT_EQ(_findnext(fh, &fd), -1);
  EXPECT_EQ(_findclose(fh), 0);
}

TEST(Errors, LastErrorIsPerThreadAndFormatMessage) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD other = 1;
  // A new thread starts with a last error of 0. other begins at 1, so the 0 checked below must
  // have come from the thread.
  std::thread t([&] { other = GetLastError(); });
  t.join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the argument is the address of the pointer, cast to LPSTR,
  // and the call stores a new buffer there. The caller has to release it with LocalFree.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, ERROR_FILE_NOT_FOUND, 0, (LPSTR)&text, 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "The system cannot find the file specified.\r\n");
  EXPECT_EQ(n, strlen(text));
  EXPECT_EQ(LocalFree(text), nullptr);
  char buf[8];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SHARING_VIOLATION, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MR_MID_NOT_FOUND);
  const char* args[] = {"x", "y"};
  char out[64];
  // The inserts are numbered, so a message can use them in a different order: %2 is y, %1 is x,
  // and %% gives one percent sign.
  FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%2-%1%%", 0, 0, out, sizeof out, (va_list*)args);
  EXPECT_STREQ(out, "y-x%");

  // GHND asks for movable, zeroed memory. A movable block has to be locked to get a pointer, and
  // the last of its 16 bytes must read 0.
  HGLOBAL g = GlobalAlloc(GHND, 16);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 16u);
  char* gp = (char*)GlobalLock(g);
  EXPECT_EQ(gp[15], 0);
  GlobalUnlock(g);
  EXPECT_EQ(GlobalFree(g), nullptr);
}

}  // namespace
