// The date-time picker ("SysDateTimePick32"): a date or time shown in fields by a format,
// edited field by field from the keyboard, with an optional check box, an up-down pair or a
// drop-down month calendar, kept inside a range.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/ctl_common.h"
#include "plat/commctrl.h"

using namespace plat::user;

namespace plat::user::cal {
int days_in_month(int y, int m);
int day_of_week(int y, int m, int d);
bool valid_date(const SYSTEMTIME& st);
bool valid_time(const SYSTEMTIME& st);
int compare_full(const SYSTEMTIME& a, const SYSTEMTIME& b);
int64_t day_number(const SYSTEMTIME& st);
void from_day_number(int64_t n, SYSTEMTIME& st);
}  // namespace plat::user::cal

namespace {

using namespace plat::user::cal;

// Indexed by the result of day_of_week, with Sunday as 0.
const char* const kDayShort[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
const char* const kDayLong[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const kMonthLong[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                    "七月", "八月", "九月", "十月", "十一月", "十二月"};

enum Kind { Lit, Year, Month, Day, WeekDay, Hour12, Hour24, Minute, Second, AmPm };

// One piece of the format. Dtp::tokens holds them in display order, and painting, hit testing and
// field selection all use the index in that list.
struct Token {
  Kind kind = Lit;
  int width = 0;  // repeat count of the letter
  std::string text;  // literal text
};

// Parses a picker format: letters d M y h H m s t in runs, '...' literals ('' is a quote),
// anything else literal.
std::vector<Token> parse_format(const std::string& f) {
  std::vector<Token> out;
  // Neighbouring literals are merged, so a run of fixed text is one token.
  auto lit = [&](const std::string& s) {
    if (!out.empty() && out.back().kind == Lit) out.back().text += s;
    else out.push_back(Token{Lit, 0, s});
  };
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    if (c == '\'' && i + 1 < f.size() && f[i + 1] == '\'') {  // '' is a quote
      lit("'");
      i += 2;
      continue;
    }
    if (c == '\'') {
      size_t j = i + 1;
      std::string s;
      // Double-byte characters can be copied byte by byte here: GBK trail bytes start at 0x40,
      // above the quote's 0x27. An unclosed quote runs to the end of the format.
      while (j < f.size()) {
        if (f[j] == '\'') {
          if (j + 1 < f.size() && f[j + 1] == '\'') {
            s += '\'';
            j += 2;
            continue;
          }
          break;
        }
        s += f[j++];
      }
      lit(s);
      i = j + 1;
      continue;
    }
    // The second byte can equal a format letter such as 'd' or 'M', so it must not be looked at by
    // itself.
    if (plat::is_gbk_lead((unsigned char)c)) {  // a double-byte character stays whole
      lit(f.substr(i, std::min<size_t>(2, f.size() - i)));
      i += 2;
      continue;
    }
    Kind k = Lit;
    switch (c) {
      case 'd': k = Day; break;
      case 'M': k = Month; break;
      case 'y': k = Year; break;
      case 'h': k = Hour12; break;
      case 'H': k = Hour24; break;
      case 'm': k = Minute; break;
      case 's': k = Second; break;
      case 't': k = AmPm; break;
    }
    if (k == Lit) {
      lit(std::string(1, c));
      ++i;
      continue;
    }
    size_t j = i;
    while (j < f.size() && f[j] == c) ++j;
    int n = (int)(j - i);
    // One or two d's are the day number, three or four the name of the weekday.
    if (k == Day && n >= 3) k = WeekDay;
    // Longer runs are cut to the widest form: "HHH" counts as "HH" and "yyyyyy" as five y's.
    int cap = k == Year ? 5 : k == Day || k == WeekDay || k == Month ? 4 : 2;
    out.push_back(Token{k, std::min(n, cap), ""});
    i = j;
  }
  return out;
}

// Paint, measuring and window text all go through here, so the widths match what is drawn.
std::string field_text(const Token& t, const SYSTEMTIME& st) {
  char b[32];
  switch (t.kind) {
    case Lit: return t.text;
    case Year:
      // 2005 gives "5" for one letter, "05" for two and "2005" for more.
      if (t.width <= 1) snprintf(b, sizeof b, "%d", st.wYear % 10);
      else if (t.width == 2) snprintf(b, sizeof b, "%02d", st.wYear % 100);
      else snprintf(b, sizeof b, "%d", st.wYear);
      return b;
    case Month:
      // The + 11 maps month 1 to index 0 and 12 to 11, and keeps a month of 0 inside the table as
      // well.
      if (t.width >= 4) return kMonthLong[(st.wMonth + 11) % 12];
      if (t.width == 3) snprintf(b, sizeof b, "%d月", st.wMonth);
      else snprintf(b, sizeof b, t.width == 2 ? "%02d" : "%d", st.wMonth);
      return b;
    case Day: snprintf(b, sizeof b, t.width == 2 ? "%02d" : "%d", st.wDay); return b;
    case WeekDay: {
      int dow = day_of_week(st.wYear, st.wMonth, st.wDay);
      return t.width >= 4 ? kDayLong[dow] : kDayShort[dow];
    }
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case Hour12: snprintf(b, sizeof b, t.width == 2 ? "%02d" : "%d", st.wHour % 12 == 0 ? 12 : st.wHour % 12); return b;
    case Hour24: snprintf(b, sizeof b, t.width == 2 ? "%02d" : "%d", st.wHour); return b;
    case Minute: snprintf(b, sizeof b, t.width == 2 ? "%02d" : "%d", st.wMinute); return b;
    case Second: snprintf(b, sizeof b, t.width == 2 ? "%02d" : "%d", st.wSecond); return b;
    case AmPm: {
      const char* s = st.wHour < 12 ? "上午" : "下午";
      // The short form takes the first two bytes, which is one whole character in GBK.
      return t.width >= 2 ? std::string(s) : std::string(s, 2);
    }
  }
  return std::string();
}

// State of one picker window. tokens comes from the format and must be rebuilt by refresh_tokens
// when format or style changes; field and the hit-test spans index into it.
struct Dtp {
  SYSTEMTIME st{};
  // False while the check box is cleared. st keeps its value meanwhile and shows greyed.
  bool valid = true;
  std::string custom;  // the format set by DTM_SETFORMAT, empty for the style's
  // This flag chooses the format, so an empty custom string counts as set and gives no fields.
  bool has_custom = false;
  std::vector<Token> tokens;
  // Either -1 or the index of a token that is not literal.
  int field = -1;       // selected token
  std::string typed;    // digits typed into the field
  // An entry counts only when its bit, GDTR_MIN or GDTR_MAX, is set in range_flags.
  SYSTEMTIME range[2]{};
  DWORD range_flags = 0;
  COLORREF mc_colors[6]{};
  // Marks the colours that were set, so that the others keep the calendar's defaults.
  bool mc_set[6]{};
  HFONT font = nullptr, mc_font = nullptr;
  HWND cal = nullptr;  // the drop-down calendar while shown
  bool focus = false;
};

// One entry per window handle, dropped in WM_NCDESTROY.
CtlStates<Dtp>& states() {
  static CtlStates<Dtp> s;
  return s;
}

DWORD style_of(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

// The styles share bits: DTS_TIMEFORMAT contains DTS_UPDOWN, and DTS_SHORTDATECENTURYFORMAT
// contains DTS_LONGDATEFORMAT. Hence the comparisons with the whole mask, and the century test
// ahead of the long date, which would otherwise match it too.
std::string style_format(DWORD st) {
  if ((st & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "H:mm:ss";
  if ((st & DTS_SHORTDATECENTURYFORMAT) == DTS_SHORTDATECENTURYFORMAT) return "yyyy/M/d";
  if (st & DTS_LONGDATEFORMAT) return "yyyy'年'M'月'd'日'";
  return "yyyy/M/d";
}

void refresh_tokens(HWND h, Dtp& d) {
  d.tokens = parse_format(d.has_custom ? d.custom : style_format(style_of(h)));
  // The old selection may now lie past the end or on literal text, where the editing code must not
  // index.
  if (d.field >= (int)d.tokens.size() || (d.field >= 0 && d.tokens[d.field].kind == Lit)) d.field = -1;
}

std::string text_of(Dtp& d) {
  std::string s;
  for (auto& t : d.tokens) s += field_text(t, d.st);
  return s;
}


// Only changes made by the user are reported; the DTM_ messages that set a value do not call this.
void notify_change(HWND h, Dtp& d) {
  NMDATETIMECHANGE nm{};
  nm.dwFlags = d.valid ? GDT_VALID : GDT_NONE;
  nm.st = d.st;
  send_notify(h, &nm.nmhdr, DTN_DATETIMECHANGE);
}

SYSTEMTIME clamp(Dtp& d, SYSTEMTIME st) {
  if ((d.range_flags & GDTR_MIN) && compare_full(st, d.range[0]) < 0) st = d.range[0];
  if ((d.range_flags & GDTR_MAX) && compare_full(st, d.range[1]) > 0) st = d.range[1];
  // Recomputed each time, because callers change day, month or year without touching the weekday.
  st.wDayOfWeek = (WORD)day_of_week(st.wYear, st.wMonth, st.wDay);
  return st;
}

// Sets a new value from the user: clamped, repainted, reported when it changed.
void user_set(HWND h, Dtp& d, SYSTEMTIME st) {
  // The day is cut to the month before anything else: stepping 31 January 2024 on by a month gives
  // 29 February.
  st.wDay = (WORD)std::min<int>(st.wDay, days_in_month(st.wYear, st.wMonth));
  st = clamp(d, st);
  // Without a valid old value the setting counts as a change even when the date is equal.
  bool same = compare_full(st, d.st) == 0 && d.valid;
  d.st = st;
  d.valid = true;
  InvalidateRect(h, nullptr, TRUE);
  // Sent last, so a parent that asks for the value while handling it gets the new one.
  if (!same) notify_change(h, d);
}

bool editable(const Token& t) { return t.kind != Lit; }

int first_field(Dtp& d) {
  for (size_t i = 0; i < d.tokens.size(); ++i)
    if (editable(d.tokens[i])) return (int)i;
  return -1;
}

// dir is -1 or 1. Literals are skipped, and at either end the selection stays put. With nothing
// selected, both directions pick the first field. Half-typed digits are dropped, as they belonged
// to the old field.
void move_field(HWND h, Dtp& d, int dir) {
  if (d.field < 0) {
    d.field = first_field(d);
  } else {
    for (int i = d.field + dir; i >= 0 && i < (int)d.tokens.size(); i += dir)
      if (editable(d.tokens[i])) {
        d.field = i;
        break;
      }
  }
  d.typed.clear();
  InvalidateRect(h, nullptr, TRUE);
}

// The remainder is shifted up because it can be negative in C++: for 1 to 12, 13 gives 1 and 0
// gives 1 + (-1 + 12) % 12 = 12.
int wrap(int v, int lo, int hi) {
  int span = hi - lo + 1;
  return lo + ((v - lo) % span + span) % span;
}

// Steps the selected field up or down, wrapping inside the field as the control does.
void step_field(HWND h, Dtp& d, int delta) {
  if (d.field < 0) d.field = first_field(d);
  if (d.field < 0) return;
  SYSTEMTIME st = d.st;
  switch (d.tokens[d.field].kind) {
    // The year stops at its ends instead of wrapping.
    case Year: st.wYear = (WORD)std::clamp(st.wYear + delta, 1601, 9999); break;
    case Month: st.wMonth = (WORD)wrap(st.wMonth + delta, 1, 12); break;
    case Day: st.wDay = (WORD)wrap(st.wDay + delta, 1, days_in_month(st.wYear, st.wMonth)); break;
    // The weekday moves the whole date, so it does carry into the next month or year, unlike the
    // day field.
    case WeekDay: from_day_number(day_number(st) + delta, st); break;
    case Hour12:
    // Both hour forms run through 0 to 23, so a 12-hour field passes from morning to afternoon at
    // 11.
    case Hour24: st.wHour = (WORD)wrap(st.wHour + delta, 0, 23); break;
    case Minute: st.wMinute = (WORD)wrap(st.wMinute + delta, 0, 59); break;
    case Second: st.wSecond = (WORD)wrap(st.wSecond + delta, 0, 59); break;
    // Either direction swaps the half of the day.
    case AmPm: st.wHour = (WORD)((st.wHour + 12) % 24); break;
    case Lit: return;
  }
  d.typed.clear();
  user_set(h, d, st);
}

// A typed digit: collects the digits of the field and applies them when they make a value.
void type_digit(HWND h, Dtp& d, char c) {
  if (d.field < 0) d.field = first_field(d);
  if (d.field < 0) return;
  const Token& t = d.tokens[d.field];
  // The number of digits after which the field is complete and the next digit starts afresh.
  int maxlen = t.kind == Year ? (t.width <= 2 ? 2 : 4) : 2;
  if (t.kind == WeekDay || t.kind == AmPm || t.kind == Lit) return;
  d.typed += c;
  int v = atoi(d.typed.c_str());
  int lo = 0, hi = 59;
  switch (t.kind) {
    case Month: lo = 1, hi = 12; break;
    case Day: lo = 1, hi = days_in_month(d.st.wYear, d.st.wMonth); break;
    case Hour12: lo = 1, hi = 12; break;
    case Hour24: hi = 23; break;
    case Year: lo = 0, hi = 9999; break;
    default: break;
  }
  // In the month field, "1" sets January at once and a following "2" makes 12. A following "5"
  // would make 15, so it starts over as May.
  if (v > hi) {  // the digit starts a new number
    d.typed = std::string(1, c);
    v = c - '0';
  }
  SYSTEMTIME st = d.st;
  // A leading 0 in a month or day is below lo: it is kept in typed but not applied, so "0" then
  // "7" gives 7.
  bool apply = v >= lo && v <= hi;
  if (t.kind == Year) {
    // A year waits for all its digits, as a partial one such as 20 would be a wrong date.
    apply = (int)d.typed.size() == maxlen;
    // 49 becomes 2049 and 50 becomes 1950.
    if (apply && maxlen == 2) v += v < 50 ? 2000 : 1900;  // two-digit years by the usual window
    if (apply && v < 1601) apply = false;
  }
  if (apply) {
    switch (t.kind) {
      case Year: st.wYear = (WORD)v; break;
      case Month: st.wMonth = (WORD)v; break;
      case Day: st.wDay = (WORD)v; break;
      // The half of the day is kept: 12 typed in the morning gives hour 0, in the afternoon 12.
      case Hour12: st.wHour = (WORD)((v % 12) + (st.wHour >= 12 ? 12 : 0)); break;
      case Hour24: st.wHour = (WORD)v; break;
      case Minute: st.wMinute = (WORD)v; break;
      case Second: st.wSecond = (WORD)v; break;
      default: break;
    }
    user_set(h, d, st);
  }
  if ((int)d.typed.size() >= maxlen) d.typed.clear();
  InvalidateRect(h, nullptr, TRUE);
}

// ---- layout

int check_w(HWND h) { return (style_of(h) & DTS_SHOWNONE) ? 18 : 0; }
int button_w(HWND h) {
  (void)h;
  return GetSystemMetrics(SM_CXVSCROLL);
}
RECT button_rect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return RECT{rc.right - button_w(h), rc.top, rc.right, rc.bottom};
}

// The x extents of each token.
std::vector<std::pair<int, int>> token_spans(HWND h, Dtp& d, HDC dc) {
  std::vector<std::pair<int, int>> v;
  int x = check_w(h) + 2;
  for (auto& t : d.tokens) {
    std::string s = field_text(t, d.st);
    SIZE sz{};
    GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &sz);
    v.push_back({x, x + sz.cx});
    x += sz.cx;
  }
  return v;
}

// Draws four rows, 1, 3, 5 and 7 pixels wide from the top when up is set, and the reverse
// otherwise.
void draw_arrow_down(HDC dc, RECT b, bool up, COLORREF col) {
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy - 1 + i;
    int half = up ? i : 3 - i;
    line(dc, cx - half, y, cx + half + 1, y, col);
  }
}

void paint(HWND h, HDC dc) {
  auto sp = states().get(h);
  Dtp& d = *sp;
  RECT rc;
  GetClientRect(h, &rc);
  bool enabled = IsWindowEnabled(h);
  FillRect(dc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  HGDIOBJ oldf = SelectObject(dc, control_font(d.font));
  SetBkMode(dc, TRANSPARENT);
  DWORD st = style_of(h);
  if (st & DTS_SHOWNONE) {
    RECT b{3, (rc.bottom - 13) / 2, 16, (rc.bottom - 13) / 2 + 13};
    FillRect(dc, &b, GetSysColorBrush(COLOR_WINDOW));
    HBRUSH fb = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(dc, &b, fb);
    DeleteObject(fb);
    if (d.valid)
      for (int k = 0; k < 2; ++k) {
        line(dc, b.left + 3, b.top + 5 + k, b.left + 5, b.top + 7 + k, RGB(0, 0, 0));
        line(dc, b.left + 5, b.top + 7 + k, b.left + 10, b.top + 2 + k, RGB(0, 0, 0));
      }
  }
  auto spans = token_spans(h, d, dc);
  COLORREF fg = GetSysColor(enabled && d.valid ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  for (size_t i = 0; i < d.tokens.size(); ++i) {
    std::string s = field_text(d.tokens[i], d.st);
    RECT r{spans[i].first, rc.top, spans[i].second, rc.bottom};
    // No field is highlighted while the calendar is open, since the keys then go to it.
    bool hi = d.focus && (int)i == d.field && d.valid && !d.cal;
    if (hi) {
      RECT f{r.left, rc.top + 2, r.right, rc.bottom - 2};
      FillRect(dc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, hi ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fg);
    DrawTextA(dc, s.c_str(), (int)s.size(), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  RECT b = button_rect(h);
  FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  if (st & DTS_UPDOWN) {
    RECT up{b.left, b.top, b.right, (b.top + b.bottom) / 2}, dn{b.left, up.bottom, b.right, b.bottom};
    frame3d(dc, up, false, false);
    frame3d(dc, dn, false, false);
    draw_arrow_down(dc, up, true, ink);
    draw_arrow_down(dc, dn, false, ink);
  } else {
    frame3d(dc, b, d.cal != nullptr, false);
    draw_arrow_down(dc, b, false, ink);
  }
  SelectObject(dc, oldf);
}

// ---- the drop-down calendar

void close_calendar(HWND h, Dtp& d, bool take) {
  HWND cal = d.cal;
  if (!cal) return;
  SYSTEMTIME pick{};
  // Has to be read before the calendar window is destroyed.
  bool got = take && SendMessageA(cal, MCM_GETCURSEL, 0, (LPARAM)&pick);
  // Cleared before the capture is released, because that sends WM_CAPTURECHANGED, whose handler
  // would otherwise close the calendar a second time.
  d.cal = nullptr;
  if (GetCapture() == h) ReleaseCapture();
  DestroyWindow(cal);
  if (got) {
    // Only the date is taken over; the time of day stays as it was.
    SYSTEMTIME st = d.st;
    st.wYear = pick.wYear;
    st.wMonth = pick.wMonth;
    st.wDay = pick.wDay;
    user_set(h, d, st);
  }
  InvalidateRect(h, nullptr, TRUE);
  send_notify_code(h, DTN_CLOSEUP);
}

void open_calendar(HWND h, Dtp& d) {
  if (d.cal) return;
  // The calendar is a popup owned by the picker and is never activated, so the focus stays here
  // and dtp_proc passes the keys on.
  HWND cal = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MONTHCAL_CLASSA, "", WS_POPUP | WS_BORDER, 0, 0, 10, 10, h, nullptr,
                             nullptr, nullptr);
  if (!cal) return;
  SetPropA(cal, "ZYNotifyWnd", (HANDLE)h);
  // Set before the messages below, so that DTM_GETMONTHCAL already answers while the parent
  // handles DTN_DROPDOWN.
  d.cal = cal;
  for (int i = 0; i < 6; ++i)
    if (d.mc_set[i]) SendMessageA(cal, MCM_SETCOLOR, i, d.mc_colors[i]);
  SendMessageA(cal, WM_SETFONT, (WPARAM)(d.mc_font ? d.mc_font : d.font), FALSE);
  if (d.range_flags) SendMessageA(cal, MCM_SETRANGE, d.range_flags, (LPARAM)d.range);
  if (d.valid) SendMessageA(cal, MCM_SETCURSEL, 0, (LPARAM)&d.st);
  RECT need{};
  SendMessageA(cal, MCM_GETMINREQRECT, 0, (LPARAM)&need);
  RECT wr;
  GetWindowRect(h, &wr);
  // One extra pixel on each side for the border: a needed width of 200 gives 202.
  int w = need.right + 2, ht = need.bottom + 2;
  int x = (style_of(h) & DTS_RIGHTALIGN) ? wr.right - w : wr.left;
  SetWindowPos(cal, HWND_TOP, x, wr.bottom, w, ht, SWP_NOACTIVATE);
  send_notify_code(h, DTN_DROPDOWN);
  // The parent may have closed the calendar while handling DTN_DROPDOWN, so it is shown only if it
  // is still the current one.
  if (d.cal == cal && IsWindow(cal)) {
    ShowWindow(cal, SW_SHOWNA);
    SetCapture(h);  // a click anywhere else closes the calendar
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Window procedure. Mouse and keys lead through step_field, type_digit and close_calendar to
// user_set, which clamps and notifies. The DTM_ messages change the state directly.
LRESULT CALLBACK dtp_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCDESTROY: states().drop(h); break;
    case WM_NCCREATE:
      // the picker always has a sunken edge
      SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
      break;
    case WM_CREATE: {
      auto d = states().get(h);
      GetLocalTime(&d->st);
      // No field shows milliseconds, so they start at zero.
      d->st.wMilliseconds = 0;
      refresh_tokens(h, *d);
      return 0;
    }
    case WM_DESTROY: {
      // Bypasses close_calendar: no value is taken and no DTN_CLOSEUP is sent while the picker
      // goes away. The handle is cleared first, so messages caused by the destruction find no open
      // calendar.
      auto d = states().get(h);
      if (d->cal) {
        HWND cal = d->cal;
        d->cal = nullptr;
        DestroyWindow(cal);
      }
      return 0;
    }
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, true);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    // paint fills the whole client area, so erasing first would only cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETTEXT: {
      if (!lp || wp == 0) return 0;
      return (LRESULT)copy_text_bounded(text_of(*states().get(h)), (LPSTR)lp, (size_t)wp);
    }
    // The text is built from the tokens, so it follows the date and the format.
    case WM_GETTEXTLENGTH: return (LRESULT)text_of(*states().get(h)).size();
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    // The default format depends on the style bits.
    case WM_STYLECHANGED: refresh_tokens(h, *states().get(h)); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS: {
      auto d = states().get(h);
      d->focus = true;
      // A field selected earlier is kept when the focus returns.
      if (d->field < 0) d->field = first_field(*d);
      InvalidateRect(h, nullptr, TRUE);
      send_notify_code(h, NM_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      auto d = states().get(h);
      d->focus = false;
      d->typed.clear();
      // wp is the window that gets the focus; when that is the calendar itself, it stays open.
      if (d->cal && (HWND)wp != d->cal) close_calendar(h, *d, false);
      InvalidateRect(h, nullptr, TRUE);
      send_notify_code(h, NM_KILLFOCUS);
      return 0;
    }
    case WM_NOTIFY: {
      auto d = states().get(h);
      auto* hdr = (NMHDR*)lp;
      // MCN_SELECT reports an explicit choice of a date, so the calendar closes and its date is
      // taken.
      if (d->cal && hdr && hdr->hwndFrom == d->cal && hdr->code == MCN_SELECT) close_calendar(h, *d, true);
      return 0;
    }
    case WM_LBUTTONUP: {
      auto d = states().get(h);
      // The picker holds the capture while the calendar is open, so the release arrives here and
      // is passed on in the calendar's coordinates.
      if (d->cal && GetCapture() == h) {
        // The casts to short keep the sign: under capture, points left of or above the window are
        // negative.
        POINT sp{(short)LOWORD(lp), (short)HIWORD(lp)};
        ClientToScreen(h, &sp);
        ScreenToClient(d->cal, &sp);
        SendMessageA(d->cal, WM_LBUTTONUP, wp, MAKELPARAM(sp.x, sp.y));
      }
      return 0;
    }
    case WM_CAPTURECHANGED: {
      auto d = states().get(h);
      // capture taken by anything but the calendar's own press ends the drop-down
      if (d->cal && (HWND)lp != d->cal && (HWND)lp != h) close_calendar(h, *d, false);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      auto d = states().get(h);
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      if (d->cal) {
        POINT sp = pt;
        ClientToScreen(h, &sp);
        RECT cr;
        GetWindowRect(d->cal, &cr);
        // Presses inside the calendar are forwarded. Any other press only closes it and is used
        // up, so a click on the drop-down button does not open it again at once.
        if (PtInRect(&cr, sp)) {
          ScreenToClient(d->cal, &sp);
          SendMessageA(d->cal, WM_LBUTTONDOWN, wp, MAKELPARAM(sp.x, sp.y));
          return 0;
        }
        close_calendar(h, *d, false);
        return 0;
      }
      if (GetFocus() != h) SetFocus(h);
      RECT b = button_rect(h);
      DWORD st = style_of(h);
      if (PtInRect(&b, pt)) {
        if (st & DTS_UPDOWN) {
          // The upper half of the pair steps up, the lower half down.
          if (d->valid) step_field(h, *d, pt.y < (b.top + b.bottom) / 2 ? 1 : -1);
        } else {
          open_calendar(h, *d);
        }
        return 0;
      }
      if ((st & DTS_SHOWNONE) && pt.x < check_w(h)) {
        // st is left alone, so ticking the box again brings the former value back.
        d->valid = !d->valid;
        InvalidateRect(h, nullptr, TRUE);
        notify_change(h, *d);
        return 0;
      }
      HDC dc = GetDC(h);
      // The font must be the one paint uses, or the spans would miss the visible fields.
      HGDIOBJ old = SelectObject(dc, control_font(d->font));
      auto spans = token_spans(h, *d, dc);
      SelectObject(dc, old);
      ReleaseDC(h, dc);
      for (size_t i = 0; i < spans.size(); ++i)
        if (editable(d->tokens[i]) && pt.x >= spans[i].first && pt.x < spans[i].second) {
          d->field = (int)i;
          d->typed.clear();
          InvalidateRect(h, nullptr, TRUE);
          break;
        }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto d = states().get(h);
      UINT vk = (UINT)wp;
      bool alt = msg == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000);
      // While the calendar is open, Enter takes its date; Escape, F4 and Alt+Up close it without
      // taking it. Other keys go to the calendar.
      if (d->cal) {
        if (vk == VK_ESCAPE) close_calendar(h, *d, false);
        else if (vk == VK_RETURN) close_calendar(h, *d, true);
        else if (vk == VK_F4 || (alt && vk == VK_UP)) close_calendar(h, *d, false);
        else SendMessageA(d->cal, WM_KEYDOWN, wp, lp);
        return 0;
      }
      if (vk == VK_F4 || (alt && vk == VK_DOWN)) {
        if (!(style_of(h) & DTS_UPDOWN)) open_calendar(h, *d);
        return 0;
      }
      // Remaining Alt combinations go to DefWindowProcA, which handles the menu keys.
      if (msg == WM_SYSKEYDOWN) break;
      // Must stand before the test of valid below, or an unticked box could not be ticked again
      // from the keyboard.
      if (vk == VK_SPACE && (style_of(h) & DTS_SHOWNONE)) {
        d->valid = !d->valid;
        InvalidateRect(h, nullptr, TRUE);
        notify_change(h, *d);
        return 0;
      }
      if (!d->valid) return 0;
      switch (vk) {
        case VK_LEFT: move_field(h, *d, -1); break;
        case VK_RIGHT: move_field(h, *d, 1); break;
        case VK_UP: step_field(h, *d, 1); break;
        case VK_DOWN: step_field(h, *d, -1); break;
        case VK_PRIOR: step_field(h, *d, 1); break;
        case VK_NEXT: step_field(h, *d, -1); break;
        case VK_HOME: d->field = first_field(*d), d->typed.clear(), InvalidateRect(h, nullptr, TRUE); break;
        case VK_END:
          for (int i = (int)d->tokens.size() - 1; i >= 0; --i)
            if (editable(d->tokens[i])) {
              d->field = i;
              break;
            }
          d->typed.clear();
          InvalidateRect(h, nullptr, TRUE);
          break;
      }
      return 0;
    }
    case WM_CHAR: {
      auto d = states().get(h);
      char c = (char)wp;
      if (d->valid && !d->cal && c >= '0' && c <= '9') type_digit(h, *d, c);
      return 0;
    }

    case DTM_GETSYSTEMTIME: {
      auto d = states().get(h);
      if (!lp) return GDT_ERROR;
      // *lp is not written in this case, so the caller has to look at the result first.
      if (!d->valid) return GDT_NONE;
      *(SYSTEMTIME*)lp = d->st;
      return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
      auto d = states().get(h);
      if (wp == GDT_NONE) {
        // Without a check box the picker cannot be without a value.
        if (!(style_of(h) & DTS_SHOWNONE)) return FALSE;
        d->valid = false;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
      }
      if (wp != GDT_VALID || !lp) return FALSE;
      SYSTEMTIME st = *(const SYSTEMTIME*)lp;
      if (!valid_date(st) || !valid_time(st)) return FALSE;
      // A valid time outside the range is moved to the nearer end rather than refused.
      d->st = clamp(*d, st);
      d->valid = true;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case DTM_GETRANGE: {
      auto d = states().get(h);
      if (lp) {
        auto* r = (SYSTEMTIME*)lp;
        // An end that is not set is returned as all zeros.
        r[0] = (d->range_flags & GDTR_MIN) ? d->range[0] : SYSTEMTIME{};
        r[1] = (d->range_flags & GDTR_MAX) ? d->range[1] : SYSTEMTIME{};
      }
      return d->range_flags;
    }
    case DTM_SETRANGE: {
      auto d = states().get(h);
      auto* r = (const SYSTEMTIME*)lp;
      // Everything is checked before anything is stored, so a refused range leaves the old one in
      // force. With no flags r may be null, and the range is removed.
      if ((wp & (GDTR_MIN | GDTR_MAX)) && !r) return FALSE;
      if ((wp & GDTR_MIN) && (!valid_date(r[0]) || !valid_time(r[0]))) return FALSE;
      if ((wp & GDTR_MAX) && (!valid_date(r[1]) || !valid_time(r[1]))) return FALSE;
      if ((wp & GDTR_MIN) && (wp & GDTR_MAX) && compare_full(r[0], r[1]) > 0) return FALSE;
      // The flags are replaced, not merged: giving only GDTR_MIN drops an earlier maximum.
      d->range_flags = (DWORD)wp & (GDTR_MIN | GDTR_MAX);
      if (wp & GDTR_MIN) d->range[0] = r[0];
      if (wp & GDTR_MAX) d->range[1] = r[1];
      // The current value is pulled into the new range without a notification.
      d->st = clamp(*d, d->st);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case DTM_SETFORMATA: {
      auto d = states().get(h);
      // A null format goes back to the one chosen by the style.
      d->has_custom = lp != 0;
      d->custom = lp ? (const char*)lp : "";
      refresh_tokens(h, *d);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case DTM_SETMCCOLOR:
    case DTM_GETMCCOLOR: {
      // wp indexes arrays of six, and MCSC_TRAILINGTEXT is 5. An unset colour is also answered
      // with -1.
      if (wp > MCSC_TRAILINGTEXT) return (LRESULT)(LONG)-1;
      auto d = states().get(h);
      COLORREF old = d->mc_set[wp] ? d->mc_colors[wp] : (COLORREF)-1;
      if (msg == DTM_SETMCCOLOR) {
        d->mc_colors[wp] = (COLORREF)lp;
        d->mc_set[wp] = true;
        // The colour is stored for later drop-downs and passed straight on to one that is open.
        if (d->cal) SendMessageA(d->cal, MCM_SETCOLOR, wp, lp);
      }
      return (LRESULT)(LONG)old;
    }
    case DTM_GETMONTHCAL: return (LRESULT)states().get(h)->cal;
    case DTM_SETMCFONT: {
      auto d = states().get(h);
      // When this is null, open_calendar falls back to the picker's own font.
      d->mc_font = (HFONT)wp;
      if (d->cal) SendMessageA(d->cal, WM_SETFONT, wp, lp);
      return 0;
    }
    case DTM_GETMCFONT: return (LRESULT)states().get(h)->mc_font;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
void register_datetime_class() {
  register_control_class(DATETIMEPICK_CLASSA, dtp_proc, 0);
}
}  // namespace plat::user

// Constructed during static initialisation, which hands the registration function over without a
// call from other code.
static plat::user::ControlClassRegistrar reg_datetime(plat::user::register_datetime_class);
