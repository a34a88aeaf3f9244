// Menu objects: handles, items, queries, templates, window menus and the system menu.
#include <algorithm>
#include <cstring>
#include <map>

#include "menu_int.h"
#include "plat/kobject.h"
#include "plat/textconv.h"
#include "wm.h"

#ifndef ERROR_CHILD_WINDOW_MENU
#define ERROR_CHILD_WINDOW_MENU 1436L
#endif
#ifndef ERROR_MENU_ITEM_NOT_FOUND
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#endif

namespace plat::user {

namespace {

// Menu handles carry bit 31, which window handles never have, so that one kind of
// handle is never taken for the other.
constexpr uint32_t kMenuTag = 0x80000000u;

// The table is created on first use and not deleted, so menu calls made during static destruction
// still find it alive.
HandleTable<Menu>& table() {
  static auto* t = new HandleTable<Menu>;
  return *t;
}

// Zero stays null instead of becoming a bare tag. A table value of 5 becomes 0x80000005, and
// get_menu strips the tag again before the lookup.
HMENU to_handle(uint32_t v) { return v ? (HMENU)(uintptr_t)(v | kMenuTag) : nullptr; }

// The menus recorded for one window. Either handle may have gone stale through DestroyMenu, so
// readers check it with get_menu before handing it out.
struct WinMenus {
  HMENU bar = nullptr;
  HMENU sys = nullptr;
};
// Guarded by menu_mutex. An entry appears when a bar or a system menu is first recorded and goes
// away in menu_window_destroyed.
std::map<HWND, WinMenus>& win_menus() {
  static auto* m = new std::map<HWND, WinMenus>;
  return *m;
}

// The two masks split one MF_ word into MenuItem::type and MenuItem::state. Bits in neither mask,
// such as MF_POPUP and MF_BYPOSITION, steer the call and are not stored.
constexpr UINT kTypeFlags = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

HMENU new_menu(bool popup) {
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  return to_handle(table().add(m));
}

// Is `target` reachable from `from` through sub-menus (a cycle if attached)?
bool reaches_locked(HMENU from, HMENU target, int depth = 0) {
  // Equality comes first, so attaching a menu to itself is refused as a cycle too.
  if (from == target) return true;
  // A chain that is too deep counts as reachable, so the caller refuses the attachment and the
  // recursion stays bounded.
  if (depth > 32) return true;
  auto m = get_menu(from);
  if (!m) return false;
  for (auto& it : m->items)
    if (it.sub && reaches_locked(it.sub, target, depth + 1)) return true;
  return false;
}

// Fills an item from the MF_ flags of AppendMenu / InsertMenu / ModifyMenu.
bool item_from_flags(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text, MenuItem* it) {
  // On failure *it is left partly written, so callers pass a scratch item and store it only after
  // success.
  it->type = flags & kTypeFlags;
  it->state = flags & kStateFlags;
  it->sub = nullptr;
  it->id = (UINT)id;
  // With MF_POPUP the id argument carries the sub-menu handle. The item's id then holds that same
  // handle value, which a lookup by command can match.
  if (flags & MF_POPUP) {
    HMENU sub = (HMENU)id;
    // The sub-menu must be live and must not already lead back to this menu. A cycle would make
    // the recursive walks run round it.
    if (!get_menu(sub) || reaches_locked(sub, menu)) {
      SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
    it->sub = sub;
    get_menu(sub)->popup = true;
  }
  // ModifyMenuA starts from a copy of the existing item, so the old text and bitmap have to be
  // cleared before the new content is chosen.
  it->text.clear();
  it->bmp = nullptr;
  // The text argument has three readings: an opaque value for owner-drawn items, a bitmap handle,
  // or a string that is copied. Owner-draw wins when both of the first two bits are set, and a
  // separator ignores the argument.
  if (flags & MF_OWNERDRAW)
    it->data = (ULONG_PTR)text;
  else if (flags & MF_BITMAP)
    it->bmp = (HBITMAP)text;
  else if (!(flags & MF_SEPARATOR) && text)
    it->text = text;
  return true;
}

// Accepts the structure with or without its trailing hbmpItem field, and turns away a null pointer
// before anything is read through it.
bool info_size_ok(const MENUITEMINFOA* mii) {
  return mii && (mii->cbSize == sizeof(MENUITEMINFOA) || mii->cbSize == offsetof(MENUITEMINFOA, hbmpItem));
}

// Applies the fields of a MENUITEMINFO that its mask names.
bool item_from_info(HMENU menu, const MENUITEMINFOA* mii, MenuItem* it) {
  UINT mask = mii->fMask;
  // MIIM_TYPE covers the same fields as the three newer bits, so a mask that mixes them would set
  // type, text or bitmap twice and is refused.
  if ((mask & MIIM_TYPE) && (mask & (MIIM_FTYPE | MIIM_STRING | MIIM_BITMAP))) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The sub-menu is checked before the first write, so a refused call leaves *it untouched.
  if (mask & MIIM_SUBMENU) {
    if (mii->hSubMenu && (!get_menu(mii->hSubMenu) || reaches_locked(mii->hSubMenu, menu))) {
      SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
      return false;
    }
  }
  // The old combined form: fType decides what dwTypeData means. Owner-drawn items and separators
  // leave the stored text as it was.
  if (mask & MIIM_TYPE) {
    it->type = mii->fType & (kTypeFlags | MFT_RADIOCHECK | MFT_RIGHTORDER);
    if (mii->fType & MFT_BITMAP) {
      it->bmp = (HBITMAP)mii->dwTypeData;
      it->text.clear();
    } else if (!(mii->fType & (MFT_OWNERDRAW | MFT_SEPARATOR))) {
      it->text = mii->dwTypeData ? mii->dwTypeData : "";
    }
  }
  if (mask & MIIM_FTYPE) it->type = mii->fType & (kTypeFlags | MFT_RADIOCHECK | MFT_RIGHTORDER);
  if (mask & MIIM_STRING) it->text = mii->dwTypeData ? mii->dwTypeData : "";
  if (mask & MIIM_BITMAP) it->bmp = mii->hbmpItem;
  if (mask & MIIM_STATE) it->state = mii->fState & kStateFlags;
  if (mask & MIIM_ID) it->id = mii->wID;
  if (mask & MIIM_SUBMENU) {
    // A null hSubMenu detaches the current sub-menu without destroying it.
    it->sub = mii->hSubMenu;
    if (it->sub) get_menu(it->sub)->popup = true;
  }
  if (mask & MIIM_CHECKMARKS) {
    it->checked_bmp = mii->hbmpChecked;
    it->unchecked_bmp = mii->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it->data = mii->dwItemData;
  return true;
}

void destroy_locked(HMENU h, int depth = 0) {
  // The handle leaves the table first, while the returned object keeps the items readable. A
  // sub-menu that is already gone, or is reached a second time, ends the walk there.
  auto m = table().remove(handle_value(h) & ~kMenuTag);
  if (!m || depth > 32) return;
  for (auto& it : m->items)
    if (it.sub) destroy_locked(it.sub, depth + 1);
}

// Depth-first search by command. A plain item beats a pop-up entry with the same id: with a pop-up
// of id 100 at index 0 and a plain item 100 at index 2, the result is index 2. The pop-up is the
// answer only if nothing else at this level or below it matches.
bool find_rec(HMENU menu, UINT id, HMENU* owner, int* index, int depth) {
  auto m = get_menu(menu);
  if (!m || depth > 32) return false;
  HMENU fb_owner = nullptr;
  int fb_index = -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    if (it.sub) {
      if (find_rec(it.sub, id, owner, index, depth + 1)) return true;
      // Only the first matching pop-up entry is kept as the fallback, and only after its own
      // sub-menu has been searched.
      if (it.id == id && !fb_owner) {
        fb_owner = menu;
        fb_index = (int)i;
      }
    } else if (it.id == id) {
      *owner = menu;
      *index = (int)i;
      return true;
    }
  }
  if (fb_owner) {
    *owner = fb_owner;
    *index = fb_index;
    return true;
  }
  return false;
}

// The pointer leads into the owner's item vector. It holds only while the lock is held and no item
// is inserted into or erased from that menu.
MenuItem* item_locked(HMENU menu, UINT item, UINT flags, HMENU* owner_out = nullptr) {
  HMENU owner;
  int index;
  if (!find_item_locked(menu, item, flags, &owner, &index)) return nullptr;
  if (owner_out) *owner_out = owner;
  return &get_menu(owner)->items[index];
}

// item_locked with the error set when there is no such item.
MenuItem* item_or_error_locked(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = item_locked(menu, item, flags);
  // A live menu means the item was missing; otherwise the handle itself was bad.
  if (!it) SetLastErrorUser(get_menu(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
  return it;
}

// The item a MENUITEMINFO call names (the lock held).
MenuItem* info_target_locked(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info) {
  if (!info_size_ok(info)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return item_or_error_locked(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
}

// Adds a finished item by position or in front of a command. The command may lie in a sub-menu,
// and then the item goes into that sub-menu rather than into `menu`.
bool insert_locked(HMENU menu, UINT pos, UINT flags, MenuItem it) {
  auto m = get_menu(menu);
  if (!m) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  if (flags & MF_BYPOSITION) {
    // Positions past the end are clamped, which is how AppendMenuA's (UINT)-1 comes to mean "at
    // the end".
    if (pos >= m->items.size()) pos = (UINT)m->items.size();
    m->items.insert(m->items.begin() + pos, std::move(it));
    return true;
  }
  HMENU owner;
  int index;
  if (find_item_locked(menu, pos, MF_BYCOMMAND, &owner, &index)) {
    auto o = get_menu(owner);
    o->items.insert(o->items.begin() + index, std::move(it));
    return true;
  }
  // Without MF_BYPOSITION, -1 also appends, but only after the search for a command with that
  // value has failed.
  if (pos == (UINT)-1) {
    m->items.push_back(std::move(it));
    return true;
  }
  SetLastErrorUser(ERROR_MENU_ITEM_NOT_FOUND);
  return false;
}

// ---- templates ----
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  // Sticky: once a read runs short this stays false, so a parser can read several fields and test
  // it once afterwards.
  bool ok = true;
  WORD w() {
    if (end - p < 2) {
      ok = false;
      return 0;
    }
    // Assembled byte by byte in little-endian order, so the data needs no alignment: bytes 34 12
    // give 0x1234.
    WORD v = (WORD)(p[0] | (p[1] << 8));
    p += 2;
    return v;
  }
  DWORD d() {
    // The low word is read in its own statement, because the order of two w() calls inside one
    // expression would not be fixed.
    DWORD lo = w();
    return lo | ((DWORD)w() << 16);
  }
  std::string str() {
    std::u16string s;
    for (;;) {
      WORD c = w();
      // Ends at the terminating zero or at the end of the data. In the second case ok is false and
      // the text is only a fragment.
      if (!ok || !c) break;
      s.push_back((char16_t)c);
    }
    return plat::utf16_to_gbk(s);
  }
  void align4(const uint8_t* base) {
    // Alignment is measured from the start of the template, not from the memory address: offset 10
    // moves on to 12, and 12 stays. Running out of data before the boundary counts as a failed
    // read.
    while (ok && ((p - base) & 3)) {
      if (p >= end) ok = false;
      else ++p;
    }
  }
};

// Reads one level of a version 0 template into `menu`, recursing for pop-ups. The caller destroys
// `menu` on failure; this function destroys only the sub-menu it has not yet attached.
bool parse_items(Reader& r, HMENU menu, int depth) {
  if (depth > 32) return false;
  for (;;) {
    WORD opt = r.w();
    if (!r.ok) return false;
    MenuItem it;
    if (opt & MF_POPUP) {
      // A pop-up entry has no id word, so its text follows the option word directly. A truncated
      // title needs no test here, since the nested call fails on its first read.
      it.text = r.str();
      HMENU sub = new_menu(true);
      if (!parse_items(r, sub, depth + 1)) {
        // The sub-menu is not linked to its parent yet, so destroying the parent would not reach
        // it.
        destroy_locked(sub);
        return false;
      }
      it.sub = sub;
      // The handle value stands in for the id the template lacks, as in item_from_flags.
      it.id = (UINT)(uintptr_t)sub;
    } else {
      it.id = r.w();
      it.text = r.str();
      if (!r.ok) return false;
    }
    it.type = opt & (MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
    it.state = opt & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // An entry whose option word, id and text are all zero or empty is a separator.
    if (!(opt & MF_POPUP) && !it.id && !opt && it.text.empty()) it.type |= MF_SEPARATOR;
    get_menu(menu)->items.push_back(std::move(it));
    // On a pop-up entry MF_END closes the level that holds the pop-up, and it is acted on only
    // after the pop-up's own items have been read.
    if (opt & MF_END) return true;
  }
}

// The extended form (version 1): DWORD type, state, id; WORD flags; text; DWORD aligned.
bool parse_items_ex(Reader& r, const uint8_t* base, HMENU menu, int depth) {
  if (depth > 32) return false;
  for (;;) {
    MenuItem it;
    it.type = r.d() & (kTypeFlags | MFT_RADIOCHECK | MFT_RIGHTORDER);
    it.state = r.d() & kStateFlags;
    it.id = r.d();
    // Bit 0x01 says that a sub-menu follows, and bit 0x80 marks the last item of this level.
    WORD res = r.w();
    it.text = r.str();
    r.align4(base);
    if (!r.ok) return false;
    if (res & 0x01) {
      // This field is present only in front of a sub-menu. It is read to move past it, and the
      // value is dropped.
      r.d();  // help id
      HMENU sub = new_menu(true);
      if (!r.ok || !parse_items_ex(r, base, sub, depth + 1)) {
        destroy_locked(sub);
        return false;
      }
      // Here the item keeps the id from the template, unlike a version 0 pop-up, whose id is its
      // handle.
      it.sub = sub;
    }
    get_menu(menu)->items.push_back(std::move(it));
    if (res & 0x80) return true;
  }
}

HMENU load_template(const uint8_t* data, size_t size) {
  if (!data) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Held for the whole parse, because the parsers look menus up and append to them without
  // locking.
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  Reader r{data, data + size};
  // The declarators are evaluated in order, so the version word is read before the offset.
  WORD version = r.w(), offset = r.w();
  if (!r.ok || version > 1) {
    SetLastErrorUser(ERROR_INVALID_DATA);
    return nullptr;
  }
  HMENU menu = new_menu(false);
  bool ok;
  if (version == 0) {
    // In version 0 the offset counts from the end of the four header bytes. It is compared with
    // what remains before the pointer is moved, so the pointer cannot pass the end.
    if ((size_t)(r.end - r.p) < offset) ok = false;
    else {
      r.p += offset;
      ok = parse_items(r, menu, 0);
    }
  } else {
    // offset counts from the end of the version word to the first item
    if (offset < 4 || size < (size_t)2 + offset) ok = false;
    else {
      r.p = data + 2 + offset;
      ok = parse_items_ex(r, data, menu, 0);
    }
  }
  if (!ok) {
    // Sub-menus already attached go with the root, so a failed load leaves no handles behind.
    destroy_locked(menu);
    SetLastErrorUser(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

// Low byte first, the order Reader::w expects: 0x1234 is written as 34 12.
void put_w(std::vector<uint8_t>& out, WORD v) {
  out.push_back((uint8_t)(v & 0xFF));
  out.push_back((uint8_t)(v >> 8));
}
void put_s(std::vector<uint8_t>& out, const std::string& gbk) {
  for (char16_t c : plat::gbk_to_utf16(gbk)) put_w(out, (WORD)c);
  // The terminator is written even for empty text, which therefore takes exactly one zero word.
  put_w(out, 0);
}

// ---- the system menu ----
HMENU build_sysmenu() {
  // Built through the public calls, each of which takes the lock for itself. The lock below is
  // needed only for setting the flag.
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, SC_RESTORE, "还原(&R)");
  AppendMenuA(m, MF_STRING, SC_MOVE, "移动(&M)");
  AppendMenuA(m, MF_STRING, SC_SIZE, "大小(&S)");
  AppendMenuA(m, MF_STRING, SC_MINIMIZE, "最小化(&N)");
  AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  // MF_DEFAULT is part of kStateFlags, so it lands in the item's state, where GetMenuDefaultItem
  // looks for it.
  AppendMenuA(m, MF_STRING | MF_DEFAULT, SC_CLOSE, "关闭(&C)\tAlt+F4");
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  if (auto p = get_menu(m)) p->sysmenu = true;
  return m;
}

// Makes the window recompute its non-client area without moving, resizing or activating it.
// SetWindowPos sends messages, so call this without menu_mutex held.
void frame_changed(HWND hwnd) {
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// For a WS_CHILD window the menu argument of window creation is a control id, not a menu, so the
// bar functions turn such windows away.
bool is_child(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

}  // namespace

// Recursive, so that a thread already holding it can call the public menu functions, which lock it
// themselves.
std::recursive_mutex& menu_mutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Takes no lock itself. The returned pointer keeps the object alive even if the handle is
// destroyed meanwhile, but its items may still change unless menu_mutex is held.
std::shared_ptr<Menu> get_menu(HMENU h) {
  uint32_t v = handle_value(h);
  // A window handle lacks the tag and yields null, and so does a value with bits above the low 32:
  // 0x80000005 is looked up as 5, while 0x180000005 is refused.
  if (!(v & kMenuTag) || ((uintptr_t)h >> 32)) return nullptr;
  return table().get(v & ~kMenuTag);
}

// *owner and *index are written only on success. By position only `menu` itself is consulted; by
// command its sub-menus are searched too.
bool find_item_locked(HMENU menu, UINT item, UINT flags, HMENU* owner, int* index) {
  auto m = get_menu(menu);
  if (!m) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = menu;
    *index = (int)item;
    return true;
  }
  return find_rec(menu, item, owner, index, 0);
}

void menu_window_created(HWND hwnd, HMENU menu) {
  // The child test comes before the handle is looked at, since a child's value is only an id.
  if (!menu || is_child(hwnd)) return;
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  if (get_menu(menu)) win_menus()[hwnd].bar = menu;
}

void menu_window_destroyed(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto it = win_menus().find(hwnd);
  if (it == win_menus().end()) return;
  // The window destroys the menus still recorded for it. A bar replaced through SetMenu is no
  // longer recorded here, so it stays alive.
  if (it->second.bar) destroy_locked(it->second.bar);
  if (it->second.sys) destroy_locked(it->second.sys);
  win_menus().erase(it);
}

bool menu_close_disabled(HWND hwnd) {
  if (GetClassLongA(hwnd, GCL_STYLE) & CS_NOCLOSE) return true;
  // The handle is copied out under the lock, and the item is then queried through GetMenuState,
  // which locks for itself.
  HMENU sys;
  {
    std::lock_guard<std::recursive_mutex> lk(menu_mutex());
    auto it = win_menus().find(hwnd);
    // Until a system menu has been recorded nobody can have greyed its close item, so the command
    // counts as enabled.
    if (it == win_menus().end() || !it->second.sys) return false;
    sys = it->second.sys;
  }
  UINT s = GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND);
  // A missing item gives (UINT)-1, which has every bit set. Without the first test a removed
  // SC_CLOSE would read as disabled.
  return s != (UINT)-1 && (s & (MF_GRAYED | MF_DISABLED));
}

}  // namespace plat::user

using namespace plat::user;

// ---- creation ----
HMENU CreateMenu() { return new_menu(false); }
HMENU CreatePopupMenu() { return new_menu(true); }

// Destroys the sub-menus as well. Window records are not updated; GetMenu and GetSystemMenu
// recheck the handle instead.
BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  if (!get_menu(menu)) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroy_locked(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  if (get_menu(menu)) return TRUE;
  SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
  return FALSE;
}

// ---- items ----
BOOL InsertMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  if (!get_menu(menu)) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem it;
  // The item is complete before insertion starts, so a bad sub-menu leaves the menu's items
  // unchanged.
  if (!item_from_flags(menu, flags, id, text, &it)) return FALSE;
  return insert_locked(menu, pos, flags, std::move(it));
}
BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuA(menu, pos, flags, id, text);
}
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuA(menu, (UINT)-1, flags | MF_BYPOSITION, id, text);
}
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) { return AppendMenuA(menu, flags, id, text); }

BOOL ModifyMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = item_or_error_locked(menu, pos, flags);
  if (!it) return FALSE;
  // Working on a copy keeps the original intact if the new values are refused, and carries over
  // the fields the flags do not set, such as the check mark bitmaps.
  MenuItem n = *it;
  if (!item_from_flags(menu, flags, id, text, &n)) return FALSE;
  HMENU old = it->sub;
  // the item may have moved if the menu was touched; look it up again
  it = item_locked(menu, pos, flags);
  if (!it) return FALSE;
  *it = n;
  // The replaced sub-menu is destroyed, unless the call passed the same handle again.
  if (old && old != n.sub) destroy_locked(old);
  return TRUE;
}
BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR text) {
  return ModifyMenuA(menu, pos, flags, id, text);
}

static BOOL remove_item(HMENU menu, UINT pos, UINT flags, bool destroy) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  HMENU owner;
  int index;
  if (!find_item_locked(menu, pos, flags, &owner, &index)) {
    SetLastErrorUser(get_menu(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  auto m = get_menu(owner);
  // Read before the erase, which destroys the item. Whether the sub-menu goes too is the only
  // difference between DeleteMenu and RemoveMenu.
  HMENU sub = m->items[index].sub;
  m->items.erase(m->items.begin() + index);
  if (destroy && sub) destroy_locked(sub);
  return TRUE;
}
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags) { return remove_item(menu, pos, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags) { return remove_item(menu, pos, flags, false); }

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info) {
  if (!info_size_ok(info)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  if (!get_menu(menu)) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  MenuItem it;
  if (!item_from_info(menu, info, &it)) return FALSE;
  return insert_locked(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, std::move(it));
}
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info) {
  return InsertMenuItemA(menu, item, by_position, info);
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = info_target_locked(menu, item, by_position, info);
  if (!it) return FALSE;
  // Fields the mask does not name keep their values through this copy, and a refused call changes
  // nothing in the menu.
  MenuItem n = *it;
  if (!item_from_info(menu, info, &n)) return FALSE;
  *it = n;
  return TRUE;
}
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info) {
  return SetMenuItemInfoA(menu, item, by_position, info);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOA info) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = info_target_locked(menu, item, by_position, info);
  if (!it) return FALSE;
  UINT mask = info->fMask;
  auto copy_text = [&] {
    bool is_text = !(it->type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR));
    UINT len = is_text ? (UINT)it->text.size() : 0;
    // Without a buffer this is a length query: cch receives the full text length, not counting the
    // terminator.
    if (!info->dwTypeData || !info->cch) {
      info->cch = len;
      return;
    }
    // On input cch includes room for the terminator, on output it does not: five bytes of text
    // with cch 4 copy three bytes and return 3.
    UINT n = std::min(len, info->cch - 1);
    if (n) memcpy(info->dwTypeData, it->text.data(), n);
    info->dwTypeData[n] = 0;
    info->cch = n;
  };
  if (mask & MIIM_TYPE) {
    info->fType = it->type;
    // For bitmap and owner-drawn items dwTypeData receives the stored value itself, not a string,
    // so the caller's buffer is not written.
    if (it->type & MF_BITMAP)
      info->dwTypeData = (LPSTR)it->bmp;
    else if (it->type & MF_OWNERDRAW)
      info->dwTypeData = (LPSTR)it->data;
    else
      copy_text();
  }
  if (mask & MIIM_FTYPE) info->fType = it->type;
  if (mask & MIIM_STRING) copy_text();
  if (mask & MIIM_BITMAP) info->hbmpItem = it->bmp;
  if (mask & MIIM_STATE) info->fState = it->state;
  if (mask & MIIM_ID) info->wID = it->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->checked_bmp;
    info->hbmpUnchecked = it->unchecked_bmp;
  }
  if (mask & MIIM_DATA) info->dwItemData = it->data;
  return TRUE;
}
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOA info) {
  return GetMenuItemInfoA(menu, item, by_position, info);
}

// ---- states ----
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = item_locked(menu, id, check);
  if (!it) return (DWORD)-1;
  // `check` carries both the lookup mode and the new state. The old state is returned as
  // MF_CHECKED or 0, which keeps it apart from -1 for a missing item.
  DWORD old = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  HMENU owner, owner_last;
  int a, b;
  // Ids are searched through sub-menus, so the two ends may turn up in different menus. The range
  // makes sense only when one menu holds both.
  if (!find_item_locked(menu, first, flags, &owner, &a) || !find_item_locked(menu, last, flags, &owner_last, &b) ||
      owner != owner_last) {
    SetLastErrorUser(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  auto m = get_menu(owner);
  // The ends may be given in either order.
  if (a > b) std::swap(a, b);
  bool found = false;
  for (int i = a; i <= b; ++i) {
    auto& it = m->items[i];
    // By command, pop-up entries are skipped, because their id may be a handle value.
    bool on = (flags & MF_BYPOSITION) ? (UINT)i == check : (!it.sub && it.id == check);
    if (on) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      // Only the check is cleared. The radio type stays, so an item chosen earlier keeps its radio
      // look for the next time.
      it.state &= ~MF_CHECKED;
    }
  }
  return found;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = item_locked(menu, id, enable);
  if (!it) return (BOOL)-1;
  // The result is a combination of MF_GRAYED and MF_DISABLED, or 0 if the item was enabled; -1 is
  // kept for a missing item.
  BOOL old = (BOOL)(it->state & (MF_GRAYED | MF_DISABLED));
  it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT id, UINT hilite) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = item_locked(menu, id, hilite);
  if (!it) return FALSE;
  // Changes only the stored bit; nothing is redrawn here.
  it->state = (it->state & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  if (!m) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Stays -1 when the caller passes (UINT)-1. The last loop then matches no index and clears the
  // default from all items.
  int target = -1;
  if (item != (UINT)-1) {
    // Only this menu is searched, not its sub-menus, and the first match wins.
    for (size_t i = 0; i < m->items.size(); ++i)
      if (by_position ? i == item : m->items[i].id == item) {
        target = (int)i;
        break;
      }
    if (target < 0) {
      SetLastErrorUser(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
  }
  // Every item is rewritten, so at most one default remains.
  for (size_t i = 0; i < m->items.size(); ++i)
    m->items[i].state = ((int)i == target) ? (m->items[i].state | MF_DEFAULT) : (m->items[i].state & ~MF_DEFAULT);
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT by_position, UINT flags) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  // Each round goes one pop-up deeper, and the limit bounds the descent.
  for (int depth = 0; m && depth < 32; ++depth) {
    const MenuItem* found = nullptr;
    size_t pos = 0;
    for (size_t i = 0; i < m->items.size(); ++i)
      if (m->items[i].state & MF_DEFAULT) {
        found = &m->items[i];
        pos = i;
        break;
      }
    if (!found) return (UINT)-1;
    // A disabled default counts as no default unless the caller asks for it, and this is applied
    // at each level reached.
    if ((found->state & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return (UINT)-1;
    if (found->sub && (flags & GMDI_GOINTOPOPUPS)) {
      auto sub = get_menu(found->sub);
      // The search goes down only if the sub-menu has a default of its own. Otherwise the pop-up
      // entry itself is the answer.
      bool has = false;
      if (sub)
        for (auto& it : sub->items) has = has || (it.state & MF_DEFAULT);
      if (has) {
        m = sub;
        continue;
      }
    }
    // The position is relative to the menu where the search ended, which may be a sub-menu of the
    // one passed in.
    return by_position ? (UINT)pos : found->id;
  }
  return (UINT)-1;
}

// ---- queries ----
int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  if (!m) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return (int)m->items.size();
}

UINT GetMenuItemID(HMENU menu, int pos) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  if (!m || pos < 0 || (size_t)pos >= m->items.size()) return (UINT)-1;
  // A pop-up entry reports -1 here even though it has a stored id.
  if (m->items[pos].sub) return (UINT)-1;
  return m->items[pos].id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = item_locked(menu, id, flags);
  if (!it) return (UINT)-1;
  UINT v = it->type | it->state;
  if (it->sub) {
    auto sub = get_menu(it->sub);
    UINT n = sub ? (UINT)sub->items.size() : 0;
    // For a pop-up the item count goes into the second byte and the flags into the low one: a
    // checked pop-up with 3 items gives 0x318. The masks keep higher flags out of the count and
    // wrap the count at 256.
    return ((n & 0xFF) << 8) | ((v | MF_POPUP) & 0xFF);
  }
  return v;
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR buf, int max, UINT flags) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  MenuItem* it = item_locked(menu, id, flags);
  if (!it) {
    // The buffer is emptied so that a caller who ignores the result still reads a valid string.
    if (buf && max > 0) buf[0] = 0;
    return 0;
  }
  const std::string& t = (it->type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) ? std::string() : it->text;
  // Without a usable buffer the full length in bytes is returned, so callers can size one.
  if (!buf || max <= 0) return (int)t.size();
  int n = std::min<int>((int)t.size(), max - 1);
  // never cut a double-byte character in two
  int cut = 0;
  // Walks whole characters and keeps the last boundary that fits: two double-byte characters with
  // max 4 give n = 3, the second one would end at 4, so two bytes are copied and 2 is returned. A
  // lead byte at the very end of the text counts as a single byte.
  for (int i = 0; i < n;) {
    int step = (plat::is_gbk_lead((unsigned char)t[i]) && i + 1 < (int)t.size()) ? 2 : 1;
    if (i + step > n) break;
    i += step;
    cut = i;
  }
  memcpy(buf, t.data(), cut);
  buf[cut] = 0;
  return cut;
}
int GetMenuString(HMENU menu, UINT id, LPSTR buf, int max, UINT flags) {
  return GetMenuStringA(menu, id, buf, max, flags);
}

HMENU GetSubMenu(HMENU menu, int pos) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  if (!m || pos < 0 || (size_t)pos >= m->items.size()) return nullptr;
  return m->items[pos].sub;
}

// ---- templates ----
HMENU LoadMenuIndirectA(const void* tmpl) { return load_template((const uint8_t*)tmpl, 1 << 20); }
HMENU LoadMenuIndirect(const void* tmpl) { return LoadMenuIndirectA(tmpl); }

HMENU LoadMenuA(HINSTANCE inst, LPCSTR name) {
  HRSRC res = FindResourceA(inst, name, RT_MENU);
  if (!res) {
    SetLastErrorUser(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HGLOBAL g = LoadResource(inst, res);
  // If loading fails p is null, and load_template reports that as an invalid parameter.
  const void* p = g ? LockResource(g) : nullptr;
  return load_template((const uint8_t*)p, SizeofResource(inst, res));
}
HMENU LoadMenu(HINSTANCE inst, LPCSTR name) { return LoadMenuA(inst, name); }

namespace plat {
MenuTemplate::Node& MenuTemplate::current() {
  Node* n = &root_;
  // The path holds child indexes rather than pointers, because a push_back can move the nodes of a
  // level.
  for (size_t i : path_) n = &n->children[i];
  return *n;
}
MenuTemplate& MenuTemplate::item(const std::string& text, WORD id, WORD flags) {
  Node n;
  n.text = text;
  n.id = id;
  // Both bits are decided elsewhere: popup() sets MF_POPUP, and bytes() puts MF_END on the last
  // entry of each level.
  n.flags = flags & ~(MF_POPUP | MF_END);
  current().children.push_back(std::move(n));
  return *this;
}
MenuTemplate& MenuTemplate::separator() {
  current().children.push_back(Node{});
  return *this;
}
MenuTemplate& MenuTemplate::popup(const std::string& text, WORD flags) {
  Node n;
  n.text = text;
  // The flag and n.popup must agree: bytes() leaves out the id word by n.popup, while parse_items
  // expects none by MF_POPUP.
  n.flags = (flags & ~MF_END) | MF_POPUP;
  n.popup = true;
  current().children.push_back(std::move(n));
  // The new node is the last child of the current level. Once its index is on the path, later
  // calls add to it until end().
  path_.push_back(current().children.size() - 1);
  return *this;
}
MenuTemplate& MenuTemplate::end() {
  // A surplus end() at the top level does nothing.
  if (!path_.empty()) path_.pop_back();
  return *this;
}
std::vector<uint8_t> MenuTemplate::bytes() const {
  std::vector<uint8_t> out;
  // Version 0 and offset 0, so the first item follows the header directly, as load_template reads
  // it.
  put_w(out, 0);
  put_w(out, 0);
  struct W {
    static void items(std::vector<uint8_t>& out, const std::vector<Node>& list) {
      if (list.empty()) {
        // a pop-up needs at least one item to carry MF_END
        put_w(out, MF_END | MF_SEPARATOR);
        // A zero id, then the terminator of an empty text.
        put_w(out, 0);
        put_w(out, 0);
        return;
      }
      for (size_t i = 0; i < list.size(); ++i) {
        const Node& n = list[i];
        // Only the last entry of a level carries MF_END; with three entries that is index 2.
        WORD opt = (WORD)(n.flags | (i + 1 == list.size() ? MF_END : 0));
        put_w(out, opt);
        if (!n.popup) put_w(out, n.id);
        put_s(out, n.text);
        // The children follow their title directly, the order in which parse_items recurses.
        if (n.popup) items(out, n.children);
      }
    }
  };
  W::items(out, root_.children);
  return out;
}
}  // namespace plat

// ---- windows ----
HMENU GetMenu(HWND hwnd) {
  if (!IsWindow(hwnd) || is_child(hwnd)) return nullptr;
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto it = win_menus().find(hwnd);
  // A bar destroyed through DestroyMenu may still be recorded, and is reported as no menu.
  if (it == win_menus().end() || !get_menu(it->second.bar)) return nullptr;
  return it->second.bar;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (is_child(hwnd)) {
    SetLastErrorUser(ERROR_CHILD_WINDOW_MENU);
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> lk(menu_mutex());
    // Null is allowed and takes the bar away.
    if (menu && !get_menu(menu)) {
      SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    // The previous bar is only forgotten, not destroyed, so whoever holds its handle can still use
    // it.
    win_menus()[hwnd].bar = menu;
    if (auto m = get_menu(menu)) m->popup = false;
  }
  // Runs after the lock is released, because the frame change sends messages to the window.
  frame_changed(hwnd);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!GetMenu(hwnd)) return FALSE;
  frame_changed(hwnd);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HMENU old = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lk(menu_mutex());
    auto it = win_menus().find(hwnd);
    if (it != win_menus().end()) {
      // The recorded menu is returned only while its handle is live; a destroyed one is replaced
      // by a new menu below.
      if (!revert && get_menu(it->second.sys)) return it->second.sys;
      old = it->second.sys;
      // Cleared under the lock before the old menu is destroyed, so the record does not point to a
      // menu about to go.
      it->second.sys = nullptr;
    }
  }
  if (old) DestroyMenu(old);
  // A revert only discards the current menu. The next call without revert builds a fresh one with
  // the standard items.
  if (revert) return nullptr;
  if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_SYSMENU)) return nullptr;
  HMENU sys = build_sysmenu();
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  win_menus()[hwnd].sys = sys;
  return sys;
}
