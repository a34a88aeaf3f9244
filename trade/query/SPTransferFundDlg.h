// The bank e-account transfer dialog of "spd" customers: moves money between the gold trading
// account and the bank electronic account on the bank's own page (GB2102, opened with
// ZYNS::OpenUrl), shows both balances (the fund record and GB14), today's transfer flow in pages
// of five ("AcctFundAutoInOutFlowAll" through PageQuery) and opens CSPPayDlg for top-ups and
// withdrawals to a card. Built for one modal command; the flow and balance jobs run on
// gThreadedJobQ and come back as message 2048. UI thread unless said.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <atomic>
#include <string>

#include "BankTrans.h"
#include "BankTransfer.h"
#include "BaseDialog.h"
#include "CustomListCtrl.h"
#include "FilterEdit.h"
#include "OrderTrans.h"
#include "PrimitiveHandle.h"
#include "ResultTable.h"
#include "SPPayDlg.h"
#include "TipsButton.h"
#include "TradeJob.h"

class CSPTransferFundDlg : public ZYNS::CBaseDialog, public ZYNS::CPrimitiveHandle {
 public:
  enum { IDD = bank_transfer::IDD_SP_TRANSFER };
  enum : UINT { IDC_LIST = 1100, IDC_AMOUNT = 1139, IDC_AMOUNT_LABEL = 1136, IDC_CAPITAL = 1140, IDC_E_BAL = 1177,
                IDC_GOLD_BAL = 1178, IDC_TOPUP = 1179, IDC_TO_CARD = 1180, IDC_REFRESH_BAL = 1018,
                IDC_REFRESH = 1182, IDC_PREV = 1187, IDC_NEXT = 1188 };
  enum JobKind { JOB_FLOW = 0, JOB_BALANCE = 1 };
  using FlowJob = CTradeJob<CSPTransferFundDlg, Req600200, Rsp600200>;
  using BalanceJob = CTradeJob<CSPTransferFundDlg, ReqGB14, RspGB14>;

  explicit CSPTransferFundDlg(CWnd* parent);
  ~CSPTransferFundDlg() override;

  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  HWND GetWnd() override { return m_hWnd; }

  // Executer thread: the job's request; true on success (nothing once the dialog is closing).
  bool OnJobRun(CParamJob* job);
  // Any thread: deletes the finished job (null: nothing).
  void OnJobDelete(CParamJob* job);
  void StartJob(int kind);
  // The page request for the current page moved by step (0, 1 or -1).
  void BuildPageRequest(Req600200& req, int step) const;
  // Enables 1187 and 1188 by the page count and the current page.
  void UpdatePaging(int pageCount, int currentPage);
  // Command 1's checks and request; 0 when the bank page was opened.
  int DoTransfer();

  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  CMyFilterEdit& GetAmountEdit() { return m_editAmount; }
  ZYNS::CPicTipsButton& GetHelpButton() { return m_btnHelp; }
  const CResultTable& GetCards() const { return m_cards; }
  const CResultNode& GetViewFields() const { return m_viewFields; }
  int GetPageCount() const { return m_nPageCount; }
  int GetCurrentPage() const { return m_nCurPage; }
  int LiveJobs() const { return m_jobs.Count(); }
  bool IsClosing() const { return m_jobs.IsClosing(); }
  int HandledJobs() const { return m_nHandled; }
  // The flow job re-enabled 1182 from its thread (for the tests).
  bool RefreshEnabledByJob() const { return m_bEnabledByJob.load(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override;
  void OnOK() override { DoTransfer(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnTopUp();
  afx_msg void OnToCard();
  afx_msg void OnRefreshBalances();
  afx_msg void OnRefreshFlow();
  afx_msg void OnPrevPage();
  afx_msg void OnNextPage();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnAmountChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnJobDone(WPARAM, LPARAM);
  afx_msg LRESULT OnCustFund(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void InitHelpButton();
  void PlaceHelpButton();
  void BuildViewFields();
  void FillFlow(const Rsp600200& rsp);
  void ShowGoldBalance();
  void RunPay(int mode);
  void TurnPage(int step);

  CResultTable m_cards;
  CString m_strEBalance;
  CString m_strGoldBalance;
  CString m_strCapital;
  ZYNS::CMulLanListCtl m_list;
  CMyFilterEdit m_editAmount;
  ZYNS::CPicTipsButton m_btnHelp;
  std::string m_strListName = "AcctFundAutoInOutFlowAll";
  CResultNode m_viewFields;
  bool m_bEmptyNotice = false;
  int m_nPageCount = 0;
  int m_nCurPage = 1;
  int m_nMode = 2;
  bool m_bSubscribed = false;
  int m_nHandled = 0;
  std::atomic<bool> m_bEnabledByJob{false};  // written by the flow job's thread
  bank_transfer::CJobCount m_jobs;
};
