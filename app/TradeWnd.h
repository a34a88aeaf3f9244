// The trade page (the trade main window inside it) and the empty quote-test window.
// UI thread only.
#pragma once
#include "ClientWnd.h"

class CTradeWnd : public CClientWnd {
 public:
  CTradeWnd() = default;

  // The trading module's current instrument as the quote module writes it; empty when either
  // has none.
  std::string GetCurCode() override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CQuoteTestWnd : public CClientWnd {
 public:
  CQuoteTestWnd() = default;

 protected:
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()
};
