// What the main program calls of the trading module's exported interface. The exports that
// the module does not offer yet are weak references: each caller checks for null and then
// behaves as without a trading module (no lock screen, no trade main window, no user id).
#pragma once
#include <windows.h>

extern "C" {
// 0 cancelled, 1 trading or offline login, 2 guest; other values are kept as they are.
int ShowLoginDlg();

int InitZYTradeDll() __attribute__((weak));
void ReleaseZYTradeDll() __attribute__((weak));
int IsLockScreen() __attribute__((weak));
int IsOffLineMode() __attribute__((weak));
// buf: 50 bytes; 0 when nobody is logged in.
int GetUserId(char* buf) __attribute__((weak));
HWND GetTradeMain() __attribute__((weak));
void DestroyTradeMain() __attribute__((weak));
}

namespace trade_import {
inline int InitTrade() { return ::InitZYTradeDll ? ::InitZYTradeDll() : 1; }
inline void ReleaseTrade() {
  if (::ReleaseZYTradeDll) ::ReleaseZYTradeDll();
}
inline bool LockScreen() { return ::IsLockScreen && ::IsLockScreen() != 0; }
inline bool OffLineMode() { return ::IsOffLineMode && ::IsOffLineMode() != 0; }
inline HWND TradeMain() { return ::GetTradeMain ? ::GetTradeMain() : nullptr; }
inline void DestroyTrade() {
  if (::DestroyTradeMain) ::DestroyTradeMain();
}
inline int UserId(char* buf) { return ::GetUserId ? ::GetUserId(buf) : (buf[0] = 0, 0); }
}  // namespace trade_import
