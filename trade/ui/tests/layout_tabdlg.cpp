// The tab dialog: the strip band on each side, the page notifications, marks from flash_tab
// (only from its own pages, never on the selected tab) and its layout element.
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <memory>
#include <sstream>

#include "BaseDialog.h"
#include "ChildControlMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "TabDlg.h"
#include "theme_fixture.h"

namespace {

namespace hl = plat::headless;
// SetUp registers the pane template under this id, and OrderPane's constructor and each Create
// call name the same id, so all of them must change together.
const UINT kPageTemplate = 141;

// A minimal page: the bases bring the window, the order id and name that SaveNode writes, and
// NotifyShowState. Both overrides are inert, so the tests cause marks themselves through
// NotifyShowState or flash_tab.
class OrderPane : public ZYNS::CBaseDialog, public CCfgWnd, public ZYNS::CShowActiveOrderInterface {
 public:
  OrderPane() : CBaseDialog(kPageTemplate, nullptr, 3) {}
  void CheckActiveOrder() override {}
  bool IsActiveOrder(const std::string&) override { return false; }
};

class RecordingTabDlg : public CTabDlg {
 public:
  RecordingTabDlg() : CTabDlg(nullptr) {}
  // The base version is not called; a page lands in shown once for each selection the dialog
  // reports, which tells a page being shown from one being hidden.
  void OnSelectPage(CWnd* page) override { shown.push_back(page); }
  std::vector<CWnd*> shown;
};

class TabDialog : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    global_func::RegisterGlobalMsg();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    // The static initialiser runs once per process, while SetUp runs for each test, so the
    // template is added by the first test only and reused by the rest.
    static const bool added = [] {
      plat::DialogTemplate t(WS_CHILD | DS_SETFONT, 0, 0, 0, 60, 40, "", 9, "宋体");
      plat::resource_add(plat::resource_module_for((const void*)&TabDialog::Dummy), RT_DIALOG,
                         MAKEINTRESOURCEA(kPageTemplate), t.bytes());
      return true;
    }();
    (void)added;
    ASSERT_TRUE(main.CreateEx(0, "Static", "交易", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 400, 300),
                              nullptr, 0));
    ASSERT_TRUE(tab.Create(CTabDlg::IDD, &main));
    // The tab dialog gets the same 400 by 300 as main; the rectangles in StripBandOnEachSide are
    // worked out from that size.
    tab.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
    const char* names[] = {"委托", "预埋单", "成交"};
    for (int i = 0; i < 3; ++i) {
      panes[i] = std::make_unique<OrderPane>();
      // Panes start as children of main. Being a child of main is also how a later test takes a
      // page out of the dialog again.
      ASSERT_TRUE(panes[i]->Create(kPageTemplate, &main));
      panes[i]->SetWindowText(names[i]);
      panes[i]->m_strOrderId = std::to_string(11 + i);
      panes[i]->m_strName = names[i];
      EXPECT_EQ(tab.AddPage(panes[i].get()), i);
    }
    hl::pump();
  }
  // The tab dialog goes first, while the pane objects still exist, then the panes, then the parent
  // window. The pump handles leftover messages before the theme is torn down.
  void TearDown() override {
    tab.DestroyWindow();
    for (auto& p : panes) p.reset();
    main.DestroyWindow();
    hl::pump();
    ThemeFolder::TearDown();
  }
  // Only its address is used, to find the module that the template resource is added to.
  static void Dummy() {}
  // Gives null when the strip has no page at i or the page is not a CMyTabPage.
  CMyTabPage* Tab(int i) { return dynamic_cast<CMyTabPage*>(tab.Strip().GetPage(i)); }
  // Converts the pane's screen rectangle to the tab dialog's client coordinates, so it can be
  // compared with GetPageRect.
  CRect PaneRect(int i) {
    CRect r;
    panes[i]->GetWindowRect(&r);
    tab.ScreenToClient(&r);
    return r;
  }

  CWnd main;
  RecordingTabDlg tab;
  std::unique_ptr<OrderPane> panes[3];
};

// The band is taken off the side the strip sits on: at the bottom the page ends at 300 - 28 = 272,
// at the right it ends at 400 - 28 = 372.
TEST_F(TabDialog, StripBandOnEachSide) {
  // frame record 0 of the theme: page height 24, so a band of 28
  EXPECT_EQ(tab.Strip().GetPageHeight(), 24);
  tab.SelectPage(0);
  struct Case {
    const char* name;
    UINT style;
    CRect page;
  } cases[] = {
      {"top", 0x141, CRect(0, 28, 400, 300)},
      {"bottom", 0x181, CRect(0, 0, 400, 272)},
      {"left", 0x112, CRect(28, 0, 400, 300)},
      {"right", 0x122, CRect(0, 0, 372, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tab.Strip().ModifyStyle(c.style);
    // The size is unchanged; the message is sent to have the dialog lay out the strip and the
    // selected pane for the new style.
    tab.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    EXPECT_EQ(tab.GetPageRect(), c.page);
    EXPECT_EQ(PaneRect(0), c.page);
    CRect strip = tab.Strip().GetRect();
    CRect both;
    // The strip and the page together must reach all four edges of the client area.
    both.UnionRect(&strip, &c.page);
    EXPECT_EQ(both, CRect(0, 0, 400, 300));
  }
}

TEST_F(TabDialog, PageNotifications) {
  EXPECT_EQ(tab.GetSelPageIndex(), -1);
  for (auto& p : panes) EXPECT_FALSE(p->IsWindowVisible());  // added pages start hidden
  tab.SelectPage(1);
  EXPECT_EQ(tab.shown, (std::vector<CWnd*>{panes[1].get()}));
  EXPECT_TRUE(panes[1]->IsWindowVisible());
  EXPECT_EQ(PaneRect(1), tab.GetPageRect());
  tab.SelectPage(3);  // out of range
  // With three pages the valid indexes are 0 to 2. Neither bad index changes the selection, so -1
  // does not work as a way to deselect.
  tab.SelectPage(-1);
  EXPECT_EQ(tab.GetSelPageIndex(), 1);

  // code 6 without the show flag: hidden, no OnSelectPage; the mark goes either way
  tab.Strip().MarkTab(Tab(1));
  ZYNS::LABEL_MSG msg;
  msg.code = 6;
  msg.element = Tab(1);
  msg.param = 0;
  EXPECT_EQ(tab.SendMessage(ZYNS::CLabel::sm_uMsgTabNotifyMessage, 0, (LPARAM)&msg), 0);
  EXPECT_FALSE(panes[1]->IsWindowVisible());
  // The single entry is the one from SelectPage(1); hiding the page added nothing.
  EXPECT_EQ(tab.shown.size(), 1u);
  EXPECT_FALSE(Tab(1)->IsMarked());
  // code 8: the page left
  tab.SelectPage(2);
  // MarkTab on the strip marks even the selected tab. The rule that a selected tab gets no mark
  // belongs to the dialog's flash_tab handling, not to the strip.
  tab.Strip().MarkTab(Tab(2));
  msg.code = 8;
  msg.element = Tab(2);
  EXPECT_EQ(tab.SendMessage(ZYNS::CLabel::sm_uMsgTabNotifyMessage, 0, (LPARAM)&msg), 0);
  EXPECT_FALSE(panes[2]->IsWindowVisible());
  EXPECT_FALSE(Tab(2)->IsMarked());
  msg.code = 9;  // others: nothing
  EXPECT_EQ(tab.SendMessage(ZYNS::CLabel::sm_uMsgTabNotifyMessage, 0, (LPARAM)&msg), 0);
  // A zero LPARAM carries no LABEL_MSG, and the handler must return 0 without reading through it.
  EXPECT_EQ(tab.SendMessage(ZYNS::CLabel::sm_uMsgTabNotifyMessage, 0, 0), 0);
}

TEST_F(TabDialog, ActiveOrdersMarkTheTabsThatAreNotSelected) {
  tab.SelectPage(0);
  // The mark is checked with no pump in between, so the notification has to reach the dialog
  // synchronously.
  panes[2]->NotifyShowState(panes[2]->m_hWnd, 1, true);  // not selected: a dot
  EXPECT_TRUE(Tab(2)->IsMarked());
  panes[0]->NotifyShowState(panes[0]->m_hWnd, 1, true);  // the selected tab never gets one
  EXPECT_FALSE(Tab(0)->IsMarked());
  tab.RedrawWindow();
  hl::pump();
  hl::capture_window(tab.m_hWnd, "tests/shots/trade_layout_tab_marked.png");
  tab.SelectPage(2);  // selecting clears it
  EXPECT_FALSE(Tab(2)->IsMarked());
  panes[1]->NotifyShowState(panes[1]->m_hWnd, 1, true);
  EXPECT_TRUE(Tab(1)->IsMarked());
  panes[1]->NotifyShowState(panes[1]->m_hWnd, 0, true);  // state 0 unmarks
  EXPECT_FALSE(Tab(1)->IsMarked());

  // a window that is not a page of this dialog is ignored, even with this dialog as target
  OrderPane stranger;
  // A real window of the same class that was never given to AddPage, so it has no tab to mark.
  ASSERT_TRUE(stranger.Create(kPageTemplate, &main));
  tab.SendMessage(global_msg::flash_tab, (WPARAM)stranger.m_hWnd, 1);
  tab.SendMessage(global_msg::flash_tab, (WPARAM)panes[2]->m_hWnd, 1);  // the selected one
  tab.SendMessage(global_msg::flash_tab, 0, 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Tab(i)->IsMarked()) << i;
  // a page moved out of the dialog no longer marks its tab
  panes[1]->SetParent(&main);
  // The strip still holds a tab for this pane, but the pane's parent is now main, and that is
  // enough for the message to be ignored.
  tab.SendMessage(global_msg::flash_tab, (WPARAM)panes[1]->m_hWnd, 1);
  EXPECT_FALSE(Tab(1)->IsMarked());
  stranger.DestroyWindow();
}

TEST_F(TabDialog, SavesSelectionAndPagesInOrder) {
  auto save = [&] {
    pugi::xml_document doc;
    // The node goes in as "wnd" and the expected text starts with "tab", so SaveNode renames the
    // node it is given instead of adding a child.
    pugi::xml_node node = doc.append_child("wnd");
    tab.SaveNode(node);
    std::ostringstream out;
    // Raw output has no indentation or line breaks, which allows comparison with one literal
    // string.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  };
  EXPECT_EQ(save(),
            "<tab select=\"-1\"><wnd order_id=\"11\" name=\"委托\"/><wnd order_id=\"12\" name=\"预埋单\"/>"
            "<wnd order_id=\"13\" name=\"成交\"/></tab>");
  tab.SelectPage(2);
  EXPECT_EQ(save(),
            "<tab select=\"2\"><wnd order_id=\"11\" name=\"委托\"/><wnd order_id=\"12\" name=\"预埋单\"/>"
            "<wnd order_id=\"13\" name=\"成交\"/></tab>");
  // "select" read from the layout: a number selects that page, other text page 0
  tab.m_strSelect = "1";
  tab.SelectCfgPage();
  EXPECT_EQ(tab.GetSelPageIndex(), 1);
  tab.m_strSelect = "abc";
  tab.SelectCfgPage();
  EXPECT_EQ(tab.GetSelPageIndex(), 0);
  tab.m_strSelect = "7";
  tab.SelectCfgPage();
  // 7 is a number but lies past the last index, 2; the selection is still the 0 left by the step
  // before.
  EXPECT_EQ(tab.GetSelPageIndex(), 0);
  EXPECT_EQ(panes[1]->m_pTabPage, Tab(1));
  // A null page is refused with -1, which cannot be mistaken for an index.
  EXPECT_EQ(tab.AddPage(nullptr), -1);
}

}  // namespace
