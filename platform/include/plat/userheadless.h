// Test driver of the headless display: a virtual screen in memory, injected input,
// pumping the application's message loop until it is idle, and captures to PNG.
// Coordinates are screen pixels. Input goes through the same input manager as a real
// backend's: hit testing, capture, activation, hooks and the thread's queue.
#pragma once
#include <string>
#include <vector>

#include "wintypes.h"
#include "winuser.h"

namespace plat::headless {

void set_screen_size(int width, int height);  // default 1920 x 1080
// The work area SPI_GETWORKAREA reports; null: the default, the screen less a 40-pixel task
// bar at the bottom.
void set_work_area(const RECT* area);

// Input. Buttons: 0 left, 1 right, 2 middle. Each call queues raw events; they turn into
// messages when the application next reads its queue (pump() does).
void move(int x, int y);
void button(int x, int y, int button, bool down);
void click(int x, int y, int button = 0);
void double_click(int x, int y, int button = 0);
void drag(int x0, int y0, int x1, int y1, int steps = 4, int button = 0);
void wheel(int x, int y, int delta);
void leave_screen();  // the pointer leaves the virtual screen
void key_down(UINT vk);
void key_up(UINT vk);
void press(UINT vk);  // down and up
// GBK text: ASCII as key strokes (with shift where needed), other bytes as WM_CHAR.
void type_text(const char* gbk);

// A file drop at a screen point, as from the desktop: the window under the point that
// accepts files, or its nearest ancestor that does, gets WM_DROPFILES (posted). GBK
// Windows paths. False when no window takes it. The second form drops on a window (at a
// point of its client area) whatever covers it.
bool drop_files(int x, int y, const std::vector<std::string>& gbk_paths);
bool drop_files(HWND hwnd, POINT client_pt, const std::vector<std::string>& gbk_paths);

// One message through the application's loop: takes a message if one is ready and
// handles it as the application would. Returns false when nothing was ready.
// The default reads with PeekMessage, then TranslateMessage and DispatchMessage; a
// framework installs its own (e.g. with PreTranslateMessage) so that tests see what a
// real run sees. WM_QUIT is left in the queue for the application's loop.
using PumpOne = bool (*)();
void set_pump_one(PumpOne f);
PumpOne default_pump_one();
// Handles messages until none is ready; returns how many were handled (bounded, so a
// window that never validates its update region cannot hang a test).
int pump(int max_messages = 100000);

// Captures: the window with its children (its whole area) or the screen, as PNG files
// (Linux paths), or as premultiplied BGRA pixels, top row first.
bool capture_window(HWND hwnd, const std::string& png_path);
bool capture_screen(const std::string& png_path);
bool window_pixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);
// What the display shows of a top-level window: its composed picture as last presented,
// and the rectangles (window coordinates) presented since the previous call. The display
// presents after every EndPaint/ReleaseDC only what changed.
bool presented(HWND top, std::vector<uint32_t>* pixels, int* width, int* height, std::vector<RECT>* rects);
// Composes and presents the whole window again (as after a move or a z-order change).
void present_window(HWND top);
bool screen_pixels(std::vector<uint32_t>* pixels, int* width, int* height);
// Whether a child window draws straight into its top-level window's composed picture, so
// that presenting what it drew copies nothing.
bool drawn_in_place(HWND child);

}  // namespace plat::headless
