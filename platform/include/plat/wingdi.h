// GDI: device contexts, bitmaps and DIB sections, pens, brushes, fonts, regions, drawing,
// text, icons and cursors, image lists. Also the drawing functions Windows keeps in user32
// (FillRect, FrameRect, DrawText, DrawIcon, DrawState, LoadImage ...).
#pragma once
#include "wintypes.h"

// ---- object types and stock objects
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// The stock indexes skip 9, so a table indexed by these values needs an unused slot there.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// RGB colours leave the top byte zero, so this value can't be mistaken for one. It has the same
// bits as GDI_ERROR and CLR_NONE, so only the function called tells which is meant.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
// The cast through LONG_PTR sign-extends -1 to the full pointer width. This is not a null handle,
// so a plain null test does not catch it.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// The top byte tags how the other three are read. RGB puts red in the low byte, so PALETTERGB(255,
// 0, 0) is 0x020000FF.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
// The WORD cast keeps an oversized index out of the tag byte: 5 gives 0x01000005, and so does
// 0x10005.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))

// ---- background, ROP2, mapping, stretch, fill, graphics modes
#define TRANSPARENT 1
// These are unprefixed macros, so an enum member or variable called OPAQUE or TRANSPARENT turns
// into a number in any file that includes this header.
#define OPAQUE 2

// Each value minus one is a truth table: bit 0 is the result for pen 0 and destination 0, bit 1
// for pen 0 and destination 1, bit 2 for pen 1 and destination 0, bit 3 for both 1. R2_XORPEN is
// 7, so 6 or binary 0110: set where the two differ.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define ALTERNATE 1
#define WINDING 2

#define GM_COMPATIBLE 1
// Windows accepts a world transform only in this mode, so set it before SetWorldTransform or
// ModifyWorldTransform.
#define GM_ADVANCED 2

#define MWT_IDENTITY 1
// The new matrix goes in front of the current one and so acts on points first. With
// MWT_RIGHTMULTIPLY it acts last, and the two differ as soon as a scale or rotation meets an
// offset.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

#define MM_TEXT 1
// From here to MM_TWIPS the y axis points up, unlike MM_TEXT, so drawing down the page needs
// negative y values.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// This mode and MM_ANISOTROPIC take their scale from the window and viewport extents; the fixed
// modes ignore attempts to set those.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// ---- raster operations (BitBlt, PatBlt)
#define SRCCOPY 0x00CC0020u
// Bits 16 to 23 are a truth table, found by applying the operation to pattern 0xF0, source 0xCC
// and destination 0xAA. SRCAND is 0xCC & 0xAA = 0x88, and SRCINVERT is 0xCC ^ 0xAA = 0x66.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
// Unlike PATCOPY and PATINVERT, this one also reads the source (0xF0 | ~0xCC | 0xAA = 0xFB), so it
// does not suit PatBlt, which has no source.
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
// This and CAPTUREBLT are flags ORed onto an operation. SRCCOPY | CAPTUREBLT is 0x40CC0020, so
// mask them off before comparing a code with the names above.
#define NOMIRRORBITMAP 0x80000000u
#define CAPTUREBLT 0x40000000u

// ---- pens
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A style packs line, end cap, join and type into separate fields. Several choices are zero
// (solid, round, cosmetic), so mask a field and compare instead of testing a bit: PS_GEOMETRIC |
// PS_ENDCAP_FLAT | PS_DASH is 0x10201, and & PS_ENDCAP_MASK leaves 0x200.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// ---- brushes
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define DIB_RGB_COLORS 0
// With this usage the colour table holds 16-bit palette indexes in place of RGBQUADs, so it takes
// half the space and the pixels start earlier in a packed DIB.
#define DIB_PAL_COLORS 1

// ---- fonts
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
// Several weights have two names for one value, so a switch can't list both names as cases.
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900

#define ANSI_CHARSET 0
// The default is 1, not 0: a zero-filled LOGFONT asks for ANSI_CHARSET.
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
// The low four bits hold the precision itself; flags such as CLIP_LH_ANGLES sit above them.
#define CLIP_MASK 0xf
#define CLIP_LH_ANGLES (1 << 4)

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family fills the high four bits and the pitch the low two, so they OR together: FF_MODERN |
// FIXED_PITCH is 0x31.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

// In tmPitchAndFamily this bit means the reverse of its name: set for a variable-pitch font, clear
// for a fixed one.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// ---- text alignment and ExtTextOut
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// The alignments are not independent bits. TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE
// (24) contains TA_BOTTOM (8), so test for the larger value by equality before the smaller.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define VTA_BASELINE TA_BASELINE
#define VTA_CENTER TA_CENTER

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// The string then holds glyph indexes of the selected font rather than characters, so it is
// meaningless with another font.
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000

// ---- regions
#define ERROR 0
// An empty region is a success and is nonzero. Testing a result for truth tells failure from
// success, not empty from filled.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
// CombineRgn copies src1 and ignores src2 in this mode. It is also the mode in which
// ExtSelectClipRgn takes a null region, to remove the clipping.
#define RGN_COPY 5

// ---- bitmaps
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
// With a plain BITMAPINFOHEADER, three DWORD masks for red, green and blue follow the header where
// the colour table would start, so count 12 more bytes before the pixels.
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L

#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
// The mode decides how GradientFill reads its mesh pointer: GRADIENT_TRIANGLE entries here,
// GRADIENT_RECT entries for the two rectangle modes.
#define GRADIENT_FILL_TRIANGLE 0x00000002

// ---- device capabilities
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
// This counts bits in one plane; multiply by PLANES for the full colour depth.
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
// Displays deeper than 8 bits report -1, so do not use the result as a table size unchecked.
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define VREFRESH 116
// Vertical comes before horizontal here, the reverse of HORZRES and VERTRES.
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define SHADEBLENDCAPS 120
// These are answers to TECHNOLOGY. They share the DT_ prefix and small values with the DrawText
// flags (DT_RASDISPLAY equals DT_CENTER), and the compiler won't notice a mix-up.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800
#define RC_PALETTE 0x0100

// ---- structures
#pragma pack(push, 1)
typedef struct tagRGBQUAD {
  // Blue comes first, the reverse of a COLORREF, which has red in its low byte. Copying one over
  // the other as a DWORD swaps red and blue, so convert channel by channel.
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagRGBTRIPLE {
  // Three bytes with no padding, matching a 24-bit pixel. DIB rows are padded to 4 bytes, so step
  // from row to row by the stride, not by counting triples.
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE;
#pragma pack(pop)

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance in bytes between rows, padding included. A 1-bit bitmap 10 pixels wide needs 2
  // bytes a row as a device bitmap but 4 as a DIB section, so read it here rather than work it out
  // from the width.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // GetObject leaves this null for a device-dependent bitmap; a DIB section gives its pixel
  // address.
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
  // Readers tell header versions apart by this size, so set it before passing the struct on. The
  // fields here add up to 40 bytes.
  DWORD biSize;
  LONG biWidth;
  // Positive means the bottom row is stored first, negative the top row. A value of -100 is 100
  // rows from the top down, so take the absolute value before computing sizes.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, so compute it: ((width * bits + 31) / 32) * 4 bytes a row, times the
  // absolute height. For 10 pixels of 24 bits, 271 / 32 = 8, so 32 bytes for 30 of data.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // At 8 bits or fewer, 0 stands for a full table (256 entries for 8 bits), not an empty one.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // The first entry of a table that runs on past the struct. The struct has room for one colour,
  // while an 8-bit DIB needs 40 + 256 * 4 = 1064 bytes, so allocate for the real count before
  // GetDIBits fills the table.
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

// The file header of a .bmp, 14 bytes on disk. Read and write it field by field.
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
  // Packing to 2 puts bfSize at offset 2, as on disk. Natural alignment would move it to 4 and
  // grow the struct to 16 bytes.
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of the file, file header included. Use it to find the pixels, since
  // masks, a colour table or a gap may come before them.
  DWORD bfOffBits;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// The BITMAP comes first, so GetObject can fill either struct from the same call. Ask for this
// size and check the returned count: a smaller one means the bitmap is not a DIB section.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // Only x carries the width; y is unused.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Its meaning follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN, a
  // pointer to a packed DIB for BS_DIBPATTERNPT. It must be pointer-sized, as a DWORD would cut a
  // 64-bit pointer.
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagEXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  // Runs on for elpNumEntries entries, so the real size varies. Ask GetObject with a null buffer
  // for the byte count first.
  DWORD elpStyleEntry[1];
} EXTLOGPEN, *PEXTLOGPEN, *LPEXTLOGPEN;

typedef struct tagLOGFONTA {
  // Negative asks for a character height, positive for a cell height that includes internal
  // leading, 0 for a default. For 10 points at 96 pixels an inch, 10 * 96 / 72 rounds to 13, so
  // pass -13.
  LONG lfHeight;
  LONG lfWidth;
  // In tenths of a degree, counterclockwise: 900 writes straight up. In GM_COMPATIBLE mode give
  // lfOrientation the same value.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The terminator counts, so a name has at most 31 characters.
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

// Same fields as LOGFONTA up to the face name, which has wide characters. The sizes differ, so
// pair this struct with GetObjectW and CreateFontIndirectW.
typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
// Tied to the ANSI struct whether or not UNICODE is defined; wide code must name LOGFONTW itself.
typedef LOGFONTA LOGFONT;
typedef LPLOGFONTA LPLOGFONT;
typedef PLOGFONTA PLOGFONT;

typedef struct tagTEXTMETRICA {
  // Equals tmAscent + tmDescent and already contains tmInternalLeading; tmExternalLeading is
  // extra. With height 16, internal 3 and external 1, characters are 13 high and lines are 17
  // apart.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  // These four are WCHAR here but BYTE in TEXTMETRICA, which shifts the fields after them, so a
  // pointer to one struct can't be cast to the other.
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICA TEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;
typedef PTEXTMETRICA PTEXTMETRIC;

typedef struct _ABC {
  // A character advances by A + B + C, where A and C may be negative for overhang: -1 + 8 + 1 = 8.
  // abcB is unsigned and makes the whole sum unsigned, so cast it to int before a signed
  // comparison.
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *PABC, *LPABC;

typedef struct _BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  // Scales the whole source: 255 leaves it as it is, 0 makes it invisible.
  BYTE SourceConstantAlpha;
  // With AC_SRC_ALPHA the source colours must already be multiplied by their alpha. Red 200 at
  // alpha 128 is stored as 200 * 128 / 255 = 100; unmultiplied pixels come out too bright.
  BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;

// Channels span 16 bits, so an 8-bit value belongs in the high byte: 0x80 becomes 0x8000. Left
// unshifted it is nearly black.
typedef USHORT COLOR16;
typedef struct _TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX, *LPTRIVERTEX;

// Both fields are indexes into the vertex array given to GradientFill, not coordinates.
typedef struct _GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT, *LPGRADIENT_RECT;

typedef struct _GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
} GRADIENT_TRIANGLE, *PGRADIENT_TRIANGLE;

// Maps x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. With eM12 = 1, eM21 = -1
// and the rest 0, point (10, 0) goes to (0, 10).
typedef struct tagXFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;

typedef struct _ICONINFO {
  // TRUE for an icon, FALSE for a cursor. The hotspot counts only for a cursor; an icon's is its
  // centre.
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  // If hbmColor is null, this bitmap is twice the icon's height, with the AND mask above the XOR
  // mask: a 32x32 icon has a 32x64 mask.
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

typedef struct tagDRAWTEXTPARAMS {
  // Set this to the struct size before calling DrawTextEx.
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

typedef struct tagPALETTEENTRY {
  // Red comes first, unlike RGBQUAD, so colour tables can't be copied between the two as raw
  // memory.
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct _RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;
typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  // The start of rdh.nCount RECTs running past the struct. Call GetRegionData with a null buffer
  // for the size, allocate that much, then call again.
  char Buffer[1];
} RGNDATA, *PRGNDATA, *LPRGNDATA;
#define RDH_RECTANGLES 1

// ---- DrawText (user32)
#define DT_TOP 0x00000000
// Left and top are zero, so they can't be tested as flags; they apply when the centre, right and
// bottom bits are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// This and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures without drawing and writes the result into the rectangle, so pass a copy if the
// original is still needed.
#define DT_CALCRECT 0x00000400
// Without it, & underlines the next character and is not drawn itself, so "A&B" appears as AB. Set
// it for file names and user text.
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Writes the shortened text back into the string, so the buffer must be writable and have spare
// room for the ellipsis.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- DrawIconEx, DrawState, LoadImage, icons (user32)
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

#define DST_COMPLEX 0x0000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
// The low four bits hold one type number, not flags: 3 is not DST_TEXT with DST_PREFIXTEXT. The
// DSS_ states are bits above it.
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
#define DSS_UNION 0x0010
#define DSS_DISABLED 0x0020
#define DSS_MONO 0x0080
#define DSS_HIDEPREFIX 0x0200
#define DSS_PREFIXONLY 0x0400
#define DSS_RIGHT 0x8000

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define IMAGE_ENHMETAFILE 3
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COLOR 0x00000002
#define LR_COPYRETURNORG 0x00000004
// CopyImage destroys the original, so drop the old handle after the call.
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
// Matters when cx or cy is 0: icons and cursors then get the system size. Without the flag, 0
// means the size stored in the resource.
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_COPYFROMRESOURCE 0x00004000
// The system owns a shared image and may return the same handle again, so the caller must not
// destroy it.
#define LR_SHARED 0x00008000

typedef BOOL(CALLBACK* DRAWSTATEPROC)(HDC hdc, LPARAM lData, WPARAM wData, int cx, int cy);
typedef BOOL(CALLBACK* GRAYSTRINGPROC)(HDC, LPARAM, int);

// ---- image lists (comctl32)
struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
// From here to ILC_COLOR32 the value is the bit depth itself (0x18 is 24). Bit 0 stays free for
// ILC_MASK, so 32-bit colour with a mask is 0x21.
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
// Here this means "no background colour", so the same value from ImageList_GetBkColor is not an
// error.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
#define CLR_HILIGHT CLR_DEFAULT

// ---- functions: DCs
HDC WINAPI CreateCompatibleDC(HDC hdc);
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
// Select the original objects back in first, so that the DC's own objects can be deleted
// afterwards.
BOOL WINAPI DeleteDC(HDC hdc);
int WINAPI SaveDC(HDC hdc);
// A positive number is one that SaveDC returned; a negative one counts back, -1 being the latest.
// States saved after the restored one are dropped too.
BOOL WINAPI RestoreDC(HDC hdc, int saved);
// Returns the object that was selected before; keep it and select it back before deleting the new
// one. Regions differ: the result is a region kind, not a handle. A bitmap goes only into a memory
// DC, and into one DC at a time.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ obj);
HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
BOOL WINAPI DeleteObject(HGDIOBJ obj);
int WINAPI GetObjectA(HGDIOBJ obj, int size, LPVOID out);
int WINAPI GetObjectW(HGDIOBJ obj, int size, LPVOID out);
// Here and below, names without A or W are declared as functions of their own with narrow text
// types, not as macros that follow UNICODE.
int WINAPI GetObject(HGDIOBJ obj, int size, LPVOID out);
DWORD WINAPI GetObjectType(HGDIOBJ obj);
HGDIOBJ WINAPI GetStockObject(int index);
int WINAPI GetDeviceCaps(HDC hdc, int index);
// GDI may batch drawing, so call this before reading or writing a DIB section's pixels through its
// pointer.
BOOL WINAPI GdiFlush();
COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color);

// ---- pens and brushes
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HPEN WINAPI CreatePenIndirect(const LOGPEN* lp);
// nstyle and styles serve PS_USERSTYLE only; otherwise pass 0 and null. A cosmetic pen must have
// width 1.
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD nstyle, const DWORD* styles);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
HBRUSH WINAPI CreatePatternBrush(HBITMAP bmp);
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb);
HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packed_dib, UINT usage);
// Shows only while the DC_BRUSH stock object is in use; SetDCPenColor works the same way with
// DC_PEN.
COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetDCBrushColor(HDC hdc);
COLORREF WINAPI GetDCPenColor(HDC hdc);
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT pt);

// ---- fonts
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision,
                         DWORD clip_precision, DWORD quality, DWORD pitch_family, LPCSTR face);
// The arguments follow the order of the LOGFONT fields. Nearly all are plain integers, so two
// swapped ones still compile.
HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision,
                        DWORD clip_precision, DWORD quality, DWORD pitch_family, LPCSTR face);
HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeout, DWORD charset, DWORD out_precision,
                         DWORD clip_precision, DWORD quality, DWORD pitch_family, LPCWSTR face);
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lf);
HFONT WINAPI CreateFontIndirect(const LOGFONTA* lf);
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf);
BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm);
BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRICA tm);
BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm);
int WINAPI GetTextFaceA(HDC hdc, int count, LPSTR face);
int WINAPI GetTextFace(HDC hdc, int count, LPSTR face);

// ---- state
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI GetBkMode(HDC hdc);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetBkColor(HDC hdc);
// Like the other setters in this group, returns the earlier value, so code that borrows a DC can
// put it back.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
COLORREF WINAPI GetTextColor(HDC hdc);
UINT WINAPI SetTextAlign(HDC hdc, UINT align);
UINT WINAPI GetTextAlign(HDC hdc);
int WINAPI SetTextCharacterExtra(HDC hdc, int extra);
int WINAPI GetTextCharacterExtra(HDC hdc);
int WINAPI SetROP2(HDC hdc, int rop2);
int WINAPI GetROP2(HDC hdc);
// After choosing HALFTONE, call SetBrushOrgEx, or brush patterns may be misaligned.
int WINAPI SetStretchBltMode(HDC hdc, int mode);
int WINAPI GetStretchBltMode(HDC hdc);
int WINAPI SetPolyFillMode(HDC hdc, int mode);
int WINAPI GetPolyFillMode(HDC hdc);
int WINAPI SetMapMode(HDC hdc, int mode);
int WINAPI GetMapMode(HDC hdc);
int WINAPI SetGraphicsMode(HDC hdc, int mode);
int WINAPI GetGraphicsMode(HDC hdc);
int WINAPI SetArcDirection(HDC hdc, int dir);
int WINAPI GetArcDirection(HDC hdc);
BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* xf);
BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode);
BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM xf);
BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT pt);
BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT pt);
BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
// In MM_ISOTROPIC set this before SetViewportExtEx, which adjusts the viewport to keep both axes
// at one scale.
BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE sz);
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE sz);
// Converts the points in place: (logical - window origin) * viewport extent / window extent +
// viewport origin. With equal extents and origins 10 and 100, 15 becomes 105.
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int n);
BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int n);
BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT pt);

// ---- regions and clipping
HRGN WINAPI CreateRectRgn(int l, int t, int r, int b);
HRGN WINAPI CreateRectRgnIndirect(const RECT* rc);
HRGN WINAPI CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
HRGN WINAPI CreateEllipticRgn(int l, int t, int r, int b);
HRGN WINAPI CreateEllipticRgnIndirect(const RECT* rc);
HRGN WINAPI CreatePolygonRgn(const POINT* pts, int n, int mode);
// pts holds the polygons end to end, and counts says how many points belong to each.
HRGN WINAPI CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int npolys, int mode);
// dst must already be a valid region, for instance an empty one from CreateRectRgn; its old
// contents are replaced. It may also be one of the sources.
int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
BOOL WINAPI SetRectRgn(HRGN rgn, int l, int t, int r, int b);
BOOL WINAPI EqualRgn(HRGN a, HRGN b);
BOOL WINAPI PtInRegion(HRGN rgn, int x, int y);
BOOL WINAPI RectInRegion(HRGN rgn, const RECT* rc);
int WINAPI OffsetRgn(HRGN rgn, int dx, int dy);
int WINAPI GetRgnBox(HRGN rgn, LPRECT rc);
DWORD WINAPI GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data);
BOOL WINAPI FillRgn(HDC hdc, HRGN rgn, HBRUSH br);
BOOL WINAPI FrameRgn(HDC hdc, HRGN rgn, HBRUSH br, int w, int h);
BOOL WINAPI PaintRgn(HDC hdc, HRGN rgn);
BOOL WINAPI InvertRgn(HDC hdc, HRGN rgn);
// The region is in device units, while IntersectClipRect and ExcludeClipRect take logical ones. A
// null region removes the clipping.
int WINAPI SelectClipRgn(HDC hdc, HRGN rgn);
int WINAPI ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b);
int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b);
int WINAPI OffsetClipRgn(HDC hdc, int dx, int dy);
int WINAPI GetClipBox(HDC hdc, LPRECT rc);
// Returns 1 if a clip region was copied into rgn, 0 if the DC has none and -1 on failure, so a
// truth test mistakes failure for success. rgn must exist beforehand.
int WINAPI GetClipRgn(HDC hdc, HRGN rgn);
BOOL WINAPI PtVisible(HDC hdc, int x, int y);
BOOL WINAPI RectVisible(HDC hdc, const RECT* rc);

// ---- bitmaps
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int w, int h);
HBITMAP WINAPI CreateDiscardableBitmap(HDC hdc, int w, int h);
HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits);
HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm);
// The pixel memory returned through bits goes away with the bitmap when section is null, so don't
// free it or use it after DeleteObject.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset);
HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bih, DWORD init, const void* bits, const BITMAPINFO* bmi, UINT usage);
#define CBM_INIT 0x04L
// With bits null it only fills in the header, which gives the sizes to allocate for a second call.
// The bitmap must not be selected into a DC meanwhile.
int WINAPI GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage);
int WINAPI SetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage);
int WINAPI SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                             const void* bits, const BITMAPINFO* bmi, UINT usage);
int WINAPI StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                         const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
LONG WINAPI GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits);
LONG WINAPI SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits);
BOOL WINAPI GetBitmapDimensionEx(HBITMAP bmp, LPSIZE sz);
// Returns CLR_INVALID for a point outside the clipping region.
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color);

// ---- drawing
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Stops short of the end pixel and moves the current position there, so joined segments don't draw
// the shared point twice.
BOOL WINAPI LineTo(HDC hdc, int x, int y);
BOOL WINAPI Polyline(HDC hdc, const POINT* pts, int n);
BOOL WINAPI PolylineTo(HDC hdc, const POINT* pts, DWORD n);
BOOL WINAPI PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD n);
BOOL WINAPI Polygon(HDC hdc, const POINT* pts, int n);
BOOL WINAPI PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int n);
// Takes one start point plus three per curve: 4 points for one curve, 7 for two.
BOOL WINAPI PolyBezier(HDC hdc, const POINT* pts, DWORD n);
BOOL WINAPI Rectangle(HDC hdc, int l, int t, int r, int b);
BOOL WINAPI RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h);
BOOL WINAPI Ellipse(HDC hdc, int l, int t, int r, int b);
BOOL WINAPI Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL WINAPI ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL WINAPI Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL WINAPI Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL WINAPI AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT start, FLOAT sweep);
BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL WINAPI BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);
BOOL WINAPI StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop);
BOOL WINAPI MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym, DWORD rop);
BOOL WINAPI AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf);
BOOL WINAPI TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT transparent);
// nmesh counts rectangles or triangles, not the indexes inside them.
BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX verts, ULONG nverts, PVOID mesh, ULONG nmesh, ULONG mode);
BOOL WINAPI ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
BOOL WINAPI FloodFill(HDC hdc, int x, int y, COLORREF color);
#define FLOODFILLBORDER 0
// Fills while pixels match the given colour; FLOODFILLBORDER instead fills until it meets that
// colour.
#define FLOODFILLSURFACE 1

// user32 drawing
int WINAPI FillRect(HDC hdc, const RECT* rc, HBRUSH br);
int WINAPI FrameRect(HDC hdc, const RECT* rc, HBRUSH br);
BOOL WINAPI InvertRect(HDC hdc, const RECT* rc);
// Drawn by XOR, so a second call with the same rectangle erases it; keep the calls paired.
BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rc);
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
BOOL WINAPI DrawStateA(HDC hdc, HBRUSH br, DRAWSTATEPROC proc, LPARAM ldata, WPARAM wdata, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI DrawState(HDC hdc, HBRUSH br, DRAWSTATEPROC proc, LPARAM ldata, WPARAM wdata, int x, int y, int cx, int cy, UINT flags);

// ---- text
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR s, int n);
BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR s, int n);
BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR s, int n);
BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT opts, const RECT* rc, LPCSTR s, UINT n, const INT* dx);
BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT opts, const RECT* rc, LPCSTR s, UINT n, const INT* dx);
BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT opts, const RECT* rc, LPCWSTR s, UINT n, const INT* dx);
LONG WINAPI TabbedTextOutA(HDC hdc, int x, int y, LPCSTR s, int n, int ntabs, const INT* tabs, int origin);
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR s, int n, LPSIZE sz);
BOOL WINAPI GetTextExtentPoint32(HDC hdc, LPCSTR s, int n, LPSIZE sz);
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int n, LPSIZE sz);
BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR s, int n, LPSIZE sz);
BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR s, int n, LPSIZE sz);
// dx receives running totals, not single widths: widths 5, 6, 7 give 5, 11, 18. With max_extent
// 12, fit is 2.
BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz);
BOOL WINAPI GetTextExtentExPoint(HDC hdc, LPCSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz);
BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz);
// last is included, so widths needs last - first + 1 entries: 95 for 32 to 126.
BOOL WINAPI GetCharWidthA(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL WINAPI GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL WINAPI GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL WINAPI GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL WINAPI GetCharABCWidthsA(HDC hdc, UINT first, UINT last, LPABC abc);
int WINAPI DrawTextA(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT fmt);
int WINAPI DrawText(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT fmt);
int WINAPI DrawTextW(HDC hdc, LPCWSTR s, int n, LPRECT rc, UINT fmt);
int WINAPI DrawTextExA(HDC hdc, LPSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp);
int WINAPI DrawTextEx(HDC hdc, LPSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp);
int WINAPI DrawTextExW(HDC hdc, LPWSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp);
BOOL WINAPI GrayStringA(HDC hdc, HBRUSH br, GRAYSTRINGPROC proc, LPARAM data, int n, int x, int y, int w, int h);

// ---- icons and cursors (user32)
HICON WINAPI CreateIconIndirect(PICONINFO info);
HICON WINAPI CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD ver, int cx, int cy, UINT flags);
// Creates new copies of both bitmaps, and the caller must delete them after each successful call.
BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info);
BOOL WINAPI DestroyIcon(HICON icon);
BOOL WINAPI DestroyCursor(HCURSOR cursor);
HICON WINAPI CopyIcon(HICON icon);
HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags);
// From a file with LR_LOADFROMFILE; otherwise from the module's resources (see gdi_internal.h).
HANDLE WINAPI LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HANDLE WINAPI LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HANDLE WINAPI LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP WINAPI LoadBitmapA(HINSTANCE inst, LPCSTR name);
HBITMAP WINAPI LoadBitmap(HINSTANCE inst, LPCSTR name);
UINT WINAPI PrivateExtractIconsA(LPCSTR file, int index, int cx, int cy, HICON* icons, UINT* ids, UINT n, UINT flags);
UINT WINAPI PrivateExtractIcons(LPCSTR file, int index, int cx, int cy, HICON* icons, UINT* ids, UINT n, UINT flags);
HICON WINAPI ExtractIconA(HINSTANCE inst, LPCSTR file, UINT index);
HICON WINAPI ExtractIcon(HINSTANCE inst, LPCSTR file, UINT index);

// ---- image lists (comctl32)
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL WINAPI ImageList_Destroy(HIMAGELIST il);
// A wide bitmap adds several images, its width divided by the list's image width: 64 / 16 gives 4.
// Returns the index of the first, or -1.
int WINAPI ImageList_Add(HIMAGELIST il, HBITMAP image, HBITMAP mask);
int WINAPI ImageList_AddMasked(HIMAGELIST il, HBITMAP image, COLORREF mask);
int WINAPI ImageList_ReplaceIcon(HIMAGELIST il, int i, HICON icon);
// Index -1 makes ImageList_ReplaceIcon append, so adding an icon needs no function of its own.
#define ImageList_AddIcon(il, icon) ImageList_ReplaceIcon(il, -1, icon)
BOOL WINAPI ImageList_Replace(HIMAGELIST il, int i, HBITMAP image, HBITMAP mask);
// Later images move down by one: after removing 2 of 0 to 4, old 3 and 4 become 2 and 3. Update
// stored indexes, or remove from the end.
BOOL WINAPI ImageList_Remove(HIMAGELIST il, int i);
#define ImageList_RemoveAll(il) ImageList_Remove(il, -1)
BOOL WINAPI ImageList_Draw(HIMAGELIST il, int i, HDC hdc, int x, int y, UINT style);
BOOL WINAPI ImageList_DrawEx(HIMAGELIST il, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style);
// Builds a new icon, which the caller must release with DestroyIcon.
HICON WINAPI ImageList_GetIcon(HIMAGELIST il, int i, UINT flags);
int WINAPI ImageList_GetImageCount(HIMAGELIST il);
BOOL WINAPI ImageList_SetImageCount(HIMAGELIST il, UINT n);
BOOL WINAPI ImageList_GetIconSize(HIMAGELIST il, int* cx, int* cy);
BOOL WINAPI ImageList_SetIconSize(HIMAGELIST il, int cx, int cy);
COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST il, COLORREF bk);
COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST il);
typedef struct _IMAGEINFO {
  // Both bitmaps still belong to the image list, so don't delete them. They hold many images;
  // rcImage gives the place of the one asked for.
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
} IMAGEINFO, *LPIMAGEINFO;
BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST il, int i, IMAGEINFO* info);
// The copy is a list of its own and needs its own ImageList_Destroy.
HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST il);
