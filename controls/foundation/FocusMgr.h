// Focus orders of elements, one list per owner window (library-internal). UI thread only.
#pragma once
#include <windows.h>

#include <map>

#include "TreeList.h"

namespace ZYNS {

class CPrimitive;

struct st_prime_node : CListNode {
  explicit st_prime_node(CPrimitive* p) : element(p) {}
  CPrimitive* element;
};

// One window's Tab order and its focused node (null: nothing focused).
struct st_focus_info {
  CList nodes;
  st_prime_node* focus = nullptr;
};

class CFocusMgr {
 public:
  CFocusMgr();
  virtual ~CFocusMgr();

  // Created on first use, destroyed at exit.
  static CFocusMgr& Get();
  // Removes every node of the element from every list (safe after the manager's end).
  static void LeaveTabOrder(CPrimitive* element);

  st_focus_info* GetFocusInfo(HWND hwnd) const;
  // Appends a stop for the element (a second call adds a second stop).
  void AddTabStop(HWND hwnd, CPrimitive* element);
  // Focuses the element's first stop in the window's list; false when it has none.
  bool SetFocus(HWND hwnd, CPrimitive* element);
  bool IsFocus(HWND hwnd, const CPrimitive* element) const;
  // Moves the focus one stop, without wrapping: 1 when an element got it, else 0.
  static int TabSwitch(st_focus_info* info, bool backwards);

 private:
  CFocusMgr(const CFocusMgr&) = delete;
  CFocusMgr& operator=(const CFocusMgr&) = delete;
  void Remove(CPrimitive* element);

  std::map<HWND, st_focus_info*> m_lists;
};

}  // namespace ZYNS
