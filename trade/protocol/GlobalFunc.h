// Helpers of the trading module shared by its subsystems: code mappings, number tests, list
// helpers.
#pragma once
#include <string>
#include <vector>

#include "InsInfo.h"

class CSGEFareMgr;
class CScrollEditEx;
namespace ZYNS {
class COskEdit;
class CWndMsgPassHandle;
}  // namespace ZYNS

namespace global_func {
// "00" 0, "01" 2, "02" 1, "05" 5, "03" 3; anything else 6.
int ParseMarketId(const std::string& id);
// "1" 1, "3" 2, "2" 3; anything else 0.
int ParseVarietyType(const std::string& type);
// "1" 0, "2" 1, "3" 2; anything else 3.
int GetFareModeIndex(const std::string& mode);
// The fee manager for exchange kind 1, else null.
CSGEFareMgr* GetFareMgr(int exchType);
// Within 1e-6 of zero, both ends included.
bool IsZero(double value);
// Removes every entry equal to an earlier one (code and exchange type), keeping the order.
void RemoveDuplicateInst(std::vector<InsInfo>& list);
// The lower-case text contains the lower-case part.
bool ContainsNoCase(const std::string& text, const std::string& part);
// The columns of section info at the positions listed under userKey (AllColumnNames when names
// is set, else AllColumnIDs; both split at "∧"); positions outside the list are skipped.
void GetListColumns(const std::string& iniPath, const std::string& userKey, bool names, std::vector<std::string>& out);
// A price field for the instrument's tick (0.01 when unknown), 0 to 100,000,000: a tick of at
// least 1 an integer field stepping by the tick rounded; a smaller one a decimal field with the
// tick's decimals and the tick as step (magnitude rounding on). The whole text is the default
// selection.
void InitPriceEdit(CScrollEditEx& edit, const InsInfo& ins);
// An on-screen-keyboard edit of at most 16 characters with shuffled digit and letter keys and
// letters allowed, following the frame of the handle when one is given; the keyboard and its
// button only with keyboardOn.
void InitOskEdit(ZYNS::COskEdit& edit, ZYNS::CWndMsgPassHandle* handle, bool keyboardOn);
// The same with the keyboard and its button always on.
void InitOskPwdEdit(ZYNS::COskEdit& edit, ZYNS::CWndMsgPassHandle* handle);
// Opens, modally, the web dialog (template 130) on page `entry` of the theme's frame record 15,
// "caption∧address∧width,height"; nothing without the record or with fewer than three values.
// UI thread.
void ShowWebDlg(int entry);
}  // namespace global_func

// Keeps the first occurrence of each instrument.
void RemoveDuplicates(std::vector<InsInfo>& list);

// Fixed notation with the decimals; alignment "L"/"l" left, "R"/"r" right (else right); padded
// with fill to width unless the width, as a 16-bit number, is -1.
std::string FormatDouble(double value, int decimals, int width, char fill, char align);
// The twins for integers (plain decimal).
std::string FormatDouble(int value, int width, char fill, char align);
std::string FormatDouble(long long value, int width, char fill, char align);
