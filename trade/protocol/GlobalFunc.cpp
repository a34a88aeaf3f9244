#include "GlobalFunc.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "DialogTemplates.h"
#include "FareMgr.h"
#include "FormatHelper.h"
#include "InstMgr.h"
#include "OskEdit.h"
#include "PriceEdit.h"
#include "GDIMgr.h"
#include "IeWebDlg.h"
#include "ResultTable.h"
#include "StringUtil.h"
#include "TextHelper.h"

namespace {
const DWORD kColumnTextSize = 2000;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> ReadColumnKey(const std::string& path, const std::string& key) {
  char buf[kColumnTextSize] = {};
  GetPrivateProfileStringA("info", key.c_str(), "", buf, kColumnTextSize, path.c_str());
  return ZYNS::explode("\xA1\xC4", std::string(buf) + "\xA1\xC4");
}
}  // namespace

void RemoveDuplicates(std::vector<InsInfo>& list) {
  if (list.size() < 2) return;
  std::vector<InsInfo> copy;
  copy.reserve(list.size());
  for (const InsInfo& ins : list)
    if (std::find(copy.begin(), copy.end(), ins) == copy.end()) copy.push_back(ins);
  list.swap(copy);
}

namespace global_func {

int ParseMarketId(const std::string& id) {
  if (id == "00") return 0;
  if (id == "01") return 2;
  if (id == "02") return 1;
  if (id == "05") return 5;
  if (id == "03") return 3;
  return 6;
}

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

bool IsZero(double value) { return std::fabs(value) <= 0.000001; }

void RemoveDuplicateInst(std::vector<InsInfo>& list) { RemoveDuplicates(list); }

bool ContainsNoCase(const std::string& text, const std::string& part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

void GetListColumns(const std::string& iniPath, const std::string& userKey, bool names,
                    std::vector<std::string>& out) {
  // An empty name keeps its place, so the positions after it still match.
  std::vector<std::string> columns = ReadColumnKey(iniPath, names ? "AllColumnNames" : "AllColumnIDs");
  if (!columns.empty() && columns.back().empty()) columns.pop_back();
  for (const std::string& index : ReadColumnKey(iniPath, userKey)) {
    if (index.empty()) continue;
    const LONG i = ZYNS::StringToInt(index.c_str());
    if (i >= 0 && static_cast<size_t>(i) < columns.size()) out.push_back(columns[i]);
  }
}

void ShowWebDlg(int entry) {
  const ZYNS::CFrameProperty* cfg = ZYNS::gdi_mgr.GetFrameCfgInfo(15);
  if (!cfg || cfg->GetNumber() < 0) return;
  CResultNode page;
  page.Parse(std::string((LPCTSTR)cfg->GetValue(entry, "")), 0);
  if (page.GetValueCount() < 3) return;
  CIeWebDlg dlg(nullptr, trade_ui::IDD_WEB);
  dlg.SetCaption(page.GetCell(0));
  dlg.SetUrl(page.GetCell(1));
  const std::string size = page.GetCell(2);
  const size_t comma = size.find(',');
  if (comma != std::string::npos) dlg.SetSize(atoi(size.c_str()), atoi(size.c_str() + comma + 1));
  dlg.DoModal();
}

}  // namespace global_func

void global_func::InitPriceEdit(CScrollEditEx& edit, const InsInfo& ins) {
  double tick = 0.01;
  if (!gInstMgr.GetTick(tick, ins)) tick = 0.01;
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
  edit.SetAutoShowOsk(keyboardOn ? 1 : 0);
  edit.DisableOskButton(keyboardOn ? 0 : 1);
  edit.DisableLetter(0);
}

void global_func::InitOskPwdEdit(ZYNS::COskEdit& edit, ZYNS::CWndMsgPassHandle* handle) {
  InitOskEdit(edit, handle, true);
}
