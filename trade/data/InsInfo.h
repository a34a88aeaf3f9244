// The instrument key shared by the trading subsystems: code and exchange type (1 when not given).
#pragma once
#include <string>

struct InsInfo {
  InsInfo() = default;
  explicit InsInfo(const std::string& code) : strCode(code) {}
  InsInfo(const std::string& code, int exchType) : strCode(code), nExchType(exchType) {}

  void Assign(const std::string& code, int exchType) {
    strCode = code;
    nExchType = exchType;
  }
  // The code is empty or the exchange type is 0.
  bool IsEmpty() const { return strCode.empty() || nExchType == 0; }
  bool operator==(const InsInfo& o) const { return strCode == o.strCode && nExchType == o.nExchType; }
  bool operator!=(const InsInfo& o) const { return !(*this == o); }
  // By code in byte order, then by exchange type.
  bool operator<(const InsInfo& o) const {
    int c = strCode.compare(o.strCode);
    return c != 0 ? c < 0 : nExchType < o.nExchType;
  }

  std::string strCode;
  int nExchType = 1;
};
