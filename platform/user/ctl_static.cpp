// The "Static" control: text, icons, bitmaps, frames and owner-drawn statics.
#include <cstdlib>
#include <string>

#include "plat/ctl_common.h"
#include "wm.h"

using namespace plat::user;

namespace {

// Implements a control that shows text, a filled or framed rectangle, an icon, a bitmap or
// whatever its parent draws, chosen by the type bits of the window style. Per window it stores
// only a font and an image handle; text is read back from the window at paint time. Messages that
// change the image, text or enabled state invalidate the window, and paint then redraws it from
// scratch. Mouse input matters only with SS_NOTIFY.
struct Stc {
  HFONT font = nullptr;
  // Holds an icon or a bitmap; the style type, not the handle, decides how paint treats it.
  HANDLE image = nullptr;
};
CtlStates<Stc>& states() {
  static CtlStates<Stc> s;
  return s;
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so it draws only through the given dc. It must cover
// the whole client area because WM_ERASEBKGND erases nothing.
void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  DWORD t = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(h, &rc);
  // The parent draws everything here, background included, so this leaves before any brush is
  // fetched or filled.
  if (t == SS_OWNERDRAW) {
    send_draw_item(GetParent(h), h, ODT_STATIC, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE,
                   IsWindowEnabled(h) ? 0 : ODS_DISABLED, dc, rc, 0);
    return;
  }
  HBRUSH br = control_brush(h, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  switch (t) {
    case SS_BLACKRECT: case SS_GRAYRECT: case SS_WHITERECT: {
      int c = t == SS_BLACKRECT ? COLOR_WINDOWFRAME : t == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_WINDOW;
      FillRect(dc, &rc, GetSysColorBrush(c));
      return;
    }
    case SS_BLACKFRAME: case SS_GRAYFRAME: case SS_WHITEFRAME: case SS_ETCHEDFRAME:
    case SS_ETCHEDHORZ: case SS_ETCHEDVERT: {
      FillRect(dc, &rc, br);
      int c = t == SS_BLACKFRAME ? COLOR_WINDOWFRAME : t == SS_WHITEFRAME ? COLOR_WINDOW : COLOR_BTNSHADOW;
      if (t == SS_ETCHEDHORZ) line(dc, rc.left, rc.top, rc.right, rc.top, GetSysColor(c));
      else if (t == SS_ETCHEDVERT) line(dc, rc.left, rc.top, rc.left, rc.bottom, GetSysColor(c));
      else FrameRect(dc, &rc, GetSysColorBrush(c));
      return;
    }
    case SS_ICON:
    case SS_BITMAP: {
      FillRect(dc, &rc, br);
      if (!s->image) return;
      if (t == SS_ICON) {
        // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
        DrawIconEx(dc, 0, 0, (HICON)s->image, 0, 0, 0, nullptr, DI_NORMAL);
      } else {
        // Zeroed so that a failed GetObjectA leaves a 0 by 0 size and nothing is copied.
        BITMAP bm{};
        GetObjectA(s->image, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, s->image);
        int x = 0, y = 0;
        // A 40-pixel bitmap in a 100-pixel client area starts at x 30; a 140-pixel one starts at
        // -20 and loses 20 pixels on each side.
        if (style & SS_CENTERIMAGE) x = (rc.right - bm.bmWidth) / 2, y = (rc.bottom - bm.bmHeight) / 2;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap must leave the memory DC before that is deleted, since a bitmap can be
        // selected into only one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      return;
    }
  }
  FillRect(dc, &rc, br);
  char text[2048];
  // At most 2047 characters plus the terminator fit, so longer text is drawn only up to there.
  int n = GetWindowTextA(h, text, sizeof text);
  HGDIOBJ oldf = SelectObject(dc, control_font(s->font));
  SetBkMode(dc, TRANSPARENT);
  // Comes after control_brush, so grey replaces any text colour already set in the dc.
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT fmt = t == SS_CENTER ? DT_CENTER | DT_WORDBREAK : t == SS_RIGHT ? DT_RIGHT | DT_WORDBREAK
             : (t == SS_SIMPLE || t == SS_LEFTNOWORDWRAP) ? DT_LEFT | DT_SINGLELINE : DT_LEFT | DT_WORDBREAK;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up word wrapping:
  // SS_CENTER with SS_CENTERIMAGE ends as DT_CENTER, DT_VCENTER and DT_SINGLELINE.
  if ((style & SS_CENTERIMAGE) && !(fmt & DT_WORDBREAK)) fmt |= DT_VCENTER | DT_SINGLELINE;
  else if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
  DrawTextA(dc, text, n, &rc, fmt);
  SelectObject(dc, oldf);
}

LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCDESTROY: states().drop(h); break;
    case WM_CREATE: {
      auto* cs = (CREATESTRUCTA*)lp;
      DWORD t = (DWORD)cs->style & SS_TYPEMASK;
      // an icon or bitmap named by the text: a resource of the creating module
      if ((t == SS_ICON || t == SS_BITMAP) && cs->lpszName && cs->lpszName[0]) {
        LPCSTR name = cs->lpszName;
        // A name such as "#123" means the numeric resource ID 123; other text is used as the
        // resource name.
        if (name[0] == '#' && name[1] >= '0' && name[1] <= '9') name = MAKEINTRESOURCEA(atoi(name + 1));
        states().get(h)->image = LoadImageA(cs->hInstance, name, t == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP, 0, 0,
                                            t == SS_ICON ? LR_SHARED | LR_DEFAULTSIZE : 0);
      }
      return 0;
    }
    case WM_NCHITTEST:
      // HTTRANSPARENT passes the mouse on to the window underneath, so without SS_NOTIFY the
      // control does not get in the way of clicks.
      if (!(GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) notify_parent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) notify_parent(h, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_PRINTCLIENT: paint(h, (HDC)wp); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      if (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) notify_parent(h, wp ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_SETTEXT: {
      DWORD t = (DWORD)GetWindowLongA(h, GWL_STYLE) & SS_TYPEMASK;
      // For these types the text only named the image at creation, so new text is accepted but
      // neither stored nor drawn.
      if (t == SS_ICON || t == SS_BITMAP) return TRUE;
      // The default procedure stores the text first; the repaint then reads it back with
      // GetWindowTextA.
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      auto s = states().get(h);
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The old handle is
      // returned to the sender and not destroyed here.
      s->image = msg == STM_SETICON ? (HANDLE)wp : (HANDLE)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: return (LRESULT)states().get(h)->image;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
void register_static_class() {
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive and STN_DBLCLK could not be sent.
  register_control_class("Static", static_proc, CS_DBLCLKS | CS_PARENTDC);
}
}  // namespace plat::user
