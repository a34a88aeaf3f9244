// MFC menus: CMenu over the menu handles, and the message-map entries of the menu messages.
// Included at the end of afxdlg.h.
#pragma once
#include "plat/afxwin.h"

// Wraps a menu handle in an object that owns it, and maps menu messages to handler methods. A
// CMenu starts empty, gains a handle by creating, loading or attaching one, and gives it up
// through Detach or DestroyMenu. FromHandle leads back from a raw handle to an object, and the
// message-map macros at the end use it to hand CMenu pointers to the window's handlers. Such a
// pointer may be temporary, so a handler should not keep it after returning.
class CMenu : public CObject {
 public:
  HMENU m_hMenu = nullptr;

  CMenu() = default;
  virtual ~CMenu();  // destroys an attached menu
  // Copying is forbidden because two objects holding one handle would both destroy it.
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenuIndirect(const void* lpMenuTemplate);
  BOOL DestroyMenu();
  BOOL Attach(HMENU hMenu);
  // Releases ownership: afterwards the destructor has nothing to destroy, and the caller is
  // responsible for the returned handle.
  HMENU Detach();
  // A permanent wrapper when one is attached, else a temporary one (valid until the
  // thread's next DeleteTempMap).
  static CMenu* PASCAL FromHandle(HMENU hMenu);
  static CMenu* PASCAL FromHandlePermanent(HMENU hMenu);
  static void PASCAL DeleteTempMap();
  HMENU GetSafeHmenu() const;
  operator HMENU() const { return GetSafeHmenu(); }
  // Compares handles, not contents. Two menus with identical items differ, and two empty wrappers
  // are equal.
  BOOL operator==(const CMenu& m) const { return m_hMenu == m.m_hMenu; }
  BOOL operator!=(const CMenu& m) const { return m_hMenu != m.m_hMenu; }

  // The defaults let a separator be added with AppendMenu(MF_SEPARATOR) alone.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  // Takes the item out but leaves a submenu it opened intact for reuse, whereas DeleteMenu
  // destroys that submenu too.
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
  UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);
  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;
  // x and y are screen coordinates. With TPM_RETURNCMD in nFlags the result is the chosen
  // command's identifier, not a plain success flag.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
  BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);

  // Owner-drawn items of an attached menu (called from CWnd::OnDrawItem / OnMeasureItem).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};

#define ON_WM_INITMENU() ZY_WM(WM_INITMENU, _p->OnInitMenu(CMenu::FromHandle((HMENU)wParam)); return TRUE;)
// The low word of lParam is the submenu's position in its parent, and the high word is nonzero for
// the window (system) menu.
#define ON_WM_INITMENUPOPUP()                                                                          \
  ZY_WM(WM_INITMENUPOPUP,                                                                               \
        _p->OnInitMenuPopup(CMenu::FromHandle((HMENU)wParam), (UINT)LOWORD(lParam), (BOOL)HIWORD(lParam)); \
        return TRUE;)
// The menu is passed as a raw HMENU. When a menu closes, the flags are 0xFFFF and the handle is
// null, so a handler must test for that first.
#define ON_WM_MENUSELECT() \
  ZY_WM(WM_MENUSELECT, _p->OnMenuSelect((UINT)LOWORD(wParam), (UINT)HIWORD(wParam), (HMENU)lParam); return TRUE;)
// Sets the message result to TRUE as well as returning TRUE, which tells Windows that the
// owner-draw request was processed. The WM_DRAWITEM entry does the same.
#define ON_WM_MEASUREITEM() \
  ZY_WM(WM_MEASUREITEM, _p->OnMeasureItem((int)wParam, (LPMEASUREITEMSTRUCT)lParam); *_r = TRUE; return TRUE;)
#define ON_WM_DRAWITEM() \
  ZY_WM(WM_DRAWITEM, _p->OnDrawItem((int)wParam, (LPDRAWITEMSTRUCT)lParam); *_r = TRUE; return TRUE;)
