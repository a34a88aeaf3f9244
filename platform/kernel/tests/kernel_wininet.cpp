// WinINet's URL cracker, canonicaliser and proxy query.
#include <gtest/gtest.h>
#include <wininet.h>

#include <cstdlib>
#include <string>

namespace {

struct Cracked {
  BOOL ok;
  DWORD error;
  std::string scheme, host, user, password, path, extra;
  int nscheme, port;
};

// Cracks into buffers of the given size (characters with the terminator).
Cracked crack(const char* url, DWORD size = 256, bool with_extra = true, DWORD flags = 0) {
  char s[512], h[512], u[512], p[512], path[512], x[512];
  URL_COMPONENTS uc = {};
  uc.dwStructSize = sizeof uc;
  uc.lpszScheme = s, uc.dwSchemeLength = size;
  uc.lpszHostName = h, uc.dwHostNameLength = size;
  uc.lpszUserName = u, uc.dwUserNameLength = size;
  uc.lpszPassword = p, uc.dwPasswordLength = size;
  uc.lpszUrlPath = path, uc.dwUrlPathLength = size;
  if (with_extra) uc.lpszExtraInfo = x, uc.dwExtraInfoLength = size;
  SetLastError(0);
  Cracked c{};
  c.ok = InternetCrackUrlA(url, 0, flags, &uc);
  c.error = GetLastError();
  if (c.ok) c.scheme = s, c.host = h, c.user = u, c.password = p, c.path = path, c.extra = with_extra ? x : "";
  c.nscheme = uc.nScheme;
  c.port = uc.nPort;
  return c;
}

TEST(WinInet, CrackUrlTable) {
  struct Case {
    const char* url;
    const char* scheme;
    int nscheme, port;
    const char* host;
    const char* user;
    const char* password;
    const char* path;
    const char* extra;
  } cases[] = {
      {"http://www.example.com/a/b.html?x=1#top", "http", INTERNET_SCHEME_HTTP, 80, "www.example.com", "", "", "/a/b.html", "?x=1#top"},
      {"https://host:8443", "https", INTERNET_SCHEME_HTTPS, 8443, "host", "", "", "", ""},
      {"HTTPS://Host/", "HTTPS", INTERNET_SCHEME_HTTPS, 443, "Host", "", "", "/", ""},
      {"http://me:secret@10.0.0.1:8080/p", "http", INTERNET_SCHEME_HTTP, 8080, "10.0.0.1", "me", "secret", "/p", ""},
      {"ftp://files.example.com/pub", "ftp", INTERNET_SCHEME_FTP, 21, "files.example.com", "", "", "/pub", ""},
      {"http://host:/x", "http", INTERNET_SCHEME_HTTP, 80, "host", "", "", "/x", ""},
      {"http://host/%E9%BB%84 gold", "http", INTERNET_SCHEME_HTTP, 80, "host", "", "", "/%E9%BB%84 gold", ""},
      {"http://host/行情/数据.xml", "http", INTERNET_SCHEME_HTTP, 80, "host", "", "", "/行情/数据.xml", ""},
      {"abc://h/p", "abc", INTERNET_SCHEME_UNKNOWN, 0, "h", "", "", "/p", ""},
  };
  for (auto& c : cases) {
    Cracked r = crack(c.url);
    ASSERT_TRUE(r.ok) << c.url << " error " << r.error;
    EXPECT_EQ(r.scheme, c.scheme) << c.url;
    EXPECT_EQ(r.nscheme, c.nscheme) << c.url;
    EXPECT_EQ(r.port, c.port) << c.url;
    EXPECT_EQ(r.host, c.host) << c.url;
    EXPECT_EQ(r.user, c.user) << c.url;
    EXPECT_EQ(r.password, c.password) << c.url;
    EXPECT_EQ(r.path, c.path) << c.url;
    EXPECT_EQ(r.extra, c.extra) << c.url;
  }
  // without an extra-info request the query stays in the path; decoding on request
  EXPECT_EQ(crack("http://h/a?b=1", 256, false).path, "/a?b=1");
  EXPECT_EQ(crack("http://h/%41%2fb", 256, true, ICU_DECODE).path, "/A/b");
}

TEST(WinInet, CrackUrlFailures) {
  struct Case {
    const char* url;
    DWORD size;
    DWORD error;
  } cases[] = {
      {"www.example.com/index.html", 256, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"", 256, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"C:\\dir\\file", 256, ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http://host:99999/", 256, ERROR_INTERNET_INVALID_URL},
      {"http://host:8x/", 256, ERROR_INTERNET_INVALID_URL},
      {"http://averyveryverylonghostname/", 8, ERROR_INSUFFICIENT_BUFFER},
  };
  for (auto& c : cases) {
    Cracked r = crack(c.url, c.size);
    EXPECT_FALSE(r.ok) << c.url;
    EXPECT_EQ(r.error, c.error) << c.url;
  }
  // the size needed comes back; pointers into the URL when no buffer is given
  char host[4];
  URL_COMPONENTS uc = {};
  uc.dwStructSize = sizeof uc;
  uc.lpszHostName = host;
  uc.dwHostNameLength = sizeof host;
  uc.dwUrlPathLength = 1;  // pointer form
  const char* url = "http://example.com/path";
  EXPECT_FALSE(InternetCrackUrlA(url, 0, 0, &uc));
  EXPECT_EQ(uc.dwHostNameLength, 12u);  // "example.com" and its terminator
  EXPECT_EQ(uc.lpszUrlPath, url + 18);
  EXPECT_EQ(uc.dwUrlPathLength, 5u);
  uc.dwStructSize = 0;
  EXPECT_FALSE(InternetCrackUrlA(url, 0, 0, &uc));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

std::string canon(const char* url, DWORD flags) {
  char buf[512];
  DWORD n = sizeof buf;
  if (!InternetCanonicalizeUrlA(url, buf, &n, flags)) return "error " + std::to_string(GetLastError());
  EXPECT_EQ(n, strlen(buf));
  return buf;
}

TEST(WinInet, CanonicalizeTable) {
  struct Case {
    const char* url;
    DWORD flags;
    const char* out;
  } cases[] = {
      {"HTTP://WWW.Example.COM", 0, "http://www.example.com/"},
      {"http://h/a/./b/../c", 0, "http://h/a/c"},
      {"http://h/a/../../b", 0, "http://h/b"},
      {"http://h/a/./b", ICU_NO_META, "http://h/a/./b"},
      {"http://h/a b?q=x y", 0, "http://h/a%20b?q=x%20y"},
      {"http://h/a b?q=x y", ICU_BROWSER_MODE, "http://h/a%20b?q=x y"},
      {"http://h/黄金", ICU_BROWSER_MODE, "http://h/%BB%C6%BD%F0"},  // GBK bytes escaped
      {"http://h/%41 b", ICU_DECODE, "http://h/A%20b"},
      {"http://h/a b", ICU_NO_ENCODE, "http://h/a b"},
      {"http://h/100%", 0, "http://h/100%"},
      {"http://h/100%", ICU_ENCODE_PERCENT, "http://h/100%25"},
      {"http://h\\dir\\f.txt", 0, "http://h/dir/f.txt"},
      {"  http://h/x  ", 0, "http://h/x"},
  };
  for (auto& c : cases) EXPECT_EQ(canon(c.url, c.flags), c.out) << c.url;
  char small[8];
  DWORD n = sizeof small;
  EXPECT_FALSE(InternetCanonicalizeUrlA("http://example.com/", small, &n, ICU_BROWSER_MODE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(n, 20u);  // 19 characters and the terminator
}

TEST(WinInet, ProxyFromTheEnvironment) {
  setenv("http_proxy", "http://user:pw@10.1.2.3:3128/", 1);
  setenv("no_proxy", "localhost,127.0.0.1", 1);
  DWORD n = 0;
  EXPECT_FALSE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, nullptr, &n));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  std::vector<char> buf(n);
  ASSERT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buf.data(), &n));
  auto* info = (INTERNET_PROXY_INFO*)buf.data();
  EXPECT_EQ(info->dwAccessType, (DWORD)INTERNET_OPEN_TYPE_PROXY);
  EXPECT_STREQ(info->lpszProxy, "10.1.2.3:3128");
  EXPECT_STREQ(info->lpszProxyBypass, "localhost;127.0.0.1");
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  unsetenv("https_proxy");
  unsetenv("HTTPS_PROXY");
  n = (DWORD)buf.size();
  ASSERT_TRUE(InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buf.data(), &n));
  EXPECT_EQ(info->dwAccessType, (DWORD)INTERNET_OPEN_TYPE_DIRECT);
  EXPECT_STREQ(info->lpszProxy, "");
  EXPECT_FALSE(InternetQueryOptionA(nullptr, 12345, buf.data(), &n));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INTERNET_INVALID_OPTION);
}

}  // namespace
