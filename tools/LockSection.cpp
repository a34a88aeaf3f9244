/*
 * Wraps Win32 critical sections and interlocked counters in thin calls. A CAutoLock enters in its
 * constructor and leaves in its destructor, so the section must be initialized before it and
 * outlive it.
 */
#include "LockSection.h"

namespace ZYNS {

CLockSection::CLockSection() { InitializeCriticalSection(&m_cs); }
CLockSection::~CLockSection() { DeleteCriticalSection(&m_cs); }

CAutoLock::CAutoLock(CRITICAL_SECTION* cs) : m_pCS(cs) { EnterCriticalSection(m_pCS); }
CAutoLock::~CAutoLock() { LeaveCriticalSection(m_pCS); }

void CAutoLock::Init(CRITICAL_SECTION* cs) { InitializeCriticalSection(cs); }
void CAutoLock::Delete(CRITICAL_SECTION* cs) { DeleteCriticalSection(cs); }
// Each Lock needs its own UnLock on the same thread, nested ones included.
void CAutoLock::Lock(CRITICAL_SECTION* cs) { EnterCriticalSection(cs); }
void CAutoLock::UnLock(CRITICAL_SECTION* cs) { LeaveCriticalSection(cs); }

LONG CAutoLock::Increment(LONG* value) { return InterlockedIncrement(value); }
LONG CAutoLock::Decrement(LONG* value) { return InterlockedDecrement(value); }
LONG CAutoLock::Exchange(LONG* target, LONG value) { return InterlockedExchange(target, value); }

}  // namespace ZYNS
