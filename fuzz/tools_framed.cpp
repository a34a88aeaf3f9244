// Framed receive and packet reassembly over arbitrary byte streams.
// Input: byte 0 = number of cuts (0-7), then one byte per cut (chunk length), then the stream.
#include <ZYTools.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace ZYNS;

namespace {

UINT le32(const BYTE* p) { return (UINT)p[0] | (UINT)p[1] << 8 | (UINT)p[2] << 16 | (UINT)p[3] << 24; }

class FuzzComm : public CLongComm {
 public:
  FuzzComm() : CLongComm(nullptr) {
    SetMaxBodySize(1 << 16);
    Init();
  }
  void GetHeadFlag(const char*& flag, int& flagLen, int& restLen) override {
    flag = "2010";
    flagLen = 4;
    restLen = 4;
  }
  UINT GetRecvSize(const COMM_BUF& head) override {
    return head.GetBufSize() >= 8 ? le32(head.GetBuf() + 4) : 0;
  }
  bool SendLogin() override { return true; }
  void SendLoginOut() override {}
  bool SendHello() override { return true; }
  void DoRecvData(const COMM_BUF& p) override {
    // Every delivered packet is one whole head plus exactly the body it announced.
    if (p.GetBufSize() < 8 || memcmp(p.GetBuf(), "2010", 4) != 0 || p.GetBufSize() - 8 != le32(p.GetBuf() + 4) ||
        le32(p.GetBuf() + 4) > GetMaxBodySize())
      abort();
  }
  void Feed(const BYTE* data, size_t n, const BYTE* cuts, int ncuts) {
    size_t at = 0;
    for (int i = 0; i <= ncuts && at < n; ++i) {
      size_t len = i < ncuts ? (size_t)cuts[i] + 1 : n - at;
      if (len > n - at) len = n - at;
      COMM_BUF* c = new COMM_BUF;
      c->Alloc((UINT)len);
      c->Copy((UINT)len, data + at);
      QueueChunk(c);
      at += len;
    }
    RecvDataRoute();
    ClearRecvBuf();
  }
  // Framed receive from the other end of a socket pair holding the stream.
  void Framed(const BYTE* data, size_t n) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    if (n) (void)!::write(sv[1], data, n);
    ::shutdown(sv[1], SHUT_WR);
    m_hSocket = (SOCKET)sv[0];
    for (int i = 0; i < 64; ++i) {
      COMM_BUF out;
      int code = 0;
      if (!RecvDataEx(out, 100, code)) break;
      if (out.GetBufSize() < 9 || out.GetBuf()[out.GetBufSize() - 1] != 0 ||
          out.GetBufSize() - 9 != le32(out.GetBuf() + 4))
        abort();
    }
    m_hSocket = INVALID_SOCKET;
    ::close(sv[0]);
    ::close(sv[1]);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzComm* comm = new FuzzComm;  // kept for the process: its threads stay idle
  if (size == 0 || size > 65536) return 0;
  int ncuts = data[0] % 8;
  if (size < 1 + (size_t)ncuts) return 0;
  const BYTE* cuts = data + 1;
  const BYTE* stream = data + 1 + ncuts;
  size_t n = size - 1 - ncuts;
  comm->Feed(stream, n, cuts, ncuts);
  comm->Framed(stream, n);
  return 0;
}
