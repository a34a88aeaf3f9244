// The transport against the trading-server peer: login over HTTP and HTTPS, the head of the
// next request, the script steps of a failing server, offline answers and concurrent heads.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>

#include "GDIMgr.h"
#include "LanguageMgr.h"
#include "LoginTrans.h"
#include "TradeHandler.h"
#include "scribex.h"
#include "trade_fixture.h"

namespace {

using zytrade::Records;
using zytrade::TradeFolder;
namespace fs = std::filesystem;

// Requests go through gHttpComm to a scripted trade_server.py process, and both ends are compared:
// the return code and record on the caller's side, and the requests the peer wrote down. A test
// starts its peer first, because config.ini needs the port, then configures, then sends. This
// login body reads the bank number from gTradeContext, so it is built after configuring. After a
// login the answer goes into the context and InitHead is called, and the next head then carries
// the session. Settings, context and routes are global and shared by the tests.
ReqU80101 LoginRequest() {
  ReqU80101 r;
  r.bank_no = gTradeContext.GetBankNo();
  r.user_id = "0100000001";
  r.user_pwd = "e10adc3949ba59abbe56e057f20f883e";
  r.user_id_type = "1";
  r.user_type = "2";
  r.is_down_para = "1";
  r.login_ip = "127.0.0.1";
  r.login_server_code = "M006";
  return r;
}

class TransportPeer : public TradeFolder {
 protected:
  std::string TempDir() {
    // The counter gives every call its own folder (ca1, ca2), so two TLS peers in one test do not
    // share certificates.
    fs::path d = dir / ("ca" + std::to_string(++dirs));
    fs::create_directories(d);
    return d.string();
  }
  int dirs = 0;
};

// The login answer fills the record and the session; the next head carries the session.
void ExpectLogin(zytest::Peer& peer, const std::string& path) {
  RspU80101 rsp;
  int rc = gHttpComm.Request(LoginRequest(), rsp, "U80101", "", 0);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(rsp.rsp_code, "ZY0000");
  EXPECT_EQ(rsp.session_id, "S-7f3a9c");
  EXPECT_EQ(rsp.no_affirm_rpt_num, "3.00");
  EXPECT_EQ(rsp.b_sys_stat, "2.00");
  EXPECT_EQ(rsp.cust_name, "张三");
  EXPECT_EQ(rsp.alm_take_man_list.GetChildCount(), 2);  // the empty inner array adds no row
  EXPECT_EQ(rsp.alm_take_man_list.GetSubCell(1, 1), "王五");
  EXPECT_EQ(rsp.alm_variety_list.GetSubCell(0, 6), "0.01");
  // Order matters: the answer is stored before InitHead, and both come before the logout, whose
  // head is expected to hold the new session, user, branch and area.
  gTradeContext.SetLoginAnswer(rsp);
  // The answer's text "3.00" is read as the whole number 3.
  EXPECT_EQ(gTradeContext.GetNoAffirmRptNum(), 3);
  gHttpComm.InitHead();

  RspHead out;
  ReqU02301 logout;
  // The body carries the uid of the answer (U1001), while the head's h_uid is the login's user id
  // (0100000001).
  logout.uid = gTradeContext.GetUid();
  ASSERT_EQ(gHttpComm.Request(logout, out, "U02301", gTradeContext.GetAreaCode(), 0), 0);
  // The peer's lines arrive on another thread, so the records are read only after both have come
  // in.
  peer.wait_count("REC ", 2);
  auto recs = zytrade::Records(peer);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].path, path);
  EXPECT_EQ(recs[0].exch_code, "U80101");
  EXPECT_TRUE(recs[0].verified);
  EXPECT_TRUE(recs[0].head_ok);
  // Before any login the session, user and area are empty and the branch is B00000; the login
  // turns it into B00101.
  EXPECT_EQ(recs[0].head,
            R"({"h_bank_no":"0000","h_branch_id":"B00000","h_session_id":"","h_term_id":"0000",)"
            R"("h_term_type":"82","h_uid":"","h_area_code":""})");
  // The keys follow the record's own order, not the order LoginRequest sets them in, and fields
  // left unset are sent as empty strings.
  EXPECT_EQ(recs[0].json,
            R"({"bank_no":"0000","user_id":"0100000001","user_pwd":"e10adc3949ba59abbe56e057f20f883e",)"
            R"("user_id_type":"1","is_down_para":"1","login_ip":"127.0.0.1","user_type":"2",)"
            R"("login_server_code":"M006","ver_num":"","token_key":""})");
  EXPECT_EQ(recs[1].head,
            R"({"h_bank_no":"0000","h_branch_id":"B00101","h_session_id":"S-7f3a9c","h_term_id":"0000",)"
            R"("h_term_type":"82","h_uid":"0100000001","h_area_code":"bj"})");
  EXPECT_EQ(recs[1].json, R"({"uid":"U1001"})");
  EXPECT_TRUE(recs[1].verified);
}

TEST_F(TransportPeer, LoginOverHttp) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  ExpectLogin(peer, "/");
}

TEST_F(TransportPeer, LoginOverHttpsWithTheTestCa) {
  std::string ca = TempDir();
  zytest::Peer peer("trade_server.py", {"--tls", "--dir", ca});
  // The client is told to trust the CA found in the folder given to the peer; the path is
  // converted to Windows form for the setting.
  ConfigurePeer(peer, "ca_file=" + plat::to_windows_path(ca + "/ca.pem") + "\r\n", "https");
  ExpectLogin(peer, "/");
}

TEST_F(TransportPeer, HttpsPeerOfAnotherCaFails) {
  std::string mine = TempDir(), other = TempDir();
  // This peer gets no request. It runs so that its folder holds a valid ca.pem, one that did not
  // sign the certificate of the second peer.
  zytest::Peer trusted("trade_server.py", {"--tls", "--dir", mine});
  zytest::Peer peer("trade_server.py", {"--tls", "--dir", other});
  ConfigurePeer(peer, "ca_file=" + plat::to_windows_path(mine + "/ca.pem") + "\r\n", "https");
  RspU80101 rsp;
  EXPECT_EQ(gHttpComm.Request(LoginRequest(), rsp, "U80101", "", 0), -1);
  EXPECT_EQ(rsp.rsp_code, "Local001");
  EXPECT_EQ(rsp.rsp_msg, "服务超时");
  EXPECT_TRUE(Records(peer).empty());  // the handshake fails before any request
}

TEST_F(TransportPeer, WrongKeyIsRefusedByThePeer) {
  zytest::Peer peer("trade_server.py", {"--key", "AnotherKey000000"});
  ConfigurePeer(peer);
  RspHead rsp;
  // The exchange itself works, so the result is 0; the refusal shows only in rsp_code. Callers
  // have to look at both.
  EXPECT_EQ(gHttpComm.Request(ReqU02301{"u"}, rsp, "U02301", "", 0), 0);
  EXPECT_EQ(rsp.rsp_code, "VC0001");
  auto recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_FALSE(recs[0].verified);
}

// One row is a peer script and its expected outcome. An rc of 0 means an answer was read, even
// with status 500 or no code in it; -1 means no usable reply came, and -2 that the data of the
// reply was wrong.
struct StepCase {
  const char* name;
  std::vector<std::string> steps;
  int rc;
  const char* code;  // expected rsp_code
};

TEST_F(TransportPeer, ScriptStepsTable) {
  const StepCase cases[] = {
      {"fixture", {"fixture"}, 0, "ZY0000"},
      {"split in the status line", {"split:5"}, 0, "ZY0000"},
      {"split in the headers and a UTF-8 character of the body", {"split:30,80,115,117"}, 0, "ZY0000"},
      {"chunked, merged", {"chunked:4"}, 0, "ZY0000"},
      {"html", {"html"}, -2, "Loca1003"},
      {"garbage", {"garbage"}, -1, "Local001"},
      {"empty object", {"empty"}, 0, ""},
      {"short body", {"short"}, -1, "Local001"},
      {"500 with a JSON body", {"status500"}, 0, "SYS500"},
      {"silence past time_out", {"silence:7000"}, -1, "Local001"},
      {"close without reply", {"close"}, -1, "Local001"},
      {"close in mid-body", {"midbody"}, -1, "Local001"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh peer per row starts its script at the first step and its record count at zero.
    zytest::Peer peer("trade_server.py", c.steps);
    ConfigurePeer(peer);
    RspU80101 rsp;
    EXPECT_EQ(gHttpComm.Request(LoginRequest(), rsp, "U80101", "", 0), c.rc);
    EXPECT_EQ(rsp.rsp_code, c.code);
    if (c.rc == 0 && std::string(c.code) == "ZY0000") {
      EXPECT_EQ(rsp.cust_name, "张三");
    }
    if (std::string(c.code) == "Loca1003") {
      EXPECT_EQ(rsp.rsp_msg, "响应数据出错");
    }
    // A failed request must not leave a session id in the record.
    EXPECT_TRUE(rsp.session_id.empty() || c.rc == 0);
    // one connection per request and no retry: the peer saw the request once
    peer.wait_count("REC ", 1);
    EXPECT_EQ(Records(peer).size(), 1u);
  }
}

TEST_F(TransportPeer, RefusedPortAndEmptyServer) {
  int port;
  {
    // Starting and ending a peer yields a port that was free a moment ago and has no listener now,
    // so the connection is refused.
    zytest::Peer gone("trade_server.py");
    port = gone.port();
  }
  Configure("trade_svr=http://127.0.0.1:" + std::to_string(port) + "/\r\n");
  RspHead rsp;
  EXPECT_EQ(gHttpComm.Request(ReqU02301{}, rsp, "U02301", "", 0), -1);
  EXPECT_EQ(rsp.rsp_code, "Local001");

  // With no server configured the caller sees the same -1 and Local001 as for a refused port, and
  // the failure is logged once on the sys channel.
  Configure("trade_svr=\r\n");
  sxl::Capture cap;
  RspHead none;
  EXPECT_EQ(gHttpComm.Request(ReqU02301{}, none, "U02301", "", 0), -1);
  EXPECT_EQ(none.rsp_code, "Local001");
  EXPECT_EQ(cap.count("交易请求失败,交易码:U02301,错误码:-1", "sys"), 1);
}

TEST_F(TransportPeer, NetworkMessageFromTheLanguageFile) {
  // This text replaces the built-in 服务超时. The key has to keep this exact spelling to match.
  WriteFile("Setting/language/chs.ini", "[Tips]\r\nNetworkErrow=网络不通\r\n");
  Configure("trade_svr=\r\n");
  RspHead rsp;
  gHttpComm.Request(ReqU02301{}, rsp, "U02301", "", 0);
  EXPECT_EQ(rsp.rsp_msg, "网络不通");
}

TEST_F(TransportPeer, DownAndBack) {
  // The first request is recorded by the peer although the caller gets an error, so the count of 2
  // at the end shows that neither call was repeated.
  zytest::Peer peer("trade_server.py", {"down:1500", "next", "fixture"});
  ConfigurePeer(peer);
  RspHead rsp;
  EXPECT_EQ(gHttpComm.Request(ReqU02301{}, rsp, "U02301", "", 0), -1);
  EXPECT_EQ(rsp.rsp_code, "Local001");
  EXPECT_EQ(WaitRecords(peer, 1).size(), 1u);
  // Once the peer listens again the next call lands, once.
  ASSERT_NE(peer.wait_line("UP ", 20000), "");
  RspHead back;
  int rc = gHttpComm.Request(ReqU02301{}, back, "U02301", "", 0);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(back.rsp_code, "ZY0000");
  EXPECT_EQ(WaitRecords(peer, 2).size(), 2u);
}

TEST_F(TransportPeer, PositiveTimeOutArgumentOverridesTheSetting) {
  // The peer stays silent for 2.5 s. The argument of 1 s gives up before that, whereas the 30 s
  // setting would have waited for the answer. The other tests pass 0 and so use the setting.
  zytest::Peer peer("trade_server.py", {"silence:2500", "fixture"});
  ConfigurePeer(peer, "time_out=30\r\n");
  RspHead rsp;
  EXPECT_EQ(gHttpComm.Request(ReqU02301{}, rsp, "U02301", "", 1), -1);
  EXPECT_EQ(rsp.rsp_code, "Local001");
}

TEST_F(TransportPeer, RouteReachesThePeersPath) {
  zytest::Peer peer("trade_server.py");
  std::string text = ReadFile("Setting/frame.cfg");
  size_t at = text.find("trade_route;16;;");
  ASSERT_NE(at, std::string::npos);
  // The 16 characters replaced are the whole marker, so it is put back with two routes appended.
  text.replace(at, 16, "trade_route;16;;trade/login;trade/other");
  WriteFile("Setting/frame.cfg", text);
  // The frame settings are held globally, so they are dropped and loaded again to pick up the
  // edited file, before ConfigurePeer loads the route map.
  ZYNS::gdi_mgr.Clear();
  ASSERT_EQ(ZYNS::gdi_mgr.Load(), 1);
  // The numbers count the routes from 1: U80101 takes trade/login and U02301 trade/other. 201202
  // is not listed and goes to the root path.
  ConfigurePeer(peer, "trade_route=U80101,1;U02301,2\r\n");
  RspU80101 rsp;
  gHttpComm.Request(LoginRequest(), rsp, "U80101", "", 0);
  RspHead out;
  gHttpComm.Request(ReqU02301{}, out, "U02301", "", 0);
  gHttpComm.Request(Req201202{}, out, "201202", "", 0);
  auto recs = WaitRecords(peer, 3);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].path, "/trade/login");
  EXPECT_EQ(recs[1].path, "/trade/other");
  EXPECT_EQ(recs[2].path, "/");
  // Keeps the edited routes from reaching later tests.
  ZYNS::gdi_mgr.Clear();
}

TEST_F(TransportPeer, ConcurrentCallsKeepTheirAreaCodes) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  const int kEach = 8;
  auto post = [](const char* area) {
    for (int i = 0; i < kEach; ++i) {
      RspHead rsp;
      Req201202 req;
      // The area is put in the body as well as passed for the head, so each record shows by itself
      // whether the two belong together.
      req.acct_no = area;
      gHttpComm.Request(req, rsp, "201202", area, 0);
    }
  };
  std::thread a(post, "spd"), b(post, "bj");
  a.join();
  b.join();
  auto recs = WaitRecords(peer, 2 * kEach);
  ASSERT_EQ(recs.size(), static_cast<size_t>(2 * kEach));
  for (const auto& r : recs) {
    // The requests of the two threads arrive in no fixed order, so each record is judged by its
    // own body. A head mixed up between threads would name the other area.
    const std::string area = r.json.find("spd") != std::string::npos ? "spd" : "bj";
    EXPECT_NE(r.head.find("\"h_area_code\":\"" + area + "\""), std::string::npos) << r.head;
    EXPECT_TRUE(r.verified);
  }
}

TEST_F(TransportPeer, OfflineAnswersWithoutTraffic) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  std::filesystem::remove_all(dir / "Setting/Simulate");  // not the shipped demo set
  // A global switch; the fixture's TearDown turns it off again.
  gSettingMgr.SetOffline(true);
  RspHead rsp;
  // The offline answer is looked up by the code argument, here 400101, and not by the type of the
  // request record.
  EXPECT_EQ(gHttpComm.Request(ReqU02301{}, rsp, "400101", "", 0), -1);
  EXPECT_EQ(rsp.rsp_code, "Loca1005");
  EXPECT_EQ(rsp.rsp_msg, "没有找到离线数据,交易代码[400101]");

  // Each section is named after a code and holds the answer in rsp_body. A missing section gives
  // -1 and Loca1005; a text that does not parse gives -2 and Loca1006.
  WriteFile("Setting/Simulate/Data.ini",
            "[U80101]\r\nrsp_body={\"rsp_code\":\"ZY0000\",\"rsp_msg\":\"ok\",\"data\":{\"uid\":\"off\"}}\r\n"
            "[U02301]\r\nrsp_body=not json\r\n");
  RspU80101 login;
  EXPECT_EQ(gHttpComm.Request(LoginRequest(), login, "U80101", "", 0), 0);
  EXPECT_EQ(login.rsp_code, "ZY0000");
  EXPECT_EQ(login.uid, "off");
  RspHead bad;
  EXPECT_EQ(gHttpComm.Request(ReqU02301{}, bad, "U02301", "", 0), -2);
  EXPECT_EQ(bad.rsp_code, "Loca1006");
  EXPECT_EQ(bad.rsp_msg, "离线数据解析失败,交易代码[U02301]");
  // The peer runs only for this check: had a request gone out, it would be recorded here.
  EXPECT_TRUE(Records(peer).empty());
}

TEST_F(TransportPeer, LogLinesUnderThePrintMask) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  {
    // The braces end this capture before the second one starts, so the two counts do not mix.
    sxl::Capture cap;
    RspU80101 rsp;
    gHttpComm.Request(LoginRequest(), rsp, "U80101", "", 0);
    gTradeContext.SetLoginAnswer(rsp);
    gHttpComm.InitHead();
    RspHead out;
    gHttpComm.Request(ReqU02301{"U1001"}, out, "U02301", "", 0);
    int requests = 0;
    for (const sxl::Line& l : cap.lines()) {
      // Checked on each captured line, not just the request lines: neither the password nor the
      // session id may appear, including in the logged login answer.
      EXPECT_EQ(l.text.find("e10adc3949ba59abbe56e057f20f883e"), std::string::npos) << l.text;
      EXPECT_EQ(l.text.find("S-7f3a9c"), std::string::npos) << l.text;
      if (l.text.rfind("请求,", 0) == 0) {
        ++requests;
        EXPECT_EQ(l.channel, "user");
        EXPECT_EQ(l.level, 3);
      }
    }
    EXPECT_EQ(requests, 2);
    // The password sent has 32 characters and becomes 32 stars.
    EXPECT_EQ(cap.count("\"user_pwd\":\"********************************\""), 1);
    EXPECT_EQ(cap.count("响应,U80101,{"), 1);
  }
  // Under this print value the request line is still written, but holds the code alone without the
  // form.
  ConfigurePeer(peer, "print=10\r\n");
  sxl::Capture cap;
  RspHead out;
  gHttpComm.Request(ReqU02301{"U1001"}, out, "U02301", "", 0);
  EXPECT_EQ(cap.count("请求,U02301"), 1);
  for (const sxl::Line& l : cap.lines())
    if (l.text.rfind("请求,", 0) == 0) {
      EXPECT_EQ(l.text, "请求,U02301");
    }
}

}  // namespace
