// The verification-code control and the group box.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <time.h>

#include <set>
#include <string>
#include <vector>

#include "ClientBroadcastMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "GroupBox.h"
#include "UISettingMgr.h"
#include "VerCodeCtrl.h"
#include "ZYControlsApp.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

class VerCode : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    // SS_NOTIFY matters: without it a static control lets mouse clicks fall through to its parent.
    // The rectangle makes the control 100 by 30 at (20, 20) in the frame, and the pixel helpers
    // rely on these numbers.
    ASSERT_TRUE(code.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(20, 20, 120, 50), &frame, 300));
  }
  void TearDown() override {
    // The control is a child of the frame, so it goes before the base class takes the frame down.
    code.DestroyWindow();
    dlgbase_test::ThemedFrame::TearDown();
  }
  // Paints the control's area green, as if something had drawn over it.
  void Smear() {
    // Drawing straight into the window's DC invalidates nothing, so the green stays until the
    // control really repaints itself.
    HDC dc = ::GetDC(code.m_hWnd);
    RECT r{0, 0, 100, 30};
    HBRUSH g = ::CreateSolidBrush(RGB(0, 255, 0));
    ::FillRect(dc, &r, g);
    ::DeleteObject(g);
    ::ReleaseDC(code.m_hWnd, dc);
  }
  // Counts over the whole 100 by 30 area, so the result lies between 0 and 3000. The offset of 20
  // maps control pixels to frame pixels.
  int GreenPixels() {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x) n += FramePixel(20 + x, 20 + y) == RGB(0, 255, 0);
    return n;
  }
  CVerCodeCtrl code;
};

// An empty string passes for whatever set is given, so callers check the length separately.
bool OnlyOf(const CString& s, const char* allowed) {
  return std::string((const char*)s).find_first_not_of(allowed) == std::string::npos;
}

TEST_F(VerCode, ModesAndLengths) {
  const std::string all = CVerCodeCtrl::kCharSet;
  // Ten digits and 26 letters make 36; leaving out l and o gives 34.
  ASSERT_EQ(all.size(), 34u);
  EXPECT_EQ(all.find('l'), std::string::npos);
  EXPECT_EQ(all.find('o'), std::string::npos);
  // Modes 0, 1 and 2 draw from digits, letters and both. Another mode, whether above or below that
  // range, gives an empty code whatever length is asked for.
  struct Case {
    int mode, length, expect_length;
    const char* allowed;
  } cases[] = {
      {0, 4, 4, "0123456789"},
      {1, 6, 6, "abcdefghijkmnpqrstuvwxyz"},
      {2, 8, 8, CVerCodeCtrl::kCharSet},
      {2, 0, 0, ""},
      {3, 4, 0, ""},
      {-1, 4, 0, ""},
  };
  for (const Case& c : cases) {
    // Mode and length share one number in a failure message: mode 2 with length 8 shows as 208.
    SCOPED_TRACE(c.mode * 100 + c.length);
    code.Init(true, c.mode, c.length);
    EXPECT_EQ(code.GetVerCode().GetLength(), c.expect_length);
    EXPECT_TRUE(OnlyOf(code.GetVerCode(), c.allowed)) << (const char*)code.GetVerCode();
  }
  // seeded with the time in seconds: two codes of one second are equal
  for (int tries = 0; tries < 3; ++tries) {
    // The second is read before the first code and again after the second one. Equal readings
    // prove that both codes fell in the same second; if the clock moved on, the pair proves
    // nothing and the loop tries again, three times at most.
    time_t t = time(nullptr);
    code.RefreshVerificationCode(false);
    CString first = code.GetVerCode();
    code.RefreshVerificationCode(false);
    if (time(nullptr) != t) continue;
    EXPECT_EQ(first, code.GetVerCode());
    break;
  }
}

TEST_F(VerCode, LoginSetupShowsFourDigits) {
  // Hidden on purpose, so that the visibility check below proves that the setup calls show the
  // control.
  code.ShowWindow(SW_HIDE);
  code.Init(true, 0, 4);
  code.SetFont(gdi_mgr.GetFontProperty(0)->GetFont());
  EXPECT_TRUE(code.IsWindowVisible());
  ASSERT_EQ(code.GetVerCode().GetLength(), 4);
  EXPECT_TRUE(OnlyOf(code.GetVerCode(), "0123456789"));
  code.Invalidate();
  code.UpdateWindow();
  hl::pump();
  int text = 0;  // the code is drawn over the dots: pixels differ from the background buffer
  const std::vector<DWORD>& px = code.GetPixels();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      // The buffer is stored bottom-up, so screen row y is buffer row 29 - y: the top left pixel
      // is at index 29 * 100 = 2900.
      DWORD v = px[(size_t)(29 - y) * 100 + x];
      // Buffer pixels hold red in bits 16 to 23, while a COLORREF holds red in the lowest byte, so
      // the channels are taken apart and reassembled before comparing.
      text += FramePixel(20 + x, 20 + y) != RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
  EXPECT_GT(text, 20);
  hl::capture_window(frame.m_hWnd, shots_dir() + "/vercode_login.png");
}

TEST_F(VerCode, CaseRuleAndWholeTextEquality) {
  // Mode 1 gives letters alone, which guarantees that the upper-case copy differs from the code.
  // With digits the case rule could not be tested.
  code.Init(true, 1, 4);
  CString lower = code.GetVerCode();
  CString upper = lower;
  upper.MakeUpper();
  ASSERT_NE(lower, upper);
  // The second argument is the case rule: 0 ignores case, 1 demands the same case.
  EXPECT_TRUE(code.IsVerCodeCorrect(upper, 0));
  EXPECT_FALSE(code.IsVerCodeCorrect(upper, 1));
  EXPECT_TRUE(code.IsVerCodeCorrect(lower, 1));

  code.Init(true, 0, 4);
  CString digits = code.GetVerCode();
  // The two bytes keep the text at four bytes, the length of the code, so a length check alone
  // could not reject it.
  CString gbk = digits.Left(2) + "\xD6\xD0";  // a GBK character in place of two digits
  // Covers an empty text, one digit too few, one too many and a wrong text of the right length. A
  // matching beginning is not enough.
  for (const CString& wrong : {CString(""), digits.Left(3), digits + "0", gbk}) EXPECT_FALSE(code.IsVerCodeCorrect(wrong, 0));
  EXPECT_TRUE(code.IsVerCodeCorrect(digits, 0));

  code.Init(true, 3, 4);  // no code: only an empty text matches
  EXPECT_TRUE(code.GetVerCode().IsEmpty());
  EXPECT_TRUE(code.IsVerCodeCorrect("", 1));
  EXPECT_FALSE(code.IsVerCodeCorrect("0", 0));
}

TEST_F(VerCode, BackgroundDotsBottomUpAndResize) {
  code.Init(true, 2, 4);
  const BITMAPINFOHEADER& h = code.GetBitmapHeader();
  EXPECT_EQ(h.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(h.biWidth, 100);
  EXPECT_EQ(h.biHeight, 30);  // positive: bottom-up
  EXPECT_EQ(h.biBitCount, 32);
  EXPECT_EQ(h.biCompression, (DWORD)BI_RGB);
  ASSERT_EQ(code.GetPixels().size(), 100u * 30u);
  std::set<DWORD> dots;
  // White is the untouched background; what remains after removing it are the colours of the dots.
  for (DWORD p : code.GetPixels())
    if (p != 0xFFFFFF) dots.insert(p);
  EXPECT_LE(dots.size(), 9u);  // only the first nine colours occur
  EXPECT_GE(dots.size(), 2u);
  // The shifts cover the top byte as well as the three colour bytes, so no byte of a dot's pixel
  // may be 255.
  for (DWORD p : dots)
    for (int shift : {0, 8, 16, 24}) EXPECT_LE((p >> shift) & 0xFF, 254u);
  EXPECT_NE(code.GetPixels()[0], 0xFFFFFFu);  // the walk starts at pixel 0
  // The font follows the control's height: 30 gives 20 here, and after the resize below 24 gives
  // 14, ten less in both cases.
  EXPECT_EQ(code.GetLogFont().lfHeight, 20);
  EXPECT_EQ(code.GetLogFont().lfWidth, 14);
  EXPECT_STREQ(code.GetLogFont().lfFaceName, "新宋体");
  code.Invalidate();
  code.UpdateWindow();
  hl::pump();
  DWORD first = code.GetPixels()[0];  // the first row is the bottom one
  // Index 0 is the bottom left pixel, so it appears at row 29 of the control, which is row 49 of
  // the frame.
  EXPECT_EQ(FramePixel(20, 20 + 29), RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF));

  CString before = code.GetVerCode();
  // A resize must rebuild the header, the pixel buffer and the font for 60 by 24 but keep the
  // code, or a user's half-typed answer would stop matching.
  code.SetWindowPos(nullptr, 0, 0, 60, 24, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(code.GetVerCode(), before);
  EXPECT_EQ(code.GetBitmapHeader().biWidth, 60);
  EXPECT_EQ(code.GetBitmapHeader().biHeight, 24);
  EXPECT_EQ(code.GetPixels().size(), 60u * 24u);
  EXPECT_EQ(code.GetLogFont().lfHeight, 14);
}

TEST_F(VerCode, ClickAndTimerRedraw) {
  code.Init(true, 0, 4);
  code.UpdateWindow();
  hl::pump();
  Smear();
  // Guards the test itself: unless the smear really reached the frame, finding no green later
  // would prove nothing. 2000 of the 3000 pixels is the threshold.
  ASSERT_GT(GreenPixels(), 2000);
  CRect r;
  code.GetWindowRect(&r);
  hl::click(r.left + 10, r.top + 10);
  hl::pump();
  EXPECT_EQ(GreenPixels(), 0);
  Smear();
  // SendMessage returns after the handler has run, and nothing is pumped before the pixels are
  // read, so the handler must repaint at once and not merely invalidate.
  code.SendMessage(WM_TIMER, 7, 0);
  EXPECT_EQ(GreenPixels(), 0);
}

// ---- group box -------------------------------------------------------------------------------------
class GroupBox : public dlgbase_test::ThemedFrame {
 protected:
  void TearDown() override {
    // One of the tests switches to theme 1. Going back to 0 keeps that from reaching later tests.
    ui_setting_mgr.SetStyleTheme(0);
    dlgbase_test::ThemedFrame::TearDown();
  }
  // Makes a plain system group box; the tests then attach a CGroupBox to it with SubclassWindow.
  // Its place, (10, 10) with 200 by 100, is what BoxPixel builds on.
  HWND MakeBox(const char* text) {
    return CreateWindowExA(0, "Button", text, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 200, 100, frame.m_hWnd,
                           (HMENU)400, nullptr, nullptr);
  }
  void Redraw() {
    // The box is transparent, so the frame has to be erased and painted as well. Redrawing the box
    // alone would leave old caption pixels under the new ones.
    frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hl::pump();
  }
  // A pixel of the box, in its client coordinates.
  COLORREF BoxPixel(int x, int y) { return FramePixel(10 + x, 10 + y); }
};

TEST_F(GroupBox, FramesWithoutTextCaptionWithText) {
  CGroupBox box;
  ASSERT_TRUE(box.SubclassWindow(MakeBox("")));
  EXPECT_TRUE(box.GetExStyle() & WS_EX_TRANSPARENT);
  EXPECT_EQ(box.GetBackColor(), Theme(0));
  EXPECT_EQ(box.GetTextColor(), Theme(1));
  Redraw();
  // The frame checks compare against these two colours and would mean nothing if the theme gave
  // both the same value.
  ASSERT_NE(Theme(15), Theme(16));
  for (int x : {0, 6, 100, 199}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(BoxPixel(x, 6), Theme(15));  // the outer frame's top
    // The inner frame lies one pixel inside the outer one and spans x 1 to 198, so at 0 and 199
    // row 7 still belongs to the outer frame.
    if (x > 0 && x < 199) {
      EXPECT_EQ(BoxPixel(x, 7), Theme(16));  // the inner one
    }
  }
  EXPECT_EQ(BoxPixel(0, 99), Theme(15));
  EXPECT_EQ(BoxPixel(1, 98), Theme(16));
  COLORREF inside = BoxPixel(100, 50);
  EXPECT_NE(inside, Theme(15));
  EXPECT_NE(inside, Theme(16));
  // The box ends at (210, 110) in the frame, so (300, 250) is bare frame background to compare
  // with.
  EXPECT_EQ(inside, FramePixel(300, 250));  // transparent: the parent shows through
  EXPECT_NE(BoxPixel(100, 2), Theme(0));  // no caption
  box.SetWindowText("分组标题");
  Redraw();
  EXPECT_EQ(BoxPixel(6, 0), Theme(0));  // the caption starts at x 6, on the back colour
  EXPECT_NE(BoxPixel(5, 0), Theme(0));
  int line = 0;  // and covers the top line where it stands
  // Counts outer-frame pixels along the first 24 columns of the caption; a single one would mean
  // that the line shows through the text's background.
  for (int x = 6; x < 30; ++x) line += BoxPixel(x, 6) == Theme(15);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(BoxPixel(5, 6), Theme(15));
  EXPECT_EQ(BoxPixel(190, 6), Theme(15));
  hl::capture_window(frame.m_hWnd, shots_dir() + "/group_box.png");
  box.DestroyWindow();
}

TEST_F(GroupBox, ThemeChangesAndUiStateRedraw) {
  CGroupBox box;
  ASSERT_TRUE(box.SubclassWindow(MakeBox("")));
  ui_setting_mgr.SetStyleTheme(1);
  // Colours come from gdi_mgr, so it has to be emptied and filled again before the new theme's
  // values can be read.
  gdi_mgr.Clear();
  ASSERT_EQ(gdi_mgr.Init(), 1);
  // A marker colour: GetBackColor can match the theme again after the broadcast only if the box
  // handled update_style.
  box.SetBackColor(RGB(1, 2, 3));
  clibc_mgr.Broadcast(::update_style, 0, 0, false);
  EXPECT_EQ(box.GetBackColor(), Theme(0));
  Redraw();
  EXPECT_EQ(BoxPixel(100, 6), Theme(15));
  // an action other than 2 does not redraw; action 2 does
  HDC dc = ::GetDC(box.m_hWnd);
  RECT all{0, 0, 200, 100};
  HBRUSH g = ::CreateSolidBrush(RGB(0, 255, 0));
  ::FillRect(dc, &all, g);
  ::DeleteObject(g);
  ::ReleaseDC(box.m_hWnd, dc);
  // The low word is the action (1 sets, 2 clears) and the high word the flags. UpdateWindow paints
  // just what is invalid, so the green survives unless the message itself caused a redraw.
  box.SendMessage(WM_UPDATEUISTATE, MAKEWPARAM(1, 1), 0);
  box.UpdateWindow();
  hl::pump();
  EXPECT_EQ(BoxPixel(100, 6), RGB(0, 255, 0));
  box.SendMessage(WM_UPDATEUISTATE, MAKEWPARAM(2, 1), 0);
  box.UpdateWindow();
  hl::pump();
  EXPECT_EQ(BoxPixel(100, 6), Theme(15));
  // The window is gone but the object lives on, so a box still subscribed would react to the next
  // broadcast and lose the marker colour.
  box.DestroyWindow();
  box.SetBackColor(RGB(1, 2, 3));
  clibc_mgr.Broadcast(::update_style, 0, 0, false);  // unsubscribed on WM_DESTROY
  EXPECT_EQ(box.GetBackColor(), RGB(1, 2, 3));
}

}  // namespace
