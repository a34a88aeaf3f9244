#include "MenuEx.h"

#include <algorithm>

namespace ZYNS {

UINT CMenuEx::sm_uMsgMenuShow = ::RegisterWindowMessageA("CMenuEx::sm_uMsgMenuShow");
UINT CMenuEx::sm_uMsgMenuItemState = ::RegisterWindowMessageA("CMenuEx::sm_uMsgMenuItemState");
UINT CMenuEx::sm_uMsgMenuCommand = ::RegisterWindowMessageA("CMenuEx::sm_uMsgMenuCommand");
CMenuEx* CMenuEx::m_pRootMenu = nullptr;
CMenuEx* CMenuEx::m_pCurMenu = nullptr;
HWND CMenuEx::sm_hMsgWnd = nullptr;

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

}  // namespace ZYNS
