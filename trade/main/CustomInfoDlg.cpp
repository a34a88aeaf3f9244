#include "CustomInfoDlg.h"

#include <algorithm>
#include <vector>

#include "BasicPrimitive.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "NameMgr.h"
#include "PosiDlg.h"
#include "PrimitiveButton.h"
#include "BroadcastHandler.h"
#include "TextHelper.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "NameMgr.h"
#include "UISettingMgr.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {
std::string Money(double v) { return global_func::FormatNumber(v, 2); }
const CColorProperty* Color(int id) { return gdi_mgr.GetColorProperty(id); }
const CFontProperty* Font(int id) { return gdi_mgr.GetFontProperty(id); }
}  // namespace

IMPLEMENT_DYNAMIC(CCustomInfoDlg, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CCustomInfoDlg, ZYNS::CBaseDialog)
ON_REGISTERED_MESSAGE(global_msg::update_cust_fund, OnFundChange)
ON_REGISTERED_MESSAGE(global_msg::change_total_surplus, OnFundChange)
ON_REGISTERED_MESSAGE(global_msg::risk_degree_change, OnRiskChange)
ON_REGISTERED_MESSAGE(global_msg::risk_notify, OnRiskNotify)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCustomInfoDlg::CCustomInfoDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddAccountTemplates();
}

CCustomInfoDlg::~CCustomInfoDlg() {
  DeleteElements();
  FreePaintBuffer();
}

LRESULT CCustomInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (::button_click && message == ::button_click) {
    // a click of the refresh button; other elements and double clicks are ignored
    if (wParam == (WPARAM)EL_REFRESH) {
      if (CPrimitive* b = GetElement(EL_REFRESH)) b->SetDisable(TRUE);
      Refresh();
      if (CPrimitive* b = GetElement(EL_REFRESH)) {
        b->SetDisable(FALSE);
        b->Refresh();
      }
    }
    return 1;
  }
  LRESULT r = 0;
  if (m_hWnd && HandMouseMessage(message, wParam, lParam, &r) == 0 && HandOtherMessage(message, wParam, lParam, &r))
    return r;
  if (message == WM_PAINT) {
    if (!::GetUpdateRect(m_hWnd, &m_rcUpdate, FALSE)) m_rcUpdate.SetRectEmpty();
    const LRESULT r = CBaseDialog::WindowProc(message, wParam, lParam);
    m_rcUpdate.SetRectEmpty();  // other paints (a print) draw everything
    return r;
  }
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CCustomInfoDlg::OnInitDialog() {
  if (gTradeContext.IsSpdCust()) m_bRisk = false;
  BuildElements();
  CBaseDialog::OnInitDialog();
  Subscribe(true, m_hWnd);
  if (m_bRisk) UpdateRisk(gCustomInfo.GetRisk());
  UpdateFund();
  DoUpdateGDI();
  return TRUE;
}

void CCustomInfoDlg::Subscribe(bool on, HWND wnd) {
  if (on == m_bSubscribed) return;
  std::vector<UINT> msgs = {global_msg::change_total_surplus, global_msg::update_cust_fund, global_msg::risk_notify};
  if (m_bRisk) msgs.push_back(global_msg::risk_degree_change);
  for (UINT m : msgs) {
    if (on)
      clibc_mgr.Subscribe(m, wnd);
    else
      clibc_mgr.Unsubscribe(m, wnd);
  }
  m_bSubscribed = on;
}

void CCustomInfoDlg::BuildElements() {
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(8);
  if (!cfg) return;
  auto num = [cfg](int i, const char* def) { return atof((LPCSTR)cfg->GetValue(i, def)); };
  const int top = (int)num(1, "5"), bottom = (int)num(4, "5"), side = (int)num(5, "5");
  const int lineHeight = (int)num(7, "30"), thickness = (int)num(8, "2");
  SetOwnerWnd(m_hWnd);
  auto add = [this](CPrimitive* p, int id) {
    p->SetId(id);
    p->SetOwnerWnd(m_hWnd);
    p->SetParent(static_cast<CPrimitive*>(this));
    return p;
  };
  auto* pie = static_cast<CPieChart*>(add(new CPieChart, EL_PIE));
  pie->SetPieFraction((float)num(0, "0.8"));
  pie->SetHoleFraction((float)num(2, "0.5"));
  pie->SetStartAngle((int)num(3, "0"));
  pie->SetRowSpacing(bottom);  // legend value 4; the pie has no setting that value 6 could take
  pie->SetMargin(side, top, side, bottom);
  for (int i = 0; i < 3; ++i) pie->AddItem(CPieChart::PieItem());
  if (m_bRisk) static_cast<CRiskDegree*>(add(new CRiskDegree, EL_GAUGE))->SetMargin(side, top, side, bottom);
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 2; ++k) {
      auto* t = static_cast<CText*>(add(new CText, EL_CAPTION0 + 2 * i + k));
      if (k == 0) t->SetText(name_mgr.GetName(7, i));
      t->SetMargin(CMargin(side, 1, side, 1));
      t->SetStyle(em_text_vcenter | (k == 1 ? em_text_right : 0));
      t->SetRect(CRect(0, 0, 0, lineHeight));
    }
  }
  for (int i = 0; i < 5; ++i) add(new CAstLine, EL_HLINE0 + i)->SetRect(CRect(0, 0, 0, thickness));
  add(new CAstLine, EL_VLINE)->SetRect(CRect(0, 0, thickness, 0));
  auto* button = static_cast<CImageButton*>(add(new CImageButton, EL_REFRESH));
  const CImageProperty* image = gdi_mgr.GetImageProperty(53);
  button->SetIcon(image);
  CSize size(16, 16);
  button->RecalcSize(size);
  button->SetRect(CRect(CPoint(0, 0), size));
  button->SetTipsStyle(1);
  button->SetTipsText(m_bRisk ? "刷新资金、风险信息" : "刷新资金");
}

void CCustomInfoDlg::DeleteElements() {
  DeleteChildPrimitives(*this);
}

std::string CCustomInfoDlg::GetElementText(int id) {
  auto* t = dynamic_cast<CText*>(GetElement(id));
  return t ? std::string((LPCSTR)t->GetText()) : std::string();
}

void CCustomInfoDlg::Layout() {
  if (!get_first_child() || !::IsWindow(m_hWnd)) return;
  CRect R;
  GetClientRect(&R);
  if (CPrimitive* b = GetElement(EL_REFRESH)) {
    const CRect r = b->GetRect();
    b->SetRect(CRect(R.right - r.Width(), R.top, R.right, R.top + r.Height()));
  }
  int y = R.top;
  if (CPieChart* pie = GetPie()) {
    // the preferred height for the width: down to the last legend row and the bottom margin
    pie->SetRect(CRect(R.left, y, R.right, y + 10000));
    const std::vector<CRect> rows = pie->LegendRows();
    const int bottom = (rows.empty() ? pie->PieRect().bottom : rows.back().bottom) + 5;
    pie->SetRect(CRect(R.left, y, R.right, bottom));
    y = bottom;
  }
  if (CRiskDegree* gauge = GetGauge()) {
    const CSize s = gauge->CalcSize(R.Width());
    gauge->SetRect(CRect(R.left, y, R.left + s.cx, y + s.cy));
    y += s.cy;
  }
  const int blockTop = y;
  auto line = [&](int id) {
    CPrimitive* p = GetElement(id);
    if (!p) return 0;
    const int t = p->GetRect().Height();
    p->SetRect(CRect(R.left, y, R.right, y + t));
    return t;
  };
  const CPrimitive* first = GetElement(EL_HLINE0);
  const int t = first ? first->GetRect().Height() : 0;
  y += line(EL_HLINE0);
  const int half = R.Width() / 2 - t;
  for (int i = 0; i < 4; ++i) {
    CPrimitive* cap = GetElement(EL_CAPTION0 + 2 * i);
    CPrimitive* val = GetElement(EL_CAPTION0 + 2 * i + 1);
    if (cap) cap->SetRect(CRect(R.left, y, R.left + half, y + cap->GetRect().Height()));
    int h = 0;
    if (val) {
      h = val->GetRect().Height();
      val->SetRect(CRect(R.left + half + t, y, R.left + half + t + half, y + h));
    }
    y += h;
    y += line(EL_HLINE0 + 1 + i);
  }
  if (CPrimitive* v = GetElement(EL_VLINE)) v->SetRect(CRect(R.left + half, blockTop, R.left + half + t, y));
  Invalidate(FALSE);
}

void CCustomInfoDlg::UpdateFund() {
  const FundInfo f = gCustomInfo.GetFund();
  const bool shown = ::IsWindow(m_hWnd) != FALSE;
  // Only what changed is painted again (a quotation changes the P/L figures, not the rest).
  auto repaint = [this, shown](CPrimitive* el) {
    if (!shown) return;
    if (el->GetRect().IsRectEmpty())
      Invalidate(FALSE);
    else
      InvalidateRect(&el->GetRect(), FALSE);
  };
  if (CPieChart* pie = GetPie()) {
    const double values[3] = {f.GetCanUseBal(), f.exch_froz_bal, f.posi_margin};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
      CPieChart::PieItem* item = pie->GetItem(i);
      if (!item) continue;
      const CString text = Money(i == 0 ? values[i] : std::fabs(values[i])).c_str();
      if (item->dValue == std::fabs(values[i]) && item->strValue == text) continue;
      item->dValue = std::fabs(values[i]);
      item->strValue = text;
      changed = true;
    }
    if (changed) {
      pie->CalcAngles();
      repaint(pie);
    }
  }
  auto set = [this, &repaint](int id, const std::string& text) {
    auto* t = dynamic_cast<CText*>(GetElement(id));
    if (!t || t->GetText() == text.c_str()) return;
    t->SetText(text.c_str());
    repaint(t);
  };
  set(5, gTradeContext.GetUserId());
  set(7, Money(f.GetFloatSurplus()));
  set(11, Money(f.GetCurrBal()));
  set(9, Money(f.GetCurrBal() + f.GetFloatSurplus()));
}

int CCustomInfoDlg::GetRiskLevel(double x) {
  if (x <= -1000 || x > 1.25) return 4;
  if (x <= -0.6) return 0;
  if (x <= 0) return 1;
  if (x <= 1) return 2;
  return 3;
}

void CCustomInfoDlg::UpdateRisk(const RiskInfo& risk) {
  CRiskDegree* gauge = GetGauge();
  if (!gauge) return;
  CRiskDegree::RiskInfo value;
  value.nLevel = GetRiskLevel(risk.risk_degree2);
  if (value.nLevel > 1) value.strTip = Money(risk.debt_call).c_str();
  gauge->SetRiskInfo(value);
  const FundInfo f = gCustomInfo.GetFund();
  if (auto* t = dynamic_cast<CText*>(GetElement(7))) t->SetText(Money(f.GetFloatSurplus()).c_str());
  if (auto* t = dynamic_cast<CText*>(GetElement(9))) t->SetText(Money(f.GetCurrBal() + f.GetFloatSurplus()).c_str());
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CCustomInfoDlg::Refresh() {
  if (m_bRisk) {
    Req309901 req;
    Rsp309901 rsp;
    gTradeHandler.QueryRisk(req, rsp, 2);
  }
  Req102001 req;
  Rsp102001 rsp;
  gTradeHandler.QueryFund(req, rsp, 2);
}

void CCustomInfoDlg::DoUpdateGDI() {
  if (CPieChart* pie = GetPie()) {
    const int first[3] = {86, 89, 88}, second[3] = {87, 89, 88};
    for (int i = 0; i < 3; ++i) {
      if (CPieChart::PieItem* item = pie->GetItem(i)) {
        item->pFirst = Color(first[i]);
        item->pSecond = Color(second[i]);
        item->strName = name_mgr.GetName(6, i);
      }
    }
    pie->SetDiscColor(Color(85));
    pie->SetNameColor(Color(93));
    pie->SetValueColor(Color(94));
    pie->SetHoleColor(Color(0));
    pie->SetFont(Font(40));
  }
  if (auto* b = dynamic_cast<CImageButton*>(GetElement(EL_REFRESH))) {
    b->SetIcon(gdi_mgr.GetImageProperty(53));
    b->SetBackColor(Color(0));
  }
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 2; ++k) {
      if (auto* t = dynamic_cast<CText*>(GetElement(EL_CAPTION0 + 2 * i + k))) {
        t->SetFont(Font(40));
        t->SetColor(Color(k == 0 ? 93 : 94));
      }
    }
  }
  for (int id = EL_HLINE0; id <= EL_VLINE; ++id)
    if (auto* l = dynamic_cast<CAstLine*>(GetElement(id))) l->SetLineProperty(Color(90));
  if (CRiskDegree* gauge = GetGauge()) gauge->LoadTheme();
  CBaseDialog::DoUpdateGDI();
}

// Only the elements the update touches are drawn (the pie is costly; a quotation changes two
// figures); the buffer's other parts are not shown.
void CCustomInfoDlg::DoPaint(CDC* pDC) {
  if (m_rcUpdate.IsRectEmpty()) {
    DrawView(pDC);
    return;
  }
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
    CPrimitive* child = dynamic_cast<CPrimitive*>(n);
    if (!child || !child->IsShow()) continue;
    CRect overlap;
    if (!child->GetRect().IsRectEmpty() && !overlap.IntersectRect(&child->GetRect(), &m_rcUpdate)) continue;
    child->Draw(pDC);
  }
}

// The invalid part only, through a kept client-sized buffer: its background, then the
// elements over it (DoPaint), copied to the screen.
void CCustomInfoDlg::OnPaint() {
  CRect client;
  GetClientRect(&client);
  CRect area;
  if (m_rcUpdate.IsRectEmpty() || client.IsRectEmpty() || !area.IntersectRect(&m_rcUpdate, &client)) {
    CBaseDialog::OnPaint();
    return;
  }
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  if (m_paintSize != client.Size()) {
    if (m_hPaintBmp) ::DeleteObject(m_hPaintBmp);
    m_hPaintBmp = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
    m_paintSize = client.Size();
  }
  HDC mem = m_hPaintBmp ? ::CreateCompatibleDC(screen) : nullptr;
  if (mem) {
    HGDIOBJ old = ::SelectObject(mem, m_hPaintBmp);
    ::IntersectClipRect(mem, area.left, area.top, area.right, area.bottom);
    CDC* dc = CDC::FromHandle(mem);
    DoPaintBkgnd(dc);
    DoPaint(dc);
    ::BitBlt(screen, area.left, area.top, area.Width(), area.Height(), mem, area.left, area.top, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CCustomInfoDlg::OnFundChange(WPARAM, LPARAM) {
  UpdateFund();
  return 1;
}

LRESULT CCustomInfoDlg::OnRiskChange(WPARAM, LPARAM) {
  UpdateRisk(gCustomInfo.GetRisk());
  return 1;
}

LRESULT CCustomInfoDlg::OnRiskNotify(WPARAM wParam, LPARAM) {
  const auto* notice = reinterpret_cast<const RiskNotice*>(wParam);
  if (!notice) return 1;
  RiskInfo risk;
  risk.risk_degree2 = ZYNS::StringToDouble(notice->risk_idx2.c_str());
  risk.debt_call = ZYNS::StringToDouble(notice->call_margin.c_str());
  UpdateRisk(risk);
  gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, 40, (LPARAM)notice);
  return 1;
}

void CCustomInfoDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  Layout();
}

void CCustomInfoDlg::OnDestroy() {
  HWND self = m_hWnd;
  CBaseDialog::OnDestroy();
  Subscribe(false, self);
  DeleteElements();
  FreePaintBuffer();
}

void CCustomInfoDlg::FreePaintBuffer() {
  if (m_hPaintBmp) ::DeleteObject(m_hPaintBmp);
  m_hPaintBmp = nullptr;
  m_paintSize = CSize(0, 0);
}
