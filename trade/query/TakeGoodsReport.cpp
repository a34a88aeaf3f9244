/*
 * Turns the first item of a take-delivery bill into a printable one-page form. SetBillData copies
 * the cells into the form table and three strings, and Draw only reads them, so the data must be
 * set before anything is drawn. CalcPageLayout gives the height and page count from the base
 * class's row settings, apart from the positions Draw works out. Draw moves a running y down the
 * page: titles, field table, weight box, signature line.
 */
#include "TakeGoodsReport.h"

#include <cstdio>
#include <cstdlib>

#include "TransCodec.h"

namespace {
// The array order is the print order, while cell is the position in the bill item, so rows can be
// moved freely. The 17 is repeated in SetBillData and in the table height in Draw and must change
// with it.
const struct {
  const char* label;
  int cell;
} kFields[17] = {
    {"提货单编号(Bill of lading No.)", 1},
    {"申请日期(Application date)", 24},
    {"会员编号(Member account No.)", 6},
    {"会员名称(Member name)", 7},
    {"客户代码(Client account No.)", 3},
    {"客户名称(Client name)", 4},
    {"仓库代码(Vault Code)", 15},
    {"仓库名称(Vault name)", 16},
    {"仓库地址(Vault address)", 18},
    {"联系人(Vault contacts)", 19},
    {"联系电话(Vault Tel No.)", 20},
    {"提货人姓名(Lading person)", 21},
    {"证件类型(Lading person's certificate type)", 22},
    {"证件号(Lading person's certificate No.)", 23},
    {"提货开始日期(Starting date of lading)", 25},
    {"提货截止日期(Ending date of lading)", 26},
    {"申请状态(Application Status)", 27},
};
}  // namespace

void CTakeGoodsReport::SetBillData(const RspNode& rsp) {
  m_tblForm.SetSize(1, 17);
  const CResultNode item = rsp.node.GetChild(0);
  for (int k = 0; k < 17; ++k) {
    m_tblForm.SetCellText(0, k, CPrintTable::LABEL, kFields[k].label);
    m_tblForm.SetCellText(0, k, CPrintTable::VALUE, item.GetCell(kFields[k].cell).c_str());
  }
  m_strVariety = item.GetCell(9).c_str();
  char weight[64];
  // The cell is divided by 1000 for the kg box: "12500" prints as 12.50. An empty cell reads as 0
  // and prints 0.00, unlike the other fields, which stay blank.
  std::snprintf(weight, sizeof weight, "%.2f", std::atof(item.GetCell(10).c_str()) / 1000);
  m_strWeight = weight;
  m_strPreparer = item.GetCell(3).c_str();
}

void CTakeGoodsReport::CalcPageLayout(CPrintInfo* info, int& height) {
  height = ScaleY((m_nCustInfoRows + m_nFundInfoRows + m_nFundDetailRows + 1) * m_nRowHeight + m_nExtraHeight) +
           ScaleY((m_nBlockGap + m_nSectionGap) * 2);
  // The page count is settled before the fixed 50 is added. With a scale of 1 and a height of 378,
  // a page height of 300 gives 2 pages in print mode, and the caller gets 428.
  const int pages = m_nPrintMode == 1 && m_nPageHeight < height ? 2 : 1;
  if (info) info->SetMaxPage(static_cast<UINT>(pages));
  m_nPageCount = static_cast<short>(pages);
  height += 50;
}

void CTakeGoodsReport::Draw(CDC* pDC, CPrintInfo*) {
  if (!pDC) return;
  int y = 0;
  CFont font;
  font.CreateFont(ScaleY(14), 0, 0, 900, 900, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
  CFont* old = pDC->SelectObject(&font);
  static const char kTitle1[] = "zodoriz提货申请单";
  static const char kTitle2[] = "Vivodori Duzi Davuraro Application of Take-delivery";
  const int t1 = pDC->GetTextExtent(kTitle1).cy;
  CRect r1(0, y, m_nPageWidth, y + ScaleY(2 * m_nFormTitleSpace) + t1);
  pDC->DrawText(kTitle1, &r1, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  y += t1;
  const int t2 = pDC->GetTextExtent(kTitle2).cy;
  // Same height as the first title's box but t1 lower, so the centred second title sits exactly
  // one title line below the first.
  CRect r2(0, y, m_nPageWidth, y + ScaleY(2 * m_nFormTitleSpace) + t1);
  pDC->DrawText(kTitle2, &r2, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  // The local font must leave the DC before it is destroyed at the end of the function.
  pDC->SelectObject(old);
  y += ScaleY(2 * m_nFormTitleSpace) + t2;

  const int row = ScaleY(m_nFormRowHeight);
  m_tblForm.SetRect(CRect(ScaleX(2 * m_nMargin), y, m_nPageWidth - ScaleX(m_nMargin), y + 17 * row));
  m_tblForm.SetAlign(CPrintTable::LABEL, PRINT_ALIGN_LEFT);
  m_tblForm.SetAlign(CPrintTable::VALUE, PRINT_ALIGN_LEFT);
  m_tblForm.SetGridLines(false);
  m_tblForm.Draw(pDC);
  // The 17 field rows plus one blank row: with a row of 25 the weight box starts 450 below the
  // table's top.
  y += 17 * row + row;

  CPrintTable weight;
  weight.SetSize(1, 4);
  weight.MergeDown(0, 0, 1);
  weight.SetRect(CRect(ScaleX(m_nMargin), y, m_nPageWidth - ScaleX(m_nMargin), y + 4 * row));
  weight.SetAlign(CPrintTable::LABEL, PRINT_ALIGN_CENTER);
  weight.SetAlign(CPrintTable::VALUE, PRINT_ALIGN_CENTER);
  const CString variety = m_strVariety;
  const char* labels[] = {"交割品种", "Delivery Bullion", variety.GetString(), "合计  Total"};
  // The bill has a single weight, so the total repeats it.
  const char* values[] = {"标准提货重量(kg)", "Standard weight(Kg)", m_strWeight.GetString(), m_strWeight.GetString()};
  weight.SetTexts(labels, 4, CPrintTable::LABEL);
  weight.SetTexts(values, 4, CPrintTable::VALUE);
  weight.Draw(pDC);
  y += 4 * row;

  CPrintTable sign;
  sign.SetSize(1, 1);
  sign.SetRect(CRect(ScaleX(m_nMargin), y, m_nPageWidth - ScaleX(m_nMargin), y + row));
  sign.SetAlign(CPrintTable::LABEL, PRINT_ALIGN_CENTER);
  sign.SetAlign(CPrintTable::VALUE, PRINT_ALIGN_CENTER);
  sign.SetGridLines(false);
  CString preparer;
  preparer.Format("制单(Tabulator):%s", m_strPreparer.GetString());
  const char* label[] = {preparer.GetString()};
  const char* value[] = {"审批(Approver):  "};
  sign.SetTexts(label, 1, CPrintTable::LABEL);
  sign.SetTexts(value, 1, CPrintTable::VALUE);
  sign.Draw(pDC);
}
