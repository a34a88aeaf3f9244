#include "FlowLayout.h"

#include <algorithm>

#include "CustomListCtrl.h"

namespace flow_layout {

void Layout(CWnd& dlg, ZYNS::CCustomListCtrl& list, CWnd* const (&buttons)[3], CWnd& bar, int buttonWidth, int gap) {
  CRect c;
  dlg.GetClientRect(&c);
  const int w = c.Width(), h = c.Height(), third = h / 3;
  if (::IsWindow(list.m_hWnd)) list.MoveWindow(0, 0, std::max(0, w - buttonWidth - gap), h);
  for (int i = 0; i < 3; ++i)
    if (buttons[i] && ::IsWindow(buttons[i]->m_hWnd))
      buttons[i]->MoveWindow(w - buttonWidth, i * third, buttonWidth, i == 2 ? third + h % 3 : third);
  PlaceBar(dlg, list, bar, buttonWidth, gap);
}

void PlaceBar(CWnd& dlg, ZYNS::CCustomListCtrl& list, CWnd& bar, int buttonWidth, int gap) {
  CRect c;
  dlg.GetClientRect(&c);
  const int w = std::max(0, c.Width() - buttonWidth - gap);
  if (!::IsWindow(list.m_hWnd)) return;
  int band = 0;
  if (::IsWindow(bar.m_hWnd)) {
    band = list.GetHScrollHeight();
    if (!(list.GetStyle() & WS_HSCROLL)) bar.MoveWindow(0, c.bottom - band, w, band);
  }
  list.MoveWindow(0, 0, w, c.Height() - band);
}

}  // namespace flow_layout
