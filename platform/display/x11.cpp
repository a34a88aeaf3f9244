// The X11 display backend. Every visible top-level window of the layer has an X window of
// the same place and size: normal windows are managed by the window manager (without its
// decorations: the layer draws the caption), popups, menus and tips are override-redirect.
// The window's composed surface is kept and put on the X window after each paint and on
// exposure. An event thread reads the connection and feeds the input manager; every Xlib
// call is made under one mutex.
#include "x11.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/textconv.h"
#include "plat/userdrv.h"
#include "windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

namespace plat::user {
bool compose_window(HWND hwnd, std::vector<uint32_t>& out, int& ow, int& oh);
std::vector<HWND> top_level_list();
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
  std::vector<uint32_t> px;  // last composed surface, 0x00RRGGBB rows
  int pw = 0, ph = 0;
  // shared-memory image the surface is put through (when the server has MIT-SHM)
  XShmSegmentInfo shm{};
  XImage* shm_img = nullptr;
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
                           "_NET_WM_STATE_DEMANDS_ATTENTION", "_NET_WM_PID", "_NET_SUPPORTING_WM_CHECK"};
    XInternAtoms(dpy_, (char**)names, kAtoms, False, atoms_);
    // a window of our own to own and receive selections
    shm_ = XShmQueryExtension(dpy_) && !getenv("ZY_X11_NO_SHM");
    sel_win_ = XCreateSimpleWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy_, sel_win_, PropertyChangeMask);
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
    Atom type;
    int fmt;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = false;
    if (XGetWindowProperty(dpy_, root_, atom(kWorkArea), 0, 4, False, XA_CARDINAL, &type, &fmt, &n, &after, &data) ==
            Success &&
        data && fmt == 32 && n >= 4) {
      long* v = (long*)data;  // format-32 properties come as longs
      if (v[2] > 0 && v[3] > 0) {
        *rc = RECT{(LONG)v[0], (LONG)v[1], (LONG)(v[0] + v[2]), (LONG)(v[1] + v[3])};
        ok = true;
      }
    }
    if (data) XFree(data);
    if (!ok) *rc = RECT{0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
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
    std::vector<HWND> order = plat::user::top_level_list();

    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(top);
    if (!visible && it == wins_.end()) return;
    if (it == wins_.end()) it = wins_.emplace(top, create_locked(top, style, ex, r)).first;
    XWin& w = it->second;
    int wd = std::max<LONG>(1, r.right - r.left), ht = std::max<LONG>(1, r.bottom - r.top);
    if (memcmp(&w.rect, &r, sizeof r) != 0) {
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
      XSetInputFocus(dpy_, w.xid, RevertToParent, CurrentTime);
    }
    XFlush(dpy_);
  }

  void surface_changed(HWND top) override {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    {
      std::lock_guard<std::mutex> lk(m_);
      if (!wins_.count(top)) return;
    }
    if (!plat::user::compose_window(top, px, w, h)) return;
    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(top);
    if (it == wins_.end()) return;
    for (auto& p : px) p &= 0x00FFFFFFu;
    it->second.px = std::move(px);
    it->second.pw = w;
    it->second.ph = h;
    if (it->second.mapped) put_locked(it->second, 0, 0, w, h);
    XFlush(dpy_);
  }

  void window_destroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lk(m_);
    auto it = wins_.find(hwnd);
    if (it == wins_.end()) return;
    free_shm_locked(it->second);
    XDestroyWindow(dpy_, it->second.xid);
    wins_.erase(it);
    XFlush(dpy_);
  }

  void set_cursor(HCURSOR cur) override {
    uintptr_t v = (uintptr_t)cur;
    uintptr_t id = (v % 4 == 0) ? v / 4 : 0;  // system cursors; others show the arrow
    unsigned shape = cursor_shape(id);
    std::lock_guard<std::mutex> lk(m_);
    auto c = cursors_.find(shape);
    if (c == cursors_.end()) c = cursors_.emplace(shape, XCreateFontCursor(dpy_, shape)).first;
    for (auto& [h, w] : wins_) XDefineCursor(dpy_, w.xid, c->second);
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
    XGrabPointer(dpy_, clip_win_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, clip_win_, 0, CurrentTime);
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

  void sync() {
    std::lock_guard<std::mutex> lk(m_);
    XSync(dpy_, False);
  }

 private:
  enum {
    kWmProtocols, kWmDelete, kNetWmName, kUtf8, kType, kTypeNormal, kTypeDialog, kTypeMenu, kTypeTip, kMotif,
    kWorkArea, kClipboard, kTargets, kText, kZySelection, kNetWmState, kDemandsAttention, kNetWmPid, kWmCheck, kAtoms
  };
  Atom atom(int i) const { return atoms_[i]; }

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

  // puts part of the kept surface on the window
  void put_locked(XWin& w, int x, int y, int cw, int chh) {
    if (w.px.empty() || !w.mapped) return;
    x = std::max(0, x);
    y = std::max(0, y);
    cw = std::min(cw, w.pw - x);
    chh = std::min(chh, w.ph - y);
    if (cw <= 0 || chh <= 0) return;
    GC gc = DefaultGC(dpy_, screen_);
    if (shm_ && shm_image_locked(w)) {
      for (int row = y; row < y + chh; ++row)
        memcpy(w.shm_img->data + (size_t)row * w.shm_img->bytes_per_line + (size_t)x * 4,
               &w.px[(size_t)row * w.pw + x], (size_t)cw * 4);
      XShmPutImage(dpy_, w.xid, gc, w.shm_img, x, y, x, y, cw, chh, False);
      XSync(dpy_, False);  // the server has read the segment before it is written again
      return;
    }
    XImage* img = XCreateImage(dpy_, visual_, depth_, ZPixmap, 0, (char*)w.px.data(), w.pw, w.ph, 32, w.pw * 4);
    if (!img) return;
    img->byte_order = LSBFirst;
    XPutImage(dpy_, w.xid, gc, img, x, y, x, y, cw, chh);
    img->data = nullptr;  // the vector owns the pixels
    XDestroyImage(img);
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
  bool wm_running_locked() {
    Atom type;
    int fmt;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool yes = XGetWindowProperty(dpy_, root_, atom(kWmCheck), 0, 1, False, XA_WINDOW, &type, &fmt, &n, &after,
                                  &data) == Success &&
               data && n == 1;
    if (data) XFree(data);
    return yes;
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
      std::vector<HWND> close_requests;
      {
        std::lock_guard<std::mutex> lk(m_);
        while (XPending(dpy_)) {
          XEvent e;
          XNextEvent(dpy_, &e);
          handle_locked(e, close_requests);
        }
      }
      for (HWND h : close_requests) PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }

  void handle_locked(XEvent& e, std::vector<HWND>& close_requests) {
    switch (e.type) {
      case SelectionRequest: serve_selection_locked(e.xselectionrequest); return;
      case SelectionClear:
        if (e.xselectionclear.selection == atom(kClipboard)) own_text_.clear();
        return;
      case SelectionNotify: {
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
        break;
      }
      case KeyPress:
      case KeyRelease: key_locked(e.xkey);
        break;

      case ClientMessage:
        if (e.xclient.message_type == atom(kWmProtocols) && (Atom)e.xclient.data.l[0] == atom(kWmDelete))
          close_requests.push_back(h);
        break;
      default: break;
    }
  }

  void key_locked(XKeyEvent& k) {
    bool down = k.type == KeyPress;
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
    std::string gbk = plat::utf8_to_gbk(u8);
    for (unsigned char c : gbk) {
      RawEvent r{RawKind::Char};
      r.ch = c;
      push(r);
    }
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
  std::thread thread_;
  // clipboard
  std::string own_text_;  // UTF-8
  std::condition_variable cv_;
  unsigned sel_ticket_ = 0;
  bool sel_done_ = false, sel_ok_ = false;
  std::string sel_text_;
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

bool active() {
  std::lock_guard<std::mutex> lk(g_start_mutex);
  return g_x11 != nullptr;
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
