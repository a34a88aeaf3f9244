// The list's two image scroll bars: CListScrollBar is a child window over one edge of the list
// that draws a skinned bar from the theme and scrolls the list; CScrollListCtrl creates and
// feeds them and shows each while the list view has its own scroll style. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "DrawScrollBar.h"
#include "ListControl.h"
#include "ZYTradeDef.h"

namespace ZYNS {

class ZYTRADE_API CListScrollBar : public CStatic, public CImgScrollbar {
  DECLARE_DYNAMIC(CListScrollBar)

 public:
  CListScrollBar() = default;
  ~CListScrollBar() override;
  // type 0 horizontal, 1 vertical; the drawn bar takes the list show style.
  void SetOwner(int type, CListCtrl* list);
  // The list's scroll values of the bar's direction handed to the drawn bar, then a repaint
  // (always, or only when the values changed).
  void UpdateFromList(bool always = true);
  CListCtrl* GetList() const { return m_pList; }
  bool IsBound() const { return m_bBound; }
  // Once, after the window exists: the window style fixed (hidden, notifying), the drawn bar
  // bound to this window and the list, placed over the client area.
  void Bind();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CListCtrl* m_pList = nullptr;
  bool m_bBound = false;
};

class ZYTRADE_API CScrollListCtrl : public CListControl {
  DECLARE_DYNAMIC(CScrollListCtrl)

 public:
  CScrollListCtrl() = default;
  ~CScrollListCtrl() override = default;

  // Slot 6: creates the bars once (a later call only re-places them).
  virtual void CreateScrollBars();
  // Slot 7: re-places the corner window and the bars.
  virtual void PlaceCornerWnd();
  // Slot 8: positions the bars.
  virtual void PlaceScrollBars();

  void SetScrollBarImages(const CMoreBitImage& vertical, const CMoreBitImage& horizontal);
  // Back colour = back; front and border colours = front.
  void SetScrollBarColors(COLORREF front, COLORREF back);
  CListScrollBar& GetHScrollBar() { return m_hBar; }
  CListScrollBar& GetVScrollBar() { return m_vBar; }
  int GetBarThickness() const { return m_nBarThickness; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void UpdateBars(bool visibleOnly, bool always = true);
  // Shows or hides the bars by the list's scroll styles; true when either changed.
  bool SyncBarsToStyle();
  void GiveBarsToClient(const RECT& window, RECT& client) const;

  CListScrollBar m_hBar;
  CListScrollBar m_vBar;
  int m_nBarThickness = 20;
};

}  // namespace ZYNS
