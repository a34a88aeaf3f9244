/*
 * Keeps one ordered chain of controls per dialog window and moves the keyboard focus along it. A
 * key message enters at the manager, which climbs from the message's window to the nearest window
 * with a chain, and that chain searches onward from its current node. Control and node point at
 * each other, so whichever side goes first has to clear the other's pointers.
 */
#include "ControlFocus.h"

#include "ProcessHelper.h"

namespace ZYNS {

// ---- IFocusSwitchInterface -------------------------------------------------------------
IFocusSwitchInterface::~IFocusSwitchInterface() {
  if (m_pFocusChain) m_pFocusChain->RemoveCtrl(m_pFocusNode);
}

// The control's m_pFocusNode names the caller, so the chain needs no search.
void IFocusSwitchInterface::FocusSwitchSet(BOOL gained) {
  if (m_pFocusChain) m_pFocusChain->FocusSwitchSet(m_pFocusNode, gained);
}

// ---- st_ctrl_focus_info ----------------------------------------------------------------------
st_ctrl_focus_info::~st_ctrl_focus_info() {}
void st_ctrl_focus_info::Delete() { delete this; }

// ---- CControlFocus ---------------------------------------------------------------------------
CControlFocus* CControlFocus::New() { return new CControlFocus; }
void CControlFocus::Delete() { delete this; }

CControlFocus::~CControlFocus() {
  for (CListNode* n = m_list.GetBegin(); n;) {
    // Read before Delete, which frees the node holding the link.
    CListNode* next = n->GetNext();
    auto* node = static_cast<st_ctrl_focus_info*>(n);
    // Without this the control's destructor would later call RemoveCtrl on a freed chain.
    if (node->control) node->control->m_pFocusChain = nullptr, node->control->m_pFocusNode = nullptr;
    node->Delete();
    n = next;
  }
}

st_ctrl_focus_info* CControlFocus::InsertCtrl(IFocusSwitchInterface* control, WORD flags, st_ctrl_focus_info* after) {
  if (!control) return nullptr;
  if (control->m_pFocusChain) control->m_pFocusChain->RemoveCtrl(control->m_pFocusNode);  // one chain at a time
  auto* node = new st_ctrl_focus_info(control, flags);
  if (after) m_list.Insert(after, node, em_insert_after);
  else m_list.AddBack(node);
  control->m_pFocusChain = this;
  control->m_pFocusNode = node;
  return node;
}

void CControlFocus::RemoveCtrl(st_ctrl_focus_info* node) {
  if (!node) return;
  // Cleared before the node is freed; the next Enter or Tab then begins again at the list head.
  if (m_pCurrent == node) m_pCurrent = nullptr;
  m_list.Delete(node);
  if (node->control) node->control->m_pFocusChain = nullptr, node->control->m_pFocusNode = nullptr;
  node->Delete();
}

void CControlFocus::FocusSwitchSet(st_ctrl_focus_info* node, BOOL gained) {
  // Ignoring a loss keeps the starting point for the next Tab while the focus is elsewhere.
  if (gained && node) m_pCurrent = node;
}

int CControlFocus::HandFocusSwitch(MSG* msg) {
  if (!m_pCurrent) {
    m_pCurrent = static_cast<st_ctrl_focus_info*>(m_list.GetBegin());
    return 1;
  }
  WORD need;
  bool backwards = false;
  if (msg->wParam == VK_RETURN) {
    need = em_focus_enter;
  } else if (msg->wParam == VK_TAB) {
    need = em_focus_tab;
    backwards = IsHotKeyDown(VK_SHIFT) != 0;
  } else {
    return 1;
  }
  for (CListNode* n = backwards ? m_pCurrent->GetLast() : m_pCurrent->GetNext(); n;
       n = backwards ? n->GetLast() : n->GetNext()) {
    auto* node = static_cast<st_ctrl_focus_info*>(n);
    // With flags A=1, B=2, C=3 and A current, Tab skips B (2 & 1 is 0) and tries C, while Enter
    // tries B. A control that refuses the focus is passed over; at the chain's end nothing wraps
    // and the current node stays.
    if ((node->flags & need) && node->control && node->control->DoSetFocus(TRUE)) {
      m_pCurrent = node;
      break;
    }
  }
  return 1;
}

// ---- CControlFocusMgr ------------------------------------------------------------------------
CControlFocusMgr::~CControlFocusMgr() {
  for (int i = 0; i < m_map.GetCount(); ++i) m_map.GetAt(i)->Delete();
  m_map.Clear();
}

CControlFocus* CControlFocusMgr::AddFocusInfo(HWND dialog) {
  if (CControlFocus* chain = m_map.Find(dialog)) return chain;
  CControlFocus* chain = CControlFocus::New();
  m_map.Add(dialog, chain);
  return chain;
}

CControlFocus* CControlFocusMgr::GetFocusInfo(HWND dialog) const { return m_map.Find(dialog); }

void CControlFocusMgr::DelFocusInfo(HWND dialog) {
  CControlFocus* chain = m_map.Find(dialog);
  if (!chain) return;
  m_map.RemoveKey(dialog);
  chain->Delete();
}

int CControlFocusMgr::HandFocusSwitch(MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_TAB)) return 0;
  // GetParent also returns the owner of an owned popup, so the climb can pass from a popup into
  // its owner's chain.
  for (HWND h = msg->hwnd; h; h = ::GetParent(h))
    if (CControlFocus* chain = m_map.Find(h)) return chain->HandFocusSwitch(msg) ? 1 : 0;
  return 0;
}

}  // namespace ZYNS
