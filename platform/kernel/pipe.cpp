// Named pipes as Unix sequenced-packet sockets in the user's private folder (mode 0700;
// the peer's uid is checked on both ends). Each write is one packet, so message-type pipes
// keep their message boundaries; a read shorter than the message keeps the rest for the
// next read (ERROR_MORE_DATA in message read mode). Server instances of one name in this
// process share one listening socket. Overlapped operations run on two worker threads
// per pipe end (reads and accepts, writes); completions set the event and go to the
// completion port the end is tied to.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "iocp.h"
#include "plat/kfile.h"
#include "plat/kobject.h"

namespace {

// ---- names

std::string fold_ascii(std::string s) {
  // Lower-cases ASCII letters but steps over GBK pairs whole, as a trail byte may have the value
  // of a capital letter. Server and client must fold alike, because the folded name decides the
  // socket path.
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') s[i] = (char)(c + 32);
  }
  return s;
}

bool local_server(const std::string& server) {
  if (server == "." || strcasecmp(server.c_str(), "localhost") == 0) return true;
  char name[64];
  DWORD n = sizeof(name);
  return GetComputerNameA(name, &n) && strcasecmp(name, server.c_str()) == 0;
}

// "\\server\pipe\name" -> folded name. bad_server: a remote server was named.
bool parse_pipe_name(const char* full, std::string& name, bool* bad_server = nullptr) {
  if (bad_server) *bad_server = false;
  if (!full) return false;
  std::string s = full;
  for (auto& c : s)
    if (c == '/') c = '\\';
  if (s.size() < 3 || s[0] != '\\' || s[1] != '\\') return false;
  size_t a = s.find('\\', 2);
  if (a == std::string::npos) return false;
  std::string server = s.substr(2, a - 2);
  if (fold_ascii(s.substr(a + 1, 5)) != "pipe\\") return false;
  name = s.substr(a + 6);
  if (name.empty() || name.size() > 256) return false;
  // bad_server is set only after the rest of the name has proved well formed, which lets callers
  // tell a remote pipe from text that is no pipe name.
  if (!local_server(server)) {
    if (bad_server) *bad_server = true;
    return false;
  }
  name = fold_ascii(name);
  return true;
}

// Server and client find each other through this path alone, so both must derive it from the
// folded name in the same way. The result is empty when there is no private folder or when the
// path and its terminator would not fit into sun_path; callers check for that before addr_of
// copies the path without a test.
std::string socket_path(const std::string& folded) {
  std::string dir = plat::private_runtime_dir();
  if (dir.empty()) return "";
  uint64_t h = 1469598103934665603ull;  // FNV-1a: fits any name into sun_path
  for (unsigned char c : folded) h = (h ^ c) * 1099511628211ull;
  char buf[32];
  snprintf(buf, sizeof(buf), "/pipe-%016llx", (unsigned long long)h);
  std::string p = dir + buf;
  return p.size() < sizeof(((sockaddr_un*)nullptr)->sun_path) ? p : "";
}

sockaddr_un addr_of(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return a;
}

bool peer_is_us(int fd) {
  struct ucred cr{};
  socklen_t len = sizeof(cr);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) == 0 && cr.uid == getuid();
}

// A message travels as a single packet and has to fit into the send buffer, hence 4 MiB (4 << 20 =
// 4194304 bytes) is asked for. The results are ignored: the kernel may grant less, and do_write
// then reports a message that is too big.
void big_buffers(int fd) {
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, (socklen_t)sizeof(size));
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, (socklen_t)sizeof(size));
}

// ---- listeners

struct Listener {
  // The listener is owned jointly by the Core objects of the name's instances. When the last of
  // them lets go, the destructor closes the socket and removes its file, so the name can be
  // created again.
  int fd = -1;
  std::string path, name;
  DWORD max_instances = PIPE_UNLIMITED_INSTANCES;
  int instances = 0;  // guarded by g_listeners_m
  // Instances with a client, and clients of this process not yet accepted (guarded by
  // g_listeners_m): a client finds no free instance when they use up every instance.
  int connected = 0, queued = 0;
  // With 3 instances, 1 connected and 1 client queued, 1 is free; at 0 pipe_open_client answers
  // ERROR_PIPE_BUSY.
  int free_locked() const { return instances - connected - queued; }
  ~Listener() {
    if (fd >= 0) close(fd);
    if (!path.empty()) unlink(path.c_str());
  }
};
std::mutex g_listeners_m;
// The map holds weak references, so it never keeps a socket open; an entry whose instances are
// gone fails to lock and is replaced by the next successful CreateNamedPipeA.
std::map<std::string, std::weak_ptr<Listener>>& listeners() {
  static auto* m = new std::map<std::string, std::weak_ptr<Listener>>;
  return *m;
}

// ---- cancellation: a pipe that becomes readable when the operations started before are cancelled

struct CancelToken {
  int r = -1, w = -1;
  CancelToken() {
    int p[2];
    if (pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
      r = p[0];
      w = p[1];
    }
  }
  ~CancelToken() {
    if (r >= 0) close(r);
    if (w >= 0) close(w);
  }
  // The byte is never read back, so the pipe stays readable and every operation holding this token
  // can see the cancellation, including those still queued.
  void fire() {
    char c = 1;
    ssize_t n = write(w, &c, 1);
    (void)n;
  }
};

constexpr DWORD kPending = STATUS_PENDING;

// buf and ov belong to the caller and must stay valid until the operation completes, since only
// the pointers are queued. token is filled in by start.
struct Op {
  enum Kind { Read, Write, Accept } kind;
  void* buf;
  DWORD n;
  OVERLAPPED* ov;
  std::shared_ptr<CancelToken> token;
};

// One end of a pipe, shared by its handle object and the worker threads, each of which holds a
// reference while it runs; the connection descriptors are closed only when the last reference
// goes. m is dropped during blocking calls. Where both locks are needed, m is taken before
// g_listeners_m, and taking them the other way round could deadlock.
class Core : public std::enable_shared_from_this<Core> {
 public:
  std::mutex m;
  int fd = -1;
  // A number closed early could be handed out again for another file while a worker still polls
  // it.
  std::vector<int> retired;  // descriptors of earlier connections, closed at the end
  std::shared_ptr<Listener> listener;
  bool server = false, message_type = false, read_message = false, nowait = false, overlapped = false;
  bool counted = false;  // a server instance counted in listener->connected (m held)

  // The instance lost its client (m held).
  void uncount_locked() {
    if (!counted) return;
    counted = false;
    std::lock_guard<std::mutex> lk(g_listeners_m);
    if (listener) --listener->connected;
  }
  bool closed = false;
  std::string rest;  // the unread rest of a message
  std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>();
  std::weak_ptr<plat::CompletionQueue> port;
  ULONG_PTR key = 0;
  DWORD out_size = 0, in_size = 0;

  struct Worker {
    std::deque<Op> ops;
    std::condition_variable cv;
    bool running = false;
  } rd, wr;

  ~Core() {
    if (fd >= 0) close(fd);
    for (int f : retired) close(f);
    if (listener) {
      std::lock_guard<std::mutex> lk(g_listeners_m);
      --listener->instances;
    }
  }

  // Aborts the operations started so far (m held).
  void cancel_locked() {
    // A fired token stays fired, so later operations need a fresh one; the old one lives on in the
    // operations that hold it.
    token->fire();
    token = std::make_shared<CancelToken>();
  }

  void close_end() {
    std::lock_guard<std::mutex> lk(m);
    // closed is set before the wake-ups, so a worker finds it when it wakes. The workers first
    // work off what is queued, which then ends with ERROR_OPERATION_ABORTED, and the shutdown lets
    // the peer see the end although the descriptor itself stays open until ~Core.
    closed = true;
    cancel_locked();
    uncount_locked();
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    rd.cv.notify_all();
    wr.cv.notify_all();
  }

  // Waits until fd is ready for ev or the token fires. 0, or the Win32 error.
  static DWORD wait_ready(int fd, short ev, const CancelToken& t, bool nowait) {
    for (;;) {
      pollfd p[2] = {{fd, ev, 0}, {t.r, POLLIN, 0}};
      int r = poll(p, 2, nowait ? 0 : -1);
      if (r < 0 && errno == EINTR) continue;
      // Looked at before fd, so a cancelled operation ends even if data is ready too.
      if (p[1].revents) return ERROR_OPERATION_ABORTED;
      if (r == 0) return ERROR_NO_DATA;
      return 0;
    }
  }

  DWORD do_read(void* buf, DWORD n, DWORD* got, const CancelToken& t) {
    *got = 0;
    int f;
    {
      std::lock_guard<std::mutex> lk(m);
      if (closed) return ERROR_OPERATION_ABORTED;
      // The remainder of the last message must go out before a new packet is received, because
      // rest holds just one message.
      if (!rest.empty()) return serve(buf, n, got);
      f = fd;
    }
    if (f < 0) return server ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED;
    for (;;) {
      DWORD e = wait_ready(f, POLLIN, t, nowait);
      if (e) return e;
      char probe;
      // With MSG_TRUNC the call returns the packet's full length although only one byte is peeked.
      // The size is needed because a sequenced-packet recv throws away what does not fit the
      // buffer.
      ssize_t len = recv(f, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
      if (len < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (len <= 0) return ERROR_BROKEN_PIPE;
      std::string msg((size_t)len, '\0');
      ssize_t r = recv(f, msg.data(), msg.size(), MSG_DONTWAIT);
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (r <= 0) return ERROR_BROKEN_PIPE;
      msg.resize((size_t)r);
      std::lock_guard<std::mutex> lk(m);
      rest = std::move(msg);
      return serve(buf, n, got);
    }
  }

  // Hands out the kept message (m held).
  DWORD serve(void* buf, DWORD n, DWORD* got) {
    // A 10-byte message read with n = 4 hands out 4 bytes and keeps 6. In message read mode that
    // returns ERROR_MORE_DATA, in byte mode 0; a second read of 6 empties rest and returns 0 in
    // both.
    DWORD k = (DWORD)std::min<size_t>(n, rest.size());
    memcpy(buf, rest.data(), k);
    rest.erase(0, k);
    *got = k;
    return (!rest.empty() && read_message) ? ERROR_MORE_DATA : 0;
  }

  DWORD do_write(const void* buf, DWORD n, DWORD* put, const CancelToken& t) {
    *put = 0;
    int f;
    {
      std::lock_guard<std::mutex> lk(m);
      if (closed) return ERROR_OPERATION_ABORTED;
      f = fd;
    }
    if (f < 0) return server ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED;
    const char* p = (const char*)buf;
    DWORD left = n;
    // A byte-type pipe may split large writes; a message goes whole.
    const DWORD chunk = message_type ? n : 65536;
    // On a byte-type end 150000 bytes go as up to 65536 at a time: 65536, 65536 and 18928. *put
    // grows with each packet, so after an error it tells how much was sent.
    do {
      DWORD part = std::min(left, chunk);
      DWORD e = wait_ready(f, POLLOUT, t, false);
      if (e) return e;
      // MSG_NOSIGNAL turns a vanished reader into an error return instead of SIGPIPE, which by
      // default ends the process.
      ssize_t w = send(f, p, part, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (w < 0) return errno == EMSGSIZE ? ERROR_INVALID_PARAMETER : ERROR_NO_DATA;
      p += w;
      left -= (DWORD)w;
      *put += (DWORD)w;
    } while (left > 0);
    return 0;
  }

  // now: a client already waiting is taken without blocking (ERROR_PIPE_LISTENING: none)
  DWORD do_accept(const CancelToken& t, bool now = false) {
    std::shared_ptr<Listener> l;
    {
      std::lock_guard<std::mutex> lk(m);
      if (closed) return ERROR_OPERATION_ABORTED;
      if (fd >= 0) return ERROR_PIPE_CONNECTED;
      l = listener;
    }
    if (!l) return ERROR_INVALID_FUNCTION;
    for (;;) {
      // All instances of the name poll this one socket, so several may wake for one client; the
      // socket is non-blocking, and those that come too late get EAGAIN and wait again.
      DWORD e = wait_ready(l->fd, POLLIN, t, nowait || now);
      if (e) return e == ERROR_NO_DATA ? ERROR_PIPE_LISTENING : e;
      int c = accept4(l->fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (now && errno == EAGAIN) return ERROR_PIPE_LISTENING;  // another instance took it
        if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
        return ERROR_BROKEN_PIPE;
      }
      if (!peer_is_us(c)) {  // not this user's: refused
        close(c);
        continue;
      }
      big_buffers(c);
      std::lock_guard<std::mutex> lk(m);
      // The end may have been closed during the wait, and a client stored then would miss the
      // shutdown in close_end.
      if (closed) {
        close(c);
        return ERROR_OPERATION_ABORTED;
      }
      fd = c;
      rest.clear();
      {
        std::lock_guard<std::mutex> gl(g_listeners_m);
        ++l->connected;
        // A client from another process was never counted in queued, hence the test against going
        // below zero.
        if (l->queued > 0) --l->queued;
      }
      counted = true;
      return 0;
    }
  }

  void complete(OVERLAPPED* ov, DWORD err, DWORD bytes) {
    // The byte count is written before the release store of Internal, which pairs with the acquire
    // load in GetOverlappedResult: whoever sees the operation finished there also sees its count.
    ov->InternalHigh = bytes;
    __atomic_store_n(&ov->Internal, (ULONG_PTR)err, __ATOMIC_RELEASE);
    uintptr_t ev = (uintptr_t)ov->hEvent;
    if (ev & ~(uintptr_t)1) SetEvent((HANDLE)(ev & ~(uintptr_t)1));
    if (!(ev & 1)) {  // a set low bit keeps the completion off the port
      std::shared_ptr<plat::CompletionQueue> q;
      ULONG_PTR k;
      {
        // The queue is not kept alive by the pipe: lock() gives null once it is gone, and nothing
        // is posted then. post runs after m is released.
        std::lock_guard<std::mutex> lk(m);
        q = port.lock();
        k = key;
      }
      if (q) q->post({bytes, k, ov, err});
    }
  }

  void run_op(Op& op) {
    DWORD bytes = 0, e;
    switch (op.kind) {
      case Op::Read: e = do_read(op.buf, op.n, &bytes, *op.token); break;
      case Op::Write: e = do_write(op.buf, op.n, &bytes, *op.token); break;
      default: e = do_accept(*op.token); break;
    }
    complete(op.ov, e, bytes);
  }

  void worker(Worker* w) {
    std::unique_lock<std::mutex> lk(m);
    for (;;) {
      // Pending operations are taken before closed is looked at, so each queued one gets its
      // completion. They run one at a time in the order started, with m released so that start and
      // cancellation can get in.
      if (w->ops.empty()) {
        if (closed) break;
        w->cv.wait(lk);
        continue;
      }
      Op op = w->ops.front();
      w->ops.pop_front();
      lk.unlock();
      run_op(op);
      lk.lock();
    }
    w->running = false;
  }

  // Queues an overlapped operation: ERROR_IO_PENDING.
  DWORD start(Op op) {
    op.ov->InternalHigh = 0;
    // Must be set before the operation is queued, or the worker could finish first and have its
    // result overwritten with kPending.
    op.ov->Internal = kPending;
    std::lock_guard<std::mutex> lk(m);
    if (closed) return ERROR_INVALID_HANDLE;
    op.token = token;
    // Accepts share the read queue, so a read started after an accept waits for the client, while
    // a write has its own thread and is not held up by a blocked read.
    Worker* w = op.kind == Op::Write ? &wr : &rd;
    w->ops.push_back(op);
    if (!w->running) {
      w->running = true;
      // The thread is detached, and the self reference it captures keeps the Core alive past the
      // closing of the handle.
      std::thread([self = shared_from_this(), w] { self->worker(w); }).detach();
    }
    w->cv.notify_one();
    return ERROR_IO_PENDING;
  }
};

// The handle's object: its last close ends the pipe end.
class PipeEnd : public plat::IoObject {
 public:
  std::shared_ptr<Core> core = std::make_shared<Core>();
  ~PipeEnd() override { core->close_end(); }
  int kind() const override { return plat::KOBJ_PIPE; }
  DWORD file_type() const override { return FILE_TYPE_PIPE; }
  int fd() const override { return core->fd; }

  DWORD read(void* buf, DWORD n, DWORD* done, OVERLAPPED* ov) override {
    // An overlapped end hands the work to a worker thread; otherwise the call runs on the caller's
    // thread and takes its own reference to the token, as cancel_locked may replace it meanwhile.
    if (core->overlapped) {
      if (!ov) return ERROR_INVALID_PARAMETER;
      return core->start({Op::Read, buf, n, ov, nullptr});
    }
    std::shared_ptr<CancelToken> t;
    {
      std::lock_guard<std::mutex> lk(core->m);
      t = core->token;
    }
    return core->do_read(buf, n, done, *t);
  }
  DWORD write(const void* buf, DWORD n, DWORD* done, OVERLAPPED* ov) override {
    if (core->overlapped) {
      if (!ov) return ERROR_INVALID_PARAMETER;
      return core->start({Op::Write, const_cast<void*>(buf), n, ov, nullptr});
    }
    std::shared_ptr<CancelToken> t;
    {
      std::lock_guard<std::mutex> lk(core->m);
      t = core->token;
    }
    return core->do_write(buf, n, done, *t);
  }
};

std::shared_ptr<PipeEnd> pipe_of(HANDLE h) { return plat::kernel_handle_as<PipeEnd>(h); }

HANDLE add(const std::shared_ptr<PipeEnd>& p) {
  HANDLE h = plat::kernel_handle_add(p);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// Is somebody listening on path? (a stale socket file is not)
bool live_socket(const std::string& path) {
  // A socket file left by a process that has ended refuses the connection, which tells it from a
  // server that is still listening.
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_un a = addr_of(path);
  bool live = connect(s, (sockaddr*)&a, (socklen_t)sizeof(a)) == 0 || errno == EAGAIN;
  close(s);
  return live;
}

}  // namespace

namespace plat {

bool is_pipe_name(LPCSTR name) {
  std::string n;
  bool bad = false;
  // A well-formed name on another server counts too, so that pipe_open_client can answer it with
  // ERROR_BAD_NETPATH.
  return parse_pipe_name(name, n, &bad) || bad;
}

HANDLE pipe_open_client(LPCSTR name, DWORD access, DWORD flags) {
  std::string n;
  bool bad = false;
  if (!parse_pipe_name(name, n, &bad)) {
    SetLastError(bad ? ERROR_BAD_NETPATH : ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = socket_path(n);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A server of this process: every instance busy gives ERROR_PIPE_BUSY, as on Windows
  // (the listening socket would queue the client where no instance ever takes it).
  std::shared_ptr<Listener> local;
  {
    std::lock_guard<std::mutex> lk(g_listeners_m);
    auto it = listeners().find(n);
    if (it != listeners().end()) local = it->second.lock();
    if (local && local->free_locked() <= 0) {
      SetLastError(ERROR_PIPE_BUSY);
      return INVALID_HANDLE_VALUE;
    }
    // The place is reserved under the lock before connecting, so two threads cannot both claim the
    // last free instance. do_accept turns the reservation into a connected instance; the failure
    // paths up to the peer check must hand it back through unqueue.
    if (local) ++local->queued;
  }
  auto unqueue = [&] {
    if (!local) return;
    std::lock_guard<std::mutex> lk(g_listeners_m);
    if (local->queued > 0) --local->queued;
  };
  int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (s < 0) {
    unqueue();
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  big_buffers(s);
  sockaddr_un a = addr_of(path);
  if (connect(s, (sockaddr*)&a, (socklen_t)sizeof(a)) != 0) {
    int e = errno;
    unqueue();
    close(s);
    SetLastError(e == EAGAIN ? ERROR_PIPE_BUSY : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!peer_is_us(s)) {
    unqueue();
    close(s);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto p = std::make_shared<PipeEnd>();
  p->core->fd = s;
  p->core->overlapped = (flags & FILE_FLAG_OVERLAPPED) != 0;
  p->core->message_type = true;  // byte read mode until SetNamedPipeHandleState says otherwise
  (void)access;
  return add(p);
}

bool pipe_associate(HANDLE h, const std::shared_ptr<CompletionQueue>& q, ULONG_PTR key) {
  auto p = pipe_of(h);
  if (!p) return false;
  std::lock_guard<std::mutex> lk(p->core->m);
  p->core->port = q;
  p->core->key = key;
  return true;
}

}  // namespace plat

HANDLE CreateNamedPipeA(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances, DWORD out_size,
                        DWORD in_size, DWORD, LPSECURITY_ATTRIBUTES) {
  std::string n;
  bool bad = false;
  if (!parse_pipe_name(name, n, &bad) || bad || max_instances == 0 || max_instances > PIPE_UNLIMITED_INSTANCES) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (name[2] != '.') {  // servers create local names only
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = socket_path(n);
  if (path.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<Listener> l;
  {
    // Held from the lookup until the new listener is in the map and counted, so threads creating
    // the same name at once end up sharing one socket instead of both binding the path.
    std::lock_guard<std::mutex> lk(g_listeners_m);
    l = listeners()[n].lock();
    if (l) {
      if (open_mode & FILE_FLAG_FIRST_PIPE_INSTANCE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      if (l->max_instances != PIPE_UNLIMITED_INSTANCES && (DWORD)l->instances >= l->max_instances) {
        SetLastError(ERROR_PIPE_BUSY);
        return INVALID_HANDLE_VALUE;
      }
    } else {
      if (live_socket(path)) {  // held by another process
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      unlink(path.c_str());
      int s = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_un a = addr_of(path);
      if (s < 0 || bind(s, (sockaddr*)&a, (socklen_t)sizeof(a)) != 0 || listen(s, 64) != 0) {
        if (s >= 0) close(s);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      chmod(path.c_str(), 0600);
      l = std::make_shared<Listener>();
      l->fd = s;
      l->path = path;
      l->name = n;
      // The first instance sets the limit; the value passed for later ones is only checked for
      // range.
      l->max_instances = max_instances;
      listeners()[n] = l;
    }
    ++l->instances;
  }
  auto p = std::make_shared<PipeEnd>();
  Core& c = *p->core;
  c.server = true;
  c.listener = l;
  c.message_type = (pipe_mode & PIPE_TYPE_MESSAGE) != 0;
  c.read_message = c.message_type && (pipe_mode & PIPE_READMODE_MESSAGE);
  c.nowait = (pipe_mode & PIPE_NOWAIT) != 0;
  c.overlapped = (open_mode & FILE_FLAG_OVERLAPPED) != 0;
  c.out_size = out_size;
  c.in_size = in_size;
  return add(p);
}
HANDLE CreateNamedPipe(LPCSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances, DWORD out_size,
                       DWORD in_size, DWORD timeout, LPSECURITY_ATTRIBUTES sa) {
  return CreateNamedPipeA(name, open_mode, pipe_mode, max_instances, out_size, in_size, timeout, sa);
}

BOOL ConnectNamedPipe(HANDLE h, LPOVERLAPPED ov) {
  auto p = pipe_of(h);
  if (!p || !p->core->server) {
    SetLastError(p ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lk(p->core->m);
    if (p->core->fd >= 0) {
      SetLastError(ERROR_PIPE_CONNECTED);
      return FALSE;
    }
  }
  DWORD e;
  if (p->core->overlapped && ov) {
    // A client that connected before: the instance is connected at once and nothing
    // completes (Windows answers ERROR_PIPE_CONNECTED).
    std::shared_ptr<CancelToken> t;
    {
      std::lock_guard<std::mutex> lk(p->core->m);
      t = p->core->token;
    }
    if (p->core->do_accept(*t, true) == 0) {
      SetLastError(ERROR_PIPE_CONNECTED);
      return FALSE;
    }
    // A queued accept gives ERROR_IO_PENDING, so the function returns FALSE with that as the last
    // error, the usual answer for an overlapped call under way.
    e = p->core->start({Op::Accept, nullptr, 0, ov, nullptr});
  } else {
    std::shared_ptr<CancelToken> t;
    {
      std::lock_guard<std::mutex> lk(p->core->m);
      t = p->core->token;
    }
    e = p->core->do_accept(*t);
    if (ov) {
      ov->Internal = e;
      ov->InternalHigh = 0;
      if (ov->hEvent) SetEvent(ov->hEvent);
    }
  }
  if (e) {
    SetLastError(e);
    return FALSE;
  }
  return TRUE;
}

BOOL DisconnectNamedPipe(HANDLE h) {
  auto p = pipe_of(h);
  if (!p || !p->core->server) {
    SetLastError(p ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Core& c = *p->core;
  std::lock_guard<std::mutex> lk(c.m);
  c.cancel_locked();
  // From here the instance counts as free, and a local client may connect and queue before the
  // server calls ConnectNamedPipe again.
  c.uncount_locked();
  if (c.fd >= 0) {
    shutdown(c.fd, SHUT_RDWR);
    c.retired.push_back(c.fd);  // closed at the end: a worker may still poll it
    c.fd = -1;
  }
  c.rest.clear();
  return TRUE;
}

BOOL WaitNamedPipeA(LPCSTR name, DWORD timeout) {
  std::string n;
  bool bad = false;
  if (!parse_pipe_name(name, n, &bad)) {
    SetLastError(bad ? ERROR_BAD_NETPATH : ERROR_INVALID_NAME);
    return FALSE;
  }
  std::string path = socket_path(n);
  DWORD ms = timeout == NMPWAIT_USE_DEFAULT_WAIT ? 5000 : timeout;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == NMPWAIT_WAIT_FOREVER ? 0 : ms);
  // Looks at least once, then about every 10 ms until the time is up, with the lock dropped before
  // each sleep. TRUE reserves nothing: another client may take the instance first, and the open
  // that follows can then fail with ERROR_PIPE_BUSY.
  for (;;) {
    struct stat st;
    if (!path.empty() && stat(path.c_str(), &st) == 0) {
      std::lock_guard<std::mutex> lk(g_listeners_m);
      auto it = listeners().find(n);
      auto local = it != listeners().end() ? it->second.lock() : nullptr;
      if (!local || local->free_locked() > 0) return TRUE;  // a free instance (always, for another process)
    }
    if (ms != NMPWAIT_WAIT_FOREVER && std::chrono::steady_clock::now() >= end) break;
    Sleep(10);
  }
  SetLastError(ERROR_SEM_TIMEOUT);
  return FALSE;
}
BOOL WaitNamedPipe(LPCSTR name, DWORD timeout) { return WaitNamedPipeA(name, timeout); }

BOOL CallNamedPipeA(LPCSTR name, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD read, DWORD timeout) {
  if (read) *read = 0;
  if (!WaitNamedPipeA(name, timeout)) return FALSE;
  HANDLE h = plat::pipe_open_client(name, GENERIC_READ | GENERIC_WRITE, 0);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  // In message read mode a reply longer than out_size makes the pipe read end with
  // ERROR_MORE_DATA; in byte mode the cut would go unreported.
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(h, &mode, nullptr, nullptr);
  DWORD put = 0, got = 0;
  BOOL ok = WriteFile(h, in, in_size, &put, nullptr) && ReadFile(h, out, out_size, &got, nullptr);
  // Saved because CloseHandle may change the last error.
  DWORD e = ok ? 0 : GetLastError();
  if (read) *read = got;
  CloseHandle(h);
  if (!ok) SetLastError(e);
  return ok;
}
BOOL CallNamedPipe(LPCSTR name, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD read, DWORD timeout) {
  return CallNamedPipeA(name, in, in_size, out, out_size, read, timeout);
}

BOOL SetNamedPipeHandleState(HANDLE h, LPDWORD mode, LPDWORD, LPDWORD) {
  auto p = pipe_of(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (mode) {
    std::lock_guard<std::mutex> lk(p->core->m);
    bool msg = (*mode & PIPE_READMODE_MESSAGE) != 0;
    if (msg && !p->core->message_type) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The given mode replaces both settings, so leaving out PIPE_NOWAIT turns waiting back on.
    p->core->read_message = msg;
    p->core->nowait = (*mode & PIPE_NOWAIT) != 0;
  }
  return TRUE;
}

BOOL GetNamedPipeHandleStateA(HANDLE h, LPDWORD state, LPDWORD instances, LPDWORD max_collection,
                              LPDWORD collect_timeout, LPSTR user, DWORD user_size) {
  auto p = pipe_of(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Core& c = *p->core;
  if (state) *state = (c.read_message ? PIPE_READMODE_MESSAGE : 0) | (c.nowait ? PIPE_NOWAIT : 0);
  if (instances) {
    std::lock_guard<std::mutex> lk(g_listeners_m);
    *instances = c.listener ? (DWORD)c.listener->instances : 1;
  }
  if (max_collection) *max_collection = 0;
  if (collect_timeout) *collect_timeout = 0;
  if (user) {
    if (!c.server) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    DWORD n = user_size;
    if (!GetUserNameA(user, &n)) return FALSE;  // the client is always this user
  }
  return TRUE;
}
BOOL GetNamedPipeHandleState(HANDLE h, LPDWORD state, LPDWORD instances, LPDWORD max_collection,
                             LPDWORD collect_timeout, LPSTR user, DWORD user_size) {
  return GetNamedPipeHandleStateA(h, state, instances, max_collection, collect_timeout, user, user_size);
}

BOOL GetNamedPipeInfo(HANDLE h, LPDWORD flags, LPDWORD out_size, LPDWORD in_size, LPDWORD max_instances) {
  auto p = pipe_of(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Core& c = *p->core;
  if (flags) *flags = (c.server ? PIPE_SERVER_END : PIPE_CLIENT_END) | (c.message_type ? PIPE_TYPE_MESSAGE : 0);
  if (out_size) *out_size = c.out_size;
  if (in_size) *in_size = c.in_size;
  if (max_instances) *max_instances = c.listener ? c.listener->max_instances : PIPE_UNLIMITED_INSTANCES;
  return TRUE;
}

BOOL PeekNamedPipe(HANDLE h, LPVOID buf, DWORD size, LPDWORD read, LPDWORD avail, LPDWORD left_in_message) {
  auto p = pipe_of(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Core& c = *p->core;
  std::lock_guard<std::mutex> lk(c.m);
  // A kept remainder is shown first, as it is what the next read returns; otherwise the next
  // packet is peeked and stays in the socket. A connected pipe with nothing to read succeeds with
  // zero counts. For a fresh 10-byte message and size = 4, read is 4, avail 10 and left_in_message
  // 6.
  std::string data = c.rest;
  if (data.empty() && c.fd >= 0) {
    char probe;
    ssize_t len = recv(c.fd, &probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (len == 0) {
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
    if (len > 0) {
      data.resize((size_t)len);
      ssize_t r = recv(c.fd, data.data(), data.size(), MSG_PEEK | MSG_DONTWAIT);
      data.resize(r > 0 ? (size_t)r : 0);
    }
  } else if (data.empty()) {
    SetLastError(ERROR_PIPE_NOT_CONNECTED);
    return FALSE;
  }
  DWORD k = buf ? (DWORD)std::min<size_t>(size, data.size()) : 0;
  if (k) memcpy(buf, data.data(), k);
  if (read) *read = k;
  if (avail) *avail = (DWORD)data.size();
  if (left_in_message) *left_in_message = (DWORD)(data.size() - k);
  return TRUE;
}

BOOL GetOverlappedResult(HANDLE, LPOVERLAPPED ov, LPDWORD done, BOOL wait) {
  if (!ov) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (__atomic_load_n(&ov->Internal, __ATOMIC_ACQUIRE) == kPending) {
    if (!wait) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    HANDLE ev = (HANDLE)((uintptr_t)ov->hEvent & ~(uintptr_t)1);
    // The event alone does not prove that this operation is done, since it may be shared or
    // already set, so Internal is polled afterwards. Without an event that loop is the whole wait.
    if (ev) WaitForSingleObject(ev, INFINITE);
    while (__atomic_load_n(&ov->Internal, __ATOMIC_ACQUIRE) == kPending) Sleep(1);
  }
  // Given on failure as well: a read that ended in ERROR_MORE_DATA has delivered bytes.
  if (done) *done = (DWORD)ov->InternalHigh;
  DWORD e = (DWORD)ov->Internal;
  if (e) {
    SetLastError(e);
    return FALSE;
  }
  return TRUE;
}

BOOL CancelIoEx(HANDLE h, LPOVERLAPPED) {
  auto p = pipe_of(h);
  if (!p) {
    if (plat::kernel_handle_get(h)) return TRUE;  // other handles complete at once
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(p->core->m);
  // Reads, writes and accepts that are waiting end with ERROR_OPERATION_ABORTED, blocking calls
  // included since they hold the same token; operations started afterwards get the new one.
  p->core->cancel_locked();
  return TRUE;
}
BOOL CancelIo(HANDLE h) { return CancelIoEx(h, nullptr); }
