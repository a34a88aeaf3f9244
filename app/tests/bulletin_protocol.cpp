// The bulletin client against the bulletin peer over loopback: framing, replies, rows.
#include <gtest/gtest.h>

#include <string>

#include "CommTrade.h"
#include "peer.h"
#include "zy_dirs.h"
#include "scribex.h"

namespace {

const char kListJson[] = "{\"data\":{\"topid\":\"100510\",\"pagetag\":\"0\",\"pagesize\":\"10\",\"id\":\"1\"}}";

class BulletinPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ZYNS::CSocket::InitWSA();
    peer = std::make_unique<zytest::Peer>("bulletin_server.py");
    client.SetServer("127.0.0.1", static_cast<WORD>(peer->port()));
  }
  // A command to the peer, waiting for its acknowledgement.
  void Command(const std::string& line, const std::string& ack) {
    const size_t before = peer->lines_with("OK " + ack).size();
    ASSERT_TRUE(peer->command(line));
    ASSERT_TRUE(peer->wait_count("OK " + ack, before + 1)) << line;
  }
  int List(st_bulletin_list_rsp& rsp, int timeout = CCommTrade::kReplyTimeout) {
    st_bulletin_list_req req{"", "0", "10", "1"};
    return client.QueryBulletinList(req, rsp, "100510", timeout);
  }
  std::unique_ptr<zytest::Peer> peer;
  CCommTrade client;
};

TEST_F(BulletinPeer, ListRequestIsTheFramedCompactJson) {
  st_bulletin_list_req req{"", "0", "10", "1"};
  st_bulletin_list_rsp rsp;
  ASSERT_EQ(client.QueryBulletinList(req, rsp, "100510", CCommTrade::kReplyTimeout), 0);
  EXPECT_EQ(std::string(req.topid), "100510");
  EXPECT_EQ(std::string(kListJson).size(), 66u);
  const std::string line = peer->wait_line("REQ ");
  EXPECT_EQ(line, std::string("REQ head=71 len=66 ok=1 topid=100510 json=") + kListJson);

  EXPECT_EQ(std::string(rsp.code), "0");
  EXPECT_EQ(std::string(rsp.hasmore), "0");
  ASSERT_EQ(rsp.rows.GetRowCount(), 4);
  ASSERT_EQ(rsp.rows.GetNames().size(), 4u);
  EXPECT_EQ(std::string(rsp.rows.GetNames()[0]), "id");
  EXPECT_EQ(std::string(rsp.rows.GetValue(0, "id")), "1024");
  // UTF-8 on the wire, GBK after conversion (this source's literals are GBK)
  EXPECT_EQ(std::string(rsp.rows.GetValue(0, "title")), "关于调整黄金T+D保证金比例的通知");
  EXPECT_EQ(std::string(rsp.rows.GetValue(0, "viewcount")), "12.00");  // a number: two decimals
  EXPECT_EQ(std::string(rsp.rows.GetValue(0, "content")), "");         // not in a list reply
}

TEST_F(BulletinPeer, DetailRequestCarriesTheIdAndFillsTheRecord) {
  st_bulletin_detail_req req;
  req.id = "1023";
  st_bulletin_detail rsp;
  ASSERT_EQ(client.QueryBulletinDetail(req, rsp, "100511", CCommTrade::kReplyTimeout), 0);
  EXPECT_EQ(peer->wait_line("REQ "), "REQ head=44 len=39 ok=1 topid=100511 json={\"data\":{\"topid\":\"100511\",\"id\":\"1023\"}}");
  EXPECT_EQ(std::string(rsp.code), "0");
  EXPECT_EQ(std::string(rsp.id), "1023");
  EXPECT_EQ(std::string(rsp.title), "白银延期交收合约节假日交易安排");
  EXPECT_NE(std::string(rsp.content).find("<p>"), std::string::npos);
  EXPECT_EQ(std::string(rsp.viewcount), "48.00");
}

struct ReplyCase {
  const char* name;
  const char* mode;  // the peer's reply mode for the next connection
  int result;        // of the query
  const char* code;  // normalised
  int rows;
  const char* logged;  // a log line the failure leaves, or ""
};

TEST_F(BulletinPeer, ReplyTable) {
  const ReplyCase cases[] = {
      {"normal", "", 0, "0", 4, ""},
      {"head of 4", "head4", -1, "0", 0, ""},
      {"negative head", "neghead", -1, "0", 0, ""},
      {"head above the cap", "bighead", -1, "0", 0, ""},
      {"early close", "early", -1, "0", 0, ""},
      {"not json", "notjson", -1, "0", 0, "响应Json解析失败,<html>502 Bad Gateway</html>"},
      {"empty body", "empty", -1, "0", 0, "响应Json数据为空"},
      {"code 0 as a number", "code0num", 0, "0", 4, ""},
      {"code -1", "code-1", 0, "-1", 4, ""},
      {"no data", "nodata", 0, "0", 0, ""},
      {"no list", "nolist", 0, "0", 0, ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.mode) Command(std::string("next ") + c.mode, "next");
    sxl::Capture cap;
    st_bulletin_list_rsp rsp;
    EXPECT_EQ(List(rsp), c.result);
    EXPECT_EQ(std::string(rsp.code), c.code);
    EXPECT_EQ(rsp.rows.GetRowCount(), c.rows);
    if (*c.logged) EXPECT_EQ(cap.count(c.logged, "sys"), 1);
    EXPECT_EQ(client.IsConnect(), 0);  // closed after every exchange
  }
  EXPECT_TRUE(peer->wait_count("REQ ", 11));
}

TEST_F(BulletinPeer, SilencePastTheTimeOutFails) {
  Command("next silent", "next");
  st_bulletin_list_rsp rsp;
  EXPECT_EQ(List(rsp, 1500), -1);
  EXPECT_EQ(client.GetLastError()->type, static_cast<DWORD>(ZYNS::CSocket::ERR_RECV_TIMEOUT));
  EXPECT_EQ(client.IsConnect(), 0);
}

// A reply head may announce up to 2 GiB; the client takes no more than its cap.
class BulletinPeerRepairs : public BulletinPeer {};

TEST_F(BulletinPeerRepairs, ReplyLongerThanTheCapSettingFails) {
  client.SetMaxReply(100);
  st_bulletin_list_rsp rsp;
  EXPECT_EQ(List(rsp), -1);
  client.SetMaxReply(CCommTrade::kDefaultMaxReply);
  EXPECT_EQ(List(rsp), 0);
}

TEST_F(BulletinPeer, LaterMembersStayInTheirRowAndEmptyElementsKeepPositions) {
  Command(
      "set [{\"id\":\"7\",\"title\":\"\\u7532\",\"pubtime\":\"2026-12-01 09:00:00\"},"
      "{\"id\":\"8\",\"title\":\"\\u4e59\",\"pubtime\":\"2026-12-02 09:00:00\",\"top\":\"1\"},{},"
      "{\"id\":9.5,\"title\":true,\"pubtime\":null}]",
      "set");
  st_bulletin_list_rsp rsp;
  ASSERT_EQ(List(rsp), 0);
  ASSERT_EQ(rsp.rows.GetNames().size(), 3u);
  EXPECT_EQ(std::string(rsp.rows.GetNames()[2]), "pubtime");
  ASSERT_EQ(rsp.rows.GetRowCount(), 4);
  EXPECT_EQ(std::string(rsp.rows.GetValue(1, "top")), "1");
  EXPECT_EQ(std::string(rsp.rows.GetValue(1, "title")), "乙");
  EXPECT_EQ(std::string(rsp.rows.GetValue(2, "id")), "");
  EXPECT_EQ(std::string(rsp.rows.GetValue(3, "id")), "9.50");
  EXPECT_EQ(std::string(rsp.rows.GetValue(3, "title")), "");  // neither string nor number
}

TEST(BulletinClient, RefusedConnectionFailsAndDecodesAnEmptyReply) {
  ZYNS::CSocket::InitWSA();
  int port;
  {
    zytest::Peer peer("bulletin_server.py");
    port = peer.port();
  }  // stopped: nothing listens there now
  CCommTrade client;
  client.SetServer("127.0.0.1", static_cast<WORD>(port));
  st_bulletin_detail_req req;
  req.id = "1";
  st_bulletin_detail rsp;
  rsp.title = "old";
  EXPECT_EQ(client.QueryBulletinDetail(req, rsp, "100511", 2000), -1);
  EXPECT_EQ(std::string(rsp.code), "0");
  EXPECT_EQ(std::string(rsp.title), "");
}

TEST(BulletinClient, CodeNormalisation) {
  const std::pair<const char*, const char*> cases[] = {{"0", "0"},   {"0.00", "0"}, {"000", "0"}, {"", "0"},
                                                       {"-1", "-1"}, {"12ab", "12"}, {"x", "0"}};
  for (auto& c : cases) EXPECT_EQ(std::string(bulletin::Normalise(c.first)), c.second) << c.first;
}

TEST(BulletinClient, HeadIsBigEndianSigned) {
  CCommTrade client;
  const BYTE a[4] = {0x00, 0x00, 0x00, 0x47}, b[4] = {0xFF, 0xFF, 0xFF, 0xFF}, c[4] = {0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(client.GetRecvSize(a), 71);
  EXPECT_EQ(client.GetRecvSize(b), -1);
  EXPECT_EQ(client.GetRecvSize(c), 0x01020304);
  EXPECT_EQ(client.GetHeadSize(), 4);
}

}  // namespace

namespace {

// The trading module's packet and client classes of the same names stay hidden, so that the
// program's bulletin classes never meet them in one link.
TEST(BulletinClient, TradingModuleExportsNoneOfTheBulletinClassNames) {
  const std::string cmd = std::string("nm -D --defined-only '") + zytest::build_dist_dir() + "/libZYTrade.so'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  ASSERT_NE(out.find("InitZYTradeDll"), std::string::npos);  // the listing is real
  for (const char* name : {"7CPacket", "11CJsonPacket", "14CReqJsonPacket", "14CRspJsonPacket", "10CCommTrade"})
    EXPECT_EQ(out.find(name), std::string::npos) << name;
}

}  // namespace
