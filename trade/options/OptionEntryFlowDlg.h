// Page 2 of the options window: the corner mark of active orders and how long order rows flash
// after a partial and a full match.
#pragma once
#include "OptionBaseDlg.h"
#include "PriceEdit.h"

class COptionEntryFlowDlg : public COptionBaseDlg {
 public:
  enum { IDD = 513 };
  enum : UINT { IDC_ACTIVE_ORDER = 1274, IDC_PART_TIME = 1067, IDC_ALL_TIME = 1068 };

  explicit COptionEntryFlowDlg(CWnd* pParent = nullptr);

  // Both flash times present; an empty one is refused with its tip.
  bool CheckInput() override;
  void SaveSetting() override;
  CButton& GetActiveBox() { return m_chkActive; }
  CScrollEditEx& GetPartEdit() { return m_editPart; }
  CScrollEditEx& GetAllEdit() { return m_editAll; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DoUpdateGDI() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CButton m_chkActive;
  CScrollEditEx m_editPart;
  CScrollEditEx m_editAll;
};
