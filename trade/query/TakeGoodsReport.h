// The printed take-delivery application: the 17 fields of the bill's first item, the weight
// box and the preparer/approver line under the bilingual title, the whole form on every page.
// UI thread.
#pragma once
#include "ReportBase.h"

class CTakeGoodsReport : public CReportBase {
 public:
  // Missing cells (no item, or fewer than 28 cells) give empty fields.
  void SetBillData(const RspNode& rsp) override;
  void SetReportData(const Rsp600701&) override {}
  // ScaleY(330) + ScaleY(48) with the defaults; 2 pages in print mode on a lower page.
  void CalcPageLayout(CPrintInfo* info, int& height) override;
  void Draw(CDC* pDC, CPrintInfo* info) override;

  CPrintTable m_tblForm;
  CString m_strVariety;
  CString m_strWeight;
  CString m_strPreparer;
  int m_nFormTitleSpace = 30;
  int m_nFormRowHeight = 25;
};
