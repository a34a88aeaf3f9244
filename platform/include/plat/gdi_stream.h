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
#define STGTY_STREAM 2
#ifndef STG_E_INVALIDFUNCTION
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
#endif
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
  // A second stream over the same bytes with its own seek position.
  virtual HRESULT Clone(IStream** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
};
typedef IStream* LPSTREAM;
#endif

// A read/write stream over a copy of the bytes (shlwapi).
IStream* WINAPI SHCreateMemStream(const BYTE* init, UINT size);

// A stream over a global memory block (ole32). A null block makes a new, empty one.
// The stream's size starts as GlobalSize(block); writes past the end grow the block.
// With delete_on_release the block is freed when the last stream over it (clones
// included) is released. Growing may move the block: GetHGlobalFromStream gives the
// current handle.
HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** out);
HRESULT WINAPI GetHGlobalFromStream(IStream* stream, HGLOBAL* out);
