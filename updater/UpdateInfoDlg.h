// The new-version page: both versions, the release notes, "更新" and "暂不更新".
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "ChildMove.h"

class CUpdateInfoDlg : public CDialog {
 public:
  enum { IDD = 129 };
  explicit CUpdateInfoDlg(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnBtnUpdate();
  afx_msg void OnBtnLater();
  DECLARE_MESSAGE_MAP()

  ZYNS::CChildMove m_move;
  HWND m_hRichHistory = nullptr;
};
