// The control library's application object, constructed when the library loads. It
// belongs to the library's module state and never stands in for the program's own.
#pragma once
#include <afxwin.h>

#include "ClientBroadcastMgr.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CZYControlsApp : public CWinApp {
 public:
  CZYControlsApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
};

// The in-process message fan-out of all deliverables. Constructed right after the
// application object, before the other exported managers, and destroyed after them;
// those managers do not use it while they are constructed or destroyed.
ZYCONTROLS_API extern CClientBroadcastMgr clibc_mgr;

}  // namespace ZYNS
