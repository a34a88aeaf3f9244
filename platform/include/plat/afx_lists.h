// MFC list box, check list box and combo box wrappers. Included from afxdlg.h.
#pragma once
#include <vector>

// Wraps the native list box and combo box, and builds a check list box on top of the first. Calls
// go through each class's Send helper to the window, which holds the strings, selection and item
// data; results are the raw message results, so failures show up as negative codes such as LB_ERR
// or CB_ERR. In the other direction, owner-draw requests that Windows sends to the parent are
// reflected to OnChildNotify and on to the virtual item methods. CCheckListBox alone keeps state
// per item in C++, beside what the native control stores.
#define CLBN_CHKCHANGE 40

// Methods for single and multiple selection sit side by side, but the native control honours only
// those that suit its style. SetCurSel is for single-selection lists, while SetSel and
// SelItemRange need a multiple-selection style.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  CListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ListBox", nullptr, dwStyle, rect, pParentWnd, nID);
  }

  int GetCount() const { return (int)Send(LB_GETCOUNT); }
  int GetHorizontalExtent() const { return (int)Send(LB_GETHORIZONTALEXTENT); }
  void SetHorizontalExtent(int cxExtent) { Send(LB_SETHORIZONTALEXTENT, (WPARAM)cxExtent); }
  int GetTopIndex() const { return (int)Send(LB_GETTOPINDEX); }
  int SetTopIndex(int nIndex) { return (int)Send(LB_SETTOPINDEX, (WPARAM)nIndex); }
  LCID GetLocale() const { return (LCID)Send(LB_GETLOCALE); }
  LCID SetLocale(LCID nNewLocale) { return (LCID)Send(LB_SETLOCALE, (WPARAM)nNewLocale); }
  // Reserves memory before a large fill: nItems is the number of items to be added and nBytes the
  // total for all their strings, not the size of one.
  int InitStorage(int nItems, UINT nBytes) { return (int)Send(LB_INITSTORAGE, (WPARAM)nItems, (LPARAM)nBytes); }
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const {
    // The result packs two values: the low word is the index of the nearest item and the high word
    // is nonzero when the point lies outside the client area. A nearest item can thus be reported
    // for a point outside, so test bOutside before using the index.
    DWORD r = (DWORD)Send(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(r) != 0;
    return LOWORD(r);
  }
  DWORD GetListBoxInfo() const { return (DWORD)Send(LB_GETLISTBOXINFO); }

  // single selection
  int GetCurSel() const { return (int)Send(LB_GETCURSEL); }
  // An index of -1 clears the selection, and the control then returns LB_ERR although nothing went
  // wrong.
  int SetCurSel(int nSelect) { return (int)Send(LB_SETCURSEL, (WPARAM)nSelect); }
  // multiple selection
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return (int)Send(LB_SETSEL, (WPARAM)bSelect, (LPARAM)nIndex); }
  int GetCaretIndex() const { return (int)Send(LB_GETCARETINDEX); }
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) {
    return (int)Send(LB_SETCARETINDEX, (WPARAM)nIndex, MAKELPARAM(bScroll ? 0 : 1, 0));
  }
  int GetSelCount() const { return (int)Send(LB_GETSELCOUNT); }
  // Copies at most nMaxItems selected indexes to rgIndex and returns how many were written. Size
  // the array from GetSelCount.
  int GetSelItems(int nMaxItems, LPINT rgIndex) const {
    return (int)Send(LB_GETSELITEMS, (WPARAM)nMaxItems, (LPARAM)rgIndex);
  }
  void SetAnchorIndex(int nIndex) { Send(LB_SETANCHORINDEX, (WPARAM)nIndex); }
  int GetAnchorIndex() const { return (int)Send(LB_GETANCHORINDEX); }
  int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem) {
    // Both indexes travel in one 32-bit value, 16 bits each, so this call can address items only
    // up to 65535.
    return (int)Send(LB_SELITEMRANGE, (WPARAM)bSelect, MAKELPARAM(nFirstItem, nLastItem));
  }
  int GetSel(int nIndex) const { return (int)Send(LB_GETSEL, (WPARAM)nIndex); }

  // LB_ERR is -1, so a failed lookup cannot be told apart from an item whose stored value is -1.
  DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)Send(LB_GETITEMDATA, (WPARAM)nIndex); }
  void* GetItemDataPtr(int nIndex) const { return (void*)Send(LB_GETITEMDATA, (WPARAM)nIndex); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return (int)Send(LB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)dwItemData);
  }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
  int GetItemRect(int nIndex, LPRECT lpRect) const { return (int)Send(LB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect); }
  // The control is told no buffer size. The buffer must hold GetTextLen(nIndex) characters plus
  // the terminator; the CString overload takes that burden off the caller.
  int GetText(int nIndex, LPTSTR lpszBuffer) const { return (int)Send(LB_GETTEXT, (WPARAM)nIndex, (LPARAM)lpszBuffer); }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return (int)Send(LB_GETTEXTLEN, (WPARAM)nIndex); }
  void SetColumnWidth(int cxWidth) { Send(LB_SETCOLUMNWIDTH, (WPARAM)cxWidth); }
  // Tab stops are in dialog template units, not pixels, and must be in ascending order. The list
  // box needs LBS_USETABSTOPS.
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops) {
    return (BOOL)Send(LB_SETTABSTOPS, (WPARAM)nTabStops, (LPARAM)rgTabStops);
  }
  void SetTabStops() { Send(LB_SETTABSTOPS); }
  // Passing a count of 1 makes the control repeat this one distance across the whole width. The
  // reference only supplies an address for the message; the value is not changed.
  BOOL SetTabStops(const int& cxEachStop) { return (BOOL)Send(LB_SETTABSTOPS, 1, (LPARAM)&cxEachStop); }
  // Only a list with LBS_OWNERDRAWVARIABLE has a height per item; for others nIndex must be 0 and
  // the height applies to all items.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return (int)Send(LB_SETITEMHEIGHT, (WPARAM)nIndex, MAKELPARAM(cyItemHeight, 0));
  }
  int GetItemHeight(int nIndex) const { return (int)Send(LB_GETITEMHEIGHT, (WPARAM)nIndex); }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return (int)Send(LB_FINDSTRINGEXACT, (WPARAM)nIndexStart, (LPARAM)lpszFind);
  }

  // In a list with LBS_SORT the item goes to its sorted place, so use the returned index and do
  // not assume that it was appended.
  int AddString(LPCTSTR lpszItem) { return (int)Send(LB_ADDSTRING, 0, (LPARAM)lpszItem); }
  int DeleteString(UINT nIndex) { return (int)Send(LB_DELETESTRING, (WPARAM)nIndex); }
  // Ignores LBS_SORT and puts the item exactly at nIndex; -1 appends it.
  int InsertString(int nIndex, LPCTSTR lpszItem) { return (int)Send(LB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)lpszItem); }
  void ResetContent() { Send(LB_RESETCONTENT); }
  int Dir(UINT attr, LPCTSTR lpszWildCard) { return (int)Send(LB_DIR, (WPARAM)attr, (LPARAM)lpszWildCard); }
  // Matches a prefix without regard to case, starting after nStartAfter and wrapping round to the
  // top. Pass -1 to search from the first item.
  int FindString(int nStartAfter, LPCTSTR lpszItem) const {
    return (int)Send(LB_FINDSTRING, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }
  int SelectString(int nStartAfter, LPCTSTR lpszItem) {
    return (int)Send(LB_SELECTSTRING, (WPARAM)nStartAfter, (LPARAM)lpszItem);
  }

  // owner draw, called through reflection from the parent
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  // Called for owner-draw styles. With a fixed height Windows asks once, while the control is
  // being created, so the C++ object must already be attached by then for an override to be
  // reached.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  virtual int VKeyToItem(UINT nKey, UINT nIndex);
  virtual int CharToItem(UINT nKey, UINT nIndex);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The common path for the calls above. It is const because the message changes the native
  // control and not the wrapper, which lets the getters use it.
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};

// An owner-drawn list box with a check box in front of each item.
class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)

 public:
  CCheckListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  void SetCheckStyle(UINT nStyle);  // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE, BS_AUTO3STATE
  UINT GetCheckStyle() const { return m_nStyle; }
  // nCheck follows the button convention: 0 unchecked, 1 checked, 2 indeterminate, the last of use
  // only with the three-state styles.
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex) const;
  void Enable(int nIndex, BOOL bEnabled = TRUE);
  BOOL IsEnabled(int nIndex) const;
  // Override point for placing the check box inside an item; it receives both rectangles and
  // returns the one to use.
  virtual CRect OnGetCheckPosition(CRect rectItem, CRect rectCheckBox);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

 protected:
  // The inherited AddString, DeleteString and similar methods are not virtual, but they reach the
  // control as window messages. This override is therefore where the class can see changes to the
  // list.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void PreSubclassWindow() override;
  void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  int CalcMinimumItemHeight();
  CRect check_box_rect(const RECT& item) ;
  void toggle(int nIndex);

  // A new entry starts unchecked and enabled.
  struct ItemState {
    int check = 0;
    bool enabled = true;
  };
  // Indexed by list position, in parallel with the native items. Inserting, deleting or resetting
  // items must change both together, or check marks end up on the wrong rows.
  std::vector<ItemState> m_items;
  UINT m_nStyle = BS_AUTOCHECKBOX;
};

// Mirrors CListBox with CB_ messages. The window has up to two parts, a selection field and a
// list, and some calls address just one of them. Create is virtual here, unlike in the list box.
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
  }

  int GetCount() const { return (int)Send(CB_GETCOUNT); }
  int GetCurSel() const { return (int)Send(CB_GETCURSEL); }
  int SetCurSel(int nSelect) { return (int)Send(CB_SETCURSEL, (WPARAM)nSelect); }
  LCID GetLocale() const { return (LCID)Send(CB_GETLOCALE); }
  LCID SetLocale(LCID nNewLocale) { return (LCID)Send(CB_SETLOCALE, (WPARAM)nNewLocale); }
  int GetTopIndex() const { return (int)Send(CB_GETTOPINDEX); }
  int SetTopIndex(int nIndex) { return (int)Send(CB_SETTOPINDEX, (WPARAM)nIndex); }
  int InitStorage(int nItems, UINT nBytes) { return (int)Send(CB_INITSTORAGE, (WPARAM)nItems, (LPARAM)nBytes); }
  void SetHorizontalExtent(UINT nExtent) { Send(CB_SETHORIZONTALEXTENT, (WPARAM)nExtent); }
  UINT GetHorizontalExtent() const { return (UINT)Send(CB_GETHORIZONTALEXTENT); }
  int SetDroppedWidth(UINT nWidth) { return (int)Send(CB_SETDROPPEDWIDTH, (WPARAM)nWidth); }
  int GetDroppedWidth() const { return (int)Send(CB_GETDROPPEDWIDTH); }
  BOOL SetMinVisibleItems(int iMinVisible) { return (BOOL)Send(CB_SETMINVISIBLE, (WPARAM)iMinVisible); }
  int GetMinVisible() const { return (int)Send(CB_GETMINVISIBLE); }
  BOOL GetComboBoxInfo(PCOMBOBOXINFO pcbi) const { return (BOOL)Send(CB_GETCOMBOBOXINFO, 0, (LPARAM)pcbi); }

  // The low word is the start of the selection and the high word is the position just after its
  // end.
  DWORD GetEditSel() const { return (DWORD)Send(CB_GETEDITSEL); }
  BOOL LimitText(int nMaxChars) { return (BOOL)Send(CB_LIMITTEXT, (WPARAM)nMaxChars); }
  BOOL SetEditSel(int nStartChar, int nEndChar) {
    // Each position is cut to 16 bits. 0 and -1 select all the text; a start of -1 removes the
    // selection.
    return (BOOL)Send(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar));
  }

  DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)Send(CB_GETITEMDATA, (WPARAM)nIndex); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return (int)Send(CB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)dwItemData);
  }
  void* GetItemDataPtr(int nIndex) const { return (void*)GetItemData(nIndex); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
  int GetLBText(int nIndex, LPTSTR lpszText) const { return (int)Send(CB_GETLBTEXT, (WPARAM)nIndex, (LPARAM)lpszText); }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return (int)Send(CB_GETLBTEXTLEN, (WPARAM)nIndex); }
  // An index of -1 sets the height of the selection field; 0 sets that of the list items, unless
  // the combo box has CBS_OWNERDRAWVARIABLE.
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return (int)Send(CB_SETITEMHEIGHT, (WPARAM)nIndex, MAKELPARAM(cyItemHeight, 0));
  }
  int GetItemHeight(int nIndex) const { return (int)Send(CB_GETITEMHEIGHT, (WPARAM)nIndex); }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return (int)Send(CB_FINDSTRINGEXACT, (WPARAM)nIndexStart, (LPARAM)lpszFind);
  }
  int SetExtendedUI(BOOL bExtended = TRUE) { return (int)Send(CB_SETEXTENDEDUI, (WPARAM)bExtended); }
  BOOL GetExtendedUI() const { return (BOOL)Send(CB_GETEXTENDEDUI); }
  // The rectangle is in screen coordinates and describes the control with its list dropped,
  // whether or not it is open now.
  void GetDroppedControlRect(LPRECT lprect) const { Send(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect); }
  BOOL GetDroppedState() const { return (BOOL)Send(CB_GETDROPPEDSTATE); }

  void ShowDropDown(BOOL bShowIt = TRUE) { Send(CB_SHOWDROPDOWN, (WPARAM)bShowIt); }
  int AddString(LPCTSTR lpszString) { return (int)Send(CB_ADDSTRING, 0, (LPARAM)lpszString); }
  int DeleteString(UINT nIndex) { return (int)Send(CB_DELETESTRING, (WPARAM)nIndex); }
  int InsertString(int nIndex, LPCTSTR lpszString) {
    return (int)Send(CB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)lpszString);
  }
  // Empties the list and also the text of the edit field.
  void ResetContent() { Send(CB_RESETCONTENT); }
  int Dir(UINT attr, LPCTSTR lpszWildCard) { return (int)Send(CB_DIR, (WPARAM)attr, (LPARAM)lpszWildCard); }
  int FindString(int nStartAfter, LPCTSTR lpszString) const {
    return (int)Send(CB_FINDSTRING, (WPARAM)nStartAfter, (LPARAM)lpszString);
  }
  int SelectString(int nStartAfter, LPCTSTR lpszString) {
    return (int)Send(CB_SELECTSTRING, (WPARAM)nStartAfter, (LPARAM)lpszString);
  }
  // The clipboard messages act on the edit field, so they do nothing for a combo box with
  // CBS_DROPDOWNLIST, which has none.
  void Clear() { Send(WM_CLEAR); }
  void Copy() { Send(WM_COPY); }
  void Cut() { Send(WM_CUT); }
  void Paste() { Send(WM_PASTE); }

  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
};
