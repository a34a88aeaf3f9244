// The reference counting shared by the layer's streams.
#pragma once
#include <atomic>

#include "plat/gdi_stream.h"

namespace plat::gdi {

// An IStream that starts with one reference and deletes itself on the last Release.
class StreamBase : public IStream {
 public:
  HRESULT QueryInterface(const IID&, void** out) override {
    if (!out) return E_POINTER;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG r = --refs_;
    if (!r) delete this;
    return r;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace plat::gdi
