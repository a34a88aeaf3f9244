// Calls an unhandled-exception filter may make in the signal context the crash handling runs
// it in: they allocate nothing and take no lock (async-signal-safe).
#pragma once
#include "wintypes.h"

namespace plat {
// Takes the local zone's offset from UTC now (not in the signal context); crash_local_time
// applies the offset last taken (none before the first call).
void crash_prepare_local_time();
// The system clock's time with that offset, milliseconds included. Async-signal-safe.
void crash_local_time(SYSTEMTIME* out);
// Starts the program at the Linux path host_path with argv (null-terminated) and this
// process's environment, without waiting for it. The process id, or -1. Async-signal-safe:
// every string is prepared by the caller beforehand.
int crash_spawn(const char* host_path, char* const argv[]);
}  // namespace plat
