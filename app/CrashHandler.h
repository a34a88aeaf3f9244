// The main program's crash handler: its unhandled-exception filter writes a dump into the
// program folder's dump\ and starts Dumpora with the product, version, program, dump path and
// the extra files. Installed once on the UI thread before any worker thread exists; the
// filter then runs in the faulting thread's signal context, so everything it uses is made
// beforehand (Init, AddFile) and it allocates nothing.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct st_crash_info {
  std::string strProduct;
  std::string strVersion;
  std::string strProgram;            // the running program's full path
  std::vector<std::string> vecFiles;  // extra files, full paths, in the order added
};

class CCrashHandler {
 public:
  static CCrashHandler& GetInstance();

  // dump_folder ends with a backslash. False when the folder cannot be made or the reporter
  // is missing; otherwise the filter is installed and pinned.
  bool Init(const std::string& dump_folder, const std::string& reporter, const st_crash_info& info);
  // Appends an extra file to every later report.
  void AddFile(const std::string& path);

  // The filter: 1 (end the process) after a dump and the reporter's start, 0 without a
  // dump; 1 at once while or after a crash is handled.
  static LONG WINAPI CrashFilter(EXCEPTION_POINTERS* ep);

  const std::string& GetDumpFolder() const { return m_strDumpFolder; }
  const char* GetDumpFileName() const { return m_szDumpName; }
  // The reporter's argument text for a dump file name (what the filter passes).
  std::string MakeArgument(const char* dump_name) const;

 private:
  CCrashHandler() = default;
  void Prepare();
  void StartReporter();
  static void PinFilter();

  std::string m_strDumpFolder;
  std::string m_strReporter;
  st_crash_info m_info;

  // Made by Init and AddFile for the filter.
  std::string m_strPrefix;      // "product|version|program|<dump folder>"
  std::string m_strSuffix;      // "?file" per extra file
  plat::CrashProgram m_reporter;  // found by Init
  std::vector<char> m_argument;  // room for prefix + name + suffix
  char m_szDumpPath[MAX_PATH + 64] = {};
  char m_szDumpName[64] = {};
};

// The start-up step: dump\ beside the program, the filter only when Dumpora.exe is there.
void InstallCrashHandler();
