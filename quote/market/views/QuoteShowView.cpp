/*
 * Assembles a quote page from market tabs, a contract list, a right panel and a toggle button, and
 * keeps requests and push subscriptions in step with what it shows. Create takes the market and
 * contract, InitLayout builds the parts, and SendRequests asks for data and subscribes; replies
 * and pushes arrive in DoRspData. The chosen market and contract live in m_info, which the right
 * panel reads through a pointer. ReleaseSubscriptions works from m_listCodes and m_info.code, so
 * the row, tab and custom-list handlers call it before they change either.
 */
#include "QuoteShowView.h"

#include <GDIMgr.h>
#include <GlobalMsg.h>
#include <LayoutCfgInfo.h>
#include <PageMgr.h>

#include <algorithm>

#include "MarketData.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "ReqHandleData.h"
#include "RspHandleData.h"
#include "ViewSetting.h"
#include "ZYQuote.h"

namespace {

const int kPageLayout = 2, kMarketTabs = 1, kToggleImage = 64;
// Item ids in the page layout; a part whose item is missing is still created but gets no place
// from the layout.
enum { kItemTabs = 0, kItemList = 1, kItemRight = 2, kItemToggle = 6 };
const char* const kHideTips = "隐藏盘口";
const char* const kShowTips = "显示盘口";

// Null without a settings manager; callers then treat the right panel as shown.
st_quote_view_setting* QuoteViewSetting() {
  CViewSettingMgr* mgr = GetViewSettingMgr();
  return mgr ? mgr->GetQuoteViewSetting() : nullptr;
}

// The stock record of every contract of the configuration that the market store holds, in
// the configuration's order.
std::vector<st_code_info> StoredCodes(market_cfg_info* market) {
  std::vector<st_code_info> out;
  for (int i = 0; market && i < market->GetStockCount(); ++i) {
    stock_cfg_info* stock = market->GetStockAt(i);
    st_market_info* m = GetMarketData()->GetMarket((WORD)stock->market);
    // Contracts the store does not hold are left out, so the result can be shorter than the
    // configuration.
    if (const BYTE* record = m ? m->GetStock(stock->code) : nullptr) out.push_back(st_code_info::Read(record));
  }
  return out;
}

// Takes the pointer by reference and nulls it, so a second call does nothing and the handlers'
// null tests stay valid.
template <class T>
void DeletePart(T*& part) {
  if (part) part->Delete();
  part = nullptr;
}

}  // namespace

CQuoteShowView::~CQuoteShowView() {
  // Must come before DeleteListView, which clears the codes to unsubscribe.
  ReleaseSubscriptions();
  DeleteTabLabel();
  DeleteListView();
  DeleteRightView();
  DeleteToggle();
  // The layout was obtained from gdi_mgr, so it is reset rather than deleted.
  if (m_pLayout) m_pLayout->Reset();
}

void CQuoteShowView::DeleteTabLabel() { DeletePart(m_pTabLabel); }

void CQuoteShowView::DeleteListView() {
  DeletePart(m_pListView);
  m_listCodes.clear();
}

void CQuoteShowView::DeleteRightView() { DeletePart(m_pRightView); }

void CQuoteShowView::DeleteToggle() { DeletePart(m_pToggle); }

bool CQuoteShowView::ContextCode(st_code_info& code) const {
  if (m_info.code.IsEmpty()) return false;
  // the stock record copy is the contract's only once the store held it
  code = st_code_info::Read(m_info.GetCode());
  // When this comparison fails, code has already been overwritten, so callers may use it only
  // after true.
  return code.GetCode() == std::string(m_info.code);
}

bool CQuoteShowView::IsShowPanKou() const {
  st_quote_view_setting* setting = QuoteViewSetting();
  return !setting || setting->show_pankou;
}

void CQuoteShowView::Create(const st_show_view_info& info, HWND owner) {
  // The owner window comes first: subscriptions, the list and the right panel all take it from
  // GetOwnerWnd.
  SetOwnerWnd(owner);
  m_info = info;
  m_info.UpdateStockInfo();
  ReleaseSubscriptions();
  InitLayout();
  // Set last, so a tab notification arriving during the first InitLayout cannot replace the market
  // and contract passed in.
  m_nCreated = 1;
}

void CQuoteShowView::UpdateStockInfo() {
  m_info.UpdateStockInfo();
  SendRequests(em_send_all);
}

void CQuoteShowView::InitLayout() {
  m_pLayout = ZYNS::gdi_mgr.GetLayoutInfo(kPageLayout);
  // Without a layout no part is created, so the other methods test the parts for null.
  if (!m_pLayout) return;
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(-1)) item->Init(this);
  CreateTabLabel();
  CreateListView();
  CreateRightView();
  DeleteToggle();
  m_pToggle = new ZYNS::CCheckButton;
  m_pToggle->SetTipsStyle(1);
  m_pToggle->SetButtonEvent(this);
  m_pToggle->SetMargin(ZYNS::CMargin(0, 0, 0, 0));
  m_pToggle->SetParent(this);
  m_pToggle->SetImage(ZYNS::gdi_mgr.GetImageProperty(kToggleImage));
  bool shown = IsShowPanKou();
  m_pToggle->SetTipsText(shown ? kHideTips : kShowTips);
  // The button is checked while the panel is hidden, and its tip names what the next click will
  // do. DoButtonClicked reads the state the same way round.
  m_pToggle->SetCheck(shown ? ZYNS::CCheckButton::em_uncheck : ZYNS::CCheckButton::em_check);
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(kItemToggle)) item->Init(m_pToggle);
}

void CQuoteShowView::CreateTabLabel() {
  if (!m_pLayout) return;
  DeleteTabLabel();
  m_pTabLabel = new ZYNS::CTextLabel;
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(kItemTabs)) item->Init(m_pTabLabel);
  m_pTabLabel->SetParent(this);
  const ZYNS::CLabelCfgInfo* look = ZYNS::gdi_mgr.GetLabelInfo(kMarketTabs);
  if (!look) return;
  // Stays -1 when no tab carries the page's market, so no tab is preselected.
  int selected = -1;
  for (int i = 0; i < look->GetItemCount(); ++i) {
    const ZYNS::CLabelItemCfgInfo* item = look->GetLabelItemCfgInfoEx(i);
    if (item && item->m_nParam == m_info.market_id) {
      selected = i;
      break;
    }
  }
  m_pTabLabel->SetRect(CRect(0, 0, 0, look->m_nLength));
  m_pTabLabel->Init(kMarketTabs, nullptr, this, -1);
  m_pTabLabel->SetSelPage(selected, FALSE);
}

void CQuoteShowView::CreateListView() {
  if (!m_pLayout) return;
  DeleteListView();
  // The list view copies m_info when it is constructed, so a change of market needs a new list
  // view.
  m_pListView = new CQuoteListViews(GetOwnerWnd(), m_info, this);
  m_pListView->SetParent(this, m_pToggle);
  m_pListView->ReloadList();
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(kItemList)) item->Init(m_pListView);
  CQuoteList* list = GetQuoteList();
  if (!list) return;
  // Kept for the release: a market merge may free the records the rows point at.
  for (int r = 0; r < list->GetRowCount(); ++r)
    if (const BYTE* record = list->GetRowCode(r)) m_listCodes.push_back(st_code_info::Read(record));
  if (list->GetRowCount() == 0) return;
  // With no contract chosen, the first row supplies one. CreateRightView runs after this method,
  // so the panel starts with that contract. If the first row has no record, it is selected but the
  // contract stays empty.
  if (m_info.code.IsEmpty()) {
    if (const BYTE* record = list->GetRowCode(0)) {
      m_info.code = st_code_info::Read(record).GetCode().c_str();
      m_info.UpdateStockInfo();
    }
    list->SetSelRow(0, TRUE, FALSE);
    return;
  }
  // A contract that is not in this list stays the page's contract, with no row selected for it
  // here.
  std::string code(m_info.code);
  for (int r = 0; r < list->GetRowCount(); ++r) {
    const BYTE* record = list->GetRowCode(r);
    if (record && st_code_info::Read(record).GetCode() == code) {
      list->SetSelRow(r, TRUE, FALSE);
      return;
    }
  }
}

void CQuoteShowView::CreateRightView() {
  if (!m_pLayout) return;
  DeleteRightView();
  // Gets the address of m_info rather than a copy, so it sees later changes of contract.
  m_pRightView = new CRightView(GetOwnerWnd(), &m_info);
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(kItemRight)) item->Init(m_pRightView);
  m_pRightView->SetShow(IsShowPanKou());
  m_pRightView->SetParent(this);
  m_pRightView->InitLayout();
  m_pRightView->RefreshStock();
}

void CQuoteShowView::UpdateRect() {
  if (m_pLayout) m_pLayout->ReLayout();
}

// The mode limits only the data requests: em_send_custom asks for the list's values, em_send_stock
// for the contract's ticks, and em_send_all for both. Subscriptions are renewed in every mode.
// Before the market is initialised nothing is sent and 0 is returned; DoInitMarket calls again
// later.
int CQuoteShowView::SendRequests(int mode) {
  CQuoteComm* comm = GetQuoteComm();
  if (!comm || !comm->IsInitMarket()) return 0;
  HWND owner = GetOwnerWnd();
  std::vector<st_code_info> codes = StoredCodes(m_info.GetMarketCfg());
  // Declared outside the branches because kept holds their addresses until S_0x8FFE has used them.
  // The tick request is sent on its own, so it can be local to its branch.
  CReqHandleData realtime(owner), sub(owner), all(owner);
  std::vector<CReqHandleData*> kept;
  if ((mode == em_send_all || mode == em_send_custom) && m_pListView) {
    realtime.S_0x201(codes);
    if (realtime.HasReqData()) {
      // The list's key goes with the request, and DoRspData tests a realtime reply's lParam
      // against it.
      SendQuoteReq(&realtime, 0, (UINT)m_pListView->GetKey());
      kept.push_back(&realtime);
    }
  }
  st_code_info code;
  bool has_code = ContextCode(code);
  if ((mode == em_send_all || mode == em_send_stock) && has_code && m_pRightView) {
    CReqHandleData ticks(owner);
    ticks.S_0x603(code, (WORD)m_pRightView->GetTickReqCount());
    SendQuoteReq(&ticks, 1, m_pRightView->GetKey());
  }
  CPushWndRoute* route = GetPushWndRoute(QT_PUSH);
  // The contract may be missing from the list, so it is subscribed separately.
  if (has_code) route->Subscribe(code, owner);
  for (const st_code_info& c : codes) route->Subscribe(c, owner);
  // S_0xA01 is given no codes, so the route has to be up to date before it is called.
  sub.S_0xA01();
  if (sub.HasReqData()) kept.push_back(&sub);
  all.S_0x8FFE(kept);
  return SendQuoteReq(&all, 1, (UINT)-1);
}

void CQuoteShowView::ReleaseSubscriptions() {
  HWND owner = GetOwnerWnd();
  CPushWndRoute* route = GetPushWndRoute(QT_PUSH);
  // Uses the codes saved when the list was built, not its rows, whose records may be gone by now.
  for (const st_code_info& c : m_listCodes) route->Unsubscribe(c.GetCode(), owner);
  if (!m_info.code.IsEmpty()) route->Unsubscribe(std::string(m_info.code), owner);
  // What the other pages and panes still hold stays subscribed (count 0 when nothing does).
  CReqHandleData sub(owner);
  sub.S_0xA01();
  // Sent even when nothing remains subscribed, so that an empty set also replaces the previous
  // one.
  SendQuoteReq(&sub, 1, (UINT)-1);
}

void CQuoteShowView::DoInitMarket() {
  m_info.UpdateStockInfo();
  // The rows hold addresses in the market store, which may have changed, so every part is rebuilt
  // instead of updated. The old codes are released before InitLayout replaces them.
  ReleaseSubscriptions();
  InitLayout();
  UpdateRect();
  SendRequests(em_send_all);
  Refresh();
}

void CQuoteShowView::DoUpdateStock() {
  m_info.UpdateStockInfo();
  if (m_pRightView) m_pRightView->DoUpdateCustom();
}

void CQuoteShowView::DoRspData(WPARAM wParam, LPARAM lParam) {
  const BYTE* body = (const BYTE*)wParam;
  if (!body) return;
  // The meaning of lParam depends on the kind: a view's key for the two replies, a pointer to the
  // record for a push.
  switch (QGetU16(body)) {
    case QT_REALTIME:
      if (m_pListView && m_pListView->IsKeyMatch((int)lParam)) {
        // The reply's body is not read here; the rows are recomputed from the data manager, which
        // has to hold the new values already.
        m_pListView->UpdateAllRows();
        if (m_pRightView) m_pRightView->RefreshStock();
        m_pListView->Refresh();
      }
      break;
    case QT_LAST_TICK:
      if (m_pRightView && m_pRightView->IsKeyMatch((UINT)lParam)) {
        // the connection delivers only replies whose counted ticks fit the sub-message
        int count = std::max(0, QGetI32(body + QH_COUNT));
        m_pRightView->RefreshStock();
        // A negative count was raised to 0, so the length is then just QH_SIZE; 3 ticks give
        // QH_SIZE + 3 * kStockTickBytes.
        m_pRightView->SetTickData(body, QH_SIZE + count * kStockTickBytes);
        if (m_pRightView->IsShow()) m_pRightView->Refresh();
      }
      break;
    case QT_PUSH: {
      const BYTE* record = (const BYTE*)lParam;
      if (!record) break;
      // The message brings no length, so it is worked out from the record itself.
      int len = DataParsing::GetRealTimeDataLen(record);
      // the list repaints the cells that changed; the panel only when something of it did
      if (m_pListView) m_pListView->OnRealtimePush(record, len);
      if (m_pRightView) {
        ASK_DATA_EX data;
        data.pData = const_cast<BYTE*>(record);
        data.nLen = len;
        // (a hidden panel keeps its values for when it is shown, and repaints nothing)
        if (m_pRightView->UpdateData(data) && m_pRightView->IsShow()) {
          // the list's changed cells are painted first: one repaint of both would cover
          // their bounding box, most of the page
          HWND owner = GetOwnerWnd();
          if (::GetUpdateRect(owner, nullptr, FALSE)) ::UpdateWindow(owner);
          m_pRightView->Refresh();
        }
      }
      break;
    }
    default:
      break;
  }
}

void CQuoteShowView::DoListRowChanged(ZYNS::CListCanvas* list, int, int row) {
  if (row < 0 || !list) return;
  auto* quotes = dynamic_cast<CQuoteList*>(list);
  const BYTE* record = quotes ? quotes->GetRowCode(row) : nullptr;
  // Runs while m_info.code still names the old contract; after the assignment below that code
  // would be lost.
  ReleaseSubscriptions();
  // A row without a record clears the contract, and the right panel is rebuilt without one.
  m_info.code = record ? st_code_info::Read(record).GetCode().c_str() : "";
  m_info.UpdateStockInfo();
  CreateRightView();
  UpdateRect();
  Refresh();
  // The list's values are not requested again, but its subscriptions, dropped above, are renewed
  // by this call.
  SendRequests(em_send_stock);
}

void CQuoteShowView::DoListDblclkRow(ZYNS::CListCanvas* list, int row) {
  if (list && list == GetQuoteList()) OpenTechPageOfRow(row);
}

ZYNS::CLabel::E_MESSAGE_RETURN CQuoteShowView::DoTabNotify(ZYNS::CLabel*, ZYNS::LABEL_MSG* msg) {
  if (!msg || msg->code != 6 || msg->param == 0) return ZYNS::CLabel::em_msg_return_default;
  auto* tab = dynamic_cast<ZYNS::CTextTabPage*>(msg->element);
  const auto* item = tab ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(tab->GetData()) : nullptr;
  if (!item) return ZYNS::CLabel::em_msg_return_default;
  // Posted, not sent, so the main window handles it later and the switch below completes first.
  if (HWND main = GetMainWindow()) {
    if (item->get_id() == -1)
      ::PostMessage(main, set_main_tab_changer, 3, (LPARAM)-1);
    else
      ::PostMessage(main, set_main_tab_changer, 4, (LPARAM)item->get_id());
  }
  ReleaseSubscriptions();
  if (m_nCreated) {
    m_info.market_id = item->m_nParam;
    // Emptied so that CreateListView picks the new market's first row; the old contract would
    // otherwise be searched for there.
    m_info.code = "";
    m_info.UpdateStockInfo();
  }
  // The list comes before the right panel because it may choose the contract that the panel shows.
  CreateListView();
  CreateRightView();
  SendRequests(em_send_all);
  UpdateRect();
  Refresh();
  return ZYNS::CLabel::em_msg_return_default;
}

int CQuoteShowView::DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // An id of 0 means the message is not registered; without the first test, a message numbered 0
  // would be taken for it.
  if (!update_custom_market_list || message != update_custom_market_list)
    return CDataShowViewBase::DoOtherMessage(message, wParam, lParam, result);
  market_cfg_info* market = m_info.GetMarketCfg();
  // Only a page showing market -1 rebuilds its list. Other pages still answer the message as
  // handled, with result 0.
  if (market && market->GetMarketId() == -1) {
    ReleaseSubscriptions();
    CreateListView();
    // The right panel is kept, so no ticks are requested; the contract's subscription, released
    // above, is renewed in this mode too.
    SendRequests(em_send_custom);
    UpdateRect();
    Refresh();
  }
  if (result) *result = 0;
  return 1;
}

void CQuoteShowView::DoButtonClicked(ZYNS::CButtonBase* button) {
  if (!m_pToggle || button != m_pToggle) return;
  st_quote_view_setting* setting = QuoteViewSetting();
  bool show = m_pToggle->GetCheck() != ZYNS::CCheckButton::em_check;
  m_pToggle->SetTipsText(show ? kHideTips : kShowTips);
  if (m_pRightView) m_pRightView->SetShow(show);
  // Without settings the choice lasts only until the next CreateRightView, which shows the panel
  // by default.
  if (setting) setting->SetShowPanKou(show);
  UpdateRect();
  Refresh();
}

// Returns 1 only when a page was opened, so a key pressed with no usable row selected counts as
// not handled.
int CQuoteShowView::DoHookKey(UINT message, UINT vk, LPARAM) {
  if (message != WM_KEYDOWN) return 0;
  int kind = 0;
  switch (vk) {
    case VK_RETURN:
      // Enter acts only while the list has the focus in this window; the function keys skip that
      // test. Enter and F5 open the same kind of page.
      if (::GetFocus() != GetOwnerWnd() || !m_pListView || !m_pListView->IsFocus()) return 0;
      kind = 1;
      break;
    case VK_F5:
      kind = 1;
      break;
    case VK_F1:
      kind = 3;
      break;
    case VK_F8:
      kind = 2;
      break;
    default:
      return 0;
  }
  return OpenTechPage(GetSelCode(), kind, 6) ? 1 : 0;
}

// Null without a list or a selection, and also for a selected row whose contract has no stored
// record.
const BYTE* CQuoteShowView::GetSelCode() const {
  CQuoteList* list = GetQuoteList();
  int row = list ? list->GetSelRow() : -1;
  return row >= 0 ? list->GetRowCode(row) : nullptr;
}

CString CQuoteShowView::GetTitle() {
  const BYTE* record = GetSelCode();
  return record ? CString(st_code_info::Read(record).GetCode().c_str()) : CString();
}

bool CQuoteShowView::OpenTechPage(const BYTE* code, int kind, int param) {
  if (!code) return false;
  auto* page = ZYNS::st_quote_jsfx_page_info::New();
  page->kind = kind;
  page->window = GetOwnerWnd();
  page->code = st_code_info::Read(code).GetCode().c_str();
  page->market_id = m_info.market_id;
  page->param1 = param;
  // The record is handed to page_mgr and not released here. It must be added before OpenEndPage,
  // which opens the last page.
  ZYNS::page_mgr.AddPage(page);
  ZYNS::page_mgr.OpenEndPage();
  return true;
}

bool CQuoteShowView::OpenTechPageOfRow(int row) {
  CQuoteList* list = GetQuoteList();
  return list && OpenTechPage(list->GetRowCode(row), 1, 6);
}

CDataShowViewInterface* CreateQuoteShowView(ZYNS::st_quote_list_page_info* record) {
  if (!record) return nullptr;
  int list_id = 0;  // an unknown tab item: no market is shown until the user picks a tab
  GetQuoteListId(record, list_id);
  st_show_view_info info;
  // Tested before the page is allocated, so a failure leaves nothing to free.
  if (!MakeShowViewInfo(record, list_id, info)) return nullptr;
  auto* page = new CQuoteShowView;
  // Create needs the owner window, so it is called here and not from the constructor; the caller
  // receives a page that is already built.
  page->Create(info, record->window);
  return page;
}
