// Cross-process FindWindow and SendMessage(WM_COPYDATA) between processes of this
// program and user. Each process with top-level windows listens on a Unix socket in the
// user's private runtime folder (mode 0700); both ends check that the peer runs as the
// same user. Requests are framed and read field by field:
//   request  = u32 length, u8 kind, payload
//   FIND     payload = u8 has_class, str class, u8 has_name, str name   (str = u16 length, bytes)
//   SEND     payload = u32 hwnd, u32 msg, u64 wparam, u64 lparam, u64 dwData, u32 cbData, bytes
//   LIST     payload = (none)                 reply value = count, then count records
//   INFO     payload = u32 hwnd               reply is followed by one record
//   SHOW     payload = u32 hwnd, u32 cmd      reply value = ShowWindow's result
//   FORE     payload = u32 hwnd               reply value = SetForegroundWindow's result
//   reply    = u32 length, u8 ok, u64 value [, records]
//   record   = u32 hwnd, u32 pid, u32 tid, u32 style, u32 owner, str class, str text
// Only top-level windows answer. Only WM_COPYDATA carries data; other messages cross
// with integer parameters only, so system messages whose parameters point at memory
// (WM_GETTEXT, WM_SETTEXT, ...) are refused by the receiving side.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <thread>

#include "wm.h"

namespace plat {
std::string private_runtime_dir();
}

namespace plat::user {
std::vector<HWND> top_level_list();

namespace {

// Request kinds as they appear on the wire: the ipc_ functions write them and handle_request
// branches on them, so both ends must agree on the numbers.
constexpr uint8_t kFind = 1, kSend = 2, kList = 3, kInfo = 4, kShow = 5, kFore = 6;
// Upper bound on one payload, 16 MiB. read_frame checks it before allocating, and ipc_send keeps
// WM_COPYDATA below it.
constexpr uint32_t kMaxFrame = 16u << 20;
// Used for requests that run window code in the other process, which may take a while; plain
// lookups wait only 2000 ms.
constexpr int kReplyTimeoutMs = 30000;

// The user's private folder (mode 0700, owned by the user), empty when unsafe.
std::string runtime_dir() { return plat::private_runtime_dir(); }

// The kernel supplies the peer's uid through SO_PEERCRED, so nothing the peer sends can change it.
// A failed query counts as a foreign peer.
bool peer_is_me(int fd) {
  struct ucred cred;
  socklen_t len = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

// Loops because a stream socket may deliver fewer bytes than asked for. The timeout applies to
// each wait, not to the whole transfer, so a peer that keeps sending slowly can take longer than
// timeout_ms overall.
bool read_full(int fd, void* buf, size_t n, int timeout_ms) {
  char* p = (char*)buf;
  while (n) {
    pollfd pf{fd, POLLIN, 0};
    int r = poll(&pf, 1, timeout_ms);
    if (r <= 0) return false;
    ssize_t k = recv(fd, p, n, 0);
    // Zero means the peer closed the connection before n bytes came, which fails the read just as
    // an error does.
    if (k <= 0) {
      if (k < 0 && errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= (size_t)k;
  }
  return true;
}

bool write_full(int fd, const void* buf, size_t n) {
  const char* p = (const char*)buf;
  while (n) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE would
    // by default end the process.
    ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) {
      if (k < 0 && errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= (size_t)k;
  }
  return true;
}

// Builds a payload in little-endian order byte by byte, so the layout doesn't depend on struct
// padding. Reader is its mirror.
struct Writer {
  std::string b;
  void u8(uint8_t v) { b.push_back((char)v); }
  void u16(uint16_t v) {
    for (int i = 0; i < 2; ++i) b.push_back((char)(v >> (8 * i)));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((char)(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back((char)(v >> (8 * i)));
  }
  void str(const std::string& s) {
    // The length field has 16 bits, so longer strings are cut to 65535 bytes. Length and bytes use
    // the same limit; otherwise the reader would lose its place in the fields that follow.
    u16((uint16_t)std::min<size_t>(s.size(), 0xFFFF));
    b.append(s, 0, std::min<size_t>(s.size(), 0xFFFF));
  }
  // Prefixes the payload with its size, not counting the four length bytes themselves. A LIST
  // request has a payload of one byte and becomes 01 00 00 00 03.
  std::string frame() const {
    Writer w;
    w.u32((uint32_t)b.size());
    return w.b + b;
  }
};

// Reads fields in the order they were written. A read past the end clears ok and yields zero or an
// empty string, and ok never turns true again, so callers can read all fields first and test once.
// It holds a reference, so the string must outlive the Reader.
struct Reader {
  const std::string& b;
  size_t pos = 0;
  bool ok = true;
  explicit Reader(const std::string& s) : b(s) {}
  uint64_t num(int bytes) {
    if (pos + (size_t)bytes > b.size()) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    // The cast to uint8_t stops bytes of 0x80 and above from sign-extending into the higher bits.
    // The bytes 34 12 give 0x1234.
    for (int i = 0; i < bytes; ++i) v |= (uint64_t)(uint8_t)b[pos + (size_t)i] << (8 * i);
    pos += (size_t)bytes;
    return v;
  }
  std::string bytes(size_t n) {
    if (pos + n > b.size()) {
      ok = false;
      return {};
    }
    std::string s = b.substr(pos, n);
    pos += n;
    return s;
  }
  std::string str() { return bytes((size_t)num(2)); }
};

bool read_frame(int fd, std::string* out, int timeout_ms) {
  uint8_t h[4];
  if (!read_full(fd, h, 4, timeout_ms)) return false;
  uint32_t n = (uint32_t)h[0] | ((uint32_t)h[1] << 8) | ((uint32_t)h[2] << 16) | ((uint32_t)h[3] << 24);
  // The length is checked before resize, so a bad header can't cause a huge allocation. An empty
  // payload is refused because each request and reply has at least one byte.
  if (n == 0 || n > kMaxFrame) return false;
  out->resize(n);
  return read_full(fd, out->data(), n, timeout_ms);
}

// ---- the listening side ---------------------------------------------------------------
std::mutex g_mu;
// Set at the first attempt to listen, even if that attempt fails, so the setup runs once per
// process.
bool g_listening = false;
// Stays empty until the socket is bound and listening. cleanup_socket and peer_sockets read it
// under g_mu.
std::string g_path;

// Gives a complete frame: four length bytes, then nine of payload (ok and value). Callers that
// append records strip the first four with substr(4) and frame the result again, so that the
// length covers the records too.
std::string reply(bool ok, uint64_t value) {
  Writer w;
  w.u8(ok ? 1 : 0);
  w.u64(value);
  return w.frame();
}

// A top-level window of this process named by its value, or null.
std::shared_ptr<Window> top_level(uint32_t hv) {
  HWND h = (HWND)(uintptr_t)hv;
  if (!h || h == desktop_hwnd()) return nullptr;
  auto w = get_window(h);
  // Child windows are treated like unknown handles, so a caller can't tell the two apart.
  if (!w || w->parent) return nullptr;
  return w;
}

// Field order must match get_record. The lock keeps the window's fields from changing halfway
// through the record, and is released before anything is sent.
void put_record(Writer& w, const Window& win) {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  w.u32(plat::handle_value(win.hwnd));
  w.u32((uint32_t)getpid());
  w.u32(win.tid);
  w.u32(win.style);
  w.u32(plat::handle_value(win.owner));
  w.str(win.cls ? win.cls->name : std::string());
  w.str(win.text);
}

// System messages that carry plain integers only and may come from another process.
bool integer_message(UINT msg) {
  if (msg >= WM_USER) return true;  // the application's own messages travel as numbers
  // Below WM_USER only the listed messages pass; anything else is refused, including those whose
  // parameters are pointers, which would mean nothing in this address space.
  switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_SYSCOMMAND:
    case WM_COMMAND:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_QUERYOPEN:
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return true;
  }
  return false;
}

std::string handle_request(const std::string& req) {
  Reader r(req);
  uint8_t kind = (uint8_t)r.num(1);
  if (kind == kFind) {
    // Both strings are present even when their flag is 0. The flag keeps a null argument (matches
    // anything) apart from an empty string.
    bool has_cls = r.num(1);
    std::string cls = r.str();
    bool has_name = r.num(1);
    std::string name = r.str();
    if (!r.ok) return reply(false, 0);
    HWND h = FindWindowExA(nullptr, nullptr, has_cls ? cls.c_str() : nullptr, has_name ? name.c_str() : nullptr);
    return reply(h != nullptr, plat::handle_value(h));
  }
  if (kind == kSend) {
    uint32_t hv = (uint32_t)r.num(4);
    UINT msg = (UINT)r.num(4);
    uint64_t wp = r.num(8), lp = r.num(8), data = r.num(8);
    uint32_t cb = (uint32_t)r.num(4);
    std::string bytes = r.bytes(cb);
    if (!r.ok) return reply(false, 0);
    HWND h = (HWND)(uintptr_t)hv;
    if (!top_level(hv)) return reply(false, 0);  // only top-level windows are reachable
    if (msg != WM_COPYDATA && !integer_message(msg)) return reply(false, 0);
    LRESULT res;
    if (msg == WM_COPYDATA) {
      // The sender's lpData is an address in its own process, so the structure is rebuilt around
      // the received bytes. They live in this call's local string and are valid only until
      // SendMessageA returns; a window that needs them later must copy them.
      COPYDATASTRUCT cds{(ULONG_PTR)data, cb, cb ? bytes.data() : nullptr};
      res = SendMessageA(h, WM_COPYDATA, (WPARAM)0, (LPARAM)&cds);
    } else {
      res = SendMessageA(h, msg, (WPARAM)wp, (LPARAM)lp);
    }
    return reply(true, (uint64_t)res);
  }
  if (kind == kList) {
    Writer recs;
    uint64_t n = 0;
    for (HWND h : top_level_list()) {
      auto w = top_level(plat::handle_value(h));
      // A window may be destroyed between the listing and this lookup. It is skipped and not
      // counted, so n matches the records written.
      if (!w) continue;
      put_record(recs, *w);
      ++n;
    }
    std::string out = reply(true, n);
    Writer all;
    all.b = out.substr(4) + recs.b;
    return all.frame();
  }
  if (kind == kInfo || kind == kShow || kind == kFore) {
    uint32_t hv = (uint32_t)r.num(4);
    uint32_t cmd = kind == kShow ? (uint32_t)r.num(4) : 0;
    if (!r.ok) return reply(false, 0);
    // The shared pointer keeps the Window object alive through the calls below.
    auto w = top_level(hv);
    if (!w) return reply(false, 0);
    if (kind == kShow) {
      // cmd is unsigned here, so a negative value sent by a peer becomes a large one and is
      // refused by the same test.
      if (cmd > SW_MAX) return reply(false, 0);
      return reply(true, (uint64_t)ShowWindow(w->hwnd, (int)cmd));
    }
    if (kind == kFore) return reply(true, (uint64_t)SetForegroundWindow(w->hwnd));
    Writer rec;
    put_record(rec, *w);
    Writer all;
    all.b = reply(true, 0).substr(4) + rec.b;
    return all.frame();
  }
  return reply(false, 0);
}

void listen_loop(int lfd) {
  for (;;) {
    int fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a client that gave up before being accepted concerns one connection
      // only, so the loop goes on.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    // Each connection gets its own thread and carries one request, so a slow window procedure
    // doesn't hold up other askers. fd is captured by value because the loop moves on to the next
    // one.
    std::thread([fd] {
      if (!peer_is_me(fd)) {
        close(fd);
        return;
      }
      std::string req;
      if (read_frame(fd, &req, 5000)) {
        std::string out = handle_request(req);
        write_full(fd, out.data(), out.size());
      }
      close(fd);
    }).detach();
  }
}

void cleanup_socket() {
  std::lock_guard<std::mutex> lk(g_mu);
  if (!g_path.empty()) unlink(g_path.c_str());
}

bool fill_addr(const std::string& path, sockaddr_un* a) {
  // The terminating null must fit as well, so a path exactly as long as sun_path is refused rather
  // than cut short.
  if (path.size() >= sizeof(a->sun_path)) return false;
  memset(a, 0, sizeof(*a));
  a->sun_family = AF_UNIX;
  memcpy(a->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void start_listening() {
  std::lock_guard<std::mutex> lk(g_mu);
  if (g_listening) return;
  g_listening = true;
  std::string dir = runtime_dir();
  if (dir.empty()) return;
  std::string path = dir + "/wnd-" + std::to_string(getpid()) + ".sock";
  sockaddr_un a;
  if (!fill_addr(path, &a)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // A process that ended without cleanup may have left a socket file under the same pid, and bind
  // fails if the path exists.
  unlink(path.c_str());
  if (bind(fd, (sockaddr*)&a, sizeof(a)) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return;
  }
  chmod(path.c_str(), 0600);
  // Stored only after bind and listen succeed, so cleanup_socket removes nothing this process
  // didn't create.
  g_path = path;
  atexit(cleanup_socket);
  std::thread(listen_loop, fd).detach();
}

// ---- the asking side --------------------------------------------------------------------
struct Remote {
  std::string path;
  uint32_t hwnd;
  DWORD pid = 0, tid = 0;  // fixed for the window's life
};
std::mutex g_rmu;
std::vector<Remote> g_remotes;  // HWND value (index + 1) << 2 | 2

// Gives a window of another process a handle usable here. The first entry gets (1 << 2) | 2 = 6,
// the second 10. The same path and hwnd always yield the same handle, so handles can be compared.
// Entries are never removed, because a handle encodes its index. A pid of 0 means unknown and
// leaves the stored ids alone.
HWND remote_handle(const std::string& path, uint32_t hwnd, DWORD pid = 0, DWORD tid = 0) {
  std::lock_guard<std::mutex> lk(g_rmu);
  for (size_t i = 0; i < g_remotes.size(); ++i)
    if (g_remotes[i].path == path && g_remotes[i].hwnd == hwnd) {
      if (pid) g_remotes[i].pid = pid, g_remotes[i].tid = tid;
      return (HWND)(uintptr_t)(((i + 1) << 2) | 2);
    }
  g_remotes.push_back(Remote{path, hwnd, pid, tid});
  return (HWND)(uintptr_t)((g_remotes.size() << 2) | 2);
}

bool lookup_remote(HWND h, Remote* out) {
  uintptr_t v = (uintptr_t)h;
  // Reverses remote_handle: for 6 the low bits are 2 and 6 >> 2 = 1, hence entry 0. Other low bits
  // mean the handle isn't remote.
  if ((v & 3) != 2) return false;
  size_t i = (v >> 2);
  std::lock_guard<std::mutex> lk(g_rmu);
  if (i == 0 || i > g_remotes.size()) return false;
  *out = g_remotes[i - 1];
  return true;
}

// One request to the process listening at path; false when it cannot be reached.
bool ask(const std::string& path, const std::string& req, bool* ok, uint64_t* value, int timeout_ms,
         std::string* rest = nullptr) {
  sockaddr_un a;
  if (!fill_addr(path, &a)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The listener's uid is checked before the request is written, so no window data goes to another
  // user's process.
  if (connect(fd, (sockaddr*)&a, sizeof(a)) != 0 || !peer_is_me(fd) || !write_full(fd, req.data(), req.size())) {
    close(fd);
    return false;
  }
  std::string rep;
  bool got = read_frame(fd, &rep, timeout_ms);
  close(fd);
  if (!got) return false;
  Reader r(rep);
  *ok = r.num(1) != 0;
  *value = r.num(8);
  // Whatever follows the nine fixed bytes is the records. The return value says only that a full
  // reply came; whether the peer accepted the request is in *ok.
  if (rest && r.ok) *rest = rep.substr(r.pos);
  return r.ok;
}

struct Record {
  uint32_t hwnd = 0, pid = 0, tid = 0, style = 0, owner = 0;
  std::string cls, text;
};

bool get_record(Reader& r, Record* out) {
  out->hwnd = (uint32_t)r.num(4);
  out->pid = (uint32_t)r.num(4);
  out->tid = (uint32_t)r.num(4);
  out->style = (uint32_t)r.num(4);
  out->owner = (uint32_t)r.num(4);
  out->cls = r.str();
  out->text = r.str();
  // Zero is no valid window, so a record with it is rejected along with truncated ones.
  return r.ok && out->hwnd;
}

// The sockets of the other processes of this user.
std::vector<std::string> peer_sockets() {
  std::vector<std::string> out;
  std::string dir = runtime_dir();
  if (dir.empty()) return out;
  std::string mine;
  {
    std::lock_guard<std::mutex> lk(g_mu);
    mine = g_path;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // Nine is the length of "wnd-" plus ".sock"; the size test also keeps the substr offset from
    // wrapping on short names. A socket left by a dead process can still be listed, but connecting
    // to it fails and the callers pass over it.
    if (n.rfind("wnd-", 0) != 0 || n.size() < 9 || n.substr(n.size() - 5) != ".sock") continue;
    std::string path = dir + "/" + n;
    if (path != mine) out.push_back(path);
  }
  closedir(d);
  return out;
}

// A live look at one remote window; false when it is gone or unreachable.
bool query(HWND h, Remote* rem, Record* rec) {
  if (!lookup_remote(h, rem)) return false;
  Writer w;
  w.u8(kInfo);
  w.u32(rem->hwnd);
  bool ok = false;
  uint64_t v = 0;
  std::string rest;
  if (!ask(rem->path, w.frame(), &ok, &v, 2000, &rest) || !ok) return false;
  Reader r(rest);
  // The hwnd comparison makes sure the record describes the window that was asked about.
  return get_record(r, rec) && rec->hwnd == rem->hwnd;
}

// FALSE can mean a handle that isn't remote, a failed request or a zero result from the other
// side. The last error is set only for the failed request.
BOOL simple_request(HWND h, uint8_t kind, const uint32_t* arg) {
  Remote rem;
  if (!lookup_remote(h, &rem)) return FALSE;
  Writer w;
  w.u8(kind);
  w.u32(rem.hwnd);
  if (arg) w.u32(*arg);
  bool ok = false;
  uint64_t v = 0;
  if (!ask(rem.path, w.frame(), &ok, &v, kReplyTimeoutMs) || !ok) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return v ? TRUE : FALSE;
}

}  // namespace

void ipc_on_window_changed() {
  // Processes without top-level windows never open a socket. start_listening tests the flag again
  // under its lock, so concurrent calls start one listener.
  if (!g_listening && !top_level_list().empty()) start_listening();
}

HWND ipc_find_window(LPCSTR cls, LPCSTR name) {
  if (cls && IS_INTRESOURCE(cls)) return nullptr;  // atoms are per process
  Writer w;
  w.u8(kFind);
  w.u8(cls ? 1 : 0);
  w.str(cls ? cls : "");
  w.u8(name ? 1 : 0);
  w.str(name ? name : "");
  std::string req = w.frame();
  for (const std::string& path : peer_sockets()) {
    bool ok = false;
    uint64_t v = 0;
    if (!ask(path, req, &ok, &v, 2000)) continue;
    // The first process with a match wins, in directory order. Its raw value is wrapped because
    // the number has meaning only in that process.
    if (ok && v) return remote_handle(path, (uint32_t)v);
  }
  return nullptr;
}

std::vector<HWND> ipc_list_windows() {
  std::vector<HWND> out;
  Writer w;
  w.u8(kList);
  std::string req = w.frame();
  for (const std::string& path : peer_sockets()) {
    bool ok = false;
    uint64_t n = 0;
    std::string rest;
    // An unreachable process is left out, so the list can be partial.
    if (!ask(path, req, &ok, &n, 2000, &rest) || !ok) continue;
    Reader r(rest);
    for (uint64_t i = 0; i < n; ++i) {
      Record rec;
      if (!get_record(r, &rec)) break;
      out.push_back(remote_handle(path, rec.hwnd, rec.pid, rec.tid));
    }
  }
  return out;
}

bool ipc_window_info(HWND h, RemoteInfo* out) {
  Remote rem;
  Record rec;
  if (!query(h, &rem, &rec)) return false;
  // A null out just tests whether the window still exists.
  if (out) {
    out->pid = rec.pid;
    out->tid = rec.tid;
    out->style = rec.style;
    // The owner lives in the same process as the window, so it is registered under the same path.
    // Its pid stays 0 here unless already known.
    out->owner = rec.owner ? remote_handle(rem.path, rec.owner) : nullptr;
    out->cls = rec.cls;
    out->text = rec.text;
  }
  return true;
}

BOOL ipc_show_window(HWND h, int cmd) {
  if (cmd < 0 || cmd > SW_MAX) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint32_t c = (uint32_t)cmd;
  return simple_request(h, kShow, &c);
}

BOOL ipc_set_foreground(HWND h) { return simple_request(h, kFore, nullptr); }

// Translates a local handle for a remote window back to the number its own process uses; other
// handles give their own value.
uint32_t ipc_own_value(HWND h) {
  Remote rem;
  if (lookup_remote(h, &rem)) return rem.hwnd;
  return plat::handle_value(h);
}

bool ipc_is_remote(HWND h) {
  Remote r;
  return lookup_remote(h, &r);
}

LRESULT ipc_send(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool* okp) {
  Remote r;
  // Zero is also a legitimate message result, so callers need *okp to tell an answer from a
  // failure.
  if (okp) *okp = false;
  if (!lookup_remote(h, &r)) return 0;
  if (msg == WM_GETTEXT || msg == WM_GETTEXTLENGTH) {  // answered from a look at the window
    RemoteInfo info;
    if (!ipc_window_info(h, &info)) {
      SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (okp) *okp = true;
    if (msg == WM_GETTEXTLENGTH) return (LRESULT)info.text.size();
    char* buf = (char*)lp;
    if (!buf || wp == 0) return 0;
    // wp counts the terminating null. With wp = 5 and the text "Window", n = min(6, 4) = 4: the
    // buffer gets "Wind" plus a null, and 4 is returned. The test for wp == 0 above keeps the
    // subtraction from wrapping.
    size_t n = std::min<size_t>(info.text.size(), (size_t)wp - 1);
    memcpy(buf, info.text.data(), n);
    buf[n] = 0;
    return (LRESULT)n;
  }
  Writer w;
  w.u8(kSend);
  w.u32(r.hwnd);
  w.u32(msg);
  if (msg == WM_COPYDATA) {
    auto* cds = (const COPYDATASTRUCT*)lp;
    // The SEND fields before the data take 37 bytes, so the margin of 64 keeps the payload within
    // the kMaxFrame that read_frame accepts.
    if (!cds || (cds->cbData && !cds->lpData) || cds->cbData > kMaxFrame - 64) {
      SetLastErrorUser(ERROR_INVALID_PARAMETER);
      return 0;
    }
    w.u64(0);
    w.u64(0);
    w.u64(cds->dwData);
    w.u32(cds->cbData);
    w.b.append((const char*)cds->lpData, cds->cbData);
  } else {
    w.u64(wp);
    w.u64((uint64_t)lp);
    w.u64(0);
    w.u32(0);
  }
  bool ok = false;
  uint64_t v = 0;
  // A message the receiver refuses ends here too, with the same error as a window that is gone.
  if (!ask(r.path, w.frame(), &ok, &v, kReplyTimeoutMs) || !ok) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (okp) *okp = true;
  return (LRESULT)v;
}

}  // namespace plat::user

namespace plat {
uint32_t window_own_value(HWND hwnd) { return plat::user::ipc_own_value(hwnd); }
}  // namespace plat
