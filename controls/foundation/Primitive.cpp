/*
 * Implements the tree of UI elements: liveness tracking, linking, margins, and the base element
 * that draws, sizes and focuses. The CLayerList constructors enter a node in the registry and the
 * destructor removes it, so a parent pointer can be checked by address before it is followed.
 * Drawing runs down the tree, while mouse notices and the search for the owner window climb it
 * through GetParentPrimitive, which gives null for a parent no longer alive.
 */
#include "Primitive.h"

#include <set>
#include <vector>

#include "FocusMgr.h"
#include "LockSection.h"

namespace ZYNS {

namespace {

// The live-element registry: the tree-node addresses of every live CLayerList, guarded by
// its critical section. Created by the first element, so it outlives every element.
class CPrimitiveRegistry {
 public:
  CPrimitiveRegistry() { alive = true; }
  ~CPrimitiveRegistry() { alive = false; }
  CPrimitiveRegistry(const CPrimitiveRegistry&) = delete;
  CPrimitiveRegistry& operator=(const CPrimitiveRegistry&) = delete;

  static CPrimitiveRegistry* Get() {
    static CPrimitiveRegistry registry;
    return alive ? &registry : nullptr;
  }
  void Add(const CTreeNode* node) {
    CAutoLock lock(m_lock);
    m_nodes.insert(node);
  }
  void Remove(const CTreeNode* node) {
    CAutoLock lock(m_lock);
    m_nodes.erase(node);
  }
  bool Has(const CTreeNode* node) {
    CAutoLock lock(m_lock);
    return m_nodes.count(node) != 0;
  }

 private:
  static inline bool alive = false;  // false again once destroyed at exit
  CLockSection m_lock;
  std::set<const CTreeNode*> m_nodes;
};

void Register(const CTreeNode* node) {
  if (CPrimitiveRegistry* r = CPrimitiveRegistry::Get()) r->Add(node);
}

}  // namespace

// Compares the address without dereferencing it, so it can be asked about a node that may already
// be destroyed.
bool IsLiveLayerNode(const CTreeNode* node) {
  if (!node) return false;
  CPrimitiveRegistry* r = CPrimitiveRegistry::Get();
  return r && r->Has(node);
}

bool IsPrimitiveValid(const CLayerList* element) { return IsLiveLayerNode(element); }

// ---- CLayerList ----------------------------------------------------------------------------
CLayerList::CLayerList() { Register(this); }

// The tree base is default-built, so a copy starts without the source's parent or children, and it
// registers its own address.
CLayerList::CLayerList(const CLayerList&) : CTreeNode() { Register(this); }

CLayerList::~CLayerList() {
  if (CPrimitiveRegistry* r = CPrimitiveRegistry::Get()) r->Remove(this);
  CTreeNode* parent = GetParent();
  if (!IsLiveLayerNode(parent)) return;  // none, or destroyed before us: leave it alone
  // The root, climbing only through live elements (a dead ancestor hides the real root).
  CTreeNode* root = parent;
  while (root->GetParent() && IsLiveLayerNode(root->GetParent())) root = root->GetParent();
  // The cast holds because the registry contains only CLayerList nodes. If the climb stopped below
  // a dead ancestor, the true root is unknown and gets no call. The derived parts of this object
  // are already gone at this point.
  if (!root->GetParent()) static_cast<CLayerList*>(root)->DestoryChild(this);
  // The parent is checked again because the DestoryChild call may have destroyed it.
  if (IsLiveLayerNode(parent)) parent->SplitChild(this);
}

// Looks at direct children only; with duplicate ids the first in list order wins.
CLayerList* CLayerList::GetChild(int id) const {
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
    auto* child = dynamic_cast<CLayerList*>(n);
    if (child && child->GetId() == id) return child;
  }
  return nullptr;
}

// A null parent is ignored, so this cannot detach an element. Setting the present parent again
// leaves the order of children as it is.
void CLayerList::SetParent(CLayerList* parent) {
  if (!parent || parent == GetParent()) return;
  parent->AddBackChild(this);
}

void CLayerList::SetParent(CLayerList* parent, CLayerList* sibling) {
  if (!parent) return;
  if (!sibling) {
    SetParent(parent);
    return;
  }
  if (parent == GetParent()) return;
  parent->InsertChild(sibling, this, em_insert_before);
}

// ---- CMessageEvent, CMargin ----------------------------------------------------------------
CMessageEvent::~CMessageEvent() {}

// The rectangle is used as four separate margins, not as an area.
void CMargin::SetMargin(const CRect& rc) {
  m_nL = rc.left;
  m_nT = rc.top;
  m_nR = rc.right;
  m_nB = rc.bottom;
}

void CMargin::SetMargin(const CSize& sz) {
  m_nL = m_nR = sz.cx;
  m_nT = m_nB = sz.cy;
}

// Margins of 4 across and 2 down turn (10, 10, 50, 30) into (6, 8, 54, 32); Deflate reverses this.
void CMargin::Inflate(CRect& rc) const {
  rc.left -= m_nL;
  rc.top -= m_nT;
  rc.right += m_nR;
  rc.bottom += m_nB;
}

void CMargin::Deflate(CRect& rc) const {
  rc.left += m_nL;
  rc.top += m_nT;
  rc.right -= m_nR;
  rc.bottom -= m_nB;
}

// ---- CPrimitive ------------------------------------------------------------------------------
CPrimitive::CPrimitive() {}

CPrimitive::CPrimitive(const CPrimitive& other)
    : CLayerList(other),
      CStates(other),
      CMessageEvent(),
      ILayoutInterface(),
      m_hOwnerWnd(other.m_hOwnerWnd),
      m_rect(other.m_rect),
      m_nId(other.m_nId),
      m_uStyle(other.m_uStyle) {}

// Tree links and m_nTabTop are left alone, so the target keeps its place in the tree and in the
// tab order.
CPrimitive& CPrimitive::operator=(const CPrimitive& other) {
  if (this == &other) return *this;
  m_uState = other.m_uState;
  m_hOwnerWnd = other.m_hOwnerWnd;
  m_rect = other.m_rect;
  m_nId = other.m_nId;
  m_uStyle = other.m_uStyle;
  return *this;
}

CPrimitive::~CPrimitive() {
  if (m_nTabTop) CFocusMgr::LeaveTabOrder(this);
}

CPrimitive* CPrimitive::New() { return new CPrimitive; }

void CPrimitive::Delete() { delete this; }

// The children are collected first because deleting one unlinks it from the list being walked.
// Nodes that are not primitives stay.
void DeleteChildPrimitives(CTreeNode& parent) {
  std::vector<CPrimitive*> kids;
  for (CTreeNode* c = parent.get_first_child(); c; c = static_cast<CTreeNode*>(c->GetNext()))
    if (CPrimitive* p = c->AsPrimitive()) kids.push_back(p);
  for (CPrimitive* p : kids) p->Delete();
}

CPrimitive* CPrimitive::GetParentPrimitive() const {
  CTreeNode* parent = GetParent();
  if (!IsLiveLayerNode(parent)) return nullptr;
  return parent->AsPrimitive();
}

// Children are drawn in list order, so later ones cover earlier ones, and a hidden child is
// skipped with its whole subtree.
void CPrimitive::Draw(CDC* pDC) {
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
    CPrimitive* child = n->AsPrimitive();
    if (child && child->IsShow()) child->Draw(pDC);
  }
}

// Invalidates the given rectangle, else the element's own, else the whole client area when its own
// is empty. The background is not erased.
void CPrimitive::Refresh(const CRect* rect) {
  HWND hwnd = GetOwnerWnd();
  if (!::IsWindow(hwnd)) return;
  if (rect) ::InvalidateRect(hwnd, rect, FALSE);
  else if (!m_rect.IsRectEmpty()) ::InvalidateRect(hwnd, &m_rect, FALSE);
  else ::InvalidateRect(hwnd, nullptr, FALSE);
}

// An element's own handle wins; otherwise the nearest ancestor that has one supplies it.
HWND CPrimitive::GetOwnerWnd() const {
  if (m_hOwnerWnd) return m_hOwnerWnd;
  CPrimitive* parent = GetParentPrimitive();
  return parent ? parent->GetOwnerWnd() : nullptr;
}

int CPrimitive::PtInRect(const CPoint& pt) const { return m_rect.PtInRect(pt) ? 1 : 0; }

int CPrimitive::DoMouseMessage(UINT message, CPoint point, LRESULT*) {
  if (CPrimitive* parent = GetParentPrimitive()) parent->DoChildMouseMessageNotify(this, message, point);
  return 0;
}

// Passes the notice upward with child unchanged, so an ancestor that overrides this learns which
// element was hit.
void CPrimitive::DoChildMouseMessageNotify(CPrimitive* child, UINT message, CPoint point) {
  if (CPrimitive* parent = GetParentPrimitive()) parent->DoChildMouseMessageNotify(child, message, point);
}

void CPrimitive::SetRect(const CRect& rect) {
  m_rect = rect;
  // m_rect must be stored before UpdateRect runs.
  UpdateRect();
}

void CPrimitive::SetSize(const CSize& size) {
  m_rect.right = m_rect.left + size.cx;
  m_rect.bottom = m_rect.top + size.cy;
  UpdateRect();
}

void CPrimitive::GetRectEx(CRect& out) const {
  HWND hwnd = GetOwnerWnd();
  // Without a window out is left untouched, so the caller should initialise it.
  if (!::IsWindow(hwnd)) return;
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  // With the client origin at (100, 50) on screen, (10, 10, 30, 30) becomes (110, 60, 130, 80).
  out = m_rect;
  out.OffsetRect(origin.x, origin.y);
}

void CPrimitive::SetWndFocus() {
  HWND hwnd = GetOwnerWnd();
  if (::IsWindow(hwnd) && ::GetFocus() != hwnd) ::SetFocus(hwnd);
}

void CPrimitive::SetTabTop() {
  if (HWND hwnd = GetOwnerWnd()) CFocusMgr::Get().AddTabStop(hwnd, this);
  m_nTabTop = 1;
}

void CPrimitive::SetFocus(BOOL with_window) {
  if (with_window) SetWndFocus();
  // Only an element made a tab stop by SetTabTop can take element focus; the window focus above is
  // set regardless.
  if (!m_nTabTop) return;
  CFocusMgr::Get().SetFocus(GetOwnerWnd(), this);
}

int CPrimitive::IsFocus() const {
  if (!m_nTabTop) return 0;
  return CFocusMgr::Get().IsFocus(GetOwnerWnd(), this) ? 1 : 0;
}

}  // namespace ZYNS
