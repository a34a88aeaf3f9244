// The worker thread of the system: calls one work function periodically, once, or on
// every wake, and can be paused, woken and stopped from outside with a time-out.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>

#include "ZYToolsDef.h"

namespace ZYNS {

typedef unsigned int (*THREAD_WORK_FUNC)(void* param);

class ZYTOOLS_API CThreadEx {
 public:
  CThreadEx();
  ~CThreadEx();

  // cycle: a period in ms; -1 runs the function once per WorkNow; 0 runs it once at start.
  void Set(THREAD_WORK_FUNC func, void* param, int cycle);
  void SetWorkFunction(THREAD_WORK_FUNC func);
  void SetWorkParameter(void* param);
  void SetCycleTime(int cycle);

  void Start();
  // Wakes the worker (any thread may call it).
  void WorkNow();
  // Closes / opens the gate the worker passes before each run of the work function.
  void Pause();
  void Resume();
  // Waits for the thread to end while dispatching the calling thread's messages; the last wait result.
  DWORD Wait(DWORD ms);
#ifndef ZY_TOOL_COPY
  // Requests the stop, waits up to ms (INFINITE: until the end) and ends the thread if it still runs.
  // Called on the controlled thread itself it only requests the stop and lets the thread go on.
  void Stop(DWORD ms);
#else
  // TOOL's older stop: marks and wakes the thread, waits plainly (no message dispatch) up to ms
  // when positive, without limit for -1, not at all otherwise; never forces the thread to end.
  // Closes the handle and clears the id.
  void Stop(int ms);
  // For a work function that ends its pass: the object reads as not running from now on,
  // while the thread itself finishes (a Start may then begin a new one).
  void ClearThreadId();
#endif

  bool IsPlanStop() const;
  DWORD GetThreadld() const;
  HANDLE GetHandle() const;

  static unsigned __stdcall WorkThread(void* arg);

  // Worker state shared with the running thread, so that a thread ended late never
  // touches a destroyed object. In TOOL's copy the thread clears the handle and id kept
  // there when its loop ends.
  struct State;

 private:
  CThreadEx(const CThreadEx&) = delete;
  CThreadEx& operator=(const CThreadEx&) = delete;

  static void WorkFunc(State& st);

  std::shared_ptr<State> m_state;
};

}  // namespace ZYNS
