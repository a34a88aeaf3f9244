#include "QueryPayDirection.h"

#include "CodeTableMgr.h"
#include "DeliveryTrans.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "SeqNumHander.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"

namespace {
const char kListName[] = "PayDirection";
const char kPayDirectionTable[] = "b_pay_direction";
}  // namespace

IMPLEMENT_DYNAMIC(CQueryPayDirection, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CQueryPayDirection, ZYNS::CBaseDialog)
ON_BN_CLICKED(CQueryPayDirection::IDC_QUERY, OnClickedQuery)
ON_WM_SIZE()
END_MESSAGE_MAP()

CQueryPayDirection::CQueryPayDirection(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_ui::AddTemplateOnce(IDD, [] {
    const DWORD vis = WS_CHILD | WS_VISIBLE;
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 549, 285,
                           "递延费方向查询", 9, "宋体");
    // the group boxes last: the controls stay above their frames
    t.add("Static", "合约代码：", 0xFFFF, vis | SS_RIGHT, 17, 24, 54, 12)
        .add("ComboBox", "", IDC_INST, vis | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 73, 22, 71, 114)
        .add("Static", "开始日期：", 0xFFFF, vis | SS_RIGHT, 173, 24, 52, 12)
        .add("SysDateTimePick32", "", IDC_START, vis | WS_TABSTOP | DTS_SHORTDATEFORMAT, 227, 22, 80, 16)
        .add("Static", "结束日期：", 0xFFFF, vis | SS_RIGHT, 330, 24, 52, 12)
        .add("SysDateTimePick32", "", IDC_END, vis | WS_TABSTOP | DTS_SHORTDATEFORMAT, 384, 22, 80, 16)
        .add("Button", "查询", IDC_QUERY, vis | WS_TABSTOP | BS_PUSHBUTTON, 481, 21, 50, 14)
        .add("SysListView32", "", IDC_LIST, vis | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 15, 67, 520, 203)
        .add("Button", "查询条件", 0xFFFF, vis | BS_GROUPBOX, 7, 7, 535, 41)
        .add("Button", "查询结果", 0xFFFF, vis | BS_GROUPBOX, 7, 53, 535, 225);
    return t;
  });
}

CQueryPayDirection::~CQueryPayDirection() = default;

void CQueryPayDirection::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INST, m_cmbInst);
  DDX_Control(pDX, IDC_START, m_dtStart);
  DDX_Control(pDX, IDC_END, m_dtEnd);
  DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CQueryPayDirection::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText("递延费方向查询");
  global_func::SetListCtrlStyle(&m_list, em_row_height);
  m_list.InitCtrl(m_list.m_hWnd);
  m_list.InitColumns(gSettingMgr.GetListCfgFile(kListName));
  m_cmbInst.InitCtrl(m_cmbInst.m_hWnd);
  m_cmbInst.Init(1, MARKET_NONE, true, LOAD_SEL_INST, nullptr, nullptr, false);
  m_cmbInst.Reload(false);
  const CTime today = DateStringToCTime(gTradeContext.GetSysDate());
  for (ZYNS::CBaseDateTimeCtrl* d : {&m_dtStart, &m_dtEnd}) {
    d->InitCtrl(d->m_hWnd);
    d->SetTime(&today);
  }
  SubClassChildCtrl(m_hWnd);
  DoUpdateGDI();
  return TRUE;
}

void CQueryPayDirection::DoUpdateGDI() {
  if (::IsWindow(m_list.m_hWnd)) global_func::SetListCtrlStyle(&m_list, em_row_height);
  if (HFONT font = GetThemeFont(0))
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
  CBaseDialog::DoUpdateGDI();
}

int CQueryPayDirection::Query() {
  std::string start, end;
  GetDateTimeCtrlDate(start, m_dtStart);
  GetDateTimeCtrlDate(end, m_dtEnd);
  if (start > end) {
    gTradeContext.MessageBoxEx(gLanguageMgr.GetTips("TimeError", "").c_str(), gLanguageMgr.GetTips("Tips", "").c_str(),
                               nullptr, MB_OK | MB_ICONWARNING);
    return 1;
  }
  Req409101 req;
  req.prod_code = m_cmbInst.GetCurInst().strCode;
  req.start_date = start;
  req.end_date = end;
  RspTable rsp;
  const int result = gTradeHandler.QueryDeferFeeDirection(req, rsp, 2);
  if (result == 0) FillList(rsp.table);
  return result;
}

void CQueryPayDirection::FillList(const CResultTable& table) {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllItems();
  for (int row = 0; row < table.GetRowCount(); ++row) {
    m_list.InsertItemWithData(row, 0);
    m_list.SetItemTextByID(row, "exch_date", global_func::FormatDateText(table.GetString(row, "exch_date")).c_str());
    m_list.SetItemTextByID(row, "prod_code", table.GetString(row, "prod_code").c_str());
    m_list.SetItemTextByID(row, "pay_direction",
                           gCodeTableMgr.GetCodeDesc(kPayDirectionTable, table.GetString(row, "pay_direction")).c_str());
  }
}
