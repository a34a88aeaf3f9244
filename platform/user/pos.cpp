// Window geometry: SetWindowPos and friends, ShowWindow, coordinates and hit positions.
#include <algorithm>

#include "plat/userdrv.h"
#include "wm.h"

namespace plat::user {
std::vector<HWND> top_level_list();
std::vector<HWND> children_list(HWND parent);
// SetWindowPos calls this with wm_mutex held, once wnd, client and the topmost bit are stored, and
// skips the call when after is the window itself.
void link_window(Window& w, HWND after);
}  // namespace plat::user

using namespace plat::user;

namespace plat::user {

// Fills in with the width of the non-client area on each side and caption with whether there is a
// title bar. One frame kind is chosen, the sizing frame first, and the edges are added to it. With
// a frame of 4, a client edge of 2 and a caption of 19, left, right and bottom come to 6 and top
// to 25.
void nc_metrics(DWORD style, DWORD exstyle, RECT& in, bool& caption) {
  int b = 0;
  // The order matters for captioned windows: WS_CAPTION contains both WS_BORDER and WS_DLGFRAME,
  // so without WS_THICKFRAME such a window gets the dialog frame and not the thin border.
  if (style & WS_THICKFRAME)
    b = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exstyle & WS_EX_DLGMODALFRAME))
    b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = GetSystemMetrics(SM_CXBORDER);
  if (exstyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  if (exstyle & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
  in = RECT{b, b, b, b};
  // WS_CAPTION is two bits, so both must be set; a plain non-zero test would give every WS_BORDER
  // window a title bar.
  caption = (style & WS_CAPTION) == WS_CAPTION;
  if (caption) in.top += (exstyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
}

}  // namespace plat::user

// Grows a wanted client rectangle in place to the window rectangle around it. With a frame of 4
// and a caption of 20, {0,0,100,50} becomes {-4,-24,104,54}.
BOOL AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD exstyle) {
  if (!rc) return FALSE;
  RECT in;
  bool cap;
  // Scroll bars are masked out, so a caller that wants them must add their size itself.
  nc_metrics(style & ~(WS_VSCROLL | WS_HSCROLL), exstyle, in, cap);
  rc->left -= in.left;
  // A menu counts as one line of SM_CYMENU; a menu bar that wraps to more lines is not allowed
  // for.
  rc->top -= in.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rc->right += in.right;
  rc->bottom += in.bottom;
  return TRUE;
}
BOOL AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu) { return AdjustWindowRectEx(rc, style, menu, 0); }

BOOL GetWindowRect(HWND hwnd, LPRECT rc) {
  auto w = get_window(hwnd);
  if (!w || !rc) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hwnd == desktop_hwnd()) {
    *rc = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  // Only the size is taken from wnd. The position comes from the screen origin, since the
  // coordinates in wnd are those SetWindowPos was given, which for a child are relative to its
  // parent.
  POINT o = window_origin_screen_locked(*w);
  *rc = RECT{o.x, o.y, o.x + (w->wnd.right - w->wnd.left), o.y + (w->wnd.bottom - w->wnd.top)};
  return TRUE;
}

// The result starts at 0,0 whatever the window's position, so right and bottom are the client
// width and height. Use ClientToScreen to place it on the screen.
BOOL GetClientRect(HWND hwnd, LPRECT rc) {
  auto w = get_window(hwnd);
  if (!w || !rc) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hwnd == desktop_hwnd()) {
    *rc = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  *rc = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

// Gives the screen position of a window's client corner. Null and the desktop both count as the
// screen itself, with origin 0,0; false means that hwnd names no window, and *o is then left
// unset.
static bool client_origin(HWND hwnd, POINT* o) {
  if (!hwnd || hwnd == desktop_hwnd()) {
    *o = POINT{0, 0};
    return true;
  }
  auto w = get_window(hwnd);
  if (!w) return false;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  *o = client_origin_screen_locked(*w);
  return true;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  POINT o;
  // The null test is needed here because client_origin accepts null as the screen, which
  // MapWindowPoints relies on. ScreenToClient does the same.
  if (!pt || !client_origin(hwnd, &o) || !hwnd) return FALSE;
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  POINT o;
  if (!pt || !client_origin(hwnd, &o) || !hwnd) return FALSE;
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Moves points from one client area to another by the difference of the two origins; null on
// either side means screen coordinates. With origins (100,50) and (30,20) the shift is (70,30), so
// the point (5,5) becomes (75,35).
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  POINT a, b;
  if (!client_origin(from, &a) || !client_origin(to, &b)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  // The shift is returned as two 16-bit halves, dx low and dy high. Two windows with the same
  // origin also give 0, so 0 alone does not tell failure; the error code does.
  return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// ---- SetWindowPos ---------------------------------------------------------------------
namespace plat::user {

// Sets defaults from the work area and the system metrics, then lets the window overwrite them
// through WM_GETMINMAXINFO. This runs window code, so ShowWindow calls it without holding
// wm_mutex.
void get_minmax(HWND hwnd, MINMAXINFO* mmi) {
  RECT wa;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
  *mmi = MINMAXINFO{};
  mmi->ptMaxSize = {wa.right - wa.left, wa.bottom - wa.top};
  mmi->ptMaxPosition = {wa.left, wa.top};
  mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)mmi);
}

}  // namespace plat::user

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = get_window(hwnd);
  if (!w || hwnd == desktop_hwnd()) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // From here on wp holds the request. WM_WINDOWPOSCHANGING gets a pointer to it and may edit it,
  // so the steps after that message read wp and not the parameters.
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  bool was_visible;
  RECT old_wnd;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    was_visible = w->style & WS_VISIBLE;
    old_wnd = w->wnd;
    // Fields the caller asked to ignore are filled with the present values, so that the rectangle
    // built from wp is complete and a handler sees real numbers.
    if (flags & SWP_NOMOVE) {
      wp.x = w->wnd.left;
      wp.y = w->wnd.top;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = w->wnd.right - w->wnd.left;
      wp.cy = w->wnd.bottom - w->wnd.top;
    }
  }
  if (cx < 0) wp.cx = 0;
  if (cy < 0) wp.cy = 0;
  // Showing a visible window or hiding a hidden one is dropped here, so that show and hide below
  // stand for a real change, unless a WM_WINDOWPOSCHANGING handler sets the flags again.
  if (was_visible && (flags & SWP_SHOWWINDOW)) wp.flags &= ~SWP_SHOWWINDOW;
  if (!was_visible && (flags & SWP_HIDEWINDOW)) wp.flags &= ~SWP_HIDEWINDOW;
  // A move to the same place or a resize to the same size becomes no move or no size, which spares
  // the WM_NCCALCSIZE and repaint work below.
  if (wp.x == old_wnd.left && wp.y == old_wnd.top) wp.flags |= SWP_NOMOVE;
  if (wp.cx == old_wnd.right - old_wnd.left && wp.cy == old_wnd.bottom - old_wnd.top) wp.flags |= SWP_NOSIZE;
  if (!(wp.flags & SWP_NOSENDCHANGING)) {
    SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    // Window code ran during the send and may have destroyed the window; the same test follows the
    // other sends and the activation for that reason.
    if (!IsWindow(hwnd)) return FALSE;
  }
  // Worked out only now because the handler may have changed the flags.
  bool sized = !(wp.flags & SWP_NOSIZE), moved = !(wp.flags & SWP_NOMOVE);
  // The size is clamped again, as the handler may have put a negative one in wp.
  RECT new_wnd{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
  RECT new_client;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // Each client edge keeps its distance from the matching window edge. A window {0,0,100,100}
    // with client {4,24,96,96} moved to {10,10,110,110} gets the client {14,34,106,106}. This
    // result stands for a plain move; a resize or frame change replaces it below.
    new_client = RECT{w->client.left - old_wnd.left + new_wnd.left, w->client.top - old_wnd.top + new_wnd.top,
                      w->client.right - old_wnd.right + new_wnd.right, w->client.bottom - old_wnd.bottom + new_wnd.bottom};
  }
  RECT old_client = w->client;
  // The window works out its own client area: rgrc[0] goes in as the new window rectangle and
  // comes back as the new client rectangle.
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = new_wnd;
    p.rgrc[1] = old_wnd;
    p.rgrc[2] = old_client;
    // The handler gets a copy, so that changes made through lppos do not reach the request being
    // carried out.
    WINDOWPOS copy = wp;
    p.lppos = &copy;
    SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
    if (!IsWindow(hwnd)) return FALSE;
    new_client = p.rgrc[0];
    // A window smaller than its frame could give a client area with right below left; it is cut to
    // width or height 0 instead.
    if (new_client.right < new_client.left) new_client.right = new_client.left;
    if (new_client.bottom < new_client.top) new_client.bottom = new_client.top;
  }
  bool client_sized = (new_client.right - new_client.left) != (old_client.right - old_client.left) ||
                      (new_client.bottom - new_client.top) != (old_client.bottom - old_client.top);
  bool show = wp.flags & SWP_SHOWWINDOW, hide = wp.flags & SWP_HIDEWINDOW;
  const bool restacked = !(wp.flags & SWP_NOZORDER), reframed = wp.flags & SWP_FRAMECHANGED;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    w->wnd = new_wnd;
    w->client = new_client;
    // normal is the rectangle to restore to, so it follows the window only while it is neither
    // minimised nor maximised.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = new_wnd;
    if (show) w->style |= WS_VISIBLE;
    if (hide) w->style &= ~WS_VISIBLE;
    // Must come after wnd and client are stored, since the surface is resized from the window
    // record alone.
    if (sized || (wp.flags & SWP_FRAMECHANGED)) resize_surface_locked(*w);
    refresh_kept_dcs_locked(*w);
    if (!(wp.flags & SWP_NOZORDER)) {
      HWND ins = wp.hwndInsertAfter;
      if (ins == HWND_TOPMOST) w->exstyle |= WS_EX_TOPMOST;
      if (ins == HWND_NOTOPMOST) w->exstyle &= ~WS_EX_TOPMOST;
      // A window cannot be linked behind itself, so that request leaves the stacking as it is.
      if (ins != hwnd) link_window(*w, ins);
    }
  }
  // what must be painted again
  if (show && (w->style & WS_CHILD)) {
    invalidate_unpainted(hwnd);
  } else if (show) {
    invalidate_client(hwnd, nullptr, true, true);
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    w->ncpaint = true;
  } else if (!hide && (client_sized || (wp.flags & SWP_FRAMECHANGED))) {
    // With these class styles, a frame change or SWP_NOCOPYBITS the old pixels cannot be kept, so
    // the whole client area is invalidated.
    bool all = (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) || (wp.flags & SWP_FRAMECHANGED) || (wp.flags & SWP_NOCOPYBITS);
    if (all) {
      invalidate_client(hwnd, nullptr, true, false);
    } else {
      // only the uncovered strips; the surface keeps the rest
      RECT r = {0, 0, new_client.right - new_client.left, new_client.bottom - new_client.top};
      int ow = old_client.right - old_client.left, oh = old_client.bottom - old_client.top;
      // Growing from 100x50 to 120x60 invalidates {100,0,120,60} and {0,50,120,60}; the corner
      // lies in both. Shrinking gives no strip.
      if (r.right > ow) {
        RECT s{ow, 0, r.right, r.bottom};
        invalidate_client(hwnd, &s, true, false);
      }
      if (r.bottom > oh) {
        RECT s{0, oh, r.right, r.bottom};
        invalidate_client(hwnd, &s, true, false);
      }
    }
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    w->ncpaint = true;
  } else if (sized) {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    w->ncpaint = true;
  }
  mark_paint_pending(w->queue);
  if (hide) {
    // A hidden window must not go on receiving the mouse, nor may one of its descendants.
    if (GetCapture() == hwnd || IsChild(hwnd, GetCapture())) ReleaseCapture();
    HWND f = GetFocus();
    // Focus inside a hidden child moves to its parent; for a hidden top-level window ShowWindow
    // passes on the activation instead.
    if (f && (w->style & WS_CHILD) && (f == hwnd || IsChild(hwnd, f))) SetFocus(GetParent(hwnd));
  }
  // activation of a top-level window shown or moved without SWP_NOACTIVATE
  if (!(wp.flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE) &&
      !(w->exstyle & WS_EX_NOACTIVATE) && GetActiveWindow() != hwnd && (show || !(wp.flags & SWP_NOZORDER)))
    activate_window(hwnd, WA_ACTIVE, true);
  if (!IsWindow(hwnd)) return FALSE;
  // The two flags are rebuilt to report what really happened. A frame change that altered only the
  // client size leaves SWP_NOSIZE clear, so the handler learns of the new client area.
  wp.flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized && !client_sized) wp.flags |= SWP_NOSIZE;
  SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  ipc_on_window_changed();
  // the composition of its top-level window changed where it was and where it is
  if ((w->style & WS_CHILD) && (moved || sized || show || hide || restacked || reframed))
    note_child_moved(hwnd, was_visible ? &old_wnd : nullptr);
  // WM_WINDOWPOSCHANGED may have destroyed the window, hence one more test before the driver is
  // told.
  if (!(w->style & WS_CHILD) && driver() && IsWindow(hwnd)) driver()->window_changed(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window is also activated by SetWindowPos.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {
struct DeferList {
  std::vector<WINDOWPOS> items;
};
plat::HandleTable<DeferList>& defer_table() {
  // Made on first use and never deleted, so the table can still be used while static destructors
  // run.
  static auto* t = new plat::HandleTable<DeferList>;
  return *t;
}
}  // namespace

HDWP BeginDeferWindowPos(int n) {
  if (n < 0) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // n is only checked for being negative; the list grows as needed, so a low guess does no harm.
  return (HDWP)(uintptr_t)defer_table().add(std::make_shared<DeferList>());
}

HDWP DeferWindowPos(HDWP dwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto d = defer_table().get(plat::handle_value(dwp));
  if (!d) {
    SetLastErrorUser(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    // A bad window ends the whole batch: the list is dropped and the handle is dead, so the caller
    // must not pass it to EndDeferWindowPos.
    defer_table().remove(plat::handle_value(dwp));
    return nullptr;
  }
  for (auto& it : d->items)
    if (it.hwnd == hwnd) {
      // A second request for the same window replaces the first entirely, flags included, but
      // keeps its place in the order. A move followed by a resize with SWP_NOMOVE thus loses the
      // move.
      it = WINDOWPOS{hwnd, after, x, y, cx, cy, flags};
      return dwp;
    }
  d->items.push_back(WINDOWPOS{hwnd, after, x, y, cx, cy, flags});
  return dwp;
}

BOOL EndDeferWindowPos(HDWP dwp) {
  // The list leaves the table before it is applied, so a handle works once, even if window code
  // run by SetWindowPos tries to use it again.
  auto d = defer_table().remove(plat::handle_value(dwp));
  if (!d) {
    SetLastErrorUser(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  BOOL ok = TRUE;
  // Requests are applied one after the other in list order. A failure makes the result FALSE but
  // does not stop or undo the others.
  for (auto& it : d->items)
    if (!SetWindowPos(it.hwnd, it.hwndInsertAfter, it.x, it.y, it.cx, it.cy, it.flags)) ok = FALSE;
  return ok;
}

// ---- ShowWindow -------------------------------------------------------------------
BOOL ShowWindow(HWND hwnd, int cmd) {
  auto w = get_window(hwnd);
  // A window not found here may belong to another process, which then does the work.
  if (!w && ipc_is_remote(hwnd)) return ipc_show_window(hwnd, cmd);
  if (!w || hwnd == desktop_hwnd()) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool was_visible, child;
  DWORD style;
  RECT normal;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    was_visible = w->style & WS_VISIBLE;
    child = w->style & WS_CHILD;
    style = w->style;
    normal = w->normal;
  }
  // By default nothing moves and the stacking stays. The size and move bits are cleared further
  // down only when the window changes between normal, minimised and maximised.
  UINT swp = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  bool show = true;
  DWORD set = 0, clear = 0;
  RECT target{};
  bool resize = false;
  switch (cmd) {
    case SW_HIDE:
      if (!was_visible) return FALSE;
      show = false;
      swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
    case SW_SHOWMINIMIZED:
      swp |= SWP_SHOWWINDOW;
      // SW_SHOWMINIMIZED is the one minimising command that may activate the window.
      if (cmd != SW_SHOWMINIMIZED) swp |= SWP_NOACTIVATE;
      if (!(style & WS_MINIMIZE)) {
        // A non-zero hook result forbids the change. Nothing has been altered yet, so returning is
        // enough; maximising and restoring ask in the same way.
        if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_MINMAX, (WPARAM)hwnd, cmd)) return was_visible;
        set = WS_MINIMIZE;
        clear = WS_MAXIMIZE;
        int mw = GetSystemMetrics(SM_CXMINIMIZED), mh = GetSystemMetrics(SM_CYMINIMIZED);
        // Minimised windows are parked far off the screen; normal still holds the place to come
        // back to.
        target = RECT{-32000, -32000, -32000 + mw, -32000 + mh};
        resize = true;
      }
      break;
    case SW_SHOWMAXIMIZED:
      swp |= SWP_SHOWWINDOW;
      if (!(style & WS_MAXIMIZE)) {
        if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_MINMAX, (WPARAM)hwnd, cmd)) return was_visible;
        set = WS_MAXIMIZE;
        clear = WS_MINIMIZE;
        if (child) {
          // A maximised child fills its parent's client area, while a top-level window uses the
          // limits from get_minmax.
          RECT pc;
          GetClientRect(GetParent(hwnd), &pc);
          target = pc;
        } else {
          MINMAXINFO mmi;
          get_minmax(hwnd, &mmi);
          target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                        mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        }
        resize = true;
      }
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      // SW_SHOWNA keeps a minimised or maximised state, whereas SW_SHOWNOACTIVATE restores the
      // window to its normal rectangle.
      if (cmd == SW_SHOWNOACTIVATE && (style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        clear = WS_MINIMIZE | WS_MAXIMIZE;
        target = normal;
        resize = true;
      }
      break;
    case SW_SHOW:
      swp |= SWP_SHOWWINDOW;
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
      swp |= SWP_SHOWWINDOW;
      if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_MINMAX, (WPARAM)hwnd, cmd)) return was_visible;
        clear = WS_MINIMIZE | WS_MAXIMIZE;
        target = normal;
        resize = true;
      }
      break;
    default:
      SetLastErrorUser(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
  if (show != was_visible) {
    SendMessageA(hwnd, WM_SHOWWINDOW, show, 0);
    if (!IsWindow(hwnd)) return was_visible;
  }
  if (resize) {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    RECT keep = w->normal;
    // The style must change before SetWindowPos, which reads it to decide whether normal follows
    // the new rectangle. Otherwise maximising would overwrite the place to restore to.
    w->style = (w->style & ~clear) | set;
    w->normal = keep;
    swp &= ~(SWP_NOSIZE | SWP_NOMOVE);
    // Forces WM_NCCALCSIZE and a full repaint even if the new rectangle happens to have the old
    // size.
    swp |= SWP_FRAMECHANGED;
  }
  if (!show && !was_visible) return FALSE;
  if (show && was_visible && !resize) {
    // already visible: at most an activation
    if (!(swp & SWP_NOACTIVATE) && !child) SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
  }
  // SWP_NOZORDER is still set, so HWND_TOP has no effect here. Activation follows from the window
  // being newly shown, unless SWP_NOACTIVATE is set.
  SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
               swp | (resize ? SWP_STATECHANGED : 0));
  // Hiding the active window passes activation to its visible owner, or else to the first visible
  // window in the list that belongs to this thread and accepts activation. With none, next stays
  // null.
  if (!show && IsWindow(hwnd) && GetActiveWindow() == hwnd) {
    HWND next = nullptr;
    auto o = get_window(hwnd);
    if (o && o->owner && IsWindowVisible(o->owner)) next = o->owner;
    if (!next)
      for (HWND t : top_level_list()) {
        auto c = get_window(t);
        if (t != hwnd && c && c->tid == current_tid() && (c->style & WS_VISIBLE) && !(c->exstyle & WS_EX_NOACTIVATE)) {
          next = t;
          break;
        }
      }
    activate_window(next, WA_ACTIVE, true);
  }
  return was_visible;
}

BOOL ShowWindowAsync(HWND hwnd, int cmd) { return ShowWindow(hwnd, cmd); }

BOOL ShowOwnedPopups(HWND hwnd, BOOL show) {
  // Only windows owned directly by hwnd are touched. The loop runs over a list of its own, so
  // changes in stacking while showing them do not disturb it.
  for (HWND t : top_level_list()) {
    auto w = get_window(t);
    if (w && w->owner == hwnd) ShowWindow(t, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
  return TRUE;
}

BOOL OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_RESTORE), TRUE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  auto w = get_window(hwnd);
  if (!w || !wp) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  wp->length = sizeof(*wp);
  wp->flags = 0;
  // Visibility is tested first, so a hidden maximised window reports SW_HIDE, and its maximised
  // state does not appear in the result.
  wp->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  wp->rcNormalPosition = w->normal;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  auto w = get_window(hwnd);
  if (!w || !wp) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const RECT& r = wp->rcNormalPosition;
  // A minimised or maximised window is not moved; it only gets a new rectangle to restore to.
  bool plain = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
  if (plain)
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // Must precede ShowWindow, which takes its target from normal: a maximised window given
    // SW_SHOWNORMAL then lands on r.
    w->normal = r;
  }
  ShowWindow(hwnd, (int)wp->showCmd);
  return TRUE;
}

// ---- hit positions -----------------------------------------------------------------------
namespace plat::user {

// The deepest visible, enabled-or-not window under a screen point, by geometry only.
HWND window_at_locked(HWND parent, POINT pt, bool skip_disabled_children) {
  auto& list = [&]() -> std::vector<HWND>& {
    static thread_local std::vector<HWND> tmp;
    tmp = children_list(parent);
    return tmp;
  }();
  // The recursive call below overwrites the per-thread list, so the loop has to run over its own
  // copy.
  std::vector<HWND> snap = list;
  for (HWND h : snap) {
    auto w = get_window(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    // Both bits together let the mouse through, so the search goes on with the windows beneath;
    // one bit alone does not.
    if ((w->exstyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
    RECT r;
    POINT o = window_origin_screen_locked(*w);
    r = RECT{o.x, o.y, o.x + (w->wnd.right - w->wnd.left), o.y + (w->wnd.bottom - w->wnd.top)};
    // Right and bottom are exclusive: a window from 0 to 100 contains 99 but not 100, so two
    // windows side by side never both claim a point.
    if (!(pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)) continue;
    // A disabled window takes the hit itself, and its children are not searched.
    if (w->style & WS_DISABLED) return h;
    POINT co = client_origin_screen_locked(*w);
    RECT cr{co.x, co.y, co.x + (w->client.right - w->client.left), co.y + (w->client.bottom - w->client.top)};
    // Children are searched only within the client area. A point on the frame or title bar belongs
    // to h, even if a child reaches under it.
    if (pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom) {
      HWND c = window_at_locked(h, pt, skip_disabled_children);
      if (c) return c;
    }
    return h;
  }
  return nullptr;
}

}  // namespace plat::user

HWND WindowFromPoint(POINT pt) {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  HWND h = window_at_locked(nullptr, pt, false);
  // A point that no window covers belongs to the desktop, so the result is not null.
  return h ? h : desktop_hwnd();
}

// Looks at direct children only, in list order, and does not descend further. The result is null
// for a point outside the parent's client area and the parent itself when no child is hit.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  auto p = get_window(parent);
  if (!p) return nullptr;
  RECT cr;
  GetClientRect(parent, &cr);
  if (!(pt.x >= cr.left && pt.x < cr.right && pt.y >= cr.top && pt.y < cr.bottom)) return nullptr;
  // pt is in client coordinates, but GetWindowRect gives screen rectangles, so the comparison is
  // made on the screen.
  POINT spt = pt;
  ClientToScreen(parent, &spt);
  for (HWND h : children_list(parent)) {
    auto w = get_window(h);
    if (!w) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->exstyle & WS_EX_TRANSPARENT)) continue;
    RECT r;
    GetWindowRect(h, &r);
    if (spt.x >= r.left && spt.x < r.right && spt.y >= r.top && spt.y < r.bottom) return h;
  }
  return parent;
}
HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }
HWND RealChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE); }
