// The automation client: COleDispatchDriver over IDispatch::Invoke, and the OLE exceptions.
#include "plat/afxdisp_ole.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "plat/textconv.h"
#include "windows.h"

// Calls methods and properties of automation objects through IDispatch::Invoke and turns failures
// into C++ exceptions. A COleDispatchDriver holds one interface pointer together with a flag
// saying whether it must release it. InvokeHelper, SetProperty and GetProperty all end in
// InvokeHelperV, which turns a list of type bytes and variable arguments into VARIANTs, makes the
// call and converts the result to the type the caller asked for. AfxOleInit has to succeed on the
// thread before objects are created, and each success is paired with one AfxOleTerm.
IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)

namespace {
bool g_control_container = false;
int g_ole_inits = 0;  // AfxOleInit calls on the main thread (the only caller)
}  // namespace

BOOL COleException::GetErrorMessage(LPTSTR buf, UINT max, PUINT help) const {
  // The help context is reset even when there is no buffer to fill.
  if (help) *help = 0;
  if (!buf || !max) return FALSE;
  snprintf(buf, max, "OLE error 0x%08X.", (unsigned)m_sc);
  return TRUE;
}

// Maps a caught exception to the status code a COM caller can be given; no exception gives S_OK
// and an unknown kind E_UNEXPECTED.
SCODE COleException::Process(const CException* e) {
  if (!e) return S_OK;
  if (e->IsKindOf(RUNTIME_CLASS(COleException))) return static_cast<const COleException*>(e)->m_sc;
  if (e->IsKindOf(RUNTIME_CLASS(COleDispatchException))) {
    SCODE sc = static_cast<const COleDispatchException*>(e)->m_scError;
    // A zero code would read as success, so the general exception code replaces it.
    return sc ? sc : DISP_E_EXCEPTION;
  }
  if (e->IsKindOf(RUNTIME_CLASS(CMemoryException))) return E_OUTOFMEMORY;
  if (e->IsKindOf(RUNTIME_CLASS(CNotSupportedException))) return E_NOTIMPL;
  return E_UNEXPECTED;
}

BOOL COleDispatchException::GetErrorMessage(LPTSTR buf, UINT max, PUINT help) const {
  if (help) *help = m_dwHelpContext;
  if (!buf || !max) return FALSE;
  // Copies at most max - 1 characters and terminates the text.
  lstrcpynA(buf, m_strDescription, (int)max);
  return !m_strDescription.IsEmpty();
}

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }
void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT help_id) {
  throw new COleDispatchException(description, help_id, code);
}

BOOL AfxOleInit() {
  HRESULT hr = OleInitialize(nullptr);
  // S_FALSE, for a thread already initialized, is not a failure and is counted too, since it also
  // needs its OleUninitialize.
  if (FAILED(hr)) return FALSE;
  ++g_ole_inits;
  return TRUE;
}
void AfxOleTerm(BOOL) {
  // Calls beyond the number of successful initializations do nothing.
  if (g_ole_inits > 0) {
    --g_ole_inits;
    OleUninitialize();
  }
}
void AfxEnableControlContainer(void*) { g_control_container = true; }
BOOL AfxOleControlContainerEnabled() { return g_control_container; }

// ---- COleDispatchDriver

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& o) : m_lpDispatch(o.m_lpDispatch), m_bAutoRelease(TRUE) {
  // The copy takes its own reference and always releases it, even if the source only borrowed the
  // pointer.
  if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& o) {
  if (this != &o) {
    // The new reference is taken before the old one is dropped: if both drivers hold the same
    // object, releasing first could destroy it.
    if (o.m_lpDispatch) o.m_lpDispatch->AddRef();
    ReleaseDispatch();
    m_lpDispatch = o.m_lpDispatch;
    m_bAutoRelease = TRUE;
  }
  return *this;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* error) {
  LPDISPATCH disp = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&disp);
  if (FAILED(hr)) {
    if (error) error->m_sc = hr;
    return FALSE;
  }
  // CoCreateInstance already returned a reference, which the driver takes over without another
  // AddRef.
  AttachDispatch(disp, TRUE);
  return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR progid, COleException* error) {
  if (!progid) {
    if (error) error->m_sc = E_INVALIDARG;
    return FALSE;
  }
  std::u16string w = plat::gbk_to_utf16(progid);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(w.c_str(), &clsid);
  if (FAILED(hr)) {
    if (error) error->m_sc = hr;
    return FALSE;
  }
  return CreateDispatch(clsid, error);
}

// Adds no reference: with auto_release the driver takes over the caller's, without it the pointer
// is only borrowed.
void COleDispatchDriver::AttachDispatch(LPDISPATCH disp, BOOL auto_release) {
  ReleaseDispatch();
  m_lpDispatch = disp;
  m_bAutoRelease = auto_release;
}

// The caller becomes responsible for the pointer, and the driver has nothing left to release.
LPDISPATCH COleDispatchDriver::DetachDispatch() {
  LPDISPATCH d = m_lpDispatch;
  m_lpDispatch = nullptr;
  return d;
}

void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
  m_lpDispatch = nullptr;
}

namespace {

// Reads one argument of the given type from the list into a VARIANT (owning its BSTR).
void read_arg(BYTE type, va_list& ap, VARIANT* v) {
  VariantInit(v);
  switch (type) {
    // Variable arguments arrive promoted, small integers as int and float as double, so they are
    // read that way and narrowed.
    case VT_I2: v->vt = VT_I2; v->iVal = (SHORT)va_arg(ap, int); break;
    case VT_I4: v->vt = VT_I4; v->lVal = (LONG)va_arg(ap, int); break;
    case VT_R4: v->vt = VT_R4; v->fltVal = (float)va_arg(ap, double); break;
    case VT_R8: v->vt = VT_R8; v->dblVal = va_arg(ap, double); break;
    case VT_DATE: v->vt = VT_DATE; v->date = va_arg(ap, double); break;
    case VT_BSTR: v->vt = VT_BSTR; v->bstrVal = plat::bstr_from_gbk(va_arg(ap, const char*)); break;
    case VT_DISPATCH: v->vt = VT_DISPATCH; v->pdispVal = va_arg(ap, LPDISPATCH); break;  // borrowed
    case VT_UNKNOWN: v->vt = VT_UNKNOWN; v->punkVal = va_arg(ap, LPUNKNOWN); break;      // borrowed
    case VT_ERROR: v->vt = VT_ERROR; v->scode = (SCODE)va_arg(ap, int); break;
    case VT_BOOL: v->vt = VT_BOOL; v->boolVal = va_arg(ap, int) ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_UI1: v->vt = VT_UI1; v->bVal = (BYTE)va_arg(ap, int); break;
    case VT_VARIANT: {
      // Passed by reference without a copy, so the caller's VARIANT must live until the call
      // returns.
      const VARIANT* src = va_arg(ap, const VARIANT*);
      v->vt = VT_VARIANT | VT_BYREF;
      v->pvarVal = const_cast<VARIANT*>(src);
      break;
    }
    default:
      if (type & 0x40) {  // by reference
        // The type byte 0x43 becomes VT_I4 | VT_BYREF, and the argument is the address the server
        // reads or writes.
        v->vt = (VARTYPE)((type & 0x3F) | VT_BYREF);
        v->byref = va_arg(ap, void*);
      } else {
        AfxThrowOleException(DISP_E_BADVARTYPE);
      }
      break;
  }
}

// Frees what read_arg made (borrowed interfaces stay).
void free_arg(VARIANT* v) {
  // Strings are the only thing read_arg allocates; VariantClear would also release the borrowed
  // interfaces.
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  VariantInit(v);
}

void store_result(VARTYPE type, void* ret, VARIANT* result) {
  if (type == VT_EMPTY || !ret) return;
  if (type == VT_VARIANT) {
    // VariantCopy clears its destination first, so ret must point to an initialized VARIANT.
    VariantCopy((VARIANT*)ret, result);
    return;
  }
  VARIANT v;
  VariantInit(&v);
  // Lets a server answer in a related type: a VT_I2 holding 7 is stored as a LONG 7 when VT_I4 was
  // asked for.
  HRESULT hr = VariantChangeType(&v, result, 0, type);
  if (FAILED(hr)) AfxThrowOleException(hr);
  switch (type) {
    case VT_I2: *(SHORT*)ret = v.iVal; break;
    case VT_I4: *(LONG*)ret = v.lVal; break;
    case VT_R4: *(float*)ret = v.fltVal; break;
    case VT_R8: *(double*)ret = v.dblVal; break;
    case VT_DATE: *(DATE*)ret = v.date; break;
    // VARIANT_TRUE is -1; the caller gets 1.
    case VT_BOOL: *(BOOL*)ret = v.boolVal != 0; break;
    case VT_BSTR: *(CString*)ret = plat::gbk_from_bstr(v.bstrVal).c_str(); break;
    case VT_DISPATCH: *(LPDISPATCH*)ret = v.pdispVal; v.pdispVal = nullptr; v.vt = VT_EMPTY; break;  // caller owns
    case VT_UNKNOWN: *(LPUNKNOWN*)ret = v.punkVal; v.punkVal = nullptr; v.vt = VT_EMPTY; break;
    default: break;
  }
  // Frees the converted string; an interface handed to the caller was marked VT_EMPTY above and is
  // left alone.
  VariantClear(&v);
}

}  // namespace

void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE ret_type, void* ret, const BYTE* params,
                                       va_list ap) {
  if (!m_lpDispatch) AfxThrowOleException(E_POINTER);
  std::vector<BYTE> types;
  // The list ends at a zero byte, blanks between types are skipped, and a null list means no
  // arguments.
  for (const BYTE* p = params; p && *p; ++p)
    if (*p != ' ') types.push_back(*p);
  // The elements start zeroed, which is VT_EMPTY, so free_arg can run over ones that were never
  // read.
  std::vector<VARIANT> args(types.size());
  va_list copy;
  // Reading from a copy leaves ap to the caller, who ends it.
  va_copy(copy, ap);
  try {
    // IDispatch expects arguments in reverse: of three, the first lands in args[2] and the third
    // in args[0].
    for (size_t i = 0; i < types.size(); ++i) read_arg(types[i], copy, &args[types.size() - 1 - i]);  // last first
  } catch (...) {
    va_end(copy);
    for (auto& v : args) free_arg(&v);
    throw;
  }
  va_end(copy);
  DISPID put_id = DISPID_PROPERTYPUT;
  DISPPARAMS dp{args.empty() ? nullptr : args.data(), nullptr, (UINT)args.size(), 0};
  // A property put must name its new value DISPID_PROPERTYPUT. That is args[0], the last argument
  // the caller gave; any before it are indexes.
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && !args.empty()) {
    dp.rgdispidNamedArgs = &put_id;
    dp.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO ex;
  // Fields the server does not fill stay null, which the conversion and freeing below rely on.
  memset(&ex, 0, sizeof ex);
  UINT arg_err = 0;
  HRESULT hr = m_lpDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, ret_type == VT_EMPTY ? nullptr : &result,
                                    &ex, &arg_err);
  // Done before the result is examined, so none of the throws below leaks an argument.
  for (auto& v : args) free_arg(&v);
  if (FAILED(hr)) {
    VariantClear(&result);
    if (hr == DISP_E_EXCEPTION) {
      // A server may postpone filling in the details; they have to be fetched before they are
      // read.
      if (ex.pfnDeferredFillIn) ex.pfnDeferredFillIn(&ex);
      auto* e = new COleDispatchException(plat::gbk_from_bstr(ex.bstrDescription).c_str(), ex.dwHelpContext, ex.wCode);
      e->m_strSource = plat::gbk_from_bstr(ex.bstrSource).c_str();
      e->m_strHelpFile = plat::gbk_from_bstr(ex.bstrHelpFile).c_str();
      e->m_scError = ex.scode ? ex.scode : hr;
      // The strings belong to the caller of Invoke and are freed once the exception holds its own
      // text.
      SysFreeString(ex.bstrSource);
      SysFreeString(ex.bstrDescription);
      SysFreeString(ex.bstrHelpFile);
      throw e;
    }
    AfxThrowOleException(hr);
  }
  try {
    store_result(ret_type, ret, &result);
  } catch (...) {
    // store_result throws when the conversion fails, and the raw result still has to be freed.
    VariantClear(&result);
    throw;
  }
  VariantClear(&result);
}

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE ret_type, void* ret, const BYTE* params, ...) {
  va_list ap;
  va_start(ap, params);
  try {
    InvokeHelperV(id, flags, ret_type, ret, params, ap);
  } catch (...) {
    // va_end has to run on the exception path as well, in the function that called va_start.
    va_end(ap);
    throw;
  }
  va_end(ap);
}

void COleDispatchDriver::SetProperty(DISPID id, VARTYPE type, ...) {
  BYTE params[2] = {(BYTE)type, 0};
  va_list ap;
  va_start(ap, type);
  try {
    // An object is assigned by reference, other types by value; the property's new value is the
    // single argument.
    InvokeHelperV(id, type == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, ap);
  } catch (...) {
    va_end(ap);
    throw;
  }
  va_end(ap);
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE type, void* ret) const {
  // InvokeHelper is not const, but a property read leaves the driver's own pointer and flag
  // unchanged.
  const_cast<COleDispatchDriver*>(this)->InvokeHelper(id, DISPATCH_PROPERTYGET, type, ret, nullptr);
}
