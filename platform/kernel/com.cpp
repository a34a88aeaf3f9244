// COM: per-thread apartments, GUID texts, the in-process class table and CoCreateInstance.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "plat/oleauto.h"
#include "plat/olecontrol.h"
#include "plat/paths.h"
#include "plat/textconv.h"
#include "windows.h"

const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// the layer's control container contract (plat/olecontrol.h)
const IID IID_IPlatControlWindow = {0x5A9C1E02, 0x7D43, 0x4B1F, {0x9E, 0x61, 0x2C, 0x4F, 0x8A, 0x17, 0xD3, 0x05}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDropSource = {0x00000121, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

struct Apartment {
  int com = 0;  // CoInitialize(Ex) references
  int ole = 0;  // OleInitialize references
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apt;

struct ProgIdEntry {
  std::string progid;  // GBK, compared case-insensitively
  CLSID clsid;
  std::string library;  // Windows name of the library exporting DllGetClassObject
};
struct ClassObject {
  DWORD cookie;
  CLSID clsid;
  IUnknown* factory;  // one reference held while registered
};
// Both tables guarded by g_com_mutex; no COM call runs under it.
std::mutex g_com_mutex;
std::vector<ProgIdEntry>& progids() {
  static std::vector<ProgIdEntry> v = {
      // the spreadsheet application's automation object (stand-in in outside/)
      {"Excel.Application", {0x00024500, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}, "XlsAuto.dll"},
      // the web-browser control (stand-in in outside/webvane)
      {"Shell.Explorer.2", {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}}, "Webvane.dll"},
  };
  return v;
}
std::vector<ClassObject> g_objects;
DWORD g_next_cookie = 1;

bool ieq(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
  return true;
}

int hexval(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads n hex digits at s[i]; false on a non-digit.
bool read_hex(const std::u16string& s, size_t& i, int n, uint64_t& out) {
  out = 0;
  for (int k = 0; k < n; ++k, ++i) {
    if (i >= s.size()) return false;
    int v = hexval(s[i]);
    if (v < 0) return false;
    out = out << 4 | (uint64_t)v;
  }
  return true;
}

bool parse_guid(const std::u16string& s, CLSID* out) {
  if (s.size() != 38 || s[0] != '{' || s[37] != '}') return false;
  size_t i = 1;
  uint64_t v;
  CLSID g{};
  if (!read_hex(s, i, 8, v)) return false;
  g.Data1 = (uint32_t)v;
  if (s[i++] != '-' || !read_hex(s, i, 4, v)) return false;
  g.Data2 = (uint16_t)v;
  if (s[i++] != '-' || !read_hex(s, i, 4, v)) return false;
  g.Data3 = (uint16_t)v;
  if (s[i++] != '-') return false;
  for (int k = 0; k < 8; ++k) {
    if (k == 2 && s[i++] != '-') return false;
    if (!read_hex(s, i, 2, v)) return false;
    g.Data4[k] = (uint8_t)v;
  }
  *out = g;
  return true;
}

// The library of a class in the table, loaded from the program's folder or, failing
// that, from the layer's own folder.
HMODULE load_class_library(const std::string& library) {
  HMODULE m = LoadLibraryA(library.c_str());
  if (m) return m;
  Dl_info info;
  if (!dladdr((void*)&load_class_library, &info) || !info.dli_fname) return nullptr;
  std::string dir = info.dli_fname;
  size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos) return nullptr;
  std::string win = plat::to_windows_path(dir.substr(0, slash)) + "\\" + library;
  return LoadLibraryA(win.c_str());
}

HRESULT class_object_from_table(REFCLSID clsid, REFIID iid, void** out) {
  std::string library;
  IUnknown* factory = nullptr;
  {
    std::lock_guard<std::mutex> lk(g_com_mutex);
    for (auto& o : g_objects)
      if (o.clsid == clsid) {
        factory = o.factory;
        factory->AddRef();
        break;
      }
    if (!factory)
      for (auto& p : progids())
        if (p.clsid == clsid) library = p.library;
  }
  if (factory) {
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  if (library.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE m = load_class_library(library);
  if (!m) return CO_E_DLLNOTFOUND;
  typedef HRESULT (*GetClassObjectFn)(REFCLSID, REFIID, void**);
  auto fn = (GetClassObjectFn)(void*)GetProcAddress(m, "DllGetClassObject");
  if (!fn) return CO_E_ERRORINDLL;
  return fn(clsid, iid, out);  // the library stays loaded for its objects
}

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD coinit) {
  DWORD model = coinit & COINIT_APARTMENTTHREADED;
  if (t_apt.com > 0) {
    if (model != t_apt.model) return RPC_E_CHANGED_MODE;
    ++t_apt.com;
    return S_FALSE;
  }
  t_apt.model = model;
  t_apt.com = 1;
  return S_OK;
}
HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
void CoUninitialize() {
  if (t_apt.com > 0) --t_apt.com;
}
HRESULT OleInitialize(LPVOID reserved) {
  HRESULT hr = CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  ++t_apt.ole;
  return t_apt.ole == 1 ? S_OK : S_FALSE;
}
void OleUninitialize() {
  if (t_apt.ole <= 0) return;
  --t_apt.ole;
  CoUninitialize();
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
  if (!out) return E_INVALIDARG;
  *out = IID_NULL;
  if (!text) return S_OK;  // a null text is the null CLSID
  std::u16string s(text);
  return parse_guid(s, out) ? S_OK : CO_E_CLASSSTRING;
}

int StringFromGUID2(REFGUID g, LPOLESTR out, int size) {
  if (!out || size < 39) return 0;
  char buf[40];
  snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
           g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  for (int i = 0; i < 39; ++i) out[i] = (OLECHAR)buf[i];
  return 39;
}

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out) {
  if (!progid || !out) return E_INVALIDARG;
  std::u16string s(progid);
  if (!s.empty() && s[0] == '{') return CLSIDFromString(progid, out);
  std::string name = plat::utf16_to_gbk(s);
  std::lock_guard<std::mutex> lk(g_com_mutex);
  for (auto& p : progids())
    if (ieq(p.progid, name)) {
      *out = p.clsid;
      return S_OK;
    }
  *out = IID_NULL;
  return REGDB_E_CLASSNOTREG;  // the class is not installed
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (t_apt.com <= 0) return CO_E_NOTINITIALIZED;
  if (!(context & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;  // no out-of-process servers here
  return class_object_from_table(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IClassFactory* f = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, (void**)&f);
  if (FAILED(hr)) return hr;
  hr = f->CreateInstance(outer, iid, out);
  f->Release();
  return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN factory, DWORD, DWORD, LPDWORD cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  factory->AddRef();
  std::lock_guard<std::mutex> lk(g_com_mutex);
  *cookie = g_next_cookie++;
  g_objects.insert(g_objects.begin(), ClassObject{*cookie, clsid, factory});  // newest first
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* f = nullptr;
  {
    std::lock_guard<std::mutex> lk(g_com_mutex);
    for (size_t i = 0; i < g_objects.size(); ++i)
      if (g_objects[i].cookie == cookie) {
        f = g_objects[i].factory;
        g_objects.erase(g_objects.begin() + (long)i);
        break;
      }
  }
  if (!f) return CO_E_OBJNOTREG;
  f->Release();
  return S_OK;
}

LPVOID CoTaskMemAlloc(SIZE_T size) { return malloc(size ? size : 1); }
void CoTaskMemFree(LPVOID p) { free(p); }

namespace plat {

void com_register_progid(const char* progid, const CLSID& clsid, const char* library) {
  if (!progid) return;
  std::lock_guard<std::mutex> lk(g_com_mutex);
  for (auto& p : progids())
    if (ieq(p.progid, progid)) {
      p.clsid = clsid;
      p.library = library ? library : "";
      return;
    }
  progids().push_back({progid, clsid, library ? library : ""});
}

bool com_remove_progid(const char* progid) {
  if (!progid) return false;
  std::lock_guard<std::mutex> lk(g_com_mutex);
  auto& v = progids();
  for (size_t i = 0; i < v.size(); ++i)
    if (ieq(v[i].progid, progid)) {
      v.erase(v.begin() + (long)i);
      return true;
    }
  return false;
}

}  // namespace plat
