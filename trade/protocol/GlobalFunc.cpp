/*
 * Supports the trading dialogs: maps server codes to internal numbers, reads column choices from
 * ini files, sets up edit controls, fills combo boxes and builds VARIANT values. Column choices
 * pass from ReadColumnText through ReadColumnKey to GetListColumns, which resolves positions into
 * names or ids, and ListViewFields joins the ids. The control helpers change the window they are
 * given, and those for combo boxes, calendars and static texts do nothing unless it exists.
 * Instruments, cities, warehouses and colours come from shared managers.
 */
#include "GlobalFunc.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <plat/afxcmn_tree.h>
#include <plat/oleauto.h>

#include "BaseComboBox.h"
#include "BaseEdit.h"
#include "DialogTemplates.h"
#include "FareMgr.h"
#include "GDIMgr.h"
#include "IeWebDlg.h"
#include "ResultTable.h"
#include "FormatHelper.h"
#include "InstMgr.h"
#include "OrderText.h"
#include "OskEdit.h"
#include "PreOrderMgr.h"
#include "PriceEdit.h"
#include "StorInfoMgr.h"
#include "StringUtil.h"
#include "TextHelper.h"

namespace {
// Longer ini values are cut to 1999 characters plus the terminator, which would lose the last
// columns.
const DWORD kColumnTextSize = 2000;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Empty items keep their places.
std::vector<std::string> ReadColumnKey(const std::string& path, const std::string& key) {
  return ZYNS::explode("\xA1\xC4", global_func::ReadColumnText(path, key) + "\xA1\xC4");
}
}  // namespace

// Keeps the first of equal entries and their order: A, B, A becomes A, B. The search is linear for
// each entry, so the cost grows with the square of the length.
void RemoveDuplicates(std::vector<InsInfo>& list) {
  if (list.size() < 2) return;
  std::vector<InsInfo> copy;
  copy.reserve(list.size());
  for (const InsInfo& ins : list)
    if (std::find(copy.begin(), copy.end(), ins) == copy.end()) copy.push_back(ins);
  list.swap(copy);
}

namespace global_func {

std::string ReadColumnText(const std::string& path, const std::string& key) {
  char buf[kColumnTextSize] = {};
  GetPrivateProfileStringA("info", key.c_str(), "", buf, kColumnTextSize, path.c_str());
  return buf;
}

// The numbers do not follow the ids: "01" gives 2 and "02" gives 1. Unknown ids give 6.
int ParseMarketId(const std::string& id) {
  if (id == "00") return 0;
  if (id == "01") return 2;
  if (id == "02") return 1;
  if (id == "05") return 5;
  if (id == "03") return 3;
  return 6;
}

// "2" and "3" change places on the way to the internal number; anything unknown gives 0.
int ParseVarietyType(const std::string& type) {
  if (type == "1") return 1;
  if (type == "3") return 2;
  if (type == "2") return 3;
  return 0;
}

int GetFareModeIndex(const std::string& mode) {
  if (mode == "1") return 0;
  if (mode == "2") return 1;
  if (mode == "3") return 2;
  return 3;
}

CSGEFareMgr* GetFareMgr(int exchType) { return exchType == 1 ? &gFareMgr : nullptr; }

// The tolerance absorbs rounding left by earlier arithmetic; NaN counts as not zero.
bool IsZero(double value) { return std::fabs(value) <= 0.000001; }

void RemoveDuplicateInst(std::vector<InsInfo>& list) { RemoveDuplicates(list); }

// An empty part is found in every text.
bool ContainsNoCase(const std::string& text, const std::string& part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

void GetListColumns(const std::string& iniPath, const std::string& userKey, bool names,
                    std::vector<std::string>& out) {
  // An empty name keeps its place, so the positions after it still match.
  std::vector<std::string> columns = ReadColumnKey(iniPath, names ? "AllColumnNames" : "AllColumnIDs");
  // One empty entry at the end is dropped, so that it cannot be picked as a column.
  if (!columns.empty() && columns.back().empty()) columns.pop_back();
  // The user's order wins: positions 2, 0 over columns A, B, C append C, then A. Positions out of
  // range are skipped, and out is not cleared first.
  for (const std::string& index : ReadColumnKey(iniPath, userKey)) {
    if (index.empty()) continue;
    const LONG i = ZYNS::StringToInt(index.c_str());
    if (i >= 0 && static_cast<size_t>(i) < columns.size()) out.push_back(columns[i]);
  }
}

std::string ListViewFields(const std::string& iniPath) {
  std::vector<std::string> ids;
  GetListColumns(iniPath, "UserColumnIndexs", false, ids);
  std::string joined;
  for (const std::string& id : ids)
    if (id != "num") joined += id + "∧";
  return joined;
}

void ShowWebDlg(int entry) {
  const ZYNS::CFrameProperty* cfg = ZYNS::gdi_mgr.GetFrameCfgInfo(15);
  if (!cfg || cfg->GetNumber() < 0) return;
  CResultNode page;
  page.Parse(std::string((LPCTSTR)cfg->GetValue(entry, "")), 0);
  // Caption, address and size are read by fixed position, so fewer than three cells leave nothing
  // to show.
  if (page.GetValueCount() < 3) return;
  CIeWebDlg dlg(nullptr, trade_ui::IDD_WEB);
  dlg.SetCaption(page.GetCell(0));
  dlg.SetUrl(page.GetCell(1));
  const std::string size = page.GetCell(2);
  const size_t comma = size.find(',');
  // atoi stops at the comma: "800,600" gives 800 and 600. Without a comma the dialog keeps its own
  // size.
  if (comma != std::string::npos) dlg.SetSize(atoi(size.c_str()), atoi(size.c_str() + comma + 1));
  dlg.DoModal();
}

}  // namespace global_func

void global_func::InitPriceEdit(CScrollEditEx& edit, const InsInfo& ins) {
  double tick = 0.01;
  // Sets the default again in case the failed lookup changed it; it then allows two decimals.
  if (!gInstMgr.GetTick(tick, ins)) tick = 0.01;
  // Steps of 1 or more use whole-number input; smaller ones allow as many decimals as the step
  // has, so 0.005 allows three.
  if (tick >= 1) {
    edit.IniInt(CNumCommn::MIN_MAX, 0, std::round(tick), 0, 100000000, false);
    return;
  }
  edit.IniProperty(true);
  edit.IniFloat(CNumCommn::MIN_MAX, static_cast<short>(CountDecimals(tick)), tick, 0, 0, 100000000, false);
}

void global_func::InitOskEdit(ZYNS::COskEdit& edit, ZYNS::CWndMsgPassHandle* handle, bool keyboardOn) {
  edit.SetMaxTextLength(16);
  edit.RandNumber();
  edit.RandLetter();
  if (handle) edit.SupportFrameMoveHide(handle);
  // One flag drives two settings of opposite sense: showing the keyboard takes 1 when on,
  // disabling its button takes 0.
  edit.SetAutoShowOsk(keyboardOn ? 1 : 0);
  edit.DisableOskButton(keyboardOn ? 0 : 1);
  edit.DisableLetter(0);
}

void global_func::InitOskPwdEdit(ZYNS::COskEdit& edit, ZYNS::CWndMsgPassHandle* handle) {
  InitOskEdit(edit, handle, true);
}

void global_func::InitEnNumEdit14(ZYNS::CLimitInputEdit& edit) { edit.SetEnNum(14); }

void global_func::InitEnNumEdit16(ZYNS::CLimitInputEdit& edit) { edit.SetEnNum(16); }

void global_func::InitDigitEdit6(ZYNS::CLimitInputEdit& edit) {
  edit.SetNum(6);
  edit.SetDisableAccelerator(1);
}

void global_func::InitIntEdit12(ZYNS::CLimitInputEdit& edit) { edit.SetInt(12, 1); }

void global_func::InitScrollEditInt(CScrollEditEx& edit, double minimum, double maximum, double step) {
  // IniInt takes the step before the limits, unlike this function's own parameters.
  edit.IniInt(CNumCommn::MIN_MAX, 0, step, minimum, maximum, false);
}

void global_func::InitAmountEdit(CScrollEditEx& edit, double step) { InitScrollEditInt(edit, 0, 2000000, step); }

void global_func::RemoveInstOfKind(int kind, std::vector<InsInfo>& list) {
  // Runs from the end so that an erase moves only entries already tested; testing before the
  // decrement stops the unsigned index at 0.
  for (size_t i = list.size(); i-- > 0;)
    if (gInstMgr.GetInstType(list[i]) == kind) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string global_func::GetPreOrderTypeText(const PreOrderInfo& info) {
  return GetPreOrderKindText(info.nKind, info.bServer != 0);
}

void global_func::FillCityCombo(ZYNS::CDataComb* combo) {
  if (!combo || !::IsWindow(combo->m_hWnd)) return;
  combo->ResetContent();
  // The blank first row stands for no choice and is the one selected at the end.
  combo->InsertString(-1, "", "");
  CCityInfoMgr& cities = CCityInfoMgr::GetInstance();
  std::vector<CityInfo> list = cities.GetList();
  // The server is asked only when the list is still empty. If it stays empty, the combo box keeps
  // just the blank row.
  if (list.empty()) {
    cities.LoadFromServer();
    list = cities.GetList();
  }
  for (const CityInfo& c : list) combo->InsertString(-1, c.city_name.c_str(), c.city_code.c_str());
  combo->SetCurSel(0);
}

void global_func::FillStorCombo(ZYNS::CDataComb* combo, const std::string& cityFilter) {
  if (!combo || !::IsWindow(combo->m_hWnd)) return;
  combo->ResetContent();
  combo->InsertString(-1, "", "");
  std::vector<StorInfo> list;
  CStorInfoMgr& stores = CStorInfoMgr::GetInstance();
  // The matching entries are copied under the lock and inserted after it is released, so the lock
  // is not held while the control handles messages. An empty filter takes all warehouses,
  // otherwise the filter need only occur within the city code.
  stores.Lock(true);
  for (const auto& s : stores.GetList())
    if (cityFilter.empty() || s->city_code.find(cityFilter) != std::string::npos) list.push_back(*s);
  stores.Lock(false);
  for (const StorInfo& s : list) combo->InsertString(-1, s.stor_name.c_str(), s.stor_id.c_str());
  combo->SetCurSel(0);
}

void global_func::SetDateTimeCtrlColor(CDateTimeCtrl* ctrl) {
  if (!ctrl || !::IsWindow(ctrl->m_hWnd)) return;
  auto set = [&](int which, int id) {
    // A colour missing from the theme leaves the control's own colour in place.
    if (const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id)) ctrl->SetMonthCalColor(which, c->GetColor());
  };
  set(MCSC_TEXT, 1);
  set(MCSC_TITLETEXT, 1);
  set(MCSC_TITLEBK, 28);
  set(MCSC_MONTHBK, 0);
}

void global_func::CenterStaticText(CWnd* dlg, int id) {
  if (!dlg || !::IsWindow(dlg->m_hWnd)) return;
  HWND ctl = ::GetDlgItem(dlg->m_hWnd, id);
  // Adds vertical centring to the style bits already set; replacing them would lose the control's
  // other settings.
  if (ctl) ::SetWindowLongA(ctl, GWL_STYLE, ::GetWindowLongA(ctl, GWL_STYLE) | SS_CENTERIMAGE);
}

void MakeBstrVariant(VARIANT& var, const std::string& text) {
  // The first call only measures, the second converts. The length excludes a terminator, and an
  // empty text gives 0 and so a BSTR of length zero.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), n);
  // The previous content is overwritten without being released, so var must hold nothing that
  // needs freeing. The new BSTR belongs to var until ClearVariant frees it.
  var.vt = VT_BSTR;
  var.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void MakeIntVariant(VARIANT& var, int value) {
  var.vt = VT_INT;
  var.intVal = value;
}

// Releases a BSTR held by the variant and leaves it VT_EMPTY, ready to be filled again.
void ClearVariant(VARIANT& var) { VariantClear(&var); }
