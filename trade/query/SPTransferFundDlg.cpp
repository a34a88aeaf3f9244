/*
 * Moves money between the gold trading account and the bank e-account and shows both balances with
 * the day's flow. Opening the dialog loads the bound cards at once, then starts a flow job and a
 * balance job; StartJob builds their requests on the window's thread, OnJobRun sends them from the
 * queue's thread, and OnJobDone puts the answers on screen. Paging and the balance button query
 * directly instead. The jobs point back to the dialog, so m_jobs counts them and both OnDestroy
 * and the destructor wait for it to fall idle.
 */
#include "SPTransferFundDlg.h"

#include <cstdio>

#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "DelayReqHandler.h"
#include "FormatHelper.h"
#include "OrderText.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "ProcessHelper.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

using bank_transfer::Printf;
using bank_transfer::SetItemText;

namespace {

const char kQueryName[] = "出入金流水查询";
const char kOpenedText[] = "请在跳转的浦发网银界面转账\r\n转账结束后点击[确定]按钮";
const int kPageRows = 5;
// The leeway for comparing an amount with its limit, a tenth of the smallest amount step of 0.01.
const double kTolerance = 0.001;

}  // namespace

// WM_CUT reaching the dialog is taken as word that the amount changed, and MSG_JOB_DONE carries a
// finished job.
BEGIN_MESSAGE_MAP(CSPTransferFundDlg, ZYNS::CBaseDialog)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_BN_CLICKED(CSPTransferFundDlg::IDC_TOPUP, OnTopUp)
ON_BN_CLICKED(CSPTransferFundDlg::IDC_TO_CARD, OnToCard)
ON_BN_CLICKED(CSPTransferFundDlg::IDC_REFRESH_BAL, OnRefreshBalances)
ON_BN_CLICKED(CSPTransferFundDlg::IDC_REFRESH, OnRefreshFlow)
ON_BN_CLICKED(CSPTransferFundDlg::IDC_PREV, OnPrevPage)
ON_BN_CLICKED(CSPTransferFundDlg::IDC_NEXT, OnNextPage)
ON_MESSAGE(WM_CUT, OnAmountChanged)
ON_MESSAGE(CSPTransferFundDlg::FlowJob::MSG_JOB_DONE, OnJobDone)
ON_REGISTERED_MESSAGE(global_msg::update_cust_fund, OnCustFund)
END_MESSAGE_MAP()

CSPTransferFundDlg::CSPTransferFundDlg(CWnd* parent) : CBaseDialog(IDD, parent, 3) { bank_transfer::AddTemplates(); }

// Jobs hold a pointer to this dialog, so it must not go away while one is queued or running.
CSPTransferFundDlg::~CSPTransferFundDlg() { m_jobs.WaitIdle(); }

void CSPTransferFundDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
  DDX_Text(pDX, IDC_E_BAL, m_strEBalance);
  DDX_Text(pDX, IDC_GOLD_BAL, m_strGoldBalance);
  DDX_Text(pDX, IDC_CAPITAL, m_strCapital);
}

BOOL CSPTransferFundDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Must come before the first StartJob: while the counter is closing, OnJobRun and OnJobDone drop
  // their work.
  m_jobs.Reopen();
  SetOwnerWnd(m_hWnd);
  SubClassChildCtrl(m_hWnd);
  clibc_mgr.Subscribe(global_msg::update_cust_fund, m_hWnd);
  m_bSubscribed = true;
  global_func::SetListCtrlStyle(&m_list, 24);
  m_list.InitColumns(gSettingMgr.GetListCfgFile(m_strListName));
  m_list.InitCtrl(m_list.m_hWnd);
  BuildViewFields();
  m_editAmount.SetFilterMode(CFilterEdit::FILTER_FLOAT);
  m_editAmount.SetNumberLimit(13, 2, false);
  m_editAmount.InitCtrl(m_editAmount.m_hWnd);
  InitHelpButton();
  // The captions are written once, so SetMode has to be called before the window is created. Mode
  // 0 pays in.
  const std::string word = m_nMode == 0 ? "入金" : "出金";
  SetWindowText(Printf("浦发账户%s", word).c_str());
  SetItemText(this, IDC_AMOUNT_LABEL, Printf("%s金额：", word).c_str());
  SetItemText(this, IDOK, word.c_str());
  ReqGB15 req;
  req.acct_no = gTradeContext.GetUserId();
  RspGB15 rsp;
  if (gTradeHandler.QueryBindCard(req, rsp, 2) != 0) {
    m_cards.Clear();
    // Posted, not called, so that the window finishes its initialisation before it closes. No job
    // has been started at this point.
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  m_cards = rsp.cards;
  StartJob(JOB_FLOW);
  StartJob(JOB_BALANCE);
  return TRUE;
}

void CSPTransferFundDlg::InitHelpButton() {
  // The dialog has two bases; the cast hands the button the CPrimitiveHandle one.
  m_btnHelp.SetParent(static_cast<CPrimitiveHandle*>(this));
  m_btnHelp.ModifyStyle(0, em_button_tips_style);
  m_btnHelp.SetIcon(gdi_mgr.GetImageProperty(70));
  m_btnHelp.SetTipsGdi(gdi_mgr.GetImageProperty(54));
  m_btnHelp.SetPicture(gdi_mgr.GetImageProperty(74));
  m_btnHelp.SetTitle("浦发账户出入金说明");
  m_btnHelp.SetTipsText("");
  m_btnHelp.SetShow(TRUE);
  PlaceHelpButton();
}

// Keeps the button 15 pixels from the right edge: with a client width of 800 and a button 20 wide
// it spans 765 to 785, its top at 120.
void CSPTransferFundDlg::PlaceHelpButton() {
  if (!::IsWindow(m_hWnd)) return;
  CSize size(0, 0);
  m_btnHelp.DoRecalcSize(size);
  CRect client;
  GetClientRect(&client);
  const int right = client.right - 15;
  m_btnHelp.SetRect(CRect(right - size.cx, 120, right, 120 + size.cy));
}

void CSPTransferFundDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  PlaceHelpButton();
}

// Uses the same list file as InitColumns, so the requested fields and the columns come from one
// definition.
void CSPTransferFundDlg::BuildViewFields() {
  m_viewFields.Clear();
  m_viewFields.Parse(global_func::ListViewFields(gSettingMgr.GetListCfgFile(m_strListName)), 0);
}

void CSPTransferFundDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd))
    if (HFONT font = GetThemeFont(0)) SetChildFont(font, m_hWnd);
  CBaseDialog::DoUpdateGDI();
}

void CSPTransferFundDlg::DoPaint(CDC* pDC) { DrawView(pDC); }

LRESULT CSPTransferFundDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The drawn controls see the message first. It ends here when HandMouseMessage returns 0 and
  // HandOtherMessage returns nonzero; a nonzero first answer skips the second call and still goes
  // on to the base.
  if (HandMouseMessage(message, wParam, lParam, &result) == 0 && HandOtherMessage(message, wParam, lParam, &result))
    return result;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

void CSPTransferFundDlg::BuildPageRequest(Req600200& req, int step) const {
  req.oper_flag = 2;
  req.login_teller_id = req.acct_no = gTradeContext.GetUserId();
  req.login_branch_id = gTradeContext.GetBranchId();
  req.paginal_num = kPageRows;
  // Computes the target without changing m_nCurPage: from page 3, step -1 asks for page 2. The
  // member moves when an answer arrives.
  req.curr_page = m_nCurPage + step;
  req.query_id = m_strListName;
  req.view_fields = m_viewFields;
  // Start and end are both the exchange date, which limits the flow to that one day.
  req.conditions.AddCell(0, "start_date", gTradeContext.GetExchDate());
  req.conditions.AddCell(0, "end_date", gTradeContext.GetExchDate());
}

void CSPTransferFundDlg::StartJob(int kind) {
  CParamJob* job = nullptr;
  if (kind == JOB_FLOW) {
    GetDlgItem(IDC_REFRESH)->EnableWindow(FALSE);
    // Reset before BuildPageRequest, which reads m_nCurPage: a refresh starts at page 1 again.
    m_nCurPage = 1;
    m_nPageCount = 0;
    auto* flow = new FlowJob(this, m_hWnd, kind);
    // The request is filled here, on the window's thread, so the job need not read the dialog's
    // members later.
    BuildPageRequest(flow->m_req, 0);
    job = flow;
  } else {
    gDelayReqHandler.ReqFundSurplus();
    GetDlgItem(IDC_REFRESH_BAL)->EnableWindow(FALSE);
    auto* balance = new BalanceJob(this, m_hWnd, kind);
    balance->m_req.acct_no = gTradeContext.GetUserId();
    job = balance;
  }
  // Counted before it is queued: the job could otherwise finish and be removed on another thread
  // before it was ever added.
  m_jobs.Added();
  gThreadedJobQ.addJob(job);
}

bool CSPTransferFundDlg::OnJobRun(CParamJob* job) {
  if (m_jobs.IsClosing()) return false;
  if (job->GetParam() == JOB_FLOW) {
    auto* flow = static_cast<FlowJob*>(job);
    const bool ok = gTradeHandler.PageQuery(flow->m_req, flow->m_rsp, kQueryName, 2) == 0;
    // the window's thread handles the enable (sent across threads)
    if (HWND button = ::GetDlgItem(flow->m_hWnd, IDC_REFRESH)) {
      ::EnableWindow(button, TRUE);
      m_bEnabledByJob = ::IsWindowEnabled(button) != FALSE;
    }
    return ok;
  }
  auto* balance = static_cast<BalanceJob*>(job);
  return gTradeHandler.QueryCardBalance(balance->m_req, balance->m_rsp, 2) == 0;
}

// Removed comes last. Once the count drops, a waiting OnDestroy or destructor may carry on, so
// nothing of the dialog is touched after it.
void CSPTransferFundDlg::OnJobDelete(CParamJob* job) {
  if (!job) return;
  delete job;
  m_jobs.Removed();
}

// Reads the job but does not free it; that is left to OnJobDelete. A job arriving while the dialog
// closes is counted in m_nHandled and otherwise ignored.
LRESULT CSPTransferFundDlg::OnJobDone(WPARAM wParam, LPARAM) {
  auto* job = reinterpret_cast<CParamJob*>(wParam);
  if (!job) return 0;
  ++m_nHandled;
  if (m_jobs.IsClosing()) return 0;
  if (job->GetParam() == JOB_FLOW) {
    auto* flow = static_cast<FlowJob*>(job);
    // Enabled before the result is tested, so a failed query leaves the button usable and the old
    // rows in place.
    GetDlgItem(IDC_REFRESH)->EnableWindow(TRUE);
    if (!flow->GetResult()) return 0;
    m_nPageCount = flow->m_rsp.page_count;
    m_nCurPage = flow->m_rsp.curr_page;
    UpdatePaging(m_nPageCount, m_nCurPage);
    FillFlow(flow->m_rsp);
  } else {
    auto* balance = static_cast<BalanceJob*>(job);
    // A failed query formats an empty string instead of keeping the old balance, and DoTransfer
    // then takes that text as the limit in mode 0.
    m_strEBalance = global_func::FormatNumberStr(balance->GetResult() ? balance->m_rsp.balance : "", 2).c_str();
    GetDlgItem(IDC_REFRESH_BAL)->EnableWindow(TRUE);
    // Writes back the texts of DoDataExchange together, so the gold balance and capital members
    // must be up to date too; ShowGoldBalance and OnAmountChanged see to that.
    UpdateData(FALSE);
  }
  return 0;
}

// Page 1 of 3 leaves just "next" enabled and page 3 of 3 just "previous"; with 0 or 1 pages both
// are off.
void CSPTransferFundDlg::UpdatePaging(int pageCount, int currentPage) {
  GetDlgItem(IDC_PREV)->EnableWindow(pageCount > 1 && currentPage != 1);
  GetDlgItem(IDC_NEXT)->EnableWindow(pageCount > 1 && currentPage != pageCount);
}

void CSPTransferFundDlg::FillFlow(const Rsp600200& rsp) {
  m_list.DeleteAllItems();
  const CResultNode& rows = rsp.rows;
  for (int r = 0; r < rows.GetItemCount(); ++r) {
    m_list.InsertItemWithData(r, 0);
    // Cells are read by position: 0 date, 1 access way, 2 amount, 3 credited flag. A change in the
    // order of the view fields must be followed here.
    m_list.SetItemTextByID(r, "o_date", rows.GetSubCell(r, 0).c_str());
    m_list.SetItemTextByID(r, "access_way", gCodeTableMgr.GetCodeDesc("access_way", rows.GetSubCell(r, 1)).c_str());
    m_list.SetItemTextByID(r, "exch_bal", global_func::FormatNumberStr(rows.GetSubCell(r, 2), 2).c_str());
    m_list.SetItemTextByID(r, "in_account_flag", rows.GetSubCell(r, 3) == "1" ? "已入账" : "未入账");
  }
  // The notice waits for the first press of the refresh button, so an empty day raises no box when
  // the dialog opens.
  if (rows.GetItemCount() == 0 && m_bEmptyNotice) gTradeContext.MessageBox("查询数据为空", m_hWnd);
}

void CSPTransferFundDlg::ShowGoldBalance() {
  // Member and label are set together: DoTransfer reads the member as the limit for paying out.
  m_strGoldBalance = global_func::FormatNumber(gCustomInfo.GetFund().GetCurrBal(), 2).c_str();
  SetItemText(this, IDC_GOLD_BAL, m_strGoldBalance);
}

LRESULT CSPTransferFundDlg::OnCustFund(WPARAM, LPARAM) {
  ShowGoldBalance();
  GetDlgItem(IDC_REFRESH_BAL)->EnableWindow(TRUE);
  return 0;
}

LRESULT CSPTransferFundDlg::OnAmountChanged(WPARAM, LPARAM) {
  CString text;
  m_editAmount.GetWindowText(text);
  m_strCapital = global_func::MoneyToChinese(bank_transfer::AmountValue(text.GetString())).c_str();
  SetItemText(this, IDC_CAPITAL, m_strCapital);
  return 0;
}

// Checks the amount, asks, sends the request and opens the bank's page. Returns 0 once the page
// was opened, -1 for a refused input, a "no" or a failure. The dialog stays open either way.
int CSPTransferFundDlg::DoTransfer() {
  UpdateData(TRUE);
  CString text;
  m_editAmount.GetWindowText(text);
  const double amount = bank_transfer::AmountValue(text.GetString());
  if (amount <= 0) {
    gTradeContext.MessageBox("请输入有效转账金额", m_hWnd);
    m_editAmount.SetFocus();
    return -1;
  }
  // Paying in draws on the e-account and paying out on the gold account, so the mode picks which
  // balance is the limit.
  const CString& limit = m_nMode == 0 ? m_strEBalance : m_strGoldBalance;
  if (global_func::CompareDouble(amount, bank_transfer::AmountValue(limit.GetString()), kTolerance) > 0) {
    const char* format = m_nMode == 0 ? "您当前最大可入金金额为：%s \r\n如需入金更多，请先充值您的浦发电子账户"
                                      : "您当前最大可出金金额为：%s";
    gTradeContext.MessageBox(Printf(format, limit.GetString()).c_str(), m_hWnd);
    m_editAmount.SetFocus();
    return -1;
  }
  const std::string confirm =
      Printf("    转账金额为：%s 元, %s\r\n    确认要转账吗?", global_func::FormatMoney(amount, 2), m_strCapital.GetString());
  if (gTradeContext.MessageBoxEx(confirm.c_str(), gLanguageMgr.tip.c_str(), m_hWnd, MB_YESNO | MB_ICONINFORMATION) !=
      IDYES)
    return -1;
  ReqGB2102 req;
  req.oper_flag = 2;
  req.acct_no = gTradeContext.GetUserId();
  req.access_way = m_nMode == 1 ? "2" : "1";
  req.exch_bal = global_func::FormatDouble(amount, 2);
  req.call_back_url = "about:blank";
  RspGB2102 rsp;
  if (gTradeHandler.SpdTransfer(req, rsp, 2) != 0) return -1;
  CString error;
  if (!ZYNS::OpenUrl(rsp.url.c_str(), error)) {
    gTradeContext.MessageBox(error.GetString(), m_hWnd);
    return -1;
  }
  // Holds the refresh below until the user has dealt with the bank's page.
  gTradeContext.MessageBox(kOpenedText, m_hWnd);
  StartJob(JOB_FLOW);
  StartJob(JOB_BALANCE);
  return 0;
}

void CSPTransferFundDlg::RunPay(int mode) {
  UpdateData(TRUE);
  CSPPayDlg pay(this);
  pay.SetMode(mode);
  // The table is lent, not copied; m_cards outlives the modal dialog on the stack.
  pay.SetCardTable(&m_cards);
  pay.SetBalanceText(m_strEBalance.GetString());
  const INT_PTR r = pay.DoModal();
  // IDOK also comes back when a top-up was accepted but its result could not be fetched, so the
  // refresh is needed there as well.
  if (r != IDOK) return;
  StartJob(JOB_FLOW);
  StartJob(JOB_BALANCE);
}

void CSPTransferFundDlg::OnTopUp() { RunPay(CSPPayDlg::MODE_TOPUP); }
void CSPTransferFundDlg::OnToCard() { RunPay(CSPPayDlg::MODE_WITHDRAW); }

void CSPTransferFundDlg::OnRefreshBalances() {
  Req102001 fundReq;
  Rsp102001 fundRsp;
  // This answer is not read here; the gold balance reaches the screen through OnCustFund. A
  // failure of the second query keeps the e-account balance shown so far.
  gTradeHandler.QueryFund(fundReq, fundRsp, 2);
  ReqGB14 req;
  req.acct_no = gTradeContext.GetUserId();
  RspGB14 rsp;
  if (gTradeHandler.QueryCardBalance(req, rsp, 2) != 0) return;
  m_strEBalance = global_func::FormatNumberStr(rsp.balance, 2).c_str();
  SetItemText(this, IDC_E_BAL, m_strEBalance);
}

void CSPTransferFundDlg::OnRefreshFlow() {
  m_bEmptyNotice = true;
  StartJob(JOB_FLOW);
}

// Queries on the window's thread. A failed request leaves page numbers, buttons and rows as they
// were; the range is kept by UpdatePaging, which disables the button at either end.
void CSPTransferFundDlg::TurnPage(int step) {
  Req600200 req;
  BuildPageRequest(req, step);
  Rsp600200 rsp;
  if (gTradeHandler.PageQuery(req, rsp, kQueryName, 2) != 0) return;
  m_nPageCount = rsp.page_count;
  m_nCurPage = rsp.curr_page;
  UpdatePaging(m_nPageCount, m_nCurPage);
  FillFlow(rsp);
}

void CSPTransferFundDlg::OnPrevPage() { TurnPage(-1); }
void CSPTransferFundDlg::OnNextPage() { TurnPage(1); }

void CSPTransferFundDlg::OnDestroy() {
  // Waits first, while the window and the members used by the jobs still exist.
  m_jobs.WaitIdle();
  CBaseDialog::OnDestroy();
  if (m_bSubscribed) clibc_mgr.Unsubscribe(global_msg::update_cust_fund, m_hWnd);
  m_bSubscribed = false;
}
