// Test support: an in-process control class for the layer's control container. Registered
// with CoRegisterClassObject under a class id, its objects make a plain child window
// ("Static") when the container asks and record every IDispatch call they receive.
#pragma once
#include "plat/afxwin.h"
#include "plat/olecontrol.h"

#include <string>
#include <vector>

namespace zytest {

class TestControlClass {
 public:
  struct Call {
    DISPID id;
    std::vector<VARIANT> args;  // as passed, the last argument first; BSTRs copied to texts below
    std::string text;           // the first BSTR argument, GBK
  };
  struct Record {
    int created = 0;    // objects made
    int alive = 0;      // objects not yet released
    int windows = 0;    // windows made
    HWND last = nullptr;
    HWND parent = nullptr;
    UINT id = 0;
    RECT rect{};
    std::vector<Call> calls;
  };

  // Registers the class until the object goes away. COM must be initialised on the thread.
  explicit TestControlClass(const CLSID& clsid) {
    CoRegisterClassObject(clsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  ~TestControlClass() { CoRevokeClassObject(cookie_); }
  TestControlClass(const TestControlClass&) = delete;
  TestControlClass& operator=(const TestControlClass&) = delete;

  Record record;
  bool makeWindow = true;  // false: the object refuses to make a window

 private:
  struct Object : IPlatControlWindow, IDispatch {
    explicit Object(TestControlClass& c) : cls(c) {
      ++cls.record.created;
      ++cls.record.alive;
    }
    TestControlClass& cls;
    ULONG refs = 1;
    HRESULT QueryInterface(const IID& iid, void** out) override {
      if (iid == IID_IUnknown || iid == IID_IPlatControlWindow)
        *out = static_cast<IPlatControlWindow*>(this);
      else if (iid == IID_IDispatch)
        *out = static_cast<IDispatch*>(this);
      else
        return *out = nullptr, E_NOINTERFACE;
      ++refs;
      return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
      if (--refs) return refs;
      --cls.record.alive;
      delete this;
      return 0;
    }
    HWND CreateControlWindow(HWND parent, const RECT& r, UINT id, DWORD style, LPCSTR name) override {
      if (!cls.makeWindow) return nullptr;
      HWND h = CreateWindowExA(0, "Static", name, style | WS_CHILD, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, (HMENU)(UINT_PTR)id, nullptr, nullptr);
      if (h) ++cls.record.windows, cls.record.last = h, cls.record.parent = parent, cls.record.id = id, cls.record.rect = r;
      return h;
    }
    HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
      Call call{id, {}, {}};
      for (UINT i = 0; params && i < params->cArgs; ++i) {
        const VARIANT& v = params->rgvarg[i];
        call.args.push_back(v);
        if (v.vt == VT_BSTR && call.text.empty()) call.text = plat::gbk_from_bstr(v.bstrVal);
      }
      cls.record.calls.push_back(call);
      return S_OK;
    }
  };
  struct Factory : IClassFactory {
    explicit Factory(TestControlClass& c) : cls(c) {}
    TestControlClass& cls;
    HRESULT QueryInterface(const IID& iid, void** out) override {
      if (iid != IID_IUnknown && iid != IID_IClassFactory) return *out = nullptr, E_NOINTERFACE;
      *out = this;
      return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
      if (outer) return CLASS_E_NOAGGREGATION;
      auto* o = new Object(cls);
      HRESULT hr = o->QueryInterface(iid, out);
      o->Release();
      return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
  };
  Factory factory_{*this};
  DWORD cookie_ = 0;
};

// Takes a class named in the layer's class table out of it for a scope (as the web-browser
// control "Shell.Explorer.2" of "Webvane.dll"), and puts it back afterwards.
class TableClassRemoved {
 public:
  TableClassRemoved(const char* progid, const CLSID& clsid, const char* library)
      : progid_(progid), clsid_(clsid), library_(library), removed_(plat::com_remove_progid(progid)) {}
  ~TableClassRemoved() {
    if (removed_) plat::com_register_progid(progid_.c_str(), clsid_, library_.c_str());
  }
  TableClassRemoved(const TableClassRemoved&) = delete;
  TableClassRemoved& operator=(const TableClassRemoved&) = delete;
  bool removed() const { return removed_; }  // false when the table did not name it

 private:
  std::string progid_;
  CLSID clsid_;
  std::string library_;
  bool removed_;
};

}  // namespace zytest
