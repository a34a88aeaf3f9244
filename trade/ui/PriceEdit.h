// The numeric input rule, the price edit that filters, overtypes, zero-fills, pastes and
// formats by it, and the "ScrollEditEx" composite of a price edit and a spin button that
// steps the value and relays the edit's change notice (message 0x0300). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseEdit.h"
#include "ControlFocus.h"
#include "CustomBorder.h"
#include "GuiColorButton.h"
#include "InsInfo.h"
#include "QtCommon.h"
#include "ZYTradeDef.h"

// The change notice the price edits post (the edit-change code used as a window message):
// wParam 0 the text changed, 1 the user changed the value.
enum : UINT { WM_PRICE_EDIT_CHANGE = 0x0300 };

class ZYTRADE_API CNumCommn {
 public:
  // Which limits apply.
  enum MinMaxType { MIN_ONLY = 0, MAX_ONLY = 1, NO_LIMIT = 2, MIN_MAX = 3 };
  CNumCommn() = default;
  ~CNumCommn() = default;
  CNumCommn& operator=(const CNumCommn& other) = default;
  void SetMinMax(MinMaxType rule, double minimum, double maximum);

  int IsIntMode() const { return m_nIntMode; }
  MinMaxType GetRule() const { return m_eRule; }
  double GetMin() const { return m_dMin; }
  double GetMax() const { return m_dMax; }
  double GetStep() const { return m_dStep; }
  short GetDecimals() const { return m_nDecimals; }

 protected:
  bool IsValidateMin(double x) const { return x >= m_dMin; }
  bool IsValidateMax(double x) const { return x <= m_dMax; }
  // The rule's test: 3 both limits, 0 the minimum, 1 the maximum, any other value true.
  bool IsInMinMax(double x) const;
  // No minimum applies (rules 1 and 2) or the minimum is below 0.
  bool IsSupportNegative() const;
  static bool IsDoubleZero(double x) { return x < 1e-10 && x > -1e-10; }

  int m_nIntMode = 1;
  MinMaxType m_eRule = NO_LIMIT;
  double m_dMin = 0;
  double m_dMax = 0;
  double m_dStep = 0;
  short m_nDecimals = 1;
};

class ZYTRADE_API CPriceEdit : public ZYNS::CBaseEdit, public CNumCommn {
 public:
  CPriceEdit();
  ~CPriceEdit() override;

  void IniInt(MinMaxType rule, double step, double minimum, double maximum);
  // A step within 1e-10 of zero becomes 10 to the power of minus decimals.
  void IniFloat(MinMaxType rule, short decimals, double step, double minimum, double maximum);
  void SetText(double value);
  // "%d" of the value truncated toward zero in integer mode, else "%.<decimals>f".
  CString GetFormatValue(double value) const;
  void SetDefaultSelCount(short count) { m_nDefaultSel = count; }
  short GetDefaultSelCount() const { return m_nDefaultSel; }
  // Length N: the last N characters selected; 0: the focus and the whole text.
  void SetDefaultSel();
  // value = the text's number + steps x step; the rule's test of that value.
  bool IsValidate(double& value, int steps);
  void SetMagnitudeRounding(bool on) { m_bMagnitude = on; }
  bool GetMagnitudeRounding() const { return m_bMagnitude; }
  void SetZeroFill(bool on) { m_bZeroFill = on; }
  bool GetZeroFill() const { return m_bZeroFill; }
  BOOL PreTranslateMessage(MSG* msg) override { return CWnd::PreTranslateMessage(msg); }

  // The decision for a typed character: 1 let the edit insert it, 0 the text was set here,
  // -1 refused. Reads and may change the window's text and caret.
  int DecideChar(UINT ch);

 protected:
  bool IsValidate(double value) const { return IsInMinMax(value); }
  double GetAjustValue(double value, bool isMin) const;
  bool IsCorrectFormat(const CString& text) const;
  bool IsBaseValidate(UINT ch) const;
  static bool IsNumber(UINT ch) { return ch >= '0' && ch <= '9'; }
  int IsFloatInputValidate(UINT ch);
  int IsIntInputValidate(UINT) { return -1; }
  bool IsTextValidate(const CString&) const { return true; }
  bool HandleAddChar(const CString& candidate) const;
  bool HandleReplaceChar(const CString& text, UINT ch, int start);
  int HandleReplaceChar(const CString& text);
  static CString GetClipboardText(HWND owner);
  CString GetFormatStr() const;
  void PostToParent(WPARAM wParam);

  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnKillFocus(CWnd* newWnd);
  afx_msg void OnEnChange();
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  bool m_bFirstClick = false;
  short m_nDefaultSel = 3;
  bool m_bMagnitude = false;
  bool m_bZeroFill = false;
};

class ZYTRADE_API CScrollEditEx : public CWnd, public ZYNS::CCustomBorder {
 public:
  enum { IDC_INNER_EDIT = 1234, IDC_SPIN = 235799 };
  CScrollEditEx();
  ~CScrollEditEx() override;

  void IniInt(CNumCommn::MinMaxType rule, short selCount, double step, double minimum, double maximum, bool zeroFill);
  // The default selection also covers the point when selCount exceeds the decimals.
  void IniFloat(CNumCommn::MinMaxType rule, short decimals, double step, short selCount, double minimum,
                double maximum, bool zeroFill);
  // Magnitude rounding on for a later IniInt or IniFloat (the argument is not looked at).
  void IniProperty(bool on);
  // Creates the inner edit and the spin button once; later calls only take the text colour.
  void CreateControl();
  void SetText(double value) { m_edit.SetText(value); }
  void SetText(const CString& text, bool format);
  CString GetText() const;
  double GetValue() const;
  CString GetFormatValue(double value) const { return m_edit.GetFormatValue(value); }
  void SetFocus();
  void Enable(bool enable);
  int IsEnable() const;
  void SetFont(CFont* font);
  void SetBkgndColor(COLORREF color);
  void SetTextColor(COLORREF color);
  virtual void SetColorStyle();
  void SetRelatedWnd(CWnd* wnd) { m_pRelated = wnd; }
  // The inner edit at the end of the dialog's chain, stopping for Tab and Enter.
  void SetFocusMgr(ZYNS::CControlFocus* focus);
  void InitCtrl(HWND ctrl) override;

  // Decimals and step from the instrument's tick (global_func::InitPriceEdit).
  void InitPriceFormat(const InsInfo& ins);
  // The order price of the quotation for the side (1 buy, 2 sell).
  void SetQuotePrice(const QtCommon& qt, int direction);
  // The same with the cached quotation of the instrument (all zero when none is cached).
  void SetInstQuotePrice(const InsInfo& ins, int direction);
  void SetValue(double value) { SetText(value); }

  CPriceEdit& GetEdit() { return m_edit; }
  CBaseSpinButtonCtrl& GetSpin() { return m_spin; }
  COLORREF GetTextColor() const { return m_clrText; }
  COLORREF GetBkgndColor() const { return m_clrBk; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  static void RegisterWndClass();
  // Posts 0x0300 (wParam, this) to the parent and (value, second) to the related window.
  void SendMsgToParent(WPARAM wParam, LPARAM second);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg LRESULT OnTextChange(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type);
  afx_msg void OnSetFocus(CWnd* oldWnd);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnUpdateColor(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CPriceEdit m_edit;
  CBaseSpinButtonCtrl m_spin;
  CFont m_font;
  COLORREF m_clrText = 0x000000;
  COLORREF m_clrBk = 0xFFFFFF;
  HBRUSH m_hBkBrush;
  CWnd* m_pRelated = nullptr;
};
