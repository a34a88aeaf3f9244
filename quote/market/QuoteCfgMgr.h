// The quote configuration manager: the record lists of the quote-configuration folder.
// Holds so far the index-bar items, markets, custom markets, multi-level and card layouts,
// contract-code extensions and old trading times.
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

  CQuoteCfgMgr() = default;
  ~CQuoteCfgMgr() { Release(); }

  // Loads the lists in order; false (logged) when market.xml, cust_market.xml,
  // multi_qt_list.xml, card_qt_list.xml or stock_exten.xml cannot be loaded; the lists
  // loaded before keep their records.
  bool Init();
  // Writes market.xml and cust_market.xml; results are not reported.
  void Save();
  void Release();

  // The custom market of the id, else the market.
  market_cfg_info* GetMarketCfg(int id);
  MarketList& GetMarketList() { return m_markets; }
  ZhiShuList& GetZhiShuList() { return m_zhiShu; }
  multi_quote_list_cfg_info* GetMultiListCfg(int id) { return m_multi.Find(id); }
  card_quote_list_cfg_info* GetCardListCfg(int id) { return m_card.Find(id); }
  // Merges one configured market with the market store; true when it changed.
  bool UpdateMarketCfg(market_cfg_info* market);
  // Merges every market and custom market; when any changed, writes both market files
  // (true only when both writes succeeded).
  bool UpdateMarketCfg();

  quote_stock_exten_cfg_info* GetStockExtenCfg(WORD market) { return m_exten.Find(market); }
  ExtenList& GetStockExtenList() { return m_exten; }
  old_market_trade_time_cfg_info* GetOldTradeTimeCfg(WORD market) { return m_oldTimes.Find(market); }

 private:
  CQuoteCfgMgr(const CQuoteCfgMgr&) = delete;
  CQuoteCfgMgr& operator=(const CQuoteCfgMgr&) = delete;

  std::string File(const char* name) const;

  ZhiShuList m_zhiShu;
  MarketList m_markets;
  MarketList m_custom;
  MultiList m_multi;
  CardList m_card;
  ExtenList m_exten;
  OldTimeList m_oldTimes;
};

ZYQUOTE_API CQuoteCfgMgr* GetQuoteCfgMgr();
