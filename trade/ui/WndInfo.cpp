/*
 * Keeps dialog entries in a map by id: lookups make nothing, GetOrCreate makes object and window
 * on demand, and destroying one dialog leaves its entry ready to make it again.
 */
#include "WndInfo.h"

void CChildWndRegistry::Add(CWndInfo* info) {
  if (info) m_entries[info->GetId()].reset(info);
}

CWndInfo* CChildWndRegistry::Find(int id) const {
  auto it = m_entries.find(id);
  return it == m_entries.end() ? nullptr : it->second.get();
}

CDialog* CChildWndRegistry::GetOrCreate(int id, HWND main) {
  CWndInfo* info = Find(id);
  if (!info) return nullptr;
  CDialog* dlg = info->GetWndPtr() ? info->GetWndPtr() : info->GetWnd();
  // An object whose window has gone gets a new window.
  if (dlg && !::IsWindow(dlg->m_hWnd)) info->Create(main);
  return dlg;
}

void CChildWndRegistry::DestroyByObject(const CWnd* dialog) {
  if (!dialog) return;
  for (auto& [id, info] : m_entries)
    if (info->GetWndPtr() == dialog) {
      info->Destroy();
      return;
    }
}

void CChildWndRegistry::DestroyAll() {
  for (auto& [id, info] : m_entries) info->Destroy();
  m_entries.clear();
}
