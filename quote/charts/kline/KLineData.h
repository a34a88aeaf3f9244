// The K-line record of 0x0402 replies (32 bytes, little-endian), read and written field by field.
#pragma once
#include <QuoteStruct.h>

struct ZYQUOTE_API st_kline_data {
  // Minute periods: (year - 1990) * 100000000 + month * 1000000 + day * 10000 + hour * 100 +
  // minute; other periods YYYYMMDD.
  UINT time = 0;
  int open = 0;
  int high = 0;
  int low = 0;
  int close = 0;
  int hold = 0;  // open interest
  UINT volume = 0;
  int reserved = 0;  // kept, not shown; a live push sets it

  enum { SIZE = 32 };
  static st_kline_data Read(const BYTE* p) {
    st_kline_data r;
    r.time = QGetU32(p);
    r.open = QGetI32(p + 4);
    r.high = QGetI32(p + 8);
    r.low = QGetI32(p + 12);
    r.close = QGetI32(p + 16);
    r.hold = QGetI32(p + 20);
    r.volume = QGetU32(p + 24);
    r.reserved = QGetI32(p + 28);
    return r;
  }
  void Write(BYTE* p) const {
    QPutU32(p, time);
    QPutU32(p + 4, (UINT)open);
    QPutU32(p + 8, (UINT)high);
    QPutU32(p + 12, (UINT)low);
    QPutU32(p + 16, (UINT)close);
    QPutU32(p + 20, (UINT)hold);
    QPutU32(p + 24, volume);
    QPutU32(p + 28, (UINT)reserved);
  }
};
