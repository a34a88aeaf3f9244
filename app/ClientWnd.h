// The two bases of every pane of the main program: CBaseWnd (theme icon, style changes,
// paints nothing) and CClientWnd (pane number, the relays of the quote module's messages,
// module dialogs following the pane's visibility). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "LayoutCfgInfo.h"

namespace ZYNS {
struct st_page_info;
}

class CBaseWnd : public CWnd {
 public:
  CBaseWnd() = default;
  ~CBaseWnd() override = default;

  // A plain child or popup window of the program's own class.
  BOOL CreateWnd(const char* name, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The theme changed (`update_style`); default: repaint.
  virtual void OnStyleChanged();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnPaint();
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CClientWnd : public CBaseWnd, public ZYNS::CWindowEnum {
 public:
  explicit CClientWnd(int pane = -1) : m_nPane(pane) {}
  ~CClientWnd() override = default;

  int GetPane() const { return m_nPane; }
  void SetPaneNumber(int pane) { m_nPane = pane; }

  // Relays; each answers 0 or nothing by default.
  virtual void OpenPage(ZYNS::st_page_info* page) {}
  virtual std::string GetCurCode() { return std::string(); }
  virtual int DoHookKey(UINT message, UINT key, LPARAM lParam) { return 0; }
  virtual LRESULT DoReqData(WPARAM wParam, LPARAM lParam) { return 0; }
  virtual LRESULT DoRspData(WPARAM wParam, LPARAM lParam) { return 0; }

  // Hands the pane's WM_SHOWWINDOW (wParam of the visit) to each "#32770" child.
  BOOL DoEnumChildWindow(HWND hWnd, ZYNS::st_enum_childwnd_param* param) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg LRESULT OnReqData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRspData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_nPane;
};
