// Groups of child windows moved, shown and enabled together, and the active-order notice an
// order panel gives its tab. UI thread only; handles only, the windows are never owned.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "ZYTradeDef.h"

namespace ZYNS {

// Copyable: a copy works on the same windows. Members that are no longer windows, or whose
// parent is no longer the group's parent, are skipped by every operation.
class ZYTRADE_API CChildControlMgr {
 public:
  CChildControlMgr() = default;

  void SetParent(HWND parent) { m_hParent = parent; }
  // Appends a window and unites its rectangle (parent client coordinates) into the group's.
  void Add(HWND wnd);
  // Adds every other child of the box's parent, in z-order, whose window rectangle meets the
  // box's; how many were added. Set the same parent first.
  int AddGroup(HWND groupBox);
  // Removes the first equal member.
  void Del(HWND wnd);
  // Empties the list; the rectangle stays.
  void Clear() { m_vWnd.clear(); }
  CRect GetRect() const { return m_rect; }
  // The list is not empty and its first member is a visible window of the parent.
  BOOL IsShow() const;
  void ShowChildWindow(int cmd);
  void EnableChildWindow(BOOL enable);
  // Moves the members by the offset in one deferred batch, and the rectangle with them;
  // nothing for a null or (0, 0) offset or an empty list.
  void MoveChildWindow(const POINT* offset);
  static BOOL IsRectIntersect(const RECT& a, const RECT& b);

 private:
  bool IsMember(HWND wnd) const { return ::IsWindow(wnd) && ::GetParent(wnd) == m_hParent; }

  std::vector<HWND> m_vWnd;
  HWND m_hParent = nullptr;
  CRect m_rect{0, 0, 0, 0};
};

// Mixed into the order and pre-order list panels: marks their tab while they hold active orders.
class CShowActiveOrderInterface {
 public:
  virtual ~CShowActiveOrderInterface() = default;
  // Re-evaluates the panel's state and notifies.
  virtual void CheckActiveOrder() = 0;
  // Whether the order of the local order number is active.
  virtual bool IsActiveOrder(const std::string& orderNo) = 0;

  // Sends flash_tab (wParam wnd, lParam state) to wnd's parent when the state changed or
  // force is set; nothing when wnd or its parent does not exist.
  void NotifyShowState(HWND wnd, int state, bool force);
  int GetLastState() const { return m_nLastState; }

 protected:
  int m_nLastState = 0;
};

}  // namespace ZYNS
