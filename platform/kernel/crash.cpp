// Crash handling: SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT reach the unhandled-exception
// filter as an exception record, on an alternate stack; MiniDumpWriteDump writes our own
// text dump. Everything on the crash path is async-signal-safe (no allocation, no stdio),
// and so are the local time and the prepared program start offered to crash filters.
#include <algorithm>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <string>

#include <windows.h>

#include "plat/civil.h"
#include "plat/kfile.h"
#include "plat/kobject.h"
#include "plat/textconv.h"

extern char** environ;

namespace {

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_pinned{false};
std::atomic<int> g_in_handler{0};  // faults being handled on the handling thread
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

DWORD code_of(int sig, int si_code) {
  switch (sig) {
    case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS: return si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL: return si_code == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (si_code) {
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
        default: return EXCEPTION_INT_DIVIDE_BY_ZERO;
      }
    case SIGABRT: return STATUS_FATAL_APP_EXIT;
    default: return EXCEPTION_NONCONTINUABLE;
  }
}

void fill_context(CONTEXT* c, const ucontext_t* uc) {
  memset(c, 0, sizeof(*c));
#if defined(__x86_64__)
  const greg_t* g = uc->uc_mcontext.gregs;
  c->Rax = (DWORD64)g[REG_RAX];
  c->Rbx = (DWORD64)g[REG_RBX];
  c->Rcx = (DWORD64)g[REG_RCX];
  c->Rdx = (DWORD64)g[REG_RDX];
  c->Rsi = (DWORD64)g[REG_RSI];
  c->Rdi = (DWORD64)g[REG_RDI];
  c->Rbp = (DWORD64)g[REG_RBP];
  c->Rsp = (DWORD64)g[REG_RSP];
  c->R8 = (DWORD64)g[REG_R8];
  c->R9 = (DWORD64)g[REG_R9];
  c->R10 = (DWORD64)g[REG_R10];
  c->R11 = (DWORD64)g[REG_R11];
  c->R12 = (DWORD64)g[REG_R12];
  c->R13 = (DWORD64)g[REG_R13];
  c->R14 = (DWORD64)g[REG_R14];
  c->R15 = (DWORD64)g[REG_R15];
  c->Rip = (DWORD64)g[REG_RIP];
  c->EFlags = (DWORD)g[REG_EFL];
#else
  (void)uc;
#endif
}

// Faults are handled one thread at a time; on that thread a fault inside the filter goes
// to the filter installed then (a filter that put its predecessor back hands the second
// fault to it), up to kMaxDepth faults deep; deeper, the default action.
constexpr int kMaxDepth = 2;
struct Fault {
  EXCEPTION_RECORD record;
  CONTEXT context;
  EXCEPTION_POINTERS pointers;
};
Fault g_faults[kMaxDepth];
std::atomic<pid_t> g_handling_tid{0};  // the thread handling faults, 0 when none

void default_action(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

// Another thread handles a fault: wait for it, as it ends the process; false when it has
// not done so within a minute (its filter may wait for this thread).
bool take_handling(pid_t self) {
  for (int waited_ms = 0; waited_ms < 60000; ++waited_ms) {
    pid_t expected = 0;
    if (g_handling_tid.compare_exchange_strong(expected, self) || expected == self) return true;
    struct timespec ts = {0, 1000000};
    nanosleep(&ts, nullptr);
  }
  return false;
}

void handler(int sig, siginfo_t* si, void* uctx) {
  pid_t self = (pid_t)syscall(SYS_gettid);
  if (!take_handling(self)) {
    default_action(sig);
    return;
  }
  int depth = g_in_handler.fetch_add(1);
  if (depth >= kMaxDepth) {
    default_action(sig);
    return;
  }
  Fault& f = g_faults[depth];
  memset(&f.record, 0, sizeof(f.record));
  f.record.ExceptionCode = code_of(sig, si ? si->si_code : 0);
  f.record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  fill_context(&f.context, (const ucontext_t*)uctx);
  f.context.Signal = sig;
  f.context.SignalCode = si ? si->si_code : 0;
  f.record.ExceptionAddress = (PVOID)(uintptr_t)f.context.Rip;
  if (sig == SIGSEGV || sig == SIGBUS) {
    f.record.NumberParameters = 2;
    f.record.ExceptionInformation[0] = 0;  // read or write is not known here
    f.record.ExceptionInformation[1] = (ULONG_PTR)(si ? si->si_addr : nullptr);
  }
  f.pointers.ExceptionRecord = &f.record;
  f.pointers.ContextRecord = &f.context;
  LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
  LONG r = filter ? filter(&f.pointers) : EXCEPTION_CONTINUE_SEARCH;
  if (r == EXCEPTION_EXECUTE_HANDLER) _exit((int)f.record.ExceptionCode);
  // Continue-search, and continue-execution too (a fault retried would fault again):
  // the signal's default action once the handler returns.
  default_action(sig);
}

// One alternate signal stack per thread, so that a stack overflow can still be reported.
struct AltStack {
  void* mem = nullptr;
  size_t size = 64 * 1024;
  AltStack() {
    mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mem == MAP_FAILED) {
      mem = nullptr;
      return;
    }
    stack_t ss{};
    ss.ss_sp = mem;
    ss.ss_size = size;
    sigaltstack(&ss, nullptr);
  }
  ~AltStack() {
    if (!mem) return;
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(mem, size);
  }
};

void install() {
  bool expected = false;
  if (!g_installed.compare_exchange_strong(expected, true)) return;
  // backtrace() loads its unwinder on first use; do that now, not in the handler.
  void* warm[4];
  backtrace(warm, 4);
  plat::crash_prepare_thread();
  plat::crash_prepare_local_time();
  struct sigaction sa{};
  sa.sa_sigaction = handler;
  // SA_NODEFER: a fault inside the filter must reach the handler again.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

// ---- async-signal-safe writing
struct Out {
  int fd;
  bool ok = true;
  char buf[512];
  size_t n = 0;
  void flush() {
    size_t off = 0;
    while (off < n) {
      ssize_t w = write(fd, buf + off, n - off);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      off += (size_t)w;
    }
    n = 0;
  }
  void put(const char* s) {
    while (*s) {
      if (n == sizeof(buf)) flush();
      buf[n++] = *s++;
    }
  }
  void hex(uint64_t v, int digits = 16) {
    char t[17];
    for (int i = digits - 1; i >= 0; --i) {
      t[i] = "0123456789abcdef"[v & 15];
      v >>= 4;
    }
    t[digits] = 0;
    put(t);
  }
  void dec(int64_t v) {
    char t[24];
    int i = 23;
    t[i] = 0;
    bool neg = v < 0;
    uint64_t u = neg ? (uint64_t)(-(v + 1)) + 1 : (uint64_t)v;
    do {
      t[--i] = (char)('0' + u % 10);
      u /= 10;
    } while (u);
    if (neg) t[--i] = '-';
    put(t + i);
  }
  void reg(const char* name, uint64_t v) {
    put(name);
    put("=");
    hex(v);
    put(" ");
  }
};

}  // namespace

namespace plat {
void pin_unhandled_exception_filter() { g_pinned = true; }
void crash_prepare_thread() { thread_local AltStack alt; }
}  // namespace plat

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  install();
  if (g_pinned) return nullptr;
  return g_filter.exchange(filter);
}

LONG UnhandledExceptionFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

BOOL MiniDumpWriteDump(HANDLE, DWORD pid, HANDLE file, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION exc,
                       PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION) {
  if (pid != (DWORD)getpid()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto io = plat::kernel_handle_as<plat::IoObject>(file);
  int fd = io ? io->fd() : -1;
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Out o{fd};
  o.put("KWTR-DUMP 1\npid ");
  o.dec(getpid());
  o.put("\nthread ");
  o.dec(exc ? (int64_t)exc->ThreadId : (int64_t)syscall(SYS_gettid));
  o.put("\n");
  const EXCEPTION_POINTERS* ep = exc ? exc->ExceptionPointers : nullptr;
  if (ep && ep->ExceptionRecord) {
    const EXCEPTION_RECORD* r = ep->ExceptionRecord;
    o.put("exception ");
    o.hex(r->ExceptionCode, 8);
    o.put(" address ");
    o.hex((uint64_t)(uintptr_t)r->ExceptionAddress);
    if (r->NumberParameters >= 2) {
      o.put(" fault ");
      o.hex(r->ExceptionInformation[1]);
    }
    o.put("\n");
  }
  if (ep && ep->ContextRecord) {
    const CONTEXT* c = ep->ContextRecord;
    o.put("signal ");
    o.dec(c->Signal);
    o.put(" code ");
    o.dec(c->SignalCode);
    o.put("\nregisters ");
    o.reg("rip", c->Rip);
    o.reg("rsp", c->Rsp);
    o.reg("rbp", c->Rbp);
    o.reg("rax", c->Rax);
    o.reg("rbx", c->Rbx);
    o.reg("rcx", c->Rcx);
    o.reg("rdx", c->Rdx);
    o.reg("rsi", c->Rsi);
    o.reg("rdi", c->Rdi);
    o.put("\n          ");
    o.reg("r8", c->R8);
    o.reg("r9", c->R9);
    o.reg("r10", c->R10);
    o.reg("r11", c->R11);
    o.reg("r12", c->R12);
    o.reg("r13", c->R13);
    o.reg("r14", c->R14);
    o.reg("r15", c->R15);
    o.reg("eflags", c->EFlags);
    o.put("\n");
  }
  o.put("stack\n");
  o.flush();
  void* frames[64];
  int n = backtrace(frames, 64);
  for (int i = 0; i < n; ++i) {
    o.put("  ");
    o.hex((uint64_t)(uintptr_t)frames[i]);
    o.put("\n");
  }
  o.flush();
  backtrace_symbols_fd(frames, n, fd);
  o.put("modules\n");
  o.flush();
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0) {
    char b[4096];
    ssize_t r;
    while ((r = read(maps, b, sizeof(b))) > 0 || (r < 0 && errno == EINTR)) {
      if (r <= 0) continue;
      o.n = 0;
      for (ssize_t k = 0; k < r; ++k) {
        if (o.n == sizeof(o.buf)) o.flush();
        o.buf[o.n++] = b[k];
      }
      o.flush();
    }
    close(maps);
  }
  o.put("end\n");
  o.flush();
  if (!o.ok) {
    SetLastError(29);  // ERROR_WRITE_FAULT
    return FALSE;
  }
  return TRUE;
}

// A software exception: the unhandled-exception filter sees it as it would see a fault;
// EXCEPTION_CONTINUE_EXECUTION resumes after the call unless the exception is
// non-continuable, everything else ends the process with the exception code.
void RaiseException(DWORD code, DWORD flags, DWORD nargs, const ULONG_PTR* args) {
  EXCEPTION_RECORD rec{};
  rec.ExceptionCode = code;
  rec.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
  rec.ExceptionAddress = __builtin_return_address(0);
  rec.NumberParameters = std::min<DWORD>(nargs, EXCEPTION_MAXIMUM_PARAMETERS);
  for (DWORD i = 0; args && i < rec.NumberParameters; ++i) rec.ExceptionInformation[i] = args[i];
  CONTEXT ctx{};
  ctx.Rip = (DWORD64)(uintptr_t)rec.ExceptionAddress;
  EXCEPTION_POINTERS ptrs{&rec, &ctx};
  LPTOP_LEVEL_EXCEPTION_FILTER f = g_filter.load();
  LONG r = f ? f(&ptrs) : EXCEPTION_CONTINUE_SEARCH;
  if (r == EXCEPTION_CONTINUE_EXECUTION && !(rec.ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return;
  _exit((int)code);
}

// ---- services for crash filters: local time and a prepared program start, both
// async-signal-safe.
namespace {

// The zone offset from `from` (seconds since 1970, UTC) until the next span's start.
struct ZoneSpan {
  int64_t from;
  int32_t offset;
};
constexpr int kZoneSpans = 16;
struct ZoneTable {
  ZoneSpan spans[kZoneSpans];
  int count = 0;
};
// Two tables: preparation fills the one not in use, then switches.
ZoneTable g_zones[2];
std::atomic<int> g_zone_current{-1};
std::mutex g_zone_prepare;

int32_t zone_offset_at(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  return (int32_t)tm.tm_gmtoff;
}

// What every prepared start shares, made once outside the filter: default signal handling,
// an empty mask, only descriptors 0 to 2, and the GBK table for the arguments, which
// reach the program in UTF-8 as CreateProcess gives them.
posix_spawnattr_t g_spawn_attr;
posix_spawn_file_actions_t g_spawn_files;
std::once_flag g_spawn_once;
constexpr int kGbkTrails = 0xFF - 0x40;                // trail bytes 0x40..0xFE
uint16_t g_gbk_pairs[(0xFF - 0x81) * kGbkTrails];    // lead 0x81..0xFE; 0: not a character
uint16_t g_gbk_0x80;

void prepare_gbk_table() {
  // One conversion of every pair, each followed by a line feed, then read back per line.
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      all += (char)lead;
      all += (char)trail;
      all += '\n';
    }
  all += "\x80\n";
  std::u16string u = plat::gbk_to_utf16(all);
  size_t pos = 0, k = 0;
  auto next = [&]() -> uint16_t {
    size_t end = u.find(u'\n', pos);
    if (end == std::u16string::npos) end = u.size();
    uint16_t c = (end - pos == 1 && u[pos] != u'?') ? (uint16_t)u[pos] : 0;
    pos = end + 1;
    return c;
  };
  for (; k < sizeof(g_gbk_pairs) / sizeof(g_gbk_pairs[0]); ++k) g_gbk_pairs[k] = next();
  g_gbk_0x80 = next();
}

void prepare_start_once() {
  posix_spawnattr_init(&g_spawn_attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&g_spawn_attr, &all);
  posix_spawnattr_setsigmask(&g_spawn_attr, &none);
  posix_spawnattr_setflags(&g_spawn_attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_init(&g_spawn_files);
  posix_spawn_file_actions_addclosefrom_np(&g_spawn_files, 3);
  prepare_gbk_table();
}

// GBK -> UTF-8 into out (cap bytes, terminated); false when it does not fit.
// A byte that is no character becomes '?', as the layer's conversions do.
bool gbk_to_utf8_into(const char* s, char* out, size_t cap) {
  size_t n = 0;
  auto put = [&](uint16_t c) {
    char b[3];
    size_t k = 0;
    if (c < 0x80) {
      b[k++] = (char)c;
    } else if (c < 0x800) {
      b[k++] = (char)(0xC0 | (c >> 6));
      b[k++] = (char)(0x80 | (c & 0x3F));
    } else {
      b[k++] = (char)(0xE0 | (c >> 12));
      b[k++] = (char)(0x80 | ((c >> 6) & 0x3F));
      b[k++] = (char)(0x80 | (c & 0x3F));
    }
    if (n + k >= cap) return false;
    memcpy(out + n, b, k);
    n += k;
    return true;
  };
  for (const unsigned char* p = (const unsigned char*)s; *p;) {
    uint16_t c = '?';
    if (*p < 0x80) {
      c = *p++;
    } else if (*p == 0x80) {
      c = g_gbk_0x80 ? g_gbk_0x80 : '?';
      ++p;
    } else if (*p <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE) {
      uint16_t u = g_gbk_pairs[(p[0] - 0x81) * kGbkTrails + (p[1] - 0x40)];
      if (u) {
        c = u;
        p += 2;
      } else {
        ++p;
      }
    } else {
      ++p;
    }
    if (!put(c)) return false;
  }
  out[n] = 0;
  return true;
}

}  // namespace

void plat::crash_prepare_local_time() {
  std::lock_guard<std::mutex> lk(g_zone_prepare);
  int cur = g_zone_current.load();
  ZoneTable& t = g_zones[cur == 0 ? 1 : 0];
  time_t now = time(nullptr);
  int32_t off = zone_offset_at(now);
  t.count = 0;
  t.spans[t.count++] = {INT64_MIN, off};
  // Day by day over the coming 400 days; each change found to the second.
  time_t prev = now;
  for (int day = 1; day <= 400 && t.count < kZoneSpans; ++day) {
    time_t at = now + (time_t)day * 86400;
    int32_t o = zone_offset_at(at);
    if (o != off) {
      time_t lo = prev, hi = at;  // off at lo, o at hi
      while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        (zone_offset_at(mid) == off ? lo : hi) = mid;
      }
      t.spans[t.count++] = {(int64_t)hi, o};
      off = o;
    }
    prev = at;
  }
  g_zone_current.store(cur == 0 ? 1 : 0);
}

void plat::crash_local_time(SYSTEMTIME* st) {
  if (!st) return;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  int64_t secs = (int64_t)ts.tv_sec;
  int32_t off = 0;
  int cur = g_zone_current.load();
  if (cur >= 0) {
    const ZoneTable& t = g_zones[cur];
    for (int i = 0; i < t.count && t.spans[i].from <= secs; ++i) off = t.spans[i].offset;
  }
  int64_t local = secs + off;
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t rest = local - days * 86400;
  int64_t y;
  unsigned m, d;
  plat::civil_from_days(days, y, m, d);
  st->wYear = (WORD)y;
  st->wMonth = (WORD)m;
  st->wDay = (WORD)d;
  st->wDayOfWeek = (WORD)(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  st->wHour = (WORD)(rest / 3600);
  st->wMinute = (WORD)(rest / 60 % 60);
  st->wSecond = (WORD)(rest % 60);
  st->wMilliseconds = (WORD)(ts.tv_nsec / 1000000);
}

BOOL plat::crash_prepare_program(LPCSTR program, CrashProgram* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  out->path[0] = 0;
  std::string host = plat::program_host_path(program);
  if (host.empty() || host.size() >= sizeof(out->path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::call_once(g_spawn_once, prepare_start_once);
  memcpy(out->path, host.c_str(), host.size() + 1);
  return TRUE;
}

DWORD plat::crash_start_program(const CrashProgram& program, const char* arguments) {
  if (!program.path[0]) return 0;
  // argv[0] is the program; the rest comes from the arguments by the command-line rules.
  // Kept small: the filter runs on the alternate signal stack.
  char text[4096], words[4096], utf8[6144];
  char* argv[128];
  const char* args = arguments ? arguments : "";
  size_t len = strlen(args);
  if (len + 3 > sizeof(text)) return 0;
  text[0] = 'x';
  text[1] = ' ';
  memcpy(text + 2, args, len + 1);
  size_t n = plat::split_command_line(std::string_view(text, len + 2), words, sizeof(words), argv, 128);
  if (n == 0) return 0;
  argv[0] = const_cast<char*>(program.path);
  size_t used = 0;
  for (size_t i = 1; i < n; ++i) {
    if (!gbk_to_utf8_into(argv[i], utf8 + used, sizeof(utf8) - used)) return 0;
    argv[i] = utf8 + used;
    used += strlen(argv[i]) + 1;
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, program.path, &g_spawn_files, &g_spawn_attr, argv, environ) != 0) return 0;
  return (DWORD)pid;
}
