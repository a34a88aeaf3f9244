// The list view ("SysListView32") and the header control ("SysHeader32"): classes,
// styles, messages, notifications and their structures.
#pragma once
#include "plat/cc_base.h"
#include "plat/winuser_dlg.h"

#ifndef ODT_HEADER
// The guards here and below keep a value that an earlier header has already defined, which avoids
// a macro redefinition.
#define ODT_HEADER 100
#endif
#ifndef ODT_TAB
#define ODT_TAB 101
#endif
#ifndef ODT_LISTVIEW
#define ODT_LISTVIEW 102
#endif

// ---- header control --------------------------------------------------------------------
#define WC_HEADERA "SysHeader32"
#define WC_HEADER WC_HEADERA

#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080
#define HDS_FILTERBAR 0x0100
#define HDS_FLAT 0x0200

#define HDI_WIDTH 0x0001
// Width and height share one bit because both describe the single cxy member of HDITEMA.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_DI_SETITEM 0x0040
#define HDI_ORDER 0x0080
#define HDI_FILTER 0x0100

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// Justification is a two-bit number, not separate flags. Mask before comparing, as in (fmt &
// HDF_JUSTIFYMASK) == HDF_LEFT, since HDF_LEFT is zero and cannot be tested as a bit.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

typedef struct _HD_ITEMA {
  // HDI_ bits name the members that take part in a call. Set them before a get as well as before a
  // set, because members without their bit are not exchanged.
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  // When text is being fetched this is the capacity of the buffer at pszText, in characters, and
  // the caller owns that buffer.
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
} HDITEMA, *LPHDITEMA;
typedef HDITEMA HDITEM;
typedef LPHDITEMA LPHDITEM;
typedef HDITEMA HD_ITEM;

typedef struct _HD_LAYOUT {
  // The caller supplies both pointers: prc is the rectangle the header may occupy, and pwpos
  // receives the position and size that suit it. Both targets must stay valid until HDM_LAYOUT
  // returns.
  RECT* prc;
  WINDOWPOS* pwpos;
} HDLAYOUT, *LPHDLAYOUT;
typedef HDLAYOUT HD_LAYOUT;

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

typedef struct _HD_HITTESTINFO {
  // The point is the input, in client coordinates of the header; flags and iItem are written by
  // HDM_HITTEST.
  POINT pt;
  UINT flags;
  int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;
typedef HDHITTESTINFO HD_HITTESTINFO;

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
// The wide variants have numbers of their own instead of a fixed offset from the narrow ones:
// inserting is 0x1201 for A and 0x120A for W. The unsuffixed names further down select the A
// forms, which match the narrow HDITEMA.
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_CREATEDRAGIMAGE (HDM_FIRST + 16)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_SETHOTDIVIDER (HDM_FIRST + 19)
#define HDM_SETBITMAPMARGIN (HDM_FIRST + 20)
#define HDM_GETBITMAPMARGIN (HDM_FIRST + 21)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICKA (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_GETDISPINFOA (HDN_FIRST - 9)
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
#define HDN_FILTERCHANGE (HDN_FIRST - 12)
// Wide codes sit 20 below their narrow partners, so HDN_ITEMCHANGINGA is 0U - 300 and this one is
// 0U - 320. Both stay inside the HDN_FIRST to HDN_LAST range.
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)
#define HDN_GETDISPINFOW (HDN_FIRST - 29)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_ITEMDBLCLICK HDN_ITEMDBLCLICKA
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA
#define HDN_GETDISPINFO HDN_GETDISPINFOA

typedef struct tagNMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  // This can be null for notifications that carry no item data, so check it, and then the item's
  // mask, before reading a member.
  HDITEMA* pitem;
} NMHEADERA, *LPNMHEADERA;
typedef NMHEADERA NMHEADER;
typedef LPNMHEADERA LPNMHEADER;
typedef NMHEADERA HD_NOTIFY;

typedef struct tagNMHDDISPINFOA {
  NMHDR hdr;
  int iItem;
  // The control sets HDI_ bits here for the values it wants; the handler of HDN_GETDISPINFO fills
  // the matching members.
  UINT mask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} NMHDDISPINFOA, *LPNMHDDISPINFOA;
typedef NMHDDISPINFOA NMHDDISPINFO;
typedef LPNMHDDISPINFOA LPNMHDDISPINFO;

#define Header_GetItemCount(h) (int)SendMessageA((h), HDM_GETITEMCOUNT, 0, 0)
// The index goes through int before WPARAM so that a negative value is sign-extended: an unsigned
// 0xFFFFFFFF becomes -1 and then a WPARAM with every bit set, instead of a large positive index on
// 64-bit targets.
#define Header_InsertItem(h, i, phdi) (int)SendMessageA((h), HDM_INSERTITEM, (WPARAM)(int)(i), (LPARAM)(phdi))
#define Header_DeleteItem(h, i) (BOOL)SendMessageA((h), HDM_DELETEITEM, (WPARAM)(int)(i), 0)
#define Header_GetItem(h, i, phdi) (BOOL)SendMessageA((h), HDM_GETITEM, (WPARAM)(int)(i), (LPARAM)(phdi))
#define Header_SetItem(h, i, phdi) (BOOL)SendMessageA((h), HDM_SETITEM, (WPARAM)(int)(i), (LPARAM)(phdi))
#define Header_Layout(h, playout) (BOOL)SendMessageA((h), HDM_LAYOUT, 0, (LPARAM)(playout))
#define Header_GetItemRect(h, i, prc) (BOOL)SendMessageA((h), HDM_GETITEMRECT, (WPARAM)(i), (LPARAM)(prc))
#define Header_SetImageList(h, himl) (HIMAGELIST)SendMessageA((h), HDM_SETIMAGELIST, 0, (LPARAM)(himl))
#define Header_GetImageList(h) (HIMAGELIST)SendMessageA((h), HDM_GETIMAGELIST, 0, 0)
#define Header_OrderToIndex(h, i) (int)SendMessageA((h), HDM_ORDERTOINDEX, (WPARAM)(i), 0)
// The array at a must have room for n ints; it lists item indexes in left-to-right display order.
// Header_OrderToIndex answers the same question for a single position.
#define Header_GetOrderArray(h, n, a) (BOOL)SendMessageA((h), HDM_GETORDERARRAY, (WPARAM)(n), (LPARAM)(a))
#define Header_SetOrderArray(h, n, a) (BOOL)SendMessageA((h), HDM_SETORDERARRAY, (WPARAM)(n), (LPARAM)(a))

// ---- list view -------------------------------------------------------------------------
#define WC_LISTVIEWA "SysListView32"
#define WC_LISTVIEW WC_LISTVIEWA

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
// The view type is a two-bit number. LVS_LIST (3) contains the bits of LVS_REPORT (1) and
// LVS_SMALLICON (2), so test (style & LVS_TYPEMASK) == LVS_REPORT rather than the bit alone.
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
#define LVS_ALIGNMASK 0x0c00
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
// This covers the six bits from LVS_OWNERDRAWFIXED (0x0400) up to LVS_NOSORTHEADER (0x8000), whose
// sum is 0xfc00.
#define LVS_TYPESTYLEMASK 0xfc00

// Extended styles live in a number space separate from the window style: 0x0001 is LVS_REPORT
// there and grid lines here. They travel through LVM_SETEXTENDEDLISTVIEWSTYLE, not through the
// style passed at window creation.
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_REGIONAL 0x00000200
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_UNDERLINEHOT 0x00000800
#define LVS_EX_UNDERLINECOLD 0x00001000
#define LVS_EX_MULTIWORKAREAS 0x00002000
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_BORDERSELECT 0x00008000
#define LVS_EX_DOUBLEBUFFER 0x00010000
#define LVS_EX_HIDELABELS 0x00020000
#define LVS_EX_SINGLEROW 0x00040000
#define LVS_EX_SNAPTOGRID 0x00080000
#define LVS_EX_SIMPLESELECT 0x00100000

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIF_INDENT 0x00000010
#define LVIF_GROUPID 0x00000100
#define LVIF_COLUMNS 0x00000200
#define LVIF_NORECOMPUTE 0x00000800
#define LVIF_DI_SETITEM 0x00001000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_GLOW 0x0010
#define LVIS_ACTIVATING 0x0020
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
// Moves a one-based state image index into bits 12 to 15, the LVIS_STATEIMAGEMASK field: 1 gives
// 0x1000 and 2 gives 0x2000. Zero means no state image, and 15 is the largest index that fits, as
// 16 would give 0x10000, outside the mask.
#define INDEXTOSTATEIMAGEMASK(i) ((UINT)(i) << 12)
// Same scheme for overlays in bits 8 to 11: index 1 gives 0x0100, and 15 is again the limit.
#define INDEXTOOVERLAYMASK(i) ((UINT)(i) << 8)

#ifndef LPSTR_TEXTCALLBACKA
// A marker, not an address: the pointer has every bit set and must be compared before any code
// treats it as text. It tells the control to ask for the text through LVN_GETDISPINFO when needed.
// Going through INT_PTR widens -1 to pointer size first.
#define LPSTR_TEXTCALLBACKA ((LPSTR)(INT_PTR)-1)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#endif
#ifndef I_IMAGECALLBACK
// An iImage of -1 asks the owner for the image on demand, while I_IMAGENONE (-2) states that there
// is none, so code must not treat negative indexes alike.
#define I_IMAGECALLBACK (-1)
#endif
#ifndef I_IMAGENONE
#define I_IMAGENONE (-2)
#endif
#define I_INDENTCALLBACK (-1)

typedef struct tagLVITEMA {
  // LVIF_ bits select the members that count in LVM_GETITEM, LVM_SETITEM and LVM_INSERTITEM; a
  // member filled in without its bit is ignored.
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  // Limits which bits of state are meant. To clear the selection, put LVIS_SELECTED here and leave
  // state at zero; bits outside the mask keep their value.
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  // Owner-defined value kept with the item. LVM_SORTITEMS hands it to the comparison function, so
  // it has to identify the row's data for sorting to work.
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  PUINT puColumns;
} LVITEMA, *LPLVITEMA;
typedef LVITEMA LVITEM;
typedef LPLVITEMA LPLVITEM;
typedef LVITEMA LV_ITEM;

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

typedef struct tagLVCOLUMNA {
  // Uses the LVCF_ bits, which differ from the item bits: text is 0x0004 here but 0x0001 in
  // LVITEMA.
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef LVCOLUMNA LVCOLUMN;
typedef LPLVCOLUMNA LPLVCOLUMN;
typedef LVCOLUMNA LV_COLUMN;

// Negative widths are requests, not sizes: -1 fits the column to its contents, and -2 also takes
// the header text into account.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// Shares 0x0008 with LVHT_ONITEMSTATEICON and therefore lies inside LVHT_ONITEM (0x000E). The
// flags alone cannot separate the two cases; an iItem of -1 shows that no item was hit.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

typedef struct tagLVHITTESTINFO {
  // Input in client coordinates of the list view; the remaining members are results.
  // LVM_SUBITEMHITTEST is the message that reports the column in iSubItem.
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
  int iGroup;
} LVHITTESTINFO, *LPLVHITTESTINFO;
typedef LVHITTESTINFO LV_HITTESTINFO;

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_SUBSTRING 0x0004
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
#define LVFI_NEARESTXY 0x0040

typedef struct tagLVFINDINFOA {
  // LVFI_ bits decide which criterion is read: lParam for LVFI_PARAM, psz for the string searches,
  // and pt with vkDirection for LVFI_NEARESTXY.
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOA, *LPFINDINFOA;
typedef LVFINDINFOA LVFINDINFO;
typedef LVFINDINFOA LV_FINDINFO;

#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002

// Returns a negative, zero or positive number for the order of the first two arguments; the third
// is the lp value given to the sort macro. With LVM_SORTITEMS the first two are the items' lParam
// values, with LVM_SORTITEMSEX they are current item indexes, so one function does not serve both
// unchanged.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_CREATEDRAGIMAGE (LVM_FIRST + 33)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_SETITEMPOSITION32 (LVM_FIRST + 49)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_SETHOTITEM (LVM_FIRST + 60)
#define LVM_GETHOTITEM (LVM_FIRST + 61)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
// Unsuffixed names resolve to the narrow messages, in step with LVITEM being LVITEMA and with the
// macros below sending through SendMessageA.
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHA
#define LVM_EDITLABEL LVM_EDITLABELA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA

#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_SETDISPINFOA (LVN_FIRST - 51)
#define LVN_ODFINDITEMA (LVN_FIRST - 52)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_MARQUEEBEGIN (LVN_FIRST - 56)
// The wide request is a distinct code, 0U - 177 against 0U - 150 for the narrow one, so a handler
// comparing with LVN_GETDISPINFO does not match it.
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
#define LVN_GETDISPINFO LVN_GETDISPINFOA
#define LVN_SETDISPINFO LVN_SETDISPINFOA
#define LVN_ODFINDITEM LVN_ODFINDITEMA

typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  // Compare with uOldState to see what changed. For a row that becomes selected, uChanged has
  // LVIF_STATE, uOldState lacks LVIS_SELECTED (0x0002) and uNewState has it; without the
  // comparison a mere focus change on a selected row looks like a new selection.
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;
typedef LPNMLISTVIEW LPNM_LISTVIEW;

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// The members up to lParam repeat NMLISTVIEW in the same order, so code reading those works on
// either; uKeyFlags adds the LVKF_ modifier keys.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

#pragma pack(push, 1)
// One-byte packing puts flags directly after the two-byte wVKey. Natural alignment would insert
// two bytes of padding there, and sender and receiver would then disagree on where flags is, so
// both need this same declaration.
typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;
#pragma pack(pop)
typedef NMLVKEYDOWN LV_KEYDOWN;

typedef struct tagLVDISPINFO {
  NMHDR hdr;
  // For LVN_GETDISPINFO the item's mask lists what the control wants, with iItem and iSubItem
  // naming the cell. Text may be copied to pszText, within cchTextMax characters, or pszText may
  // be pointed at a string that outlives the handler.
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef LPNMLVDISPINFOA LPNMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;

typedef struct tagNMLVCACHEHINT {
  NMHDR hdr;
  // Both ends are inclusive: 10 to 19 announces ten rows that an LVS_OWNERDATA list is about to
  // request.
  int iFrom;
  int iTo;
} NMLVCACHEHINT, *LPNMLVCACHEHINT;

typedef struct tagNMLVFINDITEMA {
  NMHDR hdr;
  // Index at which the search starts. The handler of LVN_ODFINDITEM answers with the matching
  // index, or -1 when nothing matches.
  int iStart;
  LVFINDINFOA lvfi;
} NMLVFINDITEMA, *LPNMLVFINDITEMA;
typedef NMLVFINDITEMA NMLVFINDITEM;

#define LVCDI_ITEM 0x00000000
#define LVCDI_GROUP 0x00000001
#define LVCDI_ITEMSLIST 0x00000002

typedef struct tagNMLVCUSTOMDRAW {
  // Keeping the generic part first lets a handler read dwDrawStage through NMCUSTOMDRAW before it
  // knows that a list view sent the notification.
  NMCUSTOMDRAW nmcd;
  // The handler writes this and clrTextBk during a prepaint stage to change the colours used for
  // the item or subitem about to be drawn.
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
  DWORD dwItemType;
  COLORREF clrFace;
  int iIconEffect;
  int iIconPhase;
  int iPartId;
  int iStateId;
  RECT rcText;
  UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

#define ListView_GetItemCount(h) (int)SendMessageA((h), LVM_GETITEMCOUNT, 0, 0)
#define ListView_GetItem(h, pitem) (BOOL)SendMessageA((h), LVM_GETITEM, 0, (LPARAM)(pitem))
#define ListView_SetItem(h, pitem) (BOOL)SendMessageA((h), LVM_SETITEM, 0, (LPARAM)(pitem))
#define ListView_InsertItem(h, pitem) (int)SendMessageA((h), LVM_INSERTITEM, 0, (LPARAM)(pitem))
#define ListView_DeleteItem(h, i) (BOOL)SendMessageA((h), LVM_DELETEITEM, (WPARAM)(int)(i), 0)
#define ListView_DeleteAllItems(h) (BOOL)SendMessageA((h), LVM_DELETEALLITEMS, 0, 0)
// Start with -1 and feed each result back in; the search begins after i, so passing the same index
// again would not advance. A result of -1 ends the loop. The LVNI_ flags occupy the low word.
#define ListView_GetNextItem(h, i, flags) (int)SendMessageA((h), LVM_GETNEXTITEM, (WPARAM)(int)(i), MAKELPARAM((flags), 0))
#define ListView_GetHeader(h) (HWND)SendMessageA((h), LVM_GETHEADER, 0, 0)
#define ListView_GetTopIndex(h) (int)SendMessageA((h), LVM_GETTOPINDEX, 0, 0)
#define ListView_GetCountPerPage(h) (int)SendMessageA((h), LVM_GETCOUNTPERPAGE, 0, 0)
#define ListView_EnsureVisible(h, i, partial) (BOOL)SendMessageA((h), LVM_ENSUREVISIBLE, (WPARAM)(int)(i), MAKELPARAM((partial), 0))
#define ListView_Scroll(h, dx, dy) (BOOL)SendMessageA((h), LVM_SCROLL, (WPARAM)(int)(dx), (LPARAM)(int)(dy))
#define ListView_GetSelectedCount(h) (UINT)SendMessageA((h), LVM_GETSELECTEDCOUNT, 0, 0)
#define ListView_GetSelectionMark(h) (int)SendMessageA((h), LVM_GETSELECTIONMARK, 0, 0)
#define ListView_SetSelectionMark(h, i) (int)SendMessageA((h), LVM_SETSELECTIONMARK, 0, (LPARAM)(i))
// Sends a zero mask, which makes ex replace the whole set of extended styles. The Ex form below
// changes just the bits in its mask and leaves the others as they were.
#define ListView_SetExtendedListViewStyle(h, ex) (DWORD)SendMessageA((h), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)(ex))
#define ListView_SetExtendedListViewStyleEx(h, mask, ex) \
  (DWORD)SendMessageA((h), LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)(mask), (LPARAM)(ex))
#define ListView_GetExtendedListViewStyle(h) (DWORD)SendMessageA((h), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)
// The width is packed into the low 16 bits, so LVSCW_AUTOSIZE (-1) travels as 0xFFFF and must be
// read back as a signed 16-bit value.
#define ListView_SetColumnWidth(h, col, cx) (BOOL)SendMessageA((h), LVM_SETCOLUMNWIDTH, (WPARAM)(int)(col), MAKELPARAM((cx), 0))
#define ListView_GetColumnWidth(h, col) (int)SendMessageA((h), LVM_GETCOLUMNWIDTH, (WPARAM)(int)(col), 0)
#define ListView_InsertColumn(h, i, pcol) (int)SendMessageA((h), LVM_INSERTCOLUMN, (WPARAM)(int)(i), (LPARAM)(pcol))
#define ListView_DeleteColumn(h, i) (BOOL)SendMessageA((h), LVM_DELETECOLUMN, (WPARAM)(int)(i), 0)
// The result is the image list previously assigned for that type, which the caller may need to
// keep or destroy.
#define ListView_SetImageList(h, himl, type) (HIMAGELIST)SendMessageA((h), LVM_SETIMAGELIST, (WPARAM)(type), (LPARAM)(himl))
#define ListView_SortItems(h, pfn, lp) (BOOL)SendMessageA((h), LVM_SORTITEMS, (WPARAM)(LPARAM)(lp), (LPARAM)(PFNLVCOMPARE)(pfn))
#define ListView_SortItemsEx(h, pfn, lp) (BOOL)SendMessageA((h), LVM_SORTITEMSEX, (WPARAM)(LPARAM)(lp), (LPARAM)(PFNLVCOMPARE)(pfn))
#define ListView_RedrawItems(h, first, last) (BOOL)SendMessageA((h), LVM_REDRAWITEMS, (WPARAM)(int)(first), (LPARAM)(int)(last))
#define ListView_Update(h, i) (BOOL)SendMessageA((h), LVM_UPDATE, (WPARAM)(i), 0)
// For an LVS_OWNERDATA list this sets the number of virtual rows; otherwise it just reserves room
// and adds no items.
#define ListView_SetItemCount(h, n) SendMessageA((h), LVM_SETITEMCOUNT, (WPARAM)(n), 0)
#define ListView_GetItemState(h, i, mask) (UINT)SendMessageA((h), LVM_GETITEMSTATE, (WPARAM)(i), (LPARAM)(mask))
// A statement, not an expression, so it yields no value. The do-while wrapper keeps it a single
// statement under an unbraced if. The local structure can be passed by address because
// SendMessageA returns after the message has been handled. An index of -1 applies the change to
// every item.
#define ListView_SetItemState(h, i, data, mask)             \
  do {                                                      \
    LVITEMA _lvi{};                                         \
    _lvi.stateMask = (mask);                                \
    _lvi.state = (data);                                    \
    SendMessageA((h), LVM_SETITEMSTATE, (WPARAM)(i), (LPARAM)&_lvi); \
  } while (0)
// Undoes the shift and the one-based index: 0x2000 gives 1 for checked, 0x1000 gives 0 for
// unchecked. With no state image the unsigned subtraction wraps to 0xFFFFFFFF, so compare with 1
// rather than testing for non-zero.
#define ListView_GetCheckState(h, i) ((((UINT)(SendMessageA((h), LVM_GETITEMSTATE, (WPARAM)(i), LVIS_STATEIMAGEMASK))) >> 12) - 1)
// Image 2 is the checked box and image 1 the empty one, giving 0x2000 or 0x1000. The full state
// image mask is passed so the old index is cleared and not merged with the new one.
#define ListView_SetCheckState(h, i, check) ListView_SetItemState(h, i, INDEXTOSTATEIMAGEMASK((check) ? 2 : 1), LVIS_STATEIMAGEMASK)
#define ListView_SetItemText(h, i, sub, text)                      \
  do {                                                             \
    LVITEMA _lvi{};                                                \
    _lvi.iSubItem = (sub);                                         \
    _lvi.pszText = (text);                                         \
    SendMessageA((h), LVM_SETITEMTEXT, (WPARAM)(i), (LPARAM)&_lvi); \
  } while (0)
// The size n counts the terminating null, so longer text arrives cut short. The copied length that
// the message returns is dropped here; send LVM_GETITEMTEXT directly if it is needed.
#define ListView_GetItemText(h, i, sub, buf, n)                    \
  do {                                                             \
    LVITEMA _lvi{};                                                \
    _lvi.iSubItem = (sub);                                         \
    _lvi.cchTextMax = (n);                                         \
    _lvi.pszText = (buf);                                          \
    SendMessageA((h), LVM_GETITEMTEXT, (WPARAM)(i), (LPARAM)&_lvi); \
  } while (0)
// The rectangle is input as well as output: its left member carries the LVIR_ code into the
// message and is then overwritten with the result. A null prc skips that write and sends null. The
// prc argument is expanded more than once, so it must have no side effects.
#define ListView_GetItemRect(h, i, prc, code) \
  (BOOL)SendMessageA((h), LVM_GETITEMRECT, (WPARAM)(int)(i), ((prc) ? (((RECT*)(prc))->left = (code), (LPARAM)(RECT*)(prc)) : (LPARAM)(RECT*)nullptr))
// Here top carries the subitem number and left the LVIR_ code, both replaced by the result. The
// argument order differs from ListView_GetItemRect: code comes before prc.
#define ListView_GetSubItemRect(h, i, sub, code, prc) \
  (BOOL)SendMessageA((h), LVM_GETSUBITEMRECT, (WPARAM)(int)(i), ((prc) ? ((((LPRECT)(prc))->top = (sub)), (((LPRECT)(prc))->left = (code)), (LPARAM)(prc)) : (LPARAM)(LPRECT)nullptr))
#define ListView_HitTest(h, pinfo) (int)SendMessageA((h), LVM_HITTEST, 0, (LPARAM)(LPLVHITTESTINFO)(pinfo))
#define ListView_SubItemHitTest(h, pinfo) (int)SendMessageA((h), LVM_SUBITEMHITTEST, 0, (LPARAM)(LPLVHITTESTINFO)(pinfo))
// The search begins after start, so -1 includes the first item; the result is -1 when nothing
// matches.
#define ListView_FindItem(h, start, pfi) (int)SendMessageA((h), LVM_FINDITEM, (WPARAM)(int)(start), (LPARAM)(const LVFINDINFOA*)(pfi))
#define ListView_SetBkColor(h, c) (BOOL)SendMessageA((h), LVM_SETBKCOLOR, 0, (LPARAM)(COLORREF)(c))
#define ListView_SetTextColor(h, c) (BOOL)SendMessageA((h), LVM_SETTEXTCOLOR, 0, (LPARAM)(COLORREF)(c))
#define ListView_SetTextBkColor(h, c) (BOOL)SendMessageA((h), LVM_SETTEXTBKCOLOR, 0, (LPARAM)(COLORREF)(c))
// As with the header macros, a must hold n ints, and n should equal the number of columns.
#define ListView_GetColumnOrderArray(h, n, a) (BOOL)SendMessageA((h), LVM_GETCOLUMNORDERARRAY, (WPARAM)(n), (LPARAM)(a))
#define ListView_SetColumnOrderArray(h, n, a) (BOOL)SendMessageA((h), LVM_SETCOLUMNORDERARRAY, (WPARAM)(n), (LPARAM)(a))
#define ListView_GetStringWidth(h, s) (int)SendMessageA((h), LVM_GETSTRINGWIDTH, 0, (LPARAM)(s))
