/*
 * Unpacks received buffers and checks them before their records are read. st_packet_view strips
 * the packet head, and CRspHandleData copies or inflates the body into its own buffer and splits
 * it into a table of pointers into that buffer. The DataParsing functions then work on one
 * sub-message: they walk realtime records, turn a record into a tick and hold the announced count
 * against the bytes present. Realtime bodies are parsed first and counted afterwards by
 * CheckRealTimeCount. The payload limit is the one state shared between objects.
 */
#include "RspHandleData.h"

#include <ZipFolder.h>
#include <scribex.h>

#include <atomic>

namespace {
// Atomic, so the limit can be set while another thread inflates.
std::atomic<UINT> g_maxPayload{16u * 1024u * 1024u};

void LogBadCount(WORD type, long long count, int len) {
  SXL_LOG("quote", 1, "应答数据长度与数量不符,交易码:0x%X,数量:%lld,数据长度:%d", (unsigned)type, count, len);
}
}  // namespace

st_packet_view::st_packet_view(const BYTE* data, UINT len) : pData(data), bHasHead(false), nLen(data ? len : 0) {
  // Without the head the data is kept whole, but GetType answers 0, so it is never taken for
  // compressed. A head with nothing behind it ends as null data of length 0.
  if (data && len >= QPACKET_HEAD && memcmp(data, "2010", 4) == 0) {
    pData = data + QPACKET_HEAD;
    nLen = len - QPACKET_HEAD;
    bHasHead = nLen != 0;
  }
  if (nLen == 0) pData = nullptr;
}

void CRspHandleData::SetMaxPayload(UINT n) { g_maxPayload = n; }
UINT CRspHandleData::GetMaxPayload() { return g_maxPayload; }

CRspHandleData::CRspHandleData(const st_packet_view& view) {
  if (!view.pData || view.nLen == 0) return;
  if (view.GetType() == QT_COMPRESSED) {
    if (!Decompress(view.pData, view.nLen)) {
      SXL_LOG("sys", 1, "解压缩数据失败");
      // Returning before Split leaves the table unfilled, so the object offers no sub-messages.
      return;
    }
  } else {
    if (!Alloc(view.nLen)) return;
    memcpy(GetBuf(), view.pData, view.nLen);
  }
  Split();
}

CRspHandleData::~CRspHandleData() = default;

ASK_DATA_EX CRspHandleData::GetAt(int i) const {
  if (i < 0 || (UINT)i >= m_table.GetCount()) return {};
  return m_table.GetAt((UINT)i);
}

bool CRspHandleData::Unzip(const BYTE* zipped, UINT zlen, UINT plain, ZYNS::CBuffer& out) {
  // The plain length is announced by the message, so it is bounded before memory is taken. The
  // signed cast refuses 0 and everything from 2147483648 up, even under a raised limit.
  if ((int)plain <= 0 || plain > g_maxPayload || !out.Alloc(plain)) return false;
  unsigned long got = plain;
  if (!ZYNS::UnZip(zipped, zlen, out.GetBuf(), &got) || got != plain) {
    out.Free();
    return false;
  }
  return true;
}

bool CRspHandleData::Decompress(const BYTE* body, UINT len) {
  if (len < 12) return false;
  UINT zipped = QGetU32(body + 4);
  // The compressed bytes must lie within the body: with len 100, zipped may be at most 88. Spare
  // bytes behind them are accepted. body must not point into this object's buffer, which Unzip
  // allocates anew.
  return (int)zipped > 0 && zipped <= len - 12 && Unzip(body + 12, zipped, QGetU32(body + 8), *this);
}

void CRspHandleData::Split() {
  BYTE* buf = GetBuf();
  UINT len = GetBufSize();
  std::vector<ASK_DATA_EX> subs;
  // More than 9 bytes are needed to read the type at offsets 8 and 9.
  if (len > 9 && QGetU16(buf + 8) == QT_COMBINED) {
    // a combined body behind an 8-byte inner head
    UINT walked = 0;
    bool whole = DataParsing::ForEachCombinedPart(buf + 8, len - 8, [&](BYTE* part, size_t l) {
      ++walked;
      // A part without a type is left out of the table but still counts in walked, which tells the
      // log how many parts were complete.
      if (l >= 2 && QGetU16(part) != 0) subs.push_back({part, (int)l});
    });
    // The parts found before the overrun stay in the table.
    if (!whole)
      SXL_LOG("quote", 1, "组合应答越界,数量:%u,完整子报文:%u,数据长度:%u", len >= 26 ? QGetU16(buf + 24) : 0u,
              walked, len);
  } else if (len >= 2 && QGetU16(buf) != 0) {
    subs.push_back({buf, (int)len});
  }
  if (m_table.Alloc((UINT)subs.size())) std::copy(subs.begin(), subs.end(), m_table.GetData());
}

namespace DataParsing {

int GetRealTimeDataLen(const BYTE* record) {
  if (!record) return 0;
  st_code_info code = st_code_info::Read(record);
  if (code.szCode[0] == 0) return 0;
  CStockKind kind(code);
  if (kind.IsCategory(3)) return 56;
  if (kind.IsCategory(4)) return 144;
  // The child type matters only within these two categories, where it selects the longer layout.
  if (kind.IsCategory(1) || kind.IsCategory(2)) return kind.IsChildType(3) ? 196 : 144;
  return 32;
}

void ParsingCommRealTimeData(BYTE* first, int count, int remain, std::vector<ASK_DATA_EX>& out) {
  BYTE* p = first;
  for (int taken = 0; taken < count; ++taken) {
    // The code is read only when enough bytes remain for it. Lengths differ by kind, so behind a
    // bad record the next start is unknown and the walk must end. With 100 bytes left, one 56-byte
    // record leaves 44, and a second one is refused.
    int len = remain >= st_code_info::SIZE ? GetRealTimeDataLen(p) : 0;
    if (len == 0 || len > remain) {
      SXL_LOG("quote", 1, "行情数据解析错误,长度不够,结构长度:%d,数据包剩余长度:%d", len, remain);
      return;
    }
    out.push_back({p, len});
    p += len;
    remain -= len;
  }
}

void ParsingRealTimeBody(BYTE* body, int len, std::vector<ASK_DATA_EX>& out) {
  if (!body || len < QH_SIZE) return;
  int count = QGetI16(body + QH_COUNT);
  ParsingCommRealTimeData(body + QH_SIZE, count, len - QH_SIZE, out);
}

void CommRealTimeDataToStockTick(const ASK_DATA_EX& record, st_stock_tick& tick) {
  const BYTE* r = record.pData;
  int len = record.nLen;
  // A record too short for the time and second leaves tick untouched.
  if (!r || len < 12) return;
  // A field that doesn't lie wholly within the record reads as 0; in a 32-byte record that applies
  // to the price at 44.
  auto at = [&](int off) { return off + 4 <= len ? QGetI32(r + off) : 0; };
  st_stock_tick t;
  t.nTime = QGetU16(r + 8);
  t.cSecond = r[10];
  t.nPrice = at(44);
  CStockKind kind(st_code_info::Read(r));
  // Category 4 records are also 144 bytes long, so length alone doesn't identify the layout; for
  // them bid, ask and volume stay 0.
  bool depth = kind.IsCategory(1) || kind.IsCategory(2);
  if (len >= 196) {
    t.nBuyPrice = at(116);
    t.nSellPrice = at(156);
    t.nVolume = at(48);
    t.nOpenInterest = at(52);
  } else if (len >= 144 && depth) {
    t.nBuyPrice = at(56);
    t.nSellPrice = at(96);
    t.nVolume = at(48);
  } else if (len == 56) {
    t.nBuyPrice = at(48);
    t.nSellPrice = at(52);
  }
  // Must follow the branches above, which read the ask.
  t.cSide = t.nPrice >= t.nSellPrice ? 1 : 0;
  tick = t;
}

namespace {
// Where a counted reply keeps its count and its records; size 0 for a type without records.
struct CountLayout {
  int count_at = QH_COUNT;
  bool wide = false;  // a 32-bit count, else 16-bit
  int records_at = QH_SIZE;
  int size = 0;
};

// A type not listed gets size 0 and passes CheckReplyCount without a count check, so a new counted
// reply needs its case here.
CountLayout LayoutOf(WORD type) {
  switch (type) {
    case QT_SHORT_PUSH:
      return {QH_COUNT, false, QH_SIZE, 32};
    case QT_FENSHI:
      return {QH_COUNT, false, 208, 8};
    case QT_HIS_FENSHI:
      return {188, false, 192, 20};
    case QT_MINUTE_VALUE:
      return {QH_COUNT, false, QH_SIZE, 4};
    case QT_KLINE:
      return {QH_COUNT, true, QH_SIZE, 32};
    case QT_TICK:
    case QT_LAST_TICK:
      return {QH_COUNT, true, QH_SIZE, 24};
    default:
      return {};
  }
}
}  // namespace

bool CheckReplyCount(const BYTE* body, int len) {
  if (!body || len < QH_SIZE) {
    SXL_LOG("quote", 1, "应答数据长度不足,数据长度:%d", len);
    return false;
  }
  WORD type = QGetU16(body);
  CountLayout l = LayoutOf(type);
  if (l.size == 0) return true;
  // The first test covers only the common head; the past-day count sits at 188 and needs 190
  // bytes.
  if (len < l.count_at + (l.wide ? 4 : 2)) {
    LogBadCount(type, 0, len);
    return false;
  }
  long long count = l.wide ? QGetI32(body + l.count_at) : QGetI16(body + l.count_at);
  // Computed in 64 bits so that a large count can't overflow. Ten QT_FENSHI records need 208 + 80
  // = 288 bytes.
  if (count < 0 || (long long)l.records_at + count * l.size > len) {
    LogBadCount(type, count, len);
    return false;
  }
  return true;
}

std::vector<BYTE> EmptyReplyOf(const BYTE* body, int len) {
  if (!body || len < QH_SIZE) return {};
  WORD type = QGetU16(body);
  CountLayout l = LayoutOf(type);
  // only the requests a page waits on: one more past day, one older block of bars
  if (type != QT_HIS_FENSHI && type != QT_KLINE) return {};
  // Sized up to the first record; if the reply is shorter, the rest stays zero.
  std::vector<BYTE> head((size_t)l.records_at, 0);
  std::copy(body, body + std::min(len, l.records_at), head.begin());
  if (l.wide)
    QPutU32(head.data() + l.count_at, 0);
  else
    QPutU16(head.data() + l.count_at, 0);
  return head;
}

bool CheckRealTimeCount(const BYTE* body, int len, size_t parsed) {
  if (!body || len < QH_SIZE) return false;
  int count = QGetI16(body + QH_COUNT);
  // Parsing stops at the first record that doesn't fit, so a cut-off list shows up here as a
  // mismatch. Negative counts are caught before the cast, which would make them huge.
  if (count < 0 || (size_t)count != parsed) {
    LogBadCount(QGetU16(body), count, len);
    return false;
  }
  return true;
}

}  // namespace DataParsing
