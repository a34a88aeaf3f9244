// The tick list: columns by contract kind, the new-trade rules with and without volume, the
// per-trade differences and the nature table, request counts, selection by a press.
#include <ChartCanvas.h>
#include <TickList.h>

#include "list_util.h"

using namespace ltest;

namespace {

struct TickView : CDrawView {
  const st_code_info* GetCode() override { return code.IsEmpty() ? nullptr : &code; }
  st_code_info code;
};

st_stock_tick Tick(WORD minute, BYTE second, int price, int volume, int interest, int ask = 0) {
  st_stock_tick t;
  t.nTime = minute;
  t.cSecond = second;
  t.nPrice = price;
  t.nVolume = volume;
  t.nOpenInterest = interest;
  t.nSellPrice = ask ? ask : price + 1;
  t.nBuyPrice = price - 1;
  return t;
}

class TickListTest : public ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    FillStore({{0x6100, {{"AU9999", "黄金9999", 38800}, {"AUTD", "黄金延期", 38700}}},
               {0x6300, {{"XAU", "伦敦金", 265000}}}});
    GetMarketData()->GetMarket(0x6100)->FindStock("AUTD")->SetPreSettle(38700);
  }
  // A long tick list of the contract under a drawing view.
  std::unique_ptr<CTickList> Make(WORD market, const char* code, int kind = CTickList::kLong) {
    view.code = code_of(market, code);
    auto list = std::make_unique<CTickList>(&view, &factory, nullptr, kind);
    list->InitCol();
    list->InitData();
    list->SetRect(CRect(0, 0, 400, 25 + 28 * 10));
    return list;
  }
  std::string Text(CTickList& l, int row, int field) {
    auto* cell = dynamic_cast<CQuoteCell*>(l.GetCell(l.GetColIndex((DWORD)field), row));
    return cell ? cell->GetText() : "?";
  }
  int Direction(CTickList& l, int row, int field) {
    auto* cell = dynamic_cast<CQuoteCell*>(l.GetCell(l.GetColIndex((DWORD)field), row));
    return cell ? cell->GetCellData()->GetDirection() : -9;
  }
  TickView view;
  CTickCellFactory factory;
};

TEST(TickNature, Table) {
  struct Case {
    int v, d, side;
    const char* text;
  } cases[] = {{0, 0, 1, "双平"},  {10, 10, 1, "双开"}, {10, -10, 0, "双平"}, {10, 4, 1, "多开"},
               {10, -4, 0, "多平"}, {10, 0, 1, "空换"}, {10, 0, 0, "多换"},   {10, -4, 1, "空平"},
               {10, 4, 0, "空开"}};
  for (const Case& c : cases) EXPECT_STREQ(CTickList::GetNatureText(c.v, c.d, c.side), c.text) << c.v << "," << c.d;
}

TEST_F(TickListTest, ColumnsByContractKind) {
  struct Case {
    WORD market;
    const char* code;
    int kind;
    int list_id;
  } cases[] = {{0x6100, "AUTD", CTickList::kLong, 0}, {0x6100, "AU9999", CTickList::kLong, 1},
               {0x6300, "XAU", CTickList::kShort, 2}};
  for (const Case& c : cases) {
    auto list = Make(c.market, c.code, c.kind);
    quote_list_cfg_info* cfg = GetQuoteCfgMgr()->GetTickListCfg(c.kind, c.list_id);
    ASSERT_NE(cfg, nullptr);
    ASSERT_EQ(list->GetColCount(), (int)cfg->field_ids.size()) << c.code;
    for (int i = 0; i < list->GetColCount(); ++i) EXPECT_EQ((int)list->GetColData(i), cfg->field_ids[i]);
  }
  view.code = st_code_info();
  CTickList none(&view, &factory, nullptr, CTickList::kLong);
  EXPECT_EQ(none.InitCol(), 0);
  EXPECT_EQ(none.GetColCount(), 0);
}

TEST_F(TickListTest, TradesWithVolumeAndTheirDifferences) {
  auto list = Make(0x6100, "AUTD");
  ASSERT_TRUE(list->HasVolume());
  EXPECT_FALSE(list->HasLastTick());
  // the first tick: its whole volume, flat; no open-interest change and no nature
  ASSERT_TRUE(list->AddTick(Tick(10, 5, 38800, 100, 5000)));
  EXPECT_EQ(Text(*list, 0, 20003), "09:39:05");
  EXPECT_EQ(Text(*list, 0, 20004), "388.00");
  EXPECT_EQ(Direction(*list, 0, 20004), 1);  // above the previous settlement 387.00
  EXPECT_EQ(Text(*list, 0, 20005), "100");
  EXPECT_EQ(Direction(*list, 0, 20005), 0);
  EXPECT_EQ(Text(*list, 0, 20006), "");  // its null form
  EXPECT_EQ(Text(*list, 0, 20007), "");
  // the same volume is no new trade
  EXPECT_FALSE(list->AddTick(Tick(11, 0, 38810, 100, 5000)));
  // 10 more at the ask, interest +10: both opened
  ASSERT_TRUE(list->AddTick(Tick(11, 0, 38810, 110, 5010, 38810)));
  EXPECT_EQ(Text(*list, 1, 20005), "10");
  EXPECT_EQ(Direction(*list, 1, 20005), 1);
  EXPECT_EQ(Text(*list, 1, 20006), "10");
  EXPECT_EQ(Text(*list, 1, 20007), "双开");
  EXPECT_EQ(Direction(*list, 1, 20007), 1);
  EXPECT_EQ(list->GetLastTick().cSide, 1);
  // 10 more below the ask, interest -4: longs closed
  ASSERT_TRUE(list->AddTick(Tick(12, 0, 38790, 120, 5006, 38800)));
  EXPECT_EQ(Text(*list, 2, 20007), "多平");
  EXPECT_EQ(Direction(*list, 2, 20007), -1);
  EXPECT_EQ(Direction(*list, 2, 20004), 1);
  EXPECT_EQ(list->GetRowCount(), 3);
  // after Clear the next tick is a first one again
  list->Clear();
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_FALSE(list->HasLastTick());
  ASSERT_TRUE(list->AddTick(Tick(13, 0, 38700, 130, 5000)));
  EXPECT_EQ(Text(*list, 0, 20005), "130");
  EXPECT_EQ(Direction(*list, 0, 20004), 0);  // at the reference price
  EXPECT_EQ(Text(*list, 0, 20007), "");
  // a seeded last tick makes the next one a difference
  list->Clear();
  list->SetLastTick(Tick(13, 0, 38700, 130, 5000));
  ASSERT_TRUE(list->AddTick(Tick(14, 0, 38700, 135, 5000)));
  EXPECT_EQ(Text(*list, 0, 20005), "5");
}

TEST_F(TickListTest, TradesWithoutVolumeGoByTimeAndPrice) {
  auto list = Make(0x6300, "XAU");
  ASSERT_FALSE(list->HasVolume());
  ASSERT_TRUE(list->AddTick(Tick(10, 5, 265100, 0, 0)));
  EXPECT_FALSE(list->AddTick(Tick(10, 5, 265100, 0, 0)));  // same time and price
  EXPECT_TRUE(list->AddTick(Tick(10, 5, 265200, 0, 0)));   // same time, another price
  EXPECT_FALSE(list->AddTick(Tick(10, 4, 265300, 0, 0)));  // earlier
  EXPECT_FALSE(list->AddTick(Tick(9, 59, 265300, 0, 0)));
  EXPECT_TRUE(list->AddTick(Tick(11, 0, 265300, 0, 0)));
  EXPECT_FALSE(list->AddTick(st_stock_tick()));  // all zero
  EXPECT_EQ(list->GetRowCount(), 3);
}

TEST_F(TickListTest, RequestCountsSelectionAndNoMarket) {
  auto list = Make(0x6100, "AUTD");
  list->SetRowHeight(20);
  list->SetRect(CRect(0, 0, 300, list->GetHeadHeight() + 120));
  EXPECT_EQ(list->GetVisibleRows(), 6);
  EXPECT_EQ(list->GetRequestCount(), 30);
  list->SetRect(CRect(0, 0, 300, list->GetHeadHeight() + 800));
  EXPECT_EQ(list->GetRequestCount(), 40);
  list->SetRect(CRect(0, 0, 300, 10));
  EXPECT_EQ(list->GetVisibleRows(), 1);
  for (int i = 0; i < 3; ++i) list->AddTick(Tick((WORD)(10 + i), 0, 38800, 100 + i, 5000));
  list->SetRect(CRect(0, 0, 300, list->GetHeadHeight() + 200));
  LRESULT r = 0;
  EXPECT_EQ(list->DoMouseMessage(WM_LBUTTONDOWN, CPoint(50, list->GetHeadHeight() + 20 + 5), &r), 1);
  EXPECT_EQ(list->GetSelRow(), 1);
  EXPECT_EQ(list->DoMouseMessage(WM_MOUSEMOVE, CPoint(50, 5), &r), 0);
  // a contract of a market the store lacks: no ticks
  auto lost = Make(0x6200, "ZZ");
  EXPECT_EQ(lost->GetMarket(), nullptr);
  EXPECT_FALSE(lost->AddTick(Tick(10, 0, 1, 1, 1)));
}

}  // namespace
