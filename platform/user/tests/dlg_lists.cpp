// List boxes and combo boxes in a dialog, driven headless through real messages and
// injected input.

#include <string>
#include <vector>

#include "msgrec.h"
#include "plat/wingdi.h"
#include "own_window.h"

namespace hl = plat::headless;

namespace {

enum { ID_SINGLE = 101, ID_MULTI, ID_EXT, ID_ODV, ID_SORTED, ID_DDLIST, ID_DD, ID_ODFIX };

// Read by pump_one and by the helpers of Lists. It is null outside a Lists test, and messages are
// then dispatched without dialog handling.
HWND g_dlg = nullptr;

// Holds both what lists_proc received and what it shall answer. A test sets list_brush, list_text
// or vkey_answer before it provokes the message, and assigns a new Seen to start over. The brush
// belongs to the test that created it, which deletes it and sets the field back to null.
struct Seen {
  std::vector<std::pair<int, int>> notes;  // control id, notification code
  std::vector<MEASUREITEMSTRUCT> measures;
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<DELETEITEMSTRUCT> deletes;
  int compares = 0;
  HBRUSH list_brush = nullptr;  // answered to WM_CTLCOLORLISTBOX when set
  COLORREF list_text = CLR_INVALID;  // set on the DC by WM_CTLCOLORLISTBOX when valid
  LRESULT vkey_answer = -1;     // answered to WM_VKEYTOITEM
  std::vector<WPARAM> vkeys;
} g_seen;

INT_PTR CALLBACK lists_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      // Only commands with a control handle in lp are kept, because lp is zero for commands from
      // menus and accelerators.
      if (lp) g_seen.notes.push_back({LOWORD(wp), HIWORD(wp)});
      return TRUE;
    case WM_MEASUREITEM: {
      auto* m = (MEASUREITEMSTRUCT*)lp;
      // The copy is taken before the height is filled in, so the record shows the request as the
      // control sent it.
      g_seen.measures.push_back(*m);
      // Derives the height from the item data, so that each item gets a different one: data 1, 2
      // and 3 give 14, 18 and 22 pixels. The remainder keeps the result between 10 and 38.
      if (m->CtlID == ID_ODV) m->itemHeight = 10 + 4 * (m->itemData % 8);
      if (m->CtlID == ID_ODFIX) m->itemHeight = 21;
      // The height travels back in the structure itself. This only marks the message as answered,
      // in the way a dialog procedure must.
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* d = (DRAWITEMSTRUCT*)lp;
      g_seen.draws.push_back(*d);
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_DELETEITEM:
      g_seen.deletes.push_back(*(DELETEITEMSTRUCT*)lp);
      return TRUE;
    case WM_CTLCOLORLISTBOX:
      if (g_seen.list_text != CLR_INVALID) SetTextColor((HDC)wp, g_seen.list_text);
      // WM_CTLCOLORLISTBOX, WM_VKEYTOITEM and WM_COMPAREITEM are among the few messages whose
      // result a dialog procedure returns directly and not through DWLP_MSGRESULT. A null brush
      // reads as not handled, which leaves the default colours in place.
      return (INT_PTR)g_seen.list_brush;
    case WM_VKEYTOITEM:
      g_seen.vkeys.push_back(wp);
      return (INT_PTR)g_seen.vkey_answer;
    case WM_COMPAREITEM: {
      auto* c = (COMPAREITEMSTRUCT*)lp;
      ++g_seen.compares;
      // Orders by the item data as unsigned numbers, so a sorted list without strings ends up
      // ascending: 30, 10, 20 becomes 10, 20, 30.
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
  }
  return FALSE;
}

// Handles one message and reports whether there was one. Keys go through IsDialogMessageA first,
// which is what lets the combo tests check that an open list keeps Enter and Esc from the dialog's
// OK and Cancel.
bool pump_one() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (m.message == WM_QUIT) return false;
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  if (!g_dlg || !IsDialogMessageA(g_dlg, &m)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}

bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<uint8_t> lists_template() {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 20, 20, 330, 180, "列表测试");
  // LBS_NOTIFY is needed for the selection notifications that the tests record.
  // LBS_NOINTEGRALHEIGHT keeps each list at its template height instead of shrinking it to whole
  // rows.
  DWORD lb = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  // The lists and combo boxes are placed partly by class name and partly by the predefined class
  // atoms, 0x83 for ListBox and 0x85 for ComboBox, so both ways of naming a class are exercised.
  t.add("ListBox", "", ID_SINGLE, lb, 8, 8, 70, 60)
      .add("ListBox", "", ID_MULTI, lb | LBS_MULTIPLESEL, 84, 8, 70, 60)
      .add("ListBox", "", ID_EXT, lb | LBS_EXTENDEDSEL, 160, 8, 70, 60)
      .add(MAKEINTRESOURCEA(0x83), "", ID_ODV, lb | LBS_OWNERDRAWVARIABLE, 236, 8, 80, 60)
      .add("ListBox", "", ID_SORTED, lb | LBS_SORT | LBS_HASSTRINGS, 8, 74, 70, 40)
      .add("ComboBox", "", ID_DDLIST, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 84, 74, 80, 80)
      .add(MAKEINTRESOURCEA(0x85), "", ID_DD, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
           170, 74, 80, 80)
      .add("ListBox", "", ID_ODFIX, lb | LBS_OWNERDRAWFIXED, 256, 74, 60, 40)
      .add("Button", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 200, 160, 50, 14)
      .add("Button", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 260, 160, 50, 14);
  return t.bytes();
}

// Each test starts with a shown dialog whose three plain lists and two combo boxes are already
// filled, while the sorted and owner-draw lists are empty. Injected input must be pumped before
// its effect can be checked; click() and key() do both. Messages sent with send() have taken
// effect when it returns.
class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = Seen{};
    bytes_ = lists_template();
    g_dlg = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes_.data(), nullptr, lists_proc, 0);
    ASSERT_TRUE(g_dlg);
    ShowWindow(g_dlg, SW_SHOW);
    hl::set_pump_one(pump_one);
    // These lists are not sorted, so the order here fixes the indexes the tests use: "Tin" is 5,
    // "zinc" 6 and the last item, "lead", 7.
    const char* metals[] = {"黄金", "白银", "铂金", "钯金", "copper", "Tin", "zinc", "lead"};
    for (int id : {ID_SINGLE, ID_MULTI, ID_EXT}) {
      for (const char* m : metals) send(id, LB_ADDSTRING, 0, (LPARAM)m);
    }
    // The positions matter here too: 0 "Au(T+D)", 1 "Ag(T+D)", 2 "mAu(T+D)", 3 "Au99.99" and 4
    // "Au100g".
    for (const char* m : {"Au(T+D)", "Ag(T+D)", "mAu(T+D)", "Au99.99", "Au100g"}) {
      send(ID_DDLIST, CB_ADDSTRING, 0, (LPARAM)m);
      send(ID_DD, CB_ADDSTRING, 0, (LPARAM)m);
    }
    hl::pump();
    // Drops the notifications caused by creation and the first focus. The measure requests are
    // kept on purpose of the owner-draw test, as the fixed-height list asks only during creation.
    g_seen.notes.clear();
  }
  void TearDown() override {
    hl::set_pump_one(hl::default_pump_one());
    if (IsWindow(g_dlg)) DestroyWindow(g_dlg);
    g_dlg = nullptr;
    hl::pump();
  }
  HWND item(int id) { return GetDlgItem(g_dlg, id); }
  LRESULT send(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendDlgItemMessageA(g_dlg, id, msg, wp, lp); }
  // screen point of a list item's centre
  POINT item_point(int id, int index) {
    RECT r;
    // The rectangle is in client coordinates of the list and is only useful for an item that is
    // scrolled into view; for others the point would lie outside the list.
    EXPECT_NE(send(id, LB_GETITEMRECT, (WPARAM)index, (LPARAM)&r), LB_ERR);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(item(id), &p);
    return p;
  }
  void click(POINT p) {
    hl::click(p.x, p.y);
    hl::pump();
  }
  void key(UINT vk) {
    hl::press(vk);
    hl::pump();
  }
  // Filters by control and keeps the order of arrival, so that tests can compare whole
  // notification sequences.
  std::vector<int> codes_of(int id) {
    std::vector<int> v;
    for (auto& n : g_seen.notes)
      if (n.first == id) v.push_back(n.second);
    return v;
  }
  std::vector<int> selected(int id) {
    // A single-selection list answers LB_ERR, which is negative. The size is clamped to 0 so that
    // the vector is then empty instead of being given a huge length.
    int n = (int)send(id, LB_GETSELCOUNT);
    std::vector<int> v(n > 0 ? n : 0);
    if (n > 0) {
      EXPECT_EQ(send(id, LB_GETSELITEMS, (WPARAM)n, (LPARAM)v.data()), n);
    }
    return v;
  }
  // For a drop-down list this is the text of the selected item, and for a combo box with an edit
  // it is whatever the edit holds.
  std::string combo_text(int id) {
    char buf[128] = {0};
    GetWindowTextA(item(id), buf, sizeof buf);
    return buf;
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace

TEST_F(Lists, SingleSelectionByKeyboardAndMouse) {
  // The first list is also the first tab stop and may already have the focus. Moving it away first
  // makes the next SetFocus a real change that sends LBN_SETFOCUS.
  SetFocus(item(IDOK));
  g_seen.notes.clear();
  SetFocus(item(ID_SINGLE));
  hl::pump();
  EXPECT_EQ(codes_of(ID_SINGLE), std::vector<int>{LBN_SETFOCUS});
  g_seen.notes.clear();
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), LB_ERR);
  key(VK_DOWN);  // no selection yet: the first item
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 0);
  key(VK_DOWN);
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 1);
  key(VK_END);
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 7);
  key(VK_END);  // no change, no notification
  key(VK_HOME);
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 0);
  // The four changes are none to 0, 0 to 1, 1 to 7 and 7 to 0. The second VK_END finds item 7
  // already selected and adds nothing.
  EXPECT_EQ(codes_of(ID_SINGLE), std::vector<int>(4, LBN_SELCHANGE));
  // type-ahead: the next item starting with the letter, case-insensitive
  hl::type_text("t");
  hl::pump();
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 5);  // "Tin"
  hl::type_text("Z");
  hl::pump();
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 6);
  // the mouse: a click selects and notifies; a double click adds LBN_DBLCLK
  g_seen.notes.clear();
  click(item_point(ID_SINGLE, 2));
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 2);
  auto codes = codes_of(ID_SINGLE);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), LBN_SELCHANGE);
  g_seen.notes.clear();
  // The point is taken from item 3 while item 2 is selected, so the double click has to select as
  // well as report LBN_DBLCLK.
  POINT p = item_point(ID_SINGLE, 3);
  hl::double_click(p.x, p.y);
  hl::pump();
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 3);
  codes = codes_of(ID_SINGLE);
  EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_DBLCLK), codes.end());
  // LB_SETCURSEL is silent; -1 clears and answers LB_ERR; a bad index fails
  g_seen.notes.clear();
  EXPECT_EQ(send(ID_SINGLE, LB_SETCURSEL, 4), 4);
  EXPECT_EQ(send(ID_SINGLE, LB_SETCURSEL, 99), LB_ERR);
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), 4);
  EXPECT_EQ(send(ID_SINGLE, LB_SETCURSEL, (WPARAM)-1), LB_ERR);
  EXPECT_EQ(send(ID_SINGLE, LB_GETCURSEL), LB_ERR);
  EXPECT_TRUE(codes_of(ID_SINGLE).empty());
  // single-selection lists refuse the multiple-selection messages
  EXPECT_EQ(send(ID_SINGLE, LB_GETSELCOUNT), LB_ERR);
  EXPECT_EQ(send(ID_SINGLE, LB_SETSEL, TRUE, 1), LB_ERR);
  // focus leaving: LBN_KILLFOCUS
  SetFocus(item(IDOK));
  EXPECT_EQ(codes_of(ID_SINGLE), std::vector<int>{LBN_KILLFOCUS});
}

TEST_F(Lists, MultipleSelectionTogglesByClickAndSpace) {
  click(item_point(ID_MULTI, 1));
  click(item_point(ID_MULTI, 3));
  EXPECT_EQ(selected(ID_MULTI), (std::vector<int>{1, 3}));
  click(item_point(ID_MULTI, 1));  // a second click deselects
  EXPECT_EQ(selected(ID_MULTI), (std::vector<int>{3}));
  EXPECT_EQ(GetFocus(), item(ID_MULTI));
  // arrows move the caret only; space toggles the caret item
  g_seen.notes.clear();
  // The last click deselected item 1 but left the caret on it, so one step down reaches item 2.
  key(VK_DOWN);
  EXPECT_EQ(send(ID_MULTI, LB_GETCARETINDEX), 2);
  EXPECT_EQ(selected(ID_MULTI), (std::vector<int>{3}));
  key(VK_SPACE);
  EXPECT_EQ(selected(ID_MULTI), (std::vector<int>{2, 3}));
  EXPECT_EQ(codes_of(ID_MULTI), std::vector<int>{LBN_SELCHANGE});
  EXPECT_EQ(send(ID_MULTI, LB_GETSEL, 2), 1);
  EXPECT_EQ(send(ID_MULTI, LB_GETSEL, 0), 0);
  EXPECT_EQ(send(ID_MULTI, LB_GETSEL, 50), LB_ERR);
  // messages: all on, a range off
  EXPECT_EQ(send(ID_MULTI, LB_SETSEL, TRUE, -1), 0);
  EXPECT_EQ(send(ID_MULTI, LB_GETSELCOUNT), 8);
  // The range is packed with its first index in the low word and its last in the high word, both
  // included. Turning off 2 to 6 leaves 0, 1 and 7 of the eight items.
  EXPECT_EQ(send(ID_MULTI, LB_SELITEMRANGE, FALSE, MAKELPARAM(2, 6)), 0);
  EXPECT_EQ(selected(ID_MULTI), (std::vector<int>{0, 1, 7}));
  // LB_SETCURSEL is for single-selection lists and is refused here.
  EXPECT_EQ(send(ID_MULTI, LB_SETCURSEL, 1), LB_ERR);
}

TEST_F(Lists, ExtendedSelectionWithShiftCtrlAndDrag) {
  // A plain click sets the anchor, here item 1, from which the Shift click on item 3 extends.
  click(item_point(ID_EXT, 1));
  hl::key_down(VK_SHIFT);
  click(item_point(ID_EXT, 3));
  hl::key_up(VK_SHIFT);
  EXPECT_EQ(selected(ID_EXT), (std::vector<int>{1, 2, 3}));
  // Starting from 1, 2, 3, the first Ctrl click adds 5 and the second takes out 2, which leaves 1,
  // 3, 5.
  hl::key_down(VK_CONTROL);
  click(item_point(ID_EXT, 5));
  click(item_point(ID_EXT, 2));  // ctrl+click toggles without touching the rest
  hl::key_up(VK_CONTROL);
  hl::pump();
  EXPECT_EQ(selected(ID_EXT), (std::vector<int>{1, 3, 5}));
  click(item_point(ID_EXT, 0));  // a plain click selects only that item
  EXPECT_EQ(selected(ID_EXT), (std::vector<int>{0}));
  // shift+arrows extend from the anchor
  hl::key_down(VK_SHIFT);
  hl::press(VK_DOWN);
  hl::press(VK_DOWN);
  hl::key_up(VK_SHIFT);
  hl::pump();
  EXPECT_EQ(selected(ID_EXT), (std::vector<int>{0, 1, 2}));
  // The caret stood on 2 after the extension. Without Shift, the step to 3 drops the range and
  // selects only the new item.
  key(VK_DOWN);
  EXPECT_EQ(selected(ID_EXT), (std::vector<int>{3}));
  // a drag selects the range it covers, with a notification per change
  g_seen.notes.clear();
  POINT a = item_point(ID_EXT, 1), b = item_point(ID_EXT, 4);
  hl::drag(a.x, a.y, b.x, b.y, 6);
  hl::pump();
  EXPECT_EQ(selected(ID_EXT), (std::vector<int>{1, 2, 3, 4}));
  auto codes = codes_of(ID_EXT);
  // A lower bound, because one mouse move may cross more than one item and so merge changes.
  EXPECT_GE(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 3);
  // The anchor stays where the button went down and the caret ends where it was released.
  EXPECT_EQ(send(ID_EXT, LB_GETANCHORINDEX), 1);
  EXPECT_EQ(send(ID_EXT, LB_GETCARETINDEX), 4);
}

TEST_F(Lists, SortedInsertItemDataAndSearch) {
  int id = ID_SORTED;
  for (const char* s : {"pear", "apple", "Banana", "apricot", "白银"}) send(id, LB_ADDSTRING, 0, (LPARAM)s);
  // The order ignores case, so "Banana" comes between "apricot" and "pear" and not ahead of the
  // lower-case words. The double-byte text sorts after the ASCII letters.
  const char* want[] = {"apple", "apricot", "Banana", "pear", "白银"};
  ASSERT_EQ(send(id, LB_GETCOUNT), 5);
  for (int i = 0; i < 5; ++i) {
    char buf[32] = {0};
    EXPECT_EQ(send(id, LB_GETTEXT, i, (LPARAM)buf), (LRESULT)strlen(want[i]));
    EXPECT_STREQ(buf, want[i]);
    EXPECT_EQ(send(id, LB_GETTEXTLEN, i), (LRESULT)strlen(want[i]));
  }
  // item data follows its item through inserts and deletes
  EXPECT_EQ(send(id, LB_SETITEMDATA, 3, 0xBEEF), 0);
  EXPECT_EQ(send(id, LB_INSERTSTRING, 0, (LPARAM)"zz first"), 0);  // INSERTSTRING does not sort
  EXPECT_EQ(send(id, LB_GETITEMDATA, 4), 0xBEEF);
  // Removes "apple" and returns the 5 items that remain. "pear" with its data had moved from 3 to
  // 4 by the insertion and is now back at 3. The searches below run on "zz first", "apricot",
  // "Banana", "pear", "白银".
  EXPECT_EQ(send(id, LB_DELETESTRING, 1), 5);
  EXPECT_EQ(send(id, LB_GETITEMDATA, 3), 0xBEEF);
  EXPECT_EQ(send(id, LB_INSERTSTRING, 99, (LPARAM)"x"), LB_ERR);
  EXPECT_EQ(send(id, LB_GETITEMDATA, 99), LB_ERR);
  EXPECT_EQ(send(id, LB_DELETESTRING, 99), LB_ERR);
  EXPECT_EQ(send(id, LB_GETTEXTLEN, 99), LB_ERR);
  // prefix search after a start index, wrapping; exact search
  EXPECT_EQ(send(id, LB_FINDSTRING, (WPARAM)-1, (LPARAM)"AP"), 1);  // apricot (apple was deleted)
  EXPECT_EQ(send(id, LB_FINDSTRING, 1, (LPARAM)"ap"), 1);          // wraps back to itself
  EXPECT_EQ(send(id, LB_FINDSTRING, 0, (LPARAM)"zz"), 0);          // wraps to the first item
  EXPECT_EQ(send(id, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"banana"), 2);
  // The exact search ignores case like the prefix search, but it needs the whole text, so a mere
  // beginning of "Banana" is not found.
  EXPECT_EQ(send(id, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"ban"), LB_ERR);
  EXPECT_EQ(send(id, LB_FINDSTRING, (WPARAM)-1, (LPARAM)"白"), 4);
  // Finds by prefix and selects in one message, and returns the index it selected.
  EXPECT_EQ(send(id, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)"pe"), 3);
  EXPECT_EQ(send(id, LB_GETCURSEL), 3);
  send(id, LB_RESETCONTENT);
  EXPECT_EQ(send(id, LB_GETCOUNT), 0);
  EXPECT_EQ(send(id, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(send(id, LB_FINDSTRING, (WPARAM)-1, (LPARAM)"a"), LB_ERR);
}

TEST_F(Lists, OwnerDrawVariableMeasuresEachItemAndDrawsStates) {
  // fixed owner-draw asked its height once, at creation
  int fixed_measures = 0;
  for (auto& m : g_seen.measures) fixed_measures += m.CtlID == ID_ODFIX;
  EXPECT_EQ(fixed_measures, 1);
  EXPECT_EQ(send(ID_ODFIX, LB_GETITEMHEIGHT, 0), 21);
  // The old records are discarded only after the creation-time request has been counted. From here
  // on, measures holds just the requests for the items added below.
  g_seen = Seen{};
  // no LBS_HASSTRINGS: the "string" is the item data
  for (ULONG_PTR d : {1u, 2u, 3u}) send(ID_ODV, LB_ADDSTRING, 0, (LPARAM)d);
  ASSERT_EQ(g_seen.measures.size(), 3u);
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(g_seen.measures[i].CtlType, (UINT)ODT_LISTBOX);
    EXPECT_EQ(g_seen.measures[i].CtlID, (UINT)ID_ODV);
    EXPECT_EQ(g_seen.measures[i].itemID, i);
    EXPECT_EQ(g_seen.measures[i].itemData, (ULONG_PTR)(i + 1));
  }
  // Evaluates the formula of lists_proc for data i + 1, which gives 14, 18 and 22.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(send(ID_ODV, LB_GETITEMHEIGHT, i), 10 + 4 * (i + 1));
  RECT r0, r2;
  send(ID_ODV, LB_GETITEMRECT, 0, (LPARAM)&r0);
  send(ID_ODV, LB_GETITEMRECT, 2, (LPARAM)&r2);
  EXPECT_EQ(r0.top, 0);
  EXPECT_EQ(r0.bottom, 14);
  // With variable heights an item's top is the sum of the heights before it: 14 + 18 = 32 for the
  // third, whose bottom is 32 + 22 = 54.
  EXPECT_EQ(r2.top, 14 + 18);
  EXPECT_EQ(r2.bottom, 14 + 18 + 22);
  ULONG_PTR data = 0;
  // A list without strings copies the item data into the caller's buffer and returns its size, so
  // the buffer must hold a ULONG_PTR and not text.
  EXPECT_EQ(send(ID_ODV, LB_GETTEXT, 1, (LPARAM)&data), (LRESULT)sizeof(ULONG_PTR));
  EXPECT_EQ(data, 2u);
  // List box item heights are limited to 255 pixels, so 300 is refused.
  EXPECT_EQ(send(ID_ODV, LB_SETITEMHEIGHT, 1, 300), LB_ERR);
  // a click on the second item: it is drawn selected and focused
  g_seen.draws.clear();
  click(item_point(ID_ODV, 1));
  hl::pump();
  bool saw_sel = false, saw_plain = false;
  for (auto& d : g_seen.draws) {
    // The other owner-draw list shares the same record, so its draws are skipped before the
    // checks.
    if (d.CtlID != (UINT)ID_ODV) continue;
    EXPECT_EQ(d.CtlType, (UINT)ODT_LISTBOX);
    EXPECT_EQ(d.hwndItem, item(ID_ODV));
    EXPECT_EQ(d.itemData, (ULONG_PTR)(d.itemID + 1));
    if (d.itemID == 1 && (d.itemState & ODS_SELECTED) && (d.itemState & ODS_FOCUS)) saw_sel = true;
    if (d.itemID == 0 && !(d.itemState & (ODS_SELECTED | ODS_FOCUS))) saw_plain = true;
    // Item 0 is 14 pixels high and the list is not scrolled, so item 1 has to start at 14 in every
    // draw.
    if (d.itemID == 1) {
      EXPECT_EQ(d.rcItem.top, 14);
    }
  }
  EXPECT_TRUE(saw_sel);
  EXPECT_TRUE(saw_plain);
  // deleting sends WM_DELETEITEM with the item's data
  EXPECT_EQ(send(ID_ODV, LB_DELETESTRING, 0), 2);
  ASSERT_EQ(g_seen.deletes.size(), 1u);
  EXPECT_EQ(g_seen.deletes[0].itemID, 0u);
  EXPECT_EQ(g_seen.deletes[0].itemData, 1u);
  send(ID_ODV, LB_RESETCONTENT);
  // One deletion from above plus one for each of the two items that the reset removes.
  EXPECT_EQ(g_seen.deletes.size(), 3u);
}

TEST_F(Lists, OwnerDrawSortAsksCompareItem) {
  DWORD st = WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_SORT;
  // The list needs its own window, because the template has no owner-draw list with LBS_SORT. Its
  // id differs from ID_ODFIX, so lists_proc leaves its height as proposed. Being a child of g_dlg,
  // it sends its WM_COMPAREITEM questions to lists_proc.
  HWND lb = CreateWindowExA(0, "ListBox", "", st, 0, 0, 60, 60, g_dlg, (HMENU)(UINT_PTR)(ID_ODFIX + 10), nullptr, nullptr);
  ASSERT_TRUE(lb);
  for (ULONG_PTR d : {30u, 10u, 20u}) SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)d);
  // How many comparisons take place depends on how the insert position is searched, so only their
  // presence is checked.
  EXPECT_GT(g_seen.compares, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, i, 0), (LRESULT)(10 * (i + 1)));
  DestroyWindow(lb);
}

TEST_F(Lists, ScrollingKeepsTheCaretVisible) {
  int id = ID_SINGLE;
  // Brings the list to 48 items, more than a page, so that it gets a real scroll range.
  for (int i = 0; i < 40; ++i) send(id, LB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(i)).c_str());
  int n = (int)send(id, LB_GETCOUNT);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(item(id), SB_VERT, &si));
  // The bar works in items and not pixels: the range is 0 to n - 1 and the page is the number of
  // visible rows.
  EXPECT_EQ(si.nMax, n - 1);
  int page = (int)si.nPage;
  EXPECT_GT(page, 1);
  EXPECT_LT(page, n);
  SetFocus(item(id));
  key(VK_END);
  // With the last item at the bottom of the view, the first visible item is n - page, which is
  // also the largest scroll position.
  EXPECT_EQ(send(id, LB_GETTOPINDEX), n - page);
  GetScrollInfo(item(id), SB_VERT, &si);
  EXPECT_EQ(si.nPos, n - page);
  key(VK_HOME);
  EXPECT_EQ(send(id, LB_GETTOPINDEX), 0);
  key(VK_NEXT);
  // Page Down from item 0 goes to the last row that was visible, index page - 1, and not a full
  // page further.
  EXPECT_EQ(send(id, LB_GETCURSEL), page - 1);
  // LB_SETTOPINDEX answers 0 for success and not the previous top index.
  EXPECT_EQ(send(id, LB_SETTOPINDEX, 10), 0);
  EXPECT_EQ(send(id, LB_GETTOPINDEX), 10);
  EXPECT_EQ(send(id, LB_SETTOPINDEX, 1000), LB_ERR);
  // the wheel scrolls by lines
  RECT wr;
  GetWindowRect(item(id), &wr);
  hl::move(wr.left + 10, wr.top + 10);
  hl::wheel(wr.left + 10, wr.top + 10, -WHEEL_DELTA);
  hl::pump();
  // One notch downwards scrolls three lines, from 10 to 13.
  EXPECT_EQ(send(id, LB_GETTOPINDEX), 13);
  // the item under a point
  RECT r;
  send(id, LB_GETITEMRECT, 14, (LPARAM)&r);
  // The answer holds the nearest item in its low word, and in its high word 0 or 1 for a point
  // inside or outside the client area. The point at y = 30000 below gives 1.
  LRESULT hit = send(id, LB_ITEMFROMPOINT, 0, MAKELPARAM(r.left + 2, r.top + 1));
  EXPECT_EQ(LOWORD(hit), 14);  // 13 is the top
  EXPECT_EQ(HIWORD(hit), 0);
  hit = send(id, LB_ITEMFROMPOINT, 0, MAKELPARAM(2, 30000));
  EXPECT_EQ(HIWORD(hit), 1);
}

TEST_F(Lists, DropDownListByKeyboard) {
  int id = ID_DDLIST;
  SetFocus(item(id));
  hl::pump();
  EXPECT_EQ(codes_of(id), std::vector<int>{CBN_SETFOCUS});
  g_seen.notes.clear();
  key(VK_DOWN);  // closed: arrows change the selection at once
  EXPECT_EQ(send(id, CB_GETCURSEL), 0);
  EXPECT_EQ(codes_of(id), std::vector<int>{CBN_SELCHANGE});
  EXPECT_EQ(combo_text(id), "Au(T+D)");
  g_seen.notes.clear();
  key(VK_F4);
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), TRUE);
  EXPECT_EQ(codes_of(id), std::vector<int>{CBN_DROPDOWN});
  // The drop-down list is a window of its own, and this structure is the way to get its handle.
  // cbSize must be set before the call, or it fails.
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetComboBoxInfo(item(id), &ci));
  EXPECT_TRUE(IsWindowVisible(ci.hwndList));
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(codes_of(id), std::vector<int>{CBN_DROPDOWN});  // moving in the open list is silent
  g_seen.notes.clear();
  key(VK_RETURN);  // the list takes Enter; the dialog's default button does not
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_FALSE(IsWindowVisible(ci.hwndList));
  // The list opened on item 0 and two steps down led to 2. The selection is taken over only when
  // Enter closes the list.
  EXPECT_EQ(send(id, CB_GETCURSEL), 2);
  // The order is part of the contract: first the new selection, then its acceptance, then the
  // closing of the list.
  EXPECT_EQ(codes_of(id), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_TRUE(codes_of(IDOK).empty());
  char buf[32];
  EXPECT_EQ(send(id, CB_GETLBTEXT, 2, (LPARAM)buf), 8);
  EXPECT_STREQ(buf, "mAu(T+D)");
  EXPECT_EQ(combo_text(id), "mAu(T+D)");
  // Alt+Down drops too; Esc cancels and keeps the selection
  g_seen.notes.clear();
  hl::key_down(VK_MENU);
  hl::press(VK_DOWN);
  hl::key_up(VK_MENU);
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), TRUE);
  // This moves the highlight to item 3, so that Esc has a change to discard. The selection must
  // still be 2 afterwards.
  key(VK_DOWN);
  key(VK_ESCAPE);
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(send(id, CB_GETCURSEL), 2);
  EXPECT_EQ(codes_of(id), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_TRUE(IsWindow(g_dlg));  // Esc did not reach the dialog's cancel
  EXPECT_TRUE(codes_of(IDCANCEL).empty());
  // type-ahead while closed
  g_seen.notes.clear();
  hl::type_text("A");
  hl::pump();
  EXPECT_EQ(send(id, CB_GETCURSEL), 3);  // the next item after "mAu(T+D)" starting with A
  EXPECT_EQ(codes_of(id), std::vector<int>{CBN_SELCHANGE});
}

TEST_F(Lists, DropDownListByMouseAndClickOutside) {
  int id = ID_DDLIST;
  // Setting the selection by message sends no notification, so the sequences checked below come
  // from the mouse alone.
  send(id, CB_SETCURSEL, 1);
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetComboBoxInfo(item(id), &ci));
  RECT wr;
  GetWindowRect(item(id), &wr);
  hl::click(wr.left + 10, (wr.top + wr.bottom) / 2);
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), TRUE);
  EXPECT_EQ(GetFocus(), item(id));
  // the list drops below the combo box, as wide as the combo box
  RECT lr;
  GetWindowRect(ci.hwndList, &lr);
  EXPECT_EQ(lr.top, wr.bottom);
  EXPECT_EQ(lr.left, wr.left);
  EXPECT_EQ(lr.right - lr.left, wr.right - wr.left);
  RECT dr;
  send(id, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dr);
  // The rectangle reported by the message must agree with the real window, both in screen
  // coordinates.
  EXPECT_TRUE(same_rect(dr, lr));
  // a click on the fourth item picks it
  g_seen.notes.clear();
  RECT ir;
  // Item rectangles belong to the list window and not to the combo box, so the conversion to
  // screen coordinates uses ci.hwndList.
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 3, (LPARAM)&ir);
  POINT p{(ir.left + ir.right) / 2, (ir.top + ir.bottom) / 2};
  ClientToScreen(ci.hwndList, &p);
  hl::move(p.x, p.y);
  hl::pump();
  hl::click(p.x, p.y);
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(send(id, CB_GETCURSEL), 3);
  EXPECT_EQ(codes_of(id), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // open again and click outside: cancelled, the click does not reach the window below
  hl::click(wr.left + 10, (wr.top + wr.bottom) / 2);
  hl::pump();
  ASSERT_EQ(send(id, CB_GETDROPPEDSTATE), TRUE);
  g_seen.notes.clear();
  RECT okr;
  GetWindowRect(item(IDOK), &okr);
  // The click is aimed at the OK button on purpose. If it got through, the dialog would record a
  // command from IDOK, and the check below shows there is none.
  hl::click((okr.left + okr.right) / 2, (okr.top + okr.bottom) / 2);
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(send(id, CB_GETCURSEL), 3);
  EXPECT_EQ(codes_of(id), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_TRUE(codes_of(IDOK).empty());
}

TEST_F(Lists, DropDownListByDragFromTheButton) {
  int id = ID_DDLIST;
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetComboBoxInfo(item(id), &ci));
  // The button rectangle is in client coordinates of the combo box and has to be converted before
  // the mouse can be aimed at it.
  POINT b{(ci.rcButton.left + ci.rcButton.right) / 2, (ci.rcButton.top + ci.rcButton.bottom) / 2};
  ClientToScreen(item(id), &b);
  // Only the press is sent. The list must open at once and the button stays held, so that the
  // moves below count as a drag into the list.
  hl::button(b.x, b.y, 0, true);
  hl::pump();
  ASSERT_EQ(send(id, CB_GETDROPPEDSTATE), TRUE);
  // The structure is a snapshot, so it is fetched again whenever the state of the button is to be
  // checked.
  GetComboBoxInfo(item(id), &ci);
  EXPECT_EQ(ci.stateButton, (DWORD)STATE_SYSTEM_PRESSED);  // held down
  g_seen.notes.clear();
  RECT ir;
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 4, (LPARAM)&ir);
  POINT p{(ir.left + ir.right) / 2, (ir.top + ir.bottom) / 2};
  ClientToScreen(ci.hwndList, &p);
  hl::move(b.x, b.y + 10);
  hl::move(p.x, p.y);
  hl::pump();
  EXPECT_TRUE(codes_of(id).empty());  // hovering highlights without notifying
  hl::button(p.x, p.y, 0, false);  // released over an item: picked
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(send(id, CB_GETCURSEL), 4);
  EXPECT_EQ(codes_of(id), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // pressed and released on the button: the list stays open until the next click
  hl::click(b.x, b.y);
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), TRUE);
  GetComboBoxInfo(item(id), &ci);
  EXPECT_EQ(ci.stateButton, 0u);
  hl::click(b.x, b.y);  // a click on the combo box itself closes it
  hl::pump();
  EXPECT_EQ(send(id, CB_GETDROPPEDSTATE), FALSE);
  EXPECT_EQ(send(id, CB_GETCURSEL), 4);
}

TEST_F(Lists, ComboInfoWindowsRectanglesAndDroppedWidth) {
  COMBOBOXINFO ci{};
  EXPECT_FALSE(GetComboBoxInfo(item(ID_DD), &ci));  // cbSize not set
  ci.cbSize = sizeof ci;
  // A list box is not a combo box, so the call fails although the structure is now valid.
  EXPECT_FALSE(GetComboBoxInfo(item(ID_SINGLE), &ci));
  ASSERT_TRUE(GetComboBoxInfo(item(ID_DD), &ci));
  EXPECT_EQ(ci.hwndCombo, item(ID_DD));
  char cls[32];
  ASSERT_TRUE(ci.hwndItem);
  GetClassNameA(ci.hwndItem, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  EXPECT_EQ(GetParent(ci.hwndItem), item(ID_DD));
  GetClassNameA(ci.hwndList, cls, sizeof cls);
  EXPECT_STREQ(cls, "ComboLBox");
  // The list is a topmost popup and not a child, so it can extend beyond the combo box and the
  // dialog.
  EXPECT_TRUE(GetWindowLongA(ci.hwndList, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongA(ci.hwndList, GWL_STYLE) & WS_POPUP);
  RECT cr;
  GetClientRect(item(ID_DD), &cr);
  EXPECT_EQ(ci.rcButton.right - ci.rcButton.left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_LE(ci.rcButton.right, cr.right);
  EXPECT_GT(ci.rcButton.left, cr.right / 2);
  EXPECT_LE(ci.rcItem.right, ci.rcButton.left);
  EXPECT_GT(ci.rcItem.bottom, ci.rcItem.top);
  EXPECT_EQ(ci.stateButton, 0u);
  RECT er;  // the edit fills the item rectangle
  GetWindowRect(ci.hwndItem, &er);
  // A null source window means screen coordinates. Passing the rectangle as two points converts
  // both of its corners.
  MapWindowPoints(nullptr, item(ID_DD), (POINT*)&er, 2);
  EXPECT_TRUE(same_rect(er, ci.rcItem));
  // a drop-down list has no edit
  COMBOBOXINFO cl{};
  cl.cbSize = sizeof cl;
  ASSERT_TRUE(GetComboBoxInfo(item(ID_DDLIST), &cl));
  EXPECT_EQ(cl.hwndItem, nullptr);
  // the combo box window keeps the height of its selection field
  RECT wr;
  GetWindowRect(item(ID_DD), &wr);
  // The template gives this control a height of 80 dialog units, but that covers the list as well.
  // The window itself keeps only the height of a line of text.
  EXPECT_LT(wr.bottom - wr.top, 40);
  // dropped width: at least the combo box's width
  int w = wr.right - wr.left;
  EXPECT_EQ(send(ID_DD, CB_GETDROPPEDWIDTH), w);
  // The answer is the width in effect: 20 is less than the combo box's own width, so that is
  // returned, while 300 is wider and is taken as it is.
  EXPECT_EQ(send(ID_DD, CB_SETDROPPEDWIDTH, 20), w);
  EXPECT_EQ(send(ID_DD, CB_SETDROPPEDWIDTH, 300), 300);
  EXPECT_EQ(send(ID_DD, CB_GETDROPPEDWIDTH), 300);
  send(ID_DD, CB_SHOWDROPDOWN, TRUE);
  RECT lr;
  GetWindowRect(ci.hwndList, &lr);
  EXPECT_EQ(lr.right - lr.left, 300);
  send(ID_DD, CB_SHOWDROPDOWN, FALSE);
  EXPECT_FALSE(IsWindowVisible(ci.hwndList));
  // item heights, min visible, edit messages
  EXPECT_GT(send(ID_DD, CB_GETITEMHEIGHT, (WPARAM)-1), 0);
  // A minimum of 0 visible items is refused, and 3 is accepted and can be read back.
  EXPECT_EQ(send(ID_DD, CB_SETMINVISIBLE, 0), FALSE);
  EXPECT_EQ(send(ID_DD, CB_SETMINVISIBLE, 3), TRUE);
  EXPECT_EQ(send(ID_DD, CB_GETMINVISIBLE), 3);
  // Limiting text and selecting part of it act on the edit, which a drop-down list does not have,
  // so both fail.
  EXPECT_EQ(send(ID_DDLIST, CB_LIMITTEXT, 5), CB_ERR);
  EXPECT_EQ(send(ID_DDLIST, CB_SETEDITSEL, 0, MAKELPARAM(0, 1)), CB_ERR);
}

TEST_F(Lists, DropDownEditFollowsSelectionAndReportsEdits) {
  int id = ID_DD;
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetComboBoxInfo(item(id), &ci));
  SetFocus(item(id));  // the focus goes on to the edit
  hl::pump();
  EXPECT_EQ(GetFocus(), ci.hwndItem);
  EXPECT_EQ(codes_of(id), std::vector<int>{CBN_SETFOCUS});
  g_seen.notes.clear();
  hl::type_text("Au");
  hl::pump();
  EXPECT_EQ(combo_text(id), "Au");
  auto codes = codes_of(id);
  // Each typed character gives one CBN_EDITUPDATE and one CBN_EDITCHANGE, so two characters give
  // two of each.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITUPDATE), 2);
  // dropping selects the item matching the text
  g_seen.notes.clear();
  key(VK_F4);
  EXPECT_EQ(send(id, CB_GETCURSEL), 0);  // "Au(T+D)" begins with "Au"
  // The match put the highlight on item 0, so one step down leads to item 1, "Ag(T+D)", which
  // Enter then copies into the edit.
  key(VK_DOWN);
  key(VK_RETURN);
  EXPECT_EQ(combo_text(id), "Ag(T+D)");
  EXPECT_EQ(codes_of(id), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // the whole text is selected after a selection change
  DWORD s = 0, e = 0;
  send(id, CB_GETEDITSEL, (WPARAM)&s, (LPARAM)&e);
  EXPECT_EQ(s, 0u);
  // The selection runs to the end of the text, which is 7 bytes long.
  EXPECT_EQ(e, 7u);
  EXPECT_EQ(send(id, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), TRUE);
  send(id, CB_GETEDITSEL, (WPARAM)&s, (LPARAM)&e);
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(e, 3u);
  EXPECT_EQ(send(id, CB_LIMITTEXT, 4), TRUE);
  // An end of -1 selects to the end of the text. The typing then replaces everything, and the
  // limit of 4 set above keeps "1234" and drops the last two digits.
  send(id, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  hl::type_text("123456");
  hl::pump();
  EXPECT_EQ(combo_text(id), "1234");
  // CB_RESETCONTENT empties the edit too
  send(id, CB_RESETCONTENT);
  EXPECT_EQ(combo_text(id), "");
  EXPECT_EQ(send(id, CB_GETCOUNT), 0);
  SetFocus(item(IDOK));
  codes = codes_of(id);
  ASSERT_FALSE(codes.empty());
  // The record was not cleared before this point, so only its last entry is compared.
  EXPECT_EQ(codes.back(), CBN_KILLFOCUS);
}

TEST_F(Lists, ComboItemDataFindAndSelect) {
  int id = ID_DDLIST;
  EXPECT_EQ(send(id, CB_SETITEMDATA, 4, 777), 0);
  EXPECT_EQ(send(id, CB_GETITEMDATA, 4), 777);
  EXPECT_EQ(send(id, CB_GETITEMDATA, 9), CB_ERR);
  EXPECT_EQ(send(id, CB_INSERTSTRING, 0, (LPARAM)"Pt99.95"), 0);
  // The item inserted at 0 moved "Au100g" from 4 to 5, and its data went with it. The indexes in
  // the searches below are shifted by one for the same reason.
  EXPECT_EQ(send(id, CB_GETITEMDATA, 5), 777);
  EXPECT_EQ(send(id, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)"au100G"), 5);
  EXPECT_EQ(send(id, CB_FINDSTRING, (WPARAM)-1, (LPARAM)"mau"), 3);
  EXPECT_EQ(send(id, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)"pt"), 0);
  EXPECT_EQ(send(id, CB_GETCURSEL), 0);
  EXPECT_EQ(combo_text(id), "Pt99.95");
  // A search without a match fails and leaves the current selection as it was.
  EXPECT_EQ(send(id, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)"nothing"), CB_ERR);
  EXPECT_EQ(send(id, CB_GETCURSEL), 0);
  EXPECT_EQ(send(id, CB_GETLBTEXTLEN, 0), 7);
  EXPECT_EQ(send(id, CB_GETLBTEXTLEN, 99), CB_ERR);
  // Deletes the selected item. The result is the 5 items that remain, and the selection is gone
  // instead of passing to a neighbour.
  EXPECT_EQ(send(id, CB_DELETESTRING, 0), 5);
  EXPECT_EQ(send(id, CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(send(id, CB_SETCURSEL, 99), CB_ERR);
}

TEST_F(Lists, NoSelWantKeyboardInputAndParentColours) {
  DWORD base = WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  HWND nosel = CreateWindowExA(0, "ListBox", "", base | LBS_NOSEL, 10, 10, 80, 80, g_dlg, (HMENU)(UINT_PTR)901, nullptr, nullptr);
  HWND keys = CreateWindowExA(0, "ListBox", "", base | LBS_WANTKEYBOARDINPUT, 100, 10, 80, 80, g_dlg,
                              (HMENU)(UINT_PTR)902, nullptr, nullptr);
  ASSERT_TRUE(nosel && keys);
  for (HWND w : {nosel, keys}) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // above the dialog's
  for (const char* t : {"a1", "b2", "c3", "d4"}) {
    SendMessageA(nosel, LB_ADDSTRING, 0, (LPARAM)t);
    SendMessageA(keys, LB_ADDSTRING, 0, (LPARAM)t);
  }
  // LBS_NOSEL: clicks and keys move the caret, nothing gets selected
  RECT r;
  SendMessageA(nosel, LB_GETITEMRECT, 2, (LPARAM)&r);
  POINT p{r.left + 5, (r.top + r.bottom) / 2};
  ClientToScreen(nosel, &p);
  click(p);
  // The click put the caret on item 2, so this key brings it to 3 while the selection stays empty.
  key(VK_DOWN);
  EXPECT_EQ(SendMessageA(nosel, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(nosel, LB_GETCARETINDEX, 0, 0), 3);
  // LBS_WANTKEYBOARDINPUT: the owner sees the key and the caret first and may redirect
  SetFocus(keys);
  g_seen.vkey_answer = -1;  // default handling
  // Nothing is selected yet, so the default handling selects the first item, as in the plain list.
  key(VK_DOWN);
  EXPECT_EQ(SendMessageA(keys, LB_GETCURSEL, 0, 0), 0);
  g_seen.vkey_answer = 3;  // go to item 3
  key(VK_DOWN);
  EXPECT_EQ(SendMessageA(keys, LB_GETCURSEL, 0, 0), 3);
  g_seen.vkey_answer = -2;  // handled: nothing happens
  key(VK_HOME);
  EXPECT_EQ(SendMessageA(keys, LB_GETCURSEL, 0, 0), 3);
  // All three keys were put to the owner, including those whose answer replaced the default
  // handling.
  ASSERT_EQ(g_seen.vkeys.size(), 3u);
  EXPECT_EQ(LOWORD(g_seen.vkeys[1]), VK_DOWN);
  // The low word is the virtual key and the high word the caret index before the key acts. The
  // second key came while the caret was on item 0.
  EXPECT_EQ(HIWORD(g_seen.vkeys[1]), 0);  // the caret when the key came
  // the parent's WM_CTLCOLORLISTBOX brush paints the list
  g_seen.list_brush = CreateSolidBrush(RGB(0x20, 0xC0, 0x40));
  InvalidateRect(nosel, nullptr, TRUE);
  hl::pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(nosel, &px, &w, &h));
  // Looks at the middle of the fourth pixel row from the bottom, inside the border. These pixels
  // hold red in the high byte and blue in the low one, the reverse of a COLORREF, so RGB(0x20,
  // 0xC0, 0x40) reads as 0x20C040.
  EXPECT_EQ(px[(size_t)(h - 4) * w + w / 2] & 0xFFFFFF, 0x20C040u);
  DestroyWindow(nosel);
  DestroyWindow(keys);
  // The brush goes only after the windows that paint with it, and the field is cleared so that
  // lists_proc does not hand out a deleted brush.
  DeleteObject(g_seen.list_brush);
  g_seen.list_brush = nullptr;
}

// Adds nothing to the fixture. The derived name puts its tests in a suite of their own with the
// same dialog and pump.
class ListsRepairs : public Lists {};

// A drop-down list combo without the focus draws its text in the colour its parent set on the
// DC in WM_CTLCOLORLISTBOX (it drew COLOR_WINDOWTEXT whatever the parent chose).
TEST_F(ListsRepairs, DropDownListTextTakesTheParentsColour) {
  HWND cb = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 150, 120, 100,
                            g_dlg, (HMENU)(UINT_PTR)904, nullptr, nullptr);
  ASSERT_TRUE(cb);
  SetWindowPos(cb, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)"MMMMMMMM");
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  // A black background with pure red text means that red pixels can come only from the text colour
  // set by the parent.
  g_seen.list_brush = CreateSolidBrush(RGB(0, 0, 0));
  g_seen.list_text = RGB(0xFF, 0, 0);
  InvalidateRect(cb, nullptr, TRUE);
  hl::pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(cb, &px, &w, &h));
  int red = 0;
  // Counts clearly red pixels: red above 0xA0 with green and blue below 0x60. The limits leave
  // room for softened letter edges.
  for (uint32_t v : px) red += ((v >> 16) & 0xFF) > 0xA0 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60;
  EXPECT_GT(red, 10);
  DestroyWindow(cb);
  DeleteObject(g_seen.list_brush);
  g_seen.list_brush = nullptr;
  g_seen.list_text = CLR_INVALID;
}

TEST_F(Lists, SimpleComboShowsItsListAndFollowsArrows) {
  // Of the combo styles used here, CBS_SIMPLE is the one where the height of 120 belongs to the
  // window itself, because the list is always part of it.
  HWND cb = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_SIMPLE, 10, 10, 100, 120, g_dlg,
                            (HMENU)(UINT_PTR)903, nullptr, nullptr);
  ASSERT_TRUE(cb);
  SetWindowPos(cb, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  for (const char* t : {"一月", "二月", "三月"}) SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)t);
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetComboBoxInfo(cb, &ci));
  EXPECT_EQ(ci.stateButton, (DWORD)STATE_SYSTEM_INVISIBLE);
  EXPECT_TRUE(IsWindowVisible(ci.hwndList));
  EXPECT_EQ(GetParent(ci.hwndList), cb);  // a child, always shown
  RECT wr;
  GetWindowRect(cb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 120);  // keeps its full height
  SetFocus(cb);
  EXPECT_EQ(GetFocus(), ci.hwndItem);
  g_seen.notes.clear();
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  // Here CBN_SELENDOK comes before CBN_SELCHANGE for each key, the reverse of the order when a
  // drop-down list closes. There is no CBN_DROPDOWN or CBN_CLOSEUP, as nothing opens.
  EXPECT_EQ(codes_of(903), (std::vector<int>{CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE}));
  char buf[32];
  GetWindowTextA(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "二月");
  // a click in the list selects too, the focus stays in the edit
  RECT ir;
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 2, (LPARAM)&ir);
  POINT p{ir.left + 5, (ir.top + ir.bottom) / 2};
  ClientToScreen(ci.hwndList, &p);
  click(p);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
  GetWindowTextA(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "三月");
  EXPECT_EQ(GetFocus(), ci.hwndItem);
  // The request to show the list succeeds because it is always visible, yet the dropped state
  // remains FALSE.
  EXPECT_EQ(SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
  EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  DestroyWindow(cb);
}

TEST_F(Lists, ScreenshotOfListsAndAnOpenCombo) {
  hl::set_screen_size(800, 600);
  send(ID_SINGLE, LB_SETCURSEL, 1);
  send(ID_MULTI, LB_SETSEL, TRUE, 0);
  send(ID_MULTI, LB_SETSEL, TRUE, 2);
  for (ULONG_PTR d : {1u, 2u, 3u, 4u}) send(ID_ODV, LB_ADDSTRING, 0, (LPARAM)d);
  send(ID_ODV, LB_SETCURSEL, 2);
  send(ID_SORTED, LB_ADDSTRING, 0, (LPARAM)"伦敦金");
  send(ID_SORTED, LB_ADDSTRING, 0, (LPARAM)"伦敦银");
  send(ID_DD, CB_SETCURSEL, 0);
  send(ID_DDLIST, CB_SETCURSEL, 1);
  SetFocus(item(ID_DDLIST));
  // The list opens on item 1 and the next key moves the highlight to item 2, the row whose colour
  // is checked below.
  key(VK_F4);
  key(VK_DOWN);
  ASSERT_EQ(send(ID_DDLIST, CB_GETDROPPEDSTATE), TRUE);
  hl::pump();
  EXPECT_TRUE(hl::capture_screen(shots_dir() + "/lists_dialog_open_combo.png"));
  // the open list shows its highlighted item in the selection colour
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(GetComboBoxInfo(item(ID_DDLIST), &ci));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(ci.hwndList, &px, &w, &h));
  RECT ir;
  SendMessageA(ci.hwndList, LB_GETITEMRECT, 2, (LPARAM)&ir);
  // Four pixels from the right edge lies well beyond the text, so the pixel shows the background
  // of the row.
  POINT p{ir.right - 4, (ir.top + ir.bottom) / 2};
  ClientToScreen(ci.hwndList, &p);
  RECT lw;
  GetWindowRect(ci.hwndList, &lw);
  // The pixel buffer covers the whole window with its border, while the item rectangle counts from
  // the client area. Going through screen coordinates and subtracting the window's origin accounts
  // for the border.
  uint32_t c = px[(size_t)(p.y - lw.top) * w + (p.x - lw.left)];
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF keeps red in its low byte, so the channels are put together again in the order of
  // the pixel buffer.
  EXPECT_EQ(c & 0xFFFFFF, (uint32_t)(GetRValue(hi) << 16 | GetGValue(hi) << 8 | GetBValue(hi)));
  key(VK_ESCAPE);
}

// ---- extended templates -------------------------------------------------------------------
namespace {
std::vector<uint8_t> g_created_with;  // creation data a control received
LRESULT CALLBACK data_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CREATE) {
    auto* cs = (CREATESTRUCTA*)lp;
    const uint8_t* d = (const uint8_t*)cs->lpCreateParams;
    g_created_with.clear();
    // The data begins with a 16-bit count, low byte first, that does not include itself. A count
    // of 3 therefore copies 2 + 3 = 5 bytes. A control without creation data gets a null pointer
    // and the vector stays empty.
    if (d) g_created_with.assign(d, d + 2 + (d[0] | (d[1] << 8)));
  }
  return DefWindowProcA(h, msg, wp, lp);
}
}  // namespace

TEST(DlgEx, ExtendedTemplateHelpIdsFontAndItems) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = data_proc;
  wc.lpszClassName = "ZyDataCtl";
  RegisterClassA(&wc);
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 10, 10, 160, 80, "扩展模板", 10, "宋体");
  // The first argument becomes the help id of the dialog. Each item_help applies to the item added
  // just before it, so control 301, which has none, must report 0.
  t.extended(0x4242, FW_BOLD, TRUE, GB2312_CHARSET)
      .add("Edit", "abc", 300, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 8, 8, 80, 12)
      .item_help(5001)
      .add(MAKEINTRESOURCEA(0x85), "", 301, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 8, 26, 80, 60)
      .add("Button", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 60, 50, 14)
      .item_help(5002);
  auto bytes = t.bytes();
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 1);  // version 1, signature 0xFFFF
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);
  HWND dlg = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), nullptr, lists_proc, 0);
  ASSERT_TRUE(dlg);
  char buf[64];
  GetWindowTextA(dlg, buf, sizeof buf);
  EXPECT_STREQ(buf, "扩展模板");
  EXPECT_EQ(GetWindowContextHelpId(dlg), 0x4242u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, 300)), 5001u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, 301)), 0u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, IDOK)), 5002u);
  GetDlgItemTextA(dlg, 300, buf, sizeof buf);
  EXPECT_STREQ(buf, "abc");
  GetClassNameA(GetDlgItem(dlg, 301), buf, sizeof buf);
  EXPECT_STREQ(buf, "ComboBox");
  LOGFONTA lf{};
  HFONT f = (HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0);
  ASSERT_TRUE(f);
  ASSERT_TRUE(GetObjectA(f, sizeof lf, &lf));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_TRUE(lf.lfItalic);
  EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
  EXPECT_STREQ(lf.lfFaceName, "宋体");
  // 10 points are 10 * 96 / 72 = 13.3 pixels, rounded to 13. The negative sign means the height of
  // the characters and not of the line.
  EXPECT_EQ(lf.lfHeight, -13);  // 10 points at 96 dpi
  DestroyWindow(dlg);
}

TEST(DlgEx, CreationDataReachesTheControlAndTruncatedTemplatesFail) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = data_proc;
  wc.lpszClassName = "ZyDataCtl";
  // The name may already be registered by the test before. The repeated call then fails without
  // effect, and the class in place uses the same data_proc.
  RegisterClassA(&wc);
  // an extended template written by hand: one item of class "ZyDataCtl" with 3 bytes of data
  std::vector<uint8_t> b;
  // Writes a 16-bit value with its low byte first; d and str are built on it. str widens each byte
  // to one unit and adds a zero, so it is suitable for ASCII text only.
  auto w = [&](WORD v) { b.push_back((uint8_t)v), b.push_back((uint8_t)(v >> 8)); };
  auto d = [&](DWORD v) { w((WORD)v), w((WORD)(v >> 16)); };
  auto str = [&](const char* s) {
    while (*s) w((WORD)(unsigned char)*s++);
    w(0);
  };
  // The fixed header of 26 bytes: version and signature, help id, extended style, style, the
  // number of items, then x, y, width and height.
  w(1), w(0xFFFF), d(0), d(0), d(WS_POPUP), w(1), w(0), w(0), w(100), w(50);
  w(0), w(0), str("x");  // no menu, default class, caption; no font
  while (b.size() % 4) b.push_back(0);
  // An item must start on a 4-byte boundary, hence the padding before it. Its fields are help id
  // 77, extended style, style, position, size and the 32-bit control id 900.
  d(77), d(0), d(WS_CHILD | WS_VISIBLE), w(4), w(4), w(40), w(10), d(900);
  str("ZyDataCtl"), str("");
  // The count of 3 followed by that many bytes. data_proc receives a pointer to the count, so the
  // count shows up in g_created_with too.
  w(3), b.push_back(0xAB), b.push_back(0xCD), b.push_back(0xEF);
  g_created_with.clear();
  HWND dlg = CreateDialogIndirectParamA(nullptr, (LPCDLGTEMPLATE)b.data(), nullptr, lists_proc, 0);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(g_created_with, (std::vector<uint8_t>{3, 0, 0xAB, 0xCD, 0xEF}));
  EXPECT_TRUE(GetDlgItem(dlg, 900));
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, 900)), 77u);
  DestroyWindow(dlg);
  // cut anywhere inside, as a resource of known size, the template is refused
  for (size_t cut : {(size_t)6, (size_t)20, b.size() - 2}) {
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(7001), std::vector<uint8_t>(b.begin(), b.begin() + cut));
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(7001), nullptr, lists_proc, 0), nullptr) << cut;
  }
}

// ---- message box icons ---------------------------------------------------------------------
namespace {
// The name serves both as the caption by which answer_box finds the box and as part of the
// screenshot's file name, so it has to be unique among the cases and valid in a path.
struct IconCase {
  UINT type;
  LPCSTR idi;
  const char* name;
};
// A timer callback receives no data of the test, so the current case is passed through this
// global, which must be set before the box opens.
IconCase g_case;
int g_icon_pixels = 0, g_total_pixels = 0;
HICON g_box_icon = nullptr;

// What the icon shows: pixels of its main colour.
bool main_colour(UINT type, uint32_t px) {
  int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  switch (type) {
    case MB_ICONHAND: return r > 150 && g < 80 && b < 80;
    case MB_ICONEXCLAMATION: return r > 200 && g > 160 && b < 90;
    // The question and asterisk icons share this branch, as both are mainly blue.
    default: return b > 150 && r < 100;
  }
}

void CALLBACK answer_box(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = zytest::own_window("#32770", g_case.name);
  // The timer can fire before the box exists or is shown. Nothing is recorded then, and a later
  // tick tries again.
  if (!box || !IsWindowVisible(box)) return;
  HWND icon = GetDlgItem(box, 20);
  g_box_icon = icon ? (HICON)SendMessageA(icon, STM_GETICON, 0, 0) : nullptr;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  // Both counts start at 0 on each tick. If the icon cannot be read they stay there, and the check
  // for more than an eighth of the pixels fails, since 0 is not greater than 0.
  g_icon_pixels = g_total_pixels = 0;
  if (icon && hl::window_pixels(icon, &px, &w, &h)) {
    g_total_pixels = w * h;
    for (uint32_t p : px) g_icon_pixels += main_colour(g_case.type, p);
  }
  hl::capture_window(box, shots_dir() + "/msgbox_icon_" + g_case.name + ".png");
  // Sent last, because Enter closes the box and the icon must be read and captured while it is
  // still open. OK is the default button, hence the IDOK result.
  hl::press(VK_RETURN);
}
}  // namespace

TEST(MsgBoxIcons, EachIconIsTheSystemIconDrawnInTheBox) {
  const IconCase cases[] = {{MB_ICONHAND, IDI_HAND, "hand"},
                            {MB_ICONQUESTION, IDI_QUESTION, "question"},
                            {MB_ICONEXCLAMATION, IDI_EXCLAMATION, "exclamation"},
                            {MB_ICONASTERISK, IDI_ASTERISK, "asterisk"}};
  for (const IconCase& c : cases) {
    g_case = c;
    // Cleared for each case, so that a handle found in the previous box cannot satisfy the
    // comparison below.
    g_box_icon = nullptr;
    HICON sys = LoadIconA(nullptr, c.idi);
    ASSERT_TRUE(sys) << c.name;
    EXPECT_EQ(LoadIconA(nullptr, c.idi), sys);  // shared: the same handle each time
    UINT_PTR t = SetTimer(nullptr, 0, 5, answer_box);
    int r = MessageBoxA(nullptr, "无法连接到交易服务器，请检查网络设置。", c.name, MB_OKCANCEL | c.type);
    KillTimer(nullptr, t);
    EXPECT_EQ(r, IDOK) << c.name;
    EXPECT_EQ(g_box_icon, sys) << c.name;
    EXPECT_GT(g_icon_pixels, g_total_pixels / 8) << c.name;
  }
  // a box without an icon has no icon static
  EXPECT_NE(LoadIconA(nullptr, IDI_HAND), LoadIconA(nullptr, IDI_QUESTION));
  EXPECT_TRUE(LoadIconA(nullptr, IDI_APPLICATION));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen and not with the new memory DC, which starts
  // with a monochrome bitmap and would lose the colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIconA(nullptr, IDI_HAND)));
  COLORREF mid = GetPixel(dc, 16, 4);  // the red rim below the top
  EXPECT_GT(GetRValue(mid), 150);
  EXPECT_LT(GetGValue(mid), 80);
  // A bitmap cannot be deleted while it is selected into a DC, so the original one is put back
  // first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}
