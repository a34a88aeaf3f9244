/*
 * Translates between Windows paths in GBK and Linux paths in UTF-8, with drive letters standing
 * for folders and Z for the whole Linux tree. Going to Linux, the text is split into components
 * while still GBK, each name is converted, and the result is matched against the disk ignoring
 * ASCII case. Going back is lexical apart from asking for the current folder. Both directions take
 * the drive folders from the same environment lookup, so changing those variables while the
 * program runs moves the drives.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "kernel1.h"
#include "pathsplit.h"
#include "plat/textconv.h"

namespace plat {
namespace {

inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }
inline bool is_sep(char c) { return c == '\\' || c == '/'; }

bool ascii(std::string_view s) {
  for (char c : s)
    if ((unsigned char)c >= 0x80) return false;
  return true;
}

// lstat does not follow links, so a dangling symlink counts as existing; an empty path stands for
// the current folder.
bool exists(const std::string& p) {
  struct stat st;
  return lstat(p.empty() ? "." : p.c_str(), &st) == 0;
}

std::string drives_base() {
  const char* r = getenv("ZY_DRIVE_ROOT");
  if (r && *r) return r;
  const char* x = getenv("XDG_DATA_HOME");
  if (x && *x == '/') return std::string(x) + "/zy";
  const char* h = getenv("HOME");
  return std::string(h && *h ? h : "/tmp") + "/.local/share/zy";
}

// Creates each level in turn, /a and then /a/b. The results are ignored, because mkdir also fails
// for a level that exists already.
void mkdirs(const std::string& p) {
  for (size_t i = 1; i <= p.size(); ++i)
    if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0700);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A name in dir equal to name but for the case of ASCII letters.
bool find_ci(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (utf8_iequal(e->d_name, name)) {
      found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

// Resolves base + comps, matching missing components case-insensitively.
std::string resolve(const std::string& base, const std::vector<std::string>& comps) {
  std::string full = base;
  for (auto& c : comps) full = join(full, c);
  if (comps.empty() || exists(full)) return full;
  std::string cur = base;
  // Each level keeps its exact spelling if that exists and otherwise takes the listed name: for
  // Data/a.txt with only data/A.TXT on disk, cur becomes data and then data/A.TXT.
  for (size_t i = 0; i < comps.size(); ++i) {
    std::string cand = join(cur, comps[i]);
    if (exists(cand)) {
      cur = cand;
      continue;
    }
    std::string found;
    if (find_ci(cur, comps[i], found)) {
      cur = join(cur, found);
      continue;
    }
    // Nothing matches at this level, so the rest is appended as written; a caller creating a new
    // file gets its own spelling inside the folders that were found.
    for (size_t j = i; j < comps.size(); ++j) cur = join(cur, comps[j]);
    break;
  }
  return cur;
}

bool ends_with_ci(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  // The strict comparison wants at least one character before the suffix, so a file named just
  // .dll yields no empty stem.
  return s.size() > n && utf8_iequal(std::string_view(s).substr(s.size() - n), suffix);
}

}  // namespace

bool utf8_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

bool gbk_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // A double-byte character must match exactly: its trail byte can have the value of an ASCII
    // letter, and folding it would make two different characters equal. b[i + 1] is in range
    // because the sizes are equal.
    if (is_gbk_lead((unsigned char)a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

std::string gbk_fold(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    if (is_gbk_lead((unsigned char)out[i]) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    out[i] = lower_ascii(out[i]);
  }
  return out;
}

std::string drive_root(char letter) {
  letter = lower_ascii(letter);
  if (letter == 'z') return "/";
  std::string r = drives_base() + "/drive_" + std::string(1, letter);
  struct stat st;
  // The drive's folder is created on first use, and C also gets windows/system32.
  if (stat(r.c_str(), &st) != 0) mkdirs(letter == 'c' ? r + "/windows/system32" : r);
  return r;
}

char current_drive() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return 'z';
  std::string w = to_windows_path(buf);
  return w.size() >= 2 && w[1] == ':' ? lower_ascii(w[0]) : 'z';
}

std::string to_host_path(std::string_view win, bool with_module_mapping) {
  std::string s(win);
  if (s.rfind("\\\\?\\", 0) == 0) s.erase(0, 4);
  size_t pos = 0;
  std::string base;
  bool absolute = true;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    char letter = lower_ascii(s[0]);
    pos = 2;
    if (pos < s.size() && !is_sep(s[pos]) && letter == current_drive()) {
      absolute = false;  // "C:name" on the current drive: relative to the current folder
    } else {
      base = drive_root(letter);
    }
  } else if (s.size() >= 2 && is_sep(s[0]) && is_sep(s[1])) {
    base = "//";  // UNC names have no meaning here; they fail as Linux paths do
    pos = 2;
  } else if (!s.empty() && is_sep(s[0])) {
    base = drive_root(current_drive());
  } else {
    absolute = false;
  }
  // Split at separators on character boundaries (a GBK trail byte may be '\\').
  std::vector<std::string> comps;
  split_path_components(s.c_str() + pos, is_sep, [&](std::string_view c) {
    if (c.empty() || c == ".") {
    } else if (c == "..") {
      // A ".." cancels the name before it. With none left it is dropped under a root and kept in a
      // relative path: C:\..\a ends as a in the drive's folder, while ..\..\a keeps both.
      if (!comps.empty() && comps.back() != "..")
        comps.pop_back();
      else if (!absolute)
        comps.push_back("..");
    } else {
      // Windows drops trailing dots and blanks of a name
      std::string cur(c);
      size_t e = cur.size();
      while (e > 0 && (cur[e - 1] == '.' || cur[e - 1] == ' ')) --e;
      // A name made up solely of dots and blanks would trim to nothing, so it is kept as written.
      if (e > 0) cur.resize(e);
      comps.push_back(ascii(cur) ? cur : gbk_to_utf8(cur));
    }
  });
  if (absolute && base.empty()) base = "/";
  std::string out = resolve(base, comps);
  // Tried only when the name itself is absent: foo.dll is looked up as libfoo.so and then foo.so,
  // app.exe as app. If none exists, the path for the original name is returned.
  if (with_module_mapping && !comps.empty() && !exists(out)) {
    std::string last = comps.back();
    std::vector<std::string> alt = comps;
    std::vector<std::string> cands;
    if (ends_with_ci(last, ".exe")) {
      cands.push_back(last.substr(0, last.size() - 4));
    } else if (ends_with_ci(last, ".dll")) {
      std::string stem = last.substr(0, last.size() - 4);
      cands.push_back("lib" + stem + ".so");
      cands.push_back(stem + ".so");
    }
    for (auto& c : cands) {
      alt.back() = c;
      std::string r = resolve(base, alt);
      if (exists(r)) return r;
    }
  }
  if (out.empty()) out = ".";
  return out;
}

std::string to_windows_path(std::string_view host_in) {
  std::string host(host_in);
  if (host.empty() || host[0] != '/') {
    char buf[4096];
    std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
    host = host.empty() ? cwd : join(cwd, host);
  }
  // collapse "//", "/./" and "/../" lexically
  std::vector<std::string> comps;
  size_t i = 0;
  while (i < host.size()) {
    size_t j = host.find('/', i);
    if (j == std::string::npos) j = host.size();
    std::string c = host.substr(i, j - i);
    if (c == "..") {
      if (!comps.empty()) comps.pop_back();
    } else if (!c.empty() && c != ".") {
      comps.push_back(c);
    }
    i = j + 1;
  }
  std::string norm;
  for (auto& c : comps) norm += "/" + c;
  if (norm.empty()) norm = "/";
  char letter = 'Z';
  std::string rest = norm;
  std::string base = drives_base() + "/drive_";
  // A drive folder is recognised by the base, one letter and then the end or a slash: drive_c/tmp
  // under the base becomes C:\tmp, while drive_cd stays on Z.
  if (norm.size() > base.size() && norm.compare(0, base.size(), base) == 0 &&
      (norm.size() == base.size() + 1 || norm[base.size() + 1] == '/')) {
    char l = norm[base.size()];
    if (l >= 'a' && l <= 'y') {
      letter = (char)(l - 32);
      rest = norm.substr(base.size() + 1);
      if (rest.empty()) rest = "/";
    }
  }
  std::string out(1, letter);
  out += ':';
  for (char c : rest) out += c == '/' ? '\\' : c;
  return ascii(out) ? out : utf8_to_gbk(out);
}

}  // namespace plat
