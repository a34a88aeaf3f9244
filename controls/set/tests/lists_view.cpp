// The list view in a host, driven by injected input: selection, the wheel gated by the
// element focus, keys, header sorting, column resizing and the bars.
#include <plat/gdi_internal.h>

#include "lists_fixture.h"

using lists_test::Click;
using lists_test::Move;
using lists_test::ViewFixture;

namespace {

TEST_F(ViewFixture, BuiltFromTheShippedListRecord) {
  ASSERT_EQ(list->GetColCount(), 4);
  EXPECT_EQ(list->GetColData(0), 1u);
  EXPECT_EQ(list->GetColWidth(2), 360);
  EXPECT_EQ(list->GetHeadCell(0)->GetText(), ZYNS::list_mgr.GetFieldCfg(1)->get_name());
  EXPECT_EQ(list->GetRowCount(), 200);
  EXPECT_TRUE(view->GetScrollVas()->GetScrollBarObj(SB_VERT).IsShow());
  EXPECT_FALSE(view->GetScrollVas()->GetScrollBarObj(SB_HORZ).IsShow());
  EXPECT_LT(list->GetRect().right, 640);  // the vertical bar's share is taken off
  host_test::Shot(host.hwnd, "list_view_200_rows");
}

TEST_F(ViewFixture, ClickSelectsAndTheWheelScrollsOnlyAfterIt) {
  Move(300, 200);
  plat::headless::wheel(100 + 300, 100 + 200, -120);
  plat::headless::pump();
  EXPECT_EQ(list->GetScrollRowPos(), 0);  // the view has no element focus yet
  Click(300, RowY(3));
  plat::headless::pump();
  EXPECT_EQ(sink.log, (std::vector<std::string>{"row -1 3"}));
  EXPECT_EQ(list->GetSelRow(), 3);
  EXPECT_TRUE(view->IsFocus());
  plat::headless::wheel(100 + 300, 100 + 200, -120);
  plat::headless::pump();
  EXPECT_GT(list->GetScrollRowPos(), 0);
  int pos = -1;
  view->GetScrollVas()->GetSbPos(SB_VERT, pos);
  EXPECT_EQ(pos, list->GetScrollRowPos());
}

TEST_F(ViewFixture, UpAndDownMoveTheSelectionAndKeepItInView) {
  LRESULT r = 0;
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r), 0);  // no element focus
  Click(300, RowY(0));
  plat::headless::pump();
  plat::headless::press(VK_UP);  // already the first row
  plat::headless::pump();
  EXPECT_EQ(list->GetSelRow(), 0);
  for (int i = 0; i < 20; ++i) plat::headless::press(VK_DOWN);
  plat::headless::pump();
  EXPECT_EQ(list->GetSelRow(), 20);
  const int whole = list->GetShowMaxRowCount();
  EXPECT_EQ(list->GetScrollRowPos(), 20 - whole + 1);
  int pos = -1;
  view->GetScrollVas()->GetSbPos(SB_VERT, pos);
  EXPECT_EQ(pos, list->GetScrollRowPos());
  EXPECT_EQ(sink.log.size(), 21u);
  // the last row, and no selection: answered, nothing changes
  list->SetSelRow(199, TRUE, FALSE);
  r = 0;
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r), 1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(list->GetSelRow(), 199);
  list->UnSelRow();
  r = 0;
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r), 1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(list->GetSelRow(), -1);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_HOME, 0, &r), 0);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYUP, VK_DOWN, 0, &r), 0);
}

TEST_F(ViewFixture, RightScrollsUntilOnlyTheFixedColumnsShowAndLeftStops) {
  list->SetFixedColCount(1);
  Click(30, RowY(0));
  plat::headless::pump();
  for (int i = 0; i < 5; ++i) plat::headless::press(VK_RIGHT);
  plat::headless::pump();
  EXPECT_EQ(list->GetShowBeginCol(), 4);  // past the last column: only column 0 shows
  int pos = -1;
  view->GetScrollVas()->GetSbPos(SB_HORZ, pos);
  EXPECT_EQ(pos, 3);
  for (int i = 0; i < 5; ++i) plat::headless::press(VK_LEFT);
  plat::headless::pump();
  EXPECT_EQ(list->GetShowBeginCol(), 1);
  EXPECT_EQ(list->GetScrollColPos(), 0);
}

TEST_F(ViewFixture, HeaderClickSortsShowsTheArrowAndTheSinkHearsNothing) {
  Click(30, 12);
  plat::headless::pump();
  EXPECT_EQ(list->GetSortInfo().nCol, 0);
  EXPECT_EQ(list->GetSortInfo().nState, 1);
  EXPECT_EQ(list->GetCell(0, 0)->GetText(), "000");
  EXPECT_EQ(list->GetCell(0, 199)->GetText(), "199");
  EXPECT_TRUE(sink.log.empty());  // header clicks only sort
  // the arrow in colour 135 in the 12 pixels at the cell's right
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::headless::window_pixels(host.hwnd, &px, &w, &h));
  COLORREF arrow = ZYNS::gdi_mgr.GetColorProperty(135)->GetColor();
  uint32_t want = 0xFF000000u | GetRValue(arrow) << 16 | GetGValue(arrow) << 8 | GetBValue(arrow);
  int hits = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 60 - 14; x < 60 - 2; ++x) hits += (px[y * w + x] | 0xFF000000u) == want;
  EXPECT_GT(hits, 4);
  host_test::Shot(host.hwnd, "list_view_sorted");
  // another column sorts ascending by its text, then its second click descending
  Move(300, 300);
  Click(300, 12);
  plat::headless::pump();
  EXPECT_EQ(list->GetSortInfo().nCol, 2);
  Click(340, 12);  // far enough not to be a double click
  plat::headless::pump();
  EXPECT_EQ(list->GetSortInfo().nState, 2);
}

TEST_F(ViewFixture, DraggingADividerWidensTheColumnAndBringsTheBarAtOnce) {
  auto& hbar = view->GetScrollVas()->GetScrollBarObj(SB_HORZ);
  ASSERT_FALSE(hbar.IsShow());
  const int divider = 60 + 140 + 360;  // right edge of column 2
  plat::headless::drag(100 + divider - 2, 100 + 12, 100 + divider + 78, 100 + 12, 4);
  plat::headless::pump();
  EXPECT_EQ(list->GetColWidth(2), 440);
  EXPECT_TRUE(hbar.IsShow());
  EXPECT_EQ(list->GetRect().bottom, hbar.GetRect().top);  // the list gave the bar its room
  EXPECT_EQ(record.widths[2], 440);                       // written into the list record
  EXPECT_TRUE(sink.log.empty());                          // the owner hears nothing of it
  EXPECT_EQ(list->GetSortInfo().nCol, -1);                // a resize is no header click
}

TEST_F(ViewFixture, DrawnBarsScrollByArrowAndThumb) {
  auto& vbar = view->GetScrollVas()->GetScrollBarObj(SB_VERT);
  const CRect rc = vbar.GetRect();
  const int x = rc.CenterPoint().x;
  Click(x, rc.bottom - 3);  // the lower arrow
  plat::headless::pump();
  EXPECT_EQ(list->GetScrollRowPos(), 1);
  // the thumb dragged to the far end: the last position leaves the last page showing
  int pos = -1;
  SCROLLINFO si{sizeof si};
  vbar.GetScrollInfo(&si, SIF_ALL);
  Move(300, 300);
  plat::headless::pump();
  const int thumb_y = rc.top + rc.Width() + 2;
  plat::headless::drag(100 + x, 100 + thumb_y + 2, 100 + x, 100 + rc.bottom + 40, 6);
  plat::headless::pump();
  view->GetScrollVas()->GetSbPos(SB_VERT, pos);
  EXPECT_EQ(list->GetScrollRowPos(), si.nMax - (int)si.nPage + 1);
  EXPECT_EQ(pos, list->GetScrollRowPos());
  host_test::Shot(host.hwnd, "list_view_scrolled_end");
}

// A page is the rows shown whole: the thumb is that share of the track, a click in the track
// steps by it, and the wheel ends with the last row shown whole.
TEST_F(ViewFixture, HundredRowsPageByTheWholeRowsShown) {
  while (list->GetRowCount() > 100) list->DeleteRow(100);
  view->SetRect(CRect(0, 0, 640, 25 + 28 * 10 + 20));  // ten whole rows and a part
  ASSERT_FALSE(view->GetScrollVas()->GetScrollBarObj(SB_HORZ).IsShow());
  auto& vbar = view->GetScrollVas()->GetScrollBarObj(SB_VERT);
  ASSERT_TRUE(vbar.IsShow());
  SCROLLINFO si{sizeof si};
  vbar.GetScrollInfo(&si, SIF_ALL);
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nMax, 99);
  // the thumb a bar of that rectangle draws for these values: a tenth of the track
  struct Probe : ZYNS::CColorScrollBarEx {
    using CDrawScrollBarEx::GetSlideLength;
    using CDrawScrollBarEx::GetThumbLength;
  } probe;
  probe.SetTypeStyle(ZYNS::CDrawScrollBarEx::E_TYPE_VERT);
  probe.SetRect(vbar.GetRect());
  si.fMask = SIF_ALL;
  probe.SetScrollInfo(&si);
  EXPECT_EQ(probe.GetSlideLength(), vbar.GetRect().Height() - 2 * 15);
  EXPECT_EQ(probe.GetThumbLength(), probe.GetSlideLength() * 10 / 100);
  const CRect rc = vbar.GetRect();
  Move(300, 300);
  plat::headless::pump();
  Click(rc.CenterPoint().x, rc.bottom - 15 - 5);  // the track below the thumb
  plat::headless::pump();
  EXPECT_EQ(list->GetScrollRowPos(), 10);
  Click(300, RowY(0));
  plat::headless::pump();
  for (int i = 0; i < 30; ++i) plat::headless::wheel(100 + 300, 100 + 100, -120);
  plat::headless::pump();
  EXPECT_EQ(list->GetScrollRowPos(), 90);
}

TEST_F(ViewFixture, DoubleClickReachesTheOwner) {
  plat::headless::double_click(100 + 300, 100 + RowY(2));
  plat::headless::pump();
  ASSERT_FALSE(sink.log.empty());
  EXPECT_EQ(sink.log.back(), "dblclk 2");
}

}  // namespace

namespace {

std::vector<uint32_t> WindowPixels(HWND h) {
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  EXPECT_TRUE(plat::headless::window_pixels(h, &px, &w, &hh));
  return px;
}

// What the window shows after repainting `part` (null: all), drawn with the shortcuts on or off.
std::vector<uint32_t> Repaint(HWND h, const RECT* part, bool fast) {
  plat::gdi_set_fast_blits(fast);
  InvalidateRect(h, part, FALSE);
  UpdateWindow(h);
  plat::gdi_set_fast_blits(true);
  return WindowPixels(h);
}

}  // namespace

// The list's repaints, whole and in part, show exactly what the plain drawing paths draw:
// cells in the background colour not filled twice, the picture handed to the window whole.
TEST_F(ViewFixture, RepaintsShowThePixelsOfThePlainDrawing) {
  list->SetSelRow(2, TRUE, FALSE);
  list->DoClickHeadCol(1);
  std::vector<uint32_t> fast = Repaint(host.hwnd, nullptr, true);
  EXPECT_EQ(fast, Repaint(host.hwnd, nullptr, false));
  // one cell's new text, repainted alone
  CRect cell;
  ASSERT_TRUE(list->GetCellRect(2, 4, cell));
  const std::vector<uint32_t> before = fast;
  list->SetItemText(2, 4, "新的公告");
  fast = Repaint(host.hwnd, &cell, true);
  EXPECT_NE(fast, before);
  EXPECT_EQ(fast, Repaint(host.hwnd, nullptr, false));
  // the selection moved: the two rows repainted
  CRect from, to;
  ASSERT_TRUE(list->GetCellRect(0, 2, from));
  ASSERT_TRUE(list->GetCellRect(0, 6, to));
  list->SetSelRow(6, TRUE, FALSE);
  RECT rows{0, from.top, 640, to.bottom};
  fast = Repaint(host.hwnd, &rows, true);
  EXPECT_EQ(fast, Repaint(host.hwnd, nullptr, false));
  // a larger window
  SetWindowPos(host.hwnd, nullptr, 0, 0, 700, 460, SWP_NOMOVE | SWP_NOZORDER);
  view->SetRect(CRect(0, 0, 700, 460));
  fast = Repaint(host.hwnd, nullptr, true);
  EXPECT_EQ(fast.size(), 700u * 460u);
  EXPECT_EQ(fast, Repaint(host.hwnd, nullptr, false));
}
