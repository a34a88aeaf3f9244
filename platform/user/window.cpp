// Window classes, creation and destruction, the window tree, longs, props and text.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "plat/userdrv.h"
#include "plat/textconv.h"
#include "wm.h"

namespace plat::user {

// The window lock. It is recursive because functions here call one another while holding it;
// SetClassLongPtrA, for one, calls GetClassLongPtrA. It is allocated once and not deleted, so it
// still works while static objects are destroyed at exit.
std::recursive_mutex& wm_mutex() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

namespace {

HandleTable<Window>& windows() {
  static auto* t = new HandleTable<Window>;
  return *t;
}

// Registered classes in registration order, and the next atom to hand out. Guarded by the window
// lock. Classes are held by shared_ptr, so a window keeps its class object alive by itself.
struct ClassTable {
  std::vector<std::shared_ptr<WndClass>> list;
  // Atoms stay below 0x10000, so one cast to a string pointer is told apart from a real name by
  // IS_INTRESOURCE.
  ATOM next_atom = 0xC000;
};
ClassTable& classes() {
  static auto* t = new ClassTable;
  return *t;
}

// Folds ASCII letters without regard to the locale, so "Button" and "BUTTON" give one key. A null
// pointer gives an empty string.
std::string upper(const char* s) {
  std::string r(s ? s : "");
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return r;
}

// Looks a class up by atom or by name; the window lock must be held. The result is null for a null
// name as well as for an unknown one, so callers need only one check.
std::shared_ptr<WndClass> find_class_locked(LPCSTR name) {
  if (!name) return nullptr;
  // A small integer in place of a pointer is an atom. It must be tested before the name is read as
  // a string, since such a pointer cannot be dereferenced.
  if (IS_INTRESOURCE(name)) {
    ATOM a = (ATOM)(uintptr_t)name;
    for (auto& c : classes().list)
      if (c->atom == a) return c;
    return nullptr;
  }
  std::string k = upper(name);
  for (auto& c : classes().list)
    if (c->key == k) return c;
  return nullptr;
}

// Top-level windows in z-order, topmost first.
std::vector<HWND>& top_levels() {
  static auto* v = new std::vector<HWND>;
  return *v;
}

// Returns the list that w belongs in: its parent's children, or the top-level list when it has no
// parent or the parent is gone from the table. The reference points into shared state, so it may
// be used only while the window lock is held.
std::vector<HWND>& siblings_locked(Window& w) {
  if (w.parent) {
    auto p = get_window(w.parent);
    if (p) return p->children;
  }
  return top_levels();
}

// The list is found through w.parent, so this has to run before the parent is changed. A window
// that is in no list, such as a message-only one, is simply not found.
void unlink_locked(Window& w) {
  auto& v = siblings_locked(w);
  v.erase(std::remove(v.begin(), v.end(), w.hwnd), v.end());
}

// Inserts w among its siblings: after `after` (HWND_TOP, HWND_BOTTOM, or a sibling).
void link_one_locked(Window& w, HWND after);

// Follows the chain of owners, so an owner's owner counts too. The limit of 64 steps ends the walk
// even if the chain loops back on itself.
bool owned_by_locked(const Window& w, HWND owner) {
  HWND o = w.owner;
  for (int depth = 0; o && depth < 64; ++depth) {
    if (o == owner) return true;
    auto ow = get_window(o);
    o = ow ? ow->owner : nullptr;
  }
  return false;
}

// Top-level windows keep the windows they own above them.
void link_locked(Window& w, HWND after) {
  // w is placed alone first; the steps after this gather the windows it owns from below it and put
  // them directly above. With A owning B and the order C, B, A, raising A first gives A, C, B and
  // then B, A, C.
  link_one_locked(w, after);
  // Children have no owned windows to carry along.
  if (w.parent) return;
  auto& v = siblings_locked(w);
  std::vector<HWND> owned;  // those below it, in their order
  auto self = std::find(v.begin(), v.end(), w.hwnd);
  // Starts at w itself, so owned windows that are already above it stay where they are.
  for (auto it = self; it != v.end(); ++it) {
    auto s = get_window(*it);
    if (s && *it != w.hwnd && owned_by_locked(*s, w.hwnd)) owned.push_back(*it);
  }
  if (owned.empty()) return;
  v.erase(std::remove_if(v.begin(), v.end(), [&](HWND h) { return std::count(owned.begin(), owned.end(), h) > 0; }),
          v.end());
  // w is searched for again because the erase has shifted the elements and made the earlier
  // iterator invalid.
  v.insert(std::find(v.begin(), v.end(), w.hwnd), owned.begin(), owned.end());
}

void link_one_locked(Window& w, HWND after) {
  auto& v = siblings_locked(w);
  // Removing w first lets the same function serve for new windows and for reordering, with no
  // duplicate entry.
  v.erase(std::remove(v.begin(), v.end(), w.hwnd), v.end());
  if (after == HWND_BOTTOM) {
    v.push_back(w.hwnd);
    return;
  }
  // The topmost and not-topmost values do not change the style here. The place is decided by the
  // WS_EX_TOPMOST bit w already has, so a caller that wants the bit changed must do it before
  // linking.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !after) {
    size_t pos = 0;
    // A plain top-level window goes behind the leading run of topmost ones. With T1, T2, A in the
    // list, where T1 and T2 are topmost, pos stops at 2 and the order becomes T1, T2, w, A.
    // Children and topmost windows go to position 0.
    if (!w.parent && !(w.exstyle & WS_EX_TOPMOST)) {
      while (pos < v.size()) {
        auto s = get_window(v[pos]);
        if (!s || !(s->exstyle & WS_EX_TOPMOST)) break;
        ++pos;
      }
    }
    v.insert(v.begin() + (ptrdiff_t)pos, w.hwnd);
    return;
  }
  // Places w directly behind the given sibling. If that handle is not in this list, w goes to the
  // front.
  auto it = std::find(v.begin(), v.end(), after);
  if (it == v.end())
    v.insert(v.begin(), w.hwnd);
  else
    v.insert(it + 1, w.hwnd);
}

// Counts windows created with a default position, so that successive ones are staggered.
int default_pos_counter = 0;

}  // namespace

std::shared_ptr<Window> get_window(HWND h) {
  uintptr_t raw = (uintptr_t)h;
  // Handles are 32-bit table keys. A larger value is refused before the cast, since 0x100000005
  // would otherwise be cut to 5 and find another window.
  if (!raw || raw > 0xFFFFFFFFu) return nullptr;
  auto w = windows().get((uint32_t)raw);
  return w;
}

// Holds the table's lock for as long as the object lives. The raw pointers it returns carry no
// reference, so they must not be used after it is gone.
WindowPeek::WindowPeek() : lk_(windows().lock()) {}

Window* WindowPeek::operator()(HWND h) const {
  uintptr_t raw = (uintptr_t)h;
  if (!raw || raw > 0xFFFFFFFFu) return nullptr;
  return windows().peek(lk_, (uint32_t)raw);
}

HWND desktop_hwnd() {
  // Built once, on first use. The desktop has a handle in the table like other windows but is not
  // in the top-level list, and windows directly on it store a null parent, so functions that take
  // a parent treat this handle and null alike.
  static HWND d = [] {
    auto w = std::make_shared<Window>();
    auto cls = std::make_shared<WndClass>();
    cls->name = "#32769";
    cls->key = cls->name;
    cls->proc = DefWindowProcA;
    w->cls = cls;
    w->proc = DefWindowProcA;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->tid = 0;  // belongs to no thread of the program
    w->created = true;
    HWND h = (HWND)(uintptr_t)windows().add(w);
    w->hwnd = h;
    return h;
  }();
  return d;
}

std::vector<HWND> top_level_list() {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // Returns a copy, so a caller can walk it without the lock while callbacks create, destroy or
  // reorder windows. Handles in it may go stale on the way and need checking again.
  return top_levels();
}

std::vector<HWND> children_list(HWND parent) {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // The top-level windows stand in for the desktop's children. An unknown parent gives an empty
  // list, not an error.
  if (!parent || parent == desktop_hwnd()) return top_levels();
  auto w = get_window(parent);
  return w ? w->children : std::vector<HWND>{};
}

bool is_visible_locked(const Window& w) {
  // A window shows only if it and its ancestors all have WS_VISIBLE. A visible button in a hidden
  // dialog therefore gives false. If a parent is no longer in the table, the walk ends and the
  // result is true.
  const Window* p = &w;
  // Keeps the current ancestor alive while p points at it.
  std::shared_ptr<Window> hold;
  while (p) {
    if (!(p->style & WS_VISIBLE)) return false;
    if (!p->parent) return true;
    hold = get_window(p->parent);
    p = hold.get();
  }
  return true;
}

// A point given in w's parent's client coordinates, in screen coordinates.
static POINT parent_to_screen_locked(const Window& w, POINT pt) {
  if (w.parent) {
    auto p = get_window(w.parent);
    if (p) {
      // The parent's client origin is worked out the same way, so the two functions call each
      // other up to the top-level window. A child at (5, 5) in a parent whose client area starts
      // at (100, 120) on the screen gives (105, 125).
      POINT o = client_origin_screen_locked(*p);
      pt.x += o.x;
      pt.y += o.y;
    }
  }
  return pt;
}

POINT window_origin_screen_locked(const Window& w) { return parent_to_screen_locked(w, POINT{w.wnd.left, w.wnd.top}); }

POINT client_origin_screen_locked(const Window& w) {
  return parent_to_screen_locked(w, POINT{w.client.left, w.client.top});
}

LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return call_proc(get_window(hwnd), hwnd, msg, wp, lp); }

// Takes the reference by value so that it can be dropped before the procedure runs. The window
// lock is held only while the procedure is read, so hooks and the procedure run without it and are
// free to call back into these functions.
LRESULT call_proc(std::shared_ptr<Window> w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc;
  {
    if (!w) return 0;
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    proc = w->proc;
    w.reset();  // the procedure may destroy the window
  }
  // The hook sees the message before the procedure does, and its result is not used, so it can
  // watch but not stop the message.
  if (has_hooks(WH_CALLWNDPROC)) {
    // CWPSTRUCT lists its fields in the reverse of the usual argument order: lParam, wParam,
    // message, window.
    CWPSTRUCT cwp{lp, wp, msg, hwnd};
    call_hooks(WH_CALLWNDPROC, HC_ACTION, 0, (LPARAM)&cwp);
  }
  return proc ? proc(hwnd, msg, wp, lp) : 0;
}

}  // namespace plat::user

using namespace plat::user;

// ---- classes -----------------------------------------------------------------------
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // Either an atom or a non-empty string will do as the name. The integer test must come before
  // the string is read, and negative extra sizes are refused because they are later cast to
  // size_t.
  if (!wc || !wc->lpszClassName || (!IS_INTRESOURCE(wc->lpszClassName) && !*wc->lpszClassName) ||
      wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // The lock is held from this check until the class is in the list, so two threads cannot both
  // register the same name.
  if (find_class_locked(wc->lpszClassName)) {
    SetLastErrorUser(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  // An integer name is stored in text form, so 42 becomes "#42".
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? "#" + std::to_string((uintptr_t)wc->lpszClassName) : wc->lpszClassName;
  c->key = upper(c->name.c_str());
  c->atom = classes().next_atom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cls_extra = wc->cbClsExtra;
  c->wnd_extra = wc->cbWndExtra;
  c->inst = wc->hInstance;
  c->icon = wc->hIcon;
  c->icon_sm = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A menu given by integer id is not stored; menu_name then stays empty and is reported back as
  // null.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menu_name = wc->lpszMenuName;
  // Class extra bytes start at zero and are shared by the class's windows, unlike the window extra
  // bytes, which each window gets for itself.
  c->extra.assign((size_t)wc->cbClsExtra, 0);
  classes().list.push_back(c);
  return c->atom;
}
ATOM RegisterClassEx(const WNDCLASSEXA* wc) { return RegisterClassExA(wc); }

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The small icon is the one field the older structure lacks; it is passed as null.
  WNDCLASSEXA ex{sizeof(ex), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExA(&ex);
}
ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }

// The instance is ignored: classes form a single list for the whole process, searched by name or
// atom alone.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  auto c = find_class_locked(name);
  if (!c) {
    SetLastErrorUser(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  bool used = false;
  // Compares the class object itself, so a class is refused as long as one window in the table
  // still points at it.
  windows().for_each([&](uint32_t, const std::shared_ptr<Window>& w) {
    if (w->cls == c) used = true;
  });
  if (used) {
    SetLastErrorUser(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& l = classes().list;
  l.erase(std::remove(l.begin(), l.end(), c), l.end());
  return TRUE;
}
BOOL UnregisterClass(LPCSTR name, HINSTANCE inst) { return UnregisterClassA(name, inst); }

BOOL GetClassInfoExA(HINSTANCE, LPCSTR name, WNDCLASSEXA* wc) {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  auto c = find_class_locked(name);
  if (!c || !wc) {
    SetLastErrorUser(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // The size is written, not checked, so a caller need not set it beforehand.
  wc->cbSize = sizeof(*wc);
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->cls_extra;
  wc->cbWndExtra = c->wnd_extra;
  wc->hInstance = c->inst;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // This and the class name point into the class object and are not copies. They are valid only
  // while the class exists.
  wc->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
  wc->lpszClassName = c->name.c_str();
  wc->hIconSm = c->icon_sm;
  // Returns the atom, which is non-zero and so also counts as success.
  return (BOOL)c->atom;
}
BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR name, WNDCLASSEXA* wc) { return GetClassInfoExA(inst, name, wc); }

BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, WNDCLASSA* wc) {
  WNDCLASSEXA ex;
  if (!wc || !GetClassInfoExA(inst, name, &ex)) return FALSE;
  *wc = WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                  ex.hIcon, ex.hCursor, ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}
BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASSA* wc) { return GetClassInfoA(inst, name, wc); }

int GetClassNameA(HWND hwnd, LPSTR buf, int max) {
  auto w = get_window(hwnd);
  RemoteInfo ri;
  // A handle missing from this process's table may belong to a window of another process, whose
  // class name is then taken from the description received.
  if (!w && ipc_window_info(hwnd, &ri)) {
    if (!buf || max <= 0) return 0;
    int len = std::min<int>((int)ri.cls.size(), max - 1);
    memcpy(buf, ri.cls.data(), (size_t)len);
    buf[len] = 0;
    return len;
  }
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!buf || max <= 0) return 0;
  const std::string& n = w->cls->name;
  // Leaves room for the terminator. "Button" with max 4 copies "But", adds the zero and returns 3.
  int len = std::min<int>((int)n.size(), max - 1);
  memcpy(buf, n.data(), (size_t)len);
  buf[len] = 0;
  return len;
}
int GetClassName(HWND hwnd, LPSTR buf, int max) { return GetClassNameA(hwnd, buf, max); }

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  auto& c = *w->cls;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCLP_WNDPROC: return (ULONG_PTR)c.proc;
    case GCLP_HCURSOR: return (ULONG_PTR)c.cursor;
    case GCLP_HICON: return (ULONG_PTR)c.icon;
    case GCLP_HICONSM: return (ULONG_PTR)c.icon_sm;
    case GCLP_HBRBACKGROUND: return (ULONG_PTR)c.background;
    case GCLP_HMODULE: return (ULONG_PTR)c.inst;
    case GCL_CBWNDEXTRA: return (ULONG_PTR)c.wnd_extra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)c.cls_extra;
    case GCW_ATOM: return c.atom;
    default:
      // Non-negative indexes are byte offsets into the class extra bytes. With 12 bytes, offset 0
      // reads eight of them, while offset 8 has only four left and takes the 32-bit branch below.
      // memcpy is used because an offset need not be aligned.
      if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        memcpy(&v, c.extra.data() + index, sizeof(v));
        return v;
      }
      if (index >= 0 && (size_t)index + sizeof(LONG) <= c.extra.size()) {
        DWORD v;
        memcpy(&v, c.extra.data() + index, sizeof(v));
        return v;
      }
  }
  SetLastErrorUser(ERROR_INVALID_INDEX);
  return 0;
}
ULONG_PTR GetClassLongPtr(HWND hwnd, int index) { return GetClassLongPtrA(hwnd, index); }
DWORD GetClassLongA(HWND hwnd, int index) { return (DWORD)GetClassLongPtrA(hwnd, index); }
DWORD GetClassLong(HWND hwnd, int index) { return GetClassLongA(hwnd, index); }

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  auto& c = *w->cls;
  // Read before the switch overwrites it. The nested call takes the window lock again, which works
  // because the lock is recursive.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCL_STYLE: c.style = (UINT)value; break;
    // Affects windows created from now on. Existing windows copied the procedure when they were
    // made and keep it.
    case GCLP_WNDPROC: c.proc = (WNDPROC)value; break;
    case GCLP_HCURSOR: c.cursor = (HCURSOR)value; break;
    case GCLP_HICON: c.icon = (HICON)value; break;
    case GCLP_HICONSM: c.icon_sm = (HICON)value; break;
    case GCLP_HBRBACKGROUND: c.background = (HBRUSH)value; break;
    case GCLP_HMODULE: c.inst = (HINSTANCE)value; break;
    default:
      if (index >= 0 && (size_t)index + sizeof(LONG) <= c.extra.size()) {
        // Writes eight bytes where they fit and four where only four are left, matching how the
        // getter reads the same offset.
        size_t n = (size_t)index + sizeof(LONG_PTR) <= c.extra.size() ? sizeof(LONG_PTR) : sizeof(LONG);
        memcpy(c.extra.data() + index, &value, n);
        break;
      }
      SetLastErrorUser(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) { return SetClassLongPtrA(hwnd, index, value); }
DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
  // 32-bit handles and procedure values stay whole through the pointer-sized form
  return (DWORD)SetClassLongPtrA(hwnd, index, (LONG_PTR)(ULONG_PTR)(DWORD)value);
}
DWORD SetClassLong(HWND hwnd, int index, LONG value) { return SetClassLongA(hwnd, index, value); }

// ---- creation ----------------------------------------------------------------------
namespace plat::user {

// Tells each ancestor in turn about a child being created or destroyed. At every step the message
// names the window one level below its receiver, not the one it began with. The climb ends at a
// window that is not a child or that has WS_EX_NOPARENTNOTIFY.
void send_parent_notify(HWND hwnd, UINT event) {
  for (;;) {
    // Looked up afresh at each step, since the handler just called may have destroyed the window.
    auto w = get_window(hwnd);
    if (!w || !(w->style & WS_CHILD) || (w->exstyle & WS_EX_NOPARENTNOTIFY) || !w->parent) return;
    HWND parent = w->parent;
    SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, w->id), (LPARAM)hwnd);
    hwnd = parent;
  }
}

void destroy_window_tree(HWND hwnd);
void register_control_classes();

}  // namespace plat::user

HWND CreateWindowExA(DWORD exstyle, LPCSTR clsname, LPCSTR name, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  register_control_classes();  // the standard controls, on first use
  std::shared_ptr<WndClass> cls;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    cls = find_class_locked(clsname);
  }
  if (!cls) {
    SetLastErrorUser(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  bool message_only = parent == HWND_MESSAGE;
  // A message-only window has no parent here and is left out of the z-order further down, so
  // enumeration and searching do not find it.
  if (message_only) parent = nullptr;
  if (parent == desktop_hwnd()) parent = nullptr;
  HWND owner = nullptr;
  if (style & WS_CHILD) {
    if (!parent) {
      // A child must have a real parent; the desktop was turned into null above and is refused
      // here too.
      SetLastErrorUser(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    if (!IsWindow(parent)) {
      SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else if (parent) {
    if (!IsWindow(parent)) {
      SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // For a window without WS_CHILD the parent argument means an owner. Owners are top-level
    // windows, so passing a button in a dialog makes the dialog the owner.
    owner = GetAncestor(parent, GA_ROOT);
    parent = nullptr;
  }
  // Overlapped windows always have a caption; framed windows get the window edge.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (exstyle & WS_EX_DLGMODALFRAME)) exstyle |= WS_EX_WINDOWEDGE;
  else exstyle &= ~WS_EX_WINDOWEDGE;

  SIZE scr{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!(style & (WS_CHILD | WS_POPUP))) {
    if (x == CW_USEDEFAULT) {
      // Positions step by 26 pixels and start over after ten windows: 0, 26, 52 up to 234, then 0
      // again. A default x sets y as well, whatever y was given.
      int n = default_pos_counter++ % 10;
      x = y = 26 * n;
    }
    if (cx == CW_USEDEFAULT) {
      // Three quarters of the screen: 1440 by 810 on a 1920 by 1080 one. A default width also
      // replaces the height.
      cx = scr.cx * 3 / 4;
      cy = scr.cy * 3 / 4;
    }
  } else {
    // Child and popup windows get no default placement; the special value becomes zero, for both
    // numbers of the pair.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  // The visible bit is held back until ShowWindow at the end, so the window does not count as
  // shown while the creation messages run. The local style keeps the bit for that last test.
  w->style = style & ~WS_VISIBLE;
  w->exstyle = exstyle;
  w->parent = parent;
  w->owner = owner;
  w->inst = inst;
  // For a child the menu argument carries the control id. Other windows start with id 0.
  w->id = (style & WS_CHILD) ? (UINT_PTR)menu : 0;
  w->tid = current_tid();
  // The window is tied to the thread that creates it; DestroyWindow later refuses other threads.
  w->queue = my_queue();
  if (!message_only) w->queue->input_windows = true;
  w->extra.assign((size_t)cls->wnd_extra, 0);
  w->wnd = RECT{x, y, x + cx, y + cy};
  // Until WM_NCCALCSIZE has been answered, the client area equals the whole window.
  w->client = w->wnd;
  w->normal = w->wnd;
  HWND hwnd;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // From here on the handle is live and other threads can find the window, so it is linked and
    // given its surface under the same lock.
    hwnd = (HWND)(uintptr_t)windows().add(w);
    if (!hwnd) {
      SetLastErrorUser(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    w->hwnd = hwnd;
    // A new child goes below its siblings, so children are listed in creation order. A new
    // top-level window goes to the front of its group.
    if (!message_only) link_locked(*w, parent ? HWND_BOTTOM : HWND_TOP);
    resize_surface_locked(*w);
  }

  CREATESTRUCTA cs{param, inst, menu, parent ? parent : owner, cy, cx, y, x, (LONG)style, name, clsname, exstyle};
  // Undoes a creation that was refused. The window gets WM_NCDESTROY through destroy_window_tree,
  // but no WM_DESTROY.
  auto fail = [&]() -> HWND {
    destroy_window_tree(hwnd);
    return nullptr;
  };
  if (has_hooks(WH_CBT)) {
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    if (call_hooks(WH_CBT, HCBT_CREATEWND, (WPARAM)hwnd, (LPARAM)&cbt)) return fail();
    // Hooks and message handlers may destroy the window, so the handle is tested again after each
    // step that runs them. The local shared_ptr keeps the object itself readable meanwhile.
    if (!IsWindow(hwnd)) return nullptr;
  }
  if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
    // Offers the default limits to the window, which may change them. Of the answer, only the
    // largest tracking size is used here: a width of 3000 with a limit of 1940 becomes 1940.
    MINMAXINFO mmi{};
    RECT wa;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    mmi.ptMaxSize = {wa.right - wa.left, wa.bottom - wa.top};
    mmi.ptMaxPosition = {0, 0};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    if (!IsWindow(hwnd)) return nullptr;
    cx = std::clamp<int>(cx, 0, mmi.ptMaxTrackSize.x);
    cy = std::clamp<int>(cy, 0, mmi.ptMaxTrackSize.y);
    // Taken after the message has been handled, since the lock should not be held while a window
    // procedure runs.
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    w->wnd.right = w->wnd.left + cx;
    w->wnd.bottom = w->wnd.top + cy;
    w->client = w->wnd;
    w->normal = w->wnd;
    // WM_NCCREATE and WM_CREATE must report the size after limiting, not the one asked for.
    cs.cx = cx;
    cs.cy = cy;
  }
  // A zero answer refuses the window, which is why a custom procedure has to pass this message on
  // or return TRUE itself.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return fail();
  }
  if (!IsWindow(hwnd)) return nullptr;
  {
    // Goes in as the window rectangle and comes back as the client rectangle, both in the parent's
    // coordinates. The procedure works on a copy, and the result is stored under the lock.
    RECT rc = w->wnd;
    SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // A window smaller than its own frame would give a negative client size; it is cut to an empty
    // one.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    w->client = rc;
  }
  // Only -1 refuses the window at this stage; zero, the usual answer, lets it go on.
  if (SendMessageA(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) return fail();
  if (!IsWindow(hwnd)) return nullptr;
  {
    RECT cl;
    GetClientRect(hwnd, &cl);
    RECT c;
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      c = w->client;
      // Set before WM_SIZE and WM_MOVE go out, so code running in their handlers already sees a
      // finished window.
      w->created = true;
    }
    // Carries the client size, as the rectangle from GetClientRect starts at zero. WM_MOVE carries
    // the client area's corner, not the frame's.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cl.right, cl.bottom));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  }
  send_parent_notify(hwnd, WM_CREATE);
  if (!IsWindow(hwnd)) return nullptr;
  ipc_on_window_changed();
  if ((style & WS_CHILD) && (exstyle & WS_EX_ACCEPTFILES) && plat::user::driver())
    plat::user::driver()->window_changed(GetAncestor(hwnd, GA_ROOT));  // a new drop target
  if (style & WS_VISIBLE) {
    // If both bits are set, maximized wins over minimized.
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
  }
  // Showing the window runs handlers as well, so it may be gone by now.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND CreateWindowEx(DWORD exstyle, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                    HMENU menu, HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(exstyle, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
HWND CreateWindowA(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                   HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                  HINSTANCE inst, LPVOID param) {
  return CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}

// ---- destruction -------------------------------------------------------------------
namespace plat::user {

static void send_destroy(HWND hwnd) {
  // The parent hears WM_DESTROY before its children do, while the whole tree still exists.
  // WM_NCDESTROY later runs the other way round, children first.
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  for (HWND c : children_list(hwnd))
    if (IsWindow(c)) send_destroy(c);
}

// A window leaves the tables; the watch over its held picture ends before its surface goes
// (window lock held).
static void remove_window_locked(Window& w) {
  // Must run while the parent link is intact, as that leads to the right list. The caller has to
  // hold its own reference to w, because removal takes the table's away and the lines below still
  // use the object.
  unlink_locked(w);
  windows().remove(plat::handle_value(w.hwnd));
  if (w.frame_watch) plat::gdi_end_watch(w.frame_watch);
  w.frame_watch = 0;
  release_frame_memory_locked(w);
  if (w.surf_bmp) DeleteObject(w.surf_bmp);
  w.surf_bmp = nullptr;
}

static void drop_queued_locked(Queue& q, HWND hwnd) {
  // Clears out posted messages, input and timers for one window, so nothing is delivered to a
  // handle that no longer exists. Messages with a null window, which belong to the thread, stay.
  // The caller holds the wait lock.
  auto pred = [&](const MSG& m) { return m.hwnd == hwnd; };
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), pred), q.posted.end());
  q.input.erase(std::remove_if(q.input.begin(), q.input.end(), pred), q.input.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

// WM_NCDESTROY children first, then the window leaves the tables.
void destroy_window_tree(HWND hwnd) {
  for (HWND c : children_list(hwnd))
    if (IsWindow(c)) destroy_window_tree(c);
  // Sent while the handle still works, so the procedure can reach its data one last time.
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  on_window_destroyed(hwnd);
  std::shared_ptr<Window> w;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // Looked up only now, because the procedures just run may already have removed the window.
    w = get_window(hwnd);
    if (!w) return;
    remove_window_locked(*w);
  }
  // The window lock was released at the end of the block above, so the two locks are not held
  // together here. The queue is still reachable because w keeps the object alive.
  std::lock_guard<std::mutex> lk(wait_mutex());
  drop_queued_locked(*w->queue, hwnd);
}

}  // namespace plat::user

BOOL DestroyWindow(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w || hwnd == desktop_hwnd()) {
    SetLastErrorUser(hwnd == desktop_hwnd() ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the thread that created a window may destroy it.
  if (w->tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // A handler may call DestroyWindow again for the same window. That inner call reports success
    // and leaves the work to the outer one.
    if (w->destroying) return TRUE;
    w->destroying = true;
  }
  if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_DESTROYWND, (WPARAM)hwnd, 0)) {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // The hook refused, so the mark is taken back; otherwise later calls would return TRUE without
    // doing anything.
    w->destroying = false;
    return FALSE;
  }
  bool child = w->style & WS_CHILD;
  // Parents are told while the child still exists, so they can query the handle.
  if (child) send_parent_notify(hwnd, WM_DESTROY);
  // owned windows go first
  if (!child) {
    // Walks a copy of the list, as each nested call changes the real one. Only windows of this
    // thread are taken, since others would be refused.
    for (HWND t : top_level_list()) {
      auto o = get_window(t);
      if (o && o->owner == hwnd && o->tid == current_tid()) DestroyWindow(t);
    }
  }
  if (IsWindowVisible(hwnd) || (w->style & WS_VISIBLE))
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  // Hiding runs handlers, and one of them may have finished the job already.
  if (!IsWindow(hwnd)) return TRUE;
  if (GetActiveWindow() == hwnd) {
    // hand activation to the owner or the next window of this thread
    HWND next = w->owner && IsWindowVisible(w->owner) ? w->owner : nullptr;
    if (!next) {
      for (HWND t : top_level_list()) {
        auto o = get_window(t);
        // The next window must belong to this thread and be visible, enabled and willing to be
        // activated. The list is in z-order, so the one nearest the front is chosen.
        if (t != hwnd && o && o->tid == current_tid() && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) &&
            !(o->exstyle & WS_EX_NOACTIVATE)) {
          next = t;
          break;
        }
      }
    }
    // next may be null here, when no window of the thread qualifies.
    activate_window(next, WA_ACTIVE, true);
  }
  // a drop target leaving a tree that stays: the desktop hears of it
  HWND drop_root = nullptr;
  // The root has to be found now; once the child has left the table, GetAncestor can no longer
  // climb from it.
  if ((w->style & WS_CHILD) && (w->exstyle & WS_EX_ACCEPTFILES)) drop_root = GetAncestor(hwnd, GA_ROOT);
  // where a child showed is composed again once it is gone
  HWND root = nullptr;
  // The area is likewise measured before destruction, and reported only after the child is gone,
  // so what is composed no longer contains it.
  RECT area{};
  if ((w->style & WS_CHILD) && !child_area(hwnd, &root, &area)) root = nullptr;
  send_destroy(hwnd);
  // A WM_DESTROY handler can remove the window itself, in which case nothing is left to take down.
  if (!IsWindow(hwnd)) return TRUE;
  destroy_window_tree(hwnd);
  if (root && root != hwnd) note_top_area(root, area);
  ipc_on_window_changed();
  // The root is tested again because the handlers above may have destroyed it too.
  if (drop_root && IsWindow(drop_root) && driver()) driver()->window_changed(drop_root);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  // a look at the table, no reference taken
  if (WindowPeek()(hwnd)) return TRUE;
  // Windows of other processes count as windows as well, so a true result does not mean get_window
  // will find the handle.
  return ipc_is_remote(hwnd);
}

// Minimizes and does not destroy. The result only says whether the handle names a window.
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE), IsWindow(hwnd); }

// ---- window longs ----------------------------------------------------------------------
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = get_window(hwnd);
  RemoteInfo ri;
  // For another process's window only the style and the owner can be answered; other indexes end
  // in the invalid handle error.
  if (!w && (index == GWL_STYLE || index == GWLP_HWNDPARENT) && ipc_window_info(hwnd, &ri))
    return index == GWL_STYLE ? (LONG_PTR)(LONG)ri.style : (LONG_PTR)ri.owner;
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->inst;
    // One index serves both relations: a window with a parent reports it, one without reports its
    // owner.
    case GWLP_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    // The cast through LONG extends the sign, so a style of 0x80000000 comes back as a negative
    // number in the wider type. Code testing bits should narrow it first.
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exstyle;
    case GWLP_USERDATA: return w->userdata;
    case GWLP_ID: return (LONG_PTR)w->id;
    default:
      // Window extra bytes work like the class ones: eight bytes if they fit, else the last four.
      // The four-byte read is signed here, so a stored -1 comes back as -1.
      if (index >= 0 && (size_t)index + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        memcpy(&v, w->extra.data() + index, sizeof(v));
        return v;
      }
      if (index >= 0 && (size_t)index + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        memcpy(&v, w->extra.data() + index, sizeof(v));
        return v;
      }
  }
  SetLastErrorUser(ERROR_INVALID_INDEX);
  return 0;
}
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrA(hwnd, index); }
LONG GetWindowLongA(HWND hwnd, int index) { return (LONG)GetWindowLongPtrA(hwnd, index); }
LONG GetWindowLong(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }
WORD GetWindowWord(HWND hwnd, int index) { return (WORD)GetWindowLongPtrA(hwnd, index); }

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A style change is a conversation: WM_STYLECHANGING, the store, then WM_STYLECHANGED. The lock
  // is taken only around the reads and writes of the style, so the handlers run without it.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      ss.styleOld = index == GWL_STYLE ? w->style : w->exstyle;
    }
    ss.styleNew = (DWORD)value;
    SendMessageA(hwnd, WM_STYLECHANGING, (WPARAM)index, (LPARAM)&ss);
    {
      // What gets stored is ss.styleNew after the message, because the handler may have edited it.
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      if (index == GWL_STYLE) {
        // WS_VISIBLE is changed directly, as on Windows; WS_CHILD cannot be toggled here
        w->style = (ss.styleNew & ~WS_CHILD) | (w->style & WS_CHILD);
      } else {
        // Changing the topmost bit here does not move the window in the z-order; that takes a
        // separate linking step.
        w->exstyle = ss.styleNew;
      }
    }
    SendMessageA(hwnd, WM_STYLECHANGED, (WPARAM)index, (LPARAM)&ss);
    // whether the window's tree takes dropped files is the desktop's to know
    if (index == GWL_EXSTYLE && ((ss.styleOld ^ ss.styleNew) & WS_EX_ACCEPTFILES) && plat::user::driver())
      plat::user::driver()->window_changed(GetAncestor(hwnd, GA_ROOT));
    // The old value comes from the structure filled before the messages, so a handler's own style
    // change does not alter it.
    return (LONG)ss.styleOld;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  LONG_PTR old;
  switch (index) {
    case GWLP_WNDPROC:
      old = (LONG_PTR)w->proc;
      // The old procedure is returned so that a subclassing caller can pass messages on to it
      // through CallWindowProcA.
      w->proc = (WNDPROC)value;
      return old;
    case GWLP_HINSTANCE:
      old = (LONG_PTR)w->inst;
      w->inst = (HINSTANCE)value;
      return old;
    case GWLP_HWNDPARENT:
      old = (LONG_PTR)(w->parent ? w->parent : w->owner);
      // Changes the owner only. A window that has a parent keeps it; SetParent is the way to move
      // it.
      if (!w->parent) w->owner = (HWND)value;
      return old;
    case GWLP_USERDATA:
      old = w->userdata;
      w->userdata = value;
      return old;
    case GWLP_ID:
      old = (LONG_PTR)w->id;
      w->id = (UINT_PTR)value;
      return old;
    default:
      if (index >= 0 && (size_t)index + sizeof(LONG) <= w->extra.size()) {
        size_t n = (size_t)index + sizeof(LONG_PTR) <= w->extra.size() ? sizeof(LONG_PTR) : sizeof(LONG);
        // Zeroed first, so a four-byte slot leaves no random bytes in the upper half of the
        // result.
        old = 0;
        memcpy(&old, w->extra.data() + index, n);
        memcpy(w->extra.data() + index, &value, n);
        return old;
      }
  }
  SetLastErrorUser(ERROR_INVALID_INDEX);
  return 0;
}
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongPtrA(hwnd, index, value); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  // procedures, instances and handles do not fit in 32 bits on this platform: the
  // pointer-sized form keeps them whole when a caller passes one through a LONG cast
  return (LONG)SetWindowLongPtrA(hwnd, index, (LONG_PTR)value);
}
LONG SetWindowLong(HWND hwnd, int index, LONG value) { return SetWindowLongA(hwnd, index, value); }

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Calls the procedure directly, without the WH_CALLWNDPROC hooks that call_proc runs, so a
  // message passed along a subclass chain is not reported to them twice.
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return CallWindowProcA(proc, hwnd, msg, wp, lp);
}

// ---- props -------------------------------------------------------------------------
static std::string prop_key(LPCSTR name) {
  // Integer names become text, so 16 gives "#16", and strings are folded to upper case, so
  // "MyProp" and "MYPROP" are one property. Callers must rule out a null name first.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((uintptr_t)name);
  std::string k(name);
  for (auto& c : k)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return k;
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = get_window(hwnd);
  if (!w || !name) {
    SetLastErrorUser(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::string k = prop_key(name);
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // An existing entry is overwritten in place. Keys therefore stay unique, and the lookups can
  // stop at the first match.
  for (auto& p : w->props)
    if (p.first == k) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(k, data);
  return TRUE;
}
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) { return SetPropA(hwnd, name, data); }

// Whether a stored key is the key of a name, without making the key (read on every message by
// some subclassing procedures).
static bool prop_key_is(const std::string& key, LPCSTR name) {
  // Must agree with prop_key, including which letters are folded, or properties that were set
  // would not be found. The rarer integer names are compared by making the key.
  if (IS_INTRESOURCE(name)) return key == prop_key(name);
  size_t i = 0;
  for (; name[i]; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (i >= key.size() || key[i] != c) return false;
  }
  // Rejects a name that is just the beginning of the key: "ab" against "ABC" leaves the loop with
  // i at 2, not 3.
  return i == key.size();
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  auto w = get_window(hwnd);
  // A bad handle, a missing property and a stored null all give nullptr, so callers cannot tell
  // them apart.
  if (!w || !name) return nullptr;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  for (auto& p : w->props)
    if (prop_key_is(p.first, name)) return p.second;
  return nullptr;
}
HANDLE GetProp(HWND hwnd, LPCSTR name) { return GetPropA(hwnd, name); }

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  auto w = get_window(hwnd);
  if (!w || !name) return nullptr;
  std::string k = prop_key(name);
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == k) {
      // Saved before the erase, which makes the iterator invalid. The handle itself is returned,
      // not released.
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}
HANDLE RemoveProp(HWND hwnd, LPCSTR name) { return RemovePropA(hwnd, name); }

int EnumPropsA(HWND hwnd, PROPENUMPROCA proc) {
  auto w = get_window(hwnd);
  if (!w || !proc) return -1;
  // Works on a copy taken under the lock, so the callback runs without the lock and may set or
  // remove properties. It can still be shown an entry that an earlier call removed.
  std::vector<std::pair<std::string, HANDLE>> snap;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    snap = w->props;
  }
  // Stays -1 when there are no properties; otherwise the result is the callback's last answer, and
  // zero stops the walk.
  int r = -1;
  for (auto& p : snap) {
    r = proc(hwnd, p.first.c_str(), p.second);
    if (!r) break;
  }
  return r;
}

// ---- tree ----------------------------------------------------------------------------
HWND GetParent(HWND hwnd) {
  auto w = get_window(hwnd);
  RemoteInfo ri;
  if (!w && ipc_window_info(hwnd, &ri)) return (ri.style & WS_POPUP) ? ri.owner : nullptr;  // top-level only
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // A plain overlapped window falls through and gives null even when it has an owner; GetWindow
  // with GW_OWNER reports that one.
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = get_window(hwnd);
  if (!w) return nullptr;
  if (hwnd == desktop_hwnd()) return nullptr;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  switch (flags) {
    case GA_PARENT:
      // The stored parent of a top-level window is null; callers get the desktop's handle instead.
      return w->parent ? w->parent : desktop_hwnd();
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (w->parent) {
        auto p = get_window(w->parent);
        if (!p) break;
        // Replacing w also holds a reference to the ancestor now being looked at. If a link leads
        // nowhere, the last window found is the answer.
        w = p;
      }
      // From the root on, the walk follows owners, so a dialog's button leads to the main window
      // that owns the dialog.
      if (flags == GA_ROOTOWNER) {
        while (w->owner) {
          auto o = get_window(w->owner);
          if (!o) break;
          w = o;
        }
      }
      return w->hwnd;
    }
  }
  return nullptr;
}

HWND SetParent(HWND child, HWND parent) {
  auto w = get_window(child);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Null is the stored form for a window on the desktop.
  if (parent == desktop_hwnd()) parent = nullptr;
  // A window cannot go inside itself or its own descendant; that would close the parent chain into
  // a loop, and walks up the tree would not end.
  if (parent && (!IsWindow(parent) || parent == child || IsChild(child, parent))) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old;
  bool vis = w->style & WS_VISIBLE;
  // Hidden while still under the old parent and shown again under the new one, so both places are
  // updated. WS_CHILD is not changed by the move.
  if (vis) ShowWindow(child, SW_HIDE);
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // A former top-level window reports the desktop, so null is left to mean failure.
    old = w->parent ? w->parent : desktop_hwnd();
    // keep the window where it is on the screen? Windows keeps the coordinates as numbers.
    unlink_locked(*w);
    // Changed only after unlinking, which finds the old list through this field. Linking then uses
    // the new value.
    w->parent = parent;
    link_locked(*w, HWND_TOP);
  }
  if (vis) ShowWindow(child, SW_SHOWNA);
  return old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  auto w = get_window(hwnd);
  // Climbs through any number of levels, but stops at a window without WS_CHILD, so an owned popup
  // is not a child of its owner. A window is not its own child.
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = get_window(w->parent);
  }
  return FALSE;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  auto w = get_window(hwnd);
  RemoteInfo ri;
  if (!w && ipc_window_info(hwnd, &ri)) return cmd == GW_OWNER ? ri.owner : nullptr;
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) {
    // The desktop's own children vector is not used; its children are the top-level list.
    auto& c = hwnd == desktop_hwnd() ? top_levels() : w->children;
    return c.empty() ? nullptr : c.front();
  }
  if (cmd == GW_ENABLEDPOPUP) {
    // Finds the frontmost visible, enabled window owned directly by this one, and gives null when
    // there is none.
    for (HWND t : top_levels()) {
      auto o = get_window(t);
      if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return t;
    }
    return nullptr;
  }
  if (hwnd == desktop_hwnd()) return nullptr;
  auto& s = siblings_locked(*w);
  auto it = std::find(s.begin(), s.end(), hwnd);
  // Reached for message-only windows, which have no parent and are not in the top-level list.
  if (it == s.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return s.front();
    case GW_HWNDLAST: return s.back();
    // The ends are tested before stepping. In A, B, C the window after C and the one before A are
    // both null.
    case GW_HWNDNEXT: return it + 1 == s.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == s.begin() ? nullptr : *(it - 1);
  }
  SetLastErrorUser(ERROR_INVALID_GW_COMMAND);
  return nullptr;
}
HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : desktop_hwnd(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetLastActivePopup(HWND hwnd) {
  // Looks no further than the currently active window: if hwnd owns it directly, that is the
  // popup, otherwise hwnd itself is returned.
  HWND active = GetActiveWindow();
  if (active) {
    auto a = get_window(active);
    if (a && a->owner == hwnd) return active;
  }
  return hwnd;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  // The list is a copy, so a callback may destroy windows; those are skipped when their turn
  // comes. The first false answer ends the enumeration, including the part for other processes.
  for (HWND h : top_level_list())
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  for (HWND h : ipc_list_windows())  // then the other processes' windows of this user
    if (!proc(h, lp)) return FALSE;
  return TRUE;
}

static bool enum_children(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  // Visits a window before its descendants, in z-order. A false from any depth is passed up and
  // stops the whole walk. If the callback destroys h, its child list is empty and the walk goes
  // on.
  for (HWND h : children_list(parent)) {
    if (!IsWindow(h)) continue;
    if (!proc(h, lp)) return false;
    if (!enum_children(h, proc, lp)) return false;
  }
  return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  // Without a parent only the top-level windows are visited, not their children.
  if (!parent) return EnumWindows(proc, lp);
  return enum_children(parent, proc, lp) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC proc, LPARAM lp) {
  if (!proc) return FALSE;
  bool any = false;
  for (HWND h : top_level_list()) {
    auto w = get_window(h);
    if (!w || w->tid != tid) continue;
    any = true;
    if (!proc(h, lp)) return FALSE;
  }
  // True needs at least one window of that thread and no refusal from the callback.
  return any;
}

static bool name_matches(const Window& w, LPCSTR cls, LPCSTR name) {
  if (cls) {
    // A null class or name matches everything. Classes compare by atom or without regard to case,
    // while the title must match exactly.
    if (IS_INTRESOURCE(cls)) {
      if (w.cls->atom != (ATOM)(uintptr_t)cls) return false;
    } else if (upper(cls) != w.cls->key) {
      return false;
    }
  }
  if (name && w.text != name) return false;
  return true;
}

HWND FindWindowExA(HWND parent, HWND after, LPCSTR cls, LPCSTR name) {
  auto list = children_list(parent);
  auto it = list.begin();
  if (after) {
    // The search begins behind the given window, so passing the last result back in walks through
    // all matches. A window that is not a child of this parent ends the search with null.
    it = std::find(list.begin(), list.end(), after);
    if (it == list.end()) return nullptr;
    ++it;
  }
  for (; it != list.end(); ++it) {
    auto w = get_window(*it);
    if (!w) continue;
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    if (name_matches(*w, cls, name)) return *it;
  }
  return nullptr;
}
HWND FindWindowEx(HWND parent, HWND after, LPCSTR cls, LPCSTR name) {
  return FindWindowExA(parent, after, cls, name);
}

HWND FindWindowA(LPCSTR cls, LPCSTR name) {
  // This process's windows come first; others are asked only when none matches.
  HWND h = FindWindowExA(nullptr, nullptr, cls, name);
  if (h) return h;
  return ipc_find_window(cls, name);
}
HWND FindWindow(LPCSTR cls, LPCSTR name) { return FindWindowA(cls, name); }

HWND GetDesktopWindow() { return desktop_hwnd(); }
HWND GetShellWindow() { return nullptr; }

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
  auto w = get_window(hwnd);
  RemoteInfo ri;
  if (!w && ipc_window_info(hwnd, &ri)) {
    if (pid) *pid = ri.pid;
    return ri.tid;
  }
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (pid) *pid = (DWORD)getpid();
  return w->tid;
}

int GetDlgCtrlID(HWND hwnd) { return (int)GetWindowLongPtrA(hwnd, GWLP_ID); }

HWND GetDlgItem(HWND dlg, int id) {
  for (HWND h : children_list(dlg)) {
    auto w = get_window(h);
    // Looks at direct children only. With duplicate ids the first in z-order wins, which is the
    // one created first unless the order was changed. Comparing as int lets an id of -1 match.
    if (w && (int)w->id == id) return h;
  }
  SetLastErrorUser(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// ---- state -----------------------------------------------------------------------------
BOOL IsWindowVisible(HWND hwnd) {
  auto w = get_window(hwnd);
  RemoteInfo ri;
  // For another process's window only its own visible bit is consulted.
  if (!w) return ipc_window_info(hwnd, &ri) && (ri.style & WS_VISIBLE);
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  return is_visible_locked(*w);
}
// For a handle that is no window, the style reads as zero and the answer is false.
BOOL IsIconic(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZE) != 0; }
BOOL IsWindowUnicode(HWND) { return FALSE; }
BOOL IsWindowEnabled(HWND hwnd) {
  auto w = get_window(hwnd);
  // Tests the window's own bit; a disabled parent is not considered.
  return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool was_disabled;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    was_disabled = w->style & WS_DISABLED;
    // Enabling clears the bit before WM_ENABLE, so the handler already sees an enabled window.
    if (enable) w->style &= ~WS_DISABLED;
  }
  if (enable && was_disabled) {
    SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // Sent while the window is still enabled, so it can end a drag or a menu in the normal way
    // before input stops.
    SendMessageA(hwnd, WM_CANCELMODE, 0, 0);
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      w->style |= WS_DISABLED;
    }
    HWND f = GetFocus();
    // Focus anywhere inside the disabled window is dropped too, so keys do not keep going to one
    // of its children.
    if (f == hwnd || IsChild(hwnd, f)) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
  }
  // Reports the state before the call, not success. Asking for the state the window already has
  // sends no messages.
  return was_disabled ? TRUE : FALSE;
}

// ---- text --------------------------------------------------------------------------
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Goes through the message, so a control or a subclass can react to the new text.
  // set_text_internal is the direct way to the stored string.
  return (BOOL)SendMessageA(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}
BOOL SetWindowText(HWND hwnd, LPCSTR text) { return SetWindowTextA(hwnd, text); }

int GetWindowTextA(HWND hwnd, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  // Terminated at once, so a caller that ignores the result still finds a valid empty string if
  // the call fails.
  buf[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessageA(hwnd, WM_GETTEXT, (WPARAM)max, (LPARAM)buf);
}
int GetWindowText(HWND hwnd, LPSTR buf, int max) { return GetWindowTextA(hwnd, buf, max); }

int GetWindowTextLengthA(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  return (int)SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0);
}
int GetWindowTextLength(HWND hwnd) { return GetWindowTextLengthA(hwnd); }

namespace plat::user {

void set_text_internal(HWND hwnd, const char* text) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // Only replaces the stored text: no message is sent and nothing is repainted here.
  w->text = text ? text : "";
}

int get_text_internal(HWND hwnd, char* buf, int max) {
  auto w = get_window(hwnd);
  if (!w || !buf || max <= 0) return 0;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // One byte is kept for the terminator. With max 4 and a text of two-byte characters the limit is
  // 3, so one character, 2 bytes, is copied.
  int len = (int)plat::gbk_prefix(w->text, (size_t)max - 1);  // never half of a double-byte character
  memcpy(buf, w->text.data(), (size_t)len);
  buf[len] = 0;
  return len;
}

int text_length_internal(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) return 0;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // Counts bytes, not characters, and leaves out the terminator, so a buffer needs one more than
  // this.
  return (int)w->text.size();
}

void for_each_window(const std::function<void(const std::shared_ptr<Window>&)>& f) {
  windows().for_each([&](uint32_t, const std::shared_ptr<Window>& w) { f(w); });
}

// A thread ends: its windows go without messages, as on Windows.
void drop_thread_windows(DWORD tid) {
  // Collected first and removed afterwards, so the table is not changed while it is being walked.
  // The vector also keeps each window alive until its removal has finished.
  std::vector<std::shared_ptr<Window>> gone;
  windows().for_each([&](uint32_t, const std::shared_ptr<Window>& w) {
    if (w->tid == tid && w->hwnd != desktop_hwnd()) gone.push_back(w);
  });
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  for (auto& w : gone) {
    // A parent may go before its child. The child then finds no parent, looks in the top-level
    // list and is not there, which does no harm.
    remove_window_locked(*w);
  }
}

void link_window(Window& w, HWND after) {
  // The entry for code that does not hold the window lock yet; owned windows move along, as
  // link_locked arranges.
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  link_locked(w, after);
}

}  // namespace plat::user
