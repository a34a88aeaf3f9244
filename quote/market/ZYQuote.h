// The quote module's exported interface: start and release, the connection, test mode,
// the registered messages and the small helpers.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "ZYQuoteDef.h"

class CQuoteComm;

// A contract code text and the market id found for it (GetMarketInfo, GetMarketInfoEx).
struct st_stock_market_info {
  CString strCode;
  int nMarket = 0;
};

// Registered messages ("global_msg::<name>"), valid once the module is started.
extern ZYQUOTE_API UINT rsp_data;
extern ZYQUOTE_API UINT req_data;
extern ZYQUOTE_API UINT init_market;
extern ZYQUOTE_API UINT update_custom_market_list;
extern ZYQUOTE_API UINT update_stock;
extern ZYQUOTE_API UINT hide_info_box;
extern ZYQUOTE_API UINT comm_rsp_data;

extern "C" {
// 1 started (at once when already started), 0 failed. UI thread.
ZYQUOTE_API int InitZYQuoteDll();
// Nothing when not started; the connection must be stopped first. UI thread.
ZYQUOTE_API void ReleaseZYQuoteDll();
ZYQUOTE_API HINSTANCE GetZYQuoteDllHandle();
// Null before start and after release.
ZYQUOTE_API CQuoteComm* GetQuoteComm();
ZYQUOTE_API int IsTestMode();
// Lasts for the process: the connection then writes nothing.
ZYQUOTE_API void SetTestMode();
ZYQUOTE_API void DebugQuoteMemTrack();
// 1 when a configured market (the favourites skipped) holds the code; its id is stored.
ZYQUOTE_API int GetMarketInfo(st_stock_market_info* info);
// StockCheck first (the code rewritten to the configured code), then GetMarketInfo.
ZYQUOTE_API int GetMarketInfoEx(st_stock_market_info* info);
// code: a buffer of at least 20 bytes holding a code as the user sees it; 1 when an
// extension item shows it: the buffer gets the item's code (19 characters at most, a
// longer one is no match) and market the configuration's market type.
ZYQUOTE_API int StockCheck(char* code, unsigned int* market);
// Title of a K-line period (0 to 8, 9 custom in days or minutes); empty for others.
ZYQUOTE_API CString FormatKLineTitle(int period, int customUnit, int customCount);
}
