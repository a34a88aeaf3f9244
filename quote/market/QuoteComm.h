// The quote module's one connection to the quote server: the "2010" head, login and
// heartbeat, request numbering, the hand-over of received packets to the UI thread and
// the handling, routing and push fan-out of what arrives.
#pragma once
#include <LockSection.h>
#include <LongComm.h>
#include <windows.h>

#include <atomic>
#include <map>

#include "QuoteStruct.h"

class CReqHandleData;

class ZYQUOTE_API CQuoteComm : public ZYNS::CLongComm, public ZYNS::CCommEvent {
 public:
  // Sent to the message window before each reconnect try; registered at library load.
  static UINT sm_uMsgQuoteComm;

  CQuoteComm();
  virtual ~CQuoteComm();

  int GetHeadSize() override { return QPACKET_HEAD; }
  void GetHeadFlag(const char*& flag, int& flagLen, int& restLen) override;
  // The body length of a head of at least 8 bytes that begins with "2010", else 0.
  UINT GetRecvSize(const ZYNS::COMM_BUF& head) override;
  // Connecting thread: the login request from the machine identifier and the password
  // setting; true when it was written.
  bool SendLogin() override;
  void SendLoginOut() override {}
  // Heartbeat thread: false without sending until logged in and the markets initialised.
  bool SendHello() override;
  void DoCommConnectStatChanger(ZYNS::E_COMM_CONNECT_STAT stat) override;
  // Dispatch thread: a blocking comm_rsp_data send to the message window.
  void DoCommRecvData(const ZYNS::COMM_BUF& packet) override;
  void DoRetryConnectBegin() override;

  void SetMsgWnd(HWND wnd) { m_hMsgWnd = wnd; }
  HWND GetMsgWnd() const { return m_hMsgWnd; }
  bool IsInitMarket() const { return m_bInitMarket; }
  bool IsLogin() const { return m_bLogin; }

  // Numbers the built request for its window and value; sends it when send is not 0.
  // 1 when sent (always in test mode), else 0. Any thread.
  int SendReq(CReqHandleData* req, int send, UINT value);
  // Writes one whole packet (500 ms allowed), logged; 1 when every byte went out.
  int SendReq(const ZYNS::COMM_BUF& packet);

  // UI thread, the handler of comm_rsp_data: wParam is the packet (COMM_BUF*).
  void HandRecvData(WPARAM wParam, LPARAM lParam);
  // Feeds one packet (with or without head) to the stores and to one window.
  void TestCommRecvData(const ZYNS::COMM_BUF& packet, HWND wnd);
  // Fans a push sub-message out to its subscribed windows; 1 for 0x0A01 and 0x0A02, else 0.
  int SendSubscription(const ASK_DATA_EX& msg);
  // Frees the request-index table.
  void Clear();

 private:
  struct ReqFlag {
    BYTE index;
    HWND hWnd;
    UINT value;
  };

  BYTE GeneratedReqIndex(HWND wnd, UINT value, UINT& key);
  void ChangerReqData(const BYTE* packet, UINT len);
  void HandOne(const ASK_DATA_EX& msg);
  void HandLoginAnswer(const ASK_DATA_EX& msg);
  void HandMarketAnswer(const ASK_DATA_EX& msg, bool oneMarket);
  void RouteReply(const ASK_DATA_EX& msg);
  // Sends rsp_data with the body to the window that asked under the body's index.
  void DeliverReply(const BYTE* body);
  void Resubscribe();
  bool SendSimple(void (CReqHandleData::*build)());
  void SendToMsgWnd(UINT msg, WPARAM wParam, LPARAM lParam);
  // Reads the connection settings (password, largest body) from quote_login.ini.
  std::string ReadSettings();

  BYTE m_cNextIndex;
  std::map<BYTE, ReqFlag*> m_reqFlags;
  ZYNS::CLockSection m_csIndex;  // the table and the index
  ZYNS::CLockSection m_csSend;   // whole packets, one after another
  std::atomic<HWND> m_hMsgWnd;
  std::atomic<bool> m_bInitMarket;
  std::atomic<bool> m_bLogin;
  UINT m_uKeySerial;
};
