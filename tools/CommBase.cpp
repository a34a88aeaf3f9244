/*
 * Receives and sends framed messages over the socket base class and scans byte streams for packet
 * heads. RecvDataEx reads a head of fixed size, asks the derived class for the body length and
 * then reads exactly that many bytes, whereas RecvData hands on whatever one receive yields.
 * CHeadBuf is fed by its caller and keeps its progress between calls, so a head may arrive in
 * pieces.
 */
#include "CommBase.h"

#include <cstring>

namespace ZYNS {

CCommBase::CCommBase(int nonBlocking) : CSocket(nonBlocking), m_nMaxBody(DEFAULT_MAX_BODY) {
  m_recvBuf.Alloc(RECV_BUF_SIZE);
  SetBufSize(RECV_BUF_SIZE);
}

CCommBase::~CCommBase() {
  m_recvBuf.Free();
  m_headBuf.Free();
  Close();
}

// Failures are told apart by outCode: -1 the socket check failed, -2 no usable head size or an
// incomplete head, -3 a refused body length, -4 no memory, -5 an incomplete body. On success
// outCode is left as it was. The budget is passed anew to the check and to both receives.
int CCommBase::RecvDataEx(COMM_BUF& out, int budget, int& outCode) {
  SOCKET s = GetSafeSocket();
  if (Check(s, 1, budget) != 1) {
    outCode = -1;
    return 0;
  }
  int headSize = GetHeadSize();
  if (headSize <= 0) {
    RecordError(ERR_RECV, 0);
    outCode = -2;
    return 0;
  }
  // Allocated once and reused by later calls, so GetHeadSize must not grow during the object's
  // life.
  if (!m_headBuf.GetBuf() && !m_headBuf.Alloc((UINT)headSize + 1)) {
    outCode = -4;
    return 0;
  }
  if (Recv(s, m_headBuf.GetBuf(), (UINT)headSize, budget) != (UINT)headSize) {
    RecordError(ERR_RECV, 0);
    outCode = -2;
    return 0;
  }
  // The head is read through GetBuf/GetBufSize: hand over exactly the head bytes.
  COMM_BUF head;
  if (!head.Alloc((UINT)headSize)) {
    outCode = -4;
    return 0;
  }
  head.Copy((UINT)headSize, m_headBuf.GetBuf());
  UINT body = GetRecvSize(head);
  if (body == 0 || body == 0xFFFFFFFFu || body > m_nMaxBody) {
    RecordError(ERR_RECV, 0);
    outCode = -3;
    return 0;
  }
  // Summed in 64 bits because a limit raised through SetMaxBodySize could let the sum pass 32
  // bits. A head of 8 and a body of 100 ask for 109 bytes.
  unsigned long long total = (unsigned long long)body + (unsigned)headSize + 1;
  if (total > 0xFFFFFFFFull || !out.Alloc((UINT)total)) {
    outCode = -4;
    return 0;
  }
  memcpy(out.GetBuf(), m_headBuf.GetBuf(), (size_t)headSize);
  if (Recv(s, out.GetBuf() + headSize, body, budget) != body) {
    // A record that already says timeout is kept, so the caller can still tell it from other
    // failures.
    if (GetLastError()->type != ERR_RECV_TIMEOUT) RecordError(ERR_RECV, 0);
    outCode = -5;
    return 0;
  }
  return 1;
}

int CCommBase::RecvData(COMM_BUF& out, int budget, int& outCode) {
  SOCKET s = GetSafeSocket();
  if (Check(s, 1, budget) != 1) {
    outCode = -1;
    return 0;
  }
  if (!m_recvBuf.GetBuf() && !m_recvBuf.Alloc(RECV_BUF_SIZE)) {
    outCode = -4;
    return 0;
  }
  // Clear the record first so that a failed receive that records nothing is told apart;
  // a receive that succeeds leaves the record as it was.
  st_error_info before;
  before.copy(GetLastError());
  RecordError(0, 0);
  UINT n = Recv(s, m_recvBuf.GetBuf(), m_recvBuf.GetBufSize());
  if (n > 0) {
    SetError(before);
    if (!out.Alloc(n)) {
      outCode = -4;
      return 0;
    }
    out.Copy(n, m_recvBuf.GetBuf());
    return 1;
  }
  outCode = -2;
  if (GetLastError()->type == 0) RecordError(ERR_RECV, 0);
  return 0;
}

int CCommBase::SendData(const COMM_BUF& msg, int budget) {
  if (msg.GetBufSize() == 0) return 0;
  SOCKET s = GetSafeSocket();
  if (Check(s, 0, budget) != 1) return 0;
  // A partial send counts as a failure, although some bytes may already be out.
  return Send(s, msg.GetBuf(), msg.GetBufSize(), budget) == msg.GetBufSize() ? 1 : 0;
}

CHeadBuf::CHeadBuf() : m_nFlagLen(0), m_nRestLen(0), m_nFill(0) {}

CHeadBuf::~CHeadBuf() {}

bool CHeadBuf::SetFlag(const char* flag, int flagLen, int restLen) {
  // A flag needs a positive length; without a flag the head consists of rest bytes alone.
  if (flag && flagLen <= 0) return false;
  if (restLen <= 0) return false;
  if (!flag) flagLen = 0;
  if (Alloc((UINT)(flagLen + restLen))) {
    if (flag) m_sFlag.append(flag, (size_t)flagLen);
    m_nFlagLen = flagLen;
    m_nRestLen = restLen;
    m_nFill = 0;
  }
  return true;
}

bool CHeadBuf::PushByte(BYTE b) {
  BYTE* p = GetBuf();
  if (!p) return false;
  if (m_nFill < m_nFlagLen) {
    if (b == (BYTE)m_sFlag[(size_t)m_nFill]) {
      p[m_nFill++] = b;
      return true;
    }
    Reset();
    return false;
  }
  if (m_nFill < m_nFlagLen + m_nRestLen) {
    p[m_nFill++] = b;
    return true;
  }
  // The head was already full: this byte is dropped and the collected head is cleared, so the
  // caller has to use the head and call Restart before pushing on.
  Reset();
  return false;
}

UINT CHeadBuf::PushBytes(const BYTE* d, UINT n) {
  BYTE* p = GetBuf();
  if (!p) return IsFull() ? 0 : n;
  const int total = m_nFlagLen + m_nRestLen, flagLen = m_nFlagLen;
  const char* flag = m_sFlag.data();
  int fill = m_nFill;
  UINT i = 0;
  int same = 0;
  if (fill == 0 && n >= (UINT)total)
    while (same < flagLen && d[same] == (BYTE)flag[same]) ++same;
  if (fill == 0 && n >= (UINT)total && same == flagLen) {
    // a whole head at hand (the common case)
    memcpy(p, d, (size_t)total);
    m_nFill = total;
    return (UINT)total;
  }
  // Flag bytes must match, rest bytes are taken as they come, and skipped bytes count as taken.
  // With flag "AB" and 2 rest bytes, "xABcdZ" returns 5 and leaves "Z" to the caller. On a full
  // head the loop does not run and 0 is returned.
  while (i < n && fill < total) {
    BYTE b = d[i++];
    if (fill >= flagLen || b == (BYTE)flag[fill]) {
      p[fill++] = b;
    } else {
      Reset();
      fill = 0;
    }
  }
  m_nFill = fill;
  return i;
}

void CHeadBuf::Reset() {
  m_nFill = 0;
  if (GetBuf()) memset(GetBuf(), 0, GetBufSize());
}

}  // namespace ZYNS
