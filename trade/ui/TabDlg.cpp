/*
 * Hosts other windows as pages under a drawn tab strip. AddPage reparents a window and stores its
 * CWnd pointer as the tab's data; layout, notifications, flashing and saving all get the window
 * back from there. WindowProc sorts strip notifications and flash broadcasts out before the
 * windowless elements and the base dialog see a message. InitStrip has to run before Layout does
 * anything.
 */
#include "TabDlg.h"

#include <cstdlib>
#include <string>

#include "DialogTemplates.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "TextHelper.h"
#include "ZYControlsApp.h"

void CTabDlg::RegisterTemplate() {
  static const bool done = (trade_ui::AddPanelTemplate(IDD, 186, 95), true);
  (void)done;
}

BEGIN_MESSAGE_MAP(CTabDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTabDlg::CTabDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) { RegisterTemplate(); }

BOOL CTabDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Keeps the dialog's own painting from drawing over the page windows.
  CWnd::ModifyStyle(0, WS_CLIPCHILDREN);
  InitStrip();
  ZYNS::clibc_mgr.Subscribe(global_msg::flash_tab, m_hWnd);
  return TRUE;
}

void CTabDlg::InitStrip() {
  UINT style = ZYNS::CLabel::em_style_horz | ZYNS::CLabel::em_style_top | ZYNS::CLabel::em_style_arrow;
  int height = 20;
  // Record 0 replaces both defaults: field 1 is the style in hex, field 0 the height in decimal.
  // An empty height field becomes 0.
  if (const ZYNS::CFrameProperty* f = ZYNS::gdi_mgr.GetFrameCfgInfo(0)) {
    style = static_cast<UINT>(ZYNS::StringToHex(f->GetValue(1, "").GetString()));
    height = std::atoi(f->GetValue(0, "").GetString());
  }
  SetOwnerWnd(m_hWnd);
  m_strip.SetOwnerWnd(m_hWnd);
  m_strip.SetParent(static_cast<ZYNS::CPrimitive*>(this));
  m_strip.InitCtrl(style, m_hWnd, nullptr);
  m_strip.ModifyStyle(style);
  m_strip.SetPageHeight(height);
  m_strip.ApplyTabDlgLook();
}

LRESULT CTabDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ZYNS::CLabel::sm_uMsgTabNotifyMessage)
    return OnTabNotify(reinterpret_cast<ZYNS::LABEL_MSG*>(lParam));
  // The nonzero test keeps WM_NULL from being taken for a flash while the message number is still
  // 0.
  if (message == global_msg::flash_tab && message != 0) return OnFlashTab(wParam, lParam);
  LRESULT result = 0;
  // The message ends here only when HandMouseMessage returns false and HandOtherMessage returns
  // true. A true HandMouseMessage skips the second call and goes on to the dialog.
  if (!HandMouseMessage(message, wParam, lParam, &result) && HandOtherMessage(message, wParam, lParam, &result))
    return result;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

CRect CTabDlg::StripRect(const CRect& c) const {
  // With page height 20 the band is 24: a 300 by 200 client in top style gives a strip from y 0 to
  // 24 and a page from 24 to 200. With no side style set, strip and page both get the whole client
  // area.
  const int band = m_strip.GetPageHeight() + 4;
  CRect s = c;
  if (m_strip.IsTopStyle())
    s.bottom = s.top + band;
  else if (m_strip.IsBottomStyle())
    s.top = s.bottom - band;
  else if (m_strip.IsLeftStyle())
    s.right = s.left + band;
  else if (m_strip.IsRightStyle())
    s.left = s.right - band;
  return s;
}

CRect CTabDlg::GetPageRect() {
  CRect c;
  GetClientRect(&c);
  const CRect s = StripRect(c);
  if (m_strip.IsTopStyle())
    c.top = s.bottom;
  else if (m_strip.IsBottomStyle())
    c.bottom = s.top;
  else if (m_strip.IsLeftStyle())
    c.left = s.right;
  else if (m_strip.IsRightStyle())
    c.right = s.left;
  return c;
}

void CTabDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  Layout();
}

void CTabDlg::Layout() {
  // WM_SIZE can arrive before InitStrip has set the owner and the strip's parent; such a call is
  // ignored.
  if (!ZYNS::CPrimitive::GetOwnerWnd() || m_strip.GetParent() != static_cast<ZYNS::CPrimitive*>(this)) return;
  CRect c;
  GetClientRect(&c);
  m_strip.SetRect(StripRect(c));
  m_strip.Update();
  ZYNS::CTabPage* sel = m_strip.GetSelPage();
  auto* wnd = sel ? reinterpret_cast<CWnd*>(sel->GetData()) : nullptr;
  // Only the selected page is resized, and its visibility stays as it is. Other pages get their
  // size when OnTabNotify shows them.
  if (wnd && ::IsWindow(wnd->m_hWnd)) {
    const CRect p = GetPageRect();
    wnd->SetWindowPos(nullptr, p.left, p.top, p.Width(), p.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int CTabDlg::AddPage(CWnd* wnd) {
  if (!wnd || !::IsWindow(wnd->m_hWnd) || !::IsWindow(m_hWnd)) return -1;
  CString title;
  wnd->GetWindowText(title);
  wnd->SetParent(this);
  // The tab holds a bare pointer that is dereferenced later, so the CWnd object must outlive its
  // tab.
  CMyTabPage* tab = CreateMarkableTab(&m_strip, title.GetString(), reinterpret_cast<DWORD_PTR>(wnd));
  const int index = m_strip.InsertPage(tab, -1);
  if (index < 0) {
    tab->Delete();
    return -1;
  }
  // Set only after the insertion succeeded, so the layout window never points to a tab deleted
  // above.
  if (auto* cfg = dynamic_cast<CCfgWnd*>(wnd)) cfg->m_pTabPage = tab;
  m_strip.Update();
  return index;
}

void CTabDlg::SelectPage(int index) {
  if (index >= 0 && index < m_strip.GetPageCount()) m_strip.SetSelPage(index, TRUE);
}

void CTabDlg::SelectCfgPage() { SelectPage(static_cast<int>(std::strtol(m_strSelect.c_str(), nullptr, 10))); }

// Code 6 shows the page when param is nonzero and hides it when zero; code 8 hides it.
// OnSelectPage runs before the window becomes visible and may receive null. Size and visibility
// change in one call, so a page appears already fitted to the current area.
LRESULT CTabDlg::OnTabNotify(ZYNS::LABEL_MSG* msg) {
  if (!msg) return 0;
  auto* tab = dynamic_cast<CMyTabPage*>(msg->element);
  CWnd* wnd = tab ? reinterpret_cast<CWnd*>(tab->GetData()) : nullptr;
  const bool live = wnd && ::IsWindow(wnd->m_hWnd);
  if (msg->code == 6) {
    m_strip.UnmarkTab(tab);
    if (msg->param) OnSelectPage(wnd);
    if (live) {
      const CRect p = GetPageRect();
      wnd->SetWindowPos(nullptr, p.left, p.top, p.Width(), p.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE | (msg->param ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
  } else if (msg->code == 8) {
    m_strip.UnmarkTab(tab);
    if (live) wnd->ShowWindow(SW_HIDE);
  }
  return ZYNS::CLabel::em_msg_return_default;
}

CMyTabPage* CTabDlg::FindTab(HWND window) {
  for (int i = 0; window && i < m_strip.GetPageCount(); ++i) {
    ZYNS::CTabPage* page = m_strip.GetPage(i);
    auto* wnd = page ? reinterpret_cast<CWnd*>(page->GetData()) : nullptr;
    if (wnd && wnd->m_hWnd == window) return dynamic_cast<CMyTabPage*>(page);
  }
  return nullptr;
}

LRESULT CTabDlg::OnFlashTab(WPARAM wParam, LPARAM lParam) {
  const HWND wnd = reinterpret_cast<HWND>(wParam);
  // The broadcast names a page window, and only the dialog that is its parent answers.
  if (!::IsWindow(wnd) || ::GetParent(wnd) != m_hWnd) return 0;
  CMyTabPage* tab = FindTab(wnd);
  if (!tab) return 0;
  // State 0 clears the mark. Any other state sets it, except on the selected tab, which the user
  // already sees.
  if (lParam == 0)
    m_strip.UnmarkTab(tab);
  else if (tab != m_strip.GetSelPage())
    m_strip.MarkTab(tab);
  Invalidate(FALSE);
  return 0;
}

void CTabDlg::SaveNode(pugi::xml_node& node) {
  // The base writes m_strSelect, so it must hold the current index before that call.
  m_strSelect = std::to_string(m_strip.GetSelPageIndex());
  CCfgTab::SaveNode(node);
  for (int i = 0; i < m_strip.GetPageCount(); ++i) {
    ZYNS::CTabPage* page = m_strip.GetPage(i);
    // A cross cast from the window to its layout side; a page that is not a CCfgWnd writes no
    // node.
    auto* cfg = page ? dynamic_cast<CCfgWnd*>(reinterpret_cast<CWnd*>(page->GetData())) : nullptr;
    if (!cfg) continue;
    pugi::xml_node child = node.append_child("wnd");
    cfg->SaveNode(child);
  }
}

void CTabDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  // m_hWnd is still valid during WM_DESTROY, so the subscription can be removed by the same
  // handle.
  ZYNS::clibc_mgr.Unsubscribe(global_msg::flash_tab, m_hWnd);
  m_strip.Clear();
}
