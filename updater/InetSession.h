// Downloads of the updater: one file per request over libcurl, with progress, redirects
// (at most 5, http and https only), the proxy of Proxy.ini, a connect time-out and a
// low-speed limit.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <plat/wintypes.h>

struct PROXY_INFO {
  char usr[64] = {};
  char password[64] = {};
  char ip[128] = {};
  int32_t port = 0;
  int32_t type = 0;  // 0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5
};

enum { DL_EVENT_DATA = 1, DL_EVENT_PROGRESS = 2, DL_EVENT_END = 3 };

// Result codes of a request.
enum {
  DL_RUNNING = -1,
  DL_OK = 0,
  DL_OPEN_FAILED = 3,   // the sink could not open the local file
  DL_SHORT_WRITE = 4,   // the sink wrote fewer bytes than it received
  DL_INCOMPLETE = 5,    // last reported received size differs from the total
  DL_LIB_FAILED = 6,    // library failure: m_nCurlCode and m_strError set
};

class IDownloadEvent;

struct DOWNLOAD_REQUEST {
  DOWNLOAD_REQUEST();
  std::string m_strUrl;        // already encoded
  std::string m_strLocalPath;  // file to write
  IDownloadEvent* m_pSink = nullptr;
  PROXY_INFO m_proxy;
  int m_nEventKind = 0;
  int64_t m_nTotal = 0;
  int64_t m_nReceived = 0;
  size_t m_nDataLen = 0;
  const char* m_pData = nullptr;
  int m_nResult = DL_RUNNING;
  int m_nCurlCode = 0;
  std::string m_strError;
  // set by another thread: the transfer ends at its next progress check (at least once a second)
  const std::atomic<bool>* m_pCancel = nullptr;
  // transfer limits (seconds; bytes per second)
  long m_nConnectTimeout;
  long m_nLowSpeedTime;
  long m_nLowSpeedLimit;
};

class IDownloadEvent {
 public:
  virtual ~IDownloadEvent() = default;
  // Non-zero goes on; zero refuses the data and stops the transfer.
  virtual int OnDownloadEvent(DOWNLOAD_REQUEST* req) = 0;
};

// File sink of the start-up downloads; deletes itself on the end event.
class CUrlFile : public IDownloadEvent {
 public:
  int OnDownloadEvent(DOWNLOAD_REQUEST* req) override;
  ~CUrlFile() override;

 private:
  FILE* m_pFile = nullptr;
};

namespace upd {
// What a file sink does with a data event: opens the request's local path on the first
// data (result 3 when it cannot), writes the data (result 4 on a short write). 0 stops.
int WriteDownloadData(FILE*& file, DOWNLOAD_REQUEST* req);
// The end event: closes the file (a failed close is result 4) and clears the sink.
void CloseDownloadFile(FILE*& file, DOWNLOAD_REQUEST* req);
}  // namespace upd

class CInetSession {
 public:
  // Proxy.ini, section "proxy". Creates, fills or drops the record.
  static void ReadProxyFile(const char* path, std::unique_ptr<PROXY_INFO>& proxy);
  // Encodes the address, downloads it into localPath through a CUrlFile. out, when given,
  // receives the finished request (result, library code and text).
  static bool Download(const std::string& url, const std::string& localPath, const PROXY_INFO* proxy,
                       DOWNLOAD_REQUEST* out = nullptr);
  static bool Perform(DOWNLOAD_REQUEST& req);
  // Double-byte characters of the system code page become percent-encoded UTF-8.
  static std::string EncodeUrl(const std::string& url);
  // Limits that new requests start with (from the updater's settings).
  static void SetDefaultLimits(long connectTimeout, long lowSpeedTime, long lowSpeedLimit);

  // "CInetSession::sm_uMsg": download reports sent to a window (registered by the program).
  static UINT sm_uMsg;
};
