/*
 * Moves money between the customer's bank and the trading account, and shows the balances and the
 * transfer flow. Opening the page starts two queued jobs: one fetches the bank's password rules,
 * the other the flow rows. OnJobRun fills the job object, OnJobDone copies its answer into the
 * window and OnJobDelete frees it, with m_jobs counting the jobs so that closing can wait for
 * them. A transfer runs synchronously through DoTransfer: input check, confirmation, card check
 * for deposits, password encryption, request, then clearing of the password and a reload.
 */
#include "TransferFundDlg.h"

#include <plat/paths.h>

#include <cstdio>
#include <cstdlib>

#include "CheckHelper.h"
#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FormatHelper.h"
#include "OrderText.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "NameMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

using bank_transfer::SetItemText;

namespace {

// These are the access_way values sent in 302101, and they also select which password rule
// UsesCardPwd reads.
const char kDeposit[] = "1";
const char kWithdraw[] = "2";
const char kCertFile[] = "ncpsC00000000C01.crt";

// Column id, cell of the 302102 row, code type ("" as sent; "money" formatted).
struct FlowColumn {
  const char* id;
  int cell;
  const char* codeType;
};
const FlowColumn kFlowColumns[] = {
    {"serial_no", 0, ""},          {"account_no", 4, ""},          {"account_name", 5, ""},
    {"access_way", 6, "access_way"}, {"exch_bal", 7, "money"},     {"check_stat", 8, "check_stat"},
    {"send_stat", 11, ""},         {"in_account_flag", 12, "yes_no"}, {"remark", 13, ""},
};

// should_change_card other than 0 asks for a new card; the number 0 written as a number ("0.00")
// and a missing member ask for none.
bool NeedsNewCard(const std::string& flag) {
  if (flag.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(flag.c_str(), &end);
  // Only text that strtod consumes to its end and that equals 0 counts as zero: "0.00" needs no
  // card, while "1", "0x" or "N" does.
  return !(end && *end == '\0' && end != flag.c_str() && v == 0.0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTransferFundDlg, ZYNS::CBaseDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(CTransferFundDlg::IDC_DEPOSIT, OnDeposit)
ON_BN_CLICKED(CTransferFundDlg::IDC_WITHDRAW, OnWithdraw)
ON_BN_CLICKED(CTransferFundDlg::IDC_REFRESH, OnRefreshFlow)
ON_BN_CLICKED(CTransferFundDlg::IDC_REFRESH_FUND, OnRefreshFund)
ON_MESSAGE(WM_CUT, OnAmountChanged)
ON_MESSAGE(CTransferFundDlg::FlowJob::MSG_JOB_DONE, OnJobDone)
ON_REGISTERED_MESSAGE(global_msg::update_cust_fund, OnCustFund)
END_MESSAGE_MAP()

CTransferFundDlg::CTransferFundDlg(CWnd* parent) : CBaseDialog(IDD, parent, 3) { bank_transfer::AddTemplates(); }

CTransferFundDlg::~CTransferFundDlg() {
  m_strPwd.Empty();
  // a window destroyed elsewhere has already waited; an object never shown has no jobs
  m_jobs.WaitIdle();
}

void CTransferFundDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_DEPOSIT, m_btnDeposit);
  DDX_Control(pDX, IDC_WITHDRAW, m_btnWithdraw);
  DDX_Control(pDX, IDC_REFRESH, m_btnRefresh);
  DDX_Control(pDX, IDC_REFRESH_FUND, m_btnRefreshFund);
  DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
  DDX_Control(pDX, IDC_PWD, m_editPwd);
  DDX_Text(pDX, IDC_AMOUNT, m_strAmount);
  DDX_Text(pDX, IDC_CAPITAL, m_strCapital);
  // The password bypasses DDX_Text. On save it is read through the edit's own GetText, and the
  // temporary string is overwritten with zeros; m_strPwd holds the value from then on. On load an
  // empty m_strPwd clears the edit, which ClearAfterTransfer relies on.
  if (pDX->m_bSaveAndValidate) {
    std::string clear;
    m_editPwd.GetText(clear);
    m_strPwd = clear.c_str();
    clear.assign(clear.size(), '\0');
  } else if (m_strPwd.IsEmpty()) {
    m_editPwd.Clear();
  } else {
    m_editPwd.SetText(m_strPwd.GetString());
  }
}

BOOL CTransferFundDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Must come before the StartJob calls below, because OnJobRun turns jobs away while m_jobs is
  // closing.
  m_jobs.Reopen();
  global_func::SetListCtrlStyle(&m_list, 24);
  m_list.InitColumns(gSettingMgr.GetListCfgFile("TransferFund"));
  m_list.InitCtrl(m_list.m_hWnd);
  m_editAmount.SetFilterMode(CFilterEdit::FILTER_FLOAT);
  m_editAmount.SetNumberLimit(13, 2, false);
  m_editAmount.InitCtrl(m_editAmount.m_hWnd);
  // The handle has to exist before InitOskPwdEdit receives it; OnDestroy stops and drops it, so a
  // window created again gets a new one.
  if (!m_pPassHandle) {
    m_pPassHandle = std::make_unique<CWndMsgPassHandle>();
    m_pPassHandle->Start(m_hWnd);
  }
  global_func::InitOskPwdEdit(m_editPwd, m_pPassHandle.get());
  ShowFundValues();
  StartJob(JOB_PARAM);
  StartJob(JOB_FLOW);
  SubClassChildCtrl(m_hWnd);
  clibc_mgr.Subscribe(global_msg::update_cust_fund, m_hWnd);
  m_bSubscribed = true;
  if (m_nMode == MODE_DEPOSIT) m_btnWithdraw.ShowWindow(SW_HIDE);
  if (m_nMode == MODE_WITHDRAW) m_btnDeposit.ShowWindow(SW_HIDE);
  SetLanguage();
  return TRUE;
}

std::string CTransferFundDlg::FundText(const char* key, const char* def) const {
  CConfigMgrVC reader;
  // The section is loaded again on each call, so no text is kept between calls.
  reader.Load2("FundTransfer");
  std::string out;
  reader.m_cfg.GetProperty(out, key, def);
  return out;
}

void CTransferFundDlg::SetLanguage() {
  const char* title = m_nMode == MODE_DEPOSIT    ? "入金"
                      : m_nMode == MODE_WITHDRAW ? "出金"
                                                 : gLanguageMgr.FundTransfer.c_str();
  SetWindowText(title);
  static const struct {
    UINT id;
    const char* key;
    const char* def;
  } kTexts[] = {{1144, "InputBoxTitle", "保证金转账输入"}, {IDC_REFRESH, "Refresh", "刷新流水"},
                {1135, "InputFundFlow", "出入金流水"},     {1136, "Amount", "金额"},
                {1137, "CapitalForm", "金额大写"},         {1138, "FundPsw", "资金密码"},
                {IDC_DEPOSIT, "Deposit", "入金"},          {IDC_WITHDRAW, "Withdraw", "出金"},
                {IDC_REFRESH_FUND, "RefreshFund", "刷新资金"}, {1145, "FundInfo", "资金信息"},
                {1151, "Balance", "当前余额："},           {1146, "CanGetBal", "可提现金："},
                {1147, "AvailBal", "可用余额："}};
  for (const auto& t : kTexts)
    if (CWnd* w = GetDlgItem(t.id)) w->SetWindowText(FundText(t.key, t.def).c_str());
}

void CTransferFundDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd))
    if (HFONT font = GetThemeFont(0)) SetChildFont(font, m_hWnd);
  CBaseDialog::DoUpdateGDI();
}

// Shows the balances already held in gCustomInfo and sends no request; OnCustFund calls it again
// when update_cust_fund arrives.
void CTransferFundDlg::ShowFundValues() {
  const FundInfo fund = gCustomInfo.GetFund();
  SetItemText(this, IDC_CURR_BAL, global_func::FormatMoney(fund.GetCurrBal(), 2).c_str());
  SetItemText(this, IDC_CAN_GET, global_func::FormatMoney(fund.GetCanGetBal(), 2).c_str());
  SetItemText(this, IDC_CAN_USE, global_func::FormatMoney(fund.GetCanUseBal(), 2).c_str());
}

void CTransferFundDlg::StartJob(int kind) {
  // The fund query goes to the delayed request handler: it is not counted in m_jobs and brings no
  // OnJobDone.
  if (kind == JOB_FUND) {
    gDelayReqHandler.ReqFundSurplus();
    return;
  }
  CParamJob* job = nullptr;
  if (kind == JOB_FLOW) {
    // The button stays disabled until OnJobDone handles this job, which it does for a failed query
    // too.
    m_btnRefresh.EnableWindow(FALSE);
    job = new FlowJob(this, m_hWnd, kind);
  } else {
    auto* param = new ParamJob(this, m_hWnd, kind);
    // The account is put into the request here, so OnJobRun needs only the job object for it.
    param->m_req.acct_no = gTradeContext.GetUserId();
    job = param;
  }
  // Counted before queueing: a job that finished at once would otherwise be removed before it was
  // added.
  m_jobs.Added();
  gThreadedJobQ.addJob(job);
}

// The job's param decides the cast, so it must match the type StartJob created. Answers are left
// in the job, and the dialog's fields change only in OnJobDone. The result is false when the
// window is closing or the query fails.
bool CTransferFundDlg::OnJobRun(CParamJob* job) {
  if (m_jobs.IsClosing()) return false;
  if (job->GetParam() == JOB_FLOW) {
    auto* flow = static_cast<FlowJob*>(job);
    return gTradeHandler.QueryTransferFlow(flow->m_req, flow->m_rsp, 2) == 0;
  }
  auto* param = static_cast<ParamJob*>(job);
  if (gTradeHandler.QueryTransferPara(param->m_req, param->m_rsp, 3) != 0) return false;
  const std::string& bank = param->m_rsp.bank_no;
  // The bank number is part of the parameter name: for bank "03" the deposit rule is read from
  // BankCardPwdIsUseByInBal03. This is why the rules can be read only after the bank query has
  // succeeded.
  param->m_rsp.in_pwd_rule = gSystemParamMgr.GetParaValue("BankCardPwdIsUseByInBal" + bank, "", false);
  param->m_rsp.out_pwd_rule = gSystemParamMgr.GetParaValue("BankCardPwdIsUseByOutBal" + bank, "", false);
  return true;
}

void CTransferFundDlg::OnJobDelete(CParamJob* job) {
  if (!job) return;
  delete job;
  // Must stay last: once the count drops, WaitIdle may return and the dialog may be destroyed, so
  // nothing of it may be touched afterwards.
  m_jobs.Removed();
}

// Does not free the job; OnJobDelete does that. A failed parameter query leaves the previous bank
// number and rules in place, and a failed flow query leaves the list as it was.
LRESULT CTransferFundDlg::OnJobDone(WPARAM wParam, LPARAM) {
  auto* job = reinterpret_cast<CParamJob*>(wParam);
  if (!job) return 0;
  ++m_nHandled;
  if (m_jobs.IsClosing()) return 0;  // the window is going: nothing to show
  if (job->GetParam() == JOB_FLOW) {
    auto* flow = static_cast<FlowJob*>(job);
    m_btnRefresh.EnableWindow(TRUE);
    if (flow->GetResult()) FillFlow(flow->m_rsp);
  } else if (job->GetParam() == JOB_PARAM) {
    auto* param = static_cast<ParamJob*>(job);
    if (param->GetResult()) {
      m_strBankNo = param->m_rsp.bank_no;
      m_strInRule = param->m_rsp.in_pwd_rule;
      m_strOutRule = param->m_rsp.out_pwd_rule;
    }
  }
  return 0;
}

void CTransferFundDlg::FillFlow(const Rsp302102& rsp) {
  m_list.DeleteAllItems();
  const CResultNode& rows = rsp.flows;
  for (int r = 0; r < rows.GetItemCount(); ++r) {
    m_list.InsertItemWithData(r, 0);
    for (const FlowColumn& c : kFlowColumns) {
      std::string value = rows.GetSubCell(r, c.cell);
      // Three cases: "money" is formatted with two decimals, an empty code type shows the value as
      // sent, and any other names the code table that supplies the description.
      if (std::string(c.codeType) == "money")
        value = global_func::FormatNumberStr(value, 2);
      else if (*c.codeType)
        value = gCodeTableMgr.GetCodeDesc(c.codeType, value);
      m_list.SetItemTextByID(r, c.id, value.c_str());
    }
  }
  if (rows.GetItemCount() == 0 && m_bEmptyNotice) {
    // OnRefreshFlow arms this notice. It is cleared before the box opens, because a modal box
    // keeps handling messages and a second empty answer could otherwise open another one.
    m_bEmptyNotice = false;
    gTradeContext.MessageBox("查询数据为空", m_hWnd);
  }
}

LRESULT CTransferFundDlg::OnCustFund(WPARAM, LPARAM) {
  ShowFundValues();
  return 0;
}

LRESULT CTransferFundDlg::OnAmountChanged(WPARAM, LPARAM) {
  CString text;
  // Reads the control itself, since m_strAmount changes only in UpdateData. The resulting text in
  // words is also what DoTransfer puts into its confirmation.
  m_editAmount.GetWindowText(text);
  m_strCapital = global_func::MoneyToChinese(bank_transfer::AmountValue(text.GetString())).c_str();
  SetItemText(this, IDC_CAPITAL, m_strCapital);
  return 0;
}

// Loads the fields first, then stops at the first failure with a message and, for amount and
// password, the focus. An amount of "0.00" passes the text comparison but is refused by its value.
bool CTransferFundDlg::CheckInput() {
  UpdateData(TRUE);
  if (gTradeContext.IsUserIdZeroPrefixed()) {
    gTradeContext.MessageBoxEx("暂不支持法人客户", "提示", m_hWnd, MB_ICONINFORMATION);
    return false;
  }
  if (m_strAmount.IsEmpty()) {
    gTradeContext.MessageBox(gLanguageMgr.Balance_cant_be_Null.c_str(), m_hWnd);
    m_editAmount.SetFocus();
    return false;
  }
  if (m_strAmount == "0" || bank_transfer::AmountValue(m_strAmount.GetString()) <= 0) {
    gTradeContext.MessageBox(gLanguageMgr.negetive.c_str(), m_hWnd);
    m_editAmount.SetFocus();
    return false;
  }
  if (m_strPwd.IsEmpty()) {
    gTradeContext.MessageBox("请输入资金密码！", m_hWnd);
    m_editPwd.SetFocus();
    return false;
  }
  return true;
}

bool CTransferFundDlg::UsesCardPwd(const std::string& accessWay) const {
  // Only a rule of exactly "1" selects the card password; until the parameter job has answered,
  // empty rules mean the fund password.
  return (accessWay == kDeposit && m_strInRule == "1") || (accessWay == kWithdraw && m_strOutRule == "1");
}

// Queries at most twice. If a new card is needed and the user agrees, the web page opens and the
// state is queried again; if the card is still needed, the result is false without another
// question. A failed query also ends the deposit.
bool CTransferFundDlg::CheckCard() {
  bool pageShown = false;
  for (;;) {
    ReqU02703 req;
    RspU02703 rsp;
    if (gTradeHandler.QueryNeedChangeCard(req, rsp, 2) != 0) return false;
    if (!NeedsNewCard(rsp.should_change_card)) return true;
    if (pageShown) return false;
    if (gTradeContext.MessageBoxEx("您需要换卡才能入金，确认换卡？", "提示", m_hWnd, MB_YESNO | MB_ICONINFORMATION) != IDYES)
      return false;
    global_func::ShowWebDlg(2);
    pageShown = true;
  }
}

// Fills exactly one of the two password fields: fund_pwd through EncryptPwd, or card_pwd as
// upper-case hex of the RSA cipher made with the bank certificate. When the certificate step
// fails, DoTransfer sends nothing but still clears the password.
bool CTransferFundDlg::EncodePwd(bool card, Req302101& req) {
  const std::string pwd = m_strPwd.GetString();
  if (!card) {
    req.fund_pwd = CTradeHandler::EncryptPwd(pwd, true);
    return true;
  }
  const std::string path = plat::to_host_path(gSettingMgr.GetCertFile(kCertFile));
  unsigned char* cipher = nullptr;
  int length = 0;
  if (RsaEncryptByCertFile(&cipher, &length, reinterpret_cast<const unsigned char*>(pwd.data()),
                           static_cast<int>(pwd.size()), path.c_str()) != 0) {
    gTradeContext.MessageBox("银行证书读取失败，无法加密银行卡密码！", m_hWnd);
    return false;
  }
  req.card_pwd = bank_transfer::HexUpper(cipher, length);
  // The cipher buffer comes from RsaEncryptByCertFile and is released here once its hex copy
  // exists.
  delete[] cipher;
  return true;
}

// Returns 0 for a completed transfer, -1 when it was stopped before sending, otherwise the
// handler's code. Failed input or a declined confirmation leaves the form untouched, so the user
// can correct it and try again.
int CTransferFundDlg::DoTransfer(const std::string& accessWay) {
  if (!CheckInput()) return -1;
  const std::string confirm = FundText("TransferTip1", "    转账金额为：") + m_strAmount.GetString() +
                              FundText("Yuan", " 元") + ", " + m_strCapital.GetString() +
                              FundText("TransferTip2", ", 确认要转账吗?");
  if (gTradeContext.MessageBoxEx(confirm.c_str(), gLanguageMgr.tip.c_str(), m_hWnd, MB_YESNO | MB_ICONINFORMATION) !=
      IDYES)
    return -1;
  if (accessWay == kDeposit && !CheckCard()) {
    ClearAfterTransfer();  // the attempt ends here: the password goes as after a sent transfer
    return -1;
  }
  Req302101 req;
  req.oper_flag = 2;
  req.acct_no = gTradeContext.GetUserId();
  req.access_way = accessWay;
  req.exch_bal = bank_transfer::AmountValue(m_strAmount.GetString());
  int result = -1;
  if (EncodePwd(UsesCardPwd(accessWay), req)) {
    Rsp302101 rsp;
    result = gTradeHandler.TransferFund(req, rsp, 2);
    if (result == 0) {
      gTradeContext.MessageBox(rsp.rsp_msg.empty() ? "转账成功！" : rsp.rsp_msg.c_str(), m_hWnd);
      // The amount is emptied only on success, and the edit follows in ClearAfterTransfer; after a
      // failure the amount stays for another try.
      m_strAmount.Empty();
      m_strCapital.Empty();
      Req102001 fundReq;
      Rsp102001 fundRsp;
      gTradeHandler.QueryFund(fundReq, fundRsp, 2);
    }
  }
  req.fund_pwd.assign(req.fund_pwd.size(), '\0');
  req.card_pwd.assign(req.card_pwd.size(), '\0');
  ClearAfterTransfer();
  return result;
}

void CTransferFundDlg::ClearAfterTransfer() {
  // The calls before this show modal boxes, during which the window can be destroyed; the controls
  // are then gone.
  if (!::IsWindow(m_hWnd)) return;
  StartJob(JOB_FLOW);
  StartJob(JOB_FUND);
  m_strPwd.Empty();
  m_editPwd.Clear();
  // Comes after m_strPwd is emptied, since DoDataExchange would otherwise write the password back
  // into the edit.
  UpdateData(FALSE);
}

void CTransferFundDlg::OnDeposit() { DoTransfer(kDeposit); }
void CTransferFundDlg::OnWithdraw() { DoTransfer(kWithdraw); }

void CTransferFundDlg::OnRefreshFlow() {
  m_bEmptyNotice = true;
  StartJob(JOB_FLOW);
}

void CTransferFundDlg::OnRefreshFund() {
  Req102001 req;
  Rsp102001 rsp;
  gTradeHandler.QueryFund(req, rsp, 2);
}

void CTransferFundDlg::OnDestroy() {
  // Waits first, while the window and its controls still exist, because queued jobs hold both this
  // object and its handle. The handle is still valid for the unsubscribe below, as it is released
  // only after WM_DESTROY.
  m_jobs.WaitIdle();
  CBaseDialog::OnDestroy();
  if (m_pPassHandle) {
    m_pPassHandle->Stop();
    m_pPassHandle.reset();
  }
  if (m_bSubscribed) clibc_mgr.Unsubscribe(global_msg::update_cust_fund, m_hWnd);
  m_bSubscribed = false;
}
