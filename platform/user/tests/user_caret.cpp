// The caret: drawn by inversion where an edit control inserts, blinking, hidden and
// shown again, and surviving repaints.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "msgrec.h"
#include "plat/userheadless.h"

namespace hl = plat::headless;

namespace {

struct EditHost {
  HWND top = nullptr, edit = nullptr;
  EditHost() {
    top = CreateWindowExA(0, "Static", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 120, nullptr, nullptr,
                          nullptr, nullptr);
    edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, top, (HMENU)7, nullptr,
                           nullptr);
    SetForegroundWindow(top);
    SetFocus(edit);
    hl::pump();
  }
  ~EditHost() { DestroyWindow(top); }
};

// Dark pixels in the caret's rectangle (client pixels of the edit).
int caret_ink(HWND edit) {
  std::vector<uint32_t> px;
  int w, h;
  if (!hl::window_pixels(edit, &px, &w, &h)) return -1;
  POINT c, o{0, 0};
  GetCaretPos(&c);
  // the pixels are the whole window's: move to the client area
  RECT wr;
  GetWindowRect(edit, &wr);
  ClientToScreen(edit, &o);
  c.x += o.x - wr.left;
  c.y += o.y - wr.top;
  int n = 0;
  for (int y = std::max(0, (int)c.y); y < std::min(h, (int)c.y + 12); ++y)
    for (int x = std::max(0, (int)c.x); x < std::min(w, (int)c.x + 1); ++x)
      if ((px[(size_t)y * w + x] & 0xFFFFFF) < 0x404040) ++n;
  return n;
}

// Pumps messages until `cond` holds, at most `ms` milliseconds.
template <class F>
bool wait_for(F cond, DWORD ms) {
  DWORD start = GetTickCount();
  while (!cond()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    hl::pump();
  }
  return true;
}

}  // namespace

TEST(Caret, EditCaretBlinksWhereTextGoes) {
  EditHost h;
  hl::type_text("ab");
  hl::pump();
  POINT c;
  ASSERT_TRUE(GetCaretPos(&c));
  EXPECT_GT(c.x, 5);  // after "ab"
  EXPECT_EQ(GetCaretBlinkTime(), 530u);
  ASSERT_TRUE(wait_for([&] { return caret_ink(h.edit) >= 8; }, 2000));
  hl::capture_window(h.top, shots_dir() + "/caret_on.png");
  ASSERT_TRUE(wait_for([&] { return caret_ink(h.edit) == 0; }, 2000));  // the blink takes it away
  // seen off at t0, so it comes back no sooner and goes again a whole period after that
  DWORD t0 = GetTickCount();
  hl::capture_window(h.top, shots_dir() + "/caret_off.png");
  ASSERT_TRUE(wait_for([&] { return caret_ink(h.edit) >= 8; }, 2000));  // and back
  ASSERT_TRUE(wait_for([&] { return caret_ink(h.edit) == 0; }, 2000));
  EXPECT_GE(GetTickCount() - t0, 300u);
  ASSERT_TRUE(wait_for([&] { return caret_ink(h.edit) >= 8; }, 2000));
  // typing moves it: the new place shows it at once
  hl::type_text("c");
  hl::pump();
  POINT c2;
  GetCaretPos(&c2);
  EXPECT_GT(c2.x, c.x);
  EXPECT_GE(caret_ink(h.edit), 8);
}

TEST(Caret, HideShowAndRepaintRestoreThePixels) {
  HWND w = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, nullptr, nullptr);
  hl::pump();
  std::vector<uint32_t> before, px;
  int cw, ch;
  ASSERT_TRUE(hl::window_pixels(w, &before, &cw, &ch));
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 16));
  SetCaretPos(20, 10);
  EXPECT_TRUE(ShowCaret(w));
  hl::window_pixels(w, &px, &cw, &ch);
  EXPECT_NE(px, before);  // drawn at once
  EXPECT_EQ(px[(size_t)12 * cw + 20] & 0xFFFFFF, ~before[(size_t)12 * cw + 20] & 0xFFFFFF);
  // a repaint under the caret leaves exactly one caret
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  std::vector<uint32_t> after;
  hl::window_pixels(w, &after, &cw, &ch);
  EXPECT_EQ(after, px);
  EXPECT_TRUE(HideCaret(w));
  hl::window_pixels(w, &px, &cw, &ch);
  EXPECT_EQ(px, before);  // hidden: the window as it was
  EXPECT_TRUE(HideCaret(w));  // hide counts nest
  EXPECT_TRUE(ShowCaret(w));
  hl::window_pixels(w, &px, &cw, &ch);
  EXPECT_EQ(px, before);
  EXPECT_TRUE(ShowCaret(w));
  EXPECT_FALSE(ShowCaret(w));  // not hidden any more
  EXPECT_TRUE(DestroyCaret());
  hl::window_pixels(w, &px, &cw, &ch);
  EXPECT_EQ(px, before);
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(SetCaretBlinkTime(0));
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 1, 1));
  DestroyWindow(w);
}
