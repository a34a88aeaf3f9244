// Reference-data transactions: code tables, instruments, varieties, substitutes, warehouses, cities,
// fee rates, system parameters and bulletins; all answer with result tables.
// Writers add string members in the order sent; readers read data with the empty default and
// never fail.
#pragma once
#include <string>

#include "TransCodec.h"

struct Req100101 {
  std::string code_type;
};

struct Req100201 {
  std::string market_id;
  std::string active_flag;
};

struct Req100401 {};

struct Req100501 {
  int oper_flag = 0;
};

struct Req100601 {};

struct Req100701 {};

struct Req204101 {
  std::string acct_no;
};

struct Req903001 {
  std::string para_id;
};

struct Req803101 {
  std::string bulletin_id;
  std::string title;
  std::string start_date;
  std::string end_date;
};

struct Rsp204101 : RspHead {
  CResultTable fare_info;            // htm_fare_info
  CResultTable largeside_inst_group;  // htm_largeside_inst_group
};

void StructToJson(const Req100101& req, CReqJsonPacket& pkt);
void StructToJson(const Req100201& req, CReqJsonPacket& pkt);
void StructToJson(const Req100401& req, CReqJsonPacket& pkt);
void StructToJson(const Req100501& req, CReqJsonPacket& pkt);
void StructToJson(const Req100601& req, CReqJsonPacket& pkt);
void StructToJson(const Req100701& req, CReqJsonPacket& pkt);
void StructToJson(const Req204101& req, CReqJsonPacket& pkt);
void StructToJson(const Req903001& req, CReqJsonPacket& pkt);
void StructToJson(const Req803101& req, CReqJsonPacket& pkt);
void JsonToStruct(Rsp204101& rsp, const CRspJsonPacket& pkt);
