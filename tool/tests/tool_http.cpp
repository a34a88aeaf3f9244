// CHttpSocket against the scripted HTTP peer (peers/https_server.py --script) and the proxy
// peers, over loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HttpSocket.h"
#include "peer.h"
#include "temp_dir.h"

using TOOL::CHttpSocket;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, and reports
// nothing here.
std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The generator's sequence is fixed by the C++ standard, so one seed gives the same bytes on each
// run. Zero bytes occur among them, so the result must be handled by length and not as a C string.
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = (char)(g() & 0xFF);
  return s;
}

// A price list, as a download server would hold it: text that compresses.
std::string price_text(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) s += "Au(T+D)," + std::to_string(40000 + i % 977) + "," + std::to_string(i) + "\r\n";
  return s;
}

// Puts a string in JSON quotes with a backslash before each quote or backslash, so a\b becomes
// "a\\b". Control characters pass unchanged, so the input must hold none; the callers pass file
// paths.
std::string json_str(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') o += '\\';
    o += c;
  }
  return o + "\"";
}

// One temporary folder with the bodies and the script the peers answer from.
struct HttpFixture : ::testing::Test {
  // Static because the suite is set up once: the tests share the folder, the peer and the two
  // bodies, and put their downloads in the same folder under their own file names.
  static fs::path dir;
  static std::unique_ptr<zytest::Peer> plain;
  static std::string bin, text;

  // The order matters: the socket library comes first, then the folder, then the bodies and the
  // script, and last the peer, which is given the script's path on its command line.
  static void SetUpTestSuite() {
    CHttpSocket::InitWSA();
    dir = zytest::make_temp_dir("tool_http");
    // 307217 bytes, 17 more than a multiple of 1024, so a reader working in blocks of such a size
    // ends on a partial one.
    bin = random_bytes(300 * 1024 + 17, 7);
    text = price_text(5000);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the peer starts. The same holds for the two files below.
    std::ofstream(dir / "bin.dat", std::ios::binary) << bin;
    std::ofstream(dir / "text.csv", std::ios::binary) << text;
    std::string b = json_str((dir / "bin.dat").string()), t = json_str((dir / "text.csv").string());
    // Each key is a request path and its value says how the peer answers it. DownloadTable holds
    // the result expected for the paths it lists, so a changed entry here needs its row there
    // changed too.
    std::ofstream(dir / "script.json")
        << "{"
        << "\"/file\": {\"body_file\": " << b << "},"
        << "\"/nolen\": {\"body\": \"ignored\", \"length\": \"none\", \"close\": true},"
        << "\"/short\": {\"body_file\": " << b << ", \"send\": 1000, \"close\": true},"
        << "\"/404\": {\"status\": \"HTTP/1.1 404 Not Found\", \"body\": \"no\"},"
        << "\"/301\": {\"status\": \"HTTP/1.1 301 Moved Permanently\", \"headers\": [\"Location: http://127.0.0.1/new/file\"]},"
        << "\"/302\": {\"status\": \"HTTP/1.1 302 Found\", \"headers\": [\"Location: /other\"]},"
        << "\"/bighead\": {\"body\": \"abc\", \"pad_head\": 1100},"
        << "\"/noblank\": {\"no_blank\": true, \"length\": \"none\", \"pad_head\": 1100, \"close\": true},"
        << "\"/nostatus\": {\"status\": null, \"body\": \"abc\"},"
        << "\"/gzip\": {\"body_file\": " << t << ", \"encoding\": \"gzip\"},"
        << "\"/deflate\": {\"body_file\": " << t << ", \"encoding\": \"deflate\"},"
        << "\"/lower\": {\"body_file\": " << t << ", \"length_name\": \"content-length\"},"
        << "\"/xlen\": {\"body_file\": " << t << ", \"headers\": [\"X-Content-Length: 3\"]},"
        << "\"/slow\": {\"body_file\": " << t << ", \"slow\": 0.002},"
        << "\"/head\": {\"headers\": [\"Server: peer\", \"X-Long-Name-Location: a\", \"Location: http://h/x\"], \"body\": \"0123456789\"}"
        << "}";
    plain = std::make_unique<zytest::Peer>(
        "https_server.py", std::vector<std::string>{"--dir", dir.string(), "--plain", "--script", (dir / "script.json").string()});
  }
  // Undoes the setup in reverse: the peer goes first because its script names files in the folder,
  // and the socket library is released last.
  static void TearDownTestSuite() {
    plain.reset();
    zytest::remove_temp_dir(dir);
    CHttpSocket::ReleaseWSA();
  }
  // Port 0 stands for the plain peer of the suite. The path must begin with a slash, as it is
  // joined straight to the port.
  std::string url(const std::string& path, int port = 0) {
    return "http://127.0.0.1:" + std::to_string(port ? port : plain->port()) + path;
  }
};
fs::path HttpFixture::dir;
std::unique_ptr<zytest::Peer> HttpFixture::plain;
std::string HttpFixture::bin, HttpFixture::text;

}  // namespace

TEST(ToolHttpHead, RequestHeadLines) {
  // The part of the head common to the cases, compared byte for byte: spacing, order and line ends
  // count, even the missing space after "Host:".
  const std::string fixed =
      "GET /a/b.txt HTTP/1.1\r\nHost:example.test\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; Trident/7.0; rv:11.0) like Gecko\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Language: zh-CN\r\n"
      "Accept-Encoding: gzip, deflate\r\nDNT: 1\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n";
  struct Case {
    const char* name;
    const char* cookie;
    const char* referer;
    // With start 0 no Range line is expected, even with end 500. With start 100, an end of 50 lies
    // below the start and gives the open form "bytes=100-", while 200 gives "bytes=100-200".
    long start, end;
    std::string tail;
  } cases[] = {
      {"range 0", nullptr, nullptr, 0, 500, "\r\n"},
      {"range 100-50", nullptr, nullptr, 100, 50, "Range: bytes=100-\r\n\r\n"},
      {"range 100-200", nullptr, nullptr, 100, 200, "Range: bytes=100-200\r\n\r\n"},
      {"referer and cookie", "sid=1", "http://r/", 0, 0, "Referer: http://r/\r\nCookie: sid=1\r\n\r\n"},
  };
  for (auto& c : cases) {
    CHttpSocket s;
    // Starts at a value no head can have, so the length check shows that the call wrote it.
    long len = -1;
    const char* h = s.FormatRequestHeader("example.test", "/a/b.txt", len, c.cookie, c.referer, c.start, c.end, 0);
    ASSERT_NE(h, nullptr) << c.name;
    EXPECT_EQ(std::string(h), fixed + c.tail) << c.name;
    EXPECT_EQ(len, (long)(fixed.size() + c.tail.size())) << c.name;
    // The buffer is shorter than the head: it is filled to its last byte with no room for a
    // terminator, hence the comparison by length.
    char buf[20];
    EXPECT_EQ(s.GetRequestHeader(buf, sizeof buf), 20);
    EXPECT_EQ(std::string(buf, 20), fixed.substr(0, 20));
  }
  // a head over 1023 characters: none at all
  CHttpSocket s;
  long len = -1;
  // The path has 901 characters. Request line, Host and User-Agent then take 916 + 8 + 75 = 999,
  // and the 47 of the Accept line carry the head past 1023.
  std::string path = "/" + std::string(900, 'p');
  EXPECT_EQ(s.FormatRequestHeader("h", path.c_str(), len, nullptr, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(len, 0);
}

TEST(ToolHttpUrl, ParseTable) {
  struct Case {
    const char* url;
    // The rows pair 3 with http, in either case of letters, 4 with https, and -1 with a refused
    // URL.
    int ok, scheme;
    const char* host;
    const char* path;
    // A URL without a port gets 80 or 443 by its scheme, and one without a path gets "/". A space
    // in the path comes back as %20, while the host keeps its capitals.
    int port;
  } cases[] = {
      {"http://quote.example.cn:8080/update/files.xml", 1, 3, "quote.example.cn", "/update/files.xml", 8080},
      {"http://example.cn/a b.txt", 1, 3, "example.cn", "/a%20b.txt", 80},
      {"https://example.cn/x?y=1", 1, 4, "example.cn", "/x?y=1", 443},
      {"HTTP://Example.cn", 1, 3, "example.cn", "/", 80},
      {"not a url", 0, -1, "", "", 0},
  };
  for (auto& c : cases) {
    // 77 matches no row, so the check below also shows that a refused URL still sets the scheme.
    int scheme = 77;
    char host[CHttpSocket::URL_SIZE] = "", path[CHttpSocket::URL_SIZE] = "";
    unsigned short port = 0;
    EXPECT_EQ(CHttpSocket::ParseURL(c.url, scheme, host, path, port), c.ok) << c.url;
    EXPECT_EQ(scheme, c.scheme) << c.url;
    // After a refusal only the scheme is checked; host, path and port carry no promise.
    if (!c.ok) continue;
    EXPECT_STREQ(host, c.host) << c.url;
    EXPECT_STREQ(path, c.path) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
  int scheme = 5;
  char host[8], path[8];
  unsigned short port;
  // A null URL is refused like a bad one and still overwrites the scheme, here from 5 to -1.
  EXPECT_EQ(CHttpSocket::ParseURL(nullptr, scheme, host, path, port), 0);
  EXPECT_EQ(scheme, -1);
}

TEST_F(HttpFixture, HeadReaders) {
  CHttpSocket s;
  // Before an answer has been received, both the status and a field lookup give -1.
  EXPECT_EQ(s.GetServerState(), -1);
  char buf[64];
  EXPECT_EQ(s.GetField("Server", buf, sizeof buf), -1);
  ASSERT_EQ(s.Socket(), 1);
  ASSERT_EQ(s.Connect("127.0.0.1", (unsigned short)plain->port()), 1);
  EXPECT_EQ(s.Socket(), 0);  // connected: no second socket
  long len = 0;
  // SendRequest takes no arguments: it sends the head that this call left in the object, so
  // formatting must come first.
  s.FormatRequestHeader("127.0.0.1", "/head", len, nullptr, nullptr, 0, 0, 0);
  ASSERT_EQ(s.SendRequest(), 1);
  int hl = 0;
  // This call is made for its effect on hl; the string itself is a zero-length piece. The next
  // line passes both the call and hl as arguments, whose order of evaluation is not fixed, so hl
  // must already hold the length. It also shows that the head can be asked for twice.
  std::string head(s.GetResponseHeader(hl), 0, 0);
  head.assign(s.GetResponseHeader(hl), (size_t)hl);
  // Lines keep their CR LF, and the blank line that ends the head counts as one, so joining them
  // gives back the whole head.
  std::vector<std::string> want = {"HTTP/1.1 200 OK\r\n", "Server: peer\r\n", "X-Long-Name-Location: a\r\n",
                                   "Location: http://h/x\r\n", "Content-Length: 10\r\n", "\r\n"};
  std::string joined;
  for (auto& w : want) joined += w;
  EXPECT_EQ(head, joined);
  EXPECT_EQ(s.GetServerState(), 200);
  // every line, then -1, then the first again
  for (int round = 0; round < 2; ++round) {
    // The second round passes only if the -1 that ended the first one also set the reader back to
    // the first line.
    for (auto& w : want) {
      int n = s.GetResponseLine(buf, sizeof buf);
      ASSERT_EQ(std::string(buf, n > 0 ? n : 0), w);
    }
    EXPECT_EQ(s.GetResponseLine(buf, sizeof buf), -1);
  }
  EXPECT_EQ(s.GetResponseLine(buf, 4), 4);  // cut at the buffer size
  EXPECT_EQ(std::string(buf, 4), "HTTP");
  // the Part's search: case-sensitive, anywhere, also inside a longer name
  EXPECT_EQ(s.GetField("Server", buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "peer");
  EXPECT_EQ(s.GetField("server", buf, sizeof buf), -1);
  EXPECT_EQ(s.GetLocation(buf, sizeof buf), 1);  // found in X-Long-Name-Location first
  EXPECT_STREQ(buf, "a");
  // The value "peer" needs 5 bytes with its terminator. With 4 the call returns 0 and leaves the
  // buffer alone, so it still holds "a" from GetLocation; with 5 it succeeds.
  EXPECT_EQ(s.GetField("Server", buf, 4), 0);  // exactly as long as the value: nothing
  EXPECT_STREQ(buf, "a");
  EXPECT_EQ(s.GetField("Server", buf, 5), 4);
  // the body follows the head
  char body[16];
  int got = 0;
  while (got < 10) {
    // One call may deliver only part of the body, so the loop adds up the pieces. Asking for 10 -
    // got keeps to the announced length and inside the buffer.
    int n = s.Receive(body + got, 10 - got);
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_EQ(std::string(body, 10), "0123456789");
  EXPECT_EQ(s.SetTimeout(100, 0), 1);
  EXPECT_EQ(s.CloseSocket(), 1);
  // Once closed, the object answers both receiving and sending with 0.
  EXPECT_EQ(s.Receive(body, 10), 0);
  EXPECT_EQ(s.SendRequest(), 0);
}

TEST_F(HttpFixture, DownloadTable) {
  struct Case {
    const char* path;
    // As the rows show, error is 0 on success, the status number for an answer such as 404 or 302,
    // and -1 for an answer that is cut short or whose head is not accepted.
    int ok, error;
    const std::string* body;  // null: no check of the file; empty text: empty file
  } ;
  static const std::string empty;
  // Some rows need care: /nolen succeeds with an empty file because no length was announced,
  // /lower needs the length found under a lower-case name, and /xlen must not take the 3 of
  // X-Content-Length for the length. The compressed rows expect the unpacked text on disk.
  Case cases[] = {
      {"/file", 1, 0, &bin},      {"/nolen", 1, 0, &empty},  {"/short", 0, -1, nullptr},
      {"/404", 0, 404, nullptr},  {"/301", 0, 301, nullptr}, {"/302", 0, 302, nullptr},
      {"/bighead", 0, -1, nullptr}, {"/noblank", 0, -1, nullptr}, {"/nostatus", 0, -1, nullptr},
      {"/gzip", 1, 0, &text},     {"/deflate", 1, 0, &text}, {"/lower", 1, 0, &text},
      {"/xlen", 1, 0, &text},     {"/slow", 1, 0, &text},
  };
  for (auto& c : cases) {
    CHttpSocket s;
    fs::path out = dir / ("out" + std::string(c.path).substr(1));
    // A value that no row expects, so the 0 of a success must have been written by the call.
    int error = 12345;
    EXPECT_EQ(s.DownloadFile(url(c.path).c_str(), out.string().c_str(), nullptr, error), c.ok) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    if (c.body) {
      std::string got = read_file(out);
      EXPECT_EQ(got.size(), c.body->size()) << c.path;
      // Compared inside EXPECT_TRUE so that a failure does not print hundreds of kilobytes; the
      // size check above gives the useful number.
      EXPECT_TRUE(got == *c.body) << c.path;
    }
    EXPECT_EQ(s.Receive(nullptr, 0), 0) << c.path;  // closed on every way out
    // A redirect is reported, not followed. The head stays readable after the connection is
    // closed, which lets a caller fetch the new address.
    if (std::string(c.path) == "/301") {
      char loc[128];
      EXPECT_EQ(s.GetLocation(loc, sizeof loc), (int)strlen("http://127.0.0.1/new/file"));
      EXPECT_STREQ(loc, "http://127.0.0.1/new/file");
    }
  }
  // the request head the peer received
  auto lines = plain->lines_with("LINE ");
  bool host = false, encoding = false;
  for (auto& l : lines) {
    host |= l == "LINE Host:127.0.0.1";
    encoding |= l == "LINE Accept-Encoding: gzip, deflate";
  }
  EXPECT_TRUE(host);
  EXPECT_TRUE(encoding);
}

TEST_F(HttpFixture, DownloadFailures) {
  // One object goes through all the failures, so each failed call has to leave it fit for the
  // next.
  CHttpSocket s;
  int error = 0;
  fs::path out = dir / "fail.dat";
  // a host that does not resolve: the resolver's code
  EXPECT_EQ(s.DownloadFile("http://no-such-host.invalid/x", out.string().c_str(), nullptr, error), 0);
  // Names under .invalid are reserved and never resolve, but resolvers differ in which of the two
  // codes they give.
  EXPECT_TRUE(error == WSAHOST_NOT_FOUND || error == WSATRY_AGAIN) << error;
  // a URL the cracker refuses, and a scheme that is not HTTP
  EXPECT_EQ(s.DownloadFile("no url at all", out.string().c_str(), nullptr, error), 0);
  EXPECT_NE(error, 0);
  EXPECT_EQ(s.DownloadFile("ftp://127.0.0.1/x", out.string().c_str(), nullptr, error), 0);
  EXPECT_NE(error, 0);
  // a file that cannot be created
  EXPECT_EQ(s.DownloadFile(url("/file").c_str(), (dir / "missing" / "x.dat").string().c_str(), nullptr, error), 0);
  EXPECT_NE(error, 0);
  // an object already connected fails, and that connection is closed too
  ASSERT_EQ(s.Socket(), 1);
  ASSERT_EQ(s.Connect("127.0.0.1", (unsigned short)plain->port()), 1);
  EXPECT_EQ(s.DownloadFile(url("/file").c_str(), out.string().c_str(), nullptr, error), 0);
  EXPECT_EQ(s.Receive(nullptr, 0), 0);
  // Succeeds on the same object because the failure just before closed the old connection.
  EXPECT_EQ(s.DownloadFile(url("/file").c_str(), out.string().c_str(), nullptr, error), 1);
  EXPECT_EQ(error, 0);
  // a Chinese file name is sent percent-encoded as UTF-8
  EXPECT_EQ(s.DownloadFile(url("/\xB8\xFC\xD0\xC2.txt").c_str(), out.string().c_str(), nullptr, error), 0);
  EXPECT_EQ(error, 404);
  EXPECT_FALSE(plain->wait_line("REQ GET /%e6%9b%b4%e6%96%b0.txt").empty());
}

TEST_F(HttpFixture, DownloadThroughEachProxyKind) {
  zytest::Peer http("proxy_http.py");
  zytest::Peer socks("proxy_socks.py");
  // The user name and password needed here are given to this peer alone, so the SOCKS4 rows use
  // the other one.
  zytest::Peer socks5("proxy_socks.py", {"--auth", "trader:s3cret"});
  struct Case {
    const char* name;
    int kind;
    int port;
    const char* user;
    const char* password;
  } cases[] = {
      {"HTTP CONNECT", 1, http.port(), "", ""},
      {"SOCKS4", 2, socks.port(), "", ""},
      {"SOCKS4A", 3, socks.port(), "", ""},
      {"SOCKS5 user and password", 4, socks5.port(), "trader", "s3cret"},
  };
  for (auto& c : cases) {
    // Zeroed first, so whatever the lines below leave unset is zero.
    TOOL::tagPROCY_INFO p{};
    strcpy(p.szUserName, c.user);
    strcpy(p.szPassword, c.password);
    strcpy(p.szProxyHost, "127.0.0.1");
    p.usProxyPort = (unsigned short)c.port;
    p.nProxyType = c.kind;
    CHttpSocket s;
    fs::path out = dir / "proxied.dat";
    int error = 1;
    ASSERT_EQ(s.DownloadFile(url("/file").c_str(), out.string().c_str(), &p, error), 1) << c.name << " " << error;
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(read_file(out) == bin) << c.name;
  }
  EXPECT_FALSE(socks5.wait_line("SOCKS5 AUTH ok trader").empty());
  EXPECT_TRUE(socks.wait_count("SOCKS4 CONNECT 127.0.0.1:" + std::to_string(plain->port()), 2));  // 4A asks by address too
  EXPECT_FALSE(http.wait_line("REQ CONNECT 127.0.0.1:" + std::to_string(plain->port())).empty());
  // an unknown kind fails
  TOOL::tagPROCY_INFO p{};
  strcpy(p.szProxyHost, "127.0.0.1");
  p.usProxyPort = (unsigned short)http.port();
  // The rows above use kinds 1 to 4; 9 lies outside them, though host and port point to a working
  // proxy.
  p.nProxyType = 9;
  CHttpSocket s;
  int error = 0;
  EXPECT_EQ(s.DownloadFile(url("/file").c_str(), (dir / "x.dat").string().c_str(), &p, error), 0);
}

TEST_F(HttpFixture, HttpsIsVerifiedTls) {
  // Each TLS peer gets a folder of its own, and with it a CA of its own, so trusting the first
  // says nothing about the second.
  fs::path d1 = dir / "ca1", d2 = dir / "ca2";
  fs::create_directories(d1);
  fs::create_directories(d2);
  std::string script = (dir / "script.json").string();
  zytest::Peer tls1("https_server.py", {"--dir", d1.string(), "--script", script});
  zytest::Peer tls2("https_server.py", {"--dir", d2.string(), "--script", script});
  // The setting is static and holds for all sockets of the process. It follows the start of the
  // first peer, whose folder supplies the file.
  CHttpSocket::SetCaFile((d1 / "ca.pem").string().c_str());
  std::string u1 = "https://127.0.0.1:" + std::to_string(tls1.port()) + "/file";
  std::string u2 = "https://127.0.0.1:" + std::to_string(tls2.port()) + "/file";
  fs::path out = dir / "tls.dat";
  CHttpSocket s;
  int error = 1;
  ASSERT_EQ(s.DownloadFile(u1.c_str(), out.string().c_str(), nullptr, error), 1) << error;
  EXPECT_TRUE(read_file(out) == bin);
  // over an HTTP CONNECT tunnel as well
  zytest::Peer http("proxy_http.py");
  TOOL::tagPROCY_INFO p{};
  strcpy(p.szProxyHost, "127.0.0.1");
  p.usProxyPort = (unsigned short)http.port();
  p.nProxyType = 1;
  // The earlier download had the same content, so it is removed to make the next comparison depend
  // on the tunnelled one.
  fs::remove(out);
  ASSERT_EQ(s.DownloadFile(u1.c_str(), out.string().c_str(), &p, error), 1) << error;
  EXPECT_TRUE(read_file(out) == bin);
  // a server whose certificate the CA did not sign: refused before any request
  EXPECT_EQ(s.DownloadFile(u2.c_str(), (dir / "tls2.dat").string().c_str(), nullptr, error), 0);
  EXPECT_NE(error, 0);
  // Waiting for the peer's report of the failed handshake comes first; only then does the absence
  // of a request line mean anything.
  EXPECT_FALSE(tls2.wait_line("TLSFAIL").empty());
  EXPECT_TRUE(tls2.lines_with("REQ ").empty());
  // Takes back the process-wide setting, so later tests do not depend on this folder.
  CHttpSocket::SetCaFile(nullptr);
}
