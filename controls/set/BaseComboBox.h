// The skinned combo box (two-pixel frame and drop-down button drawn in theme colours, the
// list widened to its longest item) and the combo box whose items carry data strings.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afx_lists.h>

#include <string>

#include "CustomBorder.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CBaseComboBox : public CComboBox, public CCustomBorder {
  DECLARE_DYNAMIC(CBaseComboBox)

 public:
  CBaseComboBox();
  ~CBaseComboBox() override;
  virtual void InitData() {}
  virtual void SetColorStyle();
  // Records the window (no subclassing), subscribes it to update_style, takes the theme
  // colours and fills the items; once per window.
  void InitCtrl(HWND ctrl) override;
  void Draw() override;
  void SetBtnColor(COLORREF color) { Replace(m_hBtn, color); }
  void SetArrowColor(COLORREF color) { Replace(m_hArrow, color); }
  COLORREF GetBtnColor() const { return GetBrushColor(m_hBtn); }
  COLORREF GetArrowColor() const { return GetBrushColor(m_hArrow); }
  void CheckDroppedWidth();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  void DrawButton(HDC dc, const RECT& rect, int pressed);
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg void OnCbnSetfocus();
  afx_msg void OnCbnDropdown();
  DECLARE_MESSAGE_MAP()

  HBRUSH m_hArrow = nullptr;
  HBRUSH m_hBtn = nullptr;
  int m_bInit = 0;
};

class ZYCONTROLS_API CDataComb : public CBaseComboBox {
  DECLARE_DYNAMIC(CDataComb)

 public:
  // The inserted index with a copy of data attached; a failed insertion (negative) attaches nothing.
  int InsertString(int index, LPCSTR text, LPCSTR data);
  using CComboBox::InsertString;
  CString GetCurSelData();
  CString GetItemDataString(int index);
  bool SetCurSelByData(LPCSTR data);
  void DeleteItem(LPCSTR data);
  using CComboBox::DeleteItem;
  void ResetContent();
  // Frees every item's data string.
  void Release() override;

 protected:
  const std::string* GetItemDataPtr(int index) const;
  int FindData(LPCSTR data) const;
  afx_msg void OnDestroy();
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()
};

}  // namespace ZYNS
