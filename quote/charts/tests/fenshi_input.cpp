// The time-share view's keys, mouse, cross cursor tags and data box.
#include <gtest/gtest.h>

#include <plat/userheadless.h>

#include "CrossCursor.h"
#include "DataBox.h"
#include "FenShiCanvas.h"
#include "fenshi_fixture.h"

using namespace fenshi_test;

namespace {

// Tests the time-share view by calling its key, mouse and window-message handlers directly, then
// reading back the cursor index, cursor state, tag texts and data box. Fill gives a view five
// known minutes, so the expected texts follow from those numbers. The mouse test moves the
// headless pointer to the same spot before it passes a message on, so pointer and message agree.
struct FenShiInput : ::testing::Test {
  static void SetUpTestSuite() { StartModule(); }
  // A view on AUTD with five minutes of data, laid out.
  void Fill(ViewOn& v) {
    // The rectangle is set first: no layout call follows the data, yet the tests read point
    // positions straight after Fill.
    v.Layout();
    st_code_info c = Code(kGold, "AUTD");
    // Prices are in hundredths and volumes are running totals. After the leading zero, Today holds
    // the high, the low and the reference price 451.05 that the change row is measured from.
    v.view->OnTodayData(B(Msg0301(c, {{45105, 10}, {45205, 20}, {45005, 30}, {45105, 40}, {45305, 50}},
                                  Today{0, 45305, 45005, 45105})));
    v.view->OnHoldingData(B(Msg060B(c, {700, 710, 720, 730, 740})));
  }
  static CPoint Screen(HWND owner, CPoint p) {
    POINT q{p.x, p.y};
    ::ClientToScreen(owner, &q);
    return CPoint(q.x, q.y);
  }
  // The headless pointer takes screen coordinates while the view's handlers take client ones, so
  // callers pass the client point to both this and DoMouseMessage.
  static void MoveTo(HWND owner, CPoint client) {
    CPoint s = Screen(owner, client);
    plat::headless::move(s.x, s.y);
    plat::headless::pump();
  }
};

TEST_F(FenShiInput, HeldDownAsksOnceAndAgainAfterRelease) {
  ViewOn v(kGold, "AUTD");
  Fill(v);
  st_code_info c = Code(kGold, "AUTD");
  EXPECT_EQ(v.view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, nullptr), 1);
  EXPECT_EQ(v.TakeRequests(), 1);
  // Answering the first request matters here: with nothing outstanding, the zero requests below
  // can only be due to the key still being held.
  v.view->OnHistoryData(B(FullDay(c, Day{20261216, 45000, 45100, 44900}, 45000)));  // no longer pending
  EXPECT_EQ(v.view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, nullptr), 1);  // auto-repeat
  EXPECT_EQ(v.TakeRequests(), 0);
  // The release is left unconsumed (0), yet it is what lets the next Down send a request.
  EXPECT_EQ(v.view->DoKeyMessage(WM_KEYUP, VK_DOWN, 0, nullptr), 0);
  v.view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, nullptr);
  EXPECT_EQ(v.TakeRequests(), 1);
  v.view->OnHistoryData(B(FullDay(c, Day{20261215, 45000, 45100, 44900}, 45000)));
  // Only past days are counted: two history replies give 2, with today not included.
  EXPECT_EQ(v.view->GetDays(), 2);
  EXPECT_EQ(v.view->DoKeyMessage(WM_KEYDOWN, VK_UP, 0, nullptr), 1);
  EXPECT_EQ(v.view->GetDays(), 1);
  // A key the view has no use for returns 0.
  EXPECT_EQ(v.view->DoKeyMessage(WM_KEYDOWN, 'A', 0, nullptr), 0);
}

TEST_F(FenShiInput, ArrowKeysLockTheCursorAndShowTheBox) {
  ViewOn v(kGold, "AUTD");
  Fill(v);
  CCrossCursorCanvas* cursor = v.view->GetCursor();
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);  // starts at the last point
  EXPECT_EQ(v.view->GetCursorIndex(), 4);
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_locked);
  EXPECT_TRUE(v.view->GetBoxWnd()->IsVisible());
  // GetPrices pairs each price with its y, so a cursor placed by key sits exactly on the line's
  // point.
  EXPECT_EQ(cursor->GetPos(), CPoint(v.view->GetXs()[4], v.view->GetPrices().SecondAt(4)));
  v.view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, nullptr);  // at the last point: nothing
  EXPECT_EQ(v.view->GetCursorIndex(), 4);
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  EXPECT_EQ(v.view->GetCursorIndex(), 2);
  EXPECT_STREQ(cursor->GetText(3), "09:32");
  EXPECT_STREQ(cursor->GetText(1), "450.05");  // on the point: its price
  // Expected rows for index 2, price 45005: the change is 45005 - 45105 = -100, shown as ▼1.00;
  // the volume is the minute's own, 30 - 20 = 10; the open interest is the third value, 720.
  struct Row {
    int row;
    const char* text;
  } rows[] = {{CFenShiView::em_row_date, "12/17"},   {CFenShiView::em_row_time, "09:32"},
              {CFenShiView::em_row_price, "450.05"}, {CFenShiView::em_row_change, "▼1.00"},
              {CFenShiView::em_row_volume, "10"},    {CFenShiView::em_row_holding, "720"}};
  for (const Row& r : rows) EXPECT_STREQ(v.view->GetBoxText(r.row)->GetText(), r.text) << r.row;
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  // Index 1: 45205 - 45105 = 100, a rise of 1.00.
  EXPECT_STREQ(v.view->GetBoxText(CFenShiView::em_row_change)->GetText(), "▲1.00");
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);  // the reference price itself
  EXPECT_EQ(v.view->GetCursorIndex(), 0);
  // A change of exactly zero carries the down arrow; the up arrow is for a price above the
  // reference.
  EXPECT_STREQ(v.view->GetBoxText(CFenShiView::em_row_change)->GetText(), "▼0.00");
  EXPECT_EQ(v.view->DoKeyMessage(WM_KEYDOWN, VK_ESCAPE, 0, nullptr), 1);
  EXPECT_FALSE(v.view->GetBoxWnd()->IsVisible());
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_hide);
}

TEST_F(FenShiInput, MouseFollowsAndAWobbleKeepsTheKeyPlacement) {
  ViewOn v(kGold, "AUTD");
  Fill(v);
  CCrossCursorCanvas* cursor = v.view->GetCursor();
  CRect draw;
  v.view->GetPricePane()->GetDrawRect(draw);
  // One pixel left of point 1, so that rounding to the next point on the right gives index 1.
  CPoint in(v.view->GetXs()[1] - 1, draw.top + 10);
  MoveTo(v.owner, in);
  EXPECT_EQ(v.view->DoMouseMessage(WM_MOUSEMOVE, in, nullptr), 1);
  EXPECT_EQ(v.view->GetCursorIndex(), 1);  // the first point at or right of the mouse
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_follow);
  // A following cursor stays at the mouse and does not snap to the point, unlike one placed by
  // key.
  EXPECT_EQ(cursor->GetPos(), in);
  EXPECT_STREQ(cursor->GetText(3), "09:31");
  EXPECT_FALSE(cursor->GetText(1).IsEmpty());
  CRect vol;
  v.view->GetVolumePane()->GetDrawRect(vol);
  // Same x, so only the tags change: over the volume pane, text 1 turns from price to volume and
  // text 2 gives the open interest, whose scale starts at the lowest value, 700.
  CPoint low(in.x, vol.bottom);
  MoveTo(v.owner, low);
  v.view->DoMouseMessage(WM_MOUSEMOVE, low, nullptr);
  EXPECT_STREQ(cursor->GetText(1), "0");    // volume at the bottom edge
  EXPECT_STREQ(cursor->GetText(2), "700");  // open-interest minimum there
  EXPECT_EQ(v.view->DoMouseMessage(WM_MOUSELEAVE, low, nullptr), 1);
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_hide);
  EXPECT_EQ(v.view->GetCursorIndex(), -1);

  // Keyboard placement, then a wobble of up to 5 pixels: the cursor stays where the key put it.
  MoveTo(v.owner, in);
  // The pointer is back at `in` when the key is pressed; the 5 and 7 pixel moves below are counted
  // from there.
  v.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  ASSERT_EQ(v.view->GetCursorIndex(), 4);
  CPoint wobble(in.x + 5, in.y - 4);
  MoveTo(v.owner, wobble);
  EXPECT_EQ(v.view->DoMouseMessage(WM_MOUSEMOVE, wobble, nullptr), 0);
  EXPECT_EQ(v.view->GetCursorIndex(), 4);
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_locked);
  CPoint away(in.x + 7, in.y);
  MoveTo(v.owner, away);
  EXPECT_EQ(v.view->DoMouseMessage(WM_MOUSEMOVE, away, nullptr), 1);
  // Finds the expected index by the same rule, the first point at or right of the mouse, because
  // the spacing of the points depends on the pane's width.
  int at = 0;
  while (v.view->GetXs()[at] < away.x) ++at;
  EXPECT_EQ(v.view->GetCursorIndex(), at);
  EXPECT_EQ(cursor->GetPos(), away);
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_locked);  // a locked cursor stays locked
  // Right of the last point with the cursor locked: nothing more.
  CPoint right(v.view->GetXs()[4] + 30, in.y);
  MoveTo(v.owner, right);
  // The message still counts as handled (1), but the cross keeps its last place.
  EXPECT_EQ(v.view->DoMouseMessage(WM_MOUSEMOVE, right, nullptr), 1);
  EXPECT_EQ(cursor->GetPos(), away);

  // A double click toggles the box and the lock.
  EXPECT_EQ(v.view->DoMouseMessage(WM_LBUTTONDBLCLK, right, nullptr), 1);
  EXPECT_FALSE(v.view->GetBoxWnd()->IsVisible());
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_hide);
  v.view->DoMouseMessage(WM_LBUTTONDBLCLK, right, nullptr);
  EXPECT_TRUE(v.view->GetBoxWnd()->IsVisible());
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_locked);
  // The box has a window of its own, so hiding the view has to hide the box and the cursor too.
  v.view->DoShowWindow(FALSE);
  EXPECT_FALSE(v.view->GetBoxWnd()->IsVisible());
  EXPECT_EQ(cursor->GetState(), CFenShiView::em_cursor_hide);
}

// A host that hands hide_info_box to its view, as the page does.
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Null until the test stores the view, so messages sent during window creation go to the default
  // procedure.
  auto* view = (CFenShiView*)::GetWindowLongPtrA(h, GWLP_USERDATA);
  LRESULT r = 0;
  // The id is tested for zero first, so that message 0 is not taken for it while it is unset.
  if (view && hide_info_box && m == hide_info_box) return view->DoOtherMessage(m, w, l, &r);
  return ::DefWindowProcA(h, m, w, l);
}

TEST_F(FenShiInput, ShowingASecondBoxHidesTheFirst) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &HostProc;
  wc.lpszClassName = "fenshi_input_host";
  ::RegisterClassA(&wc);
  ViewOn a(kGold, "AUTD"), b(kGold, "AUTD");
  for (ViewOn* v : {&a, &b}) {
    HWND host = ::CreateWindowExA(0, "fenshi_input_host", "", WS_POPUP, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
    // The fixture's own view and window are replaced by a pair whose window runs HostProc. The
    // view goes before the window it was built on, and the new pair is kept in the same ViewOn
    // fields.
    delete v->view;
    ::DestroyWindow(v->owner);
    v->owner = host;
    v->view = new CFenShiView(host, &v->mode, &v->info);
    ::SetWindowLongPtrA(host, GWLP_USERDATA, (LONG_PTR)v->view);
    Fill(*v);
  }
  a.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  ASSERT_TRUE(a.view->GetBoxWnd()->IsVisible());
  b.view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, nullptr);
  EXPECT_TRUE(b.view->GetBoxWnd()->IsVisible());
  // Nothing here calls a.view after b's key press; hide_info_box reaches it through HostProc and
  // takes away both the box and the locked cursor.
  EXPECT_FALSE(a.view->GetBoxWnd()->IsVisible());
  EXPECT_EQ(a.view->GetCursor()->GetState(), CFenShiView::em_cursor_hide);
  LRESULT r = 0;
  EXPECT_EQ(a.view->DoOtherMessage(WM_USER + 7, 0, 0, &r), 0);
}

}  // namespace
