// A plain combo box whose drop-down list is a check-list box (global namespace).
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afx_lists.h>

#include "ZYControlsDef.h"

class ZYCONTROLS_API CCheckComboBox : public CComboBox {
  DECLARE_DYNAMIC(CCheckComboBox)

 public:
  CCheckComboBox() = default;
  // Creates the box, then makes its drop-down list owner-drawn with strings (0x70) and
  // attaches the check-list box to it.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CCheckListBox& GetCheckList() { return m_listBox; }

 protected:
  void PreSubclassWindow() override { CComboBox::PreSubclassWindow(); }
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CCheckListBox m_listBox;
};
