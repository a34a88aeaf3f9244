// Test support: the paint of a pane window hosting a quote page, as the main program's panes
// paint: the page draws into the paint's memory picture, which then goes to the window.
#pragma once
#include <PrimitiveHandle.h>
#include <ShowView.h>

namespace qtest {

inline void PaintPage(HWND h, CDataShowViewInterface* page) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  {
    ZYNS::CPrimitiveDC mem(h);
    page->DrawView(mem.GetDcPtr());
    mem.BitBlt(dc, h);
  }
  ::EndPaint(h, &ps);
}

}  // namespace qtest
