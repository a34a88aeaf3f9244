// Single instance and hand-over, process list, program start, window and path helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ZYTools.h"
#include "sys_support.h"

using namespace ZYNS;
using systest::TempDir;

namespace {

// Places the helper in a folder of its own, because the instance check depends on the program's
// path. copy_file keeps the permission bits, so the copy can be run, but it throws if the target
// exists: use a sub-folder once per TempDir.
std::string copy_child(const TempDir& t, const std::string& sub) {
  std::filesystem::create_directories(t.path(sub));
  std::string to = t.path(sub + "/tools_sys_child");
  std::filesystem::copy_file(ZY_SYS_CHILD, to);
  return to;
}

// Window procedure of the hand-over targets: records what arrives.
struct Seen {
  int copydata = 0;
  int minimize = 0;
};
// Shared by the windows of the class below, so a test resets it before the action it wants to
// count.
Seen g_seen;

// Passes WM_COPYDATA on to ShowProcessWnd, as a program taking part in the hand-over does, and
// counts the minimise command that follows if the data is accepted. The command still reaches
// DefWindowProcA, so the window really is minimised.
LRESULT CALLBACK target_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    ++g_seen.copydata;
    ShowProcessWnd((const COPYDATASTRUCT*)lp, h);
    return 1;
  }
  // The low four bits of wParam are used by Windows itself and must be masked off before
  // comparing.
  if (m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MINIMIZE) ++g_seen.minimize;
  return DefWindowProcA(h, m, wp, lp);
}

// Registers the class once per process, since a second registration under the same name would
// fail. It returns void because ASSERT_TRUE can only be used in such a function.
void register_target() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = target_proc;
  wc.lpszClassName = "ZySysTarget";
  // CursorHelpers needs a class cursor to begin with, so that it can tell an untouched one from a
  // cleared one.
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(RegisterClassA(&wc));
  done = true;
}

// The parent argument is the real parent for WS_CHILD but only the owner for WS_POPUP.
// HandOverBringsTheMainWindowForward relies on the latter.
HWND make_window(DWORD style, HWND parent, int x, int y, int w, int h) {
  register_target();
  HWND r = CreateWindowExA(0, "ZySysTarget", "t", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  EXPECT_TRUE(r);
  return r;
}

}  // namespace

TEST(SingleInstance, SecondStartFromSamePathReportsOne) {
  TempDir t;
  setenv("XDG_RUNTIME_DIR", t.host.c_str(), 1);  // private lock folder for this test
  std::string a = copy_child(t, "a"), b = copy_child(t, "b");
  std::string stop = t.path("stop");
  FILE* holder = popen((a + " hold " + stop).c_str(), "r");
  ASSERT_TRUE(holder);
  char line[64] = {0};
  // Blocks until the helper has printed its line, so the instance is certainly taken before the
  // next program starts.
  ASSERT_TRUE(fgets(line, sizeof(line), holder));
  EXPECT_STREQ(line, "HELD 0\n");
  EXPECT_EQ(systest::run_capture(a + " instance"), "1\n");
  EXPECT_EQ(systest::run_capture(b + " instance"), "0\n");  // a copy elsewhere has another name
  t.write("stop", "");
  // Waits for the holder to exit; without this the last check could still find the instance taken.
  pclose(holder);
  EXPECT_EQ(systest::run_capture(a + " instance"), "0\n");  // free again once the first one ended
}

TEST(SingleInstance, SecondStartHandsOverToTheFirstInstanceInAnotherProcess) {
  TempDir t;
  setenv("XDG_RUNTIME_DIR", t.host.c_str(), 1);  // private lock and window folder
  std::string a = copy_child(t, "a"), b = copy_child(t, "b");
  std::string stop = t.path("stop");
  FILE* first = popen((a + " serve " + stop).c_str(), "r");
  ASSERT_TRUE(first);
  char line[64] = {0};
  ASSERT_TRUE(fgets(line, sizeof(line), first));
  unsigned long pid = 0;
  int held = -1;
  // The first instance reports its own process id, which the later starts need as their hand-over
  // target.
  ASSERT_EQ(sscanf(line, "HELD %d %lu", &held, &pid), 2) << line;
  EXPECT_EQ(held, 0);
  // The copy in the other folder gets 0, so the helper skips ShowProcessWnd and the first instance
  // must print nothing.
  EXPECT_EQ(systest::run_capture(b + " handover " + std::to_string(pid)), "0\n");  // elsewhere: no hand-over
  // The same path gives 1, so this start does hand over. It is the only one that may cause a
  // HANDED line.
  EXPECT_EQ(systest::run_capture(a + " handover " + std::to_string(pid)), "1\n");
  t.write("stop", "");
  std::string rest;
  while (fgets(line, sizeof(line), first)) rest += line;
  pclose(first);
  EXPECT_EQ(rest, "HANDED\n");  // exactly one window was named, and it knew itself
}

TEST(SingleInstance, HandOverBringsTheMainWindowForward) {
  HWND main = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 10, 200, 100);
  HWND owned = make_window(WS_POPUP | WS_VISIBLE, main, 0, 0, 50, 50);  // owned: not a main window
  // Reset after the windows are made, so messages sent during their creation do not count.
  g_seen = Seen{};
  ShowProcessWnd(GetCurrentProcessId());
  // The process has two top-level windows, but only the one without an owner may be addressed.
  EXPECT_EQ(g_seen.copydata, 1);
  EXPECT_EQ(g_seen.minimize, 1);
  EXPECT_FALSE(IsIconic(main));  // minimised first, then brought back
  EXPECT_TRUE(IsWindowVisible(main));
  DestroyWindow(owned);
  DestroyWindow(main);
}

TEST(SingleInstance, OtherCopyDataIsIgnored) {
  HWND main = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 10, 200, 100);
  HWND other = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 10, 200, 100);
  // Builds a hand-over message by hand: the low 32 bits of the named window's handle, lowest byte
  // first, so 0x00010203 becomes 03 02 01 00. SendMessageA returns only after the window has
  // handled the message, so the local payload stays valid and the counters are up to date.
  auto send = [&](ULONG_PTR kind, HWND named, DWORD cb) {
    uint32_t v = (uint32_t)(uintptr_t)named;
    BYTE payload[4] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
    COPYDATASTRUCT cds{kind, cb, payload};
    SendMessageA(main, WM_COPYDATA, (WPARAM)main, (LPARAM)&cds);
  };
  g_seen = Seen{};
  send(5, main, 4);   // another data kind
  send(4, other, 4);  // names another window
  send(4, main, 2);   // too short
  EXPECT_EQ(g_seen.copydata, 3);
  // The three messages arrived, but none may start the minimise step.
  EXPECT_EQ(g_seen.minimize, 0);
  // A null structure must be ignored too. The call bypasses the window, so it adds nothing to
  // copydata.
  ShowProcessWnd(nullptr, main);
  // The matching case: kind 4, four bytes and the window's own handle. It shows that the messages
  // above were refused for their one differing detail.
  send(4, main, 4);
  EXPECT_EQ(g_seen.minimize, 1);
  DestroyWindow(other);
  DestroyWindow(main);
}

TEST(Processes, ListAndFindThisProgram) {
  PROCESSENTRY32* all = nullptr;
  unsigned long n = EnumProcess(all);
  ASSERT_GT(n, 0u);
  ASSERT_TRUE(all);
  bool self = false;
  for (unsigned long i = 0; i < n; ++i) self |= all[i].th32ProcessID == GetCurrentProcessId();
  EXPECT_TRUE(self);
  // Takes the pointer by reference and sets it to null, so the list cannot be used by mistake
  // afterwards.
  FreeEnumProcess(all);
  EXPECT_EQ(all, nullptr);

  char me[MAX_PATH + 1] = {0};
  ASSERT_GT(GetModuleFileNameA(nullptr, me, sizeof(me)), 0u);
  char path[MAX_PATH + 1] = {0};
  unsigned long err = 0;
  ASSERT_EQ(GetProcessPath(GetCurrentProcessId(), path, &err), 1);
  EXPECT_STREQ(path, me);

  PROCESSENTRY32* found = nullptr;
  int count = FindAppProcess(me, found);
  // At least one, not exactly one: another copy of this test program may be running.
  ASSERT_GE(count, 1);
  bool mine = false;
  for (int i = 0; i < count; ++i) mine |= found[i].th32ProcessID == GetCurrentProcessId();
  EXPECT_TRUE(mine);
  FreeFindAppProcess(found);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(FindAppProcess("Z:\\no\\such\\program.exe", found), 0);
  EXPECT_EQ(found, nullptr);
}

TEST(Processes, RunFileExePassesArgumentsWithoutShell) {
  TempDir t;
  std::string out = t.path("args.txt");
  std::string prog = plat::to_windows_path(ZY_SYS_CHILD);
  // The helper takes the second argument as its output file and writes the ones after it. The
  // quotes must group "two words" into one argument, while ; $ and backticks must arrive
  // unchanged, which they would not if a shell read the line.
  std::string args = "args " + out + " \"two words\" ;touch_$HOME `x`";
  unsigned long err = 0;
  unsigned long pid = RunFileExe(prog.c_str(), args.c_str(), 0, &err);
  ASSERT_NE(pid, (unsigned long)-1) << err;
  // The program runs on its own, so the test polls for up to 10 seconds. The backtick occurs only
  // in the last argument, so seeing it means the earlier ones are written.
  for (int i = 0; i < 200 && systest::read_file(out).find('`') == std::string::npos; ++i) Sleep(50);
  EXPECT_EQ(systest::read_file(out), "two words\n;touch_$HOME\n`x`\n");
}

TEST(Processes, RunFileExeRefusesAndReports) {
  unsigned long err = 0;
  std::string prog = plat::to_windows_path(ZY_SYS_CHILD);
  // the shell reports 6.2, so the shell-execute path runs: no MAX_PATH limit on the arguments
  std::string longer(300, 'a');
  // The helper does not know this mode and ends with code 2, but only the start matters here: any
  // result other than -1 is a started program.
  EXPECT_NE(RunFileExe(prog.c_str(), longer.c_str(), 1, &err), (unsigned long)-1) << err;
  err = 0;
  EXPECT_EQ(RunFileExe("Z:\\no\\such\\program.exe", "", 1, &err), (unsigned long)-1);
  EXPECT_NE(err, 0u);
  // A null program and a null error pointer must be refused without a crash.
  EXPECT_EQ(RunFileExe(nullptr, nullptr, 1, nullptr), (unsigned long)-1);
}

TEST(Processes, PostRunsOnceOnAnotherThread) {
  struct Box {
    // Written on one thread and read on the other, hence atomic.
    std::atomic<int> calls{0};
    std::atomic<DWORD> tid{0};
  } box;
  Post(
      [](void* p) {
        auto* b = (Box*)p;
        // Stored before the counter goes up, because the test reads the thread id as soon as it
        // sees the counter change.
        b->tid = GetCurrentThreadId();
        ++b->calls;
      },
      &box);
  for (int i = 0; i < 400 && box.calls == 0; ++i) Sleep(10);
  // Leaves time for a wrong second call to show up before the count is checked.
  Sleep(20);
  EXPECT_EQ(box.calls.load(), 1);
  EXPECT_NE(box.tid.load(), GetCurrentThreadId());
}

TEST(Windows, RectanglesAndChildOrder) {
  HWND top = make_window(WS_POPUP | WS_VISIBLE, nullptr, 100, 50, 300, 200);
  HWND a = make_window(WS_CHILD | WS_VISIBLE, top, 10, 20, 100, 50);
  HWND a1 = make_window(WS_CHILD | WS_VISIBLE, a, 1, 2, 10, 10);
  HWND a2 = make_window(WS_CHILD | WS_VISIBLE, a, 3, 4, 10, 10);
  HWND b = make_window(WS_CHILD | WS_VISIBLE, top, 150, 20, 100, 50);

  RECT r;
  // Relative to top, the offsets of a and a1 add up: 10 + 1 = 11 and 20 + 2 = 22; with a size of
  // 10 the far edges are 21 and 32.
  ASSERT_EQ(GetWindowRectEx(a1, top, r), 1);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(r.right, 21);
  EXPECT_EQ(r.bottom, 32);
  ASSERT_EQ(GetWindowRectEx(a, nullptr, r), 1);  // desktop: screen coordinates
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  // The client area is given in screen coordinates: 100 + 150 = 250 and 50 + 20 = 70. The child
  // has no border, so its full 100 by 50 counts.
  ASSERT_EQ(GetClientRectEx(b, r), 1);
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 350);
  EXPECT_EQ(r.bottom, 120);
  EXPECT_EQ(GetWindowRectEx((HWND)(uintptr_t)0x7FFF0, top, r), 0);
  EXPECT_EQ(GetClientRectEx(nullptr, r), 0);

  std::vector<HWND> order;
  TraversalChildWnd(top, order);
  // Children come before their parent, so a1 and a2 precede a. The starting window itself is not
  // in the list.
  EXPECT_EQ(order, (std::vector<HWND>{a1, a2, a, b}));
  DestroyWindow(top);
}

TEST(Windows, CursorHelpers) {
  HWND w = make_window(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 50, 50);
  // Qualified because the Windows function of the same name is visible too. A null cursor changes
  // nothing and returns null.
  EXPECT_EQ(ZYNS::SetCursor(w, (HCURSOR) nullptr), nullptr);
  EXPECT_NE(GetClassLongPtrA(w, GCL_HCURSOR), 0u);  // untouched
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  ASSERT_TRUE(hand);
  ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // Returns the cursor shown before. System cursors are shared, so loading the arrow again gives
  // the same handle to compare with.
  EXPECT_EQ(ZYNS::SetCursor(w, hand), LoadCursorA(nullptr, IDC_ARROW));
  // The class cursor is cleared, as Windows would otherwise bring it back on the next mouse move.
  // This affects the whole window class, not just w.
  EXPECT_EQ(GetClassLongPtrA(w, GCL_HCURSOR), 0u);
  EXPECT_EQ(ZYNS::SetCursor(w, "NoSuchCursor", nullptr), nullptr);
  DestroyWindow(w);
}

TEST(Paths, CurrentPathSplitsFolderAndFile) {
  char me[MAX_PATH + 1] = {0}, folder[MAX_PATH + 1] = {0}, file[MAX_PATH + 1] = {0};
  GetModuleFileNameA(nullptr, me, sizeof(me));
  GetCurrentPath(nullptr, folder, file);
  // The folder keeps its trailing backslash, so joining the two parts gives back the full path.
  EXPECT_EQ(std::string(folder) + file, me);
  ASSERT_GT(strlen(folder), 0u);
  EXPECT_EQ(folder[strlen(folder) - 1], '\\');
  EXPECT_EQ(strchr(file, '\\'), nullptr);
  GetCurrentPath(nullptr, nullptr, file);  // either part may be skipped
}

TEST(Paths, FileLengthKeepsPosition) {
  TempDir t;
  t.write("f.bin", std::string(1234, 'x'));
  FILE* f = fopen(t.path("f.bin").c_str(), "rb");
  ASSERT_TRUE(f);
  fseek(f, 10, SEEK_SET);
  EXPECT_EQ(GetFileLength(f), 1234);
  // The length has to be found without moving the caller's read position, here 10.
  EXPECT_EQ(ftell(f), 10);
  fclose(f);
  EXPECT_EQ(GetFileLength(nullptr), 0);
}

TEST(Paths, CreateDirectoryTree) {
  TempDir t;
  std::string top = t.win();
  // A null base sets no limit on where folders may be made; with a base, the path has to lie below
  // it.
  EXPECT_EQ(CreateDirectoryTree((top + "\\a\\b").c_str(), nullptr), 1);
  EXPECT_TRUE(t.exists("a/b"));
  EXPECT_EQ(CreateDirectoryTree((top + "\\a\\c\\d\\").c_str(), top.c_str()), 1);
  EXPECT_TRUE(t.exists("a/c/d"));
  EXPECT_EQ(CreateDirectoryTree("Z:\\elsewhere\\x", top.c_str()), 0);  // not below the base
  t.write("file", "x");
  // A plain file stands where a folder is needed, so the tree cannot be made.
  EXPECT_EQ(CreateDirectoryTree((top + "\\file\\sub").c_str(), nullptr), 0);
}

namespace {
// Records the joined path and returns non-zero on stop.txt, which ends the walk of that folder.
int collect(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA&) {
  ((std::vector<std::string>*)user)->push_back(std::string(folder) + name);
  return std::string(name) == "stop.txt" ? 1 : 0;
}
}  // namespace

TEST(Paths, FindFileDescendsIntoHiddenFolders) {
  TempDir t;
  t.write("h/inner.txt", "1");
  t.write("top.txt", "1");
  std::string top = t.win();
  // Neither attribute may make the walk skip the folder.
  SetFileAttributesA((top + "\\h").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  std::vector<std::string> seen;
  EXPECT_EQ(FindFile(top.c_str(), collect, &seen), 1);
  std::sort(seen.begin(), seen.end());
  // Only files are passed to the callback; the folder h itself is not reported.
  EXPECT_EQ(seen, (std::vector<std::string>{top + "\\h\\inner.txt", top + "\\top.txt"}));
  EXPECT_EQ(FindFile(nullptr, collect, &seen), 0);
  EXPECT_EQ(FindFile(top.c_str(), nullptr, &seen), 0);
  EXPECT_EQ(FindFile((top + "\\none").c_str(), collect, &seen), 0);
}

TEST(Paths, FindFileStopEndsOnlyItsFolder) {
  TempDir t;
  t.write("s/stop.txt", "1");
  t.write("z.txt", "1");
  std::vector<std::string> seen;
  std::string top = t.win();
  // Still returns 1 although the callback stopped in s. The order of s and z.txt does not matter,
  // as both files must be seen either way.
  EXPECT_EQ(FindFile(top.c_str(), collect, &seen), 1);
  // the enclosing folder's walk goes on after the sub-folder stopped
  EXPECT_NE(std::find(seen.begin(), seen.end(), top + "\\z.txt"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), top + "\\s\\stop.txt"), seen.end());
}

TEST(Urls, OnlyWebAddressesOpen) {
  TempDir t;
  // a stand-in for the desktop's opener that records its arguments
  std::string rec = t.path("opened.txt");
  // Writes one argument per line, so a URL split into several arguments would show up as extra
  // lines.
  t.write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + rec + "\n");
  chmod(t.path("bin/xdg-open").c_str(), 0755);
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (t.path("bin") + ":" + old_path).c_str(), 1);

  CString error;
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "http://a b", "", "--help"}) {
    // Emptied on each round, so a message left by the previous address cannot pass the check.
    error = "";
    EXPECT_EQ(OpenUrl(bad, error), 0) << bad;
    EXPECT_FALSE(error.IsEmpty()) << bad;
  }
  EXPECT_EQ(OpenUrl(nullptr, error), 0);
  EXPECT_FALSE(t.exists("opened.txt"));

  // & $ ( ) and ; have a meaning in a shell, so the address arrives whole only if it is passed as
  // a single argument.
  const char* url = "https://bank.example.com/pay?a=1&b=$(id);c";
  error = "";
  ASSERT_EQ(OpenUrl(url, error), 1) << (const char*)error;
  // The opener runs as a separate process, so its record may appear a little after OpenUrl has
  // returned.
  for (int i = 0; i < 200 && systest::read_file(rec).empty(); ++i) Sleep(50);
  EXPECT_EQ(systest::read_file(rec), std::string(url) + "\n");

  // no opener at all: a failed start is reported
  TempDir empty;
  setenv("PATH", empty.host.c_str(), 1);
  error = "";
  EXPECT_EQ(OpenUrl("http://example.com/", error), 0);
  EXPECT_FALSE(error.IsEmpty());
  // Environment changes last for the whole process, so the old PATH is put back for the tests that
  // follow.
  setenv("PATH", old_path.c_str(), 1);
}

TEST(Misc, ErrorStringAndKeys) {
  EXPECT_FALSE(GetErrorString(ERROR_FILE_NOT_FOUND).empty());
  EXPECT_NE(GetErrorString(ERROR_FILE_NOT_FOUND), GetErrorString(ERROR_ACCESS_DENIED));
  unsigned long k1 = CreateKey(), k2 = CreateKey();
  EXPECT_NE(k1, k2);
  EXPECT_EQ(IsHotKeyDown(VK_F7), 0);
}
