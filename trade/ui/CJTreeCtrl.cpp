/*
 * Draws a tree through a memory bitmap and adds per-item looks, multiple selection and text search
 * on top of the native control. WindowProc diverts painting and left clicks to OnPaint and
 * OnLButtonDown, which call the base WindowProc for the native part and then adjust its result.
 * Multiple selection lives in the items' TVIS_SELECTED bits, so the selection walks ask the
 * control instead of keeping a list. Looks are keyed by item handle and dropped when the window is
 * destroyed.
 */
#include "CJTreeCtrl.h"

#include <cctype>
#include <cstring>

namespace {

constexpr DWORD kCreateStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;  // 0x27

// Digits do not count, so a whole-word search for EUR accepts EUR1. The cast keeps negative char
// values out of isalpha, which is undefined for them.
bool word_char(char c) { return std::isalpha((unsigned char)c) || c == '_'; }

}  // namespace

BOOL CCJTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CTreeCtrl::Create(dwStyle | kCreateStyles, rect, pParentWnd, nID);
}

BOOL CCJTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CTreeCtrl::CreateEx(dwExStyle, dwStyle | kCreateStyles, rect, pParentWnd, nID);
}

// ---- walks ----------------------------------------------------------------------------------

HTREEITEM CCJTreeCtrl::GetNextItem(HTREEITEM item, UINT code) { return CTreeCtrl::GetNextItem(item, code); }

// The climb starts at item itself, so its own sibling is tried before its parent's. With roots A
// (children A1, A2) and B the order is A, A1, A2, B, then null.
HTREEITEM CCJTreeCtrl::NextInTreeOrder(HTREEITEM item) {
  if (!item) return nullptr;
  if (HTREEITEM child = GetChildItem(item)) return child;
  for (HTREEITEM at = item; at; at = GetParentItem(at))
    if (HTREEITEM next = GetNextSiblingItem(at)) return next;
  return nullptr;
}

HTREEITEM CCJTreeCtrl::PrevInTreeOrder(HTREEITEM item) {
  if (!item) return nullptr;
  if (HTREEITEM prev = GetPrevSiblingItem(item)) return LastDescendant(prev);
  return GetParentItem(item);
}

HTREEITEM CCJTreeCtrl::LastDescendant(HTREEITEM item) {
  HTREEITEM at = item ? item : GetRootItem();
  if (!at) return nullptr;
  for (HTREEITEM child = GetChildItem(at); child; child = GetChildItem(at)) {
    at = child;
    while (HTREEITEM next = GetNextSiblingItem(at)) at = next;
  }
  return at;
}

// ---- selection ------------------------------------------------------------------------------

HTREEITEM CCJTreeCtrl::FirstSelected() {
  if (!m_bMulti) return nullptr;
  for (HTREEITEM at = GetRootItem(); at; at = NextInTreeOrder(at))
    if (IsSelected(at)) return at;
  return nullptr;
}

HTREEITEM CCJTreeCtrl::NextSelected(HTREEITEM item) {
  if (!m_bMulti || !item) return nullptr;
  for (HTREEITEM at = NextInTreeOrder(item); at; at = NextInTreeOrder(at))
    if (IsSelected(at)) return at;
  return nullptr;
}

HTREEITEM CCJTreeCtrl::PrevSelected(HTREEITEM item) {
  if (!m_bMulti || !item) return nullptr;
  for (HTREEITEM at = PrevInTreeOrder(item); at; at = PrevInTreeOrder(at))
    if (IsSelected(at)) return at;
  return nullptr;
}

// Walks in tree order rather than by visible rows, so items under collapsed parents lose their
// mark too.
void CCJTreeCtrl::DeselectAll() {
  if (!m_bMulti) return;
  for (HTREEITEM at = GetRootItem(); at; at = NextInTreeOrder(at))
    if (IsSelected(at)) SetItemState(at, 0, TVIS_SELECTED);
}

// Marks already set stay when this is switched off, and DeselectAll then returns at once, so
// deselect first.
void CCJTreeCtrl::EnableMultiSelect(BOOL on) { m_bMulti = on; }

// Works on visible rows. With rows R0 to R5, from R4 and to R1, the first loop stops at R1, last
// becomes R4, R1 to R4 are marked and R5 is cleared. FALSE means neither end was met, though rows
// passed on the way are already deselected.
BOOL CCJTreeCtrl::SelectRange(HTREEITEM from, HTREEITEM to) {
  if (!m_bMulti) return FALSE;
  // Deselect up to the first of the two met; the first root keeps its state.
  HTREEITEM root = GetRootItem();
  HTREEITEM at = root;
  while (at && at != from && at != to) {
    at = GetNextVisibleItem(at);
    if (at && at != from && at != to) SetItemState(at, 0, TVIS_SELECTED);
  }
  if (!at) return FALSE;
  // Must precede the marking: moving the caret changes selection bits itself, and the loop below
  // then settles them.
  SelectItem(to);
  const HTREEITEM last = at == from ? to : from;
  bool inside = true;
  for (; at; at = GetNextVisibleItem(at)) {
    SetItemState(at, inside ? TVIS_SELECTED : 0, TVIS_SELECTED);
    if (at == last) inside = false;
  }
  return TRUE;
}

// ---- looks ----------------------------------------------------------------------------------

COLORREF CCJTreeCtrl::ItemLookColor(HTREEITEM item) {
  // Uses find, not operator[]: a query must not create an entry, since OnPaint redraws items that
  // have one.
  auto it = m_looks.find(item);
  return it == m_looks.end() ? (COLORREF)-1 : it->second.color;
}

void CCJTreeCtrl::SetItemLookColor(HTREEITEM item, COLORREF color) { m_looks[item].color = color; }

void CCJTreeCtrl::SetItemLookFont(HTREEITEM item, const LOGFONTA& font) { m_looks[item].logfont = font; }

BOOL CCJTreeCtrl::ItemLookFont(HTREEITEM item, LOGFONTA* font) {
  auto it = m_looks.find(item);
  if (it == m_looks.end() || !it->second.logfont.lfFaceName[0]) return FALSE;
  if (font) *font = it->second.logfont;
  return TRUE;
}

void CCJTreeCtrl::SetItemBoldState(HTREEITEM item, BOOL bold) { SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD); }

BOOL CCJTreeCtrl::IsItemBold(HTREEITEM item) { return (GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0; }

void CCJTreeCtrl::SetPaintTextColor(COLORREF color) {
  m_clrText = color;
  if (HTREEITEM root = GetRootItem()) SetItemLookColor(root, color);
}

void CCJTreeCtrl::SetPaintBackColor(COLORREF color) { m_clrBack = color; }

// Order of precedence: the colour set through SetPaintTextColor, the control's own, then the
// system colour; -1 means unset in the first two.
COLORREF CCJTreeCtrl::PaintText() const {
  if (m_clrText != (COLORREF)-1) return m_clrText;
  COLORREF c = GetTextColor();
  return c == (COLORREF)-1 ? ::GetSysColor(COLOR_WINDOWTEXT) : c;
}

COLORREF CCJTreeCtrl::PaintBack() const {
  if (m_clrBack != (COLORREF)-1) return m_clrBack;
  COLORREF c = GetBkColor();
  return c == (COLORREF)-1 ? ::GetSysColor(COLOR_WINDOW) : c;
}

// ---- search ---------------------------------------------------------------------------------

bool CCJTreeCtrl::TextMatches(const CString& text, const CString& what, bool caseSensitive, bool wholeWord) {
  std::string hay(text.GetString()), needle(what.GetString());
  if (needle.empty()) return false;
  if (!caseSensitive) {
    for (char& c : hay) c = (char)std::tolower((unsigned char)c);
    for (char& c : needle) c = (char)std::tolower((unsigned char)c);
  }
  // Whole word, EUR in EURUSD EUR: the hit at 0 fails because U follows at 3; the search resumes
  // at 1 and the hit at 7 passes, ending at the text's end.
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
    if (!wholeWord) return true;
    const size_t end = at + needle.size();
    if ((at == 0 || !word_char(hay[at - 1])) && (end >= hay.size() || !word_char(hay[end]))) return true;
  }
  return false;
}

// A given or selected start is tested last, so repeating the search moves on from the current hit:
// downwards in A, B, C from B the order is C, A, B.
HTREEITEM CCJTreeCtrl::SearchItem(LPCTSTR text, BOOL caseSensitive, BOOL down, BOOL wholeWord, HTREEITEM start) {
  if (!text || !*text || !m_hWnd) return nullptr;
  const CString what(text);
  if (!start) start = GetSelectedItem();
  HTREEITEM first = start ? start : GetRootItem();
  if (!first) return nullptr;
  auto step = [&](HTREEITEM at) {
    HTREEITEM next = down ? NextInTreeOrder(at) : PrevInTreeOrder(at);
    if (!next) next = down ? GetRootItem() : LastItem();
    return next;
  };
  // Without a start item every item is visited once, the first root among them.
  HTREEITEM at = start ? step(first) : first;
  for (;;) {
    if (TextMatches(GetItemText(at), what, caseSensitive, wholeWord) && AcceptSearchHit(at)) return at;
    // With a start, first is compared after its test; without one it was tested in the first round
    // and the check follows the step.
    if (at == first && start) break;
    at = step(at);
    if (at == first && !start) break;
    if (!at) break;
  }
  return nullptr;
}

BOOL CCJTreeCtrl::AcceptSearchHit(HTREEITEM) { return TRUE; }

HTREEITEM CCJTreeCtrl::LastItem() {
  HTREEITEM root = GetRootItem();
  if (!root) return nullptr;
  while (HTREEITEM next = GetNextSiblingItem(root)) root = next;
  return LastDescendant(root);
}

// ---- messages -------------------------------------------------------------------------------

LRESULT CCJTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // OnPaint copies a complete picture over the update area, so erasing would add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT:
      // A non-zero wParam is a device context to draw into; that case goes to the base class.
      if (!wParam) {
        OnPaint();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
      return 0;
    case WM_DESTROY: m_looks.clear(); m_hAnchor = nullptr; break;
    default: break;
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

void CCJTreeCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
  HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
  HRGN clip = ::CreateRectRgnIndirect(&ps.rcPaint);
  ::SelectClipRgn(mem, clip);
  ::DeleteObject(clip);
  // Calling the base class directly draws the native tree into the bitmap without coming back to
  // OnPaint.
  CTreeCtrl::WindowProc(WM_PAINT, (WPARAM)mem, 0);

  HFONT treeFont = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
  if (!treeFont) treeFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ oldFont = ::SelectObject(mem, treeFont);
  const COLORREF text = PaintText(), back = PaintBack();
  HTREEITEM at = GetFirstVisibleItem();
  // GetVisibleCount counts rows that fit entirely; the extra one covers a row cut off at the
  // bottom.
  for (int n = (int)GetVisibleCount() + 1; at && n > 0; --n, at = GetNextVisibleItem(at)) {
    auto look = m_looks.find(at);
    if (look == m_looks.end() || (GetItemState(at, TVIS_SELECTED | TVIS_DROPHILITED) & (TVIS_SELECTED | TVIS_DROPHILITED)))
      continue;
    CRect rc;
    if (!GetItemRect(at, &rc, TRUE)) continue;
    // The label is drawn twice: in the tree's font and colours, then over it in the item's own.
    const CString label = GetItemText(at);
    ::SelectObject(mem, treeFont);
    ::SetTextColor(mem, text);
    ::SetBkColor(mem, back);
    ::SetBkMode(mem, OPAQUE);
    ::TextOutA(mem, rc.left + 2, rc.top + 1, label, label.GetLength());
    LOGFONTA lf{};
    if (!ItemLookFont(at, &lf)) ::GetObjectA(treeFont, sizeof lf, &lf);
    if (IsItemBold(at)) lf.lfWeight = FW_BOLD;
    HFONT own = ::CreateFontIndirectA(&lf);
    ::SelectObject(mem, own);
    if (look->second.color != (COLORREF)-1) ::SetTextColor(mem, look->second.color);
    ::TextOutA(mem, rc.left + 2, rc.top + 1, label, label.GetLength());
    ::SelectObject(mem, treeFont);
    ::DeleteObject(own);
  }
  ::SelectObject(mem, oldFont);
  ::SelectClipRgn(mem, nullptr);
  const RECT& u = ps.rcPaint;
  ::BitBlt(screen, u.left, u.top, u.right - u.left, u.bottom - u.top, mem, u.left, u.top, SRCCOPY);
  ::SelectObject(mem, oldBmp);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::EndPaint(m_hWnd, &ps);
}

void CCJTreeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  const LPARAM lp = MAKELPARAM(point.x, point.y);
  UINT hit = 0;
  HTREEITEM item = HitTest(point, &hit);
  if (m_bMulti && item && (hit & TVHT_ONITEM)) {
    if (flags & MK_CONTROL) {
      // The native click selects item and unselects old, so both wanted states are taken
      // beforehand and written back after it. With A selected, Ctrl-click on B leaves both
      // selected; a second one on B clears B and keeps A.
      const UINT newState = IsSelected(item) ? 0 : TVIS_SELECTED;
      HTREEITEM old = GetSelectedItem();
      const UINT oldState = old ? (GetItemState(old, TVIS_SELECTED) & TVIS_SELECTED) : 0;
      if (old == item) SelectItem(nullptr);
      CTreeCtrl::WindowProc(WM_LBUTTONDOWN, flags, lp);
      // Handlers run during the native click may destroy the window.
      if (!::IsWindow(m_hWnd)) return;
      SetItemState(item, newState, TVIS_SELECTED);
      if (old && old != item) SetItemState(old, oldState, TVIS_SELECTED);
      m_hAnchor = nullptr;
      return;
    }
    if (flags & MK_SHIFT) {
      // The anchor stays over successive Shift-clicks, so the range grows or shrinks from one end.
      if (!m_hAnchor) m_hAnchor = GetSelectedItem();
      if (GetSelectedItem() == item) SelectItem(nullptr);
      CTreeCtrl::WindowProc(WM_LBUTTONDOWN, flags, lp);
      if (!::IsWindow(m_hWnd)) return;
      if (m_hAnchor) SelectRange(m_hAnchor, item);
      return;
    }
    DeselectAll();
    m_hAnchor = nullptr;
  }
  CTreeCtrl::WindowProc(WM_LBUTTONDOWN, flags, lp);
}
