// The bank e-account top-up and withdrawal dialog: a top-up ("充值", GB11 and its result GB13)
// or a withdrawal to a bound card ("提现", GB12, finished on the bank's page opened with
// ZYNS::OpenUrl). Run modally by the bank e-account transfer dialog, which lends it the card
// table and the balance text; OK tells the caller to refresh. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BankTransfer.h"
#include "BaseComboBox.h"
#include "BaseDialog.h"
#include "FilterEdit.h"
#include "ResultTable.h"

class CSPPayDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = bank_transfer::IDD_SP_PAY };
  enum : UINT { IDC_BALANCE = 1177, IDC_CARD = 1183, IDC_CARD_GROUP = 1184, IDC_AMOUNT_GROUP = 1185,
                IDC_AMOUNT_LABEL = 1186, IDC_AMOUNT = 1139 };
  enum Mode { MODE_TOPUP = 0, MODE_WITHDRAW = 1 };

  explicit CSPPayDlg(CWnd* parent);

  void SetMode(int mode) { m_nMode = mode; }
  // Borrowed; may be null.
  void SetCardTable(const CResultTable* cards) { m_pCards = cards; }
  void SetBalanceText(const std::string& text) { m_strBalance = text.c_str(); }

  // The action word ("充值"/"提现") and the account word ("付款"/"收款") of the mode.
  const char* ActionWord() const { return m_nMode == MODE_TOPUP ? "充值" : "提现"; }
  const char* AccountWord() const { return m_nMode == MODE_TOPUP ? "付款" : "收款"; }
  // The card box's text of a card: "<bank name>(尾号<last four characters>)".
  static std::string CardText(const std::string& bankNo, const std::string& accountNo);
  // The checks of OK; false after the message.
  bool CheckInput();
  ZYNS::CDataComb& GetCardBox() { return m_cmbCard; }
  CMyFilterEdit& GetAmountEdit() { return m_editAmount; }
  int GetChosenRow() const { return m_nChosen; }
  // The please-wait time between GB11 and GB13 (10,000 ms; tests shorten it).
  static int BusyMs() { return BusyTime(); }
  static void SetBusyMs(int ms) { BusyTime() = ms; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DoUpdateGDI() override;
  void OnOK() override;

 private:
  static int& BusyTime() {
    static int ms = 10000;
    return ms;
  }
  void FillCards();
  void TopUp(const std::string& amount, const std::string& cardFlag);
  void Withdraw(const std::string& amount, const std::string& cardFlag);

  CString m_strBalance;
  ZYNS::CDataComb m_cmbCard;
  CMyFilterEdit m_editAmount;
  const CResultTable* m_pCards = nullptr;
  int m_nMode = MODE_TOPUP;
  int m_nChosen = -1;
  double m_dAmount = 0.0;
};
