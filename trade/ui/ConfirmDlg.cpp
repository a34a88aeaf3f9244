/*
 * Lays out two dialogs around a wrapping text window and handles their buttons. Both follow one
 * order: the text window is filled and measured, the dialog takes its height from that, and then
 * the buttons are placed against the new bottom edge. Text may be set before the window exists; it
 * is then kept in members and applied by OnInitDialog.
 */
#include "ConfirmDlg.h"

#include <cstdio>

#include "DialogTemplates.h"
#include "GDIMgr.h"
#include "TipsHandler.h"

using namespace trade_ui;

namespace {
HFONT DefaultFont() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
  return f ? f->GetFont() : nullptr;
}

// Creates the text window over the dialog's client area, or lays it out there again.
void ShowTextWnd(CWnd& dlg, CAutoWrapTipsWnd& wnd, const std::string& text) {
  // The text is set before the window is created or laid out, so both paths work with the new
  // text.
  wnd.SetText(text);
  CRect client;
  dlg.CWnd::GetClientRect(&client);
  if (::IsWindow(wnd.m_hWnd))
    wnd.Layout(&client);
  else
    wnd.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, client, &dlg, IDC_TIPS_TEXT);
}

// The dialog's window height becomes the text's needed height plus 100.
void FitHeight(CWnd& dlg, const CAutoWrapTipsWnd& wnd) {
  // Keeps the dialog's width and position: a needed text height of 60 gives a window 160 high.
  CRect wr;
  dlg.GetWindowRect(&wr);
  dlg.SetWindowPos(nullptr, 0, 0, wr.Width(), wnd.GetNeedRect().Height() + 100, SWP_NOMOVE | SWP_NOZORDER);
}

// Places a control with its size at x (from the left; negative: its right edge that far
// left of the client's right edge), 10 pixels above the client's bottom. Its width.
int PlaceAtBottom(CWnd& dlg, UINT id, int x) {
  // A missing control counts as width 0, so callers can go on placing the others.
  HWND ctl = ::GetDlgItem(dlg.m_hWnd, id);
  if (!ctl) return 0;
  CRect client, r;
  dlg.CWnd::GetClientRect(&client);
  ::GetWindowRect(ctl, &r);
  // For a client width of 300, x = -10 and a button 80 wide, the left edge is 300 - 10 - 80 = 210.
  const int left = x < 0 ? client.right + x - r.Width() : x;
  ::SetWindowPos(ctl, nullptr, left, client.bottom - 10 - r.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return r.Width();
}

void SetDialogChildren(ZYNS::CBaseDialog& dlg, std::initializer_list<std::pair<ZYNS::CTextBtn*, UINT>> buttons) {
  for (auto& [btn, id] : buttons) btn->SubclassDlgItem(id, &dlg);
  dlg.SetChildFont(DefaultFont(), dlg.m_hWnd);
  dlg.SubClassChildCtrl(dlg.m_hWnd);
}
}  // namespace

// ---- CConfirmDlg -----------------------------------------------------------------------------

CConfirmDlg::CConfirmDlg(CWnd* pParent, int mode) : CBaseDialog(IDD_CONFIRM, pParent, 3), m_nMode(mode) {
  AddDialogTemplates();
}

void CConfirmDlg::SetInfo(const std::string& caption, const std::string& text) {
  m_strCaption = caption;
  m_strText = text;
  if (::IsWindow(m_hWnd)) ApplyInfo();
}

BOOL CConfirmDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_chkRemind.SubclassDlgItem(IDC_REMIND, this);
  SetDialogChildren(*this, {{&m_btnOk, IDOK}, {&m_btnCancel, IDCANCEL}});
  ApplyInfo();
  return TRUE;
}

void CConfirmDlg::ApplyInfo() {
  // Needs both strings; with either one empty, the caption, text and layout stay as they are.
  if (!m_strCaption.empty() && !m_strText.empty()) {
    SetWindowText(m_strCaption.c_str());
    ShowTextWnd(*this, m_wndTips, m_strText);
    FitHeight(*this, m_wndTips);
    LayoutButtons();
  }
  if (m_nMode == 0) m_chkRemind.ShowWindow(SW_HIDE);
}

void CConfirmDlg::LayoutButtons() {
  int x = -10;
  // Works from right to left with a gap of 10. If Cancel is 80 wide, x goes from -10 to -100, so
  // the right edge of OK lies 100 pixels from the client's right edge.
  for (UINT id : {(UINT)IDCANCEL, (UINT)IDOK, (UINT)IDC_REMIND}) x -= PlaceAtBottom(*this, id, x) + 10;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CConfirmDlg::OnOK() {
  // A hidden check box stays unticked unless code sets it, so mode 0 normally gives 1. Cancelling
  // does not pass here and leaves the member as it was.
  m_bRemindNextTime = m_chkRemind.GetSafeHwnd() && m_chkRemind.GetCheck() == BST_CHECKED ? 0 : 1;
  CBaseDialog::OnOK();
}

// ---- CTipsDlg --------------------------------------------------------------------------------

CTipsDlg::CTipsDlg(CWnd* pParent) : CBaseDialog(IDD_TIPS, pParent, 3) { AddDialogTemplates(); }

void CTipsDlg::ShowTip(int n) {
  ResultTip tip;
  // Resets the tip after a failed lookup so that no partly filled text is shown.
  if (!gTipsHandler.GetTip(n, tip)) tip = ResultTip();
  char caption[512];
  snprintf(caption, sizeof caption, "(%d/%d)%s", n + 1, gTipsHandler.GetCount(), tip.strTitle.c_str());
  m_strCaption = caption;
  m_strText = tip.strMsg;
  m_nCurTip = n;
  // Without a window the stored strings are enough, as OnInitDialog applies them. With one,
  // centring comes after ApplyText because that changes the height.
  if (!::IsWindow(m_hWnd)) return;
  SetWindowText(m_strCaption.c_str());
  ApplyText();
  CenterWindow();
  LayoutButtons();
}

BOOL CTipsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDialogChildren(*this, {{&m_btnOk, IDOK}, {&m_btnPrev, IDC_PREV_TIP}, {&m_btnNext, IDC_NEXT_TIP}});
  if (!m_strCaption.empty() && !m_strText.empty()) {
    SetWindowText(m_strCaption.c_str());
    ApplyText();
    LayoutButtons();
  }
  return TRUE;
}

void CTipsDlg::ApplyText() {
  ShowTextWnd(*this, m_wndTips, m_strText);
  FitHeight(*this, m_wndTips);
}

void CTipsDlg::LayoutButtons() {
  PlaceAtBottom(*this, IDOK, -10);
  const int prev = PlaceAtBottom(*this, IDC_PREV_TIP, 10);
  PlaceAtBottom(*this, IDC_NEXT_TIP, 20 + prev);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CTipsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDC_PREV_TIP || id == IDC_NEXT_TIP) {
    // Ids run from 0 to count - 1, and stepping past either end keeps the current tip. With 5
    // tips, Next does nothing at id 4.
    if (id == IDC_PREV_TIP && m_nCurTip > 0) ShowTip(m_nCurTip - 1);
    if (id == IDC_NEXT_TIP && m_nCurTip + 1 < gTipsHandler.GetCount()) ShowTip(m_nCurTip + 1);
    // One text window serves all the tips, so it is scrolled back to the top or a new tip could
    // open halfway down.
    if (::IsWindow(m_wndTips.m_hWnd)) m_wndTips.SendMessage(WM_VSCROLL, SB_TOP, 0);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CTipsDlg::DoUpdateGDI() {
  CBaseDialog::DoUpdateGDI();
  if (::IsWindow(m_wndTips.m_hWnd)) m_wndTips.Invalidate(FALSE);
}
