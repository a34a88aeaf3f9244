// A group frame with its caption in the theme's colours (ids 15, 16, 0 and 1), following
// theme changes from InitCtrl until WM_DESTROY. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CGroupBox : public CStatic {
  DECLARE_DYNAMIC(CGroupBox)

 public:
  CGroupBox();
  ~CGroupBox() override;
  // None of the setters redraws.
  void SetTextColor(COLORREF color) { m_crText = color; }
  void SetBackColor(COLORREF color) { m_crBack = color; }
  void SetBorderLine1Color(COLORREF color);
  void SetBorderLine2Color(COLORREF color);
  COLORREF GetTextColor() const { return m_crText; }
  COLORREF GetBackColor() const { return m_crBack; }
  // Transparent, frame change, update_style subscription and the theme colours.
  void InitCtrl();

 protected:
  void PreSubclassWindow() override;
  // A theme that lacks an id leaves that colour as it is.
  void SetColorStyle();
  virtual void DrawLine(HDC dc, const RECT& rect);
  virtual void DrawTextA(HDC dc, const RECT& rect);

  afx_msg void OnPaint();
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  afx_msg LRESULT OnUpdateUIState(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  HBRUSH m_hLine1;
  HBRUSH m_hLine2;
  COLORREF m_crBack;
  COLORREF m_crText = 0;
};

}  // namespace ZYNS
