#include "oc.h"

#include <dlfcn.h>
#include <errno.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace oc {
namespace {

std::string convert(const std::string& s, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return s;
  std::string out;
  char* in = const_cast<char*>(s.data());
  size_t inleft = s.size();
  char buf[1024];
  while (inleft > 0) {
    char* o = buf;
    size_t oleft = sizeof buf;
    size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    out.append(buf, o - buf);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';  // a byte that does not convert
      ++in;
      --inleft;
    }
  }
  iconv_close(cd);
  return out;
}

bool ieq(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x < 0x80 && y < 0x80 ? tolower(x) != tolower(y) : x != y) return false;
  }
  return true;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string gbk_to_utf8(const std::string& s) { return convert(s, "UTF-8", "GB18030"); }
std::string utf8_to_gbk(const std::string& s) { return convert(s, "GB18030", "UTF-8"); }

std::string host_path(const std::string& win) {
  std::string p = win;
  if (p.size() >= 2 && p[1] == ':') {
    if (p[0] != 'Z' && p[0] != 'z') return {};
    p.erase(0, 2);
  }
  for (auto& c : p)
    if (c == '\\') c = '/';
  return gbk_to_utf8(p);
}

std::string win_path(const std::string& host) {
  std::string p = utf8_to_gbk(host);
  for (auto& c : p)
    if (c == '/') c = '\\';
  return (!p.empty() && p[0] == '\\') ? "Z:" + p : p;
}

std::string program_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string p(buf, n);
  return p.substr(0, p.rfind('/') + 1);
}

std::string module_dir(const void* addr) {
  Dl_info info;
  if (!dladdr(addr, &info) || !info.dli_fname) return program_dir();
  char* real = realpath(info.dli_fname, nullptr);
  std::string p = real ? real : info.dli_fname;
  free(real);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool make_dirs(const std::string& dir) {
  if (dir.empty()) return false;
  size_t i = 1;
  while (true) {
    size_t j = dir.find('/', i);
    std::string cur = dir.substr(0, j);
    if (!cur.empty() && mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return is_dir(dir);
}

bool read_file(const std::string& p, std::string& out) {
  FILE* f = fopen(p.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool write_file_atomic(const std::string& p, const std::string& data) {
  std::string tmp = p + ".tmp~";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = fflush(f) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(tmp.c_str(), p.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool copy_file(const std::string& from, const std::string& to) {
  std::string data;
  return read_file(from, data) && write_file_atomic(to, data);
}

std::string base_name(const std::string& p) {
  size_t s = p.find_last_of("/\\");
  return s == std::string::npos ? p : p.substr(s + 1);
}

std::string ini_value(const std::string& host_file, const std::string& section, const std::string& key,
                      const std::string& def) {
  std::string text;
  if (!read_file(host_file, text)) return def;
  return ini_text_value(text, section, key, def);
}

std::string ini_text_value(const std::string& text, const std::string& section, const std::string& key,
                           const std::string& def) {
  bool in = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    std::string line = trim(text.substr(i, j - i));
    i = j + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      in = close != std::string::npos && ieq(trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!in) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (ieq(trim(line.substr(0, eq)), key)) return trim(line.substr(eq + 1));
  }
  return def;
}

}  // namespace oc
