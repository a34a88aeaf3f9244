// Kernel part of the Win32 API: errors, threads, synchronisation, time, files and
// paths, INI profiles, modules, memory.
//
// Paths: the system sees Windows paths. Drive Z: is the Linux root; every other drive
// letter X: is the per-user folder $ZY_DRIVE_ROOT/drive_x (default
// $XDG_DATA_HOME/zy, i.e. ~/.local/share/zy/drive_c for C:), created on demand, so that
// "C:\\..." paths in settings work. Names are GBK and resolved case-insensitively when
// the exact name is missing.
//
// clock(): Windows' clock() is wall time since process start in milliseconds; Linux's
// is CPU time. System code calls win_clock() where Windows code calls clock();
// its unit is WIN_CLOCKS_PER_SEC (1000) ticks a second.
//
// SuspendThread / TerminateThread are cooperative: SuspendThread on another thread
// counts the suspension and the thread stops at its next wait point (Sleep, SleepEx,
// WaitForSingleObject/WaitForMultipleObjects(Ex), SwitchToThread) until ResumeThread
// brings the count back to 0; on the calling thread it stops at once.
// TerminateThread records the exit code and the thread ends (pthread_exit, so
// destructors run) at its next wait point; its handle is signalled when it has ended.
#pragma once
#include <pthread.h>
#include <cstdarg>
#include <time.h>
#include <ctime>

#include "wintypes.h"
#include "winerror.h"

#ifndef ERROR_PRIVILEGE_NOT_HELD
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#endif
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif
#ifndef ERROR_SIGNAL_REFUSED
#define ERROR_SIGNAL_REFUSED 156L
#endif
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif

// ---- errors -------------------------------------------------------------------------
DWORD GetLastError();
void SetLastError(DWORD code);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_NEUTRAL 0x00
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
// FROM_SYSTEM knows the texts of the codes the layer sets. With ALLOCATE_BUFFER, buffer
// is really a char** that receives a LocalAlloc'ed text (free with LocalFree).
// Inserts (%1..%99, only as strings, from the va_list or an argument array) are
// expanded unless IGNORE_INSERTS is given.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD msg_id, DWORD lang_id, LPSTR buffer, DWORD size, va_list* args);
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD msg_id, DWORD lang_id, LPSTR buffer, DWORD size, va_list* args);

// ---- memory -------------------------------------------------------------------------
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DDESHARE 0x2000
#define GMEM_SHARE 0x2000
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010
// Moveable and fixed blocks are the same here: the handle is the data pointer, so
// GlobalLock(h) == h. The functions accept null.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
SIZE_T LocalSize(HLOCAL mem);
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(LPCVOID mem);
UINT GlobalFlags(HGLOBAL mem);
HANDLE GetProcessHeap();
HANDLE HeapCreate(DWORD options, SIZE_T initial, SIZE_T maximum);
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem);

// ---- handles ------------------------------------------------------------------------
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
#define HANDLE_FLAG_INHERIT 0x00000001
#define HANDLE_FLAG_PROTECT_FROM_CLOSE 0x00000002
BOOL CloseHandle(HANDLE h);
BOOL DuplicateHandle(HANDLE src_process, HANDLE src, HANDLE dst_process, LPHANDLE dst, DWORD access, BOOL inherit, DWORD options);
BOOL SetHandleInformation(HANDLE h, DWORD mask, DWORD flags);

// ---- threads ------------------------------------------------------------------------
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID param);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
#define THREAD_ALL_ACCESS 0x001FFFFF
#define SYNCHRONIZE 0x00100000
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L

HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags, LPDWORD thread_id);
// The C run-time's thread functions: the handle is a kernel handle (CloseHandle it).
uintptr_t _beginthreadex(void* security, unsigned stack, unsigned(__stdcall* start)(void*), void* arg, unsigned flags, unsigned* thread_id);
// _beginthread: the thread closes its own handle when it ends (as the CRT does).
uintptr_t _beginthread(void(__cdecl* start)(void*), unsigned stack, void* arg);
[[noreturn]] void _endthreadex(unsigned code);
[[noreturn]] void _endthread();
[[noreturn]] void ExitThread(DWORD code);
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD code);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();    // pseudo handle (HANDLE)-2
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();   // pseudo handle (HANDLE)-1
DWORD GetThreadId(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
void Sleep(DWORD ms);
DWORD SleepEx(DWORD ms, BOOL alertable);
BOOL SwitchToThread();

// ---- thread-local storage -----------------------------------------------------------
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64
DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

// ---- synchronisation ----------------------------------------------------------------
// Recursive; the fields other than Mutex_ keep their Windows meaning for readers.
typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;  // the owner's thread id, as on Windows
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
  pthread_mutex_t Mutex_;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION, RTL_CRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin);
BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION cs, DWORD spin, DWORD flags);
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION cs, DWORD spin);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

#define EVENT_ALL_ACCESS 0x1F0003
#define EVENT_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x1F0003
#define SEMAPHORE_MODIFY_STATE 0x0002
#define CREATE_EVENT_MANUAL_RESET 0x00000001
#define CREATE_EVENT_INITIAL_SET 0x00000002
// Names are process-wide here (no other process shares them). Creating an existing
// name returns a new handle to it with ERROR_ALREADY_EXISTS.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial, LPCSTR name);
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial, LPCSTR name);
HANDLE CreateEventExA(LPSECURITY_ATTRIBUTES sa, LPCSTR name, DWORD flags, DWORD access);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE ev);
BOOL ResetEvent(HANDLE ev);
BOOL PulseEvent(HANDLE ev);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name);
HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseSemaphore(HANDLE sem, LONG count, LPLONG previous);

DWORD WaitForSingleObject(HANDLE h, DWORD ms);
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL alertable);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms, BOOL alertable);

// Interlocked: full barriers, as on Windows.
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedAdd(LONG volatile* p, LONG v) { return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONG InterlockedAnd(LONG volatile* p, LONG v) { return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedOr(LONG volatile* p, LONG v) { return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedXor(LONG volatile* p, LONG v) { return __atomic_fetch_xor(p, v, __ATOMIC_SEQ_CST); }
// DWORD / UINT forms (the same 32-bit operations)
inline DWORD InterlockedIncrement(DWORD volatile* p) { return __atomic_add_fetch(p, 1u, __ATOMIC_SEQ_CST); }
inline DWORD InterlockedDecrement(DWORD volatile* p) { return __atomic_sub_fetch(p, 1u, __ATOMIC_SEQ_CST); }
inline DWORD InterlockedExchange(DWORD volatile* p, DWORD v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline DWORD InterlockedExchangeAdd(DWORD volatile* p, DWORD v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline DWORD InterlockedCompareExchange(DWORD volatile* p, DWORD exchange, DWORD comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONG64 InterlockedIncrement64(LONG64 volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedDecrement64(LONG64 volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedExchange64(LONG64 volatile* p, LONG64 v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedExchangeAdd64(LONG64 volatile* p, LONG64 v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedAdd64(LONG64 volatile* p, LONG64 v) { return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedCompareExchange64(LONG64 volatile* p, LONG64 exchange, LONG64 comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONG64 InterlockedAnd64(LONG64 volatile* p, LONG64 v) { return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedOr64(LONG64 volatile* p, LONG64 v) { return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST); }
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

// ---- time ---------------------------------------------------------------------------
typedef struct _TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq);  // 10 MHz
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
BOOL SetLocalTime(const SYSTEMTIME* st);   // refused: FALSE, ERROR_PRIVILEGE_NOT_HELD
BOOL SetSystemTime(const SYSTEMTIME* st);  // refused: FALSE, ERROR_PRIVILEGE_NOT_HELD
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);  // the current bias
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc, LPSYSTEMTIME local);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* local, LPSYSTEMTIME utc);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tz);

// Windows clock(): milliseconds of wall time since the process started.
#define WIN_CLOCKS_PER_SEC 1000
LONG win_clock();

// The C run-time's 64-bit time functions.
#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif
typedef int64_t __time64_t;
typedef int32_t __time32_t;
__time64_t _time64(__time64_t* out);
errno_t _localtime64_s(struct tm* out, const __time64_t* t);  // EINVAL on null or negative time
errno_t _gmtime64_s(struct tm* out, const __time64_t* t);
__time64_t _mktime64(struct tm* t);  // local time; -1 when out of range
__time64_t _mkgmtime64(struct tm* t);
errno_t localtime_s(struct tm* out, const time_t* t);  // Windows argument order
errno_t gmtime_s(struct tm* out, const time_t* t);
struct __timeb64 {
  __time64_t time;
  unsigned short millitm;
  short timezone;  // minutes west of UTC
  short dstflag;
};
#define _timeb __timeb64
#define _ftime _ftime64
void _ftime64(struct __timeb64* tb);
errno_t _ftime64_s(struct __timeb64* tb);

// ---- files --------------------------------------------------------------------------
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define DELETE 0x00010000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define FILE_ATTRIBUTE_OFFLINE 0x00001000
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004
#define MOVEFILE_WRITE_THROUGH 0x00000008
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* PWIN32_FIND_DATA;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;
typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

// Sharing is checked between the handles of this process (ERROR_SHARING_VIOLATION).
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition, DWORD flags, HANDLE templ);
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition, DWORD flags, HANDLE templ);
// Synchronous. With an OVERLAPPED its offset is used (a handle opened without
// FILE_FLAG_OVERLAPPED then moves its file pointer past the transfer, as Windows does;
// at the end of the file ReadFile fails with ERROR_HANDLE_EOF), its hEvent is set and
// Internal/InternalHigh get status and count.
BOOL ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov);
BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov);
DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distance_high, DWORD method);
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER new_pos, DWORD method);
BOOL SetEndOfFile(HANDLE h);
DWORD GetFileSize(HANDLE h, LPDWORD high);
BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size);
BOOL FlushFileBuffers(HANDLE h);
DWORD GetFileType(HANDLE h);
HANDLE GetStdHandle(DWORD which);
BOOL GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write);
BOOL SetFileTime(HANDLE h, const FILETIME* creation, const FILETIME* access, const FILETIME* write);
BOOL LockFile(HANDLE h, DWORD off_lo, DWORD off_hi, DWORD n_lo, DWORD n_hi);
BOOL UnlockFile(HANDLE h, DWORD off_lo, DWORD off_hi, DWORD n_lo, DWORD n_hi);

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL RemoveDirectoryA(LPCSTR path);
BOOL RemoveDirectory(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL DeleteFile(LPCSTR path);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFile(LPCSTR from, LPCSTR to);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
DWORD GetFileAttributesA(LPCSTR path);
DWORD GetFileAttributes(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);  // READONLY only
BOOL SetFileAttributes(LPCSTR path, DWORD attributes);
BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info);
BOOL GetFileAttributesEx(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info);

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buf);
DWORD GetCurrentDirectory(DWORD size, LPSTR buf);
BOOL SetCurrentDirectoryA(LPCSTR path);
BOOL SetCurrentDirectory(LPCSTR path);
DWORD GetTempPathA(DWORD size, LPSTR buf);
DWORD GetTempPath(DWORD size, LPSTR buf);
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);
UINT GetTempFileName(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR out);
UINT GetSystemDirectoryA(LPSTR buf, UINT size);   // "C:\\windows\\system32"
UINT GetSystemDirectory(LPSTR buf, UINT size);
UINT GetWindowsDirectoryA(LPSTR buf, UINT size);  // "C:\\windows"
UINT GetWindowsDirectory(LPSTR buf, UINT size);
UINT GetSystemWindowsDirectoryA(LPSTR buf, UINT size);
UINT GetSystemWindowsDirectory(LPSTR buf, UINT size);
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part);
DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part);
DWORD GetLongPathNameA(LPCSTR name, LPSTR buf, DWORD size);   // identity, name must exist
DWORD GetLongPathName(LPCSTR name, LPSTR buf, DWORD size);
DWORD GetShortPathNameA(LPCSTR name, LPSTR buf, DWORD size);  // identity, name must exist
DWORD GetShortPathName(LPCSTR name, LPSTR buf, DWORD size);
BOOL GetDiskFreeSpaceExA(LPCSTR dir, PULARGE_INTEGER avail, PULARGE_INTEGER total, PULARGE_INTEGER total_free);
BOOL GetDiskFreeSpaceEx(LPCSTR dir, PULARGE_INTEGER avail, PULARGE_INTEGER total, PULARGE_INTEGER total_free);
UINT GetDriveTypeA(LPCSTR root);
UINT GetDriveType(LPCSTR root);
DWORD GetLogicalDrives();  // C: and Z:

// Environment: names are matched case-insensitively; values are GBK here and UTF-8
// in the Linux environment. TEMP, TMP, APPDATA, LOCALAPPDATA, USERPROFILE, SystemRoot,
// windir, ProgramFiles and COMPUTERNAME have Windows-style values when not set.
DWORD ExpandEnvironmentStringsA(LPCSTR src, LPSTR dst, DWORD size);
DWORD ExpandEnvironmentStrings(LPCSTR src, LPSTR dst, DWORD size);
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buf, DWORD size);
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buf, DWORD size);
BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value);

// ---- shell path helpers (shlwapi / shell32); GBK-aware (a trail byte may be '\\') --
BOOL PathFileExistsA(LPCSTR path);
BOOL PathFileExists(LPCSTR path);
BOOL PathIsDirectoryA(LPCSTR path);
BOOL PathIsDirectory(LPCSTR path);
BOOL PathIsDirectoryEmptyA(LPCSTR path);
BOOL PathIsDirectoryEmpty(LPCSTR path);
BOOL PathAppendA(LPSTR path, LPCSTR more);
BOOL PathAppend(LPSTR path, LPCSTR more);
LPSTR PathCombineA(LPSTR dst, LPCSTR dir, LPCSTR file);
LPSTR PathCombine(LPSTR dst, LPCSTR dir, LPCSTR file);
BOOL PathRemoveFileSpecA(LPSTR path);
BOOL PathRemoveFileSpec(LPSTR path);
LPSTR PathFindFileNameA(LPCSTR path);
LPSTR PathFindFileName(LPCSTR path);
LPSTR PathFindExtensionA(LPCSTR path);
LPSTR PathFindExtension(LPCSTR path);
void PathRemoveExtensionA(LPSTR path);
void PathRemoveExtension(LPSTR path);
BOOL PathRenameExtensionA(LPSTR path, LPCSTR ext);
BOOL PathRenameExtension(LPSTR path, LPCSTR ext);
LPSTR PathAddBackslashA(LPSTR path);
LPSTR PathAddBackslash(LPSTR path);
void PathStripPathA(LPSTR path);
void PathStripPath(LPSTR path);
BOOL PathIsRelativeA(LPCSTR path);
BOOL PathIsRelative(LPCSTR path);
BOOL PathIsRootA(LPCSTR path);
BOOL PathIsRoot(LPCSTR path);
LPSTR PathRemoveBackslashA(LPSTR path);
LPSTR PathRemoveBackslash(LPSTR path);

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_STARTMENU 0x000b
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1
// Folders: APPDATA $XDG_CONFIG_HOME (~/.config), LOCAL_APPDATA $XDG_DATA_HOME
// (~/.local/share), PERSONAL ~/Documents, DESKTOP ~/Desktop, PROFILE $HOME,
// INTERNET_CACHE $XDG_CACHE_HOME; WINDOWS/SYSTEM/PROGRAM_FILES/COMMON_* on drive C:.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
HRESULT SHGetFolderPath(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
BOOL SHGetSpecialFolderPath(HWND owner, LPSTR path, int csidl, BOOL create);
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS (a file is in the way),
// ERROR_BAD_PATHNAME (relative path) or the error of the failing CreateDirectory.
int SHCreateDirectoryExA(HWND owner, LPCSTR path, const SECURITY_ATTRIBUTES* sa);
int SHCreateDirectoryEx(HWND owner, LPCSTR path, const SECURITY_ATTRIBUTES* sa);

// ---- INI profiles -------------------------------------------------------------------
// Windows semantics: sections and keys case-insensitive (GBK-aware), blanks around
// keys and values trimmed, one pair of surrounding quotes stripped from values, the
// key and section lists double-NUL terminated (size - 2 returned when truncated),
// a name without a folder lives in the Windows directory. Writes go through a
// temporary file and a rename; reads use a cache validated by the file's identity,
// size and modification time.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNamesA(LPSTR buf, DWORD size, LPCSTR file);
DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file);
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR data, LPCSTR file);
// win.ini in the Windows directory
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size);
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def);
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT def);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ---- modules ------------------------------------------------------------------------
// Module handles are small table values. "X.dll" is the library libX.so (searched in
// the program folder first), "X.exe" the executable X. GetModuleHandle(NULL) is the
// main program.
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibrary(LPCSTR name);
HMODULE LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags);
HMODULE LoadLibraryEx(LPCSTR name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandle(LPCSTR name);
BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);
BOOL GetModuleHandleEx(DWORD flags, LPCSTR name, HMODULE* module);
// Truncates to size - 1 characters with ERROR_INSUFFICIENT_BUFFER and returns size.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size);
DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size);

// ---- virtual memory queries ----
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#define MEM_COMMIT 0x00001000
#define MEM_FREE 0x00010000
#define MEM_PRIVATE 0x00020000
#define MEM_MAPPED 0x00040000
#define MEM_IMAGE 0x01000000
typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;  // for a module image: the module's handle
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;
// Describes the mapped region that holds addr; 0 with ERROR_INVALID_PARAMETER when the
// address is not mapped or the buffer is too small.
SIZE_T VirtualQuery(LPCVOID addr, PMEMORY_BASIC_INFORMATION info, SIZE_T length);

#include "crtfile.h"
