// The chart-window request block: a trade panel's chart host sends its address with
// get_fenshi_wnd (wParam, lParam 0) to the main window, which answers synchronously. Both
// deliverables compile this one declaration: 48 bytes, 32-bit little-endian integers, and the
// two windows as the 32-bit values of their handles.
#pragma once
#include <windows.h>

#include <cstdint>

// A window handle kept as its 32-bit value ((DWORD)(UINT_PTR) in, (HWND)(UINT_PTR) out); the
// layer's handles are 32-bit table values, so the round trip gives the same handle.
struct st_wnd_value32 {
  uint32_t value = 0;
  st_wnd_value32() = default;
  st_wnd_value32(HWND wnd) : value(static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(wnd))) {}
  operator HWND() const { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(value)); }
};

struct st_fenshi_wnd_req {
  int32_t action = 0;     // 0: make the chart window if needed, give it back, open; 1: open only
  int32_t kind = 0;       // 0 time-share, 1 K-line
  char code[12] = {};     // at most 11 characters and the terminating zero
  st_wnd_value32 wnd;     // the chart window, written by the main program for action 0
  int32_t id = 0;         // control id of the chart window (1001 time-share, 1002 K-line)
  RECT rect{0, 0, 0, 0};  // the host panel's client rectangle
  st_wnd_value32 parent;  // the host panel's window
};
static_assert(sizeof(st_wnd_value32) == 4 && sizeof(RECT) == 16, "32-bit fields");
static_assert(sizeof(st_fenshi_wnd_req) == 48, "the request block is 48 bytes");
