// A strip of child windows laid side by side that passes their commands on to a target window
// (each command id arrives there as the message of that number). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <vector>

#include "BaseDialog.h"

class ZYTRADE_API CScrollPanelDlg : public ZYNS::CBaseDialog {
 public:
  enum : UINT { IDD = 118 };
  explicit CScrollPanelDlg(CWnd* parent);
  // Template 118 in the module's resource table; once.
  static void RegisterTemplate();

  void AddChild(CWnd* wnd) { m_children.push_back(wnd); }
  void SetTarget(CWnd* wnd) { m_pTarget = wnd; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoUpdateGDI() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
  // From x 5, 5 pixels apart, one pixel inside the top and bottom.
  void PlaceChildren();

  std::vector<CWnd*> m_children;
  CWnd* m_pTarget = nullptr;
};
