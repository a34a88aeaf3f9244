// The base of the printable reports (the statement and the take-delivery form): page geometry,
// the scale from layout units to device units, the page count, the print mode, the section
// helpers and the page footer. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "PrintTable.h"

struct Rsp600701;
struct RspNode;

class CReportBase {
 public:
  enum { TYPE_DAILY = 0, TYPE_MONTHLY = 1, TYPE_TAKEGOODS = 2 };
  CReportBase();
  CReportBase(const CReportBase&) = delete;
  CReportBase& operator=(const CReportBase&) = delete;

  virtual void SetBillData(const RspNode&) {}
  virtual void SetReportData(const Rsp600701&) {}
  // True, nothing exported, in the base.
  virtual bool ExportExcel(std::string& error) {
    (void)error;
    return true;
  }
  // The page count into the print information and m_nPageCount; height grows as the report says.
  virtual void CalcPageLayout(CPrintInfo* info, int& height) {
    (void)info;
    (void)height;
  }
  virtual void Draw(CDC* pDC, CPrintInfo* info) {
    (void)pDC;
    (void)info;
  }
  // "第%d页   共%d页" at the foot of the page, only in print mode.
  virtual void DrawPageFooter(CDC* pDC, CPrintInfo* info);

  int ScaleX(int length) const { return static_cast<int>(length * m_dScaleX); }
  int ScaleY(int length) const { return static_cast<int>(length * m_dScaleY); }
  void DrawSectionTitle(int& y, CDC* pDC, const char* title, const char* unit);
  void DrawGridSection(int& y, CPrintTable& table, CDC* pDC, int rows);
  void DrawListSection(int& y, CPrintListTable& list, CDC* pDC, int rows);

  int m_nReportType = TYPE_DAILY;
  CString m_strTitle;
  CPrintInfo m_printInfo;
  int m_nMinPageWidth = 900;
  int m_nMinPageHeight = 600;
  short m_nPageCount = 1;
  int m_nFirstPartHeight = 0;
  int m_nPrintMode = 0;
  int m_nRowHeight = 20;
  int m_nListHeaderHeight = 23;
  int m_nMargin = 20;
  int m_nSectionGap = 8;
  int m_nBlockGap = 16;
  int m_nExtraHeight = 30;
  int m_nTitleHeight = 35;
  int m_nCustInfoRows = 2;
  int m_nFundInfoRows = 5;
  int m_nFundDetailRows = 7;
  int m_nStorageCols = 11;
  int m_nDeferCols = 10;
  int m_nSurplusCols = 3;
  int m_nMatchCols = 8;
  int m_nFundFlowCols = 6;
  int m_nTitleIndent = 5;
  int m_nPageHeight = 2339;
  int m_nPageWidth = 1654;
  double m_dScaleX = 1.0;
  double m_dScaleY = 1.0;
};
