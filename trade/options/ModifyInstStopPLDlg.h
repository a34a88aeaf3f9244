// The modal editor of one instrument's stop-loss, stop-profit and trailing-stop distances (in
// ticks), for the "增加" and "修改" buttons of the stop page; it stores nothing itself.
#pragma once
#include <vector>

#include "BaseComboBox.h"
#include "BaseDialog.h"
#include "CustomButton.h"
#include "InsInfo.h"
#include "PriceEdit.h"
#include "StopPLMgr.h"

class CModifyInstStopPLDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 504 };
  enum : UINT { IDC_INST = 1004, IDC_STOP_LOSS = 1135, IDC_STOP_PROFIT = 1386, IDC_TRAILING = 1387,
                IDC_TRAILING_LABEL = 2215 };

  explicit CModifyInstStopPLDlg(CWnd* pParent = nullptr);

  // Before the run: add mode takes the instruments already taken, edit mode the entry to edit.
  void SetMode(bool add, const std::vector<InsInfo>& taken);
  void SetMode(bool add, const InsInfo& ins, const StopPLInstSetting& entry);
  // The result after OK.
  const InsInfo& GetInst() const { return m_ins; }
  const StopPLInstSetting& GetEntry() const { return m_entry; }
  bool IsAddMode() const { return m_bAdd; }

  ZYNS::CBaseComboBox& GetInstCombo() { return m_cmbInst; }
  CScrollEditEx& GetEdit(UINT id);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void SetLanguage() override;
  void OnOK() override;

  ZYNS::CBaseComboBox m_cmbInst;
  CScrollEditEx m_editStopLoss;
  CScrollEditEx m_editStopProfit;
  CScrollEditEx m_editTrailing;
  ZYNS::CTextBtn m_btnOk;
  ZYNS::CTextBtn m_btnCancel;
  InsInfo m_ins{std::string(), 1};
  StopPLInstSetting m_entry;
  bool m_bAdd = true;
  std::vector<InsInfo> m_taken;
};
