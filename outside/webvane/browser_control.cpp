// The web-browser control {8856F961-340A-11D0-A96B-00C04FD705A2} for the layer's control
// container: its window is a view; its dispatch interface answers Navigate (dispatch id 104).
#include <plat/olecontrol.h>
#include <plat/textconv.h>

#include <atomic>

#include "WebClient.h"
#include "webvane_impl.h"

namespace {

const CLSID kClsidWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const DISPID kDispidNavigate = 104;

// The address argument of Navigate: a text, or a reference to one.
bool text_argument(const VARIANT& v, std::string& out) {
  const VARIANT* p = &v;
  if (p->vt == (VT_VARIANT | VT_BYREF) && p->pvarVal) p = p->pvarVal;
  if (p->vt == VT_BSTR) {
    out = plat::gbk_from_bstr(p->bstrVal);
    return true;
  }
  if (p->vt == (VT_BSTR | VT_BYREF) && p->byref) {
    out = plat::gbk_from_bstr(*static_cast<BSTR*>(p->byref));
    return true;
  }
  return false;
}

class Browser : public IPlatControlWindow, public IDispatch {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPlatControlWindow)
      *out = static_cast<IPlatControlWindow*>(this);
    else if (iid == IID_IDispatch)
      *out = static_cast<IDispatch*>(this);
    else
      return *out = nullptr, E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

  HWND CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style, LPCSTR) override {
    if (view_ && ::IsWindow(view_)) return nullptr;  // one window per object
    view_ = webvane::create_view(parent, rect, id, style);
    if (view_) webvane::navigate(view_, "about:blank");
    return view_;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    std::string name = plat::utf16_to_gbk(names[0] ? std::u16string((const char16_t*)names[0]) : u"");
    for (auto& c : name) c = (char)std::tolower((unsigned char)c);
    ids[0] = name == "navigate" ? kDispidNavigate : DISPID_UNKNOWN;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return ids[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT* arg_err) override {
    if (id == kDispidNavigate) {
      if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
      if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
      std::string url;
      if (!text_argument(params->rgvarg[params->cArgs - 1], url)) {  // the first argument comes last
        if (arg_err) *arg_err = params->cArgs - 1;
        return DISP_E_TYPEMISMATCH;
      }
      if (view_ && ::IsWindow(view_)) webvane::navigate(view_, url);
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::atomic<ULONG> refs_{1};
  HWND view_ = nullptr;
};

class Factory : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return *out = nullptr, E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }  // static: lives as long as the library
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* b = new Browser;
    HRESULT hr = b->QueryInterface(iid, out);
    b->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

extern "C" WEBVANE_API HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  static Factory factory;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != kClsidWebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}
