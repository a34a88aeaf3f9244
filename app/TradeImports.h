// What the main program calls of the trading module's exported interface, through the
// module's own declarations, and the few checks around them.
#pragma once
#include <windows.h>

#include "main/TradeMainDlg.h"
#include "protocol/TradeModule.h"
#include "ui/LoginDlg.h"

namespace trade_import {
inline int InitTrade() { return ::InitZYTradeDll(); }
inline void ReleaseTrade() { ::ReleaseZYTradeDll(); }
inline bool LockScreen() { return ::IsLockScreen() != 0; }
inline bool OffLineMode() { return ::IsOffLineMode() != 0; }
inline HWND TradeMain() { return ::GetTradeMain(); }
inline void DestroyTrade() { ::DestroyTradeMain(); }
// buf: 50 bytes; 0 (and an empty text) when nobody is logged in.
inline int UserId(char* buf) { return ::GetUserId(buf) ? 1 : (buf[0] = 0, 0); }
}  // namespace trade_import
