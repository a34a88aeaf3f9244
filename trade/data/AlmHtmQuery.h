// The managers' queries through the transport (included by the managers' sources only).
#pragma once
#include "AlmHtmBase.h"
#include "HttpComm.h"
#include "RefTrans.h"
#include "TradeContext.h"

template <class Req>
int CAlmHtmBase::QueryTable(const Req& req, const char* code, CResultTable& table) {
  RspTable rsp;
  int rc = gHttpComm.Request(req, rsp, code, "", 0);
  table = rsp.table;
  return rc == 0 && rsp.rsp_code == "ZY0000" ? 0 : -1;
}
