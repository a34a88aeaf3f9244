// The quotation of one instrument as the trading module keeps it (all numbers 0 at first).
#pragma once
#include "InsInfo.h"

struct QtCommon {
  InsInfo insInfo;
  int bidLot[10] = {};
  double bid[10] = {};  // bid1 .. bid10
  int askLot[10] = {};
  double ask[10] = {};  // ask1 .. ask10
  int sequenceNo = 0;
  int quoteDate = 0;  // YYYYMMDD
  int quoteTime = 0;  // HHMMSS
  double lastClose = 0, lastSettle = 0, settle = 0;
  double open = 0, high = 0, low = 0, close = 0;
  double average = 0;
  double highLimit = 0, lowLimit = 0;
  double last = 0;
  double volume = 0, weight = 0, turnOver = 0, Posi = 0;
  double upDown = 0, upDownRate = 0;

  // Price kinds: 0 open, 1 last, 2 bid1, 3 ask1, 4 bid2, 5 ask2 … 11 ask5, 12 lastSettle,
  // 13 lastClose, 14 bid6, 15 ask6 … 22 bid10, 23 ask10; 0 for any other kind.
  double GetValue(int kind) const {
    if (kind == 0) return open;
    if (kind == 1) return last;
    if (kind >= 2 && kind <= 11) return (kind % 2 == 0 ? bid : ask)[(kind - 2) / 2];
    if (kind == 12) return lastSettle;
    if (kind == 13) return lastClose;
    if (kind >= 14 && kind <= 23) return (kind % 2 == 0 ? bid : ask)[5 + (kind - 14) / 2];
    return 0;
  }
  // The volume of a level (1 to 10) of the bid or the ask side; 0 outside levels 1 to 10.
  int GetLevelVolume(bool bidSide, int level) const {
    if (level < 1 || level > 10) return 0;
    return (bidSide ? bidLot : askLot)[level - 1];
  }
  // The order price for a side: bid1 for a sell (2), else ask1; when that is 0, last; when that
  // is 0, lastSettle for a deferred or lastClose for a spot instrument.
  double GetPrice(int kind) const;
  // The same with sides 1 and 2 exchanged.
  double GetOppositePrice(int kind) const;
  // lastSettle for a deferred instrument, else lastClose.
  double GetRefPrice() const;
};
