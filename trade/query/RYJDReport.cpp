#include "RYJDReport.h"

#include <cstdlib>

#include "CodeTableMgr.h"
#include "DeliveryTrans.h"
#include "FormatHelper.h"

namespace {

enum { TBL_RISK = 1, TBL_FUND = 2, TBL_DETAIL = 3, TBL_STORAGE = 4, TBL_DEFER = 6, TBL_SURPLUS = 7, TBL_MATCH = 8, TBL_FLOW = 9 };

struct SectionText {
  const char *title, *unit;
};
const SectionText kSections[CRYJDReport::SEC_COUNT] = {
    {"客户信息", "金额:元"},      {"资金信息", "单位:元"},           {"资金发生明细", "单位:元"},
    {"库存信息", "单位:克"},      {"延期持仓信息", "数量:手  金额:元"}, {"本期盈亏信息", "单位:元"},
    {"成交流水", "数量:手  金额:元"}, {"出入金流水", ""},
};

// The sections of each part, in drawing order.
const std::vector<int> kParts[3] = {
    {CRYJDReport::SEC_CUST, CRYJDReport::SEC_FUND, CRYJDReport::SEC_DETAIL, CRYJDReport::SEC_STORAGE,
     CRYJDReport::SEC_DEFER},
    {CRYJDReport::SEC_SURPLUS, CRYJDReport::SEC_MATCH},
    {CRYJDReport::SEC_FLOW},
};

std::string Money(const std::string& text) { return global_func::FormatMoney(std::atof(text.c_str()), 2); }

enum Format { AS_RECEIVED, MONEY, STORAGE, DATE, ACCESS_WAY };
struct Column {
  const char* label;
  const char* field;
  Format format;
};

const Column kStorage[] = {
    {"交割品种", "variety_id", STORAGE}, {"上期库存", "last_amt", STORAGE},     {"可用库存", "curr_can_use", STORAGE},
    {"待提库存", "app_froz_amt", STORAGE}, {"质押库存", "impawn_amt", STORAGE}, {"冻结库存", "froz_amt", STORAGE},
    {"本期买入", "buy_amt", STORAGE},    {"本期卖出", "sell_amt", STORAGE},     {"本期存入", "in_amt", STORAGE},
    {"本期提出", "out_amt", STORAGE},    {"库存总量", "curr_amt", STORAGE},
};
const Column kDefer[] = {
    {"合约代码", "prod_code", AS_RECEIVED},    {"持仓方向", "long_short", AS_RECEIVED}, {"上期持仓", "last_amt", AS_RECEIVED},
    {"本期开仓", "open_amt", AS_RECEIVED},     {"本期平仓", "cov_amt", AS_RECEIVED},    {"本期交收", "deli_amt", AS_RECEIVED},
    {"中立仓建仓", "mid_deli_amt", AS_RECEIVED}, {"本期持仓量", "curr_amt", AS_RECEIVED}, {"开仓均价", "open_price", MONEY},
    {"持仓均价", "hold_price", MONEY},
};
const Column kSurplus[] = {
    {"合约代码", "prod_code", AS_RECEIVED}, {"本期结算价", "settle_price", MONEY}, {"本期盈亏", "market_surplus", MONEY}};
const Column kMatch[] = {
    {"成交编号", "match_no", AS_RECEIVED}, {"报单号", "order_no", AS_RECEIVED},    {"合约代码", "prod_code", AS_RECEIVED},
    {"交易方向", "exch_code", AS_RECEIVED}, {"成交价格", "match_price", MONEY},   {"成交数量", "match_amt", AS_RECEIVED},
    {"成交金额", "match_bal", MONEY},      {"手续费", "exch_fare", MONEY},
};
const Column kFlow[] = {
    {"交易日期", "exch_date", DATE},        {"银行日期", "bk_date", DATE},         {"交易流水号", "serial_no", AS_RECEIVED},
    {"银行流水号", "bk_seq_no", AS_RECEIVED}, {"存取方向", "access_way", ACCESS_WAY}, {"发生金额", "exch_bal", MONEY},
};
const int kMatchWeights[] = {170, 100, 100, 100, 100, 100, 100, 100};
const int kFlowWeights[] = {100, 100, 100, 100, 100, 200};

struct ListDef {
  int table;
  const Column* columns;
  int count;
  const int* weights;
};
const ListDef kLists[CRYJDReport::SEC_COUNT] = {
    {0, nullptr, 0, nullptr},           {0, nullptr, 0, nullptr},
    {0, nullptr, 0, nullptr},           {TBL_STORAGE, kStorage, 11, nullptr},
    {TBL_DEFER, kDefer, 10, nullptr},   {TBL_SURPLUS, kSurplus, 3, nullptr},
    {TBL_MATCH, kMatch, 8, kMatchWeights}, {TBL_FLOW, kFlow, 6, kFlowWeights},
};

std::string CellText(const Column& c, const std::string& value) {
  switch (c.format) {
    case MONEY: return Money(value);
    case STORAGE: return global_func::FormatValueByField(c.field ? c.field : "", value);
    case DATE: return global_func::FormatDateText(value);
    case ACCESS_WAY: return gCodeTableMgr.GetCodeDesc("access_way", value);
    default: return value;
  }
}

}  // namespace

void CRYJDReport::Reset() {
  m_dScaleX = m_dScaleY = 1.0;
  m_strNetAmount.Empty();
  m_bHasCustInfo = m_bHasFundInfo = m_bHasFundDetail = false;
  m_nStorageRows = m_nDeferRows = m_nSurplusRows = m_nMatchRows = m_nFundFlowRows = 0;
  m_pages.clear();
  for (auto& h : m_rowHeights) h.clear();
}

void CRYJDReport::SetReportData(const Rsp600701& rsp) {
  Reset();
  BuildCustInfo(rsp);
  BuildFundInfo(rsp);
  BuildFundDetail(rsp);
  BuildLists(rsp);
}

void CRYJDReport::BuildCustInfo(const Rsp600701& rsp) {
  static const char* const kLabels[] = {"交易编码", "客户名称", "银行账号", "风险度", "追缴资金"};
  static const char* const kFields[] = {"acct_no", "cust_abbr", "account_no", "risk_index", "need_bal"};
  const CResultTable& t = rsp.tables[TBL_RISK];
  m_tblCustInfo.SetSize(3, 2);
  m_bHasCustInfo = t.GetRowCount() > 0;
  for (int i = 0; i < 5; ++i) {
    m_tblCustInfo.SetCellText(i % 3, i / 3, CPrintTable::LABEL, kLabels[i]);
    m_tblCustInfo.SetCellAlign(i % 3, i / 3, CPrintTable::VALUE, PRINT_ALIGN_LEFT);
    if (m_bHasCustInfo) m_tblCustInfo.SetCellText(i % 3, i / 3, CPrintTable::VALUE, t.GetString(0, kFields[i]).c_str());
  }
}

void CRYJDReport::BuildFundInfo(const Rsp600701& rsp) {
  static const char* const kLabels[] = {"上期余额",       "本期持仓保证金", "交割保证金",     "本期余额",   "溢短备付金",
                                        "基础保证金",     "本期可用",       "交割准备金",     "法律冻结",   "提货保证金",
                                        "仓储保证金",     "上期持仓保证金", "上期提货保证金", "上期仓储保证金"};
  static const char* const kFields[] = {"last_bal",     "margin",       "deli_margin",      "curr_bal",
                                        "reserve",      "base_margin",  "curr_can_use",     "deli_prepare",
                                        "long_froz",    "take_margin",  "stor_fare_froz",   "last_margin",
                                        "last_take_margin", "last_stor_fare_froz"};
  static const int kMonthly[] = {0, 3, 6, 1, 4, 7, 2, 5, 8, 11, 12, 13, 9, 10};
  const CResultTable& t = rsp.tables[TBL_FUND];
  if (t.GetRowCount() <= 0) return;
  m_tblFundInfo.SetSize(3, 5);
  m_tblFundInfo.SetAlign(CPrintTable::VALUE, PRINT_ALIGN_RIGHT);
  const bool monthly = m_nReportType == TYPE_MONTHLY;
  for (int p = 0; p < 14; ++p) {
    const int k = monthly ? kMonthly[p] : p;
    m_tblFundInfo.SetCellText(p % 3, p / 3, CPrintTable::LABEL, kLabels[k]);
    m_tblFundInfo.SetCellText(p % 3, p / 3, CPrintTable::VALUE, Money(t.GetString(0, kFields[k])).c_str());
  }
  m_bHasFundInfo = true;
}

void CRYJDReport::BuildFundDetail(const Rsp600701& rsp) {
  static const char* const kLabels[] = {"存入金额", "转出金额", "买入金额",   "卖出金额",   "本期盈亏",   "交易手续费",
                                        "交割手续费", "质押登记费", "租借登记费", "溢短金额",   "品种升贴水", "条块升贴水",
                                        "品牌升贴水", "白银滞纳金", "白银罚款",   "仓储费",     "运保费",     "超期费",
                                        "递延费",   "违约金",   "入账利息",   "轧差"};
  static const char* const kFields[] = {"in_bal",       "out_bal",     "buy_bal",      "sell_bal",     "surplus",
                                        "exch_fare",    "deli_fare",   "impawn_fare",  "lend_fare",    "diff_bal",
                                        "variety_agio", "item_agio",   "brand_agio",   "ag_late_fare", "ag_amerce",
                                        "storage_fee",  "trans_fee",   "over_due_fee", "defer_fee",    "breach_fee",
                                        "incr_inte"};
  const CResultTable& t = rsp.tables[TBL_DETAIL];
  if (t.GetRowCount() <= 0) return;
  m_tblFundDetail.SetSize(3, 8);
  m_tblFundDetail.MergeRight(7, 0, 2);
  m_tblFundDetail.SetAlign(CPrintTable::VALUE, PRINT_ALIGN_RIGHT);
  double sum = 0;
  for (int p = 0; p < 21; ++p) {
    const std::string v = t.GetString(0, kFields[p]);
    sum += std::atof(v.c_str());
    m_tblFundDetail.SetCellText(p % 3, p / 3, CPrintTable::LABEL, kLabels[p]);
    m_tblFundDetail.SetCellText(p % 3, p / 3, CPrintTable::VALUE, Money(v).c_str());
  }
  m_strNetAmount = global_func::FormatMoney(sum, 2).c_str();
  m_tblFundDetail.SetCellText(0, 7, CPrintTable::LABEL, kLabels[21]);
  m_tblFundDetail.SetCellText(0, 7, CPrintTable::VALUE, m_strNetAmount);
  m_bHasFundDetail = true;
}

void CRYJDReport::BuildLists(const Rsp600701& rsp) {
  int* counts[SEC_COUNT] = {nullptr, nullptr, nullptr, &m_nStorageRows, &m_nDeferRows, &m_nSurplusRows,
                            &m_nMatchRows, &m_nFundFlowRows};
  for (int s = SEC_STORAGE; s < SEC_COUNT; ++s) {
    const ListDef& def = kLists[s];
    const CResultTable& t = rsp.tables[def.table];
    const int rows = t.GetRowCount();
    if (rows <= 0) continue;
    *counts[s] = rows;
    CPrintListTable& list = *List(s);
    list.SetSize(def.count, rows);
    std::vector<const char*> labels;
    for (int c = 0; c < def.count; ++c) labels.push_back(def.columns[c].label);
    if (s == SEC_SURPLUS && m_nReportType == TYPE_MONTHLY) labels[1] = "期末结算价";
    list.SetHeaderTexts(labels.data(), def.count);
    if (def.weights) list.SetColumnWeights(def.weights, def.count);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < def.count; ++c)
        list.SetCellText(c, r, CellText(def.columns[c], t.GetString(r, def.columns[c].field)).c_str());
  }
}

CPrintListTable* CRYJDReport::List(int section) {
  switch (section) {
    case SEC_STORAGE: return &m_lstStorage;
    case SEC_DEFER: return &m_lstDefer;
    case SEC_SURPLUS: return &m_lstSurplus;
    case SEC_MATCH: return &m_lstMatch;
    case SEC_FLOW: return &m_lstFundFlow;
    default: return nullptr;
  }
}

int CRYJDReport::ListRows(int section) const {
  switch (section) {
    case SEC_STORAGE: return m_nStorageRows;
    case SEC_DEFER: return m_nDeferRows;
    case SEC_SURPLUS: return m_nSurplusRows;
    case SEC_MATCH: return m_nMatchRows;
    case SEC_FLOW: return m_nFundFlowRows;
    default: return 0;
  }
}

bool CRYJDReport::Present(int section) const {
  switch (section) {
    case SEC_CUST: return true;
    case SEC_FUND: return m_bHasFundInfo;
    case SEC_DETAIL: return m_bHasFundDetail;
    default: return ListRows(section) > 0;
  }
}

void CRYJDReport::DrawTitleBand(int& y, CDC* pDC) {
  CFont font;
  font.CreatePointFont(200, "宋体", pDC);
  CFont* old = pDC->SelectObject(&font);
  CRect band(0, 0, m_nPageWidth, ScaleY(m_nTitleHeight));
  pDC->DrawText(m_strTitle, &band, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  pDC->MoveTo(m_nMargin, ScaleY(m_nTitleHeight));
  pDC->LineTo(m_nPageWidth - m_nMargin, ScaleY(m_nTitleHeight));
  pDC->SelectObject(old);
  y += ScaleY(m_nTitleHeight) + ScaleY(m_nRowHeight);
}

void CRYJDReport::MeasureList(int section) {
  const CPrintListTable& list = *List(section);
  std::vector<int>& heights = m_rowHeights[section];
  heights.clear();
  if (const st_list_cell* h = list.GetCell(0, -1)) m_headerHeights[section] = h->rect.Height();
  for (int r = 0; r < list.GetRows(); ++r) heights.push_back(list.GetCell(0, r)->rect.Height());
}

void CRYJDReport::DrawSection(int& y, CDC* pDC, int section) {
  if (!Present(section)) return;
  DrawSectionTitle(y, pDC, kSections[section].title, kSections[section].unit);
  switch (section) {
    case SEC_CUST: DrawGridSection(y, m_tblCustInfo, pDC, m_nCustInfoRows); break;
    case SEC_FUND: DrawGridSection(y, m_tblFundInfo, pDC, m_nFundInfoRows); break;
    case SEC_DETAIL: DrawGridSection(y, m_tblFundDetail, pDC, m_nFundDetailRows + 1); break;
    default:
      DrawListSection(y, *List(section), pDC, ListRows(section));
      MeasureList(section);
      break;
  }
}

void CRYJDReport::DrawRows(int& y, CDC* pDC, int section, int first, int last) {
  const CPrintListTable& whole = *List(section);
  if (first <= 0 && last >= whole.GetRows()) {
    DrawSection(y, pDC, section);
    return;
  }
  const ListDef& def = kLists[section];
  CPrintListTable part;
  part.SetSize(whole.GetCols(), last - first);
  std::vector<CString> header;
  std::vector<const char*> texts;
  for (int c = 0; c < whole.GetCols(); ++c) header.push_back(whole.GetCell(c, -1)->strText);
  for (const CString& h : header) texts.push_back(h.GetString());
  part.SetHeaderTexts(texts.data(), static_cast<int>(texts.size()));
  if (def.weights) part.SetColumnWeights(def.weights, def.count);
  for (int r = first; r < last; ++r)
    for (int c = 0; c < whole.GetCols(); ++c) part.SetCellText(c, r - first, whole.GetCell(c, r)->strText);
  DrawSectionTitle(y, pDC, kSections[section].title, kSections[section].unit);
  DrawListSection(y, part, pDC, last - first);
}

void CRYJDReport::DrawPart(int& y, CDC* pDC, int part) {
  if (part == 0) DrawTitleBand(y, pDC);
  for (int s : kParts[part]) DrawSection(y, pDC, s);
}

void CRYJDReport::Draw(CDC* pDC, CPrintInfo* info) {
  if (!pDC) return;
  int y = 0;
  const UINT page = info ? info->m_nCurPage : 1;
  if (m_nPageCount <= 1) {
    DrawPart(y, pDC, 0);
    m_nFirstPartHeight = y;
    DrawPart(y, pDC, 1);
    DrawPart(y, pDC, 2);
  } else if (!m_pages.empty()) {
    const Page& p = m_pages[std::min<size_t>(page < 1 ? 0 : page - 1, m_pages.size() - 1)];
    if (p.titleBand) DrawTitleBand(y, pDC);
    for (const Slice& s : p.slices) {
      if (s.section <= SEC_DETAIL)
        DrawSection(y, pDC, s.section);
      else
        DrawRows(y, pDC, s.section, s.first, s.last);
    }
  } else {
    DrawPart(y, pDC, page <= 1 ? 0 : page == 2 ? 1 : 2);
    if (page <= 1) m_nFirstPartHeight = y;
  }
  m_nContentHeight = y;
}

void CRYJDReport::PlanPages() {
  m_pages.clear();
  const int limit = m_nPageHeight - ScaleY(2 * m_nRowHeight);  // room for the footer
  const int titleH = ScaleY(m_nRowHeight), gap = ScaleY(m_nSectionGap);
  const int parts = m_nFundFlowRows > 0 ? 3 : 2;
  for (int part = 0; part < parts; ++part) {
    Page page;
    page.part = part;
    int y = 0;
    if (part == 0) {
      page.titleBand = true;
      y = ScaleY(m_nTitleHeight) + ScaleY(m_nRowHeight);
    }
    auto newPage = [&] {
      m_pages.push_back(page);
      page = Page();
      page.part = part;
      y = 0;
    };
    for (int s : kParts[part]) {
      if (!Present(s)) continue;
      if (s <= SEC_DETAIL) {
        const int rows = s == SEC_CUST ? m_nCustInfoRows : s == SEC_FUND ? m_nFundInfoRows : m_nFundDetailRows + 1;
        const int h = titleH + rows * ScaleY(m_nRowHeight) + gap;
        if (y + h > limit && (!page.slices.empty() || page.titleBand)) newPage();
        page.slices.push_back({s, 0, 0});
        y += h;
        continue;
      }
      const int rows = ListRows(s);
      const bool measured = static_cast<int>(m_rowHeights[s].size()) == rows;
      const int headH = measured && m_headerHeights[s] > 0 ? m_headerHeights[s] : ScaleY(m_nListHeaderHeight);
      auto rowH = [&](int r) { return measured ? m_rowHeights[s][static_cast<size_t>(r)] : ScaleY(m_nRowHeight); };
      if (y + titleH + headH + rowH(0) > limit && (!page.slices.empty() || page.titleBand)) newPage();
      Slice slice{s, 0, 0};
      y += titleH + headH;
      for (int r = 0; r < rows; ++r) {
        if (y + rowH(r) > limit && r > slice.first) {
          slice.last = r;
          page.slices.push_back(slice);
          newPage();
          slice = Slice{s, r, 0};
          y += titleH + headH;
        }
        y += rowH(r);
      }
      slice.last = rows;
      page.slices.push_back(slice);
      y += gap;
    }
    m_pages.push_back(page);
  }
}

void CRYJDReport::CalcPageLayout(CPrintInfo* info, int& height) {
  m_pages.clear();
  int pages = 1;
  if (m_nPrintMode == 1 && height > m_nPageHeight) {
    PlanPages();
    pages = static_cast<int>(m_pages.size());
  }
  if (info) info->SetMaxPage(static_cast<UINT>(pages));
  m_nPageCount = static_cast<short>(pages);
  height += 50;
}
