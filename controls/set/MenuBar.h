// The application's single menu bar: captions drawn inside an owner window, each opening a
// popup menu below itself; hot tracking, switching menus along the bar, and the Alt key.
#pragma once
#include <afxwin.h>

#include <vector>

#include "LockSection.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "Primitive.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CMenuBar;

struct tagMenuBarGdiInfo {
  COLORREF crDefault;  // border and background of each state
  COLORREF crActivate;
  COLORREF crSelect;
  COLORREF crDefaultText;
  COLORREF crActivateText;  // also the select text colour
  COLORREF crDisableText;
  HFONT hFont;
  int nHeight;
  int nTextOffset;
  CPoint ptOffset;
};

// A caption of the bar. Its owner is the bar (GetOwnerBar); the inherited GetOwnerMenu, the
// popup menu holding an item, stays null for captions.
class ZYCONTROLS_API CMenuBarItem : public CMenuItem {
 public:
  static CMenuBarItem* New(const char* text) { return new CMenuBarItem(text); }
  explicit CMenuBarItem(const char* text) : CMenuItem(text, (unsigned long)-1, -1) {}

  void Delete() override { delete this; }
  int CalcWidth() override;
  int GetWidth() override { return m_nWidth; }
  int GetHeight() override { return 0; }
  void Draw(HDC dc, CRect rect) override;

  CMenuBar* GetOwnerBar() const { return m_pBar; }
  void SetOwnerBar(CMenuBar* bar) { m_pBar = bar; }
  // The menu keeps the parent item it has in the menu data.
  void SetChildMenu(CMenuEx* menu) { StoreChildMenu(menu); }

 private:
  CMenuBar* m_pBar = nullptr;
  int m_nWidth = 0;
};

class ZYCONTROLS_API CMenuBar : public CPrimitive {
 public:
  enum { em_state_idle = 0, em_state_activate = 1, em_state_show = 2 };

  static CMenuBar* CreateObject();
  static void DeleteObject();
  static CMenuBar* GetObject() { return sm_pObject; }

  CMenuBar();
  ~CMenuBar() override;

  void SetOwner(HWND owner, CPoint offset);
  BOOL Create(CMenuEx* root, HWND msg_wnd, BOOL client_mode, BOOL self_paint);
  void Destroy();
  void SetMenu(CMenuEx* menu);
  int InsertItem(CMenuBarItem* item, CMenuItem* source, int position);
  void DeleteItem(int index);
  CMenuBarItem* GetItem(int index);
  int GetItemCount();

  void RecalcRect();
  void GetSize(SIZE& out) const { out.cx = m_nTotalWidth, out.cy = m_nHeight; }
  using CPrimitive::GetRect;
  void GetRect(CRect& out) const;
  CPoint GetOffset() const { return m_ptOffset; }
  // Moves the bar inside its owner (where the owner's layout placed it).
  void SetOffset(CPoint offset) { m_ptOffset = offset; }
  HWND GetOwner() const { return m_hOwner; }
  int GetState() const { return m_nState; }
  CMenuBarItem* GetSelItem() const { return m_pSelItem; }

  void SetGdi(const tagMenuBarGdiInfo& info);
  void SetDefaultBorderColor(COLORREF c) { CMenuEx::SetBrush(m_hDefaultBorder, c); }
  void SetActivateBorderColor(COLORREF c) { CMenuEx::SetBrush(m_hActivateBorder, c); }
  void SetSelectBorderColor(COLORREF c) { CMenuEx::SetBrush(m_hSelectBorder, c); }
  void SetDefaultItemBackColor(COLORREF c) { CMenuEx::SetBrush(m_hDefaultBack, c); }
  void SetActivateItemBackColor(COLORREF c) { CMenuEx::SetBrush(m_hActivateBack, c); }
  void SetSelectItemBackColor(COLORREF c) { CMenuEx::SetBrush(m_hSelectBack, c); }
  void SetDefaultTextColor(COLORREF c) { m_crDefaultText = c; }
  void SetActivateTextColor(COLORREF c) { m_crActivateText = c; }
  void SetSelectTextColor(COLORREF c) { m_crSelectText = c; }
  void SetDisableTextColor(COLORREF c) { m_crDisableText = c; }
  HBRUSH GetDefaultBorderBrush() const { return m_hDefaultBorder; }
  HBRUSH GetActivateBorderBrush() const { return m_hActivateBorder; }
  HBRUSH GetSelectBorderBrush() const { return m_hSelectBorder; }
  HBRUSH GetDefaultItemBackBrush() const { return m_hDefaultBack; }
  HBRUSH GetActivateItemBackBrush() const { return m_hActivateBack; }
  HBRUSH GetSelectItemBackBrush() const { return m_hSelectBack; }
  COLORREF GetDefaultTextColor() const { return m_crDefaultText; }
  COLORREF GetActivateTextColor() const { return m_crActivateText; }
  COLORREF GetSelectTextColor() const { return m_crSelectText; }
  COLORREF GetDisableTextColor() const { return m_crDisableText; }
  void SetHeight(int h) { m_nHeight = h; }
  void SetTextOffset(int offset) { m_nTextOffset = offset; }
  int GetTextOffset() const { return m_nTextOffset; }
  void SetFont(HFONT font) { m_hFont = font; }
  HFONT GetFont() const { return m_hFont ? m_hFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT); }

  void Paint(HDC dc, const CRect& rect);
  BOOL GetItemRect(CMenuBarItem* item, CRect& out);
  CMenuBarItem* HitTestPoint(CPoint point);
  int DoRecalcSize(CSize& size) override;

  BOOL IsMenuKeyDown() const { return m_bMenuKeyDown; }
  BOOL IsShowMenu() const { return m_nState == em_state_show; }
  BOOL IsActvateMenu() const { return m_pSelItem && m_nState == em_state_activate; }

  static const UINT sm_uMsgPopupMenu;
  static HHOOK sm_hKeyboardHook;

 protected:
  LRESULT DoWindwoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK _WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
  void OnKeyDown(UINT key, UINT repeat, LPARAM lParam);
  void OnKeyUp(UINT, UINT, LPARAM) {}
  BOOL OnLButtonDown(CPoint point);
  void OnLButtonUp(CPoint) {}
  void OnMouseMove(CPoint point);
  void OnMouseLeave();
  void OnPopupMenu(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void ShowMenu(CMenuBarItem* item, BOOL select_first);
  void UnShowMenu();
  void ActivateMenu(CMenuBarItem* item);
  void UnActivateMenu();
  void SelItem(CMenuBarItem* item);
  void HandMenuKeyDown();
  void SetMenuKeyDown(BOOL on) { m_bMenuKeyDown = on; }
  CMenuBarItem* GetSelMenu() const { return m_pSelItem; }
  CMenuBarItem* GetNextItem(CMenuBarItem* item);
  CMenuBarItem* GetLastItem(CMenuBarItem* item);
  void DeleteAllItem();
  void DocToScreen(CRect& rect);
  void DocToScreen(CPoint& point);
  void ScreenToDoc(CPoint& point);
  void GetClientRectEx(CRect& out) const;
  void RefreshNC();

 private:
  CPoint ScreenOrigin();
  CMenuBarItem* StepItem(CMenuBarItem* from, int step, bool need_menu);
  static bool HasMenu(CMenuBarItem* item);

  static CMenuBar* sm_pObject;
  static WNDPROC sm_pFocusOldProc;

  WNDPROC m_pOldProc = nullptr;
  HWND m_hOwner = nullptr;
  HWND m_hMsgWnd = nullptr;
  CLockSection m_lock;
  std::vector<CMenuBarItem*> m_items;
  CMenuBarItem* m_pSelItem = nullptr;
  int m_nHeight = 30;
  int m_nTotalWidth = 0;
  int m_nState = em_state_idle;
  BOOL m_bMenuKeyDown = FALSE;
  BOOL m_bMouseTracking = FALSE;
  HBRUSH m_hDefaultBorder = nullptr;
  HBRUSH m_hActivateBorder = nullptr;
  HBRUSH m_hSelectBorder = nullptr;
  HBRUSH m_hDefaultBack = nullptr;
  HBRUSH m_hActivateBack = nullptr;
  HBRUSH m_hSelectBack = nullptr;
  COLORREF m_crDefaultText = RGB(226, 232, 239);
  COLORREF m_crActivateText = RGB(226, 232, 239);
  COLORREF m_crSelectText = RGB(252, 104, 8);
  COLORREF m_crDisableText = RGB(170, 170, 170);
  HFONT m_hFont = nullptr;
  int m_nTextOffset = 15;
  CPoint m_ptOffset{0, 0};
  BOOL m_bClientMode = FALSE;
  BOOL m_bSelfPaint = TRUE;
  CMenuBarItem* m_pPendingItem = nullptr;
  CPoint m_ptLast{INT_MIN, INT_MIN};
  BOOL m_bInMenuLoop = FALSE;
};

}  // namespace ZYNS
