#include "ListBaseDlg.h"

#include <algorithm>


#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"

BEGIN_MESSAGE_MAP(CListBaseDlg, ZYNS::CBaseDialog)
ON_MESSAGE(CListBaseDlg::WM_LIST_COLUMNS_CHANGED, OnListColumnsChanged)
ON_WM_SIZE()
ON_NOTIFY(NM_RCLICK, CListBaseDlg::IDC_LIST, OnRClickList)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CListBaseDlg::CListBaseDlg(UINT templateId, CWnd* parent) : CBaseDialog(templateId, parent, em_option_notify) {}

BOOL CListBaseDlg::OnInitDialog() {
  if (m_list.SubclassDlgItem(IDC_LIST, this)) m_list.InitCtrl(m_list.m_hWnd);
  CBaseDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  InitList();
  ResizeList();
  ZYNS::clibc_mgr.Subscribe(WM_LIST_COLUMNS_CHANGED, m_hWnd);
  return TRUE;
}

void CListBaseDlg::InitList() {
  ApplyListStyle();
  if (m_list.m_hWnd) m_list.SendMessage(WM_SETFONT, (WPARAM)GetListFont(), TRUE);
  LoadListColumns();
  m_list.PlaceScrollBars();
}

void CListBaseDlg::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  const std::string& text = gLanguageMgr.SetColumn.empty() ? std::string("设置显示列") : gLanguageMgr.SetColumn;
  menu->AppendMenu(MF_STRING, ID_SET_COLUMN, text.c_str());
}

void CListBaseDlg::ApplyListStyle() { global_func::SetListCtrlStyle(&m_list, 24); }

void CListBaseDlg::LoadListColumns() {
  if (!m_list.m_hWnd) return;
  m_list.DeleteAllColumns();
  m_list.InitColumns(gSettingMgr.GetListCfgFile(m_strListName));
  RefreshList();
}

HFONT CListBaseDlg::GetListFont() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(12);
  return f ? f->GetFont() : nullptr;
}

void CListBaseDlg::ResizeList() {
  if (!m_list.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  m_list.MoveWindow(&r);
}

void CListBaseDlg::DoUpdateGDI() {
  ApplyListStyle();
  if (m_list.m_hWnd) m_list.SendMessage(WM_SETFONT, (WPARAM)GetListFont(), TRUE);
  CBaseDialog::DoUpdateGDI();
}

LRESULT CListBaseDlg::OnListColumnsChanged(WPARAM wParam, LPARAM) {
  if ((int)wParam == m_nListId) InitList();
  return 1;
}

void CListBaseDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  ResizeList();
}

void CListBaseDlg::OnRClickList(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  AddContextMenuItems(&menu);
  POINT pt;
  ::GetCursorPos(&pt);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, pt.x, pt.y, this);
}

BOOL CListBaseDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_SET_COLUMN && lParam == 0) {
    ::SendMessageA(gTradeContext.GetMainWnd(), global_msg::list_column_setting, (WPARAM)m_nListId, 0);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CListBaseDlg::OnDestroy() {
  HWND self = m_hWnd;
  CBaseDialog::OnDestroy();
  ZYNS::clibc_mgr.Unsubscribe(WM_LIST_COLUMNS_CHANGED, self);
}

// ---- the control strip under the list ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoAdjustScrollCtrlBaseDlg, CListBaseDlg)
ON_MESSAGE(ZYNS::WM_LIST_CORNER_PLACED, OnCornerPlaced)
END_MESSAGE_MAP()

void CAutoAdjustScrollCtrlBaseDlg::AdjustScrollCtrl() {
  CRect c;
  GetClientRect(&c);
  const int w = std::max(0, c.Width() - m_nRightReserve);
  int band = 0;
  const bool list = ::IsWindow(m_list.m_hWnd);
  if (m_pBottomCtrl && ::IsWindow(m_pBottomCtrl->m_hWnd) && list) {
    band = m_list.GetHScrollHeight();
    if (!(m_list.GetStyle() & WS_HSCROLL)) m_pBottomCtrl->MoveWindow(0, c.Height() - band, w, band);
  }
  if (list) m_list.MoveWindow(0, 0, w, c.Height() - band);
}

LRESULT CAutoAdjustScrollCtrlBaseDlg::OnCornerPlaced(WPARAM, LPARAM) {
  AdjustScrollCtrl();
  return 1;
}
