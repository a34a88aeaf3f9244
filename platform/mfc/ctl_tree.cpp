// CTreeCtrl, CDateTimeCtrl, CMonthCalCtrl and CTabCtrl: the members that do more than send
// one message.
#include <type_traits>

#include "plat/afxcmn_tree.h"

// Wraps the tree, calendar, date and tab messages that need a structure filled or a time
// converted. Tree and tab members zero an item structure, set the mask and pass it to the pointer
// overload. The date controls share to_systime, get_range and set_range, which convert CTime and
// COleDateTime to and from SYSTEMTIME, with GDTR_MIN and GDTR_MAX telling which bounds are
// present. COleDateTime has a null status to stand for no date; a CTime target is left unchanged
// instead.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

// ---- CTreeCtrl

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_CHILDREN;
  it.hItem = hItem;
  if (!GetItem(&it)) return FALSE;
  // This is the item's children flag, which a program may set before it inserts any child, so TRUE
  // does not prove that a child exists.
  return it.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEMA it{};
  // Only the fields named in nMask are applied; the rest of the arguments are ignored by the
  // control.
  it.mask = nMask;
  it.hItem = hItem;
  it.pszText = (LPSTR)lpszItem;
  it.iImage = nImage;
  it.iSelectedImage = nSelectedImage;
  it.state = nState;
  it.stateMask = nStateMask;
  it.lParam = lParam;
  return SetItem(&it);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  // grows the buffer until the text fits
  for (int n = 256; n <= (1 << 20); n *= 4) {
    CString s;
    TVITEMA it{};
    it.mask = TVIF_HANDLE | TVIF_TEXT;
    it.hItem = hItem;
    it.pszText = s.GetBuffer(n);
    it.cchTextMax = n;
    // Ends the buffer up front, so ReleaseBuffer finds a valid length even if the control writes
    // nothing.
    it.pszText[0] = 0;
    BOOL ok = GetItem(&it);
    s.ReleaseBuffer();
    if (!ok) return CString();
    // Text that fills the buffer may have been cut off: 255 characters at 256 lead to another try
    // with 1024.
    if (s.GetLength() < n - 1) return s;
  }
  // Text that does not fit even the largest buffer comes back empty, not truncated.
  return CString();
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  it.hItem = hItem;
  // On failure both outputs keep the caller's values.
  if (!GetItem(&it)) return FALSE;
  nImage = it.iImage;
  nSelectedImage = it.iSelectedImage;
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEMA it{};
  it.mask = TVIF_HANDLE | TVIF_PARAM;
  it.hItem = hItem;
  // A failed lookup looks the same as an item whose stored data is 0.
  if (!GetItem(&it)) return 0;
  return (DWORD_PTR)it.lParam;
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCTA is{};
  is.hParent = hParent;
  is.hInsertAfter = hInsertAfter;
  is.item.mask = nMask;
  is.item.pszText = (LPSTR)lpszItem;
  is.item.iImage = nImage;
  is.item.iSelectedImage = nSelectedImage;
  is.item.state = nState;
  is.item.stateMask = nStateMask;
  is.item.lParam = lParam;
  return InsertItem(&is);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO ht{};
  ht.pt = pt;
  HTREEITEM h = HitTest(&ht);
  // The flags tell which part of the item was hit, or on which side the point lies outside the
  // control.
  if (pFlags) *pFlags = ht.flags;
  return h;
}

// ---- time conversions shared by the date controls

namespace {

bool to_systime(const CTime& t, SYSTEMTIME& st) { return t.GetAsSystemTime(st); }
bool to_systime(const COleDateTime& t, SYSTEMTIME& st) {
  // A null or invalid value holds no usable date, so the status is tested before converting.
  return t.GetStatus() == COleDateTime::valid && t.GetAsSystemTime(st);
}

template <class T>
DWORD get_range(HWND h, UINT msg, T* pmin, T* pmax) {
  SYSTEMTIME r[2]{};
  // The control fills r[0] with the minimum and r[1] with the maximum; the returned flags say
  // which of them are real.
  DWORD flags = (DWORD)::SendMessageA(h, msg, 0, (LPARAM)r);
  if (pmin) {
    // For a bound that is not set, COleDateTime becomes null. CTime has no such status and keeps
    // its old value, so its caller must look at the returned flags.
    if (flags & GDTR_MIN) *pmin = T(r[0]);
    else if constexpr (std::is_same_v<T, COleDateTime>) pmin->SetStatus(COleDateTime::null);
  }
  if (pmax) {
    if (flags & GDTR_MAX) *pmax = T(r[1]);
    else if constexpr (std::is_same_v<T, COleDateTime>) pmax->SetStatus(COleDateTime::null);
  }
  return flags;
}

template <class T>
BOOL set_range(HWND h, UINT msg, const T* pmin, const T* pmax) {
  SYSTEMTIME r[2]{};
  DWORD flags = 0;
  // A null pointer and a date that cannot be converted are treated alike: the bound goes out
  // without its flag.
  if (pmin && to_systime(*pmin, r[0])) flags |= GDTR_MIN;
  if (pmax && to_systime(*pmax, r[1])) flags |= GDTR_MAX;
  return (BOOL)::SendMessageA(h, msg, flags, (LPARAM)r);
}

}  // namespace

// ---- CMonthCalCtrl

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID) {
  // The 10 by 10 size is a placeholder; the size needed for a month is known only once the control
  // exists, and SizeMinReq then applies it.
  RECT r{pt.x, pt.y, pt.x + 10, pt.y + 10};
  if (!Create(dwStyle, r, pParentWnd, nID)) return FALSE;
  return SizeMinReq(TRUE);
}

BOOL CMonthCalCtrl::SizeMinReq(BOOL bRepaint) {
  RECT r{};
  if (!GetMinReqRect(&r)) return FALSE;
  // SWP_NOMOVE makes the 0, 0 position below irrelevant, so only the size changes.
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
  return ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, flags);
}

BOOL CMonthCalCtrl::GetCurSel(CTime& refDateTime) const {
  SYSTEMTIME st{};
  if (!GetCurSel(&st)) return FALSE;
  // Only the date is meaningful here; clearing the time makes two selections of the same day
  // compare equal.
  st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
  refDateTime = CTime(st);
  return TRUE;
}

BOOL CMonthCalCtrl::GetCurSel(COleDateTime& refDateTime) const {
  SYSTEMTIME st{};
  if (!GetCurSel(&st)) return FALSE;
  st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
  refDateTime = COleDateTime(st);
  return TRUE;
}

BOOL CMonthCalCtrl::SetCurSel(const CTime& refDateTime) {
  SYSTEMTIME st{};
  // A date that cannot be converted gives FALSE and never reaches the control.
  return to_systime(refDateTime, st) && SetCurSel(&st);
}

BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& refDateTime) {
  SYSTEMTIME st{};
  return to_systime(refDateTime, st) && SetCurSel(&st);
}

BOOL CMonthCalCtrl::GetToday(CTime& refDateTime) const {
  SYSTEMTIME st{};
  if (!GetToday(&st)) return FALSE;
  refDateTime = CTime(st);
  return TRUE;
}

BOOL CMonthCalCtrl::GetToday(COleDateTime& refDateTime) const {
  SYSTEMTIME st{};
  if (!GetToday(&st)) return FALSE;
  refDateTime = COleDateTime(st);
  return TRUE;
}

void CMonthCalCtrl::SetToday(const CTime* pDateTime) {
  SYSTEMTIME st{};
  // A null pointer, or a time that cannot be converted, sends null, which returns the control to
  // the system's current date.
  if (pDateTime && to_systime(*pDateTime, st)) SetToday(&st);
  else SetToday((LPSYSTEMTIME) nullptr);
}

void CMonthCalCtrl::SetToday(const COleDateTime& refDateTime) {
  SYSTEMTIME st{};
  // Unlike the pointer overload, a value that cannot be converted leaves the control's current
  // setting alone.
  if (to_systime(refDateTime, st)) SetToday(&st);
}

int CMonthCalCtrl::GetFirstDayOfWeek(BOOL* pbLocal) const {
  DWORD r = (DWORD)Send(MCM_GETFIRSTDAYOFWEEK);
  // The high word is nonzero when the first day differs from the locale's setting, so *pbLocal is
  // TRUE when they agree. The low word counts from 0 for Monday.
  if (pbLocal) *pbLocal = HIWORD(r) == 0;
  return (int)LOWORD(r);
}

BOOL CMonthCalCtrl::SetFirstDayOfWeek(int iDay, int* lpnOld) {
  DWORD r = (DWORD)Send(MCM_SETFIRSTDAYOFWEEK, 0, iDay);
  if (lpnOld) *lpnOld = (int)LOWORD(r);
  return TRUE;
}

DWORD CMonthCalCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
  SYSTEMTIME r[2]{};
  DWORD flags = (DWORD)Send(MCM_GETRANGE, 0, (LPARAM)r);
  // A bound that is not set comes out as all zeros, so test the returned flags before using it.
  if (pMinRange) *pMinRange = r[0];
  if (pMaxRange) *pMaxRange = r[1];
  return flags;
}
DWORD CMonthCalCtrl::GetRange(CTime* pMinRange, CTime* pMaxRange) const {
  return get_range(m_hWnd, MCM_GETRANGE, pMinRange, pMaxRange);
}
DWORD CMonthCalCtrl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const {
  return get_range(m_hWnd, MCM_GETRANGE, pMinRange, pMaxRange);
}
BOOL CMonthCalCtrl::SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange) {
  SYSTEMTIME r[2]{};
  DWORD flags = 0;
  // The comma keeps the copy and the flag together under one if; splitting it needs braces.
  if (pMinRange) r[0] = *pMinRange, flags |= GDTR_MIN;
  if (pMaxRange) r[1] = *pMaxRange, flags |= GDTR_MAX;
  return (BOOL)Send(MCM_SETRANGE, flags, (LPARAM)r);
}
BOOL CMonthCalCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
  return set_range(m_hWnd, MCM_SETRANGE, pMinRange, pMaxRange);
}
BOOL CMonthCalCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange) {
  return set_range(m_hWnd, MCM_SETRANGE, pMinRange, pMaxRange);
}

// ---- CDateTimeCtrl

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME st{};
  DWORD r = GetTime(&st);
  // With no date chosen timeDest is not written, so the caller must check the returned value
  // first.
  if (r == GDT_VALID) timeDest = CTime(st);
  return r;
}

BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const {
  SYSTEMTIME st{};
  DWORD r = GetTime(&st);
  if (r == GDT_VALID) {
    timeDest = COleDateTime(st);
    return TRUE;
  }
  // The control's check box is off. That is a valid answer, so the result is TRUE with a null
  // date; only a real error gives FALSE and the invalid status.
  if (r == GDT_NONE) {
    timeDest.SetStatus(COleDateTime::null);
    return TRUE;
  }
  timeDest.SetStatus(COleDateTime::invalid);
  return FALSE;
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew) {
  SYSTEMTIME st{};
  if (!to_systime(timeNew, st)) return FALSE;
  return SetTime(&st);
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // Null sets the control to no date. The cast picks the SYSTEMTIME overload, as a bare nullptr
  // would fit the CTime pointer one as well.
  if (!pTimeNew) return SetTime((LPSYSTEMTIME) nullptr);
  return SetTime(*pTimeNew);
}

BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew) {
  // A null date clears the control, while an invalid one returns FALSE and changes nothing.
  if (timeNew.GetStatus() == COleDateTime::null) return SetTime((LPSYSTEMTIME) nullptr);
  SYSTEMTIME st{};
  if (!to_systime(timeNew, st)) return FALSE;
  return SetTime(&st);
}

CMonthCalCtrl* CDateTimeCtrl::GetMonthCalCtrl() const {
  HWND h = (HWND)Send(DTM_GETMONTHCAL);
  // The calendar exists only while it is dropped down, so expect null at other times.
  return h ? (CMonthCalCtrl*)CWnd::FromHandle(h) : nullptr;
}

DWORD CDateTimeCtrl::GetRange(CTime* pMinRange, CTime* pMaxRange) const {
  return get_range(m_hWnd, DTM_GETRANGE, pMinRange, pMaxRange);
}
DWORD CDateTimeCtrl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const {
  return get_range(m_hWnd, DTM_GETRANGE, pMinRange, pMaxRange);
}
BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
  return set_range(m_hWnd, DTM_SETRANGE, pMinRange, pMaxRange);
}
BOOL CDateTimeCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange) {
  return set_range(m_hWnd, DTM_SETRANGE, pMinRange, pMaxRange);
}

// ---- CTabCtrl

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam) {
  TCITEMA it{};
  it.mask = nMask;
  it.pszText = (LPSTR)lpszItem;
  it.iImage = nImage;
  it.lParam = lParam;
  return InsertItem(nItem, &it);
}

CSize CTabCtrl::SetItemSize(CSize size) {
  // Width and height travel in 16 bits each, and the previous size comes back packed the same way.
  DWORD r = (DWORD)Send(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
  return CSize((int)LOWORD(r), (int)HIWORD(r));
}

DWORD CTabCtrl::GetItemState(int nItem, DWORD dwMask) const {
  TCITEMA it{};
  it.mask = TCIF_STATE;
  it.dwStateMask = dwMask;
  // 0 also means that none of the requested bits are set, so a failure cannot be told apart.
  if (!GetItem(nItem, &it)) return 0;
  return it.dwState;
}

BOOL CTabCtrl::SetItemState(int nItem, DWORD dwMask, DWORD dwState) {
  TCITEMA it{};
  it.mask = TCIF_STATE;
  it.dwState = dwState;
  // Only the bits in dwMask change; the other state bits of the tab stay as they are.
  it.dwStateMask = dwMask;
  return SetItem(nItem, &it);
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}
