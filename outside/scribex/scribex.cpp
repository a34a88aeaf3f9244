#include "scribex.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "oc.h"

// The platform numbers its threads itself: when it is loaded, lines carry its thread
// ids, the ones that callers log; otherwise the system's.
unsigned int GetCurrentThreadId() __attribute__((weak));

namespace {

long thread_id() {
  if (GetCurrentThreadId) return static_cast<long>(GetCurrentThreadId());
  return static_cast<long>(syscall(SYS_gettid));
}

// A channel name as one file name.
std::string channel_file(const char* channel) {
  std::string s = channel;
  for (auto& c : s)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  if (s.empty() || s == "." || s == "..") s = "_";
  return oc::gbk_to_utf8(s);
}

using oc::make_dirs;

struct Clock {
  struct tm tm;
  int ms;
};

Clock now_clock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  Clock c;
  time_t t = tv.tv_sec;
  localtime_r(&t, &c.tm);
  c.ms = static_cast<int>(tv.tv_usec / 1000);
  return c;
}

std::string date_time_text(const Clock& c) {
  char buf[40];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.tm.tm_year + 1900, c.tm.tm_mon + 1,
           c.tm.tm_mday, c.tm.tm_hour, c.tm.tm_min, c.tm.tm_sec, c.ms);
  return buf;
}

std::string vformat(const char* fmt, va_list ap) {
  if (!fmt) return {};
  va_list ap2;
  va_copy(ap2, ap);
  char small[512];
  int n = vsnprintf(small, sizeof small, fmt, ap2);
  va_end(ap2);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  vsnprintf(s.data(), s.size(), fmt, ap);
  s.resize(n);
  return s;
}

const char kLevelLetter[] = "-EWID";

std::mutex g_err_mu;
std::string g_error;

void set_error(const std::string& e) {
  std::lock_guard<std::mutex> lk(g_err_mu);
  g_error = e;
}

std::mutex g_param_mu;
std::string g_params[10];

std::string user_param(int i) {
  std::lock_guard<std::mutex> lk(g_param_mu);
  return g_params[i];
}

// Capture stack (tests).
std::mutex g_cap_mu;
std::vector<sxl::Capture::Impl*> g_caps;

std::shared_mutex g_obj_mu;
CLog* g_obj = nullptr;

}  // namespace

struct sxl::Capture::Impl {
  int level;
  std::vector<sxl::Line> lines;
};

struct CLog::Impl {
  struct Channel {
    int level = 0;
    std::string sub;  // subfolder as configured (may hold %0)
  };
  struct File {
    FILE* fp = nullptr;
    std::string path;
  };
  mutable std::shared_mutex cfg_mu;
  bool ready = false;
  std::string folder;  // host path ending in '/'
  std::string prefix;  // file-name prefix (host text)
  std::map<std::string, Channel> channels;
  int default_level = SXL_LEVEL_INFO;

  std::mutex file_mu;
  std::map<std::string, File> files;

  void close_files() {
    std::lock_guard<std::mutex> lk(file_mu);
    for (auto& f : files)
      if (f.second.fp) fclose(f.second.fp);
    files.clear();
  }

  int level_of(const std::string& ch) const {
    auto it = channels.find(ch);
    return it == channels.end() ? default_level : it->second.level;
  }
};

namespace {

// Parses "ch=level[,sub];..." into the impl. false with an error text on a bad entry.
bool parse_levels(const char* text, std::map<std::string, CLog::Impl::Channel>& out, int& def,
                  std::string& bad) {
  std::string s = text ? text : "";
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find(';', i);
    if (j == std::string::npos) j = s.size();
    std::string e = s.substr(i, j - i);
    i = j + 1;
    while (!e.empty() && (e.back() == ' ' || e.back() == '\t')) e.pop_back();
    while (!e.empty() && (e.front() == ' ' || e.front() == '\t')) e.erase(0, 1);
    if (e.empty()) continue;
    size_t eq = e.find('=');
    if (eq == std::string::npos || eq == 0) { bad = e; return false; }
    std::string name = e.substr(0, eq);
    std::string rest = e.substr(eq + 1);
    std::string sub;
    size_t comma = rest.find(',');
    if (comma != std::string::npos) {
      sub = rest.substr(comma + 1);
      rest.resize(comma);
    }
    char* end = nullptr;
    long lv = strtol(rest.c_str(), &end, 10);
    if (rest.empty() || *end != '\0' || lv < 0 || lv > SXL_LEVEL_DEBUG) { bad = e; return false; }
    if (sub.find("..") != std::string::npos || (!sub.empty() && (sub[0] == '\\' || sub[0] == '/' ||
                                                                 sub.find(':') != std::string::npos))) {
      bad = e;
      return false;
    }
    if (name == "*") {
      def = static_cast<int>(lv);
    } else {
      out[name] = CLog::Impl::Channel{static_cast<int>(lv), sub};
    }
  }
  return true;
}

void capture_add(const char* channel, int level, const std::string& text) {
  std::lock_guard<std::mutex> lk(g_cap_mu);
  if (g_caps.empty()) return;
  auto* c = g_caps.back();
  if (level <= c->level) c->lines.push_back(sxl::Line{channel, level, text});
}

bool capture_wants(int level) {
  std::lock_guard<std::mutex> lk(g_cap_mu);
  return !g_caps.empty() && level <= g_caps.back()->level;
}

}  // namespace

CLog::CLog() : impl_(new Impl) {}
CLog::~CLog() {
  impl_->close_files();
  delete impl_;
}

CLog* CLog::CreateObject() {
  std::unique_lock<std::shared_mutex> lk(g_obj_mu);
  if (!g_obj) g_obj = new CLog;
  return g_obj;
}

CLog* CLog::GetObject() {
  std::shared_lock<std::shared_mutex> lk(g_obj_mu);
  return g_obj;
}

void CLog::Destory() {
  // waits for writes through the sxl_ functions that are under way
  std::unique_lock<std::shared_mutex> lk(g_obj_mu);
  delete g_obj;
  g_obj = nullptr;
}

bool CLog::Init(const char* folder, const char* file_name, const char* levels) {
  if (!folder || !*folder) {
    set_error("日志目录为空");
    return false;
  }
  std::string host = oc::host_path(folder);
  if (host.empty()) {
    set_error(std::string("日志目录无效:") + folder);
    return false;
  }
  if (host.back() != '/') host += '/';
  std::map<std::string, Impl::Channel> chans;
  int def = SXL_LEVEL_INFO;
  std::string bad;
  if (!parse_levels(levels, chans, def, bad)) {
    set_error("日志级别配置错误:" + bad);
    return false;
  }
  std::string prefix = file_name ? file_name : "";
  if (prefix.find_first_of("\\/:") != std::string::npos) {
    set_error("日志文件名无效:" + prefix);
    return false;
  }
  if (!make_dirs(host.substr(0, host.size() - 1))) {
    set_error(std::string("创建日志目录失败:") + folder);
    return false;
  }
  impl_->close_files();
  std::unique_lock<std::shared_mutex> lk(impl_->cfg_mu);
  impl_->folder = host;
  impl_->prefix = oc::gbk_to_utf8(prefix);
  impl_->channels = std::move(chans);
  impl_->default_level = def;
  impl_->ready = true;
  set_error("");
  return true;
}

bool CLog::IsEnable(const char* channel, int level) const {
  if (!channel || level <= 0) return false;
  std::shared_lock<std::shared_mutex> lk(impl_->cfg_mu);
  return impl_->ready && level <= impl_->level_of(channel);
}

int CLog::GetLevel(const char* channel) const {
  if (!channel) return 0;
  std::shared_lock<std::shared_mutex> lk(impl_->cfg_mu);
  return impl_->level_of(channel);
}

void CLog::SetLevel(const char* channel, int level) {
  if (!channel || !*channel) return;
  level = std::max(0, std::min(level, static_cast<int>(SXL_LEVEL_DEBUG)));
  std::unique_lock<std::shared_mutex> lk(impl_->cfg_mu);
  auto it = impl_->channels.find(channel);
  if (it == impl_->channels.end())
    impl_->channels[channel] = Impl::Channel{level, {}};
  else
    it->second.level = level;
}

void CLog::Write(const char* channel, int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteV(channel, level, fmt, ap);
  va_end(ap);
}

void CLog::WriteV(const char* channel, int level, const char* fmt, va_list ap) {
  if (!channel) return;
  bool to_file = IsEnable(channel, level);
  bool to_cap = capture_wants(level);
  if (!to_file && !to_cap) return;
  std::string text = vformat(fmt, ap);
  if (to_cap) capture_add(channel, level, text);
  if (!to_file) return;

  Clock c = now_clock();
  std::string sub, dir;
  {
    std::shared_lock<std::shared_mutex> lk(impl_->cfg_mu);
    auto it = impl_->channels.find(channel);
    if (it != impl_->channels.end()) sub = it->second.sub;
    dir = impl_->folder;
    if (!sub.empty()) {
      size_t p;
      while ((p = sub.find("%0")) != std::string::npos) {
        std::string u = user_param(1);
        // a user name must stay one folder name
        if (u.empty() || u.find_first_of("\\/:") != std::string::npos || u == "." || u == "..") u = "nouser";
        sub.replace(p, 2, u);
      }
      dir += oc::host_path(sub);
      if (dir.back() != '/') dir += '/';
    }
    char day[48];
    snprintf(day, sizeof day, "%04d%02d%02d/", c.tm.tm_year + 1900, c.tm.tm_mon + 1, c.tm.tm_mday);
    dir += day;
    dir += impl_->prefix.empty() ? std::string() : impl_->prefix + "_";
  }
  std::string path = dir + channel_file(channel) + ".log";

  // First line: the caller's first line, a tab, then level, time and thread.
  char meta[80];
  snprintf(meta, sizeof meta, "\t%c %s T%ld", kLevelLetter[std::min(std::max(level, 0), 4)],
           date_time_text(c).c_str(), thread_id());
  size_t eol = text.find_first_of("\r\n");
  std::string entry;
  entry.reserve(text.size() + 64);
  if (eol == std::string::npos) {
    entry = text + meta;
  } else {
    entry = text.substr(0, eol) + meta + text.substr(eol);
  }
  entry += "\r\n";

  std::lock_guard<std::mutex> lk(impl_->file_mu);
  auto& f = impl_->files[channel];
  if (!f.fp || f.path != path) {
    if (f.fp) fclose(f.fp);
    f.fp = nullptr;
    size_t slash = path.rfind('/');
    make_dirs(path.substr(0, slash));
    f.fp = fopen(path.c_str(), "ab");
    f.path = path;
    if (!f.fp) return;
  }
  fwrite(entry.data(), 1, entry.size(), f.fp);
  fflush(f.fp);
}

extern "C" {

int sxl_enabled(const char* channel, int level) {
  if (!channel || level <= 0) return 0;
  if (capture_wants(level)) return 1;
  std::shared_lock<std::shared_mutex> lk(g_obj_mu);
  return g_obj && g_obj->IsEnable(channel, level) ? 1 : 0;
}

void sxl_write_v(const char* channel, int level, const char* fmt, va_list ap) {
  std::shared_lock<std::shared_mutex> lk(g_obj_mu);
  if (g_obj) {
    g_obj->WriteV(channel, level, fmt, ap);
    return;
  }
  if (channel && capture_wants(level)) capture_add(channel, level, vformat(fmt, ap));
}

void sxl_write(const char* channel, int level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  sxl_write_v(channel, level, fmt, ap);
  va_end(ap);
}

void sxl_set_level(const char* channel, int level) {
  std::shared_lock<std::shared_mutex> lk(g_obj_mu);
  if (g_obj) g_obj->SetLevel(channel, level);
}

int sxl_get_level(const char* channel) {
  std::shared_lock<std::shared_mutex> lk(g_obj_mu);
  return g_obj ? g_obj->GetLevel(channel) : 0;
}

const char* sxl_error_msg(void) {
  thread_local std::string copy;
  std::lock_guard<std::mutex> lk(g_err_mu);
  copy = g_error;
  return copy.c_str();
}

void sxl_set_user_param(int index, const char* text) {
  if (index < 1 || index > 9) return;
  std::lock_guard<std::mutex> lk(g_param_mu);
  g_params[index] = text ? text : "";
}

const char* sxl_get_user_param(int index) {
  thread_local std::string copy;
  if (index < 1 || index > 9) return "";
  copy = user_param(index);
  return copy.c_str();
}

// Whether the bytes are a log file of ours: the first entry's first line ends with the meta
// text "\t<level letter> YYYY-MM-DD HH:MM:SS.mmm T<thread id>".
static bool is_log_text(const char* p, size_t size) {
  if (!p || size == 0) return false;
  size_t eol = 0;
  while (eol < size && p[eol] != '\r' && p[eol] != '\n') ++eol;
  const std::string line(p, eol);
  const size_t tab = line.rfind('\t');
  if (tab == std::string::npos) return false;
  const std::string meta = line.substr(tab + 1);
  static const char kShape[] = "L 0000-00-00 00:00:00.000 T";
  const size_t n = sizeof kShape - 1;
  if (meta.size() <= n || !std::strchr(kLevelLetter, meta[0]) || meta[0] == 0) return false;
  for (size_t i = 1; i < n; ++i)
    if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(meta[i])) : meta[i] != kShape[i]) return false;
  for (size_t i = n; i < meta.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(meta[i])) && meta[i] != '-') return false;
  return true;
}

int sxl_decode(const void* data, size_t size, const char* target_path) {
  if (!target_path || !*target_path || (size && !data)) return 0;
  if (!is_log_text(static_cast<const char*>(data), size)) return 0;
  std::string host = oc::host_path(target_path);
  if (host.empty()) return 0;
  return oc::write_file_atomic(host, std::string(static_cast<const char*>(data), size)) ? 1 : 0;
}

const char* sxl_hex_text(const void* data, size_t size) {
  thread_local std::string out;
  static const char kHex[] = "0123456789ABCDEF";
  out.clear();
  if (!data) size = 0;
  out.reserve(size * 3 + (size / 16) * 2);
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (i) out += (i % 16 == 0) ? "\r\n" : " ";
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out.c_str();
}

const char* sxl_now_text(void) {
  thread_local std::string out;
  out = date_time_text(now_clock());
  return out.c_str();
}

}  // extern "C"

namespace sxl {

Capture::Capture(int level) : impl_(new Impl{level, {}}) {
  std::lock_guard<std::mutex> lk(g_cap_mu);
  g_caps.push_back(impl_);
}

Capture::~Capture() {
  {
    std::lock_guard<std::mutex> lk(g_cap_mu);
    for (auto it = g_caps.begin(); it != g_caps.end(); ++it)
      if (*it == impl_) {
        g_caps.erase(it);
        break;
      }
  }
  delete impl_;
}

std::vector<Line> Capture::lines() const {
  std::lock_guard<std::mutex> lk(g_cap_mu);
  return impl_->lines;
}

int Capture::count(const std::string& text, const char* channel) const {
  std::lock_guard<std::mutex> lk(g_cap_mu);
  int n = 0;
  for (auto& l : impl_->lines)
    if (l.text.find(text) != std::string::npos && (!channel || l.channel == channel)) ++n;
  return n;
}

void Capture::clear() {
  std::lock_guard<std::mutex> lk(g_cap_mu);
  impl_->lines.clear();
}

}  // namespace sxl
