// The scroll-command table shared by the standard-bar helpers and the scrolling dialog.
#pragma once
#include <windows.h>

namespace {

struct CommandCase {
  const char* name;
  int pos;
  WPARAM wp;
  int result;
  int expectPos;
};

// Range 0 to 99, page 10: the largest position is 90.
const CommandCase kCommands[] = {
    {"line up", 5, SB_LINEUP, 1, 4},
    {"line up at the top", 0, SB_LINEUP, 0, 0},
    {"line down", 5, SB_LINEDOWN, 1, 6},
    {"line down at the end", 90, SB_LINEDOWN, 0, 90},
    {"page up clamps", 5, SB_PAGEUP, 1, 0},
    {"page down", 5, SB_PAGEDOWN, 1, 15},
    {"page down clamps", 85, SB_PAGEDOWN, 1, 90},
    {"top", 50, SB_TOP, 1, 0},
    {"bottom", 50, SB_BOTTOM, 1, 90},
    {"track", 5, MAKEWPARAM(SB_THUMBTRACK, 40), 1, 40},
    {"track beyond", 5, MAKEWPARAM(SB_THUMBTRACK, 95), 1, 90},
    {"thumb position", 5, MAKEWPARAM(SB_THUMBPOSITION, 40), 0, 5},
    {"end scroll", 5, SB_ENDSCROLL, 0, 5},
};

}  // namespace
