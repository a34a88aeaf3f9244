// The process-wide crash handler (minidump and report program), the debug file and trace lines.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

// Each argument may be null. The report program gets "name|argument|<dump path>".
ZYTOOLS_API void InstallException(const char* dump_folder, const char* dump_name, const char* report_program,
                                  const char* report_argument);
ZYTOOLS_API void UnInstallException();
ZYTOOLS_API void DebugToolMemTrack();

class ZYTOOLS_API __DEBUG_FILE {
 public:
  explicit __DEBUG_FILE(const char* file_name = nullptr);
  ~__DEBUG_FILE();

  // append: keep the content and write after it.
  int Create(const char* path, int append);
  void Exit();
  void SetFileAndLine(const char* source_file, int line);
  void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // mode 2: at the end; 3: at the end on a line of its own; else at the current position.
  void Write(int mode, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  __DEBUG_FILE(const __DEBUG_FILE&) = delete;
  __DEBUG_FILE& operator=(const __DEBUG_FILE&) = delete;
  void Put(const char* text, size_t n);

  HANDLE m_hFile;
  char m_szPath[260];
  char m_szPrefix[260];
  int m_nLine;
};

class ZYTOOLS_API __CTrace {
 public:
  __CTrace(const char* source_file, int line);
  void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  char m_szPrefix[300];
};

}  // namespace ZYNS
