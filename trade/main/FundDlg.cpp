#include "FundDlg.h"

#include <algorithm>

#include "ConfigMgr.h"
#include "EntryFlowDlg.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "MDC.h"
#include "PosiDlg.h"
#include "SettingMgr.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {
std::string Or(const std::string& text, const char* def) { return text.empty() ? std::string(def) : text; }
const int kValueSize = 2000;

// The parts of a value split by the separator (a trailing one added, empty parts skipped).
std::vector<std::string> Split(std::string text) {
  std::vector<std::string> out;
  const std::string& sep = trade_const::kListSeparator;
  text += sep;
  size_t at = 0;
  for (size_t next; (next = text.find(sep, at)) != std::string::npos; at = next + sep.size()) {
    if (next > at) out.push_back(text.substr(at, next - at));
  }
  return out;
}

std::string Read(const std::string& path, const std::string& key) {
  std::vector<char> buf(kValueSize + 1, 0);
  ::GetPrivateProfileStringA("Info", key.c_str(), "", buf.data(), (DWORD)buf.size(), path.c_str());
  return buf.data();
}
}  // namespace

IMPLEMENT_DYNAMIC(CFundDlg, CAutoAdjustScrollCtrlBaseDlg)

BEGIN_MESSAGE_MAP(CFundDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_REGISTERED_MESSAGE(global_msg::update_cust_fund, OnUpdateFund)
ON_REGISTERED_MESSAGE(global_msg::change_total_surplus, OnTotalSurplus)
ON_MESSAGE(CFundDlg::WM_FUND_REFRESH_LIST, OnRefreshListMsg)
ON_MESSAGE(CFundDlg::ID_TRANSFER, OnTransferMsg)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_RBUTTONUP()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFundDlg::CFundDlg(CWnd* pParent) : CAutoAdjustScrollCtrlBaseDlg(IDD, pParent) {
  trade_main::AddAccountTemplates();
  SetListName("Fund");
  SetListId(COLUMN_PAGE);
}

BOOL CFundDlg::OnInitDialog() {
  m_bShowList = gSettingMgr.GetSystemInt("FundShowList") != 0;
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();  // columns from "Fund", then RefreshList
  LoadGridItems();
  Subscribe(true);
  ShowListByMode();
  return TRUE;
}

void CFundDlg::Subscribe(bool on) {
  if (on == m_bSubscribed) return;
  for (UINT m : {global_msg::change_total_surplus, global_msg::update_cust_fund}) {
    if (on)
      clibc_mgr.Subscribe(m, m_hWnd);
    else
      clibc_mgr.Unsubscribe(m, m_hWnd);
  }
  m_bSubscribed = on;
}

void CFundDlg::AddContextMenuItems(CMenu* menu) {
  if (!menu) return;
  CListBaseDlg::AddContextMenuItems(menu);
  CConfigMgrVC reader;
  reader.Load2("FundDlg");
  menu->AppendMenu(MF_STRING, ID_MENU_REFRESH, (LPCSTR)reader.GetProperty("RefreshFund", "刷新资金信息"));
}

bool CFundDlg::FundValue(const std::string& id, const FundInfo& f, std::string& out) {
  double v = 0;
  if (id == "f_curr_bal") v = f.GetCurrBal();
  else if (id == "f_can_use_bal") v = f.GetCanUseBal();
  else if (id == "f_exch_froz_bal") v = f.exch_froz_bal;
  else if (id == "r_surplus") v = f.GetFloatSurplus();
  else if (id == "f_offset_quota") v = f.reserved6;
  else if (id == "f_avaliable_offset_quota") v = f.extra_can_use;
  else return false;
  out = global_func::FormatNumber(v, 2);
  return true;
}

void CFundDlg::RefreshList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  const FundInfo fund = gCustomInfo.GetFund();
  if (m_list.GetItemCount() == 0) {
    const int row = m_list.InsertItem(0, "");
    if (row < 0) return;
    m_list.SetItemTextByID(row, "r_surplus", "");
  }
  for (const char* id : {"f_curr_bal", "f_can_use_bal", "f_exch_froz_bal", "r_surplus", "f_offset_quota",
                         "f_avaliable_offset_quota"}) {
    std::string text;
    FundValue(id, fund, text);
    m_list.SetItemTextByID(0, id, text.c_str());
  }
  m_list.Invalidate(FALSE);
  if (!m_bShowList) {
    UpdateGridValues();
    InvalidateRect(&m_rcGrid, FALSE);
  }
}

void CFundDlg::UpdateSurplus() {
  if (!m_bShowList) {
    UpdateGridValues();
    if (::IsWindow(m_hWnd)) InvalidateRect(&m_rcGrid, FALSE);
    return;
  }
  if (!::IsWindow(m_list.m_hWnd) || m_list.GetItemCount() == 0) return;
  const FundInfo fund = gCustomInfo.GetFund();
  for (const char* id : {"f_curr_bal", "f_can_use_bal", "r_surplus"}) {
    std::string text;
    FundValue(id, fund, text);
    const int column = m_list.GetColumnIndex(id);
    if (column < 0 || text == (LPCSTR)m_list.CellText(0, column)) continue;
    m_list.SetCellText(0, column, text.c_str());  // only the changed cells painted again
  }
}

std::vector<FundItem> CFundDlg::ReadGridItems(const std::string& path, int language) {
  std::vector<FundItem> items;
  const std::vector<std::string> indexes = Split(Read(path, trade_const::kUserColumnIndexs));
  const std::vector<std::string> names = Split(Read(path, language != 0 ? trade_const::kAllColumnNamesEn : trade_const::kAllColumnNames));
  if (names.empty()) return items;
  const std::vector<std::string> ids = Split(Read(path, trade_const::kAllColumnIDs));
  for (const std::string& text : indexes) {
    const int i = atoi(text.c_str());
    if (i < 0 || (size_t)i >= ids.size() || (size_t)i >= names.size()) continue;  // no item of that index
    items.push_back({ids[(size_t)i], names[(size_t)i], ""});
  }
  return items;
}

void CFundDlg::LoadGridItems() {
  std::vector<FundItem> items = ReadGridItems(gSettingMgr.GetListCfgFile("Fund"), ui_setting_mgr.GetLanguageType());
  if (!items.empty()) m_items = std::move(items);
  CalcGridRect();
  UpdateGridValues();
}

void CFundDlg::CalcGridRect() {
  const int n = (int)m_items.size();
  m_rcGrid.SetRect(em_left, em_top, em_left + em_cell_width * n, em_top + GetRowHeight() * n);
}

void CFundDlg::UpdateGridValues() {
  const FundInfo fund = gCustomInfo.GetFund();
  for (FundItem& item : m_items) FundValue(item.strId, fund, item.strValue);
}

void CFundDlg::Toggle() {
  m_bShowList = !m_bShowList;
  trade_main::WriteSystemSwitch("FundShowList", m_bShowList ? 1 : 0);
  if (!m_bShowList) UpdateGridValues();
  ShowListByMode();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CFundDlg::ShowListByMode() {
  if (::IsWindow(m_list.m_hWnd)) m_list.ShowWindow(m_bShowList ? SW_SHOW : SW_HIDE);
}

int CFundDlg::GetRowHeight() const {
  int height = 0;
  if (const CFontProperty* f = gdi_mgr.GetFontProperty(11)) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, f->GetFont());
    TEXTMETRICA tm = {};
    if (::GetTextMetricsA(dc, &tm)) height = tm.tmHeight;
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
  }
  return std::max(25, height);
}

int CFundDlg::GetGridMode(int width, int height, int rowHeight, int margin, int columns) {
  const int needW = margin + columns * em_cell_width, needH = margin + columns * rowHeight;
  if (width > needW && height > needH) return GRID_TWO_COLUMNS;
  if (width < needW) return GRID_ONE_COLUMN;
  return GRID_ONE_LINE;
}

CRect CFundDlg::CaptionRect(int mode, int i, int rh) {
  int left = em_left, top = em_top;
  if (mode == GRID_TWO_COLUMNS) {
    left += (i % 2) * em_cell_width;
    top += (i / 2) * rh;
  } else if (mode == GRID_ONE_COLUMN) {
    top += i * rh;
  } else {
    left += i * em_cell_width;
  }
  return CRect(left, top, left + em_caption_width, top + rh);
}

void CFundDlg::PaintTo(HDC target) {
  CRect c;
  GetClientRect(&c);
  if (c.IsRectEmpty()) return;
  CMDC mdc(m_hWnd, c.Width(), c.Height());
  mdc.FillSolidMemDC(GetThemeColor(0, RGB(255, 255, 255)));
  ::SetBkMode(mdc, TRANSPARENT);
  const CFontProperty* f = gdi_mgr.GetFontProperty(11);
  HGDIOBJ old = f ? ::SelectObject(mdc, f->GetFont()) : nullptr;
  if (!m_bShowList) {
    ::SetTextColor(mdc, GetTextColor());
    const int rh = GetRowHeight(), mode = GetGridMode(c.Width(), c.Height(), rh, em_left, 2);
    const UINT fmt = DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    for (size_t i = 0; i < m_items.size(); ++i) {
      CRect cap = CaptionRect(mode, (int)i, rh);
      CRect val(cap.right + 5, cap.top, cap.right + 110, cap.bottom);
      ::DrawTextA(mdc, m_items[i].strName.c_str(), -1, &cap, fmt);
      ::DrawTextA(mdc, m_items[i].strValue.c_str(), -1, &val, fmt);
    }
  }
  if (old) ::SelectObject(mdc, old);
  mdc.BitBlt(target, m_hWnd);
}

void CFundDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  PaintTo(dc);
  ::EndPaint(m_hWnd, &ps);
}

void CFundDlg::OnSize(UINT nType, int cx, int cy) {
  CAutoAdjustScrollCtrlBaseDlg::OnSize(nType, cx, cy);
  AdjustScrollCtrl();
  ShowListByMode();
  Invalidate(FALSE);
}

void CFundDlg::OnRButtonUp(UINT, CPoint) {
  Default();
  OnRClickList(nullptr, nullptr);
}

LRESULT CFundDlg::OnUpdateFund(WPARAM, LPARAM) {
  RefreshList();
  return 1;
}

LRESULT CFundDlg::OnTotalSurplus(WPARAM, LPARAM) {
  UpdateSurplus();
  return 1;
}

LRESULT CFundDlg::OnRefreshListMsg(WPARAM, LPARAM) {
  RefreshList();
  return 1;
}

LRESULT CFundDlg::OnTransferMsg(WPARAM, LPARAM) {
  gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, 16, 0);
  return 1;
}

BOOL CFundDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_MENU_REFRESH: {
      Req102001 req;
      Rsp102001 rsp;
      if (gTradeHandler.QueryFund(req, rsp, 2) == 0) RefreshList();  // the grid too, when shown
      return TRUE;
    }
    case ID_TOGGLE:
      Toggle();
      return TRUE;
    case ID_TRANSFER:
      OnTransferMsg(0, 0);
      return TRUE;
    default:
      return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
  }
}

void CFundDlg::OnClose() {
  Subscribe(false);
  CAutoAdjustScrollCtrlBaseDlg::OnClose();
}

void CFundDlg::OnDestroy() {
  Subscribe(false);
  CAutoAdjustScrollCtrlBaseDlg::OnDestroy();
}
