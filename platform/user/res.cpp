// Per-module resource tables: registration, FindResource and friends, string tables,
// and the lookups CString, LoadImage and LoadIcon use.
#include <algorithm>
#include <cstring>
#include <map>

#include "plat/gdi_internal.h"
#include "plat/module.h"
#include "plat/textconv.h"
#include "plat/afxstr.h"
#include "plat/winuser.h"
#include "wm.h"

namespace {

// A resource name or type as a key: "#<id>" for integer ids, upper-cased strings.
std::string res_key(LPCSTR n) {
  if (!n) return "";
  if (IS_INTRESOURCE(n)) return "#" + std::to_string((unsigned)(ULONG_PTR)n);
  std::string s = n;
  if (s.size() > 1 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), ::isdigit))
    return "#" + std::to_string((unsigned)std::stoul(s.substr(1)));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return s;
}

struct Entry {
  std::vector<uint8_t> bytes;
};

struct Table {
  std::mutex mu;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<Entry>> res;
  std::map<UINT, std::string> strings;
};

std::shared_ptr<Table> table_of(const std::shared_ptr<plat::ModuleInfo>& m, bool create) {
  if (!m) return nullptr;
  std::lock_guard<std::mutex> lk(m->ext_mutex);
  if (!m->ext && create) m->ext = std::make_shared<Table>();
  return std::static_pointer_cast<Table>(m->ext);
}

std::shared_ptr<Table> table(HMODULE mod, bool create = false) {
  return table_of(mod ? plat::module_info(mod) : plat::main_module(), create);
}

// Every handle given out, so a stale or forged HRSRC is refused instead of followed.
std::mutex& handles_mu() {
  static std::mutex m;
  return m;
}
std::map<HRSRC, std::shared_ptr<Entry>>& handles() {
  static std::map<HRSRC, std::shared_ptr<Entry>> h;
  return h;
}

std::shared_ptr<Entry> find_entry(HMODULE mod, LPCSTR name, LPCSTR type) {
  auto t = table(mod);
  if (!t) return nullptr;
  std::lock_guard<std::mutex> lk(t->mu);
  auto it = t->res.find({res_key(type), res_key(name)});
  return it == t->res.end() ? nullptr : it->second;
}

bool find_string(HINSTANCE mod, UINT id, std::string& out) {
  auto look = [&](const std::shared_ptr<Table>& t) {
    if (!t) return false;
    std::lock_guard<std::mutex> lk(t->mu);
    auto it = t->strings.find(id);
    if (it == t->strings.end()) return false;
    out = it->second;
    return true;
  };
  if (mod) return look(table(mod));
  if (look(table(nullptr))) return true;
  // the program's resources may sit in any of its modules
  struct Ctx {
    UINT id;
    std::string* out;
    bool found;
  } ctx{id, &out, false};
  plat::for_each_module(
      [](const std::shared_ptr<plat::ModuleInfo>& m, void* p) {
        auto* c = (Ctx*)p;
        if (c->found) return;
        auto t = table_of(m, false);
        if (!t) return;
        std::lock_guard<std::mutex> lk(t->mu);
        auto it = t->strings.find(c->id);
        if (it != t->strings.end()) *c->out = it->second, c->found = true;
      },
      &ctx);
  return ctx.found;
}

bool image_lookup(HINSTANCE inst, LPCSTR name, UINT type, std::vector<uint8_t>* bytes) {
  LPCSTR types[3] = {RT_BITMAP, nullptr, nullptr};
  if (type == 1 /*IMAGE_ICON*/) types[0] = RT_ICON, types[1] = RT_GROUP_ICON;
  if (type == 2 /*IMAGE_CURSOR*/) types[0] = RT_CURSOR, types[1] = RT_GROUP_CURSOR;
  types[2] = "PNG";
  for (LPCSTR t : types) {
    if (!t) continue;
    if (auto e = find_entry(inst, name, t)) {
      *bytes = e->bytes;
      return true;
    }
  }
  return false;
}

struct Init {
  Init() {
    plat::load_string_hook = find_string;
    plat::gdi_set_resource_lookup(image_lookup);
  }
} init;

}  // namespace

namespace plat {

void resource_add(HMODULE mod, LPCSTR type, LPCSTR name, std::vector<uint8_t> bytes) {
  auto t = table(mod, true);
  if (!t) return;
  auto e = std::make_shared<Entry>();
  e->bytes = std::move(bytes);
  std::lock_guard<std::mutex> lk(t->mu);
  t->res[{res_key(type), res_key(name)}] = e;
}

void resource_add_string(HMODULE mod, UINT id, const std::string& text) {
  auto t = table(mod, true);
  if (!t) return;
  std::lock_guard<std::mutex> lk(t->mu);
  t->strings[id] = text;
}

HMODULE resource_module_for(const void* addr) {
  auto m = module_for_address(addr);
  return m ? m->handle : nullptr;
}

void resource_register_embedded(const void* module_addr, const EmbeddedResource* list, size_t n) {
  HMODULE mod = resource_module_for(module_addr);
  for (size_t i = 0; i < n; ++i)
    resource_add(mod, list[i].type, list[i].name, std::vector<uint8_t>(list[i].data, list[i].data + list[i].size));
}

}  // namespace plat

HRSRC FindResourceA(HMODULE mod, LPCSTR name, LPCSTR type) {
  auto e = find_entry(mod, name, type);
  if (!e) {
    SetLastErrorUser(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HRSRC h = (HRSRC)e.get();
  std::lock_guard<std::mutex> lk(handles_mu());
  handles()[h] = e;
  return h;
}
HRSRC FindResource(HMODULE mod, LPCSTR name, LPCSTR type) { return FindResourceA(mod, name, type); }

static std::shared_ptr<Entry> entry_of(HRSRC r) {
  std::lock_guard<std::mutex> lk(handles_mu());
  auto it = handles().find(r);
  return it == handles().end() ? nullptr : it->second;
}

HGLOBAL LoadResource(HMODULE, HRSRC res) {
  auto e = entry_of(res);
  if (!e) {
    SetLastErrorUser(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // the bytes stay while the module's table holds them (resources are never unloaded)
  return e->bytes.empty() ? (HGLOBAL)e.get() : (HGLOBAL)e->bytes.data();
}
LPVOID LockResource(HGLOBAL data) { return data; }
DWORD SizeofResource(HMODULE, HRSRC res) {
  auto e = entry_of(res);
  return e ? (DWORD)e->bytes.size() : 0;
}
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int max) {
  std::string s;
  if (!buf) return 0;
  if (!find_string(inst, id, s)) {
    if (max > 0) buf[0] = 0;
    SetLastErrorUser(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (max == 0) {  // a read-only pointer to the text held by the table
    auto t = table(inst);
    if (!t) t = table(nullptr);
    if (!t) return 0;
    std::lock_guard<std::mutex> lk(t->mu);
    auto it = t->strings.find(id);
    if (it == t->strings.end()) return 0;
    *(const char**)buf = it->second.c_str();
    return (int)it->second.size();
  }
  int n = (int)s.size();
  if (n > max - 1) {
    n = max - 1;
    // never cut a double-byte character in half
    int i = 0;
    while (i < n) i += (plat::is_gbk_lead((unsigned char)s[i]) && i + 1 < (int)s.size()) ? 2 : 1;
    if (i > n) n -= 1;
  }
  memcpy(buf, s.data(), n);
  buf[n] = 0;
  return n;
}
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int max) { return LoadStringA(inst, id, buf, max); }

HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
  if (!inst) return (HICON)LoadImageA(nullptr, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
  return (HICON)LoadImageA(inst, name, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}
HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return LoadIconA(inst, name); }
