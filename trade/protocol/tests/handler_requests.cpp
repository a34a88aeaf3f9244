// The request handler against the trading-server peer: tips by mode, the session end, login and
// its digest, the fields the handler fills, local order numbers and their record.
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "LanguageMgr.h"
#include "handler_fixture.h"
#include "scribex.h"

namespace {

using zytrade::BodyMember;
using zytrade::HandlerFolder;
using zytrade::HeadArea;
using zytrade::Records;
using zytrade::TestMainWnd;
namespace fs = std::filesystem;

// Drives gTradeHandler against a scripted peer and checks three things: what a call returns and
// shows, what it puts into the request, and how it numbers orders. A call returns 0 for success,
// -1 for a refusal or a transport failure, and -2 once the session has ended. The login answer
// kept in gTradeContext supplies the account, customer and area code for later requests, and its
// user and trading date decide whether a recorded order number applies. Tests that need those
// values store an answer directly instead of logging in. Clear resets the handler between phases.
class Handler : public HandlerFolder {};

// Mode × result: listed (and popped up: show_tips) or nothing.
TEST_F(Handler, TipModesByResult) {
  TestMainWnd main;
  struct Case {
    int mode;
    bool success;
    bool shown;
  } cases[] = {{0, true, true},  {0, false, true},  {1, true, true},  {1, false, false},
               {2, true, false}, {2, false, true},  {3, true, false}, {3, false, false}, {7, true, false}};
  for (const Case& c : cases) {
    // A new peer for each case lets the script hold a single answer. The tips and received
    // messages are cleared as well, so the counts below belong to this case alone.
    zytest::Peer one("trade_server.py", {c.success ? "code:ZY0000" : "code:ZY9999"});
    ConfigurePeer(one);
    gTipsHandler.Clear();
    TestMainWnd::Got().clear();
    Req102001 req;
    Rsp102001 rsp;
    EXPECT_EQ(gTradeHandler.QueryFund(req, rsp, c.mode), c.success ? 0 : -1) << c.mode;
    EXPECT_EQ(gTipsHandler.GetCount(), c.shown ? 1 : 0) << c.mode << c.success;
    // Count dispatches the queued messages before counting, so posted messages are included. A
    // shown tip sends both the pop-up and the list update.
    EXPECT_EQ(TestMainWnd::Count(global_msg::show_tips), c.shown ? 1 : 0);
    EXPECT_EQ(TestMainWnd::Count(global_msg::update_tips), c.shown ? 1 : 0);
    if (!c.shown) continue;
    ResultTip tip;
    ASSERT_TRUE(gTipsHandler.GetTip(0, tip));
    EXPECT_EQ(tip.strTitle, std::string("获取当日资金信息") + (c.success ? "成功" : "失败"));
    EXPECT_EQ(tip.strMsg, "提示信息：" + rsp.rsp_msg + "\r\n");
    EXPECT_EQ(tip.nShowMode, 1);
  }
}

// Mode 0 would pop up other tips, but the risk query marks its tip with nShowMode 2: it is added
// to the list and update_tips is sent, without show_tips.
TEST_F(Handler, RiskTipIsListedNeverPoppedUp) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  TestMainWnd main;
  Req309901 req;
  Rsp309901 rsp;
  EXPECT_EQ(gTradeHandler.QueryRisk(req, rsp, 0), 0);
  EXPECT_EQ(gTipsHandler.GetCount(), 1);
  ResultTip tip;
  ASSERT_TRUE(gTipsHandler.GetTip(0, tip));
  EXPECT_EQ(tip.nShowMode, 2);
  EXPECT_EQ(TestMainWnd::Count(global_msg::show_tips), 0);
  EXPECT_EQ(TestMainWnd::Count(global_msg::update_tips), 1);
  EXPECT_EQ(rsp.risk_degree, "0.25");
}

TEST_F(Handler, SessionEndsOnceOnAnSeAnswer) {
  // 1: "se0001"; 2: "ZY0000" after the end; 3 (after Clear): "ZY0000"; 4: exactly "SE".
  zytest::Peer peer("trade_server.py", {"code:se0001", "next", "code:ZY0000", "next", "code:ZY0000", "next",
                                        "code:SE", "next", "code:ZY0000"});
  ConfigurePeer(peer);
  TestMainWnd main;
  // The capture starts before the first query, so the log check further down covers both queries
  // of the ended session.
  sxl::Capture cap;
  Req102001 fund;
  Rsp102001 rsp;
  EXPECT_EQ(gTradeHandler.QueryFund(fund, rsp, 0), -2);
  EXPECT_EQ(rsp.rsp_code, "se0001");
  EXPECT_FALSE(gTradeHandler.IsSessionAlive());
  EXPECT_EQ(TestMainWnd::Count(1025), 1);
  EXPECT_EQ(gTipsHandler.GetCount(), 0);

  Rsp102001 after;
  // The request still goes out and its answer is filled in, but the result remains -2 even for
  // ZY0000, and the end is not announced a second time.
  EXPECT_EQ(gTradeHandler.QueryFund(fund, after, 0), -2);  // still sent
  EXPECT_EQ(after.rsp_code, "ZY0000");
  EXPECT_EQ(TestMainWnd::Count(1025), 1);
  EXPECT_EQ(gTipsHandler.GetCount(), 0);
  // Neither query of the ended session may leave a log line with its transaction code.
  for (const auto& l : cap.lines()) EXPECT_EQ(l.text.find("交易码:102001"), std::string::npos) << l.text;
  EXPECT_EQ(WaitRecords(peer, 2).size(), 2u);

  // Clear is what makes the session usable again. After it, "SE" with nothing following is an
  // ordinary failure, -1, and the query after that succeeds.
  gTradeHandler.Clear();
  EXPECT_TRUE(gTradeHandler.IsSessionAlive());
  EXPECT_EQ(gTradeHandler.QueryFund(fund, rsp, 3), 0);
  EXPECT_EQ(gTradeHandler.QueryFund(fund, rsp, 3), -1);  // "SE" alone does not end it
  EXPECT_TRUE(gTradeHandler.IsSessionAlive());
  EXPECT_EQ(gTradeHandler.QueryFund(fund, rsp, 3), 0);
  EXPECT_EQ(TestMainWnd::Count(1025), 1);
}

// A closed connection gives -1 and leaves the session alive. The same holds for an SE code in
// answer to a login: it is a failed login, so the result is -1 and not -2, and the main window
// gets no 1025.
TEST_F(Handler, TransportFailureIsMinusOneAndAnSeLoginDoesNotEndTheSession) {
  zytest::Peer peer("trade_server.py", {"close", "next", "code:SE0002"});
  ConfigurePeer(peer);
  TestMainWnd main;
  Req102002 stor;
  Rsp102002 rsp;
  EXPECT_EQ(gTradeHandler.QueryStorage(stor, rsp, 3), -1);
  EXPECT_TRUE(gTradeHandler.IsSessionAlive());
  ReqU80101 login;
  login.user_id = "0100000001";
  RspU80101 lrsp;
  EXPECT_EQ(gTradeHandler.Login(login, lrsp, 3), -1);
  EXPECT_TRUE(gTradeHandler.IsSessionAlive());
  EXPECT_EQ(TestMainWnd::Count(1025), 0);
}

TEST_F(Handler, LoginSendsTheDigestAndKeepsIt) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  sxl::Capture cap;
  ReqU80101 req;
  req.user_id = "0100000001";
  req.user_pwd = "123456";
  req.user_id_type = "1";
  RspU80101 rsp;
  EXPECT_EQ(gTradeHandler.Login(req, rsp, 3), 0);
  auto recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(BodyMember(recs[0], "user_pwd"), "e10adc3949ba59abbe56e057f20f883e");
  // The test did not set these fields, so the handler must have filled them in.
  EXPECT_EQ(BodyMember(recs[0], "user_type"), "2");
  EXPECT_EQ(BodyMember(recs[0], "login_server_code"), "M006");
  EXPECT_EQ(BodyMember(recs[0], "bank_no"), "0000");
  // A host name can resolve to a loopback address on Linux, which would say nothing about the
  // client's machine.
  EXPECT_NE(BodyMember(recs[0], "login_ip"), "127.0.1.1");
  // The area code comes with the login answer, so the login request itself has none to send.
  EXPECT_EQ(HeadArea(recs[0]), "");
  EXPECT_EQ(gTradeContext.GetPwdDigest(), "e10adc3949ba59abbe56e057f20f883e");
  // CheckPwd compares against the digest kept from the login, so no request is needed.
  EXPECT_EQ(gTradeHandler.CheckPwd("123456"), 0);
  EXPECT_EQ(gTradeHandler.CheckPwd("654321"), -1);
  // Without this flag the loop would pass when the success line is absent. The line must match
  // exactly, which also verifies that the session id is masked.
  bool success = false;
  for (const auto& l : cap.lines()) {
    if (l.text.find("登录成功") == std::string::npos) continue;
    success = true;
    EXPECT_EQ(l.text, "客户0100000001登录成功,uid:U1001,session_id:********");
  }
  EXPECT_TRUE(success);
}

TEST_F(Handler, LoginRefusedShowsTheMessageBox) {
  zytest::Peer peer("trade_server.py", {"code:ZY1001"});
  ConfigurePeer(peer);
  std::string caption, text;
  // The answerer is set up before Login because the message box blocks the calling thread until it
  // is closed. It reads the caption and text first, then presses Return to let Login go on.
  zytrade::BoxAnswerer answer([&](HWND box) {
    caption = zytrade::BoxAnswerer::Text(box);
    text = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
    plat::headless::press(VK_RETURN);
    return true;
  });
  ReqU80101 req;
  RspU80101 rsp;
  EXPECT_EQ(gTradeHandler.Login(req, rsp, 0), -1);
  EXPECT_EQ(caption, "登录失败");
  EXPECT_EQ(text, "\r\n提示信息：应答 ZY1001\r\n");
  // The digest is kept although the login was refused, so a kept digest is no proof of a
  // successful login.
  EXPECT_EQ(gTradeContext.GetPwdDigest(), "d47674ac2c7e54972b55dccb0338e717");  // the empty password
}

TEST_F(Handler, ThePeerRefusesALoginWithoutADigest) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  ReqU80101 req;
  req.user_pwd = "123456";
  RspU80101 rsp;
  // The return value 0 reports that the exchange with the peer worked; the refusal is found in
  // rsp_code. Code that calls Request directly has to check both.
  EXPECT_EQ(gHttpComm.Request(req, rsp, "U80101", "", 0), 0);  // sent as typed, bypassing the handler
  EXPECT_EQ(rsp.rsp_code, "ZY1002");
}

// The short form is 16 characters of the full digest, starting after the first 8. For the empty
// password, dropping "d41d8cd9" at the front and "ecf8427e" at the end leaves "8fe098c8825a99e7".
TEST(HandlerDigest, FullAndMiddle) {
  const std::string full = CTradeHandler::EncryptPwd("123456", false);
  EXPECT_EQ(full, "e10adc3949ba59abbe56e057f20f883e");
  EXPECT_EQ(CTradeHandler::EncryptPwd("123456", true), full.substr(8, 16));
  EXPECT_EQ(CTradeHandler::EncryptPwd("", false), "d47674ac2c7e54972b55dccb0338e717");
  EXPECT_EQ(CTradeHandler::EncryptPwd("", true), "8fe098c8825a99e7");
}

// The exchange password is sent as the full digest, the fund password as the middle 16 characters.
// Passwords left empty stay empty here, unlike at login, where the empty password is digested too.
TEST_F(Handler, PasswordChangesSendDigests) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  ReqU02401 login;
  login.old_pwd = "123456";
  RspHead rsp;
  EXPECT_EQ(gTradeHandler.ModifyLoginPwd(login, rsp, 3), 0);
  Req202201 fund;
  fund.exch_pwd = "123456";
  fund.fund_pwd = "123456";
  EXPECT_EQ(gTradeHandler.ModifyFundPwd(fund, rsp, 3), 0);
  auto recs = WaitRecords(peer, 2);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(BodyMember(recs[0], "oper_flag"), "1");
  EXPECT_EQ(BodyMember(recs[0], "encry_type"), "1");
  EXPECT_EQ(BodyMember(recs[0], "old_pwd"), "e10adc3949ba59abbe56e057f20f883e");
  EXPECT_EQ(BodyMember(recs[0], "new_pwd"), "");
  EXPECT_EQ(BodyMember(recs[1], "exch_pwd"), "e10adc3949ba59abbe56e057f20f883e");
  EXPECT_EQ(BodyMember(recs[1], "old_exch_pwd"), "");
  EXPECT_EQ(BodyMember(recs[1], "fund_pwd"), "49ba59abbe56e057");
  EXPECT_EQ(BodyMember(recs[1], "old_fund_pwd"), "");
}

// The fields the handler fills and the area code of the head, per method.
TEST_F(Handler, FilledFieldsAndAreaCodes) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  RspU80101 login;
  login.user_id = "0100000001";
  login.uid = "U1001";
  login.area_code = "bj";
  // Storing an answer replaces a real login, so the six calls below are records 0 to 5, in call
  // order.
  gTradeContext.SetLoginAnswer(login);
  RspHead head;
  RspTable table;
  {
    Req102000 r;
    Rsp102000 a;
    gTradeHandler.QueryPosi(r, a, 3);
  }
  {
    Req100501 r;
    gTradeHandler.QuerySubVariety(r, table, 3);
  }
  {
    Req510101 r;
    gTradeHandler.TakeGoods(r, table, "提货", 3);
  }
  {
    Rsp600501 a;
    gTradeHandler.QueryReportSetting("RptX", a, 3);
  }
  {
    Req409101 r;
    gTradeHandler.QueryDeferFeeDirection(r, table, 3);
  }
  {
    ReqU02301 r;
    gTradeHandler.Logout(r, head, 3);
  }
  auto recs = WaitRecords(peer, 6);
  ASSERT_EQ(recs.size(), 6u);
  // The whole body is compared, so the order of the members and the fixed query flags count as
  // well as the account number.
  EXPECT_EQ(recs[0].json,
            R"({"oper_flag":"1","acct_no":"0100000001","is_check_stat":"1","qry_fund":"0","qry_surplus":"0",)"
            R"("qry_storage":"0","qry_defer":"1","qry_ls_margin":"1"})");
  EXPECT_EQ(HeadArea(recs[0]), "bj");
  EXPECT_EQ(recs[1].json, R"({"oper_flag":"1"})");
  // The area code is chosen per method: the position query sends "bj", while this query and the
  // defer fee direction at index 4 send an empty one although the login has an area.
  EXPECT_EQ(HeadArea(recs[1]), "");
  EXPECT_EQ(BodyMember(recs[2], "acct_no"), "0100000001");
  EXPECT_EQ(BodyMember(recs[2], "cust_id"), "0100000001");
  // The operator recorded for taking goods is the logged-in user as well.
  EXPECT_EQ(BodyMember(recs[2], "app_record"), "0100000001");
  EXPECT_EQ(BodyMember(recs[3], "report_id"), "RptX");
  EXPECT_EQ(HeadArea(recs[4]), "");
  EXPECT_EQ(recs[5].exch_code, "U02301");
  EXPECT_EQ(BodyMember(recs[5], "uid"), "U1001");
}

// The position query carries oper_flag 1, which the trading server checks: with any other flag
// it refuses the query and the account cache gets no positions.
class HandlerRepairs : public HandlerFolder {};

// The request is left at its defaults, so the flag must come from the handler. The accepted answer
// and the recorded body are both checked, which covers the peer's check and the field itself.
TEST_F(HandlerRepairs, PositionQueryCarriesItsFlag) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  RspU80101 login;
  login.user_id = "0100000001";
  gTradeContext.SetLoginAnswer(login);
  Req102000 r;
  Rsp102000 a;
  EXPECT_EQ(gTradeHandler.QueryPosi(r, a, 3), 0);
  EXPECT_EQ(a.rsp_code, "ZY0000");
  auto recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(BodyMember(recs[0], "oper_flag"), "1");
}

// For this area code the query goes out as 6002000, one digit longer than the request type's name
// suggests, and with oper_flag 2. The page count of the answer arrives as a number.
TEST_F(Handler, PageQueryOfABankCustomer) {
  zytest::Peer peer("trade_server.py");
  ConfigurePeer(peer);
  RspU80101 login;
  login.area_code = "spd";
  gTradeContext.SetLoginAnswer(login);
  Req600200 req;
  Rsp600200 rsp;
  EXPECT_EQ(gTradeHandler.PageQuery(req, rsp, "流水", 3), 0);
  auto recs = WaitRecords(peer, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].exch_code, "6002000");
  EXPECT_EQ(BodyMember(recs[0], "oper_flag"), "2");
  EXPECT_EQ(rsp.page_count, 3);
}

TEST_F(Handler, ClearLogsItsLine) {
  sxl::Capture cap;
  gTradeHandler.Clear();
  // back() on an empty vector is undefined, so the test stops here if nothing was logged. The text
  // is compared as a whole, including "line:33".
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_EQ(cap.lines().back().text, "清理完毕,line:33,func:CTradeHandler::Clear");
  EXPECT_EQ(cap.lines().back().channel, "sys");
  EXPECT_EQ(cap.lines().back().level, 4);
}

// ---------------------------------------------------------------- local order numbers

struct tm At(int day, int h, int m, int s) {
  struct tm t = {};
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

TEST(HandlerOrderNo, SeedAndNext) {
  // The seed is the user id followed by day, hour, minute and second in two digits each: 10086 and
  // 05 09 03 07 give 10086 * 100000000 + 5090307 = 1008605090307.
  const uint64_t seed = CTradeHandler::MakeOrderNoSeed("10086", At(5, 9, 3, 7));
  EXPECT_EQ(seed, 1008605090307ull);
}

// The first number handed out is the seed itself, and counting up starts after it.
TEST_F(Handler, FirstNumbersAreTheSeedInHexadecimal) {
  RspU80101 login;
  login.user_id = "10086";
  gTradeContext.SetLoginAnswer(login);
  gTradeHandler.InitOrderNoSeed(At(5, 9, 3, 7));
  EXPECT_EQ(gTradeHandler.MakeLocalOrderNo(), "ead58c5203");  // 1008605090307
  EXPECT_EQ(gTradeHandler.MakeLocalOrderNo(), "ead58c5204");
}

TEST(HandlerOrderNo, UnreadableUserIdsGiveDistinctConsecutiveNumbers) {
  // These ids are not digits, are empty, or exceed 64 bits. Their seeds must still change from one
  // second to the next and lie far enough below the maximum that counting on does not wrap to
  // zero.
  for (const char* user : {"ab12", "123456789012345678901", "", "99999999999999999999"}) {
    const uint64_t a = CTradeHandler::MakeOrderNoSeed(user, At(5, 9, 3, 7));
    const uint64_t b = CTradeHandler::MakeOrderNoSeed(user, At(5, 9, 3, 8));
    EXPECT_NE(a, b) << user;
    EXPECT_LT(a, UINT64_MAX - 1000000) << user;  // room to count on
  }
  // At the same second, two different unreadable ids must not share a seed, or their numbers would
  // collide.
  EXPECT_NE(CTradeHandler::MakeOrderNoSeed("ab12", At(5, 9, 3, 7)), CTradeHandler::MakeOrderNoSeed("ab13", At(5, 9, 3, 7)));
}

TEST_F(Handler, FourThreadsGetNoDuplicate) {
  RspU80101 login;
  login.user_id = "10086";
  gTradeContext.SetLoginAnswer(login);
  gTradeHandler.InitOrderNoSeed();
  std::vector<std::string> got[4];
  std::vector<std::thread> threads;
  // Each thread fills its own vector, so MakeLocalOrderNo is the only shared call under test. The
  // vectors are merged after the joins; a duplicate would leave the set smaller than 4 * 10000.
  for (auto& g : got)
    threads.emplace_back([&g] {
      for (int i = 0; i < 10000; ++i) g.push_back(gTradeHandler.MakeLocalOrderNo());
    });
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (auto& g : got) all.insert(g.begin(), g.end());
  EXPECT_EQ(all.size(), 40000u);
}

TEST_F(Handler, NumbersContinueAfterAReloginOnTheSameDay) {
  RspU80101 login;
  login.user_id = "10086";
  login.exch_date = "20261217";
  gTradeContext.SetLoginAnswer(login);
  gTradeHandler.InitOrderNoSeed();
  const uint64_t first = gTradeHandler.GetNextOrderNo();
  // This uses first to first + 49, and the last of them is recorded. After the new login the next
  // number must be at least first + 50, even if the seed for the same second is again equal to
  // first.
  for (int i = 0; i < 50; ++i) gTradeHandler.MakeLocalOrderNo();
  gTradeHandler.RecordOrderNo(first + 49);
  // A logout and a login within the same second: the seed is not past the last number.
  gTradeHandler.Clear();
  gTradeHandler.InitOrderNoSeed();
  EXPECT_GE(gTradeHandler.GetNextOrderNo(), first + 50);

  // Another trading day starts from the seed.
  gTradeHandler.RecordOrderNo(first + 1000000000ull);
  gTradeHandler.Clear();
  login.exch_date = "20261218";
  gTradeContext.SetLoginAnswer(login);
  gTradeHandler.InitOrderNoSeed();
  EXPECT_LT(gTradeHandler.GetNextOrderNo(), first + 1000000000ull);

  // Another user's record or a damaged one counts as none.
  login.exch_date = "20261217";
  gTradeContext.SetLoginAnswer(login);
  // The record file is named by a Windows path, which has to be converted before the standard
  // library can open it.
  const std::string file = plat::to_host_path(CTradeHandler::OrderNoRecordFile().c_str());
  // A record reads user|trading date|number. The cases are another user's record, a number with a
  // stray letter, text without the separators, an empty file and a number too large for 64 bits.
  for (const char* text : {"10087|20261217|99999999999999999", "10086|20261217|9x", "garbage", "",
                           "10086|20261217|999999999999999999999999"}) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // InitOrderNoSeed reads it.
    std::ofstream(file, std::ios::binary) << text;
    gTradeHandler.Clear();
    gTradeHandler.InitOrderNoSeed();
    EXPECT_LT(gTradeHandler.GetNextOrderNo(), first + 1000000000ull) << text;
  }
}

}  // namespace
