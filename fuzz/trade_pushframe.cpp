// Push channel streams of any bytes: the 8-digit framing delivers only whole packets whose head
// is eight digits giving the body length, and every packet goes through the dispatcher.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BroadcastComm.h"
#include "BroadcastHandler.h"
#include "OrderHandler.h"

namespace {

class FuzzComm : public CCommTrade {
 public:
  FuzzComm() { SetMaxBodySize(1 << 16); }
  void Framed(const BYTE* data, size_t n) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    if (n) (void)!::write(sv[1], data, n);
    ::shutdown(sv[1], SHUT_WR);
    m_hSocket = (SOCKET)sv[0];
    for (int i = 0; i < 64; ++i) {
      ZYNS::COMM_BUF out;
      int code = 0;
      if (!RecvDataEx(out, 100, code)) break;
      const UINT size = out.GetBufSize();
      if (size < 10 || out.GetBuf()[size - 1] != 0 || ParseHead(out.GetBuf(), 8) != size - 9) abort();
      gBroadcastHandler.OnRevPacket(std::string(reinterpret_cast<const char*>(out.GetBuf()), size - 1));
    }
    m_hSocket = INVALID_SOCKET;
    ::close(sv[0]);
    ::close(sv[1]);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzComm* comm = new FuzzComm;
  if (size > 65536) return 0;
  comm->Framed(data, size);
  gOrderHandler.Clear();
  return 0;
}
