// The ATL text conversion helpers.
#include <memory>

#include "plat/afxstr.h"
#include "plat/winnls.h"

// Converts between multi-byte text and UTF-16, either into a string held by the converter object
// or into arena blocks that live until the arena is destroyed.
CA2W::CA2W(const char* s, UINT cp) {
  if (s) s_ = plat::mb_to_utf16(s, cp);
}
CW2A::CW2A(const WCHAR* s, UINT cp) {
  if (!s) return;
  size_t n = 0;
  while (s[n]) ++n;
  std::u16string_view v(s, n);
  s_ = plat::utf16_to_mb(v, cp);
}

namespace plat {
// Blocks form a newest-first list; each conversion adds its own, so pointers returned earlier stay
// valid.
struct ConversionArena::Block {
  Block* next;
  std::u16string w;
  std::string a;
};
ConversionArena::~ConversionArena() {
  while (head_) {
    Block* n = head_->next;
    delete head_;
    head_ = n;
  }
}
WCHAR* ConversionArena::a2w(const char* s) {
  if (!s) return nullptr;
  head_ = new Block{head_, mb_to_utf16(s), {}};
  return head_->w.data();
}
char* ConversionArena::w2a(const WCHAR* s) {
  if (!s) return nullptr;
  size_t n = 0;
  while (s[n]) ++n;
  head_ = new Block{head_, {}, utf16_to_mb(std::u16string_view(s, n))};
  return head_->a.data();
}
}  // namespace plat
