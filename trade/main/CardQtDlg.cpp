#include "CardQtDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "CodeTableMgr.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "NameMgr.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "TextHelper.h"
#include "TradeConst.h"
#include "TradeContext.h"
#include "TradeType.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {

const int kFrameEntry = 2;

// Theme colour and font of each text, by id.
const int kLook[CCardQtDlg::em_texts][2] = {
    {52, 16}, {53, 17}, {53, 18}, {53, 18}, {53, 18}, {52, 19}, {52, 20}, {52, 20}, {53, 21}, {52, 22},
    {53, 21}, {52, 22}, {53, 21}, {52, 22}, {53, 21}, {52, 22}, {53, 21}, {29, 22}, {53, 21}, {29, 22}};

int MeasuredWidth(CText* text) {
  CSize s(0, 0);
  return text && text->RecalcSize(s) ? (int)s.cx : -1;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCardQtDlg, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CCardQtDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(global_msg::rev_quotation, OnRevQuotation)
ON_REGISTERED_MESSAGE(global_msg::update_trade, OnUpdateTrade)
ON_REGISTERED_MESSAGE(global_msg::inst_state_change, OnInstStateChange)
END_MESSAGE_MAP()

CCardQtDlg::CCardQtDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_ui::AddTemplateOnce(IDD, [] {
    return plat::DialogTemplate(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 200, 100, "", 9, "宋体");
  });
}

CCardQtDlg::~CCardQtDlg() = default;

std::string CCardQtDlg::VolumeText(double volume) {
  // a double beyond the 64-bit range does not convert: those stop at its ends
  const double cut = std::trunc(volume);
  if (!(cut == cut)) return "0";
  if (cut >= 9.2e18) return std::to_string(INT64_MAX);
  if (cut <= -9.2e18) return std::to_string(INT64_MIN);
  return std::to_string(static_cast<long long>(cut));
}

BOOL CCardQtDlg::OnInitDialog() {
  InitCtrl();
  CBaseDialog::OnInitDialog();
  DoUpdateGDI();
  m_inst = gTradeContext.GetCurInst();
  UpdateQuote();
  return TRUE;
}

void CCardQtDlg::InitCtrl() {
  m_values.clear();
  if (const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(kFrameEntry))
    for (const CString& v : cfg->Get()) m_values.push_back(std::atoi(v));
  SetOwnerWnd(m_hWnd);
  for (int id = 0; id < em_texts; ++id) {
    auto* t = new CCardText;
    t->SetParent(static_cast<CPrimitive*>(this));
    t->SetId(id);
    t->SetOwnerWnd(m_hWnd);
    t->SetStyle(em_text_vcenter);
    if (id >= ID_CAP_OPEN && (id - ID_CAP_OPEN) % 2 == 0) {
      const char* name = name_mgr.GetName(em_name_group, (id - ID_CAP_OPEN) / 2);
      t->SetText(name ? name : "");
    }
  }
  Subscribe(true);
  MoveCtrl();
}

void CCardQtDlg::Subscribe(bool on) {
  for (UINT m : {global_msg::rev_quotation, global_msg::inst_state_change, global_msg::update_trade}) {
    if (on)
      clibc_mgr.Subscribe(m, m_hWnd);
    else
      clibc_mgr.Unsubscribe(m, m_hWnd);
  }
  m_bSubscribed = on;
}

void CCardQtDlg::DoUpdateGDI() {
  for (int id = 0; id < em_texts; ++id)
    if (CCardText* t = GetText(id)) {
      t->ClearOwnColor();
      t->SetColor(gdi_mgr.GetColorProperty(kLook[id][0]));
      t->SetFont(gdi_mgr.GetFontProperty(kLook[id][1]));
    }
  UpdateQuote();
  CBaseDialog::DoUpdateGDI();
}

void CCardQtDlg::MoveCtrl() {
  if (!get_first_child() || !m_hWnd) return;
  auto place = [this](int id, int l, int t, int r, int b) {
    if (CCardText* text = GetText(id)) text->SetRect(CRect(l, t, r, b));
  };
  const int p0 = P(0), gap = P(19);
  const int nameW = std::max(P(8), MeasuredWidth(GetText(ID_NAME)));
  const int nameR = p0 + nameW;
  place(ID_NAME, p0, p0, nameR, p0 + P(9));
  place(ID_CODE, nameR + gap, p0 + P(2), nameR + gap + P(1), p0 + P(9));
  const int y2 = p0 + P(9) + P(3);
  int x = p0;
  place(ID_DATE, x, y2, x + P(10), y2 + P(12));
  x += P(10) + gap;
  place(ID_TIME, x, y2, x + P(11), y2 + P(12));
  x += P(11) + gap;
  place(ID_STATE, x, y2, P(1), y2 + P(12));
  const int y3 = y2 + P(12) + P(4);
  place(ID_LAST, p0, y3, P(1), y3 + P(13));
  const int y4 = y3 + P(13) + P(5);
  place(ID_CHANGE, p0, y4, p0 + P(14), y4 + P(15));
  place(ID_PERCENT, p0 + P(14) + gap, y4, P(1), y4 + P(15));
  const int rows[3][4] = {{ID_CAP_OPEN, ID_OPEN, ID_CAP_HIGH, ID_HIGH},
                          {ID_CAP_CLOSE, ID_LAST_CLOSE, ID_CAP_LOW, ID_LOW},
                          {ID_CAP_SETTLE, ID_LAST_SETTLE, ID_CAP_VOLUME, ID_VOLUME}};
  int top = P(6);
  for (const auto& row : rows) {
    x = P(1);
    for (int i = 0; i < 4; ++i) {
      const int w = i % 2 == 0 ? P(16) : P(17);
      place(row[i], x, top, x + w, top + P(18));
      x += w + gap;
    }
    top += P(18) + P(7);
  }
  Invalidate(FALSE);
}

void CCardQtDlg::SetPriceText(int id, double value, double base) {
  CCardText* t = GetText(id);
  if (!t) return;
  t->SetText(global_func::FormatPriceByInst(value, m_inst).c_str());
  t->SetOwnColor(global_func::GetUpDownColor(global_func::ComparePriceType(value, base)));
}

void CCardQtDlg::UpdateQuote() {
  if (!get_first_child()) return;
  const QtCommon& q = m_quotation;
  if (CCardText* name = GetText(ID_NAME)) {
    name->SetText(gInstMgr.GetInstName(m_inst).c_str());
    const int w = MeasuredWidth(name);
    if (w >= 0) {
      CRect r = name->GetRect();
      r.right = r.left + std::max(w, P(8));
      name->SetRect(r);
    }
    if (CCardText* code = GetText(ID_CODE)) {
      code->SetText(m_inst.strCode.c_str());
      CRect c = code->GetRect();
      const int width = c.Width();
      c.left = name->GetRect().right + P(19);
      c.right = c.left + width;
      code->SetRect(c);
    }
  }
  if (CCardText* t = GetText(ID_DATE)) t->SetText(global_func::FormatDateText(IntString((ULONG)q.quoteDate).GetString()).c_str());
  if (CCardText* t = GetText(ID_TIME)) t->SetText(global_func::FormatTimeText(IntString((ULONG)q.quoteTime).GetString()).c_str());
  const double base = q.GetRefPrice();
  SetPriceText(ID_LAST, q.last, base);
  const COLORREF lastColor = global_func::GetUpDownColor(global_func::ComparePriceType(q.last, base));
  if (CCardText* t = GetText(ID_CHANGE)) {
    t->SetText(global_func::FormatPriceByInst(q.upDown, m_inst).c_str());
    t->SetOwnColor(lastColor);
  }
  if (CCardText* t = GetText(ID_PERCENT)) {
    const CString rate = FloatToString(q.upDownRate / 100.0, 4);
    t->SetText(global_func::FormatPercent(rate.GetString(), 2).c_str());
    t->SetOwnColor(lastColor);
  }
  SetPriceText(ID_OPEN, q.open, base);
  SetPriceText(ID_HIGH, q.high, base);
  SetPriceText(ID_LOW, q.low, base);
  SetPriceText(ID_LAST_CLOSE, q.lastClose, base);
  // last settlement and volume keep their theme colour 29
  if (CCardText* t = GetText(ID_LAST_SETTLE)) t->SetText(global_func::FormatPriceByInst(q.lastSettle, m_inst).c_str());
  if (CCardText* t = GetText(ID_VOLUME)) t->SetText(VolumeText(q.volume).c_str());
  Invalidate(FALSE);
}

void CCardQtDlg::UpdateState(const InstStateInfo* state) {
  const std::string code = state ? state->tradeState : gQuotationMgr.GetInstState(m_inst.strCode);
  CCardText* t = GetText(ID_STATE);
  if (!t) return;
  t->SetText(gCodeTableMgr.GetCodeDesc(trade_const::kInstStat, code).c_str());
  t->Refresh();
}

void CCardQtDlg::SetInst(const InsInfo& ins) {
  if (ins == m_inst) return;
  m_inst = ins;
  QtCommon qt;
  qt.insInfo = ins;
  gQuotationMgr.GetQuotation(qt);  // left empty for an instrument without a quotation
  m_quotation = qt;
  UpdateQuote();
  UpdateState(nullptr);
}

// ---- messages ------------------------------------------------------------------------------

void CCardQtDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  MoveCtrl();
}

void CCardQtDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  DeleteChildPrimitives(*this);
  if (m_bSubscribed) Subscribe(false);
}

LRESULT CCardQtDlg::OnRevQuotation(WPARAM wParam, LPARAM) {
  const auto* qt = reinterpret_cast<const QtCommon*>(wParam);
  if (!qt || qt->insInfo != m_inst) return 1;
  m_quotation = *qt;
  UpdateQuote();
  return 1;
}

LRESULT CCardQtDlg::OnUpdateTrade(WPARAM wParam, LPARAM) {
  if (wParam) SetInst(reinterpret_cast<const OrderCommon*>(wParam)->insInfo);
  return 1;
}

LRESULT CCardQtDlg::OnInstStateChange(WPARAM wParam, LPARAM lParam) {
  const auto* state = reinterpret_cast<const InstStateInfo*>(wParam);
  if (!state || InsInfo(state->instID, (int)lParam) != m_inst) return 1;
  UpdateState(state);
  return 1;
}
