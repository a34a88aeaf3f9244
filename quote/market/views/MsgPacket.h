// Logged quote packets as the packet viewer holds them: hex text helpers, the packet's
// bytes decoded from its hex text, its log entry, and the joining and decompression of a
// compressed message spread over several packets.
#pragma once
#include <Buffer.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ZYQuoteDef.h"

// Two upper-case hex digits per byte, no separators.
ZYQUOTE_API std::string HexOfBuffer(const BYTE* data, size_t len);
// "0x%X" of the value (0xA01 for 0x0A01).
ZYQUOTE_API std::string HexOfValue(WORD value);
// More than 7 characters and the first 8 are "32303130" (the head flag "2010").
ZYQUOTE_API bool HasHeadFlag(const std::string& text);
ZYQUOTE_API int GetHeadSize();
// 0 for a text shorter than 16 characters; -1 without the head flag; else hex characters
// 8 to 15 as a little-endian 32-bit length.
ZYQUOTE_API int ParseHeadLength(const std::string& text);
// "32303130" followed by the length's four bytes, least significant first.
ZYQUOTE_API std::string MakeHeadHex(int length);

// The log entry of a packet: its header up to and including the first "]", the direction
// text after it up to the next "[", and the body length of the packet's head.
struct ZYQUOTE_API st_msg_log_info {
  std::string strHeader;
  std::string strDirection;
  int nBodyLen = 0;
};

// One packet's bytes (empty until decoded), its body (8 bytes in; null until decoded or when
// the packet has no body) and its hex text.
class ZYQUOTE_API CDataBufEx : public ZYNS::CBuffer {
 public:
  CDataBufEx() = default;
  ~CDataBufEx() override = default;

  // True when decoded (at once when it already was); false for an empty or odd-length text.
  bool Decode();
  bool IsDecoded() const { return GetBuf() != nullptr; }
  // Decoded: the body's first 16-bit value (0xFFFF without one). Not decoded: hex characters
  // 16-19 as low and high byte, 0xFFFF for a text shorter than 20 characters.
  WORD GetMsgType() const;
  UINT GetBodySize() const { return GetBufSize() > 8 ? GetBufSize() - 8 : 0; }
  const BYTE* GetBody() const { return m_pBody; }

  std::string m_strHex;

 private:
  const BYTE* m_pBody = nullptr;
};

class ZYQUOTE_API CMsgPacket : public CDataBufEx {
 public:
  st_msg_log_info m_info;
};

// Joins a compressed message (first packet of type 0x8001, its continuation packets after it)
// and decompresses it into out (its uncompressed length). False for another first type,
// lengths not above 0 or failed decompression.
ZYQUOTE_API bool JoinAndUnzip(const std::vector<CMsgPacket*>& packets, ZYNS::CBuffer& out);
