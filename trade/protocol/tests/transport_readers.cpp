// Reply list readers, the login and session records, the offline lookup and the registered
// messages.
#include <windows.h>

#include <string>

#include "GlobalMsg.h"
#include "JsonReader.h"
#include "LoginTrans.h"
#include "SimulateMgr.h"
#include "trade_fixture.h"

namespace {

using zytrade::TradeFolder;
namespace fs = std::filesystem;

// A failed parse reports the JSON text but does not stop the test. The returned node is built from
// a pointer taken out of doc, so the caller keeps doc alive for as long as it uses the node.
ZYNS::CcJSONNode Parse(ZYNS::CcJSON& doc, const char* text) {
  EXPECT_NE(doc.Parse(text), nullptr) << text;
  return ZYNS::CcJSONNode(static_cast<void*>(doc));
}

// Flattens a reply node into one string so that a whole table of cases can be compared by text. An
// item of kind 1 is a nested row and becomes "(a,b)", and any other item becomes "[a]". Only one
// level is opened, and a row is fetched by its item index, not by its position among the rows.
std::string Cells(const CResultNode& n) {
  std::string out;
  for (int i = 0; i < n.GetItemCount(); ++i) {
    if (n.GetItems()[i].kind == 1) {
      CResultNode c = n.GetChild(i);
      out += "(";
      // The comma goes before each cell but the first, so a row of four empty cells reads "(,,,)"
      // and stays distinct from a shorter row.
      for (int j = 0; j < c.GetItemCount(); ++j) out += (j ? "," : "") + c.GetCell(j);
      out += ")";
    } else {
      out += "[" + n.GetCell(i) + "]";
    }
  }
  return out;
}

// The same member is read by both readers. JsonToNode keeps only the non-empty inner arrays as
// rows, while JsonToValues makes one value for each element and leaves it empty when the element
// is an array or null. Numbers become text with two decimals, so 2.5 gives "2.50", but the string
// "2.500" keeps its own digits. A member that is missing, or is not an array, yields nothing.
TEST(Readers, JsonToNodeAndValues) {
  const struct {
    const char* json;
    const char* nodes;
    const char* values;
  } cases[] = {
      {R"({"l":[[1,"a"],[],["x"]]})", "(1.00,a)(x)", "[][][]"},
      {R"({"l":["a",5,null]})", "", "[a][5.00][]"},
      {R"({"l":[[true,null,{"o":1},[2]],[2.5,"2.500"]]})", "(,,,)(2.50,2.500)", "[][]"},
      {R"({"l":{"k":"v"}})", "", ""},
      {R"({"l":"text"})", "", ""},
      {R"({"other":[[1]]})", "", ""},
      {R"({"l":[]})", "", ""},
  };
  for (const auto& c : cases) {
    ZYNS::CcJSON doc;
    ZYNS::CcJSONNode root = Parse(doc, c.json);
    CResultNode nodes, values;
    JsonToNode(root, nodes, "l");
    JsonToValues(root, values, "l");
    EXPECT_EQ(Cells(nodes), c.nodes) << c.json;
    EXPECT_EQ(Cells(values), c.values) << c.json;
  }
  // One node can serve both calls because an empty root must make neither reader add anything.
  CResultNode untouched;
  JsonToNode(ZYNS::CcJSONNode(), untouched, "l");
  JsonToValues(ZYNS::CcJSONNode(), untouched, "l");
  EXPECT_EQ(untouched.GetItemCount(), 0);
}

TEST(Readers, JsonToTable) {
  ZYNS::CcJSON doc;
  ZYNS::CcJSONNode root = Parse(doc, R"({"t":[{"a":"1","b":2},{"b":"x","a":true,"c":"3"},{},5,)"
                                     R"([1,2],{"a":"4","a":"dup"}]})");
  // The columns come from the first object, here a and b. Later rows are matched by member name,
  // so the second object may list b before a.
  CResultTable t;
  JsonToTable(root, t, "t");
  EXPECT_EQ(t.GetColumns(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(t.GetRowCount(), 3);  // the empty object, the number and the array open no row
  EXPECT_EQ(t.GetString(0, "b"), "2.00");
  // The second row keeps its c cell although c is no column, and it can still be read by name. Its
  // a is the JSON value true, which reads as empty text.
  EXPECT_EQ(t.GetRow(1).size(), 3u);
  EXPECT_EQ(t.GetString(1, "a"), "");
  EXPECT_EQ(t.GetString(1, "c"), "3");
  EXPECT_EQ(t.GetString(2, "a"), "4");  // a repeated member keeps the first value

  // An empty object does not settle the columns, so the header is taken from the next object that
  // has members.
  CResultTable firstEmpty;
  JsonToTable(Parse(doc, R"({"t":[{},{"x":"1"}]})"), firstEmpty, "t");
  EXPECT_EQ(firstEmpty.GetColumns(), (std::vector<std::string>{"x"}));
  EXPECT_EQ(firstEmpty.GetRowCount(), 1);

  CResultTable none;
  JsonToTable(Parse(doc, R"({"t":[{"a":"1"}]})"), none, "missing");
  JsonToTable(ZYNS::CcJSONNode(), none, "t");
  EXPECT_TRUE(none.GetColumns().empty());
  EXPECT_EQ(none.GetRowCount(), 0);
}

TEST(Records, LoginBodyAndPasswordChange) {
  // The body is compared as exact text: members appear in a fixed order, and fields left unset are
  // sent as empty strings instead of being dropped.
  ReqU80101 login;
  login.user_pwd = "p";
  login.user_type = "2";
  CReqJsonPacket pkt;
  StructToJson(login, pkt);
  EXPECT_EQ(pkt.BodyText(),
            R"({"bank_no":"","user_id":"","user_pwd":"p","user_id_type":"","is_down_para":"","login_ip":"",)"
            R"("user_type":"2","login_server_code":"","ver_num":"","token_key":""})");

  ReqU02401 change;
  // Integer fields go out as quoted text without decimals, so 1 becomes "1".
  change.oper_flag = 1;
  change.uid = "u";
  change.encry_type = "1";
  change.new_pwd = "n";
  CReqJsonPacket p2;
  StructToJson(change, p2);
  EXPECT_EQ(p2.BodyText(), R"({"oper_flag":"1","uid":"u","encry_type":"1","old_pwd":"","new_pwd":"n"})");

  Req202201 fund;
  fund.fund_pwd = "0123456789abcdef";
  CReqJsonPacket p3;
  StructToJson(fund, p3);
  EXPECT_EQ(p3.BodyText(),
            R"({"acct_no":"","exch_pwd":"","old_exch_pwd":"","fund_pwd":"0123456789abcdef","old_fund_pwd":""})");

  Req220100 confirm;
  confirm.oper_flag = 2;
  confirm.affirm_date = "20261216";
  CReqJsonPacket p4;
  StructToJson(confirm, p4);
  EXPECT_EQ(p4.BodyText(), R"({"oper_flag":"2","acct_no":"","affirm_date":"20261216"})");
}

TEST(Records, LoginAnswerOfAnyShape) {
  // The shapes are a reply without data, data as an array, members of the wrong type inside data,
  // and a root that is no object. Each must leave the fields empty. The two empty arrays in
  // alm_role_list count as no rows, the same result JsonToNode gives.
  const char* replies[] = {
      R"({"rsp_code":"ZY0000","rsp_msg":"ok"})",
      R"({"rsp_code":1,"rsp_msg":null,"data":[]})",
      R"({"data":{"uid":{"x":1},"alm_role_list":[[],[]],"alm_menu_info":"no"}})",
      R"([1,2])",
  };
  for (const char* r : replies) {
    CRspJsonPacket pkt;
    pkt.Decode(r);
    RspU80101 rsp;
    JsonToStruct(rsp, pkt);
    EXPECT_EQ(rsp.uid, "") << r;
    EXPECT_EQ(rsp.alm_role_list.GetItemCount(), 0) << r;
    EXPECT_EQ(rsp.alm_menu_info.GetItemCount(), 0) << r;
  }
  CRspJsonPacket pkt;
  // A numeric rsp_code takes the two-decimal form, so 1 arrives as "1.00" and would not equal the
  // text "1".
  pkt.Decode(R"({"rsp_code":1,"rsp_msg":"m"})");
  RspHead head;
  ReadRspHead(head, pkt);
  EXPECT_EQ(head.rsp_code, "1.00");
  EXPECT_EQ(head.rsp_msg, "m");

  // Decode answers 0 for malformed text and for a null pointer. The packet stays usable
  // afterwards, and SetResult can still store a local result code in it.
  CRspJsonPacket bad;
  EXPECT_EQ(bad.Decode("not json"), 0);
  EXPECT_EQ(bad.Decode(nullptr), 0);
  bad.SetResult("Loca1003", "x");
  EXPECT_STREQ(ZYNS::CcJSONNode(bad.Root().FindItem("rsp_code")).GetString(""), "Loca1003");
}

class Offline : public TradeFolder {};

// The section is found from the request code, or from one body member. For 600200 the [600200]
// section exists but its rsp_body is empty, so the lookup goes on to the section named by query_id
// and answers "entr". 903001 with para_id x reads [903001_x]. 510101 with a member other than
// oper_flag reads [510101_], with nothing after the underscore.
TEST_F(Offline, SectionRule) {
  WriteFile("Setting/Simulate/Data.ini",
            "[AcctEntrFlow]\r\nrsp_body=entr\r\n[903001_x]\r\nrsp_body=para\r\n[510101_2]\r\nrsp_body=flag2\r\n"
            "[510101_]\r\nrsp_body=noflag\r\n[600200]\r\nrsp_body=\r\n");
  const struct {
    const char* code;
    const char* member;
    const char* value;
    const char* answer;  // null: none
  } cases[] = {
      {"600200", "query_id", "AcctEntrFlow", "entr"}, {"903001", "para_id", "x", "para"},
      {"510101", "oper_flag", "2", "flag2"},          {"510101", "other", "2", "noflag"},
      {"400101", "oper_flag", "1", nullptr},          {"600200", "query_id", "None", nullptr},
  };
  for (const auto& c : cases) {
    CReqJsonPacket req;
    req.m_strExchCode = c.code;
    req.Body().Add(c.member, c.value);
    std::string answer = "unchanged";
    int rc = gSimulateMgr.GetSimRsp(req, answer);
    if (c.answer) {
      EXPECT_EQ(rc, 0) << c.code << " " << c.value;
      EXPECT_EQ(answer, c.answer) << c.code;
    } else {
      EXPECT_EQ(rc, -1) << c.code << " " << c.value;
    }
  }
  // [code] wins, and an edit shows at the next lookup.
  CReqJsonPacket req;
  req.m_strExchCode = "600200";
  req.Body().Add("query_id", "AcctEntrFlow");
  WriteFile("Setting/Simulate/Data.ini", "[600200]\r\nrsp_body=first\r\n[AcctEntrFlow]\r\nrsp_body=entr\r\n");
  std::string answer;
  EXPECT_EQ(gSimulateMgr.GetSimRsp(req, answer), 0);
  EXPECT_EQ(answer, "first");
  // With the file gone the same request fails, so the earlier answer is not served from memory.
  fs::remove(dir / "Setting/Simulate/Data.ini");
  EXPECT_EQ(gSimulateMgr.GetSimRsp(req, answer), -1);
}

// Windows hands out registered message ids from 0xC000 up and gives the same id for the same
// string, so a second registration must leave the ids unchanged.
TEST(GlobalMsg, RegisteredTwiceGivesTheSameIds) {
  global_func::RegisterGlobalMsg();
  const UINT first[] = {global_msg::destroy_popup_dlg, global_msg::update_tips, global_msg::main_thread_msg,
                        global_msg::get_fenshi_wnd};
  for (UINT id : first) EXPECT_GE(id, 0xC000u);
  EXPECT_NE(global_msg::destroy_popup_dlg, global_msg::popup_child_dlg);
  EXPECT_EQ(global_msg::update_tips, RegisterWindowMessageA("global_msg::update_tips"));
  global_func::RegisterGlobalMsg();
  const UINT second[] = {global_msg::destroy_popup_dlg, global_msg::update_tips, global_msg::main_thread_msg,
                         global_msg::get_fenshi_wnd};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i], second[i]);
  // Pins the order of the window handles in memory: hZiXunWnd directly follows hLoginWnd, and
  // hLockScreenWnd is the third after it. Inserting or moving a handle between them breaks this.
  EXPECT_EQ(&hLoginWnd + 1, &hZiXunWnd);
  EXPECT_EQ(&hLoginWnd + 3, &hLockScreenWnd);
}

}  // namespace
