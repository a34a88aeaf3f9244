/*
 * Converts packets between hex text and bytes. A packet is an 8-byte head, the flag "2010" and a
 * body length, followed by the body. CDataBufEx holds the hex text and decodes it on demand;
 * JoinAndUnzip then puts a compressed message back together from several packets.
 */
#include "MsgPacket.h"

#include <TextHelper.h>

#include <algorithm>
#include <cstring>

#include "QuoteStruct.h"
#include "RspHandleData.h"

namespace {
const char kHeadFlagHex[] = "32303130";  // "2010"
}

std::string HexOfBuffer(const BYTE* data, size_t len) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  if (!data) return s;
  s.resize(len * 2);
  for (size_t i = 0; i < len; ++i) {
    s[2 * i] = digits[data[i] >> 4];
    s[2 * i + 1] = digits[data[i] & 15];
  }
  return s;
}

std::string HexOfValue(WORD value) { return ZYNS::HexString(value).GetString(); }

bool HasHeadFlag(const std::string& text) { return text.size() > 7 && text.compare(0, 8, kHeadFlagHex) == 0; }

int GetHeadSize() { return QPACKET_HEAD; }

int ParseHeadLength(const std::string& text) {
  if (text.size() < 16) return 0;
  if (!HasHeadFlag(text)) return -1;
  UINT v = 0;
  // The lowest byte comes first: "2C010000" gives 0x2C + 0x01 * 256 = 300. A value above INT_MAX
  // turns negative, which SplitPackets treats as unusable.
  for (int i = 0; i < 4; ++i) v |= (ZYNS::StringToHex(text.substr(8 + 2 * i, 2).c_str()) & 0xFF) << (8 * i);
  return (int)v;
}

std::string MakeHeadHex(int length) {
  BYTE b[4];
  QPutU32(b, (UINT)length);
  return kHeadFlagHex + HexOfBuffer(b, 4);
}

bool CDataBufEx::Decode() {
  // Repeated calls are cheap, so callers decode whenever they need the bytes.
  if (IsDecoded()) return true;
  if (m_strHex.empty() || m_strHex.size() % 2) return false;
  size_t n = m_strHex.size() / 2;
  BYTE* p = AllocUninit((UINT)n);
  if (!p) return false;
  char piece[3] = {};
  for (size_t i = 0; i < n; ++i) {
    piece[0] = m_strHex[2 * i];
    piece[1] = m_strHex[2 * i + 1];
    p[i] = (BYTE)ZYNS::StringToHex(piece);
  }
  // The body pointer refers into the decoded buffer and is null when nothing follows the head.
  m_pBody = n > 8 ? p + 8 : nullptr;
  return true;
}

WORD CDataBufEx::GetMsgType() const {
  if (IsDecoded()) return GetBodySize() >= 2 ? QGetU16(m_pBody) : 0xFFFF;
  // The type follows the 16 head characters, so 20 are needed; 0xFFFF stands for no type.
  if (m_strHex.size() < 20) return 0xFFFF;
  UINT lo = ZYNS::StringToHex(m_strHex.substr(16, 2).c_str()) & 0xFF;
  UINT hi = ZYNS::StringToHex(m_strHex.substr(18, 2).c_str()) & 0xFF;
  return (WORD)(lo | hi << 8);
}

bool JoinAndUnzip(const std::vector<CMsgPacket*>& packets, ZYNS::CBuffer& out) {
  if (packets.empty() || !packets[0] || !packets[0]->Decode()) return false;
  CMsgPacket* first = packets[0];
  if (first->GetMsgType() != QT_COMPRESSED || first->GetBodySize() < 12) return false;
  const BYTE* body = first->GetBody();
  int zipped = QGetI32(body + 4), plain = QGetI32(body + 8);
  // Checked before the casts to size_t below, where a negative size would become huge.
  if (zipped <= 0 || (UINT)zipped > CRspHandleData::GetMaxPayload()) return false;
  // The compressed bytes only: a request's body is longer than its compressed data.
  std::vector<BYTE> work(body + 12, body + 12 + std::min<size_t>(first->GetBodySize() - 12, (size_t)zipped));
  for (size_t i = 1; i < packets.size() && work.size() < (size_t)zipped; ++i) {
    CMsgPacket* p = packets[i];
    if (!p || !p->Decode() || !p->GetBody()) continue;
    // With 1000 compressed bytes expected and 600 taken from the first packet, at most 400 are
    // taken here.
    size_t take = std::min<size_t>(p->GetBodySize(), (size_t)zipped - work.size());
    work.insert(work.end(), p->GetBody(), p->GetBody() + take);
  }
  return CRspHandleData::Unzip(work.data(), (UINT)work.size(), (UINT)plain, out);
}
