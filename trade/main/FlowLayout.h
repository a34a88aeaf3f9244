// The layout the orders and pre-order lists share: the list at the left, three buttons stacked
// in a column at the right, and the filter bar in a band under the list while the list shows
// no horizontal scroll bar of its own.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

namespace ZYNS {
class CCustomListCtrl;
}

namespace flow_layout {

// The list, the three buttons (top to bottom; the last takes the rounding rest), then the band.
void Layout(CWnd& dlg, ZYNS::CCustomListCtrl& list, CWnd* const (&buttons)[3], CWnd& bar, int buttonWidth, int gap);
// The band only: the list shortened by the bar's height, the bar under it.
void PlaceBar(CWnd& dlg, ZYNS::CCustomListCtrl& list, CWnd& bar, int buttonWidth, int gap);

}  // namespace flow_layout
