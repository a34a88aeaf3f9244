/*
 * Writes a minidump when the process crashes and offers two text outputs, one to a file and one to
 * the debugger. InstallException stores folder, name and report settings in globals, which
 * CrashFilter reads when an unhandled exception arrives. With __DEBUG_FILE, SetFileAndLine
 * prepares a prefix that the next formatted line uses up. __CTrace carries its prefix from
 * construction on.
 */
#include "DebugTool.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ProcessHelper.h"

namespace ZYNS {

namespace {

char g_szDumpFolder[MAX_PATH + 1];
char g_szDumpName[MAX_PATH + 1] = "NullDump";
char g_szReportProgram[MAX_PATH + 1];
char* g_pReportArgument = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_pPrevFilter = nullptr;
bool g_bInstalled = false;
std::atomic<int> g_nTraceCount{0};

// The target must hold MAX_PATH + 1 bytes; longer texts are cut and null becomes an empty text.
void copy_text(char* dst, const char* src) {
  snprintf(dst, MAX_PATH + 1, "%s", src ? src : "");
}

// Called by the system for an exception that nothing else handled. The report program is started
// only if the dump file could be created. The return value lets the process end without the
// system's own error dialog.
LONG CrashFilter(EXCEPTION_POINTERS* info) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%4d%2d%2d%2d%2d%2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
           st.wSecond);
  // The fields are padded with blanks, which become zeros: 5 March 2024, 07:08:09 is first "2024 3
  // 5 7 8 9" and then "20240305070809".
  for (char* p = stamp; *p; ++p)
    if (*p == ' ') *p = '0';
  char name[2 * MAX_PATH + 40];
  snprintf(name, sizeof name, "%s_%s.dmp", g_szDumpName, stamp);
  // Plain joining works because InstallException ends a non-empty folder with a backslash. With an
  // empty folder the dump goes to the current directory.
  std::string path = std::string(g_szDumpFolder) + name;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    MINIDUMP_EXCEPTION_INFORMATION mei;
    mei.ThreadId = GetCurrentThreadId();
    mei.ExceptionPointers = info;
    // The exception pointers are addresses in this very process, not in a client being dumped from
    // outside.
    mei.ClientPointers = FALSE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), f, MiniDumpNormal, info ? &mei : nullptr,
                      nullptr, nullptr);
    CloseHandle(f);
    if (g_szReportProgram[0]) {
      // Without an argument text the program still learns where the dump is.
      std::string arg = g_pReportArgument ? std::string(g_pReportArgument) + name
                                          : std::string(g_szDumpName) + "||" + path;
      unsigned long err = 0;
      RunFileExe(g_szReportProgram, arg.c_str(), SW_SHOW, &err);
    }
    free(g_pReportArgument);
    g_pReportArgument = nullptr;
  }
  SetUnhandledExceptionFilter(g_pPrevFilter);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// May be called again to change the settings. A null report program or argument keeps the one set
// before, while folder and name are replaced each time.
void InstallException(const char* dump_folder, const char* dump_name, const char* report_program,
                      const char* report_argument) {
  copy_text(g_szDumpFolder, dump_folder);
  size_t n = strlen(g_szDumpFolder);
  // The length test leaves room for both the backslash and the terminator.
  if (n > 0 && g_szDumpFolder[n - 1] != '\\' && n < MAX_PATH) {
    g_szDumpFolder[n] = '\\';
    g_szDumpFolder[n + 1] = 0;
  }
  copy_text(g_szDumpName, dump_name ? dump_name : "NullDump");
  if (report_program) copy_text(g_szReportProgram, report_program);
  if (report_argument) {
    free(g_pReportArgument);
    // Built after folder and name are set, because it contains both. Name "app", argument "x" and
    // folder "C:\d\" give "app|x|C:\d\", and CrashFilter completes the path by appending the
    // dump's file name.
    std::string arg = std::string(g_szDumpName) + "|" + report_argument + "|" + g_szDumpFolder;
    g_pReportArgument = strdup(arg.c_str());
  }
  // Setting the filter once keeps g_pPrevFilter from becoming CrashFilter itself on a second call.
  if (!g_bInstalled) {
    g_pPrevFilter = SetUnhandledExceptionFilter(CrashFilter);
    g_bInstalled = true;
  }
}

void UnInstallException() {
  if (g_bInstalled) SetUnhandledExceptionFilter(g_pPrevFilter);
  free(g_pReportArgument);
  g_pReportArgument = nullptr;
}

void DebugToolMemTrack() {}

__DEBUG_FILE::__DEBUG_FILE(const char* file_name) : m_hFile(INVALID_HANDLE_VALUE), m_nLine(0) {
  m_szPath[0] = 0;
  m_szPrefix[0] = 0;
  if (file_name) {
    char cur[MAX_PATH + 1] = {0};
    GetCurrentDirectoryA(MAX_PATH, cur);
    // The full path is fixed now, so a later change of the current directory does not move the
    // file when Create reopens it.
    snprintf(m_szPath, sizeof m_szPath, "%s\\%s", cur, file_name);
    Create(nullptr, 0);
  }
}

__DEBUG_FILE::~__DEBUG_FILE() { Exit(); }

// A null path reopens the last one. The old handle is closed first, and line numbering restarts at
// 0. Without append an existing file is emptied.
int __DEBUG_FILE::Create(const char* path, int append) {
  Exit();
  m_nLine = 0;
  m_szPrefix[0] = 0;
  if (path) snprintf(m_szPath, sizeof m_szPath, "%s", path);
  if (!m_szPath[0]) return 0;
  m_hFile = CreateFileA(m_szPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_hFile == INVALID_HANDLE_VALUE) return 0;
  // Appending means after the existing content, not over it.
  if (append) SetFilePointer(m_hFile, 0, nullptr, FILE_END);
  return 1;
}

void __DEBUG_FILE::Exit() {
  if (m_hFile != INVALID_HANDLE_VALUE) {
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
  }
}

// The number counts calls since Create, so the first prefix reads like "[0]a.cpp(12): ". Calling
// it twice before a line is written replaces the first prefix but still uses up its number.
void __DEBUG_FILE::SetFileAndLine(const char* source_file, int line) {
  if (!source_file || line == -1) return;
  snprintf(m_szPrefix, sizeof m_szPrefix, "[%d]%s(%d): ", m_nLine, source_file, line);
  m_nLine++;
}

void __DEBUG_FILE::Put(const char* text, size_t n) {
  if (m_hFile == INVALID_HANDLE_VALUE || n == 0) return;
  DWORD written = 0;
  WriteFile(m_hFile, text, (DWORD)n, &written, nullptr);
}

void __DEBUG_FILE::operator()(const char* format, ...) {
  char line[5000];
  int n = snprintf(line, sizeof line, "%s", m_szPrefix);
  if (n < 0) n = 0;
  if (n > 4997) n = 4997;
  va_list ap;
  va_start(ap, format);
  // Prefix and text together stop at 4997 characters, which leaves the last three bytes of the
  // buffer for the line end and the terminator.
  int m = vsnprintf(line + n, sizeof line - 2 - n, format ? format : "", ap);
  va_end(ap);
  if (m < 0) m = 0;
  n = std::min<int>(n + m, (int)sizeof line - 3);
  line[n++] = '\r';
  line[n++] = '\n';
  line[n] = 0;
  // The prefix serves one line; the next has none unless SetFileAndLine is called again.
  m_szPrefix[0] = 0;
  Put(line, (size_t)n);
}

// Adds neither prefix nor line end, and cuts the text at 4999 bytes. Modes 2 and 3 write at the
// end of the file, other modes at the current position.
void __DEBUG_FILE::Write(int mode, const char* format, ...) {
  char text[5000];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(text, sizeof text, format ? format : "", ap);
  va_end(ap);
  if (n < 0) n = 0;
  if (n > 4999) n = 4999;
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  if (mode == 2 || mode == 3) {
    DWORD end = SetFilePointer(m_hFile, 0, nullptr, FILE_END);
    // Mode 3 puts the line break before the text, and an empty file gets none, so the file does
    // not begin with a blank line.
    if (mode == 3 && end != 0 && end != INVALID_SET_FILE_POINTER) Put("\r\n", 2);
  }
  Put(text, (size_t)n);
}

__CTrace::__CTrace(const char* source_file, int line) {
  // The count runs across the whole process and is taken at construction, so repeated output
  // through one object shows the same number.
  int id = g_nTraceCount.fetch_add(1);
  snprintf(m_szPrefix, sizeof m_szPrefix, "%s:(%d)%d", source_file ? source_file : "", line, id);
}

void __CTrace::operator()(const char* format, ...) const {
  va_list ap;
  va_start(ap, format);
  // Measuring uses up an argument list, so it works on a copy and leaves the original for the real
  // formatting.
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(nullptr, 0, format ? format : "", copy);
  va_end(copy);
  std::string msg(n > 0 ? (size_t)n : 0, '\0');
  // A null format gave length 0 above, so it does not get here.
  if (n > 0) vsnprintf(msg.data(), (size_t)n + 1, format, ap);
  va_end(ap);
  OutputDebugStringA(m_szPrefix);
  OutputDebugStringA("★");
  OutputDebugStringA(msg.c_str());
  OutputDebugStringA("\n");
}

}  // namespace ZYNS
