// CString (multi-byte, GBK) and CStringW.
#include <climits>
#include <cstdlib>
#include <new>

#include "plat/afxstr.h"
#include "plat/textconv.h"
#include "plat/winnls.h"

namespace plat {
// LoadString gets its text through this hook and returns FALSE while it is null, so it must be set
// before a resource string is needed.
bool (*load_string_hook)(HINSTANCE module, UINT id, std::string& out) = nullptr;
}

namespace {
// The shared empty string: header {0, 0} and a terminator; never written.
alignas(8) char g_nil[16] = {};
// Text pointers address the characters, with the two-int header just before them, so the empty
// text starts 8 bytes into g_nil. A string without a block of its own points here and needs no
// allocation. Code that writes or frees must rule this address out first.
inline char* nil_text() { return g_nil + 8; }

inline const unsigned char* U(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
inline char* C(unsigned char* p) { return reinterpret_cast<char*>(p); }
inline const char* C(const unsigned char* p) { return reinterpret_cast<const char*>(p); }
inline const char* next_char(const char* p) { return C(_mbsinc(U(p))); }
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Null counts as length 0. Lengths above INT_MAX / 2 throw before the cast, so the result is a
// valid non-negative int.
inline int safe_len(const char* p) {
  if (!p) return 0;
  size_t n = strlen(p);
  if (n > (size_t)INT_MAX / 2) throw std::bad_alloc();
  return (int)n;
}
}  // namespace

static_assert(sizeof(int) * 2 == 8, "header layout");

// Compares the address, not the length: a string can have length 0 and still own a block, for
// instance after assign was given no text.
bool CString::is_nil() const noexcept { return m_pszData == nil_text(); }

CString::CString() noexcept : m_pszData(nil_text()) {}
CString::CString(const CString& s) : m_pszData(nil_text()) { assign(s.m_pszData, s.GetLength()); }
CString::CString(CString&& s) noexcept : m_pszData(s.m_pszData) { s.m_pszData = nil_text(); }
CString::CString(const char* psz) : m_pszData(nil_text()) {
  // A pointer value that fits in 16 bits is a packed resource id, such as MAKEINTRESOURCE(100),
  // and must not be read as text. If loading fails the string stays empty.
  if (psz && IS_INTRESOURCE(psz))
    LoadString(LOWORD((ULONG_PTR)psz));
  else
    assign(psz, safe_len(psz));
}
CString::CString(const unsigned char* psz) : CString(reinterpret_cast<const char*>(psz)) {}
CString::CString(const char* p, int length) : m_pszData(nil_text()) {
  if (p && length > 0) assign(p, length);
}
CString::CString(char ch, int repeat) : m_pszData(nil_text()) {
  if (repeat > 0) {
    reserve(repeat, false);
    memset(m_pszData, ch, repeat);
    set_length(repeat);
  }
}
CString::CString(const WCHAR* wsz) : m_pszData(nil_text()) {
  if (wsz) *this = wsz;
}
CString::CString(const WCHAR* p, int length) : m_pszData(nil_text()) {
  if (p && length > 0) {
    std::string g = plat::utf16_to_mb(std::u16string_view(p, length));
    assign(g.data(), (int)g.size());
  }
}
CString::~CString() {
  if (!is_nil()) free(hdr());
}

// Makes sure the string has its own block for at least length bytes plus a terminator. A block
// that is already large enough is left as it is, text included; a new one starts empty unless keep
// is set. Even length 0 allocates when the string is on the shared empty text, which gives callers
// something writable.
void CString::reserve(int length, bool keep) {
  if (length < 0) length = 0;
  if (!is_nil() && hdr()->alloc >= length) return;
  if ((size_t)length > (size_t)INT_MAX - 64) throw std::bad_alloc();
  Header* h = static_cast<Header*>(malloc(sizeof(Header) + (size_t)length + 1));
  if (!h) throw std::bad_alloc();
  h->alloc = length;
  h->len = 0;
  h->text()[0] = 0;
  if (keep) {
    h->len = GetLength();
    memcpy(h->text(), m_pszData, (size_t)h->len + 1);
  }
  if (!is_nil()) free(hdr());
  m_pszData = h->text();
}

// Sets the length and the terminator together. It does not check length against alloc, so callers
// must have the room already; on the shared empty text it does nothing, as that memory must stay
// zero.
void CString::set_length(int length) {
  if (is_nil()) return;
  hdr()->len = length;
  m_pszData[length] = 0;
}

void CString::assign(const char* p, int length) {
  if (length <= 0 || !p) {
    // Clearing keeps the block so its capacity can be reused; Empty is the call that gives the
    // memory back.
    if (!is_nil()) set_length(0);
    return;
  }
  if (!is_nil() && hdr()->alloc >= length) {
    memmove(m_pszData, p, (size_t)length);  // p may lie inside our own text
    set_length(length);
    return;
  }
  Header* h = static_cast<Header*>(malloc(sizeof(Header) + (size_t)length + 1));
  if (!h) throw std::bad_alloc();
  h->alloc = h->len = length;
  memcpy(h->text(), p, (size_t)length);
  h->text()[length] = 0;
  if (!is_nil()) free(hdr());
  m_pszData = h->text();
}

CString& CString::operator=(const CString& s) {
  if (this != &s) assign(s.m_pszData, s.GetLength());
  return *this;
}
CString& CString::operator=(CString&& s) noexcept {
  // The swap hands the old block to s, and Empty then frees it at once. Without the self test,
  // Empty would wipe this string.
  if (this != &s) {
    std::swap(m_pszData, s.m_pszData);
    s.Empty();
  }
  return *this;
}
CString& CString::operator=(const char* psz) {
  assign(psz, safe_len(psz));
  return *this;
}
CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<const char*>(psz); }
CString& CString::operator=(char ch) {
  assign(&ch, 1);
  return *this;
}
CString& CString::operator=(const WCHAR* wsz) {
  if (!wsz) {
    Empty();
    return *this;
  }
  size_t n = 0;
  while (wsz[n]) ++n;
  std::string g = plat::utf16_to_mb(std::u16string_view(wsz, n));
  assign(g.data(), (int)g.size());
  return *this;
}

void CString::Append(const char* p, int length) {
  if (!p || length <= 0) return;
  int old = GetLength();
  if ((size_t)old + (size_t)length > (size_t)INT_MAX - 64) throw std::bad_alloc();
  int need = old + length;
  if (is_nil() || hdr()->alloc < need) {
    // Growing by half keeps repeated short appends from reallocating each time: with 100 bytes
    // full, adding 1 allocates max(101, 150) = 150. The first block is exact.
    int grow = is_nil() ? need : std::max(need, old + old / 2);
    Header* h = static_cast<Header*>(malloc(sizeof(Header) + (size_t)grow + 1));
    if (!h) throw std::bad_alloc();
    h->alloc = grow;
    memcpy(h->text(), m_pszData, (size_t)old);
    memcpy(h->text() + old, p, (size_t)length);  // p is still valid: the old block is freed after
    h->len = need;
    h->text()[need] = 0;
    if (!is_nil()) free(hdr());
    m_pszData = h->text();
    return;
  }
  memmove(m_pszData + old, p, (size_t)length);
  set_length(need);
}
void CString::Append(const char* psz) { Append(psz, safe_len(psz)); }

CString& CString::operator+=(const CString& s) {
  Append(s.m_pszData, s.GetLength());
  return *this;
}
CString& CString::operator+=(const char* psz) {
  Append(psz);
  return *this;
}
CString& CString::operator+=(char ch) {
  Append(&ch, 1);
  return *this;
}
CString& CString::operator+=(const WCHAR* wsz) {
  CString w(wsz);
  Append(w);
  return *this;
}

void CString::Empty() {
  if (!is_nil()) free(hdr());
  m_pszData = nil_text();
}

void CString::SetAt(int i, char ch) {
  if (i < 0 || i >= GetLength()) return;
  m_pszData[i] = ch;
}

// Returns a writable buffer that holds the current text and is at least as large. The stored
// length does not follow direct writes, so ReleaseBuffer has to be called before the length is
// used again.
char* CString::GetBuffer(int min_length) {
  if (min_length < GetLength()) min_length = GetLength();
  reserve(min_length, true);
  return m_pszData;
}
char* CString::GetBufferSetLength(int length) {
  if (length < 0) length = 0;
  // GetBuffer guarantees a private block, which set_length needs to have any effect. Bytes between
  // the old and the new length are not initialised; the caller has to fill them.
  GetBuffer(length);
  set_length(length);
  return m_pszData;
}
void CString::ReleaseBuffer(int new_length) {
  if (is_nil()) return;
  // A negative length means the caller wrote terminated text. The search is limited to alloc, so
  // it stays within the block even when no terminator is found.
  if (new_length < 0) new_length = (int)strnlen(m_pszData, (size_t)hdr()->alloc);
  if (new_length > hdr()->alloc) new_length = hdr()->alloc;
  set_length(new_length);
}
void CString::ReleaseBufferSetLength(int new_length) { ReleaseBuffer(new_length < 0 ? 0 : new_length); }
void CString::Preallocate(int length) { reserve(length, true); }
void CString::FreeExtra() {
  if (is_nil() || hdr()->alloc == GetLength()) return;
  if (GetLength() == 0) {
    Empty();
    return;
  }
  CString copy(m_pszData, GetLength());
  *this = std::move(copy);
}
void CString::Truncate(int length) {
  if (length >= 0 && length < GetLength()) set_length(length);
}
void CString::SetString(const char* p, int length) {
  if (!p) length = 0;
  assign(p, length);
}

int CString::Compare(const char* psz) const {
  int d = strcmp(m_pszData, psz ? psz : "");
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}
int CString::CompareNoCase(const char* psz) const { return _mbsicmp(U(m_pszData), U(psz ? psz : "")); }

CString CString::Mid(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }
// Positions and counts are bytes. Values out of range are clamped: on "abcde", Mid(3, 10) has its
// count cut to 5 - 3 = 2 and gives "de"; a start beyond the end gives an empty string.
CString CString::Mid(int first, int count) const {
  int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first > len) return CString();
  // Added as 64 bits, since first plus a count near INT_MAX would overflow an int.
  if ((int64_t)first + count > len) count = len - first;
  if (first == 0 && count == len) return *this;
  return CString(m_pszData + first, count);
}
CString CString::Left(int count) const {
  if (count < 0) count = 0;
  if (count >= GetLength()) return *this;
  return CString(m_pszData, count);
}
CString CString::Right(int count) const {
  if (count < 0) count = 0;
  int len = GetLength();
  if (count >= len) return *this;
  return CString(m_pszData + len - count, count);
}
CString CString::SpanIncluding(const char* set) const {
  return Left(set ? (int)_mbsspn(U(m_pszData), U(set)) : 0);
}
CString CString::SpanExcluding(const char* set) const {
  return set ? Left((int)_mbscspn(U(m_pszData), U(set))) : *this;
}

// Returns the next token from byte offset start and moves start past the separator behind it. Runs
// of separators are skipped, so "a,,b" with "," has two tokens. Start 0 gives "a" and moves start
// to 2; the next call skips one comma, returns "b" and sets start to 5, past the end; the call
// after that sets -1 and returns an empty string.
CString CString::Tokenize(const char* tokens, int& start) const {
  int len = GetLength();
  if (start < 0 || start >= len) {
    start = -1;
    return CString();
  }
  if (!tokens || !*tokens) {
    // no separators: the rest is one token, and the next call ends
    CString rest(m_pszData + start, len - start);
    start = len;
    return rest;
  }
  const char* place = m_pszData + start;
  int skip = (int)_mbsspn(U(place), U(tokens));
  if (start + skip >= len) {
    start = -1;
    return CString();
  }
  int from = start + skip;
  int count = (int)_mbscspn(U(m_pszData + from), U(tokens));
  start = from + count + 1;
  // step over the whole separator character
  if (from + count < len) start = (int)(next_char(m_pszData + from + count) - m_pszData);
  return Mid(from, count);
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  // Whole characters are compared, so a second byte that happens to equal ch is no match; in GBK
  // the backslash value can occur there. The cast keeps bytes above 127 from becoming negative.
  const unsigned char* p = _mbschr(U(m_pszData + start), (unsigned char)ch);
  return p ? (int)(C(p) - m_pszData) : -1;
}
int CString::Find(const char* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const unsigned char* p = _mbsstr(U(m_pszData + start), U(sub));
  return p ? (int)(C(p) - m_pszData) : -1;
}
int CString::ReverseFind(char ch) const {
  const unsigned char* p = _mbsrchr(U(m_pszData), (unsigned char)ch);
  return p ? (int)(C(p) - m_pszData) : -1;
}
int CString::FindOneOf(const char* set) const {
  if (!set) return -1;
  const unsigned char* p = _mbspbrk(U(m_pszData), U(set));
  return p ? (int)(C(p) - m_pszData) : -1;
}

int CString::Replace(char old_ch, char new_ch) {
  if (old_ch == new_ch) return 0;
  int count = 0;
  int len = GetLength();
  for (int i = 0; i < len;) {
    if (m_pszData[i] == old_ch) {
      m_pszData[i] = new_ch;  // never the shared empty string: len > 0
      ++count;
    }
    // Moving by whole characters keeps the second byte of a double-byte character from being
    // replaced.
    i = (int)(next_char(m_pszData + i) - m_pszData);
  }
  return count;
}

// Builds the result in a separate buffer, so old_text and new_text may point into this string.
// Each search resumes after the matched source text, so inserted text is not searched again:
// replacing "a" with "aa" in "aba" gives "aabaa" and returns 2.
int CString::Replace(const char* old_text, const char* new_text) {
  int old_len = safe_len(old_text);
  if (old_len == 0) return 0;
  if (!new_text) new_text = "";
  size_t new_len = strlen(new_text);
  std::string out;
  int count = 0;
  const char* p = m_pszData;
  const char* end = m_pszData + GetLength();
  while (p < end) {
    const unsigned char* hit = _mbsstr(U(p), U(old_text));
    if (hit) {
      out.append(p, C(hit) - p);
      out.append(new_text, new_len);
      p = C(hit) + old_len;
      ++count;
      continue;
    }
    size_t seg = strlen(p);  // the text may hold NULs: go on after each one
    out.append(p, seg);
    p += seg;
    if (p < end) {
      out.push_back('\0');
      ++p;
    }
  }
  if (count) assign(out.data(), (int)out.size());
  return count;
}

// Compacts the text in place: dst does not get ahead of src, so kept characters can be copied down
// over removed ones. Removing '-' from "a-b-c" leaves dst at 3 and returns 5 - 3 = 2.
int CString::Remove(char ch) {
  int len = GetLength();
  if (len == 0) return 0;
  char* dst = m_pszData;
  const char* src = m_pszData;
  const char* end = m_pszData + len;
  while (src < end) {
    const char* next = next_char(src);
    if (*src != ch)
      while (src < next) *dst++ = *src++;
    src = next;
  }
  int removed = len - (int)(dst - m_pszData);
  set_length((int)(dst - m_pszData));
  return removed;
}

int CString::Insert(int index, char ch) { return Insert(index, std::string(1, ch).c_str()); }
int CString::Insert(int index, const char* psz) {
  int n = safe_len(psz);
  int len = GetLength();
  if (index < 0) index = 0;
  if (index > len) index = len;
  if (n == 0) return len;
  // Assembled apart from the current block because psz may point into it.
  std::string s;
  s.reserve((size_t)len + n);
  s.append(m_pszData, index).append(psz, n).append(m_pszData + index, len - index);
  assign(s.data(), (int)s.size());
  return GetLength();
}
int CString::Delete(int index, int count) {
  int len = GetLength();
  if (index < 0) index = 0;
  if (count < 0) count = 0;
  if ((int64_t)index + count > len) count = len - index;
  if (count > 0) {
    // Moves the tail without its terminator, which set_length writes. Deleting 2 bytes at 1 from
    // "abcdef" moves "def" and sets length 4, giving "adef".
    memmove(m_pszData + index, m_pszData + index + count, (size_t)(len - index - count));
    set_length(len - count);
  }
  return GetLength();
}

CString& CString::MakeUpper() {
  // The shared empty text must not reach a function that writes; MakeLower and MakeReverse have
  // the same guard.
  if (!IsEmpty()) _mbsupr(reinterpret_cast<unsigned char*>(m_pszData));
  return *this;
}
CString& CString::MakeLower() {
  if (!IsEmpty()) _mbslwr(reinterpret_cast<unsigned char*>(m_pszData));
  return *this;
}
CString& CString::MakeReverse() {
  if (!IsEmpty()) _mbsrev(reinterpret_cast<unsigned char*>(m_pszData));
  return *this;
}

namespace {
// Finds where the run of matching characters that ends the scanned text begins, or -1 if there is
// none. The scan goes forward because a second byte can look like a character of its own when read
// backwards. last marks the start of the current run and is dropped at each mismatch: for "a b "
// and spaces it is 1, is cleared at b, then becomes 3.
template <class Match>
int trail_start(const char* s, int len, Match match) {
  const char* last = nullptr;
  const char* p = s;
  const char* end = s + len;
  while (p < end && *p) {
    if (match(p)) {
      if (!last) last = p;
    } else {
      last = nullptr;
    }
    p = next_char(p);
  }
  return last ? (int)(last - s) : -1;
}
template <class Match>
int lead_end(const char* s, int len, Match match) {
  const char* p = s;
  const char* end = s + len;
  while (p < end && *p && match(p)) p = next_char(p);
  return (int)(p - s);
}
}  // namespace

CString& CString::TrimRight() {
  int at = trail_start(m_pszData, GetLength(), [](const char* p) { return is_space(*p); });
  if (at >= 0) set_length(at);
  return *this;
}
CString& CString::TrimRight(char ch) {
  int at = trail_start(m_pszData, GetLength(), [ch](const char* p) { return *p == ch; });
  if (at >= 0) set_length(at);
  return *this;
}
CString& CString::TrimRight(const char* set) {
  if (!set || !*set) return *this;
  // _mbsnextc reads a whole character, so a double-byte character is compared with the set as one
  // value, not byte by byte.
  int at = trail_start(m_pszData, GetLength(),
                       [set](const char* p) { return _mbschr(U(set), _mbsnextc(U(p))) != nullptr; });
  if (at >= 0) set_length(at);
  return *this;
}
CString& CString::TrimLeft() {
  int n = lead_end(m_pszData, GetLength(), [](const char* p) { return is_space(*p); });
  if (n > 0) Delete(0, n);
  return *this;
}
CString& CString::TrimLeft(char ch) {
  int n = lead_end(m_pszData, GetLength(), [ch](const char* p) { return *p == ch; });
  if (n > 0) Delete(0, n);
  return *this;
}
CString& CString::TrimLeft(const char* set) {
  if (!set || !*set) return *this;
  int n = lead_end(m_pszData, GetLength(),
                   [set](const char* p) { return _mbschr(U(set), _mbsnextc(U(p))) != nullptr; });
  if (n > 0) Delete(0, n);
  return *this;
}
// Cutting the right end first leaves fewer bytes for TrimLeft to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

// Formats into a temporary first, so arguments may point at this string's own text, and a failed
// format leaves it unchanged.
void CString::FormatV(const char* fmt, va_list args) {
  std::string s;
  if (plat::win_vformat(s, fmt, args) < 0) return;
  assign(s.data(), (int)s.size());
}
void CString::AppendFormatV(const char* fmt, va_list args) {
  std::string s;
  if (plat::win_vformat(s, fmt, args) < 0) return;
  Append(s.data(), (int)s.size());
}
void CString::FormatImpl(bool append, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  if (append)
    AppendFormatV(fmt, ap);
  else
    FormatV(fmt, ap);
  va_end(ap);
}

BOOL CString::LoadString(UINT id) { return LoadString(nullptr, id); }
BOOL CString::LoadString(HINSTANCE module, UINT id) {
  std::string out;
  if (!plat::load_string_hook || !plat::load_string_hook(module, id, out)) return FALSE;
  assign(out.data(), (int)out.size());
  return TRUE;
}

std::u16string CString::ToUtf16() const { return plat::mb_to_utf16(std::string_view(m_pszData, GetLength())); }

CString operator+(const CString& a, const CString& b) {
  CString r;
  r.reserve(a.GetLength() + b.GetLength(), false);
  r.Append(a);
  r.Append(b);
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r.Append(b);
  return r;
}
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r.Append(b);
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r.AppendChar(b);
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(&a, 1);
  r.Append(b);
  return r;
}
// Reuses the left operand's block, so a chain such as a + b + c keeps appending to one temporary
// instead of copying it at each step.
CString operator+(CString&& a, const CString& b) {
  CString r(std::move(a));
  r.Append(b);
  return r;
}
CString operator+(CString&& a, const char* b) {
  CString r(std::move(a));
  r.Append(b);
  return r;
}
CString operator+(CString&& a, char b) {
  CString r(std::move(a));
  r.AppendChar(b);
  return r;
}

// --- CStringW -------------------------------------------------------------------------

CStringW::CStringW(const char* gbk) {
  if (gbk) s_ = plat::mb_to_utf16(gbk);
}
CStringW::CStringW(const CString& gbk) : s_(gbk.ToUtf16()) {}
// Growing the string is what provides the room, so its length includes the zero padding until
// ReleaseBuffer cuts it. After GetBuffer(260) on an empty string and writing "abc", a negative
// length finds the zero at 3 and shrinks to 3.
WCHAR* CStringW::GetBuffer(int min_length) {
  if (min_length > (int)s_.size()) s_.resize(min_length);
  return s_.data();
}
void CStringW::ReleaseBuffer(int new_length) {
  if (new_length < 0) {
    size_t n = 0;
    while (n < s_.size() && s_[n]) ++n;
    new_length = (int)n;
  }
  if ((size_t)new_length < s_.size()) s_.resize(new_length);
}
int CStringW::Compare(const WCHAR* s) const {
  int d = s_.compare(s ? s : u"");
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}
int CStringW::Find(WCHAR c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t p = s_.find(c, start);
  return p == std::u16string::npos ? -1 : (int)p;
}
int CStringW::Find(const WCHAR* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(sub, start);
  return p == std::u16string::npos ? -1 : (int)p;
}
CStringW CStringW::Mid(int first, int count) const {
  int len = GetLength();
  if (first < 0) first = 0;
  if (first > len) return CStringW();
  // A negative count means the rest of the string, unlike in CString::Mid, where it is treated as
  // 0.
  if (count < 0 || (int64_t)first + count > len) count = len - first;
  return CStringW(s_.data() + first, count);
}
CStringW CStringW::Right(int count) const {
  int len = GetLength();
  if (count < 0) count = 0;
  if (count > len) count = len;
  return CStringW(s_.data() + len - count, count);
}
CString CStringW::ToGbk() const {
  std::string g = plat::utf16_to_mb(s_);
  return CString(g.data(), (int)g.size());
}
