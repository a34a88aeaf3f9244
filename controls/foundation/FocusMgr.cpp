/*
 * Holds a Tab order of elements for each window and tells elements when they gain or lose focus.
 * Stops are appended by AddTabStop; SetFocus and TabSwitch then move the list's focus pointer,
 * sending 0 to the old element and 1 to the new one.
 */
#include "FocusMgr.h"

#include "Primitive.h"

namespace ZYNS {

namespace {
bool g_focus_mgr_alive = false;

st_prime_node* FindNode(const st_focus_info* info, const CPrimitive* element) {
  for (CListNode* n = info->nodes.GetBegin(); n; n = n->GetNext())
    if (static_cast<st_prime_node*>(n)->element == element) return static_cast<st_prime_node*>(n);
  return nullptr;
}
}  // namespace

CFocusMgr::CFocusMgr() { g_focus_mgr_alive = true; }

CFocusMgr::~CFocusMgr() {
  // Lowered first, so an element destroyed after the manager returns from LeaveTabOrder without
  // touching the dead lists.
  g_focus_mgr_alive = false;
  for (auto& entry : m_lists) {
    for (CListNode* n = entry.second->nodes.GetBegin(); n;) {
      CListNode* next = n->GetNext();
      delete static_cast<st_prime_node*>(n);
      n = next;
    }
    delete entry.second;
  }
}

CFocusMgr& CFocusMgr::Get() {
  static CFocusMgr mgr;
  return mgr;
}

void CFocusMgr::LeaveTabOrder(CPrimitive* element) {
  if (g_focus_mgr_alive) Get().Remove(element);
}

st_focus_info* CFocusMgr::GetFocusInfo(HWND hwnd) const {
  auto it = m_lists.find(hwnd);
  return it == m_lists.end() ? nullptr : it->second;
}

void CFocusMgr::AddTabStop(HWND hwnd, CPrimitive* element) {
  // The map's operator[] creates a null entry for a new window, and the reference lets the next
  // line fill it.
  st_focus_info*& info = m_lists[hwnd];
  if (!info) info = new st_focus_info;
  info->nodes.AddBack(new st_prime_node(element));
}

void CFocusMgr::Remove(CPrimitive* element) {
  // every list: the element's owner window may have changed or died since it entered
  for (auto it = m_lists.begin(); it != m_lists.end();) {
    st_focus_info* info = it->second;
    // Repeats because an element may hold several stops in one list.
    while (st_prime_node* node = FindNode(info, element)) {
      // The focus is dropped without a DoFocusChangeMessage call.
      if (info->focus == node) info->focus = nullptr;
      info->nodes.Delete(node);
      delete node;
    }
    // An emptied list is deleted, so a st_focus_info pointer must not be kept across a removal.
    if (!info->nodes.Count()) {
      delete info;
      it = m_lists.erase(it);
    } else {
      ++it;
    }
  }
}

bool CFocusMgr::SetFocus(HWND hwnd, CPrimitive* element) {
  st_focus_info* info = GetFocusInfo(hwnd);
  st_prime_node* node = info ? FindNode(info, element) : nullptr;
  if (!node) return false;
  if (info->focus) info->focus->element->DoFocusChangeMessage(0);
  info->focus = node;
  element->DoFocusChangeMessage(1);
  return true;
}

bool CFocusMgr::IsFocus(HWND hwnd, const CPrimitive* element) const {
  st_focus_info* info = GetFocusInfo(hwnd);
  return info && info->focus && info->focus->element == element;
}

// With stops A, B, C and C focused, a forward step sends C a 0, leaves no focus and returns 0; the
// next forward step starts at A.
int CFocusMgr::TabSwitch(st_focus_info* info, bool backwards) {
  if (!info || !info->nodes.Count()) return 0;
  CListNode* next;
  if (info->focus) {
    info->focus->element->DoFocusChangeMessage(0);
    next = backwards ? info->focus->GetLast() : info->focus->GetNext();
  } else {
    next = backwards ? info->nodes.GetEnd() : info->nodes.GetBegin();
  }
  info->focus = static_cast<st_prime_node*>(next);
  if (!info->focus) return 0;
  info->focus->element->DoFocusChangeMessage(1);
  return 1;
}

}  // namespace ZYNS
