// Layer-internal: the user driver (what a display backend provides to the window layer)
// and the raw input a backend feeds in. The headless backend and the X11 backend both
// implement UserDriver; the window layer talks to whichever is installed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wintypes.h"
#include "winuser.h"

namespace plat::user {

class UserDriver {
 public:
  virtual ~UserDriver() = default;
  virtual const char* name() const = 0;
  virtual SIZE screen_size() const = 0;
  // A top-level window's pixels changed (after EndPaint/ReleaseDC) or its place,
  // visibility or z-order changed.
  virtual void surface_changed(HWND top) {}
  virtual void window_changed(HWND top) {}
  virtual void window_destroyed(HWND hwnd) {}
  virtual void set_cursor(HCURSOR cur) {}
  virtual void flash(HWND hwnd, bool on) {}
  // The pointer is kept inside rc (screen coordinates); null frees it.
  virtual void clip_cursor(const RECT* rc) {}
  // The desktop's work area; false: the layer's own default.
  virtual bool work_area(RECT* rc) const { return false; }
  // System clipboard text (GBK). clipboard_publish: the process's clipboard now holds
  // this CF_TEXT (or none). clipboard_foreign_text: another program owns the clipboard;
  // true with its text, false when this process owns it or nothing is there.
  virtual void clipboard_publish(const std::string* gbk) {}
  virtual bool clipboard_foreign_text(std::string* gbk) { return false; }
  // A mouse move (how 0) or sizing (how WMSZ_LEFT..WMSZ_BOTTOMRIGHT) of a top-level window,
  // started by a press at pt. True: the desktop's window manager carries it out, and the
  // layer only waits while move_resize_running holds; false: the layer's own loop runs.
  virtual bool begin_move_resize(HWND top, int how, POINT pt) { return false; }
  virtual bool move_resize_running(HWND top) { return false; }
  // The window's thread applied a place the display reported (external_configure).
  virtual void configure_done(HWND top) {}
  // A menu loop shows its first popup (the pointer is taken for it) or ends (null).
  virtual void menu_grab(HWND popup) {}
};

// Brings a top-level window's composed picture (children in, 0xFF alpha unless the window
// is layered with per-pixel alpha) up to date and hands it to present with the rectangles
// (window coordinates) recomposed since the last call: only what changed, the whole window
// after moves, resizes and z-order changes. present runs under the window lock and may
// not call back into the window layer. False for a stale or child window.
// hold: a picture that is exactly the window's own surface (no shown children, not
// layered) is then held as the surface's pixels, copied only when something is about to
// write them or when it is next composed; present gets a null frame in that case.
using PresentFn = std::function<void(const uint32_t* frame, int w, int h, const std::vector<RECT>& changed)>;
bool compose_changes(HWND top, const PresentFn& present, bool hold = false);

// The installed driver (the headless one unless a backend installed another).
UserDriver* driver();
void set_driver(UserDriver* d);

// Raw input as a backend reports it, in screen coordinates. Safe from any thread; it is
// turned into window messages when a thread next reads its queue.
enum class RawKind { Move, Button, Wheel, Key, Char, Leave };
struct RawEvent {
  RawKind kind = RawKind::Move;
  POINT pt{};
  int button = 0;  // 0 left, 1 right, 2 middle
  bool down = false;
  int delta = 0;   // wheel, multiples of WHEEL_DELTA
  UINT vk = 0;
  BYTE ch = 0;     // Char: one byte of GBK text
};
void push_raw_input(const RawEvent& e);
// The display moved or resized a top-level window (its window manager did): the window's
// thread applies rc (screen coordinates) through SetWindowPos when it next reads its queue,
// then calls the driver's configure_done.
void external_configure(HWND top, const RECT& rc);
bool raw_input_pending();

// Asked by the multimedia timers: is thread `sender` blocked in a SendMessage to `receiver`?
bool thread_blocked_sending_to(DWORD sender, DWORD receiver);

}  // namespace plat::user
