// Delivery and report transactions: take-delivery applications, dates and bills, report settings,
// statements (600701) and the deferred-fee direction.
// Writers add string members in the order sent; readers read data with the empty default and
// never fail.
#pragma once
#include <string>

#include "TransCodec.h"

struct Req510101 {
  int oper_flag = 0;
  std::string local_sheet_no;
  std::string sheet_no;
  std::string acct_no;
  std::string cust_id;
  std::string variety_id;
  std::string app_amount;
  std::string city_code;
  std::string stor_id;
  std::string take_man;
  std::string cert_type_id;
  std::string cert_num;
  std::string app_pwd;
  std::string app_record;
  std::string take_date;
  std::string start_date;
  std::string end_date;
  std::string lend_check_no;
};

struct Req504101 {
  std::string branch_id;
  std::string year;
  std::string is_search_usefull;
  std::string search_num;
};

struct Req510301 {
  std::string local_sheet_no;
  std::string sheet_no;
  std::string acct_no;
  std::string cust_id;
  std::string start_date;
  std::string end_date;
};

struct Req600501 {
  std::string report_id;
  std::string c_rdlc_ver;
};

struct Req409101 {
  std::string prod_code;
  std::string start_date;
  std::string end_date;
};

struct Rsp504101 : RspHead {
  std::string year, branch_id;
  CResultNode dates;  // query_value
};
struct Rsp600501 : RspHead {
  std::string report_id, report_name;
  int cell_num = 0, cell_inv_width = 0, cell_inv_height = 0;
  std::string s_rdlc_ver;
  CResultNode data_sources;  // alm_data_source
  CResultNode options;       // alm_options
};
struct Req600701 {
  std::string exch_date;
  CResultNode data_sources;  // sent as alm_ds_list
};
// Ten tables: the daily members when data has Title, else the monthly ones.
struct Rsp600701 : RspHead {
  CResultTable tables[10];
};

void StructToJson(const Req510101& req, CReqJsonPacket& pkt);
void StructToJson(const Req504101& req, CReqJsonPacket& pkt);
void StructToJson(const Req510301& req, CReqJsonPacket& pkt);
void StructToJson(const Req600501& req, CReqJsonPacket& pkt);
void StructToJson(const Req409101& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp504101& rsp, const CRspJsonPacket& pkt);
void JsonToStruct(Rsp600501& rsp, const CRspJsonPacket& pkt);
void StructToJson(const Req600701& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp600701& rsp, const CRspJsonPacket& pkt);
