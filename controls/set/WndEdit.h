// The framed input field of its own window class "WndEdit": a background (optionally over a
// slice of the parent's picture), a one-pixel frame that shows the inner edit's focus, and a
// help text while the inner edit is hidden (empty and unfocused). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxdlg.h>

#include "GdiProperty.h"
#include "Primitive.h"
#include "PrimitiveHandle.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CWndEdit : public CWnd {
  DECLARE_DYNAMIC(CWndEdit)

 public:
  // Registers the window class; a registration that fails throws CResourceException.
  CWndEdit();
  ~CWndEdit() override;

  virtual const char* GetClassNameA() { return "WndEdit"; }
  // Own styles, the inner edit (id 1000, hidden), its hook and the layout; 0 without a window.
  virtual int InitCtrl();
  virtual void Release();
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;

  void SetBack(CColorProperty* back) { m_pBack = back; }
  void SetFont(CFontProperty* font);
  void GetWindowTextA(CString& text) const;
  void SetWindowTextA(LPCTSTR text);
  CEdit* GetEditCtrl() const { return m_pEdit; }

  CMargin m_margin{5, 0, 5, 0};
  CEdit* m_pEdit = nullptr;
  CColorProperty* m_pBack = nullptr;
  int m_nBorder = 1;
  CColorProperty* m_pTextColor = nullptr;
  CColorProperty* m_pFrameColor = nullptr;
  CColorProperty* m_pFocusFrameColor = nullptr;
  CImageProperty* m_pBackImage = nullptr;
  CFontProperty* m_pFont = nullptr;
  CColorProperty* m_pHelpColor = nullptr;
  CString m_strHelpText;
  WNDPROC m_pfnOldEditProc = nullptr;

 protected:
  virtual void DoPaint(CDC* dc, const CRect& rect);
  virtual CEdit* DoCreateEditCtrl() { return new CEdit; }
  // Non-zero: the caller must not delete the edit object.
  virtual int DoDelEditCtrl(CEdit*) { return 0; }

  void PreSubclassWindow() override { CWnd::PreSubclassWindow(); }
  void SetEditMargin(const CMargin& margin) { m_margin = margin; }
  void GetClientRectEx(CRect& rect) const;
  void GetEditRect(CRect& rect) const;
  int IsEditFocus() const;
  void ShowEdit(int show, int focus);
  void CheckShowEdit();
  virtual void ReSize();
  // Places the inner edit in the inner rectangle with the given margins, centred on the
  // font height; nothing without the inner edit or a font.
  void LayoutEdit(const CMargin& margin);
  void ReleaseEditProc();
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnShowEdit(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void RegisterCtrlClass();
};

class CImageButton;

// A window edit that also hosts elements: up to two image buttons inside the frame (bit 1
// of m_nBtnFlags: the left one, id 0; bit 2: the right one, id 1), the inner edit between
// them. A click or double click on the right button calls DoClickBtn(1).
class ZYCONTROLS_API CBtnEdit : public CWndEdit, public CPrimitiveHandle {
  DECLARE_DYNAMIC(CBtnEdit)

 public:
  CBtnEdit();
  ~CBtnEdit() override;

  const char* GetClassNameA() override { return "WndEdit"; }
  int InitCtrl() override;
  void Release() override { CWndEdit::Release(); }
  HWND GetWnd() override { return m_hWnd; }
  // The button's image, and its size from the image's first state (placed by the next layout).
  void SetBtnImage(int id, CImageProperty* image);
  void SetBack(CColorProperty* back);
  void ReLayout() { ReSize(); }

  UINT m_nBtnFlags = 1;

 protected:
  virtual void DoClickBtn(int id) {}
  // Null when a button with the id exists.
  CImageButton* CreateBtn(int id, int = 0);
  CImageButton* GetBtn(int id);
  void DeleteButtons();
  void DoPaint(CDC* dc, const CRect& rect) override;
  // The buttons at the margins, the inner edit 5 pixels from each; the owner's margins stay.
  void ReSize() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnEBtnClicked(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

}  // namespace ZYNS
