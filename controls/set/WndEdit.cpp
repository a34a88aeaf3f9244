#include "WndEdit.h"

#include <vector>

#include "DrawFunc.h"
#include "GlobalMsg.h"
#include "MDC.h"
#include "PrimitiveButton.h"
#include "ProcessHelper.h"
#include "StateImage.h"

namespace ZYNS {

namespace {
const char kEditProp[] = "EditProcData";
const UINT kEditId = 1000;
}  // namespace

IMPLEMENT_DYNAMIC(CWndEdit, CWnd)

BEGIN_MESSAGE_MAP(CWndEdit, CWnd)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_USER + 1, OnShowEdit)
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

CWndEdit::CWndEdit() { RegisterCtrlClass(); }

// The inner edit is released first: its hook must not outlive the object it points to.
CWndEdit::~CWndEdit() { CWndEdit::Release(); }

void CWndEdit::RegisterCtrlClass() {
  const char* name = "WndEdit";  // GetClassNameA is virtual: a constructor sees the base's name
  WNDCLASSA existing{};
  HINSTANCE inst = AfxGetInstanceHandle();
  // A second object finds the class already there: that is no failure.
  if (::GetClassInfoA(inst, name, &existing)) return;
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = inst;
  wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = name;
  if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) AfxThrowResourceException();
}

BOOL CWndEdit::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context) {
  BOOL ok = CWnd::Create(className, windowName, style, rect, parent, id, context);
  if (ok) InitCtrl();
  return ok;
}

int CWndEdit::InitCtrl() {
  if (!::IsWindow(m_hWnd)) return 0;
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  ::SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~WS_BORDER) | 0x10100);
  if (!m_pEdit) m_pEdit = DoCreateEditCtrl();
  if (!m_pEdit) return 0;
  if (!::IsWindow(m_pEdit->m_hWnd)) {
    if (!m_pEdit->Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), this, kEditId)) return 0;
    if (m_pFont && m_pFont->GetFont()) m_pEdit->SendMessage(WM_SETFONT, (WPARAM)m_pFont->GetFont(), 0);
  }
  if (!::GetPropA(m_pEdit->m_hWnd, kEditProp)) {
    m_pfnOldEditProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(m_pEdit->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndEdit::EditProc)));
    ::SetPropA(m_pEdit->m_hWnd, kEditProp, reinterpret_cast<HANDLE>(this));
  }
  ReSize();
  return 1;
}

void CWndEdit::SetFont(CFontProperty* font) {
  m_pFont = font;
  if (m_pEdit && ::IsWindow(m_pEdit->m_hWnd) && m_pFont && m_pFont->GetFont()) {
    m_pEdit->SendMessage(WM_SETFONT, (WPARAM)m_pFont->GetFont(), FALSE);
    ReSize();
  }
}

void CWndEdit::GetWindowTextA(CString& text) const {
  if (m_pEdit && ::IsWindow(m_pEdit->m_hWnd)) m_pEdit->GetWindowText(text);
}

void CWndEdit::SetWindowTextA(LPCTSTR text) {
  if (!m_pEdit || !::IsWindow(m_pEdit->m_hWnd)) return;
  m_pEdit->SetWindowText(text);
  CheckShowEdit();
}

void CWndEdit::GetClientRectEx(CRect& rect) const {
  GetClientRect(&rect);
  rect.DeflateRect(m_nBorder, m_nBorder);
}

void CWndEdit::GetEditRect(CRect& rect) const {
  rect.SetRectEmpty();
  if (!m_pEdit || !::IsWindow(m_pEdit->m_hWnd)) return;
  m_pEdit->GetWindowRect(&rect);
  ScreenToClient(&rect);
}

int CWndEdit::IsEditFocus() const {
  return m_pEdit && ::IsWindow(m_pEdit->m_hWnd) && ::GetFocus() == m_pEdit->m_hWnd ? 1 : 0;
}

void CWndEdit::ShowEdit(int show, int focus) {
  if (!m_pEdit || !::IsWindow(m_pEdit->m_hWnd)) return;
  if ((m_pEdit->IsWindowVisible() != FALSE) != (show != 0)) m_pEdit->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (show && focus && ::GetFocus() != m_pEdit->m_hWnd) m_pEdit->SetFocus();
}

void CWndEdit::CheckShowEdit() {
  if (!m_pEdit || !::IsWindow(m_pEdit->m_hWnd)) return;
  ShowEdit(m_pEdit->GetWindowTextLength() > 0, 0);
}

void CWndEdit::ReSize() { LayoutEdit(m_margin); }

void CWndEdit::LayoutEdit(const CMargin& margin) {
  if (!m_pEdit || !::IsWindow(m_pEdit->m_hWnd) || !m_pFont || !m_pFont->GetFont()) return;
  CRect r;
  GetClientRectEx(r);
  int h = GetFontHeight(m_pFont->GetFont());
  int top = r.top + (r.Height() - h) / 2;
  m_pEdit->MoveWindow(r.left + margin.GetL(), top, r.Width() - margin.GetL() - margin.GetR(), h, TRUE);
}

void CWndEdit::ReleaseEditProc() {
  if (!m_pEdit || !::IsWindow(m_pEdit->m_hWnd)) return;
  if (m_pfnOldEditProc)
    ::SetWindowLongPtrA(m_pEdit->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOldEditProc));
  ::RemovePropA(m_pEdit->m_hWnd, kEditProp);
  m_pfnOldEditProc = nullptr;
}

void CWndEdit::Release() {
  if (!m_pEdit) return;
  if (::IsWindow(m_pEdit->m_hWnd)) {
    ReleaseEditProc();
    m_pEdit->DestroyWindow();
  }
  if (!DoDelEditCtrl(m_pEdit)) delete m_pEdit;
  m_pEdit = nullptr;
}

LRESULT CALLBACK CWndEdit::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CWndEdit*>(::GetPropA(hwnd, kEditProp));
  if (!self) return 0;
  WNDPROC old = self->m_pfnOldEditProc;
  if (message == WM_KILLFOCUS) {
    self->CheckShowEdit();
    self->Invalidate(FALSE);
  } else if (message == WM_SETFOCUS) {
    self->Invalidate(FALSE);
  }
  return old ? ::CallWindowProcA(old, hwnd, message, wParam, lParam) : 0;
}

void CWndEdit::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CMDC mem(m_hWnd, rc.Width(), rc.Height());
  if (!mem.GetDC()) return;
  DoPaint(CDC::FromHandle(mem.GetDC()), rc);
  mem.BitBlt(dc.GetSafeHdc(), rc);
}

void CWndEdit::DoPaint(CDC* dc, const CRect& rect) {
  HDC hdc = dc->GetSafeHdc();
  if (m_pBackImage && m_pBackImage->GetBitmap()) {
    RECT behind;
    CWnd* parent = GetParent();
    if (parent && GetWindowRectEx(m_hWnd, parent->m_hWnd, behind)) {
      HBITMAP bmp = m_pBackImage->GetBitmap();
      AlphaBlendEx(hdc, rect.left, rect.top, rect.Width(), rect.Height(), &bmp, behind.left, behind.top,
                   behind.right - behind.left, behind.bottom - behind.top, 255);
    }
  }
  CRect inner;
  GetClientRectEx(inner);
  if (m_pBack) dc->FillSolidRect(&inner, m_pBack->GetColor());
  CColorProperty* frame = IsEditFocus() ? m_pFocusFrameColor : m_pFrameColor;
  if (frame) {
    CRect f = inner;
    f.InflateRect(1, 1);
    HBRUSH b = ::CreateSolidBrush(frame->GetColor());
    ::FrameRect(hdc, &f, b);
    ::DeleteObject(b);
  }
  if (!m_strHelpText.IsEmpty()) {
    CRect er;
    GetEditRect(er);
    HFONT font = m_pFont ? m_pFont->GetFont() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    COLORREF colour = m_pHelpColor ? m_pHelpColor->GetColor() : ::GetSysColor(COLOR_GRAYTEXT);
    // DT_VCENTER alone: without DT_SINGLELINE the text stays at the top
    ZYNS::DrawTextA(hdc, m_strHelpText, &er, colour, font, DT_VCENTER);
  }
}

void CWndEdit::OnSetFocus(CWnd* pOldWnd) {
  CWnd::OnSetFocus(pOldWnd);
  ShowEdit(1, 1);
}

void CWndEdit::OnLButtonDown(UINT flags, CPoint point) {
  ShowEdit(1, 1);
  CWnd::OnLButtonDown(flags, point);
}

LRESULT CWndEdit::OnShowEdit(WPARAM wParam, LPARAM) {
  ShowEdit((int)wParam, 1);
  return 0;
}

void CWndEdit::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  ReSize();
}

LRESULT CWndEdit::OnSetFont(WPARAM, LPARAM) { return Default(); }

void CWndEdit::OnDestroy() { CWnd::OnDestroy(); }

HBRUSH CWndEdit::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor != CTLCOLOR_EDIT) return brush;
  if (m_pTextColor) pDC->SetTextColor(m_pTextColor->GetColor());
  if (m_pBack) {
    pDC->SetBkColor(m_pBack->GetColor());
    if (m_pBack->GetBrush()) brush = m_pBack->GetBrush();
  }
  return brush;
}

// ---- CBtnEdit -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CBtnEdit, CWndEdit)

BEGIN_MESSAGE_MAP(CBtnEdit, CWndEdit)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(::button_click, OnEBtnClicked)
END_MESSAGE_MAP()

CBtnEdit::CBtnEdit() = default;

CBtnEdit::~CBtnEdit() { DeleteButtons(); }

int CBtnEdit::InitCtrl() {
  int ok = CWndEdit::InitCtrl();
  if (!::IsWindow(m_hWnd)) return ok;
  SetOwnerWnd(m_hWnd);
  if (m_nBtnFlags & 1) CreateBtn(0);
  if (m_nBtnFlags & 2) CreateBtn(1);
  ReSize();
  return ok;
}

CImageButton* CBtnEdit::CreateBtn(int id, int) {
  if (GetBtn(id)) return nullptr;
  CImageButton* b = CImageButton::New();
  if (!b) return nullptr;
  b->SetParent(static_cast<CPrimitive*>(this));
  b->SetId(id);
  b->SetTipsStyle(0);
  return b;
}

CImageButton* CBtnEdit::GetBtn(int id) { return dynamic_cast<CImageButton*>(GetChild(id)); }

void CBtnEdit::DeleteButtons() {
  DeleteChildPrimitives(*this);
}

void CBtnEdit::SetBtnImage(int id, CImageProperty* image) {
  CImageButton* b = GetBtn(id);
  if (!b) return;
  b->SetIcon(image);
  CRect cell;
  if (image && image->GetImage() && image->GetImage()->GetRect(0, cell))
    b->SetRect(CRect(0, 0, cell.Width(), cell.Height()));
}

void CBtnEdit::SetBack(CColorProperty* back) {
  for (int id : {0, 1})
    if (CImageButton* b = GetBtn(id)) b->SetBackColor(back);
  CWndEdit::SetBack(back);
}

void CBtnEdit::ReSize() {
  CRect r;
  GetClientRectEx(r);
  CMargin m = m_margin;
  int l = m.GetL(), rr = m.GetR();
  if (CImageButton* b = (m_nBtnFlags & 1) ? GetBtn(0) : nullptr) {
    CRect br = b->GetRect();
    int w = br.Width(), h = br.Height();
    // in the inner rectangle, so that the inner edit lies 5 pixels from each button
    b->SetRect(CRect(CPoint(r.left + m.GetL(), r.top + (r.Height() - h) / 2), CSize(w, h)));
    l += w + 5;
  }
  if (CImageButton* b = (m_nBtnFlags & 2) ? GetBtn(1) : nullptr) {
    CRect br = b->GetRect();
    int w = br.Width(), h = br.Height();
    b->SetRect(CRect(CPoint(r.right - m.GetR() - w, r.top + (r.Height() - h) / 2), CSize(w, h)));
    rr += w + 5;
  }
  LayoutEdit(CMargin(l, m.GetT(), rr, m.GetB()));
}

void CBtnEdit::DoPaint(CDC* dc, const CRect& rect) {
  CWndEdit::DoPaint(dc, rect);
  DrawView(dc);
  if ((m_nBtnFlags & 2) && m_pFrameColor) {
    CRect er;
    GetEditRect(er);
    CRect line(er.right + 1, rect.top, er.right + 2, rect.bottom);
    dc->FillSolidRect(&line, m_pFrameColor->GetColor());
  }
}

LRESULT CBtnEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT ignored = 0;
  HandMouseMessage(message, wParam, lParam, &ignored);
  return CWndEdit::WindowProc(message, wParam, lParam);
}

void CBtnEdit::OnSize(UINT type, int cx, int cy) {
  CWndEdit::OnSize(type, cx, cy);
  ReSize();
}

void CBtnEdit::OnDestroy() {
  DeleteButtons();
  CWndEdit::OnDestroy();
}

LRESULT CBtnEdit::OnEBtnClicked(WPARAM wParam, LPARAM) {
  const int kind = HIWORD(wParam);
  if (LOWORD(wParam) == 1 && (kind == 0 || kind == 5)) DoClickBtn(1);
  return 0;
}

}  // namespace ZYNS
