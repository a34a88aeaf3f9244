/*
 * Divides a window area into a tree of nested grids with draggable bars between them. CSplitterMgr
 * holds the tree, the area, the bar sizes and the parent window, and Init has to create the root
 * before messages or updates have an effect. Layout takes two passes: RecalcChildGridSize shares
 * out lengths, then RecalcRect turns lengths into positions and places the bars. A button press
 * goes from WindowMSG through HitTestPoint into the modal RunBarDrag, whose offset MoveBar
 * applies; the parent window then hears of it through a registered message. Tree edits change
 * links and bars, and a later layout settles the positions.
 */
#include "SplitterMgr.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "MDC.h"
#include "ModalLoop.h"

namespace ZYNS {

// Registering the same string again yields the same id, so a parent window in another module can
// obtain it by name.
UINT CSplitterMgr::sm_uMsgSplitterUpdate = ::RegisterWindowMessageA("CSplitterMgr::sm_uMsgSplitterUpdate");

namespace {

constexpr int kMargin = 10;
constexpr int kCursorVert = 30980;  // left-right, for bars between columns
constexpr int kCursorHorz = 30981;  // up-down, for bars between rows

// Looks the module up by the address of this very function, so the cursor resources come from the
// binary that contains this code, be it a DLL or the executable. The reference count is left
// alone, so there is nothing to free.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

}  // namespace

void SetBarCursor(HWND wnd, int barStyle) {
  static std::mutex lock;
  static HCURSOR cached = nullptr;
  static int cachedId = 0;
  std::lock_guard<std::mutex> guard(lock);
  HCURSOR cursor = nullptr;
  if (barStyle == CSplitterBar::E_BAR_HORZ || barStyle == CSplitterBar::E_BAR_VERT) {
    int id = barStyle == CSplitterBar::E_BAR_HORZ ? kCursorHorz : kCursorVert;
    if (cached && cachedId == id) {
      cursor = cached;
    } else if (HCURSOR loaded = ::LoadCursorA(ThisModule(), MAKEINTRESOURCEA(id))) {
      if (cached) ::DestroyCursor(cached);
      cached = cursor = loaded;
      cachedId = id;
    } else {
      // A stock sizing cursor stands in when the module has no such resource. It is not put in the
      // cache, so the next call tries the resource again.
      cursor = ::LoadCursorA(nullptr, barStyle == CSplitterBar::E_BAR_HORZ ? IDC_SIZENS : IDC_SIZEWE);
    }
  } else {
    cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  }
  // With a class cursor set, default WM_SETCURSOR handling would put it back on the next mouse
  // move. Clearing it acts on every window of that class, not just this one.
  if (wnd) ::SetClassLongPtrA(wnd, GCLP_HCURSOR, 0);
  ::SetCursor(cursor);
}

// ---- CSplitterBar -----------------------------------------------------------------------

void CSplitterBar::Draw(HDC dc) {
  // ExtTextOut with ETO_OPAQUE and no text fills the rectangle with the background colour, so no
  // brush has to be created.
  COLORREF old = ::SetBkColor(dc, m_pMgr ? m_pMgr->GetBarColor() : 0);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, this, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

// ---- CSplitterGrid: structure ------------------------------------------------------------

CSplitterGrid::~CSplitterGrid() { ClearBar(); }

// The list is a snapshot, so a caller can unlink or move the children it is walking over without
// losing its place.
std::vector<CSplitterGrid*> CSplitterGrid::Children() const {
  std::vector<CSplitterGrid*> out;
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) out.push_back(static_cast<CSplitterGrid*>(n));
  return out;
}

std::vector<CSplitterGrid*> CSplitterGrid::ShownChildren() const {
  std::vector<CSplitterGrid*> out;
  for (CSplitterGrid* c : Children())
    if (!c->IsHide()) out.push_back(c);
  return out;
}

CSplitterGrid* CSplitterGrid::GetChild(int index) const {
  if (index < 0) return nullptr;
  int i = 0;
  for (CListNode* n = get_first_child(); n; n = n->GetNext(), ++i)
    if (i == index) return static_cast<CSplitterGrid*>(n);
  return nullptr;
}

int CSplitterGrid::GetChildIndex(const CSplitterGrid* grid) const {
  int i = 0;
  for (CListNode* n = get_first_child(); n; n = n->GetNext(), ++i)
    if (n == grid) return i;
  return -1;
}

int CSplitterGrid::GetChildShowCount() const { return static_cast<int>(ShownChildren().size()); }

int CSplitterGrid::BarThickness() const {
  if (!m_pMgr) return 2;
  return IsHorizontal() ? m_pMgr->GetBarWidth() : m_pMgr->GetBarHeight();
}

void CSplitterGrid::AddBar() {
  // A grid's bars share one direction, crossing the direction in which its children are lined up.
  // Bar i belongs behind child i; the new bar gets its rectangle from the next RecalcBarRect.
  auto* bar = new CSplitterBar;
  bar->SetStyle(IsHorizontal() ? CSplitterBar::E_BAR_VERT : CSplitterBar::E_BAR_HORZ);
  bar->SetMgr(m_pMgr);
  m_vBar.push_back(bar);
}

void CSplitterGrid::DeleteBar(int index) {
  if (index < 0 || index >= GetBarCount()) return;
  delete m_vBar[index];
  m_vBar.erase(m_vBar.begin() + index);
}

void CSplitterGrid::ClearBar() {
  for (CSplitterBar* b : m_vBar) delete b;
  m_vBar.clear();
}

void CSplitterGrid::CreateBar() {
  ClearBar();
  // One bar fewer than children: four children get three bars, one child or none gets no bar. The
  // old bars are deleted, so pointers to them must not be kept across this call.
  for (int i = 1; i < GetChildCount(); ++i) AddBar();
}

void CSplitterGrid::InsertChildGrid(CSplitterGrid* sibling, CSplitterGrid* child, E_INSERT_FLAG flag) {
  if (!child) return;
  // Without a sibling the flag picks the end: 0 puts the child in front, anything else at the
  // back.
  if (sibling)
    InsertChild(sibling, child, flag);
  else if (flag == 0)
    AddFrontChild(child);
  else
    AddBackChild(child);
  // Directions alternate from level to level: the child gets the type opposite to this grid's,
  // which RecalcRect later uses to choose its axis.
  if (m_nType != E_GRID_NONE) child->SetType(m_nType == E_GRID_HORZ ? E_GRID_VERT : E_GRID_HORZ);
  if (GetChildCount() > 1) AddBar();
}

void CSplitterGrid::SplitChildGrid(CSplitterGrid* child) {
  int index = GetChildIndex(child);
  if (index < 0) return;
  // The bar is removed while the child still counts. A child gives up the bar behind it, the last
  // one the bar before it: of three children, removing index 0 deletes bar 0 and removing index 2
  // deletes bar 1. An only child gives index -1, which DeleteBar ignores. The child is unlinked,
  // not destroyed.
  DeleteBar(index < GetChildCount() - 1 ? index : index - 1);
  SplitChild(child);
  ChildGridChange();
}

void CSplitterGrid::CalcChildScale() {
  std::vector<CSplitterGrid*> shown = ShownChildren();
  int total = 0;
  for (CSplitterGrid* c : shown) total += IsVertical() ? c->GetHeight() : c->GetWidth();
  // With nothing to divide by, the old scales stay. Otherwise widths of 100 and 300 become 0.25
  // and 0.75.
  if (total <= 0) return;
  for (CSplitterGrid* c : shown)
    c->m_fScale = static_cast<float>(IsVertical() ? c->GetHeight() : c->GetWidth()) / static_cast<float>(total);
}

// ---- CSplitterGrid: layout ---------------------------------------------------------------

void CSplitterGrid::GetGridMinSize(CSize& size) {
  // A hidden grid leaves size untouched, so callers pass in a zero size and read zero back.
  if (IsHide()) return;
  if (!IsChild()) {
    CSize own(0, 0);
    GetMinSize(own);
    size = CSize(own.cx + kMargin, own.cy + kMargin);
    return;
  }
  const int bw = m_pMgr ? m_pMgr->GetBarWidth() : 2, bh = m_pMgr ? m_pMgr->GetBarHeight() : 2;
  CSize total(0, 0);
  bool any = false;
  for (CSplitterGrid* c : Children()) {
    if (c->IsHide()) continue;
    CSize m(0, 0);
    c->GetGridMinSize(m);
    any = true;
    if (IsHorizontal()) {
      total.cx += m.cx + bw;
      total.cy = std::max<LONG>(total.cy, m.cy);
    } else {
      total.cy += m.cy + bh;
      total.cx = std::max<LONG>(total.cx, m.cx);
    }
  }
  // The loop added a bar for every shown child, one more than lies between them. Two columns with
  // minimums 60 and 90 and a bar width of 4 give 64 + 94 - 4 = 154.
  if (any) (IsHorizontal() ? total.cx : total.cy) -= IsHorizontal() ? bw : bh;
  if (IsHorizontal())
    total.cy = std::max<LONG>(total.cy, kMargin);
  else
    total.cx = std::max<LONG>(total.cx, kMargin);
  size = total;
}

int CSplitterGrid::AxisMin(CSplitterGrid* g) const {
  CSize m(0, 0);
  g->GetGridMinSize(m);
  return IsHorizontal() ? m.cx : m.cy;
}

// Clips the rectangle against every ancestor in turn, since a grid can reach beyond its parent
// when space is short. A grid wholly outside ends up empty.
void CSplitterGrid::GetShowRect(CRect& rect) const {
  rect = m_rect;
  CSplitterGrid* parent = GetParentGrid();
  if (!parent) return;
  CRect up;
  parent->GetShowRect(up);
  if (!rect.IntersectRect(&rect, &up)) rect.SetRectEmpty();
}

void CSplitterGrid::RecalcChildGridSize(int mode, CSplitterGrid* keep) {
  if (IsHide() || !IsChild()) return;
  CSize n(m_rect.Width(), m_rect.Height());
  // A reference into n, so taking off the shown bars leaves n holding what the children can share.
  // A bar that no longer fits is not deducted.
  LONG& len = IsHorizontal() ? n.cx : n.cy;
  for (CSplitterBar* b : m_vBar)
    if (!b->IsHide() && len - BarThickness() >= 0) len -= BarThickness();
  RecalcChildGridSize(mode == -1 ? m_nZoomMode : mode, n, keep);
  // The grandchildren are laid out inside the lengths just assigned, each grid by its own zoom
  // mode; the caller's mode and keep apply to this level alone.
  for (CSplitterGrid* c : Children()) c->RecalcChildGridSize(c->m_nZoomMode, nullptr);
}

void CSplitterGrid::RecalcChildGridSize(int mode, const CSize& size, CSplitterGrid* keep) {
  std::vector<CSplitterGrid*> shown = ShownChildren();
  if (shown.empty() || mode == E_RECALC_FIXED) return;
  const int total = IsHorizontal() ? size.cx : size.cy;
  const int across = IsHorizontal() ? size.cy : size.cx;
  std::vector<int> lens, mins;
  for (CSplitterGrid* c : shown) {
    lens.push_back(AxisLength(c));
    mins.push_back(AxisMin(c));
  }
  const size_t count = shown.size();
  if (mode == E_RECALC_LAST) {
    // The difference goes to the last child, and what it cannot give up below its minimum moves on
    // to the one before. Lengths 100, 100, 100 with minimums 60 in a total of 200: the last two
    // drop to 60 and the first to 80.
    int d = total;
    for (int l : lens) d -= l;
    for (size_t i = count; i-- > 0;) {
      if (lens[i] + d >= mins[i]) {
        lens[i] += d;
        break;
      }
      d += lens[i] - mins[i];
      lens[i] = mins[i];
    }
  } else if (mode == E_RECALC_KEEP) {
    // Here t is the space, s the sum of minimums and c the sum of present lengths. The keep child
    // is settled first and taken out of t and c, and the others absorb d. Total 300, minimums 50,
    // a keep child of 200 and two others of 150: keep is cut to 300 - 150 = 150, the last other
    // falls to 50 and the first to 100.
    int t = total, s = 0, c = 0;
    for (size_t i = 0; i < count; ++i) s += mins[i], c += lens[i];
    size_t g = count;
    for (size_t i = 0; i < count; ++i)
      if (shown[i] == keep) g = i;
    // Too little room even for the minimums: the layout is made as if there were just enough, and
    // the children run past the edge.
    if (t < s) {
      t = s;
      if (g < count) {
        c -= lens[g];
        lens[g] = mins[g];
        t -= mins[g];
      }
    } else if (g < count) {
      int a = t - s;
      c -= lens[g];
      if (lens[g] > a) {
        lens[g] = a;
        t -= a;
      } else {
        t -= lens[g];
      }
    }
    int d = t - c;
    const int regular = IsHorizontal() ? E_GRID_VERT : E_GRID_HORZ;
    for (size_t i = count; i-- > 0 && d != 0;) {
      if (i == g) continue;
      // A child whose type does not fit this direction takes the whole remaining difference, with
      // no minimum applied.
      if (shown[i]->GetType() != regular) {
        lens[i] += d;
        d = 0;
        break;
      }
      // A child already below its minimum keeps its present length as the floor, so shrinking
      // never makes it grow.
      int floor = std::min(mins[i], lens[i]);
      int want = lens[i] + d;
      if (want < floor) {
        d = want - floor;
        lens[i] = floor;
      } else {
        lens[i] = want;
        d = 0;
      }
    }
  } else if (mode == E_RECALC_SCALE) {
    // Truncation can leave a few pixels over: two halves of 101 are 50 and 50. RecalcRect gives
    // the rest to the last child.
    for (size_t i = 0; i < count; ++i) lens[i] = static_cast<int>(std::trunc(total * shown[i]->m_fScale));
  } else {
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    SetAxisLength(shown[i], lens[i]);
    if (IsHorizontal())
      shown[i]->SetHeight(across);
    else
      shown[i]->SetWidth(across);
  }
}

void CSplitterGrid::RecalcRect(const CRect& rect) {
  // An empty rectangle, as from a minimized window, is ignored so that the previous layout
  // survives.
  if (rect.IsRectEmpty()) return;
  m_rect = rect;
  const int bw = m_pMgr ? m_pMgr->GetBarWidth() : 2, bh = m_pMgr ? m_pMgr->GetBarHeight() : 2;
  CPoint p = m_rect.TopLeft();
  CSplitterGrid* last = nullptr;
  auto place = [&](CSplitterGrid* c) {
    if (c->GetType() == E_GRID_VERT) {
      c->RecalcRect(CRect(p.x, m_rect.top, p.x + c->GetWidth(), m_rect.top + m_rect.Height()));
    } else if (c->GetType() == E_GRID_HORZ) {
      c->RecalcRect(CRect(m_rect.left, p.y, m_rect.left + m_rect.Width(), p.y + c->GetHeight()));
    } else {
      c->RecalcRect(c->m_rect);
    }
  };
  for (CSplitterGrid* c : ShownChildren()) {
    place(c);
    if (c->GetType() == E_GRID_VERT)
      p.x += c->GetWidth() + bw;
    else if (c->GetType() == E_GRID_HORZ)
      p.y += c->GetHeight() + bh;
    last = c;
  }
  // The last child's far edge is pulled onto this grid's edge, whether rounding left it short or
  // it ran past. A child that starts beyond the edge is left as it is.
  if (last) {
    if (last->GetType() == E_GRID_VERT && last->m_rect.left < m_rect.right) {
      last->m_rect.right = m_rect.right;
      last->RecalcRect(last->m_rect);
    } else if (last->GetType() == E_GRID_HORZ && last->m_rect.top < m_rect.bottom) {
      last->m_rect.bottom = m_rect.bottom;
      last->RecalcRect(last->m_rect);
    }
  }
  RecalcBarRect();
}

void CSplitterGrid::RecalcBarRect() {
  const int bw = m_pMgr ? m_pMgr->GetBarWidth() : 2, bh = m_pMgr ? m_pMgr->GetBarHeight() : 2;
  std::vector<CSplitterGrid*> children = Children();
  // Bar i lies directly behind child i, and the last child has none. The bar of a hidden child
  // keeps its old rectangle.
  for (size_t i = 0; i < children.size() && i < m_vBar.size(); ++i) {
    CSplitterGrid* c = children[i];
    if (c->IsHide()) continue;
    CSplitterBar* b = m_vBar[i];
    const CRect& r = c->m_rect;
    if (b->IsHorizontal())
      b->SetRect(r.left, r.bottom, r.right, r.bottom + bh);
    else
      b->SetRect(r.right, r.top, r.right + bw, r.bottom);
  }
}

void CSplitterGrid::HideGrid(CSplitterGrid* child, BOOL hide) {
  int index = GetChildIndex(child);
  if (index < 0 || (child->IsHide() != 0) == (hide != 0)) return;
  // The flag is set before the recalculation because that shares the space among shown children
  // only. On showing, the child is passed as keep so its former length is preserved as far as it
  // fits. Positions are not updated here; CSplitterMgr::HideGrid does that with UpdateRect.
  child->SetHide(hide ? 1 : 0);
  if (CSplitterBar* bar = GetBar(index < GetChildCount() - 1 ? index : index - 1)) bar->SetHide(hide ? 1 : 0);
  RecalcChildGridSize(E_RECALC_KEEP, hide ? nullptr : child);
  ChildGridChange();
}

BOOL CSplitterGrid::HitTestPoint(const CPoint& point, CSplitterGrid*& grid, CSplitterBar*& bar) {
  if (IsHide() || !m_rect.PtInRect(point)) return FALSE;
  if (!IsChild()) {
    grid = this;
    bar = nullptr;
    return TRUE;
  }
  for (CSplitterGrid* c : Children())
    if (c->HitTestPoint(point, grid, bar)) return TRUE;
  // The point is in this grid but in none of its children: it lies on a bar or, with bar left
  // null, in a gap. Callers must therefore check bar as well as the return value.
  grid = this;
  bar = GetPointBar(point);
  return TRUE;
}

CSplitterBar* CSplitterGrid::GetPointBar(const CPoint& point) const {
  for (CSplitterBar* b : m_vBar)
    if (!b->IsHide() && b->PtInRect(point)) return b;
  return nullptr;
}

int CSplitterGrid::BarIndex(const CSplitterBar* bar) const {
  for (size_t i = 0; i < m_vBar.size(); ++i)
    if (m_vBar[i] == bar) return static_cast<int>(i);
  return -1;
}

void CSplitterGrid::GetBarBorderGrid(int index, std::vector<CSplitterGrid*>& before,
                                     std::vector<CSplitterGrid*>& after, bool skipHidden) const {
  // Splits the children around a bar: with four children, bar 1 has 0 and 1 before it and 2 and 3
  // after it.
  std::vector<CSplitterGrid*> children = Children();
  for (int i = 0; i < static_cast<int>(children.size()); ++i) {
    if (skipHidden && children[i]->IsHide()) continue;
    (i <= index ? before : after).push_back(children[i]);
  }
}

void CSplitterGrid::ForwardRecalc(const CRect& rect) {
  const int dx = rect.Width() - m_rect.Width(), dy = rect.Height() - m_rect.Height();
  m_rect = rect;
  std::vector<CSplitterGrid*> shown = ShownChildren();
  std::vector<CRect> next;
  // The new rectangles are collected first and applied at the end, so both directions are worked
  // out from the old layout. Just the right and bottom edges move here; siblings are not shifted,
  // which is why MoveBar finishes with RecalcRect.
  for (CSplitterGrid* c : shown) next.push_back(c->m_rect);
  // A change along one direction: columns (for the width) take it in turn from the last, down
  // to their minimum; rows take it whole. The height goes the same way with the roles swapped.
  auto hand = [&](int d, bool width) {
    for (size_t i = shown.size(); i-- > 0;) {
      CSplitterGrid* c = shown[i];
      CRect& r = next[i];
      const bool takesInTurn = width ? c->GetType() == E_GRID_VERT : c->GetType() == E_GRID_HORZ;
      int len = width ? r.Width() : r.Height();
      if (!takesInTurn) {
        (width ? r.right : r.bottom) += d;
        continue;
      }
      if (d == 0) continue;
      CSize m(0, 0);
      c->GetGridMinSize(m);
      int floor = std::min<int>(width ? m.cx : m.cy, len);
      int want = len + d;
      if (want < floor) {
        d = want - floor;
        want = floor;
      } else {
        d = 0;
      }
      (width ? r.right : r.bottom) = (width ? r.left : r.top) + want;
    }
  };
  hand(dx, true);
  hand(dy, false);
  for (size_t i = 0; i < shown.size(); ++i) shown[i]->ForwardRecalc(next[i]);
}

void CSplitterGrid::MoveBar(CSplitterBar* bar, int offset) {
  int index = BarIndex(bar);
  if (index < 0) return;
  std::vector<CSplitterGrid*> before, after;
  GetBarBorderGrid(index, before, after, true);
  const bool horzGrid = IsHorizontal();
  auto resize = [&](CSplitterGrid* c, int len, bool farEdge) {
    CRect r = c->m_rect;
    if (farEdge)
      (horzGrid ? r.right : r.bottom) = (horzGrid ? r.left : r.top) + len;
    else
      (horzGrid ? r.left : r.top) = (horzGrid ? r.right : r.bottom) - len;
    c->ForwardRecalc(r);
  };
  // A positive offset grows the child next to the bar. A negative one shrinks that child to its
  // minimum first, then passes the rest to the one before it.
  int rest = offset;
  for (size_t i = before.size(); i-- > 0 && rest != 0;) {
    CSplitterGrid* c = before[i];
    int len = AxisLength(c), floor = std::min(AxisMin(c), len), want = len + rest;
    if (want < floor) {
      rest = want - floor;
      want = floor;
    } else {
      rest = 0;
    }
    resize(c, want, true);
  }
  rest = offset;
  // The side after the bar changes by the opposite amount, starting from its last child. Offset 30
  // against a last child of 50 with minimum 40: it gives 10 and the one before it gives 20.
  for (size_t i = after.size(); i-- > 0 && rest != 0;) {
    CSplitterGrid* c = after[i];
    int len = AxisLength(c), floor = std::min(AxisMin(c), len), want = len - rest;
    if (want < floor) {
      rest = floor - want;  // what this child could not give stays for the next one
      want = floor;
    } else {
      rest = 0;
    }
    resize(c, want, false);
  }
  // Resizing one child at a time leaves gaps and overlaps, so positions are rebuilt from the
  // lengths. The scales are renewed afterwards, or the next proportional resize would undo the
  // move.
  RecalcRect(m_rect);
  ChildGridChange();
  CalcChildScale();
}

// ---- CSplitterGrid: drawing ---------------------------------------------------------------

void CSplitterGrid::Draw(HDC dc, HRGN rgn) {
  if (IsHide()) return;
  if (!IsChild()) {
    // A leaf paints nothing; it cuts its visible rectangle out of the region, which ends up
    // holding what no leaf covers.
    CRect show;
    GetShowRect(show);
    HRGN own = ::CreateRectRgnIndirect(&show);
    ::CombineRgn(rgn, rgn, own, RGN_DIFF);
    ::DeleteObject(own);
    return;
  }
  for (CSplitterGrid* c : Children()) c->Draw(dc, rgn);
  for (CSplitterBar* b : m_vBar)
    if (!b->IsHide()) b->Draw(dc);
}

// ---- bar drag ------------------------------------------------------------------------------

namespace {

// The modal drag of one bar: the cursor confined to range (client coordinates), an inverted
// tracker following the pointer. True with the tracker's offset from the bar along the axis
// when the button is released; false when cancelled (Esc, double click, right button, quit).
bool RunBarDrag(HWND parent, const CRect& bar, bool vertical, const CRect& range, bool followCursorPos,
                int& offset) {
  // ClipCursor works in screen coordinates, hence the conversion of both corners.
  CRect screenRange = range;
  ::ClientToScreen(parent, reinterpret_cast<POINT*>(&screenRange.left));
  ::ClientToScreen(parent, reinterpret_cast<POINT*>(&screenRange.right));
  ::ClipCursor(&screenRange);
  HDC dc = ::GetDC(parent);
  CBrush* halftone = CDC::GetHalftoneBrush();
  HGDIOBJ oldBrush = ::SelectObject(dc, halftone ? halftone->GetSafeHandle() : ::GetStockObject(GRAY_BRUSH));
  int oldRop = ::SetROP2(dc, R2_XORPEN);
  CRect tracker;
  bool drawn = false, moved = false;
  // Inverting the same rectangle twice restores the pixels, so each tracker position is wiped by
  // drawing it again before the next one is drawn.
  auto invert = [&](const CRect& r) { ::PatBlt(dc, r.left, r.top, r.Width(), r.Height(), PATINVERT); };
  for (;;) {
    MSG msg{};
    if (!GetModalMessage(msg)) {  // a quit cancels the drag and reaches the outer loop
      moved = false;
      break;
    }
    if (msg.message == WM_MOUSEMOVE) {
      POINT pt = msg.pt;
      if (followCursorPos) ::GetCursorPos(&pt);
      ::ScreenToClient(parent, &pt);
      // Each position is computed from the bar's original place, centred on the pointer: for a bar
      // at 100 with width 4 and the pointer at 130, the tracker is at 128 and the offset is 28.
      CRect next = bar;
      if (vertical)
        next.OffsetRect(pt.x - bar.Width() / 2 - bar.left, 0);
      else
        next.OffsetRect(0, pt.y - bar.Height() / 2 - bar.top);
      if (drawn) invert(tracker);
      tracker = next;
      invert(tracker);
      drawn = moved = true;
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      // A release without a preceding move reports false, so a plain click on a bar leaves the
      // layout alone.
      if (!range.IsRectEmpty() && moved && !tracker.IsRectEmpty()) {
        offset = vertical ? tracker.left - bar.left : tracker.top - bar.top;
        moved = true;
      } else {
        moved = false;
      }
      break;
    }
    if (msg.message == WM_KEYDOWN) {
      if (msg.wParam == VK_ESCAPE) {
        moved = false;
        break;
      }
      continue;
    }
    if (msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDOWN) {
      moved = false;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // Every way out of the loop passes here, so the tracker is wiped and the context, cursor clip
  // and mouse capture are given back after a cancel too.
  if (drawn) invert(tracker);
  ::SetROP2(dc, oldRop);
  ::SelectObject(dc, oldBrush);
  ::ReleaseDC(parent, dc);
  ::ClipCursor(nullptr);
  ::ReleaseCapture();
  return moved;
}

}  // namespace

CRect CSplitterGrid::DragRange(const CSplitterBar* bar, bool older, std::vector<CSplitterGrid*>& before,
                               std::vector<CSplitterGrid*>& after) const {
  GetBarBorderGrid(BarIndex(bar), before, after, !older);
  const bool vertical = bar->IsVertical();
  const int bw = m_pMgr ? m_pMgr->GetBarWidth() : 2;
  const int th = vertical ? bw : (m_pMgr ? m_pMgr->GetBarHeight() : 2);
  // Each side keeps its children's minimums and bars; the older drag adds the margin.
  auto reserve = [&](const std::vector<CSplitterGrid*>& side) {
    int r = 0;
    // For minimums 60 and 90 and a bar width of 4 the newer drag reserves 64 + 94 - 2 = 156. With
    // the pointer there, the centred bar starts at 154, which is exactly both minimums plus the
    // bar between them.
    for (CSplitterGrid* c : side) r += AxisMin(c) + (older ? kMargin : 0) + th;
    return r - (older ? bw : th / 2);
  };
  CRect range = m_rect;
  if (vertical) {
    range.left += reserve(before);
    range.right -= reserve(after);
  } else {
    range.top += reserve(before);
    range.bottom -= reserve(after);
  }
  return range;
}

int CSplitterGrid::HandDownBarEx(HWND parent, const CPoint& point) {
  if (IsHide() || !m_rect.PtInRect(point)) return 0;
  // Children are tried first, so the innermost grid owning a bar at the point handles it. The
  // return value 1 means a bar was hit, even if the drag was then cancelled.
  for (CSplitterGrid* c : Children())
    if (c->HandDownBarEx(parent, point)) return 1;
  CSplitterBar* bar = GetPointBar(point);
  if (!bar) return 0;
  std::vector<CSplitterGrid*> before, after;
  const bool vertical = bar->IsVertical();
  const CRect range = DragRange(bar, false, before, after);
  int offset = 0;
  if (RunBarDrag(parent, *bar, vertical, range, false, offset)) MoveBar(bar, offset);
  return 1;
}

int CSplitterGrid::HandDownBar(HWND parent, const CPoint& point) {
  if (IsHide() || !m_rect.PtInRect(point)) return 0;
  for (CSplitterGrid* c : Children())
    if (c->HandDownBar(parent, point)) return 1;
  CSplitterBar* bar = GetPointBar(point);
  if (!bar) return 0;
  std::vector<CSplitterGrid*> before, after;
  const bool vertical = bar->IsVertical();
  const CRect range = DragRange(bar, true, before, after);
  int offset = 0;
  if (!RunBarDrag(parent, *bar, vertical, range, true, offset) || before.empty()) return 1;
  // This drag changes the children before the bar only; RecalcRect then shifts the following ones
  // and fits the last to the edge. With offset -50, a nearest child of 100 with minimum 60 stops
  // at 70 and gives 30, and the next one gives up to 20.
  if (offset > 0) {
    CSplitterGrid* c = before.back();
    SetAxisLength(c, AxisLength(c) + offset);
  } else {
    int rest = -offset;
    for (size_t i = before.size(); i-- > 0 && rest > 0;) {
      CSplitterGrid* c = before[i];
      int len = AxisLength(c), floor = std::min(AxisMin(c) + kMargin, len);
      int take = std::min(rest, len - floor);
      SetAxisLength(c, len - take);
      rest -= take;
    }
  }
  RecalcBarRect();
  RecalcRect(m_rect);
  return 1;
}

// ---- CSplitterMgr ---------------------------------------------------------------------------

CSplitterMgr::~CSplitterMgr() { Destroy(); }

CSplitterGrid* CSplitterMgr::CreateGrid() {
  auto* grid = new CSplitterGrid;
  grid->SetMgr(this);
  return grid;
}

void CSplitterMgr::DestroyGrid(CSplitterGrid* grid) { delete grid; }

void CSplitterMgr::Destroy() {
  CSplitterGrid* root = GetRootGrid();
  // The tree lets go of the root before the grids are deleted, so it does not point at freed grids
  // in between.
  m_tree.SetRootNode(nullptr);
  if (root) ClearGrid(root);
}

void CSplitterMgr::ClearGrid(CSplitterGrid* grid) {
  // Takes the grid together with the siblings that follow it. To remove a single grid, unlink it
  // first, as DeleteGrid does.
  std::vector<CSplitterGrid*> heads, all;
  for (CSplitterGrid* g = grid; g; g = g->GetNextGrid()) heads.push_back(g);
  for (CSplitterGrid* g : heads) {
    all.push_back(g);
    GetChildGrid(g, all);
  }
  // Unlinked first, so no destruction walks a freed neighbour; children go before parents.
  for (CSplitterGrid* g : heads) g->Clear();
  for (size_t i = all.size(); i-- > 0;) DestroyGrid(all[i]);
}

CSplitterGrid* CSplitterMgr::Init(RECT* area, HWND parent) {
  if (GetRootGrid() || !area) return nullptr;
  CRect a(*area);
  if (2 * a.Width() < m_nBarWidth || 2 * a.Height() < m_nBarHeight) return nullptr;
  m_rcArea = a;
  CSplitterGrid* root = CreateGrid();
  // The root is inset by half a bar on each side: an area from 0 to 200 with a bar width of 4
  // gives a root from 2 to 198.
  root->SetRect(CRect(a.left + m_nBarWidth / 2, a.top + m_nBarHeight / 2, a.right - m_nBarWidth / 2,
                      a.bottom - m_nBarHeight / 2));
  SetRootGrid(root);
  m_hParent = parent;
  return root;
}

void CSplitterMgr::UpdateRect(const CRect& area) {
  CSplitterGrid* root = GetRootGrid();
  if (!root) return;
  m_rcArea = area;
  CRect r(area.left + m_nBarWidth / 2, area.top + m_nBarHeight / 2, area.right - m_nBarWidth / 2,
          area.bottom - m_nBarHeight / 2);
  // The new rectangle must be stored first, because the lengths are computed from the grid's own
  // rectangle and not from the argument.
  root->SetRect(r);
  UpdateRect(root, &r);
}

void CSplitterMgr::UpdateRect(CSplitterGrid* grid, RECT* rect) {
  if (!grid) return;
  grid->RecalcChildGridSize(grid->GetZoomMode(), nullptr);
  CRect r = rect ? CRect(*rect) : grid->Rect();
  grid->RecalcRect(r);
  NotifySplitterUpdate(grid);
}

int CSplitterMgr::HideGrid(CSplitterGrid* grid, BOOL hide) {
  CSplitterGrid* parent = grid ? grid->GetParentGrid() : nullptr;
  if (!parent || grid == GetRootGrid()) return 0;
  // The last shown child cannot be hidden, as nothing would be left to fill the parent.
  if (hide && parent->GetChildShowCount() <= 1) return 0;
  std::vector<CSplitterGrid*> below;
  GetChildGrid(grid, below);
  // The whole subtree follows the grid, so showing it also reveals descendants that had been
  // hidden on their own.
  for (CSplitterGrid* g : below) g->SetHide(hide ? 1 : 0);
  if (!hide) grid->CalcChildScale();
  parent->HideGrid(grid, hide);
  std::vector<CSplitterGrid*> changed{grid};
  changed.insert(changed.end(), below.begin(), below.end());
  Send(changed, 1);
  UpdateRect(parent, nullptr);
  return 1;
}

void CSplitterMgr::GetChildGrid(CSplitterGrid* grid, std::vector<CSplitterGrid*>& out) {
  if (!grid) return;
  // Parents come before their children in the output; ClearGrid relies on this when it destroys in
  // reverse.
  for (CSplitterGrid* c : grid->Children()) {
    out.push_back(c);
    GetChildGrid(c, out);
  }
}

void CSplitterMgr::Traverse(std::vector<CSplitterGrid*>& out, CSplitterGrid* grid) {
  for (CSplitterGrid* g = grid; g; g = g->GetNextGrid()) {
    out.push_back(g);
    GetChildGrid(g, out);
  }
}

void CSplitterMgr::Send(std::vector<CSplitterGrid*>& grids, int hide) {
  // The message is sent synchronously and points into the caller's vector, so a receiver must copy
  // the grid list if it needs it after returning.
  if (!::IsWindow(m_hParent)) return;
  MSGSplitterUpdate update;
  update.pGrids = grids.data();
  update.nCount = static_cast<int>(grids.size());
  update.nHide = hide;
  ::SendMessageA(m_hParent, sm_uMsgSplitterUpdate, reinterpret_cast<WPARAM>(&update), 0);
}

void CSplitterMgr::NotifySplitterUpdate(CSplitterGrid* grid) {
  std::vector<CSplitterGrid*> grids;
  // The list also takes in the siblings after the grid and all their descendants, not the given
  // subtree alone.
  Traverse(grids, grid);
  Send(grids, 0);
}

void CSplitterMgr::ChildGridChange(CSplitterGrid* grid) {
  if (!grid) return;
  grid->ChildGridChange();
  for (CSplitterGrid* c : grid->Children()) ChildGridChange(c);
}

void CSplitterMgr::InitData(CSplitterGrid* grid) {
  if (!grid) return;
  // Children are initialised before their parent, so a grid's Init can count on theirs having run.
  for (CSplitterGrid* c : grid->Children()) InitData(c);
  grid->Init();
}

LRESULT CSplitterMgr::WindowMSG(int, HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
  CSplitterGrid* root = GetRootGrid();
  CSplitterGrid* grid = nullptr;
  CSplitterBar* bar = nullptr;
  const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT:
      Draw(nullptr);
      break;
    case WM_LBUTTONDOWN:
      // HitTestPoint returns the grid that owns the bar, so the drag starts there and the
      // notification covers that grid. Capture is taken before the modal loop, which releases it
      // on its way out.
      if (root && root->HitTestPoint(pt, grid, bar) && bar) {
        ::SetCapture(parent);
        if (grid->HandDownBarEx(parent, pt)) NotifySplitterUpdate(grid);
      }
      break;
    case WM_MOUSEMOVE:
      if (!m_bTrackLeave && wParam != static_cast<WPARAM>(-1)) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, parent, 1};
        m_bTrackLeave = ::TrackMouseEvent(&track) ? 1 : 0;
      }
      if (root && root->HitTestPoint(pt, grid, bar) && bar)
        SetBarCursor(parent, bar->GetStyle());
      else
        SetBarCursor(parent, -1);
      break;
    case WM_MOUSELEAVE:
      // Tracking ends with the leave and is requested again on the next real move. The move sent
      // with wParam -1 carries the point (-1, -1).
      m_bTrackLeave = 0;
      ::SendMessageA(parent, WM_MOUSEMOVE, static_cast<WPARAM>(-1), static_cast<LPARAM>(-1));
      SetBarCursor(parent, -1);
      break;
    default:
      break;
  }
  return 0;
}

void CSplitterMgr::Draw(CSplitterGrid* grid) {
  CSplitterGrid* root = GetRootGrid();
  if (!m_hParent || !root) return;
  CRect rect = m_rcArea;
  // Drawing a single grid is limited to its visible part; without a grid, or for the root, the
  // whole area is redrawn.
  if (grid && grid != root) grid->GetShowRect(rect);
  if (rect.IsRectEmpty()) return;
  CMDC mdc(m_hParent, rect.Width(), rect.Height());
  mdc.FillSolidMemDC(m_crBar);
  // The bars draw at client coordinates, wherever the area starts.
  POINT oldOrg{};
  ::SetViewportOrgEx(mdc, -rect.left, -rect.top, &oldOrg);
  HRGN rgn = ::CreateRectRgnIndirect(&rect);
  (grid ? grid : root)->Draw(mdc, rgn);
  ::DeleteObject(rgn);
  ::SetViewportOrgEx(mdc, oldOrg.x, oldOrg.y, nullptr);
  // The viewport origin has been put back by now, so (0, 0) is the bitmap's corner again. With an
  // area starting at x 50, a bar at x 80 was drawn at 30 and lands on 80 here.
  HDC dc = ::GetDC(m_hParent);
  ::BitBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), mdc, 0, 0, SRCCOPY);
  ::ReleaseDC(m_hParent, dc);
}

// ---- editing the tree -----------------------------------------------------------------------

CSplitterGrid* CSplitterMgr::SplitGrid(CSplitterGrid* grid) {
  // Unlinks the grid without destroying it, so the caller has to keep or destroy it. The root has
  // no parent to leave and gives null.
  CSplitterGrid* parent = grid ? grid->GetParentGrid() : nullptr;
  if (!parent || grid == GetRootGrid()) return nullptr;
  parent->SplitChildGrid(grid);
  return parent;
}

CSplitterGrid* CSplitterMgr::DeleteGrid(CSplitterGrid* grid) {
  CSplitterGrid* parent = SplitGrid(grid);
  if (parent) ClearGrid(grid);
  return parent;
}

CSplitterGrid* CSplitterMgr::InsertGrid(CSplitterGrid* grid, CSplitterGrid* target, E_INSERT_TYPE where) {
  if (!grid || !target || target->IsChild()) return nullptr;
  const bool rows = where == E_INSERT_TOP || where == E_INSERT_BOTTOM;
  const bool before = where == E_INSERT_TOP || where == E_INSERT_LEFT;
  // The type that the target and the new grid need to lie side by side in the wanted direction:
  // row types for top and bottom, column types for left and right.
  const int suits = rows ? CSplitterGrid::E_GRID_HORZ : CSplitterGrid::E_GRID_VERT;
  const auto side = static_cast<E_INSERT_FLAG>(before ? 0 : 2);
  CSplitterGrid* parent = target->GetParentGrid();
  CSplitterGrid* holder = nullptr;
  if (parent && parent->GetChildCount() > 1) {
    if (target->GetType() == suits) {
      parent->InsertChildGrid(target, grid, side);
      holder = parent;
    } else {
      // A new grid takes the target's place and holds the target and the new grid.
      CSplitterGrid* box = CreateGrid();
      // Example: placing a grid above a column. The box becomes a column in the target's place,
      // and the two turn into rows inside it. The parent's child count stays the same, so the
      // plain InsertChild and SplitChild are used, which leave its bars alone.
      box->SetRect(target->Rect());
      box->SetType(target->GetType());
      parent->InsertChild(target, box, static_cast<E_INSERT_FLAG>(0));
      parent->SplitChild(target);
      box->InsertChildGrid(nullptr, target, static_cast<E_INSERT_FLAG>(2));
      box->InsertChildGrid(target, grid, side);
      holder = box;
    }
  } else {
    // The target is the root itself: a new root of the crossing type takes over its rectangle and
    // adopts it, so that both grids get the type wanted.
    if (!parent) {
      CSplitterGrid* root = CreateGrid();
      root->SetType(rows ? CSplitterGrid::E_GRID_VERT : CSplitterGrid::E_GRID_HORZ);
      root->SetRect(target->Rect());
      SetRootGrid(root);
      root->InsertChildGrid(nullptr, target, static_cast<E_INSERT_FLAG>(2));
      parent = root;
    } else if (target->GetType() != suits) {
      if (CSplitterGrid* grand = parent->GetParentGrid()) {
        // The target is lifted into its grandparent in place of its parent.
        const int type = parent->GetType();
        target->SetRect(parent->Rect());
        parent->SplitChild(target);
        grand->InsertChild(parent, target, static_cast<E_INSERT_FLAG>(0));
        grand->SplitChild(parent);
        DestroyGrid(parent);
        target->SetType(type);
        parent = grand;
      } else {
        // The parent is the root and the target its only child, so turning both around gives the
        // wanted direction without another level.
        parent->SwitchType();
        target->SwitchType();
        parent->CreateBar();
      }
    }
    parent->InsertChildGrid(target, grid, side);
    holder = parent;
  }
  const int th = rows ? m_nBarHeight : m_nBarWidth;
  CRect t = target->Rect();
  const int len = rows ? t.Height() : t.Width();
  // The new grid gets half the length less a bar, the target the rest less a bar: 200 with a bar
  // of 4 becomes 96 and 100. Both rectangles still start in the same corner until RecalcRect
  // places them.
  const int newLen = len / 2 - th;
  CRect g = t;
  if (rows) {
    g.bottom = g.top + newLen;
    t.bottom = t.top + (len - newLen - th);
  } else {
    g.right = g.left + newLen;
    t.right = t.left + (len - newLen - th);
  }
  grid->SetRect(g);
  target->SetRect(t);
  if (CSplitterGrid* p = grid->GetParentGrid()) p->ChildGridChange();
  holder->CreateBar();
  return holder;
}

void CSplitterMgr::ReleaseRedundancyGrid() {
  if (CSplitterGrid* root = GetRootGrid()) ReleaseRedundancy(root);
}

void CSplitterMgr::ReleaseRedundancy(CSplitterGrid* grid) {
  // A grid with several children or none is kept, and the search goes on below it.
  if (grid->GetChildCount() != 1) {
    for (CSplitterGrid* c : grid->Children()) ReleaseRedundancy(c);
    return;
  }
  CSplitterGrid* child = grid->GetChild(0);
  CSplitterGrid* parent = grid->GetParentGrid();
  grid->SplitChild(child);
  // A lone leaf replaces its holder, taking over rectangle, type and position. It is linked in, or
  // made the root, before the holder is destroyed.
  if (!child->IsChild()) {
    child->SetRect(grid->Rect());
    child->SetType(grid->GetType());
    if (parent) {
      parent->InsertChild(grid, child, static_cast<E_INSERT_FLAG>(0));
      parent->SplitChild(grid);
    } else {
      SetRootGrid(child);
    }
    DestroyGrid(grid);
    return;
  }
  if (!parent) {
    SetRootGrid(child);
    DestroyGrid(grid);
    ReleaseRedundancy(child);
    return;
  }
  // Types alternate by level, so the grandchildren already suit the parent and the two levels
  // between can go. Inserting each before the grid keeps their order: A, grid, B with
  // grandchildren x and y becomes A, x, y, B.
  for (CSplitterGrid* gc : child->Children()) {
    child->SplitChild(gc);
    parent->InsertChild(grid, gc, static_cast<E_INSERT_FLAG>(0));
  }
  parent->SplitChild(grid);
  DestroyGrid(child);
  DestroyGrid(grid);
  // The number of children has changed through plain links, so the bars are rebuilt to match.
  parent->CreateBar();
  ReleaseRedundancy(parent);
}

}  // namespace ZYNS
