// The order entry's rows of drawn radio buttons: trade kind ("TradeTypeCtrl"), open/close
// ("KPCtrl") and buy/sell ("BSCtrl"), each keeping exactly one button marked, moving the focus
// with the arrow keys and telling its parent the chosen value; and their themed forms with
// the language texts. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "ControlFocus.h"
#include "CustomButton.h"
#include "ZYTradeDef.h"

typedef int KPFLAG;  // 3 deferred / open, 4 close, 5 close today, 8 delivery, 9 neutral; 0 none
typedef int BSFLAG;  // 1 buy, 2 sell; 0 none

// Messages to the parent: wParam the selector, lParam the chosen value.
enum : UINT { WM_BS_CHANGE = 2025, WM_KP_CHANGE = 2026, WM_TRADE_TYPE_CHANGE = 2027 };

// The row all three selectors share: buttons 1001 up, their marks, colours, fonts, layout,
// focus and arrow keys.
class ZYTRADE_API CRadioRowCtrl : public CWnd {
 public:
  enum { FIRST_ID = 1001 };
  void SetFocusMgr(ZYNS::CControlFocus* focus);
  void SetColor(COLORREF back, COLORREF text);
  void SetFont(CFont* normal, CFont* selected);
  ZYNS::CRadioBtn& GetButton(int index) { return m_btn[index]; }
  int GetButtonCount() const { return m_nCount; }
  // The index of the first marked button, -1 when none.
  int GetCheckedIndex() const;
  COLORREF GetBackColor() const { return m_clrBack; }
  COLORREF GetTextColor() const { return m_clrText; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  CRadioRowCtrl(const char* className, int count, const int* values, const char* const* captions);
  ~CRadioRowCtrl() override;
  void CreateButtons();
  void SetTexts(const char* const* texts);
  void SetFonts(HFONT normal, HFONT selected);
  // Marks the button of the value (none for an unknown value), clears the others, sets the
  // fonts and repaints them.
  void MarkValue(int value);
  int CheckedValue() const;
  int IndexOf(int value) const;
  // Columns of equal width; with lastTakesRest the last button runs to the right edge.
  void Layout(int columns, bool lastTakesRest);
  virtual void MoveCtrl() = 0;
  // The button the arrow key moves the focus to from the marked one, -1 for none.
  virtual int KeyTarget(int checked, bool left) const;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  ZYNS::CRadioBtn m_btn[3];
  int m_nCount;
  const int* m_pValues;
  const char* const* m_pCaptions;
  COLORREF m_clrBack;
  COLORREF m_clrText;
  HBRUSH m_hBrush;
  HFONT m_hNormal = nullptr;
  HFONT m_hSelected = nullptr;
  bool m_bShown[3] = {true, true, true};
  bool m_bAutoSize = true;
  bool m_bPaintBack = true;  // the trade-kind row leaves its background to the class
};

class ZYTRADE_API CTradeTypeCtrl : public CRadioRowCtrl {
 public:
  CTradeTypeCtrl();
  void Init();
  void SetCtrlText(const char* deferred, const char* delivery, const char* neutral);
  void SetCtrlState(bool deferred, bool delivery, bool neutral);
  void InitAutoSize(bool on);
  void SetTradeFlag(KPFLAG flag);
  KPFLAG GetTradeFlag() const { return CheckedValue(); }
  void EnableCtrl(int enable);
  void EnableDDAandMACtrl(int enable);

 protected:
  void MoveCtrl() override { Layout(3, true); }
  int KeyTarget(int checked, bool left) const override;
  afx_msg void OnBtnClicked(UINT id);
  DECLARE_MESSAGE_MAP()
};

class ZYTRADE_API CKPCtrl : public CRadioRowCtrl {
 public:
  CKPCtrl();
  void Init();
  // The related window is shown and hidden together with the selector.
  void Init(CWnd* related);
  void SetCtrlText(const char* open, const char* close, const char* closeToday);
  void SetCtrlState(bool open, bool close, bool closeToday);
  void InitAutoSize(bool on);
  void SetMode(bool showCloseToday);
  bool GetMode() const { return m_bCloseToday; }
  void SetKPFlag(KPFLAG flag);
  KPFLAG GetKPFlag() const { return CheckedValue(); }
  void EnableCtrl(int enable);

 protected:
  void MoveCtrl() override { Layout(m_bAutoSize && !m_bCloseToday ? 2 : 3, true); }
  afx_msg void OnBtnClicked(UINT id);
  afx_msg LRESULT OnExchangeSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  bool m_bCloseToday = true;
  CWnd* m_pRelated = nullptr;
};

class ZYTRADE_API CBSCtrl : public CRadioRowCtrl {
 public:
  CBSCtrl();
  void Init();
  void SetCtrlText(const char* buy, const char* sell);
  // Stores the value, marks its button and takes the focus.
  void SetBSFlag(BSFLAG flag);
  BSFLAG GetBSFlag() const { return m_nBS; }
  void SetRelateWnd(CWnd* wnd) { m_pRelated = wnd; }

 protected:
  void MoveCtrl() override { Layout(3, false); }
  afx_msg void OnBtnClicked(UINT id);
  afx_msg LRESULT OnOppositeSide(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CWnd* m_pRelated = nullptr;
  BSFLAG m_nBS = 0;
};

// The themed selectors the order entry constructs: theme colours 0 and 1, theme font 0, the
// language texts, close today hidden, following update_style.
class ZYTRADE_API CMyTradeTypeCtrl : public CTradeTypeCtrl {
 public:
  void SetColorStyle();
  void SetFontStyle();

 protected:
  void PreSubclassWindow() override;
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class ZYTRADE_API CMyKPCtrl : public CKPCtrl {
 public:
  void SetColorStyle();
  void SetFontStyle();

 protected:
  void PreSubclassWindow() override;
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class ZYTRADE_API CMyBSCtrl : public CBSCtrl {
 public:
  void SetColorStyle();
  void SetFontStyle();

 protected:
  void PreSubclassWindow() override;
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
