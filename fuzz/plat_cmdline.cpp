// Command lines: splitting any text must not crash, and quoting any argument in valid
// GBK must give it back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string s((const char*)data, size);
  auto args = plat::split_command_line(s);
  // The argument: the input without NULs and without lead bytes that lack a trail byte.
  std::string arg;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (!c) continue;
    if (c >= 0x81 && c <= 0xFE) {
      unsigned char t = i + 1 < s.size() ? (unsigned char)s[i + 1] : 0;
      if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
        arg += s[i];
        arg += s[++i];
      }
      continue;
    }
    arg += (char)c;
  }
  auto back = plat::split_command_line("p " + plat::quote_argument(arg));
  if (back.size() != 2 || back[1] != arg) {
    fprintf(stderr, "quoting lost the argument:");
    for (unsigned char c : arg) fprintf(stderr, " %02x", c);
    fprintf(stderr, "\n");
    abort();
  }
  (void)args;
  return 0;
}
