// The custom K-line period dialog: a kind (minute or day lines) and a count; the results are
// valid after it closed with OK. UI thread.
#pragma once
#include <BaseComboBox.h>
#include <BaseEdit.h>
#include <NormDialog.h>

#include "ZYQuoteDef.h"

class ZYQUOTE_API CManyKlineInputDlg : public ZYNS::CNormDialog {
 public:
  enum { IDD = 102, IDC_KIND = 1000, IDC_COUNT = 1001, IDC_UNIT = 1003 };
  explicit CManyKlineInputDlg(CWnd* parent);

  int m_nKind = 0;   // 0 minute lines, 1 day lines
  int m_nCount = 0;  // minutes or days per bar
  CString m_strUnit;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoUpdateGDI() override;
  afx_msg void OnKindChange();
  DECLARE_MESSAGE_MAP()

 private:
  ZYNS::CDataComb m_kind;
  ZYNS::CBaseEdit m_count;
};

// Runs the period dialog modally with the quote module's resources: 1 and the kind and count after
// OK, 0 otherwise.
extern "C" ZYQUOTE_API int OpenManyKlineParam(int* kind, int* count);
