// Request builders byte for byte, period codes, and the combined compressed request.
#include <ZipFolder.h>
#include <scribex.h>

#include "comm_util.h"

using namespace qtest;

namespace {

std::string packet_hex(const CReqHandleData& r) { return hex(r.GetBuf(), r.GetBufSize()); }

std::string zeros(size_t n) { return std::string(2 * n, '0'); }

const st_code_info kAu = code_of(0x6100, "AU9999");
const std::string kAuHex = "0061415539393939";

}  // namespace

TEST(QuoteBuild, BuildersByteForByte) {
  struct Case {
    const char* name;
    std::function<void(CReqHandleData&)> build;
    std::string expect;
  } cases[] = {
      {"heartbeat", [](CReqHandleData& r) { r.S_0x905(); }, "32303130040000000509" "0000"},
      {"realtime one code",
       [](CReqHandleData& r) { r.S_0x201({kAu}); },
       "323031301c000000" "0102" "0000" "00000000" + zeros(8) + "0100" "0000" + kAuHex},
      {"markets", [](CReqHandleData& r) { r.S_0x101(); },
       "3230313024000000" "0101" "0004" + zeros(12) + "0100" "0000" + zeros(16)},
      {"post-login", [](CReqHandleData& r) { r.S_0x902(); }, "323031301c000000" "0209" + zeros(26)},
      {"time-share", [](CReqHandleData& r) { r.S_0x301(kAu); },
       "323031301c000000" "0103" + zeros(6) + kAuHex + "0100" "0000" + kAuHex},
      {"ticks", [](CReqHandleData& r) { r.S_0x601(kAu); },
       "323031301c000000" "0106" + zeros(6) + kAuHex + "0100" "0000" + kAuHex},
      {"minute values", [](CReqHandleData& r) { r.S_0x60B(kAu); },
       "323031301c000000" "0b06" + zeros(6) + kAuHex + "0100" "0000" + kAuHex},
      {"past day", [](CReqHandleData& r) { r.S_0x304(kAu, 20261216); },
       "323031302c000000" "0403" + zeros(14) + "0200" "0000" + kAuHex + "60293501" + zeros(12)},
      {"latest ticks", [](CReqHandleData& r) { r.S_0x603(kAu, 11); },
       "3230313024000000" "0306" + zeros(14) + "0100" "0000" + kAuHex + "0b00" + zeros(6)},
      {"empty push subscription", [](CReqHandleData& r) { r.S_0xA01Empty(); },
       "323031301c000000" "010a" + zeros(26)},
      {"empty short subscription", [](CReqHandleData& r) { r.S_0xA02Empty(); },
       "323031301c000000" "020a" + zeros(26)},
      // period type 9 in minutes with 10: base 48, multiplier 2; begin 5, 100 bars
      {"K-line custom 10 minutes", [](CReqHandleData& r) { r.S_0x402(kAu, 9, 5, 100, 0, 10); },
       "323031302c000000" "0204" + zeros(14) + "0200" "0000" "0200" "6900" "05000000" "c800" "3000" + kAuHex +
           zeros(4)},
      {"K-line custom 7 minutes", [](CReqHandleData& r) { r.S_0x402(kAu, 9, 0, 10, 0, 7); },
       "323031302c000000" "0204" + zeros(14) + "0200" "0000" "0700" "0a00" "00000000" "4600" "c000" + kAuHex +
           zeros(4)},
      {"K-line custom 3 days", [](CReqHandleData& r) { r.S_0x402(kAu, 9, 0, 10, 1, 3); },
       "323031302c000000" "0204" + zeros(14) + "0200" "0000" "0300" "0a00" "00000000" "1e00" "1000" + kAuHex +
           zeros(4)},
      {"K-line bad type", [](CReqHandleData& r) { r.S_0x402(kAu, 12, 0, 10, 0, 0); },
       "323031302c000000" "0204" + zeros(14) + "0200" "0000" "0000" "0a00" "00000000" "0000" "0000" + kAuHex +
           zeros(4)},
  };
  for (auto& c : cases) {
    CReqHandleData r(nullptr);
    c.build(r);
    ASSERT_TRUE(r.HasReqData()) << c.name;
    EXPECT_EQ(packet_hex(r), c.expect) << c.name;
  }
}

TEST(QuoteBuild, LoginFieldsAndTextsCutToTheirFields) {
  CReqHandleData r(nullptr);
  r.S_0x102("0123456789ABCDEF", kPassword);
  ASSERT_EQ(r.GetReqLen(), 156u);
  const BYTE* b = r.GetReqData();
  EXPECT_EQ(QGetU16(b), 0x0102);
  EXPECT_EQ(b[3], 0x04);
  EXPECT_EQ(QGetU16(b + 16), 16);
  EXPECT_STREQ((const char*)b + 20, "0123456789ABCDEF");
  EXPECT_STREQ((const char*)b + 84, kPassword);
  EXPECT_EQ(std::string((const char*)b + 84 + 32, 40), std::string(40, '\0'));

  // longer texts keep room for their terminators: 63 and 71 characters
  std::string user(100, 'u'), pwd(100, 'p');
  r.S_0x102(user.c_str(), pwd.c_str());
  b = r.GetReqData();
  EXPECT_EQ(strlen((const char*)b + 20), 63u);
  EXPECT_EQ(b[83], 0);
  EXPECT_EQ(strnlen((const char*)b + 84, 72), 71u);
}

TEST(QuoteBuild, EmptyRealtimeListBuildsNothing) {
  CReqHandleData r(nullptr);
  r.S_0x201({});
  EXPECT_FALSE(r.HasReqData());
  EXPECT_EQ(r.GetReqData(), nullptr);
}

TEST(QuoteBuild, PeriodCodes) {
  struct Case {
    int period, unit, count, base, mult;
  } cases[] = {
      {0, 0, 0, 192, 1}, {1, 0, 0, 48, 1},  {2, 0, 0, 48, 3},  {3, 0, 0, 48, 6},   {4, 0, 0, 48, 12},
      {5, 0, 0, 48, 36}, {6, 0, 0, 16, 1},  {7, 0, 0, 16, 7},  {8, 0, 0, 16, 30},  {9, 1, 4, 16, 4},
      {9, 0, 10, 48, 2}, {9, 0, 7, 192, 7}, {9, 2, 10, 0, 0},  {10, 0, 5, 0, 0},   {-1, 0, 0, 0, 0},
  };
  for (auto& c : cases) {
    int base = -5;
    EXPECT_EQ(CReqHandleData::GetPeriodCode(c.period, c.unit, c.count, base), c.mult) << c.period << "/" << c.unit;
    EXPECT_EQ(base, c.base) << c.period << "/" << c.unit;
  }
}

TEST(QuoteBuild, SubscriptionsListTheRoute) {
  HWND w = make_requester();
  st_code_info b = code_of(0x6100, "AG9999");
  GetPushWndRoute(QT_PUSH)->Subscribe(kAu, w);
  GetPushWndRoute(QT_PUSH)->Subscribe(b, w);
  CReqHandleData r(nullptr);
  sxl::Capture cap;
  r.S_0xA01();
  EXPECT_EQ(packet_hex(r), "3230313024000000" "010a" + zeros(14) + "0200" "0000" "0061414739393939" + kAuHex);
  EXPECT_EQ(cap.count("主推行情订阅,数量:2,合约:AG9999,AU9999", "quote"), 1);
  r.S_0xA02();  // the short route is empty: one empty slot
  EXPECT_EQ(packet_hex(r), "323031301c000000" "020a" + zeros(26));
  GetPushWndRoute(QT_PUSH)->Unsubscribe("AU9999", w);
  GetPushWndRoute(QT_PUSH)->Unsubscribe("AG9999", w);
  DestroyWindow(w);
}

TEST(QuoteBuild, CombinedRequestJoinsTheBuiltBodiesAndCompresses) {
  CReqHandleData a(nullptr), never(nullptr), c(nullptr), out(nullptr);
  a.S_0x201({kAu});
  c.S_0x301(kAu);
  a.GetReqData()[2] = 7;  // as numbering left them
  QPutU32(a.GetReqData() + 4, 0xA1);
  c.GetReqData()[2] = 8;
  QPutU32(c.GetReqData() + 4, 0xC3);
  sxl::Capture cap;
  out.S_0x8FFE({&a, &never, &c});
  ASSERT_TRUE(out.HasReqData());
  EXPECT_EQ(cap.count("请求报文组包,0x201[key:A1],0x301[key:C3]", "quote"), 1);

  const BYTE* b = out.GetReqData();
  UINT zipped = QGetU32(b + 4), plain = QGetU32(b + 8);
  EXPECT_EQ(QGetU16(b), 0x8001);
  EXPECT_EQ(QGetU16(b + 2), 0);
  EXPECT_EQ(plain, 18u + 2 * 2 + 28 + 28);
  EXPECT_EQ(out.GetReqLen(), ZYNS::GetZipSize(plain) + 12);
  EXPECT_LE(zipped, out.GetReqLen() - 12);
  for (UINT i = 12 + zipped; i < out.GetReqLen(); ++i) ASSERT_EQ(b[i], 0) << "padding at " << i;

  std::string work(plain, '\0');
  unsigned long n = plain;
  ASSERT_TRUE(ZYNS::UnZip(b + 12, zipped, work.data(), &n));
  const BYTE* w = (const BYTE*)work.data();
  EXPECT_EQ(QGetU16(w), 0x8FFE);
  EXPECT_EQ(QGetU16(w + 16), 2);
  EXPECT_EQ(QGetU16(w + 18), 28);
  EXPECT_EQ(QGetU16(w + 20), 28);
  EXPECT_EQ(hex(w + 22, 28), hex(a.GetReqData(), 28));
  EXPECT_EQ(hex(w + 50, 28), hex(c.GetReqData(), 28));

  CReqHandleData none(nullptr);
  none.S_0x8FFE({&never});
  EXPECT_FALSE(none.HasReqData());
}

TEST(QuoteBuild, CodesCompareIgnoringCase) {
  EXPECT_TRUE(code_of(0x6100, "au9999") == kAu);
  EXPECT_FALSE(code_of(0x6300, "AU9999") == kAu);
  EXPECT_FALSE(code_of(0x6100, "AU999") == kAu);
  EXPECT_EQ(code_of(0x6100, "AUTD").GetCode(), "AUTD");
  EXPECT_TRUE(code_of(0x6100, "").IsEmpty());
  EXPECT_TRUE(code_of(0, "AU").IsEmpty());
}

TEST(QuoteBuild, CategoriesAndRecordLengthByKind) {
  struct Case {
    WORD market;
    int category;
    int length;
  } cases[] = {
      {0x6100, 1, 144}, {0x6F00, 1, 144}, {0x6300, 2, 144}, {0x63FF, 2, 144}, {0x8100, 3, 56},
      {0x5100, 4, 144}, {0x7100, 0, 32},  {0x0001, 0, 32},
  };
  for (auto& c : cases) {
    EXPECT_EQ(GetMarketCategory(c.market), c.category) << std::hex << c.market;
    std::string r = realtime_record(c.market, "X1");
    EXPECT_EQ((int)r.size(), c.length) << std::hex << c.market;
    EXPECT_TRUE(CStockKind(code_of(c.market, "X1")).IsCategory(c.category));
    EXPECT_TRUE(CStockKind(code_of(c.market, "X1")).IsChildType(0));
  }
  BYTE empty[8] = {0x00, 0x61};
  EXPECT_EQ(DataParsing::GetRealTimeDataLen(empty), 0);
  EXPECT_EQ(DataParsing::GetRealTimeDataLen(nullptr), 0);
}
