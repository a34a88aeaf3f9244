// The storage list (rows, the sale of the usable storage, the take-delivery button) and the
// funds list (the single row, the floating profit and loss, the grid and its column file).
#include <fstream>

#include "FormatHelper.h"
#include "TakeGoodDlg.h"
#include "account_fixture.h"

namespace account_test {
namespace {

class StoreList : public AccountFolder {
 protected:
  // Storage rows: variety id, current and usable amount in grams.
  static void Storage(const std::vector<std::vector<std::string>>& rows) {
    Rsp102002 rsp;
    std::vector<std::vector<std::string>> full;
    for (const auto& r : rows) full.push_back({r[0], r[1], r[2], "100", "9"});
    rsp.storage = zytrade::Table({"s_variety_id", "s_curr_amt", "s_can_use_amt", "s_entr_sell_amt", "s_offset_froz"}, full);
    gCustomInfo.OnStorageAnswer(rsp);
  }
  static int RowOfCode(CStoreDlg* dlg, const std::string& code) {
    for (int i = 0; i < dlg->GetList().GetItemCount(); ++i)
      if (OrdersFolder::Cell(dlg->GetList(), i, "prod_code") == code) return i;
    return -1;
  }
  static void DblClick(CStoreDlg* dlg, int row) {
    NMITEMACTIVATE act = {};
    act.hdr.hwndFrom = dlg->GetList().m_hWnd;
    act.hdr.idFrom = CListBaseDlg::IDC_LIST;
    act.hdr.code = NM_DBLCLK;
    act.iItem = row;
    dlg->SendMessage(WM_NOTIFY, CListBaseDlg::IDC_LIST, (LPARAM)&act);
  }
};

// Usable storage -> hands and kilograms of the sale (a hand of 1,000 g).
TEST_F(StoreList, ConversionTable) {
  Storage({{"Au9999", "3000", "2500"}, {"Ag99.9", "1500", "1500"}});
  CStoreDlg* dlg = Store();
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetList().GetItemCount() == 2; }));
  const int au = RowOfCode(dlg, "Au99.99");
  ASSERT_GE(au, 0);
  EXPECT_EQ(OrdersFolder::Cell(dlg->GetList(), au, "all_amt"), "3,000");
  EXPECT_EQ(OrdersFolder::Cell(dlg->GetList(), au, "useful_amt"), "2,500");
  EXPECT_EQ(OrdersFolder::Cell(dlg->GetList(), au, "exch_freeze"), "100");
  EXPECT_EQ(OrdersFolder::Cell(dlg->GetList(), au, "s_offset_froz"), "9");
  struct Case {
    const char* variety;
    const char* usable;
    const char* code;
    int hands;
    double kg;
  } cases[] = {
      {"Au9999", "2500", "Au99.99", 2, 2.5},
      {"Au9999", "800", "Au99.99", 0, 0.8},
      {"Ag99.9", "1500", "Ag99.9", 0, 1.5},  // no instrument of that code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usable);
    Storage({{c.variety, "3000", c.usable}});
    ASSERT_TRUE(PumpUntil([&] { return RowOfCode(dlg, c.code) == 0; }));
    OrderCommon o;
    ASSERT_TRUE(dlg->GetOrderFromRow(0, o));
    EXPECT_EQ(o.nAmount, c.hands);
    EXPECT_DOUBLE_EQ(o.dPrice2, c.kg);
    EXPECT_EQ(o.tradeType.nKind, 1);
    EXPECT_EQ(o.tradeType.nDirection, TradeType::DIR_SELL);
  }
  // a row whose instrument the storage map lacks gives no order
  dlg->GetList().SetItemTextByID(0, "prod_code", "Pt99.95");
  OrderCommon o;
  EXPECT_FALSE(dlg->GetOrderFromRow(0, o));
  EXPECT_FALSE(dlg->GetOrderFromRow(-1, o));
}

// The double click sells after the confirmation; ticking its box with OK switches the positions
// list's close confirmation off too; with the setting off the next sale asks nothing.
TEST_F(StoreList, SaleConfirmation) {
  Storage({{"Au9999", "3000", "2500"}});
  CStoreDlg* dlg = Store();
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetList().GetItemCount() == 1; }));
  // no bid: the order entry is filled, then "NoBid1"
  EXPECT_EQ(Boxes({IDOK}, [&] { DblClick(dlg, 0); }), std::vector<std::string>{"当前市场不存在买一价，不允许此操作！"});
  EXPECT_EQ(OrderEntry()->GetCurInst().strCode, "Au99.99");
  EXPECT_EQ(std::string(OrderEntry()->GetAmountEdit().GetText()), "2");
  Push("#ApiName=onRecvSpotQuotation#instID=Au99.99#bid1=421.10#ask1=421.40#last=421.20#");
  std::vector<Shown> shown;
  EXPECT_EQ(Boxes({-IDOK}, [&] { DblClick(dlg, 0); }, &shown),
            std::vector<std::string>{"合约代码：Au99.99\r\n\r\n卖出库存重量：2.500千克\r\n价格：421.10\r\n"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "卖出库存确认");
  ASSERT_EQ(CountAtLeast("400101", 1), 1u);
  EXPECT_NE(Orders()[0].find("\"prod_code\":\"Au99.99\""), std::string::npos) << Orders()[0];
  EXPECT_NE(Orders()[0].find("\"entr_amount\":\"2\""), std::string::npos) << Orders()[0];
  EXPECT_NE(Orders()[0].find("\"bs\":\"s\""), std::string::npos) << Orders()[0];
  EXPECT_EQ(UserInt("System", "CovPosiConfirm"), 0);
  // the positions list closes without asking now
  Quote("Au(T+D)", 421.25, 421.5, 421.3);
  CPosiDlg* posi = Posi();
  Mark(posi, RowOf(posi, "Au(T+D)", true));
  EXPECT_TRUE(Boxes({}, [&] { posi->SendMessage(CPosiDlg::WM_POSI_CLOSE); }).empty());
  EXPECT_TRUE(Boxes({}, [&] { DblClick(dlg, 0); }).empty());
  EXPECT_EQ(CountAtLeast("400101", 3), 3u);
  // a double click with the setting off or on no row does nothing
  gSettingMgr.SetSystemInt("DbClickUpdateTrade", 0);
  DblClick(dlg, 0);
  gSettingMgr.SetSystemInt("DbClickUpdateTrade", 1);
  DblClick(dlg, -1);
  hl::pump();
  EXPECT_EQ(Count("400101"), 3u);
}

// An empty storage map leaves the list empty; the take-delivery button opens child 21.
TEST_F(StoreList, EmptyAndTakeDelivery) {
  Storage({});
  CStoreDlg* dlg = Store();
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetList().GetItemCount() == 0; }));
  ASSERT_TRUE(::IsWindow(dlg->GetTakeDeliveryBtn().m_hWnd));
  CRect r;
  dlg->GetTakeDeliveryBtn().GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 60);
  dlg->GetTakeDeliveryBtn().SendMessage(BM_CLICK, 0, 0);
  hl::pump();
  auto* take = dynamic_cast<CTakeGoodDlg*>(GetTradeMainDlg()->GetChildWnd(21));
  ASSERT_NE(take, nullptr);
  EXPECT_TRUE(take->IsWindowVisible());
  take->ShowWindow(SW_HIDE);
}

class FundList : public AccountFolder {
 protected:
  static std::string FundCell(CFundDlg* dlg, const char* id) { return OrdersFolder::Cell(dlg->GetList(), 0, id); }
  static void FundAnswer(const std::string& canUse) {
    Rsp102001 rsp;
    rsp.curr_bal = "268500.75";
    rsp.curr_can_use = canUse;
    rsp.exch_froz_bal = "1200.5";
    rsp.posi_margin = "118180.35";
    gCustomInfo.OnFundAnswer(rsp);
  }
};

// The single row; back after a column change; change_total_surplus rewrites three cells only.
TEST_F(FundList, SingleRowAndSurplus) {
  FundAnswer("150320.40");
  CFundDlg* dlg = Fund();
  ASSERT_TRUE(PumpUntil([&] { return FundCell(dlg, "f_curr_bal") == "268,500.75"; }));
  EXPECT_EQ(dlg->GetList().GetItemCount(), 1);
  EXPECT_TRUE(dlg->IsListMode());
  EXPECT_EQ(FundCell(dlg, "f_exch_froz_bal"), "1,200.50");
  EXPECT_EQ(FundCell(dlg, "f_offset_quota"), "0.00");
  dlg->SendMessage(CListBaseDlg::WM_LIST_COLUMNS_CHANGED, CFundDlg::COLUMN_PAGE, 0);
  EXPECT_EQ(dlg->GetList().GetItemCount(), 1);
  EXPECT_EQ(FundCell(dlg, "f_can_use_bal"), "150,320.40");
  // a positive floating P/L: the usable balance is not raised
  for (const char* id : {"f_curr_bal", "f_can_use_bal", "f_exch_froz_bal", "r_surplus", "f_offset_quota",
                         "f_avaliable_offset_quota"})
    dlg->GetList().SetItemTextByID(0, id, "x");
  Quote("Au(T+D)", 430, 430.2, 430.1);  // long 3 and short 2: +34,800 and -10,200 by the cache
  const FundInfo up = gCustomInfo.GetFund();
  ASSERT_GT(up.float_surplus, 0);
  ASSERT_TRUE(PumpUntil([&] { return FundCell(dlg, "r_surplus") != "x"; }));
  EXPECT_EQ(FundCell(dlg, "r_surplus"), global_func::FormatNumber(up.float_surplus, 2));
  EXPECT_EQ(FundCell(dlg, "f_can_use_bal"), "150,320.40");
  EXPECT_EQ(FundCell(dlg, "f_curr_bal"), "268,500.75");
  for (const char* id : {"f_exch_froz_bal", "f_offset_quota", "f_avaliable_offset_quota"}) EXPECT_EQ(FundCell(dlg, id), "x");
  // a negative one lowers it
  Quote("Au(T+D)", 400, 400.2, 400.1);
  const FundInfo down = gCustomInfo.GetFund();
  ASSERT_LT(down.float_surplus, 0);
  ASSERT_TRUE(PumpUntil([&] { return FundCell(dlg, "f_can_use_bal") != "150,320.40"; }));
  EXPECT_EQ(FundCell(dlg, "f_can_use_bal"), global_func::FormatNumber(150320.40 + down.float_surplus, 2));
  // the next fund answer rewrites all six
  FundAnswer("150320.40");
  ASSERT_TRUE(PumpUntil([&] { return FundCell(dlg, "f_exch_froz_bal") == "1,200.50"; }));
}

// (width, height) -> grid placement with rows of 25 pixels; the caption boxes of each mode.
TEST(FundGrid, ModeTable) {
  struct Case {
    int w, h, mode;
  } cases[] = {{383, 200, CFundDlg::GRID_TWO_COLUMNS},
               {381, 200, CFundDlg::GRID_ONE_COLUMN},
               {382, 200, CFundDlg::GRID_ONE_LINE},
               {400, 52, CFundDlg::GRID_ONE_LINE},  // too low for two rows
               {400, 53, CFundDlg::GRID_TWO_COLUMNS}};
  for (const Case& c : cases) EXPECT_EQ(CFundDlg::GetGridMode(c.w, c.h, 25, 2, 2), c.mode) << c.w << "x" << c.h;
  EXPECT_EQ(CFundDlg::CaptionRect(CFundDlg::GRID_TWO_COLUMNS, 3, 25), CRect(192, 45, 272, 70));
  EXPECT_EQ(CFundDlg::CaptionRect(CFundDlg::GRID_ONE_COLUMN, 3, 25), CRect(2, 95, 82, 120));
  EXPECT_EQ(CFundDlg::CaptionRect(CFundDlg::GRID_ONE_LINE, 3, 25), CRect(572, 20, 652, 45));
}

// Fund.ini: names split at "∧", English names for language 1, indexes outside the lists skipped,
// no names no items.
TEST_F(FundList, ColumnFileParsing) {
  const std::string path = (dir / "Fund.ini").string();
  std::ofstream(path) << "[Info]\r\nAllColumnIDs=f_curr_bal\xA1\xC4r_surplus\xA1\xC4\r\n"
                         "AllColumnNames=\xB5\xB1\xC7\xB0\xD3\xE0\xB6\xEE\xA1\xC4\xB8\xA1\xB6\xAF\xD3\xAF\xBF\xF7\xA1\xC4"
                         "\xB6\xE0\xD3\xE0\xA1\xC4\r\n"
                         "AllColumnNamesEn=Balance\xA1\xC4P/L\xA1\xC4\r\n"
                         "UserColumnIndexs=1\xA1\xC4\xA1\xC4" "0\xA1\xC4" "2\xA1\xC4" "7\r\n";
  auto items = CFundDlg::ReadGridItems(path, 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].strId, "r_surplus");
  EXPECT_EQ(items[0].strName, "浮动盈亏");
  EXPECT_EQ(items[1].strId, "f_curr_bal");
  EXPECT_EQ(items[1].strName, "当前余额");
  items = CFundDlg::ReadGridItems(path, 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].strName, "P/L");
  std::ofstream(path) << "[Info]\r\nAllColumnIDs=f_curr_bal\xA1\xC4\r\nUserColumnIndexs=0\xA1\xC4\r\n";
  EXPECT_TRUE(CFundDlg::ReadGridItems(path, 0).empty());
  // the shipped file: all six in order
  items = CFundDlg::ReadGridItems(gSettingMgr.GetListCfgFile("Fund"), 0);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[5].strId, "f_avaliable_offset_quota");
}

// The toggle paints the grid (list hidden), is written to user_config.ini and survives a
// restart of the trade window.
TEST_F(FundList, ToggleToGridAndBack) {
  FundAnswer("150320.40");
  CFundDlg* dlg = Fund();
  ASSERT_TRUE(PumpUntil([&] { return FundCell(dlg, "f_curr_bal") == "268,500.75"; }));
  dlg->CWnd::SetParent(nullptr);  // on its own for the picture
  dlg->CWnd::ModifyStyle(WS_CHILD, WS_POPUP);
  dlg->SetWindowPos(nullptr, 0, 0, 420, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
  dlg->SendMessage(WM_COMMAND, CFundDlg::ID_TOGGLE, 0);
  EXPECT_FALSE(dlg->IsListMode());
  EXPECT_FALSE(dlg->GetList().GetStyle() & WS_VISIBLE);
  EXPECT_EQ(UserInt("System", "FundShowList"), 0);
  ASSERT_EQ(dlg->GetItems().size(), 6u);
  EXPECT_EQ(dlg->GetItems()[0].strValue, "268,500.75");
  EXPECT_EQ(dlg->GetGridRect(), CRect(2, 20, 2 + 6 * 190, 20 + 6 * dlg->GetRowHeight()));
  hl::pump();
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/account_fund_grid.png");
  DestroyTradeMain();
  ASSERT_NE(Open(), nullptr);
  dlg = Fund();
  EXPECT_FALSE(dlg->IsListMode());
  EXPECT_FALSE(dlg->GetList().GetStyle() & WS_VISIBLE);
  dlg->SendMessage(WM_COMMAND, CFundDlg::ID_TOGGLE, 0);
  EXPECT_TRUE(dlg->IsListMode());
  EXPECT_TRUE(dlg->GetList().GetStyle() & WS_VISIBLE);
  EXPECT_EQ(UserInt("System", "FundShowList"), 1);
}

// A bank e-account customer's funds: the answer's floating loss lowers the usable balance.
TEST_F(FundList, SpdUsableBalance) {
  Start(true);
  CFundDlg* dlg = Fund();
  ASSERT_TRUE(PumpUntil([&] { return FundCell(dlg, "f_can_use_bal") == "41,649.75"; }));
  EXPECT_EQ(FundCell(dlg, "r_surplus"), "-350.25");
}

}  // namespace
}  // namespace account_test
