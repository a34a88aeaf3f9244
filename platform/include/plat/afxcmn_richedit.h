// MFC's rich edit wrapper and AfxInitRichEdit2.
#pragma once
#include "afxwin.h"
#include "richedit.h"

// The rich edit class registers with the common controls; this reports success.
inline BOOL AfxInitRichEdit2() { return TRUE; }
inline BOOL AfxInitRichEdit() { return TRUE; }

// Holds no data of its own; the calls here go straight to the control as messages, so m_hWnd must
// name a created window first.
class CRichEditCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(RICHEDIT_CLASSA, nullptr, style, rect, parent, id);
  }
  void SetSel(long start, long end) { ::SendMessageA(m_hWnd, EM_SETSEL, (WPARAM)start, (LPARAM)end); }
  void SetSel(CHARRANGE& cr) { ::SendMessageA(m_hWnd, EM_EXSETSEL, 0, (LPARAM)&cr); }
  // The control writes the range into cr before SendMessageA returns; the zero start values mean
  // that an unanswered message yields 0, 0.
  void GetSel(long& start, long& end) const {
    CHARRANGE cr{0, 0};
    ::SendMessageA(m_hWnd, EM_EXGETSEL, 0, (LPARAM)&cr);
    start = cr.cpMin;
    end = cr.cpMax;
  }
  // With an empty selection the text is inserted at the caret. By default the replacement can't be
  // undone.
  void ReplaceSel(LPCTSTR text, BOOL can_undo = FALSE) { ::SendMessageA(m_hWnd, EM_REPLACESEL, can_undo, (LPARAM)text); }
  // The caller must set cf.cbSize and the dwMask bits first, since fields outside the mask are
  // ignored.
  BOOL SetDefaultCharFormat(CHARFORMAT& cf) { return (BOOL)::SendMessageA(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf); }
  BOOL SetSelectionCharFormat(CHARFORMAT& cf) { return (BOOL)::SendMessageA(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf); }
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const { return (DWORD)::SendMessageA(m_hWnd, EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf); }
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const { return (DWORD)::SendMessageA(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf); }
  // A nonzero sys_color makes the control use the system window colour and ignore color. The
  // previous colour comes back.
  COLORREF SetBackgroundColor(BOOL sys_color, COLORREF color) { return (COLORREF)::SendMessageA(m_hWnd, EM_SETBKGNDCOLOR, sys_color, color); }
  DWORD SetEventMask(DWORD mask) { return (DWORD)::SendMessageA(m_hWnd, EM_SETEVENTMASK, 0, mask); }
  int GetLineCount() const { return (int)::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0); }
  int GetFirstVisibleLine() const { return (int)::SendMessageA(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
  // The message takes characters in wParam and lines in lParam, the reverse of this parameter
  // order.
  void LineScroll(int lines, int chars = 0) { ::SendMessageA(m_hWnd, EM_LINESCROLL, chars, lines); }
  BOOL SetReadOnly(BOOL read_only = TRUE) { return (BOOL)::SendMessageA(m_hWnd, EM_SETREADONLY, read_only, 0); }
  // Zero doesn't mean unlimited: it selects the control's default limit of 64K characters.
  void LimitText(long max = 0) { ::SendMessageA(m_hWnd, EM_EXLIMITTEXT, 0, max); }
  long GetTextLength() const { return (long)::SendMessageA(m_hWnd, WM_GETTEXTLENGTH, 0, 0); }
};
