// The base of every dialog of the trading module: theme colours 0 and 1 that follow
// update_style, double-buffered painting (DoPaintBkgnd, then DoPaint), skinned objects for the
// plain children and theme fonts by kind of child, the Esc and Enter filter, a greyed Close
// unless allowed, and an optional closing notice to the main window. UI thread only.
//
// Derived dialogs call SetChildFont (a default font and the dialog) and SubClassChildCtrl in
// their OnInitDialog after CBaseDialog::OnInitDialog, and SetLanguage where they have texts.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "CtrlProperty.h"
#include "ScrollDlg.h"
#include "ZYTradeDef.h"

namespace ZYNS {

class CPrimitiveHandle;

class ZYTRADE_API CBaseDialog : public CScrollDlg, public CSubclassChild, public CFontHandle {
  DECLARE_DYNAMIC(CBaseDialog)

 public:
  enum : DWORD {
    em_option_esc = 1,     // Esc reaches the dialog and Close stays enabled
    em_option_enter = 2,   // Enter reaches the dialog
    em_option_notify = 4,  // OK, Cancel and Close post destroy_popup_dlg to the main window first
  };

  CBaseDialog(UINT nIDTemplate, CWnd* pParentWnd, DWORD dwControlOption);
  ~CBaseDialog() override;

  DWORD GetControlOption() const { return m_dwControlOption; }
  void ModifyControlOption(DWORD add, DWORD remove) { m_dwControlOption = (m_dwControlOption & ~remove) | add; }
  // Neither repaints.
  void SetBkgndColor(COLORREF color);
  void SetTextColor(COLORREF color) { m_crText = color; }
  COLORREF GetBkgndColor() const { return m_crBkgnd; }
  COLORREF GetTextColor() const { return m_crText; }
  // Posts WM_SIZE (0, the size of the virtual GetClientRect) to the dialog itself.
  void UpdateSize();

  // Re-reads the theme colours and the scroll bars' look and repaints.
  virtual void DoUpdateGDI();
  virtual void DoPaint(CDC* pDC) {}
  // Fills the virtual GetClientRect with the background colour.
  virtual void DoPaintBkgnd(CDC* pDC);
  virtual void SetLanguage() {}

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoDelSubChild(CWnd* child) override { delete child; }
  // Attaches the skinned object of the child's kind unless it has a framework object.
  void DoEnumSubClassChildCtrl(HWND child) override;
  // Theme fonts 24 to 29 and 31 by kind; other kinds keep the font passed in.
  void IsSetChildFont(HWND child, HFONT& font, int& set) override;

 protected:
  // After a WM_LBUTTONDOWN (lParam its point) on none of the view's shown buttons: moves the
  // dialog as a press on its caption would.
  void DragFromBackground(CPrimitiveHandle& view, LPARAM lParam);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* pDX) override { CScrollDlg::DoDataExchange(pDX); }
  // Close of the system menu: enabled, or greyed (MF_GRAYED); nothing without a system menu.
  void EnableCloseBtn(BOOL enable);
  // Posts destroy_popup_dlg (wParam this dialog) to the trade main window, else the login window.
  void NotifyCloseWnd();
  // Invalidates, without erasing, every direct child that is not a dialog or framework window.
  void UpdateChildCtrl();

  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return TRUE; }
  afx_msg void OnSize(UINT nType, int cx, int cy) { CScrollDlg::OnSize(nType, cx, cy); }
  afx_msg void OnClose();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnPaint();
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void NotifyClosing();

  CBrush m_brBkgnd;
  COLORREF m_crBkgnd = 0;
  COLORREF m_crText = 0;
  DWORD m_dwControlOption;
  // The closing notice went out for this window: the Cancel that the default WM_CLOSE handling
  // posts gives no second one (the main window may have freed this object by then).
  bool m_bNotified = false;
};

}  // namespace ZYNS
