// Child program of the end-to-end tests, copied into a temporary program folder: runs the
// application object in-process and drives it as a user would from a UI-thread timer, which
// every modal loop (login, main dialog, message boxes) dispatches. One line per step on stdout:
// "STEP <name>" when it ran, "SHOT <path>" per screenshot, "END" after the release.
// Arguments: screenshot folder, login id, password; "offline" as a fourth logs in offline.
#include <windows.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "GlobalMsg.h"
#include "KWTR.h"
#include "TradeImports.h"

namespace {

namespace hl = plat::headless;

struct Step {
  const char* name;
  std::function<bool()> when;
  std::function<void()> act;
};
std::vector<Step> g_steps;
size_t g_next = 0;
std::string g_shots;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void Shot(HWND wnd, const char* name) {
  const std::string path = g_shots + "/" + name + ".png";
  ::UpdateWindow(wnd);
  hl::pump();
  if (wnd ? hl::capture_window(wnd, path) : hl::capture_screen(path)) Say("SHOT " + path);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  static bool busy = false;
  if (busy || g_next >= g_steps.size()) return;
  busy = true;
  Step& s = g_steps[g_next];
  if (s.when()) {
    ++g_next;
    Say(std::string("STEP ") + s.name);
    s.act();
  }
  busy = false;
}

// A shown dialog box of this process that is neither the login window nor the main window.
HWND OtherBox() {
  for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && h != GetLoginWnd() && h != GetMainWindow() && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

// The caption and the texts of the box's children, "caption: text | text ...".
std::string BoxText(HWND box) {
  char caption[256] = {};
  ::GetWindowTextA(box, caption, sizeof caption);
  std::string out = std::string(caption) + ":";
  ::EnumChildWindows(
      box,
      [](HWND c, LPARAM lp) -> BOOL {
        char t[512] = {};
        ::GetWindowTextA(c, t, sizeof t);
        if (*t) *reinterpret_cast<std::string*>(lp) += std::string(" ") + t + " |";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

void ClickElement(HWND wnd, ZYNS::CPrimitive* element) {
  if (!element) return;
  CPoint c = element->GetRect().CenterPoint();
  ::ClientToScreen(wnd, &c);
  hl::click(c.x, c.y);
}

CLoginDlg* Login() { return static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd())); }
bool Shown(HWND h) { return h && ::IsWindowVisible(h); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || AfxGetApp() != &theApp) return 2;
  g_shots = argv[1];
  const std::string id = argv[2], pwd = argv[3];
  const bool offline = argc > 4 && std::string(argv[4]) == "offline";
  DWORD main_at = 0;
  std::string close_text;
  g_steps = {
      {"login-window", [] { return Shown(GetLoginWnd()) && Login(); },
       [&] {
         Shot(GetLoginWnd(), "e2e_login");
         CLoginDlg* dlg = Login();
         if (offline) {
           ClickElement(dlg->m_hWnd, dlg->GetItem(CLoginDlg::BOX_OFFLINE));
         } else {
           ::SetFocus(dlg->GetUserEdit().m_hWnd);
           hl::type_text(id.c_str());
         }
       }},
      // each typing is taken from the queue before the focus moves on
      {"login-password", [] { return true; },
       [&] {
         if (offline) return;
         Login()->GetPwdEdit().SetWindowTextA(pwd.c_str());
         ::SetFocus(Login()->GetCodeEdit().m_hWnd);
         hl::type_text(Login()->GetCodeImage().GetVerCode());
       }},
      {"login-click", [] { return true; },
       [] { ClickElement(Login()->m_hWnd, Login()->GetItem(CLoginDlg::BTN_LOGIN)); }},
      {"main-window",
       [] {
         if (HWND box = OtherBox(); box && Shown(GetLoginWnd())) {  // a notice of the login: Enter
           Say("BOX " + BoxText(box));
           Shot(box, "e2e_login_box");
           ::SendMessage(box, WM_COMMAND, IDOK, 0);
         }
         return Shown(GetMainWindow()) && !GetLoginWnd();
       },
       [&] { main_at = ::GetTickCount(); }},
      {"main-shown", [&] { return ::GetTickCount() - main_at > 3000; },
       [] {
         Shot(GetMainWindow(), "e2e_main");
         ::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
       }},
      {"close-question", [] { return OtherBox() != nullptr; },
       [&] {
         HWND box = OtherBox();
         close_text = BoxText(box);
         Say("CLOSE " + close_text);
         ::SendMessage(box, WM_COMMAND, IDYES, 0);
       }},
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &Tick);
  theApp.InitInstance();
  ::KillTimer(nullptr, timer);
  theApp.ExitInstance();
  Say("END");
  return 0;
}
