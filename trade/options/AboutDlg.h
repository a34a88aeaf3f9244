// The About box: program name and version, the update check link, the contact line, the
// rights notice and the installation's Copyright.txt, drawn from windowless elements on a
// borderless popup that drags by its empty area. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "PrimitiveHandle.h"
#include "ZYTradeDef.h"

class CAboutDlg : public ZYNS::CBaseDialog, public ZYNS::CPrimitiveHandle {
 public:
  enum { IDD = 137 };
  enum : UINT { IDC_TEXT = 1529 };
  enum {
    EL_TITLE = 1,
    EL_CLOSE = 2,
    EL_PICTURE = 3,
    EL_LOGO = 4,
    EL_BLANK = 5,
    EL_VERSION = 6,
    EL_UPDATE = 7,
    EL_CONTACT = 8,
    EL_RIGHTS = 9,
  };

  explicit CAboutDlg(CWnd* pParent = nullptr);
  ~CAboutDlg() override = default;

  HWND GetWnd() override { return m_hWnd; }
  ZYNS::CPrimitive* GetItem(int id);
  const CRect& GetTitleRect() const { return m_rcTitle; }
  const CRect& GetTextFrame() const { return m_rcTextFrame; }
  CEdit& GetTextBox() { return m_editText; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void InitCtrl();
  void Layout();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnElementClicked(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CEdit m_editText;
  CRect m_rcTitle;
  CRect m_rcTextFrame;
};

// Shows the About box modally without a parent.
extern "C" ZYTRADE_API void OpenAboutDlg();

namespace trade_options {
// Registers template 137 once.
HMODULE AddAboutTemplate();
}  // namespace trade_options
