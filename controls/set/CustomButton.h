// Owner-drawn standard buttons themed from the current theme and following its changes:
// the base (hover tracking, double-buffered drawing, tool tip, focus chain), the text push
// button, radio button, check box and picture button. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxdlg.h>
#include <plat/afx_bars.h>

#include "ControlFocus.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// Drawing states passed from DrawItem to DrawButton.
enum : UINT {
  em_btn_normal = 1,
  em_btn_hover = 2,
  em_btn_down = 4,
  em_btn_disable = 8,
  em_btn_focus = 0x10,
};

// The four-state colour index of a drawing state: normal, hover, pressed, disabled.
ZYCONTROLS_API int ButtonColorIndex(UINT state);

class ZYCONTROLS_API CCustomButtonBase : public CButton, public IFocusSwitchInterface {
  DECLARE_DYNAMIC(CCustomButtonBase)

 public:
  CCustomButtonBase();
  ~CCustomButtonBase() override;
  // 1 once the window is owner-drawn, themed and subscribed; 0 while it does not exist.
  int InitButton();
  void UpdateGDI() { DoUpdateGDI(); }
  // The text pointer is kept, not copied; null takes the window text.
  void SetToolTip(int enable, const char* text);
  int DoSetFocus(BOOL set) override;
  int DoIsFocus() override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  int IsHovering() const { return m_bHover; }

 protected:
  virtual void DoUpdateGDI();
  virtual void DrawButton(CDC* dc, const CRect& rect, UINT state) {}
  virtual void DrawBack(CDC* dc, const CRect& rect) {}
  virtual void DoMouseHover() {}
  virtual void DoMouseLeave() {}

  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_bHover = 0;
  CToolTipCtrl m_ToolTip;
  const char* m_pszToolTip = nullptr;
  int m_bToolTipEnable = 0;
  int m_bInit = 0;
  // The button type the window had before it was made owner-drawn.
  UINT m_nOrigType = 0;
};

class ZYCONTROLS_API CTextBtn : public CCustomButtonBase {
  DECLARE_DYNAMIC(CTextBtn)

 public:
  CTextBtn();
  ~CTextBtn() override;
  // Normal, hover, pressed, disabled; none of the setters repaints.
  void SetTextColor(COLORREF normal, COLORREF hover, COLORREF down, COLORREF disable);
  void SetForeColor(COLORREF normal, COLORREF hover, COLORREF down, COLORREF disable);
  void SetFrameColor(COLORREF normal, COLORREF hover, COLORREF down, COLORREF disable);
  COLORREF SetBackColor(COLORREF color);
  void SetFont(HFONT font) { m_hFont = font; }
  void SetFont(CFont* font) { m_hFont = font ? static_cast<HFONT>(font->GetSafeHandle()) : nullptr; }
  void SetTextFormat(DWORD format) { m_nTextFormat = format; }
  COLORREF GetTextColor(int i) const { return m_clrText[i & 3]; }
  COLORREF GetForeColor(int i) const { return m_clrFore[i & 3]; }
  COLORREF GetFrameColor(int i) const { return m_clrFrame[i & 3]; }
  COLORREF GetBackColor() const { return m_clrBack; }
  HFONT GetTextFont() const { return m_hFont; }

 protected:
  void SetSysColorStyle();
  void SetSysFontStyle();
  void DoUpdateGDI() override;
  void DrawButton(CDC* dc, const CRect& rect, UINT state) override;
  void DrawBack(CDC* dc, const CRect& rect) override;
  // A theme mark image (radio 18, check 17) at the left, then the caption; the caption alone
  // (from x 0) without the element's rectangle, nothing at all without the image.
  void DrawMarkButton(CDC* dc, const CRect& rect, UINT state, int image, int element, int gap, COLORREF text);

  COLORREF m_clrBack;
  COLORREF m_clrFrame[4];
  COLORREF m_clrFore[4];
  COLORREF m_clrText[4];
  HFONT m_hFont;
  UINT m_nTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
};

class ZYCONTROLS_API CRadioBtn : public CTextBtn {
  DECLARE_DYNAMIC(CRadioBtn)

 public:
  CRadioBtn();
  ~CRadioBtn() override;
  int GetCheck() const { return m_nCheck; }
  // Clamped to 0 or 1; no repaint and no group logic.
  void SetCheck(int check) { m_nCheck = check < 0 ? 0 : (check > 1 ? 1 : check); }

 protected:
  void DrawButton(CDC* dc, const CRect& rect, UINT state) override;
  void DrawBack(CDC* dc, const CRect& rect) override;
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  int m_nGap = 4;
  int m_nCheck = 0;
};

// Keeps its own check state (0 clear, 1 set, 2 indeterminate) since an owner-drawn button
// holds none: BM_GETCHECK and BM_SETCHECK answer from it, and a click changes it as the
// button's original type would.
class ZYCONTROLS_API CCheckBtn : public CTextBtn {
  DECLARE_DYNAMIC(CCheckBtn)

 public:
  CCheckBtn();
  ~CCheckBtn() override;

 protected:
  void DrawButton(CDC* dc, const CRect& rect, UINT state) override;
  void DrawBack(CDC* dc, const CRect& rect) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Clicked();

  int m_nGap = 2;
  int m_nCheck = 0;
};

class ZYCONTROLS_API CPicBtn : public CCustomButtonBase {
  DECLARE_DYNAMIC(CPicBtn)

 public:
  CPicBtn();
  ~CPicBtn() override;
  // Not owned.
  void SetBackBmp(HBITMAP bitmap, const POINT* offset);
  void SetButtonBmp(HBITMAP bitmap) { m_hButtonBmp = bitmap; }
  HBITMAP GetButtonBmp() const { return m_hButtonBmp; }

 protected:
  void DrawButton(CDC* dc, const CRect& rect, UINT state) override;
  void DrawBack(CDC* dc, const CRect& rect) override;

  HBITMAP m_hBackBmp = nullptr;
  POINT m_ptBack{0, 0};
  HBITMAP m_hButtonBmp = nullptr;
};

}  // namespace ZYNS
