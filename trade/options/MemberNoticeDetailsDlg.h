// One member notice in full: its title, publishing time and content, the content in a
// read-only scrolling rich edit. Run modally by the bulletin query. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxcmn_richedit.h>

#include <string>

#include "BaseDialog.h"

class CMemberNoticeDetailsDlg : public ZYNS::CBaseDialog {
 public:
  enum : UINT {
    IDD = 530,
    IDC_CONTENT = 1529,
    IDC_TITLE_LABEL = 1542,
    IDC_TIME_LABEL = 1543,
    IDC_CONTENT_LABEL = 1544,
    IDC_TITLE = 1545,
    IDC_TIME = 1546,
  };
  explicit CMemberNoticeDetailsDlg(CWnd* parent);

  // Template 530 in the module's resource table (once).
  static void RegisterTemplate();
  // The texts shown; before the dialog runs.
  void SetNotice(const std::string& title, const std::string& time, const std::string& content);

  void DoUpdateGDI() override;
  void IsSetChildFont(HWND child, HFONT& font, int& set) override;
  CRichEditCtrl& GetContentBox() { return m_richContent; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSize(UINT type, int cx, int cy) {
    (void)type;
    (void)cx;
    (void)cy;
  }
  DECLARE_MESSAGE_MAP()

  std::string m_strTitle;
  std::string m_strTime;
  std::string m_strContent;
  CRichEditCtrl m_richContent;
};
