/*
 * Builds the reference-data requests and reads the one reply that has its own struct, the fee
 * rates. Every request begins with the common part, and those without parameters consist of
 * nothing else.
 */
#include "RefTrans.h"

#include "JsonReader.h"

using trans::DataText;
using trans::Put;
using trans::PutInt;

void StructToJson(const Req100101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "code_type", req.code_type);
}

void StructToJson(const Req100201& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "market_id", req.market_id);
  Put(pkt, "active_flag", req.active_flag);
}

// The request struct is empty but still needed, since its type selects this overload and is handed
// to WriteReqCommon.
void StructToJson(const Req100401& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
}

void StructToJson(const Req100501& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  PutInt(pkt, "oper_flag", req.oper_flag);
}

void StructToJson(const Req100601& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
}

void StructToJson(const Req100701& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
}

void StructToJson(const Req204101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "acct_no", req.acct_no);
}

void StructToJson(const Req903001& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "para_id", req.para_id);
}

// The dates are written first, although the struct declares them last; follow this order and not
// the struct's when adding a member.
void StructToJson(const Req803101& req, CReqJsonPacket& pkt) {
  WriteReqCommon(req, pkt);
  Put(pkt, "start_date", req.start_date);
  Put(pkt, "end_date", req.end_date);
  Put(pkt, "bulletin_id", req.bulletin_id);
  Put(pkt, "title", req.title);
}

// Both tables come from the same data node and are told apart only by their names.
void JsonToStruct(Rsp204101& rsp, const CRspJsonPacket& pkt) {
  ReadRspHead(rsp, pkt);
  JsonToTable(pkt.Data(), rsp.fare_info, "htm_fare_info");
  JsonToTable(pkt.Data(), rsp.largeside_inst_group, "htm_largeside_inst_group");
}
