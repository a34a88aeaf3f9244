// Child of the crash-handler tests.
//   crash <folder> <name|-> <report program> <argument|->   installs the handler and faults
//   <a|b|dump path> ...   as the report program: records its arguments in <dump path>.args
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "DebugTool.h"

int main(int argc, char** argv) {
  if (argc >= 6 && strcmp(argv[1], "crash") == 0) {
    auto opt = [](const char* s) -> const char* { return strcmp(s, "-") == 0 ? nullptr : s; };
    ZYNS::InstallException(argv[2], opt(argv[3]), argv[4], opt(argv[5]));
    volatile int* p = nullptr;
    *p = 1;
    return 3;
  }
  if (argc >= 2 && strchr(argv[1], '|')) {
    std::string text = argv[1];
    std::string dump = text.substr(text.rfind('|') + 1);
    FILE* f = fopen((dump + ".args").c_str(), "wb");
    if (!f) return 1;
    for (int i = 1; i < argc; i++) fprintf(f, "%s\n", argv[i]);
    fclose(f);
    return 0;
  }
  return 2;
}
