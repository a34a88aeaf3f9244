#include "GeRenZhongXinDlg.h"

#include <cstdlib>
#include <vector>

#include "BasicPrimitive.h"
#include "DialogTemplates.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "NameMgr.h"
#include "TextHelper.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "TradeMainDlg.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {
const int kFrameEntry = 14;
const int kNameGroup = 8;

CColorProperty* Color(int id) { return const_cast<CColorProperty*>(gdi_mgr.GetColorProperty(id)); }
CFontProperty* Font(int id) { return const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(id)); }

// Frame entry 14 as the layout reads it: missing values are 0.
struct LayoutValues {
  int margin = 0, rowOffset = 0, captionWidth = 0, pitch = 0, captionMargin = 0;
  CSize size0{0, 0}, size1{0, 0}, pictureArea{0, 0};
};

LayoutValues ReadLayout() {
  LayoutValues v;
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(kFrameEntry);
  if (!cfg) return v;
  auto number = [cfg](int i) { return std::atoi(cfg->GetValue(i, "")); };
  auto size = [cfg](int i) { return FormatStrToSIZE(cfg->GetValue(i, "")); };
  v.margin = number(0);
  v.rowOffset = number(1);
  v.captionWidth = number(2);
  v.pitch = number(3);
  v.captionMargin = number(4);
  v.size0 = size(5);
  v.size1 = size(6);
  v.pictureArea = size(8);
  return v;
}

void Resize(CWnd* wnd, const CSize& size) {
  wnd->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

IMPLEMENT_DYNAMIC(CGeRenZhongXinDlg, CBaseDialog)

BEGIN_MESSAGE_MAP(CGeRenZhongXinDlg, CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(::button_click, OnNothing)
ON_REGISTERED_MESSAGE(global_msg::view_refresh, OnNothing)
ON_MESSAGE(CGeRenZhongXinDlg::Job::MSG_JOB_DONE, OnJobDone)
END_MESSAGE_MAP()

CGeRenZhongXinDlg::CGeRenZhongXinDlg(CWnd* parent, int mode)
    : CBaseDialog(IDD, parent, em_option_esc | em_option_enter), m_nMode(mode) {
  static const bool added = (trade_ui::AddPanelTemplate(IDD, 160, 80), true);
  (void)added;
}

std::string CGeRenZhongXinDlg::MaskName(const std::string& name) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c & 0x80) {
      if (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0x80)) {
        chars.push_back(name.substr(i, 2));
        ++i;
      }
      continue;  // a high-bit byte without partner is dropped
    }
    chars.push_back(std::string(1, name[i]));
  }
  if (chars.empty()) return "";
  return chars[0] + std::string(chars.size() - 1, '*');
}

std::string CGeRenZhongXinDlg::MaskPhone(const std::string& phone) {
  if (phone.size() != 11) return phone;
  std::string out = phone;
  for (size_t i = 3; i <= 6; ++i) out[i] = '*';
  return out;
}

CPrimitive* CGeRenZhongXinDlg::GetItem(int id) { return dynamic_cast<CPrimitive*>(GetChild(id)); }

std::string CGeRenZhongXinDlg::GetItemText(int id) {
  auto* text = dynamic_cast<CText*>(GetItem(id));
  return text ? std::string(text->GetText().GetString()) : std::string();
}

void CGeRenZhongXinDlg::SetItemText(int id, const std::string& value) {
  if (auto* text = dynamic_cast<CText*>(GetItem(id))) text->SetText(value.c_str());
}

BOOL CGeRenZhongXinDlg::OnInitDialog() {
  SetOwnerWnd(m_hWnd);
  if (m_nMode == 0) {
    for (int k = 0; k < 3; ++k) {
      auto* caption = new CText;
      caption->SetId(2 * k + 1);
      caption->SetText(name_mgr.GetName(kNameGroup, 2 + k));
      caption->SetStyle(em_text_vcenter);
      caption->SetFont(Font(42));
      caption->SetColor(Color(108));
      caption->SetParent(static_cast<CPrimitive*>(this));
      auto* value = new CText;
      value->SetId(2 * k + 2);
      value->SetStyle(em_text_wrap);
      value->SetFont(Font(42));
      value->SetColor(Color(108));
      value->SetParent(static_cast<CPrimitive*>(this));
    }
  } else {
    auto* picture = new CPicture;
    picture->SetId(EL_PICTURE);
    picture->SetImage(gdi_mgr.GetImageProperty(59));
    picture->CPrimitive::ModifyStyle(0, 1);
    picture->SetParent(static_cast<CPrimitive*>(this));
  }
  CBaseDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_NOACTIVATE);
  clibc_mgr.Subscribe(global_msg::view_refresh, m_hWnd);
  return TRUE;
}

void CGeRenZhongXinDlg::Layout() {
  if (!get_first_child() || !::IsWindow(m_hWnd)) return;
  const LayoutValues v = ReadLayout();
  if (m_nMode == 0) {
    int x = v.margin;
    int y = v.margin + v.rowOffset / 2;
    for (int k = 0; k < 3; ++k) {
      if (auto* caption = dynamic_cast<CText*>(GetItem(2 * k + 1))) {
        caption->SetMargin(CMargin(v.captionMargin, 0, 0, 0));
        CSize size(v.captionWidth, 0);
        if (caption->RecalcSize(size)) caption->SetRect(CRect(CPoint(x, y), size));
      }
      x += v.captionWidth;
      if (auto* value = dynamic_cast<CText*>(GetItem(2 * k + 2))) {
        value->SetMargin(CMargin(0, 0, 0, 0));
        CSize size(v.size0.cx - v.captionWidth - v.captionMargin, 0);
        if (value->RecalcSize(size)) value->SetRect(CRect(CPoint(x, y), size));
      }
      y += v.pitch;
      x = v.margin;
    }
    Resize(this, v.size0);
  } else {
    if (CPrimitive* picture = GetItem(EL_PICTURE)) {
      const CRect area(CPoint(v.margin, v.margin), v.pictureArea);
      CSize size(0, 0);
      picture->DoRecalcSize(size);
      const int left = area.left + (area.Width() - size.cx) / 2;
      const int top = area.top + (area.Height() - size.cy - 10) / 2;
      picture->SetRect(CRect(CPoint(left, top), size));
    }
    Resize(this, v.size1);
  }
  Refresh();
}

void CGeRenZhongXinDlg::UpdateInfo() {
  for (int id : {2, 4, 6}) SetItemText(id, "");
  Layout();
  if (m_nMode == 0) QueueQuery(0);
}

void CGeRenZhongXinDlg::QueueQuery(int param) {
  if (!::GetTradeMain() || param != 0) return;
  auto* job = new Job(this, m_hWnd, param);
  job->m_req.acct_no = gTradeContext.GetUserId();
  gThreadedJobQ.addJob(job);
}

bool CGeRenZhongXinDlg::OnJobRun(CParamJob* job) {
  if (job->GetParam() != 0) return false;
  auto* j = static_cast<Job*>(job);
  return gTradeHandler.QueryCustInfo(j->m_req, j->m_rsp, 2) == 0;
}

LRESULT CGeRenZhongXinDlg::OnJobDone(WPARAM wParam, LPARAM) {
  auto* job = dynamic_cast<Job*>(reinterpret_cast<CParamJob*>(wParam));
  if (!job || job->GetParam() != 0 || !job->GetResult()) return 0;
  SetItemText(2, MaskName(gTradeContext.GetCustName()));
  SetItemText(4, job->m_rsp.acct_no);
  SetItemText(6, MaskPhone(job->m_rsp.mobile_phone));
  Layout();
  return 0;
}

LRESULT CGeRenZhongXinDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

void CGeRenZhongXinDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  Layout();
}

void CGeRenZhongXinDlg::OnDestroy() {
  HWND self = m_hWnd;
  CBaseDialog::OnDestroy();  // cancels the queries, or waits for the running one
  m_pHoverElement = nullptr;
  DeleteChildPrimitives(*this);
  clibc_mgr.Unsubscribe(global_msg::view_refresh, self);
}

void CGeRenZhongXinDlg::DoUpdateGDI() {
  if (m_nMode == 0) {
    for (int id = 1; id <= 6; ++id)
      if (auto* text = dynamic_cast<CText*>(GetItem(id))) {
        text->SetFont(Font(42));
        text->SetColor(Color(108));
      }
  } else if (auto* picture = dynamic_cast<CPicture*>(GetItem(EL_PICTURE))) {
    picture->SetImage(gdi_mgr.GetImageProperty(59));
  }
  CBaseDialog::DoUpdateGDI();
}

void CGeRenZhongXinDlg::DoPaintBkgnd(CDC* pDC) {
  CRect rc;
  CWnd::GetClientRect(&rc);
  const CColorProperty* c = gdi_mgr.GetColorProperty(107);
  pDC->FillSolidRect(&rc, c ? c->GetColor() : RGB(255, 255, 255));
}

void CGeRenZhongXinDlg::ScrollWindow(int dx, int dy) {
  for (CTreeNode* c = get_first_child(); c; c = static_cast<CTreeNode*>(c->GetNext()))
    if (auto* p = dynamic_cast<CPrimitive*>(c)) {
      CRect r = p->GetRect();
      r.OffsetRect(dx, dy);
      p->SetRect(r);
    }
  Invalidate(FALSE);
}

// ---- exports -------------------------------------------------------------------------------

HWND GetGeRenZhongXinWnd(HWND parent, int mode) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hGRZXWnd) return hGRZXWnd;
  auto* dlg = new CGeRenZhongXinDlg(CWnd::FromHandle(parent), mode);
  if (!dlg->Create(CGeRenZhongXinDlg::IDD, CWnd::FromHandle(parent))) {
    delete dlg;
    return nullptr;
  }
  hGRZXWnd = dlg->m_hWnd;
  return hGRZXWnd;
}

void UpdateGeRenZhongXinInfo() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  auto* dlg = hGRZXWnd ? dynamic_cast<CGeRenZhongXinDlg*>(CWnd::FromHandlePermanent(hGRZXWnd)) : nullptr;
  if (dlg) dlg->UpdateInfo();
}

void DestroyGeRenZhongXinWnd() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HWND wnd = hGRZXWnd;
  hGRZXWnd = nullptr;
  auto* dlg = wnd ? dynamic_cast<CGeRenZhongXinDlg*>(CWnd::FromHandlePermanent(wnd)) : nullptr;
  if (!dlg) return;  // a window of another kind is only forgotten
  if (::IsWindow(wnd)) dlg->DestroyWindow();
  delete dlg;
}
