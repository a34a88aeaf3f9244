#include "Window.h"

#include <map>

#include "GDIMgr.h"
#include "MDC.h"

namespace ZYNS {

namespace {
// HWND to object; an HWND is entered at most once. UI thread, no lock.
std::map<HWND, CWindow*>& window_map() {
  static std::map<HWND, CWindow*> map;
  return map;
}

// SM_CXFRAME - SM_CXBORDER and the same vertically, read once.
const SIZE& FrameSize() {
  static const SIZE size{::GetSystemMetrics(SM_CXFRAME) - ::GetSystemMetrics(SM_CXBORDER),
                         ::GetSystemMetrics(SM_CYFRAME) - ::GetSystemMetrics(SM_CYBORDER)};
  return size;
}
}  // namespace

// ---- CWindow ------------------------------------------------------------------------------------
CWindow::~CWindow() {
  if (m_hWnd) {
    auto it = window_map().find(m_hWnd);
    if (it != window_map().end() && it->second == this) window_map().erase(it);
  }
}

ATOM CWindow::RegisterClassA(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GetWndProc();
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconA(instance, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = GetClassNameA();
  return ::RegisterClassA(&wc);
}

int CWindow::Create(HWND parent, HINSTANCE instance) {
  if (::IsWindow(m_hWnd)) return 1;
  m_hInstance = instance;
  RegisterClassA(instance);
  m_hWnd = ::CreateWindowExA(0, GetClassNameA(), "", WS_POPUP | WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance, nullptr);
  if (m_hWnd) DoCreate();
  return m_hWnd ? 1 : 0;
}

void CWindow::Destroy() {
  if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CWindow::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWindow::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

void CWindow::DoCreate() { window_map().emplace(m_hWnd, this); }

void CWindow::DoDestroy() {
  window_map().erase(m_hWnd);
  ::UnregisterClassA(GetClassNameA(), m_hInstance);
  m_hWnd = nullptr;
}

void CWindow::PaintBkgnd(HDC hdc) {
  RECT clip{};
  ::GetClipBox(hdc, &clip);
  HBRUSH brush = ::CreateSolidBrush(m_crBkgnd);
  ::FillRect(hdc, &clip, brush);
  ::DeleteObject(brush);
}

LRESULT CWindow::DoPaint(HDC hdc) {
  PaintBkgnd(hdc);
  return 1;
}

LRESULT CWindow::DoWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      DoCreate();
      break;
    case WM_DESTROY:
      DoDestroy();
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      {
        CMDC mdc(hwnd, 0, 0);
        DoPaint(mdc);
        mdc.BitBlt(dc, hwnd);
      }
      ::EndPaint(hwnd, &ps);
      break;
    }
    default:
      break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = window_map().find(hwnd);
  if (it == window_map().end()) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  return it->second->DoWndProc(hwnd, message, wParam, lParam);
}

// ---- CDrawFrame -----------------------------------------------------------------------------------
CDrawFrame::CDrawFrame() : m_pFrameColor(gdi_mgr.GetColorProperty(142)) {}

void CDrawFrame::Init(int border, int title_height, const SIZE* min_size) {
  m_nBorder = border;
  m_nTitleHeight = title_height;
  m_szMinTrack = min_size ? CSize(*min_size) : CSize(0, 0);
}

void CDrawFrame::GetFClientRect(CRect& out) {
  ::GetClientRect(GetWnd(), &out);
  if (m_nBorder > 0) out.DeflateRect(m_nBorder, m_nBorder);
  else out.DeflateRect(FrameSize().cx, FrameSize().cy);
}

void CDrawFrame::GetTitleRect(CRect& out) {
  GetFClientRect(out);
  out.bottom = out.top + m_nTitleHeight;
}

int CDrawFrame::NcHitTest(CPoint& point, LRESULT& result) {
  CRect title;
  GetTitleRect(title);
  if (!title.PtInRect(point)) return 0;
  result = HTCAPTION;
  return 1;
}

void CDrawFrame::ModifyFrameStyle() {
  HWND hwnd = GetWnd();
  ::SetWindowLongA(hwnd, GWL_STYLE,
                   WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

int CDrawFrame::HandOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_CREATE:
      ModifyFrameStyle();
      return 0;
    case WM_NCHITTEST: {
      RECT wr{};
      ::GetWindowRect(GetWnd(), &wr);
      CPoint pt((short)LOWORD(lParam) - wr.left, (short)HIWORD(lParam) - wr.top);
      LRESULT hit = 0;
      if (!NcHitTest(pt, hit)) return 0;
      if (result) *result = hit;
      return 1;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!info) return 0;
      RECT work{};
      if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        const SIZE& f = FrameSize();
        info->ptMaxPosition = POINT{-f.cx, -f.cy};
        info->ptMaxSize = POINT{work.right - work.left + 2 * f.cx, work.bottom - work.top + 2 * f.cy};
      }
      info->ptMinTrackSize = POINT{m_szMinTrack.cx, m_szMinTrack.cy};
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace ZYNS
