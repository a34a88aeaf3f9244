/*
 * Turns XML elements into quote configuration records and, for the kinds that can be saved, back
 * into XML. On reading, a record's ParsingAttrib normally offers an attribute to its base class
 * first, then tries its own names, and returns false when neither knows it. The XmlToStruct
 * overrides let the base work first and then gather the child elements through ReadChildren;
 * StructToXml and AddAttrib go the opposite way. The records with contracts or code extensions own
 * their children through shared pointers and keep a lookup of raw pointers beside them, so both
 * containers have to change together.
 */
#include "QuoteCfgBase.h"

#include <TextHelper.h>

#include "QuoteStruct.h"
#include <strings.h>

#include <cstdlib>

namespace {
// Ignores case, so "Code" and "code" in a configuration file name the same attribute.
bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }
}  // namespace

std::vector<std::string> CutText(const std::string& text, const std::string& sep) {
  std::vector<CString> pieces;
  ZYNS::GetForamtString(sep.c_str(), CString(text.c_str()), pieces);
  std::vector<std::string> out;
  for (const CString& p : pieces) out.emplace_back(p.GetString(), (size_t)p.GetLength());
  return out;
}

// The two flags are read as numbers: a non-zero number sets them, while a word such as "true"
// reads as 0 and leaves them false.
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
  // a later item of the same code replaces the earlier one
  ReadChildren<quote_stock_exten_item_info>(node, [&](auto& item) { m_items[item->code] = item; });
  // Built from the finished map, not while reading: a repeated code releases the item it replaces,
  // and a pointer taken earlier could be left dangling.
  m_byKey.clear();
  for (auto& [code, item] : m_items) {
    uint64_t key = 0;
    // A code that does not pack gets no entry here and is found through m_items alone.
    if (QCodeKey(code, key)) m_byKey[key] = item.get();
  }
}

// The index points into the items, so the two are emptied together; the market's decimals return
// to -1, meaning none set.
void quote_stock_exten_cfg_info::Clear() {
  m_items.clear();
  m_byKey.clear();
  decimal = -1;
}

// For a code that packs, a miss in the index is final, because loading entered the packable codes
// there. Only other codes fall through to the map search by text.
const quote_stock_exten_item_info* quote_stock_exten_cfg_info::FindItem(const std::string& code) const {
  uint64_t key = 0;
  if (QCodeKey(code, key)) {
    auto k = m_byKey.find(key);
    return k == m_byKey.end() ? nullptr : k->second;
  }
  auto it = m_items.find(code);
  return it == m_items.end() ? nullptr : it->second.get();
}

// An item value of -1 means "not set": with 2 for the market, an item at -1 gives 2, while an item
// at 0 gives 0.
int quote_stock_exten_cfg_info::GetDecimal(const std::string& code) const {
  const quote_stock_exten_item_info* item = FindItem(code);
  return item && item->decimal != -1 ? item->decimal : decimal;
}

old_market_trade_time_cfg_info::old_market_trade_time_cfg_info() {
  for (auto& t : times) t[0] = t[1] = -1;
}

// A piece's position in the text decides its segment, so a malformed pair leaves its own segment
// at -1/-1 without moving the later ones. "540,690;780,900" fills segments 0 and 1;
// "540,690;;780,900" fills 0 and 2. Pieces after the eleventh are ignored, and earlier times are
// wiped first, so a shorter text leaves nothing behind.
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

// ---- markets and their contracts ------------------------------------------------------------

bool stock_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (Is(attr, "id")) {  // default 0, not -1
    m_nId = atoi(attr.value());
    return true;
  }
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "code"))
    code = attr.value();
  else if (Is(attr, "market"))
    market = (int)strtol(attr.value(), nullptr, 10);
  else
    return false;
  return true;
}

// append_attribute adds without looking for an existing attribute of that name, so the node should
// arrive without these; WriteChildren passes a fresh element for each record.
void stock_cfg_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("code").set_value(code.c_str());
  node.append_attribute("market").set_value(market);
}

void stock_cfg_info::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  // WriteChildren appends elements without a name, for which name() is an empty string, so the
  // record supplies its own; a node already named by the caller keeps its name.
  if (!*node.name()) node.set_name("item");
}

bool market_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (!Is(attr, "list_id")) return false;
  list_id = atoi(attr.value());
  return true;
}

void market_cfg_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("list_id").set_value(list_id);
}

void market_cfg_info::XmlToStruct(const pugi::xml_node& node) {
  CQuoteCfgBase::XmlToStruct(node);
  // Contracts read from a file may carry ids of their own, which the merged mark rules out.
  m_bMerged = false;
  ReadChildren<stock_cfg_info>(node, [&](auto& s) {
    if (m_byCode.emplace(s->code, s.get()).second) m_stocks.push_back(s);  // the first of a code stays
  });
}

void market_cfg_info::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  if (!*node.name()) node.set_name("market");
  // Written in list order, and ReadChildren takes elements in document order, so the user's
  // arrangement survives a save and reload.
  WriteChildren(node, m_stocks);
}

// A linear search, since m_byCode leads to the record and not to its position, which moves and
// removals shift.
int market_cfg_info::IndexOf(const std::string& code) const {
  for (size_t i = 0; i < m_stocks.size(); ++i)
    if (m_stocks[i]->code == code) return (int)i;
  return -1;
}

stock_cfg_info* market_cfg_info::GetStockAt(int pos) const {
  return pos >= 0 && pos < (int)m_stocks.size() ? m_stocks[pos].get() : nullptr;
}

// The market keeps ownership: do not hold the pointer past a RemoveStock of that code or a Clear.
// Moving contracts does not invalidate it.
stock_cfg_info* market_cfg_info::FindStock(const std::string& code) const {
  auto it = m_byCode.find(code);
  return it == m_byCode.end() ? nullptr : it->second;
}

bool market_cfg_info::AddStock(const stock_cfg_info& stock) {
  if (m_byCode.count(stock.code)) return false;
  // Cleared only once the contract is known to be new, as the copy may bring an id; a refused
  // duplicate leaves the mark alone.
  m_bMerged = false;
  std::shared_ptr<stock_cfg_info> s = NewChild<stock_cfg_info>();
  s->SetId(stock.get_id());
  s->SetName(stock.get_name());
  s->code = stock.code;
  s->market = stock.market;
  m_byCode[s->code] = s.get();
  m_stocks.push_back(s);
  return true;
}

bool market_cfg_info::RemoveStock(const std::string& code) {
  if (!m_byCode.count(code)) return false;
  int at = IndexOf(code);
  m_byCode.erase(code);  // before the record (which code may belong to) is freed
  m_stocks.erase(m_stocks.begin() + at);
  return true;
}

// The target's index is taken before the removal and used unchanged after it. In A B C D, moving A
// to C removes index 0 and inserts at 2, giving B C A D; moving D to B gives A D B C. The index
// stays valid even for the last place, where the insertion becomes an append. Moving a contract
// onto itself changes nothing and returns true.
bool market_cfg_info::MoveStock(const std::string& code, const std::string& target) {
  if (!m_byCode.count(code) || !m_byCode.count(target)) return false;
  int from = IndexOf(code), to = IndexOf(target);
  if (from < 0 || to < 0) return false;
  // This extra reference keeps the record alive while it is out of the list, so the pointer in
  // m_byCode stays valid.
  std::shared_ptr<stock_cfg_info> s = m_stocks[from];
  m_stocks.erase(m_stocks.begin() + from);
  m_stocks.insert(m_stocks.begin() + to, s);
  return true;
}

// ---- index bar, multi-level and card layouts --------------------------------------------------

bool zhi_shu_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "code"))
    code = attr.value();
  else if (Is(attr, "market"))
    market = atoi(attr.value());
  else
    return false;
  return true;
}

void zhi_shu_cfg_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("code").set_value(code.c_str());
  node.append_attribute("market").set_value(market);
}

bool quote_item_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (!Is(attr, "field")) return false;
  field = ZYNS::CListCfgBase::ReadIntList(attr.value());
  return true;
}

void quote_item_cfg_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("field").set_value(ZYNS::CListCfgBase::WriteIntList(field).c_str());
}

void quote_item_cfg_info::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  if (!*node.name()) node.set_name("item");
}

bool multi_quote_list_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (!Is(attr, "width")) return false;
  width = ZYNS::CListCfgBase::ReadIntList(attr.value());
  return true;
}

void multi_quote_list_cfg_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("width").set_value(ZYNS::CListCfgBase::WriteIntList(width).c_str());
}

void multi_quote_list_cfg_info::XmlToStruct(const pugi::xml_node& node) {
  CQuoteCfgBase::XmlToStruct(node);
  ReadChildren<quote_item_cfg_info>(node, [&](auto& item) { m_items.push_back(item); });
}

void multi_quote_list_cfg_info::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  if (!*node.name()) node.set_name("list");
  WriteChildren(node, m_items);
}

// A position outside the list gives null; the layout still owns the item returned.
const quote_item_cfg_info* multi_quote_list_cfg_info::GetItemAt(int pos) const {
  return pos >= 0 && pos < (int)m_items.size() ? m_items[pos].get() : nullptr;
}

bool card_quote_list_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "col"))
    col = atoi(attr.value());
  else if (Is(attr, "width"))
    width = ZYNS::CListCfgBase::ReadIntList(attr.value());
  else if (Is(attr, "field"))
    field = ZYNS::CListCfgBase::ReadIntList(attr.value());
  else
    return false;
  return true;
}

void card_quote_list_cfg_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("col").set_value(col);
  node.append_attribute("width").set_value(ZYNS::CListCfgBase::WriteIntList(width).c_str());
  node.append_attribute("field").set_value(ZYNS::CListCfgBase::WriteIntList(field).c_str());
}

void card_quote_list_cfg_info::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  if (!*node.name()) node.set_name("list");
}

// The list-field base has first claim, so these three names are tried only for attributes it
// declines.
bool quote_field_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (st_list_field_cfg_info::ParsingAttrib(attr)) return true;
  if (Is(attr, "type"))
    type = atoi(attr.value());
  else if (Is(attr, "value_type"))
    value_type = atoi(attr.value());
  else if (Is(attr, "null_type"))
    null_type = atoi(attr.value());
  else
    return false;
  return true;
}

// The three values are written even when they equal their defaults, so a saved field does not
// depend on the defaults in the class.
void quote_field_cfg_info::AddAttrib(pugi::xml_node& node) {
  st_list_field_cfg_info::AddAttrib(node);
  node.append_attribute("type").set_value(type);
  node.append_attribute("value_type").set_value(value_type);
  node.append_attribute("null_type").set_value(null_type);
}
