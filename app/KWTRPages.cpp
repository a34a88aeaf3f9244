// The main dialog's pages: the pane table, the navigation tab notifications, the page history's
// open request, technical-analysis pages from the menus, the trade panels' chart windows and the
// fan-out of the quote module's market messages.
#include <cstring>

#include "BarWnd.h"
#include "CustServerWnd.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "KWTR.h"
#include "KWTRDlg.h"
#include "Label.h"
#include "MainTabWnd.h"
#include "PageMgr.h"
#include "QuoteWnd.h"
#include "TextHelper.h"
#include "TradeImports.h"
#include "TradeWnd.h"
#include "ZYQuote.h"
#include "main/FenShiWndReq.h"
#include "protocol/GlobalMsg.h"

namespace {

constexpr int kQuotePane = 0, kFenShiPane = 1, kCustServerPane = 5;
constexpr int kTipsTab = 0, kCustServerTab = 2, kOwnListTab = 3, kListTab = 4, kTradeTab = 5;
constexpr UINT kPaneIdBase = 1004;
constexpr int kPopupWidth = 900, kPopupHeight = 500;

// How a pane's window is made.
enum PaneWindow {
  kChildPane,    // hidden child of the main dialog over the page area, id number + 1004
  kFramePopup,   // top-level "#32770" with the overlapped-window styles, 0 x 0
  kToolPopup,    // top-level "#32770", no caption or frame, no-activate and topmost; sized
  kDialogPopup,  // top-level "#32770" with caption and system menu, no sizing frame; sized
};

template <class T>
CClientWnd* MakePane() {
  return new T;
}

struct PaneRow {
  int number;
  const char* name;
  CClientWnd* (*make)();
  PaneWindow window;
};

// One row per pane; a number without a row has no pane.
const PaneRow kPaneTable[] = {
    {0, "行情", MakePane<CQuoteWnd>, kChildPane},
    {1, "分时走势", MakePane<CFenShiWnd>, kFramePopup},
    {4, "交易", MakePane<CTradeWnd>, kChildPane},
    {5, "客服", MakePane<CCustServerWnd>, kDialogPopup},
    {1006, "行情测试", MakePane<CQuoteTestWnd>, kFramePopup},
};

const PaneRow* FindRow(int number) {
  for (const PaneRow& row : kPaneTable)
    if (row.number == number) return &row;
  return nullptr;
}

const ZYNS::CLabelItemCfgInfo* ItemOf(ZYNS::CTabPage* page) {
  return page ? reinterpret_cast<const ZYNS::CLabelItemCfgInfo*>(page->GetData()) : nullptr;
}

void BringToFront(CWnd* wnd) {
  if (wnd->GetStyle() & WS_CHILD) {
    wnd->BringWindowToTop();
    return;
  }
  using SwitchFn = void (*)(HWND, BOOL);
  HMODULE user32 = ::GetModuleHandleA("user32");
  auto fn = user32 ? reinterpret_cast<SwitchFn>(::GetProcAddress(user32, "SwitchToThisWindow")) : nullptr;
  if (fn) fn(wnd->m_hWnd, TRUE);
}

}  // namespace

CClientWnd* CKWTRDlg::CreatePane(int number, const ZYNS::CLabelItemCfgInfo* item) {
  const PaneRow* row = FindRow(number);
  if (!row) return nullptr;
  CClientWnd* pane = row->make();
  pane->SetPaneNumber(number);
  CString name = row->name;
  CSize size(900, 800);
  if (item && (row->window == kToolPopup || row->window == kDialogPopup)) {
    size = ZYNS::FormatStrToSIZE(item->GetAttrib("size", "900,800").c_str());
    name = item->get_name().c_str();
  }
  const DWORD clip = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  BOOL made = FALSE;
  switch (row->window) {
    case kChildPane:
      made = pane->CreateWnd(name, WS_CHILD, m_rcPage, this, number + kPaneIdBase);
      break;
    case kFramePopup:
      made = CreateDialogClassWnd(pane, 0, name, WS_OVERLAPPEDWINDOW | clip, CRect(0, 0, 0, 0), nullptr, 0);
      break;
    case kToolPopup:
      made = CreateDialogClassWnd(pane, 0, name, WS_BORDER | clip, CRect(0, 0, size.cx, size.cy), nullptr, 0);
      if (made) {
        pane->ModifyStyle(WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
        pane->ModifyStyleEx(0, WS_EX_NOACTIVATE | WS_EX_TOPMOST);
        pane->SetWindowText(name);
      }
      break;
    case kDialogPopup:
      made = CreateDialogClassWnd(pane, 0, name, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | clip,
                                  CRect(0, 0, size.cx, size.cy), nullptr, 0);
      if (made) pane->SetWindowText(name);
      break;
  }
  if (!made) {
    delete pane;
    return nullptr;
  }
  m_mapPane[number] = pane;
  return pane;
}

LRESULT CKWTRDlg::OnDestroyPaneMsg(WPARAM wParam, LPARAM) {
  DestroyPane(static_cast<int>(wParam));
  return 0;
}

// Navigation tabs ----------------------------------------------------------------------------

LRESULT CKWTRDlg::OnTabNotify(WPARAM, LPARAM lParam) {
  auto* msg = reinterpret_cast<ZYNS::LABEL_MSG*>(lParam);
  if (!msg || !dynamic_cast<ZYNS::CImgLabel*>(msg->strip)) return 0;
  auto* page = dynamic_cast<ZYNS::CImgTabPage*>(msg->element);
  const ZYNS::CLabelItemCfgInfo* item = ItemOf(page);
  if (!item) return 0;
  const int id = item->get_id();
  switch (msg->code) {
    case 6:
      return msg->param ? OnTabSelected(item) : 0;
    case 9:
      if (id == kTipsTab) return ZYNS::CLabel::em_msg_return_refuse;
      if (id == kCustServerTab) {
        CClientWnd* pane = FindPane(kCustServerPane);
        if (!pane) pane = CreatePane(kCustServerPane, item);
        if (pane && ::IsWindow(pane->m_hWnd)) {
          if (pane->IsWindowVisible())
            BringToFront(pane);
          else
            pane->ShowWindow(SW_SHOW);
        }
        return ZYNS::CLabel::em_msg_return_refuse;
      }
      return 0;
    case 10:
    case 11: {
      if (id != kTipsTab) return 0;
      st_main_tips_info tips;
      tips.kind = 0;
      tips.show = msg->code == 11 ? 1 : 0;
      if (msg->code == 11) {
        tips.style = 8;
        tips.anchor = page->GetRect();
        CPoint origin(0, 0);
        if (m_pTabBar && ::IsWindow(m_pTabBar->m_hWnd)) m_pTabBar->ClientToScreen(&origin);
        tips.anchor.OffsetRect(origin);
      }
      SendMessage(CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&tips), 0);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT CKWTRDlg::OnTabSelected(const ZYNS::CLabelItemCfgInfo* item) {
  const int id = item->get_id(), number = item->m_nParam;
  CClientWnd* pane = FindPane(number);
  if (!pane) {
    if (id == kTradeTab) {
      theApp.Login();
      if (theApp.GetLoginKind() != 1) {
        if (m_nCurTabItem != -1) SelectTab(m_nCurTabItem, FALSE);
        return 1;
      }
    }
    pane = CreatePane(number, nullptr);
  }
  if (!pane || !::IsWindow(pane->m_hWnd)) return 0;
  ZYNS::st_quote_list_page_info* record = nullptr;
  if (id == kOwnListTab || id == kListTab) {
    record = ZYNS::st_quote_list_page_info::New();
    record->kind = 0;
    record->window = pane->m_hWnd;
    record->flag = id == kOwnListTab ? 1 : 0;
  } else if (id == kTradeTab && !trade_import::TradeMain() && theApp.GetLoginKind() != 1) {
    ::CreateTradeObject();
    if (!trade_import::TradeMain()) ::ShowLoginDlg();
  }
  if (m_nCurTabItem != -1 && m_nCurTabItem != id) {
    CClientWnd* old = FindPane(m_nCurTabPane);
    if (old && ::IsWindow(old->m_hWnd)) old->ShowWindow(SW_HIDE);
  }
  if (!pane->IsWindowVisible()) {
    pane->ShowWindow(SW_SHOW);
    pane->MoveWindow(&m_rcPage, FALSE);
    pane->UpdateWindow();
  }
  if (record) {
    ZYNS::page_mgr.AddPage(record);
    ZYNS::page_mgr.OpenEndPage();
  }
  m_nCurTabItem = id;
  m_nCurTabPane = number;
  m_pCurPane = pane;
  if (m_pTitleBar && ::IsWindow(m_pTitleBar->m_hWnd)) m_pTitleBar->PostMessage(WM_USER + 2, 0, 0);
  if (id == kOwnListTab || id == kListTab || id == kTradeTab) {
    KillTimer(TIMER_BULLETIN);
    SetTimer(TIMER_BULLETIN, 3000, nullptr);
  }
  return 0;
}

LRESULT CKWTRDlg::OnSetMainTabChanger(WPARAM wParam, LPARAM lParam) {
  if (m_pTabBar) {
    ZYNS::CImgLabel* label = m_pTabBar->GetLabel();
    const int index = label->GetPageIndex(static_cast<int>(LOWORD(wParam)));
    if (index >= 0) label->SetSelPage(index, HIWORD(wParam) ? TRUE : FALSE);
  }
  if (auto* quote = dynamic_cast<CQuoteWnd*>(FindPane(kQuotePane))) quote->SetListGroup(static_cast<int>(lParam));
  return 0;
}

// Page history -------------------------------------------------------------------------------

LRESULT CKWTRDlg::OnOpenPage(WPARAM, LPARAM) {
  ZYNS::st_page_info* page = ZYNS::page_mgr.GetBackPage();
  if (!page) return 0;
  if (page->kind != 4) {
    if (auto* pane = dynamic_cast<CClientWnd*>(CWnd::FromHandlePermanent(page->window))) pane->OpenPage(page);
    return 0;
  }
  CClientWnd* popup = FindPane(kFenShiPane);
  if (!popup) {
    popup = CreatePane(kFenShiPane, nullptr);
    if (popup) {
      CRect work;
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      popup->SetWindowPos(nullptr, work.right - kPopupWidth, work.bottom - kPopupHeight, kPopupWidth, kPopupHeight,
                          SWP_NOZORDER | SWP_SHOWWINDOW);
    }
  }
  if (popup && ::IsWindow(popup->m_hWnd)) {
    page->window = popup->m_hWnd;
    popup->OpenPage(page);
    popup->SetFocus();
  }
  return 0;
}

void CKWTRDlg::OpenAnalysisPage(int kind, int period, int param1, int param2) {
  if (kind < 1 || kind > 3) return;
  CClientWnd* quote = FindPane(kQuotePane);
  if (!quote) quote = CreatePane(kQuotePane, nullptr);
  if (!quote || !::IsWindow(quote->m_hWnd) || !m_pCurPane) return;
  st_stock_market_info info;
  info.strCode = m_pCurPane->GetCurCode().c_str();
  if (!GetMarketInfo(&info)) return;
  auto* record = ZYNS::st_quote_jsfx_page_info::New();
  record->kind = kind;
  record->code = info.strCode;
  record->market_id = info.nMarket;
  record->window = quote->m_hWnd;
  record->param1 = period;
  record->param2 = param1;
  record->param3 = param2;
  if (!dynamic_cast<CQuoteWnd*>(m_pCurPane)) {
    PostMessage(set_main_tab_changer, kListTab, 0);
    CRect rect(m_rcPage);
    if (::IsWindow(m_pCurPane->m_hWnd)) {
      m_pCurPane->GetWindowRect(&rect);
      ScreenToClient(&rect);
      m_pCurPane->ShowWindow(SW_HIDE);
    }
    quote->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
    m_pCurPane = quote;
    m_nCurTabItem = kListTab;
    m_nCurTabPane = kQuotePane;
    if (m_pTabBar) {
      ZYNS::CImgLabel* label = m_pTabBar->GetLabel();
      if (const ZYNS::CLabelItemCfgInfo* item = ItemOf(label->GetPage(label->GetPageIndex(kListTab))))
        m_nCurTabPane = item->m_nParam;
    }
  }
  ZYNS::page_mgr.AddPage(record);
  ZYNS::page_mgr.OpenEndPage();
}

// Chart windows of the trade panels ----------------------------------------------------------

LRESULT CKWTRDlg::OnGetFenShiWnd(WPARAM wParam, LPARAM) {
  auto* req = reinterpret_cast<st_fenshi_wnd_req*>(wParam);
  if (!req || (req->kind != 0 && req->kind != 1)) return 0;
  char code[20] = {};
  memcpy(code, req->code, strnlen(req->code, sizeof req->code - 1));
  st_stock_market_info info;
  info.strCode = code;
  if (!GetMarketInfoEx(&info)) return -1;
  const bool fenshi = req->kind == 0;
  ZYNS::st_fenshi_page_info fenshi_page;
  ZYNS::st_kline_page_info kline_page;
  ZYNS::st_page_info* page = nullptr;
  if (fenshi) {
    fenshi_page.kind = 4;
    fenshi_page.code = info.strCode;
    fenshi_page.market_id = info.nMarket;
    page = &fenshi_page;
  } else {
    kline_page.kind = 5;
    kline_page.code = info.strCode;
    kline_page.market_id = info.nMarket;
    kline_page.param1 = 6;
    page = &kline_page;
  }
  CClientWnd*& chart = fenshi ? m_pFenShiWnd : m_pKLineWnd;
  if (req->action == 0) {
    if (!chart) chart = new CFenShiWnd;
    if (!::IsWindow(chart->m_hWnd))
      CreateDialogClassWnd(chart, 0, fenshi ? "分时走势" : "K线图", WS_CHILD, req->rect, req->parent, req->id);
    if (::IsWindow(chart->m_hWnd)) req->wnd = chart->m_hWnd;
  }
  if (chart && ::IsWindow(chart->m_hWnd)) {
    page->window = req->wnd;
    chart->OpenPage(page);
  }
  return 0;
}

// Market messages ----------------------------------------------------------------------------

void CKWTRDlg::ForwardToPanes(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> targets;
  for (auto& entry : m_mapPane)
    if (::IsWindow(entry.second->m_hWnd)) targets.push_back(entry.second->m_hWnd);
  for (CWnd* wnd : {static_cast<CWnd*>(m_pFenShiWnd), static_cast<CWnd*>(m_pKLineWnd), static_cast<CWnd*>(m_pStatsBar)})
    if (wnd && ::IsWindow(wnd->m_hWnd)) targets.push_back(wnd->m_hWnd);
  for (HWND target : targets)
    if (::IsWindow(target)) ::SendMessage(target, message, wParam, lParam);
}

LRESULT CKWTRDlg::OnInitMarket(WPARAM wParam, LPARAM lParam) {
  ForwardToPanes(init_market, wParam, lParam);
  return 0;
}

LRESULT CKWTRDlg::OnUpdateStock(WPARAM wParam, LPARAM lParam) {
  ForwardToPanes(update_stock, wParam, lParam);
  return 0;
}
