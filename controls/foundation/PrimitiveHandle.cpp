/*
 * Routes a host window's messages into its tree of elements and supplies the off-screen bitmap a
 * paint draws into. Mouse messages go through HitTest to the deepest element under the point, with
 * the hover element remembered between moves; key-downs follow the window's focus record from
 * CFocusMgr; show, scroll, wheel and timer messages walk the top-level children. A paint
 * constructs a CPrimitiveDC, draws with DrawView and finishes with its BitBlt. The bitmaps live in
 * a per-thread list, where a busy flag keeps a nested paint from drawing into the bitmap of the
 * paint around it.
 */
#include "PrimitiveHandle.h"

#include <plat/gdi_internal.h>

#include <algorithm>
#include <vector>

#include "BasicPrimitive.h"
#include "FocusMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ProcessHelper.h"
#include "TipsHandle.h"

namespace ZYNS {

namespace {

// The words are sign-extended because coordinates can be negative, for instance with the mouse
// captured: 0xFFFF gives -1, not 65535.
CPoint PointOf(LPARAM lParam) { return CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)); }

CPrimitive* ElementOf(CListNode* node) { return node ? node->AsPrimitive() : nullptr; }

// Depth-first hit below `parent`, top-most child first; hidden and disabled subtrees are skipped.
CPrimitive* HitBelow(const CTreeNode* parent, const CPoint& pt) {
  // A child must contain the point before its own children are tried, so a descendant sticking out
  // of its parent's rectangle is not hit there. When no descendant matches, the child itself is
  // the hit.
  for (CListNode* n = parent->GetEndChild(); n; n = n->GetLast()) {
    CPrimitive* child = ElementOf(n);
    if (!child || !child->IsShow() || child->IsDisable() || !child->PtInRect(pt)) continue;
    CPrimitive* deeper = HitBelow(child, pt);
    return deeper ? deeper : child;
  }
  return nullptr;
}

}  // namespace

CPrimitiveHandle::CPrimitiveHandle() { SetRootNode(this); }

CPrimitiveHandle::~CPrimitiveHandle() { SetRootNode(nullptr); }

void CPrimitiveHandle::DestoryChild(CLayerList* child) {
  if (child && static_cast<CLayerList*>(m_pHoverElement) == child) m_pHoverElement = nullptr;
}

CPrimitive* CPrimitiveHandle::HitTest(const CPoint& point) {
  if (!IsChild() || !::IsWindow(GetWnd())) return nullptr;
  return HitBelow(this, point);
}

void CPrimitiveHandle::DrawView(CDC* pDC) {
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
    CPrimitive* child = ElementOf(n);
    if (child && child->IsShow()) child->Draw(pDC);
  }
}

void CPrimitiveHandle::DrawView(CDC* pDC, const CRect& area) {
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
    CPrimitive* child = ElementOf(n);
    if (!child || !child->IsShow()) continue;
    CRect meet;
    if (meet.IntersectRect(&child->GetRect(), &area)) child->Draw(pDC);
    else child->LeaveDrawState(pDC);  // the elements after it look as in a whole paint
  }
}

void CPrimitiveHandle::SendMouse(CPrimitive* element, UINT message, CPoint point, LRESULT* result) {
  if (element) element->DoMouseMessage(message, point, result);
}

void CPrimitiveHandle::OnMouseMove(WPARAM wParam, CPoint point, LRESULT* result) {
  bool synthetic = wParam == (WPARAM)-1;
  // WM_MOUSELEAVE arrives once per TrackMouseEvent request, so the first real move after a leave
  // must ask again. The posted move with wParam -1 must not, since the pointer has already gone.
  if (!m_nTracking && !synthetic) {
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, GetWnd(), 1};
    m_nTracking = ::TrackMouseEvent(&tme) ? 1 : 0;
    ZYNS::SetCursor(GetOwnerWnd(), ::LoadCursorA(nullptr, IDC_ARROW));
  }
  if (!m_nTracking && synthetic) {
    if (m_pHoverElement && IsPrimitiveValid(m_pHoverElement)) SendMouse(m_pHoverElement, WM_MOUSELEAVE, point, result);
    m_pHoverElement = nullptr;
    return;
  }
  CPrimitive* hit = HitTest(point);
  // The new element hears WM_MOUSEHOVER before the old one hears WM_MOUSELEAVE. The hover handler
  // may destroy the old element, hence the registry check before the second call.
  if (hit != m_pHoverElement) {
    SendMouse(hit, WM_MOUSEHOVER, point, result);
    if (m_pHoverElement && IsPrimitiveValid(m_pHoverElement)) SendMouse(m_pHoverElement, WM_MOUSELEAVE, point, result);
    m_pHoverElement = hit;
  }
  SendMouse(hit, WM_MOUSEMOVE, point, result);
}

int CPrimitiveHandle::HandMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CPoint point = PointOf(lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, point, result);
      return 1;
    case WM_MOUSELEAVE:
      // The leave is turned into a posted move with wParam -1, on which OnMouseMove says goodbye
      // to the hover element. If a real move gets in first, tracking is on again and the posted
      // one is hit-tested at (-1, -1) like an ordinary move.
      m_nTracking = 0;
      ::PostMessageA(GetWnd(), WM_MOUSEMOVE, (WPARAM)-1, (LPARAM)-1);
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
      HWND hwnd = GetWnd();
      if (::IsWindow(hwnd)) ::SetFocus(hwnd);
      SendMouse(HitTest(point), message, point, result);
      return 1;
    }
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP: {
      // Non-client messages carry screen coordinates. Subtracting the window's corner makes them
      // window-relative: with the window at (100, 50), the screen point (130, 60) becomes (30,
      // 10).
      RECT wr{};
      ::GetWindowRect(GetWnd(), &wr);
      point.Offset(-wr.left, -wr.top);
      SendMouse(HitTest(point), message, point, result);
      return 1;
    }
    default:
      return 0;
  }
}

st_focus_info* CPrimitiveHandle::FocusInfo() { return CFocusMgr::Get().GetFocusInfo(GetWnd()); }

int CPrimitiveHandle::TabSwitchFocus(int backwards) { return CFocusMgr::TabSwitch(FocusInfo(), backwards != 0); }

int CPrimitiveHandle::TabSwitchFocus(st_focus_info* info) {
  return CFocusMgr::TabSwitch(info, IsHotKeyDown(VK_SHIFT) != 0);
}

int CPrimitiveHandle::HandKeysMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Key-ups ignore the element focus: the top-level children are asked in child order until one
  // handles it. The message counts as consumed even when none does.
  if (message == WM_KEYUP) {
    for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
      CPrimitive* child = ElementOf(n);
      if (child && child->DoKeyMessage(WM_KEYUP, (UINT)wParam, (UINT)lParam, result)) break;
    }
    return 1;
  }
  if (message != WM_KEYDOWN) return 0;
  st_focus_info* info = FocusInfo();
  if (!info) return 0;
  // Tab is consumed even when the focus could not move; the caller sees the difference only in the
  // result, which is then 0.
  if (wParam == VK_TAB) {
    int moved = TabSwitchFocus(info);
    if (result) *result = moved;
    return 1;
  }
  if (info->focus) return info->focus->element->DoKeyMessage(WM_KEYDOWN, (UINT)wParam, (UINT)lParam, result);
  if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN) {
    TabSwitchFocus(info);
    return 1;
  }
  return 0;
}

int CPrimitiveHandle::HandOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_SHOWWINDOW:
      for (CListNode* n = get_first_child(); n; n = n->GetNext())
        if (CPrimitive* child = ElementOf(n)) child->DoShowWindow((BOOL)wParam);
      return 0;
    case WM_NCHITTEST:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
        CPrimitive* child = ElementOf(n);
        if (!child) continue;
        int done = 0;
        if (message == WM_NCHITTEST) done = child->DoNcHitTestMessage(PointOf(lParam), result);
        else if (message == WM_MOUSEWHEEL)
          done = child->DoMouseWheelMessage(LOWORD(wParam), (short)HIWORD(wParam), (short)LOWORD(lParam),
                                            (short)HIWORD(lParam), result);
        else done = child->DoScrollMessage(message, LOWORD(wParam), HIWORD(wParam), lParam);
        if (done) return 1;
      }
      return 0;
    default:
      break;
  }
  // The id is tested for zero first, because an unset id would otherwise match message 0
  // (WM_NULL). The timer id below is guarded the same way.
  if (::show_ctrl_tips && message == ::show_ctrl_tips) {
    CTipsHandle::ShowLiveTips(wParam);  // a handle that died meanwhile is not used
    return 1;
  }
  if (::timer && message == ::timer) {
    // the element is found among the top-level children by address before it is used
    for (CListNode* n = get_first_child(); n; n = n->GetNext())
      if ((LPARAM)static_cast<CLayerList*>(static_cast<CTreeNode*>(n)) == lParam ||
          (LPARAM)(void*)ElementOf(n) == lParam) {
        if (CPrimitive* child = ElementOf(n)) child->DoTimer((UINT)wParam);
        return 1;
      }
    return 0;
  }
  return DoOtherMessage(message, wParam, lParam, result) ? 1 : 0;
}

// ---- CPrimitiveDC ---------------------------------------------------------------------------
namespace {

// The paint bitmaps kept between paints of this thread, one per client size (newest first):
// a repaint fills the whole bitmap (or the part it copies), so what a kept one held never shows.
struct KeptBitmaps {
  static constexpr size_t kMax = 3;
  struct Entry {
    HBITMAP bmp;
    SIZE size;
    bool busy;
  };
  std::vector<Entry> entries;
  ~KeptBitmaps() {
    for (const Entry& e : entries) ::DeleteObject(e.bmp);
  }
  // A bitmap of the size not in use by an enclosing paint; null when none can be made.
  HBITMAP Take(SIZE size) {
    // A reused entry moves to the front, which keeps the list in order of last use so that
    // trimming starts with the stalest bitmap.
    for (size_t i = 0; i < entries.size(); ++i) {
      Entry e = entries[i];
      if (e.busy || e.size.cx != size.cx || e.size.cy != size.cy) continue;
      entries.erase(entries.begin() + (ptrdiff_t)i);
      e.busy = true;
      entries.insert(entries.begin(), e);
      return e.bmp;
    }
    HDC screen = ::GetDC(nullptr);
    HBITMAP bmp = screen ? ::CreateCompatibleBitmap(screen, size.cx, size.cy) : nullptr;
    if (screen) ::ReleaseDC(nullptr, screen);
    // For a zero width or height GDI returns a 1 by 1 monochrome stock bitmap, which must not
    // enter the list as a kept one.
    if (!bmp || size.cx < 1 || size.cy < 1) return bmp;  // an empty client gets the stock bitmap
    entries.insert(entries.begin(), Entry{bmp, size, true});
    // Trims from the tail: with four entries only index 3 is looked at and deleted. Busy entries
    // stay, so deeply nested paints can hold the list above kMax for a while.
    for (size_t i = entries.size(); i-- > kMax;) {
      if (entries[i].busy) continue;
      ::DeleteObject(entries[i].bmp);
      entries.erase(entries.begin() + (ptrdiff_t)i);
    }
    return bmp;
  }
  void Give(HBITMAP bmp) {
    for (Entry& e : entries)
      if (e.bmp == bmp) e.busy = false;
  }
};
// Being thread-local, the list needs no lock, but a CPrimitiveDC must be destroyed on the thread
// that constructed it or its entry stays busy.
thread_local KeptBitmaps kept_bitmaps;

SIZE ClientSize(HWND hwnd) {
  RECT rc{};
  ::GetClientRect(hwnd, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

}  // namespace

CPrimitiveDC::CPrimitiveDC(HWND hwnd)
    : CMDC(kept_bitmaps.Take(ClientSize(hwnd))), m_pDC(CDC::FromHandle(GetDC())) {
  // The handle from Take went straight into the base constructor, so it is read back from the
  // context here for the destructor to release.
  m_hKept = (HBITMAP)::GetCurrentObject(GetDC(), OBJ_BITMAP);
  FillBackgroud();
}

CPrimitiveDC::CPrimitiveDC(HWND hwnd, const RECT& area)
    : CMDC(kept_bitmaps.Take(ClientSize(hwnd))), m_pDC(CDC::FromHandle(GetDC())) {
  m_hKept = (HBITMAP)::GetCurrentObject(GetDC(), OBJ_BITMAP);
  const SIZE size = ClientSize(hwnd);
  const RECT client{0, 0, size.cx, size.cy};
  ::IntersectRect(&m_rcArea, &area, &client);
  // An area that covers the whole client counts as a full paint, which leaves the hand-over path
  // in BitBlt open to it.
  m_bPart = !::EqualRect(&m_rcArea, &client);
  // The clip has to be in place before the fill, or the fill would cover the whole bitmap and not
  // just the area.
  if (m_bPart) ::IntersectClipRect(GetDC(), m_rcArea.left, m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
  FillBackgroud();
}

CPrimitiveDC::~CPrimitiveDC() { kept_bitmaps.Give(m_hKept); }

void CPrimitiveDC::BitBlt(HDC target, HWND wnd) {
  SIZE sz{};
  if (!target || !GetMembmpSize(sz)) return;
  RECT rc{};
  ::GetClientRect(wnd, &rc);
  // The window may have been resized since the bitmap was made, so the smaller extent wins: a 200
  // by 100 bitmap and a 300 by 80 client copy 200 by 80.
  int w = std::min<int>(rc.right - rc.left, sz.cx), h = std::min<int>(rc.bottom - rc.top, sz.cy);
  if (m_bPart) {
    const RECT& a = m_rcArea;
    if (a.right > a.left && a.bottom > a.top)
      ::BitBlt(target, a.left, a.top, a.right - a.left, a.bottom - a.top, GetDC(), a.left, a.top, SRCCOPY);
    return;
  }
  plat::gdi_blt_handover(target, rc.left, rc.top, w, h, GetDC(), 0, 0);
}

void CPrimitiveDC::FillBackgroud() {
  const CColorProperty* color = gdi_mgr.GetColorProperty(0);
  FillSolidMemDC(color ? color->GetColor() : RGB(0, 0, 0));
}

}  // namespace ZYNS
