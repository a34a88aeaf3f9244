#include "MenuEx.h"

#include "MenuBar.h"

#include <algorithm>
#include <climits>

namespace ZYNS {

UINT CMenuEx::sm_uMsgMenuShow = ::RegisterWindowMessageA("CMenuEx::sm_uMsgMenuShow");
UINT CMenuEx::sm_uMsgMenuItemState = ::RegisterWindowMessageA("CMenuEx::sm_uMsgMenuItemState");
UINT CMenuEx::sm_uMsgMenuCommand = ::RegisterWindowMessageA("CMenuEx::sm_uMsgMenuCommand");
CMenuEx* CMenuEx::m_pRootMenu = nullptr;
CMenuEx* CMenuEx::m_pCurMenu = nullptr;
bool CMenuEx::sm_bTracking = false;
HWND CMenuEx::sm_hMsgWnd = nullptr;
WNDPROC CMenuEx::sm_pOldProc = nullptr;

namespace {
constexpr UINT kCloseMenu = 0x401;  // thread message ending the loop

// Keyboard and pointer input (0xA0-0xAD: the non-client pointer messages), which the menu loop handles itself or passes on by its rules.
bool IsInputMessage(UINT m) {
  return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
         (m >= WM_NCMOUSEMOVE && m <= 0x00AD) || (m >= WM_NCMOUSEHOVER && m <= WM_MOUSELEAVE);
}
}  // namespace

IMPLEMENT_DYNAMIC(CMenuEx, CWnd)

BEGIN_MESSAGE_MAP(CMenuEx, CPopupWnd)
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CMenuEx::CMenuEx() {
  SetBorderColor(RGB(17, 17, 17));
  SetItemBackColor(RGB(255, 255, 255));
  SetSelItemBackColor(RGB(192, 221, 252));
  SetImageBackColor(RGB(240, 240, 240));
  SetArrowColor(RGB(0, 0, 0));
}

CMenuEx::~CMenuEx() {
  Clear();
  delete[] m_pArrows;
  for (HBRUSH b : {m_hBorderBrush, m_hItemBackBrush, m_hSelItemBackBrush, m_hImageBackBrush, m_hArrowBrush})
    if (b) ::DeleteObject(b);
  if (m_pCurMenu == this) m_pCurMenu = nullptr;
  if (m_pRootMenu == this) m_pRootMenu = nullptr;
}

void CMenuEx::SetBrush(HBRUSH& brush, COLORREF c) {
  if (brush) ::DeleteObject(brush);
  brush = ::CreateSolidBrush(c);
}

void CMenuEx::SetGdi(const tagMenuGdiInfo& info) {
  SetBorderColor(info.crBorder);
  SetItemBackColor(info.crItemBack);
  SetSelItemBackColor(info.crSelItemBack);
  SetImageBackColor(info.crImageBack);
  SetArrowColor(info.crArrow);
  SetTextColor(info.crText);
  SetSelTextColor(info.crSelText);
  SetDisableTextColor(info.crDisableText);
  SetSeparateColor(info.crSeparate);
  SetFont(info.hFont);
  SetItemHeight(info.nItemHeight);
  SetImage(info.pImage);
}

void CMenuEx::Init() {
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  style &= ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, style);
  LONG ex = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
}

// ---- items -------------------------------------------------------------------------------------
BOOL CMenuEx::InsertMenuA(CMenuItemBase* item, int position) {
  if (!item) return FALSE;
  CAutoLock lock(m_lock);
  item->SetOwnerMenu(this);
  if (position < 0 || position >= (int)m_items.size())
    m_items.push_back(item);
  else
    m_items.insert(m_items.begin() + position, item);
  return TRUE;
}

void CMenuEx::DeleteItem(int index) {
  CAutoLock lock(m_lock);
  if (index < 0 || index >= (int)m_items.size()) return;
  CMenuItemBase* item = m_items[index];
  m_items.erase(m_items.begin() + index);
  if (item == m_pSelItem) m_pSelItem = nullptr;
  item->Delete();
}

CMenuItemBase* CMenuEx::GetItem(int index) {
  CAutoLock lock(m_lock);
  return (index < 0 || index >= (int)m_items.size()) ? nullptr : m_items[index];
}

int CMenuEx::GetItemCount() {
  CAutoLock lock(m_lock);
  return (int)m_items.size();
}

void CMenuEx::Clear() {
  CAutoLock lock(m_lock);
  m_pSelItem = nullptr;
  for (CMenuItemBase* item : m_items) item->Delete();
  m_items.clear();
}

// ---- geometry ----------------------------------------------------------------------------------
void CMenuEx::CalcClientSize(CSize& size) {
  int width = m_nMinItemWidth;
  int height = 2 * m_szBorder.cy;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CMenuItemBase* item = GetItem(i);
    width = std::max(width, item->CalcWidth());
    height += item->GetHeight();
  }
  m_nItemWidth = width;
  size = CSize(width + 2 * m_szBorder.cx, height);
}

void CMenuEx::ArrowRect(int direction, CRect& out) {
  CRect c;
  GetClientRect(&c);
  if (direction == 0)
    out.SetRect(m_szBorder.cx, m_szBorder.cy, c.right - m_szBorder.cx, m_szBorder.cy + m_nScrollArrowHeight);
  else
    out.SetRect(m_szBorder.cx, c.bottom - m_szBorder.cy - m_nScrollArrowHeight, c.right - m_szBorder.cx,
                c.bottom - m_szBorder.cy);
}

void CMenuEx::GetItemClientRect(CRect& out) {
  CRect c;
  GetClientRect(&c);
  int a = m_bScroll ? m_nScrollArrowHeight : 0;
  out.SetRect(m_szBorder.cx, m_szBorder.cy + a, c.right - m_szBorder.cx, c.bottom - m_szBorder.cy - a);
}

BOOL CMenuEx::GetItemRect(CMenuItemBase* item, CRect& out) {
  int y = m_szBorder.cy + (m_bScroll ? m_nScrollArrowHeight : 0) + m_nScrollOffset;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    CMenuItemBase* it = GetItem(i);
    int h = it->GetHeight();
    if (it == item) {
      out.SetRect(m_szBorder.cx, y, m_szBorder.cx + m_nItemWidth, y + h);
      return TRUE;
    }
    y += h;
  }
  return FALSE;
}

CMenuItemBase* CMenuEx::HitTestPoint(CPoint pt) {
  if (m_bScroll && m_pArrows) {
    CRect r;
    for (int d = 0; d < 2; ++d) {
      ArrowRect(d, r);
      if (r.PtInRect(pt)) return &m_pArrows[d];
    }
  }
  CRect area;
  GetItemClientRect(area);
  int y = area.top + m_nScrollOffset;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    if (y >= area.bottom) break;
    CMenuItemBase* it = GetItem(i);
    int h = it->GetHeight();
    CRect r(m_szBorder.cx, y, m_szBorder.cx + m_nItemWidth, y + h);
    if (r.PtInRect(pt)) return it;
    y += h;
  }
  return nullptr;
}

CMenuEx* CMenuEx::HitTestPoint(CPoint screen, CMenuEx* menu) {
  while (menu && menu->IsShow()) {
    CRect w;
    menu->GetWindowRect(&w);
    if (w.PtInRect(screen)) return menu;
    CMenuItem* parent = menu->GetParentMenuItem();
    menu = parent ? parent->GetOwnerMenu() : nullptr;
  }
  return nullptr;
}

// ---- painting ----------------------------------------------------------------------------------
void CMenuEx::DoPaint(CDC* pDC) {
  HDC dc = pDC->GetSafeHdc();
  CRect c;
  GetClientRect(&c);
  if (m_bScroll && m_pArrows) {
    CRect r;
    for (int d = 0; d < 2; ++d) {
      ArrowRect(d, r);
      m_pArrows[d].Draw(dc, r);
    }
  }
  CRect area;
  GetItemClientRect(area);
  int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  int y = area.top + m_nScrollOffset;
  for (int i = 0, n = GetItemCount(); i < n; ++i) {
    if (y >= area.bottom) break;
    CMenuItemBase* it = GetItem(i);
    int h = it->GetHeight();
    if (y + h > area.top) it->Draw(dc, CRect(m_szBorder.cx, y, m_szBorder.cx + m_nItemWidth, y + h));
    y += h;
  }
  ::RestoreDC(dc, saved);
  ::FrameRect(dc, &c, m_hBorderBrush);
}

void CMenuEx::Refresh() {
  if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- show and hide -----------------------------------------------------------------------------
BOOL CMenuEx::ShowMenu(UINT flags, const CRect& R) {
  if (!::IsWindow(m_hWnd)) Create();
  if (::IsWindow(sm_hMsgWnd)) ::SendMessageA(sm_hMsgWnd, sm_uMsgMenuShow, (WPARAM)this, 0);
  const int W = ::GetSystemMetrics(SM_CXSCREEN);
  const int H = ::GetSystemMetrics(SM_CYSCREEN);
  CSize sz;
  CalcClientSize(sz);
  int cx = sz.cx, cy = sz.cy;
  if (cy > H - 10) {
    m_bScroll = TRUE;
    cy = H - 10;
    if (!m_pArrows) {
      m_pArrows = new CMenuScrollArrow[2];
      for (int d = 0; d < 2; ++d) {
        m_pArrows[d].m_nDirection = d;
        m_pArrows[d].SetOwnerMenu(this);
      }
    }
    m_pArrows[0].m_bDisable = TRUE;
    m_pArrows[1].m_bDisable = FALSE;
  } else {
    m_bScroll = FALSE;
  }
  m_nScrollOffset = 0;

  int x = 0, y = 0;
  auto side_y = [&] {
    y = R.top - 1;
    if (y + cy > H) {
      y = R.bottom - cy + 1;
      if (y < 0) y = H - cy;
    }
  };
  auto aligned_x = [&] {
    x = R.left;
    if (x < 0)
      x = 0;
    else if (x + cx > W)
      x = W - cx;
  };
  if (flags & em_menu_right) {
    x = (W - R.right < cx + 2) ? R.left - cx - 2 : R.right + 2;
    side_y();
  } else if (flags & em_menu_left) {
    x = (R.left < cx + 2) ? R.right + 2 : R.left - cx - 2;
    side_y();
  } else if (flags & em_menu_above) {
    aligned_x();
    y = R.top - cy;
    if (y < 0) {
      y = R.bottom;
      if (y + cy > H) y = 0;
    }
  } else if (flags & em_menu_below) {
    aligned_x();
    y = R.bottom;
    if (y + cy > H) {
      y = R.top - cy;
      if (y < 0) y = H - cy;
    }
  }

  if (::IsWindow(sm_hMsgWnd)) {
    for (int i = 0, n = GetItemCount(); i < n; ++i)
      if (auto* item = dynamic_cast<CMenuItem*>(GetItem(i)))
        ::SendMessageA(sm_hMsgWnd, sm_uMsgMenuItemState, (WPARAM)item, 0);
  }
  SetCurMenu(this);
  ::SetLayeredWindowAttributes(m_hWnd, 0, 0, LWA_ALPHA);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, cx, cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
  return TRUE;
}

void CMenuEx::HideMenu() {
  if (m_pSelItem && m_pSelItem->GetChildMenu()) m_pSelItem->GetChildMenu()->HideMenu();
  m_pSelItem = nullptr;
  SetCurMenu(m_pParentItem ? m_pParentItem->GetOwnerMenu() : nullptr);
  if (!::IsWindow(m_hWnd)) return;
  ::SetLayeredWindowAttributes(m_hWnd, 0, 200, LWA_ALPHA);
  ::SetLayeredWindowAttributes(m_hWnd, 0, 50, LWA_ALPHA);
  ::ShowWindow(m_hWnd, SW_HIDE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- selection ---------------------------------------------------------------------------------
void CMenuEx::SelItem(CMenuItem* item) {
  if (m_pSelItem && m_pSelItem->GetChildMenu() && m_pSelItem->GetChildMenu()->IsShow())
    m_pSelItem->GetChildMenu()->HideMenu();
  m_pSelItem = item;
  Refresh();
}

namespace {
CMenuItem* ValidItem(CMenuEx* menu, CMenuItem* from, int step) {
  const int n = menu->GetItemCount();
  if (n == 0) return nullptr;
  int start = -1;
  for (int i = 0; from && i < n; ++i)
    if (menu->GetItem(i) == from) start = i;
  if (start < 0) start = step > 0 ? -1 : n;
  // n steps reach every item once, the given one last.
  for (int k = 1; k <= n; ++k) {
    int i = ((start + step * k) % n + n) % n;
    auto* item = dynamic_cast<CMenuItem*>(menu->GetItem(i));
    if (item && !item->IsDisable()) return item;
  }
  return nullptr;
}
}  // namespace

CMenuItem* CMenuEx::GetNextValidItem(CMenuItem* item) { return ValidItem(this, item, 1); }
CMenuItem* CMenuEx::GetLastValidItem(CMenuItem* item) { return ValidItem(this, item, -1); }

// ---- scrolling ---------------------------------------------------------------------------------
// Each step aligns the first item crossing the edge, separators included, so it always moves.
BOOL CMenuEx::ScrollMenuItem(int up) {
  if (!m_bScroll || !m_pArrows) return FALSE;
  CRect area;
  GetItemClientRect(area);
  const int n = GetItemCount();
  int y = area.top + m_nScrollOffset;
  BOOL result = FALSE;
  for (int i = 0; i < n; ++i) {
    int h = GetItem(i)->GetHeight();
    if (up && y + h >= area.top) {
      m_nScrollOffset += area.top - y;
      m_pArrows[1].m_bDisable = FALSE;
      if (m_nScrollOffset >= 0) {
        m_nScrollOffset = 0;
        m_pArrows[0].m_bDisable = TRUE;
      } else {
        result = TRUE;
      }
      break;
    }
    if (!up && y + h > area.bottom) {
      m_nScrollOffset -= y + h - area.bottom;
      m_pArrows[0].m_bDisable = FALSE;
      if (i == n - 1)
        m_pArrows[1].m_bDisable = TRUE;
      else
        result = TRUE;
      break;
    }
    y += h;
  }
  Refresh();
  return result;
}

// ---- the modal loop ----------------------------------------------------------------------------
void CMenuEx::CloseMenu() { ::PostThreadMessageA(::GetCurrentThreadId(), kCloseMenu, 0, 0); }

void CMenuEx::SendMsg(UINT message, WPARAM wParam, LPARAM lParam) {
  ::PostThreadMessageA(::GetCurrentThreadId(), message, wParam, lParam);
}

BOOL CMenuEx::IsShowLeftEnd() {
  if (!m_pCurMenu || !m_pCurMenu->m_pParentItem) return TRUE;
  CMenuEx* parent = m_pCurMenu->m_pParentItem->GetOwnerMenu();
  return !parent || !parent->IsShow();
}

BOOL CMenuEx::IsShowRightEnd() {
  return !m_pCurMenu || !m_pCurMenu->m_pSelItem || !m_pCurMenu->m_pSelItem->GetChildMenu();
}

LRESULT CALLBACK CMenuEx::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) CloseMenu();
  return ::CallWindowProcA(sm_pOldProc, hwnd, message, wParam, lParam);
}

void CMenuEx::DblclkItem(CMenuItem* item) {
  CloseMenu();
  ::PostMessageA(sm_hMsgWnd, sm_uMsgMenuCommand, (WPARAM)item, 0);
}

void CMenuEx::ShowChild(CMenuItem* item, BOOL select_first) {
  CMenuEx* child = item->GetChildMenu();
  CRect r;
  if (!child || !GetItemRect(item, r)) return;
  ClientToScreen(&r);
  child->ShowMenu(em_menu_right, r);
  if (select_first) child->SelItem(child->GetNextValidItem(nullptr));
}

void CMenuEx::ScrollIntoView(CMenuItem* item) {
  if (!item || !m_bScroll) return;
  CRect area, r;
  GetItemClientRect(area);
  // Every step moves by at least one item, so the item count bounds the steps.
  for (int i = 0, n = GetItemCount(); i <= n && GetItemRect(item, r) && r.top < area.top; ++i)
    if (!ScrollMenuItem(1)) break;
  for (int i = 0, n = GetItemCount(); i <= n && GetItemRect(item, r) && r.bottom > area.bottom; ++i)
    if (!ScrollMenuItem(0)) break;
}

BOOL CMenuEx::PopupMouseMoveHandle(CPoint pt) {
  if (!IsShow()) return FALSE;
  CRect w;
  GetWindowRect(&w);
  if (!w.PtInRect(pt)) {
    CMenuEx* parent = m_pParentItem ? m_pParentItem->GetOwnerMenu() : nullptr;
    if (parent) parent->PopupMouseMoveHandle(pt);
    return TRUE;
  }
  CPoint c = pt;
  ScreenToClient(&c);
  CMenuItemBase* hit = HitTestPoint(c);
  if (!hit) return TRUE;
  auto* item = dynamic_cast<CMenuItem*>(hit);
  if (!item || item->IsDisable()) {
    SelItem(nullptr);
    return TRUE;
  }
  CMenuEx* child = item->GetChildMenu();
  if (item == m_pSelItem) {
    if (child && child->IsShow() && child->GetSelItem())
      child->SelItem(nullptr);
    else if (child && !child->IsShow())
      ShowChild(item, FALSE);
    return FALSE;
  }
  SelItem(item);
  if (child) ShowChild(item, FALSE);
  return TRUE;
}

BOOL CMenuEx::PopupMouseDownHandle(CPoint pt) {
  CMenuEx* menu = HitTestPoint(pt, this);
  if (!menu) return FALSE;
  CPoint c = pt;
  menu->ScreenToClient(&c);
  if (auto* arrow = dynamic_cast<CMenuScrollArrow*>(menu->HitTestPoint(c)); arrow && !arrow->m_bDisable) {
    arrow->m_bPressed = TRUE;
    menu->ScrollMenuItem(arrow->m_nDirection == 0);
  }
  return TRUE;
}

BOOL CMenuEx::PopupMouseUpHandle(CPoint pt) {
  if (!IsShow()) return FALSE;
  CRect w;
  GetWindowRect(&w);
  if (!w.PtInRect(pt)) {
    CMenuEx* parent = m_pParentItem ? m_pParentItem->GetOwnerMenu() : nullptr;
    if (!m_pParentItem || (parent && parent->PopupMouseUpHandle(pt))) CloseMenu();
    return TRUE;
  }
  CPoint c = pt;
  ScreenToClient(&c);
  CMenuItemBase* hit = HitTestPoint(c);
  if (!hit) return TRUE;
  if (auto* arrow = dynamic_cast<CMenuScrollArrow*>(hit)) {
    if (!arrow->m_bDisable) {
      arrow->m_bPressed = FALSE;
      Refresh();
    }
    return TRUE;
  }
  auto* item = dynamic_cast<CMenuItem*>(hit);
  if (!item) return TRUE;
  if (item->IsDisable()) return FALSE;
  if (item == m_pSelItem) {
    if (CMenuEx* child = item->GetChildMenu()) {
      CMenuItem* grand = child->GetSelItem();
      if (grand && grand->GetChildMenu() && grand->GetChildMenu()->IsShow()) grand->GetChildMenu()->HideMenu();
    } else {
      DblclkItem(item);
    }
    return FALSE;
  }
  SelItem(item);
  if (item->GetChildMenu()) ShowChild(item, FALSE);
  return TRUE;
}

BOOL CMenuEx::PopupKeyBoardHandle(UINT key) {
  CMenuEx* cm = m_pCurMenu;
  if (!cm) return FALSE;
  CMenuItem* sel = cm->m_pSelItem;
  switch (key) {
    case VK_RETURN:
      if (sel) cm->DblclkItem(sel);
      return TRUE;
    case VK_LEFT: {
      if (IsShowLeftEnd()) return FALSE;
      cm->HideMenu();
      return TRUE;
    }
    case VK_RIGHT:
      if (IsShowRightEnd()) return FALSE;
      cm->ShowChild(sel, TRUE);
      return TRUE;
    case VK_UP:
    case VK_DOWN: {
      CMenuItem* next = key == VK_UP ? cm->GetLastValidItem(sel) : cm->GetNextValidItem(sel);
      cm->SelItem(next);
      cm->ScrollIntoView(next);
      return TRUE;
    }
    default:
      break;
  }
  // Virtual-key codes: only 'A' to 'Z' are letters (0x61 to 0x7A are the keypad and F keys).
  if (key < 'A' || key > 'Z') return TRUE;
  for (int i = 0, n = cm->GetItemCount(); i < n; ++i) {
    auto* item = dynamic_cast<CMenuItem*>(cm->GetItem(i));
    if (!item || !item->IsHotKeyEqual((char)key)) continue;
    if (item->IsDisable()) return TRUE;
    if (item->GetChildMenu()) {
      cm->SelItem(item);
      cm->ShowChild(item, TRUE);
    } else {
      cm->DblclkItem(item);
    }
    return TRUE;
  }
  return TRUE;
}

int CMenuEx::TrackPopupMenu(UINT flags, const CRect& anchor, HWND msg_wnd, HWND pass_wnd, HWND focus_wnd) {
  sm_hMsgWnd = msg_wnd;
  if (!::GetActiveWindow()) return 0;
  HWND focus = ::IsWindow(focus_wnd) ? focus_wnd : ::GetFocus();
  if (!focus) return 0;
  ::SetFocus(focus);
  if (::IsWindow(msg_wnd)) ::SendMessageA(msg_wnd, WM_MOUSELEAVE, 0, 0);
  WNDPROC old = (WNDPROC)::SetWindowLongPtrA(focus, GWLP_WNDPROC, (LONG_PTR)&CMenuEx::WndProc);
  if (!old) return 0;
  sm_pOldProc = old;

  m_pRootMenu = this;
  sm_bTracking = true;
  ShowMenu(flags, anchor);
  // The desktop capture of the original changes nothing here: the loop sees the pointer
  // through the menus' own messages and learns of outside clicks from WM_KILLFOCUS.

  MSG msg{};
  POINT last{INT_MIN, INT_MIN};
  bool press_inside = false;
  bool outside = false;
  MSG press{};
  for (;;) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage((int)msg.wParam);  // for the outer loop
      break;
    }
    if (got < 0) break;
    CMenuEx* cur = m_pCurMenu ? m_pCurMenu : this;
    bool end = false, dispatch = false;
    switch (msg.message) {
      case WM_MOUSEMOVE:
        if (msg.pt.x != last.x || msg.pt.y != last.y) {
          last = msg.pt;
          cur->PopupMouseMoveHandle(msg.pt);
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCLBUTTONDBLCLK:
      case WM_NCRBUTTONDOWN:
        if (cur->PopupMouseDownHandle(msg.pt)) {
          press_inside = true;
          dispatch = true;
        } else {
          outside = true;
          press = msg;
          end = true;
        }
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        if (press_inside) {
          cur->PopupMouseUpHandle(msg.pt);
          press_inside = false;
        }
        dispatch = true;
        break;
      case WM_MOUSELEAVE:
        if (msg.hwnd) ::SendMessageA(msg.hwnd, WM_MOUSEMOVE, (WPARAM)-1, (LPARAM)-1);
        break;
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE)
          end = true;
        else
          PopupKeyBoardHandle(LOBYTE(msg.wParam));
        break;
      case kCloseMenu:
        if (!msg.hwnd) end = true;
        break;
      default:
        break;
    }
    if (end) break;
    if (!dispatch) {
      switch (msg.message) {
        case WM_PAINT:
        case WM_NCPAINT:
          dispatch = true;
          break;
        case WM_NCMOUSEMOVE:
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
        case WM_MOUSEHOVER:
        case WM_NCHITTEST: {
          POINT cursor;
          ::GetCursorPos(&cursor);
          dispatch = ::IsWindow(pass_wnd) && ::WindowFromPoint(cursor) == pass_wnd;
          break;
        }
        default:
          // timers, posted and cross-thread messages go on as outside the menu
          dispatch = !IsInputMessage(msg.message) && !(msg.message == kCloseMenu && !msg.hwnd);
          break;
      }
    }
    if (dispatch) ::DispatchMessageA(&msg);
  }
  sm_bTracking = false;

  if (::IsWindow(focus)) ::SetWindowLongPtrA(focus, GWLP_WNDPROC, (LONG_PTR)old);
  sm_pOldProc = nullptr;
  HideMenu();
  SetCurMenu(nullptr);  // every menu of the chain is closed
  if (::IsWindow(focus_wnd)) ::PostMessageA(focus_wnd, WM_MOUSELEAVE, 0, 0);
  if (outside) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    HWND target = ::WindowFromPoint(cursor);
    if (target && ::IsWindowVisible(target)) ::PostMessageA(target, press.message, press.wParam, press.lParam);
  }
  HWND bar_owner = CMenuBar::CreateObject()->GetOwner();
  if (::IsWindow(bar_owner)) ::PostMessageA(bar_owner, CMenuBar::sm_uMsgPopupMenu, 1, 0);
  return 0;
}

}  // namespace ZYNS
