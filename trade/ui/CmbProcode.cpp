/*
 * Fills the trading combo boxes and passes their choices on. CAutoComplete narrows the list while
 * the user types, asking GetMatchInst for candidates, and CCmbProcode supplies them from the
 * exchange, market and load kind it has stored. Reload rebuilds the rows, with the exchange kept
 * as item data, and OnCbnSelchange records the choice and posts exchange_sel_change. CCmbTradeType
 * answers that message by refilling itself for the market it carries. The variety, code-table and
 * price-type combos fill in InitData and keep an id or code beside the displayed text.
 */
#include "CmbProcode.h"

#include <algorithm>
#include <cctype>

#include "CodeTableMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "SelInstMgr.h"
#include "TradeContext.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// A negative at appends; otherwise rows go in from at onwards, so two codes at 3 take rows 3 and
// 4.
void AddInstItems(CComboBox& box, const std::vector<InsInfo>& list, int at) {
  for (const InsInfo& ins : list) {
    int i = box.InsertString(at < 0 ? -1 : at++, ins.strCode.c_str());
    if (i >= 0) box.SetItemData(i, static_cast<DWORD_PTR>(ins.nExchType));
  }
}

}  // namespace

// ---- CAutoComplete -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoComplete, ZYNS::CBaseComboBox)
ON_CONTROL_REFLECT(CBN_EDITUPDATE, OnEditUpdate)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CAutoComplete::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    // Runs before the edit handles the key. Delete and Backspace switch completion off, or the
    // removed characters would be filled in again by OnEditUpdate.
    m_bTyping = msg->wParam != VK_DELETE && msg->wParam != VK_BACK;
    if (msg->wParam == VK_RETURN) {
      CString text;
      GetWindowText(text);
      for (int i = 0; i < GetCount(); ++i) {
        CString item;
        GetLBText(i, item);
        if (item == text) {
          SetCurSel(i);
          // SetCurSel raises no CBN_SELCHANGE, so it is sent by hand and Enter acts like a pick
          // from the list.
          SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
          break;
        }
      }
    }
  }
  return ZYNS::CBaseComboBox::PreTranslateMessage(msg);
}

void CAutoComplete::OnEditUpdate() {
  // m_bCompleting stops nested calls while the handler itself changes the list and the text.
  if (!m_bTyping || m_bCompleting) return;
  m_bCompleting = true;
  CString typed;
  GetWindowText(typed);
  // Kept because the calls below overwrite the edit text. The rows are then deleted singly, as
  // ResetContent would clear the edit too.
  const std::string t(typed.GetString());
  while (GetCount() > 0) DeleteString(0);
  std::vector<InsInfo> list;
  GetMatchInst(list, t);
  AddInstItems(*this, list, -1);
  const bool prefix = std::any_of(list.begin(), list.end(), [&](const InsInfo& i) { return StartsWithNoCase(i.strCode, t); });
  ShowDropDown(FALSE);
  if (!list.empty()) {
    SetCurSel(prefix ? 0 : -1);
    ShowDropDown(TRUE);
  }
  m_nTypedDrop = 1;
  const int len = typed.GetLength();
  DWORD sel = GetEditSel();
  const int selStart = LOWORD(sel), selEnd = HIWORD(sel);
  // Puts the first row beginning with the typed text into the edit; when none does, the text and
  // selection are restored.
  if (SelectString(-1, typed) == CB_ERR) {
    SetWindowText(typed);
    SetEditSel(selStart, selEnd);
  }
  // With the caret at the end the completed tail is selected, so the next key replaces it: typing
  // AB with a row AB12 gives len 2 and selects 12.
  if (selEnd >= len || sel == DWORD(CB_ERR)) SetEditSel(len, -1);
  else SetEditSel(selStart, selEnd);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  m_bCompleting = false;
}

void CAutoComplete::OnLButtonDown(UINT, CPoint) {
  if (m_nTypedDrop) {
    Reload(true);
    m_nTypedDrop = 0;
  }
  Default();
}

// ---- CCmbProcode ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCmbProcode, CAutoComplete)
ON_CONTROL_REFLECT(CBN_SELCHANGE, OnCbnSelchange)
ON_CONTROL_REFLECT(CBN_EDITCHANGE, OnCbnEditchange)
ON_REGISTERED_MESSAGE(global_msg::sel_inst_change, onSelInstSettingChange)
ON_WM_SIZE()
END_MESSAGE_MAP()

CCmbProcode::CCmbProcode() { m_curInst.nExchType = 1; }

CCmbProcode::~CCmbProcode() = default;

// Stores the settings without filling the list; Reload or SetExchange does that.
void CCmbProcode::Init(EExchangeType exchange, EMarketType market, bool showEmptyItem, InstCmbLoadType load,
                       CWnd* notify, CWnd* related, bool autoSelectFirst) {
  m_curInst.nExchType = exchange;
  m_eMarket = market;
  m_bShowEmptyItem = showEmptyItem;
  m_eLoad = load;
  m_pNotify = notify;
  m_pRelated = related;
  m_bAutoSelectFirst = autoSelectFirst;
}

void CCmbProcode::Init(bool autoSelectFirst, CWnd* related, EMarketType market) {
  m_bAutoSelectFirst = autoSelectFirst;
  m_pRelated = related;
  m_eMarket = market;
}

void CCmbProcode::SetExchange(EExchangeType exchange, EMarketType market) {
  m_curInst.nExchType = exchange;
  m_eMarket = market;
  Reload(false);
}

long CCmbProcode::onRecvExchangeSelChange(WPARAM wParam, LPARAM) {
  m_curInst.nExchType = static_cast<int>(wParam);
  Reload(false);
  return 1;
}

void CCmbProcode::AddSurporteExchange(EExchangeType exchange) {
  if (std::find(m_supported.begin(), m_supported.end(), exchange) == m_supported.end()) m_supported.push_back(exchange);
}

void CCmbProcode::GetInst(std::vector<InsInfo>& out, EExchangeType exchange) {
  // Other load kinds yield nothing. LOAD_ALL_INST asks both managers, so the same code can come
  // twice and the callers remove duplicates.
  if (m_eLoad != LOAD_SEL_INST && m_eLoad != LOAD_ALL_INST) return;
  gSelInstMgr.GetInstList(out, exchange, m_eMarket);
  if (m_eLoad == LOAD_ALL_INST) gInstMgr.GetInstList(out, exchange, m_eMarket);
}

// Exchange 0 stands for all exchanges added with AddSurporteExchange.
void CCmbProcode::GetInst(std::vector<InsInfo>& out) {
  if (m_curInst.nExchType != 0) GetInst(out, m_curInst.nExchType);
  else
    for (EExchangeType e : m_supported) GetInst(out, e);
  global_func::RemoveDuplicateInst(out);
}

void CCmbProcode::Reload(bool keepSelection) {
  if (!::IsWindow(m_hWnd)) return;
  const InsInfo remembered = m_curInst;
  ResetContent();
  // count is the next insert position: with the empty item the codes start at row 1, without it at
  // row 0.
  int count = 0;
  if (m_bShowEmptyItem) {
    int i = InsertString(0, "");
    if (i >= 0) SetItemData(i, 0);
    count = 1;
  }
  std::vector<InsInfo> list;
  if (!m_supported.empty()) {
    GetInst(list);
  } else {
    GetInst(list, m_curInst.nExchType);
    if (m_eLoad == LOAD_ALL_INST) global_func::RemoveDuplicateInst(list);
  }
  if (list.empty()) return;
  bool selected = false;
  for (const InsInfo& ins : list) {
    int i = InsertString(count, ins.strCode.c_str());
    if (i < 0) continue;
    SetItemData(i, static_cast<DWORD_PTR>(ins.nExchType));
    if (keepSelection && !selected && ins == remembered) {
      SetCurSel(i);
      selected = true;
    }
    ++count;
  }
  // Row 0 is the empty item when that is shown. SetCurSel does not notify, hence the direct call
  // below, which does nothing without a selected row.
  if (m_bAutoSelectFirst && !selected && count > 0) SetCurSel(0);
  OnCbnSelchange();
}

InsInfo CCmbProcode::GetCurSelInst() {
  int sel = GetCurSel();
  if (sel >= 0) {
    CString text;
    GetLBText(sel, text);
    return InsInfo(text.GetString(), static_cast<int>(GetItemData(sel)));
  }
  // With no row selected the typed text is all there is, and its exchange is reported as 0.
  CString text;
  GetWindowText(text);
  return InsInfo(text.GetString(), 0);
}

void CCmbProcode::SetCurInst(const InsInfo& ins, bool) {
  if (ins.strCode.empty()) return;
  // Remembered even if the list lacks it, so a later Reload(true) can select it.
  m_curInst = ins;
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    GetLBText(i, text);
    if (ins.strCode == text.GetString() && static_cast<int>(GetItemData(i)) == ins.nExchType) {
      SetCurSel(i);
      return;
    }
  }
  // Deselecting clears the edit, so the text is set after it.
  SetCurSel(-1);
  SetWindowText(ins.strCode.c_str());
}

// Compares the code alone and takes the first hit; neither m_curInst nor the listening windows
// learn of it, and a missing code changes nothing.
void CCmbProcode::SetCurInst(const CString& code) {
  if (code.IsEmpty()) return;
  for (int i = 0; i < GetCount(); ++i) {
    CString text;
    GetLBText(i, text);
    if (text == code) {
      SetCurSel(i);
      return;
    }
  }
}

void CCmbProcode::GetMatchInst(std::vector<InsInfo>& out, const std::string& text) {
  // Without supported exchanges the trade context is asked directly. With them, a chosen exchange
  // is searched in this box's own list, and exchange 0 asks the context for each supported one.
  if (m_supported.empty()) {
    gTradeContext.GetMatchInst(out, m_curInst.nExchType, m_eMarket, text);
    return;
  }
  if (m_curInst.nExchType != 0) {
    std::vector<InsInfo> all;
    GetInst(all, m_curInst.nExchType);
    for (const InsInfo& ins : all)
      if (global_func::ContainsNoCase(ins.strCode, text)) out.push_back(ins);
  } else {
    for (EExchangeType e : m_supported) gTradeContext.GetMatchInst(out, e, m_eMarket, text);
  }
  global_func::RemoveDuplicateInst(out);
}

void CCmbProcode::OnCbnSelchange() {
  if (GetCurSel() < 0) return;
  m_curInst = GetCurSelInst();
  const int market = gInstMgr.GetInstType(m_curInst);
  // wParam is the exchange and lParam the instrument type, as CCmbTradeType reads them; the notify
  // window gets this box's pointer instead. Both are posted, so they are handled after this
  // returns.
  if (m_pRelated && ::IsWindow(m_pRelated->m_hWnd))
    m_pRelated->PostMessage(global_msg::exchange_sel_change, static_cast<WPARAM>(m_curInst.nExchType), market);
  if (m_pNotify && ::IsWindow(m_pNotify->m_hWnd))
    m_pNotify->PostMessage(global_msg::exchange_sel_change, reinterpret_cast<WPARAM>(this), 0);
}

void CCmbProcode::OnCbnEditchange() {
  // Typed text has no confirmed exchange; wParam 0 makes CCmbTradeType fall back to MARKET_NONE
  // whatever lParam holds.
  if (m_pRelated && ::IsWindow(m_pRelated->m_hWnd)) m_pRelated->PostMessage(global_msg::exchange_sel_change, 0, 6);
}

LRESULT CCmbProcode::onSelInstSettingChange(WPARAM, LPARAM) {
  // Taken first because Reload may select the first row and overwrite m_curInst.
  const InsInfo remembered = m_curInst;
  Reload(false);
  SetCurInst(remembered, false);
  return 0;
}

void CCmbProcode::OnSize(UINT type, int cx, int cy) {
  CAutoComplete::OnSize(type, cx, cy);
  SetEditSel(-1, 0);
}

void CCmbProcode::PreSubclassWindow() {
  CRect rc;
  GetWindowRect(&rc);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
  // A combo's height includes its drop-down list, so this gives the list 100 pixels more.
  rc.bottom += 100;
  MoveWindow(&rc);
  // m_hWnd is already cleared in PostNcDestroy, so the handle is kept for unsubscribing.
  m_hSubscribed = m_hWnd;
  ZYNS::clibc_mgr.Subscribe(global_msg::sel_inst_change, m_hWnd);
  CAutoComplete::PreSubclassWindow();
}

void CCmbProcode::PostNcDestroy() {
  if (m_hSubscribed) ZYNS::clibc_mgr.Unsubscribe(global_msg::sel_inst_change, m_hSubscribed);
  m_hSubscribed = nullptr;
  CAutoComplete::PostNcDestroy();
}

BOOL CCmbProcode::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) || GetDroppedState())
    return CAutoComplete::PreTranslateMessage(msg);
  // With the list closed the wheel goes to the parent; TRUE keeps the box from changing its
  // selection.
  if (msg->message == WM_MOUSEWHEEL) {
    SendMessage(WM_KILLFOCUS, 0, 0);
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_MOUSEWHEEL, msg->wParam, msg->lParam);
    return TRUE;
  }
  return CAutoComplete::PreTranslateMessage(msg);
}

// ---- data combos ---------------------------------------------------------------------------

void CCmbVariety::InitData() {
  ResetContent();
  if (m_bShowEmptyItem) InsertString(-1, "", "");
  for (const VarietyInfo& v : gVarietyMgr.GetList()) InsertString(-1, v.strName.c_str(), v.strId.c_str());
}

BEGIN_MESSAGE_MAP(CCmbTradeType, ZYNS::CDataComb)
ON_REGISTERED_MESSAGE(global_msg::exchange_sel_change, OnExchangeSelChange)
END_MESSAGE_MAP()

void CCmbTradeType::InitData() {
  ResetContent();
  // 4011, for example, is kept for MARKET_NONE and MARKET_SPOT and dropped for MARKET_DEFER and
  // MARKET_FORWARD; 4061 appears for none of them.
  auto keep = [this](const std::string& id) {
    static const char* const kSpot[] = {"4011", "4012"};
    static const char* const kForward[] = {"4021", "4022"};
    const bool spot = id == kSpot[0] || id == kSpot[1];
    const bool forward = id == kForward[0] || id == kForward[1];
    switch (m_nMarket) {
      case MARKET_NONE: return id != "4061";
      case MARKET_DEFER: return !spot && !forward && id != "4061";
      case MARKET_FORWARD: return forward;
      case MARKET_SPOT: return spot;
      default: return false;
    }
  };
  const bool known = m_nMarket == MARKET_NONE || m_nMarket == MARKET_DEFER || m_nMarket == MARKET_FORWARD ||
                     m_nMarket == MARKET_SPOT;
  // An unknown market leaves the box empty, without even the empty item.
  if (!known) return;
  if (m_bShowEmptyItem) InsertString(-1, "", "");
  for (const CCodeTableMgr::Entry& e : gCodeTableMgr.GetCodeList("exch_code"))
    if (keep(e.first)) InsertString(-1, e.second.c_str(), e.first.c_str());
}

LRESULT CCmbTradeType::OnExchangeSelChange(WPARAM wParam, LPARAM lParam) {
  m_nMarket = wParam != 0 ? static_cast<int>(lParam) : MARKET_NONE;
  InitData();
  return 1;
}

void CCmbCodeTable::SetCodeType(const std::string& type, bool showEmptyItem) {
  m_strCodeType = type;
  m_bShowEmptyItem = showEmptyItem;
}

void CCmbCodeTable::InitData() {
  ResetContent();
  if (m_bShowEmptyItem) InsertString(-1, "", "");
  for (const CCodeTableMgr::Entry& e : gCodeTableMgr.GetCodeList(m_strCodeType))
    InsertString(-1, e.second.c_str(), e.first.c_str());
}

CString CCmbCodeTable::GetCurCode() { return GetCurSel() < 0 ? CString() : GetCurSelData(); }

BEGIN_MESSAGE_MAP(CCmbCtl, ZYNS::CBaseComboBox)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CCmbCtl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  CString text;
  GetLBText(static_cast<int>(item->itemID), text);
  ::OutputDebugStringA(text);
}

BEGIN_MESSAGE_MAP(CCmbQtPriceType, CCmbCtl)
ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

void CCmbQtPriceType::InitData() {
  ResetContent();
  if (m_bSingleEmpty) {
    // 24 is also what GetCurPriceType gives when nothing is selected, so both read alike.
    SetItemData(AddString(""), 24);
  } else {
    SetItemData(AddString(gLanguageMgr.LastPrice.c_str()), 1);
    SetItemData(AddString(gLanguageMgr.Ask1Price.c_str()), 3);
    SetItemData(AddString(gLanguageMgr.Bid1Price.c_str()), 2);
  }
  SetCurSel(0);
}

int CCmbQtPriceType::GetCurPriceType() {
  int sel = GetCurSel();
  return sel < 0 ? 24 : static_cast<int>(GetItemData(sel));
}

void CCmbQtPriceType::OnSelChange() {
  CWnd* parent = GetParent();
  if (parent && ::IsWindow(parent->m_hWnd)) parent->PostMessage(WM_QT_PRICE_TYPE_CHANGE, reinterpret_cast<WPARAM>(this), 0);
}

const char* CCmbCompareType::CompareText(int code) {
  static const char* const kTexts[] = {">=", "<=", "=", "<", ">"};
  // Codes count from 1: 1 gives >=, 5 gives >, anything else an empty text.
  return code >= 1 && code <= 5 ? kTexts[code - 1] : "";
}

int CCmbCompareType::AddCompareType(int index, int code) {
  int i = InsertString(index, CompareText(code));
  if (i >= 0) SetItemData(i, static_cast<DWORD_PTR>(code));
  return i;
}

int CCmbCompareType::GetCurCompareType() {
  int sel = GetCurSel();
  // 0 lies outside the codes 1 to 5 that have a text and means no selection.
  return sel < 0 ? 0 : static_cast<int>(GetItemData(sel));
}
