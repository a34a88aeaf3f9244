#include "ModeQueryDlg.h"

#include <plat/winuser_dlg.h>
#include <strings.h>

#include "scribex.h"

#include "BaseDateTimeCtrl.h"
#include "BaseEdit.h"
#include "CmbProcode.h"
#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "LanguageMgr.h"
#include "MemberNoticeDetailsDlg.h"
#include "SeqNumHander.h"
#include "TradeContext.h"
#include "TradeHandler.h"

namespace {

HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

bool Same(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kList = kChild | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

// The control types of the definitions, compared without case.
enum class Kind { Unknown, Static, Combo, Edit, DateTime, ProdCode, TdProdCode, Variety };

Kind KindOf(const std::string& type) {
  static const struct {
    const char* name;
    Kind kind;
  } kKinds[] = {{"mode_ctrl_static", Kind::Static},
                {"mode_ctrl_combox", Kind::Combo},
                {"mode_ctrl_edit", Kind::Edit},
                {"mode_ctrl_datetime", Kind::DateTime},
                {"mode_ctrl_combox_prod_code", Kind::ProdCode},
                {"mode_ctrl_combox_td_prod_code", Kind::TdProdCode},
                {"mode_ctrl_combox_variety", Kind::Variety}};
  for (const auto& k : kKinds)
    if (Same(type, k.name)) return k.kind;
  return Kind::Unknown;
}

template <class T>
T* Made(T* wnd, bool ok) {
  if (ok) return wnd;
  delete wnd;
  return nullptr;
}

// A combo box of the control set: created, then skinned and filled.
template <class T>
T* MakeCombo(T* combo, DWORD style, CWnd* dlg, UINT id) {
  if (!combo->Create(style, CRect(0, 0, 130, 200), dlg, id)) return Made(combo, false);
  combo->InitCtrl(combo->m_hWnd);
  return combo;
}

void FreeWindow(CWnd* wnd) {
  if (!wnd) return;
  if (::IsWindow(wnd->m_hWnd)) wnd->DestroyWindow();
  delete wnd;
}

}  // namespace

CWnd* CreateImpControl(CWnd* dlg, UINT id, const std::string& caption, const std::string& type,
                       const std::string& field) {
  switch (KindOf(type)) {
    case Kind::Static: {
      auto* s = new CStatic;
      return Made(s, s->Create(caption.c_str(), kChild | SS_RIGHT, CRect(0, 0, 90, 30), dlg, 0xFFFF));
    }
    case Kind::Combo: {
      if (Same(field, "exch_code")) return MakeCombo(new CCmbTradeType, kList, dlg, id);
      auto* c = new CCmbCodeTable;
      c->SetCodeType(Same(field, "long_short") ? std::string("b_longorshort") : field, true);
      return MakeCombo(c, kList, dlg, id);
    }
    case Kind::Edit: {
      auto* e = new ZYNS::CLimitInputEdit;
      if (!e->Create(kChild | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 130, 30), dlg, id)) return Made(e, false);
      e->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
      if (Same(field, "order_no") || Same(field, "match_no")) e->SetEnNum(16);
      if (Same(field, "local_order_no")) e->SetEnNum(14);
      e->InitCtrl(e->m_hWnd);
      return e;
    }
    case Kind::DateTime: {
      auto* d = new ZYNS::CBaseDateTimeCtrl;
      if (!d->Create(kChild | DTS_SHORTDATEFORMAT, CRect(0, 0, 130, 30), dlg, id)) return Made(d, false);
      d->InitCtrl(d->m_hWnd);
      return d;
    }
    case Kind::ProdCode: {
      auto* p = MakeCombo(new CCmbProcode, kChild | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, dlg, id);
      if (p) {
        p->Init(1, MARKET_NONE, true, LOAD_SEL_INST, nullptr, nullptr, false);
        p->Reload(false);
      }
      return p;
    }
    case Kind::TdProdCode:
      return MakeCombo(new CCmbProcode, kList, dlg, id);
    case Kind::Variety: {
      auto* v = new CCmbVariety;
      v->SetShowEmptyItem(1);
      return MakeCombo(v, kList, dlg, id);
    }
    case Kind::Unknown:
      break;
  }
  SXL_LOG("sys", 1, "模板查询窗口创建控件：[%s]未定义控件!", type.c_str());
  return nullptr;
}

std::string GetImpControlValue(const CModeQueryDlg::CtrlBinding& binding) {
  CWnd* wnd = binding.wnd.get();
  switch (KindOf(binding.item.kind)) {
    case Kind::Edit: {
      CString text;
      if (wnd && ::IsWindow(wnd->m_hWnd)) wnd->GetWindowText(text);
      return static_cast<LPCSTR>(text);
    }
    case Kind::ProdCode:
    case Kind::TdProdCode:
      if (auto* p = dynamic_cast<CCmbProcode*>(wnd)) return p->GetCurInst().strCode;
      return std::string();
    case Kind::Combo:
    case Kind::Variety:
      if (auto* c = dynamic_cast<ZYNS::CDataComb*>(wnd)) return static_cast<LPCSTR>(c->GetCurSelData());
      return std::string();
    case Kind::DateTime: {
      auto* d = dynamic_cast<CDateTimeCtrl*>(wnd);
      if (!d) return std::string();
      CTime t;
      d->GetTime(t);
      return static_cast<LPCSTR>(t.Format("%Y%m%d"));
    }
    default:
      break;
  }
  SXL_LOG("sys", 1, "模板查询窗口获取控件值：[%s]未定义控件!", binding.item.kind.c_str());
  return std::string();
}

CModeQueryDlg::CtrlBinding::~CtrlBinding() { FreeWindow(wnd.release()); }

BEGIN_MESSAGE_MAP(CModeQueryDlg, CPageQueryGessDlg)
ON_BN_CLICKED(CModeQueryDlg::IDC_DETAIL, OnBnClickedDetail)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CModeQueryDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                               DS_SETFONT,
                           0, 0, 0, 582, 240, "查询模板窗口", 8, "MS Shell Dlg");
    t.add("SysListView32", "", IDC_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 7, 7, 568, 226);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CModeQueryDlg::CModeQueryDlg(const std::string& queryName, CWnd* parent) : CPageQueryGessDlg(IDD, parent) {
  RegisterTemplate();
  SetListName(queryName);
}

CModeQueryDlg::~CModeQueryDlg() { FreeBindings(); }

void CModeQueryDlg::FreeBindings() {
  m_mapLinkedCtrl.clear();
  m_mapFieldCtrl.clear();
  m_vecBindings.clear();
}

void CModeQueryDlg::InitQueryDlg() {
  BuildControls();
  CPageQueryGessDlg::InitQueryDlg();
}

std::string CModeQueryDlg::GetListName() {
  CString caption;
  if (::IsWindow(m_hWnd)) GetWindowText(caption);
  return static_cast<LPCSTR>(caption);
}

CModeQueryDlg::CtrlBinding* CModeQueryDlg::FindControl(const std::string& field) {
  auto it = m_mapFieldCtrl.find(field);
  return it == m_mapFieldCtrl.end() ? nullptr : it->second;
}

std::string CModeQueryDlg::GetFieldValue(const std::string& field) {
  CtrlBinding* b = FindControl(field);
  return b ? GetImpControlValue(*b) : std::string();
}

bool CModeQueryDlg::BuildControls() {
  const QueryModeInfo* def = CQueryModeMgr::GetInstance().FindQueryMode(m_strListName);
  if (!def) return false;
  SetWindowText(def->header2.c_str());
  m_list.SetSortEnabled(false);
  for (size_t i = 0; i + 1 < def->items.size(); i += 2) {
    const QueryModeItem& first = *def->items[i];
    const QueryModeItem& second = *def->items[i + 1];
    CWnd* label = CreateImpControl(this, 0, first.text, first.kind, "");
    CWnd* input = CreateImpControl(this, static_cast<UINT>(IDC_FIRST_INPUT + i), "", second.kind, second.field);
    if (!label || !input || !::IsWindow(label->m_hWnd) || !::IsWindow(input->m_hWnd)) {
      FreeWindow(label);
      FreeWindow(input);
      continue;
    }
    auto lb = std::make_unique<CtrlBinding>();
    lb->wnd.reset(label);
    lb->item = first;
    auto ib = std::make_unique<CtrlBinding>();
    ib->wnd.reset(input);
    ib->item = second;
    m_mapFieldCtrl[second.field] = ib.get();
    m_vecBindings.push_back(std::move(lb));
    m_vecBindings.push_back(std::move(ib));
    AddConditionItem(label, input, false);
  }

  static const struct {
    const char* name;
    int columnSetting;  // 0: unchanged
    bool dates;
    int market;  // -1: no instrument combo set-up
    bool feeLink;
    const char* detail;
  } kPresets[] = {
      {"AcctEntrFlow", 17, false, MARKET_NONE, false, nullptr},
      {"AcctMatchFlow", 18, false, MARKET_NONE, false, nullptr},
      {"AcctDeferPosiDetail", 19, false, MARKET_DEFER, false, nullptr},
      {"AcctFundAutoInOutFlow", 20, false, -1, false, nullptr},
      {"AcctEntrFlowHis", 22, true, MARKET_NONE, false, nullptr},
      {"AcctMatchFlowHis", 23, true, MARKET_NONE, false, nullptr},
      {"AcctFundHis", 27, true, -1, false, nullptr},
      {"AcctForwardPosiHis", 0, false, -1, false, nullptr},
      {"AcctDeferPosiHis", 24, true, MARKET_DEFER, false, nullptr},
      {"AcctStorageHis", 25, true, -1, false, nullptr},
      {"AcctStorageDetailHis", 0, false, -1, false, nullptr},
      {"AcctFundAutoInOutFlowAll", 28, true, -1, false, nullptr},
      {"AcctFundFlow", 26, true, -1, false, nullptr},
      {"AcctFareDetail", 29, true, -1, true, nullptr},
      {"QueryForceCosOrder", 37, true, MARKET_DEFER, false, nullptr},
      {"MemberNotice", 0, true, -1, false, "公告详情"},
  };
  for (const auto& p : kPresets) {
    if (m_strListName != p.name) continue;
    if (p.columnSetting) SetColumnSettingId(p.columnSetting);
    if (p.dates) SetDefaultDates();
    if (p.market >= 0) InitProductCombo(static_cast<EMarketType>(p.market));
    if (p.feeLink) LinkFeeCodes();
    if (p.detail) AddDetailButton(p.detail);
    break;
  }
  return true;
}

void CModeQueryDlg::SetDefaultDates() {
  const CTime date = DateStringToCTime(gTradeContext.GetSysDate());
  for (const char* field : {"start_date", "end_date"}) {
    CtrlBinding* b = FindControl(field);
    if (!b) continue;
    if (auto* d = dynamic_cast<CDateTimeCtrl*>(b->wnd.get())) d->SetTime(&date);
  }
}

void CModeQueryDlg::InitProductCombo(EMarketType market) {
  CtrlBinding* prod = FindControl("prod_code");
  auto* combo = prod ? dynamic_cast<CCmbProcode*>(prod->wnd.get()) : nullptr;
  if (!combo) return;
  CtrlBinding* exch = FindControl("exch_code");
  CCmbTradeType* kinds = exch ? dynamic_cast<CCmbTradeType*>(exch->wnd.get()) : nullptr;
  combo->Init(1, market, true, LOAD_SEL_INST, nullptr, kinds, false);
  if (kinds) combo->InitParentWnd(this);
  combo->Reload(false);
  m_mapLinkedCtrl[combo->m_hWnd] = {"prod_code", "exch_code"};
}

void CModeQueryDlg::LinkFeeCodes() {
  CtrlBinding* fee = FindControl("fee_code");
  auto* combo = fee ? dynamic_cast<CCmbCodeTable*>(fee->wnd.get()) : nullptr;
  if (combo) m_mapLinkedCtrl[combo->m_hWnd] = {"fee_code", "sub_fee_code"};
}

void CModeQueryDlg::FillSubFeeCodes(CWnd* feeWnd) {
  CtrlBinding* sub = FindControl("sub_fee_code");
  auto* subCombo = sub ? dynamic_cast<CCmbCodeTable*>(sub->wnd.get()) : nullptr;
  auto* fee = dynamic_cast<CCmbCodeTable*>(feeWnd);
  if (!subCombo || !fee) return;
  subCombo->ResetContent();
  if (fee->GetCurSel() < 1) return;
  const std::string code = gCodeTableMgr.GetCodeId("fee_code", static_cast<LPCSTR>(fee->GetCurCode()));
  subCombo->InsertString(0, "", "");
  for (const CCodeTableMgr::Entry& e : gCodeTableMgr.GetSubFeeCodes(code))
    subCombo->InsertString(subCombo->GetCount(), e.second.c_str(), e.first.c_str());
}

BOOL CModeQueryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == CBN_SELCHANGE && lParam) {
    auto it = m_mapLinkedCtrl.find(reinterpret_cast<HWND>(lParam));
    if (it != m_mapLinkedCtrl.end() && it->second.first == "fee_code") {
      CtrlBinding* fee = FindControl("fee_code");
      if (fee) FillSubFeeCodes(fee->wnd.get());
    }
  }
  return CPageQueryGessDlg::OnCommand(wParam, lParam);
}

CPageQueryGessDlg::Conditions CModeQueryDlg::GetConditions() {
  Conditions out;
  for (const auto& [field, binding] : m_mapFieldCtrl) out.emplace_back(field, GetImpControlValue(*binding));
  return out;
}

bool CModeQueryDlg::CheckCondition() {
  CtrlBinding* start = FindControl("start_date");
  CtrlBinding* end = FindControl("end_date");
  if (!start || !end) return true;
  if (GetImpControlValue(*start) > GetImpControlValue(*end)) {
    gTradeContext.MessageBoxEx(gLanguageMgr.GetTips("TimeError", "").c_str(), gLanguageMgr.GetTips("Tips", "").c_str(),
                               nullptr, MB_ICONWARNING | MB_OK);
    return false;
  }
  return true;
}

void CModeQueryDlg::AddDetailButton(const char* caption) {
  if (::IsWindow(m_btnDetail.m_hWnd)) return;
  std::string text = caption ? caption : gLanguageMgr.Details;
  if (!caption && text.empty()) text = "详情";
  m_btnDetail.Create(text.c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_DETAIL);
  AddConditionItem(&m_btnDetail, nullptr, true);
}

void CModeQueryDlg::OnBnClickedDetail() {
  const int row = m_list.GetSelectionMark();
  if (row < 0) {
    gTradeContext.MessageBox("请选择要操作的项", nullptr);
    return;
  }
  ShowDetail(row);
}

void CModeQueryDlg::OnDestroy() {
  CPageQueryGessDlg::OnDestroy();
  m_vecConditionPairs.clear();
  m_vecConditionButtons.clear();
  FreeBindings();
}

CDialog* CModeDialogInfo::GetWnd() {
  if (!m_pWnd) m_pWnd = Make();
  return m_pWnd;
}

void CQueryMemberNoticeDlg::DoQuery() {
  Req803101 req;
  req.bulletin_id = GetFieldValue("bulletin_id");
  req.title = GetFieldValue("title");
  req.start_date = GetFieldValue("start_date");
  req.end_date = GetFieldValue("end_date");
  RspTable rsp;
  if (gTradeHandler.QueryBulletin(req, rsp, 2) != 0) return;
  if (rsp.table.GetRowCount() == 0) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("NoRecord", "查询无公告").c_str(), m_hWnd);
    return;
  }
  for (int i = 0; i < static_cast<int>(rsp.table.GetRowCount()); ++i) {
    m_list.InsertItem(i, "");
    m_list.SetItemTextByID(i, "seq", rsp.table.GetString(i, "bulletin_id").c_str());
    m_list.SetItemTextByID(i, "title", rsp.table.GetString(i, "title").c_str());
    m_list.SetItemTextByID(i, "content", global_func::UrlDecodeToAnsi(rsp.table.GetString(i, "content")).c_str());
    m_list.SetItemTextByID(i, "publish_time", rsp.table.GetString(i, "p_date").c_str());
  }
}

void CQueryMemberNoticeDlg::ShowDetail(int row) {
  CMemberNoticeDetailsDlg dlg(nullptr);
  dlg.SetNotice(static_cast<LPCSTR>(m_list.GetItemText(row, 1)), static_cast<LPCSTR>(m_list.GetItemText(row, 3)),
                static_cast<LPCSTR>(m_list.GetItemText(row, 2)));
  dlg.DoModal();
}

CQueryForceCosOrderDlg::CQueryForceCosOrderDlg(CWnd* parent) : CModeQueryDlg("QueryForceCosOrder", parent) {
  m_bListMenu = true;
  m_mapFieldPos = {{"prod_code", 4},        {"order_type", 5},        {"order_price", 6},
                   {"amount", 7},           {"order_no", 8},          {"state", 9},
                   {"match_avg_price", 11}, {"match_amount", 12},     {"order_time", 15},
                   {"cancel_time", 16},     {"batch_no", 19},         {"curr_bal", 20},
                   {"then_profit_loss", 21}, {"then_risk", 22},       {"then_total_margin", 26},
                   {"then_inst_price", 27}};
}

void CQueryForceCosOrderDlg::DoQuery() {
  Req306901 req;
  req.acct_no = gTradeContext.GetUserId();
  req.instid = GetFieldValue("prod_code");
  req.start_date = GetFieldValue("start_date");
  req.end_date = GetFieldValue("end_date");
  Rsp306901 rsp;
  if (gTradeHandler.QueryForceCloseOrder(req, rsp, 2) != 0) return;
  for (int i = 0; i < rsp.orders.GetItemCount(); ++i) {
    const CResultNode& order = rsp.orders.GetChild(i);
    m_list.InsertItem(i, "");
    for (const auto& [column, position] : m_mapFieldPos) {
      std::string value = order.GetCell(position);  // "" past a short row's end
      FormatCell(value, column, "");
      m_list.SetItemTextByID(i, column, value.c_str());
    }
  }
}
