#include "ChartHostDlg.h"

#include <cstring>

#include "TradeContext.h"
#include "TradeType.h"
#include "UiKit.h"
#include "ZYControlsApp.h"
#include "protocol/GlobalMsg.h"
#include "scribex.h"

namespace {
constexpr DWORD kOptions = ZYNS::CBaseDialog::em_option_esc | ZYNS::CBaseDialog::em_option_enter;
}  // namespace

void trade_main::AddChartHostTemplates() {
  const DWORD panel = WS_CHILD | DS_SETFONT | DS_CONTROL;
  trade_ui::AddTemplateOnce(CChartHostDlg::IDD, [panel] { return plat::DialogTemplate(panel, 0, 0, 0, 186, 95, "", 9, "宋体"); });
  trade_ui::AddTemplateOnce(CDetailQtDlg::IDD, [panel] {
    plat::DialogTemplate t(panel, 0, 0, 0, 216, 240, "", 9, "宋体");
    t.add("Static", "明细行情", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 7, 80, 10);
    return t;
  });
}

// ---- chart hosts -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CChartHostDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(global_msg::update_trade, OnUpdateTrade)
END_MESSAGE_MAP()

CChartHostDlg::CChartHostDlg(int kind, int ctrlId, CWnd* pParent)
    : CBaseDialog(IDD, pParent, kOptions), m_nKind(kind), m_nCtrlId(ctrlId) {
  std::memset(&m_req, 0, sizeof m_req);
  trade_main::AddChartHostTemplates();
}

HWND CChartHostDlg::GetChartWnd() const {
  HWND wnd = m_req.wnd;
  return wnd && ::IsWindow(wnd) ? wnd : nullptr;
}

BOOL CChartHostDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  SetInst(gTradeContext.GetCurInst().strCode, em_action_open);
  ZYNS::clibc_mgr.Subscribe(global_msg::update_trade, m_hWnd);
  return TRUE;
}

void CChartHostDlg::SetInst(const std::string& code, int action) {
  if (code.empty() || code == m_req.code) return;
  if (code.size() > em_max_code) {
    SXL_LOG("user", 3, "合约代码过长,不请求图表:%s,kind:%d", code.c_str(), m_nKind);
    return;
  }
  CRect client;
  GetClientRect(&client);
  m_req.action = action;
  m_req.kind = m_nKind;
  std::memset(m_req.code, 0, sizeof m_req.code);
  std::memcpy(m_req.code, code.c_str(), code.size());
  if (action == em_action_open) {
    m_req.parent = m_hWnd;
    m_req.id = m_nCtrlId;
    m_req.rect = client;
  }
  ::SendMessageA(GetMainWindow(), global_msg::get_fenshi_wnd, reinterpret_cast<WPARAM>(&m_req), 0);
  if (action != em_action_open) return;
  if (HWND chart = GetChartWnd(); chart && !::IsWindowVisible(chart)) ::ShowWindow(chart, SW_SHOWNORMAL);
}

void CChartHostDlg::MoveCtrl() {
  HWND chart = GetChartWnd();
  if (!chart) return;
  CRect client;
  GetClientRect(&client);
  ::MoveWindow(chart, client.left, client.top, client.Width(), client.Height(), FALSE);
}

void CChartHostDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  MoveCtrl();
}

void CChartHostDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  if (HWND chart = GetChartWnd()) ::ShowWindow(chart, bShow ? SW_SHOW : SW_HIDE);
}

void CChartHostDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  ZYNS::clibc_mgr.Unsubscribe(global_msg::update_trade, m_hWnd);
}

LRESULT CChartHostDlg::OnUpdateTrade(WPARAM wParam, LPARAM) {
  const auto* order = reinterpret_cast<const OrderCommon*>(wParam);
  if (!order) return 1;
  SetInst(order->insInfo.strCode, m_req.wnd.value ? em_action_switch : em_action_open);
  return 1;
}

// ---- tick-detail panel -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDetailQtDlg, ZYNS::CBaseDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDetailQtDlg::CDetailQtDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, kOptions) { trade_main::AddChartHostTemplates(); }

void CDetailQtDlg::OnPaint() { CPaintDC dc(this); }
