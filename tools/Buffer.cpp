#include "Buffer.h"

#include <cstdlib>
#include <cstring>

namespace ZYNS {

CBuffer::CBuffer() : m_nSize(0), m_pData(nullptr) {}

CBuffer::~CBuffer() { Free(); }

BYTE* CBuffer::Alloc(UINT n) {
  Free();
  if (n == 0) return nullptr;
  // malloc and memset rather than calloc, which bypasses the thread's cache of small blocks
  // (the empty asm keeps the compiler from folding the two back into calloc)
  m_pData = static_cast<BYTE*>(malloc(n));
  if (m_pData) {
    asm volatile("" : : "r"(m_pData) : "memory");
    memset(m_pData, 0, n);
    m_nSize = n;
  }
  return m_pData;
}

BYTE* CBuffer::AllocUninit(UINT n) {
  Free();
  if (n == 0) return nullptr;
  m_pData = static_cast<BYTE*>(malloc(n));
  if (m_pData) m_nSize = n;
  return m_pData;
}

void CBuffer::Free() {
  if (m_pData) free(m_pData);
  Zore();
}

int CBuffer::Copy(UINT n, const BYTE* src) {
  if (n > m_nSize) return 0;
  if (n && !src) return 0;
  if (n) memmove(m_pData, src, n);
  if (m_nSize > n) memset(m_pData + n, 0, m_nSize - n);
  return 1;
}

void CBuffer::CopyData(const CBuffer& other) {
  if (&other == this) return;
  Free();
  if (other.m_nSize == 0) return;
  if (Alloc(other.m_nSize)) memcpy(m_pData, other.m_pData, other.m_nSize);
}

void CBuffer::MoveData(CBuffer& other) {
  if (&other == this) return;
  // Callers move into empty buffers; a block still held here would otherwise leak.
  Free();
  m_pData = other.m_pData;
  m_nSize = other.m_nSize;
  other.Zore();
}

void CBuffer::Zore() {
  m_pData = nullptr;
  m_nSize = 0;
}

COMM_BUF::COMM_BUF() : m_pCurrent(nullptr), m_pBegin(nullptr), m_pEnd(nullptr) {}

COMM_BUF::~COMM_BUF() {}

void COMM_BUF::InitPos() { m_pCurrent = m_pBegin = m_pEnd = GetBuf(); }

BYTE* COMM_BUF::GetCurData() {
  // Compare as integers: a position seeked past the block must not be dereferenced.
  uintptr_t cur = (uintptr_t)m_pCurrent, beg = (uintptr_t)m_pBegin;
  if (!m_pCurrent || !m_pBegin) return nullptr;
  if (cur >= beg && cur < beg + GetBufSize()) return m_pCurrent;
  return nullptr;
}

}  // namespace ZYNS
