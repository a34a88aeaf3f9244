// Helpers of the report tests: the fixture answers, a white memory surface, and printing a report
// manager's pages to the layer's PDF printer as the print view does it.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/winspool.h>

#include <fstream>
#include <sstream>
#include <string>

#include "DeliveryTrans.h"
#include "HttpComm.h"
#include "ReportMgr.h"
#include "TransCodec.h"
#include "plat/textconv.h"

namespace reporttest {

// The fixture file (UTF-8) as the GBK text the HTTP layer hands to the packet.
inline std::string FixtureText(const char* name) {
  std::ifstream f(std::string(ZY_SOURCE_DIR) + "/trade/query/tests/fixtures/" + name);
  std::stringstream s;
  s << f.rdbuf();
  return plat::utf8_to_gbk(s.str());
}
inline Rsp600701 Statement(const char* name) {
  CRspJsonPacket pkt;
  pkt.Decode(FixtureText(name).c_str());
  Rsp600701 rsp;
  JsonToStruct(rsp, pkt);
  return rsp;
}
inline RspNode Bill(const char* name) {
  CRspJsonPacket pkt;
  pkt.Decode(FixtureText(name).c_str());
  RspNode rsp;
  JsonToStruct(rsp, pkt);
  return rsp;
}

// A white 32-bit surface with a black pen.
struct Surface {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  CDC* cdc;
  int w, h;
  Surface(int width, int height) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SetBkMode(dc, TRANSPARENT);
    cdc = CDC::FromHandle(dc);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  bool Ink(int x, int y) const { return (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF; }
  int InkIn(const CRect& r) const {
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, h); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, w); ++x) n += Ink(x, y);
    return n;
  }
  bool AnyInk(const CRect& r) const { return InkIn(r) > 0; }
};

// The print view's begin-printing steps on the given page: page size, scale against the
// screen, the measuring draw on a screen DC, the page calculation. Answers the page count.
inline int Layout(CReportMgr& mgr, CPrintInfo& info, int pageWidth, int pageHeight) {
  mgr.SetPrintMode(1);
  mgr.SetPageSize(pageWidth, pageHeight);
  mgr.SetScaleX(static_cast<double>(pageWidth) / ::GetSystemMetrics(SM_CXSCREEN));
  mgr.SetScaleY(static_cast<double>(pageHeight) / ::GetSystemMetrics(SM_CYSCREEN));
  mgr.SetPageCount(1);
  info.m_nCurPage = 1;
  HDC screen = ::GetDC(nullptr);
  mgr.Draw(CDC::FromHandle(screen), &info);
  ::ReleaseDC(nullptr, screen);
  int height = mgr.GetContentHeight();
  mgr.CalcPageLayout(&info, height);
  return static_cast<int>(info.GetMaxPage());
}

// Prints every page of the report to the PDF printer (A4, 600 dpi); the output's path, or ""
// when a step failed.
inline std::string PrintToPdf(CReportMgr& mgr, const char* document, int* pages = nullptr) {
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  HDC dc = CreateDCA("WINSPOOL", nullptr, nullptr, &dm);
  if (!dc) return "";
  CDC* cdc = CDC::FromHandle(dc);
  CPrintInfo info;
  const int n = Layout(mgr, info, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  if (pages) *pages = n;
  DOCINFOA di{sizeof di, document, nullptr, nullptr, 0};
  bool ok = StartDocA(dc, &di) > 0;
  for (int p = 1; ok && p <= n; ++p) {
    info.m_nCurPage = static_cast<UINT>(p);
    ok = StartPage(dc) > 0;
    if (ok) mgr.Draw(cdc, &info);
    ok = ok && EndPage(dc) > 0;
  }
  ok = ok && EndDoc(dc) > 0;
  DeleteDC(dc);
  return ok ? plat::print_last_output() : "";
}

}  // namespace reporttest
