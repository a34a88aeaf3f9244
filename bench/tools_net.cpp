// Reassembly of framed packets from the receives of a long connection: packets of 64 B to
// 64 KiB, the stream cut into receives of a TCP segment's size. The baseline copies the same
// bytes into one buffer per packet with memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "LongComm.h"

namespace {

constexpr UINT kHead = 8;       // "2010" and a 32-bit little-endian body size
constexpr size_t kSegment = 1460;
constexpr size_t kStreamBytes = 1 << 20;

class BenchComm : public ZYNS::CLongComm {
 public:
  BenchComm() : CLongComm(nullptr) { Init(); }
  void GetHeadFlag(const char*& flag, int& flagLen, int& restLen) override {
    flag = "2010";
    flagLen = 4;
    restLen = 4;
  }
  UINT GetRecvSize(const ZYNS::COMM_BUF& head) override {
    const BYTE* p = head.GetBuf();
    return (UINT)p[4] | (UINT)p[5] << 8 | (UINT)p[6] << 16 | (UINT)p[7] << 24;
  }
  bool SendLogin() override { return true; }
  void SendLoginOut() override {}
  bool SendHello() override { return true; }
  void DoRecvData(const ZYNS::COMM_BUF& packet) override {
    bytes += packet.GetBufSize();
    benchmark::DoNotOptimize(packet.GetBuf());
  }
  bool Feed(const BYTE* d, UINT n) { return Reassemble(d, n); }
  size_t bytes = 0;
};

// About a megabyte of packets of `size` bytes (head included).
std::vector<BYTE> stream_of(size_t size) {
  std::vector<BYTE> s;
  size_t count = std::max<size_t>(1, kStreamBytes / size);
  UINT body = (UINT)(size - kHead);
  for (size_t i = 0; i < count; ++i) {
    const BYTE head[kHead] = {'2', '0', '1', '0', (BYTE)body, (BYTE)(body >> 8), (BYTE)(body >> 16), (BYTE)(body >> 24)};
    s.insert(s.end(), head, head + kHead);
    for (UINT k = 0; k < body; ++k) s.push_back((BYTE)(i + k));
  }
  return s;
}

void BM_LongCommReassembly(benchmark::State& state) {
  std::vector<BYTE> s = stream_of((size_t)state.range(0));
  BenchComm comm;
  for (auto _ : state) {
    for (size_t at = 0; at < s.size(); at += kSegment)
      comm.Feed(s.data() + at, (UINT)std::min(kSegment, s.size() - at));
  }
  if (comm.bytes != s.size() * state.iterations()) state.SkipWithError("packets lost");
  state.SetBytesProcessed((int64_t)(s.size() * state.iterations()));
}

void BM_LongCommReassembly_Baseline(benchmark::State& state) {
  const size_t size = (size_t)state.range(0);
  std::vector<BYTE> s = stream_of(size);
  for (auto _ : state) {
    // the same segments, each packet's bytes copied into a buffer of its own
    std::unique_ptr<BYTE[]> packet;
    size_t filled = 0;
    for (size_t at = 0; at < s.size(); at += kSegment) {
      size_t end = std::min(at + kSegment, s.size());
      for (size_t p = at; p < end;) {
        if (!packet) {
          packet.reset(new BYTE[size]);
          filled = 0;
        }
        size_t take = std::min(size - filled, end - p);
        memcpy(packet.get() + filled, s.data() + p, take);
        filled += take;
        p += take;
        if (filled == size) {
          benchmark::DoNotOptimize(packet.get());
          packet.reset();
        }
      }
    }
  }
  state.SetBytesProcessed((int64_t)(s.size() * state.iterations()));
}

}  // namespace

BENCHMARK(BM_LongCommReassembly)->RangeMultiplier(4)->Range(64, 64 << 10);
BENCHMARK(BM_LongCommReassembly_Baseline)->RangeMultiplier(4)->Range(64, 64 << 10);
