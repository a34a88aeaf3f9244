/*
 * Implements a double that can also be marked as having no value: one byte pattern is written,
 * recognised and ranked below the numbers when two values are compared.
 */
#include "DataValue.h"

#include <climits>
#include <cstring>

namespace {
const unsigned char kInvalid[8] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
}

void CDataValue::SetInvalid() { memcpy(&m_value, kInvalid, sizeof m_value); }

bool CDataValue::IsInvalid() const { return memcmp(&m_value, kInvalid, sizeof m_value) == 0; }

int CDataValue::GetInt() const {
  // the comparisons are false for a NaN
  if (!(m_value > (double)INT_MIN - 1.0 && m_value < (double)INT_MAX + 1.0)) return INT_MIN;
  // The upper bound is exclusive at 2147483648, so 2147483647.9 gets here and truncates to
  // 2147483647.
  return (int)m_value;
}

int CDataValue::Compare(const CDataValue& other) const {
  bool a = IsInvalid(), b = other.IsInvalid();
  if (a || b) return a == b ? 0 : (a ? -1 : 1);
  if (m_value == other.m_value) return 0;
  return m_value > other.m_value ? 1 : -1;
}

bool IsQuoteMarketType(WORD market) { return market == 0x6100 || market == 0x6300 || market == 0x8100; }
