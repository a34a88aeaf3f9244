// Window manager internals shared by the user layer's sources.
#pragma once
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/kobject.h"
#include "plat/winuser.h"

// The kernel's thread error slot.
void SetLastError(DWORD code);
DWORD GetCurrentThreadId();
inline void SetLastErrorUser(DWORD code) { SetLastError(code); }

namespace plat::user {

DWORD current_tid();
DWORD now_ms();  // milliseconds since boot, as GetTickCount

struct WndClass {
  std::string name;  // as registered
  std::string key;   // upper-cased lookup key
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0, wnd_extra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr, icon_sm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menu_name;
  std::vector<char> extra;
};

struct Queue;

// A window. Geometry: wnd and client are in the parent's client coordinates (screen
// coordinates for top-level windows). Guarded by wm_mutex() except where noted.
struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0, exstyle = 0;
  HWND parent = nullptr;  // null for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  RECT wnd{}, client{};
  RECT normal{};  // restored rectangle (placement)
  std::string text;
  LONG_PTR userdata = 0;
  UINT_PTR id = 0;
  HINSTANCE inst = nullptr;
  std::vector<std::pair<std::string, HANDLE>> props;
  std::vector<char> extra;
  DWORD tid = 0;
  std::shared_ptr<Queue> queue;
  bool destroying = false;
  bool created = false;
  // painting
  bool update = false;  // has an update region
  RECT update_rect{};   // bounding rectangle of the update region, client coordinates
  bool erase = false;
  bool ncpaint = false;
  bool internal_paint = false;
  bool painted = false;  // its surface holds a paint (a child shown again needs none)
  // layered / shape
  HRGN rgn = nullptr;
  bool layered_attr = false;
  COLORREF color_key = 0;
  BYTE alpha = 255;
  DWORD layered_flags = 0;
  // surface: the whole window (non-client included), premultiplied BGRA
  int surf_w = 0, surf_h = 0;
  HBITMAP surf_bmp = nullptr;
  // A child drawn in place: its surface borrows its rectangle of in_frame_top's frame (at
  // in_frame_at), so that composing it copies nothing; null otherwise.
  HWND in_frame_top = nullptr;
  POINT in_frame_at{};
  int in_frame_votes = 0;  // compositions it was written for since its tree last changed
  uint32_t in_frame_epoch = 0;
  // top-level windows: the composed picture (children in) and what changed since it was
  // last brought up to date, in window coordinates
  std::vector<uint32_t> frame;
  int frame_w = 0, frame_h = 0;
  bool frame_stale = true;
  std::vector<RECT> dirty;
  // the children drawn in its frame, and those whose surfaces were written since and may be
  std::vector<HWND> in_frame, frame_candidates;
  std::vector<uint32_t> frame_retired;  // a frame given up by another thread (see compose_changes)
  uint32_t tree_epoch = 0;  // counts the moves, sizes, shows and hides of its children
  // A picture presented without a copy: the surface's pixels as they were, watched until
  // something writes them (the watch then copies them into `held`). 0: `frame` holds it.
  struct HeldFrame {
    std::mutex m;
    std::vector<uint32_t> px;  // empty until the watch copies them
  };
  uint64_t frame_watch = 0;
  std::shared_ptr<HeldFrame> held;
  SCROLLINFO scroll[2]{};  // SB_HORZ, SB_VERT
  UINT scroll_disabled[2]{};
  bool flashing = false;
  int flash_count = 0;
};

std::recursive_mutex& wm_mutex();
std::shared_ptr<Window> get_window(HWND h);  // null when stale
// Window lookups for a walk over many windows, under one lock of the window table: no
// window can be made or destroyed meanwhile, and nothing that looks windows up by handle
// (get_window and the calls using it) may be called while it lives.
class WindowPeek {
 public:
  WindowPeek();
  Window* operator()(HWND h) const;

 private:
  std::unique_lock<std::mutex> lk_;
};
HWND desktop_hwnd();

struct SentMsg {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  DWORD sender_tid;
  bool notify = false;  // no reply wanted
  SENDASYNCPROC callback = nullptr;
  ULONG_PTR cb_data = 0;
  std::shared_ptr<Queue> sender;  // for callbacks
  // reply (under wait_mutex)
  bool done = false;
  LRESULT result = 0;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  std::chrono::steady_clock::time_point due;
  bool system = false;
};

struct Hook {
  HHOOK handle;
  int type;
  HOOKPROC proc;
  bool removed = false;
};

// Wake-mask flag: QS_PAINT wakes only for newly invalidated windows.
constexpr DWORD kPaintByChange = 0x80000000u;

// An input message and the order of the raw event it came from: the list stays in that order
// even when a keyboard-only read turned keys into messages ahead of older mouse input.
struct InputMsg : MSG {
  uint64_t seq = 0;
};

// A thread's message queue. Its state is guarded by plat::wait_mutex(); it is
// signalled (for MsgWaitForMultipleObjects) when something of wake_mask is waiting.
struct Queue : public Waitable {
  DWORD tid = 0;
  std::deque<std::shared_ptr<SentMsg>> sent;
  std::deque<MSG> posted;
  std::deque<InputMsg> input;  // sorted by seq
  std::deque<std::shared_ptr<SentMsg>> replies;  // finished SendMessageCallback sends
  bool quit = false;
  int quit_code = 0;
  bool paint_pending = false;  // a window of this thread may have an update region
  std::vector<Timer> timers;
  DWORD changed_bits = 0;  // QS_ bits that arrived since the last look
  DWORD wake_mask = QS_ALLINPUT;
  bool dead = false;
  // set once the thread made a window that can take input: only such threads hear of raw input
  std::atomic<bool> input_windows{false};
  // the reply awaited by this thread's innermost SendMessage (or null)
  std::shared_ptr<SentMsg> awaiting;
  DWORD awaiting_tid = 0;

  // thread state (used only by the owning thread)
  std::vector<std::shared_ptr<SentMsg>> receiving;  // sends being handled, innermost last
  std::vector<std::shared_ptr<Hook>> hooks;          // newest first
  HWND active = nullptr, focus = nullptr, capture = nullptr;
  MSG last_msg{};
  BYTE keys[256]{};  // synchronous key state
  // mouse tracking
  HWND track_hwnd = nullptr;
  DWORD track_flags = 0;
  DWORD hover_time = 400;
  bool hover_armed = false;
  std::chrono::steady_clock::time_point hover_start;
  POINT hover_pt{};
  // double-click detection
  HWND last_click_hwnd = nullptr;
  UINT last_click_msg = 0;
  DWORD last_click_time = 0;
  POINT last_click_pt{};
  bool last_was_dbl = false;
  // caret
  HWND caret_hwnd = nullptr;
  int caret_w = 0, caret_h = 0, caret_hide = 1;
  POINT caret_pos{};
  HBITMAP caret_bitmap = nullptr;  // null: solid, (HBITMAP)1: grey, else XORed
  bool caret_on = false;           // drawn (inverted) on the window now

  int kind() const override { return KOBJ_QUEUE; }
  bool signaled_locked(DWORD tid) const override;
  bool acquire_locked(DWORD) override { return false; }
  // Adds bits and wakes waiters (wait_mutex held).
  void post_bits_locked(DWORD bits) {
    changed_bits |= bits;
    wake_waiters_locked();
  }
};

// The calling thread's queue (created on first use) and another thread's (or null).
std::shared_ptr<Queue> my_queue();
std::shared_ptr<Queue> queue_of(DWORD tid);

void finish_send_locked(const std::shared_ptr<SentMsg>& sm, LRESULT r);
// How long a send may wait for its reply: SMTO_ flags and a time-out (SendMessageTimeout).
struct SendLimit {
  UINT flags = 0;
  UINT timeout_ms = 0;
};
// Sends and waits for the reply, without limit when `limit` is null; `ok` (may be null)
// says whether a reply came.
LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool* ok, const SendLimit* limit);
bool post_to(const std::shared_ptr<Queue>& q, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
bool peek_internal(MSG* out, HWND hwnd, UINT first, UINT last, UINT flags);
std::chrono::steady_clock::time_point next_timer_due(const std::shared_ptr<Queue>& q);
bool thread_blocked_sending_to(DWORD sender, DWORD receiver);
void wake_all_queues(DWORD bits);
void drop_thread_windows(DWORD tid);

// Calls a window procedure with the thread's WH_CALLWNDPROC bookkeeping.
LRESULT call_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The same for a window already looked up (given up before its procedure runs).
LRESULT call_proc(std::shared_ptr<Window> w, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Posts to a queue's input list in the order of the raw events (seq), merging mouse moves
// (wait_mutex taken inside).
void post_input(const std::shared_ptr<Queue>& q, const MSG& m, uint64_t seq);
// Runs one round of hooks of a type; returns the first hook's result.
LRESULT call_hooks(int type, int code, WPARAM wp, LPARAM lp);
bool has_hooks(int type);

// Geometry helpers (wm_mutex held)
POINT client_origin_screen_locked(const Window& w);
POINT window_origin_screen_locked(const Window& w);
void nc_metrics(DWORD style, DWORD exstyle, RECT& insets, bool& caption);
bool is_visible_locked(const Window& w);  // visible with all ancestors

// Painting
void mark_paint_pending(const std::shared_ptr<Queue>& q);
HWND find_paint_window(DWORD tid, HWND filter);
void resize_surface_locked(Window& w);
// w's surface takes its pixels back from the frame it was drawn in; a top-level w, every
// child drawn in its frame the same (window lock held).
void release_frame_memory_locked(Window& w);
// Points the DCs handed out by GetDC/GetWindowDC for w at its current surface and client area.
void refresh_kept_dcs_locked(Window& w);
// What the next composition of the window's top-level window redoes: the part of r
// (surface coordinates of w) not covered by windows above it; or, with r null, the whole
// window (a top-level window's new size, a picture asked for anew).
void note_surface_change_locked(Window& w, const RECT* r);
void note_tree_change(HWND hwnd);
// A child window moved, was sized, shown, hidden or restacked: where it was (old_wnd, its
// former window rectangle in its parent's client coordinates, when it showed) and where it
// shows now are composed again.
void note_child_moved(HWND hwnd, const RECT* old_wnd);
// Where a visible child shows in its top-level window (window coordinates of top); false
// when it does not show. note_top_area has that area composed again.
bool child_area(HWND hwnd, HWND* top, RECT* area);
void note_top_area(HWND top, const RECT& area);
void invalidate_client(HWND hwnd, const RECT* rc, bool erase, bool children);
// A child window shown again: its surface and its children's still hold their last paint,
// so only those of them never painted (or drawing over what lies beneath) are invalidated.
void invalidate_unpainted(HWND hwnd);

// Input manager
// Turns raw events into queued messages, for a read of messages first..last (0, 0: all).
void process_raw_input(UINT first = 0, UINT last = 0);
// The QS_ bits of the input injected and not yet turned into messages.
DWORD raw_input_status();
void on_window_destroyed(HWND hwnd);
void on_mouse_message_retrieved(Queue& q, MSG& m);
void check_hover(Queue& q);
void activate_window(HWND hwnd, int how, bool set_focus);
// The display gave the activation to one of our top-level windows, or (null) another
// program took it; the window's thread carries it out when it next reads its queue.
void external_activation(HWND top);

// Cross-process
void ipc_on_window_changed();
HWND ipc_find_window(LPCSTR cls, LPCSTR name);
bool ipc_is_remote(HWND h);
LRESULT ipc_send(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool* ok);
// Other processes' top-level windows, and live looks at and calls on one of them.
struct RemoteInfo {
  DWORD pid = 0, tid = 0, style = 0;
  HWND owner = nullptr;  // a remote handle too, or null
  std::string cls, text;
};
std::vector<HWND> ipc_list_windows();
bool ipc_window_info(HWND h, RemoteInfo* out);
BOOL ipc_show_window(HWND h, int cmd);
BOOL ipc_set_foreground(HWND h);
uint32_t ipc_own_value(HWND h);

// Names registered with RegisterWindowMessage and RegisterClipboardFormat (0xC000 ..).
struct AtomTable {
  std::mutex m;
  std::map<std::string, UINT> ids;  // upper-case name -> id
  std::map<UINT, std::string> names;  // id -> the name as first registered
};
AtomTable& atom_table();

// A whole-window DC that draws only inside area (window coordinates): releasing it changes
// only that part of the picture.
HDC window_dc_within(HWND hwnd, const RECT& area);

}  // namespace plat::user
