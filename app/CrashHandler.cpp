#include "CrashHandler.h"

#include <plat/paths.h>

#include <atomic>
#include <cstring>

#include "FileManage.h"
#include "ProcessHelper.h"

namespace {
std::atomic<bool> g_bCrashing{false};

// Replaces SetUnhandledExceptionFilter once pinned: nobody installs another filter.
LPTOP_LEVEL_EXCEPTION_FILTER WINAPI NoFilter(LPTOP_LEVEL_EXCEPTION_FILTER) { return nullptr; }

// Appends text at *pos within [buf, end); false when it does not fit.
bool Put(char*& pos, char* end, const char* text) {
  while (*text) {
    if (pos + 1 >= end) return false;
    *pos++ = *text++;
  }
  *pos = 0;
  return true;
}

void PutDigits(char*& pos, unsigned value, int width) {
  for (int k = width - 1; k >= 0; --k) {
    unsigned x = value;
    for (int j = 0; j < k; ++j) x /= 10;
    *pos++ = static_cast<char>('0' + x % 10);
  }
  *pos = 0;
}
}  // namespace

CCrashHandler& CCrashHandler::GetInstance() {
  static CCrashHandler* handler = new CCrashHandler;  // never deleted: the filter may run at exit
  return *handler;
}

bool CCrashHandler::Init(const std::string& dump_folder, const std::string& reporter, const st_crash_info& info) {
  if (!ZYNS::CFileManage::IsValid(dump_folder.c_str())) ZYNS::CFileManage::CreateFolderEx(dump_folder.c_str());
  if (!ZYNS::CFileManage::IsValid(dump_folder.c_str())) return false;
  if (!plat::crash_prepare_program(reporter.c_str(), &m_reporter)) return false;
  m_info = info;
  m_strDumpFolder = dump_folder;
  m_strReporter = reporter;
  Prepare();
  plat::crash_prepare_local_time();
  SetUnhandledExceptionFilter(CrashFilter);
  PinFilter();
  return true;
}

void CCrashHandler::AddFile(const std::string& path) {
  m_info.vecFiles.push_back(path);
  Prepare();
}

void CCrashHandler::Prepare() {
  m_strPrefix = m_info.strProduct + "|" + m_info.strVersion + "|" + m_info.strProgram + "|" + m_strDumpFolder;
  m_strSuffix.clear();
  for (const std::string& f : m_info.vecFiles) m_strSuffix += "?" + f;
  m_argument.assign(m_strPrefix.size() + sizeof(m_szDumpName) + m_strSuffix.size() + 1, 0);
}

std::string CCrashHandler::MakeArgument(const char* dump_name) const {
  return m_strPrefix + dump_name + m_strSuffix;
}

void CCrashHandler::PinFilter() {
  HMODULE kernel = LoadLibraryA("kernel32.dll");
  void* target = kernel ? reinterpret_cast<void*>(GetProcAddress(kernel, "SetUnhandledExceptionFilter")) : nullptr;
  if (!target) return;
  BYTE jump[5] = {0xE9};
  const intptr_t distance =
      reinterpret_cast<intptr_t>(&NoFilter) - (reinterpret_cast<intptr_t>(target) + static_cast<intptr_t>(sizeof jump));
  const int32_t rel = static_cast<int32_t>(distance);
  memcpy(jump + 1, &rel, sizeof rel);
  SIZE_T written = 0;
  WriteProcessMemory(GetCurrentProcess(), target, jump, sizeof jump, &written);
}

LONG WINAPI CCrashHandler::CrashFilter(EXCEPTION_POINTERS* ep) {
  if (g_bCrashing.exchange(true)) return EXCEPTION_EXECUTE_HANDLER;
  CCrashHandler& self = GetInstance();
  SYSTEMTIME t;
  plat::crash_local_time(&t);
  char name[sizeof self.m_szDumpName];
  char* pos = name;
  PutDigits(pos, t.wYear, 4);
  PutDigits(pos, t.wMonth, 2);
  PutDigits(pos, t.wDay, 2);
  PutDigits(pos, t.wHour, 2);
  PutDigits(pos, t.wMinute, 2);
  PutDigits(pos, t.wSecond, 2);
  PutDigits(pos, t.wMilliseconds, 3);
  Put(pos, name + sizeof name, ".dmp");
  char* path = self.m_szDumpPath;
  char* end = path + sizeof self.m_szDumpPath;
  if (!Put(path, end, self.m_strDumpFolder.c_str()) || !Put(path, end, name)) return EXCEPTION_CONTINUE_SEARCH;

  bool dumped = false;
  HANDLE file = CreateFileA(self.m_szDumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    MINIDUMP_EXCEPTION_INFORMATION info{GetCurrentThreadId(), ep, FALSE};
    dumped = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, ep ? &info : nullptr,
                               nullptr, nullptr) != FALSE;
    CloseHandle(file);
  }
  if (!dumped) return EXCEPTION_CONTINUE_SEARCH;
  memcpy(self.m_szDumpName, name, sizeof name);
  self.StartReporter();
  return EXCEPTION_EXECUTE_HANDLER;
}

void CCrashHandler::StartReporter() {
  if (m_argument.empty()) return;
  char* pos = m_argument.data();
  char* end = pos + m_argument.size();
  if (!Put(pos, end, m_strPrefix.c_str()) || !Put(pos, end, m_szDumpName) || !Put(pos, end, m_strSuffix.c_str()))
    return;
  // the argument text as the command line (split at blanks, as CreateProcess would)
  plat::crash_start_program(m_reporter, m_argument.data());
}

void InstallCrashHandler() {
  char folder[MAX_PATH + 1] = {}, file[MAX_PATH + 1] = {};
  ZYNS::GetCurrentPath(nullptr, folder, file);
  const std::string program_folder = folder;
  const std::string dump_folder = program_folder + "dump\\";
  if (!ZYNS::CFileManage::IsValid(dump_folder.c_str())) ZYNS::CFileManage::CreateFolder(dump_folder.c_str(), nullptr);
  const std::string reporter = program_folder + "Dumpora.exe";
  if (access(plat::to_host_path(reporter, true).c_str(), F_OK) != 0) return;
  st_crash_info info;
  info.strProduct = "KelvoV2";
  info.strProgram = program_folder + file;
  char version[1024] = {};
  GetPrivateProfileStringA("Update", "VERSION", "未知版本", version, sizeof version,
                           (program_folder + "Update.ini").c_str());
  info.strVersion = version;
  CCrashHandler::GetInstance().Init(dump_folder, reporter, info);
}
