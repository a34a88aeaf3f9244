/*
 * Adds hover tips and unselectable entries to a combo box. The list and edit windows are
 * subclassed: ListProc and EditProc find the owning object in s_owners, which shows or hides the
 * tip, and CallPrev passes the message on. One tip window, one font, the tracking flag and both
 * maps are shared by all instances without locking, so they belong to a single thread. Showing a
 * tip also takes the mouse capture, and hiding it releases the capture again.
 */
#include "TipsCombox.h"

HWND CTipsCombox::s_hTip = nullptr;
HFONT CTipsCombox::s_hFont = nullptr;
// The procedure each window had before subclassing, the tip window's included.
std::map<HWND, WNDPROC> CTipsCombox::s_procs;
// Holds list and edit windows only; the tip window has no owner.
std::map<HWND, CTipsCombox*> CTipsCombox::s_owners;
// Set while a hover and leave request is pending or used up; a leave message clears it.
bool CTipsCombox::s_bTracking = false;
// The list item whose tip was shown last, -1 for none.
int CTipsCombox::s_nTipItem = -1;

BEGIN_MESSAGE_MAP(CTipsCombox, ZYNS::CBaseComboBox)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropdown)
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CTipsCombox::CTipsCombox() {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  if (!s_hFont) s_hFont = ::CreateFontIndirectA(&ncm.lfStatusFont);
  // The first instance creates the shared tip window. If that fails, the combo works without tips
  // and the next instance tries again.
  if (s_hTip) return;
  const char* cls = "TipsComboxTip";
  WNDCLASSA wc{};
  // The class stays registered when the tip window is destroyed, so a later creation finds it
  // here.
  if (!::GetClassInfoA(AfxGetInstanceHandle(), cls, &wc)) {
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = cls;
    ::RegisterClassA(&wc);
  }
  s_hTip = ::CreateWindowExA(WS_EX_TOOLWINDOW, cls, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, AfxGetInstanceHandle(),
                             nullptr);
  if (!s_hTip) return;
  s_procs[s_hTip] = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(s_hTip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTipsCombox::TipProc)));
}

CTipsCombox::~CTipsCombox() {
  Unsubclass(m_info.hwndItem);
  Unsubclass(m_info.hwndList);
  // A single remaining entry that is the tip's own means no list or edit window is hooked any
  // more. The map is cleared only after DestroyWindow, because TipProc still looks up its previous
  // procedure while the window is being destroyed.
  if (s_hTip && s_procs.size() == 1 && s_procs.count(s_hTip)) {
    HWND tip = s_hTip;
    s_hTip = nullptr;
    ::DestroyWindow(tip);
    s_procs.clear();
    s_owners.clear();
  }
}

void CTipsCombox::Subclass(HWND wnd, WNDPROC proc) {
  // A second hook on the same window would save our own procedure as the previous one, and
  // CallPrev would call itself without end.
  if (!wnd || s_procs.count(wnd)) return;
  s_procs[wnd] = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
  s_owners[wnd] = this;
}

// A window that still lives gets its procedure back, so nothing reaches a deleted owner.
void CTipsCombox::Unsubclass(HWND wnd) {
  if (!wnd) return;
  auto it = s_procs.find(wnd);
  if (it != s_procs.end()) {
    if (::IsWindow(wnd)) ::SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
    s_procs.erase(it);
  }
  s_owners.erase(wnd);
}

void CTipsCombox::PreSubclassWindow() {
  ZYNS::CBaseComboBox::PreSubclassWindow();
  // The flag is read when the window is attached, so the list and edit are hooked here only if it
  // was set before.
  if (!m_bTipsOn) return;
  // GetComboBoxInfo requires the size to be filled in beforehand.
  m_info.cbSize = sizeof m_info;
  if (!::GetComboBoxInfo(m_hWnd, &m_info)) return;
  m_rcButton = m_info.rcButton;
  Subclass(m_info.hwndList, &CTipsCombox::ListProc);
  Subclass(m_info.hwndItem, &CTipsCombox::EditProc);
}

bool CTipsCombox::IsNotSelectable(int index) const {
  for (INT_PTR i = 0; i < m_arrNotSelectable.GetSize(); ++i)
    if (static_cast<int>(m_arrNotSelectable[i]) == index) return true;
  return false;
}

// A tip set for the index wins over the entry's own text; an index out of range without one gives
// an empty string.
CString CTipsCombox::GetItemTip(int index) {
  auto it = m_mapTips.find(index);
  if (it != m_mapTips.end()) return it->second;
  CString text;
  if (index >= 0 && index < GetCount()) GetLBText(index, text);
  return text;
}

void CTipsCombox::KeepOnDesktop(RECT& rc) {
  RECT desk;
  ::GetWindowRect(::GetDesktopWindow(), &desk);
  // The left edge is corrected last, so a tip wider than the desktop keeps its beginning visible.
  // On a desktop 1920 wide, 1900 to 2000 moves to 1820 to 1920. The vertical position is not
  // adjusted.
  if (rc.right > desk.right) ::OffsetRect(&rc, desk.right - rc.right, 0);
  if (rc.left < desk.left) ::OffsetRect(&rc, desk.left - rc.left, 0);
}

void CTipsCombox::TrackLeave(HWND wnd) {
  // The flag stays set after the hover message and falls only on leave, so resting the mouse gives
  // one hover per stay.
  if (s_bTracking) return;
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof tme;
  tme.dwFlags = TME_HOVER | TME_LEAVE;
  tme.hwndTrack = wnd;
  tme.dwHoverTime = HOVER_DEFAULT;
  ::TrackMouseEvent(&tme);
  s_bTracking = true;
}

// The old tip must be hidden before the capture is taken, since TipProc releases the capture on
// hiding. With the capture, the owner also receives moves outside its area and can notice the
// mouse leaving. Setting the same timer again restarts the display time.
void CTipsCombox::ShowTip(HWND owner, const CString& text, const RECT& at) {
  if (!s_hTip) return;
  ::SetWindowTextA(s_hTip, text);
  ::ShowWindow(s_hTip, SW_HIDE);
  if (::GetCapture() != owner) ::SetCapture(owner);
  ::SetWindowPos(s_hTip, HWND_TOPMOST, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SetTimer(s_hTip, TIP_TIMER, TIP_DURATION, nullptr);
}

void CTipsCombox::HideTip() {
  if (s_hTip) ::ShowWindow(s_hTip, SW_HIDE);
}

// DT_CALCRECT draws nothing; it extends rc from its left and top to fit one line of text.
static SIZE MeasureText(const CString& text, HFONT font, RECT& rc) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextA(dc, text, -1, &rc, DT_SINGLELINE | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// In client coordinates, a 120 by 22 combo with a 17 wide button has a text area of 2 to 101 by 2
// to 20. Text 60 wide gives a tip from 0 to 64, moved right by 99 to 99 to 163. It is shown one
// tip height lower, from y 22 to 46, just under the combo. KeepOnDesktop works in screen
// coordinates, so the conversion comes first.
void CTipsCombox::OnMouseHover(UINT, CPoint) {
  if (!m_bTipsOn) return;
  CRect area;
  GetClientRect(&area);
  area.DeflateRect(2, 2);
  area.right -= m_rcButton.right - m_rcButton.left;
  int sel = GetCurSel();
  CString text;
  if (sel >= 0) text = GetItemTip(sel);
  else GetWindowText(text);
  RECT measured = {area.left, area.top, area.left, area.top};
  MeasureText(text, s_hFont, measured);
  CRect tip(area.left, 0, measured.right, area.bottom);
  tip.InflateRect(2, 2);
  ClientToScreen(&tip);
  tip.OffsetRect(area.Width(), 0);
  KeepOnDesktop(tip);
  ShowTip(m_hWnd, text, CRect(tip.left, tip.bottom, tip.right, tip.bottom + tip.Height()));
}

void CTipsCombox::OnMouseMove(UINT flags, CPoint point) {
  CRect rc;
  GetClientRect(&rc);
  // While a tip holds the capture, moves arrive from outside too. The leave message sent here
  // hides the tip and lets tracking start afresh.
  if (!rc.PtInRect(point)) SendMessage(WM_MOUSELEAVE, 0, 0);
  TrackLeave(m_hWnd);
  ZYNS::CBaseComboBox::OnMouseMove(flags, point);
}

void CTipsCombox::OnMouseLeave() {
  s_bTracking = false;
  HideTip();
}

void CTipsCombox::OnLButtonDown(UINT flags, CPoint point) {
  // A visible tip came with a capture; it is given up before the base handles the press.
  if (s_hTip && ::IsWindowVisible(s_hTip)) ::ReleaseCapture();
  ZYNS::CBaseComboBox::OnLButtonDown(flags, point);
}

BOOL CTipsCombox::OnMouseWheel(UINT flags, short delta, CPoint point) {
  BOOL r = ZYNS::CBaseComboBox::OnMouseWheel(flags, delta, point);
  int sel = GetCurSel();
  // The base has already moved the selection; a correction is needed only if it landed on an
  // unselectable entry.
  if (sel < 0 || !IsNotSelectable(sel)) return r;
  const int step = delta < 0 ? 1 : -1;
  // One pass in stored order. With 3 and 4 unselectable and the wheel turned down onto 3, the pass
  // steps over 3, then 4, and selects 5. A result outside the list leaves the base's selection.
  for (INT_PTR i = 0; i < m_arrNotSelectable.GetSize(); ++i)
    if (static_cast<int>(m_arrNotSelectable[i]) == sel) sel += step;
  if (sel >= 0 && sel < GetCount()) SetCurSel(sel);
  return r;
}

void CTipsCombox::DrawItem(LPDRAWITEMSTRUCT item) {
  const int index = static_cast<int>(item->itemID);
  // An owner-drawn combo without a selection asks for item -1, which has no text to draw.
  if (index < 0 || index >= GetCount()) return;
  CString text;
  GetLBText(index, text);
  HDC dc = item->hDC;
  COLORREF oldText = ::GetTextColor(dc), oldBack = ::GetBkColor(dc);
  const bool selectable = !IsNotSelectable(index);
  // An unselectable entry is drawn without the highlight even when the list marks it as selected.
  // The DC belongs to the system, so its colours are restored at the end.
  if ((item->itemState & ODS_SELECTED) && selectable) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
    HBRUSH b = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
    ::FillRect(dc, &item->rcItem, b);
    ::DeleteObject(b);
  } else {
    HBRUSH b = ::CreateSolidBrush(oldBack);
    ::FillRect(dc, &item->rcItem, b);
    ::DeleteObject(b);
  }
  if (item->itemState & ODS_DISABLED) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  RECT rc = item->rcItem;
  ::DrawTextA(dc, text, -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
}

LRESULT CTipsCombox::CallPrev(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = s_procs.find(wnd);
  // Messages can arrive for a window no longer in the map; the system default handles them.
  if (it == s_procs.end() || !it->second) return ::DefWindowProcA(wnd, msg, wp, lp);
  return ::CallWindowProcA(it->second, wnd, msg, wp, lp);
}

// Paints the window text in a black frame. The timer repeats by nature, so it is stopped on its
// first tick, when it hides the tip. Hiding by any route sends WM_SHOWWINDOW with a zero wParam,
// which makes this the one place that releases the tip's capture.
LRESULT CALLBACK CTipsCombox::TipProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(wnd, &ps);
    RECT rc;
    ::GetClientRect(wnd, &rc);
    ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::FrameRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    char text[1024] = {};
    ::GetWindowTextA(wnd, text, sizeof text);
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = ::SelectObject(dc, s_hFont);
    ::DrawTextA(dc, text, -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ::SelectObject(dc, old);
    ::EndPaint(wnd, &ps);
  } else if (msg == WM_TIMER) {
    ::KillTimer(wnd, wp);
    ::ShowWindow(wnd, SW_HIDE);
  } else if (msg == WM_SHOWWINDOW && !wp) {
    ::ReleaseCapture();
  }
  return CallPrev(wnd, msg, wp, lp);
}

LRESULT CALLBACK CTipsCombox::EditProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = s_owners.find(wnd);
  // Without an owner the message still reaches the previous procedure.
  if (it == s_owners.end()) return CallPrev(wnd, msg, wp, lp);
  return it->second->OnEditMessage(wnd, msg, wp, lp);
}

LRESULT CALLBACK CTipsCombox::ListProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = s_owners.find(wnd);
  if (it == s_owners.end()) return CallPrev(wnd, msg, wp, lp);
  return it->second->OnListMessage(wnd, msg, wp, lp);
}

LRESULT CTipsCombox::OnEditMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEMOVE) {
    RECT rc;
    ::GetClientRect(wnd, &rc);
    // Under capture the coordinates can be negative, so the words are read as signed: 0xFFFB means
    // -5, not 65531.
    POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    if (!::PtInRect(&rc, pt)) ::SendMessageA(wnd, WM_MOUSELEAVE, 0, 0);
    TrackLeave(wnd);
  } else if (msg == WM_MOUSEHOVER) {
    char buf[1024] = {};
    ::GetWindowTextA(wnd, buf, sizeof buf);
    CString text(buf);
    RECT client;
    ::GetClientRect(wnd, &client);
    RECT rc = {client.left, 0, client.right, 0};
    KeepOnDesktop(rc);
    RECT measured = rc;
    MeasureText(text, s_hFont, measured);
    // A tip appears only when the text does not fit: 150 wide in an edit 100 wide shows one, 80
    // hides it.
    if (measured.right - measured.left > client.right - client.left) {
      CRect tip(client.left, 0, client.left + (measured.right - measured.left), client.bottom);
      tip.InflateRect(2, 2);
      ::ClientToScreen(wnd, reinterpret_cast<POINT*>(&tip.left));
      ::ClientToScreen(wnd, reinterpret_cast<POINT*>(&tip.right));
      ShowTip(wnd, text, tip);
    } else {
      HideTip();
    }
  } else if (msg == WM_MOUSELEAVE) {
    s_nTipItem = -1;
    s_bTracking = false;
    HideTip();
  }
  return CallPrev(wnd, msg, wp, lp);
}

LRESULT CTipsCombox::OnListMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  RECT client;
  ::GetClientRect(wnd, &client);
  POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  // Meaningful for mouse messages only, and read only in their cases below.
  const bool inside = ::PtInRect(&client, pt) != FALSE;
  auto itemAt = [&]() -> int {
    DWORD r = static_cast<DWORD>(::SendMessageA(wnd, LB_ITEMFROMPOINT, 0, lp));
    // A nonzero high word means the point lies outside the list's client area, although the low
    // word still names the nearest item.
    if (HIWORD(r)) return -1;
    int i = LOWORD(r);
    return i < GetCount() ? i : -1;
  };
  switch (msg) {
    case WM_MOUSEMOVE:
      if (inside) {
        int item = itemAt();
        // Moving within one item leaves the tip where it is and does not restart its timer.
        if (item < 0 || item == s_nTipItem) break;
        s_nTipItem = item;
        CString text = GetItemTip(item);
        RECT size = {0, 0, 0, 0};
        SIZE ext = MeasureText(text, s_hFont, size);
        POINT screen = pt;
        ::ClientToScreen(wnd, &screen);
        // With the mouse at screen 100, 200 and text 80 by 16, the tip is 102 to 184 by 210 to
        // 228, and is shown 10 lower, at 220 to 238. That offset keeps it clear of the pointer.
        RECT tip = {screen.x + 2, screen.y + 10, screen.x + ext.cx + 4, screen.y + ext.cy + 12};
        KeepOnDesktop(tip);
        ShowTip(wnd, text, RECT{tip.left, tip.top + 10, tip.right, tip.bottom + 10});
      } else {
        ::SendMessageA(wnd, WM_MOUSELEAVE, 0, 0);
        TrackLeave(wnd);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Swallowing the press keeps the list from selecting the entry or closing on it.
      if (inside && IsNotSelectable(itemAt())) return 1;
      break;
    // Showing and hiding tips moves the capture around; the list's own procedure must not take
    // that as a reason to act.
    case WM_CAPTURECHANGED: return 1;
    case WM_MOUSELEAVE:
      // Forgetting the item lets its tip appear again when the mouse comes back to it.
      s_nTipItem = -1;
      s_bTracking = false;
      HideTip();
      break;
  }
  return CallPrev(wnd, msg, wp, lp);
}
