// KWTR, the main program: the framework's entry with the command line as the system hands it
// to a Windows program (the arguments after the program's name, blank-separated).
#include <windows.h>

#include <string>

#include "KWTR.h"

int main(int argc, char** argv) {
  // the application object lives in the core library; naming it here links it in
  if (AfxGetApp() != &theApp) return -1;
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, cmdLine.data(), SW_SHOWNORMAL);
}
