// The year-and-month picker of the monthly statement query: a modeless popup below its
// target window whose text shows the chosen month as "year/month". UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "CustomButton.h"

class CMonCalendarDlg : public ZYNS::CBaseDialog {
 public:
  enum : UINT { IDD = 527, IDC_YEAR_BACK = 1109, IDC_YEAR_FORWARD = 1112, IDC_YEAR = 1144 };
  // The month buttons, January first.
  static const UINT kMonthIds[12];

  explicit CMonCalendarDlg(CWnd* pParent);

  void SetYearMonth(int year, int month) { m_nYear = year, m_nMonth = month; }
  void SetTarget(CWnd* target) { m_pTarget = target; }
  void GetYearMonth(int& year, int& month) const { year = m_nYear, month = m_nMonth; }
  // The month of a button id, 0 for another id.
  static int MonthOf(UINT id);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoUpdateGDI() override;
  // Every child takes the font passed in (theme font 0), whatever its kind.
  void IsSetChildFont(HWND, HFONT&, int&) override {}
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnActivate(UINT nState, CWnd* pOther, BOOL bMinimized);
  DECLARE_MESSAGE_MAP()

 private:
  int FieldYear() const;
  void ShowYear(int year);
  void PlaceBelowTarget();
  void WriteTarget();

  int m_nYear = -1;
  int m_nMonth = -1;
  CWnd* m_pTarget = nullptr;
  ZYNS::CTextBtn m_btnBack;
  ZYNS::CTextBtn m_btnForward;
  CEdit m_editYear;
  ZYNS::CTextBtn m_btnMonth[12];
};
