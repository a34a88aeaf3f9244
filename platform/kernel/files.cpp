/*
 * Implements the Win32 file calls on top of POSIX descriptors. CreateFileA turns a name and flags
 * into an open descriptor wrapped in a FileObj, enters it in a process-wide table keyed by device
 * and inode, and returns a kernel handle. Later calls turn the handle back into its object: reads,
 * writes and flushes go through the IoObject interface, while seeking, sizing, times and locks
 * work on the FileObj's descriptor. Share modes are enforced from that table, so its mutex has to
 * cover the open, the check and the registration together. Results travel as Win32 error codes,
 * which the outer functions pass to SetLastError.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "kernel1.h"
#include "plat/kobject.h"
#include "plat/kernel2.h"  // named pipes

namespace plat {
namespace {

struct FileObj;
// Guards open_files(). It isn't recursive, so code that holds it must not call share_check or
// destroy a registered FileObj, since both lock it again.
std::mutex g_open_mutex;
// Open files of this process by (device, inode), for the sharing checks.
std::multimap<std::pair<dev_t, ino_t>, FileObj*>& open_files() {
  // Allocated once and never freed, so a FileObj destroyed late in process exit still finds a live
  // table to remove itself from.
  static auto* m = new std::multimap<std::pair<dev_t, ino_t>, FileObj*>;
  return *m;
}

// One open file, directory or standard stream. The object owns its descriptor, and its destructor
// undoes what CreateFileA set up: the table entry, the name if delete-on-close was asked for, then
// the descriptor.
struct FileObj : IoObject {
  int fd_ = -1;
  // norm_access can also leave FILE_APPEND_DATA here. Zero means the handle takes no part in
  // sharing.
  DWORD access = 0;  // normalised: FILE_READ_DATA | FILE_WRITE_DATA | DELETE
  DWORD share = 0;
  // Set once the object is in open_files(). Standard streams leave it false, so they skip the
  // table clean-up and play no part in share checks.
  bool registered = false;
  bool delete_on_close = false;
  bool is_dir = false;
  bool async = false;  // FILE_FLAG_OVERLAPPED: no file pointer is kept
  DWORD type = FILE_TYPE_DISK;
  // Kept from the fstat at open time, so the destructor finds its entry even if the path has since
  // been renamed or removed.
  std::pair<dev_t, ino_t> key{};
  std::string host;

  ~FileObj() override {
    if (registered) {
      std::lock_guard<std::mutex> lk(g_open_mutex);
      auto r = open_files().equal_range(key);
      // Several handles may share one key, so the entry is picked by object address; erasing by
      // key would drop the other handles' entries as well.
      for (auto it = r.first; it != r.second; ++it)
        if (it->second == this) {
          open_files().erase(it);
          break;
        }
      if (delete_on_close) unlink(host.c_str());
    }
    // Descriptors 0 to 2 are the process's standard streams and stay open when their wrapper goes
    // away.
    if (fd_ > 2) close(fd_);
  }
  int fd() const override { return fd_; }
  DWORD file_type() const override { return type; }

  // Loops until n bytes are in, end of file, or an error. With an OVERLAPPED the position comes
  // from its two halves, for example OffsetHigh 1 and Offset 0x10 give 0x100000010; without one
  // the descriptor's own pointer is used and advanced. On an error, done still reports the bytes
  // already read.
  DWORD read(void* buf, DWORD n, DWORD* done, OVERLAPPED* ov) override {
    if (!(access & FILE_READ_DATA)) return ERROR_ACCESS_DENIED;
    if (is_dir) return ERROR_INVALID_FUNCTION;
    size_t total = 0;
    off_t off = ov ? (off_t)(((uint64_t)ov->OffsetHigh << 32) | ov->Offset) : 0;
    while (total < n) {
      ssize_t r = ov ? pread(fd_, (char*)buf + total, n - total, off + total) : ::read(fd_, (char*)buf + total, n - total);
      if (r < 0) {
        if (errno == EINTR) continue;
        if (done) *done = (DWORD)total;
        return error_from_errno(errno);
      }
      if (r == 0) break;
      total += (size_t)r;
      if (type != FILE_TYPE_DISK) break;  // pipes and terminals: what is there
    }
    if (done) *done = (DWORD)total;
    // a synchronous handle moves its file pointer past an OVERLAPPED transfer too
    if (ov && !async && type == FILE_TYPE_DISK) lseek(fd_, off + (off_t)total, SEEK_SET);
    // End of file is an error just for positioned reads. A plain read at the end succeeds with a
    // count of 0, and a request for 0 bytes is never treated as end of file.
    if (ov && total == 0 && n > 0) return ERROR_HANDLE_EOF;
    return 0;
  }
  // Mirrors read, but keeps writing after a short write on pipes and terminals too, so success
  // means all n bytes were taken.
  DWORD write(const void* buf, DWORD n, DWORD* done, OVERLAPPED* ov) override {
    if (!(access & (FILE_WRITE_DATA | FILE_APPEND_DATA))) return ERROR_ACCESS_DENIED;
    if (is_dir) return ERROR_INVALID_FUNCTION;
    size_t total = 0;
    off_t off = ov ? (off_t)(((uint64_t)ov->OffsetHigh << 32) | ov->Offset) : 0;
    // Both halves set to 0xFFFFFFFF ask for a write at the end of the file. With a size of 100,
    // off becomes 100 in place of the -1 the halves would combine to.
    bool to_end = ov && ov->Offset == 0xFFFFFFFFu && ov->OffsetHigh == 0xFFFFFFFFu;
    if (to_end) off = lseek(fd_, 0, SEEK_END);
    while (total < n) {
      ssize_t r = ov ? pwrite(fd_, (const char*)buf + total, n - total, off + total)
                     : ::write(fd_, (const char*)buf + total, n - total);
      if (r < 0) {
        if (errno == EINTR) continue;
        if (done) *done = (DWORD)total;
        return error_from_errno(errno);
      }
      total += (size_t)r;
    }
    if (done) *done = (DWORD)total;
    if (ov && !async && type == FILE_TYPE_DISK) lseek(fd_, off + (off_t)total, SEEK_SET);
    return 0;
  }
  DWORD flush() override {
    // fsync reports EINVAL for a descriptor that can't be synchronised; that counts as success,
    // since there is nothing to flush.
    if (type == FILE_TYPE_DISK && fsync(fd_) != 0 && errno != EINVAL) return error_from_errno(errno);
    return 0;
  }
};

// Reduces the generic and specific rights to the few bits that the share check and the transfer
// methods test. Other bits are dropped, so an open that asks just for attributes yields 0.
DWORD norm_access(DWORD a) {
  DWORD r = 0;
  if (a & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) r |= FILE_READ_DATA;
  if (a & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)) r |= FILE_WRITE_DATA;
  if (a & FILE_APPEND_DATA) r |= FILE_APPEND_DATA;
  if (a & (DELETE | GENERIC_ALL)) r |= DELETE;
  return r;
}

// Would a new open (access, share) collide with the open handles of the file?
// Opens without read, write or delete access take no part in sharing.
bool share_conflict(const std::pair<dev_t, ino_t>& key, DWORD access, DWORD share) {
  if (!access) return false;
  auto r = open_files().equal_range(key);
  for (auto it = r.first; it != r.second; ++it) {
    const FileObj* o = it->second;
    if (!o->access) continue;
    if ((access & FILE_READ_DATA) && !(o->share & FILE_SHARE_READ)) return true;
    if ((access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) && !(o->share & FILE_SHARE_WRITE)) return true;
    if ((access & DELETE) && !(o->share & FILE_SHARE_DELETE)) return true;
    if ((o->access & FILE_READ_DATA) && !(share & FILE_SHARE_READ)) return true;
    if ((o->access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) && !(share & FILE_SHARE_WRITE)) return true;
    if ((o->access & DELETE) && !(share & FILE_SHARE_DELETE)) return true;
  }
  return false;
}

// Asks whether an operation by path, such as a delete, would be refused by handles open in this
// process. It claims to share everything, so the open handles' share modes alone decide. A path
// that can't be examined yields 0, leaving the real operation to report its own error.
DWORD share_check(const std::string& host, DWORD access) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return 0;
  std::lock_guard<std::mutex> lk(g_open_mutex);
  return share_conflict({st.st_dev, st.st_ino}, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
             ? ERROR_SHARING_VIOLATION
             : 0;
}

std::shared_ptr<IoObject> io_of(HANDLE h) {
  auto o = kernel_handle_as<IoObject>(h);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}
std::shared_ptr<FileObj> file_of(HANDLE h) {
  auto o = kernel_handle_as<FileObj>(h);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

// Wraps a standard descriptor. Access is set to both read and write, so the checks in read and
// write pass and the system call decides what the stream allows.
std::shared_ptr<FileObj> std_file(int fd) {
  auto f = std::make_shared<FileObj>();
  f->fd_ = fd;
  f->access = FILE_READ_DATA | FILE_WRITE_DATA;
  struct stat st;
  f->type = (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ? FILE_TYPE_DISK
            : (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) ? FILE_TYPE_PIPE
                                                               : FILE_TYPE_CHAR;
  return f;
}

}  // namespace

DWORD share_check_delete(const std::string& host_path) { return share_check(host_path, DELETE); }
DWORD share_check_write(const std::string& host_path) { return share_check(host_path, FILE_WRITE_DATA); }

}  // namespace plat

using namespace plat;

// Checks the arguments, maps access and disposition to open flags, then opens, checks sharing,
// truncates and registers, in that order. The file has to be opened before the share check,
// because the check needs the device and inode that fstat gives.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!name || !*name) {
    SetLastError(name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (plat::is_pipe_name(name)) return plat::pipe_open_client(name, access, flags);  // "\\.\pipe\x"
  std::string host = to_host_path(name);
  DWORD acc = norm_access(access);
  // Delete-on-close counts as delete access, so handles already open on the file must have
  // FILE_SHARE_DELETE for this open to pass.
  if (flags & FILE_FLAG_DELETE_ON_CLOSE) acc |= DELETE;
  int oflags = O_CLOEXEC;
  bool rd = acc & FILE_READ_DATA, wr = acc & (FILE_WRITE_DATA | FILE_APPEND_DATA);
  oflags |= rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
  if (disposition == TRUNCATE_EXISTING && !wr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  bool existed = stat(host.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    // A directory opens just with FILE_FLAG_BACKUP_SEMANTICS and a disposition that neither
    // creates anew nor truncates.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
        disposition == TRUNCATE_EXISTING) {
      SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    // Replaces the flags built so far: a directory can't be opened for writing, whatever access
    // was asked for.
    oflags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  } else {
    switch (disposition) {
      case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
      case CREATE_ALWAYS:
      case OPEN_ALWAYS: oflags |= O_CREAT; break;
      default: break;
    }
    // Writing needs O_WRONLY/O_RDWR even for read-only opens that create or truncate
    if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && !wr) oflags = (oflags & ~O_ACCMODE) | O_RDWR;
    // A cleared owner write bit stands for the read-only attribute, so the open is refused even
    // where group or other bits would let it through. Root is exempt.
    if (existed && wr && !(st.st_mode & S_IWUSR) && getuid() != 0) {
      SetLastError(ERROR_ACCESS_DENIED);  // read-only attribute
      return INVALID_HANDLE_VALUE;
    }
  }
  // Matters just when open creates the file. A new 0444 file can still be written through this
  // descriptor, as the mode applies to later opens.
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Held until the function returns. If it were released between the check and the registration,
  // two colliding opens could both pass.
  std::lock_guard<std::mutex> lk(g_open_mutex);
  int fd = open(host.c_str(), oflags, mode);
  if (fd < 0) {
    int e = errno;
    if (e == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else if (e == ENOENT && existed) SetLastError(ERROR_FILE_NOT_FOUND);
    else error_from_errno(e, host);
    return INVALID_HANDLE_VALUE;
  }
  if (fstat(fd, &st) != 0) {
    error_from_errno(errno);
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
  if (share_conflict(key, acc, share)) {
    close(fd);
    // The file wasn't there before this call, so a refused open removes it again.
    if (!existed) unlink(host.c_str());
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // Truncation waits until the share check has passed. With O_TRUNC in the open flags, a refused
  // open would already have emptied a file that others are using.
  if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && ftruncate(fd, 0) != 0) {
    error_from_errno(errno);
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  auto f = std::make_shared<FileObj>();
  f->fd_ = fd;
  f->access = acc;
  f->share = share;
  f->key = key;
  f->host = host;
  f->is_dir = S_ISDIR(st.st_mode);
  f->delete_on_close = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  f->async = (flags & FILE_FLAG_OVERLAPPED) != 0;
  f->type = S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? FILE_TYPE_DISK : S_ISFIFO(st.st_mode) ? FILE_TYPE_PIPE : FILE_TYPE_CHAR;
  // A handle with append access but no write access starts at the end of the file, so its first
  // plain write adds to the data.
  if ((acc & FILE_APPEND_DATA) && !(acc & FILE_WRITE_DATA)) lseek(fd, 0, SEEK_END);
  // The table holds a bare pointer and doesn't keep the object alive; the destructor removes it,
  // which is why registered is set right after.
  open_files().emplace(key, f.get());
  f->registered = true;
  HANDLE h = kernel_handle_add(f);
  if (!h) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  // The open succeeds in either case; ERROR_ALREADY_EXISTS alongside a valid handle tells the
  // caller that the file was there before.
  bool report_exists = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(report_exists ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return h;
}
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition, DWORD flags,
                  HANDLE templ) {
  return CreateFileA(name, access, share, sa, disposition, flags, templ);
}

namespace {
// ReadFile and WriteFile: the object's transfer, then the OVERLAPPED results.
template <class Op>
BOOL transfer(HANDLE h, const void* buf, DWORD n, LPDWORD done, LPOVERLAPPED ov, Op op) {
  if (done) *done = 0;
  auto o = io_of(h);
  if (!o) return FALSE;
  // A null buffer is accepted for a transfer of 0 bytes.
  if (!buf && n) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  DWORD count = 0;
  DWORD e = op(*o, &count);
  if (done) *done = count;
  // A pending operation completes the OVERLAPPED itself later.
  if (ov && e != ERROR_IO_PENDING) {
    ov->Internal = e;
    ov->InternalHigh = count;
    if (ov->hEvent) SetEvent(ov->hEvent);
  }
  if (e) {
    SetLastError(e);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov) {
  return transfer(h, buf, n, done, ov, [&](IoObject& o, DWORD* c) { return o.read(buf, n, c, ov); });
}

BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov) {
  return transfer(h, buf, n, done, ov, [&](IoObject& o, DWORD* c) { return o.write(buf, n, c, ov); });
}

// Works out the absolute target first, so that a negative one gets its own error. In a file of 100
// bytes, FILE_END with -20 gives base 100 and position 80, while -120 gives ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER new_pos, DWORD method) {
  auto f = file_of(h);
  if (!f) return FALSE;
  if (f->type != FILE_TYPE_DISK) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  off_t base = whence == SEEK_SET ? 0 : lseek(f->fd_, 0, whence);
  if (base < 0 || base + distance.QuadPart < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  off_t r = lseek(f->fd_, base + distance.QuadPart, SEEK_SET);
  if (r < 0) {
    error_from_errno(errno);
    return FALSE;
  }
  if (new_pos) new_pos->QuadPart = r;
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distance_high, DWORD method) {
  LARGE_INTEGER d, np;
  // The low half goes through uint32_t so that its sign doesn't spill into the high half: high -1
  // with low -10 gives 0xFFFFFFFFFFFFFFF6, which is -10. Without a high half, distance is a signed
  // 32-bit value and can still move backwards.
  d.QuadPart = distance_high ? (LONGLONG)(((uint64_t)(uint32_t)*distance_high << 32) | (uint32_t)distance) : distance;
  if (!SetFilePointerEx(h, d, &np, method)) return INVALID_SET_FILE_POINTER;
  if (distance_high) {
    *distance_high = np.HighPart;
  } else if (np.QuadPart > 0xFFFFFFFFLL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(NO_ERROR);  // a position of 0xFFFFFFFF is told apart by the error
  return np.LowPart;
}

BOOL SetEndOfFile(HANDLE h) {
  auto f = file_of(h);
  if (!f) return FALSE;
  if (!(f->access & FILE_WRITE_DATA)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The new size is the current file pointer, so callers seek first. A pointer beyond the end
  // extends the file.
  off_t pos = lseek(f->fd_, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(f->fd_, pos) != 0) {
    error_from_errno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
  auto f = file_of(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd_, &st) != 0) {
    error_from_errno(errno);
    return FALSE;
  }
  if (size) size->QuadPart = st.st_size;
  return TRUE;
}
DWORD GetFileSize(HANDLE h, LPDWORD high) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(h, &s)) return INVALID_FILE_SIZE;
  if (high) *high = (DWORD)s.HighPart;
  // A file whose low half is 0xFFFFFFFF returns the same value as INVALID_FILE_SIZE; the cleared
  // error tells the two apart.
  SetLastError(NO_ERROR);
  return s.LowPart;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto o = io_of(h);
  if (!o) return FALSE;
  DWORD e = o->flush();
  if (e) {
    SetLastError(e);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileType(HANDLE h) {
  auto o = kernel_handle_as<IoObject>(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  // Cleared so that a caller who gets FILE_TYPE_UNKNOWN can tell an object's own answer from a bad
  // handle.
  SetLastError(NO_ERROR);
  return o->file_type();
}

HANDLE GetStdHandle(DWORD which) {
  static HANDLE hs[3];
  static std::once_flag once;
  // The three wrappers are made together on the first call, whichever stream is asked for, so
  // repeated calls return the same handles and threads can't create duplicates.
  std::call_once(once, [] {
    for (int i = 0; i < 3; ++i) hs[i] = kernel_handle_add(std_file(i));
  });
  if (which == STD_INPUT_HANDLE) return hs[0];
  if (which == STD_OUTPUT_HANDLE) return hs[1];
  if (which == STD_ERROR_HANDLE) return hs[2];
  SetLastError(ERROR_INVALID_HANDLE);
  return INVALID_HANDLE_VALUE;
}

BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  auto f = file_of(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd_, &st) != 0) {
    error_from_errno(errno);
    return FALSE;
  }
  // Linux keeps no creation time for every file system: the earlier of change and
  // modification time stands for it.
  const struct timespec& c = st.st_ctim.tv_sec < st.st_mtim.tv_sec ? st.st_ctim : st.st_mtim;
  if (creation) *creation = ft_from_timespec(c);
  if (access) *access = ft_from_timespec(st.st_atim);
  if (write) *write = ft_from_timespec(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* access, const FILETIME* write) {
  auto f = file_of(h);
  if (!f) return FALSE;
  struct timespec ts[2];
  // UTIME_OMIT makes futimens leave that time as it is, so a null or zero argument needs no read
  // of the old value.
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_nsec = UTIME_OMIT;
  // an all-zero FILETIME leaves the time unchanged, as on Windows
  if (access && ft_value(*access) != 0) ts[0] = timespec_from_ft(*access);
  if (write && ft_value(*write) != 0) ts[1] = timespec_from_ft(*write);
  if (futimens(f->fd_, ts) != 0) {
    error_from_errno(errno);
    return FALSE;
  }
  return TRUE;
}

namespace {
// Takes or releases an exclusive lock without waiting. F_OFD_SETLK ties the lock to the open file
// description, so two separate opens in the same process conflict, and closing one doesn't drop
// the other's locks, as classic POSIX record locks would.
BOOL lock_range(HANDLE h, DWORD off_lo, DWORD off_hi, DWORD n_lo, DWORD n_hi, bool lock) {
  auto f = file_of(h);
  if (!f) return FALSE;
  // Zeroing matters beyond tidiness: F_OFD_SETLK requires l_pid to be 0 and fails with EINVAL
  // otherwise.
  struct flock fl = {};
  fl.l_type = lock ? F_WRLCK : F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = (off_t)(((uint64_t)off_hi << 32) | off_lo);
  fl.l_len = (off_t)(((uint64_t)n_hi << 32) | n_lo);
  if (fcntl(f->fd_, F_OFD_SETLK, &fl) != 0) {
    SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
}  // namespace
BOOL LockFile(HANDLE h, DWORD off_lo, DWORD off_hi, DWORD n_lo, DWORD n_hi) { return lock_range(h, off_lo, off_hi, n_lo, n_hi, true); }
BOOL UnlockFile(HANDLE h, DWORD off_lo, DWORD off_hi, DWORD n_lo, DWORD n_hi) {
  return lock_range(h, off_lo, off_hi, n_lo, n_hi, false);
}
