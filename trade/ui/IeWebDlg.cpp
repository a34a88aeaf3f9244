/*
 * Hosts the web-browser control in a dialog and drives it through IDispatch. Address, caption and
 * size are stored by the setters and read in OnInitDialog, so they must be set before the dialog
 * is shown. The browser is created there, follows the client area in OnSize and is destroyed
 * before the dialog's own cleanup.
 */
#include "IeWebDlg.h"

#include <plat/oleauto.h>

#include "DialogTemplates.h"

const CLSID CIEExplorer::clsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

void CIEExplorer::Navigate(LPCTSTR url, VARIANT* flags, VARIANT* target, VARIANT* postData, VARIANT* headers) {
  IUnknown* unk = GetControlUnknown();
  IDispatch* disp = nullptr;
  if (!unk || FAILED(unk->QueryInterface(IID_IDispatch, (void**)&disp)) || !disp) return;
  VARIANT empty[4];
  // IDispatch::Invoke expects positional arguments in reverse order, so the address ends up in
  // args[4].
  VARIANT* optional[4] = {headers, postData, target, flags};  // last argument first
  VARIANT args[5];
  for (int i = 0; i < 4; ++i) {
    VariantInit(&empty[i]);
    VariantInit(&args[i]);
    args[i].vt = VT_VARIANT | VT_BYREF;
    args[i].pvarVal = optional[i] ? optional[i] : &empty[i];
  }
  VariantInit(&args[4]);
  args[4].vt = VT_BSTR;
  args[4].bstrVal = plat::bstr_from_gbk(url ? url : "");
  DISPPARAMS params{args, nullptr, 5, 0};
  disp->Invoke(em_dispid_navigate, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  // Frees the address string allocated above. The other four arguments only point to variants of
  // the caller or to the empty ones, so they are not cleared.
  VariantClear(&args[4]);
  disp->Release();
}

BEGIN_MESSAGE_MAP(CIeWebDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CIeWebDlg::CIeWebDlg(CWnd* pParent, UINT nIDTemplate) : CDialog(nIDTemplate, pParent) {
  trade_ui::AddDialogTemplates();
}

BOOL CIeWebDlg::PreCreateWindow(CREATESTRUCT& cs) {
  if (m_cx > 0 && m_cy > 0) cs.cx = m_cx, cs.cy = m_cy;
  return CDialog::PreCreateWindow(cs);
}

int CIeWebDlg::OnCreate(LPCREATESTRUCT cs) { return CDialog::OnCreate(cs) == -1 ? -1 : 0; }

BOOL CIeWebDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Sizing comes before GetClientRect so that the browser is created at the final client size.
  if (m_cx > 0 && m_cy > 0) SetWindowPos(nullptr, 0, 0, m_cx, m_cy, SWP_NOMOVE | SWP_NOZORDER);
  CRect client;
  GetClientRect(&client);
  m_browser.Create("", WS_CHILD | WS_VISIBLE, client, this, IDC_BROWSER);
  SetWindowText(m_strCaption.c_str());
  if (!m_strUrl.empty()) m_browser.Navigate(m_strUrl.c_str(), nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

void CIeWebDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has created the browser, or when its creation failed.
  if (::IsWindow(m_browser.m_hWnd)) m_browser.MoveWindow(0, 0, cx, cy);
}

void CIeWebDlg::OnDestroy() {
  if (::IsWindow(m_browser.m_hWnd)) m_browser.DestroyWindow();
  CDialog::OnDestroy();
}
