// Creation, show, resize and destruction sequences; subclassing; window state.
#include "msgrec.h"

using namespace msgrec;

namespace {

// Registers the class and creates a top-level window at (100, 100), 400 x 300. Tests below count
// on these numbers and on the title "top", for instance when they restore the window or find it by
// name.
HWND make_top(const char* cls, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, DWORD ex = 0) {
  register_class(cls);
  return CreateWindowExA(ex, cls, "top", style, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

// Creates its window directly rather than through make_top, so that the flush falls between
// registering the class and creating the window, and the record holds the creation alone.
TEST(UserSeq, CreateVisibleOverlapped) {
  register_class("SeqTop");
  flush();
  HWND h = CreateWindowExA(0, "SeqTop", "title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  // Activation is nested in the show: its messages come after WM_WINDOWPOSCHANGING and before
  // WM_WINDOWPOSCHANGED.
  EXPECT_TRUE(matches(take(), create_top_seq(h) +
                                   std::vector<Msg>{{WM_SIZE, sent | wparam, SIZE_RESTORED},
                                                    {WM_MOVE, sent},
                                                    {WM_SHOWWINDOW, sent | wparam, 1},
                                                    {WM_WINDOWPOSCHANGING, sent}} +
                                   activate_seq(true, h) + std::vector<Msg>{{WM_WINDOWPOSCHANGED, sent}}));
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_TRUE(IsWindowVisible(h));
  char buf[32];
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "title");
  // client area = window less frame and caption
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.right - wr.left, 400);
  // The frame is taken off on both sides, and the caption once from the height.
  EXPECT_EQ(cr.right, 400 - 2 * GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(cr.bottom, 300 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
  // the first read gives the paint of the new window
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)WM_PAINT);
  EXPECT_EQ(m.hwnd, h);
  DestroyWindow(h);
}

TEST(UserSeq, ChildCreateNotifiesParentAndFailsWithoutParent) {
  HWND top = make_top("SeqParent");
  register_class("SeqChild");
  flush();
  // For a child window the menu argument carries the control id, here 7. The same 7 comes back in
  // the high word of WM_PARENTNOTIFY and from GetDlgCtrlID.
  HWND c = CreateWindowExA(0, "SeqChild", "", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, top, (HMENU)7, nullptr, nullptr);
  ASSERT_TRUE(c);
  EXPECT_TRUE(matches(take(), create_child_seq(c) + std::vector<Msg>{
                               {WM_SIZE, sent | lparam, 0, MAKELPARAM(50, 40), c},
                               {WM_MOVE, sent | lparam, 0, MAKELPARAM(10, 20), c},
                               {WM_PARENTNOTIFY, sent | wparam | lparam, MAKEWPARAM(WM_CREATE, 7), (LPARAM)c, top},
                               {WM_SHOWWINDOW, sent | wparam, 1, 0, c},
                               {WM_WINDOWPOSCHANGING, sent, 0, 0, c},
                               {WM_WINDOWPOSCHANGED, sent, 0, 0, c}}));
  EXPECT_EQ(GetParent(c), top);
  EXPECT_EQ(GetDlgCtrlID(c), 7);
  EXPECT_EQ(GetDlgItem(top, 7), c);
  EXPECT_TRUE(IsChild(top, c));
  EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
  POINT p{0, 0};
  ClientToScreen(c, &p);
  POINT q{0, 0};
  ClientToScreen(top, &q);
  // A child is placed relative to the client area of its parent. It has no border here, so its
  // client corner is also its window corner, and the two client origins differ by exactly (10,
  // 20).
  EXPECT_EQ(p.x, q.x + 10);
  EXPECT_EQ(p.y, q.y + 20);
  // WS_CHILD without a parent fails
  EXPECT_FALSE(CreateWindowExA(0, "SeqChild", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  // An unknown class name fails as well, even for a style that needs no parent.
  EXPECT_FALSE(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(c));
}

TEST(UserSeq, ResizeSendsSizeAfterPosChanged) {
  HWND h = make_top("SeqResize");
  flush();
  ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  RECT cr;
  GetClientRect(h, &cr);
  // WM_SIZE carries the client size, not the 500 x 350 asked for, so the client rectangle is read
  // first to build the expected value.
  EXPECT_TRUE(matches(take(), resize_seq(h) + std::vector<Msg>{{WM_SIZE, sent | wparam | lparam, SIZE_RESTORED,
                                                                 MAKELPARAM(cr.right, cr.bottom)}}));
  EXPECT_EQ(cr.right, 500 - 2 * GetSystemMetrics(SM_CXFRAME));
  // moving only: WM_MOVE with the client corner
  ASSERT_TRUE(MoveWindow(h, 10, 20, 500, 350, TRUE));
  POINT o{0, 0};
  ClientToScreen(h, &o);
  EXPECT_TRUE(matches(take(), {{WM_WINDOWPOSCHANGING, sent},
                               {WM_WINDOWPOSCHANGED, sent},
                               {WM_MOVE, sent | lparam, 0, MAKELPARAM(o.x, o.y)}}));
  // a size below the minimum tracking size is raised to it
  SetWindowPos(h, nullptr, 0, 0, 20, 10, SWP_NOMOVE | SWP_NOZORDER);
  RECT wr;
  GetWindowRect(h, &wr);
  // The 20 asked for is less than the frame allows, so the width comes out as the system minimum.
  EXPECT_EQ(wr.right - wr.left, GetSystemMetrics(SM_CXMINTRACK));
  DestroyWindow(h);
}

TEST(UserSeq, DestroyParentFirstThenChildrenFirst) {
  HWND top = make_top("SeqDestroy");
  HWND c1 = CreateWindowExA(0, "SeqDestroy", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, (HMENU)1, nullptr, nullptr);
  // This one is a child of c1, not of top. Three levels are needed to tell the two orders apart:
  // WM_DESTROY runs from the top down, WM_NCDESTROY from the deepest window up.
  HWND c2 = CreateWindowExA(0, "SeqDestroy", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, c1, (HMENU)2, nullptr, nullptr);
  ASSERT_TRUE(c2);
  // The timer and the posted message are there to be dropped. The sleep of 20 ms further down
  // outlasts the 10 ms period, so a surviving timer would show up in the record.
  SetTimer(top, 1, 10, nullptr);
  PostMessageA(top, WM_USER, 0, 0);
  flush();
  ASSERT_TRUE(DestroyWindow(top));
  // The window is visible and active, so it is hidden and deactivated before the first WM_DESTROY.
  EXPECT_TRUE(matches(take(), std::vector<Msg>{{WM_WINDOWPOSCHANGING, sent, 0, 0, top},
                                                {WM_WINDOWPOSCHANGED, sent, 0, 0, top}} +
                                   activate_seq(false, top) + std::vector<Msg>{
                               {WM_DESTROY, sent, 0, 0, top},
                               {WM_DESTROY, sent, 0, 0, c1},
                               {WM_DESTROY, sent, 0, 0, c2},
                               {WM_NCDESTROY, sent, 0, 0, c2},
                               {WM_NCDESTROY, sent, 0, 0, c1},
                               {WM_NCDESTROY, sent, 0, 0, top}}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(c2));
  // its posted message and its timer are gone
  sleep_ms(20);
  pump();
  EXPECT_TRUE(take().empty());
  // a new window does not get the old handle back
  HWND again = make_top("SeqDestroy");
  EXPECT_NE(again, top);
  // The old handle must stay dead while the new window lives, or code that kept it would reach the
  // wrong window.
  EXPECT_FALSE(IsWindow(top));
  DestroyWindow(again);
}

TEST(UserSeq, ShowHideMinimizeMaximizeRestore) {
  HWND h = make_top("SeqShow", WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsWindowVisible(h));
  flush();
  // ShowWindow returns whether the window was visible before, not whether the call worked. That is
  // why FALSE is expected here and for SW_SHOWNA, and TRUE for the SW_HIDE at the end.
  EXPECT_FALSE(ShowWindow(h, SW_HIDE));  // hidden already: nothing happens
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_NE(GetActiveWindow(), h);  // SW_SHOWNA does not activate
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h));
  auto seen = take();
  RECT wa;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
  RECT wr;
  GetWindowRect(h, &wr);
  // The maximized window is exactly as wide as the work area, frame included.
  EXPECT_EQ(wr.right - wr.left, wa.right - wa.left);
  // Only the WM_SIZE with SIZE_MAXIMIZED is required; the rest of the sequence is left open and
  // printed if the check fails.
  bool size_max = false;
  for (auto& s : seen)
    if (s.msg == WM_SIZE && s.wp == SIZE_MAXIMIZED) size_max = true;
  EXPECT_TRUE(size_max) << dump(seen);
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  EXPECT_FALSE(IsZoomed(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.left, 100);
  EXPECT_EQ(wr.right - wr.left, 400);
  // The first field is the structure's length, which has to be set before the call.
  WINDOWPLACEMENT wp{sizeof(wp)};
  ASSERT_TRUE(GetWindowPlacement(h, &wp));
  EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWNORMAL);
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  // Drops the messages of the state changes above, so the list below is compared with the hide
  // alone.
  flush();
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_TRUE(matches(take(), {{WM_SHOWWINDOW, sent | wparam, 0},
                               {WM_WINDOWPOSCHANGING, sent},
                               {WM_WINDOWPOSCHANGED, sent},
                               {WM_NCACTIVATE, sent | optional},
                               {WM_ACTIVATE, sent | optional},
                               {WM_KILLFOCUS, sent | optional}}));
  EXPECT_FALSE(IsWindowVisible(h));
  DestroyWindow(h);
}

// ---- subclassing: three procedures chained through CallWindowProc --------------------------
namespace {
// Log of the procedures that WM_USER passed through, in call order. The second half of the test
// clears it before sending again.
std::vector<std::string> chain;
// What each subclass procedure calls next. They are null until the test stores the value returned
// by SetWindowLongPtrA.
WNDPROC prev1, prev2, prev3;
// Logs itself on the way in and adds its own decimal digit to the result on the way out. With 1,
// 10, 100 and the 1000 from base, the sum shows which procedures took part.
LRESULT CALLBACK sub1(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) chain.push_back("sub1");
  return CallWindowProcA(prev1, h, m, wp, lp) + (m == WM_USER ? 1 : 0);
}
LRESULT CALLBACK sub2(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) chain.push_back("sub2");
  return CallWindowProcA(prev2, h, m, wp, lp) + (m == WM_USER ? 10 : 0);
}
LRESULT CALLBACK sub3(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) chain.push_back("sub3");
  return CallWindowProcA(prev3, h, m, wp, lp) + (m == WM_USER ? 100 : 0);
}
// End of the chain: answers WM_USER itself and leaves everything else to the default procedure.
LRESULT CALLBACK base(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    chain.push_back("base");
    return 1000;
  }
  return DefWindowProcA(h, m, wp, lp);
}
}  // namespace

TEST(UserSeq, SubclassChainOfThree) {
  register_class("SeqSub", 0, base);
  HWND h = CreateWindowExA(0, "SeqSub", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  // Each call installs the new procedure and returns the one it replaces. The new one is in place
  // before its prev variable is assigned, so this relies on no message reaching the window in
  // between.
  prev1 = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)sub1);
  prev2 = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)sub2);
  prev3 = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)sub3);
  EXPECT_EQ(prev1, base);
  EXPECT_EQ(prev2, sub1);
  EXPECT_EQ(prev3, sub2);
  // The newest procedure runs first: 1000 from base, then 1, 10 and 100 added on the way back.
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 1111);
  EXPECT_EQ(chain, (std::vector<std::string>{"sub3", "sub2", "sub1", "base"}));
  // unhooking the newest restores the middle one
  chain.clear();
  // Putting back the value saved by sub3 takes only sub3 out, so the sum loses its 100 and becomes
  // 1011.
  SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)prev3);
  EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 1011);
  EXPECT_EQ(chain, (std::vector<std::string>{"sub2", "sub1", "base"}));
  // Subclassing changed this one window; the class still holds the procedure it was registered
  // with.
  EXPECT_EQ((WNDPROC)GetClassLongPtrA(h, GCLP_WNDPROC), base);
  DestroyWindow(h);
}

TEST(UserSeq, LongsPropsAndStyles) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  // Room for two pointer-sized values, at offsets 0 and 8. Offset 16 is the first one outside,
  // which the read further down checks.
  wc.cbWndExtra = 16;
  wc.lpszClassName = "SeqLongs";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(RegisterClassA(&wc));
  EXPECT_FALSE(RegisterClassA(&wc));  // already there
  // The class is found although the case differs, and GetClassNameA gives back the spelling used
  // at registration.
  HWND h = CreateWindowExA(0, "seqlongs", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  char cls[32];
  EXPECT_EQ(GetClassNameA(h, cls, sizeof cls), 8);
  EXPECT_STREQ(cls, "SeqLongs");
  // Returns the previous value, which starts at 0. The new value needs more than 32 bits, so a cut
  // to 32 bits would fail the next check.
  EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 0x1234567890LL), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 0x1234567890LL);
  SetWindowLongPtrA(h, 8, (LONG_PTR)h);
  EXPECT_EQ((HWND)GetWindowLongPtrA(h, 8), h);
  EXPECT_EQ(GetWindowLongPtrA(h, 16), 0);  // past the extra bytes
  flush();
  LONG st = GetWindowLongA(h, GWL_STYLE);
  SetWindowLongA(h, GWL_STYLE, st | WS_BORDER);
  // GWL_STYLE is negative, so the cast widens it with its sign to match the wParam of both
  // messages.
  EXPECT_TRUE(matches(take(), {{WM_STYLECHANGING, sent | wparam, (WPARAM)GWL_STYLE},
                               {WM_STYLECHANGED, sent | wparam, (WPARAM)GWL_STYLE}}));
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_BORDER);
  // Property names ignore case, and removing a property returns its value.
  EXPECT_TRUE(SetPropA(h, "Key", (HANDLE)5));
  EXPECT_EQ(GetPropA(h, "KEY"), (HANDLE)5);
  EXPECT_EQ(RemovePropA(h, "key"), (HANDLE)5);
  EXPECT_EQ(GetPropA(h, "Key"), nullptr);
  // SetClassLong(GCL_HCURSOR) changes the class cursor
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  SetClassLongPtrA(h, GCLP_HCURSOR, (LONG_PTR)hand);
  EXPECT_EQ((HCURSOR)GetClassLongPtrA(h, GCLP_HCURSOR), hand);
  // A class can't be unregistered while a window of it exists; the same call succeeds once the
  // window is destroyed.
  EXPECT_FALSE(UnregisterClassA("SeqLongs", nullptr));  // still has a window
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassA("SeqLongs", nullptr));
}

TEST(UserSeq, TreeEnumerationAndFind) {
  HWND top = make_top("SeqTree", WS_OVERLAPPEDWINDOW);
  HWND a = CreateWindowExA(0, "SeqTree", "a", WS_CHILD, 0, 0, 10, 10, top, (HMENU)1, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "SeqTree", "b", WS_CHILD, 0, 0, 10, 10, top, (HMENU)2, nullptr, nullptr);
  HWND a1 = CreateWindowExA(0, "SeqTree", "a1", WS_CHILD, 0, 0, 10, 10, a, (HMENU)3, nullptr, nullptr);
  // children in creation order, each below the previous one
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  std::vector<HWND> all;
  // A lambda used as a callback can't capture anything, so the vector travels through the LPARAM.
  EnumChildWindows(top, [](HWND h, LPARAM p) -> BOOL {
    ((std::vector<HWND>*)p)->push_back(h);
    return TRUE;
  }, (LPARAM)&all);
  // Each window is followed by its own children before its next sibling, so a1 comes between a and
  // b.
  EXPECT_EQ(all, (std::vector<HWND>{a, a1, b}));
  EXPECT_EQ(FindWindowExA(top, nullptr, "SeqTree", "b"), b);
  // The search starts after a and looks at direct children only. With no class or title given the
  // first one found is b, never a1.
  EXPECT_EQ(FindWindowExA(top, a, nullptr, nullptr), b);
  EXPECT_EQ(FindWindowA("SeqTree", "top"), top);
  EXPECT_EQ(FindWindowA("SeqTree", "nope"), nullptr);
  // an owned popup: owner, not parent
  HWND pop = CreateWindowExA(0, "SeqTree", "pop", WS_POPUP, 0, 0, 10, 10, a1, nullptr, nullptr, nullptr);
  // A child can't own a window, so the owner becomes the top-level window above a1.
  EXPECT_EQ(GetWindow(pop, GW_OWNER), top);
  EXPECT_EQ(GetAncestor(pop, GA_PARENT), GetDesktopWindow());
  // SetParent returns the previous parent. b moves one level down and so remains a descendant of
  // top.
  EXPECT_EQ(SetParent(b, a), top);
  EXPECT_EQ(GetParent(b), a);
  EXPECT_TRUE(IsChild(top, b));
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(pop));  // owned windows go with their owner
}

TEST(UserSeq, RegisteredMessagesAreStable) {
  UINT a = RegisterWindowMessageA("ZY_TEST_MESSAGE");
  // Registered messages share the range from 0xC000 up with registered clipboard formats, and
  // their names ignore case too.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("zy_test_message"), a);
  EXPECT_NE(RegisterWindowMessageA("ZY_OTHER_MESSAGE"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

// RegisterWindowMessage from a static initialiser (as libraries do while they load)
static UINT g_static_msg = RegisterWindowMessageA("ZY_STATIC_INIT_MESSAGE");
TEST(UserSeq, RegisteredFromStaticInitialiser) {
  // The registration ran before main, so it can't count on set-up done there. A failed one would
  // have left 0 and fail this check.
  EXPECT_GE(g_static_msg, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("ZY_STATIC_INIT_MESSAGE"), g_static_msg);
}

TEST(UserSeq, WindowScrollBars) {
  HWND h = make_top("SeqScroll", WS_OVERLAPPEDWINDOW);
  RECT before;
  GetClientRect(h, &before);
  ASSERT_TRUE(ShowScrollBar(h, SB_VERT, TRUE));
  // Showing the bar works through the window style, and the client area then gives up the width of
  // the bar.
  EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL);
  RECT after;
  GetClientRect(h, &after);
  EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));  // the frame was recalculated
  // In field order: range 0 to 99, page 20, position 95. The highest position allowed is 99 - 20 +
  // 1 = 80, so 95 is cut to 80.
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 95, 0};
  EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, FALSE), 80);  // the position stays inside max - page + 1
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 10, FALSE), 80);    // returns the previous one
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 10);
  // The size and the mask must be filled in before the call; the mask selects which fields come
  // back.
  SCROLLINFO got{sizeof(got), SIF_ALL};
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 20u);
  // Starting from -1 shows that the call wrote the maximum.
  int mn = -1, mx = -1;
  EXPECT_TRUE(GetScrollRange(h, SB_VERT, &mn, &mx));
  EXPECT_EQ(mx, 99);
  POINT bar{after.right + 5, 50};  // just right of the client area
  // WM_NCHITTEST takes screen coordinates, so the point 5 pixels past the client edge is converted
  // first.
  ClientToScreen(h, &bar);
  EXPECT_EQ(SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(bar.x, bar.y)), HTVSCROLL);
  // 7 is none of the bar constants, so the call fails.
  EXPECT_FALSE(GetScrollInfo(h, 7, &got));
  DestroyWindow(h);
}
