// The trading module's application object. It belongs to the module's own module state and
// never stands in for the program's; the layer runs no library's InitInstance, so the module's
// start-up calls it. UI thread.
#pragma once
#include <afxwin.h>

#include "ZYTradeDef.h"

class ZYTRADE_API CZYTradeApp : public CWinApp {
 public:
  CZYTradeApp();
  // Rich edit 2.0, ActiveX control containment, COM for the thread, then the base; TRUE.
  BOOL InitInstance() override;
  int ExitInstance() override;

 protected:
  DECLARE_MESSAGE_MAP()

  CString m_strReserved;
};

// The module's one instance (built when the shared module loads).
ZYTRADE_API CZYTradeApp& GetZYTradeApp();
