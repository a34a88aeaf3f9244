// Patchel1: the updater program. Its objects are made in this order when it loads: the
// application, the update environment (with the crash-dump filter), the registered
// download message and the update configuration.
#include <windows.h>

#include <string>

#include "InetSession.h"
#include "Patchel1.h"
#include "UpdEnv.h"

CPatchel1App theApp;
CUpdateEnv g_updEnv;
UINT CInetSession::sm_uMsg = RegisterWindowMessageA("CInetSession::sm_uMsg");
CUpdateConfig g_updConfig;

int main(int argc, char** argv) {
  // the command line as the system hands it to a Windows program: the arguments after the
  // program's name, blank-separated
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, cmdLine.data(), SW_SHOWNORMAL);
}
