// The developer's column editor of the lists (only with SetListcfg on): caption and alignment
// of one column. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

class CTestListColSetDlg : public CDialog {
 public:
  enum { IDD = 125, IDC_CAPTION = 1127, IDC_ALIGN = 1128 };
  // The caller's column: alignment 0 left, 1 right, 2 centred.
  struct ColumnRecord {
    CString strCaption;
    int nWidth = 0;
    int nAlign = 0;
  };

  CTestListColSetDlg(ColumnRecord* record, CWnd* parent);
  // Template 125 in the module's resource table; once.
  static void RegisterTemplate();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  ColumnRecord* m_pRecord;
};
