// Skinned combo boxes: frame and button drawing, dropped width, data strings.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include "BaseComboBox.h"
#include "MDC.h"
#include "ZYControlsApp.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Drives skinned combo boxes on a themed frame window and checks list contents, dropped width and
// drawn pixels. A probe subclass counts fills and opens DrawButton to the tests, so the button can
// be drawn straight into a memory DC. The frame tests force a repaint and then read pixels at
// frame coordinates, so the combo's position (10, 10) is part of the numbers expected there. The
// last test attaches to an existing window without InitCtrl, to show what depends on that call.
class CountingCombo : public CDataComb {
 public:
  // Goes up once per InitData call; a second fill of the same window would show as 2.
  int filled = 0;
  void InitData() override { ++filled; }
  using CBaseComboBox::DrawButton;
};

class Combos : public dlgbase_test::ThemedFrame {
 protected:
  // RDW_FRAME includes the non-client area and RDW_UPDATENOW paints before the call returns; the
  // pump then handles what the paint queued.
  void Repaint(CWnd& w) {
    w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    hl::pump();
  }
};

TEST_F(Combos, DataStringsTable) {
  CountingCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 160, 200), &frame, 3));
  // Create alone already runs the fill.
  EXPECT_EQ(combo.filled, 1);
  combo.InitCtrl(combo.m_hWnd);  // once per window
  EXPECT_EQ(combo.filled, 1);
  EXPECT_EQ(combo.GetCurSelData(), CString(""));
  EXPECT_EQ(combo.InsertString(0, "白银", "Ag"), 0);
  EXPECT_EQ(combo.InsertString(0, "黄金", "Au"), 0);
  // Index -1 appends, so the result is 2 and two items now carry "Ag".
  EXPECT_EQ(combo.InsertString(-1, "白银二", "Ag"), 2);
  combo.AddString("无数据");
  EXPECT_EQ(combo.GetItemDataString(0), CString("Au"));
  EXPECT_EQ(combo.GetItemDataString(1), CString("Ag"));
  EXPECT_EQ(combo.GetItemDataString(3), CString(""));
  // An index past the end reads as empty, just like an item added without data.
  EXPECT_EQ(combo.GetItemDataString(9), CString(""));
  // The first match wins: "Ag" sits at 1 and 2, and 1 is selected. A failed search leaves the
  // selection where it was.
  EXPECT_TRUE(combo.SetCurSelByData("Ag"));
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.GetCurSelData(), CString("Ag"));
  EXPECT_FALSE(combo.SetCurSelByData("Pt"));
  EXPECT_EQ(combo.GetCurSel(), 1);
  // Removes one item, not both with "Ag": four become three and the second one moves up to index
  // 1.
  combo.DeleteItem("Ag");
  ASSERT_EQ(combo.GetCount(), 3);
  CString first;
  combo.GetLBText(1, first);
  EXPECT_EQ(first, CString("白银二"));
  combo.DeleteItem("Pt");
  EXPECT_EQ(combo.GetCount(), 3);
  // A failed insertion attaches nothing.
  EXPECT_LT(combo.InsertString(50, "远", "X"), 0);
  EXPECT_EQ(combo.GetCount(), 3);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.InsertString(0, "再", "again"), 0);
  combo.DestroyWindow();  // frees the last string
}

TEST_F(Combos, DroppedWidthFollowsTheLongestItem) {
  CBaseComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 110, 200), &frame, 4));
  combo.AddString("短");
  const char* longText = "一个非常非常长的合约名称用来撑开下拉列表";
  combo.AddString(longText);
  combo.ShowDropDown(TRUE);
  hl::pump();
  combo.ShowDropDown(FALSE);
  HDC dc = GetDC(combo.m_hWnd);
  // The width must be measured in the combo's own font. A null result means the system font, which
  // a fresh DC already holds.
  HGDIOBJ old = SelectObject(dc, (HFONT)combo.SendMessage(WM_GETFONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, longText, (int)strlen(longText), &size);
  SelectObject(dc, old);
  ReleaseDC(combo.m_hWnd, dc);
  // Text width plus room for a vertical scroll bar plus 10 pixels.
  EXPECT_EQ(combo.GetDroppedWidth(), size.cx + GetSystemMetrics(SM_CXVSCROLL) + 10);
  // Index 1 was the long text. With only the short one left the width falls back to the control's
  // own, 110 - 10 = 100.
  combo.DeleteString(1);
  combo.ShowDropDown(TRUE);
  hl::pump();
  combo.ShowDropDown(FALSE);
  EXPECT_EQ(combo.GetDroppedWidth(), 100);
  combo.ResetContent();
  combo.CheckDroppedWidth();
  EXPECT_EQ(combo.GetDroppedWidth(), 100);
}

TEST_F(Combos, ArrowOfATwentyPixelButton) {
  CountingCombo combo;
  combo.SetArrowColor(RGB(255, 0, 0));
  combo.SetBtnColor(RGB(0, 0, 255));
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 160, 200), &frame, 5));
  // Creation brings in theme colours, so the test colours are set again before drawing.
  combo.SetArrowColor(RGB(255, 0, 0));
  combo.SetBtnColor(RGB(0, 0, 255));
  CMDC mdc(frame.m_hWnd, 20, 20);
  // Green differs from both the arrow and the button colour, so a pixel the button leaves
  // unpainted would show.
  mdc.FillSolidMemDC(RGB(0, 255, 0));
  for (int pressed : {0, 1}) {
    combo.DrawButton(mdc, RECT{0, 0, 20, 20}, pressed);
    // The bounds start inverted so that the first red pixel sets all four; without a red pixel the
    // width comes out as -99 and the test fails.
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (GetPixel(mdc, x, y) == RGB(255, 0, 0)) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_EQ(right - left + 1, 9) << pressed;
    EXPECT_EQ(bottom - top + 1, 5) << pressed;
    // The 9 by 5 arrow is centred with rounding down: (20 - 9) / 2 = 5 and (20 - 5) / 2 = 7.
    // Pressing moves it one pixel right and down.
    EXPECT_EQ(left, 5 + pressed);
    EXPECT_EQ(top, 7 + pressed);
    EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(0, 0, 255));
  }
  combo.EnableWindow(FALSE);
  combo.DrawButton(mdc, RECT{0, 0, 20, 20}, 0);
  // Disabled, the button takes the theme's colour in place of the blue set above.
  EXPECT_EQ(GetPixel(mdc, 0, 0), Theme(8));
}

TEST_F(Combos, FramesInThemeColours) {
  CBaseComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 160, 200), &frame, 6));
  Repaint(combo);
  EXPECT_EQ(FramePixel(10, 20), Theme(0));  // outer ring
  EXPECT_EQ(FramePixel(11, 20), Theme(6));  // inner ring
  CControlFocus* chain = CControlFocus::New();
  chain->InsertCtrl(&combo, em_focus_tab, nullptr);
  combo.SetFocus();
  hl::pump();
  ASSERT_NE(chain->GetCurrent(), nullptr);
  EXPECT_EQ(chain->GetCurrent()->control, static_cast<IFocusSwitchInterface*>(&combo));  // CBN_SETFOCUS joins
  chain->Delete();
  // The chain is gone by now, so the highlight follows the focus itself and not the chain.
  Repaint(combo);
  EXPECT_EQ(FramePixel(11, 20), Theme(7));
  hl::capture_window(frame.m_hWnd, shots_dir() + "/skinned_combo.png");
  frame.SetFocus();
  combo.EnableWindow(FALSE);
  Repaint(combo);
  EXPECT_EQ(FramePixel(11, 20), Theme(8));
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo.m_hWnd, &info));
  // The button rectangle is relative to the combo; adding 10 turns it into frame coordinates, and
  // 1 more steps inside its edge.
  EXPECT_EQ(FramePixel(10 + info.rcButton.left + 1, 10 + info.rcButton.top + 1), Theme(8));
}

TEST_F(Combos, AttachedWithoutInitCtrlUsesBuiltInColours) {
  HWND h = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 200,
                           frame.m_hWnd, nullptr, nullptr, nullptr);
  CountingCombo combo;
  ASSERT_TRUE(combo.SubclassWindow(h));
  // Attaching does not fill the list; that belongs to InitCtrl.
  EXPECT_EQ(combo.filled, 0);
  Repaint(combo);
  // COLORREF keeps blue in the high byte, so 0xE7AC49 below is red 0x49, green 0xAC, blue 0xE7.
  EXPECT_EQ(FramePixel(10, 20), (COLORREF)0x282828);
  EXPECT_EQ(FramePixel(11, 20), (COLORREF)0xE7AC49);  // enabled, not the disabled colour
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(h, &info));
  EXPECT_EQ(FramePixel(10 + info.rcButton.left + 1, 10 + info.rcButton.top + 1), (COLORREF)0xB16000);
  combo.SetBorderColor(RGB(1, 2, 3));
  // A combo that never ran InitCtrl is not reached by the style broadcast, so its own colour
  // survives.
  clibc_mgr.Broadcast(::update_style, 0, 0, false);
  EXPECT_EQ(combo.GetBorderColor(), RGB(1, 2, 3));
  combo.DestroyWindow();
}

}  // namespace
