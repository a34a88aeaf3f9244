// Debug output: OutputDebugString goes to standard error (as UTF-8) when a debugger is
// attached or ZY_DEBUG_OUTPUT is set, and nowhere otherwise, as without a debugger on Windows.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <windows.h>

#include "plat/textconv.h"

namespace {
bool debug_output_wanted() {
  const char* e = getenv("ZY_DEBUG_OUTPUT");
  return (e && *e && *e != '0') || IsDebuggerPresent();
}
void emit(const std::string& utf8) {
  std::string s = utf8;
  if (s.empty() || s.back() != '\n') s += '\n';
  ssize_t w = write(2, s.data(), s.size());
  (void)w;
}
}  // namespace

BOOL IsDebuggerPresent() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 10, "TracerPid:") == 0) return atoi(line.c_str() + 10) != 0;
  return FALSE;
}

void DebugBreak() { raise(SIGTRAP); }

void OutputDebugStringA(LPCSTR text) {
  if (text && debug_output_wanted()) emit(plat::gbk_to_utf8(text));
}
void OutputDebugString(LPCSTR text) { OutputDebugStringA(text); }
void OutputDebugStringW(LPCWSTR text) {
  if (text && debug_output_wanted()) emit(plat::utf16_to_utf8(text));
}
