// The favourites page in the options window: the two lists, ">", "<", the moves and the save of
// VAVOptional.ini with the reload and sel_inst_change.
#include <memory>
#include <string>
#include <vector>

#include "ClientBroadcastMgr.h"
#include "GlobalMsg.h"
#include "OptionSelInstDlg.h"
#include "OptionSettingDlg.h"
#include "SelInstMgr.h"
#include "ZYControlsApp.h"
#include "main_fixture.h"

namespace main_test {
namespace {

using zytrade::BoxAnswerer;

// Counts the broadcasts that reach a subscribed window, which shows how often a save announced
// itself.
class Counter : public CWnd {
 public:
  int got = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == global_msg::sel_inst_change) ++got;
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class Favourites : public MainFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    ASSERT_TRUE(counter.CreateEx(0, nullptr, "counter", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The subscription needs a live handle, so it follows CreateEx, and TearDown removes it before
    // the window is destroyed.
    ZYNS::clibc_mgr.Subscribe(global_msg::sel_inst_change, counter.m_hWnd);
  }
  void TearDown() override {
    ZYNS::clibc_mgr.Unsubscribe(global_msg::sel_inst_change, counter.m_hWnd);
    counter.DestroyWindow();
    MainFolder::TearDown();
  }
  // Starts the server script, logs in, opens the trade main window and asks it for page 4. The
  // options window is then looked up in the registry under 22. A failed step gives nullptr, which
  // each test checks before it uses the page.
  COptionSelInstDlg* OpenPage() {
    peer = std::make_unique<zytest::Peer>("trade_server.py",
                                          std::vector<std::string>{"set:U80101:no_affirm_rpt_num=0"});
    LogIn(*peer);
    CTradeMainDlg* main = Open();
    if (!main) return nullptr;
    main->SendMessage(global_msg::list_column_setting, 4, 0);
    CWndInfo* info = main->GetRegistry().Find(22);
    auto* dlg = info ? dynamic_cast<COptionSettingDlg*>(info->GetWndPtr()) : nullptr;
    return dlg ? dynamic_cast<COptionSelInstDlg*>(dlg->GetCurrentPage()) : nullptr;
  }
  // The codes from top to bottom, each followed by a blank, so one string compares both content
  // and order.
  static std::string Codes(ZYNS::CMulLanListCtl& list) {
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i) out += std::string(list.GetItemTextByID(i, "instID").GetString()) + " ";
    return out;
  }
  static void Select(ZYNS::CMulLanListCtl& list, std::vector<int> rows) {
    // Clears the old selection first, so the given rows are the whole selection; an empty vector
    // leaves no row selected.
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
  }
  static void Press(COptionSelInstDlg* page, UINT id) {
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(page->m_hWnd, id));
    // Lets posted messages run before the caller looks at the lists.
    hl::pump();
  }
  std::string StoredIds() {
    char buf[300] = {};
    ::GetPrivateProfileStringA("info", "AllColumnIDs", "<none>", buf, sizeof buf, gSettingMgr.GetIniFile("VAVOptional").c_str());
    return buf;
  }
  std::string Indexes(const char* key) {
    char buf[300] = {};
    ::GetPrivateProfileStringA("info", key, "<none>", buf, sizeof buf, gSettingMgr.GetIniFile("VAVOptional").c_str());
    return buf;
  }
  // Runs act answering the box it shows; the box's text.
  static std::string Answered(const std::function<void()>& act) {
    std::string text;
    {
      // The answerer must exist before act runs, because act stays inside the box until it is
      // closed. The inner block ends it before the text is returned.
      BoxAnswerer a([&text](HWND box) {
        text = BoxText(box);
        BoxAnswerer::Click(box, IDOK);
        return true;
      });
      act();
    }
    return text;
  }
  std::unique_ptr<zytest::Peer> peer;
  Counter counter;
};

// One long walk in which each step starts from the lists the step before has left, so a change in
// the middle shifts the expected rows further down.
TEST_F(Favourites, ListsAddRemoveAndSave) {
  COptionSelInstDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsWindowVisible());
  EXPECT_FALSE(page->IsModified()) << "nothing changed yet";
  // the left list in the instrument table's order without the favourites
  const std::string left = Codes(page->GetLeft());
  EXPECT_EQ(Codes(page->GetRight()), "Au(T+D) Au99.99 Ag(T+D) ");
  for (const char* fav : {"Au(T+D)", "Au99.99", "Ag(T+D)"})
    EXPECT_EQ(COptionSelInstDlg::FindRow(fav, page->GetLeft()), -1) << left;
  ASSERT_EQ(page->GetLeft().GetItemCount(), 2);
  // The two codes are read from the list instead of being written out, so the test does not depend
  // on how the instrument table orders them.
  const std::string first = page->GetLeft().GetItemTextByID(0, "instID").GetString();
  const std::string second = page->GetLeft().GetItemTextByID(1, "instID").GetString();
  hl::pump();
  EXPECT_TRUE(hl::capture_window(page->GetParent()->m_hWnd, ShotsDir() + "/options_favourites.png"));

  // ">" appends the selected rows in their left order
  Select(page->GetLeft(), {0, 1});
  Press(page, COptionSelInstDlg::IDC_ADD);
  // The three favourites keep their places and the two new ones follow at the end.
  EXPECT_EQ(Codes(page->GetRight()), "Au(T+D) Au99.99 Ag(T+D) " + first + " " + second + " ");
  EXPECT_EQ(page->GetLeft().GetItemCount(), 0);
  // "<" puts a favourite at the top of the left list
  Select(page->GetRight(), {1});
  Press(page, COptionSelInstDlg::IDC_REMOVE);
  // The left list was emptied by ">", so the returned code stands there alone.
  EXPECT_EQ(Codes(page->GetLeft()), "Au99.99 ");
  Select(page->GetRight(), {});
  // Without a selected row "<" asks for one in a box, which has to be answered for the test to go
  // on.
  EXPECT_NE(Answered([&] { Press(page, COptionSelInstDlg::IDC_REMOVE); }).find("请选择需要删除的品种"), std::string::npos);
  // up on the first and down on the last do nothing
  const std::string before = Codes(page->GetRight());
  // The moves go by the selection mark, not by the selected state that ">" and "<" use.
  page->GetRight().SetSelectionMark(0);
  Press(page, COptionSelInstDlg::IDC_UP);
  page->GetRight().SetSelectionMark(page->GetRight().GetItemCount() - 1);
  Press(page, COptionSelInstDlg::IDC_DOWN);
  EXPECT_EQ(Codes(page->GetRight()), before);
  // With Au99.99 gone the rows are Au(T+D), Ag(T+D) and the two added ones. Up on row 1 swaps the
  // first two, and the mark follows to row 0.
  page->GetRight().SetSelectionMark(1);
  Press(page, COptionSelInstDlg::IDC_UP);
  EXPECT_EQ(page->GetRight().GetItemTextByID(0, "instID"), CString("Ag(T+D)"));
  EXPECT_EQ(page->GetRight().GetSelectionMark(), 0);
  page->GetRight().SetSelectionMark(-1);
  EXPECT_NE(Answered([&] { Press(page, COptionSelInstDlg::IDC_DOWN); }).find("当前没有选中项！"), std::string::npos);

  // each save writes the file, reloads and broadcasts, also without a change
  for (int n = 1; n <= 2; ++n) {
    page->SaveSetting();
    // The broadcast is still queued here, so the count is that of the rounds before: 0 in the
    // first, 1 in the second.
    EXPECT_EQ(counter.got, n - 1) << "posted";
    hl::pump();
    EXPECT_EQ(counter.got, n);
  }
  EXPECT_EQ(StoredIds(), "Ag(T+D)∧Au(T+D)∧" + first + "∧" + second + "∧");
  // Both index values simply number the favourites from 0, so four codes give 0 to 3.
  EXPECT_EQ(Indexes("DefaultColumnIndexs"), "0∧1∧2∧3∧");
  EXPECT_EQ(Indexes("UserColumnIndexs"), "0∧1∧2∧3∧");
  std::vector<InsInfo> reloaded;
  // Asks the manager, not the file, which shows that the save has reloaded it.
  gSelInstMgr.GetInstList(reloaded, 1, MARKET_NONE);
  ASSERT_EQ(reloaded.size(), 4u);
  EXPECT_EQ(reloaded[0].strCode, "Ag(T+D)");

  // no favourites: three empty values
  Select(page->GetRight(), {0, 1, 2, 3});
  Press(page, COptionSelInstDlg::IDC_REMOVE);
  page->SaveSetting();
  hl::pump();
  EXPECT_EQ(StoredIds(), "");
  EXPECT_EQ(Indexes("DefaultColumnIndexs"), "");
  EXPECT_EQ(Indexes("UserColumnIndexs"), "");
}

TEST_F(Favourites, AddSkipsARowAlreadyAFavouriteAndUnknownFavouritesDropOut) {
  // The literal is broken after "\xC4" because a hex escape takes in all hex digits that follow;
  // joined with "1" it would be read as \xC41.
  WriteFile("Setting/VAVOptional.ini",
            "[info]\r\nAllColumnIDs=Au(T+D)\xA1\xC4" "Gone\xA1\xC4\r\nUserColumnIndexs=0\xA1\xC4" "1\xA1\xC4\r\n");
  // The file was written after the fixture's setup, so the manager must read it again before the
  // page is opened.
  gSelInstMgr.Reload();
  COptionSelInstDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // "Gone" matches no instrument and gets no row.
  EXPECT_EQ(Codes(page->GetRight()), "Au(T+D) ");
  // a left row whose code is already a favourite stays, the walk goes on
  ProdCodeInfo dup;
  dup.insInfo = InsInfo("Au(T+D)", 1);
  dup.strName = "黄金延期";
  // Put in by hand, since the page leaves favourites out of the left list. The duplicate is now
  // row 0 and a free instrument is row 1.
  COptionSelInstDlg::InsertRow(page->GetLeft(), dup, 0);
  const int count = page->GetLeft().GetItemCount();
  Select(page->GetLeft(), {0, 1});
  const std::string moved = page->GetLeft().GetItemTextByID(1, "instID").GetString();
  Press(page, COptionSelInstDlg::IDC_ADD);
  EXPECT_EQ(Codes(page->GetRight()), "Au(T+D) " + moved + " ");
  // Two rows were selected but one moved, so the list is shorter by exactly one.
  EXPECT_EQ(page->GetLeft().GetItemCount(), count - 1);
  EXPECT_EQ(page->GetLeft().GetItemTextByID(0, "instID"), CString("Au(T+D)"));
  page->SaveSetting();
  hl::pump();
  // The save writes the rows of the right list, so "Gone" disappears from the file as well.
  EXPECT_EQ(StoredIds(), "Au(T+D)∧" + moved + "∧");
}

TEST_F(Favourites, DoubleClicksMoveTheRowAndBesideTheRowsNothing) {
  COptionSelInstDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  hl::pump();
  // Gives a point inside a row, 20 pixels from its left edge and at half its height. It is turned
  // into screen coordinates because the simulated mouse works with those.
  auto rowPoint = [](ZYNS::CMulLanListCtl& list, int row) {
    CRect r;
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    CPoint p(r.left + 20, r.CenterPoint().y);
    list.ClientToScreen(&p);
    return p;
  };
  // Read before the double click, which takes the row out of the left list.
  const std::string first = page->GetLeft().GetItemTextByID(0, "instID").GetString();
  CPoint p = rowPoint(page->GetLeft(), 0);
  hl::double_click(p.x, p.y);
  hl::pump();
  EXPECT_EQ(Codes(page->GetRight()), "Au(T+D) Au99.99 Ag(T+D) " + first + " ");
  // below the last row of the favourites: nothing
  CRect client;
  page->GetRight().GetClientRect(&client);
  // Five pixels above the lower edge, which is below the four rows.
  CPoint below(client.left + 20, client.bottom - 5);
  page->GetRight().ClientToScreen(&below);
  hl::double_click(below.x, below.y);
  hl::pump();
  EXPECT_EQ(page->GetRight().GetItemCount(), 4);
  p = rowPoint(page->GetRight(), 0);
  hl::double_click(p.x, p.y);
  hl::pump();
  // The first favourite has left the right list and, as with "<", stands at the top of the left
  // one.
  EXPECT_EQ(Codes(page->GetRight()), "Au99.99 Ag(T+D) " + first + " ");
  EXPECT_EQ(page->GetLeft().GetItemTextByID(0, "instID"), CString("Au(T+D)"));
}

}  // namespace
}  // namespace main_test
