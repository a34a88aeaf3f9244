// The password edit (characters held only as scrambled records, the window showing one "*"
// each), its on-screen keyboard, and the framed password field. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/oleauto.h>

#include <map>
#include <string>
#include <vector>

#include "BaseEdit.h"
#include "HookMgr.h"
#include "OskScramble.h"
#include "WndEdit.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// Registered at load: wParam a new _PDVALUE handed to the receiver / no arguments.
ZYCONTROLS_API UINT OskMsgChar();
ZYCONTROLS_API UINT OskMsgBackspace();

enum E_OSK_KEY_TYPE : BYTE {
  OSK_KEY_NUMBER = 1,
  OSK_KEY_SIGN = 2,
  OSK_KEY_LETTER = 3,
  OSK_KEY_BACKSPACE = 4,
  OSK_KEY_SHIFT = 5,
  OSK_KEY_CAPSLOCK = 6,
  OSK_KEY_CLOSE = 7,
};

// One key of the keyboard: state 0 normal, 1 shifted (or switched on), 2 disabled.
struct ZYCONTROLS_API st_osk_key {
  const char* pLabel = nullptr;
  char cNormal = 0;
  char cShift = 0;
  RECT rect{};
  int nState = 0;
  E_OSK_KEY_TYPE eType{};

  int IsDisable() const { return nState == 2; }
  int IsActivate() const;
  int IsDown() const;
  int IsNumberKey() const { return eType == OSK_KEY_NUMBER; }
  int IsSignKey() const { return eType == OSK_KEY_SIGN; }
  int IsLetterKey() const { return eType == OSK_KEY_LETTER; }
  int IsBackspaceKey() const { return eType == OSK_KEY_BACKSPACE; }
  int IsShiftKey() const { return eType == OSK_KEY_SHIFT; }
  int IsCapsLockKey() const { return eType == OSK_KEY_CAPSLOCK; }
  int IsCloseKey() const { return eType == OSK_KEY_CLOSE; }
  // The character the key types now; 0 for none.
  char GetChar() const;
};

// The on-screen keyboard: a topmost tool window that is never activated.
class ZYCONTROLS_API COskWnd : public CWnd {
  DECLARE_DYNAMIC(COskWnd)

 public:
  enum { KEY_COUNT = 51, WIDTH = 408, HEIGHT = 110, kCloseSide = 20 };
  static st_osk_key* sm_pActiveKey;  // under the mouse
  static st_osk_key* sm_pDownKey;    // the left button went down on it

  COskWnd() = default;
  ~COskWnd() override;

  virtual int InitKeys();
  virtual void ClearKeys();
  void SetCapsLock(int on);
  void SetShift(int on);
  void DisableSign(int on);
  void DisableLetter(int on);
  void Shuffle();
  void Layout();
  const std::vector<st_osk_key*>& GetKeys() const { return m_keys; }
  int IsShift() const { return m_bShift; }
  int IsCaps() const { return m_bCaps; }

  HWND m_hTarget = nullptr;
  int m_bRandNumber = 0;
  int m_bRandLetter = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  st_osk_key* KeyAt(CPoint pt) const;
  void Repaint();
  void DrawKey(HDC dc, const st_osk_key& key);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

  std::vector<st_osk_key*> m_keys;
  COLORREF m_crBack = 0xC4882F;
  int m_bTracking = 0;
  int m_bShift = 0;
  int m_bCaps = 0;
  int m_bSignDisabled = 0;
  int m_bLetterDisabled = 0;
};

class ZYCONTROLS_API COskEdit : public CBaseEdit, public IMsgPassHandleInterface {
  DECLARE_DYNAMIC(COskEdit)

 public:
  // Seeds the scrambler's generator with the time.
  COskEdit();
  ~COskEdit() override;

  // 0 without a window; detaches the input method, optionally skins.
  int InitCtrl(int skin);
  using CBaseEdit::InitCtrl;
  void SetMaxTextLength(unsigned short n) { m_nMaxTextLength = n; }
  unsigned short GetMaxTextLength() const { return (unsigned short)m_nMaxTextLength; }
  void SetShowPosWnd(HWND wnd) { m_hShowPosWnd = wnd; }
  void SetShowOffset(POINT pt) { m_ptOffset = pt; }
  void SetAutoShowOsk(int on) { m_bAutoShowOsk = on; }
  void RandNumber() { m_osk.m_bRandNumber = 1; }
  void RandLetter() { m_osk.m_bRandLetter = 1; }
  void DisableKey(int on) { m_bDisableKey = on; }
  void DisableSign(int on);
  void DisableLetter(int on);
  void DisableOskButton(int on);
  int IsShowOsk() const;
  int ShowOsk(int show);
  COskWnd& GetOskWnd() { return m_osk; }

  // The clear text. The wide form stays owned by the edit until the next wide read, Clear or
  // destruction.
  void GetText(std::string& out);
  void GetText(BSTR* out);
  void SetText(const char* text);
  void Clear();
  void SupportFrameMoveHide(CWndMsgPassHandle* handle);
  LRESULT PassMsgProcBegin(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  LRESULT PassMsgProcEnd(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  int IsDisableKey() const { return m_bDisableKey; }
  int IsDisableSign() const { return m_bDisableSign; }
  int IsDisableLetter() const { return m_bDisableLetter; }
  void Put(_PDVALUE* value);
  void Del();
  void ShowBtn(int show);
  void GetBtnRect(CRect& rect);
  void DrawBtn();
  void SetGDI();
  bool InBtn(LPARAM screenPoint);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override { CBaseEdit::PreSubclassWindow(); }
  afx_msg void OnDestroy();
  afx_msg void OnEnSetfocus();
  afx_msg void OnEnKillfocus();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnNcActivate(BOOL active);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  DECLARE_MESSAGE_MAP()

 private:
  void CreateOskWnd();
  void FreeWide();
  // One "*" per held character, then the selection.
  void ShowStars(int start, int end);
  // Sets the current selection again: the mouse selects nothing.
  void ResetSel();
  // The clear characters in position order into a zeroed block of count + 5 bytes.
  std::vector<char> Decode() const;

  COskWnd m_osk;
  POINT m_ptOffset{0, 0};
  int m_nRecords = 0;
  std::map<int, _PDVALUE*> m_values;  // 1-based position
  BSTR m_bstrText = nullptr;
  size_t m_nWideBytes = 0;
  int m_nCount = 0;
  int m_nMaxTextLength = 18;
  int m_bDisableKey = 0;
  int m_bDisableSign = 0;
  int m_bDisableLetter = 0;
  int m_bAutoShowOsk = 0;
  HBITMAP m_hBtnIcon = nullptr;
  int m_bShowBtn = 0;
  COLORREF m_crBtnBack = 0xFFFFFF;
  COLORREF m_crBtnFrame = 0xFFC2A2;
  CRect m_rcBtn;
  HWND m_hShowPosWnd = nullptr;
  // The framed field that hosts the edit: it takes the focus on a click and hands it back at
  // once, which is no focus loss for the keyboard.
  HWND m_hFocusReturner = nullptr;
  friend class CPwdEdit;
};

// A framed edit whose inner edit is a COskEdit; the right button toggles the keyboard
// below the whole control.
class ZYCONTROLS_API CPwdEdit : public CBtnEdit {
  DECLARE_DYNAMIC(CPwdEdit)

 public:
  CPwdEdit() = default;
  ~CPwdEdit() override;

  COskEdit& GetOskEditCtrl() { return m_edit; }
  // The clear password; the windows hold none of it.
  void GetWindowTextA(std::string& out) { m_edit.GetText(out); }
  void GetWindowTextA(CString& out);
  void SetWindowTextA(const char* text);
  int InitCtrl() override;
  void Release() override;

 protected:
  CEdit* DoCreateEditCtrl() override { return &m_edit; }
  int DoDelEditCtrl(CEdit*) override { return 1; }
  void DoClickBtn(int id) override;

 private:
  COskEdit m_edit;
  CWndMsgPassHandle* m_pPassHandle = nullptr;
};

}  // namespace ZYNS
