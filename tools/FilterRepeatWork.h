// Collapses bursts of repeated work: items filed under a numbered slot replace the one
// pending there, and a slot's item runs once its minimum interval, counted from the
// first item of the burst, has passed.
#pragma once
#include <windows.h>

#include <vector>

#include "ThreadEx.h"
#include "ZYToolsDef.h"

namespace ZYNS {

// A work item; owned by the filter once filed.
class ZYTOOLS_API IWorkPara {
 public:
  virtual void Delete() = 0;
  virtual void DoWork() = 0;

 protected:
  virtual ~IWorkPara() = default;
};

struct ZYTOOLS_API st_work_slot {
  IWorkPara* pending = nullptr;
  DWORD first_add = 0;  // clock (ms) of the burst's first item; 0 = none
  int interval = 60;    // seconds
};

class ZYTOOLS_API CFilterRepeatWork {
 public:
  CFilterRepeatWork();
  ~CFilterRepeatWork();

  void Start();
  // Stops the worker, waiting without limit for its current pass.
  void Stop();
  // Files item under slot (slot >= 0; the filter owns item from now on); an interval above 0
  // becomes the slot's minimum interval in seconds.
  void AddWork(int slot, IWorkPara* item, int interval);
  // Sets a slot's interval (above 0 only); a slot not yet created is created.
  void SetWorkMinInterval(int slot, int seconds);
  // Removes every slot; pending items are deleted without running.
  void Clear();

  static unsigned int WorkFunc(void* param);
  unsigned int _WorkFunc();

 private:
  CFilterRepeatWork(const CFilterRepeatWork&) = delete;
  CFilterRepeatWork& operator=(const CFilterRepeatWork&) = delete;

  void GrowLocked(int slot);
  void ClearLocked();

  std::vector<st_work_slot> m_slots;
  CRITICAL_SECTION m_lock;
  CThreadEx m_worker;
};

}  // namespace ZYNS
