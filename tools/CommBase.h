// Framed connection base: a socket that knows its protocol's packet head, and the head
// scanner that finds packet starts in a byte stream.
#pragma once
#include "Buffer.h"
#include "Socket.h"
#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CCommBase : public CSocket {
 public:
  enum { RECV_BUF_SIZE = 1048576 };
  // Largest body a head may announce by default; the length is the peer's word, so a
  // larger one is a protocol error rather than an allocation.
  enum : UINT { DEFAULT_MAX_BODY = 64u * 1024u * 1024u };

  explicit CCommBase(int nonBlocking);
  virtual ~CCommBase();

  virtual int GetHeadSize() { return 8; }
  virtual void GetHeadFlag(const char*& flag, int& flagLen, int& restLen) {
    flag = nullptr;
    flagLen = 0;
    restLen = 0;
  }
  // Body length announced by a complete head; 0 or all-ones: not a valid head.
  virtual UINT GetRecvSize(const COMM_BUF& head) = 0;

  // One framed message: head, body and one zero byte. 1, or 0 with outCode set.
  int RecvDataEx(COMM_BUF& out, int budget, int& outCode);
  // Whatever has arrived, at most 1 MiB. 1, or 0 with outCode set.
  int RecvData(COMM_BUF& out, int budget, int& outCode);
  // Sends the whole block of the message. 1 or 0.
  int SendData(const COMM_BUF& msg, int budget);

  void SetMaxBodySize(UINT n) { m_nMaxBody = n; }
  UINT GetMaxBodySize() const { return m_nMaxBody; }

 protected:
  COMM_BUF m_recvBuf;
  COMM_BUF m_headBuf;
  UINT m_nMaxBody;
};

// Collects a head: the fixed flag bytes followed by rest bytes.
class ZYTOOLS_API CHeadBuf : public COMM_BUF {
 public:
  CHeadBuf();
  virtual ~CHeadBuf();

  bool SetFlag(const char* flag, int flagLen, int restLen);
  // Offers the next stream byte; false when it does not continue a head (the scanner resets).
  bool PushByte(BYTE b);
  // Offers stream bytes as PushByte does, one after the other, until the head is full;
  // returns how many were taken.
  UINT PushBytes(const BYTE* d, UINT n);
  bool IsFull() const { return m_nFill == m_nFlagLen + m_nRestLen; }
  void Reset();
  // Starts the next head, leaving the buffer's bytes (each is written before it is read).
  void Restart() { m_nFill = 0; }

  int GetFlagLen() const { return m_nFlagLen; }
  int GetRestLen() const { return m_nRestLen; }
  int GetFill() const { return m_nFill; }

 private:
  std::string m_sFlag;
  int m_nFlagLen;
  int m_nRestLen;
  int m_nFill;
};

}  // namespace ZYNS
