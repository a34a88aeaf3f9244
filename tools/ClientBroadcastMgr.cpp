/*
 * Maps message ids to window lists behind one manager lock. Broadcast works from a snapshot and
 * asks IsSubscribed again before each delivery, so the lock is taken briefly for each target. A
 * window that subscribes after the snapshot gets its first message with the next broadcast.
 */
#include "ClientBroadcastMgr.h"

#include <algorithm>
#include <vector>

#include "LockSection.h"

namespace ZYNS {

st_subscriber_list::st_subscriber_list() { CAutoLock::Init(&lock); }

// A critical section cannot be copied, so the new entry initialises its own and takes over just
// the windows, read under the source's lock.
st_subscriber_list::st_subscriber_list(const st_subscriber_list& other) {
  CAutoLock::Init(&lock);
  CAutoLock hold(const_cast<CRITICAL_SECTION*>(&other.lock));
  windows = other.windows;
}

st_subscriber_list& st_subscriber_list::operator=(const st_subscriber_list& other) {
  if (this == &other) return *this;
  CAutoLock hold(const_cast<CRITICAL_SECTION*>(&other.lock));
  CAutoLock mine(&lock);
  windows = other.windows;
  return *this;
}

st_subscriber_list::~st_subscriber_list() { CAutoLock::Delete(&lock); }

CClientBroadcastMgr::CClientBroadcastMgr() { CAutoLock::Init(&m_lock); }

CClientBroadcastMgr::~CClientBroadcastMgr() {
  m_subscriptions.clear();
  CAutoLock::Delete(&m_lock);
}

void CClientBroadcastMgr::Subscribe(UINT msg, HWND hwnd) {
  CAutoLock lock(&m_lock);
  std::list<HWND>& l = m_subscriptions[msg].windows;
  if (std::find(l.begin(), l.end(), hwnd) == l.end()) l.push_back(hwnd);
}

void CClientBroadcastMgr::Unsubscribe(UINT msg, HWND hwnd) {
  CAutoLock lock(&m_lock);
  // Indexing the map creates an empty entry for an unknown id, here as in IsSubscribed and
  // Broadcast, so these lookups also change the map and need the lock.
  m_subscriptions[msg].windows.remove(hwnd);
}

bool CClientBroadcastMgr::IsSubscribed(UINT msg, HWND hwnd) {
  CAutoLock lock(&m_lock);
  const std::list<HWND>& l = m_subscriptions[msg].windows;
  return std::find(l.begin(), l.end(), hwnd) != l.end();
}

void CClientBroadcastMgr::Broadcast(UINT msg, WPARAM wp, LPARAM lp, bool post) {
  std::vector<HWND> targets;
  {
    CAutoLock lock(&m_lock);
    const std::list<HWND>& l = m_subscriptions[msg].windows;
    targets.assign(l.begin(), l.end());
  }
  for (HWND hwnd : targets) {
    // A window that unsubscribed while earlier receivers ran is skipped.
    if (!IsSubscribed(msg, hwnd)) continue;
    if (post)
      PostMessageA(hwnd, msg, wp, lp);
    else
      SendMessageA(hwnd, msg, wp, lp);
  }
}

}  // namespace ZYNS
