// The login and session transactions: U80101 login, U02301 logout, U02401 login password
// change, 202201 fund password change, 201202 customer information, 220100 statement
// confirmation. Writers add string members in the order sent; readers read data's members with
// the empty default and never fail.
#pragma once
#include <string>

#include "TransCodec.h"

struct ReqU80101 {
  std::string bank_no, user_id, user_pwd, user_id_type, user_type, is_down_para, login_ip, login_server_code,
      ver_num, token_key;
};
struct ReqU02301 {
  std::string uid;
};
struct ReqU02401 {
  int oper_flag = 0;
  std::string uid, encry_type, new_pwd, old_pwd;
};
struct Req202201 {
  std::string acct_no, exch_pwd, old_exch_pwd, fund_pwd, old_fund_pwd;
};
struct Req201202 {
  std::string acct_no;
};
struct Req220100 {
  int oper_flag = 0;
  std::string acct_no, affirm_date;
};

struct RspU80101 : RspHead {
  std::string uid, session_id, user_id, user_name, member_id, member_name, branch_id, branch_name, cust_name, cert_num, m_sys_stat, b_sys_stat, sys_date, exch_date, exch_time, last_exch_date, exist_login, first_login, need_change_pwd, last_lan_ip, last_login_date, last_login_time, last_www_ip, no_affirm_rpt_num, version, check_code, area_code, fund_url;
  CResultNode alm_take_man_list, alm_code_table_list, alm_prod_code_list, alm_variety_list, alm_noread_bulletin_list, alm_cust_type_id, alm_fare_type_list, alm_menu_info, alm_query_list, alm_report_list, alm_role_list;
};
struct Rsp201202 : RspHead {
  std::string cust_name, acct_no, mobile_phone, email, area_code, addr;
};
struct Rsp220100 : RspHead {
  std::string affirm_date;
};

void StructToJson(const ReqU80101& req, CReqJsonPacket& pkt);
void StructToJson(const ReqU02301& req, CReqJsonPacket& pkt);
void StructToJson(const ReqU02401& req, CReqJsonPacket& pkt);
void StructToJson(const Req202201& req, CReqJsonPacket& pkt);
void StructToJson(const Req201202& req, CReqJsonPacket& pkt);
void StructToJson(const Req220100& req, CReqJsonPacket& pkt);
void JsonToStruct(RspU80101& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp201202& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp220100& rsp, const CRspJsonPacket& pkt);
