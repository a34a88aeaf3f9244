// The themed dialog base: background and text colours from the theme (ids 0 and 1),
// refreshed on update_style; painting through a memory DC; options that decide whether
// Esc and Enter reach the dialog and whether Close is available; theme fonts per kind of
// child and skinned objects attached to the standard children. UI thread only.
//
// Derived dialogs override DoUpdateGDI to call SetChildFont (a theme font and the dialog)
// before CNormDialog::DoUpdateGDI, and end their OnInitDialog with SubClassChildCtrl.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <functional>

#include "CtrlProperty.h"
#include "ScrollDlg.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CNormDialog : public CScrollDlg, public CSubclassChild, public CFontHandle {
  DECLARE_DYNAMIC(CNormDialog)

 public:
  enum : DWORD {
    em_option_esc = 1,     // Esc reaches the dialog and Close stays enabled
    em_option_enter = 2,   // Enter reaches the dialog
    em_option_notify = 4,  // NotifyCloseWnd runs before Close, Cancel and OK
  };

  CNormDialog(UINT nIDTemplate, CWnd* pParent, DWORD options);
  ~CNormDialog() override;

  virtual void DoUpdateGDI();
  virtual void DoPaint(CDC* pDC) {}
  virtual void DoPaintBkgnd(CDC* pDC);
  virtual void SetLanguage() {}

  // Neither repaints.
  void SetBkgndColor(COLORREF color);
  void SetTextColor(COLORREF color) { m_crText = color; }
  COLORREF GetBkgndColor() const { return m_crBkgnd; }
  COLORREF GetTextColor() const { return m_crText; }
  DWORD GetControlOption() const { return m_dwControlOption; }
  void ModifyControlOption(DWORD add, DWORD remove) { m_dwControlOption = (m_dwControlOption & ~remove) | add; }
  // Posts WM_SIZE (SIZE_RESTORED, the client size) to the dialog itself.
  void UpdateSize();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Frees an attached object; nothing for null.
  void DoDelSubChild(CWnd* child) override { delete child; }
  // Attaches the skinned object of the window's kind unless it has a framework object.
  void DoEnumSubClassChildCtrl(HWND child) override;
  // Theme fonts 24 to 29 and 31 by kind; other kinds keep the font passed in.
  void IsSetChildFont(HWND child, HFONT& font, int& set) override;

  // The skinned object for a kind of child (group box, edit, push button, combo box,
  // date-time picker); null for any other kind.
  static CWnd* NewSubChild(CCtrlProperty::E_CTRL_PROPERTY_TYPE kind);

  // The pieces other dialog bases of the same look share.
  // Theme font id of a kind of child (24 to 29 and 31), or -1: the kind keeps the font passed in.
  static int ChildFontId(CCtrlProperty::E_CTRL_PROPERTY_TYPE kind);
  // Replaces font by the theme font of the child's kind, when the theme has it.
  static void SetKindFont(HWND child, HFONT& font);
  // Whether the key filter swallows the message: Esc or Enter down or up without its option bit.
  static bool IsKeyFiltered(const MSG* msg, DWORD options);
  // Attaches the kind's skinned object to a child without a framework object; kept by owner.
  static void AttachKindObject(CSubclassChild& owner, HWND child);
  // Attaches the object to the window by subclassing and hands it to owner; on failure deletes it.
  static int AttachSubChild(CSubclassChild& owner, CWnd* object, HWND child);
  // Invalidates, without erasing, every direct child of parent that is not a dialog or framework window.
  static void InvalidateSkinnedChildren(HWND parent);
  // Colours a control's DC: transparent, the background and text colours; answers brush, or
  // framework while brush holds no object yet.
  static HBRUSH ColorChild(CDC* pDC, HBRUSH framework, CBrush& brush, COLORREF bkgnd, COLORREF text);
  // One buffered WM_PAINT of wnd: paint draws on a memory DC of the client size, which is copied once.
  static void PaintBuffered(HWND wnd, const std::function<void(CDC*)>& paint);
  // Sets Close of the window's system menu to flag (MF_ENABLED, MF_DISABLED or MF_GRAYED), if there is one.
  static void SetCloseCommand(HWND wnd, UINT flag);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Attaches the object to the window by subclassing; on failure deletes it. 1 on success.
  int AttachSubChild(CWnd* object, HWND child);
  // Enables (non-zero) or disables (MF_DISABLED) Close of the system menu, if there is one.
  void EnableCloseBtn(int enable);
  void NotifyCloseWnd() {}
  // Invalidates, without erasing, every direct child that is not a dialog or framework window.
  void UpdateChildCtrl();
  static BOOL CALLBACK _EnumUpdateChildCtrlFunc(HWND child, LPARAM param);

  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnHelpInfo(HELPINFO* info) { return TRUE; }
  afx_msg void OnSize(UINT nType, int cx, int cy) { CScrollDlg::OnSize(nType, cx, cy); }
  afx_msg void OnClose();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) { return TRUE; }
  afx_msg void OnPaint();
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  CBrush m_brBkgnd;
  COLORREF m_crBkgnd = 0;
  COLORREF m_crText = 0;
  DWORD m_dwControlOption;
};

}  // namespace ZYNS
