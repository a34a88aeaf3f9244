/*
 * Builds the dialog templates of the fund transfer forms in memory, registers them under their ids
 * and runs the deposit and withdraw commands. The ordinary form comes from one template function
 * used with two styles: as a child page for the window registry and as a popup for the modal
 * commands. RunTransferCommand chooses between that form and the SPD one by the customer type in
 * gTradeContext, and sets the mode before the dialog opens. The rest are small helpers for
 * formatting text, reading amounts and waiting until background jobs have finished.
 */
#include "BankTransfer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SPTransferFundDlg.h"
#include "TradeContext.h"
#include "TransferFundDlg.h"
#include "UiKit.h"
#include "WndInfo.h"

namespace bank_transfer {
namespace {

// DS_CONTROL lets the page work as a child inside another window, with the tab key moving through
// its controls. kModal has a caption and system menu instead, because it stands alone.
const DWORD kPage = WS_CHILD | DS_CONTROL | DS_SETFONT;
const DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
const DWORD kGroup = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
const DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
const DWORD kValue = WS_CHILD | WS_VISIBLE | SS_LEFT;
const DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
const DWORD kList = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS;

// The page (child) form is the registered template; the modal commands run the popup form.
plat::DialogTemplate TransferTemplate(DWORD style) {
  // Only the style differs between the two uses, so a change of layout here alters both the page
  // and the popup. Sizes are in dialog units and scale with the font.
  plat::DialogTemplate t(style, 0, 0, 0, 473, 262, "出入金", 9, "宋体");
  // group boxes last: below the controls they frame
  t.add("Static", "金额：", 1136, kLabel, 15, 17, 56, 12)
      .add("Edit", "", CTransferFundDlg::IDC_AMOUNT, kEdit, 80, 17, 98, 16)
      .add("Static", "资金密码：", 1138, kLabel, 15, 35, 56, 12)
      .add("Edit", "", CTransferFundDlg::IDC_PWD, kEdit | ES_PASSWORD, 80, 35, 98, 16)
      .add("Static", "金额大写：", 1137, kLabel, 15, 55, 56, 12)
      .add("Static", "大写", CTransferFundDlg::IDC_CAPITAL, kValue, 80, 55, 205, 29)
      .add("Static", "当前余额：", 1151, kLabel, 304, 17, 59, 13)
      .add("Static", "", CTransferFundDlg::IDC_CURR_BAL, kValue, 371, 17, 88, 14)
      .add("Static", "可用余额：", 1147, kLabel, 304, 38, 59, 13)
      .add("Static", "", CTransferFundDlg::IDC_CAN_USE, kValue, 371, 38, 88, 14)
      .add("Static", "可提现金：", 1146, kLabel, 304, 57, 59, 13)
      .add("Static", "", CTransferFundDlg::IDC_CAN_GET, kValue, 371, 57, 88, 14)
      .add("SysListView32", "", CTransferFundDlg::IDC_LIST, kList, 12, 110, 447, 114)
      .add("Button", "刷新资金", CTransferFundDlg::IDC_REFRESH_FUND, kButton, 277, 238, 54, 17)
      .add("Button", "刷新流水", CTransferFundDlg::IDC_REFRESH, kButton, 338, 238, 54, 17)
      .add("Button", "入金", CTransferFundDlg::IDC_DEPOSIT, kButton, 397, 238, 54, 17)
      .add("Button", "出金", CTransferFundDlg::IDC_WITHDRAW, kButton, 398, 238, 54, 17)
      .add("Button", "保证金转账输入", 1144, kGroup, 7, 3, 287, 91)
      .add("Button", "资金信息", 1145, kGroup, 301, 3, 165, 91)
      .add("Button", "出入金流水", 1135, kGroup, 7, 98, 459, 134);
  return t;
}

plat::DialogTemplate SpTransferTemplate() {
  // The page buttons are created disabled, so paging is impossible until the dialog enables them.
  plat::DialogTemplate t(kModal, 0, 0, 0, 482, 288, "浦发户出入金", 9, "宋体");
  // group boxes last: below the controls they frame
  t.add("Static", "黄金账户余额：", 0xFFFF, kLabel, 16, 19, 80, 11)
      .add("Static", "0.00", CSPTransferFundDlg::IDC_GOLD_BAL, kValue, 105, 19, 106, 11)
      .add("Static", "浦发账户余额：", 0xFFFF, kLabel, 16, 36, 80, 11)
      .add("Static", "0.00", CSPTransferFundDlg::IDC_E_BAL, kValue, 105, 36, 106, 11)
      .add("Button", "充值", CSPTransferFundDlg::IDC_TOPUP, kButton, 217, 35, 50, 14)
      .add("Button", "提现", CSPTransferFundDlg::IDC_TO_CARD, kButton, 273, 35, 50, 14)
      .add("Button", "刷新资金", CSPTransferFundDlg::IDC_REFRESH_BAL, kButton, 338, 35, 50, 14)
      .add("Static", "入金金额：", CSPTransferFundDlg::IDC_AMOUNT_LABEL, kLabel, 16, 78, 80, 11)
      .add("Edit", "", CSPTransferFundDlg::IDC_AMOUNT, kEdit, 105, 77, 98, 15)
      .add("Button", "入金", IDOK, kButton | BS_DEFPUSHBUTTON, 217, 77, 50, 14)
      .add("Static", "金额大写：", 1137, kLabel, 16, 95, 80, 11)
      .add("Static", "", CSPTransferFundDlg::IDC_CAPITAL, kValue, 106, 95, 359, 24)
      .add("SysListView32", "", CSPTransferFundDlg::IDC_LIST, kList, 15, 139, 452, 116)
      .add("Button", "刷新流水", CSPTransferFundDlg::IDC_REFRESH, kButton, 311, 260, 50, 14)
      .add("Button", "上一页", CSPTransferFundDlg::IDC_PREV, kButton | WS_DISABLED, 365, 260, 50, 14)
      .add("Button", "下一页", CSPTransferFundDlg::IDC_NEXT, kButton | WS_DISABLED, 417, 260, 50, 14)
      .add("Button", "资金信息", 1145, kGroup, 7, 7, 468, 52)
      .add("Button", "保证金转账输入", 1144, kGroup, 7, 64, 468, 59)
      .add("Button", "出入金流水", 1135, kGroup, 7, 128, 468, 153);
  return t;
}

plat::DialogTemplate SpPayTemplate() {
  // The 100 given as the height of the combo box includes its drop-down list; the closed box takes
  // its height from the font.
  plat::DialogTemplate t(kModal, 0, 0, 0, 249, 166, "浦发充值", 9, "宋体");
  // group boxes last: below the controls they frame
  t.add("Static", "账户余额：", 0xFFFF, kLabel, 16, 21, 50, 14)
      .add("Static", "0.00", CSPPayDlg::IDC_BALANCE, kValue, 75, 21, 149, 14)
      .add("ComboBox", "", CSPPayDlg::IDC_CARD, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
           17, 68, 198, 100)
      .add("Static", "充值金额：", CSPPayDlg::IDC_AMOUNT_LABEL, kLabel, 16, 112, 50, 14)
      .add("Edit", "", CSPPayDlg::IDC_AMOUNT, kEdit, 75, 112, 155, 15)
      .add("Button", "确定", IDOK, kButton | BS_DEFPUSHBUTTON, 180, 133, 50, 14)
      .add("Button", "浦发电子账户", 0xFFFF, kGroup, 7, 7, 235, 42)
      .add("Button", "付款账户选择", CSPPayDlg::IDC_CARD_GROUP, kGroup, 7, 53, 235, 40)
      .add("Button", "充值金额输入", CSPPayDlg::IDC_AMOUNT_GROUP, kGroup, 7, 98, 235, 61);
  return t;
}

// Builds the entry's dialog with mode 2 (the registry constructs from a null parent).
class TransferWndInfo : public CDialogWndInfo<CTransferFundDlg> {
 public:
  // Ties the child window id to the template id, so IDD_TRANSFER has to be registered through
  // AddTemplates before the page is created.
  TransferWndInfo() : CDialogWndInfo(CHILD_TRANSFER, IDD_TRANSFER) {}

 protected:
  // The mode is set before the dialog is handed over, so it is already known when the window is
  // created. The caller receives the new object.
  CTransferFundDlg* Make() override {
    auto* dlg = new CTransferFundDlg(nullptr);
    dlg->SetMode(CTransferFundDlg::MODE_BOTH);
    return dlg;
  }
};

}  // namespace

// The format may use at most two %s and no other conversions, as both arguments are C strings. The
// result is cut to 511 bytes, which can split a double-byte character.
std::string Printf(const char* format, const std::string& a, const std::string& b) {
  char text[512];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  return text;
}

void SetItemText(CWnd* dlg, UINT id, const char* text) {
  // A form without this control is skipped silently.
  if (CWnd* w = dlg->GetDlgItem(static_cast<int>(id))) w->SetWindowText(text);
}

HMODULE AddTemplates() {
  // The page style is registered here. The popup variant never goes through the registry, since
  // RunTransferCommand passes its bytes directly.
  trade_ui::AddTemplateOnce(IDD_TRANSFER, [] { return TransferTemplate(kPage); });
  trade_ui::AddTemplateOnce(IDD_SP_TRANSFER, [] { return SpTransferTemplate(); });
  // one lambda each: AddTemplateOnce keeps its flag per type of builder
  return trade_ui::AddTemplateOnce(IDD_SP_PAY, [] { return SpPayTemplate(); });
}

// Each Added needs exactly one Removed, also when a job fails; a missing one keeps WaitIdle
// waiting for its full time.
void CJobCount::Added() { ++m_nCount; }

void CJobCount::Removed() { --m_nCount; }

// Marks the owner as closing, then waits for the count to reach zero. It returns true at once when
// no job is running and false when the time runs out, in which case jobs may still be using the
// owner. m_bClosing stays set either way.
bool CJobCount::WaitIdle(int seconds) {
  m_bClosing = true;
  // The steady clock keeps the limit right even if the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (m_nCount.load() > 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    // sends (a job's 2048) are served during the wait
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
  }
  return true;
}

std::string HexUpper(const unsigned char* data, int length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // A negative length must not reach the cast, where it would become a huge size. The loop below
  // then runs zero times and the result is empty.
  out.reserve(static_cast<size_t>(length > 0 ? length : 0) * 2);
  for (int i = 0; i < length; ++i) {
    // The high half comes first, so the bytes 0x0A 0xFF give "0AFF".
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0x0F];
  }
  return out;
}

// Drops the thousands separators before converting: "1,234.50" becomes "1234.50" and then 1234.5.
double AmountValue(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != ',') plain += c;
  char* end = nullptr;
  const double v = std::strtod(plain.c_str(), &end);
  // strtod leaves end at the start when it finds no number, so empty text or "abc" gives 0.0.
  // Trailing characters are ignored: "12abc" gives 12.
  return end == plain.c_str() ? 0.0 : v;
}

int RunTransferCommand(int command) {
  // An unknown command returns -1 before any dialog is created.
  if (command != CMD_DEPOSIT && command != CMD_WITHDRAW) return -1;
  const int mode = command == CMD_DEPOSIT ? 0 : 1;
  if (gTradeContext.IsSpdCust()) {
    CSPTransferFundDlg dlg(nullptr);
    dlg.SetMode(mode);
    return static_cast<int>(dlg.DoModal());
  }
  // Built once and kept, because the dialog is given only a pointer to these bytes and they must
  // stay valid until DoModal returns.
  static const std::vector<uint8_t> popup = TransferTemplate(kModal).bytes();
  CTransferFundDlg dlg(nullptr);
  dlg.SetMode(mode);
  // Supplies the template from memory, so it has to come before DoModal.
  dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(popup.data()), nullptr);
  return static_cast<int>(dlg.DoModal());
}

// The registry receives the new entry, and no pointer to it is kept here.
void RegisterTransferChild(CChildWndRegistry& registry) { registry.Add(new TransferWndInfo()); }

}  // namespace bank_transfer
