// Hover tips of an element: after 300 ms of rest the host shows a tips window next to it.
// The delay runs on the system timer thread, which only sends `show_ctrl_tips` (with the
// handle's address) to the recorded window; the host shows the tips on the UI thread,
// and only for a handle that still lives.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "LockSection.h"
#include "Primitive.h"
#include "Timer.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CTipsWndBase;

// One showing of the tips, filled with defaults before DoShowTips.
struct ZYCONTROLS_API TIPS_INFO {
  CString text;                       // empty: the window's current text stays
  CTipsWndBase* tips_wnd = nullptr;   // the shared tips window by default; null shows nothing
  int show = 0;
  CRect anchor;                       // screen coordinates; empty at the cursor by default
  CSize offset{0, 30};
  int style = 1;                      // placement style
};

enum E_SHOW_MODE {
  em_show_tips = 0,
  em_hide_tips = 1,
  em_refresh_tips = 2,  // keep the current visibility
};

class ZYCONTROLS_API CTipsHandle {
 public:
  CTipsHandle();
  // Hides the shared tips window, stops the delay.
  virtual ~CTipsHandle();

  // Derived classes fill the record (text, offset, style; show 0 for no tips).
  virtual void DoShowTips(TIPS_INFO& info) {}
  // The window that receives `show_ctrl_tips` (for buttons the element's owner window).
  virtual HWND GetWnd() = 0;

  // TRUE: starts the 300 ms delay (not restarted while it runs); FALSE: stops it.
  void DelayTips(BOOL start);
  void ShowTips(E_SHOW_MODE mode);
  // The host's answer to `show_ctrl_tips`: shows the tips of a handle that still lives.
  static int ShowLiveTips(WPARAM handle);

 private:
  CTipsHandle(const CTipsHandle&) = delete;
  CTipsHandle& operator=(const CTipsHandle&) = delete;
  void OnTimer(UINT timer_id);

  timer<CTipsHandle> m_timer;
  CLockSection m_lock;
  HWND m_hTarget = nullptr;  // GetWnd as recorded by DelayTips, read by the timer thread
};

}  // namespace ZYNS
