// Rich edit 2.0: appending with a selection, coloured and bold runs drawn in place, line
// counts with wrapping, scrolling to the bottom.
#include <gtest/gtest.h>
#include <afxcmn.h>

#include <string>
#include <vector>

#include "plat/userheadless.h"

namespace hl = plat::headless;

namespace {

class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxInitRichEdit2());
    edit_ = CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 100, 100,
                            300, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    hl::pump();
  }
  void TearDown() override { DestroyWindow(edit_); }
  // Appends text in a colour (or the automatic colour when color is -1), bold when asked.
  void append(const char* text, long color, bool bold = false) {
    SendMessageA(edit_, EM_SETSEL, (WPARAM)-1, -1);
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD;
    cf.dwEffects = (color < 0 ? CFE_AUTOCOLOR : 0) | (bold ? CFE_BOLD : 0);
    cf.crTextColor = color < 0 ? 0 : (COLORREF)color;
    SendMessageA(edit_, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
    SendMessageA(edit_, EM_REPLACESEL, FALSE, (LPARAM)text);
  }
  // Pixels of the client area whose colour is near c, in a band of rows.
  int count(COLORREF c, int y0, int y1) {
    std::vector<uint32_t> px;
    int w, h;
    EXPECT_TRUE(hl::window_pixels(edit_, &px, &w, &h));
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p = px[(size_t)y * w + x];
        int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (abs(r - GetRValue(c)) < 60 && abs(g - GetGValue(c)) < 60 && abs(b - GetBValue(c)) < 60) ++n;
      }
    return n;
  }
  HWND edit_ = nullptr;
};

TEST_F(RichEdit, ColouredRunsAppendAndDraw) {
  append("红色", RGB(255, 0, 0));
  append(" 绿色\r\n", RGB(0, 160, 0), true);
  append("普通文字", -1);
  char buf[128];
  GetWindowTextA(edit_, buf, sizeof buf);
  EXPECT_STREQ(buf, "红色 绿色\r\n普通文字");
  EXPECT_EQ(SendMessageA(edit_, EM_GETLINECOUNT, 0, 0), 2);
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  SendMessageA(edit_, EM_SETSEL, 3, 4);
  SendMessageA(edit_, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
  EXPECT_EQ(cf.crTextColor, RGB(0, 160, 0));
  EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
  SendMessageA(edit_, EM_SETSEL, 6, 7);
  SendMessageA(edit_, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
  EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR);
  InvalidateRect(edit_, nullptr, TRUE);
  hl::pump();
  ASSERT_TRUE(hl::capture_window(edit_, std::string(ZY_TEST_BIN_DIR) + "/richedit_runs.png"));
  int lh = 20;  // the first line lies in the top rows, the second below it
  EXPECT_GT(count(RGB(255, 0, 0), 0, lh), 20);
  EXPECT_GT(count(RGB(0, 160, 0), 0, lh), 20);
  EXPECT_EQ(count(RGB(255, 0, 0), lh, 2 * lh), 0);
  EXPECT_GT(count(RGB(0, 0, 0), lh, 2 * lh), 20);  // the automatic colour
  EXPECT_EQ(count(RGB(0, 0, 0), 0, 3), 0);
}

TEST_F(RichEdit, DefaultFormatWrappingAndScrolling) {
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = RGB(0, 0, 255);
  SendMessageA(edit_, EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  SetWindowTextA(edit_, text.c_str());
  EXPECT_EQ(SendMessageA(edit_, EM_GETLINECOUNT, 0, 0), 31);  // the empty last paragraph counts
  EXPECT_EQ(SendMessageA(edit_, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessageA(edit_, WM_VSCROLL, SB_BOTTOM, 0);
  int first = (int)SendMessageA(edit_, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(first, 20);
  EXPECT_LT(first, 31);
  SCROLLINFO si{sizeof si, SIF_POS};
  GetScrollInfo(edit_, SB_VERT, &si);
  EXPECT_EQ(si.nPos, first);
  hl::pump();
  EXPECT_GT(count(RGB(0, 0, 255), 0, 120), 20);  // the default colour
  SendMessageA(edit_, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageA(edit_, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // a paragraph longer than the width wraps at a blank
  SetWindowTextA(edit_, "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron");
  EXPECT_GT(SendMessageA(edit_, EM_GETLINECOUNT, 0, 0), 1);
  // read-only: typing changes nothing
  SetFocus(edit_);
  SendMessageA(edit_, WM_CHAR, 'x', 0);
  char buf[8];
  GetWindowTextA(edit_, buf, sizeof buf);
  EXPECT_STREQ(buf, "alpha b");
  // the MFC wrapper reaches the same control
  CRichEditCtrl ctl;
  ctl.Attach(edit_);
  ctl.SetSel(0, 0);
  ctl.ReplaceSel("x ");
  EXPECT_EQ(ctl.GetTextLength(), 82);  // 80 and the two inserted
  ctl.Detach();
}

}  // namespace
