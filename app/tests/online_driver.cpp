// Test driver of the news scenario, loaded into a KWTR process with LD_PRELOAD (only into
// that program: the programs it starts inherit the variable and are passed over). On a thread
// timer on the UI thread (so it also runs inside modal loops) it logs in with the demo account
// through the login window's fields, selects the news tab of the navigation bar by a click,
// reads the first news page's list, selects articles by clicks, turns the wheel against the
// end of the list until the "no more data" box comes (answered with Enter), hovers the personal
// information tab and reads the panel's texts, and closes the main dialog. What it sees goes to
// ZY_NEWS_OUT, one line each; a step that does not come within ZY_NEWS_DEADLINE_MS ends the
// process with code 99.
#include <unistd.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GDIMgr.h"
#include "GeRenZhongXinDlg.h"
#include "GlobalMsg.h"
#include "Label.h"
#include "LoginDlg.h"
#include "BasicPrimitive.h"
#include "GdiProperty.h"
#include "ZiXunList.h"

namespace {

namespace hl = plat::headless;
namespace fs = std::filesystem;

struct State {
  std::string out, shots, cache;
  DWORD deadlineMs = 60000, stepStart = 0, waitUntil = 0;
  int step = 0, wheels = 0;
  bool inTick = false;
  HWND main = nullptr, tabBar = nullptr;
  std::set<std::string> files;  // article files seen
};
State& S() {
  static State s;
  return s;
}

void Say(const std::string& line) {
  if (FILE* f = fopen(S().out.c_str(), "ab")) {
    fprintf(f, "%s\n", line.c_str());
    fclose(f);
  }
}

bool Mine(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid == GetCurrentProcessId();
}

std::string Text(HWND h) {
  char buf[1024] = {0};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

bool HoldsText(HWND parent, const std::string& text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (Text(c).find(text) != std::string::npos || HoldsText(c, text)) return true;
  return false;
}

// A shown top-level window of this process holding the text.
HWND BoxWith(const std::string& text) {
  for (HWND h = FindWindowExA(nullptr, nullptr, nullptr, nullptr); h; h = FindWindowExA(nullptr, h, nullptr, nullptr))
    if (Mine(h) && IsWindowVisible(h) && HoldsText(h, text)) return h;
  return nullptr;
}

void ClickAt(HWND wnd, POINT p) {
  ClientToScreen(wnd, &p);
  hl::click(p.x, p.y);
}

// The navigation tab strip: a shown window hosting elements whose centre is an image tab strip.
ZYNS::CImgLabel* StripOf(HWND h) {
  auto* host = dynamic_cast<ZYNS::CPrimitiveHandle*>(CWnd::FromHandlePermanent(h));
  if (!host) return nullptr;
  RECT rc;
  GetClientRect(h, &rc);
  return dynamic_cast<ZYNS::CImgLabel*>(host->HitTest(CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2)));
}
HWND FindStrip(HWND parent) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    if (StripOf(c)) return c;
    if (HWND d = FindStrip(c)) return d;
  }
  return nullptr;
}
// The tab of the item id: its centre in the strip window's client coordinates.
bool TabCentre(int id, POINT* p) {
  ZYNS::CImgLabel* strip = StripOf(S().tabBar);
  if (!strip) return false;
  for (int i = 0; i < strip->GetPageCount(); ++i) {
    ZYNS::CTabPage* page = strip->GetPage(i);
    auto* item = page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
    if (item && item->get_id() == id) {
      CPoint c = page->GetRect().CenterPoint();
      *p = {c.x, c.y};
      return true;
    }
  }
  return false;
}

HWND NewsPage() { return hZiXunWnd ? FindWindowExA(hZiXunWnd, nullptr, nullptr, "要闻") : nullptr; }
CZiXunList* NewsList() {
  HWND page = NewsPage();
  HWND list = page ? GetDlgItem(page, 1001) : nullptr;
  return list ? static_cast<CZiXunList*>(CWnd::FromHandlePermanent(list)) : nullptr;
}
// The row under the list's point: an item of 30 pixels.
CZiXunItem* RowAt(CZiXunList* list, int y) {
  ZYNS::CPrimitive* p = static_cast<ZYNS::CPrimitiveHandle*>(list)->HitTest(CPoint(20, y));
  return p && p->GetRect().Height() == CZiXunList::em_item_height ? static_cast<CZiXunItem*>(p) : nullptr;
}
int NewFiles() {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(S().cache, ec))
    if (e.path().extension() == ".html" && S().files.insert(e.path().filename().string()).second) ++n;
  return n;
}

bool Wait(DWORD ms) {
  if (S().waitUntil == 0) S().waitUntil = GetTickCount() + ms;
  if (GetTickCount() < S().waitUntil) return false;
  S().waitUntil = 0;
  return true;
}
// True once done holds, or after ms at the most (the step then says what it sees).
bool WaitFor(bool done, DWORD ms) {
  if (!done) return Wait(ms);
  S().waitUntil = 0;
  return true;
}
bool RowSelected(int row) {
  CZiXunItem* item = RowAt(NewsList(), CZiXunList::em_item_height * row + CZiXunList::em_item_height / 2);
  return item && item->IsSelected();
}

// One step; true when it is done.
bool Step(int step) {
  auto* login = static_cast<CLoginDlg*>(CWnd::FromHandlePermanent(hLoginWnd));
  switch (step) {
    case 0:
      return hLoginWnd && IsWindowVisible(hLoginWnd) && login && Wait(500);
    case 1: {  // one field a tick: the typed keys go to the focus when they are dispatched
      static int field = 0;
      auto edit = [&](int k) -> ZYNS::CWndEdit& {
        return k == 0 ? login->GetUserEdit() : k == 1 ? login->GetPwdEdit() : login->GetCodeEdit();
      };
      if (field > 0 && Text(edit(field - 1).GetEditCtrl()->m_hWnd).empty()) return false;
      if (field == 3) {
        Say("LOGIN");
        CRect r = login->GetItem(CLoginDlg::BTN_LOGIN)->GetRect();
        ClickAt(hLoginWnd, {r.CenterPoint().x, r.CenterPoint().y});
        return true;
      }
      const std::string code = login->GetCodeImage().GetVerCode().GetString();
      ::SetFocus(edit(field).GetEditCtrl()->m_hWnd);
      hl::type_text(field == 0 ? "0100000001" : field == 1 ? "demo1234" : code.c_str());
      ++field;
      return false;
    }
    case 2:  // the main dialog with its tab strip
      for (HWND h = FindWindowExA(nullptr, nullptr, nullptr, nullptr); h; h = FindWindowExA(nullptr, h, nullptr, nullptr))
        if (Mine(h) && IsWindowVisible(h) && h != hLoginWnd)
          if (HWND strip = FindStrip(h)) {
            S().main = h;
            S().tabBar = strip;
            Say("MAIN " + Text(h));
            return true;
          }
      // the login's notices (the last login's time and address): answered with Enter
      if (HWND box = BoxWith("确定"); box && box != hLoginWnd && Wait(300)) {
        Say("NOTICE");
        SetForegroundWindow(box);
        hl::press(VK_RETURN);
      }
      return false;
    case 3: {  // the news tab
      POINT p;
      if (!Wait(1000) || !TabCentre(1, &p)) return false;
      ClickAt(S().tabBar, p);
      Say("NEWS TAB");
      return true;
    }
    case 4: {  // the first page's list filled and its first article written
      CZiXunList* list = NewsList();
      NewFiles();
      if (!list || list->GetItemCount() == 0 || !IsWindowVisible(hZiXunWnd) || S().files.empty()) return false;
      if (!Wait(1500)) return false;  // the first load's further pages
      for (HWND c = GetWindow(hZiXunWnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!Text(c).empty()) Say("PAGE " + Text(c));
      Say("ROWS " + std::to_string(list->GetItemCount()));
      RECT rc;
      list->GetClientRect(&rc);
      for (int y = CZiXunList::em_item_height / 2; y < rc.bottom; y += CZiXunList::em_item_height)
        if (CZiXunItem* item = RowAt(list, y))
          Say("ITEM " + item->m_strTitle + "|" + item->m_strTime + (item->IsSelected() ? "|selected" : ""));
      for (const auto& f : S().files) Say("FILE " + f);
      if (!S().shots.empty()) hl::capture_window(S().main, S().shots + "/app_news_online.png");
      return true;
    }
    case 5: {  // the second article
      CZiXunList* list = NewsList();
      ClickAt(list->m_hWnd, {20, CZiXunList::em_item_height + CZiXunList::em_item_height / 2});
      Say("CLICK 2");
      return true;
    }
    case 6:
      if (NewFiles() == 0) return false;
      for (const auto& f : S().files) Say("FILE " + f);
      return true;
    case 7: {  // the first again: shown from its file
      CZiXunList* list = NewsList();
      ClickAt(list->m_hWnd, {20, CZiXunList::em_item_height / 2});
      Say("CLICK 1");
      return true;
    }
    case 8:
      if (!WaitFor(RowSelected(0), 30000)) return false;
      Say("SELECTED " + std::string(RowSelected(0) ? "1" : "0"));
      return true;
    case 9: {  // the second article again: from its file
      ClickAt(NewsList()->m_hWnd, {20, CZiXunList::em_item_height + CZiXunList::em_item_height / 2});
      Say("CLICK 2");
      return true;
    }
    case 10:
      if (!WaitFor(RowSelected(1), 30000)) return false;
      Say("SELECTED " + std::string(RowSelected(1) ? "2" : "0"));
      return true;
    case 11: {  // the wheel against the end until the box
      if (HWND box = BoxWith("已经没有数据了")) {
        Say("BOX 已经没有数据了! after " + std::to_string(S().wheels));
        Say("ROWS " + std::to_string(NewsList()->GetItemCount()));
        SetForegroundWindow(box);
        hl::press(VK_RETURN);
        return true;
      }
      CZiXunList* list = NewsList();
      RECT rc;
      list->GetClientRect(&rc);
      POINT c{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      ClientToScreen(list->m_hWnd, &c);
      if (Wait(200)) {
        // the display gives the wheel to the focus; the article's page may have taken it
        if (::GetFocus() != list->m_hWnd) ::SetFocus(list->m_hWnd);
        hl::wheel(c.x, c.y, -WHEEL_DELTA);
        if (++S().wheels % 25 == 0)
          Say("WHEELS " + std::to_string(S().wheels) + " rows " + std::to_string(list->GetItemCount()) + " focus " + std::to_string(::GetFocus() == list->m_hWnd) + " at " +
              std::to_string(WindowFromPoint(c) == list->m_hWnd));
      }
      return false;
    }
    case 12: {  // hover the personal information tab
      if (BoxWith("已经没有数据了") || !Wait(500)) return false;
      POINT p;
      if (!TabCentre(0, &p)) return false;
      ClientToScreen(S().tabBar, &p);
      hl::move(p.x - 2, p.y);
      hl::move(p.x, p.y);
      Say("HOVER");
      return true;
    }
    case 13: {  // the panel's texts once the query answered
      if (!hGRZXWnd || !IsWindowVisible(hGRZXWnd)) return false;
      auto* panel = static_cast<CGeRenZhongXinDlg*>(CWnd::FromHandlePermanent(hGRZXWnd));
      auto* host = static_cast<ZYNS::CPrimitiveHandle*>(panel);
      RECT rc;
      ::GetClientRect(hGRZXWnd, &rc);
      std::vector<std::string> texts;
      std::set<ZYNS::CPrimitive*> seen;
      bool masked = false;
      for (int y = 0; y < rc.bottom; y += 3)
        for (int x = 0; x < rc.right; x += 3)
          if (ZYNS::CPrimitive* p = host->HitTest(CPoint(x, y)))
            if (seen.insert(p).second)
              if (auto* t = dynamic_cast<ZYNS::CText*>(p)) {
                texts.push_back(t->GetText().GetString());
                masked = masked || texts.back().find("****") != std::string::npos;
              }
      if (!masked) return false;
      for (const auto& t : texts) Say("PANEL " + t);
      if (!S().shots.empty()) hl::capture_window(GetParent(hGRZXWnd), S().shots + "/app_personal_online.png");
      return true;
    }
    case 14:  // (the pointer cannot reach the popup: leaving the tab hides it at once)
      return true;
    case 15: {  // leaving the tab: away to the middle of the page
      RECT r;
      ::GetWindowRect(S().main, &r);
      hl::move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      Say("LEAVE");
      return true;
    }
    case 16:
      if (hGRZXWnd) return false;
      Say("PANEL GONE");
      return true;
    case 17:
      return true;
    case 18:
      Say("DONE");
      PostMessageA(S().main, WM_CLOSE, 0, 0);
      return true;
    default:  // the exit's question, if any
      if (Wait(1000)) {
        for (HWND h = FindWindowExA(nullptr, nullptr, "#32770", nullptr); h; h = FindWindowExA(nullptr, h, "#32770", nullptr))
          if (Mine(h) && IsWindowVisible(h) && h != S().main) {
            Say("EXIT BOX");
            SetForegroundWindow(h);
            hl::press(VK_RETURN);
            break;
          }
      }
      return false;
  }
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (S().inTick) return;
  S().inTick = true;
  if (S().stepStart == 0) S().stepStart = GetTickCount();
  if (Step(S().step)) {
    ++S().step;
    S().stepStart = 0;
  } else if (S().step <= 18 && GetTickCount() - S().stepStart > S().deadlineMs) {
    Say("TIMEOUT " + std::to_string(S().step));
    int shown = 0;
    for (HWND h = FindWindowExA(nullptr, nullptr, nullptr, nullptr); h; h = FindWindowExA(nullptr, h, nullptr, nullptr))
      if (Mine(h) && IsWindowVisible(h)) {
        ++shown;
        std::string texts;
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) texts += Text(c) + "|";
        Say("SHOWN " + Text(h) + " [" + texts + "]");
        if (!S().shots.empty()) hl::capture_window(h, S().shots + "/app_news_online_timeout" + std::to_string(shown) + ".png");
      }
    _exit(99);
  }
  S().inTick = false;
}

void AtExit() { Say("EXIT"); }

__attribute__((constructor)) void Arm() {
  char exe[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path(exe, n > 0 ? (size_t)n : 0);
  if (path.substr(path.find_last_of('/') + 1) != "KWTR") return;
  unsetenv("LD_PRELOAD");
  const char* out = getenv("ZY_NEWS_OUT");
  if (!out) return;
  S().out = out;
  S().shots = getenv("ZY_NEWS_SHOTS") ? getenv("ZY_NEWS_SHOTS") : "";
  S().cache = path.substr(0, path.find_last_of('/')) + "/cache/zixun";
  if (const char* d = getenv("ZY_NEWS_DEADLINE_MS")) S().deadlineMs = (DWORD)atol(d);
  Say("PID " + std::to_string(getpid()));
  atexit(AtExit);
  SetTimer(nullptr, 0, 30, Tick);
}

}  // namespace
