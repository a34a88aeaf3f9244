// Paging on top of the query dialog base: CPageQueryBaseDlg adds the paging bar under the list
// (first, previous, next and last page, page and page-size selectors, column settings, export)
// and keeps the page selector in step with the last answer; CPageQueryGessDlg runs the server's
// paged query 600200 for the list's query name and fills the list from its rows. UI thread
// only; a query blocks until the server answers.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "BaseComboBox.h"
#include "OrderTrans.h"
#include "QueryBaseDlg.h"

class CPageQueryBaseDlg : public CQueryBaseDlg {
 public:
  enum : UINT {
    IDC_FIRST = 200,
    IDC_PREV = 201,
    IDC_NEXT = 202,
    IDC_LAST = 203,
    IDC_PAGE = 204,
    IDC_PAGE_SIZE = 205,
    IDC_COLUMNS = 206,  // also the context-menu command "设置显示列"
    IDC_EXPORT = 207,   // also the context-menu command "导出Excel"
  };
  CPageQueryBaseDlg(UINT templateId, CWnd* parent) : CQueryBaseDlg(templateId, parent) {}

  // The page selector back to the single entry "第1页".
  virtual void InitPageCombo();
  // "每页 20 条记录" alone for a bank e-account customer, else the "paginal_num" codes by their
  // value; the first entry selected.
  virtual void InitPageSizeCtrl();
  // Queries the selected page and fills the list; the answer's page count and page.
  virtual void QueryPage(int& pageCount, int& currentPage) = 0;

  void InitQueryDlg() override;
  void DoQuery() override;
  void MoveList(int cx, int cy, int top) override;
  void AddListMenuItems(CMenu* menu) override;
  // "第1页" .. "第<count>页", the entry of the current page selected.
  void RefillPageCombo(int count, int current);

  ZYNS::CBaseComboBox& GetPageCombo() { return m_cmbPage; }
  ZYNS::CBaseComboBox& GetPageSizeCombo() { return m_cmbPageSize; }

 protected:
  afx_msg void OnFirst();
  afx_msg void OnPrev();
  afx_msg void OnNext();
  afx_msg void OnLast();
  afx_msg void OnPageChanged();
  afx_msg void OnPageSizeChanged();
  afx_msg void OnColumns();
  afx_msg void OnExport();
  DECLARE_MESSAGE_MAP()

  // Selects the page entry and queries it; the message when the check fails. Nothing without rows.
  void GoToPage(bool allowed, int index, const char* refusal);
  void ShowNotice(const char* text);

  ZYNS::CTextBtn m_btnFirst;
  ZYNS::CTextBtn m_btnPrev;
  ZYNS::CTextBtn m_btnNext;
  ZYNS::CTextBtn m_btnLast;
  ZYNS::CBaseComboBox m_cmbPage;
  ZYNS::CBaseComboBox m_cmbPageSize;
  ZYNS::CTextBtn m_btnColumns;
  ZYNS::CTextBtn m_btnExport;
};

class CPageQueryGessDlg : public CPageQueryBaseDlg {
 public:
  typedef std::vector<std::pair<std::string, std::string>> Conditions;  // field, value

  CPageQueryGessDlg(UINT templateId, CWnd* parent) : CPageQueryBaseDlg(templateId, parent) {}

  // Fills the list from an answer; "查询数据为空" when it has no rows.
  virtual void FillList(const Rsp600200& rsp);
  // The query's conditions in order; none here.
  virtual Conditions GetConditions() { return Conditions(); }

  void InitQueryDlg() override;
  void QueryPage(int& pageCount, int& currentPage) override;
  // The user's column ids of the list without "num", in order.
  void BuildViewFields();
  // 0 on success (the request handler's result otherwise; it has shown its failure tip).
  int SendPageQuery(Rsp600200& rsp);
  void FillRow(const CResultNode& row, int index);
  // The row's cell at the field's (last) position among the view fields; "" when absent.
  std::string FindRowValue(const CResultNode& row, const std::string& field) const;
  const CResultNode& GetViewFields() const { return m_viewFields; }

 protected:
  afx_msg LRESULT OnColumnsChangedGess(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CResultNode m_viewFields;
};
