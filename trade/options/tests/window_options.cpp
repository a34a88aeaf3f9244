// The options window in the trade main window: its tree, ShowPage from the menu and from the
// lists, a page that refuses to be left, Apply, OK and Cancel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AboutDlg.h"
#include "GlobalMsg.h"
#include "OptionEntryFlowDlg.h"
#include "OptionQuotationDlg.h"
#include "OptionSettingDlg.h"
#include "OptionSystemDlg.h"
#include "SetColumnDlg.h"
#include "main_fixture.h"

namespace main_test {
namespace {

using zytrade::BoxAnswerer;

// The pages' saves in the order they ran.
std::vector<int>& SaveLog() {
  // One log for all Recording types, which are separate classes. It is made at the first call and
  // lives until the program ends, so it has to be cleared before the saves that a test wants to
  // count.
  static std::vector<int> v;
  return v;
}

// Wraps a page class and notes the page id before the real save runs, so the page still saves as
// usual.
template <class T>
class Recording : public T {
 public:
  Recording() : T(nullptr) {}
  void SaveSetting() override {
    // "this->" is needed because the base depends on T; without it the name would not be looked up
    // there.
    SaveLog().push_back(this->GetPageId());
    T::SaveSetting();
  }
};

// The options window with pages that record their saves.
class RecordingOptions : public COptionSettingDlg {
 protected:
  // The options window makes its pages through this virtual method, so replacing it is enough to
  // get recording pages. Pages that come from the base are made as usual but leave no entry in the
  // log.
  COptionBaseDlg* NewPage(int id) override {
    switch (id) {
      case 0: return new Recording<COptionSystemDlg>;
      case 2: return new Recording<COptionEntryFlowDlg>;
      case 3: return new Recording<COptionQuotationDlg>;
      default:
        // FindRow may give null. A row with a list name stands for a column page, which gets that
        // name before its window exists; other ids go on to the base.
        if (const PageRow* row = FindRow(id); row && row->list) {
          auto* page = new Recording<CSetColumnDlg>;
          page->SetParam(row->list, "");
          return page;
        }
        return COptionSettingDlg::NewPage(id);
    }
  }
};

class OptionsWindow : public MainFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    // The log outlives each test, so entries of an earlier one are dropped here.
    SaveLog().clear();
    // two column files with a shown column each
    for (const char* list : {"Posi", "PreOrder", "AcctDeferPosiDetail"})
      WriteFile(std::string("Setting/List/") + list + ".ini",
                "[Info]\r\nAllColumnNames=A\xA1\xC4" "B\xA1\xC4\r\nUserColumnIndexs=0\xA1\xC4\r\n");
  }
  // The area code is handed to the server script and reaches the program through the login. It
  // decides which tree items are left out.
  CTradeMainDlg* OpenAs(const char* area) {
    peer = std::make_unique<zytest::Peer>("trade_server.py",
                                          std::vector<std::string>{std::string("set:U80101:area_code=") + area,
                                                                   "set:U80101:no_affirm_rpt_num=0"});
    LogIn(*peer);
    return Open();
  }
  // Looks the window up anew at each call, so nullptr after a command shows that the window was
  // closed.
  COptionSettingDlg* Options(CTradeMainDlg* main) {
    CWndInfo* info = main->GetRegistry().Find(22);
    return info ? dynamic_cast<COptionSettingDlg*>(info->GetWndPtr()) : nullptr;
  }
  // The item data of a tree item is its page id; -1 means that no item is selected.
  static int SelectedId(COptionSettingDlg* dlg) {
    HTREEITEM item = dlg->GetTree().GetSelectedItem();
    return item ? static_cast<int>(dlg->GetTree().GetItemData(item)) : -1;
  }
  // Kept apart from SelectedId because the two can differ: a page may have no tree item, or the
  // old page may refuse to be left.
  static int CurrentId(COptionSettingDlg* dlg) {
    return dlg->GetCurrentPage() ? dlg->GetCurrentPage()->GetPageId() : -1;
  }
  // The item ids in tree order (depth first).
  static std::vector<int> TreeIds(CCJTreeCtrl& tree) {
    std::vector<int> ids;
    // A std::function, because the lambda calls itself. The loop follows the siblings and goes
    // down into the children of each, so a parent comes before its children.
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
      for (; item; item = tree.GetNextSiblingItem(item)) {
        ids.push_back(static_cast<int>(tree.GetItemData(item)));
        walk(tree.GetChildItem(item));
      }
    };
    walk(tree.GetRootItem());
    return ids;
  }
  // The same walk as in TreeIds, but it ends at the first match. It gives nullptr for an id that
  // has no item in the tree.
  static HTREEITEM Item(CCJTreeCtrl& tree, int id) {
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM item) -> HTREEITEM {
      for (; item; item = tree.GetNextSiblingItem(item)) {
        if (static_cast<int>(tree.GetItemData(item)) == id) return item;
        if (HTREEITEM f = find(tree.GetChildItem(item))) return f;
      }
      return nullptr;
    };
    return find(tree.GetRootItem());
  }
  static bool ApplyEnabled(COptionSettingDlg* dlg) {
    return ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, COptionSettingDlg::IDC_APPLY)) != 0;
  }
  static void Command(CWnd* wnd, UINT id) {
    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(wnd->m_hWnd, id));
    hl::pump();
  }
  std::unique_ptr<zytest::Peer> peer;
};

std::vector<int> AllTreeIdsBut(std::vector<int> left) {
  std::vector<int> ids;
  for (int id = 0; id < COptionSettingDlg::kPageCount; ++id) {
    // These three have no tree item in either area. The result is in ascending order, so comparing
    // it with TreeIds also checks the order of the tree.
    if (id == 6 || id == 9 || id == 15) continue;
    if (std::find(left.begin(), left.end(), id) != left.end()) continue;
    ids.push_back(id);
  }
  return ids;
}

TEST_F(OptionsWindow, MenuOpensTheSystemPageAndTheTreeLeavesOutRefusedItems) {
  struct Case {
    const char* area;
    std::vector<int> left;
  } cases[] = {{"bj", {28}}, {"spd", {19, 20, 24, 25, 26, 27, 29}}};
  // Each round makes its own login and main window and ends them again, because the area is fixed
  // at login.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    CTradeMainDlg* main = OpenAs(c.area);
    ASSERT_NE(main, nullptr);
    main->SendMessage(global_msg::popup_child_dlg, 22, 0);
    hl::pump();
    COptionSettingDlg* dlg = Options(main);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->IsWindowVisible());
    // The owner is the top-level window above the main dialog, not the dialog itself.
    EXPECT_EQ(::GetWindow(dlg->m_hWnd, GW_OWNER), ::GetAncestor(main->m_hWnd, GA_ROOT));
    EXPECT_EQ(SelectedId(dlg), 0);
    EXPECT_EQ(CurrentId(dlg), 0);
    EXPECT_EQ(TreeIds(dlg->GetTree()), AllTreeIdsBut(c.left));
    EXPECT_EQ(std::string(dlg->GetTree().GetItemText(dlg->GetTree().GetRootItem()).GetString()), "系统");
    EXPECT_TRUE(ApplyEnabled(dlg)) << "the system page marks itself modified by its own fill";
    // Opens the branches so that the picture shows their items; ids that were left out have no
    // item and are passed over.
    for (int id = 7; id < COptionSettingDlg::kPageCount; ++id) {
      if (HTREEITEM item = Item(dlg->GetTree(), id)) dlg->GetTree().Expand(item, TVE_EXPAND);
    }
    hl::pump();
    EXPECT_TRUE(hl::capture_window(dlg->m_hWnd, ShotsDir() + "/options_window_" + c.area + ".png"));
    // a privileged page hidden from the tree still opens from its list
    main->SendMessage(global_msg::list_column_setting, 19, 0);
    // In "spd" 19 is one of the items left out, in "bj" it is in the tree; the page opens in both.
    EXPECT_EQ(CurrentId(dlg), 19);
    Command(dlg, IDCANCEL);
    EXPECT_EQ(Options(main), nullptr) << "destroyed through destroy_popup_dlg";
    // The main window and the threads must be gone before the next area logs in.
    DestroyTradeMain();
    StopThreads();
  }
}

TEST_F(OptionsWindow, ListsOpenTheirColumnPage) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->SendMessage(global_msg::list_column_setting, 15, 0), 0);
  COptionSettingDlg* dlg = Options(main);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_EQ(CurrentId(dlg), 15);
  // Page 15 is on screen without a tree item, so the selection cannot point to it.
  EXPECT_NE(SelectedId(dlg), 15);
  auto* column = dynamic_cast<CSetColumnDlg*>(dlg->GetCurrentPage());
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->GetListName(), "PreOrder");
  EXPECT_EQ(column->GetNotifyId(), WM_OPTION_COLUMNS_CHANGED);
  EXPECT_TRUE(column->IsWindowVisible());
  // placed in the frame: left + 5, top + 15, width - 10, height - 23
  CRect frame, placed;
  dlg->GetDlgItem(COptionSettingDlg::IDC_FRAME)->GetWindowRect(&frame);
  column->GetWindowRect(&placed);
  // The right edge is left + 5 + width - 10, which is right - 5. The lower edge is top + 15 +
  // height - 23, which is bottom - 8.
  EXPECT_EQ(placed, CRect(frame.left + 5, frame.top + 15, frame.right - 5, frame.bottom - 8));
  // the page on screen again: checked, hidden and shown
  EXPECT_EQ(dlg->ShowPage(15), 0) << "no tree item";
  EXPECT_TRUE(column->IsWindowVisible());
  // a list whose id is 0: the system page
  main->SendMessage(global_msg::list_column_setting, 0, 0);
  EXPECT_EQ(CurrentId(dlg), 0);
  EXPECT_EQ(SelectedId(dlg), 0);
  // The column page is only hidden; it stays among the made pages counted at the end.
  EXPECT_FALSE(column->IsWindowVisible());
  // a group or an id outside the table: nothing shown
  for (int id : {7, 38, -1}) {
    dlg->ShowPage(id);
    EXPECT_EQ(dlg->GetCurrentPage(), nullptr) << id;
  }
  // A page that has a tree item returns that item, so the result is not 0 as it was for 15.
  EXPECT_NE(dlg->ShowPage(12), 0);
  EXPECT_EQ(SelectedId(dlg), 12);
  // Showing a page again reuses it, and 7, 38 and -1 have made none.
  EXPECT_EQ(dlg->GetPages().size(), 3u);  // 0, 12, 15
}

TEST_F(OptionsWindow, PageThatRefusesToBeLeftKeepsTheWindowOnIt) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  main->SendMessage(global_msg::popup_child_dlg, 22, 0);
  hl::pump();
  COptionSettingDlg* dlg = Options(main);
  ASSERT_NE(dlg, nullptr);
  CCJTreeCtrl& tree = dlg->GetTree();
  // The change goes through the tree as a click would, since the test is about what the tree and
  // the page do when they disagree.
  tree.SelectItem(Item(tree, 2));
  hl::pump();
  auto* flow = dynamic_cast<COptionEntryFlowDlg*>(dlg->GetCurrentPage());
  ASSERT_NE(flow, nullptr);
  // An empty field makes the page's input check fail until a number is put back below.
  flow->GetPartEdit().GetEdit().SetWindowText("");
  std::vector<std::string> texts;
  // Shared by the three attempts, so texts collects one entry from each.
  auto answer = [&texts](HWND box) {
    texts.push_back(BoxText(box));
    BoxAnswerer::Click(box, IDOK);
    return true;
  };
  {
    // Each attempt has its own answerer in a block, so it is there while the box is open and gone
    // before the next attempt.
    BoxAnswerer a(answer);
    tree.SelectItem(Item(tree, 3));
    hl::pump();
  }
  // The selection has moved to 3 while page 2 stays in view with its empty field.
  EXPECT_EQ(CurrentId(dlg), 2);
  EXPECT_EQ(SelectedId(dlg), 3) << "the tree keeps the clicked item";
  EXPECT_TRUE(flow->IsWindowVisible());
  {
    BoxAnswerer a(answer);
    Command(dlg, COptionSettingDlg::IDC_APPLY);
  }
  {
    BoxAnswerer a(answer);
    Command(dlg, IDOK);
  }
  EXPECT_EQ(Options(main), dlg) << "OK refused";
  // Leaving the page, Apply and OK must each ask once, all with the same text.
  ASSERT_EQ(texts.size(), 3u);
  for (const std::string& t : texts) EXPECT_NE(t.find("部分成交闪烁时间不能为空"), std::string::npos) << t;
  flow->GetPartEdit().GetEdit().SetWindowText("5");
  Command(dlg, IDOK);
  EXPECT_EQ(Options(main), nullptr);
}

TEST_F(OptionsWindow, ApplySavesThePageAndIsEnabledAgainOnReturn) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  main->SendMessage(global_msg::popup_child_dlg, 22, 0);
  hl::pump();
  COptionSettingDlg* dlg = Options(main);
  ASSERT_NE(dlg, nullptr);
  dlg->ShowPage(3);
  // Unlike the system page, this one does not mark itself modified while it is filled.
  EXPECT_FALSE(ApplyEnabled(dlg));
  auto* qt = dlg->GetCurrentPage();
  qt->SendMessage(WM_COMMAND, MAKEWPARAM(COptionQuotationDlg::IDC_CLICK_UPDATE, BN_CLICKED),
                  (LPARAM)::GetDlgItem(qt->m_hWnd, COptionQuotationDlg::IDC_CLICK_UPDATE));
  EXPECT_TRUE(ApplyEnabled(dlg)) << "2043";
  Command(dlg, COptionSettingDlg::IDC_APPLY);
  // Apply saves and disables the button, but the page's own modified flag stays set. Page 12 is
  // untouched, so the button stays disabled there; back on page 3 the flag enables it again.
  EXPECT_FALSE(ApplyEnabled(dlg));
  EXPECT_TRUE(qt->IsModified());
  dlg->ShowPage(12);
  EXPECT_FALSE(ApplyEnabled(dlg));
  dlg->ShowPage(3);
  EXPECT_TRUE(ApplyEnabled(dlg));
}

TEST_F(OptionsWindow, OkSavesEveryMadePageInAscendingIdAndTheNextOpeningReadsAgain) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  {
    // Made on the stack and not through the registry, so that the window's own NewPage can be
    // replaced.
    RecordingOptions dlg;
    ASSERT_TRUE(dlg.Create(COptionSettingDlg::IDD, main));
    for (int id : {3, 0, 12}) dlg.ShowPage(id);
    // Dropped right before OK, so the log holds the saves of OK and nothing that showing the pages
    // may have added.
    SaveLog().clear();
    Command(&dlg, IDOK);
    // The pages were shown as 3, 0, 12 but are saved by id. All three are saved, not just the one
    // on screen.
    EXPECT_EQ(SaveLog(), (std::vector<int>{0, 3, 12}));
    // OK may already have destroyed the window.
    if (::IsWindow(dlg.m_hWnd)) dlg.DestroyWindow();
  }
  // the registry's window: the system page's value saved at OK is read by the next one
  main->SendMessage(global_msg::popup_child_dlg, 22, 0);
  COptionSettingDlg* dlg = Options(main);
  ASSERT_NE(dlg, nullptr);
  COptionBaseDlg* first = dlg->GetCurrentPage();
  ::SetDlgItemTextA(first->m_hWnd, COptionSystemDlg::IDC_LOCK_TIME, "17");
  Command(dlg, IDOK);
  EXPECT_EQ(Options(main), nullptr);
  // Checks the stored setting itself; the reading below then shows that a new window is filled
  // from it.
  EXPECT_EQ(gSettingMgr.GetSystemInt("AutoLockScreenFreeTime"), 17);
  main->SendMessage(global_msg::popup_child_dlg, 22, 0);
  dlg = Options(main);
  ASSERT_NE(dlg, nullptr);
  char text[16] = {};
  ::GetDlgItemTextA(dlg->GetCurrentPage()->m_hWnd, COptionSystemDlg::IDC_LOCK_TIME, text, sizeof text);
  EXPECT_STREQ(text, "17");
  // Just the system page has been made, so the new window took over no pages from the closed one.
  EXPECT_EQ(dlg->GetPages().size(), 1u);
}

TEST_F(OptionsWindow, PopupCommand33ShowsTheAboutBoxModalWithoutParent) {
  CTradeMainDlg* main = OpenAs("bj");
  ASSERT_NE(main, nullptr);
  // The owner starts as a value that is not null, so the null expected below must have been read
  // from the box.
  HWND seen = nullptr, owner = (HWND)1;
  {
    BoxAnswerer a([&](HWND box) {
      // Any other box is turned down, so the answerer waits for the one that has the about text.
      if (!::GetDlgItem(box, CAboutDlg::IDC_TEXT)) return false;
      seen = box;
      owner = ::GetWindow(box, GW_OWNER);
      ::SendMessageA(box, ::button_click, MAKEWPARAM(CAboutDlg::EL_CLOSE, 0), 0);
      return true;
    });
    // Returns only after the modal box is closed, which is why the answerer is set up before and
    // the handles are checked after.
    main->SendMessage(global_msg::popup_child_dlg, 33, 0);
  }
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(owner, nullptr);
  EXPECT_FALSE(::IsWindow(seen));
}

}  // namespace
}  // namespace main_test
