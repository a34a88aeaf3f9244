// The modeless window of one daily or monthly customer statement: the report view over the
// window and the buttons export, print preview, confirm (daily) and close. Its openers fetch the
// statement and hand it over with ShowReport. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>

#include "BaseDialog.h"
#include "CustomButton.h"
#include "DeliveryTrans.h"
#include "ReportView.h"

class CReportDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 132, IDC_TOP = 1153, IDC_CONFIRM = 1154, IDC_EXPORT = 1155, IDC_PREVIEW = 1002 };
  // Sent by the print preview frame when it is destroyed (registered when the module loads).
  static UINT sm_uMsgPrintViewClose;

  explicit CReportDlg(CWnd* pParent);
  ~CReportDlg() override;

  void SetNotifyWnd(CWnd* wnd) { m_hNotifyWnd = wnd ? wnd->GetSafeHwnd() : nullptr; }
  void ShowReport(bool daily, const Rsp600701& rsp, const std::string& date);
  CReportView* GetReportView() { return m_pReportView.get(); }
  bool IsConfirmShown() const;

  // "YYYY年MM月DD日客户日结单" / "YYYY年MM月客户月结单"; other lengths kept as they are.
  static std::string MakeReportTitle(bool daily, const std::string& date);
  // The confirm button's rule once the state query answered: last confirmed date before the
  // statement date; the exchange date at or after it in system state "7", strictly after otherwise.
  static bool ConfirmAllowed(bool daily, bool queryOk, const std::string& lastConfirmed, const std::string& date,
                             const std::string& exchDate, const std::string& sysStat);
  static void RegisterTemplate();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnReportHeight(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPrintViewClose(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool QueryConfirmState();
  void OnConfirm();
  void OnExport();
  void OnPreview();
  void DestroyView();

  CStatic m_stcTop;
  Rsp600701 m_rspData;
  std::string m_strDate;
  ZYNS::CTextBtn m_btnExport, m_btnPreview, m_btnConfirm, m_btnClose;
  bool m_bDaily = true;
  std::unique_ptr<CReportView> m_pReportView;
  HWND m_hNotifyWnd = nullptr;
};
