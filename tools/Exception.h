// The last-error record and the base class of objects that keep one.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString, CSize, CRect

#include "ZYToolsDef.h"

namespace ZYNS {

// What failed (type, 0 = no error), the system's error code, and optionally a source line, a
// function name and a text. Both texts are private heap copies owned by the record.
struct ZYTOOLS_API st_error_info {
  st_error_info(DWORD type = 0, DWORD sysError = 0, const char* text = nullptr, int line = -1,
                const char* func = nullptr);
  virtual ~st_error_info();
  // Frees both texts; the numbers stay.
  virtual void clear();
  // Clears this record and takes the numbers and private copies of the texts of another.
  void copy(const st_error_info* other);
  // Clears this record and takes over the other's numbers and texts; the other keeps no texts.
  st_error_info& operator=(st_error_info& other);

  DWORD type;
  DWORD sys_error;
  int line;
  char* func;
  char* text;

 private:
  st_error_info(const st_error_info&) = delete;
};

// Keeps the last error record of an object.
class ZYTOOLS_API CException {
 public:
  CException();
  ~CException();

  // The last error record, never null.
  const st_error_info* GetLastError() const { return &m_lastError; }
  // The user text of a record; the base has none.
  virtual CString GetErrorString(const st_error_info* info);

 protected:
  // Takes the record over (its texts move here).
  void SetError(st_error_info& info) { m_lastError = info; }

  st_error_info m_lastError;
};

}  // namespace ZYNS
