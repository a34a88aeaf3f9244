// Processes: CreateProcess, ShellExecute(Ex) and WinExec start programs with posix_spawn
// (never through a shell), with the Windows command-line rules turned into argv. Process
// handles are waitable kernel objects; a reaper thread per child collects its exit.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "plat/kfile.h"
#include "plat/kobject.h"
#include "plat/paths.h"
#include "plat/textconv.h"

extern char** environ;

namespace {
constexpr DWORD kErrorNoAssociation = 1155;  // ERROR_NO_ASSOCIATION
constexpr DWORD kErrorBadLength = 24;        // ERROR_BAD_LENGTH
}  // namespace

namespace plat {

namespace {
// A GBK lead byte followed by a valid trail byte (0x40..0xFE but 0x7F) at s[i]?
bool gbk_pair(std::string_view s, size_t i) {
  if (i + 1 >= s.size() || !is_gbk_lead((unsigned char)s[i])) return false;
  unsigned char t = (unsigned char)s[i + 1];
  return t >= 0x40 && t <= 0xFE && t != 0x7F;
}

// The command-line rules once, for any output: out.begin() starts an argument,
// out.put(c) adds a byte to it, out.end() closes it.
template <class Out>
void split_command_line_to(std::string_view s, Out& out) {
  size_t i = 0, n = s.size();
  auto blank = [&](size_t k) { return s[k] == ' ' || s[k] == '\t'; };  // only these separate
  while (i < n && blank(i)) ++i;
  if (i >= n) return;
  // The program name: quotes group, backslashes are plain.
  out.begin();
  if (s[i] == '"') {
    ++i;
    while (i < n && s[i] != '"') out.put(s[i++]);
    if (i < n) ++i;
  } else {
    while (i < n && !blank(i)) out.put(s[i++]);
  }
  out.end();
  for (;;) {
    while (i < n && blank(i)) ++i;
    if (i >= n) break;
    out.begin();
    bool quoted = false;
    while (i < n) {
      unsigned char c = (unsigned char)s[i];
      if (!quoted && blank(i)) break;
      if (gbk_pair(s, i)) {  // a trail byte may look like '\\'
        out.put(s[i]);
        out.put(s[i + 1]);
        i += 2;
        continue;
      }
      if (c == '\\') {
        size_t k = i;
        while (k < n && s[k] == '\\') ++k;
        size_t count = k - i;
        if (k < n && s[k] == '"') {
          for (size_t b = 0; b < count / 2; ++b) out.put('\\');
          if (count % 2) {
            out.put('"');
            i = k + 1;
          } else {
            i = k;  // the quote is handled below
          }
        } else {
          for (size_t b = 0; b < count; ++b) out.put('\\');
          i = k;
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && s[i + 1] == '"') {  // "" inside quotes: a literal quote
          out.put('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      out.put(s[i++]);
    }
    out.end();
  }
}

struct VectorArgs {
  std::vector<std::string> v;
  void begin() { v.emplace_back(); }
  void put(char c) { v.back() += c; }
  void end() {}
};

// Into caller's storage, for the crash path: no allocation.
struct BufferArgs {
  char* buf;
  size_t cap, used = 0;
  char** argv;
  size_t max_args, count = 0;
  bool ok = true;
  void begin() {
    if (count + 1 >= max_args || used >= cap) {
      ok = false;
      return;
    }
    argv[count++] = buf + used;
  }
  void put(char c) {
    if (!ok) return;
    if (used + 1 >= cap) {
      ok = false;
      return;
    }
    buf[used++] = c;
  }
  void end() {
    if (!ok) return;
    buf[used++] = 0;
  }
};
}  // namespace

std::vector<std::string> split_command_line(std::string_view s) {
  VectorArgs out;
  split_command_line_to(s, out);
  return std::move(out.v);
}

size_t split_command_line(std::string_view s, char* buf, size_t cap, char** argv, size_t max_args) {
  if (!buf || !argv || max_args == 0) return 0;
  BufferArgs out{buf, cap, 0, argv, max_args};
  split_command_line_to(s, out);
  if (!out.ok) return 0;
  argv[out.count] = nullptr;
  return out.count;
}

std::string quote_argument(std::string_view a) {
  if (!a.empty() && a.find_first_of(" \t\n\"") == std::string_view::npos) return std::string(a);
  std::string r = "\"";
  size_t bs = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (gbk_pair(a, i)) {  // one character: its trail byte is no backslash
      r.append(bs, '\\');
      bs = 0;
      r += c;
      r += a[++i];
      continue;
    }
    if (c == '\\') {
      ++bs;
      continue;
    }
    if (c == '"') {
      r.append(bs * 2 + 1, '\\');
    } else {
      r.append(bs, '\\');
    }
    bs = 0;
    r += c;
  }
  r.append(bs * 2, '\\');
  r += '"';
  return r;
}

}  // namespace plat

namespace {

DWORD exit_code_of_status(int st) {
  if (WIFEXITED(st)) return (DWORD)WEXITSTATUS(st);
  if (WIFSIGNALED(st)) {
    switch (WTERMSIG(st)) {
      case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
      case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
      case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
      case SIGFPE: return EXCEPTION_INT_DIVIDE_BY_ZERO;
      case SIGABRT: return 3;
      default: return 1;
    }
  }
  return 1;
}

class ProcessObj : public plat::Waitable {
 public:
  int kind() const override { return plat::KOBJ_PROCESS; }
  bool signaled_locked(DWORD) const override { return exited; }

  pid_t pid = 0;
  bool child = false;
  bool exited = false;       // guarded by wait_mutex()
  DWORD exit_code = STILL_ACTIVE;
  bool terminated = false;   // by TerminateProcess
  DWORD terminate_code = 0;

  void set_exited(DWORD code) {
    std::lock_guard<std::mutex> lk(plat::wait_mutex());
    exited = true;
    exit_code = terminated ? terminate_code : code;
    wake_waiters_locked();
  }
};

std::mutex g_children_m;
std::map<pid_t, std::weak_ptr<ProcessObj>>& children() {
  static auto* m = new std::map<pid_t, std::weak_ptr<ProcessObj>>;
  return *m;
}

void start_reaper(const std::shared_ptr<ProcessObj>& p) {
  std::thread([p] {
    int st = 0;
    pid_t r;
    do r = waitpid(p->pid, &st, 0);
    while (r < 0 && errno == EINTR);
    p->set_exited(r == p->pid ? exit_code_of_status(st) : 1);
    std::lock_guard<std::mutex> lk(g_children_m);
    children().erase(p->pid);
  }).detach();
}

// Watches a process that is not our child until it ends.
void start_watcher(const std::shared_ptr<ProcessObj>& p) {
  std::weak_ptr<ProcessObj> w = p;
  pid_t pid = p->pid;
  std::thread([w, pid] {
    int pfd = (int)syscall(SYS_pidfd_open, pid, 0);
    for (;;) {
      if (w.expired()) break;
      bool gone;
      if (pfd >= 0) {
        pollfd f{pfd, POLLIN, 0};
        gone = poll(&f, 1, 200) > 0;
      } else {
        usleep(100 * 1000);
        gone = kill(pid, 0) != 0 && errno == ESRCH;
      }
      if (gone) {
        if (auto p = w.lock()) p->set_exited(0);
        break;
      }
    }
    if (pfd >= 0) close(pfd);
  }).detach();
}

bool is_current(HANDLE h) { return h == (HANDLE)(LONG_PTR)-1; }

std::shared_ptr<ProcessObj> process_of(HANDLE h) { return plat::kernel_handle_as<ProcessObj>(h); }

std::string self_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  std::string s = buf;
  return s.substr(0, s.rfind('/'));
}

bool is_exec_file(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

// Finds the program of a command: a path (Windows or Linux form), else the program
// folder, the current folder, then PATH; "X.exe" also finds "X".
std::string find_program(const std::string& name_gbk) {
  if (name_gbk.empty()) return "";
  bool has_sep = name_gbk.find('\\') != std::string::npos || name_gbk.find('/') != std::string::npos ||
                 (name_gbk.size() > 1 && name_gbk[1] == ':');
  if (has_sep) {
    std::string p = plat::to_host_path(name_gbk, true);
    if (is_exec_file(p)) return p;
    p = plat::to_host_path(name_gbk + ".exe", true);
    return is_exec_file(p) ? p : "";
  }
  std::string u = plat::gbk_to_utf8(name_gbk);
  std::vector<std::string> names = {u};
  if (u.size() > 4 && strcasecmp(u.c_str() + u.size() - 4, ".exe") == 0) names.push_back(u.substr(0, u.size() - 4));
  std::vector<std::string> dirs = {self_dir(), "."};
  const char* path = getenv("PATH");
  std::string ps = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  while (i <= ps.size()) {
    size_t j = ps.find(':', i);
    if (j == std::string::npos) j = ps.size();
    if (j > i) dirs.push_back(ps.substr(i, j - i));
    i = j + 1;
  }
  for (auto& d : dirs)
    for (auto& n : names) {
      std::string p = d + "/" + n;
      if (is_exec_file(p)) return p;
    }
  return "";
}

struct Started {
  std::shared_ptr<ProcessObj> proc;
  DWORD error = 0;
};

Started spawn(const std::string& prog, const std::vector<std::string>& args_gbk, const char* cwd_gbk, bool inherit,
              const std::vector<std::string>* env, LPSTARTUPINFOA si) {
  Started r;
  std::vector<std::string> argv_s;
  for (auto& a : args_gbk) argv_s.push_back(plat::gbk_to_utf8(a));
  if (argv_s.empty()) argv_s.push_back(prog);
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (si && (si->dwFlags & STARTF_USESTDHANDLES)) {
    HANDLE hs[3] = {si->hStdInput, si->hStdOutput, si->hStdError};
    for (int k = 0; k < 3; ++k) {
      if (auto io = plat::kernel_handle_as<plat::IoObject>(hs[k]))
        if (io->fd() >= 0) posix_spawn_file_actions_adddup2(&fa, io->fd(), k);
    }
  }
  std::string cwd;
  if (cwd_gbk && *cwd_gbk) {
    cwd = plat::to_host_path(cwd_gbk);
    struct stat st;
    if (stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      posix_spawn_file_actions_destroy(&fa);
      r.error = ERROR_DIRECTORY;
      return r;
    }
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  }
  if (!inherit) posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  // The child starts with default signal handling and an empty mask.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&at, &all);
  posix_spawnattr_setsigmask(&at, &none);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int e = posix_spawn(&pid, prog.c_str(), &fa, &at, argv.data(), env ? envp.data() : environ);
  posix_spawnattr_destroy(&at);
  posix_spawn_file_actions_destroy(&fa);
  if (e != 0) {
    r.error = e == ENOENT ? ERROR_FILE_NOT_FOUND : e == EACCES ? ERROR_ACCESS_DENIED : ERROR_BAD_EXE_FORMAT;
    return r;
  }
  auto p = std::make_shared<ProcessObj>();
  p->pid = pid;
  p->child = true;
  {
    std::lock_guard<std::mutex> lk(g_children_m);
    children()[pid] = p;
  }
  start_reaper(p);
  r.proc = p;
  return r;
}

// "A=B\0C=D\0\0" -> list
std::vector<std::string> env_block(const char* b) {
  std::vector<std::string> v;
  while (b && *b) {
    std::string e = b;
    v.push_back(plat::gbk_to_utf8(e));
    b += e.size() + 1;
  }
  return v;
}

std::string exe_windows_name(pid_t pid, bool full) {
  char buf[4096];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = readlink(link.c_str(), buf, sizeof(buf) - 1);
  std::string path;
  if (n > 0) {
    buf[n] = 0;
    path = buf;
    const char* del = " (deleted)";
    if (path.size() > strlen(del) && path.compare(path.size() - strlen(del), std::string::npos, del) == 0)
      path.resize(path.size() - strlen(del));
  } else {
    // Not ours to read: the command name from stat.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(in, s);
    size_t a = s.find('('), b = s.rfind(')');
    if (a == std::string::npos || b == std::string::npos || b < a) return "";
    path = s.substr(a + 1, b - a - 1);
    full = false;
  }
  std::string base = path.substr(path.rfind('/') + 1);
  bool add_exe = base.find('.') == std::string::npos;
  if (!full) return plat::utf8_to_gbk(base + (add_exe ? ".exe" : ""));
  return plat::to_windows_path(path + (add_exe ? ".exe" : ""));
}

DWORD copy_text(const std::string& s, LPSTR buf, DWORD size) {
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  DWORD n = (DWORD)std::min<size_t>(s.size(), size - 1);
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  if (n < s.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

pid_t pid_of(HANDLE h) {
  if (is_current(h)) return getpid();
  auto p = process_of(h);
  return p ? p->pid : 0;
}

bool fill_pi(const std::shared_ptr<ProcessObj>& p, LPPROCESS_INFORMATION pi) {
  HANDLE hp = plat::kernel_handle_add(p);
  HANDLE ht = hp ? plat::kernel_handle_add(p) : nullptr;  // the main thread ends with the process
  if (!hp || !ht) {
    if (hp) plat::kernel_handles().remove(plat::handle_value(hp));
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (pi) {
    pi->hProcess = hp;
    pi->hThread = ht;
    pi->dwProcessId = (DWORD)p->pid;
    pi->dwThreadId = (DWORD)p->pid;
  } else {
    plat::kernel_handles().remove(plat::handle_value(hp));
    plat::kernel_handles().remove(plat::handle_value(ht));
  }
  return true;
}

}  // namespace

std::string plat::program_host_path(LPCSTR name) { return name ? find_program(name) : std::string(); }

BOOL CreateProcessA(LPCSTR app, LPSTR cmdline, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL inherit,
                    DWORD, LPVOID env, LPCSTR cwd, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi) {
  std::vector<std::string> args = plat::split_command_line(cmdline ? cmdline : "");
  std::string prog;
  if (app && *app) {
    prog = find_program(app);
    if (args.empty()) args.push_back(app);
  } else if (!args.empty()) {
    prog = find_program(args[0]);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (prog.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> ev;
  if (env) ev = env_block((const char*)env);
  Started s = spawn(prog, args, cwd, inherit != 0, env ? &ev : nullptr, si);
  if (!s.proc) {
    SetLastError(s.error);
    return FALSE;
  }
  return fill_pi(s.proc, pi) ? TRUE : FALSE;
}
BOOL CreateProcess(LPCSTR app, LPSTR cmdline, LPSECURITY_ATTRIBUTES psa, LPSECURITY_ATTRIBUTES tsa, BOOL inherit,
                   DWORD flags, LPVOID env, LPCSTR cwd, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi) {
  return CreateProcessA(app, cmdline, psa, tsa, inherit, flags, env, cwd, si, pi);
}

UINT WinExec(LPCSTR cmdline, UINT) {
  if (!cmdline) return 0;
  std::string c = cmdline;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, c.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND ? 2 : e == ERROR_PATH_NOT_FOUND ? 3 : 11;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 33;
}

// The shell's file manager: "explorer" (or "explorer.exe") with "/e,/select,<path>" or a
// folder opens the folder that holds the path in the desktop's opener (xdg-open, argv, no
// shell). Without a display, or under the headless display, it only leaves a line on stderr.
bool is_explorer(const std::string& file) {
  return strcasecmp(file.c_str(), "explorer") == 0 || strcasecmp(file.c_str(), "explorer.exe") == 0;
}

BOOL open_file_manager(SHELLEXECUTEINFOA* info) {
  std::string params = info->lpParameters ? info->lpParameters : "";
  const std::string select = "/select,";
  size_t at = params.find(select);
  std::string target;
  if (at != std::string::npos) {
    target = params.substr(at + select.size());
    size_t cut = target.find_last_of('\\');
    target = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
  } else {
    if (params.compare(0, 3, "/e,") == 0) params.erase(0, 3);
    target = params;
  }
  std::string folder = target.empty() ? std::string() : plat::to_host_path(target);
  struct stat st;
  if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_FNF;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const char* display = getenv("DISPLAY");
  const char* headless = getenv("ZY_HEADLESS");
  if (!display || !*display || (headless && strcmp(headless, "1") == 0)) {
    fprintf(stderr, "explorer: %s\n", folder.c_str());
    info->hInstApp = (HINSTANCE)(ULONG_PTR)42;
    info->hProcess = nullptr;
    return TRUE;
  }
  std::string prog = find_program("xdg-open");
  if (prog.empty()) {
    info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_NOASSOC;
    SetLastError(kErrorNoAssociation);
    return FALSE;
  }
  Started s = spawn(prog, {"xdg-open", plat::utf8_to_gbk(folder)}, nullptr, false, nullptr, nullptr);
  if (!s.proc) {
    info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_ACCESSDENIED;
    SetLastError(s.error);
    return FALSE;
  }
  info->hInstApp = (HINSTANCE)(ULONG_PTR)42;
  info->hProcess = nullptr;
  return TRUE;
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || !info->lpFile || !*info->lpFile) {
    if (info) info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_FNF;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (info->lpVerb && *info->lpVerb && strcasecmp(info->lpVerb, "open") != 0 && strcasecmp(info->lpVerb, "runas") != 0) {
    info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_NOASSOC;
    SetLastError(kErrorNoAssociation);
    return FALSE;
  }
  std::string file = info->lpFile;
  std::vector<std::string> args;
  if (is_explorer(file)) return open_file_manager(info);
  std::string prog = find_program(file);
  if (!prog.empty()) {
    args.push_back(file);
    auto more = plat::split_command_line(std::string("x ") + (info->lpParameters ? info->lpParameters : ""));
    args.insert(args.end(), more.begin() + 1, more.end());
  } else {
    // A document or a URL: the desktop's opener, given one argument.
    bool url = file.find("://") != std::string::npos || strncasecmp(file.c_str(), "mailto:", 7) == 0;
    std::string target = url ? file : plat::to_host_path(file);
    struct stat st;
    if (!url && stat(target.c_str(), &st) != 0) {
      info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_FNF;
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    prog = find_program("xdg-open");
    if (prog.empty()) {
      info->hInstApp = (HINSTANCE)(ULONG_PTR)SE_ERR_NOASSOC;
      SetLastError(kErrorNoAssociation);
      return FALSE;
    }
    args = {"xdg-open", url ? file : plat::utf8_to_gbk(target)};
  }
  Started s = spawn(prog, args, info->lpDirectory, false, nullptr, nullptr);
  if (!s.proc) {
    info->hInstApp = (HINSTANCE)(ULONG_PTR)(s.error == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : SE_ERR_ACCESSDENIED);
    SetLastError(s.error);
    return FALSE;
  }
  info->hInstApp = (HINSTANCE)(ULONG_PTR)42;
  info->hProcess = nullptr;
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
    info->hProcess = plat::kernel_handle_add(s.proc);
  }
  return TRUE;
}
BOOL ShellExecuteEx(SHELLEXECUTEINFOA* info) { return ShellExecuteExA(info); }

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
  SHELLEXECUTEINFOA i{};
  i.cbSize = sizeof(i);
  i.hwnd = hwnd;
  i.lpVerb = verb;
  i.lpFile = file;
  i.lpParameters = params;
  i.lpDirectory = dir;
  i.nShow = show;
  ShellExecuteExA(&i);
  return i.hInstApp;
}
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
  return ShellExecuteA(hwnd, verb, file, params, dir, show);
}

HANDLE OpenProcess(DWORD, BOOL, DWORD pid) {
  if (pid == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lk(g_children_m);
    auto it = children().find((pid_t)pid);
    if (it != children().end())
      if (auto p = it->second.lock()) return plat::kernel_handle_add(p);
  }
  struct stat st;
  std::string dir = "/proc/" + std::to_string(pid);
  if (stat(dir.c_str(), &st) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (st.st_uid != getuid()) {  // another user's process
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto p = std::make_shared<ProcessObj>();
  p->pid = (pid_t)pid;
  if ((pid_t)pid != getpid()) start_watcher(p);
  return plat::kernel_handle_add(p);
}

BOOL TerminateProcess(HANDLE h, UINT code) {
  if (is_current(h)) _exit((int)code);
  auto p = process_of(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (p->pid == getpid()) _exit((int)code);
  {
    std::lock_guard<std::mutex> lk(plat::wait_mutex());
    if (p->exited) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    p->terminated = true;
    p->terminate_code = code;
  }
  if (kill(p->pid, SIGKILL) != 0) {
    SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (is_current(h)) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = process_of(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  *code = p->exited ? p->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD GetProcessId(HANDLE h) {
  pid_t pid = pid_of(h);
  if (!pid) SetLastError(ERROR_INVALID_HANDLE);
  return (DWORD)pid;
}

DWORD WaitForInputIdle(HANDLE h, DWORD) {
  if (!pid_of(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return 0;
}

DWORD GetModuleFileNameExA(HANDLE h, HMODULE module, LPSTR name, DWORD size) {
  pid_t pid = pid_of(h);
  if (!pid) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::string s = exe_windows_name(pid, true);
  if (s.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return copy_text(s, name, size);
}
DWORD GetModuleFileNameEx(HANDLE h, HMODULE module, LPSTR name, DWORD size) {
  return GetModuleFileNameExA(h, module, name, size);
}
DWORD GetProcessImageFileNameA(HANDLE h, LPSTR name, DWORD size) { return GetModuleFileNameExA(h, nullptr, name, size); }
DWORD GetModuleBaseNameA(HANDLE h, HMODULE, LPSTR name, DWORD size) {
  pid_t pid = pid_of(h);
  if (!pid) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return copy_text(exe_windows_name(pid, false), name, size);
}
DWORD GetModuleBaseName(HANDLE h, HMODULE module, LPSTR name, DWORD size) {
  return GetModuleBaseNameA(h, module, name, size);
}

// ---- Toolhelp
namespace {
struct Snapshot : plat::KObject {
  int kind() const override { return plat::KOBJ_SNAPSHOT; }
  std::vector<PROCESSENTRY32> procs;
  size_t next = 0;
};

BOOL give(const std::shared_ptr<Snapshot>& s, LPPROCESSENTRY32 pe) {
  if (!pe || pe->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(kErrorBadLength);
    return FALSE;
  }
  if (s->next >= s->procs.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  DWORD sz = pe->dwSize;
  *pe = s->procs[s->next++];
  pe->dwSize = sz;
  return TRUE;
}
}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  auto s = std::make_shared<Snapshot>();
  if (flags & TH32CS_SNAPPROCESS) {
    DIR* d = opendir("/proc");
    if (!d) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    while (dirent* e = readdir(d)) {
      char* end;
      long pid = strtol(e->d_name, &end, 10);
      if (*end || pid <= 0) continue;
      std::string base = std::string("/proc/") + e->d_name;
      std::ifstream st(base + "/stat");
      std::string line;
      if (!std::getline(st, line)) continue;  // gone meanwhile
      PROCESSENTRY32 pe{};
      pe.dwSize = sizeof(pe);
      pe.th32ProcessID = (DWORD)pid;
      size_t rp = line.rfind(')');
      int ppid = 0;
      if (rp != std::string::npos) sscanf(line.c_str() + rp + 1, " %*c %d", &ppid);
      pe.th32ParentProcessID = (DWORD)ppid;
      std::ifstream status(base + "/status");
      std::string sl;
      while (std::getline(status, sl))
        if (sl.compare(0, 8, "Threads:") == 0) pe.cntThreads = (DWORD)atoi(sl.c_str() + 8);
      pe.pcPriClassBase = 8;
      std::string name = exe_windows_name((pid_t)pid, false);
      if (name.empty()) continue;
      snprintf(pe.szExeFile, sizeof(pe.szExeFile), "%s", name.c_str());
      s->procs.push_back(pe);
    }
    closedir(d);
  }
  HANDLE h = plat::kernel_handle_add(s);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

BOOL Process32First(HANDLE h, LPPROCESSENTRY32 pe) {
  auto s = plat::kernel_handle_as<Snapshot>(h);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  s->next = 0;
  return give(s, pe);
}

BOOL Process32Next(HANDLE h, LPPROCESSENTRY32 pe) {
  auto s = plat::kernel_handle_as<Snapshot>(h);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return give(s, pe);
}

// ---- process memory
namespace {
BOOL vm_copy(HANDLE h, void* remote, void* local, SIZE_T n, SIZE_T* done, bool write) {
  if (done) *done = 0;
  pid_t pid = pid_of(h);
  if (!pid) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  iovec l{local, n}, r{remote, n};
  ssize_t k = write ? process_vm_writev(pid, &l, 1, &r, 1, 0) : process_vm_readv(pid, &l, 1, &r, 1, 0);
  if (k < 0) {
    SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_NOACCESS);
    return FALSE;
  }
  if (done) *done = (SIZE_T)k;
  if ((SIZE_T)k != n) {
    SetLastError(ERROR_PARTIAL_COPY);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL ReadProcessMemory(HANDLE h, LPCVOID addr, LPVOID buf, SIZE_T n, SIZE_T* done) {
  return vm_copy(h, const_cast<void*>(addr), buf, n, done, false);
}

BOOL WriteProcessMemory(HANDLE h, LPVOID addr, LPCVOID buf, SIZE_T n, SIZE_T* done) {
  auto target = (LPTOP_LEVEL_EXCEPTION_FILTER(*)(LPTOP_LEVEL_EXCEPTION_FILTER))SetUnhandledExceptionFilter;
  if (pid_of(h) == getpid() && addr == (void*)target && n == 5 && buf && ((const BYTE*)buf)[0] == 0xE9) {
    // The filter-pinning patch: honoured by its meaning, not by rewriting code.
    plat::pin_unhandled_exception_filter();
    if (done) *done = 5;
    return TRUE;
  }
  return vm_copy(h, addr, const_cast<void*>(buf), n, done, true);
}

BOOL FlushInstructionCache(HANDLE, LPCVOID, SIZE_T) { return TRUE; }
