// The tab control ("SysTabControl32"): a strip of tabs (or buttons) over a display area,
// one row or several, selection by mouse and keyboard with cancellable notifications.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/commctrl.h"

using namespace plat::user;

namespace {

// One tab as the application described it. No geometry is stored here: layout() measures the text
// afresh on each call, so a changed text or image needs nothing more than a repaint.
struct Tab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// State of one control window. cur and focus_item are indices into tabs, with -1 for none, so
// inserting or deleting a tab has to shift them along with the vector.
struct TabCtl {
  std::vector<Tab> tabs;
  int cur = -1, focus_item = -1;
  int first = 0;  // first tab shown on a single row that overflows
  // Zero means not set: the width then comes from the text and the height from the font and image.
  // fixed_w counts only under TCS_FIXEDWIDTH, fixed_h under any style.
  int fixed_w = 0, fixed_h = 0;
  int pad_x = 6, pad_y = 3;
  // Negative selects the default minimum of 12 + 2 * pad_x, which is 24 with the initial padding
  // and moves when the padding changes.
  int min_w = -1;
  HIMAGELIST il = nullptr;
  HFONT font = nullptr;
  bool focus = false;
  bool pressed = false;
  int press_item = -1;
};

CtlStates<TabCtl>& states() {
  static CtlStates<TabCtl> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

// The result of layout(), with one rectangle per tab in the order of the tabs. It is not cached:
// painting, hit testing and the message replies each compute their own from the current state.
struct Layout {
  std::vector<RECT> rects;  // unselected rectangles, client coordinates
  int rows = 0;
  int row_h = 0;
  int strip = 0;  // height of the strip with all rows
};

// Works in two passes: widths and rows from left to right first, then the vertical positions,
// which need the final row count. Tabs scrolled off to the left keep their entries, with negative
// coordinates, so an index into rects is also an index into tabs.
Layout layout(HWND h, TabCtl& t) {
  Layout L;
  RECT rc;
  GetClientRect(h, &rc);
  DWORD st = style_of(h);
  HDC dc = GetDC(h);
  // Measuring has to use the same font that paint() selects, or the texts would not fit their
  // tabs.
  HGDIOBJ old = SelectObject(dc, control_font(t.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  int iw = 0, ih = 0;
  if (t.il) ImageList_GetIconSize(t.il, &iw, &ih);
  // With a 13-pixel font, no images and the initial pad_y of 3, a row is 13 + 6 + 2 = 21 pixels
  // high.
  L.row_h = t.fixed_h > 0 ? t.fixed_h : std::max<int>(tm.tmHeight, ih) + 2 * t.pad_y + 2;
  bool buttons = (st & TCS_BUTTONS) != 0;
  int gap = buttons ? 3 : 0;
  int x0 = 2, x = x0, row = 0;
  // The lower bound keeps the limit to the right of x0 when the client area has almost no width.
  int limit = std::max<int>(rc.right - 2, x0 + 1);
  std::vector<int> widths;
  for (auto& tab : t.tabs) {
    SIZE sz{};
    GetTextExtentPoint32A(dc, tab.text.c_str(), (int)tab.text.size(), &sz);
    int w = sz.cx + 2 * t.pad_x;
    if (t.il && tab.image >= 0) w += iw + t.pad_x;
    if ((st & TCS_FIXEDWIDTH) && t.fixed_w > 0) w = t.fixed_w;
    // The minimum is applied last, so it bounds a fixed width too. With pad_x 6, a 40-pixel text
    // gives 52, or 74 with a 16-pixel image; an empty text gives 12 and is raised to 24.
    w = std::max(w, t.min_w >= 0 ? t.min_w : 12 + 2 * t.pad_x);
    widths.push_back(w);
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  bool multi = (st & TCS_MULTILINE) != 0;
  std::vector<int> row_of(t.tabs.size());
  for (size_t i = 0; i < t.tabs.size(); ++i) {
    // A row wraps only once it holds a tab, so a tab wider than the window takes a row of its own
    // without leaving an empty one before it. With limit 200, a 60-pixel tab at x 150 would end at
    // 210 and moves down.
    if (multi && x > x0 && x + widths[i] > limit) {
      ++row;
      x = x0;
    }
    row_of[i] = row;
    L.rects.push_back(RECT{x, 0, x + widths[i], 0});
    x += widths[i] + gap;
  }
  // An empty control still counts one row, so the strip keeps its height when the first tab
  // arrives.
  L.rows = t.tabs.empty() ? 1 : row + 1;
  L.strip = L.rows * L.row_h + 2;
  bool bottom = (st & TCS_BOTTOM) != 0;
  for (size_t i = 0; i < L.rects.size(); ++i) {
    // the row holding the selection sits next to the display area, as Windows draws it
    // k: the distance of the row from the display area; the selection's row touches it
    int k = L.rows - 1 - row_of[i];
    // Rotates the rows without reordering the tabs. With three rows and the selection in row 1,
    // rows 0, 1 and 2 get k = 2, 0 and 1; at 21 pixels per row and tabs on top, their tops are 2,
    // 44 and 23.
    if (multi && t.cur >= 0 && t.cur < (int)row_of.size()) k = (row_of[i] - row_of[t.cur] + L.rows) % L.rows;
    int top = bottom ? rc.bottom - (L.rows - k) * L.row_h : 2 + (L.rows - 1 - k) * L.row_h;
    L.rects[i].top = top;
    L.rects[i].bottom = top + L.row_h;
  }
  // one row that overflows scrolls so that the first shown tab starts the row
  if (!multi && t.first > 0 && t.first < (int)L.rects.size()) {
    // Every rectangle moves by the same amount, which puts the left edge of the first shown tab at
    // x0.
    int dx = L.rects[t.first].left - x0;
    for (auto& r : L.rects) OffsetRect(&r, -dx, 0);
  }
  return L;
}

// With tabs on top and one 21-pixel row the strip is 23, so the tabs end on pixel row 22 and the
// returned rectangle starts on that same row.
RECT display_rect(HWND h, const Layout& L) {
  RECT rc;
  GetClientRect(h, &rc);
  // the frame's edge runs along the last pixel row of the tabs next to it
  if (style_of(h) & TCS_BOTTOM) rc.bottom -= L.strip - 1;
  else rc.top += L.strip - 1;
  return rc;
}


// Adjusts first so that the selected tab can be seen on a single row: straight back to it when it
// lies to the left, forward one tab at a time when it is cut off on the right.
void keep_visible(HWND h, TabCtl& t) {
  if (style_of(h) & TCS_MULTILINE) {
    t.first = 0;
    return;
  }
  if (t.cur < 0) return;
  if (t.cur < t.first) t.first = t.cur;
  RECT rc;
  GetClientRect(h, &rc);
  // The layout is computed again at each step because first shifts every rectangle. The loop ends
  // at the latest when first reaches cur, so a tab wider than the window is shown from its left
  // edge.
  for (int guard = 0; guard < (int)t.tabs.size(); ++guard) {
    Layout L = layout(h, t);
    if (t.cur >= (int)L.rects.size() || L.rects[t.cur].right <= rc.right || t.first >= t.cur) break;
    ++t.first;
  }
}

// Selection by the user: false when the parent keeps the old tab.
bool user_select(HWND h, TabCtl& t, int i) {
  // Choosing the current tab again stops here, so it sends neither notification.
  if (i < 0 || i >= (int)t.tabs.size() || i == t.cur) return false;
  if (send_notify_code(h, TCN_SELCHANGING)) return false;
  // The parent's handler for TCN_SELCHANGING may have deleted tabs, so the state is fetched and
  // the index checked a second time before it is stored.
  auto s = states().get(h);
  if (i >= (int)s->tabs.size()) return false;
  // The selection changes before TCN_SELCHANGE goes out, so a handler that asks for TCM_GETCURSEL
  // already gets the new tab.
  s->cur = i;
  s->focus_item = i;
  keep_visible(h, *s);
  InvalidateRect(h, nullptr, TRUE);
  send_notify_code(h, TCN_SELCHANGE);
  return true;
}

// Returns the index of the tab under a client point, or -1; flags may be null. It tests the
// unselected rectangles, without the two pixels by which paint() enlarges the selected tab.
int hit(HWND h, TabCtl& t, POINT pt, UINT* flags) {
  Layout L = layout(h, t);
  for (size_t i = 0; i < L.rects.size(); ++i) {
    RECT r = L.rects[i];
    if (PtInRect(&r, pt)) {
      UINT f = TCHT_ONITEMLABEL;
      int iw = 0, ih = 0;
      // The icon zone includes the padding before the image: with pad_x 6 and a 16-pixel image it
      // covers the first 22 pixels of the tab.
      if (t.il && t.tabs[i].image >= 0 && ImageList_GetIconSize(t.il, &iw, &ih) && pt.x < r.left + t.pad_x + iw)
        f = TCHT_ONITEMICON;
      if (flags) *flags = f;
      return (int)i;
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// Fills the whole client area, then draws the frame of the display area and the tabs over it.
// Because of that full fill WM_ERASEBKGND can report the background as done.
void paint(HWND h, HDC dc) {
  auto sp = states().get(h);
  TabCtl& t = *sp;
  RECT rc;
  GetClientRect(h, &rc);
  DWORD st = style_of(h);
  HBRUSH br = control_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  FillRect(dc, &rc, br);
  Layout L = layout(h, t);
  bool buttons = (st & TCS_BUTTONS) != 0, bottom = (st & TCS_BOTTOM) != 0;
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW), dk = RGB(0x40, 0x40, 0x40);
  if (!buttons) {
    RECT body = display_rect(h, L);
    frame3d(dc, body, false, false);
  }
  HGDIOBJ oldf = SelectObject(dc, control_font(t.font));
  SetBkMode(dc, TRANSPARENT);
  bool enabled = IsWindowEnabled(h);
  auto draw_tab = [&](int i) {
    RECT r = L.rects[i];
    bool sel = i == t.cur;
    // An owner-drawn tab is left wholly to the parent, which gets the tab's param as item data;
    // highlight, image, text and focus rectangle are skipped.
    if (st & TCS_OWNERDRAWFIXED) {
      send_draw_item(GetParent(h), h, ODT_TAB, (UINT)GetDlgCtrlID(h), (UINT)i, ODA_DRAWENTIRE,
                     sel ? ODS_SELECTED : 0, dc, r, (ULONG_PTR)t.tabs[i].param);
      return;
    }
    if (buttons) {
      frame3d(dc, r, sel || (t.tabs[i].state & TCIS_BUTTONPRESSED), false);
    } else {
      // The selected tab grows two pixels to each side and two away from the display area.
      if (sel) InflateRect(&r, 2, 0), r.top -= bottom ? 0 : 2, r.bottom += bottom ? 2 : 0;
      // a selected tab opens into the frame; the others stop at its edge
      RECT fill = r;
      if (!bottom) fill.bottom += sel ? 1 : -1;
      else fill.top += sel ? -1 : 1;
      FillRect(dc, &fill, br);
      // Lengthens the side lines of the selected tab by the same pixel as its fill, so they reach
      // the edge of the opening.
      int end = sel ? 1 : 0;
      if (!bottom) {
        line(dc, r.left, r.bottom - 1 + end, r.left, r.top + 2, hi);
        line(dc, r.left, r.top + 2, r.left + 2, r.top, hi);
        line(dc, r.left + 2, r.top, r.right - 2, r.top, hi);
        line(dc, r.right - 2, r.top + 1, r.right - 1, r.top + 2, dk);
        line(dc, r.right - 1, r.top + 2, r.right - 1, r.bottom - 1 + end, dk);
        line(dc, r.right - 2, r.top + 2, r.right - 2, r.bottom - 1 + end, sh);
      } else {
        line(dc, r.left, r.top + 1 - end, r.left, r.bottom - 2, hi);
        line(dc, r.left + 1, r.bottom - 1, r.right - 2, r.bottom - 1, dk);
        line(dc, r.right - 1, r.bottom - 2, r.right - 1, r.top - end, dk);
        line(dc, r.right - 2, r.bottom - 2, r.right - 2, r.top - end, sh);
      }
    }
    if (t.tabs[i].state & TCIS_HIGHLIGHTED) {
      RECT f = r;
      InflateRect(&f, -2, -2);
      FillRect(dc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    // The text is centred in what is left of the tab after the image, not in the whole tab.
    RECT tr = r;
    int iw = 0, ih = 0;
    if (t.il && t.tabs[i].image >= 0 && ImageList_GetIconSize(t.il, &iw, &ih)) {
      ImageList_Draw(t.il, t.tabs[i].image, dc, r.left + t.pad_x, (r.top + r.bottom - ih) / 2, ILD_TRANSPARENT);
      tr.left += t.pad_x + iw;
    }
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                 : (t.tabs[i].state & TCIS_HIGHLIGHTED) ? COLOR_HIGHLIGHTTEXT
                                                                        : COLOR_BTNTEXT));
    DrawTextA(dc, t.tabs[i].text.c_str(), (int)t.tabs[i].text.size(), &tr,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (t.focus && i == (t.focus_item >= 0 ? t.focus_item : t.cur)) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  };
  for (int i = 0; i < (int)L.rects.size(); ++i)
    if (i != t.cur) draw_tab(i);
  // The selected tab comes last because its enlarged rectangle overlaps its neighbours, which
  // would otherwise paint over its sides.
  if (t.cur >= 0 && t.cur < (int)L.rects.size()) draw_tab(t.cur);
  SelectObject(dc, oldf);
}

bool get_item(TabCtl& t, int i, TCITEMA* it) {
  if (!it || i < 0 || i >= (int)t.tabs.size()) return false;
  const Tab& tab = t.tabs[i];
  if (it->mask & TCIF_TEXT) copy_text_bounded(tab.text, it->pszText, it->cchTextMax);
  if (it->mask & TCIF_IMAGE) it->iImage = tab.image;
  if (it->mask & TCIF_PARAM) it->lParam = tab.param;
  if (it->mask & TCIF_STATE) it->dwState = tab.state & it->dwStateMask;
  return true;
}

// Changes only the fields named in the mask. A null text or the callback marker is stored as an
// empty string, so no text is requested from the parent later.
void set_fields(Tab& tab, const TCITEMA* it) {
  if ((it->mask & TCIF_TEXT)) tab.text = it->pszText && it->pszText != LPSTR_TEXTCALLBACKA ? it->pszText : "";
  if (it->mask & TCIF_IMAGE) tab.image = it->iImage;
  if (it->mask & TCIF_PARAM) tab.param = it->lParam;
  // Only bits in dwStateMask change: with state 3, mask 1 and new state 0 the result is 2.
  if (it->mask & TCIF_STATE) tab.state = (tab.state & ~it->dwStateMask) | (it->dwState & it->dwStateMask);
}

// Reports the key to the parent first, then moves the selection through user_select(), so the
// parent can still refuse. The tab count is read after the notification because its handler may
// change the tabs.
void on_key(HWND h, TabCtl& t, UINT vk) {
  NMTCKEYDOWN kd{};
  kd.wVKey = (WORD)vk;
  send_notify(h, &kd.hdr, TCN_KEYDOWN);
  int n = (int)t.tabs.size();
  if (n == 0) return;
  // Without a selection the keys count from tab 0, so Right goes to tab 1 while Left selects tab
  // 0.
  int cur = t.cur < 0 ? 0 : t.cur;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0, shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  switch (vk) {
    case VK_LEFT:
    case VK_UP: user_select(h, t, std::max(0, cur - 1)); break;
    case VK_RIGHT:
    case VK_DOWN: user_select(h, t, std::min(n - 1, cur + 1)); break;
    case VK_HOME: user_select(h, t, 0); break;
    case VK_END: user_select(h, t, n - 1); break;
    case VK_TAB:
      // Unlike the arrows, which stop at the ends, Ctrl+Tab wraps round: with three tabs, Shift
      // from tab 0 gives (0 + 2) % 3 = 2.
      if (ctrl) user_select(h, t, shift ? (cur + n - 1) % n : (cur + 1) % n);
      break;
  }
}

LRESULT CALLBACK tab_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCDESTROY: states().drop(h); break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto* m = (MSG*)lp;
      // Claims Tab from the dialog's own navigation only while Ctrl is down; a plain Tab still
      // moves on to the next control.
      if (m && m->message == WM_KEYDOWN && m->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, true);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: {
      auto t = states().get(h);
      // A narrower window can cut off the selected tab, so the scroll position is checked on each
      // resize.
      keep_visible(h, *t);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      auto t = states().get(h);
      t->focus = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      auto t = states().get(h);
      DWORD st = style_of(h);
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      int i = hit(h, *t, pt, nullptr);
      if ((st & TCS_FOCUSONBUTTONDOWN) && !(st & TCS_FOCUSNEVER) && i >= 0 && GetFocus() != h) SetFocus(h);
      t->press_item = i;
      t->pressed = true;
      SetCapture(h);
      // Selection happens on the press, not on the release; the capture only serves to deliver the
      // click notification.
      if (i >= 0) user_select(h, *t, i);
      return 0;
    }
    case WM_LBUTTONUP: {
      auto t = states().get(h);
      // If the capture was lost in between, WM_CAPTURECHANGED has cleared pressed and the release
      // sends no NM_CLICK.
      if (!t->pressed) return 0;
      t->pressed = false;
      if (GetCapture() == h) ReleaseCapture();
      send_notify_code(h, NM_CLICK);
      return 0;
    }
    case WM_CAPTURECHANGED: states().get(h)->pressed = false; return 0;
    case WM_RBUTTONUP: send_notify_code(h, NM_RCLICK); return 0;
    case WM_KEYDOWN: on_key(h, *states().get(h), (UINT)wp); return 0;

    case TCM_GETITEMCOUNT: return (LRESULT)states().get(h)->tabs.size();
    case TCM_INSERTITEMA: {
      auto t = states().get(h);
      auto* it = (const TCITEMA*)lp;
      if (!it || (int)wp < 0) return -1;
      // An index past the end appends: 10 in a control with three tabs becomes 3.
      int i = std::min((int)wp, (int)t->tabs.size());
      Tab tab;
      set_fields(tab, it);
      t->tabs.insert(t->tabs.begin() + i, tab);
      // The first tab becomes the selection by itself, without any notification to the parent.
      if (t->tabs.size() == 1) {
        t->cur = 0;
        t->focus_item = 0;
      } else {
        // A tab inserted at or before the selection pushes it one place on, so the same tab stays
        // selected.
        if (t->cur >= i) ++t->cur;
        if (t->focus_item >= i) ++t->focus_item;
      }
      InvalidateRect(h, nullptr, TRUE);
      return i;
    }
    case TCM_DELETEITEM: {
      auto t = states().get(h);
      int i = (int)wp;
      if (i < 0 || i >= (int)t->tabs.size()) return FALSE;
      t->tabs.erase(t->tabs.begin() + i);
      // Deleting the selected tab leaves no selection; a neighbour is not chosen in its place and
      // the parent is not notified.
      if (t->cur == i) t->cur = -1;
      else if (t->cur > i) --t->cur;
      if (t->focus_item == i) t->focus_item = -1;
      else if (t->focus_item > i) --t->focus_item;
      t->first = std::min(t->first, std::max(0, (int)t->tabs.size() - 1));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS: {
      auto t = states().get(h);
      t->tabs.clear();
      t->cur = t->focus_item = -1;
      t->first = 0;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETITEMA: return get_item(*states().get(h), (int)wp, (TCITEMA*)lp);
    case TCM_SETITEMA: {
      auto t = states().get(h);
      auto* it = (const TCITEMA*)lp;
      int i = (int)wp;
      if (!it || i < 0 || i >= (int)t->tabs.size()) return FALSE;
      set_fields(t->tabs[i], it);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETCURSEL: return states().get(h)->cur;
    case TCM_SETCURSEL: {
      auto t = states().get(h);
      int i = (int)wp;
      if (i < 0 || i >= (int)t->tabs.size()) return -1;
      // Selection by message skips both notifications and returns the previous index, which may be
      // -1; an index out of range also returns -1 and changes nothing.
      int old = t->cur;
      t->cur = i;
      t->focus_item = i;
      keep_visible(h, *t);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS: {
      auto t = states().get(h);
      return t->focus_item >= 0 ? t->focus_item : t->cur;
    }
    case TCM_SETCURFOCUS: {
      auto t = states().get(h);
      int i = (int)wp;
      if (i < 0 || i >= (int)t->tabs.size()) return 0;
      // With buttons the focus can move apart from the selection. With tabs the two go together,
      // so this becomes a user selection that the parent can refuse.
      if (style_of(h) & TCS_BUTTONS) {
        t->focus_item = i;
        InvalidateRect(h, nullptr, TRUE);
      } else {
        user_select(h, *t, i);
      }
      return 0;
    }
    case TCM_GETITEMRECT: {
      auto t = states().get(h);
      int i = (int)wp;
      if (!lp || i < 0 || i >= (int)t->tabs.size()) return FALSE;
      *(RECT*)lp = layout(h, *t).rects[i];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* ht = (TCHITTESTINFO*)lp;
      if (!ht) return -1;
      return hit(h, *states().get(h), ht->pt, &ht->flags);
    }
    case TCM_ADJUSTRECT: {
      auto t = states().get(h);
      auto* r = (RECT*)lp;
      if (!r) return 0;
      Layout L = layout(h, *t);
      bool bottom = (style_of(h) & TCS_BOTTOM) != 0;
      int strip = L.strip;
      // The two branches are exact inverses. With tabs on top and a strip of 23, the display area
      // starts 25 pixels down and 4 pixels in from the other sides.
      if (wp) {  // display area to window rectangle
        r->left -= 4, r->right += 4;
        if (bottom) r->top -= 4, r->bottom += strip + 2;
        else r->top -= strip + 2, r->bottom += 4;
      } else {
        r->left += 4, r->right -= 4;
        if (bottom) r->top += 4, r->bottom -= strip + 2;
        else r->top += strip + 2, r->bottom -= 4;
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      auto t = states().get(h);
      Layout L = layout(h, *t);
      // The old size has to be measured before the new one is stored; an empty control reports
      // width 0.
      int ow = t->tabs.empty() ? 0 : (int)(L.rects[0].right - L.rects[0].left);
      LRESULT old = MAKELONG(ow, L.row_h);
      int w = (short)LOWORD(lp), ht = (short)HIWORD(lp);
      // Zero or a negative width returns to the width of the text, while a height that is not
      // positive leaves the old one in force.
      t->fixed_w = std::max(0, w);
      if (ht > 0) t->fixed_h = ht;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_SETPADDING: {
      auto t = states().get(h);
      t->pad_x = std::max(0, (int)(short)LOWORD(lp));
      t->pad_y = std::max(0, (int)(short)HIWORD(lp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TCM_SETMINTABWIDTH: {
      auto t = states().get(h);
      // Returns the minimum in effect, so the default is reported as its computed value and not as
      // -1.
      int old = t->min_w >= 0 ? t->min_w : 12 + 2 * t->pad_x;
      t->min_w = (int)lp;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT: return layout(h, *states().get(h)).rows;
    case TCM_GETIMAGELIST: return (LRESULT)states().get(h)->il;
    case TCM_SETIMAGELIST: {
      auto t = states().get(h);
      HIMAGELIST old = t->il;
      t->il = (HIMAGELIST)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    // Each tab stores one LPARAM, so a request is accepted only if it fits in that, and only while
    // no tab exists.
    case TCM_SETITEMEXTRA: return states().get(h)->tabs.empty() && wp <= sizeof(LPARAM);
    case TCM_DESELECTALL: {
      auto t = states().get(h);
      // A non-zero wp spares the selected tab; zero releases all the buttons.
      for (size_t i = 0; i < t->tabs.size(); ++i)
        if (!wp || (int)i != t->cur) t->tabs[i].state &= ~TCIS_BUTTONPRESSED;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case TCM_HIGHLIGHTITEM: {
      auto t = states().get(h);
      int i = (int)wp;
      if (i < 0 || i >= (int)t->tabs.size()) return FALSE;
      if (LOWORD(lp)) t->tabs[i].state |= TCIS_HIGHLIGHTED;
      else t->tabs[i].state &= ~TCIS_HIGHLIGHTED;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
void register_tab_class() {
  register_control_class(WC_TABCONTROLA, tab_proc, CS_DBLCLKS);
}
}  // namespace plat::user

// Registers the window class during static initialisation, before any code has to ask for it.
static plat::user::ControlClassRegistrar reg_tab(plat::user::register_tab_class);
