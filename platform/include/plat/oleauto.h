// COM and OLE Automation: apartments, the in-process class table, IDispatch, BSTR and
// VARIANT. Classes are in-process only: CoCreateInstance finds a class registered with
// CoRegisterClassObject, or one of the class table (ProgID, CLSID, library) whose library
// exports DllGetClassObject.
#pragma once
#include <cstring>
#include <string>

#include "gdi_stream.h"
#include "winnls.h"
#include "wintypes.h"

#ifndef PLAT_OLEAUTO_DECLARED
#define PLAT_OLEAUTO_DECLARED

// Compares the objects byte for byte, so two GUIDs are equal only when every field matches. This
// relies on GUID having no padding bytes.
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }
// These are C++ references, so callers pass the GUID itself, not its address, and there is no null
// form.
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Declarations only. Comparison is by value, so a copy of an IID matches as well as the constant
// itself.
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;
extern const IID IID_IDataObject;
extern const IID IID_IDropTarget;
extern const IID IID_IDropSource;
extern const IID IID_IEnumFORMATETC;
extern const IID IID_NULL;

// HRESULTs of COM and automation
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
// The cast matters where long is 64 bits: 0x80010106L is then a positive number, and only as a
// 32-bit signed HRESULT does it become negative, which is how failure is tested.
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8L)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#define CO_E_OBJNOTREG ((HRESULT)0x800401FBL)
#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007L)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009L)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000AL)
#define DISP_E_BADINDEX ((HRESULT)0x8002000BL)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)
#define DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000FL)
#define OLE_E_WRONGCOMPOBJ ((HRESULT)0x8004000EL)
// S_FALSE is a success code, so a test with SUCCEEDED passes while a comparison with S_OK fails.
#define S_OK_ALREADY_INITIALIZED S_FALSE

// Zero, so it cannot be tested with &; it is the absence of COINIT_APARTMENTTHREADED.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
// The combined masks come to 0x3 for INPROC, 0x15 for SERVER and 0x17 for ALL; test for a single
// bit rather than for equality.
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
// The same C++ type as LPOLESTR, so the compiler accepts a plain string where a BSTR is needed.
// The length would then be read from whatever bytes lie before that string.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD LCID;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
typedef LONG SCODE;
#define VARIANT_NOVALUEPROP 0x1
#define VARIANT_ALPHABOOL 0x2
// All 16 bits set, not 1: a boolVal holding TRUE (1) is non-zero yet differs from VARIANT_TRUE, so
// test against VARIANT_FALSE.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// The order of the virtual methods fixes the vtable slots after those of IUnknown. Reordering or
// inserting one breaks class libraries that are not rebuilt with it.
struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
typedef IClassFactory* LPCLASSFACTORY;

enum VARENUM {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
  VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
  VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
  VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_LPSTR = 30, VT_LPWSTR = 31,
  // VT_ARRAY and VT_BYREF are flags added to a base type, and VT_TYPEMASK strips them: VT_BYREF |
  // VT_I4 is 0x4003, and 0x4003 & 0xFFF gives 3, VT_I4 again.
  VT_ARRAY = 0x2000, VT_BYREF = 0x4000, VT_TYPEMASK = 0xFFF
};

// Declared ahead because VARIANT holds an IDispatch pointer while IDispatch::Invoke takes
// VARIANTs.
struct IDispatch;
struct ITypeInfo;  // type information is not available (GetTypeInfo answers E_NOTIMPL)

// VARIANT: the Windows layout of the fields the layer uses (one tagged union).
typedef struct tagVARIANT {
  // Tells which union member is valid; set it together with the value, since clearing and copying
  // depend on it.
  VARTYPE vt;
  // With vt these make four 16-bit words, which put the union at offset 8.
  WORD wReserved1, wReserved2, wReserved3;
  // The members overlap: storing lVal writes four bytes and leaves the rest of the eight as they
  // were, so llVal must not be read after it.
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    struct tagVARIANT* pvarVal;
    void* byref;
  };
} VARIANT, VARIANTARG, *LPVARIANT, *LPVARIANTARG;
typedef const VARIANT* LPCVARIANT;

// The V_ macros take a pointer, can be assigned to, and do not check vt.
#define V_VT(v) ((v)->vt)
#define V_I4(v) ((v)->lVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_R8(v) ((v)->dblVal)
#define V_DISPATCH(v) ((v)->pdispVal)

typedef struct tagDISPPARAMS {
  // For f(a, b, c) cArgs is 3, rgvarg[0] is c and rgvarg[2] is a; positional argument i is at
  // rgvarg[cArgs - 1 - i].
  VARIANTARG* rgvarg;  // arguments in reverse order: the last one first
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(struct tagEXCEPINFO*);
  SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

// Bits that a caller may combine: a call that could be a method or a property read passes 0x1 |
// 0x2 = 0x3, so test with &.
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
// Not a member's id: it goes in rgdispidNamedArgs to mark the new value in a property put.
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excep, UINT* arg_err) = 0;
};
typedef IDispatch* LPDISPATCH;
typedef IUnknown* LPUNKNOWN;

// ---- apartments (per thread, counted)
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
// Balances one successful CoInitialize or CoInitializeEx on the same thread, including one that
// answered S_FALSE.
void CoUninitialize();
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// ---- classes
HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);  // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
// The text takes 38 characters (32 hex digits, 4 dashes, 2 braces), so size must be at least 39 to
// hold the NUL.
int StringFromGUID2(REFGUID guid, LPOLESTR out, int size);
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID server_info, REFIID iid, LPVOID* out);
HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD context, DWORD flags, LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
LPVOID CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(LPVOID p);

// ---- BSTR: UTF-16 with a 32-bit byte length before the first character
BSTR SysAllocString(const OLECHAR* s);
BSTR SysAllocStringLen(const OLECHAR* s, UINT len);
BSTR SysAllocStringByteLen(LPCSTR s, UINT bytes);
INT SysReAllocString(BSTR* b, const OLECHAR* s);
void SysFreeString(BSTR b);
// Counts characters, where SysStringByteLen counts bytes: two UTF-16 units give 2 here and 4
// there.
UINT SysStringLen(BSTR b);
UINT SysStringByteLen(BSTR b);

// ---- VARIANT
void VariantInit(VARIANTARG* v);
// Needs an initialised VARIANT: with a stray vt it could release a garbage pointer, so call
// VariantInit first.
HRESULT VariantClear(VARIANTARG* v);
HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src);
HRESULT VariantChangeType(VARIANTARG* dst, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* dst, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt);

namespace plat {
// The class table behind CLSIDFromProgID and CoCreateInstance: a ProgID, its CLSID and the
// library (a Windows name, "XlsAuto.dll") whose DllGetClassObject makes its objects.
// Registering a ProgID again replaces its entry; removing an unknown one is false.
void com_register_progid(const char* progid, const CLSID& clsid, const char* library);
bool com_remove_progid(const char* progid);
// GBK text to a new BSTR (null for null) and a BSTR to GBK text.
BSTR bstr_from_gbk(const char* gbk);
std::string gbk_from_bstr(BSTR b);
}  // namespace plat

#endif
