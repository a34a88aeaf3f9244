// CMenu and the menu members of CWnd.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "plat/afxwin.h"

namespace {

// Keeps the link between menu handles and CMenu objects and forwards menu calls to Win32. Attach
// records an object in a process-wide map guarded by map_mutex and Detach takes it out; an
// attached object destroys its menu in its destructor. FromHandle looks in that map first and
// otherwise hands out a temporary wrapper from a per-thread map, which does not own the handle.
// The CWnd members wrap their handles through FromHandle, while owner-draw messages for menu items
// are routed to attached objects.
std::mutex& map_mutex() {
  static auto* m = new std::mutex;
  return *m;
}
// Allocated once and not deleted, so a CMenu with static lifetime can still take itself out while
// the program shuts down. Hold map_mutex while using it.
std::unordered_map<HMENU, CMenu*>& permanent() {
  static auto* m = new std::unordered_map<HMENU, CMenu*>;
  return *m;
}
// Temporary wrappers of this thread; those of destroyed menus are dropped on the way.
// They never own their handles, not even when the thread ends.
struct TempMenus {
  std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
  ~TempMenus() {
    // The destructor of CMenu destroys whatever handle it still has, so the handles are cleared
    // before the map deletes its wrappers.
    for (auto& e : map) e.second->m_hMenu = nullptr;
  }
};
// One map for each thread, hence no lock. A wrapper must not be kept beyond the thread that asked
// for it.
std::unordered_map<HMENU, std::unique_ptr<CMenu>>& temporary() {
  thread_local TempMenus t;
  return t.map;
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

HMENU CMenu::GetSafeHmenu() const {
  // A compiler may assume that this is not null and drop the test below; the volatile copy makes
  // it stay.
  const CMenu* volatile self = this;
  return self ? m_hMenu : nullptr;
}

BOOL CMenu::Attach(HMENU hMenu) {
  // A null handle ends here with FALSE, which is how a failed create or load reaches the caller.
  // An object that already holds a menu refuses a second one.
  if (!hMenu || m_hMenu || !::IsMenu(hMenu)) return FALSE;
  std::lock_guard<std::mutex> lk(map_mutex());
  m_hMenu = hMenu;
  permanent()[hMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    std::lock_guard<std::mutex> lk(map_mutex());
    auto it = permanent().find(h);
    // If another CMenu attached the same handle later, the entry is that object's and has to stay.
    if (it != permanent().end() && it->second == this) permanent().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach runs first, so the map has lost the handle before the system can reuse its value for a
  // new menu.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(LPCTSTR name) {
  HMENU h = ::LoadMenuA(AfxGetResourceHandle(), name);
  // A null module means the executable itself, tried when the resource module lacks the menu.
  if (!h) h = ::LoadMenuA(nullptr, name);
  return Attach(h);
}
BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEA(id)); }
BOOL CMenu::LoadMenuIndirect(const void* tmpl) { return Attach(::LoadMenuIndirectA(tmpl)); }

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu) {
  std::lock_guard<std::mutex> lk(map_mutex());
  auto it = permanent().find(hMenu);
  return it == permanent().end() ? nullptr : it->second;
}

CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  // An attached object wins, so callers get the real, possibly derived object and its overrides.
  if (CMenu* p = FromHandlePermanent(hMenu)) return p;
  auto& t = temporary();
  // Handles are reused by the system, so wrappers of dead menus are swept out here. The requested
  // handle is spared, which keeps pointers handed out for it earlier valid.
  for (auto it = t.begin(); it != t.end();) {
    if (it->first != hMenu && !::IsMenu(it->first)) {
      it->second->m_hMenu = nullptr;
      it = t.erase(it);
    } else {
      ++it;
    }
  }
  // Repeated calls on one thread give the same wrapper until it is swept out, DeleteTempMap runs
  // or the thread ends.
  auto& slot = t[hMenu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = hMenu;  // not attached: the wrapper never destroys it
  }
  return slot.get();
}

// Pointers to temporary wrappers obtained on this thread dangle after this call; attached objects
// are not touched.
void PASCAL CMenu::DeleteTempMap() {
  auto& t = temporary();
  for (auto& e : t) e.second->m_hMenu = nullptr;
  t.clear();
}

BOOL CMenu::AppendMenu(UINT f, UINT_PTR id, LPCTSTR s) { return ::AppendMenuA(m_hMenu, f, id, s); }
BOOL CMenu::InsertMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR s) { return ::InsertMenuA(m_hMenu, p, f, id, s); }
BOOL CMenu::ModifyMenu(UINT p, UINT f, UINT_PTR id, LPCTSTR s) { return ::ModifyMenuA(m_hMenu, p, f, id, s); }
BOOL CMenu::DeleteMenu(UINT p, UINT f) { return ::DeleteMenu(m_hMenu, p, f); }
BOOL CMenu::RemoveMenu(UINT p, UINT f) { return ::RemoveMenu(m_hMenu, p, f); }
BOOL CMenu::InsertMenuItem(UINT i, LPMENUITEMINFO mii, BOOL by_pos) { return ::InsertMenuItemA(m_hMenu, i, by_pos, mii); }
BOOL CMenu::GetMenuItemInfo(UINT i, LPMENUITEMINFO mii, BOOL by_pos) {
  return ::GetMenuItemInfoA(m_hMenu, i, by_pos, mii);
}
BOOL CMenu::SetMenuItemInfo(UINT i, LPMENUITEMINFO mii, BOOL by_pos) {
  return ::SetMenuItemInfoA(m_hMenu, i, by_pos, mii);
}
UINT CMenu::EnableMenuItem(UINT id, UINT f) { return (UINT)::EnableMenuItem(m_hMenu, id, f); }
UINT CMenu::CheckMenuItem(UINT id, UINT f) { return (UINT)::CheckMenuItem(m_hMenu, id, f); }
BOOL CMenu::CheckMenuRadioItem(UINT a, UINT b, UINT c, UINT f) { return ::CheckMenuRadioItem(m_hMenu, a, b, c, f); }
BOOL CMenu::SetDefaultItem(UINT i, BOOL by_pos) { return ::SetMenuDefaultItem(m_hMenu, i, by_pos); }
// The Win32 function takes the position flag before the search flags, the reverse of this
// signature.
UINT CMenu::GetDefaultItem(UINT f, BOOL by_pos) { return ::GetMenuDefaultItem(m_hMenu, by_pos, f); }
UINT CMenu::GetMenuItemCount() const { return (UINT)::GetMenuItemCount(GetSafeHmenu()); }
UINT CMenu::GetMenuItemID(int pos) const { return ::GetMenuItemID(GetSafeHmenu(), pos); }
UINT CMenu::GetMenuState(UINT id, UINT f) const { return ::GetMenuState(GetSafeHmenu(), id, f); }
int CMenu::GetMenuString(UINT id, LPTSTR s, int n, UINT f) const { return ::GetMenuStringA(GetSafeHmenu(), id, s, n, f); }
int CMenu::GetMenuString(UINT id, CString& out, UINT f) const {
  // The first call, without a buffer, returns the length; the second needs one more byte for the
  // terminator. A 5-character text is read into 6 bytes.
  int n = ::GetMenuStringA(GetSafeHmenu(), id, nullptr, 0, f);
  if (n <= 0) {
    out.Empty();
    return 0;
  }
  std::string buf((size_t)n + 1, '\0');
  n = ::GetMenuStringA(GetSafeHmenu(), id, buf.data(), n + 1, f);
  out = CString(buf.c_str());
  return n;
}
// An item without a submenu yields a null handle, which FromHandle turns into nullptr.
CMenu* CMenu::GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(GetSafeHmenu(), pos)); }
BOOL CMenu::TrackPopupMenu(UINT f, int x, int y, CWnd* w, LPCRECT rc) {
  return ::TrackPopupMenu(m_hMenu, f, x, y, 0, w ? w->GetSafeHwnd() : nullptr, rc);
}
BOOL CMenu::TrackPopupMenuEx(UINT f, int x, int y, CWnd* w, LPTPMPARAMS p) {
  return ::TrackPopupMenuEx(m_hMenu, f, x, y, w ? w->GetSafeHwnd() : nullptr, p);
}
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// ---- CWnd ----
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(GetSafeHwnd())); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(GetSafeHwnd(), pMenu ? pMenu->GetSafeHmenu() : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(GetSafeHwnd(), bRevert)); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(GetSafeHwnd()); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_MENU) {
    // For menu items hwndItem carries the menu handle. A menu without an attached object falls
    // through to Default.
    if (CMenu* m = CMenu::FromHandlePermanent((HMENU)dis->hwndItem)) {
      m->DrawItem(dis);
      return;
    }
  } else if (dis) {
    LRESULT r = 0;
    // Controls get the chance to draw themselves first; Default runs if the reflected message was
    // not handled.
    if (ReflectOwnerDraw(WM_DRAWITEM, (WPARAM)nIDCtl, (LPARAM)dis, &r)) return;
  }
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis) {
  if (mis && mis->CtlType == ODT_MENU) {
    // the attached menu that holds the item
    std::vector<CMenu*> menus;
    {
      std::lock_guard<std::mutex> lk(map_mutex());
      // The pointers are copied so that MeasureItem runs without the lock. An override that
      // attaches or detaches a menu would otherwise deadlock on the non-recursive mutex.
      for (auto& e : permanent()) menus.push_back(e.second);
    }
    // The measure message names the item id but no menu, so the attached menus are asked in turn.
    // The map has no order: if two of them contain the id, either may be chosen.
    for (CMenu* m : menus)
      if (::GetMenuState(m->m_hMenu, mis->itemID, MF_BYCOMMAND) != (UINT)-1) {
        m->MeasureItem(mis);
        return;
      }
  } else if (mis) {
    LRESULT r = 0;
    if (ReflectOwnerDraw(WM_MEASUREITEM, (WPARAM)nIDCtl, (LPARAM)mis, &r)) return;
  }
  Default();
}
