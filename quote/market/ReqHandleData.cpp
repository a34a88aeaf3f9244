/*
 * Builds outgoing request packets in the buffer that CReqHandleData inherits. The S_ methods reach
 * AllocBody, directly or through BuildHead, which writes the packet head and points m_pBody behind
 * it; the builder then fills the fields of its own type. S_0x8FFE works on finished requests, so
 * these must be built before it is called; it copies their bodies into one compressed packet.
 * SendQuoteReq passes a request on to the connection.
 */
#include "ReqHandleData.h"

#include <ZipFolder.h>
#include <scribex.h>

#include <algorithm>
#include <string>

#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "ZYQuote.h"

CReqHandleData::CReqHandleData(HWND wnd) : m_hWnd(wnd), m_pBody(nullptr) {}

CReqHandleData::~CReqHandleData() = default;

BYTE* CReqHandleData::AllocBody(UINT n) {
  // Cleared before Alloc, so that a failed allocation shows as "no body" and not as a pointer into
  // the old buffer.
  m_pBody = nullptr;
  BYTE* p = Alloc(n + QPACKET_HEAD);
  if (!p) return nullptr;
  memcpy(p, "2010", 4);
  QPutU32(p + 4, n);
  m_pBody = p + QPACKET_HEAD;
  return m_pBody;
}

// Fields that the callers don't set rely on the zero bytes of AllocBody. The count is written only
// when the body is long enough for the whole head.
BYTE* CReqHandleData::BuildHead(WORD type, UINT len, WORD count, BYTE flags) {
  BYTE* b = AllocBody(len);
  if (!b) return nullptr;
  QPutU16(b + QH_TYPE, type);
  b[QH_FLAGS] = flags;
  if (len >= QH_SIZE) QPutU16(b + QH_COUNT, count);
  return b;
}

// A bar's length is the multiplier times the base unit. Type 3 gives base 48 and 6, six steps of
// five minutes, matching the 30 of GetPeriodMinutes. A custom count with unit 0 uses the
// five-minute base when it divides evenly: 10 gives 48 and 2, while 7 gives 192 and 7.
int CReqHandleData::GetPeriodCode(int period, int customUnit, int customCount, int& base) {
  static const int table[][2] = {{192, 1}, {48, 1}, {48, 3}, {48, 6}, {48, 12}, {48, 36}, {16, 1}, {16, 7}, {16, 30}};
  if (period >= 0 && period <= 8) {
    base = table[period][0];
    return table[period][1];
  }
  if (period == 9 && customUnit == 1) {
    base = 16;
    return customCount;
  }
  if (period == 9 && customUnit == 0) {
    if (customCount % 5 != 0) {
      base = 192;
      return customCount;
    }
    base = 48;
    return customCount / 5;
  }
  base = 0;
  return 0;
}

void CReqHandleData::S_0x102(const char* user, const char* password) {
  // The two text fields lie back to back: 20 + 64 = 84 and 84 + 72 = 156, the end of the body. A
  // null text leaves its field zero.
  BYTE* b = BuildHead(QT_LOGIN, LOGIN_BODY, 16, 0x04);
  if (!b) return;
  // Each text up to its field, always with its terminator.
  if (user) memcpy(b + LOGIN_USER_AT, user, strnlen(user, LOGIN_USER_LEN - 1));
  if (password) memcpy(b + LOGIN_PWD_AT, password, strnlen(password, LOGIN_PWD_LEN - 1));
}

void CReqHandleData::S_0x101() { BuildHead(QT_INIT_MARKET, 36, 1, 0x04); }

void CReqHandleData::S_0x902() { BuildHead(QT_AFTER_LOGIN, 28, 0); }

void CReqHandleData::S_0x905() {
  // This body has only four bytes, so it goes around BuildHead, which writes the flags byte
  // whatever the length.
  BYTE* b = AllocBody(4);
  if (b) QPutU16(b, QT_HELLO);
}

void CReqHandleData::S_0x201(const std::vector<st_code_info>& codes) {
  // The count travels in 16 bits, so a longer list is refused whole. The return comes before
  // AllocBody, so a body built earlier stays in place.
  if (codes.empty() || codes.size() > 0xFFFF) return;
  BYTE* b = BuildHead(QT_REALTIME, (UINT)(QH_SIZE + 8 * codes.size()), (WORD)codes.size());
  if (!b) return;
  for (size_t i = 0; i < codes.size(); ++i) codes[i].Write(b + QH_SIZE + 8 * i);
}

// The contract is written twice: once in the head and once as the single record behind it.
void CReqHandleData::BuildCodeReq(WORD type, const st_code_info& code) {
  BYTE* b = BuildHead(type, 28, 1);
  if (!b) return;
  code.Write(b + QH_CODE);
  code.Write(b + QH_SIZE);
}

void CReqHandleData::S_0x301(const st_code_info& code) { BuildCodeReq(QT_FENSHI, code); }
void CReqHandleData::S_0x601(const st_code_info& code) { BuildCodeReq(QT_TICK, code); }
void CReqHandleData::S_0x60B(const st_code_info& code) { BuildCodeReq(QT_MINUTE_VALUE, code); }

void CReqHandleData::S_0x304(const st_code_info& code, int param) {
  BYTE* b = BuildHead(QT_HIS_FENSHI, 44, 2);
  if (!b) return;
  // The code fills bytes 20 to 27 and param 28 to 31; the last twelve bytes stay zero.
  code.Write(b + 20);
  QPutU32(b + 28, (UINT)param);
}

void CReqHandleData::S_0x603(const st_code_info& code, WORD lastTicks) {
  BYTE* b = BuildHead(QT_LAST_TICK, 36, 1);
  if (!b) return;
  code.Write(b + 20);
  QPutU16(b + 28, lastTicks);
}

void CReqHandleData::S_0x402(const st_code_info& code, int period, int beginPos, WORD count, int customUnit,
                             int customCount) {
  std::string codeText = code.GetCode();
  SXL_LOG("sys", 4, "请求K线数据0x402,类型:%d,合约代码:%s,请求起始位置:%d,请求数量:%d", period, codeText.c_str(),
          beginPos, (int)count);
  int base = 0;
  int mult = GetPeriodCode(period, customUnit, customCount, base);
  BYTE* b = BuildHead(QT_KLINE, 44, 2);
  if (!b) return;
  short periodNum = (short)mult;
  // size is the end position of the block and day its length in base units. Type 2 from position
  // 100 with count 200 has multiplier 3, so size is 300 and day 600.
  WORD size = (WORD)(beginPos + count);
  WORD day = (WORD)(count * mult);
  short cPeriod = (short)base;
  QPutU16(b + 20, (WORD)periodNum);
  QPutU16(b + 22, size);
  QPutU32(b + 24, (UINT)beginPos);
  QPutU16(b + 28, day);
  QPutU16(b + 30, (WORD)cPeriod);
  code.Write(b + 32);
  SXL_LOG("sys", 4, "请求报文内容,m_nPeriodNum=%d,m_lBeginPosition=%d,m_nDay=%d,m_cPeriod=%d,m_nSize=%d",
          (int)periodNum, beginPos, (int)day, (int)cPeriod, (int)size);
}

void CReqHandleData::BuildSubscription(WORD type, const std::vector<st_code_info>& codes) {
  // Unlike S_0x201, a list too long for the 16-bit count is cut, not refused.
  size_t n = std::min<size_t>(codes.size(), 0xFFFF);
  BYTE* b = BuildHead(type, (UINT)(QH_SIZE + 8 * std::max<size_t>(n, 1)), (WORD)n);
  if (!b) return;
  for (size_t i = 0; i < n; ++i) codes[i].Write(b + QH_SIZE + 8 * i);
}

namespace {
void LogSubscription(const char* what, const std::vector<st_code_info>& codes) {
  // Checked first so that the code list is not joined when this level is off.
  if (!sxl_enabled("quote", 4)) return;
  std::string list;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i) list += ",";
    list += codes[i].GetCode();
  }
  sxl_write("quote", 4, "%s,数量:%d,合约:%s", what, (int)codes.size(), list.c_str());
}
}  // namespace

void CReqHandleData::S_0xA01() {
  std::vector<st_code_info> codes;
  // The codes are copied at the time of the call; a later change of the route needs a new request.
  GetPushWndRoute(QT_PUSH)->GetAllCodes(codes);
  LogSubscription("主推行情订阅", codes);
  BuildSubscription(QT_PUSH, codes);
}

void CReqHandleData::S_0xA02() {
  std::vector<st_code_info> codes;
  GetPushWndRoute(QT_SHORT_PUSH)->GetAllCodes(codes);
  LogSubscription("精简主推行情订阅", codes);
  BuildSubscription(QT_SHORT_PUSH, codes);
}

void CReqHandleData::S_0xA01Empty() { BuildSubscription(QT_PUSH, {}); }
void CReqHandleData::S_0xA02Empty() { BuildSubscription(QT_SHORT_PUSH, {}); }

void CReqHandleData::S_0x8FFE(const std::vector<CReqHandleData*>& reqs) {
  // Cleared first, so that every early return leaves no body; it also makes this object skip
  // itself if it is in reqs.
  m_pBody = nullptr;
  std::vector<const CReqHandleData*> parts;
  size_t total = 18;
  for (const CReqHandleData* r : reqs) {
    // The length table holds 16-bit entries, so a longer body can't take part.
    if (!r || !r->HasReqData() || r->GetReqLen() > 0xFFFF) continue;
    parts.push_back(r);
    total += 2 + r->GetReqLen();
  }
  if (parts.empty() || parts.size() > 0xFFFF) return;

  std::string work(total, '\0');
  BYTE* w = (BYTE*)work.data();
  QPutU16(w, QT_COMBINED);
  QPutU16(w + 16, (WORD)parts.size());
  // The bodies start behind the length table. Bodies of 28 and 44 bytes start at 22 and 50, and
  // the total is 94.
  size_t at = 18 + 2 * parts.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    UINT len = parts[i]->GetReqLen();
    QPutU16(w + 18 + 2 * i, (WORD)len);
    memcpy(w + at, parts[i]->GetReqData(), len);
    at += len;
  }
  if (sxl_enabled("quote", 3)) {
    std::string text = "请求报文组包,";
    char item[48];
    for (size_t i = 0; i < parts.size(); ++i) {
      const BYTE* b = parts[i]->GetReqData();
      snprintf(item, sizeof item, "%s0x%X[key:%X]", i ? "," : "", (unsigned)QGetU16(b), QGetU32(b + QH_KEY));
      text += item;
    }
    sxl_write("quote", 3, "%s", text.c_str());
  }

  unsigned long bound = ZYNS::GetZipSize((unsigned long)total);
  // Zip writes straight into the packet, so room for the largest result is allocated beforehand.
  // The body keeps that length; the real compressed length is the value stored at offset 4, which
  // the reader has to use.
  BYTE* b = AllocBody((UINT)bound + 12);
  if (!b) return;
  unsigned long zipped = bound;
  if (!ZYNS::Zip(w, (unsigned long)total, b + 12, &zipped)) {
    SXL_LOG("quote", 1, "请求报文压缩失败,长度:%d", (int)total);
    // The buffer and m_pBody must go together, or HasReqData would report a freed body.
    Free();
    m_pBody = nullptr;
    return;
  }
  QPutU16(b, QT_COMPRESSED);
  QPutU32(b + 4, (UINT)zipped);
  QPutU32(b + 8, (UINT)total);
}

int SendQuoteReq(CReqHandleData* req, int send, UINT value) {
  CQuoteComm* comm = GetQuoteComm();
  return comm ? comm->SendReq(req, send, value) : 0;
}
