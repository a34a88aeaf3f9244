// A memory canvas for the chart element tests: a black bitmap with pixel probes.
#pragma once
#include <windows.h>
#include <plat/afxgdi.h>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "MDC.h"
#include "host_fixture.h"

namespace frame_test {

struct Canvas {
  Canvas(int w, int h) : mdc(nullptr, w, h), width(w), height(h) {
    mdc.FillSolidMemDC(RGB(0, 0, 0));
    dc.Attach(mdc.GetDC());
  }
  ~Canvas() { dc.Detach(); }
  COLORREF At(int x, int y) const { return ::GetPixel(mdc.GetDC(), x, y) & 0xFFFFFF; }
  // Pixels that are not black inside [l, r) x [t, b).
  int Ink(int l, int t, int r, int b) const {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if (At(x, y) != 0) ++n;
    return n;
  }
  int Count(COLORREF c, int l, int t, int r, int b) const {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if (At(x, y) == (c & 0xFFFFFF)) ++n;
    return n;
  }
  ZYNS::CMDC mdc;
  CDC dc;
  int width, height;
};

inline void LoadTheme() { host_test::LoadShippedTheme(); }
inline COLORREF Color(int i) { return ZYNS::gdi_mgr.GetColorProperty(i)->GetColor() & 0xFFFFFF; }
inline COLORREF LineColor(int i) { return ZYNS::gdi_mgr.GetLineProperty(i)->GetColor() & 0xFFFFFF; }
inline int FontHeight(int i) { return ZYNS::GetFontHeight(ZYNS::gdi_mgr.GetFontProperty(i)->GetFont()); }

}  // namespace frame_test
