// Page 1 of the options window: the confirmations and reminders of order entry, the click and
// double-click fills, the deferred-mode row and which instruments the pickers offer.
#pragma once
#include "BaseComboBox.h"
#include "OptionBaseDlg.h"

class COptionTradeDlg : public COptionBaseDlg {
 public:
  enum { IDD = 506 };
  enum : UINT {
    IDC_ASK_CONFIRM = 1023, IDC_CANCEL_CONFIRM = 1030, IDC_MODIFY_CONFIRM = 1031, IDC_COVPOSI_CONFIRM = 1019,
    IDC_OPPCOV_CONFIRM = 1033, IDC_POSIOF_CONFIRM = 1029, IDC_SHOW_DEFER = 1017, IDC_CLICK_UPDATE = 1277,
    IDC_DCLICK_SEND = 1279, IDC_PREORDER_CONFIRM = 1021, IDC_ASK_PREORDER = 1034, IDC_INST_RANGE = 1169,
  };
  enum { BOX_COUNT = 11 };
  // The boxes in the table's order: control id and key of section system.
  struct Box {
    UINT id;
    const char* key;
  };
  static const Box kBoxes[BOX_COUNT];

  explicit COptionTradeDlg(CWnd* pParent = nullptr);

  bool CheckInput() override;
  void SaveSetting() override;

  CButton& GetBox(UINT id);
  ZYNS::CDataComb& GetInstCombo() { return m_cmbInst; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CButton m_boxes[BOX_COUNT];
  int m_nChecked[BOX_COUNT] = {};
  ZYNS::CDataComb m_cmbInst;
};
