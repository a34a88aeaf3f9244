// The page base (hit test and message answers, key routing), its contract context and the
// page destruction export.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "MarketData.h"
#include "PageMgr.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "ShowView.h"
#include "frame_canvas.h"

namespace {

// Smallest concrete page: it stubs the virtuals and counts market initialisations and
// destructions.
struct TestPage : CDataShowViewBase {
  explicit TestPage(int* destroyed = nullptr) : destroyed(destroyed) {}
  // The count lives outside the object because the page is gone by the time it is read.
  ~TestPage() override {
    if (destroyed) ++*destroyed;
  }
  void UpdateStockInfo() override {}
  int RequestData() override { return 0; }
  void DoInitMarket() override { ++inits; }
  // Forwards to DoInitMarket, so one work event must leave inits at 1.
  void DoWorkEvent() override { DoInitMarket(); }
  void DoRspData(WPARAM, LPARAM) override {}
  void DoReqData(WPARAM, LPARAM) override {}
  int DoHookKey(UINT, UINT, LPARAM) override { return 0; }
  CString GetTitle() override { return "test"; }
  void DrawView(CDC* pDC) override { ZYNS::CPrimitiveHandle::DrawView(pDC); }
  void SetRect(const CRect& rect) override { ZYNS::CPrimitive::SetRect(rect); }
  HWND GetWnd() override { return GetOwnerWnd(); }
  int* destroyed;
  int inits = 0;
};

// Gives each test a real window to own the page. A failed ASSERT in SetUp also keeps the test body
// from running.
struct Page : ::testing::Test {
  static void SetUpTestSuite() { frame_test::LoadTheme(); }
  void SetUp() override {
    // A borderless popup at the screen origin, so screen and client coordinates coincide and the
    // point 10,10 of the hit test means the same in both.
    hwnd = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
  }
  void TearDown() override { ::DestroyWindow(hwnd); }
  HWND hwnd = nullptr;
};

TEST_F(Page, HitTestAndMessageAnswers) {
  TestPage page;
  page.SetOwnerWnd(hwnd);
  page.SetRect(CRect(0, 0, 300, 200));
  EXPECT_EQ(page.GetOwnerWnd(), hwnd);
  LRESULT r = 0;
  EXPECT_TRUE(page.DoWindowMessage(WM_NCHITTEST, 0, MAKELPARAM(10, 10), &r));
  EXPECT_EQ(r, HTCLIENT);
  // FALSE means the page did not consume the message, so the window's normal handling can go on.
  for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN})
    EXPECT_FALSE(page.DoWindowMessage(m, 0, MAKELPARAM(10, 10), &r)) << m;
  // DoUpdateStock must not initialise the market itself; the count of 1 below belongs to
  // DoWorkEvent alone.
  page.DoUpdateStock();
  page.DoWorkEvent();
  EXPECT_EQ(page.inits, 1);
  MSG msg{hwnd, WM_CHAR, 'a', 0, 0, {}};
  EXPECT_FALSE(page.PreTranslateMessage(&msg));
  EXPECT_FALSE(page.PreTranslateMessage(nullptr));
  page.Refresh();
}

TEST_F(Page, DestroyExportRunsTheVirtualDestructor) {
  int destroyed = 0;
  // Held through the interface type on purpose: the counter reaches 1 only if the deletion goes
  // through a virtual destructor.
  CDataShowViewInterface* page = new TestPage(&destroyed);
  DestroyDataShowView(page);
  EXPECT_EQ(destroyed, 1);
  // A null page is accepted and ignored.
  DestroyDataShowView(nullptr);
}

// Parses one market element and files it under its own id. The list is global, so entries added by
// one test stay visible to the next, and the tests use different ids for that reason. A failed
// ASSERT here leaves just this helper, not the calling test.
void AddMarketCfg(const char* xml) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml));
  market_cfg_info* m = market_cfg_info::New();
  m->XmlToStruct(doc.first_child());
  GetQuoteCfgMgr()->GetMarketList().Add(m->GetMarketId(), m);
}

TEST_F(Page, StockInfoWithoutRecordsOrMarkets) {
  AddMarketCfg("<market id=\"-1\" name=\"fav\"><item code=\"X\" market=\"30583\"/></market>");
  AddMarketCfg("<market id=\"28672\" name=\"ex\"><item code=\"A\" market=\"28673\"/></market>");
  // Precondition for the rest: the configuration knows these markets but the store holds no
  // records for them, so what is found below can come from the configuration alone.
  ASSERT_EQ(GetMarketData()->GetMarket(30583), nullptr);
  ASSERT_EQ(GetMarketData()->GetMarket(28672), nullptr);

  st_show_view_info none;
  EXPECT_EQ(none.page_kind, -1);
  EXPECT_EQ(none.param1, -1);
  // No configuration was added for 4242, so both lookups stay null and the code buffer stays
  // zeroed.
  none.market_id = 4242;
  none.code = "X";
  none.UpdateStockInfo();
  EXPECT_EQ(none.GetMarketCfg(), nullptr);
  EXPECT_EQ(none.GetMarketInfo(), nullptr);
  const BYTE zero[SHOW_STOCK_RECORD_SIZE] = {};
  EXPECT_EQ(memcmp(none.GetCode(), zero, sizeof zero), 0);

  // stock_cfg tells whether the code is listed under that market: "X" is an item of market -1, "Y"
  // is not. The market configuration is found in both cases.
  struct Case {
    int market_id;
    const char* code;
    bool stock_cfg;
  } cases[] = {{-1, "X", true}, {-1, "Y", false}, {28672, "A", true}, {28672, "B", false}};
  for (const Case& c : cases) {
    st_show_view_info info;
    info.market_id = c.market_id;
    info.code = c.code;
    // A fill pattern makes a stray write visible. Without a market record UpdateStockInfo must
    // leave the stock bytes as they were, checked at bytes 0 and 51.
    memset(info.stock, 0xAB, sizeof info.stock);
    info.UpdateStockInfo();
    ASSERT_NE(info.GetMarketCfg(), nullptr) << c.market_id << c.code;
    EXPECT_EQ(info.GetMarketCfg()->GetMarketId(), c.market_id);
    EXPECT_EQ(info.stock_cfg != nullptr, c.stock_cfg) << c.market_id << c.code;
    EXPECT_EQ(info.GetMarketInfo(), nullptr);
    EXPECT_EQ(info.stock[0], 0xAB);
    EXPECT_EQ(info.stock[51], 0xAB);
  }
}

TEST_F(Page, ContextFromPageRecords) {
  AddMarketCfg("<market id=\"28674\" name=\"ex2\"><item code=\"K\" market=\"28674\"/></market>");
  st_show_view_info info;
  EXPECT_FALSE(MakeShowViewInfo(nullptr, 0, info));
  ZYNS::st_kline_page_info k;
  k.kind = 5;
  k.code = "K";
  k.market_id = 28674;
  k.param1 = 6;
  k.param2 = 1;
  k.param3 = 20;
  k.window = hwnd;
  ASSERT_TRUE(MakeShowViewInfo(&k, 0, info));
  EXPECT_EQ(info.page_kind, 5);
  EXPECT_STREQ(info.code, "K");
  EXPECT_EQ(info.param1, 6);
  EXPECT_EQ(info.param2, 1);
  EXPECT_EQ(info.param3, 20);
  ASSERT_NE(info.GetMarketCfg(), nullptr);
  EXPECT_EQ(info.GetMarketCfg()->GetMarketId(), 28674);
  ZYNS::st_fenshi_page_info f;
  f.kind = 4;
  f.code = "Z";
  f.market_id = 4243;
  // The same info is filled again, so param1 falling back from 6 to -1 and the market
  // configuration becoming null show that nothing of the previous record survives.
  ASSERT_TRUE(MakeShowViewInfo(&f, 0, info));
  EXPECT_EQ(info.param1, -1);
  EXPECT_EQ(info.GetMarketCfg(), nullptr);
  ZYNS::st_quote_list_page_info l;
  l.code = "";
  // For a list record the market comes from the second argument, here 28674.
  ASSERT_TRUE(MakeShowViewInfo(&l, 28674, info));
  EXPECT_EQ(info.page_kind, 0);
  EXPECT_EQ(info.market_id, 28674);
  // the list id from the theme's tab strip 1; a record without a code takes the first contract
  AddMarketCfg("<market id=\"24832\" name=\"gold\"><item code=\"G1\" market=\"24832\"/>"
               "<item code=\"G2\" market=\"24832\"/></market>");
  int id = 0;
  l.tab_item_id = 1;
  // Tab item 1 maps to 24832 and item 0 to -1; item 9 has no tab, so the call reports failure.
  ASSERT_TRUE(GetQuoteListId(&l, id));
  EXPECT_EQ(id, 24832);
  l.tab_item_id = 0;
  ASSERT_TRUE(GetQuoteListId(&l, id));
  EXPECT_EQ(id, -1);  // the favourites
  l.tab_item_id = 9;
  EXPECT_FALSE(GetQuoteListId(&l, id));
  EXPECT_FALSE(GetQuoteListId(nullptr, id));
  // l.code is still empty here, so G1, the first item of the market, is chosen. Once a code is set
  // below, it wins over that default.
  ASSERT_TRUE(MakeShowViewInfo(&l, 24832, info));
  EXPECT_STREQ(info.code, "G1");
  ASSERT_NE(info.GetMarketCfg(), nullptr);
  EXPECT_EQ(info.GetMarketCfg()->GetMarketId(), 24832);
  l.code = "G2";
  ASSERT_TRUE(MakeShowViewInfo(&l, 24832, info));
  EXPECT_STREQ(info.code, "G2");
  TestPage page;
  // The owner window is taken from the record's window field, set to hwnd above.
  AttachShowView(&page, &k);
  EXPECT_EQ(page.GetOwnerWnd(), hwnd);
}

}  // namespace
