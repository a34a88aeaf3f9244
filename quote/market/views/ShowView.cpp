#include "ShowView.h"

#include <cstring>

#include "GDIMgr.h"
#include "MarketData.h"
#include "PageMgr.h"
#include "QuoteCfgMgr.h"

CDataShowViewInterface::CDataShowViewInterface() = default;
CDataShowViewInterface& CDataShowViewInterface::operator=(const CDataShowViewInterface&) = default;
CDataShowViewInterface::~CDataShowViewInterface() = default;
void CDataShowViewInterface::DoUpdateStock() {}

void CDataShowViewBase::Refresh() { ZYNS::CPrimitive::Refresh(nullptr); }

void CDataShowViewBase::SetOwnerWnd(HWND hwnd) { ZYNS::CPrimitive::SetOwnerWnd(hwnd); }

BOOL CDataShowViewBase::DoWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  if (message == WM_NCHITTEST) {
    HWND owner = GetOwnerWnd();
    r = owner ? ::DefWindowProcA(owner, message, wParam, lParam) : HTCLIENT;
    if (HandOtherMessage(message, wParam, lParam, &r)) return FALSE;  // an element claims it
    if (result) *result = HTCLIENT;
    return TRUE;
  }
  if (HandMouseMessage(message, wParam, lParam, &r)) return FALSE;  // the host still runs its default
  if (HandOtherMessage(message, wParam, lParam, &r)) {
    if (result) *result = r;
    return TRUE;
  }
  return FALSE;
}

BOOL CDataShowViewBase::PreTranslateMessage(MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_SYSKEYDOWN &&
      msg->message != WM_SYSKEYUP)
    return FALSE;
  LRESULT r = 0;
  return HandKeysMessage(msg->message, msg->wParam, msg->lParam, &r) ? TRUE : FALSE;
}

namespace {
void CopyStock(st_show_view_info& info) {
  if (!info.market) return;
  const BYTE* record = info.market->GetStock(std::string(info.code));
  if (record) memcpy(info.stock, record, SHOW_STOCK_RECORD_SIZE);
}
}  // namespace

void st_show_view_info::UpdateStockInfo() {
  market_cfg = GetQuoteCfgMgr()->GetMarketCfg(market_id);
  if (!market_cfg) return;
  std::string c(code);
  if (market_cfg->GetMarketId() == -1) {
    stock_cfg = market_cfg->FindStock(c);
    if (!stock_cfg) return;
    market = GetMarketData()->GetMarket((WORD)stock_cfg->market);
    if (!market) return;
    CopyStock(*this);
    return;
  }
  market = GetMarketData()->GetMarket((WORD)market_cfg->GetMarketId());
  if (!market) {
    stock_cfg = market_cfg->FindStock(c);
    if (stock_cfg) market = GetMarketData()->GetMarket((WORD)stock_cfg->market);
  }
  CopyStock(*this);
}

namespace {
// The technical-analysis and K-line records share one layout.
template <class Record>
void TakeChartRecord(const Record& r, st_show_view_info& info) {
  info.code = r.code;
  info.market_id = r.market_id;
  info.param1 = r.param1;
  info.param2 = r.param2;
  info.param3 = r.param3;
}
}  // namespace

bool MakeShowViewInfo(const ZYNS::st_page_info* record, int list_id, st_show_view_info& info) {
  if (!record) return false;
  info = st_show_view_info();
  info.page_kind = record->kind;
  if (auto* list = dynamic_cast<const ZYNS::st_quote_list_page_info*>(record)) {
    info.code = list->code;
    info.market_id = list_id;
    market_cfg_info* market = info.code.IsEmpty() ? GetQuoteCfgMgr()->GetMarketCfg(list_id) : nullptr;
    if (market && market->GetStockCount() > 0) info.code = market->GetStockAt(0)->code.c_str();
  } else if (auto* jsfx = dynamic_cast<const ZYNS::st_quote_jsfx_page_info*>(record)) {
    TakeChartRecord(*jsfx, info);
  } else if (auto* kline = dynamic_cast<const ZYNS::st_kline_page_info*>(record)) {
    TakeChartRecord(*kline, info);
  } else if (auto* fenshi = dynamic_cast<const ZYNS::st_fenshi_page_info*>(record)) {
    info.code = fenshi->code;
    info.market_id = fenshi->market_id;
  }
  info.UpdateStockInfo();
  return true;
}

bool GetQuoteListId(const ZYNS::st_quote_list_page_info* record, int& list_id) {
  const ZYNS::CLabelCfgInfo* tab = record ? ZYNS::gdi_mgr.GetLabelInfo(1) : nullptr;
  const ZYNS::CLabelItemCfgInfo* item = tab ? tab->GetLabelItemCfgInfo(record->tab_item_id) : nullptr;
  if (!item && tab && record->tab_item_id == -1) {
    list_id = -1;  // the main program's own list: the favourites, also where no item has id -1
    return true;
  }
  if (!item) return false;
  list_id = item->m_nParam;
  return true;
}

void AttachShowView(CDataShowViewInterface* page, const ZYNS::st_page_info* record) {
  if (page && record) page->SetOwnerWnd(record->window);
}

void DestroyDataShowView(CDataShowViewInterface* view) { delete view; }
