/*
 * Draws a themed frame and arrow button over a native combo box, and extends it with items that
 * own a data string. The native control handles each message first and the skin is painted on top
 * afterwards. InitCtrl subscribes the window to update_style, whose handler reloads the colours,
 * and destruction ends the subscription. The data strings are heap copies held in the item data,
 * so they have to be freed before the list forgets its items.
 */
#include "BaseComboBox.h"

#include <algorithm>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"

namespace ZYNS {

// ---- CBaseComboBox --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBaseComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CBaseComboBox, CComboBox)
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
ON_WM_DESTROY()
ON_CONTROL_REFLECT(CBN_SETFOCUS, OnCbnSetfocus)
ON_CONTROL_REFLECT(CBN_DROPDOWN, OnCbnDropdown)
END_MESSAGE_MAP()

CBaseComboBox::CBaseComboBox() : m_hArrow(::CreateSolidBrush(0xFFFFFF)), m_hBtn(::CreateSolidBrush(0xB16000)) {}

CBaseComboBox::~CBaseComboBox() {
  if (m_hArrow) ::DeleteObject(m_hArrow);
  if (m_hBtn) ::DeleteObject(m_hBtn);
}

void CBaseComboBox::PreSubclassWindow() {
  CComboBox::PreSubclassWindow();
  // Attached without InitCtrl: the window is known (no subclassing, no subscription), so the
  // frame follows its real state in the built-in colours.
  if (!m_hCtrl) m_hCtrl = m_hWnd;
}

void CBaseComboBox::InitCtrl(HWND ctrl) {
  // m_bInit keeps a window from being subscribed twice. WindowProc clears it on WM_DESTROY, so the
  // same object can be initialised for a later window.
  if (m_bInit || !::IsWindow(ctrl)) return;
  m_bInit = 1;
  m_hCtrl = ctrl;
  clibc_mgr.Subscribe(::update_style, ctrl);
  SetColorStyle();
  InitData();
}

void CBaseComboBox::SetColorStyle() {
  SetThemeColors();
  // A missing theme entry leaves the current brush colour in place.
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(9)) SetBtnColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(11)) SetArrowColor(c->GetColor());
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

LRESULT CBaseComboBox::OnUpdateStyle(WPARAM, LPARAM) {
  SetColorStyle();
  return 1;
}

void CBaseComboBox::OnDestroy() {
  // The handle is copied first so that unsubscribing does not depend on m_hWnd after the base
  // handler has run.
  HWND self = m_hWnd;
  CComboBox::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
}

void CBaseComboBox::OnCbnSetfocus() {
  Draw();
  FocusSwitchSet(TRUE);
}

void CBaseComboBox::OnCbnDropdown() { CheckDroppedWidth(); }

LRESULT CBaseComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base must go first: its own painting would otherwise cover the frame and button drawn
  // below.
  LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_CREATE: InitCtrl(m_hWnd); break;
    case WM_DESTROY: m_bInit = 0; break;
    case WM_PAINT:
    case WM_NCPAINT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: Draw(); break;
    default: break;
  }
  return result;
}

void CBaseComboBox::Draw() {
  if (!::IsWindow(m_hWnd) || !::IsWindowVisible(m_hWnd)) return;
  // The window DC covers the frame as well as the client area and has its origin at the window's
  // corner, hence the rectangle starting at 0,0.
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  RECT r{0, 0, w.right - w.left, w.bottom - w.top};
  DrawBorder(dc, &r, 2);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  const bool haveInfo = ::GetComboBoxInfo(m_hWnd, &info) != FALSE;
  HWND focus = ::GetFocus();
  const UINT kind = GetStyle() & 0x3;
  // In the two kinds with an edit field the focus sits in that child window, so the combo box's
  // own handle alone would miss it.
  if (focus == m_hWnd || (haveInfo && focus && focus == info.hwndItem && (kind == CBS_DROPDOWN || kind == CBS_SIMPLE)))
    DrawHigh(dc, &r, 2);
  if (haveInfo && !(info.stateButton & STATE_SYSTEM_INVISIBLE)) {
    // rcButton is in client coordinates; the window DC starts at the window's corner.
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    // If the window starts at x 100 and its client area at 102, a button at client x 80 is drawn
    // at 82.
    RECT b = info.rcButton;
    ::OffsetRect(&b, origin.x - w.left, origin.y - w.top);
    DrawButton(dc, b, (info.stateButton & STATE_SYSTEM_PRESSED) ? 1 : 0);
  }
  ::ReleaseDC(m_hWnd, dc);
}

void CBaseComboBox::DrawButton(HDC dc, const RECT& rect, int pressed) {
  HWND state = m_hCtrl ? m_hCtrl : m_hWnd;
  ::FillRect(dc, &rect, ::IsWindowEnabled(state) ? m_hBtn : m_hDisable);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The arrow is 40 percent of the button's width, made odd so that its tip falls on a middle
  // pixel. For a width of 17, 6 becomes 7, the height is 4 and the tip lies 3 to the right of the
  // left corner. A pressed button shifts it one pixel right and down.
  int a = static_cast<int>(w * 0.4);
  if (a % 2 == 0) a += 1;
  const int ah = (a + 1) / 2, p = pressed ? 1 : 0;
  const int x = rect.left + (w - a) / 2 + p, y = rect.top + (h - ah) / 2 + p;
  POINT tri[3] = {{x, y}, {x + a, y}, {x + a / 2, y + ah}};
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = ::SelectObject(dc, m_hArrow);
  ::Polygon(dc, tri, 3);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

void CBaseComboBox::CheckDroppedWidth() {
  if (!::IsWindow(m_hWnd)) return;
  CRect window;
  GetWindowRect(&window);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  const int count = GetCount();
  // With no items to measure, the list simply takes the width of the control.
  if (count <= 0 || !::GetComboBoxInfo(m_hWnd, &info)) {
    SetDroppedWidth(window.Width());
    return;
  }
  HDC dc = ::GetDC(m_hWnd);
  // Text is measured in the list's own font, falling back to the combo box's; another font would
  // give wrong widths.
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(info.hwndList, WM_GETFONT, 0, 0));
  if (!font) font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  int needed = 0;
  for (int i = 0; i < count; ++i) {
    CString text;
    GetLBText(i, text);
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    // Room for a vertical scroll bar and 10 pixels are added: a text of 120 with a 17-pixel bar
    // needs 147.
    needed = std::max<int>(needed, size.cx + ::GetSystemMetrics(SM_CXVSCROLL) + 10);
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // A narrow list grows to the needed width. A wide one shrinks, but not below the control:
  // needing 147 with a control of 200, a list of 300 becomes 200.
  const int current = GetDroppedWidth();
  if (current < needed)
    SetDroppedWidth(needed);
  else if (current > needed)
    SetDroppedWidth(std::max(needed, window.Width()));
}

// ---- CDataComb ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDataComb, CBaseComboBox)

BEGIN_MESSAGE_MAP(CDataComb, CBaseComboBox)
ON_WM_DESTROY()
ON_WM_CREATE()
END_MESSAGE_MAP()

int CDataComb::InsertString(int index, LPCSTR text, LPCSTR data) {
  int at = CComboBox::InsertString(index, text);
  if (at < 0) return at;  // -1 would address no item, or all of them
  // The item owns this copy until DeleteItem or Release frees it. Null data is stored as an empty
  // string, and the copy is deleted at once if it cannot be attached.
  auto* copy = new std::string(data ? data : "");
  if (SetItemData(at, reinterpret_cast<DWORD_PTR>(copy)) == CB_ERR) delete copy;
  return at;
}

// Any item data other than 0 and CB_ERR is taken for a string pointer and later deleted as one, so
// no other values may be stored in this control's items.
const std::string* CDataComb::GetItemDataPtr(int index) const {
  DWORD_PTR d = GetItemData(index);
  if (d == 0 || d == static_cast<DWORD_PTR>(CB_ERR)) return nullptr;
  return reinterpret_cast<const std::string*>(d);
}

CString CDataComb::GetItemDataString(int index) {
  // GetCurSel gives -1 without a selection, which ends here as an empty result.
  if (index < 0 || index >= GetCount()) return CString();
  const std::string* s = GetItemDataPtr(index);
  return s ? CString(s->c_str()) : CString();
}

CString CDataComb::GetCurSelData() { return GetItemDataString(GetCurSel()); }

// Compares whole strings with regard to case; among duplicates the lowest index wins.
int CDataComb::FindData(LPCSTR data) const {
  if (!data) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (const std::string* s = GetItemDataPtr(i); s && *s == data) return i;
  return -1;
}

bool CDataComb::SetCurSelByData(LPCSTR data) {
  int at = FindData(data);
  if (at < 0) return false;
  SetCurSel(at);
  return true;
}

void CDataComb::DeleteItem(LPCSTR data) {
  int at = FindData(data);
  if (at < 0) return;
  delete GetItemDataPtr(at);
  // The pointer is cleared before the row is removed, so nothing that reads the item meanwhile
  // finds freed memory.
  SetItemData(at, 0);
  DeleteString(at);
}

// The rows themselves stay. Clearing each pointer makes a repeated call harmless, as when
// ResetContent is followed by destruction.
void CDataComb::Release() {
  if (!::IsWindow(m_hWnd)) return;
  for (int i = 0; i < GetCount(); ++i) {
    delete GetItemDataPtr(i);
    SetItemData(i, 0);
  }
}

void CDataComb::ResetContent() {
  // The pointers can be read only while the items exist, so they are freed before the list is
  // emptied.
  Release();
  CComboBox::ResetContent();
}

void CDataComb::OnDestroy() {
  Release();
  CBaseComboBox::OnDestroy();
}

int CDataComb::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseComboBox::OnCreate(lpCreateStruct) == -1) return -1;
  return 0;
}

}  // namespace ZYNS
