// HTTP client and JSON exchange against the HTTPS peer and the proxy peers over loopback.
#include <gtest/gtest.h>

#include <string>

#include "HttpJson.h"
#include "http_cfg_util.h"
#include "peer.h"

using namespace ZYNS;

namespace {

// Sends requests through CHttpClient and CHttpJson to scripted peers on loopback, then checks both
// the client's result and the lines the peer recorded. Server couples a temporary folder with a
// peer process and, for TLS, points the client at the ca.pem in that folder. The folder is
// declared before the peer because its path goes into the peer's arguments, and so it is also
// destroyed after it. The CA file is a static setting shared by all clients, so the Server built
// last decides it, and a test that wants another value must set it afterwards.
struct Server {
  cfgtest::TempDir dir;
  zytest::Peer peer;
  explicit Server(std::vector<std::string> args, bool tls = true)
      : peer("https_server.py", with_dir(args, dir.path(), tls)) {
    if (tls) CHttpClient::SetCAFile((dir.path() + "/ca.pem").c_str());
  }
  // The flag only picks the scheme, so it must match the one given to the constructor. The cast is
  // there because port() is not a const method.
  std::string url(const std::string& host = "127.0.0.1", bool tls = true) const {
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(const_cast<zytest::Peer&>(peer).port()) + "/api";
  }
  // Static, since it runs in the initializer list while the Server is still being built. It works
  // on its own copy of the arguments, so a test table can be reused.
  static std::vector<std::string> with_dir(std::vector<std::string> args, const std::string& dir, bool tls) {
    args.insert(args.begin(), {"--dir", dir});
    if (!tls) args.push_back("--plain");
    return args;
  }
};

// Yields a port with nobody behind it: the peer reports its port, then goes out of scope on
// return, and the caller counts on connections there being refused.
int refused_port() {
  cfgtest::TempDir d;
  zytest::Peer gone("https_server.py", {"--dir", d.path(), "--plain"});
  return gone.port();
}

}  // namespace

TEST(HttpJson, PostConvertsTextBothWaysAndCarriesFormHeader) {
  // The u8 literals spell out UTF-8 bytes, and the cast is needed where u8 text has type char8_t.
  // The plain literals hold the same text in GBK, so the checks below can tell the two encodings
  // apart.
  Server s({"--body", std::string(reinterpret_cast<const char*>(u8"{\"msg\":\"成功\"}"))});
  CHttpJson http(s.url().c_str(), 10, false);
  ASSERT_EQ(1, http.PostStringJson("name=张三&id=7"));
  EXPECT_EQ(0, http.GetErrorCode());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(u8"{\"msg\":\"成功\"}")), http.GetRspJson()->Utf8());
  EXPECT_EQ(std::string("{\"msg\":\"成功\"}"), http.GetRspJson()->Ansi());  // GBK
  EXPECT_EQ("BODY " + std::string(reinterpret_cast<const char*>(u8"name=张三&id=7")), s.peer.wait_line("BODY"));
  EXPECT_NE("", s.peer.wait_line("HDR Content-Type: application/x-www-form-urlencoded"));
}

TEST(HttpJson, ServerErrorWithBodyIsTransportSuccess) {
  Server s({"--status", "500", "--body", "{\"err\":\"down\"}"});
  CHttpJson http(s.url().c_str(), 10, false);
  // 1 means that a reply arrived, whatever its HTTP status. A caller that cares about a 500 has to
  // look at the body, as no error code is set.
  ASSERT_EQ(1, http.PostStringJson("a=1"));
  EXPECT_EQ(0, http.GetErrorCode());
  EXPECT_STREQ("{\"err\":\"down\"}", http.GetRspJson()->Utf8());
}

TEST(HttpJson, RefusedPortSetsStickyCodeOnceAndKeepsEarlierReply) {
  Server s({"--body", "first"});
  CHttpJson http(s.url().c_str(), 10, false);
  ASSERT_EQ(1, http.PostStringJson("x=1"));
  std::string dead = "https://127.0.0.1:" + std::to_string(refused_port()) + "/api";
  http.SetUrl(dead.c_str());
  // A failed request does not empty the reply object, so the return value must be checked before
  // the reply is used; otherwise the old text looks like a fresh answer.
  EXPECT_EQ(0, http.PostStringJson("x=2"));
  EXPECT_STREQ("first", http.GetRspJson()->Utf8());
  // Reading the code also resets it, which is why the second call gives 0. Store the value if it
  // is needed twice.
  EXPECT_EQ(CURLE_COULDNT_CONNECT, http.GetErrorCode());
  EXPECT_EQ(0, http.GetErrorCode());
  // a failure followed by a good request leaves no code behind
  EXPECT_EQ(0, http.PostStringJson("x=3"));
  http.SetUrl(s.url().c_str());
  EXPECT_EQ(1, http.PostStringJson("x=4"));
  EXPECT_EQ(0, http.GetErrorCode());
}

TEST(HttpJson, AnswerAfterTimeoutFailsWithTimeoutCode) {
  Server s({"--delay", "4"});
  // The peer waits 4 seconds and the client allows 1, so the limit is reached well before an
  // answer.
  CHttpJson http(s.url().c_str(), 1, false);
  EXPECT_EQ(0, http.PostStringJson("slow=1"));
  EXPECT_EQ(CURLE_OPERATION_TIMEDOUT, http.GetErrorCode());
}

TEST(HttpJson, EmptyUrlFailsWithoutNetwork) {
  CHttpJson http("", 5, false);
  EXPECT_EQ(0, http.PostStringJson("a=1"));
  EXPECT_EQ(0, http.GetStringJson("a=1"));
  // libcurl's own codes are not negative, so -1 can be told apart from any transport error.
  EXPECT_EQ(-1, http.GetErrorCode());
  // an unreadable file changes nothing, not even the code
  EXPECT_EQ(0, http.PostStringJson("a=1"));
  EXPECT_EQ(0, http.PostFileJson("/nonexistent/zy/body.txt"));
  EXPECT_EQ(-1, http.GetErrorCode());
}

TEST(HttpJson, PostFileSendsTheFileBytes) {
  Server s({});
  cfgtest::TempDir d;
  cfgtest::write_file(d.file("body.txt"), "k=v&w=2");
  CHttpJson http(s.url().c_str(), 10, false);
  // Without a --body argument the peer sends back what it received, so the reply checks the same
  // bytes a second time.
  ASSERT_EQ(1, http.PostFileJson(d.file("body.txt").c_str()));
  EXPECT_EQ("BODY k=v&w=2", s.peer.wait_line("BODY"));
  EXPECT_STREQ("k=v&w=2", http.GetRspJson()->Utf8());
}

TEST(HttpClient, GetAddsQuestionMarkEvenForEmptyQuery) {
  Server s({});
  CHttpJson http(s.url().c_str(), 10, false);
  ASSERT_EQ(1, http.GetStringJson(""));
  EXPECT_EQ("REQ GET /api?", s.peer.wait_line("REQ"));
  ASSERT_EQ(1, http.GetStringJson("a=1&b=2"));
  EXPECT_NE("", s.peer.wait_line("REQ GET /api?a=1&b=2"));
  EXPECT_STREQ("a=1&b=2", http.GetRspJson()->Utf8());
}

TEST(HttpClient, EscapeEncodesEqualsAndAmpersandOfPostOnly) {
  Server s({});
  CHttpClient client;
  std::string reply;
  // Escaping treats the whole POST body as one value: '=' becomes %3D, '&' becomes %26 and the
  // space %20, so the server no longer sees two fields. The GET below passes the same flag and
  // keeps its '='.
  ASSERT_EQ(0, client.Post(s.url().c_str(), "a=1&b=x y", nullptr, reply, nullptr, 10, true));
  EXPECT_EQ("BODY a%3D1%26b%3Dx%20y", s.peer.wait_line("BODY"));
  reply.clear();
  ASSERT_EQ(0, client.Get(s.url().c_str(), "a=1", nullptr, reply, &CHttpClient::JsHeader, 10, true));
  EXPECT_NE("", s.peer.wait_line("REQ GET /api?a=1"));
  EXPECT_NE("", s.peer.wait_line("HDR Accept: application/json, text/javascript, */*; q=0.01"));
}

TEST(HttpClient, TlsIsVerified) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool trustCa;
  } cases[] = {
      {"CA not trusted", {}, false},
      {"host name differs from certificate", {"--host", "other.example"}, true},
  };
  for (const auto& c : cases) {
    Server s(c.args);
    // Must follow the Server's construction, which has just set its own ca.pem; in the other order
    // the CA would be trusted and the case would test nothing.
    if (!c.trustCa) CHttpClient::SetCAFile("");
    CHttpClient client;
    std::string reply;
    EXPECT_EQ(CURLE_PEER_FAILED_VERIFICATION, client.Post(s.url().c_str(), "a=1", nullptr, reply, nullptr, 10, false))
        << c.what;
  }
}

TEST(HttpClient, WriteCallbackWithoutTargetFails) {
  char data[4] = {'a', 'b', 'c', 'd'};
  std::string target;
  // libcurl aborts a transfer when the write callback returns a count other than the one it was
  // handed. -1 as size_t can never equal 4, so missing pointers end the request instead of losing
  // data.
  EXPECT_EQ(static_cast<size_t>(-1), CHttpClient::OnWriteData(data, 1, 4, nullptr));
  EXPECT_EQ(static_cast<size_t>(-1), CHttpClient::OnWriteData(nullptr, 1, 4, &target));
  EXPECT_EQ(4u, CHttpClient::OnWriteData(data, 1, 4, &target));
  EXPECT_EQ("abcd", target);
}

TEST(HttpClient, ProxiesCarryTheRequest) {
  struct Case {
    const char* script;
    int type;
    std::vector<std::string> proxyArgs;
    const char* user;
    const char* password;
    std::string expect;  // what the proxy records
  } cases[] = {
      {"proxy_http.py", 1, {"--auth", "bob:pw1"}, "bob", "pw1", "AUTH ok bob"},
      {"proxy_socks.py", 2, {}, "", "", "SOCKS4 CONNECT 127.0.0.1:"},
      {"proxy_socks.py", 4, {"--auth", "amy:s3"}, "amy", "s3", "SOCKS5 AUTH ok amy"},
  };
  for (const auto& c : cases) {
    Server s({}, false);
    zytest::Peer proxy(c.script, c.proxyArgs);
    ST_PROXY_INFO info;
    snprintf(info.ip, sizeof(info.ip), "127.0.0.1");
    info.type = c.type;
    info.port = proxy.port();
    info.user = c.user;
    info.password = c.password;
    CHttpJson http(s.url("127.0.0.1", false).c_str(), 10, false);
    http.SetProxy(info);
    EXPECT_EQ(1, http.PostStringJson("via=proxy")) << c.script << " " << c.type;
    // A returned 1 could also come from a direct connection, so the proxy's own record is needed
    // to show the detour, and the server's to show that the body arrived whole.
    EXPECT_NE("", proxy.wait_line(c.expect)) << c.script << " " << c.type;
    EXPECT_EQ("BODY via=proxy", s.peer.wait_line("BODY")) << c.script << " " << c.type;
  }
}
