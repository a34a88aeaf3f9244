// The daily and monthly statement pickers: choose the day or month, fetch the report settings
// (600501) and the statement (600701), and open the statement window for it. Run modally; the
// statement window they open is modeless and owned by the picker. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDateTimeCtrl.h"
#include "BaseDialog.h"
#include "BaseEdit.h"
#include "CustomButton.h"
#include "MonCalendarDlg.h"

class CReportDlg;

// What both pickers share: the query steps and the report window they hold.
class CQueryStatementBaseDlg : public ZYNS::CBaseDialog {
 public:
  CQueryStatementBaseDlg(UINT nIDTemplate, CWnd* pParent);
  ~CQueryStatementBaseDlg() override;
  CReportDlg* GetReportDlg() { return m_pReportDlg; }

  // The month before the one of an exchange date (YYYYMMDD): January gives December before.
  static void PreviousMonth(const std::string& exchDate, int& year, int& month);
  // The year and the month in two digits.
  static std::string MonthText(int year, int month);

 protected:
  // Focuses an open report, else 600501, 600701 and a report window; false when nothing opened.
  bool Query(bool daily, const char* reportName, const std::string& date);
  void DestroyReport();
  afx_msg LRESULT OnReportClosed(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CReportDlg* m_pReportDlg = nullptr;
};

class CQueryDailyStatementDlg : public CQueryStatementBaseDlg {
 public:
  enum { IDD = 521, IDC_LABEL = 1152, IDC_DATE = 1432, IDC_QUERY = 1154 };
  explicit CQueryDailyStatementDlg(CWnd* pParent = nullptr);
  void DoUpdateGDI() override;
  // The date of the date control as YYYYMMDD.
  std::string GetDateText() const;
  ZYNS::CBaseDateTimeCtrl& GetDateCtrl() { return m_dtDate; }
  static void RegisterTemplate();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  ZYNS::CBaseDateTimeCtrl m_dtDate;
  ZYNS::CTextBtn m_btnQuery;
};

class CQueryMonthlyStatementDlg : public CQueryStatementBaseDlg {
 public:
  enum { IDD = 520, IDC_LABEL = 1230, IDC_MONTH = 1146, IDC_DROP = 1147, IDC_QUERY = 1156 };
  explicit CQueryMonthlyStatementDlg(CWnd* pParent = nullptr);
  void DoUpdateGDI() override;
  CMonCalendarDlg& GetMonthPopup() { return m_dlgMonth; }
  static void RegisterTemplate();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnMonthlyReportClosed(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  ZYNS::CBaseEdit m_edtMonth;
  ZYNS::CTextBtn m_btnDrop;
  CMonCalendarDlg m_dlgMonth;
  ZYNS::CTextBtn m_btnQuery;
};
