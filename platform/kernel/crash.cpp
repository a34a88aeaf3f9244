// Crash handling: SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT reach the unhandled-exception
// filter as an exception record, on an alternate stack; MiniDumpWriteDump writes our own
// text dump. Everything on the crash path is async-signal-safe (no allocation, no stdio).
#include <algorithm>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

#include <windows.h>

#include "plat/kfile.h"
#include "plat/kobject.h"

namespace {

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_pinned{false};
std::atomic<int> g_in_handler{0};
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

// The record of the fault being handled (one at a time: g_in_handler).
EXCEPTION_RECORD g_record;
CONTEXT g_context;
EXCEPTION_POINTERS g_pointers;

void handler(int sig, siginfo_t* si, void* uctx) {
  if (g_in_handler.fetch_add(1) != 0) {
    // A fault inside the filter, or two at once: the default action.
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  memset(&g_record, 0, sizeof(g_record));
  g_record.ExceptionCode = code_of(sig, si ? si->si_code : 0);
  g_record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  fill_context(&g_context, (const ucontext_t*)uctx);
  g_context.Signal = sig;
  g_context.SignalCode = si ? si->si_code : 0;
  g_record.ExceptionAddress = (PVOID)(uintptr_t)g_context.Rip;
  if (sig == SIGSEGV || sig == SIGBUS) {
    g_record.NumberParameters = 2;
    g_record.ExceptionInformation[0] = 0;  // read or write is not known here
    g_record.ExceptionInformation[1] = (ULONG_PTR)(si ? si->si_addr : nullptr);
  }
  g_pointers.ExceptionRecord = &g_record;
  g_pointers.ContextRecord = &g_context;
  LPTOP_LEVEL_EXCEPTION_FILTER f = g_filter.load();
  LONG r = f ? f(&g_pointers) : EXCEPTION_CONTINUE_SEARCH;
  if (r == EXCEPTION_EXECUTE_HANDLER) _exit((int)g_record.ExceptionCode);
  // Continue-search, and continue-execution too (a fault retried would fault again):
  // the signal's default action once the handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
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
  struct sigaction sa{};
  sa.sa_sigaction = handler;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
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
