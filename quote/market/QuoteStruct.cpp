/*
 * Converts contract codes between their 8 wire bytes and the struct, compares them, and sorts
 * market numbers into categories that CStockKind packs with a child type into one byte.
 */
#include "QuoteStruct.h"

#include <cctype>

st_code_info st_code_info::Read(const BYTE* p) {
  st_code_info c;
  c.wMarket = QGetU16(p);
  memcpy(c.szCode, p + 2, sizeof c.szCode);
  return c;
}

void st_code_info::Write(BYTE* p) const {
  QPutU16(p, wMarket);
  memcpy(p + 2, szCode, sizeof szCode);
}

// A code that fills all six characters has no NUL, hence the bounded length.
std::string st_code_info::GetCode() const { return std::string(szCode, strnlen(szCode, sizeof szCode)); }

bool st_code_info::operator==(const st_code_info& o) const {
  if (wMarket != o.wMarket) return false;
  for (size_t i = 0; i < sizeof szCode; ++i)
    if (tolower((unsigned char)szCode[i]) != tolower((unsigned char)o.szCode[i])) return false;
  return true;
}

int GetMarketCategory(WORD market) {
  // The top four bits decide, and for 6 the next four as well: 0x6312 gives 2, 0x6112 gives 1.
  switch (market >> 12) {
    case 0x6:
      return ((market >> 8) & 0x0F) == 0x3 ? 2 : 1;
    case 0x8:
      return 3;
    case 0x5:
      return 4;
    default:
      return 0;
  }
}

int GetStockChildType(const st_code_info& code);  // MarketData.cpp

CStockKind::CStockKind(const st_code_info& code) {
  int category = GetMarketCategory(code.wMarket);
  int child = 0;
  if (category == 1) {
    child = GetStockChildType(code);
    if (child < 1 || child > 3) child = 0;
  }
  // Category 1 with child type 2 gives 0x12.
  m_kind = (BYTE)(category << 4 | child);
}
