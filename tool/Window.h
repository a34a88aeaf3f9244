// A plain top-level window without a class library: its class registered under the name
// the object reports, its messages routed to virtual operations, painted through a memory
// DC. One thread: the creating thread handles the messages; the object outlives its window.
#pragma once
#include <windows.h>

#include "ToolApi.h"

namespace TOOL {

class TOOL_API CWindow {
 public:
  CWindow();
  // Neither destroys the window nor removes its registry entry.
  virtual ~CWindow();

  virtual const char* GetClassNameA();
  virtual WNDPROC GetWndProc();
  // WM_CREATE: DoCreate, WM_DESTROY: DoDestroy, WM_PAINT: painting; every message then
  // goes to the default procedure, whose result is returned.
  virtual LRESULT DoWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Fills the DC's clip box with the background colour; 1.
  virtual int DoPaint(HDC dc);
  // Registers the window with this object (once).
  virtual void DoCreate();
  // Unregisters the window and its class; the object has no window afterwards.
  virtual void DoDestroy();

  // 1 at once when there is a window; else registers the class and creates the hidden
  // popup with its frame. Whether the object now has a window.
  int Create(HWND owner, HINSTANCE instance);
  void Destroy();
  void Invalidate(BOOL erase);
  void InvalidateRect(const RECT* rect, BOOL erase);
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object that owns a window, or null (for tests and diagnostics).
  static CWindow* FromHandle(HWND hwnd);

 protected:
  COLORREF m_crBkgnd;
  HWND m_hWnd;
  HINSTANCE m_hInstance;

 private:
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  ATOM RegisterClassA(HINSTANCE instance);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void PaintBkgnd(HDC dc);
  void Paint(HWND hwnd);
};

}  // namespace TOOL
