// The trade window's layout file and splitter tree, with a test main window doing what the
// trade main window does: it holds the registry and the manager, passes its messages to the
// splitter, answers get_trade_childwnd, popup_child_dlg, destroy_popup_dlg, WM_USER + 2 / + 3
// and places the panes on the splitter update.
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <filesystem>

#include "BaseDialog.h"
#include "ChildControlMgr.h"
#include "ConfirmDlg.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "ListBaseDlg.h"
#include "LockScreenDlg.h"
#include "PopupMessageDlg.h"
#include "SettingMgr.h"
#include "TabDlg.h"
#include "TestDlg.h"
#include "TradeContext.h"
#include "TradeSplitter.h"
#include "WndInfo.h"
#include "theme_fixture.h"

namespace {

namespace hl = plat::headless;
const UINT kPaneTemplate = 140;

// The ordinary pane of these tests. CCfgWnd is the base it shares with ListPane and that PlainPane
// lacks. The active-order overrides do nothing, because the tab test reports active orders by
// calling NotifyShowState itself.
class LayoutPane : public ZYNS::CBaseDialog, public CCfgWnd, public ZYNS::CShowActiveOrderInterface {
 public:
  explicit LayoutPane(CWnd* parent) : CBaseDialog(kPaneTemplate, parent, 3) {}
  void CheckActiveOrder() override {}
  bool IsActiveOrder(const std::string&) override { return false; }
};

const UINT kListPaneTemplate = 142;

// A list panel as a layout pane: its rows come from RefreshList.
class ListPane : public CAutoAdjustScrollCtrlBaseDlg, public CCfgWnd {
 public:
  // The name "Pane" goes with Setting/List/Pane.ini, which SetUp writes; the columns of the list
  // come from there.
  explicit ListPane(CWnd* parent) : CAutoAdjustScrollCtrlBaseDlg(kListPaneTemplate, parent) { SetListName("Pane"); }
  void RefreshList() override {
    // Clearing first keeps the count at 4 however often the list is refreshed.
    m_list.DeleteAllItems();
    for (int r = 0; r < 4; ++r) m_list.InsertItemWithData(r, 0);
  }
};

// A registry dialog that is not a layout window.
class PlainPane : public CDialog {
 public:
  explicit PlainPane(CWnd*) {}
};

class TestMainWnd : public CWnd {
 public:
  CChildWndRegistry registry;
  CTradeSplitterMgr splitter;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The splitter sees each message before the branches below, and its handling does not stop
    // them: the same message can still be answered here or reach the base class.
    splitter.WindowMSG(0, m_hWnd, message, wParam, lParam);
    if (message == global_msg::get_trade_childwnd) {
      // The caller owns the query and reads pWnd after the send. Id 0 means the main window; any
      // other id goes through GetOrCreate, so merely asking makes the dialog. An unregistered id
      // gives null, which overwrites whatever pWnd held.
      auto* q = reinterpret_cast<TradeChildWndQuery*>(lParam);
      if (q) q->pWnd = q->nId == 0 ? static_cast<CWnd*>(this) : registry.GetOrCreate(q->nId, m_hWnd);
      return 0;
    }
    if (message == global_msg::popup_child_dlg) {
      if (CDialog* dlg = registry.GetOrCreate(LOWORD(wParam), m_hWnd)) dlg->ShowWindow(SW_SHOW);
      return 0;
    }
    if (message == global_msg::destroy_popup_dlg) {
      // wParam is the dialog object, not its id. The registry entry stays, so a later popup of the
      // same id makes a fresh dialog.
      registry.DestroyByObject(reinterpret_cast<CWnd*>(wParam));
      return 0;
    }
    if (message == WM_USER + 2) {
      // The answer goes through a pointer to the sender's int; the return value is 0 either way.
      if (lParam) *reinterpret_cast<int*>(lParam) = splitter.IsGridShown((int)wParam) ? 1 : 0;
      return 0;
    }
    if (message == WM_USER + 3) {
      splitter.ShowGrid((int)wParam, (BOOL)lParam);
      return 0;
    }
    if (message == ZYNS::CSplitterMgr::sm_uMsgSplitterUpdate) {
      // The splitter only announces that its grids moved; moving the panes to them is left to the
      // main window.
      splitter.PlacePanes(wParam);
      return 0;
    }
    // There is no return here, so the base class still handles the size message after the splitter
    // has the new client area.
    if (message == WM_SIZE) {
      CRect r;
      GetClientRect(&r);
      splitter.UpdateRect(r);
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class Layout : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    // Loading depends on the screen size: at 1024 x 768 grids 11 and 12 are hidden. The size is
    // set here and again in TearDown, so that the small screen of one test does not reach the
    // next.
    hl::set_screen_size(1920, 1080);
    // WindowProc compares against these message ids from its first message on, which already
    // arrives during CreateEx, so the ids are registered before the window is made.
    global_func::RegisterGlobalMsg();
    ZYNS::RegisterGlobalMessages();
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\n");
    ASSERT_TRUE(gSettingMgr.Init());
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    static const bool added = [] {
      plat::DialogTemplate t(WS_CHILD | DS_SETFONT, 0, 0, 0, 100, 60, "", 9, "宋体");
      plat::resource_add(plat::resource_module_for((const void*)&Layout::Dummy), RT_DIALOG,
                         MAKEINTRESOURCEA(kPaneTemplate), t.bytes());
      plat::DialogTemplate list(WS_CHILD | DS_SETFONT, 0, 0, 0, 100, 60, "", 9, "宋体");
      list.add("SysListView32", "", CListBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 100, 60);
      plat::resource_add(plat::resource_module_for((const void*)&Layout::Dummy), RT_DIALOG,
                         MAKEINTRESOURCEA(kListPaneTemplate), list.bytes());
      return true;
    }();
    (void)added;
    ASSERT_TRUE(main.CreateEx(0, "Static", "交易", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 600, 400),
                              nullptr, 0));
    // What the trade main window registers of the classes there are so far, then test panes.
    main.registry.Add(new CDialogWndInfo<CTipsDlg>(14, 127));
    main.registry.Add(new CDialogWndInfo<CPoupMessageExDlg>(42, 531));
    main.registry.Add(new CDialogWndInfo<CLockScreenDlg>(26, CLockScreenDlg::IDD));
    main.registry.GetOrCreate(26, main.m_hWnd);  // the lock screen is made at once
    if (gSettingMgr.IsDebugWindow()) main.registry.Add(new CDialogWndInfo<CTestDlg>(43, CTestDlg::IDD));
    // Four entries share one template but each has its own pane object. 105 is registered without
    // being a layout window and 106 is the list panel; 999, used below, is deliberately absent.
    for (int id : {101, 102, 103, 104}) main.registry.Add(new CDialogWndInfo<LayoutPane>(id, kPaneTemplate));
    main.registry.Add(new CDialogWndInfo<PlainPane>(105, kPaneTemplate));
    main.registry.Add(new CDialogWndInfo<ListPane>(106, kListPaneTemplate));
    WriteFile("Setting/List/Pane.ini", "[Info]\r\nAllColumnIDs=code∧name∧qty∧\r\nAllColumnNames=代码∧名称∧数量∧\r\n"
                                       "AllColumnWidths=100∧100∧80∧\r\nAllColumnAligns=0∧0∧1∧\r\n"
                                       "UserColumnIndexs=0∧1∧2∧\r\n");
  }
  void TearDown() override {
    hl::set_screen_size(1920, 1080);
    // The order follows ownership: grids and tabs only refer to panes, so the tree goes first,
    // then the registry deletes the panes, and last comes the main window that is their parent.
    main.splitter.Destroy();
    main.registry.DestroyAll();
    main.DestroyWindow();
    hl::pump();
    ThemeFolder::TearDown();
  }
  // Exists only for its address, which identifies the module that gets the dialog templates.
  static void Dummy() {}
  std::string Path() const { return (dir / "Setting" / "trade_splitter.xml").string(); }
  int Load(const std::string& text) {
    WriteFile("Setting/trade_splitter.xml", text);
    int r = trade_layout::Load(Path(), main.splitter, &main);
    // The window already has its size and would not get WM_SIZE by itself. Sending it makes the
    // handler pass the client area to the new tree, and the pump lets the resulting updates arrive
    // before a test looks at any rectangle.
    main.SendMessage(WM_SIZE, 0, MAKELPARAM(600, 400));
    hl::pump();
    return r;
  }
  // The id must be registered, since the result of Find is used unchecked. The result is null when
  // the pane has not been made yet or is of another class.
  LayoutPane* Pane(int id) { return dynamic_cast<LayoutPane*>(main.registry.Find(id)->GetWndPtr()); }
  CRect PaneRect(int id) {
    CRect r;
    Pane(id)->GetWindowRect(&r);
    main.ScreenToClient(&r);
    return r;
  }

  TestMainWnd main;
};

// Varies the case of element and attribute names and adds an unknown attribute and an unknown
// element, so the round trip shows what the loader accepts and what the saver drops. The frame's
// rect starts at 10,20 on purpose, to differ from the window's.
const char* kMixedCase =
    "<?xml version=\"1.0\"?>\n"
    "<Frame RECT=\"10,20,600,400\" Max_Show=\"0\">\n"
    " <CLIENT ID=\"view\" Height=\"400\">\n"
    "  <Grid Layout=\"0\" SIZE=\"596,396\" min_size=\"0,0\" Zoom_Mode=\"0\" Id=\"1\" hide=\"0\" extra=\"x\">\n"
    "   <GRID layout=\"0\" size=\"200,396\" min_size=\"50,50\" zoom_mode=\"0\" id=\"10\" hide=\"0\">\n"
    "    <WND Order_Id=\"101\" NAME=\"帐户\"/>\n"
    "   </GRID>\n"
    "   <grid layout=\"1\" size=\"394,396\" min_size=\"50,50\" zoom_mode=\"0\" id=\"11\" hide=\"0\">\n"
    "    <wnd order_id=\"102\" name=\"下单\"/>\n"
    "    <unknown a=\"1\"/>\n"
    "   </grid>\n"
    "  </Grid>\n"
    " </CLIENT>\n"
    "</Frame>\n";

TEST_F(Layout, MixedCaseFileRoundTripsInLowerCase) {
  ASSERT_EQ(Load(kMixedCase), 1);
  auto* root = main.splitter.FindGrid(1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetChildCount(), 2);
  // Bars lie between neighbours, so two children need one.
  EXPECT_EQ(root->GetBarCount(), 1);
  ASSERT_NE(main.splitter.FindGrid(10), nullptr);
  // the children take the style opposite to their parent's, whatever the file said
  EXPECT_EQ(main.splitter.FindGrid(10)->GetType(), 1);
  EXPECT_EQ(main.splitter.FindGrid(11)->GetType(), 1);
  // panes in their grids, side by side with the bar between them
  ASSERT_NE(Pane(101), nullptr);
  ASSERT_NE(Pane(102), nullptr);
  EXPECT_TRUE(Pane(101)->IsWindowVisible());
  CString text;
  Pane(102)->GetWindowText(text);
  EXPECT_STREQ(text.GetString(), "下单");
  const CRect a = PaneRect(101), b = PaneRect(102);
  EXPECT_GT(a.Width(), 0);
  EXPECT_LT(a.right, b.left);
  EXPECT_EQ(a.top, b.top);
  hl::capture_window(main.m_hWnd, "tests/shots/trade_layout_grids.png");

  ASSERT_EQ(trade_layout::Save(Path(), main.splitter, &main), 1);
  const std::string saved = ReadFile("Setting/trade_splitter.xml");
  // The sizes in the file are only starting values; the saver writes what the tree has after
  // layout, so the expected text is filled from the live grids.
  const CRect g10 = main.splitter.FindGrid(10)->Rect(), g11 = main.splitter.FindGrid(11)->Rect();
  char expect[2048];
  // Compared with the input, names are lower case, the extra attribute and the unknown element are
  // gone, grid 10 has layout 1 where the file said 0, and the frame has the window's real
  // rectangle 0,0,600,400 instead of 10,20.
  snprintf(expect, sizeof expect,
           "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
           "<frame rect=\"0,0,600,400\" max_show=\"0\">\n"
           "\t<client id=\"view\" height=\"400\">\n"
           "\t\t<grid layout=\"0\" size=\"%d,%d\" min_size=\"0,0\" zoom_mode=\"0\" id=\"1\" hide=\"0\">\n"
           "\t\t\t<grid layout=\"1\" size=\"%d,%d\" min_size=\"50,50\" zoom_mode=\"0\" id=\"10\" hide=\"0\">\n"
           "\t\t\t\t<wnd order_id=\"101\" name=\"帐户\" />\n"
           "\t\t\t</grid>\n"
           "\t\t\t<grid layout=\"1\" size=\"%d,%d\" min_size=\"50,50\" zoom_mode=\"0\" id=\"11\" hide=\"0\">\n"
           "\t\t\t\t<wnd order_id=\"102\" name=\"下单\" />\n"
           "\t\t\t</grid>\n"
           "\t\t</grid>\n"
           "\t</client>\n"
           "</frame>\n",
           root->GetWidth(), root->GetHeight(), g10.Width(), g10.Height(), g11.Width(), g11.Height());
  EXPECT_EQ(saved, expect);
}

// Grids leave out attributes such as min_size and hide, so defaults are used. The tab's select is
// zero-based: 1 opens on pane 103.
const char* kTabbed =
    "<frame><client id=\"view\"><grid layout=\"1\" size=\"596,396\" id=\"1\">"
    "<grid size=\"596,100\" id=\"2\"><wnd order_id=\"101\" name=\"账户\"/></grid>"
    "<grid size=\"596,294\" id=\"3\"><tab select=\"1\">"
    "<wnd order_id=\"102\" name=\"委托\"/><wnd order_id=\"103\" name=\"成交\"/>"
    "<wnd order_id=\"104\" name=\"持仓\"/></tab></grid>"
    "</grid></client></frame>";

TEST_F(Layout, TabShowsTheSelectedPaneAndSavesThePageAtClose) {
  ASSERT_EQ(Load(kTabbed), 1);
  auto* tab = dynamic_cast<CTabDlg*>(main.splitter.FindGrid(3)->m_pContent);
  ASSERT_NE(tab, nullptr);
  ASSERT_EQ(tab->GetPageCount(), 3);
  EXPECT_EQ(tab->GetSelPageIndex(), 1);
  EXPECT_TRUE(tab->IsWindowVisible());
  EXPECT_FALSE(Pane(102)->IsWindowVisible());
  EXPECT_TRUE(Pane(103)->IsWindowVisible());
  EXPECT_FALSE(Pane(104)->IsWindowVisible());
  // The registry makes panes as children of the main window; the tab then becomes the parent of
  // its pages.
  EXPECT_EQ(Pane(103)->GetParent(), tab);
  CRect page;
  Pane(103)->GetWindowRect(&page);
  tab->ScreenToClient(&page);
  EXPECT_EQ(page, tab->GetPageRect());
  tab->RedrawWindow();
  hl::pump();
  hl::capture_window(main.m_hWnd, "tests/shots/trade_layout_tab.png");
  // a pane of a tab that is not selected reporting active orders: a dot on its tab
  auto* tab104 = dynamic_cast<CMyTabPage*>(tab->Strip().GetPage(2));
  Pane(104)->NotifyShowState(Pane(104)->m_hWnd, 1, true);
  EXPECT_TRUE(tab104->IsMarked());
  Pane(103)->NotifyShowState(Pane(103)->m_hWnd, 1, true);  // the selected one: none
  // False only if both hold: page 1 is still the selected one and it carries no mark.
  EXPECT_FALSE(tab->Strip().GetSelPage() != tab->Strip().GetPage(1) ||
               dynamic_cast<CMyTabPage*>(tab->Strip().GetPage(1))->IsMarked());
  tab->SelectPage(2);
  // Selecting the page removes its dot.
  EXPECT_FALSE(tab104->IsMarked());
  EXPECT_TRUE(Pane(104)->IsWindowVisible());
  EXPECT_FALSE(Pane(103)->IsWindowVisible());
  ASSERT_EQ(trade_layout::Save(Path(), main.splitter, &main), 1);
  const std::string saved = ReadFile("Setting/trade_splitter.xml");
  // The file was loaded with select 1; 2 is written because the saver takes the page that is open
  // now.
  EXPECT_NE(saved.find("\t\t\t\t<tab select=\"2\">\n"
                       "\t\t\t\t\t<wnd order_id=\"102\" name=\"委托\" />\n"
                       "\t\t\t\t\t<wnd order_id=\"103\" name=\"成交\" />\n"
                       "\t\t\t\t\t<wnd order_id=\"104\" name=\"持仓\" />\n"
                       "\t\t\t\t</tab>\n"),
            std::string::npos)
      << saved;
  // the tree goes with the manager: the tab dialog is deleted, the panes stay with the registry
  const HWND tabWnd = tab->m_hWnd;
  main.splitter.Destroy();
  EXPECT_FALSE(::IsWindow(tabWnd));
  EXPECT_NE(main.registry.Find(102)->GetWndPtr(), nullptr);
  EXPECT_EQ(main.splitter.GetRootGrid(), nullptr);
}

// A list panel as a page of a tab: made through the registry, placed on the page, its list
// filling it with the columns of its column file and the rows of RefreshList.
TEST_F(Layout, ListPanelPaneInATab) {
  ASSERT_EQ(Load("<frame><client id=\"view\"><grid layout=\"1\" size=\"596,396\" id=\"1\">"
                 "<grid size=\"596,396\" id=\"3\"><tab select=\"1\">"
                 "<wnd order_id=\"102\" name=\"委托\"/><wnd order_id=\"106\" name=\"持仓\"/></tab></grid>"
                 "</grid></client></frame>"),
            1);
  auto* tab = dynamic_cast<CTabDlg*>(main.splitter.FindGrid(3)->m_pContent);
  ASSERT_NE(tab, nullptr);
  auto* list = dynamic_cast<ListPane*>(main.registry.Find(106)->GetWndPtr());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetParent(), tab);
  EXPECT_TRUE(list->IsWindowVisible());
  CRect page;
  list->GetWindowRect(&page);
  tab->ScreenToClient(&page);
  EXPECT_EQ(page, tab->GetPageRect());
  CListCtrl* ctl = static_cast<CListCtrl*>(list->GetDlgItem(CListBaseDlg::IDC_LIST));
  ASSERT_NE(ctl, nullptr);
  CRect lr, client;
  ctl->GetWindowRect(&lr);
  list->GetClientRect(&client);
  EXPECT_EQ(lr.Width(), client.Width());
  // Three columns come from the indexes 0, 1 and 2 in Pane.ini, and the four rows below from
  // RefreshList.
  EXPECT_EQ(ctl->GetHeaderCtrl()->GetItemCount(), 3);
  EXPECT_EQ(ctl->GetItemCount(), 4);
  tab->RedrawWindow();
  hl::pump();
  hl::capture_window(main.m_hWnd, "tests/shots/trade_layout_tab_list.png");
  tab->SelectPage(0);
  EXPECT_FALSE(list->IsWindowVisible());
}

TEST_F(Layout, DraggingABarResizesThePanes) {
  ASSERT_EQ(Load(kMixedCase), 1);
  const CRect before = PaneRect(101);
  const CRect bar = *main.splitter.FindGrid(1)->GetBar(0);
  // The middle of the bar, so that the press hits it whatever its thickness.
  const int x = bar.left + bar.Width() / 2, y = bar.top + bar.Height() / 2;
  ::SetCursorPos(x + 60, y);
  // The move and the release are queued before the press is sent, so they are waiting for any loop
  // that reads the queue while the press is being handled. In the other order such a loop would
  // have no release to end it.
  main.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x + 60, y));
  main.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + 60, y));
  main.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  hl::pump();
  const CRect after = PaneRect(101);
  EXPECT_GT(after.Width(), before.Width());
  EXPECT_EQ(main.splitter.FindGrid(10)->GetWidth(), after.Width());
  ASSERT_EQ(trade_layout::Save(Path(), main.splitter, &main), 1);
  char size[32];
  // Only the width is matched, up to the comma, because the height does not matter to this drag.
  snprintf(size, sizeof size, "size=\"%d,", after.Width());
  EXPECT_NE(ReadFile("Setting/trade_splitter.xml").find(size), std::string::npos);
}

TEST_F(Layout, GridValuesAndSkippedPanes) {
  // Packs several odd values into one file: a client with another id before "view", an
  // unregistered order id, a grid without attributes, sizes with one number instead of two, and an
  // order id that is not a number. The load still succeeds and all three grids are made.
  ASSERT_EQ(Load("<frame><client id=\"other\"/><client id=\"view\">"
                 "<grid layout=\"1\" size=\"596,396\" id=\"1\">"
                 "<grid size=\"100\" id=\"5\"><wnd order_id=\"999\" name=\"无\"/></grid>"
                 "<grid><wnd order_id=\"105\" name=\"非布局\"/></grid>"
                 "<grid size=\"300,200\" min_size=\"7\" id=\"6\"><wnd order_id=\"abc\"/></grid>"
                 "</grid></client></frame>"),
            1);
  CTradeSplitterGrid* g5 = main.splitter.FindGrid(5);
  ASSERT_NE(g5, nullptr);
  EXPECT_EQ(g5->m_szSize, CSize(0, 0));  // one number: 0 x 0
  EXPECT_EQ(g5->m_pContent, nullptr);    // not registered
  auto* root = main.splitter.FindGrid(1);
  ASSERT_EQ(root->GetChildCount(), 3);
  auto* noId = dynamic_cast<CTradeSplitterGrid*>(root->GetChild(1));
  // A grid without an id attribute gets -1, so it can be reached only through its parent.
  EXPECT_EQ(noId->m_nId, -1);
  EXPECT_EQ(noId->m_pContent, nullptr);  // a registry dialog that is no layout window
  EXPECT_EQ(noId->m_nLayout, 0);
  // A min_size of "7" lacks the second number and becomes 0 x 0, as size does for grid 5.
  EXPECT_EQ(main.splitter.FindGrid(6)->m_szMinSize, CSize(0, 0));
  EXPECT_EQ(main.splitter.FindGrid(6)->m_pContent, nullptr);  // "abc" is id 0
  EXPECT_EQ(main.splitter.FindGrid(7), nullptr);
  main.splitter.ShowGrid(7, FALSE);  // nothing to find: nothing hidden
  EXPECT_FALSE(main.splitter.IsGridShown(7));
  EXPECT_TRUE(main.splitter.IsGridShown(5));
  // Starts at -1, a value the handler never writes, so a query nobody answered cannot pass for
  // shown or hidden.
  int shown = -1;
  main.SendMessage(WM_USER + 2, 6, reinterpret_cast<LPARAM>(&shown));
  EXPECT_EQ(shown, 1);
  main.SendMessage(WM_USER + 3, 6, 0);
  main.SendMessage(WM_USER + 2, 6, reinterpret_cast<LPARAM>(&shown));
  EXPECT_EQ(shown, 0);
  // a second build keeps the first tree
  pugi::xml_document other;
  other.load_string("<grid id=\"77\"/>");
  // The grid with id 77 is not built; the call returns the existing root.
  EXPECT_EQ(main.splitter.Build(other.first_child(), &main), root);
}

TEST_F(Layout, SmallScreenHidesGrids11And12) {
  // Has to come before Load, and no grid below has a hide attribute, so the hidden state can come
  // only from the screen size.
  hl::set_screen_size(1024, 768);
  ASSERT_EQ(Load("<frame><client id=\"view\"><grid layout=\"0\" size=\"596,396\" id=\"1\">"
                 "<grid size=\"200,396\" id=\"10\"><wnd order_id=\"101\"/></grid>"
                 "<grid size=\"200,396\" id=\"11\"><wnd order_id=\"102\"/></grid>"
                 "<grid size=\"196,396\" id=\"12\"><wnd order_id=\"103\"/></grid>"
                 "</grid></client></frame>"),
            1);
  EXPECT_TRUE(main.splitter.IsGridShown(10));
  EXPECT_FALSE(main.splitter.IsGridShown(11));
  EXPECT_FALSE(main.splitter.IsGridShown(12));
  EXPECT_FALSE(Pane(102)->IsWindowVisible());
  EXPECT_TRUE(Pane(101)->IsWindowVisible());
  ASSERT_EQ(trade_layout::Save(Path(), main.splitter, &main), 1);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(Path().c_str()));
  // The state forced by the small screen is saved like any other, so the file now says hide 1 for
  // both grids.
  for (const char* q : {"//grid[@id='11']", "//grid[@id='12']"})
    EXPECT_STREQ(doc.select_node(q).node().attribute("hide").value(), "1") << q;
  EXPECT_STREQ(doc.select_node("//grid[@id='10']").node().attribute("hide").value(), "0");
}

TEST_F(Layout, BadFilesLeaveTheWindowEmptyAndTheFileUntouched) {
  // The loader is strict about position: "view" may follow another client, as in
  // GridValuesAndSkippedPanes, but not another kind of element, and its first child must be the
  // grid. A grid further down does not count.
  struct Case {
    const char* name;
    const char* text;  // null: no file
  } cases[] = {
      {"missing", nullptr},
      {"malformed", "<frame><client id=\"view\"><grid"},
      {"other document element", "<layout><client id=\"view\"><grid/></client></layout>"},
      {"no view client", "<frame><client id=\"side\"><grid/></client></frame>"},
      {"view without grid", "<frame><client id=\"view\"><wnd order_id=\"101\"/><grid/></client></frame>"},
      {"view after another element", "<frame><pane/><client id=\"view\"><grid/></client></frame>"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file of the case before, so that the case without text really runs without a
    // file.
    std::filesystem::remove(Path());
    // The Load helper always writes its text to the file, so the missing case calls the loader
    // directly.
    int r = c.text ? Load(c.text) : trade_layout::Load(Path(), main.splitter, &main);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(main.splitter.GetRootGrid(), nullptr);
    // Without a tree, saving fails and writes nothing, so a file the loader rejected is not
    // replaced by an empty layout.
    EXPECT_EQ(trade_layout::Save(Path(), main.splitter, &main), 0);
    if (c.text)
      EXPECT_EQ(ReadFile("Setting/trade_splitter.xml"), c.text);  // the user's file stays
    else
      EXPECT_FALSE(std::filesystem::exists(Path()));
  }
}

TEST_F(Layout, ShippedDefaultLoads) {
  // The target folder exists because SetUp has already written config.ini into it.
  std::filesystem::copy_file(std::filesystem::path(ZY_SOURCE_DIR) / "bundle/Setting/trade_splitter.xml", Path(),
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(trade_layout::Load(Path(), main.splitter, &main), 1);
  for (int id : {10, 11, 12}) EXPECT_NE(main.splitter.FindGrid(id), nullptr) << id;
  // Shown because SetUp chose the large screen; the small one would hide this grid.
  EXPECT_TRUE(main.splitter.IsGridShown(11));
  // its panes join as their classes are registered; none is yet
  std::vector<ZYNS::CSplitterGrid*> stack{main.splitter.GetRootGrid()};
  // Walks the whole tree with an explicit stack; the order of visits does not matter. Each grid
  // must hold either a tab without pages or nothing at all.
  while (!stack.empty()) {
    auto* g = dynamic_cast<CTradeSplitterGrid*>(stack.back());
    stack.pop_back();
    ASSERT_NE(g, nullptr);
    if (auto* tab = dynamic_cast<CTabDlg*>(g->m_pContent))
      EXPECT_EQ(tab->GetPageCount(), 0);
    else
      EXPECT_EQ(g->m_pContent, nullptr);
    for (int i = 0; i < g->GetChildCount(); ++i) stack.push_back(g->GetChild(i));
  }
}

TEST_F(Layout, PopupsThroughTheMainWindow) {
  main.SendMessage(global_msg::popup_child_dlg, 14, 0);
  CDialog* tips = main.registry.Find(14)->GetWndPtr();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(::IsWindow(tips->m_hWnd));
  EXPECT_TRUE(tips->IsWindowVisible());
  main.SendMessage(global_msg::destroy_popup_dlg, reinterpret_cast<WPARAM>(tips), 0);
  EXPECT_EQ(main.registry.Find(14)->GetWndPtr(), nullptr);
  main.SendMessage(global_msg::popup_child_dlg, 14, 0);
  CDialog* fresh = main.registry.Find(14)->GetWndPtr();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->IsWindowVisible());
  // Starts with a pointer that is not null, so the null below proves that the handler wrote its
  // answer. Id 43 is registered only when the debug window is on.
  TradeChildWndQuery q{43, reinterpret_cast<CWnd*>(1)};
  main.SendMessage(global_msg::get_trade_childwnd, 0, reinterpret_cast<LPARAM>(&q));
  EXPECT_EQ(q.pWnd, nullptr);  // DebugWindow 0
  q = {0, nullptr};
  main.SendMessage(global_msg::get_trade_childwnd, 0, reinterpret_cast<LPARAM>(&q));
  EXPECT_EQ(q.pWnd, &main);
  // Nothing has made this dialog before; the query itself does.
  q = {42, nullptr};
  main.SendMessage(global_msg::get_trade_childwnd, 0, reinterpret_cast<LPARAM>(&q));
  EXPECT_NE(dynamic_cast<CPoupMessageExDlg*>(q.pWnd), nullptr);
  // the lock screen was made with the registry, hidden until a lock
  CDialog* lock = main.registry.Find(26)->GetWndPtr();
  ASSERT_NE(dynamic_cast<CLockScreenDlg*>(lock), nullptr);
  // The global handle already refers to the window that SetUp made through the registry.
  EXPECT_EQ(lock->m_hWnd, hLockScreenWnd);
  EXPECT_FALSE(lock->IsWindowVisible());
}

}  // namespace
