#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <tlhelp32.h>

#include "plat/kernel2.h"

namespace {

std::string temp_dir() {
  char t[] = "/tmp/k2procXXXXXX";
  return mkdtemp(t);
}

std::vector<std::string> read_args(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  std::vector<std::string> v;
  size_t i = 0;
  while (i < s.size()) {
    size_t z = s.find('\0', i);
    if (z == std::string::npos) break;
    v.push_back(s.substr(i, z - i));
    i = z + 1;
  }
  return v;
}

TEST(Kernel2Process, SplitCommandLineFollowsWindowsRules) {
  struct Case {
    const char* cmd;
    std::vector<std::string> argv;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"a b\"  c", {"C:\\Program Files\\x.exe", "a b", "c"}},
      {"p \"say \\\"hi\\\"\"", {"p", "say \"hi\""}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p C:\\dir\\ \"tail\\\\\"", {"p", "C:\\dir\\", "tail\\"}},
      {"p \"\"", {"p", ""}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"  p\tx ", {"p", "x"}},
      {"p a\nb\r", {"p", "a\nb\r"}},  // only blanks and tabs separate
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.argv, plat::split_command_line(c.cmd)) << c.cmd;
  }
  // GBK trail bytes that equal '\\' are not escapes: 0x5C in the second byte of a character.
  std::string gbk = "p \"\x81\x5C\"";
  EXPECT_EQ((std::vector<std::string>{"p", "\x81\x5C"}), plat::split_command_line(gbk));
}

TEST(Kernel2Process, QuoteArgumentRoundTrips) {
  for (std::string a : {"plain", "a b", "say \"hi\"", "tail\\", "a\\\"b", "", "C:\\dir\\ x\\"}) {
    auto v = plat::split_command_line("p " + plat::quote_argument(a));
    ASSERT_EQ(2u, v.size()) << a;
    EXPECT_EQ(a, v[1]);
  }
}

TEST(Kernel2Process, ChildReceivesArgumentsExactlyAndExitCode) {
  std::string dir = temp_dir();
  std::string out = dir + "/args.bin";
  std::string cmd = "\"" + std::string(KERNEL2_CHILD) + "\" args " + out +
                    " 42 \"a b\" \"say \\\"hi\\\"\" C:\\dir\\ \"tail\\\\\" plain";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 0;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_NE(0u, pi.dwProcessId);
  EXPECT_EQ(pi.dwProcessId, GetProcessId(pi.hProcess));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(42u, code);
  EXPECT_EQ((std::vector<std::string>{"a b", "say \"hi\"", "C:\\dir\\", "tail\\", "plain"}), read_args(out));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Kernel2Process, TerminateProcessEndsItWithTheCode) {
  std::string cmd = "\"" + std::string(KERNEL2_CHILD) + "\" sleep";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(STILL_ACTIVE, code);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi.hProcess, 50));
  // OpenProcess on the child reaches the same object.
  HANDLE h2 = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pi.dwProcessId);
  ASSERT_NE(nullptr, h2);
  ASSERT_TRUE(TerminateProcess(h2, 7));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(7u, code);
  CloseHandle(h2);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Kernel2Process, MissingProgramFails) {
  char cmd[] = "no-such-program-k2 x";
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_EQ(2u, WinExec("no-such-program-k2", 0));
  HINSTANCE r = ShellExecuteA(nullptr, nullptr, "Z:\\no\\such\\file.exe", nullptr, nullptr, 1);
  EXPECT_LE((ULONG_PTR)r, 32u);
}

// "explorer /e,/select,<file>" opens the file's folder; without a display only a line is left.
TEST(Kernel2Process, ExplorerSelectOpensTheFoldersFileManagerOrLeavesALine) {
  const std::string dir = temp_dir();
  std::ofstream(dir + "/a.lzip") << "x";
  const char* display = getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  const std::string win = "Z:" + std::string(dir) + "/a.lzip";
  std::string path = win;
  for (char& c : path)
    if (c == '/') c = '\\';
  testing::internal::CaptureStderr();
  HINSTANCE r = ShellExecuteA(nullptr, "open", "explorer", ("/e,/select," + path).c_str(), nullptr, SW_SHOWNORMAL);
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_GT((ULONG_PTR)r, 32u);
  EXPECT_EQ(line, "explorer: " + dir + "\n");
  HINSTANCE missing = ShellExecuteA(nullptr, "open", "explorer.exe", "/e,/select,Z:\\no\\such\\a.lzip", nullptr, 1);
  EXPECT_LE((ULONG_PTR)missing, 32u);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  std::filesystem::remove_all(dir);
}

TEST(Kernel2Process, ShellExecuteExKeepsTheProcessHandle) {
  std::string dir = temp_dir();
  std::string out = dir + "/a.bin";
  std::string params = "args " + out + " 3 \"x y\"";
  SHELLEXECUTEINFOA i{};
  i.cbSize = sizeof(i);
  i.fMask = SEE_MASK_NOCLOSEPROCESS;
  std::string file = KERNEL2_CHILD;
  i.lpFile = file.c_str();
  i.lpParameters = params.c_str();
  i.nShow = 1;
  ASSERT_TRUE(ShellExecuteExA(&i));
  EXPECT_GT((ULONG_PTR)i.hInstApp, 32u);
  ASSERT_NE(nullptr, i.hProcess);
  EXPECT_NE(0u, GetProcessId(i.hProcess));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(i.hProcess, 30000));
  DWORD code = 0;
  GetExitCodeProcess(i.hProcess, &code);
  EXPECT_EQ(3u, code);
  EXPECT_EQ((std::vector<std::string>{"x y"}), read_args(out));
  CloseHandle(i.hProcess);
}

TEST(Kernel2Process, SnapshotListsThisProcess) {
  HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(INVALID_HANDLE_VALUE, s);
  PROCESSENTRY32 pe{};
  pe.dwSize = sizeof(pe);
  bool found = false;
  int n = 0;
  for (BOOL ok = Process32First(s, &pe); ok; ok = Process32Next(s, &pe)) {
    ++n;
    if (pe.th32ProcessID == GetCurrentProcessId()) {
      found = true;
      EXPECT_STREQ("plat_kernel2_tests.exe", pe.szExeFile);
      EXPECT_EQ((DWORD)getppid(), pe.th32ParentProcessID);
      EXPECT_GE(pe.cntThreads, 1u);
    }
  }
  EXPECT_EQ((DWORD)ERROR_NO_MORE_FILES, GetLastError());
  EXPECT_TRUE(found);
  EXPECT_GT(n, 1);
  pe.dwSize = 4;
  EXPECT_FALSE(Process32First(s, &pe));
  CloseHandle(s);

  HANDLE self = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_NE(nullptr, self);
  char name[MAX_PATH];
  DWORD len = GetModuleFileNameExA(self, nullptr, name, sizeof(name));
  ASSERT_GT(len, 0u);
  std::string sname(name, len);
  EXPECT_EQ(0u, sname.find("Z:\\"));
  EXPECT_NE(std::string::npos, sname.find("\\plat_kernel2_tests.exe"));
  CloseHandle(self);
}

// ---- mutexes

std::string unique_name(const char* tag) {
  return std::string("k2-") + tag + "-" + std::to_string(getpid());
}

DWORD run_child(const std::vector<std::string>& args, HANDLE* keep = nullptr) {
  std::string cmd = plat::quote_argument(KERNEL2_CHILD);
  for (auto& a : args) cmd += " " + plat::quote_argument(a);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) return 999;
  CloseHandle(pi.hThread);
  if (keep) {
    *keep = pi.hProcess;
    return 0;
  }
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 998;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(Kernel2Mutex, SecondHolderInAnotherProcessSeesAlreadyExists) {
  std::string name = unique_name("single");
  HANDLE m = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(nullptr, m);
  EXPECT_EQ((DWORD)ERROR_SUCCESS, GetLastError());
  EXPECT_EQ(1u, run_child({"mutex", name, "0"}));
  EXPECT_EQ(0u, run_child({"mutex", name + "-other", "0"}));
  // In this process too.
  HANDLE m2 = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(nullptr, m2);
  EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
  CloseHandle(m2);
  CloseHandle(m);
  // Every handle closed: the name is free again.
  EXPECT_EQ(0u, run_child({"mutex", name, "0"}));
}

TEST(Kernel2Mutex, NameIsReleasedWhenTheHolderDies) {
  std::string name = unique_name("dies");
  HANDLE child = nullptr;
  ASSERT_EQ(0u, run_child({"mutex", name, "60000"}, &child));
  HANDLE seen = nullptr;
  for (int i = 0; i < 300 && !seen; ++i) {
    seen = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (!seen) Sleep(20);
  }
  ASSERT_NE(nullptr, seen) << "the child never created the mutex";
  CloseHandle(seen);
  ASSERT_TRUE(TerminateProcess(child, 1));
  WaitForSingleObject(child, 30000);
  CloseHandle(child);
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(nullptr, m);
  EXPECT_EQ((DWORD)ERROR_SUCCESS, GetLastError());
  CloseHandle(m);
  EXPECT_EQ(nullptr, OpenMutexA(SYNCHRONIZE, FALSE, (name + "-never").c_str()));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST(Kernel2Mutex, RecursiveOwnershipAndRelease) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0));  // recursion: count 2
  DWORD other = 0;
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(WAIT_TIMEOUT, other);
  EXPECT_TRUE(ReleaseMutex(m));
  std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
  EXPECT_EQ(WAIT_TIMEOUT, other);  // still owned once
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ((DWORD)ERROR_NOT_OWNER, GetLastError());
  std::thread([&] {
    other = WaitForSingleObject(m, 0);
    BOOL r = ReleaseMutex(m);
    EXPECT_TRUE(r);
  }).join();
  EXPECT_EQ(WAIT_OBJECT_0, other);
  CloseHandle(m);
}

TEST(Kernel2Mutex, AbandonedWhenTheOwningThreadEnds) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  std::thread([&] { EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0)); }).join();
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(m, 5000));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0));
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

}  // namespace

namespace {

TEST(Kernel2Memory, WritesDataNotCodeAndPinsTheFilter) {
  char data[8] = "abcdefg";
  const char src[4] = {'W', 'X', 'Y', 'Z'};
  SIZE_T done = 0;
  ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), data + 2, src, 4, &done));
  EXPECT_EQ(4u, done);
  EXPECT_STREQ("abWXYZg", data);
  char back[4];
  ASSERT_TRUE(ReadProcessMemory(GetCurrentProcess(), data, back, 4, &done));
  EXPECT_EQ(0, memcmp("abWX", back, 4));
  // Code pages stay read-only.
  BYTE jmp[5] = {0xE9, 0, 0, 0, 0};
  EXPECT_FALSE(WriteProcessMemory(GetCurrentProcess(), (void*)&CreateMutexA, jmp, 5, &done));
  // The pinning patch keeps the current filter.
  auto mine = [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_CONTINUE_SEARCH; };
  SetUnhandledExceptionFilter(mine);
  HMODULE k32 = LoadLibraryA("kernel32.dll");
  void* p = k32 ? (void*)GetProcAddress(k32, "SetUnhandledExceptionFilter") : nullptr;
  if (!p) p = (void*)&SetUnhandledExceptionFilter;
  EXPECT_EQ((void*)&SetUnhandledExceptionFilter, p);
  EXPECT_TRUE(WriteProcessMemory(GetCurrentProcess(), p, jmp, 5, &done));
  EXPECT_EQ(nullptr, SetUnhandledExceptionFilter(nullptr));
  EXPECT_EQ(nullptr, SetUnhandledExceptionFilter(nullptr));  // still pinned: nothing was replaced
}

}  // namespace
