// Successive numbers as text over the alphabet 0-9a-z (the offline simulator's order, local
// order and match numbers), and the date text helper of the order road.
#pragma once
#include <windows.h>
#include <plat/afxtime.h>

#include <string>

class CSeqNumHander {
 public:
  virtual ~CSeqNumHander() = default;

  // Width when above 0, radix when above 1, the flag, then the start; true.
  bool Init(int width, int radix, int flag, const std::string& start);
  // A non-empty start as it stands; an empty one draws `width` random digits of the radix.
  void SetStart(const std::string& start);
  // The number plus one (right to left; past the first digit: `width` zeros); "" stays "".
  std::string Next();
  const std::string& GetCurrent() const { return m_strCurrent; }

 private:
  int m_nWidth = 0;
  int m_nRadix = 10;
  std::string m_strCurrent = "0";
  int m_nFlag = 1;
};

// Local midnight of YYYYMMDD (a day past its month's end rolls over); the time value 0 for
// any other length, a year before 1900, a month outside 1-12 or a day outside 1-31.
CTime DateStringToCTime(const std::string& date);
