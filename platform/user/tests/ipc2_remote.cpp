// Other processes' windows through EnumWindows and the calls that answer for them,
// and queue calls made by destructors at process exit.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "msgrec.h"
#include "plat/kobject.h"
#include "plat/userhandles.h"

extern char** environ;

namespace {

std::string read_all(const std::string& path) {
  std::ifstream f(path);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string make_temp_dir() {
  char tmpl[] = "/tmp/zy-ipc2-XXXXXX";
  return mkdtemp(tmpl) ? tmpl : "";
}

// Starts this test program running one disabled test.
pid_t spawn_self(const std::string& test) {
  std::string filter = "--gtest_filter=" + test;
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {(char*)"/proc/self/exe", filter.data(), also.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return 0;
  return pid;
}

int exit_code(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (!WIFEXITED(status)) return 1000 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WEXITSTATUS(status);
}

LRESULT CALLBACK far_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    auto* cds = (COPYDATASTRUCT*)lp;
    return (LRESULT)(cds->dwData * 1000 + cds->cbData);
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(h, m, wp, lp);
}

struct Found {
  DWORD pid;
  std::vector<HWND> wnds;
};

BOOL CALLBACK collect(HWND h, LPARAM lp) {
  auto* f = (Found*)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == f->pid) f->wnds.push_back(h);
  return TRUE;
}

std::string class_of(HWND h) {
  char buf[64] = {0};
  GetClassNameA(h, buf, sizeof(buf));
  return buf;
}

}  // namespace

// Run in a child by RemoteWindows below: a main window and an owned popup.
TEST(Ipc2, DISABLED_FarSide) {
  const char* out = getenv("ZY_IPC2_OUT");
  ASSERT_TRUE(out);
  msgrec::register_class("ZyIpc2Main", 0, far_proc);
  msgrec::register_class("ZyIpc2Pop", 0, far_proc);
  HWND main = CreateWindowExA(0, "ZyIpc2Main", "远端主窗", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  HWND pop = CreateWindowExA(0, "ZyIpc2Pop", "pop", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, main, nullptr, nullptr,
                             nullptr);
  ASSERT_TRUE(main && pop);
  {
    std::ofstream f(std::string(out) + ".tmp");
    f << plat::handle_value(main) << "\n";
  }
  rename((std::string(out) + ".tmp").c_str(), out);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
}

TEST(Ipc2, RemoteWindowsAnswerThroughTheUserCalls) {
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  std::string out = dir + "/main.txt";
  setenv("ZY_IPC2_OUT", out.c_str(), 1);
  // a window of our own makes this process listen too; it must not be taken for the child's
  msgrec::register_class("ZyIpc2Local");
  HWND local = CreateWindowExA(0, "ZyIpc2Local", "local", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(local);
  EXPECT_EQ(plat::window_own_value(local), plat::handle_value(local));
  pid_t pid = spawn_self("Ipc2.DISABLED_FarSide");
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 500 && read_all(out).empty(); ++i) sleep_ms(20);
  uint32_t far_main_value = (uint32_t)std::stoul(read_all(out));

  Found f{(DWORD)pid, {}};
  EXPECT_TRUE(EnumWindows(collect, (LPARAM)&f));
  ASSERT_EQ(f.wnds.size(), 2u);
  HWND main = class_of(f.wnds[0]) == "ZyIpc2Main" ? f.wnds[0] : f.wnds[1];
  HWND pop = main == f.wnds[0] ? f.wnds[1] : f.wnds[0];
  EXPECT_EQ(class_of(main), "ZyIpc2Main");
  EXPECT_EQ(class_of(pop), "ZyIpc2Pop");
  EXPECT_TRUE(IsWindow(main));
  EXPECT_NE(main, local);

  // the handle names the child's window as the child knows it
  EXPECT_EQ(plat::window_own_value(main), far_main_value);
  EXPECT_NE(plat::window_own_value(main), plat::handle_value(main));

  char text[64] = {0};
  EXPECT_EQ(GetWindowTextA(main, text, sizeof(text)), (int)strlen("远端主窗"));
  EXPECT_STREQ(text, "远端主窗");
  EXPECT_EQ(GetWindowTextA(main, text, 3), 2);  // cut to the buffer
  EXPECT_EQ(GetWindowTextLengthA(main), (int)strlen("远端主窗"));
  EXPECT_EQ(GetWindow(pop, GW_OWNER), main);
  EXPECT_EQ(GetParent(pop), main);
  EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(main), nullptr);
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(GetWindowLongA(main, GWL_STYLE) & WS_CAPTION);
  DWORD tpid = 0;
  EXPECT_NE(GetWindowThreadProcessId(main, &tpid), 0u);
  EXPECT_EQ(tpid, (DWORD)pid);

  std::string payload = "abc";
  COPYDATASTRUCT cds{4, (DWORD)payload.size(), payload.data()};
  EXPECT_EQ(SendMessageA(main, WM_COPYDATA, (WPARAM)local, (LPARAM)&cds), 4003);
  // a pointer does not cross: the child's title stays
  EXPECT_EQ(SendMessageA(main, WM_SETTEXT, 0, (LPARAM) "changed"), 0);
  GetWindowTextA(main, text, sizeof(text));
  EXPECT_STREQ(text, "远端主窗");

  EXPECT_TRUE(ShowWindow(pop, SW_HIDE));  // was visible
  EXPECT_FALSE(IsWindowVisible(pop));
  EXPECT_FALSE(ShowWindow(main, 99));
  EXPECT_TRUE(SetForegroundWindow(main));

  SendMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(exit_code(pid), 0);
  // gone with its process
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_EQ(GetWindowThreadProcessId(main, &tpid), 0u);
  EXPECT_EQ(GetWindowTextA(main, text, sizeof(text)), 0);
  Found again{(DWORD)pid, {}};
  EnumWindows(collect, (LPARAM)&again);
  EXPECT_TRUE(again.wnds.empty());
  DestroyWindow(local);
  std::filesystem::remove_all(dir);
}

namespace {

// Waits on the queue from a destructor that runs after the thread's queue has ended.
struct WaitAtEnd {
  bool armed = false;
  std::string out;
  ~WaitAtEnd() {
    if (!armed) return;
    DWORD r = MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG m;
    BOOL got = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    std::ofstream(out, std::ios::app) << r << " " << got << "\n";
  }
};

WaitAtEnd g_static_waiter;

}  // namespace

// Run in a child by QueueCallsInExitDestructors below.
TEST(Ipc2, DISABLED_ExitChild) {
  const char* out = getenv("ZY_IPC2_OUT");
  ASSERT_TRUE(out);
  std::thread([&] {
    thread_local WaitAtEnd t_waiter;  // made before the thread's queue: destroyed after it
    t_waiter.out = out;
    t_waiter.armed = true;
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  }).join();
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  g_static_waiter.out = out;
  g_static_waiter.armed = true;
}

TEST(Ipc2, QueueCallsInExitDestructorsDegradeToPlainWaits) {
  std::string dir = make_temp_dir();
  ASSERT_FALSE(dir.empty());
  std::string out = dir + "/waits.txt";
  setenv("ZY_IPC2_OUT", out.c_str(), 1);
  pid_t pid = spawn_self("Ipc2.DISABLED_ExitChild");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(exit_code(pid), 0);
  // the thread's wait found an empty queue; the main thread's queue still holds its message
  EXPECT_EQ(read_all(out), std::to_string(WAIT_TIMEOUT) + " 0\n" + std::to_string(WAIT_OBJECT_0) + " 1\n");
  std::filesystem::remove_all(dir);
}
