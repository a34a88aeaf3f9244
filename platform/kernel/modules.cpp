/*
 * Answers the Windows module calls (load, free, look up, name) from the ELF dynamic loader. A
 * module is a ModuleInfo held both in a handle table, whose values become the HMODULEs, and in a
 * list searched by base, path or Windows name. Real shared objects enter through add_locked,
 * either when loaded or when a lookup comes across one the process already has. System libraries
 * have entries without a file, and their functions come from a table filled by
 * register_system_export.
 */
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "kernel1.h"
#include "plat/kobject.h"
#include "plat/module.h"
#include "plat/textconv.h"

namespace plat {
namespace {

// Not recursive. main_module locks it, and so do module_info for a null handle and
// module_for_address, so none of these may be called while it is held.
std::mutex g_mod_mutex;
// Allocated once and never deleted, so module calls made from destructors at exit still find it.
HandleTable<ModuleInfo>& mod_table() {
  static auto* t = new HandleTable<ModuleInfo>;
  return *t;
}
std::vector<std::shared_ptr<ModuleInfo>>& mod_list() {  // guarded by g_mod_mutex
  static auto* v = new std::vector<std::shared_ptr<ModuleInfo>>;
  return *v;
}

std::string exe_path() {
  char buf[PATH_MAX];
  // readlink writes no NUL, so one byte of the buffer is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  buf[n] = 0;
  return buf;
}

std::string file_name(const std::string& p) {
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// Resolves symbolic links so that one file reached by two paths gets one entry. A path that cannot
// be resolved is returned unchanged.
std::string canonical(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// Registers a module (g_mod_mutex held); returns the existing one for the same file.
std::shared_ptr<ModuleInfo> add_locked(const std::string& host, uintptr_t base, void* dl, bool is_main) {
  std::string canon = canonical(host);
  // A zero base or an empty path counts as unknown and matches nothing; otherwise unrelated
  // entries lacking the same detail could be taken for this module. On a match dl and is_main are
  // ignored, so the caller still has to settle what becomes of its own dl reference.
  for (auto& m : mod_list())
    if ((base && m->base == base) || (!canon.empty() && m->host_path == canon)) {
      if (!m->base) m->base = base;
      return m;
    }
  auto m = std::make_shared<ModuleInfo>();
  m->host_path = canon;
  m->win_name = windows_module_name(file_name(canon));
  m->base = base;
  m->dl = dl;
  m->is_main = is_main;
  uint32_t v = mod_table().add(m);
  m->handle = (HMODULE)(uintptr_t)v;
  mod_list().push_back(m);
  return m;
}

// ---- system libraries by name

const char* const kSystemLibraries[] = {
    "kernel32", "user32", "gdi32", "shell32", "advapi32", "ole32", "oleaut32", "comctl32", "comdlg32", "wininet",
    "shlwapi", "psapi", "ws2_32", "winmm", "version", "gdiplus", "riched20", "msftedit", "dbghelp", "iphlpapi",
    "netapi32", "imm32", "crypt32", "winspool", "ntdll", "uxtheme"};

std::mutex g_export_mutex;
std::vector<std::pair<std::string, void*>>& export_table() {  // "lib!name" -> function; guarded by g_export_mutex
  static auto* v = new std::vector<std::pair<std::string, void*>>;
  return *v;
}

// "user32" for "USER32", "user32.dll", "C:\Windows\System32\User32.DLL"; empty for other names.
std::string system_library(const std::string& name) {
  std::string base = name;
  size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) {
    // Another folder means another file: "D:\\app\\version.dll" yields an empty result here and is
    // then loaded as an ordinary library.
    std::string dir = base.substr(0, slash);
    for (auto& c : dir) c = (char)tolower((unsigned char)c);
    if (dir != "c:\\windows\\system32" && dir != "c:\\windows\\syswow64" && dir != "c:\\windows") return std::string();
    base = base.substr(slash + 1);
  }
  for (auto& c : base) c = (char)tolower((unsigned char)c);
  // The length test leaves a bare ".dll" alone. With ".drv" accepted too, "WINSPOOL.DRV" becomes
  // "winspool".
  if (base.size() > 4 && (base.compare(base.size() - 4, 4, ".dll") == 0 || base.compare(base.size() - 4, 4, ".drv") == 0))
    base.resize(base.size() - 4);
  for (const char* lib : kSystemLibraries)
    if (base == lib) return base;
  return std::string();
}

// The module entry of a system library (g_mod_mutex held), made on first use.
std::shared_ptr<ModuleInfo> system_module_locked(const std::string& lib) {
  // is_system is compared as well as the name, so a program's own version.dll loaded from its
  // folder is not mistaken for the built-in one.
  std::string win = lib + ".dll";
  for (auto& m : mod_list())
    if (m->is_system && m->win_name == win) return m;
  auto m = std::make_shared<ModuleInfo>();
  m->win_name = win;
  m->is_system = true;
  uint32_t v = mod_table().add(m);
  m->handle = (HMODULE)(uintptr_t)v;
  mod_list().push_back(m);
  return m;
}

// Expects a win_name ending in ".dll", as system_module_locked builds it: "user32.dll" and
// "MessageBoxA" give the key "user32!MessageBoxA". The match is case-sensitive, and the earliest
// registration wins if a key occurs twice.
void* system_export(const std::string& win_name, const char* name) {
  std::string key = win_name.substr(0, win_name.size() - 4) + "!" + name;
  std::lock_guard<std::mutex> lk(g_export_mutex);
  for (auto& [k, fn] : export_table())
    if (k == key) return fn;
  return nullptr;
}

// Passed through dl_iterate_phdr: addr is the question, the other fields are the answer and count
// only when found is true.
struct PhdrHit {
  uintptr_t addr;
  uintptr_t base = 0;
  std::string name;
  bool found = false;
};

int phdr_cb(struct dl_phdr_info* info, size_t, void* data) {
  auto* hit = static_cast<PhdrHit*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    // The range is half-open: a segment at 0x7000 of size 0x1000 covers 0x7000 to 0x7fff. p_memsz
    // rather than p_filesz is used so that addresses in zero-initialised data, which has no bytes
    // in the file, are found too.
    if (hit->addr >= start && hit->addr < start + ph.p_memsz) {
      hit->base = info->dlpi_addr;
      hit->name = info->dlpi_name ? info->dlpi_name : "";
      hit->found = true;
      return 1;
    }
  }
  return 0;
}

// The base of the main program's image.
uintptr_t main_base() {
  struct Cb {
    static int f(struct dl_phdr_info* info, size_t, void* data) {
      *static_cast<uintptr_t*>(data) = info->dlpi_addr;
      return 1;  // the first entry is the program
    }
  };
  // Zero is also a valid answer: a program linked at a fixed address has a load offset of 0.
  uintptr_t b = 0;
  dl_iterate_phdr(Cb::f, &b);
  return b;
}

// Finds a loaded shared object whose Windows name is win_name (case-insensitive).
bool find_loaded(const std::string& win_name, std::string& host, uintptr_t& base) {
  struct Ctx {
    const std::string* want;
    std::string host;
    uintptr_t base = 0;
    bool found = false;
  } ctx{&win_name};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) -> int {
        auto* c = static_cast<Ctx*>(data);
        // The main program is listed with an empty name, so it is not found here; GetModuleHandleA
        // compares its name separately.
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        std::string n = file_name(info->dlpi_name);
        // Both spellings are accepted: "libz.so.1" is found as "z.dll" and under its own file
        // name.
        if (gbk_iequal(windows_module_name(n), *c->want) || gbk_iequal(n, *c->want)) {
          c->host = info->dlpi_name;
          c->base = info->dlpi_addr;
          c->found = true;
          return 1;
        }
        return 0;
      },
      &ctx);
  if (!ctx.found) return false;
  host = ctx.host;
  base = ctx.base;
  return true;
}

// Where LoadLibrary looks for a bare name: the program's folder, then the current one.
std::string search_library(const std::string& name) {
  bool has_dir = name.find_first_of("\\/:") != std::string::npos;
  // A name with a folder or drive is only translated. Neither an extension nor an existence check
  // is added, so a missing file shows up as a dlopen failure.
  if (has_dir) return to_host_path(name, true);
  std::string dll = name;
  // A dot anywhere counts as an extension: "plugin" becomes "plugin.dll", while "libz.so.1" stays
  // as it is.
  bool has_ext = false;
  for (const char* p = name.c_str(); *p; p = gbk_next(p))
    if (*p == '.') has_ext = true;
  if (!has_ext) dll += ".dll";  // LoadLibrary appends ".dll" to a name without extension
  std::string exe = exe_path();
  std::vector<std::string> dirs;
  if (!exe.empty()) dirs.push_back(to_windows_path(exe.substr(0, exe.find_last_of('/'))));
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) dirs.push_back(to_windows_path(cwd));
  for (auto& d : dirs) {
    std::string h = to_host_path(d + "\\" + dll, true);
    struct stat st;
    if (stat(h.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return h;
  }
  return std::string();
}

}  // namespace

// The library must be spelled as in kSystemLibraries, in lower case without ".dll", because
// system_export compares the whole key exactly.
void register_system_export(const char* library, const char* name, void* fn) {
  std::lock_guard<std::mutex> lk(g_export_mutex);
  export_table().emplace_back(std::string(library) + "!" + name, fn);
}

// Turns a bare UTF-8 file name into a GBK Windows name: "libfoo.so" and "libfoo.so.1" give
// "foo.dll", "KWTR" gives "KWTR.exe", and other names with a dot keep their form. The prefix is
// dropped only if something remains, so "lib.so" gives "lib.dll".
std::string windows_module_name(const std::string& host_name) {
  std::string n = host_name;
  auto ends = [&](const char* s) {
    size_t k = strlen(s);
    return n.size() > k && n.compare(n.size() - k, k, s) == 0;
  };
  if (ends(".so")) {
    n.resize(n.size() - 3);
    if (n.rfind("lib", 0) == 0 && n.size() > 3) n.erase(0, 3);
    return utf8_to_gbk(n + ".dll");
  }
  size_t so = n.find(".so.");
  if (so != std::string::npos) {  // libfoo.so.1
    n.resize(so);
    if (n.rfind("lib", 0) == 0 && n.size() > 3) n.erase(0, 3);
    return utf8_to_gbk(n + ".dll");
  }
  if (n.find('.') == std::string::npos) return utf8_to_gbk(n + ".exe");
  return utf8_to_gbk(n);
}

// The entry is made on the first call, without a dl handle; GetProcAddress opens one when it first
// needs it.
std::shared_ptr<ModuleInfo> main_module() {
  std::lock_guard<std::mutex> lk(g_mod_mutex);
  for (auto& m : mod_list())
    if (m->is_main) return m;
  return add_locked(exe_path(), main_base(), nullptr, true);
}

std::shared_ptr<ModuleInfo> module_info(HMODULE h) {
  if (!h) return main_module();
  uintptr_t raw = (uintptr_t)h;
  // Handles are 32-bit table values. A wider value is refused before the cast, since its low half
  // could happen to name a live entry.
  if (raw > 0xFFFFFFFFu) return nullptr;
  return mod_table().get((uint32_t)raw);
}

std::shared_ptr<ModuleInfo> module_for_address(const void* addr) {
  PhdrHit hit{(uintptr_t)addr};
  // The walk ends before g_mod_mutex is taken. GetProcAddress calls into the loader with that
  // mutex held, so locking it inside the callback would reverse the order and could deadlock.
  dl_iterate_phdr(phdr_cb, &hit);
  if (!hit.found) return nullptr;
  if (hit.name.empty() || hit.base == main_base()) return main_module();
  std::lock_guard<std::mutex> lk(g_mod_mutex);
  return add_locked(hit.name, hit.base, nullptr, false);
}

void for_each_module(void (*f)(const std::shared_ptr<ModuleInfo>&, void*), void* ctx) {
  // The callbacks run on a copy without the lock, so they may call module functions themselves.
  // The shared pointers keep each record alive, though a module may have been freed since the copy
  // was made.
  std::vector<std::shared_ptr<ModuleInfo>> snap;
  {
    std::lock_guard<std::mutex> lk(g_mod_mutex);
    snap = mod_list();
  }
  for (auto& m : snap) f(m, ctx);
}

}  // namespace plat

using namespace plat;

HMODULE LoadLibraryExA(LPCSTR name, HANDLE, DWORD flags) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string sys = system_library(name);
  if (!sys.empty()) {
    std::lock_guard<std::mutex> lk(g_mod_mutex);
    SetLastError(NO_ERROR);
    return system_module_locked(sys)->handle;
  }
  std::string host = search_library(name);
  void* dl = nullptr;
  if (!host.empty()) {
    // Opened before g_mod_mutex is taken: the library's constructors run inside dlopen and may
    // call GetModuleHandle, which locks it.
    dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else if (std::string(name).find_first_of("\\/:") == std::string::npos) {
    // a bare name not in our folders: the system's libraries ("libz.so.1", or a
    // library already in the process)
    std::string h;
    uintptr_t base;
    if (find_loaded(name, h, base)) {
      host = h;
      // RTLD_NOLOAD takes a reference to the copy already in the process and fails if it has gone
      // since the search.
      dl = dlopen(h.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    } else {
      dl = dlopen(gbk_to_utf8(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
  }
  if (!dl) {
    const char* err = dlerror();
    // Tells a file that is no loadable image from one that is absent. A missing dependency matches
    // none of these texts and is reported as module not found.
    bool bad_format = err && (strstr(err, "invalid ELF header") || strstr(err, "file too short") || strstr(err, "wrong ELF class"));
    SetLastError(bad_format ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // the image base, for the address lookups
  struct link_map* lm = nullptr;
  uintptr_t base = 0;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm) {
    // The same load offset that dl_iterate_phdr reports, so add_locked recognises a module first
    // entered by an address lookup.
    base = lm->l_addr;
    if (host.empty() && lm->l_name) host = lm->l_name;
  }
  std::lock_guard<std::mutex> lk(g_mod_mutex);
  auto m = add_locked(host, base, dl, false);
  if (m->dl && m->dl != dl) dlclose(dl);  // already registered with its own reference
  else m->dl = dl;
  // Counts successful loads only. Handle and address lookups leave it alone, so FreeLibrary does
  // not unload a module known only through them.
  ++m->load_count;
  SetLastError(NO_ERROR);
  return m->handle;
}
HMODULE LoadLibraryEx(LPCSTR name, HANDLE reserved, DWORD flags) { return LoadLibraryExA(name, reserved, flags); }
HMODULE LoadLibraryA(LPCSTR name) { return LoadLibraryExA(name, nullptr, 0); }
HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }

BOOL FreeLibrary(HMODULE module) {
  auto m = module_info(module);
  // module_info turns null into the main program, so a null handle needs its own test.
  if (!m || !module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(g_mod_mutex);
  if (m->is_main || m->is_system || m->load_count <= 0) return TRUE;  // modules we did not load stay
  if (--m->load_count == 0 && m->dl) {
    void* dl = m->dl;
    // Another thread may still hold this record. With dl cleared, its GetProcAddress asks the
    // loader again instead of using a closed handle.
    m->dl = nullptr;
    auto& v = mod_list();
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == m) {
        v.erase(v.begin() + (long)i);
        break;
      }
    mod_table().remove((uint32_t)(uintptr_t)m->handle);
    dlclose(dl);
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  auto m = module_info(module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!name || IS_INTRESOURCE(name)) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // ordinals are not supported
    return nullptr;
  }
  if (m->is_system) {
    void* fn = system_export(m->win_name, name);
    if (!fn) SetLastError(ERROR_PROC_NOT_FOUND);
    return (FARPROC)fn;
  }
  void* dl;
  {
    std::lock_guard<std::mutex> lk(g_mod_mutex);
    // Entries made by lookups have no dl yet. RTLD_NOLOAD keeps a symbol query from loading a
    // library that is no longer there.
    if (!m->dl) m->dl = m->is_main ? dlopen(nullptr, RTLD_NOW) : dlopen(m->host_path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    dl = m->dl;
  }
  if (!dl) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  dlerror();
  void* p = dlsym(dl, name);
  if (!p) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // only symbols of this very module (dlsym also searches its dependencies)
  Dl_info info;
  // The main program is exempt because its handle searches the global scope, including libraries
  // it was linked with. For others a differing base is only a hint, as dli_fbase is the first
  // mapped address and m->base the load offset; module_for_address decides.
  if (!m->is_main && dladdr(p, &info) && (uintptr_t)info.dli_fbase != m->base && m->base) {
    // Asking foo.dll for "malloc" ends here: dlsym finds it in the C library, whose entry is not
    // m.
    auto owner = module_for_address(p);
    if (owner && owner != m) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
  }
  return (FARPROC)p;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return main_module()->handle;
  std::string sys = system_library(name);
  if (!sys.empty()) {  // the system libraries are always loaded
    std::lock_guard<std::mutex> lk(g_mod_mutex);
    return system_module_locked(sys)->handle;
  }
  std::string want = name;
  bool has_dir = want.find_first_of("\\/:") != std::string::npos;
  std::string base_name = want;
  // Only the file name is compared from here on, so the folder given does not affect which loaded
  // module is found.
  if (has_dir) base_name = PathFindFileNameA(want.c_str());
  bool has_ext = false;
  for (const char* p = base_name.c_str(); *p; p = gbk_next(p))
    if (*p == '.') has_ext = true;
  if (!has_ext) base_name += ".dll";
  auto main = main_module();
  if (gbk_iequal(main->win_name, base_name)) return main->handle;
  {
    std::lock_guard<std::mutex> lk(g_mod_mutex);
    for (auto& m : mod_list())
      if (gbk_iequal(m->win_name, base_name)) return m->handle;
  }
  std::string host;
  uintptr_t base;
  // Libraries the loader brought in by itself, such as those the program is linked with, may have
  // no entry yet and get one here.
  if (find_loaded(base_name, host, base)) {
    std::lock_guard<std::mutex> lk(g_mod_mutex);
    return add_locked(host, base, nullptr, false)->handle;
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }

BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  // With this flag name is an address inside the module, not text, and must not be read as a
  // string.
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    auto m = module_for_address(name);
    if (!m) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    *module = m->handle;
    return TRUE;
  }
  HMODULE h = GetModuleHandleA(name);
  if (!h) return FALSE;
  *module = h;
  return TRUE;
}
BOOL GetModuleHandleEx(DWORD flags, LPCSTR name, HMODULE* module) { return GetModuleHandleExA(flags, name, module); }

DWORD GetModuleFileNameA(HMODULE module, LPSTR buf, DWORD size) {
  auto m = module_info(module);
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string w = m->is_system ? "C:\\windows\\system32\\" + m->win_name : to_windows_path(m->host_path);
  // the Windows name of the file: "...\\KWTR.exe", "...\\ZYTools.dll"
  size_t slash = w.find_last_of('\\');
  // The host file's name gives way to the Windows one, so ".../libfoo.so" ends in "foo.dll".
  // Without a backslash slash + 1 wraps to 0 and only the name remains.
  w = w.substr(0, slash + 1) + m->win_name;
  // A 10-character path with size 11 fits and returns 10. With size 10 it is cut to 9 characters
  // plus NUL and also returns 10, so only the last error tells the two apart.
  if (w.size() + 1 > size) {
    memcpy(buf, w.data(), size - 1);
    buf[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(buf, w.c_str(), w.size() + 1);
  SetLastError(NO_ERROR);
  return (DWORD)w.size();
}
DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size) { return GetModuleFileNameA(module, buf, size); }
