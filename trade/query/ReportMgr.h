// One report of each kind, and every operation forwarded to the one the report type selects
// (0 and 1 the statement, 2 the take-delivery form; any other type: nothing). UI thread.
#pragma once
#include <string>

#include "RYJDReport.h"
#include "TakeGoodsReport.h"

class CReportMgr {
 public:
  CReportMgr() = default;
  CReportMgr(const CReportMgr&) = delete;
  CReportMgr& operator=(const CReportMgr&) = delete;

  CReportBase* GetReport(int type);
  CReportBase* GetReport() { return GetReport(m_nType); }
  void SetReportType(int type);
  int GetReportType() const { return m_nType; }
  void SetPrintMode(int mode);
  void SetPageCount(int n);
  void SetScaleX(double factor);
  void SetScaleY(double factor);
  void SetTitle(const char* title);
  // At least the report's minimum page size.
  void SetPageSize(int width, int height);
  void SetReportData(const Rsp600701& rsp);
  void SetBillData(const RspNode& rsp);
  // False without a report.
  bool ExportExcel(std::string& error);
  void CalcPageLayout(CPrintInfo* info, int& height);
  // The report's page in the 10-point body font, then its footer.
  void Draw(CDC* pDC, CPrintInfo* info);
  int GetContentHeight();
  int GetFirstPartHeight();
  CPrintInfo* GetPrintInfo();

  CRYJDReport& Statement() { return m_rptStatement; }
  CTakeGoodsReport& TakeGoods() { return m_rptTakeGoods; }

 private:
  int m_nType = -1;
  CRYJDReport m_rptStatement;
  CTakeGoodsReport m_rptTakeGoods;
};
