/*
 * Implements a lock-protected table from a window to its previous procedure and its list of
 * owners, and the arithmetic that drives standard scroll bars. The public table calls take the
 * lock themselves and share one unlocked lookup. The scroll helpers each read a SCROLLINFO, change
 * it through a shared calculation and write it back, so the window and control forms follow the
 * same rules. Wheel input is turned into a thumb-track message instead of being written to the bar
 * directly.
 */
#include "ScrollBarSetting.h"

#include <algorithm>

namespace ZYNS {

// ---- CWndProcDataMgr ------------------------------------------------------------------------

CWndProcDataMgr::CWndProcDataMgr() { ::InitializeCriticalSection(&m_lock); }

// Frees the remaining entries without taking the lock and does not put any window procedure back,
// so no other thread may still be using the table.
CWndProcDataMgr::~CWndProcDataMgr() {
  if (m_pMap) {
    for (auto& [w, d] : *m_pMap) delete d;
    delete m_pMap;
  }
  ::DeleteCriticalSection(&m_lock);
}

// Takes no lock itself. The caller must hold it for the lookup and for as long as it uses the
// returned pointer, because Del may free the entry.
CWndProcDataMgr::DATA* CWndProcDataMgr::Get(HWND wnd) {
  if (!m_pMap) return nullptr;
  auto it = m_pMap->find(wnd);
  return it == m_pMap->end() ? nullptr : it->second;
}

void CWndProcDataMgr::Add(HWND wnd, DWORD_PTR owner, WNDPROC proc) {
  Lock();
  // The map exists only while there are entries: the first Add creates it and the Del that removes
  // the last entry deletes it, so null means empty.
  if (!m_pMap) m_pMap = new std::map<HWND, DATA*>;
  DATA* d = Get(wnd);
  if (!d) {
    d = new DATA;
    d->pfnProc = proc;
    (*m_pMap)[wnd] = d;
  }
  // Duplicates are not filtered. An owner added twice needs two Del calls before the entry can go.
  d->vOwner.push_back(owner);
  Unlock();
}

void CWndProcDataMgr::Del(HWND wnd, DWORD_PTR owner) {
  if (!wnd) return;
  Lock();
  if (DATA* d = Get(wnd)) {
    auto it = std::find(d->vOwner.begin(), d->vOwner.end(), owner);
    if (it != d->vOwner.end()) d->vOwner.erase(it);
    if (d->vOwner.empty()) {
      m_pMap->erase(wnd);
      delete d;
      if (m_pMap->empty()) {
        delete m_pMap;
        m_pMap = nullptr;
      }
    }
  }
  Unlock();
}

// Hands out a copy made under the lock, so the caller can walk the owners afterwards while others
// add or delete. Without an entry, out is left untouched.
int CWndProcDataMgr::Get(HWND wnd, DATA& out) {
  Lock();
  int n = 0;
  if (DATA* d = Get(wnd)) {
    out.pfnProc = d->pfnProc;
    out.vOwner = d->vOwner;
    n = static_cast<int>(d->vOwner.size());
  }
  Unlock();
  return n;
}

BOOL CWndProcDataMgr::IsValid(HWND wnd) {
  Lock();
  BOOL valid = Get(wnd) != nullptr;
  Unlock();
  return valid;
}

// ---- CScrollBarSetting ----------------------------------------------------------------------

int CScrollBarSetting::GetPixelPos(int pixels, int unit) {
  // A unit of zero or less counts as 1, which also keeps the division below from failing. For
  // example, 25 pixels at unit 10 give 2 plus 1 for the remainder, so 3.
  if (unit <= 0) unit = 1;
  return pixels / unit + (pixels % unit ? 1 : 0);
}

int CScrollBarSetting::GetPosPixel(HWND wnd, int bar, int unit) {
  if (!::IsWindow(wnd)) return 0;
  SCROLLINFO si{sizeof si, SIF_POS};
  if (!::GetScrollInfo(wnd, bar, &si)) return 0;
  return unit * si.nPos;
}

int CScrollBarSetting::GetPosPixel(HWND control, int unit) {
  return control ? GetPosPixel(control, SB_CTL, unit) : 0;
}

void CScrollBarSetting::CalcScrollInfo(SCROLLINFO& si, int client, int document, int pixelPos, int unit) {
  if (unit <= 0) unit = 1;
  if (client < document) {
    si.nPage = static_cast<UINT>(client / unit);
    si.nMin = 0;
    // Chosen so that nMax - nPage + 1 is the last position. Client 100, document 250 and unit 10
    // give page 10 and 15 positions for the hidden 150 pixels, so nMax is 15 - 1 + 10 = 24 and the
    // last position is 24 - 10 + 1 = 15.
    si.nMax = GetPixelPos(document - client, unit) - 1 + static_cast<int>(si.nPage);
  } else {
    si.nPage = 0;
    si.nMin = si.nMax = si.nPos = si.nTrackPos = 0;
  }
  // A negative pixelPos means keep the position: it is then the one the caller read from the bar,
  // or 0 when the document fits.
  if (pixelPos >= 0) si.nPos = GetPixelPos(pixelPos, unit);
}

int CScrollBarSetting::InitScrollBarInfo(HWND wnd, UINT bar, int client, int document, int pixelPos, int unit,
                                         int redraw) {
  if (!::IsWindow(wnd)) return -1;
  // The current values are read first because CalcScrollInfo leaves nPos alone when pixelPos is
  // negative.
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!::GetScrollInfo(wnd, static_cast<int>(bar), &si)) return -1;
  CalcScrollInfo(si, client, document, pixelPos, unit);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  return ::SetScrollInfo(wnd, static_cast<int>(bar), &si, redraw);
}

int CScrollBarSetting::InitScrollBarInfo(HWND control, int client, int document, int pixelPos, int unit,
                                         int redraw) {
  if (!control || !::IsWindow(control)) return 0;
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!::GetScrollInfo(control, SB_CTL, &si)) return 0;
  CalcScrollInfo(si, client, document, pixelPos, unit);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  return ::SetScrollInfo(control, SB_CTL, &si, redraw);
}

bool CScrollBarSetting::ApplyScrollCommand(SCROLLINFO& si, WPARAM wParam) {
  const int old = si.nPos;
  int pos = si.nPos;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
      // The thumb position travels in the high word of wParam, so it arrives as a value from 0 to
      // 65535.
      pos = HIWORD(wParam);
      si.nTrackPos = pos;
      break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  // SB_BOTTOM and page steps may overshoot and are cut back here: with nMax 24 and page 10, 24
  // becomes 15. The minimum is applied second, so it wins if the page is larger than the range.
  pos = std::min(pos, si.nMax - static_cast<int>(si.nPage) + 1);
  pos = std::max(pos, si.nMin);
  si.nPos = pos;
  return pos != old;
}

int CScrollBarSetting::ScrollBarMessageDispose(HWND wnd, UINT message, WPARAM wParam, LPARAM) {
  if ((message != WM_HSCROLL && message != WM_VSCROLL) || !::IsWindow(wnd)) return 0;
  const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!::GetScrollInfo(wnd, bar, &si)) return 0;
  // A command that leaves the position where it was ends here, without a write or a redraw.
  if (!ApplyScrollCommand(si, wParam)) return 0;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  ::SetScrollInfo(wnd, bar, &si, TRUE);
  return 1;
}

int CScrollBarSetting::ScrollBarMessageDispose(UINT message, WPARAM wParam, LPARAM lParam, int redraw) {
  HWND control = reinterpret_cast<HWND>(lParam);
  if ((message != WM_HSCROLL && message != WM_VSCROLL) || !control || !::IsWindow(control)) return 0;
  SCROLLINFO si{sizeof si, SIF_ALL};
  ::GetScrollInfo(control, SB_CTL, &si);
  if (!ApplyScrollCommand(si, wParam)) return 0;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  ::SetScrollInfo(control, SB_CTL, &si, redraw);
  return 1;
}

int CScrollBarSetting::WheelStep(WPARAM wParam) {
  // The signed wheel delta is in the high word, so its sign becomes the sign of the 32-bit value.
  // A delta of 120 gives 0x00780000, at least 0x10000, hence -3; -120 gives a negative value,
  // hence 3.
  const auto value = static_cast<int32_t>(static_cast<uint32_t>(wParam & 0xFFFFFFFFu));
  return value < 0x10000 ? 3 : -3;
}

bool CScrollBarSetting::WheelPosition(const SCROLLINFO& si, WPARAM wParam, int& pos) {
  const int step = WheelStep(wParam);
  const int last = si.nMax - static_cast<int>(si.nPage) + 1;
  if ((si.nPos == si.nMin && step < 0) || (si.nPos == last && step > 0)) return false;
  // Cuts a step that would pass an end: from 14 with last position 15, a step of 3 gives 15 and
  // not 17.
  pos = std::max(si.nMin, std::min(si.nPos + step, last));
  return true;
}

int CScrollBarSetting::MouseWheelMessageDispose(HWND wnd, UINT message, WPARAM wParam, LPARAM, UINT bar) {
  if (message != WM_MOUSEWHEEL || !::IsWindow(wnd)) return 0;
  SCROLLINFO si{sizeof si, SIF_ALL};
  if (!::GetScrollInfo(wnd, static_cast<int>(bar), &si)) return 0;
  int pos = 0;
  if (!WheelPosition(si, wParam, pos)) return 0;
  ::SendMessageA(wnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
  return 1;
}

}  // namespace ZYNS
