/*
 * Paints a themed list and handles its mouse input, including moving columns and rows by a long
 * press. Cells take fonts and colours from their column's style and fall back to the list's theme
 * defaults. A press in DoMouseMessage records its position and may enter StartDragTimer, which
 * runs a nested message loop until the press ends. The timer posts either a pick-up or a moved
 * message to that loop; after a pick-up, mouse moves update the drop position and Draw shows the
 * dragged picture. The press and current points are shared between the timer callback and the
 * mouse code, so they are kept as packed values read in one step.
 */
#include "NormList.h"

#include <locale.h>
#include <wchar.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "GDIMgr.h"
#include "Guards.h"
#include "ListCfgMgr.h"
#include "MDC.h"
#include "ModalLoop.h"
#include "ProcessHelper.h"

namespace ZYNS {

namespace {

// The user's collation (LC_ALL, LC_COLLATE, LANG), built once and then only read; null for
// C/POSIX or when that locale is not installed.
locale_t UserCollation() {
  static locale_t loc = [] {
    const char* name = nullptr;
    // The first variable that is set and not empty decides. With LC_ALL empty, LC_COLLATE "C" and
    // LANG "zh_CN.UTF-8", the name is "C" and CollateText compares bytes.
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) {
        name = v;
        break;
      }
    }
    if (!name || !strcmp(name, "C") || !strcmp(name, "POSIX")) return (locale_t)0;
    return newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, name, (locale_t)0);
  }();
  return loc;
}

std::wstring GbkToWide(const char* text) {
  std::wstring out;
  int n = ::MultiByteToWideChar(936, 0, text, -1, nullptr, 0);
  // The length includes the terminator, so 1 is an empty text and 0 a failed conversion; both give
  // an empty result.
  if (n <= 1) return out;
  std::u16string u16(n, u'\0');
  ::MultiByteToWideChar(936, 0, text, -1, reinterpret_cast<LPWSTR>(&u16[0]), n);
  out.reserve(n);
  for (size_t i = 0; i + 1 < u16.size(); ++i) {
    char32_t c = u16[i];
    // Joins a surrogate pair into one character, which needs a 32-bit wchar_t: D840 DC0B becomes
    // 0x10000 + (0x40 << 10) + 0x0B = 0x2000B. The i + 2 bound keeps the terminator from being
    // read as the second half. An unpaired half is passed on unchanged.
    if (c >= 0xD800 && c < 0xDC00 && i + 2 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

CNormList* ListOf(const CPrimitive* cell) {
  // Null when the cell has no parent or its parent is another kind of list; the Draw methods then
  // work without the list's defaults.
  return dynamic_cast<CNormList*>(static_cast<CLayerList*>(cell->GetParent()));
}

// An id of -1 means the column sets no colour of its own. An id the theme does not know also ends
// in the fallback, which may itself be null.
const CColorProperty* ColorOr(int id, const CColorProperty* fallback) {
  const CColorProperty* c = id != -1 ? gdi_mgr.GetColorProperty(id) : nullptr;
  return c ? c : fallback;
}

const CFontProperty* FontOr(int id, const CFontProperty* fallback) {
  const CFontProperty* f = id != -1 ? gdi_mgr.GetFontProperty(id) : nullptr;
  return f ? f : fallback;
}

// Leaves the font selected in the DC, so the Draw methods create their CDcRestores before calling
// it.
void UseFont(HDC dc, int id, const CFontProperty* fallback) {
  const CFontProperty* font = FontOr(id, fallback);
  if (font && font->GetFont()) ::SelectObject(dc, font->GetFont());
}

void UseTextColor(HDC dc, int id, const CColorProperty* fallback) {
  if (const CColorProperty* color = ColorOr(id, fallback)) ::SetTextColor(dc, color->GetColor());
}

void Fill(HDC dc, const CRect& rc, const CColorProperty* color) {
  if (color && color->GetBrush()) ::FillRect(dc, &rc, color->GetBrush());
}

void Text(HDC dc, const std::string& text, CRect rc, UINT format) {
  rc.DeflateRect(2, 0);
  ::DrawTextA(dc, text.c_str(), -1, &rc, format);
}

}  // namespace

// Null counts as an empty text. Without a usable locale the raw bytes are compared; either way the
// result is reduced to -1, 0 or 1.
int CollateText(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  locale_t loc = UserCollation();
  if (!loc) return Sign(strcmp(a, b));
  return Sign(wcscoll_l(GbkToWide(a).c_str(), GbkToWide(b).c_str(), loc));
}

// ---- cells ----

void CNormCell::Draw(st_cell_draw& info) {
  if (!info.pDC) return;
  HDC dc = info.pDC->GetSafeHdc();
  CDcRestores keep(dc);
  CNormList* list = ListOf(this);
  const st_list_head_cell_style* style = m_pFieldCfg ? &m_pFieldCfg->style : nullptr;
  UseFont(dc, style ? style->font : -1, list ? list->GetCellFont() : nullptr);
  // Any other text_color_type leaves the DC's text colour as the caller set it.
  if (!style || style->text_color_type == 0)
    UseTextColor(dc, style ? style->text_color : -1, list ? list->GetCellTextColor() : nullptr);
  const CColorProperty* back = nullptr;
  // Selection overrides the column's own background; a selected cell also gets no grid lines
  // below.
  if (info.nSelect == 1) back = list ? list->GetSelBackColor() : nullptr;
  else back = ColorOr(style ? style->back_color : -1, list ? list->GetCellBackColor() : nullptr);
  Fill(dc, GetRect(), back);
  ::SetBkMode(dc, TRANSPARENT);
  Text(dc, GetText(), GetRect(), style ? (UINT)style->format : 0);
  if (info.bDrawLine && info.nSelect != 1 && list) DrawCapLine(info.pDC, list->GetCellLineX(), list->GetCellLineY());
}

int CNormCell::Compare(CCell* other) {
  if (!other) return 0;
  return CollateText(GetText().c_str(), other->GetText().c_str());
}

void CNormHeadCell::Draw(st_cell_draw& info) {
  if (!info.pDC) return;
  HDC dc = info.pDC->GetSafeHdc();
  CDcRestores keep(dc);
  CNormList* list = ListOf(this);
  const st_list_head_cell_style* style = m_pFieldCfg ? &m_pFieldCfg->style : nullptr;
  UseFont(dc, style ? style->head_font : -1, list ? list->GetHeadFont() : nullptr);
  UseTextColor(dc, style ? style->head_text_color : -1, list ? list->GetHeadTextColor() : nullptr);
  ::SetBkMode(dc, TRANSPARENT);
  CRect rc = GetRect();
  Fill(dc, rc, ColorOr(style ? style->head_back_color : -1, list ? list->GetHeadBackColor() : nullptr));
  if (info.bDrawLine && list) DrawCapLine(info.pDC, list->GetHeadLineX(), list->GetHeadLineY());
  if (info.nSortState != 0) {
    // The arrow takes 12 pixels, 2 from the right edge: in a column ending at 100 it spans 86 to
    // 98, and the text then ends at 86. A column under 14 pixels wide shows neither arrow nor
    // text.
    CRect arrow(rc.right - 2 - 12, rc.top, rc.right - 2, rc.bottom);
    if (arrow.left < rc.left) return;
    DrawSortArrow(info.pDC, info.nSortState, arrow, list ? list->GetSortArrowColor() : nullptr);
    rc.right = arrow.left;
  }
  Text(dc, GetText(), rc, style ? (UINT)style->format : 0);
}

CHeadCell* CNormCellFactory::CreateHeadCell(CCellProperty* property) {
  // Only a CNormCellProperty is accepted; any other property, or null, gives no cell.
  auto* prop = dynamic_cast<CNormCellProperty*>(property);
  if (!prop) return nullptr;
  CNormHeadCell* cell = CNormHeadCell::New(prop);
  // The parent must be set for Draw to find the list and its default style.
  if (prop->m_pList) cell->SetParent(prop->m_pList);
  cell->SetFieldCfg(prop->m_pFieldCfg);
  if (prop->m_pFieldCfg) cell->SetText(prop->m_pFieldCfg->get_name().c_str());
  cell->SetWidth(prop->m_nWidth);
  return cell;
}

CCell* CNormCellFactory::CreateDataCell(CCellProperty* property) {
  auto* prop = dynamic_cast<CNormCellProperty*>(property);
  if (!prop) return nullptr;
  CNormCell* cell = CNormCell::New();
  cell->SetFieldCfg(prop->m_pFieldCfg);
  if (prop->m_pList) cell->SetParent(prop->m_pList);
  return cell;
}

void CNormCellFactory::DeleteCell(CCell* cell) {
  if (cell) cell->Delete();
}

// ---- the list ----

CNormList::CNormList(ICellFactory* factory, IListEvent* sink)
    : CListCanvas(factory, sink), m_ptPress(Pack(CPoint(-1, -1))), m_ptCurrent(Pack(CPoint(-1, -1))),
      m_dragTimer(this, &CNormList::OnDragTimer) {
  InitDefaultStyle();
}

// The timer's callback uses this list, so it must be stopped before the members go.
CNormList::~CNormList() { m_dragTimer.Stop(); }

// Keeps pointers to the theme's properties, not their values, so those objects must outlive their
// use here. A colour or font the theme lacks stays null, which the drawing helpers above accept.
void CNormList::InitDefaultStyle() {
  m_pBackColor = gdi_mgr.GetColorProperty(0);
  m_pHeadBackColor = gdi_mgr.GetColorProperty(125);
  m_pHeadTextColor = gdi_mgr.GetColorProperty(124);
  m_pSortArrowColor = gdi_mgr.GetColorProperty(135);
  m_pHeadLineY = gdi_mgr.GetLineProperty(10);
  m_pHeadLineX = gdi_mgr.GetLineProperty(11);
  m_pHeadFont = gdi_mgr.GetFontProperty(52);
  m_pCellBackColor = gdi_mgr.GetColorProperty(126);
  m_pSelBackColor = gdi_mgr.GetColorProperty(127);
  m_pCellTextColor = gdi_mgr.GetColorProperty(17);
  m_pCellLineY = gdi_mgr.GetLineProperty(12);
  m_pCellLineX = gdi_mgr.GetLineProperty(13);
  m_pCellFont = gdi_mgr.GetFontProperty(53);
}

HWND CNormList::GetOwnerWnd() const {
  CPrimitive* parent = GetParentPrimitive();
  return parent ? parent->GetOwnerWnd() : nullptr;
}

// Rebuilds all columns from the record; a null record just leaves the list without columns. Fields
// without a configuration are skipped and take no position. For three ids of which the second is
// unknown, the third lands at position 1 but still uses widths[2], because widths run parallel to
// the ids.
int CNormList::InitCol(st_list_cfg_info* record) {
  DeleteAllCol();
  if (!record) return 1;
  int pos = 0;
  for (size_t i = 0; i < record->field_ids.size(); ++i) {
    st_list_field_cfg_info* field = list_mgr.GetFieldCfg(record->field_ids[i]);
    if (!field) continue;
    CNormCellProperty* prop = CNormCellProperty::New();
    prop->m_nWidth = record->widths.size() > i ? record->widths[i] : field->width;
    prop->m_pFieldCfg = field;
    prop->m_pList = this;
    if (InsertCol(pos, (DWORD)field->get_id(), prop)) ++pos;
  }
  int fixed = 0;
  // Only the leading run counts: fixed, fixed, normal, fixed gives 2.
  for (int c = 0; c < GetColCount(); ++c) {
    auto* head = dynamic_cast<CNormHeadCell*>(GetHeadCell(c));
    if (!head || !head->GetFieldCfg() || !head->GetFieldCfg()->style.is_fixed()) break;
    ++fixed;
  }
  SetFixedColCount(fixed);
  return 1;
}

void CNormList::DoClickHeadCol(int col) {
  // Sorting comes first, so the listener is told when the rows already have their new order.
  if (m_bSort) SortCol(col);
  if (m_pEvent) m_pEvent->DoListClickHeadCol(this, col);
}

void CNormList::DoDblclkRow(int row) {
  if (m_pEvent) m_pEvent->DoListDblclkRow(this, row);
}

void CNormList::ChangeColWidth(int col, int width) {
  if (m_pListCfg) m_pListCfg->SetColWidth(col, width);
}

void CNormList::MoveColOrder(int from, int to) {
  if (m_pListCfg) m_pListCfg->SetColOrder(from, to);
}

void CNormList::SetOwnerCursor(LPCSTR id) const {
  if (HWND owner = GetOwnerWnd()) ZYNS::SetCursor(owner, ::LoadCursorA(nullptr, id));
}

int CNormList::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  CPrimitive::DoMouseMessage(message, point, result);
  int row = -1, col = -1, resize = -1;
  CRect head;
  GetHeadRect(head);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (head.PtInRect(point)) {
        HitTestHead(point, col, resize);
        // A press on a column border starts a width change instead, and clearing the pressed
        // column keeps the release from counting as a click.
        if (resize >= 0) {
          m_nPressHeadCol = -1;
          HandMoveHeadCap(point, resize);
          return 1;
        }
        m_nPressHeadCol = col;
        m_ptPress = m_ptCurrent = Pack(point);
        // Fixed columns cannot be picked up, yet they still answer a click. For the others this
        // call returns only when the nested loop has ended.
        if (col >= m_nFixedColCount) StartDragTimer();
        return 1;
      }
      if (HitTest(point, row, col) && row >= 0) {
        SetSelRow(row, TRUE, TRUE);
        Refresh();
        // A row can be picked up only from a fixed column. The validity test comes after the
        // selection change and repaint, before the press is recorded.
        if (col < m_nFixedColCount && IsPrimitiveValid(this)) {
          m_nPressRow = row;
          m_ptPress = m_ptCurrent = Pack(point);
          StartDragTimer();
        }
      }
      return 1;
    case WM_LBUTTONUP:
      // A click needs the release on the same column as the press and away from a resize border.
      if (m_nPressHeadCol >= 0 && HitTestHead(point, col, resize) && col == m_nPressHeadCol && resize < 0)
        DoClickHeadCol(col);
      m_nPressHeadCol = m_nPressRow = -1;
      m_ptPress = Pack(CPoint(-1, -1));
      break;
    case WM_LBUTTONDBLCLK:
      if (HitTest(point, row, col) && row >= 0) DoDblclkRow(row);
      break;
    case WM_MOUSEMOVE:
      m_ptCurrent = Pack(point);
      if (!IsDragging()) {
        HitTestHead(point, col, resize);
        SetOwnerCursor(resize >= 0 ? IDC_SIZEWE : IDC_ARROW);
      }
      return 1;
    case WM_MOUSELEAVE:
      SetOwnerCursor(IDC_ARROW);
      return 1;
  }
  CPrimitive::DoMouseMessage(message, point, result);
  return 0;
}

// ---- long press and drag ----

void CNormList::OnDragTimer(UINT) {
  DWORD thread = m_dragTimer.GetThreadId();
  // Posts a message and does no list work itself; the loop in StartDragTimer does the rest. A
  // pointer that has moved at all since the press means this is no long press.
  if (thread) ::PostThreadMessageA(thread, m_ptCurrent.load() != m_ptPress.load() ? kMsgMoved : kMsgPickUp, 0, 0);
}

void CNormList::StopDragTimer() {
  m_dragTimer.Stop();
  // a message the timer posted before it stopped must not reach a later loop
  MSG msg;
  // The window value -1 restricts the search to messages posted to the thread, and the loop
  // empties the queue of both kinds. The range needs kMsgPickUp to be no greater than kMsgMoved.
  while (::PeekMessageA(&msg, (HWND)(LONG_PTR)-1, kMsgPickUp, kMsgMoved, PM_REMOVE)) {
  }
}

// Waits out a press in its own message loop. The one-shot timer decides whether it becomes a drag;
// until then, other messages are dispatched as usual, so DoMouseMessage can keep m_ptCurrent up to
// date for the timer's comparison. The loop ends on a moved message, a button release, a change of
// foreground window or the loss of the list.
void CNormList::StartDragTimer() {
  StopDragTimer();
  if (!m_dragTimer.Start(kLongPressMs, TIME_ONESHOT)) return;
  HWND owner = GetOwnerWnd();
  ::SetFocus(owner);
  ::SetCapture(owner);
  HWND foreground = ::GetForegroundWindow();
  bool dragging = false;
  MSG msg;
  while (GetModalMessage(msg)) {
    if (!msg.hwnd && msg.message == kMsgMoved) break;
    if (!msg.hwnd && msg.message == kMsgPickUp) {
      dragging = true;
      SetOwnerCursor(IDC_SIZEALL);
      InitDrag();
      continue;
    }
    if (msg.message == WM_LBUTTONUP || ::GetForegroundWindow() != foreground) {
      // The loop has taken this message off the queue, so it is posted again for the normal
      // handling, where a release can still become a header click. After a drag it is dropped, so
      // a drop does not also sort.
      if (!dragging && IsPrimitiveValid(this) && owner) ::PostMessageA(owner, msg.message, msg.wParam, msg.lParam);
      break;
    }
    if (dragging && msg.message == WM_MOUSEMOVE) {
      // With the mouse captured, coordinates can be negative; the cast to short keeps the sign, so
      // 0xFFFB reads as -5.
      m_ptCurrent = Pack(CPoint((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)));
      UpdateDrop();
      Refresh();
      continue;
    }
    ::DispatchMessageA(&msg);
    if (!IsPrimitiveValid(this)) {
      ::ReleaseCapture();  // the list went while the loop ran (its timer with it)
      return;
    }
  }
  StopDragTimer();
  ::ReleaseCapture();
  if (!dragging) return;
  SetOwnerCursor(IDC_ARROW);
  if (m_colDrag.nDrag >= 0) {
    // A drop of -1 means there is no target. Columns also cannot be moved in among the fixed ones.
    if (m_colDrag.nDrop >= 0 && m_colDrag.nDrop != m_colDrag.nDrag && m_colDrag.nDrop >= m_nFixedColCount)
      MoveInsertCol(m_colDrag.nDrag, m_colDrag.nDrop);
  } else if (m_rowDrag.nDrag >= 0) {
    if (m_rowDrag.nDrop >= 0 && m_rowDrag.nDrop != m_rowDrag.nDrag) MoveInsertRow(m_rowDrag.nDrag, m_rowDrag.nDrop);
  }
  ClearDrag();
}

void CNormList::InitDrag() {
  // The offset keeps the picture under the pointer where it was grabbed: pressed at x 130 on a
  // column starting at 100, it is 30, and with the pointer at 200 the picture starts at 170.
  CPoint press = Unpack(m_ptPress.load());
  if (CHeadCell* head = m_nPressHeadCol >= 0 ? GetHeadCell(m_nPressHeadCol) : nullptr) {
    m_colDrag.nDrag = m_nPressHeadCol;
    m_colDrag.offset = CSize(press.x - head->GetRect().left, press.y - head->GetRect().top);
  } else if (CCell* first = m_nPressRow >= 0 ? GetCell(0, m_nPressRow) : nullptr) {
    m_rowDrag.nDrag = m_nPressRow;
    m_rowDrag.offset = CSize(press.x - first->GetRect().left, press.y - first->GetRect().top);
  }
}

namespace {

// The drop position over the item at pos spanning [first, second) along the drag: its first
// half puts the dragged item at pos, its second half after it (as positions read after the
// move); the line runs one pixel inside the edge.
void PlaceDrop(CNormList::st_drag_data& d, int pos, int at, int first, int second) {
  const bool first_half = at < first + (second - first) / 2;
  const int target = first_half ? pos : pos + 1;
  // Taking the dragged item out shifts later positions down by one. Dragging column 1 over column
  // 3, which spans 200 to 300: at 220 the target 3 becomes drop 2 with the line at 201; at 280 the
  // target 4 becomes drop 3 with the line at 301. Over the dragged item itself, both halves give
  // its own position, so nothing moves.
  d.nDrop = target - (target > d.nDrag ? 1 : 0);
  d.nMark = (first_half ? first : second) + 1;
}

}  // namespace

void CNormList::UpdateDrop() {
  CPoint cur = Unpack(m_ptCurrent.load()), press = Unpack(m_ptPress.load());
  int row = -1, col = -1, resize = -1;
  if (m_colDrag.nDrag >= 0) {
    // Cleared first, so each early return leaves no drop and no line. Within 10 pixels of the
    // press there is no target, and only the drag's own direction is measured.
    m_colDrag.nDrop = m_colDrag.nMark = -1;
    if (std::abs(cur.x - press.x) <= 10) return;
    HitTestHead(cur, col, resize);
    if (CHeadCell* head = col >= 0 ? GetHeadCell(col) : nullptr)
      PlaceDrop(m_colDrag, col, cur.x, head->GetRect().left, head->GetRect().right);
  } else if (m_rowDrag.nDrag >= 0) {
    m_rowDrag.nDrop = m_rowDrag.nMark = -1;
    if (std::abs(cur.y - press.y) <= 10) return;
    if (!HitTest(cur, row, col) || row < 0) return;
    if (CCell* cell = GetCell(col, row)) PlaceDrop(m_rowDrag, row, cur.y, cell->GetRect().top, cell->GetRect().bottom);
  }
}

void CNormList::ClearDragData() {
  m_colDrag = st_drag_data();
  m_rowDrag = st_drag_data();
  m_ptPress = m_ptCurrent = Pack(CPoint(-1, -1));
}

void CNormList::ClearDrag() {
  ClearDragData();
  m_nPressHeadCol = m_nPressRow = -1;
  Refresh();
}

namespace {

// Draws with draw(dc) into a transparent bitmap covering src (window coordinates) and
// blends it at dest's top-left with alpha 200.
template <class F>
void BlendImage(HDC target, const CRect& src, CPoint dest, F&& draw) {
  if (src.Width() <= 0 || src.Height() <= 0) return;
  CTransparentBitmap bmp(src.Width(), src.Height());
  HDC mem = ::CreateCompatibleDC(target);
  // The old bitmap is selected back at the end, because bmp cannot be deleted while it is still
  // selected. The shifted origin lets cells draw at their usual window coordinates and land at the
  // bitmap's corner.
  HGDIOBJ old = ::SelectObject(mem, (HBITMAP)bmp);
  ::SetViewportOrgEx(mem, -src.left, -src.top, nullptr);
  CDC dc;
  dc.Attach(mem);
  draw(&dc);
  // The CDC would otherwise delete the attached DC in its destructor, and this function deletes it
  // itself.
  dc.Detach();
  ::SetViewportOrgEx(mem, 0, 0, nullptr);
  bmp.DisposeTransparent();
  CTransparentBitmap::AlphaBlend(target, dest.x, dest.y, src.Width(), src.Height(), mem, 0, 0, src.Width(),
                                 src.Height(), 200);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}

void MarkLine(HDC dc, int x0, int y0, int x1, int y1) {
  const CLineProperty* line = gdi_mgr.GetLineProperty(14);
  if (!line || !line->GetPen()) return;
  CDcRestores keep(dc);
  ::SelectObject(dc, line->GetPen());
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

}  // namespace

void CNormList::DrawDragHeadCol(CDC* pDC) {
  CHeadCell* head = m_colDrag.nDrag >= 0 ? GetHeadCell(m_colDrag.nDrag) : nullptr;
  if (!head || !pDC) return;
  const CRect rc = head->GetRect();
  CPoint cur = Unpack(m_ptCurrent.load());
  // Only x follows the pointer; the picture stays at the height of the head row.
  BlendImage(pDC->GetSafeHdc(), rc, CPoint(cur.x - m_colDrag.offset.cx, rc.top), [&](CDC* dc) {
    st_cell_draw info{dc, 0, 1, 2};
    head->Draw(info);
  });
  if (m_colDrag.nMark >= 0) MarkLine(pDC->GetSafeHdc(), m_colDrag.nMark, rc.top, m_colDrag.nMark, rc.bottom);
}

void CNormList::DrawDragRow(CDC* pDC) {
  CListItem* row = GetRow(m_rowDrag.nDrag);
  CCell* first = row ? row->GetItem(0) : nullptr;
  if (!first || !pDC) return;
  // The strip takes the list's full width and the row's height, and moves only vertically.
  const CRect strip(m_rect.left, first->GetRect().top, m_rect.right, first->GetRect().bottom);
  CPoint cur = Unpack(m_ptCurrent.load());
  BlendImage(pDC->GetSafeHdc(), strip, CPoint(strip.left, cur.y - m_rowDrag.offset.cy), [&](CDC* dc) {
    st_cell_draw info{dc, 0, 1, 2};
    ForShownCols([&](int c) {
      if (CCell* cell = row->GetItem(c)) cell->Draw(info);
      return true;
    });
  });
  if (m_rowDrag.nMark >= 0) MarkLine(pDC->GetSafeHdc(), strip.left, m_rowDrag.nMark, strip.right, m_rowDrag.nMark);
}

void CNormList::Draw(CDC* pDC) {
  // The list is painted first so that the dragged picture and its line lie on top; the clip keeps
  // them inside the list.
  CListCanvas::Draw(pDC);
  if (!pDC) return;
  CDcRestores keep(pDC->GetSafeHdc());
  pDC->IntersectClipRect(&m_rect);
  DrawDragHeadCol(pDC);
  DrawDragRow(pDC);
}

}  // namespace ZYNS
