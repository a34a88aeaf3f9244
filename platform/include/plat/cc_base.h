// What every common control shares: class registration, notification codes, custom draw.
#pragma once
#include "plat/wintypes.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"

typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  // The inline InitCommonControlsEx below reads neither this bit set nor dwSize, so a caller's
  // choice of ICC_ values does not change its result.
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_STANDARD_CLASSES 0x00004000
#define ICC_LINK_CLASS 0x00008000

// The classes are registered on first use of the window layer; these only report success.
inline void InitCommonControls() {}
// A non-null pointer yields TRUE whatever the structure holds, and null yields FALSE.
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) { return icc != nullptr; }

// Generic notification codes (WM_NOTIFY)
#define NM_FIRST (0U - 0U)
// Codes count down from zero in unsigned arithmetic, where wrapping is well defined:
// NM_OUTOFMEMORY is 0xFFFFFFFF and NM_CLICK is 0xFFFFFFFE. Compare them as UINT, since a signed or
// wider type can change the result.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
#define NM_NCHITTEST (NM_FIRST - 14)
#define NM_KEYDOWN (NM_FIRST - 15)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)
#define NM_SETCURSOR (NM_FIRST - 17)
#define NM_CHAR (NM_FIRST - 18)
#define NM_TOOLTIPSCREATED (NM_FIRST - 19)
#define NM_LDOWN (NM_FIRST - 20)
#define NM_RDOWN (NM_FIRST - 21)
#define NM_THEMECHANGED (NM_FIRST - 22)

// Ranges of the control families' notification codes
#define LVN_FIRST (0U - 100U)
// Because the codes descend, a LAST value is numerically below its FIRST: LVN_FIRST is 0xFFFFFF9C
// and LVN_LAST is 0xFFFFFF39. A range test therefore reads code <= LVN_FIRST && code >= LVN_LAST.
#define LVN_LAST (0U - 199U)
#define HDN_FIRST (0U - 300U)
#define HDN_LAST (0U - 399U)
#define TVN_FIRST (0U - 400U)
#define TVN_LAST (0U - 499U)
#define TTN_FIRST (0U - 520U)
#define TTN_LAST (0U - 549U)
#define TCN_FIRST (0U - 550U)
#define TCN_LAST (0U - 580U)
#define CDN_FIRST (0U - 601U)
#define CDN_LAST (0U - 699U)
#define TBN_FIRST (0U - 700U)
#define TBN_LAST (0U - 720U)
#define UDN_FIRST (0U - 721U)
#define UDN_LAST (0U - 729U)
#define DTN_FIRST (0U - 740U)
#define DTN_LAST (0U - 745U)
#define MCN_FIRST (0U - 746U)
#define MCN_LAST (0U - 752U)
#define DTN_FIRST2 (0U - 753U)
#define DTN_LAST2 (0U - 799U)

// Common control styles
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// The value equals CCS_TOP | CCS_NOMOVEY, so the low two bits have to be compared as a number;
// testing the CCS_TOP bit alone also matches CCS_BOTTOM.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L

// Custom draw
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_DOERASE 0x00000008
#define CDRF_SKIPPOSTPAINT 0x00000100
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// This shares 0x20 with CDRF_NOTIFYITEMDRAW; the draw stage being answered decides which is meant,
// the item stage asking for subitem notifications.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040

#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
// Stages are numbers with a flag on top, here 0x00010001. Compare the whole value, because
// CDDS_PREERASE (3) contains the bits of both CDDS_PREPAINT and CDDS_POSTPAINT.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_ITEMPREERASE (CDDS_ITEM | CDDS_PREERASE)
#define CDDS_ITEMPOSTERASE (CDDS_ITEM | CDDS_POSTERASE)
// Combined with an item stage: CDDS_SUBITEM | CDDS_ITEMPREPAINT is 0x00030001.
#define CDDS_SUBITEM 0x00020000

#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040
#define CDIS_MARKED 0x0080
#define CDIS_INDETERMINATE 0x0100
#define CDIS_SHOWKEYBOARDCUES 0x0200

typedef struct tagNMCUSTOMDRAWINFO {
  // The header has to stay the first member, so that the pointer arriving with WM_NOTIFY can be
  // read as NMHDR* first and cast to the full structure once the code is known.
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

typedef struct tagNMMOUSE {
  NMHDR hdr;
  DWORD_PTR dwItemSpec;
  DWORD_PTR dwItemData;
  POINT pt;
  LPARAM dwHitInfo;
} NMMOUSE, *LPNMMOUSE;

typedef struct tagNMKEY {
  NMHDR hdr;
  UINT nVKey;
  UINT uFlags;
} NMKEY, *LPNMKEY;

typedef struct tagNMCHAR {
  NMHDR hdr;
  UINT ch;
  DWORD dwItemPrev;
  DWORD dwItemNext;
} NMCHAR, *LPNMCHAR;
