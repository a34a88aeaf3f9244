// The request handler's result rule (the rest of the handler lives with the transactions).
#pragma once
#include "HttpComm.h"

class CTradeHandler {
 public:
  // rsp_code equals the success code "ZY0000".
  static bool IsSuccessCode(const RspHead& head);
  // -1 when the transport result is not 0 or the code is not the success code, else 0.
  static int CheckResult(int result, const RspHead& head);
};
