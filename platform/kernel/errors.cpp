/*
 * Keeps a last-error code for each thread, turns codes and message strings into text, and serves
 * the Local, Global and Heap memory calls from one allocator. The allocation calls are thin
 * wrappers over block_alloc, block_realloc and block_free, which rely on a marked head in front of
 * the data, so that size and validity can be found from the pointer alone. error_from_errno maps a
 * POSIX errno to a Windows code and records it, and FormatMessageA can later turn such a code into
 * a sentence. copy_out holds the buffer-size rule for functions that return strings.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel1.h"

namespace {
// Thread-local, so a failing call in one thread cannot overwrite the code another thread is about
// to read.
thread_local DWORD t_last_error = 0;

struct MsgText {
  DWORD code;
  const char* text;
};
// System texts of the codes the layer sets.
const MsgText kTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_PIPE_BUSY, "All pipe instances are busy."},
    {ERROR_NO_DATA, "The pipe is being closed."},
    {ERROR_PIPE_NOT_CONNECTED, "No process is on the other end of the pipe."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_PARTIAL_COPY, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address."},
    {ERROR_PIPE_CONNECTED, "There is a process on other end of the pipe."},
    {ERROR_PIPE_LISTENING, "Waiting for a process to open the other end of the pipe."},
    {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, "Invalid access to memory location."},
    {ERROR_INVALID_FLAGS, "Invalid flags."},
    {ERROR_BADKEY, "Configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_CANCELLED, "The operation was canceled by the user."},
    {ERROR_CONNECTION_REFUSED, "The remote computer refused the network connection."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
    {ERROR_INVALID_MENU_HANDLE, "Invalid menu handle."},
    {ERROR_CLASS_ALREADY_EXISTS, "Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "Class does not exist."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {10060, "A connection attempt failed because the connected party did not properly respond after a period of time, "
            "or established connection failed because connected host has failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10053, "An established connection was aborted by the software in your host machine."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10038, "An operation was attempted on something that is not a socket."},
    {10048, "Only one usage of each socket address (protocol/network address/port) is normally permitted."},
    {10051, "A socket operation was attempted to an unreachable network."},
    {10065, "A socket operation was attempted to an unreachable host."},
    {11001, "No such host is known."},
};

const char* system_text(DWORD code) {
  for (const auto& t : kTexts)
    if (t.code == code) return t.text;
  return nullptr;
}

// Expands %1..%99 (as strings), %% and %n in a message; without args the inserts stay.
std::string expand(const char* msg, bool ignore_inserts, bool array, va_list* args) {
  std::string out;
  // Arguments already taken from the va_list. A va_list can only be read forwards, so for "%2 %1"
  // the first insert pulls two pointers and the second finds its value here again.
  std::vector<const char*> vals;
  for (const char* p = msg; *p; ++p) {
    if (*p != '%' || ignore_inserts) {
      out += *p;
      continue;
    }
    char c = p[1];
    if (c >= '1' && c <= '9') {
      int n = c - '0';
      const char* q = p + 2;
      if (*q >= '0' && *q <= '9') n = n * 10 + (*q++ - '0');
      if (*q == '!') {  // only !s! is supported; other formats are passed over
        const char* e = strchr(q + 1, '!');
        if (e) q = e + 1;
      }
      const char* v = nullptr;
      if (args) {
        if (array) {
          v = ((const char* const*)args)[n - 1];
        } else {
          while ((int)vals.size() < n) vals.push_back(va_arg(*args, const char*));
          v = vals[n - 1];
        }
      }
      out += v ? v : "";
      // The loop's ++p then lands on q. In "%1!s!x" the format ends at index 4, q is 5, and the
      // next character handled is the x.
      p = q - 1;
    } else if (c == '%') {
      out += '%';
      ++p;
    } else if (c == 'n') {
      out += "\r\n";
      ++p;
    } else if (c == 'r') {
      out += '\r';
      ++p;
    } else if (c == 't') {
      out += '\t';
      ++p;
    } else if (c == '0') {
      break;
    } else {
      // Only the percent sign is written and p stays on it, so the next pass copies the following
      // character: "%x" comes out as "%x". A lone "%" at the end of the string is kept the same
      // way.
      out += '%';
    }
  }
  return out;
}

// Memory blocks carry their size in front of the data.
struct BlockHead {
  uint64_t magic;
  // Bytes the caller asked for, without the head; LocalSize, GlobalSize and HeapSize report
  // exactly this number.
  size_t size;
};
constexpr uint64_t kBlockMagic = 0x5A59424C4F434B31ull;

// Returns the address just past the head, which callers use as handle and pointer alike. A request
// for 0 bytes still gives a non-null block, since the head itself takes space.
void* block_alloc(size_t n, bool zero) {
  void* raw = zero ? calloc(1, sizeof(BlockHead) + n) : malloc(sizeof(BlockHead) + n);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* h = (BlockHead*)raw;
  h->magic = kBlockMagic;
  h->size = n;
  return h + 1;
}
// Steps back one head from the data pointer and checks the mark. The bytes in front of p are read
// to do this, so they must be readable memory; null is handled first.
BlockHead* block_head(const void* p) {
  if (!p) return nullptr;
  auto* h = (BlockHead*)p - 1;
  return h->magic == kBlockMagic ? h : nullptr;
}
// Returns null when the block was freed or p was null, and p itself when the mark is missing.
// LocalFree and GlobalFree pass this result on as it is, and HeapFree turns it into TRUE or FALSE.
void* block_free(void* p) {
  if (!p) return nullptr;
  BlockHead* h = block_head(p);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return p;
  }
  h->magic = 0;
  free(h);
  return nullptr;
}
// Resizes through realloc, so the data may move and the caller must go on with the returned
// pointer. On failure the result is null and the old block still belongs to the caller. A null p
// acts as a new allocation.
void* block_realloc(void* p, size_t n, bool zero) {
  if (!p) return block_alloc(n, zero);
  BlockHead* h = block_head(p);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Read before realloc, because h may no longer be valid afterwards.
  size_t old = h->size;
  auto* nh = (BlockHead*)realloc(h, sizeof(BlockHead) + n);
  if (!nh) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  nh->size = n;
  // Only the added part is cleared: growing from 10 to 16 bytes zeroes bytes 10 to 15 and keeps
  // the first 10.
  if (zero && n > old) memset((char*)(nh + 1) + old, 0, n - old);
  return nh + 1;
}

}  // namespace

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD code) { t_last_error = code; }

// Builds the whole message in text first and only then deals with the buffer, so the size check
// sees the final length. FORMAT_MESSAGE_FROM_STRING wins when both source flags are set. The
// result is the length without the terminating null; on failure it is 0 and the last error is set.
// lang_id has no effect.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD msg_id, DWORD lang_id, LPSTR buffer, DWORD size, va_list* args) {
  std::string text;
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (!source) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    text = expand((const char*)source, flags & FORMAT_MESSAGE_IGNORE_INSERTS, flags & FORMAT_MESSAGE_ARGUMENT_ARRAY, args);
  } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    const char* t = system_text(msg_id);
    if (!t) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
    text = expand(t, flags & FORMAT_MESSAGE_IGNORE_INSERTS, flags & FORMAT_MESSAGE_ARGUMENT_ARRAY, args);
    // Counts towards the length: "Access is denied." has 17 characters, so 19 is returned and a
    // caller's buffer needs at least 20 bytes.
    text += "\r\n";
  } else {
    SetLastError(ERROR_MR_MID_NOT_FOUND);  // module message tables are not supported
    return 0;
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // In this mode buffer is really the address of a char pointer. size is then the minimum to
  // allocate, and the caller owns the block and releases it with LocalFree.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    char* p = (char*)LocalAlloc(LMEM_FIXED, std::max<size_t>(text.size() + 1, size));
    if (!p) return 0;
    memcpy(p, text.c_str(), text.size() + 1);
    *(char**)buffer = p;
    return (DWORD)text.size();
  }
  if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buffer, text.c_str(), text.size() + 1);
  return (DWORD)text.size();
}
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD msg_id, DWORD lang_id, LPSTR buffer, DWORD size, va_list* args) {
  return FormatMessageA(flags, source, msg_id, lang_id, buffer, size, args);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return block_alloc(bytes, flags & LMEM_ZEROINIT); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return block_realloc(mem, bytes, flags & LMEM_ZEROINIT); }
HLOCAL LocalFree(HLOCAL mem) { return block_free(mem); }
LPVOID LocalLock(HLOCAL mem) { return mem; }
BOOL LocalUnlock(HLOCAL mem) { return FALSE; }
SIZE_T LocalSize(HLOCAL mem) {
  BlockHead* h = block_head(mem);
  return h ? h->size : 0;
}
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return block_alloc(bytes, flags & GMEM_ZEROINIT); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  if (flags & GMEM_MODIFY) return mem;
  return block_realloc(mem, bytes, flags & GMEM_ZEROINIT);
}
HGLOBAL GlobalFree(HGLOBAL mem) { return block_free(mem); }
LPVOID GlobalLock(HGLOBAL mem) {
  if (!block_head(mem)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return mem;
}
BOOL GlobalUnlock(HGLOBAL mem) {
  // FALSE can mean either failure or a lock count that reached zero; clearing the last error tells
  // the caller it is the latter.
  SetLastError(NO_ERROR);
  return FALSE;  // no lock count remains
}
SIZE_T GlobalSize(HGLOBAL mem) {
  BlockHead* h = block_head(mem);
  return h ? h->size : 0;
}
HGLOBAL GlobalHandle(LPCVOID mem) { return block_head(mem) ? (HGLOBAL)mem : nullptr; }
UINT GlobalFlags(HGLOBAL mem) { return 0; }

namespace {
int g_heap_tag;
}
HANDLE GetProcessHeap() { return (HANDLE)&g_heap_tag; }
// A created heap is the process heap under the same handle, so HeapDestroy must not free anything:
// blocks live until they are freed one by one.
HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) { return (HANDLE)&g_heap_tag; }
BOOL HeapDestroy(HANDLE) { return TRUE; }
LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) { return block_alloc(bytes, flags & HEAP_ZERO_MEMORY); }
LPVOID HeapReAlloc(HANDLE, DWORD flags, LPVOID mem, SIZE_T bytes) {
  if (!mem) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The block may stay or shrink but not grow. After 100 bytes are cut to 40, a later in-place
  // request for 60 fails, because only the recorded size is compared.
  if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
    BlockHead* h = block_head(mem);
    if (!h || bytes > h->size) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    h->size = bytes;
    return mem;
  }
  return block_realloc(mem, bytes, flags & HEAP_ZERO_MEMORY);
}
BOOL HeapFree(HANDLE, DWORD, LPVOID mem) { return block_free(mem) == nullptr; }
SIZE_T HeapSize(HANDLE, DWORD, LPCVOID mem) {
  BlockHead* h = block_head(mem);
  return h ? h->size : (SIZE_T)-1;
}

namespace plat {

// Maps err, stores the result as the last error and returns it, so callers can pass the value on
// or ignore it. The ENOENT case may call stat, which can change errno; callers that still need
// errno keep a copy first.
DWORD error_from_errno(int err, const std::string& host_path) {
  DWORD e;
  switch (err) {
    case 0: e = NO_ERROR; break;
    case ENOENT: {
      e = ERROR_FILE_NOT_FOUND;
      // Windows separates a missing file from a missing folder, while ENOENT covers both. For
      // "/a/b.txt" the parent "/a" is looked up: if it is a folder the answer stays file not
      // found, otherwise it becomes path not found. Without a host path no lookup is made.
      if (!host_path.empty()) {
        size_t slash = host_path.find_last_of('/');
        std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : host_path.substr(0, slash));
        struct stat st;
        if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) e = ERROR_PATH_NOT_FOUND;
      }
      break;
    }
    case ENOTDIR: e = ERROR_PATH_NOT_FOUND; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: e = ERROR_ACCESS_DENIED; break;
    case EEXIST: e = ERROR_ALREADY_EXISTS; break;
    case ENOTEMPTY: e = ERROR_DIR_NOT_EMPTY; break;
    case EBADF: e = ERROR_INVALID_HANDLE; break;
    case EMFILE:
    case ENFILE: e = ERROR_TOO_MANY_OPEN_FILES; break;
    case ENOMEM: e = ERROR_NOT_ENOUGH_MEMORY; break;
    case ENOSPC: e = ERROR_DISK_FULL; break;
    case EXDEV: e = ERROR_NOT_SAME_DEVICE; break;
    case ENAMETOOLONG: e = ERROR_FILENAME_EXCED_RANGE; break;
    case EINVAL: e = ERROR_INVALID_PARAMETER; break;
    case EBUSY: e = ERROR_BUSY; break;
    case EPIPE: e = ERROR_BROKEN_PIPE; break;
    case ELOOP: e = ERROR_PATH_NOT_FOUND; break;
    default: e = ERROR_GEN_FAILURE; break;
  }
  SetLastError(e);
  return e;
}

// Has two kinds of result: the length without the null if the text was copied, or the size needed
// with the null if not. For "C:\windows", 10 characters, a size of 11 copies and returns 10, while
// a size of 10 copies nothing and returns 11. A null buf also only asks for the size.
DWORD copy_out(const std::string& s, char* buf, DWORD size) {
  if (s.size() + 1 > size || !buf) return (DWORD)s.size() + 1;
  memcpy(buf, s.c_str(), s.size() + 1);
  return (DWORD)s.size();
}

}  // namespace plat
