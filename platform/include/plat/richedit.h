// Rich edit 2.0 ("RichEdit20A"): multi-line text with character formats (colour, bold,
// italic, underline) per character, word-wrapped and vertically scrolled. Positions are
// characters (UTF-16 units, a paragraph break counts one), as in the original control.
#pragma once
#include "winuser.h"

#define RICHEDIT_CLASSA "RichEdit20A"
// Names the ANSI class whether or not UNICODE is defined.
#define RICHEDIT_CLASS RICHEDIT_CLASSA
#define RICHEDIT_CLASS10A "RICHEDIT"

#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_GETTEXTLENGTHEX (WM_USER + 95)

#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004

#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_LINK 0x00000020
#define CFM_SIZE 0x80000000
#define CFM_COLOR 0x40000000
#define CFM_FACE 0x20000000
#define CFM_OFFSET 0x10000000
#define CFM_CHARSET 0x08000000

// The CFE_ values up to CFE_LINK equal their CFM_ masks. A bit in dwMask says the attribute is
// meant, the same bit in dwEffects says it is on: CFM_BOLD without CFE_BOLD turns bold off.
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
#define CFE_STRIKEOUT 0x0008
#define CFE_PROTECTED 0x0010
#define CFE_LINK 0x0020
// Has the same value as CFM_COLOR, the mask bit that governs it.
#define CFE_AUTOCOLOR 0x40000000

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_LINK 0x04000000

typedef struct _charformat {
  // The sender sets this to sizeof(CHARFORMATA) before passing the structure.
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  // A twip is a twentieth of a point, so 12-point text is 240.
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_FACESIZE];
} CHARFORMATA, CHARFORMAT;

// cpMax is exclusive: 2 to 5 covers three characters, and equal ends are a bare caret.
typedef struct _charrange {
  LONG cpMin;
  LONG cpMax;
} CHARRANGE;
