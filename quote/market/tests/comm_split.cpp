// Splitting received packets, the reply count checks, realtime lists, the tick conversion,
// the push routes and the realtime store.
#include <ZipFolder.h>
#include <scribex.h>

#include "comm_util.h"

using namespace qtest;

namespace {

// Builds a compressed body: a 12-byte head with type 0x8001 at 0, the compressed length at 4 and
// the uncompressed length at 8, then the zlib data. zlen_delta and ulen falsify only the stored
// lengths, so the data itself stays intact unless corrupt is set. A ulen of 0 means the real size,
// so a stored uncompressed length of zero can't be asked for.
std::string zip_body(const std::string& payload, int zlen_delta = 0, UINT ulen = 0, bool corrupt = false) {
  unsigned long bound = ZYNS::GetZipSize((unsigned long)payload.size());
  std::string z(bound, '\0');
  // n goes in as the buffer's capacity and comes back as the bytes written; without the resize
  // below, the bound's unused tail would count as body and the stored length would no longer
  // match.
  unsigned long n = bound;
  EXPECT_TRUE(ZYNS::Zip(payload.data(), (unsigned long)payload.size(), z.data(), &n));
  z.resize(n);
  // Bytes are flipped in place, so both stored lengths still agree with the data and only
  // decompression itself can fail.
  if (corrupt) z[z.size() / 2] ^= 0x5A, z[2] ^= 0x33;
  std::string b(12, '\0');
  QPutU16((BYTE*)&b[0], 0x8001);
  // The delta is added as a signed number. In the zero-length case it is -(n + 12) + 12 = -n,
  // which stores exactly 0.
  QPutU32((BYTE*)&b[4], (UINT)((int)n + zlen_delta));
  QPutU32((BYTE*)&b[8], ulen ? ulen : (UINT)payload.size());
  return b + z;
}

// A combined body (0x8FFE) with the given inner bodies and, optionally, wrong lengths.
std::string combined(const std::vector<std::string>& inner, std::vector<int> lens = {}) {
  // Layout: type at 0, number of inner bodies at 16, from 18 on one 16-bit length per body, and
  // then the bodies back to back.
  std::string b(18, '\0');
  QPutU16((BYTE*)&b[0], 0x8FFE);
  QPutU16((BYTE*)&b[16], (WORD)inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    std::string l(2, '\0');
    // lens overrides by position, and entries beyond its end use the true size. {20, 400} keeps
    // the first length right and makes the second claim more than the 208 bytes of kB.
    QPutU16((BYTE*)&l[0], (WORD)(i < lens.size() ? lens[i] : (int)inner[i].size()));
    b += l;
  }
  for (auto& s : inner) b += s;
  return b;
}

// Runs data through CRspHandleData and returns a copy of each sub-message, so the result doesn't
// depend on buf or rsp, which end with this call. Without withHead the bytes go in bare, with no
// packet head in front.
std::vector<std::string> split(const std::string& data, bool withHead = true) {
  ZYNS::COMM_BUF buf;
  if (withHead)
    make_packet(buf, data);
  else {
    buf.Alloc((UINT)data.size());
    memcpy(buf.GetBuf(), data.data(), data.size());
  }
  CRspHandleData rsp{st_packet_view(buf)};
  std::vector<std::string> out;
  for (int i = 0; i < rsp.GetCount(); ++i) {
    ASK_DATA_EX m = rsp.GetAt(i);
    out.push_back(std::string((const char*)m.pData, m.nLen));
  }
  // One past the last index must give a null pData; this is checked for every input that passes
  // through here.
  EXPECT_EQ(rsp.GetAt(rsp.GetCount()).pData, nullptr);
  return out;
}

const std::string kA = body(0x0201, 3, 0);
// 188 is the size of the realtime part that a 0x0301 reply must carry, as the time-share rows of
// ReplyCountTable show.
const std::string kB = body(0x0301, 4, 0, std::string(188, '\x01'));
// A combined body is split only when it stands behind these 8 bytes; at offset 0 it comes out as
// one message.
const std::string kInnerHead(8, '\0');

}  // namespace

// Damaged input must cost no more than the damaged part: a bad inner body is skipped, an overrun
// keeps what came before it, and a compressed body that can't be unpacked gives no messages and
// exactly one logged error.
TEST(QuoteSplit, PacketsIntoSubMessages) {
  std::string one(1, '\x07');
  // 40000 fits the unsigned 16-bit length but is above 32767, so a signed read of the table would
  // turn it negative and lose this body and kA after it.
  std::string big(40000, '\x02');
  QPutU16((BYTE*)&big[0], 0x0402);
  struct Case {
    const char* name;
    std::string data;
    bool head;
    std::vector<std::string> expect;
    int sysErrors;  // "解压缩数据失败"
  } cases[] = {
      {"plain", kA, true, {kA}, 0},
      {"compressed", zip_body(kB), true, {kB}, 0},
      {"combined behind an inner head", kInnerHead + combined({kA, kB}), true, {kA, kB}, 0},
      {"compressed combined", zip_body(kInnerHead + combined({kA, kB})), true, {kA, kB}, 0},
      {"combined at offset 0 kept whole", combined({kA, kB}), true, {combined({kA, kB})}, 0},
      {"length-1 inner body skipped", kInnerHead + combined({one, kB}), true, {kB}, 0},
      {"zero-type inner body skipped", kInnerHead + combined({std::string(20, '\0'), kA}), true, {kA}, 0},
      {"overrun stops the split", kInnerHead + combined({kA, kB}, {20, 400}), true, {kA}, 0},
      {"inner body of 32 KB or more", kInnerHead + combined({big, kA}), true, {big, kA}, 0},
      {"length table past the buffer", kInnerHead + std::string("\xfe\x8f", 2) + std::string(14, '\0') +
                                           std::string("\xff\x7f", 2), true, {}, 0},
      {"bare body", kA, false, {kA}, 0},
      {"type 0", std::string(20, '\0'), true, {}, 0},
      {"zero compressed length", zip_body(kB, -1 * (int)zip_body(kB).size() + 12), true, {}, 1},
      {"compressed length past the body", zip_body(kB, 5), true, {}, 1},
      {"broken zlib", zip_body(kB, 0, 0, true), true, {}, 1},
      {"uncompressed length over the cap", zip_body(kB, 0, 17u * 1024 * 1024), true, {}, 1},
      {"wrong uncompressed length", zip_body(kB, 0, (UINT)kB.size() + 10), true, {}, 1},
  };
  for (auto& c : cases) {
    // A fresh capture for each case keeps errors logged by one row out of the next row's count.
    sxl::Capture cap;
    EXPECT_EQ(split(c.data, c.head), c.expect) << c.name;
    EXPECT_EQ(cap.count("解压缩数据失败", "sys"), c.sysErrors) << c.name;
  }
}

TEST(QuoteSplit, ShortBuffersGiveNothing) {
  ZYNS::COMM_BUF empty;
  CRspHandleData a{st_packet_view(empty)};
  EXPECT_EQ(a.GetCount(), 0);
  // The marker and a zero length with no body behind them are not accepted as a head. The size is
  // passed explicitly because the text contains zero bytes.
  st_packet_view headOnly((const BYTE*)"2010\0\0\0\0", 8);
  EXPECT_FALSE(headOnly.bHasHead);
  EXPECT_EQ(headOnly.nLen, 0u);
  CRspHandleData b{headOnly};
  EXPECT_EQ(b.GetCount(), 0);
  // A single byte is too short even for the 16-bit type.
  EXPECT_EQ(split("\x01", false).size(), 0u);
}

// Pairs of rows pin the record sizes at their edge: two K-lines need 64 bytes, so a count of 3 is
// refused. The count 0x10001 would pass as 1 with its 32 bytes if only the low 16 bits were read.
// For 0x020C the 77 is a position, so no records have to follow.
TEST(QuoteSplit, ReplyCountTable) {
  struct Case {
    const char* name;
    std::string body;
    bool fits;
  } cases[] = {
      {"short push fits", body(0x0A02, 0, 2, std::string(64, '\x01')), true},
      {"short push one record short", body(0x0A02, 0, 3, std::string(64, '\x01')), false},
      {"short push negative", body(0x0A02, 0, -1), false},
      {"time-share fits", body(0x0301, 1, 2, std::string(188 + 16, '\0')), true},
      {"time-share short", body(0x0301, 1, 2, std::string(188 + 15, '\0')), false},
      {"time-share without its realtime part", body(0x0301, 1, 0, std::string(100, '\0')), false},
      {"past day fits", [] {
         std::string b = body(0x0304, 1, 0, std::string(172 + 40, '\0'));
         // This type has its count at 188, behind the 172-byte part, not in the common head, which
         // is why body gets 0 and the 2 is written in afterwards. Two records take 40 bytes.
         QPutU16((BYTE*)&b[188], 2);
         return b;
       }(), true},
      {"past day short", [] {
         // Same reply with one byte less: 39 bytes can't hold two 20-byte records.
         std::string b = body(0x0304, 1, 0, std::string(172 + 39, '\0'));
         QPutU16((BYTE*)&b[188], 2);
         return b;
       }(), false},
      {"past day without its head", body(0x0304, 1, 0, std::string(100, '\0')), false},
      {"minute values fit", body(0x060B, 1, 3, std::string(12, '\0')), true},
      {"minute values short", body(0x060B, 1, 4, std::string(12, '\0')), false},
      {"K-line fits (32-bit count)", body(0x0402, 1, 2, std::string(64, '\0'), true), true},
      {"K-line short", body(0x0402, 1, 3, std::string(64, '\0'), true), false},
      {"K-line negative", body(0x0402, 1, -2, "", true), false},
      {"K-line count read over 32 bits", body(0x0402, 1, 0x10001, std::string(32, '\0'), true), false},
      {"ticks fit", body(0x0601, 1, 1, std::string(24, '\0'), true), true},
      {"ticks short", body(0x0601, 1, 2, std::string(24, '\0'), true), false},
      {"latest ticks short", body(0x0603, 1, 1, std::string(23, '\0'), true), false},
      {"K-line position", body(0x020C, 1, 77, "", true), true},
      {"no data", body(0x0206, 1, 0), true},
      {"other type head only", body(0x0D03, 1, 0), true},
      {"other type shorter than a head", std::string(19, '\x03'), false},
  };
  for (auto& c : cases) {
    sxl::Capture cap;
    EXPECT_EQ(DataParsing::CheckReplyCount((const BYTE*)c.body.data(), (int)c.body.size()), c.fits) << c.name;
    // A refusal has to leave a trace in the quote log, and a reply that fits must leave none.
    EXPECT_EQ(cap.count("", "quote") > 0, !c.fits) << c.name;
  }
}

// Records differ in length by market, so the parser has to walk them one by one. With the last
// byte cut, 55 bytes remain for the 56-byte USDCNY record, and only the first is returned.
TEST(QuoteSplit, RealtimeListsStopAtTheFirstRecordThatDoesNotFit) {
  std::string recs = realtime_record(0x6100, "AU9999") + realtime_record(0x8100, "USDCNY");
  struct Case {
    const char* name;
    int count;
    std::string data;
    size_t expect;
    int logs;
  } cases[] = {
      {"two", 2, recs, 2, 0},
      {"count 3, room for two", 3, recs, 2, 1},
      {"count 0", 0, recs, 0, 0},
      {"last one cut", 2, recs.substr(0, recs.size() - 1), 1, 1},
      {"empty code ends the list", 2, realtime_record(0x6100, "AU9999") + std::string(56, '\0'), 1, 1},
      {"category 0 is 32 bytes", 1, realtime_record(0x7100, "Z"), 1, 0},
  };
  for (auto& c : cases) {
    sxl::Capture cap;
    std::string b = body(0x0201, 1, c.count, c.data);
    std::vector<ASK_DATA_EX> out;
    DataParsing::ParsingRealTimeBody((BYTE*)b.data(), (int)b.size(), out);
    EXPECT_EQ(out.size(), c.expect) << c.name;
    EXPECT_EQ(cap.count("行情数据解析错误,长度不够", "quote"), c.logs) << c.name;
    // The check gets the number of records really parsed and must fail in just the cases that
    // logged: a count of 3 with two parsed fails, a count of 0 with none passes. It runs after the
    // log count above, so nothing it logs can alter that count.
    EXPECT_EQ(DataParsing::CheckRealTimeCount((BYTE*)b.data(), (int)b.size(), out.size()), c.logs == 0) << c.name;
  }
}

TEST(QuoteSplit, TickConversionByLayout) {
  auto rec = [](size_t len, WORD market) {
    std::string r(len, '\0');
    code_of(market, "T1").Write((BYTE*)&r[0]);
    QPutU16((BYTE*)&r[8], 75);
    QPutU16((BYTE*)&r[10], 0x0312);  // second: the low byte
    // Every 32-bit field from 44 on holds its own offset, so an expected value in the table names
    // the place it is read from: a bid of 116 means offset 116. An expected 0 means that the
    // layout supplies no such field. A 32-byte record ends before 44 and gets none.
    for (size_t off = 44; off + 4 <= len; off += 4) QPutU32((BYTE*)&r[off], (UINT)off);
    return r;
  };
  struct Case {
    const char* name;
    std::string record;
    // side follows from price against ask: 44 below 52 gives 0, while a layout without an ask
    // compares with 0 and gives 1.
    int price, volume, bid, ask, oi, side;
  } cases[] = {
      {"196 bytes", rec(196, 0x6100), 44, 48, 116, 156, 52, 0},
      {"144 bytes, category 1", rec(144, 0x6100), 44, 48, 56, 96, 0, 0},
      {"144 bytes, category 2", rec(144, 0x6300), 44, 48, 56, 96, 0, 0},
      {"144 bytes, category 4", rec(144, 0x5100), 44, 0, 0, 0, 0, 1},
      {"56 bytes", rec(56, 0x8100), 44, 0, 48, 52, 0, 0},
      {"32 bytes", rec(32, 0x7100), 0, 0, 0, 0, 0, 1},
  };
  for (auto& c : cases) {
    st_stock_tick t;
    DataParsing::CommRealTimeDataToStockTick({(BYTE*)c.record.data(), (int)c.record.size()}, t);
    EXPECT_EQ(t.nTime, 75) << c.name;
    EXPECT_EQ(t.cSecond, 0x12) << c.name;
    EXPECT_EQ(t.nPrice, c.price) << c.name;
    EXPECT_EQ(t.nVolume, c.volume) << c.name;
    EXPECT_EQ(t.nBuyPrice, c.bid) << c.name;
    EXPECT_EQ(t.nSellPrice, c.ask) << c.name;
    EXPECT_EQ(t.nOpenInterest, c.oi) << c.name;
    EXPECT_EQ(t.cSide, c.side) << c.name;
  }
  // at the ask counts as the ask side
  std::string r = rec(56, 0x8100);
  // Raises the price from 44 to 52, the value the ask already has at offset 52, which turns the
  // side from 0 to 1.
  QPutU32((BYTE*)&r[44], 52);
  st_stock_tick t;
  DataParsing::CommRealTimeDataToStockTick({(BYTE*)r.data(), (int)r.size()}, t);
  EXPECT_EQ(t.cSide, 1);
}

// A window is counted once per Subscribe and leaves only when its count reaches zero; a contract
// leaves with its last window. Routes are shared by the whole process, so the test takes out
// everything it put in.
TEST(QuoteRoutes, CountsPerWindowAndCopies) {
  CPushWndRoute* route = GetPushWndRoute(QT_PUSH);
  ASSERT_NE(route, nullptr);
  EXPECT_NE(GetPushWndRoute(QT_SHORT_PUSH), route);
  EXPECT_EQ(GetPushWndRoute(0x0201), nullptr);
  // Made-up handles are enough, since the route hands them back without needing real windows.
  HWND a = (HWND)0x1001, b = (HWND)0x1002;
  st_code_info au = code_of(0x6100, "AU9999");
  std::map<HWND, UINT> wnds;

  route->Subscribe(au, a);
  route->Subscribe(au, a);
  route->Subscribe(au, b);
  // Window a subscribed twice, so one removal takes its count from 2 to 1 and it stays listed.
  route->Unsubscribe("AU9999", a);
  route->GetWnds("AU9999", wnds);
  EXPECT_EQ(wnds, (std::map<HWND, UINT>{{a, 1}, {b, 1}}));

  route->Unsubscribe("AU9999", (HWND)0x1003);  // unknown window
  route->Unsubscribe("XX", a);                 // unknown contract
  route->GetWnds("AU9999", wnds);
  EXPECT_EQ(wnds.size(), 2u);

  std::vector<st_code_info> codes;
  route->GetAllCodes(codes);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_TRUE(codes[0] == au);
  EXPECT_EQ(codes[0].wMarket, 0x6100);

  route->Unsubscribe("AU9999", a);
  route->Unsubscribe("AU9999", b);
  // wnds still holds two entries from the call before, so the check below also proves that GetWnds
  // replaces the map's content instead of adding to it.
  route->GetWnds("AU9999", wnds);
  EXPECT_TRUE(wnds.empty());
  route->GetAllCodes(codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(route->IsEmpty());
  GetPushWndRoute(QT_SHORT_PUSH)->GetAllCodes(codes);
  EXPECT_TRUE(codes.empty());
}

TEST(QuoteRoutes, RealtimeStoreKeepsTheSecondCopy) {
  CQuoteDataMgr* mgr = GetQuoteDataMgr();
  std::string first = realtime_record(0x6100, "AU9999", 100);
  // Cut to 60 bytes so that the length tells the copies apart, yet long enough to keep the price
  // at offset 44.
  std::string second = realtime_record(0x6100, "AU9999", 200).substr(0, 60);
  mgr->SetData({(BYTE*)first.data(), (int)first.size()});
  mgr->SetData({(BYTE*)second.data(), (int)second.size()});
  const st_realtime_entry* e = mgr->GetData("AU9999");
  ASSERT_NE(e, nullptr);
  // The entry takes the length of the latest record, even when that is shorter than the one it
  // replaces.
  EXPECT_EQ(e->nLen, 60);
  EXPECT_EQ(QGetI32(e->pData + 44), 200);
  EXPECT_EQ(mgr->GetData("au9999"), nullptr);  // exact code strings

  // A whole reply body goes in at once; the two markets have records of 56 and 144 bytes, so the
  // second is found only if the first was stepped over by its own length.
  std::string b = body(0x0201, 1, 2, realtime_record(0x8100, "USDCNY") + realtime_record(0x6300, "XAU"));
  mgr->SetDataList((BYTE*)b.data(), (int)b.size());
  ASSERT_NE(mgr->GetData("USDCNY"), nullptr);
  EXPECT_EQ(mgr->GetData("USDCNY")->nLen, 56);
  EXPECT_EQ(mgr->GetData("XAU")->nLen, 144);
  // The store outlives the test, so it is emptied here to keep these contracts from later ones.
  mgr->Clear();
  EXPECT_EQ(mgr->GetData("AU9999"), nullptr);
}
