#include "QueryTipsDlg.h"

#include "GlobalMsg.h"
#include "PosiDlg.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

IMPLEMENT_DYNAMIC(CQueryTipsDlg, CListBaseDlg)

BEGIN_MESSAGE_MAP(CQueryTipsDlg, CListBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::update_tips, OnUpdateTips)
ON_NOTIFY(NM_DBLCLK, CListBaseDlg::IDC_LIST, OnDblClkList)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CQueryTipsDlg::CQueryTipsDlg(CWnd* pParent) : CListBaseDlg(IDD, pParent) {
  trade_main::AddAccountTemplates();
  SetListName("QueryTips");
  // Esc and Close allowed; both only hide the list, so no closing notice to the main window
  ModifyControlOption(em_option_esc, em_option_enter | em_option_notify);
}

BOOL CQueryTipsDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();  // columns of "QueryTips", first fill
  m_list.InitCtrl(m_list.m_hWnd);  // the skinned border
  SetFilter(m_nFilter);
  clibc_mgr.Subscribe(global_msg::update_tips, m_hWnd);
  m_bSubscribed = true;
  return TRUE;
}

void CQueryTipsDlg::SetFilter(int filter) {
  m_nFilter = filter;
  if (::IsWindow(m_hWnd)) {
    const UINT ids[3] = {IDC_ALL, IDC_READ, IDC_UNREAD};
    for (int i = 0; i < 3; ++i) ::CheckDlgButton(m_hWnd, (int)ids[i], i == filter ? BST_CHECKED : BST_UNCHECKED);
  }
  RefreshList();
}

void CQueryTipsDlg::RefreshList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllItems();
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, m_nFilter);
  for (const ResultTip& t : tips) {
    const int row = m_list.InsertItem(m_list.GetItemCount(), "");
    if (row < 0) continue;
    m_list.SetItemTextByID(row, "num", std::to_string(t.nId + 1).c_str());
    m_list.SetItemTextByID(row, "title", t.strTitle.c_str());
    m_list.SetItemTextByID(row, "content", t.strMsg.c_str());
    m_list.SetItemTextByID(row, "status", t.bRead ? "已读" : "未读");
    m_list.SetItemData(row, (DWORD_PTR)t.nId);
  }
  m_list.Invalidate(FALSE);
}

std::vector<int> CQueryTipsDlg::RowIds() {
  std::vector<int> out;
  if (::IsWindow(m_list.m_hWnd))
    for (int i = 0, n = m_list.GetItemCount(); i < n; ++i) out.push_back((int)m_list.GetItemData(i));
  return out;
}

void CQueryTipsDlg::ResizeList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  CRect r;
  GetClientRect(&r);
  r.top = std::min<LONG>(r.bottom, r.top + em_radio_row);
  m_list.MoveWindow(&r);
}

BOOL CQueryTipsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_ALL: SetFilter(0); return TRUE;
    case IDC_READ: SetFilter(1); return TRUE;
    case IDC_UNREAD: SetFilter(2); return TRUE;
    default: return CListBaseDlg::OnCommand(wParam, lParam);
  }
}

void CQueryTipsDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CQueryTipsDlg::PostNcDestroy() { CListBaseDlg::PostNcDestroy(); }

LRESULT CQueryTipsDlg::OnUpdateTips(WPARAM, LPARAM) {
  RefreshList();
  return 1;
}

void CQueryTipsDlg::OnDblClkList(NMHDR* nm, LRESULT* result) {
  if (result) *result = 0;
  const auto* act = reinterpret_cast<const NMITEMACTIVATE*>(nm);
  if (!act || act->iItem < 0 || act->iItem >= m_list.GetItemCount()) return;
  gTradeContext.PostMsgToMain(global_msg::show_tips, (WPARAM)m_list.GetItemData(act->iItem), 0);
}

void CQueryTipsDlg::OnDestroy() {
  HWND self = m_hWnd;
  CListBaseDlg::OnDestroy();
  if (m_bSubscribed) {
    clibc_mgr.Unsubscribe(global_msg::update_tips, self);
    m_bSubscribed = false;
  }
}
