/*
 * Maps the login, password and account transactions between their structs and JSON packets.
 * CHttpCommBase::Request calls a StructToJson overload to fill the body before sending and a
 * JsonToStruct overload to read the reply afterwards, whatever the send returned. The fields of a
 * reply come from its data object, while the result code and message come from its root. Member
 * names are the wire format, so they must stay as the server expects.
 */
#include "LoginTrans.h"

#include "JsonReader.h"
#include "TransCodec.h"

using trans::Put;
using trans::PutInt;

using trans::DataText;

void StructToJson(const ReqU80101& req, CReqJsonPacket& pkt) {
  // The general template of WriteReqCommon writes nothing; only a type with an overload of its own
  // gets members ahead of these.
  WriteReqCommon(req, pkt);
  Put(pkt, "bank_no", req.bank_no);
  Put(pkt, "user_id", req.user_id);
  // kMaskTable lists this name under U80101; changing one without the other would leave the value
  // unmasked in the log.
  Put(pkt, "user_pwd", req.user_pwd);
  Put(pkt, "user_id_type", req.user_id_type);
  Put(pkt, "is_down_para", req.is_down_para);
  Put(pkt, "login_ip", req.login_ip);
  Put(pkt, "user_type", req.user_type);
  Put(pkt, "login_server_code", req.login_server_code);
  Put(pkt, "ver_num", req.ver_num);
  Put(pkt, "token_key", req.token_key);
}

void StructToJson(const ReqU02301& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "uid", req.uid);
}

void StructToJson(const ReqU02401& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  PutInt(pkt, "oper_flag", req.oper_flag);
  Put(pkt, "uid", req.uid);
  Put(pkt, "encry_type", req.encry_type);
  // Both password names are also in kMaskTable, under U02401, and have to match it letter for
  // letter.
  Put(pkt, "old_pwd", req.old_pwd);
  Put(pkt, "new_pwd", req.new_pwd);
}

void StructToJson(const Req202201& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
  // The four password names from here on match kMaskTable's entry for 202201, which fills all four
  // of its places; a fifth would need a larger members array.
  Put(pkt, "exch_pwd", req.exch_pwd);
  Put(pkt, "old_exch_pwd", req.old_exch_pwd);
  Put(pkt, "fund_pwd", req.fund_pwd);
  Put(pkt, "old_fund_pwd", req.old_fund_pwd);
}

void StructToJson(const Req201202& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void StructToJson(const Req220100& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  PutInt(pkt, "oper_flag", req.oper_flag);
  Put(pkt, "acct_no", req.acct_no);
  Put(pkt, "affirm_date", req.affirm_date);
}

void JsonToStruct(RspU80101& rsp, const CRspJsonPacket& pkt) {
  // Request calls this after a failed send too; the reply then holds just rsp_msg and rsp_code, so
  // the code has to be checked before the fields below are used.
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.uid = DataText(data, "uid");
  rsp.session_id = DataText(data, "session_id");
  rsp.user_id = DataText(data, "user_id");
  rsp.user_name = DataText(data, "user_name");
  rsp.member_id = DataText(data, "member_id");
  rsp.member_name = DataText(data, "member_name");
  rsp.branch_id = DataText(data, "branch_id");
  rsp.branch_name = DataText(data, "branch_name");
  rsp.cust_name = DataText(data, "cust_name");
  rsp.cert_num = DataText(data, "cert_num");
  rsp.m_sys_stat = DataText(data, "m_sys_stat");
  rsp.b_sys_stat = DataText(data, "b_sys_stat");
  rsp.sys_date = DataText(data, "sys_date");
  rsp.exch_date = DataText(data, "exch_date");
  rsp.exch_time = DataText(data, "exch_time");
  rsp.last_exch_date = DataText(data, "last_exch_date");
  rsp.exist_login = DataText(data, "exist_login");
  rsp.first_login = DataText(data, "first_login");
  rsp.need_change_pwd = DataText(data, "need_change_pwd");
  rsp.last_lan_ip = DataText(data, "last_lan_ip");
  rsp.last_login_date = DataText(data, "last_login_date");
  rsp.last_login_time = DataText(data, "last_login_time");
  rsp.last_www_ip = DataText(data, "last_www_ip");
  rsp.no_affirm_rpt_num = DataText(data, "no_affirm_rpt_num");
  rsp.version = DataText(data, "version");
  rsp.check_code = DataText(data, "check_code");
  rsp.area_code = DataText(data, "area_code");
  rsp.fund_url = DataText(data, "fund_url");
  // JsonToNode adds to its destination and leaves it alone when the member is missing, so a struct
  // used for a second reply would keep the first one's lists.
  JsonToNode(data, rsp.alm_take_man_list, "alm_take_man_list");
  JsonToNode(data, rsp.alm_code_table_list, "alm_code_table_list");
  JsonToNode(data, rsp.alm_prod_code_list, "alm_prod_code_list");
  JsonToNode(data, rsp.alm_variety_list, "alm_variety_list");
  JsonToNode(data, rsp.alm_noread_bulletin_list, "alm_noread_bulletin_list");
  JsonToNode(data, rsp.alm_cust_type_id, "alm_cust_type_id");
  JsonToNode(data, rsp.alm_fare_type_list, "alm_fare_type_list");
  JsonToNode(data, rsp.alm_menu_info, "alm_menu_info");
  JsonToNode(data, rsp.alm_query_list, "alm_query_list");
  JsonToNode(data, rsp.alm_report_list, "alm_report_list");
  JsonToNode(data, rsp.alm_role_list, "alm_role_list");
}

void JsonToStruct(Rsp201202& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  ZYNS::CcJSONNode data = pkt.Data();
  rsp.cust_name = DataText(data, "cust_name");
  rsp.acct_no = DataText(data, "acct_no");
  rsp.mobile_phone = DataText(data, "mobile_phone");
  rsp.email = DataText(data, "email");
  rsp.area_code = DataText(data, "area_code");
  rsp.addr = DataText(data, "addr");
}

void JsonToStruct(Rsp220100& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  // Read from data, which a locally made failure reply does not contain.
  rsp.affirm_date = DataText(pkt.Data(), "affirm_date");
}
