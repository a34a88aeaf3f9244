/*
 * Runs one contract's chart page: it builds the tab strips, chart, favourites list, right panel
 * and two toggle buttons, then places them through a shared layout. At most one of the three chart
 * views exists at a time, and m_nChartKind decides which one CreateChart makes. A change of period
 * or contract releases the push subscription, recreates the affected views, lays the page out
 * again and requests data, in that order. Views are replaced rather than updated, so layout
 * bindings must be renewed after each replacement. Replies come back through OnUpdateData, which
 * compares their key with the view that asked, while pushes are offered to the existing views
 * without a key.
 */
#include "JSFXShowView.h"

#include <GDIMgr.h>
#include <GlobalMsg.h>
#include <LayoutCfgInfo.h>
#include <MenuEx.h>
#include <MenuItem.h>
#include <PageMgr.h>

#include <algorithm>
#include <memory>

#include "KLineShowView.h"
#include "ManyKlineInputDlg.h"
#include "MarketData.h"
#include "QuoteCfgMgr.h"
#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "QuoteList.h"
#include "ReqHandleData.h"
#include "RightView.h"
#include "RspHandleData.h"
#include "TickView.h"
#include "ViewSetting.h"
#include "ZYQuote.h"

namespace {

// Layout 3 items.
enum { kItemPeriods = 0, kItemChart = 1, kItemListTabs = 2, kItemList = 3, kItemTechTabs = 4, kItemPanel = 5,
       kItemPanelButton = 6, kItemListButton = 7 };
constexpr int kTechTabsGap = 5;

// Period tab id -> K-line period type (ids 1 to 9 and 11).
int PeriodTypeOfTab(int id) {
  // Indexed by tab id, with slot 0 as filler because id 0 is the time-share tab. Tab 1 gives type
  // 6, tab 4 gives type 0 and tab 9 gives type 5; the tick tab, 10, falls through to -1.
  static const int types[] = {-1, 6, 7, 8, 0, 1, 2, 3, 4, 5};
  if (id >= 1 && id <= 9) return types[id];
  return id == CJSFXShowView::em_tab_custom ? 9 : -1;
}

// The inverse: the tab of a K-line period type, -1 for an unknown type.
int TabOfPeriodType(int type) {
  // Searches the forward mapping instead of keeping a second table, so the two directions cannot
  // drift apart. Type 0 is found at tab 4 and type 6 at tab 1.
  for (int id = 1; id <= 9; ++id)
    if (PeriodTypeOfTab(id) == type) return id;
  return type == 9 ? (int)CJSFXShowView::em_tab_custom : -1;
}

int TabId(const ZYNS::CTabPage* page) {
  // The page's data is read as its label item record, so this suits only strips whose pages carry
  // such records. A null page or null data gives -1, which callers treat as no tab.
  auto* item = page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
  return item ? item->get_id() : -1;
}

st_quote_view_setting* QuoteSetting() { return GetViewSettingMgr()->GetQuoteViewSetting(); }
// Without a settings object the list counts as shown; ShowPanKou follows the same rule for the
// panel.
bool ShowList() { return !QuoteSetting() || QuoteSetting()->show_list; }
bool ShowPanKou() { return !QuoteSetting() || QuoteSetting()->show_pankou; }

// For elements that are released through their own Delete() instead of the delete operator. The
// pointer is taken by reference and cleared, so a second call on it does nothing.
template <class T>
void DeleteElement(T*& element) {
  if (element) element->Delete();
  element = nullptr;
}

}  // namespace

// The subscription goes first, while the owner window is still known to the page. The layout is
// not owned here and is therefore not deleted, but BindLayout gave it pointers to these elements,
// so it is reset at the end.
CJSFXShowView::~CJSFXShowView() {
  UnsubscribeAll();
  DeleteElement(m_pPeriodTabs);
  DeleteElement(m_pListTabs);
  DeleteElement(m_pMainTechTabs);
  DeleteElement(m_pPaneTechTabs);
  delete m_pList;
  m_pList = nullptr;
  DeleteCharts();
  delete m_pPanel;
  m_pPanel = nullptr;
  DeleteElement(m_pPanelButton);
  DeleteElement(m_pListButton);
  if (m_pLayout) m_pLayout->Reset();
}

void CJSFXShowView::SetData(const st_show_view_info& info, HWND owner) {
  SetOwnerWnd(owner);
  m_info = info;
  m_info.UpdateStockInfo();
  // Page kind 2 selects the K-line chart and 3 the tick view; any other value falls back to
  // time-share.
  m_nChartKind = info.page_kind == 2 ? em_chart_kline : info.page_kind == 3 ? em_chart_tick : em_chart_fenshi;
  UnsubscribeAll();
  BuildPage();
}

ZYNS::CTextLabel* CJSFXShowView::MakeTechTabs(int look) {
  auto* strip = new ZYNS::CTextLabel;
  strip->SetParent(this);
  // Only the height matters here, 0 when the look has no record. UpdateRect later sets position
  // and width but keeps this height.
  const ZYNS::CLabelCfgInfo* rec = ZYNS::gdi_mgr.GetLabelInfo(look);
  strip->SetRect(CRect(0, 0, 0, rec ? rec->m_szItem.cy : 0));
  strip->Init(look, nullptr, this, -1);
  return strip;
}

ZYNS::CCheckButton* CJSFXShowView::MakeCheckButton(int image, bool shown, const char* hide_tips, const char* show_tips) {
  auto* button = new ZYNS::CCheckButton;
  button->SetParent(this);
  button->SetTipsStyle(1);
  button->SetButtonEvent(this);
  button->SetMargin(ZYNS::CMargin(0, 0, 0, 0));
  button->SetImage(ZYNS::gdi_mgr.GetImageProperty(image));
  button->SetTipsText(shown ? hide_tips : show_tips);
  // The check state is inverted: unchecked means the part is visible, checked means it is hidden.
  // DoButtonClicked reads it the same way, and the tip names the action the next click performs.
  button->SetCheck(shown ? ZYNS::CCheckButton::em_uncheck : ZYNS::CCheckButton::em_check);
  return button;
}

// Meant to run once per page: the strips and buttons are assigned without deleting earlier ones,
// unlike the chart, list and panel, whose creators delete their predecessor. With no layout it
// builds nothing, which is why other methods test the part pointers for null.
void CJSFXShowView::BuildPage() {
  m_pLayout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout);
  if (!m_pLayout) return;
  m_pMainTechTabs = MakeTechTabs(kMainTechLook);
  st_kline_view_setting* kline = GetViewSettingMgr()->GetKLineViewSetting();
  if (kline) m_pMainTechTabs->SetSelPageEx(kline->main_tech.c_str(), FALSE);
  m_pPaneTechTabs = MakeTechTabs(kPaneTechLook);
  if (kline && kline->GetTechCount() > 0) m_pPaneTechTabs->SetSelPageEx(kline->GetTechAt(0)->code.c_str(), FALSE);
  ShowIndicatorTabs();

  m_pPeriodTabs = new ZYNS::CTextLabel;
  m_pPeriodTabs->SetParent(this);
  m_pPeriodTabs->Init(kPeriodLook, nullptr, this, -1);
  int id = em_tab_fenshi;
  if (m_info.page_kind == 3) {
    id = em_tab_tick;
  } else if (m_info.page_kind == 2) {
    // an unknown period type shows the day chart
    id = TabOfPeriodType(m_info.param1);
    // Period type 0 selects tab 4, and type 9 selects the custom tab with param2 and param3 as
    // unit and count. A type such as 42 has no tab, so the day tab is taken and m_period.type
    // becomes 6.
    if (id < 0) id = em_tab_day;
    m_period.type = PeriodTypeOfTab(id);
    m_period.unit = id == em_tab_custom ? m_info.param2 : 1;
    m_period.count = id == em_tab_custom ? m_info.param3 : 0;
  }
  // Selected without notification, since CreateChart follows directly. m_period has to be filled
  // before that call because the K-line view is constructed from it.
  SelectPeriod(id, FALSE);
  CreateChart();

  m_pListTabs = new ZYNS::CTextLabel;
  m_pListTabs->SetParent(this);
  m_pListTabs->Init(kListLook, nullptr, this, 0);
  m_pListTabs->SetShow(ShowList());
  CreateList();
  CreateRightPanel();

  m_pPanelButton = MakeCheckButton(64, ShowPanKou(), "隐藏盘口", "显示盘口");
  m_pListButton = MakeCheckButton(65, ShowList(), "隐藏", "显示");
}

// Hands the layout the current element pointers. It must run again after any part is recreated, as
// the layout would otherwise still refer to the deleted one; UpdateRect does this on every call.
void CJSFXShowView::BindLayout() {
  if (!m_pLayout) return;
  // the layout belongs to the theme: another page may have bound it since
  auto bind = [&](int id, ZYNS::ILayoutInterface* element) {
    if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(id)) item->Init(element);
  };
  bind(-1, this);
  bind(kItemPeriods, m_pPeriodTabs);
  // CreateChart leaves at most one view alive, so the first non-null pointer is the chart. The
  // casts give the three unrelated pointer types one common type for the conditional.
  ZYNS::CPrimitive* chart = m_pFenShi ? (ZYNS::CPrimitive*)m_pFenShi
                            : m_pKLine ? (ZYNS::CPrimitive*)m_pKLine
                                       : (ZYNS::CPrimitive*)m_pTick;
  bind(kItemChart, chart);
  bind(kItemListTabs, m_pListTabs);
  bind(kItemList, m_pList);
  // Two strips share this item, so it is bound to no element and serves only to reserve an area.
  // UpdateRect positions the strips inside it by hand.
  bind(kItemTechTabs, nullptr);
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(kItemTechTabs)) item->Show(m_nChartKind == em_chart_kline);
  bind(kItemPanel, m_pPanel);
  bind(kItemPanelButton, m_pPanelButton);
  bind(kItemListButton, m_pListButton);
}

void CJSFXShowView::UpdateRect() {
  if (!m_pLayout) return;
  BindLayout();
  // Binding must come before the layout pass, and the strip area may be read only after it, since
  // the pass is what computes the rectangles.
  m_pLayout->ReLayout();
  ZYNS::CLayoutItemInfo* area = m_pLayout->GetItem(kItemTechTabs);
  if (!m_pMainTechTabs || !m_pPaneTechTabs || !area) return;
  CRect r = area->GetRect();
  CSize a, b;
  m_pMainTechTabs->GetLabelSize(a);
  m_pPaneTechTabs->GetLabelSize(b);
  // Centres both strips and the gap as one block. With an area starting at 100 and 400 wide, and
  // strips of 150 and 95, the spare width is 400 - 150 - 95 - 5 = 150, so the first strip starts
  // at 175 and the second at 330, ending at 425 with 75 left on each side. Strips wider than the
  // area make the spare width negative and start left of it.
  int x = r.left + (r.Width() - a.cx - b.cx - kTechTabsGap) / 2;
  m_pMainTechTabs->SetRect(CRect(x, r.top, x + a.cx, r.top + m_pMainTechTabs->GetRect().Height()));
  x += a.cx + kTechTabsGap;
  m_pPaneTechTabs->SetRect(CRect(x, r.top, x + b.cx, r.top + m_pPaneTechTabs->GetRect().Height()));
}

void CJSFXShowView::ShowIndicatorTabs() {
  bool show = m_nChartKind == em_chart_kline;
  if (m_pMainTechTabs) m_pMainTechTabs->SetShow(show);
  if (m_pPaneTechTabs) m_pPaneTechTabs->SetShow(show);
  // The layout item is switched along with the strips, so callers change visibility before
  // UpdateRect for the new state to count in the layout pass.
  if (ZYNS::CLayoutItemInfo* item = m_pLayout ? m_pLayout->GetItem(kItemTechTabs) : nullptr) item->Show(show);
}

void CJSFXShowView::DeleteCharts() {
  delete m_pFenShi;
  m_pFenShi = nullptr;
  delete m_pKLine;
  m_pKLine = nullptr;
  delete m_pTick;
  m_pTick = nullptr;
}

// Replaces whatever chart exists with one of the current kind. The layout keeps the old pointer
// until UpdateRect runs, so each caller on a built page must follow with it before the page is
// drawn.
void CJSFXShowView::CreateChart() {
  DeleteCharts();
  HWND owner = GetOwnerWnd();
  switch (m_nChartKind) {
    case em_chart_fenshi:
      // A new time-share view starts from the default mode, so a history date chosen earlier does
      // not survive a change of chart or contract. RequestParts reads the same object to decide
      // what to ask for.
      m_fenshiMode = st_fenshi_mode();
      m_pFenShi = new CFenShiView(owner, &m_fenshiMode, &m_info);
      m_pFenShi->SetParent(this);
      m_pFenShi->BuildDayButtons();
      break;
    case em_chart_kline:
      m_pKLine = new CKLineView(owner, &m_period, &m_info);
      m_pKLine->SetInJSFXPage(true);
      m_pKLine->SetParent(this);
      break;
    case em_chart_tick:
      m_pTick = new CTickView(owner, &m_info);
      m_pTick->SetParent(this);
      m_pTick->BuildColumns();
      break;
  }
}

void CJSFXShowView::CreateList() {
  delete m_pList;
  m_pList = nullptr;
  st_show_view_info favourites = m_info;
  // Works on a copy so that the page's own market id stays untouched. The id -1 is also the one
  // FavouriteCodes uses to look up the favourites.
  favourites.market_id = -1;
  favourites.UpdateStockInfo();
  m_pList = new CQuoteListViews(GetOwnerWnd(), favourites, this);
  m_pList->SetParent(this);
  m_pList->ReloadList();
  m_pList->SetShow(ShowList());
  CQuoteList* list = m_pList->GetQuoteList();
  if (!list || list->GetRowCount() == 0) return;
  int row = 0;
  if (!m_info.code.IsEmpty()) {
    st_code_info mine = Code();
    // Three outcomes: a page without a code selects row 0, a code found in the list selects its
    // first matching row, and a code that is not a favourite leaves row at -1, so nothing is
    // selected.
    row = -1;
    for (int i = 0; i < list->GetRowCount() && row < 0; ++i)
      if (const BYTE* stock = list->GetRowCode(i))
        if (st_code_info::Read(stock) == mine) row = i;
  }
  if (row >= 0) list->SetSelRow(row, TRUE, TRUE);
}

void CJSFXShowView::CreateRightPanel() {
  delete m_pPanel;
  m_pPanel = new CRightView(GetOwnerWnd(), &m_info);
  m_pPanel->SetShow(ShowPanKou());
  m_pPanel->SetParent(this);
  m_pPanel->InitLayout();
  m_pPanel->RefreshStock();
}

// Rebuilds the parts that depend on market data but keeps the tab strips and buttons, so the
// selected period survives. Stock info is resolved first because the new views are built from
// m_info.
void CJSFXShowView::DoInitMarket() {
  UpdateStockInfo();
  UnsubscribeAll();
  CreateChart();
  CreateList();
  CreateRightPanel();
  UpdateRect();
  RequestParts(em_parts_all);
  Refresh();
}

std::vector<st_code_info> CJSFXShowView::FavouriteCodes() const {
  std::vector<st_code_info> codes;
  market_cfg_info* favourites = GetQuoteCfgMgr()->GetMarketCfg(-1);
  for (int i = 0; favourites && i < favourites->GetStockCount(); ++i) {
    stock_cfg_info* stock = favourites->GetStockAt(i);
    st_market_info* market = GetMarketData()->GetMarket((WORD)stock->market);
    // A favourite whose market or stock is not in the store is left out, so the result can be
    // shorter than the configured list. A missing favourites configuration gives an empty list.
    if (const BYTE* record = market ? market->GetStock(stock->code) : nullptr) codes.push_back(st_code_info::Read(record));
  }
  return codes;
}

int CJSFXShowView::RequestParts(int parts) {
  CQuoteComm* comm = GetQuoteComm();
  // Returning here also skips the push holds below; DoInitMarket makes the full request again once
  // it is called.
  if (!comm || !comm->IsInitMarket()) return 0;
  HWND owner = GetOwnerWnd();
  st_code_info code = Code();
  std::vector<std::unique_ptr<CReqHandleData>> list;
  std::vector<CReqHandleData*> combined;
  // Registered unsent under the part's key; the combined request carries it.
  auto registered = [&](std::unique_ptr<CReqHandleData> req, UINT key) {
    // Requests without data are dropped. The list owns each request while combined holds plain
    // pointers; moving a unique_ptr does not move the object, so those pointers stay valid until
    // the function returns.
    if (!req->HasReqData()) return;
    SendQuoteReq(req.get(), 0, key);
    combined.push_back(req.get());
    list.push_back(std::move(req));
  };
  if (parts == em_parts_all || parts == em_parts_chart) {
    if (m_pTick) {
      auto r = std::make_unique<CReqHandleData>(owner);
      r->S_0x601(code);
      registered(std::move(r), m_pTick->GetKey());
    } else if (m_pKLine) {
      auto r = std::make_unique<CReqHandleData>(owner);
      BuildKLineRequest(*r, *m_pKLine, code, m_period);
      registered(std::move(r), m_pKLine->GetKey());
    } else if (m_pFenShi) {
      // the time-share requests go out at once, each alone
      CReqHandleData r(owner);
      // Mode 0 asks for the current day, any other mode for the stored date. The extra request for
      // child type 3 shares the view's key, since OnUpdateData tells the replies apart by message
      // type.
      if (m_fenshiMode.mode == 0) {
        r.S_0x301(code);
        SendQuoteReq(&r, 1, m_pFenShi->GetKey());
        if (CStockKind(code).IsChildType(3)) {
          CReqHandleData holding(owner);
          holding.S_0x60B(code);
          SendQuoteReq(&holding, 1, m_pFenShi->GetKey());
        }
      } else {
        r.S_0x304(code, m_fenshiMode.date);
        SendQuoteReq(&r, 1, m_pFenShi->GetKey());
      }
    }
    if (m_pPanel) {
      auto r = std::make_unique<CReqHandleData>(owner);
      r->S_0x603(code, (WORD)m_pPanel->GetTickReqCount());
      registered(std::move(r), m_pPanel->GetKey());
    }
  }
  std::vector<st_code_info> favourites = FavouriteCodes();
  // Realtime values are asked for only while the first list tab is selected.
  if ((parts == em_parts_all || parts == em_parts_list) && m_pList && m_pListTabs &&
      m_pListTabs->GetSelPageIndex() == 0) {
    auto r = std::make_unique<CReqHandleData>(owner);
    r->S_0x201(favourites);
    registered(std::move(r), (UINT)m_pList->GetKey());
  }
  // Done for every value of parts, because callers release all holds beforehand: a chart-only
  // request must still restore the favourites, and a list-only request the page's own contract.
  // The holds come before S_0xA01, which is given no contract list of its own.
  m_push.Hold(code, owner);
  for (const st_code_info& c : favourites) m_push.Hold(c, owner);
  auto sub = std::make_unique<CReqHandleData>(owner);
  sub->S_0xA01();
  if (sub->HasReqData()) {
    combined.push_back(sub.get());
    list.push_back(std::move(sub));
  }
  // The result covers the combined request only; time-share requests sent above do not count
  // towards it.
  if (combined.empty()) return 0;
  CReqHandleData all(owner);
  all.S_0x8FFE(combined);
  return SendQuoteReq(&all, 1, (UINT)-1);
}

void CJSFXShowView::RequestMoreKLine() { RequestOlderKLine(m_pKLine, Code(), m_period, GetOwnerWnd()); }

void CJSFXShowView::RequestMoreDays() {
  if (!m_pFenShi) return;
  CReqHandleData req(GetOwnerWnd());
  // Here the argument is a negated day count instead of a date: a view holding 4 days asks with
  // -5, which is the whole longer range and not just the added day.
  req.S_0x304(Code(), -(m_pFenShi->GetDays() + 1));
  SendQuoteReq(&req, 1, m_pFenShi->GetKey());
}

void CJSFXShowView::UnsubscribeAll() { m_push.Release(GetOwnerWnd()); }  // the other pages' stay

void CJSFXShowView::DoReqData(WPARAM wParam, LPARAM) {
  if (wParam == 0)
    RequestMoreKLine();
  else if (wParam == 1)
    RequestMoreDays();
}

// A known reply whose key does not match, for instance because its view has been replaced, is
// dropped but still returns 0. The key test keeps data requested for one view out of another.
int CJSFXShowView::OnUpdateData(WPARAM packet, LPARAM tag) {
  const BYTE* body = (const BYTE*)packet;
  if (!body) return -1;
  UINT key = (UINT)tag;
  switch (QGetU16(body)) {
    case QT_FENSHI:
      if (m_pFenShi && m_pFenShi->IsKeyMatch(key)) m_pFenShi->OnTodayData(body), Refresh();
      return 0;
    case QT_HIS_FENSHI:
      if (m_pFenShi && m_pFenShi->IsKeyMatch(key)) m_pFenShi->OnHistoryData(body), Refresh();
      return 0;
    case QT_MINUTE_VALUE:
      if (m_pFenShi && m_pFenShi->IsKeyMatch(key)) m_pFenShi->OnHoldingData(body), Refresh();
      return 0;
    case QT_LAST_TICK:
      if (m_pPanel && m_pPanel->IsKeyMatch(key)) {
        // the reply validation checked that the counted ticks fit the sub-message
        int n = std::max(0, QGetI32(body + QH_COUNT));
        m_pPanel->SetTickData(body, QH_SIZE + n * kStockTickBytes);
        Refresh();
      }
      return 0;
    case QT_TICK:
      if (m_pTick && m_pTick->IsKeyMatch(key)) {
        m_pTick->InitData();
        m_pTick->SetTicks(body);
        Refresh();
      }
      return 0;
    case QT_REALTIME:
      // The body is not read here; list rows and panel are merely told to update themselves.
      if (m_pList && m_pList->IsKeyMatch((int)tag)) {
        m_pList->UpdateAllRows();
        if (m_pPanel) m_pPanel->RefreshStock();
        m_pList->Refresh();
      }
      return 0;
    case QT_PUSH: {
      // For a push the tag is the record's address and not a key, so no IsKeyMatch test is
      // possible and each existing part is offered the record.
      const BYTE* record = (const BYTE*)tag;
      if (!record) return 0;
      int len = DataParsing::GetRealTimeDataLen(record);
      bool applied = false;
      if (m_pFenShi && m_pFenShi->OnPushData(record)) applied = true;
      if (m_pKLine) m_pKLine->OnPushData(record, len);
      if (m_pList) m_pList->OnRealtimePush(record, len);
      ASK_DATA_EX data;
      data.pData = const_cast<BYTE*>(record);
      data.nLen = len;
      if (m_pPanel && m_pPanel->UpdateData(data)) applied = true;
      if (m_pTick) {
        m_pTick->InitData();
        if (m_pTick->AddTick(data)) applied = true;
      }
      // The K-line view and the list do not report here whether they used the record, so the
      // presence of either is enough to redraw; the other parts count only when they applied it.
      if (m_pKLine || m_pList || applied) Refresh();
      return 0;
    }
  }
  return HandleKLineReply(m_pKLine, body, tag);
}

// ---- keys, tabs, buttons ------------------------------------------------------------------

int CJSFXShowView::GetSelPeriodId() const { return m_pPeriodTabs ? TabId(m_pPeriodTabs->GetSelPage()) : -1; }

// An id missing from the strip is ignored. With notify set, the selection comes back through
// DoTabNotify and so reaches OnPeriodSelected, which is how the keys change the chart.
void CJSFXShowView::SelectPeriod(int id, BOOL notify) {
  if (!m_pPeriodTabs) return;
  int index = m_pPeriodTabs->GetPageIndex(id);
  if (index >= 0) m_pPeriodTabs->SetSelPage(index, notify);
}

int CJSFXShowView::DoHookKey(UINT message, UINT vk, LPARAM) {
  if (message != WM_KEYDOWN) return 0;
  int selected = GetSelPeriodId();
  switch (vk) {
    case VK_RETURN: {
      CQuoteList* list = m_pList ? m_pList->GetQuoteList() : nullptr;
      const BYTE* stock = list && list->GetSelRow() >= 0 ? list->GetRowCode(list->GetSelRow()) : nullptr;
      if (!stock) return 0;
      SwitchContract(st_code_info::Read(stock));
      return 1;
    }
    case VK_F1:
      SelectPeriod(em_tab_tick, TRUE);
      return 1;
    case VK_F5:
      if (selected < 0) return 0;
      // Toggles between time-share and day: from any tab other than time-share, including ticks,
      // F5 goes back to time-share.
      SelectPeriod(selected == em_tab_fenshi ? em_tab_day : em_tab_fenshi, TRUE);
      return 1;
    case VK_F8:
      if (selected < 0) return 0;
      // Steps through the K-line tabs and wraps: 4 goes to 5, 9 goes to 1. Time-share, tick and
      // custom tabs also go to 1, so the custom tab and its dialog are not reached by F8.
      SelectPeriod(selected >= 1 && selected <= 8 ? selected + 1 : em_tab_day, TRUE);
      return 1;
  }
  return 0;
}

// The custom period takes two notifications. Code 9 opens the dialog and stores unit and count in
// m_period, or refuses the selection when the dialog yields nothing; code 6 with param 1 then
// builds the chart from those values. Other period tabs need only the second.
ZYNS::CLabel::E_MESSAGE_RETURN CJSFXShowView::DoTabNotify(ZYNS::CLabel* strip, ZYNS::LABEL_MSG* msg) {
  if (!msg || !strip) return ZYNS::CLabel::em_msg_return_default;
  auto* page = dynamic_cast<ZYNS::CTabPage*>(msg->element);
  if (strip == m_pPeriodTabs) {
    int id = TabId(page);
    if (msg->code == 9 && id == em_tab_custom) {
      int kind = 0, count = 0;
      if (!OpenManyKlineParam(&kind, &count)) return ZYNS::CLabel::em_msg_return_refuse;
      m_period.type = 9;
      m_period.unit = kind;
      m_period.count = count;
    } else if (msg->code == 6 && msg->param == 1) {
      OnPeriodSelected(id);
    }
    return ZYNS::CLabel::em_msg_return_default;
  }
  if (msg->code != 6 || msg->param != 1 || !page || !m_pKLine) return ZYNS::CLabel::em_msg_return_default;
  // The main strip sets the indicator with index -1, the pane strip with the index of the active
  // pane. Notifications from the list tabs match neither and change nothing.
  if (strip == m_pMainTechTabs)
    m_pKLine->SetTech(page->GetText(), -1);
  else if (strip == m_pPaneTechTabs)
    m_pKLine->SetTech(page->GetText(), m_pKLine->GetActivePane());
  return ZYNS::CLabel::em_msg_return_default;
}

void CJSFXShowView::FocusChart() {
  if (m_pFenShi) m_pFenShi->SetFocus();
  if (m_pKLine) m_pKLine->SetFocus();
  if (m_pTick) m_pTick->SetFocus();
}

// Time-share and tick tabs go through SwitchChart; K-line periods are handled here and keep the
// existing right panel. An id without a period type is ignored before any state changes.
void CJSFXShowView::OnPeriodSelected(int id) {
  if (id == em_tab_fenshi) {
    SwitchChart(em_chart_fenshi);
    return;
  }
  if (id == em_tab_tick) {
    SwitchChart(em_chart_tick);
    return;
  }
  int type = PeriodTypeOfTab(id);
  if (type < 0) return;
  m_nChartKind = em_chart_kline;
  ShowIndicatorTabs();
  // For the custom tab m_period was already filled by DoTabNotify, and overwriting it here would
  // lose the unit and count the user entered.
  if (id != em_tab_custom) {
    m_period.type = type;
    m_period.unit = 1;
    m_period.count = 0;
  }
  // Released before the rebuild; RequestParts takes the holds again. UpdateRect has to sit between
  // CreateChart and the focus and redraw, so the layout knows the new view.
  UnsubscribeAll();
  CreateChart();
  UpdateRect();
  RequestParts(em_parts_chart);
  FocusChart();
  Refresh();
}

void CJSFXShowView::SwitchChart(int kind) {
  m_nChartKind = kind;
  ShowIndicatorTabs();
  UnsubscribeAll();
  CreateChart();
  CreateRightPanel();
  UpdateRect();
  RequestParts(em_parts_chart);
  FocusChart();
  Refresh();
}

void CJSFXShowView::SwitchContract(const st_code_info& code) {
  // Choosing the contract already displayed would only discard its loaded data and request it
  // again.
  if (code.IsEmpty() || code == Code()) return;
  UnsubscribeAll();
  // The market is reset to -1 with the new code, and UpdateStockInfo must run before the views are
  // built from m_info. Chart kind and period stay as they are, so the new contract opens in the
  // same kind of chart; the list and its selection are left alone.
  m_info.market_id = -1;
  m_info.code = code.GetCode().c_str();
  m_info.UpdateStockInfo();
  CreateChart();
  CreateRightPanel();
  UpdateRect();
  RequestParts(em_parts_chart);
  Refresh();
}

void CJSFXShowView::DoListDblclkRow(ZYNS::CListCanvas* list, int row) {
  CQuoteList* mine = m_pList ? m_pList->GetQuoteList() : nullptr;
  if (!mine || list != mine) return;
  if (const BYTE* stock = mine->GetRowCode(row)) SwitchContract(st_code_info::Read(stock));
}

void CJSFXShowView::OnActivePaneChanged() {
  // DoTabNotify applies a pane tab to the active pane, so the strip has to show that pane's
  // indicator whenever the active one changes.
  CTechCanvas* pane = m_pKLine ? m_pKLine->GetTechPane(m_pKLine->GetActivePane()) : nullptr;
  if (pane && m_pPaneTechTabs) m_pPaneTechTabs->SetSelPageEx(pane->GetTechCode(), FALSE);
  Refresh();
}

void CJSFXShowView::DoButtonClicked(ZYNS::CButtonBase* button) {
  st_quote_view_setting* setting = QuoteSetting();
  if (button && button == m_pPanelButton) {
    // Checked means hidden, as set up in MakeCheckButton. The choice is also stored in the
    // settings, which ShowPanKou and ShowList consult when the panel or list is created again.
    bool hide = m_pPanelButton->GetCheck() == ZYNS::CCheckButton::em_check;
    m_pPanelButton->SetTipsText(hide ? "显示盘口" : "隐藏盘口");
    if (m_pPanel) m_pPanel->SetShow(!hide);
    if (setting) setting->SetShowPanKou(!hide);
  } else if (button && button == m_pListButton) {
    bool hide = m_pListButton->GetCheck() == ZYNS::CCheckButton::em_check;
    m_pListButton->SetTipsText(hide ? "显示" : "隐藏");
    if (m_pList) m_pList->SetShow(!hide);
    if (m_pListTabs) m_pListTabs->SetShow(!hide);
    if (setting) setting->SetShowList(!hide);
  } else {
    return;
  }
  UpdateRect();
  Refresh();
}

int CJSFXShowView::DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The message id is a runtime variable, so a value of zero is ruled out first; otherwise message
  // 0 would match an unset id.
  if (::update_custom_market_list && message == ::update_custom_market_list) {
    // Everything is released because contracts may have left the favourites; RequestParts then
    // holds the page's contract and the current list.
    UnsubscribeAll();
    CreateList();
    RequestParts(em_parts_list);
    UpdateRect();
    Refresh();
    return 1;
  }
  // The cast is meaningful only for the item state and command messages, so the pointer is used in
  // those branches alone.
  auto* item = (ZYNS::CMenuItem*)wParam;
  if (message == ZYNS::CMenuEx::sm_uMsgMenuItemState) {
    unsigned long id = item ? item->GetID() : 0;
    if (item && (id == 101 || id == 102)) {
      // Item 101 is enabled only with a K-line chart, item 102 in every case. Both end here, while
      // other items go on to the K-line view and the base class.
      item->Disable(id == 101 && m_nChartKind != em_chart_kline);
      if (result) *result = 1;
      return 1;
    }
    if (m_pKLine) m_pKLine->OnMenuItemState(item);
  } else if (message == ZYNS::CMenuEx::sm_uMsgMenuShow) {
    if (m_pKLine) m_pKLine->OnMenuShow((ZYNS::CMenuEx*)wParam);
  } else if (message == ZYNS::CMenuEx::sm_uMsgMenuCommand) {
    if (m_pKLine) {
      // Period commands are posted to the main window instead of being passed to the K-line view,
      // and count as handled even when there is no main window.
      if (item && IsPeriodMenuItem(item->GetID())) {
        if (HWND main = ZYNS::GetMainWindow()) ::PostMessage(main, message, wParam, 0);
        return 1;
      }
      m_pKLine->OnMenuCommand(item);
    }
  } else if (m_pKLine) {
    m_pKLine->DoOtherMessage(message, wParam, lParam, result);
  }
  // Messages the K-line view has seen still reach the base class, as its handling does not end the
  // processing.
  return ZYNS::CPrimitiveHandle::DoOtherMessage(message, wParam, lParam, result);
}

CDataShowViewInterface* CreateJSFXShowView(ZYNS::st_quote_jsfx_page_info* record) {
  st_show_view_info info;
  // Checked before the page is allocated, so a failed conversion leaves nothing to clean up, and
  // record is not dereferenced for its window until it has passed.
  if (!MakeShowViewInfo(record, 0, info)) return nullptr;
  auto* page = new CJSFXShowView;
  page->SetData(info, record->window);
  return page;
}
