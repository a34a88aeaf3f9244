// WinINet's URL cracking and canonicalisation, and the system proxy query.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "plat/wininet.h"
#include "windows.h"

namespace {

struct Span {
  size_t at = 0, len = 0;
  bool present = false;
};

struct Parsed {
  Span scheme, user, password, host, port, path, extra;
  INTERNET_SCHEME kind = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT port_number = 0;
};

INTERNET_SCHEME scheme_kind(std::string_view s) {
  static const struct {
    const char* name;
    INTERNET_SCHEME kind;
  } table[] = {{"ftp", INTERNET_SCHEME_FTP},       {"gopher", INTERNET_SCHEME_GOPHER}, {"http", INTERNET_SCHEME_HTTP},
               {"https", INTERNET_SCHEME_HTTPS},   {"file", INTERNET_SCHEME_FILE},     {"news", INTERNET_SCHEME_NEWS},
               {"mailto", INTERNET_SCHEME_MAILTO}, {"socks", INTERNET_SCHEME_SOCKS},   {"javascript", INTERNET_SCHEME_JAVASCRIPT},
               {"vbscript", INTERNET_SCHEME_VBSCRIPT}, {"res", INTERNET_SCHEME_RES}};
  // Equal length is required before the case-blind compare, so "http" does not match the start of
  // "https". An unlisted scheme is not an error; it yields the unknown kind.
  for (auto& t : table)
    if (s.size() == strlen(t.name) && strncasecmp(s.data(), t.name, s.size()) == 0) return t.kind;
  return INTERNET_SCHEME_UNKNOWN;
}

INTERNET_PORT default_port(INTERNET_SCHEME k) {
  switch (k) {
    case INTERNET_SCHEME_FTP: return INTERNET_DEFAULT_FTP_PORT;
    case INTERNET_SCHEME_GOPHER: return INTERNET_DEFAULT_GOPHER_PORT;
    case INTERNET_SCHEME_HTTP: return INTERNET_DEFAULT_HTTP_PORT;
    case INTERNET_SCHEME_HTTPS: return INTERNET_DEFAULT_HTTPS_PORT;
    case INTERNET_SCHEME_SOCKS: return INTERNET_DEFAULT_SOCKS_PORT;
    default: return 0;
  }
}

// Length of the scheme before its ':'; 0 when the text does not start with one.
size_t scheme_length(std::string_view u) {
  if (u.empty() || !isalpha((unsigned char)u[0])) return 0;
  size_t i = 1;
  while (i < u.size() && (isalnum((unsigned char)u[i]) || u[i] == '+' || u[i] == '-' || u[i] == '.')) ++i;
  return i < u.size() && u[i] == ':' && i > 1 ? i : 0;  // one letter is a drive ("C:")
}

DWORD parse(std::string_view u, Parsed* p) {
  size_t sl = scheme_length(u);
  if (!sl) return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  p->scheme = {0, sl, true};
  p->kind = scheme_kind(u.substr(0, sl));
  size_t i = sl + 1;
  // Without "//", as in "mailto:x", there is no host, the port stays 0 and the text after the
  // colon goes to the path.
  if (u.compare(i, 2, "//") == 0) {
    i += 2;
    size_t end = u.find_first_of("/?#\\", i);
    if (end == std::string_view::npos) end = u.size();
    std::string_view auth = u.substr(i, end - i);
    // The last '@' ends the user information and the first ':' inside it ends the user name, so a
    // password may contain both characters.
    size_t at = auth.rfind('@');
    size_t hs = i;
    if (at != std::string_view::npos) {
      std::string_view ui = auth.substr(0, at);
      size_t colon = ui.find(':');
      p->user = {i, colon == std::string_view::npos ? ui.size() : colon, true};
      if (colon != std::string_view::npos) p->password = {i + colon + 1, ui.size() - colon - 1, true};
      hs = i + at + 1;
    }
    std::string_view hp = u.substr(hs, end - hs);
    size_t colon = hp.rfind(':');
    if (!hp.empty() && hp[0] == '[') {  // [v6]:port
      size_t close = hp.find(']');
      // Colons inside the brackets belong to the address. For "[::1]:80" the bracket closes at 4
      // and the port colon is at 5. Anything but a colon after the bracket means no port.
      colon = close != std::string_view::npos && close + 1 < hp.size() && hp[close + 1] == ':' ? close + 1 : std::string_view::npos;
    }
    p->host = {hs, colon == std::string_view::npos ? hp.size() : colon, true};
    if (colon != std::string_view::npos) {
      std::string_view digits = hp.substr(colon + 1);
      p->port = {hs + colon + 1, digits.size(), true};
      unsigned long n = 0;
      for (char c : digits) {
        if (!isdigit((unsigned char)c)) return ERROR_INTERNET_INVALID_URL;
        n = n * 10 + (unsigned long)(c - '0');
        // Testing after each digit stops a long run of digits before n can overflow.
        if (n > 65535) return ERROR_INTERNET_INVALID_URL;
      }
      // "host:" with nothing after the colon gets the scheme's default port, while its port span
      // is present with length 0.
      p->port_number = digits.empty() ? default_port(p->kind) : (INTERNET_PORT)n;
    } else {
      p->port_number = default_port(p->kind);
    }
    i = end;
  }
  size_t q = u.find_first_of("?#", i);
  if (q == std::string_view::npos) q = u.size();
  // Path and extra are marked present even when empty, and extra keeps its leading '?' or '#'. The
  // two spans always touch, which InternetCrackUrlA relies on.
  p->path = {i, q - i, true};
  p->extra = {q, u.size() - q, true};
  return NO_ERROR;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both hex digits must lie inside the text. "%41" becomes "A", while "%4" or "%zz" is copied
    // unchanged.
    if (s[i] == '%' && i + 2 < s.size() && hexval(s[i + 1]) >= 0 && hexval(s[i + 2]) >= 0) {
      out += (char)(hexval(s[i + 1]) * 16 + hexval(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// One component into the caller's record; false (with the needed size) when the buffer is small.
bool give(std::string_view url, Span s, bool decoding, LPSTR& ptr, DWORD& len) {
  if (len == 0) return true;  // not asked for
  // The pointer form hands back raw text: it is not decoded, has no terminator at len, and lives
  // only as long as the caller's URL.
  if (!ptr) {                 // a pointer into the URL
    ptr = s.present ? const_cast<char*>(url.data()) + s.at : nullptr;
    len = s.present ? (DWORD)s.len : 0;
    return true;
  }
  std::string text = s.present ? std::string(url.substr(s.at, s.len)) : std::string();
  if (decoding) text = decode(text);
  // One byte is kept for the terminator, so four characters need a len of 5. On failure len
  // includes the terminator; on success it does not.
  if (text.size() >= len) {
    len = (DWORD)text.size() + 1;
    return false;
  }
  memcpy(ptr, text.data(), text.size());
  ptr[text.size()] = 0;
  len = (DWORD)text.size();
  return true;
}

bool unsafe(unsigned char c, DWORD flags) {
  // This flag overrides the other tests, including the one for '%'.
  if (flags & ICU_ENCODE_SPACES_ONLY) return c == ' ';
  // '%' is left alone by default so that existing escapes are not escaped twice, which would turn
  // "%20" into "%2520".
  if (c == '%') return (flags & ICU_ENCODE_PERCENT) != 0;
  // A zero byte is caught by the first test; strchr would otherwise match it against the list's
  // own terminator.
  return c <= 0x20 || c >= 0x7F || strchr("<>\"{}|\\^`", c) != nullptr;
}

std::string encode(std::string_view s, DWORD flags) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned keeps the table index below within 0 to 15. A space, 0x20, comes out
  // as "%20".
  for (unsigned char c : s) {
    if (unsafe(c, flags)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

// "." and ".." segments of an absolute path removed; ".." never climbs above the root.
std::string remove_dots(const std::string& path) {
  std::string out;
  size_t i = 0;
  // Each segment carries its leading slash, so dropping one also drops its separator. "/a/b/../c"
  // builds "/a", "/a/b", back to "/a", then "/a/c".
  while (i < path.size()) {
    size_t j = path.find('/', i + 1);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);  // "/name" (or "name" at the start)
    if (seg == "/." || seg == ".") {
      if (j == path.size()) out += '/';
    } else if (seg == "/.." || seg == "..") {
      size_t k = out.rfind('/');
      out.resize(k == std::string::npos ? 0 : k);
      // A dot segment at the end leaves a slash, so "/a/b/.." becomes "/a/" and still names a
      // directory.
      if (j == path.size()) out += '/';
    } else {
      out += seg;
    }
    i = j;
  }
  return out;
}

// The order of steps matters: the query is split off before slashes and dots are handled, and
// decoding comes before encoding so that characters it exposes are escaped again.
std::string canonicalize(std::string u, DWORD flags) {
  size_t a = u.find_first_not_of(" \t\r\n");
  u.erase(0, a == std::string::npos ? u.size() : a);
  size_t q = u.find_first_of("?#");
  // In browser mode, blanks at the end of a query or fragment are kept. In the other cases they
  // are trimmed.
  if (!(flags & ICU_BROWSER_MODE) || q == std::string::npos) {
    size_t b = u.find_last_not_of(" \t\r\n");
    u.resize(b == std::string::npos ? 0 : b + 1);
    q = u.find_first_of("?#");
  }
  std::string head = q == std::string::npos ? u : u.substr(0, q);
  std::string tail = q == std::string::npos ? std::string() : u.substr(q);
  std::string prefix;
  size_t sl = scheme_length(head);
  if (sl) {
    bool hierarchical = head.compare(sl + 1, 2, "//") == 0;
    INTERNET_SCHEME kind = scheme_kind(std::string_view(head).substr(0, sl));
    for (size_t i = 0; i < sl; ++i) head[i] = (char)tolower((unsigned char)head[i]);
    if (kind == INTERNET_SCHEME_HTTP || kind == INTERNET_SCHEME_HTTPS || kind == INTERNET_SCHEME_FTP)
      for (auto& c : head)
        if (c == '\\') c = '/';
    size_t path_at = sl + 1;
    if (hierarchical) {
      size_t end = head.find('/', sl + 3);
      if (end == std::string::npos) {
        end = head.size();
        head += '/';
      }
      for (size_t i = sl + 3; i < end; ++i) head[i] = (char)tolower((unsigned char)head[i]);
      path_at = end;
    }
    // The scheme and host are set aside here so that dot removal, decoding and encoding touch only
    // the path.
    prefix = head.substr(0, path_at);
    head = head.substr(path_at);
  }
  if (!(flags & ICU_NO_META)) head = remove_dots(head);
  if (flags & ICU_DECODE) {
    head = decode(head);
    if (!(flags & ICU_BROWSER_MODE)) tail = decode(tail);
  }
  if (!(flags & ICU_NO_ENCODE)) {
    head = encode(head, flags);
    if (!(flags & ICU_BROWSER_MODE)) tail = encode(tail, flags);
  }
  return prefix + head + tail;
}

std::string env(const char* lower, const char* upper) {
  const char* v = getenv(lower);
  // A variable set to an empty string counts as unset, so the upper-case name is tried next.
  if (!v || !*v) v = getenv(upper);
  return v ? v : "";
}

// "http://user:pw@host:port/" -> "host:port"
std::string proxy_address(std::string p) {
  size_t s = p.find("://");
  if (s != std::string::npos) p.erase(0, s + 3);
  size_t at = p.rfind('@');
  if (at != std::string::npos) p.erase(0, at + 1);
  size_t slash = p.find('/');
  if (slash != std::string::npos) p.resize(slash);
  return p;
}

}  // namespace

BOOL InternetCrackUrlA(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA uc) {
  if (!url || !uc || uc->dwStructSize != sizeof(URL_COMPONENTSA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A length of 0 means the URL is zero-terminated. Otherwise only that many characters are read.
  std::string_view u(url, url_length ? url_length : strlen(url));
  Parsed p;
  DWORD err = parse(u, &p);
  if (err) {
    SetLastError(err);
    return FALSE;
  }
  bool decoding = (flags & (ICU_DECODE | ICU_ESCAPE)) != 0;
  Span path = p.path;
  // Since extra starts where path ends, adding the lengths covers "/a?b" with one span.
  if (!uc->lpszExtraInfo && uc->dwExtraInfoLength == 0) path.len += p.extra.len;  // the query stays in the path
  bool ok = true;
  // &= does not short-circuit, so each component that is too long reports its needed size in a
  // single failed call.
  ok &= give(u, p.scheme, false, uc->lpszScheme, uc->dwSchemeLength);
  ok &= give(u, p.host, decoding, uc->lpszHostName, uc->dwHostNameLength);
  ok &= give(u, p.user, decoding, uc->lpszUserName, uc->dwUserNameLength);
  ok &= give(u, p.password, decoding, uc->lpszPassword, uc->dwPasswordLength);
  ok &= give(u, path, decoding, uc->lpszUrlPath, uc->dwUrlPathLength);
  ok &= give(u, p.extra, decoding, uc->lpszExtraInfo, uc->dwExtraInfoLength);
  // Scheme and port are filled in even when a buffer proves too small.
  uc->nScheme = p.kind;
  uc->nPort = p.port_number;
  if (!ok) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  SetLastError(NO_ERROR);
  return TRUE;
}
BOOL InternetCrackUrl(LPCSTR url, DWORD url_length, DWORD flags, LPURL_COMPONENTSA uc) {
  return InternetCrackUrlA(url, url_length, flags, uc);
}

BOOL InternetCanonicalizeUrlA(LPCSTR url, LPSTR buffer, LPDWORD length, DWORD flags) {
  if (!url || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string out = canonicalize(url, flags);
  // length counts the terminator when a size is asked for or a buffer offered, but not when the
  // result is returned.
  if (!buffer || *length <= out.size()) {
    *length = (DWORD)out.size() + 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, out.c_str(), out.size() + 1);
  *length = (DWORD)out.size();
  SetLastError(NO_ERROR);
  return TRUE;
}
BOOL InternetCanonicalizeUrl(LPCSTR url, LPSTR buffer, LPDWORD length, DWORD flags) {
  return InternetCanonicalizeUrlA(url, buffer, length, flags);
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length) {
  if (!length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (handle) {  // no session handles here: only the global options
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return FALSE;
  }
  if (option != INTERNET_OPTION_PROXY) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  std::string proxy = env("http_proxy", "HTTP_PROXY");
  // The HTTPS proxy is consulted only when no HTTP proxy is set.
  if (proxy.empty()) proxy = env("https_proxy", "HTTPS_PROXY");
  proxy = proxy_address(proxy);
  std::string bypass = env("no_proxy", "NO_PROXY");
  // The environment separates hosts by commas, while the Windows list uses semicolons.
  for (auto& c : bypass)
    if (c == ',') c = ';';
  // The record and both strings share one block. "h:80" and "a;b" need the record size plus 5 plus
  // 4 bytes.
  DWORD need = (DWORD)(sizeof(INTERNET_PROXY_INFO) + proxy.size() + 1 + bypass.size() + 1);
  if (!buffer || *length < need) {
    *length = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* info = (INTERNET_PROXY_INFO*)buffer;
  char* text = (char*)buffer + sizeof(INTERNET_PROXY_INFO);
  memcpy(text, proxy.c_str(), proxy.size() + 1);
  memcpy(text + proxy.size() + 1, bypass.c_str(), bypass.size() + 1);
  info->dwAccessType = proxy.empty() ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY;
  // These point into the caller's buffer, so nothing needs freeing, but copying the record
  // elsewhere does not copy the text. With no proxy set, the pointer leads to an empty string, not
  // null.
  info->lpszProxy = text;
  info->lpszProxyBypass = text + proxy.size() + 1;
  *length = need;
  SetLastError(NO_ERROR);
  return TRUE;
}
BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length) {
  return InternetQueryOptionA(handle, option, buffer, length);
}
