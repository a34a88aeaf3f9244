// Rich edit 2.0 ("RichEdit20A", also "RICHEDIT"): UTF-16 text with a character format per
// character, word-wrapped into display lines, scrolled by whole lines, drawn run by run.
// Editing by keyboard inserts characters when the control is not read-only.
#include <algorithm>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/richedit.h"
#include "plat/textconv.h"

using namespace plat::user;

namespace {

// Keeps text, one format index per character and a cached list of display lines in a Rich for each
// window. Edits pass through replace_selection or the text messages and end in changed, which
// rebuilds the lines and refreshes the scroll bar. layout breaks the text into lines, and
// painting, scrolling and line queries call it first, which costs nothing while layout_valid
// holds. Whatever alters text, formats, font or width must clear that flag, and text and fmt must
// be changed together so that their lengths stay equal.
constexpr int kMargin = 2;

struct Fmt {
  bool autocolor = true;
  COLORREF color = 0;
  bool bold = false, italic = false, underline = false;
  // With automatic colour on both sides the stored colour is ignored, as it has no effect on what
  // is drawn.
  bool operator==(const Fmt& o) const {
    return autocolor == o.autocolor && (autocolor || color == o.color) && bold == o.bold && italic == o.italic &&
           underline == o.underline;
  }
};

struct Line {
  size_t start, end;  // [start, end) in text, without the paragraph break
};

// State of one control; only its own thread touches it (window procedure).
struct Rich {
  std::u16string text;       // paragraphs separated by u'\r'
  // 16-bit indices limit the table to what intern allows.
  std::vector<uint16_t> fmt;  // per character: index into formats (0: the default)
  // Entry 0 is present from the start, so the fallback to index 0 is always valid.
  std::vector<Fmt> formats{Fmt{}};
  Fmt insert_fmt;             // format of text inserted at an empty selection
  bool insert_fmt_set = false;
  // Equal values mean a caret without a selection.
  size_t sel_min = 0, sel_max = 0;
  std::vector<Line> lines;
  bool layout_valid = false;
  int first = 0;  // first visible line
  HFONT font = nullptr;
  HFONT variants[8] = {};  // bold | italic << 1 | underline << 2, made from `font`
  COLORREF bk = CLR_DEFAULT;
  DWORD event_mask = 0;
  LONG limit = 32767;
  // Frees only the fonts made by font_for; the one received through WM_SETFONT is not deleted
  // here.
  ~Rich() {
    for (HFONT f : variants)
      if (f) DeleteObject(f);
  }
};

CtlStates<Rich>& states() {
  static CtlStates<Rich> s;
  return s;
}

uint16_t intern(Rich& s, const Fmt& f) {
  // The search starts at 1, so a format that happens to equal the default gets an entry of its own
  // and does not change when the default does.
  for (size_t i = 1; i < s.formats.size(); ++i)
    if (s.formats[i] == f) return (uint16_t)i;
  // When the table is full, further formats fall back to the default.
  if (s.formats.size() >= 0xFFFF) return 0;
  // This can move the table, so a reference obtained from effective must not be used after a call
  // to intern.
  s.formats.push_back(f);
  return (uint16_t)(s.formats.size() - 1);
}

// An index past the last character, such as a caret at the end, gives the default format.
const Fmt& effective(const Rich& s, size_t i) { return s.formats[i < s.fmt.size() ? s.fmt[i] : 0]; }

HFONT font_for(Rich& s, const Fmt& f) {
  // One bit per attribute: bold with underline is 1 + 4 = 5. Colour is not part of the font and is
  // set when drawing.
  int k = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0);
  if (!s.variants[k]) {
    LOGFONTA lf{};
    GetObjectA(control_font(s.font), sizeof lf, &lf);
    // Without bold the weight of the base font stays, so a base font that is heavy already remains
    // so.
    if (f.bold) lf.lfWeight = FW_BOLD;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    s.variants[k] = CreateFontIndirectA(&lf);
  }
  return s.variants[k];
}

// At least 1, because visible_lines divides by it. The height comes from the base font and holds
// for each line.
int line_height(HWND h, Rich& s) { return std::max<int>(1, font_metrics(h, control_font(s.font)).tmHeight); }

int visible_lines(HWND h, Rich& s) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, (int)(rc.bottom - rc.top) / line_height(h, s));
}

// Display lines: paragraphs broken at the client width, after a blank when there is one.
void layout(HWND h, Rich& s) {
  if (s.layout_valid) return;
  s.lines.clear();
  RECT rc;
  GetClientRect(h, &rc);
  int width = std::max(1, (int)(rc.right - rc.left) - 2 * kMargin);
  // A window with a horizontal scroll bar keeps each paragraph on one line.
  bool wrap = !(GetWindowLongA(h, GWL_STYLE) & WS_HSCROLL);
  HDC dc = GetDC(h);
  size_t para = 0;
  for (;;) {
    size_t end = s.text.find(u'\r', para);
    if (end == std::u16string::npos) end = s.text.size();
    size_t start = para;
    int x = 0;
    size_t last_blank = std::u16string::npos;
    for (size_t i = para; i < end; ++i) {
      SIZE sz{};
      // Characters are measured one by one, since each can have a format and so a width of its
      // own.
      HGDIOBJ old = SelectObject(dc, font_for(s, effective(s, i)));
      GetTextExtentPoint32W(dc, (LPCWSTR)&s.text[i], 1, &sz);
      SelectObject(dc, old);
      // i > start leaves at least one character on a line even if it is wider than the window;
      // without it the cut would not advance.
      if (wrap && x + sz.cx > width && i > start) {
        // The blank stays at the end of the upper line. With room for five equal characters, "ab
        // cdef" overflows at index 5, the blank is at 2, and the cut at 3 gives "ab " and "cdef".
        size_t cut = last_blank != std::u16string::npos && last_blank > start ? last_blank + 1 : i;
        s.lines.push_back({start, cut});
        start = cut;
        last_blank = std::u16string::npos;
        x = 0;
        for (size_t j = cut; j < i; ++j) {  // what moved down with the cut
          SIZE w{};
          HGDIOBJ o = SelectObject(dc, font_for(s, effective(s, j)));
          GetTextExtentPoint32W(dc, (LPCWSTR)&s.text[j], 1, &w);
          SelectObject(dc, o);
          x += w.cx;
        }
      }
      if (s.text[i] == u' ') last_blank = i;
      x += sz.cx;
    }
    // Reached for empty paragraphs too, so there is always at least one line, even without text.
    s.lines.push_back({start, end});
    // After a break at the very end, end is still below the size, so one more round adds the empty
    // last line.
    if (end >= s.text.size()) break;
    para = end + 1;
  }
  ReleaseDC(h, dc);
  s.layout_valid = true;
}

void update_scrollbar(HWND h, Rich& s) {
  layout(h, s);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The last line's index, not the count. Together with nPage this lets the thumb go as far as
  // lines minus visible lines, the same limit scroll_to uses.
  si.nMax = (int)s.lines.size() - 1;
  si.nPage = (UINT)visible_lines(h, s);
  si.nPos = s.first;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void scroll_to(HWND h, Rich& s, int first) {
  layout(h, s);
  int max_first = std::max(0, (int)s.lines.size() - visible_lines(h, s));
  first = std::clamp(first, 0, max_first);
  if (first != s.first) {
    s.first = first;
    InvalidateRect(h, nullptr, TRUE);
  }
  // Done even if the position stays, because after a change of size the page and the number of
  // lines may differ.
  update_scrollbar(h, s);
}

void changed(HWND h, Rich& s) {
  s.layout_valid = false;
  layout(h, s);
  // If the text became shorter, the first visible line must still be one that exists.
  s.first = std::min(s.first, std::max(0, (int)s.lines.size() - 1));
  update_scrollbar(h, s);
  InvalidateRect(h, nullptr, TRUE);
}

std::u16string from_gbk(LPCSTR gbk) {
  // A null pointer counts as empty text.
  std::u16string w = gbk ? plat::gbk_to_utf16(gbk) : std::u16string();
  std::u16string out;
  for (size_t i = 0; i < w.size(); ++i) {  // CR LF and LF are one paragraph break
    // Skips the CR of a pair, so the LF that follows becomes the single u'\r'. A CR on its own is
    // kept.
    if (w[i] == u'\r' && i + 1 < w.size() && w[i + 1] == u'\n') ++i;
    out += w[i] == u'\n' ? u'\r' : w[i];
  }
  return out;
}

// Breaks grow back to CR LF, so WM_GETTEXTLENGTH, which counts these GBK bytes, differs from
// EM_GETTEXTLENGTHEX, which counts stored UTF-16 units.
std::string to_gbk(const std::u16string& text) {
  std::u16string w;
  for (char16_t c : text) {
    if (c == u'\r') w += u"\r\n";
    else w += c;
  }
  return plat::utf16_to_gbk(w);
}

// Typing, backspace and EM_REPLACESEL all come here; an empty ins just deletes the selection.
void replace_selection(HWND h, Rich& s, const std::u16string& ins) {
  size_t a = std::min(s.sel_min, s.text.size()), b = std::min(s.sel_max, s.text.size());
  // A format pending at the caret comes first, then that of the character before, then at the
  // start of the text that of the first character, and the default for empty text.
  uint16_t f = s.insert_fmt_set && a == b ? intern(s, s.insert_fmt) : a > 0 ? s.fmt[a - 1] : a < s.fmt.size() ? s.fmt[a] : 0;
  size_t keep = s.text.size() - (b - a);
  // The selected text makes room for the new: with limit 10, length 8 and 3 selected, 5 remain and
  // 5 may be added. If the text is already over the limit, nothing is added but the selection is
  // still removed.
  size_t room = (size_t)std::max<LONG>(0, s.limit) > keep ? (size_t)s.limit - keep : 0;
  std::u16string add = ins.substr(0, std::min(ins.size(), room));
  s.text.replace(a, b - a, add);
  // Repeats on fmt exactly what was done to text, as font and colour lookups go by the same index.
  s.fmt.erase(s.fmt.begin() + (long)a, s.fmt.begin() + (long)b);
  s.fmt.insert(s.fmt.begin() + (long)a, add.size(), f);
  s.sel_min = s.sel_max = a + add.size();
  s.insert_fmt_set = false;
  changed(h, s);
  // The parent hears of edits only after asking for it with ENM_CHANGE.
  if (s.event_mask & ENM_CHANGE) notify_parent(h, EN_CHANGE);
}

void set_sel(Rich& s, LONG a, LONG b) {
  size_t n = s.text.size();
  if (a < 0) {  // no selection: the caret goes to the end
    s.sel_min = s.sel_max = n;
  } else {
    // A negative end stands for the end of the text, so 0 and -1 select everything. Ends in the
    // wrong order are swapped.
    size_t lo = (size_t)a, hi = b < 0 ? n : (size_t)b;
    if (hi < lo) std::swap(lo, hi);
    s.sel_min = std::min(lo, n);
    s.sel_max = std::min(hi, n);
  }
  // A format chosen for typing belongs to the caret position where it was chosen, and moving away
  // drops it.
  s.insert_fmt_set = false;
}

// Only attributes named in dwMask change; f is a copy, so shared table entries are not touched.
Fmt apply(Fmt f, const CHARFORMATA& cf) {
  if (cf.dwMask & CFM_COLOR) {
    f.autocolor = (cf.dwEffects & CFE_AUTOCOLOR) != 0;
    f.color = cf.crTextColor;
  }
  if (cf.dwMask & CFM_BOLD) f.bold = (cf.dwEffects & CFE_BOLD) != 0;
  if (cf.dwMask & CFM_ITALIC) f.italic = (cf.dwEffects & CFE_ITALIC) != 0;
  if (cf.dwMask & CFM_UNDERLINE) f.underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
  return f;
}

LRESULT set_char_format(HWND h, Rich& s, WPARAM scope, const CHARFORMATA* cf) {
  // A larger cbSize is accepted as well, and only the fields of CHARFORMATA are then read.
  if (!cf || cf->cbSize < sizeof(CHARFORMATA)) return 0;
  if (scope & SCF_ALL) {
    // Gives the characters entries apart from the default, so a later change of the default alone
    // passes them by.
    for (size_t i = 0; i < s.fmt.size(); ++i) s.fmt[i] = intern(s, apply(effective(s, i), *cf));
    s.formats[0] = apply(s.formats[0], *cf);
  } else if (scope & SCF_SELECTION) {
    if (s.sel_min == s.sel_max) {
      // Builds on a format already pending, so bold followed by italic gives both. Otherwise it
      // starts from the character before the caret.
      s.insert_fmt = apply(s.insert_fmt_set ? s.insert_fmt : s.sel_min ? effective(s, s.sel_min - 1) : s.formats[0], *cf);
      s.insert_fmt_set = true;
      // No character has changed, so no new layout is needed.
      return 1;
    }
    for (size_t i = s.sel_min; i < s.sel_max && i < s.fmt.size(); ++i) s.fmt[i] = intern(s, apply(effective(s, i), *cf));
  } else {  // the default format: every character that has no format of its own
    s.formats[0] = apply(s.formats[0], *cf);
  }
  // Bold or italic can change character widths and with them the line breaks.
  changed(h, s);
  return 1;
}

LRESULT get_char_format(Rich& s, WPARAM scope, CHARFORMATA* cf) {
  if (!cf || cf->cbSize < sizeof(CHARFORMATA)) return 0;
  // For a selection the character at its start speaks for the whole, even if others differ.
  const Fmt& f = scope & SCF_SELECTION ? (s.insert_fmt_set ? s.insert_fmt : effective(s, s.sel_min)) : s.formats[0];
  cf->dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
  cf->dwEffects = (f.autocolor ? CFE_AUTOCOLOR : 0) | (f.bold ? CFE_BOLD : 0) | (f.italic ? CFE_ITALIC : 0) |
                  (f.underline ? CFE_UNDERLINE : 0);
  cf->crTextColor = f.color;
  return cf->dwMask;
}

void paint(HWND h, Rich& s, HDC dc) {
  layout(h, s);
  RECT rc;
  GetClientRect(h, &rc);
  COLORREF bk = s.bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s.bk;
  HBRUSH br = CreateSolidBrush(bk);
  FillRect(dc, &rc, br);
  DeleteObject(br);
  SetBkMode(dc, TRANSPARENT);
  int lh = line_height(h, s);
  HGDIOBJ old = SelectObject(dc, control_font(s.font));
  // A last line that fits only in part is drawn too, though visible_lines does not count it.
  for (int li = s.first, y = 0; li < (int)s.lines.size() && y < rc.bottom; ++li, y += lh) {
    const Line& ln = s.lines[li];
    int x = kMargin;
    for (size_t i = ln.start; i < ln.end;) {
      // Extends the run while formats are equal in value, not in index, so text that looks alike
      // is drawn in one call.
      size_t j = i + 1;
      while (j < ln.end && effective(s, j) == effective(s, i)) ++j;
      const Fmt& f = effective(s, i);
      SelectObject(dc, font_for(s, f));
      SetTextColor(dc, f.autocolor ? GetSysColor(COLOR_WINDOWTEXT) : f.color);
      TextOutW(dc, x, y, (LPCWSTR)&s.text[i], (int)(j - i));
      SIZE sz{};
      GetTextExtentPoint32W(dc, (LPCWSTR)&s.text[i], (int)(j - i), &sz);
      x += sz.cx;
      i = j;
    }
  }
  // The cached fonts must not stay selected in the DC, as WM_SETFONT deletes them later.
  SelectObject(dc, old);
}

LRESULT vscroll(HWND h, Rich& s, WORD code) {
  layout(h, s);
  int page = visible_lines(h, s);
  switch (code) {
    case SB_LINEUP: scroll_to(h, s, s.first - 1); break;
    case SB_LINEDOWN: scroll_to(h, s, s.first + 1); break;
    case SB_PAGEUP: scroll_to(h, s, s.first - page); break;
    case SB_PAGEDOWN: scroll_to(h, s, s.first + page); break;
    case SB_TOP: scroll_to(h, s, 0); break;
    // One past the largest possible position on purpose; scroll_to clamps it.
    case SB_BOTTOM: scroll_to(h, s, (int)s.lines.size()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      // The position in the message has only 16 bits, so the full one is asked from the scroll
      // bar.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(h, SB_VERT, &si);
      scroll_to(h, s, si.nTrackPos);
      break;
    }
    default: break;
  }
  return 0;
}

LRESULT CALLBACK richedit_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Handled before states().get, so that no state is fetched for this window after the drop.
  if (msg == WM_NCDESTROY) {
    states().drop(h);
    return DefWindowProcA(h, msg, wp, lp);
  }
  auto sp = states().get(h);
  Rich& s = *sp;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      s.text = from_gbk(cs && cs->lpszName ? cs->lpszName : "");
      s.fmt.assign(s.text.size(), 0);
      changed(h, s);
      return 0;
    }
    case WM_SETTEXT:
      s.text = from_gbk((LPCSTR)lp);
      s.fmt.assign(s.text.size(), 0);
      // The old selection may lie beyond the new text, so it goes back to the start.
      s.sel_min = s.sel_max = 0;
      s.first = 0;
      changed(h, s);
      return TRUE;
    case WM_GETTEXT: return (LRESULT)copy_text_bounded(to_gbk(s.text), (LPSTR)lp, (size_t)wp);
    case WM_GETTEXTLENGTH: return (LRESULT)to_gbk(s.text).size();
    case WM_SETFONT:
      // The variants were made from the old font. They are deleted and set to null, and font_for
      // makes them again from the new one when needed.
      for (HFONT& f : s.variants)
        if (f) DeleteObject(f), f = nullptr;
      s.font = (HFONT)wp;
      changed(h, s);
      return 0;
    case WM_GETFONT: return (LRESULT)s.font;
    case WM_SIZE:
      s.layout_valid = false;
      // A wider window can mean fewer lines, and scroll_to also brings the first line back into
      // range.
      scroll_to(h, s, s.first);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, wp, [&](HDC dc) { paint(h, s, dc); }, true);
    case WM_VSCROLL: return vscroll(h, s, LOWORD(wp));
    // Three lines per notch of 120. The multiplication comes first, so a fine wheel sending 40
    // still moves 3 * 40 / 120 = 1 line.
    case WM_MOUSEWHEEL: scroll_to(h, s, s.first - 3 * (SHORT)HIWORD(wp) / WHEEL_DELTA); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_CHAR:
      // Read-only is checked for typing only; EM_REPLACESEL still changes the text.
      if (GetWindowLongA(h, GWL_STYLE) & ES_READONLY) return 0;
      if (wp == '\b') {
        // Without a selection, backspace first selects the character before the caret and then
        // deletes it like any selection.
        if (s.sel_min == s.sel_max && s.sel_min > 0) --s.sel_min;
        replace_selection(h, s, u"");
      } else if (wp >= 0x20 || wp == '\r') {
        char c[2] = {(char)wp, 0};
        replace_selection(h, s, wp == '\r' ? u"\r" : plat::gbk_to_utf16(c));
      }
      return 0;
    case EM_SETSEL: set_sel(s, (LONG)wp, (LONG)lp); return 0;
    case EM_EXSETSEL: {
      auto* r = (CHARRANGE*)lp;
      if (r) set_sel(s, r->cpMin, r->cpMax);
      return (LRESULT)s.sel_max;
    }
    case EM_GETSEL:
      // Either pointer may be null. They receive the full positions, whereas the return value
      // stops at 0xFFFF for each half.
      if (wp) *(DWORD*)wp = (DWORD)s.sel_min;
      if (lp) *(DWORD*)lp = (DWORD)s.sel_max;
      return MAKELRESULT(std::min<size_t>(s.sel_min, 0xFFFF), std::min<size_t>(s.sel_max, 0xFFFF));
    case EM_EXGETSEL:
      if (auto* r = (CHARRANGE*)lp) r->cpMin = (LONG)s.sel_min, r->cpMax = (LONG)s.sel_max;
      return 0;
    case EM_REPLACESEL: replace_selection(h, s, from_gbk((LPCSTR)lp)); return 0;
    case EM_SETCHARFORMAT: return set_char_format(h, s, wp, (const CHARFORMATA*)lp);
    case EM_GETCHARFORMAT: return get_char_format(s, wp, (CHARFORMATA*)lp);
    case EM_SETBKGNDCOLOR: {
      COLORREF old = s.bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s.bk;
      // A nonzero wp goes back to the system's window colour and ignores lp.
      s.bk = wp ? CLR_DEFAULT : (COLORREF)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case EM_SETEVENTMASK: {
      DWORD old = s.event_mask;
      s.event_mask = (DWORD)lp;
      return old;
    }
    case EM_GETEVENTMASK: return s.event_mask;
    case EM_LIMITTEXT:
    // EM_EXLIMITTEXT brings the limit in lp, EM_LIMITTEXT in wp. Zero in both means the largest
    // possible limit.
    case EM_EXLIMITTEXT: s.limit = lp ? (LONG)lp : (msg == EM_LIMITTEXT && wp ? (LONG)wp : 0x7FFFFFFF); return 0;
    case EM_GETLINECOUNT: layout(h, s); return (LRESULT)std::max<size_t>(1, s.lines.size());
    case EM_GETFIRSTVISIBLELINE: return s.first;
    case EM_LINESCROLL: scroll_to(h, s, s.first + (int)lp); return TRUE;
    case EM_SETREADONLY: {
      LONG st = GetWindowLongA(h, GWL_STYLE);
      SetWindowLongA(h, GWL_STYLE, wp ? (st | ES_READONLY) : (st & ~ES_READONLY));
      return TRUE;
    }
    case EM_HIDESELECTION: return 0;
    case EM_GETTEXTLENGTHEX: return (LRESULT)s.text.size();
    case EM_EXLINEFROMCHAR:
    case EM_LINEFROMCHAR: {
      layout(h, s);
      size_t cp = (msg == EM_EXLINEFROMCHAR ? (size_t)lp : (size_t)wp);
      // Takes the first line whose end is not before cp, so the position of a paragraph break
      // counts to the line it ends. Positions past the text give the last line.
      for (size_t i = 0; i < s.lines.size(); ++i)
        if (cp <= s.lines[i].end) return (LRESULT)i;
      return (LRESULT)s.lines.size() - 1;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_richedit_class() {
  // Both class names share one procedure and so behave alike.
  register_control_class(RICHEDIT_CLASSA, richedit_proc, CS_DBLCLKS, IDC_IBEAM);
  register_control_class(RICHEDIT_CLASS10A, richedit_proc, CS_DBLCLKS, IDC_IBEAM);
}
ControlClassRegistrar reg(register_richedit_class);

}  // namespace
