/*
 * Picks a formatter from a table by value type, after Format has dealt with missing or invalid
 * values according to the null style. The formatters are static and keep no state, so they can
 * also be called directly.
 */
#include "ValueFormatter.h"

#include "TextHelper.h"

namespace {
double ValueOf(const st_value_format_info& info) {
  // A missing value counts as 0, so the formatters can run without one.
  return info.value ? info.value->GetDouble() : 0.0;
}
}  // namespace

CValueFormatter::CValueFormatter()
    : m_funcs{&FormatInteger, &FormatInteger, &FormatScaled, &FormatScaled, &FormatPercent,
              &FormatLarge,   &FormatText} {}

CValueFormatter& CValueFormatter::GetInstance() {
  static CValueFormatter instance;
  return instance;
}

CValueFormatter::FormatFunc CValueFormatter::GetFormatter(int value_type) const {
  if (value_type < 0 || value_type > 6) return nullptr;
  return m_funcs[value_type];
}

bool CValueFormatter::FormatNull(int null_type, CString& text) {
  switch (null_type) {
    case 0:
      return false;
    case 1:
      text.Empty();
      return true;
    case 2:
      text = "--";
      return true;
    default:
      // Leaves the text as passed in; Format passes a new string, so the result is empty.
      return true;
  }
}

CString CValueFormatter::Format(const st_value_format_info& info) const {
  // Type 6 reads info.text and never the value, so a missing value mustn't blank it.
  if (info.value_type != 6 && (!info.value || info.value->IsInvalid())) {
    CString text;
    if (FormatNull(info.null_type, text)) return text;
  }
  FormatFunc func = GetFormatter(info.value_type);
  return func ? func(info) : CString();
}

CString CValueFormatter::FormatInteger(const st_value_format_info& info) {
  // GetInt defines every value, the invalid marker included (the 32-bit minimum).
  int v = info.value ? info.value->GetInt() : 0;
  return ZYNS::IntString((ULONG)(LONG)v);
}

CString CValueFormatter::FormatScaled(const st_value_format_info& info) {
  // A unit of 0 is taken as 1 to avoid dividing by zero. The value 12345 with unit 100 and 2
  // decimals is formatted from 123.45.
  double unit = info.unit ? (double)info.unit : 1.0;
  return ZYNS::FloatToString(ValueOf(info) / unit, info.decimals);
}

CString CValueFormatter::FormatPercent(const st_value_format_info& info) {
  return ZYNS::FormatPercentString(ValueOf(info));
}

CString CValueFormatter::FormatLargeValue(double v) {
  CString text;
  // The tests are strict: 25000 gives "2.50万", while exactly 10000 stays "10000".
  if (v / 100000000 > 1)
    text.Format("%.2f亿", v / 100000000);
  else if (v / 10000 > 1)
    text.Format("%.2f万", v / 10000);
  else
    text.Format("%.0f", v);
  return text;
}

CString CValueFormatter::FormatLarge(const st_value_format_info& info) {
  return FormatLargeValue(ValueOf(info));
}

CString CValueFormatter::FormatText(const st_value_format_info& info) {
  return info.text ? *info.text : CString();
}
