// The confirmation box of the trade panels (OK, Cancel, "下次不再提醒") and the pager over the
// result tips; both size themselves to their wrapping text window. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "AutoWrapTipsWnd.h"
#include "BaseDialog.h"
#include "CustomButton.h"

enum : UINT { IDC_TIPS_TEXT = 10000 };  // the text window of both dialogs

class CConfirmDlg : public ZYNS::CBaseDialog {
 public:
  // mode 0 hides the check box.
  CConfirmDlg(CWnd* pParent, int mode);

  // Before DoModal; on an open dialog it applies them and lays the dialog out again.
  void SetInfo(const std::string& caption, const std::string& text);
  // After the dialog closed: false only when the box was ticked as OK was pressed.
  bool IsRemindNextTime() const { return m_bRemindNextTime != 0; }
  CAutoWrapTipsWnd& GetTextWnd() { return m_wndTips; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void ApplyInfo();
  void LayoutButtons();

  std::string m_strText;
  std::string m_strCaption;
  CButton m_chkRemind;
  CAutoWrapTipsWnd m_wndTips;
  ZYNS::CTextBtn m_btnOk;
  ZYNS::CTextBtn m_btnCancel;
  unsigned char m_bRemindNextTime = 1;
  int m_nMode;
};

class CTipsDlg : public ZYNS::CBaseDialog {
 public:
  explicit CTipsDlg(CWnd* pParent);

  // Shows the tip of that id with the caption "(n + 1/count)title"; a tip the list does not
  // hold shows an empty title and text.
  void ShowTip(int n);
  int GetCurTip() const { return m_nCurTip; }
  CAutoWrapTipsWnd& GetTextWnd() { return m_wndTips; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoUpdateGDI() override;

 private:
  // Text window over the client area (made when missing), the dialog's height from it, the buttons.
  void ApplyText();
  void LayoutButtons();

  std::string m_strText;
  std::string m_strCaption;
  CAutoWrapTipsWnd m_wndTips;
  ZYNS::CTextBtn m_btnPrev;
  ZYNS::CTextBtn m_btnNext;
  ZYNS::CTextBtn m_btnOk;
  int m_nCurTip = 0;
};
