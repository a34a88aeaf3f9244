/*
 * Splits delimited text, cuts and counts pieces, and turns three date spellings into eight-digit
 * year-month-day text. The SplitStrToVector overloads share one splitter, Pieces, and differ in
 * the element type they append; FormatDate and FormatDate2 use the string overload to take their
 * fields apart, while FormatDate3 searches for a month name. The functions keep no state between
 * calls apart from constant month tables, and CString arguments are copied into std::string before
 * they are searched.
 */
#include "StrHandler.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace strHandler {

namespace {
// The pieces before each separator; the caller decides about the rest.
std::vector<std::string> Pieces(std::string text, const std::string& sep, bool appendSep, bool skipEmpty) {
  std::vector<std::string> out;
  // An empty separator matches at every position without advancing, so the loop below would not
  // end.
  if (sep.empty()) return out;
  // The loop only yields text that a separator follows. For "a,b" it gives "a" alone; with the
  // extra separator it gives "a" and "b", and "a,b," gives a third, empty piece unless skipEmpty
  // is set.
  if (appendSep) text += sep;
  for (size_t start = 0, pos; (pos = text.find(sep, start)) != std::string::npos; start = pos + sep.size()) {
    if (!(skipEmpty && pos == start)) out.push_back(text.substr(start, pos - start));
  }
  return out;
}
}  // namespace

void SplitStrToVector(std::string text, const std::string& sep, std::vector<std::string>& out, bool appendSep,
                      bool skipEmpty) {
  for (std::string& p : Pieces(text, sep, appendSep, skipEmpty)) out.push_back(p);
}

void SplitStrToVector(CString text, const CString& sep, std::vector<int>& out, bool appendSep, bool skipEmpty) {
  // A piece that does not start with a number becomes 0, so it cannot be told from a real 0.
  for (std::string& p : Pieces(text.GetString(), sep.GetString(), appendSep, skipEmpty)) out.push_back(atoi(p.c_str()));
}

void SplitStrToVector(std::vector<CString>& out, CString text, const CString& sep, bool appendSep, bool skipEmpty) {
  for (std::string& p : Pieces(text.GetString(), sep.GetString(), appendSep, skipEmpty)) out.emplace_back(p.c_str());
}

// left becomes the first non-empty piece before a separator, right the first non-empty remainder
// after one: "a,b,c" gives "a" and "b,c". The two are found independently, so ",a,b" gives "a" and
// "a,b". Without a separator both stay empty.
void SplitStrToStr(CString textIn, CString sepIn, std::string& left, std::string& right) {
  left.clear();
  right.clear();
  std::string text = textIn.GetString(), sep = sepIn.GetString();
  if (sep.empty()) return;
  size_t pos;
  while ((pos = text.find(sep)) != std::string::npos) {
    std::string piece = text.substr(0, pos);
    if (!piece.empty() && left.empty()) left = piece;
    text.erase(0, pos + sep.size());
    if (!text.empty() && right.empty()) right = text;
  }
}

// Cuts at the n-th ch counted from the right: for "a.b.c" and '.', n = 1 gives "a.b" and n = 2
// gives "a". Zero, or a text without ch, returns the text whole.
std::string LeftSubRight(const std::string& text, char ch, unsigned n) {
  if (n == 0) return text;
  unsigned found = 0;
  size_t last = std::string::npos;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] != ch) continue;
    last = i;
    if (++found == n) return text.substr(0, i);
  }
  if (last == std::string::npos) return text;
  // Fewer than n occurrences: the text before the leftmost one.
  return text.substr(0, last);
}

// Expects day, Chinese month name and year between spaces: "5 三月 2024" gives "20240305". out is
// untouched when there are not three fields, but already holds the year when the month is unknown.
bool FormatDate(const std::string& in, std::string& out) {
  static const std::map<std::string, std::string> months = {
      {"一月", "01"}, {"二月", "02"}, {"三月", "03"}, {"四月", "04"},  {"五月", "05"},   {"六月", "06"},
      {"七月", "07"}, {"八月", "08"}, {"九月", "09"}, {"十月", "10"}, {"十一月", "11"}, {"十二月", "12"}};
  std::vector<std::string> p;
  SplitStrToVector(in, " ", p, true, true);
  if (p.size() != 3) return false;
  out = p[2];
  auto it = months.find(p[1]);
  if (it == months.end()) return false;
  char day[16];
  snprintf(day, sizeof day, "%02d", atoi(p[0].c_str()));
  out += it->second + day;
  return true;
}

// Takes the part before the first space, so "2024/3/5 10:20" gives "20240305". Text without a
// space leaves out empty and fails, and a wrong number of fields leaves the date part in out.
bool FormatDate2(const std::string& in, std::string& out) {
  size_t sp = in.find(' ');
  out = sp == std::string::npos ? std::string() : in.substr(0, sp);
  std::string sep = in.find('/') != std::string::npos ? "/" : "-";
  std::vector<std::string> p;
  SplitStrToVector(out, sep, p, true, true);
  if (p.size() != 3) return false;
  char buf[32];
  snprintf(buf, sizeof buf, "%04d%02d%02d", atoi(p[0].c_str()), atoi(p[1].c_str()), atoi(p[2].c_str()));
  out = buf;
  return true;
}

// Splits around the month name, which is case-sensitive: "05Mar24" gives day 5 and year 24 + 2000,
// so "20240305". out changes only on success.
bool FormatDate3(const std::string& in, std::string& out) {
  static const std::map<std::string, std::string> months = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  for (const auto& m : months) {  // ascending byte order
    size_t pos = in.find(m.first);
    if (pos == std::string::npos) continue;
    int day = atoi(in.substr(0, pos).c_str());
    int year = atoi(in.substr(pos + m.first.size()).c_str()) + 2000;
    char buf[32];
    snprintf(buf, sizeof buf, "%04d%s%02d", year, m.second.c_str(), day);
    out = buf;
    return true;
  }
  return false;
}

}  // namespace strHandler

namespace strHandlerVC {

int FindCount(const CString& textIn, const CString& soughtIn, int start) {
  std::string text = textIn.GetString(), sought = soughtIn.GetString();
  if (sought.empty() || start < 0) return 0;
  int count = 0;
  size_t pos = static_cast<size_t>(start);
  while (pos <= text.size() && (pos = text.find(sought, pos)) != std::string::npos) {
    ++count;
    pos += sought.size() + 1;
  }
  return count;
}

int FindFeedLineCount(const CString& textIn, int start) {
  std::string text = textIn.GetString();
  int count = 0;
  for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < text.size(); ++i)
    if (text[i] == '\n') ++count;
  return count;
}

// Text after the last line feed is not added: "a\nb\nc" from 0 adds "a" and "b" and returns 2. A
// carriage return before the feed stays in the line.
int FindFeedLineCount(const CString& textIn, std::vector<CString>& out, int start) {
  std::string text = textIn.GetString();
  int count = 0;
  size_t prev = 0;
  for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    // Each line feed adds the line that ends at it.
    out.emplace_back(text.substr(prev, i - prev).c_str());
    prev = i + 1;
    ++count;
  }
  return count;
}

}  // namespace strHandlerVC
