#include "ClosePosTrialDlg.h"

#include <plat/winuser_dlg.h>

#include "CodeTableMgr.h"
#include "CustomInfo.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "OrderTrans.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "UISettingMgr.h"

namespace {

const UINT kInputLabels[] = {1015, 1042, 1038, 1039};

int ReadInt(const CString& text) { return global_func::TextToInt(global_func::RemoveComma(text.GetString())); }

void Warn(const std::string& text) { gTradeContext.MessageBox(text.c_str(), gTradeContext.GetMainWnd()); }

}  // namespace

BEGIN_MESSAGE_MAP(CClosePosTrialDlg, ZYNS::CBaseDialog)
ON_BN_CLICKED(CClosePosTrialDlg::IDC_TRIAL, OnClickedTrial)
ON_CBN_SELCHANGE(CClosePosTrialDlg::IDC_CLOSE_TYPE, OnCloseTypeChange)
ON_REGISTERED_MESSAGE(global_msg::exchange_sel_change, OnInstSelChange)
END_MESSAGE_MAP()

CClosePosTrialDlg::CClosePosTrialDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  trade_ui::AddTemplateOnce(IDD, [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 402, 139, "平仓试算", 9, "宋体");
    const DWORD vis = WS_CHILD | WS_VISIBLE, label = vis | SS_RIGHT;
    t.add("Static", "合约代码", 1015, label, 7, 7, 50, 14)
        .add("ComboBox", "", IDC_INST, vis | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 61, 7, 106, 60)
        .add("Static", "平仓价格", 1042, label, 187, 7, 50, 14)
        .add("ScrollEditEx", "", IDC_PRICE, vis | WS_TABSTOP, 243, 7, 106, 15)
        .add("Static", "平仓类型", 1038, label, 7, 26, 50, 14)
        .add("ComboBox", "", IDC_CLOSE_TYPE, vis | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 61, 26, 106, 51)
        .add("Static", "平仓数量", 1039, label, 187, 25, 50, 14)
        .add("ScrollEditEx", "", IDC_AMOUNT, vis | WS_TABSTOP, 243, 25, 106, 15)
        .add("Static", "", IDC_POSI, vis, 31, 44, 105, 11)
        .add("Button", "试算(T)", IDC_TRIAL, vis | WS_TABSTOP | BS_PUSHBUTTON, 149, 44, 50, 14)
        .add("Static", "平仓手续费", 1053, vis, 7, 65, 74, 11)
        .add("Static", "", IDC_FEE, vis, 91, 65, 74, 11)
        .add("Static", "平仓盈亏", 1054, vis, 197, 65, 74, 11)
        .add("Static", "", IDC_PL, vis, 281, 65, 74, 11)
        .add("Static", "多仓剩余数量", 1056, vis, 7, 82, 74, 11)
        .add("Static", "", IDC_LONG_LEFT, vis, 91, 82, 74, 11)
        .add("Static", "平仓后可用金额", 1055, vis, 197, 84, 74, 11)
        .add("Static", "", IDC_USEFUL_BAL, vis, 281, 84, 74, 11)
        .add("Static", "空仓剩余数量", 1057, vis, 7, 100, 74, 11)
        .add("Static", "", IDC_SHORT_LEFT, vis, 91, 100, 74, 11)
        .add("Static", "平仓后可用充抵额度", 2202, WS_CHILD, 197, 100, 74, 11)
        .add("Static", "", IDC_OFFSET_BAL, WS_CHILD, 281, 100, 74, 11);
    return t;
  });
}

std::string CClosePosTrialDlg::Text(const char* key, const char* def) {
  char buf[256] = {};
  const std::string file = ZYNS::ui_setting_mgr.GetLanguageFile();
  GetPrivateProfileStringA("PreLiqClearing", key, "", buf, sizeof buf, file.c_str());
  return buf[0] ? std::string(buf) : std::string(def);
}

std::string CClosePosTrialDlg::ChooseCloseType(int direction, int canUseLong, int canUseShort, const std::string& current) {
  if (direction == TradeType::DIR_BUY) return "b";
  if (direction == TradeType::DIR_SELL) return "s";
  if (canUseLong > 0) return "s";
  if (canUseShort > 0) return "b";
  return current;
}

void CClosePosTrialDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PRICE, m_editPrice);
  DDX_Control(pDX, IDC_INST, m_cmbInst);
  DDX_Control(pDX, IDC_CLOSE_TYPE, m_cmbType);
  DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
  DDX_Control(pDX, IDC_TRIAL, m_btnTrial);
}

void CClosePosTrialDlg::SetLanguage() {
  SetWindowText(gLanguageMgr.MenuPreLiqClearing.empty() ? "平仓试算" : gLanguageMgr.MenuPreLiqClearing.c_str());
  const struct {
    UINT id;
    const char *key, *def;
  } labels[] = {{1015, "Contract", "合约代码"},  {1042, "Price", "平仓价格"},       {1038, "Type", "平仓类型"},
                {1039, "Amount", "平仓数量"},    {IDC_TRIAL, "Commit", "试算(T)"},  {1053, "Charge", "平仓手续费"},
                {1056, "LongLeft", "多仓剩余数量"}, {1057, "ShortLeft", "空仓剩余数量"}, {1054, "PL", "平仓盈亏"},
                {1055, "UsefulBal", "平仓后可用金额"}, {2202, "UseoffsetBal", "平仓后可用充抵额度"}};
  for (const auto& l : labels) ::SetDlgItemTextA(m_hWnd, l.id, Text(l.key, l.def).c_str());
  if (m_btnTrial.m_hWnd) m_btnTrial.SetWindowText(Text("Commit", "试算(T)").c_str());
}

BOOL CClosePosTrialDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetLanguage();
  m_order.insInfo = gTradeContext.GetCurInst();
  m_cmbInst.Init(1, MARKET_DEFER, false, LOAD_ALL_INST, this, this, false);
  m_cmbInst.Reload(true);
  m_cmbType.InsertString(0, gCodeTableMgr.GetCodeDesc(trade_const::kExchCode, "4044").c_str(), "b");
  m_cmbType.InsertString(1, gCodeTableMgr.GetCodeDesc(trade_const::kExchCode, "4043").c_str(), "s");
  m_cmbType.SetCurSel(0);
  global_func::InitAmountEdit(m_editAmount, 1);
  for (UINT id : kInputLabels) global_func::CenterStaticText(this, id);
  Refresh();
  return TRUE;
}

void CClosePosTrialDlg::SetOrderInfo(const OrderCommon& order) {
  m_order = order;
  Refresh();
}

int CClosePosTrialDlg::GetCloseDirection() {
  return m_cmbType.m_hWnd && std::string(m_cmbType.GetCurSelData().GetString()) == "s" ? TradeType::DIR_SELL
                                                                                        : TradeType::DIR_BUY;
}

void CClosePosTrialDlg::Refresh() {
  if (!m_hWnd) return;
  // 1. the instrument
  m_cmbInst.SetCurInst(m_order.insInfo, false);
  // 2. the close direction
  PosiInfo posi(m_order.insInfo);
  const bool hasPosi = gCustomInfo.GetPosi(posi);
  const std::string current = m_cmbType.GetCurSel() >= 0 ? std::string(m_cmbType.GetCurSelData().GetString()) : "";
  const std::string type = ChooseCloseType(m_order.tradeType.nDirection, hasPosi ? posi.longSide.canUse : 0,
                                           hasPosi ? posi.shortSide.canUse : 0, current);
  if (type != current && !type.empty()) m_cmbType.SetCurSelByData(type.c_str());
  const int direction = GetCloseDirection();
  // 3. the price
  m_editPrice.InitPriceFormat(m_order.insInfo);
  m_editPrice.SetInstQuotePrice(m_order.insInfo, direction);
  // 4. the usable amounts and the amount preset
  if (m_order.insInfo.strCode.empty()) {
    m_strPosi.clear();
  } else {
    int canLong = 0, canShort = 0;
    if (!gCustomInfo.GetCanUsePosi(canLong, m_order.insInfo, true)) canLong = 0;
    if (!gCustomInfo.GetCanUsePosi(canShort, m_order.insInfo, false)) canShort = 0;
    const std::string longText = gLanguageMgr.LongPosi.empty() ? "多仓" : gLanguageMgr.LongPosi;
    const std::string shortText = gLanguageMgr.ShortPosi.empty() ? "空仓" : gLanguageMgr.ShortPosi;
    char buf[256];
    snprintf(buf, sizeof buf, "%s:%d  %s:%d", longText.c_str(), canLong, shortText.c_str(), canShort);
    m_strPosi = buf;
    m_editAmount.SetText(static_cast<double>(direction == TradeType::DIR_SELL ? canLong : canShort));
  }
  // 5. the texts
  ::SetDlgItemTextA(m_hWnd, IDC_POSI, m_strPosi.c_str());
}

void CClosePosTrialDlg::OnCloseTypeChange() { Refresh(); }

LRESULT CClosePosTrialDlg::OnInstSelChange(WPARAM, LPARAM) {
  m_order.insInfo = m_cmbInst.GetCurInst();
  int canLong = 0, canShort = 0;
  if (!gCustomInfo.GetCanUsePosi(canLong, m_order.insInfo, true)) canLong = 0;
  if (!gCustomInfo.GetCanUsePosi(canShort, m_order.insInfo, false)) canShort = 0;
  if (canLong > 0)
    m_cmbType.SetCurSelByData("s");
  else if (canShort > 0)
    m_cmbType.SetCurSelByData("b");
  Refresh();
  return 1;
}

bool CClosePosTrialDlg::CheckInput() {
  if (m_cmbInst.GetCurInst().strCode.empty()) {
    Warn(gLanguageMgr.GetTips("SelInstNull", "当前没有选中合约代码！"));
    m_cmbInst.SetFocus();
    return false;
  }
  if (m_cmbType.GetCurSel() < 0) {
    Warn(Text("Type", "平仓类型") + Text("NotSelect", "没有选中"));
    m_cmbType.SetFocus();
    return false;
  }
  if (ReadInt(m_editPrice.GetText()) == 0) {
    Warn(Text("InputPrice", "请输入价格"));
    m_editPrice.SetFocus();
    return false;
  }
  if (ReadInt(m_editAmount.GetText()) == 0) {
    Warn(Text("InputAmount", "请输入手数"));
    m_editAmount.SetFocus();
    return false;
  }
  return true;
}

void CClosePosTrialDlg::ShowResults() {
  const std::pair<UINT, const std::string*> cells[] = {{IDC_FEE, &m_strFee},
                                                       {IDC_PL, &m_strPL},
                                                       {IDC_LONG_LEFT, &m_strLongLeft},
                                                       {IDC_USEFUL_BAL, &m_strUsefulBal},
                                                       {IDC_SHORT_LEFT, &m_strShortLeft}};
  for (const auto& c : cells) ::SetDlgItemTextA(m_hWnd, c.first, c.second->c_str());
}

void CClosePosTrialDlg::OnTrial() {
  if (!CheckInput()) return;
  for (std::string* s : {&m_strFee, &m_strPL, &m_strLongLeft, &m_strUsefulBal, &m_strShortLeft}) s->clear();
  ShowResults();
  Req407101 req;
  req.prod_code = m_cmbInst.GetCurInst().strCode;
  req.cov_bs = m_cmbType.GetCurSelData().GetString();
  req.cov_price = m_editPrice.GetText().GetString();
  req.cov_amount = ReadInt(m_editAmount.GetText());
  Rsp407101 rsp;
  if (gTradeHandler.ClosePosiTrial(req, rsp, 2) != 0) return;
  auto money = [](const std::string& text) { return global_func::FormatMoney(atof(text.c_str()), 2); };
  m_strFee = money(rsp.cov_exch_fare);
  m_strPL = money(rsp.cov_surplus);
  m_strUsefulBal = money(rsp.can_use_bal);
  m_strLongLeft = rsp.remain_long;
  m_strShortLeft = rsp.remain_short;
  ShowResults();
}

void CClosePosTrialDlg::DoUpdateGDI() {
  const ZYNS::CFontProperty* fp = ZYNS::gdi_mgr.GetFontProperty(0);
  if (HFONT font = fp ? fp->GetFont() : nullptr)
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
  const COLORREF text = GetThemeColor(1, RGB(0, 0, 0)), back = GetThemeColor(0, RGB(255, 255, 255));
  for (CScrollEditEx* e : {&m_editPrice, &m_editAmount}) {
    if (!e->m_hWnd) continue;
    e->SetTextColor(text);
    e->SetBkgndColor(back);
  }
  CBaseDialog::DoUpdateGDI();
}
