// Clock reading and process start for the crash filter's signal context: integer
// arithmetic on the system clock and vfork/execve, nothing else.
#include "plat/crash_safe.h"

#include "plat/module.h"
#include "windows.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

extern char** environ;

namespace {
std::atomic<long> g_zone_offset{0};  // seconds east of UTC

// Days since 1970-01-01 to year, month (1-12), day (1-31), proleptic Gregorian.
void civil_from_days(long z, int* y, int* m, int* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = (int)(doy - (153 * mp + 2) / 5 + 1);
  *m = (int)(mp < 10 ? mp + 3 : mp - 9);
  *y = (int)(yoe + era * 400 + (*m <= 2 ? 1 : 0));
}
// Found by name, as a crash handler that pins its filter looks it up.
struct Register {
  Register() {
    plat::register_system_export("kernel32", "SetUnhandledExceptionFilter", (void*)&SetUnhandledExceptionFilter);
  }
} g_register;
}  // namespace

namespace plat {

void crash_prepare_local_time() {
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) g_zone_offset = local.tm_gmtoff;
}

void crash_local_time(SYSTEMTIME* out) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const long t = (long)ts.tv_sec + g_zone_offset.load();
  long days = t / 86400, secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  int y, m, d;
  civil_from_days(days, &y, &m, &d);
  out->wYear = (WORD)y;
  out->wMonth = (WORD)m;
  out->wDay = (WORD)d;
  out->wDayOfWeek = (WORD)((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  out->wHour = (WORD)(secs / 3600);
  out->wMinute = (WORD)(secs / 60 % 60);
  out->wSecond = (WORD)(secs % 60);
  out->wMilliseconds = (WORD)(ts.tv_nsec / 1000000);
}

int crash_spawn(const char* host_path, char* const argv[]) {
  if (!host_path || !argv) return -1;
  pid_t pid = vfork();
  if (pid == 0) {
    execve(host_path, argv, environ);
    _exit(127);
  }
  return pid > 0 ? (int)pid : -1;
}

}  // namespace plat
