// Page 6 of the options window (no tree item): how the stop-profit/stop-loss manager derives
// the trigger and closing prices, and the per-instrument distances in ticks. Saving needs the
// settings manager's write permission.
#pragma once
#include <map>

#include "BaseComboBox.h"
#include "CustomButton.h"
#include "CustomListCtrl.h"
#include "InsInfo.h"
#include "OptionBaseDlg.h"
#include "PriceEdit.h"
#include "StopPLMgr.h"

class COptionStopPLSettingDlg : public COptionBaseDlg {
 public:
  enum { IDD = 509 };
  enum : UINT {
    IDC_BASIS = 1003, IDC_PRICE_TYPE = 1380, IDC_TICKS = 1135, IDC_SERVER = 1070, IDC_LIST = 1100,
    IDC_ADD = 1379, IDC_MODIFY = 1034, IDC_DELETE = 1009,
    IDC_SENTENCE1 = 1381, IDC_ADJUST = 1383, IDC_SENTENCE2 = 1384,
  };

  explicit COptionStopPLSettingDlg(CWnd* pParent = nullptr);

  void InitData() override;
  bool CheckInput() override;
  void SaveSetting() override;
  void SetLanguage() override {}
  void LoadStopSettings();
  // The four cells of a row: code, stop-loss, stop-profit, trailing.
  void SetRow(int row, const InsInfo& ins, const StopPLInstSetting& entry);

  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  ZYNS::CBaseComboBox& GetBasisCombo() { return m_cmbBasis; }
  ZYNS::CBaseComboBox& GetPriceCombo() { return m_cmbPrice; }
  CScrollEditEx& GetTicksEdit() { return m_editTicks; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void DoUpdateGDI() override;
  afx_msg void OnAdd();
  afx_msg void OnModify();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

  // The entry of a row (exchange type 1; a cell that is not a number reads as 0).
  void ReadRow(int row, InsInfo& ins, StopPLInstSetting& entry);
  // The selection mark, or -1 after the "SelNull" tip.
  int SelectedRow();
  static int SelectedData(CComboBox& combo);

  ZYNS::CMulLanListCtl m_list;
  CScrollEditEx m_editTicks;
  ZYNS::CBaseComboBox m_cmbBasis;
  ZYNS::CBaseComboBox m_cmbPrice;
  CButton m_chkServer;
  ZYNS::CTextBtn m_btnAdd;
  ZYNS::CTextBtn m_btnModify;
  ZYNS::CTextBtn m_btnDelete;
};
