// The trade main window's layout file: the shipped layout with every pane of the registry, bad
// files that leave the window empty without splitter_init, a small screen hiding grids 11 and 12
// and a hidden grid that stays hidden through a save and a load.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <pugixml.hpp>

#include "main_fixture.h"

namespace main_test {
namespace {

class Layout : public MainFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    peer = std::make_unique<zytest::Peer>("trade_server.py", std::vector<std::string>{"set:U80101:no_affirm_rpt_num=0"});
    LogIn(*peer);
  }
  // Opens the window with a subscriber counting open_trade and splitter_init; pumps until
  // open_trade came (it is posted after the layout).
  CTradeMainDlg* OpenWatched() {
    opened = inits = 0;
    watcher = std::make_unique<zytrade::SubscribedWnd>(
        std::initializer_list<const UINT*>{&global_msg::open_trade, &::splitter_init}, [this](UINT m, WPARAM, LPARAM) {
          (m == global_msg::open_trade ? opened : inits)++;
        });
    CTradeMainDlg* main = Open();
    EXPECT_TRUE(PumpUntil([&] { return opened > 0; }));
    return main;
  }
  static int IsShown(CTradeMainDlg* main, int grid) {
    int shown = -1;
    main->SendMessage(CTradeMainDlg::WM_IS_GRID_SHOW, grid, reinterpret_cast<LPARAM>(&shown));
    return shown;
  }
  // The grid holding the pane of this order id (directly or in a tab), null when none.
  static pugi::xml_node GridOf(const pugi::xml_document& doc, int order) {
    const std::string q = "//wnd[@order_id='" + std::to_string(order) + "']";
    pugi::xml_node n = doc.select_node(q.c_str()).node();
    while (n && std::string(n.name()) != "grid") n = n.parent();
    return n;
  }
  std::unique_ptr<zytest::Peer> peer;
  std::unique_ptr<zytrade::SubscribedWnd> watcher;
  int opened = 0, inits = 0;
};

TEST_F(Layout, ShippedFilePlacesEveryPaneLikeATradingTerminal) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((std::filesystem::path(ZY_SOURCE_DIR) / "bundle/Setting/trade_splitter.xml").c_str()));
  std::set<int> panes;
  for (const pugi::xpath_node& w : doc.select_nodes("//wnd")) panes.insert(w.node().attribute("order_id").as_int());
  EXPECT_EQ(panes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 45}));
  auto grid = [&](int order) { return GridOf(doc, order).attribute("id").as_int(); };
  EXPECT_EQ(grid(1), 10);  // the account column
  EXPECT_EQ(grid(6), 12);  // the quote card
  EXPECT_EQ(grid(7), 11);  // the chart tab
  EXPECT_EQ(grid(45), 11);
  // the account column left of the order entry, the quote card beside the depth panel
  EXPECT_EQ(GridOf(doc, 1).next_sibling(), GridOf(doc, 3));
  EXPECT_EQ(GridOf(doc, 4).next_sibling(), GridOf(doc, 6));
  // no toggle of the order entry hides the order entry's own grid
  for (int id : {10, 11}) EXPECT_NE(grid(3), id);

  CTradeMainDlg* main = OpenWatched();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(inits, 1);
  for (int id : {10, 11, 12}) {
    EXPECT_NE(main->GetSplitterMgr().FindGrid(id), nullptr) << id;
    EXPECT_EQ(IsShown(main, id), 1) << id;
  }
  CTradeDlg* entry = OrderEntry();
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->IsWindowVisible());
}

TEST_F(Layout, BadFilesLeaveTheWindowWithoutPanes) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    int inits;         // splitter_init broadcasts
  } cases[] = {
      {"missing", nullptr, 0},
      {"unparsable", "<frame><client id=\"view\"><grid", 0},
      {"root not frame", "<layout><client id=\"view\"><grid id=\"1\"><wnd order_id=\"3\"/></grid></client></layout>", 0},
      {"view without a first grid", "<frame><client id=\"view\"><wnd order_id=\"3\"/><grid/></client></frame>", 0},
      // the walk ends at the first child that is not a client: nothing built, the load done
      {"first child not client", "<frame><pane/><client id=\"view\"><grid><wnd order_id=\"3\"/></grid></client></frame>",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "Setting" / "trade_splitter.xml");
    if (c.text) WriteFile("Setting/trade_splitter.xml", c.text);
    CTradeMainDlg* main = OpenWatched();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetSplitterMgr().GetRootGrid(), nullptr);
    EXPECT_EQ(main->GetRegistry().Find(3)->GetWndPtr(), nullptr);  // no pane made
    EXPECT_EQ(inits, c.inits);
    EXPECT_EQ(main->LoadLayout(), c.inits);
    DestroyTradeMain();
    StopThreads();
    if (c.text) {
      EXPECT_EQ(ReadFile("Setting/trade_splitter.xml"), c.text);  // a failed load keeps the user's file
    }
  }
}

TEST_F(Layout, SmallScreenStartsWithGrids11And12Hidden) {
  hl::set_screen_size(1024, 768);
  CTradeMainDlg* main = OpenWatched();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(IsShown(main, 10), 1);
  EXPECT_EQ(IsShown(main, 11), 0);
  EXPECT_EQ(IsShown(main, 12), 0);
  EXPECT_EQ(IsShown(main, 77), 0);  // no such grid
}

TEST_F(Layout, HiddenGridAndSizesSurviveSaveAndLoad) {
  CTradeMainDlg* main = OpenWatched();
  ASSERT_NE(main, nullptr);
  // drag the bar right of the account column 40 pixels to the right (the messages go through
  // the window to the splitter manager)
  CTradeSplitterGrid* account = main->GetSplitterMgr().FindGrid(10);
  ASSERT_NE(account, nullptr);
  const int before = account->GetWidth();
  const CRect bar = *account->GetParentGrid()->GetBar(0);
  const int x = bar.left + bar.Width() / 2, y = bar.top + bar.Height() / 2;
  ::SetCursorPos(x + 40, y);
  main->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x + 40, y));
  main->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y));
  main->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  hl::pump();
  const int dragged = account->GetWidth();
  EXPECT_EQ(dragged, before + 40);
  main->SendMessage(CTradeMainDlg::WM_SHOW_GRID, 12, 0);
  EXPECT_EQ(IsShown(main, 12), 0);
  DestroyTradeMain();
  StopThreads();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((dir / "Setting" / "trade_splitter.xml").c_str()));
  EXPECT_STREQ(doc.select_node("//grid[@id='12']").node().attribute("hide").value(), "1");
  main = OpenWatched();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(IsShown(main, 12), 0);
  EXPECT_EQ(IsShown(main, 11), 1);
  EXPECT_EQ(main->GetSplitterMgr().FindGrid(10)->GetWidth(), dragged);
  main->SendMessage(CTradeMainDlg::WM_SHOW_GRID, 12, 1);
  EXPECT_EQ(IsShown(main, 12), 1);
}

}  // namespace
}  // namespace main_test
