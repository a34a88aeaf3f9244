// The scroll bars of a window (SB_HORZ, SB_VERT); SB_CTL goes to the scroll-bar control.
#include <algorithm>

#include "wm.h"

using namespace plat::user;

namespace {

// Keeps page and position inside the range, as Windows does.
void clamp_info(SCROLLINFO& s) {
  if (s.nMax < s.nMin) s.nMax = s.nMin;
  UINT span = (UINT)(s.nMax - s.nMin + 1);
  if (s.nPage > span) s.nPage = span;
  int maxpos = s.nMax - std::max<int>((int)s.nPage - 1, 0);
  s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, maxpos));
  s.nTrackPos = std::clamp(s.nTrackPos, s.nMin, std::max(s.nMin, maxpos));
}

bool valid_bar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
  if (!si) return 0;
  if (bar == SB_CTL) {
    SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)si);
    return (int)SendMessageA(hwnd, SBM_GETPOS, 0, 0);
  }
  auto w = get_window(hwnd);
  if (!w || !valid_bar(bar)) {
    SetLastErrorUser(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int pos;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    SCROLLINFO& s = w->scroll[bar];
    if (si->fMask & SIF_RANGE) {
      s.nMin = si->nMin;
      s.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
    if (si->fMask & SIF_POS) s.nPos = si->nPos;
    clamp_info(s);
    pos = s.nPos;
  }
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
  if (!si) return FALSE;
  if (bar == SB_CTL) return (BOOL)SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)si);
  auto w = get_window(hwnd);
  if (!w || !valid_bar(bar)) return FALSE;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  const SCROLLINFO& s = w->scroll[bar];
  if (si->fMask & SIF_RANGE) {
    si->nMin = s.nMin;
    si->nMax = s.nMax;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
  if (si->fMask & SIF_POS) si->nPos = s.nPos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return (int)SendMessageA(hwnd, SBM_SETPOS, (WPARAM)pos, redraw);
  SCROLLINFO old{sizeof(old), SIF_POS};
  if (!GetScrollInfo(hwnd, bar, &old)) return 0;
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;  // the previous position
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (int)SendMessageA(hwnd, SBM_GETPOS, 0, 0);
  SCROLLINFO si{sizeof(si), SIF_POS};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  if (bar == SB_CTL) return (BOOL)SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, (WPARAM)min, max);
  SCROLLINFO si{sizeof(si), SIF_RANGE, min, max, 0, 0, 0};
  if (!IsWindow(hwnd) || !valid_bar(bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) {
  if (bar == SB_CTL) {
    SendMessageA(hwnd, SBM_GETRANGE, (WPARAM)min, (LPARAM)max);
    return TRUE;
  }
  SCROLLINFO si{sizeof(si), SIF_RANGE};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min) *min = si.nMin;
  if (max) *max = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  if (!bits || !IsWindow(hwnd)) return FALSE;
  DWORD st = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  DWORD ns = show ? (st | bits) : (st & ~bits);
  if (ns != st) {
    SetWindowLongA(hwnd, GWL_STYLE, (LONG)ns);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bars, UINT arrows) {
  if (bars == SB_CTL) return (BOOL)SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
  auto w = get_window(hwnd);
  if (!w) return FALSE;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  if (bars == SB_HORZ || bars == SB_BOTH) w->scroll_disabled[SB_HORZ] = arrows;
  if (bars == SB_VERT || bars == SB_BOTH) w->scroll_disabled[SB_VERT] = arrows;
  return TRUE;
}
