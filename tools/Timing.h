// Date-time value: whole seconds since 1970-01-01 00:00:00 UTC plus milliseconds, with
// conversions to SYSTEMTIME, struct tm, COleDateTime and fixed text formats.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // COleDateTime

#include <cstdint>
#include <ctime>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CTiming {
 public:
  CTiming();
  CTiming(const CTiming& other);
  explicit CTiming(double seconds);
  explicit CTiming(const SYSTEMTIME& st);
  CTiming(int64_t seconds, int msec);
  virtual ~CTiming();

  CTiming& operator=(const CTiming& other);
  CTiming& operator=(double seconds);
  CTiming& operator=(const SYSTEMTIME& st);

  void InitTime();                   // now, milliseconds 0
  void SetTime(const SYSTEMTIME* st);  // st is a local time
  void GetTime(struct tm* out) const;  // local broken-down time of the seconds
  void GetTime(SYSTEMTIME* out) const;  // local time with the milliseconds
  int64_t GetTotalSeconds() const;
  int GetMilliseconds() const;
  int GetCutDayTotalSeconds() const;  // seconds since local midnight of the value's day
  bool IsValid() const { return true; }
  void AddSecond(int64_t n);
  void AddMSecond(int64_t n);  // only the low 32 bits of n count

  explicit operator int64_t() const;
  explicit operator struct tm() const;
  explicit operator SYSTEMTIME() const;
  explicit operator COleDateTime() const;

  CTiming operator+(const CTiming& b) const;
  CTiming operator-(const CTiming& b) const;
  CTiming& operator+=(const CTiming& b);
  CTiming& operator-=(const CTiming& b);
  bool operator==(const CTiming& b) const;
  bool operator!=(const CTiming& b) const;
  bool operator<(const CTiming& b) const;
  bool operator>(const CTiming& b) const;
  bool operator<=(const CTiming& b) const;
  bool operator>=(const CTiming& b) const;

  // Texts in local time; the caller's buffer must hold the limit given.
  void GetFormatTime(char* buf) const;  // "%H:%M:%S", limit 10
  void GetFormat(char* buf) const;      // "%Y-%m-%d %H:%M:%S", limit 100
  static void GetFormat(const SYSTEMTIME* st, char* buf);  // "YYYY-MM-DD hh:mm:ss:mmm", limit 24
  void GetFormat2(char* buf) const;  // the same of this value
  void GetFormat3(char* buf) const;  // "YYYYMMDDhhmmss", limit 15
  void GetFormat4(char* buf) const;  // low 32 bits of the seconds in decimal, limit 15

  static int64_t systime_to_timet1(const SYSTEMTIME* st);  // local time -> seconds
  static int64_t systime_to_timet2(const SYSTEMTIME* st);  // UTC -> seconds
  static void time_t_to_systime(int64_t seconds, SYSTEMTIME* st);  // UTC, low 32 bits only
  static void time_t_to_systime(int64_t seconds, WORD msec, SYSTEMTIME* st);  // local

 private:
  struct Value {
    int64_t seconds;
    int32_t msec;
  };
  Value* m_pValue;
};

}  // namespace ZYNS
