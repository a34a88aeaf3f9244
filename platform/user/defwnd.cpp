// DefWindowProc: non-client area (hit testing, painting, moving and sizing), text,
// closing, system commands and the default answers.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "plat/userdrv.h"
#include "wm.h"
#include "menu_int.h"


namespace plat::user {
// Answers the window messages that a window procedure leaves unhandled, and draws and operates the
// frame around the client area. DefWindowProcA is the entry: the menu code sees a message first,
// then a switch picks the default. Hit testing and painting both start from the rectangles that
// layout() computes, so a click lands on the button that was drawn. A press on the frame becomes
// WM_SYSCOMMAND, which closes, shows or starts the modal move and size loop. Whether the caption
// is drawn active is kept in the window property "#nc-inactive"; window records are read and
// changed under wm_mutex().
void set_text_internal(HWND hwnd, const char* text);
int get_text_internal(HWND hwnd, char* buf, int max);
int text_length_internal(HWND hwnd);
void get_minmax(HWND hwnd, MINMAXINFO* mmi);
void scroll_nc_paint(HWND hwnd);
bool scroll_nc_button(HWND hwnd, int hit, LPARAM lp);
void scroll_nc_create(HWND hwnd, DWORD style);
}  // namespace plat::user

using namespace plat::user;

namespace {

// A zeroed rectangle counts as empty, which is how the code below recognises a button or caption
// that the window does not have.
bool IsRectEmptyLocal(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles for parts the window lacks stay zeroed, so painting skips them and hit tests on them
// fail without a separate flag.
struct NcLayout {
  RECT wnd;      // screen
  RECT client;   // screen
  RECT caption;  // screen, empty without a caption
  RECT close, max, min, sysmenu;
  int border = 0;
};

// Rebuilds the geometry from the current window state on each call, so nothing here has to be
// invalidated after a move, a resize or a style change.
NcLayout layout(HWND hwnd) {
  NcLayout l{};
  GetWindowRect(hwnd, &l.wnd);
  GetClientRect(hwnd, &l.client);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  // GetClientRect starts at 0,0, so the client origin in screen coordinates is added to both
  // corners to match the window rectangle.
  l.client.left += o.x;
  l.client.right += o.x;
  l.client.top += o.y;
  l.client.bottom += o.y;
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE), ex = (DWORD)GetWindowLongA(hwnd, GWL_EXSTYLE);
  RECT in;
  bool cap;
  // The scroll bar bits are masked out so that the insets describe just the frame and caption;
  // with them the right inset would include the bar and pull the caption buttons inwards.
  nc_metrics(style & ~(WS_VSCROLL | WS_HSCROLL), ex, in, cap);
  l.border = in.left;
  if (cap) {
    // The left inset doubles as the thickness of the top frame. With insets left 4 and top 23 the
    // caption covers rows 4 to 22 of the window.
    l.caption = RECT{l.wnd.left + in.left, l.wnd.top + in.left, l.wnd.right - in.right, l.wnd.top + in.top};
    int bw = (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE);
    // Buttons are placed from right to left, with x as the next free right edge. With a caption
    // ending at 396 and 18 pixel buttons, close is 378 to 396, maximise 360 to 378 and minimise
    // 342 to 360.
    int x = l.caption.right;
    if (style & WS_SYSMENU) {
      l.close = RECT{x - bw, l.caption.top, x, l.caption.bottom};
      x -= bw;
      // One of the two box styles is enough to reserve both places; the button whose style is
      // missing is then drawn grey by caption_glyphs. Tool windows get the close button alone.
      if ((style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) && !(ex & WS_EX_TOOLWINDOW)) {
        l.max = RECT{x - bw, l.caption.top, x, l.caption.bottom};
        x -= bw;
        l.min = RECT{x - bw, l.caption.top, x, l.caption.bottom};
      }
      if (!(ex & WS_EX_TOOLWINDOW))
        l.sysmenu = RECT{l.caption.left, l.caption.top, l.caption.left + GetSystemMetrics(SM_CXSMICON) + 2,
                         l.caption.bottom};
    }
  }
  return l;
}

// Right and bottom edges are exclusive, so neighbouring rectangles do not both claim a pixel and
// an empty rectangle contains no point.
bool in(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Takes a screen point and tests from the most specific area outwards: client, sizing frame,
// caption buttons, menu bar, scroll bars. The order matters, because the sizing edge must win over
// the caption it borders.
LRESULT nc_hittest(HWND hwnd, POINT pt) {
  NcLayout l = layout(hwnd);
  if (!in(l.wnd, pt)) return HTNOWHERE;
  if (in(l.client, pt)) return HTCLIENT;
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  if ((style & WS_THICKFRAME) && !(style & WS_MAXIMIZE)) {
    int b = GetSystemMetrics(SM_CXFRAME);
    // Corners reach further along the edges than the frame is thick, which makes them easier to
    // grab. With a frame of 4 and a caption height of 19, a point 2 pixels from the left and 10
    // below the top gives HTTOPLEFT, while 100 below the top gives HTLEFT.
    int corner = GetSystemMetrics(SM_CYCAPTION);
    bool left = pt.x < l.wnd.left + b, right = pt.x >= l.wnd.right - b;
    bool top = pt.y < l.wnd.top + b, bottom = pt.y >= l.wnd.bottom - b;
    if (left || right || top || bottom) {
      if (top) {
        if (pt.x < l.wnd.left + corner) return HTTOPLEFT;
        if (pt.x >= l.wnd.right - corner) return HTTOPRIGHT;
        return HTTOP;
      }
      if (bottom) {
        if (pt.x < l.wnd.left + corner) return HTBOTTOMLEFT;
        if (pt.x >= l.wnd.right - corner) return HTBOTTOMRIGHT;
        return HTBOTTOM;
      }
      if (pt.y < l.wnd.top + corner) return left ? HTTOPLEFT : HTTOPRIGHT;
      if (pt.y >= l.wnd.bottom - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
      return left ? HTLEFT : HTRIGHT;
    }
  }
  if (!IsRectEmptyLocal(l.caption) && in(l.caption, pt)) {
    if (in(l.close, pt)) return HTCLOSE;
    if (in(l.max, pt)) return HTMAXBUTTON;
    if (in(l.min, pt)) return HTMINBUTTON;
    if (in(l.sysmenu, pt)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (menu_bar_hit(hwnd, pt)) return HTMENU;
  if (style & WS_VSCROLL) {
    // The scroll bars lie just outside the client rectangle, because WM_NCCALCSIZE has already
    // taken their space away from it.
    RECT v{l.client.right, l.client.top, l.client.right + GetSystemMetrics(SM_CXVSCROLL), l.client.bottom};
    if (in(v, pt)) return HTVSCROLL;
  }
  if (style & WS_HSCROLL) {
    RECT h{l.client.left, l.client.bottom, l.client.right, l.client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    if (in(h, pt)) return HTHSCROLL;
    if (style & WS_VSCROLL) {
      // The square where both bars meet belongs to neither bar and is reported as the size box.
      RECT g{l.client.right, l.client.bottom, h.right + GetSystemMetrics(SM_CXVSCROLL), h.bottom};
      if (in(g, pt)) return HTSIZE;
    }
  }
  return HTBORDER;
}

// Turns a COLORREF (0x00BBGGRR) into an opaque 0xAARRGGBB pixel by swapping red and blue:
// 0x00112233 becomes 0xFF332211.
uint32_t bgra(COLORREF c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The glyphs of the caption buttons: close, maximise or restore, minimise; grey when
// the button is disabled.
void caption_glyphs(HDC dc, HWND hwnd, const NcLayout& l, DWORD style) {
  auto glyph = [&](const RECT& b, bool enabled, auto&& draw) {
    if (IsRectEmptyLocal(b)) return;
    // The DC covers the whole window, so screen coordinates are made relative to its corner. The 2
    // pixel margin matches the button face that nc_paint fills.
    RECT r{b.left - l.wnd.left + 2, b.top - l.wnd.top + 2, b.right - l.wnd.left - 2, b.bottom - l.wnd.top - 2};
    // The glyph is a centred square. An 18 by 19 button leaves 14 by 15 after the margin, so the
    // side is 8 and the glyph starts 3 pixels in from each side; below 4 pixels nothing is drawn.
    int side = std::min(r.right - r.left, r.bottom - r.top) - 6;
    if (side < 4) return;
    int x = r.left + ((r.right - r.left) - side) / 2, y = r.top + ((r.bottom - r.top) - side) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    draw(x, y, side);
    // The old pen goes back first, since a GDI object must not be deleted while it is selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  auto seg = [&](int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
  };
  // LineTo leaves out its end point, so each edge starts on the corner pixel that the previous one
  // left open.
  auto box = [&](int x, int y, int w, int h) {
    seg(x, y, x + w, y);
    seg(x, y + 1, x + w, y + 1);  // the thick top edge of a window
    seg(x + w, y, x + w, y + h);
    seg(x + w, y + h, x, y + h);
    seg(x, y + h, x, y);
  };
  glyph(l.close, !menu_close_disabled(hwnd), [&](int x, int y, int s) {
    for (int d = 0; d < 2; ++d) {  // two pixels wide
      seg(x + d, y, x + s + d, y + s);
      seg(x + s - 1 + d, y, x - 1 + d, y + s);
    }
  });
  glyph(l.max, (style & WS_MAXIMIZEBOX) != 0, [&](int x, int y, int s) {
    if (!IsZoomed(hwnd)) {
      box(x, y, s - 1, s - 1);
      return;
    }
    // A maximised window shows two overlapping boxes, each about two thirds of the glyph: a side
    // of 8 gives k = 5, one box at the top right and one at the bottom left.
    int k = s * 2 / 3;
    box(x + s - k, y, k - 1, k - 1);
    box(x, y + s - k, k - 1, k - 1);
  });
  glyph(l.min, (style & WS_MINIMIZEBOX) != 0, [&](int x, int y, int s) {
    seg(x, y + s - 2, x + s - 1, y + s - 2);
    seg(x, y + s - 1, x + s - 1, y + s - 1);
  });
}

// Works in two stages: the flat areas are written straight into the window's pixels under the
// lock, then the title, glyphs, scroll bars and menu bar are drawn after the lock is released.
void nc_paint(HWND hwnd, bool active) {
  auto w = get_window(hwnd);
  if (!w) return;
  NcLayout l = layout(hwnd);
  DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    // Has to come before the pixels are fetched, because px describes the bitmap as it is at that
    // moment.
    resize_surface_locked(*w);
    plat::DibPixels px;
    if (!w->surf_bmp || !plat::gdi_bitmap_pixels(w->surf_bmp, &px)) return;
    auto fill = [&](RECT r, COLORREF c) {
      // r in screen coordinates
      int ox = l.wnd.left, oy = l.wnd.top;
      uint32_t v = bgra(c);
      // Rows and columns are clipped to the bitmap, so a rectangle reaching past the surface
      // cannot write outside it.
      for (int y = std::max(0, (int)r.top - oy); y < std::min(px.height, (int)r.bottom - oy); ++y) {
        uint32_t* row = plat::gdi_pixel_row(px, y);
        for (int x = std::max(0, (int)r.left - ox); x < std::min(px.width, (int)r.right - ox); ++x) row[x] = v;
      }
    };
    // frame: everything outside the client area
    RECT wr = l.wnd, cr = l.client;
    // The client rectangle is widened by the scroll bars so that the four frame strips stop at the
    // bars and do not paint over them.
    if (style & WS_VSCROLL) cr.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) cr.bottom += GetSystemMetrics(SM_CYHSCROLL);
    COLORREF frame = GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    if (l.border > 0 || !IsRectEmptyLocal(l.caption)) {
      fill(RECT{wr.left, wr.top, wr.right, cr.top}, frame);
      fill(RECT{wr.left, cr.bottom, wr.right, wr.bottom}, frame);
      fill(RECT{wr.left, cr.top, cr.left, cr.bottom}, frame);
      fill(RECT{cr.right, cr.top, wr.right, cr.bottom}, frame);
      // The one pixel outline comes after the frame fill, which would otherwise cover it.
      if (style & WS_BORDER) {
        COLORREF edge = GetSysColor(COLOR_WINDOWFRAME);
        fill(RECT{wr.left, wr.top, wr.right, wr.top + 1}, edge);
        fill(RECT{wr.left, wr.bottom - 1, wr.right, wr.bottom}, edge);
        fill(RECT{wr.left, wr.top, wr.left + 1, wr.bottom}, edge);
        fill(RECT{wr.right - 1, wr.top, wr.right, wr.bottom}, edge);
      }
    }
    if (!IsRectEmptyLocal(l.caption)) {
      fill(l.caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
      COLORREF btn = GetSysColor(COLOR_BTNFACE);
      // Faces are inset by 2 pixels, so the caption colour shows as a gap between the buttons.
      for (const RECT* b : {&l.close, &l.max, &l.min})
        if (!IsRectEmptyLocal(*b)) fill(RECT{b->left + 2, b->top + 2, b->right - 2, b->bottom - 2}, btn);
    }
    if (style & WS_VSCROLL)
      fill(RECT{l.client.right, l.client.top, l.client.right + GetSystemMetrics(SM_CXVSCROLL), l.client.bottom},
           GetSysColor(COLOR_SCROLLBAR));
    // This strip runs to cr.right, so it also fills the corner between the two bars when both are
    // present.
    if (style & WS_HSCROLL)
      fill(RECT{l.client.left, l.client.bottom, cr.right, l.client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
           GetSysColor(COLOR_SCROLLBAR));
    RECT whole{0, 0, px.width, px.height};
    note_surface_change_locked(*w, &whole);
  }
  if (!IsRectEmptyLocal(l.caption)) {
    HDC dc = GetWindowDC(hwnd);
    if (dc) {
      char text[256];
      int n = get_text_internal(hwnd, text, sizeof text);
      // The title runs from 4 pixels after the system menu icon to the leftmost button present.
      // With an icon area 18 wide it starts 22 pixels into the caption; without one, 4.
      RECT r{l.caption.left - l.wnd.left + (IsRectEmptyLocal(l.sysmenu) ? 4 : (l.sysmenu.right - l.sysmenu.left) + 4),
             l.caption.top - l.wnd.top,
             (IsRectEmptyLocal(l.min) ? (IsRectEmptyLocal(l.close) ? l.caption.right : l.close.left) : l.min.left) - l.wnd.left,
             l.caption.bottom - l.wnd.top};
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      // DT_NOPREFIX keeps an ampersand in a title as a plain character, and a title that does not
      // fit ends in an ellipsis.
      DrawTextA(dc, text, n, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
      caption_glyphs(dc, hwnd, l, style);
      ReleaseDC(hwnd, dc);
    }
  }
  scroll_nc_paint(hwnd);
  menu_bar_paint(hwnd);
}

// Returns false if the class has no background brush, and WM_ERASEBKGND then answers 0 to say that
// the background was not erased.
bool erase_background(HWND hwnd, HDC dc) {
  auto w = get_window(hwnd);
  if (!w) return false;
  HBRUSH br = w->cls->background;
  if (!br) return false;
  RECT rc;
  GetClientRect(hwnd, &rc);
  uintptr_t v = (uintptr_t)br;
  // A class may give a system colour index plus one in place of a brush handle. COLOR_BTNFACE + 1
  // is 16 and becomes the brush for index 15; the added one keeps index 0 apart from a null brush.
  if (v >= 1 && v <= COLOR_MENUBAR + 1) br = GetSysColorBrush((int)v - 1);
  if (dc && br) {
    FillRect(dc, &rc, br);
    return true;
  }
  return false;
}

// The modal move/size loop of SC_MOVE and SC_SIZE, driven by mouse messages.
void move_size_loop(HWND hwnd, int how) {
  POINT start;
  GetCursorPos(&start);
  RECT orig;
  GetWindowRect(hwnd, &orig);
  HWND parent = GetParent(hwnd);
  bool child = GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD;
  auto* drv = plat::user::driver();
  // Top-level windows are first offered to the driver; child windows, and windows whose driver
  // declines, use the loop further down.
  if (!child && drv && drv->begin_move_resize(hwnd, how, start)) {
    // the desktop's window manager moves the window; its places come back as moves
    SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    bool quit = false;
    while (!quit && IsWindow(hwnd) && drv->move_resize_running(hwnd)) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          // WM_QUIT has been taken off the queue here, so it is posted again for the outer message
          // loop, which would otherwise keep running.
          PostQuitMessage((int)msg.wParam);
          quit = true;
          break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      // The wait is limited to 20 ms because the end of the drag is found by polling
      // move_resize_running(), not by a message.
      if (!quit) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
    return;
  }
  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  // Each step is worked out from the starting rectangle and the total mouse travel, so clamping or
  // a changed rectangle in one step does not add up over the next ones.
  auto apply = [&](POINT pt) {
    int dx = pt.x - start.x, dy = pt.y - start.y;
    RECT r = orig;
    if (how == 0) {
      r.left += dx;
      r.right += dx;
      r.top += dy;
      r.bottom += dy;
      // The handler receives a pointer to r and may change it; whatever it leaves there is the
      // position used below. WM_SIZING works the same way.
      SendMessageA(hwnd, WM_MOVING, 0, (LPARAM)&r);
    } else {
      // how: WMSZ_LEFT 1, RIGHT 2, TOP 3, TOPLEFT 4, TOPRIGHT 5, BOTTOM 6, BOTTOMLEFT 7, BOTTOMRIGHT 8
      if (how == 1 || how == 4 || how == 7) r.left += dx;
      if (how == 2 || how == 5 || how == 8) r.right += dx;
      if (how == 3 || how == 4 || how == 5) r.top += dy;
      if (how == 6 || how == 7 || how == 8) r.bottom += dy;
      MINMAXINFO mmi;
      get_minmax(hwnd, &mmi);
      // Below the minimum size the dragged edge is pushed back and the opposite one stays put.
      // With right at 400, a minimum of 112 and left dragged to 350, left becomes 288.
      if (r.right - r.left < mmi.ptMinTrackSize.x) {
        if (how == 1 || how == 4 || how == 7) r.left = r.right - mmi.ptMinTrackSize.x;
        else r.right = r.left + mmi.ptMinTrackSize.x;
      }
      if (r.bottom - r.top < mmi.ptMinTrackSize.y) {
        if (how == 3 || how == 4 || how == 5) r.top = r.bottom - mmi.ptMinTrackSize.y;
        else r.bottom = r.top + mmi.ptMinTrackSize.y;
      }
      SendMessageA(hwnd, WM_SIZING, (WPARAM)how, (LPARAM)&r);
    }
    POINT tl{r.left, r.top};
    // SetWindowPos expects a child's position in its parent's client coordinates, while r is in
    // screen coordinates.
    if (child && parent) ScreenToClient(parent, &tl);
    SetWindowPos(hwnd, nullptr, tl.x, tl.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (how == 0 ? SWP_NOSIZE : 0));
  };
  for (;;) {
    // Handlers run inside this loop, so the window may be destroyed or lose the capture at any
    // step; either one ends the drag.
    if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // With an empty queue, a released button and no raw input waiting, the button-up message is
      // not going to arrive, so the loop stops instead of waiting for it.
      if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !plat::user::raw_input_pending()) break;
      WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      apply(msg.pt);
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      apply(msg.pt);
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      // Applying the starting point gives a travel of zero, which puts the original rectangle
      // back.
      apply(start);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// The property marks the inactive state, so a window that has not yet received WM_NCACTIVATE is
// drawn as active.
bool is_active_caption(HWND hwnd) {
  HANDLE h = GetPropA(hwnd, "#nc-inactive");
  return !h;
}

}  // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get_window(hwnd);
  if (!w) return 0;
  if (menu_defwnd(hwnd, msg, wp, lp)) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      // The name may be a resource ordinal instead of a pointer, and reading that as text would
      // access an invalid address. The TRUE below lets window creation go on.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) set_text_internal(hwnd, cs->lpszName);
      if (cs) scroll_nc_create(hwnd, (DWORD)cs->style);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // With a nonzero wp, lp points to NCCALCSIZE_PARAMS and its first rectangle is used;
      // otherwise lp is the rectangle itself. Either way the window rectangle is turned into the
      // client rectangle in place.
      RECT* r = wp ? &((NCCALCSIZE_PARAMS*)lp)->rgrc[0] : (RECT*)lp;
      if (!r) return 0;
      DWORD style, ex;
      {
        std::lock_guard<std::recursive_mutex> lk(wm_mutex());
        style = w->style;
        ex = w->exstyle;
      }
      if (style & WS_MINIMIZE) {
        r->right = r->left;
        r->bottom = r->top;
        return 0;
      }
      RECT inset;
      bool cap;
      nc_metrics(style, ex, inset, cap);
      r->left += inset.left;
      r->top += inset.top;
      r->right -= inset.right;
      r->bottom -= inset.bottom;
      // The menu bar sits below the caption. A 200 by 100 window at 0,0 with insets 4, 23, 4, 4
      // and a 19 pixel menu gets the client area 4, 42, 196, 96.
      r->top += menu_bar_height(hwnd);
      // A window smaller than its frame gets an empty client area, not one with negative size.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST:
      return nc_hittest(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCPAINT:
      nc_paint(hwnd, is_active_caption(hwnd));
      return 0;
    case WM_NCACTIVATE:
      // The state is stored before painting so that a later WM_NCPAINT or WM_SETTEXT draws the
      // caption in the same colours.
      if (wp)
        RemovePropA(hwnd, "#nc-inactive");
      else
        SetPropA(hwnd, "#nc-inactive", (HANDLE)1);
      if (IsWindowVisible(hwnd)) nc_paint(hwnd, wp != 0);
      return TRUE;
    case WM_ERASEBKGND:
      return erase_background(hwnd, (HDC)wp) ? 1 : 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair validates the update region; without it WM_PAINT would keep coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT:
      set_text_internal(hwnd, (const char*)lp);
      // WS_CAPTION is made of two bits, so both are compared; a plain test would also accept a
      // window with just a border.
      if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION && IsWindowVisible(hwnd))
        nc_paint(hwnd, is_active_caption(hwnd));
      if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) && plat::user::driver())
        plat::user::driver()->window_changed(hwnd);  // the title the desktop shows
      return TRUE;
    case WM_GETTEXT:
      return get_text_internal(hwnd, (char*)lp, (int)wp);
    case WM_GETTEXTLENGTH:
      return text_length_internal(hwnd);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_NOTIFYFORMAT:
      return 1;  // NFR_ANSI
    case WM_SETREDRAW: {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      // Flips the visible bit alone: the window is neither shown, hidden nor repainted here.
      if (wp) w->style |= WS_VISIBLE;
      else w->style &= ~WS_VISIBLE;
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* pos = (WINDOWPOS*)lp;
      DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
      // Size limits apply to windows with a sizing frame and to overlapped ones, but not while
      // minimised or maximised, when the size is not the user's choice.
      if (pos && !(pos->flags & SWP_NOSIZE) && ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) &&
          !(style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        MINMAXINFO mmi;
        get_minmax(hwnd, &mmi);
        // std::clamp needs a lower bound no greater than the upper one. With a minimum of 112 and
        // a maximum of 100, the lower bound drops to 100.
        pos->cx = std::clamp<int>(pos->cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
        pos->cy = std::clamp<int>(pos->cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
      }
      return 0;
    }
    // WM_MOVE and WM_SIZE are sent from here, so a window procedure that handles this message
    // without passing it on does not get them from this path.
    case WM_WINDOWPOSCHANGED: {
      auto* pos = (WINDOWPOS*)lp;
      if (!pos) return 0;
      RECT c;
      {
        // The rectangle is copied so that the lock is free again before the messages below run
        // window code.
        std::lock_guard<std::recursive_mutex> lk(wm_mutex());
        c = w->client;
      }
      // Negative coordinates are cut to 16 bits and keep their sign for the receiver: -8 travels
      // as 0xFFF8.
      if (!(pos->flags & SWP_NOMOVE)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM((WORD)(SHORT)c.left, (WORD)(SHORT)c.top));
      if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_STATECHANGED)) {
        WPARAM type = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageA(hwnd, WM_SIZE, type, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !IsIconic(hwnd)) {
        HWND f = GetFocus();
        if (f != hwnd) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE: {
      if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
        HWND p = GetParent(hwnd);
        if (p) {
          // The parent is asked first and its nonzero answer wins, so a parent can refuse
          // activation on behalf of its children.
          LRESULT r = SendMessageA(p, WM_MOUSEACTIVATE, wp, lp);
          if (r) return r;
        }
      }
      return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
      if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
        HWND p = GetParent(hwnd);
        if (p && SendMessageA(p, WM_SETCURSOR, wp, lp)) return TRUE;
      }
      // The hit code is sign-extended because HTERROR is negative and would not match its case as
      // an unsigned word.
      int hit = (SHORT)LOWORD(lp);
      LPCSTR id = IDC_ARROW;
      switch (hit) {
        case HTCLIENT: {
          HCURSOR c = (HCURSOR)GetClassLongPtrA(hwnd, GCLP_HCURSOR);
          if (!c) return FALSE;
          SetCursor(c);
          return TRUE;
        }
        case HTLEFT:
        case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP:
        case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        case HTERROR:
        case HTNOWHERE: return FALSE;
      }
      SetCursor(LoadCursorA(nullptr, id));
      return TRUE;
    }
    case WM_NCLBUTTONDOWN: {
      if (scroll_nc_button(hwnd, (int)wp, lp)) return 0;
      DWORD style = (DWORD)GetWindowLongA(hwnd, GWL_STYLE);
      switch ((int)wp) {
        case HTCAPTION:
          SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp);
          break;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT:
        case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
          // Hit codes and WMSZ_ values run in the same order, so HTLEFT (10) gives 1 and
          // HTBOTTOMRIGHT (17) gives 8. WM_SYSCOMMAND takes that number back out of the low four
          // bits.
          if (style & WS_THICKFRAME) SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + (wp - HTLEFT + 1), lp);
          break;
        case HTCLOSE:
          SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
          break;
        case HTMINBUTTON:
          SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lp);
          break;
        case HTMAXBUTTON:
          SendMessageA(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lp);
          break;
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (scroll_nc_button(hwnd, (int)wp, lp)) return 0;
      if (wp == HTCAPTION && (GetWindowLongA(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessageA(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lp);
      else if (wp == HTSYSMENU)
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lp);
      return 0;
    case WM_SYSCOMMAND: {
      // A CBT hook that returns nonzero cancels the command before anything happens.
      if (has_hooks(WH_CBT) && call_hooks(WH_CBT, HCBT_SYSCOMMAND, wp, lp)) return 0;
      // The low four bits carry details such as the sizing edge, so they are masked off before
      // comparing: SC_MOVE + HTCAPTION still counts as SC_MOVE.
      switch (GET_SC_WPARAM(wp)) {
        case SC_CLOSE:
          return SendMessageA(hwnd, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_MOVE:
          if (!IsZoomed(hwnd)) move_size_loop(hwnd, 0);
          return 0;
        case SC_SIZE:
          if (!IsZoomed(hwnd)) move_size_loop(hwnd, (int)(wp & 0x0F));
          return 0;
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Bit 29 says that Alt was held. The close request is posted, so it runs after this key
      // message has been handled.
      if (wp == VK_F4 && (lp & (1L << 29))) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_KEYF1: {
      HELPINFO hi{sizeof hi, HELPINFO_WINDOW, GetDlgCtrlID(hwnd), (HANDLE)hwnd, 0, {0, 0}};
      GetCursorPos(&hi.MousePos);
      SendMessageA(hwnd, WM_HELP, 0, (LPARAM)&hi);
      return 0;
    }
    case WM_HELP: {
      // a child passes it to its parent, a top-level window to its owner
      bool child = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
      HWND p = child ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
      return p ? SendMessageA(p, msg, wp, lp) : 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
      if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
        HWND p = GetParent(hwnd);
        // For a context menu the parent is told which child was clicked; wheel messages pass on
        // their original wp with the key state and distance.
        if (p) return SendMessageA(p, msg, msg == WM_CONTEXTMENU ? (WPARAM)hwnd : wp, lp);
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Edit and list boxes get the window colour, the other controls the dialog face colour. The
      // system brush returned belongs to the system, so the caller must not delete it.
      bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor((HDC)wp, GetSysColor(COLOR_WINDOWTEXT));
      return (LRESULT)GetSysColorBrush(white ? COLOR_WINDOW : COLOR_3DFACE);
    }
    case WM_SETICON: {
      LPCSTR key = wp == ICON_BIG ? "#icon-big" : "#icon-small";
      // The previous icon is returned and not destroyed, so the caller decides what happens to it.
      HANDLE old = GetPropA(hwnd, key);
      SetPropA(hwnd, key, (HANDLE)lp);
      // the desktop shows the new icon at once
      if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) && plat::user::driver())
        plat::user::driver()->window_changed(hwnd);
      return (LRESULT)old;
    }
    case WM_GETICON:
      return (LRESULT)GetPropA(hwnd, wp == ICON_BIG ? "#icon-big" : "#icon-small");
  }
  return 0;
}
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }
