/*
 * Implements owner-drawn text, radio, check and picture buttons on one common base. InitButton,
 * reached from several entry points, switches a live window to owner drawing once and subscribes
 * it to update_style. DrawItem turns the item state into em_btn bits, lets DrawBack and then
 * DrawButton paint a memory buffer, and copies that to the screen in one go. WindowProc keeps the
 * hover flag that DrawItem reads. ButtonColorIndex maps the state to a colour or a picture cell,
 * and CTextBtn's DoUpdateGDI re-reads the theme before repainting.
 */
#include "CustomButton.h"

#include <algorithm>

#include "ClientBroadcastMgr.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "MDC.h"
#include "StateImage.h"
#include "ZYControlsApp.h"

namespace ZYNS {

namespace {

COLORREF ThemeColor(int id, COLORREF fallback) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : fallback;
}

HFONT ThemeFont(int id) {
  const CFontProperty* f = gdi_mgr.GetFontProperty(id);
  return f ? f->GetFont() : nullptr;
}

int BitmapSize(HBITMAP bmp, SIZE& size) {
  BITMAP bm{};
  // On failure size is left untouched, so callers must test the result before using it.
  if (!bmp || !::GetObjectA(bmp, sizeof bm, &bm)) return 0;
  size = SIZE{bm.bmWidth, bm.bmHeight};
  return 1;
}

}  // namespace

// Gives the index shared by the four-colour arrays and the picture cells: 0 normal, 1 hover, 2
// down, 3 disabled. Disabled is compared as a whole value because DrawItem does not combine it
// with the focus bit; the others are tested as bits since focus may be added to them.
int ButtonColorIndex(UINT state) {
  if (state == em_btn_disable) return 3;
  if (state & em_btn_normal) return 0;
  if (state & em_btn_hover) return 1;
  if (state & em_btn_down) return 2;
  return 0;
}

// ---- CCustomButtonBase ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCustomButtonBase, CButton)

BEGIN_MESSAGE_MAP(CCustomButtonBase, CButton)
ON_WM_DESTROY()
ON_WM_CREATE()
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CCustomButtonBase::CCustomButtonBase() = default;

CCustomButtonBase::~CCustomButtonBase() {
  if (::IsWindow(m_ToolTip.m_hWnd)) m_ToolTip.DestroyWindow();
}

int CCustomButtonBase::InitButton() {
  // Several callers try this, and whichever comes first with a live window does the work. The flag
  // keeps the later ones from subscribing again and from reading the owner-draw type as the
  // original one.
  if (m_bInit) return 1;
  if (!::IsWindow(m_hWnd)) return 0;
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  // Must be read before the type bits are replaced; CCheckBtn::Clicked later needs it to tell a
  // two-state box from a three-state one.
  m_nOrigType = (UINT)style & BS_TYPEMASK;
  // the type bits are replaced: or-ing the owner-draw value into some types gives no owner drawing
  ::SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~BS_TYPEMASK) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_OWNERDRAW);
  clibc_mgr.Subscribe(::update_style, m_hWnd);
  DoUpdateGDI();
  m_bInit = 1;
  return 1;
}

void CCustomButtonBase::PreSubclassWindow() {
  InitButton();
  CButton::PreSubclassWindow();
}

BOOL CCustomButtonBase::PreCreateWindow(CREATESTRUCT& cs) {
  // During a normal creation there is no window yet, so InitButton returns 0 here and a later
  // entry point does the work.
  InitButton();
  return CButton::PreCreateWindow(cs);
}

int CCustomButtonBase::OnCreate(LPCREATESTRUCT cs) {
  if (CButton::OnCreate(cs) == -1) return -1;
  InitButton();
  return 0;
}

BOOL CCustomButtonBase::PreTranslateMessage(MSG* msg) {
  if (m_bToolTipEnable && ::IsWindow(m_ToolTip.m_hWnd) && msg->message == WM_MOUSEMOVE) m_ToolTip.RelayEvent(msg);
  InitButton();
  return CButton::PreTranslateMessage(msg);
}

LRESULT CCustomButtonBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // The first move asks for one WM_MOUSELEAVE and sets the flag; if tracking fails the flag
      // stays 0 and the next move tries again. A wParam of -1 marks the move sent from the leave
      // case below, which must not start the hover anew.
      if (wParam != (WPARAM)-1 && !m_bHover) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 1};
        m_bHover = ::TrackMouseEvent(&tme) ? 1 : 0;
        DoMouseHover();
        Invalidate(FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      m_bHover = 0;
      SendMessage(WM_MOUSEMOVE, (WPARAM)-1, (LPARAM)-1);
      DoMouseLeave();
      Invalidate(FALSE);
      break;
    case WM_ERASEBKGND:
      // Reports the background as erased, because DrawItem repaints the whole item from its
      // buffer; erasing first would flicker.
      return 1;
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

void CCustomButtonBase::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  UINT state;
  if (!::IsWindowEnabled(m_hWnd)) {
    state = em_btn_disable;
  } else {
    state = m_bHover ? em_btn_hover : em_btn_normal;
    // Selected or default replaces hover and normal, while focus is added on top. A disabled
    // button gets neither.
    if (item->itemState & (ODS_SELECTED | ODS_DEFAULT)) state = em_btn_down;
    if (item->itemState & ODS_FOCUS) state |= em_btn_focus;
  }
  CRect rc(item->rcItem);
  CMDC mem(m_hWnd, rc.Width(), rc.Height());
  HDC mdc = mem.GetDC();
  if (!mdc) return;
  // The saved state brings back the buffer's font, colours and origin after the drawing methods.
  // The shifted origin lets them use item coordinates: for an item at (10, 5), that point lands on
  // buffer pixel (0, 0).
  int saved = ::SaveDC(mdc);
  ::SetViewportOrgEx(mdc, -rc.left, -rc.top, nullptr);  // item coordinates on the buffer
  CDC* dc = CDC::FromHandle(mdc);
  DrawBack(dc, rc);
  DrawButton(dc, rc, state);
  ::SetViewportOrgEx(mdc, 0, 0, nullptr);
  ::BitBlt(item->hDC, rc.left, rc.top, rc.Width(), rc.Height(), mdc, 0, 0, SRCCOPY);
  ::RestoreDC(mdc, saved);
}

void CCustomButtonBase::DoUpdateGDI() {
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CCustomButtonBase::OnSetFocus(CWnd* pOldWnd) {
  CButton::OnSetFocus(pOldWnd);
  FocusSwitchSet(TRUE);
}

LRESULT CCustomButtonBase::OnUpdateStyle(WPARAM, LPARAM) {
  DoUpdateGDI();
  return 0;
}

void CCustomButtonBase::OnDestroy() {
  // The handle is taken before the base call so that Unsubscribe names the same window that
  // InitButton subscribed.
  HWND self = m_hWnd;
  CButton::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
}

void CCustomButtonBase::SetToolTip(int enable, const char* text) {
  // Gates only the relaying of mouse moves in PreTranslateMessage; with 0 the tip window is still
  // created and its text updated below.
  m_bToolTipEnable = enable;
  m_pszToolTip = text;
  if (!::IsWindow(m_hWnd)) return;
  CString own;
  // Null means the caption as it is now; a later caption change is not followed until SetToolTip
  // is called again.
  if (!text) {
    GetWindowText(own);
    text = own;
  }
  // The tip window is created and the button registered once; later calls only replace the text.
  if (!::IsWindow(m_ToolTip.m_hWnd)) {
    if (!m_ToolTip.Create(this)) return;
    m_ToolTip.AddTool(this, text);
  }
  m_ToolTip.UpdateTipText(text, this);
}

int CCustomButtonBase::DoSetFocus(BOOL set) {
  if (!set || !::IsWindow(m_hWnd) || !::IsWindowVisible(m_hWnd) || !::IsWindowEnabled(m_hWnd)) return 0;
  ::SetFocus(m_hWnd);
  return 1;
}

int CCustomButtonBase::DoIsFocus() { return m_hWnd && ::GetFocus() == m_hWnd ? 1 : 0; }

// ---- CTextBtn -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTextBtn, CCustomButtonBase)

CTextBtn::CTextBtn()
    : m_clrBack(::GetSysColor(COLOR_BTNFACE)),
      m_clrFrame{0x6C6669, 0x8A8386, 0x2C2B2C, 0xCCCCCC},
      m_clrFore{0x6C6669, 0xABA8A6, 0x5F5D5C, ::GetSysColor(COLOR_BTNFACE)},
      m_clrText{0xFFFFFF, 0xC26C2D, 0xC26C2D, 0xCCCCCC},
      m_hFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) {}

CTextBtn::~CTextBtn() = default;

// The four colours are stored in ButtonColorIndex order. Nothing is repainted, and the next
// SetSysColorStyle overwrites the values for which the theme has a colour.
void CTextBtn::SetTextColor(COLORREF normal, COLORREF hover, COLORREF down, COLORREF disable) {
  m_clrText[0] = normal, m_clrText[1] = hover, m_clrText[2] = down, m_clrText[3] = disable;
}
void CTextBtn::SetForeColor(COLORREF normal, COLORREF hover, COLORREF down, COLORREF disable) {
  m_clrFore[0] = normal, m_clrFore[1] = hover, m_clrFore[2] = down, m_clrFore[3] = disable;
}
void CTextBtn::SetFrameColor(COLORREF normal, COLORREF hover, COLORREF down, COLORREF disable) {
  m_clrFrame[0] = normal, m_clrFrame[1] = hover, m_clrFrame[2] = down, m_clrFrame[3] = disable;
}
COLORREF CTextBtn::SetBackColor(COLORREF color) { return std::exchange(m_clrBack, color); }

void CTextBtn::SetSysColorStyle() {
  auto four = [](COLORREF* out, int a, int b, int c, int d) {
    const int ids[4] = {a, b, c, d};
    // A colour the theme lacks keeps its current value, so the constructor's defaults last until a
    // theme supplies one.
    for (int i = 0; i < 4; ++i) out[i] = ThemeColor(ids[i], out[i]);
  };
  four(m_clrText, 11, 12, 11, 11);
  four(m_clrFrame, 13, 13, 14, 13);
  m_clrBack = ThemeColor(9, m_clrBack);
  four(m_clrFore, 9, 143, 144, 10);
}

void CTextBtn::SetSysFontStyle() {
  // The font is borrowed from the theme or from the stock objects, so it is not deleted in this
  // class.
  if (HFONT f = ThemeFont(0)) m_hFont = f;
}

void CTextBtn::DoUpdateGDI() {
  SetSysColorStyle();
  SetSysFontStyle();
  CCustomButtonBase::DoUpdateGDI();
}

void CTextBtn::DrawBack(CDC* dc, const CRect& rect) { dc->FillSolidRect(&rect, m_clrBack); }

void CTextBtn::DrawButton(CDC* dc, const CRect& rect, UINT state) {
  const int i = ButtonColorIndex(state);
  HDC hdc = dc->GetSafeHdc();
  // Covers the whole rectangle, including what DrawBack painted just before.
  dc->FillSolidRect(&rect, m_clrFore[i]);
  HBRUSH frame = ::CreateSolidBrush(m_clrFrame[i]);
  ::FrameRect(hdc, &rect, frame);
  ::DeleteObject(frame);
  COLORREF oldText = ::SetTextColor(hdc, m_clrText[i]);
  int oldMode = ::SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = m_hFont ? ::SelectObject(hdc, m_hFont) : nullptr;
  CString caption;
  GetWindowText(caption);
  CRect text = rect;
  text.DeflateRect(2, 2);
  // Only the left and top edges move, so the area shrinks: for an 80 by 24 button it goes from (2,
  // 2, 78, 22) to (4, 4, 78, 22).
  if (state & em_btn_down) text.left += 2, text.top += 2;
  ::DrawTextA(hdc, caption, caption.GetLength(), &text, m_nTextFormat);
  ::SetTextColor(hdc, oldText);
  ::SetBkMode(hdc, oldMode);
  if (oldFont) ::SelectObject(hdc, oldFont);
  if (state & em_btn_focus) {
    CRect focus = rect;
    focus.DeflateRect(2, 2);
    ::DrawFocusRect(hdc, &focus);
  }
}

void CTextBtn::DrawMarkButton(CDC* dc, const CRect& rect, UINT state, int image, int element, int gap,
                              COLORREF text) {
  const CImageProperty* prop = gdi_mgr.GetImageProperty(image);
  const auto* marks = prop ? dynamic_cast<const CMoreBitImage*>(prop->GetImage()) : nullptr;
  // Without a multi-cell image neither the mark nor the caption is drawn.
  if (!marks) return;
  HDC hdc = dc->GetSafeHdc();
  int saved = ::SaveDC(hdc);
  int x = 0;
  CRect cell;
  if (marks->GetRect(element, state == em_btn_disable ? 1 : 0, cell)) {
    // Centres the mark: a 14 pixel cell in a 24 pixel row starts 5 pixels down. The second cell
    // index picks the disabled picture.
    int top = rect.top + (rect.Height() - cell.Height()) / 2;
    AlphaBlendEx(hdc, rect.left, top, cell.Width(), cell.Height(), *marks, cell.left, cell.top, cell.Width(),
                 cell.Height(), 255);
    x = rect.left + cell.Width() + gap;
  }
  // Tries the button's own font, then theme font 27, then the stock font. RestoreDC at the end
  // deselects whichever was chosen.
  HFONT font = m_hFont ? m_hFont : ThemeFont(27);
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ::SelectObject(hdc, font);
  ::SetTextColor(hdc, text);
  ::SetBkMode(hdc, TRANSPARENT);
  CString caption;
  GetWindowText(caption);
  CRect area(x, rect.top, rect.right, rect.bottom);
  ::DrawTextA(hdc, caption, caption.GetLength(), &area, m_nTextFormat);
  ::RestoreDC(hdc, saved);
}

// ---- CRadioBtn ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRadioBtn, CTextBtn)

BEGIN_MESSAGE_MAP(CRadioBtn, CTextBtn)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CRadioBtn::CRadioBtn() { m_nTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE; }
CRadioBtn::~CRadioBtn() = default;

void CRadioBtn::OnLButtonDown(UINT flags, CPoint point) {
  if (::IsWindowEnabled(m_hWnd)) m_nCheck = m_nCheck ? 0 : 1;
  CTextBtn::OnLButtonDown(flags, point);
}

void CRadioBtn::DrawBack(CDC* dc, const CRect& rect) { dc->FillSolidRect(&rect, ThemeColor(0, m_clrBack)); }

void CRadioBtn::DrawButton(CDC* dc, const CRect& rect, UINT state) {
  // The theme is asked at each paint, and the stored text colour serves only as the fallback.
  COLORREF text = ThemeColor(state == em_btn_disable ? 8 : 1, m_clrText[state == em_btn_disable ? 3 : 0]);
  DrawMarkButton(dc, rect, state, 18, m_nCheck, m_nGap, text);
  if (state & em_btn_focus) ::DrawFocusRect(dc->GetSafeHdc(), &rect);
}

// ---- CCheckBtn ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCheckBtn, CTextBtn)

CCheckBtn::CCheckBtn() { m_nTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE; }
CCheckBtn::~CCheckBtn() = default;

void CCheckBtn::Clicked() {
  // Only the automatic types change themselves: a check box flips between 0 and 1, a three-state
  // box runs 0, 1, 2, 0. Other types keep their state until BM_SETCHECK.
  if (m_nOrigType == BS_AUTOCHECKBOX) m_nCheck = m_nCheck ? 0 : 1;
  else if (m_nOrigType == BS_AUTO3STATE) m_nCheck = (m_nCheck + 1) % 3;
  else return;
  Invalidate(FALSE);
}

LRESULT CCheckBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      // The check state lives in m_nCheck, because an owner-drawn button keeps none of its own;
      // hence both check messages are answered here and not passed on.
      return m_nCheck;
    case BM_SETCHECK:
      // Out-of-range values are pulled in, 5 to 2 and -1 to 0, so the state stays a valid mark
      // index.
      m_nCheck = std::clamp((int)wParam, 0, 2);
      if (::IsWindow(m_hWnd)) Invalidate(FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // a release over the pressed button is its click: the state changes before it is reported
      POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      CRect rc;
      GetClientRect(&rc);
      // The pushed state must be read before the base handles the release and clears it. The
      // signed coordinates matter too: a release 5 pixels left of the button arrives as 0xFFFB and
      // must count as -5, outside.
      if ((GetState() & BST_PUSHED) && rc.PtInRect(pt)) Clicked();
      break;
    }
    case WM_KEYUP:
      // The space bar is the keyboard click, tested before the base ends the pushed state, as with
      // the mouse.
      if (wParam == VK_SPACE && (GetState() & BST_PUSHED)) Clicked();
      break;
    default:
      break;
  }
  return CTextBtn::WindowProc(message, wParam, lParam);
}

void CCheckBtn::DrawBack(CDC* dc, const CRect& rect) { dc->FillSolidRect(&rect, m_clrBack); }

void CCheckBtn::DrawButton(CDC* dc, const CRect& rect, UINT state) {
  DrawMarkButton(dc, rect, state, 17, std::clamp(m_nCheck, 0, 2), m_nGap, m_clrText[state == em_btn_disable ? 3 : 0]);
  if (state & em_btn_focus) {
    CRect focus = rect;
    focus.DeflateRect(2, 2);
    ::DrawFocusRect(dc->GetSafeHdc(), &focus);
  }
}

// ---- CPicBtn --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPicBtn, CCustomButtonBase)

CPicBtn::CPicBtn() = default;
CPicBtn::~CPicBtn() = default;

void CPicBtn::SetBackBmp(HBITMAP bitmap, const POINT* offset) {
  // Only the handle is stored and this class does not delete it, so the bitmap must outlive its
  // use here.
  m_hBackBmp = bitmap;
  m_ptBack = offset ? *offset : POINT{0, 0};
}

void CPicBtn::DrawButton(CDC* dc, const CRect& rect, UINT state) {
  SIZE size;
  if (!BitmapSize(m_hButtonBmp, size)) return;
  // The bitmap is a row of four equal cells in ButtonColorIndex order. At 400 pixels wide each
  // cell is 100, and the pressed picture starts at 200; a bitmap under 4 pixels wide draws
  // nothing.
  int cell = size.cx / 4;
  if (cell <= 0) return;
  AlphaBlendEx(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), &m_hButtonBmp,
               ButtonColorIndex(state) * cell, 0, cell, size.cy, 255);
}

void CPicBtn::DrawBack(CDC* dc, const CRect& rect) {
  SIZE size;
  if (!BitmapSize(m_hBackBmp, size)) return;
  // the button's size from the offset, clipped to what the bitmap holds beyond it
  int ws = std::min<int>(rect.Width(), size.cx - m_ptBack.x), hs = std::min<int>(rect.Height(), size.cy - m_ptBack.y);
  // A negative offset, or one at or past the bitmap's end, draws nothing. With a bitmap 300 wide,
  // offset 250 and a button 80 wide, 50 source columns are passed for the 80 pixel target.
  if (ws <= 0 || hs <= 0 || m_ptBack.x < 0 || m_ptBack.y < 0) return;
  AlphaBlendEx(dc->GetSafeHdc(), rect.left, rect.top, rect.Width(), rect.Height(), &m_hBackBmp, m_ptBack.x,
               m_ptBack.y, ws, hs, 255);
}

}  // namespace ZYNS
