/*
 * Sends one message through an SMTP conversation on a blocking socket, in plain text until the
 * server offers STARTTLS and through OpenSSL after that. SendMail runs connection, login, envelope
 * with headers, text part, attachments and ending in that order; the first step that fails stops
 * the chain and the socket is closed. Output passes through SendRaw and replies through ReadReply,
 * and both choose TLS or the bare socket by whether m_pTls is set. Bytes received beyond one reply
 * wait in m_strPending for the next. The attachment list is kept between mails until it is edited.
 */
#include "SendMail.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstring>

#include "Base64.h"

namespace ZYNS {

namespace {

// Applies to each single receive or send, so it bounds a stalled call and not the whole mail.
const DWORD kTimeoutMs = 30000;
const size_t kBase64Line = 76;  // characters of one encoded line
// 76 / 4 * 3 = 57 bytes encode to exactly 76 characters without padding, so "=" can appear only in
// the last line of a file.
const size_t kPieceBytes = kBase64Line / 4 * 3;

bool has_line_break(const char* s) { return strchr(s, '\r') || strchr(s, '\n'); }

bool is_ascii(const char* s) {
  for (; *s; ++s)
    if ((unsigned char)*s >= 0x80) return false;
  return true;
}

std::string b64(const char* data, size_t n) {
  CBase64 enc;
  char* p = enc.Encode((const BYTE*)data, (int)n);
  if (!p) return {};
  // The encoder's result is a process-heap block: it is copied and then returned with HeapFree,
  // which delete or free could not replace.
  std::string out = p;
  HeapFree(GetProcessHeap(), 0, p);
  return out;
}

// A header text as it stands when plain ASCII, else as an encoded word of the GBK bytes,
// labelled GB18030: it covers every GBK character (GB2312 does not, and strict readers
// refuse the ones outside it).
std::string header_text(const char* s) {
  if (is_ascii(s)) return s;
  return "=?GB18030?B?" + b64(s, strlen(s)) + "?=";
}

// CR LF line ends throughout, and a "." doubled at the start of a line.
std::string body_lines(const char* s) {
  std::string out;
  // The start of the text counts as a line start too, so a leading "." is doubled. "a\n.b" becomes
  // "a\r\n..b"; without the doubling, a line holding only "." would end the message early.
  bool line_start = true;
  for (const char* p = s; *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      // Takes CR LF as one break; otherwise the pair would come out as two line ends.
      if (*p == '\r' && p[1] == '\n') ++p;
      out += "\r\n";
      line_start = true;
      continue;
    }
    if (line_start && *p == '.') out += '.';
    out += *p;
    line_start = false;
  }
  return out;
}

}  // namespace

CSendMail::CSendMail() : m_pcFileBuff(nullptr), m_pTls(nullptr), m_pTlsCtx(nullptr) {
  memset(m_cSendBuff, 0, sizeof m_cSendBuff);
  memset(m_cReceiveBuff, 0, sizeof m_cReceiveBuff);
}

CSendMail::~CSendMail() {
  DeleteAllPath();
  if (m_pTls) SSL_free((SSL*)m_pTls);
  // The context is created once by StartTls and survives Close for use by later mails, so it is
  // released only here.
  if (m_pTlsCtx) SSL_CTX_free((SSL_CTX*)m_pTlsCtx);
}

// Paths are compared byte for byte, so two spellings of one file both stay. The order of adding is
// the order of the attachments.
void CSendMail::AddFilePath(const char* path) {
  if (!path) return;
  for (const std::string& p : m_vtFilePath)
    if (p == path) return;
  m_vtFilePath.push_back(path);
}

void CSendMail::DeleteFilePath(const char* path) {
  if (!path) return;
  for (auto it = m_vtFilePath.begin(); it != m_vtFilePath.end(); ++it) {
    if (*it == path) {
      m_vtFilePath.erase(it);
      return;
    }
  }
}

void CSendMail::DeleteAllPath() { m_vtFilePath.clear(); }

bool CSendMail::SendMail(sMailInfo& info) {
  // Copies the pointers and not the texts: the caller's strings must stay valid until this call
  // returns.
  m_sMailInfo = info;
  const sMailInfo& m = m_sMailInfo;
  const char* fields[] = {m.m_pcUserName, m.m_pcUserPassWord, m.m_pcSenderName, m.m_pcSender, m.m_pcReceiver,
                          m.m_pcTitle,    m.m_pcBody,         m.m_pcIPAddr,     m.m_pcIPName};
  // The later steps read these strings without a null check, so a host name or address that is not
  // used must be passed as "" and not as null.
  for (const char* f : fields)
    if (!f) return false;
  // Header texts must not carry line breaks into the message or the commands.
  const char* header_fields[] = {m.m_pcUserName, m.m_pcUserPassWord, m.m_pcSenderName, m.m_pcSender,
                                 m.m_pcReceiver, m.m_pcTitle};
  // The body is left out of this check because body_lines rewrites its line breaks.
  for (const char* f : header_fields)
    if (has_line_break(f)) return false;
  SOCKET sock = INVALID_SOCKET;
  // Bytes left from an earlier connection would otherwise be read as this server's greeting.
  m_strPending.clear();
  bool ok = CReateSocket(sock) && Logon(sock) && SendHead(sock) && SendTextBody(sock) && SendFileBody(sock) &&
            SendEnd(sock);
  // On success SendEnd has already closed the socket, so only the failure path closes it here.
  if (!ok) Close(sock);
  return ok;
}

// The WSACleanup pairs with the WSAStartup in CReateSocket and depends on a valid socket.
// CReateSocket cleans up after its own failures and leaves INVALID_SOCKET, so the count is not
// lowered twice.
void CSendMail::Close(SOCKET& sock) {
  if (m_pTls) {
    SSL_free((SSL*)m_pTls);
    m_pTls = nullptr;
  }
  if (sock != INVALID_SOCKET) {
    closesocket(sock);
    sock = INVALID_SOCKET;
    WSACleanup();
  }
}

bool CSendMail::CReateSocket(SOCKET& sock) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  if (LOBYTE(wsa.wVersion) != 2 || HIBYTE(wsa.wVersion) != 2) {
    WSACleanup();
    return false;
  }
  sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(m_sMailInfo.m_nPort ? m_sMailInfo.m_nPort : 25);
  // A host name takes precedence over the address, and only the first address it resolves to is
  // tried.
  if (m_sMailInfo.m_pcIPName[0]) {
    hostent* h = gethostbyname(m_sMailInfo.m_pcIPName);
    if (!h || !h->h_addr_list || !h->h_addr_list[0]) {
      WSACleanup();
      return false;
    }
    memcpy(&addr.sin_addr, h->h_addr_list[0], 4);
  } else {
    addr.sin_addr.s_addr = inet_addr(m_sMailInfo.m_pcIPAddr);
  }
  sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (sock == INVALID_SOCKET) {
    WSACleanup();
    return false;
  }
  DWORD t = kTimeoutMs;
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, (const char*)&t, sizeof t);
  setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, (const char*)&t, sizeof t);
  if (connect(sock, (sockaddr*)&addr, sizeof addr) != 0) {
    closesocket(sock);
    sock = INVALID_SOCKET;
    WSACleanup();
    return false;
  }
  return true;
}

// A call may take only part of the data, so the loop moves on by what was accepted. Pieces are
// capped at 1 << 20 bytes because both calls take an int length. With n = 0 it succeeds without
// any call.
bool CSendMail::SendRaw(SOCKET& sock, const char* data, size_t n) {
  while (n > 0) {
    int r = m_pTls ? SSL_write((SSL*)m_pTls, data, (int)std::min<size_t>(n, 1 << 20))
                   : send(sock, data, (int)std::min<size_t>(n, 1 << 20), 0);
    if (r <= 0) return false;
    data += r;
    n -= (size_t)r;
  }
  return true;
}

bool CSendMail::SendText(SOCKET& sock, const std::string& text) { return SendRaw(sock, text.data(), text.size()); }

// Collects lines until one has no "-" after its code: "250-SIZE" followed by "250 OK" returns 250,
// with both lines left in m_strReply. A closed connection, a time-out or a last line without three
// leading digits gives -1.
int CSendMail::ReadReply(SOCKET& sock) {
  m_strReply.clear();
  while (true) {
    size_t eol;
    while ((eol = m_strPending.find('\n')) == std::string::npos) {
      // Bounds the memory used for a server that sends no line end.
      if (m_strPending.size() > 65536) return -1;
      int r = m_pTls ? SSL_read((SSL*)m_pTls, m_cReceiveBuff, sizeof m_cReceiveBuff)
                     : recv(sock, m_cReceiveBuff, sizeof m_cReceiveBuff, 0);
      if (r <= 0) return -1;
      m_strPending.append(m_cReceiveBuff, (size_t)r);
    }
    std::string line = m_strPending.substr(0, eol + 1);
    m_strPending.erase(0, eol + 1);
    m_strReply += line;
    if (line.size() < 4 || line[3] != '-') {
      if (line.size() < 3) return -1;
      int code = 0;
      for (int i = 0; i < 3; i++) {
        if (line[i] < '0' || line[i] > '9') return -1;
        code = code * 10 + (line[i] - '0');
      }
      return code;
    }
  }
}

bool CSendMail::Command(SOCKET& sock, const std::string& line, int expected) {
  if (!SendText(sock, line)) return false;
  int code = ReadReply(sock);
  // 251 is SMTP's answer for a recipient whose mail will be forwarded, so it counts as acceptance
  // for RCPT alone.
  return code == expected || (expected == 250 && code == 251 && line.compare(0, 4, "RCPT") == 0);
}

bool CSendMail::StartTls(SOCKET& sock) {
  if (!Command(sock, "STARTTLS\r\n", 220)) return false;
  if (!m_strPending.empty()) return false;  // bytes sent before the handshake are not trusted
  if (!m_pTlsCtx) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return false;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    m_pTlsCtx = ctx;
  }
  SSL* ssl = SSL_new((SSL_CTX*)m_pTlsCtx);
  if (!ssl) return false;
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  // The certificate must match the same name or address that CReateSocket connected to. The name
  // also goes into the handshake, so that a server with several certificates can pick the right
  // one.
  if (m_sMailInfo.m_pcIPName[0]) {
    SSL_set_tlsext_host_name(ssl, m_sMailInfo.m_pcIPName);
    X509_VERIFY_PARAM_set1_host(param, m_sMailInfo.m_pcIPName, 0);
  } else if (!X509_VERIFY_PARAM_set1_ip_asc(param, m_sMailInfo.m_pcIPAddr)) {
    SSL_free(ssl);
    return false;
  }
  SSL_set_fd(ssl, (int)sock);
  if (SSL_connect(ssl) != 1 || SSL_get_verify_result(ssl) != X509_V_OK) {
    SSL_free(ssl);
    ERR_clear_error();
    return false;
  }
  // Set only after a verified handshake; from here on SendRaw and ReadReply use TLS.
  m_pTls = ssl;
  return true;
}

bool CSendMail::Logon(SOCKET& sock) {
  // The greeting has to be consumed first, or it would be taken for the reply to EHLO.
  ReadReply(sock);  // greeting
  sockaddr_in local;
  int len = sizeof local;
  char ip[64] = "127.0.0.1";
  if (getsockname(sock, (sockaddr*)&local, &len) == 0) inet_ntop(AF_INET, &local.sin_addr, ip, sizeof ip);
  std::string ehlo = std::string("EHLO [") + ip + "]\r\n";
  if (!Command(sock, ehlo, 250)) return false;
  // Kept as a copy because the next command overwrites m_strReply; raised to upper case so that
  // the search finds any spelling.
  std::string caps = m_strReply;
  for (char& c : caps) c = (char)toupper((unsigned char)c);
  if (caps.find("STARTTLS") != std::string::npos) {
    if (!StartTls(sock)) return false;
    // The server discards what it learned before the handshake, so EHLO is repeated inside TLS.
    if (!Command(sock, ehlo, 250)) return false;
  }
  // Each 334 is the server's prompt for the next Base64 value, first the user name and then the
  // password; 235 means the login succeeded.
  if (!Command(sock, "AUTH LOGIN\r\n", 334)) return false;
  if (!Command(sock, b64(m_sMailInfo.m_pcUserName, strlen(m_sMailInfo.m_pcUserName)) + "\r\n", 334)) return false;
  return Command(sock, b64(m_sMailInfo.m_pcUserPassWord, strlen(m_sMailInfo.m_pcUserPassWord)) + "\r\n", 235);
}

bool CSendMail::SendHead(SOCKET& sock) {
  const sMailInfo& m = m_sMailInfo;
  if (!Command(sock, std::string("MAIL FROM:<") + m.m_pcSender + ">\r\n", 250)) return false;
  if (!Command(sock, std::string("RCPT TO:<") + m.m_pcReceiver + ">\r\n", 250)) return false;
  // After 354 the server stays silent until the final ".", which is why the message parts go out
  // with SendText and not with Command.
  if (!Command(sock, "DATA\r\n", 354)) return false;
  std::string name = header_text(m.m_pcSenderName);
  std::string head = "From:\"" + name + "\"<" + m.m_pcSender + ">\r\n";
  head += "To:\"" + name + "\"<" + m.m_pcReceiver + ">\r\n";
  head += "Subject:" + header_text(m.m_pcTitle) + "\r\n";
  // "INVT" must stay equal to the separators written by SendTextBody, SendFileBody and SendEnd.
  // The empty line ends the headers.
  head += "Mime-Version: 1.0\r\nContent-Type: multipart/mixed;   boundary=\"INVT\"\r\n\r\n";
  return SendText(sock, head);
}

bool CSendMail::SendTextBody(SOCKET& sock) {
  std::string part = "--INVT\r\nContent-Type: text/plain;\r\n  charset=\"GB18030\"\r\n\r\n";
  part += body_lines(m_sMailInfo.m_pcBody);
  part += "\r\n\r\n";
  return SendText(sock, part);
}

bool CSendMail::SendFileBody(SOCKET& sock) {
  for (const std::string& path : m_vtFilePath) {
    char name[MAX_PATH + 1];
    GetFileName(name, path.c_str());
    std::string shown = has_line_break(name) ? std::string("attachment") : header_text(name);
    // The name stands inside double quotes in the part header, where a quote of its own would end
    // it early.
    for (char& c : shown)
      if (c == '"') c = '_';
    std::string head = "--INVT\r\nContent-Type: application/octet-stream;\r\n  name=\"" + shown +
                       "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n  filename=\"" +
                       shown + "\"\r\n\r\n";
    if (!SendText(sock, head)) return false;
    int size = GetFileData(path.c_str());
    bool ok = true;
    char line[kBase64Line + 8];
    // A file of 120 bytes goes out in pieces of 57, 57 and 6 bytes, as lines of 76, 76 and 8
    // characters. CR overwrites the terminator, which is fine because SendRaw gets the length.
    for (int done = 0; ok && done < size; done += (int)kPieceBytes) {
      int n = std::min<int>((int)kPieceBytes, size - done);
      Char2Base64(line, m_pcFileBuff + done, n);
      size_t len = strlen(line);
      line[len++] = '\r';
      line[len++] = '\n';
      ok = SendRaw(sock, line, len);
    }
    // Released before the result is tested, so a failed send does not keep the file's contents in
    // memory.
    delete[] m_pcFileBuff;
    m_pcFileBuff = nullptr;
    if (!ok) return false;
  }
  return true;
}

bool CSendMail::SendEnd(SOCKET& sock) {
  if (!SendText(sock, "--INVT--\r\n.\r\n")) return false;
  // This 250 answers the final "." and is what accepts the message; the outcome of QUIT no longer
  // matters.
  if (ReadReply(sock) != 250) return false;
  SendText(sock, "QUIT\r\n");
  Close(sock);
  return true;
}

// `out` needs room for four characters per started group of three bytes plus the terminator: 77
// bytes for a full piece of 57.
void CSendMail::Char2Base64(char* out, const char* data, int length) {
  std::string s = b64(data, length > 0 ? (size_t)length : 0);
  memcpy(out, s.c_str(), s.size() + 1);
}

// `name` must hold MAX_PATH + 1 bytes; a longer name is cut to fit. It is emptied first so that it
// is terminated even for a null path.
void CSendMail::GetFileName(char* name, const char* path) {
  name[0] = 0;
  const char* slash = path ? strrchr(path, '\\') : nullptr;
  if (slash) snprintf(name, MAX_PATH + 1, "%s", slash + 1);
}

int CSendMail::GetFileData(const char* path) {
  delete[] m_pcFileBuff;
  m_pcFileBuff = nullptr;
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  if (n <= 0 || n > 0x7FFFFFFF) {
    fclose(f);
    return 0;
  }
  m_pcFileBuff = new char[(size_t)n];
  size_t got = fread(m_pcFileBuff, 1, (size_t)n, f);
  fclose(f);
  // Returns the count really read and not the measured size, so that no unfilled part of the
  // buffer is sent.
  return (int)got;
}

}  // namespace ZYNS
