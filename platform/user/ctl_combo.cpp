// The "ComboBox" control: simple, drop-down and drop-down list combo boxes. The items
// live in the list ("ComboLBox": a popup owned by the combo box while it drops down,
// a child for the simple style); drop-down styles have an "Edit" child.
#include <algorithm>
#include <cstring>
#include <string>

#include "plat/ctl_common.h"
#include "wm.h"

using namespace plat::user;

namespace {

constexpr int kListId = 1000;
constexpr int kEditId = 1001;

// State kept per combo box. The items and the current selection are not here: they live in the
// list window and are reached through lb().
struct Cb {
  HWND edit = nullptr, list = nullptr;
  HFONT font = nullptr;
  WNDPROC edit_proc = nullptr;
  bool dropped = false;
  bool tracking = false;  // the button press that dropped the list is still held
  bool pressed = false;   // the button drawn pressed
  bool focus = false;     // the focus is in the combo box or its edit
  // Set while close() hides the list and gives up the capture, so the resulting messages do not
  // start another close.
  bool closing = false;
  // Set around the resize in fit_height, whose WM_SIZE would otherwise call fit_height again.
  bool sizing = false;
  // Set while the code itself writes to the edit, so the parent gets no CBN_EDITCHANGE or
  // CBN_EDITUPDATE for text the user did not type.
  bool setting_text = false;
  bool extended_ui = false;
  int field_h = 13;  // item height of the selection field
  int drop_h = 100;  // list height when dropped (from the creation height)
  // A minimum: 0 means that the list is as wide as the combo box.
  int dropped_width = 0;
  int min_visible = 30;
  // Once the caller has set a row count, drop_h no longer limits the list's height.
  bool min_visible_set = false;
  // The selection when the list opened. close() compares with it to detect a change and goes back
  // to it on cancel.
  int sel_at_drop = -1;
  DWORD bars = 0;  // scroll-bar styles asked of the combo box: they belong to its list
};
CtlStates<Cb>& states() {
  static CtlStates<Cb> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
// The kind is a number in the two lowest style bits: 1 simple, 2 drop-down, 3 drop-down list. It
// has to be compared as a whole, since 3 contains the bits of the other two.
DWORD ctype(HWND h) { return style_of(h) & 3; }
bool is_simple(HWND h) { return ctype(h) == CBS_SIMPLE; }
bool is_od(DWORD st) { return (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

// Forwards a message to the list. It returns 0 while there is no list, as in messages that arrive
// before on_create has made it.
LRESULT lb(Cb& s, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return s.list ? SendMessageA(s.list, msg, wp, lp) : 0; }

void notify(HWND h, WORD code) { notify_parent(h, code); }

// Field height plus 3 pixels above and below, the same inset that item_area uses. A field of 13
// gives a box 19 high.
int field_total(const Cb& s) { return s.field_h + 6; }

void client_rect(HWND h, RECT* rc) { GetClientRect(h, rc); }

// The drop button sits 2 pixels inside the edge. In a client area of 100 by 19 with a 17 pixel
// scroll bar width it spans 81 to 98 across and 2 to 17 down. A simple combo box has no button and
// gets an empty rectangle.
RECT button_rect(HWND h) {
  RECT rc;
  client_rect(h, &rc);
  if (is_simple(h)) return RECT{0, 0, 0, 0};
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  auto s = states().get(h);
  int fh = std::min<int>(rc.bottom, field_total(*s));
  return RECT{std::max(2, (int)rc.right - 2 - bw), 2, std::max(2, (int)rc.right - 2), std::max(2, fh - 2)};
}

// The place for the edit or the selected item, ending one pixel before the button. In the 100 by
// 19 example it is 3 to 80 across and 3 to 16 down. The max calls keep a tiny window from giving
// an inverted rectangle.
RECT item_area(HWND h) {
  RECT rc;
  client_rect(h, &rc);
  auto s = states().get(h);
  int fh = std::min<int>(rc.bottom, field_total(*s));
  RECT b = button_rect(h);
  int right = is_simple(h) ? rc.right - 3 : b.left - 1;
  return RECT{3, 3, std::max(3, right), std::max(3, fh - 3)};
}

// Asks for the length first and adds one byte for the terminator. An invalid index yields an empty
// string, and strnlen trims the result if the list delivers less text than it announced.
std::string item_text(Cb& s, int i) {
  LRESULT n = lb(s, LB_GETTEXTLEN, (WPARAM)i);
  if (n == LB_ERR || n < 0) return "";
  std::string t((size_t)n + 1, '\0');
  lb(s, LB_GETTEXT, (WPARAM)i, (LPARAM)t.data());
  t.resize(strnlen(t.c_str(), (size_t)n));
  return t;
}

// Shows the list's selection in the field. Without an edit a repaint is enough, because paint
// reads the selection itself. With one, the text is replaced and fully selected, or emptied when
// nothing is selected.
void text_from_selection(HWND h, Cb& s) {
  if (!s.edit) {
    InvalidateRect(h, nullptr, TRUE);
    return;
  }
  int i = (int)lb(s, LB_GETCURSEL);
  std::string t = i >= 0 ? item_text(s, i) : "";
  s.setting_text = true;
  SetWindowTextA(s.edit, t.c_str());
  SendMessageA(s.edit, EM_SETSEL, 0, -1);
  s.setting_text = false;
}

// Places the edit and, in the simple style, the list under the field. A drop-down list is left
// alone here, since drop() positions it in screen coordinates each time it opens.
void layout(HWND h) {
  auto s = states().get(h);
  RECT rc;
  client_rect(h, &rc);
  RECT ia = item_area(h);
  if (s->edit) {
    int x = is_simple(h) ? 3 : ia.left, w = is_simple(h) ? rc.right - 6 : ia.right - ia.left;
    SetWindowPos(s->edit, nullptr, x, ia.top, std::max(0, w), ia.bottom - ia.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (s->list && is_simple(h)) {
    int top = field_total(*s);
    SetWindowPos(s->list, nullptr, 0, top, rc.right, std::max(0, (int)rc.bottom - top), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// A non-simple combo box keeps the height of its selection field; a taller size asked
// for becomes the height of the dropped list.
void fit_height(HWND h) {
  auto s = states().get(h);
  if (is_simple(h) || s->sizing) return;
  RECT wr;
  GetWindowRect(h, &wr);
  int want = field_total(*s);
  int cur = wr.bottom - wr.top;
  if (cur == want) return;
  // Asked for a height of 120 with a field total of 19, the box shrinks to 19 and the list gets
  // 101. A height below the field total only grows the box and keeps the earlier list height.
  if (cur > want) s->drop_h = cur - want;
  s->sizing = true;
  SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->sizing = false;
}

int effective_dropped_width(HWND h, Cb& s) {
  RECT wr;
  GetWindowRect(h, &wr);
  return std::max<int>(s.dropped_width, wr.right - wr.left);
}

// Where the dropped list goes (screen coordinates): below the combo box, above it when
// there is no room below.
RECT list_screen_rect(HWND h, Cb& s) {
  RECT wr;
  GetWindowRect(h, &wr);
  int n = (int)lb(s, LB_GETCOUNT);
  int ih = (int)lb(s, LB_GETITEMHEIGHT, 0);
  // An unusable item height falls back to the field height, so the rows below still have a size.
  if (ih <= 0) ih = s.field_h;
  int rows = std::max(1, std::min(n, s.min_visible));
  int height = rows * ih + 2;
  // With 50 items of 14 pixels the 30 rows would need 422 pixels, and a drop_h of 100 cuts that to
  // 100. At least one whole row plus the border remains, however small drop_h is.
  if (!s.min_visible_set) height = std::min(height, std::max(ih + 2, s.drop_h));
  // Rows can differ in height here, so the visible ones are added up one by one instead of
  // multiplied.
  if (style_of(h) & CBS_OWNERDRAWVARIABLE) {
    height = 2;
    for (int i = 0; i < std::max(1, std::min(n, s.min_visible)); ++i) {
      int v = (int)lb(s, LB_GETITEMHEIGHT, (WPARAM)i);
      height += v > 0 ? v : ih;
    }
    if (!s.min_visible_set) height = std::min(height, std::max(ih + 2, s.drop_h));
  }
  int w = effective_dropped_width(h, s);
  RECT r{wr.left, wr.bottom, wr.left + w, wr.bottom + height};
  int sh = GetSystemMetrics(SM_CYSCREEN);
  // The list moves above the box only if it fits there completely. Otherwise it stays below, even
  // when it reaches past the bottom of the screen.
  if (r.bottom > sh && wr.top - height >= 0) r = RECT{wr.left, wr.top - height, wr.left + w, wr.top};
  return r;
}

void redraw_face(HWND h) { InvalidateRect(h, nullptr, FALSE); }

// Opens the list: notify the parent, match the selection to the edit text, place the window, then
// take the capture. tracking says that a mouse press opened it, which also draws the button
// pressed.
void drop(HWND h, bool tracking) {
  auto s = states().get(h);
  if (s->dropped || is_simple(h) || !s->list) return;
  notify(h, CBN_DROPDOWN);
  // The CBN_DROPDOWN handler may have filled the list, opened it or destroyed the combo box. That
  // is why both conditions are tested again, and why the list is measured only after this point.
  if (!IsWindow(h) || s->dropped) return;
  if (s->edit) {  // the item matching the edit text becomes the list's selection
    char buf[1024];
    GetWindowTextA(s->edit, buf, sizeof buf);
    // An exact match wins over a prefix match, and -1 starts both searches at the top. Empty or
    // unmatched text gives -1, which clears the selection.
    int i = buf[0] ? (int)lb(*s, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)buf) : -1;
    if (i < 0 && buf[0]) i = (int)lb(*s, LB_FINDSTRING, (WPARAM)-1, (LPARAM)buf);
    lb(*s, LB_SETCURSEL, (WPARAM)i);
  }
  // Read after the match with the edit text, so that this adjustment is not reported as a user's
  // change when the list closes.
  s->sel_at_drop = (int)lb(*s, LB_GETCURSEL);
  RECT r = list_screen_rect(h, *s);
  // SWP_NOACTIVATE leaves the focus where it is, so the keys still reach the combo box or its
  // edit.
  SetWindowPos(s->list, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (s->sel_at_drop >= 0) lb(*s, LB_SETTOPINDEX, (WPARAM)s->sel_at_drop);
  s->dropped = true;
  s->tracking = tracking;
  s->pressed = tracking;
  // With the capture on the list, clicks outside it arrive there too, and combo_list_mouse can
  // close it.
  SetCapture(s->list);
  redraw_face(h);
}

// Closes the list, keeping the selection when ok is true and restoring the earlier one otherwise.
// The parent hears CBN_SELCHANGE if the selection changed, then CBN_SELENDOK or CBN_SELENDCANCEL,
// then CBN_CLOSEUP.
void close(HWND h, bool ok) {
  auto s = states().get(h);
  if (!s->dropped || s->closing) return;
  s->closing = true;
  // The flags are cleared before the list is hidden and the capture released, so messages caused
  // by those calls already see a closed combo box.
  s->dropped = false;
  s->tracking = false;
  s->pressed = false;
  int now = (int)lb(*s, LB_GETCURSEL);
  bool changed = ok && now != s->sel_at_drop;
  if (!ok) lb(*s, LB_SETCURSEL, (WPARAM)s->sel_at_drop);
  ShowWindow(s->list, SW_HIDE);
  if (GetCapture() == s->list) ReleaseCapture();
  s->closing = false;
  if (changed) {
    text_from_selection(h, *s);
    notify(h, CBN_SELCHANGE);
    // Any of these notifications can lead the parent to destroy the combo box, so the window is
    // tested after each one.
    if (!IsWindow(h)) return;
  }
  notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(h)) return;
  notify(h, CBN_CLOSEUP);
  if (IsWindow(h)) redraw_face(h);
}

// A selection change made while the list is closed (keys, wheel, simple list).
void select_closed(HWND h, Cb& s, int i) {
  int n = (int)lb(s, LB_GETCOUNT);
  if (n <= 0) return;
  // The target may lie outside the list. With 5 items and the last one selected, Down asks for 5,
  // gets 4, and the next line ends the call without a notification.
  i = std::clamp(i, 0, n - 1);
  if (i == (int)lb(s, LB_GETCURSEL)) return;
  lb(s, LB_SETCURSEL, (WPARAM)i);
  text_from_selection(h, s);
  redraw_face(h);
  if (is_simple(h)) notify(h, CBN_SELENDOK);
  notify(h, CBN_SELCHANGE);
}

// Number of whole rows in the list, at least 1 so that the page keys move even in a very low list.
// A client height of 100 with rows of 14 gives 7.
int page_rows(Cb& s) {
  RECT rc;
  GetClientRect(s.list, &rc);
  int ih = std::max(1, (int)lb(s, LB_GETITEMHEIGHT, 0));
  return std::max(1, (int)(rc.bottom / ih));
}

// Keys of the combo box (or its edit). Returns true when used.
bool on_key(HWND h, UINT vk, bool alt) {
  auto s = states().get(h);
  int n = (int)lb(*s, LB_GETCOUNT);
  int cur = (int)lb(*s, LB_GETCURSEL);
  // F4, or Alt with Up or Down, toggles the list. F4 together with Alt is left out, because that
  // combination closes windows.
  if (!is_simple(h) && ((vk == VK_F4 && !alt) || (alt && (vk == VK_DOWN || vk == VK_UP)))) {
    if (s->dropped) close(h, true);
    else drop(h, false);
    return true;
  }
  // While the list is open the keys just move the highlight. The parent is told when close()
  // accepts the choice, so Escape can still undo it.
  if (s->dropped) {
    int target = cur;
    switch (vk) {
      case VK_RETURN: close(h, true); return true;
      case VK_ESCAPE: close(h, false); return true;
      case VK_UP: target = cur < 0 ? 0 : cur - 1; break;
      case VK_DOWN: target = cur < 0 ? 0 : cur + 1; break;
      case VK_PRIOR: target = cur - page_rows(*s); break;
      case VK_NEXT: target = cur + page_rows(*s); break;
      case VK_HOME: target = 0; break;
      case VK_END: target = n - 1; break;
      default: return false;
    }
    // The clamp absorbs steps past either end, including a page up with no selection, where the
    // target is negative.
    if (n > 0) lb(*s, LB_SETCURSEL, (WPARAM)std::clamp(target, 0, n - 1));
    return true;
  }
  if (vk == VK_DOWN && s->extended_ui && !is_simple(h)) {
    drop(h, false);
    return true;
  }
  switch (vk) {
    case VK_UP: case VK_LEFT:
      // In a combo box with an edit, Left, Right, Home and End belong to the text cursor, so they
      // are reported as unused.
      if (s->edit && vk == VK_LEFT) return false;
      select_closed(h, *s, cur < 0 ? 0 : cur - 1);
      return true;
    case VK_DOWN: case VK_RIGHT:
      if (s->edit && vk == VK_RIGHT) return false;
      select_closed(h, *s, cur < 0 ? 0 : cur + 1);
      return true;
    case VK_PRIOR: select_closed(h, *s, cur - page_rows(*s)); return true;
    case VK_NEXT: select_closed(h, *s, cur + page_rows(*s)); return true;
    case VK_HOME:
      if (s->edit) return false;
      select_closed(h, *s, 0);
      return true;
    case VK_END:
      if (s->edit) return false;
      select_closed(h, *s, n - 1);
      return true;
  }
  return false;
}

// The flag covers the box and its edit as one unit, so a focus move between the two sends a single
// CBN_SETFOCUS.
void focus_in(HWND h) {
  auto s = states().get(h);
  if (s->focus) return;
  s->focus = true;
  redraw_face(h);
  notify(h, CBN_SETFOCUS);
}

void focus_out(HWND h, HWND to) {
  auto s = states().get(h);
  // A move to the box itself, its edit or its list is not a loss of focus. Any other target, or
  // none, cancels an open list and then sends CBN_KILLFOCUS.
  if (to && (to == h || to == s->edit || to == s->list)) return;
  if (!s->focus) return;
  s->focus = false;
  if (s->dropped) close(h, false);
  if (!IsWindow(h)) return;
  redraw_face(h);
  notify(h, CBN_KILLFOCUS);
}

UINT dlg_code(HWND h, LPARAM lp) {
  auto s = states().get(h);
  UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  auto* m = (MSG*)lp;
  // While the list is open, Enter and Escape are claimed from the dialog manager. Otherwise they
  // would press the dialog's default or cancel button instead of closing the list.
  if (m && m->message == WM_KEYDOWN && s->dropped && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
    code |= DLGC_WANTMESSAGE;
  return code;
}

// WM_KEYDOWN / WM_SYSKEYDOWN (Alt+Up/Down only) of the box or its edit: true when handled.
bool key_message(HWND h, UINT msg, WPARAM wp) {
  // Other system keys return false and take the normal path, so menu shortcuts keep working.
  if (msg == WM_SYSKEYDOWN) return (wp == VK_DOWN || wp == VK_UP) && on_key(h, (UINT)wp, true);
  return on_key(h, (UINT)wp, false);
}

// Sits in front of the edit's own procedure: the combo box gets the first look at keys, and focus
// changes in the edit count as its own.
LRESULT CALLBACK edit_sub_proc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  auto s = states().get(h);
  WNDPROC orig = s->edit_proc;
  // edit_proc is filled in only after the procedure has been swapped, so a message arriving in
  // between has no procedure to be passed on to.
  if (!orig) return DefWindowProcA(e, msg, wp, lp);
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (key_message(h, msg, wp)) return 0;
      break;
    case WM_CHAR:
      if ((wp == VK_RETURN || wp == VK_ESCAPE) && s->dropped) return 0;
      break;
    // The combo box's codes are added to the edit's own, so Enter and Escape are also claimed
    // while the edit has the focus.
    case WM_GETDLGCODE: return CallWindowProcA(orig, e, msg, wp, lp) | dlg_code(h, lp);
    case WM_SETFOCUS: {
      LRESULT r = CallWindowProcA(orig, e, msg, wp, lp);
      focus_in(h);
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProcA(orig, e, msg, wp, lp);
      focus_out(h, (HWND)wp);
      return r;
    }
  }
  return CallWindowProcA(orig, e, msg, wp, lp);
}

// ---- painting -----------------------------------------------------------------------
void sunken_edge(HDC dc, RECT r) {
  COLORREF sh = GetSysColor(COLOR_BTNSHADOW), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF dk = RGB(0x40, 0x40, 0x40), face = GetSysColor(COLOR_BTNFACE);
  line(dc, r.left, r.bottom - 1, r.left, r.top, sh);
  line(dc, r.left, r.top, r.right, r.top, sh);
  line(dc, r.right - 1, r.top + 1, r.right - 1, r.bottom, hi);
  line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, hi);
  line(dc, r.left + 1, r.bottom - 2, r.left + 1, r.top + 1, dk);
  line(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 1, dk);
  line(dc, r.right - 2, r.top + 2, r.right - 2, r.bottom - 1, face);
  line(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, face);
}

void draw_button(HWND h, HDC dc, RECT b, bool pressed) {
  FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  frame3d(dc, b, pressed, false);
  int w = b.right - b.left, ht = b.bottom - b.top;
  // The | 1 makes the arrow's width odd so that it narrows to a point: a button 17 wide gives 17 *
  // 4 / 10 = 6, then 7, and the rows below span 7, 5, 3 and 1.
  int a = std::max(3, (w * 4 / 10) | 1);
  int x = b.left + (w - a) / 2 + (pressed ? 1 : 0);
  int y = b.top + (ht - (a + 1) / 2) / 2 + (pressed ? 1 : 0);
  COLORREF c = IsWindowEnabled(h) ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
  for (int k = 0; k < (a + 1) / 2; ++k) line(dc, x + k, y + k, x + a - k, y + k, c);
}

void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  DWORD st = style_of(h);
  RECT rc;
  client_rect(h, &rc);
  HGDIOBJ oldf = SelectObject(dc, control_font(s->font));
  // Just the background and the edge are drawn for a simple combo box. Its edit and list are
  // visible child windows that paint themselves.
  if (is_simple(h)) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT f{0, 0, rc.right, field_total(*s)};
    sunken_edge(dc, f);
    SelectObject(dc, oldf);
    return;
  }
  RECT face{0, 0, rc.right, std::min<int>(rc.bottom, field_total(*s))};
  HWND p = GetParent(h);
  // The default colours are set before the parent is asked, so it can override them. The text
  // colour is read back after the message for the same reason.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  UINT cmsg = s->edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX;
  HBRUSH br = p ? (HBRUSH)SendMessageA(p, cmsg, (WPARAM)dc, (LPARAM)h) : nullptr;
  if (!br) br = GetSysColorBrush(IsWindowEnabled(h) ? COLOR_WINDOW : COLOR_BTNFACE);
  const COLORREF parentText = GetTextColor(dc);  // the normal state keeps the parent's colour
  FillRect(dc, &face, br);
  sunken_edge(dc, face);
  draw_button(h, dc, button_rect(h), s->pressed);
  if (!s->edit) {
    RECT ia = item_area(h);
    int cur = (int)lb(*s, LB_GETCURSEL);
    // The highlight shows only with the focus and a closed list, since an open list shows its own.
    bool hot = s->focus && !s->dropped;
    if (is_od(st)) {
      // Sent even without a selection: the item number is then -1 and the item data 0, which the
      // parent's drawing code has to expect.
      send_draw_item(p, h, ODT_COMBOBOX, (UINT)GetDlgCtrlID(h), (UINT)cur, ODA_DRAWENTIRE,
                     ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED), dc,
                     ia, cur >= 0 ? (ULONG_PTR)lb(*s, LB_GETITEMDATA, (WPARAM)cur) : 0);
    } else {
      if (hot) FillRect(dc, &ia, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, !IsWindowEnabled(h) ? GetSysColor(COLOR_GRAYTEXT) : hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : parentText);
      if (cur >= 0) {
        std::string t = item_text(*s, cur);
        RECT tr = ia;
        tr.left += 1;
        DrawTextA(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      if (hot) DrawFocusRect(dc, &ia);
    }
  }
  SelectObject(dc, oldf);
}

// Text height plus one pixel, or 13 when the font gives no usable height.
int font_height(HWND h, HFONT f) {
  TEXTMETRICA tm = font_metrics(h, control_font(f));
  return tm.tmHeight > 0 ? (int)tm.tmHeight + 1 : 13;
}

// Starts from the font height. For an owner-drawn box the parent may change it through
// WM_MEASUREITEM, where item -1 stands for the selection field. The answer is limited to 1 to 255,
// the same range CB_SETITEMHEIGHT accepts.
void measure_field(HWND h, Cb& s) {
  DWORD st = style_of(h);
  s.field_h = font_height(h, s.font);
  if (!is_od(st)) return;
  MEASUREITEMSTRUCT m{};
  m.CtlType = ODT_COMBOBOX;
  m.CtlID = (UINT)GetDlgCtrlID(h);
  m.itemID = (UINT)-1;
  m.itemHeight = (UINT)s.field_h;
  if (HWND p = GetParent(h)) SendMessageA(p, WM_MEASUREITEM, m.CtlID, (LPARAM)&m);
  s.field_h = std::clamp((int)m.itemHeight, 1, 255);
}

void fill_info(HWND h, COMBOBOXINFO* ci) {
  auto s = states().get(h);
  ci->rcItem = item_area(h);
  ci->rcButton = button_rect(h);
  ci->stateButton = is_simple(h) ? STATE_SYSTEM_INVISIBLE : (s->pressed ? STATE_SYSTEM_PRESSED : 0);
  ci->hwndCombo = h;
  ci->hwndItem = s->edit;
  ci->hwndList = s->list;
}

// Creates the list and, except for a drop-down list, the edit. The field has to be measured first
// because the list height and the child positions are computed from it. Returning -1 makes the
// window's creation fail.
LRESULT on_create(HWND h, CREATESTRUCTA* cs) {
  auto s = states().get(h);
  DWORD st = style_of(h);
  measure_field(h, *s);
  // The part of the requested height below the field: 120 with a field total of 19 leaves 101 for
  // the list. A height smaller than the field gives 0.
  s->drop_h = std::max(0, cs->cy - field_total(*s));
  DWORD ls = LBS_NOTIFY | LBS_COMBOBOX | s->bars | WS_BORDER | LBS_NOINTEGRALHEIGHT;
  if (st & CBS_SORT) ls |= LBS_SORT;
  if (st & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
  if (st & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
  if (st & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
  if (st & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
  if (is_simple(h)) {
    s->list = CreateWindowExA(0, "ComboLBox", "", ls | WS_CHILD | WS_VISIBLE, 0, field_total(*s), cs->cx,
                              std::max(0, cs->cy - field_total(*s)), h, (HMENU)(UINT_PTR)kListId, cs->hInstance, h);
  } else {
    s->list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "ComboLBox", "", ls | WS_POPUP, 0, 0,
                              cs->cx, std::max(10, s->drop_h), h, nullptr, cs->hInstance, h);
    // For a popup the menu argument of CreateWindowExA means a menu, not a child id, so the id is
    // set afterwards.
    if (s->list) SetWindowLongPtrA(s->list, GWLP_ID, kListId);
  }
  if (!s->list) return -1;
  if (ctype(h) != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
    if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
    RECT ia = item_area(h);
    s->edit = CreateWindowExA(0, "Edit", cs->lpszName ? cs->lpszName : "", es, ia.left, ia.top, ia.right - ia.left,
                              ia.bottom - ia.top, h, (HMENU)(UINT_PTR)kEditId, cs->hInstance, nullptr);
    if (!s->edit) return -1;
    s->edit_proc = (WNDPROC)SetWindowLongPtrA(s->edit, GWLP_WNDPROC, (LONG_PTR)edit_sub_proc);
  }
  return 0;
}

// Item messages go on to the list and text messages to the edit. The combo box itself handles the
// field, the open state and what its parent is told.
LRESULT CALLBACK combo_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      LONG st = GetWindowLongA(h, GWL_STYLE);
      // The scroll-bar styles are remembered for the list and taken off the box before it is
      // built. Otherwise the box would show scroll bars of its own.
      states().get(h)->bars = (DWORD)st & (WS_VSCROLL | WS_HSCROLL);
      SetWindowLongA(h, GWL_STYLE, st & ~(LONG)(WS_VSCROLL | WS_HSCROLL));
      break;
    }
    case WM_CREATE: {
      if (on_create(h, (CREATESTRUCTA*)lp) < 0) return -1;
      fit_height(h);
      layout(h);
      return 0;
    }
    case WM_DESTROY: {
      auto s = states().get(h);
      if (s->dropped && GetCapture() == s->list) ReleaseCapture();
      s->dropped = false;
      if (s->list && !is_simple(h)) DestroyWindow(s->list);  // a popup is not destroyed with the combo
      break;
    }
    case WM_NCDESTROY: states().drop(h); break;
    case WM_GETDLGCODE: return dlg_code(h, lp);
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      // The height is corrected before the layout, because the child positions depend on the final
      // size.
      fit_height(h);
      layout(h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_SETFONT: {
      auto s = states().get(h);
      s->font = (HFONT)wp;
      if (s->edit) SendMessageA(s->edit, WM_SETFONT, wp, lp);
      if (s->list) SendMessageA(s->list, WM_SETFONT, wp, lp);
      // An owner-drawn box keeps the height its parent gave it, whatever the new font.
      if (!is_od(style_of(h))) s->field_h = font_height(h, s->font);
      fit_height(h);
      layout(h);
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ENABLE: {
      auto s = states().get(h);
      if (s->edit) EnableWindow(s->edit, (BOOL)wp);
      // Disabling the box cancels an open list, which would otherwise go on holding the capture.
      if (!wp && s->dropped) close(h, false);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFOCUS: {
      auto s = states().get(h);
      if (s->edit) {
        // The edit's procedure calls focus_in. The WM_KILLFOCUS that the box then receives names
        // the edit as its target, and focus_out ignores it.
        SetFocus(s->edit);
        return 0;
      }
      focus_in(h);
      return 0;
    }
    case WM_KILLFOCUS: focus_out(h, (HWND)wp); return 0;
    case WM_SETTEXT: {
      auto s = states().get(h);
      if (s->edit) return SendMessageA(s->edit, WM_SETTEXT, wp, lp);
      // Without an edit, setting the text means selecting the item with exactly that text. If
      // there is none, the selection stays and CB_ERR is returned.
      int i = lp ? (int)lb(*s, LB_FINDSTRINGEXACT, (WPARAM)-1, lp) : -1;
      if (i < 0) return CB_ERR;
      lb(*s, LB_SETCURSEL, (WPARAM)i);
      redraw_face(h);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      auto s = states().get(h);
      if (s->edit) return SendMessageA(s->edit, msg, wp, lp);
      int cur = (int)lb(*s, LB_GETCURSEL);
      std::string t = cur >= 0 ? item_text(*s, cur) : "";
      if (msg == WM_GETTEXTLENGTH) return (LRESULT)t.size();
      return (LRESULT)copy_text_bounded(t, (LPSTR)lp, (size_t)wp);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      auto s = states().get(h);
      if (is_simple(h)) return 0;
      HWND target = s->edit ? s->edit : h;
      if (GetFocus() != target) SetFocus(target);
      // Moving the focus runs handlers of other windows, which may have destroyed this one.
      if (!IsWindow(h)) return 0;
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      RECT b = button_rect(h);
      // A drop-down list opens from a click anywhere in the box. With an edit only the button does
      // it, since the rest belongs to the text.
      if (!s->edit || PtInRect(&b, pt)) {
        if (s->dropped) close(h, true);
        else drop(h, true);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (key_message(h, msg, wp)) return 0;
      break;
    case WM_CHAR: {
      auto s = states().get(h);
      if (s->edit || wp < 0x20 || wp >= 0x80) return 0;
      char key[2] = {(char)wp, 0};
      int cur = (int)lb(*s, LB_GETCURSEL);
      // The search starts after the current item and wraps, so pressing the same letter again
      // steps through the items that begin with it.
      int i = (int)lb(*s, LB_FINDSTRING, (WPARAM)cur, (LPARAM)key);
      if (i < 0) return 0;
      if (s->dropped) lb(*s, LB_SETCURSEL, (WPARAM)i);
      else select_closed(h, *s, i);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      auto s = states().get(h);
      if (s->dropped) return SendMessageA(s->list, msg, wp, lp);
      int cur = (int)lb(*s, LB_GETCURSEL);
      int d = GET_WHEEL_DELTA_WPARAM(wp);
      // One message moves the selection by one item, whatever the size of the delta. A positive
      // delta goes up.
      if (d) select_closed(h, *s, cur < 0 ? 0 : cur + (d > 0 ? -1 : 1));
      return 0;
    }
    case WM_COMMAND: {
      auto s = states().get(h);
      HWND from = (HWND)lp;
      WORD code = HIWORD(wp);
      if (from && from == s->edit) {
        if (code == EN_CHANGE && !s->setting_text) notify(h, CBN_EDITCHANGE);
        else if (code == EN_UPDATE && !s->setting_text) notify(h, CBN_EDITUPDATE);
        else if (code == EN_ERRSPACE) notify(h, (WORD)CBN_ERRSPACE);
        return 0;
      }
      if (from && from == s->list) {
        // Only a simple list reports its selection from here. For a dropped list the change is
        // reported by close(), once the choice is final.
        if (code == LBN_SELCHANGE && is_simple(h)) {
          text_from_selection(h, *s);
          notify(h, CBN_SELENDOK);
          notify(h, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK) {
          notify(h, CBN_DBLCLK);
        } else if (code == (WORD)LBN_ERRSPACE) {
          notify(h, (WORD)CBN_ERRSPACE);
        }
        return 0;
      }
      break;
    }
    // owner-draw and colour messages of the list and the edit go to the combo box's parent
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM: {
      HWND p = GetParent(h);
      if (!p) return 0;
      UINT id = (UINT)GetDlgCtrlID(h);
      // The parent knows the combo box, not the inner list, so the window handle in the structure
      // and the id in wParam are replaced by the combo box's own.
      if (is_od(style_of(h))) {
        if (msg == WM_DRAWITEM) ((DRAWITEMSTRUCT*)lp)->hwndItem = h;
        if (msg == WM_COMPAREITEM) ((COMPAREITEMSTRUCT*)lp)->hwndItem = h;
        if (msg == WM_DELETEITEM) ((DELETEITEMSTRUCT*)lp)->hwndItem = h;
      }
      return SendMessageA(p, msg, id, lp);
    }
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HWND p = GetParent(h);
      LRESULT r = p ? SendMessageA(p, msg, wp, lp) : 0;
      // A parent that returns no brush leaves the choice to the default colours.
      return r ? r : DefWindowProcA(h, msg, wp, lp);
    }

    // ---- CB_ messages ----
    case CB_ADDSTRING: return lb(*states().get(h), LB_ADDSTRING, 0, lp);
    case CB_INSERTSTRING: return lb(*states().get(h), LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
      auto s = states().get(h);
      LRESULT r = lb(*s, LB_DELETESTRING, wp);
      redraw_face(h);
      return r;
    }
    case CB_RESETCONTENT: {
      auto s = states().get(h);
      lb(*s, LB_RESETCONTENT);
      if (s->edit) {
        // The edit is emptied without edit notifications, because the program and not the user
        // cleared it.
        s->setting_text = true;
        SetWindowTextA(s->edit, "");
        s->setting_text = false;
      }
      redraw_face(h);
      return CB_OKAY;
    }
    case CB_GETCOUNT: return lb(*states().get(h), LB_GETCOUNT);
    case CB_GETLBTEXT: return lb(*states().get(h), LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return lb(*states().get(h), LB_GETTEXTLEN, wp);
    case CB_SETCURSEL: {
      auto s = states().get(h);
      LRESULT r = lb(*s, LB_SETCURSEL, wp);
      // With the list open, the new selection also becomes the starting point, so closing does not
      // report the program's own choice as a change.
      if (s->dropped) s->sel_at_drop = (int)lb(*s, LB_GETCURSEL);
      text_from_selection(h, *s);
      redraw_face(h);
      return r;
    }
    case CB_GETCURSEL: return lb(*states().get(h), LB_GETCURSEL);
    case CB_FINDSTRING: return lb(*states().get(h), LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return lb(*states().get(h), LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
      auto s = states().get(h);
      LRESULT r = lb(*s, LB_SELECTSTRING, wp, lp);
      if (r >= 0) {
        text_from_selection(h, *s);
        redraw_face(h);
      }
      return r;
    }
    case CB_SETITEMDATA: return lb(*states().get(h), LB_SETITEMDATA, wp, lp);
    case CB_GETITEMDATA: return lb(*states().get(h), LB_GETITEMDATA, wp);
    case CB_SETITEMHEIGHT: {
      auto s = states().get(h);
      // An index of -1 means the selection field, whose height also resizes the box. Other indexes
      // are passed to the list.
      if ((int)(INT_PTR)wp == -1) {
        int v = (int)(short)LOWORD(lp);
        if (v <= 0 || v > 255) return CB_ERR;
        s->field_h = v;
        fit_height(h);
        layout(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      return lb(*s, LB_SETITEMHEIGHT, wp, lp);
    }
    case CB_GETITEMHEIGHT: {
      auto s = states().get(h);
      if ((int)(INT_PTR)wp == -1) return s->field_h;
      return lb(*s, LB_GETITEMHEIGHT, wp);
    }
    case CB_SHOWDROPDOWN:
      if (wp) drop(h, false);
      else close(h, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return states().get(h)->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto s = states().get(h);
      if (!lp) return CB_ERR;
      RECT r;
      // A closed drop-down list has no current position, so the place it would open at is computed
      // instead.
      if (s->dropped || is_simple(h)) GetWindowRect(s->list, &r);
      else r = list_screen_rect(h, *s);
      *(RECT*)lp = r;
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH: {
      auto s = states().get(h);
      if ((int)(INT_PTR)wp < 0) return CB_ERR;
      s->dropped_width = (int)wp;
      // An open list is resized at once. A closed one picks up the width the next time it drops.
      if (s->dropped) {
        RECT r = list_screen_rect(h, *s);
        SetWindowPos(s->list, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return effective_dropped_width(h, *s);
    }
    case CB_GETDROPPEDWIDTH: return effective_dropped_width(h, *states().get(h));
    case CB_LIMITTEXT: {
      auto s = states().get(h);
      if (!s->edit) return CB_ERR;
      SendMessageA(s->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    }
    case CB_SETEDITSEL: {
      auto s = states().get(h);
      if (!s->edit) return CB_ERR;
      // Both halves are sign-extended so that -1 survives: 0 and -1 select the whole text, while
      // 65535 would be an ordinary position.
      SendMessageA(s->edit, EM_SETSEL, (WPARAM)(int)(short)LOWORD(lp), (LPARAM)(int)(short)HIWORD(lp));
      return TRUE;
    }
    case CB_GETEDITSEL: {
      auto s = states().get(h);
      if (!s->edit) return CB_ERR;
      return SendMessageA(s->edit, EM_GETSEL, wp, lp);
    }
    case CB_SETMINVISIBLE: {
      auto s = states().get(h);
      if ((int)(INT_PTR)wp < 1) return FALSE;
      s->min_visible = (int)wp;
      s->min_visible_set = true;
      return TRUE;
    }
    case CB_GETMINVISIBLE: return states().get(h)->min_visible;
    case CB_SETEXTENDEDUI: states().get(h)->extended_ui = wp != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return states().get(h)->extended_ui ? TRUE : FALSE;
    case CB_GETTOPINDEX: return lb(*states().get(h), LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return lb(*states().get(h), LB_SETTOPINDEX, wp) == LB_ERR ? CB_ERR : 0;
    case CB_SETHORIZONTALEXTENT: lb(*states().get(h), LB_SETHORIZONTALEXTENT, wp); return 0;
    case CB_GETHORIZONTALEXTENT: return lb(*states().get(h), LB_GETHORIZONTALEXTENT);
    case CB_INITSTORAGE: return lb(*states().get(h), LB_INITSTORAGE, wp, lp);
    case CB_SETLOCALE: return lb(*states().get(h), LB_SETLOCALE, wp);
    case CB_GETLOCALE: return lb(*states().get(h), LB_GETLOCALE);
    case CB_GETCOMBOBOXINFO: {
      auto* ci = (COMBOBOXINFO*)lp;
      if (!ci) return FALSE;
      fill_info(h, ci);
      return TRUE;
    }
    case CB_DIR: return CB_ERR;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_combo_class() {
  register_control_class("ComboBox", combo_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}
// Constructed during static initialisation, this adds the class to the list that
// register_control_classes runs later.
ControlClassRegistrar reg(register_combo_class);

}  // namespace

namespace plat::user {
// Mouse messages of a combo box's list while it is dropped (the list holds the capture).
bool combo_list_mouse(HWND combo, HWND list, UINT msg, WPARAM, LPARAM lp) {
  if (!IsWindow(combo) || is_simple(combo)) return false;
  auto s = states().get(combo);
  // Mouse messages for a closed drop-down list are reported as used, so a late one cannot change
  // the selection. WM_CAPTURECHANGED is let through.
  if (!s->dropped) return msg != WM_CAPTURECHANGED;
  if (msg == WM_CAPTURECHANGED) {
    // Losing the capture to another window cancels the list. During close() the loss is expected
    // and ignored.
    if (!s->closing && (HWND)lp != list) close(combo, false);
    return true;
  }
  POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
  RECT lc;
  GetClientRect(list, &lc);
  bool in_list = PtInRect(&lc, pt) != 0;
  // Finds the item under the mouse, selects it if asked, and returns its index or -1. A non-zero
  // high word in the answer means the point is not on an item.
  auto hot = [&](bool set) {
    LRESULT r = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    if (HIWORD(r) || LOWORD(r) == 0xFFFF) return -1;
    int i = (int)LOWORD(r);
    if (set && i != (int)lb(*s, LB_GETCURSEL)) lb(*s, LB_SETCURSEL, (WPARAM)i);
    return i;
  };
  switch (msg) {
    case WM_MOUSEMOVE:
      if (in_list) hot(true);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (in_list) {
        hot(true);
        s->tracking = true;
        return true;
      }
      // A press outside the list closes it and gives up the choice, as Escape does.
      close(combo, false);
      return true;
    case WM_RBUTTONDOWN:
      if (!in_list) close(combo, false);
      return true;
    case WM_LBUTTONUP:
      // A release over an item accepts it, so pressing the button, dragging into the list and
      // letting go picks in one movement. A release elsewhere leaves the list open and just lets
      // the button come up.
      if (in_list && hot(true) >= 0) {
        close(combo, true);
        return true;
      }
      s->tracking = false;
      if (s->pressed) {
        s->pressed = false;
        redraw_face(combo);
      }
      return true;
  }
  return false;
}
}  // namespace plat::user

BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
  // The caller has to set cbSize before the call. It is checked here because the message handler
  // fills the other members without looking at it.
  if (!info || info->cbSize != sizeof(COMBOBOXINFO)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char cls[32] = {0};
  if (!IsWindow(combo) || !GetClassNameA(combo, cls, sizeof cls)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return (BOOL)SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, (LPARAM)info);
}
