// The main dialog's title bar (on CBaseWnd) and status bar (on CClientWnd). Here they are
// the visible windows of their bases; what they show comes with their own classes.
#pragma once
#include "ClientWnd.h"

class CTitleBarWnd : public CBaseWnd {
 public:
  CTitleBarWnd() = default;
};

class CStatsBarWnd : public CClientWnd {
 public:
  CStatsBarWnd() = default;
};
