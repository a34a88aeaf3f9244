// In-process fan-out of window messages: windows subscribe to a message id and a
// broadcast of the id reaches each of them, in subscription order, by send or by post.
#pragma once
#include <windows.h>

#include <list>
#include <map>

#include "ZYToolsDef.h"

namespace ZYNS {

struct ZYTOOLS_API st_subscriber_list {
  st_subscriber_list();
  st_subscriber_list(const st_subscriber_list& other);
  st_subscriber_list& operator=(const st_subscriber_list& other);
  ~st_subscriber_list();

  CRITICAL_SECTION lock;  // guards a copy of one entry onto another
  std::list<HWND> windows;
};

class ZYTOOLS_API CClientBroadcastMgr {
 public:
  CClientBroadcastMgr();
  ~CClientBroadcastMgr();

  // Appends the window to the id's subscribers unless it is there already.
  void Subscribe(UINT msg, HWND hwnd);
  void Unsubscribe(UINT msg, HWND hwnd);
  // Sends (post false) or posts (post true) the message to every subscriber of the id.
  // The list is copied under the lock and the messages go out after it is released, so a
  // receiver may call the manager from any thread while it handles a sent broadcast;
  // a window unsubscribed before its turn is skipped.
  void Broadcast(UINT msg, WPARAM wp, LPARAM lp, bool post);

 private:
  CClientBroadcastMgr(const CClientBroadcastMgr&) = delete;
  CClientBroadcastMgr& operator=(const CClientBroadcastMgr&) = delete;

  bool IsSubscribed(UINT msg, HWND hwnd);

  CRITICAL_SECTION m_lock;
  std::map<UINT, st_subscriber_list> m_subscriptions;
};

}  // namespace ZYNS
