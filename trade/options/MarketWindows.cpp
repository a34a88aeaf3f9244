/*
 * Fills three list windows from the instrument and quotation managers and keeps two of them
 * current from broadcasts. The contract list is a snapshot rewritten by each refresh. The delivery
 * list finds the row of an incoming quote through a code-to-row index, and turns a double click
 * into an order template that it broadcasts. The state window splits instruments over three market
 * lists and rewrites the state cell of the instrument a message names. Both live windows subscribe
 * in OnInitDialog and unsubscribe in OnDestroy, and these calls must stay paired.
 */
#include "MarketWindows.h"

#include <plat/winuser_dlg.h>

#include <vector>

#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeConst.h"
#include "TradeType.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

namespace {

// The list covers the whole client area and carries the base's IDC_LIST, the id the double-click
// entry of the delivery window's message map relies on.
plat::DialogTemplate ListTemplate(int w, int h, const char* title) {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 0, w, h, title, 9, "宋体");
  t.add("SysListView32", "", CListBaseDlg::IDC_LIST, WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
        w, h);
  return t;
}

// The market id of an instrument kind: "00" spot, "02" deferred, "01" forward.
std::string MarketIdOfKind(int kind) { return global_func::GetMarketIdCode(kind); }

// A count with thousands separators and no decimals, the text FormatMoney(count, 0) gives,
// without going through a floating-point text.
std::string GroupedCount(int count) {
  // Widened before negating, because the lowest int has no positive counterpart in int.
  const std::string digits = std::to_string(count < 0 ? -(long long)count : (long long)count);
  std::string out = count < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one
    // at i = 1 (6 left) and at i = 4 (3 left), giving 1,234,567. The i > 0 test stops 123 from
    // starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

// With 120 buying and 80 selling the result is a sale, with 80 and 120 a purchase. The column
// matters only on a tie, where any id but mid_ask_numb buys.
int account_windows::NeutralDirection(int buyCount, int sellCount, const std::string& column) {
  if (sellCount < buyCount) return TradeType::DIR_SELL;
  if (buyCount < sellCount) return TradeType::DIR_BUY;
  return column == "mid_ask_numb" ? TradeType::DIR_SELL : TradeType::DIR_BUY;
}

// ---- contract details ----

CContractDetailsDlg::CContractDetailsDlg(CWnd* parent) : CListBaseDlg(IDD, parent) {
  trade_ui::AddTemplateOnce(IDD, [] { return ListTemplate(420, 240, "合约代码详情"); });
  SetListName("ContractDetails");
  SetListId(32);
  ModifyControlOption(em_option_esc | em_option_enter, em_option_notify);
}

// Works on the record alone, without a window. An id it does not know gives an empty cell, so a
// new column needs a line here as well as an entry in kColumns of RefreshList.
std::string CContractDetailsDlg::CellText(const ProdCodeInfo& info, const std::string& column) {
  if (column == "prod_code") return info.insInfo.strCode;
  if (column == "prod_name") return info.strName;
  if (column == "variety_id") return global_func::GetVarietyTypeText(info.nVarietyType);
  if (column == "tick") return global_func::FormatMoney(info.dTick, 2);
  if (column == "upper_limit_value") return global_func::FormatMoney(info.dUpperLimit, 2);
  if (column == "lower_limit_value") return global_func::FormatMoney(info.dLowerLimit, 2);
  if (column == "exch_unit") return gCodeTableMgr.GetCodeDesc(std::string("b_exch_unit"), info.strExchUnit);
  if (column == "measure_unit") return global_func::FormatMoney(info.dMeasureUnit, 0);
  if (column == "market_id") return global_func::GetMarketIdText(info.nMarket);
  return std::string();
}

void CContractDetailsDlg::RefreshList() {
  if (!m_list.m_hWnd) return;
  static const char* const kColumns[] = {"prod_code", "prod_name",    "variety_id",   "tick",     "upper_limit_value",
                                         "lower_limit_value", "exch_unit", "measure_unit", "market_id"};
  // The loop walks a local table, so rows come out in ascending order of the map's key.
  const std::map<std::string, ProdCodeInfo> table = gInstMgr.GetTable();
  m_list.DeleteAllItems();
  int row = 0;
  for (const auto& entry : table) {
    m_list.InsertItemWithData(row, 0);
    for (const char* c : kColumns) m_list.SetItemTextByID(row, c, CellText(entry.second, c).c_str());
    ++row;
  }
}

// ---- delivery quotes ----

BEGIN_MESSAGE_MAP(CDeliveryQtDlg, CListBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::rev_defer_delivery_quotation, OnDeliveryQuotation)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDeliveryQtDlg::CDeliveryQtDlg(CWnd* parent) : CListBaseDlg(IDD, parent) {
  trade_ui::AddTemplateOnce(IDD, [] { return ListTemplate(360, 200, "交收行情"); });
  SetListName("DeliveryQt");
  SetListId(31);
  ModifyControlOption(em_option_esc | em_option_notify, 0);
}

// The base runs first because the list's window handle is needed for the mover.
BOOL CDeliveryQtDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  if (m_list.m_hWnd) m_mover.Add(m_list.m_hWnd, 15, "");
  ZYNS::clibc_mgr.Subscribe(global_msg::rev_defer_delivery_quotation, m_hWnd);
  return TRUE;
}

// Rebuilds rows and index together, since the row numbers of the old index mean nothing once the
// list is emptied. Count cells stay unset for an instrument that has no quote yet.
void CDeliveryQtDlg::RefreshList() {
  if (!m_list.m_hWnd) return;
  m_list.DeleteAllItems();
  m_rowOfCode.clear();
  int row = 0;
  for (const auto& entry : gInstMgr.GetTable()) {
    if (entry.second.nMarket != MARKET_DEFER) continue;
    m_list.InsertItemWithData(row, 0);
    m_list.SetItemTextByID(row, "prod_code", entry.second.insInfo.strCode.c_str());
    m_list.SetItemTextByID(row, "prod_name", entry.second.strName.c_str());
    m_rowOfCode[entry.second.insInfo.strCode] = row;
    ++row;
  }
  // Last, because each quote looks up its row through the index filled above; a quote for an
  // instrument without a row is dropped.
  for (const auto& q : gQuotationMgr.GetDeferDeliveryQuotations()) UpdateInstRows(q.second);
}

// Reads the codes back from the list in its present order. If a code occurs twice, emplace keeps
// the first row.
void CDeliveryQtDlg::IndexRows() {
  m_rowOfCode.clear();
  const int n = m_list.GetItemCount();
  for (int r = 0; r < n; ++r) m_rowOfCode.emplace(std::string(m_list.GetItemTextByID(r, "prod_code").GetString()), r);
}

// The index is checked against the row it names, since a header sort moves the rows; it is
// read again from the list when it no longer matches.
int CDeliveryQtDlg::FindInstRow(const std::string& code) {
  auto it = m_rowOfCode.find(code);
  // A hit counts only if that row still shows the code. If a sort moved the code from row 0 to row
  // 3, the text of row 0 differs and the search goes on to a fresh index.
  if (it != m_rowOfCode.end() && std::string(m_list.GetItemTextByID(it->second, "prod_code").GetString()) == code)
    return it->second;
  // Sorting changes the positions but not the set of codes, so an index with one entry per row
  // proves that a missing code is not listed, and the scan is saved. With repeated codes the index
  // is smaller than the list and each miss scans again.
  if (it == m_rowOfCode.end() && (int)m_rowOfCode.size() == m_list.GetItemCount()) return -1;
  IndexRows();
  it = m_rowOfCode.find(code);
  return it == m_rowOfCode.end() ? -1 : it->second;
}

void CDeliveryQtDlg::UpdateInstRows(const DeferDeliveryQuote& quote) {
  if (!m_list.m_hWnd) return;
  const int row = FindInstRow(quote.instID);
  if (row >= 0) SetRowCounts(row, quote);
}

// The two mid columns are read back by BuildOrder, which strips the commas, so a change of the
// text format here must still parse there.
void CDeliveryQtDlg::SetRowCounts(int row, const DeferDeliveryQuote& quote) {
  m_list.SetItemTextByID(row, "bid_numb", GroupedCount(quote.bidLot).c_str());
  m_list.SetItemTextByID(row, "ask_numb", GroupedCount(quote.askLot).c_str());
  m_list.SetItemTextByID(row, "mid_bid_numb", GroupedCount(quote.midbidLot).c_str());
  m_list.SetItemTextByID(row, "mid_ask_numb", GroupedCount(quote.midaskLot).c_str());
}

// wParam is the address of the quote; it is read during this call and not kept. The answer is 1
// with or without a quote.
LRESULT CDeliveryQtDlg::OnDeliveryQuotation(WPARAM wParam, LPARAM) {
  if (wParam) UpdateInstRows(*reinterpret_cast<const DeferDeliveryQuote*>(wParam));
  return 1;
}

// On false, out is left untouched; otherwise it is reset first, so nothing of the caller's earlier
// order survives. The template always has amount 1 and price 0.
bool CDeliveryQtDlg::BuildOrder(int row, const std::string& column, OrderCommon& out) const {
  // The control reports row -1 for a click outside the items, which ends here.
  if (!m_list.m_hWnd || row < 0 || row >= m_list.GetItemCount()) return false;
  out = OrderCommon();
  out.insInfo = InsInfo(std::string(m_list.GetItemTextByID(row, "prod_code").GetString()), 1);
  out.nAmount = 1;
  out.dPrice = 0.0;
  if (column == "bid_numb") {
    out.tradeType = TradeType(TradeType::DIR_BUY, 8);
  } else if (column == "ask_numb") {
    out.tradeType = TradeType(TradeType::DIR_SELL, 8);
  } else if (column == "mid_bid_numb" || column == "mid_ask_numb") {
    // Takes the count from the displayed cell, so the order follows what the user sees: the text
    // 1,200 becomes 1200.
    auto count = [&](const char* id) {
      return global_func::TextToInt(global_func::RemoveComma(std::string(m_list.GetItemTextByID(row, id).GetString())));
    };
    out.tradeType = TradeType(account_windows::NeutralDirection(count("mid_bid_numb"), count("mid_ask_numb"), column), 9);
  } else {
    // Columns without a count, such as the code or the name, act like bid_numb.
    out.tradeType = TradeType(TradeType::DIR_BUY, 8);
  }
  return true;
}

// The broadcast carries the address of a local, so a receiver must copy what it needs before it
// returns. The last argument is false here, while COptionBaseDlg::Broadcast, which posts, passes
// true.
void CDeliveryQtDlg::OnDoubleClick(int row, int column) {
  OrderCommon order;
  if (!BuildOrder(row, m_list.GetColumnID(column), order)) return;
  ZYNS::clibc_mgr.Broadcast(global_msg::update_trade, reinterpret_cast<WPARAM>(&order), 0, false);
}

void CDeliveryQtDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  OnDoubleClick(item->iItem, item->iSubItem);
  *result = 0;
}

void CDeliveryQtDlg::OnSize(UINT nType, int cx, int cy) {
  CListBaseDlg::OnSize(nType, cx, cy);
  m_mover.Move(cx, cy);
}

void CDeliveryQtDlg::OnDestroy() {
  // Done before the base handler, while m_hWnd is still the handle that was subscribed.
  ZYNS::clibc_mgr.Unsubscribe(global_msg::rev_defer_delivery_quotation, m_hWnd);
  CListBaseDlg::OnDestroy();
}

// ---- trading state ----

BEGIN_MESSAGE_MAP(CTradeStateDlg, ZYNS::CBaseDialog)
ON_REGISTERED_MESSAGE(global_msg::inst_state_change, OnInstStateChange)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTradeStateDlg::CTradeStateDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  trade_ui::AddTemplateOnce(IDD, [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 0, 372, 201, "交易状态", 9,
                           "宋体");
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    // the lists first: they stay above their frames
    t.add("SysListView32", "", IDC_SPOT, list, 14, 20, 163, 166);
    t.add("SysListView32", "", IDC_DEFER, list, 195, 20, 163, 166);
    // The forward list and its frame are created without WS_VISIBLE. The list is still filled and
    // updated like the other two, so the code that handles it must stay valid.
    t.add("SysListView32", "", IDC_FORWARD, list & ~WS_VISIBLE, 273, 195, 6, 6);
    t.add("Button", "现货市场", 1087, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 7, 177, 187);
    t.add("Button", "延期（T+D）市场", 1088, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 188, 7, 177, 187);
    t.add("Button", "远期（T+5）市场", 1089, WS_CHILD | BS_GROUPBOX, 263, 192, 8, 9);
    return t;
  });
}

// Any id other than 01 and 02 lands in the spot list, so callers have to rule out unknown markets
// themselves.
ZYNS::CMulLanListCtl& CTradeStateDlg::GetList(const std::string& marketId) {
  if (marketId == "01") return m_listForward;
  if (marketId == "02") return m_listDefer;
  return m_listSpot;
}

BOOL CTradeStateDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const std::string cfg = gSettingMgr.GetListCfgFile("TradeState");
  const std::pair<ZYNS::CMulLanListCtl*, UINT> lists[] = {{&m_listSpot, IDC_SPOT}, {&m_listForward, IDC_FORWARD}, {&m_listDefer, IDC_DEFER}};
  for (const auto& l : lists) {
    // A list that cannot be attached is skipped and keeps a null handle, which FillMarketList,
    // UpdateInstState and DoUpdateGDI each test for.
    if (!l.first->SubclassDlgItem(l.second, this)) continue;
    l.first->InitCtrl(l.first->m_hWnd);
    global_func::SetListCtrlStyle(l.first, 24);
    // The columns have to exist before the fills below, which address cells by column id.
    l.first->InitColumns(cfg);
  }
  FillMarketList("00", m_listSpot);
  FillMarketList("01", m_listForward);
  FillMarketList("02", m_listDefer);
  ZYNS::clibc_mgr.Subscribe(global_msg::inst_state_change, m_hWnd);
  // The hidden forward list and its frame are left out, so resizing does not touch them.
  for (int id : {1087, 1088, int(IDC_SPOT), int(IDC_DEFER)})
    if (HWND h = ::GetDlgItem(m_hWnd, id)) m_mover.Add(h, 3, "");
  m_scaleFrames.AddScale(m_hWnd, ZYNS::CChildScaleMove::MODE_HORZ, 2, ::GetDlgItem(m_hWnd, 1087), ::GetDlgItem(m_hWnd, 1088));
  m_scaleLists.AddScale(m_hWnd, ZYNS::CChildScaleMove::MODE_HORZ, 2, ::GetDlgItem(m_hWnd, IDC_SPOT), ::GetDlgItem(m_hWnd, IDC_DEFER));
  return TRUE;
}

// The market text is the same for the whole list and is looked up once. The state is fetched per
// instrument as a code and turned into text through the code table.
void CTradeStateDlg::FillMarketList(const std::string& marketId, ZYNS::CMulLanListCtl& list) {
  if (!list.m_hWnd) return;
  list.DeleteAllItems();
  std::vector<InsInfo> insts;
  gInstMgr.GetInstList(insts, 1, global_func::ParseMarketId(marketId));
  const std::string market = gCodeTableMgr.GetCodeDesc(trade_const::kMarketId, marketId);
  for (size_t i = 0; i < insts.size(); ++i) {
    const int row = static_cast<int>(i);
    list.InsertItemWithData(row, 0);
    list.SetItemTextByID(row, "Market", market.c_str());
    list.SetItemTextByID(row, "Inst", insts[i].strCode.c_str());
    const std::string state = gQuotationMgr.GetInstState(insts[i].strCode);
    list.SetItemTextByID(row, "InstState", gCodeTableMgr.GetCodeDesc(trade_const::kInstStat, state).c_str());
  }
}

// state is the display text, not the code. Rows are found by comparing the Inst cell on each call,
// so a changed row order does no harm, and an unknown code changes nothing.
void CTradeStateDlg::UpdateInstState(ZYNS::CMulLanListCtl& list, const std::string& code, const std::string& state) {
  if (!list.m_hWnd) return;
  const int n = list.GetItemCount();
  for (int r = 0; r < n; ++r)
    if (std::string(list.GetItemTextByID(r, "Inst").GetString()) == code) list.SetItemTextByID(r, "InstState", state.c_str());
}

LRESULT CTradeStateDlg::OnInstStateChange(WPARAM wParam, LPARAM) {
  if (!wParam) return 1;
  const auto& info = *reinterpret_cast<const InstStateInfo*>(wParam);
  const int kind = gInstMgr.GetInstType(InsInfo(info.instID, 1));
  // Needed because GetList would hand any other kind to the spot list.
  if (kind != MARKET_SPOT && kind != MARKET_DEFER && kind != MARKET_FORWARD) return 1;
  const std::string marketId = MarketIdOfKind(kind);
  UpdateInstState(GetList(marketId), info.instID, gCodeTableMgr.GetCodeDesc(trade_const::kInstStat, info.tradeState));
  return 1;
}

void CTradeStateDlg::DoUpdateGDI() {
  // Without a font property, or with a null font, the children keep the font they have. The loop
  // reaches direct children only.
  const ZYNS::CFontProperty* fp = ZYNS::gdi_mgr.GetFontProperty(0);
  if (HFONT font = fp ? fp->GetFont() : nullptr) {
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
  }
  for (ZYNS::CMulLanListCtl* l : {&m_listSpot, &m_listForward, &m_listDefer})
    if (l->m_hWnd) global_func::SetListCtrlStyle(l, 24);
  CBaseDialog::DoUpdateGDI();
}

// The base handles the size first; then the anchored controls move, and after them the frame pair
// and the list pair are scaled.
void CTradeStateDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  m_mover.Move(cx, cy);
  m_scaleFrames.Move(cx, cy);
  m_scaleLists.Move(cx, cy);
}

void CTradeStateDlg::OnDestroy() {
  ZYNS::clibc_mgr.Unsubscribe(global_msg::inst_state_change, m_hWnd);
  CBaseDialog::OnDestroy();
}
