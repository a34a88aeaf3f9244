// Page 0 of the options window: the idle minutes after which the trading module locks the
// screen (0: never).
#pragma once
#include "OptionBaseDlg.h"
#include "PriceEdit.h"

class COptionSystemDlg : public COptionBaseDlg {
 public:
  enum { IDD = 508 };
  enum : UINT { IDC_LOCK_TIME = 1587, IDC_LOCK_LABEL = 1588, IDC_LOCK_NOTE = 1589 };

  explicit COptionSystemDlg(CWnd* pParent = nullptr);

  bool CheckInput() override;
  void SaveSetting() override;
  CPriceEdit& GetLockEdit() { return m_editLock; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CPriceEdit m_editLock;
  CString m_strLock;
};
