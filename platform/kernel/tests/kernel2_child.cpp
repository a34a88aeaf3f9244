// Child program of the kernel2 tests; its first argument names what it does.
#include <windows.h>
#include <plat/crash_safe.h>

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
  if (mode == "crashspawn" && argc >= 4) {
    // crashspawn <recorder> <out file>: the filter reads the local time and starts the
    // recorder ("args <out> 0 <time>") from strings made before the fault.
    static std::string s_rec = argv[2], s_out = argv[3], s_args = "args", s_code = "0";
    static char s_time[64];
    static char* s_argv[] = {s_rec.data(), s_args.data(), s_out.data(), s_code.data(), s_time, nullptr};
    plat::crash_prepare_local_time();
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG {
      SYSTEMTIME t;
      plat::crash_local_time(&t);
      // digits by hand: no stdio in the signal context
      int v[] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
      int w[] = {4, 2, 2, 2, 2, 2};
      char* o = s_time;
      for (int i = 0; i < 6; ++i)
        for (int k = w[i] - 1; k >= 0; --k) {
          int x = v[i];
          for (int j = 0; j < k; ++j) x /= 10;
          *o++ = (char)('0' + x % 10);
        }
      *o = 0;
      return plat::crash_spawn(s_rec.c_str(), s_argv) > 0 ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
    });
    volatile int* p = nullptr;
    *p = 1;
    return 0;
  }
  return 100;
}
