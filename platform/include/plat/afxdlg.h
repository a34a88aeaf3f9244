// MFC dialogs, data exchange, the basic control wrappers and AfxMessageBox. Included at
// the end of afxwin.h.
#pragma once

#ifndef AFXAPI
#define AFXAPI
#endif

// Declares the dialog classes, the data-exchange functions and thin wrappers for the Button,
// Static and Edit window classes. A CDialog takes its template by id, by name or as a memory
// block, and runs modally through DoModal or modelessly through Create. UpdateData starts an
// exchange by passing a CDataExchange to DoDataExchange, whose DDX_ and DDV_ calls move and check
// one value at a time in the direction its flag gives. The wrappers keep no copy of a control's
// state: they ask the window behind m_hWnd, so it has to exist first.
class CDataExchange;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Virtual so that CPrintDialog, CPageSetupDialog and CFileDialog, which override it, are also
  // run correctly through a CDialog pointer.
  virtual INT_PTR DoModal();
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  // TRUE reads the controls into the variables, FALSE writes the variables to the controls. A
  // failed validation makes it return FALSE, so check the result before using the variables.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  void GotoDlgCtrl(CWnd* pWndCtrl);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  // Converts dialog units to pixels in place, using the dialog's font, so the window must already
  // exist. With base units of 6 by 13 pixels, a width of 40 becomes 40*6/4 = 60 and a height of 16
  // becomes 16*13/8 = 26.
  BOOL MapDialogRect(LPRECT lpRect) const { return ::MapDialogRect(m_hWnd, lpRect); }

  BOOL PreTranslateMessage(MSG* pMsg) override;

  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  // A bare pointer: the template memory has to stay valid until the dialog has been created from
  // it.
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
  HWND parent_hwnd() const;
  bool template_bytes(const void** data, size_t* size) const;
  bool m_bModal = false;
};

class CDialogEx : public CDialog {
  DECLARE_DYNAMIC(CDialogEx)

 public:
  CDialogEx() = default;
  CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
  CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}
  void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE);
  // -1 is 0xFFFFFFFF, which RGB() cannot produce because it leaves the top byte zero, so it can
  // stand for "no colour set".
  COLORREF m_clrBackground = (COLORREF)-1;

 protected:
  DECLARE_MESSAGE_MAP()
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  // The system does not free a brush returned for a WM_CTLCOLOR message, so it has to stay alive
  // while the dialog can still paint with it.
  HBRUSH m_brBackground = nullptr;

 public:
  ~CDialogEx() override;
};

// Data exchange: a failed validation throws this (UpdateData catches it).
class CUserException {};

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Leaves DoDataExchange by throwing, so the exchanges after it do not run. Variables stored by
  // earlier DDX_ calls keep their new values, since nothing here records the old ones.
  [[noreturn]] void Fail();
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of the group, and value is a zero-based position, not an id. With the
// second of three buttons checked, value is 1; with none checked it is -1.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Goes directly after the DDX_ call for the same control, because a failure is reported against
// the control prepared last.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// Matches the whole string, where DDX_CBString accepts an item that merely begins with value: "10"
// could select "100" there.
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The default nIDHelp of -1 means that the prompt id also serves as the help id.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// ---- control wrappers ------------------------------------------------------------------
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", text, style, rect, parent, id);
  }
  int GetCheck() const { return (int)::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0); }
  void SetCheck(int nCheck) { ::SendMessageA(m_hWnd, BM_SETCHECK, (WPARAM)nCheck, 0); }
  UINT GetState() const { return (UINT)::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0); }
  void SetState(BOOL bHighlight) { ::SendMessageA(m_hWnd, BM_SETSTATE, (WPARAM)bHighlight, 0); }
  // The BS_ styles fill the low 16 bits; the mask drops WS_ flags such as WS_TABSTOP (0x00010000).
  UINT GetButtonStyle() const { return (UINT)::GetWindowLongA(m_hWnd, GWL_STYLE) & 0xFFFF; }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, BM_SETSTYLE, nStyle, bRedraw); }
  // Returns the bitmap that was set before, which the caller has to delete if it owns it.
  HBITMAP SetBitmap(HBITMAP h) { return (HBITMAP)::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0); }
  HICON SetIcon(HICON h) { return (HICON)::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_ICON, (LPARAM)h); }
  HICON GetIcon() const { return (HICON)::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // WM_DRAWITEM from the parent goes to DrawItem.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xffff) {
    return CWnd::Create("Static", text, style, rect, parent, id);
  }
  HICON SetIcon(HICON h) { return (HICON)::SendMessageA(m_hWnd, STM_SETICON, (WPARAM)h, 0); }
  HICON GetIcon() const { return (HICON)::SendMessageA(m_hWnd, STM_GETICON, 0, 0); }
  HBITMAP SetBitmap(HBITMAP h) { return (HBITMAP)::SendMessageA(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
  HBITMAP GetBitmap() const { return (HBITMAP)::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0); }
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", nullptr, style, rect, parent, id);
  }
  void SetSel(int start, int end, BOOL bNoScroll = FALSE) {
    ::SendMessageA(m_hWnd, EM_SETSEL, (WPARAM)start, end);
    // EM_SETSEL does not scroll by itself, so without this message the selection could lie outside
    // the visible text.
    if (!bNoScroll) ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
  }
  // The end is sign-extended through short so that -1 survives the packing: 0xFFFF0000 gives start
  // 0 and end -1, which selects everything.
  void SetSel(DWORD sel, BOOL bNoScroll = FALSE) { SetSel((int)LOWORD(sel), (int)(short)HIWORD(sel), bNoScroll); }
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    ::SendMessageA(m_hWnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s, end = (int)e;
  }
  DWORD GetSel() const { return (DWORD)::SendMessageA(m_hWnd, EM_GETSEL, 0, 0); }
  void ReplaceSel(LPCTSTR text, BOOL bCanUndo = FALSE) {
    ::SendMessageA(m_hWnd, EM_REPLACESEL, (WPARAM)bCanUndo, (LPARAM)text);
  }
  void LimitText(int n = 0) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, (WPARAM)n, 0); }
  void SetLimitText(UINT n) { ::SendMessageA(m_hWnd, EM_SETLIMITTEXT, (WPARAM)n, 0); }
  UINT GetLimitText() const { return (UINT)::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
  // The unsigned char cast stops a byte above 0x7F from being sign-extended into a huge WPARAM. A
  // character of 0 shows the text plainly.
  void SetPasswordChar(TCHAR ch) { ::SendMessageA(m_hWnd, EM_SETPASSWORDCHAR, (WPARAM)(unsigned char)ch, 0); }
  TCHAR GetPasswordChar() const { return (TCHAR)::SendMessageA(m_hWnd, EM_GETPASSWORDCHAR, 0, 0); }
  BOOL SetReadOnly(BOOL b = TRUE) { return (BOOL)::SendMessageA(m_hWnd, EM_SETREADONLY, (WPARAM)b, 0); }
  BOOL CanUndo() const { return (BOOL)::SendMessageA(m_hWnd, EM_CANUNDO, 0, 0); }
  BOOL Undo() { return (BOOL)::SendMessageA(m_hWnd, EM_UNDO, 0, 0); }
  void EmptyUndoBuffer() { ::SendMessageA(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0); }
  BOOL GetModify() const { return (BOOL)::SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0); }
  void SetModify(BOOL b = TRUE) { ::SendMessageA(m_hWnd, EM_SETMODIFY, (WPARAM)b, 0); }
  // Both flags are sent, so both margins are replaced together. SetMargins(4, 6) packs to
  // 0x00060004, left in the low word.
  void SetMargins(UINT left, UINT right) {
    ::SendMessageA(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
  }
  DWORD GetMargins() const { return (DWORD)::SendMessageA(m_hWnd, EM_GETMARGINS, 0, 0); }
  int GetLineCount() const { return (int)::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0); }
  int LineIndex(int n = -1) const { return (int)::SendMessageA(m_hWnd, EM_LINEINDEX, (WPARAM)n, 0); }
  int LineLength(int n = -1) const { return (int)::SendMessageA(m_hWnd, EM_LINELENGTH, (WPARAM)n, 0); }
  BOOL ShowBalloonTip(PEDITBALLOONTIP tip) { return (BOOL)::SendMessageA(m_hWnd, EM_SHOWBALLOONTIP, 0, (LPARAM)tip); }
  BOOL HideBalloonTip() { return (BOOL)::SendMessageA(m_hWnd, EM_HIDEBALLOONTIP, 0, 0); }
  void Cut() { ::SendMessageA(m_hWnd, WM_CUT, 0, 0); }
  void Copy() { ::SendMessageA(m_hWnd, WM_COPY, 0, 0); }
  void Paste() { ::SendMessageA(m_hWnd, WM_PASTE, 0, 0); }
  void Clear() { ::SendMessageA(m_hWnd, WM_CLEAR, 0, 0); }
};

#include "afxfile.h"  // CResourceException
#include "plat/afx_lists.h"
#include "plat/afx_menu.h"
#include "plat/afx_bars.h"
