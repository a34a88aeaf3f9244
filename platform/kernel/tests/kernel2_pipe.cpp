/*
 * Tests named pipes and I/O completion ports of the Windows layer. The pipe fixture gives each
 * test its own runtime directory and a name with the process id. One test exchanges long messages
 * between a blocking server thread and a client. Another keeps both ends on one thread and follows
 * overlapped operations through a completion port, including those that fail because an end was
 * closed. The rest cover name lookup, instance limits and a port without any file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include <windows.h>

#include "plat/kernel2.h"
#include "plat/kobject.h"

namespace {

class Kernel2Pipe : public ::testing::Test {
 protected:
  // The directory variable must be set before the first pipe is created, since the pipe's files go
  // below it. The process id in the name keeps test runs at the same time apart.
  void SetUp() override {
    char t[] = "/tmp/k2pipeXXXXXX";
    dir_ = mkdtemp(t);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    name_ = "\\\\.\\pipe\\k2test-" + std::to_string(getpid());
  }
  std::string dir_, name_;
};

// Gives repeatable test data: with seed 1 the bytes start 1, 32, 63. Different seeds keep the two
// directions apart, so a message echoed back by mistake would not compare equal.
std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)((i * 31 + seed) & 0xFF);
  return s;
}

// Reads one whole message with reads of `chunk` bytes on a message-mode handle.
std::string read_message(HANDLE h, DWORD chunk, int* reads) {
  std::string msg, buf(chunk, '\0');
  *reads = 0;
  for (;;) {
    DWORD got = 0;
    BOOL ok = ReadFile(h, buf.data(), chunk, &got, nullptr);
    ++*reads;
    // A read that fails with ERROR_MORE_DATA has still delivered its bytes, so they are appended
    // before the result is looked at. Any other error is put into the text, which makes the
    // caller's comparison fail and show the code.
    msg.append(buf.data(), got);
    if (ok) return msg;
    if (GetLastError() != ERROR_MORE_DATA) return msg + "<error " + std::to_string(GetLastError()) + ">";
  }
}

TEST_F(Kernel2Pipe, BlockingMessagesLargerThanOneRead) {
  HANDLE srv = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                PIPE_UNLIMITED_INSTANCES, 4096, 4096, 5000, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, srv);
  struct stat st;
  ASSERT_EQ(0, stat((dir_ + "/kwtr").c_str(), &st));
  // Only the owner may enter the directory that holds the pipes.
  EXPECT_EQ(0700u, st.st_mode & 0777);

  const std::string big = pattern(100000, 1), answer = pattern(70000, 2);
  std::string server_got;
  int server_reads = 0;
  // Connecting and reading block on this handle, so the server side needs a thread of its own.
  std::thread server([&] {
    BOOL c = ConnectNamedPipe(srv, nullptr);
    // The client may open the pipe before this call. That counts as an error,
    // ERROR_PIPE_CONNECTED, but the connection is good.
    if (!c && GetLastError() != ERROR_PIPE_CONNECTED) return;
    server_got = read_message(srv, 4096, &server_reads);
    DWORD put = 0;
    WriteFile(srv, answer.data(), (DWORD)answer.size(), &put, nullptr);
    std::string small(16, 'x');
    // Follows the long answer directly, so the client finds two messages queued and must not get
    // them joined.
    WriteFile(srv, small.data(), 16, &put, nullptr);
  });
  ASSERT_TRUE(WaitNamedPipeA(name_.c_str(), 5000));
  HANDLE cli = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, cli) << GetLastError();
  // A client handle starts in byte mode. Without this switch its reads would not stop at message
  // ends, nor report that more data is left.
  DWORD mode = PIPE_READMODE_MESSAGE;
  ASSERT_TRUE(SetNamedPipeHandleState(cli, &mode, nullptr, nullptr));
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(cli, big.data(), (DWORD)big.size(), &put, nullptr));
  EXPECT_EQ(big.size(), put);
  int reads = 0;
  std::string got = read_message(cli, 8192, &reads);
  EXPECT_EQ(answer.size(), got.size());
  EXPECT_TRUE(got == answer);
  // Eight full reads give 65536 bytes and the ninth gives the remaining 4464.
  EXPECT_EQ(9, reads);  // 70000 bytes in 8192-byte reads
  // Message boundaries stay: the next message is read on its own.
  got = read_message(cli, 8192, &reads);
  EXPECT_EQ(std::string(16, 'x'), got);
  // The server thread writes server_got and server_reads, so they may be read only after the join.
  server.join();
  EXPECT_TRUE(server_got == big);
  // 24 reads of 4096 bytes give 98304, and one more gives the last 1696 of 100000.
  EXPECT_EQ(25, server_reads);

  DWORD flags = 0;
  ASSERT_TRUE(GetNamedPipeInfo(srv, &flags, nullptr, nullptr, nullptr));
  EXPECT_EQ((DWORD)(PIPE_SERVER_END | PIPE_TYPE_MESSAGE), flags);
  ASSERT_TRUE(GetNamedPipeInfo(cli, &flags, nullptr, nullptr, nullptr));
  EXPECT_EQ(0u, flags & PIPE_SERVER_END);
  // The client goes: the server's next read sees a broken pipe.
  CloseHandle(cli);
  char b[8];
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(srv, b, sizeof(b), &n, nullptr));
  EXPECT_EQ((DWORD)ERROR_BROKEN_PIPE, GetLastError());
  EXPECT_TRUE(DisconnectNamedPipe(srv));
  CloseHandle(srv);
}

TEST_F(Kernel2Pipe, OverlappedWithCompletionPort) {
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
  ASSERT_NE(nullptr, port);
  HANDLE srv = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 255, 1024, 1024, 5000, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, srv);
  // Ties the server end to the port with key 1, which comes back with its completions. The call
  // returns the port it was given.
  ASSERT_EQ(port, CreateIoCompletionPort(srv, port, 1, 0));

  OVERLAPPED acc{};
  acc.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // No client is there yet, so the accept stays pending and acc must remain valid until it
  // completes.
  EXPECT_FALSE(ConnectNamedPipe(srv, &acc));
  ASSERT_EQ((DWORD)ERROR_IO_PENDING, GetLastError());
  DWORD n;
  EXPECT_FALSE(GetOverlappedResult(srv, &acc, &n, FALSE));
  EXPECT_EQ((DWORD)ERROR_IO_INCOMPLETE, GetLastError());

  // Opening the client end completes the pending accept. The result shows up both on the port and
  // in the event of acc.
  HANDLE cli = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, cli);
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED done = nullptr;
  ASSERT_TRUE(GetQueuedCompletionStatus(port, &bytes, &key, &done, 10000));
  EXPECT_EQ(&acc, done);
  EXPECT_EQ(1u, key);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(acc.hEvent, 0));
  EXPECT_TRUE(GetOverlappedResult(srv, &acc, &n, TRUE));

  // A read posted before the data arrives; the message is longer than the read.
  std::string buf(1000, '\0');
  OVERLAPPED rd{};
  // This OVERLAPPED has no event, so its completion is seen only through the port.
  EXPECT_FALSE(ReadFile(srv, buf.data(), 1000, nullptr, &rd));
  ASSERT_EQ((DWORD)ERROR_IO_PENDING, GetLastError());
  const std::string msg = pattern(2500, 3);
  OVERLAPPED wr{};
  wr.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  BOOL w = WriteFile(cli, msg.data(), (DWORD)msg.size(), nullptr, &wr);
  // The write may finish at once or stay pending; both are fine, and the wait below covers either.
  if (!w) {
    ASSERT_EQ((DWORD)ERROR_IO_PENDING, GetLastError());
  }
  ASSERT_TRUE(GetOverlappedResult(cli, &wr, &n, TRUE));
  EXPECT_EQ(msg.size(), n);

  std::string got;
  // The 2500-byte message arrives as 1000, 1000 and 500 bytes. The first two completions report
  // ERROR_MORE_DATA, and the last one succeeds.
  for (int i = 0; i < 3; ++i) {
    BOOL ok = GetQueuedCompletionStatus(port, &bytes, &key, &done, 10000);
    ASSERT_EQ(&rd, done);
    got.append(buf.data(), bytes);
    if (i < 2) {
      EXPECT_FALSE(ok);
      EXPECT_EQ((DWORD)ERROR_MORE_DATA, GetLastError());
      // The structure and the buffer are used again, which is allowed only now that the earlier
      // read has completed and its bytes are copied. The result of the new read is not checked,
      // because its completion is queued to the port either way.
      memset(&rd, 0, sizeof(rd));
      ReadFile(srv, buf.data(), 1000, nullptr, &rd);
    } else {
      EXPECT_TRUE(ok);
    }
  }
  EXPECT_TRUE(got == msg);

  // Client closes with a read pending on the server: the read fails through the port.
  memset(&rd, 0, sizeof(rd));
  EXPECT_FALSE(ReadFile(srv, buf.data(), 1000, nullptr, &rd));
  CloseHandle(cli);
  // FALSE together with a non-null OVERLAPPED means that an operation failed, not that the wait
  // ran out.
  EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &done, 10000));
  EXPECT_EQ(&rd, done);
  EXPECT_EQ((DWORD)ERROR_BROKEN_PIPE, GetLastError());

  // Closing the server end aborts its pending accept.
  DisconnectNamedPipe(srv);
  OVERLAPPED acc2{};
  EXPECT_FALSE(ConnectNamedPipe(srv, &acc2));
  CloseHandle(srv);
  EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &done, 10000));
  EXPECT_EQ(&acc2, done);
  EXPECT_EQ((DWORD)ERROR_OPERATION_ABORTED, GetLastError());
  CloseHandle(acc.hEvent);
  CloseHandle(wr.hEvent);
  CloseHandle(port);
}

TEST_F(Kernel2Pipe, NamesAndErrors) {
  HANDLE h = CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  h = CreateFileA("\\\\faraway\\pipe\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ((DWORD)ERROR_BAD_NETPATH, GetLastError());
  EXPECT_FALSE(WaitNamedPipeA(name_.c_str(), 50));

  // The limit of two instances is set here. The first-instance flag succeeds only while the name
  // is unused, so the same call fails below.
  HANDLE a = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_MESSAGE, 2,
                              0, 0, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, a);
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                                   PIPE_TYPE_MESSAGE, 2, 0, 0, 0, nullptr));
  // Without the flag a second instance is allowed. A third would exceed the limit and gets
  // ERROR_PIPE_BUSY.
  HANDLE b = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 2, 0, 0, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, b);
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 2, 0, 0, 0, nullptr));
  EXPECT_EQ((DWORD)ERROR_PIPE_BUSY, GetLastError());
  // The client name "." and the computer's own name reach the same pipe.
  char comp[64];
  DWORD cn = sizeof(comp);
  ASSERT_TRUE(GetComputerNameA(comp, &cn));
  // Upper case on purpose: pipe names are compared without regard to case.
  std::string by_name = std::string("\\\\") + comp + "\\PIPE\\K2TEST-" + std::to_string(getpid());
  HANDLE c = CreateFileA(by_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, c) << GetLastError();
  CloseHandle(c);
  CloseHandle(a);
  CloseHandle(b);
  // Every instance closed: the name is gone.
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(Kernel2Iocp, PostGetTimeoutAndClose) {
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
  ASSERT_NE(nullptr, port);
  OVERLAPPED o{};
  ASSERT_TRUE(PostQueuedCompletionStatus(port, 12, 34, &o));
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED got = nullptr;
  // The packet is already queued, so a timeout of 0 is enough. Its byte count, key and pointer
  // come back as they were posted.
  ASSERT_TRUE(GetQueuedCompletionStatus(port, &bytes, &key, &got, 0));
  EXPECT_EQ(12u, bytes);
  EXPECT_EQ(34u, key);
  EXPECT_EQ(&o, got);
  EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &got, 20));
  EXPECT_EQ((DWORD)WAIT_TIMEOUT, GetLastError());
  // The null pointer tells a timeout from a failed operation, which would return its OVERLAPPED.
  EXPECT_EQ(nullptr, got);
  std::atomic<DWORD> err{0};
  std::thread waiter([&] {
    DWORD b;
    ULONG_PTR k;
    LPOVERLAPPED ov;
    if (!GetQueuedCompletionStatus(port, &b, &k, &ov, INFINITE)) err = GetLastError();
  });
  // Closing the port too early would test a call on a closed handle instead of a wait that is
  // interrupted. The loop gives up after 10000 rounds.
  for (int i = 0; i < 10000 && plat::waiting_threads(port) == 0; ++i) Sleep(1);  // it waits on the port
  EXPECT_EQ(plat::waiting_threads(port), 1u);
  CloseHandle(port);
  waiter.join();
  // Closing the port wakes the waiting thread with this error, and the join above makes its value
  // ready to read.
  EXPECT_EQ((DWORD)ERROR_ABANDONED_WAIT_0, err.load());
}

}  // namespace
