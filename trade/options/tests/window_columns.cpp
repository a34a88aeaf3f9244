// The column page: the list file's names in the shown order, the checks, moves, defaults and
// the save of UserColumnIndexs with 2045.
#include <memory>
#include <string>
#include <vector>

#include "ClientBroadcastMgr.h"
#include "IniFile.h"
#include "SetColumnDlg.h"
#include "UISettingMgr.h"
#include "options_fixture.h"

namespace options_test {
namespace {

// Records 2045 with its wParam.
class ColumnReceiver : public CWnd {
 public:
  // The wParams are kept in arrival order, so a test can check both how many notices came and
  // which page id each one carried.
  std::vector<WPARAM> pages;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_OPTION_COLUMNS_CHANGED) pages.push_back(wp);
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// Tests write the list file first and call OpenPage afterwards, so the page finds the text when it
// loads.
class Columns : public OptionsFolder {
 public:
  void SetUp() override {
    OptionsFolder::SetUp();
    ASSERT_TRUE(columns.CreateEx(0, nullptr, "columns", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Subscribe takes the window handle, so the receiver must have been created by now.
    ZYNS::clibc_mgr.Subscribe(WM_OPTION_COLUMNS_CHANGED, columns.m_hWnd);
  }
  void TearDown() override {
    // The page goes while the host window is still there. The receiver is unsubscribed while its
    // handle is still valid, and the language is set back to 0 because ui_setting_mgr is shared
    // with the tests that follow.
    if (page) Close(page);
    ZYNS::clibc_mgr.Unsubscribe(WM_OPTION_COLUMNS_CHANGED, columns.m_hWnd);
    columns.DestroyWindow();
    ZYNS::ui_setting_mgr.SetLanguageType(0);
    OptionsFolder::TearDown();
  }
  // The list file of "T", section Info.
  void ListFile(const std::string& body) { WriteFile("Setting/List/T.ini", "[Info]\r\n" + body); }
  std::string Stored() {
    ZYNS::CIniFile ini(gSettingMgr.GetListCfgFile("T").c_str());
    char buf[200] = {};
    ini.GetIniString("info", "UserColumnIndexs", buf, "<none>");
    return buf;
  }
  void OpenPage(const char* list = "T", int pageId = 12) {
    page = std::make_unique<CSetColumnDlg>(&host);
    // The list name and the notice id are given before the window is created. The page id follows
    // later; it is the wParam the tests expect in 2045.
    page->SetParam(list, "");
    page->SetNotifyId(WM_OPTION_COLUMNS_CHANGED);
    ASSERT_TRUE(page->Create(CSetColumnDlg::IDD, &host));
    page->SetPageId(pageId);
    page->SetWindowPos(nullptr, 10, 10, 500, 420, SWP_NOZORDER);
    page->ShowWindow(SW_SHOW);
    hl::pump();
  }
  // "text:checked" per item in list order.
  std::string Items() {
    std::string out;
    // The item data is the column's index in AllColumnNames and moves along with its row. "C+2"
    // means name C, checked, index 2, wherever the row stands.
    MyCheckListBox& list = page->GetList();
    for (int i = 0; i < list.GetCount(); ++i) {
      CString t;
      list.GetText(i, t);
      out += std::string(t.GetString()) + (list.GetCheck(i) == BST_CHECKED ? "+" : "-") +
             std::to_string(list.GetItemData(i)) + " ";
    }
    return out;
  }
  void Command(UINT id, UINT code = BN_CLICKED) {
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(page->GetDlgItem(id)->m_hWnd));
    hl::pump();
  }
  // Runs act with a script that answers the message box it opens; the box's texts.
  std::string Answered(const std::function<void()>& act) {
    std::string text;
    // act does not return while its box is open, so the script must be in place before it runs.
    // The step reports false until a box is up, then keeps its texts and closes it with Enter.
    Script answer({[&text] {
      HWND box = ShownDialogWith(0);
      if (!box) return false;
      text = ChildTexts(box);
      hl::press(VK_RETURN);
      return true;
    }});
    act();
    EXPECT_TRUE(answer.Done());
    return text;
  }
  void SavePage() {
    // The notice is posted, so the receiver has it only after the pump.
    page->SaveSetting();
    hl::pump();
  }

  ColumnReceiver columns;
  std::unique_ptr<CSetColumnDlg> page;
};

// Three columns with the indexes 0 to 2; each name is followed by a separator.
const char kNames[] = "AllColumnNames=A∧B∧C∧\r\n";

TEST_F(Columns, ShownColumnsFirstAndASaveWithoutChangeWritesNothing) {
  ListFile(std::string(kNames) + "UserColumnIndexs=2∧0∧\r\n");
  const std::string before = ReadFile("Setting/List/T.ini");
  OpenPage();
  // "2∧0∧" puts C and A on top, checked and in that order. B is not named there, so it comes last
  // and unchecked.
  EXPECT_EQ(Items(), "C+2 A+0 B-1 ");
  EXPECT_TRUE(page->IsUnchanged());
  SavePage();
  EXPECT_EQ(ReadFile("Setting/List/T.ini"), before);
  EXPECT_TRUE(columns.pages.empty());
}

TEST_F(Columns, MovedAndCheckedColumnIsSavedWithThePageId) {
  ListFile(std::string(kNames) + "UserColumnIndexs=2∧0∧\r\n");
  OpenPage("T", 12);
  MyCheckListBox& list = page->GetList();
  // The rows are C, A, B. Two ups carry B from row 2 to row 0, and the selection goes with it.
  list.SetCurSel(2);
  Command(CSetColumnDlg::IDC_UP);
  Command(CSetColumnDlg::IDC_UP);
  EXPECT_EQ(list.GetCurSel(), 0);
  Command(CSetColumnDlg::IDC_UP);  // at the top: nothing
  list.SetCheck(0, BST_CHECKED);
  EXPECT_EQ(Items(), "B+1 C+2 A+0 ");
  // Called without SavePage, whose pump would hide that the notice is still waiting in the queue.
  page->SaveSetting();
  EXPECT_TRUE(columns.pages.empty()) << "posted, not sent";
  hl::pump();
  // The indexes of the checked rows from top to bottom: B is 1, C is 2, A is 0.
  EXPECT_EQ(Stored(), "1∧2∧0∧");
  EXPECT_EQ(columns.pages, std::vector<WPARAM>{12});
  // a second save has nothing new
  page->SaveSetting();
  hl::pump();
  EXPECT_EQ(columns.pages.size(), 1u);
  // down on the last does nothing
  list.SetCurSel(2);
  Command(CSetColumnDlg::IDC_DOWN);
  EXPECT_EQ(Items(), "B+1 C+2 A+0 ");
}

TEST_F(Columns, RestoreDefaultWritesOnlyWhatDiffersFromTheLoadedText) {
  struct Case {
    const char* user;
    const char* def;
    const char* written;  // "<same>": the file keeps its text
  } cases[] = {{"2∧0∧", "0∧1∧", "0∧1∧"}, {"0∧1∧", "0∧1∧", "<same>"}};
  // In the first case the default differs from the loaded text, so it is written and announced
  // once. In the second it equals the loaded text and nothing happens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    ListFile(std::string(kNames) + "UserColumnIndexs=" + c.user + "\r\nDefaultColumnIndexs=" + c.def + "\r\n");
    const std::string before = ReadFile("Setting/List/T.ini");
    // The receiver lives through both rounds, so the notices of the round before must go.
    columns.pages.clear();
    OpenPage();
    Command(CSetColumnDlg::IDC_DEFAULT);
    // Restoring the default changes only the rows. The stored text stays as loaded, because the
    // save compares against it.
    EXPECT_EQ(page->GetStoredText(), c.user);
    page->SaveSetting();
    hl::pump();
    if (std::string(c.written) == "<same>") {
      EXPECT_EQ(ReadFile("Setting/List/T.ini"), before);
      EXPECT_TRUE(columns.pages.empty());
    } else {
      EXPECT_EQ(Stored(), c.written);
      EXPECT_EQ(columns.pages.size(), 1u);
    }
    Close(page);
  }
}

TEST_F(Columns, StoredTextWithoutItsLastSeparatorIsRewrittenAtTheFirstSave) {
  // The rows are the same as for "2∧0∧", but the save compares texts. It builds "2∧0∧", which
  // differs from "2∧0", so the file is written although the user changed nothing.
  ListFile(std::string(kNames) + "UserColumnIndexs=2∧0\r\n");
  OpenPage();
  EXPECT_EQ(Items(), "C+2 A+0 B-1 ");
  page->SaveSetting();
  hl::pump();
  EXPECT_EQ(Stored(), "2∧0∧");
  EXPECT_EQ(columns.pages, std::vector<WPARAM>{12});
}

TEST_F(Columns, MustShowColumnsStayChecked) {
  // The flags go by column index: A has 1 and must show, B has 0 and is free, C has none.
  ListFile(std::string(kNames) + "UserColumnIndexs=0∧1∧2∧\r\nShowFlag=1∧0∧\r\n");
  OpenPage();
  MyCheckListBox& list = page->GetList();
  // the user unchecks A (must show): refused and checked again
  list.SetCurSel(0);
  list.SetCheck(0, BST_UNCHECKED);
  // The check is set from code, so the LBN_SELCHANGE that makes the page examine the row is sent
  // by hand.
  std::string text = Answered([&] { Command(CSetColumnDlg::IDC_COLUMNS, LBN_SELCHANGE); });
  EXPECT_NE(text.find("该项是必选项，不能去掉"), std::string::npos) << text;
  EXPECT_EQ(list.GetCheck(0), BST_CHECKED);
  // C lies beyond the flags: not must show
  list.SetCurSel(2);
  list.SetCheck(2, BST_UNCHECKED);
  Command(CSetColumnDlg::IDC_COLUMNS, LBN_SELCHANGE);
  EXPECT_EQ(list.GetCheck(2), BST_UNCHECKED);
  text = Answered([&] { Command(CSetColumnDlg::IDC_SELECT_NONE); });
  EXPECT_NE(text.find("当中有必须显示的列！"), std::string::npos) << text;
  // B and C lose their checks; A keeps its own, which is what the box tells the user.
  EXPECT_EQ(Items(), "A+0 B-1 C-2 ");
  Command(CSetColumnDlg::IDC_SELECT_ALL);
  EXPECT_EQ(Items(), "A+0 B+1 C+2 ");
}

TEST_F(Columns, EnglishNamesUnlessEmpty) {
  ZYNS::ui_setting_mgr.SetLanguageType(1);
  struct Case {
    const char* en;
    const char* shown;
  } cases[] = {{"", "A+0 B+1 C-2 "}, {"Ae∧Be∧Ce∧", "Ae+0 Be+1 Ce-2 "}};
  // An empty AllColumnNamesEn falls back to AllColumnNames; a filled one replaces the names while
  // the indexes stay the same.
  for (const Case& c : cases) {
    ListFile(std::string(kNames) + "AllColumnNamesEn=" + c.en + "\r\nUserColumnIndexs=0∧1∧\r\n");
    OpenPage();
    EXPECT_EQ(Items(), c.shown);
    Close(page);
  }
}

TEST_F(Columns, IndexesNamingNoColumnAreSkipped) {
  // Index 7 lies past the three columns, -1 before them, and the second 1 repeats B. That leaves B
  // shown, with A and C after it in index order, and the save writes just "1∧".
  ListFile(std::string(kNames) + "UserColumnIndexs=7∧1∧-1∧1∧\r\n");
  OpenPage();
  EXPECT_EQ(Items(), "B+1 A-0 C-2 ");
  page->SaveSetting();
  hl::pump();
  EXPECT_EQ(Stored(), "1∧");
}

TEST_F(Columns, ListWithoutNamesShowsAnEmptyPageThatRefusesToBeLeft) {
  // "T" has a file without column names, "Missing" has no file at all. Both must end in the same
  // empty page.
  for (const char* list : {"T", "Missing"}) {
    SCOPED_TRACE(list);
    ListFile("UserColumnIndexs=0∧\r\n");
    OpenPage(list);
    EXPECT_EQ(page->GetList().GetCount(), 0);
    // Starts as true, so that false can only come from CheckInput.
    bool ok = true;
    const std::string text = Answered([&] { ok = page->CheckInput(); });
    EXPECT_FALSE(ok);
    EXPECT_NE(text.find("请至少选中一项！"), std::string::npos) << text;
    Close(page);
  }
}

TEST_F(Columns, MoveWithoutSelectionShowsTheTip) {
  ListFile(std::string(kNames) + "UserColumnIndexs=0∧\r\n");
  OpenPage();
  page->GetList().SetCurSel(-1);
  const std::string text = Answered([&] { Command(CSetColumnDlg::IDC_DOWN); });
  EXPECT_NE(text.find("当前没有选中项！"), std::string::npos) << text;
  EXPECT_EQ(Items(), "A+0 B-1 C-2 ");
  EXPECT_TRUE(Shot(page->m_hWnd, "options_column_page"));
}

}  // namespace
}  // namespace options_test
