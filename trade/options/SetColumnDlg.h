// A list's column page of the options window: which columns the list shows, in which order,
// from the list's column file (section Info); a save writes UserColumnIndexs and broadcasts
// 2045 with the page id. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "CustomButton.h"
#include "MyCheckListBox.h"
#include "OptionBaseDlg.h"

class CSetColumnDlg : public COptionBaseDlg {
 public:
  enum { IDD = 505 };
  enum : UINT {
    IDC_COLUMNS = 1515,
    IDC_UP = 1516,
    IDC_DOWN = 1517,
    IDC_DEFAULT = 1518,
    IDC_SELECT_ALL = 1519,
    IDC_SELECT_NONE = 1521,
    IDC_SAVE = 1514,
  };

  explicit CSetColumnDlg(CWnd* pParent);
  ~CSetColumnDlg() override = default;

  void SetParam(const std::string& listName, const std::string& text) override;
  bool CheckInput() override;
  bool IsUnchanged() override;
  void SaveSetting() override { SaveColumns(); }

  // Fills the list box from the column file with the indexes of key (UserColumnIndexs or
  // DefaultColumnIndexs); indexes naming no column are skipped.
  void LoadColumns(const char* key);
  // The column names in index order: English when the UI language is 1 and they are given.
  std::vector<std::string> ReadColumnNames();
  // Exchanges items i and i - 1 (texts, checks and data).
  void SwapWithPrevious(int i);
  void SaveColumns();

  const std::string& GetListName() const { return m_strListName; }
  const std::string& GetStoredText() const { return m_strStored; }
  MyCheckListBox& GetList() { return m_list; }
  bool IsMustShow(int column) const;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  std::string ReadKey(const char* key);
  void OnSelChange();
  void Move(bool up);
  void CheckAll(bool on);
  void RestoreDefault();

  std::string m_strListName;
  std::vector<std::string> m_vMustShow;
  std::string m_strStored;
  std::string m_strCurrent;
  MyCheckListBox m_list;
  ZYNS::CTextBtn m_btnUp, m_btnDown, m_btnAll, m_btnNone, m_btnDefault, m_btnSave, m_btnCancel;
  CBrush m_brList;
};
