// The posted form and its check code, the log masks and the result rule.
#include <string>

#include "LoginTrans.h"
#include "TradeHandler.h"
#include "scribex.h"
#include "trade_fixture.h"

namespace {

using zytrade::TradeFolder;

// The tests check the text a request is made of, and what the log shows of it, without sending
// anything. A packet yields two texts at once: the encoded form for the wire and a readable one
// for the log. Both carry a check code computed over the unencoded text, so encoding must come
// after it. The remaining tests cover the masks that hide secrets in log text, the rule that turns
// return code and answer code into one result, and the key order of the head.
struct FormCase {
  const char* name;
  const char* value;  // null: an empty body
  const char* encodedJson;
};

class TransportForm : public TradeFolder {
 protected:
  // The base set-up comes first because Configure writes config.ini into the folder it prepares.
  void SetUp() override {
    TradeFolder::SetUp();
    Configure("trade_svr=\r\n");
  }
};

TEST_F(TransportForm, FormVectors) {
  const FormCase cases[] = {
      {"empty body", nullptr, "%7B%7D"},
      {"space", "a b", "%7B%22v%22%3A%22a%20b%22%7D"},
      {"plus", "a+b", "%7B%22v%22%3A%22a%2Bb%22%7D"},
      {"chinese", "中", "%7B%22v%22%3A%22%E4%B8%AD%22%7D"},
  };
  for (const FormCase& c : cases) {
    CReqJsonPacket pkt;
    pkt.m_strExchCode = "400101";
    pkt.SetHead("{}");
    if (c.value) pkt.Body().Add("v", c.value);
    std::string form, log;
    pkt.MakeForm(form, &log);
    // The expected text is put together by hand, so only the check code and its encoding come from
    // the code under test.
    const std::string body = c.value ? std::string("{\"v\":\"") + c.value + "\"}" : "{}";
    const std::string plain = "exch_code=400101&head={}&json=" + body;
    const std::string verify = MakeCheckCode(plain);
    // 24 characters ending in "==" is the shape Base64 gives 16 bytes: five full groups and one
    // byte over, 6 * 4 characters.
    EXPECT_EQ(verify.size(), 24u) << c.name;
    EXPECT_EQ(verify.substr(22), "==") << c.name;
    EXPECT_EQ(form, "exch_code=400101&head=%7B%7D&json=" + std::string(c.encodedJson) +
                        "&verify_code=" + EncodeBody(verify))
        << c.name;
    EXPECT_EQ(form.substr(form.size() - 6), "%3D%3D") << c.name;
    EXPECT_EQ(log, plain + "&verify_code=" + verify) << c.name;
  }
  EXPECT_EQ(EncodeBody(""), "");
  // The characters - . _ ~ stay as they are, while / and = are escaped.
  EXPECT_EQ(EncodeBody("A-._~z/="), "A-._~z%2F%3D");
}

// The name is passed with its quotes, so it matches a whole key. Each character of the value as
// written becomes one star, so a\"b gives four. Only the first match is masked, numbers are left
// alone, and a value without a closing quote is masked to the end.
TEST_F(TransportForm, MaskJsonValue) {
  const struct {
    const char* text;
    const char* name;
    const char* masked;
  } cases[] = {
      {R"({"user_id":"u","user_pwd":"abc"})", "\"user_pwd\"", R"({"user_id":"u","user_pwd":"***"})"},
      {R"({"user_pwd":"abc","x":"1"})", "\"user_pwd\"", R"({"user_pwd":"***","x":"1"})"},
      {R"({"p":"a\"b","x":"1"})", "\"p\"", R"({"p":"****","x":"1"})"},
      {R"({"p":"","x":"1"})", "\"p\"", R"({"p":"","x":"1"})"},
      {R"({"x":"1"})", "\"p\"", R"({"x":"1"})"},
      {R"({"p":1})", "\"p\"", R"({"p":1})"},
      {R"({"p":"ab","p":"cd"})", "\"p\"", R"({"p":"**","p":"cd"})"},
      {R"({"p":"ab)", "\"p\"", R"({"p":"**)"},
      {R"({"p" : "ab", "x": "1"})", "\"p\"", R"({"p" : "**", "x": "1"})"},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    MaskJsonValue(t, c.name);
    EXPECT_EQ(t, c.masked) << c.text;
  }
}

// The code decides which password keys are masked: user_pwd is hidden for U80101 but kept for
// 400101, while the session ids are hidden under 400101 too.
TEST_F(TransportForm, MaskLogPasswordsPerCode) {
  const struct {
    const char* code;
    const char* body;
    const char* masked;
  } cases[] = {
      {"U80101", R"({"user_id":"u1","user_pwd":"0123abcd"})", R"({"user_id":"u1","user_pwd":"********"})"},
      {"U02401", R"({"old_pwd":"aa","new_pwd":"bbb"})", R"({"old_pwd":"**","new_pwd":"***"})"},
      {"202201", R"({"exch_pwd":"a","old_exch_pwd":"b","fund_pwd":"c","old_fund_pwd":"d"})",
       R"({"exch_pwd":"*","old_exch_pwd":"*","fund_pwd":"*","old_fund_pwd":"*"})"},
      {"302101", R"({"fund_pwd":"12","card_pwd":"34","x":"5"})", R"({"fund_pwd":"**","card_pwd":"**","x":"5"})"},
      {"510101", R"({"app_pwd":"9"})", R"({"app_pwd":"*"})"},
      {"400101", R"({"user_pwd":"keep"})", R"({"user_pwd":"keep"})"},
      {"400101", R"({"h_session_id":"S-1","session_id":"S-2"})", R"({"h_session_id":"***","session_id":"***"})"},
  };
  for (const auto& c : cases) {
    std::string t = c.body;
    MaskLogPasswords(t, c.code);
    EXPECT_EQ(t, c.masked) << c.code;
  }
}

TEST_F(TransportForm, ResultRule) {
  RspHead h;
  h.rsp_code = "ZY0000";
  EXPECT_TRUE(CTradeHandler::IsSuccessCode(h));
  EXPECT_EQ(CTradeHandler::CheckResult(0, h), 0);
  // A transport failure wins over a success code in the head, and -2 is folded into -1.
  EXPECT_EQ(CTradeHandler::CheckResult(-1, h), -1);
  EXPECT_EQ(CTradeHandler::CheckResult(-2, h), -1);
  // The code is compared with case, and an empty code counts as failure as well.
  h.rsp_code = "zy0000";
  EXPECT_FALSE(CTradeHandler::IsSuccessCode(h));
  EXPECT_EQ(CTradeHandler::CheckResult(0, h), -1);
  h.rsp_code = "";
  EXPECT_EQ(CTradeHandler::CheckResult(0, h), -1);
}

TEST_F(TransportForm, HeadJsonInOrder) {
  // The values are positional, so reordering the fields of ReqHead would move them to other keys;
  // the comparison below is on the exact text, key order included.
  ReqHead head{"0000", "B1", "S", "0000", "82", "u", "spd"};
  ZYNS::CcJSON doc;
  doc.Init();
  WriteReqHead(head, ZYNS::CcJSONNode(static_cast<void*>(doc)));
  EXPECT_STREQ(doc.GetJson(),
               R"({"h_bank_no":"0000","h_branch_id":"B1","h_session_id":"S","h_term_id":"0000",)"
               R"("h_term_type":"82","h_uid":"u","h_area_code":"spd"})");
}

}  // namespace
