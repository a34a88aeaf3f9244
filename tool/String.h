// TOOL's own narrow string: a NUL-terminated GBK text held in the object up to 62
// characters and in a heap block (C run-time allocator) from 63 on. No sharing, no
// separate length: the length is always that up to the first NUL.
#pragma once
#include <windows.h>

#include <cstdarg>

#include "ToolApi.h"

namespace TOOL {

class TOOL_API CString {
 public:
  enum { INLINE_SIZE = 64, INLINE_MAX = INLINE_SIZE - 2 };

  CString();
  CString(char c);
  // length < 0: the whole text; a null text is empty
  CString(const char* text, int length = -1);
  CString(const CString& other);
  ~CString();

  // Copies up to length characters (fewer when the text ends first; < 0: all of it).
  // Up to 62 characters go inline (a heap block is freed); longer texts keep a heap block
  // whose text is at least as long, or resize it.
  void Assign(const char* text, int length);
  // Adds the text behind the current one (null: no change).
  void Append(const char* text);
  void Empty();
  int GetLength() const;
  bool IsEmpty() const { return m_pData[0] == '\0'; }

  // The index lies in [0, length); the caller keeps to that.
  char GetAt(int index) const { return m_pData[index]; }
  char operator[](int index) const { return m_pData[index]; }
  void SetAt(int index, char c) { m_pData[index] = c; }

  const char* GetData() const { return m_pData; }
  operator const char*() const { return m_pData; }

  CString& operator=(const CString& other);
  CString& operator=(const char* text);
  CString& operator=(char c);
  // UTF-16 through code page 936; null gives the empty text
  CString& operator=(const WCHAR* text);
  CString& operator+=(const CString& other);
  CString& operator+=(const char* text);
  CString& operator+=(char c);
  CString& operator+=(const WCHAR* text);
  CString operator+(const CString& other) const;
  CString operator+(const char* text) const;

  // Byte comparisons as unsigned bytes (a null text compares as empty).
  bool operator==(const char* text) const { return Compare(text) == 0; }
  bool operator!=(const char* text) const { return Compare(text) != 0; }
  bool operator<(const char* text) const { return Compare(text) < 0; }
  bool operator<=(const char* text) const { return Compare(text) <= 0; }
  bool operator>(const char* text) const { return Compare(text) > 0; }
  bool operator>=(const char* text) const { return Compare(text) >= 0; }
  // -1, 0 or 1
  int Compare(const char* text) const;
  // ASCII letters folded; a GBK character's two bytes are compared as they are
  int CompareNoCase(const char* text) const;
  // ASCII letters only; the bytes of GBK characters stay as they are
  void MakeUpper();
  void MakeLower();

  CString Left(int count) const;
  // count < 0: up to the end; a start outside the text gives the empty string
  CString Mid(int start, int count = -1) const;
  CString Right(int count) const;
  // start must be 0 or below the length; -1 when not found
  int Find(char c, int start = 0) const;
  // start in [0, length]; the empty text is found at start
  int Find(const char* text, int start = 0) const;
  int ReverseFind(char c) const;
  // Replaces every occurrence, never searching inserted text; the number replaced.
  int Replace(const char* oldText, const char* newText);

  // printf-style into a buffer grown from 512 bytes; the formatted length (-1 when the
  // formatter keeps failing).
  int Format(const char* format, va_list args);
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // At most 63 characters; the formatted length, or -1 when the text was cut.
  int SmallFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  bool OnHeap() const { return m_pData != m_buffer; }
  bool Holds(const char* p) const;
  void FreeHeap();

  char* m_pData;
  char m_buffer[INLINE_SIZE];
};

}  // namespace TOOL
