// Field values to text: one formatter per value type, and the null styles of invalid values.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include "DataValue.h"
#include "ZYQuoteDef.h"

#pragma pack(push, 1)
struct st_value_format_info {
  const CDataValue* value = nullptr;
  const CString* text = nullptr;  // value type 6
  int32_t value_type = 0;
  int32_t unit = 1;      // divisor of value types 2 and 3
  int16_t decimals = 0;  // value types 2 and 3
  int32_t null_type = 0;  // 0 by its formatter, 1 empty, 2 "--", other empty
};
#pragma pack(pop)

class ZYQUOTE_API CValueFormatter {
 public:
  typedef CString (*FormatFunc)(const st_value_format_info& info);

  static CValueFormatter& GetInstance();
  // Null for a value type outside 0 to 6.
  FormatFunc GetFormatter(int value_type) const;
  CString Format(const st_value_format_info& info) const;
  // False for null style 0 (the formatter writes the value); otherwise the text of the style.
  static bool FormatNull(int null_type, CString& text);

  static CString FormatInteger(const st_value_format_info& info);
  static CString FormatScaled(const st_value_format_info& info);
  static CString FormatPercent(const st_value_format_info& info);
  static CString FormatLarge(const st_value_format_info& info);
  static CString FormatText(const st_value_format_info& info);
  static CString FormatLargeValue(double v);

 private:
  CValueFormatter();
  FormatFunc m_funcs[7];
};
