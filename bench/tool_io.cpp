// TOOL's HTTP download of an 8 MiB body from a loopback server thread into a file, beside a
// bare socket doing the same request and writes; and 4 KB messages through CNamedPipe
// between two threads, beside a bare Unix sequenced-packet socket pair.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HttpSocket.h"
#include "NamedPipe.h"

namespace {

// Pairs each measured transfer with a plain-socket twin that moves the same number of bytes, so
// the reported throughputs compare directly. The two downloads share one server, started at its
// first use, and one output path, which each removes after its loop. The pipe run queues its reads
// first, then lets a writer thread send, and waits on an event that the read callback sets at the
// last message. Its twin receives in the benchmark thread while the writer sends.
constexpr size_t kBody = 8u << 20;
constexpr int kMessages = 1000;
constexpr DWORD kMessageSize = 4096;

// Answers every request on a connection with the same 8 MiB body, until the client closes.
class BodyServer {
 public:
  BodyServer() : body_(kBody, '\0') {
    // 31 * 4096 is a multiple of 256, so without the i / 4096 term every 4096-byte block would be
    // identical. With it, byte 0 is 0 and byte 4096 is 1.
    for (size_t i = 0; i < kBody; ++i) body_[i] = (char)(i * 31 + i / 4096);
    // The connection stays open after a reply, so Content-Length is what tells the client where
    // the body ends.
    head_ = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(kBody) +
            "\r\n\r\n";
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays zero, so bind picks a free port; getsockname reads the choice back for
    // port().
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd_, (sockaddr*)&a, sizeof a);
    ::listen(fd_, 16);
    ::getsockname(fd_, (sockaddr*)&a, &n);
    port_ = ntohs(a.sin_port);
    // Nothing joins this thread or the ones it starts, and they all use this object, so it must
    // outlive them. That is why server() keeps it in a static.
    std::thread([this] { Serve(); }).detach();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::thread([this, c] { Answer(c); }).detach();
    }
  }
  // A blank line ends one request; its text is never examined, so every path gets the same body,
  // and a request is taken to carry no content of its own. Bytes left in req let a request split
  // over several receives, or two arriving together, be answered once each.
  void Answer(int c) {
    std::string req;
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, (size_t)n);
      size_t end;
      while ((end = req.find("\r\n\r\n")) != std::string::npos) {
        req.erase(0, end + 4);
        if (!SendAll(c, head_.data(), head_.size()) || !SendAll(c, body_.data(), body_.size())) break;
      }
    }
    ::close(c);
  }
  // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL makes a closed peer show
  // up as a failed send instead of a SIGPIPE that would end the process.
  static bool SendAll(int c, const char* p, size_t n) {
    while (n > 0) {
      ssize_t w = ::send(c, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= (size_t)w;
    }
    return true;
  }
  std::string body_, head_;
  int fd_ = -1, port_ = 0;
};

BodyServer& server() {
  static BodyServer s;
  return s;
}

// The process id keeps two runs at the same time from writing one file.
std::string out_path() { return "/tmp/tool_io_bench_" + std::to_string(getpid()) + ".dat"; }

void HttpDownloadFile(benchmark::State& state) {
  TOOL::CHttpSocket::InitWSA();
  // Asking for the port here starts the server before the loop, so filling the body is not timed.
  std::string url = "http://127.0.0.1:" + std::to_string(server().port()) + "/big.dat", path = out_path();
  for (auto _ : state) {
    TOOL::CHttpSocket s;
    int error = 0;
    if (!s.DownloadFile(url.c_str(), path.c_str(), nullptr, error)) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBody);
  std::remove(path.c_str());
}

// The same request head over a bare socket, the body written to the file as it arrives.
void HttpDownload_Baseline(benchmark::State& state) {
  TOOL::CHttpSocket head_maker;
  long len = 0;
  std::string request = head_maker.FormatRequestHeader("127.0.0.1", "/big.dat", len, nullptr, nullptr, 0, 0, 0);
  std::string path = out_path();
  std::vector<char> buf(65536);
  for (auto _ : state) {
    int c = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)server().port());
    ::connect(c, (sockaddr*)&a, sizeof a);
    ::send(c, request.data(), request.size(), MSG_NOSIGNAL);
    FILE* f = fopen(path.c_str(), "wb");
    std::string head;
    size_t body = 0;
    bool in_body = false;
    // Counts body bytes instead of waiting for the connection to close, because the server keeps
    // it open for another request.
    while (body < kBody) {
      ssize_t n = ::recv(c, buf.data(), buf.size(), 0);
      if (n <= 0) break;
      if (in_body) {
        fwrite(buf.data(), 1, (size_t)n, f);
        body += (size_t)n;
        continue;
      }
      head.append(buf.data(), (size_t)n);
      // The head may arrive in pieces, and the receive that completes it can already hold body
      // bytes. With 1000 bytes gathered and the blank line at 96, the 900 bytes from offset 100 go
      // to the file.
      size_t end = head.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      in_body = true;
      fwrite(head.data() + end + 4, 1, head.size() - end - 4, f);
      body += head.size() - end - 4;
    }
    fclose(f);
    ::close(c);
    if (body != kBody) state.SkipWithError("short body");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBody);
  std::remove(path.c_str());
}

struct PipeCount {
  std::atomic<int> reads{0};
  // Manual reset: once set, it stays signalled until the next iteration resets it.
  HANDLE all = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  static int __stdcall OnServer(TOOL::_OEDObject* r, void* user) {
    auto* c = static_cast<PipeCount*>(user);
    // The atomic increment yields kMessages exactly once per round, so one callback sets the event
    // even if several overlap.
    if (r->m_nType == TOOL::_OEDObject::KIND_READ && ++c->reads == kMessages) SetEvent(c->all);
    return 0;
  }
};

void PipeMessages(benchmark::State& state) {
  static const std::string payload(kMessageSize, 'q');
  std::string name = "tool_io_bench_" + std::to_string(getpid());
  PipeCount count;
  TOOL::CNamedPipe srv, cli;
  srv.Init(&PipeCount::OnServer, &count, nullptr);
  cli.Init(nullptr, nullptr, nullptr);
  // One thread runs both ends, so Accept has to return before the client connects.
  if (!srv.Create(name.c_str(), 64 * 1024) || !srv.Accept() || !cli.Connect(name.c_str(), ".", 5000)) {
    state.SkipWithError("no pipe");
    return;
  }
  for (auto _ : state) {
    // Both resets come before the first read is queued. A leftover signal would end the wait at
    // once, and a later reset could discard reads already counted.
    count.reads = 0;
    ResetEvent(count.all);
    for (int i = 0; i < kMessages; ++i) srv.Read(kMessageSize);
    std::thread writer([&] {
      for (int i = 0; i < kMessages; ++i) cli.Write(payload.data(), kMessageSize);
    });
    WaitForSingleObject(count.all, 60000);
    writer.join();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kMessages * kMessageSize);
}

void PipeMessages_Baseline(benchmark::State& state) {
  int sv[2];
  ::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv);
  int big = 1 << 20;
  for (int fd : sv) {
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  }
  static const std::string payload(kMessageSize, 'q');
  std::vector<char> buf(kMessageSize);
  for (auto _ : state) {
    std::thread writer([&] {
      for (int i = 0; i < kMessages; ++i) ::send(sv[0], payload.data(), kMessageSize, MSG_NOSIGNAL);
    });
    // A sequenced-packet socket keeps message boundaries, so each receive takes one message and
    // 1000 receives match 1000 sends.
    for (int i = 0; i < kMessages; ++i) ::recv(sv[1], buf.data(), buf.size(), 0);
    writer.join();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * kMessages * kMessageSize);
  ::close(sv[0]);
  ::close(sv[1]);
}

}  // namespace

BENCHMARK(HttpDownloadFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HttpDownload_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PipeMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PipeMessages_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
