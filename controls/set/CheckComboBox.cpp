/*
 * Turns the drop-down list of a combo box into an owner-drawn check-list box, by restyling the
 * list window and subclassing it with m_listBox.
 */
#include "CheckComboBox.h"

IMPLEMENT_DYNAMIC(CCheckComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CCheckComboBox, CComboBox)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CCheckComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  BOOL made = CComboBox::Create(dwStyle, rect, pParentWnd, nID);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // The list window can be asked for only once the combo exists. If a test fails, the list stays
  // as it was and Create still returns the combo's own result.
  if (made && ::GetComboBoxInfo(m_hWnd, &info) && ::IsWindow(info.hwndList)) {
    ::SetWindowLongA(info.hwndList, GWL_STYLE,
                     ::GetWindowLongA(info.hwndList, GWL_STYLE) | LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE |
                         LBS_HASSTRINGS);
    m_listBox.SubclassWindow(info.hwndList);
  }
  return made;
}

int CCheckComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CComboBox::OnCreate(lpCreateStruct) == -1) return -1;
  return 0;
}

void CCheckComboBox::OnDestroy() { CComboBox::OnDestroy(); }
