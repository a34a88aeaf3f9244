#include "UserToolDlg.h"

#include <cstdlib>

#include "BasicPrimitive.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "TradeContext.h"
#include "TradeModule.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {

const int kFrameEntry = 3;
const int kIcons[CUserToolDlg::em_buttons] = {34, 35, 38, 40};
const int kCommands[CUserToolDlg::em_buttons] = {17, 18, 21, 35};

const CColorProperty* Color(int id) { return gdi_mgr.GetColorProperty(id); }

}  // namespace

IMPLEMENT_DYNAMIC(CUserToolDlg, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CUserToolDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(::button_click, OnButtonClick)
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuCommand, OnMenuCommand)
END_MESSAGE_MAP()

CUserToolDlg::CUserToolDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_ui::AddTemplateOnce(IDD, [] {
    return plat::DialogTemplate(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 40, 120, "", 9, "宋体");
  });
}

CUserToolDlg::~CUserToolDlg() = default;

int CUserToolDlg::CommandOf(int id) { return id >= 0 && id < em_buttons ? kCommands[id] : 0; }

LRESULT CUserToolDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (m_hWnd && HandMouseMessage(message, wParam, lParam, &r) == 0 && HandOtherMessage(message, wParam, lParam, &r))
    return r;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CUserToolDlg::OnInitDialog() {
  InitCtrl();
  CBaseDialog::OnInitDialog();
  DoUpdateGDI();
  MoveCtrl();
  return TRUE;
}

void CUserToolDlg::InitCtrl() {
  // six values: button height, separator height, four captions (missing: 0 and empty)
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(kFrameEntry);
  std::vector<CString> values = cfg ? cfg->Get() : std::vector<CString>();
  values.resize(6);
  m_nButtonHeight = std::atoi(values[0]);
  m_nSeparatorHeight = std::atoi(values[1]);
  m_captions.clear();
  for (int i = 2; i < 6; ++i) m_captions.push_back(values[i].GetString());
  SetOwnerWnd(m_hWnd);
  CRect client;
  GetClientRect(&client);
  const int x = client.left, W = client.Width();
  int y = client.top;
  const bool spd = gTradeContext.IsSpdCust();
  for (int i = 0; i < em_buttons; ++i) {
    if (spd && (i == 2 || i == 3)) continue;
    auto* button = new CIconButton;
    button->SetParent(static_cast<CPrimitive*>(this));
    button->SetId(i);
    button->SetOwnerWnd(m_hWnd);
    button->SetText(m_captions[i].c_str());
    button->SetRect(CRect(x, y, x + W, y + m_nButtonHeight));
    y += m_nButtonHeight;
    auto* line = new CAstLine;
    line->SetParent(static_cast<CPrimitive*>(this));
    line->SetId(em_separator_base + i);
    line->SetOwnerWnd(m_hWnd);
    line->SetRect(CRect(x, y, x + W, y + m_nSeparatorHeight));
    y += m_nSeparatorHeight;
  }
}

void CUserToolDlg::DoUpdateGDI() {
  for (int i = 0; i < em_buttons; ++i) {
    if (auto* b = dynamic_cast<CIconButton*>(GetElement(i))) {
      const CColorProperty* c = Color(58);
      b->SetTextColor(c, c, c, c);
      b->SetBackColor(Color(54), Color(55), Color(56), Color(57));
      b->SetFrameColor(Color(54), Color(55), Color(56), Color(57));
      b->SetFont(gdi_mgr.GetFontProperty(23));
      b->SetIcon(gdi_mgr.GetImageProperty(kIcons[i]));
    }
    if (auto* line = dynamic_cast<CAstLine*>(GetElement(em_separator_base + i))) line->SetLineProperty(Color(59));
  }
  CBaseDialog::DoUpdateGDI();
}

void CUserToolDlg::MoveCtrl() {
  if (!get_first_child() || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  for (int id = 0; id < em_separator_base + em_buttons; ++id)
    if (CPrimitive* p = GetElement(id)) {
      CRect r = p->GetRect();
      r.right = client.right;
      p->SetRect(r);
    }
  Invalidate(FALSE);
}

void CUserToolDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  MoveCtrl();
}

void CUserToolDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  DeleteChildPrimitives(*this);
}

LRESULT CUserToolDlg::OnButtonClick(WPARAM wParam, LPARAM) {
  if (wParam >= 0x10000) return 0;  // double clicks and other notifications
  const int code = CommandOf((int)wParam);
  if (code) gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, (WPARAM)code, 0);
  return 0;
}

LRESULT CUserToolDlg::OnMenuCommand(WPARAM wParam, LPARAM) {
  auto* item = reinterpret_cast<CMenuItem*>(wParam);
  if (!item) return 0;
  const UINT command = (UINT)item->GetID();
  const int child = global_func::MenuCmdToChildId(command);
  if (child < 0) {
    ::MessageBoxA(m_hWnd, "功能待开发", gLanguageMgr.SystemTitle.c_str(), MB_OK);
    return 0;
  }
  gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, (WPARAM)((command << 16) | (UINT)child), 0);
  return 0;
}
