/*
 * Edits the parameters of one indicator and applies each accepted change at once. OnInitDialog
 * builds a label and an edit per parameter, and the edit's id gives the parameter's index. A
 * change notice runs through OnCommand to OnParamChange, which stores the value in the shared
 * definition and posts an update to the target window. Restoring the defaults takes the same path
 * by writing the edits' texts. The dialog templates, including the one for the custom period
 * dialog, are built in code and registered once.
 */
#include "TechParamDlg.h"

#include <DrawFunc.h>
#include <GDIMgr.h>
#include <MDC.h>
#include <TextHelper.h>
#include <TipsButton.h>
#include <plat/winuser_dlg.h>

#include <cstdio>

#include "KLineView.h"
#include "ViewSetting.h"

namespace {
constexpr int kLeft = 30, kTop = 40, kRight = 30, kRowStep = 35, kWidth = 300, kBaseHeight = 120;
// Rows are 35 apart from 40, so row 2 starts at 110. The row after the last parameter holds the
// message and the restore button.
int RowTop(int i) { return kTop + kRowStep * i; }

HFONT ThemeFont() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
  return f ? f->GetFont() : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
}
COLORREF ThemeColor(int id, COLORREF fallback) {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : fallback;
}
}  // namespace

HINSTANCE CTechParamSettingDlg::Module() {
  // The address of a function in this module identifies the module, so the result does not depend
  // on which executable loaded it.
  return (HINSTANCE)plat::resource_module_for(reinterpret_cast<const void*>(&CTechParamSettingDlg::Module));
}

void CTechParamSettingDlg::RegisterTemplates() {
  // The static's initializer runs on the first call only, so both dialogs' constructors may call
  // this freely.
  static const bool done = [] {
    plat::DialogTemplate tech(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 275, 167,
                              "指标参数修改", 8, "MS Shell Dlg");
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), tech.bytes());
    plat::DialogTemplate period(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 182, 95,
                                "设定K线参数", 9, "宋体");
    period.add("Static", "K线类型：", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_RIGHT, 11, 10, 46, 17);
    // The ids 1000, 1001 and 1003 here, and template id 102 below, must stay equal to the enum in
    // CManyKlineInputDlg.
    period.add("ComboBox", "", 1000, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 62, 9, 91, 93);
    period.add("Edit", "", 1001, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 63, 34, 74, 17);
    period.add("Static", "K线周期：", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_RIGHT, 11, 35, 46, 17);
    period.add("Static", "分", 1003, WS_CHILD | WS_VISIBLE, 143, 35, 18, 17);
    period.add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 62, 65, 56, 18);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(102), period.bytes());
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CTechParamSettingDlg, CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTechParamSettingDlg::CTechParamSettingDlg(const char* code, CWnd* parent)
    : CDialog(IDD, parent), m_strCode(code ? code : "") {
  RegisterTemplates();
}

CTechParamSettingDlg::~CTechParamSettingDlg() {
  // After OnDestroy the list is empty and the tips pointer null, so this only frees what is left
  // when no WM_DESTROY came.
  for (CWnd* w : m_controls) delete w;
  delete m_pTips;
}

BOOL CTechParamSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetOwnerWnd(m_hWnd);
  char caption[128];
  snprintf(caption, sizeof caption, "[%s]指标参数修改", m_strCode.c_str());
  ::SetWindowTextA(m_hWnd, caption);
  CTechTarget* tech = GetViewSettingMgr()->FindTech(m_strCode.c_str());
  // An unknown code leaves a dialog with just its caption, without fields or tips button.
  if (!tech) return TRUE;
  HFONT font = ThemeFont();
  int n = tech->GetParamCount();
  for (int i = 0; i < n; ++i) {
    CTechParamCfg* p = tech->GetParam(i);
    auto* label = new CStatic;
    label->Create(p->GetLabel().c_str(), WS_CHILD | WS_VISIBLE, CRect(kLeft, RowTop(i), 180, RowTop(i) + 25), this,
                  IDC_LABEL + i);
    label->SendMessage(WM_SETFONT, (WPARAM)font, 0);
    m_controls.push_back(label);
    auto* edit = new ZYNS::CLimitInputEdit;
    // Shows the current value, not the default. OnCommand accepts 100 ids from IDC_EDIT, which
    // limits the number of parameters.
    edit->CreateEx(WS_EX_CLIENTEDGE, "Edit", p->FormatValue(p->value).c_str(),
                   WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                   CRect(190, RowTop(i), 270, RowTop(i) + 25), this, IDC_EDIT + i);
    edit->SendMessage(WM_SETFONT, (WPARAM)font, 0);
    m_controls.push_back(edit);
  }
  auto* message = new CStatic;
  message->Create("", WS_CHILD | WS_VISIBLE, CRect(kLeft, RowTop(n) + 10, kWidth - kRight, RowTop(n) + 35), this,
                  IDC_MESSAGE);
  message->SendMessage(WM_SETFONT, (WPARAM)font, 0);
  m_controls.push_back(message);
  auto* restore = new ZYNS::CTextBtn;
  restore->Create("恢复默认", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(190, RowTop(n) + 45, 270, RowTop(n) + 70), this,
                  IDC_RESTORE);
  restore->SetFont(font);
  m_controls.push_back(restore);
  // the client area 300 wide and 120 + 35 per parameter high, the window where it is
  CRect outer, client;
  GetWindowRect(&outer);
  GetClientRect(&client);
  // Outer minus client size is the frame, which is added to the wanted client area. Two parameters
  // need 120 + 70 = 190 rows; the restore button then ends at 180, leaving a margin of 10.
  SetWindowPos(nullptr, 0, 0, outer.Width() - client.Width() + kWidth,
               outer.Height() - client.Height() + kBaseHeight + kRowStep * n, SWP_NOMOVE | SWP_NOZORDER);
  // Kept outside m_controls, since it is no CWnd to destroy there and has its own delete.
  m_pTips = new ZYNS::CTipsButton;
  m_pTips->SetIcon(ZYNS::gdi_mgr.GetImageProperty(70));
  m_pTips->SetTipsGdi(ZYNS::gdi_mgr.GetImageProperty(54));
  char title[128];
  snprintf(title, sizeof title, "%s 指标参数说明", m_strCode.c_str());
  m_pTips->SetTitle(title);
  m_pTips->SetTipsText(tech->GetExplain().c_str());
  m_pTips->SetTipsStyle(1);
  m_pTips->SetParent(this);
  CSize size(16, 16);
  m_pTips->RecalcSize(size);
  // Top right corner: a size of 16 gives x from 274 to 290.
  m_pTips->SetRect(CRect(kWidth - size.cx - 10, 10, kWidth - 10, 10 + size.cy));
  m_pTips->SetShow(TRUE);
  return TRUE;
}

void CTechParamSettingDlg::PostUpdate() {
  CTechTarget* tech = GetViewSettingMgr()->FindTech(m_strCode.c_str());
  // Without a living target window the new value is still stored, but nobody is told.
  if (!tech || !m_hTarget || !::IsWindow(m_hTarget)) return;
  ::PostMessageA(m_hTarget, CKLineView::sm_uMsgTechUpdate, (WPARAM)tech->code.c_str(), 0);
}

void CTechParamSettingDlg::OnParamChange(int index) {
  ::SetDlgItemTextA(m_hWnd, IDC_MESSAGE, "");
  char text[64] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_EDIT + index, text, sizeof text);
  // An emptied field is a normal state while typing, so the stored value stays and no message
  // appears.
  if (!text[0]) return;
  CTechTarget* tech = GetViewSettingMgr()->FindTech(m_strCode.c_str());
  CTechParamCfg* p = tech ? tech->GetParam(index) : nullptr;
  if (!p) return;
  std::string message;
  // SetValue decides whether the number is acceptable and supplies the message when it refuses;
  // only an accepted value triggers an update.
  if (p->SetValue(ZYNS::StringToDouble(text), message))
    PostUpdate();
  else
    ::SetDlgItemTextA(m_hWnd, IDC_MESSAGE, message.c_str());
}

void CTechParamSettingDlg::Restore() {
  CTechTarget* tech = GetViewSettingMgr()->FindTech(m_strCode.c_str());
  // Each field that changes sends its own notice, so several parameters can lead to several posted
  // updates.
  for (int i = 0; tech && i < tech->GetParamCount(); ++i) {
    CTechParamCfg* p = tech->GetParam(i);
    ::SetDlgItemTextA(m_hWnd, IDC_EDIT + i, p->FormatValue(p->def_value).c_str());  // its change notice stores it
  }
}

BOOL CTechParamSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  // The range check keeps notices of other controls from being taken as parameter indexes. The
  // message still goes on to CDialog afterwards.
  if (code == EN_CHANGE && id >= IDC_EDIT && id < IDC_EDIT + 100) OnParamChange(id - IDC_EDIT);
  if (id == IDC_RESTORE && code == BN_CLICKED) {
    Restore();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CTechParamSettingDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) HandMouseMessage(message, wParam, lParam, &r);
  else if (message == WM_MOUSELEAVE) HandMouseMessage(message, wParam, lParam, &r);
  // The dialog gets the mouse messages too, whatever HandMouseMessage answered.
  return CDialog::WindowProc(message, wParam, lParam);
}

void CTechParamSettingDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Background and view are composed in memory and copied in one step, so the cleared background
  // never flashes on screen.
  ZYNS::CMDC mdc(m_hWnd, client.Width(), client.Height());
  ZYNS::DrawFillRect(mdc.GetDC(), &client, ThemeColor(0, RGB(0, 0, 0)));
  DrawView(CDC::FromHandle(mdc.GetDC()));
  mdc.BitBlt(dc.GetSafeHdc(), client);
}

HBRUSH CTechParamSettingDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Lets the brush returned below show behind the text.
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(ThemeColor(1, RGB(255, 255, 255)));
  const ZYNS::CColorProperty* back = ZYNS::gdi_mgr.GetColorProperty(0);
  // The brush belongs to the theme or to the system, so the dialog must not delete it.
  return back ? back->GetBrush() : (HBRUSH)::GetStockObject(BLACK_BRUSH);
}

void CTechParamSettingDlg::OnDestroy() {
  // WM_DESTROY reaches a parent before its child windows are destroyed, so the controls still have
  // handles here. Each window is destroyed before its object is deleted.
  CDialog::OnDestroy();
  delete m_pTips;
  m_pTips = nullptr;
  for (CWnd* w : m_controls) {
    if (w->GetSafeHwnd()) w->DestroyWindow();
    delete w;
  }
  // Without this, and the null tips pointer above, the destructor would delete the same objects
  // again.
  m_controls.clear();
}
