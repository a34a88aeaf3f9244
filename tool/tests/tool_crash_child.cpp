// Child program of the crash-handler tests, run from a folder of its own with the report
// program beside it as Dumpora.exe; its first argument names what it does.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ProgramException.h"
#include "child_marker.h"

namespace {

char g_folder[MAX_PATH + 1];

std::string in_folder(const char* name) { return std::string(g_folder) + name; }

void write_marker(const char* text) { zytest::append_marker(in_folder("marker.txt"), text); }

LONG previous_filter(EXCEPTION_POINTERS* ep) { return zytest::mark_previous(in_folder("marker.txt"), ep); }

LONG other_filter(EXCEPTION_POINTERS*) {
  write_marker("other\n");
  return EXCEPTION_EXECUTE_HANDLER;
}

void fault() {
  volatile int* p = nullptr;
  *p = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  GetModuleFileNameA(nullptr, g_folder, MAX_PATH);
  if (char* slash = strrchr(g_folder, '\\')) slash[1] = 0;
  std::string mode = argv[1];
  std::string report = in_folder("Dumpora.exe");
  if (mode == "test") TOOL::CProgramException::Test();
  if (mode == "testx86") TOOL::CProgramExceptionX86::Test();
  if (mode == "pinned") {
    // a record without callback, a dump folder without its final backslash
    TOOL::CrashInfoX86 info;
    info.strProgramName = "无回调";
    info.strVersion = "v2";
    info.strProgramPath = "p";
    info.lstFiles.push_back(in_folder("附加.txt"));
    if (!TOOL::CProgramExceptionX86::CreateObject()->Init(in_folder("dumps").c_str(), report.c_str(), info)) return 3;
    if (SetUnhandledExceptionFilter(other_filter) != nullptr) return 4;
    if (SetUnhandledExceptionFilter(nullptr) != nullptr) return 4;
    fault();
  }
  if (mode == "nested") {
    // the callback faults: the second fault goes to the filter installed before Init
    SetUnhandledExceptionFilter(previous_filter);
    TOOL::CrashInfo info;
    info.pfnCallBack = [](TOOL::CrashInfo*) {
      write_marker("callback\n");
      fault();
    };
    info.strProgramName = "n";
    if (!TOOL::CProgramException::CreateObject()->Init(in_folder("dump\\").c_str(), report.c_str(), info)) return 3;
    fault();
  }
  if (mode == "nodump") {
    // the dump folder is gone at fault time: no dump, no report program, answer 0
    TOOL::CrashInfo info;
    info.strProgramName = "x";
    if (!TOOL::CProgramException::CreateObject()->Init(in_folder("gone\\").c_str(), report.c_str(), info)) return 3;
    if (!RemoveDirectoryA(in_folder("gone").c_str())) return 5;
    fault();
  }
  return 100;
}
