// The headless display: windows live in memory, tests inject input and capture pixels.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "user/internal.h"
#include "plat/userheadless.h"

namespace plat::user {
// Supplies the in-memory display driver and the functions tests use around it. Injected mouse and
// keyboard calls become RawEvents for push_raw_input, and pump() then handles messages until none
// is left or its limit is reached. In the other direction, surface_changed collects changed
// rectangles per top-level window, presented() hands them out and empties the list, and the pixel
// functions compose windows on request. driver() returns the headless driver until another is set,
// while the screen size and work area setters and presented() always use the headless one.
bool compose_window(HWND hwnd, std::vector<uint32_t>& out, int& ow, int& oh);
// screen_pixels walks this list backwards to paint the lowest window first, so it has to run from
// the topmost window down.
std::vector<HWND> top_level_list();
}  // namespace plat::user

namespace {

class HeadlessDriver : public plat::user::UserDriver {
 public:
  const char* name() const override { return "headless"; }
  // Both sizes are atomics, so reading them does not need m_.
  SIZE screen_size() const override { return SIZE{w_.load(), h_.load()}; }
  void set_size(int w, int h) {
    // At least one pixel each way, so code that divides by or allocates from the size never meets
    // zero.
    w_ = std::max(1, w);
    h_ = std::max(1, h);
  }
  // False means that no work area has been set, and rc is then left untouched.
  bool work_area(RECT* rc) const override {
    std::lock_guard<std::mutex> lk(m_);
    if (!has_work_area_ || !rc) return false;
    *rc = work_area_;
    return true;
  }
  // Null removes the work area; the flag goes off and the old rectangle is no longer handed out.
  void set_work_area(const RECT* area) {
    std::lock_guard<std::mutex> lk(m_);
    has_work_area_ = area != nullptr;
    if (area) work_area_ = *area;
  }
  // The display shows what changed: recomposed (or held as the surface, when that is the
  // picture) and noted as presented.
  void surface_changed(HWND top) override {
    plat::user::compose_changes(
        top,
        [&](const uint32_t*, int, int, const std::vector<RECT>& changed) {
          // The lock is taken inside the callback, only for the list, and is not held while the
          // composing starts.
          std::lock_guard<std::mutex> lk(m_);
          auto& r = presented_[top];
          r.insert(r.end(), changed.begin(), changed.end());
        },
        true);
  }
  void window_destroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lk(m_);
    // Drops the pending rectangles so that a later window with the same handle does not inherit
    // them.
    presented_.erase(hwnd);
  }
  // Rectangles from earlier surface_changed calls and those found by this composition come out
  // together, and the list is then emptied. A second call therefore reports only what changed in
  // between. Each output pointer may be null.
  bool take_presented(HWND top, std::vector<uint32_t>* pixels, int* width, int* height, std::vector<RECT>* rects) {
    bool ok = plat::user::compose_changes(top, [&](const uint32_t* frame, int w, int h, const std::vector<RECT>& changed) {
      if (pixels) {
        // (children drawn in the frame in place leave their alpha as drawn)
        pixels->resize((size_t)w * h);
        for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = frame[i] | 0xFF000000u;
      }
      if (width) *width = w;
      if (height) *height = h;
      std::lock_guard<std::mutex> lk(m_);
      auto& r = presented_[top];
      r.insert(r.end(), changed.begin(), changed.end());
      if (rects) *rects = r;
      r.clear();
    });
    return ok;
  }

 private:
  std::atomic<LONG> w_{1920}, h_{1080};
  mutable std::mutex m_;  // guards presented_ and the work area
  bool has_work_area_ = false;
  RECT work_area_{};
  std::map<HWND, std::vector<RECT>> presented_;
};

HeadlessDriver& headless_driver() {
  // Never deleted, so the driver still works while other static objects are being destroyed at
  // exit.
  static auto* d = new HeadlessDriver;
  return *d;
}

std::atomic<plat::user::UserDriver*> g_driver{nullptr};

}  // namespace

namespace plat::user {
UserDriver* driver() {
  UserDriver* d = g_driver.load();
  return d ? d : &headless_driver();
}
// Null brings the headless driver back. The pointer is only stored, so the caller must keep the
// object alive while it is set.
void set_driver(UserDriver* d) { g_driver = d; }
}  // namespace plat::user

namespace plat::headless {

using plat::user::RawEvent;
using plat::user::RawKind;
using plat::user::push_raw_input;

void set_screen_size(int width, int height) { headless_driver().set_size(width, height); }
void set_work_area(const RECT* area) { headless_driver().set_work_area(area); }

void move(int x, int y) { push_raw_input(RawEvent{RawKind::Move, POINT{x, y}}); }

void button(int x, int y, int b, bool down) {
  RawEvent e{RawKind::Button, POINT{x, y}};
  e.button = b;
  e.down = down;
  push_raw_input(e);
}

void click(int x, int y, int b) {
  // The move comes first, so the pointer is already over the target when the button goes down.
  move(x, y);
  button(x, y, b, true);
  button(x, y, b, false);
}

void double_click(int x, int y, int b) {
  click(x, y, b);
  click(x, y, b);
}

void drag(int x0, int y0, int x1, int y1, int steps, int b) {
  move(x0, y0);
  button(x0, y0, b, true);
  steps = std::max(1, steps);
  // Multiplying before dividing makes the last step land exactly on the end point. From x 10 to 20
  // in 4 steps the moves go to 12, 15, 17 and 20.
  for (int i = 1; i <= steps; ++i) move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  button(x1, y1, b, false);
}

void wheel(int x, int y, int delta) {
  RawEvent e{RawKind::Wheel, POINT{x, y}};
  e.delta = delta;
  push_raw_input(e);
}

void leave_screen() { push_raw_input(RawEvent{RawKind::Leave, POINT{-1, -1}}); }

void key_down(UINT vk) {
  RawEvent e{RawKind::Key};
  e.vk = vk;
  e.down = true;
  push_raw_input(e);
}

void key_up(UINT vk) {
  RawEvent e{RawKind::Key};
  e.vk = vk;
  e.down = false;
  push_raw_input(e);
}

void press(UINT vk) {
  key_down(vk);
  key_up(vk);
}

void type_text(const char* gbk) {
  if (!gbk) return;
  for (const unsigned char* p = (const unsigned char*)gbk; *p; ++p) {
    if (*p < 0x80) {
      // The low byte is the virtual key and 0x100 means Shift: 'A' gives 0x141, sent as Shift
      // down, key 0x41, Shift up. A result of -1 means no key types this character, and it goes
      // out as a Char event below.
      SHORT k = VkKeyScanA((CHAR)*p);
      if (k != -1) {
        bool shift = k & 0x100;
        if (shift) key_down(VK_SHIFT);
        press((UINT)(k & 0xFF));
        if (shift) key_up(VK_SHIFT);
        continue;
      }
    }
    // Bytes from 0x80 up are sent one by one, so a two-byte GBK character becomes two Char events
    // in order.
    RawEvent e{RawKind::Char};
    e.ch = *p;
    push_raw_input(e);
  }
}

namespace {
bool pump_default() {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    // PeekMessage has already removed WM_QUIT, so it is posted again for the loop that owns the
    // thread; false ends the current pump.
    PostQuitMessage((int)m.wParam);
    return false;
  }
  TranslateMessage(&m);
  DispatchMessageA(&m);
  return true;
}
std::atomic<PumpOne> g_pump{&pump_default};
}  // namespace

void set_pump_one(PumpOne f) { g_pump = f ? f : &pump_default; }
PumpOne default_pump_one() { return &pump_default; }

// Returns how many messages were handled. The limit ends the loop even when handlers keep posting
// new messages.
int pump(int max_messages) {
  int n = 0;
  while (n < max_messages && g_pump.load()()) ++n;
  return n;
}

bool presented(HWND top, std::vector<uint32_t>* pixels, int* width, int* height, std::vector<RECT>* rects) {
  return headless_driver().take_presented(top, pixels, width, height, rects);
}

void present_window(HWND top) {
  // The change is noted first, so that the driver finds something to recompose. This goes to the
  // active driver, not always to the headless one.
  plat::user::note_tree_change(top);
  plat::user::driver()->surface_changed(top);
}

bool drawn_in_place(HWND child) {
  auto w = plat::user::get_window(child);
  if (!w) return false;
  // The window manager's lock is held while the field is read, because it belongs to shared window
  // state.
  std::lock_guard<std::recursive_mutex> lk(plat::user::wm_mutex());
  return w->in_frame_top != nullptr;
}

bool window_pixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  if (!pixels || !width || !height) return false;
  return plat::user::compose_window(hwnd, *pixels, *width, *height);
}

bool screen_pixels(std::vector<uint32_t>* pixels, int* width, int* height) {
  if (!pixels || !width || !height) return false;
  SIZE s = headless_driver().screen_size();
  *width = s.cx;
  *height = s.cy;
  COLORREF bg = GetSysColor(COLOR_DESKTOP);
  // Swaps red and blue: a COLORREF has red in the low byte, the pixels have blue there.
  uint32_t bgv = 0xFF000000u | ((bg & 0xFF) << 16) | (bg & 0xFF00) | ((bg >> 16) & 0xFF);
  pixels->assign((size_t)s.cx * s.cy, bgv);
  auto tops = plat::user::top_level_list();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    if (!IsWindowVisible(*it)) continue;
    std::vector<uint32_t> px;
    int w, h;
    // A window that cannot be composed is left out and the rest of the screen is still drawn.
    if (!plat::user::compose_window(*it, px, w, h)) continue;
    RECT r;
    GetWindowRect(*it, &r);
    BYTE alpha = 255;
    COLORREF key = 0;
    DWORD flags = 0;
    bool attr = GetLayeredWindowAttributes(*it, &key, &alpha, &flags);
    bool layered = GetWindowLongA(*it, GWL_EXSTYLE) & WS_EX_LAYERED;
    uint32_t keyv = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
      int sy = r.top + y;
      // Windows may reach past the screen edges; rows and columns outside are skipped before the
      // index is computed.
      if (sy < 0 || sy >= s.cy) continue;
      for (int x = 0; x < w; ++x) {
        int sx = r.left + x;
        if (sx < 0 || sx >= s.cx) continue;
        uint32_t src = px[(size_t)y * w + x];
        uint32_t& dst = (*pixels)[(size_t)sy * s.cx + sx];
        // A window that is not layered simply replaces what is below it, whatever alpha its pixels
        // hold.
        if (!layered) {
          dst = src | 0xFF000000u;
          continue;
        }
        // The key is compared without alpha, and a match leaves the windows below showing through.
        if (attr && (flags & LWA_COLORKEY) && (src & 0xFFFFFF) == keyv) continue;
        // premultiplied source over the screen, scaled by the constant alpha
        uint32_t a = ((src >> 24) * alpha) / 255;
        uint32_t out = 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t sc = (((src >> sh) & 0xFF) * alpha) / 255, dc = (dst >> sh) & 0xFF;
          // Example: an opaque channel of 200 with constant alpha 128 over 50 gives sc = 100 and a
          // = 128, so 100 + 50 * 127 / 255 = 124. The cap at 255 stops rounding or bad
          // premultiplication from spilling into the next channel.
          out |= std::min<uint32_t>(255, sc + dc * (255 - a) / 255) << sh;
        }
        dst = out;
      }
    }
  }
  return true;
}

static bool save_pixels(const std::vector<uint32_t>& px, int w, int h, const std::string& path) {
    void* bits = nullptr;
  HBITMAP bmp = plat::gdi_create_dib32(w, h, true, &bits);
  if (!bmp) return false;
  plat::DibPixels dp;
  bool ok = false;
  if (plat::gdi_bitmap_pixels(bmp, &dp)) {
    // Rows are copied one at a time through gdi_pixel_row, so the bitmap's own row order and
    // stride do not matter here.
    for (int y = 0; y < h; ++y) memcpy(plat::gdi_pixel_row(dp, y), &px[(size_t)y * w], (size_t)w * 4);
    ok = plat::save_bitmap_png(bmp, path.c_str(), true);
  }
  // Reached whether or not the saving worked, so the bitmap is released on both paths.
  DeleteObject(bmp);
  return ok;
}

bool capture_window(HWND hwnd, const std::string& png_path) {
  std::vector<uint32_t> px;
  int w, h;
  if (!window_pixels(hwnd, &px, &w, &h)) return false;
  return save_pixels(px, w, h, png_path);
}

bool capture_screen(const std::string& png_path) {
  std::vector<uint32_t> px;
  int w, h;
  if (!screen_pixels(&px, &w, &h)) return false;
  return save_pixels(px, w, h, png_path);
}

}  // namespace plat::headless
