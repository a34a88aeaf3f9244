// Tab-strip drawing and the strips built from the shipped tab.xml looks, shown in a host window
// and used through the mouse.
#include "scribex.h"
#include "tabs_fixture.h"

using namespace ZYNS;
using tabs_test::Canvas;
using tabs_test::Note;
using tabs_test::NotifyHost;
using tabs_test::WishPage;

namespace {

// Shared fixture for tests that draw a strip to a canvas or drive it through a host window. Its
// helpers take client coordinates of the host and pump messages before returning, so a test can
// check the strip's state on the next line.
class TabDraw : public tabs_test::ThemeSuite {
 protected:
  // Takes the pointer off the screen and pumps, so a position left by an earlier test does not put
  // a tab into the active state here.
  void SetUp() override {
    plat::headless::leave_screen();
    plat::headless::pump();
  }
  // With press left at -1 the pointer just moves; 1 also presses button 0 and 0 releases it. The
  // move comes first, so the button event arrives at a place the strip has already seen the
  // pointer enter.
  void Mouse(NotifyHost& host, int x, int y, int press = -1) {
    POINT p{x, y};
    ClientToScreen(host.hwnd, &p);
    plat::headless::move(p.x, p.y);
    if (press >= 0) plat::headless::button(p.x, p.y, 0, press != 0);
    plat::headless::pump();
  }
  void Click(NotifyHost& host, int x, int y) {
    Mouse(host, x, y, 1);
    Mouse(host, x, y, 0);
  }
  // UpdateWindow makes the window paint at once instead of waiting for its turn in the queue, so a
  // screenshot taken afterwards shows the strip's current state.
  void Paint(NotifyHost& host) {
    ::InvalidateRect(host.hwnd, nullptr, FALSE);
    ::UpdateWindow(host.hwnd);
    plat::headless::pump();
  }
};

TEST_F(TabDraw, BackgroundLineOnTheContentSideForEverySide) {
  const COLORREF back = Colour(63), frame = Colour(64);
  // If both colours were equal, the checks below could not tell the line from the background.
  ASSERT_NE(back, frame);
  struct Case {
    UINT style;
    POINT line, opposite;
  } cases[] = {
      {0x141, {20, 29}, {20, 0}},   // tabs on top: the line along the bottom
      {0x181, {20, 0}, {20, 29}},   // tabs at the bottom: along the top
      {0x112, {29, 20}, {0, 20}},   // tabs at the left: along the right
      {0x122, {0, 20}, {29, 20}},   // tabs at the right: along the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CLabel strip;  // empty: only the background
    strip.InitCtrl(c.style, nullptr, nullptr);
    // The strip covers pixels 0 to 29, so 29 is its last row or column. The canvas is 10 pixels
    // larger each way, which leaves (35, 35) outside the strip with the canvas's own fill.
    strip.SetRect(CRect(0, 0, 30, 30));
    Canvas canvas(40, 40);
    strip.Draw(canvas.Cdc());
    EXPECT_EQ(canvas.At(c.line.x, c.line.y), frame);
    EXPECT_EQ(canvas.At(c.opposite.x, c.opposite.y), back);
    EXPECT_EQ(canvas.At(15, 15), back);
    EXPECT_EQ(canvas.At(35, 35), RGB(1, 2, 3));  // clipped to the strip
  }
}

TEST_F(TabDraw, PlainTabsFillDownAndNormalApart) {
  CLabel strip;
  strip.InitCtrl(0x141, nullptr, nullptr);
  // Empty captions keep text from covering the sampled pixels.
  CTabPage* a = CTabPage::New(&strip, "", 0);
  CTabPage* b = CTabPage::New(&strip, "", 0);
  strip.InsertPage(a, -1);
  strip.InsertPage(b, -1);
  strip.SetRect(CRect(0, 0, 100, 30));
  strip.SetSelPage(a, FALSE);
  Canvas canvas(100, 30);
  strip.Draw(canvas.Cdc());
  // The strip starts at (0, 0), so page rectangles can be used as canvas coordinates unchanged.
  const CRect ra = a->GetRect(), rb = b->GetRect();
  EXPECT_EQ(canvas.At(ra.left + 4, ra.top + 5), Colour(66));
  EXPECT_EQ(canvas.At(rb.left + 4, rb.top + 5), Colour(65));
  EXPECT_EQ(canvas.At(ra.left + 1, ra.top + 5), Colour(64));  // framed, one pixel in along the strip
  EXPECT_EQ(canvas.At(ra.left, ra.top + 5), Colour(63));
  strip.Clear();
}

TEST_F(TabDraw, ImageTabsChooseFirstBeforeLastAndLastState) {
  const CImageProperty* prop = gdi_mgr.GetImageProperty(0);
  ASSERT_NE(prop, nullptr);
  const CBitImage* img = prop->GetImage();
  ASSERT_EQ(img->GetStatCount(), 4);
  CRect cell;
  ASSERT_TRUE(img->GetRect(0, cell));
  const int w = cell.Width(), h = cell.Height();
  // Reference pictures of states 0, 2 and 3 on the strip's back colour.
  std::vector<std::unique_ptr<Canvas>> refs;
  // States 0, 2 and 3 of the four are the expected pictures of a normal, an active and a down tab;
  // state 1 is not expected on any of the three tabs. The references are stored in that order, so
  // refs[i] matches pages[i] below.
  for (int state : {0, 2, 3}) {
    // The picture is blended onto what lies beneath it, so the reference needs the same back
    // colour as the strip for the pixels to match exactly.
    refs.push_back(std::make_unique<Canvas>(w, h, Colour(63)));
    CRect src;
    img->GetRect(state, src);
    AlphaBlendEx(refs.back()->dc, 0, 0, w, h, static_cast<const HBITMAP*>(*img), src.left, src.top, w, h, 255);
  }
  // Column 0 is left out: the strip's content-side line lies under the tabs' left edge.
  auto same = [&](const Canvas& a, int ax, int ay, const Canvas& b) {
    for (int y = 0; y < h; ++y)
      for (int x = 1; x < w; ++x)
        if (a.At(ax + x, ay + y) != b.At(x, y)) return false;
    return true;
  };
  // The three references must differ from one another, or a tab drawn in the wrong state would
  // still pass.
  ASSERT_FALSE(same(*refs[0], 0, 0, *refs[1]));
  ASSERT_FALSE(same(*refs[1], 0, 0, *refs[2]));
  ASSERT_FALSE(same(*refs[0], 0, 0, *refs[2]));

  NotifyHost host(100, 100, 120, 200);
  CImgLabel strip;
  strip.InitCtrl(CLabel::em_style_vert | CLabel::em_style_right | CLabel::em_style_arrow, host.hwnd, nullptr);
  // In a vertical strip the page height is measured across the strip, so it takes the picture's
  // width w, while the picture's height h is given to each page as its length along the strip.
  strip.SetPageHeight(w);
  CImgTabPage* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new CImgTabPage(&strip, "", 0, h, 0);
    strip.InsertPage(pages[i], -1);
  }
  strip.SetParent(&host);
  // Leaves 8 pixels beside the band of tabs and 20 pixels beyond three tab lengths.
  strip.SetRect(CRect(10, 10, 10 + w + 8, 10 + 3 * h + 20));
  // Page 2 becomes down and page 1 active, while page 0 stays normal.
  strip.SetSelPage(pages[2], FALSE);
  pages[1]->Activate();
  Canvas canvas(120, 200);
  strip.Draw(canvas.Cdc());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CRect r = pages[i]->GetRect();
    EXPECT_EQ(r.left, 10);  // right style: the left band
    EXPECT_TRUE(same(canvas, r.left, r.top, *refs[i]));
  }
  Paint(host);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "tabs_image_vertical"));
  strip.Clear();
}

// The text strip of look 1 in a host window: tabs across the top band of 10..36.
class ShippedStrip : public TabDraw {
 protected:
  // The notes are cleared last, so whatever building and placing the strip sent to the host is not
  // counted in a test.
  void SetUp() override {
    TabDraw::SetUp();
    strip.Init(1, host.hwnd, nullptr, 0);
    strip.SetParent(&host);
    strip.SetRect(CRect(10, 10, 400, 36));
    host.notes.clear();
  }
  // The strip is cleared before the log is read, so a "sys" line written while clearing also fails
  // the test.
  void TearDown() override {
    strip.Clear();
    for (const sxl::Line& l : cap.lines()) EXPECT_NE(l.channel, "sys") << l.text;
  }
  // Declared first, so the capture exists before the host and strip and outlives them. The strip
  // is declared last and is destroyed before the host whose window it was given.
  sxl::Capture cap;
  NotifyHost host{100, 100, 420, 120};
  CTextLabel strip;
};

TEST_F(ShippedStrip, BuiltFromLookOneAndShown) {
  const CLabelCfgInfo* look = gdi_mgr.GetLabelInfo(1);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(strip.GetStyle(), static_cast<UINT>(look->m_nStyle));
  ASSERT_EQ(strip.GetPageCount(), look->GetItemCount());
  EXPECT_EQ(strip.GetPageHeight(), look->m_szItem.cy);
  for (int i = 0; i < strip.GetPageCount(); ++i) {
    // The page data is the address of the look's own item record, not of a copy, as the pointer
    // comparison below requires.
    const auto* item = reinterpret_cast<const CLabelItemCfgInfo*>(strip.GetPage(i)->GetData());
    EXPECT_EQ(item, look->GetLabelItemCfgInfoEx(i));
    EXPECT_STREQ(strip.GetPage(i)->GetText().GetString(), item->get_name().c_str());
    EXPECT_EQ(strip.GetPage(i)->GetRect().Width(), look->m_szItem.cx);
    EXPECT_EQ(strip.GetPageIndex(item->get_id()), i);
  }
  // Page 0 is selected because SetUp passed 0 as the last argument of Init; passing -1 leaves no
  // page selected.
  EXPECT_EQ(strip.GetSelPageIndex(), 0);
  EXPECT_EQ(strip.GetPageIndex(99), -1);
  ASSERT_GE(strip.GetPageCount(), 4);
  EXPECT_EQ(strip.GetPageIndex(CString(look->GetLabelItemCfgInfoEx(2)->get_name().c_str())), 2);
  strip.SetSelPageEx(CString(look->GetLabelItemCfgInfoEx(3)->get_name().c_str()), FALSE);
  EXPECT_EQ(strip.GetSelPageIndex(), 3);
  // An unknown name keeps the current selection, here page 3.
  strip.SetSelPageEx(CString("none"), FALSE);
  EXPECT_EQ(strip.GetSelPageIndex(), 3);
  strip.SetSelPage(0, FALSE);

  // Down (0), active (1, under the mouse) and normal tabs.
  const CRect t0 = strip.GetPage(0)->GetRect(), t1 = strip.GetPage(1)->GetRect(), t2 = strip.GetPage(2)->GetRect();
  Mouse(host, t1.left + 20, t1.top + 10);
  ASSERT_TRUE(strip.GetPage(1)->IsActivate());
  Paint(host);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "tabs_text_strip"));
  Canvas canvas(420, 120);
  strip.Draw(canvas.Cdc());
  EXPECT_EQ(canvas.At(t0.left + 3, t0.top + 2), gdi_mgr.GetColorProperty(look->m_nItemSelBackColor)->GetColor());
  EXPECT_EQ(canvas.At(t1.left + 3, t1.top + 2), gdi_mgr.GetColorProperty(look->m_nItemHighBackColor)->GetColor());
  EXPECT_EQ(canvas.At(t2.left + 3, t2.top + 2), gdi_mgr.GetColorProperty(look->m_nBackColor)->GetColor());
}

TEST_F(ShippedStrip, ClickOnAnotherTabAndTheRefusal) {
  const CRect t1 = strip.GetPage(1)->GetRect();
  Click(host, t1.left + 20, t1.top + 10);
  // Expected order: code 9 for the new tab, then code 6 with 0 for the tab losing the selection,
  // then code 6 with 1 for the tab gaining it. Codes 10 and 11 are filtered out before comparing.
  const std::vector<Note> want = {{9, 1, strip.GetPage(1)}, {6, 0, strip.GetPage(0)}, {6, 1, strip.GetPage(1)}};
  std::vector<Note> got;
  for (const Note& n : host.notes)
    if (n.code != 10 && n.code != 11) got.push_back(n);
  EXPECT_EQ(got, want);
  EXPECT_EQ(strip.GetSelPageIndex(), 1);

  // With the host answering 2 to code 9, the change stops there: no code 6 follows and tab 1 stays
  // selected and down.
  host.answers[9] = 2;
  host.notes.clear();
  const CRect t3 = strip.GetPage(3)->GetRect();
  Click(host, t3.left + 20, t3.top + 10);
  got.clear();
  for (const Note& n : host.notes)
    if (n.code != 10 && n.code != 11) got.push_back(n);
  EXPECT_EQ(got, (std::vector<Note>{{9, 1, strip.GetPage(3)}}));
  EXPECT_EQ(strip.GetSelPageIndex(), 1);
  EXPECT_TRUE(strip.GetPage(1)->IsDown());
}

TEST_F(ShippedStrip, NarrowedStripScrollsByOneTabOnTheSecondArrow) {
  // At the full width of 390 the needed 3 + 4 x 80 = 323 pixels fit.
  EXPECT_FALSE(strip.IsShowArrow());
  // 3 + 4 x 80 does not fit 193: arrows. The wide layout had set the offset to 0, so the first
  // tab starts at 10 + 3 + 15 and the second ends where the band ends (203 - 15).
  strip.SetRect(CRect(10, 10, 203, 36));
  // Between the two 15-pixel arrows remain 193 - 30 = 163 pixels, exactly the offset of 3 plus two
  // tabs of 80.
  ASSERT_TRUE(strip.IsShowArrow());
  EXPECT_EQ(strip.GetPage(0)->GetRect().left, 28);
  EXPECT_EQ(strip.GetPage(1)->GetRect().right, 188);
  CRect arrow;
  strip.GetArrow(1)->GetRect(arrow);
  EXPECT_EQ(arrow, CRect(188, 10, 203, 36));
  Paint(host);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "tabs_text_arrows"));
  std::vector<int> before;
  for (int i = 0; i < 4; ++i) before.push_back(strip.GetPage(i)->GetRect().left);
  Click(host, arrow.left + 7, arrow.top + 13);
  // Every tab moves by one tab width, so the first goes from 28 to -52, out of view on the left.
  // That is why the first arrow must be enabled afterwards.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(strip.GetPage(i)->GetRect().left, before[i] - 80) << i;
  EXPECT_FALSE(strip.GetArrow(1)->IsDown());  // released
  EXPECT_FALSE(strip.GetArrow(0)->IsDisable());
  EXPECT_EQ(strip.GetSelPageIndex(), 0);  // an arrow press selects nothing
}

TEST_F(TabDraw, VerticalPlainCaptionIsTurned) {
  NotifyHost host(100, 100, 80, 200);
  CLabel strip;
  strip.InitCtrl(CLabel::em_style_vert | CLabel::em_style_left | CLabel::em_style_arrow, host.hwnd, nullptr);
  strip.SetPageHeight(24);
  CTabPage* page = CTabPage::New(&strip, "MMMM", 0);
  strip.InsertPage(page, -1);
  strip.SetParent(&host);
  strip.SetRect(CRect(10, 10, 40, 180));
  const CRect r = page->GetRect();
  // The band is 24 wide and ends at the strip's right edge: 40 - 24 = 16.
  EXPECT_EQ(r.left, 16);  // left style: the right band
  EXPECT_GT(r.Height(), r.Width());
  Canvas canvas(80, 200);
  ::SetTextColor(canvas.dc, RGB(255, 255, 255));
  ::SetBkMode(canvas.dc, TRANSPARENT);
  // The caption is drawn in the white text colour set on the canvas, which lets the scan below
  // find its pixels by colour.
  strip.Draw(canvas.Cdc());
  // The ink of the caption: taller than wide once turned.
  CRect ink(1000, 1000, -1, -1);
  // Grows the ink rectangle around each white pixel, staying 2 pixels inside the tab to keep clear
  // of its edge.
  for (int y = r.top + 2; y < r.bottom - 2; ++y)
    for (int x = r.left + 2; x < r.right - 2; ++x)
      if (canvas.At(x, y) == RGB(255, 255, 255)) {
        ink.left = std::min<int>(ink.left, x), ink.right = std::max<int>(ink.right, x);
        ink.top = std::min<int>(ink.top, y), ink.bottom = std::max<int>(ink.bottom, y);
      }
  // Without a white pixel the rectangle keeps its starting values, right -1 and left 1000, and the
  // test stops here instead of judging a meaningless shape.
  ASSERT_GE(ink.right, ink.left);
  EXPECT_GT(ink.Height(), 2 * ink.Width());
  Paint(host);
  EXPECT_TRUE(host_test::Shot(host.hwnd, "tabs_plain_vertical"));
  strip.Clear();
}

TEST_F(TabDraw, EveryShippedLookBuilds) {
  for (int look = 1; look <= 5; ++look) {
    SCOPED_TRACE(look);
    const CLabelCfgInfo* rec = gdi_mgr.GetLabelInfo(look);
    ASSERT_NE(rec, nullptr);
    CTextLabel strip;
    // Built without windows, and with -1 so that no page is selected.
    strip.Init(look, nullptr, nullptr, -1);
    EXPECT_TRUE(strip.IsInit());
    EXPECT_TRUE(CLabel::IsStyleValid(strip.GetStyle()));
    EXPECT_EQ(strip.GetPageCount(), rec->GetItemCount());
    EXPECT_EQ(strip.GetSelPage(), nullptr);
    strip.Clear();
  }
}

TEST_F(TabDraw, MissingLookLeavesTheStripEmptyWithOneLine) {
  sxl::Capture cap;
  CTextLabel strip;
  strip.Init(99, nullptr, nullptr, 0);
  EXPECT_EQ(strip.GetPageCount(), 0);
  EXPECT_FALSE(strip.IsInit());
  EXPECT_EQ(strip.GetStyle(), 0u);
  int lines = 0;
  // Adds 1 for each "sys" line of level 1. The count is taken before the image strip's Init below,
  // so lines from that call do not enter it.
  for (const sxl::Line& l : cap.lines()) lines += l.channel == "sys" && l.level == 1;
  EXPECT_EQ(lines, 1);
  CImgLabel img;
  img.Init(99, nullptr, nullptr, 0);
  EXPECT_EQ(img.GetLabelIndex(), -1);
}

}  // namespace
