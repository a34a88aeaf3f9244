// The customer statement (daily and monthly) as a printable report: the 600701 answer turned
// into three label/value grids and five column lists of display texts, paginated by parts; a
// list part longer than its page continues on further pages under its header again. UI thread.
#pragma once
#include <vector>

#include "ReportBase.h"

class COleDispatchDriver;

class CRYJDReport : public CReportBase {
 public:
  enum Section { SEC_CUST, SEC_FUND, SEC_DETAIL, SEC_STORAGE, SEC_DEFER, SEC_SURPLUS, SEC_MATCH, SEC_FLOW, SEC_COUNT };

  void SetBillData(const RspNode&) override {}
  void SetReportData(const Rsp600701& rsp) override;
  // Print mode and taller than the page: the parts' pages (at least 2, or 3 with fund
  // transfers); else 1. Height grows by 50.
  void CalcPageLayout(CPrintInfo* info, int& height) override;
  void Draw(CDC* pDC, CPrintInfo* info) override;
  void Reset();
  // The statement into a new workbook made from the report template, the application left
  // visible; false with a text when the spreadsheet cannot be started or a call fails, false
  // with an empty text when a fixed block is missing (the rest blanked, the workbook shown).
  bool ExportExcel(std::string& error) override;

  int m_nContentHeight = 0;
  CPrintTable m_tblCustInfo;
  CPrintTable m_tblFundInfo;
  CPrintTable m_tblFundDetail;
  CPrintListTable m_lstStorage;
  CPrintListTable m_lstDefer;
  CPrintListTable m_lstSurplus;
  CPrintListTable m_lstMatch;
  CPrintListTable m_lstFundFlow;
  CString m_strNetAmount;
  bool m_bHasCustInfo = false, m_bHasFundInfo = false, m_bHasFundDetail = false;
  int m_nStorageRows = 0, m_nDeferRows = 0, m_nSurplusRows = 0, m_nMatchRows = 0, m_nFundFlowRows = 0;

  // One block of a printed page: a section, or data rows [first, last) of a list section.
  struct Slice {
    int section;
    int first = 0, last = 0;
  };
  struct Page {
    int part = 0;
    bool titleBand = false;
    std::vector<Slice> slices;
  };
  const std::vector<Page>& GetPages() const { return m_pages; }

 private:
  bool WriteWorkbook(COleDispatchDriver& app);
  void BuildCustInfo(const Rsp600701& rsp);
  void BuildFundInfo(const Rsp600701& rsp);
  void BuildFundDetail(const Rsp600701& rsp);
  void BuildLists(const Rsp600701& rsp);
  bool Present(int section) const;
  int ListRows(int section) const;
  CPrintListTable* List(int section);
  void DrawTitleBand(int& y, CDC* pDC);
  void DrawSection(int& y, CDC* pDC, int section);
  void DrawRows(int& y, CDC* pDC, int section, int first, int last);
  void DrawPart(int& y, CDC* pDC, int part);
  void MeasureList(int section);
  void PlanPages();

  std::vector<Page> m_pages;  // the print layout; empty: the Part's one part per page
  // What the last full drawing measured: each list's header and row heights in device units.
  std::vector<int> m_rowHeights[SEC_COUNT];
  int m_headerHeights[SEC_COUNT] = {};
};
