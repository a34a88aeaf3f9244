// A host window for the complex-control tests: records the WM_NOTIFY traffic of its
// children and answers chosen notification codes with chosen values.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plat/commctrl.h"
#include "plat/userheadless.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"

namespace ctltest {

// Provides a host window whose procedure turns the WM_NOTIFY messages of its child controls into
// Note records. Three function-local statics hold the shared state: the recorded notes, the reply
// chosen for each code, and an optional hook that sees the raw header. host() clears all three
// before it creates the window, so a test must call it first and set replies or the hook
// afterwards. Input then goes through click_at(), which pumps the messages, and codes() reduces
// the record to a list that can be compared.
struct Note {
  UINT code;
  UINT_PTR id;
  HWND from;
  UINT action = 0;          // tree: action
  HTREEITEM old_item = nullptr, new_item = nullptr;
  LPARAM old_param = 0, new_param = 0;
  UINT new_state = 0;
  DWORD stage = 0;          // custom draw
  int level = 0;
  DWORD_PTR spec = 0;
  SYSTEMTIME st{};          // date-time change, month calendar selection
  DWORD flags = 0;
  WORD vkey = 0;
};

// A static inside an inline function is one object for the whole program, so every source that
// includes this header shares the same list.
inline std::vector<Note>& notes() {
  static std::vector<Note> v;
  return v;
}
inline std::map<UINT, LRESULT>& replies() {
  static std::map<UINT, LRESULT> m;
  return m;
}
// Called for every notification before the reply is chosen.
inline std::function<void(NMHDR*)>& on_notify() {
  static std::function<void(NMHDR*)> f;
  return f;
}

inline LRESULT CALLBACK host_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* hdr = (NMHDR*)lp;
    // Only the first three fields are set here; the others keep their defaults unless a branch
    // below knows the structure behind lp.
    Note n{hdr->code, hdr->idFrom, hdr->hwndFrom};
    char cls[64] = {0};
    GetClassNameA(hdr->hwndFrom, cls, sizeof cls);
    std::string c = cls;
    // The sender's class is checked before the code, because the class decides which structure lp
    // may be cast to.
    if (c == WC_TREEVIEWA) {
      if (hdr->code == NM_CUSTOMDRAW) {
        auto* cd = (NMTVCUSTOMDRAW*)lp;
        n.stage = cd->nmcd.dwDrawStage;
        n.level = cd->iLevel;
        n.spec = cd->nmcd.dwItemSpec;
      } else if (hdr->code == TVN_KEYDOWN) {
        n.vkey = ((NMTVKEYDOWN*)lp)->wVKey;
      } else if (hdr->code == TVN_SELCHANGINGA || hdr->code == TVN_SELCHANGEDA || hdr->code == TVN_ITEMEXPANDINGA ||
                 hdr->code == TVN_ITEMEXPANDEDA || hdr->code == TVN_BEGINDRAGA || hdr->code == TVN_BEGINRDRAGA ||
                 hdr->code == TVN_DELETEITEMA) {
        auto* tv = (NMTREEVIEWA*)lp;
        n.action = tv->action;
        n.old_item = tv->itemOld.hItem;
        n.new_item = tv->itemNew.hItem;
        n.old_param = tv->itemOld.lParam;
        n.new_param = tv->itemNew.lParam;
        n.new_state = tv->itemNew.state;
      }
    } else if (c == DATETIMEPICK_CLASSA && hdr->code == DTN_DATETIMECHANGE) {
      auto* dc = (NMDATETIMECHANGE*)lp;
      n.flags = dc->dwFlags;
      n.st = dc->st;
    } else if (c == MONTHCAL_CLASSA && (hdr->code == MCN_SELCHANGE || hdr->code == MCN_SELECT)) {
      n.st = ((NMSELCHANGE*)lp)->stSelStart;
    }
    // Painting sends custom draw at times a test does not control, so those notes are kept only
    // when the test has put a custom-draw reply in the map. The note is stored before the hook
    // runs, so the hook can already find it in notes().
    if (hdr->code != NM_CUSTOMDRAW || replies().count(NM_CUSTOMDRAW)) notes().push_back(n);
    if (on_notify()) on_notify()(hdr);
    // The lookup comes after the hook, so a reply that the hook sets or erases takes effect for
    // the notification in progress.
    auto it = replies().find(hdr->code);
    // The chosen reply answers the prepaint stage only. A reply of CDRF_NOTIFYITEMDRAW asks for
    // item stages, and those fall through to the block below.
    if (hdr->code == NM_CUSTOMDRAW && it != replies().end() && n.stage == CDDS_PREPAINT) return it->second;
    if (hdr->code == NM_CUSTOMDRAW) {
      auto* cd = (NMTVCUSTOMDRAW*)lp;
      // Level 1 is a direct child of a root item; its text turns red, which a test can look for in
      // the pixels.
      if (c == WC_TREEVIEWA && n.stage == CDDS_ITEMPREPAINT && cd->iLevel == 1) cd->clrText = RGB(255, 0, 0);
      return CDRF_DODEFAULT;
    }
    return it != replies().end() ? it->second : 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

inline HWND host(int w = 400, int h = 300) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = host_proc;
  wc.lpszClassName = "CtlHost";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  // Later calls find the name already registered. The result is not checked, since CreateWindowExA
  // needs only the class name.
  RegisterClassA(&wc);
  notes().clear();
  replies().clear();
  on_notify() = nullptr;
  HWND hw = CreateWindowExA(0, "CtlHost", "host", WS_POPUP | WS_VISIBLE, 50, 50, w, h, nullptr, nullptr, nullptr,
                            nullptr);
  plat::headless::pump();
  return hw;
}

inline std::vector<UINT> codes(bool skip_draw = true) {
  std::vector<UINT> v;
  for (auto& n : notes())
    if (!skip_draw || n.code != NM_CUSTOMDRAW) v.push_back(n.code);
  return v;
}

inline std::string shots_dir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  // The result is ignored, so a directory left by an earlier run does no harm.
  mkdir(d.c_str(), 0755);
  return d;
}

inline POINT screen_pt(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

inline void click_at(HWND h, int x, int y) {
  POINT p = screen_pt(h, x, y);
  plat::headless::click(p.x, p.y);
  plat::headless::pump();
}

inline SYSTEMTIME date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  SYSTEMTIME st{};
  st.wYear = (WORD)y;
  st.wMonth = (WORD)m;
  st.wDay = (WORD)d;
  st.wHour = (WORD)hh;
  st.wMinute = (WORD)mm;
  st.wSecond = (WORD)ss;
  return st;
}

}  // namespace ctltest
