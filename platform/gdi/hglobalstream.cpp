// A stream over a global memory block (CreateStreamOnHGlobal, GetHGlobalFromStream).
#include <cstring>
#include <memory>
#include <mutex>

#include "gdi_impl.h"
#include "plat/gdi_stream.h"
#include "stream_impl.h"
#include "plat/winbase.h"

namespace {

// The block and the stream's size, shared by a stream and its clones.
struct Block {
  HGLOBAL mem = nullptr;
  uint64_t size = 0;
  bool free_on_release = false;
  std::mutex lock;
  ~Block() {
    // Runs when the last stream sharing the block lets go, so a clone keeps the memory alive after
    // the first stream is released.
    if (free_on_release && mem) GlobalFree(mem);
  }
  // Makes the block hold exactly n bytes; new bytes are zero. False when it cannot grow.
  bool resize(uint64_t n) {
    // Keeps the narrowing to SIZE_T below lossless.
    if (n > (uint64_t)SIZE_MAX / 2) return false;
    if (n != GlobalSize(mem)) {
      HGLOBAL m = GlobalReAlloc(mem, (SIZE_T)n, GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (!m) return false;
      // A failed GlobalReAlloc leaves mem and size as they were; a successful one may return a
      // different handle.
      mem = m;
    }
    size = n;
    return true;
  }
};

// An IStream whose memory and size live in the shared Block while the position is its own, so
// clones see each other's writes and size changes but seek separately. The methods that touch the
// block take its lock, which also guards pos_.
class HGlobalStream : public plat::gdi::StreamBase {
 public:
  explicit HGlobalStream(std::shared_ptr<Block> b, uint64_t pos = 0) : block_(std::move(b)), pos_(pos) {}
  HRESULT Read(void* pv, ULONG cb, ULONG* read) override {
    if (read) *read = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    // With 100 bytes and pos_ at 90, a request for 20 yields 10; at or past the end it yields 0,
    // since Seek lets pos_ pass the end.
    uint64_t n = pos_ < block_->size ? std::min<uint64_t>(cb, block_->size - pos_) : 0;
    if (n) {
      const BYTE* p = (const BYTE*)GlobalLock(block_->mem);
      if (!p) return E_FAIL;
      memcpy(pv, p + pos_, (size_t)n);
      GlobalUnlock(block_->mem);
    }
    pos_ += n;
    if (read) *read = (ULONG)n;
    return S_OK;  // a short read is not an error for this stream
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
    if (written) *written = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    if (!cb) return S_OK;
    std::lock_guard<std::mutex> g(block_->lock);
    // Growth also covers a gap left by Seek: 10 bytes written at 150 into a 100-byte stream make
    // it 160 long, with bytes 100 to 149 zeroed by resize().
    uint64_t end = pos_ + cb;
    if (end > block_->size && !block_->resize(end)) return STG_E_MEDIUMFULL;
    BYTE* p = (BYTE*)GlobalLock(block_->mem);
    if (!p) return E_FAIL;
    memcpy(p + pos_, pv, cb);
    GlobalUnlock(block_->mem);
    pos_ = end;
    if (written) *written = cb;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* np) override {
    std::lock_guard<std::mutex> g(block_->lock);
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = (int64_t)pos_; break;
      case STREAM_SEEK_END: base = (int64_t)block_->size; break;
      default: return STG_E_INVALIDFUNCTION;
    }
    int64_t p;
    // A position before the start or beyond int64_t is refused with pos_ unchanged; one past the
    // end is accepted and allocates nothing until a Write.
    if (__builtin_add_overflow(base, move.QuadPart, &p) || p < 0) return STG_E_INVALIDFUNCTION;
    pos_ = (uint64_t)p;
    if (np) np->QuadPart = pos_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    std::lock_guard<std::mutex> g(block_->lock);
    return block_->resize(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
  }
  HRESULT Stat(STATSTG* st, DWORD) override {
    if (!st) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    memset(st, 0, sizeof *st);
    st->type = STGTY_STREAM;
    st->cbSize.QuadPart = block_->size;
    return S_OK;
  }
  HRESULT Clone(IStream** out) override {
    if (!out) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(block_->lock);
    *out = new HGlobalStream(block_, pos_);
    return S_OK;
  }
  HGLOBAL handle() {
    std::lock_guard<std::mutex> g(block_->lock);
    return block_->mem;
  }

 private:
  std::shared_ptr<Block> block_;
  uint64_t pos_;
};

}  // namespace

HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL mem, BOOL delete_on_release, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto b = std::make_shared<Block>();
  if (!mem) {
    mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
    if (!mem) return E_OUTOFMEMORY;
  } else if (!GlobalLock(mem)) {
    return E_INVALIDARG;  // not a global memory block
  } else {
    GlobalUnlock(mem);
  }
  b->mem = mem;
  b->size = GlobalSize(mem);
  // FALSE leaves the block to the caller, who must free it after the last stream is gone.
  b->free_on_release = delete_on_release != FALSE;
  *out = new HGlobalStream(std::move(b));
  return S_OK;
}

// Gives back the handle in use now, which can differ from the one passed to CreateStreamOnHGlobal
// once a write has grown the block; ownership does not move.
HRESULT WINAPI GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* s = dynamic_cast<HGlobalStream*>(stream);
  if (!s) return E_INVALIDARG;
  *out = s->handle();
  return S_OK;
}
