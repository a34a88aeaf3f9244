// Shared pieces of the drawn scroll bars: the locked table from a subclassed window to its
// drawn bars, and static helpers for standard scroll bars and scroll-bar controls.
#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CWndProcDataMgr {
 public:
  struct DATA {
    virtual ~DATA() = default;
    WNDPROC pfnProc = nullptr;        // the window's procedure before the shared one
    std::vector<DWORD_PTR> vOwner;    // the drawn bars of the window, in the order added
  };

  CWndProcDataMgr();
  virtual ~CWndProcDataMgr();
  CWndProcDataMgr(const CWndProcDataMgr&) = delete;
  CWndProcDataMgr& operator=(const CWndProcDataMgr&) = delete;

  // A window with an entry only gains the owner; the procedure is kept from the first Add.
  void Add(HWND wnd, DWORD_PTR owner, WNDPROC proc);
  // Removes the owner's first occurrence; an entry left without owners goes.
  void Del(HWND wnd, DWORD_PTR owner);
  // Copies the window's entry; the number of owners, 0 without entry.
  int Get(HWND wnd, DATA& out);
  BOOL IsValid(HWND wnd);
  void Lock() { ::EnterCriticalSection(&m_lock); }
  void Unlock() { ::LeaveCriticalSection(&m_lock); }

 private:
  DATA* Get(HWND wnd);

  std::map<HWND, DATA*>* m_pMap = nullptr;
  CRITICAL_SECTION m_lock;
};

class ZYCONTROLS_API CScrollBarSetting {
 public:
  // Positions covering pixels, rounded up.
  static int GetPixelPos(int pixels, int unit);
  // unit x the position of the window's bar (SB_HORZ, SB_VERT, SB_CTL); 0 when unreadable.
  static int GetPosPixel(HWND wnd, int bar, int unit);
  static int GetPosPixel(HWND control, int unit);
  // Page, range and position for a client extent over a document extent; the new position,
  // -1 (window form) or 0 (control form) when the window is missing or unreadable.
  static int InitScrollBarInfo(HWND wnd, UINT bar, int client, int document, int pixelPos, int unit, int redraw);
  static int InitScrollBarInfo(HWND control, int client, int document, int pixelPos, int unit, int redraw);
  // Applies a WM_HSCROLL / WM_VSCROLL command to the window's bar; 1 when the position changed.
  static int ScrollBarMessageDispose(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The same for the scroll-bar control in lParam; 0 for a value that is not a window.
  static int ScrollBarMessageDispose(UINT message, WPARAM wParam, LPARAM lParam, int redraw);
  // WM_MOUSEWHEEL: 3 positions per notch, sent as a thumb-track WM_VSCROLL; 1 when sent.
  static int MouseWheelMessageDispose(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam, UINT bar);

  // The shared arithmetic: the values for a client over a document (position from pixelPos
  // when it is 0 or more), and a scroll command applied with its clamps (false: unchanged).
  static void CalcScrollInfo(SCROLLINFO& si, int client, int document, int pixelPos, int unit);
  static bool ApplyScrollCommand(SCROLLINFO& si, WPARAM wParam);
  // Wheel step: +3 for a delta towards the user, -3 away from the user.
  static int WheelStep(WPARAM wParam);
  // The wheel's new position; false at the end it turns towards.
  static bool WheelPosition(const SCROLLINFO& si, WPARAM wParam, int& pos);
};

}  // namespace ZYNS
