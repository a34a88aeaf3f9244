// Request buffers and their builders: one packet ("2010" head and body) per buffer, with
// the window that the reply goes to.
#pragma once
#include <Buffer.h>
#include <windows.h>

#include <vector>

#include "QuoteStruct.h"

// Body lengths and offsets of the login request.
constexpr int LOGIN_BODY = 156, LOGIN_USER_AT = 20, LOGIN_USER_LEN = 64, LOGIN_PWD_AT = 84, LOGIN_PWD_LEN = 72;

class ZYQUOTE_API CReqHandleData : public ZYNS::COMM_BUF {
 public:
  explicit CReqHandleData(HWND wnd = nullptr);
  virtual ~CReqHandleData();

  HWND GetReqWnd() const { return m_hWnd; }
  // The built body (packet offset 8), or null.
  BYTE* GetReqData() const { return m_pBody; }
  bool HasReqData() const { return m_pBody != nullptr; }
  // Body length of the built body (0 without one).
  UINT GetReqLen() const { return m_pBody ? GetBufSize() - QPACKET_HEAD : 0; }
  // Allocates the packet anew: n + 8 zero bytes with the "2010" head; the body pointer.
  BYTE* AllocBody(UINT n);

  // Period base (out) and multiplier (result) of a K-line period type; 0 and 0 when unknown.
  static int GetPeriodCode(int period, int customUnit, int customCount, int& base);

  void S_0x102(const char* user, const char* password);
  void S_0x101();
  void S_0x902();
  void S_0x905();
  // Nothing is built for an empty list.
  void S_0x201(const std::vector<st_code_info>& codes);
  void S_0x301(const st_code_info& code);
  void S_0x601(const st_code_info& code);
  void S_0x60B(const st_code_info& code);
  void S_0x304(const st_code_info& code, int param);
  void S_0x603(const st_code_info& code, WORD lastTicks);
  void S_0x402(const st_code_info& code, int period, int beginPos, WORD count, int customUnit, int customCount);
  // Every contract of the 0x0A01 / 0x0A02 push route; always a body (count 0: one empty slot).
  void S_0xA01();
  void S_0xA02();
  void S_0xA01Empty();
  void S_0xA02Empty();
  // The bodies of the requests that have one, combined and compressed; nothing when none
  // has a body or the compression fails.
  void S_0x8FFE(const std::vector<CReqHandleData*>& reqs);

 private:
  BYTE* BuildHead(WORD type, UINT len, WORD count, BYTE flags = 0);
  void BuildCodeReq(WORD type, const st_code_info& code);
  void BuildSubscription(WORD type, const std::vector<st_code_info>& codes);

  HWND m_hWnd;
  BYTE* m_pBody;
};

// Numbers the request and sends it when send is not 0, through the module's connection.
// 1 when sent; 0 when not sent, not built, or the module is not started.
ZYQUOTE_API int SendQuoteReq(CReqHandleData* req, int send, UINT value);
