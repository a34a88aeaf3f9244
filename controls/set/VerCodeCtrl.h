// A verification-code picture on a static control: a short random code over random
// coloured dots, renewed on a click (SS_NOTIFY) or a timer. The check is local to the
// client: the code never leaves the control. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <vector>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CVerCodeCtrl : public CStatic {
  DECLARE_DYNAMIC(CVerCodeCtrl)

 public:
  // Modes: digits only, letters only (no l, no o), both.
  enum { em_digits = 0, em_letters = 1, em_mixed = 2 };
  // The 34 characters: the ten digits, then a to z without l and o.
  static const char kCharSet[35];

  CVerCodeCtrl();
  ~CVerCodeCtrl() override;

  // Clears the window text, stores mode and length, makes a new code and background
  // without drawing, then shows or hides the window.
  void Init(bool show, int mode, int length);
  // Takes effect at the next new code.
  void SetMode(int mode, int length) { m_nMode = mode, m_nLength = length; }
  // Not owned; used instead of the font made from the description.
  void SetFont(HFONT font) { m_hFont = font; }
  void RefreshVerificationCode(bool draw);
  const CString& GetVerCode() const { return m_strCode; }
  // Whole-text equality, case-insensitive (ASCII) when caseSensitive is 0.
  bool IsVerCodeCorrect(const CString& text, int caseSensitive) const;

  // The background pixels, bottom row first (width x height of the client area).
  const std::vector<DWORD>& GetPixels() const { return m_vPixel; }
  const BITMAPINFOHEADER& GetBitmapHeader() const { return m_bmpHeader; }
  const LOGFONTA& GetLogFont() const { return m_logFont; }

 protected:
  void CreateRandomCode();
  void RefreshBackgroundPixel();
  void RefreshFont();
  // On the given DC, or on the window's DC when null.
  void DrawControl(HDC dc);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnStnClicked();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CString m_strCode;
  std::vector<DWORD> m_vPixel;
  BITMAPINFOHEADER m_bmpHeader{};
  LOGFONTA m_logFont{};
  int m_nMode = em_mixed;
  int m_nLength = 4;
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0xFFFFFF;
  HFONT m_hFont = nullptr;
};

}  // namespace ZYNS
