// Decodes outside percent-encoded text with the bounded decoder (into buffers of every size
// up to the text's), the form decoder and the class decoder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "StringUtil.h"
#include "URLCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* src = text.c_str();
  size_t len = strlen(src);
  // the decoded text is never longer than the input
  std::vector<char> out(len + 1 + 8, '\x5A');
  if (url_decode(src, out.data(), (unsigned)(len + 1)) != 0) abort();
  if (strlen(out.data()) > len) abort();
  for (size_t n = 0; n <= len && n < 64; n++) {
    std::vector<char> small(n + 8, '\x5A');
    int rc = url_decode(src, small.data(), (unsigned)n);
    for (size_t k = n; k < n + 8; k++)
      if (small[k] != '\x5A') abort();  // never writes past the given size
    if (rc != 0 && rc != -1) abort();
  }
  ZYNS::CURLCode code;
  std::string a = code.Decode(text);
  if (a.size() > text.size()) abort();
  std::string b = ZYNS::urlDecode(text);
  if (b.size() > text.size()) abort();
  // encode and decode back
  if (code.Decode(code.Encode(src)).size() != len) abort();
  if (ZYNS::urlDecode(ZYNS::urlEncode(text)) != text) abort();
  return 0;
}
