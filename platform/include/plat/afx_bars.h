// MFC wrappers of the scroll bar, up-down, progress and tooltip controls. Included by
// afxdlg.h.
#pragma once
#include "plat/cc_bars.h"

// These classes wrap native Windows controls: each is a CWnd whose Create passes a fixed window
// class name to CWnd::Create, and whose methods then turn into user32 calls or synchronous
// messages on m_hWnd. The wrappers add no fields of their own, so positions, ranges, colours and
// tool lists live in the control, and there is nothing to read or set until a window is attached.
// CToolInfo is the exception: a plain data record that the caller owns and hands to the tooltip
// wrapper to be filled.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ScrollBar", nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // SB_CTL tells the API that m_hWnd is itself the scroll bar. SB_HORZ or SB_VERT would address
  // the standard bars in a window's frame instead.
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos); }
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
  }
  void ShowScrollBar(BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags); }
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
    ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    // The native call returns the thumb position, which may well be 0, and not a success flag. Its
    // result is therefore dropped and TRUE is returned whatever happened.
    return TRUE;
  }
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
    // The API rejects a structure whose cbSize is not set, and it fills only the members named by
    // fMask. Both are overwritten here, so the caller passes its choice in nMask and not in the
    // structure.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
  }
  int GetScrollLimit();
  BOOL GetScrollBarInfo(PSCROLLBARINFO pScrollInfo) const {
    return (BOOL)::SendMessageA(m_hWnd, SBM_GETSCROLLBARINFO, 0, (LPARAM)pScrollInfo);
  }
};

// An up-down control, usually paired with a buddy window that shows its value. It has a 16-bit and
// a 32-bit set of range and position calls; use the 32-bit set for values outside -32768 to 32767.
class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(UPDOWN_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // nAccel is the number of UDACCEL entries at pAccel, each pairing a hold time in seconds with a
  // step size. The entries must be in ascending order of time.
  BOOL SetAccel(int nAccel, UDACCEL* pAccel) { return (BOOL)::SendMessageA(m_hWnd, UDM_SETACCEL, nAccel, (LPARAM)pAccel); }
  UINT GetAccel(int nAccel, UDACCEL* pAccel) const {
    return (UINT)::SendMessageA(m_hWnd, UDM_GETACCEL, nAccel, (LPARAM)pAccel);
  }
  int SetBase(int nBase) { return (int)::SendMessageA(m_hWnd, UDM_SETBASE, nBase, 0); }
  UINT GetBase() const { return (UINT)::SendMessageA(m_hWnd, UDM_GETBASE, 0, 0); }
  // Returns the previous buddy, wrapped by FromHandle.
  CWnd* SetBuddy(CWnd* pWndBuddy) {
    return CWnd::FromHandle((HWND)::SendMessageA(m_hWnd, UDM_SETBUDDY, (WPARAM)pWndBuddy->GetSafeHwnd(), 0));
  }
  CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)::SendMessageA(m_hWnd, UDM_GETBUDDY, 0, 0)); }
  // The old position comes back in the low word, and the cast through short restores its sign:
  // 0xFFFB becomes -5, not 65531.
  int SetPos(int nPos) { return (int)(short)::SendMessageA(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0)); }
  int GetPos() const { return (int)::SendMessageA(m_hWnd, UDM_GETPOS, 0, 0); }
  // This message takes the upper limit in the low word and the lower limit in the high word, the
  // reverse of the progress bar's PBM_SETRANGE. Swapping the two would invert the direction of the
  // arrows.
  void SetRange(short nLower, short nUpper) { ::SendMessageA(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
  DWORD GetRange() const { return (DWORD)::SendMessageA(m_hWnd, UDM_GETRANGE, 0, 0); }
  void GetRange(int& lower, int& upper) const {
    DWORD r = GetRange();
    // Each half goes through short so that negative limits survive. For a range of -10 to 100 the
    // packed value is 0xFFF60064, which gives lower = -10 and upper = 100.
    lower = (int)(short)HIWORD(r);
    upper = (int)(short)LOWORD(r);
  }
  void SetRange32(int lower, int upper) { ::SendMessageA(m_hWnd, UDM_SETRANGE32, (WPARAM)lower, upper); }
  void GetRange32(int& lower, int& upper) const {
    ::SendMessageA(m_hWnd, UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
  }
  int SetPos32(int nPos) { return (int)::SendMessageA(m_hWnd, UDM_SETPOS32, 0, nPos); }
  int GetPos32(LPBOOL lpbError = nullptr) const { return (int)::SendMessageA(m_hWnd, UDM_GETPOS32, 0, (LPARAM)lpbError); }
};

// A progress bar. Its position setters return the previous position, not the new one.
class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  void SetRange(short nLower, short nUpper) { ::SendMessageA(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { ::SendMessageA(m_hWnd, PBM_SETRANGE32, (WPARAM)nLower, nUpper); }
  void GetRange(int& nLower, int& nUpper) const {
    // The message fills both limits of the structure whatever wParam says; the FALSE only selects
    // which limit is also returned, and that result is ignored.
    PBRANGE r{};
    ::SendMessageA(m_hWnd, PBM_GETRANGE, FALSE, (LPARAM)&r);
    nLower = r.iLow;
    nUpper = r.iHigh;
  }
  int GetPos() const { return (int)::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0); }
  int OffsetPos(int nPos) { return (int)::SendMessageA(m_hWnd, PBM_DELTAPOS, (WPARAM)nPos, 0); }
  int SetPos(int nPos) { return (int)::SendMessageA(m_hWnd, PBM_SETPOS, (WPARAM)nPos, 0); }
  int SetStep(int nStep) { return (int)::SendMessageA(m_hWnd, PBM_SETSTEP, (WPARAM)nStep, 0); }
  int GetStep() const { return (int)::SendMessageA(m_hWnd, PBM_GETSTEP, 0, 0); }
  // Advances by the amount given to SetStep. On passing the maximum the bar starts again from the
  // minimum, so a caller that must stop at the end has to count for itself.
  int StepIt() { return (int)::SendMessageA(m_hWnd, PBM_STEPIT, 0, 0); }
  COLORREF SetBarColor(COLORREF clrBar) { return (COLORREF)::SendMessageA(m_hWnd, PBM_SETBARCOLOR, 0, clrBar); }
  COLORREF GetBarColor() const { return (COLORREF)::SendMessageA(m_hWnd, PBM_GETBARCOLOR, 0, 0); }
  COLORREF SetBkColor(COLORREF clrNew) { return (COLORREF)::SendMessageA(m_hWnd, PBM_SETBKCOLOR, 0, clrNew); }
  COLORREF GetBkColor() const { return (COLORREF)::SendMessageA(m_hWnd, PBM_GETBKCOLOR, 0, 0); }
  // Takes effect only on a bar that has the PBS_MARQUEE style. nInterval is the time in
  // milliseconds between animation updates.
  BOOL SetMarquee(BOOL fMarqueeMode, int nInterval) {
    return (BOOL)::SendMessageA(m_hWnd, PBM_SETMARQUEE, (WPARAM)fMarqueeMode, nInterval);
  }
  int SetState(int iState) { return (int)::SendMessageA(m_hWnd, PBM_SETSTATE, (WPARAM)iState, 0); }
  int GetState() const { return (int)::SendMessageA(m_hWnd, PBM_GETSTATE, 0, 0); }
};

// A TOOLINFO with room for its text.
class CToolInfo : public TOOLINFO {
 public:
  // Holds 255 characters and the terminator. The buffer is part of the object, so text read into
  // it lasts only as long as the CToolInfo does.
  TCHAR szText[256];
};

// A tooltip window serving many tools. A tool is identified by the pair of pWnd and nIDTool, so
// the same pair used in AddTool must be given later to update, query or delete it.
class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)

 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle = 0, DWORD dwStyleEx = 0);

  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  // With the default LPSTR_TEXTCALLBACK no text is stored; the control asks for it with a
  // notification each time the tip is about to show.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  BOOL GetToolInfo(CToolInfo& ToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  BOOL GetToolInfo(LPTOOLINFO lpToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolInfo(LPTOOLINFO lpToolInfo) { ::SendMessageA(m_hWnd, TTM_SETTOOLINFO, 0, (LPARAM)lpToolInfo); }
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  int GetToolCount() const { return (int)::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0); }
  BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
  BOOL GetCurrentTool(LPTOOLINFO lpToolInfo) const {
    return (BOOL)::SendMessageA(m_hWnd, TTM_GETCURRENTTOOL, 0, (LPARAM)lpToolInfo);
  }

  // Passes a mouse message on to the tooltip so that it can time and place its tips. Tools that do
  // not have the control subclass their window (TTF_SUBCLASS) depend on this.
  void RelayEvent(LPMSG lpMsg) { ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
  void Activate(BOOL bActivate) { ::SendMessageA(m_hWnd, TTM_ACTIVATE, (WPARAM)bActivate, 0); }
  int SetMaxTipWidth(int iWidth) { return (int)::SendMessageA(m_hWnd, TTM_SETMAXTIPWIDTH, 0, iWidth); }
  int GetMaxTipWidth() const { return (int)::SendMessageA(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0); }
  // TTDT_AUTOMATIC sets the initial, reshow and display times together, in proportion to nDelay.
  void SetDelayTime(UINT nDelay) { ::SendMessageA(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, (LPARAM)(INT)nDelay); }
  // dwDuration selects which delay to set (a TTDT_ value) and iTime is the time in milliseconds.
  // Only the low 16 bits of iTime are sent, so 70000 would arrive as 4464.
  void SetDelayTime(DWORD dwDuration, int iTime) {
    ::SendMessageA(m_hWnd, TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0));
  }
  int GetDelayTime(DWORD dwDuration) const { return (int)::SendMessageA(m_hWnd, TTM_GETDELAYTIME, dwDuration, 0); }
  void SetTipBkColor(COLORREF clr) { ::SendMessageA(m_hWnd, TTM_SETTIPBKCOLOR, clr, 0); }
  void SetTipTextColor(COLORREF clr) { ::SendMessageA(m_hWnd, TTM_SETTIPTEXTCOLOR, clr, 0); }
  COLORREF GetTipBkColor() const { return (COLORREF)::SendMessageA(m_hWnd, TTM_GETTIPBKCOLOR, 0, 0); }
  COLORREF GetTipTextColor() const { return (COLORREF)::SendMessageA(m_hWnd, TTM_GETTIPTEXTCOLOR, 0, 0); }
  void SetMargin(LPRECT lprc) { ::SendMessageA(m_hWnd, TTM_SETMARGIN, 0, (LPARAM)lprc); }
  void GetMargin(LPRECT lprc) const { ::SendMessageA(m_hWnd, TTM_GETMARGIN, 0, (LPARAM)lprc); }
  BOOL SetTitle(UINT uIcon, LPCTSTR lpstrTitle) {
    return (BOOL)::SendMessageA(m_hWnd, TTM_SETTITLE, uIcon, (LPARAM)lpstrTitle);
  }
  void Pop() { ::SendMessageA(m_hWnd, TTM_POP, 0, 0); }
  void Popup() { ::SendMessageA(m_hWnd, TTM_POPUP, 0, 0); }
  void Update() { ::SendMessageA(m_hWnd, TTM_UPDATE, 0, 0); }

 protected:
  // Shared helper that prepares a TOOLINFO identifying the tool by pWnd and nIDTool.
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};
