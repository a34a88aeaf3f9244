/*
 * Provides a themed edit control and a derived one that checks its text against a configured rule.
 * Setters choose the mode, length and sign rule; typing is not filtered by them, as the text is
 * judged as a whole when the focus leaves. Invalid text is reported by message box or balloon tip,
 * depending on the mode bits. The last balloon's window and the open-box flag are shared by all
 * limited edits, so a report in one affects the others.
 */
#include "BaseEdit.h"

#include <cstring>
#include <string>
#include <vector>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"

namespace ZYNS {

// ---- CBaseEdit ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBaseEdit, CEdit)

BEGIN_MESSAGE_MAP(CBaseEdit, CEdit)
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

int CBaseEdit::DoIsFocus() { return m_hWnd && ::GetFocus() == m_hWnd ? 1 : 0; }

// A result of 1 means the window was fit to receive the focus and SetFocus was called, not that
// the focus was confirmed.
int CBaseEdit::DoSetFocus(BOOL set) {
  if (!set || !::IsWindow(m_hWnd) || !::IsWindowVisible(m_hWnd) || !::IsWindowEnabled(m_hWnd)) return 0;
  ::SetFocus(m_hWnd);
  return 1;
}

void CBaseEdit::InitCtrl(HWND ctrl) {
  CCustomBorder::InitCtrl(ctrl);
  clibc_mgr.Subscribe(::update_style, ctrl);
  SetColorStyle();
}

void CBaseEdit::SetColorStyle() {
  SetThemeColors();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

LRESULT CBaseEdit::OnUpdateStyle(WPARAM, LPARAM) {
  SetColorStyle();
  return 1;
}

void CBaseEdit::OnSetFocus(CWnd* pOldWnd) {
  CEdit::OnSetFocus(pOldWnd);
  FocusSwitchSet(TRUE);
}

void CBaseEdit::OnDestroy() {
  // Taken before the base handler so that the unsubscription has the handle whatever happens to
  // m_hWnd.
  HWND self = m_hWnd;
  CEdit::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
}

// ---- CLimitInputEdit ------------------------------------------------------------------------

HWND CLimitInputEdit::ms_hLastTipEdit = nullptr;
// Registered during static initialisation; the message map refers to this variable, so it must
// hold the id before messages are dispatched.
UINT CLimitInputEdit::ms_uMsgShowErrorInfo = ::RegisterWindowMessageA("CLimitInputEdit::ms_uMsgShowErrorInfo");
bool CLimitInputEdit::sm_bMsgBoxOpen = false;

IMPLEMENT_DYNAMIC(CLimitInputEdit, CBaseEdit)

BEGIN_MESSAGE_MAP(CLimitInputEdit, CBaseEdit)
ON_WM_CHAR()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_CONTEXTMENU()
ON_REGISTERED_MESSAGE(CLimitInputEdit::ms_uMsgShowErrorInfo, OnShowErrorInfo)
END_MESSAGE_MAP()

CLimitInputEdit::CLimitInputEdit() {
  SetMaxLen(-1, 0);
  SetDigitalInterval(0);
  SetAutoTips(1, 1);
  m_pTips = new CString[TIPS_COUNT];
}

CLimitInputEdit::~CLimitInputEdit() { delete[] m_pTips; }

BOOL CLimitInputEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  InitCtrl();
  return CEdit::Create(dwStyle, rect, pParentWnd, nID);
}

void CLimitInputEdit::PreSubclassWindow() {
  InitCtrl();
  CBaseEdit::PreSubclassWindow();
}

// This overload only fills the texts; unlike InitCtrl(HWND) it neither subscribes nor loads
// colours. It is called from several places, and the flag makes repeats do nothing.
void CLimitInputEdit::InitCtrl() {
  if (m_bTipsFilled) return;
  InitTipsString();
  m_bTipsFilled = 1;
}

void CLimitInputEdit::InitTipsString() {
  // Other methods pick these texts by index, so their order is fixed. Entries 2 to 4 follow the
  // digit, upper and lower case bits in GetErrorInfo; entry 9 is a format taking one number and
  // entry 10 one taking two.
  static const char* const texts[TIPS_COUNT] = {
      "整数", "浮点数", "数字字符", "英文大写", "英文小写", "标点符号", "不能使用右键菜单", "不能复制、粘贴",
      "允许输入：", "最大长度：%d", "整数位最大长度：%d，小数位最大长度：%d", "非法输入", "操作提示", "正"};
  for (int i = 0; i < TIPS_COUNT; ++i) m_pTips[i] = texts[i];
}

void CLimitInputEdit::SetMaxLen(int maxLength, int maxDecimals) {
  m_nMaxLen = maxLength;
  m_nMaxDecimals = maxDecimals;
}

void CLimitInputEdit::SetInt(int maxDigits, int signRule) {
  SetMode(0xF2, MODE_INT);
  SetMaxLen(maxDigits, 0);
  SetDigitalInterval(signRule);
}

void CLimitInputEdit::SetFloat(int maxDigits, int maxDecimals, int signRule) {
  SetMode(0xF1, MODE_FLOAT);
  SetMaxLen(maxDigits, maxDecimals);
  SetDigitalInterval(signRule);
}

// No sign rule is needed here, since it is consulted only in the integer and float modes.
void CLimitInputEdit::SetNum(int maxLength) {
  SetMode(0xE3, MODE_NUM);
  SetMaxLen(maxLength, 0);
}

void CLimitInputEdit::SetEn(int maxLength) {
  SetMode(0x93, MODE_UPPER | MODE_LOWER);
  SetMaxLen(maxLength, 0);
}

void CLimitInputEdit::SetEnNum(int maxLength) {
  SetMode(0x83, MODE_NUM | MODE_UPPER | MODE_LOWER);
  SetMaxLen(maxLength, 0);
}

void CLimitInputEdit::SetAutoTips(int on, int messageBox) {
  if (on)
    SetMode(MODE_MSGBOX, MODE_AUTO_TIPS | (messageBox ? UINT(MODE_MSGBOX) : 0u));
  else
    SetMode(MODE_AUTO_TIPS | MODE_MSGBOX, 0);
}

// ---- the rules ------------------------------------------------------------------------------

int CLimitInputEdit::IsInputValid(LPCSTR text) {
  // Null and empty text pass in every mode, so leaving the field blank is not reported. The
  // helpers below return 0 for empty text and rely on this check coming first.
  if (!text || !*text) return 1;
  const int n = static_cast<int>(strlen(text));
  int signs = 0, points = 0;
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    if (m_uMode & MODE_INT) {
      // A sign is accepted only as the first character, so "1-2" fails here.
      if (IsPlus(c) || IsMinus(c)) {
        if (i) return 0;
        ++signs;
      } else if (!IsNum(c)) {
        return 0;
      }
    } else if (m_uMode & MODE_FLOAT) {
      if (IsPlus(c) || IsMinus(c)) {
        if (i) return 0;
        ++signs;
      } else if (IsDecimal(c)) {
        // Rejects ".5" and "5."; "-.5" gets past this test and is refused by IsFloatLength, which
        // finds no digit before the point.
        if (i == 0 || i == n - 1) return 0;
        ++points;
      } else if (!IsNum(c)) {
        return 0;
      }
    } else if (!(m_uMode & MODE_TEXT)) {
      const bool ok = (IsNum(c) && (m_uMode & MODE_NUM)) || (IsUpper(c) && (m_uMode & MODE_UPPER)) ||
                      (IsLower(c) && (m_uMode & MODE_LOWER));
      if (!ok) return 0;
    }
  }
  if (signs > 1 || points > 1) return 0;
  if (m_uMode & MODE_INT) {
    if (!IsSignVaild(text)) return 0;
    // The sign does not count towards the limit: "-123" has length 4 but 3 digits and fits a
    // maximum of 3.
    const int digits = n - ((IsPlus(text[0]) || IsMinus(text[0])) ? 1 : 0);
    return digits <= m_nMaxLen ? 1 : 0;
  }
  if (m_uMode & MODE_FLOAT) return IsSignVaild(text) && IsFloatLength(text) ? 1 : 0;
  // The length is in bytes, so a double-byte character counts as two; -1 lifts the limit for these
  // modes.
  return m_nMaxLen == -1 || n <= m_nMaxLen ? 1 : 0;
}

int CLimitInputEdit::IsSignVaild(LPCSTR text) {
  if (!text || !*text) return 0;
  // Any other sign rule skips the checks below, including the one for leading zeros.
  if (m_nSign != 0 && m_nSign != 1) return 1;
  const int n = static_cast<int>(strlen(text));
  const bool integer = (m_uMode & MODE_INT) != 0;
  const char c = text[0];
  // An integer may be "0" but not "07". For floats, zeros before a point are judged in
  // IsFloatLength.
  if (IsNum(c)) return integer && n >= 2 && c == '0' ? 0 : 1;
  if (IsPlus(c) || IsMinus(c)) {
    // Rule 1 refuses a minus but still takes a plus. A lone sign fails under both rules, and "-0"
    // passes while "-05" does not.
    if (m_nSign == 1 && IsMinus(c)) return 0;
    if (n == 1) return 0;
    if (integer && n >= 3 && text[1] == '0') return 0;
    return 1;
  }
  return 0;
}

int CLimitInputEdit::IsFloatLength(LPCSTR text) {
  if (!text || !*text) return 0;
  const char* rest = text;
  // A first character that is no digit is taken for the sign, which holds because IsInputValid has
  // already refused everything else there.
  if (!IsNum(text[0])) {
    if (!text[1]) return 0;
    ++rest;
  }
  const int n = static_cast<int>(strlen(rest));
  const char* point = strchr(rest, '.');
  if (!point) return n <= m_nMaxLen ? 1 : 0;
  // With limits 3 and 2, "-12.34" leaves "12.34": 2 digits before the point and 5 - 2 - 1 = 2
  // after it, so it passes. A leading zero must stand alone before the point: "0.5" passes, "01.5"
  // does not.
  const int p = static_cast<int>(point - rest);
  if (p <= 0 || p >= n - 1) return 0;
  if (rest[0] == '0' && p != 1) return 0;
  return p <= m_nMaxLen && n - p - 1 <= m_nMaxDecimals ? 1 : 0;
}

// Appends to the caller's text without clearing it, so the caller starts with an empty string.
void CLimitInputEdit::GetErrorInfo(CString& text) {
  InitCtrl();
  CString line;
  if (m_uMode & MODE_TEXT) {
    if (m_nMaxLen > 0) {
      line.Format(m_pTips[9], m_nMaxLen);
      text += line;
    }
    return;
  }
  if (m_uMode & MODE_FLOAT) {
    text += m_pTips[8];
    if (m_nSign == 1) text += m_pTips[13];
    text += m_pTips[1];
    text += "\n";
    if (m_nMaxLen > 0) {
      line.Format(m_pTips[10], m_nMaxLen, m_nMaxDecimals);
      text += line;
    }
    return;
  }
  text += m_pTips[8];
  if (m_uMode & MODE_INT) {
    if (m_nSign == 1) text += m_pTips[13];
    text += m_pTips[0];
  } else {
    CString classes;
    const UINT bits[] = {MODE_NUM, MODE_UPPER, MODE_LOWER};
    for (int i = 0; i < 3; ++i)
      if (m_uMode & bits[i]) classes += m_pTips[2 + i] + CString("、");
    // The separator takes more than one byte, so its full byte length is cut; removing a single
    // byte would leave a broken character.
    if (!classes.IsEmpty()) classes = classes.Left(classes.GetLength() - static_cast<int>(strlen("、")));
    text += classes;
  }
  if (m_nMaxLen > 0) {
    line.Format(m_pTips[9], m_nMaxLen);
    text += "\n";
    text += line;
  }
}

// ---- checking and reporting -----------------------------------------------------------------

int CLimitInputEdit::CheckInputValid() {
  if (!::IsWindow(m_hWnd) || !::IsWindowVisible(m_hWnd)) return 1;
  // Climbs to the nearest popup or the outermost parent. If that is not the foreground window, as
  // when the user has switched to another program, the text is not checked.
  HWND outer = m_hWnd;
  while (outer && !(::GetWindowLongA(outer, GWL_STYLE) & WS_POPUP) && ::GetParent(outer)) outer = ::GetParent(outer);
  HWND foreground = ::GetForegroundWindow();
  if (!outer || !foreground || outer != foreground) return 1;
  CString text;
  GetWindowText(text);
  if (IsInputValid(text)) return 1;
  HandShowErrorInfo();
  return 0;
}

BOOL CLimitInputEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The loss of focus is processed normally first; the check follows and leaves the returned value
  // alone.
  BOOL handled = CBaseEdit::OnWndMsg(message, wParam, lParam, pResult);
  if (message == WM_KILLFOCUS) OnEnKillfocus();
  return handled;
}

void CLimitInputEdit::OnEnKillfocus() {
  if (m_uMode & MODE_AUTO_TIPS) CheckInputValid();
}

LRESULT CLimitInputEdit::OnShowErrorInfo(WPARAM, LPARAM) {
  InitCtrl();
  CString text;
  GetErrorInfo(text);
  if (m_uMode & MODE_MSGBOX)
    ShowTipsInfoMsgBox(m_pTips[11], text);
  else
    ShowBalloonTip(m_pTips[11], text, 2);
  // Selects the whole text so that the next typing replaces it.
  SetSel(0, -1, FALSE);
  return 0;
}

void CLimitInputEdit::HideBalloonTip() {
  // The tip may belong to another edit that has since been destroyed, hence the window test.
  if (ms_hLastTipEdit && ::IsWindow(ms_hLastTipEdit)) ::SendMessageA(ms_hLastTipEdit, EM_HIDEBALLOONTIP, 0, 0);
  ms_hLastTipEdit = nullptr;
}

void CLimitInputEdit::ShowBalloonTip(LPCSTR title, LPCSTR text, int icon) {
  HideBalloonTip();
  auto wide = [](LPCSTR s) {
    // The balloon takes wide strings. The first call gives the size including the terminator; if
    // it fails, the buffer is one zero character, an empty string.
    int n = ::MultiByteToWideChar(CP_ACP, 0, s ? s : "", -1, nullptr, 0);
    std::vector<WCHAR> w(n > 0 ? n : 1);
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, s ? s : "", -1, w.data(), n);
    return w;
  };
  // The tip structure only points into these buffers, so they must live until the message has been
  // sent.
  std::vector<WCHAR> wTitle = wide(title), wText = wide(text);
  EDITBALLOONTIP tip{};
  tip.cbStruct = sizeof tip;
  tip.pszTitle = wTitle.data();
  tip.pszText = wText.data();
  tip.ttiIcon = icon;
  ::SendMessageA(m_hWnd, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
  ms_hLastTipEdit = m_hWnd;
  // Setting the same timer id again restarts it, so a newly shown tip gets its full time.
  SetTimer(TIPS_TIMER, TIPS_ELAPSE, nullptr);
}

void CLimitInputEdit::ShowTipsInfoMsgBox(LPCSTR title, LPCSTR text) {
  // The box takes the focus and runs its own message loop, so another check can arrive while it is
  // open. The flag stops a second box and stays set until the focus has been returned.
  if (sm_bMsgBoxOpen) return;  // one box of this class at a time
  sm_bMsgBoxOpen = true;
  ::MessageBoxA(m_hWnd, text, title, MB_ICONWARNING);
  // The edit may have been destroyed while the box was open.
  if (::IsWindow(m_hWnd)) SetFocus();
  sm_bMsgBoxOpen = false;
}

void CLimitInputEdit::Report(int textIndex) {
  InitCtrl();
  if (m_uMode & MODE_MSGBOX)
    ShowTipsInfoMsgBox(m_pTips[12], m_pTips[textIndex]);
  else
    ShowBalloonTip(m_pTips[12], m_pTips[textIndex], 2);
}

void CLimitInputEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // With Ctrl held, 3, 22 and 24 are the characters for copy, paste and cut. Returning without
  // calling the base keeps the edit from acting on them.
  if (IsDownCtrlKey() && (m_uMode & MODE_NO_ACCEL) && (nChar == 3 || nChar == 22 || nChar == 24)) {
    Report(7);
    return;
  }
  CBaseEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CLimitInputEdit::OnContextMenu(CWnd* pWnd, CPoint point) {
  // The standard menu also offers copy and paste, so blocking the shortcuts blocks the menu too.
  if (m_uMode & (MODE_NO_MENU | MODE_NO_ACCEL)) {
    Report(6);
    return;
  }
  CBaseEdit::OnContextMenu(pWnd, point);
}

void CLimitInputEdit::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIPS_TIMER) {
    // A window timer repeats until it is killed, and the tip needs hiding only once.
    KillTimer(TIPS_TIMER);
    HideBalloonTip();
  }
  CBaseEdit::OnTimer(nIDEvent);
}

void CLimitInputEdit::OnDestroy() {
  CBaseEdit::OnDestroy();
  // Also clears the shared handle, so it does not go on naming this window after it is gone.
  HideBalloonTip();
}

}  // namespace ZYNS
