// The managers' queries through the request API, which shows the failure tip (tips mode 2)
// (included by the managers' sources only).
#pragma once
#include "AlmHtmBase.h"
#include "RefTrans.h"
#include "TradeHandler.h"

namespace almhtm {
// The request API's method of each reference-data request.
inline int Query(Req100101& r, RspTable& a) { return gTradeHandler.QueryCodeTable(r, a, 2); }
inline int Query(Req100201& r, RspTable& a) { return gTradeHandler.QueryInst(r, a, 2); }
inline int Query(Req100401& r, RspTable& a) { return gTradeHandler.QueryVariety(r, a, 2); }
inline int Query(Req100501& r, RspTable& a) { return gTradeHandler.QuerySubVariety(r, a, 2); }
inline int Query(Req100601& r, RspTable& a) { return gTradeHandler.QueryStorInfo(r, a, 2); }
inline int Query(Req100701& r, RspTable& a) { return gTradeHandler.QueryCityCode(r, a, 2); }
}  // namespace almhtm

template <class Req>
int CAlmHtmBase::QueryTable(const Req& req, const char*, CResultTable& table) {
  Req sent = req;
  RspTable rsp;
  const int rc = almhtm::Query(sent, rsp);
  table = rsp.table;
  return rc;
}
