/*
 * Links caller-owned nodes into chains, counted lists and trees by rewriting the pointers inside
 * the nodes. CListNode does the raw linking, CList adds the two ends and the count on top of it,
 * and CTreeNode keeps its children in a CList and adds a parent pointer. Clearing runs through the
 * virtual Clear, so emptying a list of tree nodes takes each subtree apart in turn. The ends and
 * the count are right only while changes go through the list, not straight to its nodes.
 */
#include "TreeList.h"

namespace ZYNS {

CNode::~CNode() {}

// ---- CListNode -------------------------------------------------------------------------
CListNode::~CListNode() {}

CListNode* CListNode::GetFirst() {
  CListNode* n = this;
  while (n->m_pLast) n = n->m_pLast;
  return n;
}

CListNode* CListNode::GetEnd() {
  CListNode* n = this;
  while (n->m_pNext) n = n->m_pNext;
  return n;
}

int CListNode::GetFrontCount() const {
  int n = 0;
  for (const CListNode* p = m_pLast; p; p = p->m_pLast) ++n;
  return n;
}

int CListNode::GetEndCount() const {
  int n = 0;
  for (const CListNode* p = m_pNext; p; p = p->m_pNext) ++n;
  return n;
}

int CListNode::GetCount() const { return GetFrontCount() + GetEndCount() + 1; }

void CListNode::Clear() { SetNull(); }

// Either side may be null, which lets callers link at the end of a chain without a special case.
void CListNode::Relation(CListNode* a, CListNode* b) {
  if (a) a->m_pNext = b;
  if (b) b->m_pLast = a;
}

void CListNode::InsertFront(CListNode* first) {
  CListNode* end = first->GetEnd();
  // This link must come first: it reads m_pLast, which the next line overwrites with the end of
  // the new chain.
  Relation(m_pLast, first);
  Relation(end, this);
}

void CListNode::InsertBack(CListNode* first) {
  CListNode* end = first->GetEnd();
  // The old next node is joined to the new chain before the next line overwrites m_pNext; the
  // other order would lose the rest of the chain.
  Relation(end, m_pNext);
  Relation(this, first);
}

void CListNode::Replace(CListNode* node) {
  Relation(m_pLast, node);
  Relation(node, m_pNext);
  SetNull();
}

// ---- CList -------------------------------------------------------------------------------
void CList::AddBack(CListNode* node) {
  // Counted before linking, as GetCount walks the whole chain and would afterwards include the old
  // nodes. It also counts nodes in front of node, so node must be the first of its chain. Adding C
  // with D behind it to A, B gives n = 2, a count of 4 and D as the end.
  unsigned n = static_cast<unsigned>(node->GetCount());
  if (!m_pEnd) {
    m_pBegin = node;
  } else {
    CListNode::Relation(m_pEnd, node);
  }
  m_pEnd = node->GetEnd();
  m_nCount += n;
}

void CList::AddFront(CListNode* node) {
  unsigned n = static_cast<unsigned>(node->GetCount());
  // Found before linking; afterwards the walk would run on to the end of the old list.
  CListNode* end = node->GetEnd();
  if (!m_pBegin) {
    m_pEnd = end;
  } else {
    CListNode::Relation(end, m_pBegin);
  }
  m_pBegin = node;
  m_nCount += n;
}

void CList::Insert(CListNode* ref, CListNode* node, E_INSERT_FLAG flag) {
  switch (flag) {
    case em_insert_before:
      // At the front the list's begin pointer has to move as well, which AddFront does; elsewhere
      // the ends stay as they are.
      if (ref == m_pBegin) {
        AddFront(node);
      } else {
        m_nCount += static_cast<unsigned>(node->GetCount());
        ref->InsertFront(node);
      }
      break;
    // One node takes the place of one, so the count stays the same and only the end pointers may
    // need to move.
    case em_insert_replace:
      if (ref == m_pBegin) m_pBegin = node;
      if (ref == m_pEnd) m_pEnd = node;
      ref->Replace(node);
      break;
    case em_insert_after:
      if (ref == m_pEnd) {
        AddBack(node);
      } else {
        m_nCount += static_cast<unsigned>(node->GetCount());
        ref->InsertBack(node);
      }
      break;
  }
}

void CList::Delete(CListNode* node) {
  if (!m_nCount) return;
  // With one node left, node is taken to be that node without a comparison. From two nodes on, a
  // node at either end has a neighbour, so the branches below can use it without a null check.
  if (m_nCount == 1) {
    m_pBegin = m_pEnd = nullptr;
  } else if (node == m_pBegin) {
    m_pBegin = node->m_pNext;
    m_pBegin->m_pLast = nullptr;
  } else if (node == m_pEnd) {
    m_pEnd = node->m_pLast;
    m_pEnd->m_pNext = nullptr;
  } else {
    CListNode::Relation(node->m_pLast, node->m_pNext);
  }
  node->SetNull();
  --m_nCount;
}

void CList::Clear() {
  for (CListNode* n = m_pBegin; n;) {
    CListNode* next = n->m_pNext;
    n->Clear();
    n = next;
  }
  m_pBegin = m_pEnd = nullptr;
  m_nCount = 0;
}

// ---- CTreeNode -----------------------------------------------------------------------------
CTreeNode::~CTreeNode() {}

void CTreeNode::AddBackChild(CTreeNode* child) {
  m_children.AddBack(child);
  child->m_pParent = this;
}

void CTreeNode::AddFrontChild(CTreeNode* child) {
  m_children.AddFront(child);
  child->m_pParent = this;
}

void CTreeNode::InsertChild(CTreeNode* ref, CTreeNode* child, E_INSERT_FLAG flag) {
  m_children.Insert(ref, child, flag);
  child->m_pParent = this;
}

void CTreeNode::SplitChild(CTreeNode* child) {
  m_children.Delete(child);
  child->m_pParent = nullptr;
}

#ifdef ZY_TOOL_COPY
void CTreeNode::DeleteChild(CTreeNode* child) {
  if (!child) return;
  // Must come before Clear, which wipes the neighbour links that Delete needs to close the gap.
  m_children.Delete(child);
  child->Clear();
}
#endif

CTreeNode* CTreeNode::GetRoot() {
  CTreeNode* n = this;
  while (n->m_pParent) n = n->m_pParent;
  return n;
}

CTreeNode* CTreeNode::get_first_child() const { return static_cast<CTreeNode*>(m_children.GetBegin()); }
CTreeNode* CTreeNode::GetEndChild() const { return static_cast<CTreeNode*>(m_children.GetEnd()); }

// Searches the subtree depth first, so a miss visits every node in it; the walk over the children
// stops at a node that is not a CTreeNode.
bool CTreeNode::IsOwner(const CTreeNode* node) const {
  if (!node) return false;
  if (node == this) return true;
  for (CListNode* c = m_children.GetBegin(); c; c = c->GetNext()) {
    auto* t = dynamic_cast<CTreeNode*>(c);
    if (!t) break;
    if (t->IsOwner(node)) return true;
  }
  return false;
}

void CTreeNode::Clear() {
  m_pParent = nullptr;
  // Calls Clear on each child, which does the same for its own children, so the recursion goes as
  // deep as the tree.
  m_children.Clear();
  SetNull();
}

// ---- CTree -----------------------------------------------------------------------------------
void CTree::Clear() {
  CTreeNode* root = m_pRoot;
  // The root is forgotten first, so the tree already reads as empty while its nodes are being
  // cleared.
  m_pRoot = nullptr;
  if (root) root->Clear();
}

}  // namespace ZYNS
