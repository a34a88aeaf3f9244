#include "VerCodeCtrl.h"

#include <string.h>
#include <time.h>

#include "OskScramble.h"

namespace ZYNS {

const char CVerCodeCtrl::kCharSet[35] = "0123456789abcdefghijkmnpqrstuvwxyz";

IMPLEMENT_DYNAMIC(CVerCodeCtrl, CStatic)

BEGIN_MESSAGE_MAP(CVerCodeCtrl, CStatic)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_CONTROL_REFLECT(STN_CLICKED, OnStnClicked)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVerCodeCtrl::CVerCodeCtrl() = default;
CVerCodeCtrl::~CVerCodeCtrl() = default;

void CVerCodeCtrl::Init(bool show, int mode, int length) {
  if (::IsWindow(m_hWnd)) ::SetWindowTextA(m_hWnd, "");
  m_nMode = mode;
  m_nLength = length;
  RefreshFont();
  CreateRandomCode();
  RefreshBackgroundPixel();
  if (::IsWindow(m_hWnd)) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CVerCodeCtrl::RefreshVerificationCode(bool draw) {
  CreateRandomCode();
  RefreshBackgroundPixel();
  if (draw) DrawControl(nullptr);
}

bool CVerCodeCtrl::IsVerCodeCorrect(const CString& text, int caseSensitive) const {
  if (text.GetLength() != m_strCode.GetLength()) return false;
  const char* a = text;
  const char* b = m_strCode;
  for (int i = 0; i < m_strCode.GetLength(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 0x80) return false;  // the code is ASCII
    if (!caseSensitive) {
      if (x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
    }
    if (x != y) return false;
  }
  return true;
}

void CVerCodeCtrl::CreateRandomCode() {
  OskSrand((unsigned)time(nullptr));
  m_strCode.Empty();
  for (int i = 0; i < m_nLength; ++i) {
    int r = OskRand();
    switch (m_nMode) {
      case em_digits: m_strCode += kCharSet[r % 10]; break;
      case em_letters: m_strCode += kCharSet[10 + r % 24]; break;
      case em_mixed: m_strCode += kCharSet[r % 34]; break;
      default: break;
    }
  }
}

void CVerCodeCtrl::RefreshBackgroundPixel() {
  CRect rc(0, 0, 0, 0);
  if (::IsWindow(m_hWnd)) GetClientRect(&rc);
  int w = rc.Width() > 0 ? rc.Width() : 0, h = rc.Height() > 0 ? rc.Height() : 0;
  m_vPixel.assign((size_t)w * h, m_crBack);
  m_bmpHeader = BITMAPINFOHEADER{};
  m_bmpHeader.biSize = sizeof(BITMAPINFOHEADER);
  m_bmpHeader.biWidth = w;
  m_bmpHeader.biHeight = h;  // bottom-up
  m_bmpHeader.biPlanes = 1;
  m_bmpHeader.biBitCount = 32;
  m_bmpHeader.biCompression = BI_RGB;
  OskSrand((unsigned)time(nullptr));
  DWORD colours[10];
  for (DWORD& c : colours) {
    DWORD top = (DWORD)(OskRand() % 255), blue = (DWORD)(OskRand() % 255);
    DWORD green = (DWORD)(OskRand() % 255), red = (DWORD)(OskRand() % 255);
    c = (top << 24) | (red << 16) | (green << 8) | blue;
  }
  for (size_t i = 0; i < m_vPixel.size(); i += (size_t)(OskRand() % 5)) m_vPixel[i] = colours[OskRand() % 9];
}

void CVerCodeCtrl::RefreshFont() {
  CRect rc(0, 0, 0, 0);
  if (::IsWindow(m_hWnd)) GetClientRect(&rc);
  memset(&m_logFont, 0, sizeof m_logFont);
  m_logFont.lfHeight = rc.Height() - 10;
  m_logFont.lfWidth = (LONG)(0.7 * m_logFont.lfHeight);
  strcpy(m_logFont.lfFaceName, "新宋体");
}

void CVerCodeCtrl::DrawControl(HDC target) {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  HDC wnd = target ? target : ::GetDC(m_hWnd);
  HDC mem = ::CreateCompatibleDC(wnd);
  HBITMAP bmp = ::CreateCompatibleBitmap(wnd, rc.Width(), rc.Height());
  HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
  if (m_bmpHeader.biWidth == rc.Width() && m_bmpHeader.biHeight == rc.Height()) {
    BITMAPINFO bi{};
    bi.bmiHeader = m_bmpHeader;
    ::SetDIBits(mem, bmp, 0, (UINT)rc.Height(), m_vPixel.data(), &bi, DIB_RGB_COLORS);
  }
  HFONT made = m_hFont ? nullptr : ::CreateFontIndirectA(&m_logFont);
  HGDIOBJ oldFont = ::SelectObject(mem, m_hFont ? m_hFont : made);
  ::SetBkMode(mem, TRANSPARENT);
  ::SetTextColor(mem, m_crText);
  ::DrawTextA(mem, m_strCode, m_strCode.GetLength(), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::BitBlt(wnd, 0, 0, rc.Width(), rc.Height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, oldFont);
  if (made) ::DeleteObject(made);
  ::SelectObject(mem, oldBmp);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  if (!target) ::ReleaseDC(m_hWnd, wnd);
}

int CVerCodeCtrl::OnCreate(LPCREATESTRUCT cs) {
  int r = CStatic::OnCreate(cs);
  Init(false, em_mixed, 4);
  return r;
}

void CVerCodeCtrl::OnSize(UINT type, int cx, int cy) {
  CStatic::OnSize(type, cx, cy);
  RefreshBackgroundPixel();
  RefreshFont();
}

void CVerCodeCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  DrawControl(dc);
  ::EndPaint(m_hWnd, &ps);
}

void CVerCodeCtrl::OnTimer(UINT_PTR id) {
  RefreshVerificationCode(true);
  CStatic::OnTimer(id);
}

void CVerCodeCtrl::OnStnClicked() { RefreshVerificationCode(true); }

void CVerCodeCtrl::OnDestroy() { CStatic::OnDestroy(); }

}  // namespace ZYNS
