// Page 3 of the options window: what a click or double click on a quotation does to the order
// entry panel, and ten or five levels in the depth quote panel.
#pragma once
#include "BaseComboBox.h"
#include "OptionBaseDlg.h"

class COptionQuotationDlg : public COptionBaseDlg {
 public:
  enum { IDD = 512 };
  enum : UINT { IDC_CLICK_UPDATE = 1275, IDC_DBCLICK_UPDATE = 1276, IDC_LEVELS = 1170 };

  explicit COptionQuotationDlg(CWnd* pParent = nullptr);

  bool CheckInput() override;
  void SaveSetting() override;
  CButton& GetClickBox() { return m_chkClick; }
  CButton& GetDbClickBox() { return m_chkDbClick; }
  ZYNS::CDataComb& GetLevelsCombo() { return m_cmbLevels; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Writes key when the box and the in-memory flag differ; the flag follows the box.
  void SaveChangedFlag(const CButton& box, const char* key);

  CButton m_chkClick;
  CButton m_chkDbClick;
  ZYNS::CDataComb m_cmbLevels;
};
