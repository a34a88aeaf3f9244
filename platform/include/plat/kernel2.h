// Registry, processes, mutexes, system information, named pipes, completion ports,
// data protection, crash handling, multimedia timers, sound and debug output.
#pragma once
#include "wintypes.h"
#include "winerror.h"
#include "winbase.h"

// ---------------------------------------------------------------- registry
typedef DWORD REGSAM;
typedef LONG LSTATUS;
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(ULONG_PTR)0x80000006u)

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_32KEY 0x0200
#define KEY_WOW64_64KEY 0x0100
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0
#define REG_OPTION_VOLATILE 1
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM sam, PHKEY out);
LSTATUS RegOpenKeyEx(HKEY key, LPCSTR sub, DWORD options, REGSAM sam, PHKEY out);
LSTATUS RegOpenKeyA(HKEY key, LPCSTR sub, PHKEY out);
LSTATUS RegOpenKey(HKEY key, LPCSTR sub, PHKEY out);
LSTATUS RegCreateKeyA(HKEY key, LPCSTR sub, PHKEY out);
LSTATUS RegCreateKey(HKEY key, LPCSTR sub, PHKEY out);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                        LPSECURITY_ATTRIBUTES sa, PHKEY out, LPDWORD disposition);
LSTATUS RegCreateKeyEx(HKEY key, LPCSTR sub, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                       LPSECURITY_ATTRIBUTES sa, PHKEY out, LPDWORD disposition);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
LSTATUS RegDeleteValue(HKEY key, LPCSTR name);
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub);
LSTATUS RegDeleteKey(HKEY key, LPCSTR sub);
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD reserved, LPSTR cls,
                      LPDWORD cls_len, PFILETIME last_write);
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD reserved, LPSTR cls,
                     LPDWORD cls_len, PFILETIME last_write);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);
LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD reserved, LPDWORD type,
                     LPBYTE data, LPDWORD size);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegFlushKey(HKEY key);

// ---------------------------------------------------------------- processes
#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESIZE 0x00000002
#define STARTF_USEPOSITION 0x00000004
#define STARTF_USESTDHANDLES 0x00000100
#define CREATE_NEW_CONSOLE 0x00000010
#define CREATE_NO_WINDOW 0x08000000
#define CREATE_SUSPENDED 0x00000004
#define DETACHED_PROCESS 0x00000008
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_UNICODE_ENVIRONMENT 0x00000400

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA, STARTUPINFO, *LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

BOOL CreateProcessA(LPCSTR app, LPSTR cmdline, LPSECURITY_ATTRIBUTES psa, LPSECURITY_ATTRIBUTES tsa, BOOL inherit,
                    DWORD flags, LPVOID env, LPCSTR cwd, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi);
BOOL CreateProcess(LPCSTR app, LPSTR cmdline, LPSECURITY_ATTRIBUTES psa, LPSECURITY_ATTRIBUTES tsa, BOOL inherit,
                   DWORD flags, LPVOID env, LPCSTR cwd, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi);
UINT WinExec(LPCSTR cmdline, UINT show);

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA, SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show);
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show);
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
BOOL ShellExecuteEx(SHELLEXECUTEINFOA* info);

// Memory of a process of this user (process_vm_readv/writev: page protections hold, so
// code cannot be patched). A 5-byte relative jump written over SetUnhandledExceptionFilter
// pins the current filter instead: later calls change nothing and return null.
BOOL ReadProcessMemory(HANDLE process, LPCVOID addr, LPVOID buf, SIZE_T n, SIZE_T* done);
BOOL WriteProcessMemory(HANDLE process, LPVOID addr, LPCVOID buf, SIZE_T n, SIZE_T* done);
BOOL FlushInstructionCache(HANDLE process, LPCVOID addr, SIZE_T n);

#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_VM_WRITE 0x0020
#define PROCESS_VM_OPERATION 0x0008
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define SYNCHRONIZE 0x00100000
#define PROCESS_ALL_ACCESS 0x001FFFFF

HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid);
BOOL TerminateProcess(HANDLE process, UINT exit_code);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
DWORD GetProcessId(HANDLE process);
DWORD WaitForInputIdle(HANDLE process, DWORD ms);
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR name, DWORD size);
DWORD GetModuleFileNameEx(HANDLE process, HMODULE module, LPSTR name, DWORD size);
DWORD GetProcessImageFileNameA(HANDLE process, LPSTR name, DWORD size);
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR name, DWORD size);
DWORD GetModuleBaseName(HANDLE process, HMODULE module, LPSTR name, DWORD size);

#define TH32CS_SNAPHEAPLIST 0x00000001
#define TH32CS_SNAPPROCESS 0x00000002
#define TH32CS_SNAPTHREAD 0x00000004
#define TH32CS_SNAPMODULE 0x00000008
#define TH32CS_SNAPALL 0x0000000F

typedef struct tagPROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *PPROCESSENTRY32, *LPPROCESSENTRY32;

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD pid);
BOOL Process32First(HANDLE snap, LPPROCESSENTRY32 pe);
BOOL Process32Next(HANDLE snap, LPPROCESSENTRY32 pe);

// ---------------------------------------------------------------- mutexes
#define MUTEX_ALL_ACCESS 0x001F0001
#define MUTEX_MODIFY_STATE 0x0001
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// ---------------------------------------------------------------- system information
typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *LPOSVERSIONINFOA, OSVERSIONINFO, *LPOSVERSIONINFO;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *LPOSVERSIONINFOEXA, OSVERSIONINFOEX, *LPOSVERSIONINFOEX;

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW, RTL_OSVERSIONINFOW, *PRTL_OSVERSIONINFOW;

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
typedef LONG NTSTATUS;

// Reads dwOSVersionInfoSize to tell the plain from the extended form.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
BOOL GetVersionEx(LPOSVERSIONINFOA info);
NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW info);
DWORD GetVersion();

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF

typedef struct _SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

void GetSystemInfo(LPSYSTEM_INFO info);
void GetNativeSystemInfo(LPSYSTEM_INFO info);
BOOL IsWow64Process(HANDLE process, PBOOL wow64);

typedef struct _MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORDLONG ullTotalPhys;
  DWORDLONG ullAvailPhys;
  DWORDLONG ullTotalPageFile;
  DWORDLONG ullAvailPageFile;
  DWORDLONG ullTotalVirtual;
  DWORDLONG ullAvailVirtual;
  DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
void GlobalMemoryStatus(LPMEMORYSTATUS status);

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
BOOL GetUserNameA(LPSTR buf, LPDWORD size);
BOOL GetUserName(LPSTR buf, LPDWORD size);
BOOL GetComputerNameA(LPSTR buf, LPDWORD size);
BOOL GetComputerName(LPSTR buf, LPDWORD size);

// Adapter list (IP Helper).
#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define MIB_IF_TYPE_LOOPBACK 24
#define IF_TYPE_IEEE80211 71

typedef struct {
  char String[4 * 4];
} IP_ADDRESS_STRING, *PIP_ADDRESS_STRING, IP_MASK_STRING, *PIP_MASK_STRING;

typedef struct _IP_ADDR_STRING {
  struct _IP_ADDR_STRING* Next;
  IP_ADDRESS_STRING IpAddress;
  IP_MASK_STRING IpMask;
  DWORD Context;
} IP_ADDR_STRING, *PIP_ADDR_STRING;

typedef struct _IP_ADAPTER_INFO {
  struct _IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
  char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD Index;
  UINT Type;
  UINT DhcpEnabled;
  PIP_ADDR_STRING CurrentIpAddress;
  IP_ADDR_STRING IpAddressList;
  IP_ADDR_STRING GatewayList;
  IP_ADDR_STRING DhcpServer;
  BOOL HaveWins;
  IP_ADDR_STRING PrimaryWinsServer;
  IP_ADDR_STRING SecondaryWinsServer;
  int64_t LeaseObtained;
  int64_t LeaseExpires;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

// Loopback-only machines answer ERROR_NO_DATA; a short buffer ERROR_BUFFER_OVERFLOW with *size set.
DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, PULONG size);

// NetBIOS: only the commands used for the adapter address (enumerate, reset, adapter status).
#define NCBNAMSZ 16
#define MAX_LANA 254
#define NCBENUM 0x37
#define NCBRESET 0x32
#define NCBASTAT 0x33
#define NRC_GOODRET 0x00
#define NRC_BUFLEN 0x01
#define NRC_ILLCMD 0x03
#define NRC_BRIDGE 0x23
#define NRC_ENVNOTDEF 0x34

typedef struct _NCB {
  UCHAR ncb_command;
  UCHAR ncb_retcode;
  UCHAR ncb_lsn;
  UCHAR ncb_num;
  UCHAR* ncb_buffer;
  WORD ncb_length;
  UCHAR ncb_callname[NCBNAMSZ];
  UCHAR ncb_name[NCBNAMSZ];
  UCHAR ncb_rto;
  UCHAR ncb_sto;
  void (*ncb_post)(struct _NCB*);
  UCHAR ncb_lana_num;
  UCHAR ncb_cmd_cplt;
  UCHAR ncb_reserve[18];
  HANDLE ncb_event;
} NCB, *PNCB;

typedef struct _LANA_ENUM {
  UCHAR length;
  UCHAR lana[MAX_LANA + 1];
} LANA_ENUM, *PLANA_ENUM;

typedef struct _ADAPTER_STATUS {
  UCHAR adapter_address[6];
  UCHAR rev_major;
  UCHAR reserved0;
  UCHAR adapter_type;
  UCHAR rev_minor;
  WORD duration;
  WORD frmr_recv;
  WORD frmr_xmit;
  WORD iframe_recv_err;
  WORD xmit_aborts;
  DWORD xmit_success;
  DWORD recv_success;
  WORD iframe_xmit_err;
  WORD recv_buff_unavail;
  WORD t1_timeouts;
  WORD ti_timeouts;
  DWORD reserved1;
  WORD free_ncbs;
  WORD max_cfg_ncbs;
  WORD max_ncbs;
  WORD xmit_buf_unavail;
  WORD max_dgram_size;
  WORD pending_sess;
  WORD max_cfg_sess;
  WORD max_sess;
  WORD max_sess_pkt_size;
  WORD name_count;
} ADAPTER_STATUS, *PADAPTER_STATUS;

UCHAR Netbios(PNCB ncb);

// CPUID and the time-stamp counter (intrin.h forms).
void __cpuid(int regs[4], int leaf);
void __cpuidex(int regs[4], int leaf, int subleaf);
#if defined(__x86_64__) || defined(__i386__)
#if __has_include(<x86gprintrin.h>)
#include <x86gprintrin.h>  // __rdtsc, without the vector intrinsics of <x86intrin.h>
#else
#include <x86intrin.h>
#endif
#else
inline unsigned long long __rdtsc() {
  unsigned long long v;
  __asm__ __volatile__("mrs %0, cntvct_el0" : "=r"(v));
  return v;
}
#endif

// ---------------------------------------------------------------- named pipes
#define PIPE_ACCESS_INBOUND 0x00000001
#define PIPE_ACCESS_OUTBOUND 0x00000002
#define PIPE_ACCESS_DUPLEX 0x00000003
#define FILE_FLAG_FIRST_PIPE_INSTANCE 0x00080000
#define PIPE_TYPE_BYTE 0x00000000
#define PIPE_TYPE_MESSAGE 0x00000004
#define PIPE_READMODE_BYTE 0x00000000
#define PIPE_READMODE_MESSAGE 0x00000002
#define PIPE_WAIT 0x00000000
#define PIPE_NOWAIT 0x00000001
#define PIPE_ACCEPT_REMOTE_CLIENTS 0x00000000
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008
#define PIPE_UNLIMITED_INSTANCES 255
#define PIPE_CLIENT_END 0x00000000
#define PIPE_SERVER_END 0x00000001
#define NMPWAIT_WAIT_FOREVER 0xFFFFFFFFu
#define NMPWAIT_NOWAIT 0x00000001
#define NMPWAIT_USE_DEFAULT_WAIT 0x00000000

HANDLE CreateNamedPipeA(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances, DWORD out_size,
                        DWORD in_size, DWORD default_timeout, LPSECURITY_ATTRIBUTES sa);
HANDLE CreateNamedPipe(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances, DWORD out_size,
                       DWORD in_size, DWORD default_timeout, LPSECURITY_ATTRIBUTES sa);
BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED ov);
BOOL DisconnectNamedPipe(HANDLE pipe);
BOOL WaitNamedPipeA(LPCSTR name, DWORD timeout);
BOOL WaitNamedPipe(LPCSTR name, DWORD timeout);
BOOL CallNamedPipeA(LPCSTR name, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD read, DWORD timeout);
BOOL CallNamedPipe(LPCSTR name, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD read, DWORD timeout);
BOOL SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD max_collection, LPDWORD collect_timeout);
BOOL GetNamedPipeHandleStateA(HANDLE pipe, LPDWORD state, LPDWORD instances, LPDWORD max_collection,
                              LPDWORD collect_timeout, LPSTR user, DWORD user_size);
BOOL GetNamedPipeHandleState(HANDLE pipe, LPDWORD state, LPDWORD instances, LPDWORD max_collection,
                             LPDWORD collect_timeout, LPSTR user, DWORD user_size);
BOOL GetNamedPipeInfo(HANDLE pipe, LPDWORD flags, LPDWORD out_size, LPDWORD in_size, LPDWORD max_instances);
BOOL GetOverlappedResult(HANDLE h, LPOVERLAPPED ov, LPDWORD done, BOOL wait);
BOOL CancelIo(HANDLE h);
BOOL CancelIoEx(HANDLE h, LPOVERLAPPED ov);
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buf, DWORD size, LPDWORD read, LPDWORD avail, LPDWORD left_in_message);

// ---------------------------------------------------------------- completion ports
HANDLE CreateIoCompletionPort(HANDLE file, HANDLE port, ULONG_PTR key, DWORD threads);
BOOL GetQueuedCompletionStatus(HANDLE port, LPDWORD bytes, PULONG_PTR key, LPOVERLAPPED* ov, DWORD ms);
BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key, LPOVERLAPPED ov);

// ---------------------------------------------------------------- data protection
typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB, CRYPT_INTEGER_BLOB, *PCRYPT_INTEGER_BLOB;
typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;
#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4
#define CRYPTPROTECT_AUDIT 0x10

// Output blobs are allocated with LocalAlloc; free them with LocalFree.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);
BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out);

// ---------------------------------------------------------------- crash handling
#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define STATUS_FATAL_APP_EXIT 0x40000015u
#define EXCEPTION_NONCONTINUABLE 0x1
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

// The registers of the faulting thread (x86-64 names; the 32-bit names alias the low halves' owners).
typedef struct _CONTEXT {
  DWORD ContextFlags;
  DWORD64 Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rbp, Rsp;
  DWORD64 R8, R9, R10, R11, R12, R13, R14, R15;
  DWORD64 Rip;
  DWORD EFlags;
  int Signal;     // the Linux signal behind the exception
  int SignalCode; // its si_code
} CONTEXT, *PCONTEXT;

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS, *LPEXCEPTION_POINTERS;

typedef LONG (*PTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* info);
typedef PTOP_LEVEL_EXCEPTION_FILTER LPTOP_LEVEL_EXCEPTION_FILTER;

// Installs the filter that SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT reach (on an
// alternate stack); returns the previous one. The filter's answer: EXCEPTION_EXECUTE_HANDLER
// ends the process at once; EXCEPTION_CONTINUE_SEARCH and EXCEPTION_CONTINUE_EXECUTION
// let the signal take its default action (a fault is never retried). A fault inside the
// filter reaches the filter installed at that moment (one such fault; a further one takes
// the default action); a fault of another thread meanwhile waits for the handling to end.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);
LONG UnhandledExceptionFilter(EXCEPTION_POINTERS* info);
// Raises a software exception: the filter above decides (EXCEPTION_CONTINUE_EXECUTION
// returns to the caller unless EXCEPTION_NONCONTINUABLE); otherwise the process ends with
// the exception code.
void RaiseException(DWORD code, DWORD flags, DWORD nargs, const ULONG_PTR* args);

typedef enum _MINIDUMP_TYPE {
  MiniDumpNormal = 0x0,
  MiniDumpWithDataSegs = 0x1,
  MiniDumpWithFullMemory = 0x2,
  MiniDumpWithHandleData = 0x4,
  MiniDumpWithIndirectlyReferencedMemory = 0x40,
  MiniDumpWithThreadInfo = 0x1000,
} MINIDUMP_TYPE;

typedef struct _MINIDUMP_EXCEPTION_INFORMATION {
  DWORD ThreadId;
  PEXCEPTION_POINTERS ExceptionPointers;
  BOOL ClientPointers;
} MINIDUMP_EXCEPTION_INFORMATION, *PMINIDUMP_EXCEPTION_INFORMATION;
typedef struct _MINIDUMP_USER_STREAM_INFORMATION* PMINIDUMP_USER_STREAM_INFORMATION;
typedef struct _MINIDUMP_CALLBACK_INFORMATION* PMINIDUMP_CALLBACK_INFORMATION;

// Writes our own text dump of the calling process (header line "KWTR-DUMP 1", signal and
// code, registers, stack trace, module map); async-signal-safe.
BOOL MiniDumpWriteDump(HANDLE process, DWORD pid, HANDLE file, MINIDUMP_TYPE type,
                       PMINIDUMP_EXCEPTION_INFORMATION exception, PMINIDUMP_USER_STREAM_INFORMATION user,
                       PMINIDUMP_CALLBACK_INFORMATION callback);

// ---------------------------------------------------------------- debug output
void OutputDebugStringA(LPCSTR text);
void OutputDebugString(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
BOOL IsDebuggerPresent();
void DebugBreak();

// ---------------------------------------------------------------- multimedia timers
typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
#define TIMERR_STRUCT 129
#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALPARAM 11
#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000
#define TIME_CALLBACK_EVENT_SET 0x0010
#define TIME_CALLBACK_EVENT_PULSE 0x0020
#define TIME_KILL_SYNCHRONOUS 0x0100

typedef void (*LPTIMECALLBACK)(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
typedef LPTIMECALLBACK TIMECALLBACK_;
typedef struct timecaps_tag {
  UINT wPeriodMin;
  UINT wPeriodMax;
} TIMECAPS, *LPTIMECAPS;

// Callbacks run on one timer thread. A callback may kill its own timer. Killing a timer
// from another thread returns once a running callback of it has finished, unless that
// callback is blocked in a SendMessage to the killing thread (see below).
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT id);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);

// ---------------------------------------------------------------- sound
#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_PURGE 0x0040
#define SND_APPLICATION 0x0080
#define SND_NOWAIT 0x00002000
#define SND_ALIAS 0x00010000
#define SND_FILENAME 0x00020000
#define SND_RESOURCE 0x00040004
// Plays a WAV file through a player found on the system (paplay, pw-play, aplay);
// with none, nothing is played (logged once) and the call still succeeds.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);
BOOL sndPlaySoundA(LPCSTR sound, UINT flags);
BOOL Beep(DWORD freq, DWORD duration_ms);
BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------- layer-internal
#include <string>
#include <string_view>
#include <vector>
namespace plat {
// Set by the user layer: is thread `sender` blocked in a SendMessage to thread `target`
// at this moment? timeKillEvent on thread T asks it (sender = the timer thread, target = T)
// while it waits for a running callback, and returns at once when the answer is true.
// May be called from the killing thread any number of times while it waits.
using SendBlockedQuery = bool (*)(DWORD sender, DWORD target);
void set_sendmessage_blocked_query(SendBlockedQuery q);

// A per-user folder for lock files and pipe sockets ($XDG_RUNTIME_DIR/kwtr or
// /tmp/kwtr-<uid>), mode 0700 and owned by the user; empty when it cannot be had safely.
std::string private_runtime_dir();

// Gives the calling thread its alternate signal stack for crash handling (SetUnhandled-
// ExceptionFilter does it for its own thread). The thread layer calls it at thread start.
void crash_prepare_thread();

// Makes SetUnhandledExceptionFilter keep the current filter from now on (returns null).
void pin_unhandled_exception_filter();

// For crash filters, which run in the signal handler: both calls below are
// async-signal-safe (no lock, no allocation).
// The local time from the system clock and the zone offsets taken in advance: when the
// first filter is installed and at each crash_prepare_local_time (offsets and changes of
// the coming 400 days). Before any preparation the offset is 0 (UTC).
void crash_prepare_local_time();
void crash_local_time(SYSTEMTIME* st);
// A program start prepared outside the filter: crash_prepare_program finds the program as
// CreateProcess would (Windows path or name, "X.exe" is X) and is not safe in the filter;
// crash_start_program starts it from the filter with a command line of arguments (split by
// the Windows rules, GBK texts given in UTF-8 as CreateProcess gives them), with
// default signal handling, no handle but 0 to 2 inherited, not waited for. Answers the
// child's id or 0.
struct CrashProgram {
  char path[4096] = {};
};
BOOL crash_prepare_program(LPCSTR program, CrashProgram* out);
DWORD crash_start_program(const CrashProgram& program, const char* arguments);

// Id of the multimedia timer thread (0 before the first timer).
DWORD mmtimer_thread_id();

// The per-user registry store file ($XDG_CONFIG_HOME or ~/.config, then kwtr/registry).
std::string registry_path();

// Commands and file names: Windows command-line rules (CommandLineToArgvW's) -> argv.
std::vector<std::string> split_command_line(std::string_view cmdline);
// The inverse: quotes an argument so that split_command_line gives it back.
std::string quote_argument(std::string_view arg);
// The same rules into the caller's storage (texts in buf, argv null-ended): the number of
// arguments, 0 when they do not fit. Async-signal-safe.
size_t split_command_line(std::string_view cmdline, char* buf, size_t cap, char** argv, size_t max_args);
// The host path of the program CreateProcess would start for name, "" when none.
std::string program_host_path(LPCSTR name);

// Named-pipe ends are IoObjects (plat/kfile.h). CreateFile forwards names for which
// is_pipe_name holds ("\\.\pipe\x", "\\server\pipe\x") to pipe_open_client, which sets
// the last error and returns INVALID_HANDLE_VALUE on failure.
bool is_pipe_name(LPCSTR name);
HANDLE pipe_open_client(LPCSTR name, DWORD access, DWORD flags);
}  // namespace plat
