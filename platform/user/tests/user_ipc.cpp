// FindWindow and WM_COPYDATA between two processes over the per-user socket.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "msgrec.h"

extern char** environ;

namespace {

std::string g_out;

LRESULT CALLBACK copy_target(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    auto* cds = (COPYDATASTRUCT*)lp;
    std::ofstream f(g_out);
    f << cds->dwData << ":" << std::string((const char*)cds->lpData, cds->cbData);
    f.close();
    return 1234;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  if (m == WM_USER + 7) return (LRESULT)wp * 2;
  return DefWindowProcA(h, m, wp, lp);
}

}  // namespace

// Run by the test below in a child process.
TEST(UserIpc, DISABLED_Child) {
  const char* out = getenv("ZY_IPC_OUT");
  ASSERT_TRUE(out);
  g_out = out;
  msgrec::register_class("ZyIpcTarget", 0, copy_target);
  HWND h = CreateWindowExA(0, "ZyIpcTarget", "单实例", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(h);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  DestroyWindow(h);
}

TEST(UserIpc, CopyDataBetweenProcesses) {
  char tmpl[] = "/tmp/zy-ipc-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string dir = tmpl;
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  std::string out = dir + "/received.txt";
  setenv("ZY_IPC_OUT", out.c_str(), 1);
  std::string filter = "--gtest_filter=UserIpc.DISABLED_Child";
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {(char*)"/proc/self/exe", filter.data(), also.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ), 0);
  // our own window makes this process reachable too, and must not be what we find
  msgrec::register_class("ZyIpcLocal");
  HWND local = CreateWindowExA(0, "ZyIpcLocal", "local", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND remote = nullptr;
  for (int i = 0; i < 500 && !remote; ++i) {
    remote = FindWindowA("ZyIpcTarget", "单实例");
    if (!remote) sleep_ms(20);
  }
  ASSERT_TRUE(remote);
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_EQ(FindWindowA("ZyIpcTarget", "other title"), nullptr);
  EXPECT_EQ(SendMessageA(remote, WM_USER + 7, 21, 0), 42);
  std::string payload = "open Z:\\tmp\\a.txt";
  COPYDATASTRUCT cds{7, (DWORD)payload.size(), payload.data()};
  EXPECT_EQ(SendMessageA(remote, WM_COPYDATA, (WPARAM)local, (LPARAM)&cds), 1234);
  SendMessageA(remote, WM_CLOSE, 0, 0);  // the child ends (its answer may not get out)
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream f(out);
  std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "7:" + payload);
  // the peer is gone: sends fail instead of hanging
  EXPECT_EQ(SendMessageA(remote, WM_USER + 7, 1, 0), 0);
  // the private folder is the user's alone
  struct stat st;
  ASSERT_EQ(stat((dir + "/kwtr").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  DestroyWindow(local);
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}
