/*
 * Lays borrowed child windows in a row and turns their commands into messages for a target.
 * WM_SIZE drives PlaceChildren; OnCommand sends the command ID synchronously as the message
 * number, with zero parameters. Children and target are plain pointers, so the CWnd objects must
 * outlive their use here.
 */
#include "ScrollPanelDlg.h"

#include "DialogTemplates.h"
#include "GDIMgr.h"

void CScrollPanelDlg::RegisterTemplate() {
  static const bool done = (trade_ui::AddPanelTemplate(IDD, 323, 31), true);
  (void)done;
}

BEGIN_MESSAGE_MAP(CScrollPanelDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CScrollPanelDlg::CScrollPanelDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  RegisterTemplate();
}

BOOL CScrollPanelDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && m_pTarget && ::IsWindow(m_pTarget->m_hWnd)) {
    m_pTarget->SetFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(pMsg);
}

BOOL CScrollPanelDlg::OnCommand(WPARAM wParam, LPARAM) {
  // TRUE comes back even without a live target, so the command ends here and the base dialog never
  // handles it.
  if (m_pTarget && ::IsWindow(m_pTarget->m_hWnd)) m_pTarget->SendMessage(LOWORD(wParam), 0, 0);
  return TRUE;
}

void CScrollPanelDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  PlaceChildren();
}

void CScrollPanelDlg::PlaceChildren() {
  CRect c;
  GetClientRect(&c);
  int x = 5;
  // A null or destroyed child takes up no room. Widths 60 and 40 land at x 5 and 70, and the next
  // child at 115.
  for (CWnd* child : m_children) {
    if (!child || !::IsWindow(child->m_hWnd)) continue;
    CRect r;
    child->GetWindowRect(&r);
    child->MoveWindow(x, c.top + 1, r.Width(), c.Height() - 2);
    x += r.Width() + 5;
  }
}

void CScrollPanelDlg::DoUpdateGDI() {
  if (const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(13)) SetChildFont(f->GetFont(), m_hWnd);
  CBaseDialog::DoUpdateGDI();
}
