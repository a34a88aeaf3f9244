// INI profile functions with the Windows rules, over a parsed-file cache.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel1.h"

using namespace plat;

namespace {

// Reads and writes INI text through one parsed form: lines plus an index of sections and keys
// built from them. A read turns the profile name into a host path, compares the file's stat data
// with the cache and parses again on a difference, then copies names or values into the caller's
// buffer. A write skips the cache, edits the lines of a private copy under g_write_mutex, replaces
// the file by rename and drops the cache entry. Cached files are shared as const pointers, so a
// reader can go on using one after it leaves the cache.
struct IniKey {
  std::string name;   // trimmed
  std::string value;  // trimmed, quotes kept
  bool has_eq = false;
  size_t line = 0;
};
struct IniSection {
  std::string name;
  size_t header_line = 0;
  size_t last_line = 0;  // the last key line (header_line when none)
  std::vector<IniKey> keys;
  std::unordered_map<std::string, size_t> index;  // folded name -> first key
};
// The lines are what gets saved; sections and index are derived from them by index_lines. Lines
// hold no line ending, and save adds the one chosen by crlf.
struct IniFile {
  std::vector<std::string> lines;
  bool crlf = true;
  std::vector<IniSection> sections;
  std::unordered_map<std::string, size_t> index;  // folded name -> first section

  // The result points into sections, so it is valid only while this IniFile lives and is not
  // indexed again. With two sections of the same name the first one answers.
  const IniSection* find(std::string_view name) const {
    auto it = index.find(gbk_fold(name));
    return it == index.end() ? nullptr : &sections[it->second];
  }
  const IniKey* find_key(const IniSection& s, std::string_view key) const {
    auto it = s.index.find(gbk_fold(key));
    return it == s.index.end() ? nullptr : &s.keys[it->second];
  }
};

inline bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A line's text ends at a NUL byte (names and values are C strings); the bytes after it
// stay in the file.
std::string_view text_of(const std::string& line) {
  std::string_view v(line);
  size_t z = v.find('\0');
  return z == std::string_view::npos ? v : v.substr(0, z);
}

// Rebuilds sections and index from lines in one pass. Call it after an edit to lines before the
// indexes are used again.
void index_lines(IniFile& f) {
  f.sections.clear();
  f.index.clear();
  IniSection* cur = nullptr;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    std::string_view l = trim(text_of(f.lines[i]));
    // Only a semicolon starts a comment; a line that starts with # is taken as a key.
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '[') {
      std::string_view name = l.substr(1);
      // The last bracket ends the name, so [a]b] is section a]b; without a closing bracket the
      // rest of the line is the name.
      size_t close = name.rfind(']');
      if (close != std::string_view::npos) name = name.substr(0, close);
      f.sections.emplace_back();
      cur = &f.sections.back();
      cur->name = std::string(trim(name));
      cur->header_line = cur->last_line = i;
      // emplace leaves an existing entry alone, which makes the first of several equal names the
      // one that is found. A later copy stays in sections and is still listed.
      f.index.emplace(gbk_fold(cur->name), f.sections.size() - 1);
      continue;
    }
    if (!cur) continue;  // lines before the first section belong to none
    IniKey k;
    // The first equals sign splits the line: a=b=c gives name a and value b=c.
    size_t eq = l.find('=');
    if (eq == std::string_view::npos) {
      k.name = std::string(l);
    } else {
      k.name = std::string(trim(l.substr(0, eq)));
      k.value = std::string(trim(l.substr(eq + 1)));
      k.has_eq = true;
    }
    k.line = i;
    // Comments and blank lines do not move last_line, so a new key goes in right after the last
    // key and before the blank lines that part two sections.
    cur->last_line = i;
    cur->index.emplace(gbk_fold(k.name), cur->keys.size());
    cur->keys.push_back(std::move(k));
  }
}

// Splits at line feeds and strips one carriage return before each. A final line feed adds no empty
// line: both "a\n" and "a" give one line.
std::shared_ptr<IniFile> parse(const std::string& data) {
  auto f = std::make_shared<IniFile>();
  size_t start = 0;
  bool any_crlf = false, any_lf = false;
  while (start < data.size()) {
    size_t nl = data.find('\n', start);
    size_t end = nl == std::string::npos ? data.size() : nl;
    size_t e = end;
    if (e > start && data[e - 1] == '\r') {
      --e;
      any_crlf = true;
    } else if (nl != std::string::npos) {
      any_lf = true;
    }
    f->lines.emplace_back(data, start, e - start);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // A file with mixed line ends is saved with CRLF throughout, and so is one with no line end at
  // all; plain LF stays only when no CRLF was seen.
  f->crlf = any_crlf || !any_lf;
  index_lines(*f);
  return f;
}

// The Windows path of a profile: a bare name lives in the Windows directory.
std::string profile_win(const char* file) {
  std::string w = file;
  if (w.find_first_of("\\/:") == std::string::npos) w = "C:\\windows\\" + w;
  return w;
}
std::string profile_host(const char* file) { return to_host_path(profile_win(file)); }

// Resolved host paths of absolute profile names, so that a cached read costs one stat;
// a name whose file has gone is resolved again.
std::mutex g_names_mutex;
std::unordered_map<std::string, std::string>& resolved_names() {
  static auto* m = new std::unordered_map<std::string, std::string>;
  return *m;
}
bool cached_host(const std::string& win, std::string& host) {
  std::lock_guard<std::mutex> lk(g_names_mutex);
  auto it = resolved_names().find(win);
  if (it == resolved_names().end()) return false;
  host = it->second;
  return true;
}
void remember_host(const std::string& win, const std::string& host) {
  if (win.size() < 3 || win[1] != ':' || (win[2] != '\\' && win[2] != '/')) return;  // relative names follow the current folder
  std::lock_guard<std::mutex> lk(g_names_mutex);
  if (resolved_names().size() > 1024) resolved_names().clear();
  resolved_names()[win] = host;
}

struct CacheEntry {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtim = {}, ctim = {};
  std::shared_ptr<const IniFile> ini;
};
std::mutex g_cache_mutex;
std::unordered_map<std::string, CacheEntry>& cache() {
  static auto* c = new std::unordered_map<std::string, CacheEntry>;
  return *c;
}
std::mutex g_write_mutex;  // one writer at a time in the process

bool same_stamp(const CacheEntry& e, const struct stat& st) {
  return e.dev == st.st_dev && e.ino == st.st_ino && e.size == st.st_size && e.mtim.tv_sec == st.st_mtim.tv_sec &&
         e.mtim.tv_nsec == st.st_mtim.tv_nsec && e.ctim.tv_sec == st.st_ctim.tv_sec && e.ctim.tv_nsec == st.st_ctim.tv_nsec;
}

bool read_all(const std::string& host, std::string& out, struct stat& st) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return false;
  }
  out.clear();
  out.reserve((size_t)st.st_size);
  char buf[65536];
  for (;;) {
    ssize_t r = read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    out.append(buf, (size_t)r);
  }
  close(fd);
  return true;
}

// The parsed file (null when it cannot be read; last error set).
std::shared_ptr<const IniFile> load_host(const std::string& host, const struct stat& st);
std::shared_ptr<const IniFile> load(const char* file) {
  std::string win = profile_win(file), host;
  struct stat st;
  if (!cached_host(win, host) || stat(host.c_str(), &st) != 0) {
    host = to_host_path(win);
    if (stat(host.c_str(), &st) != 0) {
      error_from_errno(errno, host);
      return nullptr;
    }
    remember_host(win, host);
  }
  return load_host(host, st);
}
// Reading and parsing happen outside the lock, so a slow file does not hold up readers of other
// files.
std::shared_ptr<const IniFile> load_host(const std::string& host, const struct stat& st) {
  {
    std::lock_guard<std::mutex> lk(g_cache_mutex);
    auto it = cache().find(host);
    if (it != cache().end() && same_stamp(it->second, st)) return it->second.ini;
  }
  std::string data;
  struct stat fst;
  if (!read_all(host, data, fst)) {
    error_from_errno(errno, host);
    return nullptr;
  }
  std::shared_ptr<const IniFile> ini = parse(data);
  CacheEntry e;
  // The stamp is taken from the descriptor that was read, not from st, because the file may have
  // been replaced between the two.
  e.dev = fst.st_dev;
  e.ino = fst.st_ino;
  e.size = fst.st_size;
  e.mtim = fst.st_mtim;
  e.ctim = fst.st_ctim;
  e.ini = ini;
  // keep it only when the file did not change while it was read
  if ((off_t)data.size() == fst.st_size) {
    std::lock_guard<std::mutex> lk(g_cache_mutex);
    if (cache().size() > 256) cache().clear();
    cache()[host] = std::move(e);
  }
  return ini;
}

// Copies a single text: at most size - 1 bytes (a GBK character is not cut), NUL ended.
DWORD copy_value(std::string_view v, char* buf, DWORD size) {
  if (size == 0) return 0;
  size_t n = v.size();
  // Only a text that is too long is walked by characters. With size 4 and the text ab plus one
  // two-byte character, a and b fit, the third step would reach 4 > 3, and 2 bytes are copied.
  if (n > size - 1) {
    n = 0;
    while (n < v.size()) {
      size_t step = (is_gbk_lead((unsigned char)v[n]) && n + 1 < v.size()) ? 2 : 1;
      if (n + step > size - 1) break;
      n += step;
    }
  }
  memcpy(buf, v.data(), n);
  buf[n] = 0;
  return (DWORD)n;
}

// Copies a list of texts, each NUL ended, with a final NUL. When it does not fit the
// buffer is filled, ends with two NULs and size - 2 is returned.
DWORD copy_list(const std::vector<std::string_view>& items, char* buf, DWORD size) {
  if (size == 0) return 0;
  if (size == 1) {
    buf[0] = 0;
    return 0;
  }
  size_t pos = 0;
  for (auto& s : items) {
    // One byte is held back for the final NUL. With size 8, ab and cd take 3 bytes each, pos ends
    // at 6, buf[6] gets the final NUL and 6 is returned.
    if (pos + s.size() + 1 > (size_t)size - 1) {
      size_t room = size - 2 - pos;
      memcpy(buf + pos, s.data(), std::min(room, s.size()));
      buf[size - 2] = 0;
      buf[size - 1] = 0;
      return size - 2;
    }
    memcpy(buf + pos, s.data(), s.size());
    pos += s.size();
    buf[pos++] = 0;
  }
  buf[pos] = 0;
  if (pos == 0) buf[1] = 0;
  return (DWORD)pos;
}

// Takes off one matching pair of quotes, so blanks inside them survive. A lone quote mark or a
// mixed pair is kept.
std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

std::string trimmed_default(const char* def) {
  std::string d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

// ---- writing -------------------------------------------------------------------------------
bool save(const std::string& host_in, const IniFile& f) {
  std::string host = host_in;
  char real[PATH_MAX];
  struct stat lst;
  // rename would replace a symbolic link itself, so the link is followed first and its target gets
  // the new text.
  if (lstat(host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && realpath(host.c_str(), real)) host = real;
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  // The rename needs write access to the folder, not to the file, so a read-only file would be
  // replaced without this check. Root is let through.
  if (exists && (!S_ISREG(st.st_mode) || (!(st.st_mode & S_IWUSR) && getuid() != 0))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (exists) {
    if (DWORD e = share_check_write(host)) {
      SetLastError(e);
      return false;
    }
  }
  std::string data;
  const char* eol = f.crlf ? "\r\n" : "\n";
  for (auto& l : f.lines) {
    data += l;
    data += eol;
  }
  size_t slash = host.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  std::string tmpl = dir + "/." + name + ".XXXXXX";
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back(0);
  int fd = mkstemp(t.data());
  if (fd < 0) {
    error_from_errno(errno == ENOENT ? ENOTDIR : errno);
    return false;
  }
  bool ok = true;
  for (size_t off = 0; off < data.size();) {
    ssize_t w = write(fd, data.data() + off, data.size() - off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      error_from_errno(errno);
      break;
    }
    off += (size_t)w;
  }
  // mkstemp creates the file for its owner alone; the old file's permissions are put back before
  // it takes the name.
  fchmod(fd, exists ? (st.st_mode & 07777) : 0644);
  // No fsync: profiles are written often and Windows does not flush them either; the
  // rename keeps readers from ever seeing a half-written file.
  if (close(fd) != 0 && ok) {
    ok = false;
    error_from_errno(errno);
  }
  if (ok && rename(t.data(), host.c_str()) != 0) {
    ok = false;
    error_from_errno(errno);
  }
  if (!ok) unlink(t.data());
  std::lock_guard<std::mutex> lk(g_cache_mutex);
  // Readers store entries under the path as they passed it, not under the link's target, so
  // host_in is the key. It is dropped on failure too, which costs one more parse at most.
  cache().erase(host_in);
  return ok;
}

// The file's lines as they are now (an empty file when it does not exist yet).
bool load_for_write(const std::string& host, IniFile& out, bool& existed) {
  std::string data;
  struct stat st;
  existed = false;
  if (read_all(host, data, st)) {
    existed = true;
    // Parsed afresh instead of taken from the cache, because cached files are shared and must not
    // be edited.
    out = *parse(data);
    return true;
  }
  if (errno == ENOENT) {
    out = IniFile();
    // the folder must exist
    size_t slash = host.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
    struct stat dst;
    if (stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    return true;
  }
  error_from_errno(errno, host);
  return false;
}

// Leaves sections and index as they were; a caller that uses them afterwards must run index_lines
// first.
void erase_lines(IniFile& f, size_t from, size_t to) {  // [from, to)
  f.lines.erase(f.lines.begin() + from, f.lines.begin() + to);
}

// End of a section's block: the line after its last key (or header).
size_t section_end(const IniSection& s) { return s.last_line + 1; }

// Lines of the section [header, next header)
size_t section_block_end(const IniFile& f, size_t sec_idx) {
  // last_line is no help here: comments and blank lines after the last key belong to the block too
  // and go with a deleted section.
  const IniSection& s = f.sections[sec_idx];
  for (size_t i = s.header_line + 1; i < f.lines.size(); ++i) {
    std::string_view l = trim(text_of(f.lines[i]));
    if (!l.empty() && l[0] == '[') return i;
  }
  return f.lines.size();
}

size_t section_index(const IniFile& f, std::string_view name) {
  auto it = f.index.find(gbk_fold(name));
  return it == f.index.end() ? (size_t)-1 : it->second;
}

void append_section(IniFile& f, const std::string& name, const std::vector<std::string>& lines) {
  if (!f.lines.empty() && !trim(f.lines.back()).empty()) f.lines.emplace_back();
  f.lines.push_back("[" + name + "]");
  for (auto& l : lines) f.lines.push_back(l);
}

// A null key deletes the section, a null value deletes the key, and otherwise the key is set.
// Deleting something that is not there succeeds without touching the file.
bool write_string(const char* section, const char* key, const char* value, const char* file) {
  std::string host = profile_host(file);
  // Held from reading to rename, so that two threads cannot both edit the same old text and lose
  // one of the changes.
  std::lock_guard<std::mutex> wl(g_write_mutex);
  IniFile f;
  bool existed;
  if (!load_for_write(host, f, existed)) return false;
  std::string sec(trim(section));
  size_t si = section_index(f, sec);
  if (!key) {  // delete the section (every copy of it)
    if (si == (size_t)-1) return true;
    while (si != (size_t)-1) {
      erase_lines(f, f.sections[si].header_line, section_block_end(f, si));
      index_lines(f);
      si = section_index(f, sec);
    }
    return save(host, f);
  }
  std::string k(trim(key));
  if (!value) {  // delete the key
    if (si == (size_t)-1) return true;
    const IniSection& s = f.sections[si];
    // Collects every line that carries the key in the first copy of the section, repeats included,
    // since removing one alone would bring the next into view.
    std::vector<size_t> drop;
    for (auto& e : s.keys)
      if (gbk_iequal(e.name, k)) drop.push_back(e.line);
    if (drop.empty()) return true;
    // Works from the last line up, so the line numbers still to be used stay right.
    for (size_t i = drop.size(); i-- > 0;) erase_lines(f, drop[i], drop[i] + 1);
    index_lines(f);
    return save(host, f);
  }
  std::string v = value;
  if (si == (size_t)-1) {
    append_section(f, sec, {k + "=" + v});
  } else {
    const IniSection& s = f.sections[si];
    auto it = s.index.find(gbk_fold(k));
    if (it != s.index.end()) {
      const IniKey& e = s.keys[it->second];
      // has_eq is checked because a bare name also has an empty value: writing an empty value to
      // it must still add the equals sign.
      if (e.has_eq && e.value == std::string(trim(v))) return true;  // unchanged
      // The spelling of the name in the file is kept, but blanks round the equals sign are not:
      // Name = 1 set to 2 becomes Name=2.
      f.lines[e.line] = e.name + "=" + v;
    } else {
      f.lines.insert(f.lines.begin() + section_end(s), k + "=" + v);
    }
  }
  return save(host, f);
}

bool write_section(const char* section, const char* data, const char* file) {
  std::string host = profile_host(file);
  // Must come before the lock: write_string takes g_write_mutex itself, and a std::mutex cannot be
  // locked twice by one thread.
  if (!data) return write_string(section, nullptr, nullptr, file);
  std::lock_guard<std::mutex> wl(g_write_mutex);
  IniFile f;
  bool existed;
  if (!load_for_write(host, f, existed)) return false;
  std::vector<std::string> lines;
  // data is a run of C strings ended by an empty one; if the first is empty, the section keeps its
  // header and loses its keys.
  for (const char* p = data; *p; p += strlen(p) + 1) lines.emplace_back(p);
  std::string sec(trim(section));
  size_t si = section_index(f, sec);
  if (si == (size_t)-1) {
    append_section(f, sec, lines);
  } else {
    // replace the key and comment lines of the first copy, keep the blank lines after it
    const IniSection& s = f.sections[si];
    size_t from = s.header_line + 1, to = section_end(s);
    erase_lines(f, from, to);
    f.lines.insert(f.lines.begin() + from, lines.begin(), lines.end());
  }
  return save(host, f);
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
  if (!buf || size == 0) return 0;
  if (!file) file = "win.ini";
  std::string d = trimmed_default(def);
  std::shared_ptr<const IniFile> f = load(file);
  if (!section) {
    std::vector<std::string_view> names;
    if (f)
      for (auto& s : f->sections) names.push_back(s.name);
    return copy_list(names, buf, size);
  }
  const IniSection* s = f ? f->find(trim(section)) : nullptr;
  if (!key) {
    std::vector<std::string_view> keys;
    if (s)
      for (auto& k : s->keys) keys.push_back(k.name);
    // The default stands in only when there are no keys and it is not empty; otherwise the list
    // form with its two NULs is used.
    if (keys.empty() && !d.empty()) return copy_value(d, buf, size);
    return copy_list(keys, buf, size);
  }
  const IniKey* k = s ? f->find_key(*s, trim(key)) : nullptr;
  if (!k) return copy_value(d, buf, size);
  // A hit clears the last error; on a miss the error that load may have set is left for the
  // caller.
  if (f) SetLastError(NO_ERROR);
  return copy_value(unquote(k->value), buf, size);
}
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size, LPCSTR file) {
  return GetPrivateProfileStringA(section, key, def, buf, size, file);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
  if (!section || !key) return (UINT)def;
  if (!file) file = "win.ini";
  std::shared_ptr<const IniFile> f = load(file);
  const IniSection* s = f ? f->find(trim(section)) : nullptr;
  const IniKey* k = s ? f->find_key(*s, trim(key)) : nullptr;
  if (!k) return (UINT)def;
  std::string_view v = unquote(k->value);
  // An empty value gives the default, but text without leading digits such as abc gives 0.
  if (v.empty()) return (UINT)def;
  // decimal digits after an optional sign; anything else ends the number
  size_t i = 0;
  bool neg = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
  uint64_t n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (uint64_t)(v[i] - '0');
    // Held at the 32-bit maximum after each digit, so n cannot overflow however long the number
    // is: 5000000000 ends as 4294967295.
    if (n > 0xFFFFFFFFull) n = 0xFFFFFFFFull;
  }
  uint32_t r = (uint32_t)n;
  // Negation in unsigned arithmetic gives the two's complement: -5 returns 0xFFFFFFFB.
  return neg ? (UINT)(0u - r) : (UINT)r;
}
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
  return GetPrivateProfileIntA(section, key, def, file);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file) {
  if (!buf || size == 0) return 0;
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    buf[0] = 0;
    return 0;
  }
  if (!file) file = "win.ini";
  std::shared_ptr<const IniFile> f = load(file);
  const IniSection* s = f ? f->find(trim(section)) : nullptr;
  // The joined texts need storage of their own, as the views below point into it. Quotes are kept
  // here, unlike in single reads.
  std::vector<std::string> lines;
  if (s)
    for (auto& k : s->keys) lines.push_back(k.has_eq ? k.name + "=" + k.value : k.name);
  std::vector<std::string_view> views(lines.begin(), lines.end());
  return copy_list(views, buf, size);
}
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buf, DWORD size, LPCSTR file) {
  return GetPrivateProfileSectionA(section, buf, size, file);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buf, DWORD size, LPCSTR file) {
  return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buf, size, file ? file : "win.ini");
}
DWORD GetPrivateProfileSectionNames(LPSTR buf, DWORD size, LPCSTR file) { return GetPrivateProfileSectionNamesA(buf, size, file); }

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) {
    if (!key && !value) return TRUE;  // "flush the cache": every write is on disk already
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file) file = "win.ini";
  return write_string(section, key, value, file) ? TRUE : FALSE;
}
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WritePrivateProfileStringA(section, key, value, file);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file) file = "win.ini";
  return write_section(section, data, file) ? TRUE : FALSE;
}
BOOL WritePrivateProfileSection(LPCSTR section, LPCSTR data, LPCSTR file) { return WritePrivateProfileSectionA(section, data, file); }

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) {
  return GetPrivateProfileStringA(section, key, def, buf, size, "win.ini");
}
DWORD GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) {
  return GetProfileStringA(section, key, def, buf, size);
}
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def) { return GetPrivateProfileIntA(section, key, def, "win.ini"); }
UINT GetProfileInt(LPCSTR section, LPCSTR key, INT def) { return GetProfileIntA(section, key, def); }
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, "win.ini");
}
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) { return WriteProfileStringA(section, key, value); }
