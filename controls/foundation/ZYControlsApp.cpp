#include "ZYControlsApp.h"

namespace ZYNS {

CZYControlsApp::CZYControlsApp() {}

BOOL CZYControlsApp::InitInstance() { return CWinApp::InitInstance(); }

int CZYControlsApp::ExitInstance() { return CWinApp::ExitInstance(); }

namespace {
CZYControlsApp theApp;
}  // namespace

CClientBroadcastMgr clibc_mgr;

}  // namespace ZYNS
