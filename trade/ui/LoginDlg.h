// The borderless login window of the trading module: login id, password and picture code, the
// login transaction and what a successful login prepares (texts, short-cut keys, password
// change, reference tables, match history, saved pre-orders and stop settings, the saved
// login id, the last-login notice); the guest entry and the offline login. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "BqsDlg.h"
#include "LoginTrans.h"
#include "OskEdit.h"
#include "PrimitiveHandle.h"
#include "VerCodeCtrl.h"
#include "WndEdit.h"
#include "ZYTradeDef.h"

namespace ZYNS {
class CPrimitive;
}

// The four texts of section GessApi of config.ini.
struct ApiCfgInfo {
  std::string strSimulate, strBcdLog, strMsgLog, strIAMEncrypt;
};

class ZYTRADE_API CLoginDlg : public ZYNS::CBaseDialog, public ZYNS::CPrimitiveHandle {
 public:
  enum { IDD = 108 };
  enum { IDC_USER = 1165, IDC_PWD = 1166, IDC_CODE = 1082, IDC_CODE_IMAGE = 1090, IDC_UNUSED = 1167 };
  enum {
    BTN_CLOSE = 1,
    BTN_PROXY = 2,
    BTN_LOGIN = 3,
    BTN_GUEST = 4,
    BOX_CERT = 5,
    BOX_OFFLINE = 6,
    BTN_FIND_PWD = 8,
    TEXT_PRODUCT = 9,
    TEXT_HEADING = 10,
    PIC_LOGO = 11,
  };
  // What ShowLoginDlg returns.
  enum { RESULT_CANCEL = 0, RESULT_LOGIN = 1, RESULT_GUEST = 2, RESULT_NONE = 3 };

  explicit CLoginDlg(CWnd* parent);
  ~CLoginDlg() override;

  // 0 success, -1 the login request failed, -2 a required password change not completed or
  // the reference tables not loaded.
  int Login();
  void OnLogin();
  void OnOK() override;
  void OnCancel() override;
  // The four checks in order, each with its warning and focus.
  bool CheckInput();
  // "1" ten ASCII digits, "3" eleven, "4" a valid identity number, else "".
  std::string GetLoginTypeID();
  BOOL IsOffLine();
  std::string GetSignFlag();
  void GetApiCfgInfo(ApiCfgInfo& out);
  CString GetLastLoginTips(const RspU80101& rsp);
  void SaveLoginInfo();
  BOOL OpenPwdModify();
  void InitCtrl();
  void ReSize();
  void CreateBotton(int id, int, int image, const char* tip);
  void SetLoginEditStyle(ZYNS::CWndEdit* edit);
  ZYNS::CPrimitive* GetItem(int id);
  void OnBnClickedBtnGuestLogin();
  HWND GetWnd() override { return m_hWnd; }
  int GetLoginResult() const { return m_nLoginResult; }

  ZYNS::CBtnEdit& GetUserEdit() { return m_editUser; }
  ZYNS::CPwdEdit& GetPwdEdit() { return m_editPwd; }
  ZYNS::CWndEdit& GetCodeEdit() { return m_editCode; }
  ZYNS::CVerCodeCtrl& GetCodeImage() { return m_codeImage; }
  CBqsDlg& GetBqsDlg() { return m_bqsDlg; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override { return DefWindowProcA(message, wParam, lParam); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override { return CWnd::OnNotify(wParam, lParam, result); }
  void Warn(const char* key, const char* def, HWND owner);
  CString EditText(ZYNS::CWndEdit& edit);
  void LoginDone();

  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type);
  afx_msg LRESULT OnEBtnClicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowTips(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBqsLogin(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
  DECLARE_MESSAGE_MAP()

  ZYNS::CPwdEdit m_editPwd;
  ZYNS::CBtnEdit m_editUser;
  ZYNS::CWndEdit m_editCode;
  ZYNS::CVerCodeCtrl m_codeImage;
  ReqU80101 m_req;
  RspU80101 m_rsp;
  int m_nLoginResult = RESULT_NONE;
  CBqsDlg m_bqsDlg;  // hidden device-fingerprint page host, notifies this window
};

// Shows the login window modally without a parent; RESULT_* of CLoginDlg.
extern "C" ZYTRADE_API int ShowLoginDlg();

namespace trade_ui {
// Adds the login template (108) to the module's resources once; the module.
HMODULE AddLoginTemplate();
}  // namespace trade_ui
