// MFC's automation client: COleDispatchDriver, COleException, COleDispatchException,
// AfxOleInit and AfxEnableControlContainer.
#pragma once
#include <cstdarg>

#include "afxfile.h"
#include "afxstr.h"
#include "oleauto.h"

// Parameter descriptions of InvokeHelper: one byte per argument.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"  // passed as LPCTSTR (GBK)
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"  // passed as const VARIANT*
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR8 "\x45"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

class COleException : public CException {
  DECLARE_DYNAMIC(COleException)
 public:
  explicit COleException(SCODE sc = S_OK) : m_sc(sc) {}
  BOOL GetErrorMessage(LPTSTR buf, UINT max, PUINT help_context = nullptr) const override;
  static SCODE Process(const CException* e);  // the SCODE an exception stands for
  SCODE m_sc;
};

class COleDispatchException : public CException {
  DECLARE_DYNAMIC(COleDispatchException)
 public:
  COleDispatchException(LPCTSTR description, UINT help_id, WORD code)
      : m_wCode(code), m_dwHelpContext(help_id), m_strDescription(description ? description : ""), m_scError(0) {}
  BOOL GetErrorMessage(LPTSTR buf, UINT max, PUINT help_context = nullptr) const override;
  WORD m_wCode;
  DWORD m_dwHelpContext;
  CString m_strHelpFile;
  CString m_strDescription;  // GBK
  CString m_strSource;
  SCODE m_scError;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT help_id = 0);

BOOL AfxOleInit();
void AfxOleTerm(BOOL just_revoke = FALSE);
void AfxEnableControlContainer(void* site_factory = nullptr);
BOOL AfxOleControlContainerEnabled();  // layer: whether AfxEnableControlContainer ran

class COleDispatchDriver {
 public:
  COleDispatchDriver() = default;
  explicit COleDispatchDriver(LPDISPATCH disp, BOOL auto_release = TRUE) : m_lpDispatch(disp), m_bAutoRelease(auto_release) {}
  COleDispatchDriver(const COleDispatchDriver& other);
  COleDispatchDriver& operator=(const COleDispatchDriver& other);
  ~COleDispatchDriver() { ReleaseDispatch(); }

  // False (and *error->m_sc set) when the class cannot be created.
  BOOL CreateDispatch(REFCLSID clsid, COleException* error = nullptr);
  BOOL CreateDispatch(LPCTSTR progid, COleException* error = nullptr);
  void AttachDispatch(LPDISPATCH disp, BOOL auto_release = TRUE);
  LPDISPATCH DetachDispatch();
  void ReleaseDispatch();
  operator LPDISPATCH() const { return m_lpDispatch; }

  // Calls the member; throws COleDispatchException* for DISP_E_EXCEPTION (with the
  // server's description) and COleException* for any other failure. ret_type VT_BSTR
  // gives a CString*, VT_DISPATCH an LPDISPATCH*, VT_BOOL a BOOL*, VT_I4 a LONG*.
  void InvokeHelper(DISPID id, WORD flags, VARTYPE ret_type, void* ret, const BYTE* params, ...);
  void InvokeHelperV(DISPID id, WORD flags, VARTYPE ret_type, void* ret, const BYTE* params, va_list args);
  void SetProperty(DISPID id, VARTYPE type, ...);
  void GetProperty(DISPID id, VARTYPE type, void* ret) const;

  LPDISPATCH m_lpDispatch = nullptr;
  BOOL m_bAutoRelease = TRUE;
};
