// The quote module's exported interface: start and release, the connection, test mode,
// the registered messages and the small helpers.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "ZYQuoteDef.h"

class CQuoteComm;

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
// Title of a K-line period (0 to 8, 9 custom in days or minutes); empty for others.
ZYQUOTE_API CString FormatKLineTitle(int period, int customUnit, int customCount);
}
