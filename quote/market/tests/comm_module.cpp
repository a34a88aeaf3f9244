// The module's start and release, request numbering and routing, push fan-out, the test
// feed and the traffic log, without a server (test mode or packets fed by hand).
#include <SystemInfo.h>
#include <ZipFolder.h>
#include <scribex.h>

#include "comm_util.h"

using namespace qtest;

namespace {

class QuoteModule : public QuoteFolder {
 protected:
  // Feeds one packet as the connection's hand-over does.
  void Feed(const std::string& b) {
    ZYNS::COMM_BUF p;
    make_packet(p, b);
    SendMessageA(host, comm_rsp_data, (WPARAM)&p, 0);
  }
  // Numbers a request for a window with a value (test mode writes nothing).
  BYTE Number(HWND wnd, UINT value) {
    CReqHandleData r(wnd);
    r.S_0x301(code_of(0x6100, "AU9999"));
    EXPECT_EQ(SendQuoteReq(&r, 1, value), 1);
    return r.GetReqData()[2];
  }
  std::vector<Got>& Of(HWND w) { return Windows::get().got[w]; }

  HWND host = nullptr;
};

}  // namespace

TEST_F(QuoteModule, StartTwiceReleaseTwiceStartAgain) {
  EXPECT_EQ(GetQuoteComm(), nullptr);
  EXPECT_EQ(InitZYQuoteDll(), 1);
  CQuoteComm* c = GetQuoteComm();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(InitZYQuoteDll(), 1);
  EXPECT_EQ(GetQuoteComm(), c);  // one connection object
  EXPECT_NE(GetZYQuoteDllHandle(), nullptr);
  HMODULE own = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 (LPCSTR)(const void*)&ReleaseZYQuoteDll, &own));
  EXPECT_EQ(GetZYQuoteDllHandle(), own);
  EXPECT_NE(own, GetModuleHandleA(nullptr));

  UINT ids[] = {rsp_data, req_data, init_market, update_custom_market_list, update_stock, hide_info_box, comm_rsp_data};
  const char* names[] = {"rsp_data", "req_data", "init_market", "update_custom_market_list", "update_stock",
                         "hide_info_box", "comm_rsp_data"};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(ids[i], RegisterWindowMessageA((std::string("global_msg::") + names[i]).c_str())) << names[i];
  EXPECT_EQ(CQuoteComm::sm_uMsgQuoteComm, RegisterWindowMessageA("CQuoteComm::sm_uMsgQuoteComm"));
  EXPECT_NE(CQuoteComm::sm_uMsgQuoteComm, 0u);

  ReleaseZYQuoteDll();
  EXPECT_EQ(GetQuoteComm(), nullptr);
  ReleaseZYQuoteDll();
  EXPECT_EQ(GetQuoteComm(), nullptr);
  EXPECT_EQ(InitZYQuoteDll(), 1);
  EXPECT_NE(GetQuoteComm(), nullptr);
}

TEST(QuoteModuleHelpers, KLineTitlesAndTestMode) {
  struct Case {
    int period, unit, count;
    const char* title;
  } cases[] = {{0, 0, 0, "1分钟"}, {1, 0, 0, "5分钟"}, {2, 0, 0, "15分钟"}, {3, 0, 0, "30分钟"},
               {4, 0, 0, "60分钟"}, {5, 0, 0, "180分钟"}, {6, 0, 0, "日线"},  {7, 0, 0, "周线"},
               {8, 0, 0, "月线"},  {9, 1, 3, "3日"},     {9, 0, 10, "10分"}, {9, 2, 10, ""},
               {10, 0, 0, ""},     {-1, 0, 0, ""}};
  for (auto& c : cases) EXPECT_STREQ((const char*)FormatKLineTitle(c.period, c.unit, c.count), c.title) << c.period;
  EXPECT_EQ(IsTestMode(), 0);
  SetTestMode();
  EXPECT_EQ(IsTestMode(), 1);
  DebugQuoteMemTrack();
}

TEST_F(QuoteModule, NumberingRoundsAndLateRepliesGoToTheNewerRequest) {
  SetTestMode();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  host = Host();
  GetQuoteComm()->SetMsgWnd(host);
  HWND first = Requester(), later = Requester(), gone = Requester();

  EXPECT_EQ(Number(first, 1), 1);
  for (UINT v = 2; v <= 126; ++v) ASSERT_EQ(Number(gone, v), (BYTE)v);
  EXPECT_EQ(Number(later, 127), 1);  // round again: index 1 and its record reused

  std::string reply = body(0x0206, 1, 0);
  Feed(reply);
  ASSERT_EQ(Of(later).size(), 1u);
  EXPECT_EQ(Of(later)[0].value, 127);
  EXPECT_TRUE(Of(first).empty());

  DestroyWindow(gone);
  Feed(body(0x0206, 2, 0));     // the window is gone
  Feed(body(0x0206, 0, 0));     // index 0
  Feed(body(0x0206, 127, 0));   // never used
  Feed(body(0x0206, 200, 0));
  EXPECT_EQ(Of(later).size(), 1u);
  EXPECT_TRUE(Of(gone).empty());

  // heartbeat and compressed bodies are not numbered; without a body nothing is sent
  CReqHandleData hello(first), none(first);
  hello.S_0x905();
  EXPECT_EQ(SendQuoteReq(&hello, 1, 9), 1);
  EXPECT_EQ(hex(hello.GetReqData(), 4), "05090000");
  EXPECT_EQ(SendQuoteReq(&none, 1, 9), 0);
  CReqHandleData only(first);
  only.S_0x101();
  EXPECT_EQ(SendQuoteReq(&only, 0, 5), 0);  // numbered only
  EXPECT_EQ(only.GetReqData()[2], 2);
  EXPECT_NE(QGetU32(only.GetReqData() + 4), 0u);
  GetQuoteComm()->Clear();
  Feed(body(0x0206, 2, 0));
  EXPECT_TRUE(Of(first).empty());
}

TEST_F(QuoteModule, RoutingChecksCountsAndStoresRealtimeRecords) {
  SetTestMode();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  host = Host();
  GetQuoteComm()->SetMsgWnd(host);
  HWND w = Requester();
  BYTE i1 = Number(w, 11), i2 = Number(w, 22), i3 = Number(w, 33);
  std::string two = realtime_record(0x6100, "AU9999", 4501) + realtime_record(0x8100, "USDCNY", 7120);

  sxl::Capture cap;
  Feed(body(0x0201, i1, 2, two));
  Feed(body(0x0201, i2, 3, two));                                    // a count above the records
  Feed(body(0x0402, i3, 2, std::string(63, '\0'), true));            // one byte short
  Feed(body(0x0402, i3, 2, std::string(64, '\0'), true));
  // the refused realtime answer is not delivered; the refused block goes on empty (count 0)
  // so that its page may ask again, then the whole one as it came
  ASSERT_EQ(Of(w).size(), 3u);
  EXPECT_EQ(Of(w)[0].type, 0x0201);
  EXPECT_EQ(Of(w)[0].value, 11);
  EXPECT_EQ(Of(w)[1].type, 0x0402);
  EXPECT_EQ(Of(w)[1].value, 33);
  EXPECT_EQ(Of(w)[1].count, 0);
  EXPECT_EQ(Of(w)[2].type, 0x0402);
  EXPECT_EQ(Of(w)[2].count, 2);
  EXPECT_EQ(Windows::get().updates, 2);  // both realtime answers stored
  EXPECT_EQ(cap.count("应答数据长度与数量不符,交易码:0x201,数量:3", "quote"), 1);
  EXPECT_EQ(cap.count("应答数据长度与数量不符,交易码:0x402,数量:2,数据长度:83", "quote"), 1);
  ASSERT_NE(GetQuoteDataMgr()->GetData("USDCNY"), nullptr);
  EXPECT_EQ(QGetI32(GetQuoteDataMgr()->GetData("AU9999")->pData + 44), 4501);
}

TEST_F(QuoteModule, PushesReachLiveSubscribedWindowsOnly) {
  SetTestMode();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  host = Host();
  GetQuoteComm()->SetMsgWnd(host);
  HWND a = Requester(), b = Requester(), dead = Requester(), s1 = Requester(), s2 = Requester();
  st_code_info au = code_of(0x6100, "AU9999"), ag = code_of(0x6100, "AG9999"), xau = code_of(0x6300, "XAU");
  Subscribe(QT_PUSH, au, a);
  Subscribe(QT_PUSH, au, b);
  Subscribe(QT_PUSH, ag, dead);
  Subscribe(QT_SHORT_PUSH, au, dead);
  Subscribe(QT_SHORT_PUSH, xau, s1);
  Subscribe(QT_SHORT_PUSH, xau, s2);
  DestroyWindow(dead);

  Feed(body(0x0A01, 0, 3, realtime_record(0x6100, "AU9999") + realtime_record(0x6100, "AG9999") +
                              realtime_record(0x6300, "XAU")));
  ASSERT_EQ(Of(a).size(), 1u);
  EXPECT_EQ(Of(a)[0].code, "AU9999");
  EXPECT_EQ(Of(b).size(), 1u);
  EXPECT_TRUE(Of(dead).empty());

  // short push: the first record's only window is dead, the second's first live window
  // gets the whole body once
  std::string shortRecs(64, '\0');
  au.Write((BYTE*)&shortRecs[0]);
  xau.Write((BYTE*)&shortRecs[32]);
  Feed(body(0x0A02, 0, 2, shortRecs));
  size_t got = Of(s1).size() + Of(s2).size();
  EXPECT_EQ(got, 1u);
  std::vector<Got>& short1 = Of(s1).empty() ? Of(s2) : Of(s1);
  EXPECT_EQ(short1[0].count, 2);
  EXPECT_EQ(short1[0].code, "AU9999");  // the body as it is
  Feed(body(0x0A02, 0, 3, shortRecs));  // a count above the records: dropped whole
  EXPECT_EQ(Of(s1).size() + Of(s2).size(), 1u);
  // a full push that runs short fans out its whole records only
  Feed(body(0x0A01, 0, 2, realtime_record(0x6100, "AU9999") + realtime_record(0x6100, "AU9999").substr(0, 50)));
  EXPECT_EQ(Of(a).size(), 2u);
  EXPECT_EQ(GetQuoteComm()->SendSubscription({(BYTE*)"\x01\x02", 2}), 0);
}

TEST_F(QuoteModule, LoginAnswerAskForMarketsAndMarketAnswerSendsInitMarket) {
  SetTestMode();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  host = Host();
  CQuoteComm* c = GetQuoteComm();
  c->SetMsgWnd(host);
  sxl::Capture cap;
  std::string login = body(0x0102, 1, 0, std::string("\x01\0\0\0QC01", 8));
  Feed(login);
  EXPECT_TRUE(c->IsLogin());
  EXPECT_EQ(cap.count("客户id:QC01", "sys"), 1);  // the text ends with the sub-message
  EXPECT_EQ(cap.count("行情发送请求,交易码:0x", "quote"), 0);  // test mode writes and logs nothing
  EXPECT_FALSE(c->IsInitMarket());
  EXPECT_FALSE(c->SendHello());
  Feed(body(0x0101, 2, 0));
  EXPECT_TRUE(c->IsInitMarket());
  EXPECT_TRUE(c->SendHello());
  std::string one = body(0x0105, 0, 0, std::string(144, '\0'));  // S = 0: 164 bytes
  Feed(one);
  Feed(body(0x0105, 0, 0, std::string(143, '\0')));
  EXPECT_EQ(Windows::get().inits, (std::vector<WPARAM>{0, 1}));
  EXPECT_EQ(cap.count("单个市场初始化响应数据长度错误", "sys"), 1);
}

TEST_F(QuoteModule, TestFeedGoesToOneWindowWithMinusTwo) {
  ASSERT_EQ(InitZYQuoteDll(), 1);
  HWND w = Requester();
  ZYNS::COMM_BUF bare;
  std::string b = body(0x0201, 9, 1, realtime_record(0x6300, "XAG"));
  bare.Alloc((UINT)b.size());
  memcpy(bare.GetBuf(), b.data(), b.size());
  GetQuoteComm()->TestCommRecvData(bare, w);
  ZYNS::COMM_BUF push;
  make_packet(push, body(0x0A01, 0, 2, realtime_record(0x6300, "XAG") + realtime_record(0x6300, "XAU")));
  GetQuoteComm()->TestCommRecvData(push, w);
  ASSERT_EQ(Of(w).size(), 3u);
  EXPECT_EQ(Of(w)[0].value, -2);
  EXPECT_EQ(Of(w)[1].code, "XAG");
  EXPECT_EQ(Of(w)[2].code, "XAU");
  EXPECT_NE(GetQuoteDataMgr()->GetData("XAG"), nullptr);
  EXPECT_EQ(GetQuoteComm()->IsInitMarket(), false);
}

TEST_F(QuoteModule, BadPacketsAreSkippedWithoutAWindow) {
  ASSERT_EQ(InitZYQuoteDll(), 1);
  CQuoteComm* c = GetQuoteComm();
  std::string cases[] = {"", std::string(1, '\x01'), std::string("\x01\x02\x05", 3), body(0x0102, 0, 0),
                         body(0x0A02, 0, -5), body(0x0A01, 0, 100), body(0x0201, 3, 5, std::string(7, '\x61')),
                         std::string(30, '\xff')};
  for (auto& b : cases) {
    ZYNS::COMM_BUF p;
    make_packet(p, b);
    c->HandRecvData((WPARAM)&p, 0);
  }
  c->HandRecvData(0, 0);
  SUCCEED();
}

TEST_F(QuoteModule, TrafficLogDumpsWithThePasswordZeroed) {
  ASSERT_EQ(InitZYQuoteDll(), 1);
  CQuoteComm* c = GetQuoteComm();
  zytest::Peer peer("quote_server.py", {"--contracts", "3"});
  host = Host();
  c->SetPeriods(50, 1000, 500, 100, 2000);
  ASSERT_TRUE(c->Init());
  c->SetMsgWnd(host);
  c->SetServer("127.0.0.1", (WORD)peer.port());
  sxl::Capture cap;
  ASSERT_TRUE(c->Start());
  ASSERT_TRUE(pump_until([&] { return !Windows::get().inits.empty(); }));
  std::vector<sxl::Line> dumps;
  for (auto& l : cap.lines())
    if (l.channel == "quote_comm") dumps.push_back(l);
  ASSERT_GE(dumps.size(), 4u);  // login, its answer, markets and post-login requests, answers
  const std::string& login = dumps[0].text;
  EXPECT_NE(login.find("发送请求[size:164]\r\n32 30 31 30 9C 00 00 00 02 01 01 04"), std::string::npos) << login;
  EXPECT_EQ(login.find("35 44 30 43"), std::string::npos);  // "5D0C", the password's start
  EXPECT_EQ(login.substr(login.size() - 4), "\r\n\r\n");
  // every dump line holds only hexadecimal pairs and blanks in its first 48 characters
  size_t hexStart = login.find("\r\n") + 2;
  std::string firstHexLine = login.substr(hexStart, login.find("\r\n", hexStart) - hexStart);
  EXPECT_EQ(firstHexLine.size(), 47u);
  std::string user = ZYNS::GetComputerUnique();
  std::string userHex;
  for (char ch : user.substr(0, 3)) {  // packet bytes 28 to 30, inside one dump line
    char t[4];
    snprintf(t, sizeof t, "%02X ", (unsigned char)ch);
    userHex += t;
  }
  EXPECT_NE(login.find(userHex), std::string::npos);
  EXPECT_EQ(cap.count("行情发送请求,交易码:0x102,数据长度:164", "quote"), 1);
  EXPECT_GE(cap.count("行情接收响应,交易码:0x101,数据长度:", "quote"), 1);
  bool any = false;
  for (auto& l : dumps) any |= l.text.find("接收响应") != std::string::npos;
  EXPECT_TRUE(any);
}

TEST_F(QuoteModule, NothingIsLoggedWithTheChannelsOff) {
  SetTestMode();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  host = Host();
  GetQuoteComm()->SetMsgWnd(host);
  sxl::Capture cap(SXL_LEVEL_ERROR);
  HWND w = Requester();
  BYTE i = Number(w, 1);
  Feed(body(0x0206, i, 0));
  EXPECT_EQ(Of(w).size(), 1u);
  EXPECT_EQ(cap.count("行情接收响应", "quote"), 0);
  EXPECT_EQ(cap.count("接收响应", "quote_comm"), 0);
  EXPECT_EQ(sxl_enabled("quote_comm", 4), 0);
}
