// The quote protocol's shared pieces: little-endian field access, message types, the
// 8-byte contract code, contract kinds, sub-message views and the counted array.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ZYQuoteDef.h"

// ---- field access: every wire field is read and written with its width, little-endian ----
inline WORD QGetU16(const BYTE* p) { return (WORD)(p[0] | p[1] << 8); }
inline short QGetI16(const BYTE* p) { return (short)QGetU16(p); }
inline UINT QGetU32(const BYTE* p) { return (UINT)p[0] | (UINT)p[1] << 8 | (UINT)p[2] << 16 | (UINT)p[3] << 24; }
inline int QGetI32(const BYTE* p) { return (int)QGetU32(p); }
inline void QPutU16(BYTE* p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}
inline void QPutU32(BYTE* p, UINT v) {
  for (int i = 0; i < 4; ++i) p[i] = (BYTE)(v >> (8 * i));
}

// Message types of the quote protocol.
enum : WORD {
  QT_LOGIN = 0x0102,
  QT_INIT_MARKET = 0x0101,
  QT_INIT_ONE_MARKET = 0x0105,
  QT_AFTER_LOGIN = 0x0902,
  QT_HELLO = 0x0905,
  QT_REALTIME = 0x0201,
  QT_FENSHI = 0x0301,
  QT_HIS_FENSHI = 0x0304,
  QT_KLINE = 0x0402,
  QT_TICK = 0x0601,
  QT_LAST_TICK = 0x0603,
  QT_MINUTE_VALUE = 0x060B,
  QT_PUSH = 0x0A01,
  QT_SHORT_PUSH = 0x0A02,
  QT_KLINE_NODATA = 0x0206,
  QT_KLINE_POS = 0x020C,
  QT_KLINE_FAIL = 0x0D03,
  QT_COMBINED = 0x8FFE,
  QT_COMPRESSED = 0x8001,
};

// Body head offsets.
constexpr int QH_TYPE = 0;
constexpr int QH_INDEX = 2;
constexpr int QH_FLAGS = 3;
constexpr int QH_KEY = 4;
constexpr int QH_CODE = 8;
constexpr int QH_COUNT = 16;
constexpr int QH_SIZE = 20;  // the body head
constexpr int QPACKET_HEAD = 8;

// Contract code: u16 market type and six ASCII characters, NUL-padded (8 bytes on the wire).
struct ZYQUOTE_API st_code_info {
  WORD wMarket = 0;
  char szCode[6] = {};

  enum { SIZE = 8 };
  static st_code_info Read(const BYTE* p);
  void Write(BYTE* p) const;
  // The six characters up to the first NUL.
  std::string GetCode() const;
  bool IsEmpty() const { return wMarket == 0 || szCode[0] == 0; }
  // Equal market types and the six characters equal ignoring letter case.
  bool operator==(const st_code_info& o) const;
};

// A code string of at most six characters packed big-endian into an integer, so that the
// integers sort as the strings do; false for a longer string or one holding a NUL.
inline bool QCodeKey(const char* s, size_t n, uint64_t& key) {
  if (n > 6) return false;
  key = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (i < n && s[i] == 0) return false;
    key = key << 8 | (i < n ? (BYTE)s[i] : 0);
  }
  return true;
}
inline bool QCodeKey(const std::string& s, uint64_t& key) { return QCodeKey(s.data(), s.size(), key); }

// Category of a market type: 0x6xxx but 0x63xx 1, 0x63xx 2, 0x8xxx 3, 0x5xxx 4, else 0.
ZYQUOTE_API int GetMarketCategory(WORD market);

// Contract kind: category in the upper four bits, child type (1 to 3, category 1 only) in
// the lower four.
class ZYQUOTE_API CStockKind {
 public:
  explicit CStockKind(const st_code_info& code);
  bool IsCategory(int category) const { return (m_kind >> 4) == category; }
  bool IsChildType(int child) const { return (m_kind & 0x0F) == child; }
  BYTE GetKind() const { return m_kind; }

 private:
  BYTE m_kind;
};

// {pointer, length} of one sub-message or record inside a received payload.
struct ASK_DATA_EX {
  BYTE* pData = nullptr;
  int nLen = 0;
};

// Counted array: a count and a block of that many default-constructed elements.
template <class T>
class CBufArray {
 public:
  CBufArray() = default;
  ~CBufArray() { Free(); }
  CBufArray(const CBufArray&) = delete;
  CBufArray& operator=(const CBufArray&) = delete;

  // Frees the old block and allocates n elements; false (and empty) when n is 0.
  bool Alloc(UINT n) {
    Free();
    if (n == 0) return false;
    m_pData = new T[n]();
    m_nCount = n;
    return true;
  }
  void Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nCount = 0;
  }
  UINT GetCount() const { return m_nCount; }
  T& GetAt(UINT i) { return m_pData[i]; }
  const T& GetAt(UINT i) const { return m_pData[i]; }
  T* GetData() { return m_pData; }

 private:
  T* m_pData = nullptr;
  UINT m_nCount = 0;
};
