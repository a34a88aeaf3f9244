// The input manager: raw events to window messages, hit testing, capture, focus and
// activation, key state, mouse tracking, cursors and the caret.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "plat/userdrv.h"
#include "wm.h"

namespace plat {
using SendBlockedQuery = bool (*)(DWORD sender, DWORD target);
// Declared here because the static object at the end of the file registers its callback through
// it.
void set_sendmessage_blocked_query(SendBlockedQuery q);
}  // namespace plat

namespace plat::user {
std::vector<HWND> top_level_list();
std::vector<HWND> children_list(HWND parent);
// The caller holds wm_mutex(), as hit_test does around its call.
HWND window_at_locked(HWND parent, POINT pt, bool skip_disabled_children);
// Changes the window order, so activate_window holds wm_mutex() while calling it.
void link_window(Window& w, HWND after);

namespace {

// A raw event waiting to become a message, with the key state of the moment it came: the
// asynchronous key state changes as events come, the messages follow as they are read.
struct Pending {
  RawEvent e;
  // Taken before the event changes the state, so it is true for an auto-repeated press and for an
  // ordinary release.
  bool prev = false;  // Key: the key was down before
  bool alt = false;   // Key: Alt is down
  // Taken after the event's own button change: a left press carries MK_LBUTTON, a left release
  // does not.
  WPARAM mk = 0;      // mouse: the MK_ flags
  // process_raw_input compares it with the numbers of the messages already in a thread's input
  // queue to tell which came first.
  uint64_t seq = 0;   // order of arrival, carried by the messages made of it
};

// The input state shared by the threads. What belongs to one thread (focus, active window,
// synchronous key state, tracking, caret) is in its Queue instead. Code that sends messages first
// lets go of the mutex, since window procedures call back into functions here that lock it, and it
// is not recursive.
struct InputState {
  std::mutex m;  // guards the fields below
  std::deque<Pending> raw;
  uint64_t next_seq = 0;
  // In screen coordinates; handle_mouse stores it after clipping.
  POINT cursor{0, 0};
  RECT clip{};
  bool clipped = false;
  // Per virtual key: 0x80 while it is down, and for keyboard keys bit 0 flips on each new press.
  // It runs ahead of Queue::keys, which changes as messages are read.
  BYTE async[256]{};
  HWND capture = nullptr;
  HWND foreground = nullptr;
  // The target of the last mouse event handled, with its hit code below. TrackMouseEvent uses the
  // pair to decide whether the pointer is already inside.
  HWND last_hit_hwnd = nullptr;
  int last_hit = HTNOWHERE;
  HCURSOR cursor_handle = nullptr;
  int cursor_count = 0;
  UINT dblclk_time = 500;
  // Set while one raw event is being turned into messages. The handlers called on the way may read
  // their queue and so re-enter process_raw_input, which then returns at once.
  bool processing = false;
  // activation given or taken outside the layer (the display's window manager or
  // another program), applied by the thread whose window it concerns
  bool ext_pending = false;
  HWND ext_target = nullptr;  // null: another program has it
  // places the display gave top-level windows, waiting for the windows' threads
  std::vector<std::pair<HWND, RECT>> ext_places;
};
// Allocated on first use and never deleted, so it stays valid for threads and static destructors
// that still run at exit.
InputState& st() {
  static auto* s = new InputState;
  return *s;
}

// The caller holds st().m. The left button with Ctrl gives MK_LBUTTON | MK_CONTROL, 0x0001 |
// 0x0008 = 0x0009.
WPARAM mk_flags_locked() {
  auto& s = st();
  WPARAM f = 0;
  if (s.async[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (s.async[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (s.async[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (s.async[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (s.async[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Each coordinate keeps its low 16 bits, sign included, as screens left of or above the origin
// need: (-5, 10) packs to 0x000AFFFB, and the reader must take each half as a signed short.
LPARAM pt_lparam(POINT p) { return MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y); }

// The window under a screen point and its hit-test code, following HTTRANSPARENT.
HWND hit_test(POINT pt, int* hit) {
  // The windows that have answered HTTRANSPARENT so far. Each round searches again without them,
  // and after 16 rounds the point counts as over nothing.
  std::vector<HWND> skip;
  for (int round = 0; round < 16; ++round) {
    HWND h;
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      // hide the skipped windows for the geometric search
      std::vector<std::pair<std::shared_ptr<Window>, DWORD>> saved;
      // Hiding is done on the style bit alone, without messages or repainting. The styles are put
      // back before wm_mutex() is released, so other code that takes the lock does not see the
      // change.
      for (HWND s : skip) {
        auto w = get_window(s);
        if (w) {
          saved.emplace_back(w, w->style);
          w->style &= ~WS_VISIBLE;
        }
      }
      h = window_at_locked(nullptr, pt, true);
      for (auto& sv : saved) sv.first->style = sv.second;
    }
    if (!h) {
      *hit = HTNOWHERE;
      return nullptr;
    }
    // disabled children leave the input to their parent; disabled top-level windows eat it
    for (;;) {
      auto w = get_window(h);
      if (!w || !(w->style & WS_DISABLED)) break;
      if (!(w->style & WS_CHILD)) {
        *hit = HTERROR;
        return h;
      }
      h = w->parent;
    }
    // wm_mutex() is free again here: this runs a window procedure, possibly on another thread,
    // which may need the lock itself.
    LRESULT r = SendMessageA(h, WM_NCHITTEST, 0, pt_lparam(pt));
    if (r == HTTRANSPARENT) {
      skip.push_back(h);
      continue;
    }
    *hit = (int)r;
    return h;
  }
  *hit = HTNOWHERE;
  return nullptr;
}

// Tracking ends with the message: the request is cleared first, so a window that wants another
// leave message has to call TrackMouseEvent again. The queue may be another thread's, so the
// message and its wake bit are added under wait_mutex().
void post_leave(const std::shared_ptr<Queue>& q) {
  if (!q->track_hwnd) return;
  bool nc = q->track_flags & TME_NONCLIENT;
  MSG m{q->track_hwnd, (UINT)(nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE), 0, 0, now_ms(), {}};
  q->track_hwnd = nullptr;
  q->track_flags = 0;
  q->hover_armed = false;
  std::lock_guard<std::mutex> lk(wait_mutex());
  q->posted.push_back(m);
  q->post_bits_locked(QS_POSTMESSAGE);
}

// Leave tracking: the pointer went from the tracked window (or its client/non-client part).
void update_tracking(HWND target, int hit, POINT pt) {
  // every queue tracking some window may have lost it
  std::vector<HWND> tops = top_level_list();
  std::vector<std::shared_ptr<Queue>> queues;
  auto me = my_queue();
  queues.push_back(me);
  if (target) {
    auto w = get_window(target);
    if (w && w->queue != me) queues.push_back(w->queue);
  }
  for (auto& q : queues) {
    if (!q->track_hwnd) continue;
    bool nc = q->track_flags & TME_NONCLIENT;
    // Client tracking holds only over HTCLIENT, non-client tracking over any other code of the
    // same window. A pointer that moves from the client area to the caption therefore leaves a
    // client-tracked window although the window under it is the same.
    bool over = q->track_hwnd == target && (nc ? hit != HTCLIENT : hit == HTCLIENT);
    if (!over && (q->track_flags & TME_LEAVE)) {
      post_leave(q);
    } else if (!over) {
      // Only a hover was asked for, so the request ends without a message.
      q->track_hwnd = nullptr;
      q->hover_armed = false;
    } else if (q->hover_armed) {
      int hw = 0, hh = 0;
      SystemParametersInfoA(SPI_GETMOUSEHOVERWIDTH, 0, &hw, 0);
      SystemParametersInfoA(SPI_GETMOUSEHOVERHEIGHT, 0, &hh, 0);
      // Small jitters do not restart the hover time. With a hover width of 4, a shift of 2 pixels
      // from hover_pt is tolerated, while 3 makes the new point the centre and starts the wait
      // again.
      if (std::abs(pt.x - q->hover_pt.x) > hw / 2 || std::abs(pt.y - q->hover_pt.y) > hh / 2) {
        q->hover_pt = pt;
        q->hover_start = std::chrono::steady_clock::now();
      }
    }
  }
}

// Turns one pointer event into at most one input message. It clips the point, finds the target
// (the capture, or else a hit test), updates leave tracking, lets a press activate the window,
// asks for the cursor, recognises double clicks and then posts. The steps in between send
// messages, so windows are looked up or checked again after them.
void handle_mouse(const Pending& pe) {
  const RawEvent& e = pe.e;
  auto& s = st();
  POINT pt = e.pt;
  HWND capture;
  {
    std::lock_guard<std::mutex> lk(s.m);
    if (s.clipped) {
      // The right and bottom edges lie outside a RECT: a clip from 0 to 100 allows 0 to 99.
      // ClipCursor sets `clipped` only for a non-empty rectangle, which keeps the lower bound of
      // clamp from passing the upper one.
      pt.x = std::clamp(pt.x, s.clip.left, s.clip.right - 1);
      pt.y = std::clamp(pt.y, s.clip.top, s.clip.bottom - 1);
    }
    s.cursor = pt;
    capture = s.capture;
    // A capture whose window is gone is forgotten, and the event goes through the hit test as
    // usual.
    if (capture && !IsWindow(capture)) capture = s.capture = nullptr;
  }
  // With a capture there is no hit test: the event counts as client input wherever the pointer is,
  // and its client coordinates may be negative or beyond the window.
  int hit = HTCLIENT;
  HWND target = capture;
  if (!target) target = hit_test(pt, &hit);
  {
    // Locked a second time because hit_test sends WM_NCHITTEST and must run without the mutex.
    std::lock_guard<std::mutex> lk(s.m);
    s.last_hit_hwnd = target;
    s.last_hit = hit;
  }
  // Comes before the early returns, so that a pointer that moved onto no window at all still
  // produces the leave message.
  update_tracking(target, hit, pt);
  if (!target || hit == HTNOWHERE) return;
  auto w = get_window(target);
  if (!w) return;
  if (hit == HTERROR) {
    // a disabled window: no input, but a click still tells the owner's popup
    return;
  }
  // The buttons and keys as they were when the event came, not as they are now that it is handled.
  const WPARAM mk = pe.mk;
  if (e.kind == RawKind::Wheel) {
    // The wheel follows the focus, then the foreground window, and only then the window under the
    // pointer. Its lParam stays in screen coordinates, unlike that of the other client mouse
    // messages.
    HWND f = GetFocus();
    if (!f || !IsWindow(f)) f = s.foreground && IsWindow(s.foreground) ? s.foreground : target;
    auto fw = get_window(f);
    if (!fw) return;
    MSG m{f, WM_MOUSEWHEEL, MAKEWPARAM(mk, (WORD)(SHORT)e.delta), pt_lparam(pt), now_ms(), pt};
    post_input(fw->queue, m, pe.seq);
    return;
  }
  static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  UINT msg_id = WM_MOUSEMOVE;
  if (e.kind == RawKind::Button) {
    // Button numbers are 0 left, 1 right, 2 middle; anything beyond is drawn to the nearest of
    // these, so 4 acts as the middle button.
    int b = std::clamp(e.button, 0, 2);
    // Each up message directly follows its down message: WM_LBUTTONDOWN 0x0201, WM_LBUTTONUP
    // 0x0202.
    msg_id = e.down ? downs[b] : downs[b] + 1;
  }
  bool client = hit == HTCLIENT;
  // Only a press without a capture can activate. A window holding the capture, such as one in a
  // drag, gets its clicks with no change of activation.
  if (e.kind == RawKind::Button && e.down && !capture) {
    // mouse activation
    HWND top = GetAncestor(target, GA_ROOT);
    auto tw = get_window(top);
    if (tw && top != GetActiveWindow()) {
      // The window that was hit is asked, while the top-level window above it is the one that
      // would be activated.
      LRESULT ma = SendMessageA(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(hit, msg_id));
      bool eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
      if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && !(tw->exstyle & WS_EX_NOACTIVATE))
        activate_window(top, WA_CLICKACTIVE, true);
      // The click is swallowed after any activation has been done: no button message follows, and
      // it does not count towards a double click.
      if (eat) return;
    }
  }
  // Not sent during a capture, so the capturing window keeps the cursor it has set.
  if (!capture) SendMessageA(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(hit, msg_id));
  // The activation and cursor handlers above may have destroyed the target.
  if (!IsWindow(target)) return;
  UINT out_msg = msg_id;
  LPARAM lp;
  WPARAM wp;
  if (client) {
    POINT c = pt;
    ScreenToClient(target, &c);
    lp = pt_lparam(c);
    wp = mk;
  } else {
    // The non-client messages run parallel to the client ones: WM_LBUTTONDOWN 0x0201 - 0x0200 +
    // 0x00A0 gives WM_NCLBUTTONDOWN 0x00A1. They carry the hit code in wParam and screen
    // coordinates in lParam.
    out_msg = msg_id - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    lp = pt_lparam(pt);
    wp = (WPARAM)hit;
  }
  auto q = w->queue;
  if (e.kind == RawKind::Button && e.down) {
    // double clicks: same window and button, soon enough and close enough
    bool allowed = !client || (w->cls->style & CS_DBLCLKS);
    DWORD t = now_ms();
    int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    // The unsigned difference of the times stays right when the tick count wraps: 5 - 0xFFFFFFFB
    // is 10. last_was_dbl stops a third quick press from being a second double click, so four
    // quick presses come as down, double, down, double.
    bool dbl = allowed && !q->last_was_dbl && q->last_click_hwnd == target && q->last_click_msg == msg_id &&
               t - q->last_click_time <= st().dblclk_time && std::abs(pt.x - q->last_click_pt.x) <= cx / 2 &&
               std::abs(pt.y - q->last_click_pt.y) <= cy / 2;
    if (dbl) {
      // Holds for the non-client messages as well: 0x0201 becomes 0x0203, and 0x00A1 becomes
      // 0x00A3.
      out_msg += 2;  // WM_xBUTTONDBLCLK follows WM_xBUTTONUP
      q->last_was_dbl = true;
    } else {
      q->last_was_dbl = false;
    }
    q->last_click_hwnd = target;
    // Stores the plain down message, not the double-click one, because the next press is compared
    // by its own msg_id.
    q->last_click_msg = msg_id;
    q->last_click_time = t;
    q->last_click_pt = pt;
  }
  MSG m{target, out_msg, wp, lp, now_ms(), pt};
  post_input(q, m, pe.seq);
}

// Sends a key to the focus window of the calling thread, or to the foreground window when nothing
// has the focus; without either the key is dropped. process_raw_input has already made sure that
// this thread may take keys.
void handle_key(const Pending& pe) {
  const RawEvent& e = pe.e;
  auto& s = st();
  UINT vk = e.vk & 0xFF;
  const bool prev = pe.prev, alt = pe.alt;
  HWND f = GetFocus();
  // Releasing Alt clears its state before pe.alt is taken, so VK_MENU is tested by itself to make
  // that release a system key too.
  bool sys = alt || vk == VK_F10 || vk == VK_MENU;
  if (!f || !IsWindow(f)) {
    // no focus: the active window gets system keys
    f = s.foreground && IsWindow(s.foreground) ? s.foreground : nullptr;
    sys = true;
  }
  if (!f) return;
  auto w = get_window(f);
  if (!w) return;
  UINT msg = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  UINT scan = MapVirtualKeyA(vk, 0);
  // Bits 0-15 hold a repeat count of 1, bits 16-23 the scan code, bit 29 Alt, bit 30 the earlier
  // state and bit 31 the release. A release sets bits 30 and 31 together: scan code 0x1E without
  // Alt gives 0xC01E0001.
  LPARAM lp = 1 | ((LPARAM)(scan & 0xFF) << 16);
  if (alt) lp |= 1L << 29;
  if (prev) lp |= 1L << 30;
  if (!e.down) lp |= (LPARAM)0xC0000000u;
  MSG m{f, msg, vk, lp, now_ms(), s.cursor};
  post_input(w->queue, m, pe.seq);
}

// Characters arrive as events of their own and become WM_CHAR directly, with a repeat count of 1.
// They go to the focus window only, with no fallback to the foreground window.
void handle_char(const Pending& pe) {
  HWND f = GetFocus();
  auto w = get_window(f);
  if (!w) return;
  MSG m{f, WM_CHAR, (WPARAM)pe.e.ch, 1, now_ms(), st().cursor};
  post_input(w->queue, m, pe.seq);
}

}  // namespace

// The entry point for raw events, from mouse_event, keybd_event and SetCursorPos among others. It
// updates the asynchronous state, stores the event with a snapshot of that state and wakes the
// queues; no window procedure is called here. The messages are made later, in process_raw_input.
void push_raw_input(const RawEvent& e) {
  auto& s = st();
  {
    std::lock_guard<std::mutex> lk(s.m);
    // the asynchronous key state follows the input as it comes
    Pending pe{e};
    if (e.kind == RawKind::Key) {
      UINT vk = e.vk & 0xFF;
      // Read before set() below changes the state; afterwards it would show the new press.
      pe.prev = s.async[vk] & 0x80;
      auto set = [&](UINT k, bool down) {
        if (down) {
          // Only a change from up to down flips the bit, so auto-repeat leaves it alone. Two full
          // presses take the byte through 0x81, 0x01, 0x80 and 0x00.
          if (!(s.async[k] & 0x80)) s.async[k] ^= 1;  // toggle on each press
          s.async[k] |= 0x80;
        } else {
          s.async[k] &= ~0x80;
        }
      };
      set(vk, e.down);
      // A left or right modifier also drives its general code, which mk_flags_locked and the Alt
      // test below read.
      if (vk == VK_LSHIFT || vk == VK_RSHIFT) set(VK_SHIFT, e.down);
      if (vk == VK_LCONTROL || vk == VK_RCONTROL) set(VK_CONTROL, e.down);
      if (vk == VK_LMENU || vk == VK_RMENU) set(VK_MENU, e.down);
      pe.alt = s.async[VK_MENU] & 0x80;
    } else if (e.kind == RawKind::Button) {
      static const UINT vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
      UINT vk = vks[std::clamp(e.button, 0, 2)];
      if (e.down) s.async[vk] |= 0x80;
      else s.async[vk] &= ~0x80;
    }
    if (e.kind == RawKind::Move || e.kind == RawKind::Button || e.kind == RawKind::Wheel) pe.mk = mk_flags_locked();
    // Numbered under the same lock that appends, so the numbers in `raw` rise from front to back.
    pe.seq = ++s.next_seq;
    s.raw.push_back(pe);
  }
  // wake the threads waiting on their queues so that one of them turns it into messages;
  // the kind counts as added (GetQueueStatus)
  const DWORD kind = e.kind == RawKind::Move                                 ? QS_MOUSEMOVE
                     : e.kind == RawKind::Button || e.kind == RawKind::Wheel ? QS_MOUSEBUTTON
                     : e.kind == RawKind::Leave                              ? 0
                                                                             : QS_KEY;
  // QS_RAWINPUT is set for a Leave as well, which has no kind of its own but still has to be
  // processed.
  wake_all_queues(QS_RAWINPUT | kind);
}

// The queue status bits for events that have come but are not messages yet. A Leave adds none.
DWORD raw_input_status() {
  std::lock_guard<std::mutex> lk(st().m);
  DWORD bits = 0;
  for (auto& pe : st().raw) {
    switch (pe.e.kind) {
      case RawKind::Move: bits |= QS_MOUSEMOVE; break;
      case RawKind::Button:
      case RawKind::Wheel: bits |= QS_MOUSEBUTTON; break;
      case RawKind::Key:
      case RawKind::Char: bits |= QS_KEY; break;
      case RawKind::Leave: break;
    }
  }
  return bits;
}

bool raw_input_pending() {
  std::lock_guard<std::mutex> lk(st().m);
  return !st().raw.empty();
}

// Only records the request, so it needs no window lock and sends nothing. A later call replaces
// one not applied yet; apply_external_activation does the work on the thread concerned.
void external_activation(HWND top) {
  {
    std::lock_guard<std::mutex> lk(st().m);
    st().ext_pending = true;
    st().ext_target = top;
  }
  wake_all_queues(QS_RAWINPUT);
}

void external_configure(HWND top, const RECT& rc) {
  {
    std::lock_guard<std::mutex> lk(st().m);
    auto& v = st().ext_places;
    // One entry for each window, holding the newest rectangle: a run of resizes that arrives
    // before the thread reads its queue is applied as a single move.
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.first == top; });
    if (it != v.end()) it->second = rc;
    else v.emplace_back(top, rc);
  }
  wake_all_queues(QS_RAWINPUT);
}

namespace {

// The places of this thread's windows, applied as the layer's own moves.
void apply_external_places() {
  // Collected under the lock and applied after it, because SetWindowPos sends messages whose
  // handlers may come back to this state. Entries of vanished windows are dropped, and those of
  // other threads stay for them.
  std::vector<std::pair<HWND, RECT>> mine;
  {
    std::lock_guard<std::mutex> lk(st().m);
    auto& v = st().ext_places;
    for (auto it = v.begin(); it != v.end();) {
      auto w = get_window(it->first);
      if (!w) {
        it = v.erase(it);
      } else if (w->tid == current_tid()) {
        mine.push_back(*it);
        it = v.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& [h, r] : mine) {
    // A minimised or maximised window keeps its place, but the driver is told below that the
    // request is done in either case.
    if (!IsIconic(h) && !IsZoomed(h))
      SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (driver()) driver()->configure_done(h);
  }
}

void apply_external_activation() {
  auto& s = st();
  HWND target, fore;
  {
    std::lock_guard<std::mutex> lk(s.m);
    if (!s.ext_pending) return;
    target = s.ext_target;
    fore = s.foreground;
  }
  // the thread of the window gaining (or, for another program, losing) the activation
  HWND who = target ? target : fore;
  auto w = who ? get_window(who) : nullptr;
  // Left pending: the wake in external_activation reached the other queues too, and the owning
  // thread applies it when it next reads.
  if (w && w->tid != current_tid()) return;
  {
    std::lock_guard<std::mutex> lk(s.m);
    // The lock was free in between, so another thread may have applied the request or a newer one
    // may have replaced it.
    if (!s.ext_pending || s.ext_target != target) return;
    s.ext_pending = false;
  }
  // No window is concerned, for example because the target has been destroyed; the request is used
  // up without effect.
  if (!w) return;
  if (target) {
    auto tw = get_window(target);
    // A disabled top-level window, as under a modal dialog, is not activated.
    if (tw && !(tw->style & WS_DISABLED)) activate_window(target, WA_ACTIVE, true);
  } else if (my_queue()->active) {
    activate_window(nullptr, WA_INACTIVE, false);
  }
}

}  // namespace

namespace {
// Leave belongs here so that a read for keys passes over it too and it keeps its place among the
// pointer events.
bool is_mouse_kind(RawKind k) { return k == RawKind::Move || k == RawKind::Button || k == RawKind::Wheel || k == RawKind::Leave; }
// Can a read for messages first..last (0, 0: all) take a mouse message?
bool filter_takes_mouse(UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  // Two closed ranges overlap when each begins no later than the other ends. A read from
  // WM_KEYFIRST to WM_KEYLAST ends below WM_MOUSEFIRST and meets none of the ranges, so it takes
  // keys only.
  auto meets = [&](UINT a, UINT b) { return first <= b && last >= a; };
  return meets(WM_MOUSEFIRST, WM_MOUSELAST) || meets(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK) ||
         meets(WM_MOUSEHOVER, WM_MOUSELEAVE) || meets(WM_NCMOUSEHOVER, WM_NCMOUSELEAVE);
}
}  // namespace

// Raw events become messages one at a time, when the reading thread has no older input
// waiting, so that each is hit-tested against the state the previous one left (a
// button-down handler that takes the capture gets the moves that follow). A read for
// keyboard messages only takes the keys that came after mouse input not read yet, as a
// filtered read takes them from the middle of the queue; the mouse messages made later go
// in front of them (post_input keeps the arrival order).
void process_raw_input(UINT first, UINT last) {
  auto& s = st();
  {
    // most reads find nothing come from the display
    std::lock_guard<std::mutex> lk(s.m);
    if (s.raw.empty() && !s.ext_pending && s.ext_places.empty()) return;
  }
  auto me = my_queue();
  // Applied before any raw event, so that the input below finds the new activation and window
  // positions.
  apply_external_activation();
  apply_external_places();
  const bool keys_only = !filter_takes_mouse(first, last);
  for (;;) {
    // Stays at the maximum when no input message is waiting, so that no raw event counts as newer
    // than it.
    uint64_t oldest_waiting = UINT64_MAX;
    {
      std::lock_guard<std::mutex> lk(wait_mutex());
      for (const auto& m : me->input) oldest_waiting = std::min(oldest_waiting, m.seq);
    }
    // keys go to the focus of the thread with the activation: that thread turns them into messages
    HWND fg;
    {
      std::lock_guard<std::mutex> lk(s.m);
      fg = s.foreground;
    }
    auto fgw = fg ? get_window(fg) : nullptr;
    // With no foreground window, or one that no longer exists, whichever thread reads first may
    // take the keys.
    const bool keys_here = !fgw || fgw->tid == current_tid();
    Pending e;
    {
      std::lock_guard<std::mutex> lk(s.m);
      // Also stops a nested call from a handler, and another thread, while an event is in
      // progress; two at a time could post out of order.
      if (s.raw.empty() || s.processing) return;
      auto it = s.raw.begin();
      // With message 7 unread and raw event 8 next, an unfiltered read stops here until 7 has been
      // taken.
      const bool input_waiting = oldest_waiting < it->seq;
      if (input_waiting || (keys_only && is_mouse_kind(it->e.kind))) {
        // only a key behind the unread mouse input, for a read that wants keys
        if (!keys_only) return;
        while (it != s.raw.end() && is_mouse_kind(it->e.kind)) ++it;
        if (it == s.raw.end()) return;
      }
      // The key stays where it is for the foreground window's thread, and this thread does not
      // reach past it to later events.
      if (!is_mouse_kind(it->e.kind) && !keys_here) return;
      e = *it;
      // erase returns the event that followed, which the merge test needs. For moves to 1, 2 and 3
      // in a row only the last is handled; a button event between them ends the run, so clicks
      // keep their positions.
      it = s.raw.erase(it);
      // consecutive moves merge
      if (e.e.kind == RawKind::Move && it != s.raw.end() && it->e.kind == RawKind::Move) continue;
      // Set under the same lock as the removal, so no other thread can take the following event in
      // between.
      s.processing = true;
    }
    switch (e.e.kind) {
      case RawKind::Move:
      case RawKind::Button:
      case RawKind::Wheel:
        handle_mouse(e);
        break;
      case RawKind::Key:
        handle_key(e);
        break;
      case RawKind::Char:
        handle_char(e);
        break;
      // The pointer is over none of the windows now: the stored hit is cleared and tracked windows
      // get their leave message.
      case RawKind::Leave: {
        {
          std::lock_guard<std::mutex> lk(s.m);
          s.last_hit_hwnd = nullptr;
          s.last_hit = HTNOWHERE;
        }
        update_tracking(nullptr, HTNOWHERE, e.e.pt);
        break;
      }
    }
    // After this the loop looks at the queue again. If the event left a message for this thread,
    // that message is older than the next raw event and an unfiltered read ends there.
    std::lock_guard<std::mutex> lk(s.m);
    s.processing = false;
  }
}

// Brings the thread's synchronous key state up to a message as it is read, so that GetKeyState
// matches the message being handled and not the newest input. WM_CHAR lies in the keyboard range
// but is neither down nor up, so it changes nothing.
void on_mouse_message_retrieved(Queue& q, MSG& m) {
  if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
    UINT vk = m.wParam & 0xFF;
    bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    auto set = [&](UINT k) {
      if (down) {
        if (!(q.keys[k] & 0x80)) q.keys[k] ^= 1;
        q.keys[k] |= 0x80;
      } else if (up) {
        q.keys[k] &= ~0x80;
      }
    };
    set(vk);
    // The general code says nothing of the side, so the left key is marked along with it.
    if (vk == VK_SHIFT) set(VK_LSHIFT);
    if (vk == VK_CONTROL) set(VK_LCONTROL);
    if (vk == VK_MENU) set(VK_LMENU);
    return;
  }
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL) {
    WPARAM mk = m.wParam;
    // Only the down bit follows the MK_ flags; the other bits of the byte are kept.
    auto set = [&](UINT k, bool on) { q.keys[k] = on ? (q.keys[k] | 0x80) : (q.keys[k] & ~0x80); };
    set(VK_LBUTTON, mk & MK_LBUTTON);
    set(VK_RBUTTON, mk & MK_RBUTTON);
    set(VK_MBUTTON, mk & MK_MBUTTON);
    // the button of an up message is already released
  }
}

// Posts the hover message once its time has passed with the pointer still near hover_pt;
// update_tracking pushes hover_start forward on larger moves. A hover comes once for each request,
// while a leave request on the same window stays in force.
void check_hover(Queue& q) {
  if (!q.hover_armed || !q.track_hwnd) return;
  if (std::chrono::steady_clock::now() < q.hover_start + std::chrono::milliseconds(q.hover_time)) return;
  q.hover_armed = false;
  q.track_flags &= ~TME_HOVER;
  if (!IsWindow(q.track_hwnd)) return;
  POINT pt;
  GetCursorPos(&pt);
  MSG m{};
  if (q.track_flags & TME_NONCLIENT) {
    m = MSG{q.track_hwnd, WM_NCMOUSEHOVER, (WPARAM)st().last_hit, pt_lparam(pt), now_ms(), pt};
  } else {
    POINT c = pt;
    ScreenToClient(q.track_hwnd, &c);
    WPARAM mk;
    {
      // mk_flags_locked needs the mutex. It is released again before wait_mutex() is taken below.
      std::lock_guard<std::mutex> lk(st().m);
      mk = mk_flags_locked();
    }
    m = MSG{q.track_hwnd, WM_MOUSEHOVER, mk, pt_lparam(c), now_ms(), pt};
  }
  std::lock_guard<std::mutex> lk(wait_mutex());
  q.posted.push_back(m);
  q.post_bits_locked(QS_POSTMESSAGE);
}

// Forgets a window that is going away, both in the shared state and in the queue of the calling
// thread, and then tells the driver. No messages are sent, so the window losing the capture or the
// focus here gets no notice of it.
void on_window_destroyed(HWND hwnd) {
  auto& s = st();
  HWND cap = nullptr;
  {
    std::lock_guard<std::mutex> lk(s.m);
    if (s.capture == hwnd) {
      cap = hwnd;
      s.capture = nullptr;
    }
    if (s.foreground == hwnd) s.foreground = nullptr;
    if (s.last_hit_hwnd == hwnd) s.last_hit_hwnd = nullptr;
  }
  (void)cap;
  auto q = my_queue();
  if (q->focus == hwnd) q->focus = nullptr;
  if (q->active == hwnd) q->active = nullptr;
  if (q->track_hwnd == hwnd) {
    q->track_hwnd = nullptr;
    q->hover_armed = false;
  }
  if (q->caret_hwnd == hwnd) q->caret_hwnd = nullptr;
  if (q->last_click_hwnd == hwnd) q->last_click_hwnd = nullptr;
  if (driver()) driver()->window_destroyed(hwnd);
}

// ---- activation and focus ---------------------------------------------------------------
namespace {

// Moves the focus within this thread without asking hooks or changing the activation, which is
// left to the callers. The new focus is stored before WM_KILLFOCUS, so that handler already sees
// it in GetFocus. As the handler may move the focus again, WM_SETFOCUS is sent only if hwnd still
// has it.
void set_focus_window(HWND hwnd) {
  auto q = my_queue();
  HWND old = q->focus;
  if (old == hwnd) return;
  q->focus = hwnd;
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  if (hwnd && q->focus == hwnd && IsWindow(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
}

}  // namespace

// Moves this thread's activation to the top-level window of hwnd, or to none for null. The hook
// may refuse first; then the old window is told, the state changes, the new window is raised and
// told, and last comes the focus. Each message may run code that destroys or activates windows,
// hence the repeated checks.
void activate_window(HWND hwnd, int how, bool set_focus) {
  auto q = my_queue();
  if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
  HWND old = q->active;
  if (old && !IsWindow(old)) old = q->active = nullptr;
  if (hwnd == old) return;
  if (has_hooks(WH_CBT)) {
    CBTACTIVATESTRUCT cbt{how == WA_CLICKACTIVE, old};
    // A non-zero answer refuses the change, before any message has gone out or any state has
    // changed.
    if (call_hooks(WH_CBT, HCBT_ACTIVATE, (WPARAM)hwnd, (LPARAM)&cbt)) return;
  }
  DWORD old_tid = 0, new_tid = 0;
  // 0 stands for no window, so going from none to a window or back also counts as a change of
  // thread and sends WM_ACTIVATEAPP.
  if (old) old_tid = GetWindowThreadProcessId(old, nullptr);
  if (hwnd) new_tid = GetWindowThreadProcessId(hwnd, nullptr);
  if (old) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, (LPARAM)hwnd);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), (LPARAM)hwnd);
    // the activation leaves this thread: each of its top-level windows is told
    if (old_tid != new_tid) {
      for (HWND t : top_level_list()) {
        auto w = get_window(t);
        if (w && w->tid == old_tid) SendMessageA(t, WM_ACTIVATEAPP, FALSE, new_tid);
      }
    }
  }
  // Changed only after the old window has been told: in its WM_NCACTIVATE and WM_ACTIVATE handlers
  // GetActiveWindow still returns the old window.
  q->active = hwnd;
  {
    std::lock_guard<std::mutex> lk(st().m);
    st().foreground = hwnd;
  }
  if (!hwnd) {
    set_focus_window(nullptr);
    return;
  }
  // The handlers of the old window may have destroyed the new one.
  if (!IsWindow(hwnd)) return;
  {
    auto w = get_window(hwnd);
    if (w) {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      // Only windows without WS_EX_TOPMOST are moved in the order here; a topmost one keeps its
      // place.
      if (!(w->exstyle & WS_EX_TOPMOST)) link_window(*w, HWND_TOP);
    }
  }
  if (old_tid != new_tid) {
    for (HWND t : top_level_list()) {
      auto w = get_window(t);
      if (w && w->tid == new_tid) SendMessageA(t, WM_ACTIVATEAPP, TRUE, old_tid);
    }
  }
  SendMessageA(hwnd, WM_NCACTIVATE, TRUE, (LPARAM)old);
  SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd) ? 1 : 0), (LPARAM)old);
  // The WM_ACTIVATE handler may have activated another window or put the focus on a child. In both
  // cases that choice stands: the top-level window gets the focus only when nothing inside it has
  // it. A minimised window gets none.
  if (set_focus && q->active == hwnd) {
    HWND f = q->focus;
    if (!f || GetAncestor(f, GA_ROOT) != hwnd) {
      if (IsIconic(hwnd))
        set_focus_window(nullptr);
      else
        set_focus_window(hwnd);
    }
  }
  if (driver()) driver()->window_changed(hwnd);
}

}  // namespace plat::user

using namespace plat::user;

// Gives the focus to a window of this thread and returns the window that had it. Null can mean a
// refusal or that nothing had the focus. A window outside the active top-level window has its own
// top-level window activated first.
HWND SetFocus(HWND hwnd) {
  auto q = my_queue();
  HWND old = q->focus;
  if (old && !IsWindow(old)) old = q->focus = nullptr;
  if (!hwnd) {
    // The hook is asked before a change; a non-zero answer keeps the focus where it is.
    if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_SETFOCUS, 0, (LPARAM)old)) return nullptr;
    set_focus_window(nullptr);
    return old;
  }
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (hwnd == old) return old;
  // a minimised or disabled ancestor keeps the focus away
  for (HWND p = hwnd; p; p = GetParent(p)) {
    auto pw = get_window(p);
    // The walk ends at the first window that is not a child, so a disabled owner of a popup does
    // not matter.
    if (!pw) break;
    if ((pw->style & (WS_MINIMIZE | WS_DISABLED))) return nullptr;
    if (!(pw->style & WS_CHILD)) break;
  }
  if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_SETFOCUS, (WPARAM)hwnd, (LPARAM)old)) return nullptr;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (top != q->active) {
    // Passes false so that the top-level window does not get the focus for a moment before hwnd
    // does.
    activate_window(top, WA_ACTIVE, false);
    // A hook may have refused the activation, or a handler may have activated something else; the
    // focus then stays out of hwnd.
    if (q->active != top) return nullptr;
    if (!IsWindow(hwnd)) return nullptr;
  }
  set_focus_window(hwnd);
  return old;
}

HWND GetFocus() {
  auto q = my_queue();
  if (q->focus && !IsWindow(q->focus)) q->focus = nullptr;
  return q->focus;
}

// Returns the window active before the call, even when a hook refuses the change.
HWND SetActiveWindow(HWND hwnd) {
  auto q = my_queue();
  HWND old = q->active;
  if (hwnd) {
    auto w = get_window(hwnd);
    if (!w) {
      SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (w->tid != current_tid()) {
      SetLastErrorUser(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    // A child cannot be active, so its top-level window is taken.
    if ((w->style & WS_CHILD)) hwnd = GetAncestor(hwnd, GA_ROOT);
  }
  activate_window(hwnd, WA_ACTIVE, true);
  return old;
}

HWND GetActiveWindow() {
  auto q = my_queue();
  if (q->active && !IsWindow(q->active)) q->active = nullptr;
  return q->active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  auto w = get_window(hwnd);
  // A handle unknown here may belong to a window of another process, which is reached through the
  // ipc functions.
  if (!w && ipc_is_remote(hwnd)) return ipc_set_foreground(hwnd);
  if (!w) return FALSE;
  if (w->tid == current_tid()) {
    activate_window(hwnd, WA_ACTIVE, true);
  } else {
    // the window's own thread takes the activation when it next reads its queue
    std::lock_guard<std::mutex> lk(st().m);
    st().foreground = GetAncestor(hwnd, GA_ROOT);
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard<std::mutex> lk(st().m);
  if (st().foreground && !IsWindow(st().foreground)) st().foreground = nullptr;
  return st().foreground;
}

// ---- capture ----------------------------------------------------------------------
HWND SetCapture(HWND hwnd) {
  auto& s = st();
  HWND old;
  {
    std::lock_guard<std::mutex> lk(s.m);
    old = s.capture;
    if (old && !IsWindow(old)) old = nullptr;
  }
  // the desktop window belongs to no thread of ours: capturing it changes nothing
  if (hwnd == desktop_hwnd()) return old;
  auto w = get_window(hwnd);
  // Null is allowed: it ends the capture, and the old window is told as in ReleaseCapture.
  if (hwnd && !w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lk(s.m);
    s.capture = hwnd;
  }
  // Sent once the new capture is stored and the lock is free, so the handler may call the capture
  // functions. Capturing the same window again sends nothing.
  if (old && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  return old;
}

BOOL ReleaseCapture() {
  auto& s = st();
  HWND old;
  {
    std::lock_guard<std::mutex> lk(s.m);
    old = s.capture;
    // Cleared before the message goes out: a WM_CAPTURECHANGED handler that calls ReleaseCapture
    // again finds no capture, and the calls do not recurse.
    s.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> lk(st().m);
  HWND c = st().capture;
  if (!c) return nullptr;
  auto w = get_window(c);
  if (!w) {
    st().capture = nullptr;
    return nullptr;
  }
  // The capture is shared state, but a thread sees it only when the window is its own.
  return w->tid == current_tid() ? c : nullptr;
}

// ---- key state ----------------------------------------------------------------------
SHORT GetKeyState(int vk) {
  auto q = my_queue();
  BYTE k = q->keys[vk & 0xFF];
  // A pressed key gives a negative value and bit 0 is the toggle: 0xFF81 is down and toggled on,
  // 0x0001 is up and toggled on.
  return (SHORT)(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

// Reads the state as the input comes, ahead of the messages. Only the down bit is reported,
// without the toggle.
SHORT GetAsyncKeyState(int vk) {
  std::lock_guard<std::mutex> lk(st().m);
  return (st().async[vk & 0xFF] & 0x80) ? (SHORT)0x8000 : 0;
}

BOOL GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  // The caller's buffer must hold 256 bytes, one for each virtual key.
  memcpy(state, my_queue()->keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  // Changes what GetKeyState reports on this thread; the asynchronous state keeps following the
  // input.
  memcpy(my_queue()->keys, state, 256);
  return TRUE;
}

// ---- mouse tracking ------------------------------------------------------------------
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  // A thread tracks one window at a time. Requests for hover and leave on the same window add up,
  // and a request for another window ends the earlier one.
  if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto q = my_queue();
  if (tme->dwFlags & TME_QUERY) {
    tme->dwFlags = q->track_hwnd ? q->track_flags : 0;
    tme->hwndTrack = q->track_hwnd;
    tme->dwHoverTime = q->hover_time;
    return TRUE;
  }
  if (!IsWindow(tme->hwndTrack)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DWORD want = tme->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (tme->dwFlags & TME_CANCEL) {
    // Cancelling for a window that is not tracked changes nothing and still succeeds. The tracking
    // itself ends once neither hover nor leave is left.
    if (q->track_hwnd == tme->hwndTrack) {
      q->track_flags &= ~(want & (TME_HOVER | TME_LEAVE));
      if (want & TME_HOVER) q->hover_armed = false;
      if (!(q->track_flags & (TME_HOVER | TME_LEAVE))) q->track_hwnd = nullptr;
    }
    return TRUE;
  }
  HWND over;
  int hit;
  {
    std::lock_guard<std::mutex> lk(st().m);
    // Relies on the last event handled instead of a new hit test, so before any mouse event the
    // pointer is inside no window.
    over = st().last_hit_hwnd;
    hit = st().last_hit;
  }
  bool nc = want & TME_NONCLIENT;
  bool inside = over == tme->hwndTrack && (nc ? hit != HTCLIENT : hit == HTCLIENT);
  if (q->track_hwnd && q->track_hwnd != tme->hwndTrack && (q->track_flags & TME_LEAVE)) post_leave(q);
  if (!inside) {
    // The pointer is already outside, so the leave message is due at once: the request is stored
    // only for post_leave to read and clear. A request for hover alone is ignored.
    if (want & TME_LEAVE) {
      q->track_hwnd = tme->hwndTrack;
      q->track_flags = want;
      post_leave(q);
    }
    return TRUE;
  }
  if (q->track_hwnd != tme->hwndTrack) q->track_flags = 0;
  q->track_hwnd = tme->hwndTrack;
  // Leave asked for first and hover later gives both. TME_NONCLIENT is not added up but follows
  // the newest request.
  q->track_flags = (q->track_flags & ~TME_NONCLIENT) | want;
  if (want & TME_HOVER) {
    DWORD t = tme->dwHoverTime;
    if (t == HOVER_DEFAULT) SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &t, 0);
    // At least 1 ms, also when the caller passes 0.
    q->hover_time = std::max<DWORD>(t, 1);
    q->hover_armed = true;
    q->hover_start = std::chrono::steady_clock::now();
    // The centre of the area in which the pointer has to stay, compared in update_tracking.
    GetCursorPos(&q->hover_pt);
  }
  return TRUE;
}
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme) { return TrackMouseEvent(tme); }

UINT GetDoubleClickTime() { return st().dblclk_time; }
BOOL SetDoubleClickTime(UINT ms) {
  // 0 brings back the default of 500 ms.
  st().dblclk_time = ms ? ms : 500;
  return TRUE;
}
BOOL SwapMouseButton(BOOL) { return FALSE; }

// Splits one call into raw events in a fixed order: the move, the buttons from left to middle with
// down before up, then the wheel. MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP is thus a whole click,
// at the position after the move.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
  POINT pt;
  GetCursorPos(&pt);
  if (flags & MOUSEEVENTF_MOVE) {
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      // Absolute coordinates divide the screen into 65536 steps: 32768 on a screen 1920 wide gives
      // 960.
      pt.x = (LONG)((uint64_t)dx * GetSystemMetrics(SM_CXSCREEN) / 65536);
      pt.y = (LONG)((uint64_t)dy * GetSystemMetrics(SM_CYSCREEN) / 65536);
    } else {
      // The unsigned argument carries a signed distance: 0xFFFFFFFF converts to -1, one pixel to
      // the left.
      pt.x += (LONG)dx;
      pt.y += (LONG)dy;
    }
    push_raw_input(RawEvent{RawKind::Move, pt});
  }
  auto button = [&](DWORD f, int b, bool down) {
    if (flags & f) {
      RawEvent e{RawKind::Button, pt};
      e.button = b;
      e.down = down;
      push_raw_input(e);
    }
  };
  button(MOUSEEVENTF_LEFTDOWN, 0, true);
  button(MOUSEEVENTF_LEFTUP, 0, false);
  button(MOUSEEVENTF_RIGHTDOWN, 1, true);
  button(MOUSEEVENTF_RIGHTUP, 1, false);
  button(MOUSEEVENTF_MIDDLEDOWN, 2, true);
  button(MOUSEEVENTF_MIDDLEUP, 2, false);
  if (flags & MOUSEEVENTF_WHEEL) {
    RawEvent e{RawKind::Wheel, pt};
    // Converted to signed, so that turning the wheel the other way gives a negative delta.
    e.delta = (int)(int32_t)data;
    push_raw_input(e);
  }
}

// The scan code argument is not used; handle_key derives it from the virtual key.
void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
  RawEvent e{RawKind::Key};
  e.vk = vk;
  e.down = !(flags & KEYEVENTF_KEYUP);
  push_raw_input(e);
}

// ---- cursors -------------------------------------------------------------------------
// System cursors are small constant handle values that no table hands out (generation 0).
HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) {
  if (!inst && IS_INTRESOURCE(name)) {
    uintptr_t id = (uintptr_t)name;
    // The handle is the id times 4, so 32512 gives 130048. Other ids fail when no module is given.
    if ((id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651)) return (HCURSOR)(id * 4);
    SetLastErrorUser(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // a cursor resource of the module
  return (HCURSOR)LoadImageA(inst, name, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) { return LoadCursorA(inst, name); }

HCURSOR SetCursor(HCURSOR cur) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> lk(st().m);
    old = st().cursor_handle;
    st().cursor_handle = cur;
  }
  // The driver is called outside the lock and only when the cursor changes, since programs often
  // set the same one on each WM_SETCURSOR.
  if (old != cur && driver()) driver()->set_cursor(cur);
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> lk(st().m);
  return st().cursor_handle;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  std::lock_guard<std::mutex> lk(st().m);
  *pt = st().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  push_raw_input(RawEvent{RawKind::Move, POINT{x, y}});
  std::lock_guard<std::mutex> lk(st().m);
  // Stored at once, so that GetCursorPos gives the new place before the queued move has been
  // handled.
  st().cursor = POINT{x, y};
  return TRUE;
}

BOOL ClipCursor(const RECT* rc) {
  bool clipped;
  RECT r{};
  {
    std::lock_guard<std::mutex> lk(st().m);
    if (!rc) {
      st().clipped = false;
    } else {
      st().clip = *rc;
      // An empty or reversed rectangle turns clipping off. handle_mouse relies on this, as its
      // clamp needs at least one pixel in each direction.
      st().clipped = rc->right > rc->left && rc->bottom > rc->top;
    }
    clipped = st().clipped;
    r = st().clip;
  }
  if (driver()) driver()->clip_cursor(clipped ? &r : nullptr);
  return TRUE;
}

BOOL GetClipCursor(LPRECT rc) {
  if (!rc) return FALSE;
  std::lock_guard<std::mutex> lk(st().m);
  *rc = st().clipped ? st().clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

int ShowCursor(BOOL show) {
  std::lock_guard<std::mutex> lk(st().m);
  return show ? ++st().cursor_count : --st().cursor_count;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }

// ---- caret (per thread): drawn by inverting its rectangle, blinking on a timer of the
// caret's window; hidden around painting so that a repaint never leaves half a caret.
namespace {
constexpr UINT_PTR kCaretTimer = 0x7FFF0001;
// Atomic because the threads share it, while the carets themselves are per thread.
std::atomic<UINT> g_blink_ms{530};

// Inverts the caret on its window (drawing it, or taking it away again).
void caret_invert(Queue& q) {
  // Inverting twice restores the pixels, so one function both draws and removes the caret,
  // provided position, size and bitmap are the same both times. caret_on records which state the
  // screen is in and stays unchanged when there is no device context.
  HDC dc = GetDC(q.caret_hwnd);
  if (!dc) return;
  RECT r{q.caret_pos.x, q.caret_pos.y, q.caret_pos.x + q.caret_w, q.caret_pos.y + q.caret_h};
  // The handle value 1 is not a bitmap but asks for a grey caret, which is why CreateCaret does
  // not query its size either.
  if (q.caret_bitmap == (HBITMAP)1) {
    HBRUSH grey = (HBRUSH)GetStockObject(GRAY_BRUSH);
    HGDIOBJ old = SelectObject(dc, grey);
    PatBlt(dc, r.left, r.top, q.caret_w, q.caret_h, PATINVERT);
    SelectObject(dc, old);
  } else if (q.caret_bitmap) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, q.caret_bitmap);
    BitBlt(dc, r.left, r.top, q.caret_w, q.caret_h, mem, 0, 0, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    InvertRect(dc, &r);
  }
  ReleaseDC(q.caret_hwnd, dc);
  q.caret_on = !q.caret_on;
}

void caret_off(Queue& q) {
  // When the window is gone there is nothing to restore, and only the flag is cleared.
  if (q.caret_on && IsWindow(q.caret_hwnd)) caret_invert(q);
  q.caret_on = false;
}

void CALLBACK caret_blink(HWND hwnd, UINT, UINT_PTR, DWORD) {
  auto q = my_queue();
  // A timer call may still arrive after the caret has moved to another window or been hidden;
  // drawing then would leave a stray mark.
  if (q->caret_hwnd != hwnd || q->caret_hide > 0) return;
  caret_invert(*q);
}

// Shows the caret at once and starts its blink again (after it moved or appeared).
void caret_restart(Queue& q) {
  if (q.caret_hide > 0 || !IsWindow(q.caret_hwnd)) return;
  if (!q.caret_on) caret_invert(q);
  // Setting the timer again under the same id starts its interval afresh, so a caret that has just
  // moved stays lit for a whole blink time.
  SetTimer(q.caret_hwnd, kCaretTimer, g_blink_ms, caret_blink);
}
}  // namespace

namespace plat::user {
// Leaves caret_hide alone, so painting does not disturb the program's own count of HideCaret and
// ShowCaret. A caret the program has hidden stays hidden afterwards.
void hide_caret_for_paint(HWND hwnd, bool hide) {
  auto q = my_queue();
  if (q->caret_hwnd != hwnd || q->caret_hide > 0) return;
  if (hide) caret_off(*q);
  else caret_restart(*q);
}
}  // namespace plat::user

BOOL CreateCaret(HWND hwnd, HBITMAP bmp, int w, int h) {
  if (!IsWindow(hwnd)) return FALSE;
  // A thread has one caret, so the earlier one is erased and its timer stopped before the fields
  // are overwritten.
  DestroyCaret();
  auto q = my_queue();
  q->caret_hwnd = hwnd;
  q->caret_bitmap = bmp;
  BITMAP bm;
  // A real bitmap decides the size, and the w and h passed in are ignored.
  if (bmp && bmp != (HBITMAP)1 && GetObjectA(bmp, sizeof bm, &bm)) {
    w = bm.bmWidth;
    h = bm.bmHeight;
  }
  q->caret_w = w ? w : GetSystemMetrics(SM_CXBORDER);
  q->caret_h = h ? h : GetSystemMetrics(SM_CYBORDER);
  // A new caret starts hidden; the first ShowCaret brings the count to 0 and draws it.
  q->caret_hide = 1;
  q->caret_pos = POINT{0, 0};
  q->caret_on = false;
  return TRUE;
}
BOOL DestroyCaret() {
  auto q = my_queue();
  if (!q->caret_hwnd) return FALSE;
  // Erased while window, position and bitmap are still known; caret_invert needs them to restore
  // the pixels.
  caret_off(*q);
  if (IsWindow(q->caret_hwnd)) KillTimer(q->caret_hwnd, kCaretTimer);
  q->caret_hwnd = nullptr;
  q->caret_bitmap = nullptr;
  return TRUE;
}
BOOL ShowCaret(HWND hwnd) {
  auto q = my_queue();
  if (!q->caret_hwnd || (hwnd && hwnd != q->caret_hwnd) || q->caret_hide <= 0) return FALSE;
  // Hiding adds up: after two calls of HideCaret only the second ShowCaret draws it. The check
  // above keeps the count from going below 0.
  if (--q->caret_hide == 0) caret_restart(*q);
  return TRUE;
}
BOOL HideCaret(HWND hwnd) {
  auto q = my_queue();
  if (!q->caret_hwnd || (hwnd && hwnd != q->caret_hwnd)) return FALSE;
  // Only the step from 0 to 1 takes the caret off the screen and stops the timer; further calls
  // just count.
  if (q->caret_hide++ == 0) {
    caret_off(*q);
    KillTimer(q->caret_hwnd, kCaretTimer);
  }
  return TRUE;
}
BOOL SetCaretPos(int x, int y) {
  auto q = my_queue();
  if (!q->caret_hwnd) return FALSE;
  // An unchanged position leaves the blink undisturbed.
  if (q->caret_pos.x == x && q->caret_pos.y == y) return TRUE;
  // Erased before caret_pos changes: inverting at the new place would leave the old caret on the
  // screen and draw a second one.
  caret_off(*q);
  q->caret_pos = POINT{x, y};
  caret_restart(*q);
  return TRUE;
}
BOOL GetCaretPos(LPPOINT pt) {
  auto q = my_queue();
  if (!pt) return FALSE;
  *pt = q->caret_pos;
  return TRUE;
}
UINT GetCaretBlinkTime() { return g_blink_ms; }
BOOL SetCaretBlinkTime(UINT ms) {
  if (ms == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_blink_ms = ms;
  auto q = my_queue();
  // A running timer keeps its old interval until it is set again, which is done here for this
  // thread's caret if it is shown.
  if (q->caret_hwnd && q->caret_hide == 0) SetTimer(q->caret_hwnd, kCaretTimer, ms, caret_blink);
  return TRUE;
}

// The multimedia timers ask whether a thread waits in a SendMessage to another.
namespace {
// The constructor of the static object below registers the query during static initialisation, so
// no start-up call is needed.
struct RegisterSendQuery {
  RegisterSendQuery() {
    plat::set_sendmessage_blocked_query(&plat::user::thread_blocked_sending_to);
  }
} register_send_query;
}  // namespace
