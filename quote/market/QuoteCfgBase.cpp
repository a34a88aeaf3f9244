#include "QuoteCfgBase.h"

#include <TextHelper.h>
#include <strings.h>

#include <cstdlib>

namespace {
bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }
}  // namespace

std::vector<std::string> CutText(const std::string& text, const std::string& sep) {
  std::vector<CString> pieces;
  ZYNS::GetForamtString(sep.c_str(), CString(text.c_str()), pieces);
  std::vector<std::string> out;
  for (const CString& p : pieces) out.emplace_back(p.GetString(), (size_t)p.GetLength());
  return out;
}

std::vector<int> ParseIntList(const std::string& text) {
  std::vector<int> out;
  for (const std::string& piece : CutText(text, ","))
    if (!piece.empty()) out.push_back(atoi(piece.c_str()));
  return out;
}

std::string FormatIntList(const std::vector<int>& list) {
  std::string s;
  for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + std::to_string(list[i]);
  return s;
}

bool quote_stock_exten_item_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "code"))
    code = attr.value();
  else if (Is(attr, "new_code"))
    new_code = attr.value();
  else if (Is(attr, "child_type"))
    child_type = atoi(attr.value());
  else if (Is(attr, "decimal"))
    decimal = atoi(attr.value());
  else if (Is(attr, "vol_invalid"))
    vol_invalid = atoi(attr.value()) != 0;
  else if (Is(attr, "price_region"))
    price_region = atoi(attr.value()) != 0;
  else
    return false;
  return true;
}

bool quote_stock_exten_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (!Is(attr, "decimal")) return false;
  decimal = atoi(attr.value());
  return true;
}

void quote_stock_exten_cfg_info::XmlToStruct(const pugi::xml_node& node) {
  CQuoteCfgBase::XmlToStruct(node);
  for (pugi::xml_node child = node.first_child(); child && child.type() == pugi::node_element;
       child = child.next_sibling()) {
    std::shared_ptr<quote_stock_exten_item_info> item(quote_stock_exten_item_info::New(),
                                                      [](quote_stock_exten_item_info* p) { p->Delete(); });
    item->XmlToStruct(child);
    m_items[item->code] = item;  // a later item of the same code replaces the earlier one
  }
}

void quote_stock_exten_cfg_info::Clear() {
  m_items.clear();
  decimal = -1;
}

const quote_stock_exten_item_info* quote_stock_exten_cfg_info::FindItem(const std::string& code) const {
  auto it = m_items.find(code);
  return it == m_items.end() ? nullptr : it->second.get();
}

int quote_stock_exten_cfg_info::GetDecimal(const std::string& code) const {
  const quote_stock_exten_item_info* item = FindItem(code);
  return item && item->decimal != -1 ? item->decimal : decimal;
}

old_market_trade_time_cfg_info::old_market_trade_time_cfg_info() {
  for (auto& t : times) t[0] = t[1] = -1;
}

void old_market_trade_time_cfg_info::SetOpenCloseTimes(const std::string& text) {
  for (auto& t : times) t[0] = t[1] = -1;
  std::vector<std::string> pieces = CutText(text, ";");
  for (size_t i = 0; i < pieces.size() && i < 11; ++i) {
    std::vector<std::string> pair = CutText(pieces[i], ",");
    if (pair.size() != 2) continue;
    times[i][0] = (short)atoi(pair[0].c_str());
    times[i][1] = (short)atoi(pair[1].c_str());
  }
}

bool old_market_trade_time_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "date"))
    date = (UINT)strtoul(attr.value(), nullptr, 10);
  else if (Is(attr, "total_time"))
    total_time = atoi(attr.value());
  else if (Is(attr, "open_close_times"))
    SetOpenCloseTimes(attr.value());
  else
    return false;
  return true;
}
