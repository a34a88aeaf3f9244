// CWnd's wrappers of the window functions.
#include <algorithm>

#include "plat/afxwin.h"

// These CWnd members forward to the window functions of the same or similar name, passing m_hWnd
// as the target. Window handles that come back go through FromHandle, so callers get CWnd
// pointers, while CWnd arguments that may be null are turned into handles by safe_hwnd. The state
// lives in the window itself, so a getter asks the system afresh instead of reading a cached
// member. A few members do more than forward: modify computes style changes, CenterWindow works
// out a position, and the text, caret and scroll members prepare buffers or structures first.
static HWND safe_hwnd(const CWnd* w) { return w ? w->m_hWnd : nullptr; }

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }

// Shared by ModifyStyle and ModifyStyleEx, with index choosing which style word is edited. FALSE
// means that nothing had to change, not that a call failed.
static BOOL modify(HWND h, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD st = (DWORD)::GetWindowLongA(h, index);
  // Removal comes before adding, so a bit named in both masks ends up set: st 0x5, remove 0x4, add
  // 0x6 gives 0x7.
  DWORD ns = (st & ~remove) | add;
  if (st == ns) return FALSE;
  ::SetWindowLongA(h, index, (LONG)ns);
  // Windows caches frame data, so a border or caption change shows only after SetWindowPos with
  // SWP_FRAMECHANGED, which the caller passes in flags. The fixed flags keep size, position,
  // z-order and activation as they are, which is why the zeros do no harm. With flags at 0 this
  // step is skipped.
  if (flags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return modify(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return modify(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// A null p makes the desktop the new parent. Windows doesn't adjust WS_CHILD or WS_POPUP here, so
// the caller changes those through ModifyStyle. The result is the previous parent.
CWnd* CWnd::SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, safe_hwnd(p))); }
CWnd* CWnd::GetOwner() const {
  // Child windows have no owner, so for them this yields null and the parent stands in.
  HWND o = ::GetWindow(m_hWnd, GW_OWNER);
  return FromHandle(o ? o : ::GetParent(m_hWnd));
}
void CWnd::SetOwner(CWnd* p) { ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, (LONG_PTR)safe_hwnd(p)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
// Climbs until it meets a window without WS_CHILD. A top-level window therefore returns itself,
// unlike GetParent.
CWnd* CWnd::GetParentOwner() const {
  HWND h = m_hWnd;
  while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return FromHandle(h);
}
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous ID, or 0 when the call fails.
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, safe_hwnd(pWnd)); }
// Takes client coordinates of this window, whereas WindowFromPoint takes screen coordinates.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* PASCAL CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* PASCAL CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* PASCAL CWnd::FindWindow(LPCTSTR cls, LPCTSTR name) { return FromHandle(::FindWindowA(cls, name)); }

void CWnd::MoveWindow(int x, int y, int w, int h, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, w, h, bRepaint); }
// Turns edges into a size: {10, 20, 110, 70} becomes position 10,20 and size 100 x 50.
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}
// A null after becomes a null handle, which equals HWND_TOP. The window then rises to the top of
// the z-order unless nFlags holds SWP_NOZORDER.
BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, safe_hwnd(after), x, y, cx, cy, nFlags);
}
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
// A RECT is laid out as two POINTs, so mapping 2 points converts both corners in one call. A null
// window handle stands for the screen.
void CWnd::ClientToScreen(LPRECT r) const { ::MapWindowPoints(m_hWnd, nullptr, (LPPOINT)r, 2); }
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const { ::MapWindowPoints(nullptr, m_hWnd, (LPPOINT)r, 2); }
// A null to maps into screen coordinates.
void CWnd::MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, safe_hwnd(to), p, n); }
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, safe_hwnd(to), (LPPOINT)r, 2); }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }

// Centres the window on the given window, else on its parent or owner, else on the work area. The
// sums are done in screen coordinates and only the position changes.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT r, area;
  ::GetWindowRect(m_hWnd, &r);
  HWND ref = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  bool child = GetStyle() & WS_CHILD;
  // GW_OWNER is null for a top-level window without an owner, which leads to the work area below.
  if (!ref) ref = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  // A hidden owner gives the user no visual reference, so a top-level window falls back to the
  // work area. A child keeps its reference even when that is hidden.
  if (ref && !child && !::IsWindowVisible(ref)) ref = nullptr;
  if (ref) {
    // A child is centred in the client area, which excludes the frame and caption. That rectangle
    // starts at 0,0, so it has to be mapped to the screen to match r.
    if (child) {
      ::GetClientRect(ref, &area);
      ::MapWindowPoints(ref, nullptr, (LPPOINT)&area, 2);
    } else {
      ::GetWindowRect(ref, &area);
    }
  } else {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  // With an area of 0..1920 by 0..1040 and a 400 x 300 window, this gives 760,370.
  POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
  // SetWindowPos places a child relative to its parent's client area, so the screen point is
  // converted back, using the real parent even when another reference window was given.
  if (child) ::ScreenToClient(::GetParent(m_hWnd), &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// The result tells whether the window was disabled before, not whether the call worked.
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
// After a successful call the system owns hRgn, so the caller must neither use nor delete it.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

void CWnd::SetWindowText(LPCTSTR s) { ::SetWindowTextA(m_hWnd, s); }
int CWnd::GetWindowText(LPTSTR buf, int n) const { return ::GetWindowTextA(m_hWnd, buf, n); }
void CWnd::GetWindowText(CString& s) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  // The extra byte holds the terminator, and also keeps the buffer non-empty for a window without
  // text.
  std::string buf((size_t)n + 1, '\0');
  // The reported length can exceed the real one, so the count actually copied sets the string's
  // length.
  int got = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
  s = CString(buf.c_str(), got);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
// The window only borrows the font, so the CFont must outlive its use there. Null selects the
// system font.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const {
  // A zero reply means the control draws with the system font, reported here as null.
  HFONT f = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
  return f ? CFont::FromHandle(f) : nullptr;
}

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
// A null region invalidates the whole client area.
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) {
  ::InvalidateRgn(m_hWnd, pRgn ? (HRGN)pRgn->m_hObject : nullptr, bErase);
}
void CWnd::ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* rgn, UINT flags) {
  return ::RedrawWindow(m_hWnd, r, rgn ? (HRGN)rgn->m_hObject : nullptr, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT r, BOOL bErase) { return ::GetUpdateRect(m_hWnd, r, bErase); }
// Turning redraw back on doesn't repaint what changed meanwhile, so callers usually follow it with
// Invalidate.
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageA(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
// Each DC obtained here or from GetWindowDC must be given back through ReleaseDC; one from
// BeginPaint ends with EndPaint instead.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
void CWnd::EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }
void CWnd::ScrollWindow(int x, int y, LPCRECT r, LPCRECT clip) { ::ScrollWindow(m_hWnd, x, y, r, clip); }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
// With a null fn the ticks arrive as WM_TIMER messages.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void(CALLBACK* fn)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, id, elapse, fn);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
BOOL CWnd::CreateCaret(CBitmap* pBitmap) {
  // Zeroed so that without a bitmap the size passed is 0 x 0, which Windows replaces by the border
  // width and height. The new caret starts hidden until ShowCaret.
  BITMAP bm{};
  if (pBitmap) pBitmap->GetBitmap(&bm);
  return ::CreateCaret(m_hWnd, pBitmap ? (HBITMAP)pBitmap->m_hObject : nullptr, bm.bmWidth, bm.bmHeight);
}
void CWnd::CreateSolidCaret(int w, int h) { ::CreateCaret(m_hWnd, nullptr, w, h); }
void PASCAL CWnd::SetCaretPos(POINT p) { ::SetCaretPos(p.x, p.y); }
CPoint PASCAL CWnd::GetCaretPos() {
  POINT p{};
  ::GetCaretPos(&p);
  return CPoint(p.x, p.y);
}
void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }
void CWnd::HideCaret() { ::HideCaret(m_hWnd); }

// Sets cbSize for the caller, but fMask must already say which fields are valid.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO si, BOOL bRedraw) {
  if (!si) return FALSE;
  si->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, nBar, si, bRedraw);
  // The system call returns the scroll box position, where 0 is valid, so its result can't serve
  // as a success flag.
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO si, UINT nMask) {
  if (!si) return FALSE;
  si->cbSize = sizeof(SCROLLINFO);
  si->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, si);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
// The highest position the scroll box can reach, which is below nMax when a page size is set. A
// range up to 99 with a page of 10 gives 99 - 9 = 90. A page of 0 is clamped so that it gives nMax
// itself.
int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE};
  if (!::GetScrollInfo(m_hWnd, nBar, &si)) return 0;
  return si.nMax - std::max<int>((int)si.nPage - 1, 0);
}
