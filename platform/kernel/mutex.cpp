// Mutexes: recursive ownership by thread, abandoned when the owning thread ends.
// A named mutex also holds a shared lock on a per-user lock file while this process has
// it open, so that another process learns that the name exists (ERROR_ALREADY_EXISTS)
// and the name is free again when every holder has closed it or died. Ownership is
// tracked within the process.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "plat/kobject.h"

namespace plat {

std::string private_runtime_dir() {
  static std::mutex m;
  static std::string cached;
  std::lock_guard<std::mutex> lk(m);
  std::string base;
  const char* x = getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (x && *x == '/' && stat(x, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
    base = std::string(x) + "/kwtr";
  else
    base = "/tmp/kwtr-" + std::to_string(getuid());
  if (base == cached) return cached;
  mkdir(base.c_str(), 0700);
  // Only a folder of ours that nobody else can enter will do.
  if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
    return "";
  cached = base;
  return cached;
}

}  // namespace plat

namespace {

class MutexObj;

// Mutexes the current thread owns, abandoned when the thread ends.
struct OwnedByThread {
  DWORD tid = 0;
  std::vector<std::weak_ptr<MutexObj>> list;
  ~OwnedByThread();
};
thread_local OwnedByThread t_owned;

class MutexObj : public plat::Waitable, public std::enable_shared_from_this<MutexObj> {
 public:
  int kind() const override { return plat::KOBJ_MUTEX; }
  bool signaled_locked(DWORD tid) const override { return owner == 0 || owner == tid; }
  bool acquire_locked(DWORD tid) override {
    if (owner == tid) {
      ++count;
      return false;
    }
    owner = tid;
    count = 1;
    t_owned.tid = tid;
    auto& l = t_owned.list;
    if (l.size() >= 16) {
      std::erase_if(l, [tid](const std::weak_ptr<MutexObj>& w) {
        auto m = w.lock();
        return !m || m->owner != tid;
      });
    }
    l.push_back(weak_from_this());
    bool was = abandoned;
    abandoned = false;
    return was;
  }
  ~MutexObj() override {
    if (lock_fd >= 0) close(lock_fd);
  }

  DWORD owner = 0;
  DWORD count = 0;
  bool abandoned = false;
  std::string name;
  int lock_fd = -1;
};

OwnedByThread::~OwnedByThread() {
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  for (auto& w : list) {
    auto m = w.lock();
    if (m && m->owner == tid) {
      m->owner = 0;
      m->count = 0;
      m->abandoned = true;
      m->wake_waiters_locked();
    }
  }
}

std::mutex g_names_m;
std::map<std::string, std::weak_ptr<MutexObj>>& names() {
  static auto* m = new std::map<std::string, std::weak_ptr<MutexObj>>;
  return *m;
}

// "Global\\x" and "Local\\x" name the same object here: one user's session.
std::string strip_namespace(std::string n) {
  for (const char* p : {"Global\\", "Local\\"})
    if (n.compare(0, strlen(p), p) == 0) return n.substr(strlen(p));
  return n;
}

std::string lock_file(const std::string& name) {
  std::string dir = plat::private_runtime_dir();
  if (dir.empty()) return "";
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : name) {
    h += d[c >> 4];
    h += d[c & 15];
  }
  if (h.size() > 200) h.resize(200);  // long names: the prefix and a hash keep it unique
  return dir + "/mutex-" + h + "-" + std::to_string(std::hash<std::string>{}(name)) + ".lock";
}

// Takes a shared lock on the name's file. Returns the descriptor (or -1) and whether
// another process held the name already.
int hold_name(const std::string& path, bool& exists_elsewhere) {
  exists_elsewhere = false;
  int gate = open((path + ".gate").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (gate < 0 || fd < 0) {
    if (gate >= 0) close(gate);
    if (fd >= 0) close(fd);
    return -1;
  }
  // The gate makes "try exclusive, then share" one step for the other processes.
  flock(gate, LOCK_EX);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) exists_elsewhere = true;
  flock(fd, LOCK_SH);
  flock(gate, LOCK_UN);
  close(gate);
  return fd;
}

// Does a process hold the name? (without taking it)
bool held_elsewhere(const std::string& path) {
  int gate = open((path + ".gate").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (gate < 0) return false;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  bool held = false;
  if (fd >= 0) {
    flock(gate, LOCK_EX);
    held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) flock(fd, LOCK_UN);
    flock(gate, LOCK_UN);
    close(fd);
  }
  close(gate);
  return held;
}

HANDLE add_handle(const std::shared_ptr<MutexObj>& m) {
  HANDLE h = plat::kernel_handle_add(m);
  if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  DWORD tid = GetCurrentThreadId();
  auto make = [&] {
    auto m = std::make_shared<MutexObj>();
    if (initial_owner) {
      std::lock_guard<std::mutex> lk(plat::wait_mutex());
      m->acquire_locked(tid);
    }
    return m;
  };
  if (!name || !*name) {
    auto m = make();
    HANDLE h = add_handle(m);
    if (h) SetLastError(ERROR_SUCCESS);
    return h;
  }
  std::string n = strip_namespace(name);
  if (n.empty() || n.find('\\') != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  std::lock_guard<std::mutex> lk(g_names_m);
  if (auto existing = names()[n].lock()) {
    HANDLE h = add_handle(existing);
    if (h) SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  std::string path = lock_file(n);
  if (path.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  bool elsewhere = false;
  int fd = hold_name(path, elsewhere);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto m = elsewhere ? std::make_shared<MutexObj>() : make();
  m->name = n;
  m->lock_fd = fd;
  names()[n] = m;
  HANDLE h = add_handle(m);
  if (h) SetLastError(elsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name) {
  return CreateMutexA(sa, initial_owner, name);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string n = strip_namespace(name);
  std::lock_guard<std::mutex> lk(g_names_m);
  if (auto existing = names()[n].lock()) return add_handle(existing);
  std::string path = lock_file(n);
  if (path.empty() || !held_elsewhere(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  bool elsewhere = false;
  int fd = hold_name(path, elsewhere);
  if (fd < 0 || !elsewhere) {
    // The holder went away meanwhile: the name is gone.
    if (fd >= 0) close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto m = std::make_shared<MutexObj>();
  m->name = n;
  m->lock_fd = fd;
  names()[n] = m;
  return add_handle(m);
}
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name) { return OpenMutexA(access, inherit, name); }

BOOL ReleaseMutex(HANDLE h) {
  auto m = plat::kernel_handle_as<MutexObj>(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD tid = GetCurrentThreadId();
  std::lock_guard<std::mutex> lk(plat::wait_mutex());
  if (m->owner != tid || m->count == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--m->count == 0) {
    m->owner = 0;
    m->wake_waiters_locked();
  }
  return TRUE;
}
