// Test support: the marker file a child program writes what its filters and steps saw to.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

namespace zytest {

// Appends the text to the marker file at path.
inline void append_marker(const std::string& path, const char* text) {
  FILE* f = fopen(path.c_str(), "a");
  if (f) {
    fputs(text, f);
    fclose(f);
  }
}

// A top-level filter installed before the handler under test: marks "previous <code>", handled.
inline LONG mark_previous(const std::string& path, EXCEPTION_POINTERS* ep) {
  char t[64];
  snprintf(t, sizeof t, "previous %08X\n", ep->ExceptionRecord->ExceptionCode);
  append_marker(path, t);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace zytest
