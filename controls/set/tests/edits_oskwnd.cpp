// The on-screen keyboard: key layout, shuffling, placement, Shift/Caps Lock/refusal states,
// the shared key pointers, and clicks that never take the focus.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "HookMgr.h"
#include "OskEdit.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Drives a real COskEdit inside the themed frame with synthesized mouse and keyboard input, then
// reads back key records, pixels and text. SetUp leaves the focus on the edit and adds a second
// plain Edit for the focus to move to or the keyboard to sit under. Tests show the keyboard with
// ShowOsk, look up key records through Key or by index, and turn key rectangles into screen
// points. Input is followed by a pump before its effect is checked. The hovered and pressed keys
// are static members of COskWnd, shared beyond a single keyboard object.
class OskKeyboard : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    CWndMsgPassHandle::Init();
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 210, 34), &frame, 5));
    // The window must exist before InitCtrl runs. A failed ASSERT in SetUp also keeps the test
    // body from running on a half-built edit.
    ASSERT_EQ(edit.InitCtrl(0), 1);
    other = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 250, 100, 20, frame.m_hWnd, nullptr, nullptr,
                            nullptr);
    edit.SetFocus();
    hl::pump();
  }
  void TearDown() override {
    // The edit goes first, before the base fixture tears down the frame that is its parent.
    edit.DestroyWindow();
    dlgbase_test::ThemedFrame::TearDown();
  }
  COskWnd& Osk() { return edit.GetOskWnd(); }
  // Returns the first key of the type, or null if there is none. A normal of 0 matches any
  // character, which suits single keys such as Shift. The match is on the unshifted character, so
  // 'a' is found even while Caps Lock is on.
  const st_osk_key* Key(E_OSK_KEY_TYPE type, char normal = 0) {
    for (const st_osk_key* k : Osk().GetKeys())
      if (k->eType == type && (!normal || k->cNormal == normal)) return k;
    return nullptr;
  }
  // Clicks the key in screen coordinates.
  void Click(const st_osk_key* k) {
    CRect w;
    Osk().GetWindowRect(&w);
    // Key rectangles are relative to the keyboard's corner, so the window position is added. For a
    // key at (21, 4)-(46, 28) the click lands at +33, +16. The key must not be null.
    hl::click(w.left + (k->rect.left + k->rect.right) / 2, w.top + (k->rect.top + k->rect.bottom) / 2);
    // Handles the queued messages now, so callers can check the result as soon as Click returns.
    hl::pump();
  }
  std::string Text() {
    std::string s;
    // GetText gives the real characters; the window text of the same edit shows only asterisks.
    edit.GetText(s);
    return s;
  }
  COskEdit edit;
  HWND other = nullptr;
};

TEST_F(OskKeyboard, LayoutOfTheFiftyOneKeys) {
  edit.ShowOsk(1);
  hl::pump();
  ASSERT_TRUE(edit.IsShowOsk());
  const auto& keys = Osk().GetKeys();
  // Fatal on purpose: the checks below index the keys up to 50.
  ASSERT_EQ(keys.size(), 51u);
  CRect w;
  Osk().GetWindowRect(&w);
  EXPECT_EQ(w.Width(), 408);
  EXPECT_EQ(w.Height(), 110);
  auto rc = [&](int i) { return CRect(keys[i]->rect); };
  struct Row {
    int first, last, left, top;
  };
  // Rows hold 11, 13, 13 and 13 keys, which leaves index 50 for the close key. Tops are 26 apart:
  // a 24-pixel key and a 2-pixel gap.
  for (Row r : {Row{0, 10, 21, 4}, Row{11, 23, 3, 30}, Row{24, 36, 21, 56}, Row{37, 49, 21, 82}}) {
    int x = r.left;
    for (int i = r.first; i <= r.last; ++i) {
      SCOPED_TRACE(i);
      // Backspace, Shift and Caps Lock are wider than the 25-pixel rest. In the second row Shift
      // spans 3 to 38, eleven keys start at 40 and step by 27, and Caps Lock spans 337 to 403,
      // inside the 408-pixel window.
      int width = i == 10 ? 80 : i == 11 ? 35 : i == 23 ? 66 : 25;
      EXPECT_EQ(rc(i), CRect(x, r.top, x + width, r.top + 24));
      x += width + 2;
    }
  }
  EXPECT_EQ(rc(50), CRect(384, 4, 404, 24));  // right of the first row, inside the window
  EXPECT_TRUE(keys[10]->IsBackspaceKey() && keys[11]->IsShiftKey() && keys[23]->IsCapsLockKey() &&
              keys[50]->IsCloseKey());
  EXPECT_STREQ(keys[11]->pLabel, "Shift");
  EXPECT_EQ(keys[0]->cNormal, '1');
  EXPECT_EQ(keys[0]->cShift, '!');
  EXPECT_EQ(keys[19]->cNormal, '\'');
  EXPECT_EQ(keys[19]->cShift, '"');
  EXPECT_EQ(keys[49]->cShift, 'Z');
  LONG ex = ::GetWindowLongA(Osk().m_hWnd, GWL_EXSTYLE), st = ::GetWindowLongA(Osk().m_hWnd, GWL_STYLE);
  // Comparing with the whole mask requires all three styles; a plain truth test would pass with
  // just one set.
  EXPECT_EQ(ex & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
            LONG(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE));
  EXPECT_TRUE(st & WS_POPUP);
  EXPECT_FALSE(st & WS_CAPTION);
  hl::capture_window(Osk().m_hWnd, shots_dir() + "/osk_keyboard.png");
}

TEST_F(OskKeyboard, PlacedBelowTheShowPositionWindowWithTheOffset) {
  edit.SetShowPosWnd(other);
  // The negative y lifts the keyboard 3 pixels above the other window's bottom edge; x shifts it 7
  // to the right.
  edit.SetShowOffset(POINT{7, -3});
  edit.ShowOsk(1);
  CRect o, w;
  ::GetWindowRect(other, &o);
  Osk().GetWindowRect(&w);
  EXPECT_EQ(w.TopLeft(), CPoint(o.left + 7, o.bottom - 3));
}

TEST_F(OskKeyboard, ShuffledDigitsKeepTheirPlaces) {
  edit.RandNumber();
  // Reads the first ten keys afresh on each call, because the characters change from one showing
  // to the next.
  auto digits = [&] {
    std::vector<std::pair<std::pair<int, int>, char>> v;  // place -> character
    for (int i = 0; i < 10; ++i) {
      const st_osk_key* k = Osk().GetKeys()[i];
      EXPECT_TRUE(k->IsNumberKey());
      v.push_back({{k->rect.left, k->rect.top}, k->cNormal});
    }
    return v;
  };
  edit.ShowOsk(1);
  auto first = digits();
  bool differs = false;
  // A shuffle can repeat the same order by chance, so the keyboard is hidden and shown up to ten
  // times, stopping at the first different order.
  for (int n = 0; n < 10 && !differs; ++n) {
    edit.ShowOsk(0);
    edit.ShowOsk(1);
    auto again = digits();
    // Sets compare the places alone, whatever order the keys are listed in.
    std::set<std::pair<int, int>> p1, p2;
    std::string c1, c2;
    for (int i = 0; i < 10; ++i) {
      p1.insert(first[i].first), p2.insert(again[i].first);
      c1 += first[i].second, c2 += again[i].second;
    }
    EXPECT_EQ(p1, p2);
    // Sorted copies show that no digit is lost or doubled; c1 and c2 stay unsorted for the order
    // comparison below.
    std::string s1 = c1, s2 = c2;
    std::sort(s1.begin(), s1.end());
    std::sort(s2.begin(), s2.end());
    EXPECT_EQ(s1, "0123456789");
    EXPECT_EQ(s2, "0123456789");
    differs = c1 != c2;
  }
  EXPECT_TRUE(differs);
  // letters stay in order without RandLetter
  EXPECT_EQ(Osk().GetKeys()[24]->cNormal, 'a');
}

// State 0 is plain, 1 is shifted or switched on, and 2 is disabled. Each step starts from the
// state the previous one left, so the order of the steps matters.
TEST_F(OskKeyboard, StatesTable) {
  edit.ShowOsk(1);
  // The records are updated in place, so pointers taken once serve for the whole test.
  const st_osk_key* one = Key(OSK_KEY_NUMBER, '1');
  const st_osk_key* minus = Key(OSK_KEY_SIGN, '-');
  const st_osk_key* a = Key(OSK_KEY_LETTER, 'a');
  const st_osk_key* shift = Key(OSK_KEY_SHIFT);
  const st_osk_key* caps = Key(OSK_KEY_CAPSLOCK);
  ASSERT_TRUE(one && minus && a && shift && caps);
  struct Expect {
    int one, minus, a, shift, caps;
  };
  auto check = [&](const char* name, Expect e) {
    SCOPED_TRACE(name);
    EXPECT_EQ(one->nState, e.one);
    EXPECT_EQ(minus->nState, e.minus);
    EXPECT_EQ(a->nState, e.a);
    EXPECT_EQ(shift->nState, e.shift);
    EXPECT_EQ(caps->nState, e.caps);
  };
  check("start", {0, 0, 0, 0, 0});
  hl::key_down(VK_SHIFT);
  hl::pump();
  // Digits and signs follow Shift alone, and Caps Lock keeps its own state.
  check("physical Shift held", {1, 1, 1, 1, 0});
  EXPECT_EQ(one->GetChar(), '!');
  hl::key_up(VK_SHIFT);
  hl::pump();
  check("Shift released", {0, 0, 0, 0, 0});
  Click(caps);
  check("Caps Lock on", {0, 0, 1, 0, 1});
  EXPECT_EQ(a->GetChar(), 'A');
  hl::key_down(VK_SHIFT);
  hl::pump();
  // Letters are shifted when exactly one of Shift and Caps Lock is on, so both together give 0, a
  // lowercase letter.
  check("Shift with Caps Lock", {1, 1, 0, 1, 1});
  hl::key_up(VK_SHIFT);
  hl::pump();
  Click(caps);
  check("Caps Lock toggled off", {0, 0, 0, 0, 0});
  // Unlike the physical key, a clicked Shift stays on after the button is released.
  Click(shift);
  check("Shift key latched", {1, 1, 1, 1, 0});
  edit.DisableSign(1);
  // Had Shift stayed latched, the digit would still read 1; it returns to 0 while Shift itself
  // becomes 2.
  check("signs disabled releases Shift", {0, 2, 0, 2, 0});
  // A disabled key yields character 0, meaning nothing to enter.
  EXPECT_EQ(minus->GetChar(), 0);
  Click(shift);
  check("disabled Shift does nothing", {0, 2, 0, 2, 0});
  edit.DisableSign(0);
  // Caps Lock is switched on first so that disabling letters has something to release; enabling
  // them later brings back 0, not 1.
  Click(caps);
  edit.DisableLetter(1);
  check("letters disabled releases Caps Lock", {0, 0, 2, 0, 2});
  Click(a);
  EXPECT_EQ(Text(), "");
  edit.DisableLetter(0);
  check("all enabled", {0, 0, 0, 0, 0});
}

TEST_F(OskKeyboard, SharedPointersFollowThePointer) {
  edit.ShowOsk(1);
  const st_osk_key* k = Key(OSK_KEY_LETTER, 'q');
  CRect w;
  Osk().GetWindowRect(&w);
  // Five pixels in from the key's corner, well inside its 25 by 24 area.
  CPoint p(w.left + k->rect.left + 5, w.top + k->rect.top + 5);
  hl::move(p.x, p.y);
  hl::pump();
  EXPECT_TRUE(k->IsActivate());
  EXPECT_FALSE(k->IsDown());
  EXPECT_EQ(COskWnd::sm_pDownKey, nullptr);
  hl::button(p.x, p.y, 0, true);
  hl::pump();
  EXPECT_TRUE(k->IsDown());
  // A key is either hovered or pressed, not both: the press moves it from sm_pActiveKey to
  // sm_pDownKey, and the release moves it back.
  EXPECT_EQ(COskWnd::sm_pActiveKey, nullptr);
  hl::button(p.x, p.y, 0, false);
  hl::pump();
  EXPECT_TRUE(k->IsActivate());
  EXPECT_EQ(COskWnd::sm_pDownKey, nullptr);
  // The last key row ends at 106 of the 110-pixel height and the keys start at x 3, so this point
  // misses them all.
  hl::move(w.left + 1, w.bottom - 1);  // inside the keyboard, on no key
  hl::pump();
  EXPECT_EQ(COskWnd::sm_pActiveKey, nullptr);
  // Hovers the key again so that leaving the screen has a non-null pointer to clear.
  hl::move(p.x, p.y);
  hl::pump();
  hl::leave_screen();
  hl::pump();
  EXPECT_EQ(COskWnd::sm_pActiveKey, nullptr);
  EXPECT_EQ(COskWnd::sm_pDownKey, nullptr);
  // One press and release entered one character; the moves entered none.
  EXPECT_EQ(Text(), "q");
}

TEST_F(OskKeyboard, KeyClicksKeepTheFocusAndEnterText) {
  edit.SetMaxTextLength(16);
  edit.ShowOsk(1);
  // Recorded before the clicks, to prove that they do not activate the keyboard window.
  HWND active = ::GetActiveWindow();
  Click(Key(OSK_KEY_NUMBER, '5'));
  Click(Key(OSK_KEY_LETTER, 'k'));
  Click(Key(OSK_KEY_SIGN, '='));
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), active);
  EXPECT_EQ(Text(), "5k=");
  Click(Key(OSK_KEY_BACKSPACE));
  EXPECT_EQ(Text(), "5k");
  char buf[16] = {};
  ::GetWindowTextA(edit.m_hWnd, buf, sizeof buf);
  // The window text is masked, one asterisk for each of the two characters left after Backspace.
  EXPECT_STREQ(buf, "**");
  Click(Key(OSK_KEY_CLOSE));
  EXPECT_FALSE(edit.IsShowOsk());
  // Hiding must clear the hovered key even though the mouse has not moved off it.
  EXPECT_EQ(COskWnd::sm_pActiveKey, nullptr);
}

TEST_F(OskKeyboard, HidesOnFocusLossEscapeAndDeactivation) {
  edit.ShowOsk(1);
  ::SetFocus(other);
  hl::pump();
  EXPECT_FALSE(edit.IsShowOsk());
  edit.SetFocus();
  edit.ShowOsk(1);
  hl::press(VK_ESCAPE);
  hl::pump();
  EXPECT_FALSE(edit.IsShowOsk());
  edit.ShowOsk(1);
  // Sent straight to the edit, so the handler has finished on return and no pump is needed.
  edit.SendMessage(WM_NCACTIVATE, FALSE, 0);
  EXPECT_FALSE(edit.IsShowOsk());
  // auto show: on a click and on getting the focus
  edit.SetAutoShowOsk(1);
  ::SetFocus(other);
  // The focus was moved away just before, so this is a real focus change and can trigger the
  // automatic showing.
  edit.SetFocus();
  hl::pump();
  EXPECT_TRUE(edit.IsShowOsk());
}

TEST_F(OskKeyboard, FrameButtonTogglesTheKeyboard) {
  edit.DisableOskButton(0);
  hl::pump();
  CRect win, client;
  edit.GetWindowRect(&win);
  edit.GetClientRect(&client);
  // The button is a square as wide as the edit is high. With a 200 by 24 edit, at most 200 - 24 -
  // 5 = 171 pixels stay for the text.
  EXPECT_LE(client.Width(), win.Width() - win.Height() - 5);  // the button and 5 pixels reserved
  CPoint btn(win.right - win.Height() / 2, win.top + win.Height() / 2);
  // The button lies outside the client area, so the edit must report it as border.
  EXPECT_EQ(edit.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(btn.x, btn.y)), HTBORDER);
  hl::click(btn.x, btn.y);
  hl::pump();
  EXPECT_TRUE(edit.IsShowOsk());
  edit.DisableOskButton(1);
  hl::pump();
  edit.GetClientRect(&client);
  EXPECT_GT(client.Width(), win.Width() - win.Height() - 5);
}

TEST_F(OskKeyboard, WatchedWindowAlreadyTakenIsRefused) {
  CWndMsgPassHandle first, second;
  // A window accepts one watching handle at a time, so the second Start on the same frame returns
  // 0.
  ASSERT_EQ(first.Start(frame.m_hWnd), 1);
  EXPECT_EQ(second.Start(frame.m_hWnd), 0);
  edit.SupportFrameMoveHide(&second);
  edit.ShowOsk(1);
  // WM_MOVING carries a pointer to a rectangle, so a real one is supplied.
  RECT moving{0, 0, 10, 10};
  frame.SendMessage(WM_MOVING, 1, (LPARAM)&moving);
  EXPECT_TRUE(edit.IsShowOsk());  // the refused handle sees no moves
  // Same message, but now through the handle that holds the watch, so the keyboard hides.
  edit.SupportFrameMoveHide(&first);
  frame.SendMessage(WM_MOVING, 1, (LPARAM)&moving);
  EXPECT_FALSE(edit.IsShowOsk());
  first.Stop();
}

}  // namespace

namespace {

TEST_F(OskKeyboard, PaintsInTheThemeColours) {
  edit.ShowOsk(1);
  hl::pump();
  const st_osk_key* one = Key(OSK_KEY_NUMBER, '1');
  const st_osk_key* minus = Key(OSK_KEY_SIGN, '-');
  HWND osk = Osk().m_hWnd;
  // If these theme colours were equal, the hover and disabled checks below could not tell the
  // states apart.
  ASSERT_NE(Theme(40), Theme(41));
  ASSERT_NE(Theme(40), Theme(43));
  // Two pixels in from the corner, past the key's border line, which has its own colour.
  auto face = [&](const st_osk_key* k) { return WindowPixel(osk, k->rect.left + 2, k->rect.top + 2); };
  EXPECT_EQ(WindowPixel(osk, 0, 0), Theme(45));
  EXPECT_EQ(WindowPixel(osk, 2, 2), Theme(36));
  EXPECT_EQ(WindowPixel(osk, one->rect.left, one->rect.top + 5), Theme(46));
  EXPECT_EQ(face(one), Theme(40));
  CRect w;
  Osk().GetWindowRect(&w);
  hl::move(w.left + one->rect.left + 3, w.top + one->rect.top + 3);
  hl::pump();
  EXPECT_EQ(face(one), Theme(41));
  edit.DisableSign(1);
  hl::pump();
  EXPECT_EQ(face(minus), Theme(43));
}

// The close button shows whole: its image is drawn inside its key, the window's frame around
// it, and the cross's four arms and the middle of each side of the button are on screen.
TEST_F(OskKeyboard, CloseButtonShowsWhole) {
  edit.ShowOsk(1);
  hl::pump();
  HWND osk = Osk().m_hWnd;
  const CRect k(Osk().GetKeys()[50]->rect);
  CRect client;
  ::GetClientRect(osk, &client);
  client.DeflateRect(1, 1);  // the window frame
  // PtInRect leaves out the right and bottom edges, so the key's last pixel is at right - 1 and
  // bottom - 1, here (403, 23).
  EXPECT_TRUE(client.PtInRect(k.TopLeft()) && client.PtInRect(CPoint(k.right - 1, k.bottom - 1))) << k.right;
  const COLORREF back = Theme(36);
  const CPoint c = k.CenterPoint();
  // the button's face at the middle of each of its four sides: all of it on screen
  const COLORREF face = WindowPixel(osk, k.left + 3, c.y);
  // Without this difference, a button that was not drawn at all would pass the side checks.
  EXPECT_NE(face, back);
  for (CPoint side : {CPoint(k.right - 4, c.y), CPoint(c.x, k.top + 3), CPoint(c.x, k.bottom - 4)})
    EXPECT_EQ(WindowPixel(osk, side.x, side.y), face) << side.x << "," << side.y;
  // the cross: its middle and its four arms in ink
  for (CPoint at : {CPoint(0, 0), CPoint(-3, -3), CPoint(3, -3), CPoint(-3, 3), CPoint(3, 3)}) {
    COLORREF px = WindowPixel(osk, c.x + at.x, c.y + at.y);
    // Ink must differ from both face and background, so neither a missing cross nor a hole in the
    // button passes.
    EXPECT_NE(px, face) << at.x << "," << at.y;
    EXPECT_NE(px, back) << at.x << "," << at.y;
  }
  hl::capture_window(osk, shots_dir() + "/osk_keyboard_close.png");
}

}  // namespace
