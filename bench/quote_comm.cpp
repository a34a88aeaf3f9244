// Quote connection: a compressed combined snapshot of 2,000 realtime records decoded and
// stored, against zlib alone; and the full-push stream handled with fan-out to one window.
#include <QuoteComm.h>
#include <QuoteDataMgr.h>
#include <RspHandleData.h>
#include <ZYQuote.h>
#include <ZipFolder.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "shipped_settings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds quote packets by hand and times two paths through them. The snapshot path splits one
// compressed packet into its bodies, parses the records and stores them, while its baseline only
// inflates the same bytes and copies the records out. The stream path hands prebuilt push packets
// to the connection object and counts the messages that reach a subscribed window. Packets are
// built before the timed loops start, and the quote module has to start before the stream run
// subscribes its window.
std::string record(int i) {
  WORD market = i % 2 ? 0x8100 : 0x6100;  // 56- and 144-byte layouts
  std::string r(market == 0x8100 ? 56 : 144, '\0');
  QPutU16((BYTE*)&r[0], market);
  char code[16];
  snprintf(code, sizeof code, "C%05d", i % 100000);
  memcpy(&r[2], code, 6);
  // Offset 44 lies inside both layouts, since the shorter one ends at byte 56, so one write serves
  // either market.
  QPutU32((BYTE*)&r[44], (UINT)(4000 + i));
  return r;
}

std::string body_head(WORD type, BYTE index, int count) {
  std::string b(20, '\0');
  QPutU16((BYTE*)&b[0], type);
  b[2] = (char)index;
  QPutU16((BYTE*)&b[16], (WORD)count);
  return b;
}

// The length field counts the body alone: a 20-byte body gives a 28-byte packet whose field says
// 20.
std::string packet(const std::string& body) {
  std::string p = "2010" + std::string(4, '\0') + body;
  QPutU32((BYTE*)&p[4], (UINT)body.size());
  return p;
}

// The snapshot: 0x0201 answers of n records in all, 500 a body (an inner body's length is
// 16-bit), inside a combined body behind an inner head, compressed.
struct Snapshot {
  std::string records, packet;
  UINT plain = 0;
  int bodies = 0;
  explicit Snapshot(int n) {
    std::vector<std::string> inner;
    // 500 records take 250 * 56 + 250 * 144 = 50,000 bytes, and 50,020 with the head still fits a
    // WORD; 1,000 a body would need 100,020.
    for (int i = 0; i < n; i += 500) {
      std::string recs;
      for (int j = i; j < std::min(n, i + 500); ++j) recs += record(j);
      records += recs;
      inner.push_back(body_head(0x0201, (BYTE)(1 + inner.size()), std::min(n, i + 500) - i) + recs);
    }
    bodies = (int)inner.size();
    std::string comb(18, '\0');
    QPutU16((BYTE*)&comb[0], 0x8FFE);
    QPutU16((BYTE*)&comb[16], (WORD)inner.size());
    // The table of lengths comes before all the bodies, and the baseline finds its way by the same
    // table.
    for (auto& b : inner) {
      std::string len(2, '\0');
      QPutU16((BYTE*)&len[0], (WORD)b.size());
      comb += len;
    }
    for (auto& b : inner) comb += b;
    std::string payload = std::string(8, '\0') + comb;
    plain = (UINT)payload.size();
    std::string z(ZYNS::GetZipSize(plain), '\0');
    // zn goes in as the room available and comes back as the compressed size, so z is cut to it
    // before being sent.
    unsigned long zn = (unsigned long)z.size();
    ZYNS::Zip(payload.data(), plain, z.data(), &zn);
    z.resize(zn);
    std::string b(12, '\0');
    QPutU16((BYTE*)&b[0], 0x8001);
    QPutU32((BYTE*)&b[4], (UINT)zn);
    QPutU32((BYTE*)&b[8], plain);
    // The member packet hides the function of that name, hence the global qualifier.
    packet = ::packet(b + z);
  }
};

void QuoteSnapshot(benchmark::State& state) {
  Snapshot s(2000);
  ZYNS::COMM_BUF buf;
  buf.Alloc((UINT)s.packet.size());
  buf.Copy((UINT)s.packet.size(), (const BYTE*)s.packet.data());
  std::vector<ASK_DATA_EX> records;
  for (auto _ : state) {
    CRspHandleData rsp{st_packet_view(buf)};
    if (rsp.GetCount() != s.bodies) state.SkipWithError("split");
    for (int i = 0; i < rsp.GetCount(); ++i) {
      ASK_DATA_EX m = rsp.GetAt(i);
      // Clearing keeps the vector's storage, so later bodies don't pay for its growth again.
      records.clear();
      DataParsing::ParsingRealTimeBody(m.pData, m.nLen, records);
      if (!DataParsing::CheckRealTimeCount(m.pData, m.nLen, records.size())) state.SkipWithError("count");
      for (const ASK_DATA_EX& r : records) GetQuoteDataMgr()->SetData(r);
      benchmark::DoNotOptimize(records.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

void QuoteSnapshot_Baseline(benchmark::State& state) {
  Snapshot s(2000);
  const BYTE* b = (const BYTE*)s.packet.data() + 8;
  std::string out(s.plain, '\0'), copy(s.records.size(), '\0');
  for (auto _ : state) {
    // uncompress overwrites n with the size produced, so the capacity is set anew for each pass.
    uLongf n = s.plain;
    uncompress((Bytef*)out.data(), &n, b + 12, QGetU32(b + 4));
    // one copy of the records (the combined layout's heads left out)
    const char* at = out.data() + 8 + 18 + 2 * s.bodies;
    size_t done = 0;
    for (int i = 0; i < s.bodies; ++i) {
      size_t len = QGetU16((const BYTE*)out.data() + 8 + 18 + 2 * i) - 20;
      memcpy(copy.data() + done, at + 20, len);
      done += len;
      at += len + 20;
    }
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

long g_received = 0;
LRESULT CALLBACK count_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The first test keeps message 0 from being counted while rsp_data is still 0.
  if (rsp_data && m == rsp_data) {
    ++g_received;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

void QuoteTickStream(benchmark::State& state) {
  // the module reads its field settings at start-up: the shipped ones, or a modal box waits
  static zybench::ShippedSettings settings("zyqcomm");
  SetTestMode();
  if (InitZYQuoteDll() != 1) {
    state.SkipWithError("the quote module did not start");
    return;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = count_proc;
  wc.lpszClassName = "QuoteBenchPage";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "QuoteBenchPage", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::vector<ZYNS::COMM_BUF> packets(64);
  for (size_t i = 0; i < packets.size(); ++i) {
    // Packets carry 1, 2, 3 or 4 records in turn, 160 over the 64 packets.
    int k = 1 + (int)(i % 4);
    std::string recs;
    for (int j = 0; j < k; ++j) {
      recs += record((int)(i * 4 + j) % 40);
    }
    std::string p = packet(body_head(0x0A01, 0, k) + recs);
    packets[i].Alloc((UINT)p.size());
    packets[i].Copy((UINT)p.size(), (const BYTE*)p.data());
  }
  for (int i = 0; i < 40; ++i) {
    std::string r = record(i);
    GetPushWndRoute(0x0A01)->Subscribe(st_code_info::Read((const BYTE*)r.data()), w);
  }
  g_received = 0;
  size_t at = 0;
  for (auto _ : state) {
    // No message loop runs here, so only messages delivered during this call can raise g_received.
    GetQuoteComm()->HandRecvData((WPARAM)&packets[at], 0);
    at = (at + 1) % packets.size();
  }
  state.SetItemsProcessed(g_received);
  state.counters["records"] = (double)g_received;
  DestroyWindow(w);
}

}  // namespace

BENCHMARK(QuoteSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(QuoteSnapshot_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(QuoteTickStream);
