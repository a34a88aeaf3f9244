/*
 * Shows a small floating window with a stack of texts under a title strip by which it can be
 * dragged. The window creates the box when it is created itself, sizes it on WM_SIZE and paints it
 * on request; the box owns its texts and answers the hit tests for the strip. The position the
 * user drags it to is kept in a record and wins over the position passed to ShowBox. A file-wide
 * handle remembers who showed a box last, so that showing another can tell that window to hide its
 * own.
 */
#include "DataBox.h"

#include "Axes.h"
#include "ClientBroadcastMgr.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "MDC.h"
#include "ProcessHelper.h"
#include "ZYControlsApp.h"
#include "ZYQuote.h"

using ZYNS::gdi_mgr;

namespace {
// The notify window of the box shown last (UI thread).
HWND g_hLastNotifyWnd = nullptr;
const int kBoxTextWidth = 70;
const int kPopupRecord = 1;
}  // namespace

// ---- CDataBox --------------------------------------------------------------------------------
CDataBox::~CDataBox() { DeleteTexts(); }

void CDataBox::DeleteTexts() { text_stack::Delete(m_texts); }

void CDataBox::Clear() {
  DeleteTexts();
  ZYNS::CPrimitive::Clear();
}

ZYNS::CText* CDataBox::AddLabel(const char* text) {
  auto* t = new ZYNS::CText;
  t->SetText(text);
  t->SetStyle(4);
  t->SetColor(gdi_mgr.GetColorProperty(1));
  t->SetFont(gdi_mgr.GetFontProperty(45));
  m_texts.push_back(t);
  return t;
}

CPriceText* CDataBox::AddPriceText() {
  auto* t = new CPriceText;
  t->SetStyle(14);
  t->SetColor(gdi_mgr.GetColorProperty(1));
  t->SetFont(gdi_mgr.GetFontProperty(45));
  // Line properties serve as colours here, with the same indexes that the volume bars use by
  // default for rise and fall.
  t->SetRiseColor(gdi_mgr.GetLineProperty(6));
  t->SetFallColor(gdi_mgr.GetLineProperty(7));
  m_texts.push_back(t);
  return t;
}

void CDataBox::CalcSize(CSize& size) {
  size.cx = kBoxTextWidth + m_margin.GetH();
  size.cy = m_nTitleHeight + m_margin.GetV();
  for (ZYNS::CText* t : m_texts) {
    // The width is fixed and only the height is measured. The heights add up under the title
    // strip, and each text keeps its size in its rectangle for UpdateRect to stack.
    CSize s(kBoxTextWidth, 0);
    if (!t->RecalcSize(s)) continue;
    size.cy += s.cy;
    t->SetRect(CRect(0, 0, kBoxTextWidth, s.cy));
  }
}

CRect CDataBox::GetTitleRect() const {
  CRect r = m_rect;
  r.bottom = r.top + m_nTitleHeight;
  return r;
}

void CDataBox::UpdateRect() { text_stack::Place(m_texts, m_margin.GetL(), m_margin.GetT() + m_nTitleHeight, false); }

void CDataBox::Draw(CDC* pDC) {
  auto paint = [](HDC mem, const void* ctx) {
    const CDataBox* box = static_cast<const CDataBox*>(ctx);
    COLORREF frame = quote_gdi::Color(box->m_nFrameColor, RGB(128, 128, 128));
    CRect whole(0, 0, box->m_rect.Width(), box->m_rect.Height());
    ZYNS::DrawFrame(mem, &whole, frame);
    CDC mdc;
    mdc.Attach(mem);
    CRect strip = whole;
    strip.DeflateRect(1, 1);
    strip.bottom = strip.top + box->m_nTitleHeight;
    ZYNS::DrawMoveFlag(&mdc, strip, TRUE, frame, RGB(52, 52, 52), RGB(255, 255, 255), 8);
    for (ZYNS::CText* t : box->m_texts) t->Draw(&mdc);
    mdc.Detach();
  };
  text_stack::DrawOffscreen(pDC ? pDC->GetSafeHdc() : nullptr, m_rect, quote_gdi::Color(m_nBackColor, RGB(0, 0, 0)),
                            paint, this);
}

bool CDataBox::InTitle(CPoint screen) const {
  HWND owner = GetOwnerWnd();
  RECT wr{};
  if (!owner || !::GetWindowRect(owner, &wr)) return false;
  // The box's rectangle starts at the window's corner, so the screen point is made relative to it:
  // 530, 310 with the window at 500, 300 becomes 30, 10.
  CPoint p(screen.x - wr.left, screen.y - wr.top);
  return GetTitleRect().PtInRect(p) != FALSE;
}

int CDataBox::DoNcHitTestMessage(CPoint point, LRESULT* result) {
  if (!InTitle(point)) return 0;
  // Answering as a caption lets Windows drag a window that has no real one. It also makes mouse
  // messages over the strip arrive as the non-client kind that DoMouseMessage looks for.
  if (result) *result = HTCAPTION;
  return 1;
}

int CDataBox::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  if (message != WM_NCMOUSEMOVE && message != WM_NCLBUTTONDOWN) return 0;
  if (!InTitle(point)) return 0;
  HWND owner = GetOwnerWnd();
  // The window is created not to activate on a click, so the focus is set by hand.
  if (message == WM_NCLBUTTONDOWN && owner && ::GetFocus() != owner) ::SetFocus(owner);
  ZYNS::SetCursor(owner, ::LoadCursorA(nullptr, IDC_SIZEALL));
  return 1;
}

// ---- CBoxInfoWnd -----------------------------------------------------------------------------
CBoxInfoWnd::CBoxInfoWnd() {
  // The record is looked up first and added only when absent, so later windows find the same saved
  // position.
  m_pRectInfo = gdi_mgr.GetPopWindowRectInfo(kPopupRecord);
  if (!m_pRectInfo) m_pRectInfo = gdi_mgr.AddPopWindowRectInfo(kPopupRecord);
}

CBoxInfoWnd::~CBoxInfoWnd() {
  if (m_hWnd) Destroy();
  delete m_pDataBox;
  m_pDataBox = nullptr;
}

void CBoxInfoWnd::DoCreate() {
  ZYNS::CWindow::DoCreate();
  // Changed style bits of an existing window take effect on its frame only through the
  // SetWindowPos call with SWP_FRAMECHANGED below.
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  style &= ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, style);
  LONG ex = ::GetWindowLongA(m_hWnd, GWL_EXSTYLE);
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, ex | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetOwnerWnd(m_hWnd);
  delete m_pDataBox;
  m_pDataBox = new CDataBox;
  m_pDataBox->SetParent(this);
  if (::update_style) ZYNS::clibc_mgr.Subscribe(::update_style, m_hWnd);
}

void CBoxInfoWnd::DoDestroy() {
  if (IsVisible()) ::ShowWindow(m_hWnd, SW_HIDE);
  delete m_pDataBox;
  m_pDataBox = nullptr;
  if (::update_style) ZYNS::clibc_mgr.Unsubscribe(::update_style, m_hWnd);
  // The handle is forgotten only if it is this window's own, so another box shown since then stays
  // registered.
  if (g_hLastNotifyWnd == m_hNotifyWnd) g_hLastNotifyWnd = nullptr;
  ZYNS::CWindow::DoDestroy();
}

LRESULT CBoxInfoWnd::DoWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A message taken by HandMouseMessage still goes on to the switch and the base procedure; only
  // one taken by HandOtherMessage ends here.
  if (!HandMouseMessage(message, wParam, lParam, &result) &&
      HandOtherMessage(message, wParam, lParam, &result))
    return result;
  switch (message) {
    case WM_SIZE:
      if (m_pDataBox) {
        m_pDataBox->SetRect(CRect(0, 0, LOWORD(lParam), HIWORD(lParam)));
        m_pDataBox->UpdateRect();
      }
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOVE:
      // Only moves of the shown box by the user: not its creation, not its own placing.
      if (m_pRectInfo && !m_bPlacing && ::IsWindowVisible(hwnd)) m_pRectInfo->GetWindowRect(hwnd);
      break;
    default:
      // The second test matters while update_style is 0, which would otherwise match WM_NULL.
      if (message == ::update_style && message) ::InvalidateRect(hwnd, nullptr, FALSE);
      break;
  }
  return ZYNS::CWindow::DoWndProc(hwnd, message, wParam, lParam);
}

LRESULT CBoxInfoWnd::DoPaint(HDC hdc) {
  CDC dc;
  dc.Attach(hdc);
  if (m_pDataBox) m_pDataBox->Draw(&dc);
  dc.Detach();
  return 1;
}

void CBoxInfoWnd::ShowBox(BOOL show, int x, int y) {
  if (!m_hWnd) return;
  if (!show) {
    if (IsVisible()) ::ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  // Only the corner is taken from the record; the size stays the window's own.
  if (m_pRectInfo && m_pRectInfo->IsRectValid()) {
    CRect saved = m_pRectInfo->GetRect();
    x = saved.left;
    y = saved.top;
  }
  // SetWindowPos sends WM_MOVE before it returns, so the flag is up for exactly that message and
  // the placing is not recorded as a move by the user.
  m_bPlacing = true;
  ::SetWindowPos(m_hWnd, nullptr, x, y, m_nWidth, m_nHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
  m_bPlacing = false;
  // The remembered window may be gone by now, hence IsWindow. A box shown again for the same
  // notify window sends nothing, as it would otherwise ask to hide itself.
  if (g_hLastNotifyWnd && ::IsWindow(g_hLastNotifyWnd) && g_hLastNotifyWnd != m_hNotifyWnd && hide_info_box)
    ::SendMessageA(g_hLastNotifyWnd, hide_info_box, 0, 0);
  g_hLastNotifyWnd = m_hNotifyWnd;
}
