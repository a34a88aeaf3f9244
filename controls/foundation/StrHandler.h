// Splitting, counting and date-text helpers of the control library.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <string>
#include <vector>

#include "ZYControlsDef.h"

namespace strHandler {
// Appends to out without clearing it. The text after the last separator is kept only with
// appendSep.
ZYCONTROLS_API void SplitStrToVector(std::string text, const std::string& sep, std::vector<std::string>& out,
                                     bool appendSep, bool skipEmpty);
ZYCONTROLS_API void SplitStrToVector(CString text, const CString& sep, std::vector<int>& out, bool appendSep,
                                     bool skipEmpty);
ZYCONTROLS_API void SplitStrToVector(std::vector<CString>& out, CString text, const CString& sep, bool appendSep,
                                     bool skipEmpty);
// Clears both results first, so old contents never survive a call.
ZYCONTROLS_API void SplitStrToStr(CString text, CString sep, std::string& left, std::string& right);
ZYCONTROLS_API std::string LeftSubRight(const std::string& text, char ch, unsigned n);
// The three date functions check the shape of the text, not the ranges: a day of 45 passes. Use
// out only when true is returned.
ZYCONTROLS_API bool FormatDate(const std::string& in, std::string& out);
ZYCONTROLS_API bool FormatDate2(const std::string& in, std::string& out);
ZYCONTROLS_API bool FormatDate3(const std::string& in, std::string& out);
}  // namespace strHandler

namespace strHandlerVC {
// A negative start counts nothing here, whereas both FindFeedLineCount overloads treat it as 0.
ZYCONTROLS_API int FindCount(const CString& text, const CString& sought, int start);
ZYCONTROLS_API int FindFeedLineCount(const CString& text, int start);
// Appends to out; the return value counts only the lines this call added.
ZYCONTROLS_API int FindFeedLineCount(const CString& text, std::vector<CString>& out, int start);
}  // namespace strHandlerVC
