/*
 * Fetches a URL into a file over a blocking socket, with optional proxy and TLS. DownloadFile
 * shows the order the steps need: ParseURL, Socket, Connect or ProcyConnect, StartTls for https,
 * SendRequest, which also reads the response head, then Receive until the body is complete.
 * SendAll and RecvSome choose between TLS and the bare socket by m_pTls, so the steps above them
 * are the same for both. The head stays in the object for the status and field calls, while
 * BodySink decodes the body on its way to the file. Only the CA path is shared between objects,
 * under its own lock.
 */
#include "ZYCopy.h"  // before String.h: TOOL's copies of the utility classes

#include "HttpSocket.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <plat/paths.h>
#include <strings.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "String.h"

namespace TOOL {

namespace {

#ifndef ERROR_INTERNET_SEC_CERT_ERRORS
#define ERROR_INTERNET_SEC_CERT_ERRORS 12055
#endif

const int kBodyChunk = 1024;
const int kBodyTimeoutMs = 10000;

std::mutex g_caLock;
std::string g_caFile;  // guarded by g_caLock

// The address of a host by name (first address of the resolver); false when it does not resolve.
bool resolve(const char* host, in_addr& out) {
  hostent* h = gethostbyname(host);
  if (!h || !h->h_addr_list || !h->h_addr_list[0]) return false;
  std::memcpy(&out, h->h_addr_list[0], sizeof out);
  return true;
}

// The value of a head field found as a whole name at the start of a line, case-insensitive.
bool head_field(const char* head, int size, const char* name, std::string& value) {
  size_t n = std::strlen(name);
  std::string h(head, (size_t)size);
  // Starting behind the first CR LF skips the status line.
  for (size_t line = h.find("\r\n"); line != std::string::npos; line = h.find("\r\n", line + 2)) {
    size_t at = line + 2;
    // The size test guarantees that the character behind the name exists. Asking for a colon there
    // keeps "Content-Length" from matching a longer name such as "Content-Length-X".
    if (h.size() - at <= n || strncasecmp(h.c_str() + at, name, n) != 0 || h[at + n] != ':') continue;
    size_t from = h.find_first_not_of(" \t", at + n + 1), to = h.find("\r\n", at);
    if (from == std::string::npos || from > to) from = to;
    value = h.substr(from, to == std::string::npos ? std::string::npos : to - from);
    return true;
  }
  return false;
}

// Where the body goes: the file, decoded first when the server compressed it.
class BodySink {
 public:
  // Any other encoding stays PLAIN, and its bytes go to the file as received.
  BodySink(FILE* f, const std::string& encoding) : f_(f) {
    if (strcasecmp(encoding.c_str(), "gzip") == 0) mode_ = GZIP;
    if (strcasecmp(encoding.c_str(), "deflate") == 0) mode_ = DEFLATE;
  }
  ~BodySink() {
    if (started_) inflateEnd(&z_);
  }
  bool Write(const char* data, int size) {
    if (mode_ == PLAIN) return fwrite(data, 1, (size_t)size, f_) == (size_t)size;
    // The decoder is set up with the first piece of data, because Start has to look at the first
    // bytes to tell the stream's form.
    if (!started_ && !Start((const unsigned char*)data, size)) return false;
    z_.next_in = (Bytef*)data;
    z_.avail_in = (uInt)size;
    while (z_.avail_in > 0) {
      if (ended_) return false;  // bytes behind the end of the stream
      unsigned char out[16384];
      z_.next_out = out;
      z_.avail_out = sizeof out;
      int r = inflate(&z_, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that no progress was possible with the present input and room; it
      // does not mean damaged data.
      if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return false;
      size_t got = sizeof out - z_.avail_out;
      if (got && fwrite(out, 1, got, f_) != got) return false;
      if (r == Z_STREAM_END) ended_ = true;
      if (r == Z_BUF_ERROR && got == 0) break;
    }
    return true;
  }
  // A compressed body must have reached the end of its stream.
  bool Finish() const { return mode_ == PLAIN || (started_ && ended_) || !started_; }

 private:
  enum Mode { PLAIN, GZIP, DEFLATE };
  bool Start(const unsigned char* p, int size) {
    // 15 is the largest window, and adding 32 lets zlib recognise either head by itself; a
    // negative value means a raw stream without a head. A zlib head has 8 in the low half of its
    // first byte, and its first two bytes, read as one big-endian number, divide by 31: 0x78 0x9C
    // is 30876, or 31 * 996.
    int bits = 15 + 32;  // gzip, or the zlib wrapper
    // "deflate" is meant to be the zlib wrapper; some servers send the raw stream
    if (mode_ == DEFLATE && size >= 2 && !((p[0] & 0x0F) == 8 && ((p[0] << 8) | p[1]) % 31 == 0)) bits = -15;
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit2(&z_, bits) != Z_OK) return false;
    started_ = true;
    return true;
  }
  FILE* f_;
  Mode mode_ = PLAIN;
  z_stream z_{};
  bool started_ = false, ended_ = false;
};

// Returns a copy made under the lock, so a later SetCaFile cannot change the text while it is in
// use. A backslash, or a colon as second character, marks the Windows form: C:/ca.pem is
// converted, /etc/ca.pem is not.
std::string ca_file() {
  std::lock_guard<std::mutex> lk(g_caLock);
  std::string ca = g_caFile;
  // the system names files in the Windows view; OpenSSL opens host paths
  if (!ca.empty() && (ca.find('\\') != std::string::npos || (ca.size() > 1 && ca[1] == ':')))
    ca = plat::to_host_path(ca);
  return ca;
}

}  // namespace

// A head size of -1 means that no head was read yet, and m_s is 0 while there is no socket; the
// other methods test for both.
CHttpSocket::CHttpSocket()
    : m_nResponseHeaderSize(-1), m_bResponsed(false), m_nCurIndex(0), m_s(0), m_bConnected(false), m_pTls(nullptr) {
  m_requestheader[0] = '\0';
  m_ResponseHeader[0] = '\0';
}

CHttpSocket::~CHttpSocket() { CloseSocket(); }

int CHttpSocket::InitWSA() { return CSocket::InitWSA(); }  // 1.1 only, as TOOL's socket asks
int CHttpSocket::ReleaseWSA() { return CSocket::ReleaseWSA(); }

void CHttpSocket::SetCaFile(const char* path) {
  std::lock_guard<std::mutex> lk(g_caLock);
  g_caFile = path ? path : "";
}

int CHttpSocket::Socket() {
  if (m_bConnected) return 0;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The new socket is made before the old one is closed, so a failure leaves the old one usable.
  if (s == INVALID_SOCKET) return 0;
  if (m_s) closesocket(m_s);  // a socket made before and never connected
  m_s = s;
  return 1;
}

int CHttpSocket::Connect(const char* host, unsigned short port) {
  if (!host) return 0;
  if (m_bConnected) CloseSocket();
  in_addr addr;
  // CloseSocket sets m_s to 0, so after an earlier connection Socket has to be called again before
  // a connect can succeed.
  if (!resolve(host, addr) || !m_s) return 0;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr = addr;
  if (connect(m_s, (sockaddr*)&sa, sizeof sa) == SOCKET_ERROR) return 0;
  m_bConnected = true;
  return 1;
}

int CHttpSocket::ProcyConnect(const char* host, unsigned short port, int kind, const char* proxyHost,
                              unsigned short proxyPort, const char* user, const char* password) {
  if (!host) return 0;
  if (m_bConnected) CloseSocket();
  in_addr addr;
  if (!resolve(host, addr) || !m_s) return 0;
  if (CProxy::ConnectProxyServer(m_s, proxyHost, proxyPort) != 1) return 0;
  int r;
  switch (kind) {
    case 1: r = CProxy::HTTPHostConnect(m_s, host, port, nullptr, nullptr); break;
    case 2: r = CProxy::SOCKS4ProxyConnect(m_s, host, port); break;
    case 3: r = CProxy::SOCKS4AProxyConnect(m_s, host, port); break;
    case 4: r = CProxy::SOCKS5ProxyConnect(m_s, host, port, user, password); break;
    default: r = 0; break;
  }
  // An unknown kind also ends here, after the proxy was reached. m_bConnected stays false, but
  // CloseSocket goes by m_s and still closes the socket.
  if (r != 1) return 0;
  m_bConnected = true;
  return 1;
}

const char* CHttpSocket::FormatRequestHeader(const char* host, const char* path, long& length, const char* cookie,
                                             const char* referer, long rangeStart, long rangeEnd, long) {
  std::string h = std::string("GET ") + (path ? path : "") + " HTTP/1.1\r\n";
  h += std::string("Host:") + (host ? host : "") + "\r\n";
  h += "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n";
  h += "Accept: text/html, application/xhtml+xml, */*\r\n";
  h += "Accept-Language: zh-CN\r\n";
  h += "Accept-Encoding: gzip, deflate\r\n";
  h += "DNT: 1\r\n";
  h += "Cache-Control: no-cache\r\n";
  h += "Connection: Keep-Alive\r\n";
  if (referer) h += std::string("Referer: ") + referer + "\r\n";
  if (cookie) h += std::string("Cookie: ") + cookie + "\r\n";
  // A start of 0 asks for the whole resource. 100 and 199 give "bytes=100-199"; 100 with an end of
  // 0 gives the open form "bytes=100-".
  if (rangeStart > 0) {
    h += "Range: bytes=" + std::to_string(rangeStart) + "-";
    if (rangeEnd > rangeStart) h += std::to_string(rangeEnd);
    h += "\r\n";
  }
  h += "\r\n";
  if (h.size() >= sizeof m_requestheader) {  // does not fit: no head
    m_requestheader[0] = '\0';
    length = 0;
    return nullptr;
  }
  std::memcpy(m_requestheader, h.c_str(), h.size() + 1);
  length = (long)h.size();
  return m_requestheader;
}

int CHttpSocket::SendAll(const char* data, int size) {
  int at = 0;
  while (at < size) {
    // One call may take only part of the data, so the loop goes on from where it stopped.
    int n = m_pTls ? SSL_write((SSL*)m_pTls, data + at, size - at) : send(m_s, data + at, size - at, 0);
    if (n <= 0) return 0;
    at += n;
  }
  return 1;
}

// Brings TLS reads to the results of recv: 0 only when the peer ended the TLS session properly, -1
// for anything else. A connection that is cut off therefore counts as an error and not as an end.
int CHttpSocket::RecvSome(char* buffer, int size) {
  if (!m_pTls) return recv(m_s, buffer, size, 0);
  int n = SSL_read((SSL*)m_pTls, buffer, size);
  if (n > 0) return n;
  return SSL_get_error((SSL*)m_pTls, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

int CHttpSocket::SendRequest(const char* text, long length) {
  if (!m_bConnected) return 0;
  if (!text) text = m_requestheader;
  if (length == 0) length = (long)std::strlen(text);
  if (length <= 0 || !SendAll(text, (int)length)) return 0;
  // Without this, GetResponseHeader would hand back the head of an earlier request instead of
  // reading the new one.
  m_bResponsed = false;
  int size = 0;
  GetResponseHeader(size);
  // 1 only says that the request went out. When no head came back, GetServerState gives -1.
  return 1;
}

int CHttpSocket::Receive(char* buffer, int size) {
  if (!m_bConnected || !buffer || size <= 0) return 0;
  int n = RecvSome(buffer, size);
  if (n > 0) return n;
  CloseSocket();
  return n < 0 ? -1 : 0;
}

void CHttpSocket::EndTls() {
  if (!m_pTls) return;
  SSL* ssl = (SSL*)m_pTls;
  // The context must be fetched before SSL_free, as the object keeps only the session. StartTls
  // leaves its own reference to the context in place, and it is dropped here.
  SSL_CTX* ctx = SSL_get_SSL_CTX(ssl);
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  m_pTls = nullptr;
}

int CHttpSocket::CloseSocket() {
  // Having no socket counts as success, so DownloadFile can call this at its end even when Receive
  // has closed the socket already.
  if (!m_s) return 1;
  // TLS ends first, as the session still refers to the socket.
  EndTls();
  if (closesocket(m_s) == SOCKET_ERROR) return 0;
  m_s = 0;
  m_bConnected = false;
  return 1;
}

int CHttpSocket::GetRequestHeader(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = (int)std::strlen(m_requestheader);
  if (n > size) n = size;
  std::memcpy(buffer, m_requestheader, (size_t)n);
  return n;
}

int CHttpSocket::SetTimeout(int ms, int kind) {
  if (!m_s) return 0;
  DWORD v = (DWORD)ms;
  return setsockopt(m_s, SOL_SOCKET, kind ? SO_SNDTIMEO : SO_RCVTIMEO, (const char*)&v, sizeof v) == 0 ? 1 : 0;
}

// Reads single bytes so that nothing behind the blank line is consumed; the first Receive then
// starts exactly at the body. A head that fills all 1024 bytes gets no terminator, so readers must
// go by m_nResponseHeaderSize.
int CHttpSocket::ReadResponseHeader() {
  int n = 0;
  while (n < HEAD_SIZE) {
    char c;
    if (RecvSome(&c, 1) != 1) break;
    m_ResponseHeader[n++] = c;
    if (n >= 4 && std::memcmp(m_ResponseHeader + n - 4, "\r\n\r\n", 4) == 0) break;
  }
  if (n < HEAD_SIZE) m_ResponseHeader[n] = '\0';
  m_nResponseHeaderSize = n;
  m_bResponsed = true;
  return n;
}

// Tells a whole head from one cut off by a closed connection, a receive error or the size limit.
bool CHttpSocket::HeadComplete() const {
  int n = m_nResponseHeaderSize;
  return n >= 4 && std::memcmp(m_ResponseHeader + n - 4, "\r\n\r\n", 4) == 0;
}

const char* CHttpSocket::GetResponseHeader(int& length) {
  if (!m_bResponsed) ReadResponseHeader();
  length = m_nResponseHeaderSize;
  return m_ResponseHeader;
}

// Goes on from m_nCurIndex, so a line longer than the buffer comes in pieces over several calls,
// and only the last piece ends in a line feed.
int CHttpSocket::GetResponseLine(char* buffer, int size) {
  int end = m_nResponseHeaderSize < 0 ? 0 : m_nResponseHeaderSize;
  if (m_nCurIndex >= end) {
    m_nCurIndex = 0;
    return -1;
  }
  int n = 0;
  while (m_nCurIndex < end && n < size) {
    char c = m_ResponseHeader[m_nCurIndex++];
    buffer[n++] = c;
    if (c == '\n') break;
  }
  return n;
}

int CHttpSocket::GetField(const char* name, char* buffer, int size) {
  if (!name || m_nResponseHeaderSize < 0) return -1;
  CString head(m_ResponseHeader, m_nResponseHeaderSize);
  int at = head.Find(name, 0);
  if (at < 0) return -1;
  // Skips the name, the colon and one blank: for "Location: /a" the value starts 10 characters
  // behind the match and has length 2. The clamp covers a name found at the very end of the head.
  int from = at + (int)std::strlen(name) + 2;
  if (from > head.GetLength()) from = head.GetLength();
  int to = head.Find("\r\n", from);
  if (to < 0) to = head.GetLength();
  int len = to - from;
  if (!buffer || len >= size) return 0;
  std::memcpy(buffer, head.GetData() + from, (size_t)len);
  buffer[len] = '\0';
  return len;
}

int CHttpSocket::GetLocation(char* buffer, int size) { return GetField("Location", buffer, size); }

// "HTTP/1.1 200" has its digits at offsets 9 to 11, hence the least size of 12.
int CHttpSocket::GetServerState() {
  if (m_nResponseHeaderSize < 12) return -1;
  int code = 0;
  for (int i = 9; i < 12; ++i) {
    char c = m_ResponseHeader[i];
    if (c < '0' || c > '9') return -1;  // no status line
    code = code * 10 + (c - '0');
  }
  return code;
}

int CHttpSocket::ParseURLWorker(const char* url, URL_COMPONENTSA& parts, int& scheme, unsigned short& port,
                                DWORD flags) {
  std::vector<char> canon(URL_SIZE);
  DWORD size = (DWORD)canon.size();
  if (!InternetCanonicalizeUrlA(url, canon.data(), &size, flags)) {
    // Only a buffer that is too small is worth a second try, made with the size that the first
    // call reported.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
    canon.resize(size + 1);
    size = (DWORD)canon.size();
    if (!InternetCanonicalizeUrlA(url, canon.data(), &size, flags)) return 0;
  }
  if (!InternetCrackUrlA(canon.data(), 0, (flags & ICU_DECODE) ? ICU_DECODE : 0, &parts)) return 0;
  scheme = (int)parts.nScheme;
  port = parts.nPort;
  return 1;
}

int CHttpSocket::ParseURL(const char* url, int& scheme, char* host, char* path, unsigned short& port) {
  // The scheme stays -1 unless the whole parse succeeds. DownloadFile uses this to tell a URL that
  // did not parse, where the system's error is kept, from a scheme it does not support.
  scheme = -1;
  if (!url || !host || !path) return 0;
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = URL_SIZE;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = URL_SIZE;
  int s = -1;
  unsigned short p = 0;
  if (!ParseURLWorker(url, parts, s, p, ICU_BROWSER_MODE)) return 0;
  scheme = s;
  port = p;
  return 1;
}

bool CHttpSocket::StartTls(const char* host) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return false;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  std::string ca = ca_file();
  // With no CA file set, OpenSSL's default locations apply. A file that is set but cannot be
  // loaded fails the call; it does not fall back to them.
  if (ca.empty() ? SSL_CTX_set_default_verify_paths(ctx) != 1 : SSL_CTX_load_verify_locations(ctx, ca.c_str(), nullptr) != 1) {
    SSL_CTX_free(ctx);
    return false;
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  SSL* ssl = SSL_new(ctx);
  if (!ssl) {
    SSL_CTX_free(ctx);
    return false;
  }
  // Stored before the handshake, so that on a later failure CloseSocket frees the session and its
  // context through EndTls. Returning false without freeing them here is therefore right.
  m_pTls = ssl;
  in_addr lit;
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // An IPv4 literal is checked against the certificate's addresses and sends no server name. A
  // host name is sent to the server, so that it can pick its certificate, and is then checked
  // against that certificate.
  bool named = inet_pton(AF_INET, host, &lit) == 1 ? X509_VERIFY_PARAM_set1_ip_asc(param, host) == 1
                                                    : (SSL_set_tlsext_host_name(ssl, host) == 1 &&
                                                       X509_VERIFY_PARAM_set1_host(param, host, 0) == 1);
  if (!named || SSL_set_fd(ssl, (int)m_s) != 1 || SSL_connect(ssl) != 1 || SSL_get_verify_result(ssl) != X509_V_OK) {
    // Entries left in the thread's OpenSSL error queue could mislead a later SSL_get_error.
    ERR_clear_error();
    // DownloadFile reports this code, as it takes the last error when it has no cause of its own.
    SetLastError(ERROR_INTERNET_SEC_CERT_ERRORS);
    return false;
  }
  return true;
}

// While error is 0, no cause has been noted yet; the end of the function then fills in the
// system's last error. Steps that know better set it themselves, to the HTTP status or -1.
int CHttpSocket::DownloadFile(const char* url, const char* localPath, const tagPROCY_INFO* proxy, int& error) {
  error = 0;
  std::string encoded;
  ChinaToUrlA(url ? url : "", encoded);
  std::vector<char> host(URL_SIZE), path(URL_SIZE);
  int scheme = -1;
  unsigned short port = 0;
  bool ok = false;
  FILE* file = nullptr;
  if (!url || !ParseURL(encoded.c_str(), scheme, host.data(), path.data(), port) ||
      (scheme != INTERNET_SCHEME_HTTP && scheme != INTERNET_SCHEME_HTTPS) || m_bConnected) {
    if (scheme != -1 && !m_bConnected) SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    goto done;
  }
  if (!Socket()) goto done;
  if (proxy) {
    if (!ProcyConnect(host.data(), port, proxy->nProxyType, proxy->szProxyHost, proxy->usProxyPort,
                      proxy->szUserName[0] ? proxy->szUserName : nullptr,
                      proxy->szPassword[0] ? proxy->szPassword : nullptr))
      goto done;
  } else if (!Connect(host.data(), port)) {
    goto done;
  }
  // Behind a proxy the handshake runs through the tunnel, and the certificate is checked for the
  // target host, not for the proxy.
  if (scheme == INTERNET_SCHEME_HTTPS && !StartTls(host.data())) goto done;
  {
    // These variables live in a block that closes before the label, because C++ does not let a
    // goto jump forward past initialisations into their scope.
    long length = 0;
    if (!FormatRequestHeader(host.data(), path.data(), length, nullptr, nullptr, 0, 0, 0) ||
        !SendRequest(m_requestheader, length))
      goto done;
    // The head has been read by now, so this limits the body only, and each single receive rather
    // than the whole transfer.
    SetTimeout(kBodyTimeoutMs, 0);
    int state = GetServerState();
    if (state == -1 || !HeadComplete()) {  // no head, no status line, or a head over the limit
      error = -1;
      goto done;
    }
    if (state != 200) {
      error = state;
      goto done;
    }
    // Opened only after a 200, so an earlier failure leaves an existing file untouched.
    file = fopen(localPath ? localPath : "", "wb");
    if (!file) goto done;
    std::string value, encoding;
    long long expected = head_field(m_ResponseHeader, m_nResponseHeaderSize, "Content-Length", value)
                             ? std::strtoll(value.c_str(), nullptr, 10)
                             : 0;
    head_field(m_ResponseHeader, m_nResponseHeaderSize, "Content-Encoding", encoding);
    BodySink sink(file, encoding);
    long long total = 0;
    bool written = true;
    char chunk[kBodyChunk];
    while (expected > 0 && total < expected) {
      // Never asks for more than the body still holds: 2500 bytes are requested as 1024, 1024 and
      // 452 when each receive is filled.
      int want = expected - total < kBodyChunk ? (int)(expected - total) : kBodyChunk;
      int n = Receive(chunk, want);
      if (n <= 0) break;
      // Counts bytes as received, before decoding, because Content-Length gives the compressed
      // size.
      total += n;
      if (!sink.Write(chunk, n)) {
        written = false;
        break;
      }
    }
    ok = total == expected && written && sink.Finish();
    if (!ok) error = -1;  // a short body, or a compressed body that does not decode
  }
done:
  if (file) fclose(file);
  // Taken before CloseSocket, whose calls could replace the last error.
  if (!ok && error == 0) error = (int)GetLastError();
  CloseSocket();
  return ok ? 1 : 0;
}

}  // namespace TOOL
