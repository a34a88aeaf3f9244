// The user tool bar: its buttons for normal and "spd" customers, the codes its clicks hand to
// the dispatcher, its width following the panel's, and the commands of a menu.
#include "quotes_fixture.h"

#include "MenuItem.h"

namespace quotes_test {
namespace {

using T = CUserToolDlg;

class ToolBar : public QuotesFolder {
 protected:
  void SetUp() override {
    QuotesFolder::SetUp();
    main = std::make_unique<zytrade::SubscribedWnd>(std::initializer_list<const UINT*>{&global_msg::popup_child_dlg},
                                                    [this](UINT, WPARAM wParam, LPARAM lParam) {
                                                      codes.push_back(wParam);
                                                      EXPECT_EQ(lParam, 0);
                                                    });
    gTradeContext.SetTradeMainWnd(main->hwnd);  // the dispatcher's window
  }
  void TearDown() override {
    gTradeContext.SetTradeMainWnd(nullptr);
    main.reset();
    QuotesFolder::TearDown();
  }
  T* Bar(const std::string& area, int w = 72, int h = 200) {
    zytrade::SetArea(area);
    return Alone<T>(w, h);
  }
  static void Click(T* bar, int id, bool dbl = false) {
    const CRect r = ScreenRect(bar, bar->GetElement(id));
    if (dbl)
      hl::double_click(r.CenterPoint().x, r.CenterPoint().y);
    else
      hl::click(r.CenterPoint().x, r.CenterPoint().y);
  }
  std::unique_ptr<zytrade::SubscribedWnd> main;
  std::vector<WPARAM> codes;
};

TEST_F(ToolBar, FourButtonsOrTwoForABankAccountCustomer) {
  const struct {
    const char* area;
    std::vector<int> present, absent;
  } cases[] = {{"bj", {0, 1, 2, 3, 5, 6, 7, 8}, {4}}, {"spd", {0, 1, 5, 6}, {2, 3, 7, 8}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    T* bar = Bar(c.area);
    for (int id : c.present) EXPECT_NE(bar->GetElement(id), nullptr) << id;
    for (int id : c.absent) EXPECT_EQ(bar->GetElement(id), nullptr) << id;
    // shipped frame entry 3: buttons 32 high, separators 1, the captions in order
    EXPECT_EQ(bar->GetButtonHeight(), 32);
    EXPECT_EQ(bar->GetSeparatorHeight(), 1);
    const char* captions[] = {"入金", "出金", "提货", "日结单"};
    int y = 0;
    for (int id : c.present) {
      if (id > 3) continue;
      auto* b = dynamic_cast<ZYNS::CIconButton*>(bar->GetElement(id));
      ASSERT_NE(b, nullptr);
      EXPECT_STREQ(b->GetText(), captions[id]);
      EXPECT_EQ(b->GetRect(), CRect(0, y, 72, y + 32)) << id;
      EXPECT_EQ(bar->GetElement(5 + id)->GetRect(), CRect(0, y + 32, 72, y + 33)) << id;
      y += 33;
    }
    hl::capture_window(bar->m_hWnd, ShotsDir() + "/trade_quotes_toolbar_" + c.area + ".png");
  }
}

TEST_F(ToolBar, EachButtonReachesTheDispatcherWithItsCode) {
  T* bar = Bar("bj");
  for (int id : {0, 1, 2, 3}) Click(bar, id);
  ASSERT_TRUE(PumpUntil([&] { return codes.size() >= 4; }));
  EXPECT_EQ(codes, (std::vector<WPARAM>{17, 18, 21, 35}));
  // a double click's own notification and other kinds open nothing; separators and unknown ids neither
  codes.clear();
  for (WPARAM v : {WPARAM(0x50000), WPARAM(0x50001), WPARAM(0x10002), WPARAM(5), WPARAM(4), WPARAM(9)})
    bar->SendMessage(::button_click, v, 0);
  EXPECT_TRUE(codes.empty());
  Click(bar, 1, true);  // its first press is a click: one code
  ASSERT_TRUE(PumpUntil([&] { return !codes.empty(); }));
  Click(bar, 3);
  ASSERT_TRUE(PumpUntil([&] { return codes.size() >= 2; }));
  EXPECT_EQ(codes, (std::vector<WPARAM>{18, 35}));
}

TEST_F(ToolBar, ResizeStretchesEveryElementToTheRightEdge) {
  T* bar = Bar("bj");
  std::vector<CRect> before;
  for (int id : {0, 1, 2, 3, 5, 6, 7, 8}) before.push_back(bar->GetElement(id)->GetRect());
  bar->SetWindowPos(nullptr, 0, 0, 130, 260, SWP_NOZORDER | SWP_NOMOVE);
  hl::pump();
  int i = 0;
  for (int id : {0, 1, 2, 3, 5, 6, 7, 8}) {
    const CRect r = bar->GetElement(id)->GetRect();
    EXPECT_EQ(r, CRect(before[i].left, before[i].top, 130, before[i].bottom)) << id;
    ++i;
  }
}

TEST_F(ToolBar, MenuCommands) {
  T* bar = Bar("bj");
  std::vector<std::string> shown;
  {
    zytrade::BoxAnswerer answer([&](HWND box) {
      shown.push_back(BoxText(box));
      zytrade::BoxAnswerer::Click(box, IDOK);
      return true;
    });
    ZYNS::CMenuItem none("x", 3, 0);  // a command without a child
    bar->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&none), 0);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"功能待开发"}));
  EXPECT_TRUE(codes.empty());
  ZYNS::CMenuItem pay("递延费方向查询", 40, 0);
  bar->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, reinterpret_cast<WPARAM>(&pay), 0);
  EXPECT_EQ(codes, (std::vector<WPARAM>{(40u << 16) | 44u}));
  EXPECT_EQ(bar->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuCommand, 0, 0), 0);  // no item
  EXPECT_EQ(codes.size(), 1u);
}

}  // namespace
}  // namespace quotes_test
