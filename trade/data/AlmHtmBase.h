// The reference-data managers' base: the table's text cached in ServerData.ini (section Info)
// and rebuilt from that cache or from the trading server; and the login's download of all
// tables in their fixed order. Each manager holds its own lock for each parse, clear and lookup.
#pragma once
#include <string>

#include "LockSection.h"
#include "ResultTable.h"

class CAlmHtmBase {
 public:
  CAlmHtmBase(const char* dataKey, const char* typeKey, int readLimit)
      : m_strDataKey(dataKey ? dataKey : ""), m_strTypeKey(typeKey ? typeKey : ""), m_nReadLimit(readLimit) {}

  // LoadFromCache when fromCache, else LoadFromServer.
  virtual bool Load(bool fromCache);
  virtual bool LoadFromServer() = 0;
  virtual void ParseNode(const CResultNode& node) = 0;
  virtual void ParseTable(const CResultTable& table) = 0;

  std::string GetCacheFile() const;
  // The type flag ("1" for a table, else "") and then the text, in section Info. A table text
  // holding a separator in a name or value is cached empty (it would come back as another table).
  void SaveCache(const std::string& text, bool isTable);
  bool IsTableCache() const;
  // The whole cached value (the read limit is the buffer size the managers were given).
  std::string ReadCache() const;
  // Rebuilds the table from the cache; false (the table unchanged) when it holds nothing usable.
  bool LoadFromCache();
  // The same over a cached text and its type flag.
  bool LoadFromText(const std::string& text, bool isTable);
  // The server's answer: with result 0 and at least one row the text is cached and parsed.
  bool TakeServerTable(int result, CResultTable& table);

  const std::string& GetDataKey() const { return m_strDataKey; }
  const std::string& GetTypeKey() const { return m_strTypeKey; }
  int GetReadLimit() const { return m_nReadLimit; }

 protected:
  ~CAlmHtmBase() = default;
  // Sends the manager's query through the transport (the session's request API wires its
  // result tips); the transport result and the reply table.
  template <class Req>
  static int QueryTable(const Req& req, const char* code, CResultTable& table);

  mutable ZYNS::CLockSection m_lock;

 private:
  std::string m_strDataKey;
  std::string m_strTypeKey;
  int m_nReadLimit;
};

class CCacheDataMgr {
 public:
  // Code tables, varieties, instruments, fees (always from the server), substitutes,
  // warehouses, cities; stops at the first failure.
  bool LoadAll(bool fromCache);
  // Full download when is_down_para is "1" (then "0"); else the cache, falling back to the server.
  bool Download();
  // is_down_para "1", then every cache key empty.
  void ResetCache();
  bool IsDownPara() const;
  void SetDownPara(bool on);
};
