// MFC tree control, date-time picker, month calendar and tab control wrappers.
#pragma once
#include "plat/afxtime.h"
#include "plat/afxwin.h"
#include "plat/commctrl.h"

// Wraps four Win32 common controls, the tree view, month calendar, date-time picker and tab
// control, as CWnd subclasses with no data members of their own. Create makes the window from the
// control's class name, and the inline calls then turn their arguments into messages for m_hWnd,
// mostly through a small Send helper in each class. The control therefore holds all the state, and
// a window must exist before other calls mean anything. Short overloads fill in a mask and
// defaults and pass on to a fuller overload, so the mask decides which arguments count.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  CTreeCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::CreateEx(dwExStyle, WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
  }

  UINT GetCount() const { return (UINT)Send(TVM_GETCOUNT); }
  UINT GetIndent() const { return (UINT)Send(TVM_GETINDENT); }
  void SetIndent(UINT nIndent) { Send(TVM_SETINDENT, nIndent); }
  CImageList* GetImageList(int nImageList) const {
    return CImageList::FromHandle((HIMAGELIST)Send(TVM_GETIMAGELIST, (WPARAM)nImageList));
  }
  // A null pImageList sends a null handle, which removes the current list. The result wraps the
  // previous list. The tree doesn't destroy image lists, so the caller must keep the new one alive
  // while it is in use and free it later.
  CImageList* SetImageList(CImageList* pImageList, int nImageList) {
    return CImageList::FromHandle(
        (HIMAGELIST)Send(TVM_SETIMAGELIST, (WPARAM)nImageList, (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  }
  UINT GetVisibleCount() const { return (UINT)Send(TVM_GETVISIBLECOUNT); }
  UINT GetItemHeight() const { return (UINT)Send(TVM_GETITEMHEIGHT); }
  // The USHORT cast stops sign extension: -1, which asks for the default height, goes out as 65535
  // and not as a full-width negative value. The previous height is returned.
  SHORT SetItemHeight(SHORT cyHeight) { return (SHORT)Send(TVM_SETITEMHEIGHT, (WPARAM)(USHORT)cyHeight); }
  COLORREF GetBkColor() const { return (COLORREF)Send(TVM_GETBKCOLOR); }
  COLORREF SetBkColor(COLORREF clr) { return (COLORREF)Send(TVM_SETBKCOLOR, 0, (LPARAM)clr); }
  COLORREF GetTextColor() const { return (COLORREF)Send(TVM_GETTEXTCOLOR); }
  COLORREF SetTextColor(COLORREF clr) { return (COLORREF)Send(TVM_SETTEXTCOLOR, 0, (LPARAM)clr); }
  COLORREF GetLineColor() const { return (COLORREF)Send(TVM_GETLINECOLOR); }
  // CLR_DEFAULT puts back the control's default line colour.
  COLORREF SetLineColor(COLORREF clrNew = CLR_DEFAULT) { return (COLORREF)Send(TVM_SETLINECOLOR, 0, (LPARAM)clrNew); }

  // The navigation getters below all come through here. A null result means there is no such item,
  // which is how a walk over children or siblings ends.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return (HTREEITEM)Send(TVM_GETNEXTITEM, (WPARAM)nCode, (LPARAM)hItem);
  }
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  // hItem must itself be visible, meaning that its parents are expanded; it may still be scrolled
  // out of the window.
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
  // This is the last item reachable through expanded parents, which may lie below the bottom edge
  // of the window.
  HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }

  // The caller sets hItem and mask first. For TVIF_TEXT it must also supply pszText and
  // cchTextMax, because the control copies the text into that buffer.
  BOOL GetItem(TVITEMA* pItem) const { return (BOOL)Send(TVM_GETITEMA, 0, (LPARAM)pItem); }
  BOOL SetItem(TVITEMA* pItem) { return (BOOL)Send(TVM_SETITEMA, 0, (LPARAM)pItem); }
  BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
               UINT nStateMask, LPARAM lParam);
  CString GetItemText(HTREEITEM hItem) const;
  // TVIF_TEXT alone is in the mask, so the zeros are fillers and leave images, state and item data
  // as they were. The other short setters follow the same pattern.
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
  }
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
  }
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    return (UINT)Send(TVM_GETITEMSTATE, (WPARAM)hItem, (LPARAM)nStateMask);
  }
  // Bits outside nStateMask keep their value, so a state can be cleared by passing 0 in nState
  // with its bit in the mask.
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
  }
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  // The control stores the value as a plain number and never frees what it may point to.
  // SortChildrenCB hands these values to its compare function.
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)dwData);
  }
  // The macro first writes hItem into the rectangle's memory as input, so lpRect must be a valid
  // buffer even before the call. FALSE means that the item is not visible, and the rectangle then
  // holds no usable position.
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    return TreeView_GetItemRect(m_hWnd, hItem, lpRect, bTextOnly);
  }
  // nonzero when checked (and -1 for an item without a check box), zero when not
  BOOL GetCheck(HTREEITEM hItem) const { return (BOOL)(GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1; }
  // State image 1 is the empty box and 2 the ticked one, held in bits 12 to 15. Checking stores 2
  // << 12 = 0x2000, which GetCheck turns back into 2 - 1 = 1; unchecking stores 0x1000, which
  // gives 0.
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE) {
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
  }

  HTREEITEM InsertItem(LPTVINSERTSTRUCTA lpInsertStruct) {
    return (HTREEITEM)Send(TVM_INSERTITEMA, 0, (LPARAM)lpInsertStruct);
  }
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  // With the defaults the item becomes the last one at the top level. Integer second and third
  // arguments select the image overload instead.
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
  }
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
  }
  // Child items go too, so handles to anything in the branch are invalid afterwards.
  BOOL DeleteItem(HTREEITEM hItem) { return (BOOL)Send(TVM_DELETEITEM, 0, (LPARAM)hItem); }
  BOOL DeleteAllItems() { return (BOOL)Send(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
  // nCode is a TVE_ value. The expand notifications reach the parent on an item's first expansion;
  // once TVIS_EXPANDEDONCE is set, later calls send none, so code that fills branches on demand
  // can't count on them.
  BOOL Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)Send(TVM_EXPAND, (WPARAM)nCode, (LPARAM)hItem); }
  // nCode chooses which role the item takes: selection, drop highlight or top visible line. A null
  // hItem with TVGN_CARET clears the selection.
  BOOL Select(HTREEITEM hItem, UINT nCode) { return (BOOL)Send(TVM_SELECTITEM, (WPARAM)nCode, (LPARAM)hItem); }
  BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
  BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  // The caller fills pt in client coordinates. The control writes flags and hItem back into the
  // same structure, and the result is null when no item is hit.
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return (HTREEITEM)Send(TVM_HITTEST, 0, (LPARAM)pHitTestInfo);
  }
  // Sorts one level by text; the zero wParam leaves grandchildren alone.
  BOOL SortChildren(HTREEITEM hItem) { return (BOOL)Send(TVM_SORTCHILDREN, 0, (LPARAM)hItem); }
  // The compare function receives the lParam values of two items, not their handles, so each child
  // needs meaningful item data before the sort.
  BOOL SortChildrenCB(LPTVSORTCB pSort) { return (BOOL)Send(TVM_SORTCHILDRENCB, 0, (LPARAM)pSort); }
  BOOL EnsureVisible(HTREEITEM hItem) { return (BOOL)Send(TVM_ENSUREVISIBLE, 0, (LPARAM)hItem); }

 protected:
  // SendMessageA returns after the control has handled the message, so callers may pass pointers
  // to local structures. It is const because the handle isn't changed, even when the message
  // alters the control.
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

// Dates pass as raw SYSTEMTIME, CTime or COleDateTime; the SYSTEMTIME forms of the selection and
// today calls send the message directly.
class CMonthCalCtrl : public CWnd {
  DECLARE_DYNAMIC(CMonthCalCtrl)

 public:
  CMonthCalCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(MONTHCAL_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // Placed at a point and sized to one month.
  virtual BOOL Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID);
  BOOL SizeMinReq(BOOL bRepaint = TRUE);

  // Fails on a control created with MCS_MULTISELECT, where the selection is a range and not a
  // single day.
  BOOL GetCurSel(LPSYSTEMTIME pDateTime) const { return (BOOL)Send(MCM_GETCURSEL, 0, (LPARAM)pDateTime); }
  BOOL GetCurSel(CTime& refDateTime) const;
  BOOL GetCurSel(COleDateTime& refDateTime) const;
  BOOL SetCurSel(const LPSYSTEMTIME pDateTime) { return (BOOL)Send(MCM_SETCURSEL, 0, (LPARAM)pDateTime); }
  BOOL SetCurSel(const CTime& refDateTime);
  BOOL SetCurSel(const COleDateTime& refDateTime);
  BOOL GetToday(LPSYSTEMTIME pDateTime) const { return (BOOL)Send(MCM_GETTODAY, 0, (LPARAM)pDateTime); }
  BOOL GetToday(CTime& refDateTime) const;
  BOOL GetToday(COleDateTime& refDateTime) const;
  // A null pointer returns the control to following the system date.
  void SetToday(const LPSYSTEMTIME pDateTime) { Send(MCM_SETTODAY, 0, (LPARAM)pDateTime); }
  void SetToday(const CTime* pDateTime);
  void SetToday(const COleDateTime& refDateTime);
  COLORREF GetColor(int nRegion) const { return (COLORREF)Send(MCM_GETCOLOR, (WPARAM)nRegion); }
  COLORREF SetColor(int nRegion, COLORREF ref) { return (COLORREF)Send(MCM_SETCOLOR, (WPARAM)nRegion, (LPARAM)ref); }
  // The size covers one full month and is the least the window needs to show it without clipping.
  BOOL GetMinReqRect(RECT* pRect) const { return (BOOL)Send(MCM_GETMINREQRECT, 0, (LPARAM)pRect); }
  // pMCHitTest->cbSize and pt must be set before the call; the control fills in the rest.
  DWORD HitTest(PMCHITTESTINFO pMCHitTest) { return (DWORD)Send(MCM_HITTEST, 0, (LPARAM)pMCHitTest); }
  int GetFirstDayOfWeek(BOOL* pbLocal = nullptr) const;
  BOOL SetFirstDayOfWeek(int iDay, int* lpnOld = nullptr);
  int GetMonthDelta() const { return (int)Send(MCM_GETMONTHDELTA); }
  // Sets how many months a click on a scroll arrow moves. Zero restores the default, which is the
  // number of months on display. The previous delta is returned.
  int SetMonthDelta(int iDelta) { return (int)Send(MCM_SETMONTHDELTA, (WPARAM)iDelta); }
  int GetMaxSelCount() const { return (int)Send(MCM_GETMAXSELCOUNT); }
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
  DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;
  DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
  BOOL SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange);
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
  BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);

 protected:
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

// The return types differ by overload: the CTime and SYSTEMTIME forms of GetTime give a GDT_ code,
// while the COleDateTime form gives a BOOL, so their results can't be tested alike.
class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  CDateTimeCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
  }

  // GDT_VALID, GDT_NONE (the value is left as it was) or GDT_ERROR.
  DWORD GetTime(CTime& timeDest) const;
  BOOL GetTime(COleDateTime& timeDest) const;
  // GDT_NONE comes back when the control has DTS_SHOWNONE and its box is unticked; the structure
  // then holds no date to use.
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const { return (DWORD)Send(DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest); }
  BOOL SetTime(const CTime& timeNew);
  BOOL SetTime(const CTime* pTimeNew);  // null: no date (DTS_SHOWNONE)
  BOOL SetTime(const COleDateTime& timeNew);
  // Calling with no argument sends GDT_NONE, which unticks the box and needs DTS_SHOWNONE. A bare
  // nullptr also fits the const CTime* overload, so a null argument needs a typed pointer.
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr) {
    return (BOOL)Send(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, (LPARAM)pTimeNew);
  }
  // A null string restores the format that the window style implies.
  BOOL SetFormat(LPCTSTR pstrFormat) { return (BOOL)Send(DTM_SETFORMATA, 0, (LPARAM)pstrFormat); }
  // The drop-down calendar exists between DTN_DROPDOWN and DTN_CLOSEUP, so don't keep the result
  // beyond that.
  CMonthCalCtrl* GetMonthCalCtrl() const;
  COLORREF GetMonthCalColor(int iColor) const { return (COLORREF)Send(DTM_GETMCCOLOR, (WPARAM)iColor); }
  COLORREF SetMonthCalColor(int iColor, COLORREF ref) {
    return (COLORREF)Send(DTM_SETMCCOLOR, (WPARAM)iColor, (LPARAM)ref);
  }
  void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE) { Send(DTM_SETMCFONT, (WPARAM)hFont, bRedraw); }
  CFont* GetMonthCalFont() const { return CFont::FromHandle((HFONT)Send(DTM_GETMCFONT)); }
  DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;
  DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
  BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);

 protected:
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

// Tabs are addressed by zero-based index, so inserting or deleting one shifts the index of those
// after it. The control draws the tabs but does not show or hide page windows.
class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  CTabCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_TABCONTROLA, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  int GetItemCount() const { return (int)Send(TCM_GETITEMCOUNT); }
  // The mask must be set first, and for TCIF_TEXT the caller also supplies pszText and cchTextMax.
  BOOL GetItem(int nItem, TCITEMA* pTabCtrlItem) const { return (BOOL)Send(TCM_GETITEMA, nItem, (LPARAM)pTabCtrlItem); }
  BOOL SetItem(int nItem, TCITEMA* pTabCtrlItem) { return (BOOL)Send(TCM_SETITEMA, nItem, (LPARAM)pTabCtrlItem); }
  // Returns the index of the new tab, or -1 on failure.
  LONG InsertItem(int nItem, TCITEMA* pTabCtrlItem) { return (LONG)Send(TCM_INSERTITEMA, nItem, (LPARAM)pTabCtrlItem); }
  LONG InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
  LONG InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
  }
  LONG InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem) { return (BOOL)Send(TCM_DELETEITEM, nItem); }
  BOOL DeleteAllItems() { return (BOOL)Send(TCM_DELETEALLITEMS); }
  BOOL GetItemRect(int nItem, LPRECT lpRect) const { return (BOOL)Send(TCM_GETITEMRECT, nItem, (LPARAM)lpRect); }
  int GetCurSel() const { return (int)Send(TCM_GETCURSEL); }
  // Returns the previously selected index, or -1. No TCN_SELCHANGING or TCN_SELCHANGE is sent, so
  // the caller must switch the visible page itself.
  int SetCurSel(int nItem) { return (int)Send(TCM_SETCURSEL, nItem); }
  int GetCurFocus() const { return (int)Send(TCM_GETCURFOCUS); }
  // Without TCS_BUTTONS this also selects the tab and sends the change notifications, unlike
  // SetCurSel. With it, focus can move while the selection stays.
  void SetCurFocus(int nItem) { Send(TCM_SETCURFOCUS, nItem); }
  int HitTest(TCHITTESTINFO* pHitTestInfo) const { return (int)Send(TCM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  // Converts in place. TRUE turns a display area into the window rectangle that would surround it;
  // FALSE turns a window rectangle into the area left for page content.
  void AdjustRect(BOOL bLarger, LPRECT lpRect) { Send(TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect); }
  CSize SetItemSize(CSize size);
  // Horizontal padding goes in the low word and vertical in the high word: 6 by 3 is sent as
  // 0x00030006. Each value is cut to 16 bits.
  void SetPadding(CSize size) { Send(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
  int SetMinTabWidth(int cx) { return (int)Send(TCM_SETMINTABWIDTH, 0, cx); }
  int GetRowCount() const { return (int)Send(TCM_GETROWCOUNT); }
  CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)Send(TCM_GETIMAGELIST)); }
  // Null removes the list. The result wraps the previous one, and the tab control doesn't destroy
  // its image list, so ownership stays with the caller.
  CImageList* SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(
        (HIMAGELIST)Send(TCM_SETIMAGELIST, 0, (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  }
  void DeselectAll(BOOL fExcludeFocus) { Send(TCM_DESELECTALL, fExcludeFocus); }
  BOOL HighlightItem(int idItem, BOOL fHighlight = TRUE) {
    return (BOOL)Send(TCM_HIGHLIGHTITEM, idItem, MAKELPARAM(fHighlight, 0));
  }
  DWORD GetItemState(int nItem, DWORD dwMask) const;
  BOOL SetItemState(int nItem, DWORD dwMask, DWORD dwState);

  // Owner-drawn tabs (TCS_OWNERDRAWFIXED) arrive here through the parent's reflection.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  // In MFC a TRUE result tells the parent that the child has handled the reflected message.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};
