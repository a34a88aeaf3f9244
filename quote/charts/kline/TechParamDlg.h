// The indicator parameter dialog: one checked edit per parameter, stored at once in the
// indicator definition and announced to the K-line view; a restore button. UI thread.
#pragma once
#include <BaseEdit.h>
#include <CustomButton.h>
#include <PrimitiveHandle.h>
#include <afxwin.h>

#include <string>
#include <vector>

#include "ZYQuoteDef.h"

namespace ZYNS {
class CTipsButton;
}

class ZYQUOTE_API CTechParamSettingDlg : public CDialog, public ZYNS::CPrimitiveHandle {
 public:
  enum { IDD = 1005, IDC_RESTORE = 1001, IDC_MESSAGE = 1003, IDC_LABEL = 100, IDC_EDIT = 200 };
  CTechParamSettingDlg(const char* code, CWnd* parent);
  ~CTechParamSettingDlg() override;

  void SetTargetWnd(HWND wnd) { m_hTarget = wnd; }
  // Posts the update to the target window with the definition's code text (which lives as
  // long as the definitions).
  void PostUpdate();
  HWND GetWnd() override { return m_hWnd; }
  ZYNS::CTipsButton* GetTipsButton() const { return m_pTips; }

  // Template 1005 and the period dialog's 102 in the quote module (once).
  static void RegisterTemplates();
  static HINSTANCE Module();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void OnParamChange(int index);
  void Restore();

  std::string m_strCode;
  std::vector<CWnd*> m_controls;
  HWND m_hTarget = nullptr;
  ZYNS::CTipsButton* m_pTips = nullptr;
};
