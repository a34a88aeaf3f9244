#include "ModifyPwdDlg.h"

#include <string>

#include "CheckHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "LoginTrans.h"
#include "NameMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"

using namespace ZYNS;

HMODULE trade_ui::AddModifyPwdTemplate() {
  return AddTemplateOnce(CModifyPwdDlg::IDD, [] {
    const DWORD modal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT;
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    plat::DialogTemplate t(modal, 0, 0, 0, 242, 122, "密码修改", 8, "MS Shell Dlg");
    t.add("Static", "原密码：", CModifyPwdDlg::IDC_OLD_LABEL, label, 20, 24, 50, 12)
        .add("Edit", "", CModifyPwdDlg::IDC_OLD, edit, 75, 22, 120, 14)
        .add("Static", "新密码：", CModifyPwdDlg::IDC_NEW_LABEL, label, 20, 44, 50, 12)
        .add("Edit", "", CModifyPwdDlg::IDC_NEW, edit, 75, 42, 120, 14)
        .add("Static", "确认密码：", CModifyPwdDlg::IDC_CONFIRM_LABEL, label, 20, 64, 50, 12)
        .add("Edit", "", CModifyPwdDlg::IDC_CONFIRM, edit, 75, 62, 120, 14)
        .add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 66, 99, 50, 14)
        .add("Button", "退出", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 126, 99, 50, 14)
        .add("Button", "输入密码", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 7, 228, 84);  // below the rows
    return t;
  });
}

BEGIN_MESSAGE_MAP(CModifyPwdDlg, ZYNS::CBaseDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(IDOK, OnOkClicked)
END_MESSAGE_MAP()

CModifyPwdDlg::CModifyPwdDlg(int kind, CWnd* parent, DWORD controlOption)
    : CBaseDialog(IDD, parent, controlOption), m_nKind(kind) {
  trade_ui::AddModifyPwdTemplate();
}

CModifyPwdDlg::~CModifyPwdDlg() {
  m_strOld.Empty();
  m_strNew.Empty();
  m_strConfirm.Empty();
}

void CModifyPwdDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OLD, m_editOld);
  DDX_Control(pDX, IDC_NEW, m_editNew);
  DDX_Control(pDX, IDC_CONFIRM, m_editConfirm);
  DDX_Control(pDX, IDC_OLD_LABEL, m_lblOld);
  DDX_Control(pDX, IDC_NEW_LABEL, m_lblNew);
  DDX_Control(pDX, IDC_CONFIRM_LABEL, m_lblConfirm);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
  struct Pair {
    COskEdit* edit;
    CString* text;
  } pairs[] = {{&m_editOld, &m_strOld}, {&m_editNew, &m_strNew}, {&m_editConfirm, &m_strConfirm}};
  for (Pair& p : pairs) {
    if (pDX->m_bSaveAndValidate) {
      std::string clear;
      p.edit->GetText(clear);
      *p.text = clear.c_str();
      clear.assign(clear.size(), '\0');
    } else if (p.text->IsEmpty()) {
      p.edit->Clear();  // SetText leaves the edit as it is for an empty text
    } else {
      p.edit->SetText(p.text->GetString());
    }
  }
}

BOOL CModifyPwdDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (!m_pPassHandle) {
    m_pPassHandle = std::make_unique<CWndMsgPassHandle>();
    m_pPassHandle->Start(m_hWnd);
  }
  for (COskEdit* e : {&m_editOld, &m_editNew, &m_editConfirm}) {
    if (m_nKind == KIND_FUND)
      global_func::InitOskPwdEdit(*e, m_pPassHandle.get());
    else
      global_func::InitOskEdit(*e, m_pPassHandle.get(), true);
  }
  SetLanguage();
  SubClassChildCtrl(m_hWnd);
  CCtrlAutoLayout::Init(m_hWnd);
  UpdateSize();
  return TRUE;
}

void CModifyPwdDlg::AddLayoutItems(CMateLayoutMgr* first, CMateLayoutMgr*) {
  SetFirstTop(IDC_OLD_LABEL);
  first->SetLeftMargin(30);
  first->SetLabelWidth(100);
  first->SetEditWidth(180);
  AddFirstPair(IDC_OLD_LABEL, IDC_OLD);
  AddFirstPair(IDC_NEW_LABEL, IDC_NEW);
  AddFirstPair(IDC_CONFIRM_LABEL, IDC_CONFIRM);
}

CString CModifyPwdDlg::SectionText(const char* key, const char* def) const {
  CConfigMgrVC reader;
  reader.Load2("ModifyPwdDlg");
  std::string out;
  reader.m_cfg.GetProperty(out, key, def);
  return CString(out.c_str());
}

void CModifyPwdDlg::SetLanguage() {
  SetWindowText(m_nKind == KIND_FUND ? gLanguageMgr.ModifyPsw_MdfFundPsw.c_str()
                                     : gLanguageMgr.ModifyPsw_MdfLoginPsw.c_str());
  m_lblOld.SetWindowText(gLanguageMgr.ModifyPsw_OldPsw.c_str());
  m_lblNew.SetWindowText(gLanguageMgr.ModifyPsw_NewPsw.c_str());
  m_lblConfirm.SetWindowText(gLanguageMgr.ModifyPsw_ConfirmPsw.c_str());
  m_btnOk.SetWindowText(gLanguageMgr.Confirm.c_str());
  m_btnCancel.SetWindowText(gLanguageMgr.Cancel.c_str());
}

void CModifyPwdDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd))
    if (HFONT font = GetThemeFont(0)) SetChildFont(font, m_hWnd);
  CBaseDialog::DoUpdateGDI();
}

bool CModifyPwdDlg::CheckInput() {
  UpdateData(TRUE);
  auto warn = [this](const std::string& text, const std::string& caption) {
    gTradeContext.MessageBoxEx(text.c_str(), caption.c_str(), m_hWnd, MB_ICONWARNING);
    return false;
  };
  if (m_editOld.IsWindowVisible() && m_strOld == m_strNew) return warn(gLanguageMgr.NewOldPswtip, gLanguageMgr.tip);
  if (m_strNew != m_strConfirm) {
    warn(SectionText("PswDiff", "两次输入的密码不一致").GetString(), gLanguageMgr.tip);
    m_editConfirm.SetFocus();
    return false;
  }
  std::string message;
  if (!CheckPasswordRule(message, m_strNew.GetString(), 0) || !CheckPasswordRule(message, m_strConfirm.GetString(), 0))
    return warn(message, gLanguageMgr.GetLoginText("LoginFailTitle").GetString());
  return true;
}

void CModifyPwdDlg::OnOkClicked() {
  if (!CheckInput()) return;
  RspHead rsp;
  int result = -1;
  if (m_nKind == KIND_FUND) {
    Req202201 req;
    req.old_fund_pwd = m_strOld.GetString();
    req.fund_pwd = m_strNew.GetString();
    result = gTradeHandler.ModifyFundPwd(req, rsp, 2);
  } else {
    ReqU02401 req;
    req.oper_flag = 1;
    req.old_pwd = m_strOld.GetString();
    req.new_pwd = m_strNew.GetString();
    result = gTradeHandler.ModifyLoginPwd(req, rsp, 2);
  }
  if (result != 0) return;
  if (m_nKind == KIND_LOGIN) gTradeContext.SetPwdDigest(CTradeHandler::EncryptPwd(m_strNew.GetString(), false));
  gTradeContext.MessageBox(SectionText("SuccessModify", "修改密码成功").GetString(), nullptr);
  m_strOld.Empty();
  m_strNew.Empty();
  m_strConfirm.Empty();
  UpdateData(FALSE);
  EndDialog(IDOK);
}

void CModifyPwdDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  if (m_pPassHandle) {
    m_pPassHandle->Stop();
    m_pPassHandle.reset();
  }
}
