// KWTR, the main program: the framework's entry with the command line as the system hands it
// to a Windows program (the arguments after the program's name, blank-separated).
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  std::string cmdLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, cmdLine.data(), SW_SHOWNORMAL);
}
