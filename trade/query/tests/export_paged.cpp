// The paged query dialogs against the trading-server peer: page sizes from the code table,
// the request's fields, page numbers and row numbers, the paging commands and their notices,
// empty answers, bank e-account customers, the column settings and export commands.
#include <gtest/gtest.h>
#include <plat/afx_menu.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <plat/winuser_dlg.h>

#include <filesystem>
#include <fstream>

#include "CcJSON.h"
#include "CodeTableMgr.h"
#include "InstMgr.h"
#include "PageQueryDlg.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"
#include "export_fixture.h"
#include "query_fixture.h"

// Rectangles in failure messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << " - " << r.right << "," << r.bottom << ")";
}

namespace {

namespace hl = plat::headless;
using zyquery::MainWnd;
using zyquery::Member;
using zyquery::QueryDef;

// Works a paged query dialog through its commands and checks both sides: the requests the peer
// process recorded and the rows, page entries and notices the dialog shows. StartPeer writes the
// rows to a state file, starts the peer and downloads the code table; it comes before Open, since
// the page sizes are taken from that table. Command sends a button's message and returns the
// notice text, and NewRequests gives what arrived since the last look, with the position kept in
// seen. The dialog, its parent window and the peer live in the fixture and are torn down in that
// order of dependence.
const UINT kTemplate = 903;
const int kColumnPage = 1402;

// The function's own address identifies the module that the dialog template is registered under.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

// The two overrides answer from public members, so a test can switch the conditions between
// requests and choose paging before the window is created.
class MatchFlowDlg : public CPageQueryGessDlg {
 public:
  // The list name selects the column file and is sent as query_id; the setting id is what a
  // columns-changed message is matched against.
  explicit MatchFlowDlg(CWnd* parent, const std::string& list = "AcctMatchFlow") : CPageQueryGessDlg(kTemplate, parent) {
    SetListName(list);
    SetColumnSettingId(kColumnPage);
  }
  Conditions GetConditions() override { return conditions; }
  bool HasPaging() override { return paging; }
  Conditions conditions;
  // Has to be set before Create, as Open does, because the paging bar is missing from a dialog
  // created without it.
  bool paging = true;
};

// A match-flow row of the demo market.
std::string FlowRow(int i) {
  // Even rows are Au(T+D) and odd rows Ag(T+D), so neighbouring rows need different decimals.
  const char* inst = i % 2 ? "Ag(T+D)" : "Au(T+D)";
  // Row 0 is priced "420.5", row 1 "5601" and row 12 "422.5".
  const std::string price = i % 2 ? std::to_string(5600 + i) : std::to_string(420 + i % 10) + ".5";
  // The match number tells which row of the whole flow a cell came from: M1039 is row 39, wherever
  // it is shown.
  return "{\"match_no\":\"M" + std::to_string(1000 + i) + "\",\"prod_code\":\"" + inst + "\",\"match_price\":\"" + price +
         "\",\"match_amount\":\"" + std::to_string(1 + i % 5) + "\"}";
}

class PagedQuery : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    zyexport::ClearDocs();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    // SetUp runs for each test, but the template is added once per process through this static.
    static const bool added = [] {
      plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 400, 250, "成交流水查询", 9, "宋体");
      t.add("SysListView32", "", CQueryBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 60, 400, 160);
      plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(kTemplate), t.bytes());
      return true;
    }();
    (void)added;
    WriteDefs({});
    // The num column is shown but filled in by the dialog; it never appears among the requested
    // view fields.
    WriteColumnFile("AcctMatchFlow",
                    "AllColumnIDs=num∧match_no∧prod_code∧match_price∧match_amount∧\r\n"
                    "AllColumnNames=序号∧成交号∧合约∧成交价∧数量∧\r\nAllColumnWidths=50∧100∧100∧100∧80∧\r\n"
                    "AllColumnAligns=1∧0∧0∧1∧1∧\r\nUserColumnIndexs=0∧1∧2∧3∧4∧\r\n");
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
    // The column settings command is reported to this window, which stores the page ids in
    // main.settings.
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
  }
  void TearDown() override {
    // The dialog goes first because main is its parent, and the context lets go of the handle
    // before that window is destroyed.
    Close();
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    hl::pump();
    // The code table is a global, so what this test downloaded would otherwise carry over into the
    // next one.
    gCodeTableMgr.Clear();
    QueryFolder::TearDown();
  }
  // The peer answering the flow rows of the state file; the code table downloaded from it.
  void StartPeer(int rows, const std::string& area = "", std::vector<std::string> steps = {}) {
    std::string flow;
    for (int i = 0; i < rows; ++i) flow += (i ? "," : "") + FlowRow(i);
    statePath = (dir / "state.json").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // peer starts.
    std::ofstream(statePath) << "{\"flow\":{\"AcctMatchFlow\":[" << flow << "],\"Empty\":[]}}";
    // Steps given by the caller replace the one that serves the state file; the rows argument then
    // has no effect on the answers.
    if (steps.empty()) steps = {"state:" + statePath};
    peer = std::make_unique<zytest::Peer>("trade_server.py", steps);
    ConfigurePeer(*peer);
    zytrade::SetArea(area);
    gCodeTableMgr.Clear();
    ASSERT_TRUE(gCodeTableMgr.LoadFromServer());
    // The code table download is itself a recorded request. Waiting for it and moving seen past it
    // keeps it out of the first NewRequests.
    peer->wait_count("REC ", 1);
    seen = Records().size();
  }
  MatchFlowDlg& Open(const std::string& list = "AcctMatchFlow", bool paging = true) {
    dlg = std::make_unique<MatchFlowDlg>(&main, list);
    // Set between construction and Create, since the dialog builds its controls during Create.
    dlg->paging = paging;
    EXPECT_TRUE(dlg->Create(kTemplate, &main));
    hl::pump();
    // A fixed size, so the layout test can work with exact rectangles and compare two dialogs.
    dlg->SetWindowPos(nullptr, 0, 0, 700, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
    return *dlg;
  }
  void Close() {
    // The window is destroyed and its messages drained while the object still exists. Tests may
    // call this before TearDown does; the second call finds no dialog and does nothing.
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    hl::pump();
    dlg.reset();
  }
  std::vector<zytrade::Record> Records() { return zytrade::Records(*peer); }
  // The requests sent since the last call, once at least `expected` of them have arrived.
  std::vector<zytrade::Record> NewRequests(size_t expected = 1) { return zyquery::NewRecords(*peer, seen, expected); }
  static std::string ViewFields(const zytrade::Record& r) {
    const size_t at = r.json.find("\"alm_view_field\"");
    if (at == std::string::npos) return "<none>";
    // The quoted key is 16 characters and the colon one more, so the text starts at the bracket,
    // at + 17. The length, end - at - 16, takes in the closing bracket. This relies on JSON with
    // no space after the colon.
    return r.json.substr(at + 17, r.json.find(']', at) - at - 16);
  }
  // Sends the command as its button would, answering the notice it shows (text kept).
  std::string Command(UINT id, UINT code = BN_CLICKED) {
    // Stays empty when no box appears, so comparing with "" checks that the command gave no
    // notice.
    std::string notice;
    zytrade::BoxAnswerer answer([&](HWND box) {
      notice = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      hl::press(VK_RETURN);
      return true;
    });
    // Without a paging bar the control does not exist; the message then carries a null handle.
    CWnd* ctl = dlg->GetDlgItem(id);
    // SendMessage returns after the handler has finished, so the request was made and the notice
    // closed by the time the text is returned.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl ? ctl->m_hWnd : nullptr));
    return notice;
  }
  std::vector<std::string> PageEntries() {
    std::vector<std::string> out;
    ZYNS::CBaseComboBox& c = dlg->GetPageCombo();
    for (int i = 0; i < c.GetCount(); ++i) {
      CString t;
      c.GetLBText(i, t);
      out.push_back(static_cast<LPCSTR>(t));
    }
    return out;
  }
  // Looked up by column id, so the checks hold whatever the column order is.
  std::string Cell(int row, const char* id) { return static_cast<LPCSTR>(dlg->GetList().GetItemTextByID(row, id)); }

  MainWnd main;
  std::unique_ptr<zytest::Peer> peer;
  std::unique_ptr<MatchFlowDlg> dlg;
  std::string statePath;
  // The number of peer records already accounted for; NewRequests moves it on.
  size_t seen = 0;
};

TEST_F(PagedQuery, PageSizesRequestPagesAndRowNumbers) {
  // 55 rows make three pages of 20, 20 and 15, or two of 50 and 5.
  StartPeer(55);
  MatchFlowDlg& d = Open();
  ZYNS::CBaseComboBox& sizes = d.GetPageSizeCombo();
  ASSERT_EQ(sizes.GetCount(), 2);
  EXPECT_EQ(sizes.GetItemData(0), 20u);  // 50 and 20 in the table: 20 first
  EXPECT_EQ(sizes.GetItemData(1), 50u);
  EXPECT_EQ(sizes.GetCurSel(), 0);
  // Before the first query the selector already offers page 1, which is the page the first request
  // asks for.
  EXPECT_EQ(PageEntries(), (std::vector<std::string>{"第1页"}));
  d.conditions = {{"start_date", "20261201"}, {"end_date", "20261217"}, {"start_date", "20260101"}};
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "600200");
  EXPECT_EQ(Member(sent[0], "paginal_num"), "20");
  EXPECT_EQ(Member(sent[0], "curr_page"), "1");
  EXPECT_EQ(Member(sent[0], "query_id"), "AcctMatchFlow");
  EXPECT_EQ(Member(sent[0], "oper_flag"), "1");
  EXPECT_EQ(Member(sent[0], "acct_no"), "0100000001");
  // The row number column is left out because the server has no such field.
  EXPECT_EQ(ViewFields(sent[0]), R"(["match_no","prod_code","match_price","match_amount"])");
  EXPECT_EQ(Member(sent[0], "start_date"), "20261201");  // a repeated field keeps its first value
  EXPECT_EQ(Member(sent[0], "end_date"), "20261217");
  EXPECT_EQ(PageEntries(), (std::vector<std::string>{"第1页", "第2页", "第3页"}));
  EXPECT_EQ(d.GetList().GetItemCount(), 20);
  EXPECT_EQ(Cell(0, "num"), "1");
  EXPECT_EQ(Cell(0, "match_no"), "M1000");
  // ">" asks for page 2 and numbers its rows 21 to 40
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_NEXT), "");
  sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "curr_page"), "2");
  EXPECT_EQ(d.GetPageCombo().GetCurSel(), 1);
  // Page 2 at 20 rows a page starts at (2 - 1) * 20 + 1 = 21.
  EXPECT_EQ(Cell(0, "num"), "21");
  EXPECT_EQ(Cell(19, "num"), "40");
  EXPECT_EQ(Cell(19, "match_no"), "M1039");
  // the last page: 41 to 55; ">" then says it is the last and sends nothing
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_LAST), "");
  sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "curr_page"), "3");
  EXPECT_EQ(Cell(0, "num"), "41");
  EXPECT_EQ(d.GetList().GetItemCount(), 15);
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_NEXT), "已经是末页");
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_LAST), "已经是末页");  // nothing sent: the next request is the only new one
  // a page-size change on page 3 asks for page 1 with the new size
  d.GetPageSizeCombo().SetCurSel(1);
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_PAGE_SIZE, CBN_SELCHANGE), "");
  sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "curr_page"), "1");
  EXPECT_EQ(Member(sent[0], "paginal_num"), "50");
  EXPECT_EQ(PageEntries(), (std::vector<std::string>{"第1页", "第2页"}));
  // on page 1 "<" and "|<<" say it is the first
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_PREV), "已经是首页");
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_FIRST), "已经是首页");
  // the query button asks for the page shown, not page 1
  d.GetPageCombo().SetCurSel(1);
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_PAGE, CBN_SELCHANGE), "");
  sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "curr_page"), "2");
  // With 50 rows a page the second page starts at 51.
  EXPECT_EQ(Cell(0, "num"), "51");
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "curr_page"), "2");
  hl::pump();
  zyquery::Shot(d.m_hWnd, "query_paged_page2");
}

TEST_F(PagedQuery, EachPriceTakesTheDecimalsOfItsRowsInstrument) {
  QueryDef def;
  def.name = "AcctMatchFlow";
  def.ids = {"num", "match_no", "prod_code", "match_price", "match_amount"};
  def.titles = {"序号", "成交号", "合约", "成交价", "数量"};
  def.aligns = {"1", "0", "0", "1", "1"};
  def.formats = {"", "", "", "FmtPrice", ""};
  // The price format is given by the query definition, so it has to be written before the dialog
  // opens.
  WriteDefs({def});
  StartPeer(4);
  ASSERT_TRUE(gInstMgr.LoadFromServer());  // Au(T+D) ticks 0.01, Ag(T+D) 1
  // The instrument download is the second recorded request; seen is moved past it so that the
  // query counts as the one new request.
  peer->wait_count("REC ", 2);
  seen = Records().size();
  MatchFlowDlg& d = Open();
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  ASSERT_EQ(NewRequests().size(), 1u);
  ASSERT_EQ(d.GetList().GetItemCount(), 4);
  EXPECT_EQ(Cell(0, "prod_code"), "Au(T+D)");
  // A tick of 0.01 gives two decimals, so "420.5" gains a zero; a tick of 1 gives none, and 5601
  // is shown as "5,601".
  EXPECT_EQ(Cell(0, "match_price"), "420.50");
  EXPECT_EQ(Cell(1, "prod_code"), "Ag(T+D)");
  EXPECT_EQ(Cell(1, "match_price"), "5,601");
  // the same rows under a query name whose rows carry no instrument for the price format
  Close();
  WriteColumnFile("acctmatchflow", "AllColumnIDs=prod_code∧match_price∧\r\nAllColumnNames=合约∧成交价∧\r\n"
                                   "UserColumnIndexs=0∧1∧\r\n");
  def.name = "acctmatchflow";
  def.ids = {"prod_code", "match_price"};
  def.titles = {"合约", "成交价"};
  def.aligns = {"0", "1"};
  def.formats = {"", "FmtPrice"};
  WriteDefs({def});
  MatchFlowDlg& other = Open("acctmatchflow");
  // FillRow writes into an existing item, so the row is inserted first. No request is involved
  // here: the cells come from the text built below, in view field order.
  other.GetList().InsertItem(0, "");
  other.FillRow(CResultNode(std::string("Ag(T+D)") + RESULT_SEP_LEVEL0 + "5601" + RESULT_SEP_LEVEL0, 0), 0);
  EXPECT_NE(Cell(0, "match_price"), "5,601") << Cell(0, "match_price");  // no instrument: not its decimals
  // TearDown does not clear the instruments, so the test does it itself.
  gInstMgr.Clear();
}

TEST_F(PagedQuery, TheBarUnderTheListOnlyWithPaging) {
  StartPeer(3);
  MatchFlowDlg& d = Open();
  // Window rectangles come in screen coordinates; the layout is stated in the dialog's own.
  auto inDlg = [&](UINT id) {
    CRect r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    return r;
  };
  CRect c;
  d.GetClientRect(&c);
  // The bar is 25 high and starts 30 above the bottom, leaving 5 below it; the list ends another 5
  // above the bar.
  const int y = c.Height() - 30;
  EXPECT_EQ(inDlg(CPageQueryBaseDlg::IDC_FIRST), CRect(10, y, 50, y + 25));
  EXPECT_EQ(inDlg(CPageQueryBaseDlg::IDC_LAST), CRect(160, y, 200, y + 25));
  EXPECT_EQ(inDlg(CPageQueryBaseDlg::IDC_PAGE).left, 210);
  EXPECT_EQ(inDlg(CPageQueryBaseDlg::IDC_PAGE_SIZE).left, 330);
  EXPECT_EQ(inDlg(CPageQueryBaseDlg::IDC_COLUMNS), CRect(450, y, 560, y + 25));
  EXPECT_EQ(inDlg(CPageQueryBaseDlg::IDC_EXPORT), CRect(570, y, 680, y + 25));
  EXPECT_EQ(inDlg(CQueryBaseDlg::IDC_LIST), CRect(10, 45, c.Width() - 10, c.Height() - 35));
  // The reference d is dangling from here on; the second dialog gets its own name.
  Close();
  MatchFlowDlg& plain = Open("AcctMatchFlow", false);
  // The loop counts through the ids from IDC_FIRST to IDC_EXPORT, so it depends on their numbers
  // running in this order.
  for (UINT id = CPageQueryBaseDlg::IDC_FIRST; id <= CPageQueryBaseDlg::IDC_EXPORT; ++id)
    EXPECT_EQ(plain.GetDlgItem(id), nullptr) << id;
  CRect l;
  plain.GetList().GetWindowRect(&l);
  plain.ScreenToClient(&l);
  // c was measured on the first dialog and still applies, because Open gives both the same size.
  // Without a bar the list reaches down to the 10 pixel margin.
  EXPECT_EQ(l, CRect(10, 45, c.Width() - 10, c.Height() - 10));
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  const auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "paginal_num"), "0");  // no selectors: 0 and page 0
  EXPECT_EQ(Member(sent[0], "curr_page"), "0");
}

TEST_F(PagedQuery, AnAnswerWithoutRowsSaysSoAndPagingWithoutRowsDoesNothing) {
  StartPeer(0);
  MatchFlowDlg& d = Open();
  EXPECT_EQ(Command(CPageQueryBaseDlg::IDC_NEXT), "");  // no rows yet: nothing at all
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "查询数据为空");
  const auto sent = NewRequests();
  // A single request, from the query button: the ">" before it sent nothing.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Member(sent[0], "curr_page"), "1");
  EXPECT_EQ(d.GetList().GetItemCount(), 0);
  EXPECT_EQ(PageEntries(), (std::vector<std::string>{"第1页"}));  // the answer's page numbers
}

TEST_F(PagedQuery, PageCountZeroLeavesTheSelectorEmptyAndTheNextQueryAsksForPage0) {
  // The scripted answer contradicts itself on purpose of the test: one row, but a page count of 0.
  StartPeer(0, "",
            {"fixture", "next", "body:{\"rsp_code\":\"ZY0000\",\"rsp_msg\":\"ok\",\"data\":{\"paginal_num\":\"20\",\"curr_page\":\"1\","
             "\"page_count\":\"0\",\"alm_result\":[[\"M1\",\"Au(T+D)\",\"420.5\",\"1\"]]}}"});
  MatchFlowDlg& d = Open();
  // The notice about empty data depends on the rows and not on the page count, so none appears
  // here.
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  EXPECT_TRUE(PageEntries().empty());
  EXPECT_EQ(d.GetList().GetItemCount(), 1);
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  // Both queries are collected together; the second is the one sent with an empty selector.
  const auto sent = NewRequests(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Member(sent[1], "curr_page"), "0");
}

TEST_F(PagedQuery, ABankEAccountCustomerHasTwentyRowsAndTheSpdForm) {
  StartPeer(25, "spd");
  MatchFlowDlg& d = Open();
  ZYNS::CBaseComboBox& sizes = d.GetPageSizeCombo();
  // The code table is downloaded here as well, yet its size of 50 is not offered to this customer.
  ASSERT_EQ(sizes.GetCount(), 1);
  CString text;
  sizes.GetLBText(0, text);
  EXPECT_STREQ(static_cast<LPCSTR>(text), "每页 20 条记录");
  EXPECT_EQ(sizes.GetItemData(0), 20u);
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  const auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].exch_code, "6002000");
  EXPECT_EQ(Member(sent[0], "oper_flag"), "2");
  // 25 rows at 20 a page make two pages.
  EXPECT_EQ(PageEntries(), (std::vector<std::string>{"第1页", "第2页"}));
  EXPECT_EQ(d.GetList().GetItemCount(), 20);
}

TEST_F(PagedQuery, ColumnsChangedAskForTheNewViewFields) {
  StartPeer(5);
  MatchFlowDlg& d = Open();
  // Changes the file the way a saved column choice would: indexes 0, 2 and 3 are num, prod_code
  // and match_price.
  WritePrivateProfileStringA("Info", "UserColumnIndexs", "0∧2∧3∧", ColumnFilePath("AcctMatchFlow").c_str());
  EXPECT_EQ(d.SendMessage(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage + 1, 0), 0);  // no request
  // The broadcast alone makes the dialog reload its columns and query again, with no click.
  ZYNS::clibc_mgr.Broadcast(CQueryBaseDlg::WM_OPTION_COLUMNS_CHANGED, kColumnPage, 0, false);
  const auto sent = NewRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(ViewFields(sent[0]), R"(["prod_code","match_price"])");
  // Three columns are shown although two fields were requested, since num is filled in locally.
  EXPECT_EQ(d.GetList().GetHeaderCtrl()->GetItemCount(), 3);
  EXPECT_EQ(Cell(0, "prod_code"), "Au(T+D)");
  EXPECT_EQ(Cell(0, "match_price"), "420.5");
}

TEST_F(PagedQuery, RowValuesByTheirLastFieldAndShortRows) {
  StartPeer(0);
  // The user order 0, 1, 0 shows prod_code twice, at positions 0 and 2, with x between them.
  WriteColumnFile("Dup", "AllColumnIDs=prod_code∧x∧\r\nAllColumnNames=合约∧X∧\r\nUserColumnIndexs=0∧1∧0∧\r\n");
  MatchFlowDlg& d = Open("Dup");
  ASSERT_EQ(d.GetViewFields().GetItemCount(), 3);
  // A separator follows each cell, the last one included.
  const CResultNode row(std::string("a") + RESULT_SEP_LEVEL0 + "b" + RESULT_SEP_LEVEL0 + "c" + RESULT_SEP_LEVEL0, 0);
  EXPECT_EQ(d.FindRowValue(row, "prod_code"), "c");  // the last of the two positions
  EXPECT_EQ(d.FindRowValue(row, "x"), "b");
  EXPECT_EQ(d.FindRowValue(row, "none"), "");
  const CResultNode shortRow(std::string("a") + RESULT_SEP_LEVEL0, 0);
  // The row has a cell at position 0, but the lookup goes to the last position, 2, and does not
  // fall back to the first.
  EXPECT_EQ(d.FindRowValue(shortRow, "prod_code"), "");  // beyond the row's cells
  EXPECT_EQ(d.FindRowValue(shortRow, "x"), "");
  Close();
  MatchFlowDlg& flow = Open();
  flow.GetList().InsertItem(0, "");
  // The first cell goes to match_no and not to num, because a row's cells follow the view fields.
  flow.FillRow(CResultNode(std::string("M1") + RESULT_SEP_LEVEL0 + "Au(T+D)" + RESULT_SEP_LEVEL0, 0), 0);
  EXPECT_EQ(Cell(0, "match_no"), "M1");
  EXPECT_EQ(Cell(0, "prod_code"), "Au(T+D)");
  EXPECT_EQ(Cell(0, "match_price"), "");  // missing cells stay empty
  EXPECT_EQ(Cell(0, "match_amount"), "");
}

TEST_F(PagedQuery, ColumnSettingsAndExportCommandsAndTheirMenu) {
  StartPeer(3);
  MatchFlowDlg& d = Open();
  CMenu menu;
  menu.CreatePopupMenu();
  d.AddListMenuItems(&menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  char text[64] = {};
  ::GetMenuStringA(menu.GetSafeHmenu(), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "设置显示列");
  EXPECT_EQ(menu.GetMenuItemID(1), 207u);
  Command(CPageQueryBaseDlg::IDC_COLUMNS);
  // The dialog passes its setting id to the main window and opens nothing itself.
  EXPECT_EQ(main.settings, (std::vector<WPARAM>{kColumnPage}));
  EXPECT_EQ(Command(CQueryBaseDlg::IDC_QUERY), "");
  ASSERT_EQ(d.GetList().GetItemCount(), 3);
  // A menu command has no control handle, so lParam is 0; the export must not depend on it.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CPageQueryBaseDlg::IDC_EXPORT, 0), 0);  // from the menu
  const auto books = zyexport::Books();
  ASSERT_EQ(books.size(), 1u);
  const auto m = zyexport::ReadBack(books[0]);
  EXPECT_EQ(m.count("sheet AcctMatchFlow"), 1u);
  // Row 1 holds the titles and column A the row numbers, so the first match number is in B2.
  EXPECT_EQ(zyexport::Field(m.at("cell AcctMatchFlow B2"), 0), "'M1000'");
  EXPECT_EQ(zyexport::Field(m.at("cell AcctMatchFlow A1"), 0), U8("'序号'"));
}

}  // namespace
