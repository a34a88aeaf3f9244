/*
 * Defines the message ids and window handles; expanding one name table for both definition and
 * registration keeps the two lists in step.
 */
#include "GlobalMsg.h"

namespace global_msg {
#define TRADE_GLOBAL_MSG(name) UINT name = 0;
#include "GlobalMsg.inc"
#undef TRADE_GLOBAL_MSG
}  // namespace global_msg

TradeWindowHandles gTradeWindows = {};
// Aliases into gTradeWindows, so zeroing the block clears them.
HWND& hLoginWnd = gTradeWindows.hLoginWnd;
HWND& hZiXunWnd = gTradeWindows.hZiXunWnd;
HWND& hGRZXWnd = gTradeWindows.hGRZXWnd;
HWND& hLockScreenWnd = gTradeWindows.hLockScreenWnd;

namespace global_func {
void RegisterGlobalMsg() {
#define TRADE_GLOBAL_MSG(name) global_msg::name = RegisterWindowMessageA("global_msg::" #name);
#include "GlobalMsg.inc"
#undef TRADE_GLOBAL_MSG
}
}  // namespace global_func
