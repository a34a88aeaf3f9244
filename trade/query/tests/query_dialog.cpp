// The query dialog base under the headless display: a test query over List\TestQuery.ini and a
// definition in QueryFrame.ini, filled from a captured 600200 answer of the trading peer.
#include <gtest/gtest.h>
#include <plat/afx_menu.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <filesystem>
#include <fstream>

#include "CharsetConvert.h"
#include "CodeTableMgr.h"
#include "HttpComm.h"
#include "OrderTrans.h"
#include "QueryBaseDlg.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "query_fixture.h"

namespace {

namespace hl = plat::headless;
using zyquery::QueryDef;

// Exercises the query dialog base through a small subclass that needs no server. TestQueryDlg adds
// label and input pairs while the dialog is being set up, and its DoQuery takes the rows of a
// captured answer, finds each shown column's field by id, formats the value and puts it into the
// list. It also records calls and states in public members, which the tests read. The fixture
// writes the definition and code table first, and Open sets the pair count and label width before
// Create, because the pairs are built during it.
const UINT kTemplate = 902;
const int kColumnPage = 1401;

}  // namespace

// Rectangles in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << " - " << r.right << "," << r.bottom << ")";
}

namespace {

// Its own address finds the module that the template is added under.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

// The rows of the captured answer (GBK, as the transport hands them over).
CResultNode CapturedRows() {
  // Read as binary so the bytes reach the converter unchanged; the file is UTF-8 and the packet
  // decoder is given the converted ANSI text.
  std::ifstream in(std::filesystem::path(ZY_SOURCE_DIR) / "trade/query/tests/data/rsp600200.json", std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), {});
  ZYNS::CCharsetConvert conv(utf8.c_str(), ZYNS::CCharsetConvert::TYPE_UTF8);
  CRspJsonPacket pkt;
  EXPECT_TRUE(pkt.Decode(conv.Ansi()));
  Rsp600200 rsp;
  JsonToStruct(rsp, pkt);
  return rsp.rows;
}

class TestQueryDlg : public CQueryBaseDlg {
 public:
  // The list name leads to Setting/List/TestQuery.ini, and the setting id decides which
  // columns-changed messages the dialog acts on.
  explicit TestQueryDlg(CWnd* parent) : CQueryBaseDlg(kTemplate, parent) {
    SetListName("TestQuery");
    SetColumnSettingId(kColumnPage);
  }
  void InitQueryDlg() override {
    for (int i = 0; i < pairs; ++i) {
      auto label = std::make_unique<CStatic>();
      auto input = std::make_unique<CEdit>();
      const std::string text = "条件" + std::to_string(i + 1);
      // One label can be made 120 wide instead of 90, to see whether the layout keeps a control's
      // own width.
      label->Create(text.c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 0, i == wideLabel ? 120 : 90, 20), this, 1200 + i);
      input->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 22), this, 1300 + i);
      // The base gets plain pointers. The objects stay owned by the vectors below, and moving a
      // unique_ptr does not move the control it points to.
      AddConditionItem(label.get(), input.get(), false);
      labels.push_back(std::move(label));
      inputs.push_back(std::move(input));
    }
    // Called last, so the pairs are already registered when the base does its own part.
    CQueryBaseDlg::InitQueryDlg();
  }
  void DoQuery() override {
    ++queries;
    // Noted in the middle of the query, the one moment when the button is expected to be off.
    enabledDuringQuery = m_btnQuery.IsWindowEnabled() != FALSE;
    if (clickDuringQuery) {
      CRect r;
      m_btnQuery.GetWindowRect(&r);
      hl::click(r.CenterPoint().x, r.CenterPoint().y);  // handled after this query returns
    }
    const CResultNode rows = CapturedRows();
    for (int r = 0; r < rows.GetItemCount(); ++r) {
      m_list.InsertItemWithData(r, 0);
      for (int c = 0; c < m_list.GetHeaderCtrl()->GetItemCount(); ++c) {
        // The loop follows the columns shown, so a changed column choice changes what is filled
        // without touching this code.
        const std::string id = m_list.GetColumnID(c);
        std::string value = rows.GetSubCell(r, columnOfField(id));
        // Cell 1 of the row is inst_id; it is passed along as the instrument the value belongs to.
        FormatCell(value, id, rows.GetSubCell(r, 1));
        m_list.SetItemTextByID(r, id, value.c_str());
      }
    }
  }
  void MoveList(int cx, int cy, int top) override {
    listTop = top;
    // Keeps the margin at both sides and the bottom: at 500 by 320 with top 85 the list covers 10
    // to 490 and 85 to 310. The check guards against a layout that arrives while the list has no
    // window.
    if (::IsWindow(m_list.m_hWnd)) m_list.MoveWindow(m_nMarginLeft, top, cx - 2 * m_nMarginLeft, cy - top - m_nMarginLeft);
  }
  void AddListMenuItems(CMenu* menu) override {
    menu->AppendMenu(MF_STRING, 206, "设置显示列");
    menu->AppendMenu(MF_STRING, 207, "导出Excel");
  }
  void OnListDblClk(int index) override { doubleClicked.push_back(index); }

  // The position of a field in the answer's rows.
  static int columnOfField(const std::string& id) {
    // The order is that of the cells in the captured rows and has to match it.
    static const char* const kFields[] = {"exch_date", "inst_id", "bs_flag", "entr_price", "entr_amount"};
    for (int i = 0; i < 5; ++i)
      if (id == kFields[i]) return i;
    return 99;  // a cell the rows do not have: the empty text
  }

  int pairs = 3;
  // The index of the label to widen; -1 matches none.
  int wideLabel = -1;
  bool clickDuringQuery = false;
  int queries = 0;
  // Starts as true, so the check for false cannot pass unless a query has really run.
  bool enabledDuringQuery = true;
  int listTop = -1;
  std::vector<int> doubleClicked;
  // These own the controls for as long as the dialog object lives, since the base holds pointers
  // to them.
  std::vector<std::unique_ptr<CStatic>> labels;
  std::vector<std::unique_ptr<CEdit>> inputs;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Sent just before a popup menu appears, with the menu in wParam. The texts are copied and the
    // menu is ended at once, as its tracking loop would otherwise wait for a choice and hang the
    // test.
    if (message == WM_INITMENUPOPUP) {
      HMENU menu = reinterpret_cast<HMENU>(wParam);
      for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        menuItems.push_back(text);
      }
      ::EndMenu();
    }
    return CQueryBaseDlg::WindowProc(message, wParam, lParam);
  }

 public:
  std::vector<std::string> menuItems;
};

class QueryDialog : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    // Registered once per process, although SetUp runs before each test.
    static const bool added = [] {
      plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 330, 220, "测试查询", 9, "宋体");
      t.add("SysListView32", "", CQueryBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 60, 330, 160);
      plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(kTemplate), t.bytes());
      return true;
    }();
    (void)added;
    // The table is global; clearing it first leaves just the two codes added here.
    gCodeTableMgr.Clear();
    gCodeTableMgr.Add("bs_flag", {"b", "买入"});
    gCodeTableMgr.Add("bs_flag", {"s", "卖出"});
    def.ids = {"exch_date", "inst_id", "bs_flag", "entr_price", "entr_amount"};
    def.titles = {"日期", "合约", "买卖", "价格", "数量"};
    def.aligns = {"0", "0", "2", "1", "1"};
    // The entries run parallel to ids: the third column shows the text of its bs_flag code and the
    // fourth is money.
    def.formats = {"", "", "FmtCode:bs_flag", "FmtMoney", ""};
    WriteDefs({def});
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
  }
  void TearDown() override {
    // The dialog is closed before its parent window, and the context forgets the handle before it
    // becomes invalid.
    Close();
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    hl::pump();
    gCodeTableMgr.Clear();
    QueryFolder::TearDown();
  }
  TestQueryDlg& Open(int pairs = 3, int wideLabel = -1) {
    dlg = std::make_unique<TestQueryDlg>(&main);
    // Both values are read while Create runs, so setting them later would have no effect on the
    // controls.
    dlg->pairs = pairs;
    dlg->wideLabel = wideLabel;
    EXPECT_TRUE(dlg->Create(kTemplate, &main));
    hl::pump();  // the first layout, posted at the template's size
    // The layout tests count on this width of 500; the second pump lets the resized layout take
    // place.
    dlg->SetWindowPos(nullptr, 0, 0, 500, 320, SWP_NOZORDER | SWP_NOACTIVATE);
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
    return *dlg;
  }
  void Close() {
    // Destroys the window while the object is alive, then frees it. A second call, from TearDown
    // after a test's own Close, is harmless.
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    hl::pump();
    dlg.reset();
  }
  CRect InDlg(CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    return r;
  }
  int Columns() { return dlg->GetList().GetHeaderCtrl()->GetItemCount(); }
  std::vector<std::string> ColumnIds() {
    std::vector<std::string> ids;
    for (int c = 0; c < Columns(); ++c) ids.push_back(dlg->GetList().GetColumnID(c));
    return ids;
  }
  std::string Cell(int row, const std::string& id) {
    return static_cast<LPCSTR>(dlg->GetList().GetItemTextByID(row, id));
  }
  // Clicks through the display at the button's centre, not by a message to the dialog, so a
  // disabled button really refuses it. The query runs later, which is why the tests pump until the
  // counter moves.
  void ClickQuery() {
    CRect r;
    dlg->GetQueryButton().GetWindowRect(&r);
    hl::click(r.CenterPoint().x, r.CenterPoint().y);
  }

  QueryDef def;
  CWnd main;
  std::unique_ptr<TestQueryDlg> dlg;
};

TEST_F(QueryDialog, ThreePairsWrapAtAClientWidthOf500) {
  TestQueryDlg& d = Open();
  CRect client;
  d.GetClientRect(&client);
  ASSERT_EQ(client.Width(), 500);
  // Margin 10, label 90, gap 10, input 100, then 20 to the next pair. The second pair ends at 430;
  // a third would run from 450 to 650, past 500, so it starts a new row 40 lower.
  EXPECT_EQ(InDlg(*d.labels[0]), CRect(10, 10, 100, 30));
  EXPECT_EQ(InDlg(*d.inputs[0]), CRect(110, 10, 210, 32));
  EXPECT_EQ(InDlg(*d.labels[1]), CRect(230, 10, 320, 30));
  EXPECT_EQ(InDlg(*d.inputs[1]), CRect(330, 10, 430, 32));
  EXPECT_EQ(InDlg(*d.labels[2]), CRect(10, 50, 100, 70));
  EXPECT_EQ(InDlg(*d.inputs[2]), CRect(110, 50, 210, 72));
  EXPECT_EQ(InDlg(d.GetQueryButton()), CRect(230, 50, 300, 75));
  // The button ends at 75 and the list begins 10 below it.
  EXPECT_EQ(d.listTop, 85);
  EXPECT_EQ(InDlg(d.GetList()), CRect(10, 85, 490, 310));
  EXPECT_STREQ(static_cast<LPCSTR>([&] { CString t; d.GetQueryButton().GetWindowText(t); return t; }()), "查询");
  // The labels were created without this style, so the dialog must have added it.
  EXPECT_TRUE(d.labels[0]->GetStyle() & SS_CENTERIMAGE);
  EXPECT_EQ(d.queries, 0);  // opening runs no query
  EXPECT_EQ(ColumnIds(), def.ids);
  zyquery::Shot(d.m_hWnd, "query_base_layout");
}

TEST_F(QueryDialog, AWiderLabelKeepsItsWidthAndMovesItsInput) {
  TestQueryDlg& d = Open(2, 0);
  // 30 wider than usual, so everything after it in the row moves right by 30.
  EXPECT_EQ(InDlg(*d.labels[0]), CRect(10, 10, 130, 30));
  EXPECT_EQ(InDlg(*d.inputs[0]), CRect(140, 10, 240, 32));
  EXPECT_EQ(InDlg(*d.labels[1]), CRect(260, 10, 350, 30));
  EXPECT_EQ(InDlg(d.GetQueryButton()), CRect(10 + 5, 50, 85, 75));  // 460 + 20 + 70 > 500
  EXPECT_EQ(d.listTop, 85);
}

TEST_F(QueryDialog, TheButtonIsOffWhileItsQueryRunsAndBackOnTheTimer) {
  TestQueryDlg& d = Open();
  d.clickDuringQuery = true;  // a second click lands while the button is off
  ClickQuery();
  ASSERT_TRUE(zyquery::PumpUntil([&] { return d.queries > 0; }, 60));
  EXPECT_FALSE(d.enabledDuringQuery);
  ASSERT_TRUE(zyquery::PumpUntil([&] { return d.GetQueryButton().IsWindowEnabled() != FALSE; }, 60));
  // Gives the click made during the query its chance to be handled, so the count of 1 below means
  // it was dropped.
  hl::pump();
  EXPECT_EQ(d.queries, 1);
  EXPECT_EQ(d.GetList().GetItemCount(), 2);
  // on again: the next click queries again, the list emptied first
  d.clickDuringQuery = false;
  ClickQuery();
  ASSERT_TRUE(zyquery::PumpUntil([&] { return d.queries == 2; }, 60));
  // The answer has two rows; four here would mean the old ones were kept.
  EXPECT_EQ(d.GetList().GetItemCount(), 2);
}

TEST_F(QueryDialog, ColumnsChangedForItsOwnPageOnly) {
  TestQueryDlg& d = Open();
  ASSERT_EQ(Columns(), 5);
  // the column page saved another choice: date, price, code
  const std::string path = ColumnFilePath("TestQuery");
  // Indexes into the full column list: 0, 3 and 2 are exch_date, entr_price and bs_flag, so the
  // order changes as well as the number.
  WritePrivateProfileStringA("Info", "UserColumnIndexs", "0∧3∧2∧", path.c_str());
  ZYNS::clibc_mgr.Broadcast(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage + 1, 0, false);
  // The direct message shows the return value, which the broadcast does not: 0 for another page's
  // id, 1 below for its own.
  EXPECT_EQ(d.SendMessage(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage + 1, 0), 0);
  EXPECT_EQ(Columns(), 5);
  EXPECT_EQ(d.queries, 0);
  ZYNS::clibc_mgr.Broadcast(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage, 0, false);
  EXPECT_EQ(ColumnIds(), (std::vector<std::string>{"exch_date", "entr_price", "bs_flag"}));
  // The dialog queries by itself after reloading its columns, since the old rows do not fit the
  // new ones.
  EXPECT_EQ(d.queries, 1);
  EXPECT_EQ(d.GetList().GetItemCount(), 2);
  EXPECT_EQ(d.SendMessage(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage, 0), 1);
  EXPECT_EQ(d.queries, 2);
  // closed: no longer subscribed
  Close();
  // No expectation follows: the dialog object is gone, and the broadcast must simply not reach it.
  ZYNS::clibc_mgr.Broadcast(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage, 0, false);
}

TEST_F(QueryDialog, AMissingColumnFileIsWrittenFromTheDefinition) {
  const std::string host = (dir / "Setting/List/TestQuery.ini").string();
  std::filesystem::remove(host);
  Open();
  ASSERT_TRUE(std::filesystem::exists(host));
  EXPECT_EQ(ColumnIds(), def.ids);
  Close();
  // Deleted a second time to show that the file is rebuilt at each opening that finds it missing.
  std::filesystem::remove(host);
  TestQueryDlg& d = Open();
  EXPECT_EQ(ColumnIds(), def.ids);  // every column, in definition order
  EXPECT_EQ(d.GetColumnFormat("bs_flag").GetDefaultText(), "bs_flag");
}

TEST_F(QueryDialog, ADefinitionWithUnequalListsLeavesTheColumnsAndQueriesStillRun) {
  std::filesystem::remove(dir / "Setting/List/TestQuery.ini");
  // Leaves five ids but four titles, which makes the definition unusable as a source for the
  // column file.
  def.titles.pop_back();
  WriteDefs({def});
  TestQueryDlg& d = Open();
  EXPECT_FALSE(std::filesystem::exists(dir / "Setting/List/TestQuery.ini"));
  EXPECT_EQ(Columns(), 0);
  EXPECT_TRUE(d.GetColumnFormats().empty());  // no column file: -1, empty map
  // With no columns the fill loop writes no cells, but the query itself still has to run.
  ClickQuery();
  ASSERT_TRUE(zyquery::PumpUntil([&] { return d.queries == 1; }, 60));
  // the same without any definition
  Close();
  WriteDefs({});
  TestQueryDlg& again = Open();
  EXPECT_EQ(Columns(), 0);
  ClickQuery();
  ASSERT_TRUE(zyquery::PumpUntil([&] { return again.queries == 1; }, 60));
}

TEST_F(QueryDialog, ContextMenuOnlyWithItsFlag) {
  TestQueryDlg& d = Open();
  // The notification is built by hand as the list would send it, which avoids depending on where a
  // right click lands.
  NMHDR nm{d.GetList().m_hWnd, CQueryBaseDlg::IDC_LIST, static_cast<UINT>(NM_RCLICK)};
  d.SendMessage(WM_NOTIFY, CQueryBaseDlg::IDC_LIST, reinterpret_cast<LPARAM>(&nm));
  EXPECT_TRUE(d.menuItems.empty());
  // Set on the open dialog, so the flag is looked at when the click arrives and not at creation.
  d.m_bListMenu = true;
  d.SendMessage(WM_NOTIFY, CQueryBaseDlg::IDC_LIST, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(d.menuItems, (std::vector<std::string>{"设置显示列", "导出Excel"}));
}

TEST_F(QueryDialog, DoubleClickOnARowOnly) {
  TestQueryDlg& d = Open();
  // The list is empty after opening; the rows to be double-clicked come from this query.
  ClickQuery();
  ASSERT_TRUE(zyquery::PumpUntil([&] { return d.queries == 1; }, 60));
  CRect row;
  ASSERT_TRUE(d.GetList().GetItemRect(1, &row, LVIR_BOUNDS));
  // The item rectangle is relative to the list, while the simulated mouse takes screen
  // coordinates.
  d.GetList().ClientToScreen(&row);
  hl::double_click(row.left + 20, row.CenterPoint().y);
  hl::pump();
  EXPECT_EQ(d.doubleClicked, (std::vector<int>{1}));
  // Row 1 is the last of the two rows, so a point 60 below it lies in the empty part of the list.
  hl::double_click(row.left + 20, row.bottom + 60);  // below the last row
  hl::pump();
  EXPECT_EQ(d.doubleClicked, (std::vector<int>{1}));
}

}  // namespace
