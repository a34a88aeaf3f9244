// The skinned single-line edit (theme colours, update_style, the focus chain) and the
// limited-input edit, which tests its whole text on focus loss and reports what is allowed
// in a balloon tip or a message box. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "CustomBorder.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// CEdit stands first because MFC expects the CObject-derived base in front: its runtime-class and
// message-map code treats the object pointer as a CWnd pointer. CCustomBorder comes second and
// adds the frame and the focus interface.
class ZYCONTROLS_API CBaseEdit : public CEdit, public CCustomBorder {
  DECLARE_DYNAMIC(CBaseEdit)

 public:
  CBaseEdit() = default;
  int DoSetFocus(BOOL set) override;
  int DoIsFocus() override;
  // Skins the edit, subscribes it to update_style and takes theme colours 0, 6, 7 and 8.
  void InitCtrl(HWND ctrl) override;
  void SetColorStyle();

 protected:
  void PreSubclassWindow() override { CEdit::PreSubclassWindow(); }
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};

class ZYCONTROLS_API CLimitInputEdit : public CBaseEdit {
  DECLARE_DYNAMIC(CLimitInputEdit)

 public:
  // The values are separate bits, so one word can hold several of them and SetMode can swap some
  // without touching the rest.
  enum : UINT {
    MODE_INT = 0x01,
    MODE_FLOAT = 0x02,
    MODE_NUM = 0x10,
    MODE_UPPER = 0x20,
    MODE_LOWER = 0x40,
    MODE_TEXT = 0x80,
    MODE_NO_MENU = 0x10000,
    MODE_NO_ACCEL = 0x20000,
    MODE_AUTO_TIPS = 0x100000,
    MODE_MSGBOX = 0x200000,
  };
  enum { TIPS_TIMER = 1001, TIPS_ELAPSE = 2000, TIPS_COUNT = 14 };

  // One handle shared by all limited edits, not one per object.
  static HWND ms_hLastTipEdit;
  static UINT ms_uMsgShowErrorInfo;

  CLimitInputEdit();
  ~CLimitInputEdit() override;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  using CBaseEdit::InitCtrl;

  void SetInt(int maxDigits, int signRule);
  void SetFloat(int maxDigits, int maxDecimals, int signRule);
  void SetNum(int maxLength);
  void SetEn(int maxLength);
  void SetEnNum(int maxLength);
  void SetMaxLen(int maxLength) { SetMaxLen(maxLength, 0); }
  void SetAutoTips(int on, int messageBox);
  // The same bit is cleared and then either set or left clear, so the other mode bits survive.
  void SetDisableAccelerator(int on) { SetMode(MODE_NO_ACCEL, on ? UINT(MODE_NO_ACCEL) : 0u); }
  void SetDisableMenu(int on) { SetMode(MODE_NO_MENU, on ? UINT(MODE_NO_MENU) : 0u); }
  UINT GetMode() const { return m_uMode; }

  static BOOL IsNum(char c) { return c >= '0' && c <= '9'; }
  static BOOL IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
  static BOOL IsLower(char c) { return c >= 'a' && c <= 'z'; }
  static BOOL IsPlus(char c) { return c == '+'; }
  static BOOL IsMinus(char c) { return c == '-'; }
  static BOOL IsDecimal(char c) { return c == '.'; }
  // Tests a single character, so a sign fails: '5' and '.' pass, '-' does not.
  static BOOL IsFloat(char c) { return IsDecimal(c) || IsNum(c); }
  // Only the high bit counts, which says the key is down at this moment; the low bit is masked
  // off.
  static BOOL IsDownCtrlKey() { return (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0; }

  // 1 when the text passes (or no test applies); 0 when a report was requested.
  int CheckInputValid();
  // The error text of the current rules, appended to text.
  void GetErrorInfo(CString& text);
  void ShowTipsInfo(LPCSTR title, LPCSTR text) { ShowBalloonTip(title, text, 1); }
  void ShowTipsInfoMsgBox(LPCSTR title, LPCSTR text);
  // Precondition: m_pTips, which starts null, has been set, and the index lies inside the array.
  const CString& GetTipText(int index) const { return m_pTips[index]; }

  int IsInputValid(LPCSTR text);
  int IsSignVaild(LPCSTR text);
  int IsFloatLength(LPCSTR text);

 protected:
  virtual void InitTipsString();
  void PreSubclassWindow() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // Takes no window, unlike InitCtrl(HWND); the using declaration keeps that one visible, since
  // this name would otherwise hide it.
  void InitCtrl();
  void SetMaxLen(int maxLength, int maxDecimals);
  void SetDigitalInterval(int rule) { m_nSign = rule; }
  // Clears first and sets afterwards, so a bit named in both arguments ends up set. From 0x100080,
  // SetMode(0x80, 0x10) gives 0x100010.
  void SetMode(UINT clear, UINT set) { m_uMode = set | (m_uMode & ~clear); }
  // Needs all the bits asked for: with mode 0x10, IsModeValid(0x30) is false.
  BOOL IsModeValid(UINT bits) const { return (m_uMode & bits) == bits; }
  void ShowBalloonTip(LPCSTR title, LPCSTR text, int icon);
  void HideBalloonTip();
  // Posted rather than sent, so the report runs from the message loop after the current handler
  // has returned.
  void HandShowErrorInfo() { PostMessage(ms_uMsgShowErrorInfo, 0, 0); }
  void OnEnKillfocus();
  void Report(int textIndex);

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg LRESULT OnShowErrorInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  UINT m_uMode = MODE_TEXT;
  int m_nSign = 0;
  int m_nMaxLen = -1;
  int m_nMaxDecimals = 0;
  CString* m_pTips = nullptr;
  int m_bTipsFilled = 0;

  static bool sm_bMsgBoxOpen;
};

}  // namespace ZYNS
