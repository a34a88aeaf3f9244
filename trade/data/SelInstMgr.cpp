/*
 * Keeps the user's chosen instruments as a list of keys and answers filtered reads from it; the
 * instrument table must be filled before Reload, which drops codes it cannot find there.
 */
#include "SelInstMgr.h"

#include "GlobalFunc.h"
#include "InstMgr.h"
#include "SettingMgr.h"


void CSelInstMgr::Reload() {
  m_list.clear();
  std::vector<std::string> codes;
  global_func::GetListColumns(gSettingMgr.GetIniFile("VAVOptional"), "UserColumnIndexs", false, codes);
  for (const std::string& code : codes) {
    InsInfo key(code, 1);
    const ProdCodeInfo* info = gInstMgr.FindInst(key);
    if (info && info->nActive != 0) m_list.push_back(key);
  }
}

void CSelInstMgr::GetInstList(std::vector<InsInfo>& out, int exchType, int market) const {
  if (exchType != 0 && exchType != 1) return;
  for (const InsInfo& ins : m_list)
    if (market == MARKET_NONE || gInstMgr.GetInstType(ins) == market) out.push_back(ins);
  if (exchType == 0) global_func::RemoveDuplicateInst(out);
}

// Appends matches in list order and, unlike exchange type 0 in GetInstList, keeps repeats.
void CSelInstMgr::GetMatchInst(std::vector<InsInfo>& out, int market, const std::string& text) const {
  for (const InsInfo& ins : m_list)
    if ((market == MARKET_NONE || gInstMgr.GetInstType(ins) == market) &&
        global_func::ContainsNoCase(ins.strCode, text))
      out.push_back(ins);
}
