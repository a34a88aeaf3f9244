// Menu windows and tracking: the "#32768" pop-up class, layout and drawing of pop-ups
// and menu bars, TrackPopupMenu's modal loop, the menu bar in the non-client area,
// system-menu and keyboard entry, and the edit control's standard context menu.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "plat/ctl_common.h"
#include "menu_int.h"
#include "plat/textconv.h"
#include "plat/userdrv.h"
#include "wm.h"

#ifndef ERROR_POPUP_ALREADY_ACTIVE
// Fallback for headers that lack this code; TrackPopupMenuEx sets it when a menu is already being
// tracked on the calling thread.
#define ERROR_POPUP_ALREADY_ACTIVE 1446L
#endif

namespace plat::user {

namespace {

constexpr const char* kPopupClass = "#32768";
constexpr int kBorder = 3;      // frame of a pop-up
constexpr int kCheckW = 18;     // check-mark column
constexpr int kArrowW = 16;     // sub-menu arrow column
constexpr int kSepH = 8;        // separator height
constexpr int kBarPad = 8;      // left and right of a bar item's text

// ---- fonts and text ----
HFONT menu_font(bool bold) {
  // Both fonts are created on the first call and kept in statics, so a later change of the menu
  // font setting is not picked up. The handles are shared: callers select them and must not delete
  // them.
  static HFONT normal = [] {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    return CreateFontIndirectA(&ncm.lfMenuFont);
  }();
  static HFONT heavy = [] {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    ncm.lfMenuFont.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&ncm.lfMenuFont);
  }();
  return bold ? heavy : normal;
}

// DT_CALCRECT makes DrawTextA grow the rectangle without drawing, and it handles the "&" prefix as
// the real drawing does. The height is at least the font's line height, so an empty string still
// gives a usable row.
SIZE text_size(HDC dc, const std::string& s, bool bold) {
  HGDIOBJ old = SelectObject(dc, menu_font(bold));
  RECT r{0, 0, 0, 0};
  if (!s.empty()) DrawTextA(dc, s.c_str(), (int)s.size(), &r, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  return SIZE{r.right - r.left, std::max<LONG>(r.bottom - r.top, tm.tmHeight)};
}

// Row height is the text height plus 6 pixels, but at least 18. A 16-pixel font gives 22, a
// 10-pixel font gives 18.
int item_height(HDC dc) {
  SIZE s = text_size(dc, "Ag", false);
  return std::max<int>(s.cy + 6, 18);
}

// Splits at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the accelerator
// is empty, which callers test to skip drawing and measuring it.
void split_tab(const std::string& t, std::string* label, std::string* accel) {
  size_t tab = t.find('\t');
  *label = tab == std::string::npos ? t : t.substr(0, tab);
  *accel = tab == std::string::npos ? std::string() : t.substr(tab + 1);
}

// The mnemonic of a text ("&F" gives 'F'), upper-cased, or 0.
int mnemonic(const std::string& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = (unsigned char)t[i];
    // A two-byte GBK character is skipped whole, so a trail byte is not examined as if it were a
    // character of its own.
    if (plat::is_gbk_lead(c)) {
      ++i;
      continue;
    }
    if (c == '&' && i + 1 < t.size()) {
      unsigned char n = (unsigned char)t[i + 1];
      // "&&" stands for a literal ampersand, so the search goes on behind it: "A&&B&C" gives 'C'.
      if (n == '&') {
        ++i;
        continue;
      }
      return n < 0x80 ? std::toupper(n) : n;
    }
  }
  return 0;
}

// Separators can be neither highlighted nor run. Disabled items still count as selectable, so the
// highlight may rest on them, while execute and open_sub refuse them through enabled().
bool selectable(const MenuItem& it) { return !(it.type & MF_SEPARATOR); }
bool enabled(const MenuItem& it) { return !(it.state & (MF_GRAYED | MF_DISABLED)); }

// ---- item snapshots (the lock is never held while messages go out) ----
std::vector<MenuItem> items_of(HMENU menu) {
  // Returns a copy, so callers can loop over it and send messages while a handler changes the
  // menu. An unknown handle gives an empty list, the same result as a menu without items.
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  return m ? m->items : std::vector<MenuItem>();
}
// An index of -1 is valid input and gives false with *out left as it was. Callers therefore pass a
// level's selection straight in without testing for "nothing selected" first.
bool item_of(HMENU menu, int i, MenuItem* out) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  if (!m || i < 0 || (size_t)i >= m->items.size()) return false;
  *out = m->items[i];
  return true;
}
// Rectangles were computed from a snapshot, so the menu may have gained or lost items since.
// Stopping at the shorter of the two lists keeps the write in range.
void store_rects(HMENU menu, const std::vector<RECT>& rects) {
  std::lock_guard<std::recursive_mutex> lk(menu_mutex());
  auto m = get_menu(menu);
  if (!m) return;
  for (size_t i = 0; i < m->items.size() && i < rects.size(); ++i) m->items[i].rc = rects[i];
}

// ---- tracking state ----
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;  // null for the bar
  // Index of the highlighted item, -1 for none. Painting reads it, and open_sub takes it as the
  // item whose sub-menu to open, so it has to be set before either runs.
  int sel = -1;
};

// State of one run of track_menu, which keeps it on its stack. levels[0] is the bar or the root
// pop-up, and each further entry is a sub-menu opened from the level before it. While run_loop
// runs the list is not empty, because close_to is called there with at least 1; on_key and
// on_mnemonic rely on that when they compute size() - 1.
struct Track {
  HWND owner = nullptr;
  UINT flags = 0;
  int mode = kTrackPopup;
  bool notify = true;
  std::vector<Level> levels;
  // Ends run_loop at its next test. It says nothing about the outcome: cancelling sets it too, and
  // executed tells a chosen command from a cancelled menu.
  bool done = false;
  bool executed = false;
  UINT cmd = 0;
  // Cursor position when the command was chosen; track_menu passes it on with WM_SYSCOMMAND.
  POINT exec_pt{};
  RECT exclude{};
  bool has_exclude = false;
  bool sys = false;
};

// Points at the Track of the menu now open on this thread, null when there is none. Painting finds
// the selection through it, and the entry points use it to refuse a second menu.
thread_local Track* t_track = nullptr;

// Notifications pass through here so that TPM_NONOTIFY silences them in one place. The window is
// tested on each call because an earlier handler may have destroyed it. WM_MEASUREITEM,
// WM_DRAWITEM and WM_MENUCHAR bypass this function, as their answers are needed whatever the flag
// says.
void send_owner(Track& t, UINT msg, WPARAM wp, LPARAM lp) {
  if (t.notify && IsWindow(t.owner)) SendMessageA(t.owner, msg, wp, lp);
}

// ---- drawing ----
void fill(HDC dc, const RECT& r, int sys_color) { FillRect(dc, &r, GetSysColorBrush(sys_color)); }

// Draws in the column at the left of the row. The radio mark is a small filled disc; the check
// mark is the same two strokes drawn three times, one pixel lower each time, to give it thickness.
void draw_check(HDC dc, const RECT& r, bool radio, COLORREF c) {
  int cx = r.left + kCheckW / 2, cy = (r.top + r.bottom) / 2;
  if (radio) {
    HBRUSH b = CreateSolidBrush(c);
    HPEN p = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
    Ellipse(dc, cx - 3, cy - 3, cx + 4, cy + 4);
    // The old objects go back into the DC before the new ones are deleted, since GDI objects must
    // not be deleted while selected.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(p);
    return;
  }
  for (int d = 0; d < 3; ++d) {
    line(dc, cx - 4, cy - 1 + d, cx - 1, cy + 2 + d, c);
    line(dc, cx - 1, cy + 2 + d, cx + 5, cy - 4 + d, c);
  }
}

void draw_arrow(HDC dc, const RECT& r, COLORREF c) {
  int x = r.right - kArrowW / 2 - 2, cy = (r.top + r.bottom) / 2;
  // Four vertical strokes that shorten by one pixel at both ends: the first starts at cy - 3, the
  // last at cy, which makes a triangle pointing right.
  for (int i = 0; i < 4; ++i) line(dc, x + i, cy - (3 - i), x + i, cy + (3 - i) + 1, c);
}

// Draws one item. owner: gets WM_DRAWITEM for owner-drawn items; bar: a bar item.
void draw_item(HDC dc, HWND owner, HMENU menu, const MenuItem& it, bool selected, UINT action, bool bar) {
  const RECT& r = it.rc;
  // Tested before the separator and bitmap cases, so an owner-drawn item of any kind goes to the
  // owner. For menus hwndItem carries the menu handle, not a window.
  if (it.type & MF_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = action;
    dis.itemState = (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                    ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
                    ((it.state & MF_DEFAULT) ? ODS_DEFAULT : 0);
    dis.hwndItem = (HWND)menu;
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.data;
    // The usual menu colours are set beforehand, so a handler that just writes text gets colours
    // matching the selection.
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    if (IsWindow(owner)) SendMessageA(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
    return;
  }
  if (it.type & MF_SEPARATOR) {
    fill(dc, r, COLOR_MENU);
    int y = (r.top + r.bottom) / 2 - 1;
    line(dc, r.left + 1, y, r.right - 1, y, GetSysColor(COLOR_BTNSHADOW));
    line(dc, r.left + 1, y + 1, r.right - 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    return;
  }
  fill(dc, r, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
  // Grey wins over the highlight colour: a disabled item with MF_GRAYED stays grey on the
  // highlighted background.
  COLORREF fg = GetSysColor((it.state & MF_GRAYED) ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (it.type & MF_BITMAP) {
    HDC mem = CreateCompatibleDC(dc);
    BITMAP bm{};
    // GetObjectA also serves as a check of the handle; if it fails the row is left as plain
    // background.
    if (it.bmp && GetObjectA(it.bmp, sizeof bm, &bm)) {
      HGDIOBJ old = SelectObject(mem, it.bmp);
      int x = bar ? r.left + 2 : r.left + kCheckW;
      // A bitmap lower than the row is centred, a taller one starts at the top and is cut to the
      // row height. For a 22-pixel row, a 16-pixel bitmap begins 3 pixels down.
      BitBlt(dc, x, r.top + std::max<int>(0, (r.bottom - r.top - bm.bmHeight) / 2), bm.bmWidth,
             std::min<int>(bm.bmHeight, r.bottom - r.top), mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
    }
    DeleteDC(mem);
    return;
  }
  if (!bar && (it.state & MF_CHECKED)) draw_check(dc, r, (it.type & MFT_RADIOCHECK) != 0, fg);
  std::string label, accel;
  split_tab(it.text, &label, &accel);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  HGDIOBJ old = SelectObject(dc, menu_font((it.state & MF_DEFAULT) != 0));
  if (bar) {
    RECT tr = r;
    DrawTextA(dc, label.c_str(), (int)label.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  } else {
    // Label and accelerator share one rectangle between the check and arrow columns, one aligned
    // left and the other right. layout_popup reserved 16 pixels between them, so they do not run
    // into each other.
    RECT tr{r.left + kCheckW, r.top, r.right - kArrowW, r.bottom};
    DrawTextA(dc, label.c_str(), (int)label.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty()) DrawTextA(dc, accel.c_str(), (int)accel.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if (it.sub) draw_arrow(dc, r, fg);
  }
  SelectObject(dc, old);
}

// Lays out a pop-up (items in columns, MF_MENUBREAK starting a new one); sends
// WM_MEASUREITEM for owner-drawn items. Returns the window size.
SIZE layout_popup(HWND owner, HMENU menu) {
  // Works on a snapshot because WM_MEASUREITEM runs the owner's code, which may alter the menu.
  std::vector<MenuItem> items = items_of(menu);
  HDC dc = GetDC(nullptr);
  int ih = item_height(dc);
  std::vector<SIZE> sz(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    if (it.type & MF_OWNERDRAW) {
      // itemHeight is preset to the normal row height, so an owner that fills in just the width
      // gets a standard row.
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, (UINT)ih, it.data};
      if (IsWindow(owner)) SendMessageA(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
      sz[i] = SIZE{(LONG)mis.itemWidth + kCheckW, (LONG)std::max<UINT>(mis.itemHeight, 1)};
    } else if (it.type & MF_SEPARATOR) {
      sz[i] = SIZE{0, kSepH};
    } else if (it.type & MF_BITMAP) {
      BITMAP bm{};
      // A missing or invalid bitmap is measured as zero by zero and still receives a normal row
      // height.
      if (!it.bmp || !GetObjectA(it.bmp, sizeof bm, &bm)) bm = BITMAP{};
      sz[i] = SIZE{(LONG)(bm.bmWidth + kCheckW + kArrowW), (LONG)std::max<int>(bm.bmHeight, ih)};
    } else {
      std::string label, accel;
      split_tab(it.text, &label, &accel);
      bool bold = (it.state & MF_DEFAULT) != 0;
      int w = text_size(dc, label, bold).cx + kCheckW + kArrowW;
      if (!accel.empty()) w += 16 + text_size(dc, accel, bold).cx;
      sz[i] = SIZE{(LONG)w, (LONG)ih};
    }
  }
  ReleaseDC(nullptr, dc);
  // columns
  std::vector<RECT> rects(items.size());
  // Positions start inside the frame. With three 20-pixel rows the tops are 3, 23 and 43, y ends
  // at 63, and the window height becomes 66.
  int x = kBorder, y = kBorder, col_start = 0, col_w = 0, max_h = 0;
  // The width of a column is known once its last item has been measured, so left and right are
  // filled in here while top and bottom are set in the loop. It then moves x to the start of the
  // next column.
  auto close_column = [&](int end) {
    for (int j = col_start; j < end; ++j) {
      rects[j].left = x;
      rects[j].right = x + col_w;
    }
    x += col_w;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && (items[i].type & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      close_column((int)i);
      // Leaves a two-pixel gap, into which popup_proc draws the vertical divider.
      if (items[i].type & MF_MENUBARBREAK) x += 2;
      col_start = (int)i;
      col_w = 0;
      y = kBorder;
    }
    rects[i].top = y;
    rects[i].bottom = y + sz[i].cy;
    y += sz[i].cy;
    col_w = std::max<int>(col_w, sz[i].cx);
    max_h = std::max(max_h, y);
  }
  // The last column has no break after it and must be closed here, or its items would keep zero
  // widths.
  close_column((int)items.size());
  store_rects(menu, rects);
  // The minimums keep an empty menu from giving a degenerate window: with no items the result is
  // 46 by 10.
  int w = std::max(x, kBorder + 40) + kBorder;
  int h = std::max(max_h, kBorder + 4) + kBorder;
  return SIZE{w, h};
}

LRESULT CALLBACK popup_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Clicking a pop-up must not activate it, so the owner keeps the activation while the menu is
    // open.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // WM_PAINT fills the whole client area itself, so erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      fill(dc, rc, COLOR_MENU);
      frame3d(dc, rc, false, false);
      HMENU menu = (HMENU)GetWindowLongPtrA(h, GWLP_USERDATA);
      int sel = -1;
      HWND owner = GetWindow(h, GW_OWNER);
      // The selection lives in the Track, not in the window. A pop-up painted before its level has
      // been pushed, as in show_popup, finds no match and is drawn without a highlight.
      if (t_track) {
        for (auto& l : t_track->levels)
          if (l.wnd == h) sel = l.sel;
        owner = t_track->owner;
      }
      std::vector<MenuItem> items = items_of(menu);
      for (size_t i = 0; i < items.size(); ++i) {
        draw_item(dc, owner, menu, items[i], (int)i == sel, ODA_DRAWENTIRE, false);
        if ((items[i].type & MF_MENUBARBREAK) && i > 0) {
          int x = items[i].rc.left - 2;
          line(dc, x, kBorder, x, rc.bottom - kBorder, GetSysColor(COLOR_BTNSHADOW));
          line(dc, x + 1, kBorder, x + 1, rc.bottom - kBorder, GetSysColor(COLOR_BTNHIGHLIGHT));
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_popup_class() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = popup_proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_MENU + 1);
  wc.lpszClassName = kPopupClass;
  RegisterClassExA(&wc);
}
ControlClassRegistrar reg_popup(register_popup_class);

RECT work_area() {
  // Starts as the whole screen, which remains the answer if the system call fails.
  RECT wa{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
  return wa;
}

// Edges are half-open, so rectangles that just touch do not overlap. A pop-up placed exactly at
// the bottom of its bar title therefore counts as clear of it.
bool overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Creates and shows the window of a pop-up at (x, y) after the alignment flags, kept on
// the work area. alt_x: where it goes when it does not fit to the right (sub-menus).
HWND show_popup(Track& t, HMENU menu, int x, int y, UINT align, int alt_x, const RECT* exclude) {
  // The size has to come first, as the alignment and fitting steps below subtract it. This also
  // stores the item rectangles that painting and hit testing use.
  SIZE s = layout_popup(t.owner, menu);
  if (align & TPM_CENTERALIGN) x -= s.cx / 2;
  else if (align & TPM_RIGHTALIGN) x -= s.cx;
  if (align & TPM_VCENTERALIGN) y -= s.cy / 2;
  else if (align & TPM_BOTTOMALIGN) y -= s.cy;
  RECT wa = work_area();
  // INT32_MIN means no alternative was given, and the pop-up then flips to the left of its own
  // starting point. A sub-menu passes its parent's left side, so it flips to the far side of the
  // parent.
  if (x + s.cx > wa.right) x = alt_x != INT32_MIN ? alt_x - s.cx : x - s.cx;
  if (y + s.cy > wa.bottom) y = wa.bottom - s.cy;
  RECT r{x, y, x + s.cx, y + s.cy};
  // Moving the window up to fit can push it over the excluded area. With a title at 900 to 920, a
  // height of 200 and a work area ending at 1000, y goes from 920 to 800, which overlaps; 920 +
  // 200 does not fit, so y becomes 700, just above the title.
  if (exclude && overlaps(r, *exclude)) {
    if (align & TPM_VERTICAL) {
      y = exclude->bottom + s.cy <= wa.bottom ? exclude->bottom : exclude->top - s.cy;
    } else {
      x = exclude->right + s.cx <= wa.right ? exclude->right : exclude->left - s.cx;
    }
  }
  // The left and top limits are applied last and win, so a pop-up larger than the work area keeps
  // its upper left corner visible. For a height of 1200 on 1080 pixels, min gives at most -120 and
  // max brings it back to 0.
  x = std::max<int>(wa.left, std::min<int>(x, wa.right - s.cx));
  y = std::max<int>(wa.top, std::min<int>(y, wa.bottom - s.cy));
  HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP, x, y,
                           s.cx, s.cy, t.owner, nullptr, nullptr, nullptr);
  if (!w) return nullptr;
  // The menu handle must be stored before the window is shown, because WM_PAINT reads it and
  // UpdateWindow paints at once.
  SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)menu);
  SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(w);
  return w;
}

// Redraws one item of a level (a pop-up item through its DC, a bar item with the bar).
void redraw_item(Track& t, size_t li, int index) {
  if (index < 0 || li >= t.levels.size()) return;
  Level& l = t.levels[li];
  MenuItem it;
  if (!item_of(l.menu, index, &it)) return;
  // The bar has no window of its own, so it is repainted whole in the owner's non-client area.
  if (!l.wnd) {
    menu_bar_paint(t.owner);
    return;
  }
  HDC dc = GetDC(l.wnd);
  if (!dc) return;
  draw_item(dc, t.owner, l.menu, it, l.sel == index, ODA_SELECT, false);
  ReleaseDC(l.wnd, dc);
}

void select(Track& t, size_t li, int index, bool mouse) {
  if (li >= t.levels.size()) return;
  int old = t.levels[li].sel;
  if (old == index) return;
  // Set before both redraws, since they compare against it: the old item is then drawn plain and
  // the new one highlighted.
  t.levels[li].sel = index;
  redraw_item(t, li, old);
  redraw_item(t, li, index);
  MenuItem it;
  if (index >= 0 && item_of(t.levels[li].menu, index, &it)) {
    UINT f = it.type | it.state | MF_HILITE | (it.sub ? MF_POPUP : 0) | (mouse ? MF_MOUSESELECT : 0) |
             (t.sys ? MF_SYSMENU : 0);
    // WM_MENUSELECT identifies an item with a sub-menu by its position and a command by its id;
    // MF_POPUP in the flags tells the owner which of the two it got.
    UINT id = it.sub ? (UINT)index : it.id;
    send_owner(t, WM_MENUSELECT, MAKEWPARAM((WORD)id, (WORD)f), (LPARAM)t.levels[li].menu);
  }
}

// Closes from the innermost level outwards until keep levels remain. The level is copied and
// removed from the list before its window is destroyed or the bar repainted, so painting no longer
// sees it; the bar loses its highlight that way.
void close_to(Track& t, size_t keep) {
  while (t.levels.size() > keep) {
    Level l = t.levels.back();
    t.levels.pop_back();
    if (l.wnd) {
      DestroyWindow(l.wnd);
      send_owner(t, WM_UNINITMENUPOPUP, (WPARAM)l.menu, MAKELPARAM(0, t.sys ? MF_SYSMENU : 0));
    } else {
      menu_bar_paint(t.owner);
    }
  }
}

int first_selectable(HMENU menu, int from, int step) {
  std::vector<MenuItem> items = items_of(menu);
  int n = (int)items.size();
  if (!n) return -1;
  for (int k = 0; k < n; ++k) {
    // The double modulo wraps negative values as well. With 5 items, from = -1 gives 4, so callers
    // can pass -1 for "start at the end" and sel + 1 or sel - 1 without a range check. Returns -1
    // if no item is selectable.
    int i = ((from + step * k) % n + n) % n;
    if (selectable(items[i])) return i;
  }
  return -1;
}

// Opens the sub-menu of the selected item of level li (closing deeper ones).
bool open_sub(Track& t, size_t li, bool select_first) {
  if (li >= t.levels.size()) return false;
  Level l = t.levels[li];
  MenuItem it;
  if (!item_of(l.menu, l.sel, &it) || !it.sub || !enabled(it)) return false;
  // The sub-menu is already open, so it is kept rather than closed and rebuilt. Repeated mouse
  // moves over its parent item pass through here without flicker or extra WM_INITMENUPOPUP
  // messages.
  if (t.levels.size() > li + 1 && t.levels[li + 1].menu == it.sub) {
    if (select_first && t.levels[li + 1].sel < 0) select(t, li + 1, first_selectable(it.sub, 0, 1), false);
    return true;
  }
  close_to(t, li + 1);
  send_owner(t, WM_INITMENUPOPUP, (WPARAM)it.sub, MAKELPARAM(l.sel, t.sys ? 1 : 0));
  // The WM_INITMENUPOPUP handler may have filled, emptied or destroyed the sub-menu, so it is
  // examined after the message and not before. The item is fetched again below for the same
  // reason.
  if (!IsMenu(it.sub) || GetMenuItemCount(it.sub) <= 0) return false;
  // the item's place on the screen
  if (!item_of(l.menu, l.sel, &it)) return false;
  RECT wr{};
  HWND w;
  if (l.wnd) {
    GetWindowRect(l.wnd, &wr);
    // Overlaps the parent by the width of the frame. The alternative x does the same on the
    // parent's left side when there is no room on the right.
    w = show_popup(t, it.sub, wr.left + it.rc.right - kBorder, wr.top + it.rc.top - kBorder, 0,
                   wr.left + it.rc.left + kBorder, nullptr);
  } else {
    GetWindowRect(t.owner, &wr);
    // The bar title becomes the excluded area, and TPM_VERTICAL makes show_popup move the pop-up
    // above the title when it does not fit below it.
    RECT ex{wr.left + it.rc.left, wr.top + it.rc.top, wr.left + it.rc.right, wr.top + it.rc.bottom};
    w = show_popup(t, it.sub, ex.left, ex.bottom, TPM_VERTICAL, INT32_MIN, &ex);
  }
  if (!w) return false;
  // From here on painting and hit testing know the window; select needs the level in the list and
  // so comes after.
  t.levels.push_back(Level{it.sub, w, -1});
  if (select_first) select(t, li + 1, first_selectable(it.sub, 0, 1), false);
  return true;
}

// Does not send the command itself. It records the id and ends the loop, and track_menu posts the
// message once the menus are gone. An item with a sub-menu is opened instead.
void execute(Track& t, size_t li, int index) {
  MenuItem it;
  if (li >= t.levels.size() || !item_of(t.levels[li].menu, index, &it)) return;
  if (it.sub) {
    open_sub(t, li, true);
    return;
  }
  if (!selectable(it) || !enabled(it)) return;
  t.executed = true;
  t.cmd = it.id;
  GetCursorPos(&t.exec_pt);
  t.done = true;
}

// Which level and item lie under a screen point (innermost first). Item -1: on the
// level but on no item.
bool hit(Track& t, POINT pt, size_t* li, int* index) {
  for (size_t k = t.levels.size(); k-- > 0;) {
    Level& l = t.levels[k];
    RECT wr;
    POINT o;
    if (l.wnd) {
      GetWindowRect(l.wnd, &wr);
      o = POINT{wr.left, wr.top};
    } else {
      // Item rectangles on the bar are relative to the window's corner, like those of a pop-up,
      // which has no non-client frame. The same origin test below therefore serves both kinds.
      RECT b = bar_rect_window(t.owner);
      GetWindowRect(t.owner, &wr);
      o = POINT{wr.left, wr.top};
      wr = RECT{o.x + b.left, o.y + b.top, o.x + b.right, o.y + b.bottom};
    }
    if (pt.x < wr.left || pt.x >= wr.right || pt.y < wr.top || pt.y >= wr.bottom) continue;
    *li = k;
    *index = -1;
    std::vector<MenuItem> items = items_of(l.menu);
    for (size_t i = 0; i < items.size(); ++i) {
      const RECT& r = items[i].rc;
      if (pt.x >= o.x + r.left && pt.x < o.x + r.right && pt.y >= o.y + r.top && pt.y < o.y + r.bottom) {
        // Over a separator the index stays -1, so it is treated like the frame: on the menu, but
        // nothing to select or run.
        if (selectable(items[i])) *index = (int)i;
        break;
      }
    }
    return true;
  }
  return false;
}

bool is_bar_level(Track& t, size_t li) { return t.mode == kTrackBar && li == 0; }

void on_mouse(Track& t, UINT msg, POINT pt) {
  bool right = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_NCRBUTTONDOWN || msg == WM_NCRBUTTONUP;
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN ||
              msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_NCLBUTTONDBLCLK ||
              msg == WM_NCRBUTTONDBLCLK || msg == WM_MBUTTONDOWN;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_NCRBUTTONUP;
  bool move = msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
  // In a plain pop-up, right button presses and releases count if the caller passed
  // TPM_RIGHTBUTTON. Bar and system-menu tracking accept them regardless.
  if (right && !(t.flags & TPM_RIGHTBUTTON) && t.mode == kTrackPopup) return;
  size_t li;
  int index;
  bool on = hit(t, pt, &li, &index);
  if (move) {
    if (!on) {
      // off every menu: an item whose sub-menu is open stays selected
      size_t last = t.levels.size() - 1;
      if (!is_bar_level(t, last)) {
        MenuItem it;
        if (t.levels[last].sel >= 0 && !(item_of(t.levels[last].menu, t.levels[last].sel, &it) && it.sub))
          select(t, last, -1, true);
      }
      return;
    }
    if (is_bar_level(t, li)) {
      // on the bar: switch menus while one is open
      if (index >= 0 && index != t.levels[0].sel && t.levels.size() > 1) {
        // The order matters: the old pop-up is closed first, then the selection moves, and
        // open_sub opens whatever is selected on the bar.
        close_to(t, 1);
        select(t, 0, index, true);
        open_sub(t, 0, false);
      }
      return;
    }
    if (index < 0) return;
    // Moving to another item closes the pop-ups opened from the previous one. Returning to the
    // parent item of an open sub-menu keeps it open.
    if (t.levels.size() > li + 1 && t.levels[li].sel != index) close_to(t, li + 1);
    select(t, li, index, true);
    // A deeper level still open here belongs to the item under the pointer. Its highlight is
    // cleared because the pointer is not in it.
    if (t.levels.size() > li + 1) select(t, li + 1, -1, true);
    MenuItem it;
    if (item_of(t.levels[li].menu, index, &it) && it.sub) open_sub(t, li, false);
    return;
  }
  if (down) {
    if (!on) {
      t.done = true;  // a click elsewhere cancels (and goes no further)
      return;
    }
    if (is_bar_level(t, li)) {
      if (index < 0) return;
      if (index == t.levels[0].sel && t.levels.size() > 1) {
        t.done = true;  // the open menu's own title closes it
        return;
      }
      close_to(t, 1);
      select(t, 0, index, true);
      open_sub(t, 0, false);
      return;
    }
    if (index >= 0) {
      if (t.levels.size() > li + 1 && t.levels[li].sel != index) close_to(t, li + 1);
      select(t, li, index, true);
      MenuItem it;
      if (item_of(t.levels[li].menu, index, &it) && it.sub) open_sub(t, li, false);
    }
    return;
  }
  // Commands run on release, so press-drag-release works as well as separate clicks. A release on
  // the frame has index -1 and does nothing; for a pop-up opened with its corner at the pointer,
  // the release of the opening click lands there and does not pick the first item.
  if (up && on && index >= 0) {
    MenuItem it;
    if (!item_of(t.levels[li].menu, index, &it)) return;
    if (is_bar_level(t, li)) {
      if (!it.sub) execute(t, li, index);
      return;
    }
    if (!it.sub) execute(t, li, index);
  }
}

// Mnemonic search in a level: one match runs it, several cycle the selection.
bool on_mnemonic(Track& t, int ch) {
  size_t li = t.levels.size() - 1;
  Level& l = t.levels[li];
  std::vector<MenuItem> items = items_of(l.menu);
  int up = ch < 0x80 ? std::toupper(ch) : ch;
  std::vector<int> matches;
  for (size_t i = 0; i < items.size(); ++i)
    if (selectable(items[i]) && !(items[i].type & (MF_OWNERDRAW | MF_BITMAP)) && mnemonic(items[i].text) == up)
      matches.push_back((int)i);
  if (matches.empty()) {
    LRESULT r = 0;
    if (IsWindow(t.owner))
      r = SendMessageA(t.owner, WM_MENUCHAR, MAKEWPARAM((WORD)ch, (WORD)((l.wnd ? MF_POPUP : 0) | (t.sys ? MF_SYSMENU : 0))),
                       (LPARAM)l.menu);
    // The high word of the answer is the action and the low word an item position. Any other
    // answer, including the 0 kept when the owner is gone, returns false and makes the loop beep.
    switch (HIWORD(r)) {
      case MNC_CLOSE: t.done = true; return true;
      case MNC_EXECUTE:
        select(t, li, LOWORD(r), false);
        if (is_bar_level(t, li)) open_sub(t, li, true);
        else execute(t, li, LOWORD(r));
        return true;
      case MNC_SELECT: select(t, li, LOWORD(r), false); return true;
    }
    return false;
  }
  if (matches.size() == 1) {
    select(t, li, matches[0], false);
    if (is_bar_level(t, li)) {
      if (!open_sub(t, li, true)) execute(t, li, matches[0]);
    } else {
      execute(t, li, matches[0]);
    }
    return true;
  }
  // matches is in ascending order, so upper_bound finds the next match after the selection. With
  // matches 1, 4 and 6, a selection of 4 goes to 6, 6 wraps to 1, and -1 starts at 1.
  auto next = std::upper_bound(matches.begin(), matches.end(), l.sel);
  select(t, li, next == matches.end() ? matches[0] : *next, false);
  return true;
}

void move_bar(Track& t, int step) {
  int n = GetMenuItemCount(t.levels[0].menu);
  if (n <= 0) return;
  // Noted before close_to, which removes the pop-up. Moving along the bar opens the next menu if
  // one was open, and otherwise just moves the highlight.
  bool had_popup = t.levels.size() > 1;
  close_to(t, 1);
  select(t, 0, first_selectable(t.levels[0].menu, t.levels[0].sel + step, step), false);
  if (had_popup) open_sub(t, 0, true);
}

void on_key(Track& t, UINT vk) {
  size_t li = t.levels.size() - 1;
  Level& l = t.levels[li];
  bool bar = is_bar_level(t, li);
  switch (vk) {
    case VK_DOWN:
    case VK_UP:
      if (bar) {
        open_sub(t, li, true);
        return;
      }
      // Without a selection, Down starts at the first item and Up at the last. With one, the
      // search begins at the neighbour, and first_selectable wraps around and steps over
      // separators.
      select(t, li, first_selectable(l.menu, l.sel < 0 ? (vk == VK_DOWN ? 0 : -1) : l.sel + (vk == VK_DOWN ? 1 : -1),
                                     vk == VK_DOWN ? 1 : -1),
             false);
      return;
    case VK_HOME:
    case VK_END:
      if (bar) return;
      select(t, li, first_selectable(l.menu, vk == VK_HOME ? 0 : -1, vk == VK_HOME ? 1 : -1), false);
      return;
    case VK_RIGHT: {
      if (bar) {
        move_bar(t, 1);
        return;
      }
      MenuItem it;
      if (item_of(l.menu, l.sel, &it) && it.sub && enabled(it)) {
        open_sub(t, li, true);
        return;
      }
      // In bar mode, Right on an item without an enabled sub-menu goes on to the next menu of the
      // bar.
      if (t.mode == kTrackBar) move_bar(t, 1);
      return;
    }
    case VK_LEFT:
      if (bar) {
        move_bar(t, -1);
        return;
      }
      // A nested sub-menu closes back to its parent. In bar mode level 1 is the menu hanging from
      // the bar itself, so there Left moves to the previous bar menu instead.
      if (li >= 2 || (li == 1 && t.mode != kTrackBar)) {
        close_to(t, li);
        return;
      }
      if (t.mode == kTrackBar) move_bar(t, -1);
      return;
    case VK_RETURN:
      if (bar) {
        MenuItem it;
        if (item_of(l.menu, l.sel, &it) && !it.sub) execute(t, li, l.sel);
        else open_sub(t, li, true);
        return;
      }
      if (l.sel >= 0) execute(t, li, l.sel);
      return;
    case VK_ESCAPE:
      // a sub-menu closes back to its parent (the bar, in bar mode); the root ends the loop
      if (li == 0) t.done = true;
      else close_to(t, li);
      return;
    case VK_MENU:
    case VK_F10:
      t.done = true;
      return;
  }
}

// The modal loop. Mouse and key messages belong to the menu; everything else is
// dispatched as usual.
void run_loop(Track& t) {
  // Capture brings mouse messages to this thread while the pointer is elsewhere. It doubles as the
  // sign of life: if another window takes the capture, the loop ends.
  SetCapture(t.owner);
  // a click anywhere on the desktop, even on another program, must reach the loop
  HWND grab = !t.levels.empty() && t.levels[0].wnd ? t.levels[0].wnd : GetAncestor(t.owner, GA_ROOT);
  if (driver()) driver()->menu_grab(grab);
  while (!t.done) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Tested before waiting, because after losing the capture or the owner there might be no
      // further message to wake the loop.
      if (GetCapture() != t.owner || !IsWindow(t.owner)) break;
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit message was removed from the queue, so it is posted again for the program's own
      // message loop, which must see it to end.
      PostQuitMessage((int)m.wParam);
      break;
    }
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
      // m.pt is in screen coordinates for client and non-client messages alike, so hit needs no
      // conversion.
      on_mouse(t, m.message, m.pt);
    } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      UINT vk = (UINT)m.wParam;
      bool nav = vk == VK_DOWN || vk == VK_UP || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END ||
                 vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10;
      // Navigation keys are not translated, so Enter and Escape produce no character message.
      // Other keys are translated and come back as WM_CHAR or WM_SYSCHAR for the mnemonic search.
      if (nav) on_key(t, vk);
      else TranslateMessage(&m);
    } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      unsigned char c = (unsigned char)m.wParam;
      if (c > ' ' && !on_mnemonic(t, c)) MessageBeep(0);
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
      // nothing: keys act on the way down
    } else {
      DispatchMessageA(&m);
    }
    if (!IsWindow(t.owner) || GetCapture() != t.owner) break;
  }
  // Released only if still held, so a window that took the capture in the meantime keeps it.
  if (GetCapture() == t.owner) ReleaseCapture();
  if (driver()) driver()->menu_grab(nullptr);
}

}  // namespace

// ---- the bar ----
RECT bar_rect_window(HWND hwnd) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE), ex = (DWORD)GetWindowLongA(hwnd, GWL_EXSTYLE);
  RECT in;
  bool cap;
  // The scroll-bar styles are masked out, so the bar's extent does not depend on whether the
  // window has scroll bars. The result is relative to the window's corner, not to the screen.
  nc_metrics(style & ~(WS_VSCROLL | WS_HSCROLL), ex, in, cap);
  int w = wr.right - wr.left;
  return RECT{in.left, in.top, std::max<LONG>(in.left, w - in.right), in.top + GetSystemMetrics(SM_CYMENU)};
}

int menu_bar_height(HWND hwnd) {
  // For a child window the menu slot holds a control id and not a menu, so the style is checked
  // before GetMenu.
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) return 0;
  return GetMenu(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0;
}

void layout_bar(HWND hwnd, HMENU bar) {
  RECT b = bar_rect_window(hwnd);
  std::vector<MenuItem> items = items_of(bar);
  std::vector<RECT> rects(items.size());
  HDC dc = GetDC(nullptr);
  std::vector<int> widths(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    std::string label, accel;
    split_tab(items[i].text, &label, &accel);
    widths[i] = (items[i].type & MF_SEPARATOR) ? kBarPad : text_size(dc, label, false).cx + 2 * kBarPad;
  }
  ReleaseDC(nullptr, dc);
  int x = b.left;
  // From the first MF_RIGHTJUSTIFY item on, the rest of the bar is set against the right edge.
  size_t right_from = items.size();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].type & MF_RIGHTJUSTIFY) {
      right_from = i;
      break;
    }
  for (size_t i = 0; i < right_from; ++i) {
    rects[i] = RECT{x, b.top, x + widths[i], b.bottom};
    x += widths[i];
  }
  int rx = b.right;
  // Placed from the last item backwards so that the order on screen is kept. With b.right = 300
  // and widths 40 and 50, the last gets 250 to 300 and the one before it 210 to 250.
  for (size_t i = items.size(); i-- > right_from;) {
    rects[i] = RECT{rx - widths[i], b.top, rx, b.bottom};
    rx -= widths[i];
  }
  store_rects(bar, rects);
}

bool menu_bar_hit(HWND hwnd, POINT pt) {
  if (!menu_bar_height(hwnd)) return false;
  RECT wr, b = bar_rect_window(hwnd);
  GetWindowRect(hwnd, &wr);
  return pt.x >= wr.left + b.left && pt.x < wr.left + b.right && pt.y >= wr.top + b.top && pt.y < wr.top + b.bottom;
}

void menu_bar_paint(HWND hwnd) {
  HMENU bar = GetMenu(hwnd);
  if (!bar || !menu_bar_height(hwnd)) return;
  // The window may have been resized or the menu changed since the last time, so the rectangles
  // are computed anew before items are read for drawing.
  layout_bar(hwnd, bar);
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT b = bar_rect_window(hwnd);
  fill(dc, b, COLOR_MENU);
  int sel = -1;
  if (t_track && t_track->owner == hwnd && t_track->mode == kTrackBar && !t_track->levels.empty())
    sel = t_track->levels[0].sel;
  std::vector<MenuItem> items = items_of(bar);
  for (size_t i = 0; i < items.size(); ++i) draw_item(dc, hwnd, bar, items[i], (int)i == sel, ODA_DRAWENTIRE, true);
  ReleaseDC(hwnd, dc);
}

UINT track_menu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, int mode, int start,
                bool keyboard) {
  Track t;
  t.owner = owner;
  t.flags = flags;
  t.mode = mode;
  t.notify = !(flags & TPM_NONOTIFY);
  t.sys = mode == kTrackSys;
  // The previous pointer is restored before returning, as t lives on this stack frame and must not
  // stay reachable.
  Track* outer = t_track;
  t_track = &t;
  send_owner(t, WM_ENTERMENULOOP, mode != kTrackBar, 0);
  send_owner(t, WM_INITMENU, (WPARAM)menu, 0);
  bool shown = false;
  if (mode == kTrackBar) {
    t.levels.push_back(Level{menu, nullptr, -1});
    menu_bar_paint(owner);
    select(t, 0, start >= 0 ? start : first_selectable(menu, 0, 1), !keyboard);
    MenuItem it;
    // Alt with the mnemonic of a bar item that has no sub-menu runs it right away. shown stays
    // false, so the modal loop is not entered.
    if (start >= 0 && keyboard && item_of(menu, start, &it) && !it.sub) {
      execute(t, 0, start);  // a mnemonic of a command right on the bar
    } else {
      if (start >= 0) open_sub(t, 0, keyboard);
      shown = true;
    }
  } else {
    // Sent before the item count is tested and the layout made, so an owner can fill the menu in
    // its handler.
    send_owner(t, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(0, t.sys ? 1 : 0));
    if (IsMenu(menu) && GetMenuItemCount(menu) > 0) {
      HWND w = show_popup(t, menu, x, y, flags, INT32_MIN, exclude);
      if (w) {
        t.levels.push_back(Level{menu, w, -1});
        if (keyboard) select(t, 0, first_selectable(menu, 0, 1), false);
        shown = true;
      }
    }
  }
  if (shown) run_loop(t);
  // Runs on every way out, including cancelling, so no pop-up window outlives this call.
  close_to(t, 0);
  if (mode == kTrackBar) menu_bar_paint(owner);
  send_owner(t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  send_owner(t, WM_EXITMENULOOP, mode != kTrackBar, 0);
  t_track = outer;
  if (!t.executed) return 0;
  // Posted rather than sent, so the handler runs from the normal message loop after tracking has
  // ended. With TPM_RETURNCMD nothing is posted and the caller acts on the return value; 0 means
  // nothing was chosen.
  if (!(flags & TPM_RETURNCMD) && IsWindow(owner)) {
    if (t.sys)
      PostMessageA(owner, WM_SYSCOMMAND, t.cmd, MAKELPARAM((WORD)(SHORT)t.exec_pt.x, (WORD)(SHORT)t.exec_pt.y));
    else
      PostMessageA(owner, WM_COMMAND, MAKEWPARAM((WORD)t.cmd, 0), 0);
  }
  return t.cmd;
}

// ---- system menu, keyboard entry ----
namespace {
// True while Alt or F10 is down and no other key has come in between. It separates a lone Alt,
// which activates the bar, from combinations such as Alt+F.
thread_local bool t_alt_alone = false;

// Greys what the window's state does not allow, as the system menu shows it.
void prepare_sysmenu(HWND hwnd, HMENU sys) {
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  bool zoomed = IsZoomed(hwnd), iconic = IsIconic(hwnd);
  // Just these five entries are updated. SC_CLOSE is not touched, so a program that greyed it
  // keeps it grey.
  auto set = [&](UINT id, bool on) { EnableMenuItem(sys, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, zoomed || iconic);
  set(SC_MOVE, !zoomed);
  set(SC_SIZE, !zoomed && !iconic && (style & WS_THICKFRAME));
  set(SC_MINIMIZE, !iconic && (style & WS_MINIMIZEBOX));
  set(SC_MAXIMIZE, !zoomed && (style & WS_MAXIMIZEBOX));
}

// The system menu below the caption's left end, or at a point (a right click).
void track_sysmenu(HWND hwnd, bool keyboard, const POINT* at = nullptr) {
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  if (!sys || t_track) return;
  prepare_sysmenu(hwnd, sys);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT in;
  bool cap;
  nc_metrics((DWORD)GetWindowLongA(hwnd, GWL_STYLE) & ~(WS_VSCROLL | WS_HSCROLL), (DWORD)GetWindowLongA(hwnd, GWL_EXSTYLE),
             in, cap);
  // Without a given point the menu opens just inside the frame, at the upper left of the area that
  // nc_metrics leaves.
  POINT p = at ? *at : POINT{wr.left + in.left, wr.top + in.top};
  track_menu(sys, at ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON, p.x, p.y, hwnd, nullptr, kTrackSys, -1, keyboard);
}

int bar_item_at(HWND hwnd, HMENU bar, POINT pt) {
  // The hit test reads stored rectangles, so they are brought up to date first.
  layout_bar(hwnd, bar);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  std::vector<MenuItem> items = items_of(bar);
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT& r = items[i].rc;
    if (pt.x >= wr.left + r.left && pt.x < wr.left + r.right && pt.y >= wr.top + r.top && pt.y < wr.top + r.bottom)
      return (int)i;
  }
  return -1;
}
}  // namespace

bool menu_syscommand(HWND hwnd, WPARAM wp, LPARAM lp) {
  // The low four bits of a system command are not part of its code; for SC_MOUSEMENU they carry
  // the hit-test value. 0xF093 splits into SC_MOUSEMENU and 3, which is HTSYSMENU.
  UINT sc = (UINT)wp & 0xFFF0;
  // With a menu already open, further menu commands are reported as handled and dropped, so
  // tracking does not nest.
  if (t_track) return sc == SC_MOUSEMENU || sc == SC_KEYMENU;
  if (sc == SC_MOUSEMENU) {
    int where = (int)(wp & 0x0F);
    if (where == HTSYSMENU) {
      track_sysmenu(hwnd, false);
      return true;
    }
    HMENU bar = GetMenu(hwnd);
    if (!bar) return true;
    int i = bar_item_at(hwnd, bar, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (i >= 0) track_menu(bar, 0, 0, 0, hwnd, nullptr, kTrackBar, i, false);
    return true;
  }
  if (sc == SC_KEYMENU) {
    if (lp == ' ') {
      track_sysmenu(hwnd, true);
      return true;
    }
    HMENU bar = GetMenu(hwnd);
    if (!bar) return true;
    layout_bar(hwnd, bar);
    int start = -1;
    // lp is the character typed with Alt, or 0 for Alt or F10 alone. With 0, start stays -1 and
    // track_menu highlights the first item without opening anything.
    if (lp) {
      int up = lp < 0x80 ? std::toupper((int)lp) : (int)lp;
      std::vector<MenuItem> items = items_of(bar);
      for (size_t i = 0; i < items.size() && start < 0; ++i)
        if (mnemonic(items[i].text) == up) start = (int)i;
      if (start < 0) {
        MessageBeep(0);
        return true;
      }
    }
    track_menu(bar, 0, 0, 0, hwnd, nullptr, kTrackBar, start, true);
    return true;
  }
  return false;
}

bool menu_syskey(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Menu commands go to the top-level window, since the key may arrive at a child that has the
  // focus.
  HWND root = GetAncestor(hwnd, GA_ROOT);
  if (!root) root = hwnd;
  switch (msg) {
    case WM_KEYDOWN:
      t_alt_alone = false;
      return false;
    case WM_KEYUP:
      if (wp != VK_APPS) return false;
      SendMessageA(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, -1);  // the context-menu key
      return true;
    case WM_SYSKEYDOWN:
      if (wp == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        t_alt_alone = false;
        SendMessageA(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, -1);  // Shift+F10
        return true;
      }
      // Bit 30 tells whether the key was already down, so a fresh press of Alt counts. Any other
      // key reaching this line clears the flag: in Alt+F the F resets it, and releasing Alt then
      // does not activate the bar.
      t_alt_alone = (wp == VK_MENU && !(lp & (1L << 30))) || wp == VK_F10;
      // Swallows Alt+F4 (bit 29 means Alt is held) when closing is disabled for the window;
      // otherwise the key is left to the default handling.
      return wp == VK_F4 && (lp & (1L << 29)) && menu_close_disabled(root);
    case WM_SYSKEYUP:
      if ((wp == VK_MENU || wp == VK_F10) && t_alt_alone) {
        t_alt_alone = false;
        SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSCHAR:
      t_alt_alone = false;
      // Enter, Escape and control characters are not mnemonics. A space passes on purpose:
      // menu_syscommand opens the system menu for it.
      if (wp == VK_RETURN || wp == VK_ESCAPE || wp < ' ') return false;
      SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(unsigned char)wp);
      return true;
  }
  return false;
}

// ---- the edit control's menu ----
void edit_context_menu(HWND edit, LPARAM lp) {
  // Menu ids are the edit messages themselves, so the chosen command can be sent to the control
  // unchanged. Select all has its own branch at the end because EM_SETSEL needs parameters.
  enum { kSelectAll = EM_SETSEL };
  DWORD style = (DWORD)GetWindowLongA(edit, GWL_STYLE);
  bool ro = (style & ES_READONLY) != 0;
  // Checks the style and the current password character, because the character can be set later by
  // message. Cut and Copy are greyed in both cases so hidden text does not reach the clipboard.
  bool pw = (style & ES_PASSWORD) != 0 || SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0) != 0;
  DWORD s = 0, e = 0;
  SendMessageA(edit, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  int len = (int)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
  bool sel = e > s;
  HMENU m = CreatePopupMenu();
  auto add = [&](UINT id, const char* text, bool on) { AppendMenuA(m, MF_STRING | (on ? 0 : MF_GRAYED), id, text); };
  add(WM_UNDO, "撤消(&U)", !ro && SendMessageA(edit, EM_CANUNDO, 0, 0));
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  add(WM_CUT, "剪切(&T)", sel && !ro && !pw);
  add(WM_COPY, "复制(&C)", sel && !pw);
  add(WM_PASTE, "粘贴(&P)", !ro && IsClipboardFormatAvailable(CF_TEXT));
  add(WM_CLEAR, "删除(&D)", sel && !ro);
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  // Greyed when there is no text or all of it is selected already. With 5 characters, a selection
  // of 0 to 5 greys it, while 1 to 5 leaves it enabled.
  add(kSelectAll, "全选(&A)", len > 0 && !(s == 0 && (int)e >= len));
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (lp == -1) {
    // from the keyboard: at the caret, or the middle of the control
    RECT rc;
    GetClientRect(edit, &rc);
    // The point is the centre of the client area: (100, 12) for a control of 200 by 24, converted
    // to the screen afterwards.
    pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    ClientToScreen(edit, &pt);
  }
  if (GetFocus() != edit) SetFocus(edit);
  UINT cmd = track_menu(m, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pt.x, pt.y, edit, nullptr,
                        kTrackPopup, -1, false);
  // The menu belongs to no window, so nothing else would free it.
  DestroyMenu(m);
  // The modal loop dispatches other messages, and one of them may have destroyed the control.
  if (!IsWindow(edit)) return;
  if (cmd == kSelectAll)
    SendMessageA(edit, EM_SETSEL, 0, -1);
  else if (cmd)
    SendMessageA(edit, cmd, 0, 0);
}

}  // namespace plat::user

using namespace plat::user;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params) {
  if (!IsMenu(menu)) {
    SetLastErrorUser(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The window must belong to the calling thread: the loop reads this thread's queue, and capture
  // can be set just for a thread's own windows.
  if (!IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (t_track) {
    SetLastErrorUser(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  // A structure with too small a cbSize is ignored without an error, as if none had been passed.
  const RECT* ex = params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
  UINT cmd = track_menu(menu, flags, x, y, hwnd, ex, kTrackPopup, -1, false);
  // With TPM_RETURNCMD the result is the chosen id or 0. Otherwise TRUE means the menu was
  // tracked, even if the user cancelled it.
  return (flags & TPM_RETURNCMD) ? (BOOL)cmd : TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

BOOL EndMenu() {
  if (!t_track) return FALSE;
  t_track->done = true;
  // The loop may be asleep in WaitMessage and tests done only when it wakes; the empty message
  // wakes it.
  PostMessageA(t_track->owner, WM_NULL, 0, 0);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rc) {
  if (!rc) return FALSE;
  MenuItem it;
  if (!item_of(menu, (int)item, &it)) return FALSE;
  if (t_track) {
    // Open pop-ups are searched first and hwnd plays no part for them. A pop-up that is not on the
    // screen has no position, so the call ends in FALSE unless the menu is the window's bar.
    for (auto& l : t_track->levels)
      if (l.menu == menu && l.wnd) {
        RECT wr;
        GetWindowRect(l.wnd, &wr);
        *rc = RECT{wr.left + it.rc.left, wr.top + it.rc.top, wr.left + it.rc.right, wr.top + it.rc.bottom};
        return TRUE;
      }
  }
  if (hwnd && GetMenu(hwnd) == menu) {
    layout_bar(hwnd, menu);
    // Fetched a second time because layout_bar has just rewritten the rectangles; the copy from
    // above may be out of date.
    item_of(menu, (int)item, &it);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *rc = RECT{wr.left + it.rc.left, wr.top + it.rc.top, wr.left + it.rc.right, wr.top + it.rc.bottom};
    return TRUE;
  }
  return FALSE;
}

bool plat::user::menu_defwnd(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      // For a window without WS_CHILD hMenu is a real menu; for a child it is the control id and
      // is left alone.
      if (cs && !(cs->style & WS_CHILD)) menu_window_created(hwnd, cs->hMenu);
      return false;
    }
    case WM_NCDESTROY:
      // Sets done directly instead of calling EndMenu, which would post a message to the window
      // being destroyed.
      if (t_track && t_track->owner == hwnd) t_track->done = true;
      menu_window_destroyed(hwnd);
      return false;
    case WM_CANCELMODE:
      if (t_track && t_track->owner == hwnd) EndMenu();
      return false;
    case WM_NCLBUTTONDOWN:
      if (wp == HTMENU || wp == HTSYSMENU) {
        // The hit-test code goes into the low bits of the command, where menu_syscommand takes it
        // out again to tell the bar from the system menu.
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + wp, lp);
        return true;
      }
      return wp == HTCLOSE && menu_close_disabled(hwnd);
    case WM_NCLBUTTONDBLCLK:
      return wp == HTSYSMENU && menu_close_disabled(hwnd);
    case WM_SYSCOMMAND: {
      UINT sc = (UINT)wp & 0xFFF0;
      if (sc != SC_MOUSEMENU && sc != SC_KEYMENU) return false;
      // A CBT hook that returns nonzero blocks the command, so it is reported as handled without
      // opening a menu.
      if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_SYSCOMMAND, wp, lp)) return true;
      return menu_syscommand(hwnd, wp, lp);
    }
    case WM_NCRBUTTONUP:
      SendMessageA(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, lp);
      return true;
    case WM_CONTEXTMENU: {
      // on the caption of a top-level window: its system menu
      if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) return false;
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // Asks the window what lies under the point, so its own WM_NCHITTEST handling decides what
      // counts as caption.
      LRESULT where = SendMessageA(hwnd, WM_NCHITTEST, 0, lp);
      if (where != HTCAPTION && where != HTSYSMENU) return false;
      track_sysmenu(hwnd, false, &pt);
      return true;
    }
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ClientToScreen(hwnd, &pt);
      // WM_RBUTTONUP carries client coordinates while WM_CONTEXTMENU expects screen ones. The
      // 16-bit casts keep the sign: x = -5 is packed as 0xFFFB and read back as -5 by
      // GET_X_LPARAM.
      SendMessageA(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM((WORD)(SHORT)pt.x, (WORD)(SHORT)pt.y));
      return true;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return menu_syskey(hwnd, msg, wp, lp);
  }
  return false;
}
