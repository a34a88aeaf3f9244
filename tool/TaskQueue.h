// A first-in, first-out queue of untyped items emptied by a worker thread: each item is
// handed to the owner's callback once to run and once to release. The worker starts with
// the first item pushed into an idle queue and ends by itself when the queue is empty.
#pragma once
#include "ZYCopy.h"

#include <deque>

#include "ToolApi.h"

namespace TOOL {

class TOOL_API CTaskQueue {
 public:
  enum EVENTTYPE { TASK_EVENT_RUN = 0, TASK_EVENT_DELETE = 1 };
  typedef int(__stdcall* TASK_CALLBACK)(void* user, void* item, EVENTTYPE event);

  CTaskQueue();
  ~CTaskQueue();

  // Before the first PushBack; items pushed earlier wait for the next push after it.
  void Init(void* user, TASK_CALLBACK callback);
  // Any thread. Appends the item and starts an idle worker when a callback is set; true.
  bool PushBack(void* item);
  // Waits for a running worker to end (not from the callback), then releases every queued
  // item front first with TASK_EVENT_DELETE on the calling thread (no call without callback).
  void DeleteAll();

 protected:
  // The front item removed, or null.
  void* PopFront();
  void Destroy() { DeleteAll(); }
  // False without callback or while the worker runs.
  bool StartThread();
  void StopThread();

 private:
  CTaskQueue(const CTaskQueue&) = delete;
  CTaskQueue& operator=(const CTaskQueue&) = delete;

  static unsigned int WorkThread(void* param);
  void _workThread();
  void StartLocked();

  std::deque<void*> m_items;  // guarded by m_lock
  void* m_pUser;
  TASK_CALLBACK m_pCallback;
  CThreadEx m_thread;
  CRITICAL_SECTION m_lock;
};

}  // namespace TOOL
