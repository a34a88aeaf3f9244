// Critical-section locks: an owned section and a scoped lock with static helpers.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

// Owns one critical section for the lifetime of the object.
class ZYTOOLS_API CLockSection {
 public:
  CLockSection();
  ~CLockSection();

  CRITICAL_SECTION* Get() { return &m_cs; }
  operator CRITICAL_SECTION*() { return &m_cs; }

 private:
  CLockSection(const CLockSection&) = delete;
  CLockSection& operator=(const CLockSection&) = delete;

  CRITICAL_SECTION m_cs;
};

// Holds a critical section for a scope. Sections are recursive for the holding thread.
class ZYTOOLS_API CAutoLock {
 public:
  explicit CAutoLock(CRITICAL_SECTION* cs);
  ~CAutoLock();

  static void Init(CRITICAL_SECTION* cs);
  static void Delete(CRITICAL_SECTION* cs);
  static void Lock(CRITICAL_SECTION* cs);
  static void UnLock(CRITICAL_SECTION* cs);
  // Interlocked 32-bit counters: the new value / the previous value.
  static LONG Increment(LONG* value);
  static LONG Decrement(LONG* value);
  static LONG Exchange(LONG* target, LONG value);

 private:
  CRITICAL_SECTION* m_pCS;
};

}  // namespace ZYNS
