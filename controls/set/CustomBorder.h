// A mix-in that subclasses one standard child control and draws its thin border itself in
// four colours (normal, focused, disabled, background), and lets the control take part in
// its dialog's focus chain. UI thread only.
#pragma once
#include <windows.h>

#include "ControlFocus.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CCustomBorder : public IFocusSwitchInterface {
 public:
  CCustomBorder();
  int DoSetFocus(BOOL set) override;
  int DoIsFocus() override;
  // Does not detach: an object destroyed while its control lives is released first.
  virtual ~CCustomBorder();
  // Thin border styles, a frame change, then the shared procedure.
  virtual void InitCtrl(HWND ctrl);
  virtual void Release() { Clear(); }
  virtual LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void Draw();

  // 0, 1 or 2 per side from the extended styles (or a plain thin border).
  static void GetBorderSize(HWND wnd, SIZE& size);
  static COLORREF GetBrushColor(HBRUSH brush);
  void SetBackColor(COLORREF c) { Replace(m_hBack, c); }
  void SetBorderColor(COLORREF c) { Replace(m_hBorder, c); }
  void SetHighColor(COLORREF c) { Replace(m_hHigh, c); }
  void SetDisableColor(COLORREF c) { Replace(m_hDisable, c); }
  COLORREF GetBackColor() const { return GetBrushColor(m_hBack); }
  COLORREF GetBorderColor() const { return GetBrushColor(m_hBorder); }
  COLORREF GetHighColor() const { return GetBrushColor(m_hHigh); }
  COLORREF GetDisableColor() const { return GetBrushColor(m_hDisable); }
  HWND GetCtrlWnd() const { return m_hCtrl; }
  // Background, border, highlight and disabled colours from theme colours 0, 6, 7 and 8;
  // a colour the theme lacks leaves its brush.
  void SetThemeColors();

  static LRESULT CALLBACK _ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  void Clear();
  void SetWindowProc(HWND ctrl);
  // Type 1: one frame; type 2: an outer frame in the background colour and an inner one.
  void DrawBorder(HDC dc, RECT* rect, int type);
  void DrawHigh(HDC dc, RECT* rect, int type);
  static void Replace(HBRUSH& brush, COLORREF color);

  // What the frame last drawn looks like; a paint of the client draws it again only when
  // this changed (the non-client paint and the explicit draws always draw).
  struct FrameState {
    int width = 0, height = 0, type = 0;
    bool focused = false, enabled = false;
    COLORREF back = 0, frame = 0, high = 0;
    bool operator==(const FrameState&) const = default;
  };
  FrameState m_shown;
  bool m_bFrameShown = false;
  bool m_bPaintDraw = false;
  bool m_bInPaint = false;  // inside the control's own WM_PAINT

  WNDPROC m_pfnOldProc = nullptr;
  HBRUSH m_hBack = nullptr;
  HBRUSH m_hBorder = nullptr;
  HBRUSH m_hHigh = nullptr;
  HBRUSH m_hDisable = nullptr;
  HWND m_hCtrl = nullptr;
};

}  // namespace ZYNS
