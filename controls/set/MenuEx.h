// The owner-drawn popup menu: a layered, non-activating popup that draws a column of items,
// opens sub-menus beside the selected item and scrolls when taller than the screen.
#pragma once
#include <afxwin.h>

#include <vector>

#include "LockSection.h"
#include "MenuItem.h"
#include "TipsWnd.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// The look of a menu; applied by SetGdi in field order.
struct tagMenuGdiInfo {
  COLORREF crBorder;
  COLORREF crItemBack;
  COLORREF crSelItemBack;
  COLORREF crImageBack;
  COLORREF crArrow;
  COLORREF crText;
  COLORREF crSelText;
  COLORREF crDisableText;
  COLORREF crSeparate;
  HFONT hFont;
  int nItemHeight;
  CMenuImage* pImage;
};

// Placement relative to the anchor rectangle; tested in the order 8, 4, 1, 2.
enum : UINT {
  em_menu_above = 1,
  em_menu_below = 2,
  em_menu_left = 4,
  em_menu_right = 8,
};

class ZYCONTROLS_API CMenuEx : public CPopupWnd {
  DECLARE_DYNAMIC(CMenuEx)

 public:
  CMenuEx();
  ~CMenuEx() override;

  // Look.
  void SetGdi(const tagMenuGdiInfo& info);
  void SetBorderColor(COLORREF c) { SetBrush(m_hBorderBrush, c); }
  HBRUSH GetBorderColor() const { return m_hBorderBrush; }
  void SetItemBackColor(COLORREF c) { SetBrush(m_hItemBackBrush, c); }
  HBRUSH GetItemBackColor() const { return m_hItemBackBrush; }
  void SetSelItemBackColor(COLORREF c) { SetBrush(m_hSelItemBackBrush, c); }
  HBRUSH GetSelItemBackColor() const { return m_hSelItemBackBrush; }
  void SetImageBackColor(COLORREF c) { SetBrush(m_hImageBackBrush, c); }
  HBRUSH GetImageBackColor() const { return m_hImageBackBrush; }
  void SetArrowColor(COLORREF c) { SetBrush(m_hArrowBrush, c); }
  HBRUSH GetArrowColor() const { return m_hArrowBrush; }
  void SetTextColor(COLORREF c) { m_crText = c; }
  COLORREF GetTextColor() const { return m_crText; }
  void SetSelTextColor(COLORREF c) { m_crSelText = c; }
  COLORREF GetSelTextColor() const { return m_crSelText; }
  void SetDisableTextColor(COLORREF c) { m_crDisableText = c; }
  COLORREF GetDisableTextColor() const { return m_crDisableText; }
  void SetSeparateColor(COLORREF c) { m_crSeparate = c; }
  COLORREF GetSeparateColor() const { return m_crSeparate; }
  void SetFont(HFONT font) { m_hFont = font; }
  HFONT GetFont() const { return m_hFont ? m_hFont : (HFONT)::GetStockObject(DEFAULT_GUI_FONT); }
  void SetItemHeight(int h) { m_nItemHeight = h; }
  int GetItemHeight() const { return m_nItemHeight; }
  int GetSeparateHeight() const { return m_nSeparateHeight; }
  int GetImageWidth() const { return m_nImageWidth; }
  int GetArrowWidth() const { return m_nArrowWidth; }
  int GetTextOffset() const { return 5; }
  int GetItemWidth() const { return m_nItemWidth; }
  int GetScrollArrowHeight() const { return m_nScrollArrowHeight; }
  void SetImage(CMenuImage* image) { m_pImage = image; }
  HBITMAP GetImage(int stat) const { return m_pImage ? m_pImage->GetBmp(stat) : nullptr; }
  BOOL GetImageRect(int index, CRect& out) const { return m_pImage ? m_pImage->GetImageRect(index, out) : FALSE; }
  void SetMenuId(unsigned id) { m_nMenuId = id; }
  unsigned GetMenuId() const { return m_nMenuId; }

  // Items, under the lock. Position -1 or past the end appends.
  BOOL InsertMenuA(CMenuItemBase* item, int position);
  void DeleteItem(int index);
  CMenuItemBase* GetItem(int index);
  int GetItemCount();
  void Clear() override;

  // Geometry, in client coordinates.
  void CalcClientSize(CSize& size);
  BOOL GetItemRect(CMenuItemBase* item, CRect& out);
  void GetItemClientRect(CRect& out);
  CMenuItemBase* HitTestPoint(CPoint client);
  static CMenuEx* HitTestPoint(CPoint screen, CMenuEx* menu);

  // Selection and state.
  void SelItem(CMenuItem* item);
  void SetSelItem(CMenuItem* item) { m_pSelItem = item; }
  CMenuItem* GetSelItem() const { return m_pSelItem; }
  void SetParentMenuItem(CMenuItem* item) { m_pParentItem = item; }
  CMenuItem* GetParentMenuItem() const { return m_pParentItem; }
  CMenuItem* GetNextValidItem(CMenuItem* item);
  CMenuItem* GetLastValidItem(CMenuItem* item);
  BOOL IsShow() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
  void Refresh();
  BOOL IsScrolling() const { return m_bScroll; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  CMenuScrollArrow* GetScrollArrow(int direction) { return m_pArrows ? &m_pArrows[direction & 1] : nullptr; }

  static CMenuEx* GetRootMenu() { return m_pRootMenu; }
  static CMenuEx* GetCurMenu() { return m_pCurMenu; }
  static HWND GetMsgWnd() { return sm_hMsgWnd; }

  void Init() override;
  const char* GetClassNameA() override { return "CMenuEx"; }
  void DoPaint(CDC* pDC) override;

  static UINT sm_uMsgMenuShow;
  static UINT sm_uMsgMenuItemState;
  static UINT sm_uMsgMenuCommand;

  // Modal loop until a choice or a dismissal; a choice is posted to the message window as
  // sm_uMsgMenuCommand. Returns 0 in every case.
  int TrackPopupMenu(UINT flags, const CRect& anchor, HWND msg_wnd, HWND pass_wnd = nullptr, HWND focus_wnd = nullptr);
  static void CloseMenu();
  // Whether a TrackPopupMenu loop runs on this thread now (CloseMenu ends it).
  static bool IsTracking() { return sm_bTracking; }
  void SendMsg(UINT message, WPARAM wParam, LPARAM lParam);
  // The open menu cannot go further left (no parent shown) or right (no sub-menu to open).
  static BOOL IsShowLeftEnd();
  static BOOL IsShowRightEnd();

  // Shows the menu at the anchor (screen coordinates); TRUE.
  BOOL ShowMenu(UINT flags, const CRect& anchor);
  void HideMenu();
  // One step; FALSE when this end is reached or not scrolling.
  BOOL ScrollMenuItem(int up);

  // Replaces an owned brush with a new solid one.
  static void SetBrush(HBRUSH& brush, COLORREF c);

 protected:
  static void SetCurMenu(CMenuEx* menu) { m_pCurMenu = menu; }
  void DblclkItem(CMenuItem* item);
  BOOL PopupMouseMoveHandle(CPoint screen);
  BOOL PopupMouseDownHandle(CPoint screen);
  BOOL PopupMouseUpHandle(CPoint screen);
  BOOL PopupKeyBoardHandle(UINT key);
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }
  DECLARE_MESSAGE_MAP()

  static CMenuEx* m_pRootMenu;
  static CMenuEx* m_pCurMenu;
  static HWND sm_hMsgWnd;

 private:
  void ArrowRect(int direction, CRect& out);
  void ShowChild(CMenuItem* item, BOOL select_first);
  void ScrollIntoView(CMenuItem* item);

  static WNDPROC sm_pOldProc;
  static bool sm_bTracking;

  unsigned m_nMenuId = (unsigned)-1;
  CMenuItem* m_pParentItem = nullptr;
  std::vector<CMenuItemBase*> m_items;
  CMenuScrollArrow* m_pArrows = nullptr;
  CMenuItem* m_pSelItem = nullptr;
  CSize m_szBorder{1, 1};
  int m_nItemHeight = 40;
  int m_nSeparateHeight = 4;
  int m_nItemWidth = 150;
  int m_nMinItemWidth = 150;
  int m_nImageWidth = 25;
  int m_nArrowWidth = 20;
  int m_nScrollOffset = 0;
  BOOL m_bScroll = FALSE;
  int m_nScrollArrowHeight = 15;
  HBRUSH m_hBorderBrush = nullptr;
  HBRUSH m_hItemBackBrush = nullptr;
  HBRUSH m_hSelItemBackBrush = nullptr;
  HBRUSH m_hImageBackBrush = nullptr;
  HBRUSH m_hArrowBrush = nullptr;
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crDisableText = RGB(238, 238, 238);
  COLORREF m_crSelText = RGB(153, 0, 153);
  COLORREF m_crSeparate = RGB(208, 208, 208);
  CMenuImage* m_pImage = nullptr;
  HFONT m_hFont = nullptr;
  CLockSection m_lock;
};

}  // namespace ZYNS
