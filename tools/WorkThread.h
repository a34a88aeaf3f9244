// A worker woken on demand that drains a locked FIFO queue of one-word items.
#pragma once
#include <windows.h>

#include <deque>

#include "ThreadEx.h"
#include "ZYToolsDef.h"

namespace ZYNS {

// One item chosen by the queue's user (an id, a code or a pointer); pointer-sized so
// that a pointer survives on 64-bit.
typedef DWORD_PTR WORKTH_DATA;

class ZYTOOLS_API CWorkThread {
 public:
  CWorkThread();
  ~CWorkThread();

  // 0 when a thread already runs; otherwise starts the worker and returns 1.
  int Strat();
  // Queues an item and wakes the worker.
  void Add(WORKTH_DATA data);
  // 0 when no thread runs; otherwise stops it (waiting up to ms) and returns 1.
  int Stop(DWORD ms);

  // Called on the worker thread for each item, in the order added.
  virtual void DoWork(WORKTH_DATA data) = 0;

 protected:
  // Moves the front item into data: 1, or 0 when the queue is empty.
  int Pop(WORKTH_DATA& data);

  static unsigned int WorkFunc(void* param);
  unsigned int _WorkFunc();

 private:
  CWorkThread(const CWorkThread&) = delete;
  CWorkThread& operator=(const CWorkThread&) = delete;

  CThreadEx m_thread;
  std::deque<WORKTH_DATA> m_queue;
  CRITICAL_SECTION m_lock;
};

}  // namespace ZYNS
