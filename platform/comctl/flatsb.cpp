// Flat scroll bars: the window's plain scroll bars under the flat names.
#include <windows.h>

BOOL InitializeFlatSB(HWND hwnd) { return IsWindow(hwnd); }
HRESULT UninitializeFlatSB(HWND hwnd) { return IsWindow(hwnd) ? S_OK : E_FAIL; }
BOOL FlatSB_EnableScrollBar(HWND hwnd, int bar, UINT arrows) { return EnableScrollBar(hwnd, (UINT)bar, arrows); }
BOOL FlatSB_ShowScrollBar(HWND hwnd, int bar, BOOL show) { return ShowScrollBar(hwnd, bar, show); }
int FlatSB_SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) { return SetScrollPos(hwnd, bar, pos, redraw); }
int FlatSB_GetScrollPos(HWND hwnd, int bar) { return GetScrollPos(hwnd, bar); }
BOOL FlatSB_SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  return SetScrollRange(hwnd, bar, min, max, redraw);
}
BOOL FlatSB_GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max) { return GetScrollRange(hwnd, bar, min, max); }
BOOL FlatSB_GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) { return GetScrollInfo(hwnd, bar, si); }
int FlatSB_SetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si, BOOL redraw) { return SetScrollInfo(hwnd, bar, si, redraw); }
BOOL FlatSB_SetScrollProp(HWND, UINT, INT_PTR, BOOL) { return TRUE; }
