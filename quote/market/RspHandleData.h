// Received packets: the view of a buffer, decompression and splitting into sub-messages,
// realtime record lists, the tick conversion and the reply count check.
#pragma once
#include <Buffer.h>
#include <windows.h>

#include <vector>

#include "QuoteStruct.h"

// A view of a received buffer (no ownership). With a "2010" head the data is the body.
struct ZYQUOTE_API st_packet_view {
  st_packet_view(const BYTE* data, UINT len);
  explicit st_packet_view(const ZYNS::COMM_BUF& buf) : st_packet_view(buf.GetBuf(), buf.GetBufSize()) {}
  // First 16-bit value of the data when it had a head with a body, else 0.
  WORD GetType() const { return bHasHead && nLen >= 2 ? QGetU16(pData) : 0; }

  const BYTE* pData;
  bool bHasHead;
  UINT nLen;
};

// One received packet: the payload (decompressed or copied) and its sub-messages as
// {pointer, length} pairs into it, valid while the object lives.
class ZYQUOTE_API CRspHandleData : public ZYNS::COMM_BUF {
 public:
  explicit CRspHandleData(const st_packet_view& view);
  virtual ~CRspHandleData();

  int GetCount() const { return (int)m_table.GetCount(); }
  // {null, 0} out of range.
  ASK_DATA_EX GetAt(int i) const;

  // Largest uncompressed length a compressed message may announce (16 MiB by default).
  static void SetMaxPayload(UINT n);
  static UINT GetMaxPayload();
  // Inflates zlen compressed bytes into out, which then holds exactly plain bytes; false
  // (out empty) for a plain length of 0, above the largest payload or not met.
  static bool Unzip(const BYTE* zipped, UINT zlen, UINT plain, ZYNS::CBuffer& out);

 private:
  bool Decompress(const BYTE* body, UINT len);
  void Split();

  CBufArray<ASK_DATA_EX> m_table;
};

// Tick: as a realtime record turns into one (the 24-byte layout's fields).
struct st_stock_tick {
  WORD nTime = 0;     // trading-minute position
  BYTE cSide = 0;     // 1: trade at or above the ask
  BYTE cSecond = 0;
  int nPrice = 0;
  int nVolume = 0;    // total volume of the day
  int nBuyPrice = 0;
  int nSellPrice = 0;
  int nOpenInterest = 0;
};

// A tick as the tick answers carry it: 24 bytes, little-endian.
constexpr int kStockTickBytes = 24;
inline st_stock_tick ReadStockTick(const BYTE* p) {
  st_stock_tick t;
  t.nTime = QGetU16(p);
  t.cSide = p[2];
  t.cSecond = p[3];
  t.nPrice = QGetI32(p + 4);
  t.nVolume = QGetI32(p + 8);
  t.nBuyPrice = QGetI32(p + 12);
  t.nSellPrice = QGetI32(p + 16);
  t.nOpenInterest = QGetI32(p + 20);
  return t;
}

namespace DataParsing {
// Calls f(part, length) for each part of a combined (0x8FFE) message (count u16 at 16, the
// parts' u16 lengths from 18, then the parts), in order. False when the length table or a
// part runs past len: the parts before it were given.
template <class B, class F>
bool ForEachCombinedPart(B* msg, size_t len, F&& f) {
  if (!msg || len < 18) return false;
  size_t n = QGetU16(msg + 16), at = 18 + 2 * n;
  if (at > len) return false;
  for (size_t i = 0; i < n; ++i) {
    size_t l = QGetU16(msg + 18 + 2 * i);
    if (at + l > len) return false;
    f(msg + at, l);
    at += l;
  }
  return true;
}

// The record's length by the kind of its code; 0 for null or an empty code.
ZYQUOTE_API int GetRealTimeDataLen(const BYTE* record);
// Takes up to count records from first within remain bytes; a record that is empty or
// does not fit ends the list (logged).
ZYQUOTE_API void ParsingCommRealTimeData(BYTE* first, int count, int remain, std::vector<ASK_DATA_EX>& out);
// The records of a 0x0201 or 0x0A01 body.
ZYQUOTE_API void ParsingRealTimeBody(BYTE* body, int len, std::vector<ASK_DATA_EX>& out);
// The tick of one realtime record, by the record's layout.
ZYQUOTE_API void CommRealTimeDataToStockTick(const ASK_DATA_EX& record, st_stock_tick& tick);

// Whether a reply's count fits its sub-message as the pages read it; a reply that does not
// is logged ("quote", level 1) and must not be delivered. 0x0201 and 0x0A01 are checked
// against their parsed records by the caller (realtime list of ParsingRealTimeBody).
ZYQUOTE_API bool CheckReplyCount(const BYTE* body, int len);
// The head of a refused past day (0x0304) or block of bars (0x0402), its count 0 and its records
// left out, so that the page waiting on it learns the answer came (as "nothing new"); empty for
// every other type.
ZYQUOTE_API std::vector<BYTE> EmptyReplyOf(const BYTE* body, int len);
// For 0x0201 / 0x0A01: the head count against the records parsed; logs a mismatch.
ZYQUOTE_API bool CheckRealTimeCount(const BYTE* body, int len, size_t parsed);
}  // namespace DataParsing
