// Quote configuration records: the base of every record of the quote-configuration files,
// the conversions they share, and the records the market store reads (contract-code
// extensions and old trading times).
#pragma once
#include <GdiProperty.h>
#include <ListCfg.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZYQuoteDef.h"

// Cuts text at every separator: each stretch before a separator is a piece (also when
// empty), the stretch after the last one only when not empty; nothing for an empty text.
ZYQUOTE_API std::vector<std::string> CutText(const std::string& text, const std::string& sep);

class ZYQUOTE_API CQuoteCfgBase : public ZYNS::CZYNSCfgBase {
 public:
  void Clear() override {}
  void Update() override {}
};

// Children of a record are shared, so that a record replaced by a duplicate id (the load
// assigns the new record to the old one) hands them over; freed with their Delete.
template <class T>
std::shared_ptr<T> NewChild() {
  return std::shared_ptr<T>(T::New(), [](T* p) { p->Delete(); });
}
// Reads the child elements in order up to the first node that is not an element.
template <class T, class F>
void ReadChildren(const pugi::xml_node& node, F&& take) {
  for (pugi::xml_node child = node.first_child(); child && child.type() == pugi::node_element;
       child = child.next_sibling()) {
    std::shared_ptr<T> c = NewChild<T>();
    c->XmlToStruct(child);
    take(c);
  }
}
template <class T>
void WriteChildren(pugi::xml_node& node, const std::vector<std::shared_ptr<T>>& children) {
  for (auto& c : children) {
    pugi::xml_node child = node.append_child(pugi::node_element);
    c->StructToXml(child);
  }
}

// One contract a market may show (a child element of any name).
class ZYQUOTE_API quote_stock_exten_item_info : public CQuoteCfgBase {
 public:
  static quote_stock_exten_item_info* New() { return new quote_stock_exten_item_info; }
  void Delete() override { delete this; }
  // new_code when set, else code.
  const std::string& GetShowCode() const { return new_code.empty() ? code : new_code; }

  std::string code;
  std::string new_code;
  int child_type = 0;
  int decimal = -1;
  bool vol_invalid = false;
  bool price_region = false;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
};

// The contract-code extensions of one market (id: the market type); read only.
class ZYQUOTE_API quote_stock_exten_cfg_info : public CQuoteCfgBase {
 public:
  static quote_stock_exten_cfg_info* New() { return new quote_stock_exten_cfg_info; }
  void Delete() override { delete this; }
  void XmlToStruct(const pugi::xml_node& node) override;
  void Clear() override;

  // The item whose code equals the text exactly, or null.
  const quote_stock_exten_item_info* FindItem(const std::string& code) const;
  // The item's decimals when it has its own, else the market's (which may be -1).
  int GetDecimal(const std::string& code) const;
  // Items in code order.
  const std::map<std::string, std::shared_ptr<quote_stock_exten_item_info>>& GetItems() const { return m_items; }

  int decimal = -1;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;

 private:
  // Shared so that a record replaced by a duplicate id hands its items over.
  std::map<std::string, std::shared_ptr<quote_stock_exten_item_info>> m_items;
  // The same items by packed code (QCodeKey) for the codes that pack.
  std::unordered_map<uint64_t, const quote_stock_exten_item_info*> m_byKey;
};

// Trading times a market used up to a date (id: the market type); read only.
class ZYQUOTE_API old_market_trade_time_cfg_info : public CQuoteCfgBase {
 public:
  old_market_trade_time_cfg_info();
  static old_market_trade_time_cfg_info* New() { return new old_market_trade_time_cfg_info; }
  void Delete() override { delete this; }
  // "open,close;open,close;..." into the eleven segments (the others -1/-1).
  void SetOpenCloseTimes(const std::string& text);

  UINT date = 0;
  int total_time = 0;
  short times[11][2];

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
};

// One contract of a market (element "item").
class ZYQUOTE_API stock_cfg_info : public CQuoteCfgBase {
 public:
  stock_cfg_info() { m_nId = 0; }
  static stock_cfg_info* New() { return new stock_cfg_info; }
  void Delete() override { delete this; }
  void StructToXml(pugi::xml_node& node) override;
  void SetId(int id) { m_nId = id; }
  void SetName(const std::string& name) { m_strName = name; }

  std::string code;
  int market = 0;  // the contract's market type ("market"; 0 when absent)

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// A market and its contracts (market.xml, cust_market.xml; element "market"). The
// favourites are the custom market of id -1.
class ZYQUOTE_API market_cfg_info : public CQuoteCfgBase {
 public:
  static market_cfg_info* New() { return new market_cfg_info; }
  void Delete() override { delete this; }
  void XmlToStruct(const pugi::xml_node& node) override;
  void StructToXml(pugi::xml_node& node) override;
  void Clear() override {
    m_stocks.clear();
    m_byCode.clear();
    m_bMerged = false;
  }

  int GetMarketId() const { return m_nId; }
  // Whether every contract record is one the market merge made (id 0, code, name and
  // market only), unchanged since but for moves and removals.
  bool IsMerged() const { return m_bMerged; }
  void SetMerged() { m_bMerged = true; }
  int GetStockCount() const { return (int)m_stocks.size(); }
  stock_cfg_info* GetStockAt(int pos) const;
  stock_cfg_info* FindStock(const std::string& code) const;
  // Appends a copy (id, name, code, market); false when the code is present.
  bool AddStock(const stock_cfg_info& stock);
  bool RemoveStock(const std::string& code);
  // Moves the contract to the target's position; the ones between shift toward its old place.
  bool MoveStock(const std::string& code, const std::string& target);

  int list_id = -1;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

 private:
  int IndexOf(const std::string& code) const;
  // Shared so that a record replaced by a duplicate id hands its contracts over.
  std::vector<std::shared_ptr<stock_cfg_info>> m_stocks;
  std::unordered_map<std::string, stock_cfg_info*> m_byCode;  // the same contracts by code
  bool m_bMerged = false;
};

// One contract of the index bar (zhi_shu.xml; never written).
class ZYQUOTE_API zhi_shu_cfg_info : public CQuoteCfgBase {
 public:
  static zhi_shu_cfg_info* New() { return new zhi_shu_cfg_info; }
  void Delete() override { delete this; }
  std::string code;
  int market = 0;  // 0 when absent

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// One row group of a multi-level layout (element "item").
class ZYQUOTE_API quote_item_cfg_info : public CQuoteCfgBase {
 public:
  static quote_item_cfg_info* New() { return new quote_item_cfg_info; }
  void Delete() override { delete this; }
  void StructToXml(pugi::xml_node& node) override;
  std::vector<int> field;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// A multi-level quote layout (multi_qt_list.xml; element "list").
class ZYQUOTE_API multi_quote_list_cfg_info : public CQuoteCfgBase {
 public:
  static multi_quote_list_cfg_info* New() { return new multi_quote_list_cfg_info; }
  void Delete() override { delete this; }
  void XmlToStruct(const pugi::xml_node& node) override;
  void StructToXml(pugi::xml_node& node) override;
  void Clear() override { m_items.clear(); }
  int GetItemCount() const { return (int)m_items.size(); }
  const quote_item_cfg_info* GetItemAt(int pos) const;

  std::vector<int> width;  // the row-title column first

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

 private:
  std::vector<std::shared_ptr<quote_item_cfg_info>> m_items;  // duplicates allowed
};

// A card (depth) panel layout (card_qt_list.xml; element "list").
class ZYQUOTE_API card_quote_list_cfg_info : public CQuoteCfgBase {
 public:
  static card_quote_list_cfg_info* New() { return new card_quote_list_cfg_info; }
  void Delete() override { delete this; }
  void StructToXml(pugi::xml_node& node) override;
  int col = 1;
  std::vector<int> width;
  std::vector<int> field;  // row by row, col a row

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// One quote field (column kind) of user_field.xml or sys_field.xml (element "field").
class ZYQUOTE_API quote_field_cfg_info : public ZYNS::st_list_field_cfg_info {
 public:
  static quote_field_cfg_info* New() { return new quote_field_cfg_info; }
  void Delete() override { delete this; }

  int type = -1;       // the field calculator; -1: the caller supplies the value
  int value_type = 1;  // how the value formatter writes the value
  int null_type = 0;   // what it shows without a value

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// One column list (user_list.xml and the tick-list files; element "list").
class ZYQUOTE_API quote_list_cfg_info : public ZYNS::st_list_cfg_info {
 public:
  static quote_list_cfg_info* New() { return new quote_list_cfg_info; }
  void Delete() override { delete this; }
};
