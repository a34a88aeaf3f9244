// The list's column file (CListCtlEx): one INI file per list, section Info, every value a list
// of items each followed by "∧"; and two-level tree rows (CTreeListCtrl). UI thread only.
#pragma once
#include <windows.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScrollListCtrl.h"
#include "ZYTradeDef.h"

namespace ZYNS {

// What a read of a column file gives: item k of each "AllColumn" list describes column k.
struct ColumnConfig {
  std::vector<int> userIndexes;
  std::vector<std::string> ids;
  std::vector<std::string> titles;
  std::vector<int> widths;
  std::vector<int> aligns;
};

class ZYTRADE_API CListCtlEx : public CScrollListCtrl {
  DECLARE_DYNAMIC(CListCtlEx)

 public:
  // The items of a key, empty items skipped.
  static std::vector<std::string> ReadItems(const std::string& path, const char* key);
  static std::vector<int> ReadNumbers(const std::string& path, const char* key);
  // Every item followed by "∧".
  static std::string JoinItems(const std::vector<std::string>& items);
  static std::string JoinNumbers(const std::vector<int>& items);

  // Slot 9: the Chinese titles and widths; false when the file gives no title.
  virtual bool ReadColumnConfig(const std::string& path, ColumnConfig& out);
  // Slot 10: false in every class.
  virtual bool IsColumnReserved(int column, int flags);

  const std::string& GetColumnFile() const { return m_strColumnFile; }

 protected:
  std::string m_strColumnFile;
};

// A node's texts by column id, in the order first set (a node holds a dozen: a search beats a tree).
struct ZYTRADE_API TreeTexts : std::vector<std::pair<std::string, std::string>> {
  // The text of a column id, added empty when missing.
  std::string& operator[](const std::string& id);
};

struct TreeTextSource;

// A child node made by a source: its texts' source and record, and its data.
struct TreeChild {
  std::shared_ptr<const TreeTextSource> source;
  size_t index = 0;
  DWORD_PTR data = 0;
};

// Where a node's texts (and a top-level node's children) come from when they are first read:
// rows added in bulk format nothing until they are shown or asked for.
struct ZYTRADE_API TreeTextSource {
  virtual ~TreeTextSource() = default;
  // Sets the texts of record index by column id.
  virtual void FillTexts(size_t index, TreeTexts& out) const = 0;
  // The children of record index, in their order (none by default).
  virtual void MakeChildren(size_t index, std::vector<TreeChild>& out) const;
};

// One row of the tree: a top-level node owns its children.
struct TreeNode {
  TreeNode* pParent = nullptr;
  std::vector<std::unique_ptr<TreeNode>> children;
  bool bExpanded = false;
  TreeTexts texts;  // with a source: complete only once read through the list
  DWORD_PTR dwData = 0;
  std::shared_ptr<const TreeTextSource> source;  // texts still to be taken, or none
  size_t sourceIndex = 0;
  std::shared_ptr<const TreeTextSource> childSource;  // children still to be made, or none
  size_t childIndex = 0;
};

class ZYTRADE_API CTreeListCtrl : public CListCtlEx {
  DECLARE_DYNAMIC(CTreeListCtrl)

 public:
  CTreeListCtrl() = default;
  ~CTreeListCtrl() override;

  // Switching it on also switches sorting off.
  void SetTreeMode(bool on);
  bool IsTreeMode() const { return m_bTreeMode; }
  // Tree mode: without parent a row and a top-level node at that place among the top-level
  // nodes shown before the row; with parent a child, with a row only when the parent is
  // expanded. The new node becomes current. The row.
  int InsertItem(int row, LPCSTR text, TreeNode* parent = nullptr);
  // Tree mode: the current node's text (the visible cell too when it is shown); false without
  // a current node.
  bool SetItemText(int row, const std::string& id, LPCSTR text);
  using CListCtrl::SetItemText;
  // Tree mode: the node shown at the row becomes current; its data, 0 without node.
  DWORD_PTR GetItemData(int row);
  // Tree mode: the current node's data (the row is not used); false without current node.
  BOOL SetItemData(int row, DWORD_PTR data);
  // The node shown at a row; none for -1 or past the end.
  TreeNode* FindNode(int row) const;
  // Tree mode: the first shown row from the top whose node data passes pred, or -1 (one walk).
  template <class Pred>
  int FindRowIf(Pred pred) const {
    const std::vector<TreeNode*>& rows = ShownNodes();
    for (size_t n = 0; n < rows.size(); ++n)
      if (pred(rows[n]->dwData)) return (int)n;
    return -1;
  }
  // Tree mode: the current node takes its texts from record index of source when they are
  // first read (at once when the list is not virtual).
  void SetTextSource(std::shared_ptr<const TreeTextSource> source, size_t index);
  // Tree mode: the current (top-level) node's children are made by source from record index
  // when first needed.
  void SetChildSource(std::shared_ptr<const TreeTextSource> source, size_t index);
  // A node's children, made by its child source first.
  std::vector<std::unique_ptr<TreeNode>>& Children(TreeNode* node) const;
  // A node's texts, taken from its source first.
  TreeTexts& NodeTexts(TreeNode* node) const;
  // The node's text of a column (empty when it has none).
  const std::string& NodeText(TreeNode* node, int column) const;
  // Rows added between the two calls to a virtual list that was empty, or emptied in between
  // by DeleteAllItems (its states go, its count stays when it comes out the same), change the
  // count once; other changes apply at once.
  void BeginRowBatch();
  void EndRowBatch();
  // Tree mode on a list created with LVS_OWNERDATA.
  bool IsVirtualTree() const;
  // The row a node is shown at, or -1.
  int FindRow(const TreeNode* node) const;
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  void DeleteAllColumns();
  TreeNode* GetCurrentNode() const { return m_pCurrent; }
  size_t GetTopNodeCount() const { return m_topNodes.size(); }

  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  bool HandleColumnClick(int column) override;
  afx_msg BOOL OnClickReflect(NMHDR* nm, LRESULT* result);
  afx_msg BOOL OnGetDispInfoReflect(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  // The nodes by shown row, rebuilt after a change of the tree.
  const std::vector<TreeNode*>& ShownNodes() const;
  // The virtual list after rows [from, from + count) were added (count > 0) or removed: the
  // new row count, the selected and focused rows and the mark moved with their rows.
  void VirtualRowsChanged(int from, int count);
  void FreeNodes();
  // The list's row-data deleter over a node's data and its children's.
  void FreeNodeData(const TreeNode* node) const;
  void ToggleNode(TreeNode* node, int row);
  void ShowTexts(int row, TreeNode* node);
  void DrawTreeRow(CDC* dc, int row, const CRect& rc);
  void DrawGlyph(HDC dc, TreeNode* node, const CRect& box, const CRect& rowRect, int textLeft);

  std::list<std::unique_ptr<TreeNode>> m_topNodes;
  TreeNode* m_pCurrent = nullptr;
  bool m_bTreeMode = false;
  mutable std::vector<TreeNode*> m_shown;
  mutable bool m_bShownDirty = true;
  mutable HWND m_hVirtualChecked = nullptr;  // the window m_bVirtual was read for
  mutable bool m_bVirtual = false;
  int m_nBatch = 0;
  bool m_bBatchPending = false;  // the count is applied at the batch's end
  bool m_bBatchCleared = false;  // every row went during the batch
};

}  // namespace ZYNS
