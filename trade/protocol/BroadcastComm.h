// The push channel: a long TCP connection to the broadcast server framed by an 8-digit decimal
// length head. The client sends only its registration and heart-beats; the receive thread hands
// every packet's text to the UI thread, and the reconnect thread brings the channel back up.
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "CommBase.h"
#include "Timer.h"
#include "TradeThread.h"

class CBroadcastPacket;

class CCommTrade : public ZYNS::CCommBase {
 public:
  CCommTrade() : ZYNS::CCommBase(1) {}
  ~CCommTrade() override = default;
  int GetHeadSize() override { return 8; }
  // Exactly 8 decimal digits; anything else is all-ones (a framing error).
  UINT GetRecvSize(const ZYNS::COMM_BUF& head) override;
  // The same check on raw bytes.
  static UINT ParseHead(const BYTE* head, size_t len);
};

class CBroadcastComm : public CCommTrade {
 public:
  CBroadcastComm();
  ~CBroadcastComm() override;

  // 1 registered (or already connected), 0 failed.
  int Regist();
  // Closes the socket and stops the heart-beat; announces state 0. Returns 0.
  int Unregist();
  int SendHeartbeat();
  // Hands a ConState packet of the state to the UI thread and waits until it was dispatched.
  void NotifyConState(int state);
  void TimeProc(UINT id);
  // 1 with the whole received text (head included) when a packet was read.
  int RecvPacket(std::string& out);
  LONG GetIdleFlag() const { return m_nIdle.load(); }

 private:
  // Sends the encoded packet; 1 or 0. Call with m_sockMutex held.
  int SendPacketLocked(CBroadcastPacket& packet, int budget);

  ZYNS::timer<CBroadcastComm> m_timer;
  std::atomic<LONG> m_nIdle{0};
  // Connect, send and close; never held across the blocking receive.
  std::recursive_mutex m_sockMutex;
  std::atomic<unsigned> m_nGeneration{0};  // counts closes, so a late failure closes only its own connection
  // The login (CTradeContext::GetLoginCount) of the last registration: a registration again in
  // the same login follows a break.
  std::atomic<unsigned> m_nRegisteredLogin{~0u};
};

class CBroadcastReciver : public CThreadBase {
 public:
  // Stops the thread, waiting without limit (serving sent messages meanwhile).
  void Clear() { Stop(INFINITE); }

 protected:
  void Run() override;
};

class CConnectStateMgr : public CThreadBase {
 public:
  void HandleConnectStateChange(const std::string& conState);
  int GetConnectState() const { return m_nState.load(); }
  // Stops the thread, waiting without limit; a connection a last reconnect made is released.
  void Clear();

 protected:
  void Run() override;

 private:
  std::atomic<short> m_nState{0};
};

extern CBroadcastComm gBroadcastComm;
extern CBroadcastReciver gBroadcastReciver;
extern CConnectStateMgr gConnectStateMgr;
