// Reads outside pages as the browser stand-in does: charset, text and structure. Every link
// a run names must exist, and no block is empty but a list item.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "webvane_impl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)webvane::declared_charset(bytes);
  webvane::Document doc = webvane::parse_html(webvane::decode_page(bytes));
  for (const webvane::Block& b : doc.blocks) {
    if (b.runs.empty() && b.kind != webvane::BlockKind::Item) abort();
    for (const webvane::Run& r : b.runs)
      if (r.link < -1 || r.link >= (int)doc.links.size() || r.text.empty()) abort();
  }
  return 0;
}
