// CNamedPipe between two processes of this user and between threads, over the layer's
// named pipes and completion ports.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NamedPipe.h"

// Handed to posix_spawn, so the variables set in spawn_child reach the child.
extern char** environ;

using TOOL::_OEDObject;
using TOOL::CNamedPipe;

namespace {

// A copy of what a finished request held, so the tests can examine it after the callback or
// message has returned.
struct Event {
  int kind;
  DWORD status, bytes;
  std::string data;
  DWORD thread;
};

// What the callback and the window saw.
struct Ctx {
  // Guards the two vectors, which the worker and the window's thread fill. The hooks below are
  // called without it.
  std::mutex m;
  std::vector<Event> calls, messages;
  CNamedPipe* pipe = nullptr;
  std::function<void(const Event&)> on_message;  // runs on the window's thread
  std::function<void(const Event&)> on_call;     // runs on the worker

  // The OVERLAPPED fields carry the result: Internal the status, InternalHigh the byte count. Data
  // is copied only for reads and by that count, so zero bytes survive.
  static Event read_of(_OEDObject* r) {
    Event e{r->m_nType, (DWORD)r->m_ov.Internal, (DWORD)r->m_ov.InternalHigh, "", GetCurrentThreadId()};
    if (r->m_nType == _OEDObject::KIND_READ) e.data.assign(r->m_pBuffer, e.bytes);
    return e;
  }
  static int __stdcall Callback(_OEDObject* r, void* user) {
    auto* c = static_cast<Ctx*>(user);
    Event e = read_of(r);
    // Runs before the lock is taken and before the event is stored, so a hook that blocks does not
    // hold up a thread calling count().
    if (c->on_call) c->on_call(e);
    std::lock_guard<std::mutex> lk(c->m);
    c->calls.push_back(e);
    return 0;
  }
  // The member pointer chooses between calls and messages. It takes the lock itself, so a caller
  // must not already hold m, which is not recursive.
  size_t count(std::vector<Event> Ctx::*which, int kind) {
    std::lock_guard<std::mutex> lk(m);
    size_t n = 0;
    for (auto& e : this->*which) n += e.kind == kind;
    return n;
  }
};

// How the window procedure finds the current test's Ctx. While it is null, pipe messages go to the
// default procedure; a test clears it before its local Ctx is gone.
Ctx* g_window_ctx = nullptr;

LRESULT CALLBACK PipeWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == CNamedPipe::sm_uEventMsg && g_window_ctx) {
    // The message carries the finished request in wParam.
    Event e = Ctx::read_of(reinterpret_cast<_OEDObject*>(wp));
    {
      std::lock_guard<std::mutex> lk(g_window_ctx->m);
      g_window_ctx->messages.push_back(e);
    }
    // Called after the lock is released and the event stored, so the hook may start the next pipe
    // operation or count events.
    if (g_window_ctx->on_message) g_window_ctx->on_message(e);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

HWND make_window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PipeWndProc;
  wc.lpszClassName = "ToolPipeTest";
  // The result is ignored because each call registers the same class name; what counts is the
  // window handle returned below.
  RegisterClassA(&wc);
  return CreateWindowExA(0, "ToolPipeTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Dispatches this thread's messages until pred holds (generous limit).
bool pump_until(const std::function<bool()>& pred, int limit_ms = 30000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    // Tested once the queue is empty, so the condition sees the effect of each message dispatched
    // so far.
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return pred();
    // Sleeps 5 ms at most: a condition changed by the worker may come without a message to wake
    // this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Used where the condition depends on the worker; it still dispatches this thread's messages while
// waiting.
bool wait_until(const std::function<bool()>& pred, int limit_ms = 30000) { return pump_until(pred, limit_ms); }

// The process id keeps parallel runs apart. A child has another id, so it must be given the
// finished name and cannot build it.
std::string pipe_name(const char* what) { return std::string("tool_io_") + what + "_" + std::to_string(getpid()); }

std::string big_message() {
  std::string s(100 * 1024, '\0');
  // The term i / 4096 shifts the pattern from one 4096-byte piece to the next. The first starts
  // with A and the second with V, and the 25 pieces all start with different letters, so a lost or
  // swapped piece shows.
  for (size_t i = 0; i < s.size(); ++i) s[i] = (char)('A' + (i * 7 + i / 4096) % 26);
  return s;
}

// Starts this same program again, limited to the one disabled test. Mode and name travel through
// the environment, which is set here before the spawn. Gives -1 if the start fails.
pid_t spawn_child(const std::string& mode, const std::string& name) {
  setenv("ZY_PIPE_MODE", mode.c_str(), 1);
  setenv("ZY_PIPE_NAME", name.c_str(), 1);
  std::string filter = "--gtest_filter=ToolPipe.DISABLED_Child";
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {(char*)"/proc/self/exe", filter.data(), also.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

int wait_child(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal gives 128 plus its number, such as 139 for signal 11, so it cannot
  // pass for a clean exit of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The other process: a client that writes two messages and reads one answer, or one Call.
TEST(ToolPipe, DISABLED_Child) {
  // Both variables must be set, as a null pointer cannot become a std::string; spawn_child sets
  // them.
  std::string mode = getenv("ZY_PIPE_MODE"), name = getenv("ZY_PIPE_NAME");
  if (mode == "call") {
    char out[64] = {};
    DWORD got = 0;
    ASSERT_TRUE(CNamedPipe::Call(".", name.c_str(), "ping", 4, out, sizeof out, &got, 20000));
    ASSERT_EQ(std::string(out, got), "pong");
    return;
  }
  // Static, so the bytes outlive the writes, whose completion is reported later through the
  // callback.
  static const char small[] = "0123456789";
  static const std::string big = big_message();
  Ctx ctx;
  CNamedPipe c;
  ASSERT_EQ(c.Init(&Ctx::Callback, &ctx, nullptr), 1);
  ASSERT_EQ(c.Connect(name.c_str(), ".", 20000), 1);
  int client = 0;
  ASSERT_TRUE(c.IsClientPipe(client));
  EXPECT_EQ(client, 1);
  ASSERT_EQ(c.Write(small, 10), 1);
  ASSERT_EQ(c.Write(big.data(), (DWORD)big.size()), 1);
  // Write returning 1 means only that the write was started, so both completions are awaited
  // before the read for the answer.
  ASSERT_TRUE(wait_until([&] { return ctx.count(&Ctx::calls, _OEDObject::KIND_WRITE) == 2; }));
  ASSERT_EQ(c.Read(64), 1);
  ASSERT_TRUE(wait_until([&] { return ctx.count(&Ctx::calls, _OEDObject::KIND_READ) == 1; }));
  // The pipe is still open and its worker alive, so the list is read under the lock.
  std::lock_guard<std::mutex> lk(ctx.m);
  for (auto& e : ctx.calls)
    if (e.kind == _OEDObject::KIND_READ) EXPECT_EQ(e.data, "done");
}

TEST(ToolPipe, MessagesBetweenTwoProcesses) {
  const std::string big = big_message();
  const size_t want_bytes = 10 + big.size();
  static const char done[] = "done";
  Ctx ctx;
  g_window_ctx = &ctx;
  HWND wnd = make_window();
  ASSERT_TRUE(wnd);
  CNamedPipe server;
  ctx.pipe = &server;
  size_t got_bytes = 0;
  // These steps drive the server: the accept starts the first read, each read starts another until
  // 10 + 102400 bytes are in, and then the answer goes out. got_bytes needs no lock because only
  // the window's thread touches it.
  ctx.on_message = [&](const Event& e) {  // the owner's thread starts the next operation
    if (e.kind == _OEDObject::KIND_ACCEPT) server.Read(4096);
    if (e.kind != _OEDObject::KIND_READ) return;
    got_bytes += e.bytes;
    if (got_bytes < want_bytes)
      server.Read(4096);
    else
      server.Write(done, 4);
  };
  std::string name = pipe_name("two");
  ASSERT_EQ(server.Init(&Ctx::Callback, &ctx, wnd), 1);
  ASSERT_EQ(server.Create(name.c_str(), 4096), 1);
  // Accept is started before the child exists, so that it is waiting when the client connects; the
  // other order makes it return 0, as AcceptAfterTheClientConnected shows.
  ASSERT_EQ(server.Accept(), 1);
  pid_t pid = spawn_child("exchange", name);
  ASSERT_GT(pid, 0);
  // Waits on the messages and not the calls, since the message for a request arrives after its
  // callback.
  ASSERT_TRUE(pump_until([&] { return ctx.count(&Ctx::messages, _OEDObject::KIND_WRITE) == 1; }));
  EXPECT_EQ(wait_child(pid), 0);

  // what the server end tells about itself
  char user[MAX_PATH] = {}, me[MAX_PATH] = {};
  DWORD n = sizeof me;
  GetUserNameA(me, &n);
  EXPECT_TRUE(server.GetClientUserName(user));
  EXPECT_STREQ(user, me);
  int flag = -1;
  EXPECT_TRUE(server.IsServerPipe(flag));
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(server.IsClientPipe(flag));
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(server.IsMessagePipe(flag));
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(server.IsBlockingPipe(flag));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(server.GetMaxInstances(), (DWORD)PIPE_UNLIMITED_INSTANCES);
  EXPECT_EQ(server.GetInboundBufferSize(), 4096u);
  EXPECT_EQ(server.GetOutboundBufferSize(), 4096u);
  EXPECT_EQ(server.GetCurrentInstances(), 1u);
  // Deleting joins the worker, so no further event can change the lists compared below.
  server.Delete();
  EXPECT_FALSE(server.IsOpen());

  std::lock_guard<std::mutex> lk(ctx.m);
  // each request: first the callback on the worker, then the message on this thread
  ASSERT_EQ(ctx.calls.size(), ctx.messages.size());
  for (size_t i = 0; i < ctx.calls.size(); ++i) {
    EXPECT_NE(ctx.calls[i].thread, GetCurrentThreadId());
    EXPECT_EQ(ctx.messages[i].thread, GetCurrentThreadId());
    EXPECT_EQ(ctx.calls[i].kind, ctx.messages[i].kind);
    EXPECT_EQ(ctx.calls[i].bytes, ctx.messages[i].bytes);
  }
  std::vector<Event> reads;
  for (auto& e : ctx.calls)
    if (e.kind == _OEDObject::KIND_READ) reads.push_back(e);
  // One read for the 10-byte message and 102400 / 4096 = 25 for the big one. The short message
  // stays separate because the pipe keeps message borders.
  ASSERT_EQ(reads.size(), 26u);
  EXPECT_EQ(reads[0].data, "0123456789");
  EXPECT_EQ(reads[0].status, 0u);
  std::string joined;
  for (size_t i = 1; i < reads.size(); ++i) {
    EXPECT_EQ(reads[i].bytes, 4096u) << i;
    // The big message fills 25 reads exactly. The first 24 report that more of it is waiting, and
    // only the last has status 0.
    EXPECT_EQ(reads[i].status, i + 1 < reads.size() ? (DWORD)ERROR_MORE_DATA : 0u) << i;
    joined += reads[i].data;
  }
  EXPECT_TRUE(joined == big);
  DestroyWindow(wnd);
  g_window_ctx = nullptr;
}

TEST(ToolPipe, CallDoesOneRequestAndAnswer) {
  static const char pong[] = "pong";
  Ctx ctx;
  g_window_ctx = &ctx;
  HWND wnd = make_window();
  CNamedPipe server;
  ctx.on_message = [&](const Event& e) {
    // Both messages fit in one read of 64 bytes at most, so no total has to be kept here.
    if (e.kind == _OEDObject::KIND_ACCEPT) server.Read(64);
    if (e.kind == _OEDObject::KIND_READ && e.data == "ping") server.Write(pong, 4);
  };
  std::string name = pipe_name("call");
  ASSERT_EQ(server.Init(&Ctx::Callback, &ctx, wnd), 1);
  ASSERT_EQ(server.Create(name.c_str(), 512), 1);
  ASSERT_EQ(server.Accept(), 1);
  pid_t pid = spawn_child("call", name);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(pump_until([&] { return ctx.count(&Ctx::messages, _OEDObject::KIND_WRITE) == 1; }));
  EXPECT_EQ(wait_child(pid), 0);
  server.Delete();
  DestroyWindow(wnd);
  g_window_ctx = nullptr;
}

TEST(ToolPipe, CreateTwiceKeepsTheFirst) {
  CNamedPipe a, b;
  std::string n1 = pipe_name("first"), n2 = pipe_name("second");
  ASSERT_EQ(a.Init(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(a.Create(n1.c_str(), 1024), 1);
  EXPECT_EQ(a.Create(n2.c_str(), 1024), 0);
  EXPECT_TRUE(a.IsOpen());
  ASSERT_EQ(b.Init(nullptr, nullptr, nullptr), 1);
  // Failing to connect to the second name shows that the refused Create left no pipe behind it.
  EXPECT_EQ(b.Connect(n2.c_str(), ".", 100), 0);  // never created
  // The client can connect although the server has not called Accept; the created instance is
  // enough.
  EXPECT_EQ(b.Connect(n1.c_str(), ".", 5000), 1);
  EXPECT_EQ(b.Connect(n1.c_str(), ".", 5000), 0);  // already open
}

TEST(ToolPipe, NamesAndCallFailures) {
  std::string name = pipe_name("busy"), longName(300, 'n');
  CNamedPipe s, c;
  ASSERT_EQ(s.Init(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(s.Create(longName.c_str(), 1024), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILENAME_EXCED_RANGE);
  ASSERT_EQ(s.Create(name.c_str(), 1024), 1);
  ASSERT_EQ(c.Init(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(c.Connect(longName.c_str(), ".", 100), 0);
  EXPECT_EQ(c.Connect(name.c_str(), "elsewhere", 100), 0);  // another computer cannot be reached
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_NETPATH);
  char out[16];
  DWORD got = 7;
  EXPECT_FALSE(CNamedPipe::Call(".", longName.c_str(), "x", 1, out, sizeof out, &got, 100));
  EXPECT_FALSE(CNamedPipe::Call(".", pipe_name("none").c_str(), "x", 1, out, sizeof out, &got, 200));
  // the one instance taken: no free instance within the time-out
  ASSERT_EQ(c.Connect(name.c_str(), ".", 5000), 1);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(CNamedPipe::Call(".", name.c_str(), "x", 1, out, sizeof out, &got, 300));
  // 250 ms against a time-out of 300 leaves room for timer inaccuracy and still rules out an
  // immediate failure.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));  // it waited
}

TEST(ToolPipe, ReadOnABrokenPipeIsReleasedWithoutCallback) {
  Ctx ctx;
  CNamedPipe s, c;
  std::string name = pipe_name("broken");
  ASSERT_EQ(s.Init(&Ctx::Callback, &ctx, nullptr), 1);
  ASSERT_EQ(s.Create(name.c_str(), 1024), 1);
  ASSERT_EQ(s.Accept(), 1);
  ASSERT_EQ(c.Init(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(c.Connect(name.c_str(), ".", 5000), 1);
  // The accept has to be finished first, so that the read below starts on a connected pipe.
  ASSERT_TRUE(wait_until([&] { return ctx.count(&Ctx::calls, _OEDObject::KIND_ACCEPT) == 1; }));
  ASSERT_EQ(s.Read(100), 1);  // pending
  c.Delete();                 // the client goes while the read waits
  // a later read on the broken pipe fails too; Delete then joins the worker
  s.Read(100);
  s.Delete();
  EXPECT_EQ(ctx.count(&Ctx::calls, _OEDObject::KIND_READ), 0u);
  // Read without the lock, which is fine once Delete has joined the worker. The one event is the
  // accept.
  EXPECT_EQ(ctx.calls.size(), 1u);
}

TEST(ToolPipe, DestroyedWindowGetsNoMessage) {
  Ctx ctx;
  g_window_ctx = &ctx;
  HWND wnd = make_window();
  CNamedPipe s, c;
  std::string name = pipe_name("nownd");
  ASSERT_EQ(s.Init(&Ctx::Callback, &ctx, wnd), 1);
  ASSERT_EQ(s.Create(name.c_str(), 1024), 1);
  // The pipe was given this handle in Init and keeps it, so the accept below completes for a
  // window that no longer exists. The callback must still come.
  DestroyWindow(wnd);
  ASSERT_EQ(s.Accept(), 1);
  ASSERT_EQ(c.Init(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(c.Connect(name.c_str(), ".", 5000), 1);
  ASSERT_TRUE(wait_until([&] { return ctx.count(&Ctx::calls, _OEDObject::KIND_ACCEPT) == 1; }));
  s.Delete();
  EXPECT_TRUE(ctx.messages.empty());
  g_window_ctx = nullptr;
}

TEST(ToolPipe, AcceptAfterTheClientConnected) {
  Ctx ctx;
  CNamedPipe s, c;
  std::string name = pipe_name("early");
  ASSERT_EQ(s.Init(&Ctx::Callback, &ctx, nullptr), 1);
  ASSERT_EQ(s.Create(name.c_str(), 1024), 1);
  ASSERT_EQ(c.Init(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(c.Connect(name.c_str(), ".", 5000), 1);
  EXPECT_EQ(s.Accept(), 0);  // connected already: nothing to wait for
  // the pipe works all the same
  static const char hello[] = "hello";
  ASSERT_EQ(c.Write(hello, 5), 1);
  ASSERT_EQ(s.Read(16), 1);
  ASSERT_TRUE(wait_until([&] { return ctx.count(&Ctx::calls, _OEDObject::KIND_READ) == 1; }));
  // Since Accept returned 0, it must not produce a completion either; a second event here would
  // also upset the index used below.
  EXPECT_EQ(ctx.count(&Ctx::calls, _OEDObject::KIND_ACCEPT), 0u);
  std::lock_guard<std::mutex> lk(ctx.m);
  EXPECT_EQ(ctx.calls[0].data, "hello");
}

TEST(ToolPipe, DeleteJoinsTheWorker) {
  Ctx ctx;
  std::atomic<bool> inside{false}, finished{false};
  // Manual reset and not signalled at first, so the callback stays inside until the releaser sets
  // it.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ctx.on_call = [&](const Event&) {
    inside = true;
    // The limit of 20 seconds keeps a missing signal from blocking the worker for good.
    WaitForSingleObject(go, 20000);
    finished = true;
  };
  CNamedPipe s, c;
  std::string name = pipe_name("join");
  ASSERT_EQ(s.Init(&Ctx::Callback, &ctx, nullptr), 1);
  ASSERT_EQ(s.Create(name.c_str(), 1024), 1);
  ASSERT_EQ(s.Accept(), 1);
  ASSERT_EQ(c.Init(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(c.Connect(name.c_str(), ".", 5000), 1);
  // Makes sure that the worker is inside the callback, so Delete meets a busy worker and not an
  // idle one.
  ASSERT_TRUE(wait_until([&] { return inside.load(); }));
  // A second thread has to give the signal, because this one is held in Delete until the callback
  // returns.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetEvent(go);
  });
  s.Delete();
  // The flag is set at the end of the callback, so finding it true right after Delete shows that
  // Delete waited.
  EXPECT_TRUE(finished.load());
  releaser.join();
  CloseHandle(go);
  // Init without a pipe: the destructor stops the worker and closes the port
  { CNamedPipe idle; ASSERT_EQ(idle.Init(nullptr, nullptr, nullptr), 1); }
}
