// CString: MFC's multi-byte string (text in the ANSI code page, GBK).
//
// Layout: one pointer-sized member, the pointer to the NUL-terminated text (the
// length and capacity sit in a header in front of it), as in MFC. Under the
// Itanium C++ ABI a class with a destructor still goes through a C ellipsis by
// hidden reference, so a CString given to a plain printf-style function does not
// arrive as its text: Format, AppendFormat, TRACE and the printf family of plat/crt.h
// are variadic templates that pass a CString argument as its text pointer
// (zy_vararg); elsewhere cast to LPCTSTR or call GetString().
//
// Copies are deep (value semantics): every CString owns its buffer, so copies are
// safe across threads without locking. LockBuffer/UnlockBuffer are kept for the
// interface and have nothing to do.
//
// Searching and the character-wise operations follow the MBCS build: they step by
// characters (a GBK lead byte 0x81..0xFE and the byte after it are one character),
// so a trail byte that happens to equal '\\' or '|' is never found, replaced,
// removed, trimmed or case-converted on its own. Indexes, lengths, Mid/Left/Right,
// Insert, Delete, GetAt/SetAt are in bytes.
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "wintypes.h"
#include "crt.h"

class CString;
namespace plat {
// Set by the resource layer: the string resource id of module (null: the resource
// module of the program) into out; false when there is none.
extern bool (*load_string_hook)(HINSTANCE module, UINT id, std::string& out);
}  // namespace plat

class CString {
 public:
  typedef char XCHAR;
  typedef char YCHAR;
  typedef char* PXSTR;
  typedef const char* PCXSTR;
  typedef const WCHAR* PCYSTR;

  CString() noexcept;
  CString(const CString& s);
  CString(CString&& s) noexcept;
  // null gives an empty string; MAKEINTRESOURCE(id) loads string resource id
  CString(const char* psz);
  CString(const unsigned char* psz);
  CString(const char* p, int length);
  explicit CString(char ch, int repeat = 1);
  CString(const WCHAR* wsz);  // converted from UTF-16 through code page 936
  CString(const WCHAR* p, int length);
  ~CString();

  CString& operator=(const CString& s);
  CString& operator=(CString&& s) noexcept;
  CString& operator=(const char* psz);
  CString& operator=(const unsigned char* psz);
  CString& operator=(char ch);
  CString& operator=(const WCHAR* wsz);

  CString& operator+=(const CString& s);
  CString& operator+=(const char* psz);
  CString& operator+=(char ch);
  CString& operator+=(const WCHAR* wsz);

  // --- length and buffer ---
  int GetLength() const noexcept { return hdr()->len; }
  BOOL IsEmpty() const noexcept { return hdr()->len == 0; }
  void Empty();
  int GetAllocLength() const noexcept { return hdr()->alloc; }
  const char* GetString() const noexcept { return m_pszData; }
  operator const char*() const noexcept { return m_pszData; }
  char GetAt(int i) const noexcept { return m_pszData[i]; }
  void SetAt(int i, char ch);
  template <class I>
    requires std::is_integral_v<I>
  char operator[](I i) const noexcept {
    return m_pszData[i];
  }

  // A writable buffer of at least min_length bytes (plus terminator); its text is the
  // current text. ReleaseBuffer(-1) takes the length up to the first NUL (within the
  // buffer).
  char* GetBuffer(int min_length);
  char* GetBuffer() { return GetBuffer(0); }
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int new_length = -1);
  void ReleaseBufferSetLength(int new_length);
  char* LockBuffer() { return GetBuffer(0); }
  void UnlockBuffer() noexcept {}
  void Preallocate(int length);
  void FreeExtra();
  void Truncate(int length);
  void SetString(const char* p, int length);
  void SetString(const char* psz) { *this = psz; }
  void Append(const char* p, int length);
  void Append(const char* psz);
  void Append(const CString& s) { Append(s.m_pszData, s.GetLength()); }
  void AppendChar(char ch) { Append(&ch, 1); }

  // --- comparison ---
  int Compare(const char* psz) const;        // byte order: -1, 0, 1
  int CompareNoCase(const char* psz) const;  // ASCII letters folded, GBK pairs as they stand
  int Collate(const char* psz) const { return Compare(psz); }
  int CollateNoCase(const char* psz) const { return CompareNoCase(psz); }

  // --- parts ---
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;
  // Next token after skipping separators from start; start moves past it. At the end:
  // an empty string and start == -1.
  CString Tokenize(const char* tokens, int& start) const;

  // --- searching ---
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;

  // --- changing ---
  int Replace(char old_ch, char new_ch);
  int Replace(const char* old_text, const char* new_text);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* psz);
  int Delete(int index, int count = 1);
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* set);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* set);

  // --- formatting (Windows printf rules, see plat/crt.h) ---
  template <class... A>
  void Format(const char* fmt, A&&... a) {
    ZY_VARARGS_CHECK(A);
    FormatImpl(false, fmt, zy_vararg(std::forward<A>(a))...);
  }
  template <class... A>
  void Format(UINT format_id, A&&... a) {
    ZY_VARARGS_CHECK(A);
    CString f;
    if (f.LoadString(format_id)) FormatImpl(false, f.m_pszData, zy_vararg(std::forward<A>(a))...);
  }
  template <class... A>
  void AppendFormat(const char* fmt, A&&... a) {
    ZY_VARARGS_CHECK(A);
    FormatImpl(true, fmt, zy_vararg(std::forward<A>(a))...);
  }
  void FormatV(const char* fmt, va_list args);
  void AppendFormatV(const char* fmt, va_list args);

  // --- resources ---
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE module, UINT id);

  // GBK to UTF-16 (the code page 936 conversion).
  std::u16string ToUtf16() const;

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char* b);
  friend CString operator+(const char* a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);
  friend CString operator+(CString&& a, const CString& b);
  friend CString operator+(CString&& a, const char* b);
  friend CString operator+(CString&& a, char b);

 private:
  struct Header {
    int len;
    int alloc;
    char* text() { return reinterpret_cast<char*>(this + 1); }
  };
  Header* hdr() const noexcept { return reinterpret_cast<Header*>(m_pszData) - 1; }
  bool is_nil() const noexcept;
  void reserve(int length, bool keep);  // capacity for length bytes
  void set_length(int length);
  void assign(const char* p, int length);
  void FormatImpl(bool append, const char* fmt, ...);

  char* m_pszData;
};

static_assert(sizeof(CString) == sizeof(char*), "CString is its text pointer");

// A CString argument goes through a printf-style ellipsis as its text.
inline const char* zy_vararg(const CString& s) noexcept { return s.GetString(); }
inline const char* zy_vararg(CString& s) noexcept { return s.GetString(); }
inline const char* zy_vararg(CString&& s) noexcept { return s.GetString(); }

inline bool operator==(const CString& a, const CString& b) {
  return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator==(const CString& a, char b) { return a.GetLength() == 1 && a[0] == b; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, char b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }

typedef CString CStringA;
typedef CString CStringT_char;

// CStringW: a UTF-16 string with the members the system uses.
class CStringW {
 public:
  CStringW() = default;
  CStringW(const WCHAR* s) : s_(s ? s : u"") {}
  CStringW(const WCHAR* s, int n) : s_(s && n > 0 ? std::u16string(s, n) : std::u16string()) {}
  CStringW(const char* gbk);  // through code page 936
  CStringW(const CString& gbk);
  CStringW& operator=(const WCHAR* s) {
    s_ = s ? s : u"";
    return *this;
  }
  CStringW& operator=(const char* gbk) { return *this = CStringW(gbk); }
  CStringW& operator+=(const CStringW& o) {
    s_ += o.s_;
    return *this;
  }
  CStringW& operator+=(const WCHAR* s) {
    if (s) s_ += s;
    return *this;
  }
  CStringW& operator+=(WCHAR c) {
    s_ += c;
    return *this;
  }
  int GetLength() const noexcept { return (int)s_.size(); }
  BOOL IsEmpty() const noexcept { return s_.empty(); }
  void Empty() { s_.clear(); }
  const WCHAR* GetString() const noexcept { return s_.c_str(); }
  operator const WCHAR*() const noexcept { return s_.c_str(); }
  WCHAR GetAt(int i) const { return s_[i]; }
  template <class I>
    requires std::is_integral_v<I>
  WCHAR operator[](I i) const {
    return s_[i];
  }
  WCHAR* GetBuffer(int min_length);
  WCHAR* GetBuffer() { return GetBuffer(0); }
  void ReleaseBuffer(int new_length = -1);
  int Compare(const WCHAR* s) const;
  int Find(WCHAR c, int start = 0) const;
  int Find(const WCHAR* sub, int start = 0) const;
  CStringW Mid(int first, int count = -1) const;
  CStringW Left(int count) const { return Mid(0, count < 0 ? 0 : count); }
  CStringW Right(int count) const;
  CString ToGbk() const;
  friend bool operator==(const CStringW& a, const CStringW& b) { return a.s_ == b.s_; }
  friend bool operator!=(const CStringW& a, const CStringW& b) { return a.s_ != b.s_; }
  friend CStringW operator+(const CStringW& a, const CStringW& b) {
    CStringW r(a);
    r += b;
    return r;
  }

 private:
  std::u16string s_;
};

// The ATL conversion helpers, code page 936 (CP_ACP) unless one is given.
class CA2W {
 public:
  explicit CA2W(const char* s, UINT cp = 0);
  operator const WCHAR*() const noexcept { return s_.c_str(); }
  operator WCHAR*() noexcept { return s_.data(); }

 private:
  std::u16string s_;
};
class CW2A {
 public:
  explicit CW2A(const WCHAR* s, UINT cp = 0);
  operator const char*() const noexcept { return s_.c_str(); }
  operator char*() noexcept { return s_.data(); }

 private:
  std::string s_;
};
// TCHAR is char: the T forms to and from narrow text are plain copies.
class CA2CT {
 public:
  explicit CA2CT(const char* s, UINT /*cp*/ = 0) : p_(s) {}
  operator const char*() const noexcept { return p_; }

 private:
  const char* p_;
};
typedef CA2CT CT2CA;
class CA2T {
 public:
  explicit CA2T(const char* s, UINT /*cp*/ = 0) : s_(s ? s : "") {}
  operator const char*() const noexcept { return s_.c_str(); }
  operator char*() noexcept { return s_.data(); }

 private:
  std::string s_;
};
typedef CA2T CT2A;
typedef CA2W CT2W;
typedef CA2W CT2CW;
typedef CW2A CW2T;
typedef CW2A CW2CT;
typedef CA2W CA2CW;
typedef CW2A CW2CA;

namespace plat {
// The texts converted by A2W/W2A and friends in one function: they live until the
// function returns, as the stack copies of the original macros do.
class ConversionArena {
 public:
  ConversionArena() = default;
  ConversionArena(const ConversionArena&) = delete;
  ConversionArena& operator=(const ConversionArena&) = delete;
  ~ConversionArena();
  WCHAR* a2w(const char* s);
  char* w2a(const WCHAR* s);

 private:
  struct Block;
  Block* head_ = nullptr;
};
}  // namespace plat

#define USES_CONVERSION ::plat::ConversionArena _zy_conversions
#define A2W(s) (_zy_conversions.a2w(s))
#define W2A(s) (_zy_conversions.w2a(s))
#define A2CW(s) A2W(s)
#define W2CA(s) W2A(s)
#define T2W(s) A2W(s)
#define W2T(s) W2A(s)
#define T2CW(s) A2W(s)
#define W2CT(s) W2A(s)
#define T2A(s) ((char*)(s))
#define A2T(s) ((char*)(s))
#define T2CA(s) ((const char*)(s))
#define A2CT(s) ((const char*)(s))
