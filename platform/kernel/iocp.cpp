// I/O completion ports: a queue of completion packets. Pipe ends tied to a port post
// their overlapped completions to it; PostQueuedCompletionStatus adds packets directly.
#include "iocp.h"

#include <chrono>

#include "plat/kobject.h"

namespace {

class PortObj : public plat::KObject {
 public:
  int kind() const override { return plat::KOBJ_IOCP; }
  std::shared_ptr<plat::CompletionQueue> q = std::make_shared<plat::CompletionQueue>();
  ~PortObj() override {
    // Closing the port ends every wait on it.
    {
      std::lock_guard<std::mutex> lk(q->m);
      q->closed = true;
      q->packets.clear();
    }
    q->cv.notify_all();
  }
};

}  // namespace

namespace plat {
std::shared_ptr<CompletionQueue> completion_queue_of(HANDLE port) {
  auto p = kernel_handle_as<PortObj>(port);
  return p ? p->q : nullptr;
}
}  // namespace plat

HANDLE CreateIoCompletionPort(HANDLE file, HANDLE port, ULONG_PTR key, DWORD) {
  if (file == INVALID_HANDLE_VALUE) {
    if (port) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    HANDLE h = plat::kernel_handle_add(std::make_shared<PortObj>());
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
  }
  std::shared_ptr<plat::CompletionQueue> q;
  HANDLE result = port;
  if (port) {
    q = plat::completion_queue_of(port);
  } else {
    auto p = std::make_shared<PortObj>();
    q = p->q;
    result = plat::kernel_handle_add(p);
  }
  if (!q || !result) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!plat::kernel_handle_get(file)) {
    SetLastError(ERROR_INVALID_HANDLE);
    if (!port) CloseHandle(result);
    return nullptr;
  }
  // Only pipe ends complete asynchronously here; other handles complete at once and
  // post nothing, as a file opened without FILE_FLAG_OVERLAPPED does.
  plat::pipe_associate(file, q, key);
  return result;
}

BOOL GetQueuedCompletionStatus(HANDLE port, LPDWORD bytes, PULONG_PTR key, LPOVERLAPPED* ov, DWORD ms) {
  if (ov) *ov = nullptr;
  auto q = plat::completion_queue_of(port);
  if (!q || !bytes || !key || !ov) {
    SetLastError(q ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::unique_lock<std::mutex> lk(q->m);
  auto ready = [&] { return q->closed || !q->packets.empty(); };
  ++q->waiters;
  if (ms == INFINITE)
    q->cv.wait(lk, ready);
  else
    q->cv.wait_for(lk, std::chrono::milliseconds(ms), ready);
  --q->waiters;
  if (q->closed) {
    SetLastError(ERROR_ABANDONED_WAIT_0);
    return FALSE;
  }
  if (q->packets.empty()) {
    SetLastError(WAIT_TIMEOUT);
    return FALSE;
  }
  plat::CompletionPacket p = q->packets.front();
  q->packets.pop_front();
  lk.unlock();
  *bytes = p.bytes;
  *key = p.key;
  *ov = p.ov;
  if (p.error) {
    SetLastError(p.error);
    return FALSE;
  }
  return TRUE;
}

BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytes, ULONG_PTR key, LPOVERLAPPED ov) {
  auto q = plat::completion_queue_of(port);
  if (!q) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  q->post({bytes, key, ov, 0});
  return TRUE;
}
