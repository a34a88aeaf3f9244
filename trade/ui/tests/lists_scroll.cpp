// The image scroll bars over the list's edges and the corner window beside the horizontal bar.
#include <plat/userheadless.h>

#include "lists_fixture.h"

namespace lists_test {
namespace {

class ScrollTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    WriteList(ColumnFile());
    ASSERT_TRUE(list->InitColumns(ListFile()));
  }
  void Rows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < n; ++i) rows.push_back({"R" + std::to_string(i), "行" + std::to_string(i), std::to_string(i * 10)});
    Fill(rows);
  }
  // A repaint with the background erased, as the list view's own invalidations ask.
  void Repaint() {
    list->Invalidate(TRUE);
    plat::headless::pump();
  }
  CRect InList(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    list->ScreenToClient(&r);
    return r;
  }
  bool Shown(CWnd& w) { return w.m_hWnd && (w.GetStyle() & WS_VISIBLE) != 0; }
};

TEST_F(ScrollTest, PlacementTable) {
  const struct {
    const char* name;
    int rows;
    bool wide;
    int corner;
    int headerHeight;
  } cases[] = {
      {"vertical only", 200, false, 0, 23},
      {"both bars", 200, true, 0, 23},
      {"both bars and a corner", 200, true, 60, 23},
      {"higher header", 200, true, 40, 30},
  };
  for (const auto& c : cases) {
    list->DeleteAllItems();
    list->SetColumnWidth(1, c.wide ? 900 : 120);
    list->SetCornerWndWidth(c.corner);
    list->GetListHeader().m_nHeight = c.headerHeight;
    list->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    list->PlaceCornerWnd();  // the new corner width and header height
    Rows(c.rows);
    Repaint();
    CRect client, header;
    list->GetClientRect(&client);
    list->GetHeaderCtrl()->GetWindowRect(&header);
    ASSERT_EQ(header.Height(), c.headerHeight) << c.name;
    const bool hs = (list->GetStyle() & WS_HSCROLL) != 0;
    ASSERT_EQ(hs, c.wide) << c.name;
    EXPECT_TRUE(Shown(list->GetVScrollBar())) << c.name;
    EXPECT_EQ(Shown(list->GetHScrollBar()), c.wide) << c.name;
    EXPECT_EQ(InList(list->GetVScrollBar()),
              CRect(client.right - 20, c.headerHeight, client.right, client.bottom - (hs ? 20 : 0)))
        << c.name;
    EXPECT_EQ(InList(list->GetHScrollBar()), CRect(0, client.bottom - 20, client.right - c.corner, client.bottom))
        << c.name;
    // the drawn bars reach the window's inner edges: no room is left for the platform's own
    const CRect outer = InList(*list);
    EXPECT_EQ(outer.right - client.right, -outer.left) << c.name;
    EXPECT_EQ(outer.bottom - client.bottom, -outer.top) << c.name;
  }
  Shot("lists_scroll_both_bars");
}

TEST_F(ScrollTest, BarShownOnlyWithTheListsScrollStyle) {
  Rows(3);
  Repaint();
  EXPECT_FALSE(list->GetStyle() & WS_VSCROLL);
  EXPECT_FALSE(Shown(list->GetVScrollBar()));
  EXPECT_FALSE(Shown(list->GetHScrollBar()));
  Rows(200);
  Repaint();
  EXPECT_TRUE(list->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(Shown(list->GetVScrollBar()));
  list->DeleteAllItems();
  Repaint();
  EXPECT_FALSE(Shown(list->GetVScrollBar()));
}

TEST_F(ScrollTest, LowerArrowScrollsOneRowAndTheThumbFollows) {
  Rows(200);
  Repaint();
  ASSERT_TRUE(Shown(list->GetVScrollBar()));
  EXPECT_EQ(list->GetTopIndex(), 0);
  CRect bar;
  list->GetVScrollBar().GetWindowRect(&bar);
  plat::headless::click(bar.CenterPoint().x, bar.bottom - 5);
  ASSERT_TRUE(WaitFor([&] { return list->GetTopIndex() == 1; }));
  plat::headless::pump();
  EXPECT_EQ(list->GetVScrollBar().ZYNS::CDrawScrollBar::GetScrollPos(), 1);
  Shot("lists_scroll_vertical");
}

TEST_F(ScrollTest, CornerWindowMovesWithTheHorizontalBar) {
  CStatic corner;
  ASSERT_TRUE(corner.Create("角", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(0, 0, 60, 20), dlg, 1200));
  list->SetCornerWnd(&corner);
  list->SetCornerWndWidth(60);
  Rows(50);
  EXPECT_EQ(list->GetHScrollHeight(), 20);
  const int before = dlg->cornerPlaced;
  list->SetColumnWidth(1, 900);
  Repaint();
  ASSERT_FALSE(list->IsHScrollHidden());
  EXPECT_EQ(corner.GetParent(), list);
  EXPECT_EQ(list->GetHScrollHeight(), 0);
  EXPECT_GT(dlg->cornerPlaced, before);
  CRect client;
  list->GetClientRect(&client);
  EXPECT_EQ(InList(corner), CRect(client.right - 60, client.bottom - 20, client.right, client.bottom));
  Shot("lists_scroll_corner");
  const int inside = dlg->cornerPlaced;
  list->SetColumnWidth(1, 120);
  Repaint();
  ASSERT_TRUE(list->IsHScrollHidden());
  EXPECT_EQ(corner.GetParent(), dlg);
  EXPECT_EQ(list->GetHScrollHeight(), 20);
  EXPECT_GT(dlg->cornerPlaced, inside);
  list->SetCornerWnd(nullptr);
}

TEST_F(ScrollTest, SecondCreateOnlyReplaces) {
  HWND h = list->GetHScrollBar().m_hWnd, v = list->GetVScrollBar().m_hWnd;
  ASSERT_TRUE(h && v);
  EXPECT_TRUE(list->GetVScrollBar().IsBound());
  list->CreateScrollBars();
  list->InitColumns(ListFile());
  EXPECT_EQ(list->GetHScrollBar().m_hWnd, h);
  EXPECT_EQ(list->GetVScrollBar().m_hWnd, v);
  EXPECT_EQ(list->GetHScrollBar().GetDlgCtrlID(), 0xFFFF);
}

}  // namespace
}  // namespace lists_test
