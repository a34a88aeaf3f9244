// Layer-internal: the queue behind a completion port, shared by the port handle, the
// threads waiting on it and the pipe ends associated with it.
#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include <windows.h>

namespace plat {

struct CompletionPacket {
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED ov = nullptr;
  DWORD error = 0;  // Win32 error of the operation, 0 on success
};

struct CompletionQueue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<CompletionPacket> packets;
  bool closed = false;
  int waiters = 0;  // threads inside GetQueuedCompletionStatus (guarded by m)
  void post(const CompletionPacket& p) {
    {
      std::lock_guard<std::mutex> lk(m);
      if (closed) return;
      packets.push_back(p);
    }
    cv.notify_one();
  }
};

// The queue of a port handle, null when h is not a port.
std::shared_ptr<CompletionQueue> completion_queue_of(HANDLE port);
// Ties a pipe end to a port (pipe.cpp); false when h is not a pipe end.
bool pipe_associate(HANDLE h, const std::shared_ptr<CompletionQueue>& q, ULONG_PTR key);

}  // namespace plat
