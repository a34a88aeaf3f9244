// The tick view: the day's ticks in side-by-side long tick lists, filled by a 0x0601 answer
// and pushes, paged by keys, wheel and scroll bar.
#include <ShowView.h>
#include <TickView.h>

#include "host_fixture.h"
#include "list_util.h"

using namespace ltest;

namespace {

// A 24-byte tick of the 0x0601 answer.
std::string tick(int i, int volume = -1) {
  std::string t(24, '\0');
  QPutU16((BYTE*)&t[0], (WORD)(i / 60));
  t[3] = (char)(i % 60);
  QPutU32((BYTE*)&t[4], 38800 + i);
  QPutU32((BYTE*)&t[8], (UINT)(volume < 0 ? 100 + i : volume));
  QPutU32((BYTE*)&t[12], 38799 + i);
  QPutU32((BYTE*)&t[16], 38801 + i);
  return t;
}

std::string answer(int n, int first = 0) {
  std::string ticks;
  for (int i = 0; i < n; ++i) ticks += tick(first + i);
  return body(QT_TICK, 1, n, ticks, true);
}

class TickViewTest : public ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    FillStore();
    code_of(0x6100, "AUTD").Write(info.stock);
    pane = std::make_unique<host_test::Host>(0, 0, 1200, 400);
  }
  void TearDown() override {
    view.reset();
    pane.reset();
    ShippedQuoteFolder::TearDown();
  }
  // A view of cols columns and 10 rows.
  void Make(int cols = 3) {
    view = std::make_unique<CTickView>(pane->hwnd, &info);
    view->SetParent(pane.get());
    view->BuildColumns();
    view->InitData();
    Layout(cols * view->GetColumnWidth() + CTickView::kScrollMargin);
  }
  void Layout(int width) {
    view->SetRect(CRect(0, 0, width, 25 + 28 * 10));
    view->UpdateRect();
  }
  void Answer(int n) {
    std::string a = answer(n);
    view->SetTicks((const BYTE*)a.data());
  }
  // A push of the contract with a volume after the answer's.
  bool Push(int i) {
    std::string r = gold_record("AUTD", 38800 + i, 100 + i);
    return view->AddTick(ASK_DATA_EX{(BYTE*)r.data(), (int)r.size()});
  }
  int Rows(int col) { return view->GetColumn(col)->GetRowCount(); }
  void Thumb(int& max, int& page, int& pos) {
    max = page = pos = -1;
    view->GetScrollParam(view->GetScrollCanvas(), SB_VERT, 15, max, page, pos);
  }
  st_show_view_info info;
  std::unique_ptr<host_test::Host> pane;
  std::unique_ptr<CTickView> view;
};

}  // namespace

TEST_F(TickViewTest, BuildsAsManyColumnsAsTheScreenHolds) {
  view = std::make_unique<CTickView>(pane->hwnd, &info);
  view->BuildColumns();
  ASSERT_GT(view->GetColumnWidth(), 0);
  EXPECT_EQ(view->GetColumnCount(), std::max(1, GetSystemMetrics(SM_CXSCREEN) / view->GetColumnWidth()));
  EXPECT_EQ(view->GetTickCount(), -1);
  EXPECT_EQ(view->GetSelected(), -1);
  CSize s;
  view->GetScrollDocSize(view->GetScrollCanvas(), s);
  EXPECT_EQ(s, CSize(1, 5));
  // no contract: one column without columns of its own
  st_show_view_info none;
  CTickView empty(pane->hwnd, &none);
  empty.BuildColumns();
  EXPECT_EQ(empty.GetColumnCount(), 1);
  EXPECT_EQ(empty.GetCode(), nullptr);
}

TEST_F(TickViewTest, AnswerShowsTheNewestAloneAndPushesFillThePageThenTurnIt) {
  Make();
  ASSERT_EQ(view->GetRowsPerColumn(), 10);
  ASSERT_EQ(view->GetShownColumns(), 3);
  Answer(100);
  EXPECT_EQ(view->GetTickCount(), 100);
  EXPECT_EQ(view->GetFirstVisible(), 99);
  EXPECT_EQ(Rows(0), 1);
  EXPECT_EQ(Rows(1), 0);
  int max, page, pos;
  Thumb(max, page, pos);
  EXPECT_EQ(page, 30);
  EXPECT_EQ(pos, 99);
  EXPECT_EQ(pos + page - 1, max);  // the thumb at the end
  // pushes fill column 0 down, then columns 1 and 2
  for (int i = 100; i < 129; ++i) ASSERT_TRUE(Push(i)) << i;
  EXPECT_EQ(Rows(0), 10);
  EXPECT_EQ(Rows(1), 10);
  EXPECT_EQ(Rows(2), 10);
  EXPECT_EQ(view->GetFirstVisible(), 99);
  // the 31st of the page turns it
  ASSERT_TRUE(Push(129));
  EXPECT_EQ(view->GetFirstVisible(), 129);
  EXPECT_EQ(Rows(0), 1);
  EXPECT_EQ(Rows(1), 0);
  EXPECT_EQ(view->GetTickCount(), 130);
  EXPECT_EQ(view->GetScrollRange(), 130);
  // a repeated push and another contract's push change nothing
  EXPECT_FALSE(Push(129));
  std::string other = gold_record("AU9999", 38900, 999);
  EXPECT_FALSE(view->AddTick(ASK_DATA_EX{(BYTE*)other.data(), (int)other.size()}));
  EXPECT_EQ(view->GetTickCount(), 130);
}

TEST_F(TickViewTest, AfterScrollingBackPushesOnlyWidenTheRange) {
  Make();
  Answer(100);
  view->ScrollBy(-60);
  EXPECT_EQ(view->GetFirstVisible(), 39);
  EXPECT_EQ(Rows(0), 10);
  EXPECT_EQ(Rows(2), 10);
  EXPECT_FALSE(Push(100));
  EXPECT_FALSE(Push(101));
  EXPECT_EQ(view->GetScrollRange(), 102);
  EXPECT_EQ(view->GetTickCount(), 102);
  EXPECT_EQ(view->GetFirstVisible(), 39);
  EXPECT_EQ(view->GetColumn(0)->GetRowCount(), 10);
}

TEST_F(TickViewTest, EqualConsecutiveTicksKeepTheFirstAndShortAnswersChangeNothing) {
  Make();
  std::string ticks = tick(0) + tick(1) + tick(1, 101) + tick(2);  // the third repeats the volume
  std::string a = body(QT_TICK, 1, 4, ticks, true);
  view->SetTicks((const BYTE*)a.data());
  EXPECT_EQ(view->GetTickCount(), 3);
  EXPECT_EQ(view->GetHistory()[2].nPrice, 38802);
  // an empty answer empties the history
  std::string none = body(QT_TICK, 1, 0, "", true);
  view->SetTicks((const BYTE*)none.data());
  EXPECT_EQ(view->GetTickCount(), 0);
  EXPECT_TRUE(view->GetHistory().empty());
}

TEST_F(TickViewTest, DownWithoutSelectionTakesTheFirstVisibleTick) {
  Make();
  Answer(100);
  view->ScrollBy(-50);
  ASSERT_EQ(view->GetFirstVisible(), 49);
  LRESULT r = 0;
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r), 1);
  EXPECT_EQ(view->GetSelected(), 49);
  EXPECT_EQ(view->GetColumn(0)->GetSelRow(), 0);
  // Left and Right do nothing without a selection; the wheel neither, but it is handled
  Make();
  Answer(100);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, &r), 1);
  EXPECT_EQ(view->DoMouseWheelMessage(0, -120, 0, 0, &r), 1);
  EXPECT_EQ(view->GetSelected(), -1);
  // before any data nothing is selected
  Make();
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r), 1);
  EXPECT_EQ(view->GetSelected(), -1);
}

TEST_F(TickViewTest, UpWithoutSelectionTakesTheLastCellOrTheLastTick) {
  Make();
  Answer(100);
  view->ScrollBy(-99);
  LRESULT r = 0;
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_UP, 0, &r), 1);
  EXPECT_EQ(view->GetSelected(), 29);
  EXPECT_EQ(view->GetColumn(2)->GetSelRow(), 9);
  // the page that ends after 5 ticks: the last tick
  Make();
  Answer(100);
  view->ScrollBy(-4);
  ASSERT_EQ(view->GetFirstVisible(), 95);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_UP, 0, &r), 1);
  EXPECT_EQ(view->GetSelected(), 99);
  EXPECT_EQ(view->GetColumn(0)->GetSelRow(), 4);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, 'A', 0, &r), 0);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYUP, VK_UP, 0, &r), 0);
}

TEST_F(TickViewTest, PageDownKeepsTheCellClampedToTheLastTick) {
  Make();
  Answer(70);
  view->ScrollBy(-69);
  view->SelectCell(1, 3);
  EXPECT_EQ(view->GetSelected(), 13);
  LRESULT r = 0;
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_NEXT, 0, &r), 1);
  EXPECT_EQ(view->GetFirstVisible(), 30);
  EXPECT_EQ(view->GetSelected(), 43);
  EXPECT_EQ(view->GetColumn(1)->GetSelRow(), 3);
  // the next page holds 10 ticks: row 3 of column 1 is past the end, the last tick is taken
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_NEXT, 0, &r), 1);
  EXPECT_EQ(view->GetFirstVisible(), 60);
  EXPECT_EQ(view->GetSelected(), 69);
  EXPECT_EQ(view->GetColumn(0)->GetSelRow(), 9);
  EXPECT_EQ(view->GetColumn(1)->GetSelRow(), -1);
  // Home keeps the cell; Left and Right move a column; Up and Down cross the page's edge
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_HOME, 0, &r), 1);
  EXPECT_EQ(view->GetFirstVisible(), 0);
  EXPECT_EQ(view->GetSelected(), 9);
  view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, &r);
  view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, &r);
  EXPECT_EQ(view->GetSelected(), 29);
  view->DoKeyMessage(WM_KEYDOWN, VK_RIGHT, 0, &r);  // already in the last column
  EXPECT_EQ(view->GetSelected(), 29);
  view->DoKeyMessage(WM_KEYDOWN, VK_LEFT, 0, &r);
  EXPECT_EQ(view->GetSelected(), 19);
  view->SelectCell(2, 9);
  view->DoKeyMessage(WM_KEYDOWN, VK_DOWN, 0, &r);
  EXPECT_EQ(view->GetFirstVisible(), 30);
  EXPECT_EQ(view->GetSelected(), 30);
  EXPECT_EQ(view->GetColumn(0)->GetSelRow(), 0);
  view->DoKeyMessage(WM_KEYDOWN, VK_UP, 0, &r);
  EXPECT_EQ(view->GetFirstVisible(), 29);
  EXPECT_EQ(view->GetSelected(), 29);
  EXPECT_EQ(view->DoKeyMessage(WM_KEYDOWN, VK_END, 0, &r), 1);
  EXPECT_EQ(view->GetFirstVisible(), 69);
}

TEST_F(TickViewTest, NarrowViewStillShowsOneColumnAndTheBarSitsAtTheRight) {
  Make();
  Layout(view->GetColumnWidth() / 2);
  EXPECT_EQ(view->GetShownColumns(), 1);
  Layout(2 * view->GetColumnWidth() + 40);
  EXPECT_EQ(view->GetShownColumns(), 2);
  CRect r = view->GetRect();
  EXPECT_EQ(view->GetColumn(1)->GetRect().right, r.right - 15);  // widened
  EXPECT_EQ(view->GetScrollCanvas()->GetRect(), CRect(r.right - 15, r.top, r.right, r.bottom));
  EXPECT_EQ(view->GetColumn(2)->GetRect().Width(), 0);
}

TEST_F(TickViewTest, KeysWheelAndScrollBarThroughTheWindow) {
  Make();
  Answer(100);
  view->ScrollBy(-99);
  view->SetFocus(TRUE);
  // keys as the host window's message filter hands them to its focused element
  LRESULT r = 0;
  pane->HandKeysMessage(WM_KEYDOWN, VK_DOWN, 0, &r);
  EXPECT_EQ(view->GetSelected(), 0);
  pane->HandKeysMessage(WM_KEYDOWN, VK_NEXT, 0, &r);
  EXPECT_EQ(view->GetFirstVisible(), 30);
  EXPECT_EQ(view->GetSelected(), 30);
  // the wheel moves the selection: towards the user +1
  POINT pt{20, 60};
  ClientToScreen(pane->hwnd, &pt);
  plat::headless::wheel(pt.x, pt.y, -120);
  EXPECT_TRUE(host_test::PumpUntil([&] { return view->GetSelected() == 31; }, 5)) << view->GetSelected();
  plat::headless::wheel(pt.x, pt.y, 120);
  EXPECT_TRUE(host_test::PumpUntil([&] { return view->GetSelected() == 30; }, 5)) << view->GetSelected();
  // a click on a row selects its tick
  CRect c = view->GetColumn(1)->GetRect();
  POINT row{c.left + 20, c.top + 25 + 28 * 2 + 10};
  ClientToScreen(pane->hwnd, &row);
  plat::headless::click(row.x, row.y);
  EXPECT_TRUE(host_test::PumpUntil([&] { return view->GetSelected() == view->GetFirstVisible() + 10 + 2; }, 5))
      << view->GetSelected();
  // a click on the bar's track below the thumb pages down
  CRect bar = view->GetScrollCanvas()->GetRect();
  POINT at{bar.left + bar.Width() / 2, bar.bottom - 30};
  ClientToScreen(pane->hwnd, &at);
  plat::headless::button(at.x, at.y, 0, true);
  EXPECT_TRUE(host_test::PumpUntil([&] { return view->GetFirstVisible() > 30; }, 5));
  plat::headless::button(at.x, at.y, 0, false);
  plat::headless::pump();
  InvalidateRect(pane->hwnd, nullptr, FALSE);
  plat::headless::pump();
  host_test::Shot(pane->hwnd, "quote_tools_tick_view");
}
