#include "plat/textconv.h"

#include <iconv.h>
#include <cerrno>

namespace plat {
namespace {

// One converter per thread and direction; CP936 is Windows' GBK (0x80 is the euro sign).
struct Conv {
  iconv_t cd;
  Conv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Conv() {
    if (cd != (iconv_t)-1) iconv_close(cd);
  }
};

template <class Out>
Out run(iconv_t cd, const char* in, size_t inlen, size_t in_unit, const char* repl, size_t repl_len) {
  Out out;
  if (cd == (iconv_t)-1 || inlen == 0) return out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string buf(inlen * 4 + 16, '\0');
  char* ip = const_cast<char*>(in);
  size_t il = inlen;
  std::string acc;
  while (il > 0) {
    char* op = buf.data();
    size_t ol = buf.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    acc.append(buf.data(), buf.size() - ol);
    if (r == (size_t)-1) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence): replace one unit and go on
      acc.append(repl, repl_len);
      size_t skip = in_unit < il ? in_unit : il;
      ip += skip;
      il -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  out.assign(reinterpret_cast<const typename Out::value_type*>(acc.data()), acc.size() / sizeof(typename Out::value_type));
  return out;
}

const char kQ8[] = "?";
const char16_t kQ16[] = u"?";

}  // namespace

std::string gbk_to_utf8(std::string_view s) {
  thread_local Conv c("UTF-8", "CP936");
  return run<std::string>(c.cd, s.data(), s.size(), 1, kQ8, 1);
}
std::string utf8_to_gbk(std::string_view s) {
  thread_local Conv c("CP936", "UTF-8");
  return run<std::string>(c.cd, s.data(), s.size(), 1, kQ8, 1);
}
std::u16string gbk_to_utf16(std::string_view s) {
  thread_local Conv c("UTF-16LE", "CP936");
  return run<std::u16string>(c.cd, s.data(), s.size(), 1, reinterpret_cast<const char*>(kQ16), 2);
}
std::string utf16_to_gbk(std::u16string_view s) {
  thread_local Conv c("CP936", "UTF-16LE");
  return run<std::string>(c.cd, reinterpret_cast<const char*>(s.data()), s.size() * 2, 2, kQ8, 1);
}
std::string utf16_to_utf8(std::u16string_view s) {
  thread_local Conv c("UTF-8", "UTF-16LE");
  return run<std::string>(c.cd, reinterpret_cast<const char*>(s.data()), s.size() * 2, 2, kQ8, 1);
}
std::u16string utf8_to_utf16(std::string_view s) {
  thread_local Conv c("UTF-16LE", "UTF-8");
  return run<std::u16string>(c.cd, s.data(), s.size(), 1, reinterpret_cast<const char*>(kQ16), 2);
}

}  // namespace plat
