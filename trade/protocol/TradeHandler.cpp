#include "TradeHandler.h"

#include "TradeConst.h"

bool CTradeHandler::IsSuccessCode(const RspHead& head) { return head.rsp_code == trade_const::kSuccessCode; }

int CTradeHandler::CheckResult(int result, const RspHead& head) {
  return result != 0 || !IsSuccessCode(head) ? -1 : 0;
}
