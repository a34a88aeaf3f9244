// Addresses: local files, web pages through the utility library's HTTP client, and the
// hand-over of links to the system browser.
#include <HttpJson.h>
#include <Proxy.h>
#include <UISettingMgr.h>
#include <plat/paths.h>
#include <plat/textconv.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "WebClient.h"
#include "webvane_impl.h"

extern char** environ;

namespace plat::x11 {
bool active();  // the X11 display backend is in use (platform/display)
}

namespace webvane {

namespace {

const uint16_t kWebTimeoutSeconds = 20;
const long kMaxPageBytes = 8 << 20;  // a page larger than this is not read

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower((unsigned char)s[i]) != prefix[i]) return false;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = (char)std::tolower((unsigned char)c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int h = 0, l = 0;
    if (s[i] == '%' && i + 2 < s.size() && (h = hex_digit(s[i + 1])) >= 0 && (l = hex_digit(s[i + 2])) >= 0) {
      out += (char)(h * 16 + l);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// An error status or a page over the size limit fails the request.
void page_request_options(CURL* h) {
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE, kMaxPageBytes);
}

bool has_drive(std::string_view p) {
  return p.size() >= 2 && std::isalpha((unsigned char)p[0]) && p[1] == ':';
}

std::mutex g_links_mutex;
std::vector<std::string> g_links;  // guarded by g_links_mutex

}  // namespace

AddressKind address_kind(std::string_view url) {
  while (!url.empty() && (url.front() == ' ' || url.front() == '\t')) url.remove_prefix(1);
  if (url.empty()) return AddressKind::Empty;
  if (starts_with_nocase(url, "about:blank")) return AddressKind::Blank;
  if (is_web_link(url)) return AddressKind::Http;
  if (starts_with_nocase(url, "file:") || has_drive(url) || url[0] == '\\' || url[0] == '/') return AddressKind::File;
  if (url.find("://") != std::string_view::npos || url.find(':') != std::string_view::npos) return AddressKind::Other;
  return AddressKind::File;  // a relative Windows path
}

bool is_web_link(std::string_view url) {
  return starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://");
}

std::string local_path(std::string_view url) {
  std::string win;
  if (starts_with_nocase(url, "file:")) {
    std::string_view rest = url.substr(5);
    size_t cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
    if (rest.substr(0, 2) == "//") {
      rest.remove_prefix(2);
      if (starts_with_nocase(rest, "localhost/")) rest.remove_prefix(9);
      else if (!rest.empty() && rest[0] != '/' && !has_drive(rest)) return "";  // another computer
    }
    std::string path = percent_decoded(rest);
    // file addresses carry UTF-8; the Windows view of the file system names files in GBK
    bool ascii = true;
    for (char c : path) ascii = ascii && (unsigned char)c < 0x80;
    if (!ascii) {
      std::string gbk = plat::utf8_to_gbk(path);
      if (!gbk.empty()) path = gbk;
    }
    if (path.size() >= 3 && path[0] == '/' && has_drive(std::string_view(path).substr(1))) path.erase(0, 1);
    for (auto& c : path)
      if (c == '/') c = '\\';
    win = path;
  } else {
    win = std::string(url);
  }
  if (win.empty()) return "";
  return plat::to_host_path(win);
}

Loaded load_file(const std::string& host_path) {
  Loaded r;
  struct stat st;
  FILE* f = host_path.empty() || stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)
                ? nullptr
                : std::fopen(host_path.c_str(), "rb");
  if (!f) {
    r.error = "找不到文件或无法读取";
    return r;
  }
  if (st.st_size > kMaxPageBytes) {
    std::fclose(f);
    r.error = "文件太大";
    return r;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.bytes.append(buf, n);
  r.ok = !std::ferror(f);
  std::fclose(f);
  if (!r.ok) r.error = "读取文件失败";
  return r;
}

ZYNS::ST_PROXY_INFO proxy_settings() {
  ZYNS::ST_PROXY_INFO proxy;
  std::string cfg = ZYNS::ui_setting_mgr.GetProxyCfgFile();
  if (cfg.empty() || !ZYNS::CProxy::ReadProxyCfg(cfg.c_str(), proxy)) proxy.type = 0;
  return proxy;
}

Loaded load_http(const std::string& url, const ZYNS::ST_PROXY_INFO& proxy) {
  Loaded r;
  // the client joins the address and its query itself
  std::string base = url, query;
  size_t hash = base.find('#');
  if (hash != std::string::npos) base.erase(hash);
  size_t q = base.find('?');
  if (q != std::string::npos) query = base.substr(q + 1), base.erase(q);
  ZYNS::CHttpClient client;
  int rc = client.Get(base.c_str(), query.c_str(), &proxy, r.bytes, &page_request_options, kWebTimeoutSeconds, false);
  r.ok = rc == 0;
  if (!r.ok) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (%d)", rc == CURLE_HTTP_RETURNED_ERROR ? "服务器返回错误" : "网络请求失败", rc);
    r.error = text;
    r.bytes.clear();
  }
  return r;
}

void hand_to_system_browser(const std::string& url) {
  {
    std::lock_guard<std::mutex> lk(g_links_mutex);
    g_links.push_back(url);
  }
  if (plat::x11::active()) start_system_browser(url);
}

bool start_system_browser(const std::string& url) {
  std::string arg = plat::gbk_to_utf8(url);
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);  // no zombie left behind
  }).detach();
  return true;
}

std::vector<std::string> handed_links() {
  std::lock_guard<std::mutex> lk(g_links_mutex);
  return g_links;
}

}  // namespace webvane
