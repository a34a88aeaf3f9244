// The "Button" control: push, default push, check boxes, radio buttons, group boxes and
// owner-drawn buttons.
#include <string>

#include "plat/ctl_common.h"
#include "wm.h"

namespace plat::user {
void register_dialog_class();
void register_static_class();
void register_edit_class();
}  // namespace plat::user

using namespace plat::user;

namespace {

// State kept per button window. The style bits stay in the window itself and are read afresh
// through btype, so BM_SETSTYLE can change the kind of button at any time.
struct Btn {
  UINT check = BST_UNCHECKED;
  bool pushed = false;  // drawn pressed
  bool focus = false;
  bool tracking = false;  // mouse captured after a press
  bool space = false;     // space bar held
  HFONT font = nullptr;
  HANDLE image = nullptr;
};
// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialised.
CtlStates<Btn>& states() {
  static CtlStates<Btn> s;
  return s;
}

// The button kinds are numbers within BS_TYPEMASK, not separate bits, so they have to be compared
// with == after masking.
DWORD btype(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK; }
bool is_push(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX; }
bool is_radio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool is_check(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

// The parent does the drawing. It gets the reason in action and the pressed, focus and disabled
// state as ODS_ flags, because it cannot see the state kept here.
void owner_draw(HWND h, HDC dc, UINT action) {
  auto s = states().get(h);
  RECT rc{};
  GetClientRect(h, &rc);
  send_draw_item(GetParent(h), h, ODT_BUTTON, (UINT)GetDlgCtrlID(h), 0, action,
                 (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED),
                 dc, rc, 0);
}

// Draws the whole control from its state and style. An owner-drawn button leaves at once, before
// any background or text is drawn, so that its parent has the full area to itself.
void paint(HWND h, HDC dc) {
  auto s = states().get(h);
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  DWORD t = style & BS_TYPEMASK;
  if (t == BS_OWNERDRAW) {
    owner_draw(h, dc, ODA_DRAWENTIRE);
    return;
  }
  RECT rc;
  GetClientRect(h, &rc);
  // Check boxes, radio buttons and group boxes ask for the static colours because they sit on the
  // dialog's background. The other kinds ask for the button colours.
  HBRUSH br = control_brush(h, dc, t == BS_GROUPBOX || is_radio(t) || is_check(t) ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN,
                            COLOR_BTNFACE);
  FillRect(dc, &rc, br);
  char text[512];
  int n = GetWindowTextA(h, text, sizeof text);
  HGDIOBJ oldf = SelectObject(dc, control_font(s->font));
  SetBkMode(dc, TRANSPARENT);
  bool enabled = IsWindowEnabled(h);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));  // else the colour the parent set
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask here. With neither bit
  // set the result is centred.
  UINT align = (style & BS_CENTER) == BS_LEFT ? DT_LEFT : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT : DT_CENTER;
  if (is_push(t)) {
    frame3d(dc, rc, s->pushed, t == BS_DEFPUSHBUTTON || (s->focus && false));
    RECT tr = rc;
    // The label moves one pixel right and down with the pressed frame.
    if (s->pushed) OffsetRect(&tr, 1, 1);
    DrawTextA(dc, text, n, &tr, ((style & BS_CENTER) ? align : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
    if (s->focus) {
      RECT fr = rc;
      InflateRect(&fr, -4, -4);
      DrawFocusRect(dc, &fr);
    }
  } else if (is_check(t) || is_radio(t)) {
    int box = 13;
    // Centres the 13 pixel box: in a client area 20 high it starts at (20 - 13) / 2 = 3 and ends
    // at 16.
    int y = (rc.bottom - rc.top - box) / 2;
    bool left_text = (style & BS_LEFTTEXT) != 0;
    RECT b{left_text ? rc.right - box : 0, y, (left_text ? rc.right - box : 0) + box, y + box};
    HBRUSH white = CreateSolidBrush(s->pushed || !enabled ? GetSysColor(COLOR_BTNFACE) : RGB(255, 255, 255));
    COLORREF ink = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
    if (is_radio(t)) {
      HGDIOBJ ob = SelectObject(dc, white);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ op = SelectObject(dc, pen);
      Ellipse(dc, b.left, b.top, b.right, b.bottom);
      if (s->check) {
        HBRUSH dot = CreateSolidBrush(ink);
        SelectObject(dc, dot);
        Ellipse(dc, b.left + 4, b.top + 4, b.right - 4, b.bottom - 4);
        // A GDI object must not be deleted while it is selected, so the white brush goes back in
        // before the dot is destroyed. The pen and the white brush follow the same rule below.
        SelectObject(dc, white);
        DeleteObject(dot);
      }
      SelectObject(dc, op);
      SelectObject(dc, ob);
      DeleteObject(pen);
    } else {
      FillRect(dc, &b, white);
      HBRUSH fb = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
      FrameRect(dc, &b, fb);
      DeleteObject(fb);
      COLORREF c = s->check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNSHADOW) : ink;
      if (s->check) {
        // Two passes one pixel apart make the tick two pixels thick. The indeterminate state uses
        // the same tick in the shadow colour.
        for (int k = 0; k < 2; ++k) {
          line(dc, b.left + 3, b.top + 5 + k, b.left + 5, b.top + 7 + k, c);
          line(dc, b.left + 5, b.top + 7 + k, b.left + 10, b.top + 2 + k, c);
        }
      }
    }
    DeleteObject(white);
    RECT tr = rc;
    if (left_text) tr.right -= box + 4; else tr.left += box + 4;
    DrawTextA(dc, text, n, &tr, (left_text ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
    if (s->focus && n > 0) {
      SIZE sz{};
      GetTextExtentPoint32A(dc, text, n, &sz);
      RECT fr{tr.left - 1, (rc.bottom - sz.cy) / 2 - 1, tr.left + sz.cx + 1, (rc.bottom + sz.cy) / 2 + 1};
      DrawFocusRect(dc, &fr);
    }
  } else if (t == BS_GROUPBOX) {
    SIZE sz{};
    // An empty caption is measured as "M", so the top edge of the frame sits at the same height
    // with or without text.
    GetTextExtentPoint32A(dc, n ? text : "M", n ? n : 1, &sz);
    RECT fr{rc.left, rc.top + sz.cy / 2, rc.right, rc.bottom};
    HBRUSH sh = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(dc, &fr, sh);
    DeleteObject(sh);
    OffsetRect(&fr, 1, 1);
    HBRUSH hi = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    (void)hi;
    DeleteObject(hi);
    if (n) {
      // Clears a gap in the frame for the caption. The gap is the text width plus 4 and the text
      // starts 2 pixels in, which leaves 2 pixels free on each side.
      RECT tr{rc.left + 8, rc.top, rc.left + 12 + sz.cx, rc.top + sz.cy};
      FillRect(dc, &tr, br);
      tr.left += 2;
      DrawTextA(dc, text, n, &tr, DT_LEFT | DT_SINGLELINE);
    }
  }
  SelectObject(dc, oldf);
}

// An owner-drawn button is redrawn right away, since its parent needs to know which action took
// place. For the other kinds the area is invalidated and the next WM_PAINT does the work.
void redraw(HWND h, UINT odaction) {
  if (btype(h) == BS_OWNERDRAW) {
    HDC dc = GetDC(h);
    owner_draw(h, dc, odaction);
    ReleaseDC(h, dc);
    return;
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Does nothing when the state is unchanged, so mouse moves and key repeats during a press cause no
// flicker and no repeated ODA_SELECT.
void set_pushed(HWND h, bool pushed) {
  auto s = states().get(h);
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  redraw(h, ODA_SELECT);
}

// A click: the automatic state change, then BN_CLICKED to the parent.
void clicked(HWND h) {
  DWORD t = btype(h);
  auto s = states().get(h);
  // State changes go through BM_SETCHECK, which also repaints. The three-state kind below steps 0,
  // 1, 2 and back to 0, relying on the numeric values of the BST_ constants.
  if (t == BS_AUTOCHECKBOX) SendMessageA(h, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0);
  else if (t == BS_AUTO3STATE) SendMessageA(h, BM_SETCHECK, (s->check + 1) % 3, 0);
  else if (t == BS_AUTORADIOBUTTON) {
    HWND p = GetParent(h);
    // uncheck the other automatic radio buttons of the group
    if (p) {
      HWND c = h;
      // GetNextDlgGroupItem wraps round within the group, so coming back to h ends the loop.
      for (;;) {
        c = GetNextDlgGroupItem(p, c, FALSE);
        if (!c || c == h) break;
        if ((SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
            ((DWORD)GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      // also the disabled/hidden members GetNextDlgGroupItem skips
      HWND first = h;
      // Walks back to the control with WS_GROUP, which starts the group, or to the first sibling
      // when none has it.
      while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
      }
      for (HWND x = first; x; x = GetWindow(x, GW_HWNDNEXT)) {
        // The next WS_GROUP begins another group. The first control is exempt because it normally
        // carries that style itself.
        if (x != first && (GetWindowLongA(x, GWL_STYLE) & WS_GROUP)) break;
        if (x != h && ((DWORD)GetWindowLongA(x, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
          SendMessageA(x, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    // Checked after the others are cleared. WS_TABSTOP moves along with the check, so it ends up
    // on this button.
    SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
  }
  // Sent last, so a handler that queries the button sees its new state, and nothing here uses the
  // window after a handler that may have destroyed it.
  notify_parent(h, BN_CLICKED);
}

// Mouse, space bar and BM_CLICK each lead to clicked(), while set_pushed changes the look alone.
// Losing the focus or the capture cancels a press without a click.
LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: states().get(h); break;
    case WM_NCDESTROY: states().drop(h); break;
    // The dialog manager uses these codes to find the default button and to treat radio buttons as
    // a group. clicked() also relies on DLGC_RADIOBUTTON.
    case WM_GETDLGCODE: {
      DWORD t = btype(h);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_PUSHBOX || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (is_radio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_PAINT: return paint_message(h, wp, [h](HDC dc) { paint(h, dc); }, false);
    case WM_PRINTCLIENT:
      paint(h, (HDC)wp);
      return 0;
    // Reports the background as erased, because paint fills the client area itself. Erasing first
    // would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT: return set_font_message(h, states().get(h)->font, wp, lp);
    case WM_GETFONT: return (LRESULT)states().get(h)->font;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_SETFOCUS: {
      auto s = states().get(h);
      s->focus = true;
      redraw(h, ODA_FOCUS);
      if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) notify_parent(h, BN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      auto s = states().get(h);
      s->focus = false;
      // Forgets a held space bar, so that its release after the focus has moved does not count as
      // a click. Releasing the capture below ends a mouse press through WM_CAPTURECHANGED.
      s->space = false;
      if (s->tracking) ReleaseCapture();
      set_pushed(h, false);
      redraw(h, ODA_FOCUS);
      if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) notify_parent(h, BN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    // The second press of a double click is handled like a first one, so fast clicking toggles a
    // check box each time. The capture makes the release arrive here even when the mouse has left
    // the button.
    case WM_LBUTTONDOWN: {
      if (btype(h) == BS_GROUPBOX) return 0;
      auto s = states().get(h);
      if (GetFocus() != h) SetFocus(h);
      SetCapture(h);
      s->tracking = true;
      set_pushed(h, true);
      if (msg == WM_LBUTTONDBLCLK && (is_radio(btype(h)) || btype(h) == BS_OWNERDRAW ||
                                      (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY)))
        notify_parent(h, BN_DOUBLECLICKED);
      return 0;
    }
    case WM_MOUSEMOVE: {
      auto s = states().get(h);
      if (!s->tracking) break;
      RECT rc;
      GetClientRect(h, &rc);
      // The casts keep the sign: with the mouse captured, a point left of the button arrives as
      // 0xFFFB and has to become -5, not 65531.
      POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
      set_pushed(h, PtInRect(&rc, pt));
      return 0;
    }
    case WM_LBUTTONUP: {
      auto s = states().get(h);
      if (!s->tracking) break;
      // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken for a
      // cancelled press. The pressed state is saved first because it decides below: a release
      // outside the button makes no click.
      s->tracking = false;
      bool was = s->pushed;
      ReleaseCapture();
      set_pushed(h, false);
      if (was) clicked(h);
      return 0;
    }
    case WM_CAPTURECHANGED: {
      auto s = states().get(h);
      if (s->tracking) {
        s->tracking = false;
        set_pushed(h, false);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_SPACE && btype(h) != BS_GROUPBOX) {
        auto s = states().get(h);
        s->space = true;
        set_pushed(h, true);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wp == VK_SPACE) {
        auto s = states().get(h);
        // A release counts only if the space bar went down here. A key pressed in another control
        // and released in this one is ignored.
        if (!s->space) return 0;
        s->space = false;
        set_pushed(h, false);
        clicked(h);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == ' ') return 0;
      break;
    case BM_GETCHECK: return states().get(h)->check;
    case BM_SETCHECK: {
      DWORD t = btype(h);
      if (!is_check(t) && !is_radio(t)) return 0;
      UINT v = (UINT)wp;
      // A button without a third state treats the indeterminate value as checked.
      if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
      auto s = states().get(h);
      if (s->check != v) {
        s->check = v;
        InvalidateRect(h, nullptr, TRUE);
      }
      // a checked radio button becomes the group's tab stop
      if (is_radio(t)) {
        LONG st = GetWindowLongA(h, GWL_STYLE);
        SetWindowLongA(h, GWL_STYLE, v ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP));
      }
      return 0;
    }
    case BM_GETSTATE: {
      auto s = states().get(h);
      return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    }
    // Changes the look alone: no click follows and the check state stays.
    case BM_SETSTATE: set_pushed(h, wp != 0); return 0;
    case BM_SETSTYLE: {
      LONG st = GetWindowLongA(h, GWL_STYLE);
      // Only the low 16 bits, where the BS_ styles live, are replaced. The WS_ bits in the high
      // half must survive.
      SetWindowLongA(h, GWL_STYLE, (st & ~0xFFFF) | (LONG)(wp & 0xFFFF));
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK: {
      if (!IsWindowEnabled(h)) return 0;
      set_pushed(h, true);
      set_pushed(h, false);
      clicked(h);
      return 0;
    }
    case BM_GETIMAGE: return (LRESULT)states().get(h)->image;
    case BM_SETIMAGE: {
      auto s = states().get(h);
      HANDLE old = s->image;
      s->image = (HANDLE)lp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

namespace plat::user {
// Registers the built-in classes once, however often it is called, then runs the functions
// collected in control_class_list.
void register_control_classes() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_control_class("Button", button_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
    register_dialog_class();
    register_static_class();
    register_edit_class();
    for (auto fn : control_class_list()) fn();
  });
}

// The list is a local static because registrars in other source files add to it during static
// initialisation, possibly before a global here would have been constructed.
std::vector<void (*)()>& control_class_list() {
  static std::vector<void (*)()> list;
  return list;
}

// Merely records the function. The class is registered later, when register_control_classes walks
// the list.
ControlClassRegistrar::ControlClassRegistrar(void (*fn)()) { control_class_list().push_back(fn); }
}  // namespace plat::user

