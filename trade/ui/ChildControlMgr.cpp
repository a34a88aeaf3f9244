/*
 * Keeps a list of child window handles with their joint rectangle and applies show, enable and
 * move to the list, checking membership at the time of use. The parent's client area is the common
 * coordinate system. The order-panel notice at the end is independent of the group and remembers
 * the last state it was given.
 */
#include "ChildControlMgr.h"

#include "GlobalMsg.h"

namespace ZYNS {

void CChildControlMgr::Add(HWND wnd) {
  if (!::IsWindow(wnd)) return;
  m_vWnd.push_back(wnd);
  // The rectangle is mapped as two points, from the screen to the client area of m_hParent, so
  // SetParent comes before Add.
  CRect r;
  ::GetWindowRect(wnd, &r);
  ::MapWindowPoints(nullptr, m_hParent, reinterpret_cast<LPPOINT>(&r), 2);
  m_rect.UnionRect(&m_rect, &r);
}

int CChildControlMgr::AddGroup(HWND groupBox) {
  HWND parent = ::GetParent(groupBox);
  if (!parent) return 0;
  CRect box;
  ::GetWindowRect(groupBox, &box);
  int added = 0;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == groupBox) continue;
    CRect r;
    ::GetWindowRect(child, &r);
    // Both rectangles are in screen coordinates; touching edges do not count as meeting.
    if (!IsRectIntersect(r, box)) continue;
    Add(child);
    ++added;
  }
  return added;
}

void CChildControlMgr::Del(HWND wnd) {
  for (auto it = m_vWnd.begin(); it != m_vWnd.end(); ++it)
    if (*it == wnd) {
      m_vWnd.erase(it);
      return;
    }
}

BOOL CChildControlMgr::IsShow() const {
  return !m_vWnd.empty() && IsMember(m_vWnd[0]) && (::GetWindowLongA(m_vWnd[0], GWL_STYLE) & WS_VISIBLE);
}

void CChildControlMgr::ShowChildWindow(int cmd) {
  for (HWND wnd : m_vWnd)
    if (IsMember(wnd)) ::ShowWindow(wnd, cmd);
}

void CChildControlMgr::EnableChildWindow(BOOL enable) {
  for (HWND wnd : m_vWnd)
    if (IsMember(wnd)) ::EnableWindow(wnd, enable);
}

void CChildControlMgr::MoveChildWindow(const POINT* offset) {
  if (!offset || (offset->x == 0 && offset->y == 0) || m_vWnd.empty()) return;
  HDWP batch = ::BeginDeferWindowPos((int)m_vWnd.size());
  for (HWND wnd : m_vWnd) {
    if (!IsMember(wnd) || !batch) continue;
    CRect r;
    ::GetWindowRect(wnd, &r);
    ::MapWindowPoints(nullptr, m_hParent, reinterpret_cast<LPPOINT>(&r), 2);
    // The handle may change with a call and must be kept; null means the batch failed.
    batch = ::DeferWindowPos(batch, wnd, nullptr, r.left + offset->x, r.top + offset->y, 0, 0,
                             SWP_NOZORDER | SWP_NOSIZE);
  }
  if (batch) ::EndDeferWindowPos(batch);
  m_rect.OffsetRect(offset->x, offset->y);
}

BOOL CChildControlMgr::IsRectIntersect(const RECT& a, const RECT& b) {
  RECT out;
  return ::IntersectRect(&out, &a, &b);
}

void CShowActiveOrderInterface::NotifyShowState(HWND wnd, int state, bool force) {
  HWND parent = ::IsWindow(wnd) ? ::GetParent(wnd) : nullptr;
  if (!parent || !::IsWindow(parent)) return;
  if (state != m_nLastState || force)
    ::SendMessageA(parent, global_msg::flash_tab, reinterpret_cast<WPARAM>(wnd), state);
  // Not reached when wnd has no parent, so a state reported too early is still sent later.
  m_nLastState = state;
}

}  // namespace ZYNS
