/*
 * Builds the proxy dialog's template in memory and moves its values between the controls, the
 * CString members and the shared proxy settings. Opening loads the current settings into the
 * members and from there into the edits; later handlers pull or push with UpdateData, so the
 * direction and place of those calls decide whose text survives. The type combo's data string, not
 * its row, decides which edits are enabled and what is stored. The proxy file is written only
 * after the apply button's checks pass.
 */
#include "CommSettingDlg.h"

#include <plat/wininet.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Proxy.h"
#include "SettingMgr.h"
#include "StringUtil.h"
#include "UISettingMgr.h"
#include "UiKit.h"

using namespace ZYNS;

// Hands AddTemplateOnce a builder for the layout under the dialog's id. The constructor calls
// this, because the template has to exist before the window is created from it.
HMODULE trade_ui::AddCommSettingTemplate() {
  return AddTemplateOnce(CCommSettingDlg::IDD, [] {
    const DWORD modal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT;
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    plat::DialogTemplate t(modal, 0, 0, 0, 270, 128, "代理设置", 8, "MS Shell Dlg");
    t.add("Static", "类型", 0xFFFF, label, 14, 24, 30, 10)
        .add("ComboBox", "", CCommSettingDlg::IDC_TYPE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
             48, 22, 90, 80)
        .add("Button", "使用浏览器设置", CCommSettingDlg::IDC_USE_IE, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
             150, 23, 100, 10)
        .add("Static", "地址", 0xFFFF, label, 14, 44, 30, 10)
        .add("Edit", "", CCommSettingDlg::IDC_ADDRESS, edit, 48, 42, 90, 12)
        .add("Static", "端口", 0xFFFF, label, 140, 44, 30, 10)
        .add("Edit", "", CCommSettingDlg::IDC_PORT, edit, 174, 42, 60, 12)
        .add("Static", "用户名", 0xFFFF, label, 14, 64, 30, 10)
        .add("Edit", "", CCommSettingDlg::IDC_USER, edit, 48, 62, 90, 12)
        .add("Static", "密码", 0xFFFF, label, 140, 64, 30, 10)
        .add("Edit", "", CCommSettingDlg::IDC_PASSWORD, edit | ES_PASSWORD, 174, 62, 60, 12)
        .add("Button", "应用", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 104, 50, 14)
        .add("Button", "关闭", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 210, 104, 50, 14)
        .add("Button", "代理设置", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 7, 256, 88);  // below the rows
    return t;
  });
}

BEGIN_MESSAGE_MAP(CCommSettingDlg, ZYNS::CBaseDialog)
ON_BN_CLICKED(IDOK, OnApply)
ON_BN_CLICKED(IDC_USE_IE, OnUseIeProxy)
ON_CBN_SELCHANGE(IDC_TYPE, OnTypeChanged)
END_MESSAGE_MAP()

CCommSettingDlg::CCommSettingDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  trade_ui::AddCommSettingTemplate();
}

void CCommSettingDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnApply);
  DDX_Control(pDX, IDCANCEL, m_btnClose);
  DDX_Control(pDX, IDC_TYPE, m_cmbType);
  DDX_Control(pDX, IDC_ADDRESS, m_editAddress);
  DDX_Control(pDX, IDC_PORT, m_editPort);
  DDX_Control(pDX, IDC_USER, m_editUser);
  DDX_Control(pDX, IDC_PASSWORD, m_editPassword);
  DDX_Text(pDX, IDC_ADDRESS, m_strAddress);
  DDX_Text(pDX, IDC_PORT, m_strPort);
  DDX_Text(pDX, IDC_USER, m_strUser);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

BOOL CCommSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The control members get their window handles when DDX_Control runs, which MFC does from the
  // base OnInitDialog, so InitCtrl has to follow that call.
  m_cmbType.InitCtrl(m_cmbType.m_hWnd);
  for (CBaseEdit* e : {&m_editAddress, &m_editPort, &m_editUser, &m_editPassword}) e->InitCtrl(e->m_hWnd);
  static const struct {
    const char* text;
    const char* data;
  } kTypes[] = {{"不使用代理", "0"}, {"HTTP代理", "1"}, {"SOCKS4代理", "2"}, {"SOCKS5代理", "4"}};
  // Row and stored type differ: SOCKS5 sits in row 3 but carries type 4. Selection therefore goes
  // by the data string.
  for (int i = 0; i < 4; ++i) m_cmbType.InsertString(i, kTypes[i].text, kTypes[i].data);
  const ST_PROXY_INFO proxy = gSettingMgr.GetProxy();
  m_cmbType.SetCurSelByData(std::to_string(proxy.type).c_str());
  m_strAddress = proxy.ip;
  // The cast to unsigned short shows a port held as a negative 16-bit value in its positive form:
  // -25536 appears as 40000.
  m_strPort.Format("%u", static_cast<unsigned>(static_cast<unsigned short>(proxy.port)));
  m_strUser = proxy.user.c_str();
  m_strPassword = proxy.password.c_str();
  // Runs before the final UpdateData because for type 2 it empties the user and password members,
  // which must not show the loaded values.
  EnableByType();
  UpdateData(FALSE);
  return TRUE;
}

// Empty data reads as 0, the same as the "no proxy" row.
int CCommSettingDlg::SelectedType() { return atoi(m_cmbType.GetCurSelData().GetString()); }

void CCommSettingDlg::EnableByType() {
  const int type = SelectedType();
  for (CBaseEdit* e : {&m_editAddress, &m_editPort, &m_editUser, &m_editPassword}) e->EnableWindow(type != 0);
  if (type == 2 || type == 3) {
    m_editUser.EnableWindow(FALSE);
    m_editPassword.EnableWindow(FALSE);
    m_strUser.Empty();
    m_strPassword.Empty();
    UpdateData(FALSE);
  }
}

void CCommSettingDlg::OnTypeChanged() {
  // Saves what is typed into the members first; EnableByType may push all members back to the
  // edits and would otherwise overwrite newer text with older.
  UpdateData(TRUE);
  EnableByType();
}

void CCommSettingDlg::OnUseIeProxy() {
  if (::IsDlgButtonChecked(m_hWnd, IDC_USE_IE)) {
    m_strAddress.Empty();
    m_strPort.Empty();
    m_strUser.Empty();
    m_strPassword.Empty();
    // The first query passes no buffer and yields just the needed size. The second fills a buffer
    // of that size, and lpszProxy points to text that has to be read while the buffer lives.
    DWORD size = 0;
    ::InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, nullptr, &size);
    if (size >= sizeof(INTERNET_PROXY_INFO)) {
      std::vector<char> buf(size);
      if (::InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buf.data(), &size)) {
        const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buf.data());
        if (info->lpszProxy && *info->lpszProxy) {
          // Takes the plain host:port form: "proxy:8080" gives two pieces. A per-protocol list
          // such as "http=a:80;https=b:81" gives three, so the fields stay empty and the flag is
          // not set.
          const std::vector<std::string> pieces = explode(":", info->lpszProxy);
          if (pieces.size() == 2) {
            m_strAddress = pieces[0].c_str();
            m_strPort = pieces[1].c_str();
            m_nUseIe = 1;
          }
        }
      }
    }
    m_cmbType.EnableWindow(FALSE);
    for (CBaseEdit* e : {&m_editAddress, &m_editPort, &m_editUser, &m_editPassword}) e->EnableWindow(FALSE);
    m_cmbType.SetCurSelByData("1");
  } else {
    m_nUseIe = 0;
    m_cmbType.EnableWindow(TRUE);
    // Reads the edits back before EnableByType, so the values copied from the browser stay as a
    // starting point for manual changes.
    UpdateData(TRUE);
    EnableByType();
  }
  UpdateData(FALSE);
}

void CCommSettingDlg::OnApply() {
  UpdateData(TRUE);
  m_strAddress.Trim();
  m_strPort.Trim();
  const int type = SelectedType();
  const long port = strtol(m_strPort.GetString(), nullptr, 10);
  // With type 0 the address and port go unchecked; an empty port is then stored as 0. The limit of
  // 15 characters is the length of the longest dotted IPv4 address.
  if (type != 0) {
    const char* fault = nullptr;
    if (m_strAddress.IsEmpty())
      fault = "地址不能为空";
    else if (m_strAddress.GetLength() > 15)
      fault = "地址错误";
    else if (m_strPort.IsEmpty())
      fault = "端口不能为空";
    else if (port < 1 || port > 65535)
      fault = "端口错误";
    if (fault) {
      AfxMessageBox(fault, MB_OK);
      return;
    }
  }
  ST_PROXY_INFO info;
  info.type = type;
  lstrcpynA(info.ip, m_strAddress.GetString(), sizeof info.ip);
  info.port = static_cast<int>(port);
  info.user = m_strUser.GetString();
  info.password = m_strPassword.GetString();
  CProxy::WriteProxyCfg(ui_setting_mgr.GetProxyCfgFile().c_str(), info);
  // Follows the write, so the settings held in memory come from the new file before the dialog
  // closes.
  gSettingMgr.ReadProxy();
  CBaseDialog::OnOK();
}
