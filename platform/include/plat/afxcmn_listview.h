// MFC list control and header control wrappers.
#pragma once
#include <memory>

#include "plat/afxwin.h"
#include "plat/commctrl.h"

// Owner-draw messages handled by the control itself (reflected by its parent).
#ifndef ON_WM_MEASUREITEM_REFLECT
#define ON_WM_MEASUREITEM_REFLECT() \
  ZY_ENTRY(WM_REFLECT_BASE + WM_MEASUREITEM, 0, 0, 0, 0, _p->MeasureItem((LPMEASUREITEMSTRUCT)lParam); *_r = TRUE; return TRUE;)
#endif
#ifndef ON_WM_DRAWITEM_REFLECT
// Lets a control draw itself. The message number is shifted by WM_REFLECT_BASE, so a request the
// parent has sent back is kept apart from a WM_DRAWITEM that the control receives for its own
// children.
#define ON_WM_DRAWITEM_REFLECT() \
  ZY_ENTRY(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, 0, _p->DrawItem((LPDRAWITEMSTRUCT)lParam); *_r = TRUE; return TRUE;)
#endif

// Wraps the report-style list control and the header control that carries its columns. Methods
// pack their arguments into HDM_ or LVM_ messages and pass them through Send, so items, columns
// and state live in the native window; several calls use fields of the caller's structure for
// input as well as output. Drawing runs the other way: the parent reflects owner-draw requests to
// OnChildNotify, which leads to the virtual DrawItem. CListCtrl reaches its header through
// GetHeaderCtrl and can own a wrapper for it.
class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)

 public:
  CHeaderCtrl() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  int GetItemCount() const { return (int)Send(HDM_GETITEMCOUNT); }
  BOOL GetItem(int nPos, HDITEMA* pHeaderItem) const { return (BOOL)Send(HDM_GETITEMA, (WPARAM)nPos, (LPARAM)pHeaderItem); }
  BOOL SetItem(int nPos, HDITEMA* pHeaderItem) { return (BOOL)Send(HDM_SETITEMA, (WPARAM)nPos, (LPARAM)pHeaderItem); }
  int InsertItem(int nPos, HDITEMA* phdi) { return (int)Send(HDM_INSERTITEMA, (WPARAM)nPos, (LPARAM)phdi); }
  BOOL DeleteItem(int nPos) { return (BOOL)Send(HDM_DELETEITEM, (WPARAM)nPos); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return (BOOL)Send(HDM_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect); }
  BOOL GetOrderArray(LPINT piArray, int iCount = -1) const {
    // A negative count means all items, so the caller's array must then have room for
    // GetItemCount() integers.
    if (iCount < 0) iCount = GetItemCount();
    return (BOOL)Send(HDM_GETORDERARRAY, (WPARAM)iCount, (LPARAM)piArray);
  }
  BOOL SetOrderArray(int iCount, LPINT piArray) { return (BOOL)Send(HDM_SETORDERARRAY, (WPARAM)iCount, (LPARAM)piArray); }
  // Order is the left-to-right place on screen and index is the item's fixed number; they part
  // ways once the user drags a column.
  int OrderToIndex(int nOrder) const { return (int)Send(HDM_ORDERTOINDEX, (WPARAM)nOrder); }
  int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo) { return (int)Send(HDM_HITTEST, 0, (LPARAM)pHeaderHitTestInfo); }
  BOOL Layout(HDLAYOUT* pHeaderLayout) { return (BOOL)Send(HDM_LAYOUT, 0, (LPARAM)pHeaderLayout); }
  CImageList* SetImageList(CImageList* pImageList) {
    // A null pointer removes the current list. The return value is the list that was set before,
    // not the new one.
    return CImageList::FromHandle((HIMAGELIST)Send(HDM_SETIMAGELIST, 0, (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  }
  CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)Send(HDM_GETIMAGELIST)); }
  // wParam chooses how lParam is read: TRUE means a packed client point, FALSE in the overload
  // below means a divider index, where -1 removes the highlight.
  int SetHotDivider(CPoint pt) { return (int)Send(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(pt.x, pt.y)); }
  int SetHotDivider(int nIndex) { return (int)Send(HDM_SETHOTDIVIDER, FALSE, (LPARAM)nIndex); }

  // Owner-drawn items (HDF_OWNERDRAW) arrive here through the parent's reflection.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

// Items are addressed by their current index, which shifts when rows are inserted, deleted or
// sorted. Use the item data to identify a row for longer than that.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)

 public:
  CListCtrl() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::CreateEx(dwExStyle, WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
  }

  // colours and images
  COLORREF GetBkColor() const { return (COLORREF)Send(LVM_GETBKCOLOR); }
  BOOL SetBkColor(COLORREF cr) { return (BOOL)Send(LVM_SETBKCOLOR, 0, (LPARAM)cr); }
  COLORREF GetTextColor() const { return (COLORREF)Send(LVM_GETTEXTCOLOR); }
  BOOL SetTextColor(COLORREF cr) { return (BOOL)Send(LVM_SETTEXTCOLOR, 0, (LPARAM)cr); }
  COLORREF GetTextBkColor() const { return (COLORREF)Send(LVM_GETTEXTBKCOLOR); }
  BOOL SetTextBkColor(COLORREF cr) { return (BOOL)Send(LVM_SETTEXTBKCOLOR, 0, (LPARAM)cr); }
  CImageList* GetImageList(int nImageList) const {
    return CImageList::FromHandle((HIMAGELIST)Send(LVM_GETIMAGELIST, (WPARAM)nImageList));
  }
  CImageList* SetImageList(CImageList* pImageList, int nImageListType) {
    // Returns the previous list. Unless the control has LVS_SHAREIMAGELISTS it destroys its image
    // lists along with itself, so the handle must not also be destroyed by a CImageList.
    return CImageList::FromHandle((HIMAGELIST)Send(LVM_SETIMAGELIST, (WPARAM)nImageListType,
                                                   (LPARAM)(pImageList ? pImageList->GetSafeHandle() : nullptr)));
  }
  // The zero mask makes the new value replace all extended styles. To add one, combine it with
  // GetExtendedStyle() first. The previous styles are returned.
  DWORD SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dwNewStyle); }
  DWORD GetExtendedStyle() const { return (DWORD)Send(LVM_GETEXTENDEDLISTVIEWSTYLE); }

  // items
  int GetItemCount() const { return (int)Send(LVM_GETITEMCOUNT); }
  BOOL GetItem(LVITEMA* pItem) const { return (BOOL)Send(LVM_GETITEMA, 0, (LPARAM)pItem); }
  BOOL SetItem(const LVITEMA* pItem) { return (BOOL)Send(LVM_SETITEMA, 0, (LPARAM)pItem); }
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  int InsertItem(const LVITEMA* pItem) { return (int)Send(LVM_INSERTITEMA, 0, (LPARAM)pItem); }
  int InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
  }
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem) { return (BOOL)Send(LVM_DELETEITEM, (WPARAM)nItem); }
  BOOL DeleteAllItems() { return (BOOL)Send(LVM_DELETEALLITEMS); }
  UINT GetCallbackMask() const { return (UINT)Send(LVM_GETCALLBACKMASK); }
  BOOL SetCallbackMask(UINT nMask) { return (BOOL)Send(LVM_SETCALLBACKMASK, (WPARAM)nMask); }
  // The search starts after nItem and does not include it; pass -1 to begin at the first row. The
  // result is -1 when nothing matches.
  int GetNextItem(int nItem, int nFlags) const { return (int)Send(LVM_GETNEXTITEM, (WPARAM)nItem, MAKELPARAM(nFlags, 0)); }
  POSITION GetFirstSelectedItemPosition() const {
    // A POSITION here is the row index plus one, so that row 0 differs from null. When nothing is
    // selected GetNextItem gives -1 and the sum is null.
    return (POSITION)(DWORD_PTR)(1 + GetNextItem(-1, LVIS_SELECTED));
  }
  int GetNextSelectedItem(POSITION& pos) const {
    // Returns the row that pos stands for and moves pos to the next selected one. With rows 0 and
    // 3 selected, pos starts at 1; the first call returns 0 and sets pos to 4, the second returns
    // 3 and sets pos to null. Stop there: a call with null returns -1 and starts again at the
    // first selection. Deleting rows inside the loop makes the stored index stale.
    int n = (int)(DWORD_PTR)pos - 1;
    pos = (POSITION)(DWORD_PTR)(1 + GetNextItem(n, LVIS_SELECTED));
    return n;
  }
  UINT GetSelectedCount() const { return (UINT)Send(LVM_GETSELECTEDCOUNT); }
  int FindItem(LVFINDINFOA* pFindInfo, int nStart = -1) const {
    return (int)Send(LVM_FINDITEMA, (WPARAM)nStart, (LPARAM)pFindInfo);
  }
  BOOL SetItemState(int nItem, LVITEMA* pItem) { return (BOOL)Send(LVM_SETITEMSTATE, (WPARAM)nItem, (LPARAM)pItem); }
  BOOL SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEMA it{};
    it.state = nState;
    // Only bits set in the mask change, so selection can be altered without touching focus or the
    // check image. An nItem of -1 applies the change to all rows.
    it.stateMask = nMask;
    return SetItemState(nItem, &it);
  }
  UINT GetItemState(int nItem, UINT nMask) const { return (UINT)Send(LVM_GETITEMSTATE, (WPARAM)nItem, (LPARAM)nMask); }
  CString GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    LVITEMA it{};
    it.iSubItem = nSubItem;
    it.pszText = lpszText;
    // nLen counts the terminator, so longer text is cut to nLen - 1 characters. The row goes in
    // wParam, which is why iItem is left at zero.
    it.cchTextMax = nLen;
    return (int)Send(LVM_GETITEMTEXTA, (WPARAM)nItem, (LPARAM)&it);
  }
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEMA it{};
    it.iSubItem = nSubItem;
    // The cast is needed only because the structure's member is not const; when setting text the
    // control just reads from it.
    it.pszText = (LPSTR)lpszText;
    return (BOOL)Send(LVM_SETITEMTEXTA, (WPARAM)nItem, (LPARAM)&it);
  }
  // The value belongs to the whole row, hence subitem 0. LVIF_PARAM makes the control ignore the
  // zeros passed for text, image and state.
  BOOL SetItemData(int nItem, DWORD_PTR dwData) { return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)dwData); }
  DWORD_PTR GetItemData(int nItem) const {
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = nItem;
    // Gives 0 when the row cannot be read, which looks the same as a stored 0.
    return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
  }
  void SetItemCount(int nItems) { Send(LVM_SETITEMCOUNT, (WPARAM)nItems); }
  // Meant for virtual lists (LVS_OWNERDATA), where it sets how many rows exist. The default flag
  // avoids repainting everything when the changed rows are not in view.
  BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL) {
    return (BOOL)Send(LVM_SETITEMCOUNT, (WPARAM)iCount, (LPARAM)dwFlags);
  }
  // Bits 12 to 15 of the state hold a state image index: 0x2000 >> 12 is 2, checked, and 0x1000 >>
  // 12 is 1, unchecked. A row without a check box yields 0 and so also reads as FALSE.
  BOOL GetCheck(int nItem) const { return (GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) == 2; }
  BOOL SetCheck(int nItem, BOOL fCheck = TRUE) {
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  int GetSelectionMark() const { return (int)Send(LVM_GETSELECTIONMARK); }
  int SetSelectionMark(int iIndex) { return (int)Send(LVM_SETSELECTIONMARK, 0, (LPARAM)iIndex); }
  int GetHotItem() const { return (int)Send(LVM_GETHOTITEM); }
  int SetHotItem(int iIndex) { return (int)Send(LVM_SETHOTITEM, (WPARAM)iIndex); }
  // The callback receives the item data of the two rows, then dwData. Rows therefore need
  // meaningful item data before sorting.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return (BOOL)Send(LVM_SORTITEMS, (WPARAM)dwData, (LPARAM)pfnCompare);
  }
  // Here the callback receives the current indexes of the two rows instead of their item data, so
  // it can read their text.
  BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return (BOOL)Send(LVM_SORTITEMSEX, (WPARAM)dwData, (LPARAM)pfnCompare);
  }

  // geometry and scrolling
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    if (!lpRect) return FALSE;
    // The control reads from left which part is wanted, such as LVIR_LABEL, and then overwrites
    // the whole rectangle with the answer. The value must be set before each call.
    lpRect->left = (LONG)nCode;
    return (BOOL)Send(LVM_GETITEMRECT, (WPARAM)nItem, (LPARAM)lpRect);
  }
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    // Two fields serve as input: top carries the column number and left the wanted part. The
    // control replaces both with the result.
    ref.top = iSubItem;
    ref.left = nArea;
    return (BOOL)Send(LVM_GETSUBITEMRECT, (WPARAM)iItem, (LPARAM)(LPRECT)&ref);
  }
  BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const {
    return (BOOL)Send(LVM_GETITEMPOSITION, (WPARAM)nItem, (LPARAM)lpPoint);
  }
  BOOL GetViewRect(LPRECT lpRect) const { return (BOOL)Send(LVM_GETVIEWRECT, 0, (LPARAM)lpRect); }
  BOOL GetOrigin(LPPOINT lpPoint) const { return (BOOL)Send(LVM_GETORIGIN, 0, (LPARAM)lpPoint); }
  int HitTest(LVHITTESTINFO* pHitTestInfo) const { return (int)Send(LVM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  // Point in client coordinates. Returns -1 when no row is hit, and the optional flags then tell
  // where the point fell.
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const {
    LVHITTESTINFO hi{};
    hi.pt = pt;
    int r = HitTest(&hi);
    if (pFlags) *pFlags = hi.flags;
    return r;
  }
  int SubItemHitTest(LPLVHITTESTINFO pInfo) { return (int)Send(LVM_SUBITEMHITTEST, 0, (LPARAM)pInfo); }
  BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
    return (BOOL)Send(LVM_ENSUREVISIBLE, (WPARAM)nItem, MAKELPARAM(bPartialOK, 0));
  }
  BOOL Scroll(CSize size) { return (BOOL)Send(LVM_SCROLL, (WPARAM)size.cx, (LPARAM)size.cy); }
  BOOL RedrawItems(int nFirst, int nLast) { return (BOOL)Send(LVM_REDRAWITEMS, (WPARAM)nFirst, (LPARAM)nLast); }
  BOOL Update(int nItem) { return (BOOL)Send(LVM_UPDATE, (WPARAM)nItem); }
  BOOL Arrange(UINT nCode) { return (BOOL)Send(LVM_ARRANGE, (WPARAM)nCode); }
  int GetTopIndex() const { return (int)Send(LVM_GETTOPINDEX); }
  int GetCountPerPage() const { return (int)Send(LVM_GETCOUNTPERPAGE); }
  int GetStringWidth(LPCTSTR lpsz) const { return (int)Send(LVM_GETSTRINGWIDTHA, 0, (LPARAM)lpsz); }
  // The control must have the focus before this call. The edit window exists only while the label
  // is being edited, so do not keep the pointer.
  CEdit* EditLabel(int nItem) { return (CEdit*)CWnd::FromHandle((HWND)Send(LVM_EDITLABELA, (WPARAM)nItem)); }
  CEdit* GetEditControl() const { return (CEdit*)CWnd::FromHandle((HWND)Send(LVM_GETEDITCONTROL)); }

  // columns
  BOOL GetColumn(int nCol, LVCOLUMNA* pColumn) const { return (BOOL)Send(LVM_GETCOLUMNA, (WPARAM)nCol, (LPARAM)pColumn); }
  BOOL SetColumn(int nCol, const LVCOLUMNA* pColumn) { return (BOOL)Send(LVM_SETCOLUMNA, (WPARAM)nCol, (LPARAM)pColumn); }
  int InsertColumn(int nCol, const LVCOLUMNA* pColumn) {
    return (int)Send(LVM_INSERTCOLUMNA, (WPARAM)nCol, (LPARAM)pColumn);
  }
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return (BOOL)Send(LVM_DELETECOLUMN, (WPARAM)nCol); }
  int GetColumnWidth(int nCol) const { return (int)Send(LVM_GETCOLUMNWIDTH, (WPARAM)nCol); }
  // The special widths LVSCW_AUTOSIZE (-1) and LVSCW_AUTOSIZE_USEHEADER (-2) pass through the low
  // word as 0xFFFF and 0xFFFE, which the control reads as signed.
  BOOL SetColumnWidth(int nCol, int cx) { return (BOOL)Send(LVM_SETCOLUMNWIDTH, (WPARAM)nCol, MAKELPARAM(cx, 0)); }
  BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1) const;
  BOOL SetColumnOrderArray(int iCount, LPINT piArray) {
    return (BOOL)Send(LVM_SETCOLUMNORDERARRAY, (WPARAM)iCount, (LPARAM)piArray);
  }
  // The header window; a permanent object when one subclasses it.
  CHeaderCtrl* GetHeaderCtrl() const;

  // Owner-drawn rows (LVS_OWNERDRAWFIXED) arrive here through the parent's reflection.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }

 private:
  // Mutable because GetHeaderCtrl is const. The list control owns this object, so a pointer to it
  // must not be deleted by the caller or used after the CListCtrl is gone.
  mutable std::unique_ptr<CHeaderCtrl> m_headerWrap;  // answers GetHeaderCtrl when no object owns the header
};
