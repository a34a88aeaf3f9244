/*
 * Runs a menu bar drawn onto a window it does not own: it subclasses the owner, finds itself again
 * through a window property, and reacts to the owner's mouse, paint and popup messages. A thread
 * keyboard hook sends keys to the same window procedure. Captions are in one of three states,
 * idle, activated or showing a popup, and the selected item together with the state decides how
 * they are drawn. Switching popups takes two steps: the next caption is stored as pending, the
 * open menu is closed, and the popup message then opens the pending one. SetOwner must come before
 * any popup is shown.
 */
#include "MenuBar.h"

#include "DrawFunc.h"
#include "ProcessHelper.h"

namespace ZYNS {

namespace {
// Posted to the thread without a window to end the loop in HandMenuKeyDown, which ignores the same
// number when it is addressed to a window.
constexpr UINT kEndMenuKeyMode = 0x402;
constexpr const char* kPropBar = "PROP_MENUBAR";
}  // namespace

const UINT CMenuBar::sm_uMsgPopupMenu = WM_USER + 10;
HHOOK CMenuBar::sm_hKeyboardHook = nullptr;
CMenuBar* CMenuBar::sm_pObject = nullptr;
WNDPROC CMenuBar::sm_pFocusOldProc = nullptr;

// ---- captions ----------------------------------------------------------------------------------
int CMenuBarItem::CalcWidth() {
  // The width is the text plus the offset on both sides: a 40 pixel text with offset 15 gives 70.
  // Hit tests and drawing use the stored width, so a new font, text or offset counts only after
  // this has run again.
  HFONT font = m_pBar ? m_pBar->GetFont() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  int offset = m_pBar ? m_pBar->GetTextOffset() : 15;
  SIZE size{0, 0};
  HDC dc = ::GetDC(nullptr);
  GetTextSizeEx(GetText(), font, dc, size, 0);
  ::ReleaseDC(nullptr, dc);
  m_nWidth = size.cx + 2 * offset;
  return m_nWidth;
}

void CMenuBarItem::Draw(HDC dc, CRect rect) {
  if (!m_pBar) return;
  HBRUSH border = m_pBar->GetDefaultBorderBrush(), back = m_pBar->GetDefaultItemBackBrush();
  COLORREF text = m_pBar->GetDefaultTextColor();
  if (m_pBar->GetSelItem() == this) {
    if (m_pBar->IsShowMenu()) {
      border = m_pBar->GetSelectBorderBrush(), back = m_pBar->GetSelectItemBackBrush();
      text = m_pBar->GetSelectTextColor();
    } else {
      border = m_pBar->GetActivateBorderBrush(), back = m_pBar->GetActivateItemBackBrush();
      text = m_pBar->GetActivateTextColor();
    }
  }
  // Comes after the state colours, so a disabled caption keeps its own text colour even when
  // selected.
  if (IsDisable()) text = m_pBar->GetDisableTextColor();
  ::FillRect(dc, &rect, back);
  ::FrameRect(dc, &rect, border);
  CRect r = rect;
  r.DeflateRect(m_pBar->GetTextOffset(), 0);
  HGDIOBJ old_font = ::SelectObject(dc, m_pBar->GetFont());
  int old_mode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF old_text = ::SetTextColor(dc, text);
  ::DrawTextA(dc, GetText(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::SetTextColor(dc, old_text);
  ::SetBkMode(dc, old_mode);
  ::SelectObject(dc, old_font);
}

// ---- the single bar ----------------------------------------------------------------------------
CMenuBar* CMenuBar::CreateObject() {
  if (!sm_pObject) sm_pObject = new CMenuBar;
  return sm_pObject;
}

void CMenuBar::DeleteObject() {
  delete sm_pObject;
  sm_pObject = nullptr;
}

CMenuBar::CMenuBar() {
  SetDefaultBorderColor(RGB(56, 56, 56));
  SetActivateBorderColor(RGB(51, 153, 255));
  SetSelectBorderColor(RGB(102, 102, 102));
  SetDefaultItemBackColor(RGB(56, 56, 56));
  SetActivateItemBackColor(RGB(56, 56, 56));
  SetSelectItemBackColor(RGB(38, 38, 38));
}

CMenuBar::~CMenuBar() {
  // Unhooks the owner first, so that no message reaches the bar while it is being torn down.
  Destroy();
  for (HBRUSH b : {m_hDefaultBorder, m_hActivateBorder, m_hSelectBorder, m_hDefaultBack, m_hActivateBack, m_hSelectBack})
    if (b) ::DeleteObject(b);
  if (sm_pObject == this) sm_pObject = nullptr;
}

void CMenuBar::SetOwner(HWND owner, CPoint offset) {
  m_hOwner = owner;
  m_ptOffset = offset;
  // The property must be in place before the procedure is swapped, because _WindowProc finds the
  // bar through it and answers 0 to everything without it.
  if (!::IsWindow(owner)) return;
  ::SetPropA(owner, kPropBar, (HANDLE)this);
  m_pOldProc = (WNDPROC)::SetWindowLongPtrA(owner, GWLP_WNDPROC, (LONG_PTR)&CMenuBar::_WindowProc);
}

BOOL CMenuBar::Create(CMenuEx* root, HWND msg_wnd, BOOL client_mode, BOOL self_paint) {
  // The hook is static and covers the calling thread, so a second Create keeps the one already
  // installed.
  if (!sm_hKeyboardHook)
    sm_hKeyboardHook = ::SetWindowsHookExA(WH_KEYBOARD, &CMenuBar::KeyboardProc, nullptr, ::GetCurrentThreadId());
  m_hMsgWnd = msg_wnd;
  m_bClientMode = client_mode;
  m_bSelfPaint = self_paint;
  SetMenu(root);
  return TRUE;
}

void CMenuBar::Destroy() {
  DeleteAllItem();
  if (sm_hKeyboardHook) {
    ::UnhookWindowsHookEx(sm_hKeyboardHook);
    sm_hKeyboardHook = nullptr;
  }
  if (m_hOwner && ::IsWindow(m_hOwner)) {
    // The procedure is restored before the property goes: in the other order _WindowProc would
    // find no bar and swallow the owner's messages.
    if (m_pOldProc) ::SetWindowLongPtrA(m_hOwner, GWLP_WNDPROC, (LONG_PTR)m_pOldProc);
    ::RemovePropA(m_hOwner, kPropBar);
  }
  m_pOldProc = nullptr;
  m_hOwner = nullptr;
}

void CMenuBar::SetMenu(CMenuEx* menu) {
  DeleteAllItem();
  // A null menu just empties the bar. Entries that are not CMenuItem get no caption, so bar
  // positions can differ from positions in the menu.
  for (int i = 0, n = menu ? menu->GetItemCount() : 0; i < n; ++i)
    if (auto* source = dynamic_cast<CMenuItem*>(menu->GetItem(i)))
      InsertItem(CMenuBarItem::New(source->GetText()), source, -1);
  RecalcRect();
}

// Returns the index the item ended at, or -1 for a null item. A negative position or one at or
// beyond the count appends. The total width is not updated here; RecalcRect does that.
int CMenuBar::InsertItem(CMenuBarItem* item, CMenuItem* source, int position) {
  if (!item) return -1;
  if (source) {
    item->SetText(source->GetText());
    item->SetID(source->GetID());
    item->SetChildMenu(source->GetChildMenu());
  }
  item->SetOwnerBar(this);
  CAutoLock lock(m_lock);
  if (position < 0 || position >= (int)m_items.size()) {
    m_items.push_back(item);
    return (int)m_items.size() - 1;
  }
  m_items.insert(m_items.begin() + position, item);
  return position;
}

void CMenuBar::DeleteItem(int index) {
  CMenuBarItem* item = nullptr;
  {
    CAutoLock lock(m_lock);
    if (index < 0 || index >= (int)m_items.size()) return;
    item = m_items[index];
    m_items.erase(m_items.begin() + index);
  }
  // Both pointers are cleared before the item is deleted, since painting and the popup message
  // would otherwise use it. The deletion itself happens outside the lock.
  if (m_pSelItem == item) m_pSelItem = nullptr;
  if (m_pPendingItem == item) m_pPendingItem = nullptr;
  item->Delete();
}

CMenuBarItem* CMenuBar::GetItem(int index) {
  CAutoLock lock(m_lock);
  return index >= 0 && index < (int)m_items.size() ? m_items[index] : nullptr;
}

int CMenuBar::GetItemCount() {
  CAutoLock lock(m_lock);
  return (int)m_items.size();
}

void CMenuBar::DeleteAllItem() {
  std::vector<CMenuBarItem*> items;
  {
    CAutoLock lock(m_lock);
    // The list is emptied under the lock and the items are deleted after it is released, so
    // GetItem can no longer return one that is going away.
    items.swap(m_items);
  }
  m_pSelItem = m_pPendingItem = nullptr;
  for (CMenuBarItem* item : items) item->Delete();
}

void CMenuBar::RecalcRect() {
  m_nTotalWidth = 0;
  for (int i = 0, n = GetItemCount(); i < n; ++i) m_nTotalWidth += GetItem(i)->CalcWidth();
}

void CMenuBar::GetRect(CRect& out) const {
  out.SetRect(m_ptOffset.x, m_ptOffset.y, m_ptOffset.x + m_nTotalWidth, m_ptOffset.y + m_nHeight);
}

void CMenuBar::GetClientRectEx(CRect& out) const { GetRect(out); }

int CMenuBar::DoRecalcSize(CSize& size) {
  RecalcRect();
  size = CSize(m_nTotalWidth, m_nHeight);
  SetRect(CRect(0, 0, m_nTotalWidth, m_nHeight));
  return TRUE;
}

void CMenuBar::SetGdi(const tagMenuBarGdiInfo& info) {
  // Border and background share one colour in each state, so captions show no visible frame. The
  // selected state uses the activated text colour, and the offset given here replaces the one from
  // SetOwner.
  SetDefaultBorderColor(info.crDefault);
  SetDefaultItemBackColor(info.crDefault);
  SetActivateBorderColor(info.crActivate);
  SetActivateItemBackColor(info.crActivate);
  SetSelectBorderColor(info.crSelect);
  SetSelectItemBackColor(info.crSelect);
  SetDefaultTextColor(info.crDefaultText);
  SetActivateTextColor(info.crActivateText);
  SetSelectTextColor(info.crActivateText);
  SetDisableTextColor(info.crDisableText);
  SetFont(info.hFont);
  SetHeight(info.nHeight);
  SetTextOffset(info.nTextOffset);
  m_ptOffset = info.ptOffset;
}

// ---- geometry ----------------------------------------------------------------------------------
BOOL CMenuBar::GetItemRect(CMenuBarItem* item, CRect& out) {
  // The rectangle is relative to the bar's own corner, with the first caption at x 0; DocToScreen
  // turns it into screen coordinates.
  int x = 0;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CMenuBarItem* it = GetItem(i);
    if (it == item) {
      out.SetRect(x, 0, x + it->GetWidth(), m_nHeight);
      return TRUE;
    }
    x += it->GetWidth();
  }
  return FALSE;
}

CMenuBarItem* CMenuBar::HitTestPoint(CPoint point) {
  // In client mode the point still contains the bar's offset. Otherwise ScreenToDoc has already
  // removed it, and subtracting again would shift the hit.
  if (m_bClientMode) point -= m_ptOffset;
  if (point.y < 0 || point.y >= m_nHeight || point.x < 0) return nullptr;
  int x = 0;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CMenuBarItem* it = GetItem(i);
    // The right edge belongs to the next caption: with widths 50 and 60, x 49 hits the first, x 50
    // the second and x 110 none.
    if (point.x < x + it->GetWidth()) return it;
    x += it->GetWidth();
  }
  return nullptr;
}

// Screen position of the bar's corner. Outside client mode, a window at (100,200) with offset
// (8,30) gives (108,230), so screen point (120,240) becomes (12,10) in the bar.
CPoint CMenuBar::ScreenOrigin() {
  CRect r;
  if (m_bClientMode)
    ZYNS::GetClientRectEx(m_hOwner, r);
  else
    ::GetWindowRect(m_hOwner, &r);
  return r.TopLeft() + m_ptOffset;
}

void CMenuBar::DocToScreen(CRect& rect) { rect.OffsetRect(ScreenOrigin()); }
void CMenuBar::DocToScreen(CPoint& point) { point += ScreenOrigin(); }
void CMenuBar::ScreenToDoc(CPoint& point) { point -= ScreenOrigin(); }

// ---- painting ----------------------------------------------------------------------------------
void CMenuBar::Paint(HDC dc, const CRect& rect) {
  int x = rect.left;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CMenuBarItem* it = GetItem(i);
    it->Draw(dc, CRect(x, rect.top, x + it->GetWidth(), rect.top + m_nHeight));
    x += it->GetWidth();
  }
}

void CMenuBar::OnPaint() {
  if (!m_bSelfPaint || !::IsWindow(m_hOwner)) return;
  // Taken with GetDC or GetWindowDC rather than BeginPaint, so the update region is left for the
  // owner's own procedure, which runs after this.
  HDC dc = m_bClientMode ? ::GetDC(m_hOwner) : ::GetWindowDC(m_hOwner);
  if (!dc) return;
  CRect bar;
  GetRect(bar);
  if (bar.Width() > 0 && bar.Height() > 0) {
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, bar.Width(), bar.Height());
    // The old bitmap is kept to be selected back, because a bitmap cannot be deleted while it is
    // selected into a DC. Drawing in memory first avoids flicker.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    CRect local(0, 0, bar.Width(), bar.Height());
    ::FrameRect(mem, &local, m_hSelectBorder);
    Paint(mem, local);
    ::BitBlt(dc, bar.left, bar.top, bar.Width(), bar.Height(), mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
  }
  ::ReleaseDC(m_hOwner, dc);
}

// In client mode only the bar's area is invalidated. Otherwise the frame is declared changed
// without moving or resizing the window, which makes Windows send the non-client paint.
void CMenuBar::RefreshNC() {
  if (!::IsWindow(m_hOwner)) return;
  if (m_bClientMode) {
    CRect r;
    GetRect(r);
    ::InvalidateRect(m_hOwner, &r, FALSE);
  } else {
    ::SetWindowPos(m_hOwner, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
}

// ---- states ------------------------------------------------------------------------------------
void CMenuBar::SelItem(CMenuBarItem* item) {
  m_pSelItem = item;
  RefreshNC();
}

void CMenuBar::ActivateMenu(CMenuBarItem* item) {
  if (!item) return;
  m_nState = em_state_activate;
  m_pSelItem = item;
  RefreshNC();
}

// Leaves m_nState as it is, so "activated" alone does not mean that a caption is lit; OnMouseMove
// tests m_pSelItem as well.
void CMenuBar::UnActivateMenu() {
  m_pSelItem = nullptr;
  RefreshNC();
}

bool CMenuBar::HasMenu(CMenuBarItem* item) { return item && item->GetChildMenu() && item->GetChildMenu()->GetItemCount() > 0; }

void CMenuBar::ShowMenu(CMenuBarItem* item, BOOL select_first) {
  // A shown popup has to be closed with UnShowMenu first; showing another on top is refused, as is
  // a caption whose menu is missing or empty.
  if (IsShowMenu() || !HasMenu(item)) return;
  // State and selection are set before tracking starts, so that messages handled while the popup
  // is open already see it as shown.
  m_nState = em_state_show;
  m_pSelItem = item;
  RefreshNC();
  CRect anchor;
  GetItemRect(item, anchor);
  DocToScreen(anchor);
  CMenuEx* menu = item->GetChildMenu();
  if (CMenuItem* first = menu->GetNextValidItem(nullptr)) {
    if (select_first) menu->SetSelItem(first);
    menu->TrackPopupMenu(em_menu_below, anchor, m_hMsgWnd, m_hOwner, m_hOwner);
  }
}

void CMenuBar::UnShowMenu() {
  if (!IsShowMenu()) return;
  // Set before the menu is closed, so handlers running during the close no longer take it for
  // shown. The selection stays; callers clear or replace it themselves.
  m_nState = em_state_idle;
  // only a running loop is ended: a late 0x401 would end the next menu's loop at once
  if (m_pSelItem && m_pSelItem->GetChildMenu() && CMenuEx::IsTracking()) CMenuEx::CloseMenu();
  RefreshNC();
}

void CMenuBar::OnPopupMenu(WPARAM wParam, LPARAM) {
  CMenuBarItem* pending = m_pPendingItem;
  // Cleared before ShowMenu, because a new pending caption may be stored while that popup is open.
  m_pPendingItem = nullptr;
  if (pending) {
    ShowMenu(pending, (BOOL)wParam);
    return;
  }
  // Without a pending caption the whole menu session is over: the selection and key mode are
  // reset, and the posted message ends the key loop.
  UnShowMenu();
  UnActivateMenu();
  m_bMouseTracking = FALSE;
  m_bMenuKeyDown = FALSE;
  ::PostThreadMessageA(::GetCurrentThreadId(), kEndMenuKeyMode, 0, 0);
}

// ---- mouse -------------------------------------------------------------------------------------
void CMenuBar::OnMouseMove(CPoint point) {
  // Windows can repeat a move message without any movement; such repeats must not light a caption
  // again.
  if (point == m_ptLast) return;
  // A tracking request ends once the leave is reported, so the flag is reset in OnMouseLeave and a
  // new request is made on the next move.
  if (!m_bMouseTracking) {
    UINT hover = HOVER_DEFAULT;
    ::SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    // A non-client request made over the client area reports the leave at once, so the
    // client-mode bar tracks the client area.
    DWORD flags = TME_LEAVE | TME_HOVER | (m_bClientMode ? 0 : TME_NONCLIENT);
    TRACKMOUSEEVENT tme{sizeof(tme), flags, m_hOwner, hover};
    m_bMouseTracking = ::TrackMouseEvent(&tme);
  }
  CMenuBarItem* item = HitTestPoint(point);
  const bool off_items = !item || item->IsDisable();
  // off the captions with none lit there is nothing to change: the window under the cursor
  // is not looked for
  if (off_items && !(m_nState == em_state_activate && m_pSelItem)) {
    m_ptLast = point;
    return;
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  // A popup or another window may lie over the bar, and captions beneath it must not react.
  if (::WindowFromPoint(cursor) == m_hOwner) {
    if (off_items) {
      if (m_nState == em_state_activate && m_pSelItem) UnActivateMenu();
    } else if (item != m_pSelItem && HasMenu(item)) {
      if (IsShowMenu()) {
        // With a popup open, it is only closed here; OnPopupMenu opens this caption's menu when
        // the popup message arrives.
        m_pPendingItem = item;
        UnShowMenu();
      } else {
        ActivateMenu(item);
      }
    }
  }
  m_ptLast = point;
}

// TRUE means the press was used, and the owner's procedure then does not get it. Pressing while a
// popup is open closes it and leaves the caption lit; otherwise the popup opens with its first
// valid entry selected.
BOOL CMenuBar::OnLButtonDown(CPoint point) {
  ZYNS::SwitchToThisWindow(m_hOwner, 0);
  CMenuBarItem* item = HitTestPoint(point);
  if (!item || item->IsDisable()) return FALSE;
  if (IsShowMenu()) {
    UnShowMenu();
    ActivateMenu(item);
  } else {
    ShowMenu(item, TRUE);
  }
  return TRUE;
}

void CMenuBar::OnMouseLeave() {
  m_bMouseTracking = FALSE;
  // A position no real move has, so coming back in at the same point is not taken for a repeat.
  m_ptLast = CPoint(INT_MIN, INT_MIN);
  if (!IsShowMenu()) UnActivateMenu();
}

// ---- the owner's procedure ---------------------------------------------------------------------
LRESULT CALLBACK CMenuBar::_WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* bar = (CMenuBar*)::GetPropA(hwnd, kPropBar);
  return bar ? bar->DoWindwoProc(hwnd, message, wParam, lParam) : 0;
}

LRESULT CMenuBar::DoWindwoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Copied before any handler runs: Destroy clears m_pOldProc, and the message must still be
  // passed on at the end.
  WNDPROC next = m_pOldProc;
  const bool nc = !m_bClientMode;
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // Non-client mouse messages carry screen coordinates, client ones already carry client
  // coordinates.
  if (nc) ScreenToDoc(point);
  switch (message) {
    case WM_KEYDOWN:
      OnKeyDown((UINT)wParam, 0, lParam);
      break;
    case WM_KEYUP:
      OnKeyUp((UINT)wParam, 0, lParam);
      break;
    case WM_PAINT:
      if (!nc) OnPaint();
      break;
    case WM_NCPAINT:
      if (nc) OnPaint();
      break;
    case WM_MOUSEMOVE:
      // (WPARAM)-1: the owner's elements hear that the pointer left, no move of the pointer
      // (tracking again would have the leave posted at once, and so on without end)
      if (!nc && wParam != (WPARAM)-1) OnMouseMove(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case WM_NCMOUSEMOVE:
      if (nc) OnMouseMove(point);
      break;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      // The comparison accepts the non-client press only in non-client mode and the client press
      // only in client mode. Returning 0 keeps a press on a caption from the owner.
      if ((message == WM_NCLBUTTONDOWN) == nc && OnLButtonDown(point)) return 0;
      break;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      if ((message == WM_NCRBUTTONDOWN) == nc && HitTestPoint(point)) return 0;
      break;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
      OnMouseLeave();
      break;
    default:
      if (message == sm_uMsgPopupMenu) OnPopupMenu(wParam, lParam);
      break;
  }
  return next ? ::CallWindowProcA(next, hwnd, message, wParam, lParam) : ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// ---- keyboard ----------------------------------------------------------------------------------
CMenuBarItem* CMenuBar::StepItem(CMenuBarItem* from, int step, bool need_menu) {
  // Walks round the bar and skips captions that do not qualify: with A, disabled B and C, a step
  // right from A gives C. Returning to the start means that no other caption fits, and the result
  // is null.
  for (CMenuBarItem* it = from;;) {
    it = step > 0 ? GetNextItem(it) : GetLastItem(it);
    if (!it || it == from) return nullptr;
    if (!it->IsDisable() && (!need_menu || HasMenu(it))) return it;
    if (!from) from = it;  // no start: one full round from the first item reached
  }
}

CMenuBarItem* CMenuBar::GetNextItem(CMenuBarItem* item) {
  const int n = GetItemCount();
  if (n == 0) return nullptr;
  for (int i = 0; i < n; ++i)
    if (GetItem(i) == item) return GetItem((i + 1) % n);
  // A null or unknown item starts at the first caption, which is what StepItem relies on when
  // nothing is selected.
  return GetItem(0);
}

CMenuBarItem* CMenuBar::GetLastItem(CMenuBarItem* item) {
  const int n = GetItemCount();
  if (n == 0) return nullptr;
  for (int i = 0; i < n; ++i)
    if (GetItem(i) == item) return GetItem((i + n - 1) % n);
  return GetItem(n - 1);
}

LRESULT CALLBACK CMenuBar::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  CMenuBar* bar = sm_pObject;
  if (code == 0 && bar) {
    // Bit 31 of a keyboard hook's lParam is set when the key is being released.
    const UINT message = (lParam & (1u << 31)) ? WM_KEYUP : WM_KEYDOWN;
    if (::IsWindow(bar->m_hOwner)) ::SendMessageA(bar->m_hOwner, message, wParam, lParam);
    // Returning 1 stops the key here. Alt is taken in every mode, so the focused window and the
    // system menu do not react to it.
    if (wParam == VK_MENU) return 1;
    // In key mode keys go to the open root menu, or to the thread without a window, so typing does
    // not reach the focused control.
    if (bar->m_bMenuKeyDown) {
      if (CMenuEx* root = CMenuEx::GetRootMenu())
        root->SendMsg(message, wParam, lParam);
      else
        ::PostThreadMessageA(::GetCurrentThreadId(), message, wParam, lParam);
      return 1;
    }
  }
  return ::CallNextHookEx(sm_hKeyboardHook, code, wParam, lParam);
}

void CMenuBar::OnKeyDown(UINT key, UINT, LPARAM lParam) {
  CMenuEx* cur = CMenuEx::GetCurMenu();
  // A popup that does not belong to the bar is open, so its keys are left alone.
  if (cur && cur->IsShow() && !IsShowMenu()) return;
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
      return;
    case VK_MENU: {
      // Bit 30 says the key was already down; without this test, holding Alt would toggle the mode
      // on every repeat.
      if (lParam & (1 << 30)) return;
      HWND top = m_hOwner;
      while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
      // The hook sees the thread's keys whichever of its windows is active, so Alt counts only
      // when the owner's top-level window is in front.
      if (!top || top != ::GetForegroundWindow()) return;
      m_bMenuKeyDown = !m_bMenuKeyDown;
      if (IsShowMenu()) {
        UnShowMenu();
        UnActivateMenu();
      } else if (!m_pSelItem) {
        ActivateMenu(GetItem(0));
        // Does not return until key mode ends; the following keys arrive through the loop inside
        // it.
        HandMenuKeyDown();
      } else {
        UnActivateMenu();
      }
      return;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      const int step = key == VK_LEFT ? -1 : 1;
      if (IsShowMenu()) {
        if (!(step < 0 ? CMenuEx::IsShowLeftEnd() : CMenuEx::IsShowRightEnd())) return;
        // With a popup open the next caption must have a menu to show. Without one, below, any
        // enabled caption can be lit.
        if (CMenuBarItem* it = StepItem(m_pSelItem, step, true)) {
          m_pPendingItem = it;
          UnShowMenu();
        }
      } else if (m_bMenuKeyDown) {
        if (CMenuBarItem* it = StepItem(m_pSelItem, step, false)) ActivateMenu(it);
      }
      return;
    }
    case VK_DOWN:
      if (m_pSelItem && !m_pSelItem->IsDisable()) ShowMenu(m_pSelItem, TRUE);
      return;
    default:
      break;
  }
  // Only letter keys match hot keys: keypad and function keys share their codes.
  if (!m_bMenuKeyDown || key < 'A' || key > 'Z') return;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CMenuBarItem* it = GetItem(i);
    if (!it->IsDisable() && it->IsHotKeyEqual((char)key) && it->GetChildMenu()) ShowMenu(it, TRUE);
  }
}

LRESULT CALLBACK CMenuBar::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Losing the focus ends key mode, since the keys would then belong to another window.
  if (message == WM_KILLFOCUS) ::PostThreadMessageA(::GetCurrentThreadId(), kEndMenuKeyMode, 0, 0);
  return ::CallWindowProcA(sm_pFocusOldProc, hwnd, message, wParam, lParam);
}

void CMenuBar::HandMenuKeyDown() {
  // There is a single slot for the focus window's old procedure, so a nested loop must not start.
  if (m_bInMenuLoop) return;
  if (::IsWindow(m_hOwner)) ::SetFocus(m_hOwner);
  HWND old_capture = ::SetCapture(::GetDesktopWindow());
  if (!::GetActiveWindow()) {
    (void)old_capture;
    return;
  }
  HWND focus = ::GetFocus();
  WNDPROC old = focus ? (WNDPROC)::SetWindowLongPtrA(focus, GWLP_WNDPROC, (LONG_PTR)&CMenuBar::WndProc) : nullptr;
  if (old) sm_pFocusOldProc = old;
  m_bInMenuLoop = TRUE;
  MSG msg{};
  for (;;) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    // WM_QUIT is consumed by this loop and posted again, otherwise the application's main loop
    // would never see it.
    if (got == 0) {
      ::PostQuitMessage((int)msg.wParam);  // for the outer loop
      break;
    }
    if (got < 0) break;
    // The mouse press that ends the loop is not dispatched, so it only leaves key mode and does
    // not act on the window beneath.
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
        msg.message == WM_NCRBUTTONDOWN || (msg.message == kEndMenuKeyMode && !msg.hwnd))
      break;
    ::DispatchMessageA(&msg);
  }
  m_bInMenuLoop = FALSE;
  // The focus window may have been destroyed during the loop, so it is checked before its
  // procedure is put back. The static pointer is cleared only afterwards, because WndProc needs it
  // until then.
  if (old && ::IsWindow(focus)) ::SetWindowLongPtrA(focus, GWLP_WNDPROC, (LONG_PTR)old);
  if (old) sm_pFocusOldProc = nullptr;
  ::ReleaseCapture();
  UnActivateMenu();
  m_bMenuKeyDown = FALSE;
}

}  // namespace ZYNS
