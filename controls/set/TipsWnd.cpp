/*
 * Implements popup windows for tips: a buffered base, a text tip, one with a title band, and one
 * with a picture below. SetTipsText stores the text as the window text and sizes the window
 * through the virtual ReSize, where each derived class adds its own part to the result of its
 * base. ShowTips then places the window beside an anchor without activating it. The title band's
 * height, set during sizing, is used again for painting, so SetTipsText has to come before the
 * showing.
 */
#include "TipsWnd.h"

#include <algorithm>

#include "BasicPrimitive.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "Guards.h"
#include "MDC.h"
#include "ZYControlsApp.h"

namespace ZYNS {

// ---- CPopupWnd ----------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CPopupWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_REGISTERED_MESSAGE(update_style, OnUpdateStyle)
END_MESSAGE_MAP()

CPopupWnd::CPopupWnd() {}
CPopupWnd::~CPopupWnd() {}

int CPopupWnd::Create() {
  // A second call on a living window does nothing, so Init does not create its child items twice.
  if (::IsWindow(m_hWnd)) return 1;
  CModuleState state(GetZYControlsDllHandle());
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)::GetStockObject(NULL_BRUSH), nullptr);
  BOOL ok = CWnd::CreateEx(WS_EX_TOOLWINDOW, cls, "", WS_POPUP | WS_OVERLAPPEDWINDOW, CRect(0, 0, 0, 0), nullptr, 0, nullptr);
  if (ok) {
    // Init comes before DoUpdateGDI, so overrides of DoUpdateGDI find the window styles and child
    // items in place.
    Init();
    if (::update_style) clibc_mgr.Subscribe(::update_style, m_hWnd);
    DoUpdateGDI();
  }
  return ok ? 1 : 0;
}

void CPopupWnd::Destroy() {
  // The items go while the window still exists, and the subscription is dropped while m_hWnd still
  // holds the handle, as DestroyWindow resets it.
  Clear();
  if (::update_style) clibc_mgr.Unsubscribe(::update_style, m_hWnd);
  if (::IsWindow(m_hWnd)) {
    CModuleState state(GetZYControlsDllHandle());
    DestroyWindow();
  }
}

LRESULT CPopupWnd::OnUpdateStyle(WPARAM, LPARAM) {
  DoUpdateGDI();
  return 0;
}

void CPopupWnd::DoUpdateGDI() {
  // If the colour is not found, the previous background stays.
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(0)) m_crBkgnd = c->GetColor();
  if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPopupWnd::DoPaintBkgnd(CDC* pDC) {
  RECT rc;
  ::GetClientRect(m_hWnd, &rc);
  DrawFillRect(pDC->GetSafeHdc(), &rc, m_crBkgnd);
}

void CPopupWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  {
    // Everything is drawn in memory and copied in one step, so the screen does not show the
    // background without its content.
    CMDC mdc(m_hWnd, 0, 0);
    CDC* pDC = CDC::FromHandle(mdc);
    DoPaintBkgnd(pDC);
    DoPaint(pDC);
    mdc.BitBlt(dc, m_hWnd);
  }
  ::EndPaint(m_hWnd, &ps);
}

// ---- CTipsWndBase ------------------------------------------------------------------------------------
CTipsWndBase::CTipsWndBase() {}

void CTipsWndBase::Init() {
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  // Takes off the caption and the sizing border that CreateEx asked for with WS_OVERLAPPEDWINDOW.
  style &= ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, style);
  LONG ex = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_NOACTIVATE | WS_EX_TOPMOST);
}

LRESULT CTipsWndBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      // Just the handle is kept, so the font must outlive its use here. A later DoUpdateGDI
      // replaces it when the font property is found.
      m_hFont = (HFONT)wParam;
      return 0;
    case WM_GETFONT:
      return (LRESULT)m_hFont;
    case WM_MOUSEACTIVATE:
      // A click on the tips leaves the active window active.
      return MA_NOACTIVATE;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CTipsWndBase::DoUpdateGDI() {
  // The font is changed before the base class invalidates the window, so the next paint uses it.
  if (const CFontProperty* f = gdi_mgr.GetFontProperty(33)) m_hFont = f->GetFont();
  CPopupWnd::DoUpdateGDI();
}

void CTipsWndBase::SetTipsText(const char* text) {
  if (!::IsWindow(m_hWnd)) return;
  ::SetWindowTextA(m_hWnd, text ? text : "");
  CSize size(0, 0);
  // If the text cannot be measured, the new text stays but the window keeps its old size.
  if (!ReSize(size)) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The margins go around the content: with margins of 10 on the sides, 2 above and 8 below, a text
// of 100 x 16 gives 120 x 26. Derived classes call this first and then enlarge the result.
int CTipsWndBase::ReSize(CSize& size) {
  size = CSize(0, 0);
  CSize content(0, 0);
  if (!ReContentSize(content)) return 0;
  size = CSize(content.cx + m_margin.GetH(), content.cy + m_margin.GetV());
  return 1;
}

int CTipsWndBase::ReContentSize(CSize& size) {
  CString text;
  GetWindowText(text);
  HDC screen = ::GetDC(nullptr);
  SIZE measured{0, 0};
  int ok = GetTextSizeEx(text, TextFont(), screen, measured, size.cx > 0 ? size.cx : 0);
  ::ReleaseDC(nullptr, screen);
  if (!ok) return 0;
  // The measured extent is added to the incoming size. ReSize passes zero, so there it is the
  // text's extent alone.
  size.cx += measured.cx;
  size.cy += measured.cy;
  return 1;
}

void CTipsWndBase::GetContentRect(CRect& rect) {
  ::GetClientRect(m_hWnd, &rect);
  m_margin.Deflate(rect);
}

void CTipsWndBase::DoPaint(CDC* pDC) {
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  CMDC mdc(m_hWnd, 0, 0);
  CDC* inner = CDC::FromHandle(mdc);
  DoDrawBack(inner, client);
  CRect text = client;
  m_margin.Deflate(text);
  DoDrawText(inner, text);
  // The frame is drawn last, so that neither the background nor the text covers it.
  DoDrawFrame(inner, client);
  mdc.BitBlt(pDC->GetSafeHdc(), client);
}

void CTipsWndBase::DoDrawBack(CDC* pDC, const CRect& rect) {
  CRect rc = rect;
  DrawFillRect(pDC->GetSafeHdc(), &rc, m_crBack);
}

void CTipsWndBase::DoDrawFrame(CDC* pDC, const CRect& rect) {
  CRect rc = rect;
  DrawFrame(pDC->GetSafeHdc(), &rc, m_crFrame);
}

void CTipsWndBase::DoDrawText(CDC* pDC, const CRect& rect) {
  HDC dc = pDC->GetSafeHdc();
  CDcRestores restore(dc);
  ::SelectObject(dc, TextFont());
  ::SetTextColor(dc, m_crText);
  ::SetBkMode(dc, TRANSPARENT);
  CString text;
  GetWindowText(text);
  CRect rc = rect;
  ::DrawTextA(dc, text, text.GetLength(), &rc, DT_WORDBREAK);
}

namespace {
// x (or y) kept inside the screen edges for a window of the extent.
int ClampToScreen(int v, int extent, int screen) {
  // Five pixels stay free at either end. On a screen 1920 wide, a window of 200 at 1800 would end
  // past 1915 and moves to 1715; a position of 2 becomes 5.
  const int edge = 5;
  if (v < edge) return edge;
  if (v + extent > screen - edge) return screen - edge - extent;
  return v;
}
}  // namespace

// Hiding ignores the anchor. For showing, the style picks the side; along that side the position
// is clamped to the screen, while across it the window flips to the other side of the anchor when
// room runs out. The size must be final by now, because the position is computed from the window's
// present rectangle.
void CTipsWndBase::ShowTips(BOOL show, CRect anchor) {
  if (!::IsWindow(m_hWnd)) return;
  if (!show) {
    if (::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  const int edge = 5;
  int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  RECT wr;
  ::GetWindowRect(m_hWnd, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  int ox = m_szOffset.cx, oy = m_szOffset.cy;
  int x = 0, y = 0;
  if (IsStyle(em_tips_above)) {
    x = ClampToScreen(anchor.left + ox, w, sw);
    y = anchor.top - (h + oy);
    // No room above, so the window goes below. With height 40 and offset 10, an anchor top of 100
    // gives 50; a top of 30 gives -20, and an anchor bottom of 50 then leads to 65.
    if (y < edge) y = anchor.bottom + oy + edge;
  } else if (IsStyle(em_tips_below)) {
    x = ClampToScreen(anchor.left + ox, w, sw);
    y = anchor.bottom + oy;
    if (y + h > sh - edge) {
      // With height 40, offset 30 and an anchor at 1050 on a screen of 1080, the window would end
      // at 1120, so it goes above, to 980.
      y = anchor.top - (h + oy);
      // It fits on neither side, so it is pushed against the bottom edge, or starts at the top
      // edge if it is taller than the room. It may then cover the anchor.
      if (y < edge) y = h > sh - edge ? edge : sh - edge - h;
    }
  } else if (IsStyle(em_tips_left)) {
    y = ClampToScreen(anchor.top + oy, h, sh);
    x = anchor.left - (w + ox);
    if (x < edge) x = anchor.right + ox + edge;
  } else if (IsStyle(em_tips_right)) {
    y = ClampToScreen(anchor.top + oy, h, sh);
    x = anchor.right + ox;
    if (x + w > sw - edge) {
      x = anchor.left - (w + ox);
      if (x < edge) x = w > sw - edge ? edge : sw - edge - w;
    }
  }
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Called after the move, so a derived window can fit its hosted content to the placed window.
  DoUpdateRect();
  if (!::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

// ---- CTitleTipsWnd ------------------------------------------------------------------------------------
CTitleTipsWnd::CTitleTipsWnd() { m_margin = CMargin(10, 2, 10, 8); }

CTitleTipsWnd::~CTitleTipsWnd() { CTitleTipsWnd::Clear(); }

void CTitleTipsWnd::Init() {
  CTipsWndBase::Init();
  SetOwnerWnd(m_hWnd);
  // The position in this array becomes the item's id: 0 picture, 1 title, 2 line. The setters and
  // ReTitleSize find the items by these ids, so the order must not change.
  CPrimitive* items[] = {new CPicture, new CText, new CAstLine};
  for (int id = 0; id < 3; ++id) {
    items[id]->SetId(id);
    items[id]->SetParent(this);
  }
}

void CTitleTipsWnd::Clear() {
  // Id 3 is the extra picture that CPictureTipsWnd adds. It is included here so that one method
  // clears both classes, and an absent id is skipped.
  for (int id : {3, 2, 1, 0})
    if (CPrimitive* p = GetItem(id)) p->Delete();
}

CPrimitive* CTitleTipsWnd::GetItem(int id) { return dynamic_cast<CPrimitive*>(GetChild(id)); }

void CTitleTipsWnd::SetTitleText(const char* text) {
  // Before Init has run there is no item and the text is dropped. The item's rectangle and the
  // window size follow at the next SetTipsText.
  if (auto* t = dynamic_cast<CText*>(GetItem(1))) t->SetText(text);
}
void CTitleTipsWnd::SetTitleFont(const CFontProperty* font) {
  if (auto* t = dynamic_cast<CText*>(GetItem(1))) t->SetFont(font);
}
void CTitleTipsWnd::SetTitleTextColor(const CColorProperty* color) {
  if (auto* t = dynamic_cast<CText*>(GetItem(1))) t->SetColor(color);
}
void CTitleTipsWnd::SetImage(const CImageProperty* image) {
  if (auto* p = dynamic_cast<CPicture*>(GetItem(0))) p->SetImage(image);
}
void CTitleTipsWnd::SetCapLineColor(const CLineProperty* line) {
  if (auto* l = dynamic_cast<CAstLine*>(GetItem(2))) l->SetLineProperty(line);
}
void CTitleTipsWnd::SetGdi(const CImageProperty* image) {
  // The picture comes from the caller, while the title's font, its colour and the line come from
  // gdi_mgr.
  SetImage(image);
  SetTitleFont(gdi_mgr.GetFontProperty(34));
  SetTitleTextColor(gdi_mgr.GetColorProperty(105));
  SetCapLineColor(gdi_mgr.GetLineProperty(16));
}

int CTitleTipsWnd::ReSize(CSize& size) {
  // The body is measured first, because the title band stretches to its width and adds its own
  // height on top.
  if (!CTipsWndBase::ReSize(size)) return 0;
  ReTitleSize(size);
  return 1;
}

int CTitleTipsWnd::ReTitleSize(CSize& size) {
  const CMargin& M = m_margin;
  const CMargin& T = m_titleMargin;
  int x = T.GetL(), y = T.GetT();
  auto* picture = dynamic_cast<CPicture*>(GetItem(0));
  auto* title = dynamic_cast<CText*>(GetItem(1));
  CPrimitive* line = GetItem(2);
  CSize P(0, 0), S(0, 0);
  if (!picture || !picture->RecalcSize(P)) P = CSize(0, 0);
  if (!title || !title->RecalcSize(S)) S = CSize(0, 0);
  else S.cx += 30;
  // The band is as high as the taller of picture and title, and both are centred in it.
  int B = std::max<LONG>(P.cy, S.cy);
  int W = P.cx + S.cx + m_nPictureGap + T.GetL() + T.GetR();
  int room = size.cx - M.GetL() - M.GetR();
  // A band narrower than the body gives the spare width to the title. With no side margins on the
  // title, a gap of 4, a picture of 16 and a title of 80, W is 100; in a room of 200 the title
  // grows to 180, and the line spans the full 200.
  if (W < room) {
    S.cx += room - W;
    W = room;
  }
  if (picture && P.cx > 0 && P.cy > 0) {
    CRect rc(0, 0, P.cx, P.cy);
    rc.OffsetRect(M.GetL() + x, (B - P.cy) / 2 + y + M.GetT());
    picture->SetRect(rc);
    // The title starts after the picture and the gap. Without a picture, x stays at the left
    // margin.
    x += P.cx + m_nPictureGap;
  }
  if (title && S.cx > 0 && S.cy > 0) {
    CRect rc(0, 0, S.cx, S.cy);
    rc.OffsetRect(M.GetL() + x, (B - S.cy) / 2 + y + M.GetT());
    title->SetRect(rc);
  }
  if (line) {
    CRect rc(0, 0, W, 1);
    rc.OffsetRect(M.GetL(), T.GetT() + B + m_nLineGap + M.GetT());
    line->SetRect(rc);
  }
  // Kept for GetContentRect and DoDrawText, which move the body down by this height.
  m_nTitleHeight = T.GetT() + T.GetB() + B;
  // A band wider than the body widens the window instead.
  size.cx = std::max<LONG>(size.cx, M.GetL() + M.GetR() + W);
  size.cy += m_nTitleHeight;
  return 1;
}

void CTitleTipsWnd::GetContentRect(CRect& rect) {
  CTipsWndBase::GetContentRect(rect);
  rect.top += m_nTitleHeight;
}

void CTitleTipsWnd::DoDrawText(CDC* pDC, const CRect& rect) {
  CRect body = rect;
  body.top += m_nTitleHeight;
  CTipsWndBase::DoDrawText(pDC, body);
  // The whole rectangle's position is not needed for the title: the items carry their own
  // rectangles, set in client coordinates by ReTitleSize.
  DoDrawTitle(pDC, rect);
}

void CTitleTipsWnd::DoDrawTitle(CDC* pDC, const CRect&) { DrawView(pDC); }

// ---- CPictureTipsWnd ---------------------------------------------------------------------------------
void CPictureTipsWnd::Init() {
  // The base class creates items 0 to 2 first, then the lower picture takes the next id, 3.
  CTitleTipsWnd::Init();
  CPicture* lower = new CPicture;
  lower->SetId(3);
  lower->SetParent(this);
}

void CPictureTipsWnd::Clear() { CTitleTipsWnd::Clear(); }

void CPictureTipsWnd::SetPicture(const CImageProperty* image) {
  if (auto* p = dynamic_cast<CPicture*>(GetItem(3))) p->SetImage(image);
}

int CPictureTipsWnd::ReSize(CSize& size) {
  if (!CTitleTipsWnd::ReSize(size)) return 0;
  // The result is ignored on purpose of the return value: without a usable picture the size stays
  // that of the title tips, and sizing still succeeds.
  ReClientSize(size);
  return 1;
}

int CPictureTipsWnd::ReClientSize(CSize& size) {
  auto* lower = dynamic_cast<CPicture*>(GetItem(3));
  CSize P(0, 0);
  if (!lower || !lower->RecalcSize(P) || P.cx <= 0 || P.cy <= 0) return 0;
  const CMargin& T = m_titleMargin;
  size.cx = std::max<LONG>(size.cx, T.GetL() + T.GetR() + P.cx);
  CRect rc(0, 0, P.cx, P.cy);
  // The picture starts higher by the title's bottom margin, which leaves the same margin free
  // beneath it. For a height of 60, a margin of 4 and a picture 150 high, it spans 56 to 206 in a
  // window of 210.
  rc.OffsetRect(T.GetL(), size.cy - T.GetB());
  lower->SetRect(rc);
  size.cy += P.cy;
  return 1;
}

}  // namespace ZYNS
