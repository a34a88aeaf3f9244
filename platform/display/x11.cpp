// The X11 display backend. Every visible top-level window of the layer has an X window of
// the same place and size: normal windows are managed by the window manager (without its
// decorations: the layer draws the caption), popups, menus and tips are override-redirect.
// The window's composed surface is kept; after each paint only the rectangles that changed
// are copied into it and put on the X window, and exposures put it again. An event thread reads the connection and feeds the input manager; every Xlib
// call is made under one mutex. The event thread also takes file drops (XDND, as a drop
// target), follows focus changes made by the window manager or other programs into the
// layer's activation, and reads typed text through an input method when one is open.
// What needs the window layer runs after the X lock is released.
#include "x11.h"

#include <poll.h>
#include <strings.h>
#include <unistd.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <utility>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "user/internal.h"
#include "plat/paths.h"
#include "plat/textconv.h"
#include "windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

namespace plat::user {
std::vector<HWND> top_level_list();
HWND drop_target_at(POINT screen_pt);
bool deliver_drop(POINT screen_pt, const std::vector<std::string>& gbk_paths);
bool tree_accepts_files(HWND top);
void external_activation(HWND top);
}  // namespace plat::user

namespace {

using plat::user::RawEvent;
using plat::user::RawKind;

struct XWin {
  ::Window xid = 0;
  bool override_redirect = false;
  bool mapped = false;
  RECT rect{};  // the layer's window rectangle (screen coordinates)
  std::string title;
  bool xdnd_aware = false;
  XIC ic = nullptr;  // input context, when an input method is open
  HICON icon = nullptr;  // the icon last sent to the window manager
  unsigned long cfg_serial = 0;  // our last move/resize request
  bool wm_pending = false;  // a place the window manager gave waits for the layer
  std::vector<uint32_t> px;  // last composed surface, 0x00RRGGBB rows
  int pw = 0, ph = 0;
  // shared-memory image the surface is put through (when the server has MIT-SHM)
  XShmSegmentInfo shm{};
  XImage* shm_img = nullptr;
  std::vector<RECT> put_log;  // rectangles put since the last take_put_rects (bounded)
};

// Errors (a focus request on a window not yet viewable, a window gone meanwhile) are not
// fatal; the last code is kept for the calls that check.
std::atomic<int> g_x_error{0};
int ignore_x_error(Display*, XErrorEvent* e) {
  g_x_error = e->error_code;
  return 0;
}

// keysym -> virtual key
UINT keysym_to_vk(KeySym ks) {
  if (ks >= XK_a && ks <= XK_z) return (UINT)('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return (UINT)('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return (UINT)('0' + (ks - XK_0));
  if (ks >= XK_F1 && ks <= XK_F12) return VK_F1 + (UINT)(ks - XK_F1);
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return VK_NUMPAD0 + (UINT)(ks - XK_KP_0);
  switch (ks) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_Menu: return VK_APPS;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_semicolon: return VK_OEM_1;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
  }
  return 0;
}

// system cursor id (IDC_*) -> X font cursor shape
unsigned cursor_shape(uintptr_t id) {
  switch (id) {
    case 32513: return XC_xterm;
    case 32514:
    case 32650: return XC_watch;
    case 32515: return XC_crosshair;
    case 32516: return XC_center_ptr;
    case 32640:
    case 32646: return XC_fleur;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
    case 32651: return XC_question_arrow;
  }
  return XC_left_ptr;
}

void push(const RawEvent& e) { plat::user::push_raw_input(e); }

class X11Driver : public plat::user::UserDriver {
 public:
  explicit X11Driver(Display* d) : dpy_(d) {
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    const char* names[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_MOTIF_WM_HINTS",
                           "_NET_WORKAREA", "CLIPBOARD", "TARGETS", "TEXT", "ZY_SELECTION", "_NET_WM_STATE",
                           "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_WM_PID", "_NET_SUPPORTING_WM_CHECK",
                           "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                           "XdndFinished", "XdndSelection", "XdndActionCopy", "XdndTypeList", "text/uri-list",
                           "ZY_DND", "_NET_ACTIVE_WINDOW", "_NET_WM_ICON", "_NET_SUPPORTED",
                           "_NET_WM_MOVERESIZE"};
    XInternAtoms(dpy_, (char**)names, kAtoms, False, atoms_);
    // a window of our own to own and receive selections
    shm_ = XShmQueryExtension(dpy_) && !getenv("ZY_X11_NO_SHM");
    sel_win_ = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy_, sel_win_, PropertyChangeMask);
    // the window manager announces the active window on the root
    XSelectInput(dpy_, root_, PropertyChangeMask);
    open_input_method();
    XFlush(dpy_);
    thread_ = std::thread([this] { run(); });
    thread_.detach();
  }

  const char* name() const override { return "x11"; }

  SIZE screen_size() const override {
    std::lock_guard<std::mutex> lk(m_);
    return SIZE{DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
  }

  bool work_area(RECT* rc) const override {
    std::lock_guard<std::mutex> lk(m_);
    std::vector<long> v = long_property(root_, atom(kWorkArea), XA_CARDINAL, 4);
    bool ok = v.size() >= 4 && v[2] > 0 && v[3] > 0;
    if (ok) *rc = RECT{(LONG)v[0], (LONG)v[1], (LONG)(v[0] + v[2]), (LONG)(v[1] + v[3])};
    else *rc = RECT{0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
    return true;
  }

  void window_changed(HWND top) override {
    if (!top || !IsWindow(top)) return;
    // read the layer's state before taking the X lock
    RECT r;
    GetWindowRect(top, &r);
    DWORD style = (DWORD)GetWindowLongA(top, GWL_STYLE);
    DWORD ex = (DWORD)GetWindowLongA(top, GWL_EXSTYLE);
    bool iconic = IsIconic(top);
    bool visible = IsWindowVisible(top) && !iconic;
    HWND owner = GetWindow(top, GW_OWNER);
    char title[512] = "";
    GetWindowTextA(top, title, sizeof title);
    bool active = GetActiveWindow() == top;
    bool drops = plat::user::tree_accepts_files(top);
    // the icon of WM_SETICON, else the class's
    HICON icon = (HICON)GetPropA(top, "#icon-big");
    if (!icon) icon = (HICON)GetPropA(top, "#icon-small");
    if (!icon) icon = (HICON)GetClassLongPtrA(top, GCLP_HICON);
    std::vector<long> icon_prop;
    bool icon_known;
    {
      std::lock_guard<std::mutex> lk(m_);
      auto it = wins_.find(top);
      icon_known = it != wins_.end() && it->second.icon == icon;
    }
    if (!icon_known && icon) icon_prop = icon_property(icon);
    std::vector<HWND> order = plat::user::top_level_list();

    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(top);
    if (!visible && it == wins_.end()) return;
    if (it == wins_.end()) it = wins_.emplace(top, create_locked(top, style, ex, r)).first;
    XWin& w = it->second;
    int wd = std::max<LONG>(1, r.right - r.left), ht = std::max<LONG>(1, r.bottom - r.top);
    // while a place from the window manager waits for the layer, the layer's is older
    if (!w.wm_pending && memcmp(&w.rect, &r, sizeof r) != 0) {
      w.cfg_serial = NextRequest(dpy_);
      XMoveResizeWindow(dpy_, w.xid, r.left, r.top, wd, ht);
      if (!w.override_redirect) {
        XSizeHints h{};
        h.flags = PPosition | USPosition;
        h.x = r.left;
        h.y = r.top;
        XSetWMNormalHints(dpy_, w.xid, &h);
      }
      w.rect = r;
    }
    if (w.title != title) {
      w.title = title;
      std::string u8 = plat::gbk_to_utf8(title);
      XStoreName(dpy_, w.xid, u8.c_str());  // WM_NAME: Latin-1 readers get something
      XChangeProperty(dpy_, w.xid, atom(kNetWmName), atom(kUtf8), 8, PropModeReplace, (unsigned char*)u8.data(),
                      (int)u8.size());
    }
    if (!w.override_redirect && w.icon != icon) {
      w.icon = icon;
      if (!icon_prop.empty())
        XChangeProperty(dpy_, w.xid, atom(kNetWmIcon), XA_CARDINAL, 32, PropModeReplace,
                        (unsigned char*)icon_prop.data(), (int)icon_prop.size());
      else
        XDeleteProperty(dpy_, w.xid, atom(kNetWmIcon));
    }
    if (drops != w.xdnd_aware) {
      // other programs drop files only on windows that say they take them
      w.xdnd_aware = drops;
      if (drops) {
        Atom version = kXdndVersion;
        XChangeProperty(dpy_, w.xid, atom(kXdndAware), XA_ATOM, 32, PropModeReplace, (unsigned char*)&version, 1);
      } else {
        XDeleteProperty(dpy_, w.xid, atom(kXdndAware));
      }
    }
    if (owner && !w.override_redirect) {
      auto o = wins_.find(GetAncestor(owner, GA_ROOT));
      if (o != wins_.end()) XSetTransientForHint(dpy_, w.xid, o->second.xid);
    }
    if (visible && !w.mapped) {
      XMapWindow(dpy_, w.xid);
      w.mapped = true;
      put_locked(w, 0, 0, w.pw, w.ph);
    } else if (!visible && w.mapped) {
      // minimised: to the window manager's task bar when there is one
      if (iconic && !w.override_redirect && wm_running_locked())
        XIconifyWindow(dpy_, w.xid, screen_);
      else
        XUnmapWindow(dpy_, w.xid);
      w.mapped = false;
    }
    restack_locked(order, active || w.override_redirect);
    if (active && w.mapped) {
      // the X server refuses focus on a window not yet viewable; errors are ignored
      focus_req_serial_ = NextRequest(dpy_);
      focus_req_xid_ = w.xid;
      XSetInputFocus(dpy_, w.xid, RevertToParent, CurrentTime);
    }
    XFlush(dpy_);
  }

  // Only the rectangles that changed are copied out of the composition and put.
  void surface_changed(HWND top) override {
    {
      std::lock_guard<std::mutex> lk(m_);
      if (!wins_.count(top)) return;
    }
    plat::user::compose_changes(top, [&](const uint32_t* frame, int w, int h, const std::vector<RECT>& changed) {
      std::lock_guard<std::mutex> lk(m_);
      auto it = wins_.find(top);
      if (it == wins_.end()) return;
      XWin& xw = it->second;
      std::vector<RECT> rects = changed;
      if (xw.pw != w || xw.ph != h || xw.px.size() != (size_t)w * h) {
        xw.px.assign((size_t)w * h, 0);
        xw.pw = w;
        xw.ph = h;
        rects.assign(1, RECT{0, 0, w, h});
      }
      for (const RECT& r : rects)
        for (int y = r.top; y < r.bottom; ++y) {
          const uint32_t* src = frame + (size_t)y * w;
          uint32_t* dst = &xw.px[(size_t)y * w];
          for (int x = r.left; x < r.right; ++x) dst[x] = src[x] & 0x00FFFFFFu;
        }
      if (xw.mapped) put_rects_locked(xw, rects);
      XFlush(dpy_);
    });
  }

  std::vector<RECT> take_put_rects(HWND top) {
    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(top);
    if (it == wins_.end()) return {};
    return std::exchange(it->second.put_log, {});
  }

  void window_destroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(hwnd);
    if (it == wins_.end()) return;
    free_shm_locked(it->second);
    if (it->second.ic) XDestroyIC(it->second.ic);
    XDestroyWindow(dpy_, it->second.xid);
    wins_.erase(it);
    XFlush(dpy_);
  }

  void set_cursor(HCURSOR cur) override {
    uintptr_t v = (uintptr_t)cur;
    uintptr_t id = v % 4 == 0 ? v / 4 : 0;
    bool system = !cur || (id >= 32512 && id <= 32651);
    // a cursor made from an image (a resource or CreateIconIndirect): its own picture
    std::vector<uint32_t> px;
    int cw = 0, chh = 0, hx = 0, hy = 0;
    bool image = !system && plat::gdi_icon_pixels((HICON)cur, &px, &cw, &chh, &hx, &hy) && cw > 0 && chh > 0 &&
                 px.size() == (size_t)cw * chh;
    std::lock_guard<std::mutex> lk(m_);
    Cursor xc = 0;
    if (image) {
      auto c = image_cursors_.find(cur);
      if (c == image_cursors_.end()) {
        Cursor made = 0;
        if (XcursorImage* ci = XcursorImageCreate(cw, chh)) {
          ci->xhot = (XcursorDim)std::clamp(hx, 0, cw - 1);
          ci->yhot = (XcursorDim)std::clamp(hy, 0, chh - 1);
          memcpy(ci->pixels, px.data(), px.size() * 4);  // premultiplied ARGB, as Xcursor takes it
          made = XcursorImageLoadCursor(dpy_, ci);
          XcursorImageDestroy(ci);
        }
        c = image_cursors_.emplace(cur, made).first;
      }
      xc = c->second;
    }
    if (!xc) {
      unsigned shape = cursor_shape(system ? id : 0);
      auto c = cursors_.find(shape);
      if (c == cursors_.end()) c = cursors_.emplace(shape, XCreateFontCursor(dpy_, shape)).first;
      xc = c->second;
    }
    for (auto& [h, w] : wins_) XDefineCursor(dpy_, w.xid, xc);
    XFlush(dpy_);
  }

  void flash(HWND hwnd, bool on) override {
    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(hwnd);
    if (it == wins_.end() || it->second.override_redirect) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = it->second.xid;
    e.xclient.message_type = atom(kNetWmState);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    e.xclient.data.l[1] = (long)atom(kDemandsAttention);
    e.xclient.data.l[3] = 1;
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy_);
  }

  void clip_cursor(const RECT* rc) override {
    std::lock_guard<std::mutex> lk(m_);
    clip_active_ = rc != nullptr;
    if (!rc) {
      if (clip_win_) {
        XUngrabPointer(dpy_, CurrentTime);
        XUnmapWindow(dpy_, clip_win_);
      }
      XFlush(dpy_);
      return;
    }
    // an input-only window at the bottom of the stack marks the area; the grab reports
    // events to our windows as usual (owner events)
    int wd = std::max<LONG>(1, rc->right - rc->left), ht = std::max<LONG>(1, rc->bottom - rc->top);
    if (!clip_win_) {
      XSetWindowAttributes a{};
      a.override_redirect = True;
      clip_win_ = XCreateWindow(dpy_, root_, rc->left, rc->top, wd, ht, 0, 0, InputOnly, CopyFromParent,
                                CWOverrideRedirect, &a);
    }
    XMoveResizeWindow(dpy_, clip_win_, rc->left, rc->top, wd, ht);
    XMapWindow(dpy_, clip_win_);
    XLowerWindow(dpy_, clip_win_);
    grab_clip_locked();
    XFlush(dpy_);
  }

  void grab_clip_locked() {
    XGrabPointer(dpy_, clip_win_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, clip_win_, 0, CurrentTime);
  }

  // the menu's grab is over: a confinement of ClipCursor takes the pointer again
  void menu_ungrab_locked() {
    XUngrabPointer(dpy_, CurrentTime);
    menu_grabbed_ = ungrab_at_release_ = false;
    if (clip_active_ && clip_win_) grab_clip_locked();
    XFlush(dpy_);
  }

  // ---- clipboard ----
  void clipboard_publish(const std::string* gbk) override {
    std::lock_guard<std::mutex> lk(m_);
    if (!gbk) {
      if (XGetSelectionOwner(dpy_, atom(kClipboard)) == sel_win_)
        XSetSelectionOwner(dpy_, atom(kClipboard), 0, CurrentTime);
      own_text_.clear();
      XFlush(dpy_);
      return;
    }
    own_text_ = plat::gbk_to_utf8(*gbk);
    XSetSelectionOwner(dpy_, atom(kClipboard), sel_win_, CurrentTime);
    XFlush(dpy_);
  }

  bool clipboard_foreign_text(std::string* gbk) override {
    std::unique_lock<std::mutex> lk(m_);
    ::Window owner = XGetSelectionOwner(dpy_, atom(kClipboard));
    if (!owner || owner == sel_win_) return false;
    unsigned ticket = ++sel_ticket_;
    sel_done_ = false;
    sel_text_.clear();
    XConvertSelection(dpy_, atom(kClipboard), atom(kUtf8), atom(kZySelection), sel_win_, CurrentTime);
    XFlush(dpy_);
    // the event thread delivers the answer; a silent owner costs two seconds at most
    bool got = cv_.wait_for(lk, std::chrono::seconds(2), [&] { return sel_done_ && ticket == sel_ticket_; });
    if (!got || !sel_ok_) return false;
    *gbk = plat::utf8_to_gbk(sel_text_);
    return true;
  }

  // ---- moves and sizing by the window manager ----
  bool begin_move_resize(HWND top, int how, POINT) override {
    // _NET_WM_MOVERESIZE directions for move (0) and WMSZ_LEFT..WMSZ_BOTTOMRIGHT
    static const long kDir[9] = {8, 7, 3, 1, 0, 2, 5, 6, 4};
    if (how < 0 || how > 8) return false;
    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(top);
    if (it == wins_.end() || it->second.override_redirect || !it->second.mapped) return false;
    if (!wm_supports_locked(atom(kNetMoveResize))) return false;
    int rx = 0, ry = 0;
    unsigned mask = 0;
    if (!pointer_locked(&rx, &ry, &mask) || !(mask & Button1Mask)) return false;  // not a drag
    // the manager takes the pointer for itself: ours (the press's) is let go first
    XUngrabPointer(dpy_, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = it->second.xid;
    e.xclient.message_type = atom(kNetMoveResize);
    e.xclient.format = 32;
    e.xclient.data.l[0] = rx;
    e.xclient.data.l[1] = ry;
    e.xclient.data.l[2] = kDir[how];
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1;  // a normal application
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy_);
    moving_ = top;
    move_ending_ = false;
    return true;
  }

  bool move_resize_running(HWND top) override {
    int rx = 0, ry = 0;
    {
      std::lock_guard<std::mutex> lk(m_);
      if (moving_ != top) return false;
      unsigned mask = 0;
      if (pointer_locked(&rx, &ry, &mask) && (mask & Button1Mask)) return true;
      // released: the manager's last places are still on their way; the loop goes on
      // a moment so that they arrive inside it
      auto now = std::chrono::steady_clock::now();
      if (!move_ending_) {
        move_ending_ = true;
        move_end_ = now + std::chrono::milliseconds(150);
        XSync(dpy_, False);
      }
      if (now < move_end_) return true;
      moving_ = nullptr;
      move_ending_ = false;
    }
    // the release went to the window manager: the layer hears of it here
    RawEvent r{RawKind::Button, POINT{rx, ry}};
    r.button = 0;
    r.down = false;
    push(r);
    return false;
  }

  void configure_done(HWND top) override {
    {
      std::lock_guard<std::mutex> lk(m_);
      auto it = wins_.find(top);
      if (it == wins_.end()) return;
      it->second.wm_pending = false;
    }
    window_changed(top);  // the layer may have kept another place (a minimum size)
  }

  // ---- the pointer for an open menu ----
  void menu_grab(HWND popup) override {
    HWND top = popup ? GetAncestor(popup, GA_ROOT) : nullptr;
    std::lock_guard<std::mutex> lk(m_);
    if (!top) {
      if (!menu_grabbed_) return;
      int rx, ry;
      unsigned mask = 0;
      // a button still down: its release is ours too, then the pointer goes
      if (pointer_locked(&rx, &ry, &mask) && (mask & (Button1Mask | Button2Mask | Button3Mask))) {
        ungrab_at_release_ = true;
        return;
      }
      menu_ungrab_locked();
      return;
    }
    auto it = wins_.find(top);
    if (it == wins_.end() || !it->second.mapped) return;
    // owner events: our windows get their events as usual, every other place reports here
    int st = XGrabPointer(dpy_, it->second.xid, True,
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                          GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    menu_grabbed_ = st == GrabSuccess;
    ungrab_at_release_ = false;
  }

  void sync() {
    std::lock_guard<std::mutex> lk(m_);
    XSync(dpy_, False);
  }

  bool has_input_method() const {
    std::lock_guard<std::mutex> lk(m_);
    return im_ != nullptr;
  }

 private:
  enum {
    kWmProtocols, kWmDelete, kNetWmName, kUtf8, kType, kTypeNormal, kTypeDialog, kTypeMenu, kTypeTip, kMotif,
    kWorkArea, kClipboard, kTargets, kText, kZySelection, kNetWmState, kDemandsAttention, kNetWmPid, kWmCheck,
    kXdndAware, kXdndEnter, kXdndPosition, kXdndStatus, kXdndLeave, kXdndDrop, kXdndFinished, kXdndSelection,
    kXdndCopy, kXdndTypeList, kUriList, kZyDnd, kNetActive, kNetWmIcon, kNetSupported, kNetMoveResize, kAtoms
  };
  Atom atom(int i) const { return atoms_[i]; }

  // The items of a format-32 property of that type (Xlib hands them over as longs);
  // empty when it is missing or of another type or format.
  std::vector<long> long_property(::Window w, Atom prop, Atom type, long max_items) const {
    Atom got;
    int fmt = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> v;
    if (XGetWindowProperty(dpy_, w, prop, 0, max_items, False, type, &got, &fmt, &n, &after, &data) == Success &&
        data && fmt == 32)
      v.assign((long*)data, (long*)data + n);
    if (data) XFree(data);
    return v;
  }

  XWin create_locked(HWND top, DWORD style, DWORD ex, const RECT& r) {
    XWin w;
    bool popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    w.override_redirect = popup;
    XSetWindowAttributes a{};
    a.override_redirect = popup ? True : False;
    a.background_pixel = 0;
    a.bit_gravity = NorthWestGravity;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                   LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
    int wd = std::max<LONG>(1, r.right - r.left), ht = std::max<LONG>(1, r.bottom - r.top);
    w.xid = XCreateWindow(dpy_, root_, r.left, r.top, wd, ht, 0, depth_, InputOutput, visual_,
                          CWOverrideRedirect | CWBackPixel | CWBitGravity | CWEventMask, &a);
    w.rect = r;
    if (im_) {
      w.ic = XCreateIC(im_, XNInputStyle, (long)(XIMPreeditNothing | XIMStatusNothing), XNClientWindow, w.xid,
                       XNFocusWindow, w.xid, nullptr);
      unsigned long filter = 0;
      if (w.ic && !XGetICValues(w.ic, XNFilterEvents, &filter, nullptr) && filter)
        XSelectInput(dpy_, w.xid, a.event_mask | (long)filter);
    }
    XSetWMProtocols(dpy_, w.xid, &atoms_[kWmDelete], 1);
    Atom type = atom(kTypeNormal);
    if (popup) type = (ex & WS_EX_TOOLWINDOW) ? atom(kTypeMenu) : atom(kTypeTip);
    if (!popup && (style & WS_POPUP)) type = atom(kTypeDialog);
    XChangeProperty(dpy_, w.xid, atom(kType), XA_ATOM, 32, PropModeReplace, (unsigned char*)&type, 1);
    long pid = (long)getpid();
    XChangeProperty(dpy_, w.xid, atom(kNetWmPid), XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&pid, 1);
    if (!popup) {
      // the layer draws caption and frame; the manager adds none
      long hints[5] = {2, 0, 0, 0, 0};  // flags = decorations, decorations = none
      XChangeProperty(dpy_, w.xid, atom(kMotif), atom(kMotif), 32, PropModeReplace, (unsigned char*)hints, 5);
      XSizeHints h{};
      h.flags = PPosition | USPosition;
      h.x = r.left;
      h.y = r.top;
      XSetWMNormalHints(dpy_, w.xid, &h);
      XWMHints wm{};
      wm.flags = InputHint | StateHint;
      wm.input = True;
      wm.initial_state = NormalState;
      XSetWMHints(dpy_, w.xid, &wm);
    }
    XClassHint ch{(char*)"zy", (char*)"ZY"};
    XSetClassHint(dpy_, w.xid, &ch);
    (void)top;
    return w;
  }

  // _NET_WM_ICON: width, height, then rows of straight (not premultiplied) ARGB
  static std::vector<long> icon_property(HICON icon) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    std::vector<long> out;
    if (!plat::gdi_icon_pixels(icon, &px, &w, &h, nullptr, nullptr) || w <= 0 || h <= 0 ||
        px.size() != (size_t)w * h)
      return out;
    out.reserve(2 + px.size());
    out.push_back(w);
    out.push_back(h);
    for (uint32_t p : px) {
      uint32_t a = p >> 24;
      if (a == 0) {
        out.push_back(0);
        continue;
      }
      uint32_t r = std::min<uint32_t>(255, ((p >> 16) & 0xFF) * 255 / a);
      uint32_t g = std::min<uint32_t>(255, ((p >> 8) & 0xFF) * 255 / a);
      uint32_t b = std::min<uint32_t>(255, (p & 0xFF) * 255 / a);
      out.push_back((long)((a << 24) | (r << 16) | (g << 8) | b));
    }
    return out;
  }

  // puts part of the kept surface on the window
  void put_locked(XWin& w, int x, int y, int cw, int chh) { put_rects_locked(w, {RECT{x, y, x + cw, y + chh}}); }

  // puts rectangles of the kept surface on the window, waiting once for the server
  void put_rects_locked(XWin& w, const std::vector<RECT>& rects) {
    if (w.px.empty() || !w.mapped) return;
    GC gc = DefaultGC(dpy_, screen_);
    bool shm = shm_ && shm_image_locked(w);
    XImage* img = nullptr;
    bool put = false;
    for (const RECT& r : rects) {
      int x = std::max<int>(0, r.left), y = std::max<int>(0, r.top);
      int cw = std::min<int>(r.right, w.pw) - x, chh = std::min<int>(r.bottom, w.ph) - y;
      if (cw <= 0 || chh <= 0) continue;
      if (w.put_log.size() < 1024) w.put_log.push_back(RECT{x, y, x + cw, y + chh});
      if (shm) {
        for (int row = y; row < y + chh; ++row)
          memcpy(w.shm_img->data + (size_t)row * w.shm_img->bytes_per_line + (size_t)x * 4,
                 &w.px[(size_t)row * w.pw + x], (size_t)cw * 4);
        XShmPutImage(dpy_, w.xid, gc, w.shm_img, x, y, x, y, cw, chh, False);
        put = true;
        continue;
      }
      if (!img) {
        img = XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, (char*)w.px.data(), w.pw, w.ph, 32, w.pw * 4);
        if (!img) return;
        img->byte_order = LSBFirst;
      }
      XPutImage(dpy_, w.xid, gc, img, x, y, x, y, cw, chh);
    }
    if (put) XSync(dpy_, False);  // the server has read the segment before it is written again
    if (img) {
      img->data = nullptr;  // the vector owns the pixels
      XDestroyImage(img);
    }
  }

  // a shared image of the surface's size; false (and no more tries) when the server
  // cannot attach segments, e.g. over a remote connection
  bool shm_image_locked(XWin& w) {
    if (w.shm_img && w.shm_img->width == w.pw && w.shm_img->height == w.ph) return true;
    free_shm_locked(w);
    XImage* img = XShmCreateImage(dpy_, visual_, depth_, ZPixmap, nullptr, &w.shm, w.pw, w.ph);
    if (!img || img->bits_per_pixel != 32) {
      if (img) XDestroyImage(img);
      shm_ = false;
      return false;
    }
    w.shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * img->height, IPC_CREAT | 0600);
    if (w.shm.shmid < 0) {
      XDestroyImage(img);
      shm_ = false;
      return false;
    }
    w.shm.shmaddr = img->data = (char*)shmat(w.shm.shmid, nullptr, 0);
    w.shm.readOnly = False;
    g_x_error = 0;
    bool ok = w.shm.shmaddr != (char*)-1 && XShmAttach(dpy_, &w.shm);
    if (ok) XSync(dpy_, False);
    shmctl(w.shm.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    if (!ok || g_x_error != 0) {
      if (w.shm.shmaddr != (char*)-1) shmdt(w.shm.shmaddr);
      img->data = nullptr;
      XDestroyImage(img);
      w.shm = XShmSegmentInfo{};
      shm_ = false;
      return false;
    }
    w.shm_img = img;
    return true;
  }

  void free_shm_locked(XWin& w) {
    if (!w.shm_img) return;
    XShmDetach(dpy_, &w.shm);
    XSync(dpy_, False);
    shmdt(w.shm.shmaddr);
    w.shm_img->data = nullptr;
    XDestroyImage(w.shm_img);
    w.shm_img = nullptr;
    w.shm = XShmSegmentInfo{};
  }


  // Our X windows in the layer's z-order (topmost first); raise: above other programs too.
  void restack_locked(const std::vector<HWND>& order, bool raise) {
    std::vector<::Window> ids;
    for (HWND h : order) {
      auto it = wins_.find(h);
      if (it != wins_.end() && it->second.mapped) ids.push_back(it->second.xid);
    }
    if (ids.empty()) return;
    if (raise) XRaiseWindow(dpy_, ids.front());
    if (ids.size() > 1) XRestackWindows(dpy_, ids.data(), (int)ids.size());
  }

  // an EWMH window manager announces itself on the root window
  bool wm_running_locked() { return long_property(root_, atom(kWmCheck), XA_WINDOW, 1).size() == 1; }

  bool wm_supports_locked(Atom what) {
    if (!wm_running_locked()) return false;
    std::vector<long> v = long_property(root_, atom(kNetSupported), XA_ATOM, 4096);
    return std::find(v.begin(), v.end(), (long)what) != v.end();
  }

  bool pointer_locked(int* rx, int* ry, unsigned* mask) {
    ::Window r = 0, c = 0;
    int wx = 0, wy = 0;
    return XQueryPointer(dpy_, root_, &r, &c, rx, ry, &wx, &wy, mask);
  }

  // The layer's screen is the X root: a pointer event's root position is its screen
  // position, whatever moves of the window are still under way.
  static POINT to_layer(const XWin&, int x_root, int y_root) { return POINT{x_root, y_root}; }

  HWND hwnd_of_locked(::Window xid, XWin** out) {
    for (auto& [h, w] : wins_)
      if (w.xid == xid) {
        *out = &w;
        return h;
      }
    return nullptr;
  }

  void run() {
    int fd = ConnectionNumber(dpy_);
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 100);
      // what needs the window layer runs after the X lock is let go
      std::vector<std::function<void()>> later;
      {
        std::lock_guard<std::mutex> lk(m_);
        while (XPending(dpy_)) {
          XEvent e;
          XNextEvent(dpy_, &e);
          // the input method takes the events it needs (composing keys, its own protocol)
          if (im_ && XFilterEvent(&e, None)) continue;
          handle_locked(e, later);
        }
      }
      for (auto& f : later) f();
    }
  }

  void handle_locked(XEvent& e, std::vector<std::function<void()>>& later) {
    switch (e.type) {
      case SelectionRequest: serve_selection_locked(e.xselectionrequest); return;
      case SelectionClear:
        if (e.xselectionclear.selection == atom(kClipboard)) own_text_.clear();
        return;
      case SelectionNotify: {
        if (e.xselection.selection == atom(kXdndSelection)) {
          dnd_data_locked(e.xselection, later);
          return;
        }
        sel_ok_ = false;
        if (e.xselection.property != 0) {
          Atom type;
          int fmt;
          unsigned long n = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(dpy_, sel_win_, e.xselection.property, 0, 1 << 22, True, AnyPropertyType, &type, &fmt,
                                 &n, &after, &data) == Success &&
              data && fmt == 8) {
            sel_text_.assign((const char*)data, n);
            sel_ok_ = true;
          }
          if (data) XFree(data);
        }
        sel_done_ = true;
        cv_.notify_all();
        return;
      }
      case PropertyNotify:
        if (e.xproperty.window == root_ && e.xproperty.atom == atom(kNetActive))
          net_active_changed_locked(e.xproperty.serial, later);
        return;
      default: break;
    }
    XWin* w = nullptr;
    HWND h = hwnd_of_locked(e.xany.window, &w);
    if (!h) return;
    switch (e.type) {
      case Expose:
        put_locked(*w, e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
        break;
      case MotionNotify: {
        RawEvent r{RawKind::Move, to_layer(*w, e.xmotion.x_root, e.xmotion.y_root)};
        push(r);
        break;
      }
      case EnterNotify: {
        RawEvent r{RawKind::Move, to_layer(*w, e.xcrossing.x_root, e.xcrossing.y_root)};
        push(r);
        break;
      }
      case LeaveNotify:
        if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) {
          // entering another of our windows brings a move right after
          RawEvent r{RawKind::Leave, POINT{-1, -1}};
          push(r);
        }
        break;
      case ButtonPress:
      case ButtonRelease: {
        POINT pt = to_layer(*w, e.xbutton.x_root, e.xbutton.y_root);
        unsigned b = e.xbutton.button;
        if (b == Button4 || b == Button5) {
          if (e.type == ButtonPress) {
            RawEvent r{RawKind::Wheel, pt};
            r.delta = b == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
            push(r);
          }
          break;
        }
        if (b > Button3) break;
        RawEvent m{RawKind::Move, pt};
        push(m);
        RawEvent r{RawKind::Button, pt};
        r.button = b == Button1 ? 0 : b == Button3 ? 1 : 2;
        r.down = e.type == ButtonPress;
        push(r);
        if (e.type == ButtonRelease && ungrab_at_release_) {
          unsigned others = e.xbutton.state & (Button1Mask | Button2Mask | Button3Mask) & ~(Button1Mask << (b - 1));
          if (!others) menu_ungrab_locked();
        }
        break;
      }
      case KeyPress:
      case KeyRelease: key_locked(e.xkey, w->ic);
        break;
      case ConfigureNotify: {
        if (e.xconfigure.window != w->xid) break;
        // made before the server had our last move: that move decides
        if (e.xconfigure.serial < w->cfg_serial) break;
        int x = e.xconfigure.x, y = e.xconfigure.y;
        if (!e.xconfigure.send_event) {
          // a real event is relative to the parent (a manager's frame): the root place
          ::Window child = 0;
          if (!XTranslateCoordinates(dpy_, w->xid, root_, 0, 0, &x, &y, &child)) break;
        }
        RECT r{x, y, x + e.xconfigure.width, y + e.xconfigure.height};
        if (memcmp(&r, &w->rect, sizeof r) == 0) break;
        w->rect = r;
        w->wm_pending = true;
        later.push_back([h, r] { plat::user::external_configure(h, r); });
        break;
      }
      case FocusIn:
      case FocusOut:
        // grabs and moves inside the window say nothing of who has the keyboard
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyInferior ||
            e.xfocus.detail == NotifyPointer)
          break;
        if (w->ic) {
          if (e.type == FocusIn)
            XSetICFocus(w->ic);
          else
            XUnsetICFocus(w->ic);
        }
        focus_changed_locked(e.xfocus.serial, later);
        break;

      case ClientMessage:
        if (e.xclient.message_type == atom(kWmProtocols) && (Atom)e.xclient.data.l[0] == atom(kWmDelete))
          later.push_back([h] { PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); });
        else
          dnd_message_locked(e.xclient, *w, later);
        break;
      default: break;
    }
  }

  // ---- activation from outside ---------------------------------------------------------
  // The X focus moved. Where it went by our own request (the layer activated that window)
  // nothing is to be done; stale events of earlier requests are skipped by serial. A move
  // to another of our windows activates it in the layer; a move to another program's
  // window takes the activation away. Focus on the root or none (a window just unmapped)
  // changes nothing.
  void focus_changed_locked(unsigned long serial, std::vector<std::function<void()>>& later) {
    if (serial < focus_req_serial_) return;
    ::Window f = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &f, &revert);
    if (f == focus_req_xid_) return;
    focus_req_xid_ = 0;  // the focus is no longer where we put it
    XWin* w = nullptr;
    HWND h = hwnd_of_locked(f, &w);
    if (h) {
      if (!w->override_redirect) later.push_back([h] { plat::user::external_activation(h); });
    } else if (f != None && f != PointerRoot && f != root_ && f != sel_win_ && f != clip_win_) {
      later.push_back([] { plat::user::external_activation(nullptr); });
    }
  }

  // A window manager that gives the focus to its frame names the active client here.
  void net_active_changed_locked(unsigned long serial, std::vector<std::function<void()>>& later) {
    if (serial < focus_req_serial_) return;
    std::vector<long> a = long_property(root_, atom(kNetActive), XA_WINDOW, 1);
    ::Window v = a.size() == 1 ? (::Window)a[0] : 0;
    if (!v || v == focus_req_xid_) return;
    XWin* w = nullptr;
    HWND h = hwnd_of_locked(v, &w);
    if (h) {
      focus_req_xid_ = 0;
      if (!w->override_redirect) later.push_back([h] { plat::user::external_activation(h); });
      return;
    }
    // another program is active unless the keyboard is still on one of ours
    ::Window f = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &f, &revert);
    if (!hwnd_of_locked(f, &w)) {
      focus_req_xid_ = 0;
      later.push_back([] { plat::user::external_activation(nullptr); });
    }
  }

  // ---- XDND drop target -------------------------------------------------------------
  static constexpr long kXdndVersion = 5;

  void send_to_source_locked(::Window source, Atom type, long l1, long l2, long l3, long l4) {
    XEvent r{};
    r.xclient.type = ClientMessage;
    r.xclient.display = dpy_;
    r.xclient.window = source;
    r.xclient.message_type = type;
    r.xclient.format = 32;
    r.xclient.data.l[0] = (long)dnd_.target;
    r.xclient.data.l[1] = l1;
    r.xclient.data.l[2] = l2;
    r.xclient.data.l[3] = l3;
    r.xclient.data.l[4] = l4;
    XSendEvent(dpy_, source, False, NoEventMask, &r);
    XFlush(dpy_);
  }

  void dnd_finish_locked(bool ok) {
    if (!dnd_.source) return;
    // version 2 and later sources wait for this; version 5 reads the outcome
    if (dnd_.version >= 2)
      send_to_source_locked(dnd_.source, atom(kXdndFinished), ok ? 1 : 0, ok ? (long)atom(kXdndCopy) : 0, 0, 0);
    dnd_ = Dnd{};
  }

  void dnd_message_locked(const XClientMessageEvent& c, XWin& w, std::vector<std::function<void()>>& later) {
    if (c.format != 32) return;
    Atom t = c.message_type;
    ::Window source = (::Window)c.data.l[0];
    if (t == atom(kXdndEnter)) {
      long version = (c.data.l[1] >> 24) & 0xFF;
      if (version < 3) return;  // older sources speak another dialect
      dnd_ = Dnd{};
      dnd_.source = source;
      dnd_.target = w.xid;
      dnd_.version = std::min(version, kXdndVersion);
      std::vector<Atom> types;
      if (c.data.l[1] & 1) {
        // more than three types: the list is on the source window
        for (long a : long_property(source, atom(kXdndTypeList), XA_ATOM, 1024)) types.push_back((Atom)a);
      } else {
        for (int i = 2; i < 5; ++i)
          if (c.data.l[i]) types.push_back((Atom)c.data.l[i]);
      }
      dnd_.uri_list = std::find(types.begin(), types.end(), atom(kUriList)) != types.end();
      return;
    }
    if (!dnd_.source || source != dnd_.source || w.xid != dnd_.target) return;
    if (t == atom(kXdndPosition)) {
      POINT pt{(LONG)((c.data.l[2] >> 16) & 0xFFFF), (LONG)(c.data.l[2] & 0xFFFF)};
      pt.x = (SHORT)pt.x;
      pt.y = (SHORT)pt.y;
      dnd_.pt = pt;
      unsigned serial = ++dnd_.position_serial;
      bool uri = dnd_.uri_list;
      // the window under the point is the layer's to say; the answer goes out afterwards
      later.push_back([this, source, pt, serial, uri] {
        bool accept = uri && plat::user::drop_target_at(pt) != nullptr;
        std::lock_guard<std::mutex> lk(m_);
        if (dnd_.source != source || dnd_.position_serial != serial) return;
        dnd_.accept = accept;
        // no rectangle: every move is reported, as the target under the point changes
        send_to_source_locked(source, atom(kXdndStatus), accept ? 3 : 2, 0, 0, accept ? (long)atom(kXdndCopy) : 0);
      });
    } else if (t == atom(kXdndLeave)) {
      dnd_ = Dnd{};
    } else if (t == atom(kXdndDrop)) {
      // the data comes from the selection's owner: it must be the source that entered
      if (!dnd_.accept || dnd_.dropping || XGetSelectionOwner(dpy_, atom(kXdndSelection)) != dnd_.source) {
        dnd_finish_locked(false);
        return;
      }
      dnd_.dropping = true;
      Time when = dnd_.version >= 1 ? (Time)c.data.l[2] : CurrentTime;
      XDeleteProperty(dpy_, dnd_.target, atom(kZyDnd));
      XConvertSelection(dpy_, atom(kXdndSelection), atom(kUriList), atom(kZyDnd), dnd_.target, when);
      XFlush(dpy_);
    }
  }

  // The dropped list arrived (or the source refused it).
  void dnd_data_locked(const XSelectionEvent& s, std::vector<std::function<void()>>& later) {
    if (!dnd_.dropping || s.requestor != dnd_.target) return;
    std::string list;
    bool ok = false;
    if (s.property != 0) {
      Atom type;
      int fmt;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, s.requestor, s.property, 0, 1 << 22, True, AnyPropertyType, &type, &fmt, &n,
                             &after, &data) == Success &&
          data && fmt == 8) {
        list.assign((const char*)data, n);
        ok = true;
      }
      if (data) XFree(data);
    }
    std::vector<std::string> paths;
    if (ok)
      for (auto& host : plat::x11::parse_uri_list(list)) paths.push_back(plat::to_windows_path(host));
    if (paths.empty()) {
      dnd_finish_locked(false);
      return;
    }
    ::Window source = dnd_.source;
    POINT pt = dnd_.pt;
    later.push_back([this, source, pt, paths] {
      bool done = plat::user::deliver_drop(pt, paths);
      std::lock_guard<std::mutex> lk(m_);
      if (dnd_.source == source) dnd_finish_locked(done);
    });
  }

  // An input method (a server named by XMODIFIERS, or Xlib's own composing one) when the
  // locale has one with no pre-edit or status window of ours; none: plain key lookup.
  void open_input_method() {
    if (getenv("ZY_X11_NO_XIM") || !XSupportsLocale()) return;
    XSetLocaleModifiers("");
    im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    if (!im_) return;
    XIMStyles* styles = nullptr;
    bool ok = false;
    if (!XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) && styles) {
      for (unsigned short i = 0; i < styles->count_styles; ++i)
        if (styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing)) ok = true;
      XFree(styles);
    }
    if (!ok) {
      XCloseIM(im_);
      im_ = nullptr;
      return;
    }
    // a method server that goes away takes its contexts with it; keys are then looked up plainly
    XIMCallback gone{(XPointer)this, &X11Driver::im_destroyed};
    XSetIMValues(im_, XNDestroyCallback, &gone, nullptr);
  }

  static void im_destroyed(XIM, XPointer self, XPointer) {
    auto* d = (X11Driver*)self;  // called from event processing, under the X lock
    d->im_ = nullptr;
    for (auto& [h, w] : d->wins_) w.ic = nullptr;
  }

  void push_text_utf8(const std::string& u8) {
    std::string gbk = plat::utf8_to_gbk(u8);
    for (unsigned char c : gbk) {
      RawEvent r{RawKind::Char};
      r.ch = c;
      push(r);
    }
  }

  void push_key(UINT vk, bool down) {
    RawEvent r{RawKind::Key};
    r.vk = vk;
    r.down = down;
    push(r);
  }

  // A key press through the input method. Keys with a virtual key and their plain
  // character go the usual way (TranslateMessage makes the character); text the method
  // made of them (e.g. its punctuation) comes as characters after VK_PROCESSKEY, as
  // Windows gives an input method's keys; committed text without a key as characters.
  bool key_through_im_locked(XKeyEvent& k, XIC ic) {
    char small[64];
    std::vector<char> big;
    char* buf = small;
    KeySym ks = 0;
    Status status = 0;
    int n = Xutf8LookupString(ic, &k, buf, (int)sizeof small, &ks, &status);
    if (status == XBufferOverflow) {
      big.resize((size_t)n + 1);
      buf = big.data();
      n = Xutf8LookupString(ic, &k, buf, n, &ks, &status);
    }
    if (status == XLookupNone || status == XBufferOverflow) return true;  // taken by the method
    std::string text = (status == XLookupChars || status == XLookupBoth) && n > 0 ? std::string(buf, (size_t)n) : "";
    if (status == XLookupChars) {
      push_text_utf8(text);
      return true;
    }
    UINT vk = keysym_to_vk(XLookupKeysym(&k, 0));
    if (!vk) vk = keysym_to_vk(ks);
    if (!vk) {
      push_text_utf8(text);
      return true;
    }
    bool plain = text.empty() || (text.size() == 1 && (unsigned char)text[0] < 0x80);
    if (plain) return false;
    push_key(VK_PROCESSKEY, true);
    push_text_utf8(text);
    return true;
  }

  void key_locked(XKeyEvent& k, XIC ic) {
    bool down = k.type == KeyPress;
    if (down && ic && k.keycode && key_through_im_locked(k, ic)) return;
    if (down && ic && !k.keycode) {
      key_through_im_locked(k, ic);  // committed text
      return;
    }
    char buf[32];
    KeySym ks = 0;
    int n = XLookupString(&k, buf, sizeof buf, &ks, nullptr);
    KeySym base = XLookupKeysym(&k, 0);
    UINT vk = keysym_to_vk(base);
    if (!vk) vk = keysym_to_vk(ks);
    if (vk) {
      RawEvent r{RawKind::Key};
      r.vk = vk;
      r.down = down;
      push(r);
      return;
    }
    if (!down) return;
    // a key without a virtual key: its text, as GBK characters
    std::string u8;
    if ((ks & 0xFF000000u) == 0x01000000u) {
      std::u16string u;
      uint32_t cp = (uint32_t)(ks & 0x00FFFFFF);
      if (cp < 0x10000) u.push_back((char16_t)cp);
      u8 = plat::utf16_to_utf8(u);
    } else if (n > 0) {
      // XLookupString gives Latin-1
      for (int i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)buf[i];
        if (c < 0x80) {
          u8.push_back((char)c);
        } else {
          u8.push_back((char)(0xC0 | (c >> 6)));
          u8.push_back((char)(0x80 | (c & 0x3F)));
        }
      }
    }
    push_text_utf8(u8);
  }

  void serve_selection_locked(const XSelectionRequestEvent& q) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = dpy_;
    reply.requestor = q.requestor;
    reply.selection = q.selection;
    reply.target = q.target;
    reply.time = q.time;
    reply.property = 0;
    Atom prop = q.property ? q.property : q.target;  // obsolete clients give no property
    if (q.selection == atom(kClipboard) && q.owner == sel_win_) {
      if (q.target == atom(kTargets)) {
        Atom t[] = {atom(kTargets), atom(kUtf8), XA_STRING, atom(kText)};
        XChangeProperty(dpy_, q.requestor, prop, XA_ATOM, 32, PropModeReplace, (unsigned char*)t, 4);
        reply.property = prop;
      } else if (q.target == atom(kUtf8) || q.target == atom(kText)) {
        XChangeProperty(dpy_, q.requestor, prop, atom(kUtf8), 8, PropModeReplace, (unsigned char*)own_text_.data(),
                        (int)own_text_.size());
        reply.property = prop;
      } else if (q.target == XA_STRING) {
        // Latin-1: characters outside it become '?'
        std::u16string u = plat::utf8_to_utf16(own_text_);
        std::string l1;
        for (char16_t c : u) l1.push_back(c < 0x100 ? (char)c : '?');
        XChangeProperty(dpy_, q.requestor, prop, XA_STRING, 8, PropModeReplace, (unsigned char*)l1.data(),
                        (int)l1.size());
        reply.property = prop;
      }
    }
    XSendEvent(dpy_, q.requestor, False, 0, (XEvent*)&reply);
    XFlush(dpy_);
  }

  Display* dpy_;
  int screen_ = 0, depth_ = 24;
  ::Window root_ = 0, sel_win_ = 0, clip_win_ = 0;
  bool shm_ = false;
  Visual* visual_ = nullptr;
  Atom atoms_[kAtoms]{};
  mutable std::mutex m_;
  std::map<HWND, XWin> wins_;
  std::map<unsigned, Cursor> cursors_;
  std::map<HCURSOR, Cursor> image_cursors_;
  // the last focus request of ours: its serial and window
  unsigned long focus_req_serial_ = 0;
  ::Window focus_req_xid_ = 0;
  XIM im_ = nullptr;
  std::thread thread_;
  HWND moving_ = nullptr;  // the window the manager moves or sizes
  bool move_ending_ = false;
  std::chrono::steady_clock::time_point move_end_;
  bool menu_grabbed_ = false, ungrab_at_release_ = false;
  bool clip_active_ = false;  // ClipCursor confines the pointer
  // clipboard
  std::string own_text_;  // UTF-8
  std::condition_variable cv_;
  unsigned sel_ticket_ = 0;
  bool sel_done_ = false, sel_ok_ = false;
  std::string sel_text_;
  // the drag under way over one of our windows
  struct Dnd {
    ::Window source = 0, target = 0;
    long version = 0;
    bool uri_list = false, accept = false, dropping = false;
    POINT pt{};
    unsigned position_serial = 0;
  } dnd_;
};

std::mutex g_start_mutex;
X11Driver* g_x11 = nullptr;

// Installed at load time when a display is named and headless mode is not asked for.
struct AutoStart {
  AutoStart() {
    const char* d = getenv("DISPLAY");
    const char* hl = getenv("ZY_HEADLESS");
    if (d && *d && !(hl && strcmp(hl, "1") == 0)) plat::x11::start(d);
  }
} g_auto_start;

}  // namespace

namespace plat::x11 {

bool start(const char* display_name) {
  std::lock_guard<std::mutex> lk(g_start_mutex);
  if (g_x11) return true;
  XInitThreads();
  Display* d = XOpenDisplay(display_name);
  if (!d) return false;
  XSetErrorHandler(ignore_x_error);
  g_x11 = new X11Driver(d);
  plat::user::set_driver(g_x11);
  return true;
}

std::vector<std::string> parse_uri_list(std::string_view list) {
  char host_name[256] = "";
  gethostname(host_name, sizeof host_name - 1);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::string> out;
  size_t i = 0;
  while (i < list.size()) {
    size_t e = list.find('\n', i);
    if (e == std::string_view::npos) e = list.size();
    std::string_view line = list.substr(i, e - i);
    i = e + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    constexpr std::string_view kScheme = "file:";
    if (line.size() < kScheme.size() || strncasecmp(line.data(), kScheme.data(), kScheme.size()) != 0) continue;
    std::string_view rest = line.substr(kScheme.size());
    std::string_view host;
    size_t slash = 0;
    if (rest.substr(0, 2) == "//") {
      // file://host/path
      rest.remove_prefix(2);
      slash = rest.find('/');
      if (slash == std::string_view::npos) continue;
      host = rest.substr(0, slash);
    } else if (rest.empty() || rest[0] != '/') {
      continue;  // file:/path only: a relative name means nothing here
    }
    // a file of another machine is no file here
    if (!host.empty() && host != "localhost" && host != host_name) continue;
    std::string path;
    bool good = true;
    for (size_t k = slash; k < rest.size() && good; ++k) {
      char c = rest[k];
      if (c != '%') {
        path.push_back(c);
        continue;
      }
      int h1 = k + 1 < rest.size() ? hex(rest[k + 1]) : -1, h2 = k + 2 < rest.size() ? hex(rest[k + 2]) : -1;
      if (h1 < 0 || h2 < 0) {
        good = false;
        break;
      }
      char b = (char)(h1 * 16 + h2);
      if (b == 0) good = false;  // a NUL would cut the name short
      path.push_back(b);
      k += 2;
    }
    if (good) out.push_back(path);
  }
  return out;
}

bool active() {
  std::lock_guard<std::mutex> lk(g_start_mutex);
  return g_x11 != nullptr;
}

bool input_method_open() {
  std::lock_guard<std::mutex> lk(g_start_mutex);
  return g_x11 && g_x11->has_input_method();
}

std::vector<RECT> take_put_rects(HWND top) {
  X11Driver* d;
  {
    std::lock_guard<std::mutex> lk(g_start_mutex);
    d = g_x11;
  }
  return d ? d->take_put_rects(top) : std::vector<RECT>{};
}

void sync() {
  X11Driver* d;
  {
    std::lock_guard<std::mutex> lk(g_start_mutex);
    d = g_x11;
  }
  if (d) d->sync();
}

}  // namespace plat::x11
