// The tree view control ("SysTreeView32"): items, expand and collapse, selection, check
// boxes, lines and buttons, custom draw, keyboard and mouse, vertical scrolling.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/commctrl.h"
#include "plat/winnls.h"

using namespace plat::user;

namespace {

// A marker below the callback value I_CHILDRENCALLBACK (-1), so it cannot be mistaken for it or
// for a count of zero or more. It means the answer comes from the kids list.
constexpr int kChildrenAuto = -2;

// One node. Tree::items owns it; parent and kids are plain pointers that insert and drop_subtree
// keep in agreement.
struct Item {
  // The HTREEITEM given to the application is this number cast to a handle, not an address, so an
  // outdated handle fails its lookup in find instead of being dereferenced. 0 stands for no item
  // and is also the id of the hidden root.
  UINT_PTR id = 0;
  Item* parent = nullptr;  // the hidden root for top-level items
  std::vector<Item*> kids;
  std::string text;
  // When set, text stays empty and item_text asks the parent window each time the text is needed.
  bool text_cb = false;
  int image = 0, selimage = 0;
  UINT state = 0;
  LPARAM param = 0;
  // Either a count supplied by the application, I_CHILDRENCALLBACK to ask the parent, or
  // kChildrenAuto.
  int children = kChildrenAuto;
  int integral = 1;
  int width = -1;  // measured text width, -1 until measured (callback texts are not kept)
};

// Level 0 is a top-level item. The pointer is good until the next deletion, so code that notifies
// the parent while holding rows has to check Tree::gen.
struct Row {
  Item* it;
  int level;
};

// State of one control window. Handlers hold it through a shared pointer while they send
// notifications, because the parent may destroy the window from inside one.
struct Tree {
  Item root;
  // Items sit behind unique_ptr, so their addresses survive a rehash of the map and the raw
  // pointers in kids and parent stay good until the item is erased.
  std::unordered_map<UINT_PTR, std::unique_ptr<Item>> items;
  // Counts upward and is not wound back on deletion, so an old handle does not come to name a
  // newer item.
  UINT_PTR next_id = 1;
  // Stored as ids rather than pointers: after a deletion a lookup gives null instead of a dangling
  // pointer. 0 means none.
  UINT_PTR caret = 0, drop = 0, top = 0, hot = 0;
  // Row number of the item in top. It serves as the fallback position when that item has been
  // deleted or hidden by a collapse.
  int top_index = 0;
  int hpos = 0;  // horizontal scroll, pixels
  int indent = 19;
  int height = 0;  // 0: from the font
  // CLR_NONE for bk and text, and CLR_DEFAULT for line, mean that paint picks the system colour at
  // draw time.
  COLORREF bk = CLR_NONE, text = CLR_NONE, line = CLR_DEFAULT;
  HIMAGELIST normal = nullptr, state_il = nullptr;
  // font belongs to whoever sent WM_SETFONT and is not deleted here. bold is made by this control
  // on first use and has to be deleted when the font changes and when the window goes.
  HFONT font = nullptr, bold = nullptr;
  bool focus = false;
  // Set at the start of WM_DESTROY so that delete_all leaves out the scroll bar and repaint work.
  bool destroyed = false;
  // TrackMouseEvent delivers one WM_MOUSELEAVE per request. This flag avoids repeating the request
  // on each move and is cleared when the message arrives.
  bool tracking_leave = false;
  unsigned gen = 0;  // counts insertions and deletions: pointers held across a notification check it
};

CtlStates<Tree>& states() {
  static CtlStates<Tree> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

// Null, unknown and deleted handles all give null. TVI_ROOT is not in the map either, so callers
// that accept it test for it before calling.
Item* find(Tree& t, HTREEITEM h) {
  if (!h) return nullptr;
  auto it = t.items.find((UINT_PTR)h);
  return it == t.items.end() ? nullptr : it->second.get();
}
Item* find(Tree& t, UINT_PTR id) { return find(t, (HTREEITEM)id); }
// The hidden root has id 0, so it comes out as a null handle, just as a null pointer does.
HTREEITEM handle(const Item* it) { return it ? (HTREEITEM)it->id : nullptr; }

// Linear search among the siblings. The item must have a parent, so this must not be called on the
// hidden root.
int index_in_parent(const Item* it) {
  auto& v = it->parent->kids;
  return (int)(std::find(v.begin(), v.end(), it) - v.begin());
}
// Answers from stored data without asking the parent. I_CHILDRENCALLBACK would count as yes here,
// which is why has_kids deals with that value first.
bool has_children(const Item* it) {
  if (it->children == kChildrenAuto) return !it->kids.empty();
  return it->children != 0;
}
bool expanded(const Item* it) { return (it->state & TVIS_EXPANDED) != 0; }
// Strict test: an item is not its own ancestor, and a null item has none.
bool is_ancestor(const Item* anc, const Item* it) {
  for (const Item* p = it ? it->parent : nullptr; p; p = p->parent)
    if (p == anc) return true;
  return false;
}

// The items shown, top to bottom: every item whose ancestors are all expanded.
std::vector<Row> rows(Tree& t) {
  std::vector<Row> out;
  struct Walk {
    static void go(std::vector<Row>& out, const Item* p, int lv) {
      for (Item* k : p->kids) {
        out.push_back(Row{k, lv});
        // A collapsed item's subtree is skipped whole, even where items deeper down still carry
        // the expanded flag.
        if (expanded(k)) go(out, k, lv + 1);
      }
    }
  };
  Walk::go(out, &t.root, 0);
  return out;
}
// Gives -1 for an item hidden under a collapsed ancestor, and for null.
int row_of(const std::vector<Row>& rs, const Item* it) {
  for (size_t i = 0; i < rs.size(); ++i)
    if (rs[i].it == it) return (int)i;
  return -1;
}

HFONT font_of(Tree& t) { return control_font(t.font); }

// Built from the current font with just the weight changed, then cached. WM_SETFONT throws the
// cached copy away so that the next call copies the new font.
HFONT bold_font(Tree& t) {
  if (!t.bold) {
    LOGFONTA lf{};
    GetObjectA(font_of(t), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    t.bold = CreateFontIndirectA(&lf);
  }
  return t.bold;
}

// Text height plus 3, at least 16, and at least one pixel more than the image height. A font of
// height 13 with no external leading gives 16; adding 32-pixel images gives 33.
int natural_height(HWND h, Tree& t) {
  TEXTMETRICA tm = font_metrics(h, font_of(t));
  int ht = std::max<int>(tm.tmHeight + tm.tmExternalLeading + 3, 16);
  int cx = 0, cy = 0;
  if (t.normal && ImageList_GetIconSize(t.normal, &cx, &cy)) ht = std::max(ht, cy + 1);
  return ht;
}
int item_height(HWND h, Tree& t) {
  if (t.height > 0) return t.height;
  int ht = natural_height(h, t);
  // Rounds down to an even height unless the style allows odd ones: 33 becomes 32. An explicit
  // height returned above was already rounded by TVM_SETITEMHEIGHT.
  if (!(style_of(h) & TVS_NONEVENHEIGHT)) ht &= ~1;
  return ht;
}

// Counts whole rows: a client area 100 pixels high with 16-pixel rows gives 6. The result is 0
// when not even one row fits, so callers that step or divide the list by pages raise it to 1.
int page_rows(HWND h, Tree& t) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(0, (int)(rc.bottom - rc.top) / item_height(h, t));
}

// Keeps the first visible item valid and the scroll bar in step with it.
int content_width(HWND h, Tree& t, const std::vector<Row>& rs);

// The item in top is the anchor, not its row number, so inserting or deleting rows above it leaves
// the same item at the top of the window.
void update_scroll(HWND h, Tree& t) {
  auto rs = rows(t);
  int n = (int)rs.size();
  Item* top = find(t, t.top);
  int idx = top ? row_of(rs, top) : -1;
  // The anchor is deleted or hidden, so stay near the old position.
  if (idx < 0) idx = t.top_index;
  int page = page_rows(h, t);
  // Stops the list from scrolling past its end: 20 rows with a page of 6 allow a top row of at
  // most 14.
  idx = std::clamp(idx, 0, std::max(0, n - std::max(page, 1)));
  t.top_index = idx;
  t.top = n ? rs[idx].it->id : 0;
  if (style_of(h) & TVS_NOSCROLL) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), (UINT)page, idx, 0};
  // Windows hides a scroll bar whose range is empty, which is wanted when the rows fit on one
  // page.
  if (n <= page) si.nMax = 0, si.nPage = 0, si.nPos = 0;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  if (style_of(h) & TVS_NOHSCROLL) {
    t.hpos = 0;
    return;
  }
  // Read after the vertical bar was set, because showing or hiding that bar changes the client
  // width.
  RECT rc;
  GetClientRect(h, &rc);
  int cw = std::max<int>(rc.right - rc.left, 1);
  // Measures the shown rows, so items with callback text cause TVN_GETDISPINFO to be sent from
  // inside a scroll update.
  int width = content_width(h, t, rs);
  // Pulls the view back when the content has become narrower, for example after a collapse.
  t.hpos = std::clamp(t.hpos, 0, std::max(0, width - cw));
  SCROLLINFO hs{sizeof hs, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, width - 1), (UINT)cw, t.hpos, 0};
  if (width <= cw) hs.nMax = 0, hs.nPage = 0, hs.nPos = 0;
  SetScrollInfo(h, SB_HORZ, &hs, TRUE);
}

// Accepts out-of-range rows and clamps them, so callers can pass top_index - 1 at the top or a
// huge number to reach the end.
void set_top_index(HWND h, Tree& t, int idx) {
  auto rs = rows(t);
  if (rs.empty()) return;
  int page = std::max(page_rows(h, t), 1);
  idx = std::clamp(idx, 0, std::max(0, (int)rs.size() - page));
  // Both the row and the item must match. After an insertion above, the same row number can belong
  // to a different item.
  if (idx == t.top_index && t.top == rs[idx].it->id) return;
  t.top_index = idx;
  // Has to be set before update_scroll, which works out the position again from this id.
  t.top = rs[idx].it->id;
  update_scroll(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

// To be called after a change that adds, removes, hides or resizes rows; a change of looks alone
// needs just the invalidation.
void changed(HWND h, Tree& t) {
  update_scroll(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

// ---- notifications



void fill_nm_item(TVITEMA& tv, const Item* it) {
  tv = TVITEMA{};
  // A null item leaves the structure zeroed with an empty mask, which is how a selection change
  // from or to nothing is reported.
  if (!it) return;
  tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.hItem = handle(it);
  tv.state = it->state;
  tv.stateMask = 0xFFFF;
  tv.lParam = it->param;
  tv.iImage = it->image;
  tv.iSelectedImage = it->selimage;
}

// Copies the item data into the message before sending and does not touch the items afterwards.
// The parent may delete them while it handles the message, so callers look them up again by id.
// For the "-ING" codes a nonzero result means the parent refuses.
LRESULT notify_tv(HWND h, UINT code, UINT action, const Item* old_it, const Item* new_it, POINT pt = {0, 0}) {
  NMTREEVIEWA nm{};
  nm.action = action;
  fill_nm_item(nm.itemOld, old_it);
  fill_nm_item(nm.itemNew, new_it);
  nm.ptDrag = pt;
  return send_notify(h, &nm.hdr, code);
}

// Asks the parent for the callback fields of an item.
TVITEMA dispinfo(HWND h, Item* it, UINT mask) {
  // The stored values go in first, so a field the parent leaves alone comes back as stored. The
  // answer is returned but not saved, and the next need asks again.
  NMTVDISPINFOA di{};
  di.item.mask = mask;
  di.item.hItem = handle(it);
  di.item.state = it->state;
  di.item.lParam = it->param;
  di.item.iImage = it->image;
  di.item.iSelectedImage = it->selimage;
  di.item.cChildren = it->children;
  send_notify(h, &di.hdr, TVN_GETDISPINFOA);
  return di.item;
}

bool has_kids(HWND h, Item* it) {
  // A parent that does not answer leaves the value at -1, which counts as having children.
  if (it->children == I_CHILDRENCALLBACK) return dispinfo(h, it, TVIF_CHILDREN).cChildren != 0;
  return has_children(it);
}

// The text of an item, asking the parent for callback texts.
std::string item_text(HWND h, Item* it) {
  if (!it->text_cb) return it->text;
  // The parent may either write into this buffer or point pszText at a string of its own, so the
  // result is read through pszText and not from buf.
  char buf[1024] = {0};
  NMTVDISPINFOA di{};
  di.item.mask = TVIF_TEXT;
  di.item.hItem = handle(it);
  di.item.state = it->state;
  di.item.lParam = it->param;
  di.item.pszText = buf;
  di.item.cchTextMax = sizeof buf;
  send_notify(h, &di.hdr, TVN_GETDISPINFOA);
  // A null pointer, or the callback marker still in place, is no string and must not be read.
  if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACKA) return std::string();
  // Copies at most 1023 characters, so the parent's string need not outlive this call.
  return std::string(di.item.pszText, strnlen(di.item.pszText, sizeof buf - 1));
}

// ---- geometry of a row

struct Geo {
  // Horizontal positions are client coordinates with the scroll offset already taken off, so they
  // can be negative. A width of 0 means that part is absent.
  int button_l = 0;  // the column of the button and the lines, one indent wide
  int state_l = 0, state_w = 0;
  int image_l = 0, image_w = 0;
  int text_l = 0, text_w = 0;
  bool root_lines = false;
};

// Fixed text is measured once and kept in the item; s is ignored when the stored width is used.
// Whatever changes the text, the bold flag or the font has to set width back to -1. Callback text
// is measured on each call because it can differ each time.
int text_width(HWND h, Tree& t, Item* it, const std::string& s) {
  if (!it->text_cb && it->width >= 0) return it->width;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, (it->state & TVIS_BOLD) ? bold_font(t) : font_of(t));
  SIZE sz{};
  GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &sz);
  // The old font goes back before the DC is released, so the control's font does not stay selected
  // in it.
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  if (!it->text_cb) it->width = sz.cx;
  return sz.cx;
}

// State index 0 means the item has no state image, so such an item gets no space for one even when
// check boxes are on.
bool state_shown(HWND h, Tree& t, const Item* it) {
  if (!(it->state & TVIS_STATEIMAGEMASK)) return false;
  return t.state_il || (style_of(h) & TVS_CHECKBOXES);
}

// Lays a row out from left to right: button column, state image, image, text. With root lines, an
// indent of 19, 16-pixel images and no state image, level 1 gives col 2, button_l 19, image_l 38
// and text_l 57. paint, hit_test, content_width and TVM_GETITEMRECT all use it, so drawing and
// clicking agree.
Geo geometry(HWND h, Tree& t, Item* it, int level, bool with_text = true) {
  DWORD st = style_of(h);
  Geo g;
  // Without this style top-level items get no button column: button_l comes out one indent left of
  // the content, so paint and hit_test both test for level 0 before they use it.
  g.root_lines = (st & TVS_LINESATROOT) && (st & (TVS_HASLINES | TVS_HASBUTTONS));
  int col = level + (g.root_lines ? 1 : 0);
  g.button_l = (col - 1) * t.indent;
  int x = col * t.indent;
  int sw = 0, sh = 0;
  if (t.state_il) ImageList_GetIconSize(t.state_il, &sw, &sh);
  else if (st & TVS_CHECKBOXES) sw = 16;
  g.state_l = x;
  if (sw && state_shown(h, t, it)) {
    g.state_w = sw;
    x += sw;
  }
  int iw = 0, ih = 0;
  if (t.normal && ImageList_GetIconSize(t.normal, &iw, &ih)) {
    g.image_l = x;
    g.image_w = iw;
    x += iw + 3;
  } else {
    g.image_l = x;
  }
  g.text_l = x;
  // The extra 4 pixels are a margin of 2 on either side of the text; paint starts the text 2
  // pixels in.
  if (with_text) g.text_w = text_width(h, t, it, item_text(h, it)) + 4;
  // The offset is taken off at the end so that the additions above work in unscrolled coordinates.
  g.button_l -= t.hpos;
  g.state_l -= t.hpos;
  g.image_l -= t.hpos;
  g.text_l -= t.hpos;
  return g;
}

// The width of the widest shown row, unscrolled.
int content_width(HWND h, Tree& t, const std::vector<Row>& rs) {
  int w = 0;
  for (auto& r : rs) {
    Geo g = geometry(h, t, r.it, r.level);
    // Adding hpos back undoes the scrolling in text_l. Otherwise the total width would shrink as
    // the user scrolls right.
    w = std::max(w, g.text_l + t.hpos + g.text_w);
  }
  return w;
}

// ---- selection and expansion

// Moves the caret; false when the parent cancels.
bool select_caret(HWND h, Tree& t, Item* it, UINT action) {
  Item* old = find(t, t.caret);
  // Selecting the current caret item again succeeds without a notification. A null item is allowed
  // and clears the selection.
  if (old == it) return true;
  // Ids outlive the notification below; the pointers may not.
  UINT_PTR old_id = old ? old->id : 0, new_id = it ? it->id : 0;
  if (notify_tv(h, TVN_SELCHANGINGA, action, old, it)) return false;
  old = find(t, old_id);
  it = find(t, new_id);
  // The parent deleted the new item while being asked, so the old selection stays as it was. A
  // vanished old item does no harm and is reported as null.
  if (new_id && !it) return false;
  if (old) old->state &= ~TVIS_SELECTED;
  if (it) it->state |= TVIS_SELECTED;
  // Updated before TVN_SELCHANGED goes out, so a parent that asks for the caret from its handler
  // gets the new item.
  t.caret = new_id;
  InvalidateRect(h, nullptr, TRUE);
  notify_tv(h, TVN_SELCHANGEDA, action, old, it);
  return true;
}

// Needed ahead of its definition because collapsing with TVE_COLLAPSERESET deletes the children.
void delete_item(HWND h, Tree& t, Item* it);

// Expands or collapses; user actions always notify, messages only on the first expansion.
bool expand(HWND h, Tree& t, Item* it, UINT code, bool user) {
  if (!it) return false;
  // The low two bits hold the action and TVE_COLLAPSERESET is a separate flag above them. Toggle
  // is turned into expand or collapse here, so the code below handles just those two.
  UINT op = code & 3;
  bool is_exp = expanded(it);
  if (op == TVE_TOGGLE) op = is_exp ? TVE_COLLAPSE : TVE_EXPAND;
  if (op == TVE_EXPAND) {
    if (is_exp) return true;
    // Asks has_kids rather than looking at the list: an application can declare children and add
    // them while it handles TVN_ITEMEXPANDING.
    if (!has_kids(h, it)) return false;
    // TVIS_EXPANDEDONCE quiets later expansions by message. Those made by the user are still
    // announced.
    bool send = user || !(it->state & TVIS_EXPANDEDONCE);
    UINT_PTR id = it->id;
    if (send && notify_tv(h, TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, it)) return false;
    if (!(it = find(t, id))) return false;
    it->state |= TVIS_EXPANDED;
    bool first = !(it->state & TVIS_EXPANDEDONCE);
    it->state |= TVIS_EXPANDEDONCE;
    changed(h, t);
    if (send || first) notify_tv(h, TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, it);
    return true;
  }
  if (op != TVE_COLLAPSE) return false;
  UINT_PTR id = it->id;
  // Already collapsed, so there is nothing to change and the result tells whether the item has
  // children. With TVE_COLLAPSERESET the work goes on, since the children are still to be deleted.
  if (!is_exp && !(code & TVE_COLLAPSERESET)) return has_kids(h, it);
  if (is_exp && user && notify_tv(h, TVN_ITEMEXPANDINGA, TVE_COLLAPSE, nullptr, it)) return false;
  if (!(it = find(t, id))) return false;
  it->state &= ~TVIS_EXPANDED;
  if (code & TVE_COLLAPSERESET) {
    // Cleared so that the next expansion notifies the parent again and gives it the chance to
    // refill the item.
    it->state &= ~TVIS_EXPANDEDONCE;
    while (!it->kids.empty()) {
      delete_item(h, t, it->kids.back());
      // Deleting a child notifies the parent, which may delete this item too, so it is looked up
      // again in each round.
      if (!(it = find(t, id))) return true;
    }
  }
  changed(h, t);
  if (is_exp && user) notify_tv(h, TVN_ITEMEXPANDEDA, TVE_COLLAPSE, nullptr, it);
  // a caret hidden by the collapse moves to the collapsed item
  if ((it = find(t, id)) && is_ancestor(it, find(t, t.caret))) select_caret(h, t, it, TVC_UNKNOWN);
  return true;
}

// Expands the ancestors of an item; true when something had to be expanded.
bool expand_ancestors(HWND h, Tree& t, Item* it) {
  // Collected from the item upward and expanded in reverse, outermost first. Ids are kept because
  // each expansion may notify the parent and change the tree.
  std::vector<UINT_PTR> chain;
  for (Item* p = it->parent; p && p != &t.root; p = p->parent) chain.push_back(p->id);
  bool any = false;
  for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
    Item* p = find(t, *i);
    if (p && !expanded(p)) {
      expand(h, t, p, TVE_EXPAND, false);
      // Records that a collapsed ancestor was found, even if the parent refuses its expansion.
      any = true;
    }
  }
  return any;
}

// Scrolls so that the item is on screen; true when it scrolled.
bool scroll_into_view(HWND h, Tree& t, Item* it) {
  auto rs = rows(t);
  int r = row_of(rs, it);
  // An item under a collapsed ancestor has no row to scroll to; callers that need it shown use
  // expand_ancestors first.
  if (r < 0) return false;
  int page = std::max(page_rows(h, t), 1);
  int old = t.top_index;
  if (r < t.top_index) set_top_index(h, t, r);
  else if (r >= t.top_index + page) set_top_index(h, t, r - page + 1);
  return t.top_index != old;
}

bool ensure_visible(HWND h, Tree& t, Item* it) {
  UINT_PTR id = it->id;
  bool expanded_any = expand_ancestors(h, t, it);
  if (!(it = find(t, id))) return false;
  bool scrolled = scroll_into_view(h, t, it);
  // This is the result of TVM_ENSUREVISIBLE: true if the list scrolled and no ancestor had to be
  // expanded.
  return scrolled && !expanded_any;
}

// Select by the user: notifies, scrolls the item into view, single-expand.
void user_select(HWND h, Tree& t, Item* it, UINT action) {
  if (!it) return;
  UINT_PTR id = it->id;
  Item* old = find(t, t.caret);
  // Remembered before the caret moves, because single-expand below needs to know which item is
  // being left.
  UINT_PTR old_id = old ? old->id : 0;
  if (!select_caret(h, t, it, action)) return;
  if (!(it = find(t, id))) return;
  if (style_of(h) & TVS_SINGLEEXPAND) {
    Item* o = find(t, old_id);
    // The item left behind is collapsed unless it contains the new one, because collapsing it
    // would then hide the new selection.
    if (o && o != it && expanded(o) && !is_ancestor(o, it)) expand(h, t, o, TVE_COLLAPSE, true);
    if ((it = find(t, id))) expand(h, t, it, TVE_EXPAND, true);
  }
  // Comes last because the collapse and expansion above move rows up or down.
  if ((it = find(t, id))) scroll_into_view(h, t, it);
}

// Steps through the state images starting from 1, going back to 1 after the last; index 0 means no
// box and is left alone.
void toggle_check(HWND h, Tree& t, Item* it) {
  UINT idx = (it->state & TVIS_STATEIMAGEMASK) >> 12;
  if (!idx) return;
  // Without an image list the built-in boxes count as three: 0 none, 1 unchecked, 2 checked. So 1
  // goes to 2, and 2 goes back to 1 because 2 + 1 reaches the count.
  int count = t.state_il ? ImageList_GetImageCount(t.state_il) : 3;
  idx = (int)idx + 1 >= count ? 1 : idx + 1;
  it->state = (it->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(idx);
  InvalidateRect(h, nullptr, TRUE);
}

// ---- insertion, deletion, sorting

Item* insert(HWND h, Tree& t, const TVINSERTSTRUCTA* is) {
  if (!is) return nullptr;
  // A null parent and TVI_ROOT both mean top level. An unknown handle makes the insertion fail
  // with a null result.
  Item* parent = (is->hParent == nullptr || is->hParent == TVI_ROOT) ? &t.root : find(t, is->hParent);
  if (!parent) return nullptr;
  // Held here until the item is linked in, so an early return frees it.
  auto owned = std::make_unique<Item>();
  Item* it = owned.get();
  it->id = t.next_id++;
  it->parent = parent;
  const TVITEMA& src = is->item;
  if (src.mask & TVIF_TEXT) {
    // The callback marker is a special pointer value and not a string, so it is tested before the
    // text is copied.
    if (src.pszText == LPSTR_TEXTCALLBACKA) it->text_cb = true;
    else if (src.pszText) it->text = src.pszText;
  }
  if (src.mask & TVIF_IMAGE) it->image = src.iImage;
  if (src.mask & TVIF_SELECTEDIMAGE) it->selimage = src.iSelectedImage;
  if (src.mask & TVIF_PARAM) it->param = src.lParam;
  if (src.mask & TVIF_CHILDREN) it->children = src.cChildren;
  // The selected flag goes together with Tree::caret, so a new item cannot bring it along;
  // selecting goes through select_caret.
  if (src.mask & TVIF_STATE) it->state = src.state & src.stateMask & ~TVIS_SELECTED;
  // iIntegral exists just in the extended structure, and this mask bit is the caller's word that
  // it passed one.
  if (src.mask & TVIF_INTEGRAL) it->integral = std::max(1, is->itemex.iIntegral);
  // State 1 is the unchecked box. An item inserted with its own state index keeps it.
  if ((style_of(h) & TVS_CHECKBOXES) && !(it->state & TVIS_STATEIMAGEMASK)) it->state |= INDEXTOSTATEIMAGEMASK(1);
  HTREEITEM after = is->hInsertAfter;
  // Appending is the default. It also applies when hInsertAfter is unknown or belongs to a
  // different parent.
  size_t pos = parent->kids.size();
  if (after == TVI_FIRST) {
    pos = 0;
  } else if (after == TVI_SORT) {
    // Inserts behind items whose text is equal: adding "b" to "a", "b", "c" passes the first two
    // and lands at position 2. This assumes the siblings are already in order; they are not sorted
    // here.
    std::string me = item_text(h, it);
    UINT_PTR pid = parent == &t.root ? 0 : parent->id;
    // Reading callback texts below hands control to the parent window. A changed count means that
    // the list and the parent pointer may no longer be what they were.
    unsigned gen = t.gen;
    pos = 0;
    while (pos < parent->kids.size() && lstrcmpiA(item_text(h, parent->kids[pos]).c_str(), me.c_str()) <= 0 &&
           t.gen == gen)
      ++pos;
    if (t.gen != gen) {  // the parent changed the tree while answering: append
      parent = pid ? find(t, pid) : &t.root;
      if (!parent) return nullptr;
      it->parent = parent;
      pos = parent->kids.size();
    }
  } else if (after != TVI_LAST && after != nullptr) {
    Item* a = find(t, after);
    if (a && a->parent == parent) pos = index_in_parent(a) + 1;
  }
  auto& v = parent->kids;
  // The parent gets a plain pointer and the map takes ownership on the next line; both must happen
  // before another lookup or layout.
  v.insert(v.begin() + (std::ptrdiff_t)pos, it);
  t.items[it->id] = std::move(owned);
  ++t.gen;
  changed(h, t);
  return it;
}

// Deletes an item with its subtree: the item's notification first, then its children's.
void drop_subtree(HWND h, Tree& t, UINT_PTR id, bool notify_each) {
  Item* it = find(t, id);
  if (!it) return;
  if (notify_each) {
    NMTREEVIEWA nm{};
    nm.action = TVC_UNKNOWN;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = handle(it);
    nm.itemOld.lParam = it->param;
    send_notify(h, &nm.hdr, TVN_DELETEITEMA);
    // The handler may itself have deleted the item, in which case nothing is left to do here.
    if (!(it = find(t, id))) return;
  }
  while (!it->kids.empty()) {
    // Takes the first child each time instead of stepping through the list, because each call
    // removes entries from it.
    UINT_PTR k = it->kids.front()->id;
    drop_subtree(h, t, k, notify_each);
    if (!(it = find(t, id))) return;
    Item* kid = find(t, k);
    if (kid) {  // not removed (re-entrant delete): unlink anyway
      auto& v = it->kids;
      v.erase(std::remove(v.begin(), v.end(), kid), v.end());
      t.items.erase(k);
    }
  }
  auto& v = it->parent->kids;
  v.erase(std::remove(v.begin(), v.end(), it), v.end());
  // The drop target and hot item are cleared here. The caret is the job of delete_item and
  // delete_all, and an outdated top is repaired by update_scroll.
  if (t.drop == id) t.drop = 0;
  if (t.hot == id) t.hot = 0;
  t.items.erase(id);
  // Tells code that holds item pointers across a notification that they may be dangling.
  ++t.gen;
}

void delete_item(HWND h, Tree& t, Item* it) {
  UINT_PTR id = it->id;
  Item* caret = find(t, t.caret);
  UINT_PTR next_sel = 0;
  // Applies as well when the caret is deeper inside the subtree, since it goes away with its
  // ancestor.
  if (caret && (caret == it || is_ancestor(it, caret))) {
    // the caret moves to the next sibling, else the previous one, else the parent
    auto& v = it->parent->kids;
    // With siblings A, B, C, deleting B chooses C, and deleting C chooses B. An only child passes
    // the caret to its parent, and an only top-level item leaves no selection.
    int i = index_in_parent(it);
    if (i + 1 < (int)v.size()) next_sel = v[i + 1]->id;
    else if (i > 0) next_sel = v[i - 1]->id;
    else if (it->parent != &t.root) next_sel = it->parent->id;
    caret->state &= ~TVIS_SELECTED;
    // Cleared before the items go, so the selection change sent afterwards reports no old item
    // instead of a deleted one.
    t.caret = 0;
  }
  drop_subtree(h, t, id, true);
  changed(h, t);
  // Looked up by id because the chosen neighbour may have been deleted during the notifications.
  // An id of 0 finds nothing and leaves the tree without a caret.
  if (Item* n = find(t, next_sel)) select_caret(h, t, n, TVC_UNKNOWN);
}

void delete_all(HWND h, Tree& t, bool notify_each) {
  // Cleared first, so emptying the tree does not walk the selection from item to item or send
  // selection notifications.
  t.caret = 0;
  while (!t.root.kids.empty()) drop_subtree(h, t, t.root.kids.front()->id, notify_each);
  t.top = 0;
  t.top_index = 0;
  if (!t.destroyed) changed(h, t);
}

// Orders the children in place, and with recurse those of each level below. The sort is stable, so
// equal items keep their order. No item is created or freed, so pointers stay good and gen need
// not change.
template <class Less>
void sort_kids(Item* p, bool recurse, Less less) {
  std::stable_sort(p->kids.begin(), p->kids.end(), less);
  if (recurse)
    for (Item* k : p->kids) sort_kids(k, true, less);
}

// ---- painting

void dotted(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  if (x0 == x1) {
    // Starts on a pixel where x + y is even, so that separately drawn pieces join in one dot
    // pattern. For x 9 and y0 16 the first dot is at 17, since 9 + 17 is even. The end coordinate
    // is not drawn.
    for (int y = y0 + ((y0 ^ x0) & 1); y < y1; y += 2) SetPixel(dc, x0, y, c);
  } else {
    for (int x = x0 + ((x0 ^ y0) & 1); x < x1; x += 2) SetPixel(dc, x, y0, c);
  }
}

void draw_button(HDC dc, int cx, int cy, bool open, COLORREF line_c) {
  // A 9 by 9 box centred on (cx, cy), as the right and bottom edges are not included.
  RECT b{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
  HBRUSH fb = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  FrameRect(dc, &b, fb);
  DeleteObject(fb);
  line(dc, cx - 2, cy, cx + 3, cy, line_c);
  // The horizontal bar alone is a minus for an open item; the vertical bar turns it into a plus.
  if (!open) line(dc, cx, cy - 2, cx, cy + 3, line_c);
}

void draw_check(HDC dc, int x, int y, bool checked) {
  RECT b{x, y, x + 13, y + 13};
  FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
  draw_check_frame(dc, b, checked);
}

void paint(HWND h, HDC dc) {
  // Keeps the state alive for the whole paint, even if the parent destroys the window from one of
  // the notifications below.
  auto sp = states().get(h);
  Tree& t = *sp;
  DWORD st = style_of(h);
  RECT rc;
  GetClientRect(h, &rc);
  bool enabled = IsWindowEnabled(h);
  COLORREF bk = t.bk != CLR_NONE ? t.bk : GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  COLORREF fg = t.text != CLR_NONE ? t.text : GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  COLORREF lc = t.line != CLR_DEFAULT ? t.line : GetSysColor(COLOR_GRAYTEXT);
  HBRUSH bkb = CreateSolidBrush(bk);
  // Filled before the first notification, so a parent that answers CDRF_SKIPDEFAULT draws on a
  // cleared background.
  FillRect(dc, &rc, bkb);
  DeleteObject(bkb);

  NMTVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.clrText = fg;
  cd.clrTextBk = bk;
  // This one reply steers the whole paint: skip it, notify for each item, or notify once more at
  // the end.
  LRESULT pre = send_notify(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
  if (pre & CDRF_SKIPDEFAULT) return;

  HGDIOBJ oldf = SelectObject(dc, font_of(t));
  SetBkMode(dc, TRANSPARENT);
  auto rs = rows(t);
  // rs holds raw item pointers. After each item notification gen is compared with this value, and
  // the loop stops if items came or went.
  unsigned gen0 = t.gen;
  int ih = item_height(h, t);
  int y = 0;
  // Runs until y passes the bottom edge, so a partly visible last row is drawn too, although
  // page_rows does not count it.
  for (int r = t.top_index; r < (int)rs.size() && y < rc.bottom; ++r, y += ih) {
    Item* it = rs[r].it;
    int lv = rs[r].level;
    Geo g = geometry(h, t, it, lv);
    UINT_PTR id = it->id;
    bool sel = (it->state & TVIS_SELECTED) != 0, drop = (it->state & TVIS_DROPHILITED) != 0;
    // A drop target is highlighted regardless of focus. The selected item without focus shows just
    // with TVS_SHOWSELALWAYS, and then in the grey button colour instead of the highlight.
    bool shown_sel = drop || (sel && (t.focus || (st & TVS_SHOWSELALWAYS)));
    bool active = drop || (sel && t.focus);
    COLORREF ifg = fg, ibk = bk;
    if (shown_sel) {
      ifg = active ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg;
      ibk = active ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    }
    bool hot = (st & TVS_TRACKSELECT) && t.hot == id;
    if (hot && !shown_sel) ifg = GetSysColor(COLOR_HOTLIGHT);
    RECT row{rc.left, y, rc.right, y + ih};
    HFONT ifont = (it->state & TVIS_BOLD) ? bold_font(t) : font_of(t);
    LRESULT item_reply = 0;
    if (pre & CDRF_NOTIFYITEMDRAW) {
      NMTVCUSTOMDRAW ic{};
      ic.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      ic.nmcd.hdc = dc;
      ic.nmcd.rc = row;
      ic.nmcd.dwItemSpec = (DWORD_PTR)id;
      ic.nmcd.uItemState = (sel ? CDIS_SELECTED : 0) | (sel && t.focus ? CDIS_FOCUS : 0) | (hot ? CDIS_HOT : 0) |
                           (enabled ? 0 : CDIS_DISABLED);
      ic.nmcd.lItemlParam = it->param;
      ic.clrText = ifg;
      ic.clrTextBk = ibk;
      ic.iLevel = lv;
      // Selected before the notification, so the parent sees the item's font and can replace it;
      // CDRF_NEWFONT makes the code below pick up the replacement.
      SelectObject(dc, ifont);
      item_reply = send_notify(h, &ic.nmcd.hdr, NM_CUSTOMDRAW);
      // Leaves the loop instead of going to the next row, because the remaining row pointers may
      // be dangling.
      if (t.gen != gen0 || !(it = find(t, id))) break;
      if (item_reply & CDRF_SKIPDEFAULT) continue;
      // The parent may have changed the colours in the structure, so the row is drawn with what
      // came back.
      ifg = ic.clrText;
      ibk = ic.clrTextBk;
      if (item_reply & CDRF_NEWFONT) ifont = (HFONT)GetCurrentObject(dc, OBJ_FONT);
    }
    int cy = y + ih / 2;
    // lines: this item's joint, then the ancestors' verticals
    bool lines_here = (st & TVS_HASLINES) && (lv > 0 || g.root_lines);
    if (lines_here) {
      int cx = g.button_l + t.indent / 2;
      // The last sibling's vertical line ends at the joint, while others run to the row's bottom
      // to meet the next row. The first top-level item starts at the joint because nothing is
      // above it.
      bool last = index_in_parent(it) + 1 == (int)it->parent->kids.size();
      bool first_root = lv == 0 && index_in_parent(it) == 0;
      dotted(dc, cx, first_root ? cy : y, cx, last ? cy + 1 : y + ih, lc);
      dotted(dc, cx, cy, g.button_l + t.indent, cy, lc);
      int alv = lv - 1;
      for (Item* p = it->parent; p && p != &t.root; p = p->parent, --alv) {
        if (alv < 0 && !g.root_lines) break;
        // An ancestor with a later sibling has a line running through this row. At level 2 with an
        // indent of 19 and button_l 38, the parent's column is 38 - 19 + 9 = 28, which is where
        // its own joint is drawn.
        if (index_in_parent(p) + 1 < (int)p->parent->kids.size()) {
          int px = g.button_l - (lv - alv) * t.indent + t.indent / 2;
          dotted(dc, px, y, px, y + ih, lc);
        }
      }
    }
    if ((st & TVS_HASBUTTONS) && has_kids(h, it) && (lv > 0 || g.root_lines))
      draw_button(dc, g.button_l + t.indent / 2, cy, expanded(it), RGB(0, 0, 0));
    if (g.state_w) {
      // The state index is kept in bits 12 to 15. For the built-in boxes, 2 is the checked one.
      UINT si = (it->state & TVIS_STATEIMAGEMASK) >> 12;
      int sw = 0, sh = 0;
      if (t.state_il && ImageList_GetIconSize(t.state_il, &sw, &sh))
        ImageList_Draw(t.state_il, (int)si, dc, g.state_l, y + (ih - sh) / 2, ILD_TRANSPARENT);
      else
        draw_check(dc, g.state_l + 1, y + (ih - 13) / 2, si == 2);
    }
    if (g.image_w) {
      int iw = 0, ihh = 0;
      ImageList_GetIconSize(t.normal, &iw, &ihh);
      int img = sel ? it->selimage : it->image;
      if (img == I_IMAGECALLBACK) {
        TVITEMA di = dispinfo(h, it, sel ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
        img = sel ? di.iSelectedImage : di.iImage;
        // Asking for the image index passed control to the parent, so the item is looked up again
        // before use.
        if (!(it = find(t, id))) break;
      }
      ImageList_Draw(t.normal, img, dc, g.image_l, y + (ih - ihh) / 2, ILD_TRANSPARENT);
    }
    std::string text = item_text(h, it);
    if (t.gen != gen0 || !(it = find(t, id))) break;
    RECT tr{g.text_l, y, g.text_l + g.text_w, y + ih};
    // Lines and full-row selection exclude each other; on_lbutton applies the same condition when
    // it decides whether a click beside the label selects.
    if ((st & TVS_FULLROWSELECT) && !(st & TVS_HASLINES)) tr.right = rc.right;
    // Rows in the control's own background colour were covered by the first fill and need no
    // second one.
    if (ibk != bk) {
      HBRUSH b = CreateSolidBrush(ibk);
      FillRect(dc, &tr, b);
      DeleteObject(b);
    }
    SelectObject(dc, ifont);
    SetTextColor(dc, ifg);
    RECT txt = tr;
    txt.left += 2;
    // DT_NOPREFIX keeps an ampersand in the text as a character instead of an underline mark.
    DrawTextA(dc, text.c_str(), (int)text.size(), &txt, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Underlines the hot item. Taking 4 off removes the margins that geometry added, so the line
    // is as wide as the text.
    if (hot) line(dc, txt.left, tr.bottom - 3, txt.left + g.text_w - 4, tr.bottom - 3, ifg);
    if (sel && t.focus && t.caret == id) DrawFocusRect(dc, &tr);
    if (item_reply & CDRF_NOTIFYPOSTPAINT) {
      NMTVCUSTOMDRAW ic{};
      ic.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      ic.nmcd.hdc = dc;
      ic.nmcd.rc = row;
      ic.nmcd.dwItemSpec = (DWORD_PTR)id;
      ic.nmcd.lItemlParam = it->param;
      ic.iLevel = lv;
      send_notify(h, &ic.nmcd.hdr, NM_CUSTOMDRAW);
    }
  }
  // Also reached when the loop stops early, so the caller's DC gets its own font back.
  SelectObject(dc, oldf);
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    NMTVCUSTOMDRAW pc{};
    pc.nmcd.dwDrawStage = CDDS_POSTPAINT;
    pc.nmcd.hdc = dc;
    pc.nmcd.rc = rc;
    send_notify(h, &pc.nmcd.hdr, NM_CUSTOMDRAW);
  }
}

// ---- hit testing

Item* hit_test(HWND h, Tree& t, POINT pt, UINT* flags) {
  // Outside the client area the flags may combine, such as above and to the left, and no item is
  // returned even if a row would extend that far.
  RECT rc;
  GetClientRect(h, &rc);
  UINT f = 0;
  if (pt.y < rc.top) f |= TVHT_ABOVE;
  if (pt.y >= rc.bottom) f |= TVHT_BELOW;
  if (pt.x < rc.left) f |= TVHT_TOLEFT;
  if (pt.x >= rc.right) f |= TVHT_TORIGHT;
  if (f) {
    *flags = f;
    return nullptr;
  }
  auto rs = rows(t);
  // Negative y values were turned away above, so the division gives the row counted from the top
  // one.
  int r = t.top_index + pt.y / item_height(h, t);
  if (r >= (int)rs.size()) {
    *flags = TVHT_NOWHERE;
    return nullptr;
  }
  Item* it = rs[r].it;
  // For a top-level item with root lines, a button, an indent of 19 and 16-pixel images without
  // state image, x 0 to 18 is the button, 19 to 37 the icon with its gap, and the label starts at
  // 38.
  Geo g = geometry(h, t, it, rs[r].level);
  DWORD st = style_of(h);
  // Tested first because the button column lies left of state_l and would otherwise count as
  // indent.
  if (pt.x < g.button_l + t.indent && pt.x >= g.button_l && (st & TVS_HASBUTTONS) && has_kids(h, it) &&
      (rs[r].level > 0 || g.root_lines))
    f = TVHT_ONITEMBUTTON;
  else if (pt.x < g.state_l) f = TVHT_ONITEMINDENT;
  else if (g.state_w && pt.x < g.state_l + g.state_w) f = TVHT_ONITEMSTATEICON;
  else if (g.image_w && pt.x >= g.image_l && pt.x < g.text_l) f = TVHT_ONITEMICON;
  else if (pt.x < g.text_l) f = TVHT_ONITEMINDENT;
  else if (pt.x < g.text_l + g.text_w) f = TVHT_ONITEMLABEL;
  else f = TVHT_ONITEMRIGHT;
  *flags = f;
  return it;
}

// ---- input

// Waits for the button to come up or the pointer to leave the drag box: true on a drag.
bool track_drag(HWND h, POINT start, UINT up_msg) {
  int cx = std::max(GetSystemMetrics(SM_CXDRAG), 1), cy = std::max(GetSystemMetrics(SM_CYDRAG), 1);
  // Capture brings moves and the button release here even when the pointer leaves the window.
  // Losing it ends the wait without a drag.
  SetCapture(h);
  bool drag = false;
  for (;;) {
    if (!IsWindow(h) || GetCapture() != h) break;
    MSG msg;
    // Mouse messages are taken first and handled in this loop. Others are dispatched as usual, so
    // handlers can run and change the tree; callers must look items up again afterwards.
    if (!PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // The message was just peeked at, so WM_QUIT stays in the queue for the application's own
        // loop.
        if (msg.message == WM_QUIT) break;
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        continue;
      }
      UINT vk = up_msg == WM_LBUTTONUP ? VK_LBUTTON : VK_RBUTTON;
      // Ends the wait if the button is physically up and no mouse input is queued, in case the
      // release message went elsewhere.
      if (!(GetAsyncKeyState((int)vk) & 0x8000) && !GetQueueStatus(QS_MOUSE)) break;
      WaitMessage();
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      // The cast to short keeps coordinates negative when the pointer is left of or above the
      // window while captured.
      POINT p{(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
      if (msg.hwnd != h) {
        p = msg.pt;
        ScreenToClient(h, &p);
      }
      // The pointer has to go beyond the system distance: if that is 4 pixels, moving 4 is still a
      // click and 5 starts a drag.
      if (std::abs(p.x - start.x) > cx || std::abs(p.y - start.y) > cy) {
        drag = true;
        break;
      }
      continue;
    }
    if (msg.message == up_msg) break;
    if (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK) {
      // another button: give it back to the queue's owner
      PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
  }
  // Released just if this window still holds it, so a capture taken by another window meanwhile is
  // left alone.
  if (GetCapture() == h) ReleaseCapture();
  return drag;
}

// Takes the shared pointer by value so that the state lives through the nested message loop and
// the notifications.
void on_lbutton(HWND h, std::shared_ptr<Tree> sp, POINT pt) {
  Tree& t = *sp;
  if (GetFocus() != h) SetFocus(h);
  UINT flags = 0;
  Item* it = hit_test(h, t, pt, &flags);
  // The button acts on the press, without waiting for the release and without NM_CLICK.
  if (it && (flags & TVHT_ONITEMBUTTON)) {
    expand(h, t, it, TVE_TOGGLE, true);
    return;
  }
  // The nested loop in track_drag can delete the item, so just the id is carried across it.
  UINT_PTR id = it ? it->id : 0;
  bool drag = track_drag(h, pt, WM_LBUTTONUP);
  // A drag that began on an item is reported to the parent and does not select. One that began
  // elsewhere goes on to be treated as a click.
  if (drag && id && (flags & TVHT_ONITEM)) {
    if (!(style_of(h) & TVS_DISABLEDRAGDROP))
      if (Item* d = find(t, id)) notify_tv(h, TVN_BEGINDRAGA, 0, nullptr, d, pt);
    return;
  }
  // A nonzero answer from the parent suppresses the selection or check box change.
  if (send_notify_code(h, NM_CLICK)) return;
  if (!(it = find(t, id))) return;
  DWORD st = style_of(h);
  bool row_sel = (st & TVS_FULLROWSELECT) && !(st & TVS_HASLINES);
  if (flags & TVHT_ONITEMSTATEICON) {
    if (st & TVS_CHECKBOXES) toggle_check(h, t, it);
  } else if ((flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) || (row_sel && (flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)))) {
    user_select(h, t, it, TVC_BYMOUSE);
  }
}

void on_key(HWND h, std::shared_ptr<Tree> sp, UINT vk) {
  Tree& t = *sp;
  NMTVKEYDOWN kd{};
  kd.wVKey = (WORD)vk;
  send_notify(h, &kd.hdr, TVN_KEYDOWN);
  // Collected after TVN_KEYDOWN, so changes made by the parent's handler are already included.
  auto rs = rows(t);
  if (rs.empty()) return;
  Item* cur = find(t, t.caret);
  int r = cur ? row_of(rs, cur) : -1;
  int page = std::max(page_rows(h, t), 1);
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Clamping lets the keys below add or subtract freely: Down on the last row stays there.
  auto go = [&](int row) {
    row = std::clamp(row, 0, (int)rs.size() - 1);
    user_select(h, t, rs[row].it, TVC_BYKEYBOARD);
  };
  switch (vk) {
    case VK_UP:
      // With Ctrl the view scrolls and the caret stays where it is.
      if (ctrl) set_top_index(h, t, t.top_index - 1);
      else go(r < 0 ? 0 : r - 1);
      break;
    case VK_DOWN:
      if (ctrl) set_top_index(h, t, t.top_index + 1);
      else go(r < 0 ? 0 : r + 1);
      break;
    case VK_HOME: go(0); break;
    case VK_END: go((int)rs.size() - 1); break;
    // Moves one row less than a page, so one row stays in view as an overlap: a page of 6 moves 5.
    // A page of 1 still moves 1.
    case VK_PRIOR: go(r < 0 ? 0 : r - (page > 1 ? page - 1 : 1)); break;
    case VK_NEXT: go(r < 0 ? 0 : r + (page > 1 ? page - 1 : 1)); break;
    // The first press collapses an open item and the next goes to its parent.
    case VK_LEFT:
      if (!cur) go(0);
      else if (expanded(cur) && has_kids(h, cur)) expand(h, t, cur, TVE_COLLAPSE, true);
      else if (cur->parent != &t.root) user_select(h, t, cur->parent, TVC_BYKEYBOARD);
      break;
    case VK_BACK:
      if (cur && cur->parent != &t.root) user_select(h, t, cur->parent, TVC_BYKEYBOARD);
      break;
    // The mirror of Left: the first press expands and the next enters the first child.
    case VK_RIGHT:
      if (!cur) go(0);
      else if (!expanded(cur) && has_kids(h, cur)) expand(h, t, cur, TVE_EXPAND, true);
      else if (expanded(cur) && !cur->kids.empty()) user_select(h, t, cur->kids.front(), TVC_BYKEYBOARD);
      break;
    case VK_ADD:
      if (cur) expand(h, t, cur, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (cur) expand(h, t, cur, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY:
      if (cur) {
        // Expands the whole subtree with a list of ids instead of recursion. Each expansion
        // notifies the parent, so entries can vanish before their turn and are then skipped.
        std::vector<UINT_PTR> todo{cur->id};
        while (!todo.empty()) {
          Item* it = find(t, todo.back());
          todo.pop_back();
          if (!it) continue;
          expand(h, t, it, TVE_EXPAND, true);
          if ((it = find(t, it->id)))
            for (Item* k : it->kids) todo.push_back(k->id);
        }
      }
      break;
    case VK_SPACE:
      if (cur && (style_of(h) & TVS_CHECKBOXES)) toggle_check(h, t, cur);
      break;
  }
}

// Incremental search by the first letter: the next shown item whose text starts with it.
void on_char(HWND h, Tree& t, char c) {
  // Accepts printable ASCII apart from the space, which on_key uses for check boxes.
  if ((unsigned char)c < 0x21 || (unsigned char)c >= 0x80) return;
  auto rs = rows(t);
  if (rs.empty()) return;
  int r = row_of(rs, find(t, t.caret));
  char want[2] = {c, 0};
  unsigned gen = t.gen;
  for (size_t k = 1; k <= rs.size(); ++k) {
    // Starts behind the caret and wraps round, testing the caret itself last: with 5 rows and the
    // caret on row 3 the order is 4, 0, 1, 2, 3. Without a caret r is -1 and the search begins at
    // row 0.
    Item* it = rs[(size_t)(r + (int)k) % rs.size()].it;
    std::string s = item_text(h, it);
    // Reading a callback text let the parent change the tree, so the pointers in rs can no longer
    // be used.
    if (t.gen != gen) return;
    char first[2] = {s.empty() ? '\0' : s[0], 0};
    if (first[0] && lstrcmpiA(first, want) == 0) {
      user_select(h, t, it, TVC_BYKEYBOARD);
      return;
    }
  }
}

void get_item(HWND h, Tree& t, Item* it, TVITEMA* tv) {
  if (tv->mask & TVIF_TEXT) {
    // The text is copied into the caller's buffer within its size; without a buffer the request
    // for text is passed over.
    if (tv->pszText && tv->cchTextMax > 0) copy_text_bounded(item_text(h, it), tv->pszText, tv->cchTextMax);
  }
  if (tv->mask & TVIF_IMAGE) tv->iImage = it->image;
  if (tv->mask & TVIF_SELECTEDIMAGE) tv->iSelectedImage = it->selimage;
  if (tv->mask & TVIF_PARAM) tv->lParam = it->param;
  if (tv->mask & TVIF_STATE) tv->state = it->state;
  // The automatic setting is reported as 0 or 1 and is not shown to the application. An explicit
  // or callback value goes back as stored.
  if (tv->mask & TVIF_CHILDREN) tv->cChildren = it->children == kChildrenAuto ? (it->kids.empty() ? 0 : 1) : it->children;
  if (tv->mask & TVIF_INTEGRAL) ((TVITEMEXA*)tv)->iIntegral = it->integral;
}

BOOL set_item(HWND h, Tree& t, Item* it, const TVITEMA* tv) {
  // Set by changes that alter row widths or which rows are shown, and these need new scroll
  // ranges. The rest need just a repaint.
  bool relayout = false;
  if (tv->mask & TVIF_TEXT) {
    it->text_cb = tv->pszText == LPSTR_TEXTCALLBACKA;
    it->text = (!it->text_cb && tv->pszText) ? tv->pszText : "";
    it->width = -1;
    relayout = true;
  }
  if (tv->mask & TVIF_IMAGE) it->image = tv->iImage;
  if (tv->mask & TVIF_SELECTEDIMAGE) it->selimage = tv->iSelectedImage;
  if (tv->mask & TVIF_PARAM) it->param = tv->lParam;
  if (tv->mask & TVIF_CHILDREN) it->children = tv->cChildren, relayout = true;
  if (tv->mask & TVIF_INTEGRAL) it->integral = std::max(1, ((const TVITEMEXA*)tv)->iIntegral);
  if (tv->mask & TVIF_STATE) {
    UINT old = it->state;
    // Bits outside stateMask keep their value. Changing TVIS_EXPANDED this way shows or hides the
    // children without sending the expansion notifications.
    it->state = (it->state & ~tv->stateMask) | (tv->state & tv->stateMask);
    if ((old ^ it->state) & TVIS_EXPANDED) relayout = true;
    // Bold text has a different width, so the stored measurement is dropped.
    if ((old ^ it->state) & TVIS_BOLD) relayout = true, it->width = -1;
  }
  if (relayout) update_scroll(h, t);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT next_item(Tree& t, UINT code, HTREEITEM hi) {
  // TVI_ROOT is not an item, so it becomes null here; TVGN_CHILD tests the handle itself to accept
  // it.
  Item* it = (hi == TVI_ROOT) ? nullptr : find(t, hi);
  switch (code) {
    case TVGN_ROOT: return (LRESULT)(t.root.kids.empty() ? nullptr : handle(t.root.kids.front()));
    case TVGN_CARET: return (LRESULT)(find(t, t.caret) ? (HTREEITEM)t.caret : nullptr);
    case TVGN_DROPHILITE: return (LRESULT)(find(t, t.drop) ? (HTREEITEM)t.drop : nullptr);
    case TVGN_FIRSTVISIBLE: return (LRESULT)(find(t, t.top) ? (HTREEITEM)t.top : nullptr);
    // "Visible" means that the ancestors are expanded: this is the last row of the list, even if
    // it is scrolled out of the window.
    case TVGN_LASTVISIBLE: {
      auto rs = rows(t);
      return (LRESULT)(rs.empty() ? nullptr : handle(rs.back().it));
    }
    case TVGN_CHILD: {
      Item* p = (hi == nullptr || hi == TVI_ROOT) ? &t.root : it;
      return (LRESULT)(p && !p->kids.empty() ? handle(p->kids.front()) : nullptr);
    }
  }
  if (!it) return 0;
  switch (code) {
    case TVGN_NEXT: {
      auto& v = it->parent->kids;
      int i = index_in_parent(it);
      return (LRESULT)(i + 1 < (int)v.size() ? handle(v[i + 1]) : nullptr);
    }
    case TVGN_PREVIOUS: {
      int i = index_in_parent(it);
      return (LRESULT)(i > 0 ? handle(it->parent->kids[i - 1]) : nullptr);
    }
    case TVGN_PARENT: return (LRESULT)(it->parent == &t.root ? nullptr : handle(it->parent));
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      auto rs = rows(t);
      int r = row_of(rs, it);
      // A hidden item has no neighbours among the rows.
      if (r < 0) return 0;
      r += code == TVGN_NEXTVISIBLE ? 1 : -1;
      return (LRESULT)(r >= 0 && r < (int)rs.size() ? handle(rs[r].it) : nullptr);
    }
  }
  return 0;
}

LRESULT CALLBACK tree_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The last message a window gets. The bold font is deleted before the state holding its handle
    // is dropped, and the break lets the default procedure finish.
    case WM_NCDESTROY: {
      auto s = states().get(h);
      if (s->bold) DeleteObject(s->bold);
      states().drop(h);
      break;
    }
    case WM_CREATE: changed(h, *states().get(h)); return 0;
    case WM_DESTROY: {
      auto s = states().get(h);
      // Set before the items go. The window still exists here, so the parent gets its
      // TVN_DELETEITEM messages and can free what it keeps in each lParam.
      s->destroyed = true;
      delete_all(h, *s, true);
      return 0;
    }
    // Without this a dialog would use the arrow keys to move the focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, true);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    // Claims the background as erased, because paint fills the whole client area itself; this
    // avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: changed(h, *states().get(h)); return 0;
    case WM_SETFONT: {
      auto s = states().get(h);
      s->font = (HFONT)wp;
      if (s->bold) DeleteObject(s->bold), s->bold = nullptr;
      // The stored widths were measured with the previous font.
      for (auto& kv : s->items) kv.second->width = -1;
      update_scroll(h, *s);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_STYLECHANGED:
      if (wp == (WPARAM)GWL_STYLE) {
        auto s = states().get(h);
        auto* ss = (STYLESTRUCT*)lp;
        // Items inserted before the style was switched on have no state index, so they get the
        // unchecked box now, as insert does for new ones.
        if ((ss->styleNew & TVS_CHECKBOXES) && !(ss->styleOld & TVS_CHECKBOXES))
          for (auto& kv : s->items)
            if (!(kv.second->state & TVIS_STATEIMAGEMASK)) kv.second->state |= INDEXTOSTATEIMAGEMASK(1);
        changed(h, *s);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      auto s = states().get(h);
      s->focus = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      send_notify_code(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN: on_lbutton(h, states().get(h), POINT{(short)LOWORD(lp), (short)HIWORD(lp)}); return 0;
    case WM_LBUTTONDBLCLK: {
      auto s = states().get(h);
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      UINT flags = 0;
      Item* it = hit_test(h, *s, pt, &flags);
      UINT_PTR id = it ? it->id : 0;
      if (send_notify_code(h, NM_DBLCLK)) return 0;
      // The second press of a fast double click arrives as this message and not as WM_LBUTTONDOWN,
      // so the expand button has to be handled here too.
      if ((it = find(*s, id)) && (flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) && !(flags & TVHT_ONITEMSTATEICON))
        expand(h, *s, it, TVE_TOGGLE, true);
      else if (it && (flags & TVHT_ONITEMSTATEICON) && (style_of(h) & TVS_CHECKBOXES))
        toggle_check(h, *s, it);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      auto s = states().get(h);
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      UINT flags = 0;
      Item* it = hit_test(h, *s, pt, &flags);
      UINT_PTR id = it ? it->id : 0;
      bool drag = track_drag(h, pt, WM_RBUTTONUP);
      if (drag) {
        if (id && !(style_of(h) & TVS_DISABLEDRAGDROP))
          if (Item* d = find(*s, id)) notify_tv(h, TVN_BEGINRDRAGA, 0, nullptr, d, pt);
        return 0;
      }
      // Unless the parent handled the right click, it is passed on as a context menu request,
      // which carries screen coordinates.
      if (!send_notify_code(h, NM_RCLICK)) {
        POINT sp = pt;
        ClientToScreen(h, &sp);
        SendMessageA(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(sp.x, sp.y));
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto s = states().get(h);
      if (!(style_of(h) & TVS_TRACKSELECT)) return 0;
      UINT flags = 0;
      Item* it = hit_test(h, *s, POINT{(short)LOWORD(lp), (short)HIWORD(lp)}, &flags);
      UINT_PTR hot = (it && (flags & TVHT_ONITEM)) ? it->id : 0;
      // Repaints just when the pointer reaches a different item, not on each move.
      if (hot != s->hot) {
        s->hot = hot;
        InvalidateRect(h, nullptr, TRUE);
      }
      if (!s->tracking_leave) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
        s->tracking_leave = TrackMouseEvent(&tme) != FALSE;
      }
      return 0;
    }
    case WM_MOUSELEAVE: {
      auto s = states().get(h);
      s->tracking_leave = false;
      if (s->hot) {
        s->hot = 0;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN: on_key(h, states().get(h), (UINT)wp); return 0;
    case WM_CHAR: {
      auto s = states().get(h);
      on_char(h, *s, (char)wp);
      return 0;
    }
    case WM_VSCROLL: {
      auto s = states().get(h);
      int page = std::max(page_rows(h, *s), 1);
      int idx = s->top_index;
      switch (LOWORD(wp)) {
        case SB_LINEUP: --idx; break;
        case SB_LINEDOWN: ++idx; break;
        case SB_PAGEUP: idx -= page; break;
        case SB_PAGEDOWN: idx += page; break;
        case SB_TOP: idx = 0; break;
        // Far beyond any real row; set_top_index clamps it to the last page.
        case SB_BOTTOM: idx = 1 << 30; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si{sizeof si, SIF_TRACKPOS};
          // The track position is a full 32-bit value, while the message itself carries 16 bits
          // and would wrap in long lists.
          idx = GetScrollInfo(h, SB_VERT, &si) ? si.nTrackPos : (short)HIWORD(wp);
          break;
        }
        default: return 0;
      }
      set_top_index(h, *s, idx);
      return 0;
    }
    case WM_HSCROLL: {
      auto s = states().get(h);
      RECT rc;
      GetClientRect(h, &rc);
      int pos = s->hpos;
      switch (LOWORD(wp)) {
        case SB_LINELEFT: pos -= 10; break;
        case SB_LINERIGHT: pos += 10; break;
        case SB_PAGELEFT: pos -= rc.right; break;
        case SB_PAGERIGHT: pos += rc.right; break;
        case SB_LEFT: pos = 0; break;
        case SB_RIGHT: pos = 1 << 30; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si{sizeof si, SIF_TRACKPOS};
          pos = GetScrollInfo(h, SB_HORZ, &si) ? si.nTrackPos : (short)HIWORD(wp);
          break;
        }
        default: return 0;
      }
      // The lower limit is applied here; update_scroll applies the upper one once it has measured
      // the content.
      s->hpos = std::max(0, pos);
      update_scroll(h, *s);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      auto s = states().get(h);
      int delta = GET_WHEEL_DELTA_WPARAM(wp);
      UINT lines = 3;
      SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      if (lines == 0) return 0;
      // One notch forward (120) at 3 lines gives -3, which scrolls up. The cap of 100 keeps the
      // page-at-a-time setting, a very large unsigned number, from overflowing the product.
      int n = -delta * (int)std::min<UINT>(lines, 100) / WHEEL_DELTA;
      // Fine-grained wheels send small steps: 30 at 3 lines gives -90 / 120 = 0, which is raised
      // to one row in the right direction.
      if (n == 0) n = delta > 0 ? -1 : 1;
      set_top_index(h, *s, s->top_index + n);
      return 0;
    }

    case TVM_INSERTITEMA: {
      auto s = states().get(h);
      return (LRESULT)handle(insert(h, *s, (const TVINSERTSTRUCTA*)lp));
    }
    case TVM_DELETEITEM: {
      auto s = states().get(h);
      // Both a null handle and TVI_ROOT mean the whole tree.
      if (lp == 0 || (HTREEITEM)lp == TVI_ROOT) {
        delete_all(h, *s, true);
        return TRUE;
      }
      Item* it = find(*s, (HTREEITEM)lp);
      if (!it) return FALSE;
      delete_item(h, *s, it);
      return TRUE;
    }
    case TVM_EXPAND: {
      auto s = states().get(h);
      Item* it = find(*s, (HTREEITEM)lp);
      return it ? expand(h, *s, it, (UINT)wp, false) : FALSE;
    }
    case TVM_GETITEMRECT: {
      auto s = states().get(h);
      auto* r = (RECT*)lp;
      if (!r) return FALSE;
      // The caller stores the item handle at the start of the rectangle it passes, so it must be
      // read before the result overwrites it.
      Item* it = find(*s, *(HTREEITEM*)r);
      if (!it) return FALSE;
      auto rs = rows(*s);
      int row = row_of(rs, it);
      if (row < 0) return FALSE;
      int ih = item_height(h, *s);
      RECT rc;
      GetClientRect(h, &rc);
      // Negative for rows scrolled off the top. An item off screen still succeeds; one under a
      // collapsed parent fails above.
      int y = (row - s->top_index) * ih;
      if (wp) {
        Geo g = geometry(h, *s, it, rs[row].level);
        *r = RECT{g.text_l, y, g.text_l + g.text_w, y + ih};
      } else {
        *r = RECT{0, y, rc.right, y + ih};
      }
      return TRUE;
    }
    case TVM_GETCOUNT: return (LRESULT)states().get(h)->items.size();
    case TVM_GETINDENT: return states().get(h)->indent;
    case TVM_SETINDENT: {
      auto s = states().get(h);
      s->indent = std::max(5, (int)wp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TVM_GETIMAGELIST: {
      auto s = states().get(h);
      return (LRESULT)(wp == TVSIL_STATE ? s->state_il : wp == TVSIL_NORMAL ? s->normal : nullptr);
    }
    case TVM_SETIMAGELIST: {
      auto s = states().get(h);
      HIMAGELIST* slot = wp == TVSIL_STATE ? &s->state_il : wp == TVSIL_NORMAL ? &s->normal : nullptr;
      if (!slot) return 0;
      // The previous list goes back to the caller and is not destroyed here.
      HIMAGELIST old = *slot;
      *slot = (HIMAGELIST)lp;
      changed(h, *s);
      return (LRESULT)old;
    }
    case TVM_GETNEXTITEM: return next_item(*states().get(h), (UINT)wp, (HTREEITEM)lp);
    case TVM_SELECTITEM: {
      auto s = states().get(h);
      Item* it = find(*s, (HTREEITEM)lp);
      // Zero is a valid request meaning "select nothing", whereas an unknown handle is an error.
      if (lp && !it) return FALSE;
      switch (wp & 0xFF) {
        case TVGN_CARET: {
          if (it) {
            UINT_PTR id = it->id;
            // Expanded first so that the item has a row to scroll to once it is the caret.
            expand_ancestors(h, *s, it);
            if (!(it = find(*s, id))) return FALSE;
          }
          if (!select_caret(h, *s, it, TVC_UNKNOWN)) return FALSE;
          if (it && (it = find(*s, (HTREEITEM)lp))) scroll_into_view(h, *s, it);
          return TRUE;
        }
        case TVGN_DROPHILITE: {
          // The mark is moved by hand because at most one item is the drop target, independent of
          // the selection.
          if (Item* old = find(*s, s->drop)) old->state &= ~TVIS_DROPHILITED;
          s->drop = it ? it->id : 0;
          if (it) it->state |= TVIS_DROPHILITED;
          InvalidateRect(h, nullptr, TRUE);
          return TRUE;
        }
        case TVGN_FIRSTVISIBLE: {
          if (!it) return FALSE;
          UINT_PTR id = it->id;
          expand_ancestors(h, *s, it);
          if (!(it = find(*s, id))) return FALSE;
          int r = row_of(rows(*s), it);
          if (r < 0) return FALSE;
          set_top_index(h, *s, r);
          return TRUE;
        }
      }
      return FALSE;
    }
    case TVM_GETITEMA: {
      auto s = states().get(h);
      auto* tv = (TVITEMA*)lp;
      if (!tv) return FALSE;
      Item* it = find(*s, tv->hItem);
      if (!it) return FALSE;
      get_item(h, *s, it, tv);
      return TRUE;
    }
    case TVM_SETITEMA: {
      auto s = states().get(h);
      auto* tv = (const TVITEMA*)lp;
      if (!tv) return FALSE;
      Item* it = find(*s, tv->hItem);
      return it ? set_item(h, *s, it, tv) : FALSE;
    }
    case TVM_GETITEMSTATE: {
      auto s = states().get(h);
      Item* it = find(*s, (HTREEITEM)wp);
      return it ? (LRESULT)(it->state & (UINT)lp) : 0;
    }
    case TVM_GETVISIBLECOUNT: return page_rows(h, *states().get(h));
    case TVM_HITTEST: {
      auto s = states().get(h);
      auto* ht = (TVHITTESTINFO*)lp;
      if (!ht) return 0;
      Item* it = hit_test(h, *s, ht->pt, &ht->flags);
      ht->hItem = handle(it);
      return (LRESULT)ht->hItem;
    }
    case TVM_SORTCHILDREN: {
      auto s = states().get(h);
      Item* p = (lp == 0 || (HTREEITEM)lp == TVI_ROOT) ? &s->root : find(*s, (HTREEITEM)lp);
      if (!p) return FALSE;
      // The texts are fetched before sorting: asking the parent from inside the comparison could
      // change the very list being sorted.
      std::unordered_map<Item*, std::string> texts;
      unsigned gen = s->gen;
      std::vector<Item*> todo{p};
      while (!todo.empty()) {
        Item* q = todo.back();
        todo.pop_back();
        for (Item* k : q->kids) {
          texts[k] = item_text(h, k);
          if (wp) todo.push_back(k);
        }
      }
      if (s->gen != gen) return FALSE;  // changed while the texts were asked for
      sort_kids(p, wp != 0, [&](Item* a, Item* b) { return lstrcmpiA(texts[a].c_str(), texts[b].c_str()) < 0; });
      changed(h, *s);
      return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
      auto s = states().get(h);
      auto* cb = (const TVSORTCB*)lp;
      if (!cb || !cb->lpfnCompare) return FALSE;
      Item* p = (cb->hParent == nullptr || cb->hParent == TVI_ROOT) ? &s->root : find(*s, cb->hParent);
      if (!p) return FALSE;
      // The application's function compares the lParam values, so no text is fetched. Items it
      // calls equal keep their order.
      sort_kids(p, wp != 0, [&](Item* a, Item* b) { return cb->lpfnCompare(a->param, b->param, cb->lParam) < 0; });
      changed(h, *s);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      auto s = states().get(h);
      Item* it = find(*s, (HTREEITEM)lp);
      return it ? ensure_visible(h, *s, it) : FALSE;
    }
    case TVM_SETITEMHEIGHT: {
      auto s = states().get(h);
      int old = item_height(h, *s);
      int v = (int)(short)LOWORD(wp);
      // -1 goes back to the height taken from font and images. Other positive values are stored,
      // made even unless the style permits odd ones: 17 becomes 16, and 1 becomes 2.
      if (v == -1) s->height = 0;
      else if (v > 0) s->height = (style_of(h) & TVS_NONEVENHEIGHT) ? v : std::max(2, v & ~1);
      changed(h, *s);
      return old;
    }
    case TVM_GETITEMHEIGHT: return item_height(h, *states().get(h));
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR:
    case TVM_SETLINECOLOR: {
      auto s = states().get(h);
      COLORREF& c = msg == TVM_SETBKCOLOR ? s->bk : msg == TVM_SETTEXTCOLOR ? s->text : s->line;
      COLORREF old = c;
      c = (COLORREF)lp;
      // For background and text CLR_DEFAULT is stored as CLR_NONE, the value that paint tests for.
      // The line colour keeps CLR_DEFAULT as its own marker.
      if (msg != TVM_SETLINECOLOR && c == CLR_DEFAULT) c = CLR_NONE;
      InvalidateRect(h, nullptr, TRUE);
      // Going through LONG makes CLR_NONE come back as -1 in a 64-bit result too.
      return (LRESULT)(LONG)old;
    }
    case TVM_GETBKCOLOR: return (LRESULT)(LONG)states().get(h)->bk;
    case TVM_GETTEXTCOLOR: return (LRESULT)(LONG)states().get(h)->text;
    case TVM_GETLINECOLOR: return (LRESULT)(LONG)states().get(h)->line;
    case TVM_GETEDITCONTROL: return 0;
    case TVM_EDITLABELA: return 0;
    case TVM_ENDEDITLABELNOW: return FALSE;
    case TVM_GETTOOLTIPS: return 0;
    case TVM_SETTOOLTIPS: return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
void register_tree_class() {
  // CS_DBLCLKS is required for Windows to send WM_LBUTTONDBLCLK at all.
  register_control_class(WC_TREEVIEWA, tree_proc, CS_DBLCLKS);
}
}  // namespace plat::user

// A static object, so the registration function is handed over during program start-up without an
// explicit call.
static plat::user::ControlClassRegistrar reg_tree(plat::user::register_tree_class);
