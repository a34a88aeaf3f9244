// The list view ("SysListView32") in report view: columns kept by its own header child,
// items with sub-item texts, state, image and data; selection by mouse and keyboard,
// scrolling with the window scroll bars, custom draw and owner-drawn rows.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string>

#include "plat/ctl_common.h"
#include "plat/cc_listview.h"
#include "ctl_header_internal.h"

using namespace plat::user;

namespace {

constexpr int kLabelPad = 2;  // text margin in column 0
constexpr int kCellPad = 6;   // text margin in the other columns
constexpr int kCheckBox = 16; // width of the built-in check box cell
constexpr int kHLine = 10;    // pixels of one horizontal scroll line
constexpr WPARAM kMaxVirtualItems = 10000000;  // LVS_OWNERDATA rows this list keeps state for

struct Item {
  std::vector<std::string> text;  // by column
  std::vector<char> callback;     // LPSTR_TEXTCALLBACK by column
  UINT state = 0;
  int image = 0;
  LPARAM param = 0;
  int indent = 0;
};

struct Col {
  int fmt = LVCFMT_LEFT;
  int image = 0;
};

// Column extents and display order as the header gives them, kept until the header changes.
struct Spans {
  uint64_t version = 0;  // the header's layout version they were read at; 0: none
  size_t cols = 0;
  std::vector<RECT> rect;  // header coordinates
  std::vector<char> ok;    // the header answered for the column
  std::vector<int> order;
  int total = 0;
};

struct Lv {
  std::deque<Item> items;  // rows are often added at the top
  std::vector<Col> cols;
  HWND header = nullptr;
  DWORD ex = 0;
  HIMAGELIST il[3] = {nullptr, nullptr, nullptr};
  COLORREF bk = 0, text = 0, textbk = CLR_DEFAULT;
  HFONT font = nullptr;
  int top = 0;   // first visible row
  int xoff = 0;  // horizontal scroll in pixels
  int mark = -1;
  int hot = -1;
  UINT callback_mask = 0;
  int row_h = 0;      // 0: measure again
  int od_height = 0;  // row height the parent gave (owner-drawn rows)
  bool in_layout = false;
  // WM_SETREDRAW FALSE: item insertions and deletions leave the layout (bars, ranges, header)
  // to the moment redraw is turned on or a message needs it
  bool redraw_off = false;
  bool layout_pending = false;
  bool has_focus = false;
  // mouse
  bool tracking = false;
  int press_item = -1;
  int press_sub = -1;
  POINT down{};
  bool deferred_select = false;  // a press on a selected row deselects the others at release
  int wheel_acc = 0;
  std::string search;  // typed prefix of the incremental search
  DWORD search_tick = 0;
  mutable Spans spans;
};
CtlStates<Lv>& states() {
  static CtlStates<Lv> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
int count(const Lv& s) { return (int)s.items.size(); }
bool valid(const Lv& s, int i) { return i >= 0 && i < count(s); }

// ---- notifications ---------------------------------------------------------------------

LRESULT notify_lv(HWND h, UINT code, int item, int sub, UINT newst, UINT oldst, UINT changed, POINT pt, LPARAM lp) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = newst;
  nm.uOldState = oldst;
  nm.uChanged = changed;
  nm.ptAction = pt;
  nm.lParam = lp;
  return send_notify(h, &nm.hdr, code);
}

UINT key_flags() {
  UINT f = 0;
  if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
  if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
  return f;
}

LRESULT notify_activate(HWND h, UINT code, int item, int sub, POINT pt) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  auto s = states().get(h);
  if (valid(*s, item)) {
    nm.lParam = s->items[(size_t)item].param;
    nm.uNewState = nm.uOldState = s->items[(size_t)item].state;
  }
  nm.uKeyFlags = key_flags();
  s = nullptr;
  return send_notify(h, &nm.hdr, code);
}

// ---- texts and metrics -----------------------------------------------------------------

std::string text_of(HWND h, int i, int col) {
  auto s = states().get(h);
  if (!valid(*s, i) || col < 0) return {};
  const Item& it = s->items[(size_t)i];
  bool cb = (style_of(h) & LVS_OWNERDATA) || ((size_t)col < it.callback.size() && it.callback[(size_t)col]);
  if (!cb) return (size_t)col < it.text.size() ? it.text[(size_t)col] : std::string();
  char buf[1024] = {0};
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.iSubItem = col;
  di.item.pszText = buf;
  di.item.cchTextMax = (int)sizeof buf;
  di.item.lParam = it.param;
  s = nullptr;
  send_notify(h, &di.hdr, LVN_GETDISPINFOA);
  if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKA) return {};
  size_t cap = di.item.pszText == buf ? sizeof buf - 1 : 65535;
  std::string t(di.item.pszText, strnlen(di.item.pszText, cap));
  if (di.item.mask & LVIF_DI_SETITEM) {
    s = states().get(h);
    if (valid(*s, i)) {
      Item& w = s->items[(size_t)i];
      if (w.text.size() <= (size_t)col) w.text.resize((size_t)col + 1), w.callback.resize((size_t)col + 1);
      w.text[(size_t)col] = t;
      w.callback[(size_t)col] = 0;
    }
  }
  return t;
}

int image_of(HWND h, int i) {
  auto s = states().get(h);
  if (!valid(*s, i)) return -1;
  int img = s->items[(size_t)i].image;
  if (img != I_IMAGECALLBACK) return img;
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_IMAGE;
  di.item.iItem = i;
  di.item.lParam = s->items[(size_t)i].param;
  s = nullptr;
  send_notify(h, &di.hdr, LVN_GETDISPINFOA);
  return di.item.iImage;
}

HFONT font_of(const Lv& s) { return control_font(s.font); }

int text_width(HWND h, const std::string& t) {
  auto s = states().get(h);
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font_of(*s));
  SIZE sz{};
  GetTextExtentPoint32A(dc, t.c_str(), (int)t.size(), &sz);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}

int image_height(HIMAGELIST il) {
  int w = 0, hh = 0;
  if (il) ImageList_GetIconSize(il, &w, &hh);
  return hh;
}
int image_width(HIMAGELIST il) {
  int w = 0, hh = 0;
  if (il) ImageList_GetIconSize(il, &w, &hh);
  return w;
}

int default_row_height(HWND h, const Lv& s) {
  TEXTMETRICA tm = font_metrics(h, font_of(s));
  int rh = tm.tmHeight + 4;
  rh = std::max(rh, image_height(s.il[LVSIL_SMALL]) + 1);
  rh = std::max(rh, image_height(s.il[LVSIL_STATE]) + 1);
  if (s.ex & LVS_EX_CHECKBOXES) rh = std::max(rh, 16);
  return rh;
}

// Owner-drawn rows take their height from the parent.
void measure(HWND h) {
  if (!(style_of(h) & LVS_OWNERDRAWFIXED)) return;
  auto s = states().get(h);
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = ODT_LISTVIEW;
  mi.CtlID = (UINT)GetDlgCtrlID(h);
  mi.itemHeight = (UINT)default_row_height(h, *s);
  s = nullptr;
  if (HWND p = GetParent(h)) SendMessageA(p, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
  s = states().get(h);
  s->od_height = (int)std::clamp<UINT>(mi.itemHeight, 1, 4096);
  s->row_h = 0;
}

int row_height(HWND h, Lv& s) {
  if (s.row_h > 0) return s.row_h;
  if ((style_of(h) & LVS_OWNERDRAWFIXED) && s.od_height > 0) s.row_h = s.od_height;
  else s.row_h = default_row_height(h, s);
  return s.row_h;
}

int header_height(const Lv& s) {
  // the header's own style: a list that is hidden or under WM_SETREDRAW FALSE keeps its rows below it
  if (!s.header || !(GetWindowLongA(s.header, GWL_STYLE) & WS_VISIBLE)) return 0;
  RECT r;
  GetWindowRect(s.header, &r);
  return r.bottom - r.top;
}

int col_count(const Lv& s) { return (int)s.cols.size(); }

// Reads the header's column extents and order again when it changed since the last read.
const Spans& spans_of(const Lv& s) {
  Spans& sp = s.spans;
  const size_t n = s.cols.size();
  const uint64_t v = s.header ? header_layout_version(s.header) : 0;
  if (v != 0 && v == sp.version && sp.cols == n) return sp;
  sp.rect.assign(n, RECT{0, 0, 0, 0});
  sp.ok.assign(n, 0);
  sp.total = 0;
  for (size_t c = 0; c < n; ++c) {
    sp.ok[c] = s.header && SendMessageA(s.header, HDM_GETITEMRECT, (WPARAM)c, (LPARAM)&sp.rect[c]) ? 1 : 0;
    if (sp.ok[c]) sp.total += sp.rect[c].right - sp.rect[c].left;
  }
  sp.order.resize(n);
  if (n && !(s.header && SendMessageA(s.header, HDM_GETORDERARRAY, n, (LPARAM)sp.order.data())))
    for (size_t k = 0; k < n; ++k) sp.order[k] = (int)k;
  sp.cols = n;
  sp.version = v;
  return sp;
}

// Column extent in list coordinates.
bool col_span(const Lv& s, int col, int* x0, int* x1) {
  const Spans& sp = spans_of(s);
  if (col < 0 || (size_t)col >= sp.cols || !sp.ok[(size_t)col]) return false;
  *x0 = sp.rect[(size_t)col].left - s.xoff;
  *x1 = sp.rect[(size_t)col].right - s.xoff;
  return true;
}

const std::vector<int>& col_order(const Lv& s) { return spans_of(s).order; }

int total_width(const Lv& s) { return spans_of(s).total; }

int page_rows(HWND h, Lv& s) {
  RECT cr;
  GetClientRect(h, &cr);
  int area = cr.bottom - header_height(s);
  return std::max(1, area / row_height(h, s));
}

int state_icon_width(const Lv& s) {
  if (s.il[LVSIL_STATE]) return image_width(s.il[LVSIL_STATE]);
  return (s.ex & LVS_EX_CHECKBOXES) ? kCheckBox : 0;
}

// ---- geometry --------------------------------------------------------------------------

bool item_rect(HWND h, Lv& s, int i, int code, RECT* out) {
  if (!valid(s, i)) return false;
  int rh = row_height(h, s);
  int top = header_height(s) + (i - s.top) * rh;
  RECT b{-s.xoff, top, -s.xoff + total_width(s), top + rh};
  int x0 = b.left, x1 = b.left;
  if (col_count(s) > 0) col_span(s, 0, &x0, &x1);
  int sw = state_icon_width(s);
  int iw = image_width(s.il[LVSIL_SMALL]);
  int icon_l = std::min(x0 + sw, x1), icon_r = std::min(x0 + sw + iw, x1);
  switch (code) {
    case LVIR_BOUNDS: *out = b; break;
    case LVIR_ICON: *out = RECT{icon_l, top, icon_r, top + rh}; break;
    case LVIR_LABEL: *out = RECT{icon_r, top, x1, top + rh}; break;
    case LVIR_SELECTBOUNDS:
      *out = (s.ex & LVS_EX_FULLROWSELECT) ? b : RECT{icon_l, top, x1, top + rh};
      break;
    default: return false;
  }
  return true;
}

bool subitem_rect(HWND h, Lv& s, int i, int col, int code, RECT* out) {
  if (!valid(s, i) || col < 0 || (col > 0 && col >= col_count(s))) return false;
  if (col == 0) {
    if (code == LVIR_BOUNDS) return item_rect(h, s, i, LVIR_BOUNDS, out);
    return item_rect(h, s, i, code == LVIR_SELECTBOUNDS ? LVIR_LABEL : code, out);
  }
  int rh = row_height(h, s);
  int top = header_height(s) + (i - s.top) * rh;
  int x0, x1;
  if (!col_span(s, col, &x0, &x1)) return false;
  int iw = (s.ex & LVS_EX_SUBITEMIMAGES) ? image_width(s.il[LVSIL_SMALL]) : 0;
  switch (code) {
    case LVIR_BOUNDS:
    case LVIR_LABEL:
    case LVIR_SELECTBOUNDS: *out = RECT{x0, top, x1, top + rh}; break;
    case LVIR_ICON: *out = RECT{x0, top, std::min(x0 + iw, x1), top + rh}; break;
    default: return false;
  }
  return true;
}

// The column under an x in list coordinates, or -1.
int col_at(const Lv& s, int x) {
  for (int c = 0; c < col_count(s); ++c) {
    int x0, x1;
    if (col_span(s, c, &x0, &x1) && x >= x0 && x < x1) return c;
  }
  return -1;
}

LVHITTESTINFO hit_test(HWND h, Lv& s, POINT pt, bool subitems) {
  LVHITTESTINFO hi{};
  hi.pt = pt;
  hi.iItem = -1;
  hi.iSubItem = subitems ? -1 : 0;
  RECT cr;
  GetClientRect(h, &cr);
  if (pt.y < cr.top) hi.flags |= LVHT_ABOVE;
  if (pt.y >= cr.bottom) hi.flags |= LVHT_BELOW;
  if (pt.x < cr.left) hi.flags |= LVHT_TOLEFT;
  if (pt.x >= cr.right) hi.flags |= LVHT_TORIGHT;
  if (hi.flags) return hi;
  hi.flags = LVHT_NOWHERE;
  int hh = header_height(s);
  if (pt.y < hh) return hi;
  int row = s.top + (pt.y - hh) / row_height(h, s);
  if (!valid(s, row)) return hi;
  int col = col_at(s, pt.x);
  if (col < 0) return hi;
  if (col == 0) {
    RECT ic, lb;
    item_rect(h, s, row, LVIR_ICON, &ic);
    item_rect(h, s, row, LVIR_LABEL, &lb);
    if (pt.x < ic.left) hi.flags = LVHT_ONITEMSTATEICON;
    else if (pt.x < ic.right) hi.flags = LVHT_ONITEMICON;
    else hi.flags = LVHT_ONITEMLABEL;
  } else if (subitems || (s.ex & LVS_EX_FULLROWSELECT)) {
    hi.flags = LVHT_ONITEMLABEL;
  } else {
    return hi;
  }
  hi.iItem = row;
  if (subitems) hi.iSubItem = col;
  return hi;
}

void invalidate_row(HWND h, int i) {
  auto s = states().get(h);
  if (s->redraw_off || !IsWindowVisible(h)) return;  // under WM_SETREDRAW FALSE or hidden: nothing to repaint
  RECT r;
  if (!item_rect(h, *s, i, LVIR_BOUNDS, &r)) return;
  RECT cr;
  GetClientRect(h, &cr);
  r.left = 0;
  r.right = cr.right;
  InvalidateRect(h, &r, TRUE);
}

// ---- layout and scrolling --------------------------------------------------------------

void place_header(HWND h, Lv& s) {
  if (!s.header) return;
  RECT cr;
  GetClientRect(h, &cr);
  bool hidden = (style_of(h) & LVS_NOCOLUMNHEADER) != 0;
  RECT lr = cr;
  WINDOWPOS wp{};
  HDLAYOUT lo{&lr, &wp};
  SendMessageA(s.header, HDM_LAYOUT, 0, (LPARAM)&lo);
  // unchanged place and visibility (each item added or removed lays out again): nothing to move
  RECT now;
  if (GetWindowRect(s.header, &now)) {
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&now), 2);
    const int ch = hidden ? 0 : wp.cy;
    const bool shown = (GetWindowLongA(s.header, GWL_STYLE) & WS_VISIBLE) != 0;
    if (now.left == -s.xoff && now.top == 0 && now.right - now.left == cr.right + s.xoff &&
        now.bottom - now.top == ch && shown == !hidden)
      return;
  }
  SetWindowPos(s.header, nullptr, -s.xoff, 0, cr.right + s.xoff, hidden ? 0 : wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

void update_layout(HWND h) {
  auto s = states().get(h);
  if (s->in_layout) return;
  s->in_layout = true;
  DWORD style = style_of(h);
  bool scroll = !(style & LVS_NOSCROLL);
  for (int pass = 0; pass < 3; ++pass) {
    place_header(h, *s);
    RECT cr;
    GetClientRect(h, &cr);
    int n = count(*s), page = page_rows(h, *s);
    int tw = total_width(*s);
    bool need_v = scroll && n > page;
    bool need_h = scroll && tw > cr.right;
    DWORD st = style_of(h);
    bool has_v = (st & WS_VSCROLL) != 0, has_h = (st & WS_HSCROLL) != 0;
    s->top = std::clamp(s->top, 0, std::max(0, n - page));
    s->xoff = std::clamp(s->xoff, 0, std::max(0, tw - (int)cr.right));
    if (need_v != has_v || need_h != has_h) {
      if (need_v != has_v) ShowScrollBar(h, SB_VERT, need_v);
      if (need_h != has_h) ShowScrollBar(h, SB_HORZ, need_h);
      continue;
    }
    // the ranges are kept true even without a bar: owners read them to decide on scrolling
    SCROLLINFO vi{sizeof vi, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), (UINT)page, s->top, 0};
    SetScrollInfo(h, SB_VERT, &vi, need_v);
    SCROLLINFO hi{sizeof hi, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, tw - 1), (UINT)std::max(0, (int)cr.right),
                  s->xoff, 0};
    SetScrollInfo(h, SB_HORZ, &hi, need_h);
    place_header(h, *s);
    break;
  }
  s->in_layout = false;
}

// After rows were added or removed: the layout now, or when redraw is off the whole client
// invalidated once and the layout left to flush_layout.
void rows_changed(HWND h) {
  auto s = states().get(h);
  if (!s->redraw_off) {
    s = nullptr;
    update_layout(h);
    InvalidateRect(h, nullptr, TRUE);
    return;
  }
  if (s->layout_pending) return;
  s->layout_pending = true;
  s = nullptr;
  InvalidateRect(h, nullptr, TRUE);
}

// The layout left while redraw was off, done before anything that depends on it.
void flush_layout(HWND h) {
  auto s = states().get(h);
  if (!s->layout_pending || s->in_layout) return;
  s->layout_pending = false;
  s = nullptr;
  update_layout(h);
  InvalidateRect(h, nullptr, TRUE);
}

// Messages that neither read nor change the layout: a pending layout stays pending.
bool leaves_layout(UINT msg) {
  switch (msg) {
    case LVM_INSERTITEMA:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA:
    case LVM_GETITEMA:
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMCOUNT:
    case LVM_GETITEMSTATE:
    case LVM_SETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_FINDITEMA:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_SETSELECTIONMARK:
    case LVM_GETCALLBACKMASK:
    case LVM_SETCALLBACKMASK:
    case LVM_GETHEADER:
    case LVM_GETBKCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETCOLUMNA:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_GETIMAGELIST:
    case LVM_GETHOTITEM:
    case LVM_SETHOTITEM:
    case LVM_GETSTRINGWIDTHA:
    case WM_SETREDRAW:
    case WM_NOTIFY:  // the header's changes lay out themselves
    case WM_GETFONT:
    case WM_GETDLGCODE:
      return true;
  }
  return false;
}

void scroll_to(HWND h, int top) {
  auto s = states().get(h);
  int n = count(*s), page = page_rows(h, *s);
  top = std::clamp(top, 0, std::max(0, n - page));
  if (top == s->top) return;
  s->top = top;
  if (style_of(h) & WS_VSCROLL) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, top, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

void scroll_x(HWND h, int x) {
  auto s = states().get(h);
  RECT cr;
  GetClientRect(h, &cr);
  x = std::clamp(x, 0, std::max(0, total_width(*s) - (int)cr.right));
  if (x == s->xoff) return;
  s->xoff = x;
  if (style_of(h) & WS_HSCROLL) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, x, 0};
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
  place_header(h, *s);
  InvalidateRect(h, nullptr, TRUE);
}

void ensure_visible(HWND h, int i) {
  auto s = states().get(h);
  if (!valid(*s, i)) return;
  int page = page_rows(h, *s);
  int top = s->top;
  if (i < top) top = i;
  else if (i >= top + page) top = i - page + 1;
  s = nullptr;
  scroll_to(h, top);
}

// ---- state changes ---------------------------------------------------------------------

int focused_item(const Lv& s) {
  for (int i = 0; i < count(s); ++i)
    if (s.items[(size_t)i].state & LVIS_FOCUSED) return i;
  return -1;
}

bool set_state(HWND h, int i, UINT state, UINT mask);

void clear_others(HWND h, int keep, UINT bit) {
  for (int j = 0;; ++j) {
    auto s = states().get(h);
    if (j >= count(*s)) break;
    if (j != keep && (s->items[(size_t)j].state & bit)) {
      s = nullptr;
      set_state(h, j, 0, bit);
    }
  }
}

bool set_state(HWND h, int i, UINT state, UINT mask) {
  auto s = states().get(h);
  if (!valid(*s, i)) return false;
  UINT old = s->items[(size_t)i].state;
  UINT neu = (old & ~mask) | (state & mask);
  if (neu == old) return true;
  LPARAM lp = s->items[(size_t)i].param;
  s = nullptr;
  if (notify_lv(h, LVN_ITEMCHANGING, i, 0, neu, old, LVIF_STATE, POINT{0, 0}, lp)) return false;
  if ((neu & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) clear_others(h, i, LVIS_FOCUSED);
  if ((neu & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (style_of(h) & LVS_SINGLESEL))
    clear_others(h, i, LVIS_SELECTED);
  s = states().get(h);
  if (!valid(*s, i)) return false;
  old = s->items[(size_t)i].state;
  neu = (old & ~mask) | (state & mask);
  s->items[(size_t)i].state = neu;
  if ((neu & LVIS_SELECTED) && s->mark < 0) s->mark = i;
  s = nullptr;
  notify_lv(h, LVN_ITEMCHANGED, i, 0, neu, old, LVIF_STATE, POINT{0, 0}, lp);
  invalidate_row(h, i);
  return true;
}

void select_only(HWND h, int i) {
  clear_others(h, i, LVIS_SELECTED);
  set_state(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void select_range(HWND h, int a, int b, bool keep_others) {
  int lo = std::min(a, b), hi = std::max(a, b);
  for (int j = 0;; ++j) {
    auto s = states().get(h);
    if (j >= count(*s)) break;
    bool in = j >= lo && j <= hi;
    s = nullptr;
    if (in) set_state(h, j, LVIS_SELECTED, LVIS_SELECTED);
    else if (!keep_others) set_state(h, j, 0, LVIS_SELECTED);
  }
}

void toggle_check(HWND h, int i) {
  auto s = states().get(h);
  if (!valid(*s, i)) return;
  UINT img = (s->items[(size_t)i].state & LVIS_STATEIMAGEMASK) >> 12;
  s = nullptr;
  set_state(h, i, INDEXTOSTATEIMAGEMASK(img == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Keyboard and mouse moves of the focus: plain selects only the new item, Shift extends
// from the selection mark, Ctrl moves the focus alone.
void move_focus(HWND h, int i, bool ctrl, bool shift) {
  auto s = states().get(h);
  if (!valid(*s, i)) return;
  bool single = (style_of(h) & LVS_SINGLESEL) != 0;
  int mark = s->mark;
  s = nullptr;
  if (shift && !single && mark >= 0) {
    select_range(h, mark, i, ctrl);
    set_state(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (ctrl) {
    set_state(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    select_only(h, i);
    states().get(h)->mark = i;
  }
  ensure_visible(h, i);
}

// ---- painting --------------------------------------------------------------------------

COLORREF effective_bk(const Lv& s) { return s.bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : s.bk; }

void fill(HDC dc, const RECT& r, COLORREF c) {
  if (c == CLR_NONE) return;
  SetDCBrushColor(dc, c);
  FillRect(dc, &r, (HBRUSH)GetStockObject(DC_BRUSH));
}

LRESULT custom_draw(HWND h, NMLVCUSTOMDRAW* cd, DWORD stage) {
  cd->nmcd.dwDrawStage = stage;
  return send_notify(h, &cd->nmcd.hdr, NM_CUSTOMDRAW);
}

void draw_checkbox(HDC dc, RECT cell, bool checked) {
  int sz = 13;
  int x = cell.left + (kCheckBox - sz) / 2, y = (cell.top + cell.bottom - sz) / 2;
  RECT b{x, y, x + sz, y + sz};
  fill(dc, b, RGB(255, 255, 255));
  draw_check_frame(dc, b, checked);
}

struct RowPaint {
  int item;
  UINT state;
  LPARAM param;
  bool sel;  // drawn selected
  COLORREF sel_bk, sel_text;
};

void draw_cell(HWND h, Lv& s, HDC dc, const RowPaint& rp, int col, RECT cell, COLORREF ct, COLORREF cb) {
  bool full = (s.ex & LVS_EX_FULLROWSELECT) != 0;
  bool sel = rp.sel && (full || col == 0);
  fill(dc, cell, (sel && full) ? rp.sel_bk : cb == CLR_DEFAULT ? effective_bk(s) : cb);
  RECT tr = cell;
  if (col == 0) {
    RECT ic, lb;
    item_rect(h, s, rp.item, LVIR_ICON, &ic);
    item_rect(h, s, rp.item, LVIR_LABEL, &lb);
    int sw = state_icon_width(s);
    UINT simg = (rp.state & LVIS_STATEIMAGEMASK) >> 12;
    if (sw > 0 && simg > 0) {
      RECT sc{cell.left, cell.top, std::min(cell.left + sw, cell.right), cell.bottom};
      if (s.il[LVSIL_STATE])
        ImageList_Draw(s.il[LVSIL_STATE], (int)simg - 1, dc, sc.left, (sc.top + sc.bottom - image_height(s.il[LVSIL_STATE])) / 2,
                       ILD_TRANSPARENT);
      else
        draw_checkbox(dc, sc, simg == 2);
    }
    if (s.il[LVSIL_SMALL]) {
      int img = image_of(h, rp.item);
      if (img >= 0)
        ImageList_Draw(s.il[LVSIL_SMALL], img, dc, ic.left, (ic.top + ic.bottom - image_height(s.il[LVSIL_SMALL])) / 2,
                       ILD_TRANSPARENT);
    }
    tr.left = lb.left;
    if (sel && !full) fill(dc, lb, rp.sel_bk);
    tr.left += kLabelPad;
    tr.right -= kLabelPad;
  } else {
    tr.left += kCellPad;
    tr.right -= kCellPad;
  }
  std::string t = text_of(h, rp.item, col);
  if (t.empty() || tr.right <= tr.left || (size_t)col >= s.cols.size()) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, sel ? rp.sel_text : ct);
  int just = s.cols[(size_t)col].fmt & LVCFMT_JUSTIFYMASK;
  UINT f = (just == LVCFMT_RIGHT ? DT_RIGHT : just == LVCFMT_CENTER ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_VCENTER |
           DT_NOPREFIX | DT_END_ELLIPSIS;
  DrawTextA(dc, t.c_str(), (int)t.size(), &tr, f);
}

void draw_row(HWND h, Lv& s, HDC dc, int i, LRESULT r0, HFONT base_font) {
  // the parent may change the list while it is asked: only copies are kept
  const UINT state = s.items[(size_t)i].state;
  const LPARAM param = s.items[(size_t)i].param;
  RowPaint rp{i, state, param, false, 0, 0};
  DWORD style = style_of(h);
  RECT rowrc;
  item_rect(h, s, i, LVIR_BOUNDS, &rowrc);
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rowrc;
  cd.nmcd.dwItemSpec = (DWORD_PTR)i;
  cd.nmcd.lItemlParam = param;
  cd.nmcd.uItemState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                       ((state & LVIS_FOCUSED) && s.has_focus ? CDIS_FOCUS : 0);
  cd.clrText = s.text;
  cd.clrTextBk = s.textbk == CLR_DEFAULT ? effective_bk(s) : s.textbk;
  cd.clrFace = GetSysColor(COLOR_BTNFACE);
  cd.dwItemType = LVCDI_ITEM;
  LRESULT r1 = 0;
  if (r0 & CDRF_NOTIFYITEMDRAW) {
    r1 = custom_draw(h, &cd, CDDS_ITEMPREPAINT);
    if (!valid(s, i)) return;  // the parent changed the list
    if (!(r1 & CDRF_NEWFONT)) SelectObject(dc, base_font);
  }
  HFONT row_font = (HFONT)GetCurrentObject(dc, OBJ_FONT);
  if (!(r1 & CDRF_SKIPDEFAULT)) {
    rp.sel = (cd.nmcd.uItemState & CDIS_SELECTED) && (s.has_focus || (style & LVS_SHOWSELALWAYS));
    rp.sel_bk = GetSysColor(s.has_focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    rp.sel_text = GetSysColor(s.has_focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    RECT cr;
    GetClientRect(h, &cr);
    const std::vector<int> order = col_order(s);  // a copy: the parent may change the columns while asked
    for (int col : order) {
      if ((size_t)col >= s.cols.size()) continue;
      RECT cell;
      int x0, x1;
      if (!col_span(s, col, &x0, &x1)) continue;
      cell = RECT{x0, rowrc.top, x1, rowrc.bottom};
      if (cell.right <= 0 || cell.left >= cr.right || cell.right <= cell.left) continue;
      COLORREF ct = cd.clrText, cb = cd.clrTextBk;
      LRESULT r2 = 0;
      if (r1 & CDRF_NOTIFYSUBITEMDRAW) {
        NMLVCUSTOMDRAW sc = cd;
        sc.nmcd.rc = cell;
        sc.iSubItem = col;
        r2 = custom_draw(h, &sc, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        if (!valid(s, i)) return;
        ct = sc.clrText;
        cb = sc.clrTextBk;
        if (!(r2 & CDRF_NEWFONT)) SelectObject(dc, row_font);
        if (!(r2 & CDRF_SKIPDEFAULT) && valid(s, i)) draw_cell(h, s, dc, rp, col, cell, ct, cb);
        if (r2 & CDRF_NOTIFYPOSTPAINT) {
          sc.nmcd.rc = cell;
          custom_draw(h, &sc, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
          if (!valid(s, i)) return;
        }
        SelectObject(dc, row_font);
      } else if (valid(s, i)) {
        draw_cell(h, s, dc, rp, col, cell, ct, cb);
      }
    }
    if ((state & LVIS_FOCUSED) && s.has_focus && valid(s, i)) {
      RECT fr;
      item_rect(h, s, i, (s.ex & LVS_EX_FULLROWSELECT) ? LVIR_BOUNDS : LVIR_LABEL, &fr);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      DrawFocusRect(dc, &fr);
    }
  }
  if (r1 & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.rc = rowrc;
    custom_draw(h, &cd, CDDS_ITEMPOSTPAINT);
  }
  SelectObject(dc, base_font);
}

void draw_grid(HWND h, Lv& s, HDC dc) {
  RECT cr;
  GetClientRect(h, &cr);
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  int hh = header_height(s), rh = row_height(h, s);
  int right = std::min((int)cr.right, total_width(s) - s.xoff);
  for (int y = hh + rh - 1; y < cr.bottom; y += rh) line(dc, 0, y, right, y, c);
  for (int col = 0; col < col_count(s); ++col) {
    int x0, x1;
    if (col_span(s, col, &x0, &x1) && x1 > 0 && x1 <= cr.right) line(dc, x1 - 1, hh, x1 - 1, cr.bottom, c);
  }
}

void paint_contents(HWND h, HDC dc, const RECT& clip) {
  auto sp = states().get(h);
  Lv& s = *sp;
  DWORD style = style_of(h);
  RECT cr;
  GetClientRect(h, &cr);
  int saved = SaveDC(dc);
  HFONT base = font_of(s);
  SelectObject(dc, base);
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = cr;
  cd.clrText = s.text;
  cd.clrTextBk = s.textbk == CLR_DEFAULT ? effective_bk(s) : s.textbk;
  LRESULT r0 = custom_draw(h, &cd, CDDS_PREPAINT);
  SelectObject(dc, base);
  if (!(r0 & CDRF_SKIPDEFAULT)) {
    int rh = row_height(h, s), hh = header_height(s);
    int first = s.top + std::max(0, (int)(clip.top - hh)) / rh;
    int last = std::min(count(s) - 1, s.top + std::max(0, (int)(clip.bottom - hh - 1)) / rh);
    for (int i = std::max(0, first); i <= last && valid(s, i); ++i) {
      if (style & LVS_OWNERDRAWFIXED) {
        const Item& it = s.items[(size_t)i];
        RECT rc{};
        item_rect(h, s, i, LVIR_BOUNDS, &rc);
        send_draw_item(GetParent(h), h, ODT_LISTVIEW, (UINT)GetDlgCtrlID(h), (UINT)i, ODA_DRAWENTIRE,
                       ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) |
                           ((it.state & LVIS_FOCUSED) && s.has_focus ? ODS_FOCUS : 0),
                       dc, rc, (ULONG_PTR)it.param);
        SelectObject(dc, base);
      } else {
        draw_row(h, s, dc, i, r0, base);
      }
    }
    if (s.ex & LVS_EX_GRIDLINES) draw_grid(h, s, dc);
  }
  if (r0 & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.rc = cr;
    custom_draw(h, &cd, CDDS_POSTPAINT);
  }
  RestoreDC(dc, saved);
}

void paint(HWND h, HDC dc, RECT clip) {
  auto s = states().get(h);
  if (!(s->ex & LVS_EX_DOUBLEBUFFER)) {
    s = nullptr;
    paint_contents(h, dc, clip);
    return;
  }
  RECT cr;
  GetClientRect(h, &cr);
  if (cr.right <= 0 || cr.bottom <= 0) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, cr.right, cr.bottom);
  HGDIOBJ old = SelectObject(mem, bmp);
  fill(mem, cr, effective_bk(*s));
  s = nullptr;
  paint_contents(h, mem, clip);
  BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, mem, clip.left, clip.top, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

// ---- items and columns -----------------------------------------------------------------

constexpr int kMaxSubItems = 1024;  // sub-item texts are kept for at most this many columns

void put_text(Item& it, int col, LPCSTR t, size_t cols = 0) {
  if (col < 0 || col >= kMaxSubItems) return;
  if (it.text.size() <= (size_t)col) {
    // room for every column at once: the other cells of a new row usually follow
    const size_t n = std::max((size_t)col + 1, std::min(cols, (size_t)kMaxSubItems));
    it.text.resize(n);
    it.callback.resize(n);
  }
  bool cb = t == LPSTR_TEXTCALLBACKA;
  it.callback[(size_t)col] = cb;
  it.text[(size_t)col] = (!cb && t) ? std::string(t) : std::string();
}

int insert_item(HWND h, const LVITEMA* lv) {
  if (!lv || lv->iSubItem != 0) return -1;
  auto s = states().get(h);
  DWORD style = style_of(h);
  Item it;
  if (lv->mask & LVIF_TEXT) put_text(it, 0, lv->pszText);
  if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
  if (lv->mask & LVIF_PARAM) it.param = lv->lParam;
  if (lv->mask & LVIF_INDENT) it.indent = lv->iIndent;
  if (lv->mask & LVIF_STATE) it.state = lv->state & lv->stateMask;
  if ((s->ex & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  int n = count(*s);
  int pos = std::clamp(lv->iItem, 0, n);
  if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it.callback.empty() && !it.callback[0]) {
    bool desc = (style & LVS_SORTDESCENDING) != 0;
    pos = 0;
    while (pos < n) {
      const Item& o = s->items[(size_t)pos];
      int c = strcasecmp(it.text[0].c_str(), o.text.empty() ? "" : o.text[0].c_str());
      if (desc ? c > 0 : c < 0) break;
      ++pos;
    }
  }
  UINT focus = it.state & LVIS_FOCUSED;
  if (focus)
    for (Item& o : s->items) o.state &= ~LVIS_FOCUSED;
  if ((it.state & LVIS_SELECTED) && (style & LVS_SINGLESEL))
    for (Item& o : s->items) o.state &= ~LVIS_SELECTED;
  s->items.insert(s->items.begin() + pos, std::move(it));
  if (s->mark >= pos) ++s->mark;
  LPARAM lp = s->items[(size_t)pos].param;
  s = nullptr;
  rows_changed(h);
  notify_lv(h, LVN_INSERTITEM, pos, 0, 0, 0, 0, POINT{0, 0}, lp);
  return pos;
}

BOOL delete_item(HWND h, int i) {
  {
    auto s = states().get(h);
    if (!valid(*s, i)) return FALSE;
    LPARAM lp = s->items[(size_t)i].param;
    s = nullptr;
    notify_lv(h, LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{0, 0}, lp);
  }
  auto s = states().get(h);
  if (!valid(*s, i)) return FALSE;
  s->items.erase(s->items.begin() + i);
  if (s->mark == i) s->mark = -1;
  else if (s->mark > i) --s->mark;
  if (s->press_item == i) s->press_item = -1;
  if (s->redraw_off) s->top = std::clamp(s->top, 0, std::max(0, count(*s) - page_rows(h, *s)));
  s = nullptr;
  rows_changed(h);
  return TRUE;
}

BOOL delete_all(HWND h) {
  auto s = states().get(h);
  if (s->items.empty()) return TRUE;
  s = nullptr;
  NMLISTVIEW nm{};
  nm.iItem = -1;
  bool quiet = send_notify(h, &nm.hdr, LVN_DELETEALLITEMS) != 0;
  if (!quiet)
    for (int i = 0;; ++i) {
      s = states().get(h);
      if (!valid(*s, i)) break;
      LPARAM lp = s->items[(size_t)i].param;
      s = nullptr;
      notify_lv(h, LVN_DELETEITEM, i, 0, 0, 0, 0, POINT{0, 0}, lp);
    }
  s = states().get(h);
  s->items.clear();
  s->top = 0;
  s->mark = -1;
  s->press_item = -1;
  s = nullptr;
  rows_changed(h);
  return TRUE;
}

BOOL get_item(HWND h, LVITEMA* lv) {
  if (!lv) return FALSE;
  auto s = states().get(h);
  int i = lv->iItem;
  if (!valid(*s, i) || lv->iSubItem < 0) return FALSE;
  const Item& cur = s->items[(size_t)i];
  const UINT state = cur.state;
  const int image = cur.image, indent = cur.indent;
  const LPARAM param = cur.param;
  s = nullptr;
  if (lv->mask & LVIF_TEXT) copy_text_bounded(text_of(h, i, lv->iSubItem), lv->pszText, lv->cchTextMax);
  if (lv->iSubItem == 0) {
    if (lv->mask & LVIF_STATE) lv->state = state & lv->stateMask;
    if (lv->mask & LVIF_IMAGE) lv->iImage = image;
    if (lv->mask & LVIF_PARAM) lv->lParam = param;
    if (lv->mask & LVIF_INDENT) lv->iIndent = indent;
  }
  return TRUE;
}

// Item-level changes other than state ask the parent first and tell it afterwards.
BOOL set_item(HWND h, const LVITEMA* lv) {
  if (!lv) return FALSE;
  auto s = states().get(h);
  int i = lv->iItem;
  if (!valid(*s, i) || lv->iSubItem < 0) return FALSE;
  if (lv->iSubItem > 0) {
    if (lv->iSubItem >= kMaxSubItems) return FALSE;
    if (lv->mask & LVIF_TEXT) put_text(s->items[(size_t)i], lv->iSubItem, lv->pszText, s->cols.size());
    s = nullptr;
    invalidate_row(h, i);
    return TRUE;
  }
  UINT changed = lv->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
  if (changed) {
    LPARAM lp = s->items[(size_t)i].param;
    s = nullptr;
    if (notify_lv(h, LVN_ITEMCHANGING, i, 0, 0, 0, changed, POINT{0, 0}, lp)) return FALSE;
    s = states().get(h);
    if (!valid(*s, i)) return FALSE;
    Item& it = s->items[(size_t)i];
    if (lv->mask & LVIF_TEXT) put_text(it, 0, lv->pszText);
    if (lv->mask & LVIF_IMAGE) it.image = lv->iImage;
    if (lv->mask & LVIF_PARAM) it.param = lv->lParam;
    if (lv->mask & LVIF_INDENT) it.indent = lv->iIndent;
    lp = it.param;
    s = nullptr;
    notify_lv(h, LVN_ITEMCHANGED, i, 0, 0, 0, changed, POINT{0, 0}, lp);
    invalidate_row(h, i);
  }
  s = nullptr;
  if ((lv->mask & LVIF_STATE) && !set_state(h, i, lv->state, lv->stateMask)) return FALSE;
  return TRUE;
}

int header_fmt(int lvfmt) {
  int f = HDF_STRING;
  int just = lvfmt & LVCFMT_JUSTIFYMASK;
  f |= just == LVCFMT_RIGHT ? HDF_RIGHT : just == LVCFMT_CENTER ? HDF_CENTER : HDF_LEFT;
  if (lvfmt & LVCFMT_IMAGE) f |= HDF_IMAGE;
  if (lvfmt & LVCFMT_BITMAP_ON_RIGHT) f |= HDF_BITMAP_ON_RIGHT;
  return f;
}

int insert_column(HWND h, int at, const LVCOLUMNA* c) {
  if (!c) return -1;
  auto s = states().get(h);
  if (!s->header) return -1;
  int n = col_count(*s);
  int pos = std::clamp(at, 0, n);
  Col col;
  if (c->mask & LVCF_FMT) col.fmt = c->fmt;
  if (pos == 0) col.fmt &= ~LVCFMT_JUSTIFYMASK;  // the first column is always left-aligned
  if (c->mask & LVCF_IMAGE) col.image = c->iImage;
  HDITEMA hi{};
  hi.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
  hi.pszText = (c->mask & LVCF_TEXT) ? c->pszText : (LPSTR) "";
  hi.fmt = header_fmt(col.fmt);
  hi.cxy = (c->mask & LVCF_WIDTH) ? std::max(0, c->cx) : 0;
  if (c->mask & LVCF_IMAGE) hi.mask |= HDI_IMAGE, hi.iImage = c->iImage;
  if (c->mask & LVCF_ORDER) hi.mask |= HDI_ORDER, hi.iOrder = c->iOrder;
  HWND hdr = s->header;
  s->cols.insert(s->cols.begin() + pos, col);
  for (Item& it : s->items)
    if (it.text.size() > (size_t)pos) {
      it.text.insert(it.text.begin() + pos, std::string());
      it.callback.insert(it.callback.begin() + pos, 0);
    }
  s = nullptr;
  int r = (int)SendMessageA(hdr, HDM_INSERTITEMA, (WPARAM)pos, (LPARAM)&hi);
  if (r < 0) {
    s = states().get(h);
    s->cols.erase(s->cols.begin() + pos);
    return -1;
  }
  update_layout(h);
  InvalidateRect(h, nullptr, TRUE);
  return pos;
}

BOOL delete_column(HWND h, int col) {
  auto s = states().get(h);
  if (col < 0 || col >= col_count(*s)) return FALSE;
  s->cols.erase(s->cols.begin() + col);
  for (Item& it : s->items)
    if (it.text.size() > (size_t)col) {
      it.text.erase(it.text.begin() + col);
      it.callback.erase(it.callback.begin() + col);
    }
  HWND hdr = s->header;
  s = nullptr;
  SendMessageA(hdr, HDM_DELETEITEM, (WPARAM)col, 0);
  update_layout(h);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

BOOL get_column(HWND h, int col, LVCOLUMNA* c) {
  auto s = states().get(h);
  if (!c || col < 0 || col >= col_count(*s)) return FALSE;
  HDITEMA hi{};
  hi.mask = HDI_WIDTH | HDI_ORDER | HDI_IMAGE | ((c->mask & LVCF_TEXT) ? HDI_TEXT : 0);
  hi.pszText = c->pszText;
  hi.cchTextMax = c->cchTextMax;
  if (!SendMessageA(s->header, HDM_GETITEMA, (WPARAM)col, (LPARAM)&hi)) return FALSE;
  if (c->mask & LVCF_FMT) c->fmt = s->cols[(size_t)col].fmt;
  if (c->mask & LVCF_WIDTH) c->cx = hi.cxy;
  if (c->mask & LVCF_SUBITEM) c->iSubItem = col;
  if (c->mask & LVCF_IMAGE) c->iImage = s->cols[(size_t)col].image;
  if (c->mask & LVCF_ORDER) c->iOrder = hi.iOrder;
  return TRUE;
}

BOOL set_column(HWND h, int col, const LVCOLUMNA* c) {
  auto s = states().get(h);
  if (!c || col < 0 || col >= col_count(*s)) return FALSE;
  HDITEMA hi{};
  if (c->mask & LVCF_FMT) {
    s->cols[(size_t)col].fmt = c->fmt;
    hi.mask |= HDI_FORMAT;
    hi.fmt = header_fmt(c->fmt);
  }
  if (c->mask & LVCF_WIDTH) hi.mask |= HDI_WIDTH, hi.cxy = std::max(0, c->cx);
  if (c->mask & LVCF_TEXT) hi.mask |= HDI_TEXT, hi.pszText = c->pszText;
  if (c->mask & LVCF_IMAGE) {
    s->cols[(size_t)col].image = c->iImage;
    hi.mask |= HDI_IMAGE;
    hi.iImage = c->iImage;
  }
  if (c->mask & LVCF_ORDER) hi.mask |= HDI_ORDER, hi.iOrder = c->iOrder;
  HWND hdr = s->header;
  s = nullptr;
  if (hi.mask) SendMessageA(hdr, HDM_SETITEMA, (WPARAM)col, (LPARAM)&hi);
  update_layout(h);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

int column_width(HWND h, int col) {
  auto s = states().get(h);
  if (col < 0 || col >= col_count(*s)) return 0;
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  return SendMessageA(s->header, HDM_GETITEMA, (WPARAM)col, (LPARAM)&hi) ? hi.cxy : 0;
}

BOOL set_column_width(HWND h, int col, int cx) {
  auto s = states().get(h);
  if (col < 0 || col >= col_count(*s)) return FALSE;
  HWND hdr = s->header;
  int n = count(*s);
  bool last = col == col_count(*s) - 1;
  int extra = col == 0 ? state_icon_width(*s) + image_width(s->il[LVSIL_SMALL]) + 2 * kLabelPad : 2 * kCellPad;
  s = nullptr;
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
    int w = 0;
    for (int i = 0; i < n; ++i) w = std::max(w, text_width(h, text_of(h, i, col)));
    w += extra;
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
      char buf[260] = {0};
      HDITEMA hi{};
      hi.mask = HDI_TEXT;
      hi.pszText = buf;
      hi.cchTextMax = sizeof buf;
      SendMessageA(hdr, HDM_GETITEMA, (WPARAM)col, (LPARAM)&hi);
      w = std::max(w, text_width(h, buf) + 2 * kCellPad);
      if (last) {
        RECT cr;
        GetClientRect(h, &cr);
        int x0 = 0, x1 = 0;
        s = states().get(h);
        if (col_span(*s, col, &x0, &x1)) w = std::max(w, (int)cr.right - x0);
        s = nullptr;
      }
    }
    cx = w;
  }
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = std::max(0, cx);
  SendMessageA(hdr, HDM_SETITEMA, (WPARAM)col, (LPARAM)&hi);
  update_layout(h);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

int next_item(const Lv& s, int start, UINT flags) {
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  if (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) return -1;
  auto match = [&](int i) { return (s.items[(size_t)i].state & want) == want; };
  if (flags & LVNI_ABOVE) {
    for (int i = std::min(start, count(s)) - 1; i >= 0; --i)
      if (match(i)) return i;
    return -1;
  }
  for (int i = std::max(start + 1, 0); i < count(s); ++i)
    if (match(i)) return i;
  return -1;
}

int find_item(HWND h, int start, const LVFINDINFOA* fi) {
  if (!fi) return -1;
  auto s = states().get(h);
  int n = count(*s);
  s = nullptr;
  auto match = [&](int i) {
    if (fi->flags & LVFI_PARAM) {
      auto st = states().get(h);
      if (!valid(*st, i) || st->items[(size_t)i].param != fi->lParam) return false;
    }
    if (fi->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) {
      if (!fi->psz) return false;
      std::string t = text_of(h, i, 0);
      size_t len = strlen(fi->psz);
      if (fi->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) return strncasecmp(t.c_str(), fi->psz, len) == 0;
      return strcasecmp(t.c_str(), fi->psz) == 0;
    }
    return (fi->flags & LVFI_PARAM) != 0;
  };
  int from = std::max(start + 1, 0);
  for (int i = from; i < n; ++i)
    if (match(i)) return i;
  if (fi->flags & LVFI_WRAP)
    for (int i = 0; i < std::min(from, n); ++i)
      if (match(i)) return i;
  return -1;
}

// Sorts with the caller's comparison. The items stay where they are while the comparison
// runs (it may read them by index); a merge sort keeps the result defined for any answers.
BOOL sort_items(HWND h, PFNLVCOMPARE cmp, LPARAM data, bool by_index) {
  if (!cmp) return FALSE;
  auto s = states().get(h);
  int n = count(*s);
  std::vector<int> idx((size_t)n), tmp((size_t)n);
  std::vector<LPARAM> params((size_t)n);
  for (int i = 0; i < n; ++i) idx[(size_t)i] = i, params[(size_t)i] = s->items[(size_t)i].param;
  s = nullptr;
  auto before = [&](int a, int b) {
    LPARAM x = by_index ? (LPARAM)a : params[(size_t)a];
    LPARAM y = by_index ? (LPARAM)b : params[(size_t)b];
    return cmp(x, y, data) <= 0;
  };
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      int a = lo, b = mid, k = lo;
      while (a < mid && b < hi) tmp[(size_t)k++] = before(idx[(size_t)a], idx[(size_t)b]) ? idx[(size_t)a++] : idx[(size_t)b++];
      while (a < mid) tmp[(size_t)k++] = idx[(size_t)a++];
      while (b < hi) tmp[(size_t)k++] = idx[(size_t)b++];
    }
    idx.swap(tmp);
  }
  s = states().get(h);
  if (count(*s) != n) return FALSE;  // the comparison changed the list
  std::deque<Item> sorted;
  int mark = -1;
  for (int k = 0; k < n; ++k) {
    if (idx[(size_t)k] == s->mark) mark = k;
    sorted.push_back(std::move(s->items[(size_t)idx[(size_t)k]]));
  }
  s->items.swap(sorted);
  s->mark = mark;
  s = nullptr;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

DWORD set_ex_style(HWND h, DWORD mask, DWORD style) {
  auto s = states().get(h);
  if (!mask) mask = 0xFFFFFFFFu;
  DWORD old = s->ex;
  s->ex = (old & ~mask) | (style & mask);
  if (s->header) {
    DWORD hs = (DWORD)GetWindowLongA(s->header, GWL_STYLE);
    DWORD ns = (s->ex & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP);
    if (ns != hs) SetWindowLongA(s->header, GWL_STYLE, (LONG)ns);
  }
  if ((s->ex & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
    for (Item& it : s->items)
      if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  s->row_h = 0;
  s = nullptr;
  update_layout(h);
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

// ---- input -----------------------------------------------------------------------------

void on_button_down(HWND h, POINT pt, WPARAM keys, bool dbl) {
  if (GetFocus() != h) SetFocus(h);
  auto s = states().get(h);
  LVHITTESTINFO hi = hit_test(h, *s, pt, false);
  LVHITTESTINFO shi = hit_test(h, *s, pt, true);
  bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  bool single = (style_of(h) & LVS_SINGLESEL) != 0;
  int i = hi.iItem;
  s->deferred_select = false;
  if (i >= 0) {
    if ((s->ex & LVS_EX_CHECKBOXES) && (hi.flags & LVHT_ONITEMSTATEICON) && !dbl) {
      s = nullptr;
      toggle_check(h, i);
      s = states().get(h);
    }
    int mark = s->mark;
    bool was_selected = (s->items[(size_t)i].state & LVIS_SELECTED) != 0;
    s = nullptr;
    if (shift && !single && mark >= 0) {
      select_range(h, mark, i, ctrl);
      set_state(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (ctrl && !single) {
      set_state(h, i, (was_selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      states().get(h)->mark = i;
    } else if (was_selected && !dbl) {
      set_state(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
      auto s2 = states().get(h);
      s2->mark = i;
      s2->deferred_select = true;
    } else {
      select_only(h, i);
      states().get(h)->mark = i;
    }
  } else if (!ctrl && !shift) {
    s = nullptr;
    clear_others(h, -1, LVIS_SELECTED);
  }
  s = states().get(h);
  if (dbl) {
    s->tracking = false;
    s = nullptr;
    notify_activate(h, NM_DBLCLK, i, shi.iSubItem, pt);
    if (i >= 0) notify_activate(h, LVN_ITEMACTIVATE, i, shi.iSubItem, pt);
    return;
  }
  s->tracking = true;
  s->press_item = i;
  s->press_sub = shi.iSubItem;
  s->down = pt;
  s = nullptr;
  SetCapture(h);
}

void on_mouse_move(HWND h, POINT pt) {
  auto s = states().get(h);
  if (!s->tracking || s->press_item < 0) return;
  if (std::abs(pt.x - s->down.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(pt.y - s->down.y) <= GetSystemMetrics(SM_CYDRAG))
    return;
  int i = s->press_item;
  POINT d = s->down;
  s->tracking = false;
  s->deferred_select = false;
  LPARAM lp = valid(*s, i) ? s->items[(size_t)i].param : 0;
  s = nullptr;
  if (GetCapture() == h) ReleaseCapture();
  notify_lv(h, LVN_BEGINDRAG, i, 0, 0, 0, 0, d, lp);
}

void on_button_up(HWND h, POINT pt) {
  auto s = states().get(h);
  if (!s->tracking) return;
  s->tracking = false;
  int i = s->press_item, sub = s->press_sub;
  bool deferred = s->deferred_select;
  s->deferred_select = false;
  s = nullptr;
  if (GetCapture() == h) ReleaseCapture();
  if (deferred && i >= 0) clear_others(h, i, LVIS_SELECTED);
  notify_activate(h, NM_CLICK, i, sub, pt);
}

void on_key(HWND h, UINT vk) {
  {
    NMLVKEYDOWN kd{};
    kd.wVKey = (WORD)vk;
    send_notify(h, &kd.hdr, LVN_KEYDOWN);
  }
  auto s = states().get(h);
  int n = count(*s);
  if (n == 0) return;
  int focus = focused_item(*s);
  int cur = focus >= 0 ? focus : s->mark;
  int page = page_rows(h, *s);
  int top = s->top;
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  int target = -2;
  switch (vk) {
    case VK_UP: target = cur < 0 ? 0 : std::max(0, cur - 1); break;
    case VK_DOWN: target = cur < 0 ? 0 : std::min(n - 1, cur + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_PRIOR:
      target = cur < 0 ? 0 : (cur == top ? std::max(0, cur - (page - 1)) : std::max(0, top));
      if (cur >= 0 && cur < top) target = std::max(0, cur - (page - 1));
      break;
    case VK_NEXT: {
      int bottom = std::min(n - 1, top + page - 1);
      target = cur < 0 ? 0 : (cur == bottom || cur > bottom ? std::min(n - 1, cur + (page - 1)) : bottom);
      break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      int x = s->xoff + (vk == VK_LEFT ? -kHLine : kHLine);
      s = nullptr;
      scroll_x(h, x);
      return;
    }
    case VK_SPACE: {
      bool checks = (s->ex & LVS_EX_CHECKBOXES) != 0;
      s = nullptr;
      if (focus < 0) return;
      if (ctrl) {
        UINT st = states().get(h)->items[(size_t)focus].state;
        set_state(h, focus, (st & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      } else if (checks) {
        toggle_check(h, focus);
      } else {
        set_state(h, focus, LVIS_SELECTED, LVIS_SELECTED);
      }
      return;
    }
    case VK_RETURN: {
      s = nullptr;
      NMHDR nm{};
      send_notify(h, &nm, NM_RETURN);
      if (focus >= 0) notify_activate(h, LVN_ITEMACTIVATE, focus, 0, POINT{0, 0});
      return;
    }
    default: return;
  }
  s = nullptr;
  if (target >= 0) move_focus(h, target, ctrl, shift);
}

// The thumb position of a scroll message: the window's own bar, or a scroll-bar control
// that sent it; the 16 bits of the message when neither answers.
int thumb_pos(HWND h, int bar, WPARAM wp, LPARAM lp) {
  SCROLLINFO si{sizeof si, SIF_TRACKPOS};
  if (lp) return GetScrollInfo((HWND)lp, SB_CTL, &si) ? si.nTrackPos : (int)HIWORD(wp);
  return GetScrollInfo(h, bar, &si) ? si.nTrackPos : (int)HIWORD(wp);
}

// Typing selects the next row whose text begins with what was typed within a second.
void on_char(HWND h, char ch) {
  if ((unsigned char)ch < 0x20) return;
  auto s = states().get(h);
  int n = count(*s);
  if (n == 0) return;
  DWORD now = GetTickCount();
  bool fresh = s->search.empty() || now - s->search_tick > 1000;
  s->search = fresh ? std::string(1, ch) : s->search + ch;
  s->search_tick = now;
  std::string prefix = s->search;
  int focus = focused_item(*s);
  s = nullptr;
  int from = fresh ? focus + 1 : std::max(focus, 0);
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    std::string t = text_of(h, i, 0);
    if (strncasecmp(t.c_str(), prefix.c_str(), prefix.size()) == 0) {
      move_focus(h, i, false, false);
      return;
    }
  }
}

void on_vscroll(HWND h, WPARAM wp, LPARAM lp) {
  auto s = states().get(h);
  int page = page_rows(h, *s), top = s->top, n = count(*s);
  s = nullptr;
  switch (LOWORD(wp)) {
    case SB_LINEUP: scroll_to(h, top - 1); break;
    case SB_LINEDOWN: scroll_to(h, top + 1); break;
    case SB_PAGEUP: scroll_to(h, top - page); break;
    case SB_PAGEDOWN: scroll_to(h, top + page); break;
    case SB_TOP: scroll_to(h, 0); break;
    case SB_BOTTOM: scroll_to(h, n); break;
    case SB_THUMBPOSITION: scroll_to(h, (int)HIWORD(wp)); break;
    case SB_THUMBTRACK: scroll_to(h, thumb_pos(h, SB_VERT, wp, lp)); break;
  }
}

void on_hscroll(HWND h, WPARAM wp, LPARAM lp) {
  auto s = states().get(h);
  RECT cr;
  GetClientRect(h, &cr);
  int x = s->xoff, page = std::max(1, (int)cr.right);
  s = nullptr;
  switch (LOWORD(wp)) {
    case SB_LINELEFT: scroll_x(h, x - kHLine); break;
    case SB_LINERIGHT: scroll_x(h, x + kHLine); break;
    case SB_PAGELEFT: scroll_x(h, x - page); break;
    case SB_PAGERIGHT: scroll_x(h, x + page); break;
    case SB_LEFT: scroll_x(h, 0); break;
    case SB_RIGHT: scroll_x(h, 1 << 30); break;
    case SB_THUMBPOSITION: scroll_x(h, (int)HIWORD(wp)); break;
    case SB_THUMBTRACK: scroll_x(h, thumb_pos(h, SB_HORZ, wp, lp)); break;
  }
}

void on_wheel(HWND h, int delta) {
  auto s = states().get(h);
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  s->wheel_acc += delta;
  int notches = s->wheel_acc / WHEEL_DELTA;
  s->wheel_acc -= notches * WHEEL_DELTA;
  if (!notches) return;
  int page = page_rows(h, *s);
  int step = lines == (UINT)-1 ? page : (int)std::min<UINT>(lines, (UINT)page);
  int top = s->top - notches * std::max(1, step);
  s = nullptr;
  scroll_to(h, top);
}

// Header notifications reach the list view's parent too; the list view acts on some.
LRESULT on_header_notify(HWND h, WPARAM wp, NMHDR* hdr) {
  HWND p = GetParent(h);
  LRESULT r = p ? SendMessageA(p, WM_NOTIFY, wp, (LPARAM)hdr) : 0;
  auto* nm = (NMHEADERA*)hdr;
  switch (hdr->code) {
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
      update_layout(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
      if (!(style_of(h) & LVS_NOSORTHEADER)) notify_lv(h, LVN_COLUMNCLICK, -1, nm->iItem, 0, 0, 0, POINT{0, 0}, 0);
      return 0;
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
      if (!r) set_column_width(h, nm->iItem, LVSCW_AUTOSIZE);
      return 0;
    case HDN_BEGINDRAG:
      if (!(states().get(h)->ex & LVS_EX_HEADERDRAGDROP)) return TRUE;
      return r;
    case HDN_ENDDRAG:
      InvalidateRect(h, nullptr, TRUE);
      return r;
  }
  return r;
}

HWND create_header(HWND h) {
  DWORD style = style_of(h);
  DWORD hs = WS_CHILD | HDS_HORZ | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) |
             ((style & LVS_NOCOLUMNHEADER) ? HDS_HIDDEN : WS_VISIBLE);
  return CreateWindowExA(0, WC_HEADERA, "", hs, 0, 0, 0, 0, h, nullptr, (HINSTANCE)GetWindowLongPtrA(h, GWLP_HINSTANCE),
                         nullptr);
}

void set_focus_state(HWND h, bool focus) {
  auto s = states().get(h);
  s->has_focus = focus;
  s = nullptr;
  NMHDR nm{};
  send_notify(h, &nm, focus ? NM_SETFOCUS : NM_KILLFOCUS);
  InvalidateRect(h, nullptr, TRUE);
}

LRESULT CALLBACK listview_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_CREATE && msg != WM_NCDESTROY && !leaves_layout(msg)) flush_layout(h);
  switch (msg) {
    case WM_SETREDRAW: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      states().get(h)->redraw_off = !wp;
      if (wp) flush_layout(h);
      return r;
    }
    case WM_CREATE: {
      auto s = states().get(h);
      s->bk = GetSysColor(COLOR_WINDOW);
      s->text = GetSysColor(COLOR_WINDOWTEXT);
      s->header = create_header(h);
      s = nullptr;
      measure(h);
      update_layout(h);
      return 0;
    }
    case WM_DESTROY: delete_all(h); break;
    case WM_NCDESTROY: states().drop(h); break;
    case WM_SIZE:
      update_layout(h);
      InvalidateRect(h, nullptr, TRUE);
      break;
    case WM_WINDOWPOSCHANGED: {
      measure(h);
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      update_layout(h);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_STYLECHANGED: {
      auto s = states().get(h);
      DWORD style = style_of(h);
      if (s->header) {
        DWORD hs = (DWORD)GetWindowLongA(s->header, GWL_STYLE);
        DWORD ns = (style & LVS_NOSORTHEADER) ? (hs & ~HDS_BUTTONS) : (hs | HDS_BUTTONS);
        ns = (style & LVS_NOCOLUMNHEADER) ? (ns | HDS_HIDDEN) : (ns & ~HDS_HIDDEN);
        if (ns != hs) SetWindowLongA(s->header, GWL_STYLE, (LONG)ns);
      }
      s->row_h = 0;
      s = nullptr;
      if (wp == (WPARAM)GWL_STYLE) measure(h);
      update_layout(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFONT: {
      auto s = states().get(h);
      s->font = (HFONT)wp;
      s->row_h = 0;
      HWND hdr = s->header;
      s = nullptr;
      if (hdr) SendMessageA(hdr, WM_SETFONT, wp, lp);
      measure(h);
      update_layout(h);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ERASEBKGND: {
      auto s = states().get(h);
      if ((s->ex & LVS_EX_DOUBLEBUFFER) || s->bk == CLR_NONE) return 1;
      RECT cr;
      GetClientRect(h, &cr);
      fill((HDC)wp, cr, s->bk);
      return 1;
    }
    case WM_PAINT: {
      RECT cr;
      GetClientRect(h, &cr);
      if (wp) {
        // into the caller's DC: the rows its clipping leaves drawable
        RECT box, clip = cr;
        if (GetClipBox((HDC)wp, &box) != ERROR && !IntersectRect(&clip, &cr, &box)) return 0;
        paint(h, (HDC)wp, clip);
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT clip = ps.rcPaint;
      if (IsRectEmpty(&clip)) clip = cr;
      paint(h, dc, clip);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT cr;
      GetClientRect(h, &cr);
      if (lp & PRF_ERASEBKGND) SendMessageA(h, WM_ERASEBKGND, wp, 0);
      paint(h, (HDC)wp, cr);
      return 0;
    }
    case WM_SETFOCUS: set_focus_state(h, true); return 0;
    case WM_KILLFOCUS: set_focus_state(h, false); return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: on_key(h, (UINT)wp); return 0;
    case WM_CHAR: on_char(h, (char)wp); return 0;
    case WM_LBUTTONDOWN: on_button_down(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, wp, false); return 0;
    case WM_LBUTTONDBLCLK: on_button_down(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, wp, true); return 0;
    case WM_MOUSEMOVE: on_mouse_move(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_LBUTTONUP: on_button_up(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
    case WM_CAPTURECHANGED: {
      auto s = states().get(h);
      if ((HWND)lp != h) s->tracking = false;
      return 0;
    }
    case WM_RBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      auto s = states().get(h);
      int i = hit_test(h, *s, pt, false).iItem;
      bool sel = i >= 0 && (s->items[(size_t)i].state & LVIS_SELECTED);
      s = nullptr;
      if (i >= 0 && !sel) {
        select_only(h, i);
        states().get(h)->mark = i;
      } else if (i >= 0) {
        set_state(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
      } else if (!(wp & (MK_CONTROL | MK_SHIFT))) {
        clear_others(h, -1, LVIS_SELECTED);
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      auto s = states().get(h);
      LVHITTESTINFO hi = hit_test(h, *s, pt, true);
      s = nullptr;
      notify_activate(h, NM_RCLICK, hi.iItem, hi.iSubItem, pt);
      break;  // the default procedure sends WM_CONTEXTMENU
    }
    case WM_VSCROLL: on_vscroll(h, wp, lp); return 0;
    case WM_HSCROLL: on_hscroll(h, wp, lp); return 0;
    case WM_MOUSEWHEEL: on_wheel(h, GET_WHEEL_DELTA_WPARAM(wp)); return 0;
    case WM_NOTIFY: {
      auto* hdr = (NMHDR*)lp;
      auto s = states().get(h);
      if (hdr && s->header && hdr->hwndFrom == s->header) {
        s = nullptr;
        return on_header_notify(h, wp, hdr);
      }
      break;
    }
    case WM_DRAWITEM: {
      // owner-drawn header items are drawn by the list view's parent
      auto* di = (DRAWITEMSTRUCT*)lp;
      if (di && di->CtlType == ODT_HEADER)
        if (HWND p = GetParent(h)) return SendMessageA(p, WM_DRAWITEM, wp, lp);
      break;
    }

    // ---- list view messages ----
    case LVM_GETBKCOLOR: return (LRESULT)states().get(h)->bk;
    case LVM_SETBKCOLOR: states().get(h)->bk = (COLORREF)lp; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return (LRESULT)states().get(h)->text;
    case LVM_SETTEXTCOLOR: states().get(h)->text = (COLORREF)lp; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return (LRESULT)states().get(h)->textbk;
    case LVM_SETTEXTBKCOLOR: states().get(h)->textbk = (COLORREF)lp; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETIMAGELIST: return (wp <= LVSIL_STATE) ? (LRESULT)states().get(h)->il[wp] : 0;
    case LVM_SETIMAGELIST: {
      if (wp > LVSIL_STATE) return 0;
      auto s = states().get(h);
      HIMAGELIST old = s->il[wp];
      s->il[wp] = (HIMAGELIST)lp;
      s->row_h = 0;
      s = nullptr;
      update_layout(h);
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case LVM_GETITEMCOUNT: return count(*states().get(h));
    case LVM_GETITEMA: return get_item(h, (LVITEMA*)lp);
    case LVM_SETITEMA: return set_item(h, (const LVITEMA*)lp);
    case LVM_INSERTITEMA: return insert_item(h, (const LVITEMA*)lp);
    case LVM_DELETEITEM: return delete_item(h, (int)wp);
    case LVM_DELETEALLITEMS: return delete_all(h);
    case LVM_GETCALLBACKMASK: return (LRESULT)states().get(h)->callback_mask;
    case LVM_SETCALLBACKMASK: states().get(h)->callback_mask = (UINT)wp; return TRUE;
    case LVM_GETNEXTITEM: return next_item(*states().get(h), (int)wp, (UINT)LOWORD(lp));
    case LVM_FINDITEMA: return find_item(h, (int)wp, (const LVFINDINFOA*)lp);
    case LVM_GETITEMRECT: {
      auto* r = (RECT*)lp;
      if (!r) return FALSE;
      auto s = states().get(h);
      return item_rect(h, *s, (int)wp, r->left, r);
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = (RECT*)lp;
      if (!r) return FALSE;
      auto s = states().get(h);
      return subitem_rect(h, *s, (int)wp, r->top, r->left, r);
    }
    case LVM_GETITEMPOSITION: {
      auto* pt = (POINT*)lp;
      auto s = states().get(h);
      RECT r;
      if (!pt || !item_rect(h, *s, (int)wp, LVIR_BOUNDS, &r)) return FALSE;
      *pt = POINT{r.left, r.top};
      return TRUE;
    }
    case LVM_SETITEMPOSITION:
    case LVM_SETITEMPOSITION32: return FALSE;
    case LVM_GETSTRINGWIDTHA: return lp ? text_width(h, (LPCSTR)lp) : 0;
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* hi = (LVHITTESTINFO*)lp;
      if (!hi) return -1;
      auto s = states().get(h);
      LVHITTESTINFO r = hit_test(h, *s, hi->pt, msg == LVM_SUBITEMHITTEST);
      hi->flags = r.flags;
      hi->iItem = r.iItem;
      if (msg == LVM_SUBITEMHITTEST) hi->iSubItem = r.iSubItem;
      return r.iItem;
    }
    case LVM_ENSUREVISIBLE: {
      auto s = states().get(h);
      if (!valid(*s, (int)wp)) return FALSE;
      s = nullptr;
      ensure_visible(h, (int)wp);
      return TRUE;
    }
    case LVM_SCROLL: {
      auto s = states().get(h);
      int rh = row_height(h, *s);
      int dy = (int)lp, dx = (int)wp;
      int rows = dy >= 0 ? (dy + rh / 2) / rh : -((-dy + rh / 2) / rh);
      int top = s->top, x = s->xoff;
      s = nullptr;
      if (rows) scroll_to(h, top + rows);
      if (dx) scroll_x(h, x + dx);
      return TRUE;
    }
    case LVM_REDRAWITEMS: {
      int first = std::max(0, (int)wp), last = (int)lp;
      auto s = states().get(h);
      last = std::min(last, count(*s) - 1);
      int page_end = s->top + page_rows(h, *s);
      first = std::max(first, s->top);
      last = std::min(last, page_end);
      s = nullptr;
      for (int i = first; i <= last; ++i) invalidate_row(h, i);
      return TRUE;
    }
    case LVM_UPDATE: invalidate_row(h, (int)wp); return TRUE;
    case LVM_ARRANGE: return TRUE;
    case LVM_EDITLABELA:
    case LVM_GETEDITCONTROL:
    case LVM_CREATEDRAGIMAGE: return 0;
    case LVM_GETCOLUMNA: return get_column(h, (int)wp, (LVCOLUMNA*)lp);
    case LVM_SETCOLUMNA: return set_column(h, (int)wp, (const LVCOLUMNA*)lp);
    case LVM_INSERTCOLUMNA: return insert_column(h, (int)wp, (const LVCOLUMNA*)lp);
    case LVM_DELETECOLUMN: return delete_column(h, (int)wp);
    case LVM_GETCOLUMNWIDTH: return column_width(h, (int)wp);
    case LVM_SETCOLUMNWIDTH: return set_column_width(h, (int)wp, (int)(short)LOWORD(lp));
    case LVM_GETHEADER: return (LRESULT)states().get(h)->header;
    case LVM_GETVIEWRECT: {
      auto* r = (RECT*)lp;
      if (!r) return FALSE;
      auto s = states().get(h);
      *r = RECT{0, 0, total_width(*s), count(*s) * row_height(h, *s)};
      return TRUE;
    }
    case LVM_GETTOPINDEX: return states().get(h)->top;
    case LVM_GETCOUNTPERPAGE: {
      auto s = states().get(h);
      return page_rows(h, *s);
    }
    case LVM_GETORIGIN: {
      if (auto* pt = (POINT*)lp) *pt = POINT{0, 0};
      return FALSE;  // report view has no origin
    }
    case LVM_SETITEMSTATE: {
      auto* lv = (const LVITEMA*)lp;
      if (!lv) return FALSE;
      int i = (int)wp;
      if (i != -1) return set_state(h, i, lv->state, lv->stateMask);
      if (lv->state & lv->stateMask & LVIS_FOCUSED) return FALSE;  // one item holds the focus
      if ((lv->state & lv->stateMask & LVIS_SELECTED) && (style_of(h) & LVS_SINGLESEL)) return FALSE;
      BOOL ok = TRUE;
      for (int j = 0; j < count(*states().get(h)); ++j)
        if (!set_state(h, j, lv->state, lv->stateMask)) ok = FALSE;
      return ok;
    }
    case LVM_GETITEMSTATE: {
      auto s = states().get(h);
      int i = (int)wp;
      return valid(*s, i) ? (LRESULT)(s->items[(size_t)i].state & (UINT)lp) : 0;
    }
    case LVM_GETITEMTEXTA: {
      auto* lv = (LVITEMA*)lp;
      if (!lv) return 0;
      auto s = states().get(h);
      if (!valid(*s, (int)wp) || lv->iSubItem < 0) {
        if (lv->pszText && lv->cchTextMax > 0) lv->pszText[0] = 0;
        return 0;
      }
      s = nullptr;
      return copy_text_bounded(text_of(h, (int)wp, lv->iSubItem), lv->pszText, lv->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
      auto* lv = (const LVITEMA*)lp;
      if (!lv) return FALSE;
      LVITEMA t{};
      t.mask = LVIF_TEXT;
      t.iItem = (int)wp;
      t.iSubItem = lv->iSubItem;
      t.pszText = lv->pszText;
      return set_item(h, &t);
    }
    case LVM_SETITEMCOUNT: {
      auto s = states().get(h);
      int n = (int)std::clamp<WPARAM>(wp, 0, kMaxVirtualItems);
      if (style_of(h) & LVS_OWNERDATA) {
        try {
          s->items.resize((size_t)n);
        } catch (const std::bad_alloc&) {
          return FALSE;
        }
        if (s->mark >= n) s->mark = -1;
        s = nullptr;
        update_layout(h);
        InvalidateRect(h, nullptr, TRUE);
      }  // otherwise a hint only: rows are kept in blocks
      return TRUE;
    }
    case LVM_SORTITEMS: return sort_items(h, (PFNLVCOMPARE)lp, (LPARAM)wp, false);
    case LVM_SORTITEMSEX: return sort_items(h, (PFNLVCOMPARE)lp, (LPARAM)wp, true);
    case LVM_GETSELECTEDCOUNT: {
      auto s = states().get(h);
      int n = 0;
      for (const Item& it : s->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_GETITEMSPACING: {
      auto s = states().get(h);
      return MAKELONG(0, row_height(h, *s));
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return set_ex_style(h, (DWORD)wp, (DWORD)lp);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return (LRESULT)states().get(h)->ex;
    case LVM_SETCOLUMNORDERARRAY: {
      HWND hdr = states().get(h)->header;
      BOOL ok = (BOOL)SendMessageA(hdr, HDM_SETORDERARRAY, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return ok;
    }
    case LVM_GETCOLUMNORDERARRAY: return SendMessageA(states().get(h)->header, HDM_GETORDERARRAY, wp, lp);
    case LVM_SETHOTITEM: {
      auto s = states().get(h);
      int old = s->hot;
      s->hot = (int)wp;
      return old;
    }
    case LVM_GETHOTITEM: return states().get(h)->hot;
    case LVM_GETSELECTIONMARK: return states().get(h)->mark;
    case LVM_SETSELECTIONMARK: {
      auto s = states().get(h);
      int old = s->mark;
      s->mark = valid(*s, (int)lp) ? (int)lp : -1;
      return old;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_listview_class() {
  register_control_class(WC_LISTVIEWA, listview_proc, CS_DBLCLKS);
}

ControlClassRegistrar reg(register_listview_class);

}  // namespace
