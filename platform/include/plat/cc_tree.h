// Tree view, date-time picker, month calendar and tab control: classes, styles, messages,
// notifications and structures.
#pragma once
#include "plat/cc_base.h"

// ---- tree view ---------------------------------------------------------------------------
#define WC_TREEVIEWA "SysTreeView32"
#define WC_TREEVIEW "SysTreeView32"

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;

// The pseudo-handles are small negative numbers widened to pointer size, so -0x10000 becomes
// 0xFFFF0000 in 32 bits and 0xFFFFFFFFFFFF0000 in 64 bits. They are markers to compare or pass to
// the control and must never be dereferenced.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
// Makes the control place the new item alphabetically among its siblings; like the first and last
// markers it belongs in hInsertAfter, not in hParent.
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

// Each bit in an item's mask says which fields are valid on a set, or wanted on a get. A field
// whose bit is missing is ignored, so filling in lParam without TVIF_PARAM has no effect.
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
// The state word packs two image indexes beside the flag bits: the overlay index in bits 8 to 11
// and the state image index in bits 12 to 15. Each can hold 0 to 15, with 0 meaning no image.
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
// Same bits as TVIS_STATEIMAGEMASK, so a program cannot keep private bits here and use state
// images or check boxes as well.
#define TVIS_USERMASK 0xF000

#ifndef INDEXTOSTATEIMAGEMASK
// Moves an index into bits 12 to 15, so index 2 gives 0x2000. An index above 15 would spill past
// TVIS_STATEIMAGEMASK.
#define INDEXTOSTATEIMAGEMASK(i) ((UINT)(i) << 12)
#endif
#ifndef INDEXTOOVERLAYMASK
// Moves an index into bits 8 to 11, so index 3 gives 0x0300; an index above 15 would run into the
// state image bits.
#define INDEXTOOVERLAYMASK(i) ((UINT)(i) << 8)
#endif
#ifndef I_IMAGECALLBACK
#define I_IMAGECALLBACK (-1)
#endif
// Stored in cChildren, this makes the control ask its parent through TVN_GETDISPINFO whether to
// show an expand button, which lets children be loaded late.
#define I_CHILDRENCALLBACK (-1)
#ifndef LPSTR_TEXTCALLBACKA
// A marker pointer with all bits set, meaning that the parent supplies the text on demand through
// TVN_GETDISPINFO. Code that reads pszText must compare against it before treating the pointer as
// a string.
#define LPSTR_TEXTCALLBACKA ((LPSTR)(INT_PTR)-1)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#endif

// One structure serves for setting, getting and notifications. The mask field decides which of the
// others count, and hItem names the item for get and set calls.
typedef struct tagTVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  // Selects which bits of state are meant. Bits outside it are left alone on a set, so clearing a
  // flag takes a zero in state and a one here.
  UINT stateMask;
  LPSTR pszText;
  // Size of the buffer at pszText, needed when text is being read; it is ignored when text is
  // being set.
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMA, *LPTVITEMA, TVITEM, *LPTVITEM, TV_ITEMA, TV_ITEM;

// The fields down to lParam repeat TVITEMA in the same order, so the control can read either form
// through one pointer. Keep that shared part identical in both structures.
typedef struct tagTVITEMEXA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  // Height of the item in multiples of the standard item height, read only when the mask has
  // TVIF_INTEGRAL.
  int iIntegral;
  UINT uStateEx;
  HWND hwnd;
  int iExpandedImage;
  int iReserved;
} TVITEMEXA, *LPTVITEMEXA, TVITEMEX, *LPTVITEMEX;

// The two item forms share storage, so a caller may fill either one. With the plain item, leave
// TVIF_INTEGRAL out of the mask, because iIntegral lies beyond the fields that form sets.
typedef struct tagTVINSERTSTRUCTA {
  // TVI_ROOT or null makes the new item a top-level one.
  HTREEITEM hParent;
  // Either an existing sibling under hParent or one of TVI_FIRST, TVI_LAST and TVI_SORT.
  HTREEITEM hInsertAfter;
  union {
    TVITEMEXA itemex;
    TVITEMA item;
  };
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA, TVINSERTSTRUCT, *LPTVINSERTSTRUCT, TV_INSERTSTRUCTA, TV_INSERTSTRUCT;

// Message numbers are fixed offsets known to the control, and the gaps between them must stay.
// Names without a suffix map to the A forms, so text passes as ANSI strings.
#define TVM_FIRST 0x1100
#define TVM_INSERTITEMA (TVM_FIRST + 0)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_DELETEITEM (TVM_FIRST + 1)
#define TVM_EXPAND (TVM_FIRST + 2)
#define TVM_GETITEMRECT (TVM_FIRST + 4)
#define TVM_GETCOUNT (TVM_FIRST + 5)
#define TVM_GETINDENT (TVM_FIRST + 6)
#define TVM_SETINDENT (TVM_FIRST + 7)
#define TVM_GETIMAGELIST (TVM_FIRST + 8)
#define TVM_SETIMAGELIST (TVM_FIRST + 9)
#define TVM_GETNEXTITEM (TVM_FIRST + 10)
#define TVM_SELECTITEM (TVM_FIRST + 11)
#define TVM_GETITEMA (TVM_FIRST + 12)
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEMA (TVM_FIRST + 13)
#define TVM_SETITEM TVM_SETITEMA
#define TVM_EDITLABELA (TVM_FIRST + 14)
#define TVM_EDITLABEL TVM_EDITLABELA
#define TVM_GETEDITCONTROL (TVM_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TVM_FIRST + 16)
#define TVM_HITTEST (TVM_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TVM_FIRST + 18)
#define TVM_SORTCHILDREN (TVM_FIRST + 19)
#define TVM_ENSUREVISIBLE (TVM_FIRST + 20)
#define TVM_SORTCHILDRENCB (TVM_FIRST + 21)
#define TVM_ENDEDITLABELNOW (TVM_FIRST + 22)
#define TVM_SETTOOLTIPS (TVM_FIRST + 24)
#define TVM_GETTOOLTIPS (TVM_FIRST + 25)
#define TVM_SETITEMHEIGHT (TVM_FIRST + 27)
#define TVM_GETITEMHEIGHT (TVM_FIRST + 28)
#define TVM_SETBKCOLOR (TVM_FIRST + 29)
#define TVM_SETTEXTCOLOR (TVM_FIRST + 30)
#define TVM_GETBKCOLOR (TVM_FIRST + 31)
#define TVM_GETTEXTCOLOR (TVM_FIRST + 32)
#define TVM_GETITEMSTATE (TVM_FIRST + 39)
#define TVM_SETLINECOLOR (TVM_FIRST + 40)
#define TVM_GETLINECOLOR (TVM_FIRST + 41)

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE and TVE_EXPAND combined, so the action must be compared as a value; testing
// the expand bit alone would also match a toggle.
#define TVE_TOGGLE 0x0003
// A modifier that is combined with TVE_EXPAND, giving 0x4002.
#define TVE_EXPANDPARTIAL 0x4000
// A modifier that must be combined with TVE_COLLAPSE, giving 0x8001. It also deletes the child
// items, so handles to them are dead afterwards.
#define TVE_COLLAPSERESET 0x8000

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// These codes tell TVM_GETNEXTITEM which relation to follow. TVGN_CARET, TVGN_DROPHILITE and
// TVGN_FIRSTVISIBLE also serve TVM_SELECTITEM, where they choose what kind of selection is made.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

// The caller fills pt in client coordinates of the tree, not screen coordinates; the control fills
// flags and hItem.
typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO, TV_HITTESTINFO;

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// Combines to 0x0046. The button, the indent and the space right of the label are left out, so a
// click there names an item in hItem without matching this mask.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

// Returns a negative value when the first item goes before the second, positive when it goes after
// and zero when they tie. It receives the items' lParam values, not handles, so those values must
// identify the items well enough to order them.
typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
typedef struct tagTVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  // Handed unchanged to each lpfnCompare call as lParamSort, for instance to carry the sort column
  // or direction.
  LPARAM lParam;
} TVSORTCB, *LPTVSORTCB, TV_SORTCB;

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

// The header comes first so that a WM_NOTIFY handler can read the code through an NMHDR pointer
// and only then cast to this type. Which of the other fields are filled depends on the
// notification.
typedef struct tagNMTREEVIEWA {
  NMHDR hdr;
  // Holds a TVC_ value for selection changes and a TVE_ value for expand notifications.
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA, NMTREEVIEW, *LPNMTREEVIEW, NM_TREEVIEW;

// On TVN_GETDISPINFO item.mask lists what the control wants, and the handler fills just those
// fields. After a label edit, a null pszText means that the user cancelled.
typedef struct tagTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA, NMTVDISPINFO, *LPNMTVDISPINFO, TV_DISPINFO;

typedef struct tagTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN, TV_KEYDOWN;

typedef struct tagNMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  // Depth of the item being drawn, with 0 for a top-level item.
  int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

// Codes count down from TVN_FIRST. The selection changing, item expanding and begin label edit
// notifications arrive before the action, and a nonzero result from the handler stops it.
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_SETDISPINFO TVN_SETDISPINFOA
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINDRAG TVN_BEGINDRAGA
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
#define TVN_BEGINRDRAG TVN_BEGINRDRAGA
// Sent for each item as it goes, also when the whole tree is emptied, which makes it the place to
// free data held through lParam; itemOld carries the handle and that value.
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_DELETEITEM TVN_DELETEITEMA
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITA
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITA
#define TVN_KEYDOWN (TVN_FIRST - 12)

// Returns the new item's handle, or null when the insert fails.
inline HTREEITEM TreeView_InsertItem(HWND w, const TVINSERTSTRUCTA* is) {
  return (HTREEITEM)SendMessageA(w, TVM_INSERTITEMA, 0, (LPARAM)is);
}
inline BOOL TreeView_DeleteItem(HWND w, HTREEITEM i) { return (BOOL)SendMessageA(w, TVM_DELETEITEM, 0, (LPARAM)i); }
// Passing TVI_ROOT instead of an item makes the delete message empty the whole tree.
inline BOOL TreeView_DeleteAllItems(HWND w) { return (BOOL)SendMessageA(w, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
// The first expansion sends the expanding and expanded notifications and sets TVIS_EXPANDEDONCE.
// While that bit stays set, further calls do not send them, so code that fills children on expand
// cannot count on being called again.
inline BOOL TreeView_Expand(HWND w, HTREEITEM i, UINT code) {
  return (BOOL)SendMessageA(w, TVM_EXPAND, code, (LPARAM)i);
}
inline BOOL TreeView_GetItemRect(HWND w, HTREEITEM i, RECT* rc, BOOL text_only) {
  // The message uses one buffer both ways: the item handle goes in at the start of rc and the
  // rectangle comes back over it. The null test must come before that write. After a FALSE result,
  // which a hidden item also gives, rc must not be used, since its first bytes were overwritten
  // with the handle.
  if (!rc) return FALSE;
  *(HTREEITEM*)rc = i;
  return (BOOL)SendMessageA(w, TVM_GETITEMRECT, text_only, (LPARAM)rc);
}
inline UINT TreeView_GetCount(HWND w) { return (UINT)SendMessageA(w, TVM_GETCOUNT, 0, 0); }
inline UINT TreeView_GetIndent(HWND w) { return (UINT)SendMessageA(w, TVM_GETINDENT, 0, 0); }
inline BOOL TreeView_SetIndent(HWND w, UINT n) { return (BOOL)SendMessageA(w, TVM_SETINDENT, n, 0); }
inline HIMAGELIST TreeView_GetImageList(HWND w, int kind) {
  return (HIMAGELIST)SendMessageA(w, TVM_GETIMAGELIST, kind, 0);
}
// Returns the previous list, or null if there was none. The tree does not destroy the lists it is
// given, so the caller keeps ownership and must free them once the control no longer uses them.
inline HIMAGELIST TreeView_SetImageList(HWND w, HIMAGELIST il, int kind) {
  return (HIMAGELIST)SendMessageA(w, TVM_SETIMAGELIST, kind, (LPARAM)il);
}
// All the navigation helpers below go through this call. It returns null when there is no such
// item, so a walk over children starts with TreeView_GetChild and repeats TreeView_GetNextSibling
// until null.
inline HTREEITEM TreeView_GetNextItem(HWND w, HTREEITEM i, UINT code) {
  return (HTREEITEM)SendMessageA(w, TVM_GETNEXTITEM, code, (LPARAM)i);
}
inline HTREEITEM TreeView_GetChild(HWND w, HTREEITEM i) { return TreeView_GetNextItem(w, i, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND w, HTREEITEM i) { return TreeView_GetNextItem(w, i, TVGN_NEXT); }
inline HTREEITEM TreeView_GetPrevSibling(HWND w, HTREEITEM i) { return TreeView_GetNextItem(w, i, TVGN_PREVIOUS); }
inline HTREEITEM TreeView_GetParent(HWND w, HTREEITEM i) { return TreeView_GetNextItem(w, i, TVGN_PARENT); }
inline HTREEITEM TreeView_GetFirstVisible(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_FIRSTVISIBLE); }
// The starting item must itself be visible. Following this chain gives the displayed order from
// top to bottom, crossing levels, unlike the sibling calls.
inline HTREEITEM TreeView_GetNextVisible(HWND w, HTREEITEM i) { return TreeView_GetNextItem(w, i, TVGN_NEXTVISIBLE); }
inline HTREEITEM TreeView_GetPrevVisible(HWND w, HTREEITEM i) {
  return TreeView_GetNextItem(w, i, TVGN_PREVIOUSVISIBLE);
}
// Gives the last expanded item of the tree, which may be scrolled out of view, not the bottom row
// of the window.
inline HTREEITEM TreeView_GetLastVisible(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_LASTVISIBLE); }
inline HTREEITEM TreeView_GetSelection(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_CARET); }
inline HTREEITEM TreeView_GetDropHilight(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_DROPHILITE); }
inline HTREEITEM TreeView_GetRoot(HWND w) { return TreeView_GetNextItem(w, nullptr, TVGN_ROOT); }
// With TVGN_CARET a null item clears the selection. That code also raises the selection
// notifications, so a handler can refuse the change or run again inside this call.
inline BOOL TreeView_Select(HWND w, HTREEITEM i, UINT code) {
  return (BOOL)SendMessageA(w, TVM_SELECTITEM, code, (LPARAM)i);
}
inline BOOL TreeView_SelectItem(HWND w, HTREEITEM i) { return TreeView_Select(w, i, TVGN_CARET); }
inline BOOL TreeView_SelectDropTarget(HWND w, HTREEITEM i) { return TreeView_Select(w, i, TVGN_DROPHILITE); }
inline BOOL TreeView_SelectSetFirstVisible(HWND w, HTREEITEM i) { return TreeView_Select(w, i, TVGN_FIRSTVISIBLE); }
// The caller sets hItem and mask, plus pszText and cchTextMax when asking for text. Read the text
// through it->pszText afterwards, because the control may point it at another buffer.
inline BOOL TreeView_GetItem(HWND w, TVITEMA* it) { return (BOOL)SendMessageA(w, TVM_GETITEMA, 0, (LPARAM)it); }
inline BOOL TreeView_SetItem(HWND w, const TVITEMA* it) { return (BOOL)SendMessageA(w, TVM_SETITEMA, 0, (LPARAM)it); }
// The number of rows that fit fully in the window, which can exceed the number of items present.
inline UINT TreeView_GetVisibleCount(HWND w) { return (UINT)SendMessageA(w, TVM_GETVISIBLECOUNT, 0, 0); }
inline HTREEITEM TreeView_HitTest(HWND w, TVHITTESTINFO* ht) {
  return (HTREEITEM)SendMessageA(w, TVM_HITTEST, 0, (LPARAM)ht);
}
inline BOOL TreeView_SortChildren(HWND w, HTREEITEM i, BOOL recurse) {
  return (BOOL)SendMessageA(w, TVM_SORTCHILDREN, recurse, (LPARAM)i);
}
inline BOOL TreeView_SortChildrenCB(HWND w, const TVSORTCB* s, BOOL recurse) {
  return (BOOL)SendMessageA(w, TVM_SORTCHILDRENCB, recurse, (LPARAM)s);
}
inline BOOL TreeView_EnsureVisible(HWND w, HTREEITEM i) { return (BOOL)SendMessageA(w, TVM_ENSUREVISIBLE, 0, (LPARAM)i); }
// Returns the previous height, and -1 restores the default. Without TVS_NONEVENHEIGHT an odd
// height is rounded down, so 21 becomes 20.
inline int TreeView_SetItemHeight(HWND w, int h) { return (int)SendMessageA(w, TVM_SETITEMHEIGHT, h, 0); }
inline int TreeView_GetItemHeight(HWND w) { return (int)SendMessageA(w, TVM_GETITEMHEIGHT, 0, 0); }
// Returns the previous colour; passing -1 goes back to the system colour.
inline COLORREF TreeView_SetBkColor(HWND w, COLORREF c) { return (COLORREF)SendMessageA(w, TVM_SETBKCOLOR, 0, c); }
inline COLORREF TreeView_SetTextColor(HWND w, COLORREF c) { return (COLORREF)SendMessageA(w, TVM_SETTEXTCOLOR, 0, c); }
inline COLORREF TreeView_GetBkColor(HWND w) { return (COLORREF)SendMessageA(w, TVM_GETBKCOLOR, 0, 0); }
inline COLORREF TreeView_GetTextColor(HWND w) { return (COLORREF)SendMessageA(w, TVM_GETTEXTCOLOR, 0, 0); }
inline COLORREF TreeView_SetLineColor(HWND w, COLORREF c) { return (COLORREF)SendMessageA(w, TVM_SETLINECOLOR, 0, c); }
inline COLORREF TreeView_GetLineColor(HWND w) { return (COLORREF)SendMessageA(w, TVM_GETLINECOLOR, 0, 0); }
// Here the item travels in wParam and the mask in lParam, the reverse of most tree messages above.
inline UINT TreeView_GetItemState(HWND w, HTREEITEM i, UINT mask) {
  return (UINT)SendMessageA(w, TVM_GETITEMSTATE, (WPARAM)i, mask);
}
// Changes only the bits named in mask, by way of TreeView_SetItem. For example, state 0 with mask
// TVIS_BOLD removes bold and leaves the expanded and selected bits as they were.
inline BOOL TreeView_SetItemState(HWND w, HTREEITEM i, UINT state, UINT mask) {
  // Zeroing the structure keeps unused fields from carrying stray values to the control.
  TVITEMA it{};
  it.mask = TVIF_STATE;
  it.hItem = i;
  it.state = state;
  it.stateMask = mask;
  return TreeView_SetItem(w, &it);
}
// 1 checked, 0 unchecked, -1 no check box state image
inline UINT TreeView_GetCheckState(HWND w, HTREEITEM i) {
  // State image 2 gives 0x2000 >> 12 = 2, less 1 = 1; image 1 gives 0. With no state image the
  // subtraction wraps to 0xFFFFFFFF because the type is unsigned, so test for 1 rather than for
  // nonzero.
  return ((TreeView_GetItemState(w, i, TVIS_STATEIMAGEMASK) >> 12) - 1);
}
inline BOOL TreeView_SetCheckState(HWND w, HTREEITEM i, BOOL check) {
  // Image 0 means no check box, so unchecked is 1 (0x1000) and checked is 2 (0x2000). The full
  // mask replaces the old index; without it the old and new bits could mix.
  return TreeView_SetItemState(w, i, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), TVIS_STATEIMAGEMASK);
}

// ---- date-time picker and month calendar -------------------------------------------------
#define DATETIMEPICK_CLASSA "SysDateTimePick32"
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#define MONTHCAL_CLASSA "SysMonthCal32"
#define MONTHCAL_CLASS "SysMonthCal32"

// The getter returns a DWORD, so this value arrives there as 0xFFFFFFFF.
#define GDT_ERROR (-1)
#define GDT_VALID 0
// Means that no date is chosen, which is possible only in a picker with the DTS_SHOWNONE check
// box.
#define GDT_NONE 1
// The minimum flag refers to element 0 of the two-element time array and the maximum flag to
// element 1.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5

#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)
#define MCM_GETMAXSELCOUNT (MCM_FIRST + 3)
#define MCM_SETMAXSELCOUNT (MCM_FIRST + 4)
#define MCM_GETSELRANGE (MCM_FIRST + 5)
#define MCM_SETSELRANGE (MCM_FIRST + 6)
#define MCM_GETMONTHRANGE (MCM_FIRST + 7)
#define MCM_SETDAYSTATE (MCM_FIRST + 8)
#define MCM_GETMINREQRECT (MCM_FIRST + 9)
#define MCM_SETCOLOR (MCM_FIRST + 10)
#define MCM_GETCOLOR (MCM_FIRST + 11)
#define MCM_SETTODAY (MCM_FIRST + 12)
#define MCM_GETTODAY (MCM_FIRST + 13)
#define MCM_HITTEST (MCM_FIRST + 14)
#define MCM_SETFIRSTDAYOFWEEK (MCM_FIRST + 15)
#define MCM_GETFIRSTDAYOFWEEK (MCM_FIRST + 16)
#define MCM_GETRANGE (MCM_FIRST + 17)
#define MCM_SETRANGE (MCM_FIRST + 18)
#define MCM_GETMONTHDELTA (MCM_FIRST + 19)
#define MCM_SETMONTHDELTA (MCM_FIRST + 20)
#define MCM_GETMAXTODAYWIDTH (MCM_FIRST + 21)

#define MCS_DAYSTATE 0x0001
#define MCS_MULTISELECT 0x0002
#define MCS_WEEKNUMBERS 0x0004
#define MCS_NOTODAYCIRCLE 0x0008
#define MCS_NOTODAY 0x0010
#define MCS_NOTRAILINGDATES 0x0040
#define MCS_SHORTDAYSOFWEEK 0x0080
#define MCS_NOSELCHANGEONNAV 0x0100

// Counts only months shown in full, while GMR_DAYSTATE also takes in the partly shown months
// before and after them.
#define GMR_VISIBLE 0
#define GMR_DAYSTATE 1

typedef struct MCHITTESTINFO {
  // Must be set by the caller before the hit test, because it tells the control how much of the
  // structure it may write.
  UINT cbSize;
  POINT pt;
  UINT uHit;
  SYSTEMTIME st;
  RECT rc;
  int iOffset;
  int iRow;
  int iCol;
} MCHITTESTINFO, *PMCHITTESTINFO;
// Adds up to 4 + 8 + 4 + 16 = 32 bytes, the part before rc. With this size in cbSize the control
// leaves rc and the fields after it unset.
#define MCHITTESTINFO_V1_SIZE (sizeof(UINT) + sizeof(POINT) + sizeof(UINT) + sizeof(SYSTEMTIME))

// Hit codes are layered: the area sits in bits 16 and 17, the part in the low word and the
// direction in the top byte. For example, MCHT_CALENDARDATENEXT is 0x01020001.
#define MCHT_TITLE 0x00010000
#define MCHT_CALENDAR 0x00020000
// Has both the title and the calendar bits set, so a plain AND with either of those matches it
// too; mask out the area and compare for equality.
#define MCHT_TODAYLINK 0x00030000
#define MCHT_NEXT 0x01000000
#define MCHT_PREV 0x02000000
#define MCHT_NOWHERE 0x00000000
#define MCHT_TITLEBK (MCHT_TITLE)
#define MCHT_TITLEMONTH (MCHT_TITLE | 0x0001)
#define MCHT_TITLEYEAR (MCHT_TITLE | 0x0002)
#define MCHT_TITLEBTNNEXT (MCHT_TITLE | MCHT_NEXT | 0x0003)
#define MCHT_TITLEBTNPREV (MCHT_TITLE | MCHT_PREV | 0x0003)
#define MCHT_CALENDARBK (MCHT_CALENDAR)
#define MCHT_CALENDARDATE (MCHT_CALENDAR | 0x0001)
#define MCHT_CALENDARDATENEXT (MCHT_CALENDARDATE | MCHT_NEXT)
#define MCHT_CALENDARDATEPREV (MCHT_CALENDARDATE | MCHT_PREV)
#define MCHT_CALENDARDAY (MCHT_CALENDAR | 0x0002)
#define MCHT_CALENDARWEEKNUM (MCHT_CALENDAR | 0x0003)

typedef struct tagNMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
} NMSELCHANGE, *LPNMSELCHANGE, NMSELECT, *LPNMSELECT;

// Sent when the user explicitly picks a date, whereas MCN_SELCHANGE also follows changes made by
// moving to another month.
#define MCN_SELECT (MCN_FIRST)
#define MCN_GETDAYSTATE (MCN_FIRST - 1)
#define MCN_SELCHANGE (MCN_FIRST - 3)

// Same base as MCM_FIRST, so the numbers overlap: 0x1006 sets a colour in a picker but a selection
// range in a calendar. Each helper below must get a window of its own class.
#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETFORMAT DTM_SETFORMATA
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)

#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
// Contains the DTS_LONGDATEFORMAT bit, as DTS_TIMEFORMAT contains the DTS_UPDOWN bit. Compare the
// whole format field instead of testing single bits.
#define DTS_SHORTDATECENTURYFORMAT 0x000C
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define DTN_CLOSEUP (DTN_FIRST2)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)

typedef struct tagNMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;  // GDT_VALID or GDT_NONE
  // Meaningful only when dwFlags is GDT_VALID.
  SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

// Check for GDT_VALID before using st, since a picker with no date chosen returns GDT_NONE.
inline DWORD DateTime_GetSystemtime(HWND w, SYSTEMTIME* st) {
  return (DWORD)SendMessageA(w, DTM_GETSYSTEMTIME, 0, (LPARAM)st);
}
// With GDT_NONE the time is ignored and the picker is cleared, which needs the DTS_SHOWNONE style.
inline BOOL DateTime_SetSystemtime(HWND w, DWORD flag, const SYSTEMTIME* st) {
  return (BOOL)SendMessageA(w, DTM_SETSYSTEMTIME, flag, (LPARAM)st);
}
// two must point to an array of two entries, minimum first. The returned GDTR_ flags tell which of
// them hold a limit.
inline DWORD DateTime_GetRange(HWND w, SYSTEMTIME* two) { return (DWORD)SendMessageA(w, DTM_GETRANGE, 0, (LPARAM)two); }
// Only the entries named in flags are applied as limits, but two still points to an array of two.
inline BOOL DateTime_SetRange(HWND w, DWORD flags, const SYSTEMTIME* two) {
  return (BOOL)SendMessageA(w, DTM_SETRANGE, flags, (LPARAM)two);
}
// A null format returns the picker to the default display of its style.
inline BOOL DateTime_SetFormat(HWND w, LPCSTR fmt) { return (BOOL)SendMessageA(w, DTM_SETFORMATA, 0, (LPARAM)fmt); }
inline COLORREF DateTime_SetMonthCalColor(HWND w, int which, COLORREF c) {
  return (COLORREF)SendMessageA(w, DTM_SETMCCOLOR, which, c);
}
inline COLORREF DateTime_GetMonthCalColor(HWND w, int which) {
  return (COLORREF)SendMessageA(w, DTM_GETMCCOLOR, which, 0);
}
// The drop-down calendar exists only between DTN_DROPDOWN and DTN_CLOSEUP. Outside that time the
// result is null, so fetch the handle when needed rather than keeping it.
inline HWND DateTime_GetMonthCal(HWND w) { return (HWND)SendMessageA(w, DTM_GETMONTHCAL, 0, 0); }
inline void DateTime_SetMonthCalFont(HWND w, HFONT f, BOOL redraw) { SendMessageA(w, DTM_SETMCFONT, (WPARAM)f, redraw); }
inline HFONT DateTime_GetMonthCalFont(HWND w) { return (HFONT)SendMessageA(w, DTM_GETMCFONT, 0, 0); }

// Fails in a calendar with MCS_MULTISELECT, where MCM_GETSELRANGE takes its place.
inline BOOL MonthCal_GetCurSel(HWND w, SYSTEMTIME* st) { return (BOOL)SendMessageA(w, MCM_GETCURSEL, 0, (LPARAM)st); }
inline BOOL MonthCal_SetCurSel(HWND w, const SYSTEMTIME* st) {
  return (BOOL)SendMessageA(w, MCM_SETCURSEL, 0, (LPARAM)st);
}
inline DWORD MonthCal_GetRange(HWND w, SYSTEMTIME* two) { return (DWORD)SendMessageA(w, MCM_GETRANGE, 0, (LPARAM)two); }
inline BOOL MonthCal_SetRange(HWND w, DWORD flags, const SYSTEMTIME* two) {
  return (BOOL)SendMessageA(w, MCM_SETRANGE, flags, (LPARAM)two);
}
inline BOOL MonthCal_GetToday(HWND w, SYSTEMTIME* st) { return (BOOL)SendMessageA(w, MCM_GETTODAY, 0, (LPARAM)st); }
// A null time drops the override and lets the calendar follow the system date again.
inline void MonthCal_SetToday(HWND w, const SYSTEMTIME* st) { SendMessageA(w, MCM_SETTODAY, 0, (LPARAM)st); }
inline COLORREF MonthCal_SetColor(HWND w, int which, COLORREF c) {
  return (COLORREF)SendMessageA(w, MCM_SETCOLOR, which, c);
}
inline COLORREF MonthCal_GetColor(HWND w, int which) { return (COLORREF)SendMessageA(w, MCM_GETCOLOR, which, 0); }
// Gives the smallest size that shows one full month, which is useful for sizing the window after
// its font is set.
inline BOOL MonthCal_GetMinReqRect(HWND w, RECT* rc) { return (BOOL)SendMessageA(w, MCM_GETMINREQRECT, 0, (LPARAM)rc); }
inline DWORD MonthCal_HitTest(HWND w, MCHITTESTINFO* ht) { return (DWORD)SendMessageA(w, MCM_HITTEST, 0, (LPARAM)ht); }
// Days run from 0 for Monday to 6 for Sunday. The previous day comes back in the low word; the
// high word is a flag about the locale setting, so mask it off before comparing.
inline DWORD MonthCal_SetFirstDayOfWeek(HWND w, int day) {
  return (DWORD)SendMessageA(w, MCM_SETFIRSTDAYOFWEEK, 0, day);
}
inline DWORD MonthCal_GetFirstDayOfWeek(HWND w) { return (DWORD)SendMessageA(w, MCM_GETFIRSTDAYOFWEEK, 0, 0); }

// ---- tab control -------------------------------------------------------------------------
#define WC_TABCONTROLA "SysTabControl32"
#define WC_TABCONTROL "SysTabControl32"

#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
// Shares its bit with TCS_BOTTOM; it means right only together with TCS_VERTICAL.
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// Like the other zero styles here, this is a default that cannot be tested with AND; check that
// TCS_BUTTONS is absent instead.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

// Matches TCITEMA up to iImage, with the reserved fields in the place of the state pair. It can
// head a larger item whose own data follows, once TCM_SETITEMEXTRA has set the extra size while
// the control is still empty.
typedef struct tagTCITEMHEADERA {
  UINT mask;
  UINT lpReserved1;
  UINT lpReserved2;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
} TCITEMHEADERA, *LPTCITEMHEADERA, TCITEMHEADER, *LPTCITEMHEADER;

typedef struct tagTCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMA, *LPTCITEMA, TCITEM, *LPTCITEM, TC_ITEMA, TC_ITEM;

typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO, TC_HITTESTINFO;

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
// Combines to 0x0006, and a hit sets one or both bits, so test it with AND rather than equality.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

typedef struct tagTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTCKEYDOWN, TC_KEYDOWN;

#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)
#define TCM_HIGHLIGHTITEM (TCM_FIRST + 51)

#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Arrives before the switch, and a nonzero result keeps the current tab. TCN_SELCHANGE comes after
// it, when the new index can be read.
#define TCN_SELCHANGING (TCN_FIRST - 2)

inline int TabCtrl_GetItemCount(HWND w) { return (int)SendMessageA(w, TCM_GETITEMCOUNT, 0, 0); }
inline BOOL TabCtrl_GetItem(HWND w, int i, TCITEMA* it) { return (BOOL)SendMessageA(w, TCM_GETITEMA, i, (LPARAM)it); }
inline BOOL TabCtrl_SetItem(HWND w, int i, const TCITEMA* it) {
  return (BOOL)SendMessageA(w, TCM_SETITEMA, i, (LPARAM)it);
}
// Returns the index of the new tab, or -1 on failure. Tabs at or after that position move up by
// one, so stored indexes must be adjusted.
inline int TabCtrl_InsertItem(HWND w, int i, const TCITEMA* it) {
  return (int)SendMessageA(w, TCM_INSERTITEMA, i, (LPARAM)it);
}
inline BOOL TabCtrl_DeleteItem(HWND w, int i) { return (BOOL)SendMessageA(w, TCM_DELETEITEM, i, 0); }
inline BOOL TabCtrl_DeleteAllItems(HWND w) { return (BOOL)SendMessageA(w, TCM_DELETEALLITEMS, 0, 0); }
inline BOOL TabCtrl_GetItemRect(HWND w, int i, RECT* rc) { return (BOOL)SendMessageA(w, TCM_GETITEMRECT, i, (LPARAM)rc); }
inline int TabCtrl_GetCurSel(HWND w) { return (int)SendMessageA(w, TCM_GETCURSEL, 0, 0); }
// Returns the previously selected index, or -1. It sends neither TCN_SELCHANGING nor
// TCN_SELCHANGE, so the caller has to switch the displayed page itself.
inline int TabCtrl_SetCurSel(HWND w, int i) { return (int)SendMessageA(w, TCM_SETCURSEL, i, 0); }
inline int TabCtrl_HitTest(HWND w, TCHITTESTINFO* ht) { return (int)SendMessageA(w, TCM_HITTEST, 0, (LPARAM)ht); }
// Converts rc in place. With larger FALSE a window rectangle becomes the display area below or
// beside the tabs; with TRUE a wanted display area becomes the window rectangle needed to hold it.
inline void TabCtrl_AdjustRect(HWND w, BOOL larger, RECT* rc) { SendMessageA(w, TCM_ADJUSTRECT, larger, (LPARAM)rc); }
// Width and height are packed as 16-bit halves, so 80 by 24 becomes 0x00180050. The previous size
// comes back packed the same way.
inline DWORD TabCtrl_SetItemSize(HWND w, int x, int y) { return (DWORD)SendMessageA(w, TCM_SETITEMSIZE, 0, MAKELPARAM(x, y)); }
inline void TabCtrl_SetPadding(HWND w, int x, int y) { SendMessageA(w, TCM_SETPADDING, 0, MAKELPARAM(x, y)); }
inline int TabCtrl_GetRowCount(HWND w) { return (int)SendMessageA(w, TCM_GETROWCOUNT, 0, 0); }
inline int TabCtrl_GetCurFocus(HWND w) { return (int)SendMessageA(w, TCM_GETCURFOCUS, 0, 0); }
// In a control without TCS_BUTTONS, moving the focus also selects the tab and sends the selection
// notifications, unlike TabCtrl_SetCurSel.
inline void TabCtrl_SetCurFocus(HWND w, int i) { SendMessageA(w, TCM_SETCURFOCUS, i, 0); }
inline HIMAGELIST TabCtrl_GetImageList(HWND w) { return (HIMAGELIST)SendMessageA(w, TCM_GETIMAGELIST, 0, 0); }
// Returns the previous list, or null. The tab control does not destroy its list, so the caller
// must.
inline HIMAGELIST TabCtrl_SetImageList(HWND w, HIMAGELIST il) {
  return (HIMAGELIST)SendMessageA(w, TCM_SETIMAGELIST, 0, (LPARAM)il);
}
