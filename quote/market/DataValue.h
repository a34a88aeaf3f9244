// The quote module's number: one double, or no value (the eight bytes 0xCC), which sorts
// below every number.
#pragma once
#include <windows.h>

#include "ZYQuoteDef.h"

class ZYQUOTE_API CDataValue {
 public:
  CDataValue() { SetInvalid(); }
  CDataValue(double v) : m_value(v) {}
  CDataValue(float v) : m_value(v) {}
  CDataValue(int v) : m_value(v) {}
  CDataValue(unsigned int v) : m_value((double)v) {}
  CDataValue& operator=(double v) {
    m_value = v;
    return *this;
  }
  CDataValue& operator=(int v) {
    m_value = v;
    return *this;
  }

  void SetInvalid();
  // Decided by the bytes, never by a numeric test.
  bool IsInvalid() const;
  double GetDouble() const { return m_value; }
  float GetFloat() const { return (float)m_value; }
  // Truncated toward zero; a value outside the 32-bit range (the invalid marker among
  // them) or not a number gives the 32-bit minimum.
  int GetInt() const;
  // -1, 0 or 1; invalid values are equal to each other and below every valid one.
  int Compare(const CDataValue& other) const;
  bool Equals(const CDataValue& other) const { return Compare(other) == 0; }
  bool NotEquals(const CDataValue& other) const { return Compare(other) != 0; }
  bool IsZero() const { return Compare(CDataValue(0.0)) == 0; }

 private:
  double m_value;
};

// The market types whose markets the store keeps: 0x6100, 0x6300 and 0x8100.
ZYQUOTE_API bool IsQuoteMarketType(WORD market);
