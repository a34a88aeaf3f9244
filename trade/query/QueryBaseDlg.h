// The base of the query dialogs: condition controls in wrapping rows with the query button
// above the result list (1100), the list's columns kept in step with its column file, the
// query run by the button and again when the list's columns change (2045). What a query sends
// and how rows are filled belongs to the derived classes. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <utility>
#include <vector>

#include "BaseDialog.h"
#include "CustomButton.h"
#include "CustomListCtrl.h"
#include "ListBase.h"

class CQueryBaseDlg : public ZYNS::CBaseDialog, public CListBase {
 public:
  enum : UINT {
    IDC_QUERY = 100,
    IDC_LIST = 1100,
    WM_OPTION_COLUMNS_CHANGED = 2045,  // wParam: the ColumnSettingId of the list that changed
    TIMER_QUERY = 1,
  };

  // Option flags 5: Esc and Close close it, the owner hears of the closing.
  CQueryBaseDlg(UINT templateId, CWnd* parent);
  ~CQueryBaseDlg() override = default;

  // Query button, look, list columns, the 2045 subscription, statics centred vertically;
  // derived classes extend it around their base's.
  virtual void InitQueryDlg();
  // True when the query may run; a derived check shows its own message.
  virtual bool CheckCondition() { return true; }
  // Sends the query and fills the list (already emptied).
  virtual void DoQuery() = 0;
  // Places the list (and what is under the conditions) below the top.
  virtual void MoveList(int cx, int cy, int top) {
    (void)cx;
    (void)cy;
    (void)top;
  }
  // A double click on a row (index 0 or more).
  virtual void OnListDblClk(int index) { (void)index; }

  void DoUpdateGDI() override;
  void LayoutControls(int cx, int cy) override;

  // single: each window that is not null joins the buttons after the query button; else the
  // (label, input) pair joins the conditions. The dialog does not own them.
  void AddConditionItem(CWnd* first, CWnd* second, bool single);
  // Unless CheckCondition refuses: every row removed, DoQuery, no sort column.
  void RunQuery();
  // The column file written from the query definition when missing, then every column rebuilt
  // from it; without file and definition the list keeps its columns.
  void LoadListColumns();

  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  ZYNS::CTextBtn& GetQueryButton() { return m_btnQuery; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBnClickedQuery();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnColumnsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNMRclickList(NMHDR* nm, LRESULT* result);
  afx_msg void OnNMDblclkList(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 public:
  bool m_bListMenu = false;  // a right click on the list opens its context menu
  int m_nMarginLeft = 10;
  int m_nMarginTop = 10;
  int m_nLabelWidth = 90;   // the narrowest a label is placed
  int m_nInputWidth = 100;
  int m_nRowHeight = 30;
  int m_nRowGap = 10;
  int m_nItemGap = 20;
  int m_nLabelGap = 10;
  int m_nButtonWidth = 70;
  int m_nButtonHeight = 25;
  int m_nWrapIndent = 5;    // a row that starts with a button
  int m_nListGap = 0;
  std::vector<std::pair<CWnd*, CWnd*>> m_vecConditionPairs;
  std::vector<CWnd*> m_vecConditionButtons;

 protected:
  ZYNS::CTextBtn m_btnQuery;
  ZYNS::CMulLanListCtl m_list;

 private:
  // Wraps to the next row when an item of this width does not fit; x moves to indent.
  void Wrap(int& x, int& y, int width, int cx, int indent) const;
  void PlaceButton(CWnd* wnd, int& x, int y);
};
