// More of user32 and comctl32: edges and frame controls, flat scroll bars, registered
// clipboard formats, cursors from files.
#pragma once
#include "wintypes.h"

// ---- DrawEdge
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)

// Flat scroll bars: drawn as the plain window scroll bars (comctl/flatsb.cpp).
BOOL InitializeFlatSB(HWND hwnd);
HRESULT UninitializeFlatSB(HWND hwnd);
BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows);
BOOL FlatSB_ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL FlatSB_GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si);
int FlatSB_SetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si, BOOL redraw);
int FlatSB_GetScrollPos(HWND hwnd, int bar);
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
BOOL FlatSB_SetScrollRange(HWND hwnd, int bar, int lo, int hi, BOOL redraw);
BOOL FlatSB_SetScrollProp(HWND, UINT, INT_PTR, BOOL);
BOOL FlatSB_GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max);

// ---- registered clipboard formats (0xC000 ..), shared with the registered messages' names
int GetClipboardFormatNameA(UINT format, LPSTR name, int max);
int GetClipboardFormatName(UINT format, LPSTR name, int max);

