// Test driver of the updater's flow, loaded into a Patchel1 process with LD_PRELOAD (only
// into that program, or the one ZY_UPD_PROGRAM names: other programs that inherit the
// variable pass it over). It runs a script (ZY_UPD_SCRIPT) on the UI thread from a thread
// timer, so that it works inside every modal loop, and appends what it sees to ZY_UPD_OUT,
// one line each. Commands wait for their condition; one that does not come within the
// deadline ends the process.
//   window CAPTION        a shown top-level window of this process becomes the current one
//   box TEXT              a shown message box whose text holds TEXT becomes current (any thread)
//   gone                  the current window has gone
//   text ID TEXT          control ID of the current window (at any depth) holds TEXT
//   count ID N TEXT       control ID holds TEXT at least N times
//   shown ID / hidden ID  control ID is shown / hidden
//   shot NAME             current window to ZY_UPD_SHOTS/NAME.png
//   click ID              a left click at the control's centre through the display's input
//   key VK                a key press
//   read ID               "READ ID <shown> <enabled> <width> <text>"
//   caption               "CAPTION <text>" of the current window
//   progress ID           "PROGRESS ID <pos> <high>"
//   foreground            "FOREGROUND <caption of the foreground window>"
//   close                 WM_CLOSE to the current window (the caption's close button)
//   command ID            WM_COMMAND ID to the current window
//   say TEXT              TEXT
//   file PATH             the file exists (the test's go-ahead)
#include <signal.h>
#include <unistd.h>
#include <windows.h>
#include <plat/cc_bars.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One state, made on first use: the constructor below may run before this file's other
// objects are initialised.
struct State {
  DWORD deadlineMs = 240000;
  std::vector<std::string> lines;
  size_t next = 0;
  DWORD stepStart = 0;
  HWND cur = nullptr;
  std::string out, shots;
  bool headless = true;
  bool inTick = false;
  RECT clickRect{};  // where the control to click stood on the tick before
};
State& S() {
  static State* s = new State;  // never destroyed: the exit line is written after destructors
  return *s;
}

void Say(const std::string& line) {
  FILE* f = fopen(S().out.c_str(), "ab");
  if (!f) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

std::string Text(HWND h) {
  char buf[4096] = {0};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

bool Mine(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid == GetCurrentProcessId();
}

// Through shown windows only (a hidden page may hold the same ids): a shown control first,
// then a hidden one; then anywhere.
HWND FindById(HWND parent, int id, int pass) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    bool shown = GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE;
    if (GetDlgCtrlID(c) == id && (shown || pass > 0)) return c;
    if (!shown && pass < 2) continue;
    if (HWND d = FindById(c, id, pass)) return d;
  }
  return nullptr;
}
HWND FindById(HWND parent, int id) {
  for (int pass = 0; pass < 3; ++pass)
    if (HWND h = FindById(parent, id, pass)) return h;
  return nullptr;
}

// a control that holds the text (message boxes: their static)
bool HoldsText(HWND parent, const std::string& text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (Text(c).find(text) != std::string::npos || HoldsText(c, text)) return true;
  return false;
}

HWND FindTop(const std::string& caption, const std::string& boxText) {
  for (HWND h = FindWindowExA(nullptr, nullptr, nullptr, nullptr); h; h = FindWindowExA(nullptr, h, nullptr, nullptr)) {
    if (!Mine(h) || !IsWindowVisible(h)) continue;
    if (!caption.empty() && Text(h) == caption) return h;
    if (!boxText.empty() && HoldsText(h, boxText)) return h;
  }
  return nullptr;
}

bool Visible(HWND h) { return h && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE); }

// Whether the window or one of its children still waits for a paint.
bool AwaitsPaint(HWND top) {
  bool waits = GetUpdateRect(top, nullptr, FALSE);
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        if (IsWindowVisible(h) && GetUpdateRect(h, nullptr, FALSE)) *reinterpret_cast<bool*>(p) = true;
        return TRUE;
      },
      (LPARAM)&waits);
  return waits;
}

// true when the step is done
bool Step(const std::string& line) {
  size_t sp = line.find(' ');
  std::string cmd = line.substr(0, sp), arg = sp == std::string::npos ? "" : line.substr(sp + 1);
  int id = atoi(arg.c_str());
  std::string rest = arg.find(' ') == std::string::npos ? "" : arg.substr(arg.find(' ') + 1);
  HWND ctl = S().cur ? FindById(S().cur, id) : nullptr;
  if (cmd == "window") return (S().cur = FindTop(arg, "")) != nullptr;
  if (cmd == "box") return (S().cur = FindTop("", arg)) != nullptr;
  if (cmd == "gone") return !IsWindow(S().cur) || !IsWindowVisible(S().cur);
  if (cmd == "text") return ctl && Text(ctl).find(rest) != std::string::npos;
  if (cmd == "count") {
    size_t sp2 = rest.find(' ');
    int want = atoi(rest.c_str());
    std::string what = sp2 == std::string::npos ? "" : rest.substr(sp2 + 1), t = ctl ? Text(ctl) : "";
    int n = 0;
    for (size_t at = t.find(what); !what.empty() && at != std::string::npos; at = t.find(what, at + what.size())) ++n;
    return n >= want;
  }
  if (cmd == "shown") return Visible(ctl);
  if (cmd == "hidden") return ctl && !Visible(ctl);
  if (cmd == "file") return access(arg.c_str(), F_OK) == 0;
  if (cmd == "say") {
    Say(arg);
    return true;
  }
  if (cmd == "shot") {
    if (!S().cur || AwaitsPaint(S().cur)) return false;  // the picture once painted
    if (S().headless) plat::headless::capture_window(S().cur, S().shots + "/" + arg + ".png");
    return true;
  }
  if (cmd == "click") {
    if (!ctl || !Visible(ctl)) return false;
    RECT r;
    GetWindowRect(ctl, &r);
    if (S().headless) {
      // once the control has stood still for a tick (a box is placed after it shows); a
      // control covered by another window (two boxes stacked) is clicked by message
      const RECT last = S().clickRect;
      S().clickRect = r;
      const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      if (!EqualRect(&last, &r) || !IsWindowEnabled(ctl)) return false;
      S().clickRect = RECT{};
      if (WindowFromPoint(c) == ctl)
        plat::headless::click(c.x, c.y);
      else
        PostMessageA(ctl, BM_CLICK, 0, 0);
    } else
      PostMessageA(ctl, BM_CLICK, 0, 0);
    return true;
  }
  if (cmd == "key") {
    if (!S().cur) return false;
    if (S().headless) {
      SetForegroundWindow(S().cur);
      plat::headless::press((UINT)id);
    } else {
      PostMessageA(S().cur, WM_COMMAND, id == VK_ESCAPE ? IDCANCEL : IDOK, 0);
    }
    return true;
  }
  if (cmd == "read") {
    if (!ctl) return false;
    RECT r;
    GetWindowRect(ctl, &r);
    Say("READ " + std::to_string(id) + " " + std::to_string(Visible(ctl) ? 1 : 0) + " " +
        std::to_string(IsWindowEnabled(ctl) ? 1 : 0) + " " + std::to_string(r.right - r.left) + " " + Text(ctl));
    return true;
  }
  if (cmd == "caption") {
    if (!S().cur) return false;
    Say("CAPTION " + Text(S().cur));
    return true;
  }
  if (cmd == "progress") {
    if (!ctl) return false;
    Say("PROGRESS " + std::to_string(id) + " " + std::to_string(SendMessageA(ctl, PBM_GETPOS, 0, 0)) + " " +
        std::to_string(SendMessageA(ctl, PBM_GETRANGE, FALSE, 0)));
    return true;
  }
  if (cmd == "foreground") {
    HWND fg = GetForegroundWindow();
    Say("FOREGROUND " + (fg ? Text(fg) : std::string()));
    return true;
  }
  if (cmd == "command") {
    if (!S().cur) return false;
    PostMessageA(S().cur, WM_COMMAND, id, 0);
    return true;
  }
  if (cmd == "close") {
    if (!S().cur) return false;
    PostMessageA(S().cur, WM_CLOSE, 0, 0);
    return true;
  }
  Say("BAD " + line);
  return true;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (S().inTick) return;  // a step's own message loop (a click into a box) must not re-enter
  S().inTick = true;
  while (S().next < S().lines.size()) {
    if (S().stepStart == 0) S().stepStart = GetTickCount();
    if (!Step(S().lines[S().next])) {
      if (GetTickCount() - S().stepStart > S().deadlineMs) {
        Say("TIMEOUT " + S().lines[S().next]);
        _exit(99);
      }
      break;
    }
    ++S().next;
    S().stepStart = 0;
  }
  S().inTick = false;
}

void AtExit() { Say("EXIT"); }

__attribute__((constructor)) void Arm() {
  char exe[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path(exe, n > 0 ? (size_t)n : 0);
  const char* program = getenv("ZY_UPD_PROGRAM");  // the driven program's name (Patchel1 by default)
  if (path.substr(path.find_last_of('/') + 1) != (program ? program : "Patchel1")) return;
  unsetenv("LD_PRELOAD");  // the programs it starts run undriven
  const char* script = getenv("ZY_UPD_SCRIPT");
  const char* out = getenv("ZY_UPD_OUT");
  if (!script || !out) return;
  S().out = out;
  S().shots = getenv("ZY_UPD_SHOTS") ? getenv("ZY_UPD_SHOTS") : ".";
  S().headless = getenv("ZY_HEADLESS") != nullptr;
  if (const char* d = getenv("ZY_UPD_DEADLINE_MS")) S().deadlineMs = (DWORD)atol(d);
  std::ifstream in(script);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) S().lines.push_back(l);
  Say("PID " + std::to_string(getpid()));
  atexit(AtExit);
  SetTimer(nullptr, 0, 30, Tick);
}

}  // namespace
