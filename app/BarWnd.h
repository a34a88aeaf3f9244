// The main dialog's title bar (on CBaseWnd) and status bar (on CClientWnd).
#pragma once
#include "StatsBarWnd.h"
#include "TitleBarWnd.h"
