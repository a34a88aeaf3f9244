// Child program of the crash handler tests, copied into a temporary program folder beside a
// stand-in Dumpora. Its first argument names what it does.
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "CrashHandler.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  InstallCrashHandler();
  if (mode == "file" && argc > 2) CCrashHandler::GetInstance().AddFile(argv[2]);
  if (mode == "later") {
    // another filter installed after the handler: it must not take over
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG {
      static const char text[] = "replaced\n";
      if (write(1, text, sizeof text - 1) < 0) return EXCEPTION_CONTINUE_SEARCH;
      return EXCEPTION_EXECUTE_HANDLER;
    });
  }
  if (mode == "twice") {
    // the second call (a fault while the first is handled) writes nothing
    const LONG first = CCrashHandler::CrashFilter(nullptr);
    const LONG second = CCrashHandler::CrashFilter(nullptr);
    printf("%ld %ld\n", static_cast<long>(first), static_cast<long>(second));
    return 0;
  }
  volatile int* p = nullptr;
  *p = 1;
  return 0;
}
