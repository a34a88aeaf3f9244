// A plain log file: raw text, bytes, time stamps and hex dumps appended to one file, each
// entry composed by the caller. Nothing is written while the file is closed.
#pragma once
#include <windows.h>

#include <cstdio>

#include "String.h"
#include "ToolApi.h"

namespace TOOL {

class TOOL_API CLog {
 public:
  CLog();
  ~CLog();

  // Keeps a copy of the path (up to 259 characters); 1.
  int Init(const char* path);
  // Closes an open file and opens the path for appending in binary mode; 1 when open.
  int Open();
  void Close();
  // The local time as "[y/m/d h:m:s:ms]", no leading zeros, no line end.
  void PutDateTime();
  void PutText(const char* text);
  void PutData(const void* data, int size);
  void PutEnter();
  // The hex dump text of the bytes, then CR LF.
  void PutHexText(const void* data, int size);
  void Fflush();

  // The stamp PutDateTime writes, for a given time; its length.
  static int FormatDateTime(const SYSTEMTIME& time, char* buffer, int size);
  // Appends the dump: lines of 16 bytes "xx " (an extra blank after the 8th), two blanks
  // and the printable characters (others "."); full lines end with CR LF, a shorter last
  // line has its characters at column 51 and no line end.
  static void DataToHexText(const void* data, int size, CString& text);
  // The same text in a new array (free with delete[]); null for no bytes.
  static char* DataToHexText(const void* data, int size);

 private:
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  char m_szPath[MAX_PATH];
  FILE* m_pFile;
};

}  // namespace TOOL
