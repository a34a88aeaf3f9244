/*
 * Loads the XML lists of the quote configuration folder, hands out their records by id, merges
 * configured markets with the contracts in the market store, and writes lists back to disk. Init
 * fills the lists, so it has to run before lookups or merges can find anything. The merge goes
 * through the plain and the custom markets and saves when one of them reports true. The load and
 * save helpers return 0 for success, which the code here turns into true. Callers share the one
 * object behind GetQuoteCfgMgr.
 */
#include "QuoteCfgMgr.h"

#include <UISettingMgr.h>
#include <scribex.h>

#include "MarketData.h"

std::string CQuoteCfgMgr::File(const char* name) const { return ZYNS::ui_setting_mgr.GetQuoteCfgPath() + name; }

namespace {
// Loads one file into its list; a failure is logged with its text.
template <class T>
bool Load(const std::string& path, T& list, int level, const char* failure) {
  if (ZYNS::LoadCfg(CString(path.c_str()), list) == 0) return true;
  SXL_LOG("sys", level, "%s", failure);
  return false;
}
}  // namespace

bool CQuoteCfgMgr::Init() {
  // The result is ignored: without this file the program still starts, with the failure logged.
  Load(File("zhi_shu.xml"), m_zhiShu, 3, "加载指数配置文件失败");
  // Both files fill the same list. The system file is tried when the user's cannot be loaded, and
  // the message box appears when both fail.
  if (!Load(File("user_field.xml"), m_fields, 3, "加载用户行情字段配置文件失败, 加载系统列表字段配置") &&
      ZYNS::LoadCfg(CString(File("sys_field.xml").c_str()), m_fields) != 0) {
    MessageBoxA(nullptr, "加载系统行情字段配置文件失败", "提示", MB_OK);
    return false;
  }
  if (!Load(File("user_list.xml"), m_lists, 3, "加载用户行情列表配置文件失败, 初始化默认列表配置") &&
      !InitDefaultMarketCfg()) {
    SXL_LOG("sys", 1, "%s", "初始化默认列表配置失败");
    return false;
  }
  // The chain stops at the first failure, so the files after it are not tried. If
  // multi_qt_list.xml fails, the card, tick, extension and old trading time lists stay unloaded.
  if (!Load(File("market.xml"), m_markets, 1, "加载市场配置文件失败") ||
      !Load(File("cust_market.xml"), m_custom, 1, "加载自选市场配置文件失败") ||
      !Load(File("multi_qt_list.xml"), m_multi, 3, "加载多档行情列表配置文件失败") ||
      !Load(File("card_qt_list.xml"), m_card, 3, "加载盘口行情列表配置文件失败") ||
      !Load(File("tick_qt_short_list.xml"), m_tick[0], 3, "加载分笔行情短列表配置文件失败") ||
      !Load(File("tick_qt_long_list.xml"), m_tick[1], 3, "加载分笔行情长列表配置文件失败") ||
      !Load(File("stock_exten.xml"), m_exten, 3, "加载行情合约代码扩展配置文件失败"))
    return false;
  Load(File("old_trade_time.xml"), m_oldTimes, 3, "加载行情市场旧交易时间配置文件失败");
  return true;
}

bool CQuoteCfgMgr::InitDefaultMarketCfg() {
  const char* names[] = {"黄金", "外汇"};
  // The array index doubles as the list id, so names[0] becomes list 0, which the merge of all
  // markets insists on finding.
  for (int id = 0; id < 2; ++id) {
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("list");
    node.append_attribute("id").set_value(id);
    node.append_attribute("name").set_value(names[id]);
    node.append_attribute("field").set_value("0");
    quote_list_cfg_info list;
    list.XmlToStruct(node);
    AddListCfg(list);
  }
  return ZYNS::SaveCfg(CString(File("user_list.xml").c_str()), m_lists) == 0;
}

void CQuoteCfgMgr::Save() {
  ZYNS::SaveCfg(CString(File("market.xml").c_str()), m_markets);
  ZYNS::SaveCfg(CString(File("cust_market.xml").c_str()), m_custom);
  ZYNS::SaveCfg(CString(File("user_list.xml").c_str()), m_lists);
  ZYNS::SaveCfg(CString(File("user_field.xml").c_str()), m_fields);
}

void CQuoteCfgMgr::Release() {
  ZYNS::ClearCfg(m_zhiShu);
  ZYNS::ClearCfg(m_fields);
  ZYNS::ClearCfg(m_lists);
  ZYNS::ClearCfg(m_tick[0]);
  ZYNS::ClearCfg(m_tick[1]);
  ZYNS::ClearCfg(m_multi);
  ZYNS::ClearCfg(m_card);
  ZYNS::ClearCfg(m_markets);
  ZYNS::ClearCfg(m_custom);
  ZYNS::ClearCfg(m_exten);
  ZYNS::ClearCfg(m_oldTimes);
}

market_cfg_info* CQuoteCfgMgr::GetMarketCfg(int id) {
  // Custom markets are searched first, so a custom market hides a plain one with the same id.
  market_cfg_info* m = m_custom.Find(id);
  return m ? m : m_markets.Find(id);
}

namespace {
stock_cfg_info StockFromStore(const BYTE* record) {
  stock_cfg_info s;
  st_code_info code = st_code_info::Read(record);
  s.code = code.GetCode();
  s.SetName(GetStockRecordName(record));
  s.market = code.wMarket;
  return s;
}
// Whether the market's records are exactly the store's contracts with their names.
bool HoldsStoreContracts(const market_cfg_info& m, st_market_info* store) {
  // With equal counts, looking up each configured code in the store is enough and no second pass
  // over the store is made. The order of the contracts is not compared, so the user's own order
  // does not count as a difference.
  if (m.GetStockCount() != store->GetStockCount()) return false;
  for (int i = 0; i < m.GetStockCount(); ++i) {
    const stock_cfg_info* s = m.GetStockAt(i);
    const BYTE* rec = store->GetStock(s->code);
    if (!rec || s->market != st_code_info::Read(rec).wMarket || s->get_name() != GetStockRecordName(rec)) return false;
  }
  return true;
}
}  // namespace

bool CQuoteCfgMgr::UpdateMarketCfg(market_cfg_info* m) {
  if (!m) return false;
  // The range test comes before the cast to WORD, which would otherwise wrap a larger id onto
  // another market: 65537 would become 1.
  st_market_info* store = m->GetMarketId() >= 0 && m->GetMarketId() <= 0xFFFF
                              ? GetMarketData()->GetMarket((WORD)m->GetMarketId())
                              : nullptr;
  if (store) {
    if (m->IsMerged() && HoldsStoreContracts(*m, store)) return true;  // the merge would make the same records
    // the configured contracts first, in the user's order, then the server's others
    std::vector<std::string> mine;
    // The codes are copied out because Clear drops the records that hold them. With B, X, A
    // configured and A, B, C in the store, the result is B, A, C: X is unknown to the store and
    // falls out, C is appended.
    for (int i = 0; i < m->GetStockCount(); ++i) mine.push_back(m->GetStockAt(i)->code);
    m->Clear();
    for (const std::string& code : mine)
      if (const BYTE* rec = store->GetStock(code)) m->AddStock(StockFromStore(rec));
    for (int i = 0; i < store->GetStockCount(); ++i) {
      const BYTE* rec = store->GetStockAt(i);
      if (rec && !m->FindStock(st_code_info::Read(rec).GetCode())) m->AddStock(StockFromStore(rec));
    }
    m->SetMerged();
    return true;
  }
  bool found = false;
  // Without a store of its own, the market is a collection whose contracts are looked up under
  // their own market numbers. The loop runs backwards because removing a record shifts those
  // behind it.
  for (int i = m->GetStockCount() - 1; i >= 0; --i) {
    stock_cfg_info* s = m->GetStockAt(i);
    st_market_info* market = GetMarketData()->GetMarket((WORD)s->market);
    if (!market) {
      SXL_LOG("sys", 2, "服务返回初始化市场信息中未找到市场,市场代码(%d)", s->market);
      // A temporary copy of the code is passed, since s->code belongs to the record being removed.
      m->RemoveStock(std::string(s->code));
      continue;
    }
    const BYTE* rec = market->GetStock(s->code);
    if (!rec) {
      SXL_LOG("sys", 2, "服务返回初始化市场信息中未找到合约,合约代码(%s),市场代码(%d)", s->code.c_str(), s->market);
      m->RemoveStock(std::string(s->code));
      continue;
    }
    s->SetName(GetStockRecordName(rec));
    found = true;
  }
  return found;
}

bool CQuoteCfgMgr::UpdateMarketCfg() {
  if (!m_lists.Find(0)) {
    SXL_LOG("sys", 1, "%s", "根据市场数据自动更新市场配置失败, 默认'黄金'列表配置丢失");
    return false;
  }
  bool changed = false;
  // The |= operator does not short-circuit, so the remaining markets are still merged after one
  // has returned true.
  for (int i = 0; i < m_markets.GetCount(); ++i) changed |= UpdateMarketCfg(m_markets.GetAt(i));
  for (int i = 0; i < m_custom.GetCount(); ++i) changed |= UpdateMarketCfg(m_custom.GetAt(i));
  if (!changed) return false;
  bool ok = ZYNS::SaveCfg(CString(File("market.xml").c_str()), m_markets) == 0;
  // The save stands left of && so that it runs even when an earlier file could not be written.
  ok = ZYNS::SaveCfg(CString(File("cust_market.xml").c_str()), m_custom) == 0 && ok;
  ok = ZYNS::SaveCfg(CString(File("user_list.xml").c_str()), m_lists) == 0 && ok;
  return ok;
}

CQuoteCfgMgr* GetQuoteCfgMgr() {
  static CQuoteCfgMgr mgr;
  return &mgr;
}
