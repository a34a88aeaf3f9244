// The chart-window request block: a trade panel's chart host sends its address with
// get_fenshi_wnd (wParam, lParam 0) to the main window, which answers synchronously. Both
// deliverables compile this one declaration, so the record crosses by pointer unchanged.
#pragma once
#include <windows.h>

struct st_fenshi_wnd_req {
  int action = 0;         // 0: make the chart window if needed, give it back, open; 1: open only
  int kind = 0;           // 0 time-share, 1 K-line
  char code[12] = {};     // at most 11 characters and the terminating zero
  HWND wnd = nullptr;     // the chart window, written by the main program for action 0
  int id = 0;             // control id of the chart window (1001 time-share, 1002 K-line)
  RECT rect{0, 0, 0, 0};  // the host panel's client rectangle
  HWND parent = nullptr;  // the host panel's window
};
