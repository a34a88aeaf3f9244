// The layout the orders and pre-order lists share: the list at the left, three buttons stacked
// in a column at the right, and the filter bar in a band under the list while the list shows
// no horizontal scroll bar of its own.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

class CAutoAdjustScrollCtrlBaseDlg;

namespace flow_layout {

// The three buttons (top to bottom; the last takes the rounding rest), then the list and its
// band left of them (the dialog's AdjustScrollCtrl, which later corner moves repeat).
void Layout(CAutoAdjustScrollCtrlBaseDlg& dlg, CWnd* const (&buttons)[3], int buttonWidth, int gap);

}  // namespace flow_layout
