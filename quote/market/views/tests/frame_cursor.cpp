// The cross cursor (states, XOR lines, clamped labels) and the floating data box window.
#include <gtest/gtest.h>

#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include "CrossCursor.h"
#include "DataBox.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYQuote.h"
#include "frame_canvas.h"

using frame_test::Canvas;

namespace {

// Tests the cross cursor on memory canvases and the data box both on a canvas and as a real
// headless window. The cursor cases set a rectangle, margins, a position and texts, then probe
// pixels or label rectangles. The window cases pair a box with a small host window that counts
// requests to hide. All boxes share one kept place in the graphics manager, so the cases reset it
// before they rely on where a box opens. The last case swaps the loaded theme for a copy and loads
// the shipped one again at its end.
struct TestApp : CWinApp {
} test_app;

struct Cursor : ::testing::Test {
  static void SetUpTestSuite() {
    frame_test::LoadTheme();
    ZYNS::RegisterGlobalMessages();
    if (!hide_info_box) hide_info_box = ::RegisterWindowMessageA("global_msg::hide_info_box");
  }
};

// Depends only on the coordinates, so two canvases of one size get identical pixels and can be
// compared afterwards.
void Pattern(Canvas& c) {
  for (int y = 0; y < c.height; y += 3)
    for (int x = 0; x < c.width; x += 5) ::SetPixel(c.mdc.GetDC(), x, y, RGB(x & 255, y & 255, 90));
}

// Probes the lines and the four margins separately, since state 2 keeps the labels while dropping
// the lines.
TEST_F(Cursor, StatesDecideWhatIsDrawn) {
  ZYNS::CPrimitive root;
  CCrossCursorCanvas cursor(&root);
  cursor.SetRect(CRect(0, 0, 300, 200));
  cursor.SetMargin(CRect(60, 20, 60, 20));
  cursor.SetPos(CPoint(150, 100));
  cursor.SetText(0, "10:30");
  cursor.SetText(1, "1234.5");
  cursor.SetText(2, "+1.2%");
  cursor.SetText(3, "2026");
  CRect c;
  cursor.GetCursorRect(c);
  // Margins are distances from the edges: 300 - 60 = 240 on the right and 200 - 20 = 180 at the
  // bottom.
  EXPECT_EQ(c, CRect(60, 20, 240, 180));
  // No hit is reported even right under the cross, as the cursor lies over the whole chart and the
  // panes below have to receive the mouse.
  EXPECT_EQ(cursor.PtInRect(CPoint(150, 100)), 0);
  struct Case {
    int state;
    bool lines, labels;
  } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
  for (const Case& k : cases) {
    // A new black canvas for each state, so ink from the state before cannot satisfy a probe.
    Canvas img(300, 200);
    cursor.SetState(k.state);
    EXPECT_EQ(cursor.IsShow(), k.state > 0);
    EXPECT_EQ(cursor.IsCrossShow(), k.state == 1);
    cursor.Draw(&img.dc);
    // The line probes are kept inside the cursor area and the label probes inside the margins, so
    // neither can pass on the other's ink.
    EXPECT_EQ(img.Ink(150, 60, 151, 90) > 0, k.lines) << k.state;   // vertical line
    EXPECT_EQ(img.Ink(100, 100, 140, 101) > 0, k.lines) << k.state;  // horizontal line
    EXPECT_EQ(img.Ink(0, 90, 60, 130) > 0, k.labels) << k.state;     // left label
    EXPECT_EQ(img.Ink(240, 90, 300, 130) > 0, k.labels) << k.state;  // right label
    EXPECT_EQ(img.Ink(140, 0, 240, 20) > 0, k.labels) << k.state;    // top label
    EXPECT_EQ(img.Ink(140, 180, 240, 200) > 0, k.labels) << k.state; // bottom label
  }
}

// The cross stands 2 pixels from the right and bottom limits, 240 and 180. Side labels have to
// stop at the bottom limit, and top and bottom labels at the right one, instead of following the
// cross beyond it.
TEST_F(Cursor, LabelsClampedNearTheBottomRight) {
  ZYNS::CPrimitive root;
  CCrossCursorCanvas cursor(&root);
  cursor.SetRect(CRect(0, 0, 300, 200));
  cursor.SetMargin(CRect(60, 20, 60, 20));
  cursor.SetPos(CPoint(238, 178));
  for (int i = 0; i < 4; ++i) cursor.SetText(i, "1234.5");
  cursor.SetState(2);
  Canvas img(300, 200);
  CRect box;
  for (int i : {1, 2}) {
    ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), i, box));
    EXPECT_EQ(box.bottom, 180) << i;
  }
  ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 1, box));
  // The left label ends where the cursor area begins, at x 60; the top and bottom labels likewise
  // touch the area at y 20 and 180.
  EXPECT_EQ(box.right, 60);
  for (int i : {0, 3}) {
    ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), i, box));
    EXPECT_EQ(box.right, 240) << i;
  }
  ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 0, box));
  EXPECT_EQ(box.bottom, 20);
  ASSERT_TRUE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 3, box));
  EXPECT_EQ(box.top, 180);
  // A label without text has no rectangle, and the call reports that by returning false.
  cursor.SetText(2, "");
  EXPECT_FALSE(cursor.GetNonius().GetLabelRect(img.mdc.GetDC(), 2, box));
}

TEST_F(Cursor, CrossDrawnTwiceRestoresThePixels) {
  ZYNS::CPrimitive root;
  CCrossCursorCanvas cursor(&root);
  cursor.SetRect(CRect(0, 0, 200, 100));
  cursor.SetPos(CPoint(77, 33));
  cursor.SetState(1);
  Canvas img(200, 100), before(200, 100);
  Pattern(img);
  Pattern(before);
  cursor.GetCrossLine().Draw(&img.dc);
  // Shows that the first drawing changed something; without it the comparison below would also
  // pass for a line that was never drawn.
  EXPECT_NE(img.At(77, 50), before.At(77, 50));
  cursor.GetCrossLine().Draw(&img.dc);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(img.At(x, y), before.At(x, y)) << x << "," << y;
}

TEST_F(Cursor, EmptyDataBoxSizeAndFilledBox) {
  CDataBox box;
  CSize size;
  box.CalcSize(size);
  EXPECT_EQ(size, CSize(90, 25));
  box.AddLabel("开盘");
  CPriceText* v = box.AddPriceText();
  v->SetText("1234.50");
  v->SetDirection(1);
  // CalcSize also sets the height of each text, which is why the heights can be read before the
  // box has a rectangle.
  box.CalcSize(size);
  EXPECT_EQ(size.cx, 90);
  int h0 = box.GetTextAt(0)->GetRect().Height();
  EXPECT_GT(h0, 0);
  // The fixed 25 pixels are the space around the texts: 19 above the first one and 6 below the
  // last. The texts are stacked between them without gaps.
  EXPECT_EQ(size.cy, 25 + h0 + box.GetTextAt(1)->GetRect().Height());
  box.SetRect(CRect(0, 0, size.cx, size.cy));
  box.UpdateRect();
  EXPECT_EQ(box.GetTextAt(0)->GetRect().TopLeft(), CPoint(10, 19));
  EXPECT_EQ(box.GetTextAt(1)->GetRect().top, 19 + h0);
  EXPECT_EQ(box.GetTitleRect(), CRect(0, 0, 90, 13));
  Canvas img(size.cx, size.cy);
  box.Draw(&img.dc);
  CRect value = box.GetTextAt(1)->GetRect();
  // Direction 1 has to paint the value in the rising colour, the same one the price axis uses
  // above its middle.
  EXPECT_GT(img.Count(frame_test::LineColor(6), value.left, value.top, value.right, value.bottom), 0);
  EXPECT_GT(img.Count(frame_test::Color(119), 2, 20, 88, size.cy - 2), 0);
}

}  // namespace

namespace {

// A chart's host window that counts hide_info_box.
struct Notify {
  // The counter is reached through the window's user data, which is null until the constructor
  // stores it, hence the check.
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == hide_info_box && hide_info_box) {
      auto* self = (Notify*)::GetWindowLongPtrA(h, GWLP_USERDATA);
      if (self) ++self->hides;
      return 0;
    }
    return ::DefWindowProcA(h, m, w, l);
  }
  Notify() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "frame_notify";
      ::RegisterClassA(&wc);
      registered = true;
    }
    hwnd = ::CreateWindowExA(0, "frame_notify", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
  }
  ~Notify() { ::DestroyWindow(hwnd); }
  HWND hwnd;
  int hides = 0;
};

// The texts go in first, because the window takes the size computed from them.
void FillBox(CBoxInfoWnd& wnd) {
  CDataBox* box = wnd.GetDataBox();
  box->AddLabel("最新");
  box->AddPriceText()->SetText("1234.50");
  CSize size;
  box->CalcSize(size);
  wnd.SetSize(size);
}

CRect WindowRect(HWND h) {
  RECT r{};
  ::GetWindowRect(h, &r);
  return CRect(r);
}

// Follows two boxes of two hosts through one kept place: the first is shown, dragged, hidden and
// shown again, then the second takes over.
TEST_F(Cursor, BoxWindowShowsWithoutFocusDragsAndHidesThePrevious) {
  ZYNS::CPopWndRectInfo* saved = ZYNS::gdi_mgr.GetPopWindowRectInfo(1);
  ASSERT_NE(saved, nullptr);
  saved->Reset(1);  // no place yet
  Notify first, second;
  ::SetForegroundWindow(first.hwnd);
  ::SetFocus(first.hwnd);
  CBoxInfoWnd a, b;
  a.SetNotifyWnd(first.hwnd);
  b.SetNotifyWnd(second.hwnd);
  ASSERT_EQ(a.Create(first.hwnd, nullptr), 1);
  ASSERT_EQ(b.Create(second.hwnd, nullptr), 1);
  FillBox(a);
  FillBox(b);
  HWND ha = a.GetSafeHwnd();
  LONG style = ::GetWindowLongA(ha, GWL_STYLE), ex = ::GetWindowLongA(ha, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  EXPECT_NE(ex & WS_EX_NOACTIVATE, 0);
  EXPECT_NE(ex & WS_EX_TOPMOST, 0);
  EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0);

  a.ShowBox(TRUE, 300, 200);
  host_test::PumpUntil([] { return true; });
  EXPECT_TRUE(a.IsVisible());
  // The box is 90 wide, so it ends at 390. Its height is read from the window itself, which means
  // only the position and the width are tested here.
  EXPECT_EQ(WindowRect(ha), CRect(300, 200, 390, 200 + WindowRect(ha).Height()));
  EXPECT_EQ(::GetFocus(), first.hwnd);
  EXPECT_FALSE(saved->IsRectValid());  // its own placing is not a move by the user
  host_test::Shot(ha, "quote_frame_databox");

  // The title strip answers HTCAPTION; a drag on it moves the box and keeps the place.
  EXPECT_EQ(::SendMessageA(ha, WM_NCHITTEST, 0, MAKELPARAM(340, 205)), HTCAPTION);
  // Row 230 is 30 pixels below the top of the box, past the 13-pixel title strip, while 205 lies
  // within it.
  EXPECT_NE(::SendMessageA(ha, WM_NCHITTEST, 0, MAKELPARAM(340, 230)), HTCAPTION);
  // A move by 100 in both directions takes the box from 300, 200 to 400, 300.
  plat::headless::drag(340, 205, 440, 305);
  ASSERT_TRUE(host_test::PumpUntil([&] { return WindowRect(ha).left == 400; }));
  EXPECT_EQ(WindowRect(ha).top, 300);
  ASSERT_TRUE(saved->IsRectValid());
  EXPECT_EQ(saved->GetRect().TopLeft(), CPoint(400, 300));
  EXPECT_EQ(::GetFocus(), first.hwnd);

  a.ShowBox(FALSE, 0, 0);
  EXPECT_FALSE(a.IsVisible());
  a.ShowBox(TRUE, 10, 10);  // the kept place wins
  EXPECT_EQ(WindowRect(ha).TopLeft(), CPoint(400, 300));
  // Hiding and showing the same box again sends its own host no request.
  EXPECT_EQ(first.hides, 0);

  b.ShowBox(TRUE, 50, 50);  // another chart's box: the first chart hides its own
  EXPECT_EQ(first.hides, 1);
  // Showing the box that is already current must not send the first host a second request.
  b.ShowBox(TRUE, 50, 50);
  EXPECT_EQ(first.hides, 1);
  EXPECT_EQ(second.hides, 0);
  // The second box asked for 50, 50 but opens where the first was dropped, since the place is
  // shared and not kept per box.
  EXPECT_EQ(WindowRect(b.GetSafeHwnd()).TopLeft(), CPoint(400, 300));

  // update_style repaints the box.
  ::SendMessageA(ha, ::update_style, 0, 0);
  RECT dirty{};
  EXPECT_TRUE(::GetUpdateRect(ha, &dirty, FALSE));
  a.Destroy();
  b.Destroy();
  // Leaves no kept place behind for the tests that run later in this process.
  saved->Reset(1);
}

}  // namespace

#include <filesystem>

#include <plat/paths.h>

#include "NameMgr.h"
#include "UISettingMgr.h"
#include "temp_dir.h"

namespace {

// The kept place survives the theme's save and a reload (in a copy of the shipped folders).
TEST_F(Cursor, BoxPlaceSurvivesSaveAndReload) {
  namespace fs = std::filesystem;
  // Saving writes into the loaded folder, so the test works on a copy and leaves the shipped files
  // unchanged.
  fs::path dir = zytest::make_temp_dir("quote_frame_theme");
  ASSERT_FALSE(dir.empty());
  for (const char* sub : {"Setting", "Res"})
    fs::copy(fs::path(ZY_DIST_DIR) / sub, dir / sub, fs::copy_options::recursive);
  // The setting manager gets the root folder first, then the names and the graphics objects are
  // initialised in that order.
  auto load = [](const std::string& root) {
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(root + "/").c_str());
    ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  };
  load(dir.string());
  // Declared outside the blocks because both boxes, before and after the reload, use it as owner
  // and notify window.
  Notify owner;
  {
    ZYNS::gdi_mgr.GetPopWindowRectInfo(1)->Reset(1);
    CBoxInfoWnd box;
    box.SetNotifyWnd(owner.hwnd);
    ASSERT_EQ(box.Create(owner.hwnd, nullptr), 1);
    FillBox(box);
    box.ShowBox(TRUE, 500, 400);
    host_test::PumpUntil([] { return true; });
    // Grabs the strip 5 pixels below the top and moves by 60 and 50, so the box goes from 500, 400
    // to 560, 450.
    plat::headless::drag(540, 405, 600, 455);
    ASSERT_TRUE(host_test::PumpUntil([&] { return WindowRect(box.GetSafeHwnd()).left == 560; }));
    box.Destroy();
  }
  ZYNS::gdi_mgr.Save();
  ZYNS::gdi_mgr.Clear();  // nothing kept in memory: the place comes from the file
  // The record is really gone, so pointers obtained before Clear must not be used; the next block
  // asks for a new one.
  EXPECT_EQ(ZYNS::gdi_mgr.GetPopWindowRectInfo(1), nullptr);
  load(dir.string());
  {
    ZYNS::CPopWndRectInfo* saved = ZYNS::gdi_mgr.GetPopWindowRectInfo(1);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->IsRectValid());
    CBoxInfoWnd box;
    box.SetNotifyWnd(owner.hwnd);
    ASSERT_EQ(box.Create(owner.hwnd, nullptr), 1);
    FillBox(box);
    // Asks for 10, 10 on purpose: ending at 560, 450 can then only come from the reloaded place.
    box.ShowBox(TRUE, 10, 10);
    EXPECT_EQ(WindowRect(box.GetSafeHwnd()).TopLeft(), CPoint(560, 450));
    box.Destroy();
  }
  // Puts the shipped theme back before the copy is deleted, so the managers no longer refer to the
  // temporary folder.
  load(ZY_DIST_DIR);
  zytest::remove_temp_dir(dir);
}

}  // namespace
