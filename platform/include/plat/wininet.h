// WinINet's URL functions and the proxy query (A forms; URLs are GBK bytes).
#pragma once
#include "wintypes.h"

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

typedef enum {
  INTERNET_SCHEME_PARTIAL = -2, INTERNET_SCHEME_UNKNOWN = -1, INTERNET_SCHEME_DEFAULT = 0, INTERNET_SCHEME_FTP,
  INTERNET_SCHEME_GOPHER, INTERNET_SCHEME_HTTP, INTERNET_SCHEME_HTTPS, INTERNET_SCHEME_FILE, INTERNET_SCHEME_NEWS,
  INTERNET_SCHEME_MAILTO, INTERNET_SCHEME_SOCKS, INTERNET_SCHEME_JAVASCRIPT, INTERNET_SCHEME_VBSCRIPT,
  INTERNET_SCHEME_RES
} INTERNET_SCHEME;

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_FTP_PORT 21
#define INTERNET_DEFAULT_GOPHER_PORT 70
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_DEFAULT_SOCKS_PORT 1080
#define INTERNET_MAX_URL_LENGTH 2084
#define INTERNET_MAX_HOST_NAME_LENGTH 256
#define INTERNET_MAX_PATH_LENGTH 2048

#define ICU_ESCAPE 0x80000000
#define ICU_USERNAME 0x40000000
#define ICU_NO_ENCODE 0x20000000
#define ICU_DECODE 0x10000000
#define ICU_NO_META 0x08000000
#define ICU_ENCODE_SPACES_ONLY 0x04000000
#define ICU_BROWSER_MODE 0x02000000
#define ICU_ENCODE_PERCENT 0x00001000

#define INTERNET_OPTION_PROXY 38
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006
#define ERROR_INTERNET_INVALID_OPTION 12009
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018

typedef struct {
  DWORD dwStructSize;
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
} URL_COMPONENTSA, *LPURL_COMPONENTSA;
typedef URL_COMPONENTSA URL_COMPONENTS;
typedef LPURL_COMPONENTSA LPURL_COMPONENTS;

typedef struct {
  DWORD dwAccessType;
  LPCSTR lpszProxy;
  LPCSTR lpszProxyBypass;
} INTERNET_PROXY_INFO, *LPINTERNET_PROXY_INFO;

// Splits a URL. Per component: a buffer and its size (characters with the terminator)
// receives a copy; a null pointer with a non-zero length receives a pointer into the URL
// and the length; a zero length skips it. Without an extra-info request the query stays
// in the path. ICU_DECODE / ICU_ESCAPE decode %XX into the caller's buffers.
BOOL InternetCrackUrlA(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA parts);
BOOL InternetCrackUrl(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA parts);
// Escapes unsafe characters and removes "." and ".." segments (ICU_ flags as documented).
// *length: the buffer size in; the result's length out, or the size needed (with the
// terminator) with ERROR_INSUFFICIENT_BUFFER.
BOOL InternetCanonicalizeUrlA(LPCSTR url, LPSTR buffer, LPDWORD length, DWORD flags);
BOOL InternetCanonicalizeUrl(LPCSTR url, LPSTR buffer, LPDWORD length, DWORD flags);
// INTERNET_OPTION_PROXY with a null handle: the system proxy (from http_proxy / https_proxy
// and no_proxy) as an INTERNET_PROXY_INFO followed by its texts.
BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length);
BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length);
