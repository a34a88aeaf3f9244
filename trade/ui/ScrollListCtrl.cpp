/*
 * Covers a list's own scroll bars with two drawn child controls, while the platform's bars go on
 * holding the range and position. The list's window procedure drives it all: the size calculation
 * hands the bars' room back to the client, erasing shows or hides the drawn bars by the list's
 * style bits, and painting or input copies the scroll values across. Each bar must be given its
 * list, created and then bound, in that order.
 */
#include "ScrollListCtrl.h"

#include <algorithm>

#include <plat/winuser_extra.h>

#include "ScrollBarSetting.h"

namespace ZYNS {

// ---- one bar --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListScrollBar, CStatic)

CListScrollBar::~CListScrollBar() {
  // Needed when the object goes away without its WindowProc having seen WM_DESTROY, which releases
  // and clears the flag itself. The flag keeps the release to one per binding.
  if (m_bBound) CDrawScrollBar::Release();
}

void CListScrollBar::SetOwner(int type, CListCtrl* list) {
  m_pList = list;
  SetTypeStyle(type);
  SetShowStyle(E_SHOW_LIST);
}

// Compares the list's scroll values with those the bar holds and copies them over, repainting on a
// difference or when always is set. The old values have to be read before the copy, or no change
// would ever be found.
void CListScrollBar::UpdateFromList(bool always) {
  bool changed = always;
  if (IsShowStyle(E_SHOW_LIST) && m_pList && ::IsWindow(m_pList->m_hWnd)) {
    SCROLLINFO si{sizeof si, SIF_ALL};
    ::GetScrollInfo(m_pList->m_hWnd, IsVertical() ? SB_VERT : SB_HORZ, &si);
    si.fMask = SIF_ALL;
    SCROLLINFO old{sizeof old, SIF_ALL};
    CDrawScrollBar::GetScrollInfo(&old, SIF_ALL);
    changed = changed || old.nMin != si.nMin || old.nMax != si.nMax || old.nPage != si.nPage ||
              old.nPos != si.nPos || old.nTrackPos != si.nTrackPos;
    CDrawScrollBar::SetScrollInfo(&si, 0);
  }
  if (m_hWnd && changed) Invalidate(FALSE);
}

void CListScrollBar::Bind() {
  // Needs the window and the list from SetOwner, and does nothing the second time.
  if (m_bBound || !m_hWnd || !m_pList) return;
  // Taking WS_VISIBLE away starts the bar hidden; SyncBarsToStyle shows it once the list has the
  // matching scroll style.
  ModifyStyle(WS_VISIBLE | WS_BORDER, WS_GROUP | SS_NOTIFY);
  SetOwnerWnd(m_hWnd, m_pList->m_hWnd);
  CRect client;
  CStatic::GetClientRect(&client);
  Move(client);
  m_bBound = true;
}

LRESULT CListScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The static control handles the message first, so the steps below work on the updated window.
  const LRESULT r = CStatic::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (CScrollBarSetting::ScrollBarMessageDispose(message, wParam, lParam, 1)) Refresh();
      break;
    case WM_SIZE: {
      CRect client;
      CStatic::GetClientRect(&client);
      Move(client);
      break;
    }
    case WM_SHOWWINDOW: SetShow(wParam ? 1 : 0); break;
    case WM_DESTROY:
      if (m_bBound) CDrawScrollBar::Release();
      m_bBound = false;
      break;
  }
  return r;
}

// ---- the list with two bars -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollListCtrl, CListControl)

void CScrollListCtrl::SetScrollBarImages(const CMoreBitImage& vertical, const CMoreBitImage& horizontal) {
  m_vBar.SetImage(vertical);
  m_hBar.SetImage(horizontal);
}

void CScrollListCtrl::SetScrollBarColors(COLORREF front, COLORREF back) {
  for (CListScrollBar* bar : {&m_hBar, &m_vBar}) {
    bar->SetBackColor(back);
    bar->SetFrontColor(front);
    bar->SetBorderColor(front);
  }
}

void CScrollListCtrl::CreateScrollBars() {
  if (!m_hWnd) return;
  ::InitializeFlatSB(m_hWnd);
  ::FlatSB_EnableScrollBar(m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
  // Calling again is harmless for a bar that already has a window: it is neither created nor bound
  // twice.
  if (!m_hBar.m_hWnd) {
    m_hBar.SetOwner(CDrawScrollBar::E_TYPE_HORZ, this);
    m_hBar.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(0, 0, 0, 0), this, 0xFFFF);
    m_hBar.Bind();
  }
  if (!m_vBar.m_hWnd) {
    m_vBar.SetOwner(CDrawScrollBar::E_TYPE_VERT, this);
    m_vBar.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0xFFFF);
    m_vBar.Bind();
  }
  PlaceCornerWnd();
}

void CScrollListCtrl::PlaceCornerWnd() {}

void CScrollListCtrl::PlaceScrollBars() {}

void CScrollListCtrl::UpdateBars(bool visibleOnly, bool always) {
  for (CListScrollBar* bar : {&m_hBar, &m_vBar}) {
    if (!bar->m_hWnd || (visibleOnly && !bar->IsWindowVisible())) continue;
    bar->UpdateFromList(always);
  }
}

// The drawn bars lie over the client's bottom and right edges; the room the platform keeps
// for its own bars goes back to the client, so those fall outside the window and never show.
void CScrollListCtrl::GiveBarsToClient(const RECT& window, RECT& client) const {
  const DWORD style = GetStyle();
  // With a window edge at 400 and a bar 17 wide, a client edge of 383 goes back to 400. If no room
  // had been taken, 417 would be cut to 400, so the client never passes the window.
  if (style & WS_VSCROLL) client.right = std::min<LONG>(client.right + ::GetSystemMetrics(SM_CXVSCROLL), window.right);
  if (style & WS_HSCROLL)
    client.bottom = std::min<LONG>(client.bottom + ::GetSystemMetrics(SM_CYHSCROLL), window.bottom);
}

// The style bits, which the platform changes as the content grows or shrinks, decide which drawn
// bar is visible. The result is true only when a bar really switched, so the caller can skip the
// corner otherwise.
bool CScrollListCtrl::SyncBarsToStyle() {
  const DWORD style = GetStyle();
  bool changed = false;
  auto sync = [&](CListScrollBar& bar, bool want) {
    if (!bar.m_hWnd || (bar.IsWindowVisible() != FALSE) == want) return;
    bar.ShowWindow(want ? SW_SHOWNA : SW_HIDE);
    changed = true;
  };
  sync(m_hBar, (style & WS_HSCROLL) != 0);
  sync(m_vBar, (style & WS_VSCROLL) != 0);
  return changed;
}

LRESULT CScrollListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      // The rectangle holds the window on entry and the client on return, so it is copied before
      // the base call overwrites it.
      const RECT window = r ? *r : RECT{};
      const LRESULT result = CListControl::WindowProc(message, wParam, lParam);
      if (r) GiveBarsToClient(window, *r);
      return result;
    }
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The bars take the values from before the list handles the input; movement that follows is
      // picked up for visible bars at the next WM_PAINT.
      UpdateBars(false);
      return CListControl::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
      // Returning TRUE without the base call leaves the background unerased.
      if (SyncBarsToStyle()) PlaceCornerWnd();
      return TRUE;
    case WM_SIZE: {
      const LRESULT r = CListControl::WindowProc(message, wParam, lParam);
      PlaceCornerWnd();
      return r;
    }
    case WM_PAINT: {
      // a repaint of rows below the top edge repaints a bar only when its values moved
      CRect update;
      // Must be read before the base call, because painting validates the region and empties it.
      // An update starting at 40 repaints a bar only on changed values; one starting at 0, or an
      // empty one, always repaints the visible bars.
      const bool rows = ::GetUpdateRect(m_hWnd, &update, FALSE) && update.top > 0;
      UpdateBars(true, !rows);
      return CListControl::WindowProc(message, wParam, lParam);
    }
    default: return CListControl::WindowProc(message, wParam, lParam);
  }
}

}  // namespace ZYNS
