#include "ZYCopy.h"  // TOOL::CMDC

#include "Window.h"

#include <map>

namespace TOOL {

namespace {
const int kIconId = 32512;

// Window to owner, from DoCreate to DoDestroy; built on first use. No lock: every window
// of the class lives on one thread.
std::map<HWND, CWindow*>& registry() {
  static auto* m = new std::map<HWND, CWindow*>;
  return *m;
}
}  // namespace

// The background starts as the colour of the class's own brush.
CWindow::CWindow() : m_crBkgnd(GetSysColor(COLOR_WINDOW)), m_hWnd(nullptr), m_hInstance(nullptr) {}
CWindow::~CWindow() {}

const char* CWindow::GetClassNameA() { return "TOOL::CWindow"; }
WNDPROC CWindow::GetWndProc() { return &CWindow::WndProc; }

CWindow* CWindow::FromHandle(HWND hwnd) {
  auto it = registry().find(hwnd);
  return it == registry().end() ? nullptr : it->second;
}

ATOM CWindow::RegisterClassA(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GetWndProc();
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = GetClassNameA();
  return ::RegisterClassA(&wc);
}

int CWindow::Create(HWND owner, HINSTANCE instance) {
  if (m_hWnd) return 1;
  m_hInstance = instance;
  RegisterClassA(instance);  // a class registered before stays as it is
  HWND hwnd = CreateWindowExA(0, GetClassNameA(), nullptr,
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance,
                              nullptr);
  if (hwnd) {
    m_hWnd = hwnd;
    DoCreate();
  }
  return m_hWnd != nullptr;
}

void CWindow::Destroy() {
  if (!m_hWnd) return;
  DestroyWindow(m_hWnd);
  // DoDestroy runs while the window still exists, so the system keeps the class then;
  // now that it is gone the class goes too (unless other windows still use it)
  UnregisterClassA(GetClassNameA(), m_hInstance);
}

LRESULT CALLBACK CWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindow* w = FromHandle(hwnd);
  if (!w) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return w->DoWndProc(hwnd, msg, wParam, lParam);
}

LRESULT CWindow::DoWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: DoCreate(); break;
    case WM_DESTROY: DoDestroy(); break;
    case WM_PAINT: Paint(hwnd); break;
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void CWindow::Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  {
    CMDC mem(hwnd, 0, 0);
    DoPaint(mem);
    mem.BitBlt(dc, hwnd);
  }
  EndPaint(hwnd, &ps);
}

void CWindow::PaintBkgnd(HDC dc) {
  RECT box;
  GetClipBox(dc, &box);
  HBRUSH brush = CreateSolidBrush(m_crBkgnd);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

int CWindow::DoPaint(HDC dc) {
  PaintBkgnd(dc);
  return 1;
}

void CWindow::DoCreate() { registry().emplace(m_hWnd, this); }

void CWindow::DoDestroy() {
  registry().erase(m_hWnd);
  UnregisterClassA(GetClassNameA(), m_hInstance);
  m_hWnd = nullptr;
}

void CWindow::Invalidate(BOOL erase) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWindow::InvalidateRect(const RECT* rect, BOOL erase) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, rect, erase);
}

}  // namespace TOOL
