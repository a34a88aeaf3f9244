// Menus: the menu tree and its queries, templates, TrackPopupMenu driven by injected
// keys and clicks, owner-drawn items, the system menu, the menu bar and the edit's menu.

#include <functional>
#include <string>
#include <vector>

#include "menu_script.h"
#include "msgrec.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"

namespace hl = plat::headless;

namespace {

// What the owner window received.
struct Rec {
  UINT msg;
  WPARAM wp;
  // For WM_MEASUREITEM and WM_DRAWITEM this is a pointer that is good only during the call. Code
  // reading the log later must not follow it; g_measures and g_draws hold copies for that.
  LPARAM lp;
};
// Globals because a window procedure has no object to store into. The fixture's SetUp empties
// them, while the plain TEST cases that use this window class do not.
std::vector<Rec> g_log;
std::vector<DRAWITEMSTRUCT> g_draws;
std::vector<MEASUREITEMSTRUCT> g_measures;
// Called for every message the owner gets, not just the logged ones. That is how a test can watch
// WM_MENUCHAR, which interesting() leaves out.
std::function<void(HWND, UINT, WPARAM, LPARAM)> g_on_msg;

// Keeps the log down to the messages the tests count or compare. Adding one here also adds it to
// sequence(), unless it is excluded there, and can break exact comparisons.
bool interesting(UINT m) {
  switch (m) {
    case WM_ENTERMENULOOP: case WM_EXITMENULOOP: case WM_INITMENU: case WM_INITMENUPOPUP: case WM_MENUSELECT:
    case WM_UNINITMENUPOPUP: case WM_COMMAND: case WM_SYSCOMMAND: case WM_LBUTTONDOWN: case WM_CLOSE:
    case WM_CONTEXTMENU: case WM_MEASUREITEM: case WM_DRAWITEM:
      return true;
  }
  return false;
}

// Logs first, then calls the test's hook, and only then answers, so both see a message before the
// window reacts to it.
LRESULT CALLBACK owner_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (interesting(m)) g_log.push_back(Rec{m, wp, lp});
  if (g_on_msg) g_on_msg(h, m, wp, lp);
  if (m == WM_MEASUREITEM) {
    auto* mis = (MEASUREITEMSTRUCT*)lp;
    // Copied before the size is filled in, so tests see the request as it arrived.
    g_measures.push_back(*mis);
    mis->itemWidth = 90;
    // The owner-draw test expects exactly this 24 as the height of the item's rectangle.
    mis->itemHeight = 24;
    return TRUE;
  }
  if (m == WM_DRAWITEM) {
    auto* dis = (DRAWITEMSTRUCT*)lp;
    g_draws.push_back(*dis);
    // Black for selected and white otherwise. Stock brushes belong to the system and must not be
    // deleted.
    FillRect(dis->hDC, &dis->rcItem, (HBRUSH)GetStockObject((dis->itemState & ODS_SELECTED) ? BLACK_BRUSH : WHITE_BRUSH));
    return TRUE;
  }
  // The default handling does real work in these tests: it opens the system menu, runs the menu
  // bar and destroys the window on WM_CLOSE.
  return DefWindowProcA(h, m, wp, lp);
}

// Registers the class once for each process, because registering the same name a second time would
// fail. Tests can call it in whatever order they run.
void register_owner() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = owner_proc;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "MenuOwner";
  RegisterClassA(&wc);
}

int count(UINT msg) {
  int n = 0;
  for (auto& r : g_log) n += r.msg == msg;
  return n;
}

// Leaves out the highlight, measure and draw messages, whose number depends on items and repaints.
// What remains has a fixed order and can be compared as a whole.
std::vector<UINT> sequence() {
  std::vector<UINT> v;
  for (auto& r : g_log)
    if (r.msg != WM_MENUSELECT && r.msg != WM_MEASUREITEM && r.msg != WM_DRAWITEM) v.push_back(r.msg);
  return v;
}

// The visible menu windows of this process (tests of other processes run beside), the
// newest first.
std::vector<HWND> popups() {
  std::vector<HWND> out;
  // EnumWindows walks the top-level windows from the top of the Z order down, which puts the
  // newest menu first. The lambda cannot capture, since it has to become a plain callback, so the
  // vector travels through the LPARAM.
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        char cls[16];
        GetClassNameA(h, cls, sizeof cls);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        // "#32768" is the system's class name for menu windows. A longer class name is cut to fit
        // the buffer but still cannot equal it.
        if (pid == GetCurrentProcessId() && !strcmp(cls, "#32768") && IsWindowVisible(h))
          ((std::vector<HWND>*)p)->push_back(h);
        return TRUE;
      },
      (LPARAM)&out);
  return out;
}

POINT center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The numbers do not follow the order in the menu: ID_CLOSE is 103 but sits at position 5, and
// ID_GRAY is 104 at position 3. Tests that click use positions, and results are compared by ID.
enum { ID_OPEN = 101, ID_SAVE, ID_CLOSE, ID_GRAY, ID_SUB1 = 201, ID_SUB2 };

// Gives each test a visible owner window and a menu with a fixed layout: open at position 0, a
// separator at 1, save at 2, the grayed item at 3, the sub-menu at 4 and close at 5. Many tests
// use these positions directly, so a new item belongs at the end.
class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    register_owner();
    g_log.clear();
    g_draws.clear();
    g_measures.clear();
    g_on_msg = nullptr;
    owner_ = CreateWindowExA(0, "MenuOwner", "菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner_);
    // Injected keys go to the focused window, so the owner must be in front before a script
    // starts.
    SetForegroundWindow(owner_);
    SetFocus(owner_);
    hl::pump();
    sub_ = CreatePopupMenu();
    AppendMenuA(sub_, MF_STRING, ID_SUB1, "上海金(&A)");
    AppendMenuA(sub_, MF_STRING, ID_SUB2, "伦敦金(&B)");
    menu_ = CreatePopupMenu();
    AppendMenuA(menu_, MF_STRING, ID_OPEN, "打开(&O)\tCtrl+O");
    AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu_, MF_STRING | MF_CHECKED, ID_SAVE, "保存(&S)");
    AppendMenuA(menu_, MF_STRING | MF_GRAYED, ID_GRAY, "不可用(&G)");
    // From here on menu_ owns sub_ and destroys it with itself, which is why TearDown destroys
    // only menu_.
    AppendMenuA(menu_, MF_POPUP, (UINT_PTR)sub_, "行情(&Q)");
    AppendMenuA(menu_, MF_STRING, ID_CLOSE, "关闭(&C)");
    // Drops what creating and activating the window logged, so a test starts from an empty log.
    g_log.clear();
  }
  // Also has to work after tests that destroyed the window or the menu themselves. The hook goes
  // first, so that messages sent during destruction do not reach it.
  void TearDown() override {
    g_on_msg = nullptr;
    DestroyMenu(menu_);
    if (IsWindow(owner_)) DestroyWindow(owner_);
    hl::pump();
  }
  // TrackPopupMenu does not return until the menu closes, so the script has to act from inside its
  // loop. It gets a step number starting at 0 and returns whether more steps follow. The result is
  // the chosen command with TPM_RETURNCMD and otherwise a BOOL.
  UINT track(UINT flags, std::function<bool(int)> script, int x = 200, int y = 200) {
    return with_script(std::move(script), [&] { return (UINT)TrackPopupMenu(menu_, flags, x, y, 0, owner_, nullptr); });
  }
  // the screen rectangle of an item of an open menu
  RECT item_rect(HMENU m, int pos) {
    RECT r{};
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. On failure the caller gets an empty rectangle.
    EXPECT_TRUE(GetMenuItemRect(owner_, m, pos, &r));
    return r;
  }
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr, sub_ = nullptr;
};

}  // namespace

// ---- the tree ----------------------------------------------------------------------------
TEST(MenuTree, BuildAndQuery) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
  ASSERT_TRUE(IsMenu(bar) && IsMenu(file) && IsMenu(recent));
  EXPECT_TRUE(AppendMenuA(recent, MF_STRING, 31, "a.txt"));
  EXPECT_TRUE(AppendMenuA(file, MF_STRING, 11, "新建(&N)"));
  EXPECT_TRUE(AppendMenuA(file, MF_POPUP, (UINT_PTR)recent, "最近(&R)"));
  EXPECT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
  // For an owner-drawn item the last argument is a value for the owner, not a string, so it is not
  // read as text.
  EXPECT_TRUE(AppendMenuA(file, MF_OWNERDRAW, 13, (LPCSTR)0x1234));
  EXPECT_TRUE(AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "文件(&F)"));
  // by command, searching sub-menus: insert before 31 inside "recent"
  EXPECT_TRUE(InsertMenuA(bar, 31, MF_BYCOMMAND | MF_STRING, 30, "b.txt"));
  EXPECT_TRUE(InsertMenuA(file, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 10, "首项"));
  EXPECT_FALSE(InsertMenuA(bar, 999, MF_BYCOMMAND, 1, "x"));  // no such command

  EXPECT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemCount(recent), 2);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetSubMenu(file, 2), recent);
  EXPECT_EQ(GetSubMenu(file, 0), nullptr);
  struct {
    int pos;
    UINT id;
  } ids[] = {{0, 10}, {1, 11}, {2, (UINT)-1}, {3, 0}, {4, 13}, {5, (UINT)-1}, {-1, (UINT)-1}};
  // Five items sit at positions 0 to 4. The sub-menu at 2 has no command and gives -1, just as
  // positions outside the menu do, while the separator gives 0.
  for (auto& c : ids) EXPECT_EQ(GetMenuItemID(file, c.pos), c.id) << c.pos;
  EXPECT_EQ(GetMenuItemID(recent, 0), 30u);

  char buf[32];
  // Lengths count bytes without the terminator: two characters of two bytes each plus "(&N)" make
  // 8.
  EXPECT_EQ(GetMenuStringA(bar, 11, buf, sizeof buf, MF_BYCOMMAND), 8);
  EXPECT_STREQ(buf, "新建(&N)");
  EXPECT_EQ(GetMenuStringA(bar, 0, buf, 5, MF_BYPOSITION), 4);  // cut on a character boundary
  EXPECT_STREQ(buf, "文件");
  // A buffer of 4 has room for 3 bytes of text, but the third would be half of the second
  // character, so only 2 are copied.
  EXPECT_EQ(GetMenuStringA(bar, 0, buf, 4, MF_BYPOSITION), 2);
  // Without a buffer the call reports the full length, which lets a caller size one.
  EXPECT_EQ(GetMenuStringA(bar, 0, nullptr, 0, MF_BYPOSITION), 8);
  EXPECT_EQ(GetMenuStringA(bar, 77, buf, sizeof buf, MF_BYCOMMAND), 0);

  EXPECT_EQ(GetMenuState(file, 10, MF_BYCOMMAND), (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), (UINT)MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(file, 13, MF_BYCOMMAND), (UINT)MF_OWNERDRAW);
  // For a sub-menu the second byte holds the number of items in it, so two items give 0x200
  // combined with MF_POPUP.
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), (UINT)((2 << 8) | MF_POPUP));  // two items below
  EXPECT_EQ(GetMenuState(file, 55, MF_BYCOMMAND), (UINT)-1);

  // states return what they replace
  EXPECT_EQ(CheckMenuItem(bar, 11, MF_BYCOMMAND | MF_CHECKED), (DWORD)MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 11, MF_BYCOMMAND | MF_UNCHECKED), (DWORD)MF_CHECKED);
  // -1 means that there is no such item, which keeps it apart from a previous state of unchecked,
  // which is 0.
  EXPECT_EQ(CheckMenuItem(bar, 99, MF_BYCOMMAND | MF_CHECKED), (DWORD)-1);
  EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(file, 10, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(file, 10, MF_BYCOMMAND), (UINT)MF_DISABLED);

  // radio group 10..11 by command
  EXPECT_TRUE(CheckMenuRadioItem(file, 10, 11, 11, MF_BYCOMMAND));
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoA(file, 11, FALSE, &mii));
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(mii.fState & MFS_CHECKED);
  // Checking 11 clears the rest of the group, and 10 is the only other member.
  EXPECT_FALSE(GetMenuState(file, 10, MF_BYCOMMAND) & MF_CHECKED);

  // default item
  EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), (UINT)-1);
  // Set by position 1, which holds command 11. The next two lines ask for the same item by command
  // and then by position.
  EXPECT_TRUE(SetMenuDefaultItem(file, 1, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 11u);
  EXPECT_EQ(GetMenuDefaultItem(file, TRUE, 0), 1u);
  EXPECT_TRUE(SetMenuDefaultItem(file, (UINT)-1, TRUE));
  EXPECT_EQ(GetMenuDefaultItem(file, TRUE, 0), (UINT)-1);

  // modify, then remove keeps the sub-menu while delete destroys it
  EXPECT_TRUE(ModifyMenuA(file, 11, MF_BYCOMMAND | MF_STRING, 12, "另存"));
  EXPECT_EQ(GetMenuStringA(file, 12, buf, sizeof buf, MF_BYCOMMAND), 4);
  // The modified item got the new command 12, so looking for 11 finds nothing.
  EXPECT_EQ(GetMenuState(file, 11, MF_BYCOMMAND), (UINT)-1);
  EXPECT_TRUE(RemoveMenu(file, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(recent));
  // Hung back in on purpose, so that deleting the "文件" entry below has a nested sub-menu to
  // destroy as well.
  EXPECT_TRUE(InsertMenuA(file, 2, MF_BYPOSITION | MF_POPUP, (UINT_PTR)recent, "最近"));
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  EXPECT_TRUE(DestroyMenu(bar));
}

TEST(MenuTree, StaleForgedAndCyclicHandlesAreRefused) {
  HMENU a = CreatePopupMenu(), b = CreatePopupMenu();
  EXPECT_TRUE(AppendMenuA(a, MF_POPUP, (UINT_PTR)b, "b"));
  // Each menu destroys its sub-menus and commands are searched through them, so a loop would make
  // both run without end.
  EXPECT_FALSE(AppendMenuA(b, MF_POPUP, (UINT_PTR)a, "a"));  // a cycle
  EXPECT_FALSE(AppendMenuA(a, MF_POPUP, (UINT_PTR)a, "self"));
  HWND w = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The list includes a live window handle: a real handle of another kind must be refused just
  // like an invented number or null.
  for (HMENU forged : {(HMENU)(uintptr_t)0x1234, (HMENU)w, (HMENU)(uintptr_t)0x80000004u, (HMENU) nullptr}) {
    EXPECT_FALSE(IsMenu(forged));
    EXPECT_EQ(GetMenuItemCount(forged), -1);
    EXPECT_FALSE(AppendMenuA(forged, MF_STRING, 1, "x"));
    EXPECT_FALSE(DestroyMenu(forged));
    // The failed append must also leave the valid menu usable, which destroying it after the loop
    // confirms.
    EXPECT_FALSE(AppendMenuA(a, MF_POPUP, (UINT_PTR)forged, "x"));
    EXPECT_FALSE(TrackPopupMenu(forged, TPM_RETURNCMD, 0, 0, 0, w, nullptr));
  }
  EXPECT_TRUE(DestroyMenu(a));
  EXPECT_FALSE(IsMenu(a));
  EXPECT_FALSE(IsMenu(b));
  EXPECT_FALSE(DestroyMenu(a));  // already gone
  HMENU c = CreatePopupMenu();
  EXPECT_NE(c, a);  // the destroyed value is not handed out again at once
  EXPECT_FALSE(IsMenu(a));
  DestroyMenu(c);
  DestroyWindow(w);
}

TEST(MenuTree, ItemInfoMasks) {
  HMENU m = CreatePopupMenu(), sub = CreatePopupMenu();
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  // The mask decides which fields are read. The structure is reused for the second insert with a
  // different mask, so data and state left from the first are ignored there.
  mii.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
  mii.wID = 7;
  mii.dwTypeData = (LPSTR) "买入(&B)";
  mii.dwItemData = 0xABCD;
  mii.fState = MFS_CHECKED | MFS_DEFAULT;
  ASSERT_TRUE(InsertMenuItemA(m, 0, TRUE, &mii));
  mii.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
  mii.wID = 8;
  mii.hSubMenu = sub;
  mii.dwTypeData = (LPSTR) "卖出";
  // With FALSE the 7 is a command, not a position. The new item goes in front of it, so command 8
  // ends up at position 0 and command 7 at position 1.
  ASSERT_TRUE(InsertMenuItemA(m, 7, FALSE, &mii));  // before command 7
  EXPECT_EQ(GetSubMenu(m, 0), sub);

  MENUITEMINFOA q{};
  q.cbSize = sizeof q;
  q.fMask = MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_STRING | MIIM_FTYPE;
  char buf[6];
  q.dwTypeData = buf;
  // Goes in as the buffer size and comes back as the length copied. With 6 bytes there is room for
  // 5 of text: two characters of two bytes and the bracket.
  q.cch = sizeof buf;
  ASSERT_TRUE(GetMenuItemInfoA(m, 1, TRUE, &q));
  EXPECT_EQ(q.wID, 7u);
  EXPECT_EQ(q.dwItemData, 0xABCDu);
  EXPECT_EQ(q.fState, (UINT)(MFS_CHECKED | MFS_DEFAULT));
  EXPECT_EQ(q.fType, (UINT)MFT_STRING);
  EXPECT_EQ(q.cch, 5u);  // copied, without the terminator
  EXPECT_EQ(std::string(buf), std::string("买入(", 5));
  q.dwTypeData = nullptr;
  q.cch = 0;
  q.fMask = MIIM_STRING;
  ASSERT_TRUE(GetMenuItemInfoA(m, 7, FALSE, &q));
  EXPECT_EQ(q.cch, 8u);  // the length asked for

  // set: a new text and state; MIIM_TYPE cannot mix with MIIM_STRING
  MENUITEMINFOA s{};
  s.cbSize = sizeof s;
  s.fMask = MIIM_STRING | MIIM_STATE;
  s.dwTypeData = (LPSTR) "平仓";
  s.fState = MFS_GRAYED;
  ASSERT_TRUE(SetMenuItemInfoA(m, 7, FALSE, &s));
  char t[16];
  GetMenuStringA(m, 7, t, sizeof t, MF_BYCOMMAND);
  EXPECT_STREQ(t, "平仓");
  EXPECT_EQ(GetMenuState(m, 7, MF_BYCOMMAND), (UINT)MFS_GRAYED);
  s.fMask = MIIM_TYPE | MIIM_STRING;
  EXPECT_FALSE(SetMenuItemInfoA(m, 7, FALSE, &s));
  s.cbSize = 12;  // not a size of the structure
  s.fMask = MIIM_STATE;
  EXPECT_FALSE(SetMenuItemInfoA(m, 7, FALSE, &s));
  EXPECT_FALSE(GetMenuItemInfoA(m, 7, FALSE, &s));
  // Restores the valid size, so that the next failure can only come from the unknown command 99.
  s.cbSize = sizeof s;
  EXPECT_FALSE(SetMenuItemInfoA(m, 99, FALSE, &s));
  DestroyMenu(m);
  EXPECT_FALSE(IsMenu(sub));
}

TEST(MenuTree, TemplatesLoadAndBadOnesFail) {
  plat::MenuTemplate t;
  // Calls nest: items go into the most recently opened popup until end() closes it. The help item
  // follows both end() calls and therefore lands on the top level.
  t.popup("文件(&F)")
      .item("打开(&O)", 101)
      .separator()
      .item("保存", 102, MF_GRAYED | MF_CHECKED)
      .popup("最近")
      .item("a", 111)
      .end()
      .end()
      .item("帮助", 900);
  auto bytes = t.bytes();
  HMENU m = LoadMenuIndirectA(bytes.data());
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), (UINT)MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(m, 102, MF_BYCOMMAND), (UINT)(MF_GRAYED | MF_CHECKED));
  // Sub-menu "最近" sits at position 3, because the separator takes up a position too.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 3), 0), 111u);
  EXPECT_EQ(GetMenuItemID(m, 1), 900u);
  char buf[32];
  GetMenuStringA(m, 101, buf, sizeof buf, MF_BYCOMMAND);
  EXPECT_STREQ(buf, "打开(&O)");
  DestroyMenu(m);

  // from the module's resources, and cut-short copies failing cleanly
  HMODULE mod = plat::resource_module_for((const void*)&shots_dir);
  plat::resource_add(mod, RT_MENU, MAKEINTRESOURCEA(128), bytes);
  m = LoadMenuA(mod, MAKEINTRESOURCEA(128));
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(m, 0)), 4);
  DestroyMenu(m);
  EXPECT_EQ(LoadMenuA(mod, MAKEINTRESOURCEA(129)), nullptr);
  // The cuts run from an empty resource to one that lacks only its last byte, so the loader has to
  // check its bounds all the way to the end.
  for (size_t cut : {(size_t)0, (size_t)3, (size_t)9, bytes.size() / 2, bytes.size() - 1}) {
    plat::resource_add(mod, RT_MENU, "CUT", std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    EXPECT_EQ(LoadMenuA(mod, "CUT"), nullptr) << cut;
  }
  std::vector<uint8_t> bad_version = bytes;
  // The template starts with its version number in a 16-bit field, so this turns it into a version
  // that the loader must refuse.
  bad_version[0] = 7;
  EXPECT_EQ(LoadMenuIndirectA(bad_version.data()), nullptr);
}

// ---- TrackPopupMenu ---------------------------------------------------------------------
TEST_F(Menu, KeyboardSelectsAndReturnsTheCommand) {
  // Down, Down: the first item, then over the separator to the next one
  UINT r = track(TPM_RETURNCMD, keys({VK_DOWN, VK_DOWN, VK_RETURN}));
  EXPECT_EQ(r, (UINT)ID_SAVE);
  EXPECT_TRUE(popups().empty());
  // Each begin has its end, properly nested: the loop encloses the pop-up, and the pop-up's
  // closing comes before the loop's.
  std::vector<UINT> want = {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP};
  EXPECT_EQ(sequence(), want);
  // WM_MENUSELECT named the items as they were highlighted, then the closing
  std::vector<WORD> sel;
  for (auto& m : g_log)
    if (m.msg == WM_MENUSELECT) sel.push_back(LOWORD(m.wp));
  // Fatal, because the lines below index into the vector.
  ASSERT_GE(sel.size(), 3u);
  EXPECT_EQ(sel[0], ID_OPEN);
  EXPECT_EQ(sel[1], ID_SAVE);
  EXPECT_EQ(g_log[0].wp, (WPARAM)TRUE);  // entered for a pop-up menu
  EXPECT_EQ(g_log.back().msg, (UINT)WM_EXITMENULOOP);
  hl::pump();
  EXPECT_EQ(count(WM_COMMAND), 0);  // returned, not sent

  // Up wraps to the last item; Home/End; a grayed item is passed over by Enter
  g_log.clear();
  EXPECT_EQ(track(TPM_RETURNCMD, keys({VK_UP, VK_RETURN})), (UINT)ID_CLOSE);
  EXPECT_EQ(track(TPM_RETURNCMD, keys({VK_END, VK_HOME, VK_RETURN})), (UINT)ID_OPEN);
  // Three Downs reach the grayed item, since it can be highlighted. Enter does nothing there, so
  // Esc has to close the menu, and the result is 0.
  EXPECT_EQ(track(TPM_RETURNCMD, keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE})), 0u);
  // mnemonics
  EXPECT_EQ(track(TPM_RETURNCMD, keys({'C'})), (UINT)ID_CLOSE);
  EXPECT_EQ(track(TPM_RETURNCMD, keys({VK_ESCAPE})), 0u);
}

TEST_F(Menu, CommandPostedWithoutReturnCmdAndNoNotifyIsQuiet) {
  // Without TPM_RETURNCMD the result only says that the menu was shown, not what was chosen.
  BOOL r = track(0, keys({VK_DOWN, VK_RETURN}));
  EXPECT_EQ(r, TRUE);
  EXPECT_EQ(count(WM_COMMAND), 0);  // posted: it arrives through the queue
  hl::pump();
  ASSERT_EQ(count(WM_COMMAND), 1);
  for (auto& m : g_log)
    if (m.msg == WM_COMMAND) {
      // A high word of 0 marks the command as coming from a menu.
      EXPECT_EQ(m.wp, (WPARAM)MAKEWPARAM(ID_OPEN, 0));
    }

  g_log.clear();
  EXPECT_EQ(track(TPM_RETURNCMD | TPM_NONOTIFY, keys({VK_DOWN, VK_RETURN})), (UINT)ID_OPEN);
  hl::pump();
  // TPM_NONOTIFY suppresses the loop and pop-up messages as well, so the log stays empty even
  // after pumping.
  EXPECT_TRUE(g_log.empty()) << g_log.size();

  // a cancelled menu posts nothing
  g_log.clear();
  EXPECT_EQ(track(0, keys({VK_ESCAPE})), (UINT)TRUE);
  hl::pump();
  EXPECT_EQ(count(WM_COMMAND), 0);
}

TEST_F(Menu, ClickSelectsAndClickOutsideCancels) {
  UINT r = track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) {
      POINT p = center(item_rect(menu_, 2));
      hl::move(p.x, p.y);
      hl::click(p.x, p.y);
    }
    return n < 1;
  });
  EXPECT_EQ(r, (UINT)ID_SAVE);

  // a click on the owner's client area, away from the menu: cancelled and not delivered
  g_log.clear();
  r = track(TPM_RETURNCMD, [&](int n) {
    // The point lies in the owner's client area but left of the menu, which opens at x = 200.
    if (n == 0) hl::click(130, 300);
    return false;
  });
  EXPECT_EQ(r, 0u);
  hl::pump();
  EXPECT_EQ(count(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(count(WM_COMMAND), 0);
  EXPECT_TRUE(popups().empty());
  // An open menu holds the mouse capture. Had it been kept after closing, later clicks would not
  // reach their windows.
  EXPECT_EQ(GetCapture(), nullptr);
  // after the menu, the same click reaches the window
  hl::click(130, 300);
  hl::pump();
  EXPECT_EQ(count(WM_LBUTTONDOWN), 1);

  // clicks on a separator or a grayed item keep the menu open
  r = track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) {
      POINT p = center(item_rect(menu_, 1));
      hl::click(p.x, p.y);
    } else if (n == 1) {
      POINT p = center(item_rect(menu_, 3));
      hl::click(p.x, p.y);
    } else if (n == 2) {
      // Looked at one step after each click, so the menu has had the chance to react to the
      // separator and to the grayed item.
      EXPECT_EQ(popups().size(), 1u);
      POINT p = center(item_rect(menu_, 5));
      hl::click(p.x, p.y);
    }
    return n < 3;
  });
  EXPECT_EQ(r, (UINT)ID_CLOSE);
}

TEST_F(Menu, RightButtonOnlyWithItsFlag) {
  // The same script serves both runs. Where the right button counts, the menu closes at step 0 and
  // the Esc of step 3 is not needed; where it is ignored, that Esc is what ends the loop.
  auto right_click_first = [&](int n) {
    if (n == 0) {
      POINT p = center(item_rect(menu_, 0));
      hl::move(p.x, p.y);
      hl::click(p.x, p.y, 1);
    } else if (n == 3) {
      hl::press(VK_ESCAPE);
    }
    return n < 4;
  };
  EXPECT_EQ(track(TPM_RETURNCMD | TPM_RIGHTBUTTON, right_click_first), (UINT)ID_OPEN);
  EXPECT_EQ(track(TPM_RETURNCMD | TPM_LEFTBUTTON, right_click_first), 0u);  // ignored, then Esc
}

TEST_F(Menu, SubmenuByRightArrowAndByHover) {
  UINT r = track(TPM_RETURNCMD, [&](int n) {
    switch (n) {
      // Nothing is highlighted at first, so the first Up goes to the last item at position 5 and
      // the second to the sub-menu at 4.
      case 0: hl::press(VK_UP); hl::press(VK_UP); break;  // the pop-up item
      case 1: hl::press(VK_RIGHT); break;
      // Each step checks what the key of the step before it did: Right opened a second window, and
      // Left closed it again.
      case 2: EXPECT_EQ(popups().size(), 2u); hl::press(VK_LEFT); break;
      case 3: EXPECT_EQ(popups().size(), 1u); hl::press(VK_RIGHT); break;
      case 4: hl::press(VK_DOWN); break;
      case 5: hl::press(VK_RETURN); break;
    }
    return n < 6;
  });
  EXPECT_EQ(r, (UINT)ID_SUB2);
  // WM_INITMENUPOPUP named the sub-menu and its place in the parent
  int subs = 0;
  for (auto& m : g_log)
    if (m.msg == WM_INITMENUPOPUP && (HMENU)m.wp == sub_) {
      ++subs;
      EXPECT_EQ(LOWORD(m.lp), 4);
    }
  // Opened twice, by the Right of step 1 and again by the one of step 3.
  EXPECT_EQ(subs, 2);

  g_log.clear();
  r = track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) {
      POINT p = center(item_rect(menu_, 4));
      hl::move(p.x, p.y);
    } else if (n == 1) {
      EXPECT_EQ(popups().size(), 2u);  // opened by hovering
      POINT p = center(item_rect(sub_, 0));
      hl::move(p.x, p.y);
      hl::click(p.x, p.y);
    }
    return n < 2;
  });
  EXPECT_EQ(r, (UINT)ID_SUB1);
  // One for the sub-menu and one for the menu itself.
  EXPECT_EQ(count(WM_UNINITMENUPOPUP), 2);
}

TEST_F(Menu, OwnerDrawItemsAreMeasuredAndDrawn) {
  HMENU od = CreatePopupMenu();
  AppendMenuA(od, MF_OWNERDRAW, 301, (LPCSTR)(uintptr_t)0x51);
  AppendMenuA(od, MF_OWNERDRAW | MF_GRAYED, 302, (LPCSTR)(uintptr_t)0x52);
  AppendMenuA(od, MF_OWNERDRAW | MF_CHECKED, 303, (LPCSTR)(uintptr_t)0x53);
  std::vector<DRAWITEMSTRUCT> after_down;
  RECT first{};
  UINT r = with_script(
      [&](int n) {
        if (n == 0) {
          first = item_rect(od, 0);
          // Drops the first painting, so that after_down holds only what the Down key caused to be
          // redrawn.
          g_draws.clear();
          hl::press(VK_DOWN);
        } else if (n == 1) {
          after_down = g_draws;
          hl::press(VK_RETURN);
        }
        return n < 2;
      },
      [&] { return (UINT)TrackPopupMenu(od, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr); });
  EXPECT_EQ(r, 301u);
  // Exactly one request for each item, in menu order, which is why the checks below can use fixed
  // indexes.
  ASSERT_EQ(g_measures.size(), 3u);
  EXPECT_EQ(g_measures[0].CtlType, (UINT)ODT_MENU);
  EXPECT_EQ(g_measures[1].itemID, 302u);
  EXPECT_EQ(g_measures[2].itemData, 0x53u);
  // the size asked for is the item's height
  EXPECT_EQ(first.bottom - first.top, 24);
  // highlighting the first item redrew it selected
  bool selected = false;
  for (auto& d : after_down)
    if (d.itemID == 301 && (d.itemState & ODS_SELECTED)) {
      selected = true;
      EXPECT_EQ(d.CtlType, (UINT)ODT_MENU);
      EXPECT_EQ(d.itemData, 0x51u);
      // For menus this field carries the menu handle instead of a window.
      EXPECT_EQ(d.hwndItem, (HWND)od);
    }
  EXPECT_TRUE(selected);
  DestroyMenu(od);
}

TEST_F(Menu, OwnerDrawStatesOnFirstPaint) {
  HMENU od = CreatePopupMenu();
  AppendMenuA(od, MF_OWNERDRAW | MF_GRAYED, 302, nullptr);
  AppendMenuA(od, MF_OWNERDRAW | MF_CHECKED, 303, nullptr);
  with_script(keys({VK_ESCAPE}), [&] { return TrackPopupMenu(od, TPM_RETURNCMD, 150, 150, 0, owner_, nullptr); });
  UINT s302 = 0, s303 = 0;
  // Collects the states over all draws of an item, so a single draw of the grayed item as selected
  // would make the check fail.
  for (auto& d : g_draws) {
    if (d.itemID == 302) s302 |= d.itemState;
    if (d.itemID == 303) s303 |= d.itemState;
  }
  EXPECT_TRUE(s302 & ODS_GRAYED);
  EXPECT_FALSE(s302 & ODS_SELECTED);
  EXPECT_TRUE(s303 & ODS_CHECKED);
  DestroyMenu(od);
}

TEST_F(Menu, QuitEndsTheLoopAndIsPostedAgain) {
  UINT r = track(TPM_RETURNCMD, [](int n) {
    if (n == 0) hl::press(VK_DOWN);
    // The quit message is taken out by the menu's loop. It has to be posted again, or the
    // program's outer loop would not learn that it should end.
    if (n == 1) PostQuitMessage(6);
    return n < 2;
  });
  EXPECT_EQ(r, 0u);
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(count(WM_EXITMENULOOP), 1);
  MSG m;
  // Taking the message out also keeps it from ending the pump of a later test. The exit code must
  // have survived the second posting.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 6u);
}

TEST_F(Menu, EndMenuAndNestedTrackingRefused) {
  // Starts as TRUE, so that FALSE afterwards shows that the inner call ran and was refused.
  BOOL nested = TRUE;
  UINT r = track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) nested = TrackPopupMenu(sub_, TPM_RETURNCMD, 0, 0, 0, owner_, nullptr);
    if (n == 1) EndMenu();
    return n < 2;
  });
  EXPECT_EQ(r, 0u);
  EXPECT_FALSE(nested);
  EXPECT_FALSE(EndMenu());  // nothing open
  EXPECT_FALSE(TrackPopupMenu(menu_, TPM_RETURNCMD, 0, 0, 0, (HWND)(uintptr_t)0x7777, nullptr));
}

TEST_F(Menu, AlignmentAndWorkArea) {
  struct Case {
    UINT flags;
    int x, y;
    int want_left, want_top;  // -1: right/bottom edge at x/y; -2: centred on x/y
  } cases[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, 300, 300, 300, 300},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 300, 300, -1, -1},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, 300, 300, -2, -2},
  };
  for (auto& c : cases) {
    // Left empty when no menu window is found. The width check below then stops the test before
    // the positions are compared.
    RECT got{};
    track(c.flags | TPM_RETURNCMD, [&](int n) {
      if (n == 0) {
        auto p = popups();
        if (!p.empty()) GetWindowRect(p[0], &got);
        hl::press(VK_ESCAPE);
      }
      return n < 1;
    }, c.x, c.y);
    int w = got.right - got.left, h = got.bottom - got.top;
    ASSERT_GT(w, 0);
    // Turns the marker into a position. With a width of 120 at x = 300, right alignment expects a
    // left edge of 180 and centring one of 240.
    int left = c.want_left == -1 ? c.x - w : c.want_left == -2 ? c.x - w / 2 : c.want_left;
    int top = c.want_top == -1 ? c.y - h : c.want_top == -2 ? c.y - h / 2 : c.want_top;
    EXPECT_EQ(got.left, left) << c.flags;
    EXPECT_EQ(got.top, top) << c.flags;
  }
  // near the bottom-right corner the menu stays on the work area
  RECT wa;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
  RECT got{};
  track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) {
      auto p = popups();
      if (!p.empty()) GetWindowRect(p[0], &got);
      DWORD ex = p.empty() ? 0 : (DWORD)GetWindowLongA(p[0], GWL_EXSTYLE);
      // A menu has to lie above ordinary windows, so its window must be topmost.
      EXPECT_TRUE(ex & WS_EX_TOPMOST);
      hl::press(VK_ESCAPE);
    }
    return n < 1;
  }, wa.right - 5, wa.bottom - 5);
  EXPECT_LE(got.right, wa.right);
  EXPECT_LE(got.bottom, wa.bottom);
  // An empty rectangle would pass both limits above, so this makes sure that a menu was really
  // measured.
  EXPECT_GT(got.right - got.left, 0);
}

TEST_F(Menu, ScreenshotOfAnOpenMenu) {
  std::string path = shots_dir() + "/menu_open.png";
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) {
      POINT p = center(item_rect(menu_, 4));
      hl::move(p.x, p.y);
    } else if (n == 1) {
      hl::press(VK_DOWN);  // the sub-menu's first item
    } else if (n == 2) {
      auto p = popups();
      EXPECT_EQ(p.size(), 2u);
      EXPECT_TRUE(hl::capture_screen(path));
      HWND main = nullptr;
      // A menu window keeps its menu handle in its user data, which tells the main menu from its
      // sub-menu without relying on their order.
      for (HWND x : p)
        if ((HMENU)GetWindowLongPtrA(x, GWLP_USERDATA) == menu_) main = x;
      if (main) hl::window_pixels(main, &px, &w, &h);
      // One Esc closes only the innermost menu, so two are needed with the sub-menu open.
      hl::press(VK_ESCAPE);
      hl::press(VK_ESCAPE);
    }
    return n < 3;
  });
  ASSERT_GT(w * h, 0);
  // the highlighted pop-up item is drawn in the highlight colour
  COLORREF hc = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF stores blue in the high byte and red in the low one, while the pixels have red
  // high. The channels are therefore put together anew instead of compared as they are.
  uint32_t want = 0xFF000000u | (GetRValue(hc) << 16) | (GetGValue(hc) << 8) | GetBValue(hc);
  int hits = 0;
  for (uint32_t p : px) hits += (p | 0xFF000000u) == want;
  EXPECT_GT(hits, 200);
}

// ---- the system menu ---------------------------------------------------------------------
TEST_F(Menu, SystemMenuWithCloseDisabled) {
  HMENU sys = GetSystemMenu(owner_, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetSystemMenu(owner_, FALSE), sys);  // the window's own copy
  EXPECT_EQ(GetMenuItemCount(sys), 7);
  EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), (UINT)-1);
  EXPECT_NE(GetMenuState(sys, SC_MOVE, MF_BYCOMMAND), (UINT)-1);
  // The return value is the earlier state, so this also shows that Close was enabled before.
  EXPECT_EQ(EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);

  RECT wr;
  GetWindowRect(owner_, &wr);
  int b = GetSystemMetrics(SM_CXFRAME);
  POINT close{wr.right - b - GetSystemMetrics(SM_CXSIZE) / 2, wr.top + b + GetSystemMetrics(SM_CYCAPTION) / 2};
  // Fatal, because a click that missed the close box would make the checks for a missing close
  // pass for the wrong reason.
  ASSERT_EQ(SendMessageA(owner_, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
  hl::click(close.x, close.y);
  hl::pump();
  hl::key_down(VK_MENU);
  hl::press(VK_F4);
  hl::key_up(VK_MENU);
  hl::pump();
  EXPECT_TRUE(IsWindow(owner_));
  // The low four bits of a system command are used by the system itself and have to be masked off
  // before comparing.
  for (auto& m : g_log) EXPECT_FALSE(m.msg == WM_SYSCOMMAND && (m.wp & 0xFFF0) == SC_CLOSE);
  EXPECT_EQ(count(WM_CLOSE), 0);

  // a window without a system menu has none
  HWND plain = CreateWindowExA(0, "MenuOwner", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetSystemMenu(plain, FALSE), nullptr);
  DestroyWindow(plain);

  // reverting gives the standard menu back: the close box closes again
  EXPECT_EQ(GetSystemMenu(owner_, TRUE), nullptr);
  // Reverting destroys the window's own copy, so the old handle is dead and a new one has to be
  // fetched.
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(owner_, FALSE);
  hl::click(wr.left + 100, wr.top + 150);  // elsewhere, so that the next click is not a double click
  EXPECT_EQ(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  hl::click(close.x, close.y);
  hl::pump();
  EXPECT_EQ(count(WM_CLOSE), 1);
  // Default handling of WM_CLOSE destroyed the window, which is why TearDown asks IsWindow first.
  EXPECT_FALSE(IsWindow(owner_));
  EXPECT_FALSE(IsMenu(fresh));  // destroyed with its window
}

TEST_F(Menu, SystemMenuFromTheKeyboardSendsSysCommand) {
  // Alt+Space opens it; "最小化(&N)" is chosen by its mnemonic
  g_script = nullptr;
  hl::key_down(VK_MENU);
  hl::press(VK_SPACE);
  hl::key_up(VK_MENU);
  g_tick = 0;
  g_script = [](int n) {
    if (n == 0) hl::press('N');
    return n < 1;
  };
  // Here a key message opens the menu from within the pump, so the timer that plays the script is
  // started by hand. The step counter has to be back at 0 before that.
  UINT_PTR t = SetTimer(nullptr, 0, 5, script_timer);
  // Returns only after the menu has closed, since the menu's loop runs inside the handling of the
  // key.
  hl::pump();
  KillTimer(nullptr, t);
  g_script = nullptr;
  hl::pump();
  bool minimized = false;
  for (auto& m : g_log) minimized = minimized || (m.msg == WM_SYSCOMMAND && m.wp == SC_MINIMIZE);
  EXPECT_TRUE(minimized);
  EXPECT_TRUE(IsIconic(owner_));
}

// ---- the menu bar -------------------------------------------------------------------------
TEST_F(Menu, MenuBarTakesNonClientRowsAndOpensOnClickAndF10) {
  RECT before;
  GetClientRect(owner_, &before);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 501, "新建(&N)");
  AppendMenuA(file, MF_STRING, 502, "退出(&X)");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "文件(&F)");
  AppendMenuA(bar, MF_STRING, 503, "帮助(&H)");
  // The window now owns the bar and destroys it with itself, so it is not destroyed separately
  // while attached.
  ASSERT_TRUE(SetMenu(owner_, bar));
  EXPECT_EQ(GetMenu(owner_), bar);
  RECT after;
  GetClientRect(owner_, &after);
  // The window keeps its outer size, so the bar's row is taken from the client area.
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  RECT adj{0, 0, 100, 100}, adj_nomenu{0, 0, 100, 100};
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, TRUE, 0);
  AdjustWindowRectEx(&adj_nomenu, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // Room for the bar is added on top, which makes adj.top the smaller of the two. The difference
  // taken this way round is positive.
  EXPECT_EQ(adj_nomenu.top - adj.top, GetSystemMetrics(SM_CYMENU));
  ASSERT_TRUE(DrawMenuBar(owner_));

  RECT title{};
  ASSERT_TRUE(GetMenuItemRect(owner_, bar, 0, &title));
  POINT tp = center(title);
  EXPECT_EQ(SendMessageA(owner_, WM_NCHITTEST, 0, MAKELPARAM(tp.x, tp.y)), HTMENU);
  hl::pump();
  hl::capture_window(owner_, shots_dir() + "/menu_bar.png");

  // a click on "文件" opens its menu; a click on "退出" chooses it
  g_tick = 0;
  g_script = [&](int n) {
    if (n == 0) {
      // The bar is part of the window's frame and not a menu window, so only the opened drop-down
      // is counted.
      EXPECT_EQ(popups().size(), 1u);
      POINT p = center(item_rect(file, 1));
      hl::move(p.x, p.y);
      hl::click(p.x, p.y);
    }
    return n < 1;
  };
  UINT_PTR t = SetTimer(nullptr, 0, 5, script_timer);
  hl::click(tp.x, tp.y);
  hl::pump();
  KillTimer(nullptr, t);
  hl::pump();
  EXPECT_TRUE(popups().empty());
  ASSERT_EQ(count(WM_COMMAND), 1);
  for (auto& m : g_log) {
    if (m.msg == WM_COMMAND) {
      EXPECT_EQ(LOWORD(m.wp), 502);
    }
    if (m.msg == WM_ENTERMENULOOP) {
      EXPECT_EQ(m.wp, (WPARAM)FALSE);  // not a pop-up menu
    }
    if (m.msg == WM_INITMENU) {
      EXPECT_EQ((HMENU)m.wp, bar);
    }
  }
  EXPECT_EQ(count(WM_INITMENUPOPUP), 1);

  // F10, Down, Enter: the first command of the first menu
  g_log.clear();
  g_tick = 0;
  g_script = keys({VK_DOWN, VK_RETURN});
  t = SetTimer(nullptr, 0, 5, script_timer);
  // F10 only highlights the first title. The scripted Down then opens its menu on the first item,
  // and Enter chooses it.
  hl::press(VK_F10);
  hl::pump();
  KillTimer(nullptr, t);
  hl::pump();
  ASSERT_EQ(count(WM_COMMAND), 1);
  for (auto& m : g_log)
    if (m.msg == WM_COMMAND) {
      EXPECT_EQ(LOWORD(m.wp), 501);

  // Alt+H: a command right on the bar
    }
  g_log.clear();
  hl::key_down(VK_MENU);
  hl::press('H');
  hl::key_up(VK_MENU);
  hl::pump();
  // Entering the bar and posting the command may take more than one pass through the queue, so it
  // is pumped again before counting.
  hl::pump();
  ASSERT_EQ(count(WM_COMMAND), 1);
  for (auto& m : g_log)
    if (m.msg == WM_COMMAND) {
      EXPECT_EQ(LOWORD(m.wp), 503);

  // removing the bar gives the rows back; destroying the window destroys its bar
    }
  ASSERT_TRUE(SetMenu(owner_, nullptr));
  GetClientRect(owner_, &after);
  EXPECT_EQ(after.bottom, before.bottom);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 5, 5, owner_, nullptr, nullptr, nullptr);
  HMENU m = CreateMenu();
  EXPECT_FALSE(SetMenu(child, m));  // child windows have no bar
  EXPECT_EQ(GetMenu(child), nullptr);
  DestroyMenu(m);
  // Attached once more, so that destroying the window has a bar to take with it.
  ASSERT_TRUE(SetMenu(owner_, bar));
  DestroyWindow(owner_);
  EXPECT_FALSE(IsMenu(bar));
}

// ---- the edit's menu ------------------------------------------------------------------------
TEST_F(Menu, EditContextMenuCutsTheSelection) {
  HWND edit = CreateWindowExA(0, "Edit", "黄金白银", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, owner_,
                              (HMENU)7, nullptr, nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  // Positions count bytes here, so 0 to 4 covers two characters.
  SendMessageA(edit, EM_SETSEL, 0, 4);  // "黄金"
  RECT er;
  GetWindowRect(edit, &er);
  POINT p = center(er);
  // a right click opens the menu; "剪切(&T)" cuts
  g_tick = 0;
  g_script = keys({'T'});
  UINT_PTR t = SetTimer(nullptr, 0, 5, script_timer);
  hl::click(p.x, p.y, 1);
  hl::pump();
  KillTimer(nullptr, t);
  char buf[32];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "白银");
  ASSERT_TRUE(OpenClipboard(owner_));
  HANDLE h = GetClipboardData(CF_TEXT);
  // The clipboard keeps ownership of this memory, so it is locked, copied into a string and
  // unlocked, but not freed.
  std::string clip = h ? (const char*)GlobalLock(h) : "";
  if (h) GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(clip, "黄金");
  EXPECT_EQ(count(WM_CONTEXTMENU), 0);  // the edit handled it itself

  // without a selection Cut is grayed: 'T' does nothing, Esc closes; then Select All
  SendMessageA(edit, EM_SETSEL, 0, 0);
  g_tick = 0;
  g_script = keys({'T', 0, VK_ESCAPE});
  t = SetTimer(nullptr, 0, 5, script_timer);
  // Sent instead of posted, so the menu opens and closes within this call and no pump is needed
  // before the timer is stopped.
  SendMessageA(edit, WM_CONTEXTMENU, (WPARAM)edit, MAKELPARAM(p.x, p.y));
  KillTimer(nullptr, t);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "白银");
  g_tick = 0;
  g_script = keys({'A'});
  t = SetTimer(nullptr, 0, 5, script_timer);
  hl::key_down(VK_SHIFT);
  hl::press(VK_F10);  // the keyboard's way to the menu
  hl::key_up(VK_SHIFT);
  hl::pump();
  KillTimer(nullptr, t);
  g_script = nullptr;
  DWORD s = 0, e = 0;
  SendMessageA(edit, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  EXPECT_EQ(s, 0u);
  // Select All covers all 4 bytes. This selection stays in place and is what the Delete cases
  // below act on.
  EXPECT_EQ(e, 4u);
  // Delete (mnemonic D) with everything selected empties it; read-only greys it
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  g_tick = 0;
  g_script = keys({'D', 0, VK_ESCAPE});
  t = SetTimer(nullptr, 0, 5, script_timer);
  // A position of -1 stands for a menu asked for by keyboard, where there is no mouse point to
  // use.
  SendMessageA(edit, WM_CONTEXTMENU, (WPARAM)edit, -1);
  KillTimer(nullptr, t);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "白银");
  // The same key on the same selection now empties the edit, so it was the read-only state alone
  // that held it back.
  SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
  g_tick = 0;
  g_script = keys({'D'});
  t = SetTimer(nullptr, 0, 5, script_timer);
  SendMessageA(edit, WM_CONTEXTMENU, (WPARAM)edit, -1);
  KillTimer(nullptr, t);
  g_script = nullptr;
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  DestroyWindow(edit);
}

// ---- layout, exclusion, WM_MENUCHAR, robustness ---------------------------------------------
TEST_F(Menu, BreaksStartColumnsAndExcludedRectIsAvoided) {
  HMENU cols = CreatePopupMenu();
  AppendMenuA(cols, MF_STRING, 1, "一");
  AppendMenuA(cols, MF_STRING, 2, "二");
  AppendMenuA(cols, MF_STRING | MF_MENUBARBREAK, 3, "三");
  RECT r0{}, r1{}, r2{};
  // The point passed below, (260, 260), lies inside this rectangle, so a menu opened there without
  // regard to it would cover it.
  TPMPARAMS tp{sizeof tp, {250, 250, 400, 280}};
  RECT wnd{};
  with_script(
      [&](int n) {
        if (n == 0) {
          GetMenuItemRect(owner_, cols, 0, &r0);
          GetMenuItemRect(owner_, cols, 1, &r1);
          GetMenuItemRect(owner_, cols, 2, &r2);
          auto p = popups();
          if (!p.empty()) GetWindowRect(p[0], &wnd);
          hl::press(VK_ESCAPE);
        }
        return n < 1;
      },
      [&] { return TrackPopupMenuEx(cols, TPM_RETURNCMD | TPM_VERTICAL, 260, 260, owner_, &tp); });
  EXPECT_EQ(r1.top, r0.bottom);  // one under the other
  EXPECT_EQ(r2.top, r0.top);     // a new column at the top
  // The same as at or beyond the right edge of the first column.
  EXPECT_GT(r2.left, r0.right - 1);
  // the menu does not cover the excluded rectangle
  bool overlap = wnd.left < tp.rcExclude.right && tp.rcExclude.left < wnd.right && wnd.top < tp.rcExclude.bottom &&
                 tp.rcExclude.top < wnd.bottom;
  EXPECT_FALSE(overlap);
  // Without this, a menu that was not found would leave an empty rectangle, which overlaps nothing
  // and would pass the check above.
  EXPECT_GT(wnd.right - wnd.left, 0);
  DestroyMenu(cols);
}

TEST_F(Menu, UnknownMnemonicAsksTheOwner) {
  // The hook only looks and cannot answer. The reply still comes from the default handling at the
  // end of owner_proc.
  g_on_msg = [](HWND, UINT m, WPARAM wp, LPARAM) {
    if (m == WM_MENUCHAR) {
      // The key is 'Z', but without Shift the owner is told the character, which is lower case.
      EXPECT_EQ(LOWORD(wp), 'z');
    }
  };
  // the owner's default answer (0) ignores the key; Esc then cancels
  EXPECT_EQ(track(TPM_RETURNCMD, keys({'Z', VK_ESCAPE})), 0u);
  // an owner that answers MNC_EXECUTE with position 5 chooses that item
  HMENU seen = nullptr;
  WNDPROC old = (WNDPROC)GetWindowLongPtrA(owner_, GWLP_WNDPROC);
  // A window procedure cannot be a lambda with captures, so the local is reached through a static
  // pointer.
  static HMENU* s_seen;
  s_seen = &seen;
  SetWindowLongPtrA(owner_, GWLP_WNDPROC,
                    (LONG_PTR)+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                      if (m == WM_MENUCHAR) {
                        *s_seen = (HMENU)lp;
                        // The action goes into the high word and the item's position, not its
                        // command, into the low one. Position 5 is the close item.
                        return MAKELRESULT(5, MNC_EXECUTE);
                      }
                      return owner_proc(h, m, wp, lp);
                    });
  EXPECT_EQ(track(TPM_RETURNCMD, keys({'Z'})), (UINT)ID_CLOSE);
  EXPECT_EQ(seen, menu_);
  // Put back before the local behind the static pointer goes out of scope and before TearDown
  // destroys the window.
  SetWindowLongPtrA(owner_, GWLP_WNDPROC, (LONG_PTR)old);
}

TEST_F(Menu, MenuDestroyedWhileOpenEndsCleanly) {
  UINT r = track(TPM_RETURNCMD, [&](int n) {
    if (n == 0) hl::press(VK_DOWN);
    if (n == 1) DestroyMenu(menu_);
    // These keys arrive at a menu whose handle is already dead. They must neither choose a command
    // nor open the destroyed sub-menu.
    if (n == 2) hl::press(VK_DOWN), hl::press(VK_RETURN), hl::press(VK_RIGHT);
    if (n == 3) hl::press(VK_ESCAPE);
    return n < 4;
  });
  EXPECT_EQ(r, 0u);
  EXPECT_TRUE(popups().empty());
  // TearDown will call DestroyMenu on this handle again, which is refused for a destroyed menu.
  EXPECT_FALSE(IsMenu(menu_));
  EXPECT_FALSE(IsMenu(sub_));
}

TEST_F(Menu, BarSwitchesMenusByArrowAndHover) {
  HMENU bar = CreateMenu(), a = CreatePopupMenu(), b = CreatePopupMenu();
  AppendMenuA(a, MF_STRING, 601, "甲");
  AppendMenuA(b, MF_STRING, 602, "乙一");
  AppendMenuA(b, MF_STRING, 603, "乙二");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)a, "&A");
  AppendMenuA(bar, MF_POPUP, (UINT_PTR)b, "&B");
  ASSERT_TRUE(SetMenu(owner_, bar));
  hl::pump();
  RECT ta{}, tb{};
  GetMenuItemRect(owner_, bar, 0, &ta);
  GetMenuItemRect(owner_, bar, 1, &tb);
  // F10, Down opens "A"; Right moves to "B" with its first item; Down, Enter: 603
  g_tick = 0;
  // One key for each step. Right closes the first menu and opens the second with its first item
  // highlighted, so one more Down reaches 603 and not 602.
  g_script = keys({VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
  UINT_PTR t = SetTimer(nullptr, 0, 5, script_timer);
  hl::press(VK_F10);
  hl::pump();
  KillTimer(nullptr, t);
  hl::pump();
  std::vector<WORD> cmds;
  for (auto& m : g_log)
    if (m.msg == WM_COMMAND) cmds.push_back(LOWORD(m.wp));
  EXPECT_EQ(cmds, std::vector<WORD>{603});

  // a click on "A", then hovering "B" switches the open menu; a click outside ends it
  g_log.clear();
  std::vector<HMENU> open;
  g_tick = 0;
  g_script = [&](int n) {
    if (n == 0) {
      hl::move(center(tb).x, center(tb).y);
    } else if (n == 1) {
      for (HWND p : popups()) open.push_back((HMENU)GetWindowLongPtrA(p, GWLP_USERDATA));
      // Below the open menu but still within the owner, which reaches down to y = 400.
      hl::click(center(tb).x, 380);
    }
    return n < 2;
  };
  t = SetTimer(nullptr, 0, 5, script_timer);
  hl::click(center(ta).x, center(ta).y);
  hl::pump();
  KillTimer(nullptr, t);
  g_script = nullptr;
  // Only the second menu is open, so hovering replaced the first instead of adding to it.
  EXPECT_EQ(open, std::vector<HMENU>{b});
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(count(WM_COMMAND), 0);
  int inits = 0;
  for (auto& m : g_log) inits += m.msg == WM_INITMENUPOPUP;
  // Each of the two menus was opened once, so the hover did not open its menu again.
  EXPECT_EQ(inits, 2);
}

TEST_F(Menu, RightClickOnTheCaptionOpensTheSystemMenu) {
  RECT wr;
  GetWindowRect(owner_, &wr);
  // Far enough to the right to miss the icon at the caption's left end. The assertion that follows
  // makes sure that the point counts as caption.
  POINT cap{wr.left + 120, wr.top + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  ASSERT_EQ(SendMessageA(owner_, WM_NCHITTEST, 0, MAKELPARAM(cap.x, cap.y)), HTCAPTION);
  HMENU shown = nullptr;
  g_tick = 0;
  g_script = [&](int n) {
    if (n == 0) {
      auto p = popups();
      if (!p.empty()) shown = (HMENU)GetWindowLongPtrA(p[0], GWLP_USERDATA);
      hl::press('X');  // 最大化(&X)
    }
    return n < 1;
  };
  UINT_PTR t = SetTimer(nullptr, 0, 5, script_timer);
  hl::click(cap.x, cap.y, 1);
  hl::pump();
  KillTimer(nullptr, t);
  g_script = nullptr;
  hl::pump();
  EXPECT_EQ(shown, GetSystemMenu(owner_, FALSE));
  // The right click first becomes a WM_CONTEXTMENU to the owner, and the default handling of that
  // message opens the system menu.
  EXPECT_EQ(count(WM_CONTEXTMENU), 1);
  EXPECT_TRUE(IsZoomed(owner_));
  // opened again while maximized, it greys Maximize and offers Restore
  g_tick = 0;
  g_script = keys({VK_ESCAPE});
  t = SetTimer(nullptr, 0, 5, script_timer);
  hl::key_down(VK_MENU);
  hl::press(VK_SPACE);
  hl::key_up(VK_MENU);
  hl::pump();
  KillTimer(nullptr, t);
  g_script = nullptr;
  // Read after the menu was shown, since opening it is what brings its items into line with the
  // window's state.
  HMENU sys = GetSystemMenu(owner_, FALSE);
  EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_TRUE(IsZoomed(owner_));
}

TEST(MenuBar, GivenAtCreation) {
  register_owner();
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "文件");
  // For a window that is not a child, this parameter is its menu bar. The window owns the bar from
  // then on, as the last check confirms.
  HWND with = CreateWindowExA(0, "MenuOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, bar, nullptr, nullptr);
  HWND without =
      CreateWindowExA(0, "MenuOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(with && without);
  EXPECT_EQ(GetMenu(with), bar);
  EXPECT_EQ(GetMenu(without), nullptr);
  RECT a, b;
  GetClientRect(with, &a);
  GetClientRect(without, &b);
  EXPECT_EQ(b.bottom - a.bottom, GetSystemMetrics(SM_CYMENU));
  DestroyWindow(with);
  DestroyWindow(without);
  EXPECT_FALSE(IsMenu(bar));
}

namespace {
// TRUE for WM_INITDIALOG lets the system set the first focus, and FALSE for the rest leaves the
// messages to the default dialog handling.
INT_PTR CALLBACK plain_dlg_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }
// Only its address matters: it identifies the module that the resources are registered under. The
// value is not used.
int g_anchor;
}  // namespace

TEST(MenuBar, DialogTemplateMenuBecomesItsBar) {
  HMODULE mod = plat::resource_module_for((const void*)&g_anchor);
  plat::MenuTemplate mt;
  mt.popup("文件").item("退出", 101).end();
  plat::resource_add(mod, RT_MENU, MAKEINTRESOURCEA(310), mt.bytes());
  // Builds the same dialog with or without a menu, 0 meaning none, so that differences in size can
  // come only from the bar.
  auto make = [](WORD menu) {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 80, "菜单对话框");
    if (menu) t.menu(menu);
    return t.bytes();
  };
  // Both buffers stay alive for the whole test. The second dialog is created straight from this
  // memory, while the first is found by its resource name.
  auto with_bytes = make(310), without_bytes = make(0);
  plat::resource_add(mod, RT_DIALOG, "MENUDLG", with_bytes);
  HWND with = CreateDialogParamA(mod, "MENUDLG", nullptr, plain_dlg_proc, 0);
  HWND without = CreateDialogIndirectParamA(mod, (LPCDLGTEMPLATE)without_bytes.data(), nullptr, plain_dlg_proc, 0);
  ASSERT_TRUE(with && without);
  HMENU bar = GetMenu(with);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 101u);
  EXPECT_EQ(GetMenu(without), nullptr);
  // the client area is the template's size with or without the bar
  RECT a, b, wa, wb;
  GetClientRect(with, &a);
  GetClientRect(without, &b);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.bottom, b.bottom);
  GetWindowRect(with, &wa);
  GetWindowRect(without, &wb);
  // Since the client areas are equal, the bar has to make the whole window taller, by exactly one
  // menu row.
  EXPECT_EQ((wa.bottom - wa.top) - (wb.bottom - wb.top), GetSystemMetrics(SM_CYMENU));
  DestroyWindow(with);
  DestroyWindow(without);
  EXPECT_FALSE(IsMenu(bar));
}

namespace {
// Pixels of colour `c` inside the close box of top-level window `h`.
int close_box_pixels(HWND h, COLORREF c) {
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  // A failed capture gives -1, so it cannot be taken for a count of no matching pixels.
  if (!hl::window_pixels(h, &px, &w, &hh)) return -1;
  RECT wr;
  GetWindowRect(h, &wr);
  int b = GetSystemMetrics(SM_CXFRAME), bw = GetSystemMetrics(SM_CXSIZE), ch = GetSystemMetrics(SM_CYCAPTION);
  // Swaps red and blue to match the pixel layout: 0x332211 becomes 0x112233.
  uint32_t want = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  int n = 0;
  // Covers one button width at the right end of the caption, inside the frame. The limits are
  // clipped so that a very small window does not lead to reads outside the array.
  for (int y = b; y < std::min(hh, b + ch); ++y)
    for (int x = std::max(0, w - b - bw); x < w - b; ++x)
      if ((px[(size_t)y * w + x] & 0xFFFFFF) == want) ++n;
  return n;
}
}  // namespace

TEST(CaptionButtons, CloseGlyphGreysWithTheSystemMenuItem) {
  register_owner();
  HWND h = CreateWindowExA(0, "MenuOwner", "按钮", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(h);
  hl::pump();
  int dark = close_box_pixels(h, GetSysColor(COLOR_BTNTEXT));
  EXPECT_GT(dark, 10);  // the cross is drawn
  EXPECT_EQ(close_box_pixels(h, GetSysColor(COLOR_GRAYTEXT)), 0);
  // Changes the menu item only. The caption is not repainted by this, hence the forced frame
  // redraw on the next line.
  EnableMenuItem(GetSystemMenu(h, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  hl::pump();
  EXPECT_EQ(close_box_pixels(h, GetSysColor(COLOR_BTNTEXT)), 0);
  // Exactly as many gray pixels as there were dark ones: the same cross in another colour.
  EXPECT_EQ(close_box_pixels(h, GetSysColor(COLOR_GRAYTEXT)), dark);
  DestroyWindow(h);
}
