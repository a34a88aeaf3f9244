// Running a modal loop in a test: a step every 10 ms acts on the windows the loop shows.
#pragma once
#include <MenuEx.h>
#include <PageMgr.h>
#include <PrimitiveHandle.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "KLineShowView.h"
#include "ShowView.h"
#include "ZYQuote.h"
#include "comm_util.h"
#include "host_fixture.h"
#include "pane_paint.h"

namespace pages_test {

inline std::function<void()>& Step() {
  static std::function<void()> step;
  return step;
}

inline void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (Step()) Step()();
}

// Runs step every 10 ms while run runs its modal loop.
inline void WhileModal(std::function<void()> step, const std::function<void()>& run) {
  Step() = std::move(step);
  UINT_PTR t = SetTimer(nullptr, 0, 10, StepTimer);
  run();
  KillTimer(nullptr, t);
  Step() = nullptr;
}

inline std::string Text(HWND w) {
  char buf[256] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// The pages shown by pane windows: a pane hands the quote messages, its paint and every
// other message to the page made for it (what the main program's chart pane does).
inline std::map<HWND, CDataShowViewInterface*>& Pages() {
  static std::map<HWND, CDataShowViewInterface*> pages;
  return pages;
}

inline LRESULT CALLBACK PaneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto it = Pages().find(h);
  if (it != Pages().end() && it->second) {
    CDataShowViewInterface* page = it->second;
    if (::rsp_data && m == ::rsp_data) {
      page->DoRspData(w, l);
      return 0;
    }
    if (::req_data && m == ::req_data) {
      page->DoReqData(w, l);
      return 0;
    }
    if (m == WM_PAINT) return qtest::PaintPage(h, page), 0;
    LRESULT r = 0;
    if (page->DoWindowMessage(m, w, l, &r)) return r;
  }
  return DefWindowProcA(h, m, w, l);
}

// A day K-line page of a contract of market configuration 0x6100 on the pane, made by its
// creation export.
inline CKLineShowView* OpenKLinePage(HWND pane, const char* code) {
  auto* record = ZYNS::st_kline_page_info::New();
  record->kind = 4;
  record->code = code;
  record->market_id = 24832;
  record->param1 = 6;
  record->param2 = 1;
  record->window = pane;
  auto* page = dynamic_cast<CKLineShowView*>(CreateKLineShowView(record));
  record->Delete();
  return page;
}

// A picture of the menu shown at a point of the pane outside a modal loop (whose timers do not
// reach the test), then hidden again.
inline bool ShotMenu(ZYNS::CMenuEx* menu, HWND pane, CPoint at, const char* name) {
  POINT s{at.x, at.y};
  ClientToScreen(pane, &s);
  menu->ShowMenu(2, CRect(s.x, s.y, s.x, s.y));
  RedrawWindow(menu->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  plat::headless::pump();
  bool shot = host_test::Shot(menu->GetSafeHwnd(), name);
  menu->HideMenu();
  return shot;
}

// The peer's 0x0A01 set as its stats line gives it ("6100:AU9999", ...), "?" without an answer.
inline std::string A01Set(zytest::Peer& p) {
  size_t before = p.lines_with("STATS ").size();
  p.command("stats");
  if (!qtest::pump_until([&] { return p.lines_with("STATS ").size() > before; })) return "?";
  std::string s = p.lines_with("STATS ").back();
  size_t at = s.find("\"a01\": [");
  return at == std::string::npos ? "?" : s.substr(at + 8, s.find(']', at) - at - 8);
}

}  // namespace pages_test
