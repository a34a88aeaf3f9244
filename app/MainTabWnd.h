// The navigation tab bar: one image tab strip (label record 0 of the tab file) whose
// notifications go to the main dialog, and a separator line on its right edge. UI thread.
#pragma once
#include "ClientWnd.h"
#include "Label.h"
#include "PrimitiveHandle.h"

class CMainTabWnd : public CClientWnd, public ZYNS::CPrimitiveHandle {
 public:
  CMainTabWnd();
  ~CMainTabWnd() override;

  // Never null after construction.
  ZYNS::CImgLabel* GetLabel() { return m_pLabel; }
  HWND GetWnd() override { return m_hWnd; }
  // Line record of the separator on the right edge.
  static constexpr int kSeparatorLine = 15;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  ZYNS::CImgLabel* m_pLabel;
};
