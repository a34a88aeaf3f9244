/*
 * Joins a list and a scroll canvas into one element and carries data between them. The canvas asks
 * for sizes and positions, which are worked out from the list's columns and rows, and a position
 * chosen on a bar goes back into the list. Arrow keys run the other way: the list moves first and
 * the bar is set to match. Row selection and double clicks go on to the outer sink, while width
 * and order changes are applied to the list itself.
 */
#include "NormListView.h"

namespace ZYNS {

CNormListView::CNormListView(HWND owner, IListEvent* sink) : m_pEvent(sink) {
  SetOwnerWnd(owner);
  SetTabTop();
  m_pFactory = new CNormCellFactory;
  // The view is the list's sink, so list events come back through the DoList methods below before
  // the outer sink hears of them.
  m_pList = new CNormList(m_pFactory, this);
  m_pList->SetParent(this);
  m_pScroll = new CScrollCanvas(this);
  m_pScroll->SetParent(this);
}

// The list goes before the factory it was built with, so cells can still be handed to DeleteCell
// while the list is torn down.
CNormListView::~CNormListView() {
  delete m_pList;
  delete m_pFactory;
  delete m_pScroll;
}

void CNormListView::InitData(st_list_cfg_info* record) {
  m_pList->InitCol(record);
  m_pList->InitData();
  m_pScroll->InitData();
}

// The view owns the new list from here on. m_pFactory stays null, because that list brings its own
// factory, and deleting null in the destructor does nothing. No layout is done here, so the list
// keeps its rectangle until the next UpdateRect.
void CNormListView::SetListVas(CNormList* list) {
  delete m_pList;
  delete m_pFactory;
  m_pFactory = nullptr;
  m_pList = list;
}

void CNormListView::Relayout() {
  if (m_pList) m_pList->SetRect(m_rect);  // the list pages in the whole rectangle less the bar across
  m_pScroll->SetRect(m_rect);
  CRect rc = m_rect;
  m_pScroll->RecalcViewRect(rc);
  if (m_pList) m_pList->SetRect(rc);
}

void CNormListView::UpdateRect() {
  if (!m_pScroll) return;  // during construction
  Relayout();
}

void CNormListView::Draw(CDC* pDC) {
  if (m_pList && m_pList->IsShow()) m_pList->Draw(pDC);
  if (m_pScroll->IsShow()) m_pScroll->Draw(pDC);
}

// ---- mouse, keys, focus ----

int CNormListView::DoMouseMessage(UINT message, CPoint point, LRESULT*) {
  if (message == WM_LBUTTONDOWN && !IsFocus()) SetFocus();
  return 0;
}

void CNormListView::DoChildMouseMessageNotify(CPrimitive* child, UINT message, CPoint point) {
  if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN) && !IsFocus())
    SetFocus();
  // Mouse input on a cell is replayed on the list, which does the selecting, sorting and dragging.
  // The parent test keeps out cells that belong to some other list.
  if (m_pList && dynamic_cast<CCell*>(child) && child->GetParent() == static_cast<CTreeNode*>(m_pList)) {
    LRESULT r = 0;
    m_pList->DoMouseMessage(message, point, &r);
  }
}

void CNormListView::DoFocusChangeMessage(BOOL) { Refresh(); }

int CNormListView::MoveKey(UINT vk) {
  CNormList* list = m_pList;
  switch (vk) {
    case VK_RIGHT:
      if (list->GetShowBeginCol() < list->GetColCount()) {
        list->SetScrollColPos(list->GetScrollColPos() + 1);
        // The position is read back from the list, so the bar shows what the list settled on even
        // if it limited the step.
        m_pScroll->SetSbPos(SB_HORZ, list->GetScrollColPos());
        Refresh();
      }
      return 1;
    case VK_LEFT:
      // Stops once the first scrolled column is back beside the fixed ones: with 2 fixed columns,
      // Left works while the first shown column is 3 or more.
      if (list->GetShowBeginCol() > list->GetFixedColCount()) {
        list->SetScrollColPos(list->GetScrollColPos() - 1);
        m_pScroll->SetSbPos(SB_HORZ, list->GetScrollColPos());
        Refresh();
      }
      return 1;
    case VK_UP:
    case VK_DOWN: {
      int sel = list->GetSelRow();
      int next = vk == VK_UP ? sel - 1 : sel + 1;
      // Without a selection (-1) the arrows do nothing. In a list of 5 rows, Down on row 4 gives 5
      // and is refused, yet the key still counts as handled.
      if (sel < 0 || next < 0 || next >= list->GetRowCount()) return 1;
      list->SetSelRow(next, TRUE, TRUE);
      // Changing the selection can run the owner's sink, which may delete this view; after that
      // neither the list nor the canvas may be touched.
      if (!IsPrimitiveValid(this)) return 1;
      list->AutoScrollRowPage();
      m_pScroll->SetSbPos(SB_VERT, list->GetScrollRowPos());
      Refresh();
      return 1;
    }
  }
  return 0;
}

int CNormListView::DoKeyMessage(UINT message, UINT vk, UINT, LRESULT* result) {
  if (message != WM_KEYDOWN || !IsFocus() || !m_pList) return 0;
  if (vk != VK_RIGHT && vk != VK_LEFT && vk != VK_UP && vk != VK_DOWN) return 0;
  // Nothing of the view is used after this call, since it may be gone by then.
  MoveKey(vk);
  if (result) *result = 1;
  return 1;
}

int CNormListView::DoMouseWheelMessage(USHORT keys, short delta, int x, int y, LRESULT* result) {
  if (!m_pScroll || !IsFocus()) return 0;
  return m_pScroll->DoMouseWheelMessage(keys, delta, x, y, result);
}

int CNormListView::DoScrollMessage(UINT message, int code, int position, LPARAM scroll_bar) {
  return m_pScroll ? m_pScroll->DoScrollMessage(message, code, position, scroll_bar) : 0;
}

// ---- scroll client ----

void CNormListView::GetScrollViewSize(CScrollCanvas* canvas, CSize& size) {
  if (canvas != m_pScroll || !m_pList) return;
  // Fixed columns and the header do not scroll, so they are taken off: a 400 by 300 view with 60
  // of fixed columns and a 24 high header leaves 340 by 276.
  size = CSize(m_rect.Width() - m_pList->GetFixedColTotalWidth(), m_rect.Height() - m_pList->GetHeadHeight());
}

void CNormListView::GetScrollDocSize(CScrollCanvas* canvas, CSize& size) {
  if (canvas == m_pScroll && m_pList) m_pList->GetScrollDocSize(size);
}

void CNormListView::GetScrollParam(CScrollCanvas* canvas, int bar, int bar_size, int& max, int& page, int& pos) {
  // For a foreign canvas or without a list, the outputs keep the values the caller gave them.
  if (canvas != m_pScroll || !m_pList) return;
  if (bar == SB_HORZ) {
    m_pList->GetScrollColPage(bar_size, max, page);
    pos = m_pList->GetScrollColPos();
  } else if (bar == SB_VERT) {
    m_pList->GetScrollRowPage(bar_size, max, page);
    pos = m_pList->GetScrollRowPos();
  }
}

void CNormListView::SetScrollParam(CScrollCanvas* canvas, int bar, int pos) {
  if (canvas != m_pScroll || !m_pList) return;
  if (bar == SB_HORZ) m_pList->SetScrollColPos(pos);
  else if (bar == SB_VERT) m_pList->SetScrollRowPos(pos);
  m_pList->Refresh();
}

// ---- the list's sink ----

void CNormListView::DoListRowChanged(CListCanvas* list, int previous, int row) {
  if (m_pEvent) m_pEvent->DoListRowChanged(list, previous, row);
}

void CNormListView::DoListDblclkRow(CListCanvas* list, int row) {
  if (m_pEvent) m_pEvent->DoListDblclkRow(list, row);
}

void CNormListView::DoListColWidthChanged(CListCanvas* list, int col, int width) {
  if (list != m_pList || !m_pList) return;
  m_pList->ChangeColWidth(col, width);
  // Column widths decide how far the list scrolls across, so the bars and the list's rectangle are
  // worked out again.
  Relayout();
}

void CNormListView::DoListMoveColBegin(CListCanvas* list, int from, int to) {
  // Moves are carried out by the list and not passed to the outer sink. CNormList's MoveRowOrder
  // is empty, so a row move takes effect only in a derived list.
  if (list == m_pList && m_pList) m_pList->MoveColOrder(from, to);
}

void CNormListView::DoListMoveRowBegin(CListCanvas* list, int from, int to) {
  if (list == m_pList && m_pList) m_pList->MoveRowOrder(from, to);
}

}  // namespace ZYNS
