// A file fetched over HTTP with a plain blocking TCP socket, directly or through an HTTP or
// SOCKS proxy, without an HTTP library; the steps (connect, request, head, fields, body)
// can also be used one by one. An https URL is spoken over verified TLS. One thread at a
// time per object; every call blocks.
#pragma once
#include <windows.h>
#include <winsock2.h>
#include <wininet.h>

#include "ToolApi.h"

namespace TOOL {

// Proxy record for DownloadFile; kind 1 HTTP CONNECT, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5.
struct TOOL_API tagPROCY_INFO {
  char szUserName[64];     // empty: none
  char szPassword[64];     // empty: none
  char szProxyHost[128];   // dotted IPv4
  unsigned short usProxyPort;
  int nProxyType;
};

class TOOL_API CHttpSocket {
 public:
  enum { HEAD_SIZE = 1024, URL_SIZE = INTERNET_MAX_URL_LENGTH };

  CHttpSocket();
  virtual ~CHttpSocket();

  // Sockets at version 1.1: 1 only when 1.1 was granted (otherwise released again).
  static int InitWSA();
  static int ReleaseWSA();

  // An IPv4 TCP socket when not connected; 0 when connected or on failure.
  int Socket();
  // Resolves the host (first address) and connects the socket Socket made; closes an
  // earlier connection first. 0 for a null host or a name that does not resolve.
  int Connect(const char* host, unsigned short port);
  // Connects to the proxy, then asks it for host:port by the kind's handshake.
  int ProcyConnect(const char* host, unsigned short port, int kind, const char* proxyHost, unsigned short proxyPort,
                   const char* user, const char* password);
  // Builds the GET head into the object: its text and length; null and 0 when it would
  // not fit in 1023 characters.
  const char* FormatRequestHeader(const char* host, const char* path, long& length, const char* cookie,
                                  const char* referer, long rangeStart, long rangeEnd, long unused);
  // Sends the text (null: the object's request head; length 0: the text's length), then
  // reads the response head. 0 when not connected, on a send error or for an empty head.
  int SendRequest(const char* text = nullptr, long length = 0);
  // One receive: a positive count; 0 (closed) or -1 (error) also close the socket.
  int Receive(char* buffer, int size);
  int CloseSocket();
  // The first bytes of the request head, no terminator; how many.
  int GetRequestHeader(char* buffer, int size);
  // kind non-zero: the send time-out, 0: the receive time-out (milliseconds).
  int SetTimeout(int ms, int kind);
  // Reads the head when not read yet (byte by byte up to CR LF CR LF or 1024 bytes).
  const char* GetResponseHeader(int& length);
  // The next head line with its line feed, no terminator; -1 at the end (and back to the start).
  int GetResponseLine(char* buffer, int size);
  // The value behind the first occurrence of the name (case-sensitive, anywhere); -1 when
  // absent or no head, 0 when the value does not fit (nothing copied), else its length.
  int GetField(const char* name, char* buffer, int size);
  int GetLocation(char* buffer, int size);
  // The three digits at offset 9 of the head; -1 when there is no head or no number there.
  int GetServerState();
  // Scheme (3 HTTP, 4 HTTPS; -1 on failure), host and path (2084 characters each), port.
  static int ParseURL(const char* url, int& scheme, char* host, char* path, unsigned short& port);
  // Fetches the URL into the file; 1 or 0 with the error output: the HTTP status, -1 for a
  // missing or over-long head or a short body, else the system's error. Redirects are not
  // followed; the socket is closed on every way out.
  int DownloadFile(const char* url, const char* localPath, const tagPROCY_INFO* proxy, int& error);

  // The CA file that verifies https servers (Windows or host form); empty: the system's.
  static void SetCaFile(const char* path);

 protected:
  static int ParseURLWorker(const char* url, URL_COMPONENTSA& parts, int& scheme, unsigned short& port, DWORD flags);

 private:
  CHttpSocket(const CHttpSocket&) = delete;
  CHttpSocket& operator=(const CHttpSocket&) = delete;

  int ReadResponseHeader();
  bool HeadComplete() const;
  bool StartTls(const char* host);
  int SendAll(const char* data, int size);
  int RecvSome(char* buffer, int size);
  void EndTls();

  char m_requestheader[HEAD_SIZE];
  char m_ResponseHeader[HEAD_SIZE];
  int m_nResponseHeaderSize;
  bool m_bResponsed;
  int m_nCurIndex;
  SOCKET m_s;
  bool m_bConnected;
  void* m_pTls;  // the TLS session of an https download, null otherwise
};

}  // namespace TOOL
