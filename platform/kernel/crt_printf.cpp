// printf formatting with the Windows C runtime's rules, built on glibc's snprintf one
// conversion at a time.
#include <string>

#include "plat/crt.h"
#include "plat/textconv.h"
#include "plat/winnls.h"

namespace plat {
namespace {

// None also serves I32, since int is already 32 bits wide. L32 leaves integers at 32 bits but
// makes %lc and %ls wide, and Ptr reads 64 bits for I, z, t and j.
enum class Size { None, HH, H, L32, L64, Ptr, LongDouble, Wide };

// snprintf of one conversion spec into out.
template <class T>
void put(std::string& out, const std::string& spec, T v) {
  char small[128];
  // snprintf returns the length the full text needs even when it cut the text, so one call both
  // tries the small buffer and measures. Up to 127 characters fit beside the terminator; longer
  // text is printed again straight into out.
  int n = snprintf(small, sizeof small, spec.c_str(), v);
  if (n < 0) return;
  if (n < (int)sizeof small) {
    out.append(small, n);
    return;
  }
  size_t at = out.size();
  // The extra byte holds the terminator snprintf insists on writing; the last resize takes it off
  // again.
  out.resize(at + n + 1);
  snprintf(&out[at], n + 1, spec.c_str(), v);
  out.resize(at + n);
}

// Precision counts bytes of the converted text, not UTF-16 units, and a negative one means no
// limit. A null pointer gives "(null)" before precision is looked at.
std::string utf16_text(const char16_t* s, int precision) {
  if (!s) return "(null)";
  size_t n = 0;
  while (s[n]) ++n;
  std::string g = utf16_to_mb(std::u16string_view(s, n));
  if (precision >= 0 && (size_t)precision < g.size()) {
    // do not cut a GBK pair in two
    size_t cut = 0;
    while (cut < g.size()) {
      size_t len = (is_gbk_lead((unsigned char)g[cut]) && cut + 1 < g.size()) ? 2 : 1;
      // Stops before a character that would pass the limit. With two double-byte characters and
      // precision 3, cut goes to 2, the next step would reach 4, and 2 bytes are kept.
      if (cut + len > (size_t)precision) break;
      cut += len;
    }
    g.resize(cut);
  }
  return g;
}

// Appends to out and returns the number of bytes added, or -1 for a null format. Arguments are
// read from a copy, so the caller's va_list is not advanced.
int format(std::string& out, const char* fmt, va_list ap_in) {
  if (!fmt) return -1;
  va_list ap;
  va_copy(ap, ap_in);
  // out may already hold text; the return value counts from here.
  size_t start = out.size();
  const char* p = fmt;
  while (*p) {
    if (*p != '%') {
      const char* q = p;
      while (*q && *q != '%') ++q;
      out.append(p, q - p);
      p = q;
      continue;
    }
    const char* conv_start = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    // The spec is rebuilt for glibc without the Windows length prefix, and the conversion cases
    // add their own. "%-08I64x" is collected as "%-08" and printed with "%-08llx".
    std::string spec = "%";
    bool left = false;
    // The test of *p is needed because strchr also finds the terminating zero, which would carry
    // the loop past the end of the format.
    while (*p && strchr("-+ #0", *p)) {
      if (*p == '-') left = true;
      spec.push_back(*p++);
    }
    int width_val = 0;
    if (*p == '*') {
      width_val = va_arg(ap, int);
      ++p;
      // A negative '*' width means left-justify in its absolute value: -5 turns the spec into
      // "%-5".
      if (width_val < 0) {
        spec.push_back('-');
        left = true;
        width_val = -width_val;
      }
      spec += std::to_string(width_val);
    } else {
      while (*p >= '0' && *p <= '9') {
        width_val = width_val * 10 + (*p - '0');
        spec.push_back(*p++);
      }
    }
    int precision = -1;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        // A negative '*' precision counts as none given, so nothing is added to the spec below.
        precision = va_arg(ap, int);
        ++p;
      } else {
        // A dot with no digits means precision 0, not a missing precision.
        precision = 0;
        while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
      }
      if (precision >= 0) spec += "." + std::to_string(precision);
    }
    Size size = Size::None;
    // Longer prefixes are tested before their own first letters: hh before h, ll before l, I64 and
    // I32 before a bare I. In another order the rest of the prefix would be taken for the
    // conversion letter.
    if (p[0] == 'h' && p[1] == 'h') {
      size = Size::HH;
      p += 2;
    } else if (*p == 'h') {
      size = Size::H;
      ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
      size = Size::L64;
      p += 2;
    } else if (*p == 'l') {
      // long has 32 bits on Windows, so %ld must take an int from the list, not the host's 64-bit
      // long.
      size = Size::L32;
      ++p;
    } else if (*p == 'w') {
      size = Size::Wide;
      ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      size = Size::L64;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      size = Size::None;
      p += 3;
    } else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j') {
      size = Size::Ptr;
      ++p;
    } else if (*p == 'L') {
      size = Size::LongDouble;
      ++p;
    }
    char c = *p;
    if (!c) {  // a lone '%' spec at the end: keep the text as it stands
      out.append(conv_start);
      break;
    }
    ++p;
    switch (c) {
      case 'd':
      case 'i': {
        int64_t v;
        if (size == Size::L64 || size == Size::Ptr)
          v = va_arg(ap, int64_t);
        else {
          // Variadic calls promote char and short to int, so the value is read as int and then
          // narrowed: 300 under %hhd prints 44, and 200 prints -56.
          int x = va_arg(ap, int);
          v = size == Size::HH ? (signed char)x : size == Size::H ? (short)x : x;
        }
        // Sign extension keeps the value, so a single 64-bit spec prints every size.
        put(out, spec + "lld", (long long)v);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v;
        if (size == Size::L64 || size == Size::Ptr)
          v = va_arg(ap, uint64_t);
        else {
          // Reading as unsigned makes the widening fill with zeros: -1 under %x prints ffffffff,
          // not sixteen digits.
          unsigned x = va_arg(ap, unsigned);
          v = size == Size::HH ? (unsigned char)x : size == Size::H ? (unsigned short)x : x;
        }
        put(out, spec + "ll" + c, (unsigned long long)v);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        double v = va_arg(ap, double);  // long double is double on Windows
        put(out, spec + c, v);
        break;
      }
      case 'c':
      case 'C': {
        // %c is narrow unless l or w is given; %C is the reverse, wide unless h is given. %s and
        // %S follow the same rule.
        bool wide = c == 'C' ? size != Size::H : (size == Size::L32 || size == Size::Wide);
        std::string ch;
        if (wide) {
          char16_t w = (char16_t)va_arg(ap, int);
          // A zero character becomes one real zero byte in out, so the result can hold zeros
          // before its end and must be handled by length.
          ch = w ? utf16_to_mb(std::u16string_view(&w, 1)) : std::string(1, '\0');
        } else {
          ch.assign(1, (char)va_arg(ap, int));
        }
        // Padding counts bytes: a character that converts to two bytes gets two spaces under %4C.
        // It is added by hand, since ch may hold several bytes or a zero.
        int pad = width_val > (int)ch.size() ? width_val - (int)ch.size() : 0;
        if (!left) out.append(pad, ' ');
        out += ch;
        if (left) out.append(pad, ' ');
        break;
      }
      case 's':
      case 'S': {
        bool wide = c == 'S' ? size != Size::H : (size == Size::L32 || size == Size::Wide);
        if (wide) {
          const char16_t* w = va_arg(ap, const char16_t*);
          std::string g = utf16_text(w, precision);
          std::string s2 = spec;
          // utf16_text has already applied the precision on a character boundary, so it is taken
          // out of the spec. This also lets a null pointer under %.3ls print "(null)" whole, while
          // the narrow %.3s below prints "(nu".
          size_t dot = s2.find('.');
          if (dot != std::string::npos) s2.resize(dot);
          put(out, s2 + "s", g.c_str());
        } else {
          const char* s = va_arg(ap, const char*);
          put(out, spec + "s", s ? s : "(null)");
        }
        break;
      }
      case 'p': {
        void* v = va_arg(ap, void*);
        // Flags, width and precision from the format are dropped. The pointer prints as uppercase
        // hex without 0x, zero-filled to two digits a byte, 16 digits where pointers have 8 bytes.
        put(out, "%0" + std::to_string(2 * sizeof(void*)) + "llX", (unsigned long long)(uintptr_t)v);
        break;
      }
      // The pointer is still taken from the list so that later conversions read their own
      // arguments. Nothing is stored through it.
      case 'n':
        (void)va_arg(ap, void*);  // refused, as the Windows runtime does by default
        break;
      default:
        // An unknown conversion is copied as text from its '%' on and takes no argument of its
        // own, though a '*' before it has already taken one.
        out.append(conv_start, p - conv_start);
        break;
    }
  }
  va_end(ap);
  return (int)(out.size() - start);
}

}  // namespace

int win_vformat(std::string& out, const char* fmt, va_list ap) { return format(out, fmt, ap); }

// Returns the full length even when the text was cut, and terminates the buffer whenever n is not
// 0. "hello" with n = 4 stores "hel" and returns 5, so a result of n or more means truncation.
int win_vsnprintf(char* buf, size_t n, const char* fmt, va_list ap) {
  std::string s;
  int len = format(s, fmt, ap);
  if (len < 0) {
    if (buf && n) buf[0] = 0;
    return -1;
  }
  if (buf && n) {
    size_t k = std::min(s.size(), n - 1);
    memcpy(buf, s.data(), k);
    buf[k] = 0;
  }
  return len;
}

int win_snprintf(char* buf, size_t n, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = win_vsnprintf(buf, n, fmt, ap);
  va_end(ap);
  return r;
}

// Rewrites a Windows scanf format for the host's scanf: %I64d becomes %lld, %I32d and %ld become
// %d, and %Id becomes %zd. Text, '*' and field widths are copied as they are.
std::string win_scanf_format(const char* fmt) {
  std::string r;
  if (!fmt) return r;
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      r.push_back(*p++);
      continue;
    }
    r.push_back(*p++);
    if (*p == '%') {
      r.push_back(*p++);
      continue;
    }
    if (*p == '*') r.push_back(*p++);
    while (*p >= '0' && *p <= '9') r.push_back(*p++);
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      r += "ll";
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'l' && p[1] == 'l') {
      r += "ll";
      // The l is dropped before integer conversions alone; %lf and %ls keep it, because there it
      // selects double and wide text. p[1] is tested first since strchr would match the
      // terminating zero.
      p += 2;
    } else if (*p == 'l' && p[1] && strchr("diouxXn", p[1])) {
      ++p;  // Windows long is 32 bits
    } else if (*p == 'I') {
      r.push_back('z');
      ++p;
    }
    if (*p == '[') {  // copy the scan set as it stands
      r.push_back(*p++);
      if (*p == '^') r.push_back(*p++);
      // A ']' directly after "[" or "[^" belongs to the set and does not close it, so "%[^]a]" is
      // copied whole. A '%' inside a set is not taken as a new conversion.
      if (*p == ']') r.push_back(*p++);
      while (*p && *p != ']') r.push_back(*p++);
      if (*p) r.push_back(*p++);
    } else if (*p) {
      r.push_back(*p++);
    }
  }
  return r;
}

}  // namespace plat

// --- the Windows printf entry points --------------------------------------------------

namespace {
// A null format is an invalid parameter, as the run time checks it.
bool null_format(const char* fmt) {
  // errno is set after the handler call, so EINVAL is what the caller sees when the handler
  // returns.
  if (fmt) return false;
  _invalid_parameter(nullptr, nullptr, nullptr, 0, 0);
  errno = EINVAL;
  return true;
}
}  // namespace

// All or nothing: text that does not fit with its terminator leaves an empty string and ERANGE.
// "hello" needs size 6; with size 5 the call returns -1.
int vsprintf_s(char* buf, size_t size, const char* fmt, va_list ap) {
  if (null_format(fmt)) {
    if (buf && size) buf[0] = 0;
    return -1;
  }
  if (!buf || size == 0) {
    errno = EINVAL;
    return -1;
  }
  std::string s;
  int len = plat::win_vformat(s, fmt, ap);
  if (len < 0 || (size_t)len >= size) {
    buf[0] = 0;
    errno = len < 0 ? EINVAL : ERANGE;
    return -1;
  }
  memcpy(buf, s.c_str(), (size_t)len + 1);
  return len;
}

// The terminator is written only if there is room left. With count 5, "abcd" returns 4 and is
// terminated, "abcde" returns 5 without a terminator, and "abcdef" stores "abcde" and returns -1.
int _vsnprintf(char* buf, size_t count, const char* fmt, va_list ap) {
  if (null_format(fmt)) return -1;
  std::string s;
  int len = plat::win_vformat(s, fmt, ap);
  if (len < 0) return -1;
  // A null buffer with count 0 asks for the length alone.
  if (!buf) return count == 0 ? len : -1;
  if ((size_t)len < count) {
    memcpy(buf, s.c_str(), (size_t)len + 1);
    return len;
  }
  memcpy(buf, s.data(), count);  // full: no terminator
  return (size_t)len == count ? len : -1;
}

// size is the room in buf, count the most characters wanted. Cut text is terminated but reported
// as -1: "hello" with size 8 and count 3 stores "hel", as does size 4 with _TRUNCATE.
int _vsnprintf_s(char* buf, size_t size, size_t count, const char* fmt, va_list ap) {
  if (null_format(fmt)) {
    if (buf && size) buf[0] = 0;
    return -1;
  }
  if (!buf || size == 0) {
    errno = EINVAL;
    return -1;
  }
  std::string s;
  int len = plat::win_vformat(s, fmt, ap);
  if (len < 0) {
    buf[0] = 0;
    errno = EINVAL;
    return -1;
  }
  if ((size_t)len < size && (count == _TRUNCATE || (size_t)len <= count)) {
    memcpy(buf, s.c_str(), (size_t)len + 1);
    return len;
  }
  if (count == _TRUNCATE || count < size) {
    // Both choices give k at most size - 1, which keeps the terminator inside the buffer.
    size_t k = count == _TRUNCATE ? size - 1 : count;
    memcpy(buf, s.data(), k);
    buf[k] = 0;
    return -1;
  }
  buf[0] = 0;  // count allows more than the buffer holds
  errno = ERANGE;
  return -1;
}

// Formats into a throwaway string to get the length. The terminator is not counted, so a buffer
// for the text needs one byte more.
int _vscprintf(const char* fmt, va_list ap) {
  if (null_format(fmt)) return -1;
  std::string s;
  return plat::win_vformat(s, fmt, ap);
}

// No size is passed, so the caller must supply room for the whole text and its terminator.
int _vsprintf_unbounded(char* buf, const char* fmt, va_list ap) {
  if (null_format(fmt)) return -1;
  std::string s;
  int len = plat::win_vformat(s, fmt, ap);
  if (len < 0 || !buf) return -1;
  memcpy(buf, s.c_str(), (size_t)len + 1);
  return len;
}

namespace plat {

// Declares ap and r and ends in a return, so it has to be the whole body of a function whose last
// named parameter is fmt. The call expression runs between va_start and va_end and uses ap by
// name.
#define ZY_FORWARD(call) \
  va_list ap;            \
  va_start(ap, fmt);     \
  int r = call;          \
  va_end(ap);            \
  return r

int sprintf_s_impl(char* buf, size_t size, const char* fmt, ...) { ZY_FORWARD(vsprintf_s(buf, size, fmt, ap)); }
int snprintf_win_impl(char* buf, size_t count, const char* fmt, ...) { ZY_FORWARD(_vsnprintf(buf, count, fmt, ap)); }
int snprintf_s_impl(char* buf, size_t size, size_t count, const char* fmt, ...) {
  ZY_FORWARD(_vsnprintf_s(buf, size, count, fmt, ap));
}
int scprintf_impl(const char* fmt, ...) { ZY_FORWARD(_vscprintf(fmt, ap)); }
int sprintf_unbounded_impl(char* buf, const char* fmt, ...) { ZY_FORWARD(_vsprintf_unbounded(buf, fmt, ap)); }
int printf_impl(FILE* f, const char* fmt, ...) {
  if (null_format(fmt)) return -1;
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  int len = win_vformat(s, fmt, ap);
  va_end(ap);
  if (len < 0 || !f) return -1;
  // Written by length, so zero bytes from %c reach the file. A short write gives -1, although part
  // of the text may be out already.
  return fwrite(s.data(), 1, s.size(), f) == s.size() ? len : -1;
}
#undef ZY_FORWARD

}  // namespace plat
