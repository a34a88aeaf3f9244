// Menu internals shared by the menu sources and the hooks of the window manager.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/winuser.h"

namespace plat::user {

struct MenuItem {
  UINT type = 0;   // MFT_ bits (MF_SEPARATOR, MF_OWNERDRAW, MF_BITMAP, MFT_RADIOCHECK, breaks)
  UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;  // GBK
  ULONG_PTR data = 0;
  HBITMAP bmp = nullptr, checked_bmp = nullptr, unchecked_bmp = nullptr;
  RECT rc{};  // layout: popup client coordinates, or window coordinates on a menu bar
};

struct Menu {
  bool popup = false;
  bool sysmenu = false;
  std::vector<MenuItem> items;
};

// All menu state is guarded by this lock; it is never held while a message is sent.
std::recursive_mutex& menu_mutex();
std::shared_ptr<Menu> get_menu(HMENU h);  // null when stale or forged

// Finds an item by command (searching sub-menus) or by position. On success *owner is
// the menu holding it and *index its position there.
bool find_item_locked(HMENU menu, UINT item, UINT flags, HMENU* owner, int* index);

// Window hooks (DefWindowProc, AdjustWindowRectEx, the edit control).
int menu_bar_height(HWND hwnd);                    // non-client rows of the bar, 0 without one
bool menu_bar_hit(HWND hwnd, POINT screen);        // the point lies on the bar
void menu_bar_paint(HWND hwnd);                    // draws the bar into the window DC
void menu_window_created(HWND hwnd, HMENU menu);   // WM_NCCREATE of a top-level window
void menu_window_destroyed(HWND hwnd);             // WM_NCDESTROY
bool menu_close_disabled(HWND hwnd);               // SC_CLOSE greyed or disabled in the system menu
bool menu_syscommand(HWND hwnd, WPARAM wp, LPARAM lp);  // SC_MOUSEMENU / SC_KEYMENU
bool menu_syskey(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);  // Alt / F10 / Alt+key
void edit_context_menu(HWND edit, LPARAM lp);      // the edit control's standard menu
// DefWindowProc's menu part: entry by mouse and keyboard, the context-menu request, a
// disabled close command, window creation and destruction. True: the message is done.
bool menu_defwnd(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The tracking core (menu_track.cpp). Bar mode: `menu` is the window's bar and `start`
// the bar item to open (-1: keyboard mode on the first item). Sysmenu: menu is the
// window's system menu. Returns the chosen command or 0.
UINT track_menu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, int mode, int start,
                bool keyboard);
enum { kTrackPopup = 0, kTrackBar = 1, kTrackSys = 2 };

// Bar layout (menu_track.cpp): lays out the bar items for the window, in window coordinates.
void layout_bar(HWND hwnd, HMENU bar);
RECT bar_rect_window(HWND hwnd);  // the bar's rectangle in window coordinates

}  // namespace plat::user
