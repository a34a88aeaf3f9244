// The quote configuration manager: the record lists of the quote-configuration folder.
// Holds the index-bar items, quote fields, column lists, markets, custom markets, multi-level
// and card layouts, tick lists, contract-code extensions and old trading times.
#pragma once
#include <XmlCfgBase.h>

#include <string>

#include "QuoteCfgBase.h"

class ZYQUOTE_API CQuoteCfgMgr {
 public:
  typedef ZYNS::CMapArray<int, quote_stock_exten_cfg_info*, int, quote_stock_exten_cfg_info> ExtenList;
  typedef ZYNS::CMapArray<int, old_market_trade_time_cfg_info*, int, old_market_trade_time_cfg_info> OldTimeList;
  typedef ZYNS::CMapArray<int, market_cfg_info*, int, market_cfg_info> MarketList;
  typedef ZYNS::CMapArray<int, zhi_shu_cfg_info*, int, zhi_shu_cfg_info> ZhiShuList;
  typedef ZYNS::CMapArray<int, multi_quote_list_cfg_info*, int, multi_quote_list_cfg_info> MultiList;
  typedef ZYNS::CMapArray<int, card_quote_list_cfg_info*, int, card_quote_list_cfg_info> CardList;
  typedef ZYNS::CMapArray<int, quote_field_cfg_info*, int, quote_field_cfg_info> FieldList;
  typedef ZYNS::CMapArray<int, quote_list_cfg_info*, int, quote_list_cfg_info> ListList;

  CQuoteCfgMgr() = default;
  ~CQuoteCfgMgr() { Release(); }

  // Loads the lists in order; false (logged) when neither user_field.xml nor sys_field.xml,
  // or market.xml, cust_market.xml, multi_qt_list.xml, card_qt_list.xml, either tick-list
  // file or stock_exten.xml cannot be loaded, or when user_list.xml is missing and the
  // default lists cannot be written; the lists loaded before keep their records.
  bool Init();
  // The column lists 0 and 1 with the single field 0, written to user_list.xml.
  bool InitDefaultMarketCfg();
  // Writes market.xml, cust_market.xml, user_list.xml and user_field.xml; results are not reported.
  void Save();
  void Release();

  // The list of the record's id (created when absent) takes every value of the record.
  quote_list_cfg_info* AddListCfg(const quote_list_cfg_info& list) { return ZYNS::SetCfg(list, m_lists); }
  quote_field_cfg_info* GetFieldCfg(int id) { return m_fields.Find(id); }
  FieldList& GetFieldList() { return m_fields; }
  quote_list_cfg_info* GetListCfg(int id) { return m_lists.Find(id); }
  // kind 0: the short tick lists, 1: the long ones; none for any other kind.
  quote_list_cfg_info* GetTickListCfg(int kind, int id) {
    return kind == 0 || kind == 1 ? m_tick[kind].Find(id) : nullptr;
  }

  // The custom market of the id, else the market.
  market_cfg_info* GetMarketCfg(int id);
  MarketList& GetMarketList() { return m_markets; }
  ZhiShuList& GetZhiShuList() { return m_zhiShu; }
  multi_quote_list_cfg_info* GetMultiListCfg(int id) { return m_multi.Find(id); }
  card_quote_list_cfg_info* GetCardListCfg(int id) { return m_card.Find(id); }
  // Merges one configured market with the market store; true when it changed.
  bool UpdateMarketCfg(market_cfg_info* market);
  // Merges every market and custom market; when any changed, writes both market files and
  // user_list.xml (true only when all three writes succeeded). Refused (false) while the
  // column list 0 is missing.
  bool UpdateMarketCfg();

  quote_stock_exten_cfg_info* GetStockExtenCfg(WORD market) { return m_exten.Find(market); }
  ExtenList& GetStockExtenList() { return m_exten; }
  old_market_trade_time_cfg_info* GetOldTradeTimeCfg(WORD market) { return m_oldTimes.Find(market); }

 private:
  CQuoteCfgMgr(const CQuoteCfgMgr&) = delete;
  CQuoteCfgMgr& operator=(const CQuoteCfgMgr&) = delete;

  std::string File(const char* name) const;

  ZhiShuList m_zhiShu;
  FieldList m_fields;
  ListList m_lists;
  MarketList m_markets;
  MarketList m_custom;
  MultiList m_multi;
  CardList m_card;
  ListList m_tick[2];
  ExtenList m_exten;
  OldTimeList m_oldTimes;
};

ZYQUOTE_API CQuoteCfgMgr* GetQuoteCfgMgr();
