// The pay-direction query (child 44, template 138, "递延费方向查询"): for one instrument and a
// range of dates, the direction in which the deferred-delivery fee was paid on each exchange
// date (409101), listed by the columns of "PayDirection". The request is synchronous on the UI
// thread; the list keeps the last successful answer. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDateTimeCtrl.h"
#include "BaseDialog.h"
#include "CmbProcode.h"
#include "CustomButton.h"
#include "CustomListCtrl.h"
#include "ResultTable.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CQueryPayDirection : public ZYNS::CBaseDialog {
  DECLARE_DYNAMIC(CQueryPayDirection)

 public:
  enum { IDD = 138 };
  enum : UINT { IDC_QUERY = 1000, IDC_LIST = 1027, IDC_INST = 1051, IDC_START = 1176, IDC_END = 1177 };
  enum { em_row_height = 24 };

  explicit CQueryPayDirection(CWnd* pParent = nullptr);
  ~CQueryPayDirection() override;

  // Command 1000: the dates checked, 409101 sent (tip mode 2), the rows replaced on success.
  // 0 when the answer was listed, 1 for a reversed range (nothing sent), else the request's result.
  int Query();
  // The rows of a result table as the list shows them.
  void FillList(const CResultTable& table);

  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  CCmbProcode& GetInstCombo() { return m_cmbInst; }
  ZYNS::CBaseDateTimeCtrl& GetStartDate() { return m_dtStart; }
  ZYNS::CBaseDateTimeCtrl& GetEndDate() { return m_dtEnd; }
  void DoUpdateGDI() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  afx_msg void OnClickedQuery() { Query(); }
  afx_msg void OnSize(UINT, int, int) {}  // the controls keep their template places
  DECLARE_MESSAGE_MAP()

 private:
  CCmbProcode m_cmbInst;
  ZYNS::CBaseDateTimeCtrl m_dtStart;
  ZYNS::CBaseDateTimeCtrl m_dtEnd;
  ZYNS::CMulLanListCtl m_list;
};
