// CListBox, CCheckListBox and CComboBox: owner-draw virtuals reached through reflection,
// the check boxes of CCheckListBox.
#include <algorithm>

#include "plat/afxwin.h"

// Turns reflected owner-draw messages into virtual calls on the list or combo box and gives
// CCheckListBox a check box per item. The check states live in m_items, one entry per list item,
// which WindowProc keeps in step by watching the insert, delete and reset messages. Clicks and the
// space key end in SetCheck, which invalidates the item. The WM_DRAWITEM that follows comes back
// through OnChildNotify to PreDrawItem, which paints the box and leaves the rest of the item to
// DrawItem.
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {
constexpr int kCheckSize = 13;

// The owner-draw messages reflected to a list or combo box, handed to its virtuals.
// False for any other message.
template <class Box>
bool owner_item_message(Box& box, UINT message, LPARAM lParam, LRESULT& r) {
  switch (message) {
    case WM_DRAWITEM: box.DrawItem((LPDRAWITEMSTRUCT)lParam); r = TRUE; return true;
    case WM_MEASUREITEM: box.MeasureItem((LPMEASUREITEMSTRUCT)lParam); r = TRUE; return true;
    // The result of this message is the sort order of two items, so it is passed on; the others
    // only report that they were handled.
    case WM_COMPAREITEM: r = box.CompareItem((LPCOMPAREITEMSTRUCT)lParam); return true;
    case WM_DELETEITEM: box.DeleteItem((LPDELETEITEMSTRUCT)lParam); r = TRUE; return true;
  }
  return false;
}

CString list_text(HWND h, UINT len_msg, UINT text_msg, int i) {
  CString s;
  // The length excludes the terminator, hence n + 1 below. LB_ERR and CB_ERR are both -1, so a bad
  // index yields an empty string.
  int n = (int)::SendMessageA(h, len_msg, (WPARAM)i, 0);
  if (n < 0) return s;
  ::SendMessageA(h, text_msg, (WPARAM)i, (LPARAM)s.GetBuffer(n + 1));
  s.ReleaseBuffer();
  return s;
}
}  // namespace

// ---- CListBox ----------------------------------------------------------------------------
void CListBox::GetText(int nIndex, CString& rString) const { rString = list_text(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, nIndex); }

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}
// -1 asks the list box to carry out its own default action for the key; the same holds for
// CharToItem.
int CListBox::VKeyToItem(UINT, UINT) { return -1; }
int CListBox::CharToItem(UINT, UINT) { return -1; }

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (!owner_item_message(*this, message, lParam, r)) {
    switch (message) {
      case WM_VKEYTOITEM: r = VKeyToItem(LOWORD(wParam), HIWORD(wParam)); break;
      case WM_CHARTOITEM: r = CharToItem(LOWORD(wParam), HIWORD(wParam)); break;
      default: return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
  }
  // A null pResult only drops the result; the message still counts as handled.
  if (pResult) *pResult = r;
  return TRUE;
}

// ---- CCheckListBox -----------------------------------------------------------------------
BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // WM_DRAWITEM is sent only to owner-draw lists, and the check boxes are painted from it, so one
  // of the two styles is forced on. A caller's choice of variable height is kept.
  if (!(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) dwStyle |= LBS_OWNERDRAWFIXED;
  return CListBox::Create(dwStyle, rect, pParentWnd, nID);
}

void CCheckListBox::SetCheckStyle(UINT nStyle) {
  // Any other button style is ignored and the previous one stays. With BS_CHECKBOX and BS_3STATE a
  // click does not change the check; that is left to the program.
  if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE || nStyle == BS_AUTO3STATE)
    m_nStyle = nStyle;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  if (nIndex < 0 || nIndex >= (int)m_items.size()) return;
  // A two-state style has no indeterminate state, so 2 is stored as 1.
  if (nCheck == 2 && m_nStyle != BS_3STATE && m_nStyle != BS_AUTO3STATE) nCheck = 1;
  m_items[nIndex].check = std::clamp(nCheck, 0, 2);
  RECT rc;
  // No background erase is asked for, because the draw path fills the item itself.
  if (m_hWnd && GetItemRect(nIndex, &rc) != LB_ERR) ::InvalidateRect(m_hWnd, &rc, FALSE);
}
int CCheckListBox::GetCheck(int nIndex) const {
  return nIndex >= 0 && nIndex < (int)m_items.size() ? m_items[nIndex].check : 0;
}
void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
  if (nIndex < 0 || nIndex >= (int)m_items.size()) return;
  m_items[nIndex].enabled = bEnabled != FALSE;
  RECT rc;
  if (m_hWnd && GetItemRect(nIndex, &rc) != LB_ERR) ::InvalidateRect(m_hWnd, &rc, FALSE);
}
BOOL CCheckListBox::IsEnabled(int nIndex) const {
  // An index out of range reads as disabled, which also makes toggle ignore it.
  return nIndex >= 0 && nIndex < (int)m_items.size() ? m_items[nIndex].enabled : FALSE;
}

// An override can move the box. Painting and click testing both get the rectangle through here, so
// they stay in agreement.
CRect CCheckListBox::OnGetCheckPosition(CRect, CRect rectCheckBox) { return rectCheckBox; }

CRect CCheckListBox::check_box_rect(const RECT& item) {
  int h = item.bottom - item.top;
  // Centres the box vertically, one pixel in from the left. An item from y 20 to 37 is 17 high,
  // (17 - 13) / 2 is 2, so the box runs from 22 to 35.
  CRect box(item.left + 1, item.top + (h - kCheckSize) / 2, item.left + 1 + kCheckSize,
            item.top + (h - kCheckSize) / 2 + kCheckSize);
  return OnGetCheckPosition(CRect(item), box);
}

int CCheckListBox::CalcMinimumItemHeight() {
  int h = kCheckSize + 2;
  if (!m_hWnd) return h;
  HDC dc = ::GetDC(m_hWnd);
  HFONT f = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
  HGDIOBJ old = ::SelectObject(dc, f ? (HGDIOBJ)f : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // The box with a pixel above and below sets the floor of 15. A font height of 16 gives 17, while
  // 13 would give 14 and so yields 15.
  return std::max(h, (int)tm.tmHeight + 1);
}

void CCheckListBox::PreSubclassWindow() {
  CListBox::PreSubclassWindow();
  // A control attached from a dialog may already hold items, and each needs a state. GetCount can
  // return -1, which must not become a huge size.
  m_items.assign((size_t)std::max(0, GetCount()), ItemState{});
  // A fixed-height list asks for its item height once, while it is being created, so an existing
  // control has to be told here.
  if (GetStyle() & LBS_OWNERDRAWFIXED) SetItemHeight(0, (UINT)CalcMinimumItemHeight());
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT mis) { mis->itemHeight = (UINT)CalcMinimumItemHeight(); }

void CCheckListBox::toggle(int nIndex) {
  if (!IsEnabled(nIndex)) return;
  int modulo = m_nStyle == BS_AUTO3STATE ? 3 : 2;
  // Three-state lists go 0, 1, 2, 0 and others 0, 1, 0. The state is stored before the parent is
  // notified, so a handler reads the new value.
  SetCheck(nIndex, (GetCheck(nIndex) + 1) % modulo);
  if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM((WORD)::GetDlgCtrlID(m_hWnd), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (r != -1 && (GetStyle() & LBS_OWNERDRAWFIXED)) SetItemHeight(0, (UINT)CalcMinimumItemHeight());
      return r;
    }
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // The control goes first because only it knows where a sorted item lands. Its return value
      // is that index, and inserting there shifts the later states along with their items;
      // negative results are errors and add nothing.
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (r >= 0 && (size_t)r <= m_items.size()) m_items.insert(m_items.begin() + r, ItemState{});
      return r;
    }
    case LB_DELETESTRING: {
      int i = (int)(INT_PTR)wParam;
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      if (r != LB_ERR && i >= 0 && i < (int)m_items.size()) m_items.erase(m_items.begin() + i);
      return r;
    }
    case LB_RESETCONTENT: {
      LRESULT r = CListBox::WindowProc(message, wParam, lParam);
      m_items.clear();
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The casts to short keep the sign, since mouse coordinates can be negative.
      POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      DWORD r = (DWORD)::SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
      // A nonzero high word means the point is outside the client area; the low word is just the
      // nearest item, so the box is still tested below.
      int i = HIWORD(r) ? -1 : (int)LOWORD(r);
      if (i >= 0 && !IsEnabled(i)) return 0;  // a disabled item takes no click
      if (i >= 0 && m_nStyle != BS_CHECKBOX && m_nStyle != BS_3STATE) {
        RECT rc;
        GetItemRect(i, &rc);
        CRect box = check_box_rect(rc);
        // The click then goes on to the base class, so it also selects the item.
        if (::PtInRect(&box, pt)) toggle(i);
      }
      break;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        int i = GetCaretIndex();
        if (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
          // every selected item follows the caret item
          int n = GetSelCount();
          if (i >= 0 && GetSel(i) > 0 && n > 1) {
            int modulo = m_nStyle == BS_AUTO3STATE ? 3 : 2;
            // The caret item decides the value for the whole selection. With the caret item at 0
            // and another at 1, both end at 1; disabled items are skipped and the parent gets a
            // single notification.
            int v = (GetCheck(i) + 1) % modulo;
            std::vector<int> sel((size_t)n);
            GetSelItems(n, sel.data());
            for (int k : sel)
              if (IsEnabled(k)) SetCheck(k, v);
            if (HWND p = ::GetParent(m_hWnd))
              ::SendMessageA(p, WM_COMMAND, MAKEWPARAM((WORD)::GetDlgCtrlID(m_hWnd), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
            return 0;
          }
        } else {
          i = GetCurSel();
        }
        if (i >= 0 && m_nStyle != BS_CHECKBOX && m_nStyle != BS_3STATE) toggle(i);
        return 0;
      }
      break;
    case WM_CHAR:
      // The character that follows the key press is swallowed too, so the list box does not act on
      // the space itself.
      if (wParam == ' ') return 0;
      break;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    PreDrawItem((LPDRAWITEMSTRUCT)lParam);
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}

void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT dis) {
  // Works on a copy, because the rectangle and state are changed before DrawItem sees them.
  DRAWITEMSTRUCT d = *dis;
  int i = (int)d.itemID;
  // An empty list reports item -1, and a change of focus alone leaves the box as it is.
  if (i >= 0 && i < (int)m_items.size() && (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    CRect box = check_box_rect(d.rcItem);
    RECT left{d.rcItem.left, d.rcItem.top, box.right + 2, d.rcItem.bottom};
    ::FillRect(d.hDC, &left, ::GetSysColorBrush(COLOR_WINDOW));
    bool enabled = m_items[i].enabled && ::IsWindowEnabled(m_hWnd);
    HBRUSH face = ::CreateSolidBrush(enabled ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNFACE));
    ::FillRect(d.hDC, &box, face);
    ::DeleteObject(face);
    HBRUSH frame = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
    ::FrameRect(d.hDC, &box, frame);
    ::DeleteObject(frame);
    int check = m_items[i].check;
    if (check) {
      COLORREF ink = check == 2 || !enabled ? ::GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0);
      HPEN pen = ::CreatePen(PS_SOLID, 1, ink);
      HGDIOBJ old = ::SelectObject(d.hDC, pen);
      // The second pass draws the same tick one pixel lower to thicken it.
      for (int k = 0; k < 2; ++k) {
        ::MoveToEx(d.hDC, box.left + 3, box.top + 5 + k, nullptr);
        ::LineTo(d.hDC, box.left + 5, box.top + 7 + k);
        ::LineTo(d.hDC, box.left + 10, box.top + 2 + k);
      }
      ::SelectObject(d.hDC, old);
      ::DeleteObject(pen);
    }
  }
  // DrawItem gets only the part right of the box: an item starting at x 0 is handed over starting
  // at 17.
  d.rcItem.left += kCheckSize + 4;
  if (i >= 0 && i < (int)m_items.size() && !m_items[i].enabled) d.itemState |= ODS_DISABLED;
  DrawItem(&d);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT d) {
  if ((int)d->itemID < 0) return;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  bool disabled = (d->itemState & ODS_DISABLED) != 0;
  ::FillRect(d->hDC, &d->rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Without LBS_HASSTRINGS the control returns item data instead of text, so only the background
  // is drawn.
  if (GetStyle() & LBS_HASSTRINGS) {
    CString t;
    GetText((int)d->itemID, t);
    int oldbk = ::SetBkMode(d->hDC, TRANSPARENT);
    COLORREF oldc = ::SetTextColor(
        d->hDC, ::GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT tr = d->rcItem;
    tr.left += 1;
    ::DrawTextA(d->hDC, t, t.GetLength(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(d->hDC, oldc);
    ::SetBkMode(d->hDC, oldbk);
  }
  // The focus rectangle is drawn by XOR, so it has to come after the fill.
  if (d->itemState & ODS_FOCUS) ::DrawFocusRect(d->hDC, &d->rcItem);
}

// ---- CComboBox ---------------------------------------------------------------------------
void CComboBox::GetLBText(int nIndex, CString& rString) const {
  rString = list_text(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (!owner_item_message(*this, message, lParam, r)) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult) *pResult = r;
  return TRUE;
}
