// The server's code tables (100101): code type to its (id, description) entries in download
// order; and the system parameters (903001), asked one at a time and remembered.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AlmHtmBase.h"

class CCodeTableMgr : public CAlmHtmBase {
 public:
  typedef std::pair<std::string, std::string> Entry;  // code id, description

  CCodeTableMgr() : CAlmHtmBase("code_table", "code_table_type", 300000) {}
  virtual ~CCodeTableMgr() = default;
  bool LoadFromServer() override;
  void ParseNode(const CResultNode& node) override;
  void ParseTable(const CResultTable& table) override;

  std::vector<Entry> GetCodeList(const std::string& type) const;
  // The first entry's description; the id itself when the type or the id is not found.
  std::string GetCodeDesc(const std::string& type, const std::string& id) const;
  std::string GetCodeId(const std::string& type, const std::string& desc) const;
  // "sub_fee_code" entries whose id begins with the prefix; none for "06".
  std::vector<Entry> GetSubFeeCodes(const std::string& prefix) const;
  void Add(const std::string& type, const Entry& entry);
  void Clear();

 private:
  std::map<std::string, std::vector<Entry>> m_map;
};

class CSystemParamMgr {
 public:
  virtual ~CSystemParamMgr() = default;
  // The stored value unless refresh; else asks 903001: row 0's para_value is stored and
  // answered, a failure or an empty reply answers the default. The map's lock is never held
  // across the request.
  std::string GetParaValue(const std::string& id, const std::string& def, bool refresh);
  void Clear();

 private:
  std::mutex m_mutex;
  std::map<std::string, std::string> m_map;
};

extern CCodeTableMgr gCodeTableMgr;
extern CSystemParamMgr gSystemParamMgr;
