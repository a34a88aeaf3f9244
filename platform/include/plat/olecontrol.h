// The layer's control container: CWnd::CreateControl makes a control class's object with
// CoCreateInstance and asks it, through IPlatControlWindow, to make its own child window.
// A control class (an in-process class of the class table, or one registered with
// CoRegisterClassObject) answers QueryInterface for IID_IPlatControlWindow.
#pragma once
#include "oleauto.h"
#include "wintypes.h"

extern const IID IID_IPlatControlWindow;

struct IPlatControlWindow : IUnknown {
  // Makes the control's window: a child of parent over rect (parent client coordinates) with
  // the style, the control id and the window name. The window, or null when it cannot.
  // The object stays alive while the container holds it (until the window is destroyed).
  virtual HWND CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style, LPCSTR name) = 0;
};
