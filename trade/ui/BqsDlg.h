// The hidden host of the device-fingerprint page (bqs.html of the resource folder) in a browser
// control, and the page's external object: GetToken answers this computer's token, LoginBQSRet
// takes the page's result. Nothing arms the wait in this system, so results are accepted and
// dropped and the login never waits for the page. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/oleauto.h>

#include <string>

#include "IeWebDlg.h"

class CBqsDlg : public CDialog, public IDispatch {
 public:
  enum { IDD = 543 };
  enum : UINT { IDC_BROWSER = 2220, TIMER_WAIT = 1000, WM_BQS_RESULT = WM_USER + 1000 };
  enum : DISPID { DISPID_GETTOKEN = 1, DISPID_LOGINBQSRET = 2 };

  explicit CBqsDlg(CWnd* parent = nullptr);
  ~CBqsDlg() override;

  // The window that gets WM_BQS_RESULT (wParam the result code); set before Create.
  void SetNotifyWnd(HWND wnd) { m_hNotifyWnd = wnd; }
  // This computer's identifier, "82" and the seconds since 1970.
  static std::string MakeToken();
  // The page's result: forwarded to the notify window only while a wait is armed.
  void OnBqsResult(int code);
  CIEExplorer& GetBrowser() { return m_browser; }

  // IDispatch; the object lives as long as the dialog (AddRef and Release answer 1).
  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Exactly one name, "GetToken" or "LoginBQSRet" (case-sensitive); else E_NOTIMPL.
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                 UINT* arg_err) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

  CIEExplorer m_browser;
  int m_nWaiting = 0;  // a wait for the page's result is armed
  HWND m_hNotifyWnd = nullptr;
};

namespace trade_ui {
// Adds the page host's template (543) to the module's resources once; the module.
HMODULE AddBqsTemplate();
}  // namespace trade_ui
