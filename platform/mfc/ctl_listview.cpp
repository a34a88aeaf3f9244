// CListCtrl and CHeaderCtrl: the members that do more than send one message.
#include "plat/afxcmn_listview.h"

// Fills list view item and column structures from plain arguments, hands reflected WM_DRAWITEM to
// DrawItem and gives access to the header window. The longer overloads zero a structure, fill it
// and pass it to the overload that takes a pointer. GetColumnOrderArray depends on GetHeaderCtrl
// when it has to find the column count itself.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEMA it{};
  // The mask decides which of the fields below count; an image passed without LVIF_IMAGE is
  // ignored.
  it.mask = nMask;
  it.iItem = nItem;
  it.iSubItem = nSubItem;
  it.pszText = (LPSTR)lpszItem;
  it.iImage = nImage;
  it.state = nState;
  it.stateMask = nStateMask;
  it.lParam = lParam;
  return SetItem(&it);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEMA it{};
  it.mask = nMask;
  it.iItem = nItem;
  it.pszText = (LPSTR)lpszItem;
  it.state = nState;
  it.stateMask = nStateMask;
  it.iImage = nImage;
  it.lParam = lParam;
  return InsertItem(&it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // grows the buffer until the text fits
  for (int cap = 256;; cap *= 2) {
    CString s;
    LPTSTR buf = s.GetBuffer(cap);
    int n = GetItemText(nItem, nSubItem, buf, cap);
    s.ReleaseBuffer(n);
    // A result of cap - 1 characters may have been cut off, so 255 characters at a capacity of 256
    // cause a retry with 512. At 1 << 20 the text is returned as it is.
    if (n < cap - 1 || cap >= (1 << 20)) return s;
  }
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = (LPSTR)lpszColumnHeading;
  c.fmt = nFormat;
  // -1 means not given, so the mask bit stays off and the control uses its default.
  if (nWidth != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = nWidth;
  }
  if (nSubItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &c);
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) const {
  // A negative count means every column; piArray must have room for them all.
  if (iCount < 0) {
    CHeaderCtrl* h = GetHeaderCtrl();
    if (!h) return FALSE;
    iCount = h->GetItemCount();
  }
  return (BOOL)Send(LVM_GETCOLUMNORDERARRAY, (WPARAM)iCount, (LPARAM)piArray);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND h = (HWND)Send(LVM_GETHEADER);
  if (!h) return nullptr;
  if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(h))) return own;
  // a wrapper that is not attached, so that a later subclass of the header still works
  if (!m_headerWrap) m_headerWrap = std::make_unique<CHeaderCtrl>();
  // Set on each call, since the header handle may have changed. The list owns this wrapper, so
  // callers must not delete it.
  m_headerWrap->m_hWnd = h;
  return m_headerWrap.get();
}
