#include "QuoteWnd.h"

#include "FenShiShowView.h"
#include "GlobalMsg.h"
#include "JSFXShowView.h"
#include "KLineShowView.h"
#include "ManyKlineInputDlg.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "PageMgr.h"
#include "QuoteCfgMgr.h"
#include "QuoteShowView.h"
#include "ShowView.h"
#include "ZYQuote.h"

namespace {

constexpr unsigned long kFirstPeriodItem = 1030, kLastPeriodItem = 1049, kCustomPeriodItem = 1039;
constexpr int kQuoteList = 0, kFirstJSFX = 1, kLastJSFX = 3, kFenShi = 4, kKLine = 5;

void GiveBack(CDataShowViewInterface*& view) {
  if (view) DestroyDataShowView(view);
  view = nullptr;
}

// Draws the pane's own elements, then the page above them, and copies the picture once.
void PaintWithView(CWnd* wnd, ZYNS::CPrimitiveHandle* host, CDataShowViewInterface* view) {
  CPaintDC paint(wnd);
  ZYNS::CPrimitiveDC mdc(wnd->m_hWnd);
  CDC* dc = mdc.GetDcPtr();
  host->DrawView(dc);
  if (view) view->DrawView(dc);
  mdc.BitBlt(paint.GetSafeHdc(), wnd->m_hWnd);
}

// The view sized to the pane's client area and redrawn, when both are there.
void FitView(CWnd* wnd, CDataShowViewInterface* view) {
  if (!view || !::IsWindow(wnd->m_hWnd)) return;
  CRect client;
  wnd->GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  view->SetRect(client);
  view->Refresh();
}

// The configured name of the instrument, for the time-share title.
CString InstrumentName(const ZYNS::st_fenshi_page_info& page) {
  CQuoteCfgMgr* cfg = GetQuoteCfgMgr();
  market_cfg_info* market = cfg ? cfg->GetMarketCfg(page.market_id) : nullptr;
  stock_cfg_info* stock = market ? market->FindStock(page.code.GetString()) : nullptr;
  if (!stock) {
    for (int i = 0; cfg && !stock && i < cfg->GetMarketList().GetCount(); ++i)
      stock = cfg->GetMarketList().GetAt(i)->FindStock(page.code.GetString());
  }
  return stock ? CString(stock->get_name().c_str()) : CString();
}

}  // namespace

BOOL CreateDialogClassWnd(CWnd* wnd, DWORD ex_style, const char* name, DWORD style, const RECT& rect, HWND parent,
                          UINT id) {
  const HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  return wnd->CreateEx(ex_style, "#32770", name, style, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, parent, menu);
}

// CQuoteWnd ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuoteWnd, CClientWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_REGISTERED_MESSAGE(init_market, OnInitMarket)
ON_REGISTERED_MESSAGE(update_stock, OnUpdateStock)
END_MESSAGE_MAP()

CQuoteWnd::~CQuoteWnd() { ReleaseView(); }

void CQuoteWnd::ReleaseView() { GiveBack(m_pView); }

void CQuoteWnd::OpenPage(ZYNS::st_page_info* page) {
  if (!page) return;
  if (page->kind == kQuoteList) {
    auto* list = dynamic_cast<ZYNS::st_quote_list_page_info*>(page);
    if (!list) return;
    m_pPage = page;
    m_bOwnList = list->flag != 0;
    OpenQuoteView(list);
  } else if (page->kind >= kFirstJSFX && page->kind <= kLastJSFX) {
    if (!dynamic_cast<ZYNS::st_quote_jsfx_page_info*>(page)) return;
    m_pPage = page;
    OpenJSFXView(page);
  }
}

void CQuoteWnd::OpenQuoteView(ZYNS::st_quote_list_page_info* page) {
  ReleaseView();
  page->tab_item_id = m_bOwnList ? -1 : m_nListGroup;
  m_pView = CreateQuoteShowView(page);
  ResizeView();
  if (m_pView) m_pView->RequestData();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CQuoteWnd::OpenJSFXView(ZYNS::st_page_info* page) {
  ReleaseView();
  m_pView = CreateJSFXShowView(static_cast<ZYNS::st_quote_jsfx_page_info*>(page));
  ResizeView();
  if (m_pView) m_pView->RequestData();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CQuoteWnd::ResizeView() { FitView(this, m_pView); }

std::string CQuoteWnd::GetCurCode() { return m_pView ? std::string(m_pView->GetTitle().GetString()) : std::string(); }

int CQuoteWnd::DoHookKey(UINT message, UINT key, LPARAM lParam) {
  return m_pView ? m_pView->DoHookKey(message, key, lParam) : 0;
}

LRESULT CQuoteWnd::DoReqData(WPARAM wParam, LPARAM lParam) {
  if (m_pView) m_pView->DoReqData(wParam, lParam);
  return 0;
}

LRESULT CQuoteWnd::DoRspData(WPARAM wParam, LPARAM lParam) {
  if (m_pView) m_pView->DoRspData(wParam, lParam);
  return 0;
}

BOOL CQuoteWnd::PreTranslateMessage(MSG* msg) {
  if (m_pView && m_pView->PreTranslateMessage(msg)) return TRUE;
  return CClientWnd::PreTranslateMessage(msg);
}

LRESULT CQuoteWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (m_pView && m_pView->DoWindowMessage(message, wParam, lParam, &result)) return result;
  return CClientWnd::WindowProc(message, wParam, lParam);
}

void CQuoteWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  ResizeView();
}

void CQuoteWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  ReleaseView();
}

void CQuoteWnd::OnPaint() { PaintWithView(this, this, m_pView); }

BOOL CQuoteWnd::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CQuoteWnd::OnInitMarket(WPARAM, LPARAM) {
  if (m_pView) m_pView->DoInitMarket();
  ResizeView();
  return 0;
}

LRESULT CQuoteWnd::OnUpdateStock(WPARAM, LPARAM) {
  if (m_pView) m_pView->DoUpdateStock();
  return 0;
}

// CFenShiWnd ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFenShiWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_REGISTERED_MESSAGE(init_market, OnInitMarket)
END_MESSAGE_MAP()

CFenShiWnd::~CFenShiWnd() {
  ReleaseView();
  DeleteCopy();
}

void CFenShiWnd::ReleaseView() { GiveBack(m_pView); }

void CFenShiWnd::DeleteCopy() {
  if (m_pPage) m_pPage->Delete();
  m_pPage = nullptr;
}

void CFenShiWnd::OpenPage(ZYNS::st_page_info* page) {
  if (!page) return;
  if (page->kind == kFenShi) {
    auto* fenshi = dynamic_cast<ZYNS::st_fenshi_page_info*>(page);
    if (!fenshi) return;
    ReleaseView();
    DeleteCopy();
    auto* copy = ZYNS::st_fenshi_page_info::New();
    *copy = *fenshi;
    m_pPage = copy;
    OpenFenShiView();
  } else if (page->kind == kKLine) {
    auto* kline = dynamic_cast<ZYNS::st_kline_page_info*>(page);
    if (!kline) return;
    ReleaseView();
    DeleteCopy();
    auto* copy = ZYNS::st_kline_page_info::New();
    *copy = *kline;
    m_pPage = copy;
    OpenKLineView();
  }
}

void CFenShiWnd::OpenFenShiView() {
  auto* page = dynamic_cast<ZYNS::st_fenshi_page_info*>(m_pPage);
  if (!page) return;
  ReleaseView();
  m_pView = CreateFenShiShowView(page);
  UpdateTitle();
  ResizeView();
  if (m_pView) m_pView->RequestData();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CFenShiWnd::OpenKLineView() {
  auto* page = dynamic_cast<ZYNS::st_kline_page_info*>(m_pPage);
  if (!page) return;
  ReleaseView();
  m_pView = CreateKLineShowView(page);
  UpdateTitle();
  ResizeView();
  if (m_pView) m_pView->RequestData();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CFenShiWnd::UpdateTitle() {
  if (!::IsWindow(m_hWnd)) return;
  CString title;
  if (auto* fenshi = dynamic_cast<const ZYNS::st_fenshi_page_info*>(m_pPage)) {
    title.Format("[%s] %s 分时走势", fenshi->code.GetString(), InstrumentName(*fenshi).GetString());
  } else if (auto* kline = dynamic_cast<const ZYNS::st_kline_page_info*>(m_pPage)) {
    title.Format("[%s] %sK线图", kline->code.GetString(),
                 FormatKLineTitle(kline->param1, kline->param2, kline->param3).GetString());
  } else {
    return;
  }
  SetWindowText(title);
}

void CFenShiWnd::ChangeKLinePeriod(ZYNS::st_page_info* page) {
  auto* want = dynamic_cast<ZYNS::st_kline_page_info*>(page);
  auto* shown = dynamic_cast<ZYNS::st_kline_page_info*>(m_pPage);
  if (!want || !shown) return;
  shown->param1 = want->param1;
  shown->param2 = want->param2;
  shown->param3 = want->param3;
  OpenKLineView();
}

void CFenShiWnd::ResizeView() { FitView(this, m_pView); }

LRESULT CFenShiWnd::DoReqData(WPARAM wParam, LPARAM lParam) {
  if (m_pView) m_pView->DoReqData(wParam, lParam);
  return 0;
}

LRESULT CFenShiWnd::DoRspData(WPARAM wParam, LPARAM lParam) {
  if (m_pView) m_pView->DoRspData(wParam, lParam);
  return 0;
}

BOOL CFenShiWnd::PreTranslateMessage(MSG* msg) {
  if (m_pView && m_pView->PreTranslateMessage(msg)) return TRUE;
  return CClientWnd::PreTranslateMessage(msg);
}

LRESULT CFenShiWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pView && message == ZYNS::CMenuEx::sm_uMsgMenuCommand) {
    auto* item = reinterpret_cast<ZYNS::CMenuItem*>(wParam);
    const unsigned long id = item ? item->GetID() : 0;
    if (id >= kFirstPeriodItem && id <= kLastPeriodItem) {
      ZYNS::st_kline_page_info want;
      want.kind = kKLine;
      want.param1 = static_cast<int>(id - kFirstPeriodItem);
      if (id == kCustomPeriodItem && !OpenManyKlineParam(&want.param2, &want.param3)) return 0;
      ChangeKLinePeriod(&want);
    }
  }
  if (m_pView) {
    LRESULT ignored = 0;
    m_pView->DoWindowMessage(message, wParam, lParam, &ignored);
  }
  return CClientWnd::WindowProc(message, wParam, lParam);
}

int CFenShiWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  CWnd::ModifyStyle(0, WS_CLIPCHILDREN);
  return 0;
}

void CFenShiWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  ResizeView();
}

void CFenShiWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  ReleaseView();
}

void CFenShiWnd::OnPaint() { PaintWithView(this, this, m_pView); }

BOOL CFenShiWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CFenShiWnd::OnClose() {
  CClientWnd::OnClose();
  ::PostMessage(GetMainWindow(), WM_USER + 2, m_nPane, 0);
}

LRESULT CFenShiWnd::OnInitMarket(WPARAM, LPARAM) {
  if (m_pView) m_pView->DoInitMarket();
  ResizeView();
  return 0;
}
