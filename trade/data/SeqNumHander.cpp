/*
 * Counts upward in text form, digit by digit in a chosen radix, and turns an eight-character date
 * into a time value. Init fixes width and radix, SetStart sets the first text, and Next advances
 * the current text and returns it.
 */
#include "SeqNumHander.h"

#include <cstdlib>
#include <ctime>

namespace {
const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
}

bool CSeqNumHander::Init(int width, int radix, int flag, const std::string& start) {
  if (width > 0) m_nWidth = width;
  if (radix > 1) m_nRadix = radix > 36 ? 36 : radix;
  m_nFlag = flag;
  // Comes last because a random start is drawn with the width and radix set above.
  SetStart(start);
  return true;
}

void CSeqNumHander::SetStart(const std::string& start) {
  if (!start.empty()) {
    m_strCurrent = start;
    return;
  }
  srand(static_cast<unsigned>(time(nullptr)));
  m_strCurrent.clear();
  for (int i = 0; i < m_nWidth; ++i) m_strCurrent += kAlphabet[rand() % m_nRadix];
}

std::string CSeqNumHander::Next() {
  if (m_strCurrent.empty()) return "";
  const char highest = kAlphabet[m_nRadix - 1];
  for (size_t i = m_strCurrent.size(); i-- > 0;) {
    // Adds one with carry: in radix 16, 09 becomes 0a because the character after 9 is replaced by
    // a, and 0f becomes 10.
    const char c = static_cast<char>(m_strCurrent[i] + 1);
    if (c <= highest) {
      m_strCurrent[i] = c == ':' && m_nRadix > 10 ? 'a' : c;
      return m_strCurrent;
    }
    if (i == 0) {
      m_strCurrent.assign(m_nWidth, '0');
      return m_strCurrent;
    }
    m_strCurrent[i] = '0';
  }
  return m_strCurrent;
}

namespace {
// The leading decimal digits of a part of the text; 0 without a digit.
int LeadingNumber(const std::string& text, size_t pos, size_t len) {
  int n = 0;
  for (size_t i = pos; i < pos + len && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return n;
}
}  // namespace

CTime DateStringToCTime(const std::string& date) {
  const CTime none(static_cast<__time64_t>(0));
  // The length check keeps the fixed offsets below inside the text.
  if (date.size() != 8) return none;
  const int year = LeadingNumber(date, 0, 4), month = LeadingNumber(date, 4, 2), day = LeadingNumber(date, 6, 2);
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return none;
  const CTime t(year, month, day, 0, 0, 0);
  return t.GetTime() == -1 ? none : t;
}
