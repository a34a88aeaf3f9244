// TOOL's free functions: splitting at a separator character, radix conversions, window
// enumeration and activation, the system error text and window message names. The text
// conversions, CFileManage::FormatFileTime and CTreeNode's older members come with TOOL's
// copies of the utility classes (ZYCopy.h).
#pragma once
#include "ZYCopy.h"

#include <list>
#include <string>

#include "ToolApi.h"

namespace TOOL {

// A shared pointer: copies share one record of a use count and the object; the last one
// deletes both.
template <class T>
class has_ptr {
 public:
  explicit has_ptr(T* p = nullptr) : m_pRec(new Rec{1, p}) {}
  has_ptr(const has_ptr& o) : m_pRec(o.m_pRec) { ++m_pRec->count; }
  has_ptr& operator=(const has_ptr& o) {
    if (m_pRec != o.m_pRec) {
      ++o.m_pRec->count;
      Drop();
      m_pRec = o.m_pRec;
    }
    return *this;
  }
  ~has_ptr() { Drop(); }
  T* get() const { return m_pRec->p; }
  T& operator*() const { return *m_pRec->p; }
  T* operator->() const { return m_pRec->p; }
  int use_count() const { return m_pRec->count; }

 private:
  struct Rec {
    int count;
    T* p;
  };
  void Drop() {
    if (--m_pRec->count == 0) {
      delete m_pRec->p;
      delete m_pRec;
    }
  }
  Rec* m_pRec;
};

// Argument of EnumProcessWnd: the windows found of one process (a heap array it owns).
struct TOOL_API st_enum_window {
  st_enum_window() : dwProcessId(0), pHwnds(nullptr), nCount(0) {}
  ~st_enum_window();
  DWORD dwProcessId;
  HWND* pHwnds;
  int nCount;

 private:
  st_enum_window(const st_enum_window&) = delete;
  st_enum_window& operator=(const st_enum_window&) = delete;
};

// Appends the pieces of the text cut at the separator: a separator at the start is
// skipped, every later one ends a piece (appended even when empty), one at the end ends the
// walk, and the last piece is appended only when not empty. The list's size.
TOOL_API int GetForamtString(char separator, const char* text, std::list<has_ptr<std::string>>& pieces);
// Splits a fixed sample at "#@" with the utility library's split and discards the result.
TOOL_API void Test_GetFormatString();

const unsigned int kRadixInvalid = 0xFFFFFFFFu;
// A hexadecimal digit's value, kRadixInvalid for any other character.
TOOL_API unsigned int _16__10BTI(char c);
// Base-2 text (modulo 2^32); kRadixInvalid for a character other than 0 and 1; "" gives 0.
TOOL_API unsigned int _2__10(const char* text);
// Hexadecimal text with an optional 0x; kRadixInvalid for another character; "" and "0x" give 0.
TOOL_API unsigned int _16__10(const char* text);
// The value's digits in the radix (2 to 16; 0-9, A-F), terminated; 33 bytes hold radix 2.
// Keeps its write position in one library-wide counter: calls must not overlap.
TOOL_API char* _10__2_8_16(unsigned int value, int radix, char* out);

// Every descendant, depth first, each window after its own descendants.
TOOL_API void TraversalChildWnd(HWND parent, std::list<HWND>& out);
// The first top-level window of the process (with exactly this title when one is given).
TOOL_API HWND ProcessToHwnd(DWORD processId, const char* title);
// Appends every top-level window of the record's process; the enumeration's result.
TOOL_API BOOL EnumProcessWnd(st_enum_window& windows);
// For an existing visible window: minimises it, then the system's SwitchToThisWindow.
TOOL_API void SwitchToThisWindow(HWND hwnd);

// "<prefix>, 错误信息:\r\n[<system text of the last error>]" (1023 characters at most);
// shown in a message box, or copied into out (1024 bytes) when given.
TOOL_API void GetErrorString(const char* prefix, BOOL show, char* out);
// A window message's name (at most 50 characters) into out.
TOOL_API void MyTraceMsg(char* out, UINT message);

}  // namespace TOOL
