// The month calendar control ("SysMonthCal32"): one month with navigation, a selected
// day, today, a range of allowed dates, colours, hit testing and keyboard moves.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/ctl_common.h"
#include "plat/civil.h"
#include "plat/commctrl.h"

using namespace plat::user;

namespace plat::user::cal {

// Implements the calendar as date arithmetic on SYSTEMTIME plus one window procedure. cal_proc
// fetches the window's Cal, which holds the selection, the allowed range, the viewed month and the
// colours, and each handler works on that. Mouse presses go through hit_test to move_view or
// select_day, and keys go through on_key to select_day; these store the new state, invalidate the
// window and then notify. Painting and hit testing both rebuild their geometry from metrics,
// grid_origin and first_cell, so a change to the layout belongs in those helpers. Days are
// compared as serial day numbers, months as year * 12 + month.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int days_in_month(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 gives 0 days instead of reading past the table.
  if (m < 1 || m > 12) return 0;
  return m == 2 && leap(y) ? 29 : d[m - 1];
}
// 0 = Sunday
int day_of_week(int y, int m, int d) {
  int64_t n = plat::days_from_civil(y, (unsigned)m, (unsigned)d);
  // n is negative before 1970 and % keeps the sign, so 7 is added before the last remainder. Day
  // -1 gives (-1 + 7 + 4) % 7 = 3, a Wednesday.
  return (int)(((n % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}
// The month is tested before the day, and wDayOfWeek is not looked at, so callers work the weekday
// out again before storing a date.
bool valid_date(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= days_in_month(st.wYear, st.wMonth);
}
bool valid_time(const SYSTEMTIME& st) {
  return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}
int64_t day_number(const SYSTEMTIME& st) { return plat::days_from_civil(st.wYear, st.wMonth, st.wDay); }
// Writes the date and weekday only; the time fields of st stay as they were.
void from_day_number(int64_t n, SYSTEMTIME& st) {
  int64_t y;
  unsigned m, d;
  plat::civil_from_days(n, y, m, d);
  st.wYear = (WORD)y;
  st.wMonth = (WORD)m;
  st.wDay = (WORD)d;
  st.wDayOfWeek = (WORD)day_of_week((int)y, (int)m, (int)d);
}
// Compares dates only (-1, 0, 1).
int compare_date(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  int64_t x = day_number(a), y = day_number(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
// Compares date and time to the second.
int compare_full(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  int c = compare_date(a, b);
  if (c) return c;
  // Milliseconds are left out, so two times within the same second compare equal.
  long x = a.wHour * 3600L + a.wMinute * 60 + a.wSecond, y = b.wHour * 3600L + b.wMinute * 60 + b.wSecond;
  return x < y ? -1 : x > y ? 1 : 0;
}
// Adds months keeping the day inside the new month.
void add_months(SYSTEMTIME& st, int n) {
  // Months are counted from zero so that year and month fall out of one division. 31 January 2024
  // plus 1 gives 24289, which is year 2024 and remainder 1, so February, and the day drops to 29.
  int total = st.wYear * 12 + (st.wMonth - 1) + n;
  // The ends are January 1601 and December 9999, the same years valid_date accepts.
  total = std::clamp(total, 1601 * 12, 9999 * 12 + 11);
  st.wYear = (WORD)(total / 12);
  st.wMonth = (WORD)(total % 12 + 1);
  // The shortened day is not remembered: going on from 29 February to March gives the 29th, not
  // the 31st.
  st.wDay = (WORD)std::min<int>(st.wDay, days_in_month(st.wYear, st.wMonth));
  st.wDayOfWeek = (WORD)day_of_week(st.wYear, st.wMonth, st.wDay);
}

}  // namespace plat::user::cal

namespace {

using namespace plat::user::cal;

// Indexed like day_of_week, with Sunday at 0.
const char* const kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};

// State of one calendar window. The viewed month is held apart from the selection because
// navigation can move one without the other.
struct Cal {
  SYSTEMTIME sel{};
  SYSTEMTIME today{};
  bool today_set = false;
  // Lowest and highest allowed dates; an entry counts only while its GDTR bit is set in
  // range_flags.
  SYSTEMTIME range[2]{};
  DWORD range_flags = 0;
  int view_year = 0, view_month = 0;
  // This numbering starts one day later than day_of_week, hence the (first_day + 1) % 7 wherever
  // the two meet.
  int first_day = 6;  // 0 Monday ... 6 Sunday
  int delta = 0;      // 0: one month
  COLORREF colors[6]{};
  // A separate flag per colour, since a COLORREF of 0 is a real colour, black.
  bool colors_set[6]{};
  HFONT font = nullptr;
  // True from a press on a selectable day until the button is released or the capture is lost.
  bool tracking = false;
  bool focus = false;
};

CtlStates<Cal>& states() {
  static CtlStates<Cal> s;
  return s;
}

// Without a date set by the application the clock is read on each call, so a repaint after
// midnight shows the new day. The time is zeroed, which gives the initial selection a time of
// 00:00.
SYSTEMTIME today_of(Cal& c) {
  if (c.today_set) return c.today;
  SYSTEMTIME st;
  GetLocalTime(&st);
  st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
  return st;
}

// which indexes six-element arrays, so it must be between 0 and MCSC_TRAILINGTEXT. Colours that
// were not set are asked from the system each time and so follow a change of scheme.
COLORREF color(Cal& c, int which) {
  if (c.colors_set[which]) return c.colors[which];
  switch (which) {
    case MCSC_BACKGROUND: return GetSysColor(COLOR_WINDOW);
    case MCSC_TEXT: return GetSysColor(COLOR_WINDOWTEXT);
    case MCSC_TITLEBK: return GetSysColor(COLOR_ACTIVECAPTION);
    case MCSC_TITLETEXT: return GetSysColor(COLOR_CAPTIONTEXT);
    case MCSC_MONTHBK: return GetSysColor(COLOR_WINDOW);
    default: return GetSysColor(COLOR_GRAYTEXT);
  }
}

// Both limits are themselves allowed, and only dates are compared, so a time of day stored in a
// limit has no effect.
bool in_range(Cal& c, const SYSTEMTIME& st) {
  if ((c.range_flags & GDTR_MIN) && compare_date(st, c.range[0]) < 0) return false;
  if ((c.range_flags & GDTR_MAX) && compare_date(st, c.range[1]) > 0) return false;
  return true;
}
// When a limit applies, the whole SYSTEMTIME comes back, with the limit's own time. select_day and
// MCM_SETRANGE put the selection's hours, minutes and seconds back afterwards.
SYSTEMTIME clamp_range(Cal& c, SYSTEMTIME st) {
  if ((c.range_flags & GDTR_MIN) && compare_date(st, c.range[0]) < 0) st = c.range[0];
  if ((c.range_flags & GDTR_MAX) && compare_date(st, c.range[1]) > 0) st = c.range[1];
  return st;
}

// Metrics from the font: cell size, title and today-line heights.
struct Metrics {
  int cw, ch, title, header, today, margin;
};
Metrics metrics(HWND h, Cal& c) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, control_font(c.font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE sz{};
  GetTextExtentPoint32A(dc, "30", 2, &sz);
  // The old font goes back before the DC is released, so the control's font does not stay selected
  // in it.
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  Metrics m;
  m.cw = std::max<int>(sz.cx + 10, 20);
  m.ch = std::max<int>(tm.tmHeight + 4, 14);
  m.title = m.ch + 8;
  m.header = m.ch + 2;
  // A height of 0 also serves as the sign that there is no today line; paint and hit_test test it.
  m.today = (GetWindowLongA(h, GWL_STYLE) & MCS_NOTODAY) ? 0 : m.ch + 4;
  m.margin = 4;
  return m;
}

// The first cell's date: the day shown in row 0, column 0.
int64_t first_cell(Cal& c) {
  int dow = day_of_week(c.view_year, c.view_month, 1);  // 0 Sunday
  int first = (c.first_day + 1) % 7;                      // to 0 = Sunday
  // Days of the previous month before the 1st. May 2024 begins on a Wednesday (3); with Sunday
  // first the lead is 3 and the grid starts on 28 April.
  int lead = (dow - first + 7) % 7;
  // The lead is thus 1 to 7. Even 7 + 31 = 38 cells fit in the 42 of the grid, so the viewed month
  // is never cut off and at least four days of the next month follow it.
  if (lead == 0) lead = 7;  // one row of the previous month, as Windows shows
  return plat::days_from_civil(c.view_year, (unsigned)c.view_month, 1) - lead;
}

// The grid is centred, but in a client area that is too narrow it stays at the left margin and is
// clipped on the right. The 2 pixels in y leave space for the line under the weekday names.
RECT grid_origin(HWND h, Cal& c, const Metrics& m) {
  RECT rc;
  GetClientRect(h, &rc);
  int w = 7 * m.cw;
  int x = std::max(m.margin, (int)(rc.right - w) / 2);
  int y = m.title + m.header + 2;
  return RECT{x, y, x + w, y + 6 * m.ch};
}

LRESULT notify(HWND h, NMHDR* hdr, UINT code) {
  // a drop-down calendar reports to the control that owns it
  HWND p = (HWND)GetPropA(h, "ZYNotifyWnd");
  // A stored handle whose window has since been destroyed is passed over in favour of the parent.
  if (!p || !IsWindow(p)) p = GetParent(h);
  return send_notify(h, hdr, code, p);
}

// Only one day can be selected, so start and end are the same. Callers store c.sel first, because
// the notification reports what is there.
void notify_sel(HWND h, Cal& c, UINT code) {
  NMSELCHANGE nm{};
  nm.stSelStart = c.sel;
  nm.stSelEnd = c.sel;
  notify(h, &nm.nmhdr, code);
}

// Changes the state only; the caller has to invalidate the window.
void set_view(Cal& c, const SYSTEMTIME& st) {
  c.view_year = st.wYear;
  c.view_month = st.wMonth;
}

void move_view(HWND h, Cal& c, int months) {
  SYSTEMTIME v{};
  v.wYear = (WORD)c.view_year;
  v.wMonth = (WORD)c.view_month;
  // The 1st exists in each month, so add_months has no day to shorten here.
  v.wDay = 1;
  add_months(v, months);
  // the range keeps the view from leaving the allowed months
  if ((c.range_flags & GDTR_MIN) && v.wYear * 12 + v.wMonth < c.range[0].wYear * 12 + c.range[0].wMonth) return;
  if ((c.range_flags & GDTR_MAX) && v.wYear * 12 + v.wMonth > c.range[1].wYear * 12 + c.range[1].wMonth) return;
  set_view(c, v);
  // Unless the style forbids it, the selection moves by the same number of months, counted from
  // its own month and not from the viewed one.
  if (!(GetWindowLongA(h, GWL_STYLE) & MCS_NOSELCHANGEONNAV)) {
    SYSTEMTIME s = c.sel;
    add_months(s, months);
    // An allowed month can still hold days that are not. With a maximum of 10 June, moving on from
    // 20 May gives 20 June, which is pulled back to the 10th.
    s = clamp_range(c, s);
    // A limit taken by clamp_range carries whatever weekday the application sent, so it is worked
    // out again.
    s.wDayOfWeek = (WORD)day_of_week(s.wYear, s.wMonth, s.wDay);
    c.sel = s;
    InvalidateRect(h, nullptr, TRUE);
    notify_sel(h, c, MCN_SELCHANGE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Selects a day: false when outside the range.
bool select_day(HWND h, Cal& c, SYSTEMTIME st, bool notify_change) {
  if (!valid_date(st) || !in_range(c, st)) return false;
  st.wDayOfWeek = (WORD)day_of_week(st.wYear, st.wMonth, st.wDay);
  // The caller's st brings only a date; the time of day of the old selection is carried over.
  st.wHour = c.sel.wHour;
  st.wMinute = c.sel.wMinute;
  st.wSecond = c.sel.wSecond;
  st.wMilliseconds = c.sel.wMilliseconds;
  // Has to be taken before c.sel is overwritten, or no change would ever be reported.
  bool differs = compare_date(st, c.sel) != 0;
  c.sel = st;
  // Choosing a trailing day therefore turns the page to that day's month.
  set_view(c, st);
  InvalidateRect(h, nullptr, TRUE);
  if (notify_change && differs) notify_sel(h, c, MCN_SELCHANGE);
  // Picking the day that is already selected also succeeds, which lets the mouse handler start
  // tracking and report MCN_SELECT on release.
  return true;
}

void draw_arrow(HDC dc, RECT r, bool left, COLORREF col) {
  HBRUSH b = CreateSolidBrush(col);
  HGDIOBJ ob = SelectObject(dc, b);
  HPEN pen = CreatePen(PS_SOLID, 1, col);
  HGDIOBJ op = SelectObject(dc, pen);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A triangle 5 pixels wide and 10 high about the centre of r, with its tip at p[0].
  POINT p[3];
  if (left) p[0] = {cx - 3, cy}, p[1] = {cx + 2, cy - 5}, p[2] = {cx + 2, cy + 5};
  else p[0] = {cx + 3, cy}, p[1] = {cx - 2, cy - 5}, p[2] = {cx - 2, cy + 5};
  Polygon(dc, p, 3);
  // The pen and brush must be out of the DC before they are deleted.
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(b);
}

// Shared by paint and MCM_GETMAXTODAYWIDTH, so the width that is reported belongs to the text that
// is drawn.
void format_today(char* buf, size_t n, const SYSTEMTIME& t) {
  snprintf(buf, n, "今天: %d/%d/%d", t.wYear, t.wMonth, t.wDay);
}

void paint(HWND h, HDC dc) {
  auto sp = states().get(h);
  Cal& c = *sp;
  Metrics m = metrics(h, c);
  RECT rc;
  GetClientRect(h, &rc);
  // The whole client area is filled first because WM_ERASEBKGND does nothing.
  HBRUSH bg = CreateSolidBrush(color(c, MCSC_BACKGROUND));
  FillRect(dc, &rc, bg);
  DeleteObject(bg);
  RECT g = grid_origin(h, c, m);
  RECT month{g.left - m.margin, 0, g.right + m.margin, g.bottom + 2 + m.today};
  HBRUSH mb = CreateSolidBrush(color(c, MCSC_MONTHBK));
  FillRect(dc, &month, mb);
  DeleteObject(mb);
  HGDIOBJ oldf = SelectObject(dc, control_font(c.font));
  SetBkMode(dc, TRANSPARENT);
  // title
  RECT title{month.left, 0, month.right, m.title};
  HBRUSH tb = CreateSolidBrush(color(c, MCSC_TITLEBK));
  FillRect(dc, &title, tb);
  DeleteObject(tb);
  char buf[64];
  snprintf(buf, sizeof buf, "%d年%d月", c.view_year, c.view_month);
  SetTextColor(dc, color(c, MCSC_TITLETEXT));
  DrawTextA(dc, buf, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  draw_arrow(dc, RECT{title.left + 2, 0, title.left + 2 + m.title, m.title}, true, color(c, MCSC_TITLETEXT));
  draw_arrow(dc, RECT{title.right - 2 - m.title, 0, title.right - 2, m.title}, false, color(c, MCSC_TITLETEXT));
  // weekday names
  SetTextColor(dc, color(c, MCSC_TITLEBK));
  for (int i = 0; i < 7; ++i) {
    RECT r{g.left + i * m.cw, m.title, g.left + (i + 1) * m.cw, m.title + m.header};
    // With Monday first (0), column 0 reads entry 1; with Sunday first (6), it reads entry 7 % 7 =
    // 0.
    DrawTextA(dc, kWeekdays[(c.first_day + 1 + i) % 7], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  line(dc, g.left, m.title + m.header, g.right, m.title + m.header, GetSysColor(COLOR_GRAYTEXT));
  // days
  int64_t d0 = first_cell(c);
  // As day numbers, selection and today can be compared with d0 + k directly, and their times of
  // day play no part.
  int64_t sel = day_number(c.sel), today = day_number(today_of(c));
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  for (int k = 0; k < 42; ++k) {
    SYSTEMTIME st{};
    from_day_number(d0 + k, st);
    RECT r{g.left + (k % 7) * m.cw, g.top + (k / 7) * m.ch, g.left + (k % 7 + 1) * m.cw, g.top + (k / 7 + 1) * m.ch};
    bool trailing = st.wMonth != c.view_month;
    // Leaves the cell before the today frame is reached, so with this style today is not marked on
    // a trailing day.
    if (trailing && (style & MCS_NOTRAILINGDATES)) continue;
    COLORREF fg = trailing || !in_range(c, st) ? color(c, MCSC_TRAILINGTEXT) : color(c, MCSC_TEXT);
    // A selected day that shows only as a trailing date gets no highlight.
    if (d0 + k == sel && !trailing) {
      HBRUSH sb = CreateSolidBrush(color(c, MCSC_TITLEBK));
      FillRect(dc, &r, sb);
      DeleteObject(sb);
      fg = color(c, MCSC_TITLETEXT);
    }
    if (d0 + k == today && !(style & MCS_NOTODAYCIRCLE)) {
      HBRUSH rb = CreateSolidBrush(RGB(0xC0, 0, 0));
      FrameRect(dc, &r, rb);
      DeleteObject(rb);
    }
    snprintf(buf, sizeof buf, "%d", st.wDay);
    SetTextColor(dc, fg);
    DrawTextA(dc, buf, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (m.today) {
    format_today(buf, sizeof buf, today_of(c));
    RECT r{g.left, g.bottom + 2, g.right, g.bottom + 2 + m.today};
    SetTextColor(dc, color(c, MCSC_TEXT));
    DrawTextA(dc, buf, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  if (c.focus && GetFocus() == h) {
    int64_t rel = sel - d0;
    // After navigation that leaves the selection behind, the selected day may lie outside the 42
    // cells, and then there is nowhere to draw the focus.
    if (rel >= 0 && rel < 42) {
      RECT r{g.left + (int)(rel % 7) * m.cw, g.top + (int)(rel / 7) * m.ch, g.left + (int)(rel % 7 + 1) * m.cw,
             g.top + (int)(rel / 7 + 1) * m.ch};
      DrawFocusRect(dc, &r);
    }
  }
  SelectObject(dc, oldf);
}

// Tests from top to bottom: title, weekday names, days, today line. st may be null; otherwise it
// is cleared first and filled only where the point stands for a date or a weekday.
UINT hit_test(HWND h, Cal& c, POINT pt, SYSTEMTIME* st) {
  Metrics m = metrics(h, c);
  RECT g = grid_origin(h, c, m);
  RECT rc;
  GetClientRect(h, &rc);
  if (st) *st = SYSTEMTIME{};
  if (pt.x < 0 || pt.y < 0 || pt.x >= rc.right || pt.y >= rc.bottom) return MCHT_NOWHERE;
  if (pt.x < g.left - m.margin || pt.x >= g.right + m.margin) return MCHT_NOWHERE;
  if (pt.y < m.title) {
    // The button areas have to match the rectangles paint gives to draw_arrow: m.title wide, 2
    // pixels in from the edge of the month.
    if (pt.x < g.left - m.margin + 2 + m.title) return MCHT_TITLEBTNPREV;
    if (pt.x >= g.right + m.margin - 2 - m.title) return MCHT_TITLEBTNNEXT;
    return MCHT_TITLEBK;
  }
  if (pt.y < m.title + m.header) {
    if (pt.x >= g.left && pt.x < g.right && st) {
      // Over the weekday names only the weekday is known, so the date fields stay 0.
      st->wDayOfWeek = (WORD)((c.first_day + 1 + (pt.x - g.left) / m.cw) % 7);
    }
    return MCHT_CALENDARDAY;
  }
  if (pt.y >= g.top && pt.y < g.bottom && pt.x >= g.left && pt.x < g.right) {
    // The division by m.ch comes before the multiplication by 7 to give a whole row: third row,
    // second column is 2 * 7 + 1 = 15.
    int k = (pt.y - g.top) / m.ch * 7 + (pt.x - g.left) / m.cw;
    SYSTEMTIME d{};
    from_day_number(first_cell(c) + k, d);
    if (st) *st = d;
    if (d.wMonth != c.view_month) {
      // The year has to count too. Seen from January 2025 (24301), 31 December 2024 is 24300 and
      // so lies before it, though 12 is greater than 1.
      bool before = d.wYear * 12 + d.wMonth < c.view_year * 12 + c.view_month;
      return before ? MCHT_CALENDARDATEPREV : MCHT_CALENDARDATENEXT;
    }
    return MCHT_CALENDARDATE;
  }
  if (m.today && pt.y >= g.bottom + 2 && pt.y < g.bottom + 2 + m.today) {
    if (st) *st = today_of(c);
    return MCHT_TODAYLINK;
  }
  return MCHT_CALENDARBK;
}

void on_key(HWND h, Cal& c, UINT vk) {
  SYSTEMTIME st = c.sel;
  int64_t n = day_number(st);
  switch (vk) {
    case VK_LEFT: from_day_number(n - 1, st); break;
    case VK_RIGHT: from_day_number(n + 1, st); break;
    case VK_UP: from_day_number(n - 7, st); break;
    case VK_DOWN: from_day_number(n + 7, st); break;
    case VK_PRIOR: add_months(st, -1); break;
    case VK_NEXT: add_months(st, 1); break;
    case VK_HOME: st.wDay = 1; break;
    case VK_END: st.wDay = (WORD)days_in_month(st.wYear, st.wMonth); break;
    default: return;
  }
  // A key that would pass a limit lands on the limit. Past the supported years, select_day refuses
  // the date and the selection stays.
  select_day(h, c, clamp_range(c, st), true);
}

LRESULT CALLBACK cal_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCDESTROY:
      // Window properties have to be removed before the window is gone.
      RemovePropA(h, "ZYNotifyWnd");
      states().drop(h);
      break;
    case WM_MOUSEACTIVATE:
      // A popup calendar takes clicks without drawing activation away from the window that opened
      // it.
      if (GetWindowLongA(h, GWL_STYLE) & WS_POPUP) return MA_NOACTIVATE;
      break;
    case WM_CREATE: {
      auto c = states().get(h);
      c->sel = today_of(*c);
      c->sel.wDayOfWeek = (WORD)day_of_week(c->sel.wYear, c->sel.wMonth, c->sel.wDay);
      set_view(*c, c->sel);
      return 0;
    }
    // Keeps a dialog from using the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, true);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      states().get(h)->focus = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      auto c = states().get(h);
      if (!(GetWindowLongA(h, GWL_STYLE) & WS_POPUP) && GetFocus() != h) SetFocus(h);
      SYSTEMTIME st;
      // The casts to short keep negative coordinates, which LOWORD alone would turn into large
      // positive ones.
      UINT hit = hit_test(h, *c, POINT{(short)LOWORD(lp), (short)HIWORD(lp)}, &st);
      int step = c->delta > 0 ? c->delta : 1;
      if (hit == MCHT_TITLEBTNPREV) move_view(h, *c, -step);
      else if (hit == MCHT_TITLEBTNNEXT) move_view(h, *c, step);
      else if ((hit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE || hit == MCHT_TODAYLINK) {
        // Previous and next month dates contain the MCHT_CALENDARDATE bits, so trailing days
        // arrive here too. A day outside the range starts no tracking, and its release then sends
        // no MCN_SELECT.
        if (select_day(h, *c, st, true)) {
          c->tracking = true;
          SetCapture(h);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      auto c = states().get(h);
      if (!c->tracking) return 0;
      // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED to this procedure.
      c->tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      // Sent on release even when the day did not change, as the sign that the user has finished
      // choosing.
      notify_sel(h, *c, MCN_SELECT);
      return 0;
    }
    case WM_CAPTURECHANGED: states().get(h)->tracking = false; return 0;
    case WM_KEYDOWN: on_key(h, *states().get(h), (UINT)wp); return 0;

    case MCM_GETCURSEL: {
      if (!lp) return FALSE;
      *(SYSTEMTIME*)lp = states().get(h)->sel;
      return TRUE;
    }
    case MCM_SETCURSEL: {
      if (!lp) return FALSE;
      auto c = states().get(h);
      SYSTEMTIME st = *(const SYSTEMTIME*)lp;
      if (!valid_date(st) || !in_range(*c, st)) return FALSE;
      st.wDayOfWeek = (WORD)day_of_week(st.wYear, st.wMonth, st.wDay);
      // Unlike select_day this takes over the caller's time of day and sends no notification.
      c->sel = st;
      set_view(*c, st);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETMAXSELCOUNT: return 1;
    case MCM_SETMAXSELCOUNT: return FALSE;
    case MCM_GETRANGE: {
      auto c = states().get(h);
      if (lp) {
        auto* r = (SYSTEMTIME*)lp;
        // A limit that is not set is returned as all zeros, so a caller can tell without looking
        // at the flags.
        r[0] = (c->range_flags & GDTR_MIN) ? c->range[0] : SYSTEMTIME{};
        r[1] = (c->range_flags & GDTR_MAX) ? c->range[1] : SYSTEMTIME{};
      }
      return c->range_flags;
    }
    case MCM_SETRANGE: {
      auto c = states().get(h);
      auto* r = (const SYSTEMTIME*)lp;
      // The checks come before the first write, so a refused call leaves the old range whole. With
      // neither bit in wp, lp may be null.
      if ((wp & (GDTR_MIN | GDTR_MAX)) && !r) return FALSE;
      if ((wp & GDTR_MIN) && !valid_date(r[0])) return FALSE;
      if ((wp & GDTR_MAX) && !valid_date(r[1])) return FALSE;
      if ((wp & GDTR_MIN) && (wp & GDTR_MAX) && compare_date(r[0], r[1]) > 0) return FALSE;
      // The flags are replaced and not added to: a limit missing from this call is dropped, and wp
      // of 0 lifts both.
      c->range_flags = (DWORD)wp & (GDTR_MIN | GDTR_MAX);
      if (wp & GDTR_MIN) c->range[0] = r[0];
      if (wp & GDTR_MAX) c->range[1] = r[1];
      SYSTEMTIME s = clamp_range(*c, c->sel);
      // A selection that the new range excludes moves to the nearer limit and takes the view with
      // it, without a notification.
      if (compare_date(s, c->sel) != 0) {
        s.wHour = c->sel.wHour, s.wMinute = c->sel.wMinute, s.wSecond = c->sel.wSecond;
        s.wDayOfWeek = (WORD)day_of_week(s.wYear, s.wMonth, s.wDay);
        c->sel = s;
        set_view(*c, s);
      }
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETMONTHRANGE: {
      auto c = states().get(h);
      if (lp) {
        auto* r = (SYSTEMTIME*)lp;
        if (wp == GMR_DAYSTATE) {
          from_day_number(first_cell(*c), r[0]);
          from_day_number(first_cell(*c) + 41, r[1]);
        } else {
          // In SYSTEMTIME the weekday stands before the day, so the third value is a placeholder
          // that is filled in below.
          r[0] = SYSTEMTIME{(WORD)c->view_year, (WORD)c->view_month, 0, 1, 0, 0, 0, 0};
          r[1] = SYSTEMTIME{(WORD)c->view_year, (WORD)c->view_month, 0,
                            (WORD)days_in_month(c->view_year, c->view_month), 0, 0, 0, 0};
          r[0].wDayOfWeek = (WORD)day_of_week(r[0].wYear, r[0].wMonth, r[0].wDay);
          r[1].wDayOfWeek = (WORD)day_of_week(r[1].wYear, r[1].wMonth, r[1].wDay);
        }
      }
      // The grid has at least one day before the month and four after it, so it touches three
      // months.
      return wp == GMR_DAYSTATE ? 3 : 1;
    }
    case MCM_SETDAYSTATE: return TRUE;
    case MCM_GETMINREQRECT: {
      if (!lp) return FALSE;
      auto c = states().get(h);
      // With cells of 24 by 20 and a today line of 24, the result is 7 * 24 + 8 = 176 wide and 28
      // + 22 + 2 + 120 + 2 + 24 + 4 = 202 high.
      Metrics m = metrics(h, *c);
      *(RECT*)lp = RECT{0, 0, 7 * m.cw + 2 * m.margin, m.title + m.header + 2 + 6 * m.ch + 2 + m.today + m.margin};
      return TRUE;
    }
    case MCM_GETMAXTODAYWIDTH: {
      auto c = states().get(h);
      char buf[64];
      format_today(buf, sizeof buf, today_of(*c));
      HDC dc = GetDC(h);
      HGDIOBJ old = SelectObject(dc, control_font(c->font));
      SIZE sz{};
      GetTextExtentPoint32A(dc, buf, (int)strlen(buf), &sz);
      SelectObject(dc, old);
      ReleaseDC(h, dc);
      return sz.cx;
    }
    case MCM_SETCOLOR:
    case MCM_GETCOLOR: {
      // wp is unsigned, so this one test also keeps negative values away from the colour arrays.
      if (wp > MCSC_TRAILINGTEXT) return (LRESULT)(LONG)-1;
      auto c = states().get(h);
      // The colour in effect, which is the system's if none was set.
      COLORREF old = color(*c, (int)wp);
      if (msg == MCM_SETCOLOR) {
        c->colors[wp] = (COLORREF)lp;
        c->colors_set[wp] = true;
        InvalidateRect(h, nullptr, TRUE);
      }
      return (LRESULT)old;
    }
    case MCM_GETTODAY: {
      if (!lp) return FALSE;
      *(SYSTEMTIME*)lp = today_of(*states().get(h));
      return TRUE;
    }
    case MCM_SETTODAY: {
      auto c = states().get(h);
      // Null goes back to the system clock; an invalid date is ignored and leaves the present
      // setting alone.
      if (!lp) c->today_set = false;
      else if (valid_date(*(const SYSTEMTIME*)lp)) c->today = *(const SYSTEMTIME*)lp, c->today_set = true;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case MCM_HITTEST: {
      auto* ht = (MCHITTESTINFO*)lp;
      // The shorter first version of the structure is accepted, since only pt, uHit and st are
      // used.
      if (!ht || ht->cbSize < MCHITTESTINFO_V1_SIZE) return (LRESULT)-1;
      ht->uHit = hit_test(h, *states().get(h), ht->pt, &ht->st);
      return ht->uHit;
    }
    case MCM_SETFIRSTDAYOFWEEK: {
      auto c = states().get(h);
      int old = c->first_day;
      int d = (int)lp;
      // Values outside 0 to 6 fall back to Sunday, which keeps the modulo sums and the kWeekdays
      // index in range.
      c->first_day = (d < 0 || d > 6) ? 6 : d;
      InvalidateRect(h, nullptr, TRUE);
      return MAKELONG(old, old != 6);
    }
    case MCM_GETFIRSTDAYOFWEEK: {
      int d = states().get(h)->first_day;
      return MAKELONG(d, d != 6);
    }
    case MCM_GETMONTHDELTA: {
      int d = states().get(h)->delta;
      return d > 0 ? d : 1;
    }
    case MCM_SETMONTHDELTA: {
      auto c = states().get(h);
      int old = c->delta;
      // A negative step becomes 0, which the button handler treats as one month.
      c->delta = std::max(0, (int)wp);
      return old;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
void register_monthcal_class() {
  register_control_class(MONTHCAL_CLASSA, cal_proc, 0);
}
}  // namespace plat::user

static plat::user::ControlClassRegistrar reg_monthcal(plat::user::register_monthcal_class);
