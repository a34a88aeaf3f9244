// Windows C runtime string, number and multi-byte (GBK) helpers.
#include <climits>

#include <atomic>

#include "plat/crt.h"
#include "plat/kernel2.h"
#include "plat/textconv.h"

namespace {

// Bounded copies and appends check their arguments first and answer with an errno_t, usually
// leaving an empty string in the destination on failure. Number conversions to text build digits
// backwards in a scratch buffer, and the 32-bit parsers run the 64-bit C parser and clamp its
// result. The multi-byte routines step through text with clen and compare values from cval, so a
// trail byte is not mistaken for a character of its own. State kept between calls is the
// per-thread position in _mbstok and the process-wide invalid parameter handler; errno is also set
// by the parsers.
inline int lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
inline int upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline bool lead(unsigned char c) { return plat::is_gbk_lead(c); }
// Bytes of the character at p: 2 for a lead byte followed by a byte other than NUL.
inline size_t clen(const unsigned char* p) { return (lead(p[0]) && p[1]) ? 2 : 1; }
// The character value at p: a single byte, or lead << 8 | trail.
inline unsigned cval(const unsigned char* p) { return clen(p) == 2 ? (p[0] << 8) | p[1] : p[0]; }
// A character argument: a byte, or a double-byte value.
inline unsigned cnorm(unsigned c) { return c > 0xFFFF ? (c & 0xFF) : c; }

// Indexed by the remainder in utoa_into, so its 36 characters are what limits radix to 36.
const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Text of v in radix into a local buffer; returns its start.
char* utoa_into(uint64_t v, int radix, bool negative, char* end) {
  char* p = end;
  *--p = 0;
  // A do loop, so that zero still yields one digit.
  do {
    *--p = kDigits[v % (unsigned)radix];
    v /= (unsigned)radix;
  } while (v);
  if (negative) *--p = '-';
  return p;
}

// Windows: only radix 10 is signed; the other radices show the two's complement.
errno_t to_text_s(uint64_t bits, bool negative, char* buf, size_t size, int radix) {
  if (!buf || size == 0) return EINVAL;
  // Radix 0 would divide by zero and radix 1 would never reach zero, so both must be stopped
  // before utoa_into.
  if (radix < 2 || radix > 36) {
    buf[0] = 0;
    return EINVAL;
  }
  // The longest text is 64 binary digits plus the terminator, 65 bytes; a minus sign comes only
  // with radix 10, which needs far fewer digits.
  char tmp[80];
  // Negating in the unsigned type gives the magnitude without signed overflow. For -5, bits is
  // 2^64 - 5 and 0 - bits is 5, printed as "-5"; the most negative value works the same way.
  char* s = utoa_into(negative ? 0 - bits : bits, radix, negative, tmp + sizeof tmp);
  size_t n = strlen(s);
  if (n + 1 > size) {
    buf[0] = 0;
    return ERANGE;
  }
  memcpy(buf, s, n + 1);
  return 0;
}

// The caller gives no size, so 80 is only an assumed bound: buf must really hold the whole text,
// up to 65 bytes for a 64-bit value in radix 2.
char* to_text(uint64_t bits, bool negative, char* buf, int radix) {
  if (!buf) return buf;
  if (to_text_s(bits, negative, buf, 80, radix) != 0) buf[0] = 0;
  return buf;
}

}  // namespace

// --- strings -----------------------------------------------------------------------

int _stricmp(const char* a, const char* b) {
  // INT_MAX marks a null argument, so a caller testing only for nonzero sees "different".
  if (!a || !b) return INT_MAX;  // _NLSCMPERROR
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  int d;
  do {
    // The result is the difference of the folded bytes, not just -1, 0 or 1. Equal bytes continue
    // until the terminator, where d is 0.
    d = lower(*p) - lower(*q);
  } while (d == 0 && *p++ && *q++);
  return d;
}

int _strnicmp(const char* a, const char* b, size_t n) {
  if (n == 0) return 0;
  if (!a || !b) return INT_MAX;
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  for (; n; --n, ++p, ++q) {
    int d = lower(*p) - lower(*q);
    if (d || !*p) return d;
  }
  return 0;
}

// The copy comes from malloc, and the caller must release it with free.
char* _strdup(const char* s) { return s ? strdup(s) : nullptr; }

char* _strlwr(char* s) {
  if (s)
    for (char* p = s; *p; ++p) *p = (char)lower((unsigned char)*p);
  return s;
}
char* _strupr(char* s) {
  if (s)
    for (char* p = s; *p; ++p) *p = (char)upper((unsigned char)*p);
  return s;
}
static errno_t case_s(char* s, size_t size, bool up) {
  if (!s) return EINVAL;
  size_t n = strnlen(s, size);
  // Covers size 0 too, where strnlen gives 0; then nothing may be written, hence the test below.
  if (n == size) {  // not terminated within size
    if (size) s[0] = 0;
    return EINVAL;
  }
  for (size_t i = 0; i < n; ++i) s[i] = (char)(up ? upper((unsigned char)s[i]) : lower((unsigned char)s[i]));
  return 0;
}
errno_t _strlwr_s(char* s, size_t size) { return case_s(s, size, false); }
errno_t _strupr_s(char* s, size_t size) { return case_s(s, size, true); }

char* _strrev(char* s) {
  if (!s) return s;
  size_t n = strlen(s);
  for (size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
  return s;
}
char* _strset(char* s, int c) {
  if (s)
    for (char* p = s; *p; ++p) *p = (char)c;
  return s;
}
char* _strnset(char* s, int c, size_t n) {
  if (s)
    for (char* p = s; *p && n; ++p, --n) *p = (char)c;
  return s;
}

errno_t strcpy_s(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return EINVAL;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = strnlen(src, size);
  // No terminator among the first size bytes means text plus NUL does not fit. With size 4, "abc"
  // is copied and "abcd" gives ERANGE and an empty dst.
  if (n == size) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst, src, n + 1);
  return 0;
}

errno_t strncpy_s(char* dst, size_t size, const char* src, size_t count) {
  // Copying nothing into no buffer counts as success; any other null dst or zero size is an error.
  if (count == 0 && !dst && size == 0) return 0;
  if (!dst || size == 0) return EINVAL;
  if (count == 0) {
    dst[0] = 0;
    return 0;
  }
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  if (count == _TRUNCATE) {
    // Truncation mode keeps what fits with one byte reserved for the NUL. With size 4, "abcdef"
    // becomes "abc" and src[3] is not NUL, so STRUNCATE is returned; "abc" fits and returns 0.
    size_t n = strnlen(src, size - 1);
    memmove(dst, src, n);
    dst[n] = 0;
    return src[n] ? STRUNCATE : 0;
  }
  // Only the bytes that would be copied must fit: with size 4, "abcdef" and count 3 succeeds as
  // "abc", while count 4 gives ERANGE.
  size_t n = strnlen(src, count);
  if (n >= size) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst, src, n);
  dst[n] = 0;
  return 0;
}

errno_t strcat_s(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return EINVAL;
  size_t have = strnlen(dst, size);
  if (have == size) {  // destination not terminated
    dst[0] = 0;
    return EINVAL;
  }
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  size_t n = strlen(src);
  // On overflow the text already in dst is lost as well, since dst is emptied rather than left as
  // it was.
  if (have + n + 1 > size) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst + have, src, n + 1);
  return 0;
}

errno_t strncat_s(char* dst, size_t size, const char* src, size_t count) {
  if (!dst || size == 0) return count == 0 && !dst && size == 0 ? 0 : EINVAL;
  size_t have = strnlen(dst, size);
  if (have == size) {
    dst[0] = 0;
    return EINVAL;
  }
  if (count == 0) return 0;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  // Free bytes not counting the terminator: size 8 holding "hello" leaves room 2, so "abc" is cut
  // to "ab" under _TRUNCATE and gives ERANGE with count 3.
  size_t room = size - have - 1;
  if (count == _TRUNCATE) {
    size_t n = strnlen(src, room);
    memmove(dst + have, src, n);
    dst[have + n] = 0;
    return src[n] ? STRUNCATE : 0;
  }
  size_t n = strnlen(src, count);
  if (n > room) {
    dst[0] = 0;
    return ERANGE;
  }
  memmove(dst + have, src, n);
  dst[have + n] = 0;
  return 0;
}

size_t strnlen_s(const char* s, size_t max) { return s ? strnlen(s, max) : 0; }

char* strtok_s(char* s, const char* delim, char** context) {
  // A continuing call passes a null s and needs a saved position; without one there is nothing for
  // strtok_r to resume from.
  if (!context || !delim || (!s && !*context)) return nullptr;
  return strtok_r(s, delim, context);
}

errno_t memcpy_s(void* dst, size_t size, const void* src, size_t count) {
  if (count == 0) return 0;
  if (!dst) return EINVAL;
  if (!src || size < count) {
    // A failed copy clears the whole destination, so stale bytes are not taken for a result.
    // memmove_s below leaves its destination untouched on failure.
    memset(dst, 0, size);
    return src ? ERANGE : EINVAL;
  }
  memcpy(dst, src, count);
  return 0;
}

errno_t memmove_s(void* dst, size_t size, const void* src, size_t count) {
  if (count == 0) return 0;
  if (!dst || !src) return EINVAL;
  if (size < count) return ERANGE;
  memmove(dst, src, count);
  return 0;
}

// --- numbers -------------------------------------------------------------------------

char* _itoa(int v, char* buf, int radix) {
  // Radix 10 widens with the sign so that to_text can negate. Other radices go through uint32_t
  // first, so -1 in radix 16 is "ffffffff" and not sixteen digits.
  return radix == 10 ? to_text((uint64_t)(int64_t)v, v < 0, buf, 10) : to_text((uint32_t)v, false, buf, radix);
}
char* _ltoa(LONG v, char* buf, int radix) { return _itoa(v, buf, radix); }
char* _ultoa(ULONG v, char* buf, int radix) { return to_text(v, false, buf, radix); }
char* _i64toa(int64_t v, char* buf, int radix) {
  // No narrowing is needed here: in radix 16, -1 shows all 64 bits.
  return to_text((uint64_t)v, radix == 10 && v < 0, buf, radix);
}
char* _ui64toa(uint64_t v, char* buf, int radix) { return to_text(v, false, buf, radix); }
errno_t _itoa_s(int v, char* buf, size_t size, int radix) {
  return radix == 10 ? to_text_s((uint64_t)(int64_t)v, v < 0, buf, size, 10)
                     : to_text_s((uint32_t)v, false, buf, size, radix);
}
errno_t _ltoa_s(LONG v, char* buf, size_t size, int radix) { return _itoa_s(v, buf, size, radix); }
errno_t _ultoa_s(ULONG v, char* buf, size_t size, int radix) { return to_text_s(v, false, buf, size, radix); }
errno_t _i64toa_s(int64_t v, char* buf, size_t size, int radix) {
  return to_text_s((uint64_t)v, radix == 10 && v < 0, buf, size, radix);
}
errno_t _ui64toa_s(uint64_t v, char* buf, size_t size, int radix) { return to_text_s(v, false, buf, size, radix); }

int64_t _atoi64(const char* s) { return s ? (int64_t)strtoll(s, nullptr, 10) : 0; }
int64_t _strtoi64(const char* s, char** end, int base) { return (int64_t)strtoll(s, end, base); }
uint64_t _strtoui64(const char* s, char** end, int base) { return (uint64_t)strtoull(s, end, base); }

LONG win_strtol(const char* s, char** end, int base) {
  // Cleared so that ERANGE afterwards comes from this conversion. A value beyond 64 bits is
  // already clamped by strtoll and then falls into one of the tests below.
  errno = 0;
  long long v = strtoll(s, end, base);
  if (v > INT32_MAX) {
    errno = ERANGE;
    return INT32_MAX;
  }
  if (v < INT32_MIN) {
    errno = ERANGE;
    return INT32_MIN;
  }
  return (LONG)v;
}

ULONG win_strtoul(const char* s, char** end, int base) {
  // strtoul negates a leading minus sign in the unsigned type, as Windows does in 32 bits
  const char* p = s;
  while (isspace((unsigned char)*p)) ++p;
  // p serves only to find the sign; strtoull parses from s again and sets end.
  bool neg = *p == '-';
  errno = 0;
  unsigned long long v = strtoull(s, end, base);
  if (errno == ERANGE) return UINT32_MAX;
  // Recovers the magnitude, which is what must fit in 32 bits. "-1" comes back as 2^64 - 1, mag is
  // 1, and the result is 0xFFFFFFFF; "4294967296" has mag 2^32 and gives ERANGE.
  unsigned long long mag = neg ? 0 - v : v;
  if (mag > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  return neg ? (ULONG)(0u - (uint32_t)mag) : (ULONG)mag;
}

LONG win_atol(const char* s) {
  if (!s) return 0;
  // win_strtol overwrites errno even on success, so the caller's value is put back.
  int saved = errno;
  LONG v = win_strtol(s, nullptr, 10);
  errno = saved;
  return v;
}

// --- multi-byte ---------------------------------------------------------------------------

int _ismbblead(unsigned int c) { return c <= 0xFF && lead((unsigned char)c); }
// Leaves out 0x7F and 0xFF. This is narrower than clen, which accepts any byte but NUL after a
// lead byte.
int _ismbbtrail(unsigned int c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

// -1 when p is the trail byte of a pair that starts at or after start.
static int kind_at(const unsigned char* start, const unsigned char* p) {
  // A byte in the trail range may also be a lead byte, so its role depends on what precedes it.
  // Walking from start settles it: with pairs at offsets 0 and 2, the walk for offset 1 jumps from
  // 0 to 2, past p.
  const unsigned char* q = start;
  while (q < p && *q) q += clen(q);
  if (q == p) return lead(*p) && p[1] ? 1 : 0;
  return -1;
}
int _ismbslead(const unsigned char* start, const unsigned char* p) {
  return start && p && kind_at(start, p) == 1 ? -1 : 0;
}
int _ismbstrail(const unsigned char* start, const unsigned char* p) {
  return start && p && kind_at(start, p) == -1 ? -1 : 0;
}

unsigned char* _mbsinc(const unsigned char* p) { return p ? (unsigned char*)p + clen(p) : nullptr; }

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* p) {
  if (!start || !p || p <= start) return nullptr;
  const unsigned char* q = start;
  const unsigned char* prev = start;
  // Text cannot be stepped backwards directly, so this walks forward and remembers the last
  // character start before p. If p is inside a pair, that is the pair's own first byte. The cost
  // grows with the distance from start.
  while (q < p) {
    prev = q;
    q += clen(q);
  }
  return (unsigned char*)prev;
}

unsigned char* _mbsninc(const unsigned char* p, size_t count) {
  if (!p) return nullptr;
  while (count-- && *p) p += clen(p);
  return (unsigned char*)p;
}

unsigned int _mbsnextc(const unsigned char* p) { return p ? cval(p) : 0; }
size_t _mbclen(const unsigned char* p) { return p ? clen(p) : 0; }

size_t _mbslen(const unsigned char* s) {
  size_t n = 0;
  if (s)
    for (; *s; s += clen(s)) ++n;
  return n;
}
size_t _mbstrlen(const char* s) { return _mbslen((const unsigned char*)s); }

unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  c = cnorm(c);
  for (;; s += clen(s)) {
    // Tested before the end check, so searching for 0 finds the terminator, as strchr does.
    if (cval(s) == c) return (unsigned char*)s;
    if (!*s) return nullptr;
  }
}

unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  if (!s) return nullptr;
  c = cnorm(c);
  const unsigned char* hit = nullptr;
  for (;; s += clen(s)) {
    if (cval(s) == c) hit = s;
    if (!*s) return (unsigned char*)hit;
  }
}

unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  if (!s || !sub) return nullptr;
  size_t n = strlen((const char*)sub);
  if (n == 0) return (unsigned char*)s;
  // Moving by characters keeps a match from beginning on a trail byte, which a plain strstr could
  // report.
  for (; *s; s += clen(s))
    if (*s == *sub && strncmp((const char*)s, (const char*)sub, n) == 0) return (unsigned char*)s;
  return nullptr;
}

static bool in_set(const unsigned char* set, unsigned c) {
  for (const unsigned char* q = set; *q; q += clen(q))
    if (cval(q) == c) return true;
  return false;
}

unsigned char* _mbspbrk(const unsigned char* s, const unsigned char* set) {
  if (!s || !set) return nullptr;
  for (; *s; s += clen(s))
    if (in_set(set, cval(s))) return (unsigned char*)s;
  return nullptr;
}

size_t _mbsspn(const unsigned char* s, const unsigned char* set) {
  if (!s || !set) return 0;
  const unsigned char* p = s;
  while (*p && in_set(set, cval(p))) p += clen(p);
  // A length in bytes, not characters: two matching pairs give 4. _mbstok_s and _mbsspnp add it
  // directly to a pointer.
  return p - s;
}

size_t _mbscspn(const unsigned char* s, const unsigned char* set) {
  if (!s) return 0;
  if (!set) return strlen((const char*)s);
  const unsigned char* p = s;
  while (*p && !in_set(set, cval(p))) p += clen(p);
  return p - s;
}

unsigned char* _mbsspnp(const unsigned char* s, const unsigned char* set) {
  if (!s) return nullptr;
  // With a null set the span is 0, so a nonempty s is returned itself.
  const unsigned char* p = s + _mbsspn(s, set);
  return *p ? (unsigned char*)p : nullptr;
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  if (!a || !b) return INT_MAX;
  int d = strcmp((const char*)a, (const char*)b);
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Character-wise comparison with ASCII letters folded; bytes limits bytes, chars characters.
static int icmp(const unsigned char* a, const unsigned char* b, size_t chars, size_t bytes, bool fold) {
  if (!a || !b) return INT_MAX;
  const unsigned char* a0 = a;
  // Both limits are measured on a; the wrappers pass SIZE_MAX for the one they do not use.
  while (chars && (size_t)(a - a0) < bytes) {
    size_t la = clen(a), lb = clen(b);
    unsigned ca = la == 2 ? cval(a) : (fold ? lower(*a) : *a);
    unsigned cb = lb == 2 ? cval(b) : (fold ? lower(*b) : *b);
    // With one byte of the limit left, the trail byte must not count. For a single byte followed
    // by a pair, limit 2 compares only the lead at offset 1, while limit 3 compares the whole
    // pair.
    if (la == 2 && (size_t)(a - a0) + 1 >= bytes) {  // the byte limit cuts the pair: compare its lead
      ca = *a;
      cb = *b;
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    // The values are equal here, so b has ended as well.
    if (!*a) return 0;
    a += la;
    b += lb;
    --chars;
  }
  return 0;
}
int _mbsicmp(const unsigned char* a, const unsigned char* b) { return icmp(a, b, SIZE_MAX, SIZE_MAX, true); }
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t n) { return icmp(a, b, n, SIZE_MAX, false); }
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t n) { return icmp(a, b, n, SIZE_MAX, true); }
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t n) { return icmp(a, b, SIZE_MAX, n, false); }
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t n) { return icmp(a, b, SIZE_MAX, n, true); }

static unsigned char* mbs_case(unsigned char* s, bool up) {
  if (!s) return s;
  for (unsigned char* p = s; *p;) {
    size_t l = clen(p);
    // Trail bytes can have the values of ASCII letters; changing one would turn the pair into
    // another character, so only single bytes are folded.
    if (l == 1) *p = (unsigned char)(up ? upper(*p) : lower(*p));
    p += l;
  }
  return s;
}
unsigned char* _mbsupr(unsigned char* s) { return mbs_case(s, true); }
unsigned char* _mbslwr(unsigned char* s) { return mbs_case(s, false); }

unsigned char* _mbsrev(unsigned char* s) {
  if (!s) return s;
  size_t n = strlen((const char*)s);
  // reverse the bytes, then put each pair back in order
  for (unsigned char* p = s; *p;) {
    size_t l = clen(p);
    if (l == 2) std::swap(p[0], p[1]);
    p += l;
  }
  // Pairs were swapped while lead bytes could still be recognised from the front; this full
  // reversal restores their order. A, L, T becomes A, T, L and then L, T, A.
  for (size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
  return s;
}

unsigned char* _mbstok_s(unsigned char* s, const unsigned char* delim, unsigned char** ctx) {
  if (!ctx || !delim) return nullptr;
  unsigned char* p = s ? s : *ctx;
  if (!p) return nullptr;
  // Skips leading delimiters, so runs of them produce no empty tokens.
  p += _mbsspn(p, delim);
  if (!*p) {
    *ctx = p;
    return nullptr;
  }
  unsigned char* tok = p;
  p += _mbscspn(p, delim);
  if (*p) {
    size_t l = clen(p);
    // Clears both bytes of a double-byte delimiter. The position saved afterwards lies beyond
    // them, or on the terminator after the last token, where the next call returns null.
    for (size_t i = 0; i < l; ++i) p[i] = 0;
    p += l;
  }
  *ctx = p;
  return tok;
}

unsigned char* _mbstok(unsigned char* s, const unsigned char* delim) {
  // Each thread has one position, so a thread can split only one string at a time; nested
  // splitting needs _mbstok_s.
  static thread_local unsigned char* ctx = nullptr;
  return _mbstok_s(s, delim, &ctx);
}

unsigned char* _mbsncpy(unsigned char* dst, const unsigned char* src, size_t chars) {
  if (!dst || !src) return dst;
  // chars counts characters, so up to two bytes each are copied, and no terminator is added when
  // src has at least chars characters.
  const unsigned char* end = _mbsninc(src, chars);
  size_t n = end - src;
  memcpy(dst, src, n);
  // pad with NULs up to the byte count of the characters, as strncpy does
  if (chars > _mbslen(src)) dst[n] = 0;
  return dst;
}

unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t bytes) {
  if (!dst || !src) return dst;
  size_t i = 0;
  while (i < bytes && src[i]) {
    size_t l = clen(src + i);
    // With bytes 3 and two pairs in src, the first pair fills offsets 0 and 1, and offset 2
    // becomes NUL instead of a lone lead byte.
    if (i + l > bytes) {  // a pair would be cut: leave it out
      dst[i++] = 0;
      break;
    }
    memcpy(dst + i, src + i, l);
    i += l;
  }
  // Exactly bytes bytes are written in total; when src fills them all, dst has no terminator.
  for (; i < bytes; ++i) dst[i] = 0;
  return dst;
}

// ---- invalid parameters
namespace {
std::atomic<_invalid_parameter_handler> g_invalid_parameter{nullptr};
}  // namespace

_invalid_parameter_handler _set_invalid_parameter_handler(_invalid_parameter_handler handler) {
  // One atomic step, so two threads setting handlers cannot both receive the same previous one.
  return g_invalid_parameter.exchange(handler);
}
_invalid_parameter_handler _get_invalid_parameter_handler() { return g_invalid_parameter.load(); }

void _invalid_parameter(const WCHAR* expression, const WCHAR* function, const WCHAR* file, unsigned int line,
                        uintptr_t reserved) {
  // Loaded once into h, so a change by another thread cannot come between the test and the call. A
  // handler that returns sends control back to the caller without an exception.
  if (_invalid_parameter_handler h = g_invalid_parameter.load()) {
    h(expression, function, file, line, reserved);
    return;
  }
  // The filter is cleared before raising, so a previously set one is no longer in place when the
  // exception goes unhandled.
  SetUnhandledExceptionFilter(nullptr);
  RaiseException(STATUS_INVALID_CRT_PARAMETER, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}
