/*
 * Filters typed characters in an edit before the control sees them. OnChar asks IsCharAllowed,
 * which reads the current text and selection, applies the rule of the filter mode and then the
 * length limit; only an accepted character goes on to the control through Default. Text changes
 * are reflected back to the edit, which posts a notice to its parent.
 */
#include "FilterEdit.h"

#include "PriceEdit.h"

BEGIN_MESSAGE_MAP(CFilterEdit, ZYNS::CBaseEdit)
ON_WM_CHAR()
ON_CONTROL_REFLECT(EN_CHANGE, OnEnChange)
END_MESSAGE_MAP()

void CFilterEdit::SetNumberLimit(int integerDigits, int decimals, bool noContextMenu) {
  m_nMode = FILTER_FLOAT;
  m_nIntDigits = integerDigits;
  m_nDecimals = decimals;
  m_bNoContextMenu = noContextMenu ? TRUE : FALSE;
}

BOOL CFilterEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_RBUTTONDOWN && m_bNoContextMenu) return TRUE;
  if (msg->wParam == 0x56 && ::GetKeyState(VK_CONTROL) < 0) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

static bool IsDigit(UINT ch) { return ch >= '0' && ch <= '9'; }

bool CFilterEdit::IsFloatAllowed(UINT ch, const CString& text, int start, int end) const {
  const int len = text.GetLength();
  const int dot = text.Find('.');
  // A point needs something before it and may leave at most m_nDecimals characters behind it. With
  // 2 decimals, "1234" accepts it at position 2 (4 - 2 = 2, giving "12.34") but not at position 1.
  if (ch == '.') return dot < 0 && start != 0 && len - start <= m_nDecimals;
  if (ch == '-') return start == 0 && text.Find('-') < 0;
  if (!IsDigit(ch)) return false;
  const int point = dot < 0 ? len : dot;
  // A caret directly before the point still counts as the integer part. With 2 integer digits,
  // "12.3" refuses a digit at position 2 unless a selection is being replaced.
  if (start <= point) {
    const int intLen = point;
    // Nothing may follow a leading zero in the integer part: "0" refuses a 5, while "0." takes it
    // as a decimal.
    if (start > 0 && intLen > 0 && text[0] == '0') return false;
    return !(intLen >= m_nIntDigits && start == end);
  }
  return len - point - 1 < m_nDecimals;
}

bool CFilterEdit::IsModeAllowed(UINT ch, const CString& text, int start, int end) const {
  switch (m_nMode) {
    case FILTER_DIGIT: return IsDigit(ch);
    case FILTER_INT:
      if (!IsDigit(ch)) return false;
      if (start > 0 && !text.IsEmpty() && text[0] == '0') return false;
      return !(text.GetLength() >= m_nIntDigits && start == end);
    case FILTER_FLOAT: return IsFloatAllowed(ch, text, start, end);
    case FILTER_ALNUM: return IsDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    default: return false;
  }
}

bool CFilterEdit::IsCharAllowed(UINT ch) {
  if (ch == VK_BACK) return true;
  CString text;
  GetWindowText(text);
  int start = 0, end = 0;
  GetSel(start, end);
  if (m_nMode != FILTER_ANY && !IsModeAllowed(ch, text, start, end)) return false;
  // A full field still accepts a character that replaces a selection, since the text does not grow
  // then.
  return m_nMaxLength == -1 || text.GetLength() < m_nMaxLength || start != end;
}

void CFilterEdit::OnChar(UINT ch, UINT, UINT) {
  if (IsCharAllowed(ch)) Default();
}

void CFilterEdit::OnEnChange() {
  if (HWND parent = ::GetParent(m_hWnd)) ::PostMessageA(parent, WM_PRICE_EDIT_CHANGE, 0, 0);
}

BEGIN_MESSAGE_MAP(CMyFilterEdit, CFilterEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CMyFilterEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  // Codes 3, 22 and 24 are Ctrl+C, Ctrl+V and Ctrl+X, which the digit and letter tests would drop.
  if (ch == 3 || ch == 22 || ch == 24) Default();
  else CFilterEdit::OnChar(ch, repeat, flags);
}
