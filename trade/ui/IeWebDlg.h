// The modal web dialog and the wrapper of the web-browser control it hosts. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

// The web-browser ActiveX control {8856F961-340A-11D0-A96B-00C04FD705A2} as a child window.
class CIEExplorer : public CWnd {
 public:
  static const CLSID clsid;
  enum { em_dispid_navigate = 104 };

  // FALSE, and no window, when the control cannot be made (container off, class unknown).
  BOOL Create(LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateControl(clsid, name, style, rect, parent, id);
  }
  // Opens the address; the optional arguments (flags, target frame, post data, headers) may
  // be null, which passes them empty. Nothing without a control.
  void Navigate(LPCTSTR url, VARIANT* flags, VARIANT* target, VARIANT* postData, VARIANT* headers);
};

class CIeWebDlg : public CDialog {
 public:
  enum : UINT { IDC_BROWSER = 1234 };

  CIeWebDlg(CWnd* pParent, UINT nIDTemplate);

  // Window size; 0 x 0 (or either not above 0) keeps the template's.
  void SetSize(int cx, int cy) { m_cx = cx, m_cy = cy; }
  void SetUrl(const std::string& url) { m_strUrl = url; }
  void SetCaption(const std::string& caption) { m_strCaption = caption; }
  CIEExplorer& GetBrowser() { return m_browser; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnInitDialog() override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CIEExplorer m_browser;
  std::string m_strCaption;
  std::string m_strUrl;
  int m_cx = 0;
  int m_cy = 0;
};
