// The drawn scroll bar: geometry, clicks, auto-repeat, thumb drags; the scroll canvas.
#include <gtest/gtest.h>

#include <plat/userheadless.h>

#include <memory>
#include <vector>

#include "DrawScrollBarEx.h"
#include "ScrollCanvas.h"
#include "host_fixture.h"

using ZYNS::CDrawScrollBarEx;

namespace {

// The using lines make these members of the base class public, so the tests can check the geometry
// directly instead of inferring it from drawn pixels.
struct Bar : ZYNS::CColorScrollBarEx {
  using CDrawScrollBarEx::GetArrowLength;
  using CDrawScrollBarEx::GetRangeRect;
  using CDrawScrollBarEx::GetSlideLength;
  using CDrawScrollBarEx::GetThumbLength;
  using CDrawScrollBarEx::HitTestRange;
  using CDrawScrollBarEx::ThumbOffsetToPos;
  using CDrawScrollBarEx::ThumbPosToOffset;
  // Zero means that the timer is not running; the tests wait on this to see the repeat start and
  // stop.
  UINT RepeatId() const { return m_repeatTimer.GetId(); }
  UINT DelayId() const { return m_delayTimer.GetId(); }
  // Sets range, page and position in one call. The largest reachable position is max - page + 1,
  // so 0..99 with a page of 20 ends at 80.
  void Load(int min, int max, UINT page, int pos) {
    SCROLLINFO si{sizeof si, SIF_ALL, min, max, page, pos, 0};
    SetScrollInfo(&si);
  }
};

TEST(DrawnScrollBar, GeometryTable) {
  Bar bar;
  bar.SetTypeStyle(CDrawScrollBarEx::E_TYPE_HORZ);
  bar.SetRect(CRect(0, 0, 100, 15));
  bar.Load(0, 99, 20, 0);
  EXPECT_EQ(bar.GetArrowLength(), 15);
  // Two arrows of 15 leave 100 - 30 = 70 for the slide area. The thumb's share is 70 * 20 / 100 =
  // 14, which is below the minimum.
  EXPECT_EQ(bar.GetSlideLength(), 70);
  EXPECT_EQ(bar.GetThumbLength(), 15);  // 14 raised to the thickness
  // The thumb can travel 70 - 15 = 55 pixels for positions 0 to 80, so the last position sits at
  // offset 55.
  EXPECT_EQ(bar.ThumbPosToOffset(80), 55);
  // 40 * 55 / 80 = 27.5, cut to 27.
  EXPECT_EQ(bar.ThumbPosToOffset(40), 27);
  // Both directions round down, so a round trip can lose a step: 27 * 80 / 55 = 39.3 gives 39, not
  // the 40 that led to offset 27. Offset 28 gives 40.7 and so 40.
  EXPECT_EQ(bar.ThumbOffsetToPos(27), 39);
  EXPECT_EQ(bar.ThumbOffsetToPos(28), 40);
  EXPECT_EQ(bar.ThumbPosToOffset(500), 55);  // clamped
  EXPECT_EQ(bar.ThumbOffsetToPos(-5), 0);
  bar.SetScrollPos(40);
  // The ranges are 0 and 1 for the arrows, 2 for the whole slide area, 3 and 4 for the parts
  // before and after the thumb, and 5 for the thumb. At position 40 the thumb starts at 15 + 27 =
  // 42 and ends at 57.
  struct Part {
    int range;
    CRect rect;
  } parts[] = {{0, CRect(0, 0, 15, 15)},  {1, CRect(85, 0, 100, 15)}, {2, CRect(15, 0, 85, 15)},
               {3, CRect(15, 0, 42, 15)}, {4, CRect(57, 0, 85, 15)}, {5, CRect(42, 0, 57, 15)}};
  for (const Part& p : parts) {
    CRect rc;
    bar.GetRangeRect(p.range, rc);
    EXPECT_EQ(rc, p.rect) << CDrawScrollBarEx::GetRangeName(p.range);
  }
  EXPECT_EQ(bar.HitTestRange(CPoint(5, 5)), 0);
  // Range 2 also contains this point. The hit test reports the narrower part, here the thumb and
  // in the next check the area before it.
  EXPECT_EQ(bar.HitTestRange(CPoint(45, 5)), 5);
  EXPECT_EQ(bar.HitTestRange(CPoint(20, 5)), 3);
  EXPECT_EQ(bar.HitTestRange(CPoint(120, 5)), -1);
  // shorter than twice its thickness: half each, no thumb
  bar.SetRect(CRect(0, 0, 25, 15));
  // 25 / 2 gives 12 per arrow, which leaves 25 - 24 = 1 pixel to slide in, too little for a thumb.
  EXPECT_EQ(bar.GetArrowLength(), 12);
  EXPECT_EQ(bar.GetSlideLength(), 1);
  EXPECT_EQ(bar.GetThumbLength(), 0);
  // a tiny page still gives a thumb as long as the bar is thick
  bar.SetRect(CRect(0, 0, 300, 15));
  bar.Load(0, 9999, 1, 0);
  // The proportional length, 270 * 1 / 10000, rounds to 0, so the minimum decides.
  EXPECT_EQ(bar.GetThumbLength(), 15);
  EXPECT_STREQ(CDrawScrollBarEx::GetRangeName(42), "未知区域");
  EXPECT_STREQ(CDrawScrollBarEx::GetStateName(2), "按下");
}

// A window that records the scroll messages its bar sends or posts.
struct Recorder : host_test::Host {
  // Owned by the fixture, not by the window, so what was recorded can be read independently of the
  // host.
  std::vector<std::pair<UINT, WPARAM>>* seen;
  explicit Recorder(std::vector<std::pair<UINT, WPARAM>>* s) : Host(100, 100, 300, 200), seen(s) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&RecProc);
  }
  static LRESULT CALLBACK RecProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Recorder*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self && (m == WM_VSCROLL || m == WM_HSCROLL)) {
      self->seen->push_back({m, w});
      return 0;
    }
    return Proc(h, m, w, l);
  }
};

struct ScrollFixture : ::testing::Test {
  std::vector<std::pair<UINT, WPARAM>> seen;
  std::unique_ptr<Recorder> host;
  std::unique_ptr<Bar> bar;
  void SetUp() override {
    plat::headless::leave_screen();
    host = std::make_unique<Recorder>(&seen);
    bar = std::make_unique<Bar>();
    bar->SetTypeStyle(CDrawScrollBarEx::E_TYPE_VERT);
    bar->SetShowStyle(CDrawScrollBarEx::E_SHOW_CLIENT);
    bar->SetShow(TRUE);
    // The upper arrow covers y 20 to 35, the slide area 35 to 105 and the lower arrow 105 to 120.
    bar->SetRect(CRect(50, 20, 65, 120));  // vertical, 100 long
    bar->Load(0, 99, 20, 0);
    bar->SetParent(host.get());
  }
  // Lets go of the button in case a test ended while holding it. The bar goes before the host
  // because it keeps the host as its parent.
  void TearDown() override {
    plat::headless::button(0, 0, 0, false);
    bar.reset();
    host.reset();
  }
  POINT Screen(int x, int y) {
    POINT p{x, y};
    ClientToScreen(host->hwnd, &p);
    return p;
  }
  // Compares the low word, which holds the scroll code; the high word carries the position during
  // thumb drags.
  int Count(WORD code) {
    int n = 0;
    for (auto& s : seen) n += LOWORD(s.second) == code;
    return n;
  }
};

TEST_F(ScrollFixture, ClicksWithTopAndBottomSubstitutions) {
  LRESULT r = 0;
  // At position 0 the upper arrow sends SB_TOP instead of SB_LINEUP, and at 80 the lower one sends
  // SB_BOTTOM. At 40 the thumb covers y 62 to 77, so 40 is a page up and 100 a page down; at 80 it
  // starts at 90, so 50 is above it.
  struct Case {
    int pos;
    CPoint pt;
    WORD code;
  } cases[] = {
      {0, CPoint(55, 25), SB_TOP},       {10, CPoint(55, 25), SB_LINEUP},     {10, CPoint(55, 115), SB_LINEDOWN},
      {80, CPoint(55, 115), SB_BOTTOM},  {40, CPoint(55, 40), SB_PAGEUP},     {40, CPoint(55, 100), SB_PAGEDOWN},
      {80, CPoint(55, 50), SB_PAGEUP},
  };
  for (const Case& c : cases) {
    seen.clear();
    bar->SetScrollPos(c.pos);
    EXPECT_EQ(bar->DoMouseMessage(WM_LBUTTONDOWN, c.pt, &r), 1);
    EXPECT_EQ(bar->DoMouseMessage(WM_LBUTTONUP, c.pt, &r), 1);
    // One message for press and release together: the press sends it and the release adds nothing.
    ASSERT_EQ(seen.size(), 1u) << c.pos << " " << c.pt.y;
    EXPECT_EQ(seen[0].first, (UINT)WM_VSCROLL);
    EXPECT_EQ(LOWORD(seen[0].second), c.code) << c.pos << " " << c.pt.y;
  }
  EXPECT_EQ(bar->DoMouseMessage(WM_LBUTTONDOWN, CPoint(5, 5), &r), 0);  // outside
  LRESULT hit = 0;
  // The hit test takes screen coordinates, unlike DoMouseMessage above, which is given client
  // points.
  POINT s = Screen(55, 60);
  EXPECT_EQ(bar->DoNcHitTestMessage(CPoint(s), &hit), 1);
  EXPECT_EQ(hit, HTBORDER);
}

TEST_F(ScrollFixture, HeldArrowRepeatsWhileTheCursorStaysOnIt) {
  POINT arrow = Screen(55, 115);
  plat::headless::move(arrow.x, arrow.y);
  plat::headless::button(arrow.x, arrow.y, 0, true);
  plat::headless::pump();
  // The press itself notifies once. The host does not move the bar, so it stays at 0 and later
  // repeats remain SB_LINEDOWN rather than turning into SB_BOTTOM.
  EXPECT_EQ(Count(SB_LINEDOWN), 1);  // one at once
  // the delay tick starts the repeat without a notification, then one per period
  ASSERT_TRUE(host_test::PumpUntil([&] { return bar->RepeatId() != 0; }));
  EXPECT_LE(Count(SB_LINEDOWN), 2);  // at most one period may have passed since
  ASSERT_TRUE(host_test::PumpUntil([&] { return Count(SB_LINEDOWN) >= 4; }));
  EXPECT_NE(bar->RepeatId(), 0u);
  // moving off stops the repeat for good, even when the cursor comes back
  POINT off = Screen(55, 60);
  plat::headless::move(off.x, off.y);
  ASSERT_TRUE(host_test::PumpUntil([&] { return bar->RepeatId() == 0; }));
  int n = Count(SB_LINEDOWN);
  // The button is still down here. Returning to the arrow must not restart either timer, so both
  // ids stay 0 and the count does not grow.
  plat::headless::move(arrow.x, arrow.y);
  plat::headless::pump();
  EXPECT_EQ(bar->RepeatId(), 0u);
  EXPECT_EQ(bar->DelayId(), 0u);
  EXPECT_EQ(Count(SB_LINEDOWN), n);
}

TEST_F(ScrollFixture, ABarDestroyedWhileItsArrowIsHeld) {
  for (int round = 0; round < 4; ++round) {
    POINT arrow = Screen(55, round % 2 ? 25 : 115);  // the other arrow each time: no double click
    plat::headless::move(arrow.x, arrow.y);
    plat::headless::button(arrow.x, arrow.y, 0, true);
    plat::headless::pump();
    // Round 0 destroys the bar right after the press, before a repeat was waited for; the later
    // rounds destroy it while the repeat timer runs.
    if (round) { ASSERT_TRUE(host_test::PumpUntil([&] { return bar->RepeatId() != 0; })); }
    bar.reset();  // timers stopped; a pending send finds no bar to call
    plat::headless::button(arrow.x, arrow.y, 0, false);
    plat::headless::pump();
    // Built anew for the next round, and also for TearDown, with the same rectangle and range, so
    // the arrow points stay valid.
    bar = std::make_unique<Bar>();
    bar->SetTypeStyle(CDrawScrollBarEx::E_TYPE_VERT);
    bar->SetShow(TRUE);
    bar->SetRect(CRect(50, 20, 65, 120));
    bar->Load(0, 99, 20, 0);
    bar->SetParent(host.get());
  }
}

TEST_F(ScrollFixture, ThumbDragPostsTrackAndEndsWithThePosition) {
  bar->SetScrollPos(0);
  CRect thumb;
  bar->GetRangeRect(5, thumb);
  POINT from = Screen(55, thumb.top + 2);
  POINT past = Screen(55, 300);  // far past the end
  plat::headless::move(from.x, from.y);
  plat::headless::button(from.x, from.y, 0, true);
  // The moves are queued without pumping, and so is the release. The press runs a message loop of
  // its own until the drag ends, so the release has to be waiting when the pump starts it.
  for (int y = thumb.top + 2; y <= 300; y += 20) {
    POINT p = Screen(55, y);
    plat::headless::move(p.x, p.y);
  }
  plat::headless::move(past.x, past.y + 10);
  plat::headless::button(past.x, past.y + 10, 0, false);
  plat::headless::pump();
  int ends = 0;
  // From 37 the steps of 20 pixels give positions 0, 29, 58 and then 80, as the travel ends at 55
  // pixels. The many further moves past the end must not repeat the 80.
  for (auto& s : seen)
    if (LOWORD(s.second) == SB_THUMBTRACK && HIWORD(s.second) == 80) ++ends;
  EXPECT_EQ(ends, 1);  // the end position once
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(LOWORD(seen.back().second), SB_THUMBPOSITION);
  // Only the structure's size is set here; which fields to fill is chosen by the mask passed to
  // GetScrollInfo.
  SCROLLINFO si{sizeof si};
  bar->GetScrollInfo(&si, SIF_TRACKPOS);
  EXPECT_EQ(si.nTrackPos, 80);
  EXPECT_EQ(HIWORD(seen.back().second), 80);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollFixture, AQuitDuringADragEndsTheLoopAndStaysQueued) {
  CRect thumb;
  bar->GetRangeRect(5, thumb);
  POINT from = Screen(55, thumb.top + 2);
  // Posted before the press, because the press does not return until its drag loop ends, and no
  // release is queued to end it.
  PostQuitMessage(7);
  LRESULT r = 0;
  bar->DoMouseMessage(WM_LBUTTONDOWN, CPoint(55, thumb.top + 2), &r);  // the loop sees the quit
  MSG m;
  // Finding the quit here shows that the drag loop handed it back with its exit code. Removing it
  // also keeps it from ending the message loop of a later test.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(LOWORD(seen.back().second), SB_THUMBPOSITION);
  (void)from;
}

// ---- the canvas ---------------------------------------------------------------------------------
struct Client : ZYNS::CScrollSupport {
  CSize view{200, 100}, doc{200, 100};
  int page = 20, max = 99, pos = 0;
  // Holds the positions the canvas reported, so a test can tell a notification from a bar that
  // moved silently.
  std::vector<std::pair<int, int>> told;  // (bar, position)
  void GetScrollViewSize(ZYNS::CScrollCanvas*, CSize& s) override { s = view; }
  void GetScrollDocSize(ZYNS::CScrollCanvas*, CSize& s) override { s = doc; }
  void GetScrollParam(ZYNS::CScrollCanvas*, int bar, int, int& mx, int& pg, int& ps) override {
    if (bar == SB_VERT) mx = max, pg = page, ps = pos;
    else mx = 0, pg = 0, ps = 0;  // nothing to scroll across
  }
  // Storing the position closes the circle: the next GetScrollParam hands it back to the canvas.
  void SetScrollParam(ZYNS::CScrollCanvas*, int bar, int p) override {
    told.push_back({bar, p});
    if (bar == SB_VERT) pos = p;
  }
};

struct CanvasFixture : ::testing::Test {
  void SetUp() override { host_test::LoadShippedTheme(); }
};

TEST_F(CanvasFixture, BarDecisionsWithOneCrossCorrection) {
  struct Case {
    const char* what;
    CSize doc;
    BOOL h, v;
  } cases[] = {
      {"as large as the view", CSize(200, 100), FALSE, FALSE},
      {"one pixel wider", CSize(201, 100), TRUE, TRUE},
      {"taller and narrower by more than the thickness", CSize(180, 300), FALSE, TRUE},
      {"taller and narrower by less than the thickness", CSize(190, 300), TRUE, TRUE},
  };
  for (const Case& c : cases) {
    Client client;
    ZYNS::CScrollCanvas canvas(&client);
    canvas.InitData();
    client.doc = c.doc;
    // The document size is set before this call because SetRect is what makes the canvas decide on
    // its bars.
    canvas.SetRect(CRect(0, 0, 200, 100));
    EXPECT_EQ(canvas.GetScrollBarObj(SB_HORZ).IsShow(), c.h) << c.what;
    EXPECT_EQ(canvas.GetScrollBarObj(SB_VERT).IsShow(), c.v) << c.what;
    CRect view;
    canvas.RecalcViewRect(view);
    EXPECT_EQ(view.right, c.v ? 185 : 200) << c.what;
    EXPECT_EQ(view.bottom, c.h ? 85 : 100) << c.what;
    if (c.h && c.v) {  // the corner square belongs to the horizontal bar
      EXPECT_EQ(canvas.GetScrollBarObj(SB_HORZ).GetRect(), CRect(0, 85, 200, 100));
      EXPECT_EQ(canvas.GetScrollBarObj(SB_VERT).GetRect(), CRect(185, 0, 200, 85));
    }
  }
  Client client;
  ZYNS::CScrollCanvas canvas(&client);
  canvas.InitData();
  client.doc = CSize(500, 500);
  canvas.SetRect(CRect(0, 0, 0, 0));  // empty: nothing changes
  EXPECT_FALSE(canvas.GetScrollBarObj(SB_VERT).IsShow());
  int mx, pg, ps;
  // 2 is neither SB_HORZ (0) nor SB_VERT (1), so the call is refused with 0.
  EXPECT_EQ(canvas.UpdateScrollParam(2, TRUE, mx, pg, ps), 0);
}

TEST_F(CanvasFixture, PageChangeKeepsTheEndOfTheView) {
  Client client;
  ZYNS::CScrollCanvas canvas(&client);
  canvas.InitData();
  client.doc = CSize(100, 1000);
  canvas.SetRect(CRect(0, 0, 200, 100));
  client.pos = 40;
  client.page = 25;
  // Clears what the first layout may have reported, so the count below covers the page change
  // alone.
  client.told.clear();
  canvas.UpdateScrollBar();
  ASSERT_EQ(client.told.size(), 1u);
  // The view ended at 40 + 20 = 60. With a page of 25 the same end needs position 60 - 25 = 35.
  EXPECT_EQ(client.told[0], std::make_pair((int)SB_VERT, 35));
  int pos = 0;
  canvas.GetSbPos(SB_VERT, pos);
  EXPECT_EQ(pos, 35);
  client.pos = 0;
  client.page = 30;
  client.told.clear();
  canvas.UpdateScrollBar();
  EXPECT_TRUE(client.told.empty());  // at 0 nothing is told
}

TEST_F(CanvasFixture, ScrollCodesWheelAndForeignBars) {
  host_test::Host host;
  Client client;
  ZYNS::CScrollCanvas canvas(&client);
  canvas.InitData();
  canvas.SetParent(&host);
  client.doc = CSize(100, 1000);
  canvas.SetRect(CRect(0, 0, 200, 100));
  auto& v = canvas.GetScrollBarObj(SB_VERT);
  // The canvas recognises its bar by this address. The cast to the base class comes first because
  // a plain cast of a derived pointer to a number need not give the base object's address.
  LPARAM lp = (LPARAM)static_cast<CDrawScrollBarEx*>(&v);
  // The rows build on one another: the position runs 0, 1, 21, 80, 60, 0. A code that leaves the
  // position where it is, such as a line down at 80, returns 0.
  struct Case {
    int code, expect_pos, handled;
  } cases[] = {{SB_LINEDOWN, 1, 1}, {SB_PAGEDOWN, 21, 1}, {SB_BOTTOM, 80, 1}, {SB_LINEDOWN, 80, 0},
               {SB_PAGEUP, 60, 1},  {SB_TOP, 0, 1},      {SB_LINEUP, 0, 0},   {SB_THUMBPOSITION, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(canvas.DoScrollMessage(WM_VSCROLL, c.code, 0, lp), c.handled) << c.code;
    EXPECT_EQ(v.GetScrollPos(), c.expect_pos) << c.code;
  }
  EXPECT_EQ(client.pos, 0);
  EXPECT_EQ(canvas.DoScrollMessage(WM_VSCROLL, SB_LINEDOWN, 0, (LPARAM)0x1234), 0);  // not its bar
  // The right bar with the wrong message: a vertical bar does not answer to WM_HSCROLL.
  EXPECT_EQ(canvas.DoScrollMessage(WM_HSCROLL, SB_LINEDOWN, 0, lp), 0);
  // the wheel goes through the host back into the canvas
  LRESULT r = 0;
  EXPECT_EQ(canvas.DoMouseWheelMessage(0, 120, 0, 0, &r), 1);  // at the top: nothing
  EXPECT_EQ(v.GetScrollPos(), 0);
  EXPECT_EQ(canvas.DoMouseWheelMessage(0, -120, 0, 0, &r), 1);
  // One wheel notch of 120 moves three lines, and a negative value moves towards the end. The call
  // returns 1 even when there is nothing left to scroll.
  EXPECT_EQ(v.GetScrollPos(), 3);
  canvas.DoScrollMessage(WM_VSCROLL, SB_THUMBTRACK, 0, lp);  // no change, as the bar knows 3 already
  // Moves the bar alone, to just before the end: three lines from 78 would give 81, which the
  // limit of 80 cuts short.
  v.SetScrollPos(78);
  canvas.DoMouseWheelMessage(0, -120, 0, 0, &r);
  EXPECT_EQ(v.GetScrollPos(), 80);  // stops at maximum - page + 1
  EXPECT_EQ(client.pos, 80);
  // SetSbPos sets the bar without telling the client. The two positions then differ until the
  // client brings its own into line.
  canvas.SetSbPos(SB_VERT, 10);
  EXPECT_EQ(v.GetScrollPos(), 10);
  EXPECT_EQ(client.pos, 80);  // told nothing
  client.doc = CSize(100, 50);
  canvas.UpdateScrollBar();
  EXPECT_FALSE(v.IsShow());
  EXPECT_EQ(canvas.DoMouseWheelMessage(0, -120, 0, 0, &r), 1);  // hidden: nothing
}

}  // namespace

namespace {

// The canvas in a host, driven by injected input: the bars' messages go to the host,
// which routes them back into the tree to the canvas, which tells the client.
TEST_F(CanvasFixture, ScrollsItsClientThroughTheHost) {
  // Declared first so that it outlives the canvas, which has it as its parent.
  host_test::Host host(100, 100, 300, 200);
  Client client;
  client.view = CSize(300, 200);
  client.doc = CSize(200, 2000);
  client.page = 20;
  ZYNS::CScrollCanvas canvas(&client);
  canvas.InitData();
  canvas.SetParent(&host);
  canvas.SetRect(CRect(0, 0, 300, 200));
  auto& v = canvas.GetScrollBarObj(SB_VERT);
  ASSERT_TRUE(v.IsShow());
  // The vertical bar leaves 285 of the width, and the document needs 200.
  EXPECT_FALSE(canvas.GetScrollBarObj(SB_HORZ).IsShow());
  auto screen = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(host.hwnd, &p);
    return p;
  };
  plat::headless::leave_screen();
  plat::headless::pump();
  // the lower arrow, then the lower page area (apart, so no double click)
  POINT arrow = screen(292, 195);
  plat::headless::click(arrow.x, arrow.y);
  plat::headless::pump();
  // The click at y 195 hits the lower arrow, which covers 185 to 200. The client's own position
  // proves the whole way, from the bar to the host and back through the canvas.
  EXPECT_EQ(client.pos, 1);
  POINT page = screen(292, 150);
  plat::headless::click(page.x, page.y);
  plat::headless::pump();
  // At position 1 the thumb ends near y 50, so 150 lies in the area below it and scrolls one page:
  // 1 + 20 = 21.
  EXPECT_EQ(client.pos, 21);
  // the wheel, towards the end
  POINT mid = screen(100, 100);
  plat::headless::move(mid.x, mid.y);
  // The cursor is over the content, not over a bar, and the wheel still scrolls: three lines, from
  // 21 to 24.
  plat::headless::wheel(mid.x, mid.y, -120);
  plat::headless::pump();
  EXPECT_EQ(client.pos, 24);
  {
    SCROLLINFO si{sizeof si};
    v.GetScrollInfo(&si, SIF_ALL);
    EXPECT_EQ(si.nPos, 24);  // the bar follows
  }
  // the document shrinks: the bar goes
  client.doc = CSize(200, 100);
  client.pos = 0;
  canvas.UpdateScrollBar();
  EXPECT_FALSE(v.IsShow());
  client.doc = CSize(400, 2000);
  canvas.SetRect(CRect(0, 0, 300, 200));
  EXPECT_TRUE(v.IsShow());
  // The client reports an empty range for this direction, but the bar appears because the
  // document's 400 exceed the view's 300; its size decides, not the range.
  EXPECT_TRUE(canvas.GetScrollBarObj(SB_HORZ).IsShow());
}

}  // namespace
