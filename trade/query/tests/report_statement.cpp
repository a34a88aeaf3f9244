// The statement report and the take-delivery form from the fixture answers: sections, labels,
// formats, the page layout with long parts continued on more pages, the footer, the manager's
// types, and the printed PDF of a long match part.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include "CodeTableMgr.h"
#include "VarietyMgr.h"
#include "plat/textconv.h"
#include "print_util.h"
#include "report_util.h"

using reporttest::Statement;
using reporttest::Surface;

namespace {

CString Label(const CPrintTable& t, int pos) { return t.GetCellText(pos % 3, pos / 3, CPrintTable::LABEL); }
CString Value(const CPrintTable& t, int pos) { return t.GetCellText(pos % 3, pos / 3, CPrintTable::VALUE); }
// A list's data cell (row 0 the first data row).
CString Cell(const CPrintListTable& l, int col, int row) { return l.GetCell(col, row) ? l.GetCell(col, row)->strText : "?"; }

// A statement of one row per table, with or without fund transfers.
Rsp600701 Small(bool flows) {
  Rsp600701 rsp;
  rsp.tables[1].AddCell(0, "acct_no", "1020000088");
  rsp.tables[2].AddCell(0, "curr_bal", "1000.5");
  rsp.tables[3].AddCell(0, "in_bal", "5");
  rsp.tables[4].AddCell(0, "variety_id", "Au9999");
  rsp.tables[6].AddCell(0, "prod_code", "Au(T+D)");
  rsp.tables[7].AddCell(0, "prod_code", "Au(T+D)");
  rsp.tables[8].AddCell(0, "match_no", "M1");
  if (flows) rsp.tables[9].AddCell(0, "serial_no", "S1");
  return rsp;
}

// The manager drawn once on screen (print mode 0) at scale 1 into a tall surface.
int ScreenHeight(CReportMgr& mgr) {
  Surface s(900, 4000);
  CPrintInfo info;
  mgr.SetPageCount(1);
  mgr.Draw(s.cdc, &info);
  return mgr.GetContentHeight();
}

// ---- sections -----------------------------------------------------------------------------------

TEST(Statement, NoRiskRowGivesTheFiveLabelsWithEmptyValues) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(Statement("600701_empty.json"));
  CRYJDReport& r = mgr.Statement();
  const char* const labels[] = {"交易编码", "客户名称", "银行账号", "风险度", "追缴资金"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(Label(r.m_tblCustInfo, i), labels[i]) << i;
    EXPECT_STREQ(Value(r.m_tblCustInfo, i), "") << i;
  }
  EXPECT_FALSE(r.m_bHasCustInfo);
  EXPECT_FALSE(r.m_bHasFundInfo);
  EXPECT_FALSE(r.m_bHasFundDetail);
  EXPECT_EQ(r.m_nStorageRows + r.m_nDeferRows + r.m_nSurplusRows + r.m_nMatchRows + r.m_nFundFlowRows, 0);
  // drawn: the title band and the customer grid, nothing else
  const int band = r.ScaleY(r.m_nTitleHeight) + r.ScaleY(r.m_nRowHeight);
  const int cust = r.ScaleY(r.m_nRowHeight) + r.m_nCustInfoRows * r.ScaleY(r.m_nRowHeight) + r.ScaleY(r.m_nSectionGap);
  EXPECT_EQ(ScreenHeight(mgr), band + cust);
}

TEST(Statement, CustomerValuesFromTheRiskRow) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(Statement("600701_daily_long.json"));
  const CRYJDReport& r = mgr.Statement();
  EXPECT_STREQ(Value(r.m_tblCustInfo, 0), "1020000088");
  EXPECT_STREQ(Value(r.m_tblCustInfo, 1), "张三");
  EXPECT_STREQ(Value(r.m_tblCustInfo, 3), "35.20%");
}

TEST(Statement, DailyAndMonthlyFundOrderAndSettlementLabel) {
  CReportMgr daily;
  daily.SetReportType(CReportBase::TYPE_DAILY);
  daily.SetReportData(Statement("600701_daily_long.json"));
  EXPECT_STREQ(Label(daily.Statement().m_tblFundInfo, 1), "本期持仓保证金");
  EXPECT_STREQ(Label(daily.Statement().m_tblFundInfo, 3), "本期余额");
  EXPECT_STREQ(daily.Statement().m_lstSurplus.GetCell(1, -1)->strText, "本期结算价");

  CReportMgr monthly;
  monthly.SetReportType(CReportBase::TYPE_MONTHLY);
  monthly.SetReportData(Statement("600701_monthly.json"));
  const CRYJDReport& m = monthly.Statement();
  EXPECT_STREQ(Label(m.m_tblFundInfo, 0), "上期余额");
  EXPECT_STREQ(Label(m.m_tblFundInfo, 1), "本期余额");
  EXPECT_STREQ(Value(m.m_tblFundInfo, 1), "5,000.00");  // curr_bal of fund(2000): 2000 + 3 * 1000
  EXPECT_STREQ(Label(m.m_tblFundInfo, 13), "仓储保证金");
  EXPECT_STREQ(m.m_lstSurplus.GetCell(1, -1)->strText, "期末结算价");
  EXPECT_EQ(m.m_nStorageRows, 2);
}

TEST(Statement, NetAmountSumsTheMovements) {
  Rsp600701 rsp;
  rsp.tables[3].AddCell(0, "in_bal", "100.5");
  rsp.tables[3].AddCell(0, "out_bal", "abc");
  rsp.tables[3].AddCell(0, "buy_bal", "-0.25");
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(rsp);
  const CRYJDReport& r = mgr.Statement();
  EXPECT_STREQ(r.m_strNetAmount, "100.25");
  EXPECT_STREQ(r.m_tblFundDetail.GetCellText(0, 7, CPrintTable::LABEL), "轧差");
  EXPECT_STREQ(r.m_tblFundDetail.GetCellText(0, 7, CPrintTable::VALUE), "100.25");
  EXPECT_TRUE(r.m_tblFundDetail.GetCell(r.m_tblFundDetail.GetCellIndex(1, 7))->bCovered);
  EXPECT_STREQ(Value(r.m_tblFundDetail, 1), "0.00");  // "abc" as money

  CReportMgr whole;
  whole.SetReportType(CReportBase::TYPE_DAILY);
  whole.SetReportData(Statement("600701_daily_long.json"));
  EXPECT_STREQ(whole.Statement().m_strNetAmount, "4,137.00");
}

TEST(Statement, AccessWayThroughTheCodeTable) {
  gCodeTableMgr.Clear();
  gCodeTableMgr.Add("access_way", {"1", "存入"});
  gCodeTableMgr.Add("access_way", {"2", "取出"});
  Rsp600701 rsp;
  rsp.tables[9].AddCell(0, "access_way", "1");
  rsp.tables[9].AddCell(1, "access_way", "9");
  rsp.tables[9].AddCell(2, "access_way", "2");
  rsp.tables[9].AddCell(0, "exch_date", "20261216");
  rsp.tables[9].AddCell(0, "exch_bal", "1234.5");
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(rsp);
  const CPrintListTable& flow = mgr.Statement().m_lstFundFlow;
  EXPECT_STREQ(Cell(flow, 4, 0), "存入");
  EXPECT_STREQ(Cell(flow, 4, 1), "9");  // an unknown code: itself
  EXPECT_STREQ(Cell(flow, 4, 2), "取出");
  EXPECT_STREQ(Cell(flow, 5, 0), "1,234.50");
  EXPECT_EQ(mgr.Statement().m_nFundFlowRows, 3);
  gCodeTableMgr.Clear();
}

TEST(Statement, ListLabelsFormatsAndWeights) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(Statement("600701_daily_long.json"));
  const CRYJDReport& r = mgr.Statement();
  EXPECT_EQ(r.m_nStorageRows, 6);
  EXPECT_EQ(r.m_nMatchRows, 40);
  EXPECT_EQ(r.m_nFundFlowRows, 5);
  EXPECT_STREQ(r.m_lstStorage.GetCell(0, -1)->strText, "交割品种");
  EXPECT_STREQ(Cell(r.m_lstStorage, 0, 0), "Au9999");
  EXPECT_STREQ(Cell(r.m_lstDefer, 8, 0), "401.50");   // open price as money
  EXPECT_STREQ(Cell(r.m_lstMatch, 6, 0), "402,500.00");
  EXPECT_STREQ(Cell(r.m_lstMatch, 0, 39), "M00040");
  // the match list's first column is the wide one (170 against 100)
  CReportMgr draw;
  draw.SetReportType(CReportBase::TYPE_DAILY);
  draw.SetReportData(Statement("600701_daily_long.json"));
  ScreenHeight(draw);
  const CPrintListTable& m = draw.Statement().m_lstMatch;
  EXPECT_EQ(m.GetColumnWidth(0) - m.GetColumnWidth(1), 70);
  EXPECT_EQ(m.GetColumnWidth(1), m.GetColumnWidth(2));
}

TEST(Statement, StorageCellsByTheFieldFormatDictionary) {
  CResultTable varieties;
  varieties.AddCell(0, "variety_id", "Au9999");
  varieties.AddCell(0, "name", "黄金9999");
  varieties.AddCell(0, "destroy_flag", "0");
  gVarietyMgr.ParseTable(varieties);
  Rsp600701 rsp;
  rsp.tables[4].AddCell(0, "variety_id", "Au9999");
  rsp.tables[4].AddCell(0, "froz_amt", "1234.5");
  rsp.tables[4].AddCell(0, "curr_amt", "3000");
  rsp.tables[4].AddCell(1, "variety_id", "Ag99.9");
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(rsp);
  const CPrintListTable& st = mgr.Statement().m_lstStorage;
  EXPECT_STREQ(Cell(st, 0, 0), "黄金9999");  // the variety's name (format 6)
  EXPECT_STREQ(Cell(st, 0, 1), "Ag99.9");    // none found: the code stays
  EXPECT_STREQ(Cell(st, 5, 0), "1,234.50");  // froz_amt: an amount (format 3)
  EXPECT_STREQ(Cell(st, 10, 0), "3000");     // a field without a format stays
  EXPECT_STREQ(Cell(st, 5, 1), "");          // an empty value stays empty
  gVarietyMgr.Clear();
}

TEST(Statement, NoMatchesNoMatchSection) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_MONTHLY);
  mgr.SetReportData(Statement("600701_monthly.json"));
  CRYJDReport& r = mgr.Statement();
  EXPECT_EQ(r.m_nMatchRows, 0);
  CReportMgr with;
  with.SetReportType(CReportBase::TYPE_MONTHLY);
  Rsp600701 rsp = Statement("600701_monthly.json");
  rsp.tables[8].AddCell(0, "match_no", "M1");
  with.SetReportData(rsp);
  // one match row adds its title, header and row to the drawing
  const int without = ScreenHeight(mgr), withOne = ScreenHeight(with);
  const int row = with.Statement().m_lstMatch.GetCell(0, 0)->rect.Height();
  EXPECT_EQ(row, r.ScaleY(r.m_nRowHeight));
  EXPECT_EQ(withOne - without,
            r.ScaleY(r.m_nRowHeight) + r.ScaleY(r.m_nListHeaderHeight) + row + r.ScaleY(r.m_nSectionGap));
  // in print, the plan has no match slice
  CPrintInfo info;
  mgr.SetPrintMode(1);
  int height = 5000;
  mgr.CalcPageLayout(&info, height);
  for (const auto& page : r.GetPages())
    for (const auto& slice : page.slices) EXPECT_NE(slice.section, CRYJDReport::SEC_MATCH);
}

// ---- pages --------------------------------------------------------------------------------------

TEST(StatementPages, OnScreenOnePageAndNoFooter) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(Statement("600701_match300.json"));
  const int tall = ScreenHeight(mgr);
  EXPECT_GT(tall, 600 * 5);
  CPrintInfo info;
  int height = tall;
  mgr.CalcPageLayout(&info, height);
  EXPECT_EQ(info.GetMaxPage(), 1u);
  EXPECT_EQ(mgr.Statement().m_nPageCount, 1);
  EXPECT_EQ(height, tall + 50);
  Surface s(900, 600);
  info.m_nCurPage = 1;
  mgr.Statement().DrawPageFooter(s.cdc, &info);
  EXPECT_EQ(s.InkIn(CRect(0, 0, 900, 600)), 0);
}

TEST(StatementPages, TenUnitsTallerThanThePage) {
  for (bool flows : {false, true}) {
    CReportMgr mgr;
    mgr.SetReportType(CReportBase::TYPE_DAILY);
    mgr.SetReportData(Small(flows));
    mgr.SetPrintMode(1);
    mgr.SetPageSize(900, 1200);
    ScreenHeight(mgr);
    CPrintInfo info;
    int height = 1200 + 10;
    mgr.CalcPageLayout(&info, height);
    EXPECT_EQ(info.GetMaxPage(), flows ? 3u : 2u) << flows;
    EXPECT_EQ(mgr.Statement().m_nPageCount, flows ? 3 : 2);
    EXPECT_EQ(height, 1260);
    // each part on its own page, as the Part lays it out
    const auto& pages = mgr.Statement().GetPages();
    ASSERT_EQ(pages.size(), flows ? 3u : 2u);
    EXPECT_TRUE(pages[0].titleBand);
    EXPECT_EQ(pages[1].slices.size(), 2u);
    EXPECT_EQ(pages[1].slices[1].section, CRYJDReport::SEC_MATCH);
    // exactly the page height: one page
    int exact = 1200;
    mgr.CalcPageLayout(&info, exact);
    EXPECT_EQ(info.GetMaxPage(), 1u);
  }
}

TEST(StatementPages, FooterOfPageTwoOfThree) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(Small(true));
  mgr.SetPrintMode(1);
  mgr.SetPageSize(900, 600);
  mgr.SetPageCount(3);
  CPrintInfo info;
  info.m_nCurPage = 2;
  Surface s(900, 600);
  mgr.Statement().DrawPageFooter(s.cdc, &info);
  CFont font;
  font.CreatePointFont(100, "宋体", s.cdc);
  CFont* old = s.cdc->SelectObject(&font);
  const CSize size = s.cdc->GetTextExtent("第2页   共3页");
  s.cdc->SelectObject(old);
  const CRect text((900 - size.cx) / 2, 600 - 2 * size.cy, (900 + size.cx) / 2 + 1, 600 - size.cy);
  EXPECT_GT(s.InkIn(text), 0);
  EXPECT_EQ(s.InkIn(CRect(0, 0, 900, 600)), s.InkIn(text));  // nothing outside the footer
}

TEST(StatementPages, OtherTypesIgnoredAndTheMinimumPage) {
  CReportMgr mgr;
  mgr.SetReportType(5);
  EXPECT_EQ(mgr.GetReport(), nullptr);
  std::string error;
  EXPECT_FALSE(mgr.ExportExcel(error));
  mgr.SetReportData(Small(true));
  mgr.SetPageSize(2000, 3000);
  mgr.SetPrintMode(1);
  CPrintInfo info;
  int height = 5000;
  mgr.CalcPageLayout(&info, height);
  EXPECT_EQ(height, 5000);
  Surface s(100, 100);
  mgr.Draw(s.cdc, &info);
  EXPECT_EQ(s.InkIn(CRect(0, 0, 100, 100)), 0);
  EXPECT_EQ(mgr.Statement().m_nStorageRows, 0);  // nothing reached the reports
  EXPECT_EQ(mgr.Statement().m_nPageWidth, 1654);

  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetPageSize(640, 480);
  EXPECT_EQ(mgr.Statement().m_nPageWidth, 900);
  EXPECT_EQ(mgr.Statement().m_nPageHeight, 600);
  mgr.SetPageSize(1000, 700);
  EXPECT_EQ(mgr.Statement().m_nPageWidth, 1000);
  EXPECT_EQ(mgr.Statement().m_nPageHeight, 700);
  EXPECT_EQ(mgr.Statement().ScaleX(100), 100);
  mgr.SetScaleX(2.5);
  mgr.SetScaleY(0.5);
  EXPECT_EQ(mgr.Statement().ScaleX(100), 250);
  EXPECT_EQ(mgr.Statement().ScaleY(100), 50);
}

TEST(StatementPages, ThreeHundredMatchesContinueUnderTheirHeader) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetReportData(Statement("600701_match300.json"));
  CPrintInfo info;
  const int pages = reporttest::Layout(mgr, info, 900, 1200);
  const auto& plan = mgr.Statement().GetPages();
  ASSERT_EQ(pages, static_cast<int>(plan.size()));
  EXPECT_GT(pages, 3);
  // the match rows, in order and each once, over the pages after the first
  int next = 0;
  for (size_t p = 1; p < plan.size(); ++p)
    for (const auto& slice : plan[p].slices)
      if (slice.section == CRYJDReport::SEC_MATCH) {
        EXPECT_EQ(slice.first, next);
        EXPECT_GT(slice.last, slice.first);
        next = slice.last;
      }
  EXPECT_EQ(next, 300);
  // every page's drawing stays above the footer
  for (int p = 1; p <= pages; ++p) {
    Surface s(900, 1200);
    info.m_nCurPage = static_cast<UINT>(p);
    mgr.Draw(s.cdc, &info);
    EXPECT_LE(mgr.GetContentHeight(), 1200 - mgr.Statement().ScaleY(2 * 20)) << p;
  }
}

TEST(StatementPrint, LongMatchPartPrintsEveryRow) {
  printtest::Env env;
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_DAILY);
  mgr.SetTitle("日结单");
  mgr.SetReportData(Statement("600701_match300.json"));
  int pages = 0;
  const std::string pdf = reporttest::PrintToPdf(mgr, "日结单", &pages);
  ASSERT_FALSE(pdf.empty());
  EXPECT_GT(pages, 3);
  EXPECT_EQ(printtest::pdf_pages(pdf), pages);
  std::string all;
  int headers = 0;
  for (int p = 1; p <= pages; ++p) {
    const std::string text = printtest::pdf_text(pdf, p);
    all += text;
    char footer[64];
    std::snprintf(footer, sizeof footer, "第%d页   共%d页", p, pages);
    // pdftotext may join the spaces; look for both numbers around the page word
    char first[32], total[32];
    std::snprintf(first, sizeof first, "第%d页", p);
    std::snprintf(total, sizeof total, "共%d页", pages);
    EXPECT_NE(text.find(plat::gbk_to_utf8(first)), std::string::npos) << p;
    EXPECT_NE(text.find(plat::gbk_to_utf8(total)), std::string::npos) << p;
    if (p > 1 && text.find(plat::gbk_to_utf8("成交编号")) != std::string::npos) ++headers;
  }
  EXPECT_EQ(headers, pages - 1);  // the match header on every page of the match part
  EXPECT_NE(all.find("M00001"), std::string::npos);
  EXPECT_NE(all.find("M00300"), std::string::npos);  // the last match number
  EXPECT_NE(all.find(plat::gbk_to_utf8("日结单")), std::string::npos);
}

// ---- take-delivery form -------------------------------------------------------------------------

TEST(TakeGoods, FieldsAndWeightFromTheFirstItem) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_TAKEGOODS);
  mgr.SetBillData(reporttest::Bill("510301_full.json"));
  const CTakeGoodsReport& r = mgr.TakeGoods();
  EXPECT_STREQ(r.m_strWeight, "1.00");
  EXPECT_STREQ(r.m_strVariety, "Au9999");
  EXPECT_STREQ(r.m_strPreparer, "1020000088");
  EXPECT_STREQ(r.m_tblForm.GetCellText(0, 0, CPrintTable::VALUE), "T20261216001");
  EXPECT_STREQ(r.m_tblForm.GetCellText(0, 1, CPrintTable::VALUE), "20261216");
  EXPECT_STREQ(r.m_tblForm.GetCellText(0, 16, CPrintTable::VALUE), "已申请");
  EXPECT_STREQ(r.m_tblForm.GetCellText(0, 16, CPrintTable::LABEL), "申请状态(Application Status)");
}

TEST(TakeGoods, WeightThatIsNoNumberAndMissingItems) {
  RspNode bill;
  bill.node.Parse("[[\"0\",\"T1\",\"\",\"C1\",\"\",\"\",\"\",\"\",\"\",\"Au9999\",\"heavy\"]]", 0);
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_TAKEGOODS);
  mgr.SetBillData(bill);
  EXPECT_STREQ(mgr.TakeGoods().m_strWeight, "0.00");
  EXPECT_STREQ(mgr.TakeGoods().m_tblForm.GetCellText(0, 16, CPrintTable::VALUE), "");  // fewer than 28 cells

  CReportMgr none;
  none.SetReportType(CReportBase::TYPE_TAKEGOODS);
  none.SetBillData(reporttest::Bill("510301_noitem.json"));
  for (int k = 0; k < 17; ++k) EXPECT_STREQ(none.TakeGoods().m_tblForm.GetCellText(0, k, CPrintTable::VALUE), "") << k;
  EXPECT_STREQ(none.TakeGoods().m_strPreparer, "");
}

TEST(TakeGoods, LowerPageGivesTwoIdenticalPages) {
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_TAKEGOODS);
  mgr.SetBillData(reporttest::Bill("510301_full.json"));
  mgr.SetPrintMode(1);
  mgr.SetPageSize(900, 600);
  CPrintInfo info;
  int height = 0;
  mgr.CalcPageLayout(&info, height);
  const CTakeGoodsReport& r = mgr.TakeGoods();
  const int estimate = r.ScaleY(330) + r.ScaleY(48);
  EXPECT_EQ(height, estimate + 50);
  EXPECT_EQ(info.GetMaxPage(), 1u);  // 378 fits 600
  mgr.SetScaleY(2.0);
  height = 0;
  mgr.CalcPageLayout(&info, height);
  EXPECT_EQ(info.GetMaxPage(), 2u);  // 756 does not
  Surface a(900, 800), b(900, 800);
  mgr.SetPageCount(1);  // no footer difference between the two pages' bodies
  mgr.SetPrintMode(0);
  info.m_nCurPage = 1;
  mgr.Draw(a.cdc, &info);
  info.m_nCurPage = 2;
  mgr.Draw(b.cdc, &info);
  int diff = 0;
  for (int y = 0; y < 800; y += 2)
    for (int x = 0; x < 900; x += 2) diff += a.Ink(x, y) != b.Ink(x, y);
  EXPECT_EQ(diff, 0);
  EXPECT_GT(a.InkIn(CRect(0, 0, 900, 800)), 1000);
}

TEST(TakeGoodsPrint, OnePageWithTitlesFieldsAndWeight) {
  printtest::Env env;
  CReportMgr mgr;
  mgr.SetReportType(CReportBase::TYPE_TAKEGOODS);
  mgr.SetBillData(reporttest::Bill("510301_full.json"));
  int pages = 0;
  const std::string pdf = reporttest::PrintToPdf(mgr, "提货单", &pages);
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(printtest::pdf_pages(pdf), 1);
  const std::string text = printtest::pdf_text(pdf, 1);
  EXPECT_NE(text.find(plat::gbk_to_utf8("zodoriz提货申请单")), std::string::npos) << text;
  EXPECT_NE(text.find("Application of Take-delivery"), std::string::npos);
  EXPECT_NE(text.find(plat::gbk_to_utf8("上海市浦东新区")), std::string::npos);
  EXPECT_NE(text.find(plat::gbk_to_utf8("制单(Tabulator):1020000088")), std::string::npos);
  size_t n = 0;
  for (size_t at = text.find("1.00"); at != std::string::npos; at = text.find("1.00", at + 1)) ++n;
  EXPECT_EQ(n, 2u) << text;
}

}  // namespace
