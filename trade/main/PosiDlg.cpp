#include "PosiDlg.h"

#include <algorithm>

#include "ConfirmDlg.h"
#include "EntryFlowDlg.h"
#include "FormatHelper.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }
std::string LongText() { return Or(gLanguageMgr.LongPosi, "多仓"); }
std::string ShortText() { return Or(gLanguageMgr.ShortPosi, "空仓"); }
std::string Money2(double v) { return global_func::FormatNumber(v, 2); }
bool IsForward(const InsInfo& ins) { return gInstMgr.GetInstType(ins) == MARKET_FORWARD; }
bool NoPrice(double price) { return global_func::CompareDouble(price, 0.0, 0.001) == 0; }
std::string Trim(std::string s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

std::string trade_main::AccountTips(const char* key, const char* def) { return gLanguageMgr.GetTips(key, def); }
void trade_main::AccountWarn(const std::string& text) {
  gTradeContext.MessageBox(text.c_str(), gTradeContext.GetMainWnd());
}

void DeletePosiRowKey(DWORD_PTR data) { delete reinterpret_cast<PosiRowKey*>(data); }

// ---- the button bar -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPosiCtrlDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CPosiCtrlDlg::CPosiCtrlDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddAccountTemplates();
}

void CPosiCtrlDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRIAL, m_btnTrial);
  DDX_Control(pDX, IDC_CLOSE, m_btnClose);
  DDX_Control(pDX, IDC_REVERSE, m_btnReverse);
}

CListToolbarBtn& CPosiCtrlDlg::GetButton(UINT id) {
  return id == IDC_TRIAL ? m_btnTrial : id == IDC_CLOSE ? m_btnClose : m_btnReverse;
}

BOOL CPosiCtrlDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (CListToolbarBtn* b : {&m_btnTrial, &m_btnClose, &m_btnReverse}) b->InitButton();
  if (gTradeContext.IsSpdCust()) m_bShowTrial = false;
  m_btnTrial.ShowWindow(m_bShowTrial ? SW_SHOW : SW_HIDE);
  SetLanguage();
  Layout();
  return TRUE;
}

void CPosiCtrlDlg::SetLanguage() {
  if (::IsWindow(m_btnClose.m_hWnd)) m_btnClose.SetWindowText(Or(gLanguageMgr.Position_Close, "平仓").c_str());
  if (::IsWindow(m_btnReverse.m_hWnd)) m_btnReverse.SetWindowText(Or(gLanguageMgr.Position_Reverse, "反手").c_str());
  if (::IsWindow(m_btnTrial.m_hWnd)) m_btnTrial.SetWindowText(Or(gLanguageMgr.PreLiqClearing, "平仓试算").c_str());
}

BOOL CPosiCtrlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT msg = 0;
  switch (LOWORD(wParam)) {
    case IDC_TRIAL: msg = CPosiDlg::WM_POSI_TRIAL; break;
    case IDC_CLOSE: msg = CPosiDlg::WM_POSI_CLOSE; break;
    case IDC_REVERSE: msg = CPosiDlg::WM_POSI_REVERSE; break;
    default: return CBaseDialog::OnCommand(wParam, lParam);
  }
  if (m_pTarget && ::IsWindow(m_pTarget->m_hWnd)) ::SendMessageA(m_pTarget->m_hWnd, msg, 0, 0);
  return TRUE;
}

std::vector<CRect> CPosiCtrlDlg::LayoutButtons(const CRect& client, bool trial, bool chinese) {
  int gap = (client.Width() - 3 * em_btn_width - 2 * em_margin - em_trial_extra) / 3;
  gap = std::min(gap, (int)em_margin);
  const int left = gap < em_margin ? gap : em_margin;
  const int top = client.top + 1, bottom = top + client.Height() - 2;
  std::vector<CRect> out;
  int x = client.left + left;
  if (trial) {
    const int w = em_btn_width + (chinese ? em_trial_extra : em_trial_extra_en);
    out.emplace_back(x, top, x + w, bottom);
    x += w + gap;
  } else {
    out.emplace_back(0, 0, 0, 0);
  }
  for (int i = 0; i < 2; ++i) {
    out.emplace_back(x, top, x + em_btn_width, bottom);
    x += em_btn_width + gap;
  }
  return out;
}

void CPosiCtrlDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  Layout();
}

void CPosiCtrlDlg::Layout() {
  if (!::IsWindow(m_btnClose.m_hWnd)) return;
  CRect c;
  GetClientRect(&c);
  const std::vector<CRect> r = LayoutButtons(c, m_bShowTrial, ui_setting_mgr.GetLanguageType() == 0);
  if (m_bShowTrial) m_btnTrial.MoveWindow(&r[0]);
  m_btnClose.MoveWindow(&r[1]);
  m_btnReverse.MoveWindow(&r[2]);
}

// ---- the positions list ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPosiDlg, CAutoAdjustScrollCtrlBaseDlg)

BEGIN_MESSAGE_MAP(CPosiDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::update_posi, OnUpdatePosi)
ON_REGISTERED_MESSAGE(global_msg::change_surplus, OnChangeSurplus)
ON_MESSAGE(CPosiDlg::WM_POSI_TRIAL, OnTrialMsg)
ON_MESSAGE(CPosiDlg::WM_POSI_CLOSE, OnCloseMsg)
ON_MESSAGE(CPosiDlg::WM_POSI_REVERSE, OnReverseMsg)
ON_NOTIFY(NM_CLICK, CListBaseDlg::IDC_LIST, OnClickList)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPosiDlg::CPosiDlg(CWnd* pParent) : CAutoAdjustScrollCtrlBaseDlg(IDD, pParent), m_ctrlDlg(nullptr) {
  trade_main::AddAccountTemplates();
  SetListName("Posi");
  SetListId(COLUMN_PAGE);
  SetBottomCtrl(&m_ctrlDlg);
}

BOOL CPosiDlg::OnInitDialog() {
  m_list.SetLongShortAlign(true);
  m_list.SetAutoDeleteItemData(true, &DeletePosiRowKey);
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();  // columns from "Posi", then RefreshList
  if (m_ctrlDlg.Create(CPosiCtrlDlg::IDD, &m_list)) {
    m_ctrlDlg.ShowWindow(SW_SHOW);
    m_ctrlDlg.SetTarget(this);
    m_list.SetCornerWnd(&m_ctrlDlg);
    m_list.SetCornerWndWidth(em_corner_width);
  }
  m_list.PlaceCornerWnd();
  clibc_mgr.Subscribe(global_msg::update_posi, m_hWnd);
  clibc_mgr.Subscribe(global_msg::change_surplus, m_hWnd);
  m_bSubscribed = true;
  UpdateSize();
  return TRUE;
}

void CPosiDlg::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  CListBaseDlg::AddContextMenuItems(menu);
  menu->AppendMenu(MF_STRING, ID_MENU_REFRESH, Or(gLanguageMgr.Refresh, "刷新").c_str());
}

PosiRowKey* CPosiDlg::GetRowKey(int row) {
  if (!::IsWindow(m_list.m_hWnd) || row < 0 || row >= m_list.GetItemCount()) return nullptr;
  return reinterpret_cast<PosiRowKey*>(m_list.GetItemData(row));
}

void CPosiDlg::RefreshList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllItems();
  UpdateRows();
}

void CPosiDlg::UpdateRows() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  const PosiMap defer = gCustomInfo.GetDeferPosiMap(), forward = gCustomInfo.GetForwardPosiMap();
  auto alive = [&](const PosiRowKey& key) {
    for (const PosiMap* map : {&defer, &forward}) {
      auto it = map->find(key.insInfo);
      if (it != map->end() && (key.bLong ? it->second.longSide.amount : it->second.shortSide.amount) > 0) return true;
    }
    return false;
  };
  for (int i = 0; i < m_list.GetItemCount();) {
    const PosiRowKey* key = GetRowKey(i);
    if (key && !alive(*key)) {
      m_list.DeleteItem(i);
      continue;
    }
    ++i;
  }
  for (const PosiMap* map : {&defer, &forward}) {
    for (const auto& [ins, posi] : *map) {
      PosiSide l = posi.longSide, s = posi.shortSide;
      l.insInfo = s.insInfo = ins;
      UpdateRow(l, true);
      UpdateRow(s, false);
    }
  }
  m_list.Invalidate(FALSE);
}

int CPosiDlg::FindRow(const InsInfo& ins, bool isLong, int* lastOfInst) {
  if (lastOfInst) *lastOfInst = -1;
  int found = -1;
  for (int i = 0, n = m_list.GetItemCount(); i < n; ++i) {
    const PosiRowKey* key = GetRowKey(i);
    if (!key || !(key->insInfo == ins)) continue;
    if ((key->bLong != 0) == isLong) {
      if (found < 0) found = i;
    } else if (lastOfInst) {
      *lastOfInst = i;
    }
  }
  return found;
}

void CPosiDlg::UpdateRow(const PosiSide& side, bool isLong) {
  if (!::IsWindow(m_list.m_hWnd)) return;
  int other = -1;
  int row = FindRow(side.insInfo, isLong, &other);
  if (side.amount <= 0) {
    if (row >= 0) m_list.DeleteItem(row);
    return;
  }
  if (row < 0) {
    const int at = other < 0 ? 0 : (isLong ? other + 1 : other);
    row = m_list.InsertItem(at, "");
    if (row < 0) return;
    m_list.SetItemData(row, (DWORD_PTR) new PosiRowKey{side.insInfo, (unsigned char)(isLong ? 1 : 0)});
  }
  FillRowCells(row, side);
}

void CPosiDlg::FillRowCells(int row, const PosiSide& s) {
  const bool spd = gTradeContext.IsSpdCust();
  const bool isLong = GetRowKey(row) ? GetRowKey(row)->bLong != 0 : s.bLong;
  m_list.SetItemTextByID(row, "prod_code", s.insInfo.strCode.c_str());
  m_list.SetItemTextByID(row, "long_short", (isLong ? LongText() : ShortText()).c_str());
  m_list.SetItemTextByID(row, "all_posi", std::to_string(s.amount).c_str());
  m_list.SetItemTextByID(row, "yes_posi", std::to_string(s.oldAmount).c_str());
  m_list.SetItemTextByID(row, "tod_posi", std::to_string(s.todayOpen).c_str());
  m_list.SetItemTextByID(row, "useful_posi", std::to_string(s.canUse).c_str());
  m_list.SetItemTextByID(row, "open_avg", Money2(s.openAvgPrice).c_str());
  m_list.SetItemTextByID(row, "avg_price", spd ? "--" : Money2(s.posiAvgPrice).c_str());
  m_list.SetItemTextByID(row, "posi_pl", spd ? "--" : Money2(s.floatSurplus).c_str());
  m_list.SetItemTextByID(row, "gua_money", spd ? "--" : Money2(s.margin).c_str());
}

void CPosiDlg::UpdateSurplus() {
  if (gTradeContext.IsSpdCust() || !::IsWindow(m_list.m_hWnd)) return;
  const int codeCol = m_list.GetColumnIndex("prod_code"), sideCol = m_list.GetColumnIndex("long_short");
  const int plCol = m_list.GetColumnIndex("posi_pl");
  if (codeCol < 0 || sideCol < 0 || plCol < 0) return;  // no row could be written
  const std::string longText = Trim(LongText()), shortText = Trim(ShortText());
  // a cell's text through a buffer (no allocation for the short texts of these cells)
  auto read = [this](int row, int column, std::string& out) {
    char text[256];
    if (m_list.CellText(row, column, text, (int)sizeof text) >= 0)
      out.assign(text);
    else
      out = (LPCSTR)m_list.CellText(row, column);
  };
  const int n = m_list.GetItemCount();
  const bool seen = m_bSeen && m_seenStamp == m_list.ContentStamp() && m_seenRows.size() == (size_t)n &&
                    m_seenColumns[0] == codeCol && m_seenColumns[1] == sideCol && m_seenColumns[2] == plCol;
  if (!seen) {  // the rows' texts read again
    m_seenRows.assign((size_t)n, SeenRow());
    for (int i = 0; i < n; ++i) {
      SeenRow& row = m_seenRows[(size_t)i];
      read(i, codeCol, row.code);
      read(i, sideCol, row.side);
      row.side = Trim(row.side);
      read(i, plCol, row.pl);
    }
  }
  // the two rows of an instrument stand together: its record is copied once for both
  const std::string* lastCode = nullptr;
  PosiInfo posi;
  double tick = 0.01;
  PlText* made = nullptr;
  bool have = false, trusted = true;
  for (int i = 0; i < n; ++i) {
    SeenRow& row = m_seenRows[(size_t)i];
    if (!lastCode || row.code != *lastCode) {
      posi = PosiInfo(InsInfo(row.code, gCustomInfo.GetExchType()));
      have = gCustomInfo.GetPosi(posi);
      if (have) {
        tick = 0.01;  // the format's tick (FormatPriceByInst)
        if (!gInstMgr.GetTick(tick, posi.insInfo)) tick = 0.01;
        made = m_plTexts[row.code];
      }
      lastCode = &row.code;
    }
    if (!have) continue;
    const PosiSide* part = row.side == longText ? &posi.longSide : row.side == shortText ? &posi.shortSide : nullptr;
    if (!part) continue;
    PlText& pl = made[part == &posi.longSide ? 0 : 1];
    if (!pl.made || pl.value != part->floatSurplus || pl.tick != tick)
      pl = PlText{part->floatSurplus, tick, global_func::FormatPriceNoComma(part->floatSurplus, posi.insInfo), true};
    if (pl.text == row.pl) continue;  // only the changed cells
    const unsigned before = m_list.ContentStamp();
    // the changed cell painted again; anything else changing the list meanwhile means reading it again
    if (!m_list.SetCellText(i, plCol, pl.text.c_str()) || m_list.ContentStamp() != before + 1) trusted = false;
    row.pl = pl.text;
  }
  m_bSeen = trusted;
  m_seenStamp = m_list.ContentStamp();
  m_seenColumns[0] = codeCol, m_seenColumns[1] = sideCol, m_seenColumns[2] = plCol;
}

bool CPosiDlg::GetOrderFromRow(int row, OrderCommon& order) {
  const PosiRowKey* key = GetRowKey(row);
  if (!key) return false;
  const bool isLong = key->bLong != 0;
  int usable = 0;
  if (!gCustomInfo.GetCanUsePosi(usable, key->insInfo, isLong)) return false;
  order = OrderCommon();
  order.insInfo = key->insInfo;
  order.tradeType = TradeType(isLong ? TradeType::DIR_SELL : TradeType::DIR_BUY, 4);
  order.nAmount = usable;
  double price = 0;
  if (gQuotationMgr.GetPrice(price, isLong ? 2 : 3, key->insInfo)) order.dPrice = price;
  return true;
}

std::string CPosiDlg::GetNoPriceText(int direction) {
  if (direction == TradeType::DIR_SELL) return trade_main::AccountTips("NoBid1", "当前市场不存在买一价，不允许此操作！");
  return trade_main::AccountTips("NoAsk1", "当前市场不存在卖一价，不允许此操作！");
}

bool CPosiDlg::Confirm(const char* setting, const std::string& caption, const std::string& text) {
  CConfirmDlg dlg(nullptr, 1);
  dlg.SetInfo(caption, text);
  const INT_PTR result = dlg.DoModal();
  const int remind = dlg.IsRemindNextTime() ? 1 : 0;
  if (remind != gSettingMgr.GetSystemInt(setting)) trade_main::WriteSystemSwitch(setting, remind);
  return result == IDOK;
}

void CPosiDlg::ClosePosition(int row) {
  OrderCommon order;
  if (!GetOrderFromRow(row, order)) return;
  if (IsForward(order.insInfo)) {
    trade_main::AccountWarn(trade_main::AccountTips("ForwardNoCovPosi", "远期合约，不允许平仓操作！"));
    return;
  }
  if (NoPrice(order.dPrice)) {
    trade_main::AccountWarn(GetNoPriceText(order.tradeType.nDirection));
    return;
  }
  if (gSettingMgr.IsSystemFlag("CovPosiConfirm")) {
    char text[1024];
    snprintf(text, sizeof text, "%s：%s\r\n%s：%s\r\n%s：%d\r\n%s：%s\r\n", Or(gLanguageMgr.Inst, "合约代码").c_str(),
             order.insInfo.strCode.c_str(), Or(gLanguageMgr.LongShort, "多空方向").c_str(),
             global_func::GetLongShortText(order.tradeType.IsLongSide()).c_str(),
             trade_main::AccountTips("CovAmount", "平仓数量").c_str(), order.nAmount,
             Or(gLanguageMgr.Price, "价格").c_str(), global_func::FormatPriceByInst(order.dPrice, order.insInfo).c_str());
    if (!Confirm("CovPosiConfirm", trade_main::AccountTips("CovConfirm", "平仓确认"), text)) return;
  }
  Rsp400101 rsp;
  const int result = gTradeHandler.Order(rsp, order, 3);
  ShowOrderResultTip(order, rsp.rsp_msg, result);
}

namespace {
int TipsMode() {
  return global_func::GetTipsShowMode(gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderSucceed"),
                                      gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderFail"));
}
void PopTip(int kind, const std::string& text) {
  ResultTip t;
  t.strMsg = text;
  t.nType = kind;
  t.nShowMode = 1;
  gTradeContext.ShowTips(t);
}
}  // namespace

void CPosiDlg::ShowOrderResultTip(const OrderCommon& order, const std::string& msg, int result) {
  const int mode = TipsMode();
  const bool failures = mode == 0 || mode == 2, successes = mode == 0 || mode == 1;
  if (!((result != 0 && failures) || (result == 0 && successes))) return;
  PopTip(4, global_func::FormatOrderConfirm(order) + "\r\n" + trade_main::AccountTips("Tips", "提示信息") +
                gLanguageMgr.GetColon() + msg + "\r\n");
}

void CPosiDlg::Trial() {
  const int mark = ::IsWindow(m_list.m_hWnd) ? m_list.GetSelectionMark() : -1;
  if (mark < 0 || mark >= m_list.GetItemCount()) {
    trade_main::AccountWarn(trade_main::AccountTips("SelNull", "当前没有选中项！"));
    return;
  }
  OrderCommon order;
  order.insInfo = InsInfo((LPCSTR)m_list.GetItemTextByID(mark, "prod_code"), gCustomInfo.GetExchType());
  if (IsForward(order.insInfo)) {
    trade_main::AccountWarn(trade_main::AccountTips("ForwardNoPosiSS", "远期合约，不支持平仓试算操作！"));
    return;
  }
  if (const PosiRowKey* key = GetRowKey(mark))
    order.tradeType = TradeType(key->bLong ? TradeType::DIR_SELL : TradeType::DIR_BUY, 4);
  order.nAmount = atoi((LPCSTR)m_list.GetItemTextByID(mark, "useful_posi"));
  order.dPrice = 0;
  gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, 28, (LPARAM)&order);
}

void CPosiDlg::CloseSelected() {
  const int mark = ::IsWindow(m_list.m_hWnd) ? m_list.GetSelectionMark() : -1;
  if (mark < 0 || mark >= m_list.GetItemCount()) {
    trade_main::AccountWarn(trade_main::AccountTips("SelNull", "当前没有选中项！"));
    return;
  }
  ClosePosition(mark);
}

void CPosiDlg::Reverse() {
  const int mark = ::IsWindow(m_list.m_hWnd) ? m_list.GetSelectionMark() : -1;
  if (mark < 0 || mark >= m_list.GetItemCount()) {
    trade_main::AccountWarn(trade_main::AccountTips("SelNull", "当前没有选中项！"));
    return;
  }
  OrderCommon closeOrder;
  if (!GetOrderFromRow(mark, closeOrder)) return;
  if (IsForward(closeOrder.insInfo)) {
    trade_main::AccountWarn(trade_main::AccountTips("ForwardNoCovPosi", "远期合约，不支持反手操作！"));
    return;
  }
  if (NoPrice(closeOrder.dPrice)) {
    trade_main::AccountWarn(GetNoPriceText(closeOrder.tradeType.nDirection));
    return;
  }
  OrderCommon openOrder = closeOrder;
  openOrder.tradeType.nKind = 3;
  if (gSettingMgr.IsSystemFlag("OppCovConfirm")) {
    const std::string text = "平仓：" + global_func::FormatOrderConfirm(closeOrder) + "\r\n开仓：" +
                             global_func::FormatOrderConfirm(openOrder) + "\r\n";
    if (!Confirm("OppCovConfirm", trade_main::AccountTips("OppConfirm", "反手平仓确认"), text)) return;
  }
  Rsp400101 closeRsp;
  const int closed = gTradeHandler.Order(closeRsp, closeOrder, 3);
  ShowOrderResultTip(closeOrder, closeRsp.rsp_msg, closed);
  if (closed != 0) return;
  Rsp400101 openRsp;
  const int opened = gTradeHandler.Order(openRsp, openOrder, 3);
  const int mode = TipsMode();
  const std::string colon = gLanguageMgr.GetColon();
  const std::string cov = trade_main::AccountTips("CovPosi", "平仓"), open = trade_main::AccountTips("OpenPosi", "开仓");
  const std::string closeText = global_func::FormatOrderConfirm(closeOrder);
  const std::string openText = global_func::FormatOrderConfirm(openOrder);
  if (opened != 0 && (mode == 0 || mode == 2))
    PopTip(5, cov + Or(gLanguageMgr.sus, "成功") + colon + closeText + "\r\n" + open + Or(gLanguageMgr.failed, "失败") +
                  colon + openText + "\r\n");
  if (opened == 0 && (mode == 0 || mode == 1))
    PopTip(5, cov + colon + closeText + "\r\n" + open + colon + openText + "\r\n");
}

void CPosiDlg::OnRowClick(int row, bool dbl) {
  if (row >= 0 && gSettingMgr.IsSystemFlag(dbl ? "DClickSendOrder" : "ClickUpdateOrder")) {
    OrderCommon order;
    if (GetOrderFromRow(row, order)) clibc_mgr.Broadcast(global_msg::update_trade, (WPARAM)&order, 0, false);
    if (dbl) ClosePosition(row);
  }
  if (::IsWindow(m_hWnd)) SetFocus();
}

void CPosiDlg::OnClickList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  OnRowClick(act ? act->iItem : -1, false);
}

void CPosiDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  OnRowClick(act ? act->iItem : -1, true);
}

LRESULT CPosiDlg::OnUpdatePosi(WPARAM, LPARAM) {
  UpdateRows();
  return 1;
}

LRESULT CPosiDlg::OnChangeSurplus(WPARAM, LPARAM) {
  UpdateSurplus();
  return 1;
}

LRESULT CPosiDlg::OnTrialMsg(WPARAM, LPARAM) {
  Trial();
  return 1;
}

LRESULT CPosiDlg::OnCloseMsg(WPARAM, LPARAM) {
  CloseSelected();
  return 1;
}

LRESULT CPosiDlg::OnReverseMsg(WPARAM, LPARAM) {
  Reverse();
  return 1;
}

BOOL CPosiDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_MENU_REFRESH && lParam == 0) {
    Req102000 req;
    Rsp102000 rsp;
    gTradeHandler.QueryPosi(req, rsp, 2);
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
}

BOOL CPosiDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::IsWindow(m_ctrlDlg.m_hWnd) &&
      !::IsChild(m_ctrlDlg.m_hWnd, msg->hwnd)) {
    m_ctrlDlg.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

void CPosiDlg::OnDestroy() {
  HWND self = m_hWnd;
  CAutoAdjustScrollCtrlBaseDlg::OnDestroy();
  if (::IsWindow(m_ctrlDlg.m_hWnd)) m_ctrlDlg.DestroyWindow();
  if (m_bSubscribed) {
    clibc_mgr.Unsubscribe(global_msg::update_posi, self);
    clibc_mgr.Unsubscribe(global_msg::change_surplus, self);
    m_bSubscribed = false;
  }
  if (::IsWindow(m_list.m_hWnd)) m_list.DeleteAllItems();
}
