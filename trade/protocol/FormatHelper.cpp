/*
 * Turns raw texts and numbers into the texts shown in lists and forms. FormatFieldValue is the
 * central switch: a format type picks the helper or the name lookup, and FormatValueByField first
 * finds that type from the field name. Most number formats end in FormatNumberText, which works on
 * characters, so a double is printed first and its decimals are then cut. The functions keep no
 * state of their own; names, code descriptions and colours come from the global managers, which
 * must be loaded for a lookup to succeed.
 */
#include "FormatHelper.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <plat/afxcmn_tree.h>
#include <plat/afxtime.h>

#include "CharsetConvert.h"
#include "CodeTableMgr.h"
#include "GDIMgr.h"
#include "ListBase.h"
#include "OrderText.h"
#include "OtherCfgMgr.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"

namespace global_func {

namespace {
std::string Printf(const char* format, double v) {
  // Large enough for "%f" of the largest double: 309 integer digits, the point, six decimals and a
  // sign.
  char buf[512];
  snprintf(buf, sizeof buf, format, v);
  return buf;
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// With grouping and 2, 2 decimals "-1234567.5" becomes "-1,234,567.50" and "1.239" becomes "1.23".
// The text is not checked to be a number.
std::string FormatNumberText(const std::string& text, bool grouping, int minDec, int maxDec) {
  std::string sign, body = text;
  if (!body.empty() && body[0] == '-') {
    sign = "-";
    body = body.substr(1);
  }
  const size_t dot = body.find('.');
  std::string integer = body.substr(0, dot).substr(0, 49);
  std::string fraction = dot == std::string::npos ? std::string() : body.substr(dot + 1);
  if (grouping && integer.size() > 3) {
    std::string grouped;
    const size_t n = integer.size();
    for (size_t i = 0; i < n; ++i) {
      // A comma goes before a digit when the count of digits left is a multiple of 3; i > 0
      // prevents one in front of "123456".
      if (i > 0 && (n - i) % 3 == 0) grouped += ',';
      grouped += integer[i];
    }
    integer = grouped;
  }
  // k is the length of the fraction without its trailing zeros; the cases below compare this
  // length, not the original one, with the limits.
  int k = static_cast<int>(fraction.size());
  while (k > 0 && fraction[k - 1] == '0') --k;
  if (maxDec > 0) {
    if (k > maxDec)
      fraction.resize(maxDec);
    else if (k < minDec)
      fraction = fraction.substr(0, k) + std::string(minDec - k, '0');
    else
      fraction.resize(k);
  } else if (maxDec == 0 && minDec == 0) {
    // Limits 0 and 0 mean no limit: only trailing zeros go, so "1.250" becomes "1.25".
    fraction.resize(k);
  }
  return fraction.empty() ? sign + integer : sign + integer + "." + fraction;
}

// "%f" rounds to six decimals before the cut, so 1.239 with 2 decimals gives "1.23".
std::string FormatMoney(double value, int decimals) {
  return FormatNumberText(Printf("%f", value), true, decimals, decimals);
}

std::string FormatNumberStr(const std::string& text, int decimals) {
  const std::string t = text.empty() ? "0.0" : text;
  double v = 0;
  // Exponent form is shown with two decimals whatever the caller asked for. If it cannot be
  // parsed, the text is formatted as it stands.
  if (t.find('E') != std::string::npos && ParseScientific(t, v)) return FormatMoney(v, 2);
  return FormatNumberText(t, true, decimals, decimals);
}

std::string FormatNumber(double value, int decimals) { return FormatNumberStr(FormatDouble(value, decimals), decimals); }

// "0.5" with 2 decimals gives "50.00%". A text that does not start with a number counts as 0.
std::string FormatPercent(const std::string& text, int decimals) {
  return FormatMoney(atof(text.c_str()) * 100.0, decimals) + "%";
}

std::string FormatPrice3(double value) { return Printf("%.3f", value); }

std::string MoneyToChinese(double yuan) {
  if (yuan < 0 || !std::isfinite(yuan)) return "";
  // The amount is converted to fen and printed without decimals, so the last two digits are the
  // fractions of a yuan and the place counted from the right indexes kUnits.
  std::string s = Printf("%18.0f", yuan * 100.0);
  s.erase(0, s.find_first_not_of(' '));
  const int n = static_cast<int>(s.size());
  if (n == 0 || n > 15) return "";
  static const char* const kUnits[] = {"", "分", "角", "元", "拾", "佰", "仟", "万", "拾",
                                       "佰", "仟", "亿", "拾", "佰", "仟", "万"};
  static const char* const kDigits[] = {"", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
  std::string out;
  int zeros = 0;
  for (int i = 0; i < n; ++i) {
    const int d = s[i] - '0', place = n - i;
    if (d < 0 || d > 9) return "";
    if (d != 0) {
      // A run of zeros gives a single 零, written only once a nonzero digit follows: 1005.20 gives
      // 壹仟零伍元贰角.
      if (zeros > 0) out += "零";
      out += kDigits[d];
      zeros = 0;
    } else {
      ++zeros;
    }
    // A nonzero digit writes its own unit. 元 and 亿 are written even for a zero digit, since they
    // close their group; 万 needs a nonzero digit among its four. So 100000000 gives 壹亿元整, without
    // 万.
    if (d != 0 || place == 3 || place == 11 || ((place == 7 || place == 15) && zeros < 4)) out += kUnits[place];
  }
  if (n >= 2 && s.compare(n - 2, 2, "00") == 0) out += "整";
  return out;
}

// For a price step of 0.005 the fraction is 5000 millionths; three zeros are stripped and 3 is
// returned.
int CountDecimals(double value) {
  if (!std::isfinite(value) || std::fabs(value - std::trunc(value)) <= 1e-6) return 0;
  // The six decimals "%f" prints, without its trailing zeros.
  long long micro = std::llround(std::fabs(value - std::trunc(value)) * 1e6);
  // Zero would keep the loop below running forever, and a full million means that the fraction
  // rounded up to a whole number.
  if (micro <= 0 || micro >= 1000000) return 0;
  int n = 6;
  while (micro % 10 == 0) {
    micro /= 10;
    --n;
  }
  return n;
}

int SumToInt(double a, double b) {
  const double s = std::trunc(a + b);
  // The negated range test also catches NaN; converting such a value or one outside int would be
  // undefined.
  if (!(s > -2147483649.0 && s < 2147483648.0)) return 0;
  return static_cast<int>(s);
}

int TextToInt(const std::string& text) { return static_cast<int>(strtoll(text.c_str(), nullptr, 10)); }

std::string RemoveComma(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ',') out += c;
  return out;
}

// Works on the characters, not the value: "1.500" gives 3, "1200" gives 2 and "000" gives 0.
int CountWithoutTrailingZeros(const std::string& text) {
  int n = static_cast<int>(text.size());
  while (n > 0 && text[n - 1] == '0') --n;
  return n;
}

// 12500 gives "12.5" and 12000 gives "12".
std::string FormatThousandths(long long value) {
  return FormatNumberText(Printf("%f", static_cast<double>(value) / 1000.0), false, 0, 3);
}

std::string FormatAmountCell(const std::string& text) {
  double v = 0;
  if (ParseScientific(text, v)) return FormatMoney(v, 2);
  return FormatNumberText(text, true, 2, 2);
}

std::string FormatAmountCell2(const std::string& text) {
  double v = 0;
  if (ParseScientific(text, v)) return FormatNumber(v, 2);
  // Unlike FormatAmountCell, this path treats an empty text as zero and gives "0.00".
  return FormatNumberStr(text, 2);
}

std::string GetLocalTimeText(bool colons) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[32];
  snprintf(buf, sizeof buf, colons ? "%02d:%02d:%02d" : "%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

std::string GetCurTimeText() { return GetLocalTimeText(true); }

// "%2d" pads with blanks, which are then replaced by zeros: " 9: 5" becomes "09:05".
std::string FormatHourMinute(const SYSTEMTIME& t) {
  char buf[32];
  snprintf(buf, sizeof buf, "%2d:%2d", t.wHour, t.wMinute);
  std::string s = buf;
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string FormatTimeText(const std::string& text) {
  if (text.find(':') != std::string::npos) return text;
  const int n = static_cast<int>(text.size());
  int h = 0, m = 0, s = 0;
  if (n <= 2) {
    s = atoi(text.c_str());
  } else if (n <= 4) {
    m = atoi(text.substr(0, n - 2).c_str());
    s = atoi(text.substr(n - 2).c_str());
  } else {
    // The hour has one or two digits: "93005" gives 09:30:05. Of longer texts only the last six
    // characters count. Shorter ones lack the hour: "930" gives 00:09:30. The parts are not
    // checked for range.
    const int hl = n - 4 > 2 ? 2 : n - 4;
    h = atoi(text.substr(n - 4 - hl, hl).c_str());
    m = atoi(text.substr(n - 4, 2).c_str());
    s = atoi(text.substr(n - 2).c_str());
  }
  char buf[48];
  snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  return buf;
}

// Only the length is tested, so any eight characters are split.
std::string FormatDateText(const std::string& text) {
  if (text.size() != 8) return text;
  return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
}

char GetFirstChar(const std::string& text) { return text.empty() ? 0 : text[0]; }

std::string CutAfterLastDot(const std::string& text) {
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(0, dot);
}

std::string ColumnLetters(int index) {
  if (index < 0) return "";
  std::string out;
  // Letters count from 1 and there is no zero digit, hence n - 1 in both steps: index 27 is n =
  // 28, giving 'B', then n = 1, giving 'A', so "AB". The wider type keeps index + 1 from
  // overflowing.
  for (long long n = static_cast<long long>(index) + 1; n > 0; n = (n - 1) / 26)
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

bool IsAllDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsTenDigitNumber(const std::string& text) { return text.size() == 10 && IsAllDigits(text); }
bool IsMobileNumber(const std::string& text) { return text.size() == 11 && IsAllDigits(text); }

std::string UrlDecodeToAnsi(const std::string& text) {
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // An encoded line feed becomes CR LF. The test needs a capital 'A'; "%0a" takes the other
      // branch and stays a single line feed.
      if (text[i + 1] == '0' && text[i + 2] == 'A')
        utf8 += "\r\n";
      else
        utf8 += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else if (c == '+') {
      utf8 += ' ';
    } else {
      utf8 += c;
    }
  }
  ZYNS::CCharsetConvert conv(utf8.c_str(), ZYNS::CCharsetConvert::TYPE_UTF8);
  const char* ansi = conv.Ansi();
  return ansi ? ansi : "";
}

std::string GetBankName(const std::string& code) {
  const CBankInfoCfg* bank = gOtherCfgMgr.FindBank(code);
  return bank ? bank->get_name() : code;
}

COLORREF GetUpDownColor(int compare) {
  const int id = compare == 5 ? 30 : compare == 4 ? 31 : 29;
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : 0;
}

}  // namespace global_func

CString IntToCString(int value) {
  CString s;
  s.Format("%d", value);
  return s;
}

std::string GetDateTimeCtrlDate(std::string& out, const CDateTimeCtrl& ctrl) {
  CTime t(static_cast<__time64_t>(0));
  // Drops whatever GetTime left behind when no date is set; time 0 is then formatted as a local
  // date, 19700101 or, west of UTC, 19691231.
  if (ctrl.GetTime(t) != GDT_VALID) t = CTime(static_cast<__time64_t>(0));
  out = static_cast<LPCSTR>(t.Format("%Y%m%d"));
  return out;
}

std::string CStringToStdString(std::string& out, const CString& text) {
  // The explicit length keeps text after an embedded null character.
  out.assign(text.GetString(), static_cast<size_t>(text.GetLength()));
  return out;
}

namespace global_func {

namespace {
std::string TrimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // A blank text must leave here, since the length computed below needs a first and a last
  // character.
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

void FormatFieldValue(const FieldFormat& format, std::string& value, const std::string& extra) {
  if (value.empty()) return;
  // Keeps the code visible when the lookup finds no name.
  auto nameOr = [&value](const std::string& name) {
    if (!name.empty()) value = name;
  };
  switch (format.nFormatType) {
    case 1: {
      const std::string type = format.GetDefaultText();
      if (type.empty()) return;
      std::string joined;
      size_t start = 0;
      // The value may list several codes: each piece between commas is trimmed, translated and
      // joined again with a comma. A start above 0 marks every piece but the first.
      for (;;) {
        const size_t comma = value.find(',', start);
        const std::string code = TrimBlanks(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (start > 0) joined += ",";
        joined += gCodeTableMgr.GetCodeDesc(type, code);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      // The result is empty only for a single code without description; the raw code then stays.
      if (!joined.empty()) value = joined;
      return;
    }
    case 2: value = FormatNumberText(value, true, 2, 2); return;
    case 3: value = FormatAmountCell(value); return;
    case 4: value = FormatDateText(value); return;
    case 5: value = FormatTimeText(value); return;
    case 6: nameOr(gVarietyMgr.GetVarietyName(value)); return;
    case 7: nameOr(CStorInfoMgr::GetInstance().GetStorName(value)); return;
    case 8: nameOr(CCityInfoMgr::GetInstance().GetCityName(value)); return;
    case 11: value = FormatNumberStr(value, 2); return;
    case 12: value = FormatAmountCell2(value); return;
    // The only format that uses extra, since the price format depends on the instrument.
    case 13: value = FormatPriceCell(value, InsInfo(extra)); return;
    case 14: value = FormatPercent(value, 2); return;
    case 15: nameOr(gVarietyMgr.GetVarietyAbbr(value)); return;
    case 16: value = CutAfterLastDot(value); return;
    default: return;  // 0 none, 9, 10 and any other: unchanged
  }
}

std::string FormatValueByField(const std::string& field, const std::string& value) {
  FieldFormat format;
  format.nFormatType = CListBase::BuildCodeDictionary(field, "");
  // Format 1 needs a code type, without which FormatFieldValue would leave the value unchanged.
  if (format.nFormatType == 1) format.SetDefaultText(field);
  std::string out = value;
  FormatFieldValue(format, out, "");
  return out;
}

}  // namespace global_func
