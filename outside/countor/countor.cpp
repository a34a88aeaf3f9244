#include "countor.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "oc.h"
#include "scribex.h"

namespace {

constexpr size_t kMaxQueued = 64;
constexpr long kMaxExitWait = 10;  // seconds ReleaseDll waits for queued reports

struct Settings {
  std::string url;
  long timeout = 30;
  COUNTOR_PROXY_INFO proxy;
};

std::mutex g_mu;
std::condition_variable g_cv;
std::deque<std::pair<Settings, COUNTOR_I1000>> g_queue;
Settings g_settings;
bool g_running = false;
bool g_stopping = false;
bool g_busy = false;  // a post is under way
std::atomic<bool> g_abort{false};
std::thread g_worker;

void json_text(std::string& out, const char* name, const std::string& gbk) {
  out += '"';
  out += name;
  out += "\":\"";
  for (unsigned char c : oc::gbk_to_utf8(gbk)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char b[8];
          snprintf(b, sizeof b, "\\u%04x", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string record_json(const COUNTOR_I1000& r) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"version", &r.version}, {"product", &r.product}, {"platform", &r.platform},
      {"machine", &r.machine}, {"user", &r.user},       {"kind", &r.kind},
      {"time", &r.time},       {"reserved", &r.reserved}, {"event", &r.event}};
  std::string s = "{";
  for (const auto& f : fields) {
    if (s.size() > 1) s += ',';
    json_text(s, f.first, *f.second);
  }
  s += '}';
  return s;
}

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

int abort_check(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return g_abort ? 1 : 0; }

void post(const Settings& st, const COUNTOR_I1000& rec) {
  CURL* h = curl_easy_init();
  if (!h) {
    SXL_LOG("sys", 2, "使用统计上报失败,无法创建连接");
    return;
  }
  std::string body = record_json(rec);
  curl_slist* hdr = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  hdr = curl_slist_append(hdr, "Expect:");
  curl_easy_setopt(h, CURLOPT_URL, st.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, hdr);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT, st.timeout);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, st.timeout);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, abort_check);
  oc::curl_tls(h);
  char proxy[64];
  std::string userpwd;
  if (st.proxy.type != 0) {
    char ip[17] = {};
    memcpy(ip, st.proxy.ip, 16);
    snprintf(proxy, sizeof proxy, "%s:%d", ip, st.proxy.port);
    curl_easy_setopt(h, CURLOPT_PROXY, proxy);
    long kind = CURLPROXY_HTTP;
    if (st.proxy.type == 2) kind = CURLPROXY_SOCKS4;
    if (st.proxy.type == 3) kind = CURLPROXY_SOCKS4A;
    if (st.proxy.type == 4) kind = CURLPROXY_SOCKS5;
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, kind);
    curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!st.proxy.user.empty() && !st.proxy.password.empty()) {
      userpwd = st.proxy.user + ":" + st.proxy.password;
      curl_easy_setopt(h, CURLOPT_PROXYUSERPWD, userpwd.c_str());
    }
  } else {
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  }
  CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (rc != CURLE_OK || status < 200 || status >= 300)
    SXL_LOG("sys", 2, "使用统计上报失败,事件:%s,错误码:%d,HTTP状态:%ld", rec.event.c_str(), static_cast<int>(rc), status);
  else
    SXL_LOG("sys", 4, "使用统计上报成功,事件:%s", rec.event.c_str());
  curl_slist_free_all(hdr);
  curl_easy_cleanup(h);
}

void worker() {
  std::unique_lock<std::mutex> lk(g_mu);
  while (true) {
    g_cv.wait(lk, [] { return g_stopping || !g_queue.empty(); });
    if (g_queue.empty()) break;  // stopping with nothing left
    auto item = std::move(g_queue.front());
    g_queue.pop_front();
    g_busy = true;
    lk.unlock();
    if (!g_abort) post(item.first, item.second);
    lk.lock();
    g_busy = false;
    g_cv.notify_all();
  }
}

}  // namespace

int InitDll() {
  std::lock_guard<std::mutex> lk(g_mu);
  if (g_running) return 1;
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 0;
  g_stopping = false;
  g_abort = false;
  g_running = true;
  g_worker = std::thread(worker);
  return 1;
}

void ReleaseDll() {
  long wait_s;
  {
    std::lock_guard<std::mutex> lk(g_mu);
    if (!g_running) return;
    g_stopping = true;
    wait_s = std::min(g_settings.timeout, kMaxExitWait);
  }
  g_cv.notify_all();
  {
    // let the queued reports go out, but do not hold up the program's exit for long
    std::unique_lock<std::mutex> lk(g_mu);
    if (!g_cv.wait_for(lk, std::chrono::seconds(wait_s), [] { return g_queue.empty() && !g_busy; }))
      g_queue.clear();
  }
  g_abort = true;
  g_worker.join();
  std::lock_guard<std::mutex> lk(g_mu);
  g_queue.clear();
  g_running = false;
  curl_global_cleanup();
}

int SetCommInfo(const char* address, unsigned short timeout, const COUNTOR_PROXY_INFO& proxy) {
  std::string url = address ? address : "";
  while (!url.empty() && (url.back() == ' ' || url.back() == '\t')) url.pop_back();
  while (!url.empty() && (url.front() == ' ' || url.front() == '\t')) url.erase(0, 1);
  if (url.find("://") == std::string::npos && !url.empty()) url = "https://" + url;
  if (url.empty() || url.compare(0, 8, "https://") != 0) {
    SXL_LOG("sys", 2, "使用统计服务地址无效:%s", address ? address : "");
    std::lock_guard<std::mutex> lk(g_mu);
    g_settings.url.clear();
    return 0;
  }
  std::lock_guard<std::mutex> lk(g_mu);
  g_settings.url = url;
  g_settings.timeout = timeout ? timeout : 30;
  g_settings.proxy = proxy;
  return 1;
}

int SendI1000(const COUNTOR_I1000& record) {
  std::lock_guard<std::mutex> lk(g_mu);
  if (!g_running || g_stopping || g_settings.url.empty()) return 0;
  if (g_queue.size() >= kMaxQueued) {
    SXL_LOG("sys", 2, "使用统计上报队列已满,丢弃事件:%s", record.event.c_str());
    return 0;
  }
  g_queue.emplace_back(g_settings, record);
  g_cv.notify_all();
  return 1;
}
