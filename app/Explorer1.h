// Window wrapper of the web-browser control: creating the window creates the control of
// class {8856F961-340A-11D0-A96B-00C04FD705A2}; Navigate calls its dispatch id 104. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

class CExplorer1 : public CWnd {
  DECLARE_DYNCREATE(CExplorer1)

 public:
  static const CLSID& GetClsid();

  // The control as a child of the parent; FALSE (no window) when the control cannot be made.
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;

  // URL, flags, target frame name, post data, headers; nothing without the control. False
  // when the call failed.
  bool Navigate(LPCTSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers);
};
