// The registered window messages of the trading module and the window handles the main
// program reads. The ids are 0 until RegisterGlobalMsg runs.
#pragma once
#include <windows.h>

#include "../../controls/foundation/GlobalMsg.h"  // the control library's messages (same file name)
#include "ZYTradeDef.h"

namespace global_msg {
#define TRADE_GLOBAL_MSG(name) ZYTRADE_API extern UINT name;
#include "GlobalMsg.inc"
#undef TRADE_GLOBAL_MSG
// The connection state change is the control library's message.
using ::sys_stat_change;
}  // namespace global_msg

// One block, in this order; zeroed by the module's creation and deletion.
struct TradeWindowHandles {
  HWND hLoginWnd;
  HWND hZiXunWnd;
  HWND hGRZXWnd;
  HWND hLockScreenWnd;
};
ZYTRADE_API extern TradeWindowHandles gTradeWindows;
// The four handles under their own names, each bound to its place in the block.
ZYTRADE_API extern HWND& hLoginWnd;
ZYTRADE_API extern HWND& hZiXunWnd;
ZYTRADE_API extern HWND& hGRZXWnd;
ZYTRADE_API extern HWND& hLockScreenWnd;

namespace global_func {
// Registers the 36 names in table order ("global_msg::<name>"); a second call gives the same ids.
ZYTRADE_API void RegisterGlobalMsg();
}  // namespace global_func
