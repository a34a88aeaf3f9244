#include "Explorer1.h"

#include <plat/afxdisp_ole.h>

IMPLEMENT_DYNCREATE(CExplorer1, CWnd)

const CLSID& CExplorer1::GetClsid() {
  static const CLSID clsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
  return clsid;
}

BOOL CExplorer1::Create(LPCTSTR, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
  return CreateControl(GetClsid(), windowName, style, rect, parent, id);
}

bool CExplorer1::Navigate(LPCTSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers) {
  IUnknown* unknown = GetControlUnknown();
  if (!unknown) return false;
  IDispatch* disp = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) || !disp) return false;
  COleDispatchDriver driver(disp, TRUE);
  static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
  try {
    driver.InvokeHelper(104, DISPATCH_METHOD, VT_EMPTY, nullptr, params, url, flags, targetFrameName, postData, headers);
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}
