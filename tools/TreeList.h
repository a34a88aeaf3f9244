// Intrusive lists and trees: the nodes carry their own links; lists and trees only point at
// them and never allocate or free a node. Nothing is checked: a node added must be in no
// list, a reference node must be in the list, and an in-place node must be a single node.
// Used on one thread (the owners'). Never bring ZYNS::CList in with a using-directive: MFC
// has a global template of the same name.
#pragma once

#include "ZYToolsDef.h"

namespace ZYNS {

enum E_INSERT_FLAG {
  em_insert_before = 0,   // before the reference node
  em_insert_replace = 1,  // in place of the reference node
  em_insert_after = 2,    // after the reference node
};

class CPrimitive;  // the controls' element

class ZYTOOLS_API CNode {
 public:
  virtual ~CNode();
  virtual void Clear() = 0;
};

// A node with links to its neighbours; linked nodes form a chain.
class ZYTOOLS_API CListNode : public CNode {
 public:
  CListNode() = default;
  CListNode(const CListNode&) = default;  // copies both links
  CListNode& operator=(const CListNode&) = default;
  ~CListNode() override;

  CListNode* GetNext() const { return m_pNext; }
  CListNode* GetLast() const { return m_pLast; }
  // First and last node of this node's chain (the node itself at an end).
  CListNode* GetFirst();
  CListNode* GetEnd();
  int GetFrontCount() const;  // nodes before this one
  int GetEndCount() const;    // nodes after this one
  int GetCount() const;       // length of the chain
  void Clear() override;      // clears both links
  // The node as an element, null for any other node: what dynamic_cast<CPrimitive*> gives,
  // at the cost of a virtual call (trees of elements are walked on every paint and move).
  virtual CPrimitive* AsPrimitive() { return nullptr; }

 protected:
  void SetNull() { m_pLast = m_pNext = nullptr; }
  bool IsNull() const { return !m_pLast && !m_pNext; }
  // a->next = b (a not null), b->previous = a (b not null).
  static void Relation(CListNode* a, CListNode* b);
  // Links the chain that starts at `first` between this node's previous node and this node.
  void InsertFront(CListNode* first);
  // Links the chain that starts at `first` between this node and its next node.
  void InsertBack(CListNode* first);
  // Puts the single node in this node's place and clears this node's links.
  void Replace(CListNode* node);

  friend class CList;

 private:
  CListNode* m_pLast = nullptr;  // previous node of the chain
  CListNode* m_pNext = nullptr;
};

// A doubly linked list of nodes with a count. Invariant: first..last is one chain, count long.
class ZYTOOLS_API CList {
 public:
  CList() = default;
  ~CList() {}

  unsigned Count() const { return m_nCount; }
  CListNode* GetBegin() const { return m_pBegin; }
  CListNode* GetEnd() const { return m_pEnd; }
  // Appends / prepends the node and the nodes linked behind it.
  void AddBack(CListNode* node);
  void AddFront(CListNode* node);
  void Insert(CListNode* ref, CListNode* node, E_INSERT_FLAG flag);
  void Delete(CListNode* node);
  // Calls every node's Clear (reading its next link first), then empties the list.
  void Clear();

 private:
  unsigned m_nCount = 0;
  CListNode* m_pBegin = nullptr;
  CListNode* m_pEnd = nullptr;
};

// A list node that is also the parent of a list of children (in order; for elements back to
// front, the last child topmost).
class ZYTOOLS_API CTreeNode : public CListNode {
 public:
  CTreeNode() = default;
  ~CTreeNode() override;

  void AddBackChild(CTreeNode* child);
  void AddFrontChild(CTreeNode* child);
  void InsertChild(CTreeNode* ref, CTreeNode* child, E_INSERT_FLAG flag);
  // Unlinks the child from the children; it keeps its own children.
  void SplitChild(CTreeNode* child);
  CTreeNode* GetParent() const { return m_pParent; }
  CTreeNode* GetRoot();
  CTreeNode* get_first_child() const;
  CTreeNode* GetEndChild() const;
  int GetChildCount() const { return static_cast<int>(m_children.Count()); }
  bool IsChild() const { return m_children.Count() != 0; }
  // True for this node or a descendant; false for null.
  bool IsOwner(const CTreeNode* node) const;
  // Forgets the parent, clears the subtree's links and this node's own.
  void Clear() override;
#ifdef ZY_TOOL_COPY
  // TOOL's older members: the first child or null; and the child unlinked, then cleared
  // (its parent, its children and its links; the object is not freed).
  CTreeNode* GetFirstChild() const { return get_first_child(); }
  void DeleteChild(CTreeNode* child);
#endif

 private:
  CList m_children;
  CTreeNode* m_pParent = nullptr;
};

// Holds (does not own) the root node of a tree.
class ZYTOOLS_API CTree {
 public:
  CTree() = default;
  ~CTree() {}

  void SetRootNode(CTreeNode* root) { m_pRoot = root; }
  CTreeNode* GetRootNode() const { return m_pRoot; }
  // Forgets the root, then unlinks the whole former tree.
  void Clear();
  bool IsNodeValid(const CTreeNode* node) const { return m_pRoot && m_pRoot->IsOwner(node); }

 private:
  CTreeNode* m_pRoot = nullptr;
};

}  // namespace ZYNS
