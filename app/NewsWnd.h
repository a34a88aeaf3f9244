// The news page and the personal-centre window: panes hosting the trading module's news window
// and personal-centre panel, sized to the pane and destroyed with it. UI thread only.
#pragma once
#include "ClientWnd.h"

class CZhiXunWnd : public CClientWnd {
 public:
  CZhiXunWnd() = default;
  HWND GetHosted() const { return m_hHosted; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  HWND m_hHosted = nullptr;  // the news window
};

class CUserInfoWnd : public CClientWnd {
 public:
  CUserInfoWnd() = default;
  HWND GetHosted() const { return m_hHosted; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  // Closed by the user: the main window destroys the pane (WM_USER+2 with its number).
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

  HWND m_hHosted = nullptr;  // the personal-centre panel, in picture mode when made here
};
