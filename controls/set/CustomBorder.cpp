#include "CustomBorder.h"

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
  return 1;
}

int CCustomBorder::DoIsFocus() { return m_hCtrl && ::GetFocus() == m_hCtrl ? 1 : 0; }

void CCustomBorder::InitCtrl(HWND ctrl) {
  if (!::IsWindow(ctrl)) return;
  LONG style = ::GetWindowLongA(ctrl, GWL_STYLE);
  ::SetWindowLongA(ctrl, GWL_STYLE, (style & ~(WS_DLGFRAME | WS_SYSMENU | WS_THICKFRAME)) | WS_BORDER);
  LONG ex = ::GetWindowLongA(ctrl, GWL_EXSTYLE);
  ::SetWindowLongA(ctrl, GWL_EXSTYLE, ex & ~(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE));
  ::SetWindowPos(ctrl, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowProc(ctrl);
}

void CCustomBorder::Clear() {
  if (!m_pfnOldProc) return;  // not attached
  if (::IsWindow(m_hCtrl)) {
    ::SetWindowLongPtrA(m_hCtrl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOldProc));
    ::RemovePropA(m_hCtrl, kBorderProp);
  }
  m_pfnOldProc = nullptr;
  m_hCtrl = nullptr;
}

void CCustomBorder::SetWindowProc(HWND ctrl) {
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
  WNDPROC previous = m_pfnOldProc;
  HWND wnd = m_hCtrl;
  switch (message) {
    case WM_DESTROY:
      Release();
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
    case WM_NCPAINT: {
      Draw();
      LRESULT r = ::CallWindowProcA(previous, wnd, message, wParam, lParam);
      m_bFrameShown = false;  // the default painting drew the standard frame
      Draw();  // over the standard frame the default painting just drew
      return r;
    }
    case WM_PAINT: {
      // client painting leaves the frame alone: drawn again only when it would look different
      m_bPaintDraw = true;
      Draw();
      m_bPaintDraw = false;
      const bool outer = !m_bInPaint;
      m_bInPaint = true;
      const LRESULT r = ::CallWindowProcA(previous, wnd, message, wParam, lParam);
      if (outer) m_bInPaint = false;
      return r;
    }
    case WM_ERASEBKGND:
      // the erase of the paint just begun needs no frame: the paint drew it (and a non-client
      // paint of its beginning draws its own)
      if (!m_bInPaint) {
        m_bPaintDraw = true;
        Draw();
        m_bPaintDraw = false;
      }
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_WINDOWPOSCHANGED:
      Draw();
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
    default:
      return ::CallWindowProcA(previous, wnd, message, wParam, lParam);
  }
}

void CCustomBorder::GetBorderSize(HWND wnd, SIZE& size) {
  size = SIZE{0, 0};
  LONG ex = ::GetWindowLongA(wnd, GWL_EXSTYLE);
  if (ex & WS_EX_CLIENTEDGE) size = SIZE{2, 2};
  if (ex & WS_EX_WINDOWEDGE) size.cx += 3, size.cy += 3;
  if ((ex & WS_EX_STATICEDGE) && size.cx == 0) size = SIZE{1, 1};
  if (size.cx == 0) {
    RECT w{};
    POINT c{0, 0};
    ::GetWindowRect(wnd, &w);
    ::ClientToScreen(wnd, &c);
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
    RECT inner = *rect;
    ::InflateRect(&inner, -1, -1);
    ::FrameRect(dc, &inner, m_hHigh);
  }
}

void CCustomBorder::Draw() {
  if (!::IsWindow(m_hCtrl) || !::IsWindowVisible(m_hCtrl)) return;
  SIZE border{};
  GetBorderSize(m_hCtrl, border);
  if ((border.cx == 0 && border.cy == 0) || (border.cx > 2 && border.cy > 2)) return;
  RECT w{};
  ::GetWindowRect(m_hCtrl, &w);
  const int width = w.right - w.left, height = w.bottom - w.top;
  const int edge = std::max<int>(border.cx, border.cy);  // every pixel the frames draw lies this close to a side
  const bool focused = ::GetFocus() == m_hCtrl;
  const bool enabled = ::IsWindowEnabled(m_hCtrl) != FALSE;
  const FrameState state{width, height, (int)border.cx, focused, enabled, GetBrushColor(m_hBack),
                         GetBrushColor(enabled ? m_hBorder : m_hDisable), focused ? GetBrushColor(m_hHigh) : 0};
  // the standard scroll bars draw over the frame's right (vertical bar) and bottom side
  // (horizontal bar) outside any paint: those sides are drawn at every paint
  const DWORD style = (DWORD)::GetWindowLongA(m_hCtrl, GWL_STYLE);
  const bool unchanged = m_bPaintDraw && m_bFrameShown && state == m_shown;
  if (unchanged && !(style & (WS_VSCROLL | WS_HSCROLL))) return;
  m_shown = state;
  m_bFrameShown = true;
  // one window DC per side: only the four strips are drawn, and recomposed at their release
  const RECT sides[4] = {{0, 0, width, edge},
                         {0, height - edge, width, height},
                         {0, edge, edge, height - edge},
                         {width - edge, edge, width, height - edge}};
  const bool stale[4] = {false, (style & WS_HSCROLL) != 0, false, (style & WS_VSCROLL) != 0};
  for (int i = 0; i < 4; ++i) {
    const RECT& side = sides[i];
    if (side.right <= side.left || side.bottom <= side.top || (unchanged && !stale[i])) continue;
    HRGN clip = ::CreateRectRgn(w.left + side.left, w.top + side.top, w.left + side.right, w.top + side.bottom);
    HDC dc = ::GetDCEx(m_hCtrl, clip, DCX_WINDOW | DCX_INTERSECTRGN);
    if (dc) {
      RECT r{0, 0, width, height};
      DrawBorder(dc, &r, border.cx);
      if (focused) DrawHigh(dc, &r, border.cx);
      ::ReleaseDC(m_hCtrl, dc);
    }
    if (clip) ::DeleteObject(clip);
  }
}

}  // namespace ZYNS
