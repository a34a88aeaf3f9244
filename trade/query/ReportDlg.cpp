#include "ReportDlg.h"

UINT CReportDlg::sm_uMsgPrintViewClose = ::RegisterWindowMessageA("CReportDlg::sm_uMsgPrintViewClose");
