// The quote-list page in a pane of a test main window, logged in to the quote test server:
// the requests it sends for each user step as the server recorded them, what the server's
// answers and pushes show, the favourites, a second subscriber, a server restart, a market
// merge that removed listed contracts and replies that do not fit.
#include <QuoteText.h>
#include <scribex.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "page_host.h"

using namespace ltest;
using namespace page_test;

namespace {

class PageServer : public PageFolder {
 protected:
  void TearDown() override {
    pane.reset();
    PageFolder::TearDown();
  }
  bool Connect(zytest::Peer& p) {
    ReleaseZYQuoteDll();
    StartAt(p.port(), main);
    return qtest::pump_loop_until([] { return !qtest::Windows::get().inits.empty(); });
  }
  void Do(zytest::Peer& p, const std::string& cmd) {
    size_t before = p.lines_with("DONE " + cmd).size();
    p.command(cmd);
    ASSERT_TRUE(p.wait_count("DONE " + cmd, before + 1)) << cmd;
  }
  size_t Mark(zytest::Peer& p) { return qtest::msgs(p).size(); }
  // The records of the page's requests the peer printed after the first `from` records.
  std::vector<std::string> Records(zytest::Peer& p, size_t from) {
    std::vector<std::string> all = qtest::msgs(p), out;
    for (size_t i = from; i < all.size(); ++i)
      for (const char* type : {"MSG 0x8001", "MSG 0x0201", "MSG 0x0603", "MSG 0x0A01"})
        if (all[i].rfind(type, 0) == 0) out.push_back(all[i]);
    return out;
  }
  // Their summaries (combined ones as "combined" and their inner summaries).
  std::vector<std::string> Sent(zytest::Peer& p, size_t from) {
    std::vector<std::string> out;
    for (const std::string& r : Records(p, from)) {
      std::string inner = qtest::field(r, "inner_summary");
      out.push_back(inner.empty() ? qtest::field(r, "summary") : "combined " + inner);
    }
    return out;
  }
  // Waits for n requests after `from`, then a little longer for any that should not come.
  std::vector<std::string> WaitSent(zytest::Peer& p, size_t from, size_t n) {
    qtest::pump_loop_until([&] { return Sent(p, from).size() >= n; });
    qtest::pump_loop_until([] { return false; }, 200);
    return Sent(p, from);
  }
  void ExpectNoViolation(zytest::Peer& p) {
    qtest::msgs(p);
    for (auto& l : p.lines_with("VIOLATION")) ADD_FAILURE() << l;
  }
  std::string Latest(int row) { return LatestText(pane ? pane->List() : nullptr, row); }
  // The latest price of the stored realtime record as the list shows it.
  static std::string Stored(const char* code) {
    const st_realtime_entry* e = GetQuoteDataMgr()->GetData(code);
    if (!e) return "none";
    char text[32];
    snprintf(text, sizeof text, "%.2f", QGetI32(e->pData + 44) / 100.0);
    return text;
  }
  bool Filled() {
    CQuoteList* list = pane ? pane->List() : nullptr;
    if (!list || list->GetRowCount() == 0) return false;
    for (int r = 0; r < list->GetRowCount(); ++r)
      if (Latest(r).empty()) return false;
    return true;
  }
  void ClickCell(int col, int row) {
    CRect cell;
    ASSERT_TRUE(pane->List()->GetCellRect(col, row, cell));
    POINT at = pane->Screen(cell.CenterPoint());
    plat::headless::click(at.x, at.y);
  }
  void ClickTab(int index) {
    ZYNS::CTabPage* tab = pane->Page()->GetTabLabel()->GetPage(index);
    ASSERT_NE(tab, nullptr);
    POINT at = pane->Screen(tab->GetRect().CenterPoint());
    plat::headless::click(at.x, at.y);
  }
  // dx apart from the last click: no double click
  void Click(ZYNS::CPrimitive* element, int dx = 0) {
    POINT at = pane->Screen(element->GetRect().CenterPoint() + CPoint(dx, 0));
    plat::headless::click(at.x, at.y);
  }
  std::string TickRow(int row) {
    CTickList* ticks = pane->Right()->GetTickList();
    std::string all;
    for (int c = 0; c < ticks->GetColCount(); ++c)
      if (ZYNS::CCell* cell = ticks->GetCell(c, row)) all += cell->GetText() + "|";
    return all;
  }
  std::unique_ptr<Pane> pane;
};

const char* const kGoldAll = "0x0A01:6100:AG9999,6100:AU9999,6100:AUTD";

}  // namespace

TEST_F(PageServer, RequestSequences) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  market_cfg_info* empty = market_cfg_info::New();  // a market the server does not know: no contracts
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<market id=\"4660\" name=\"空\" list_id=\"0\"/>"));
  empty->XmlToStruct(doc.first_child());
  ASSERT_TRUE(GetQuoteCfgMgr()->GetMarketList().Add(4660, empty));
  HWND second = Requester();
  st_code_info ag = code_of(0x6100, "AG9999");
  struct Case {
    const char* name;
    int tab;  // -2: the market without contracts
    std::function<void()> act;  // null: the page's first requests are the case
    std::vector<std::string> sent;
  } cases[] = {
      {"request", 1, nullptr,
       {"0x0A01:", "0x0603:6100:AU9999",
        std::string("combined 0x0201:6100:AU9999,6100:AG9999,6100:AUTD;") + kGoldAll}},
      {"row change", 1, [&] { ClickCell(0, 1); }, {"0x0A01:", "0x0603:6100:AG9999", std::string("combined ") + kGoldAll}},
      {"tab to a market", 1, [&] { ClickTab(2); },
       {"0x0A01:", "0x0603:6300:XAU", "combined 0x0201:6300:XAU,6300:XAG;0x0A01:6300:XAG,6300:XAU"}},
      {"tab to the favourites", 1, [&] { ClickTab(0); },
       {"0x0A01:", "0x0603:6100:AU9999", "combined 0x0201:6100:AU9999;0x0A01:6100:AU9999"}},
      {"favourites change in the favourites tab", 0,
       [&] {
         AddCustomStock(&ag);
         ::PostMessageA(pane->hwnd, update_custom_market_list, 0, 0);
       },
       {"0x0A01:", "combined 0x0201:6100:AU9999,6100:AG9999;0x0A01:6100:AG9999,6100:AU9999"}},
      {"favourites change outside the favourites tab", 1,
       [&] {
         RemoveCustomStock(&ag);
         ::PostMessageA(pane->hwnd, update_custom_market_list, 0, 0);
       },
       {}},
      {"a market without contracts", -2, nullptr, {"0x0A01:", "combined 0x0A01:"}},
      {"release with a second subscriber", 1,
       [&] { ClickCell(0, 1); },
       {"0x0A01:6100:AUTD", "0x0603:6100:AG9999", std::string("combined ") + kGoldAll}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.act && std::string(c.name) == "release with a second subscriber") {
      Subscribe(QT_PUSH, code_of(0x6100, "AUTD"), second);
      CReqHandleData sub(second);
      sub.S_0xA01();
      size_t from = Mark(peer);
      ASSERT_EQ(SendQuoteReq(&sub, 1, (UINT)-1), 1);
      ASSERT_EQ(WaitSent(peer, from, 1), (std::vector<std::string>{"0x0A01:6100:AUTD"}));
    }
    size_t from = Mark(peer);
    if (c.tab == -2) {
      st_show_view_info info;
      info.market_id = 4660;
      info.UpdateStockInfo();
      pane = std::make_unique<Pane>(info);
    } else {
      pane = std::make_unique<Pane>(c.tab);
    }
    EXPECT_EQ(pane->requested, 1);
    if (c.act) {
      ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled(); }));
      from = Mark(peer);
      c.act();
    }
    EXPECT_EQ(WaitSent(peer, from, c.sent.size()), c.sent);
    if (!c.sent.empty() && c.sent[0] == "0x0A01:") {  // the page was the only subscriber: 28 bytes, count 0
      std::vector<std::string> records = Records(peer, from);
      ASSERT_FALSE(records.empty());
      EXPECT_EQ(qtest::field(records[0], "len"), "28");
      EXPECT_EQ(qtest::field(records[0], "count"), "0");
    }
    if (c.tab == -2) {
      EXPECT_EQ(pane->List()->GetRowCount(), 0);
    }
    HWND hwnd = pane->hwnd;
    if (std::string(c.name) == "release with a second subscriber") {
      // the second window's contract still pushes, to it and to the page's row
      size_t got = qtest::Windows::get().got[second].size();
      Do(peer, "pushone 6100:AUTD");
      EXPECT_TRUE(qtest::pump_loop_until([&] { return qtest::Windows::get().got[second].size() > got; }));
      EXPECT_TRUE(qtest::pump_loop_until([&] { return Latest(2) == Stored("AUTD"); }));
    }
    // destroyed, the page leaves nothing of its own in the route
    from = Mark(peer);
    pane.reset();
    std::vector<st_code_info> left;
    GetPushWndRoute(QT_PUSH)->GetAllCodes(left);
    for (const st_code_info& code : left) EXPECT_EQ(Holders(code.GetCode().c_str()).count(hwnd), 0u) << code.GetCode();
    EXPECT_EQ(WaitSent(peer, from, 1).size(), 1u);
  }
  ExpectNoViolation(peer);
}

TEST_F(PageServer, HostedPageShowsTheServersQuotes) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  pane = std::make_unique<Pane>(1);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled() && pane->Right()->GetTickList()->GetRowCount() > 0; }));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Latest(r), Stored(st_code_info::Read(pane->List()->GetRowCode(r)).GetCode().c_str()));
  CRightView* right = pane->Right();
  EXPECT_EQ(right->GetTickList()->GetRowCount(), right->GetTickList()->GetVisibleRows());
  EXPECT_NE(right->GetHead()->GetCellAt(1)->GetText(), "");
  ::UpdateWindow(pane->hwnd);
  ASSERT_TRUE(host_test::Shot(pane->hwnd, "quote_page_server"));

  // pushes: every row, the panel's values and a new tick of the panel's contract
  std::string multi = PanelTexts(right->GetMultiPanel()), card = PanelTexts(right->GetCardPanel());
  std::string last = TickRow(right->GetTickList()->GetRowCount() - 1);
  // (cumulative volumes above the ticks' the server answered)
  for (const char* code : {"6100:AG9999", "6100:AUTD", "6100:AU9999"}) Do(peer, std::string("pushone ") + code + " 100000");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Latest(0) == Stored("AU9999") && Latest(1) == Stored("AG9999") && Latest(2) == Stored("AUTD"); }));
  ASSERT_TRUE(qtest::pump_loop_until([&] { return TickRow(right->GetTickList()->GetRowCount() - 1) != last; }));
  EXPECT_NE(TickRow(right->GetTickList()->GetRowCount() - 1).find(Latest(0)), std::string::npos);
  EXPECT_EQ(right->GetTickList()->GetRowCount(), right->GetTickList()->GetVisibleRows());
  EXPECT_NE(PanelTexts(right->GetMultiPanel()), multi);
  EXPECT_NE(PanelTexts(right->GetCardPanel()), card);
  ::UpdateWindow(pane->hwnd);
  ASSERT_TRUE(host_test::Shot(pane->hwnd, "quote_page_server_pushed"));

  // the favourite button: out of the favourites and back; on a market tab nothing is sent
  st_code_info au = code_of(0x6100, "AU9999");
  ZYNS::CCheckButton* fav = right->GetHead()->GetCheckButton();
  ASSERT_EQ(fav->GetCheck(), ZYNS::CCheckButton::em_check);
  size_t from = Mark(peer);
  Click(fav, -4);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return !IsCustomStock(&au); }));
  EXPECT_TRUE(WaitSent(peer, from, 0).empty());
  Click(fav, 4);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return IsCustomStock(&au); }));
  // in the favourites tab the list follows the favourites
  ClickTab(0);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane->Page()->GetInfo().market_id == -1 && Filled(); }));
  EXPECT_EQ(pane->List()->GetRowCount(), 1);
  fav = pane->Right()->GetHead()->GetCheckButton();
  from = Mark(peer);
  Click(fav, -4);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane->List()->GetRowCount() == 0; }));
  EXPECT_EQ(WaitSent(peer, from, 2), (std::vector<std::string>{"0x0A01:", "combined 0x0A01:6100:AU9999"}));
  from = Mark(peer);
  Click(fav, 4);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane->List()->GetRowCount() == 1 && Filled(); }));
  EXPECT_EQ(WaitSent(peer, from, 2),
            (std::vector<std::string>{"0x0A01:", "combined 0x0201:6100:AU9999;0x0A01:6100:AU9999"}));
  EXPECT_EQ(pane->List()->GetSelRow(), 0);

  // the depth panel hidden: the list takes its room
  Click(pane->Page()->GetDepthToggle());
  ASSERT_TRUE(qtest::pump_loop_until([&] { return !pane->Right()->IsShow(); }));
  ClickTab(1);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane->Page()->GetInfo().market_id == 0x6100 && Filled(); }));
  ::UpdateWindow(pane->hwnd);
  ASSERT_TRUE(host_test::Shot(pane->hwnd, "quote_page_server_no_panel"));
  EXPECT_FALSE(pane->Right()->IsShow());

  // the server restarts: logged in again, the page rebuilt by init_market and subscribed
  // again, and the pushes come back
  int before = pane->Page()->GetListView()->GetKey();
  from = Mark(peer);
  Do(peer, "restart 700");
  ASSERT_TRUE(qtest::pump_loop_until([] { return qtest::Windows::get().inits.size() >= 2; }, 30000));
  EXPECT_GE(qtest::msgs(peer, "0x0102").size(), 2u);  // logged in again
  ASSERT_NE(pane->Page()->GetListView()->GetKey(), before);  // a new list view
  std::vector<std::string> sent = WaitSent(peer, from, 3);
  EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("combined 0x0201:6100:AU9999,6100:AG9999,6100:AUTD;") + kGoldAll),
            sent.end());
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled(); }));
  EXPECT_FALSE(pane->Right()->IsShow());  // still hidden
  Do(peer, "pushone 6100:AG9999");
  EXPECT_TRUE(qtest::pump_loop_until([&] { return Latest(1) == Stored("AG9999"); }));
  ExpectNoViolation(peer);
}

// The right panel of a spot contract and of a deferred one against the server: the card shows
// its rows right below the depth levels, and each tick list has its columns (time, price and
// volume; the nature too for the deferred contract) inside the panel's width.
TEST_F(PageServer, RightPanelRowsAndTickColumnsFitThePanel) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  pane = std::make_unique<Pane>(1);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled() && pane->Right()->GetTickList()->GetRowCount() > 0; }));
  struct Case {
    int row;
    const char* code;
    std::vector<DWORD> columns;
    const char* shot;
  };
  for (const Case& c : {Case{0, "AU9999", {20003, 20004, 20005}, "quote_page_server_spot_ticks"},
                        Case{2, "AUTD", {20003, 20004, 20005, 20007}, "quote_page_server_td_ticks"}}) {
    SCOPED_TRACE(c.code);
    if (c.row != 0) {
      ClickCell(0, c.row);
      ASSERT_TRUE(qtest::pump_loop_until([&] {
        return std::string(pane->Right()->GetCode()->GetCode()) == c.code && pane->Right()->GetTickList()->GetRowCount() > 0;
      }));
    }
    CRightView* right = pane->Right();
    CTickList* ticks = right->GetTickList();
    std::vector<DWORD> cols;
    int width = 0;
    for (int i = 0; i < ticks->GetColCount(); ++i) {
      cols.push_back(ticks->GetColData(i));
      width += ticks->GetColWidth(i);
    }
    EXPECT_EQ(cols, c.columns);
    EXPECT_LE(width, ticks->GetRect().Width());
    // the card right below the depth levels, its rows filled, the tick list below it
    const CRect multi = right->GetMultiPanel()->GetRect(), card = right->GetCardPanel()->GetRect();
    EXPECT_EQ(multi.Height(), right->GetMultiPanel()->GetContentHeight());
    EXPECT_EQ(card.Height(), right->GetCardPanel()->GetContentHeight());
    EXPECT_GE(card.Height(), 80);
    EXPECT_LE(card.top - multi.bottom, 10);
    EXPECT_LE(ticks->GetRect().top - card.bottom, 10);
    ::UpdateWindow(pane->hwnd);
    ASSERT_TRUE(host_test::Shot(pane->hwnd, c.shot));
  }
  ExpectNoViolation(peer);
}

TEST_F(PageServer, RepliesThatDoNotFitChangeNothing) {
  zytest::Peer peer("quote_server.py");
  ASSERT_TRUE(Connect(peer));
  pane = std::make_unique<Pane>(1);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled() && pane->Right()->GetTickList()->GetRowCount() > 0; }));
  // a tick reply counting a tick it does not hold is dropped by the connection
  sxl::Capture log(SXL_LEVEL_ERROR);
  Do(peer, "shortticks");
  ClickCell(0, 1);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return log.count("应答数据长度与数量不符,交易码:0x603", "quote") >= 1; }));
  qtest::pump_loop_until([] { return false; }, 200);
  ASSERT_EQ(std::string(pane->Right()->GetCode()->GetCode()), "AG9999");
  EXPECT_EQ(pane->Right()->GetTickList()->GetRowCount(), 0);
  // pushes of the other listed contracts leave the panel; the panel's own still count
  std::string multi = PanelTexts(pane->Right()->GetMultiPanel());
  Do(peer, "pushone 6100:AUTD");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Latest(2) == Stored("AUTD"); }));
  EXPECT_EQ(PanelTexts(pane->Right()->GetMultiPanel()), multi);
  EXPECT_EQ(pane->Right()->GetTickList()->GetRowCount(), 0);
  Do(peer, "pushone 6100:AG9999 100000");
  ASSERT_TRUE(qtest::pump_loop_until([&] { return pane->Right()->GetTickList()->GetRowCount() == 1; }));
  // answers under keys of neither the list nor the panel
  CQuoteShowView* page = pane->Page();
  std::string answer = qtest::body(0x0201, 1, 1) + gold_record("AU9999", 1);
  GetQuoteDataMgr()->SetDataList((BYTE*)answer.data(), (int)answer.size());
  std::string shown = Latest(0);
  page->DoRspData((WPARAM)answer.data(), (LPARAM)(page->GetListView()->GetKey() + 7));
  EXPECT_EQ(Latest(0), shown);
  std::string ticks = TickReply(5, 5);
  page->DoRspData((WPARAM)ticks.data(), (LPARAM)(pane->Right()->GetKey() + 7));
  EXPECT_EQ(pane->Right()->GetTickList()->GetRowCount(), 1);
  ExpectNoViolation(peer);
}

TEST_F(PageServer, InitMarketAfterAMergeThatRemovedListedContracts) {
  zytest::Peer peer("quote_server.py");
  {  // a contract the server will add later
    fs::path exten = dir / "Setting" / "QuoteCfg" / "stock_exten.xml";
    std::ifstream in(exten, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = text.find("</market>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<item code=\"AGTD\" child_type=\"1\" />");
    std::ofstream(exten, std::ios::binary) << text;
  }
  ASSERT_TRUE(Connect(peer));
  pane = std::make_unique<Pane>(1);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled(); }));
  HWND w = pane->hwnd;
  EXPECT_EQ(Holders("AUTD").count(w), 1u);
  // a market answer without AUTD and with a new contract; the merge frees AUTD's record
  std::string a = markets_answer({{0x6100, {{"AU9999", "黄金9999", 45012}, {"AG9999", "白银9999", 5830}, {"AGTD", "白银延期", 5840}}}});
  GetMarketData()->InitAllMarket((const BYTE*)a.data(), (int)a.size());
  size_t from = Mark(peer);
  pane->InitMarket();
  EXPECT_EQ(Holders("AUTD").count(w), 0u);  // released from the codes kept at the list's build
  EXPECT_EQ(Holders("AU9999")[w], 2u);      // its row and the panel's contract
  EXPECT_EQ(Holders("AG9999")[w], 1u);
  EXPECT_EQ(Holders("AGTD")[w], 1u);
  ASSERT_EQ(pane->List()->GetRowCount(), 3);
  EXPECT_EQ(WaitSent(peer, from, 3),
            (std::vector<std::string>{"0x0A01:", "0x0603:6100:AU9999",
                                      "combined 0x0201:6100:AU9999,6100:AG9999,6100:AGTD;0x0A01:6100:AG9999,6100:AGTD,"
                                      "6100:AU9999"}));
  ASSERT_TRUE(qtest::pump_loop_until([&] { return Filled(); }));
  pane.reset();
  std::vector<st_code_info> left;
  GetPushWndRoute(QT_PUSH)->GetAllCodes(left);
  EXPECT_TRUE(left.empty());
  ExpectNoViolation(peer);
}
