// The K-line view's keys, mouse, dragging, zoom, context menu and registered messages, driven
// through its message slots in a headless host window.
#include <GDIMgr.h>
#include <MenuDataMgr.h>
#include <MenuMgr.h>
#include <PageMgr.h>
#include <ZYQuote.h>

#include <functional>

#include "kline_fixture.h"
#include "pages_util.h"

using namespace kline_test;
using pages_test::WhileModal;

namespace {

// Fixture that calls the view's message slots directly, so each helper returns the slot's own
// result: 1 for a message it took, 0 for one it left. Requests the view posts go to the host
// window's queue instead and stay there until a test takes them out.
class KLineInput : public KLineFixture {
 protected:
  void SetUp() override {
    KLineFixture::SetUp();
    // registered by the module's start, which these tests do not run
    if (!::req_data) ::req_data = RegisterWindowMessageA("global_msg::req_data");
    if (!::hide_info_box) ::hide_info_box = RegisterWindowMessageA("global_msg::hide_info_box");
  }
  // The req_data posts waiting in the host's queue, removed.
  int TakeRequests() {
    int n = 0;
    MSG m;
    while (PeekMessageA(&m, host->hwnd, ::req_data, ::req_data, PM_REMOVE)) {
      EXPECT_EQ(m.wParam, 0u);
      ++n;
    }
    return n;
  }
  int Key(UINT vk) {
    LRESULT r = 0;
    return view->DoKeyMessage(WM_KEYDOWN, vk, 0, &r);
  }
  int Mouse(UINT message, CPoint p) {
    LRESULT r = 0;
    return view->DoMouseMessage(message, p, &r);
  }
  // The WPARAM carries a pointer for two of the messages: the pane to delete for
  // sm_uMsgTechVasDel, the indicator code's text for sm_uMsgTechUpdate.
  int Other(UINT message, WPARAM w) {
    LRESULT r = 0;
    return view->DoOtherMessage(message, w, 0, &r);
  }
  // A point inside the main pane's drawing area, in client and in screen coordinates.
  CPoint MainPoint() {
    CRect d;
    view->GetMainPane()->GetDrawRect(d);
    return d.CenterPoint();
  }
  // Moves the real system pointer, which is separate from the point passed to Mouse(). Tests that
  // need both to agree call this first and then send the move with the same client point.
  void MoveMouseTo(CPoint client) {
    POINT s{client.x, client.y};
    ClientToScreen(host->hwnd, &s);
    SetCursorPos(s.x, s.y);
  }
  int CursorState() { return view->GetCursor()->GetState(); }
  CRect AxisRect() { return view->GetTimeAxes()->GetRect(); }
  // Pixels the mouse must travel in a drag to scroll by one bar. It reads the current width
  // record, so a zoom changes it; the halving is integer, so a width of 6 and a cap of 1 give 6.
  int DragUnit() {
    st_kline_col_width* w = GetViewSettingMgr()->GetColWidth();
    return w->cap / 2 + w->width;
  }
};

// Half-open range: from 20 to 80 gives the 60 bars 20 to 79. The later slice 0 to 20 then joins it
// without a gap or a shared bar.
std::vector<st_kline_data> Slice(const std::vector<st_kline_data>& v, int from, int to) {
  return std::vector<st_kline_data>(v.begin() + from, v.begin() + to);
}

}  // namespace

TEST_F(KLineInput, LeftAtTheOldestBarsAsksOnceAndMovesWhenTheBlockArrives) {
  Make(kGold, "AU9999", 6);
  auto bars = DayBars(80);
  Feed(Slice(bars, 20, 80));
  TakeRequests();
  ASSERT_EQ(Key(VK_LEFT), 1);  // not locked: the rightmost drawn bar
  EXPECT_EQ(view->GetCursorIndex(), 59);
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_cross);
  EXPECT_TRUE(view->IsDataBoxVisible());
  // Bar 5 is close enough to the oldest loaded bar that a left move asks for older data instead of
  // moving.
  view->SetCursorIndex(5);
  Key(VK_LEFT);
  EXPECT_EQ(view->GetCursorIndex(), 5);  // waits for the older bars
  EXPECT_EQ(view->IsRequestPending(), 1);
  Key(VK_LEFT);
  Key(VK_LEFT);
  // Three left presses fell in the waiting time, but a request already pending keeps the later
  // ones from posting again.
  EXPECT_EQ(TakeRequests(), 1);
  Feed(Slice(bars, 0, 20));
  EXPECT_EQ(view->GetBarCount(), 80);
  // The 20 older bars go in front, so the bar that was 5 is now 25, and the one left move that was
  // waiting takes the cursor to 24. The two repeated presses are not added up.
  EXPECT_EQ(view->GetCursorIndex(), 5 + 20 - 1);
  EXPECT_EQ(view->IsRequestPending(), 0);
  EXPECT_EQ(TakeRequests(), 0);
  // a later block with no left move waiting leaves the cursor where it is
  view->SetNoMoreData();
  // With no more data to ask for, the cursor may walk through the oldest bars and stops at 0
  // without a request.
  view->SetCursorIndex(1);
  Key(VK_LEFT);
  EXPECT_EQ(view->GetCursorIndex(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(view->GetCursorIndex(), 0);
  EXPECT_EQ(TakeRequests(), 0);
  EXPECT_EQ(view->GetFirstVisible(), 0);
}

TEST_F(KLineInput, RightMovesToTheNewestBarAndScrollsAtTheRightEdge) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(300));
  // Moves the window off the newest bars, so there are still bars hidden to the right for the
  // cursor to scroll into.
  view->Scroll(-40);
  int f = view->GetFirstVisible(), V = view->GetVisibleCount();
  Key(VK_RIGHT);  // not locked: the first visible bar
  EXPECT_EQ(view->GetCursorIndex(), f);
  // The last visible bar is f + V - 1; one step right lands outside the window, which must follow
  // by exactly one bar.
  view->SetCursorIndex(f + V - 1);
  Key(VK_RIGHT);
  EXPECT_EQ(view->GetCursorIndex(), f + V);
  EXPECT_EQ(view->GetFirstVisible(), f + 1);
  view->SetCursorIndex(299);
  Key(VK_RIGHT);  // on the newest bar: nothing
  EXPECT_EQ(view->GetCursorIndex(), 299);
}

TEST_F(KLineInput, ZoomWithTheCursorOnTheRightmostBarKeepsItAtTheRightEdge) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(300));
  Key(VK_LEFT);
  int c = view->GetCursorIndex();
  ASSERT_EQ(c, 299);
  int level = GetViewSettingMgr()->GetKLineViewSetting()->zoom_level;
  // Two steps up and three down leave the level one lower than at the start. Each step must change
  // the bar width, so the starting level needs two wider records above it and one narrower below.
  for (UINT vk : {VK_UP, VK_UP, VK_DOWN, VK_DOWN, VK_DOWN}) {
    int step = view->GetBarStep();
    ASSERT_EQ(Key(vk), 1);
    EXPECT_NE(view->GetBarStep(), step);
    EXPECT_EQ(view->GetCursorIndex(), c);
    // The right edge is the last visible slot, first visible + count - 1. Zooming changes the
    // count, so the first visible bar has to be recomputed for the cursor bar to stay there.
    EXPECT_EQ(view->GetFirstVisible() + view->GetVisibleCount() - 1, c);
  }
  EXPECT_EQ(GetViewSettingMgr()->GetKLineViewSetting()->zoom_level, level - 1);
  // kept at the narrowest record
  while (GetViewSettingMgr()->GetKLineViewSetting()->zoom_level != 1) Key(VK_DOWN);
  int step = view->GetBarStep();
  Key(VK_DOWN);
  EXPECT_EQ(view->GetBarStep(), step);
  EXPECT_EQ(GetViewSettingMgr()->GetKLineViewSetting()->zoom_level, 1);
}

TEST_F(KLineInput, ZoomElsewhereKeepsTheCursorBarsPixelPosition) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(400));
  view->Scroll(-100);
  Key(VK_LEFT);
  // Takes the cursor 30 bars away from the right edge, so that the rule for the rightmost bar does
  // not apply and the pixel position is what has to be kept.
  for (int i = 0; i < 30; ++i) Key(VK_LEFT);
  int c = view->GetCursorIndex();
  int x0 = view->GetBarX(c);
  // Distance in pixels from the first visible bar to the cursor bar before any zoom. The view must
  // remember this value and not measure it again at each step, or the rounding to whole bars would
  // add up and the cursor would drift.
  int d0 = (c - view->GetFirstVisible()) * view->GetBarStep();
  for (UINT vk : {VK_UP, VK_UP, VK_DOWN, VK_UP}) {
    Key(vk);
    EXPECT_EQ(view->GetCursorIndex(), c);
    EXPECT_EQ(view->GetCursorMemory().index, c);
    EXPECT_EQ(view->GetCursorMemory().offset, d0);  // measured at the first step
    // The window starts on a whole bar, so the position can only be matched to within one bar
    // step.
    EXPECT_LE(std::abs(view->GetBarX(c) - x0), view->GetBarStep()) << vk;
  }
  // with the box hidden the memory is reset
  Key(VK_ESCAPE);
  Key(VK_DOWN);
  EXPECT_EQ(view->GetCursorMemory().index, -1);
}

TEST_F(KLineInput, ZoomNearTheOldestBarsAsksForMore) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(150));
  TakeRequests();
  Key(VK_UP);
  Key(VK_UP);  // fewer visible bars: first visible stays above 5
  EXPECT_EQ(TakeRequests(), 0);
  for (int i = 0; i < 4; ++i) Key(VK_DOWN);  // more than 150 fit: first visible 0
  EXPECT_EQ(view->GetFirstVisible(), 0);
  // One request for the whole run of four steps, not one for each step.
  EXPECT_EQ(TakeRequests(), 1);
}

TEST_F(KLineInput, ScrollTowardsNewerBarsStopsWithOneEmptySlot) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(300));
  view->Scroll(-50);
  view->Scroll(1000);
  int V = view->GetVisibleCount();
  // If 100 bars were visible, the limit would be 201: bars 201 to 299 fill 99 slots and the last
  // one stays empty. The second scroll shows that the limit holds when already reached.
  EXPECT_EQ(view->GetFirstVisible(), 300 - V + 1);
  view->Scroll(1000);
  EXPECT_EQ(view->GetFirstVisible(), 300 - V + 1);
}

TEST_F(KLineInput, FindBarAtTakesTheNearerBarTheLeftOnATie) {
  st_kline_col_width* w = GetViewSettingMgr()->GetColWidth();
  ASSERT_NE(w, nullptr);
  // This is the shared width record, changed before Make so that the view is laid out with it from
  // the start.
  w->width = 6;  // a step of 8: a tie halfway
  w->cap = 1;
  Make(kGold, "AU9999", 6);
  Feed(DayBars(300));
  view->Scroll(-40);
  for (int zoom = 0; zoom < 2; ++zoom) {  // then a step of 11 (odd)
    int f = view->GetFirstVisible(), i = f + 10, s = view->GetBarStep();
    int a = view->GetBarX(i), b = view->GetBarX(i + 1);
    ASSERT_EQ(b - a, s);
    int last = f + view->GetVisibleCount() - 1;
    // With a step of 8, a + 4 is as far from both bars and goes to the left one, a + 5 to the
    // right one. With a step of 11, a + 5 is 5 from the left and 6 from the right, so there is no
    // tie and a + 6 is already the right bar's. Points far outside give the first or last visible
    // bar.
    struct Case {
      int x, bar;
    } cases[] = {{a, i},         {a + 1, i},  {a + s / 2, i}, {a + s / 2 + 1, i + 1}, {b - 1, i + 1},
                 {b, i + 1},     {-1000, f},  {100000, last}, {view->GetBarX(f), f},  {view->GetBarX(last), last}};
    for (const Case& k : cases) EXPECT_EQ(view->FindBarAt(k.x), k.bar) << "x " << k.x << " step " << s;
    Key(VK_UP);
  }
}

TEST_F(KLineInput, DraggingTheTimeAxisScrollsTowardsOlderBarsWithCaptureAndClip) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(300));
  int f = view->GetFirstVisible();
  CRect axis = AxisRect();
  ASSERT_FALSE(axis.IsRectEmpty());
  // One pixel below the axis top is in the upper half, the part that starts a drag.
  CPoint p(axis.left + 200, axis.top + 1);
  Mouse(WM_LBUTTONDOWN, p);
  ASSERT_EQ(view->IsDragging(), 1);
  EXPECT_EQ(GetCapture(), host->hwnd);
  RECT clip;
  ASSERT_TRUE(GetClipCursor(&clip));
  POINT tl{axis.left, axis.top};
  ClientToScreen(host->hwnd, &tl);
  EXPECT_EQ(clip.top, tl.y);
  // The pointer is confined to the upper half, which gets the odd pixel: a height of 21 gives 21 -
  // 10 = 11.
  EXPECT_EQ(clip.bottom - clip.top, axis.Height() - axis.Height() / 2);
  int u = DragUnit();
  Mouse(WM_MOUSEMOVE, CPoint(p.x + u - 1, p.y));  // below the threshold
  EXPECT_EQ(view->GetFirstVisible(), f);
  Mouse(WM_MOUSEMOVE, CPoint(p.x + u, p.y));
  EXPECT_EQ(view->GetFirstVisible(), f - 1);
  // The point is p.x - u, two units left of the last move, so the first visible bar goes from f -
  // 1 to f + 1.
  Mouse(WM_MOUSEMOVE, CPoint(p.x + u - 2 * u, p.y));  // back left by two units: two newer
  EXPECT_EQ(view->GetFirstVisible(), f + 1);
  Mouse(WM_LBUTTONUP, p);
  EXPECT_EQ(view->IsDragging(), 0);
  EXPECT_NE(GetCapture(), host->hwnd);
  Mouse(WM_MOUSEMOVE, CPoint(p.x + 5 * u, p.y));  // no drag: no scroll
  EXPECT_EQ(view->GetFirstVisible(), f + 1);
  // the lower half of the axis starts no drag
  Mouse(WM_LBUTTONDOWN, CPoint(p.x, axis.bottom - 1));
  EXPECT_EQ(view->IsDragging(), 0);
}

TEST_F(KLineInput, LeavingWhileDraggingEndsTheDragWithTheArrowCursor) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(100));
  CRect axis = AxisRect();
  Mouse(WM_LBUTTONDOWN, CPoint(axis.left + 50, axis.top + 1));
  ASSERT_EQ(view->IsDragging(), 1);
  // The drag cursor is checked after a move within the drag, here of two pixels.
  Mouse(WM_MOUSEMOVE, CPoint(axis.left + 52, axis.top + 1));
  const ZYNS::CCursorProperty* drag = ZYNS::gdi_mgr.GetCursorProperty(0);
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(GetCursor(), drag->GetCursor());
  // Leaving must undo the same things as releasing the button, since the button-up may never reach
  // the window: the drag flag, the capture and the clip.
  Mouse(WM_MOUSELEAVE, CPoint(0, 0));
  EXPECT_EQ(view->IsDragging(), 0);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_NE(GetCapture(), host->hwnd);
  // With no clip set, Windows reports the whole desktop as the clip rectangle. The comparison uses
  // the primary screen's size, so it expects a desktop of a single screen.
  RECT clip, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(CRect(clip), CRect(screen));
}

TEST_F(KLineInput, MouseFollowsAndAKeyPlacementSurvivesAWobble) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(100));
  CPoint p = MainPoint();
  MoveMouseTo(p);
  Mouse(WM_MOUSEMOVE, p);
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_labels);
  EXPECT_EQ(view->GetCursorIndex(), view->FindBarAt(p.x));
  Key(VK_LEFT);  // locked on the rightmost bar, the mark at the mouse
  int c = view->GetCursorIndex();
  // The key must have put the cursor on a bar other than the one under the mouse; otherwise the
  // wobble check below would pass even if the mouse had taken over.
  ASSERT_NE(c, view->FindBarAt(p.x));
  CPoint w(p.x + 5, p.y - 5);
  MoveMouseTo(w);
  Mouse(WM_MOUSEMOVE, w);
  EXPECT_EQ(view->GetCursorIndex(), c);
  // 5 pixels count as a wobble and 30 as a real move, after which the bar under the mouse wins
  // over the key's placement.
  CPoint away(p.x + 30, p.y);
  MoveMouseTo(away);
  Mouse(WM_MOUSEMOVE, away);
  EXPECT_EQ(view->GetCursorIndex(), view->FindBarAt(away.x));
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_cross);  // stays locked
  // outside the panes with the box shown: the cursor stays; hidden: it goes
  Mouse(WM_MOUSEMOVE, CPoint(1, 1));
  EXPECT_NE(view->GetCursorIndex(), -1);
  Key(VK_ESCAPE);
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_hide);
  EXPECT_FALSE(view->IsDataBoxVisible());
  Mouse(WM_MOUSEMOVE, CPoint(1, 1));
  EXPECT_EQ(view->GetCursorIndex(), -1);
}

TEST_F(KLineInput, DoubleClickTogglesTheBoxAndTheCursor) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(100));
  CPoint p = MainPoint();
  // The double click needs a bar under the cursor, which only a mouse move or a key sets; the
  // click's own point does not place one.
  Mouse(WM_LBUTTONDBLCLK, p);  // no cursor bar yet: nothing
  EXPECT_FALSE(view->IsDataBoxVisible());
  MoveMouseTo(p);
  Mouse(WM_MOUSEMOVE, p);
  Mouse(WM_LBUTTONDBLCLK, p);
  EXPECT_TRUE(view->IsDataBoxVisible());
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_cross);
  Mouse(WM_LBUTTONDBLCLK, p);
  EXPECT_FALSE(view->IsDataBoxVisible());
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_hide);
  // another view's box hides this one's
  Mouse(WM_LBUTTONDBLCLK, p);
  ASSERT_TRUE(view->IsDataBoxVisible());
  // The result is 0 although the box is hidden: the view acts on the message without claiming it.
  EXPECT_EQ(Other(::hide_info_box, 0), 0);
  EXPECT_FALSE(view->IsDataBoxVisible());
  EXPECT_EQ(CursorState(), CCrossCursorCanvas::em_hide);
  // hiding the view hides both
  Mouse(WM_LBUTTONDBLCLK, p);
  view->DoShowWindow(FALSE);
  EXPECT_FALSE(view->IsDataBoxVisible());
}

TEST_F(KLineInput, ClickSelectsTheIndicatorPane) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(100));
  view->SetActivePane(0);
  CPoint p = view->GetTechPane(1)->GetRect().CenterPoint();
  Mouse(WM_LBUTTONDOWN, p);
  EXPECT_EQ(view->GetActivePane(), 1);
  // Indicator panes are numbered apart from the main pane, so a click there leaves the last
  // selection in place.
  Mouse(WM_LBUTTONDOWN, MainPoint());  // the main pane is no indicator pane
  EXPECT_EQ(view->GetActivePane(), 1);
}

TEST_F(KLineInput, EnterOnADayChartOpensThatDaysTimeSharePage) {
  Make(kGold, "AU9999", 6);
  // Set after Make, and the page opened below must still carry it.
  info.market_id = 7;
  auto bars = DayBars(100);
  Feed(bars);
  EXPECT_EQ(Key(VK_RETURN), 0);  // no data box
  Key(VK_LEFT);
  ASSERT_EQ(Key(VK_RETURN), 1);
  auto* page = dynamic_cast<ZYNS::st_fenshi_page_info*>(ZYNS::page_mgr.GetBackPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->kind, 4);
  EXPECT_EQ(page->window, nullptr);
  EXPECT_EQ(page->param, "");  // today
  EXPECT_EQ(page->code, GetCodeString(view->GetCode()));
  EXPECT_EQ(page->market_id, 7);
  // One step left of the newest bar, 99, is bar 98. The page then gets that bar's date as its
  // parameter, whereas the newest bar gives an empty one.
  Key(VK_LEFT);
  ASSERT_EQ(Key(VK_RETURN), 1);
  page = dynamic_cast<ZYNS::st_fenshi_page_info*>(ZYNS::page_mgr.GetBackPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->param, CString(std::to_string(bars[98].time).c_str()));
  // Drops the pages opened above before the next view is made.
  ZYNS::page_mgr.Clear();
  // other periods do not handle it
  Make(kGold, "AU9999", 0);
  Feed(DayBars(10));
  Key(VK_LEFT);
  EXPECT_EQ(Key(VK_RETURN), 0);
}

TEST_F(KLineInput, KeysAndScrollWithoutBarsDoNothing) {
  Make(kGold, "AU9999", 6);
  TakeRequests();
  // Without bars the arrow keys still count as handled, but place no cursor and post no request.
  for (UINT vk : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) EXPECT_EQ(Key(vk), 1);
  view->Scroll(-3);
  EXPECT_EQ(view->GetCursorIndex(), -1);
  EXPECT_EQ(TakeRequests(), 0);
  EXPECT_EQ(view->FindBarAt(100), -1);
  EXPECT_EQ(Key('A'), 0);
}

TEST_F(KLineInput, MenuItemStates) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(60));
  // The item is released through its own Delete(), so the smart pointer needs a deleter that calls
  // it; the states are read before that happens.
  auto state = [&](unsigned long id, const char* text = "") {
    std::unique_ptr<ZYNS::CMenuItem, void (*)(ZYNS::CMenuItem*)> item(ZYNS::CMenuItem::New(text, id, -1),
                                                                       [](ZYNS::CMenuItem* i) { i->Delete(); });
    int r = view->OnMenuItemState(item.get());
    return std::make_tuple(r, item->IsDisable(), item->IsOk());
  };
  // Context is -1 for the main pane, -2 for none, otherwise the indicator pane's index. The rows
  // show 105 disabled at four panes, 106 disabled without an indicator pane or when only one is
  // left, and 107 disabled only for -2. Indicator items return 0, with ok set when the text is the
  // code the pane shows.
  struct Case {
    int panes, context;
    unsigned long id;
    const char* text;
    int result, disabled, ok;
  } cases[] = {
      {2, 0, 105, "", 1, 0, 0},      {3, 0, 105, "", 1, 0, 0},      {4, 0, 105, "", 1, 1, 0},
      {2, 0, 106, "", 1, 0, 0},      {2, -1, 106, "", 1, 1, 0},
      {2, -2, 106, "", 1, 1, 0},     {2, -2, 107, "", 1, 1, 0},     {2, -1, 107, "", 1, 0, 0},
      {2, 1, 107, "", 1, 0, 0},      {2, -1, 1003, "MA", 0, 0, 1},  {2, -1, 1004, "BOLL", 0, 0, 0},
      {2, 1, 1000, "MACD", 0, 0, 1}, {2, 0, 1029, "MACD", 0, 0, 0}, {2, 0, 1030, "VOL", 0, 0, 0},
      {2, -2, 1000, "MA", 0, 0, 0},  {2, 0, 99, "", 0, 0, 0},     {1, 0, 106, "", 1, 1, 0},
  };
  for (const Case& c : cases) {
    while (view->GetTechPaneCount() < c.panes) view->AddTechPane("RSI", false);
    while (view->GetTechPaneCount() > c.panes) view->DeleteTechPane(view->GetTechPaneCount() - 1);
    // Surplus panes are deleted from the end, so going from four back to two keeps the original
    // MACD pane. The row with one pane has to stay last: it removes that pane, and a later row
    // would get RSI in its place.
    if (c.panes == 2) {
      ASSERT_STREQ(view->GetTechPane(1)->GetTechCode(), "MACD");
    }
    view->SetContextPane(c.context);
    EXPECT_EQ(state(c.id, c.text), std::make_tuple(c.result, c.disabled, c.ok))
        << c.id << " panes " << c.panes << " context " << c.context;
  }
}

TEST_F(KLineInput, MenuCommandsAddDeleteAndChoose) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(60));
  auto command = [&](unsigned long id, const char* text = "") {
    ZYNS::CMenuItem* item = ZYNS::CMenuItem::New(text, id, -1);
    int r = view->OnMenuCommand(item);
    item->Delete();
    return r;
  };
  view->SetContextPane(0);
  EXPECT_EQ(command(105), 1);
  ASSERT_EQ(view->GetTechPaneCount(), 3);
  EXPECT_STREQ(view->GetTechPane(2)->GetTechCode(), "MACD");
  EXPECT_EQ(view->GetActivePane(), 2);
  EXPECT_EQ(GetViewSettingMgr()->GetKLineViewSetting()->GetTechCount(), 3);
  // The new pane must have its values at once, up to the newest of the 60 bars, and not wait for
  // the next block of data.
  EXPECT_FALSE(view->GetTechPane(2)->GetLineSet()->GetAt(0).values.values[59].IsNull());
  view->SetContextPane(0);
  // The indicator is chosen by the item's text, not by its id: 1002 comes with KDJ here and with
  // RSI below.
  EXPECT_EQ(command(1002, "KDJ"), 1);
  EXPECT_STREQ(view->GetTechPane(0)->GetTechCode(), "KDJ");
  view->SetContextPane(-1);
  EXPECT_EQ(command(1001, "BOLL"), 1);
  EXPECT_STREQ(view->GetMainPane()->GetTechCode(), "BOLL");
  EXPECT_EQ(command(1001, "NOSUCH"), 1);  // an unknown code changes nothing
  EXPECT_STREQ(view->GetMainPane()->GetTechCode(), "BOLL");
  view->SetContextPane(5);  // a pane that no longer exists
  EXPECT_EQ(command(106), 1);
  EXPECT_EQ(command(1002, "RSI"), 1);
  EXPECT_EQ(view->GetTechPaneCount(), 3);
  EXPECT_STREQ(view->GetTechPane(2)->GetTechCode(), "MACD");
  view->SetContextPane(1);
  EXPECT_EQ(command(106), 1);
  EXPECT_EQ(view->GetTechPaneCount(), 2);
  EXPECT_EQ(command(4242), 0);
}

TEST_F(KLineInput, TheContextMenuTakesThePaneUnderThePoint) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(100));
  // ShowContextMenu must record the pane even when there is no menu to show. A loaded menu would
  // open and block the test, so this relies on other tests releasing the menus they load.
  ASSERT_EQ(ZYNS::menu_mgr.GetMenu((UINT)4), nullptr);  // no menus loaded: no modal loop
  struct {
    CPoint at;
    int pane;  // -1 the main pane, -2 none
  } cases[] = {{MainPoint(), -1},
               {view->GetTechPane(0)->GetRect().CenterPoint(), 0},
               {view->GetTechPane(1)->GetRect().CenterPoint(), 1},
               {AxisRect().CenterPoint(), -2}};
  for (const auto& c : cases) {
    view->ShowContextMenu(c.at.x, c.at.y);
    EXPECT_EQ(view->GetContextPane(), c.pane) << c.at.x << "," << c.at.y;
  }
}

TEST_F(KLineInput, TheShippedContextMenuAndItsIndicatorSubMenu) {
  using namespace ZYNS;
  menu_data_mgr.Clear();
  ASSERT_EQ(menu_data_mgr.Init(), 1);
  ASSERT_EQ(menu_mgr.Init(), 1);
  CMenuEx* context = menu_mgr.GetMenu((UINT)4);
  ASSERT_NE(context, nullptr);
  CMenuEx* tech = menu_mgr.GetMenu((UINT)2);
  ASSERT_NE(tech, nullptr);
  bool sub = false;
  std::vector<unsigned long> ids;
  for (int i = 0; i < context->GetItemCount(); ++i)
    if (auto* item = dynamic_cast<CMenuItem*>(context->GetItem(i))) {
      ids.push_back(item->GetID());
      sub = sub || item->GetChildMenu() == tech;
    }
  EXPECT_TRUE(sub);
  for (unsigned long id : {105ul, 106ul, 107ul, 101ul, 102ul})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;

  Make(kGold, "AU9999", 6);
  auto names = [&] {
    std::vector<std::string> v;
    for (int i = 0; i < tech->GetItemCount(); ++i) {
      auto* item = dynamic_cast<CMenuItem*>(tech->GetItem(i));
      // An entry of another item type becomes "?", which makes the comparison with the label table
      // fail instead of being skipped.
      v.push_back(item ? item->GetText() : "?");
      // Indicator items are numbered from 1000 by their position in the menu; the placeholder
      // shown when there is nothing to choose is exempt.
      if (item && v.back() != "空") {
        EXPECT_EQ(item->GetID(), 1000u + (unsigned long)i);
      }
    }
    return v;
  };
  auto tab = [](int id) {
    std::vector<std::string> v;
    const CLabelCfgInfo* t = gdi_mgr.GetLabelInfo(id);
    for (int i = 0; t && i < t->GetItemCount(); ++i) v.push_back(t->GetLabelItemCfgInfoEx(i)->get_name());
    return v;
  };
  // A missing table also reads as empty, so without these checks the comparisons below could pass
  // with nothing in the menu.
  ASSERT_FALSE(tab(4).empty());
  ASSERT_FALSE(tab(5).empty());
  view->SetContextPane(-1);
  view->OnMenuShow(tech);
  EXPECT_EQ(names(), tab(4));
  view->SetContextPane(1);
  view->OnMenuShow(tech);
  EXPECT_EQ(names(), tab(5));
  view->SetContextPane(-2);
  view->OnMenuShow(tech);
  ASSERT_EQ(names(), std::vector<std::string>{"空"});
  EXPECT_TRUE(dynamic_cast<CMenuItem*>(tech->GetItem(0))->IsDisable());
  view->SetContextPane(-1);
  // The context is the main pane again, so the placeholder still being there shows that opening
  // the outer menu did not refill the sub-menu.
  view->OnMenuShow(context);  // only the indicator sub-menu is filled
  EXPECT_EQ(names(), std::vector<std::string>{"空"});
  // The view goes before the menus it was given, and the menus are released so that later tests
  // find none loaded.
  view.reset();
  menu_mgr.Release();
}

TEST_F(KLineInput, TheLastPaneIsNotDeletedAndOtherPanesAre) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(60));
  CTechCanvas* first = view->GetTechPane(0);
  // The value is only compared with the panes' addresses. An unknown one is still reported as
  // handled, but deletes nothing.
  EXPECT_EQ(Other(CKLineView::sm_uMsgTechVasDel, (WPARAM)0x1234), 1);  // not one of the panes
  EXPECT_EQ(view->GetTechPaneCount(), 2);
  EXPECT_EQ(Other(CKLineView::sm_uMsgTechVasDel, (WPARAM)first), 1);
  ASSERT_EQ(view->GetTechPaneCount(), 1);
  // The remaining pane moves down from index 1 to 0.
  EXPECT_STREQ(view->GetTechPane(0)->GetTechCode(), "MACD");
  std::string text, caption;
  // Deleting the last pane opens a message box, and the call does not return until it closes. The
  // first function finds the box, reads its text from the static control with id 0xFFFF and posts
  // OK to close it. The caption is set only once the box is found, so checking it proves that the
  // box appeared.
  WhileModal(
      [&] {
        HWND box = qtest::ThreadDialog("提示");
        if (!box) return;
        char buf[256] = {};
        caption = "提示";
        HWND s = GetDlgItem(box, 0xFFFF);
        if (s) GetWindowTextA(s, buf, sizeof buf);
        text = buf;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      },
      [&] { EXPECT_EQ(Other(CKLineView::sm_uMsgTechVasDel, (WPARAM)view->GetTechPane(0)), 1); });
  EXPECT_EQ(caption, "提示");
  EXPECT_EQ(text, "最后一个指标图不可删除.");
  EXPECT_EQ(view->GetTechPaneCount(), 1);
  view->SetContextPane(0);
  ZYNS::CMenuItem* del = ZYNS::CMenuItem::New("", 106, -1);
  view->OnMenuItemState(del);
  EXPECT_TRUE(del->IsDisable());
  del->Delete();
}

TEST_F(KLineInput, TechUpdateRecomputesThePanesShowingTheCode) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(80));
  // Gives two panes with the same code, 1 and 2, both of which the update has to reach.
  view->AddTechPane("MACD", false);
  CTechTarget* macd = GetViewSettingMgr()->FindTech("MACD");
  ASSERT_NE(macd, nullptr);
  std::string message;
  // The parameter belongs to the shared indicator, not to a pane; the message then tells the view
  // to recompute the panes that show it.
  ASSERT_TRUE(macd->GetParam(0)->SetValue(20, message)) << message;
  std::string code = "MACD";  // the sender's text
  EXPECT_EQ(Other(CKLineView::sm_uMsgTechUpdate, (WPARAM)code.c_str()), 0);
  for (int k : {1, 2}) EXPECT_STREQ(view->GetTechPane(k)->GetTitle()->GetTextAt(0)->GetText(), "MACD(20,12,9)") << k;
  // the main pane's code: that pane only
  CTechTarget* ma = GetViewSettingMgr()->FindTech("MA");
  ASSERT_TRUE(ma->GetParam(0)->SetValue(7, message)) << message;
  EXPECT_EQ(Other(CKLineView::sm_uMsgTechUpdate, (WPARAM) "MA"), 0);
  EXPECT_STREQ(view->GetMainPane()->GetTitle()->GetTextAt(2)->GetText(), "MA(7,10,20,60)");
  EXPECT_EQ(Other(CKLineView::sm_uMsgTechUpdate, (WPARAM) "NOSUCH"), 0);
  // A null code is ignored, just as an unknown one is.
  EXPECT_EQ(Other(CKLineView::sm_uMsgTechUpdate, 0), 0);
  EXPECT_EQ(Other(WM_USER + 77, 0), 0);
}
