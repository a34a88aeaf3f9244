#include "FilterRepeatWork.h"

#include "LockSection.h"

namespace ZYNS {

namespace {
// The burst stamp: the clock, never 0 (0 marks a slot without a burst).
LONG stamp_now() {
  LONG now = win_clock();
  return now == 0 ? 1 : now;
}
}  // namespace

CFilterRepeatWork::CFilterRepeatWork() {
  CAutoLock::Init(&m_lock);
  m_worker.Set(&CFilterRepeatWork::WorkFunc, this, -1);
}

CFilterRepeatWork::~CFilterRepeatWork() {
  // The worker uses the lock and the slots: it goes first.
  m_worker.Stop(INFINITE);
  ClearLocked();
  CAutoLock::Delete(&m_lock);
}

void CFilterRepeatWork::Start() {
  m_worker.Start();
  m_worker.WorkNow();  // items filed while no worker ran
}

void CFilterRepeatWork::Stop() { m_worker.Stop(INFINITE); }

void CFilterRepeatWork::GrowLocked(int slot) {
  if ((size_t)slot >= m_slots.size()) m_slots.resize((size_t)slot + 11);
}

void CFilterRepeatWork::AddWork(int slot, IWorkPara* item, int interval) {
  if (slot < 0 || !item) {
    if (item) item->Delete();
    return;
  }
  {
    CAutoLock lock(&m_lock);
    GrowLocked(slot);
    st_work_slot& s = m_slots[slot];
    if (interval > 0) s.interval = interval;
    if (s.pending) s.pending->Delete();
    s.pending = item;
    if (s.first_add == 0) s.first_add = (DWORD)stamp_now();
  }
  m_worker.WorkNow();
}

void CFilterRepeatWork::SetWorkMinInterval(int slot, int seconds) {
  if (slot < 0 || seconds <= 0) return;
  CAutoLock lock(&m_lock);
  GrowLocked(slot);
  m_slots[slot].interval = seconds;
}

void CFilterRepeatWork::ClearLocked() {
  std::vector<st_work_slot> old;
  old.swap(m_slots);
  for (st_work_slot& s : old)
    if (s.pending) s.pending->Delete();
}

void CFilterRepeatWork::Clear() {
  CAutoLock lock(&m_lock);
  ClearLocked();
}

unsigned int CFilterRepeatWork::WorkFunc(void* param) { return static_cast<CFilterRepeatWork*>(param)->_WorkFunc(); }

unsigned int CFilterRepeatWork::_WorkFunc() {
  while (!m_worker.IsPlanStop()) {
    bool busy = false;
    {
      CAutoLock lock(&m_lock);
      // By index: a work item may file more work or clear the filter while it runs.
      for (size_t i = 0; i < m_slots.size(); ++i) {
        st_work_slot& s = m_slots[i];
        if (!s.pending) continue;
        LONG elapsed = win_clock() - (LONG)s.first_add;
        if (elapsed < (LONG)s.interval * 1000) {
          busy = true;
          continue;
        }
        // The slot is emptied before its item runs, so that the item may file under it.
        IWorkPara* item = s.pending;
        s.pending = nullptr;
        s.first_add = 0;
        item->DoWork();
        item->Delete();
      }
    }
    if (!busy) break;
    Sleep(100);
  }
  return 0;
}

}  // namespace ZYNS
