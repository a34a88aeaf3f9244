// The registry: one file-backed store per user. The whole store is kept in memory and
// rewritten (temporary file, fsync, rename) under a lock file on every change, reloaded
// when another process changed it. The keys Windows itself provides (the version key,
// the processor key) answer with facts of this system unless the store overrides them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "plat/kobject.h"
#include "plat/textconv.h"

// Keeps the registry as a map from folded key path to values and serves the Reg calls from it.
// Each call that touches the store locks Store::m; reads then call refresh and look up keys,
// writes pass a function to modify, which locks across processes, refreshes, applies the change
// and saves. A handle holds a path and access mask, not a pointer to a key, so a reload or a
// deletion cannot leave it dangling. values_of and subkeys_of add the built-in keys to what the
// store holds.
DWORD GetLastError();
void SetLastError(DWORD);

namespace plat {
std::string cpu_brand_string();  // sysinfo.cpp
DWORD cpu_mhz();                 // sysinfo.cpp
std::string os_pretty_name();    // sysinfo.cpp
DWORD os_install_time();         // sysinfo.cpp

// Worked out on each call from the environment. A relative XDG_CONFIG_HOME is ignored, and without
// a usable HOME the store goes under /tmp.
std::string registry_path() {
  std::string dir;
  const char* x = getenv("XDG_CONFIG_HOME");
  if (x && *x == '/') {
    dir = x;
  } else {
    const char* h = getenv("HOME");
    dir = std::string(h && *h ? h : "/tmp") + "/.config";
  }
  return dir + "/kwtr/registry";
}
}  // namespace plat

namespace {

// data holds the bytes as the caller gave them: for text this may or may not include the ending
// NUL, and copy_out deals with both.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};
struct Key {
  std::string path;  // as created, "HKEY_CURRENT_USER\\Software\\..."
  std::vector<Value> values;
};

// ASCII case folding that leaves the trail bytes of GBK characters alone.
std::string fold(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    // The trail byte of a GBK character can fall in the range A to Z, and adding 32 would turn it
    // into another character. The result has as many bytes as the input, which subkeys_of relies
    // on.
    if (plat::is_gbk_lead(c) && i + 1 < s.size()) {
      r += (char)c;
      r += s[++i];
    } else {
      r += (char)((c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
  }
  return r;
}
bool same_name(std::string_view a, std::string_view b) { return fold(a) == fold(b); }

// Null for anything but a predefined root, so callers also use it to tell roots from real handles.
const char* root_name(HKEY k) {
  switch ((uintptr_t)k) {
    case 0x80000000u: return "HKEY_CLASSES_ROOT";
    case 0x80000001u: return "HKEY_CURRENT_USER";
    case 0x80000002u: return "HKEY_LOCAL_MACHINE";
    case 0x80000003u: return "HKEY_USERS";
    case 0x80000005u: return "HKEY_CURRENT_CONFIG";
    default: return nullptr;
  }
}

// An open key. The value and enumeration calls look path up again and test sam for the right they
// need.
struct KeyHandle : plat::KObject {
  int kind() const override { return plat::KOBJ_REGKEY; }
  std::string path;  // display form
  REGSAM sam = KEY_ALL_ACCESS;
};

// Names and data are written as hex so that blanks and line ends in them cannot break the line
// format. Empty text becomes a dash, as load splits at blanks and would lose an empty field.
std::string hex(std::string_view s) {
  static const char* d = "0123456789abcdef";
  std::string r;
  r.reserve(s.size() * 2 + 1);
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r.empty() ? "-" : r;
}
// The reverse of hex: 4162 gives Ab. An odd length, an uppercase digit or any other character
// fails, and out may then hold a part.
bool unhex(std::string_view s, std::string& out) {
  out.clear();
  if (s == "-") return true;
  if (s.size() % 2) return false;
  auto v = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); i += 2) {
    int a = v(s[i]), b = v(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out += (char)(a * 16 + b);
  }
  return true;
}

class Store {
 public:
  // Callers hold m around refresh, modify and every use of keys; those two do not take it
  // themselves.
  std::recursive_mutex m;
  std::map<std::string, Key> keys;  // by folded path

  // Reloads when the file changed since we last read or wrote it.
  void refresh() {
    struct stat st;
    std::string p = plat::registry_path();
    if (p != path_) {
      path_ = p;
      stamp_ = {};
      keys.clear();
    }
    if (stat(p.c_str(), &st) != 0) {
      // A nonzero inode says a file was read or written before; now that it is gone, so are its
      // keys.
      if (stamp_.ino) keys.clear();
      stamp_ = {};
      return;
    }
    Stamp now{st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    if (now == stamp_) return;
    // stat comes before load: if the file is replaced in between, the stamp is the older one and
    // the next refresh reads again.
    load(p);
    stamp_ = now;
  }

  // Runs f under the cross-process lock with a fresh store, then saves. f returns an error code.
  template <class F>
  LONG modify(F&& f) {
    // f must not change keys before it returns an error, because only a failed save is rolled
    // back.
    std::string p = plat::registry_path();
    std::string dir = p.substr(0, p.rfind('/'));
    make_dirs(dir);
    int lk = open((dir + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lk < 0) return ERROR_CANTWRITE;
    // Waits for other processes. The refresh must come after it, or the change would be made on an
    // old copy and the save would undo theirs.
    flock(lk, LOCK_EX);
    refresh();
    // A full copy, kept so that memory still matches the file when the save fails.
    auto saved = keys;
    LONG r = f();
    if (r == ERROR_SUCCESS && !save(p)) {
      keys = std::move(saved);
      r = ERROR_CANTWRITE;
    }
    flock(lk, LOCK_UN);
    close(lk);
    return r;
  }

 private:
  // All zero means that no file has been seen; save replaces the file by rename, so inode and time
  // both help to show a change.
  struct Stamp {
    ino_t ino = 0;
    off_t size = 0;
    time_t sec = 0;
    long nsec = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::string path_;
  Stamp stamp_;

  // Makes each leading folder in turn: for /a/b first /a, then /a/b. Errors are ignored, since
  // existing folders give one too and a real failure shows when the lock file is opened.
  static void make_dirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
      if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  }

  void load(const std::string& p) {
    keys.clear();
    std::ifstream in(p, std::ios::binary);
    std::string line;
    Key* cur = nullptr;
    if (!std::getline(in, line) || line != "KWTRREG 1") return;
    while (std::getline(in, line)) {
      std::istringstream ls(line);
      std::string tag, a, b, c;
      ls >> tag;
      if (tag == "K") {
        ls >> a;
        std::string path;
        // names are C strings: a line whose name holds a NUL is dropped (the file is the user's)
        if (!unhex(a, path) || path.empty() || path.find('\0') != std::string::npos) {
          // Without this, the values after a bad key line would be added to the key before it.
          cur = nullptr;
          continue;
        }
        Key& k = keys[fold(path)];
        k.path = path;
        cur = &k;
      } else if (tag == "V" && cur) {
        ls >> a >> b >> c;
        Value v;
        char* end = nullptr;
        unsigned long t = strtoul(b.c_str(), &end, 10);
        // A value line with a malformed name, type or data is skipped alone; the key and its other
        // values stay.
        if (b.empty() || *end || !unhex(a, v.name) || !unhex(c, v.data)) continue;
        if (v.name.find('\0') != std::string::npos) continue;
        v.type = (DWORD)t;
        cur->values.push_back(std::move(v));
      }
    }
  }

  // Writes a K line for each key followed by its V lines. A value named A of type 4 with bytes 1 0
  // 0 0 becomes V 41 4 01000000.
  bool save(const std::string& p) {
    std::string out = "KWTRREG 1\n";
    for (auto& [f, k] : keys) {
      out += "K " + hex(k.path) + "\n";
      for (auto& v : k.values) out += "V " + hex(v.name) + " " + std::to_string(v.type) + " " + hex(v.data) + "\n";
    }
    std::string tmp = p + ".tmp." + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    size_t off = 0;
    while (off < out.size()) {
      ssize_t w = write(fd, out.data() + off, out.size() - off);
      if (w <= 0) {
        close(fd);
        unlink(tmp.c_str());
        return false;
      }
      off += (size_t)w;
    }
    // fsync goes before rename, so the final name does not come to stand for data that has not
    // reached the disk.
    if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), p.c_str()) != 0) {
      unlink(tmp.c_str());
      return false;
    }
    struct stat st;
    // Records our own write, so the next refresh does not read back what is already in keys.
    if (stat(p.c_str(), &st) == 0) stamp_ = Stamp{st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    return true;
  }
};

Store& store() {
  static Store* s = new Store;
  return *s;
}

// ---- what Windows itself provides
const char* kVersionKey = "hkey_local_machine\\software\\microsoft\\windows nt\\currentversion";
// Both paths are in lower case because they are compared with the output of fold. This one ends in
// a backslash and the digit 0, not in a NUL.
const char* kCpuKey = "hkey_local_machine\\hardware\\description\\system\\centralprocessor\\0";

Value sz(const char* name, const std::string& text) { return Value{name, REG_SZ, text + std::string(1, '\0')}; }
Value dword(const char* name, DWORD v) {
  std::string d(4, '\0');
  memcpy(d.data(), &v, 4);
  return Value{name, REG_DWORD, d};
}

std::optional<std::vector<Value>> system_values(const std::string& folded) {
  if (folded == kVersionKey) {
    return std::vector<Value>{sz("ProductName", plat::os_pretty_name()),
                              sz("CurrentVersion", "6.3"),
                              sz("CurrentBuild", "9600"),
                              sz("CurrentBuildNumber", "9600"),
                              dword("CurrentMajorVersionNumber", 10),
                              dword("CurrentMinorVersionNumber", 0),
                              sz("EditionID", "Professional"),
                              sz("InstallationType", "Client"),
                              dword("InstallDate", plat::os_install_time())};
  }
  if (folded == kCpuKey) {
    return std::vector<Value>{sz("ProcessorNameString", plat::cpu_brand_string()), dword("~MHz", plat::cpu_mhz())};
  }
  return std::nullopt;
}

// True for a built-in key and for its ancestors. The backslash test stops half names:
// hkey_local_machine\software matches, hkey_local_machine\soft does not.
bool system_key_exists(const std::string& folded) {
  for (const char* k : {kVersionKey, kCpuKey}) {
    std::string s = k;
    if (s == folded || (s.size() > folded.size() && s.compare(0, folded.size(), folded) == 0 && s[folded.size()] == '\\'))
      return true;
  }
  return false;
}

bool key_exists(Store& st, const std::string& folded) {
  if (folded.find('\\') == std::string::npos) return true;  // a root
  return st.keys.count(folded) || system_key_exists(folded);
}

// Values of a key: the store's, then Windows' own that the store does not override.
std::vector<Value> values_of(Store& st, const std::string& folded) {
  std::vector<Value> v;
  auto it = st.keys.find(folded);
  if (it != st.keys.end()) v = it->second.values;
  if (auto sys = system_values(folded)) {
    for (auto& s : *sys) {
      bool have = false;
      for (auto& x : v) have |= same_name(x.name, s.name);
      if (!have) v.push_back(s);
    }
  }
  return v;
}

// Immediate sub-key names of a key, in creation-independent (sorted) order.
std::vector<std::string> subkeys_of(Store& st, const std::string& folded) {
  std::vector<std::string> names;
  std::vector<std::string> seen;
  auto consider = [&](const std::string& fpath, const std::string& display) {
    // Lets through only paths below folded. For hkey_current_user\software, the path
    // hkey_current_user\software\a\b gives the name a, even if a has no entry of its own.
    if (fpath.size() <= folded.size() + 1 || fpath.compare(0, folded.size(), folded) != 0 || fpath[folded.size()] != '\\')
      return;
    size_t start = folded.size() + 1;
    size_t end = fpath.find('\\', start);
    std::string fname = fpath.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (auto& s : seen)
      if (s == fname) return;
    seen.push_back(fname);
    // The display form of that component, from the display path when it lines up.
    std::string dname = display.size() == fpath.size() ? display.substr(start, fname.size()) : fname;
    // dname is cut with offsets from the folded path, which works because fold keeps the byte
    // count. Built-in keys pass an empty display path and appear in lower case.
    names.push_back(dname);
  };
  for (auto& [f, k] : st.keys) consider(f, k.path);
  for (const char* s : {kVersionKey, kCpuKey}) consider(s, "");
  return names;
}

// Normalises a sub-key: separators collapsed, no trailing backslash.
bool clean_sub(const char* sub, std::string& out) {
  out.clear();
  if (!sub) return true;
  std::string s = sub;
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && (r.empty() || r.back() == '\\')) continue;
    r += s[i];
    if (plat::is_gbk_lead((unsigned char)s[i]) && i + 1 < s.size()) r += s[++i];
  }
  while (!r.empty() && r.back() == '\\') r.pop_back();
  out = r;
  return true;
}

// Resolves an open key to its display path (predefined roots included).
bool key_path(HKEY key, std::string& path, REGSAM* sam) {
  if (const char* r = root_name(key)) {
    path = r;
    if (sam) *sam = KEY_ALL_ACCESS;
    return true;
  }
  auto h = plat::kernel_handle_as<KeyHandle>((HANDLE)key);
  if (!h) return false;
  path = h->path;
  if (sam) *sam = h->sam;
  return true;
}

LONG new_handle(const std::string& path, REGSAM sam, PHKEY out) {
  auto h = std::make_shared<KeyHandle>();
  h->path = path;
  // A mask of zero is stored as all access; that includes one that held nothing but the WOW64 bits
  // the callers strip.
  h->sam = sam ? sam : KEY_ALL_ACCESS;
  HANDLE v = plat::kernel_handle_add(h);
  if (!v) return ERROR_NOT_ENOUGH_MEMORY;
  *out = (HKEY)v;
  return ERROR_SUCCESS;
}

std::string join(const std::string& base, const std::string& sub) { return sub.empty() ? base : base + "\\" + sub; }

// Follows the usual two-step use: without data only the needed size is given, with a short buffer
// the size and ERROR_MORE_DATA. Text stored as abc without a NUL asks for 4 bytes; a buffer of 3
// still gets the bare text, one of 4 gets the NUL as well.
void copy_out(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size, LONG& r) {
  if (type) *type = v.type;
  bool is_text = v.type == REG_SZ || v.type == REG_EXPAND_SZ || v.type == REG_MULTI_SZ;
  DWORD need = (DWORD)v.data.size();
  bool add_nul = is_text && (v.data.empty() || v.data.back() != '\0');
  if (!size) {
    r = data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    return;
  }
  if (!data) {
    *size = need + (add_nul ? 1 : 0);
    r = ERROR_SUCCESS;
    return;
  }
  if (*size < need) {
    *size = need + (add_nul ? 1 : 0);
    r = ERROR_MORE_DATA;
    return;
  }
  memcpy(data, v.data.data(), need);
  if (add_nul && *size > need) {
    data[need] = 0;
    ++need;
  }
  *size = need;
  r = ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD, REGSAM sam, PHKEY out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  std::string base, s;
  if (!key_path(key, base, nullptr)) return ERROR_INVALID_HANDLE;
  clean_sub(sub, s);
  std::string path = join(base, s);
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  st.refresh();
  if (!key_exists(st, fold(path))) return ERROR_FILE_NOT_FOUND;
  auto it = st.keys.find(fold(path));
  // Prefers the spelling held by the store, so the handle's path looks as it was created. The
  // WOW64 bits are removed, as there is a single view of the store.
  return new_handle(it != st.keys.end() ? it->second.path : path, sam & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY), out);
}
LSTATUS RegOpenKeyEx(HKEY key, LPCSTR sub, DWORD options, REGSAM sam, PHKEY out) {
  return RegOpenKeyExA(key, sub, options, sam, out);
}
LSTATUS RegOpenKeyA(HKEY key, LPCSTR sub, PHKEY out) { return RegOpenKeyExA(key, sub, 0, KEY_ALL_ACCESS, out); }
LSTATUS RegOpenKey(HKEY key, LPCSTR sub, PHKEY out) { return RegOpenKeyA(key, sub, out); }

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD, LPSTR, DWORD, REGSAM sam, LPSECURITY_ATTRIBUTES, PHKEY out,
                        LPDWORD disposition) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  // Tested on the raw text, because clean_sub would silently drop a leading backslash.
  if (sub && *sub == '\\') return ERROR_BAD_PATHNAME;
  std::string base, s;
  if (!key_path(key, base, nullptr)) return ERROR_INVALID_HANDLE;
  clean_sub(sub, s);
  std::string path = join(base, s);
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  st.refresh();
  bool existed = key_exists(st, fold(path));
  if (!existed) {
    LONG r = st.modify([&] {
      // Every missing ancestor becomes a key of its own.
      for (size_t i = base.size(); i <= path.size(); ++i) {
        // For HKEY_CURRENT_USER and A\B the parts are the root, then the path down to A, then the
        // one down to B. The root is passed over because it has no backslash and needs no entry.
        if (i == path.size() || path[i] == '\\') {
          std::string part = path.substr(0, i);
          std::string f = fold(part);
          if (f.find('\\') == std::string::npos) continue;
          if (!st.keys.count(f)) st.keys[f].path = part;
        }
      }
      return (LONG)ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  auto it = st.keys.find(fold(path));
  return new_handle(it != st.keys.end() ? it->second.path : path, sam & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY), out);
}
LSTATUS RegCreateKeyEx(HKEY key, LPCSTR sub, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                       LPSECURITY_ATTRIBUTES sa, PHKEY out, LPDWORD disposition) {
  return RegCreateKeyExA(key, sub, reserved, cls, options, sam, sa, out, disposition);
}
LSTATUS RegCreateKeyA(HKEY key, LPCSTR sub, PHKEY out) {
  return RegCreateKeyExA(key, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, out, nullptr);
}
LSTATUS RegCreateKey(HKEY key, LPCSTR sub, PHKEY out) { return RegCreateKeyA(key, sub, out); }

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::string path;
  REGSAM sam;
  if (!key_path(key, path, &sam)) return ERROR_INVALID_HANDLE;
  if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  st.refresh();
  std::string f = fold(path);
  if (!key_exists(st, f)) return ERROR_KEY_DELETED;
  // A null name means the unnamed value, stored under the empty name.
  std::string n = name ? name : "";
  for (auto& v : values_of(st, f)) {
    if (same_name(v.name, n)) {
      LONG r;
      copy_out(v, type, data, size, r);
      return r;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}
LSTATUS RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  return RegQueryValueExA(key, name, reserved, type, data, size);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::string path;
  REGSAM sam;
  if (!key_path(key, path, &sam)) return ERROR_INVALID_HANDLE;
  if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_NOACCESS;
  if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && size != 4) return ERROR_INVALID_PARAMETER;
  if (type == REG_QWORD && size != 8) return ERROR_INVALID_PARAMETER;
  // key_path gives roots all rights, so the access test above does not stop them.
  if (root_name(key)) return ERROR_INVALID_PARAMETER;  // no values on a root here
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  std::string f = fold(path);
  std::string n = name ? name : "";
  return st.modify([&]() -> LONG {
    if (!st.keys.count(f)) {
      // A built-in key gets a store entry at the first write; its built-in values still show,
      // except those set under the same name.
      if (!system_key_exists(f)) return ERROR_KEY_DELETED;
      st.keys[f].path = path;
    }
    Key& k = st.keys[f];
    Value nv{n, type, std::string((const char*)data, data ? size : 0)};
    for (auto& v : k.values) {
      if (same_name(v.name, n)) {
        v = nv;
        return ERROR_SUCCESS;
      }
    }
    k.values.push_back(std::move(nv));
    return ERROR_SUCCESS;
  });
}
LSTATUS RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExA(key, name, reserved, type, data, size);
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) {
  std::string path;
  REGSAM sam;
  if (!key_path(key, path, &sam)) return ERROR_INVALID_HANDLE;
  if (!(sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  std::string f = fold(path);
  std::string n = name ? name : "";
  return st.modify([&]() -> LONG {
    auto it = st.keys.find(f);
    // Built-in values are not in the store and so cannot be deleted; deleting a stored value that
    // covers one brings it back.
    if (it == st.keys.end()) return ERROR_FILE_NOT_FOUND;
    auto& vals = it->second.values;
    for (auto v = vals.begin(); v != vals.end(); ++v) {
      if (same_name(v->name, n)) {
        vals.erase(v);
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}
LSTATUS RegDeleteValue(HKEY key, LPCSTR name) { return RegDeleteValueA(key, name); }

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub) {
  std::string base, s;
  if (!key_path(key, base, nullptr)) return ERROR_INVALID_HANDLE;
  if (!sub || !*sub) return ERROR_INVALID_PARAMETER;
  clean_sub(sub, s);
  // A sub-key of backslashes alone cleans to nothing and would otherwise name the open key itself.
  if (s.empty()) return ERROR_INVALID_PARAMETER;
  std::string f = fold(join(base, s));
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  return st.modify([&]() -> LONG {
    // A built-in key without a store entry is there but cannot be removed, hence denied and not
    // missing.
    if (!st.keys.count(f)) return system_key_exists(f) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    // Built-in children count too, so a stored ancestor of a built-in key stays.
    if (!subkeys_of(st, f).empty()) return ERROR_ACCESS_DENIED;  // sub-keys must go first
    st.keys.erase(f);
    return ERROR_SUCCESS;
  });
}
LSTATUS RegDeleteKey(HKEY key, LPCSTR sub) { return RegDeleteKeyA(key, sub); }

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD, LPSTR cls, LPDWORD cls_len,
                      PFILETIME last_write) {
  std::string path;
  REGSAM sam;
  if (!key_path(key, path, &sam)) return ERROR_INVALID_HANDLE;
  if (!name || !name_len) return ERROR_INVALID_PARAMETER;
  if (!(sam & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  st.refresh();
  // The list is built anew for each call, so index refers to the state at this moment: after a
  // deletion the later names move down by one.
  auto subs = subkeys_of(st, fold(path));
  if (index >= subs.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& n = subs[index];
  // On entry name_len counts the NUL, on return it does not: Run needs 4 and gives back 3.
  if (*name_len < n.size() + 1) return ERROR_MORE_DATA;
  memcpy(name, n.c_str(), n.size() + 1);
  *name_len = (DWORD)n.size();
  if (cls && cls_len && *cls_len) *cls = 0;
  if (cls_len) *cls_len = 0;
  if (last_write) memset(last_write, 0, sizeof(*last_write));
  return ERROR_SUCCESS;
}
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD reserved, LPSTR cls,
                     LPDWORD cls_len, PFILETIME last_write) {
  return RegEnumKeyExA(key, index, name, name_len, reserved, cls, cls_len, last_write);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  std::string path;
  REGSAM sam;
  if (!key_path(key, path, &sam)) return ERROR_INVALID_HANDLE;
  if (!name || !name_len) return ERROR_INVALID_PARAMETER;
  if (!(sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  Store& st = store();
  std::lock_guard<std::recursive_mutex> lk(st.m);
  st.refresh();
  auto vals = values_of(st, fold(path));
  if (index >= vals.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = vals[index];
  if (*name_len < v.name.size() + 1) return ERROR_MORE_DATA;
  memcpy(name, v.name.c_str(), v.name.size() + 1);
  *name_len = (DWORD)v.name.size();
  LONG r;
  // The name has been handed out by now, even if the data turns out not to fit.
  copy_out(v, type, data, size, r);
  return r;
}
LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD name_len, LPDWORD reserved, LPDWORD type,
                     LPBYTE data, LPDWORD size) {
  return RegEnumValueA(key, index, name, name_len, reserved, type, data, size);
}

LSTATUS RegCloseKey(HKEY key) {
  if (root_name(key)) return ERROR_SUCCESS;
  // Checks the kind first, so that a handle of another kind is not removed by this call.
  if (!plat::kernel_handle_as<KeyHandle>((HANDLE)key)) return ERROR_INVALID_HANDLE;
  plat::kernel_handles().remove(plat::handle_value(key));
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key) {
  std::string path;
  // Nothing to write: modify has already synced each change to disk before it returned success.
  // Just the handle is checked.
  return key_path(key, path, nullptr) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
