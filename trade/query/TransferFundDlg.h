// The card transfer dialog: deposit ("入金", access way 1) and withdrawal ("出金", access way 2)
// between the trading account and the bound bank card (302101), guarded by the card password
// (RSA cipher of the bank's certificate) or the fund password (middle MD5 digits), with the
// account's fund values and today's transfer flow (302102). The parameter (302401) and flow
// queries run as jobs on gThreadedJobQ and come back as message 2048. UI thread unless said.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>

#include "BankTrans.h"
#include "BankTransfer.h"
#include "BaseDialog.h"
#include "CustomButton.h"
#include "CustomListCtrl.h"
#include "FilterEdit.h"
#include "HookMgr.h"
#include "OskEdit.h"
#include "TradeJob.h"

class CTransferFundDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = bank_transfer::IDD_TRANSFER };
  enum : UINT { IDC_LIST = 1100, IDC_PWD = 1081, IDC_AMOUNT = 1139, IDC_CAPITAL = 1140, IDC_REFRESH = 1141,
                IDC_DEPOSIT = 1142, IDC_WITHDRAW = 1143, IDC_REFRESH_FUND = 1152, IDC_CURR_BAL = 1148,
                IDC_CAN_GET = 1149, IDC_CAN_USE = 1150 };
  enum Mode { MODE_DEPOSIT = 0, MODE_WITHDRAW = 1, MODE_BOTH = 2 };
  enum JobKind { JOB_FLOW = 0, JOB_FUND = 1, JOB_PARAM = 2 };
  using FlowJob = CTradeJob<CTransferFundDlg, Req302102, Rsp302102>;
  using ParamJob = CTradeJob<CTransferFundDlg, Req302401, Rsp302401>;

  explicit CTransferFundDlg(CWnd* parent);
  ~CTransferFundDlg() override;

  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }

  // Executer thread: the job's request (and for 302401 the two system parameters); true on
  // success. Skips the request once the dialog is closing.
  bool OnJobRun(CParamJob* job);
  // Any thread: deletes the finished job (null: nothing).
  void OnJobDelete(CParamJob* job);
  // Starts a job of the kind (the fund kind only asks the delayed-request thread).
  void StartJob(int kind);

  // The input check of a transfer; false after its message (and focus).
  bool CheckInput();
  // The password form: true for the card-password form of the access way ("1" or "2").
  bool UsesCardPwd(const std::string& accessWay) const;
  // 302101 of the access way after the confirmation and the card check; 0 when sent and
  // answered with success.
  int DoTransfer(const std::string& accessWay);

  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  CMyFilterEdit& GetAmountEdit() { return m_editAmount; }
  ZYNS::COskEdit& GetPwdEdit() { return m_editPwd; }
  const std::string& GetBankNo() const { return m_strBankNo; }
  const std::string& GetInPwdRule() const { return m_strInRule; }
  const std::string& GetOutPwdRule() const { return m_strOutRule; }
  int LiveJobs() const { return m_jobs.Count(); }
  bool IsClosing() const { return m_jobs.IsClosing(); }
  // Messages 2048 handled (for the tests' checks of the job hand-over).
  int HandledJobs() const { return m_nHandled; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DoUpdateGDI() override;
  void SetLanguage() override;
  void OnOK() override {}

  afx_msg void OnDeposit();
  afx_msg void OnWithdraw();
  afx_msg void OnRefreshFlow();
  afx_msg void OnRefreshFund();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnAmountChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnJobDone(WPARAM, LPARAM);
  afx_msg LRESULT OnCustFund(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowFundValues();
  void FillFlow(const Rsp302102& rsp);
  // U02703 until no change is needed; false to stop the transfer.
  bool CheckCard();
  // The password text as the form sends it; false (after a message) when it cannot be made.
  bool EncodePwd(bool card, Req302101& req);
  void ClearAfterTransfer();
  std::string FundText(const char* key, const char* def) const;

  ZYNS::CMulLanListCtl m_list;
  ZYNS::CTextBtn m_btnDeposit;
  ZYNS::CTextBtn m_btnWithdraw;
  ZYNS::CTextBtn m_btnRefresh;
  ZYNS::CTextBtn m_btnRefreshFund;
  CMyFilterEdit m_editAmount;
  CString m_strAmount;
  CString m_strCapital;
  CString m_strPwd;
  ZYNS::COskEdit m_editPwd;
  std::string m_strBankNo;
  std::string m_strInRule;
  std::string m_strOutRule;
  std::unique_ptr<ZYNS::CWndMsgPassHandle> m_pPassHandle;
  int m_nMode = MODE_BOTH;
  bool m_bEmptyNotice = false;
  bool m_bSubscribed = false;
  int m_nHandled = 0;
  bank_transfer::CJobCount m_jobs;
};
