// A thin wrapper of a raw popup window with its own class and flicker-free painting, and
// the drawn-frame mix-in of top-level windows. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxgdi.h>

#include "ZYControlsDef.h"

namespace ZYNS {

class CColorProperty;

class ZYCONTROLS_API CWindow {
 public:
  CWindow() = default;
  // Does not destroy the window: owners call Destroy first.
  virtual ~CWindow();

  virtual const char* GetClassNameA() { return "ZYNS::CWindow"; }
  virtual WNDPROC GetWndProc() { return &CWindow::WndProc; }
  // WM_CREATE, WM_DESTROY and WM_PAINT; every message then goes to the default procedure.
  virtual LRESULT DoWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Paints into the memory context; by default fills the clip box with the background.
  virtual LRESULT DoPaint(HDC hdc);
  virtual void DoCreate();
  virtual void DoDestroy();

  // 1 when a window exists (at once when it existed already), 0 when none could be made.
  int Create(HWND parent, HINSTANCE instance);
  ATOM RegisterClassA(HINSTANCE instance);
  void Destroy();
  HWND GetSafeHwnd() const { return m_hWnd; }
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  void PaintBkgnd(HDC hdc);

  COLORREF m_crBkgnd = RGB(255, 255, 255);
  HWND m_hWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;

 private:
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;
};

// A self-drawn frame: no system caption, a title band that drags as the caption, and a
// maximised size exactly on the work area. The host calls HandOtherMessage from its
// window procedure (non-zero: return the stored result).
class ZYCONTROLS_API CDrawFrame {
 public:
  CDrawFrame();
  virtual ~CDrawFrame() {}
  virtual HWND GetWnd() = 0;

  void Init(int border, int title_height, const SIZE* min_size);
  // The client rectangle inside the border (the system frame size for border <= 0).
  void GetFClientRect(CRect& out);
  void GetTitleRect(CRect& out);
  int HandOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  const CColorProperty* GetFrameColor() const { return m_pFrameColor; }

 protected:
  // HTCAPTION in the title band (window-relative point).
  int NcHitTest(CPoint& point, LRESULT& result);
  void ModifyFrameStyle();
  void Draw(CDC* pDC) {}

  int m_nBorder = 1;
  int m_nTitleHeight = 30;
  CSize m_szMinTrack{0, 0};
  const CColorProperty* m_pFrameColor = nullptr;
};

}  // namespace ZYNS
