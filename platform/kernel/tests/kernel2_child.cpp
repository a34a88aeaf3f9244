// Child program of the kernel2 tests; its first argument names what it does.
#include <windows.h>
#include <unistd.h>

#include "plat/textconv.h"
#include "child_marker.h"

#include <cerrno>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

std::string g_marker;

LONG crash_filter(EXCEPTION_POINTERS* ep) {
  FILE* f = fopen(g_marker.c_str(), "w");
  if (f) {
    fprintf(f, "%08X %d\n", ep->ExceptionRecord->ExceptionCode, ep->ContextRecord->Signal);
    fclose(f);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

void write_marker(const char* text) { zytest::append_marker(g_marker, text); }

LONG previous_filter(EXCEPTION_POINTERS* ep) { return zytest::mark_previous(g_marker, ep); }

plat::CrashProgram g_program;
std::string g_program_args;

int recurse(int n) {
  volatile char pad[4096];
  pad[0] = (char)n;
  if (n == -1) return 0;  // never: keeps the compiler from calling this endless
  return recurse(n + 1) + pad[0];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  if (mode == "args" && argc >= 4) {
    // args <out file> <exit code> <arg>...: writes each argument and a NUL.
    FILE* f = fopen(argv[2], "wb");
    if (!f) return 101;
    for (int i = 4; i < argc; ++i) fwrite(argv[i], 1, strlen(argv[i]) + 1, f);
    fclose(f);
    return atoi(argv[3]);
  }
  if (mode == "sleep") {
    Sleep(60000);
    return 0;
  }
  if (mode == "mutex" && argc >= 4) {
    // mutex <name> <hold ms>: exit code 1 when the name existed, 0 when new.
    HANDLE h = CreateMutexA(nullptr, FALSE, argv[2]);
    if (!h) return 2;
    int existed = GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
    Sleep((DWORD)atoi(argv[3]));
    return existed;
  }
  if (mode == "nested" && argc >= 3) {
    // nested <marker>: the filter puts the previous one back and faults again.
    g_marker = argv[2];
    SetUnhandledExceptionFilter(previous_filter);
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG {
      write_marker("first\n");
      SetUnhandledExceptionFilter(previous_filter);
      volatile int* q = nullptr;
      *q = 2;
      return EXCEPTION_EXECUTE_HANDLER;
    });
    volatile int* p = nullptr;
    *p = 1;
    return 0;
  }
  if (mode == "start" && argc >= 4) {
    // start <program> <arguments>: the filter starts the program prepared before the fault
    // and exits with 7 when it was started.
    if (!plat::crash_prepare_program(argv[2], &g_program)) return 3;
    g_program_args = plat::utf8_to_gbk(argv[3]);  // argv comes in UTF-8
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG {
      if (plat::crash_start_program(g_program, g_program_args.c_str()) != 0) _exit(7);
      return EXCEPTION_EXECUTE_HANDLER;
    });
    volatile int* p = nullptr;
    *p = 1;
    return 0;
  }
  if (mode == "invalid" && argc >= 4) {
    // invalid <marker> handler|default|pinned: a printf with a null format.
    g_marker = argv[2];
    std::string how = argv[3];
    if (how == "handler") {
      _set_invalid_parameter_handler([](const WCHAR*, const WCHAR*, const WCHAR*, unsigned, uintptr_t) {
        write_marker("handler\n");
      });
    } else {
      SetUnhandledExceptionFilter(crash_filter);
      if (how == "pinned") plat::pin_unhandled_exception_filter();
    }
    errno = 0;
    int r = _tprintf(nullptr);
    char t[64];
    snprintf(t, sizeof t, "returned %d %d\n", r, errno == EINVAL ? 1 : 0);
    write_marker(t);
    return 0;
  }
  if (mode == "crash" && argc >= 5) {
    // crash <dump file> <marker file> segv|abort|fpe: the filter writes the marker and the dump.
    g_marker = argv[3];
    std::string dump = argv[2];
    static std::string s_dump;
    s_dump = dump;
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* ep) -> LONG {
      HANDLE f = CreateFileA(s_dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION mi{GetCurrentThreadId(), ep, FALSE};
        MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), f, MiniDumpNormal, &mi, nullptr, nullptr);
        CloseHandle(f);
      }
      return crash_filter(ep);
    });
    std::string how = argv[4];
    if (how == "abort") abort();
    if (how == "fpe") raise(SIGFPE);
    if (how == "overflow") return recurse(1);
    volatile int* p = nullptr;
    *p = 1;
    return 0;
  }
  return 100;
}
