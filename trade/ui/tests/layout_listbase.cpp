// The list panels' base: columns rebuilt on 2045 for its own list id, the column-settings menu
// item and command, and the control strip under the list.
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "ListBaseDlg.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "theme_fixture.h"

namespace {

const UINT kPanelTemplate = 901, kBottomId = 1201;

// Passes its own address, so the template is added to the module that holds this code.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

class Panel : public CAutoAdjustScrollCtrlBaseDlg {
 public:
  // The list name selects the column file: "Panel" goes with the Setting/List/Panel.ini that
  // WriteColumns writes.
  Panel() : CAutoAdjustScrollCtrlBaseDlg(kPanelTemplate, nullptr) { SetListName("Panel"); }
  void RefreshList() override {
    ++refreshed;
    // Rows are added without clearing the list, so a count of 3 after a second refresh proves that
    // the rebuild removed the old rows first.
    for (int r = 0; r < rows; ++r) m_list.InsertItemWithData(r, 0);
  }
  int refreshed = 0;
  int rows = 3;
};

// The trade main window's stand-in: records list_column_setting.
class MainWnd : public CWnd {
 public:
  std::vector<WPARAM> settings;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == global_msg::list_column_setting) settings.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ListBase : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\n");
    ASSERT_TRUE(gSettingMgr.Init());
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    global_func::RegisterGlobalMsg();
    // SetUp runs for each test, but the static initializer runs once per process, so the template
    // is added a single time.
    static const bool added = [] {
      plat::DialogTemplate t(WS_CHILD | DS_SETFONT, 0, 0, 0, 240, 120, "", 9, "宋体");
      t.add("SysListView32", "", CListBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 240, 100);
      t.add("Static", "合计", kBottomId, WS_CHILD | WS_VISIBLE, 0, 100, 240, 20);
      plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(kPanelTemplate), t.bytes());
      return true;
    }();
    (void)added;
    // The column file has to exist before the panel is created, since the tests expect the panel
    // to start with these two columns and one refresh.
    WriteColumns("0∧1∧");
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
    ASSERT_TRUE(panel.Create(kPanelTemplate, &main));
    panel.SetWindowPos(nullptr, 0, 0, 480, 240, SWP_NOZORDER);
    panel.ShowWindow(SW_SHOW);
    plat::headless::pump();
  }
  void TearDown() override {
    panel.DestroyWindow();
    // The context's handle is cleared before the window it refers to is destroyed.
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    plat::headless::pump();
    ThemeFolder::TearDown();
  }
  // The argument holds zero-based indexes into the three columns, each followed by the separator:
  // "0∧1∧" shows code and name, "0∧1∧2∧" adds qty.
  void WriteColumns(const std::string& user) {
    WriteFile("Setting/List/Panel.ini", "[Info]\r\nAllColumnIDs=code∧name∧qty∧\r\nAllColumnNames=代码∧名称∧数量∧\r\n"
                                        "AllColumnWidths=100∧100∧80∧\r\nAllColumnAligns=0∧0∧1∧\r\nUserColumnIndexs=" +
                                            user + "\r\n");
  }
  int Columns() { return panel.GetList().GetHeaderCtrl()->GetItemCount(); }
  // Gives a child's window rectangle in the panel's client coordinates, so it compares directly
  // with values from GetClientRect.
  CRect InPanel(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    panel.ScreenToClient(&r);
    return r;
  }

  MainWnd main;
  Panel panel;
};

TEST_F(ListBase, ColumnsRebuiltForItsOwnListIdOnly) {
  EXPECT_EQ(Columns(), 2);
  EXPECT_EQ(panel.refreshed, 1);
  EXPECT_EQ(panel.GetListId(), 38);
  WriteColumns("0∧1∧2∧");
  // The file already lists three columns here, so a count that stays at 2 shows that the message
  // for list 39 was ignored by list 38.
  ZYNS::clibc_mgr.Broadcast(CListBaseDlg::WM_LIST_COLUMNS_CHANGED, 39, 0, false);
  EXPECT_EQ(Columns(), 2);
  EXPECT_EQ(panel.SendMessage(CListBaseDlg::WM_LIST_COLUMNS_CHANGED, 38, 0), 1);
  EXPECT_EQ(Columns(), 3);
  EXPECT_EQ(panel.refreshed, 2);
  EXPECT_EQ(panel.GetList().GetItemCount(), 3);  // the rows of one refresh
}

TEST_F(ListBase, ColumnSettingsMenuItemAndCommand) {
  // Builds a new menu on each call, so the text reflects the language texts loaded last, and finds
  // the item by its command id, not its position.
  auto itemText = [&] {
    CMenu menu;
    menu.CreatePopupMenu();
    panel.AddContextMenuItems(&menu);
    char text[64] = {};
    ::GetMenuStringA(menu.GetSafeHmenu(), CListBaseDlg::ID_SET_COLUMN, text, sizeof text, MF_BYCOMMAND);
    return std::string(text);
  };
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  gLanguageMgr.LoadCustomTexts();
  EXPECT_EQ(itemText(), "Columns");
  ZYNS::ui_setting_mgr.SetLanguageType(0);
  // The [Custom] section is empty, so the Chinese text expected below does not come from this
  // file.
  WriteFile("Setting/language/chs.ini", "[Custom]\r\n");
  gLanguageMgr.LoadCustomTexts();
  EXPECT_EQ(itemText(), "设置显示列");
  panel.SendMessage(WM_COMMAND, CListBaseDlg::ID_SET_COLUMN, 0);
  // Exactly one message arrived, and its wParam is the panel's list id.
  EXPECT_EQ(main.settings, (std::vector<WPARAM>{38}));
}

TEST_F(ListBase, BottomControlInTheBandUnderTheList) {
  CWnd* bottom = panel.GetDlgItem(kBottomId);
  ASSERT_NE(bottom, nullptr);
  panel.SetBottomCtrl(bottom);
  EXPECT_EQ(panel.SendMessage(ZYNS::WM_LIST_CORNER_PLACED, 0, 0), 1);
  CRect c;
  panel.GetClientRect(&c);
  // The strip keeps its height of 20 and takes the full width at the bottom, and the list gets the
  // rest: with a client height of 240 the list ends at 220.
  EXPECT_EQ(InPanel(*bottom), CRect(0, c.Height() - 20, c.Width(), c.Height()));
  EXPECT_EQ(InPanel(panel.GetList()), CRect(0, 0, c.Width(), c.Height() - 20));
  // the corner inside the list: no band
  CStatic corner;
  ASSERT_TRUE(corner.Create("角", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &panel, 1202));
  panel.GetList().SetCornerWnd(&corner);
  panel.GetList().SetCornerWndWidth(40);
  // 900 is wider than the 480 of the panel, so the list must scroll sideways. The assert below
  // pins the case under test, a scroll height of 0, in which AdjustScrollCtrl gives the list the
  // whole client area.
  panel.GetList().SetColumnWidth(0, 900);
  panel.GetList().Invalidate(TRUE);
  plat::headless::pump();
  ASSERT_EQ(panel.GetList().GetHScrollHeight(), 0);
  panel.AdjustScrollCtrl();
  EXPECT_EQ(InPanel(panel.GetList()), CRect(0, 0, c.Width(), c.Height()));
  // The corner is a local that dies before the panel does, so the list has to let go of its
  // pointer first.
  panel.GetList().SetCornerWnd(nullptr);
}

}  // namespace
