/*
 * Draws a thin coloured frame on a standard control by taking over its window procedure. InitCtrl
 * trims the styles and SetWindowProc installs _ControlProc, which finds the object through a
 * window property and hands the message to ControlProc. That forwards each message to the former
 * procedure and, around the call, draws the frame or marks the remembered one as invalid. Draw
 * records what it drew, and DrawIfChanged compares against that record to spare needless drawing
 * during client paints. Clear puts the former procedure back, at WM_DESTROY and before a new
 * attachment.
 */
#include "CustomBorder.h"

#include <commctrl.h>

#include <algorithm>

#include "GDIMgr.h"

namespace ZYNS {

namespace {
const char kBorderProp[] = "lpcsBorderProcData";
}

CCustomBorder::CCustomBorder()
    : m_hBack(::CreateSolidBrush(0x282828)), m_hBorder(::CreateSolidBrush(0xE7AC49)),
      m_hHigh(::CreateSolidBrush(0xFDC860)), m_hDisable(::CreateSolidBrush(0xEEEEEE)) {}

CCustomBorder::~CCustomBorder() {
  for (HBRUSH b : {m_hBack, m_hBorder, m_hHigh, m_hDisable})
    if (b) ::DeleteObject(b);
}

// The old handle dies here, so a copy of it kept elsewhere must not be used after a colour change.
void CCustomBorder::Replace(HBRUSH& brush, COLORREF color) {
  if (brush) ::DeleteObject(brush);
  brush = ::CreateSolidBrush(color);
}

COLORREF CCustomBorder::GetBrushColor(HBRUSH brush) {
  LOGBRUSH lb{};
  if (!brush || !::GetObjectA(brush, sizeof lb, &lb)) return 0;
  return lb.lbColor;
}

void CCustomBorder::SetThemeColors() {
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(0)) SetBackColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(6)) SetBorderColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(7)) SetHighColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(8)) SetDisableColor(c->GetColor());
}

int CCustomBorder::DoSetFocus(BOOL set) {
  if (!set || !::IsWindow(m_hCtrl) || !::IsWindowVisible(m_hCtrl) || !::IsWindowEnabled(m_hCtrl)) return 0;
  ::SetFocus(m_hCtrl);
  // 1 means that the focus was requested; the result of SetFocus is not looked at.
  return 1;
}

int CCustomBorder::DoIsFocus() { return m_hCtrl && ::GetFocus() == m_hCtrl ? 1 : 0; }

void CCustomBorder::InitCtrl(HWND ctrl) {
  if (!::IsWindow(ctrl)) return;
  // The styles change first and SWP_FRAMECHANGED follows, because a window keeps its old frame
  // metrics until then. With the three edge styles gone, GetBorderSize falls back to measuring the
  // thin border.
  LONG style = ::GetWindowLongA(ctrl, GWL_STYLE);
  ::SetWindowLongA(ctrl, GWL_STYLE, (style & ~(WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME)) | WS_BORDER);
  LONG ex = ::GetWindowLongA(ctrl, GWL_EXSTYLE);
  ::SetWindowLongA(ctrl, GWL_EXSTYLE, ex & ~(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE));
  ::SetWindowPos(ctrl, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowProc(ctrl);
}

void CCustomBorder::Clear() {
  if (!m_pfnOldProc) return;  // not attached
  // A window that is already gone needs no restoring, so only the fields are reset.
  if (::IsWindow(m_hCtrl)) {
    ::SetWindowLongPtrA(m_hCtrl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOldProc));
    ::RemovePropA(m_hCtrl, kBorderProp);
  }
  m_pfnOldProc = nullptr;
  m_hCtrl = nullptr;
  m_bDrawnValid = false;
}

void CCustomBorder::SetWindowProc(HWND ctrl) {
  // Detaches first. Otherwise a second InitCtrl on the same control would save _ControlProc itself
  // as the former procedure, and forwarding a message would recurse without end.
  Clear();
  m_hCtrl = ctrl;
  m_pfnOldProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(ctrl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CCustomBorder::_ControlProc)));
  ::SetPropA(ctrl, kBorderProp, reinterpret_cast<HANDLE>(this));
}

LRESULT CALLBACK CCustomBorder::_ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCustomBorder*>(::GetPropA(hwnd, kBorderProp));  // none for a window that is gone
  return self ? self->ControlProc(message, wParam, lParam) : 0;
}

LRESULT CCustomBorder::ControlProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Copied up front because Release, run at WM_DESTROY, sets both members to null while the
  // message must still reach the former procedure.
  WNDPROC previous = m_pfnOldProc;
  HWND wnd = m_hCtrl;
  switch (message) {
    case WM_DESTROY:
      Release();
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
    case WM_NCPAINT: {
      Draw();
      // Dropped before the default handling, so that a client paint nested in it draws the frame
      // again instead of relying on the first Draw.
      m_bDrawnValid = false;
      LRESULT r = ::CallWindowProcA(previous, wnd, message, wParam, lParam);
      Draw();  // over the standard frame the default painting just drew
      return r;
    }
    case WM_PAINT:
    case WM_ERASEBKGND:
      DrawIfChanged();
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_WINDOWPOSCHANGED: {
      // Drawn at once so that the highlight follows the focus; Draw asks GetFocus and does not
      // look at the message.
      Draw();
      LRESULT r = ::CallWindowProcA(previous, wnd, message, wParam, lParam);
      m_bDrawnValid = false;  // a move or resize may leave the frame to the next paint
      return r;
    }
    default:
      // the handling of anything but a read or a cell's text may draw over the frame (the
      // standard frame, scroll bars drawn in place at a range change)
      if (!LeavesFrame(message)) m_bDrawnValid = false;
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
  }
}

// True for messages whose handling leaves the frame pixels alone, so the remembered frame stays
// valid. An unlisted message costs at most another frame draw at the next paint, while a wrong
// entry here could leave a damaged frame on screen.
bool CCustomBorder::LeavesFrame(UINT message) {
  switch (message) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_NCHITTEST:
    case LVM_GETBKCOLOR:
    case LVM_GETTEXTCOLOR:
    case LVM_GETTEXTBKCOLOR:
    case LVM_GETITEMA:
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMCOUNT:
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
    case LVM_GETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_GETCOLUMNA:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETHEADER:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_SETITEMTEXTA: return true;  // repaints the item's row only
    default: return false;
  }
}

CCustomBorder::FrameState CCustomBorder::CurrentFrame(const SIZE& border) const {
  FrameState f;
  RECT w{};
  ::GetWindowRect(m_hCtrl, &w);
  f.width = w.right - w.left;
  f.height = w.bottom - w.top;
  f.edge = std::max<int>(border.cx, border.cy);
  f.type = border.cx;
  f.focused = ::GetFocus() == m_hCtrl;
  f.enabled = ::IsWindowEnabled(m_hCtrl) != FALSE;
  // Colours are compared, not brush handles: Replace makes a new handle even for an unchanged
  // colour, and that alone should not cause a redraw.
  f.back = GetBrushColor(m_hBack);
  f.border = GetBrushColor(m_hBorder);
  f.high = GetBrushColor(m_hHigh);
  f.disable = GetBrushColor(m_hDisable);
  return f;
}

// The frame is drawn every time where painting may have covered it: over a client area that
// reaches into the frame (a list gives its bars' room back to the client), or for a transparent
// control, which takes its parent's pixels over its whole surface before each paint.
void CCustomBorder::DrawIfChanged() {
  if (m_bDrawnValid && ::IsWindow(m_hCtrl) && ::IsWindowVisible(m_hCtrl) &&
      !(::GetWindowLongA(m_hCtrl, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) {
    SIZE border{};
    GetBorderSize(m_hCtrl, border);
    const FrameState now = CurrentFrame(border);
    RECT w{}, c{};
    ::GetWindowRect(m_hCtrl, &w);
    ::GetClientRect(m_hCtrl, &c);
    ::MapWindowPoints(m_hCtrl, nullptr, reinterpret_cast<POINT*>(&c), 2);
    // Both rectangles are in screen coordinates here. With the window's left side at 100 and an
    // edge of 1, the client area must start at 101 or further right, or painting it could cover
    // the frame.
    const bool inside = c.left >= w.left + now.edge && c.top >= w.top + now.edge && c.right <= w.right - now.edge &&
                        c.bottom <= w.bottom - now.edge;
    if (inside && now == m_drawn) return;
  }
  Draw();
}

void CCustomBorder::GetBorderSize(HWND wnd, SIZE& size) {
  size = SIZE{0, 0};
  LONG ex = ::GetWindowLongA(wnd, GWL_EXSTYLE);
  if (ex & WS_EX_CLIENTEDGE) size = SIZE{2, 2};
  // Adds to the client edge: 3 alone, 5 with both, and Draw refuses either size.
  if (ex & WS_EX_WINDOWEDGE) size.cx += 3, size.cy += 3;
  // Counts only when neither of the other two edges gave a width.
  if ((ex & WS_EX_STATICEDGE) && size.cx == 0) size = SIZE{1, 1};
  if (size.cx == 0) {
    RECT w{};
    POINT c{0, 0};
    ::GetWindowRect(wnd, &w);
    ::ClientToScreen(wnd, &c);
    // Only a client area starting exactly one pixel in counts as a thin border; any other distance
    // leaves the size at 0 and nothing is drawn.
    if (c.x - w.left == 1) size = SIZE{1, 1};
  }
}

void CCustomBorder::DrawBorder(HDC dc, RECT* rect, int type) {
  HBRUSH frame = ::IsWindowEnabled(m_hCtrl) ? m_hBorder : m_hDisable;
  if (type == 1) {
    ::FrameRect(dc, rect, frame);
  } else if (type == 2) {
    ::FrameRect(dc, rect, m_hBack);
    RECT inner = *rect;
    ::InflateRect(&inner, -1, -1);
    ::FrameRect(dc, &inner, frame);
  }
}

void CCustomBorder::DrawHigh(HDC dc, RECT* rect, int type) {
  if (type == 1) {
    ::FrameRect(dc, rect, m_hHigh);
  } else if (type == 2) {
    // The same inner ring that DrawBorder coloured, so the outer ring keeps the background colour.
    RECT inner = *rect;
    ::InflateRect(&inner, -1, -1);
    ::FrameRect(dc, &inner, m_hHigh);
  }
}

void CCustomBorder::Draw() {
  // Cleared first, so that an early return leaves it false and the next client paint tries again.
  m_bDrawnValid = false;
  if (!::IsWindow(m_hCtrl) || !::IsWindowVisible(m_hCtrl)) return;
  SIZE border{};
  GetBorderSize(m_hCtrl, border);
  if ((border.cx == 0 && border.cy == 0) || (border.cx > 2 && border.cy > 2)) return;
  RECT w{};
  ::GetWindowRect(m_hCtrl, &w);
  const FrameState state = CurrentFrame(border);
  const int width = state.width, height = state.height;
  const int edge = state.edge;  // every pixel the frames draw lies this close to a side
  // one window DC per side: only the four strips are drawn, and recomposed at their release
  const RECT sides[4] = {{0, 0, width, edge},
                         {0, height - edge, width, height},
                         {0, edge, edge, height - edge},
                         {width - edge, edge, width, height - edge}};
  // The strips do not overlap at the corners. For a 200 by 24 window with edge 1 they are rows 0
  // and 23 in full width, then columns 0 and 199 from row 1 to 22.
  for (const RECT& side : sides) {
    // With edge 2 and height 4 the top and bottom strips already cover everything, and the side
    // strips are empty.
    if (side.right <= side.left || side.bottom <= side.top) continue;
    // The clip region is in screen coordinates, hence the window origin; the rectangle drawn below
    // is relative to the window.
    HRGN clip = ::CreateRectRgn(w.left + side.left, w.top + side.top, w.left + side.right, w.top + side.bottom);
    HDC dc = ::GetDCEx(m_hCtrl, clip, DCX_WINDOW | DCX_INTERSECTRGN);
    if (dc) {
      RECT r{0, 0, width, height};
      DrawBorder(dc, &r, border.cx);
      if (state.focused) DrawHigh(dc, &r, border.cx);
      ::ReleaseDC(m_hCtrl, dc);
    }
    if (clip) ::DeleteObject(clip);
  }
  // This is the state read before drawing, so a change after that point still differs at the next
  // comparison.
  m_drawn = state;
  m_bDrawnValid = true;
}

}  // namespace ZYNS
