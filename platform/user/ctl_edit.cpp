// The "Edit" control: single- and multi-line text editing of GBK text, where a lead
// byte and its trail byte are one character for the caret, selection and deletion.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/textconv.h"
#include "wm.h"
#include "menu_int.h"

namespace plat::user {
BOOL edit_show_balloon(HWND edit, const EDITBALLOONTIP* tip);  // ctl_tooltip.cpp
BOOL edit_hide_balloon(HWND edit);
}  // namespace plat::user

using namespace plat::user;

namespace {

// State of one edit window. The selection runs between anchor and caret in either order, and the
// two are equal when nothing is selected. Shift moves the caret alone, so the anchor marks where
// the selection began.
struct Ed {
  std::string text;
  int anchor = 0, caret = 0;  // byte offsets, always on character boundaries
  // Counted in bytes, so a double-byte character uses two. replace_sel applies it; WM_SETTEXT and
  // the creation text go in without this check.
  int limit = 0x7FFE;
  char password = 0;
  bool modified = false;
  // A copy of the whole text from before the last undoable edit. There is one level, which WM_UNDO
  // swaps with the current text.
  std::string undo_text;
  int undo_sel = 0;
  bool can_undo = false;
  HFONT font = nullptr;
  int lmargin = 1, rmargin = 1;
  int scroll_x = 0;     // first visible pixel (single-line)
  int first_line = 0;   // multi-line
  unsigned char lead = 0;  // a lead byte waiting for its trail byte (WM_CHAR)
  bool tracking = false;
  bool focus = false;
  bool balloon = false;
};
CtlStates<Ed>& states() {
  static CtlStates<Ed> s;
  return s;
}

DWORD estyle(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

// Character boundaries of GBK text.
int next_char(const std::string& s, int i) {
  if (i >= (int)s.size()) return (int)s.size();
  // A CR LF pair is one step, so the caret cannot stop inside it and one delete removes both
  // bytes.
  if (s[i] == '\r' && i + 1 < (int)s.size() && s[i + 1] == '\n') return i + 2;
  // A lead byte that ends the text has no trail byte and falls through to count as one byte, which
  // keeps the result within the string.
  if (plat::is_gbk_lead((unsigned char)s[i]) && i + 1 < (int)s.size()) return i + 2;
  return i + 1;
}
// Walks from the start because GBK cannot be read backwards: a trail byte may have the value of a
// lead byte or of an ASCII letter. For "a\r\nb" and i = 3, j goes 0, 1, 3 and the result is 1, the
// start of the line break.
int prev_char(const std::string& s, int i) {
  int p = 0, j = 0;
  while (j < i && j < (int)s.size()) {
    p = j;
    j = next_char(s, j);
  }
  return i <= 0 ? 0 : p;
}
int snap(const std::string& s, int i) {  // the boundary at or before i
  if (i <= 0) return 0;
  if (i >= (int)s.size()) return (int)s.size();
  int j = 0;
  // Steps forward until a boundary passes or meets i. For "a\r\nb" and i = 2, j reaches 1, the
  // next boundary is 3, and 1 is returned.
  while (true) {
    int n = next_char(s, j);
    if (n > i) return j;
    j = n;
    if (j == i) return i;
  }
}

// Gives one mark per character, not per byte, so text offsets don't fit the result. Convert them
// with shown_pos before measuring or drawing. A multi-line edit ignores the password style.
std::string shown(const Ed& e, DWORD style) {
  if (!(style & ES_PASSWORD) || (style & ES_MULTILINE) || !e.password) return e.text;
  std::string s;
  for (int i = 0; i < (int)e.text.size(); i = next_char(e.text, i)) s.push_back(e.password);
  return s;
}
// Offset in the shown text of a text offset (password characters are one byte each).
int shown_pos(const Ed& e, DWORD style, int pos) {
  if (!(style & ES_PASSWORD) || (style & ES_MULTILINE) || !e.password) return pos;
  int n = 0;
  // For a double-byte character followed by "a", pos 2 gives 1 and pos 3 gives 2.
  for (int i = 0; i < pos && i < (int)e.text.size(); i = next_char(e.text, i)) ++n;
  return n;
}

HFONT font_of(const Ed& e) { return control_font(e.font); }

// Width in pixels of the first n bytes of s in the control's font. It takes its own DC, so it can
// be used outside painting, and puts the old font back before releasing it.
int text_width(HWND h, const Ed& e, const std::string& s, int n) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font_of(e));
  SIZE sz{};
  GetTextExtentPoint32A(dc, s.c_str(), n, &sz);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return sz.cx;
}
int line_height(HWND h, const Ed& e) {
  TEXTMETRICA tm = font_metrics(h, font_of(e));
  // The fallback also keeps the result above zero, as update_caret and pos_from_point divide by
  // it.
  return tm.tmHeight > 0 ? (int)tm.tmHeight : 13;
}

// Lines of a multi-line edit: [start, end) offsets without the line break.
std::vector<std::pair<int, int>> lines_of(const std::string& s) {
  std::vector<std::pair<int, int>> v;
  int start = 0;
  for (int i = 0; i < (int)s.size();) {
    // CR LF and a lone LF both end a line; a lone CR stays in the line as an ordinary character.
    if (s[i] == '\r' && i + 1 < (int)s.size() && s[i + 1] == '\n') {
      v.push_back({start, i});
      i += 2;
      start = i;
    } else if (s[i] == '\n') {
      v.push_back({start, i});
      start = ++i;
    } else {
      i = next_char(s, i);
    }
  }
  // The last line is added even when empty, so the list has at least one entry and callers may
  // index it with what line_of returns. "" gives {0,0}; "a\r\n" gives {0,1} and {3,3}.
  v.push_back({start, (int)s.size()});
  return v;
}
int line_of(const std::vector<std::pair<int, int>>& ls, int pos) {
  for (int i = 0; i < (int)ls.size(); ++i)
    if (pos <= ls[i].second) return i;
  return (int)ls.size() - 1;
}

// Scrolls the caret into view as well as placing it, so it may change first_line or scroll_x. It
// doesn't repaint: callers invalidate the window themselves. Without focus there is no caret and
// nothing scrolls.
void update_caret(HWND h, Ed& e) {
  if (!e.focus) return;
  DWORD style = estyle(h);
  RECT rc;
  GetClientRect(h, &rc);
  int lh = line_height(h, e);
  int x, y = 0;
  if (style & ES_MULTILINE) {
    auto ls = lines_of(e.text);
    int l = line_of(ls, e.caret);
    std::string part = e.text.substr(ls[l].first, e.caret - ls[l].first);
    x = e.lmargin + text_width(h, e, part, (int)part.size());
    if (l < e.first_line) e.first_line = l;
    // At least one line, even in a window lower than the font; with 0 the test below would scroll
    // the caret's own line off the top.
    int visible = std::max(1, (int)(rc.bottom / lh));
    if (l >= e.first_line + visible) e.first_line = l - visible + 1;
    y = (l - e.first_line) * lh;
  } else {
    std::string s = shown(e, style);
    int cx = text_width(h, e, s, shown_pos(e, style, e.caret));
    int avail = rc.right - e.lmargin - e.rmargin;
    if (style & ES_AUTOHSCROLL) {
      // Scrolls a third of the width further than needed, so that typing on doesn't scroll at each
      // character. With avail 90, cx 100 and no scroll yet, scroll_x becomes 100 - 90 + 30 = 40
      // and the caret stands at 60.
      if (cx - e.scroll_x > avail) e.scroll_x = cx - avail + avail / 3;
      if (cx < e.scroll_x) e.scroll_x = std::max(0, cx - avail / 3);
    } else {
      e.scroll_x = 0;
    }
    x = e.lmargin + cx - e.scroll_x;
    // The same vertical centring as in paint; change both together or the caret leaves the text
    // line.
    y = std::max(0, (int)(rc.bottom - lh) / 2);
  }
  SetCaretPos(x, y);
}

// Call this after text and selection have their final values. The notifications are sent
// synchronously, and the parent's handler may read or set the text before they return.
void changed(HWND h, Ed& e) {
  e.modified = true;
  InvalidateRect(h, nullptr, TRUE);
  update_caret(h, e);
  notify_parent(h, EN_UPDATE);
  notify_parent(h, EN_CHANGE);
}

int sel_lo(const Ed& e) { return std::min(e.anchor, e.caret); }
int sel_hi(const Ed& e) { return std::max(e.anchor, e.caret); }

// Replaces the selection with s (cut to the limit at a character boundary); false when
// nothing could be inserted at all.
bool replace_sel(HWND h, Ed& e, std::string s, bool can_undo) {
  DWORD style = estyle(h);
  if (!(style & ES_MULTILINE)) {  // one line: the text up to the first line break
    size_t br = s.find_first_of("\r\n");
    if (br != std::string::npos) s.resize(br);
  }
  // Moving by next_char skips trail bytes, some of which have the values of ASCII letters;
  // changing those would turn the character into another one.
  if (style & ES_UPPERCASE)
    for (size_t i = 0; i < s.size(); i = next_char(s, (int)i))
      if (s[i] >= 'a' && s[i] <= 'z') s[i] = (char)(s[i] - 32);
  if (style & ES_LOWERCASE)
    for (size_t i = 0; i < s.size(); i = next_char(s, (int)i))
      if (s[i] >= 'A' && s[i] <= 'Z') s[i] = (char)(s[i] + 32);
  int lo = sel_lo(e), hi = sel_hi(e);
  // The selected bytes are about to go, so they count as free: limit 10, text 8 and selection 3
  // leave room for 5. The result is negative when the text is already longer than the limit.
  int room = e.limit - ((int)e.text.size() - (hi - lo));
  bool cut = false;
  if ((int)s.size() > room) {
    cut = true;
    // Never keeps half a character: two double-byte characters with room 3 are cut to 2 bytes.
    s.resize(room < 0 ? 0 : snap(s, std::max(room, 0)));
  }
  // An empty s with a selection goes on, as that is how deletion works. With no selection there is
  // nothing to do, so neither the undo copy nor the modified flag is touched.
  if (s.empty() && lo == hi) {
    if (cut) notify_parent(h, EN_MAXTEXT);
    return false;
  }
  // Must come before the text changes, as it saves the old text and caret.
  if (can_undo) {
    e.undo_text = e.text;
    e.undo_sel = e.caret;
    e.can_undo = true;
  }
  e.text.replace(lo, hi - lo, s);
  e.anchor = e.caret = lo + (int)s.size();
  changed(h, e);
  if (cut) notify_parent(h, EN_MAXTEXT);
  return true;
}

// A negative c means the end of the text, so (0, -1) selects everything. a may be greater than c,
// which puts the caret at the front of the selection. Both ends are snapped to character
// boundaries.
void set_sel(HWND h, Ed& e, int a, int c) {
  int n = (int)e.text.size();
  if (a < 0) {  // -1: no selection (caret kept)
    e.anchor = e.caret;
  } else {
    if (c < 0 || c > n) c = n;
    if (a > n) a = n;
    e.anchor = snap(e.text, a);
    e.caret = snap(e.text, c);
  }
  InvalidateRect(h, nullptr, TRUE);
  update_caret(h, e);
}

bool copy_sel(HWND h, const Ed& e) {
  // Password text is not copied. WM_CUT deletes only after a true result, so this also stops it
  // from cutting there.
  if (sel_lo(e) == sel_hi(e) || (estyle(h) & ES_PASSWORD)) return false;
  std::string s = e.text.substr(sel_lo(e), sel_hi(e) - sel_lo(e));
  if (!OpenClipboard(h)) return false;
  EmptyClipboard();
  // The clipboard needs a movable block, and CF_TEXT needs the final zero byte. Once
  // SetClipboardData accepts the block the system owns it, so it isn't freed here.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  if (mem) {
    memcpy(GlobalLock(mem), s.c_str(), s.size() + 1);
    GlobalUnlock(mem);
    SetClipboardData(CF_TEXT, mem);
  }
  CloseClipboard();
  return true;
}

// Finds the character boundary nearest to x by measuring ever longer prefixes. With prefix widths
// 0, 8 and 16, x = 11 is nearer to 8 and gives the second boundary, while x = 12 is a tie and goes
// to the third. An x left of the text gives line_start, one right of it line_end.
int pos_from_x(HWND h, const Ed& e, int line_start, int line_end, int x, bool password) {
  int best = line_start;
  DWORD style = estyle(h);
  for (int i = line_start; i <= line_end;) {
    int w;
    if (password) w = text_width(h, e, shown(e, style), shown_pos(e, style, i));
    else w = text_width(h, e, e.text.substr(line_start, i - line_start), i - line_start);
    if (w > x) {
      int pw = i == line_start ? 0 : (password ? text_width(h, e, shown(e, style), shown_pos(e, style, best))
                                             : text_width(h, e, e.text.substr(line_start, best - line_start),
                                                          best - line_start));
      return (x - pw < w - x) ? best : i;
    }
    best = i;
    // Needed to end the loop: at the end of the text next_char returns the same offset again.
    if (i == line_end) break;
    i = next_char(e.text, i);
  }
  return best;
}

int pos_from_point(HWND h, const Ed& e, int x, int y) {
  DWORD style = estyle(h);
  if (style & ES_MULTILINE) {
    auto ls = lines_of(e.text);
    // The clamp lets a point above or below the text, as in a drag outside the window, pick the
    // first or last line.
    int l = std::clamp(e.first_line + y / line_height(h, e), 0, (int)ls.size() - 1);
    return pos_from_x(h, e, ls[l].first, ls[l].second, x - e.lmargin, false);
  }
  bool pw = (style & ES_PASSWORD) && e.password;
  return pos_from_x(h, e, 0, (int)e.text.size(), x - e.lmargin + e.scroll_x, pw);
}

void paint(HWND h, HDC dc) {
  auto e = states().get(h);
  DWORD style = estyle(h);
  RECT rc;
  GetClientRect(h, &rc);
  bool ro = (style & ES_READONLY) || !IsWindowEnabled(h);
  HBRUSH br = control_brush(h, dc, ro ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, ro ? COLOR_BTNFACE : COLOR_WINDOW);
  // Read back from the DC because the parent may have set its own colours while control_brush
  // asked for the brush. This has to happen before draw_run changes them.
  COLORREF bk = GetBkColor(dc), fg = GetTextColor(dc);
  if (!IsWindowEnabled(h)) fg = GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &rc, br);
  HGDIOBJ oldf = SelectObject(dc, font_of(*e));
  int lh = line_height(h, *e);
  int lo = sel_lo(*e), hi = sel_hi(*e);
  bool show_sel = e->focus || (style & ES_NOHIDESEL);
  auto draw_run = [&](int x, int y, const std::string& s, int a, int b, int sa, int sb) {
    // s[a..b) drawn at x, with the part [sa, sb) highlighted
    int cx = x;
    // Draws one piece and moves cx on by its width, so the next piece joins it. Selected text is
    // opaque to paint the highlight; other text is transparent to leave the parent's brush
    // visible.
    auto piece = [&](int p, int q, bool sel) {
      if (q <= p) return;
      SIZE sz{};
      GetTextExtentPoint32A(dc, s.c_str() + p, q - p, &sz);
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : bk);
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
      if (!sel) SetBkMode(dc, TRANSPARENT);
      TextOutA(dc, cx, y, s.c_str() + p, q - p);
      cx += sz.cx;
    };
    int s1 = std::clamp(sa, a, b), s2 = std::clamp(sb, a, b);
    piece(a, s1, false);
    piece(s1, s2, show_sel);
    piece(s2, b, false);
  };
  if (style & ES_MULTILINE) {
    auto ls = lines_of(e->text);
    for (int l = e->first_line, row = 0; l < (int)ls.size() && row * lh < rc.bottom; ++l, ++row) {
      int x = e->lmargin;
      int w = text_width(h, *e, e->text.substr(ls[l].first, ls[l].second - ls[l].first),
                         ls[l].second - ls[l].first);
      if (style & ES_CENTER) x = (rc.right - w) / 2;
      else if (style & ES_RIGHT) x = rc.right - e->rmargin - w;
      draw_run(x, row * lh, e->text, ls[l].first, ls[l].second, lo, hi);
    }
  } else {
    std::string s = shown(*e, style);
    int w = text_width(h, *e, s, (int)s.size());
    int x = e->lmargin - e->scroll_x;
    int avail = rc.right - e->lmargin - e->rmargin;
    // Alignment applies only while the text fits; longer text starts at the left margin and
    // follows scroll_x.
    if ((style & ES_CENTER) && w < avail) x = e->lmargin + (avail - w) / 2;
    else if ((style & ES_RIGHT) && w < avail) x = rc.right - e->rmargin - w;
    int y = std::max(0, (int)(rc.bottom - lh) / 2);
    draw_run(x, y, s, 0, (int)s.size(), shown_pos(*e, style, lo), shown_pos(*e, style, hi));
  }
  SelectObject(dc, oldf);
}

// pos is stored as given, so callers must pass a character boundary.
void move_caret(HWND h, Ed& e, int pos, bool extend) {
  e.caret = pos;
  if (!extend) e.anchor = pos;
  InvalidateRect(h, nullptr, TRUE);
  update_caret(h, e);
}

bool read_only(HWND h) { return (estyle(h) & ES_READONLY) != 0; }

// With no selection it first selects the neighbouring character by moving the anchor. replace_sel
// then removes it, so undo and notifications work as for any other edit.
void delete_char(HWND h, Ed& e, bool back) {
  if (read_only(h)) return;
  if (sel_lo(e) == sel_hi(e)) {
    if (back) {
      if (e.caret == 0) return;
      e.anchor = prev_char(e.text, e.caret);
    } else {
      if (e.caret >= (int)e.text.size()) return;
      e.anchor = next_char(e.text, e.caret);
    }
  }
  replace_sel(h, e, "", true);
}

void on_char(HWND h, Ed& e, unsigned char c) {
  DWORD style = estyle(h);
  if (e.lead) {  // the trail byte of a double-byte character
    char pair[3] = {(char)e.lead, (char)c, 0};
    // Cleared before the checks, so a refused character can't pair its lead byte with the next
    // key.
    e.lead = 0;
    if (read_only(h) || (style & ES_NUMBER)) {
      MessageBeep(0);
      return;
    }
    replace_sel(h, e, pair, true);
    return;
  }
  // Held back until the trail byte arrives, so the text never gets half a character. Read-only and
  // number checks wait for the pair too, giving one beep instead of two.
  if (plat::is_gbk_lead(c)) {
    e.lead = c;
    return;
  }
  switch (c) {
    case 8: delete_char(h, e, true); return;
    case 1: set_sel(h, e, 0, -1); return;               // Ctrl+A
    case 3: SendMessageA(h, WM_COPY, 0, 0); return;     // Ctrl+C
    case 22: SendMessageA(h, WM_PASTE, 0, 0); return;   // Ctrl+V
    case 24: SendMessageA(h, WM_CUT, 0, 0); return;     // Ctrl+X
    case 26: SendMessageA(h, WM_UNDO, 0, 0); return;    // Ctrl+Z
    case '\r':
      if ((style & ES_MULTILINE) && !read_only(h)) replace_sel(h, e, "\r\n", true);
      return;
    case '\t':
      if ((style & ES_MULTILINE) && !read_only(h)) replace_sel(h, e, "\t", true);
      return;
  }
  if (c < 32 || c == 127) return;
  if (read_only(h)) {
    MessageBeep(0);
    return;
  }
  if ((style & ES_NUMBER) && (c < '0' || c > '9')) {
    MessageBeep(0);
    return;
  }
  char one[2] = {(char)c, 0};
  replace_sel(h, e, one, true);
}

void on_key(HWND h, Ed& e, WPARAM vk) {
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  DWORD style = estyle(h);
  int n = (int)e.text.size();
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key first collapses the selection to its near edge and doesn't
      // move further.
      if (!shift && sel_lo(e) != sel_hi(e)) move_caret(h, e, sel_lo(e), false);
      else move_caret(h, e, prev_char(e.text, e.caret), shift);
      break;
    case VK_RIGHT:
      if (!shift && sel_lo(e) != sel_hi(e)) move_caret(h, e, sel_hi(e), false);
      else move_caret(h, e, next_char(e.text, e.caret), shift);
      break;
    case VK_HOME:
    case VK_END: {
      if (style & ES_MULTILINE) {
        auto ls = lines_of(e.text);
        int l = line_of(ls, e.caret);
        move_caret(h, e, vk == VK_HOME ? ls[l].first : ls[l].second, shift);
      } else {
        move_caret(h, e, vk == VK_HOME ? 0 : n, shift);
      }
      break;
    }
    case VK_UP:
    case VK_DOWN:
      if (style & ES_MULTILINE) {
        auto ls = lines_of(e.text);
        int l = line_of(ls, e.caret);
        int nl = vk == VK_UP ? l - 1 : l + 1;
        if (nl < 0 || nl >= (int)ls.size()) break;
        // Up and Down keep the pixel position, not the byte count, as characters differ in width.
        // It is measured anew from the caret on each press, so passing a short line loses the old
        // column.
        int x = text_width(h, e, e.text.substr(ls[l].first, e.caret - ls[l].first), e.caret - ls[l].first);
        move_caret(h, e, pos_from_x(h, e, ls[nl].first, ls[nl].second, x, false), shift);
      }
      break;
    case VK_DELETE:
      if (shift) SendMessageA(h, WM_CUT, 0, 0);
      else delete_char(h, e, false);
      break;
    case VK_INSERT:
      if (shift) SendMessageA(h, WM_PASTE, 0, 0);
      else if (GetKeyState(VK_CONTROL) & 0x8000) SendMessageA(h, WM_COPY, 0, 0);
      break;
  }
}

LRESULT CALLBACK edit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      auto e = states().get(h);
      // The name may be a resource number in place of a pointer, and must not be read as a string
      // then.
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
      if (!(cs->style & ES_MULTILINE)) {
        size_t br = e->text.find_first_of("\r\n");
        if (br != std::string::npos) e->text.resize(br);
      }
      if (cs->style & ES_PASSWORD) e->password = '*';
      break;
    }
    // drop comes last because get creates a missing entry, and a later call would leave state
    // behind for a dead window.
    case WM_NCDESTROY: edit_hide_balloon(h); states().drop(h); break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      DWORD style = estyle(h);
      if (style & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
      auto* m = (MSG*)lp;
      if (m && m->message == WM_KEYDOWN) {
        // a multi-line edit takes Enter only with ES_WANTRETURN, and never Esc or Tab
        if (m->wParam == VK_RETURN && (style & ES_MULTILINE) && !(style & ES_WANTRETURN)) code &= ~DLGC_WANTALLKEYS;
        if (m->wParam == VK_ESCAPE || m->wParam == VK_TAB) code &= ~DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_GETTEXT: {
      auto e = states().get(h);
      if (!lp || wp == 0) return 0;
      // wp counts the final zero byte. With wp 4 and two double-byte characters, n is 3 and snap
      // lowers it to 2, so the caller gets one whole character.
      int n = std::min((int)e->text.size(), (int)wp - 1);
      n = snap(e->text, n);
      memcpy((char*)lp, e->text.data(), n);
      ((char*)lp)[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)states().get(h)->text.size();
    case WM_SETTEXT: {
      auto e = states().get(h);
      std::string s = lp ? (const char*)lp : "";
      if (!(estyle(h) & ES_MULTILINE)) {
        size_t br = s.find_first_of("\r\n");
        if (br != std::string::npos) s.resize(br);
      }
      e->text = s;
      e->anchor = e->caret = 0;
      e->scroll_x = 0;
      e->first_line = 0;
      e->can_undo = false;
      e->modified = false;
      DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      update_caret(h, *e);
      notify_parent(h, EN_UPDATE);
      notify_parent(h, EN_CHANGE);
      return TRUE;
    }
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    // Nothing to erase, as paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS: {
      auto e = states().get(h);
      // Set before update_caret, which returns early without focus; the caret must also exist
      // before it can be placed.
      e->focus = true;
      CreateCaret(h, nullptr, 1, line_height(h, *e));
      update_caret(h, *e);
      ShowCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      notify_parent(h, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      auto e = states().get(h);
      e->focus = false;
      e->lead = 0;
      DestroyCaret();
      InvalidateRect(h, nullptr, TRUE);
      notify_parent(h, EN_KILLFOCUS);
      return 0;
    }
    // The temporary shared_ptr lives until the call returns, so the state stays valid even if a
    // notified parent destroys the window meanwhile.
    case WM_CHAR: on_char(h, *states().get(h), (unsigned char)wp); return 0;
    case WM_KEYDOWN: on_key(h, *states().get(h), wp); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      auto e = states().get(h);
      if (GetFocus() != h) SetFocus(h);
      // Worked out after SetFocus, whose handler may scroll the text. The casts to short keep
      // coordinates left of or above the window negative.
      int pos = pos_from_point(h, *e, (short)LOWORD(lp), (short)HIWORD(lp));
      if (msg == WM_LBUTTONDBLCLK) {
        set_sel(h, *e, 0, -1);
        return 0;
      }
      move_caret(h, *e, pos, (wp & MK_SHIFT) != 0);
      SetCapture(h);
      e->tracking = true;
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto e = states().get(h);
      if (!e->tracking) break;
      move_caret(h, *e, pos_from_point(h, *e, (short)LOWORD(lp), (short)HIWORD(lp)), true);
      return 0;
    }
    case WM_LBUTTONUP: {
      auto e = states().get(h);
      if (e->tracking) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this same procedure.
        e->tracking = false;
        ReleaseCapture();
      }
      return 0;
    }
    case WM_CAPTURECHANGED: states().get(h)->tracking = false; return 0;
    case WM_CONTEXTMENU: edit_context_menu(h, lp); return 0;
    case WM_COPY: copy_sel(h, *states().get(h)); return 0;
    case WM_CUT: {
      auto e = states().get(h);
      if (!read_only(h) && copy_sel(h, *e)) replace_sel(h, *e, "", true);
      return 0;
    }
    case WM_CLEAR: {
      auto e = states().get(h);
      if (!read_only(h) && sel_lo(*e) != sel_hi(*e)) replace_sel(h, *e, "", true);
      return 0;
    }
    case WM_PASTE: {
      auto e = states().get(h);
      if (read_only(h) || !OpenClipboard(h)) return 0;
      std::string s;
      if (HANDLE d = GetClipboardData(CF_TEXT)) {
        const char* p = (const char*)GlobalLock(d);
        if (p) s.assign(p, strnlen(p, GlobalSize(d) ? GlobalSize(d) : strlen(p)));
        GlobalUnlock(d);
      }
      // Closed before replace_sel, whose notifications run parent code that may want the clipboard
      // itself.
      CloseClipboard();
      // One character that isn't a digit refuses the whole paste.
      if (estyle(h) & ES_NUMBER) {
        for (char c : s)
          if (c < '0' || c > '9') return 0;
      }
      if (!s.empty()) replace_sel(h, *e, s, true);
      return 0;
    }
    case WM_UNDO:
    case EM_UNDO: {
      auto e = states().get(h);
      if (!e->can_undo) return FALSE;
      std::string cur = e->text;
      int cur_sel = e->caret;
      e->text = e->undo_text;
      e->anchor = e->caret = snap(e->text, std::min(e->undo_sel, (int)e->text.size()));
      // The replaced text becomes the new undo text, so a second undo brings it back.
      e->undo_text = cur;
      e->undo_sel = cur_sel;
      changed(h, *e);
      return TRUE;
    }
    case EM_CANUNDO: return states().get(h)->can_undo;
    case EM_EMPTYUNDOBUFFER: states().get(h)->can_undo = false; return 0;
    case EM_GETSEL: {
      auto e = states().get(h);
      if (wp) *(DWORD*)wp = (DWORD)sel_lo(*e);
      if (lp) *(DWORD*)lp = (DWORD)sel_hi(*e);
      // The packed result holds 16 bits for each end, so larger offsets are capped here; the two
      // pointers receive the full values.
      return MAKELRESULT(std::min(sel_lo(*e), 0xFFFF), std::min(sel_hi(*e), 0xFFFF));
    }
    case EM_SETSEL: set_sel(h, *states().get(h), (int)(INT_PTR)wp, (int)lp); return 0;
    case EM_REPLACESEL: {
      auto e = states().get(h);
      replace_sel(h, *e, lp ? (const char*)lp : "", wp != 0);
      return 0;
    }
    case EM_LIMITTEXT: {
      auto e = states().get(h);
      // 0 asks for the largest limit. The cap keeps the value positive as an int. Text already
      // longer than a new limit is kept.
      e->limit = wp ? (int)std::min<WPARAM>(wp, 0x7FFFFFFE) : 0x7FFFFFFE;
      return 0;
    }
    case EM_GETLIMITTEXT: return states().get(h)->limit;
    case EM_SETPASSWORDCHAR: {
      auto e = states().get(h);
      e->password = (char)wp;
      LONG st = GetWindowLongA(h, GWL_STYLE);
      // shown needs both the style bit and a character to mask the text, so the two are changed
      // together.
      SetWindowLongA(h, GWL_STYLE, wp ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD));
      InvalidateRect(h, nullptr, TRUE);
      update_caret(h, *e);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return (unsigned char)states().get(h)->password;
    case EM_SETREADONLY: {
      LONG st = GetWindowLongA(h, GWL_STYLE);
      SetWindowLongA(h, GWL_STYLE, wp ? (st | ES_READONLY) : (st & ~ES_READONLY));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY: return states().get(h)->modified;
    case EM_SETMODIFY: states().get(h)->modified = wp != 0; return 0;
    case EM_SCROLLCARET: update_caret(h, *states().get(h)); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case EM_SETMARGINS: {
      auto e = states().get(h);
      if (wp & EC_LEFTMARGIN) e->lmargin = LOWORD(lp) == EC_USEFONTINFO ? 2 : LOWORD(lp);
      if (wp & EC_RIGHTMARGIN) e->rmargin = HIWORD(lp) == EC_USEFONTINFO ? 2 : HIWORD(lp);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETMARGINS: {
      auto e = states().get(h);
      return MAKELRESULT(e->lmargin, e->rmargin);
    }
    case EM_GETLINECOUNT: return (LRESULT)lines_of(states().get(h)->text).size();
    case EM_LINEINDEX: {
      auto e = states().get(h);
      auto ls = lines_of(e->text);
      // A negative index means the caret's line; a line past the end gives -1.
      int l = (int)(INT_PTR)wp < 0 ? line_of(ls, e->caret) : (int)wp;
      return l < (int)ls.size() ? ls[l].first : -1;
    }
    case EM_LINEFROMCHAR: {
      auto e = states().get(h);
      auto ls = lines_of(e->text);
      return line_of(ls, (int)(INT_PTR)wp < 0 ? e->caret : (int)wp);
    }
    case EM_LINELENGTH: {
      auto e = states().get(h);
      auto ls = lines_of(e->text);
      // wp is a character offset, not a line number. The length is in bytes, without the line
      // break.
      int l = line_of(ls, (int)(INT_PTR)wp < 0 ? e->caret : (int)wp);
      return ls[l].second - ls[l].first;
    }
    case EM_GETLINE: {
      auto e = states().get(h);
      auto ls = lines_of(e->text);
      if (wp >= ls.size() || !lp) return 0;
      // The caller puts the buffer size in its first WORD, which has to be read before the copy
      // overwrites it.
      WORD max = *(WORD*)lp;
      int n = std::min<int>(max, ls[wp].second - ls[wp].first);
      memcpy((char*)lp, e->text.data() + ls[wp].first, n);  // not terminated, as documented
      return n;
    }
    case EM_GETFIRSTVISIBLELINE: return states().get(h)->first_line;
    case EM_SHOWBALLOONTIP: states().get(h)->balloon = edit_show_balloon(h, (const EDITBALLOONTIP*)lp); return states().get(h)->balloon;
    case EM_HIDEBALLOONTIP: states().get(h)->balloon = false; return edit_hide_balloon(h);
    case EM_POSFROMCHAR: {
      auto e = states().get(h);
      int pos = std::min((int)wp, (int)e->text.size());
      int x = e->lmargin + text_width(h, *e, shown(*e, estyle(h)), shown_pos(*e, estyle(h), pos)) - e->scroll_x;
      return MAKELRESULT(x, 0);
    }
    case EM_CHARFROMPOS: {
      auto e = states().get(h);
      int pos = pos_from_point(h, *e, (short)LOWORD(lp), (short)HIWORD(lp));
      return MAKELRESULT(pos, 0);
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
void register_edit_class() {
  // CS_DBLCLKS is required for WM_LBUTTONDBLCLK to arrive; without it a double click would not
  // select the text.
  register_control_class("Edit", edit_proc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM);
}
}  // namespace plat::user
