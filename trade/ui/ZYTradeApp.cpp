/*
 * Sets up the platform services before the base class's start-up; a failed step does not change
 * the TRUE that InitInstance returns.
 */
#include "ZYTradeApp.h"

#include <plat/afxcmn_richedit.h>
#include <plat/afxdisp_ole.h>
#include <plat/oleauto.h>

BEGIN_MESSAGE_MAP(CZYTradeApp, CWinApp)
END_MESSAGE_MAP()

CZYTradeApp::CZYTradeApp() : CWinApp("Kelvo") {}

BOOL CZYTradeApp::InitInstance() {
  AfxInitRichEdit2();
  AfxEnableControlContainer();
  CoInitialize(nullptr);
  CWinApp::InitInstance();
  return TRUE;
}

int CZYTradeApp::ExitInstance() { return CWinApp::ExitInstance(); }
