// Edits that let a typed character through or drop it by a filter mode (digits, integer,
// decimal number, anything, digits and letters) and a length limit; they never change the
// text themselves. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseEdit.h"

class CFilterEdit : public ZYNS::CBaseEdit {
 public:
  enum FilterMode { FILTER_DIGIT = 0, FILTER_INT = 1, FILTER_FLOAT = 2, FILTER_ANY = 3, FILTER_ALNUM = 4 };
  CFilterEdit() = default;
  ~CFilterEdit() override = default;

  void SetFilterMode(int mode) { m_nMode = mode; }
  // Decimal mode with the limits of the two parts.
  void SetNumberLimit(int integerDigits, int decimals, bool noContextMenu);
  // -1: no limit.
  void SetMaxLength(int length) { m_nMaxLength = length; }
  int GetFilterMode() const { return m_nMode; }
  BOOL PreTranslateMessage(MSG* msg) override;
  // Whether the character may be inserted into the current text at the current selection.
  bool IsCharAllowed(UINT ch);

 protected:
  bool IsModeAllowed(UINT ch, const CString& text, int start, int end) const;
  bool IsFloatAllowed(UINT ch, const CString& text, int start, int end) const;
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnEnChange();
  DECLARE_MESSAGE_MAP()

  int m_nMode = FILTER_DIGIT;
  int m_nIntDigits = 100;
  int m_nDecimals = 100;
  BOOL m_bNoContextMenu = FALSE;
  int m_nMaxLength = -1;
};

class CMyFilterEdit : public CFilterEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override { return CFilterEdit::PreTranslateMessage(msg); }

 protected:
  void PreSubclassWindow() override { ZYNS::CBaseEdit::PreSubclassWindow(); }
  // Copy, paste and cut typed with Ctrl pass at once.
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};
