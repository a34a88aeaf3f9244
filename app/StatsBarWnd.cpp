#include "StatsBarWnd.h"

#include "AppCfg.h"
#include "BasicPrimitive.h"
#include "ZYControlsApp.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LayoutCfgInfo.h"
#include "LongComm.h"
#include "PrimitiveButton.h"
#include "QuoteComm.h"
#include "ZYQuote.h"
#include "protocol/TradeModule.h"
#include "scribex.h"
#include "views/ZhiShuView.h"

namespace {
constexpr int kCommItem = 2, kCommIcon = 43, kCommTips = 54;
constexpr int kClockItem = 1, kClockColor = 1, kClockFont = 0;
constexpr int kTradeConnected = 2;

void Bind(ZYNS::CLayoutCfgInfo* layout, int item, ZYNS::ILayoutInterface* element) {
  if (ZYNS::CLayoutItemInfo* it = layout->GetItem(item)) it->Init(element);
}

// The name of the chosen quote server; empty without a list or a choice.
CString ChosenServerName() {
  CServerCfg* list = app_cfg_mgr ? app_cfg_mgr->GetServerCfg() : nullptr;
  CServerInfo* server = list ? list->GetServerById(list->GetSel()) : nullptr;
  return server ? CString(server->get_name().c_str()) : CString();
}
}  // namespace

BEGIN_MESSAGE_MAP(CStatsBarWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(init_market, OnInitMarket)
ON_REGISTERED_MESSAGE(sys_stat_change, OnSysStatChange)
ON_MESSAGE(WM_USER + 1, OnReLogin)
END_MESSAGE_MAP()

CStatsBarWnd::~CStatsBarWnd() {
  // the layout now in use (a theme change reads a new one)
  if (ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout)) layout->Reset();
  ReleaseIndexView();
}

ZYNS::CCommStatu* CStatsBarWnd::GetCommStatu() const { return dynamic_cast<ZYNS::CCommStatu*>(GetChild(IDE_COMM)); }
ZYNS::CTimeText* CStatsBarWnd::GetClock() const { return dynamic_cast<ZYNS::CTimeText*>(GetChild(IDE_CLOCK)); }

int CStatsBarWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  ZYNS::clibc_mgr.Subscribe(sys_stat_change, m_hWnd);
  Build();
  return 0;
}

void CStatsBarWnd::Build() {
  SetOwnerWnd(m_hWnd);
  ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout);
  m_bBuilt = layout != nullptr;
  if (!layout) {
    DeleteElement(IDE_COMM);
    DeleteElement(IDE_CLOCK);
    ReleaseIndexView();
    SXL_LOG("sys", 1, "状态栏布局缺失,layout:%d", kLayout);
    return;
  }
  Bind(layout, -1, this);
  ReleaseIndexView();
  m_pIndexView = CreateZhiShuShowView(m_hWnd);

  DeleteElement(IDE_COMM);
  auto* comm = new ZYNS::CCommStatu;
  comm->SetId(IDE_COMM);
  comm->SetTitle("系统状态");
  comm->SetIcon(ZYNS::gdi_mgr.GetImageProperty(kCommIcon));
  comm->SetTipsGdi(ZYNS::gdi_mgr.GetImageProperty(kCommTips));
  comm->SetParent(static_cast<ZYNS::CPrimitive*>(this));
  Bind(layout, kCommItem, comm);

  DeleteElement(IDE_CLOCK);
  auto* clock = new ZYNS::CTimeText;
  clock->SetId(IDE_CLOCK);
  clock->SetColor(ZYNS::gdi_mgr.GetColorProperty(kClockColor));
  clock->SetFont(ZYNS::gdi_mgr.GetFontProperty(kClockFont));
  clock->SetStyle(ZYNS::em_text_center | ZYNS::em_text_vcenter);
  clock->SetParent(static_cast<ZYNS::CPrimitive*>(this));
  Bind(layout, kClockItem, clock);
  clock->InitSysTime();
  Layout();
}

void CStatsBarWnd::DeleteElement(int id) {
  auto* element = dynamic_cast<ZYNS::CPrimitive*>(GetChild(id));
  if (!element) return;
  // the item lets go of the element before it goes
  if (ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout))
    Bind(layout, id == IDE_COMM ? kCommItem : kClockItem, nullptr);
  element->Delete();
}

void CStatsBarWnd::ReleaseIndexView() {
  if (!m_pIndexView) return;
  DestroyDataShowView(m_pIndexView);
  m_pIndexView = nullptr;
}

// ---- layout and painting ---------------------------------------------------------------------

void CStatsBarWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  Layout();
}

void CStatsBarWnd::Layout() {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() || !m_bBuilt) return;
  ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout);
  ZYNS::CLayoutItemInfo* bar = layout ? layout->GetItem(-1) : nullptr;
  if (!bar || !bar->HasElement()) return;  // read again since the bar was built: OnStyleChanged builds it anew
  SetRect(client);
  layout->ReLayout();
  if (m_pIndexView) {
    m_pIndexView->SetRect(client);
    m_pIndexView->Refresh();
  }
}

void CStatsBarWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  ZYNS::CPrimitiveDC mdc(m_hWnd);
  CDC* dc = mdc.GetDcPtr();
  if (const ZYNS::CColorProperty* back = ZYNS::gdi_mgr.GetColorProperty(kBackColor))
    dc->FillSolidRect(&client, back->GetColor() & 0xFFFFFF);
  DrawView(dc);
  if (m_pIndexView) m_pIndexView->DrawView(dc);
  mdc.BitBlt(paint.GetSafeHdc(), m_hWnd);
}

LRESULT CStatsBarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandMouseMessage(message, wParam, lParam, &result)) return CClientWnd::WindowProc(message, wParam, lParam);
  if (HandOtherMessage(message, wParam, lParam, &result)) {
    // a popup menu's loop drops posted messages (sys_stat_change among them) but not the
    // clock's ticks after it: each tick brings the indicator back in line
    if (::timer && message == ::timer) UpdateCommStatu(true);
    return result;
  }
  return CClientWnd::WindowProc(message, wParam, lParam);
}

// ---- messages --------------------------------------------------------------------------------

LRESULT CStatsBarWnd::DoRspData(WPARAM wParam, LPARAM lParam) {
  if (m_pIndexView) m_pIndexView->DoRspData(wParam, lParam);
  return 0;
}

LRESULT CStatsBarWnd::OnInitMarket(WPARAM, LPARAM) {
  if (!m_pIndexView) return 0;
  m_pIndexView->DoInitMarket();
  Layout();
  return 0;
}

LRESULT CStatsBarWnd::OnSysStatChange(WPARAM, LPARAM) {
  UpdateCommStatu(false);
  return 0;
}

LRESULT CStatsBarWnd::OnReLogin(WPARAM, LPARAM) {
  UpdateCommStatu(false);
  return 0;
}

void CStatsBarWnd::UpdateCommStatu(bool only_changed) {
  ZYNS::CCommStatu* statu = GetCommStatu();
  if (!statu) return;
  CString quote_text;
  CQuoteComm* comm = GetQuoteComm();
  const bool quote = comm && comm->GetStat() == ZYNS::COMM_STAT_CONNECTED;
  if (quote)
    quote_text.Format("行情服务：已连接(%s)", ChosenServerName().GetString());
  else
    quote_text = "行情服务：未连接";
  const bool trade = GetTradeConnectState() == kTradeConnected;
  CString trade_text;
  GetTradeStatInfoString(trade_text, trade ? 0 : 2);
  const CString text = quote_text + "\n" + trade_text;
  const int state = CommState(quote, trade);
  if (only_changed && statu->GetCommState() == state && statu->GetTipsText() == text) return;
  statu->SetCommState(state, text.GetString());
}

// ---- destruction -----------------------------------------------------------------------------

void CStatsBarWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  ZYNS::clibc_mgr.Unsubscribe(sys_stat_change, m_hWnd);
  if (ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout)) layout->Reset();
  m_bBuilt = false;
  DeleteElement(IDE_COMM);
  DeleteElement(IDE_CLOCK);
  ReleaseIndexView();
}

void CStatsBarWnd::OnStyleChanged() {
  // the theme's records were read again: the bar is built from the new ones
  if (::IsWindow(m_hWnd)) {
    Build();
    if (m_pIndexView && GetQuoteComm() && GetQuoteComm()->GetStat() == ZYNS::COMM_STAT_CONNECTED) {
      m_pIndexView->DoInitMarket();
      Layout();
    }
    UpdateCommStatu(false);
  }
  CClientWnd::OnStyleChanged();
}
