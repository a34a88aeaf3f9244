#include "TradeDlg.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "ConfirmDlg.h"
#include "ControlFocus.h"
#include "CustomInfo.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "IniFile.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "MenuDataMgr.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "MenuMgr.h"
#include "OrderText.h"
#include "PreOrderSettingDlg.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

namespace {

// Whether the trade-kind row is shown: one flag for every order entry of the module, compared
// with ShowDeferMode by MoveCtrl.
bool g_bTradeKindRowShown = true;

const char kStatementCode[] = "ZY4034";
const int kPriceMenu = 3;       // menu 3 of the menu manager
const int kPriceMenuData = 5;   // menu data 5: the captions of the price types

std::string Tips(const char* key, const char* def) { return gLanguageMgr.GetTips(key, def); }

void Warn(const std::string& text) { gTradeContext.MessageBox(text.c_str(), gTradeContext.GetMainWnd()); }

const CColorProperty* Color(int id) { return gdi_mgr.GetColorProperty(id); }

CSize ImageSize(int id) {
  const CImageProperty* img = gdi_mgr.GetImageProperty(id);
  BITMAP bm{};
  if (!img || !img->GetBitmap() || !::GetObjectA(img->GetBitmap(), sizeof bm, &bm)) return CSize(16, 16);
  const int states = img->GetStateCount() > 1 ? img->GetStateCount() : 1;
  return CSize(bm.bmWidth / states, bm.bmHeight);
}

// A user switch of section "System" of user_config.ini, in memory and in the file.
void WriteUserSwitch(const char* key, int value) {
  gSettingMgr.SetSystemInt(key, value);
  ::WritePrivateProfileStringA("System", key, std::to_string(value).c_str(), gSettingMgr.GetUserCfgFile().c_str());
}

CRect WindowRectIn(HWND wnd, HWND parent) {
  CRect r;
  ::GetWindowRect(wnd, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

void trade_main::AddOrderEntryTemplate() {
  trade_ui::AddTemplateOnce(CTradeDlg::IDD, [] {
    using C = CTradeDlg;
    const DWORD vis = WS_CHILD | WS_VISIBLE;
    plat::DialogTemplate t(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 174, 180, "", 9, "宋体");
    t.add("Static", "合约代码", C::IDC_INST_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 6, 42, 12)
        .add("ComboBox", "", C::IDC_INST, vis | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 50, 5, 76,
             120)
        // group 0: the trade-kind row
        .add("Button", "", C::IDC_GROUP0, WS_CHILD | BS_GROUPBOX, 2, 20, 170, 15)
        .add("Static", "交易方式", C::IDC_TRADE_TYPE_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 22, 42, 12)
        .add("TradeTypeCtrl", "", C::IDC_TRADE_TYPE, vis, 50, 22, 118, 12)
        // group 1: side and open/close
        .add("Button", "", C::IDC_GROUP1, WS_CHILD | BS_GROUPBOX, 2, 36, 170, 30)
        .add("Static", "买卖方向", C::IDC_BS_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 38, 42, 12)
        .add("BSCtrl", "", C::IDC_BS, vis, 50, 38, 90, 12)
        .add("Static", "开平标识", C::IDC_KP_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 53, 42, 12)
        .add("KPCtrl", "", C::IDC_KP, vis, 50, 53, 90, 12)
        // group 2: hands, price, best prices, account and the buttons
        .add("Button", "", C::IDC_GROUP2, WS_CHILD | BS_GROUPBOX, 2, 67, 170, 112)
        .add("Static", "手数", C::IDC_HAND_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 70, 42, 13)
        .add("ScrollEditEx", "", C::IDC_AMOUNT, vis | WS_TABSTOP, 50, 70, 58, 13)
        .add("ScrollEditEx", "", C::IDC_PRICE, vis | WS_TABSTOP, 50, 88, 58, 13)
        .add("Static", "", C::IDC_UP_PIC, WS_CHILD, 112, 86, 6, 6)
        .add("Static", "", C::IDC_LOW_PIC, WS_CHILD, 112, 95, 6, 6)
        .add("Static", "卖", C::IDC_SELL_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 106, 42, 12)
        .add("Button", "0", C::IDC_BEST_ASK, vis | BS_PUSHBUTTON, 50, 106, 58, 12)
        .add("Static", "0", C::IDC_ASK_VOL, vis | SS_CENTERIMAGE, 112, 106, 50, 12)
        .add("Static", "买", C::IDC_BUY_LABEL, vis | SS_RIGHT | SS_CENTERIMAGE, 4, 120, 42, 12)
        .add("Button", "0", C::IDC_BEST_BID, vis | BS_PUSHBUTTON, 50, 120, 58, 12)
        .add("Static", "0", C::IDC_BID_VOL, vis | SS_CENTERIMAGE, 112, 120, 50, 12)
        .add("Static", "", C::IDC_ACCOUNT, vis | SS_CENTERIMAGE, 50, 134, 112, 12)
        .add("Button", "下单", C::IDC_ORDER, vis | WS_TABSTOP | BS_PUSHBUTTON, 50, 150, 58, 16)
        .add("Button", "刷新", C::IDC_CHECK_PRICE, vis | BS_PUSHBUTTON, 112, 150, 30, 16)
        .add("Button", "预埋单", C::IDC_PRE_ORDER, vis | WS_TABSTOP | BS_PUSHBUTTON, 4, 150, 42, 16);
    return t;
  });
}

IMPLEMENT_DYNAMIC(CTradeDlg, ZYNS::CBaseDialog)

BEGIN_MESSAGE_MAP(CTradeDlg, ZYNS::CBaseDialog)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(global_msg::exchange_sel_change, onRecvInstSelChange)
ON_REGISTERED_MESSAGE(global_msg::sel_inst_change, onUserSelInstChange)
ON_REGISTERED_MESSAGE(global_msg::update_trade, onUpdateTrade)
ON_REGISTERED_MESSAGE(global_msg::rev_quotation, onRecvQuotation)
ON_REGISTERED_MESSAGE(global_msg::update_posi, onRecvPosiChange)
ON_REGISTERED_MESSAGE(global_msg::update_store, onRecvStoreChange)
ON_BN_CLICKED(IDC_CHECK_PRICE, OnClickedCheckPrice)
ON_MESSAGE(WM_BS_CHANGE, OnBuySell)
ON_MESSAGE(WM_KP_CHANGE, OnKaiPing)
ON_MESSAGE(WM_TRADE_TYPE_CHANGE, OnTradeType)
ON_MESSAGE(WM_DEFER_MODE_CHANGED, OnDeferModeChanged)
ON_BN_CLICKED(IDC_ORDER, OnClickedAsk)
ON_MESSAGE(WM_PRICE_CHANGE, OnPriceChange)
ON_BN_CLICKED(IDC_BEST_ASK, OnBnClickedButtonSell)
ON_BN_CLICKED(IDC_BEST_BID, OnBnClickedButtonBuy)
ON_BN_CLICKED(IDC_PRE_ORDER, OnClickedPreorder)
ON_REGISTERED_MESSAGE(::button_click, OnEBtnClicked)
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuShow, OnMenuShow)
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuCommand, OnMenuCommand)
ON_REGISTERED_MESSAGE(ZYNS::CMenuEx::sm_uMsgMenuItemState, OnMenuItemState)
ON_REGISTERED_MESSAGE(::splitter_init, OnSplitterInit)
END_MESSAGE_MAP()

CTradeDlg::CTradeDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_main::AddOrderEntryTemplate();
}

CTradeDlg::~CTradeDlg() = default;

bool CTradeDlg::IsTradeKindRowShown() { return g_bTradeKindRowShown; }

void CTradeDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_INST, m_cmbProcode);
  DDX_Control(pDX, IDC_BS, m_ctlBS);
  DDX_Control(pDX, IDC_KP, m_ctlKP);
  DDX_Control(pDX, IDC_TRADE_TYPE, m_ctlTradeType);
  DDX_Control(pDX, IDC_PRICE, m_editPrice);
  DDX_Control(pDX, IDC_AMOUNT, m_editAmount);
  DDX_Control(pDX, IDC_ACCOUNT, m_stcAccount);
  DDX_Control(pDX, IDC_CHECK_PRICE, m_btnCheckPrice);
  DDX_Control(pDX, IDC_ORDER, m_btnAsk);
  DDX_Control(pDX, IDC_PRE_ORDER, m_btnPreOrder);
  DDX_Control(pDX, IDC_BEST_ASK, m_btnSell);
  DDX_Control(pDX, IDC_BEST_BID, m_btnBuy);
  DDX_Control(pDX, IDC_UP_PIC, m_picUpLimit);
  DDX_Control(pDX, IDC_LOW_PIC, m_picLowLimit);
}

LRESULT CTradeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (m_hWnd && HandMouseMessage(message, wParam, lParam, &r) == 0 && HandOtherMessage(message, wParam, lParam, &r))
    return r;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

BOOL CTradeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CWnd::ModifyStyle(WS_CLIPCHILDREN, 0);
  // A new window has the template's rows, the trade-kind row shown: the flag says so, so that a
  // recreated panel is laid out by the setting again.
  g_bTradeKindRowShown = true;
  InitCtrl();
  if (gSettingMgr.IsSystemFlag("ShowDeferMode"))
    ReSize();
  else
    MoveCtrl();
  return TRUE;
}

void CTradeDlg::InitCtrl() {
  SetOwnerWnd(m_hWnd);
  // 1. the two numeric fields
  global_func::InitAmountEdit(m_editAmount, 1);
  global_func::InitPriceEdit(m_editPrice, m_curInst);
  // 2. the instrument combo
  InitCodeCmboxData();
  // 3. the selectors
  m_ctlBS.SetBSFlag(m_nBS);
  m_ctlKP.SetKPFlag(m_nKP);
  m_ctlTradeType.SetTradeFlag(3);
  // 4. button and picture styles
  m_btnCheckPrice.ModifyStyle(0x0F, BS_AUTOCHECKBOX);
  m_btnSell.SetTextFormat(DT_SINGLELINE | DT_VCENTER);
  m_btnBuy.SetTextFormat(DT_SINGLELINE | DT_VCENTER);
  m_picLowLimit.ModifyStyle(0, SS_BITMAP);
  m_picUpLimit.ModifyStyle(0, SS_BITMAP | SS_CENTERIMAGE);
  // 5. the three row groups
  const UINT boxes[3] = {IDC_GROUP0, IDC_GROUP1, IDC_GROUP2};
  for (int i = 0; i < 3; ++i) {
    m_group[i].SetParent(m_hWnd);
    m_group[i].AddGroup(::GetDlgItem(m_hWnd, boxes[i]));
  }
  // 6. the primitives
  CreatePrimitives();
  // 7. price type, theme, fonts, texts
  SetPriceType(PRICE_COUNTER);
  InitGDI();
  InitFont();
  SetLanguage();
  // 8. the keyboard focus chain
  if (CControlFocus* focus = ctrl_focus_mgr.AddFocusInfo(m_hWnd)) {
    if (auto* f = dynamic_cast<IFocusSwitchInterface*>(&m_cmbProcode)) focus->InsertCtrl(f, 1, nullptr);
    m_ctlTradeType.SetFocusMgr(focus);
    m_ctlBS.SetFocusMgr(focus);
    m_ctlKP.SetFocusMgr(focus);
    m_editAmount.SetFocusMgr(focus);
    m_editPrice.SetFocusMgr(focus);
    if (auto* f = dynamic_cast<IFocusSwitchInterface*>(&m_btnAsk)) focus->InsertCtrl(f, 1, nullptr);
    if (auto* f = dynamic_cast<IFocusSwitchInterface*>(&m_btnPreOrder)) focus->InsertCtrl(f, 1, nullptr);
  }
  // 9. the broadcasts
  Subscribe(true);
}

void CTradeDlg::Subscribe(bool on) {
  const UINT msgs[] = {global_msg::update_trade,   global_msg::rev_quotation, WM_DEFER_MODE_CHANGED,
                       global_msg::sel_inst_change, global_msg::update_posi,  global_msg::update_store,
                       ::splitter_init};
  for (UINT m : msgs) {
    if (on)
      clibc_mgr.Subscribe(m, m_hWnd);
    else
      clibc_mgr.Unsubscribe(m, m_hWnd);
  }
  m_bSubscribed = on;
}

void CTradeDlg::InitCodeCmboxData() {
  const InstCmbLoadType load = gSettingMgr.IsSystemFlag("QtLoadAllInst") ? LOAD_ALL_INST : LOAD_SEL_INST;
  m_cmbProcode.Init(1, MARKET_NONE, false, load, nullptr, this, true);
  m_cmbProcode.Reload(true);
}

void CTradeDlg::CreatePrimitives() {
  auto add = [this](CPrimitive* p, int id) {
    p->SetParent(static_cast<CPrimitive*>(this));
    p->SetId(id);
    p->SetOwnerWnd(m_hWnd);
    return p;
  };
  auto* menu = static_cast<CMenuButton*>(add(new CMenuButton, PRIM_PRICE_MENU));
  menu->SetRect(CRect(0, 0, em_menu_width, em_menu_height));
  auto picture = [&](int id, int image) {
    auto* p = static_cast<CPicture*>(add(new CPicture, id));
    p->SetImage(gdi_mgr.GetImageProperty(image));
    p->SetRect(CRect(CPoint(0, 0), ImageSize(image)));
    return p;
  };
  auto text = [&](int id) {
    auto* t = static_cast<CText*>(add(new CText, id));
    t->SetText("0");
    t->SetRect(CRect(0, 0, em_text_width, 16));
    return t;
  };
  CPrimitive* maxPic = picture(PRIM_MAX_PIC, 55);
  CPrimitive* maxText = text(PRIM_MAX_TEXT);
  if (gTradeContext.IsSpdCust()) {
    maxPic->SetShow(FALSE);
    maxText->SetShow(FALSE);
  }
  picture(PRIM_UP_PIC, 31);
  text(PRIM_UP_TEXT);
  picture(PRIM_LOW_PIC, 32);
  text(PRIM_LOW_TEXT);
  for (int id : {PRIM_GRID10_BTN, PRIM_GRID11_BTN}) {
    auto* b = static_cast<CCheckButton*>(add(new CCheckButton, id));
    b->SetImage(gdi_mgr.GetImageProperty(id == PRIM_GRID10_BTN ? 64 : 65));
    b->SetTipsStyle(1);
    b->SetTipsText("隐藏");
    CSize s(16, 16);
    b->RecalcSize(s);
    b->SetRect(CRect(CPoint(0, 0), s));
  }
}

CPrimitive* CTradeDlg::GetPrimitive(int id) { return dynamic_cast<CPrimitive*>(GetChild(id)); }

std::string CTradeDlg::GetPrimitiveText(int id) {
  CPrimitive* p = GetPrimitive(id);
  if (auto* t = dynamic_cast<CText*>(p)) return t->GetText().GetString();
  if (auto* b = dynamic_cast<CTextButton*>(p)) return b->GetText().GetString();
  return "";
}

// ---- look ----------------------------------------------------------------------------------

void CTradeDlg::InitGDI() {
  m_picUpLimit.SetBitmap(gdi_mgr.GetImageProperty(31) ? gdi_mgr.GetImageProperty(31)->GetBitmap() : nullptr);
  m_picLowLimit.SetBitmap(gdi_mgr.GetImageProperty(32) ? gdi_mgr.GetImageProperty(32)->GetBitmap() : nullptr);
  const COLORREF c47 = GetThemeColor(47, RGB(0, 0, 0)), c48 = GetThemeColor(48, RGB(240, 240, 240));
  m_btnCheckPrice.SetSelColor(c48, c47);
  m_btnCheckPrice.SetUnSelColor(c48, c47);
  m_btnCheckPrice.SetHighlightColor(GetThemeColor(49, c48), c47);
  m_btnCheckPrice.SetBorderColor(GetThemeColor(50, c47));
  const COLORREF c0 = GetThemeColor(0, RGB(255, 255, 255)), c1 = GetThemeColor(1, RGB(0, 0, 0));
  for (CGuiColorButton* b : {&m_btnSell, &m_btnBuy}) {
    b->SetSelColor(c1, c0);
    b->SetUnSelColor(c1, c0);
    b->SetHighlightColor(c1, c0);
    b->SetBorderColor(c0);
    b->SetBkgndColor(c1);
  }
  if (auto* menu = dynamic_cast<CMenuButton*>(GetPrimitive(PRIM_PRICE_MENU))) {
    menu->SetBackColor(Color(9), Color(143), Color(144), Color(10));
    menu->SetFrameColor(Color(13), Color(13), Color(13), Color(10));
    menu->SetTextColor(Color(11), Color(49), Color(11), Color(11));
    menu->SetFont(gdi_mgr.GetFontProperty(0));
    menu->m_pArrowLineColor = Color(79);
  }
  const int images[][2] = {{PRIM_MAX_PIC, 55}, {PRIM_UP_PIC, 31}, {PRIM_LOW_PIC, 32}};
  for (auto& [id, image] : images)
    if (auto* p = dynamic_cast<CPicture*>(GetPrimitive(id))) p->SetImage(gdi_mgr.GetImageProperty(image));
  const int texts[][2] = {{PRIM_MAX_TEXT, 0}, {PRIM_UP_TEXT, 8}, {PRIM_LOW_TEXT, 8}};
  for (auto& [id, font] : texts)
    if (auto* t = dynamic_cast<CText*>(GetPrimitive(id))) {
      t->SetColor(Color(1));
      t->SetFont(gdi_mgr.GetFontProperty(font));
    }
}

void CTradeDlg::DoUpdateGDI() {
  InitGDI();
  CBaseDialog::DoUpdateGDI();
}

void CTradeDlg::IsSetChildFont(HWND child, HFONT& font, int& set) {
  font = GetThemeFont(0);
  set = font != nullptr;
}

void CTradeDlg::InitFont() {
  auto apply = [this](UINT id, int font) {
    if (HFONT f = GetThemeFont(font)) ::SendMessageA(::GetDlgItem(m_hWnd, id), WM_SETFONT, (WPARAM)f, TRUE);
  };
  if (HFONT f = GetThemeFont(0)) SetChildFont(f, m_hWnd);
  if (CFont* f9 = CFont::FromHandle(GetThemeFont(9))) {
    if (GetThemeFont(9)) {
      m_editPrice.SetFont(f9);
      m_editAmount.SetFont(f9);
    }
  }
  apply(IDC_INST, 10);
  for (UINT id : {1009u, 1011u, 1012u, 1036u, 1038u, 1040u, 1041u, 1042u, 1077u, 1078u, 1121u, 1123u}) apply(id, 8);
}

void CTradeDlg::SetLanguage() {
  const struct {
    UINT id;
    const std::string& text;
  } labels[] = {{IDC_INST_LABEL, gLanguageMgr.Inst},     {IDC_TRADE_TYPE_LABEL, gLanguageMgr.TradeType},
                {IDC_BS_LABEL, gLanguageMgr.BuySellFlag}, {IDC_KP_LABEL, gLanguageMgr.OpenCovFlag},
                {IDC_HAND_LABEL, gLanguageMgr.Hand},      {IDC_SELL_LABEL, gLanguageMgr.Sell},
                {IDC_BUY_LABEL, gLanguageMgr.Buy},        {IDC_PRE_ORDER, gLanguageMgr.PreOrder}};
  for (auto& l : labels)
    if (!l.text.empty()) ::SetDlgItemTextA(m_hWnd, l.id, l.text.c_str());
  SetAskBtnText();
}

void CTradeDlg::DoPaint(CDC* pDC) { DrawView(pDC); }

// ---- geometry ------------------------------------------------------------------------------

void CTradeDlg::ReSize() {
  if (!::IsWindow(m_editAmount.m_hWnd)) return;
  const CRect amount = WindowRectIn(m_editAmount.m_hWnd, m_hWnd);
  const CRect price = WindowRectIn(m_editPrice.m_hWnd, m_hWnd);
  auto place = [this](int id, int left, int top) -> int {
    CPrimitive* p = GetPrimitive(id);
    if (!p) return left;
    const CRect r = p->GetRect();
    p->SetRect(CRect(CPoint(left, top), r.Size()));
    return left + r.Width();
  };
  auto height = [this](int id) { CPrimitive* p = GetPrimitive(id); return p ? p->GetRect().Height() : 0; };
  // the menu button ends 3 pixels left of the price edit, centred on it
  place(PRIM_PRICE_MENU, price.left - em_gap - em_menu_width, price.top + (price.Height() - em_menu_height) / 2);
  int x = amount.right + em_gap;
  x = place(PRIM_MAX_PIC, x, amount.top + (amount.Height() - height(PRIM_MAX_PIC)) / 2) + em_gap;
  place(PRIM_MAX_TEXT, x, amount.top + (amount.Height() - height(PRIM_MAX_TEXT)) / 2);
  x = price.right + em_gap;
  const int upTop = price.top - 1;
  const int rowH = std::max(height(PRIM_UP_PIC), height(PRIM_UP_TEXT));
  int x2 = place(PRIM_UP_PIC, x, upTop) + em_gap;
  place(PRIM_UP_TEXT, x2, upTop);
  x2 = place(PRIM_LOW_PIC, x, upTop + rowH) + em_gap;
  place(PRIM_LOW_TEXT, x2, upTop + rowH);
  CRect client;
  GetClientRect(&client);
  place(PRIM_GRID10_BTN, em_gap, em_gap);
  place(PRIM_GRID11_BTN, em_gap, client.bottom - em_gap - height(PRIM_GRID11_BTN));
  Invalidate(FALSE);
}

void CTradeDlg::MoveCtrl() {
  const bool show = gSettingMgr.IsSystemFlag("ShowDeferMode");
  if (g_bTradeKindRowShown != show) {
    m_group[0].ShowChildWindow(show ? SW_SHOW : SW_HIDE);
    const POINT offset{0, show ? em_row_shift : -em_row_shift};
    m_group[1].MoveChildWindow(&offset);
    m_group[2].MoveChildWindow(&offset);
    ReSize();
    g_bTradeKindRowShown = show;
  }
  Invalidate(FALSE);
}

void CTradeDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  ReSize();
}

// ---- instrument and state ------------------------------------------------------------------

QtCommon CTradeDlg::CurQuotation() const {
  QtCommon qt;
  qt.insInfo = m_curInst;
  if (!gQuotationMgr.GetQuotation(qt)) {
    qt = QtCommon();
    qt.insInfo = m_curInst;
  }
  return qt;
}

bool CTradeDlg::IsDDAandMAVaild() const {
  return m_curInst.strCode != "NYAuTN06" && m_curInst.strCode != "NYAuTN12";
}

void CTradeDlg::HandleInstChanged(const InsInfo& ins) {
  m_curInst = ins;
  const QtCommon qt = CurQuotation();
  gTradeContext.SetCurInst(ins);
  ResetTradeType();
  SetCtrlState();
  SetAskBtnText();
  RefreshCustomInfo();
  global_func::InitPriceEdit(m_editPrice, ins);
  SetPrice(m_nBS == TradeType::DIR_SELL ? 2 : 1);
  UpdateQuotation(qt);
  UpdateMaxAmount();
}

void CTradeDlg::ResetTradeType() {
  switch (gInstMgr.GetInstType(m_curInst)) {
    case MARKET_SPOT:
      m_nKP = 1;
      break;
    case MARKET_FORWARD:
      m_nKP = 2;
      break;
    case MARKET_DEFER:
      if (!(m_nKP >= 3 && m_nKP <= 9 && IsDDAandMAVaild())) m_nKP = 3;
      break;
    default:  // not in the instrument table: unchanged
      break;
  }
}

void CTradeDlg::SetCtrlState() {
  const int market = gInstMgr.GetInstType(m_curInst);
  if (market == MARKET_SPOT || market == MARKET_FORWARD) {
    m_ctlTradeType.EnableCtrl(FALSE);
    m_ctlKP.EnableCtrl(FALSE);
    if (!m_editPrice.IsEnable()) {
      SetPriceTypeState(1);
      m_editPrice.Enable(true);
      m_editPrice.SetText(CString(""), false);
    }
    return;
  }
  if (market != MARKET_DEFER) return;
  m_ctlTradeType.EnableCtrl(TRUE);
  if (!IsDDAandMAVaild()) {
    m_ctlTradeType.EnableDDAandMACtrl(FALSE);
    m_ctlTradeType.SetTradeFlag(3);
  } else {
    m_ctlTradeType.EnableDDAandMACtrl(TRUE);
  }
  if (m_nKP == 8 || m_nKP == 9) {
    m_ctlKP.EnableCtrl(FALSE);
    SetPriceTypeState(0);
    m_editPrice.SetText(CString("--"), false);
    m_editPrice.Enable(false);
    return;
  }
  m_ctlKP.EnableCtrl(TRUE);
  m_ctlKP.SetKPFlag(m_nKP);
  SetPriceTypeState(1);
  if (!m_editPrice.IsEnable()) {
    m_editPrice.Enable(true);
    OnBnClickedCheckPrice();
  }
}

void CTradeDlg::SetAskBtnText() {
  std::string text = global_func::GetTradeTypeText(TradeType(m_nBS, m_nKP));
  if (text.empty()) text = gLanguageMgr.TabTitleTrade.empty() ? "下单" : gLanguageMgr.TabTitleTrade;
  if (::IsWindow(m_btnAsk.m_hWnd)) m_btnAsk.SetWindowText(text.c_str());
}

InsInfo CTradeDlg::StorageKey(const InsInfo& ins) {
  const ProdCodeInfo* p = gInstMgr.FindInst(ins);
  const std::string variety = p ? gVarietyMgr.GetVarietyName(p->strVarietyId) : std::string();
  return InsInfo(variety, 1);
}

void CTradeDlg::RefreshCustomInfo() {
  if (!::IsWindow(m_stcAccount.m_hWnd)) return;
  std::string text;
  const int market = gInstMgr.GetInstType(m_curInst);
  if (market == MARKET_SPOT) {
    int usable = 0;
    gCustomInfo.GetStorageCanUse(usable, StorageKey(m_curInst));
    text = global_func::FormatDouble(usable / 1000.0, 3) + " " + (gLanguageMgr.Kg.empty() ? "千克" : gLanguageMgr.Kg);
  } else if (market == MARKET_DEFER || market == MARKET_FORWARD) {
    PosiInfo posi;
    posi.insInfo = m_curInst;
    if (market == MARKET_DEFER)
      gCustomInfo.GetDeferPosi(posi);
    else
      gCustomInfo.GetForwardPosi(posi);
    char buf[128];
    snprintf(buf, sizeof buf, "%s:%d %s:%d", gLanguageMgr.PosiLong.c_str(), posi.longSide.amount,
             gLanguageMgr.PosiShort.c_str(), posi.shortSide.amount);
    text = buf;
  }
  m_stcAccount.SetWindowText(text.c_str());
}

// ---- quotations and prices -----------------------------------------------------------------

void CTradeDlg::UpdateQuotation(const QtCommon& qt) {
  SetUpDownLimit(qt);
  if (m_nKP != 8 && m_nKP != 9) UpdateTradePrice(qt);
}

void CTradeDlg::SetUpDownLimit(const QtCommon& qt) {
  SetPrimitiveText(PRIM_UP_TEXT, global_func::FormatPriceByInst(qt.highLimit, m_curInst));
  SetPrimitiveText(PRIM_LOW_TEXT, global_func::FormatPriceByInst(qt.lowLimit, m_curInst));
  SetChildText(m_btnSell.m_hWnd, global_func::FormatPriceByInst(qt.ask[0], m_curInst));
  SetChildText(::GetDlgItem(m_hWnd, IDC_ASK_VOL), std::to_string(qt.askLot[0]));
  SetChildText(m_btnBuy.m_hWnd, global_func::FormatPriceByInst(qt.bid[0], m_curInst));
  SetChildText(::GetDlgItem(m_hWnd, IDC_BID_VOL), std::to_string(qt.bidLot[0]));
}

void CTradeDlg::SetPrimitiveText(int id, const std::string& text) {
  auto* t = dynamic_cast<CText*>(GetPrimitive(id));
  if (!t || text == t->GetText().GetString()) return;
  t->SetText(text.c_str());
  t->Refresh();  // its own rectangle only
}

void CTradeDlg::SetChildText(HWND child, const std::string& text) {
  if (!::IsWindow(child)) return;
  char now[64] = {};
  ::GetWindowTextA(child, now, sizeof now);
  if (text == now) return;
  ::SetWindowTextA(child, text.c_str());
  ::InvalidateRect(child, nullptr, FALSE);
}

void CTradeDlg::WritePrice(double price) {
  if (!m_editPrice.IsEnable()) return;
  const std::string text = global_func::FormatPriceNoComma(price, m_curInst);
  m_editPrice.SetText(CString(text.c_str()), false);
}

void CTradeDlg::UpdateTradePrice(const QtCommon& qt) {
  double price = 0;
  switch (m_nPriceType) {
    case PRICE_COUNTER:
      global_func::GetDefaultOrderPrice(price, qt, m_nBS);
      break;
    case PRICE_QUEUE:
      global_func::GetDefaultOrderPrice(price, qt, m_nBS == TradeType::DIR_SELL ? 1 : 2);
      break;
    case PRICE_LAST:
      price = qt.last;
      break;
    default:
      return;
  }
  WritePrice(price);
}

void CTradeDlg::SetPrice(int side) {
  double price = 0;
  global_func::GetDefaultOrderPrice(price, CurQuotation(), side);
  WritePrice(price);
}

void CTradeDlg::OnBnClickedCheckPrice() { UpdateTradePrice(CurQuotation()); }

void CTradeDlg::SetPriceType(int type) {
  m_nPriceType = type;
  auto* menu = dynamic_cast<CMenuButton*>(GetPrimitive(PRIM_PRICE_MENU));
  if (!menu) return;
  if (type == PRICE_NONE) {
    menu->SetDisable(TRUE);
    Invalidate(FALSE);
    return;
  }
  std::string caption;
  if (CMenuData* data = menu_data_mgr.GetMenu(kPriceMenuData))
    if (CMenuItemData* item = data->GetMenuItemData((UINT)type)) caption = item->GetMenuText().GetString();
  menu->SetWindowTextA(caption.c_str(), (UINT)type);
  menu->SetDisable(FALSE);
  Invalidate(FALSE);
  OnBnClickedCheckPrice();
}

void CTradeDlg::SetPriceTypeState(int on) {
  if (on)
    SetPriceType(m_nPriceType == PRICE_NONE ? PRICE_COUNTER : m_nPriceType);
  else
    SetPriceType(PRICE_NONE);
}

void CTradeDlg::UpdateMaxAmount() {
  m_nMaxAmount = gCustomInfo.GetMaxOrderAmount(GetOrderInfoEx());
  SetPrimitiveText(PRIM_MAX_TEXT, std::to_string(m_nMaxAmount));
}

void CTradeDlg::UpdateStateData() {
  m_nBS = m_ctlBS.GetBSFlag();
  m_nKP = m_ctlKP.GetKPFlag();
}

void CTradeDlg::ShowPriceMenu() {
  CMenuEx* menu = menu_mgr.GetMenu((UINT)kPriceMenu);
  CPrimitive* button = GetPrimitive(PRIM_PRICE_MENU);
  if (!menu || !button) return;
  CRect r = button->GetRect();
  ClientToScreen(&r);
  menu->TrackPopupMenu(0, r, m_hWnd);
}

void CTradeDlg::OnMenuChoice(int type) {
  if (type < PRICE_COUNTER || type > PRICE_SPECIFIED || !GetPrimitive(PRIM_PRICE_MENU)) return;
  SetPriceType(type);
}

// ---- the template --------------------------------------------------------------------------

int CTradeDlg::ReadHands(const CString& text) {
  const char* s = text.GetString();
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || v < 0 || v > 2000000000L) return 0;
  return static_cast<int>(v);
}

double CTradeDlg::ReadPrice(const CString& text) {
  std::string s;
  for (const char* p = text.GetString(); *p; ++p)
    if (*p != ',') s += *p;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return 0;
  return v;
}

OrderCommon CTradeDlg::GetOrderInfoEx() {
  OrderCommon o;
  o.insInfo = m_curInst;
  o.tradeType = TradeType(m_nBS, m_nKP);
  o.dPrice = ::IsWindow(m_editPrice.m_hWnd) ? ReadPrice(m_editPrice.GetText()) : 0;
  o.nAmount = ::IsWindow(m_editAmount.m_hWnd) ? ReadHands(m_editAmount.GetText()) : 0;
  o.strOrderType = "0";
  return o;
}

// ---- checks --------------------------------------------------------------------------------

bool CTradeDlg::GetOrderInfo(const OrderCommon& order) {
  if (order.insInfo.strCode.empty()) {
    Warn(Tips("ProCodeNull", "请选择合约代码！"));
    return false;
  }
  if (gTradeContext.IsSpdCust()) {
    const std::string& c = order.insInfo.strCode;
    if (c != "Ag(T+D)" && c != "Au(T+D)" && c != "mAu(T+D)") {
      Warn("暂未开通该交易品种");
      return false;
    }
  }
  if (order.tradeType.nDirection == 0) {
    Warn(Tips("BSNull", "请选择买卖方向！"));
    return false;
  }
  if (order.tradeType.nKind == 0) {
    Warn(Tips("KPNull", "请选择开平方向！"));
    return false;
  }
  return true;
}

bool CTradeDlg::CheckAmount(const OrderCommon& order, CScrollEditEx& amountEdit, int) {
  if (order.nAmount > 0) return true;  // the maximum does not limit the order
  Warn(Tips("AmountNull", "手数必须大于0！"));
  if (::IsWindow(amountEdit.m_hWnd)) amountEdit.SetFocus();
  return false;
}

bool CTradeDlg::CheckPrice(const OrderCommon& order, CScrollEditEx& priceEdit) {
  if (::IsWindow(priceEdit.m_hWnd) && !priceEdit.IsEnable()) return true;
  if (order.tradeType.IsDDAorMA() || !gSettingMgr.IsCheckTradePrice()) return true;
  if (gQuotationMgr.CheckLimitPrice(order.dPrice, order.insInfo) >= 0) return true;
  Warn(Tips("PriceException", "报单价格不在涨跌范围之内！"));
  if (::IsWindow(priceEdit.m_hWnd)) priceEdit.SetFocus();
  return false;
}

bool CTradeDlg::CheckOrder(const OrderCommon& order) {
  bool shown = false;
  int last = IDOK;
  HWND main = gTradeContext.GetMainWnd();
  if (gSettingMgr.IsSystemFlag("PosiOFConfirm")) {
    bool overflow = false;
    const int market = gInstMgr.GetInstType(order.insInfo);
    if ((market == MARKET_DEFER || market == MARKET_FORWARD) && order.tradeType.nKind == 4) {
      int usable = 0;
      gCustomInfo.GetCanUsePosi(usable, order.insInfo, order.tradeType.nDirection == TradeType::DIR_SELL);
      overflow = usable > 0 && usable < order.nAmount;
    } else if (market == MARKET_SPOT && order.tradeType.nDirection == TradeType::DIR_SELL) {
      int usable = 0;
      gCustomInfo.GetStorageCanUse(usable, StorageKey(order.insInfo));
      overflow = usable < gInstMgr.ToQuantity(order.nAmount, order.insInfo);
    }
    if (overflow) {
      CConfirmDlg dlg(CWnd::FromHandle(main), 1);
      dlg.SetInfo(Tips("PosiOverFlowTip", "库存/持仓报单溢出提示"),
                  Tips("PosiOverFlow", "平仓/卖出库存超过当前可用量，继续报单？"));
      last = (int)dlg.DoModal();
      shown = true;
      const int remind = dlg.IsRemindNextTime() ? 1 : 0;
      if (remind != gSettingMgr.GetSystemInt("PosiOFConfirm")) WriteUserSwitch("PosiOFConfirm", remind);
      if (last != IDOK) return false;
    }
  }
  if (gSettingMgr.IsSystemFlag("AskConfirm")) {
    CConfirmDlg dlg(CWnd::FromHandle(main), 1);
    dlg.SetInfo(global_func::GetTradeTypeText(order.tradeType), global_func::FormatOrderConfirmShort(order));
    last = (int)dlg.DoModal();
    shown = true;
    if (!dlg.IsRemindNextTime() &&
        gTradeContext.MessageBoxEx(Tips("NextNoWarning", "关闭此提示可能造成意外报单，确认下次不提示？").c_str(),
                                   Tips("Confirm", "确认").c_str(), main, MB_YESNO | MB_ICONINFORMATION) == IDYES)
      WriteUserSwitch("AskConfirm", 0);
  }
  return !shown || last == IDOK;
}

void CTradeDlg::SendOrder(const OrderCommon& order, bool askStatement) {
  const int mode = global_func::GetTipsShowMode(gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderSucceed"),
                                                gSettingMgr.IsSystemFlag("TipsAndFeedBackOrderFail"));
  Rsp400101 rsp;
  gTradeHandler.Order(rsp, order, mode);
  if (!askStatement || rsp.rsp_code != kStatementCode) return;
  HWND main = gTradeContext.GetMainWnd();
  if (gTradeContext.MessageBoxEx(
          Tips("UnConfirmDailyOrder", "未确认日结单，请确认日结单后再下单。是否现在确认日结单？").c_str(),
          Tips("Order", "下单").c_str(), main, MB_YESNO | MB_ICONINFORMATION) == IDYES)
    ::MessageBoxA(main, "打开日结单确认", gLanguageMgr.SystemTitle.c_str(), MB_OK);
}

void CTradeDlg::OnBnClickedButtonAsk() {
  const OrderCommon order = GetOrderInfoEx();
  if (!GetOrderInfo(order) || !CheckAmount(order, m_editAmount, m_nMaxAmount) || !CheckPrice(order, m_editPrice) ||
      !CheckOrder(order))
    return;
  SendOrder(order, true);
}

void CTradeDlg::OnBnClickedButtonPreorder() {
  const OrderCommon order = GetOrderInfoEx();
  if (!GetOrderInfo(order) || !CheckAmount(order, m_editAmount, m_nMaxAmount) || !CheckPrice(order, m_editPrice))
    return;
  CPreOrderSettingDlg dlg(this);
  dlg.SetOrder(order);
  dlg.DoModal();
}

// ---- fill from another panel ---------------------------------------------------------------

void CTradeDlg::SetOrderInfo(const OrderCommon& src, BOOL send) {
  OrderCommon order = src;
  m_cmbProcode.SetCurInst(order.insInfo, false);
  if (order.tradeType.nDirection) m_nBS = order.tradeType.nDirection;
  m_ctlBS.SetBSFlag(m_nBS);
  if (order.tradeType.nKind) m_nKP = order.tradeType.nKind;
  if (order.tradeType.IsDDAorMA()) {
    m_ctlTradeType.SetTradeFlag(order.tradeType.nKind);
    if (!gSettingMgr.IsSystemFlag("ShowDeferMode")) {
      gSettingMgr.SetSystemInt("ShowDeferMode", 1);  // for this run only
      MoveCtrl();
    }
  } else {
    m_ctlKP.SetKPFlag(order.tradeType.nKind);
    m_ctlTradeType.SetTradeFlag(3);
  }
  m_nPriceType = PRICE_SPECIFIED;
  SetPriceType(PRICE_SPECIFIED);
  HandleInstChanged(order.insInfo);
  if (send) order.tradeType = TradeType(m_nBS, m_nKP);
  if (m_editPrice.IsEnable()) WritePrice(order.dPrice);
  if (order.nAmount <= 0) order.nAmount = std::max(1, ReadHands(m_editAmount.GetText()));
  m_editAmount.SetText(CString(std::to_string(order.nAmount).c_str()), false);
  if (send && CheckAmount(order, m_editAmount, m_nMaxAmount) && CheckPrice(order, m_editPrice) && CheckOrder(order))
    SendOrder(order, false);
  OnBnClickedCheckPrice();
}

void CTradeDlg::ClearOrderInfo(int mode) {
  if (mode == 1) {
    m_cmbProcode.SetWindowText("");
    m_stcAccount.SetWindowText("");
    m_ctlTradeType.SetTradeFlag(0);
    m_ctlBS.SetBSFlag(0);
    m_ctlKP.SetKPFlag(0);
    if (auto* t = dynamic_cast<CText*>(GetPrimitive(PRIM_MAX_TEXT))) t->SetText("0");
    m_curInst = InsInfo();
    QtCommon empty;
    SetUpDownLimit(empty);
  }
  if (mode == 1 || mode == 2) m_editPrice.SetText(CString(""), false);
  if (mode >= 1 && mode <= 3) m_editAmount.SetText(CString(""), false);
}

// ---- message handlers ----------------------------------------------------------------------

LRESULT CTradeDlg::onRecvInstSelChange(WPARAM, LPARAM) {
  const InsInfo ins = m_cmbProcode.GetCurInst();
  if (ins == m_curInst) return 0;
  m_nPriceType = PRICE_COUNTER;
  SetPriceType(PRICE_COUNTER);
  HandleInstChanged(ins);
  if (ins.strCode.empty()) return 0;
  OrderCommon order;
  order.insInfo = ins;
  for (int id : {4, 6, 7, 45}) {
    TradeChildWndQuery q{id, nullptr};
    ::SendMessageA(gTradeContext.GetMainWnd(), global_msg::get_trade_childwnd, 0, reinterpret_cast<LPARAM>(&q));
    if (q.pWnd && ::IsWindow(q.pWnd->m_hWnd))
      q.pWnd->SendMessage(global_msg::update_trade, reinterpret_cast<WPARAM>(&order), 0);
  }
  return 0;
}

LRESULT CTradeDlg::onUserSelInstChange(WPARAM, LPARAM) {
  InitCodeCmboxData();
  return 0;
}

LRESULT CTradeDlg::onUpdateTrade(WPARAM wParam, LPARAM lParam) {
  if (!wParam || !IsWindowVisible()) return 0;
  SetOrderInfo(*reinterpret_cast<const OrderCommon*>(wParam), lParam == 1);
  return 0;
}

LRESULT CTradeDlg::onRecvQuotation(WPARAM wParam, LPARAM) {
  const auto* qt = reinterpret_cast<const QtCommon*>(wParam);
  if (!qt || qt->insInfo != m_curInst) return 1;
  UpdateQuotation(*qt);
  UpdateMaxAmount();
  return 1;
}

LRESULT CTradeDlg::onRecvPosiChange(WPARAM, LPARAM) {
  const int market = gInstMgr.GetInstType(m_curInst);
  if (market == MARKET_DEFER || market == MARKET_FORWARD) RefreshCustomInfo();
  return 0;
}

LRESULT CTradeDlg::onRecvStoreChange(WPARAM, LPARAM) {
  if (gInstMgr.GetInstType(m_curInst) == MARKET_SPOT) RefreshCustomInfo();
  return 0;
}

LRESULT CTradeDlg::OnBuySell(WPARAM, LPARAM lParam) {
  m_nBS = (int)lParam;
  SetCtrlState();
  SetAskBtnText();
  UpdateMaxAmount();
  if (m_nPriceType == PRICE_COUNTER || m_nPriceType == PRICE_QUEUE || m_nPriceType == PRICE_LAST)
    OnBnClickedCheckPrice();
  return 0;
}

LRESULT CTradeDlg::OnKaiPing(WPARAM, LPARAM lParam) {
  m_nKP = (int)lParam;
  SetCtrlState();
  SetAskBtnText();
  UpdateMaxAmount();
  return 0;
}

LRESULT CTradeDlg::OnTradeType(WPARAM, LPARAM lParam) {
  if (lParam == 8 || lParam == 9) {
    m_nKP = (int)lParam;
  } else {
    m_nKP = 3;
    UpdateStateData();
  }
  SetCtrlState();
  SetAskBtnText();
  UpdateMaxAmount();
  return 0;
}

LRESULT CTradeDlg::OnDeferModeChanged(WPARAM, LPARAM) {
  MoveCtrl();
  return 0;
}

LRESULT CTradeDlg::OnPriceChange(WPARAM wParam, LPARAM lParam) {
  if (wParam != 1 || lParam != reinterpret_cast<LPARAM>(&m_editPrice)) return 0;
  if (m_nPriceType != PRICE_SPECIFIED) SetPriceType(PRICE_SPECIFIED);
  UpdateMaxAmount();
  return 0;
}

void CTradeDlg::UpdateOpenButtonStat(int button, int grid) {
  auto* b = dynamic_cast<CCheckButton*>(GetPrimitive(button));
  if (!b) return;
  int shown = 0;
  ::SendMessageA(gTradeContext.GetMainWnd(), WM_USER + 2, (WPARAM)grid, reinterpret_cast<LPARAM>(&shown));
  b->SetCheck(shown ? CCheckButton::em_check : CCheckButton::em_uncheck);
  b->SetTipsText(shown ? "隐藏" : "显示");
  Invalidate(FALSE);
}

LRESULT CTradeDlg::OnEBtnClicked(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam)) return 0;
  const int id = LOWORD(wParam);
  if (id == PRIM_PRICE_MENU) {
    ShowPriceMenu();
  } else if (id == PRIM_GRID10_BTN || id == PRIM_GRID11_BTN) {
    const int grid = id == PRIM_GRID10_BTN ? 10 : 11;
    int shown = 0;  // what the check mark showed before the click
    ::SendMessageA(gTradeContext.GetMainWnd(), WM_USER + 2, (WPARAM)grid, reinterpret_cast<LPARAM>(&shown));
    ::SendMessageA(gTradeContext.GetMainWnd(), WM_USER + 3, (WPARAM)grid, shown ? 0 : 1);
    UpdateOpenButtonStat(id, grid);
  }
  return 0;
}

LRESULT CTradeDlg::OnMenuCommand(WPARAM wParam, LPARAM) {
  auto* item = reinterpret_cast<CMenuItem*>(wParam);
  if (item) OnMenuChoice((int)item->GetID());
  return 0;
}

LRESULT CTradeDlg::OnMenuItemState(WPARAM wParam, LPARAM) {
  auto* item = reinterpret_cast<CMenuItem*>(wParam);
  if (item) item->SetOk((int)item->GetID() == m_nPriceType ? 1 : 0);
  return 0;
}

LRESULT CTradeDlg::OnSplitterInit(WPARAM, LPARAM) {
  UpdateOpenButtonStat(PRIM_GRID10_BTN, 10);
  UpdateOpenButtonStat(PRIM_GRID11_BTN, 11);
  return 0;
}

void CTradeDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  if (m_bSubscribed) Subscribe(false);
  ctrl_focus_mgr.DelFocusInfo(m_hWnd);
  DeleteChildPrimitives(*this);
}
