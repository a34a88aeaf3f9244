// The records of the order road: trade type (direction and kind) and the order template.
#pragma once
#include <string>

#include "InsInfo.h"

struct TradeType {
  enum { DIR_NONE = 0, DIR_BUY = 1, DIR_SELL = 2 };
  // Kinds: 1 spot, 2 forward, 3 deferred open, 4 deferred close, 5 to 7 further deferred close
  // kinds, 8 deferred delivery application, 9 neutral-warehouse application, 0 not set.
  TradeType() = default;
  TradeType(int direction, int kind) : nDirection(direction), nKind(kind) {}

  // Market type: 0 spot (kind 1), 2 forward (kind 2), 6 none (kind 0), 1 deferred otherwise.
  int GetMarketType() const {
    switch (nKind) {
      case 1: return 0;
      case 2: return 2;
      case 0: return 6;
      default: return 1;
    }
  }
  bool IsValid() const { return nDirection != DIR_NONE; }
  bool IsDDA() const { return nKind == 8; }
  bool IsMA() const { return nKind == 9; }
  bool IsDDAorMA() const { return IsDDA() || IsMA(); }
  // The deferred closing kinds 4 to 7.
  bool IsDeferClose() const { return nKind >= 4 && nKind <= 7; }
  // Deferred open buying, another deferred kind selling, or forward buying.
  bool IsLongSide() const {
    if (nKind == 2) return nDirection == DIR_BUY;
    if (nKind == 3) return nDirection == DIR_BUY;
    if (nKind >= 4 && nKind <= 9) return nDirection == DIR_SELL;
    return false;
  }
  bool operator==(const TradeType& o) const { return nDirection == o.nDirection && nKind == o.nKind; }

  int nDirection = DIR_NONE;
  int nKind = 0;
};

struct OrderCommon {
  InsInfo insInfo;
  TradeType tradeType;
  double dPrice = 0.0;
  int nAmount = 0;
  double dPrice2 = 0.0;       // carried along by pre-orders
  std::string strPreOrderId;  // the pre-order that produced the order; empty for a typed order
  std::string strText2;
  std::string strOrderType;   // push text order_type
};
