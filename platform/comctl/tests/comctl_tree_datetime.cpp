// Date-time picker and month calendar through real messages and injected input: values,
// formats, field editing, ranges, the drop-down calendar, selection and hit tests.
#include <cstdio>
#include <string>
#include <vector>

#include "comctl_tree_host.h"
#include "plat/winbase.h"

using namespace ctltest;
namespace hl = plat::headless;

namespace {

// The size passed includes the terminator, so longer text comes back cut to 127 bytes; the zeroed
// buffer makes a failed read an empty string.
std::string text_of(HWND h) {
  char buf[128] = {0};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// The weekday and the milliseconds are left out on purpose of the comparison: tests that care
// about wDayOfWeek check it on their own.
bool same_time(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Zero padding gives each moment one fixed spelling, such as "2026-12-15 00:00:00", so lists of
// changes can be compared as plain strings.
std::string ymd(const SYSTEMTIME& s) {
  char b[40];
  snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond);
  return b;
}

// There is no SetUp here because the style differs per test: a test calls make() first, and the
// other helpers work on the dtp_ it leaves behind.
class Picker : public ::testing::Test {
 protected:
  // The ASSERT macros need a function returning void, so the window is handed over in dtp_ instead
  // of being returned. The id 1432 is what the keyboard test later expects in a notification.
  void make(DWORD style, int w = 160) {
    host_ = host();
    dtp_ = CreateWindowExA(0, DATETIMEPICK_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | style, 10, 10,
                           w, 22, host_, (HMENU)(UINT_PTR)1432, nullptr, nullptr);
    ASSERT_TRUE(dtp_);
    hl::pump();
  }
  // The guard covers a test that never got as far as a host window or has lost it already.
  // Destroying the host takes the child picker with it.
  void TearDown() override {
    if (IsWindow(host_)) DestroyWindow(host_);
    hl::pump();
  }
  void set(const SYSTEMTIME& st) { ASSERT_TRUE(DateTime_SetSystemtime(dtp_, GDT_VALID, &st)); }
  // Fails the test unless the picker holds a date, so tests that expect GDT_NONE call
  // DateTime_GetSystemtime themselves.
  SYSTEMTIME get() {
    SYSTEMTIME st{};
    EXPECT_EQ(DateTime_GetSystemtime(dtp_, &st), (DWORD)GDT_VALID);
    return st;
  }
  // Pumping after each press lets the picker handle the key before the next check or the next key.
  void key(UINT vk) {
    hl::press(vk);
    hl::pump();
  }
  // Picks the date changes out of the shared notification log in the order they came. An unchecked
  // picker is listed as "none", whatever date the structure carries. Tests clear notes() first to
  // limit the list to their own steps.
  std::vector<std::string> changes() {
    std::vector<std::string> v;
    for (auto& n : notes())
      if (n.code == DTN_DATETIMECHANGE) v.push_back(n.flags == GDT_NONE ? "none" : ymd(n.st));
    return v;
  }
  HWND host_ = nullptr, dtp_ = nullptr;
};

}  // namespace

TEST_F(Picker, ReadsAndWritesSystemTime) {
  make(DTS_SHORTDATECENTURYFORMAT);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  SYSTEMTIME first = get();  // starts at the current date
  EXPECT_EQ(first.wYear, now.wYear);
  EXPECT_EQ(first.wMonth, now.wMonth);
  set(date(2026, 3, 5, 10, 20, 30));
  SYSTEMTIME st = get();
  EXPECT_TRUE(same_time(st, date(2026, 3, 5, 10, 20, 30))) << ymd(st);
  EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(text_of(dtp_), "2026/3/5");
  // make() passes 0 as extended style and only WS_BORDER, so the sunken edge has to come from the
  // control.
  EXPECT_TRUE(GetWindowLongA(dtp_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // invalid values are refused and change nothing
  SYSTEMTIME bad = date(2026, 2, 30);
  EXPECT_FALSE(DateTime_SetSystemtime(dtp_, GDT_VALID, &bad));
  // Hour 24 is the first value past the valid 0 to 23; midnight must not roll over to the next
  // day.
  bad = date(2026, 3, 5, 24, 0, 0);
  EXPECT_FALSE(DateTime_SetSystemtime(dtp_, GDT_VALID, &bad));
  EXPECT_FALSE(DateTime_SetSystemtime(dtp_, GDT_NONE, nullptr));  // no check box
  EXPECT_TRUE(same_time(get(), date(2026, 3, 5, 10, 20, 30)));
  EXPECT_EQ(DateTime_GetSystemtime(dtp_, nullptr), (DWORD)GDT_ERROR);
  // setting by message sends no change notification
  EXPECT_TRUE(changes().empty());
}

TEST_F(Picker, ShowNoneCheckBox) {
  make(DTS_SHORTDATEFORMAT | DTS_SHOWNONE);
  set(date(2026, 12, 15));
  ASSERT_TRUE(DateTime_SetSystemtime(dtp_, GDT_NONE, nullptr));
  SYSTEMTIME st{};
  EXPECT_EQ(DateTime_GetSystemtime(dtp_, &st), (DWORD)GDT_NONE);
  SetFocus(dtp_);
  hl::pump();
  notes().clear();
  // The date set before the GDT_NONE call has to survive it: the first change expected below is
  // again 2026-12-15.
  key(VK_SPACE);  // checks it again
  EXPECT_EQ(DateTime_GetSystemtime(dtp_, &st), (DWORD)GDT_VALID);
  click_at(dtp_, 8, 11);  // the box: unchecked
  EXPECT_EQ(DateTime_GetSystemtime(dtp_, &st), (DWORD)GDT_NONE);
  EXPECT_EQ(changes(), (std::vector<std::string>{"2026-12-15 00:00:00", "none"}));
}

TEST_F(Picker, FormatsByStyleAndCustom) {
  make(DTS_SHORTDATEFORMAT, 300);
  set(date(2026, 3, 5, 15, 5, 9));
  // The length of a letter run picks the form: for 15:05:09, "H:m:s" gives 15:5:9 and "HH:mm:ss"
  // pads the parts. Single quotes enclose literal text and a doubled quote stands for one quote,
  // so "'It''s' d" becomes It's 5 and "''d''" puts quotes around the day.
  struct Case {
    const char* fmt;
    const char* text;
  } cases[] = {
      {"yyyy-MM-dd", "2026-03-05"},
      {"HH:mm:ss", "15:05:09"},
      {"H:m:s", "15:5:9"},
      {"hh:mm tt", "03:05 下午"},
      {"h t", "3 下"},
      {"yy/M/d", "26/3/5"},
      {"d dd ddd dddd", "5 05 周四 星期四"},
      {"M MM MMM MMMM", "3 03 3月 三月"},
      {"yyyy'年'M'月'd'日'", "2026年3月5日"},
      {"'日期: 'yyyy.MM.dd", "日期: 2026.03.05"},
      {"'It''s' d", "It's 5"},
      {"''d''", "'5'"},
  };
  // The date is set once before the loop, so a new format must redraw the same value without
  // altering it.
  for (auto& c : cases) {
    ASSERT_TRUE(DateTime_SetFormat(dtp_, c.fmt));
    EXPECT_EQ(text_of(dtp_), c.text) << c.fmt;
  }
  // back to the style's format
  DateTime_SetFormat(dtp_, nullptr);
  EXPECT_EQ(text_of(dtp_), "2026/3/5");
  // The low four bits are cleared first because the format styles share them: DTS_TIMEFORMAT (9)
  // ORed onto DTS_LONGDATEFORMAT (4) would leave 13, neither of the two. The text must follow the
  // style change alone, with no further call.
  SetWindowLongA(dtp_, GWL_STYLE, (GetWindowLongA(dtp_, GWL_STYLE) & ~0xF) | DTS_LONGDATEFORMAT);
  EXPECT_EQ(text_of(dtp_), "2026年3月5日");
  SetWindowLongA(dtp_, GWL_STYLE, (GetWindowLongA(dtp_, GWL_STYLE) & ~0xF) | DTS_TIMEFORMAT);
  EXPECT_EQ(text_of(dtp_), "15:05:09");
}

TEST_F(Picker, KeyboardEditsFieldsAndNotifies) {
  // The custom format sets the order of the fields that the arrow keys walk through: year, month,
  // day, hour, minute. A step wraps within its own field and carries nothing over, so hour 23
  // becomes 00 on the same day.
  make(DTS_SHORTDATEFORMAT);
  DateTime_SetFormat(dtp_, "yyyy-MM-dd HH:mm");
  set(date(2026, 1, 31, 23, 59));
  SetFocus(dtp_);
  hl::pump();
  notes().clear();
  key(VK_UP);  // year
  EXPECT_EQ(text_of(dtp_), "2027-01-31 23:59");
  key(VK_RIGHT);
  key(VK_DOWN);  // month wraps to 12 inside the field
  EXPECT_EQ(text_of(dtp_), "2027-12-31 23:59");
  key(VK_UP);  // to January
  key(VK_UP);  // February keeps the day inside the month
  EXPECT_EQ(text_of(dtp_), "2027-02-28 23:59");
  key(VK_RIGHT);
  // Each digit takes effect at once: "1" makes it the 1st and "5" then makes it the 15th, which is
  // why both dates appear in the list below.
  hl::type_text("1");
  hl::type_text("5");
  hl::pump();
  EXPECT_EQ(text_of(dtp_), "2027-02-15 23:59");
  key(VK_RIGHT);
  key(VK_UP);  // hour wraps
  EXPECT_EQ(text_of(dtp_), "2027-02-15 00:59");
  key(VK_RIGHT);
  // The leading 0 is already a valid minute, so 00:00 is reported before 00:07.
  hl::type_text("07");
  hl::pump();
  EXPECT_EQ(text_of(dtp_), "2027-02-15 00:07");
  key(VK_RIGHT);  // stays on the last field
  key(VK_DOWN);
  EXPECT_EQ(text_of(dtp_), "2027-02-15 00:06");
  // One entry per key that altered the value, ten in all. The Right keys add none, including the
  // last one, which has no field to move to.
  std::vector<std::string> want = {"2027-01-31 23:59:00", "2027-12-31 23:59:00", "2027-01-31 23:59:00",
                                   "2027-02-28 23:59:00", "2027-02-01 23:59:00", "2027-02-15 23:59:00",
                                   "2027-02-15 00:59:00", "2027-02-15 00:00:00", "2027-02-15 00:07:00",
                                   "2027-02-15 00:06:00"};
  EXPECT_EQ(changes(), want);
  EXPECT_EQ(notes().back().id, 1432u);
  // a year typed in full
  key(VK_HOME);
  // Only the finished year is checked; what is reported while the four digits come in is left
  // open.
  hl::type_text("2031");
  hl::pump();
  EXPECT_EQ(get().wYear, 2031);
}

TEST_F(Picker, RangeClamps) {
  make(DTS_SHORTDATEFORMAT);
  DateTime_SetFormat(dtp_, "yyyy-MM-dd");
  SYSTEMTIME r[2] = {date(2026, 1, 1), date(2026, 12, 31)};
  ASSERT_TRUE(DateTime_SetRange(dtp_, GDTR_MIN | GDTR_MAX, r));
  SYSTEMTIME got[2]{};
  EXPECT_EQ(DateTime_GetRange(dtp_, got), (DWORD)(GDTR_MIN | GDTR_MAX));
  EXPECT_TRUE(same_time(got[1], r[1]));
  set(date(2030, 6, 1));
  // A date past the range is accepted and pulled to the nearest limit, unlike an impossible date,
  // which is refused. The month calendar differs: it refuses a selection outside its range.
  EXPECT_EQ(text_of(dtp_), "2026-12-31");
  set(date(2026, 12, 15));
  SetFocus(dtp_);
  hl::pump();
  notes().clear();
  // From 2026-12-15 the step leads to 2027-12-15, which is clamped to 2026-12-31. The day has
  // changed, so this counts as one notification.
  key(VK_UP);  // 2027 would leave the range
  EXPECT_EQ(text_of(dtp_), "2026-12-31");
  key(VK_UP);  // already there: nothing to report
  EXPECT_EQ(changes(), (std::vector<std::string>{"2026-12-31 00:00:00"}));
  // The first press aims at 2025-12-31 and lands on the lower limit 2026-01-01; the second stays
  // there.
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(text_of(dtp_), "2026-01-01");
  // a reversed range is refused
  SYSTEMTIME rev[2] = {date(2027, 1, 1), date(2026, 1, 1)};
  EXPECT_FALSE(DateTime_SetRange(dtp_, GDTR_MIN | GDTR_MAX, rev));
  EXPECT_EQ(DateTime_GetRange(dtp_, got), (DWORD)(GDTR_MIN | GDTR_MAX));
}

TEST_F(Picker, DropDownCalendarPicksADay) {
  hl::set_screen_size(520, 360);
  make(DTS_SHORTDATEFORMAT, 140);
  set(date(2026, 12, 15, 9, 30));
  // No calendar is open yet, so the picker has to remember the colour and pass it on when the
  // calendar drops down, as checked further below.
  DateTime_SetMonthCalColor(dtp_, MCSC_TITLEBK, RGB(0x80, 0x20, 0x20));
  EXPECT_EQ(DateTime_GetMonthCalColor(dtp_, MCSC_TITLEBK), RGB(0x80, 0x20, 0x20));
  HWND seen_cal = nullptr;
  // Asking for the calendar inside the notification proves that the window exists by the time
  // DTN_DROPDOWN is sent, so a parent can adjust it there.
  on_notify() = [&](NMHDR* hdr) {
    if (hdr->code == DTN_DROPDOWN) seen_cal = DateTime_GetMonthCal(hdr->hwndFrom);
  };
  notes().clear();
  RECT cr;
  GetClientRect(dtp_, &cr);
  click_at(dtp_, cr.right - 5, cr.bottom / 2);
  HWND cal = DateTime_GetMonthCal(dtp_);
  ASSERT_TRUE(cal);
  EXPECT_EQ(seen_cal, cal);
  EXPECT_TRUE(IsWindowVisible(cal));
  EXPECT_EQ(MonthCal_GetColor(cal, MCSC_TITLEBK), RGB(0x80, 0x20, 0x20));
  SYSTEMTIME cs{};
  ASSERT_TRUE(MonthCal_GetCurSel(cal, &cs));
  EXPECT_EQ(cs.wDay, 15);
  RECT wr, dr;
  GetWindowRect(cal, &wr);
  GetWindowRect(dtp_, &dr);
  EXPECT_EQ(wr.top, dr.bottom);
  EXPECT_EQ(wr.left, dr.left);
  ASSERT_TRUE(hl::capture_screen(shots_dir() + "/ctl_datetime.png"));
  // find the cell of the 20th and click it
  MCHITTESTINFO ht{};
  ht.cbSize = sizeof ht;
  bool found = false;
  // Probing with hit tests avoids hard-coding the calendar's layout. Both loops stop as soon as
  // found is set, so ht still holds the matching point for the click.
  for (int y = 0; y < wr.bottom - wr.top && !found; y += 2)
    for (int x = 0; x < wr.right - wr.left && !found; x += 2) {
      ht.pt = POINT{x, y};
      if (MonthCal_HitTest(cal, &ht) == MCHT_CALENDARDATE && ht.st.wDay == 20) found = true;
    }
  ASSERT_TRUE(found);
  click_at(cal, ht.pt.x + 2, ht.pt.y + 2);
  // The calendar is destroyed on closing, not hidden, so an old handle must not be kept.
  EXPECT_FALSE(IsWindow(cal));
  EXPECT_EQ(DateTime_GetMonthCal(dtp_), nullptr);
  EXPECT_TRUE(same_time(get(), date(2026, 12, 20, 9, 30)));  // the time is kept
  // The click gives the picker the focus first. The new date is reported before DTN_CLOSEUP, so a
  // handler of the latter can already read it.
  EXPECT_EQ(codes(), (std::vector<UINT>{NM_SETFOCUS, DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}));
  // Escape closes without a change
  notes().clear();
  hl::press(VK_F4);
  hl::pump();
  ASSERT_TRUE(DateTime_GetMonthCal(dtp_));
  key(VK_ESCAPE);
  EXPECT_EQ(DateTime_GetMonthCal(dtp_), nullptr);
  EXPECT_EQ(codes(), (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}));
  // a click outside the calendar closes it, and so does the button
  notes().clear();
  click_at(dtp_, cr.right - 5, cr.bottom / 2);
  ASSERT_TRUE(DateTime_GetMonthCal(dtp_));
  click_at(host_, 300, 250);
  EXPECT_EQ(DateTime_GetMonthCal(dtp_), nullptr);
  click_at(dtp_, cr.right - 5, cr.bottom / 2);
  ASSERT_TRUE(DateTime_GetMonthCal(dtp_));
  // The button must close the open calendar without dropping it again at once; a reopening would
  // show up as an extra DTN_DROPDOWN in the list below.
  click_at(dtp_, cr.right - 5, cr.bottom / 2);
  EXPECT_EQ(DateTime_GetMonthCal(dtp_), nullptr);
  EXPECT_EQ(codes(), (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP, DTN_DROPDOWN, DTN_CLOSEUP}));
  EXPECT_TRUE(same_time(get(), date(2026, 12, 20, 9, 30)));
}

TEST_F(Picker, RightAlignedCalendar) {
  make(DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN, 220);
  SetFocus(dtp_);
  hl::pump();
  hl::press(VK_F4);
  hl::pump();
  HWND cal = DateTime_GetMonthCal(dtp_);
  ASSERT_TRUE(cal);
  RECT cr, dr;
  GetWindowRect(cal, &cr);
  GetWindowRect(dtp_, &dr);
  // The right edges line up here, where the default style lines up the left ones.
  EXPECT_EQ(cr.right, dr.right);
  EXPECT_LT(cr.right - cr.left, dr.right - dr.left + 200);
  // the focus leaving the picker closes its calendar
  SetFocus(host_);
  hl::pump();
  EXPECT_FALSE(IsWindow(cal));
}

TEST_F(Picker, UpDownStyleSpinsTheField) {
  make(DTS_SHORTDATEFORMAT | DTS_UPDOWN);
  DateTime_SetFormat(dtp_, "yyyy-MM-dd");
  set(date(2026, 12, 15));
  RECT cr;
  GetClientRect(dtp_, &cr);
  // The click comes without any earlier focus or key, so it acts on the first field of the format,
  // the year.
  click_at(dtp_, cr.right - 4, 3);  // the upper arrow: the first field
  EXPECT_EQ(text_of(dtp_), "2027-12-15");
  click_at(dtp_, cr.right - 4, cr.bottom - 3);
  EXPECT_EQ(text_of(dtp_), "2026-12-15");
  EXPECT_EQ(DateTime_GetMonthCal(dtp_), nullptr);
}

// ---- month calendar

class Cal : public ::testing::Test {
 protected:
  // The control starts at 10 by 10 and is then resized to the size it asks for; cell() scans the
  // client area, so days outside it would not be found. The notes are cleared last, so tests start
  // from 2026-12-15 with an empty log.
  void SetUp() override {
    host_ = host(400, 300);
    cal_ = CreateWindowExA(0, MONTHCAL_CLASSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 10, 10, host_,
                           (HMENU)(UINT_PTR)77, nullptr, nullptr);
    ASSERT_TRUE(cal_);
    RECT need{};
    ASSERT_TRUE(MonthCal_GetMinReqRect(cal_, &need));
    EXPECT_GT(need.right, 100);
    EXPECT_GT(need.bottom, 100);
    SetWindowPos(cal_, nullptr, 0, 0, need.right, need.bottom, SWP_NOMOVE | SWP_NOZORDER);
    SYSTEMTIME st = date(2026, 12, 15);
    ASSERT_TRUE(MonthCal_SetCurSel(cal_, &st));
    hl::pump();
    notes().clear();
  }
  void TearDown() override {
    DestroyWindow(host_);
    hl::pump();
  }
  // The result is not checked: if the call fails and leaves the structure alone, the day stays 0
  // and matches no real day.
  SYSTEMTIME sel() {
    SYSTEMTIME st{};
    MonthCal_GetCurSel(cal_, &st);
    return st;
  }
  // the client point of a day of the shown month
  POINT cell(int day) {
    // Scans row by row and returns the first point that hits the day, moved 3 pixels in from the
    // cell's corner. The exact comparison with MCHT_CALENDARDATE skips days of the neighbouring
    // months, which carry extra flags. If nothing matches, the result is (-1, -1), so callers
    // check x before clicking.
    RECT rc;
    GetClientRect(cal_, &rc);
    MCHITTESTINFO ht{};
    ht.cbSize = sizeof ht;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) {
        ht.pt = POINT{x, y};
        if (MonthCal_HitTest(cal_, &ht) == MCHT_CALENDARDATE && ht.st.wDay == day) return POINT{x + 3, y + 3};
      }
    return POINT{-1, -1};
  }
  UINT hit(int x, int y, SYSTEMTIME* st = nullptr) {
    MCHITTESTINFO ht{};
    ht.cbSize = sizeof ht;
    ht.pt = POINT{x, y};
    UINT r = MonthCal_HitTest(cal_, &ht);
    if (st) *st = ht.st;
    return r;
  }
  HWND host_ = nullptr, cal_ = nullptr;
};

TEST_F(Cal, SelectionAndRange) {
  EXPECT_EQ(sel().wDay, 15);
  EXPECT_EQ(sel().wDayOfWeek, 2);  // a Tuesday
  SYSTEMTIME bad = date(2026, 13, 1);
  EXPECT_FALSE(MonthCal_SetCurSel(cal_, &bad));
  SYSTEMTIME r[2] = {date(2026, 12, 1), date(2026, 12, 20)};
  ASSERT_TRUE(MonthCal_SetRange(cal_, GDTR_MIN | GDTR_MAX, r));
  SYSTEMTIME out = date(2026, 12, 25);
  EXPECT_FALSE(MonthCal_SetCurSel(cal_, &out));
  EXPECT_EQ(sel().wDay, 15);
  SYSTEMTIME r2[2] = {date(2026, 12, 16), date(2026, 12, 20)};
  // The 15th now lies before the lower limit, so the selection moves up to the 16th.
  ASSERT_TRUE(MonthCal_SetRange(cal_, GDTR_MIN | GDTR_MAX, r2));  // the selection moves inside
  EXPECT_EQ(sel().wDay, 16);
  SYSTEMTIME today = date(2026, 12, 1);
  MonthCal_SetToday(cal_, &today);
  SYSTEMTIME t{};
  ASSERT_TRUE(MonthCal_GetToday(cal_, &t));
  EXPECT_EQ(t.wDay, 1);
  // a click outside the range selects nothing
  POINT p = cell(25);
  ASSERT_GE(p.x, 0);
  click_at(cal_, p.x, p.y);
  EXPECT_EQ(sel().wDay, 16);
  // The log has been empty since SetUp, so this also shows that setting the range and today's date
  // sends nothing.
  EXPECT_TRUE(notes().empty());
}

TEST_F(Cal, ClickSelectsAndNotifies) {
  POINT p = cell(3);
  ASSERT_GE(p.x, 0);
  click_at(cal_, p.x, p.y);
  EXPECT_EQ(sel().wDay, 3);
  // This must be fatal, because the next lines index the first two notes.
  ASSERT_EQ(codes(), (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
  EXPECT_EQ(notes()[0].st.wDay, 3);
  EXPECT_EQ(notes()[1].st.wDay, 3);
  EXPECT_EQ(notes()[1].id, 77u);
  // the next-month button moves the view and the selection with it
  RECT rc;
  GetClientRect(cal_, &rc);
  int bx = -1;
  // Searches leftwards along a row near the top, through the right half only, until the button
  // answers.
  for (int x = rc.right - 1; x > rc.right / 2; --x)
    if (hit(x, 8) == MCHT_TITLEBTNNEXT) {
      bx = x;
      break;
    }
  ASSERT_GE(bx, 0);
  notes().clear();
  click_at(cal_, bx, 8);
  EXPECT_EQ(sel().wYear, 2027);
  EXPECT_EQ(sel().wMonth, 1);
  EXPECT_EQ(sel().wDay, 3);
  // Paging moves 2026-12-03 to 2027-01-03 and reports a changed selection, but no MCN_SELECT,
  // which came with the click on a day.
  EXPECT_EQ(codes(), (std::vector<UINT>{MCN_SELCHANGE}));
  SYSTEMTIME range[2]{};
  // The return value is the number of months covered; range receives the first and last day shown,
  // here 1 and 31 January.
  EXPECT_EQ(SendMessageA(cal_, MCM_GETMONTHRANGE, GMR_VISIBLE, (LPARAM)range), 1);
  EXPECT_EQ(range[0].wMonth, 1);
  EXPECT_EQ(range[1].wDay, 31);
}

TEST_F(Cal, KeyboardMovesTheSelection) {
  SetFocus(cal_);
  hl::pump();
  notes().clear();
  hl::press(VK_RIGHT);
  hl::press(VK_DOWN);
  hl::pump();
  // Right moves one day and Down one week: 15 to 16 to 23.
  EXPECT_EQ(sel().wDay, 23);
  hl::press(VK_NEXT);
  hl::pump();
  EXPECT_EQ(sel().wMonth, 1);
  EXPECT_EQ(sel().wYear, 2027);
  // One change per key, with no MCN_SELECT from the keyboard.
  EXPECT_EQ(codes(), (std::vector<UINT>{MCN_SELCHANGE, MCN_SELCHANGE, MCN_SELCHANGE}));
}

TEST_F(Cal, WeekStartsOnSundayUnlessSet) {
  // the column of the first of December 2026 (a Tuesday)
  POINT p1 = cell(1), p6 = cell(6);
  ASSERT_GE(p1.x, 0);
  EXPECT_LT(p6.x, p1.x);  // the 6th, a Sunday, opens the next row
  // This setting counts from Monday as 0, so 6 is Sunday, whereas wDayOfWeek counts from Sunday as
  // 0.
  EXPECT_EQ(LOWORD(MonthCal_GetFirstDayOfWeek(cal_)), 6);
  SYSTEMTIME st{};
  // Walks down the Sunday column until it meets the weekday header. The limit of 100 ends a
  // fruitless search, and the assertion after it catches that case.
  int hy = 0;
  while (hy < 100 && hit(p6.x, hy) != MCHT_CALENDARDAY) ++hy;
  ASSERT_EQ(hit(p6.x, hy, &st), (UINT)MCHT_CALENDARDAY);
  EXPECT_EQ(st.wDayOfWeek, 0);
  MonthCal_SetFirstDayOfWeek(cal_, 0);  // Monday
  // The new first day shifts the columns, so the points must be looked up again. The header row
  // keeps its height, so hy is reused.
  p6 = cell(6);
  POINT p7 = cell(7);
  EXPECT_GT(p6.x, p7.x);  // Sunday closes the row, Monday opens the next
  EXPECT_EQ(hit(p7.x, hy, &st), (UINT)MCHT_CALENDARDAY);
  EXPECT_EQ(st.wDayOfWeek, 1);
}
