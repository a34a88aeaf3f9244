// Common controls: shared notification and custom-draw definitions, then each control family.
#pragma once
#include "plat/cc_base.h"
#include "plat/cc_bars.h"
#include "plat/cc_listview.h"
#include "plat/cc_tree.h"

// Flat scroll bars: drawn as the plain window scroll bars.
inline BOOL InitializeFlatSB(HWND hwnd) { return IsWindow(hwnd); }
inline HRESULT UninitializeFlatSB(HWND hwnd) { return IsWindow(hwnd) ? S_OK : E_FAIL; }
inline BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows) { return EnableScrollBar(hwnd, (UINT)bar, arrows); }
inline BOOL FlatSB_ShowScrollBar(HWND hwnd, int bar, BOOL show) { return ShowScrollBar(hwnd, bar, show); }
inline BOOL FlatSB_GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) { return GetScrollInfo(hwnd, bar, si); }
inline int FlatSB_SetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si, BOOL redraw) { return SetScrollInfo(hwnd, bar, si, redraw); }
inline int FlatSB_GetScrollPos(HWND hwnd, int bar) { return GetScrollPos(hwnd, bar); }
inline int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) { return SetScrollPos(hwnd, bar, pos, redraw); }
inline BOOL FlatSB_SetScrollRange(HWND hwnd, int bar, int lo, int hi, BOOL redraw) { return SetScrollRange(hwnd, bar, lo, hi, redraw); }
inline BOOL FlatSB_SetScrollProp(HWND, UINT, INT_PTR, BOOL) { return TRUE; }
