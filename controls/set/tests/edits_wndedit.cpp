// The framed window edit: class registration, the hidden inner edit and its help text,
// layout on the font height, frame colours and the inner edit's hook.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <memory>
#include <vector>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "WndEdit.h"
#include "dlgbase_theme.h"
#include "msgrec.h"

using namespace ZYNS;
namespace hl = plat::headless;

namespace {

// Builds a framed edit in a themed parent and checks it through window state, messages and pixels.
// Colour holds one colour property for the life of a test, and the fixture's five differ so that a
// pixel tells which part was painted. Make hands them to the control before creating it, and
// creation also sets up the inner edit. That inner edit is hidden while the field is empty and
// unfocused, which lets the help text show; focus or text brings it up. Tests call Repaint before
// reading pixels.
struct Colour {
  explicit Colour(COLORREF c) : p(CColorProperty::New()) { p->Set("test", c);
    p->Update();  // its brush
  }
  ~Colour() { p->Delete(); }
  CColorProperty* p;
};

class WndEdits : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    other = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 250, 100, 20, frame.m_hWnd, nullptr, nullptr,
                            nullptr);
  }
  // A 200x32 field at (10, 10) of the frame, themed, with a help text.
  void Make(CWndEdit& e, bool font = true) {
    // The properties are set before Create so that the window has its colours, help text and font
    // from the start.
    e.m_pBack = back.p;
    e.m_pTextColor = text.p;
    e.m_pFrameColor = border.p;
    e.m_pFocusFrameColor = focus.p;
    e.m_pHelpColor = help.p;
    e.m_strHelpText = "Account";
    if (font) e.m_pFont = const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(0));
    ASSERT_TRUE(e.Create("WndEdit", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 42), &frame, 7));
  }
  void Repaint() {
    // RDW_UPDATENOW paints before the call returns, so the next pixel read sees the new state.
    frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hl::pump();
  }
  // Pixels of the help colour inside the field.
  int HelpPixels() {
    int n = 0;
    // The bounds skip the 1-pixel border of the field, which covers 10 to 209 across and 10 to 41
    // down.
    for (int y = 11; y < 41; ++y)
      for (int x = 11; x < 209; ++x) n += FramePixel(x, y) == help.p->GetColor();
    return n;
  }
  HWND other = nullptr;
  Colour back{RGB(250, 250, 240)}, text{RGB(0, 0, 90)}, border{RGB(0, 120, 0)}, focus{RGB(200, 0, 0)},
      help{RGB(140, 40, 160)};
};

TEST_F(WndEdits, TwoObjectsRegisterTheClassOnce) {
  std::unique_ptr<CWndEdit> a, b;
  EXPECT_NO_THROW(a = std::make_unique<CWndEdit>());
  // The second object finds the class already registered and must accept that instead of throwing.
  EXPECT_NO_THROW(b = std::make_unique<CWndEdit>());
  WNDCLASSA wc{};
  EXPECT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), "WndEdit", &wc));
  EXPECT_STREQ(a->GetClassNameA(), "WndEdit");
  EXPECT_EQ(a->InitCtrl(), 0);  // no window
}

TEST_F(WndEdits, InitCtrlMakesTheHiddenHookedInnerEdit) {
  CWndEdit bordered;
  ASSERT_TRUE(bordered.Create("WndEdit", "", WS_CHILD | WS_BORDER, CRect(0, 0, 50, 20), &frame, 8));
  // The border style asked for is dropped on creation.
  EXPECT_FALSE(bordered.GetStyle() & WS_BORDER);
  // Compared with the full mask, so both bits must be set.
  EXPECT_EQ(bordered.GetStyle() & 0x10100, (DWORD)0x10100);
  CWndEdit e;
  Make(e);
  ASSERT_NE(e.GetEditCtrl(), nullptr);
  HWND inner = e.GetEditCtrl()->m_hWnd;
  EXPECT_EQ(GetDlgCtrlID(inner), 1000);
  EXPECT_FALSE(IsWindowVisible(inner));
  // The inner edit carries a pointer to its owner as a window property.
  EXPECT_EQ(GetPropA(inner, "EditProcData"), (HANDLE)&e);
  // centred on the font height, inside the 1-pixel border and the 5-pixel margins
  CRect er;
  GetWindowRect(inner, &er);
  // From screen to field coordinates, so the margins can be checked directly.
  e.ScreenToClient(&er);
  int h = GetFontHeight(gdi_mgr.GetFontProperty(0)->GetFont());
  EXPECT_EQ(er.left, 1 + 5);
  EXPECT_EQ(er.right, 199 - 5);
  EXPECT_EQ(er.Height(), h);
  // The 32-pixel field has 30 pixels inside its border; a 16-pixel font would give top 1 + (30 -
  // 16) / 2 = 8.
  EXPECT_EQ(er.top, 1 + (30 - h) / 2);
  e.Release();
  // The handle was saved earlier, because after Release the control no longer gives access to the
  // inner edit.
  EXPECT_EQ(e.GetEditCtrl(), nullptr);
  EXPECT_FALSE(IsWindow(inner));
}

TEST_F(WndEdits, WithoutAFontNoLayoutTakesPlace) {
  CWndEdit e;
  Make(e, false);
  CRect er;
  GetWindowRect(e.GetEditCtrl()->m_hWnd, &er);
  // The inner edit exists but keeps an empty rectangle, since its height comes from the font.
  EXPECT_TRUE(er.IsRectEmpty());
}

TEST_F(WndEdits, HelpTextShowsWhileTheFieldIsEmptyAndUnfocused) {
  CWndEdit e;
  Make(e);
  HWND inner = e.GetEditCtrl()->m_hWnd;
  Repaint();
  EXPECT_GT(HelpPixels(), 0);
  EXPECT_EQ(FramePixel(10, 10), border.p->GetColor());
  // Two pixels below the field's top edge, past the border line, where the background shows.
  EXPECT_EQ(FramePixel(10 + 100, 10 + 2), back.p->GetColor());
  hl::click(500 + 190, 50 + 20);  // anywhere in the frame
  hl::pump();
  EXPECT_TRUE(IsWindowVisible(inner));
  EXPECT_EQ(GetFocus(), inner);
  Repaint();
  EXPECT_EQ(FramePixel(10, 10), focus.p->GetColor());
  // Focus alone removes the help text, before anything is typed.
  EXPECT_EQ(HelpPixels(), 0);
  hl::type_text("a");
  hl::pump();
  SetFocus(other);
  hl::pump();
  EXPECT_TRUE(IsWindowVisible(inner));  // one typed character stays visible
  Repaint();
  EXPECT_EQ(FramePixel(10, 10), border.p->GetColor());
  CString t;
  e.GetWindowTextA(t);
  EXPECT_EQ(t, CString("a"));
  e.SetFocus();  // the focus passes to the inner edit
  hl::pump();
  EXPECT_EQ(GetFocus(), inner);
  // Emptied while it has the focus; the inner edit hides once the focus leaves.
  SetWindowTextA(inner, "");
  SetFocus(other);
  hl::pump();
  EXPECT_FALSE(IsWindowVisible(inner));
  Repaint();
  EXPECT_GT(HelpPixels(), 0);
  hl::capture_window(frame.m_hWnd, shots_dir() + "/window_edit_help.png");
}

TEST_F(WndEdits, SetWindowTextShowsOrHidesWithoutMovingTheFocus) {
  CWndEdit e;
  Make(e);
  HWND inner = e.GetEditCtrl()->m_hWnd;
  // Parks the focus elsewhere, so that any focus taken by SetWindowTextA would be noticed.
  SetFocus(other);
  e.SetWindowTextA("123");
  EXPECT_TRUE(IsWindowVisible(inner));
  EXPECT_EQ(GetFocus(), other);
  e.SetWindowTextA("");
  EXPECT_FALSE(IsWindowVisible(inner));
  // Unlike setting text, this message shows the inner edit and focuses it even though the field is
  // empty.
  e.SendMessage(WM_USER + 1, 1, 0);
  EXPECT_TRUE(IsWindowVisible(inner));
  EXPECT_EQ(GetFocus(), inner);
}

TEST_F(WndEdits, TheInnerEditTakesTheFieldColours) {
  CWndEdit e;
  Make(e);
  HDC dc = GetDC(e.GetEditCtrl()->m_hWnd);
  // Sent by hand in place of the inner edit's own paint request: the reply is the brush, and the
  // colours are left set in the device context.
  HBRUSH b = (HBRUSH)e.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)e.GetEditCtrl()->m_hWnd);
  EXPECT_EQ(b, back.p->GetBrush());
  EXPECT_EQ(GetTextColor(dc), text.p->GetColor());
  EXPECT_EQ(GetBkColor(dc), back.p->GetColor());
  HBRUSH s = (HBRUSH)e.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)e.GetEditCtrl()->m_hWnd);
  // The static variant of the request must not get the field's background brush.
  EXPECT_NE(s, back.p->GetBrush());
  ReleaseDC(e.GetEditCtrl()->m_hWnd, dc);
}

}  // namespace
