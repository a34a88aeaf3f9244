// The X11 display backend: each top-level window is an X window showing its composed
// surface; X input goes to the input manager. Installed at load time when DISPLAY is set
// and ZY_HEADLESS is not 1, or explicitly with start().
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "plat/wintypes.h"

namespace plat::x11 {

// Connects to the display (null: $DISPLAY) and installs the X11 driver. False when the
// display cannot be opened (the headless driver stays). A second call is a no-op.
bool start(const char* display_name = nullptr);
bool active();
// Waits until the X server has handled every request sent so far (for tests).
void sync();
// The rectangles (window coordinates) of a top-level window's pixels put on its X window
// since the last call (for tests).
std::vector<RECT> take_put_rects(HWND top);
// An input method is in use for typed text (else keys are looked up plainly).
bool input_method_open();
// The local files of a text/uri-list (file:// URIs of this host, percent-decoded): UTF-8
// host paths. Comments, other schemes, other hosts and malformed escapes are left out.
std::vector<std::string> parse_uri_list(std::string_view list);

}  // namespace plat::x11
