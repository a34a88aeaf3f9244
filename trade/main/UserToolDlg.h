// The user tool bar of the trade main window (child 2, template 126): a column of icon buttons
// for the bank transfers in and out, take delivery and the daily statement, each handing its
// command code to the trade main window's dispatcher (popup_child_dlg). A bank e-account
// ("spd") customer gets only the two transfer buttons. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "BaseDialog.h"
#include "PrimitiveButton.h"
#include "PrimitiveHandle.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CUserToolDlg : public ZYNS::CBaseDialog,
                                 public CCfgWnd,
                                 public ZYNS::CPrimitiveHandle,
                                 public ZYNS::IButtonEvent {
  DECLARE_DYNAMIC(CUserToolDlg)

 public:
  enum { IDD = 126 };
  enum { em_buttons = 4, em_separator_base = 5 };

  explicit CUserToolDlg(CWnd* pParent);
  ~CUserToolDlg() override;

  // The dispatcher code of button id 0 to 3 (17, 18, 21, 35); 0 for another id.
  static int CommandOf(int id);
  // Stretches every button and separator to the client's right edge and redraws.
  void MoveCtrl();
  ZYNS::CPrimitive* GetElement(int id) { return dynamic_cast<ZYNS::CPrimitive*>(GetChild(id)); }
  // The six values of frame.cfg entry 3 as read (missing ones 0 and empty captions).
  int GetButtonHeight() const { return m_nButtonHeight; }
  int GetSeparatorHeight() const { return m_nSeparatorHeight; }

  HWND GetWnd() override { return m_hWnd; }
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override { DrawView(pDC); }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  void InitCtrl();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnButtonClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuCommand(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int m_nButtonHeight = 0;
  int m_nSeparatorHeight = 0;
  std::vector<std::string> m_captions;
};
