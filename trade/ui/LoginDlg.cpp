#include "LoginDlg.h"

#include <plat/winuser_dlg.h>

#include <cctype>
#include <cstdio>

#include "AlmHtmBase.h"
#include "BasicPrimitive.h"
#include "CheckHelper.h"
#include "CommSettingDlg.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "HttpComm.h"
#include "IniFile.h"
#include "LanguageMgr.h"
#include "OrderHandler.h"
#include "PreOrderMgr.h"
#include "ModifyPwdDlg.h"
#include "PrimitiveButton.h"
#include "ProcessHelper.h"
#include "SettingMgr.h"
#include "ShortCutMgr.h"
#include "SimulateMgr.h"
#include "StopPLMgr.h"
#include "TextHelper.h"
#include "TipsButton.h"
#include "TipsHandler.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UISettingMgr.h"
#include "UiKit.h"
#include "ZYControlsApp.h"
#include "scribex.h"

using namespace ZYNS;

HMODULE trade_ui::AddLoginTemplate() {
  return AddTemplateOnce(CLoginDlg::IDD, [] {
    plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 505, 271, "", 9, "宋体");
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT;
    t.add("Static", "用户名", CLoginDlg::IDC_USER, label | WS_TABSTOP, 300, 60, 150, 20)
        .add("Static", "用户密码", CLoginDlg::IDC_PWD, label | WS_TABSTOP, 300, 90, 150, 20)
        .add("Static", "验证码", CLoginDlg::IDC_CODE, label | WS_TABSTOP, 300, 120, 90, 20)
        .add("Static", "验证码", CLoginDlg::IDC_CODE_IMAGE, label, 400, 120, 50, 20)
        .add("Edit", "", CLoginDlg::IDC_UNUSED, WS_CHILD | ES_AUTOHSCROLL, 300, 200, 40, 14);
    return t;
  });
}

namespace {

CColorProperty* Color(int id) { return const_cast<CColorProperty*>(gdi_mgr.GetColorProperty(id)); }
CFontProperty* Font(int id) { return const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(id)); }
CImageProperty* Image(int id) { return const_cast<CImageProperty*>(gdi_mgr.GetImageProperty(id)); }

CSize ImageSize(int id) {
  const CImageProperty* img = gdi_mgr.GetImageProperty(id);
  BITMAP bm{};
  if (!img || !img->GetBitmap() || !::GetObjectA(img->GetBitmap(), sizeof bm, &bm)) return CSize(0, 0);
  const int states = img->GetStateCount() > 1 ? img->GetStateCount() : 1;
  return CSize(bm.bmWidth / states, bm.bmHeight);
}

// The element's own size, or its current one when it measures nothing.
CSize OwnSize(CPrimitive* p) {
  CSize size(0, 0);
  if (!p->DoRecalcSize(size) || size.cx <= 0) size = p->GetRect().Size();
  return size;
}

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string ConfigValue(const std::string& path, const char* section, const char* key) {
  char buf[256] = {};
  ::GetPrivateProfileStringA(section, key, "", buf, sizeof buf, path.c_str());
  return buf;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, ZYNS::CBaseDialog)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_REGISTERED_MESSAGE(::button_click, OnEBtnClicked)
ON_REGISTERED_MESSAGE(global_msg::show_tips, OnShowTips)
ON_MESSAGE(CBqsDlg::WM_BQS_RESULT, OnBqsLogin)
ON_WM_COPYDATA()
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  trade_ui::AddLoginTemplate();
  m_editPwd.m_nBtnFlags = 3;
  m_editUser.m_nBtnFlags = 1;
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PWD, m_editPwd);
  DDX_Control(pDX, IDC_USER, m_editUser);
  DDX_Control(pDX, IDC_CODE, m_editCode);
  DDX_Control(pDX, IDC_CODE_IMAGE, m_codeImage);
}

BOOL CLoginDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (HICON icon = gdi_mgr.GetMainIcon()) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  SetWindowText("系统登录");
  hLoginWnd = m_hWnd;
  InitCtrl();
  ReSize();
  ZYNS::SwitchToThisWindow(m_hWnd, TRUE);
  return TRUE;
}

void CLoginDlg::SetLoginEditStyle(CWndEdit* edit) {
  edit->SetBack(Color(97));
  edit->SetFont(Font(4));
  edit->m_pTextColor = Color(96);
  edit->m_pFrameColor = Color(98);
  edit->m_pFocusFrameColor = Color(99);
  edit->m_pHelpColor = Color(95);
}

void CLoginDlg::CreateBotton(int id, int, int image, const char* tip) {
  CImageButton* b = CImageButton::New();
  b->SetParent(static_cast<CPrimitive*>(this));
  b->SetId(id);
  b->SetIcon(gdi_mgr.GetImageProperty(image));
  b->SetTipsStyle(1);
  b->SetTipsText(tip);
  CSize s = ImageSize(image);
  b->SetRect(CRect(0, 0, s.cx, s.cy));
}

CPrimitive* CLoginDlg::GetItem(int id) { return dynamic_cast<CPrimitive*>(GetChild(id)); }

void CLoginDlg::InitCtrl() {
  SetOwnerWnd(m_hWnd);
  m_editPwd.InitCtrl();
  global_func::InitOskEdit(m_editPwd.GetOskEditCtrl(), nullptr, false);
  m_editPwd.m_strHelpText = "密码";
  SetLoginEditStyle(&m_editPwd);
  m_editPwd.SetBtnImage(0, Image(29));
  m_editPwd.SetBtnImage(1, Image(30));
  m_editPwd.CBtnEdit::SetBack(Color(97));
  m_editUser.InitCtrl();
  m_editUser.m_strHelpText = "手机 / 身份证 / 黄金编码";
  SetLoginEditStyle(&m_editUser);
  m_editUser.SetBtnImage(0, Image(28));
  m_editUser.CBtnEdit::SetBack(Color(97));
  m_editCode.InitCtrl();
  m_editCode.m_strHelpText = "请输入验证码";
  SetLoginEditStyle(&m_editCode);

  CreateBotton(BTN_CLOSE, 0, 25, "关闭");
  CreateBotton(BTN_PROXY, 0, 23, "代理设置");
  auto* login = new CTextButton;
  login->SetParent(static_cast<CPrimitive*>(this));
  login->SetId(BTN_LOGIN);
  login->SetText("登录");
  login->SetBackColor(Color(101), Color(102), Color(103), Color(8));
  login->SetFrameColor(Color(104), Color(104), Color(104), Color(104));
  login->SetTextColor(Color(100), Color(100), Color(100), Color(100));
  login->SetFont(Font(4));
  auto link = [this](int id, const char* text) {
    auto* l = new CLinkButton;
    l->SetParent(static_cast<CPrimitive*>(this));
    l->SetId(id);
    l->SetText(text);
    l->SetTextColor(Color(100), Color(100), Color(100), Color(100));
    l->SetFont(Font(0));
  };
  auto box = [this](int id, const char* text, const char* tip) {
    auto* c = new CCheckButton;
    c->SetParent(static_cast<CPrimitive*>(this));
    c->SetId(id);
    c->SetText(text);
    c->SetTipsText(tip);
    c->SetImage(gdi_mgr.GetImageProperty(17));
    c->SetTextColor(Color(100), Color(100), Color(100), Color(100));
    c->SetFont(Font(0));
    c->ModifyStyle(1, 0);
    return c;
  };
  link(BTN_GUEST, "游客登录");
  box(BOX_CERT, "启用证书", "使用证书验证登陆")->SetShow(FALSE);
  const bool offline = ::GetPrivateProfileIntA("info", "ShowOffLine", 0, gSettingMgr.GetSysCfgFile().c_str()) != 0;
  box(BOX_OFFLINE, "离线登录", "仅开发人员调试使用")->SetShow(offline);
  link(BTN_FIND_PWD, "找回密码");
  auto text = [this](int id, const char* t, int font) {
    auto* x = new CText;
    x->SetParent(static_cast<CPrimitive*>(this));
    x->SetId(id);
    x->SetText(t);
    x->SetColor(gdi_mgr.GetColorProperty(100));
    x->SetFont(gdi_mgr.GetFontProperty(font));
  };
  text(TEXT_PRODUCT, "Kelvo", 3);
  auto* logo = new CPicture;
  logo->SetParent(static_cast<CPrimitive*>(this));
  logo->SetId(PIC_LOGO);
  logo->SetImage(gdi_mgr.GetImageProperty(27));
  logo->ModifyStyle(1, 0);
  CSize ls = ImageSize(27);
  logo->SetRect(CRect(0, 0, ls.cx, ls.cy));
  text(TEXT_HEADING, "登录", 2);

  m_codeImage.Init(true, 0, 4);
  if (const CFontProperty* f = gdi_mgr.GetFontProperty(4)) m_codeImage.SetFont(f->GetFont());
  CIniFile ini(gSettingMgr.GetDefUserCfgFile().c_str());
  m_editUser.SetWindowTextA(ini.GetIniStringEx("Login", "UserName", ""));
  m_bqsDlg.SetNotifyWnd(m_hWnd);
  m_bqsDlg.Create(CBqsDlg::IDD, nullptr);  // without a browser control there is no page host
}

void CLoginDlg::ReSize() {
  const CSize bg = ImageSize(26);
  const int W = bg.cx, H = bg.cy;
  SetWindowPos(nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(0, 0, W, H, 4, 4), TRUE);
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(9);
  if (!cfg) return;
  // a missing or empty value takes its default
  auto text = [cfg](int i, const char* def) {
    const CString v = cfg->GetValue(i, def);
    return v.IsEmpty() ? CString(def) : v;
  };
  auto num = [&text](int i, const char* def) { return std::atof(text(i, def)); };
  const int P = static_cast<int>(num(0, "0.48") * W);
  const int logoGap = static_cast<int>(num(1, "10")), indent = static_cast<int>(num(2, "55"));
  const int gap = static_cast<int>(num(4, "20")), rowW = static_cast<int>(num(5, "30"));
  const int hGap = static_cast<int>(num(6, "15")), editH = static_cast<int>(num(8, "50"));
  const int btnH = static_cast<int>(num(9, "45"));
  const CSize codeSize = FormatStrToSIZE(text(10, "200,45"));
  const CSize capOffset = FormatStrToSIZE(text(11, "0,0"));
  const int capGap = static_cast<int>(num(12, "0"));

  int top = static_cast<int>(num(7, "0.3") * H);
  if (CPrimitive* logo = GetItem(PIC_LOGO)) {
    CSize s = OwnSize(logo);
    logo->SetRect(CRect(CPoint((P - s.cx) / 2, top), s));
    top += s.cy + logoGap;
  }
  if (CPrimitive* name = GetItem(TEXT_PRODUCT)) {
    CSize s = OwnSize(name);
    name->SetRect(CRect(CPoint((P - s.cx) / 2, top), s));
  }
  const int X = P + indent;
  int Y = static_cast<int>(num(3, "60"));
  if (CPrimitive* head = GetItem(TEXT_HEADING)) {
    CSize s = OwnSize(head);
    head->SetRect(CRect(CPoint(X, Y), s));
    Y += s.cy + gap;
  }
  if (::IsWindow(m_editUser.m_hWnd)) {
    m_editUser.MoveWindow(X, Y, rowW, editH);
    Y += editH + gap;
  }
  if (::IsWindow(m_editPwd.m_hWnd)) {
    m_editPwd.MoveWindow(X, Y, rowW, editH);
    if (CPrimitive* find = GetItem(BTN_FIND_PWD)) {
      CSize s = OwnSize(find);
      find->SetRect(CRect(CPoint(X + rowW + hGap, Y + (editH - s.cy) / 2), s));
    }
    Y += editH + gap;
  }
  if (::IsWindow(m_editCode.m_hWnd)) {
    m_editCode.MoveWindow(X, Y, codeSize.cx, codeSize.cy);
    if (::IsWindow(m_codeImage.m_hWnd))
      m_codeImage.MoveWindow(X + codeSize.cx + hGap, Y, rowW - codeSize.cx - hGap, codeSize.cy);
    Y += codeSize.cy + gap;
  }
  CPrimitive* guest = GetItem(BTN_GUEST);
  int rowRight = X;
  if (guest) {
    CSize s = OwnSize(guest);
    guest->SetRect(CRect(CPoint(X, Y), s));
    rowRight = X + s.cx;
  }
  if (CPrimitive* offline = GetItem(BOX_OFFLINE)) {
    CSize s = OwnSize(offline);
    offline->SetRect(CRect(CPoint(rowRight + hGap, Y), s));
    Y += s.cy + gap;
  }
  if (CPrimitive* login = GetItem(BTN_LOGIN)) {
    login->SetRect(CRect(X, Y, X + rowW, Y + btnH));
    Y += btnH + gap;
  }
  if (CPrimitive* cert = GetItem(BOX_CERT)) cert->SetRect(CRect(CPoint(X, Y), OwnSize(cert)));
  const int R = W - capOffset.cx;
  int closeLeft = R;
  if (CPrimitive* close = GetItem(BTN_CLOSE)) {
    CSize s = OwnSize(close);
    close->SetRect(CRect(CPoint(R - s.cx, capOffset.cy), s));
    closeLeft = R - s.cx;
  }
  if (CPrimitive* proxy = GetItem(BTN_PROXY)) {
    CSize s = OwnSize(proxy);
    proxy->SetRect(CRect(CPoint(closeLeft - capGap - s.cx, capOffset.cy), s));
  }
}

void CLoginDlg::OnPaint() {
  CPaintDC paint(this);
  CPrimitiveDC dc(m_hWnd);
  CRect rc;
  GetClientRect(&rc);
  if (const CImageProperty* bg = gdi_mgr.GetImageProperty(26)) {
    HBITMAP bmp = bg->GetBitmap();
    if (bmp) AlphaBlendEx(dc, 0, 0, rc.Width(), rc.Height(), &bmp, 0, 0, -1, -1, 255);
  }
  DrawView(CDC::FromHandle(dc));
  dc.BitBlt(paint.GetSafeHdc(), m_hWnd);
}

HBRUSH CLoginDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
  if (type == CTLCOLOR_STATIC) {
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CBaseDialog::OnCtlColor(dc, wnd, type);
}

LRESULT CLoginDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (HandMouseMessage(message, wParam, lParam, &r) == 0 && HandOtherMessage(message, wParam, lParam, &r)) return r;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

LRESULT CLoginDlg::DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = CBaseDialog::DefWindowProc(message, wParam, lParam);
  if (message == WM_LBUTTONDOWN) DragFromBackground(*this, lParam);
  return r;
}

LRESULT CLoginDlg::OnEBtnClicked(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam)) return 0;  // a double click
  switch (LOWORD(wParam)) {
    case BTN_CLOSE: OnCancel(); break;
    case BTN_LOGIN: {
      CPrimitive* b = GetItem(BTN_LOGIN);
      if (b) b->SetDisable(TRUE);
      OnLogin();
      if (::IsWindow(m_hWnd) && (b = GetItem(BTN_LOGIN))) b->SetDisable(FALSE);
      break;
    }
    case BTN_PROXY: {
      CCommSettingDlg dlg(nullptr);
      dlg.DoModal();
      break;
    }
    case BTN_GUEST: OnBnClickedBtnGuestLogin(); break;
    case BTN_FIND_PWD: global_func::ShowWebDlg(1); break;  // the password-recovery page
    default: break;
  }
  return 0;
}

void CLoginDlg::OnBnClickedBtnGuestLogin() {
  m_nLoginResult = RESULT_GUEST;
  CDialog::OnOK();
}

void CLoginDlg::OnOK() { OnLogin(); }

void CLoginDlg::OnCancel() {
  m_nLoginResult = RESULT_CANCEL;
  CBaseDialog::OnCancel();
}

CString CLoginDlg::EditText(CWndEdit& edit) {
  CString text;
  edit.GetWindowTextA(text);
  return text;
}

void CLoginDlg::Warn(const char* key, const char* def, HWND owner) {
  const std::string text = gLanguageMgr.GetTips(key, def);
  const std::string caption = gLanguageMgr.GetTips("Login", "");
  gTradeContext.MessageBoxEx(text.c_str(), caption.c_str(), owner, MB_ICONWARNING);
}

std::string CLoginDlg::GetLoginTypeID() {
  const std::string id = EditText(m_editUser).GetString();
  if (id.size() == 10 && AllDigits(id)) return "1";
  if (id.size() == 11 && AllDigits(id)) return "3";
  if ((id.size() == 15 || id.size() == 18) && global_func::IsIdCardNumber(id)) return "4";
  return "";
}

bool CLoginDlg::CheckInput() {
  if (EditText(m_editUser).IsEmpty()) {
    Warn("UserNameIsNull", "", m_hWnd);
    m_editUser.CWnd::SetFocus();
    return false;
  }
  if (GetLoginTypeID().empty()) {
    Warn("UserNameIsInvalid", "用户名无效!", m_hWnd);
    m_editUser.CWnd::SetFocus();
    return false;
  }
  std::string pwd;
  m_editPwd.GetWindowTextA(pwd);
  if (pwd.empty()) {
    Warn("PwdIsNull", "", m_hWnd);
    m_editPwd.CWnd::SetFocus();
    return false;
  }
  if (m_codeImage.IsVerCodeCorrect(EditText(m_editCode), 0)) return true;
  Warn("VerCodeError", "", nullptr);
  m_codeImage.RefreshVerificationCode(true);
  m_editCode.SetWindowTextA("");
  m_editCode.SetFocus();
  return false;
}

BOOL CLoginDlg::IsOffLine() {
  auto* box = dynamic_cast<CCheckButton*>(GetItem(BOX_OFFLINE));
  return box && box->IsShow() && box->GetCheck() == CCheckButton::em_check;
}

std::string CLoginDlg::GetSignFlag() {
  auto* box = dynamic_cast<CCheckButton*>(GetItem(BOX_CERT));
  return box && box->GetCheck() == CCheckButton::em_check ? "1" : "0";
}

void CLoginDlg::GetApiCfgInfo(ApiCfgInfo& out) {
  const std::string path = gSettingMgr.GetSysCfgFile();
  out.strSimulate = ConfigValue(path, "GessApi", "bSimulate");
  out.strBcdLog = ConfigValue(path, "GessApi", "bWriteBcdLog");
  out.strMsgLog = ConfigValue(path, "GessApi", "bWriteMsgLog");
  out.strIAMEncrypt = ConfigValue(path, "GessApi", "bIAMEncrypt");
}

CString CLoginDlg::GetLastLoginTips(const RspU80101& rsp) {
  CString text;
  if (rsp.last_login_date.empty() || rsp.last_lan_ip.empty()) return text;
  if (rsp.exist_login == "1")
    text.Format("您已有一个相同的用户登陆！\n对方登录时间：%s %s\n对方登录IP地址：%s\n", rsp.last_login_date.c_str(),
                rsp.last_login_time.c_str(), rsp.last_lan_ip.c_str());
  else
    text.Format("上次登录时间：%s %s\n上次登录IP地址：%s\n", rsp.last_login_date.c_str(), rsp.last_login_time.c_str(),
                rsp.last_lan_ip.c_str());
  return text;
}

void CLoginDlg::SaveLoginInfo() {
  ::WritePrivateProfileStringA("Login", "UserName", EditText(m_editUser), gSettingMgr.GetDefUserCfgFile().c_str());
}

BOOL CLoginDlg::OpenPwdModify() {
  CModifyPwdDlg dlg(CModifyPwdDlg::KIND_LOGIN, this, 0);
  return dlg.DoModal() == IDOK;
}

int CLoginDlg::Login() {
  CWaitCursor wait;
  gTradeContext.Reset();
  gHttpComm.InitHead();
  ReqU80101 req;
  const CString user = EditText(m_editUser);
  req.user_id = user.GetString();
  m_editPwd.GetWindowTextA(req.user_pwd);
  req.user_id_type = GetLoginTypeID();
  req.is_down_para = ConfigValue(gSettingMgr.GetSysCfgFile(), "info", "is_down_para");
  RspU80101 rsp;
  const int result = gTradeHandler.Login(req, rsp, 2);
  req.user_pwd.assign(req.user_pwd.size(), '\0');
  if (result != 0) return -1;
  gTradeContext.SetLoginId(user.GetString());
  gTradeContext.SetLoginAnswer(rsp);
  gHttpComm.InitHead();
  ui_setting_mgr.SaveELang();
  gLanguageMgr.LoadTexts();
  gShortCutMgr.Start();
  if (rsp.first_login == "1" || rsp.need_change_pwd == "1") {
    gTradeContext.MessageBoxEx("您需要修改密码才能登陆", "提示", m_hWnd, MB_ICONINFORMATION);
    if (!OpenPwdModify()) return -2;
  }
  CCacheDataMgr cache;
  if (!cache.Download()) {
    gTradeContext.MessageBoxEx("下载参数失败!", "错误", m_hWnd, MB_ICONWARNING);
    return -2;
  }
  // The user's own settings file before the saved match history, pre-orders and stop settings
  // are read from it (the after-login step loads it again).
  if (!user.IsEmpty()) gSettingMgr.SetUserFolder(user.GetString());
  CHisMatchNo::GetInstance().LoadFromUserCfg();
  gPreOrderMgr.Restore();
  gStopPLMgr.LoadSettings();
  SaveLoginInfo();
  if (gTradeContext.IsShowLastLogin()) {
    CString tips = GetLastLoginTips(rsp);
    if (!tips.IsEmpty()) AfxMessageBox(tips, MB_OK);
  }
  gTradeHandler.InitAfterLogin();
  return 0;
}

void CLoginDlg::LoginDone() {
  m_nLoginResult = RESULT_LOGIN;
  CDialog::OnOK();
  SXL_LOG("user", 3, "登录成功");
}

void CLoginDlg::OnLogin() {
  gSettingMgr.SelRandomSvr();
  const bool offline = IsOffLine() != FALSE;
  if (!offline && !CheckInput()) return;
  gSettingMgr.SetLogUser(EditText(m_editUser).GetString());
  if (offline) {
    SXL_LOG("user", 3, "当前离线登录");
    gSettingMgr.SetOffline(true);
    gSimulateMgr.StartOffline();
  } else {
    gSettingMgr.SetOffline(false);
  }
  CWaitCursor wait;
  if (Login() != 0) {
    gTipsHandler.Clear();
    m_codeImage.RefreshVerificationCode(true);
  } else {
    LoginDone();
  }
}

LRESULT CLoginDlg::OnShowTips(WPARAM wParam, LPARAM) {
  ResultTip tip;
  if (gTipsHandler.GetTip(static_cast<int>(wParam), tip)) {
    gTipsHandler.SetRead(static_cast<int>(wParam));
    gTradeContext.MessageBoxEx(tip.strMsg.c_str(), tip.strTitle.c_str(), m_hWnd, MB_ICONWARNING);
  }
  return 0;
}

LRESULT CLoginDlg::OnBqsLogin(WPARAM wParam, LPARAM) {
  const int code = static_cast<int>(wParam);
  if (code == 0 || code == -2) {
    if (Login() != 0) {
      gTipsHandler.Clear();
      m_codeImage.RefreshVerificationCode(true);
    } else {
      LoginDone();
    }
  } else {
    gTradeContext.MessageBoxEx("登录超时(BQS)!", "失败", m_hWnd, MB_ICONWARNING);
  }
  return 0;
}

BOOL CLoginDlg::OnCopyData(CWnd*, COPYDATASTRUCT* data) {
  HWND main = ZYNS::GetMainWindow();
  ZYNS::ShowProcessWnd(data, main ? main : m_hWnd);
  return static_cast<BOOL>(Default());
}

void CLoginDlg::OnDestroy() {
  m_editPwd.Release();
  m_editUser.Release();
  m_editCode.Release();
  CBaseDialog::OnDestroy();
  hLoginWnd = nullptr;
  DeleteChildPrimitives(*this);
  if (::IsWindow(m_bqsDlg.m_hWnd)) m_bqsDlg.DestroyWindow();
}

int ShowLoginDlg() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CLoginDlg dlg(nullptr);
  dlg.DoModal();
  return dlg.GetLoginResult();
}
