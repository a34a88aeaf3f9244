/*
 * Tests CInetSession against real local servers: plain downloads, failures, redirects, stalls, URL
 * encoding and proxies. Server starts a Python peer on a folder of known files, and the tests
 * compare what arrives with what was put there. Perform takes a filled request with its own sink,
 * while Download takes an address and a local path and can hand back the finished request. That
 * request tells the updater's own result (m_nResult) from libcurl's code (m_nCurlCode). Some tests
 * also wait for lines printed by a peer, to prove which way a request went.
 */
#include <gtest/gtest.h>
#include <curl/curl.h>

#include "InetSession.h"
#include "peer.h"
#include "upd_test_util.h"

using updtest::slurp;
using updtest::TempDir;

namespace {
// The bytes run 7, 38, 69 and so on, repeating every 256, so a short loss or shift inside the data
// shows up in a comparison. The same size always gives the same bytes, so tests can rebuild the
// expected content.
std::string blob(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)(i * 31 + 7);
  return s;
}

struct Server {
  // The folder is declared before the peer, so the peer is destroyed first and the folder outlives
  // it.
  TempDir root;
  std::unique_ptr<zytest::Peer> peer;
  explicit Server(std::vector<std::string> extra = {}) {
    root.write("a.bin", blob(300000));
    root.write("empty.bin", "");
    root.write(reinterpret_cast<const char*>(u8"新文件 1.txt"), "gbk name");  // UTF-8 on disk
    std::vector<std::string> args = {"--root", root.path};
    args.insert(args.end(), extra.begin(), extra.end());
    peer = std::make_unique<zytest::Peer>("update_server.py", args, updtest::kPeerStartMs);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(peer->port()) + path; }
};

// Records the events of a transfer and writes nothing.
struct Recorder : IDownloadEvent {
  std::vector<int> kinds;
  std::string data;
  int64_t lastTotal = 0, lastReceived = 0;
  int OnDownloadEvent(DOWNLOAD_REQUEST* r) override {
    kinds.push_back(r->m_nEventKind);
    // append must not be given a null pointer, so a data event without a buffer falls back to an
    // empty text.
    if (r->m_nEventKind == DL_EVENT_DATA) data.append(r->m_pData ? r->m_pData : "", r->m_nDataLen);
    if (r->m_nEventKind == DL_EVENT_PROGRESS) {
      // The received count may repeat but must not go back between two progress events.
      EXPECT_GE(r->m_nReceived, lastReceived);
      lastTotal = r->m_nTotal;
      lastReceived = r->m_nReceived;
    }
    // The recorder lives on the test's stack, so it takes itself out of the request at the last
    // event and leaves no pointer behind.
    if (r->m_nEventKind == DL_EVENT_END) r->m_pSink = nullptr;
    return 1;
  }
};

// The type numbers are those of PROXY_INFO, as the table in ThroughEachProxyKind pairs them: 1
// HTTP, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5. snprintf cuts an overlong text to its field and still ends
// it with a zero.
PROXY_INFO proxy(int type, int port, const char* usr = "", const char* pw = "") {
  PROXY_INFO p;
  std::snprintf(p.ip, sizeof p.ip, "127.0.0.1");
  p.port = port;
  p.type = type;
  std::snprintf(p.usr, sizeof p.usr, "%s", usr);
  std::snprintf(p.password, sizeof p.password, "%s", pw);
  return p;
}
}  // namespace

TEST(Download, FileWithProgress) {
  Server s;
  TempDir out;
  DOWNLOAD_REQUEST req;
  Recorder rec;
  req.m_strUrl = s.url("/a.bin");
  req.m_pSink = &rec;
  ASSERT_TRUE(CInetSession::Perform(req));
  EXPECT_EQ(req.m_nResult, DL_OK);
  EXPECT_EQ(rec.data, blob(300000));
  EXPECT_EQ(rec.lastTotal, 300000);
  EXPECT_EQ(rec.lastReceived, 300000);
  ASSERT_FALSE(rec.kinds.empty());
  EXPECT_EQ(rec.kinds.back(), DL_EVENT_END);
  // A sink may release what it holds at the end event, so that event has to come exactly once and
  // after all the others.
  EXPECT_EQ(std::count(rec.kinds.begin(), rec.kinds.end(), DL_EVENT_END), 1);
  EXPECT_GT(std::count(rec.kinds.begin(), rec.kinds.end(), DL_EVENT_PROGRESS), 0);

  // the start-up form writes the file through its own sink
  DOWNLOAD_REQUEST done;
  ASSERT_TRUE(CInetSession::Download(s.url("/a.bin"), out.path + "a.bin", nullptr, &done));
  EXPECT_EQ(slurp(out.path + "a.bin"), blob(300000));
  EXPECT_EQ(done.m_pSink, nullptr);
}

TEST(Download, EmptyFileGivesAnEmptyLocalFile) {
  Server s;
  TempDir out;
  std::string local = out.path + "empty.bin";
  ASSERT_TRUE(CInetSession::Download(s.url("/empty.bin"), local, nullptr));
  // An empty body brings no bytes to write, so a sink that made its file only on the first data
  // would leave nothing here.
  EXPECT_TRUE(std::filesystem::exists(local));
  EXPECT_EQ(std::filesystem::file_size(local), 0u);
}

TEST(Download, Failures) {
  Server s({"--wrong-length", "a.bin"});
  TempDir out;
  // result is the updater's own code and code is libcurl's. Each row ends in DL_LIB_FAILED, so the
  // second column is what tells the causes apart.
  struct {
    const char* what;
    std::string url, local;
    int result, code;
  } cases[] = {
      {"404 is a failure, not a file", s.url("/missing.bin"), out.path + "m.bin", DL_LIB_FAILED,
       CURLE_HTTP_RETURNED_ERROR},
      {"six redirects", s.url("/redir/6/empty.bin"), out.path + "r6.bin", DL_LIB_FAILED, CURLE_TOO_MANY_REDIRECTS},
      {"wrong Content-Length", s.url("/a.bin"), out.path + "w.bin", DL_LIB_FAILED, CURLE_PARTIAL_FILE},
      {"ftp is not followed", "ftp://127.0.0.1:1/x", out.path + "f.bin", DL_LIB_FAILED, CURLE_UNSUPPORTED_PROTOCOL},
  };
  for (auto& c : cases) {
    // A new request for each row keeps the result and error text of the row before from satisfying
    // the checks.
    DOWNLOAD_REQUEST r;
    EXPECT_FALSE(CInetSession::Download(c.url, c.local, nullptr, &r)) << c.what;
    EXPECT_EQ(r.m_nResult, c.result) << c.what;
    EXPECT_EQ(r.m_nCurlCode, c.code) << c.what;
    EXPECT_FALSE(r.m_strError.empty()) << c.what;
  }
  // an empty body that cannot be stored: the sink's own refusal is the result
  DOWNLOAD_REQUEST e;
  EXPECT_FALSE(CInetSession::Download(s.url("/empty.bin"), out.path + "no/such/dir/x", nullptr, &e));
  // Here the transfer itself succeeds, so there is no libcurl error to take the place of the
  // sink's result.
  EXPECT_EQ(e.m_nResult, DL_OPEN_FAILED);
  // a body that cannot be stored: the library's write error replaces the sink's 3
  DOWNLOAD_REQUEST r;
  EXPECT_FALSE(CInetSession::Download(s.url("/redir/0/" + std::string("a.bin")), out.path + "no/dir/a", nullptr, &r));
  EXPECT_EQ(r.m_nResult, DL_LIB_FAILED);
  EXPECT_EQ(r.m_nCurlCode, CURLE_WRITE_ERROR);
  EXPECT_FALSE(CInetSession::Download("", out.path + "x", nullptr));
  EXPECT_FALSE(CInetSession::Download(s.url("/a.bin"), "", nullptr));
}

TEST(Download, FiveRedirectsAreFollowed) {
  Server s;
  TempDir out;
  ASSERT_TRUE(CInetSession::Download(s.url("/redir/5/a.bin"), out.path + "a.bin", nullptr));
  EXPECT_EQ(slurp(out.path + "a.bin"), blob(300000));
  // The number in the path counts down with each hop. Seeing both the last redirect and the plain
  // path shows that all five were followed; the table above has six failing.
  EXPECT_NE(s.peer->wait_line("GET /redir/1/a.bin", updtest::kPeerLineMs), "");
  EXPECT_NE(s.peer->wait_line("GET /a.bin", updtest::kPeerLineMs), "");
}

TEST(Download, StalledTransferEnds) {
  Server s({"--stall", "a.bin"});
  TempDir out;
  DOWNLOAD_REQUEST req;
  req.m_strUrl = s.url("/a.bin");
  req.m_strLocalPath = out.path + "a.bin";
  // The sink is made with new and the test does not delete it. The null pointer checked at the end
  // shows that the request lets go of it after a failed transfer too.
  req.m_pSink = new CUrlFile;
  // slower than the limit for a second ends the transfer (a limit above any loopback speed,
  // so that the transfer's average need not first decay over the seconds it measures)
  req.m_nLowSpeedTime = 1;
  // 1 << 30 is 1073741824 bytes per second, which still fits a 32-bit int.
  req.m_nLowSpeedLimit = 1 << 30;
  EXPECT_FALSE(CInetSession::Perform(req));
  EXPECT_EQ(req.m_nResult, DL_LIB_FAILED);
  EXPECT_EQ(req.m_nCurlCode, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(req.m_pSink, nullptr);
}

TEST(Download, DoubleByteNameIsSentAsUtf8) {
  // Each Chinese character becomes three escaped UTF-8 bytes in lower-case hex, while the blank,
  // the colon, the slashes and the query stay as they are.
  EXPECT_EQ(CInetSession::EncodeUrl("http://h:80/a b/新文件.txt?x=1"),
            "http://h:80/a b/%e6%96%b0%e6%96%87%e4%bb%b6.txt?x=1");
  EXPECT_EQ(CInetSession::EncodeUrl(std::string("a\xD0")), "a%d0");  // lone lead byte
  Server s;
  TempDir out;
  // The %20 is already escaped and must reach the server unchanged; escaping its percent sign
  // again would ask for another file.
  ASSERT_TRUE(CInetSession::Download(s.url("/新文件%201.txt"), out.path + "n.txt", nullptr));
  EXPECT_EQ(slurp(out.path + "n.txt"), "gbk name");
  EXPECT_NE(s.peer->wait_line("GET /%e6%96%b0%e6%96%87%e4%bb%b6%201.txt", updtest::kPeerLineMs), "");
}

TEST(Download, ThroughEachProxyKind) {
  Server s;
  // The HTTP proxy is expected to tunnel with CONNECT even for a plain http address. The SOCKS4A
  // row uses a host name because that kind passes the name on to the proxy. The password "pw:x"
  // holds a colon to show that user and password are not split at the wrong place, and the row
  // without a user shows that a password alone is not sent.
  struct {
    const char* what;
    const char* script;
    std::vector<std::string> args;
    int type;
    const char *usr, *pw, *host;
    std::vector<std::string> expect;  // lines the proxy must have printed
    bool ok;
  } cases[] = {
      {"HTTP", "proxy_http.py", {"--record"}, 1, "", "", "127.0.0.1", {"REQ CONNECT 127.0.0.1:", "TUNNEL GET /a.bin"}, true},
      {"HTTP with user", "proxy_http.py", {"--auth", "bob:s3cret"}, 1, "bob", "s3cret", "127.0.0.1", {"AUTH ok bob"}, true},
      {"HTTP wrong password", "proxy_http.py", {"--auth", "bob:s3cret"}, 1, "bob", "nope", "127.0.0.1", {"AUTH bad bob"}, false},
      {"HTTP no user sends no credentials", "proxy_http.py", {"--auth", "bob:s3cret"}, 1, "", "x", "127.0.0.1", {"AUTH none"}, false},
      {"SOCKS4", "proxy_socks.py", {"--record"}, 2, "", "", "127.0.0.1", {"SOCKS4 CONNECT 127.0.0.1:", "TUNNEL GET /a.bin"}, true},
      {"SOCKS4A", "proxy_socks.py", {}, 3, "", "", "localhost", {"SOCKS4A CONNECT localhost:"}, true},
      {"SOCKS5", "proxy_socks.py", {}, 4, "", "", "127.0.0.1", {"SOCKS5 METHODS 0", "SOCKS5 CONNECT 127.0.0.1:"}, true},
      {"SOCKS5 user", "proxy_socks.py", {"--auth", "ann:pw:x"}, 4, "ann", "pw:x", "127.0.0.1", {"SOCKS5 AUTH ok ann"}, true},
      {"SOCKS5 wrong password", "proxy_socks.py", {"--auth", "ann:pw"}, 4, "ann", "bad", "127.0.0.1", {"SOCKS5 AUTH bad ann"}, false},
  };
  for (auto& c : cases) {
    // Each row gets its own proxy process, so a line it waits for cannot come from an earlier row.
    zytest::Peer px(c.script, c.args, updtest::kPeerStartMs);
    TempDir out;
    PROXY_INFO p = proxy(c.type, px.port(), c.usr, c.pw);
    std::string url = std::string("http://") + c.host + ":" + std::to_string(s.peer->port()) + "/a.bin";
    DOWNLOAD_REQUEST r;
    EXPECT_EQ(CInetSession::Download(url, out.path + "a.bin", &p, &r), c.ok) << c.what << " " << r.m_strError;
    if (c.ok) EXPECT_EQ(slurp(out.path + "a.bin"), blob(300000)) << c.what;
    else EXPECT_EQ(r.m_nResult, DL_LIB_FAILED) << c.what;
    // The proxy's lines are checked for the failing rows too, which shows that the refusal came
    // from the proxy and not from a failed connection to it.
    for (auto& e : c.expect) EXPECT_NE(px.wait_line(e, updtest::kPeerLineMs), "") << c.what << ": " << e;
  }
}

TEST(Download, ProxyFile) {
  TempDir d;
  // The file numbers its proxy kinds differently from PROXY_INFO: 0 becomes 2, 2 becomes 4, 5
  // becomes 3, while 1, 3 and 4 all become 1. A kind of 6, or a proxy value of 0 or yes, leaves no
  // record. A port is read up to its first non-digit, so "12abc" gives 12.
  struct {
    std::string ini;
    bool has;
    int type;
    const char *ip, *usr, *pw;
    int port;
  } cases[] = {
      {"[proxy]\nproxy=1\nproxytype=0\nip=10.0.0.1\nport=1080\n", true, 2, "10.0.0.1", "", "", 1080},
      {"[Proxy]\nPROXY=1\nproxytype=1\nip=h\nport=8080\nusr=u\npassword=p\n", true, 1, "h", "u", "p", 8080},
      {"[proxy]\nproxy=1\nproxytype=3\n", true, 1, "", "", "", 0},
      {"[proxy]\nproxy=1\nproxytype=4\n", true, 1, "", "", "", 0},
      {"[proxy]\nproxy=1\nproxytype=2\n", true, 4, "", "", "", 0},
      {"[proxy]\nproxy=1\nproxytype=5\nport=12abc\n", true, 3, "", "", "", 12},
      {"[proxy]\nproxy=1\nproxytype=6\nip=h\n", false, 0, "", "", "", 0},
      {"[proxy]\nproxy=0\nproxytype=1\nip=h\n", false, 0, "", "", "", 0},
      {"[proxy]\nproxy=yes\n", false, 0, "", "", "", 0},
      {"[proxy]\nproxy=1\nproxytype=1\nip=" + std::string(300, 'a') + "\nusr=" + std::string(100, 'u') + "\n", true, 1,
       nullptr, nullptr, "", 0},
  };
  for (auto& c : cases) {
    std::string p = d.write("Proxy.ini", c.ini);
    std::unique_ptr<PROXY_INFO> px = std::make_unique<PROXY_INFO>();  // an earlier record is replaced or dropped
    std::snprintf(px->ip, sizeof px->ip, "old");
    CInetSession::ReadProxyFile(p.c_str(), px);
    ASSERT_EQ(px != nullptr, c.has) << c.ini;
    if (!px) continue;
    EXPECT_EQ(px->type, c.type) << c.ini;
    EXPECT_EQ(px->port, c.port) << c.ini;
    // A row with an empty ip has no ip line in its file, and the text set above, "old", is
    // expected to remain. A null marks the overlong row, where 300 letters are cut to 127 and the
    // user's 100 to 63.
    if (c.ip) EXPECT_STREQ(px->ip, *c.ip ? c.ip : "old") << c.ini;
    else EXPECT_EQ(std::string(px->ip), std::string(127, 'a'));
    if (c.usr) EXPECT_STREQ(px->usr, c.usr) << c.ini;
    else EXPECT_EQ(std::string(px->usr), std::string(63, 'u'));
    EXPECT_STREQ(px->password, c.pw) << c.ini;
  }
  std::unique_ptr<PROXY_INFO> none;
  CInetSession::ReadProxyFile((d.path + "missing.ini").c_str(), none);
  // A missing file must not create a record where there was none.
  EXPECT_EQ(none, nullptr);
}
