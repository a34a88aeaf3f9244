// The "ListBox" control and the "ComboLBox" list of combo boxes: single, multiple and
// extended selection, sorting, item data, owner-drawn fixed and variable items,
// keyboard and mouse selection, scrolling.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/textconv.h"
#include "plat/winnls.h"
#include "wm.h"

namespace plat::user {
// The combo box drives its list's mouse handling while dropped (ctl_combo.cpp).
bool combo_list_mouse(HWND combo, HWND list, UINT msg, WPARAM wp, LPARAM lp);
}  // namespace plat::user

using namespace plat::user;

namespace {

// The style decides which fields count. `text` is filled only when the list keeps strings, `sel`
// matters only in the multiple and extended modes (single selection lives in `Lb::sel`), and
// `height` is read only for variable owner-drawn lists.
struct LbItem {
  std::string text;
  ULONG_PTR data = 0;
  bool sel = false;
  int height = 0;
};

// State of one list window, looked up by its handle on each message. `sel`, `caret` and `anchor`
// are item indexes with -1 for none, so code that adds or removes items must renumber them
// together, as `insert`, `remove` and `reset` do.
struct Lb {
  std::vector<LbItem> items;
  int top = 0;
  int sel = -1;  // single selection
  // The caret is where keyboard moves start and where the focus rectangle is drawn. The anchor is
  // the fixed end of a Shift or drag range in extended selection.
  int caret = -1, anchor = -1;
  int item_h = 13;
  HFONT font = nullptr;
  bool focus = false;
  bool captured = false;
  bool changed_in_drag = false;
  // Both in pixels: the scrollable width set by LB_SETHORIZONTALEXTENT, and how much of it is
  // scrolled off to the left.
  int hext = 0, hpos = 0;
  // Wheel movement not yet turned into whole steps, carried from one WM_MOUSEWHEEL to the next.
  int wheel = 0;
  HWND owner = nullptr;  // who gets notifications and owner-draw messages
  HWND combo = nullptr;  // the combo box of a "ComboLBox"
  // Set while `fit_integral` resizes the window, so that the WM_SIZE this causes does not start
  // another fit.
  bool sizing = false;
  bool redraw = true;
  DWORD bars = 0;  // WS_VSCROLL / WS_HSCROLL asked for at creation (hiding a bar clears its style)
  LCID locale = 0x0804;
  std::vector<int> tabs;
};
CtlStates<Lb>& states() {
  static CtlStates<Lb> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
bool is_multi(DWORD st) { return (st & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool is_od(DWORD st) { return (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS stores the pointer given to LB_ADDSTRING as plain
// item data and never reads it as text. Adding, searching, sorting and LB_GETTEXT all branch on
// this.
bool has_strings(DWORD st) { return !is_od(st) || (st & LBS_HASSTRINGS); }
bool is_variable(DWORD st) { return (st & LBS_OWNERDRAWVARIABLE) != 0; }

int count(const Lb& s) { return (int)s.items.size(); }
bool valid(const Lb& s, int i) { return i >= 0 && i < count(s); }

// The result is at least 1, so row sums always advance and a zero height cannot stall the loops
// that walk the items.
int height_of(const Lb& s, DWORD st, int i) {
  if (is_variable(st) && valid(s, i)) return std::max(1, s.items[i].height);
  return std::max(1, s.item_h);
}

int client_h(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}
int client_w(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc.right - rc.left;
}

// Items fully visible from a top index (at least one).
int page_from(const Lb& s, DWORD st, int top, int ch) {
  // Rows of equal height need only a division: a client height of 100 with 13-pixel items gives 7,
  // and a client shorter than one row still gives 1.
  if (!is_variable(st)) return std::max(1, ch / std::max(1, s.item_h));
  int n = 0, y = 0;
  for (int i = top; i < count(s); ++i) {
    y += height_of(s, st, i);
    if (y > ch) break;
    ++n;
  }
  return std::max(1, n);
}

// The largest top index that still fills the client area.
int max_top(const Lb& s, DWORD st, int ch) {
  int n = count(s);
  if (n == 0) return 0;
  if (!is_variable(st)) return std::max(0, n - page_from(s, st, 0, ch));
  // Heights are added up from the last item until they overflow. With heights 20, 30, 40 and a
  // client of 75, the sums are 40, 70, 90, so item 0 no longer fits and the answer is 1. A last
  // item taller than the client gives n - 1.
  int y = 0, i = n - 1;
  for (; i >= 0; --i) {
    y += height_of(s, st, i);
    if (y > ch) return std::min(n - 1, i + 1);
  }
  return 0;
}

// Positions count from the top item, so items scrolled off above get negative coordinates. With
// top 3 and 13-pixel rows, item 5 spans 26 to 39 and item 1 spans -26 to -13. The width covers the
// horizontal extent and is shifted left by `hpos`.
RECT item_rect(HWND h, const Lb& s, DWORD st, int i) {
  int y = 0;
  if (i >= s.top)
    for (int k = s.top; k < i; ++k) y += height_of(s, st, k);
  else
    for (int k = i; k < s.top; ++k) y -= height_of(s, st, k);
  int w = std::max(client_w(h), s.hext);
  return RECT{-s.hpos, y, w - s.hpos, y + height_of(s, st, i)};
}

// The item at a client point, clamped to the items; *outside when the point is off them.
int item_at(HWND h, const Lb& s, DWORD st, POINT pt, bool* outside) {
  *outside = false;
  int n = count(s);
  if (n == 0) {
    *outside = true;
    return -1;
  }
  RECT rc;
  GetClientRect(h, &rc);
  if (pt.x < rc.left || pt.x >= rc.right) *outside = true;
  // Above the client the answer is the item just before the top one, so a drag upwards selects one
  // row further each time.
  if (pt.y < 0) {
    *outside = true;
    return std::max(0, s.top - 1);
  }
  int y = 0;
  // The walk goes on below the client's bottom edge, so a point there still finds the item that
  // would lie at that height, flagged as outside. Past the last row the last item is returned.
  for (int i = s.top; i < n; ++i) {
    int ih = height_of(s, st, i);
    if (pt.y < y + ih) {
      if (pt.y >= rc.bottom) *outside = true;
      return i;
    }
    y += ih;
  }
  *outside = true;
  return n - 1;
}

void update_scroll(HWND h, Lb& s) {
  // Bars requested at creation count even while hidden. Without `bars`, a bar that was hidden
  // because everything fitted would not be updated again when items are added.
  DWORD st = style_of(h) | s.bars;
  if (st & WS_VSCROLL) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((st & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // The range is inclusive, so the last position is nMax - nPage + 1. With 20 items and a page
    // of 7 that is 19 - 7 + 1 = 13, the same limit `max_top` gives for rows of equal height.
    si.nMax = std::max(0, count(s) - 1);
    si.nPage = count(s) ? (UINT)page_from(s, st, s.top, client_h(h)) : 0;
    si.nPos = s.top;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  if (st & WS_HSCROLL) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((st & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = std::max(0, s.hext - 1);
    si.nPage = (UINT)client_w(h);
    si.nPos = s.hpos;
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
}

// While WM_SETREDRAW has drawing switched off, changes are not queued for painting; switching it
// on again repaints the whole list.
void invalidate(HWND h, Lb& s) {
  if (s.redraw) InvalidateRect(h, nullptr, TRUE);
}

// Takes any index and clamps it, so callers may pass top - 1 or the item count without checking.
// Nothing is redrawn when the clamped value is already the top.
void set_top(HWND h, Lb& s, int top) {
  DWORD st = style_of(h);
  top = std::clamp(top, 0, max_top(s, st, client_h(h)));
  if (top == s.top) return;
  s.top = top;
  update_scroll(h, s);
  invalidate(h, s);
}

void ensure_visible(HWND h, Lb& s, int i) {
  if (!valid(s, i)) return;
  DWORD st = style_of(h);
  // An item above the view becomes the top row; one below it is handled by the loop further down,
  // which scrolls no more than needed.
  if (i < s.top) {
    set_top(h, s, i);
    return;
  }
  int ch = client_h(h);
  // move the top down until the item's bottom fits
  int top = s.top;
  // With top 0, 13-pixel rows and a client of 40, reaching item 5 moves the top to 3, where rows 3
  // to 5 take 39 pixels. The `top >= i` test ends the loop for an item taller than the client.
  for (;;) {
    int y = 0;
    for (int k = top; k <= i; ++k) y += height_of(s, st, k);
    if (y <= ch || top >= i) break;
    ++top;
  }
  set_top(h, s, top);
}

void notify(HWND h, Lb& s, WORD code) {
  DWORD st = style_of(h);
  // Selection and double-click codes need LBS_NOTIFY unless the list belongs to a combo box; other
  // codes, such as the focus changes, are sent regardless. The send is synchronous, so the owner
  // may alter the list or destroy the window before `notify` returns.
  bool needs_notify = code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL;
  if (needs_notify && !(st & LBS_NOTIFY) && !s.combo) return;
  HWND to = s.owner;
  if (to && IsWindow(to)) SendMessageA(to, WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(h), code), (LPARAM)h);
}

// Owner-draw style messages from a combo box's list carry the combo's ID, whereas `notify` uses
// the list window's own ID.
UINT ctl_id(HWND h, const Lb& s) { return (UINT)GetDlgCtrlID(s.combo ? s.combo : h); }

void send_delete(HWND h, Lb& s, int i) {
  DWORD st = style_of(h);
  if (!valid(s, i) || !s.owner) return;
  // A plain string item with zero data has nothing for the owner to release, so no message goes
  // out. Owner-drawn items are always reported.
  if (!is_od(st) && s.items[i].data == 0) return;
  DELETEITEMSTRUCT d{};
  d.CtlType = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
  d.CtlID = ctl_id(h, s);
  d.itemID = (UINT)i;
  d.hwndItem = h;
  d.itemData = s.items[i].data;
  SendMessageA(s.owner, WM_DELETEITEM, d.CtlID, (LPARAM)&d);
}

// The height field starts as the current `item_h`, so an owner that leaves it alone gets that
// default. The answer is kept within 1 to 255, the range LB_SETITEMHEIGHT accepts: a reply of 300
// becomes 255.
int measure(HWND h, Lb& s, int i, ULONG_PTR data) {
  MEASUREITEMSTRUCT m{};
  m.CtlType = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
  m.CtlID = ctl_id(h, s);
  m.itemID = (UINT)i;
  m.itemWidth = (UINT)client_w(h);
  m.itemHeight = (UINT)s.item_h;
  m.itemData = data;
  if (s.owner) SendMessageA(s.owner, WM_MEASUREITEM, m.CtlID, (LPARAM)&m);
  return std::clamp((int)m.itemHeight, 1, 255);
}

// Where a new item goes in a sorted list.
int sorted_pos(HWND h, Lb& s, const std::string& text, ULONG_PTR data) {
  DWORD st = style_of(h);
  // Binary search for the position after the last equal item, which relies on the list being in
  // order already. Adding "b" to a, b, b, c tries index 2 (equal, so lo = 3), then index 3
  // (smaller, so hi = 3), and returns 3.
  int lo = 0, hi = count(s);
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c;
    if (has_strings(st)) {
      c = lstrcmpiA(text.c_str(), s.items[mid].text.c_str());
    } else {
      COMPAREITEMSTRUCT ci{};
      ci.CtlType = s.combo ? ODT_COMBOBOX : ODT_LISTBOX;
      ci.CtlID = ctl_id(h, s);
      ci.hwndItem = h;
      // The new item is not in the list yet, so it has no index to report; the owner must compare
      // by the data fields.
      ci.itemID1 = (UINT)-1;
      ci.itemData1 = data;
      ci.itemID2 = (UINT)mid;
      ci.itemData2 = s.items[mid].data;
      ci.dwLocaleId = s.locale;
      c = s.owner ? (int)SendMessageA(s.owner, WM_COMPAREITEM, ci.CtlID, (LPARAM)&ci) : 0;
    }
    if (c < 0) hi = mid; else lo = mid + 1;
  }
  return lo;
}

// Returns the index where the item landed, or LB_ERR for a position outside the list. A position
// of -1 appends. Only LB_ADDSTRING passes `sort`, so LB_INSERTSTRING places an item exactly where
// asked even in a sorted list.
int insert(HWND h, Lb& s, int at, LPCSTR lp, bool sort) {
  DWORD st = style_of(h);
  LbItem it;
  if (has_strings(st)) {
    it.text = lp ? lp : "";
  } else {
    it.data = (ULONG_PTR)lp;
  }
  if (at == -1) at = count(s);
  if (sort && (st & LBS_SORT)) at = sorted_pos(h, s, it.text, it.data);
  if (at < 0 || at > count(s)) return LB_ERR;
  it.height = s.item_h;
  s.items.insert(s.items.begin() + at, it);
  // Indexes at or after the insertion point move up to stay on the same item: a selection at 2
  // becomes 3 when something is inserted at 2. A value of -1 is below any valid position and stays
  // -1.
  if (s.sel >= at) ++s.sel;
  if (s.caret >= at) ++s.caret;
  if (s.anchor >= at) ++s.anchor;
  // Measured only after the insertion, so the item already sits at the index the owner is told
  // about.
  if (is_variable(st)) s.items[at].height = measure(h, s, at, s.items[at].data);
  update_scroll(h, s);
  invalidate(h, s);
  return at;
}

int remove(HWND h, Lb& s, int i) {
  if (!valid(s, i)) return LB_ERR;
  // Must come before the erase, because the message carries the data of the item being removed.
  send_delete(h, s, i);
  if (!valid(s, i)) return LB_ERR;  // the owner changed the list meanwhile
  s.items.erase(s.items.begin() + i);
  // Selection and anchor are dropped if they pointed at the removed item, and move down by one if
  // they lay after it.
  auto fix = [&](int& v) {
    if (v == i) v = -1;
    else if (v > i) --v;
  };
  fix(s.sel);
  // Unlike the selection, the caret survives the removal of its item: it stays at the same index,
  // now the following item, or steps back to the new last one. Removing the only item leaves it at
  // -1.
  if (s.caret >= count(s)) s.caret = count(s) - 1;
  else if (s.caret > i) --s.caret;
  fix(s.anchor);
  s.top = std::clamp(s.top, 0, max_top(s, style_of(h), client_h(h)));
  update_scroll(h, s);
  invalidate(h, s);
  return count(s);
}

// Reports the items to the owner while they still exist and then empties the list. WM_DESTROY runs
// this too, so item data is handed back even when the list is never cleared explicitly.
void reset(HWND h, Lb& s) {
  for (int i = 0; i < count(s); ++i) send_delete(h, s, i);
  s.items.clear();
  s.sel = s.caret = s.anchor = -1;
  s.top = 0;
  update_scroll(h, s);
  invalidate(h, s);
}

// Case-insensitive prefix or whole-text search from after `start`, wrapping around.
int find(HWND h, Lb& s, int start, LPCSTR key, bool exact) {
  DWORD st = style_of(h);
  int n = count(s);
  if (n == 0) return LB_ERR;
  // An out-of-range start becomes -1, which makes the search begin at item 0.
  if (start < -1 || start >= n) start = -1;
  // The start item itself is tried last. With 4 items and start 2 the order is 3, 0, 1, 2.
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    // Without strings the key is a data value to match exactly, and `exact` makes no difference.
    if (!has_strings(st)) {
      if (s.items[i].data == (ULONG_PTR)key) return i;
      continue;
    }
    if (!key) continue;
    const std::string& t = s.items[i].text;
    size_t kl = strlen(key);
    if (exact) {
      if (lstrcmpiA(t.c_str(), key) == 0) return i;
    } else if (t.size() >= kl && lstrcmpiA(t.substr(0, kl).c_str(), key) == 0) {
      return i;
    }
  }
  return LB_ERR;
}

// ---- selection ----------------------------------------------------------------------
// Snapshot to tell whether a user action changed anything.
std::vector<bool> sel_state(const Lb& s) {
  std::vector<bool> v;
  v.reserve(s.items.size() + 1);
  for (auto& it : s.items) v.push_back(it.sel);
  v.push_back(false);
  return v;
}

// An invalid index clears the selection but leaves the caret where it was, so keyboard movement
// continues from there.
void set_single(HWND h, Lb& s, int i) {
  s.sel = valid(s, i) ? i : -1;
  if (valid(s, i)) s.caret = i;
  invalidate(h, s);
}

// The ends may come in either order and are clamped to the list, so 5 and 2 cover items 2 to 5. On
// an empty list the loop does not run.
void select_range(Lb& s, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  a = std::max(a, 0);
  b = std::min(b, count(s) - 1);
  for (int i = a; i <= b; ++i) s.items[i].sel = on;
}

void clear_multi(Lb& s) {
  for (auto& it : s.items) it.sel = false;
}

// Moves the caret the way a user action does, selecting according to the mode.
// Returns true when the selection changed.
bool user_select(HWND h, Lb& s, int i, bool shift, bool ctrl, bool toggle) {
  DWORD st = style_of(h);
  if (!valid(s, i)) return false;
  // With LBS_NOSEL only the caret moves, and the false result keeps callers from sending
  // LBN_SELCHANGE.
  if (st & LBS_NOSEL) {
    s.caret = i;
    ensure_visible(h, s, i);
    invalidate(h, s);
    return false;
  }
  if (!is_multi(st)) {
    int before = s.sel;
    set_single(h, s, i);
    ensure_visible(h, s, i);
    return before != s.sel;
  }
  // Comparing before and after means that clicking an item that is already the sole selection is
  // not reported as a change.
  auto before = sel_state(s);
  if (st & LBS_MULTIPLESEL) {
    if (toggle) s.items[i].sel = !s.items[i].sel;
    s.caret = i;
    s.anchor = i;
  } else {  // extended
    if (shift) {
      // The anchor stays put through a series of Shift moves. From anchor 2, extending to 5
      // selects 2 to 5, and then extending to 1 leaves 1 to 2. Ctrl keeps the items selected
      // elsewhere.
      if (!valid(s, s.anchor)) s.anchor = i;
      if (!ctrl) clear_multi(s);
      select_range(s, s.anchor, i, true);
    } else if (ctrl) {
      if (toggle) s.items[i].sel = !s.items[i].sel;
      s.anchor = i;
    } else {
      clear_multi(s);
      s.items[i].sel = true;
      s.anchor = i;
    }
    s.caret = i;
  }
  ensure_visible(h, s, i);
  invalidate(h, s);
  return before != sel_state(s);
}

// ---- painting -----------------------------------------------------------------------
void draw_item(HWND h, Lb& s, HDC dc, int i, RECT rc, UINT action) {
  DWORD st = style_of(h);
  // Each mode has its own record of the selection: the item flags in multi-selection lists, the
  // single index otherwise.
  bool selected = valid(s, i) && (is_multi(st) ? s.items[i].sel : s.sel == i);
  bool focused = s.focus && i == s.caret;
  // Owner-drawn items are left entirely to the owner, including background and focus. An index of
  // -1 is allowed here and stands for the focus of an empty list, with item data 0.
  if (is_od(st)) {
    send_draw_item(s.owner, h, s.combo ? ODT_COMBOBOX : ODT_LISTBOX, ctl_id(h, s), (UINT)i, action,
                   (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED), dc, rc,
                   valid(s, i) ? s.items[i].data : 0);
    return;
  }
  if (!valid(s, i)) return;
  bool enabled = IsWindowEnabled(h);
  if (selected) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  RECT tr = rc;
  tr.left += 2;
  const std::string& t = s.items[i].text;
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((st & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
  DrawTextA(dc, t.c_str(), (int)t.size(), &tr, fmt);
  if (focused) DrawFocusRect(dc, &rc);
}

HBRUSH list_brush(HWND h, Lb& s, HDC dc) {
  // Default colours are set before the owner is asked, so it can replace them on the same device
  // context. If it returns no brush, the system window brush is used.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH br = s.owner ? (HBRUSH)SendMessageA(s.owner, WM_CTLCOLORLISTBOX, (WPARAM)dc, (LPARAM)h) : nullptr;
  return br ? br : GetSysColorBrush(COLOR_WINDOW);
}

void paint(HWND h, HDC dc) {
  auto sp = states().get(h);
  Lb& s = *sp;
  DWORD st = style_of(h);
  RECT cr;
  GetClientRect(h, &cr);
  HGDIOBJ oldf = SelectObject(dc, control_font(s.font));
  HBRUSH br = list_brush(h, s, dc);
  // The whole client area is filled here because WM_ERASEBKGND only claims to have erased it.
  FillRect(dc, &cr, br);
  int y = 0;
  // The loop runs until a row reaches the client's bottom, so a partly visible last row is drawn
  // too.
  for (int i = s.top; i < count(s) && y < cr.bottom; ++i) {
    RECT rc = item_rect(h, s, st, i);
    draw_item(h, s, dc, i, rc, ODA_DRAWENTIRE);
    y = rc.bottom;
  }
  if (count(s) == 0 && s.focus && is_od(st)) {
    RECT rc{0, 0, cr.right, s.item_h};
    draw_item(h, s, dc, -1, rc, ODA_FOCUS);
  }
  SelectObject(dc, oldf);
}

// ---- keyboard -----------------------------------------------------------------------
void key_move(HWND h, Lb& s, int target, bool shift, bool ctrl) {
  if (count(s) == 0) return;
  // Clamping lets callers pass caret - 1 or a whole page step without checking the ends.
  target = std::clamp(target, 0, count(s) - 1);
  DWORD st = style_of(h);
  bool changed;
  // Multiple selection, and Ctrl without Shift in extended selection, move the caret without
  // touching the selection; Space then toggles the item under it.
  if ((st & LBS_MULTIPLESEL) || ((st & LBS_EXTENDEDSEL) && ctrl && !shift)) {
    s.caret = target;
    ensure_visible(h, s, target);
    invalidate(h, s);
    changed = false;
  } else {
    changed = user_select(h, s, target, shift, ctrl, false);
  }
  if (changed) notify(h, s, LBN_SELCHANGE);
}

void on_keydown(HWND h, Lb& s, UINT vk) {
  DWORD st = style_of(h);
  // The owner sees the key first. A reply of -2 ends the handling, zero or more is the item to
  // move to, and any other negative value falls through to the default keys.
  if ((st & LBS_WANTKEYBOARDINPUT) && s.owner) {
    LRESULT r = SendMessageA(s.owner, WM_VKEYTOITEM, MAKEWPARAM(vk, (WORD)s.caret), (LPARAM)h);
    if (r == -2) return;
    if (r >= 0) {
      key_move(h, s, (int)r, false, false);
      return;
    }
  }
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0, ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  int cur = s.caret;
  int page = page_from(s, st, std::max(0, s.top), client_h(h));
  switch (vk) {
    case VK_UP: case VK_LEFT: key_move(h, s, cur < 0 ? 0 : cur - 1, shift, ctrl); break;
    case VK_DOWN: case VK_RIGHT: key_move(h, s, cur < 0 ? 0 : cur + 1, shift, ctrl); break;
    // Page moves keep one row of overlap: with a page of 7, the caret goes from 10 to 4 or 16.
    // When there is no caret yet, all of these movement keys except End go to item 0.
    case VK_PRIOR: key_move(h, s, cur < 0 ? 0 : cur - std::max(1, page - 1), shift, ctrl); break;
    case VK_NEXT: key_move(h, s, cur < 0 ? 0 : cur + std::max(1, page - 1), shift, ctrl); break;
    case VK_HOME: key_move(h, s, 0, shift, ctrl); break;
    case VK_END: key_move(h, s, count(s) - 1, shift, ctrl); break;
    case VK_SPACE:
      if (valid(s, cur) && ((st & LBS_MULTIPLESEL) || ((st & LBS_EXTENDEDSEL) && ctrl)) && !(st & LBS_NOSEL)) {
        s.items[cur].sel = !s.items[cur].sel;
        s.anchor = cur;
        invalidate(h, s);
        notify(h, s, LBN_SELCHANGE);
      }
      break;
  }
}

void on_char(HWND h, Lb& s, unsigned char ch) {
  DWORD st = style_of(h);
  if (!has_strings(st)) {
    if ((st & LBS_WANTKEYBOARDINPUT) && s.owner) {
      LRESULT r = SendMessageA(s.owner, WM_CHARTOITEM, MAKEWPARAM(ch, (WORD)s.caret), (LPARAM)h);
      if (r >= 0) key_move(h, s, (int)r, false, false);
    }
    return;
  }
  if (ch < 0x20 || ch >= 0x80) return;
  char key[2] = {(char)ch, 0};
  // Searching starts after the caret, so repeating a letter steps through the items that begin
  // with it and wraps at the end.
  int i = find(h, s, s.caret, key, false);
  if (i >= 0) key_move(h, s, i, false, false);
}

// ---- mouse --------------------------------------------------------------------------
void on_button_down(HWND h, Lb& s, LPARAM lp, WPARAM keys) {
  DWORD st = style_of(h);
  // A list of its own takes the focus, while a combo box's list passes it to the combo. Setting
  // focus runs other windows' handlers, which may destroy this list, hence the IsWindow test
  // before going on.
  if (!s.focus && !s.combo) SetFocus(h);
  if (s.combo && GetFocus() != s.combo && !IsChild(s.combo, GetFocus())) SetFocus(s.combo);
  if (!IsWindow(h)) return;
  // The casts to short keep the sign, since captured mouse positions can lie left of or above the
  // client area.
  POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
  bool outside;
  int i = item_at(h, s, st, pt, &outside);
  SetCapture(h);
  s.captured = true;
  s.changed_in_drag = false;
  if (i < 0) return;
  bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
  // Shift and Ctrl are honoured only in extended mode. Toggling applies to each click in multiple
  // mode, and to Ctrl without Shift in extended mode.
  bool changed = user_select(h, s, i, shift && (st & LBS_EXTENDEDSEL), ctrl && (st & LBS_EXTENDEDSEL),
                             (st & LBS_MULTIPLESEL) || ((st & LBS_EXTENDEDSEL) && ctrl && !shift));
  if (changed) notify(h, s, LBN_SELCHANGE);
}

void on_drag(HWND h, Lb& s, LPARAM lp) {
  DWORD st = style_of(h);
  POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
  // Scrolls one row per mouse message while the pointer is above or below the client, before the
  // item under it is looked up.
  if (pt.y < 0 && s.top > 0) set_top(h, s, s.top - 1);
  else if (pt.y >= client_h(h)) set_top(h, s, s.top + 1);
  bool outside;
  int i = item_at(h, s, st, pt, &outside);
  if (i < 0 || i == s.caret) return;
  bool changed = false;
  if (st & LBS_NOSEL) {
    s.caret = i;
    invalidate(h, s);
  } else if (st & LBS_MULTIPLESEL) {
    s.caret = i;
    ensure_visible(h, s, i);
    invalidate(h, s);
  } else if (st & LBS_EXTENDEDSEL) {
    // Dragging acts like a Shift move, extending from the anchor set when the button went down.
    // Pressing on 3 and dragging to 6 selects 3 to 6, and coming back to 4 leaves 3 to 4.
    changed = user_select(h, s, i, true, (GetKeyState(VK_CONTROL) & 0x8000) != 0, false);
  } else {
    changed = user_select(h, s, i, false, false, false);
  }
  if (changed) notify(h, s, LBN_SELCHANGE);
}

// ---- window procedure ---------------------------------------------------------------
void compute_item_height(HWND h, Lb& s) {
  TEXTMETRICA tm = font_metrics(h, control_font(s.font));
  s.item_h = tm.tmHeight > 0 ? (int)tm.tmHeight + 1 : 13;
}

void fit_integral(HWND h, Lb& s) {
  DWORD st = style_of(h);
  // Variable rows have no common height to round to, and a combo box's list is not resized here.
  if ((st & LBS_NOINTEGRALHEIGHT) || is_variable(st) || s.combo || s.sizing) return;
  int ch = client_h(h);
  // Cuts off the partial last row: a client of 100 with 13-pixel items has 9 left over, so the
  // window shrinks by 9 and shows exactly 7 rows. A client no taller than one item is left alone.
  int rem = ch % std::max(1, s.item_h);
  if (rem == 0 || ch <= s.item_h) return;
  RECT wr;
  GetWindowRect(h, &wr);
  s.sizing = true;
  SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - rem,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.sizing = false;
}

void on_scroll(HWND h, Lb& s, int bar, WPARAM wp) {
  DWORD st = style_of(h);
  int code = LOWORD(wp);
  if (bar == SB_VERT) {
    int page = page_from(s, st, s.top, client_h(h));
    int top = s.top;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= page; break;
      case SB_PAGEDOWN: top += page; break;
      case SB_TOP: top = 0; break;
      // One past the last item, which `set_top` clamps to the largest usable top.
      case SB_BOTTOM: top = count(s); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        // The message holds only 16 bits of position, so the full value is read from the scroll
        // bar and the message is just the fallback.
        top = GetScrollInfo(h, SB_VERT, &si) ? si.nTrackPos : HIWORD(wp);
        break;
      }
      default: return;
    }
    set_top(h, s, top);
  } else {
    int w = client_w(h);
    int pos = s.hpos;
    switch (code) {
      case SB_LINELEFT: pos -= 8; break;
      case SB_LINERIGHT: pos += 8; break;
      case SB_PAGELEFT: pos -= w; break;
      case SB_PAGERIGHT: pos += w; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: pos = HIWORD(wp); break;
      default: return;
    }
    pos = std::clamp(pos, 0, std::max(0, s.hext - w));
    if (pos != s.hpos) {
      s.hpos = pos;
      update_scroll(h, s);
      invalidate(h, s);
    }
  }
}

LRESULT CALLBACK listbox_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      auto s = states().get(h);
      char cls[32] = {0};
      GetClassNameA(h, cls, sizeof cls);
      // A "ComboLBox" receives its combo box through the creation parameter. That handle then
      // redirects notifications, IDs and mouse input for the rest of the list's life.
      if (lstrcmpiA(cls, "ComboLBox") == 0) s->combo = (HWND)cs->lpCreateParams;
      s->owner = s->combo ? s->combo : (cs->hwndParent ? cs->hwndParent : GetParent(h));
      s->bars = (DWORD)cs->style & (WS_VSCROLL | WS_HSCROLL);
      break;
    }
    case WM_CREATE: {
      auto s = states().get(h);
      // The font height must be known before `measure`, which offers it to the owner as the
      // default. Only fixed owner-drawn lists are measured here; variable ones are measured item
      // by item in `insert`.
      compute_item_height(h, *s);
      DWORD st = style_of(h);
      if (st & LBS_OWNERDRAWFIXED) s->item_h = measure(h, *s, 0, 0);
      update_scroll(h, *s);
      return 0;
    }
    case WM_DESTROY: {
      auto s = states().get(h);
      reset(h, *s);
      break;
    }
    case WM_NCDESTROY: states().drop(h); break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT: {
      auto s = states().get(h);
      s->font = (HFONT)wp;
      DWORD st = style_of(h);
      // An owner-drawn list keeps the height its owner chose when the font changes.
      if (!is_od(st)) compute_item_height(h, *s);
      update_scroll(h, *s);
      fit_integral(h, *s);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_SETREDRAW: {
      auto s = states().get(h);
      s->redraw = wp != 0;
      if (s->redraw) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SIZE: {
      auto s = states().get(h);
      fit_integral(h, *s);
      // A taller client shows more rows, so the old top may now leave empty space at the end and
      // is clamped again.
      s->top = std::clamp(s->top, 0, max_top(*s, style_of(h), client_h(h)));
      update_scroll(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS: {
      auto s = states().get(h);
      s->focus = true;
      invalidate(h, *s);
      notify(h, *s, LBN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      auto s = states().get(h);
      s->focus = false;
      if (s->captured) ReleaseCapture();
      invalidate(h, *s);
      notify(h, *s, LBN_KILLFOCUS);
      return 0;
    }
    case WM_KEYDOWN: {
      auto s = states().get(h);
      if (s->combo) break;
      on_keydown(h, *s, (UINT)wp);
      return 0;
    }
    case WM_CHAR: {
      auto s = states().get(h);
      if (s->combo) break;
      on_char(h, *s, (unsigned char)wp);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_CAPTURECHANGED: {
      auto s = states().get(h);
      // In a combo box's list the combo sees the mouse message first, and the list's own handling
      // runs only if the combo declines it.
      if (s->combo && combo_list_mouse(s->combo, h, msg, wp, lp)) return 0;
      if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        on_button_down(h, *s, lp, wp);
        // The second press selects like an ordinary one before LBN_DBLCLK goes out. The
        // notification sent by that selection may have destroyed the window, so it is checked
        // again.
        if (msg == WM_LBUTTONDBLCLK && IsWindow(h)) notify(h, *s, LBN_DBLCLK);
        return 0;
      }
      if (msg == WM_MOUSEMOVE) {
        if (s->captured) on_drag(h, *s, lp);
        return 0;
      }
      if (msg == WM_LBUTTONUP) {
        if (!s->captured) return 0;
        s->captured = false;
        ReleaseCapture();
        if (count(*s) && !s->combo) notify(h, *s, LBN_SELCHANGE);
        return 0;
      }
      if (msg == WM_CAPTURECHANGED) {
        s->captured = false;
        return 0;
      }
      break;
    }
    case WM_MOUSEWHEEL: {
      auto s = states().get(h);
      UINT lines = 3;
      SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      s->wheel += GET_WHEEL_DELTA_WPARAM(wp);
      // Small movements add up until a full notch is reached: three deltas of 40 make 120, one
      // step. Division rounds towards zero, so the remainder works the same in both directions.
      int steps = s->wheel / WHEEL_DELTA;
      if (steps) {
        s->wheel -= steps * WHEEL_DELTA;
        int page = page_from(*s, style_of(h), s->top, client_h(h));
        // A setting of -1 means a page per notch, and any other line count is limited to one page
        // so that no rows are skipped.
        int n = lines == (UINT)-1 ? page : (int)std::min<UINT>(lines, (UINT)page);
        set_top(h, *s, s->top - steps * std::max(1, n));
      }
      return 0;
    }
    case WM_VSCROLL: on_scroll(h, *states().get(h), SB_VERT, wp); return 0;
    case WM_HSCROLL: on_scroll(h, *states().get(h), SB_HORZ, wp); return 0;

    // ---- LB_ messages ----
    case LB_ADDSTRING: return insert(h, *states().get(h), -1, (LPCSTR)lp, true);
    case LB_INSERTSTRING: return insert(h, *states().get(h), (int)(INT_PTR)wp, (LPCSTR)lp, false);
    case LB_DELETESTRING: return remove(h, *states().get(h), (int)(INT_PTR)wp);
    case LB_RESETCONTENT: reset(h, *states().get(h)); return 0;
    case LB_GETCOUNT: return count(*states().get(h));
    case LB_GETTEXT: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i) || !lp) return LB_ERR;
      if (!has_strings(style_of(h))) {
        memcpy((void*)lp, &s->items[i].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      const std::string& t = s->items[i].text;
      // The terminator is copied as well, so the caller's buffer needs one byte more than
      // LB_GETTEXTLEN reports.
      memcpy((char*)lp, t.c_str(), t.size() + 1);
      return (LRESULT)t.size();
    }
    case LB_GETTEXTLEN: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i)) return LB_ERR;
      return has_strings(style_of(h)) ? (LRESULT)s->items[i].text.size() : (LRESULT)sizeof(ULONG_PTR);
    }
    case LB_SETCURSEL: {
      auto s = states().get(h);
      DWORD st = style_of(h);
      if (is_multi(st)) return LB_ERR;
      int i = (int)(INT_PTR)wp;
      // Clearing the selection succeeds but still returns LB_ERR, so callers cannot tell it from a
      // failure by the result.
      if (i == -1) {
        set_single(h, *s, -1);
        return LB_ERR;
      }
      if (!valid(*s, i)) return LB_ERR;
      set_single(h, *s, i);
      ensure_visible(h, *s, i);
      return i;
    }
    case LB_GETCURSEL: {
      auto s = states().get(h);
      return is_multi(style_of(h)) ? (valid(*s, s->caret) ? s->caret : LB_ERR) : (s->sel >= 0 ? s->sel : LB_ERR);
    }
    case LB_SETSEL: {
      auto s = states().get(h);
      if (!is_multi(style_of(h))) return LB_ERR;
      int i = (int)(INT_PTR)lp;
      // Index -1 applies the state to all items and leaves caret and anchor alone.
      if (i == -1) {
        for (auto& it : s->items) it.sel = wp != 0;
      } else {
        if (!valid(*s, i)) return LB_ERR;
        s->items[i].sel = wp != 0;
        s->caret = i;
        s->anchor = i;
      }
      invalidate(h, *s);
      return 0;
    }
    case LB_GETSEL: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i)) return LB_ERR;
      return is_multi(style_of(h)) ? (s->items[i].sel ? 1 : 0) : (s->sel == i ? 1 : 0);
    }
    case LB_GETSELCOUNT: {
      auto s = states().get(h);
      if (!is_multi(style_of(h))) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const LbItem& it) { return it.sel; });
    }
    case LB_GETSELITEMS: {
      auto s = states().get(h);
      if (!is_multi(style_of(h)) || !lp) return LB_ERR;
      int* out = (int*)lp;
      int max = (int)wp, n = 0;
      for (int i = 0; i < count(*s) && n < max; ++i)
        if (s->items[i].sel) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      auto s = states().get(h);
      if (!is_multi(style_of(h))) return LB_ERR;
      int a, b;
      bool on;
      // The plain message packs both ends into 16-bit halves and takes the state from `wp`. The EX
      // form has full-width ends, and their order gives the state: 2 to 5 selects, 5 to 2
      // deselects the same items.
      if (msg == LB_SELITEMRANGE) a = LOWORD(lp), b = HIWORD(lp), on = wp != 0;
      else a = (int)(INT_PTR)wp, b = (int)(INT_PTR)lp, on = a <= b;
      if (count(*s) == 0) return LB_ERR;
      select_range(*s, a, b, on);
      invalidate(h, *s);
      return 0;
    }
    case LB_SETANCHORINDEX: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (i != -1 && !valid(*s, i)) return LB_ERR;
      s->anchor = i;
      return 0;
    }
    case LB_GETANCHORINDEX: return states().get(h)->anchor;
    case LB_SETCARETINDEX: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i)) return LB_ERR;
      // In a single-selection list, moving the caret also moves the selection. No notification is
      // sent.
      if (!is_multi(style_of(h))) s->sel = i;
      s->caret = i;
      if (!LOWORD(lp)) ensure_visible(h, *s, i);
      invalidate(h, *s);
      return 0;
    }
    case LB_GETCARETINDEX: {
      auto s = states().get(h);
      if (!is_multi(style_of(h))) return s->sel >= 0 ? s->sel : (valid(*s, s->caret) ? s->caret : 0);
      return valid(*s, s->caret) ? s->caret : 0;
    }
    case LB_SELECTSTRING: {
      auto s = states().get(h);
      int i = find(h, *s, (int)(INT_PTR)wp, (LPCSTR)lp, false);
      if (i < 0) return LB_ERR;
      if (is_multi(style_of(h))) {
        // In multi-selection lists the match is added to the existing selection instead of
        // replacing it.
        s->items[i].sel = true;
        s->caret = i;
        ensure_visible(h, *s, i);
        invalidate(h, *s);
      } else {
        set_single(h, *s, i);
        ensure_visible(h, *s, i);
      }
      return i;
    }
    case LB_FINDSTRING: return find(h, *states().get(h), (int)(INT_PTR)wp, (LPCSTR)lp, false);
    case LB_FINDSTRINGEXACT: return find(h, *states().get(h), (int)(INT_PTR)wp, (LPCSTR)lp, true);
    case LB_SETITEMDATA: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i)) return LB_ERR;
      s->items[i].data = (ULONG_PTR)lp;
      return 0;
    }
    case LB_GETITEMDATA: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i)) return LB_ERR;
      return (LRESULT)s->items[i].data;
    }
    case LB_SETITEMHEIGHT: {
      auto s = states().get(h);
      int v = (int)(short)LOWORD(lp);
      if (v <= 0 || v > 255) return LB_ERR;
      if (is_variable(style_of(h))) {
        int i = (int)(INT_PTR)wp;
        if (!valid(*s, i)) return LB_ERR;
        s->items[i].height = v;
      } else {
        s->item_h = v;
        fit_integral(h, *s);
      }
      update_scroll(h, *s);
      invalidate(h, *s);
      return 0;
    }
    case LB_GETITEMHEIGHT: {
      auto s = states().get(h);
      if (is_variable(style_of(h))) {
        int i = (int)(INT_PTR)wp;
        // An empty list answers index 0 with the default row height, so a caller can ask before
        // adding anything.
        if (!valid(*s, i)) return count(*s) == 0 && i == 0 ? s->item_h : LB_ERR;
        return s->items[i].height;
      }
      return s->item_h;
    }
    case LB_GETITEMRECT: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!lp || (!valid(*s, i) && !(i == 0 && count(*s) == 0))) return LB_ERR;
      RECT r = item_rect(h, *s, style_of(h), i);
      // The horizontal extent and scroll position are replaced by the client's width, so the
      // caller gets the visible row.
      r.left = 0;
      r.right = client_w(h);
      *(RECT*)lp = r;
      return 1;
    }
    case LB_SETTOPINDEX: {
      auto s = states().get(h);
      int i = (int)(INT_PTR)wp;
      if (!valid(*s, i) && !(i == 0 && count(*s) == 0)) return LB_ERR;
      set_top(h, *s, i);
      return 0;
    }
    case LB_GETTOPINDEX: return states().get(h)->top;
    case LB_ITEMFROMPOINT: {
      auto s = states().get(h);
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      bool outside;
      int i = item_at(h, *s, style_of(h), pt, &outside);
      // An empty list has no nearest item, so the index half is 0xFFFF and the other half marks
      // the point as outside.
      if (i < 0) return MAKELRESULT(0xFFFF, 1);
      return MAKELRESULT((WORD)i, outside ? 1 : 0);
    }
    case LB_SETHORIZONTALEXTENT: {
      auto s = states().get(h);
      s->hext = std::max(0, (int)wp);
      s->hpos = std::clamp(s->hpos, 0, std::max(0, s->hext - client_w(h)));
      update_scroll(h, *s);
      invalidate(h, *s);
      return 0;
    }
    case LB_GETHORIZONTALEXTENT: return states().get(h)->hext;
    case LB_INITSTORAGE: {
      auto s = states().get(h);
      // The number reserved ahead is capped at 1,048,576 items so that a huge request does not
      // claim memory for all of it. The return value still reflects the requested count.
      s->items.reserve(s->items.size() + (size_t)std::min<WPARAM>(wp, 1u << 20));
      return count(*s) + (LRESULT)wp;
    }
    case LB_SETLOCALE: {
      auto s = states().get(h);
      LCID old = s->locale;
      s->locale = (LCID)wp;
      return (LRESULT)old;
    }
    case LB_GETLOCALE: return (LRESULT)states().get(h)->locale;
    case LB_SETTABSTOPS: {
      if (!(style_of(h) & LBS_USETABSTOPS)) return FALSE;
      auto s = states().get(h);
      s->tabs.clear();
      if (lp)
        for (WPARAM i = 0; i < wp && i < 256; ++i) s->tabs.push_back(((const int*)lp)[i]);
      return TRUE;
    }
    case LB_GETLISTBOXINFO: {
      auto s = states().get(h);
      return page_from(*s, style_of(h), s->top, client_h(h));
    }
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
    case LB_SETCOLUMNWIDTH:
      return LB_ERR;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_listbox_classes() {
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, on which LBN_DBLCLK depends. Both
  // classes share one procedure, which tells them apart by class name at creation.
  register_control_class("ListBox", listbox_proc, CS_DBLCLKS | CS_PARENTDC);
  register_control_class("ComboLBox", listbox_proc, CS_DBLCLKS | CS_SAVEBITS);
}
ControlClassRegistrar reg(register_listbox_classes);

}  // namespace

// Goes through a message, so the list's own procedure supplies the answer: the number of rows that
// fit fully from the current top, at least 1.
DWORD GetListBoxInfo(HWND list) { return (DWORD)SendMessageA(list, LB_GETLISTBOXINFO, 0, 0); }
