// Crash handlers: a fault nothing handles writes a dump named after the local time into the
// dump folder and starts the crash-report program with "name|version|program|dump", then
// "?file" per extra file. Two singletons: CProgramException (also the run time's
// invalid-parameter handler; puts the replaced handlers back first when a fault comes) and
// CProgramExceptionX86 (its filter pinned: later SetUnhandledExceptionFilter calls change
// nothing).
//
// The filters run in the layer's signal handler: the time is read and the report program
// started by the layer's signal-safe calls (prepared at Init); the callback, the record's
// texts and the dump file's creation may allocate.
#pragma once
#include <windows.h>

#include <list>
#include <string>

#include "ToolApi.h"

namespace TOOL {

struct TOOL_API CrashInfo {
  // Called at fault time just before the report arguments are built; may change the record.
  void (*pfnCallBack)(CrashInfo* info) = nullptr;
  std::string strProgramName;
  std::string strVersion;
  std::string strProgramPath;
  std::list<std::string> lstFiles;  // each sent after a "?"
};

struct TOOL_API CrashInfoX86 {
  CrashInfoX86();
  void (*pfnCallBack)(CrashInfoX86* info);
  std::string strProgramName;
  std::string strVersion;
  std::string strProgramPath;
  std::list<std::string> lstFiles;
};

class TOOL_API CProgramException {
 public:
  // The one object of the process (created on first use).
  static CProgramException* CreateObject();
  // Makes the dump folder (with its parents) when missing; then, when the report program
  // exists, keeps the record and paths and installs the filter and the invalid-parameter
  // handler. 1, or 0 with nothing installed. The folder is a prefix: it ends with "\".
  int Init(const char* dump_folder, const char* report_program, const CrashInfo& info);
  // Self-test: Init beside the program ("dump\", "Dumpora.exe"), then a printf with a null
  // format. Ends the process.
  static void Test();

 protected:
  void InstallException();
  void UnInstallException();
  static LONG CallBackDebugInfo(EXCEPTION_POINTERS* info);
  static void myInvalidParameterHandler(const WCHAR* expression, const WCHAR* function, const WCHAR* file,
                                        unsigned int line, uintptr_t reserved);
  void RunDumpora();

 private:
  CProgramException();
  CProgramException(const CProgramException&) = delete;
  CProgramException& operator=(const CProgramException&) = delete;

  _invalid_parameter_handler m_pPrevInvalidHandler;
  LPTOP_LEVEL_EXCEPTION_FILTER m_pPrevFilter;
  std::string m_strDumpFolder;
  std::string m_strDumpName;
  std::string m_strReportProgram;
  CrashInfo m_info;
  plat::CrashProgram m_report;  // the report program, prepared for the filter
};

class TOOL_API CProgramExceptionX86 {
 public:
  static CProgramExceptionX86* CreateObject();
  // As CProgramException::Init, then the filter is installed (what it replaced is not kept)
  // and pinned.
  int Init(const char* dump_folder, const char* report_program, const CrashInfoX86& info);
  // Self-test as CProgramException::Test; the fault takes the run time's own way to the
  // pinned filter. Ends the process.
  static void Test();

 protected:
  void InstallException();
  static LONG MyUnhandledExceptionFilter(EXCEPTION_POINTERS* info);
  void RunDumpora();

 private:
  CProgramExceptionX86();
  CProgramExceptionX86(const CProgramExceptionX86&) = delete;
  CProgramExceptionX86& operator=(const CProgramExceptionX86&) = delete;

  std::string m_strDumpFolder;
  std::string m_strDumpName;
  std::string m_strReportProgram;
  CrashInfoX86 m_info;
  plat::CrashProgram m_report;
};

}  // namespace TOOL
