// The news list control: wheel scrolling by rows with the scroll-state messages, selection by
// click and by step, sizes, page rows, and items taken out while a selection is queued.
#include "news_fixture.h"

namespace news_test {
namespace {

// The parent of a list under test: keeps the registered messages posted to it.
class ListParent : public CWnd {
 public:
  struct Got {
    UINT msg;
    WPARAM wParam;
  };
  std::vector<Got> got;
  std::vector<WPARAM> Of(UINT msg) const {
    std::vector<WPARAM> out;
    for (const Got& g : got)
      if (g.msg == msg) out.push_back(g.wParam);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CZiXunList::sm_uMsgItemSelChange || message == CZiXunList::sm_uMsgItemScrollState)
      got.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class NewsList : public NewsFolder {
 protected:
  void SetUp() override {
    NewsFolder::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "news", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600, 500,
                                pane.m_hWnd, nullptr));
  }
  void TearDown() override {
    if (::IsWindow(list.m_hWnd)) list.DestroyWindow();
    parent.DestroyWindow();
    NewsFolder::TearDown();
  }
  void Make(int height, int items, int width = 300) {
    ASSERT_TRUE(list.Create(&parent, CRect(10, 10, 10 + width, 10 + height), 1001));
    for (int i = 0; i < items; ++i) {
      CZiXunItem* item = list.NewItem();
      item->m_strTitle = "黄金现货早盘走势分析 " + std::to_string(i + 1);
      item->m_strTime = "08:0" + std::to_string(i % 10);
      item->m_strNewsId = std::to_string(1000 + i);
      ASSERT_TRUE(list.InsertItem(item, -1));
    }
    hl::pump();
    parent.got.clear();
  }
  void Wheel(int delta, bool inside = true) {
    CRect r;
    list.GetWindowRect(&r);
    const CPoint at = inside ? CPoint(r.left + 20, r.top + 20) : CPoint(r.right + 40, r.top + 20);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), MAKELPARAM(at.x, at.y));
    hl::pump();
  }
  int Top(int i) { return list.GetItem(i)->GetRect().top; }
  void ClickItem(int i) {
    CRect r = list.GetItem(i)->GetRect();
    CPoint p = r.CenterPoint();
    list.ClientToScreen(&p);
    hl::click(p.x, p.y);
    hl::pump();
  }

  ListParent parent;
  CZiXunList list;
};

TEST_F(NewsList, WheelScrollsOneRowAndReportsTopAndEnd) {
  struct Step {
    const char* name;
    int delta;
    bool inside;
    int firstTop;                // the first item's top afterwards (empty list: unused)
    std::vector<WPARAM> states;  // scroll-state messages posted by this step
  };
  struct Case {
    const char* name;
    int height, items;
    std::vector<Step> steps;
  } cases[] = {
      {"empty list", 400, 0, {{"towards the user", -120, true, 0, {1}}, {"away", 120, true, 0, {0}}}},
      {"five items in 400 pixels", 400, 5, {{"towards: already at the end", -120, true, 0, {1}}}},
      {"twenty items",
       300,
       20,
       {{"one row down", -360, true, -30, {}},
        {"cursor outside: nothing", -120, false, -30, {}},
        {"one row back", 120, true, 0, {}},
        {"at the top", 1, true, 0, {0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.height, c.items);
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.name);
      parent.got.clear();
      Wheel(s.delta, s.inside);
      EXPECT_EQ(parent.Of(CZiXunList::sm_uMsgItemScrollState), s.states);
      if (c.items) {
        EXPECT_EQ(Top(0), s.firstTop);
      }
      if (c.items > 1) {
        EXPECT_EQ(Top(1) - Top(0), 30);
      }
    }
    list.DestroyWindow();
  }
}

TEST_F(NewsList, ClickSelectsOnceAndStepsSelect) {
  Make(300, 4);
  ClickItem(1);
  EXPECT_EQ(parent.Of(CZiXunList::sm_uMsgItemSelChange), (std::vector<WPARAM>{(WPARAM)list.GetItem(1)}));
  EXPECT_EQ(list.GetSelItem(), list.GetItem(1));
  parent.got.clear();
  ClickItem(1);  // the selected item again
  EXPECT_TRUE(parent.Of(CZiXunList::sm_uMsgItemSelChange).empty());
  ClickItem(3);
  EXPECT_EQ(parent.Of(CZiXunList::sm_uMsgItemSelChange), (std::vector<WPARAM>{(WPARAM)list.GetItem(3)}));
  EXPECT_EQ(::GetFocus(), list.m_hWnd);
  hl::capture_window(parent.m_hWnd, main_test::MainFolder::ShotsDir() + "/trade_news_list.png");
  // steps: past the end refused, backwards moves up
  parent.got.clear();
  EXPECT_FALSE(list.MoveSelection(true));
  EXPECT_TRUE(list.MoveSelection(false));
  hl::pump();
  EXPECT_EQ(parent.Of(CZiXunList::sm_uMsgItemSelChange), (std::vector<WPARAM>{(WPARAM)list.GetItem(2)}));
  // an empty selection steps to the first item only forwards
  list.Clear();
  EXPECT_FALSE(list.MoveSelection(true));
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(NewsList, ResizeWidensItemsAndPageRowsAddTheRemainder) {
  Make(400, 3);
  EXPECT_EQ(list.GetPageRows(), 23);  // 13 rows + 10 pixels
  list.SetWindowPos(nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(list.GetPageRows(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.GetItem(i)->GetRect().Width(), 250);
    EXPECT_EQ(list.GetItem(i)->GetRect().top, 30 * i);
  }
  // the time column is the last 50 pixels: its text ends 3 pixels before the right edge, and
  // the title's ellipsis stays left of the column
  hl::pump();
  list.Invalidate();
  hl::pump();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(list.m_hWnd, &px, &w, &h));
  ASSERT_EQ(w, 250);
  const uint32_t back = px[static_cast<size_t>(15 * w + 249)];
  bool timeInk = false, titleInColumn = false;
  for (int y = 2; y < 28; ++y) {
    for (int x = 200; x < 247; ++x) timeInk = timeInk || px[static_cast<size_t>(y * w + x)] != back;
    for (int x = 247; x < 250; ++x) titleInColumn = titleInColumn || px[static_cast<size_t>(y * w + x)] != back;
  }
  EXPECT_TRUE(timeInk);
  EXPECT_FALSE(titleInColumn);
}

TEST_F(NewsList, AnItemClearedWhileItsSelectionIsQueuedStaysReadable) {
  Make(300, 3);
  ASSERT_TRUE(list.MoveSelection(true));  // posted to the list, not yet forwarded
  CZiXunItem* queued = list.GetItem(0);
  list.Clear();
  EXPECT_EQ(list.GetSelItem(), nullptr);
  CZiXunItem* fresh = list.NewItem();
  fresh->m_strTitle = "新资讯";
  ASSERT_TRUE(list.InsertItem(fresh, -1));
  EXPECT_EQ(fresh->GetRect().top, 0);  // appended at the top of the emptied list
  hl::pump();
  ASSERT_EQ(parent.Of(CZiXunList::sm_uMsgItemSelChange), (std::vector<WPARAM>{(WPARAM)queued}));
  EXPECT_FALSE(list.IsListed(queued));
  EXPECT_EQ(queued->m_strNewsId, "1000");  // still allocated until the window goes
  EXPECT_TRUE(list.IsListed(fresh));
}

}  // namespace
}  // namespace news_test
