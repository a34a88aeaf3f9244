// Child program of the end-to-end tests, copied into a temporary program folder: runs the
// application object in-process and drives it as a user would from a UI-thread timer, which
// every modal loop (login, main dialog, message boxes) dispatches. One line per step on stdout:
// "STEP <name>" when it ran, "SHOT <path>" per screenshot, "END" after the release.
// Arguments: screenshot folder, login id, password; "offline" as a fourth logs in offline,
// "bulletin" waits on the main window for the unread-bulletin question of timer 3 (started by
// the page switch), answers Yes, opens the list's first row and its content, then closes.
#include <spawn.h>
#include <sys/wait.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BulletinDlg.h"
#include "GlobalMsg.h"
#include "KWTR.h"
#include "NormListView.h"
#include "TradeImports.h"
#include "e2e_xinput.h"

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

// Under the X11 backend (DISPLAY set, ZY_HEADLESS not 1) the input goes through XTest on a
// connection of the driver's own (e2e_xinput.cpp) and the screenshots are read from the root window.
bool g_x = false;

void Click(int x, int y) {
  if (!g_x) return hl::click(x, y);
  e2e_x::Click(x, y);
}

void DoubleClick(int x, int y) {
  if (!g_x) return hl::double_click(x, y);
  e2e_x::Click(x, y);
  e2e_x::Click(x, y);
}

void Type(const std::string& text) {
  if (!g_x) return hl::type_text(text.c_str());
  e2e_x::Type(text);
}

extern "C" char** environ;

void Shot(HWND wnd, const char* name) {
  const std::string path = g_shots + "/" + name + (g_x ? "_x11" : "") + ".png";
  ::UpdateWindow(wnd);
  hl::pump();
  bool ok = false;
  if (g_x) {
    e2e_x::Sync();
    std::vector<std::string> a{"import", "-display", getenv("DISPLAY"), "-window", "root", path};
    std::vector<char*> argv;
    for (auto& x : a) argv.push_back(x.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int st = 0;
    ok = posix_spawnp(&pid, "import", nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &st, 0) == pid &&
         WIFEXITED(st) && WEXITSTATUS(st) == 0;
  } else {
    ok = wnd ? hl::capture_window(wnd, path) : hl::capture_screen(path);
  }
  if (ok) Say("SHOT " + path);
}

HWND OtherBox();
std::string BoxText(HWND box);

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  static bool busy = false;
  if (busy || g_next >= g_steps.size()) return;
  busy = true;
  Step& s = g_steps[g_next];
  static size_t waiting = SIZE_MAX;
  static DWORD since = 0;
  if (waiting != g_next) waiting = g_next, since = ::GetTickCount();
  if (::GetTickCount() - since > 60000) {  // a step that never comes: said, and out
    std::string boxes;
    for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr))
      if (::IsWindowVisible(h)) boxes += " [" + BoxText(h) + "]";
    Say(std::string("STUCK ") + s.name + boxes);
    std::_Exit(3);
  }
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
  Click(c.x, c.y);
}

std::string EditText(ZYNS::CWndEdit& edit) {
  CString text;
  edit.GetWindowTextA(text);
  return text.GetString();
}
HWND Inner(ZYNS::CWndEdit& edit) { return edit.GetEditCtrl() ? edit.GetEditCtrl()->m_hWnd : edit.m_hWnd; }

// The focus into a field; under X11 the pointer over it too, so that the X server sends the
// keys to the window that holds it.
void FocusField(HWND wnd) {
  ::SetFocus(wnd);
  if (!g_x) return;
  RECT r;
  ::GetWindowRect(wnd, &r);
  e2e_x::Move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

CLoginDlg* Login() { return static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(GetLoginWnd())); }
bool Shown(HWND h) { return h && ::IsWindowVisible(h); }

// A shown dialog of the class (the headless display lists its windows in no z-order).
template <class T>
T* Box() {
  for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr))
    if (::IsWindowVisible(h))
      if (T* dlg = dynamic_cast<T*>(CWnd::FromHandlePermanent(h))) return dlg;
  return nullptr;
}
int Rows(CBulletinDlg* dlg) {
  ZYNS::CListCanvas* list = dlg && dlg->GetListView() ? dlg->GetListView()->GetListVas() : nullptr;
  return list ? list->GetRowCount() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || AfxGetApp() != &theApp) return 2;
  g_shots = argv[1];
  const std::string id = argv[2], pwd = argv[3];
  const bool offline = argc > 4 && std::string(argv[4]) == "offline";
  const bool bulletins = argc > 4 && std::string(argv[4]) == "bulletin";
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
           FocusField(Inner(dlg->GetUserEdit()));
           Type(id);
         }
       }},
      // each typing is taken from the queue before the focus moves on
      {"login-password", [&] { return offline || EditText(Login()->GetUserEdit()) == id; },
       [&] {
         if (offline) return;
         Login()->GetPwdEdit().SetWindowTextA(pwd.c_str());
         FocusField(Inner(Login()->GetCodeEdit()));
         Type(Login()->GetCodeImage().GetVerCode().GetString());
       }},
      {"login-click",
       [&] { return offline || EditText(Login()->GetCodeEdit()) == Login()->GetCodeImage().GetVerCode().GetString(); },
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
       [&] {
         Shot(GetMainWindow(), "e2e_main");
         if (!bulletins) ::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
       }},
  };
  int rows_before = -1;
  if (bulletins) {
    g_steps.insert(
        g_steps.end(),
        {{"bulletin-question",
          [] { return OtherBox() && BoxText(OtherBox()).find("您有未读公告") != std::string::npos; },
          [] {
            Say("QUESTION " + BoxText(OtherBox()));
            Shot(OtherBox(), "e2e_bulletin_question");
            ::SendMessage(OtherBox(), WM_COMMAND, IDYES, 0);
          }},
         {"bulletin-list", [] { return Rows(Box<CBulletinDlg>()) > 0; },
          [&] {
            CBulletinDlg* dlg = Box<CBulletinDlg>();
            rows_before = Rows(dlg);
            Say("LIST rows=" + std::to_string(rows_before) + " mode=" + std::to_string(dlg->GetMode()));
            Shot(dlg->m_hWnd, "e2e_bulletin_list");
            CRect rc;
            if (!dlg->GetListView()->GetListVas()->GetCellRect(2, 0, rc)) return Say("NO CELL");
            CPoint pt = rc.CenterPoint();
            ::ClientToScreen(dlg->m_hWnd, &pt);
            DoubleClick(pt.x, pt.y);
          }},
         {"bulletin-content", [] { return Box<CBulletinContentDlg>() != nullptr; },
          [] {
            CBulletinContentDlg* dlg = Box<CBulletinContentDlg>();
            Say("CONTENT " + std::string(dlg->m_strTitle.GetString()));
            Shot(dlg->m_hWnd, "e2e_bulletin_content");
            ::PostMessage(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
          }},
         {"bulletin-read", [] { return !Box<CBulletinContentDlg>() && Box<CBulletinDlg>(); },
          [&] {
            CBulletinDlg* dlg = Box<CBulletinDlg>();
            Say("READ rows=" + std::to_string(Rows(dlg)));
            ::PostMessage(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
          }},
         {"bulletin-closed", [] { return OtherBox() == nullptr; },
          [] { ::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0); }}});
  }
  g_steps.insert(g_steps.end(), {
      {"close-question", [] { return OtherBox() != nullptr; },
       [&] {
         HWND box = OtherBox();
         close_text = BoxText(box);
         Say("CLOSE " + close_text);
         ::SendMessage(box, WM_COMMAND, IDYES, 0);
       }},
  });
  const char* display = getenv("DISPLAY");
  const char* headless = getenv("ZY_HEADLESS");
  if (display && *display && !(headless && std::string(headless) == "1")) g_x = e2e_x::Open(display);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &Tick);
  theApp.InitInstance();
  ::KillTimer(nullptr, timer);
  theApp.ExitInstance();
  if (g_x) e2e_x::Close();
  Say("END");
  return 0;
}
