/*
 * Provides a number edit that filters typing by limits and format, and a control that joins it to
 * a spin button. A key goes through DecideChar, which lets the edit process it, changes the text
 * itself or drops it. The edit then posts WM_PRICE_EDIT_CHANGE, with wParam 1 for a key or paste
 * and 0 for a text change, and the joint control relays it to its parent and a related window.
 * Spin presses arrive as WM_VSCROLL and move the value by one step. The joint control needs its
 * own window before IniInt or IniFloat can create the children.
 */
#include "PriceEdit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "QuotationMgr.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

// ---- CNumCommn -----------------------------------------------------------------------------

void CNumCommn::SetMinMax(MinMaxType rule, double minimum, double maximum) {
  m_eRule = rule;
  m_dMin = minimum;
  m_dMax = maximum;
}

bool CNumCommn::IsInMinMax(double x) const {
  switch (m_eRule) {
    case MIN_MAX: return IsValidateMin(x) && IsValidateMax(x);
    case MIN_ONLY: return IsValidateMin(x);
    case MAX_ONLY: return IsValidateMax(x);
    default: return true;
  }
}

// Decides whether a minus sign may be typed: yes when the rule sets no lower limit, or when the
// lower limit is below 0.
bool CNumCommn::IsSupportNegative() const { return m_eRule == MAX_ONLY || m_eRule == NO_LIMIT || m_dMin < 0; }

// ---- CPriceEdit ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPriceEdit, ZYNS::CBaseEdit)
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(EN_CHANGE, OnEnChange)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPriceEdit::CPriceEdit() { m_nDecimals = 5; }

CPriceEdit::~CPriceEdit() = default;

// Widens a positive limit to its leading digit by rewriting the characters after the first, the
// point excepted. 123.45 prints as "123.450000" and gives 100 as a minimum and 199.999999 as a
// maximum. The buffer is ample: the largest double has 309 digits before the point in %f form.
double CPriceEdit::GetAjustValue(double value, bool isMin) const {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  for (char* p = text + 1; *p; ++p)
    if (*p != '.') *p = isMin ? '0' : '9';
  return std::atof(text);
}

void CPriceEdit::IniInt(MinMaxType rule, double step, double minimum, double maximum) {
  m_nIntMode = 1;
  m_dStep = step;
  if (m_bMagnitude) minimum = GetAjustValue(minimum, true), maximum = GetAjustValue(maximum, false);
  SetMinMax(rule, minimum, maximum);
}

void CPriceEdit::IniFloat(MinMaxType rule, short decimals, double step, double minimum, double maximum) {
  m_nIntMode = 0;
  if (m_bMagnitude) minimum = GetAjustValue(minimum, true), maximum = GetAjustValue(maximum, false);
  SetMinMax(rule, minimum, maximum);
  m_nDecimals = decimals;
  // A zero step means one unit of the last decimal: with 2 decimals, 1 is divided by 10 twice and
  // gives 0.01.
  if (IsDoubleZero(step)) {
    step = 1;
    for (short i = 0; i < decimals; ++i) step /= 10;
  }
  m_dStep = step;
}

CString CPriceEdit::GetFormatStr() const {
  CString f;
  // "%%" yields a literal percent sign, so 2 decimals make "%.2f".
  f.Format("%%.%df", static_cast<int>(m_nDecimals));
  return f;
}

// Whole-number mode cuts toward zero, so 12.9 shows as "12"; otherwise printf rounds to the set
// decimals.
CString CPriceEdit::GetFormatValue(double value) const {
  CString out;
  if (m_nIntMode) {
    // Out-of-range values (NaN, beyond int) show as 0 rather than an undefined conversion.
    long long v = std::isfinite(value) && std::fabs(value) < 2147483648.0 ? static_cast<long long>(value) : 0;
    out.Format("%d", static_cast<int>(v));
  } else {
    out.Format(GetFormatStr(), value);
  }
  return out;
}

void CPriceEdit::SetText(double value) {
  if (::IsWindow(m_hWnd)) SetWindowText(GetFormatValue(value));
}

void CPriceEdit::SetDefaultSel() {
  if (!::IsWindow(m_hWnd)) return;
  if (m_nDefaultSel != 0) {
    int len = GetWindowTextLength();
    // Selects the last m_nDefaultSel characters: 2 of "12.345" gives start 4 and selects "45". A
    // count longer than the text selects it all.
    int start = len - m_nDefaultSel;
    SetSel(start < 0 ? 0 : start, len);
  } else {
    CWnd::SetFocus();
    SetSel(0, -1);
  }
}

// Writes the stepped value to the caller even when the check fails, so use it just on true. Text
// "12.5" with step 0.5 and steps -1 gives 12.
bool CPriceEdit::IsValidate(double& value, int steps) {
  CString text;
  GetWindowText(text);
  value = std::atof(text) + steps * m_dStep;
  return IsValidate(value);
}

bool CPriceEdit::IsCorrectFormat(const CString& text) const {
  const int len = text.GetLength();
  // Refuses a leading zero such as "05" but lets "0" and "0.5" through.
  if (len >= 2 && text[0] == '0' && text[1] != '.') return false;
  if (!m_nIntMode) {
    int dot = text.Find('.');
    // For "1.234" the length is 5 and the point is at 1, which leaves 3 decimals.
    int decimals = dot < 0 ? 0 : len - dot - 1;
    if (decimals > m_nDecimals) return false;
  }
  return true;
}

bool CPriceEdit::IsBaseValidate(UINT ch) const {
  if (IsNumber(ch)) return true;
  if (ch == '.') return !m_nIntMode;
  if (ch == '-') return IsSupportNegative();
  return false;
}

bool CPriceEdit::HandleAddChar(const CString& candidate) const {
  return IsInMinMax(std::atof(candidate)) && IsCorrectFormat(candidate);
}

// Overtypes one character instead of inserting, stepping over the point: a 9 typed at position 2
// of "12.34" gives "12.94" with the caret at 4. False leaves the text untouched.
bool CPriceEdit::HandleReplaceChar(const CString& text, UINT ch, int start) {
  const int len = text.GetLength();
  if (start >= len) return false;
  if (!m_nIntMode && text[start] == '.') ++start;
  // The point was the last character: there is nothing after it to overtype.
  if (start >= len) return false;
  CString copy = text;
  copy.SetAt(start, static_cast<char>(ch));
  if (!IsInMinMax(std::atof(copy))) return false;
  SetWindowText(copy);
  SetSel(start + 1, start + 1);
  return true;
}

// Zero-fill backspace: the selection (or the character before the caret) becomes zeros.
int CPriceEdit::HandleReplaceChar(const CString& text) {
  // Text that already fails the check gets an ordinary backspace, so the user can still clear it.
  if (!IsValidate(std::atof(text))) return 1;
  int start = 0, end = 0;
  GetSel(start, end);
  CString copy = text;
  int caret = start;
  if (start != end) {
    // With characters 1 to 4 of "123.45" selected, the result is "100.05": the point stays and the
    // length does not change.
    for (int i = start; i < end && i < copy.GetLength(); ++i)
      if (copy[i] != '.') copy.SetAt(i, '0');
  } else {
    if (start <= 0) return -1;
    int at = start - 1;
    // With the caret just after the point, the digit before the point is cleared: "12.34" with the
    // caret at 3 becomes "10.34" and the caret moves to 1.
    if (at < copy.GetLength() && copy[at] == '.') --at;
    // A point as the first character has nothing before it to write.
    if (at < 0 || at >= copy.GetLength()) return -1;
    copy.SetAt(at, '0');
    caret = at;
  }
  // A result that fails the check is given up and the key is dropped, so the old text stays.
  if (!IsValidate(std::atof(copy))) return -1;
  SetWindowText(copy);
  SetSel(caret, caret);
  return 0;
}

// Returns 1 to let the edit insert the character, 0 when the text was already overtyped here, and
// -1 to drop the key. The point and the minus sign are judged by position and presence alone. A
// digit is tried as an insertion first, then as an overtype: with limits 100 to 999, a 9 typed at
// position 1 of "150" would make 1950, so the text becomes "190".
int CPriceEdit::IsFloatInputValidate(UINT ch) {
  if (!IsBaseValidate(ch)) return -1;
  CString text;
  GetWindowText(text);
  int start = 0, end = 0;
  GetSel(start, end);
  if (ch == '.') return start != 0 && text.Find('.') < 0 ? 1 : -1;
  if (ch == '-') return start == 0 && text.Find('-') < 0 ? 1 : -1;
  CString candidate = text.Left(start) + static_cast<char>(ch) + text.Mid(end);
  if (HandleAddChar(candidate)) return 1;
  if (HandleReplaceChar(text, ch, start)) return 0;
  // Lets a number grow into its range. With limits 100 to 999 and an empty box, "1" is out of
  // range, but so is the present value 0, so the digit is let in. Once the present text is in
  // range, such a digit is dropped.
  if (IsInMinMax(std::atof(text))) return -1;
  return IsCorrectFormat(candidate) ? 1 : -1;
}

int CPriceEdit::DecideChar(UINT ch) {
  if (ch == VK_BACK) {
    if (!m_bZeroFill) return 1;
    CString text;
    GetWindowText(text);
    return HandleReplaceChar(text);
  }
  return IsFloatInputValidate(ch);
}

// Posted, so the parent handles it after the current key or change has been dealt with.
void CPriceEdit::PostToParent(WPARAM wParam) {
  HWND parent = ::GetParent(m_hWnd);
  if (parent) ::PostMessageA(parent, WM_PRICE_EDIT_CHANGE, wParam, 0);
}

void CPriceEdit::OnChar(UINT ch, UINT, UINT) {
  int r = DecideChar(ch);
  if (r == 1) Default();
  if (r >= 0) PostToParent(1);
}

// Empty when the clipboard can't be opened, has no CF_TEXT or can't be locked. The text is copied
// before the unlock, and the handle is not freed because the clipboard owns it.
CString CPriceEdit::GetClipboardText(HWND owner) {
  CString out;
  if (!::OpenClipboard(owner)) return out;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
      out = p;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return out;
}

LRESULT CPriceEdit::OnPaste(WPARAM, LPARAM) {
  double v = std::atof(GetClipboardText(m_hWnd));
  // A paste replaces the whole text and falls back to the minimum: with limits 1 to 10, "50"
  // becomes 1. Text with no leading number reads as 0 and goes through the same test.
  if (!IsInMinMax(v)) v = m_dMin;
  SetWindowText(GetFormatValue(v));
  PostToParent(1);
  return 0;
}

void CPriceEdit::OnLButtonDown(UINT, CPoint) { Default(); }

void CPriceEdit::OnKillFocus(CWnd* newWnd) {
  ZYNS::CBaseEdit::OnKillFocus(newWnd);
  m_bFirstClick = false;
}

void CPriceEdit::OnEnChange() { PostToParent(0); }

void CPriceEdit::OnLButtonUp(UINT, CPoint) {
  Default();
  // The first click after the box gains focus selects the default part; later clicks place the
  // caret as usual until OnKillFocus resets the flag. This waits for the button-up because the
  // press itself moves the caret.
  if (!m_bFirstClick) {
    m_bFirstClick = true;
    SetDefaultSel();
  }
}

// ---- CScrollEditEx -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CScrollEditEx, CWnd)
ON_WM_VSCROLL()
ON_MESSAGE(WM_PRICE_EDIT_CHANGE, OnTextChange)
ON_WM_CTLCOLOR()
ON_WM_SETFOCUS()
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(::update_style, OnUpdateColor)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CScrollEditEx::CScrollEditEx() : m_hBkBrush(::CreateSolidBrush(0xFFFFFF)) { RegisterWndClass(); }

CScrollEditEx::~CScrollEditEx() {
  if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
}

void CScrollEditEx::RegisterWndClass() { RegisterCustomCtrlClass("ScrollEditEx"); }

void CScrollEditEx::CreateControl() {
  if (!::IsWindow(m_hWnd)) return;
  ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
  m_clrText = GetThemeColor(1, m_clrText);
  // IniInt and IniFloat both come through here, so a repeated call must not create the children
  // again.
  if (::IsWindow(m_edit.m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  LOGFONTA lf{};
  lf.lfHeight = rc.Height() - 2;
  lf.lfWeight = 900;
  lf.lfOrientation = 900;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "Arial");
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&lf);
  m_edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_RIGHT, rc, this, IDC_INNER_EDIT);
  m_edit.CWnd::SetFont(&m_font);
  // UDS_AUTOBUDDY takes the previous window in z-order as buddy, so the edit has to be created
  // before the spin.
  m_spin.Create(WS_CHILD | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, CRect(0, 0, 0, 0), this, IDC_SPIN);
  m_spin.ShowWindow(SW_SHOW);
  // With the position resting at 0 in a range of -1 to 1, a press reports +1 or -1, which
  // OnVScroll reads as a number of steps.
  m_spin.SetRange(-1, 1);
  m_spin.SetPos(0);
  InitCtrl(m_hWnd);
}

void CScrollEditEx::InitCtrl(HWND ctrl) {
  ZYNS::CCustomBorder::InitCtrl(ctrl);
  // From here on a theme change reaches OnUpdateColor; OnDestroy ends the subscription.
  ZYNS::clibc_mgr.Subscribe(::update_style, m_hWnd);
  SetColorStyle();
}

void CScrollEditEx::IniInt(CNumCommn::MinMaxType rule, short selCount, double step, double minimum, double maximum,
                           bool zeroFill) {
  CreateControl();
  m_edit.IniInt(rule, step, minimum, maximum);
  m_edit.SetZeroFill(zeroFill);
  m_edit.SetDefaultSelCount(selCount);
}

void CScrollEditEx::IniFloat(CNumCommn::MinMaxType rule, short decimals, double step, short selCount, double minimum,
                             double maximum, bool zeroFill) {
  CreateControl();
  m_edit.IniFloat(rule, decimals, step, minimum, maximum);
  m_edit.SetZeroFill(zeroFill);
  // The count is in digits, so one is added when the selection crosses the point: with 2 decimals,
  // 3 digits of "12.34" need 4 characters, "2.34".
  m_edit.SetDefaultSelCount(selCount > decimals ? selCount + 1 : selCount);
}

// Call before IniInt or IniFloat: they widen the limits just when the flag is already set.
void CScrollEditEx::IniProperty(bool) { m_edit.SetMagnitudeRounding(true); }

void CScrollEditEx::SetText(const CString& text, bool format) {
  if (format) m_edit.SetText(std::atof(text));
  else if (::IsWindow(m_edit.m_hWnd)) m_edit.SetWindowText(text);
}

CString CScrollEditEx::GetText() const {
  CString text;
  if (::IsWindow(m_edit.m_hWnd)) m_edit.GetWindowText(text);
  return text;
}

// Empty text or a missing edit gives 0.
double CScrollEditEx::GetValue() const { return std::atof(GetText()); }

void CScrollEditEx::SetFocus() {
  if (!::IsWindow(m_edit.m_hWnd)) return;
  m_edit.CWnd::SetFocus();
  m_edit.SetDefaultSel();
}

void CScrollEditEx::Enable(bool enable) {
  if (::IsWindow(m_edit.m_hWnd)) m_edit.EnableWindow(enable);
  if (::IsWindow(m_spin.m_hWnd)) m_spin.EnableWindow(enable);
}

int CScrollEditEx::IsEnable() const { return ::IsWindow(m_edit.m_hWnd) && m_edit.IsWindowEnabled() ? 1 : 0; }

void CScrollEditEx::SetFont(CFont* font) {
  if (::IsWindow(m_edit.m_hWnd) && font) m_edit.CWnd::SetFont(font, TRUE);
}

void CScrollEditEx::SetBkgndColor(COLORREF color) {
  m_clrBk = color;
  if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
  m_hBkBrush = ::CreateSolidBrush(color);
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
}

void CScrollEditEx::SetTextColor(COLORREF color) {
  m_clrText = color;
  if (::IsWindow(m_hWnd)) Invalidate(TRUE);
}

void CScrollEditEx::SetColorStyle() {
  SetBackColor(GetThemeColor(0, GetBackColor()));
  SetBorderColor(GetThemeColor(6, GetBorderColor()));
  SetHighColor(GetThemeColor(0, GetHighColor()));
  SetDisableColor(GetThemeColor(8, GetDisableColor()));
  m_clrText = GetThemeColor(1, m_clrText);
  m_clrBk = GetThemeColor(0, m_clrBk);
  if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
  m_hBkBrush = ::CreateSolidBrush(m_clrBk);
  m_spin.SetBtnColor(GetThemeColor(9, 0xB16000));
  m_spin.SetArrowColor(GetThemeColor(11, 0xFFFFFF));
  m_spin.SetBackColor(GetThemeColor(0, ::GetSysColor(COLOR_BTNFACE)));
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CScrollEditEx::SetFocusMgr(ZYNS::CControlFocus* focus) {
  if (focus) focus->InsertCtrl(&m_edit, 3, nullptr);
}

void CScrollEditEx::InitPriceFormat(const InsInfo& ins) { global_func::InitPriceEdit(*this, ins); }

void CScrollEditEx::SetQuotePrice(const QtCommon& qt, int direction) { SetText(qt.GetPrice(direction)); }

void CScrollEditEx::SetInstQuotePrice(const InsInfo& ins, int direction) {
  QtCommon qt;
  qt.insInfo = ins;
  if (!gQuotationMgr.GetQuotation(qt)) {
    // Starts again from a blank quotation, so nothing a failed lookup wrote can be shown as a
    // price.
    qt = QtCommon();
    qt.insInfo = ins;
  }
  SetQuotePrice(qt, direction);
}

void CScrollEditEx::SendMsgToParent(WPARAM wParam, LPARAM second) {
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_PRICE_EDIT_CHANGE, wParam, reinterpret_cast<LPARAM>(this));
  if (m_pRelated && ::IsWindow(m_pRelated->m_hWnd)) {
    double v = GetValue();
    // The related window gets the value cut to a whole number, 12.7 as 12. NaN, infinity and
    // values too large for long long go as 0, since converting them is undefined.
    WPARAM whole = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<WPARAM>(static_cast<long long>(v)) : 0;
    m_pRelated->PostMessage(WM_PRICE_EDIT_CHANGE, whole, second);
  }
}

LRESULT CScrollEditEx::OnTextChange(WPARAM wParam, LPARAM) {
  SendMsgToParent(wParam, reinterpret_cast<LPARAM>(this));
  return 1;
}

void CScrollEditEx::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  if (code == SB_ENDSCROLL) return;
  double v = 0;
  // pos carries the sign of the press: "12.50" with step 0.01 and pos -1 becomes 12.49. A value
  // that fails the check leaves the text as it was, yet the notice below is still posted.
  if (m_edit.IsValidate(v, static_cast<int>(pos))) m_edit.SetText(v);
  m_edit.CWnd::SetFocus();
  m_edit.SetDefaultSel();
  // The 0 tells the related window that the spin was used; a text change passes this control's
  // address instead.
  SendMsgToParent(1, 0);
  // Back to the middle, or a second press the same way would find the spin at the end of its
  // range.
  if (::IsWindow(m_spin.m_hWnd)) m_spin.SetPos(0);
  Default();
}

BOOL CScrollEditEx::PreTranslateMessage(MSG* msg) {
  if (::IsWindow(m_spin.m_hWnd)) {
    // A press on the spin is taken over and not dispatched, so the spin itself doesn't see it; the
    // matching WM_VSCROLL is posted instead.
    if (msg->message == WM_LBUTTONDOWN && msg->hwnd == m_spin.m_hWnd) {
      CRect r;
      m_spin.GetWindowRect(&r);
      POINT pt{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
      ::ClientToScreen(m_spin.m_hWnd, &pt);
      // The high word is the step and the low word the scroll code. On a spin from y 100 to 120
      // the middle is 110, so a press at 115 gives 0xFFFF, which is -1 as a short, and a press at
      // 105 gives 1.
      WPARAM wp = pt.y > (r.top + r.bottom) / 2 ? WPARAM(0xFFFF0001u) : WPARAM(0x00010000u);
      PostMessage(WM_VSCROLL, wp, reinterpret_cast<LPARAM>(m_spin.m_hWnd));
      return TRUE;
    }
    if (!m_spin.IsWindowVisible() && ::IsWindow(m_edit.m_hWnd) && m_edit.IsWindowVisible()) m_spin.ShowWindow(SW_SHOW);
  }
  return CWnd::PreTranslateMessage(msg);
}

HBRUSH CScrollEditEx::OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
  // The type is not tested, so a disabled edit, which Windows asks about as a static control, gets
  // the same colours.
  if (wnd && wnd->m_hWnd == m_edit.m_hWnd && ::IsWindow(m_edit.m_hWnd)) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(m_clrBk);
    dc->SetTextColor(m_clrText);
    // The control keeps ownership of this brush and frees it when the colour changes or the
    // control is destroyed.
    return m_hBkBrush;
  }
  return CWnd::OnCtlColor(dc, wnd, type);
}

void CScrollEditEx::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  if (::IsWindow(m_edit.m_hWnd)) m_edit.CWnd::SetFocus();
}

void CScrollEditEx::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Size messages can arrive before the children exist.
  if (!::IsWindow(m_edit.m_hWnd)) return;
  m_edit.MoveWindow(0, 0, cx, cy);
  if (::IsWindow(m_spin.m_hWnd)) {
    // Setting the buddy again after the move lets the right-aligned spin take its strip from the
    // edit's new rectangle.
    m_spin.SetBuddy(&m_edit);
    m_spin.ShowWindow(SW_SHOW);
  }
}

LRESULT CScrollEditEx::OnUpdateColor(WPARAM, LPARAM) {
  SetColorStyle();
  return 1;
}

void CScrollEditEx::OnDestroy() {
  m_edit.Release();
  Release();
  CWnd::OnDestroy();
  // The handle is still valid during WM_DESTROY, so this ends the subscription made in InitCtrl
  // for the same window.
  ZYNS::clibc_mgr.Unsubscribe(::update_style, m_hWnd);
}
