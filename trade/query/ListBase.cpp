#include "ListBase.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include <plat/afxcmn_listview.h>

#include "ExcelAutomation.h"
#include "FormatHelper.h"
#include "GlobalMsg.h"
#include "QueryModeMgr.h"
#include "SettingMgr.h"
#include "StrHandler.h"
#include "StringUtil.h"
#include "TradeContext.h"

namespace {
const char kListSep[] = "∧";

bool SameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

// Parts at ":", each trimmed, empty ones dropped.
std::vector<std::string> FormatParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = ZYNS::trim(text.substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}
}  // namespace

int CListBase::FormatNameToId(const std::string& name) {
  static const struct {
    const char* name;
    int id;
  } kNames[] = {{"FmtNumber", FMT_NUMBER}, {"FmtNum", FMT_NUMBER},     {"FmtCode", FMT_CODE},
                {"FmtNumZero", FMT_NUM_ZERO}, {"FmtDate", FMT_DATE},     {"FmtTime", FMT_TIME},
                {"FmtMoney", FMT_MONEY},   {"FmtEMoney", FMT_EMONEY},    {"FmtPrice", FMT_PRICE},
                {"FmtPercent", FMT_PERCENT}};
  for (const auto& n : kNames)
    if (SameNoCase(name, n.name)) return n.id;
  return FMT_OTHER;
}

FieldFormat CListBase::ParseFormatText(const std::string& text) {
  FieldFormat f;
  const std::vector<std::string> parts = FormatParts(text);
  f.nFormatType = FormatNameToId(parts.empty() ? std::string() : parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].find(';') != std::string::npos) continue;
    f.SetDefaultText(parts[i]);
    break;
  }
  return f;
}

int CListBase::LoadColumnFormats() {
  m_mapColumnFormat.clear();
  const QueryModeInfo* def = CQueryModeMgr::GetInstance().FindQueryMode(m_strListName);
  std::vector<std::string> ids;
  strHandler::SplitStrToVector(GetListIniValue("AllColumnIDs"), kListSep, ids, true, true);
  if (ids.empty()) return -1;
  for (const std::string& id : ids) {
    const std::string text = CQueryModeMgr::GetColumnFormat(def, id);
    FieldFormat f;
    if (text.empty()) {
      f.nFormatType = BuildCodeDictionary(id, m_strListName);
      if (f.nFormatType == FMT_CODE) f.SetDefaultText(id);
    } else {
      f = ParseFormatText(text);
    }
    m_mapColumnFormat[id] = f;
  }
  return 0;
}

FieldFormat CListBase::GetColumnFormat(const std::string& columnId) const {
  auto it = m_mapColumnFormat.find(columnId);
  return it == m_mapColumnFormat.end() ? FieldFormat() : it->second;
}

std::string CListBase::GetListIniValue(const std::string& key) {
  char buf[2000] = {};
  GetPrivateProfileStringA("Info", key.c_str(), "", buf, sizeof buf, gSettingMgr.GetListCfgFile(m_strListName).c_str());
  return buf;
}

void CListBase::ShowColumnSetting() {
  gTradeContext.SendMsgToMain(global_msg::list_column_setting, static_cast<WPARAM>(ColumnSettingId), 0);
}

void CListBase::FormatCell(std::string& value, const std::string& columnId, const std::string& prodCode) {
  global_func::FormatFieldValue(GetColumnFormat(columnId), value, prodCode);
}

int CListBase::AlignToExcel(int code) {
  switch (static_cast<short>(code & 0xFFFF)) {
    case 0: return xlLeft;
    case 1: return xlRight;
    default: return xlCenter;
  }
}

void CListBase::ExportToExcel(CListCtrl* list) {
  if (!list || !::IsWindow(list->m_hWnd)) return;
  CExcelAutomation excel;
  if (!excel.Start(false)) return;
  try {
    excel.AddWorkbook();
    excel.SelectSheet(1);
    excel.NameSheet(GetListName());
    std::vector<int> aligns, userIndexes;
    std::vector<std::string> ids;
    strHandler::SplitStrToVector(CString(GetListIniValue("AllColumnAligns").c_str()), kListSep, aligns, true, true);
    strHandler::SplitStrToVector(GetListIniValue("AllColumnIDs"), kListSep, ids, true, true);
    strHandler::SplitStrToVector(CString(GetListIniValue("UserColumnIndexs").c_str()), kListSep, userIndexes, true, true);
    CHeaderCtrl* header = list->GetHeaderCtrl();
    const int n = header ? header->GetItemCount() : 0;
    const int r = list->GetItemCount();
    for (int j = 0; j < n; ++j) {
      char text[256] = {};
      HDITEMA item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      header->GetItem(j, &item);
      excel.WriteCell(1, j + 1, text);
      if (j < static_cast<int>(userIndexes.size()) && userIndexes[j] >= 0 && userIndexes[j] < static_cast<int>(ids.size())) {
        const int id = GetColumnFormat(ids[userIndexes[j]]).nFormatType;
        if (id != FMT_MONEY && id != FMT_NUM_ZERO)
          excel.SetNumberFormat(global_func::ColumnLetters(j) + "1", r + 1, 1, "@");
      }
    }
    int row = 2;
    for (int k = 0; k < list->GetItemCount(); ++k, ++row)
      for (int l = 0; l < n; ++l) {
        CString cell;
        cell.Format("%s", static_cast<LPCSTR>(list->GetItemText(k, l)));
        excel.WriteCell(row, l + 1, static_cast<LPCSTR>(cell));
      }
    excel.SelectRange("A1:B1", 1, n);
    excel.SetFont("宋体", 14, true, 0, 16777215, false, false);
    excel.SetCellSize("A1:B1", 1, n, 30, 20);
    if (row > 2) {
      excel.SelectRange("A2:B2", r, n);
      excel.SetFont("宋体", 11, false, 0, 16777215, false, false);
      excel.SetCellSize("A2:B2", r, n, 18, 20);
    }
    excel.AutoFitColumns("A1:B1", r + 1, n);
    int align = xlCenter;
    for (int m = 0; m < n; ++m) {
      if (m < static_cast<int>(aligns.size())) align = AlignToExcel(aligns[m]);
      const std::string cells = CExcelAutomation::GetCellName(1, m) + ":" + CExcelAutomation::GetCellName(r + 1, m);
      excel.SetAlignment(cells, r + 1, 1, align, xlCenter);
    }
    excel.DrawGrid("A1", r + 1, n);
    excel.Finish();
  } catch (COleDispatchException* e) {
    ReportExportError(list, e->m_strDescription.IsEmpty() ? std::to_string(e->m_scError) : std::string(e->m_strDescription));
    e->Delete();
    excel.Abandon();
  } catch (COleException* e) {
    char code[32];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e->m_sc));
    ReportExportError(list, code);
    e->Delete();
    excel.Abandon();
  }
}

void CListBase::ReportExportError(CListCtrl* list, const std::string& text) {
  CWnd* owner = list ? list->GetParent() : nullptr;
  ::MessageBoxA(owner ? owner->m_hWnd : nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}
