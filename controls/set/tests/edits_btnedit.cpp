// The button edit: its image buttons inside the frame, the inner edit between them, the
// separator and the right button's click.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include "DuiMgr.h"
#include "GDIMgr.h"
#include "PrimitiveButton.h"
#include "WndEdit.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Puts a button edit on the themed frame and checks where its parts land, what it paints and which
// clicks it reports. A probe subclass opens the protected layout getters and counts clicks in
// place of the base handler. The tests build their field through the fixture's Make and then
// compare rectangles in the field's own coordinates. Mouse positions add the frame's origin (500,
// 50) and the field's origin (10, 10) to those.
class ProbeBtnEdit : public CBtnEdit {
 public:
  int clicks = 0, last = -1;
  using CBtnEdit::GetBtn;
  using CBtnEdit::GetEditRect;

 protected:
  void DoClickBtn(int id) override {
    ++clicks;
    last = id;
  }
};

class BtnEdits : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    dui_mgr.Init();  // registers button_click
    border = CColorProperty::New();
    border->Set("frame", RGB(0, 120, 0));
    back = CColorProperty::New();
    back->Set("back", RGB(250, 250, 240));
    back->Update();
  }
  // The frame goes first, so no window is left that could paint with the two colour properties
  // once they are deleted.
  void TearDown() override {
    dlgbase_test::ThemedFrame::TearDown();
    border->Delete();
    back->Delete();
  }
  // A 200x32 field at (10, 10) of the frame with the given buttons, image 22 on each.
  void Make(ProbeBtnEdit& e, UINT flags) {
    e.m_nBtnFlags = flags;
    e.m_pFrameColor = border;
    e.m_pFocusFrameColor = border;
    e.m_pFont = const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(0));
    e.m_strHelpText = "Password";
    // A failed ASSERT here returns from Make only; the calling test still runs on.
    ASSERT_TRUE(e.Create("WndEdit", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 42), &frame, 9));
    e.SetBack(back);
    auto* icon = const_cast<CImageProperty*>(gdi_mgr.GetImageProperty(22));
    ASSERT_NE(icon, nullptr);
    e.SetBtnImage(0, icon);
    e.SetBtnImage(1, icon);
    // The images arrive after Create, so the layout has to run again to place buttons and inner
    // edit around them.
    e.ReLayout();
    e.CWnd::Invalidate();
    e.CWnd::UpdateWindow();
    hl::pump();
  }
  CColorProperty* border = nullptr;
  CColorProperty* back = nullptr;
};

TEST_F(BtnEdits, BothButtonsFrameTheInnerEditWithTheSeparator) {
  ProbeBtnEdit e;
  Make(e, 3);
  ASSERT_NE(e.GetBtn(0), nullptr);
  ASSERT_NE(e.GetBtn(1), nullptr);
  CRect left = e.GetBtn(0)->GetRect(), right = e.GetBtn(1)->GetRect(), er;
  e.GetEditRect(er);
  // A 1-pixel frame, a 5-pixel gap and a 16-pixel image put the left button at 6 to 22 and the
  // edit's start at 27. Mirrored from 199, the right button spans 178 to 194 and the edit ends at
  // 173.
  EXPECT_EQ(left.Width(), 16);
  EXPECT_EQ(left.left, 1 + 5);
  EXPECT_EQ(right.right, 199 - 5);
  EXPECT_EQ(left.top, 1 + (30 - 16) / 2);
  EXPECT_EQ(er.left - left.right, 5);
  EXPECT_EQ(right.left - er.right, 5);
  // Row 3 lies above the buttons, which start at row 8, so no image can cover the separator.
  EXPECT_EQ(FramePixel(10 + er.right + 1, 10 + 3), border->GetColor());  // the separator
  EXPECT_EQ(FramePixel(10 + er.right + 3, 10 + 3), back->GetColor());
  e.ReLayout();  // a second layout keeps the places
  CRect again;
  e.GetEditRect(again);
  EXPECT_EQ(again, er);
  hl::capture_window(frame.m_hWnd, shots_dir() + "/button_edit.png");
}

TEST_F(BtnEdits, OnlyTheRightButtonClicks) {
  ProbeBtnEdit e;
  Make(e, 3);
  CRect left = e.GetBtn(0)->GetRect(), right = e.GetBtn(1)->GetRect();
  HWND inner = e.GetEditCtrl()->m_hWnd;
  hl::click(500 + 10 + left.CenterPoint().x, 50 + 10 + left.CenterPoint().y);
  hl::pump();
  EXPECT_EQ(e.clicks, 0);
  EXPECT_EQ(GetFocus(), inner);  // a click anywhere, the buttons included, focuses the inner edit
  EXPECT_TRUE(IsWindowVisible(inner));
  hl::click(500 + 10 + right.CenterPoint().x, 50 + 10 + right.CenterPoint().y);
  hl::pump();
  EXPECT_EQ(e.clicks, 1);
  EXPECT_EQ(e.last, 1);
  hl::double_click(500 + 10 + right.CenterPoint().x + 2, 50 + 10 + right.CenterPoint().y);
  hl::pump();
  EXPECT_GE(e.clicks, 2);
  EXPECT_EQ(e.last, 1);
}

TEST_F(BtnEdits, LeftButtonAloneByDefault) {
  ProbeBtnEdit e;
  EXPECT_EQ(e.m_nBtnFlags, 1u);
  Make(e, 1);
  EXPECT_NE(e.GetBtn(0), nullptr);
  EXPECT_EQ(e.GetBtn(1), nullptr);
  CRect er;
  e.GetEditRect(er);
  // With no right button the edit runs on to 194, where that button would have ended.
  EXPECT_EQ(er.right, 199 - 5);
  e.CWnd::DestroyWindow();  // the buttons go with the window
  EXPECT_EQ(e.GetBtn(0), nullptr);
}

}  // namespace
