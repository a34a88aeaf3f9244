// HTTP requests over libcurl's easy interface (one handle per request, verified TLS) and the
// JSON exchange on top of it: request text converted from GBK to UTF-8, reply kept as UTF-8.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <cstdint>
#include <curl/curl.h>
#include <string>

#include "CharsetConvert.h"
#include "Proxy.h"
#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CHttpClient {
 public:
  // Adds header lines to the request; the lines go into a list the client frees after the request.
  typedef void (*HeaderHook)(CURL* handle);

  // libcurl result code (0 success, an HTTP error status included), 2 when no handle can be made.
  int Get(const char* url, const char* query, const ST_PROXY_INFO* proxy, std::string& reply, HeaderHook hook,
          uint16_t timeout, bool escape);
  int Post(const char* url, const char* body, const ST_PROXY_INFO* proxy, std::string& reply, HeaderHook hook,
           uint16_t timeout, bool escape);

  static void JsHeader(CURL* handle);    // "Accept: application/json, text/javascript, */*; q=0.01"
  static void JsonHeader(CURL* handle);  // "Content-Type: application/x-www-form-urlencoded"
  static size_t OnWriteData(void* data, size_t size, size_t count, std::string* target);

  // Certificate authorities trusted for TLS: a PEM file; empty restores the system's store.
  static void SetCAFile(const char* path);

 private:
  int Perform(bool post, const char* url, const char* text, const ST_PROXY_INFO* proxy, std::string& reply,
              HeaderHook hook, uint16_t timeout, bool escape);
};

class ZYTOOLS_API CHttpJson {
 public:
  CHttpJson(const char* url, uint16_t timeout, bool escape);

  void SetUrl(const char* url);
  void SetProxy(const ST_PROXY_INFO& proxy);
  int GetStringJson(const char* query);  // 1 on success, else 0
  int PostStringJson(const char* body);  // 1 on success, else 0
  int PostFileJson(const char* path);    // the file's bytes as the body; 0 when it cannot be read
  CCharsetConvert* GetRspJson();
  int GetErrorCode();  // the last request's code, then reset to 0

 private:
  int Exchange(bool post, const char* text);

  uint16_t m_nTimeout;
  bool m_bEscape;
  CString m_strUrl;
  CCharsetConvert m_rsp;
  int m_nErrorCode;
  ST_PROXY_INFO m_proxy;
};

}  // namespace ZYNS
