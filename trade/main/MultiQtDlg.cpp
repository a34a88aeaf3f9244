#include "MultiQtDlg.h"

#include <cstdlib>
#include <vector>

#include "BasicPrimitive.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TextHelper.h"
#include "TradeContext.h"
#include "TradeMainDlg.h"
#include "TradeType.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {

const char* const kNumerals[CMultiQtDlg::em_levels] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
const int kFrameEntry = 1;

const CColorProperty* Color(int id) { return gdi_mgr.GetColorProperty(id); }
const CFontProperty* Font(int id) { return gdi_mgr.GetFontProperty(id); }

std::string Word(bool bid) {
  const std::string& w = bid ? gLanguageMgr.Buy : gLanguageMgr.Sell;
  return w.empty() ? std::string(bid ? "买" : "卖") : w;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMultiQtDlg, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CMultiQtDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(global_msg::rev_quotation, OnRevQuotation)
ON_REGISTERED_MESSAGE(global_msg::update_trade, OnUpdateTrade)
ON_REGISTERED_MESSAGE(::button_click, OnButtonClick)
ON_REGISTERED_MESSAGE(global_msg::change_multi_qt_show_mode, OnShowModeChange)
ON_REGISTERED_MESSAGE(::splitter_init, OnSplitterInit)
END_MESSAGE_MAP()

CMultiQtDlg::CMultiQtDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_ui::AddTemplateOnce(IDD, [] {
    return plat::DialogTemplate(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 160, 200, "", 9, "宋体");
  });
}

CMultiQtDlg::~CMultiQtDlg() = default;

int CMultiQtDlg::PriceKind(bool bid, int level) {
  if (level < 1 || level > em_levels) return -1;
  const int side = bid ? 0 : 1;
  return level <= 5 ? 2 + 2 * (level - 1) + side : 14 + 2 * (level - 6) + side;
}

std::string CMultiQtDlg::GetElementText(int id) {
  CPrimitive* p = GetElement(id);
  if (auto* t = dynamic_cast<CText*>(p)) return t->GetText().GetString();
  if (auto* b = dynamic_cast<CTextButton*>(p)) return b->GetText().GetString();
  return "";
}

LRESULT CMultiQtDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (m_hWnd && HandMouseMessage(message, wParam, lParam, &r) == 0 && HandOtherMessage(message, wParam, lParam, &r))
    return r;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CMultiQtDlg::OnInitDialog() {
  InitCtrl();
  CBaseDialog::OnInitDialog();
  DoUpdateGDI();
  m_inst = gTradeContext.GetCurInst();
  UpdateQuote();
  return TRUE;
}

void CMultiQtDlg::ReadLayoutValues() {
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(kFrameEntry);
  if (!cfg || cfg->Get().size() < 4) return;
  const std::vector<CString>& v = cfg->Get();
  m_nFiveHeight = std::atoi(v[0]);
  m_nTenHeight = std::atoi(v[1]);
  m_nLabelWidth = std::atoi(v[2]);
  m_fPriceShare = static_cast<float>(std::atof(v[3]));
}

void CMultiQtDlg::InitCtrl() {
  ReadLayoutValues();
  SetOwnerWnd(m_hWnd);
  auto add = [this](CPrimitive* p, int id) {
    p->SetParent(static_cast<CPrimitive*>(this));
    p->SetId(id);
    p->SetOwnerWnd(m_hWnd);
  };
  for (bool bid : {true, false})
    for (int level = 1; level <= em_levels; ++level) {
      add(new CText, LabelId(bid, level));
      add(new CTextButton, PriceId(bid, level));
      add(new CText, VolumeId(bid, level));
    }
  auto* line = new CAstLine;
  line->SetLineProperty(Color(60));
  add(line, ID_SEPARATOR);
  auto* toggle = new CCheckButton;
  toggle->SetTipsStyle(1);
  toggle->SetMargin(CMargin(0, 0, 0, 0));
  toggle->SetImage(gdi_mgr.GetImageProperty(64));
  add(toggle, ID_TOGGLE);
  Subscribe(true);
}

void CMultiQtDlg::Subscribe(bool on) {
  for (UINT m : {global_msg::rev_quotation, global_msg::update_trade, global_msg::change_multi_qt_show_mode, ::splitter_init}) {
    if (on)
      clibc_mgr.Subscribe(m, m_hWnd);
    else
      clibc_mgr.Unsubscribe(m, m_hWnd);
  }
  m_bSubscribed = on;
}

void CMultiQtDlg::DoUpdateGDI() {
  for (bool bid : {true, false})
    for (int level = 1; level <= em_levels; ++level) {
      if (auto* label = dynamic_cast<CText*>(GetElement(LabelId(bid, level)))) {
        label->SetColor(Color(1));
        label->SetFont(Font(15));
        label->SetStyle(em_text_vcenter);
      }
      if (auto* volume = dynamic_cast<CText*>(GetElement(VolumeId(bid, level)))) {
        volume->SetColor(Color(1));
        volume->SetFont(Font(15));
        volume->SetStyle(em_text_vcenter | em_text_right);
      }
      if (auto* price = dynamic_cast<CTextButton*>(GetElement(PriceId(bid, level)))) {
        price->SetFont(Font(15));
        price->SetTextFormat(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        price->SetBackColor(Color(0), Color(51), Color(51), Color(0));
        price->SetFrameColor(Color(0), Color(0), Color(0), Color(0));
        const CColorProperty* text = Color(bid ? 30 : 31);
        price->SetTextColor(text, text, text, text);
      }
    }
  if (auto* line = dynamic_cast<CAstLine*>(GetElement(ID_SEPARATOR))) line->SetLineProperty(Color(60));
  if (auto* toggle = dynamic_cast<CCheckButton*>(GetElement(ID_TOGGLE))) toggle->SetImage(gdi_mgr.GetImageProperty(64));
  CBaseDialog::DoUpdateGDI();
}

void CMultiQtDlg::UpdateQuote() {
  for (bool bid : {true, false})
    for (int level = 1; level <= em_levels; ++level) {
      if (auto* label = dynamic_cast<CText*>(GetElement(LabelId(bid, level))))
        label->SetText((Word(bid) + kNumerals[level - 1]).c_str());
      if (auto* price = dynamic_cast<CTextButton*>(GetElement(PriceId(bid, level))))
        price->SetText(global_func::FormatPriceByInst(m_quotation.GetValue(PriceKind(bid, level)), m_inst).c_str());
      if (auto* volume = dynamic_cast<CText*>(GetElement(VolumeId(bid, level))))
        volume->SetText(IntString((ULONG)m_quotation.GetLevelVolume(bid, level)));
    }
  MoveCtrl();
}

void CMultiQtDlg::MoveCtrl() {
  if (!get_first_child() || !m_hWnd) return;
  CRect R;
  GetClientRect(&R);
  R.DeflateRect(em_margin_x, em_margin_y);
  const int L = m_nLabelWidth;
  const int rest = R.Width() - L - em_rest_cut;
  const int P = static_cast<int>(rest * m_fPriceShare);
  const int V = rest - P;
  const bool ten = gSettingMgr.GetSystemInt("MultiQtShowMode") == 0;
  const int levels = ten ? em_levels : em_short_levels;
  const int h = ten ? m_nTenHeight : m_nFiveHeight;
  int y = em_margin_y;
  auto place = [&](bool bid, int level) {
    int x = em_margin_x;
    const int ids[3] = {LabelId(bid, level), PriceId(bid, level), VolumeId(bid, level)};
    const int widths[3] = {L, P, V};
    for (int i = 0; i < 3; ++i) {
      if (CPrimitive* p = GetElement(ids[i])) {
        p->SetRect(CRect(x, y, x + widths[i], y + h));
        p->SetShow(TRUE);
      }
      x += widths[i] + em_column_gap;
    }
    y += h;
  };
  for (int level = levels; level >= 1; --level) place(false, level);
  if (CPrimitive* line = GetElement(ID_SEPARATOR)) line->SetRect(CRect(R.left, y + 1, R.right, y + 2));
  y += 3;
  for (int level = 1; level <= levels; ++level) place(true, level);
  // hidden levels keep their texts and places
  for (int level = levels + 1; level <= em_levels; ++level)
    for (bool bid : {true, false})
      for (int id : {LabelId(bid, level), PriceId(bid, level), VolumeId(bid, level)})
        if (CPrimitive* p = GetElement(id)) p->SetShow(FALSE);
  if (auto* toggle = dynamic_cast<CCheckButton*>(GetElement(ID_TOGGLE))) {
    CSize s(0, 0);
    toggle->RecalcSize(s);
    toggle->SetRect(CRect(R.right - s.cx, em_margin_y, R.right, em_margin_y + s.cy));
  }
  Invalidate(FALSE);
}

void CMultiQtDlg::SetInst(const InsInfo& ins) {
  if (ins == m_inst) return;
  m_inst = ins;
  QtCommon qt;
  qt.insInfo = ins;
  gQuotationMgr.GetQuotation(qt);  // left empty for an instrument without a quotation
  m_quotation = qt;
  UpdateQuote();
}

void CMultiQtDlg::SendUpdateTrade(bool bid, double price, bool dblclick) {
  OrderCommon order;
  order.insInfo = m_inst;
  order.tradeType = TradeType(bid ? TradeType::DIR_SELL : TradeType::DIR_BUY, 3);
  order.dPrice = price;
  clibc_mgr.Broadcast(global_msg::update_trade, reinterpret_cast<WPARAM>(&order), dblclick ? 1 : 0, false);
}

void CMultiQtDlg::UpdateGridButton() {
  auto* toggle = dynamic_cast<CCheckButton*>(GetElement(ID_TOGGLE));
  if (!toggle) return;
  int shown = 0;
  ::SendMessageA(GetTradeMain(), CTradeMainDlg::WM_IS_GRID_SHOW, em_grid, reinterpret_cast<LPARAM>(&shown));
  toggle->SetTipsText(shown ? "隐藏" : "显示");
  toggle->SetCheck(shown ? CCheckButton::em_uncheck : CCheckButton::em_check);
  Invalidate(FALSE);
}

// ---- messages ------------------------------------------------------------------------------

void CMultiQtDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  MoveCtrl();
}

void CMultiQtDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  DeleteChildPrimitives(*this);
  if (m_bSubscribed) Subscribe(false);
}

LRESULT CMultiQtDlg::OnRevQuotation(WPARAM wParam, LPARAM) {
  const auto* qt = reinterpret_cast<const QtCommon*>(wParam);
  if (!qt || qt->insInfo != m_inst) return 1;
  m_quotation = *qt;
  UpdateQuote();
  return 1;
}

LRESULT CMultiQtDlg::OnUpdateTrade(WPARAM wParam, LPARAM) {
  if (wParam) SetInst(reinterpret_cast<const OrderCommon*>(wParam)->insInfo);
  return 1;
}

LRESULT CMultiQtDlg::OnButtonClick(WPARAM wParam, LPARAM) {
  const int kind = HIWORD(wParam), id = LOWORD(wParam);
  if (kind != em_click && kind != em_dblclick) return 0;
  if (id == ID_TOGGLE) {
    auto* toggle = dynamic_cast<CCheckButton*>(GetElement(ID_TOGGLE));
    if (!toggle) return 0;
    const int show = toggle->GetCheck() == CCheckButton::em_uncheck ? 1 : 0;
    ::SendMessageA(GetTradeMain(), CTradeMainDlg::WM_SHOW_GRID, em_grid, show);
    UpdateGridButton();
    return 0;
  }
  if (id >= 2 * 3 * em_levels || id % 3 != 1) return 0;  // labels, volumes, separator
  const bool bid = id < 3 * em_levels;
  const int level = (id % (3 * em_levels)) / 3 + 1;
  SendUpdateTrade(bid, m_quotation.GetValue(PriceKind(bid, level)), kind == em_dblclick);
  return 0;
}

LRESULT CMultiQtDlg::OnShowModeChange(WPARAM, LPARAM) {
  MoveCtrl();
  return 0;
}

LRESULT CMultiQtDlg::OnSplitterInit(WPARAM, LPARAM) {
  UpdateGridButton();
  return 0;
}
