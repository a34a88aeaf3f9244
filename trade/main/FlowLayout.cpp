#include "FlowLayout.h"

#include "ListBaseDlg.h"

namespace flow_layout {

void Layout(CAutoAdjustScrollCtrlBaseDlg& dlg, CWnd* const (&buttons)[3], int buttonWidth, int gap) {
  CRect c;
  dlg.GetClientRect(&c);
  const int w = c.Width(), h = c.Height(), third = h / 3;
  for (int i = 0; i < 3; ++i)
    if (buttons[i] && ::IsWindow(buttons[i]->m_hWnd))
      buttons[i]->MoveWindow(w - buttonWidth, i * third, buttonWidth, i == 2 ? third + h % 3 : third);
  dlg.SetRightReserve(buttonWidth + gap);
  dlg.AdjustScrollCtrl();
}

}  // namespace flow_layout
