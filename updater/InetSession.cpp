/*
 * Fetches one address into one local file over libcurl. Download encodes the address, gives the
 * request a heap-allocated CUrlFile and calls Perform, which blocks while curl calls back: body
 * bytes and progress figures are stored in the request and passed to its sink as events. The
 * request is thus the state shared by curl, the sink and the caller. Its result code is settled in
 * steps, the last of them the end event, after which the sink is gone. Proxy settings come from an
 * INI file, transfer limits from process-wide defaults.
 */
#include "InetSession.h"

#include <windows.h>

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ProfileIni.h"
#include "UpdFile.h"

namespace {
// Defaults: 30 seconds to connect, and a transfer that stays below 1 byte per second for 60
// seconds is ended. They are atomic so that one thread may set them while another builds a
// request.
std::atomic<long> g_connectTimeout{30}, g_lowSpeedTime{60}, g_lowSpeedLimit{1};

// Copies at most cap - 1 bytes and then terminates, so cap must be at least 1. A 64-byte field
// keeps the first 63 bytes of a longer value.
void copy_cut(char* dst, size_t cap, const std::string& s) {
  size_t n = s.size() < cap - 1 ? s.size() : cap - 1;
  std::memcpy(dst, s.data(), n);
  dst[n] = '\0';
}

size_t write_cb(char* ptr, size_t size, size_t nmemb, void* ud) {
  auto* req = static_cast<DOWNLOAD_REQUEST*>(ud);
  size_t len = size * nmemb;
  req->m_pData = ptr;
  req->m_nDataLen = len;
  req->m_nEventKind = DL_EVENT_DATA;
  // curl treats a return value other than len as a write error, so the 0 below ends the transfer.
  // Without a sink the data is dropped but counts as taken.
  if (!req->m_pSink || req->m_pSink->OnDownloadEvent(req)) return len;
  return 0;
}

int progress_cb(void* ud, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* req = static_cast<DOWNLOAD_REQUEST*>(ud);
  // Tested before the size checks, so that cancelling also works while the total is unknown; a
  // non-zero return makes curl abort.
  if (req->m_pCancel && req->m_pCancel->load()) return 1;
  // Without a known total nothing is recorded: m_nTotal stays 0, which Perform later takes as a
  // size it cannot compare.
  if (dltotal < 1) return 0;
  if ((int64_t)dlnow == req->m_nReceived) return 0;
  req->m_nReceived = (int64_t)dlnow;
  req->m_nTotal = (int64_t)dltotal;
  req->m_nEventKind = DL_EVENT_PROGRESS;
  if (req->m_pSink) req->m_pSink->OnDownloadEvent(req);
  return 0;
}

// One double-byte character of the system code page, through UTF-16, as UTF-8; empty
// when the two bytes are not one character.
std::string acp_pair_to_utf8(const char* two) {
  WCHAR w[4];
  int nw = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, two, 2, w, 4);
  if (nw <= 0) return {};
  char out[16];
  int n = WideCharToMultiByte(CP_UTF8, 0, w, nw, out, (int)sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out, (size_t)n) : std::string();
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

DOWNLOAD_REQUEST::DOWNLOAD_REQUEST()
    : m_nConnectTimeout(g_connectTimeout), m_nLowSpeedTime(g_lowSpeedTime), m_nLowSpeedLimit(g_lowSpeedLimit) {}

// Affects requests constructed afterwards; an existing one keeps the limits its constructor
// copied.
void CInetSession::SetDefaultLimits(long connectTimeout, long lowSpeedTime, long lowSpeedLimit) {
  g_connectTimeout = connectTimeout;
  g_lowSpeedTime = lowSpeedTime;
  g_lowSpeedLimit = lowSpeedLimit;
}

CUrlFile::~CUrlFile() {
  // The file is still open here only when no end event came, because CloseDownloadFile nulls the
  // pointer.
  if (m_pFile) std::fclose(m_pFile);
}

namespace upd {
int WriteDownloadData(FILE*& file, DOWNLOAD_REQUEST* req) {
  if (!file) {
    // Opened at the first data event, not earlier, because "wb" empties an existing file: a
    // transfer that fails before any data leaves the old file as it was. An event of length 0
    // comes through here too and creates an empty file.
    file = OpenFile(req->m_strLocalPath.c_str(), "wb");
    if (!file) {
      req->m_nResult = DL_OPEN_FAILED;
      return 0;
    }
  }
  if (req->m_nDataLen && std::fwrite(req->m_pData, 1, req->m_nDataLen, file) != req->m_nDataLen) {
    req->m_nResult = DL_SHORT_WRITE;
    return 0;
  }
  return 1;
}

void CloseDownloadFile(FILE*& file, DOWNLOAD_REQUEST* req) {
  if (file) {
    // fclose writes out what is still buffered, so a full disk may show only now. An earlier error
    // code is kept; only DL_OK is replaced.
    if (std::fclose(file) != 0 && req->m_nResult == DL_OK) req->m_nResult = DL_SHORT_WRITE;
    file = nullptr;
  }
  // The null pointer tells Download that the sink has gone and must not be deleted again.
  req->m_pSink = nullptr;
}
}  // namespace upd

int CUrlFile::OnDownloadEvent(DOWNLOAD_REQUEST* req) {
  switch (req->m_nEventKind) {
    case DL_EVENT_DATA:
      return upd::WriteDownloadData(m_pFile, req);
    case DL_EVENT_END:
      upd::CloseDownloadFile(m_pFile, req);
      // Requires an object made with new; no member may be touched after this.
      delete this;
      return 1;
    default:
      return 1;
  }
}

bool CInetSession::Perform(DOWNLOAD_REQUEST& req) {
  global_init();
  CURL* h = curl_easy_init();
  if (!h) {
    req.m_nResult = DL_LIB_FAILED;
    req.m_nCurlCode = 2;
    req.m_strError = "初始化curl失败";
    // The end event is sent on this path too, since a CUrlFile frees itself only then.
    if (req.m_pSink) {
      req.m_nEventKind = DL_EVENT_END;
      req.m_pSink->OnDownloadEvent(&req);
    }
    return false;
  }
  curl_easy_setopt(h, CURLOPT_URL, req.m_strUrl.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_cb);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &req);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  // curl calls the progress function only with NOPROGRESS off, and cancelling depends on that
  // function.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress_cb);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &req);
  // Safe transfer: http and https only, also after redirects; an HTTP error status is a
  // failure, not a file; a dead or stalled peer ends the transfer; TLS stays verified.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its time-outs, which do not mix with threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, req.m_nConnectTimeout);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, req.m_nLowSpeedTime);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, req.m_nLowSpeedLimit);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);

  const PROXY_INFO& p = req.m_proxy;
  std::string proxyAddr;
  if (p.type != 0) {
    proxyAddr = std::string(p.ip) + ":" + std::to_string(p.port);
    long kind = CURLPROXY_HTTP;
    switch (p.type) {
      case 2: kind = CURLPROXY_SOCKS4; break;
      case 3: kind = CURLPROXY_SOCKS4A; break;
      case 4: kind = CURLPROXY_SOCKS5; break;
      default: kind = CURLPROXY_HTTP; break;
    }
    curl_easy_setopt(h, CURLOPT_PROXY, proxyAddr.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, kind);
    // Makes an HTTP proxy open a CONNECT tunnel for plain http addresses as well, not just for
    // https.
    curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (p.usr[0]) {
      // name and password apart, so that a colon in the name cannot shift them
      curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, p.usr);
      curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, p.password);
    }
  } else {
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // no proxy from the environment either
  }

  // Serves as the "no error yet" mark: the steps below turn it into DL_OK only if nothing has set
  // another code meanwhile.
  req.m_nResult = DL_RUNNING;
  CURLcode rc = curl_easy_perform(h);
  bool transferred = rc == CURLE_OK;
  if (!transferred) {
    req.m_nResult = DL_LIB_FAILED;
    req.m_nCurlCode = (int)rc;
    req.m_strError = curl_easy_strerror(rc);
  }
  curl_easy_cleanup(h);

  if (transferred) {
    // With a known total the two counts must agree: 900 bytes reported of 1000 gives DL_INCOMPLETE
    // even though curl saw no error.
    if (req.m_nTotal != 0) {
      if (req.m_nReceived != req.m_nTotal) req.m_nResult = DL_INCOMPLETE;
      else if (req.m_nResult == DL_RUNNING) req.m_nResult = DL_OK;
    } else {
      // The total is unknown or the body was empty. An empty data event makes the sink open its
      // file if it has not done so, so that an empty download still leaves a file of 0 bytes.
      req.m_nEventKind = DL_EVENT_DATA;
      req.m_pData = nullptr;
      req.m_nDataLen = 0;
      int ok = req.m_pSink ? req.m_pSink->OnDownloadEvent(&req) : 1;
      if (ok && req.m_nResult == DL_RUNNING) req.m_nResult = DL_OK;
    }
  }
  if (req.m_pSink) {
    req.m_nEventKind = DL_EVENT_END;
    req.m_pSink->OnDownloadEvent(&req);
  }
  // Read after the end event on purpose, because a failed close may just have replaced DL_OK.
  return req.m_nResult == DL_OK;
}

bool CInetSession::Download(const std::string& url, const std::string& localPath, const PROXY_INFO* proxy,
                            DOWNLOAD_REQUEST* out) {
  DOWNLOAD_REQUEST req;
  req.m_strUrl = EncodeUrl(url);
  req.m_strLocalPath = localPath;
  if (proxy) req.m_proxy = *proxy;
  req.m_nResult = DL_RUNNING;
  bool ok = false;
  // An empty address or path starts no transfer: the call returns false and the result stays
  // DL_RUNNING.
  if (!req.m_strUrl.empty() && !localPath.empty()) {
    req.m_pSink = new CUrlFile;
    ok = Perform(req);
    if (req.m_pSink) {  // the sink deletes itself on the end event; this is only a guard
      delete req.m_pSink;
      req.m_pSink = nullptr;
    }
  }
  if (out) *out = req;
  return ok;
}

std::string CInetSession::EncodeUrl(const std::string& url) {
  std::string out;
  static const char hex[] = "0123456789abcdef";
  // ASCII bytes pass unchanged, including '%' and '/', so an already encoded address is not
  // encoded twice. With code page 936 the bytes D6 D0 become U+4E2D, in UTF-8 E4 B8 AD, and come
  // out as "%e4%b8%ad".
  for (size_t i = 0; i < url.size(); ++i) {
    unsigned char b = (unsigned char)url[i];
    if (b < 0x80) {
      out.push_back((char)b);
      continue;
    }
    std::string utf8;
    if (i + 1 < url.size()) utf8 = acp_pair_to_utf8(url.data() + i);
    if (!utf8.empty()) {
      ++i;
    } else {
      utf8.assign(1, (char)b);  // not a character of the code page: the byte alone, encoded
    }
    for (unsigned char u : utf8) {
      if (std::isalnum(u) && u < 0x80) out.push_back((char)u);
      else if (u < 0x80 && std::isspace(u)) out.push_back('+');
      else {
        out.push_back('%');
        out.push_back(hex[u >> 4]);
        out.push_back(hex[u & 15]);
      }
    }
  }
  return out;
}

void CInetSession::ReadProxyFile(const char* path, std::unique_ptr<PROXY_INFO>& proxy) {
  auto get = [&](const char* key) { return upd::ReadProfileString("proxy", key, path); };
  if (get("proxy") != "1") {
    proxy.reset();
    return;
  }
  // An existing record is reused, so a value that is missing from the file keeps what the record
  // held before.
  if (!proxy) proxy = std::make_unique<PROXY_INFO>();
  int t = std::atoi(get("proxytype").c_str());
  // The numbers in the file differ from those of PROXY_INFO: proxytype=2 is stored as 4, which
  // Perform maps to SOCKS5. A missing value reads as 0 and gives SOCKS4; an unlisted number drops
  // the record.
  switch (t) {
    case 0: proxy->type = 2; break;
    case 1: case 3: case 4: proxy->type = 1; break;
    case 2: proxy->type = 4; break;
    case 5: proxy->type = 3; break;
    default:
      proxy.reset();
      return;
  }
  std::string v;
  if (!(v = get("ip")).empty()) copy_cut(proxy->ip, sizeof proxy->ip, v);
  if (!(v = get("port")).empty()) proxy->port = std::atoi(v.c_str());
  if (!(v = get("usr")).empty()) copy_cut(proxy->usr, sizeof proxy->usr, v);
  if (!(v = get("password")).empty()) copy_cut(proxy->password, sizeof proxy->password, v);
}
