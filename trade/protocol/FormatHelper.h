// Formatting and small text helpers of the trading module: number, money, date and time texts,
// the amount in Chinese capital numerals, URL-decoded server texts, input checks, spreadsheet
// column letters, bank names and rise/fall colours. Bad input gives the empty or unchanged text.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include <string>

class CDateTimeCtrl;

struct FieldFormat;

namespace global_func {

// Sign, integer part (grouped by "," every three digits when grouping), fraction without
// trailing zeros cut (not rounded) to maxDec or padded to minDec.
std::string FormatNumberText(const std::string& text, bool grouping, int minDec, int maxDec);
std::string FormatMoney(double value, int decimals);
// "" counts as "0.0"; a text with "E" is formatted from its value.
std::string FormatNumberStr(const std::string& text, int decimals);
std::string FormatNumber(double value, int decimals);
std::string FormatPercent(const std::string& text, int decimals);
std::string FormatPrice3(double value);
// The amount in Chinese capital numerals; "" for negative amounts and more than 15 digits of fen.
std::string MoneyToChinese(double yuan);
int CountDecimals(double value);
int SumToInt(double a, double b);
int TextToInt(const std::string& text);
std::string RemoveComma(const std::string& text);
int CountWithoutTrailingZeros(const std::string& text);
// The integer divided by 1000 with at most 3 decimals and no grouping.
std::string FormatThousandths(long long value);
// List formats 3 and 12: exponent form from its value, any other text regrouped, 2 decimals.
std::string FormatAmountCell(const std::string& text);
std::string FormatAmountCell2(const std::string& text);

std::string GetCurTimeText();
std::string GetLocalTimeText(bool colons);
std::string FormatHourMinute(const SYSTEMTIME& t);
// Digits as [H]HMMSS read from the end; a text with ":" unchanged.
std::string FormatTimeText(const std::string& text);
// YYYYMMDD → YYYY-MM-DD; other lengths unchanged.
std::string FormatDateText(const std::string& text);

char GetFirstChar(const std::string& text);
std::string CutAfterLastDot(const std::string& text);
// Spreadsheet column letters of the 0-based index: A … Z, AA … AZ, BA … ZZ, AAA …
std::string ColumnLetters(int index);
bool IsAllDigits(const std::string& text);  // true for ""
bool IsTenDigitNumber(const std::string& text);
bool IsMobileNumber(const std::string& text);
// %XX (with %0A as CR LF) and "+" decoded, then UTF-8 to GBK. A "%" without two hexadecimal
// digits after it is copied as it stands.
std::string UrlDecodeToAnsi(const std::string& text);
// The name of the bank in bank_info.xml, or the code itself.
std::string GetBankName(const std::string& code);
// Theme colour 30 for 5 (greater), 31 for 4 (less), 29 otherwise.
COLORREF GetUpDownColor(int compare);

// Rewrites a list cell's value for display by the format type (1 to 16; 0, 9, 10 and others
// leave it): codes of the code type in entry "d", money, dates, times, names of varieties,
// warehouses and cities (the value stays when none is found), prices by the instrument whose
// code is extra, percentages, the text before the last ".". An empty value stays empty.
void FormatFieldValue(const FieldFormat& format, std::string& value, const std::string& extra);
// The value formatted by the field's display format of the field-format dictionary (format 1
// with the field name as code type).
std::string FormatValueByField(const std::string& field, const std::string& value);

}  // namespace global_func

// The decimal text of the integer ("%d").
CString IntToCString(int value);
// The control's date as YYYYMMDD in local time (the time value 0 when it has none), also
// written to out.
std::string GetDateTimeCtrlDate(std::string& out, const CDateTimeCtrl& ctrl);
// The string object's text as a new text, also written to out.
std::string CStringToStdString(std::string& out, const CString& text);
