// Log lines shared by the trading module's managers.
#pragma once
#include "scribex.h"

// The clean-up line of a manager: "清理完毕" with the line and the function name ("sys", 4).
#define TRADE_LOG_CLEARED(func) SXL_LOG("sys", 4, "清理完毕,line:%d,func:%s", __LINE__, (func))
