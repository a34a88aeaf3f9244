/*
 * Reads and joins the item lists of the column file, and runs a list whose rows are a two-level
 * tree. The nodes own the row data and texts; ShownNodes flattens them so that an index in it is a
 * row number, and whatever adds, removes or folds nodes must mark that cache dirty. An ordinary
 * list view gets a copy of the texts, while an owner-data one gets only a row count and asks for
 * texts when needed. Inserting a row, or reading its data with GetItemData, makes its node
 * current, and SetItemText, SetItemData and the source setters then act on that node, not on the
 * row passed.
 */
#include "ListCtlEx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "GDIMgr.h"
#include "ListDraw.h"
#include "GlobalFunc.h"
#include "StrHandler.h"

namespace ZYNS {

using list_draw::FillSolid;
using list_draw::Line;

namespace {
const char kItemSep[] = "\xA1\xC4";  // "∧"
// Side of the expand box in pixels; the start of the text in column 0 is derived from it.
const int kTreeBox = 8;

}  // namespace

// A linear search that keeps the texts in the order they were added. An unknown id is appended
// with an empty text, and that may move the stored strings, so a reference from an earlier call
// must not be kept across it.
std::string& TreeTexts::operator[](const std::string& id) {
  for (auto& [key, value] : *this)
    if (key == id) return value;
  return emplace_back(id, std::string()).second;
}

// ---- the column file ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtlEx, CScrollListCtrl)

std::vector<std::string> CListCtlEx::ReadItems(const std::string& path, const char* key) {
  std::vector<std::string> out;
  const std::string text = global_func::ReadColumnText(path, key);
  strHandler::SplitStrToVector(text, kItemSep, out, true, true);
  return out;
}

// Goes through atoi, so an item that is not a number becomes 0 and the positions still match those
// of ReadItems.
std::vector<int> CListCtlEx::ReadNumbers(const std::string& path, const char* key) {
  std::vector<int> out;
  for (const std::string& item : ReadItems(path, key)) out.push_back(atoi(item.c_str()));
  return out;
}

// The separator follows the last item too: items a and b give "a∧b∧".
std::string CListCtlEx::JoinItems(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& item : items) s += item + kItemSep;
  return s;
}

std::string CListCtlEx::JoinNumbers(const std::vector<int>& items) {
  std::string s;
  for (int item : items) s += std::to_string(item) + kItemSep;
  return s;
}

// The titles decide whether the file counts as a configuration. On false, the user indexes, ids
// and titles in out have already been overwritten, while widths and aligns keep their earlier
// values.
bool CListCtlEx::ReadColumnConfig(const std::string& path, ColumnConfig& out) {
  out.userIndexes = ReadNumbers(path, "UserColumnIndexs");
  out.ids = ReadItems(path, "AllColumnIDs");
  out.titles = ReadItems(path, "AllColumnNames");
  if (out.titles.empty()) return false;
  out.widths = ReadNumbers(path, "AllColumnWidths");
  out.aligns = ReadNumbers(path, "AllColumnAligns");
  return true;
}

bool CListCtlEx::IsColumnReserved(int, int) { return false; }

// ---- tree rows ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTreeListCtrl, CListCtlEx)

BEGIN_MESSAGE_MAP(CTreeListCtrl, CListCtlEx)
ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClickReflect)
ON_NOTIFY_REFLECT_EX(LVN_GETDISPINFOA, OnGetDispInfoReflect)
END_MESSAGE_MAP()

CTreeListCtrl::~CTreeListCtrl() { FreeNodes(); }

// The row data is freed while the nodes can still be walked. The current node and the shown list
// hold plain pointers into the tree, so both must be dropped along with it.
void CTreeListCtrl::FreeNodes() {
  for (const auto& top : m_topNodes) FreeNodeData(top.get());
  m_topNodes.clear();
  m_pCurrent = nullptr;
  m_bShownDirty = true;
}

bool CTreeListCtrl::IsVirtualTree() const {
  if (!m_bTreeMode || !m_hWnd) return false;
  // The style is read once per window handle, since LVS_OWNERDATA is fixed when the window is
  // created; a new handle is checked again.
  if (m_hVirtualChecked != m_hWnd) {
    m_hVirtualChecked = m_hWnd;
    m_bVirtual = (::GetWindowLongA(m_hWnd, GWL_STYLE) & LVS_OWNERDATA) != 0;
  }
  return m_bVirtual;
}

// Each top-level node is followed by its children when expanded; deeper levels are not visited.
// The reference returned is to the cache itself, so its contents change at the next rebuild.
const std::vector<TreeNode*>& CTreeListCtrl::ShownNodes() const {
  if (!m_bShownDirty) return m_shown;
  m_shown.clear();
  m_shown.reserve(m_topNodes.size());
  for (const auto& top : m_topNodes) {
    m_shown.push_back(top.get());
    if (top->bExpanded)
      for (const auto& child : top->children) m_shown.push_back(child.get());
  }
  m_bShownDirty = false;
  return m_shown;
}

void TreeTextSource::MakeChildren(size_t, std::vector<TreeChild>&) const {}

// Children are made on first use. The source is taken off the node before it is called, so it runs
// once and a nested call finds nothing left to make. New children go behind those already present.
std::vector<std::unique_ptr<TreeNode>>& CTreeListCtrl::Children(TreeNode* node) const {
  if (node->childSource) {
    const std::shared_ptr<const TreeTextSource> source = std::move(node->childSource);
    node->childSource.reset();
    std::vector<TreeChild> made;
    source->MakeChildren(node->childIndex, made);
    node->children.reserve(node->children.size() + made.size());
    for (TreeChild& c : made) {
      auto child = std::make_unique<TreeNode>();
      child->pParent = node;
      child->source = std::move(c.source);
      child->sourceIndex = c.index;
      child->dwData = c.data;
      node->children.push_back(std::move(child));
    }
  }
  return node->children;
}

// Works for a current top-level node only. An earlier source that has not run yet is run first,
// otherwise its children would be lost when it is replaced.
void CTreeListCtrl::SetChildSource(std::shared_ptr<const TreeTextSource> source, size_t index) {
  if (!m_bTreeMode || !m_pCurrent || m_pCurrent->pParent) return;
  Children(m_pCurrent);  // those made so far keep their place
  m_pCurrent->childSource = std::move(source);
  m_pCurrent->childIndex = index;
}

// Filled on first use like Children, with the source released afterwards; later changes go
// straight into the stored texts.
TreeTexts& CTreeListCtrl::NodeTexts(TreeNode* node) const {
  if (node->source) {
    const std::shared_ptr<const TreeTextSource> source = std::move(node->source);
    node->source.reset();
    node->texts.reserve(m_columns.size());
    source->FillTexts(node->sourceIndex, node->texts);
  }
  return node->texts;
}

void CTreeListCtrl::SetTextSource(std::shared_ptr<const TreeTextSource> source, size_t index) {
  if (!m_bTreeMode || !m_pCurrent) return;
  m_pCurrent->source = std::move(source);
  m_pCurrent->sourceIndex = index;
  // An owner-data list can wait until a row is drawn or asked for; an ordinary one holds its own
  // copy and needs the texts now.
  if (IsVirtualTree()) return;
  NodeTexts(m_pCurrent);
  if (!m_pCurrent->pParent || m_pCurrent->pParent->bExpanded) {
    const int row = FindRow(m_pCurrent);
    if (row >= 0) ShowTexts(row, m_pCurrent);
  }
}

// Batches nest: only the outermost begin resets the flags, and only its matching end updates the
// list view.
void CTreeListCtrl::BeginRowBatch() {
  if (m_nBatch++ == 0) m_bBatchPending = m_bBatchCleared = false;
}

void CTreeListCtrl::EndRowBatch() {
  if (m_nBatch <= 0 || --m_nBatch > 0) return;
  if (!m_bBatchPending) return;
  m_bBatchPending = false;
  if (!IsVirtualTree()) return;
  const int rows = (int)ShownNodes().size();
  // Rows were only added to an empty list, so there is no selection, focus or scroll position to
  // reset.
  if (!m_bBatchCleared) {
    SetItemCountEx(rows, LVSICF_NOSCROLL);
    return;
  }
  m_bBatchCleared = false;
  if (rows > 0 && GetItemCount() == rows && GetTopIndex() == 0) {
    // as many rows again, scrolled to the top: the count and the bars stay, the states go
    if (GetNextItem(-1, LVNI_SELECTED) >= 0 || GetNextItem(-1, LVNI_FOCUSED) >= 0)
      SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (GetSelectionMark() >= 0) SetSelectionMark(-1);
    Invalidate(TRUE);
    return;
  }
  // Passing through zero rows drops the selection, focus and scroll position of the old rows,
  // which setting the new count alone could carry over to unrelated ones.
  SetItemCountEx(0, 0);
  SetItemCountEx(rows, LVSICF_NOSCROLL);
}

// Call this after the nodes have changed, because the new count comes from ShownNodes; count is
// positive for inserted rows and negative for removed ones. Inside a batch the update waits only
// if the list is empty or one is already pending; otherwise it is applied at once.
void CTreeListCtrl::VirtualRowsChanged(int from, int count) {
  m_bShownDirty = true;
  if (m_nBatch > 0 && (m_bBatchPending || GetItemCount() == 0)) {
    m_bBatchPending = true;  // an empty list: no state to move
    return;
  }
  // the states sit by row index: those at or after the change move with their rows
  auto moved = [from, count](int r) {
    if (r < from) return r;
    if (count < 0 && r < from - count) return -1;
    return r + count;
  };
  std::vector<int> selected;
  for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED)) {
    // An index that fails to rise ends the search, so the loop cannot run forever.
    if (!selected.empty() && r <= selected.back()) break;
    selected.push_back(r);
  }
  const int focus = GetNextItem(-1, LVNI_FOCUSED), mark = GetSelectionMark();
  bool shift = (focus >= from) || (mark >= from);
  for (int r : selected) shift = shift || r >= from;
  // All old states are cleared before any new one is set, since the two ranges overlap: with rows
  // 3 and 4 selected and one row inserted at 3, clearing row 4 late would undo the state just
  // moved there from row 3.
  if (shift) {
    for (int r : selected)
      if (r >= from) SetItemState(r, 0, LVIS_SELECTED);
    if (focus >= from) SetItemState(focus, 0, LVIS_FOCUSED);
  }
  SetItemCountEx((int)ShownNodes().size(), LVSICF_NOSCROLL);
  if (!shift) return;
  for (int r : selected)
    if (r >= from && moved(r) >= 0) SetItemState(moved(r), LVIS_SELECTED, LVIS_SELECTED);
  if (focus >= from && moved(focus) >= 0) SetItemState(moved(focus), LVIS_FOCUSED, LVIS_FOCUSED);
  if (mark >= from) SetSelectionMark(moved(mark));
}

// Sorting would reorder the list view's rows but not the nodes, breaking the match between row and
// node. Leaving tree mode does not switch sorting back on.
void CTreeListCtrl::SetTreeMode(bool on) {
  m_bTreeMode = on;
  if (on) SetSortEnabled(false);
}

// Frees only the data, children before their parent; the nodes themselves go with their owning
// pointers. Children that a source has yet to make are not made for this.
void CTreeListCtrl::FreeNodeData(const TreeNode* node) const {
  if (!node) return;
  for (const auto& child : node->children) FreeNodeData(child.get());
  FreeRowData(node->dwData);
}

// Null for a row outside the nodes, which can happen during a batch while the list view still
// counts the old rows.
TreeNode* CTreeListCtrl::FindNode(int row) const {
  const std::vector<TreeNode*>& rows = ShownNodes();
  return row >= 0 && (size_t)row < rows.size() ? rows[(size_t)row] : nullptr;
}

int CTreeListCtrl::FindRow(const TreeNode* node) const {
  const std::vector<TreeNode*>& rows = ShownNodes();
  auto at = std::find(rows.begin(), rows.end(), node);
  return at == rows.end() ? -1 : (int)(at - rows.begin());
}

// A child is always appended to its parent, whatever the row. An owner-data list works out the
// real row itself; an ordinary one inserts at the row passed, so the caller must give the place
// right after the parent's last shown child.
int CTreeListCtrl::InsertItem(int row, LPCSTR text, TreeNode* parent) {
  if (!m_hWnd) return -1;
  if (!m_bTreeMode) return CListCtrl::InsertItem(row, text ? text : "");
  auto node = std::make_unique<TreeNode>();
  if (text && *text) {
    const std::string first = GetColumnID(0);
    if (!first.empty()) node->texts[first] = text;
  }
  const bool virt = IsVirtualTree();
  if (parent) {
    node->pParent = parent;
    Children(parent);  // the children still to be made come first
    m_pCurrent = node.get();
    parent->children.push_back(std::move(node));
    // Nothing is shown under a collapsed parent, so the row comes back unchanged and names no new
    // row.
    if (!parent->bExpanded) return row;
    m_bShownDirty = true;
    if (virt) {
      const int r = FindRow(m_pCurrent);
      VirtualRowsChanged(r, 1);
      return r;
    }
    const int r = CListCtrl::InsertItem(row, "");
    Invalidate(FALSE);
    return r;
  }
  // the place among the top-level nodes: after those shown before the row
  auto at = m_topNodes.begin();
  // Counts shown rows in whole blocks. If the first node is expanded with two children, its block
  // takes rows 0 to 2, so row 1, 2 or 3 all place the new node after it, with n at 3.
  int n = 0;
  for (; at != m_topNodes.end(); ++at) {
    if (n >= row) break;
    n += 1 + ((*at)->bExpanded ? (int)(*at)->children.size() : 0);
  }
  m_pCurrent = node.get();
  m_topNodes.insert(at, std::move(node));
  m_bShownDirty = true;
  if (virt) {
    VirtualRowsChanged(n, 1);
    return n;
  }
  return CListCtrl::InsertItem(row, text ? text : "");
}

// The text goes to the current node; the row only says which line to refresh, so it must be that
// node's row. A node under a collapsed parent just stores the text until it is shown.
bool CTreeListCtrl::SetItemText(int row, const std::string& id, LPCSTR text) {
  if (!m_bTreeMode) return SetItemTextByID(row, id, text);
  if (!m_pCurrent) return false;
  const bool shown = !m_pCurrent->pParent || m_pCurrent->pParent->bExpanded;
  NodeTexts(m_pCurrent)[id] = text ? text : "";
  if (!shown) return true;
  if (!IsVirtualTree())
    SetItemTextByID(row, id, text);
  else if (m_nBatch == 0)
    RedrawItems(row, row);
  return true;
}

// In tree mode this is also how a caller selects the node for later SetItemText and SetItemData
// calls. A row without a node leaves the current one as it was.
DWORD_PTR CTreeListCtrl::GetItemData(int row) {
  if (!m_bTreeMode) return m_hWnd ? CListCtrl::GetItemData(row) : 0;
  TreeNode* node = FindNode(row);
  if (node) m_pCurrent = node;
  return node ? node->dwData : 0;
}

BOOL CTreeListCtrl::SetItemData(int row, DWORD_PTR data) {
  if (!m_bTreeMode) return m_hWnd ? CListCtrl::SetItemData(row, data) : FALSE;
  if (!m_pCurrent) return FALSE;
  m_pCurrent->dwData = data;
  return TRUE;
}

BOOL CTreeListCtrl::DeleteItem(int row) {
  if (!m_bTreeMode) {
    CListControl::DeleteItem(row);
    return TRUE;
  }
  TreeNode* node = FindNode(row);
  const bool virt = IsVirtualTree();
  if (!virt) CListControl::DeleteItem(row);
  if (!node) return FALSE;
  // Counted before the node is destroyed, as the owner-data list needs the number of rows that
  // vanish with it. In an ordinary list the rows below close up, so deleting the same index
  // repeatedly removes the children.
  const int rows = 1 + (node->bExpanded ? (int)node->children.size() : 0);
  if (node->bExpanded && !virt)
    for (size_t i = 0; i < node->children.size(); ++i) CListControl::DeleteItem(row);
  auto owns = [node](const std::unique_ptr<TreeNode>& p) { return p.get() == node; };
  // The current node may be the one deleted or one of its children; either would be left dangling.
  if (m_pCurrent == node || (m_pCurrent && m_pCurrent->pParent == node)) m_pCurrent = nullptr;
  FreeNodeData(node);
  if (!node->pParent) {
    m_topNodes.remove_if(owns);
  } else {
    auto& siblings = node->pParent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), owns), siblings.end());
  }
  m_bShownDirty = true;
  if (virt) VirtualRowsChanged(row, -rows);
  return TRUE;
}

BOOL CTreeListCtrl::DeleteAllItems() {
  const bool virt = IsVirtualTree();
  FreeNodes();
  if (!virt) return CListControl::DeleteAllItems();
  // the rows' data lived in the nodes: only the count goes (in a batch, at its end)
  ClearSortMark();
  // The flags make EndRowBatch drop the old selection and focus even if the list is refilled with
  // the same number of rows.
  if (m_nBatch > 0) {
    m_bBatchPending = m_bBatchCleared = true;
    return TRUE;
  }
  SetItemCountEx(0, 0);
  return TRUE;
}

void CTreeListCtrl::DeleteAllColumns() {
  CListControl::DeleteAllColumns();
  FreeNodes();
}

bool CTreeListCtrl::HandleColumnClick(int column) {
  if (m_bTreeMode) return true;  // no sorting of tree rows
  return CListCtlEx::HandleColumnClick(column);
}

void CTreeListCtrl::ShowTexts(int row, TreeNode* node) {
  for (const auto& [id, text] : NodeTexts(node)) SetItemTextByID(row, id, text.c_str());
}

// The children are made first because their number decides how many rows move. For a node at row 2
// with three children, expanding inserts rows 3 to 5 and collapsing removes them, so old row 6 is
// 3 again. Collapsing keeps the child nodes with their texts and data.
void CTreeListCtrl::ToggleNode(TreeNode* node, int row) {
  Children(node);
  node->bExpanded = !node->bExpanded;
  m_bShownDirty = true;
  if (IsVirtualTree()) {
    const int n = (int)node->children.size();
    if (n > 0) VirtualRowsChanged(row + 1, node->bExpanded ? n : -n);
    RedrawItems(row, row);  // the glyph
    return;
  }
  ShowTexts(row, node);
  if (node->bExpanded) {
    int r = row;
    for (const auto& child : node->children) {
      CListCtrl::InsertItem(++r, "");
      ShowTexts(r, child.get());
    }
  } else {
    for (size_t i = 0; i < node->children.size(); ++i) CListControl::DeleteItem(row + 1);
  }
}

// Returns a reference into the node, or to a shared empty string when the column has no id or the
// node no such text; it holds only until the node's texts change.
const std::string& CTreeListCtrl::NodeText(TreeNode* node, int column) const {
  static const std::string none;
  const std::string id = GetColumnID(column);
  if (id.empty()) return none;
  for (const auto& [key, text] : NodeTexts(node))
    if (key == id) return text;
  return none;
}

// Answers the text requests of an owner-data list. TRUE ends the handling here; FALSE lets the
// parent window see the notification.
BOOL CTreeListCtrl::OnGetDispInfoReflect(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
  if (!m_bTreeMode || !di || !(di->item.mask & LVIF_TEXT) || !di->item.pszText) return FALSE;
  TreeNode* node = FindNode(di->item.iItem);
  if (!node) return FALSE;
  const std::string& text = NodeText(node, di->item.iSubItem);
  if (di->item.cchTextMax > 0) {
    // One byte is kept for the terminator: with cchTextMax 8, a ten-byte text is cut to seven.
    const size_t n = std::min(text.size(), (size_t)di->item.cchTextMax - 1);
    memcpy(di->item.pszText, text.data(), n);
    di->item.pszText[n] = '\0';
  }
  return TRUE;
}

// Only a click in column 0 of a top-level row toggles; child rows are stepped over by the count,
// and a click outside the items has index -1 and matches nothing. FALSE passes the click on to the
// parent, which sees it after the rows below have already moved.
BOOL CTreeListCtrl::OnClickReflect(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  if (!m_bTreeMode) return FALSE;
  const auto* act = reinterpret_cast<NMITEMACTIVATE*>(nm);
  int n = 0;
  for (const auto& top : m_topNodes) {
    if (n == act->iItem) {
      if (act->iSubItem == 0) ToggleNode(top.get(), n);
      break;
    }
    n += 1 + (top->bExpanded ? (int)top->children.size() : 0);
  }
  return FALSE;
}

void CTreeListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!m_bTreeMode || !dis || (int)dis->itemID < 0) {
    CListCtlEx::DrawItem(dis);
    return;
  }
  DrawTreeRow(CDC::FromHandle(dis->hDC), (int)dis->itemID, CRect(dis->rcItem));
}

void CTreeListCtrl::DrawTreeRow(CDC* dc, int row, const CRect& rc) {
  HDC hdc = dc->GetSafeHdc();
  COLORREF back = row % 2 ? m_crOddRow : m_crEvenRow;
  const UINT state = GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED);
  const bool focused = (state & LVIS_FOCUSED) != 0, selected = (state & LVIS_SELECTED) != 0;
  // The focused row takes the selection colour only if it is selected and the list has the
  // keyboard focus; otherwise it gets the inactive colour. Other selected rows keep the selection
  // colour either way.
  if (selected && focused && ::GetFocus() == m_hWnd) back = m_crSelect;
  else if (focused) back = InactiveColor();
  else if (selected) back = m_crSelect;
  FillSolid(hdc, rc, back);

  HGDIOBJ oldFont = ::SelectObject(hdc, (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  TreeNode* node = FindNode(row);
  const bool virt = IsVirtualTree();
  const COLORREF rowText = RowTextColor(row);
  CHeaderCtrl* header = GetHeaderCtrl();
  CRect clip(rc);
  // An owner-data row is limited to the area being repainted, so the texts of columns outside it
  // are not looked up.
  if (virt && ::GetClipBox(hdc, &clip) != ERROR) clip.IntersectRect(&clip, &rc);
  for (int c = (header ? header->GetItemCount() : 0) - 1; c >= 0; --c) {
    CRect cell;
    if (!CellRect(row, c, rc, cell) || cell.right <= clip.left || cell.left >= clip.right) continue;
    // Column 0 is drawn even when empty, because it carries the box or the connecting lines.
    if (virt && node && c != 0 && NodeText(node, c).empty()) continue;  // nothing to draw
    GridColor gc;
    ::SetTextColor(hdc, FindItemColor(row, c, gc) ? gc.crText : rowText);
    ::SetBkMode(hdc, TRANSPARENT);
    m_nTextFormat = GetColumnFormat(c);
    // Taken straight from the node, the text is not cut to a notification buffer.
    CString text = virt && node ? CString(NodeText(node, c).c_str()) : GetItemText(row, c);
    // Left-aligned text gets a space as margin: format 36 has neither the centre nor the right
    // bit, while 37 and 38 do.
    if ((m_nTextFormat & (DT_CENTER | DT_RIGHT)) == 0) text = " " + text;
    if (c == 0 && node) {
      // In a cell at left 0, top 0 and 20 high, the box spans 2 to 10 across and 6 to 14 down; the
      // text then starts at 20 for a top-level node and at 25 for a child.
      const CRect box(cell.left + 2, cell.top + (cell.Height() - kTreeBox) / 2, cell.left + 2 + kTreeBox,
                      cell.top + (cell.Height() - kTreeBox) / 2 + kTreeBox);
      cell.left = box.right + (node->pParent ? 15 : 10);
      DrawGlyph(hdc, node, box, rc, cell.left);
    }
    int format = m_nTextFormat;
    FormatCellText(format, text);
    ::DrawTextA(hdc, text, -1, &cell, (UINT)format);
  }
  HPEN pen = ::CreatePen(PS_SOLID, 1, m_crGridLine);
  HGDIOBJ op = ::SelectObject(hdc, pen);
  Line(hdc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1);
  ::SelectObject(hdc, op);
  ::DeleteObject(pen);
  // With no font set on the window, SelectObject returned null and there is nothing to put back.
  if (oldFont) ::SelectObject(hdc, oldFont);
}

// A child gets an elbow from the top of its row to its text. A top-level node gets a box, with a
// minus when expanded and a plus when collapsed; the line below an expanded box meets the first
// child's elbow, since both use the same cx.
void CTreeListCtrl::DrawGlyph(HDC dc, TreeNode* node, const CRect& box, const CRect& rowRect, int textLeft) {
  const CColorProperty* color = gdi_mgr.GetColorProperty(1);
  HPEN pen = ::CreatePen(PS_SOLID, 1, color ? color->GetColor() : 0);
  HGDIOBJ op = ::SelectObject(dc, pen), ob = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  const int cx = box.left + box.Width() / 2, cy = box.top + box.Height() / 2;
  if (node->pParent) {
    const int mid = rowRect.top + rowRect.Height() / 2;
    Line(dc, cx, rowRect.top, cx, mid);
    Line(dc, cx, mid, textLeft, mid);
  } else {
    ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    // Asking whether there are children makes the pending ones, so the first painting of a
    // top-level row runs its child source.
    if (!Children(node).empty()) {
      Line(dc, box.left + 2, cy, box.right - 1, cy);
      if (!node->bExpanded) Line(dc, cx, box.top + 2, cx, box.bottom - 1);
      if (node->bExpanded) Line(dc, cx, box.bottom, cx, rowRect.bottom);
    }
    Line(dc, box.right, cy, textLeft, cy);
  }
  ::SelectObject(dc, op);
  ::SelectObject(dc, ob);
  ::DeleteObject(pen);
}

}  // namespace ZYNS
