// The trading module's small buttons: the self-painted colour button (push or radio, state
// colours, hover by timer), the flat two-half spin button of the numeric edits and the text
// button of the list toolbars. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxdlg.h>
#include <plat/afx_bars.h>

#include "ControlFocus.h"
#include "CustomButton.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CGuiColorButton : public CButton, public ZYNS::IFocusSwitchInterface {
 public:
  enum { HOVER_TIMER = 1, HOVER_ELAPSE = 10 };
  CGuiColorButton() = default;
  ~CGuiColorButton() override = default;

  // None of the setters repaints except SetBkgndColor.
  void SetSelColor(COLORREF back, COLORREF text) { m_clrSelBk = back, m_clrSelText = text; }
  void SetUnSelColor(COLORREF back, COLORREF text) { m_clrUnSelBk = back, m_clrUnSelText = text; }
  void SetHighlightColor(COLORREF back, COLORREF text) { m_clrHighBk = back, m_clrHighText = text; }
  void SetBorderColor(COLORREF c) { m_clrBorder = c; }
  void SetBkgndColor(COLORREF c);
  void SetTextFormat(unsigned format) { m_nFormat = format; }
  // 1 when the focus was taken (focus set, the window visible and enabled), else 0.
  int DoSetFocus(BOOL focus) override;
  int DoIsFocus() override;
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  bool IsHover() const { return m_bHover; }

 protected:
  void PreSubclassWindow() override { CWnd::PreSubclassWindow(); }
  bool IsRadio() const;
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnEnable(BOOL enable);
  DECLARE_MESSAGE_MAP()

  COLORREF m_clrSelText = 0x646F71;
  COLORREF m_clrUnSelText = 0x646F71;
  COLORREF m_clrSelBk = 0xFEFCFC;
  COLORREF m_clrUnSelBk = 0xD7E5E5;
  COLORREF m_clrBorder = 0x99A8AC;
  COLORREF m_clrBkgnd = 0;
  COLORREF m_clrHighText = 0x0000FF;
  COLORREF m_clrHighBk = 0xD7E5E5;
  unsigned m_nFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  bool m_bHover = false;
};

class ZYTRADE_API CBaseSpinButtonCtrl : public CSpinButtonCtrl {
 public:
  enum BUTTON_INDEX { BUTTON_NONE = -1, BUTTON_FIRST = 0, BUTTON_SECOND = 1 };
  CBaseSpinButtonCtrl();
  ~CBaseSpinButtonCtrl() override;

  void SetBtnColor(COLORREF c);
  void SetArrowColor(COLORREF c);
  void SetBackColor(COLORREF c) { m_clrBack = c; }
  BUTTON_INDEX GetPressed() const { return m_nPressed; }

 protected:
  virtual void Draw();
  // Index 0 the first half (left or top), any other the second.
  void GetButtonRect(BUTTON_INDEX index, CRect& out);
  BUTTON_INDEX HitTest(CPoint point);
  int IsHorz();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  HBRUSH m_hArrow;
  HBRUSH m_hBtn;
  COLORREF m_clrBack;
  BUTTON_INDEX m_nPressed = BUTTON_NONE;
};

class CListToolbarBtn : public ZYNS::CTextBtn {
 public:
  CListToolbarBtn() = default;
  ~CListToolbarBtn() override = default;

 protected:
  // System colour style, theme font 13, then the base (which invalidates).
  void DoUpdateGDI() override;
};
