// The password change dialog: the login password (U02401) or the fund password (202201) of the
// logged-in customer, typed into on-screen-keyboard edits and checked here before sending.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>

#include "BaseDialog.h"
#include "CtrlAutoLayout.h"
#include "CustomButton.h"
#include "HookMgr.h"
#include "OskEdit.h"

class CModifyPwdDlg : public ZYNS::CBaseDialog, public ZYNS::CCtrlAutoLayout {
 public:
  enum { IDD = 503 };
  enum : UINT { IDC_OLD = 1156, IDC_NEW = 1157, IDC_CONFIRM = 1158, IDC_OLD_LABEL = 1159, IDC_NEW_LABEL = 1160,
                IDC_CONFIRM_LABEL = 1161 };
  enum Kind { KIND_LOGIN = 0, KIND_FUND = 1 };

  CModifyPwdDlg(int kind, CWnd* parent, DWORD controlOption = 0);
  ~CModifyPwdDlg() override;

  // The local checks on the edits' texts in order; a failure shows its warning and gives false.
  bool CheckInput();

  ZYNS::COskEdit& GetOldEdit() { return m_editOld; }
  ZYNS::COskEdit& GetNewEdit() { return m_editNew; }
  ZYNS::COskEdit& GetConfirmEdit() { return m_editConfirm; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DoUpdateGDI() override;
  void SetLanguage() override;
  void AddLayoutItems(ZYNS::CMateLayoutMgr* first, ZYNS::CMateLayoutMgr* second) override;
  afx_msg void OnOkClicked();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The key of the dialog's language section, def when missing.
  CString SectionText(const char* key, const char* def) const;

  ZYNS::COskEdit m_editOld;
  ZYNS::COskEdit m_editNew;
  ZYNS::COskEdit m_editConfirm;
  CString m_strOld;
  CString m_strNew;
  CString m_strConfirm;
  CStatic m_lblOld;
  CStatic m_lblNew;
  CStatic m_lblConfirm;
  ZYNS::CTextBtn m_btnOk;
  ZYNS::CTextBtn m_btnCancel;
  int m_nKind;
  std::unique_ptr<ZYNS::CWndMsgPassHandle> m_pPassHandle;
};

namespace trade_ui {
// Registers the dialog's template once; the module it is registered under.
HMODULE AddModifyPwdTemplate();
}  // namespace trade_ui
