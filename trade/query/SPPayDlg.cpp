/*
 * Runs one top-up or withdrawal between the bank e-account and a bound card. The caller sets the
 * mode, card table and balance text before DoModal; OnInitDialog turns the mode into captions and
 * fills the card box. OnOK passes through CheckInput and a yes/no question, then branches on the
 * mode. Withdraw ends with the bank page open in a browser, while TopUp asks for the result itself
 * after a wait. The dialog closes with IDOK when the caller's balances may have changed, and stays
 * open after a refused request.
 */
#include "SPPayDlg.h"

#include "FormatHelper.h"
#include "OrderText.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "ProcessHelper.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"

using bank_transfer::Printf;
using bank_transfer::SetItemText;

namespace {

const char kOpenedText[] = "请在跳转的浦发网银界面转账\r\n转账结束后点击[确定]按钮";

}  // namespace

CSPPayDlg::CSPPayDlg(CWnd* parent) : CBaseDialog(IDD, parent, 3) { bank_transfer::AddTemplates(); }

void CSPPayDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CARD, m_cmbCard);
  DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
  DDX_Text(pDX, IDC_BALANCE, m_strBalance);
}

// The tail is the last four characters, or the whole number when it is shorter: an account ending
// in 5678 shows 5678, and "123" shows 123.
std::string CSPPayDlg::CardText(const std::string& bankNo, const std::string& accountNo) {
  const std::string tail = accountNo.size() > 4 ? accountNo.substr(accountNo.size() - 4) : accountNo;
  return Printf("%s(尾号%s)", global_func::GetBankName(bankNo), tail);
}

// The captions are written once here, so SetMode has to come before DoModal. SetCardTable does
// too, since FillCards runs from here.
BOOL CSPPayDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SubClassChildCtrl(m_hWnd);
  const std::string a = ActionWord(), b = AccountWord();
  SetWindowText(Printf("浦发电子账户%s", a).c_str());
  SetItemText(this, IDC_CARD_GROUP, Printf("%s账户选择", b).c_str());
  SetItemText(this, IDC_AMOUNT_GROUP, Printf("%s金额输入", a).c_str());
  SetItemText(this, IDC_AMOUNT_LABEL, Printf("%s金额：", a).c_str());
  SetItemText(this, IDOK, a.c_str());
  m_cmbCard.InitCtrl(m_cmbCard.m_hWnd);
  FillCards();
  m_editAmount.SetFilterMode(CFilterEdit::FILTER_FLOAT);
  m_editAmount.SetNumberLimit(13, 2, false);
  m_editAmount.InitCtrl(m_editAmount.m_hWnd);
  return TRUE;
}

void CSPPayDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd))
    if (HFONT font = GetThemeFont(0)) SetChildFont(font, m_hWnd);
  CBaseDialog::DoUpdateGDI();
}

// Inserts row r at index r, so a box index is also a card table row; OnOK depends on that to find
// the card's flag. With no table or no rows the box stays empty and CheckInput refuses for want of
// a selection.
void CSPPayDlg::FillCards() {
  m_cmbCard.ResetContent();
  if (!m_pCards || m_pCards->GetRowCount() == 0) return;
  for (int r = 0; r < m_pCards->GetRowCount(); ++r) {
    const std::string account = m_pCards->GetString(r, "account_no");
    m_cmbCard.InsertString(r, CardText(m_pCards->GetString(r, "bank_no"), account).c_str(), account.c_str());
  }
  m_cmbCard.SetCurSel(0);
}

bool CSPPayDlg::CheckInput() {
  UpdateData(TRUE);
  CString text;
  m_editAmount.GetWindowText(text);
  m_dAmount = bank_transfer::AmountValue(text.GetString());
  if (m_dAmount <= 0) {
    gTradeContext.MessageBox(Printf("请输入有效%s金额", ActionWord()).c_str(), m_hWnd);
    m_editAmount.SetFocus();
    return false;
  }
  // A withdrawal is capped by the balance, a top-up is not, because its money comes from the card.
  // The cap is parsed from the balance text, so the check and the message quote the same figure.
  if (m_nMode == MODE_WITHDRAW &&
      global_func::CompareDouble(m_dAmount, bank_transfer::AmountValue(m_strBalance.GetString()), 0.001) > 0) {
    gTradeContext.MessageBox(Printf("您当前最大可提现金额为：%s", m_strBalance.GetString()).c_str(), m_hWnd);
    m_editAmount.SetFocus();
    return false;
  }
  const int sel = m_cmbCard.GetCurSel();
  if (sel < 0) {
    gTradeContext.MessageBox(Printf("请选择%s账户", AccountWord()).c_str(), m_hWnd);
    m_cmbCard.ShowDropDown(TRUE);
    return false;
  }
  // Stored after the last check, so a refused input leaves the earlier row in place.
  m_nChosen = sel;
  return true;
}

// The base OnOK is not called: the dialog closes where Withdraw or TopUp calls EndDialog, and a
// refusal or a "no" keeps the input on screen.
void CSPPayDlg::OnOK() {
  if (!CheckInput()) return;
  const std::string a = ActionWord();
  const std::string confirm =
      Printf("    %s金额为：%s 元, 确认要转账吗?", a, global_func::FormatMoney(m_dAmount, 2));
  if (gTradeContext.MessageBoxEx(confirm.c_str(), gLanguageMgr.tip.c_str(), m_hWnd, MB_YESNO | MB_ICONINFORMATION) !=
      IDYES)
    return;
  const std::string amount = global_func::FormatDouble(m_dAmount, 2);
  const std::string flag = m_pCards ? m_pCards->GetString(m_nChosen, "bind_card_flag") : "";
  if (m_nMode == MODE_WITHDRAW)
    Withdraw(amount, flag);
  else
    TopUp(amount, flag);
}

void CSPPayDlg::Withdraw(const std::string& amount, const std::string& cardFlag) {
  ReqGB12 req;
  req.acct_no = gTradeContext.GetUserId();
  req.bind_card_flag = cardFlag;
  req.exch_bal = amount;
  req.call_back_url = "about:blank";
  RspGB12 rsp;
  // A failed request returns with the dialog still open, so the user can try again.
  if (gTradeHandler.SpdWithdraw(req, rsp, 2) != 0) return;
  if (rsp.url.empty()) {
    gTradeContext.MessageBox("获取网银URL失败！", m_hWnd);
    return;
  }
  CString error;
  if (!ZYNS::OpenUrl(rsp.url.c_str(), error)) {
    gTradeContext.MessageBox(error.GetString(), m_hWnd);
    return;
  }
  // The box holds the code until the user confirms having finished at the bank; EndDialog then
  // lets the caller refresh after the transfer, not before it.
  gTradeContext.MessageBox(kOpenedText, m_hWnd);
  EndDialog(IDOK);
}

void CSPPayDlg::TopUp(const std::string& amount, const std::string& cardFlag) {
  ReqGB11 req;
  req.acct_no = gTradeContext.GetUserId();
  req.bind_card_flag = cardFlag;
  req.exch_bal = amount;
  RspGB11 rsp;
  if (gTradeHandler.SpdDeposit(req, rsp, 2) != 0) return;
  // The deposit is accepted first and its outcome asked for later: this wait lies between the two
  // requests, and serial_no ties the second to the first.
  gTradeContext.ShowBusyDlg(BusyMs());
  ReqGB13 result;
  result.acct_no = req.acct_no;
  result.serial_no = rsp.serial_no;
  RspGB13 status;
  // The deposit was already accepted, so its outcome is open when this query fails. Closing with
  // IDOK makes the caller reload flow and balances.
  if (gTradeHandler.SpdDepositResult(result, status, 2) != 0) {
    EndDialog(IDOK);
    return;
  }
  if (status.status == "00") {
    gTradeContext.MessageBox("充值成功！", m_hWnd);
    EndDialog(IDOK);
    return;
  }
  gTradeContext.MessageBox("充值失败！", m_hWnd);
}
