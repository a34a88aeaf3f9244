#include "MyCheckListBox.h"

#include <algorithm>
#include <cstring>

#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {

COLORREF theme_color(int id, COLORREF fallback) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : fallback;
}

// The plain text the data object offers; false when it offers none.
bool text_of(COleDataObject* data, CString* out) {
  if (!data || !data->IsDataAvailable(CF_TEXT)) return false;
  HGLOBAL h = data->GetGlobalData(CF_TEXT);
  if (!h) return false;
  const SIZE_T n = ::GlobalSize(h);
  const char* p = (const char*)::GlobalLock(h);
  if (out) *out = p ? CString(p, (int)strnlen(p, n)) : CString();
  ::GlobalUnlock(h);
  ::GlobalFree(h);
  return true;
}

}  // namespace

BOOL MyCheckListBox::RegisterAsDropTarget() { return m_dropTarget.Register(this); }

LRESULT MyCheckListBox::AcceptsText(COleDropInfo* info) {
  return info && info->m_pDataObject && info->m_pDataObject->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : 0;
}

LRESULT MyCheckListBox::DropText(COleDropInfo* info) {
  CString text;
  if (!info || !text_of(info->m_pDataObject, &text)) return 0;
  SetWindowText(text);
  MoveSelectionToCursor();
  return 1;
}

LRESULT MyCheckListBox::DropText2(COleDropInfo* info) { return DropText(info); }

// ---- skin -----------------------------------------------------------------------------------

void MyCheckListBox::InitSkin() {
  if (!::IsWindow(m_hWnd)) return;
  if (!m_bSkinned) {
    CCustomBorder::InitCtrl(m_hWnd);
    clibc_mgr.Subscribe(::update_style, m_hWnd);
    m_bSkinned = true;
  }
  ApplySkin();
}

void MyCheckListBox::ApplySkin() {
  SetBackColor(theme_color(0, GetBackColor()));
  SetBorderColor(theme_color(6, GetBorderColor()));
  SetHighColor(theme_color(0, GetHighColor()));
  SetDisableColor(theme_color(8, GetDisableColor()));
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

// ---- moving ---------------------------------------------------------------------------------

void MyCheckListBox::MoveListItem(int from, int to) {
  const int n = GetCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  CString text;
  GetText(from, text);
  const DWORD_PTR data = GetItemData(from);
  const int check = GetCheck(from);
  DeleteString(from);
  const int at = InsertString(to, text);
  if (at < 0) return;
  SetItemData(at, data);
  SetCheck(at, check);
}

int MyCheckListBox::RowAt(int clientY) const {
  const int h = (int)::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, 0, 0);
  if (h <= 0 || clientY < 0) return -1;
  return GetTopIndex() + clientY / h;
}

void MyCheckListBox::MoveSelectionToCursor() {
  if (!::IsWindow(m_hWnd)) return;
  const int s = GetCurSel(), n = GetCount();
  if (s < 0 || s >= n) return;
  POINT pt;
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  const int r = RowAt(pt.y);
  if (r < 0 || r == s) return;
  const int last = n - 1;
  if (s == last && r > last) return;
  int target = s < r ? r - 1 : r;
  if (r > last) target = last;
  MoveListItem(s, target);
}

// ---- drawing --------------------------------------------------------------------------------

void MyCheckListBox::DrawItem(LPDRAWITEMSTRUCT d) {
  if (GetCount() <= 0 || (int)d->itemID < 0) return;
  m_rcItem = d->rcItem;
  if (m_rcItem.left == 0) m_rcItem.left = 13;  // room for the check box
  if ((d->itemAction & ODA_FOCUS) && !(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    ::DrawFocusRect(d->hDC, &m_rcItem);
    return;
  }
  const COLORREF back = theme_color(0, ::GetSysColor(COLOR_WINDOW));
  const COLORREF text = theme_color(1, ::GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH brush = ::CreateSolidBrush(back);
  ::FillRect(d->hDC, &m_rcItem, brush);
  ::DeleteObject(brush);
  CString label;
  GetText((int)d->itemID, label);
  const int oldMode = ::SetBkMode(d->hDC, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(d->hDC, text);
  ::DrawTextA(d->hDC, label, label.GetLength(), &m_rcItem, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::SetTextColor(d->hDC, oldColor);
  ::SetBkMode(d->hDC, oldMode);
}

void MyCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT m) {
  if (::IsWindow(m_hWnd)) {
    m->itemHeight = (UINT)::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, 0, 0);
    CRect client;
    GetClientRect(&client);
    m->itemWidth = (UINT)client.Width();
  } else {
    CCheckListBox::MeasureItem(m);
  }
}

// ---- messages -------------------------------------------------------------------------------

bool MyCheckListBox::ButtonUpWithin(DWORD ms) {
  const DWORD start = ::GetTickCount();
  MSG msg;
  for (;;) {
    if (::PeekMessageA(&msg, m_hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) return true;
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= ms) return false;
    ::Sleep(std::min<DWORD>(10, ms - spent));
  }
}

void MyCheckListBox::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  CCheckListBox::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
  if (!::IsWindow(m_hWnd) || ButtonUpWithin(kDragWaitMs)) return;
  CString text;
  GetWindowText(text);
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)text.GetLength() + 1);
  if (!copy) return;
  if (char* p = (char*)::GlobalLock(copy)) {
    memcpy(p, text.GetString(), (size_t)text.GetLength() + 1);
    ::GlobalUnlock(copy);
  }
  COleDataSource source;
  source.CacheGlobalData(CF_TEXT, copy);  // the source frees the copy
  m_bDragging = true;
  source.DoDragDrop(DROPEFFECT_COPY);
  m_bDragging = false;
}

LRESULT MyCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ::update_style && message) {
    ApplySkin();
    return 1;
  }
  switch (message) {
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); return 0;
    case DROPM_DRAGOVER: return AcceptsText((COleDropInfo*)wParam);
    case DROPM_DROP: return DropText((COleDropInfo*)wParam);
    case DROPM_DROPEX: return DropText2((COleDropInfo*)wParam);
    case DROPM_DRAGENTER:
    case DROPM_DRAGLEAVE: return 0;
    case WM_DESTROY: {
      HWND self = m_hWnd;
      m_dropTarget.Revoke();
      LRESULT r = CCheckListBox::WindowProc(message, wParam, lParam);
      if (m_bSkinned) clibc_mgr.Unsubscribe(::update_style, self);
      m_bSkinned = false;
      return r;
    }
    default: break;
  }
  return CCheckListBox::WindowProc(message, wParam, lParam);
}
