/*
 * Paints a two-line frame with a caption set into its top edge, using theme colours that are
 * fetched again on each style broadcast. Attaching to a window leads through InitCtrl, which
 * subscribes to the broadcast and loads the first colours; destruction of the window ends the
 * subscription. The frame brushes belong to the object and are replaced when a line colour
 * changes.
 */
#include "GroupBox.h"

#include "ClientBroadcastMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"

namespace ZYNS {

IMPLEMENT_DYNAMIC(CGroupBox, CStatic)

BEGIN_MESSAGE_MAP(CGroupBox, CStatic)
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
ON_MESSAGE(WM_UPDATEUISTATE, OnUpdateUIState)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGroupBox::CGroupBox()
    : m_hLine1(::CreateSolidBrush(0x444444)),
      m_hLine2(::CreateSolidBrush(0xFFFFFF)),
      m_crBack(::GetSysColor(COLOR_BTNFACE)) {}

CGroupBox::~CGroupBox() {
  ::DeleteObject(m_hLine1);
  ::DeleteObject(m_hLine2);
}

void CGroupBox::SetBorderLine1Color(COLORREF color) {
  ::DeleteObject(m_hLine1);
  m_hLine1 = ::CreateSolidBrush(color);
}

void CGroupBox::SetBorderLine2Color(COLORREF color) {
  ::DeleteObject(m_hLine2);
  m_hLine2 = ::CreateSolidBrush(color);
}

// MFC calls this for created and for subclassed windows alike, so both get set up here.
void CGroupBox::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  InitCtrl();
}

void CGroupBox::InitCtrl() {
  if (!::IsWindow(m_hWnd)) return;
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  clibc_mgr.Subscribe(::update_style, m_hWnd);
  SetColorStyle();
}

void CGroupBox::SetColorStyle() {
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(15)) SetBorderLine1Color(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(16)) SetBorderLine2Color(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(0)) m_crBack = c->GetColor();
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(1)) m_crText = c->GetColor();
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CGroupBox::DrawLine(HDC dc, const RECT& rect) {
  RECT r = rect;
  // Lowers the top edge so that it runs behind the caption instead of above it.
  r.top += 6;
  ::FrameRect(dc, &r, m_hLine1);
  ::InflateRect(&r, -1, -1);
  ::FrameRect(dc, &r, m_hLine2);
}

void CGroupBox::DrawTextA(HDC dc, const RECT& rect) {
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  RECT r = rect;
  r.left += 6;
  r.right -= 6;
  HFONT font = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
  // Without a font from WM_GETFONT, the one already in the DC is used.
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetTextColor(dc, m_crText);
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, m_crBack);
  ::DrawTextA(dc, text, text.GetLength(), &r, DT_LEFT | DT_TOP | DT_WORD_ELLIPSIS);
  if (old) ::SelectObject(dc, old);
}

void CGroupBox::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  DrawLine(dc, r);
  // Must follow DrawLine: the caption's opaque background covers the piece of frame behind the
  // text.
  DrawTextA(dc, r);
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CGroupBox::OnUpdateStyle(WPARAM, LPARAM) {
  SetColorStyle();
  return 1;
}

LRESULT CGroupBox::OnUpdateUIState(WPARAM wParam, LPARAM) {
  // The default handling runs first, so the repaint shows the updated state.
  LRESULT r = Default();
  if (LOWORD(wParam) == 2) Invalidate();  // UIS_CLEAR
  return r;
}

void CGroupBox::OnDestroy() {
  // Copied first, so Unsubscribe gets the handle whatever the base handler does to m_hWnd.
  HWND self = m_hWnd;
  CStatic::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
}

}  // namespace ZYNS
