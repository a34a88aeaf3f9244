// Owned zero-filled byte blocks and the message buffer of the connection classes.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

// An owned block of bytes; data is null exactly when size is 0.
class ZYTOOLS_API CBuffer {
 public:
  CBuffer();
  virtual ~CBuffer();

  // Frees the current block and allocates n zero-filled bytes; null (and empty) for 0 or on failure.
  BYTE* Alloc(UINT n);
  // The same without the zero fill, for a caller that writes every byte.
  BYTE* AllocUninit(UINT n);
  void Free();
  // Copies n bytes to the start and zero-fills the rest; 0 (nothing changed) when n exceeds the size.
  int Copy(UINT n, const BYTE* src);
  // Replaces the contents with a copy of the other buffer.
  void CopyData(const CBuffer& other);
  // Takes over the other's block; the other becomes empty.
  void MoveData(CBuffer& other);

  BYTE* GetBuf() { return m_pData; }
  const BYTE* GetBuf() const { return m_pData; }
  UINT GetBufSize() const { return m_nSize; }

 protected:
  // Forgets block and size without freeing.
  void Zore();

 private:
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;

  UINT m_nSize;
  BYTE* m_pData;
};

// A buffer with a read position and the bounds of the valid data. The positions are not
// adjusted when the block is reallocated: call InitPos again.
class ZYTOOLS_API COMM_BUF : public CBuffer {
 public:
  COMM_BUF();
  virtual ~COMM_BUF();

  void InitPos();
  // The read position, or null when it lies outside the block.
  BYTE* GetCurData();
  UINT GetValidDataLen() const { return (UINT)(m_pEnd - m_pBegin); }
  UINT GetRemainBufLen() const { return GetBufSize() - GetValidDataLen(); }
  void Seek(int offset) { m_pCurrent = (BYTE*)((uintptr_t)m_pCurrent + (intptr_t)offset); }
  void SeekBegin() { m_pCurrent = m_pBegin; }

  BYTE* m_pCurrent;
  BYTE* m_pBegin;
  BYTE* m_pEnd;
};

}  // namespace ZYNS
