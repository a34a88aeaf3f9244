// Menus: menu objects and items, menu templates, the system menu, the menu bar and
// TrackPopupMenu. Included at the end of winuser_dlg.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "wintypes.h"

// ---- Item flags (MF_) ------------------------------------------------------------------
#define MF_INSERT 0x00000000L
// Several MF_ bits have more than one meaning, decided by where they are used: 0x80 is also
// MF_HILITE and MF_END, 0x100 is MF_OWNERDRAW, and 0x1000 is both MF_REMOVE and MF_DEFAULT.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
// MF_BYCOMMAND is zero and cannot be tested for, so the absence of this bit is what means that the
// number is a command id.
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
// Marks the last item of its level in a template. Nothing else ends a level, since the template
// stores no item count.
#define MF_END 0x00000080L

#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY

// Covers both MF_GRAYED and MF_DISABLED (1 + 2), so an item with either bit alone gives a nonzero
// result but does not equal this value.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT

#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
// The older way to reach type and content together. It is not to be combined with MIIM_STRING,
// MIIM_BITMAP or MIIM_FTYPE, which address them separately.
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

#define GMDI_USEDISABLED 0x0001L
#define GMDI_GOINTOPOPUPS 0x0002L

// WM_MENUCHAR answers (high word)
#define MNC_IGNORE 0
// The low word holds the item's position, so executing the item at position 3 is answered with
// 0x00020003.
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// ---- TrackPopupMenu flags ----------------------------------------------------------------
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
// Makes TrackPopupMenu return the chosen id instead of a success flag. Zero then means nothing was
// chosen, so items need nonzero ids.
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
#define TPM_HORPOSANIMATION 0x0400L
#define TPM_HORNEGANIMATION 0x0800L
#define TPM_VERPOSANIMATION 0x1000L
#define TPM_VERNEGANIMATION 0x2000L
#define TPM_NOANIMATION 0x4000L
#define TPM_LAYOUTRTL 0x8000L

typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

typedef struct tagMENUITEMINFOA {
  UINT cbSize;
  // Names the members that a call reads or fills, and the others are ignored. Set it and cbSize
  // before every call, including a query.
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  // Both input and output when text is queried. A call with a null dwTypeData returns the length
  // here, and the second call needs that length plus one for the terminator.
  UINT cch;
  HBITMAP hbmpItem;
} MENUITEMINFOA, *LPMENUITEMINFOA;
typedef MENUITEMINFOA MENUITEMINFO;
typedef LPMENUITEMINFOA LPMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFO;

// Menu templates (RT_MENU): a header, then items; see plat::MenuTemplate.
typedef struct {
  WORD versionNumber;
  WORD offset;
} MENUITEMTEMPLATEHEADER, *PMENUITEMTEMPLATEHEADER;
typedef struct {
  WORD mtOption;
  // Present only for command items. In a pop-up's record the text follows mtOption directly, so
  // the reader must check MF_POPUP before it knows where the text starts.
  WORD mtID;
  // The array really runs to its zero terminator, so sizeof cannot be used to step to the next
  // item.
  WCHAR mtString[1];
} MENUITEMTEMPLATE, *PMENUITEMTEMPLATE;
typedef void MENUTEMPLATEA;
typedef void MENUTEMPLATE;
typedef const void* LPCMENUTEMPLATEA;
typedef const void* LPCMENUTEMPLATE;

// ---- Menu objects --------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// The id is pointer-sized because with MF_POPUP it carries the submenu's HMENU, which a UINT would
// cut short on a 64-bit platform.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item);
BOOL InsertMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR item);
BOOL ModifyMenuA(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR item);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOA info);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOA info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOA info);
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags);
// Detaches a submenu and leaves it alive for the caller to reuse or destroy, whereas DeleteMenu
// destroys it with the item.
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT hilite);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position);
UINT GetMenuDefaultItem(HMENU menu, UINT by_position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuStringA(HMENU menu, UINT id, LPSTR buf, int max, UINT flags);
int GetMenuString(HMENU menu, UINT id, LPSTR buf, int max, UINT flags);
HMENU GetSubMenu(HMENU menu, int pos);
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rc);
HMENU LoadMenuA(HINSTANCE inst, LPCSTR name);
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);
HMENU LoadMenuIndirectA(const void* tmpl);
HMENU LoadMenuIndirect(const void* tmpl);

// ---- Windows and menus ----------------------------------------------------------------------
HMENU GetMenu(HWND hwnd);
// The previous menu is not destroyed. The caller has to keep or destroy it, as only the attached
// menu goes away with the window.
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// With revert false this gives the window's own copy to change. With true it restores the standard
// menu and returns null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rc);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params);
BOOL EndMenu();

namespace plat {
// Builds a menu template in the binary form LoadMenuIndirect reads (header version 0,
// items with MF_ options, UTF-16 texts). Texts are GBK.
class MenuTemplate {
 public:
  // A command item; flags: MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_MENUBREAK ...
  MenuTemplate& item(const std::string& text, WORD id, WORD flags = 0);
  MenuTemplate& separator();
  // Opens a pop-up whose items follow until the matching end().
  MenuTemplate& popup(const std::string& text, WORD flags = 0);
  // Closes the innermost open pop-up, so later items join the level around it. Each popup() needs
  // one.
  MenuTemplate& end();
  std::vector<uint8_t> bytes() const;

 private:
  struct Node {
    std::string text;
    WORD id = 0, flags = 0;
    bool popup = false;
    // Nodes hold their children by value, so copying a MenuTemplate copies the whole tree.
    std::vector<Node> children;
  };
  // Has no text or id of its own to show, and its children are the top level of the menu.
  Node root_{};
  // Indexes stay valid when a children vector grows and moves its nodes, which pointers would not.
  // If the root has two items and then a pop-up, the path is {2}, and a pop-up opened first inside
  // that makes it {2, 0}. An empty path means the root.
  std::vector<size_t> path_;  // indexes of the open pop-ups
  Node& current();
};
}  // namespace plat
