// The quote-list page hosted in a pane without a server: its parts on layout 2, the replies
// by type and key with the repaint each causes, the keys that open the technical-analysis
// page, the tab notifications and the depth toggle with its setting.
#include <GDIMgr.h>
#include <LayoutCfgInfo.h>
#include <QuoteText.h>
#include <ViewSetting.h>

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <memory>

#include "page_host.h"

using namespace ltest;
using namespace page_test;

namespace {

class QuotePage : public PageFolder {
 protected:
  void SetUp() override {
    PageFolder::SetUp();
    FillStore({{0x6100, {{"AU9999", "黄金9999", 38800}, {"AG9999", "白银9999", 5800}, {"AUTD", "黄金延期", 38700}}},
               {0x6300, {{"XAU", "伦敦金", 265000}, {"XAG", "伦敦银", 3150}}}});
  }
  void TearDown() override {
    pane.reset();
    PageFolder::TearDown();
  }
  Pane* Open(int tab, const char* code = "") {
    pane.reset();  // as the main program's pane: the old page goes before the new one binds the layouts
    pane = std::make_unique<Pane>(tab, code);
    return pane.get();
  }
  std::string RowCode(int row) { return st_code_info::Read(pane->List()->GetRowCode(row)).GetCode(); }
  std::string Latest(int row) { return LatestText(pane ? pane->List() : nullptr, row); }
  // The pane's pending repaint, empty when none.
  CRect Pending() {
    RECT r{};
    return ::GetUpdateRect(pane->hwnd, &r, FALSE) ? CRect(r) : CRect();
  }
  std::unique_ptr<Pane> pane;
};

// A push as the connection hands it on: the sub-message and the record in it.
struct Pushed {
  explicit Pushed(const std::string& record) : body(qtest::body(0x0A01, 0, 1) + record) {}
  WPARAM w() const { return (WPARAM)body.data(); }
  LPARAM l() const { return (LPARAM)(body.data() + 20); }
  std::string body;
};

std::string RealtimeBody(const std::vector<std::string>& records) {
  std::string b = qtest::body(0x0201, 1, (int)records.size());
  for (const std::string& r : records) b += r;
  return b;
}

}  // namespace

TEST_F(QuotePage, BuildsItsPartsOnLayoutTwo) {
  Pane* p = Open(1);
  CQuoteShowView* page = p->Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(p->requested, 0);  // no market initialisation yet
  // the first contract of the market configuration of tab item 1, selected
  EXPECT_EQ(page->GetInfo().market_id, 0x6100);
  EXPECT_EQ(std::string(page->GetInfo().code), "AU9999");
  ASSERT_EQ(p->List()->GetRowCount(), 3);
  EXPECT_EQ(p->List()->GetSelRow(), 0);
  EXPECT_STREQ(page->GetTitle(), "AU9999");
  EXPECT_EQ(page->GetListCodes().size(), 3u);
  // the tab of the market selected, the parts where layout 2 puts them
  EXPECT_EQ(page->GetTabLabel()->GetSelPageIndex(), 1);
  EXPECT_EQ(page->GetTabLabel()->GetRect(), CRect(0, 640 - 26, 1100 - 260, 640));
  EXPECT_EQ(page->GetListView()->GetRect(), CRect(0, 0, 1100 - 260, 640 - 26));
  EXPECT_EQ(p->Right()->GetRect(), CRect(1100 - 260, 0, 1100, 640));
  EXPECT_TRUE(p->Right()->IsShow());
  ZYNS::CCheckButton* toggle = page->GetDepthToggle();
  EXPECT_EQ(toggle->GetRect(), CRect(1100 - 260 - 4 - 16, 640 - 5 - 16, 1100 - 260 - 4, 640 - 5));
  EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_uncheck);
  EXPECT_EQ(toggle->GetTipsText(), "隐藏盘口");
  EXPECT_EQ(std::string(p->Right()->GetCode()->GetCode()), "AU9999");
  // the depth head's cells and button inside the head, wherever the panel lies
  CPanKouHead* head = p->Right()->GetHead();
  ASSERT_EQ(head->GetCellCount(), 2);
  CRect inside;
  for (int i = 0; i < 2; ++i) {
    CRect cell = head->GetCellAt(i)->GetRect();
    EXPECT_FALSE(cell.IsRectEmpty()) << i;
    EXPECT_TRUE(inside.IntersectRect(cell, head->GetRect()) && inside == cell) << i;
  }
  EXPECT_EQ(head->GetCellAt(0)->GetRect().left, head->GetRect().left + 4);
  EXPECT_EQ(head->GetCellAt(1)->GetRect().right, head->GetCheckButton()->GetRect().left - 4);
  EXPECT_EQ(head->GetCheckButton()->GetRect(), CRect(1100 - 4 - 16, 6, 1100 - 4, 22));

  // a record with a code selects that contract's row
  Open(1, "AUTD");
  EXPECT_EQ(pane->List()->GetSelRow(), 2);
  EXPECT_EQ(pane->Page()->GetListView()->GetRect(), CRect(0, 0, 1100 - 260, 640 - 26));
  EXPECT_STREQ(pane->Page()->GetTitle(), "AUTD");
  // the favourites tab, and a tab item the look does not hold: an empty page
  Open(0);
  EXPECT_EQ(pane->Page()->GetInfo().market_id, -1);
  EXPECT_EQ(pane->Page()->GetTabLabel()->GetSelPageIndex(), 0);
  EXPECT_EQ(pane->List()->GetRowCount(), 1);
  Open(9);
  EXPECT_EQ(pane->List()->GetRowCount(), 0);
  EXPECT_EQ(pane->Page()->GetTabLabel()->GetSelPageIndex(), -1);
  EXPECT_STREQ(pane->Page()->GetTitle(), "");
  EXPECT_EQ(CreateQuoteShowView(nullptr), nullptr);
}

TEST_F(QuotePage, RepliesByTypeAndKey) {
  Pane* p = Open(1);
  CQuoteShowView* page = p->Page();
  CRightView* right = p->Right();
  CQuoteListViews* views = page->GetListView();
  std::string au = gold_record("AU9999", 39000), ag = gold_record("AG9999", 5900), autd = gold_record("AUTD", 38900);
  std::string answer = RealtimeBody({au, ag, autd});
  GetQuoteDataMgr()->SetDataList((BYTE*)answer.data(), (int)answer.size());
  page->DoRspData((WPARAM)answer.data(), (LPARAM)(views->GetKey() + 1));  // another list's answer
  EXPECT_EQ(Latest(0), "");
  std::string multi = PanelTexts(right->GetMultiPanel());
  page->DoRspData((WPARAM)answer.data(), (LPARAM)views->GetKey());
  EXPECT_EQ(Latest(0), "390.00");
  EXPECT_EQ(Latest(1), "59.00");
  EXPECT_NE(PanelTexts(right->GetMultiPanel()), multi) << multi;  // the panel follows the list's answer

  std::string ticks = TickReply(20, 20);
  page->DoRspData((WPARAM)ticks.data(), (LPARAM)(right->GetKey() + 1));
  EXPECT_EQ(right->GetTickList()->GetRowCount(), 0);
  page->DoRspData((WPARAM)ticks.data(), (LPARAM)right->GetKey());
  int rows = right->GetTickList()->GetRowCount();
  EXPECT_EQ(rows, std::min(20, right->GetTickList()->GetVisibleRows()));
  ::UpdateWindow(p->hwnd);

  // a push of a listed contract other than the panel's: only its row's changed cells
  CRect list_rect = views->GetRect(), panel = right->GetRect();
  multi = PanelTexts(right->GetMultiPanel());
  std::string ag2 = gold_record("AG9999", 5910);
  ::ValidateRect(p->hwnd, nullptr);
  Pushed ag_push(ag2);
  page->DoRspData(ag_push.w(), ag_push.l());
  EXPECT_EQ(Latest(1), "59.10");
  CRect pending = Pending();
  ASSERT_FALSE(pending.IsRectEmpty());
  CRect row1;
  ASSERT_TRUE(p->List()->GetCellRect(0, 1, row1));
  EXPECT_GE(pending.top, row1.top);
  EXPECT_LE(pending.bottom, row1.bottom);
  CRect both;
  EXPECT_FALSE(both.IntersectRect(pending, panel));
  EXPECT_EQ(PanelTexts(right->GetMultiPanel()), multi);
  ::UpdateWindow(p->hwnd);
  // a push of a contract the page does not list: nothing changes, nothing repaints
  std::string xau = qtest::realtime_record(0x6300, "XAU", 265500);
  ::ValidateRect(p->hwnd, nullptr);
  Pushed xau_push(xau);
  page->DoRspData(xau_push.w(), xau_push.l());
  EXPECT_TRUE(Pending().IsRectEmpty());
  EXPECT_EQ(right->GetTickList()->GetRowCount(), rows);
  // the panel's contract: its row (painted at once, so that one repaint does not cover
  // the box of row and panel), then the panel and one more tick
  std::string au2 = gold_record("AU9999", 39020, 160);
  Pushed au_push(au2);
  page->DoRspData(au_push.w(), au_push.l());
  EXPECT_EQ(Latest(0), "390.20");
  pending = Pending();
  EXPECT_TRUE(both.IntersectRect(pending, panel));
  EXPECT_FALSE(both.IntersectRect(pending, list_rect));
  EXPECT_NE(PanelTexts(right->GetMultiPanel()), multi);
  EXPECT_EQ(right->GetTickList()->GetRowCount(), std::min(rows + 1, right->GetTickList()->GetVisibleRows()));
  // other types and an empty message change nothing
  std::string kline = qtest::body(0x0402, 1, 0);
  page->DoRspData((WPARAM)kline.data(), (LPARAM)views->GetKey());
  page->DoRspData(0, 0);
  page->DoRspData(au_push.w(), 0);  // a push without its record
  EXPECT_EQ(Latest(0), "390.20");
}

TEST_F(QuotePage, KeysOpenTheTechnicalAnalysisPage) {
  Pane* p = Open(1, "AG9999");
  CQuoteShowView* page = p->Page();
  HWND other = qtest::make_window(&::DefWindowProcA, "quote_page_other");
  made.push_back(other);
  auto* stop = new ZYNS::CCheckButton;  // another Tab stop of the pane
  stop->SetOwnerWnd(p->hwnd);
  stop->SetTabTop();
  enum Focus { kOwner, kOther };
  struct Case {
    UINT message, key;
    Focus window;
    bool list_focus;
    int opened;  // page kind, 0: none
  } cases[] = {
      {WM_KEYDOWN, VK_RETURN, kOwner, true, 1},  {WM_KEYDOWN, VK_RETURN, kOther, true, 0},
      {WM_KEYDOWN, VK_RETURN, kOwner, false, 0}, {WM_KEYDOWN, VK_F5, kOther, false, 1},
      {WM_KEYDOWN, VK_F1, kOwner, true, 3},      {WM_KEYDOWN, VK_F8, kOther, false, 2},
      {WM_KEYUP, VK_F5, kOwner, true, 0},        {WM_KEYDOWN, VK_F2, kOwner, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.window << " " << c.list_focus);
    ZYNS::page_mgr.Clear();
    int posted = MainState::get().opened;
    ::SetFocus(c.window == kOwner ? p->hwnd : other);
    if (c.list_focus)
      page->GetListView()->SetFocus();
    else
      stop->SetFocus();
    ASSERT_EQ(page->GetListView()->IsFocus() != 0, c.list_focus);
    EXPECT_EQ(page->DoHookKey(c.message, c.key, 0), c.opened ? 1 : 0);
    const ZYNS::st_quote_jsfx_page_info* rec = TopRecord();
    if (!c.opened) {
      EXPECT_EQ(rec, nullptr);
      continue;
    }
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->kind, c.opened);
    EXPECT_EQ(rec->window, p->hwnd);
    EXPECT_EQ(std::string(rec->code), "AG9999");
    EXPECT_EQ(rec->market_id, 0x6100);
    EXPECT_EQ(rec->param1, 6);
    EXPECT_TRUE(qtest::pump_loop_until([&] { return MainState::get().opened == posted + 1; }));
  }
  stop->Delete();
  // a double click on a row opens that row's contract
  ZYNS::page_mgr.Clear();
  CRect cell;
  ASSERT_TRUE(p->List()->GetCellRect(0, 2, cell));
  POINT at = p->Screen(cell.CenterPoint());
  plat::headless::double_click(at.x, at.y);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return TopRecord() != nullptr; }));
  EXPECT_EQ(std::string(TopRecord()->code), "AUTD");
  EXPECT_EQ(TopRecord()->kind, 1);
  // nothing selected: nothing opens
  Open(9);
  ZYNS::page_mgr.Clear();
  EXPECT_EQ(pane->Page()->DoHookKey(WM_KEYDOWN, VK_F5, 0), 0);
  EXPECT_EQ(TopRecord(), nullptr);
  EXPECT_FALSE(pane->Page()->OpenTechPage(nullptr, 1, 6));
}

TEST_F(QuotePage, TabsPostTheMainTabChange) {
  Pane* p = Open(1);
  CQuoteShowView* page = p->Page();
  // a click on the third tab: 国际金, tab item 2
  ZYNS::CTabPage* tab = page->GetTabLabel()->GetPage(2);
  ASSERT_NE(tab, nullptr);
  POINT at = p->Screen(tab->GetRect().CenterPoint());
  plat::headless::click(at.x, at.y);
  ASSERT_TRUE(qtest::pump_loop_until([] { return MainState::get().tabs.size() == 1; }));
  EXPECT_EQ(MainState::get().tabs[0], std::make_pair((WPARAM)4, (LPARAM)2));
  EXPECT_EQ(page->GetInfo().market_id, 0x6300);
  EXPECT_EQ(std::string(page->GetInfo().code), "XAU");
  EXPECT_EQ(p->List()->GetRowCount(), 2);
  EXPECT_EQ(p->List()->GetSelRow(), 0);
  EXPECT_EQ(std::string(p->Right()->GetCode()->GetCode()), "XAU");
  EXPECT_EQ(page->GetListView()->GetRect().Width(), 1100 - 260);  // laid out again
  // a tab whose item has id -1 (a look of another deployment)
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<item id=\"-1\" name=\"自选\" param=\"-1\"/>"));
  ZYNS::CLabelItemCfgInfo item;
  item.XmlToStruct(doc.first_child());
  ASSERT_EQ(item.get_id(), -1);
  auto* text_tab = new ZYNS::CTextTabPage(page->GetTabLabel(), "自选", 80, (DWORD_PTR)&item);
  ZYNS::LABEL_MSG msg;
  msg.code = 6;
  msg.strip = page->GetTabLabel();
  msg.element = text_tab;
  msg.param = 0;  // a tab that lost the selection: nothing
  EXPECT_EQ(page->DoTabNotify(page->GetTabLabel(), &msg), ZYNS::CLabel::em_msg_return_default);
  msg.param = 1;
  EXPECT_EQ(page->DoTabNotify(page->GetTabLabel(), &msg), ZYNS::CLabel::em_msg_return_default);
  text_tab->Delete();
  ASSERT_TRUE(qtest::pump_loop_until([] { return MainState::get().tabs.size() == 2; }));
  EXPECT_EQ(MainState::get().tabs[1], std::make_pair((WPARAM)3, (LPARAM)-1));
  EXPECT_EQ(page->GetInfo().market_id, -1);
  EXPECT_EQ(p->List()->GetRowCount(), 1);  // the favourites
  EXPECT_EQ(std::string(page->GetInfo().code), "AU9999");
}

TEST_F(QuotePage, DepthToggleHidesThePanelAndStoresIt) {
  Pane* p = Open(1);
  ::UpdateWindow(p->hwnd);
  ASSERT_TRUE(host_test::Shot(p->hwnd, "quote_page_panel"));
  ZYNS::CCheckButton* toggle = p->Page()->GetDepthToggle();
  POINT at = p->Screen(toggle->GetRect().CenterPoint());
  plat::headless::click(at.x, at.y);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return !p->Right()->IsShow(); }));
  EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_check);
  EXPECT_EQ(toggle->GetTipsText(), "显示盘口");
  EXPECT_FALSE(GetViewSettingMgr()->GetQuoteViewSetting()->show_pankou);
  EXPECT_EQ(p->Page()->GetListView()->GetRect().Width(), 1100);  // the list takes the panel's room
  EXPECT_EQ(p->Page()->GetDepthToggle()->GetRect().right, 1100 - 4);
  ::UpdateWindow(p->hwnd);
  ASSERT_TRUE(host_test::Shot(p->hwnd, "quote_page_no_panel"));
  // a push of the hidden panel's contract repaints its row's changed cells, not the panel
  std::string au = gold_record("AU9999", 39000, 100), au2 = gold_record("AU9999", 39010, 130);
  for (std::string* r : {&au, &au2}) {
    std::string push = qtest::body(0x0A01, 0, 1) + *r;
    ::ValidateRect(p->hwnd, nullptr);
    p->Page()->DoRspData((WPARAM)push.data(), (LPARAM)(push.data() + 20));
  }
  EXPECT_EQ(p->Right()->GetTickList()->GetRowCount(), 2);  // the panel still follows
  CRect row0, pending;
  ASSERT_TRUE(p->List()->GetCellRect(0, 0, row0));
  ASSERT_TRUE(::GetUpdateRect(p->hwnd, &pending, FALSE));
  EXPECT_GE(pending.top, row0.top);
  EXPECT_LE(pending.bottom, row0.bottom);
  ::UpdateWindow(p->hwnd);
  // a new page starts hidden; so does one after the module was released and started again
  Open(1);
  EXPECT_FALSE(pane->Right()->IsShow());
  EXPECT_EQ(pane->Page()->GetDepthToggle()->GetCheck(), ZYNS::CCheckButton::em_check);
  pane.reset();
  ReleaseZYQuoteDll();
  std::ifstream saved(dir / "Setting" / "QuoteCfg" / "quote_view_setting.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("show_pankou=\"0\""), std::string::npos) << text;
  ASSERT_EQ(InitZYQuoteDll(), 1);
  FillStore();
  p = Open(1);
  EXPECT_FALSE(p->Right()->IsShow());
  toggle = p->Page()->GetDepthToggle();
  EXPECT_EQ(toggle->GetCheck(), ZYNS::CCheckButton::em_check);
  EXPECT_EQ(toggle->GetTipsText(), "显示盘口");
  at = p->Screen(toggle->GetRect().CenterPoint());
  plat::headless::click(at.x, at.y);
  ASSERT_TRUE(qtest::pump_loop_until([&] { return p->Right()->IsShow(); }));
  EXPECT_TRUE(GetViewSettingMgr()->GetQuoteViewSetting()->show_pankou);
  EXPECT_EQ(toggle->GetTipsText(), "隐藏盘口");
  EXPECT_EQ(p->Page()->GetListView()->GetRect().Width(), 1100 - 260);
}


TEST_F(QuotePage, UpdateStockResolvesTheContextAgain) {
  Pane* p = Open(1, "AG9999");
  EXPECT_EQ(QGetU32(p->Page()->GetInfo().stock + 40), 5800u);
  // the server's contracts changed: a new previous close, told by update_stock
  FillStore({{0x6100, {{"AU9999", "黄金9999", 38800}, {"AG9999", "白银9999", 5850}, {"AUTD", "黄金延期", 38700}}}});
  ::SendMessageA(p->hwnd, update_stock, 0, 0);
  EXPECT_EQ(QGetU32(p->Page()->GetInfo().stock + 40), 5850u);
  EXPECT_EQ(std::string(p->Right()->GetCode()->GetCode()), "AG9999");
}
