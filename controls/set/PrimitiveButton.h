// Windowless buttons: a four-state look (normal, hover, down, disabled) from the host's
// routed mouse messages, clicks to an event sink or posted as `button_click` to the owner
// window, and hover tips. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "BasicPrimitive.h"
#include "Primitive.h"
#include "TipsHandle.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// Declares a family of drawn buttons over one base that holds the tip text, the click sink and the
// virtual mouse and click hooks. The text button adds tables of colour pointers, indexed by the
// button state taken as an integer, and the menu, icon, image and check buttons build on it. The
// status element at the end derives from the base directly and supplies its own tips window.
// Colours, fonts and images are held as plain pointers that the text-based buttons do not release,
// so these objects must outlive the buttons using them.
class CButtonBase;
class CColorProperty;
class CFontProperty;
class CImageProperty;
class CTipsWndBase;
class CTitleTipsWnd;

// Both handlers have empty bodies, so a sink overrides just the one it needs.
class ZYCONTROLS_API IButtonEvent {
 public:
  virtual void DoButtonClicked(CButtonBase* button) {}
  virtual void DoButtonDClicked(CButtonBase* button) {}

 protected:
  // Protected and non-virtual: a sink cannot be deleted through an IButtonEvent pointer, which
  // leaves its lifetime with whoever created it.
  ~IButtonEvent() {}
};

// Style bit of the element's style word: the button shows hover tips.
enum : DWORD { em_button_tips_style = 4 };

class ZYCONTROLS_API CButtonBase : public CPrimitive, public CTipsHandle {
 public:
  // The values double as indexes into the four-entry colour tables of CTextButton, so they must
  // stay 0 to 3 and in this order.
  enum BUTTON_STAT { em_normal = 0, em_hover = 1, em_down = 2, em_disable = 3 };

  CButtonBase();
  CButtonBase(const CButtonBase& other);
  CButtonBase& operator=(const CButtonBase& other);
  ~CButtonBase() override;
  static CButtonBase* New();

  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoShowTips(TIPS_INFO& info) override;
  // Asks for the owner window at each call instead of keeping a handle, so the answer follows a
  // change of owner.
  HWND GetWnd() override { return GetOwnerWnd(); }

  virtual void OnMouseLeave();
  virtual void OnMouseHover();
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void DoLClicked();
  virtual void DoLDClicked();
  // CTextButton turns this result into a table index without a range check, so an override must
  // return one of the four enum values.
  virtual BUTTON_STAT GetButtonStat() const;
  // The tips window of this button; null: the shared one.
  virtual CTipsWndBase* GetTipInfoWnd() { return nullptr; }

  // Null is stored as an empty text. The setter does not touch a tip that is already open.
  void SetTipsText(const char* text) { m_strTips = text ? text : ""; }
  const CString& GetTipsText() const { return m_strTips; }
  // The sink is kept as a bare pointer; set null here before the sink is destroyed if the button
  // lives longer.
  void SetButtonEvent(IButtonEvent* sink) { m_pEvent = sink; }
  // Changes just the tips bit: a nonzero argument passes 0 to remove and 4 to add, zero passes 4
  // to remove and 0 to add.
  void SetTipsStyle(int on) { CPrimitive::ModifyStyle(on ? 0 : (int)em_button_tips_style, on ? (int)em_button_tips_style : 0, 0); }

 protected:
  void SendClickedNotify();
  void SendDClickedNotify();
  void Repaint() { Refresh(&GetRect()); }

  CString m_strTips;
  IButtonEvent* m_pEvent = nullptr;
};

// The inline setters only store their value and do not call Repaint(), so a caller that changes a
// visible button has to refresh it as well.
class ZYCONTROLS_API CTextButton : public CButtonBase {
 public:
  void Draw(CDC* pDC) override;

  void SetText(const char* text) { m_strText = text ? text : ""; }
  const CString& GetText() const { return m_strText; }
  // Replaces the whole DrawText format, so vertical centring and single line must be passed again
  // if they are still wanted.
  void SetTextFormat(UINT format) { m_uFormat = format; }
  void SetFont(const CFontProperty* font) { m_pFont = font; }
  HFONT GetFont() const;
  // Four colours each, in the order normal, hover, down, disabled.
  void SetTextColor(const CColorProperty* n, const CColorProperty* h, const CColorProperty* d, const CColorProperty* x);
  void SetBackColor(const CColorProperty* n, const CColorProperty* h, const CColorProperty* d, const CColorProperty* x);
  void SetFrameColor(const CColorProperty* n, const CColorProperty* h, const CColorProperty* d, const CColorProperty* x);
  void SetMargin(const CMargin& margin) { m_margin = margin; }

 protected:
  int GetStatIndex() const { return (int)GetButtonStat(); }
  void DrawBtnBack(CDC* pDC, const CRect& rect);
  void DrawBtnFrame(CDC* pDC, const CRect& rect);
  void DrawBtnText(CDC* pDC, const CRect& rect, int press_shift);

  UINT m_uFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  // All three tables start with null entries, and a colour stays null until its setter has run.
  const CColorProperty* m_pFrameColor[4] = {};
  const CColorProperty* m_pBackColor[4] = {};
  const CColorProperty* m_pTextColor[4] = {};
  const CFontProperty* m_pFont = nullptr;
  CMargin m_margin{5, 0, 5, 0};
  CString m_strText;
};

class ZYCONTROLS_API CMenuButton : public CTextButton {
 public:
  void Draw(CDC* pDC) override;
  // A plain member that stores text and value together and sends nothing to a window. In an ANSI
  // build the windows.h macro SetWindowText expands to this name, so calls written without the A
  // land here too.
  void SetWindowTextA(const char* text, UINT value) {
    SetText(text);
    m_uValue = value;
  }
  UINT GetValue() const { return m_uValue; }

  int m_nArrowWidth = 16;
  const CColorProperty* m_pArrowLineColor = nullptr;

 protected:
  void DrawDownArrow(CDC* pDC, const CRect& rect);

  UINT m_uValue = 0;
};

class ZYCONTROLS_API CIconButton : public CTextButton {
 public:
  // Leaves out DT_CENTER, so the text is left-aligned. It is assigned in the body because a member
  // of the base class cannot appear in the initializer list.
  CIconButton() { m_uFormat = DT_VCENTER | DT_SINGLELINE; }
  void Draw(CDC* pDC) override;
  void SetIcon(const CImageProperty* icon) { m_pIcon = icon; }

 protected:
  void DrawBtnIcon(CDC* pDC, const CRect& rect);

  const CImageProperty* m_pIcon = nullptr;
};

class ZYCONTROLS_API CImageButton : public CTextButton, public CAlphaPrimitive {
 public:
  static CImageButton* New();
  // Drawing goes through the virtual DrawBtnImage, so a derived button such as CCornerButton
  // replaces that one step and inherits Draw unchanged.
  void Draw(CDC* pDC) override { DrawBtnImage(pDC, GetRect()); }
  int DoRecalcSize(CSize& size) override { return RecalcSize(size); }
  void SetIcon(const CImageProperty* icon) { m_pIcon = icon; }
  // Puts one colour in all four state slots. This overload hides the four-colour one of the base,
  // which is then reached only with the CTextButton:: qualifier.
  void SetBackColor(const CColorProperty* color) { CTextButton::SetBackColor(color, color, color, color); }
  // The size of the strip's first cell; FALSE without icon (size untouched).
  BOOL RecalcSize(CSize& size);
  virtual void DrawBtnImage(CDC* pDC, const CRect& rect);

 protected:
  const CImageProperty* m_pIcon = nullptr;
};

class ZYCONTROLS_API CCornerButton : public CImageButton {
 public:
  void DrawBtnImage(CDC* pDC, const CRect& rect) override;
  // Pure virtual, so the class cannot be created itself; a derived button decides whether the
  // corner is shown.
  virtual BOOL IsShowCorner() = 0;
  void SetCornerColor(COLORREF color) { m_crCorner = color; }

 protected:
  void DrawCorner(CDC* pDC, const CRect& rect, int);

  COLORREF m_crCorner = RGB(255, 0, 0);
  int m_nCornerSize = 8;
};

class ZYCONTROLS_API CCheckButton : public CTextButton {
 public:
  enum E_CHECK_STAT { em_uncheck = 0, em_check = 1, em_third = 2 };
  CCheckButton();
  void Draw(CDC* pDC) override;
  void DoLClicked() override;
  // Reports TRUE whatever RecalcSize did, unlike CImageButton, which hands on the FALSE it gets
  // without an icon.
  int DoRecalcSize(CSize& size) override {
    RecalcSize(size);
    return TRUE;
  }
  E_CHECK_STAT GetCheck() const { return m_eCheck; }
  // Stores the state without a click notification or a repaint, so setting it from code does not
  // look like a user's click.
  void SetCheck(E_CHECK_STAT check) { m_eCheck = check; }
  void SetImage(const CImageProperty* image) { m_pCheckImage = image; }
  void RecalcSize(CSize& size);

 protected:
  void DrawBtnIcon(CDC* pDC, const CRect& rect, int element, int block);

  const CImageProperty* m_pCheckImage = nullptr;
  E_CHECK_STAT m_eCheck = em_uncheck;
  int m_nGap = 2;
};

class ZYCONTROLS_API CCommStatu : public CButtonBase {
 public:
  CCommStatu();
  ~CCommStatu() override;
  void Draw(CDC* pDC) override;
  void DoShowTips(TIPS_INFO& info) override;
  int DoRecalcSize(CSize& size) override { return ReSize(size); }
  // Replaces the base version, whose null result selects the shared tips window.
  CTipsWndBase* GetTipInfoWnd() override;

  void SetIcon(const CImageProperty* icon) { m_pIcon = icon; }
  // 3 is stored as 1; refreshes open tips with the new text.
  void SetCommState(int state, const char* tips);
  int GetCommState() const { return m_nCommState; }
  void SetTitle(const char* title);
  void SetTipsGdi(const CImageProperty* image);
  BOOL ReSize(CSize& size);

 protected:
  const CImageProperty* m_pIcon = nullptr;
  int m_nCommState = 2;
  CTitleTipsWnd* m_pTipsWnd = nullptr;
};

}  // namespace ZYNS
