// The statement report dialog's registered message, sent by the print preview frame when it
// is destroyed (registered when the module loads).
#pragma once
#include <windows.h>

class CReportDlg {
 public:
  static UINT sm_uMsgPrintViewClose;
};
