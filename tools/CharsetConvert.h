// One text held in up to three encodings (UTF-16, UTF-8, the ANSI code page GBK), converted on
// demand and kept until Reset or destruction.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

#ifdef ZY_TOOL_COPY
// TOOL's free forms of the conversions: a new zero-filled block (free()) in out; the
// characters (wide) or bytes (narrow) converted, the terminator counted for a length of -1;
// 0 and a null output on failure or for a null source.
ZYTOOLS_API int MultiByteToUnicode(WCHAR*& out, const char* src, int len, UINT codePage);
ZYTOOLS_API int UnicodeToMultiByte(const WCHAR* src, char*& out, int len, UINT codePage);
ZYTOOLS_API int AnsiToUnicode(const char* src, WCHAR*& out, int len);
ZYTOOLS_API int Utf8ToUnicode(const char* src, WCHAR*& out, int len);
ZYTOOLS_API int UnicodeToAnsi(const WCHAR* src, char*& out, int len);
ZYTOOLS_API int UnicodeToUtf8(const WCHAR* src, char*& out, int len);
#endif

class ZYTOOLS_API CCharsetConvert {
 public:
  // encoding of a text handed in
  enum TYPE { TYPE_UNICODE = 1, TYPE_ANSI = 2, TYPE_UTF8 = 3 };

  CCharsetConvert();
  CCharsetConvert(const char* text, TYPE type);
  CCharsetConvert(const WCHAR* text, TYPE type);
  ~CCharsetConvert();

  // A narrow text as ANSI (TYPE_ANSI) or UTF-8 (TYPE_UTF8); any other type leaves the holder
  // empty, and so does a null text.
  void Reset(const char* text, TYPE type);
  // A wide text is UTF-16 whatever the type.
  void Reset(const WCHAR* text, TYPE type);

  // Each form is made at most once; null when the holder is empty or a conversion fails.
  const char* Ansi();
  const WCHAR* Unicode();
  const char* Utf8();

  // Converts a built-in sample through all three forms.
  static void Test();

 protected:
  // Convert len units (-1: up to and including the terminating zero) into a new zero-filled
  // block (free it with free()); the number of units written, or 0 and a null output.
  static int UnicodeToUtf8(const WCHAR* src, char*& out, int len);
  static int Utf8ToUnicode(const char* src, WCHAR*& out, int len);
  static int UnicodeToAnsi(const WCHAR* src, char*& out, int len);
  static int AnsiToUnicode(const char* src, WCHAR*& out, int len);

 private:
  CCharsetConvert(const CCharsetConvert&) = delete;
  CCharsetConvert& operator=(const CCharsetConvert&) = delete;
  void FreeAll();

  WCHAR* m_pUnicode;
  char* m_pUtf8;
  char* m_pAnsi;
};

}  // namespace ZYNS
