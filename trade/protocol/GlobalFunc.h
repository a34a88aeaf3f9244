// Helpers of the trading module shared by its subsystems: code mappings, number tests, list
// helpers.
#pragma once
#include <string>
#include <vector>

#include "InsInfo.h"

class CSGEFareMgr;
namespace ZYNS {
class CScrollListCtrl;
}
class CScrollEditEx;
class CDateTimeCtrl;
class CWnd;
struct PreOrderInfo;
struct tagVARIANT;
namespace ZYNS {
class COskEdit;
class CWndMsgPassHandle;
class CLimitInputEdit;
class CDataComb;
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
// The shown column ids (UserColumnIndexs) but the row number "num", each followed by "∧": the
// view fields a query sends for its list.
std::string ListViewFields(const std::string& iniPath);
// The raw value of a key of section info of a column file (at most 1,999 characters; "" when
// the file or key is missing).
std::string ReadColumnText(const std::string& path, const std::string& key);
// The theme's list look for a list and its header, with the row height; nothing for a list
// without a window. UI thread.
void SetListCtrlStyle(ZYNS::CScrollListCtrl* list, int rowHeight);
// Opens, modally, the web dialog (template 130) on page `entry` of the theme's frame record 15,
// "caption∧address∧width,height"; nothing without the record or with fewer than three values.
// UI thread.
void ShowWebDlg(int entry);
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
// Letters and digits, at most 14 (16) characters.
void InitEnNumEdit14(ZYNS::CLimitInputEdit& edit);
void InitEnNumEdit16(ZYNS::CLimitInputEdit& edit);
// Digits, at most 6, with the accelerator keys off.
void InitDigitEdit6(ZYNS::CLimitInputEdit& edit);
// An integer of at most 12 digits, digit interval 1.
void InitIntEdit12(ZYNS::CLimitInputEdit& edit);
// An integer field from minimum to maximum stepping by step (the whole text selected).
void InitScrollEditInt(CScrollEditEx& edit, double minimum, double maximum, double step);
// An integer field from 0 to 2,000,000 stepping by step.
void InitAmountEdit(CScrollEditEx& edit, double step);
// Removes every entry whose instrument kind (gInstMgr: 0 spot, 1 deferred, 2 forward, 6 unknown)
// is kind, walking from the end.
void RemoveInstOfKind(int kind, std::vector<InsInfo>& list);
// The kind text of the pre-order with "（服务器）" or "（本地）".
std::string GetPreOrderTypeText(const PreOrderInfo& info);
// An empty entry (selected) and the delivery cities, loading them from the server when none
// are held: text the city name, data the city code. Nothing for a box without a window.
void FillCityCombo(ZYNS::CDataComb* combo);
// An empty entry (selected) and the warehouses whose city code contains cityFilter (all for
// ""): text the warehouse name, data its id. Nothing for a box without a window.
void FillStorCombo(ZYNS::CDataComb* combo, const std::string& cityFilter);
// The theme's calendar colours of a date-time control: texts 1, title 28, month 0.
void SetDateTimeCtrlColor(CDateTimeCtrl* ctrl);
// Adds SS_CENTERIMAGE (text centred vertically) to the dialog's control id when it exists.
void CenterStaticText(CWnd* dlg, int id);
}  // namespace global_func

// Spreadsheet cells: a BSTR of the (GBK) text, an INT, and the release of either.
void MakeBstrVariant(tagVARIANT& var, const std::string& text);
void MakeIntVariant(tagVARIANT& var, int value);
void ClearVariant(tagVARIANT& var);

namespace global_func {
}  // namespace global_func

// Keeps the first occurrence of each instrument.
void RemoveDuplicates(std::vector<InsInfo>& list);

// Fixed notation with the decimals; alignment "L"/"l" left, "R"/"r" right (else right); padded
// with fill to width unless the width, as a 16-bit number, is -1.
std::string FormatDouble(double value, int decimals, int width, char fill, char align);
// The twins for integers (plain decimal).
std::string FormatDouble(int value, int width, char fill, char align);
std::string FormatDouble(long long value, int width, char fill, char align);
