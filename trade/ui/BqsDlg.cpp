#include "BqsDlg.h"

#include <plat/winuser_dlg.h>

#include <cstdio>

#include "SystemInfo.h"
#include "Timing.h"
#include "UISettingMgr.h"
#include "UiKit.h"
#include "scribex.h"

HMODULE trade_ui::AddBqsTemplate() {
  return AddTemplateOnce(CBqsDlg::IDD, [] {
    plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 186, 93, "Dialog", 9, "宋体");
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    t.add("Button", "确定", IDOK, button | BS_DEFPUSHBUTTON, 70, 72, 50, 14)
        .add("Button", "取消", IDCANCEL, button, 129, 72, 50, 14)
        .add("{8856F961-340A-11D0-A96B-00C04FD705A2}", "", CBqsDlg::IDC_BROWSER, WS_CHILD | WS_VISIBLE, 7, 7, 172,
             60);
    return t;
  });
}

BEGIN_MESSAGE_MAP(CBqsDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

CBqsDlg::CBqsDlg(CWnd* parent) : CDialog(IDD, parent) { trade_ui::AddBqsTemplate(); }

CBqsDlg::~CBqsDlg() = default;

void CBqsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BROWSER, m_browser);
}

BOOL CBqsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  char url[MAX_PATH * 2] = {};
  std::snprintf(url, sizeof url, "%s%s", ZYNS::ui_setting_mgr.GetResPath().c_str(), "bqs.html");
  m_browser.Navigate(url, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

std::string CBqsDlg::MakeToken() {
  ZYNS::CTiming now;
  now.InitTime();
  char token[128] = {};
  std::snprintf(token, sizeof token, "%s%s%u", ZYNS::GetComputerUnique(), "82",
                static_cast<unsigned>(now.GetTotalSeconds()));
  return token;
}

HRESULT CBqsDlg::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IDispatch || iid == IID_IUnknown) {
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CBqsDlg::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count != 1 || !names || !names[0] || !ids) return E_NOTIMPL;
  const std::u16string name(reinterpret_cast<const char16_t*>(names[0]));
  if (name == u"GetToken")
    ids[0] = DISPID_GETTOKEN;
  else if (name == u"LoginBQSRet")
    ids[0] = DISPID_LOGINBQSRET;
  else
    return E_NOTIMPL;
  return S_OK;
}

HRESULT CBqsDlg::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
  if (id == DISPID_GETTOKEN) {
    if (result) {
      VariantInit(result);
      result->vt = VT_BSTR;
      result->bstrVal = plat::bstr_from_gbk(MakeToken().c_str());
    }
    return S_OK;
  }
  if (id == DISPID_LOGINBQSRET) {
    if (!params || params->cArgs != 1 || !params->rgvarg || params->rgvarg[0].vt != VT_I4) return E_NOTIMPL;
    OnBqsResult(params->rgvarg[0].lVal);
    return S_OK;
  }
  return E_NOTIMPL;
}

void CBqsDlg::OnBqsResult(int code) {
  if (!m_nWaiting) return;
  if (code == 0)
    SXL_LOG("user", 3, "白骑士登录成功");
  else
    SXL_LOG("user", 3, "白骑士登录超时");
  if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd)) ::PostMessageA(m_hNotifyWnd, WM_BQS_RESULT, static_cast<WPARAM>(code), 0);
  m_nWaiting = 0;
}

void CBqsDlg::OnTimer(UINT_PTR id) {
  if (id == TIMER_WAIT) {
    KillTimer(TIMER_WAIT);
    if (m_nWaiting) {
      SXL_LOG("user", 3, "白骑士登录定时器超时");
      if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd)) ::PostMessageA(m_hNotifyWnd, WM_BQS_RESULT, static_cast<WPARAM>(-2), 0);
      m_nWaiting = 0;
    }
  }
  CDialog::OnTimer(id);
}
