/*
 * Opens, feeds and closes an in-place editor over the cell at m_nRow and m_nCol of a report list.
 * ShowEditCtrl takes the editor from the factory or makes its own, then replaces its window
 * procedure with EditCtrlProc, which finds the list through a window property and passes messages
 * on to DoEditCtrlProc. Text has to be saved before closing, because CloseEditCtrl destroys the
 * window that holds it. After Enter, a posted message lets OnEditCtrlClose pick the next cell.
 * Column descriptions are heap objects hung on the header items; OnDestroy frees them while the
 * header can still be reached.
 */
#include "InputListCtrl.h"

#include <algorithm>
#include <vector>

namespace ZYNS {

namespace {
const char kEditProp[] = "EditCtrlProp";
}

UINT CInputListCtrl::sm_uMsgEditCtrlClose = ::RegisterWindowMessageA("CInputListCtrl::sm_uMsgEditCtrlClose");
// Doubles as the sign that an editor is open: ShowEditCtrl fills it, CloseEditCtrl clears it, and
// both CloseEditCtrl and EditCtrlProc test it for null.
WNDPROC CInputListCtrl::sm_pfnEditProc = nullptr;

IMPLEMENT_DYNAMIC(CInputListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CInputListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnNMDblclk)
ON_REGISTERED_MESSAGE(CInputListCtrl::sm_uMsgEditCtrlClose, OnEditCtrlClose)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CInputListCtrl::~CInputListCtrl() {
  // Destroyed here so that the editor and the column descriptions are freed while this class lives.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// ---- column descriptions --------------------------------------------------------------------

void CInputListCtrl::SetColEditInfo(int column, const COL_EDIT_INFO& info) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || column < 0 || column >= header->GetItemCount()) return;
  HDITEMA item{};
  item.mask = HDI_LPARAM;
  header->GetItem(column, &item);
  auto* stored = reinterpret_cast<COL_EDIT_INFO*>(item.lParam);
  // The first description of a column is allocated here and belongs to the header item. Later
  // calls overwrite that same object, so pointers from GetColEditInfo stay good.
  if (!stored) stored = new COL_EDIT_INFO;
  CString title = info.strTitle;
  // Width and title are written on each call, so a description left at the default nWidth 0
  // narrows the column to nothing.
  item.mask = HDI_WIDTH | HDI_TEXT | HDI_LPARAM;
  item.cxy = info.nWidth;
  item.pszText = const_cast<LPSTR>(static_cast<LPCSTR>(title));
  item.lParam = reinterpret_cast<LPARAM>(stored);
  header->SetItem(column, &item);
  *stored = info;
}

// The object stays owned by the list; the pointer is good until DeleteColEditInfo, DeleteColumn or
// the end of the window.
COL_EDIT_INFO* CInputListCtrl::GetColEditInfo(int column) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || column < 0 || column >= header->GetItemCount()) return nullptr;
  HDITEMA item{};
  item.mask = HDI_LPARAM | HDI_ORDER;
  if (!header->GetItem(column, &item)) return nullptr;
  auto* stored = reinterpret_cast<COL_EDIT_INFO*>(item.lParam);
  // The user can drag columns, so the position is refreshed from the header at each read.
  if (stored) stored->nOrder = item.iOrder;
  return stored;
}

void CInputListCtrl::DeleteColEditInfo(int column) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header || column < 0 || column >= header->GetItemCount()) return;
  HDITEMA item{};
  item.mask = HDI_LPARAM;
  header->GetItem(column, &item);
  delete reinterpret_cast<COL_EDIT_INFO*>(item.lParam);
  item.mask = HDI_LPARAM;
  // Cleared so that a later pass over the header, such as the one in OnDestroy, does not delete
  // the object twice.
  item.lParam = 0;
  header->SetItem(column, &item);
}

BOOL CInputListCtrl::DeleteColumn(int column) {
  // The description goes first, because its pointer is lost with the header item.
  DeleteColEditInfo(column);
  return CListCtrl::DeleteColumn(column);
}

void CInputListCtrl::FreeAllColEditInfo() {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header) return;
  for (int i = header->GetItemCount() - 1; i >= 0; --i) DeleteColEditInfo(i);
}

void CInputListCtrl::InitStyle() {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
  ModifyStyle(LVS_TYPEMASK | LVS_EDITLABELS, LVS_REPORT | LVS_NOLABELWRAP);
}

// ---- geometry -----------------------------------------------------------------------------

void CInputListCtrl::GetCellRect(int column, int row, CRect& rect) {
  GetItemRect(row, &rect, LVIR_BOUNDS);
  CHeaderCtrl* header = GetHeaderCtrl();
  int count = header ? header->GetItemCount() : 0;
  // Turns display positions into column indexes, since dragged columns are shown in another order
  // than their indexes. With widths 100, 50, 80 and display order 2, 0, 1, column 1 starts 80 +
  // 100 = 180 after the row's left edge and ends at 230.
  std::vector<int> byOrder(count, -1);
  for (int i = 0; i < count; ++i) {
    HDITEMA item{};
    item.mask = HDI_ORDER;
    header->GetItem(i, &item);
    if (item.iOrder >= 0 && item.iOrder < count) byOrder[item.iOrder] = i;
  }
  int left = rect.left;
  for (int index : byOrder) {
    if (index < 0) continue;
    int width = GetColumnWidth(index);
    if (index == column) {
      rect.left = left;
      rect.right = left + width;
      return;
    }
    left += width;
  }
  // A column that was not found yields a zero-width rectangle after the last column.
  rect.left = rect.right = left;
}

BOOL CInputListCtrl::HitTest(CPoint point, int& row, int& column) {
  int hit = CListCtrl::HitTest(point);
  if (hit < 0) return FALSE;
  CRect rect;
  GetItemRect(hit, &rect, LVIR_BOUNDS);
  CHeaderCtrl* header = GetHeaderCtrl();
  int count = header ? header->GetItemCount() : 0;
  int left = rect.left;
  for (int i = 0; i < count; ++i) {
    int right = left + GetColumnWidth(i);
    // Both ends count, so a point on the border of two columns goes to the earlier one. row and
    // column are written only on a hit.
    if (point.x >= left && point.x <= right) {
      row = hit;
      column = i;
      return TRUE;
    }
    left = right;
  }
  return FALSE;
}

// ---- the editor -----------------------------------------------------------------------------

CWnd* CInputListCtrl::AskFactory(int kind, const CRect& rect) {
  if (!m_pFactory) return nullptr;
  CWnd* made = nullptr;
  m_pFactory->CreateEditCtrl(this, m_nCol, m_nRow, kind, &made, rect, EDIT_CTRL_ID);
  if (!made) return nullptr;
  // ShowEditCtrl later casts by kind without a check, so the class is tested here; a derived class
  // passes too.
  CRuntimeClass* wanted = kind == 0 ? RUNTIME_CLASS(CEdit) : RUNTIME_CLASS(CComboBox);
  if (made->IsKindOf(wanted) && ::IsWindow(made->GetSafeHwnd())) return made;
  // Not of the expected class: handed back, and the list makes its own.
  m_pFactory->DestroyEditCtrl(this, m_nCol, m_nRow, kind, &made);
  return nullptr;
}

CWnd* CInputListCtrl::CreateOwnEditor(int kind, const CRect& rect) {
  if (kind == 0) {
    auto* edit = new CEdit;
    if (edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, this, EDIT_CTRL_ID)) return edit;
    delete edit;
  } else {
    auto* combo = new CComboBox;
    if (combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, rect, this, EDIT_CTRL_ID))
      return combo;
    delete combo;
  }
  return nullptr;
}

void CInputListCtrl::FreeEditor(CWnd*& editor, bool fromFactory, int kind) {
  if (!editor) return;
  if (fromFactory && m_pFactory) {
    m_pFactory->DestroyEditCtrl(this, m_nCol, m_nRow, kind, &editor);
  } else {
    // The window may already be gone, but the C++ object still has to be deleted.
    if (::IsWindow(editor->GetSafeHwnd())) editor->DestroyWindow();
    delete editor;
  }
  editor = nullptr;
}

BOOL CInputListCtrl::ShowEditCtrl() {
  if (m_nRow == -1 || m_nCol == -1) return FALSE;
  COL_EDIT_INFO* info = GetColEditInfo(m_nCol);
  if (!info) return FALSE;
  const int kind = info->nType;
  if (kind != 0 && kind != 1) return FALSE;
  CRect cell;
  GetCellRect(m_nCol, m_nRow, cell);
  CString text = GetItemText(m_nRow, m_nCol);
  // Nothing is saved here. CloseEditCtrl does nothing if the editor's window is gone; FreeEditor
  // then releases what is left, and has no effect after a full close.
  if (m_pEditCtrl) {
    if (sm_pfnEditProc) CloseEditCtrl(FALSE);
    FreeEditor(m_pEditCtrl, m_bFactoryEditor, m_nEditKind);
  }
  CRect rect = cell;
  // A combo box's height includes its dropped list, so a cell from 20 to 38 gives a control from
  // 20 to 220.
  if (kind == 1) rect.bottom = cell.top + DROPDOWN_HEIGHT;
  CWnd* editor = AskFactory(kind, rect);
  m_bFactoryEditor = editor != nullptr;
  if (!editor) editor = CreateOwnEditor(kind, rect);
  if (!editor) return FALSE;
  m_nEditKind = kind;
  editor->MoveWindow(&(kind == 1 ? rect : cell), TRUE);
  editor->SetFont(GetFont());
  m_pEditCtrl = editor;
  editor->SetFocus();
  if (kind == 0) {
    editor->SetWindowText(text);
    static_cast<CEdit*>(editor)->SetSel(0, -1);
  } else {
    static_cast<CComboBox*>(editor)->ShowDropDown(TRUE);
  }
  // The procedure is replaced last, so the messages caused by setting focus and text do not reach
  // DoEditCtrlProc. The previous procedure is kept for EditCtrlProc to forward to.
  HWND h = editor->GetSafeHwnd();
  sm_pfnEditProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CInputListCtrl::EditCtrlProc)));
  ::SetPropA(h, kEditProp, reinterpret_cast<HANDLE>(this));
  return TRUE;
}

void CInputListCtrl::CloseEditCtrl(BOOL post) {
  if (!sm_pfnEditProc || !m_pEditCtrl || !::IsWindow(m_pEditCtrl->GetSafeHwnd())) return;
  // The editor gets its own procedure back before it is freed: destroying a focused window sends
  // WM_KILLFOCUS, which would otherwise come back through EditCtrlProc and save and close again.
  HWND h = m_pEditCtrl->GetSafeHwnd();
  ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sm_pfnEditProc));
  ::RemovePropA(h, kEditProp);
  sm_pfnEditProc = nullptr;
  // A factory's editor goes back to it even when its column lost its description meanwhile.
  FreeEditor(m_pEditCtrl, m_bFactoryEditor, m_nEditKind);
  m_bFactoryEditor = false;
  // Posted, not sent, so the next editor opens after the old one's window procedure has returned.
  if (post) PostMessage(sm_uMsgEditCtrlClose, 0, 0);
}

void CInputListCtrl::SaveEditInput() {
  if (m_nRow == -1 || m_nCol == -1 || !m_pEditCtrl || !::IsWindow(m_pEditCtrl->GetSafeHwnd())) return;
  CString text;
  m_pEditCtrl->GetWindowText(text);
  SetItemText(m_nRow, m_nCol, text);
}

// The result of DoEditCtrlProc is dropped, so an override can act on a message but cannot block
// it, except by closing the editor. The null test must follow that call, since the window may be
// destroyed by then.
LRESULT CALLBACK CInputListCtrl::EditCtrlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* list = reinterpret_cast<CInputListCtrl*>(::GetPropA(hwnd, kEditProp));
  if (list) list->DoEditCtrlProc(hwnd, message, wParam, lParam);
  if (!sm_pfnEditProc) return 0;  // the handling closed the editor
  return ::CallWindowProcA(sm_pfnEditProc, hwnd, message, wParam, lParam);
}

LRESULT CInputListCtrl::DoEditCtrlProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_KEYUP && wParam == VK_RETURN) {
    // Kept for OnEditCtrlClose, which runs later from the message queue.
    m_nNextRow = ::GetAsyncKeyState(VK_CONTROL) != 0 ? 1 : 0;
    SaveEditInput();
    CloseEditCtrl(TRUE);
  } else if (message == WM_KILLFOCUS) {
    SaveEditInput();
    CloseEditCtrl(FALSE);
  }
  return 0;
}

void CInputListCtrl::AppendRow() {
  int row = InsertItem(GetItemCount(), "");
  if (row >= 0) EnsureVisible(row, FALSE);
}

// Enter walks the columns by index, then starts the next row: with 3 columns, row 4 column 1 leads
// to column 2, and column 2 to row 5 column 0. A column without an editable description ends the
// walk, as ShowEditCtrl returns FALSE there.
LRESULT CInputListCtrl::OnEditCtrlClose(WPARAM, LPARAM) {
  CHeaderCtrl* header = GetHeaderCtrl();
  int columns = header ? header->GetItemCount() : 0;
  if (m_nNextRow || m_nCol >= columns - 1) {
    m_nCol = 0;
    ++m_nRow;
    if (m_nRow >= GetItemCount()) AppendRow();
  } else {
    ++m_nCol;
  }
  ShowEditCtrl();
  return 0;
}

void CInputListCtrl::OnNMDblclk(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* act = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  if (act->iItem != -1 && act->iSubItem != -1) {
    m_nRow = act->iItem;
    m_nCol = act->iSubItem;
    ShowEditCtrl();
  }
  *pResult = 0;
}

// The edited text is in its cell before Default lets the list itself react to the click.
void CInputListCtrl::OnLButtonDown(UINT, CPoint) {
  SaveEditInput();
  CloseEditCtrl(FALSE);
  Default();
}

void CInputListCtrl::OnDestroy() {
  SaveEditInput();
  CloseEditCtrl(FALSE);
  // Takes care of an editor that CloseEditCtrl passed over, for example one whose window is
  // already gone.
  if (m_pEditCtrl) FreeEditor(m_pEditCtrl, m_bFactoryEditor, m_nEditKind);
  FreeAllColEditInfo();
  Default();
}

BOOL CInputListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CListCtrl::OnNotify(wParam, lParam, pResult);
}

BOOL CInputListCtrl::PreTranslateMessage(MSG* pMsg) {
  // Enter is swallowed on key down, so a dialog does not act on it; the editor reacts to the key
  // up instead.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    if (::GetKeyState(VK_CONTROL) < 0) AppendRow();
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_DELETE) {
    std::vector<int> rows;
    POSITION pos = GetFirstSelectedItemPosition();
    while (pos) rows.push_back(GetNextSelectedItem(pos));
    // Descending, because each deletion shifts the rows below it: 2, 5 and 7 go as 7, 5, 2.
    std::sort(rows.rbegin(), rows.rend());
    for (int r : rows) DeleteItem(r);
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CInputListCtrl::ListSelectItem(int row) {
  if (row == -1 || row >= GetItemCount()) return FALSE;
  CRect rect;
  GetItemRect(row, &rect, LVIR_BOUNDS);
  const LPARAM at = MAKELPARAM(rect.left, rect.top);
  // Runs through OnLButtonDown, so an open editor is stored and closed before the parent hears of
  // the click.
  SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  NMITEMACTIVATE act{};
  act.hdr.hwndFrom = m_hWnd;
  act.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  act.hdr.code = NM_CLICK;
  act.iItem = row;
  act.iSubItem = 0;
  act.uNewState = LVIS_SELECTED;
  act.uOldState = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
  act.ptAction = CPoint(rect.left, rect.top);
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&act));
  if (GetSelectionMark() == row) SetFocus();
  SendMessage(WM_LBUTTONUP, MK_LBUTTON, at);
  return GetSelectionMark() == row;
}

}  // namespace ZYNS
