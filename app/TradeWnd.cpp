#include "TradeWnd.h"

#include "GlobalMsg.h"
#include "KWTR.h"
#include "TradeImports.h"
#include "ZYQuote.h"

// CTradeWnd ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTradeWnd, CClientWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

int CTradeWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CClientWnd::OnCreate(cs) == -1) return -1;
  CWnd* main = AfxGetMainWnd();
  HWND main_wnd = main && ::IsWindow(main->m_hWnd) ? main->m_hWnd : ::GetParent(m_hWnd);
  SetMainWindow(main_wnd);
  if (!trade_import::TradeMain()) ::CreateTradeMain(m_hWnd);
  HWND trade = trade_import::TradeMain();
  if (!trade) return 0;
  if (theApp.GetLoginKind() == 1) {
    ::ShowWindow(trade, SW_SHOWNORMAL);
  } else {
    CRect client;
    GetClientRect(&client);
    ::SetWindowPos(trade, nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  return 0;
}

void CTradeWnd::OnSize(UINT type, int cx, int cy) {
  CClientWnd::OnSize(type, cx, cy);
  HWND trade = trade_import::TradeMain();
  if (trade && ::IsWindowVisible(trade)) ::MoveWindow(trade, 0, 0, cx, cy, TRUE);
}

void CTradeWnd::OnDestroy() {
  CClientWnd::OnDestroy();
  trade_import::DestroyTrade();
}

std::string CTradeWnd::GetCurCode() {
  char stock[64] = {};
  if (!::GetCurTradeStock(stock)) return std::string();
  char code[20] = {};
  strncpy(code, stock, sizeof code - 1);
  unsigned int market = 0;
  if (!StockCheck(code, &market)) return std::string();
  return code;
}

// CQuoteTestWnd ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQuoteTestWnd, CClientWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

void CQuoteTestWnd::OnClose() {
  CClientWnd::OnClose();
  ::PostMessage(GetMainWindow(), WM_USER + 2, m_nPane, 0);
}
