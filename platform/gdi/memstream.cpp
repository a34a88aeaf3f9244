// A reference-counted memory stream (SHCreateMemStream).
#include <algorithm>
#include <vector>

#include "gdi_impl.h"
#include "plat/gdi_stream.h"
#include "stream_impl.h"

namespace {
// Serves a growable byte buffer as an IStream, starting from a copy of the caller's data. Read,
// Write and Seek share one position, which may lie past the end.
class MemStream : public plat::gdi::StreamBase {
 public:
  MemStream(const BYTE* p, UINT n) : data_(p, p + n) {}
  HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
    if (!pv && cb) return E_POINTER;
    // At or past the end this gives 0 bytes, and the short read returns S_FALSE.
    size_t n = pos_ < data_.size() ? std::min<size_t>(cb, data_.size() - pos_) : 0;
    if (n) memcpy(pv, data_.data() + pos_, n);
    pos_ += n;
    if (read) *read = (ULONG)n;
    return n < cb ? S_FALSE : S_OK;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
    if (!pv && cb) return E_POINTER;
    // Growing fills any gap with zeros: writing 2 bytes at position 10 of a 4-byte stream zeroes
    // bytes 4 to 9.
    if (pos_ + cb > data_.size()) data_.resize(pos_ + cb);
    if (cb) memcpy(data_.data() + pos_, pv, cb);
    pos_ += cb;
    if (written) *written = cb;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* np) override {
    int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? (int64_t)pos_ : (int64_t)data_.size();
    if (origin > STREAM_SEEK_END) return E_INVALIDARG;
    int64_t p = base + move.QuadPart;
    if (p < 0) return E_INVALIDARG;
    pos_ = (size_t)p;
    if (np) np->QuadPart = pos_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    // The position stays put, even if it now lies past the end.
    data_.resize((size_t)size.QuadPart);
    return S_OK;
  }
  HRESULT Stat(STATSTG* st, DWORD) override {
    if (!st) return E_POINTER;
    memset(st, 0, sizeof *st);
    st->type = 2;  // STGTY_STREAM
    st->cbSize.QuadPart = data_.size();
    return S_OK;
  }

 private:
  std::vector<BYTE> data_;
  size_t pos_ = 0;
};
}  // namespace

IStream* WINAPI SHCreateMemStream(const BYTE* init, UINT size) {
  if (!init && size) return nullptr;
  return new MemStream(init, size);
}
