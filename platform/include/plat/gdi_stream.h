// The COM stream interface, as far as image loading uses it (Gdiplus::Bitmap, CImage).
#pragma once
#include "wintypes.h"

#ifndef PLAT_ISTREAM_DECLARED
#define PLAT_ISTREAM_DECLARED
typedef struct tagSTATSTG {
  LPWSTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime, ctime, atime;
  DWORD grfMode, grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits, reserved;
} STATSTG;
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1
struct IUnknown {
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual ~IUnknown() = default;
};
struct IStream : IUnknown {
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* read) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* written) = 0;
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER size) { return E_NOTIMPL; }
  virtual HRESULT Stat(STATSTG* st, DWORD flag) = 0;
};
typedef IStream* LPSTREAM;
#endif

// A read/write stream over a copy of the bytes (shlwapi).
IStream* WINAPI SHCreateMemStream(const BYTE* init, UINT size);
