/*
 * Runs single HTTP GET and POST requests through libcurl and builds a text exchange on them.
 * CHttpJson::Exchange converts the request text to UTF-8, passes it through CHttpClient to Perform
 * and, on success, stores the reply in m_rsp. Perform creates and destroys one handle per call.
 * The certificate file is shared by all threads under a mutex, while the header list belongs to
 * the thread whose request is running.
 */
#include "HttpJson.h"

#include <plat/paths.h>

#include <cstdio>
#include <mutex>

namespace ZYNS {

namespace {
std::mutex g_caLock;
std::string g_caFile;

// Header lines added by the hook of the request running on this thread.
thread_local curl_slist* t_headers = nullptr;

// Meant to be called from a header hook, since Perform frees the list after the transfer. When the
// append fails, the list built so far stays in use.
void AddHeader(CURL* handle, const char* line) {
  curl_slist* list = curl_slist_append(t_headers, line);
  if (!list) return;
  t_headers = list;
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, t_headers);
}

std::once_flag g_globalInit;
}  // namespace

void CHttpClient::SetCAFile(const char* path) {
  std::lock_guard<std::mutex> lk(g_caLock);
  g_caFile = path ? path : "";
}

void CHttpClient::JsHeader(CURL* handle) { AddHeader(handle, "Accept: application/json, text/javascript, */*; q=0.01"); }

void CHttpClient::JsonHeader(CURL* handle) { AddHeader(handle, "Content-Type: application/x-www-form-urlencoded"); }

// libcurl passes size as 1, so count is the number of bytes and returning it reports everything as
// consumed. The -1 differs from any real count and makes libcurl abort the transfer.
size_t CHttpClient::OnWriteData(void* data, size_t size, size_t count, std::string* target) {
  if (!data || !target) return static_cast<size_t>(-1);
  target->append(static_cast<const char*>(data), size * count);
  return count;
}

int CHttpClient::Get(const char* url, const char* query, const ST_PROXY_INFO* proxy, std::string& reply,
                     HeaderHook hook, uint16_t timeout, bool escape) {
  return Perform(false, url, query, proxy, reply, hook, timeout, escape);
}

int CHttpClient::Post(const char* url, const char* body, const ST_PROXY_INFO* proxy, std::string& reply,
                      HeaderHook hook, uint16_t timeout, bool escape) {
  return Perform(true, url, body, proxy, reply, hook, timeout, escape);
}

// Appends to reply without clearing it, so callers pass an empty string. The escape flag takes
// effect for POST only; a GET query goes into the URL as given.
int CHttpClient::Perform(bool post, const char* url, const char* text, const ST_PROXY_INFO* proxy,
                         std::string& reply, HeaderHook hook, uint16_t timeout, bool escape) {
  // The global set-up must run once before the first handle, also when several threads send their
  // first request together.
  std::call_once(g_globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* h = curl_easy_init();
  if (!h) return CURLE_FAILED_INIT;
  if (!url) url = "";
  if (!text) text = "";

  char* escaped = nullptr;
  // Length 0 makes libcurl measure the text itself. The whole body is encoded, separators
  // included: a=1 becomes a%3D1.
  if (post && escape) escaped = curl_easy_escape(h, text, 0);

  std::string target = url;
  if (!post) target += std::string("?") + text;
  curl_easy_setopt(h, CURLOPT_URL, target.c_str());
  // A URL with any other scheme, such as file, fails instead of being opened.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  if (post) curl_easy_setopt(h, CURLOPT_POST, 1L);

  std::string proxyAddr;
  if (proxy && proxy->type != 0) {
    char addr[64];
    // At most 15 characters of the address are used, the length of the longest dotted IPv4
    // address.
    std::snprintf(addr, sizeof(addr), "%.15s:%d", proxy->ip, proxy->port);
    proxyAddr = addr;
    curl_easy_setopt(h, CURLOPT_PROXY, proxyAddr.c_str());
    long kind = CURLPROXY_HTTP;
    switch (proxy->type) {
      case 2: kind = CURLPROXY_SOCKS4; break;
      case 3: kind = CURLPROXY_SOCKS4A; break;
      case 4: kind = CURLPROXY_SOCKS5; break;
      default: break;
    }
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, kind);
    // Makes an HTTP proxy open a CONNECT tunnel for plain http targets too.
    curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (!proxy->user.empty() && !proxy->password.empty()) {
      // separate options: a ':' inside the user name cannot shift the split
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
    }
  } else {
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // direct, whatever the environment names
  }

  // libcurl keeps only the pointer, so the text has to outlive the transfer; escaped is therefore
  // freed after curl_easy_perform. No size is set, so the body ends at the first zero byte.
  if (post) curl_easy_setopt(h, CURLOPT_POSTFIELDS, escaped ? escaped : text);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, nullptr);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CHttpClient::OnWriteData);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
  // Keeps libcurl from using signals for timeouts, which is needed in a multi-threaded process.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout));
  // Limits the whole request, connecting included, in seconds; 0 means no overall limit.
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeout));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string ca;
  {
    // The path is copied so that the lock is not held during the transfer.
    std::lock_guard<std::mutex> lk(g_caLock);
    ca = g_caFile;
  }
  // The system names files in the Windows view (a drive letter or backslashes); libcurl opens host paths.
  if (!ca.empty() && (ca.find('\\') != std::string::npos || (ca.size() > 1 && ca[1] == ':')))
    ca = plat::to_host_path(ca);
  if (!ca.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());

  // The outer request's list is put aside and restored afterwards, so a nested request neither
  // sends nor frees the outer header lines.
  curl_slist* outer = t_headers;  // a hook may itself run a request
  t_headers = nullptr;
  if (hook) hook(h);
  CURLcode rc = curl_easy_perform(h);
  curl_slist_free_all(t_headers);
  t_headers = outer;
  if (escaped) curl_free(escaped);
  curl_easy_cleanup(h);
  return rc;
}

CHttpJson::CHttpJson(const char* url, uint16_t timeout, bool escape)
    : m_nTimeout(timeout), m_bEscape(escape), m_strUrl(url ? url : ""), m_nErrorCode(0) {}

void CHttpJson::SetUrl(const char* url) { m_strUrl = url ? url : ""; }
void CHttpJson::SetProxy(const ST_PROXY_INFO& proxy) { m_proxy = proxy; }
CCharsetConvert* CHttpJson::GetRspJson() { return &m_rsp; }

int CHttpJson::GetErrorCode() {
  int code = m_nErrorCode;
  m_nErrorCode = 0;
  return code;
}

int CHttpJson::GetStringJson(const char* query) { return Exchange(false, query); }
int CHttpJson::PostStringJson(const char* body) { return Exchange(true, body); }

// Returns 1 or 0 and leaves the detail in m_nErrorCode: -1 for an empty URL, otherwise a libcurl
// code. After a failure m_rsp still holds the previous reply.
int CHttpJson::Exchange(bool post, const char* text) {
  if (m_strUrl.IsEmpty()) {
    m_nErrorCode = -1;
    return 0;
  }
  if (!text) text = "";
  CCharsetConvert conv(text, CCharsetConvert::TYPE_ANSI);
  // Empty text skips the conversion, so a null pointer here can only mean that the conversion
  // failed.
  const char* utf8 = *text ? conv.Utf8() : "";
  if (!utf8) {  // not valid text of the code page: nothing is sent
    m_nErrorCode = CURLE_BAD_FUNCTION_ARGUMENT;
    return 0;
  }
  std::string reply;
  CHttpClient client;
  int rc = post ? client.Post(m_strUrl, utf8, &m_proxy, reply, &CHttpClient::JsonHeader, m_nTimeout, m_bEscape)
                : client.Get(m_strUrl, utf8, &m_proxy, reply, &CHttpClient::JsonHeader, m_nTimeout, m_bEscape);
  m_nErrorCode = rc;
  if (rc != 0) return 0;
  m_rsp.Reset(reply.c_str(), CCharsetConvert::TYPE_UTF8);
  return 1;
}

// The content takes the same path as PostStringJson: it is read as ANSI text and ends at the first
// zero byte. A file that cannot be read gives 0 without changing the error code.
int CHttpJson::PostFileJson(const char* path) {
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return 0;
  std::string data;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) data.append(chunk, n);
  bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) return 0;
  return PostStringJson(data.c_str());
}

}  // namespace ZYNS
