#include "ZYCopy.h"  // TOOL::CFileManage, TOOL::GetCurrentPath

#include "ProgramException.h"

#include "CrashReport.h"

namespace TOOL {

namespace {

// The code of a C++ exception, as a guarded block's filter sees a thrown value.
constexpr DWORD kCppExceptionCode = 0xE06D7363u;
constexpr size_t kNameRoom = 32;  // the dump name's room, reserved at Init

bool folder_exists(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool file_exists(const char* path) {
  DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Init's first two steps. The report program is there when the layer finds it as a
// program at that path ("X.exe" is the executable X), and is prepared for the filter then.
bool check_paths(const char* dump_folder, const char* report_program, plat::CrashProgram& report) {
  if (!dump_folder || !report_program) return false;
  if (!folder_exists(dump_folder)) CFileManage::CreateFolderEx(dump_folder);
  if (!folder_exists(dump_folder)) return false;
  return plat::crash_prepare_program(report_program, &report) != FALSE;
}

// The filters' steps 2 to 7: the dump under the local time's name, then the report program
// while the dump is still open. 1 when the dump was written.
template <class Report>
LONG write_dump_and_report(std::string& last_name, const std::string& folder, EXCEPTION_POINTERS* info,
                           Report run_report) {
  SYSTEMTIME st;
  plat::crash_local_time(&st);
  char name[22];
  FormatDumpName(st, name);
  char path[2 * MAX_PATH];
  FixedText full(path, sizeof path);
  if (!full.Add(folder.data(), folder.size()) || !full.Add(name)) return EXCEPTION_CONTINUE_SEARCH;
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return EXCEPTION_CONTINUE_SEARCH;
  MINIDUMP_EXCEPTION_INFORMATION mei;
  mei.ThreadId = GetCurrentThreadId();
  mei.ExceptionPointers = info;
  mei.ClientPointers = FALSE;
  if (!MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), f, MiniDumpNormal, info ? &mei : nullptr,
                         nullptr, nullptr)) {
    CloseHandle(f);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  last_name.assign(name);  // within the room reserved at Init
  run_report();
  CloseHandle(f);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Starts the report program with the record's argument text.
template <class Info>
void start_report(Info& info, const plat::CrashProgram& report, const std::string& folder,
                  const std::string& name) {
  if (info.pfnCallBack) info.pfnCallBack(&info);
  char args[4096];
  if (!BuildReportArguments(info, folder, name, args, sizeof args)) return;
  plat::crash_start_program(report, args);
}

// The record the self-tests give Init, with its callback.
template <class Info>
Info test_record(const char* folder, const char* file) {
  Info info;
  info.pfnCallBack = [](Info* i) {
    char dir[MAX_PATH + 1];
    GetCurrentPath(nullptr, dir, nullptr);
    for (const char* extra : {"文件列表1.txt", "文件列表2.txt"}) {
      std::string path = std::string(dir) + extra;
      if (file_exists(path.c_str())) i->lstFiles.push_back(path);
    }
  };
  info.strProgramName = "测试程序";
  info.strVersion = "版本号v1.0";
  info.strProgramPath = std::string(folder) + file;
  return info;
}

// Provokes the run time's invalid-parameter report: a formatted print with a null format.
void print_null_format() {
  const char* format = nullptr;
  _tprintf(format);
}

LPTOP_LEVEL_EXCEPTION_FILTER keep_filter(LPTOP_LEVEL_EXCEPTION_FILTER) { return nullptr; }

// The self-test: Init beside the program ("dump\\", "Dumpora.exe"), then the invalid-parameter fault.
template <class Handler, class Info>
void self_test() {
  char folder[MAX_PATH + 1], file[MAX_PATH + 1];
  GetCurrentPath(nullptr, folder, file);
  std::string dump = std::string(folder) + "dump\\";
  CFileManage::CreateFolderEx(dump.c_str());
  std::string report = std::string(folder) + "Dumpora.exe";
  Handler::CreateObject()->Init(dump.c_str(), report.c_str(), test_record<Info>(folder, file));
  print_null_format();
}

}  // namespace

// ---- CProgramException

CProgramException::CProgramException() : m_pPrevInvalidHandler(nullptr), m_pPrevFilter(nullptr) {}

CProgramException* CProgramException::CreateObject() {
  static CProgramException object;
  return &object;
}

int CProgramException::Init(const char* dump_folder, const char* report_program, const CrashInfo& info) {
  plat::CrashProgram report;
  if (!check_paths(dump_folder, report_program, report)) return 0;
  m_info = info;
  m_strDumpFolder = dump_folder;
  m_strReportProgram = report_program;
  m_strDumpName.reserve(kNameRoom);
  m_report = report;
  InstallException();
  return 1;
}

void CProgramException::InstallException() {
  m_pPrevFilter = SetUnhandledExceptionFilter(&CProgramException::CallBackDebugInfo);
  m_pPrevInvalidHandler = _set_invalid_parameter_handler(&CProgramException::myInvalidParameterHandler);
}

void CProgramException::UnInstallException() {
  if (m_pPrevFilter) SetUnhandledExceptionFilter(m_pPrevFilter);
  if (m_pPrevInvalidHandler) _set_invalid_parameter_handler(m_pPrevInvalidHandler);
}

LONG CProgramException::CallBackDebugInfo(EXCEPTION_POINTERS* info) {
  CProgramException* self = CreateObject();
  self->UnInstallException();  // a fault from here on goes to the handlers put back
  return write_dump_and_report(self->m_strDumpName, self->m_strDumpFolder, info, [self] { self->RunDumpora(); });
}

void CProgramException::myInvalidParameterHandler(const WCHAR*, const WCHAR*, const WCHAR*, unsigned int,
                                                  uintptr_t) {
  // The guarded block: a thrown integer -1, its record given to CallBackDebugInfo as the
  // block's exception filter.
  static int thrown = -1;
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = kCppExceptionCode;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record.ExceptionAddress = __builtin_return_address(0);
  record.NumberParameters = 3;
  record.ExceptionInformation[0] = 0x19930520;  // the thrown-object record's magic
  record.ExceptionInformation[1] = (ULONG_PTR)&thrown;
  CONTEXT context = {};
  context.Rip = (DWORD64)(uintptr_t)record.ExceptionAddress;
  EXCEPTION_POINTERS pointers = {&record, &context};
  if (CallBackDebugInfo(&pointers) == EXCEPTION_EXECUTE_HANDLER) TerminateProcess(GetCurrentProcess(), (UINT)-1);
  // Not handled: on to the process's top-level filter like any unhandled exception.
  RaiseException(record.ExceptionCode, record.ExceptionFlags, record.NumberParameters, record.ExceptionInformation);
}

void CProgramException::RunDumpora() { start_report(m_info, m_report, m_strDumpFolder, m_strDumpName); }

void CProgramException::Test() { self_test<CProgramException, CrashInfo>(); }

// ---- CProgramExceptionX86

CrashInfoX86::CrashInfoX86() : pfnCallBack(nullptr) {}

CProgramExceptionX86::CProgramExceptionX86() {}

CProgramExceptionX86* CProgramExceptionX86::CreateObject() {
  static CProgramExceptionX86 object;
  return &object;
}

int CProgramExceptionX86::Init(const char* dump_folder, const char* report_program, const CrashInfoX86& info) {
  plat::CrashProgram report;
  if (!check_paths(dump_folder, report_program, report)) return 0;
  m_info = info;
  m_strDumpFolder = dump_folder;
  m_strReportProgram = report_program;
  m_strDumpName.reserve(kNameRoom);
  m_report = report;
  InstallException();
  return 1;
}

// Installs the filter, then overwrites the start of the system's SetUnhandledExceptionFilter
// with a jump to keep_filter, so that no later call replaces it.
void CProgramExceptionX86::InstallException() {
  SetUnhandledExceptionFilter(&CProgramExceptionX86::MyUnhandledExceptionFilter);
  HMODULE kernel = LoadLibraryA("kernel32.dll");
  if (!kernel) return;
  FARPROC entry = GetProcAddress(kernel, "SetUnhandledExceptionFilter");
  if (!entry) return;
  int32_t disp = (int32_t)((intptr_t)&keep_filter - ((intptr_t)entry + 5));
  BYTE jump[5] = {0xE9, (BYTE)disp, (BYTE)(disp >> 8), (BYTE)(disp >> 16), (BYTE)(disp >> 24)};
  SIZE_T written = 0;
  WriteProcessMemory(GetCurrentProcess(), reinterpret_cast<LPVOID>(entry), jump, sizeof jump, &written);
}

LONG CProgramExceptionX86::MyUnhandledExceptionFilter(EXCEPTION_POINTERS* info) {
  CProgramExceptionX86* self = CreateObject();
  return write_dump_and_report(self->m_strDumpName, self->m_strDumpFolder, info, [self] { self->RunDumpora(); });
}

void CProgramExceptionX86::RunDumpora() { start_report(m_info, m_report, m_strDumpFolder, m_strDumpName); }

void CProgramExceptionX86::Test() { self_test<CProgramExceptionX86, CrashInfoX86>(); }

}  // namespace TOOL
